// The matrix routines of the vector and matrix module: the bounds test of a point run, the
// identity and translation matrices, the rotation builders, the matrix product, inversion and the
// perspective matrix. Angles are radians, used as the caller passes them in f1 (the runtime's
// double sine and cosine take them unrounded).
//
// `mtx44`: sixteen big-endian single floats, row-major (element [r][c] at 16·r + 4·c). Points are
// row vectors on the left (p' = [x y z 1] x M), translation in row 3, column 3 projective;
// A x B applies A first.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// r3 count, r4 first of count `vec3`s, r5 output box (min x, max x, min y, max y, min z, max z):
// fills the box; 1 when it overlaps the cube from -1 to 1 on all three axes, else 0.
GUEST_DECL(points_bounds_cube_test, 80099B14,
           uint32_t(int32_t count, uint32_t points, uint32_t box));
// r3 `mtx44`: the identity.
GUEST_DECL(mtx44_identity, 80099C88, void(uint32_t m));
// r3 `mtx44`, f1-f3 x, y, z: the identity with (x, y, z) in row 3.
GUEST_DECL(mtx44_translation, 80099D3C, void(uint32_t m, float x, float y, float z));
// r3 output `mtx44`, f1 angle: the rotation about x (+y toward +z).
GUEST_DECL(mtx44_rotation_x, 80099D88, void(uint32_t out, double angle));
// r3 output `mtx44`, f1 angle: the rotation about y (+z toward +x).
GUEST_DECL(mtx44_rotation_y, 80099E5C, void(uint32_t out, double angle));
// r3 output `mtx44`, f1 angle: the rotation about z (+x toward +y).
GUEST_DECL(mtx44_rotation_z, 80099F30, void(uint32_t out, double angle));
// r3 output, r4 translation `vec3`, r5 angle `vec3`: R_y(ay) x R_x(ax) x R_z(az) x T.
GUEST_DECL(mtx44_rotation_xyz, 8009A004, void(uint32_t out, uint32_t translation, uint32_t angles));
// r3 output, r4 translation `vec3`, r5 angle `vec3`: R_z(az) x R_x(ax) x R_y(ay) x T.
GUEST_DECL(mtx44_rotation_xyz_ordered, 8009A1C8,
           void(uint32_t out, uint32_t translation, uint32_t angles));
// r3 output, r4 translation `vec3`, r5 angle `vec3` (x and y read): T x R_y(ay) x R_x(ax).
GUEST_DECL(mtx44_view_from_angles, 8009A390,
           void(uint32_t out, uint32_t translation, uint32_t angles));
// r3 output, r4 A, r5 B (`mtx44`): output = A x B; the output may be A or B.
GUEST_DECL(mtx44_multiply, 8009A528, void(uint32_t out, uint32_t a, uint32_t b));
// r3 output `mtx44`, r4 address for the determinant (f32) or 0, r5 source `mtx44`.
GUEST_DECL(mtx44_invert, 8009A9D8, void(uint32_t out, uint32_t determinant_out, uint32_t src));
// r3 output `mtx44`, f1 vertical field of view, f2 aspect (width over height), f3 near, f4 far.
// (Also known as mtx44_rotation_xyz_scaled.)
GUEST_DECL(mtx44_perspective, 8009AE74,
           void(uint32_t out, double fov, double aspect, double near_z, double far_z));
// r3 output `mtx44`, r4 axis `vec3` (not written), f1 angle: the rotation about the axis.
GUEST_DECL(mtx44_rotation_axis, 8009AFE8, void(uint32_t out, uint32_t axis, double angle));

// `mtx44`.
namespace mtx44 {
inline constexpr uint32_t kSize = 64;
constexpr uint32_t at(uint32_t r, uint32_t c) { return 16 * r + 4 * c; }
}  // namespace mtx44

// Image constants (single floats): the start values of the bounds test's minima and maxima, the
// factor of the perspective's half angle and of its depth term (times far x near).
inline constexpr uint32_t kImgBoundsMinStart = 0x8038B784u;
inline constexpr uint32_t kImgBoundsMaxStart = 0x8038B788u;
inline constexpr uint32_t kImgFovFactor = 0x8038B78Cu;
inline constexpr uint32_t kImgDepthFactor = 0x8038B794u;
}  // namespace math
