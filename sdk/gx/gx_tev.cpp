// The texture environment: stage presets, inputs, operations, order, konstant colours and swaps.
#include <algorithm>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"

namespace {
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

void hle_GXSetTevOp(uint32_t stage, uint32_t mode) {
  gx_log("GXSetTevOp", stage, mode);
  GxTevStage* t = gx_tev_stage(stage);
  if (!t) return;
  // The stage holds this preset already: its inputs and operations are what it would store.
  if (gx_detail::g_tev_preset[stage] == mode) return;
  uint32_t ras_c = stage == 0 ? kRasC : kCPrev, ras_a = stage == 0 ? kARas : kAPrev;
  // Written straight into the stage: no temporary copied in pieces.
  const auto set = [t](uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t a0, uint32_t a1,
                       uint32_t a2, uint32_t a3) {
    t->color_in[0] = c0, t->color_in[1] = c1, t->color_in[2] = c2, t->color_in[3] = c3;
    t->alpha_in[0] = a0, t->alpha_in[1] = a1, t->alpha_in[2] = a2, t->alpha_in[3] = a3;
  };
  switch (mode) {
    case 0:
      set(kCZero, kTexC, ras_c, kCZero, kAZero, kATex, ras_a, kAZero);
      break;  // modulate
    case 1:
      set(ras_c, kTexC, kTexA, kCZero, kAZero, kAZero, kAZero, ras_a);
      break;  // decal
    case 2:
      set(ras_c, kOne, kTexC, kCZero, kAZero, kATex, ras_a, kAZero);
      break;  // blend
    case 3:
      set(kCZero, kCZero, kCZero, kTexC, kAZero, kAZero, kAZero, kATex);
      break;  // replace
    case 4:
      set(kCZero, kCZero, kCZero, ras_c, kAZero, kAZero, kAZero, ras_a);
      break;  // pass
    default:
      log_line("gx", "GXSetTevOp: mode %u ignored", mode);
      return;
  }
  // Both from the constant (a chained assignment would read back the stores just made).
  static constexpr GxTevOpParams kOp{0, 0, 0, 1, 0};
  t->color_op = kOp;
  t->alpha_op = kOp;
  gx_detail::g_tev_preset[stage] = mode;
}

namespace {
// Inputs or an operation set one by one: the stage no longer holds a preset.
void set_inputs(uint32_t stage, uint32_t (GxTevStage::*in)[4], uint32_t a, uint32_t b, uint32_t c,
                uint32_t d) {
  if (GxTevStage* t = gx_tev_stage(stage)) {
    uint32_t(&i)[4] = t->*in;
    i[0] = a, i[1] = b, i[2] = c, i[3] = d;
    gx_detail::g_tev_preset[stage] = gx_detail::kNoTevPreset;
  }
}
void set_op(uint32_t stage, GxTevOpParams GxTevStage::*field, uint32_t op, uint32_t bias,
            uint32_t scale, uint32_t clamp, uint32_t out_reg) {
  if (GxTevStage* t = gx_tev_stage(stage)) {
    t->*field = {op, bias, scale, clamp, out_reg};
    gx_detail::g_tev_preset[stage] = gx_detail::kNoTevPreset;
  }
}
}  // namespace

void hle_GXSetTevColorIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  gx_log("GXSetTevColorIn", stage, a, b, c, d);
  set_inputs(stage, &GxTevStage::color_in, a, b, c, d);
}

void hle_GXSetTevAlphaIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  gx_log("GXSetTevAlphaIn", stage, a, b, c, d);
  set_inputs(stage, &GxTevStage::alpha_in, a, b, c, d);
}

void hle_GXSetTevColorOp(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, uint32_t clamp,
                         uint32_t out_reg) {
  gx_log("GXSetTevColorOp", stage, op, bias, scale, clamp, out_reg);
  set_op(stage, &GxTevStage::color_op, op, bias, scale, clamp, out_reg);
}

void hle_GXSetTevAlphaOp(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, uint32_t clamp,
                         uint32_t out_reg) {
  gx_log("GXSetTevAlphaOp", stage, op, bias, scale, clamp, out_reg);
  set_op(stage, &GxTevStage::alpha_op, op, bias, scale, clamp, out_reg);
}

void hle_GXSetTevOrder(uint32_t stage, uint32_t coord, uint32_t map, uint32_t channel) {
  gx_log("GXSetTevOrder", stage, coord, map, channel);
  if (GxTevStage* t = gx_tev_stage(stage))
    t->tex_coord = coord, t->tex_map = map, t->channel = channel;
}

void hle_GXSetNumTevStages(uint32_t n) {
  gx_log("GXSetNumTevStages", n);
  gx_detail::set_view(gx_mut().num_tev_stages, n);
}

void hle_GXSetTevKColor(uint32_t id, uint32_t color) {
  uint32_t rgba = gx_read_color(color);
  gx_log("GXSetTevKColor", id, rgba);
  if (id < 4) gx_mut().kcolor[id] = rgba;
}

void hle_GXSetTevColorS10(uint32_t id, uint32_t color) {
  int16_t v[4];
  for (int i = 0; i < 4; ++i) v[i] = RS16(color + 2 * i);
  gx_log("GXSetTevColorS10", id, uint32_t(int32_t(v[0])), uint32_t(int32_t(v[1])),
         uint32_t(int32_t(v[2])), uint32_t(int32_t(v[3])));
  if (id < 4) std::copy(v, v + 4, gx_mut().tev_reg_s10[id].begin());
}

void hle_GXSetTevKColorSel(uint32_t stage, uint32_t sel) {
  gx_log("GXSetTevKColorSel", stage, sel);
  if (GxTevStage* t = gx_tev_stage(stage)) t->kcolor_sel = sel;
}

void hle_GXSetTevKAlphaSel(uint32_t stage, uint32_t sel) {
  gx_log("GXSetTevKAlphaSel", stage, sel);
  if (GxTevStage* t = gx_tev_stage(stage)) t->kalpha_sel = sel;
}

void hle_GXSetTevSwapMode(uint32_t stage, uint32_t ras_sel, uint32_t tex_sel) {
  gx_log("GXSetTevSwapMode", stage, ras_sel, tex_sel);
  if (GxTevStage* t = gx_tev_stage(stage)) t->ras_swap = ras_sel, t->tex_swap = tex_sel;
}

void hle_GXSetTevSwapModeTable(uint32_t table, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  gx_log("GXSetTevSwapModeTable", table, r, g, b, a);
  if (table < 4) gx_mut().swap_table[table] = {r, g, b, a};
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800D9DD0, 0x94, gx::GXSetTevOp, hle_GXSetTevOp);
HLE_FN(800D9E64, 0x400, gx::GXSetTevColorIn, hle_GXSetTevColorIn);
HLE_FN(800DA2D0, 0x15C, gx::GXSetTevOrder, hle_GXSetTevOrder);
HLE_FN(800DA42C, 0x374, gx::GXSetNumTevStages, hle_GXSetNumTevStages);
