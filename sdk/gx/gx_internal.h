// Shared by the graphics stand-in's files: the mutable record and the call log.
#pragma once
#include <bit>
#include <cstdint>
#include <initializer_list>

#include "sdk/gx/gx_state.h"

GxState& gx_mut();

namespace gx_detail {
extern GxCalls g_calls;
extern size_t g_seq;
extern bool g_draw_open;
// Texture maps (bit per map) and the vertex layout set since the last draw took them.
extern uint32_t g_tex_dirty;
extern bool g_layout_dirty;
void close_draw();
[[noreturn]] void too_many_args(const char* name, size_t n);
}  // namespace gx_detail

// Logs a call (closing any open draw first: every GX call ends the vertex data of a draw).
// Inline so that each call site stores its arguments with their count known.
inline void gx_log(const char* name, std::initializer_list<uint32_t> args) {
  if (gx_detail::g_draw_open) gx_detail::close_draw();
  const size_t n = args.size();
  if (__builtin_expect(n > kGxMaxCallArgs, 0)) gx_detail::too_many_args(name, n);
  GxCall& c = gx_detail::g_calls.push();
  c.name = name;
  c.args.n = uint32_t(n);
  const uint32_t* a = args.begin();
  for (size_t i = 0; i < n; ++i) c.args.v[i] = a[i];
  c.seq = gx_detail::g_seq++;
}
inline uint32_t gx_fbits(float v) { return std::bit_cast<uint32_t>(v); }
// A colour passed by address: four bytes R, G, B, A as 0xRRGGBBAA.
uint32_t gx_read_color(uint32_t addr);
// The record of a TEV stage, or null for a stage number out of range.
inline GxTevStage* gx_tev_stage(uint32_t stage) {
  return stage < uint32_t(kGxTevStages) ? &gx_mut().tev[stage] : nullptr;
}
// Opens a recorded draw (GXBegin and the SDK cube).
void gx_open_draw(GxShape shape, uint32_t primitive, uint32_t vtx_fmt, uint32_t nverts);
// Power-on values of the state (GXInit and gx_reset).
void gx_state_defaults(GxState& s);
void gx_install_sink();
