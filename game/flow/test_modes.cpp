// Run mode 3: a texture load-and-release exercise repeated for a counted number of frames.
#include "game/flow/test_modes.h"
#include "runtime/guest.h"

namespace {
constexpr uint32_t kFrameCount = 0x80388188;  // s32 frames left
constexpr uint32_t kMemset = 0x8000443C;
constexpr uint32_t kTextureLoad = 0x80037780;
constexpr uint32_t kTextureRelease = 0x80038594;
constexpr uint32_t kLoadMode = 3;

// Texture names of the game data, in load order (some loaded twice to exercise sharing).
constexpr uint32_t kNames[20] = {0x80191932, 0x80191932, 0x80191949, 0x8019195E, 0x80191975,
                                 0x80191991, 0x801919AC, 0x801919AC, 0x801919C5, 0x801919D9,
                                 0x801919EB, 0x801919FE, 0x80191A11, 0x80191A28, 0x80191A40,
                                 0x80191A58, 0x80191A70, 0x80191A88, 0x80191AA0, 0x80191AA0};
}  // namespace

// f1 = frame time (unused): loads and releases the 20 textures; r3 = the frame count on entry,
// which is then decreased, so the mode ends on the call that finds it at 0.
GUEST_FN(80038DF4, 1068, flow::texture_test_mode_step) {
  GuestFrame fr(c, 80);
  uint32_t handles = fr.at(0);
  call(c, kMemset, handles, 0, 80);
  for (uint32_t k = 0; k < 20; ++k) {
    W32(handles + 4 * k, call<uint32_t>(c, kTextureLoad, kNames[k], kLoadMode));
    irq_check(c);
  }
  for (uint32_t k = 0; k < 20; ++k) {
    call(c, kTextureRelease, R32(handles + 4 * k));
    irq_check(c);
  }
  int32_t n = RS32(kFrameCount);
  W32(kFrameCount, uint32_t(n - 1));
  c->r[3] = uint32_t(n);
}
