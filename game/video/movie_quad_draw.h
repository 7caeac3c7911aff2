// Movie colour conversion and movie quads: the texture-environment set-up that turns a frame's
// planes into colour, and the drawing of a movie frame on a rotated quad in 3D.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// r3 movie object, r4 its movie_frame_textures record: binds the current set's planes and both
// offset textures and programs the five-stage conversion (indirect stages, blend, constants,
// texture-coordinate generation); stamps the object and the record with the video frame count.
GUEST_DECL(movie_tev_setup, 80054BBC, void(uint32_t movie, uint32_t textures));
// Back to one stage with direct texturing and identity texture matrix 0.
GUEST_DECL(movie_tev_restore, 80055518, void());
// r3 movie_quad, r4-r7 vertex colour red, green, blue, alpha, f1 angle about x, f2 angle about
// y: draws the quad's wanted frame under the fixed look-at view.
GUEST_DECL(movie_quad3d_draw_b, 800561E8,
           void(uint32_t quad, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                float angle_x, float angle_y));
// r3 movie_quad, r4 view matrix (3x4), r5-r8 vertex colour (low 8 bits), f1 angle about x,
// f2 angle about y: loads the quad's wanted frame and draws it on the rotated quad; nothing is
// drawn (and no graphics state changes) when the frame cannot be loaded.
GUEST_DECL(movie_quad3d_draw, 800562C0,
           void(uint32_t quad, uint32_t view, uint32_t red, uint32_t green, uint32_t blue,
                uint32_t alpha, float angle_x, float angle_y));

// movie_texmtx_luma / movie_texmtx_chroma: 2x4 float texture matrices in the game's data;
// movie_tev_setup rewrites elements [0][0] and [1][1] of each.
inline constexpr uint32_t kMovieTexmtxLuma = 0x8023BFE0u;
inline constexpr uint32_t kMovieTexmtxChroma = kMovieTexmtxLuma + 32;
inline constexpr uint32_t kTexmtxScaleS = 0;   // element [0][0]
inline constexpr uint32_t kTexmtxScaleT = 20;  // element [1][1]

// Image constants of the conversion and the quads.
inline constexpr uint32_t kImgMovieIntToFloat = 0x8038A718u;   // f64: integer-to-float bias
inline constexpr uint32_t kImgMovieTevColour0 = 0x8038A720u;   // 4 x s16: TEV colour register 0
inline constexpr uint32_t kImgMovieKColour0 = 0x8038A728u;     // 4 bytes RGBA: konstant colour 0
inline constexpr uint32_t kImgMovieKColour1 = 0x8038A72Cu;     // konstant colour 1
inline constexpr uint32_t kImgMovieKColour2 = 0x8038A730u;     // konstant colour 2
inline constexpr uint32_t kImgMovieAlphaSource = 0x8038A734u;  // f32: alpha source value
inline constexpr uint32_t kImgMovieAlphaUpper = 0x8038A738u;   // f32: at or above: alpha 255
inline constexpr uint32_t kImgMovieAlphaLower = 0x8038A73Cu;   // f32: at or below: alpha 0
inline constexpr uint32_t kImgMovieAlphaAddend = 0x8038A740u;  // f32
inline constexpr uint32_t kImgMovieAlphaFactor = 0x8038A744u;  // f32
inline constexpr uint32_t kImgMovieTexLow = 0x8038A748u;       // f32: low texture coordinate
inline constexpr uint32_t kImgMovieHalfSize = 0x8038A74Cu;     // f32: quad half-size factor
inline constexpr uint32_t kImgMovieAngleFactor = 0x8038A750u;  // f32: angle to radians
inline constexpr uint32_t kImgMovieTexHigh = 0x8038A754u;      // f32: high texture coordinate
inline constexpr uint32_t kImgMovieIndMtx = 0x80197120u;       // 2x3 f32 indirect matrix
inline constexpr uint32_t kImgMovieTexMtx = 0x80197140u;       // 2x4 f32 texture matrix
inline constexpr uint32_t kImgMovieEye = 0x80197290u;          // 3 x f32 eye of the fixed view
inline constexpr uint32_t kImgMovieUp = 0x8019729Cu;           // 3 x f32 its up vector

}  // namespace video
