// The graphics view state: the current view in the SDK's 3x4 form and the per-pass record, and
// the routines that load view, projection and model matrices into the graphics processor.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// No arguments: the graphics state of a full-screen pass (identity matrices, projection, cull
// mode, TEV pass-through, blend and Z mode), and `gx_view_state`'s pass words and matrix.
GUEST_DECL(gx_screen_pass_setup, 8009444C, void());
// Ignores its argument (callers pass a tag word) and returns at once.
GUEST_DECL(empty_function_d, 80094564, void(uint32_t tag));
// r3 `mtx44` view matrix, or 0: converts it into `gx_view_matrix` for the graphics processor.
// (Also known as view_matrices_reset.)
GUEST_DECL(gx_view_matrix_set, 80094568, void(uint32_t view));
// r3 4x4 SDK projection matrix, or 0: loads it as a perspective projection.
GUEST_DECL(gx_projection_load, 800946B0, void(uint32_t projection));
// r3 `mtx44` model matrix: combines it with the loaded view as position matrix 0; 1 when a
// matrix was loaded, 0 when `view_bypass` is 1.
GUEST_DECL(model_matrix_load, 800946DC, uint32_t(uint32_t model));

// `gx_view_matrix`: 12 floats, row-major, V[i][j] at 16*i + 4*j; translation in column 3.
inline constexpr uint32_t kGxViewMatrix = 0x8025B428u;
// `gx_view_state` (84 bytes).
inline constexpr uint32_t kGxViewState = 0x8025B458u;
// `gx_view_state`: 84 bytes.
namespace gx_view_state {
inline constexpr uint32_t kPassWord0 = 0;      // u32
inline constexpr uint32_t kPassWord1 = 4;      // u32
inline constexpr uint32_t kViewBypass = 19;    // byte: 1 = identity view, no model loads
inline constexpr uint32_t kScreenMatrix = 20;  // mtx44
inline constexpr uint32_t kSize = 84;
}  // namespace gx_view_state
// Image constants (single floats): screen_matrix [0][0] and [1][1]; the z flip (-1.0; also the
// model z scale and screen_matrix [3][0]); the model x and y scale (1.0; also [3][1]).
inline constexpr uint32_t kImgScreenX = 0x8038B608u;
inline constexpr uint32_t kImgScreenY = 0x8038B60Cu;
inline constexpr uint32_t kImgZFlip = 0x8038B610u;
inline constexpr uint32_t kImgModelXYScale = 0x8038B614u;
}  // namespace math
