// Screen text drawing: the last step of the 2D overlay pass draws the due texts of the screen
// text queue as textured, vertex-coloured quads, retires the one-draw texts and compacts the
// queue. The bodies live with the queue's in game/text/screen_text.cpp (one guest module).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace text {
// r3 screen_font record, r4 text, r5 character count: lays the glyph quads out in
// screen_text_vertices; f1 = the pen after the last character (the width from sk_origin).
GUEST_DECL(screen_text_layout, 800A7578, float(uint32_t font, uint32_t text, uint16_t count));
// r3 text_queue_entry: draws it; 1 drawn, -1 nothing done (entry 0, bad font index or a font
// without texture).
GUEST_DECL(screen_text_render, 800A76B4, int32_t(uint32_t entry));
// Draws every due text of the queue, retires the one-draw texts and compacts the queue.
GUEST_DECL(screen_text_draw, 800A8408, void());

// screen_text_vertices: 128 characters of four 20-byte vertices (top right, bottom right,
// bottom left, top left), cleared before every text.
inline constexpr uint32_t kScreenTextVertices = 0x802E6898u;
inline constexpr uint32_t kScreenTextVerticesSize = 10240;
inline constexpr uint32_t kScreenTextVertexChars = 128;
// `screen_text_vertex`: f32 each.
namespace screen_text_vertex {
inline constexpr uint32_t kS = 0, kT = 4, kX = 8, kY = 12, kZ = 16;  // f32
inline constexpr uint32_t kSize = 20;
inline constexpr uint32_t kCharSize = 80;  // four vertices
}  // namespace screen_text_vertex

// Image constants (f32; the origin is text::kSkOrigin).
inline constexpr uint32_t kSkAlign = 0x8038BA08u;   // centring factor
inline constexpr uint32_t kSkShadow = 0x8038BA0Cu;  // drop-shadow offset in cells
inline constexpr uint32_t kSkNear = 0x8038BA10u;    // near plane of the projection
inline constexpr uint32_t kSkFar = 0x8038BA14u;     // far plane of the projection
// Eye position and up vector of the text's view matrix (three f32 each).
inline constexpr uint32_t kTextEye = 0x8019AF70u;
inline constexpr uint32_t kTextUp = 0x8019AF7Cu;
}  // namespace text
