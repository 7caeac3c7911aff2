// Pixel operations: blending, the depth test, colour update and the pixel format.
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"

void hle_GXSetBlendMode(uint32_t type, uint32_t src, uint32_t dst, uint32_t logic_op) {
  gx_log("GXSetBlendMode", type, src, dst, logic_op);
  gx_detail::set_view(gx_mut().blend, GxBlend{type, src, dst, logic_op});
}

void hle_GXSetZMode(uint32_t enable, uint32_t func, uint32_t update) {
  gx_log("GXSetZMode", enable, func, update);
  gx_detail::set_view(gx_mut().z, GxZMode{enable & 0xFF, func, update & 0xFF});
}

void hle_GXSetColorUpdate(uint32_t enable) {
  gx_log("GXSetColorUpdate", enable);
  gx_mut().color_update = enable & 0xFF;
}

void hle_GXSetPixelFmt(uint32_t pix_fmt, uint32_t z_fmt) {
  gx_log("GXSetPixelFmt", pix_fmt, z_fmt);
  gx_mut().pixel_fmt = pix_fmt;
  gx_mut().z_fmt = z_fmt;
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800DA7A0, 0xA8, gx::GXSetBlendMode, hle_GXSetBlendMode);
HLE_FN(800DA848, 0x400, gx::GXSetZMode, hle_GXSetZMode);
