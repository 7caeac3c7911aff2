// The console SDK's matrix library as the game calls it.
//
// Matrices live in guest memory as big-endian single floats. A 3x4 matrix is row-major with
// the translation in column 3 (a point p maps to M·p); a 4x4 matrix (projections) is row-major
// too. Every step is single precision. Each routine reads its inputs completely before it
// writes its output, so an output may be one of the inputs.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

// m = identity (3x4).
void hle_PSMTXIdentity(uint32_t m);
// ab = a·b (3x4, the bottom row of both taken as 0 0 0 1).
void hle_PSMTXConcat(uint32_t a, uint32_t b, uint32_t ab);
// dst = the transpose of the upper 3x3 of src; translation column 0.
void hle_matrix_transpose(uint32_t src, uint32_t dst);
// dst = src^-1 (3x4 affine). Returns 0 and leaves dst untouched when the upper 3x3 is singular
// (determinant 0), 1 otherwise.
uint32_t hle_PSMTXInverse(uint32_t src, uint32_t dst);
// m = rotation by `rad` radians about the axis named by the letter 'x', 'y' or 'z' (either
// case); any other letter leaves m untouched.
void hle_PSMTXRotRad(uint32_t m, uint32_t axis, float rad);
// m = translation (x, y, z); m = scale (x, y, z).
void hle_PSMTXTrans(uint32_t m, float x, float y, float z);
void hle_PSMTXScale(uint32_t m, float x, float y, float z);
// m = view matrix of a camera at `eye` with `up`, looking at `target` (each a vec3 address).
void hle_C_MTXLookAt(uint32_t m, uint32_t eye, uint32_t up, uint32_t target);
// m44 = perspective projection: vertical field of view in degrees, aspect (width / height),
// near and far distances (the camera looks down -z; w = -z; after the divide depth runs from
// -1 at near to 0 at far).
void hle_C_MTXPerspective(uint32_t m44, float fovy_deg, float aspect, float near, float far);
// m44 = orthographic projection of the box top, bottom, left, right, near, far (x and y to
// -1..1, depth -1 at near to 0 at far).
void hle_C_MTXOrtho(uint32_t m44, float top, float bottom, float left, float right, float near,
                    float far);

namespace mtx {
// m = identity (3x4).
GUEST_DECL_HLE(PSMTXIdentity, 800C2068, hle_PSMTXIdentity, void(uint32_t m));
// ab = a·b (3x4); ab may be a or b.
GUEST_DECL_HLE(PSMTXConcat, 800C20C8, hle_PSMTXConcat, void(uint32_t a, uint32_t b, uint32_t ab));
// dst = the transpose of src's upper 3x3 (PSMTXTranspose).
GUEST_DECL_HLE(matrix_transpose, 800C2194, hle_matrix_transpose, void(uint32_t src, uint32_t dst));
// dst = src^-1; 0 when src is singular (dst untouched), 1 otherwise.
GUEST_DECL_HLE(PSMTXInverse, 800C21E4, hle_PSMTXInverse, uint32_t(uint32_t src, uint32_t dst));
// m = rotation about the axis letter r4 ('x', 'y' or 'z', either case) by f1 radians.
GUEST_DECL_HLE(PSMTXRotRad, 800C22DC, hle_PSMTXRotRad, void(uint32_t m, uint32_t axis, float rad));
// m = translation (f1, f2, f3); m = scale (f1, f2, f3).
GUEST_DECL_HLE(PSMTXTrans, 800C2408, hle_PSMTXTrans, void(uint32_t m, float x, float y, float z));
GUEST_DECL_HLE(PSMTXScale, 800C2488, hle_PSMTXScale, void(uint32_t m, float x, float y, float z));
// m = view matrix; r4..r6 the addresses of the eye, up and target vectors.
GUEST_DECL_HLE(C_MTXLookAt, 800C24B0, hle_C_MTXLookAt,
               void(uint32_t m, uint32_t eye, uint32_t up, uint32_t target));
// m44 = perspective projection: f1 vertical field of view in degrees, f2 aspect, f3 near, f4 far.
GUEST_DECL_HLE(C_MTXPerspective, 800C2678, hle_C_MTXPerspective,
               void(uint32_t m44, float fovy_deg, float aspect, float near, float far));
// m44 = orthographic projection of the box f1 top, f2 bottom, f3 left, f4 right, f5 near, f6 far.
GUEST_DECL_HLE(C_MTXOrtho, 800C2764, hle_C_MTXOrtho,
               void(uint32_t m44, float top, float bottom, float left, float right, float near,
                    float far));
}  // namespace mtx
