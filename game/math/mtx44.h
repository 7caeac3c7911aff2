// Transition: the earlier matrix names, until the tests use the module headers.
#pragma once
#include <cstdint>

#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"

// Earlier names of the declarations in this header and in the matrix module headers.
inline constexpr uint32_t kMtx44Size = math::mtx44::kSize;
// Byte offset for code that still uses the old name, forwarded so the layout is defined once:
// mtx44_at(3, 1) is 16·3 + 4·1 = 52, the y of the translation row.
constexpr uint32_t mtx44_at(uint32_t r, uint32_t c) { return math::mtx44::at(r, c); }

// Each kFn constant below holds the addr of a module declaration rather than a callable, so an
// address is changed in the module header and follows here.
inline constexpr uint32_t kFnMtx44TransformPoint = math::mtx44_transform_point.addr;
inline constexpr uint32_t kFnMtx44ProjectPoint = math::mtx44_project_point.addr;
inline constexpr uint32_t kFnPointsBoundsCubeTest = math::points_bounds_cube_test.addr;
inline constexpr uint32_t kFnMtx44Identity = math::mtx44_identity.addr;
inline constexpr uint32_t kFnMtx44Translation = math::mtx44_translation.addr;
inline constexpr uint32_t kFnMtx44RotationX = math::mtx44_rotation_x.addr;
inline constexpr uint32_t kFnMtx44RotationY = math::mtx44_rotation_y.addr;
inline constexpr uint32_t kFnMtx44RotationZ = math::mtx44_rotation_z.addr;
// Turns y, x, z in row-vector order; the Ordered variant below takes the same arguments but turns
// z, x, y, so swapping the two changes the result whenever more than one angle is non-zero.
inline constexpr uint32_t kFnMtx44RotationXyz = math::mtx44_rotation_xyz.addr;
inline constexpr uint32_t kFnMtx44RotationXyzOrdered = math::mtx44_rotation_xyz_ordered.addr;
inline constexpr uint32_t kFnMtx44ViewFromAngles = math::mtx44_view_from_angles.addr;
inline constexpr uint32_t kFnMtx44Multiply = math::mtx44_multiply.addr;
inline constexpr uint32_t kFnMtx44Invert = math::mtx44_invert.addr;
inline constexpr uint32_t kFnMtx44Perspective = math::mtx44_perspective.addr;
inline constexpr uint32_t kFnMtx44RotationAxis = math::mtx44_rotation_axis.addr;
inline constexpr uint32_t kFnMtx44TurnToward = math::mtx44_turn_toward.addr;
inline constexpr uint32_t kFnMtx44Aim = math::mtx44_aim.addr;
// Undoes the order of kFnMtx44RotationXyz, not that of kFnMtx44RotationXyzOrdered.
inline constexpr uint32_t kFnMtx44ToAngles = math::mtx44_to_angles.addr;
inline constexpr uint32_t kFnMtx44Scale = math::mtx44_scale.addr;
