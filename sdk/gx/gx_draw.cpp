// The library's own shapes.
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"

// The SDK's cube: six quads of position and normal data. Recorded as one draw of 24 vertices
// with the state of the moment; its vertex data is the library's own and is not recorded.
void hle_gx_draw_shape_immediate() {
  gx_log("gx_draw_shape_immediate");
  gx_open_draw(GxShape::Cube, kGxQuads, 0, 24);
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800DAC54, 0x294, gx::gx_draw_shape_immediate, hle_gx_draw_shape_immediate);
