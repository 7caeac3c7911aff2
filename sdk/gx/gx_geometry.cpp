// Primitives and face culling.
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"

void hle_GXBegin(uint32_t primitive, uint32_t vtx_fmt, uint32_t nverts) {
  primitive &= 0xFF, vtx_fmt &= 0xFF, nverts &= 0xFFFF;
  gx_log("GXBegin", primitive, vtx_fmt, nverts);
  // Guest memory or the port may have been reset since the last draw: the sink goes in again.
  if (gather_detail::g_target != &gx_detail::g_port) gx_install_sink();
  gx_open_draw(GxShape::Primitive, primitive, vtx_fmt, nverts);
}

void hle_GXSetCullMode(uint32_t mode) {
  gx_log("GXSetCullMode", mode);
  gx_detail::set_view(gx_mut().cull, mode);
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800D7E88, 0x1F0, gx::GXBegin, hle_GXBegin);
HLE_FN(800D8078, 0x400, gx::GXSetCullMode, hle_GXSetCullMode);
