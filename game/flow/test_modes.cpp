// Run mode 3: a texture load-and-release exercise repeated for a counted number of frames.
#include "game/flow/test_modes.h"

#include "game/draw2d/texture_manager.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace flow;

namespace {
constexpr int32_t kLoadMode = 3;
constexpr uint32_t kTextureCount = 20;

// Texture names of the game data, in load order (some loaded twice to exercise sharing).
constexpr uint32_t kNames[kTextureCount] = {
    kTextureTestName0,  kTextureTestName0,  kTextureTestName1,  kTextureTestName2,
    kTextureTestName3,  kTextureTestName4,  kTextureTestName5,  kTextureTestName5,
    kTextureTestName6,  kTextureTestName7,  kTextureTestName8,  kTextureTestName9,
    kTextureTestName10, kTextureTestName11, kTextureTestName12, kTextureTestName13,
    kTextureTestName14, kTextureTestName15, kTextureTestName16, kTextureTestName16};
}  // namespace

// f1 = frame time (unused): loads and releases the 20 textures; r3 = the frame count on entry,
// which is then decreased, so the mode ends on the call that finds it at 0.
GUEST_FN(80038DF4, 1068, flow::texture_test_mode_step) {
  GuestFrame fr(c, 4 * kTextureCount);
  uint32_t handles = fr.at(0);
  crt::memset(c, handles, 0, 4 * kTextureCount);
  for (uint32_t k = 0; k < kTextureCount; ++k) {
    W32(handles + 4 * k, uint32_t(draw2d::texture_load(c, kNames[k], kLoadMode, 0, 0)));
    irq_check(c);
  }
  for (uint32_t k = 0; k < kTextureCount; ++k) {
    draw2d::texture_release(c, RS32(handles + 4 * k));
    irq_check(c);
  }
  int32_t n = RS32(kTextureTestFrames);
  W32(kTextureTestFrames, uint32_t(n - 1));
  c->r[3] = uint32_t(n);
}
