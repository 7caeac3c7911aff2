// The fixed-shape mesh generators: a screen quad whose texture coordinates show a pw x ph image
// held in a power-of-two texture, a double-sided cross of two quads, and a double-sided square in
// one of the three axis planes. Each builds its arrays on its own stack and hands them to
// mesh_create, which copies them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace mesh {
// r3 image width, r4 image height (pixels, s32; not above 0: result 0): a quad over the view
// extents (shifted right by the view width when view flag bit 3 is set), or 0.
GUEST_DECL(mesh_generate_b, 800590AC, uint32_t(int32_t width, int32_t height));
// r3 name or 0 (mesh_create's default): the double-sided cross of two quads, or 0.
GUEST_DECL(mesh_generate_c, 80059300, uint32_t(uint32_t name));
// r3 name or 0, r4 the mesh's flags word, r5 plane selector A, r6 plane selector B (low bytes,
// signed; A not 0: the XY plane, else B 0: YZ, B not 0: XZ), f1 side length: the double-sided
// square centred on the origin, or 0.
GUEST_DECL(mesh_generate_d, 800596EC,
           uint32_t(uint32_t name, uint32_t flags, int8_t plane_a, int8_t plane_b, float size));

// Flags words of the meshes made here (mesh_generate_d takes its caller's), the bit the cross
// and the square add to theirs, and the colour they all get.
inline constexpr uint32_t kScreenQuadFlags = 0x80B3;
inline constexpr uint32_t kCrossFlags = 0x113;
inline constexpr uint32_t kFixedShapeFlagBit = 0x2;
inline constexpr uint32_t kFixedShapeColour = 0xFFFFFFFFu;
// The view flag (flow::kViewFlags) that moves the screen quad right by the view width.
inline constexpr uint32_t kViewFlagShifted = 0x8;

// Image data: the screen quad's name; the f32 constants of the screen quad's depth, the cross's
// length along z and its two offsets, the texture coordinates' one, and the cross's squared
// radius.
inline constexpr uint32_t kScreenQuadName = 0x801973B6u;
inline constexpr uint32_t kImgCrossLength = 0x8038A7ECu;
inline constexpr uint32_t kImgScreenQuadZ = 0x8038A7F0u;
inline constexpr uint32_t kImgCrossNear = 0x8038A7F4u;
inline constexpr uint32_t kImgCrossFar = 0x8038A7F8u;
inline constexpr uint32_t kImgGenOne = 0x8038A7FCu;
inline constexpr uint32_t kImgCrossRadiusSquared = 0x8038A800u;
}  // namespace mesh
