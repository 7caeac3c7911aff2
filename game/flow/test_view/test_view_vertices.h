// The 3D test view's primitive drawers and its vertex writer.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// The seven primitive drawers of the model.
GUEST_DECL(test_view_draw_quads, 80015530, void());
GUEST_DECL(test_view_draw_triangles, 800159A8, void());
GUEST_DECL(test_view_draw_points, 80015FD0, void());
GUEST_DECL(test_view_draw_lines, 80016208, void());
GUEST_DECL(test_view_draw_line_strips, 80016680, void());
GUEST_DECL(test_view_draw_triangle_strips, 80016A14, void());
GUEST_DECL(test_view_draw_triangle_fans, 80016EF0, void());
// r3 position, r4 normal, r5 colour, r6 texture-coordinate index (low 16 bits; low 8 bits for
// 8-bit indices): writes one vertex to the GX write-gather port.
GUEST_DECL(test_view_send_vertex, 800173CC,
           void(uint16_t position, uint16_t normal, uint16_t colour, uint16_t texcoord));

// ---- Jump table of the image (block addresses of the colour writer, entry i at + 4i) ----------
inline constexpr uint32_t kTestViewColourWriterTable = 0x801AB064u;  // 21
}  // namespace flow
