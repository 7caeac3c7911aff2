// Graphics view state: bridges the game's matrices (row vectors on the left, translation in
// row 3) to the SDK's 3x4 form (column vectors, translation in column 3) and the graphics
// processor's opposite z axis. Keeps the current view and the per-pass state record.
#include "game/math/view_state.h"

#include "game/math/matrix.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

using namespace math;

namespace {
namespace V = math::gx_view_state;
constexpr uint32_t kViewBypass = kGxViewState + V::kViewBypass;

// mtx44 M to the SDK's 3x4 T: the upper 3x3 transposed, the translation row to column 3.
// Words are copied as they are.
void to_sdk(uint32_t t, uint32_t m) {
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t j = 0; j < 3; ++j) W32(t + 16 * i + 4 * j, R32(m + 16 * j + 4 * i));
  for (uint32_t i = 0; i < 3; ++i) W32(t + 16 * i + 12, R32(m + 48 + 4 * i));
}
}  // namespace

GUEST_FN(8009444C, 280, math::gx_screen_pass_setup) {
  uint32_t s = kGxViewState;
  gx::GXSetTevOp(c, 0, 0);
  W32(s + V::kPassWord1, 0);
  gx::GXSetBlendMode(c, 1, 4, 5, 0);
  gx::GXSetBlendMode(c, 1, 1, 0, 0);
  gx::GXSetZMode(c, 1, 3, 1);
  gx::GXSetTevColorIn(c, 0, 10, 8, 9, 15);
  {
    // Only the first three rows are written; a perspective projection reads no more.
    GuestFrame fr(c, 64);
    mtx::PSMTXIdentity(c, fr.at(0));
    gx::GXSetProjection(c, fr.at(0), 0);
  }
  W8(kViewBypass, 0);
  uint32_t sm = s + V::kScreenMatrix;
  mtx44_identity(c, sm);
  W32(sm + 0, R32(kImgScreenX));
  W32(sm + 20, R32(kImgScreenY));
  W32(sm + 48, R32(kImgZFlip));
  W32(sm + 52, R32(kImgModelXYScale));
  gx::GXSetCullMode(c, 2);
  W32(s + V::kPassWord0, 0x00000103);
}

GUEST_FN(80094564, 4, math::empty_function_d) {}

// r3 mtx44 view, or 0.
GUEST_FN(80094568, 328, math::gx_view_matrix_set) {
  uint32_t m = c->r[3];
  if (m == 0) return;
  if (R8(kViewBypass) == 1) {
    mtx::PSMTXIdentity(c, kGxViewMatrix);
    return;
  }
  to_sdk(kGxViewMatrix, m);
  // S*V*S with S = diag(1, 1, flip): the z row and column change sign, V[2][2] keeps it.
  float flip = K(kImgZFlip);
  for (uint32_t off : {8u, 24u, 32u, 36u, 44u}) {
    uint32_t a = kGxViewMatrix + off;
    WF32(a, RF32(a) * flip);
  }
}

// r3 4x4 SDK projection, or 0.
GUEST_FN(800946B0, 44, math::gx_projection_load) {
  if (c->r[3] != 0) gx::GXSetProjection(c, c->r[3], 0);
}

// r3 mtx44 model matrix; r3 = 1 when position matrix 0 was loaded.
GUEST_FN(800946DC, 248, math::model_matrix_load) {
  uint32_t m = c->r[3];
  if (R8(kViewBypass) == 1) {
    c->r[3] = 0;
    return;
  }
  GuestFrame fr(c, 3 * 48);
  uint32_t s = fr.at(0), t = fr.at(48), w = fr.at(96);
  float xy = K(kImgModelXYScale);
  mtx::PSMTXScale(c, s, xy, xy, K(kImgZFlip));
  to_sdk(t, m);
  mtx::PSMTXConcat(c, s, t, t);
  mtx::PSMTXConcat(c, kGxViewMatrix, t, w);
  gx::GXLoadPosMtxImm(c, w, 0);
  c->r[3] = 1;
}
