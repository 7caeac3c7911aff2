// Lighting channels, lights, texture objects, the texture environment and pixel operations.
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"

namespace {
GxTevStage* stage_at(uint32_t stage) {
  return stage < uint32_t(kGxTevStages) ? &gx_mut().tev[stage] : nullptr;
}

// Colour and alpha inputs of the TEV presets: stage 0 takes the rasterised colour where later
// stages take the previous stage's result.
enum : uint32_t {
  kCPrev = 0,
  kTexC = 8,
  kTexA = 9,
  kRasC = 10,
  kOne = 12,
  kCZero = 15,
  kAPrev = 0,
  kATex = 4,
  kARas = 5,
  kAZero = 7,
};
}  // namespace

// ---- Lights and channels --------------------------------------------------------------------
void hle_gx_init_light_position(uint32_t obj, float x, float y, float z) {
  gx_log("gx_init_light_position", {obj, gx_fbits(x), gx_fbits(y), gx_fbits(z)});
  WF32(obj + 40, x);
  WF32(obj + 44, y);
  WF32(obj + 48, z);
}

void hle_gx_init_light_color(uint32_t obj, uint32_t color) {
  uint32_t rgba = gx_read_color(color);
  gx_log("gx_init_light_color", {obj, rgba});
  W32(obj + 12, rgba);
}

void hle_GXLoadLightObjImm(uint32_t obj, uint32_t light) {
  gx_log("GXLoadLightObjImm", {obj, light});
  light &= 0xFF;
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
  gx_log("GXSetChanMatColor", {chan, rgba});
  if (chan > 5) return;
  uint32_t& mat = gx_mut().mat_color[chan & 1];
  uint32_t mask = chan >= 4 ? 0xFFFFFFFFu : chan >= 2 ? 0x000000FFu : 0xFFFFFF00u;
  mat = (mat & ~mask) | (rgba & mask);
}

void hle_GXSetNumChans(uint32_t n) {
  gx_log("GXSetNumChans", {n});
  gx_mut().num_chans = n;
}

void hle_GXSetChanCtrl(uint32_t chan, uint32_t enable, uint32_t amb_src, uint32_t mat_src,
                       uint32_t light_mask, uint32_t diff_fn, uint32_t attn_fn) {
  gx_log("GXSetChanCtrl", {chan, enable, amb_src, mat_src, light_mask, diff_fn, attn_fn});
  GxChanCtrl ctl{enable, amb_src, mat_src, light_mask, diff_fn, attn_fn};
  GxState& s = gx_mut();
  if (chan < 4)
    s.chan[chan] = ctl;
  else if (chan < 6)
    s.chan[chan - 4] = s.chan[chan - 2] = ctl;
}

// ---- Texture objects ------------------------------------------------------------------------
void hle_GXInitTexObj(uint32_t obj, uint32_t image, uint32_t width, uint32_t height,
                      uint32_t format, uint32_t wrap_s, uint32_t wrap_t, uint32_t mipmap) {
  gx_log("GXInitTexObj", {obj, image, width, height, format, wrap_s, wrap_t, mipmap});
  mem_fill(obj, 0, kGxTexObjSize);
  W32(obj, image);
  W16(obj + 4, width);
  W16(obj + 6, height);
  W32(obj + 8, format);
  W8(obj + 12, wrap_s);
  W8(obj + 13, wrap_t);
  W8(obj + 14, mipmap & 0xFF ? 1 : 0);
  W8(obj + 15, mipmap & 0xFF ? 5 : 1);  // linear, or linear between linear mipmaps
  W8(obj + 16, 1);                      // linear
}

void hle_GXInitTexObjLOD(uint32_t obj, uint32_t min_filter, uint32_t mag_filter, float min_lod,
                         float max_lod, float lod_bias, uint32_t bias_clamp, uint32_t edge_lod,
                         uint32_t max_aniso) {
  gx_log("GXInitTexObjLOD", {obj, min_filter, mag_filter, gx_fbits(min_lod), gx_fbits(max_lod),
                             gx_fbits(lod_bias), bias_clamp, edge_lod, max_aniso});
  W8(obj + 15, min_filter);
  W8(obj + 16, mag_filter);
  W8(obj + 17, bias_clamp);
  W8(obj + 18, edge_lod);
  W8(obj + 19, max_aniso);
  WF32(obj + 20, min_lod);
  WF32(obj + 24, max_lod);
  WF32(obj + 28, lod_bias);
}

void hle_gx_load_texture_object(uint32_t obj, uint32_t map) {
  gx_log("gx_load_texture_object", {obj, map});
  if (map < uint32_t(kGxTexMaps)) gx_mut().tex[map] = gx_read_tex_obj(obj);
}

uint32_t hle_gx_tex_obj_get_width(uint32_t obj) { return R16(obj + 4); }
uint32_t hle_gx_tex_obj_get_height(uint32_t obj) { return R16(obj + 6); }
uint32_t hle_gx_tex_obj_get_format(uint32_t obj) { return R32(obj + 8); }

void hle_gx_invalidate_all_textures() {
  gx_log("gx_invalidate_all_textures", {});
  ++gx_mut().tex_invalidations;
}

// ---- Texture environment --------------------------------------------------------------------
void hle_GXSetNumIndStages(uint32_t n) {
  gx_log("GXSetNumIndStages", {n});
  gx_mut().num_ind_stages = n;
}

void hle_GXSetTevOp(uint32_t stage, uint32_t mode) {
  gx_log("GXSetTevOp", {stage, mode});
  GxTevStage* t = stage_at(stage);
  if (!t) return;
  uint32_t ras_c = stage == 0 ? kRasC : kCPrev, ras_a = stage == 0 ? kARas : kAPrev;
  struct Preset {
    uint32_t c[4], a[4];
  } p;
  switch (mode) {
    case 0:
      p = {{kCZero, kTexC, ras_c, kCZero}, {kAZero, kATex, ras_a, kAZero}};
      break;  // modulate
    case 1:
      p = {{ras_c, kTexC, kTexA, kCZero}, {kAZero, kAZero, kAZero, ras_a}};
      break;  // decal
    case 2:
      p = {{ras_c, kOne, kTexC, kCZero}, {kAZero, kATex, ras_a, kAZero}};
      break;  // blend
    case 3:
      p = {{kCZero, kCZero, kCZero, kTexC}, {kAZero, kAZero, kAZero, kATex}};
      break;  // replace
    case 4:
      p = {{kCZero, kCZero, kCZero, ras_c}, {kAZero, kAZero, kAZero, ras_a}};
      break;  // pass
    default:
      log_line("gx", "GXSetTevOp: mode %u ignored", mode);
      return;
  }
  std::copy(p.c, p.c + 4, t->color_in);
  std::copy(p.a, p.a + 4, t->alpha_in);
  t->color_op = t->alpha_op = GxTevOpParams{0, 0, 0, 1, 0};
}

void hle_GXSetTevColorIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  gx_log("GXSetTevColorIn", {stage, a, b, c, d});
  if (GxTevStage* t = stage_at(stage))
    t->color_in[0] = a, t->color_in[1] = b, t->color_in[2] = c, t->color_in[3] = d;
}

void hle_GXSetTevAlphaIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  gx_log("GXSetTevAlphaIn", {stage, a, b, c, d});
  if (GxTevStage* t = stage_at(stage))
    t->alpha_in[0] = a, t->alpha_in[1] = b, t->alpha_in[2] = c, t->alpha_in[3] = d;
}

void hle_GXSetTevColorOp(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, uint32_t clamp,
                         uint32_t out_reg) {
  gx_log("GXSetTevColorOp", {stage, op, bias, scale, clamp, out_reg});
  if (GxTevStage* t = stage_at(stage)) t->color_op = {op, bias, scale, clamp, out_reg};
}

void hle_GXSetTevAlphaOp(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, uint32_t clamp,
                         uint32_t out_reg) {
  gx_log("GXSetTevAlphaOp", {stage, op, bias, scale, clamp, out_reg});
  if (GxTevStage* t = stage_at(stage)) t->alpha_op = {op, bias, scale, clamp, out_reg};
}

void hle_GXSetTevOrder(uint32_t stage, uint32_t coord, uint32_t map, uint32_t channel) {
  gx_log("GXSetTevOrder", {stage, coord, map, channel});
  if (GxTevStage* t = stage_at(stage)) t->tex_coord = coord, t->tex_map = map, t->channel = channel;
}

void hle_GXSetNumTevStages(uint32_t n) {
  gx_log("GXSetNumTevStages", {n});
  gx_mut().num_tev_stages = n;
}

void hle_GXSetTevKColor(uint32_t id, uint32_t color) {
  uint32_t rgba = gx_read_color(color);
  gx_log("GXSetTevKColor", {id, rgba});
  if (id < 4) gx_mut().kcolor[id] = rgba;
}

void hle_GXSetTevColorS10(uint32_t id, uint32_t color) {
  int16_t v[4];
  for (int i = 0; i < 4; ++i) v[i] = RS16(color + 2 * i);
  gx_log("GXSetTevColorS10", {id, uint32_t(int32_t(v[0])), uint32_t(int32_t(v[1])),
                              uint32_t(int32_t(v[2])), uint32_t(int32_t(v[3]))});
  if (id < 4) std::copy(v, v + 4, gx_mut().tev_reg_s10[id].begin());
}

void hle_GXSetTevKColorSel(uint32_t stage, uint32_t sel) {
  gx_log("GXSetTevKColorSel", {stage, sel});
  if (GxTevStage* t = stage_at(stage)) t->kcolor_sel = sel;
}

void hle_GXSetTevKAlphaSel(uint32_t stage, uint32_t sel) {
  gx_log("GXSetTevKAlphaSel", {stage, sel});
  if (GxTevStage* t = stage_at(stage)) t->kalpha_sel = sel;
}

void hle_GXSetTevSwapMode(uint32_t stage, uint32_t ras_sel, uint32_t tex_sel) {
  gx_log("GXSetTevSwapMode", {stage, ras_sel, tex_sel});
  if (GxTevStage* t = stage_at(stage)) t->ras_swap = ras_sel, t->tex_swap = tex_sel;
}

void hle_GXSetTevSwapModeTable(uint32_t table, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  gx_log("GXSetTevSwapModeTable", {table, r, g, b, a});
  if (table < 4) gx_mut().swap_table[table] = {r, g, b, a};
}

void hle_GXSetTevIndirect(uint32_t stage, uint32_t ind_stage, uint32_t format, uint32_t bias,
                          uint32_t mtx, uint32_t wrap_s, uint32_t wrap_t, uint32_t add_prev,
                          uint32_t utc_lod, uint32_t alpha) {
  gx_log("GXSetTevIndirect",
         {stage, ind_stage, format, bias, mtx, wrap_s, wrap_t, add_prev, utc_lod, alpha});
  if (GxTevStage* t = stage_at(stage))
    t->ind = {ind_stage, format, bias, mtx, wrap_s, wrap_t, add_prev, utc_lod, alpha};
}

void hle_GXSetTevDirect(uint32_t stage) {
  gx_log("GXSetTevDirect", {stage});
  if (GxTevStage* t = stage_at(stage)) t->ind = GxTevIndirect{};
}

void hle_GXSetIndTexOrder(uint32_t ind_stage, uint32_t coord, uint32_t map) {
  gx_log("GXSetIndTexOrder", {ind_stage, coord, map});
  if (ind_stage < uint32_t(kGxIndStages)) gx_mut().ind[ind_stage] = {coord, map};
}

void hle_GXSetIndTexMtx(uint32_t id, uint32_t mtx, int32_t scale_exp) {
  gx_log("GXSetIndTexMtx", {id, mtx, uint32_t(scale_exp)});
  GxIndMtx m;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = RF32(mtx + 12 * i + 4 * j);
  m.scale_exp = scale_exp;
  gx_mut().ind_mtx[id] = m;
}

// ---- Pixel operations -----------------------------------------------------------------------
void hle_GXSetBlendMode(uint32_t type, uint32_t src, uint32_t dst, uint32_t logic_op) {
  gx_log("GXSetBlendMode", {type, src, dst, logic_op});
  gx_mut().blend = {type, src, dst, logic_op};
}

void hle_GXSetZMode(uint32_t enable, uint32_t func, uint32_t update) {
  gx_log("GXSetZMode", {enable, func, update});
  gx_mut().z = {enable & 0xFF, func, update & 0xFF};
}

void hle_GXSetColorUpdate(uint32_t enable) {
  gx_log("GXSetColorUpdate", {enable});
  gx_mut().color_update = enable & 0xFF;
}

void hle_GXSetPixelFmt(uint32_t pix_fmt, uint32_t z_fmt) {
  gx_log("GXSetPixelFmt", {pix_fmt, z_fmt});
  gx_mut().pixel_fmt = pix_fmt;
  gx_mut().z_fmt = z_fmt;
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800D8998, 0x10, gx::gx_init_light_position, hle_gx_init_light_position);
HLE_FN(800D89A8, 0xC, gx::gx_init_light_color, hle_gx_init_light_color);
HLE_FN(800D89B4, 0x154, gx::GXLoadLightObjImm, hle_GXLoadLightObjImm);
HLE_FN(800D8B08, 0xD8, gx::GXSetChanMatColor, hle_GXSetChanMatColor);
HLE_FN(800D8BE0, 0x24, gx::GXSetNumChans, hle_GXSetNumChans);
HLE_FN(800D8C04, 0x400, gx::GXSetChanCtrl, hle_GXSetChanCtrl);
HLE_FN(800D91E4, 0x400, gx::gx_load_texture_object, hle_gx_load_texture_object);
HLE_FN(800D9D10, 0xC0, gx::GXSetNumIndStages, hle_GXSetNumIndStages);
HLE_FN(800D9DD0, 0x94, gx::GXSetTevOp, hle_GXSetTevOp);
HLE_FN(800D9E64, 0x400, gx::GXSetTevColorIn, hle_GXSetTevColorIn);
HLE_FN(800DA2D0, 0x15C, gx::GXSetTevOrder, hle_GXSetTevOrder);
HLE_FN(800DA42C, 0x374, gx::GXSetNumTevStages, hle_GXSetNumTevStages);
HLE_FN(800DA7A0, 0xA8, gx::GXSetBlendMode, hle_GXSetBlendMode);
HLE_FN(800DA848, 0x400, gx::GXSetZMode, hle_GXSetZMode);
