// Start-up, viewport and scissor, the display copy and the frame's completion.
#include <algorithm>
#include <cmath>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"

uint32_t hle_GXInit(uint32_t base, uint32_t size) {
  gx_log("GXInit", base, size);
  GxState& s = gx_mut();
  auto copies = std::move(s.copies);
  gx_state_defaults(s);
  s.copies = std::move(copies);
  s.fifo_base = base;
  s.fifo_size = size;
  gx_install_sink();
  // The command FIFO's buffer stands for the FIFO object: the game only keeps the handle.
  return base;
}

void hle_GXSetViewport(float x, float y, float w, float h, float near, float far) {
  gx_log("GXSetViewport", gx_fbits(x), gx_fbits(y), gx_fbits(w), gx_fbits(h), gx_fbits(near),
         gx_fbits(far));
  GxState& s = gx_mut();
  float v[6] = {x, y, w, h, near, far};
  std::copy(v, v + 6, s.viewport);
  s.viewport_field = 0xFFFFFFFF;
}

// For field rendering: the even field (0) moves the viewport up half a line.
void hle_GXSetViewportJitter(float x, float y, float w, float h, float near, float far,
                             uint32_t field) {
  gx_log("GXSetViewportJitter", gx_fbits(x), gx_fbits(y), gx_fbits(w), gx_fbits(h), gx_fbits(near),
         gx_fbits(far), field);
  GxState& s = gx_mut();
  float v[6] = {x, field == 0 ? y - 0.5f : y, w, h, near, far};
  std::copy(v, v + 6, s.viewport);
  s.viewport_field = field;
}

void hle_gx_get_viewport(uint32_t dst) {
  gx_log("gx_get_viewport", dst);
  for (int i = 0; i < 6; ++i) WF32(dst + 4 * i, gx_state().viewport[i]);
}

void hle_gx_set_scissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  gx_log("gx_set_scissor", left, top, width, height);
  uint32_t v[4] = {left, top, width, height};
  std::copy(v, v + 4, gx_mut().scissor);
}

void hle_gx_get_scissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  gx_log("gx_get_scissor", left, top, width, height);
  const uint32_t* sc = gx_state().scissor;
  W32(left, sc[0]);
  W32(top, sc[1]);
  W32(width, sc[2]);
  W32(height, sc[3]);
}

void hle_GXSetCopyClear(uint32_t color, uint32_t z) {
  uint32_t rgba = gx_read_color(color);
  gx_log("GXSetCopyClear", rgba, z);
  gx_mut().copy_clear_color = rgba;
  gx_mut().copy_clear_z = z & 0xFFFFFF;
}

void hle_gx_set_copy_source(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  gx_log("gx_set_copy_source", left, top, width, height);
  uint32_t v[4] = {left, top, width, height};
  std::copy(v, v + 4, gx_mut().copy_src);
}

void hle_gx_set_copy_destination(uint32_t width, uint32_t lines) {
  gx_log("gx_set_copy_destination", width, lines);
  gx_mut().copy_dst[0] = width;
  gx_mut().copy_dst[1] = lines;
}

void hle_GXSetCopyFilter(uint32_t aa, uint32_t sample_pattern, uint32_t vf_on, uint32_t vfilter) {
  gx_log("GXSetCopyFilter", aa, sample_pattern, vf_on, vfilter);
  GxState& s = gx_mut();
  s.copy_aa = aa & 0xFF;
  s.copy_vfilter_on = vf_on & 0xFF;
  mem_read_block(sample_pattern, s.sample_pattern.data(), 24);
  mem_read_block(vfilter, s.vfilter.data(), 7);
}

void hle_GXSetDispCopyGamma(uint32_t gamma) {
  gx_log("GXSetDispCopyGamma", gamma);
  gx_mut().copy_gamma = gamma;
}

// The vertical scale that turns efb_height lines into xfb_height display lines.
float hle_GXGetYScaleFactor(uint32_t efb_height, uint32_t xfb_height) {
  efb_height &= 0xFFFF, xfb_height &= 0xFFFF;
  gx_log("GXGetYScaleFactor", efb_height, xfb_height);
  gx_mut().yscale_efb_height = efb_height;
  if (efb_height == 0) return 1.0f;
  return float(xfb_height) / float(efb_height);
}

// Display lines the copy produces: the scale becomes the hardware's 8.8 step (256 / scale) and
// the source lines are stepped through with it. The source height is the EFB height given to
// the last GXGetYScaleFactor (the game asks for the factor right before), else the copy source.
uint32_t hle_GXSetDispCopyYScale(float yscale) {
  gx_log("GXSetDispCopyYScale", gx_fbits(yscale));
  GxState& s = gx_mut();
  s.copy_yscale = yscale;
  uint32_t efb = s.yscale_efb_height ? s.yscale_efb_height : s.copy_src[3];
  if (!(yscale > 0.0f) || efb == 0) return 0;
  uint32_t step = uint32_t(256.0f / yscale) & 0x1FF;
  if (step == 0) return 0;
  uint32_t lines = (efb - 1) * 256 / step + 1;
  return std::min<uint32_t>(lines, 1024);
}

void hle_GXClearBoundingBox() {
  gx_log("GXClearBoundingBox");
  ++gx_mut().bbox_clears;
}

void hle_GXCopyDisp(uint32_t dest, uint32_t clear) {
  gx_log("GXCopyDisp", dest, clear & 0xFF);
  gx_mut().copies.push() = {dest, clear & 0xFF};
}

// Nothing is queued, so drawing is always finished.
void hle_GXDrawDone() {
  gx_log("GXDrawDone");
  ++gx_mut().draw_done;
}

// Render-mode record offsets (60 bytes, see the video set-up).
void hle_gx_adjust_render_mode_for_overscan(uint32_t in, uint32_t out, uint32_t hor, uint32_t ver) {
  gx_log("gx_adjust_render_mode_for_overscan", in, out, hor, ver);
  uint8_t mode[57];
  mem_read_block(in, mode, sizeof mode);
  mem_write_block(out, mode, sizeof mode);
  uint32_t fb_w = R16(in + 4), efb_h = R16(in + 6), xfb_h = R16(in + 8);
  uint32_t vi_x = R16(in + 10), vi_y = R16(in + 12), vi_w = R16(in + 14), vi_h = R16(in + 16);
  uint32_t h2 = hor * 2, v2 = ver * 2;
  // The EFB loses as many lines as the display buffer, in the EFB's own line scale.
  uint32_t efb_cut = xfb_h ? efb_h * v2 / xfb_h : v2;
  W16(out + 4, fb_w - h2);
  W16(out + 6, efb_h - efb_cut);
  W16(out + 8, xfb_h - v2);
  W16(out + 10, vi_x + hor);
  W16(out + 12, vi_y + ver);
  W16(out + 14, vi_w - h2);
  W16(out + 16, vi_h - v2);
}
