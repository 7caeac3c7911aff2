// Shared by the graphics stand-in's files: the mutable record and the call log.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "sdk/gx/gx_state.h"

namespace gx_detail {
extern GxState g_gx;
// A call's number (seq) is its position in the pushes since gx_reset. Its slots are made when
// the program starts (before any call is logged).
extern GxCalls g_calls;
extern bool g_draw_open;
// Texture maps (bit per map) loaded since the last draw took them.
extern uint32_t g_tex_dirty;
// The vertex layout against the one the last draw took: while g_layout_dirty is false, the
// setters keep count of the descriptor entries, and of the attribute formats of the taken
// format (g_taken_fmt_index, when in range), that differ from it; a draw with both counts 0 and
// the same format takes the same layout without comparing. g_layout_dirty (after a reset, or
// before the first draw) has the next draw compare in full.
extern bool g_layout_dirty;
extern const uint32_t* g_taken_desc;
extern const GxVtxAttrFmt* g_taken_fmt;
extern uint32_t g_taken_fmt_index;
extern int32_t g_desc_diff, g_fmt_diff;
extern int32_t g_taken_desc_used;  // entries of the taken descriptor that are not 0
// A descriptor entry and an attribute format as the setters change them.
// Setting the value a slot holds already changes no count (nor the slot).
inline void set_desc(uint32_t& slot, uint32_t attr, uint32_t type) {
  if (slot == type) return;
  if (!g_layout_dirty)
    g_desc_diff += int32_t(type != g_taken_desc[attr]) - int32_t(slot != g_taken_desc[attr]);
  slot = type;
}
inline void set_fmt(GxVtxAttrFmt& slot, uint32_t fmt, uint32_t attr, const GxVtxAttrFmt& v) {
  if (slot == v) return;
  if (!g_layout_dirty && fmt == g_taken_fmt_index) {
    const GxVtxAttrFmt& t = g_taken_fmt[attr];
    g_fmt_diff += int32_t(!(v == t)) - int32_t(!(slot == t));
  }
  slot = v;
}
// The part of the state a draw sees besides its texture maps and vertex layout (projection,
// current position matrix, blending, depth, culling and the stage, channel and generator
// counts) changed since the last draw took it. Every setter of those fields sets it.
extern bool g_view_dirty;
// Sets a field of that part, marking it only when the value differs (compared bitwise).
template <class T>
inline void set_view(T& slot, const T& v) {
  static_assert(std::has_unique_object_representations_v<T>, "compared bitwise");
  if (std::memcmp(&slot, &v, sizeof(T)) != 0) {
    slot = v;
    g_view_dirty = true;
  }
}
// The gather port's target while the recorder is installed: while a draw is open [cur, end) is
// the free arena after its words; otherwise end == cur, so every write reaches the recorder's
// `full` and is kept as a stray write.
extern GatherTarget g_port;
// While a draw is open: its words and where the first of them sits in the arena (kept up to
// date when the arena moves its live words).
extern GxWords* g_open_words;
extern const uint64_t* g_open_start;
// Ends the open draw's words: inline, so that no call sits on a logging stand-in's path.
inline void close_draw() {
  g_open_words->count = uint32_t(g_port.cur - g_open_start);
  g_draw_open = false;
  g_port.end = g_port.cur;
}
// The TEV preset (GXSetTevOp mode) each stage holds as GXSetTevOp left it, or kNoTevPreset
// once any setter of the stage's inputs or operations has run since: a preset set again on a
// stage that holds it stores nothing.
inline constexpr uint32_t kNoTevPreset = 0xFFFFFFFF;
extern uint32_t g_tev_preset[kGxTevStages];
// Decodes the guest texture object at obj into out.
void read_tex_obj(uint32_t obj, GxTexObj& out);
}  // namespace gx_detail

inline GxState& gx_mut() { return gx_detail::g_gx; }

// Logs a call (closing any open draw first: every GX call ends the vertex data of a draw).
// Inline and variadic so that each argument is stored straight into the record: a list of them
// built on the stack first and copied in wider pieces would stall on every call.
template <class... A>
inline void gx_log(const char* name, A... args) {
  static_assert(sizeof...(A) <= kGxMaxCallArgs, "more arguments than a call record holds");
  static_assert((std::is_convertible_v<A, uint32_t> && ...), "arguments are words");
  if (gx_detail::g_draw_open) gx_detail::close_draw();
  size_t seq;
  GxCall& c = gx_detail::g_calls.push_reserved(seq);
  c.name = name;
  c.seq = seq;
  c.args.n = uint32_t(sizeof...(A));
  [[maybe_unused]] uint32_t* v = c.args.v;
  ((*v++ = uint32_t(args)), ...);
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
