// GX set-up shared by the screen-space passes (the overlay pass, the effect lists): an
// orthographic projection over the 2D view with a camera aimed at the origin, and their vertex
// format. The game repeats these call sequences inline in each pass; they are written once here.
#pragma once
#include <cstdint>

#include "game/flow/view_setup.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

namespace draw2d {

// Guest scratch of the set-up: saved projection (7 floats), ortho 4x4, look-at 3x4, target xyz.
struct ortho_scratch {
  uint32_t save, ortho, look, target;
};

// Saves the projection, sets the Z mode (no update), loads an orthographic projection from
// `edge` to the view's height and width over `near`..`far`, and a look-at from `eye`/`up` (guest
// vectors) towards the origin as position matrix 0.
inline void ortho_view_setup(Ctx* c, const ortho_scratch& s, uint32_t z_enable, uint32_t z_func,
                             float edge, float near, float far, uint32_t eye, uint32_t up) {
  hle_GXGetProjectionv(s.save);
  gx::GXSetZMode(c, z_enable, z_func, 0u);
  mtx::C_MTXOrtho(c, s.ortho, edge, RF32(flow::kViewHeight), edge, RF32(flow::kViewWidth), near,
                  far);
  gx::GXSetProjection(c, s.ortho, 1u);
  WF32(s.target, 0.0f);
  WF32(s.target + 4, 0.0f);
  WF32(s.target + 8, 0.0f);
  mtx::C_MTXLookAt(c, s.look, eye, up, s.target);
  gx::GXLoadPosMtxImm(c, s.look, 0u);
}

// Position xyz f32, colour RGBA8, texture coordinate st f32, all direct, on format 0.
inline void screen_vertex_format(Ctx* c) {
  gx::gx_clear_vertex_descriptors(c);
  gx::gx_set_vertex_descriptor(c, kGxAttrPos, 1u);
  gx::gx_set_vertex_descriptor(c, kGxAttrClr0, 1u);
  gx::gx_set_vertex_descriptor(c, kGxAttrTex0, 1u);
  gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrPos, 1u, 4u, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrClr0, 1u, 5u, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrTex0, 1u, 4u, 0u);
}

}  // namespace draw2d
