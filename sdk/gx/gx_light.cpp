// Light objects, lights and the colour channels.
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"

// Records light and colour-channel settings without computing any lighting. The two init routines
// write only to the guest's light object; GXLoadLightObjImm copies that object into GxState, so
// later edits to it stay unseen until it is loaded again. The channel setters change GxState
// directly.
void hle_gx_init_light_position(uint32_t obj, float x, float y, float z) {
  gx_log("gx_init_light_position", obj, gx_fbits(x), gx_fbits(y), gx_fbits(z));
  WF32(obj + 40, x);
  WF32(obj + 44, y);
  WF32(obj + 48, z);
}

void hle_gx_init_light_color(uint32_t obj, uint32_t color) {
  uint32_t rgba = gx_read_color(color);
  gx_log("gx_init_light_color", obj, rgba);
  W32(obj + 12, rgba);
}

void hle_GXLoadLightObjImm(uint32_t obj, uint32_t light) {
  gx_log("GXLoadLightObjImm", obj, light);
  light &= 0xFF;
  // Exactly one bit must be set: 0x04 selects light[2], while 0 and 0x05 leave the state
  // unchanged. Zero must not reach __builtin_ctz, whose result is then undefined.
  if (light == 0 || (light & (light - 1)) != 0) {
    log_line("gx", "GXLoadLightObjImm: light id 0x%X ignored", light);
    return;
  }
  GxLight& l = gx_mut().light[__builtin_ctz(light)];
  l.loaded = true;
  l.addr = obj;
  l.color = R32(obj + 12);
  for (int i = 0; i < 3; ++i) {
    l.a[i] = RF32(obj + 16 + 4 * i);
    l.k[i] = RF32(obj + 28 + 4 * i);
    l.pos[i] = RF32(obj + 40 + 4 * i);
    l.dir[i] = RF32(obj + 52 + 4 * i);
  }
}

// Channel ids: 0 colour 0, 1 colour 1, 2 alpha 0, 3 alpha 1, 4 colour and alpha 0, 5 both 1.
void hle_GXSetChanMatColor(uint32_t chan, uint32_t color) {
  uint32_t rgba = gx_read_color(color);
  gx_log("GXSetChanMatColor", chan, rgba);
  if (chan > 5) return;
  uint32_t& mat = gx_mut().mat_color[chan & 1];
  // Merges only the selected bytes: channel 2 with 0x11223344 over 0xAABBCCDD gives 0xAABBCC44.
  uint32_t mask = chan >= 4 ? 0xFFFFFFFFu : chan >= 2 ? 0x000000FFu : 0xFFFFFF00u;
  mat = (mat & ~mask) | (rgba & mask);
}

void hle_GXSetNumChans(uint32_t n) {
  gx_log("GXSetNumChans", n);
  // Draws copy this count only when g_view_dirty is set, which a plain store would not do.
  gx_detail::set_view(gx_mut().num_chans, n);
}

void hle_GXSetChanCtrl(uint32_t chan, uint32_t enable, uint32_t amb_src, uint32_t mat_src,
                       uint32_t light_mask, uint32_t diff_fn, uint32_t attn_fn) {
  gx_log("GXSetChanCtrl", chan, enable, amb_src, mat_src, light_mask, diff_fn, attn_fn);
  GxChanCtrl ctl{enable, amb_src, mat_src, light_mask, diff_fn, attn_fn};
  GxState& s = gx_mut();
  // Channel 4 fills entries 0 and 2, channel 5 entries 1 and 3; higher ids are only logged.
  if (chan < 4)
    s.chan[chan] = ctl;
  else if (chan < 6)
    s.chan[chan - 4] = s.chan[chan - 2] = ctl;
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800D8998, 0x10, gx::gx_init_light_position, hle_gx_init_light_position);
HLE_FN(800D89A8, 0xC, gx::gx_init_light_color, hle_gx_init_light_color);
HLE_FN(800D89B4, 0x154, gx::GXLoadLightObjImm, hle_GXLoadLightObjImm);
HLE_FN(800D8B08, 0xD8, gx::GXSetChanMatColor, hle_GXSetChanMatColor);
HLE_FN(800D8BE0, 0x24, gx::GXSetNumChans, hle_GXSetNumChans);
HLE_FN(800D8C04, 0x400, gx::GXSetChanCtrl, hle_GXSetChanCtrl);
