// Graphics view state: bridges the game's matrices (row vectors on the left, translation in
// row 3) to the SDK's 3x4 form (column vectors, translation in column 3) and the graphics
// processor's opposite z axis. Keeps the current view and the per-pass state record.
#include "game/math/view_state.h"

#include "runtime/guest.h"

namespace {
constexpr uint32_t kScreenX = 0x8038B608;  // screen_matrix [0][0]
constexpr uint32_t kScreenY = 0x8038B60C;  // screen_matrix [1][1]
constexpr uint32_t kZFlip = 0x8038B610;    // -1.0: z flip; model z scale; screen_matrix [3][0]
constexpr uint32_t kXYScale = 0x8038B614;  // 1.0: model x, y scale; screen_matrix [3][1]

constexpr uint32_t kPSMTXIdentity = 0x800C2068;
constexpr uint32_t kPSMTXConcat = 0x800C20C8;
constexpr uint32_t kPSMTXScale = 0x800C2488;
constexpr uint32_t kGXSetCullMode = 0x800D8078;
constexpr uint32_t kGXSetTevOp = 0x800D9DD0;
constexpr uint32_t kGXSetTevColorIn = 0x800D9E64;
constexpr uint32_t kGXSetBlendMode = 0x800DA7A0;
constexpr uint32_t kGXSetZMode = 0x800DA848;
constexpr uint32_t kGXSetProjection = 0x800DAEE8;
constexpr uint32_t kGXLoadPosMtxImm = 0x800DAFD8;
constexpr uint32_t kMtx44Identity = 0x80099C88;

constexpr uint32_t kViewBypass = gx_view_state::addr + gx_view_state::view_bypass;

// mtx44 M to the SDK's 3x4 T: the upper 3x3 transposed, the translation row to column 3.
// Words are copied as they are.
void to_sdk(uint32_t t, uint32_t m) {
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t j = 0; j < 3; ++j) W32(t + 16 * i + 4 * j, R32(m + 16 * j + 4 * i));
  for (uint32_t i = 0; i < 3; ++i) W32(t + 16 * i + 12, R32(m + 48 + 4 * i));
}
}  // namespace

GUEST_FN(8009444C, 280, math::gx_screen_pass_setup) {
  uint32_t s = gx_view_state::addr;
  call(c, kGXSetTevOp, 0, 0);
  W32(s + gx_view_state::pass_word_1, 0);
  call(c, kGXSetBlendMode, 1, 4, 5, 0);
  call(c, kGXSetBlendMode, 1, 1, 0, 0);
  call(c, kGXSetZMode, 1, 3, 1);
  call(c, kGXSetTevColorIn, 0, 10, 8, 9, 15);
  {
    // Only the first three rows are written; a perspective projection reads no more.
    GuestFrame fr(c, 64);
    call(c, kPSMTXIdentity, fr.at(0));
    call(c, kGXSetProjection, fr.at(0), 0);
  }
  W8(kViewBypass, 0);
  uint32_t sm = s + gx_view_state::screen_matrix;
  call(c, kMtx44Identity, sm);
  W32(sm + 0, R32(kScreenX));
  W32(sm + 20, R32(kScreenY));
  W32(sm + 48, R32(kZFlip));
  W32(sm + 52, R32(kXYScale));
  call(c, kGXSetCullMode, 2);
  W32(s + gx_view_state::pass_word_0, 0x00000103);
}

GUEST_FN(80094564, 4, math::empty_function_d) {}

// r3 mtx44 view, or 0.
GUEST_FN(80094568, 328, math::gx_view_matrix_set) {
  uint32_t m = c->r[3];
  if (m == 0) return;
  if (R8(kViewBypass) == 1) {
    call(c, kPSMTXIdentity, gx_view_matrix);
    return;
  }
  to_sdk(gx_view_matrix, m);
  // S*V*S with S = diag(1, 1, flip): the z row and column change sign, V[2][2] keeps it.
  float flip = RF32(kZFlip);
  for (uint32_t off : {8u, 24u, 32u, 36u, 44u}) {
    uint32_t a = gx_view_matrix + off;
    WF32(a, RF32(a) * flip);
  }
}

// r3 4x4 SDK projection, or 0.
GUEST_FN(800946B0, 44, math::gx_projection_load) {
  if (c->r[3] != 0) call(c, kGXSetProjection, c->r[3], 0);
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
  float xy = RF32(kXYScale);
  call(c, kPSMTXScale, s, xy, xy, RF32(kZFlip));
  to_sdk(t, m);
  call(c, kPSMTXConcat, s, t, t);
  call(c, kPSMTXConcat, gx_view_matrix, t, w);
  call(c, kGXLoadPosMtxImm, w, 0);
  c->r[3] = 1;
}
