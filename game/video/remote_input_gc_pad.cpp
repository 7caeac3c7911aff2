// Remote input: the GameCube controller channels read for the test view.
#include "game/video/remote_input.h"
#include "runtime/guest.h"
#include "sdk/pad/pad.h"

using namespace video;

namespace {
namespace gp = gc_pad_record;
namespace st = pad::status;

// Both comparisons are strict, so an axis at exactly 48 or -48 sets nothing, and one axis never
// sets both of its bits. Stick x at -60 with y at 50 and the substick centred gives 0x4000 |
// 0x1000 = 0x5000.
uint16_t direction_bits(uint32_t s) {
  struct Axis {
    uint32_t field;
    uint16_t below, above;
  } axes[] = {{st::kStickX, kGcDirStickLeft, kGcDirStickRight},
              {st::kStickY, kGcDirStickDown, kGcDirStickUp},
              {st::kSubstickX, kGcDirSubstickLeft, kGcDirSubstickRight},
              {st::kSubstickY, kGcDirSubstickDown, kGcDirSubstickUp}};
  uint16_t d = 0;
  for (const Axis& a : axes) {
    const int32_t v = RS8(s + a.field);
    if (v < -kGcDirThreshold) d |= a.below;
    if (v > kGcDirThreshold) d |= a.above;
  }
  return d;
}
}  // namespace

// The record doubles as the memory of the last read: the change fields are worked out against it
// before the new state overwrites it. Held going from 0x0003 to 0x0006 gives pressed 0x0004 and
// released 0x0001.
GUEST_FN(80043E74, 536, video::gc_pad_status_process) {
  const uint32_t s = c->r[3], p = c->r[4];
  if (RS8(s + st::kError) == kPadNoData) {
    // No new data: no changes this read; the held state stays.
    for (uint32_t f : {gp::kPressed, gp::kReleased, gp::kDirsSet, gp::kDirsCleared}) W16(p + f, 0);
    for (uint32_t k = 0; k < 4; ++k) W16(p + gp::kStickDeltas + 2 * k, 0);
    return;
  }
  const uint16_t dirs = direction_bits(s), prev_dirs = R16(p + gp::kDirs);
  W16(p + gp::kDirs, dirs);
  W16(p + gp::kDirsSet, dirs & ~prev_dirs);
  W16(p + gp::kDirsCleared, prev_dirs & ~dirs);
  const uint16_t held = R16(s + st::kButtons), prev_held = R16(p + gp::kHeld);
  W16(p + gp::kPressed, held & ~prev_held);
  W16(p + gp::kReleased, prev_held & ~held);
  // The four signed bytes are adjacent, and a difference can reach 255 either way, hence the
  // 16-bit fields. This must precede the byte copy below, or all four would be zero.
  for (uint32_t k = 0; k < 4; ++k)
    W16(p + gp::kStickDeltas + 2 * k,
        uint16_t(int16_t(RS8(s + st::kStickX + k) - RS8(p + gp::kStickX + k))));
  W16(p + gp::kHeld, held);
  for (uint32_t b = st::kStickX; b <= st::kError; ++b) W8(p + b, R8(s + b));
}

GUEST_FN(8004408C, 220, video::gc_pad_read) {
  hle_pad_read_status(kGcPadStatus);
  hle_pad_clamp_status(kGcPadStatus);
  W32(kGcPadCount, 0);
  uint32_t reset_mask = 0;
  for (uint32_t n = 0; n < 4; ++n) {
    const uint32_t s = kGcPadStatus + st::kSize * n;
    const int32_t e = RS8(s + st::kError);
    // A channel without new data still counts as present; of the other errors, only a missing
    // controller asks for a reset.
    if (e == kPadOk || e == kPadNoData)
      W32(kGcPadCount, R32(kGcPadCount) + 1);
    else if (e == kPadNoController)
      reset_mask |= R32(kGcPadResetMasks + 4 * n);
    gc_pad_status_process(c, s, kGcPadRecords + gp::kSize * n);
  }
  if (reset_mask != 0) hle_pad_reset_channels(reset_mask);
}
