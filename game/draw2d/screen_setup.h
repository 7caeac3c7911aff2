// GX set-up shared by the screen-space passes (the overlay pass, the effect lists, the screen
// text, the loading screen, the shake border): a camera aimed at the origin, their TEV stage and
// their vertex format (the orthographic projection over the 2D view is in screen_ortho.h). The
// game repeats these call sequences inline in each pass; they are written once here.
#pragma once
#include <cstdint>

#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

namespace draw2d {

// A look-at from `eye`/`up` (guest vectors) towards the origin (`target` is its scratch) into
// `look`, loaded as position matrix 0.
inline void look_at_origin(Ctx* c, uint32_t look, uint32_t eye, uint32_t up, uint32_t target) {
  WF32(target, 0.0f);
  WF32(target + 4, 0.0f);
  WF32(target + 8, 0.0f);
  mtx::C_MTXLookAt(c, look, eye, up, target);
  gx::GXLoadPosMtxImm(c, look, 0u);
}

// Position xyz f32, colour RGBA8, texture coordinate st f32, all direct, on format 0, set on
// descriptors the caller cleared.
inline void screen_vertex_attributes(Ctx* c) {
  gx::gx_set_vertex_descriptor(c, kGxAttrPos, 1u);
  gx::gx_set_vertex_descriptor(c, kGxAttrClr0, 1u);
  gx::gx_set_vertex_descriptor(c, kGxAttrTex0, 1u);
  gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrPos, 1u, 4u, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrClr0, 1u, 5u, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrTex0, 1u, 4u, 0u);
}

// The screen vertex format alone on cleared descriptors.
inline void screen_vertex_format(Ctx* c) {
  gx::gx_clear_vertex_descriptors(c);
  screen_vertex_attributes(c);
}

// One TEV stage in mode `tev_op` on texture coordinate 0, map 0 and colour channel 0, with
// `tex_gens` coordinate generators, one colour channel, no indirect lookup and the screen
// vertex format.
inline void one_stage_screen_format(Ctx* c, uint32_t tex_gens, uint32_t tev_op) {
  gx::gx_set_tex_gen_count(c, tex_gens);
  gx::GXSetNumTevStages(c, 1u);
  gx::GXSetNumChans(c, 1u);
  gx::gx_clear_vertex_descriptors(c);
  gx::GXSetTevOp(c, 0u, tev_op);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
  hle_GXSetIndTexOrder(0, 0, 0);
  screen_vertex_attributes(c);
}

// Untextured quads: one colour channel, one TEV stage passing the colour, no coordinate
// generators or indirect stages, the screen vertex format.
inline void colour_quad_format(Ctx* c) {
  gx::GXSetNumChans(c, 1u);
  gx::gx_set_tex_gen_count(c, 0u);
  gx::GXSetNumTevStages(c, 1u);
  gx::GXSetNumIndStages(c, 0u);
  screen_vertex_format(c);
  gx::GXSetTevOp(c, 0u, 4u);
}

}  // namespace draw2d
