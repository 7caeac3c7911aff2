// Rotation builders, the matrix product, inversion and the perspective matrix of the vector
// and matrix module. Angles are radians, used as the caller passes them in f1 (the runtime's
// double sine and cosine take them unrounded).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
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
}  // namespace math
