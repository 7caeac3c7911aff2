// The 2D quad draw list: 256 textured quads queued during the frame and drawn by draw2d_flush;
// and the movie bindings of movie-backed textures, which sit beside it in the game's image.
//
// The appenders take further arguments in the caller's stack parameter area (r1 + 8, + 12, ...:
// one word each, floats single precision), which the caller writes before the call. They
// answer 1 when the quad was queued, 0 when there is no list or it is full, and -1 for a
// texture handle of 0 or an invalid one. Colours are 0xAARRGGBB words.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace draw2d {

// ---- Movie bindings ----
// r3 current binding, r4 previous binding, r5 movie object, r6 frame. The same movie only takes
// the frame; another closes the previous binding, moves the current one into it and starts it
// afresh.
GUEST_DECL(movie_texture_release, 80017B18,
           void(uint32_t current, uint32_t previous, uint32_t movie, int32_t frame));
// r3 binding: detaches its movie and closes its kit handle (unless the movie owns it).
GUEST_DECL(movie_texture_close, 80017C48, void(uint32_t binding));

// ---- The list ----
// Allocates the list once: -1 when it exists, 0 when the allocation fails, 1 otherwise.
GUEST_DECL(draw2d_list_alloc, 80017CDC, int32_t());
// Draws the queued quads in runs of equal texture and blend byte, releases their references
// and empties the list. r3 is a mode word the callers pass (0 or 1); the flush does not read it.
GUEST_DECL(draw2d_flush, 80017D40, void(int32_t mode));
// r3 four corners (x, y, z floats, 12 bytes each), f1 angle in radians: rotates them in place
// about the centre of the diagonal from corner 0 to corner 2.
GUEST_DECL(quad2d_rotate_corners, 80018758, void(uint32_t corners, float angle));
// quad2d_add with the colour level x 0x01010101: the arguments of quad2d_add, with the level in
// the low byte of the stack word at +12.
GUEST_DECL(quad2d_add_colour, 8001890C,
           int32_t(int32_t x, int32_t y, int32_t w, int32_t h, int32_t handle, int32_t src_x,
                   int32_t src_y, int32_t src_w, float angle));
// quad2d_add_colour as its callers make the call (a host helper): the source height, the grey
// level (low byte) and the blend byte in the outgoing stack words at +8, +12 and +16.
int32_t quad2d_add_grey(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t handle,
                        int32_t src_x, int32_t src_y, int32_t src_w, int32_t src_h, float angle,
                        uint32_t grey = 255, uint32_t blend = 0);
// r3-r6 x, y, w, h (screen units), r7 handle, r8-r10 source x, y, width (texels), f1 angle;
// stack +8 source height, +12 colour, +16 blend byte (low byte: 0 alpha blend, else additive).
GUEST_DECL(quad2d_add, 80018964,
           int32_t(int32_t x, int32_t y, int32_t w, int32_t h, int32_t handle, int32_t src_x,
                   int32_t src_y, int32_t src_w, float angle));
// r3 handle, r4 colour, r5 blend byte (low byte), f1-f4 x, y, w, h, f5-f8 u0, v0, du, dv
// (normalised); stack +8 angle.
GUEST_DECL(quad2d_add_b, 80018D88,
           int32_t(int32_t handle, uint32_t colour, uint32_t blend, float x, float y, float w,
                   float h, float u0, float v0, float du, float dv));
// r3 handle, r4 colour, r5 blend byte (low byte), f1-f4 x, y, w, h, f5/f6 and f7/f8 uv of
// corners 0 and 1; stack +8/+12 uv of corner 3, +16/+20 uv of corner 2, +24 angle.
GUEST_DECL(quad2d_add_c, 80019068,
           int32_t(int32_t handle, uint32_t colour, uint32_t blend, float x, float y, float w,
                   float h, float u0, float v0, float u1, float v1));
// A decimal number as digit quads cut from a strip of ten cells: r3 value, r4 strip handle, r5
// digit limit (low byte), r6 flags (1 centre, 4 right-align, 2 exactly r5 digits with leading
// zeros), r7 colour, r8 blend byte, r9 path byte (0 integer via quad2d_add, else float via
// quad2d_add_b), f1/f2 x, y, f3/f4 digit width and height (the zero constant: from the strip).
// 0, or -1 when the strip's handle is refused.
GUEST_DECL(quad2d_add_composite, 80019388,
           int32_t(int32_t value, int32_t handle, uint32_t limit, uint32_t flags, uint32_t colour,
                   uint32_t blend, uint32_t path, float x, float y, float digit_w, float digit_h));

// ---- Globals and image constants ----
inline constexpr uint32_t kDraw2dList = 0x803887E0u;     // draw2d_list pointer, 0: none
inline constexpr uint32_t kDraw2dGxState = 0x803887F0u;  // draw2d_gx_state: 0, 1 movie, 5 plain
// Floats: z of every vertex (also the projection's top and left, and the zero that selects the
// strip-derived digit sizes), near and far planes, centre factor, rotation threshold, digit
// cells per strip width, v extent of a digit on the float path.
inline constexpr uint32_t kImgDraw2dZ = 0x803899E0u;
inline constexpr uint32_t kImgDraw2dNear = 0x803899E4u;
inline constexpr uint32_t kImgDraw2dFar = 0x803899E8u;
inline constexpr uint32_t kImgDraw2dHalf = 0x803899ECu;
inline constexpr uint32_t kImgRotationThreshold = 0x803899F0u;
inline constexpr uint32_t kImgDigitCells = 0x80389A08u;
inline constexpr uint32_t kImgDigitV = 0x80389A0Cu;
// Camera position and up vector of the flush's view (three floats each).
inline constexpr uint32_t kImgDraw2dCameraPos = 0x8018F2F0u;
inline constexpr uint32_t kImgDraw2dCameraUp = 0x8018F2FCu;

// ---- Records ----
namespace draw2d_list {                       // 0x6508 bytes, heap category 4
inline constexpr uint32_t kQuads = 0x0000;    // kCapacity x kQuadSize bytes: 4 draw2d_vertex each
inline constexpr uint32_t kHandles = 0x6000;  // 256 x s32 texture handle (one reference each)
inline constexpr uint32_t kBlend = 0x6400;    // 256 x u8: 0 alpha blend, else additive
inline constexpr uint32_t kCount = 0x6500;    // u32 queued quads
inline constexpr uint32_t kSize = 0x6508;
inline constexpr uint32_t kCapacity = 256, kQuadSize = 96, kHeapCategory = 4;
}  // namespace draw2d_list

namespace draw2d_vertex {  // 24 bytes: u, v, colour bytes A B G R, x, y, z
// f32, f32, 4 bytes, f32, f32, f32
inline constexpr uint32_t kU = 0, kV = 4, kColour = 8, kX = 12, kY = 16, kZ = 20, kSize = 24;
}  // namespace draw2d_vertex

// Stored colour: ARGB with bytes 0 and 2 exchanged (memory order A, B, G, R).
constexpr uint32_t draw2d_colour(uint32_t argb) {
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}
static_assert(draw2d_colour(0x11223344u) == 0x11443322u);

}  // namespace draw2d
