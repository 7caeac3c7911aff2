// Demo caption script: six timed captions for the demo of one file-set record. When the play
// clock reaches a caption's start time the caption is held for a fixed time during which the
// demo's frame time is consumed; then the next caption waits for its time.
#include "game/flow/demo_captions.h"
#include "game/flow/attract.h"
#include "runtime/guest.h"

namespace {

constexpr uint32_t kMemAlloc = 0x80049AD0u, kMemFree = 0x80049B68u;
constexpr uint32_t kMemset = 0x8000443Cu, kStrcpy = 0x800E3960u;
constexpr uint32_t kTextureLoad = 0x80037780u, kTextureRelease = 0x80038594u;
constexpr uint32_t kCategory = 4;

constexpr uint32_t kCaptionTexture = 0x80186B98u;
constexpr uint32_t kRestValue = 0x803898D8u;  // countdown at rest, and the frame time handed back
constexpr uint32_t kHoldTime = 0x803898DCu;

// The demo the script belongs to: file-set row 1, column 2.
constexpr uint32_t kCaptionRow = 1, kCaptionColumn = 2;

// Where each caption's fields come from in the game image; 0 = field not set.
struct CaptionSource {
  uint32_t start;
  uint8_t flag;
  uint32_t placement[6];
  uint32_t line1_pos[2];
  uint32_t line2_pos[2];
  uint32_t heading, line1, line1_alt, line2;
};
constexpr CaptionSource kCaptions[demo_caption::count] = {
    {0x80389818u,
     0,
     {0x8038981Cu, 0x80389820u, 0x80389824u, 0x80389828u, 0x8038982Cu, 0x80389830u},
     {0x8038982Cu, 0x80389834u},
     {0, 0},
     0x80186BB1u,
     0x80186BC2u,
     0x80186BB7u,
     0},
    {0x80389838u,
     1,
     {0x8038983Cu, 0x80389840u, 0x80389844u, 0x80389848u, 0x8038984Cu, 0x80389834u},
     {0x8038984Cu, 0x80389850u},
     {0x8038984Cu, 0x80389854u},
     0x80186BCAu,
     0x80186BD4u,
     0x80186BD4u,
     0x80186BDEu},
    {0x80389858u,
     0,
     {0x8038985Cu, 0x80389860u, 0x80389864u, 0x80389868u, 0x8038986Cu, 0x80389870u},
     {0x8038986Cu, 0x80389874u},
     {0, 0},
     0x80186BB1u,
     0x80186BE5u,
     0x80186BE5u,
     0},
    {0x80389878u,
     1,
     {0x8038987Cu, 0x80389880u, 0x80389884u, 0x80389888u, 0x80389828u, 0x8038988Cu},
     {0x80389828u, 0x80389890u},
     {0x80389828u, 0x80389894u},
     0x80186BEEu,
     0x80186BFBu,
     0x80186BFBu,
     0x80186C08u},
    {0x80389898u,
     1,
     {0x8038989Cu, 0x803898A0u, 0x803898A4u, 0x803898A8u, 0x803898ACu, 0x803898B0u},
     {0x803898ACu, 0x803898B4u},
     {0x803898ACu, 0x803898B8u},
     0x80186C18u,
     0x80186C21u,
     0x80186C21u,
     0x80186C2Du},
    {0x803898BCu,
     0,
     {0x803898C0u, 0x803898C4u, 0x803898C8u, 0x803898CCu, 0x803898A4u, 0x803898D0u},
     {0x803898A4u, 0x803898D4u},
     {0, 0},
     0x80186C3Au,
     0x80186C47u,
     0x80186C47u,
     0},
};

// Frees the current script, if any, and clears the pointer.
void release_script(Ctx* c) {
  uint32_t rec = R32(kDemoCaptions);
  if (rec == 0) return;
  uint32_t tex = R32(rec + demo_caption_script::texture);
  if (tex != 0) call(c, kTextureRelease, tex);
  uint32_t arr = R32(rec + demo_caption_script::captions);
  if (arr != 0) call(c, kMemFree, arr, kCategory);
  call(c, kMemFree, rec, kCategory);
  W32(kDemoCaptions, 0);
}

void fill_caption(Ctx* c, uint32_t cap, const CaptionSource& s, bool alt) {
  W32(cap + demo_caption::start, R32(s.start));
  W8(cap + demo_caption::flag, s.flag);
  for (uint32_t i = 0; i < 6; ++i) W32(cap + demo_caption::placement + 4 * i, R32(s.placement[i]));
  for (uint32_t i = 0; i < 2; ++i) W32(cap + demo_caption::line1_pos + 4 * i, R32(s.line1_pos[i]));
  if (s.line2_pos[0] != 0) {
    for (uint32_t i = 0; i < 2; ++i)
      W32(cap + demo_caption::line2_pos + 4 * i, R32(s.line2_pos[i]));
  }
  call(c, kStrcpy, cap + demo_caption::heading, s.heading);
  call(c, kStrcpy, cap + demo_caption::line1, alt ? s.line1_alt : s.line1);
  if (s.line2 != 0) call(c, kStrcpy, cap + demo_caption::line2, s.line2);
}

}  // namespace

// r3 = row, r4 = column of the demo's file-set record: replaces the script; only the demo of
// row 1, column 2 has one. r3 = 1 when a script was created.
GUEST_FN(80010F80, 1956, flow::demo_captions_create) {
  uint32_t row = uint8_t(c->r[3]), column = uint8_t(c->r[4]);
  release_script(c);
  c->r[3] = 0;
  if (row != kCaptionRow || column != kCaptionColumn) return;
  uint32_t rec = call<uint32_t>(c, kMemAlloc, demo_caption_script::size, kCategory);
  W32(kDemoCaptions, rec);
  if (rec == 0) {
    c->r[3] = 0;
    return;
  }
  call(c, kMemset, rec, 0u, demo_caption_script::size);
  W32(rec + demo_caption_script::texture,
      call<uint32_t>(c, kTextureLoad, kCaptionTexture, 0u, 0u, 0u));
  uint32_t bytes = demo_caption::size * demo_caption::count;
  uint32_t arr = call<uint32_t>(c, kMemAlloc, bytes, kCategory);
  W32(rec + demo_caption_script::captions, arr);
  if (arr == 0) {
    release_script(c);
    c->r[3] = 0;
    return;
  }
  call(c, kMemset, arr, 0u, bytes);
  bool alt = R8(game_settings::address + game_settings::alt_text) != 0;
  for (uint32_t i = 0; i < demo_caption::count; ++i)
    fill_caption(c, arr + demo_caption::size * i, kCaptions[i], alt);
  W8(rec + demo_caption_script::index, 0);
  W8(rec + demo_caption_script::count, demo_caption::count);
  c->r[3] = 1;
}

// r3 = address of the caller's frame time (f32): holds the current caption once the play clock
// reaches its start time, consuming the frame time while it is held.
GUEST_FN(80011724, 212, flow::demo_captions_step) {
  uint32_t rec = R32(kDemoCaptions), dt_addr = c->r[3];
  if (rec == 0 || dt_addr == 0) return;
  uint32_t index = R8(rec + demo_caption_script::index);
  if (index >= R8(rec + demo_caption_script::count)) return;
  float countdown = RF32(rec + demo_caption_script::countdown);
  float rest = RF32(kRestValue);
  if (countdown > rest) {
    float dt = RF32(dt_addr);
    if (!(countdown > dt)) {
      WF32(rec + demo_caption_script::countdown, rest);
      W8(rec + demo_caption_script::index, index + 1);
    } else {
      WF32(rec + demo_caption_script::countdown, countdown - dt);
      WF32(dt_addr, rest);
    }
    return;
  }
  uint32_t cap = R32(rec + demo_caption_script::captions) + demo_caption::size * index;
  float clock = RF32(R32(kSessionState) + kSessionPlayClock);
  if (!(RF32(cap + demo_caption::start) > clock)) {
    WF32(dt_addr, rest);
    W32(rec + demo_caption_script::countdown, R32(kHoldTime));
  }
}

// Frees the script, if any.
GUEST_FN(80011BF0, 108, flow::demo_captions_release) { release_script(c); }
