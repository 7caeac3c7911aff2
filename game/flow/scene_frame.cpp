// Per-frame scene routines: the pointer-level change texts, the counter status texts, the
// boot scene's update, the shared counter (text form and check-and-subtract) and the settings
// defaults. Continues the module of scene_table.cpp; view_setup.cpp follows.
#include "game/flow/scene_frame.h"
#include "game/flow/scene_table.h"
#include "runtime/guest.h"

namespace {
constexpr uint32_t kScreenQuadAdd = 0x80032EB8;
constexpr uint32_t kScreenPrintf = 0x800A8934;
constexpr uint32_t kFormatIntoBuffer = 0x800E2384;

constexpr uint32_t kViewWidthF = 0x803888C4;      // f32 view width
constexpr uint32_t kPointerLevels = 0x80388AB8;   // 2 x s32, 0..4
constexpr uint32_t kLevelSeen = 0x80388868;       // 2 x s32, last seen level
constexpr uint32_t kLevelCountdown = 0x80388860;  // 2 x s32, frames of text left
constexpr uint32_t kPlaySceneState = 0x80388938;
constexpr uint32_t kCounterTextsOff = 0x80388D38;
constexpr uint32_t kPlayerTable = 0x8025A520;
constexpr uint32_t kPlayerStride = 1376;
constexpr uint32_t kPlayerState = 0x18;
constexpr uint32_t kPartnerMode = 0x32;
constexpr uint32_t kSaveCounter = 0x80233BDC;  // save block +92

constexpr uint32_t kScreenFont = 4;
constexpr uint32_t kLayout = 17;
constexpr int32_t kChangeFrames = 45;

// Format strings of the game data.
constexpr uint32_t kFmtLevel = 0x8019058A;
constexpr uint32_t kFmtFreeA = 0x801905DB;
constexpr uint32_t kFmtFreeB = 0x801905E0;
constexpr uint32_t kFmtCounterTitle = 0x801905E5;
constexpr uint32_t kFmtWhole = 0x801905ED;  // q
constexpr uint32_t kFmtMixed = 0x801905F0;  // q, r, d
constexpr uint32_t kFmtCounterLine = 0x801905F9;
constexpr uint32_t kFmtPartnerA = 0x801905FC;
constexpr uint32_t kFmtPartnerB = 0x80190604;
constexpr uint32_t kFmtFraction = 0x8019061D;  // r, d

float C(uint32_t a) { return RF32(a); }

// The counter's text: quotient and remainder by the unit price (a zero unit: all remainder).
void format_counter(Ctx* c, uint32_t buf, uint32_t amount, bool short_fraction) {
  uint32_t d = R8(game_settings::addr + game_settings::price_unit);
  uint32_t q = d == 0 ? 0 : amount / d;
  uint32_t r = d == 0 ? amount : amount % d;
  if (r == 0)
    call_variadic(c, kFormatIntoBuffer, buf, kFmtWhole, q);
  else if (q == 0 && short_fraction)
    call_variadic(c, kFormatIntoBuffer, buf, kFmtFraction, r, d);
  else
    call_variadic(c, kFormatIntoBuffer, buf, kFmtMixed, q, r, d);
}

void print(Ctx* c, uint32_t colour, uint32_t layout, uint32_t fmt, float x, float y, float scale,
           float f4) {
  call_variadic(c, kScreenPrintf, kScreenFont, colour, layout, fmt, x, y, scale, f4);
}

void shade_quad(Ctx* c, float x, float y) {
  call(c, kScreenQuadAdd, 0x7F000000u, 0x7F000000u, x - C(0x80389DB8), y - C(0x80389DBC),
       C(0x80389DC0), C(0x80389DC4));
}
}  // namespace

// Shows a player's new pointer level for 45 frames, fading, on the player's side.
GUEST_FN(80023514, 444, flow::player_change_texts) {
  float w = RF32(kViewWidthF);
  float x0 = w * C(0x80389D90);
  float y = C(0x80389D8C);
  for (uint32_t k = 0; k < 2; ++k) {
    if (R32(kPlayerTable + kPlayerStride * k + kPlayerState) == 0) continue;
    int32_t level = RS32(kPointerLevels + 4 * k);
    if (level != RS32(kLevelSeen + 4 * k)) {
      W32(kLevelSeen + 4 * k, uint32_t(level));
      W32(kLevelCountdown + 4 * k, uint32_t(kChangeFrames));
    }
    int32_t n = RS32(kLevelCountdown + 4 * k);
    if (n == 0) continue;
    n -= 1;
    W32(kLevelCountdown + 4 * k, uint32_t(n));
    float scaled = C(0x80389D98) * float(n);
    float alpha_f = scaled / C(0x80389D9C);
    uint32_t alpha = uint32_t(fctiw(c, alpha_f, false)) & 0xFF;
    float d = w * C(0x80389D94);
    float x = k == 0 ? x0 - d : x0 + d;
    uint32_t colour = (alpha << 24) | (k == 0 ? 0x00FF0000u : 0x000000FFu);
    call_variadic(c, kScreenPrintf, kScreenFont, colour, kLayout, kFmtLevel, uint32_t(level + 1), x,
                  y, C(0x80389DA0), C(0x80389D84));
  }
}

// The counter's status lines (or the free-play lines), with a shade behind them in play.
GUEST_FN(800236D0, 980, flow::counter_status_texts) {
  uint32_t s = R32(kCurrentScene);
  uint32_t g = game_record::addr;
  uint32_t p0 = kPlayerTable, p1 = kPlayerTable + kPlayerStride;
  if (s == 4 || s == 7 || R8(g + game_record::status_hold) == 1 || R32(kCounterTextsOff) != 0) {
    W8(g + game_record::status_hold, 0);
    return;
  }
  bool partner = R8(p0 + kPartnerMode) == 1 && (s == 5 || s == 9);
  float w = RF32(kViewWidthF);
  float x0 = w * (partner ? C(0x80389DB4) : C(0x80389D90));
  float y = C(0x80389DB0);
  uint32_t colour = 0xFFFFFFFF, layout = kLayout;
  if (s == 5) {
    if (RS32(p0 + kPlayerState) == 2 || RS32(p1 + kPlayerState) == 2 ||
        RS32(kPlaySceneState) == 4) {
      shade_quad(c, x0, y);
      layout = kLayout & ~16u;
      colour = 0xC0FFFFFF;
    } else {
      colour = 0x70FFFFFF;
    }
  }
  float dy = C(0x80389DC8);
  float ya = y - dy, yb = y + dy;
  float scale = C(0x80389D88), f4 = C(0x80389D84);
  if (R8(game_settings::addr + game_settings::free_play) == 0) {
    print(c, colour, layout, kFmtCounterTitle, x0, ya, scale, f4);
    GuestFrame fr(c, 16);
    uint32_t buf = fr.at(0);
    format_counter(c, buf, R16(g + game_record::counter), false);
    call_variadic(c, kScreenPrintf, kScreenFont, colour, layout, kFmtCounterLine, buf, x0, yb,
                  scale, f4);
  } else {
    print(c, colour, layout, kFmtFreeA, x0, ya, scale, f4);
    print(c, colour, layout, kFmtFreeB, x0, yb, scale, f4);
  }
  if (partner) {
    float x1 = w * C(0x80389DCC);
    print(c, colour, layout, kFmtPartnerA, x1, ya, scale, f4);
    print(c, colour, layout, kFmtPartnerB, x1, yb, scale, f4);
    if (RS32(p0 + kPlayerState) == 2) shade_quad(c, x1, y);
  }
}

// Update hook of scene 1: starts the scene clock and requests scene 4.
GUEST_FN(80023AA4, 24, flow::boot_scene_update) {
  W32(game_record::addr + game_record::scene_time, R32(0x80389D84));
  c->r[3] = 4;
}

// r3 = buffer (0: nothing), r4 = amount (u16), r5 = flag byte: the counter's text form.
GUEST_FN(80023ABC, 212, flow::counter_text_format) {
  uint32_t buf = c->r[3];
  if (buf == 0) return;
  format_counter(c, buf, c->r[4] & 0xFFFF, (c->r[5] & 0xFF) == 0);
}

// r3 = player, r4 = price kind, r5 = variant, r6 = commit (bytes): r3 = 1 when the shared
// counter covers the price; with commit the price is subtracted and mirrored to the save block.
GUEST_FN(80023B90, 376, flow::game_counter_consume) {
  uint32_t player = c->r[3] & 0xFF, kind = c->r[4] & 0xFF, variant = c->r[5] & 0xFF;
  uint32_t commit = c->r[6] & 0xFF;
  uint32_t s = game_settings::addr;
  if (player > 1) {
    c->r[3] = 0;
    return;
  }
  if (R8(s + game_settings::free_play) == 1) {
    c->r[3] = 1;
    return;
  }
  int32_t price;
  if (kind == 0)
    price = R8(s + (variant == 0 ? game_settings::price_unit : game_settings::price_continue));
  else if (variant == 0)
    price =
        int32_t(R8(s + game_settings::price_partner)) - int32_t(R8(s + game_settings::price_unit));
  else
    price = R8(s + game_settings::price_partner_continue);
  uint32_t g = game_record::addr;
  int32_t counter = RS16(g + game_record::counter);
  if (counter < price) {
    c->r[3] = 0;
    return;
  }
  if (commit != 0) {
    W8(g + game_record::counter_flag, 0);
    int16_t left = int16_t(counter - price);
    W16(g + game_record::counter, uint16_t(left));
    W32(kSaveCounter, uint32_t(int32_t(left)));
  }
  c->r[3] = 1;
}

// Writes the default settings; r3 = 1.
GUEST_FN(80023D08, 592, flow::game_settings_defaults) {
  uint32_t s = game_settings::addr;
  W8(s + 0x00, 10);
  W8(s + 0x01, 0);
  W32(s + 0x04, R32(0x80389DD0));
  W32(s + 0x08, 2);
  const uint8_t ones[] = {0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14};
  for (uint8_t off : ones) W8(s + off, 1);
  W16(s + 0x16, 1000);
  W8(s + 0x18, 6);
  W8(s + 0x19, 5);
  W8(s + 0x1A, 5);
  W8(s + 0x1B, 6);
  W8(s + 0x1C, 6);
  W32(s + 0x20, 5);
  W32(s + 0x24, 3);
  W32(s + 0x28, 4);
  W8(s + 0x2C, 24);
  W8(s + 0x2D, 0);
  W16(s + 0x2E, 5000);
  for (uint32_t i = 0; i < 8; ++i) W32(s + 0x30 + 4 * i, R32(0x80389DD4));
  W8(s + 0x50, 0);
  W8(s + 0x51, 1);
  W8(s + 0x52, 1);
  W8(s + 0x53, 1);
  c->r[3] = 1;
}
