// The orthographic set-up over the 2D view that the overlay pass and the effect lists' screen
// pass share: it reads the view set-up's extents, so it sits apart from the screen set-up that
// every screen-space pass includes.
#pragma once
#include <cstdint>

#include "game/draw2d/screen_setup.h"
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
  look_at_origin(c, s.look, eye, up, s.target);
}

}  // namespace draw2d
