// Indirect texturing: the indirect stages, their matrices and the stages' indirect look-ups.
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"

void hle_GXSetNumIndStages(uint32_t n) {
  gx_log("GXSetNumIndStages", n);
  gx_mut().num_ind_stages = n;
}

void hle_GXSetTevIndirect(uint32_t stage, uint32_t ind_stage, uint32_t format, uint32_t bias,
                          uint32_t mtx, uint32_t wrap_s, uint32_t wrap_t, uint32_t add_prev,
                          uint32_t utc_lod, uint32_t alpha) {
  gx_log("GXSetTevIndirect", stage, ind_stage, format, bias, mtx, wrap_s, wrap_t, add_prev, utc_lod,
         alpha);
  // A stage number out of range gives null: the call is still logged and has ended any open draw,
  // but no stage changes.
  if (GxTevStage* t = gx_tev_stage(stage))
    t->ind = {ind_stage, format, bias, mtx, wrap_s, wrap_t, add_prev, utc_lod, alpha};
}

void hle_GXSetTevDirect(uint32_t stage) {
  gx_log("GXSetTevDirect", stage);
  // Replaces the whole indirect record with its default, so no value from an earlier
  // hle_GXSetTevIndirect stays behind.
  if (GxTevStage* t = gx_tev_stage(stage)) t->ind = GxTevIndirect{};
}

void hle_GXSetIndTexOrder(uint32_t ind_stage, uint32_t coord, uint32_t map) {
  gx_log("GXSetIndTexOrder", ind_stage, coord, map);
  if (ind_stage < uint32_t(kGxIndStages)) gx_mut().ind[ind_stage] = {coord, map};
}

void hle_GXSetIndTexMtx(uint32_t id, uint32_t mtx, int32_t scale_exp) {
  // The log holds unsigned words, so an exponent of -1 is logged as 0xFFFFFFFF; the record below
  // keeps the sign.
  gx_log("GXSetIndTexMtx", id, mtx, uint32_t(scale_exp));
  GxIndMtx m;
  // Rows lie one after the other, 12 bytes each, so m[1][2] comes from mtx + 20. The floats are
  // read during the call: later guest writes there do not change the record.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = RF32(mtx + 12 * i + 4 * j);
  m.scale_exp = scale_exp;
  gx_mut().ind_mtx[id] = m;
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800D9D10, 0xC0, gx::GXSetNumIndStages, hle_GXSetNumIndStages);
