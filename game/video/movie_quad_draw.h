// Movie colour conversion and movie quads: the texture-environment set-up that turns a frame's
// planes into colour, and the drawing of a movie frame on a rotated quad in 3D.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// r3 movie_quad, r4-r7 vertex colour red, green, blue, alpha, f1 angle about x, f2 angle about
// y: draws the quad's wanted frame under the fixed look-at view.
GUEST_DECL(movie_quad3d_draw_b, 800561E8,
           void(uint32_t quad, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                float angle_x, float angle_y));
}  // namespace video
