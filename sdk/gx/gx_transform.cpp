// The projection and the position, normal and texture matrices.
#include <algorithm>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"

namespace {
GxMtx34 read_mtx(uint32_t addr, int rows) {
  GxMtx34 m;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] = RF32(addr + 16 * i + 4 * j);
  return m;
}

// Position and normal matrix slots are 0, 3, .., 27; anything else is logged and ignored.
GxMtxSlot* mtx_slot(std::array<GxMtxSlot, kGxMtxSlots>& slots, uint32_t id, const char* what) {
  if (id % 3 != 0 || id / 3 >= uint32_t(kGxMtxSlots)) {
    log_line("gx", "%s: matrix slot %u ignored", what, id);
    return nullptr;
  }
  return &slots[id / 3];
}
}  // namespace

void hle_GXSetProjection(uint32_t m44, uint32_t type) {
  auto e = [m44](int i, int j) { return RF32(m44 + 16 * i + 4 * j); };
  gx_log("GXSetProjection", m44, type);
  GxState& s = gx_mut();
  gx_detail::g_view_dirty = true;
  s.proj_type = type;
  int col = type == 0 ? 2 : 3;  // perspective keeps the shear column, orthographic the offset
  float p[6] = {e(0, 0), e(0, col), e(1, 1), e(1, col), e(2, 2), e(2, 3)};
  std::copy(p, p + 6, s.proj);
}

void hle_GXGetProjectionv(uint32_t dst) {
  gx_log("GXGetProjectionv", dst);
  const GxState& s = gx_state();
  WF32(dst, s.proj_type == 0 ? 0.0f : 1.0f);
  for (int i = 0; i < 6; ++i) WF32(dst + 4 + 4 * i, s.proj[i]);
}

void hle_GXSetProjectionv(uint32_t src) {
  gx_log("GXSetProjectionv", src);
  GxState& s = gx_mut();
  gx_detail::g_view_dirty = true;
  s.proj_type = RF32(src) == 0.0f ? 0 : 1;
  for (int i = 0; i < 6; ++i) s.proj[i] = RF32(src + 4 + 4 * i);
}

void hle_GXLoadPosMtxImm(uint32_t mtx, uint32_t id) {
  gx_log("GXLoadPosMtxImm", mtx, id);
  if (GxMtxSlot* slot = mtx_slot(gx_mut().pos_mtx, id, "GXLoadPosMtxImm")) {
    *slot = {true, read_mtx(mtx, 3)};
    gx_detail::g_view_dirty = true;
  }
}

// Takes the upper-left 3x3 of a 3x4 matrix (column 3 is kept as 0).
void hle_GXLoadNrmMtxImm(uint32_t mtx, uint32_t id) {
  gx_log("GXLoadNrmMtxImm", mtx, id);
  if (GxMtxSlot* slot = mtx_slot(gx_mut().nrm_mtx, id, "GXLoadNrmMtxImm")) {
    GxMtx34 m = read_mtx(mtx, 3);
    for (auto& row : m.m) row[3] = 0.0f;
    *slot = {true, m};
  }
}

void hle_GXSetCurrentMtx(uint32_t id) {
  gx_log("GXSetCurrentMtx", id);
  gx_detail::set_view(gx_mut().current_mtx, id);
}

void hle_GXLoadTexMtxImm(uint32_t mtx, uint32_t id, uint32_t type) {
  gx_log("GXLoadTexMtxImm", mtx, id, type);
  gx_mut().tex_mtx[id] = {type, read_mtx(mtx, type == 1 ? 2 : 3)};
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800DAEE8, 0xF0, gx::GXSetProjection, hle_GXSetProjection);
HLE_FN(800DAFD8, 0x50, gx::GXLoadPosMtxImm, hle_GXLoadPosMtxImm);
HLE_FN(800DB028, 0x400, gx::GXLoadNrmMtxImm, hle_GXLoadNrmMtxImm);
