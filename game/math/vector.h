// Vector routines and point transforms of the vector and matrix module: normalising, lengths,
// distances, cross products and triangle normals of `vec3`s, points through a `mtx44`, the
// bounds test of a point run, and the identity and translation matrices. Float results in f1.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// r3 v: scaled to unit length in place (a near-unit vector is left as it is; a zero or NaN
// vector becomes zero).
GUEST_DECL(vec3_normalize, 800990D8, void(uint32_t v));
// r3 v: scaled to unit length in place; its length before (0.0 for a zero vector).
GUEST_DECL(vec3_normalize_length, 800991B0, float(uint32_t v));
GUEST_DECL(vec3_length, 80099268, float(uint32_t v));
GUEST_DECL(vec3_length_sq, 800992B8, float(uint32_t v));
// r3 A, r4 B, r5 C, r6 output: output = (B - A) x (C - B), not normalised.
GUEST_DECL(vec3_triangle_normal, 800992E8, void(uint32_t a, uint32_t b, uint32_t c, uint32_t out));
// r3 output, r4 a, r5 b: output = a x b; the output may be a or b.
GUEST_DECL(vec3_cross, 800993B4, void(uint32_t out, uint32_t a, uint32_t b));
// r3 output `vec3`, r4 point, r5 `mtx44`: output = [x y z 1] x M without w; the output may be
// the point.
GUEST_DECL(mtx44_transform_point, 8009945C, void(uint32_t out, uint32_t point, uint32_t m));
// r3 output `vec3`, r4 point, r5 `mtx44`: output = ([x y z 1] x M) / w; the output may be the
// point.
GUEST_DECL(mtx44_project_point, 800995AC, void(uint32_t out, uint32_t point, uint32_t m));
GUEST_DECL(vec3_distance_sq, 8009978C, float(uint32_t a, uint32_t b));
GUEST_DECL(vec3_distance, 800997C8, float(uint32_t a, uint32_t b));
// r3 count, r4 first of count `vec3`s, r5 output box (min x, max x, min y, max y, min z, max z):
// fills the box; 1 when it overlaps the cube from -1 to 1 on all three axes, else 0.
GUEST_DECL(points_bounds_cube_test, 80099B14,
           uint32_t(int32_t count, uint32_t points, uint32_t box));
// r3 `mtx44`: the identity.
GUEST_DECL(mtx44_identity, 80099C88, void(uint32_t m));
// r3 `mtx44`, f1-f3 x, y, z: the identity with (x, y, z) in row 3.
GUEST_DECL(mtx44_translation, 80099D3C, void(uint32_t m, float x, float y, float z));
}  // namespace math
