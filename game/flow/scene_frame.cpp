// Per-frame scene routines: the pointer-level change texts, the counter status texts, the
// boot scene's update, the shared counter (text form and check-and-subtract) and the settings
// defaults. Continues the module of scene_table.cpp; view_setup.cpp follows.
#include "game/flow/scene_frame.h"

#include "game/draw2d/screen_lists.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_loop_task.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/scenes/play_scene_update.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace flow;

namespace {
namespace pr = play::player_record;
constexpr uint32_t kScreenFont = 4;
constexpr uint32_t kLayout = 17;
constexpr int32_t kChangeFrames = 45;

// The counter's text: quotient and remainder by the unit price (a zero unit: all remainder).
void format_counter(Ctx* c, uint32_t buf, uint32_t amount, bool short_fraction) {
  uint32_t d = R8(kGameSettings + flow::game_settings::kPriceUnit);
  uint32_t q = d == 0 ? 0 : amount / d;
  uint32_t r = d == 0 ? amount : amount % d;
  if (r == 0)
    crt::format_into_buffer(c, buf, kFmtCounterWhole, q);
  else if (q == 0 && short_fraction)
    crt::format_into_buffer(c, buf, kFmtCounterFraction, r, d);
  else
    crt::format_into_buffer(c, buf, kFmtCounterMixed, q, r, d);
}

void print(Ctx* c, uint32_t colour, uint32_t layout, uint32_t fmt, float x, float y, float scale,
           float f4) {
  text::screen_printf(c, kScreenFont, colour, layout, fmt, x, y, scale, f4);
}

void shade_quad(Ctx* c, float x, float y) {
  draw2d::screen_quad_add(c, 0x7F000000u, 0x7F000000u, x - K(kCounterQuadX), y - K(kCounterQuadY),
                          K(kCounterQuadWidth), K(kCounterQuadHeight));
}
}  // namespace

// Shows a player's new pointer level for 45 frames, fading, on the player's side.
GUEST_FN(80023514, 444, flow::player_change_texts) {
  float w = RF32(kViewWidth);
  float x0 = w * K(kSceneTextColumn);
  float y = K(kLevelTextY);
  for (uint32_t k = 0; k < 2; ++k) {
    if (R32(play::player(k) + pr::kState) == 0) continue;
    int32_t level = RS32(kPointerLevels + 4 * k);
    if (level != RS32(kLevelSeen + 4 * k)) {
      W32(kLevelSeen + 4 * k, uint32_t(level));
      W32(kLevelCountdown + 4 * k, uint32_t(kChangeFrames));
    }
    int32_t n = RS32(kLevelCountdown + 4 * k);
    if (n == 0) continue;
    n -= 1;
    W32(kLevelCountdown + 4 * k, uint32_t(n));
    float scaled = K(kLevelAlphaScale) * float(n);
    float alpha_f = scaled / K(kLevelAlphaDivisor);
    uint32_t alpha = uint32_t(fctiw(c, alpha_f, false)) & 0xFF;
    float d = w * K(kLevelTextOffset);
    float x = k == 0 ? x0 - d : x0 + d;
    uint32_t colour = (alpha << 24) | (k == 0 ? 0x00FF0000u : 0x000000FFu);
    text::screen_printf(c, kScreenFont, colour, kLayout, kFmtPointerLevel, x, y, K(kLevelTextScale),
                        K(kSceneTextF4), uint32_t(level + 1));
  }
}

// The counter's status lines (or the free-play lines), with a shade behind them in play.
GUEST_FN(800236D0, 980, flow::counter_status_texts) {
  uint32_t s = R32(flow::kCurrentScene);
  const uint32_t g = kGameRecord;
  const uint32_t p0 = play::player(0), p1 = play::player(1);
  // The counter texts are also off while the shared resources' update is held.
  if (s == 4 || s == 7 || R8(g + flow::game_record::kStatusHold) == 1 ||
      R32(kSharedResourcesBusy) != 0) {
    W8(g + flow::game_record::kStatusHold, 0);
    return;
  }
  bool partner = R8(p0 + pr::kPartnerMode) == 1 && (s == 5 || s == 9);
  float w = RF32(kViewWidth);
  float x0 = w * (partner ? K(kCounterPartnerColumn) : K(kSceneTextColumn));
  float y = K(kCounterTextY);
  uint32_t colour = 0xFFFFFFFF, layout = kLayout;
  if (s == 5) {
    if (RS32(p0 + pr::kState) == 2 || RS32(p1 + pr::kState) == 2 || RS32(scenes::kPlayState) == 4) {
      shade_quad(c, x0, y);
      layout = kLayout & ~16u;
      colour = 0xC0FFFFFF;
    } else {
      colour = 0x70FFFFFF;
    }
  }
  float dy = K(kCounterLineOffset);
  float ya = y - dy, yb = y + dy;
  float scale = K(kCounterTextScale), f4 = K(kSceneTextF4);
  if (R8(kGameSettings + flow::game_settings::kFreePlay) == 0) {
    print(c, colour, layout, kFmtCounterTitle, x0, ya, scale, f4);
    GuestFrame fr(c, 16);
    uint32_t buf = fr.at(0);
    format_counter(c, buf, R16(g + flow::game_record::kCounter), false);
    text::screen_printf(c, kScreenFont, colour, layout, kFmtCounterLine, x0, yb, scale, f4, buf);
  } else {
    print(c, colour, layout, kFmtFreePlayA, x0, ya, scale, f4);
    print(c, colour, layout, kFmtFreePlayB, x0, yb, scale, f4);
  }
  if (partner) {
    float x1 = w * K(kCounterSecondColumn);
    print(c, colour, layout, kFmtPartnerA, x1, ya, scale, f4);
    print(c, colour, layout, kFmtPartnerB, x1, yb, scale, f4);
    if (RS32(p0 + pr::kState) == 2) shade_quad(c, x1, y);
  }
}

// Update hook of scene 1: starts the scene clock and requests scene 4.
GUEST_FN(80023AA4, 24, flow::boot_scene_update) {
  W32(kGameRecord + flow::game_record::kSceneTime, R32(kSceneTextF4));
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
  const uint32_t s = kGameSettings;
  if (player > 1) {
    c->r[3] = 0;
    return;
  }
  if (R8(s + flow::game_settings::kFreePlay) == 1) {
    c->r[3] = 1;
    return;
  }
  int32_t price;
  if (kind == 0)
    price = R8(
        s + (variant == 0 ? flow::game_settings::kPriceUnit : flow::game_settings::kPriceContinue));
  else if (variant == 0)
    price = int32_t(R8(s + flow::game_settings::kPricePartner)) -
            int32_t(R8(s + flow::game_settings::kPriceUnit));
  else
    price = R8(s + flow::game_settings::kPricePartnerContinue);
  const uint32_t g = kGameRecord;
  int32_t counter = RS16(g + flow::game_record::kCounter);
  if (counter < price) {
    c->r[3] = 0;
    return;
  }
  if (commit != 0) {
    W8(g + flow::game_record::kCounterFlag, 0);
    int16_t left = int16_t(counter - price);
    W16(g + flow::game_record::kCounter, uint16_t(left));
    W32(kSaveBlock + save_block::kStoredCount, uint32_t(int32_t(left)));
  }
  c->r[3] = 1;
}

// Writes the default settings; r3 = 1.
GUEST_FN(80023D08, 592, flow::game_settings_defaults) {
  const uint32_t s = kGameSettings;
  W8(s + 0x00, 10);
  W8(s + 0x01, 0);
  W32(s + 0x04, R32(kSettingsFloat04Default));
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
  for (uint32_t i = 0; i < 8; ++i) W32(s + 0x30 + 4 * i, R32(kSettingsFloats30Default));
  W8(s + 0x50, 0);
  W8(s + 0x51, 1);
  W8(s + 0x52, 1);
  W8(s + 0x53, 1);
  c->r[3] = 1;
}
