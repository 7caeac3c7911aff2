// Mesh drawing: one mesh_object sent to the graphics processor with the whole state it needs
// (depth mode, vertex descriptors and formats, arrays, texture stage, blending), then one
// indexed triangle list. Four paths by the material: the static movie quad, a movie-textured
// mesh, a textured mesh and an untextured one.
#pragma once
#include <cstdint>

#include "game/video/movie_names.h"
#include "runtime/decl.h"

namespace mesh {
// r3 mesh (0: nothing drawn), r4 not read. The caller has loaded the model matrix.
GUEST_DECL(mesh_draw, 800575D0, void(uint32_t mesh, uint32_t unused));
// r3 mesh (0: nothing drawn), r4 address of its model matrix (mtx44): loads the matrix and
// draws the mesh.
GUEST_DECL(mesh_draw_with_matrix, 80057D14, void(uint32_t mesh, uint32_t matrix));

// mesh_quad_drawable: the static movie_quad of the quad path, set up by the first draw of the
// run and registered for destruction at exit with its registration block.
inline constexpr uint32_t kMeshQuadDrawable = video::kMovieQuadStatic;
inline constexpr uint32_t kMeshQuadDrawableRegistration = 0x8023C0B8u;
inline constexpr uint32_t kMeshQuadDrawableReady = 0x80388C04u;  // u8: 0 until set up
// What the draws leave for the next one: the movie of the last movie-path draw (0 after the
// first draw of a new frame), the path of the last draw (kMode*), the video frame count at the
// last completed draw.
inline constexpr uint32_t kMeshDrawLastMovie = 0x80388C08u;
inline constexpr uint32_t kMeshDrawLastMode = 0x80388C0Cu;
inline constexpr uint32_t kMeshDrawLastFrame = 0x80388C10u;
inline constexpr uint32_t kModeMovie = 1, kModeQuad = 2, kModeTextured = 3, kModeUntextured = 4;

// Image data (f32): the quad path's zero (top and left of its projection, the drawable's
// set-up and the quad's angles); the unit, the layer's positive unit (the projection's near
// plane; a mirrored u is unit - u); the far plane; the quad's size and place (its z the layer's
// negative unit); its view's eye and up vectors (3 x f32 each).
inline constexpr uint32_t kImgMeshZero = 0x8038A790u;
inline constexpr uint32_t kImgMeshUnit = 0x8038A794u;
inline constexpr uint32_t kImgQuadFar = 0x8038A798u;
inline constexpr uint32_t kImgQuadWidth = 0x8038A79Cu;
inline constexpr uint32_t kImgQuadHeight = 0x8038A7A0u;
inline constexpr uint32_t kImgQuadX = 0x8038A7A4u;
inline constexpr uint32_t kImgQuadY = 0x8038A7A8u;
inline constexpr uint32_t kImgQuadZ = 0x8038A7ACu;
inline constexpr uint32_t kImgQuadEye = 0x80197310u;
inline constexpr uint32_t kImgQuadUp = 0x8019731Cu;
}  // namespace mesh
