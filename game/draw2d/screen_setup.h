// GX set-up shared by the screen-space passes (overlay pass, effect lists): an orthographic
// projection over the 2D view with a camera aimed at the origin, and their vertex format.
#pragma once
#include <cstdint>

#include "game/draw2d/screen_lists.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"

inline constexpr uint32_t kGXSetZMode = 0x800DA848, kGXSetProjection = 0x800DAEE8,
                          kGXLoadPosMtxImm = 0x800DAFD8, kGXClearVtxDesc = 0x800D6B34,
                          kGXSetVtxDesc = 0x800D62A4, kGXSetVtxAttrFmt = 0x800D6B68;
inline constexpr uint32_t kCMTXLookAt = 0x800C24B0, kCMTXOrtho = 0x800C2764;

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
  call(c, kGXSetZMode, z_enable, z_func, 0);
  call(c, kCMTXOrtho, s.ortho, edge, RF32(kViewHeightF), edge, RF32(kViewWidthF), near, far);
  call(c, kGXSetProjection, s.ortho, 1);
  WF32(s.target, 0.0f);
  WF32(s.target + 4, 0.0f);
  WF32(s.target + 8, 0.0f);
  call(c, kCMTXLookAt, s.look, eye, up, s.target);
  call(c, kGXLoadPosMtxImm, s.look, 0);
}

// Position xyz f32, colour RGBA8, texture coordinate st f32, all direct, on format 0.
inline void screen_vertex_format(Ctx* c) {
  call(c, kGXClearVtxDesc);
  call(c, kGXSetVtxDesc, 9, 1);
  call(c, kGXSetVtxDesc, 11, 1);
  call(c, kGXSetVtxDesc, 13, 1);
  call(c, kGXSetVtxAttrFmt, 0, 9, 1, 4, 0);
  call(c, kGXSetVtxAttrFmt, 0, 11, 1, 5, 0);
  call(c, kGXSetVtxAttrFmt, 0, 13, 1, 4, 0);
}
