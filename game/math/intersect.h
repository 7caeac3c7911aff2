// Shape intersection: the pair tests between world `collision_shape`s (collision.h) and the
// sphere and segment tests against a `collision_hull`. Radii are single floats.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// r3 shape A, r4 shape B (0 allowed), r5 `contact_record` (required), r6 normal `vec3` or 0, r7
// face-normal `vec3` or 0 (written only by the segment-hull pair); 1 on contact, else 0.
// (Also known as geometry_solve.)
GUEST_DECL(shape_intersect, 8001C80C,
           uint32_t(uint32_t a, uint32_t b, uint32_t contact, uint32_t normal,
                    uint32_t face_normal));
// r3 point, r4 centre, f1 radius, r5 normal `vec3` or 0, r6 depth (f32) or 0; 1 when the point
// lies inside the sphere.
GUEST_DECL(intersect_point_sphere, 8001CCC0,
           uint32_t(uint32_t point, uint32_t centre, float radius, uint32_t normal,
                    uint32_t depth_out));
// r3 centre A, r4 centre B, f1 radius A, f2 radius B, r5 normal `vec3` or 0, r6
// `contact_record` or 0; 1 when the spheres overlap.
GUEST_DECL(intersect_sphere_sphere, 8001CDD8,
           uint32_t(uint32_t centre_a, uint32_t centre_b, float radius_a, float radius_b,
                    uint32_t normal, uint32_t contact));
// r3 centre, r4 `collision_hull`, f1 radius, r5 `contact_record`; 1 on contact (record filled).
GUEST_DECL(intersect_sphere_hull, 8001D0E0,
           uint32_t(uint32_t centre, uint32_t hull, float radius, uint32_t contact));
// r3 start, r4 end, r5 `collision_hull`, r6 `contact_record`, r7 face-normal `vec3` or 0; 1 on
// a hit (record filled: point and fraction).
GUEST_DECL(intersect_segment_hull, 8001D638,
           uint32_t(uint32_t start, uint32_t end, uint32_t hull, uint32_t contact,
                    uint32_t face_normal));

// `hull_candidate_list`: u16 face indices collected by intersect_sphere_hull for its edge pass.
inline constexpr uint32_t kHullCandidateList = 0x801EB640u;
// `hull_last_face` (u32): the face intersect_segment_hull reports.
inline constexpr uint32_t kHullLastFace = 0x80388818u;
// `hull_face_test_count` (u32): faces examined by intersect_sphere_hull.
inline constexpr uint32_t kHullFaceTestCount = 0x8038881Cu;
// Image constants (single floats): 1.0, the numerator of the reciprocal distance and of
// 1 - fraction; 0.0, the threshold of the hull sign tests.
inline constexpr uint32_t kImgIntersectOne = 0x80389B60u;
inline constexpr uint32_t kImgHullSignZero = 0x80389B64u;
}  // namespace math
