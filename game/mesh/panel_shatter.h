// The panel shatter: a shot four-cornered panel breaks into a grid of cells of sixteen shards
// each. The entry takes the panel apart (cue, instance, buffers, the break award of the play
// scene), brings its corners into world space in outline order and builds the shatter: the
// panel's unit-square frames, the grid, the break keys spread from the shard under the hit
// point, and the launch of every shard as a particle with a kind mesh of the kind-mesh set.
//
// `shard_code`: cell x 16 + kind, cell = row x cols + col. A shard's break key grows by one
// step for every shard between it and the hit shard; the no-key marker stays on shards the
// propagation never reached.
#pragma once
#include <cstdint>

#include "game/scenes/stage_table.h"
#include "runtime/decl.h"

namespace mesh {
// r3 corner array (4 `vec3`s): reorders the corners in place so that they run round the
// outline (corner 0 stays first).
GUEST_DECL(quad_corners_order, 800248B8, void(uint32_t corners));
// r3 corner array: rotates the corners in place so that the shortest edge runs from corner 0
// to corner 1 (ties keep the lower corner).
GUEST_DECL(quad_corners_rotate_shortest, 80024A30, void(uint32_t corners));
// r3 panel `scene_node`, r4 hit point (world `vec3`), r5 direction of the particle cone, r6
// behaviour record: shatters the panel; 0 on every path.
GUEST_DECL(procedural_effect_create, 80024B3C,
           int32_t(uint32_t panel, uint32_t hit, uint32_t direction, uint32_t behaviour));
// r3 four world-space corners (outline order, shortest edge first), r4 hit point, r5 layout
// (low byte: 0 = grid sized from the panel with flat shards, else a 2 x 2 grid of pyramids):
// the number of shards launched, -1 when the key array could not be enlarged.
GUEST_DECL(shatter_build, 80024DCC, int32_t(uint32_t corners, uint32_t hit, uint8_t layout));
// r3 the panel's unit-to-world `mtx44`, r4 cols, r5 rows, r6 layout (sign-extended byte):
// launches the shards that fly; the number launched.
GUEST_DECL(shard_spawn_all, 80025230,
           int32_t(uint32_t unit_to_world, int32_t cols, int32_t rows, int32_t layout));
// r3 address of the life value (f32), r4 address of the velocity (`vec3`), r5 layout (low
// byte), f1 the shard's break key: 1 when the shard flies (both written), 0 when it vanishes
// with the panel (nothing written).
GUEST_DECL(shard_launch_params, 80025668,
           uint32_t(uint32_t life_out, uint32_t velocity_out, uint8_t layout, float key));
// r3 point (x, y: f32, in cell units from the cell's centre): the kind 0..15 whose reference
// point is nearest by the sum of the coordinate distances (0 when none is nearer than the
// start distance; ties keep the lower kind).
GUEST_DECL(shard_kind_nearest, 800257E8, int32_t(uint32_t point));
// r3 output A (`mtx44`), r4 output Ainv or 0, r5..r8 points l0..l3 (x and y used, l3 only
// tested for 0): A carries the unit square onto the quad l0, l1, l2 in its plane, Ainv is its
// homogeneous inverse; 1 when the quad's edges are turned against the axes, 0 when not, -1
// when A or a point is 0 (nothing written).
GUEST_DECL(quad_unit_frame, 8002586C,
           int32_t(uint32_t a, uint32_t a_inverse, uint32_t l0, uint32_t l1, uint32_t l2,
                   uint32_t l3));
// r3 output W2U (`mtx44`, world to the panel's unit square, homogeneous), r4 output U2W (unit
// square to world) or 0, r5 address for the width (f32) or 0, r6 for the height or 0, r7 the
// four corners; nothing at all when W2U or the corners are 0.
GUEST_DECL(quad_local_frame, 80025B60,
           void(uint32_t world_to_unit, uint32_t unit_to_world, uint32_t width_out,
                uint32_t height_out, uint32_t corners));
// r3 list, r4 `shard_code`, r5 cols, r6 rows, f1 key: pushes the shard's neighbours (inside
// the grid) with that key.
GUEST_DECL(shard_neighbours_push, 800271FC,
           void(uint32_t list, int32_t code, int32_t cols, int32_t rows, float key));

// The shard kinds of one cell.
inline constexpr uint32_t kShardKinds = 16;
// Columns and rows of the grid of the nonzero layout.
inline constexpr int32_t kShatterFixedGrid = 2;
// A panel of fewer cells than this keeps its grid; a larger one is reduced toward the goal.
inline constexpr int32_t kShatterReduceFrom = 20;
// Heap category of the key array.
inline constexpr int32_t kShatterKeyCategory = 7;
// The vertices a panel's mesh needs at least: its first four are the corners.
inline constexpr uint32_t kPanelCorners = 4;
// The break counter awards only in this scene (the play scene).
inline constexpr int32_t kShatterCountingScene = 5;

// Jump table of shard_neighbours_push: one case address per kind (16 words).
inline constexpr uint32_t kShardNeighboursTable = 0x801B6BEC;
// The break award by selectors: the threshold is byte 2 of the 3-byte entry at
// [selector A][selector B] (9 bytes per selector A), the award the word at +8 of the 12-byte
// entry (36 bytes per selector A): the third stage index of that entry of the stage list grid.
inline constexpr uint32_t kBreakThresholds = 0x801B7230;
inline constexpr uint32_t kBreakAwards = scenes::kStageListGrid;
namespace break_thresholds {
inline constexpr uint32_t kStrideA = 9, kStrideB = 3, kThreshold = 2;
}  // namespace break_thresholds
namespace break_awards {
inline constexpr uint32_t kStrideA = 36, kStrideB = 12, kAward = 8;
}  // namespace break_awards
// What a break award writes into the game record besides the award word.
inline constexpr uint8_t kBreakAwardKind = 2;
inline constexpr int32_t kBreakAwardCode = 28;
// The statistics event of a break award (kind and value).
inline constexpr int32_t kBreakStatsEvent = 2;
// The particle cone thrown at the hit point: its kind and its count word.
inline constexpr int32_t kShatterConeKind = 6;
inline constexpr uint32_t kShatterConeCount = 50;

// Game strings: the shatter cue (bank and cue name), the reports of a panel mesh with fewer
// than four vertices and of a key array that could not be allocated.
inline constexpr uint32_t kShatterCueBank = 0x8019073Bu;
inline constexpr uint32_t kShatterCueName = 0x8019074Eu;
inline constexpr uint32_t kShatterMsgFewCorners = 0x8019075Au;
inline constexpr uint32_t kShatterMsgNoKeys = 0x80190790u;

// Image constants (single floats) of the shatter, by role. The first of them, the one (the
// propagation step, the unit square's side), is the kind-mesh set's kImgMeshKindScale.
// Shared with the kind-mesh builders, under their names: kImgKindUvBias is the half-unit offset
// of the unit square, the upper clamp of the hit point and the squared-length tolerance of the
// outline test; kImgKindOutlineZ the start key, the replacement of a hit point below the lower
// limit and the distance test's zero; kImgKindOutlineLow the lower limit of the hit point.
// The first float of the particle cone; also the velocity factor of the 2 x 2 layout.
inline constexpr uint32_t kImgShatterConeA = 0x80389E14u;
// The second float of the particle cone.
inline constexpr uint32_t kImgShatterConeB = 0x80389E18u;
// Below it, element 4 (row 1, column 0) of the unit-to-world matrix is replaced.
inline constexpr uint32_t kImgShatterFrameLimit = 0x80389E1Cu;
// The no-key marker (also the sign flip of the distance test and the replacement of element 4).
inline constexpr uint32_t kImgShatterNoKey = 0x80389E20u;
// The cell size in world units.
inline constexpr uint32_t kImgShatterCellSize = 0x80389E24u;
// The cell-count goal of a large panel, and the key limit of the propagation.
inline constexpr uint32_t kImgShatterCellGoal = 0x80389E28u;
// The start distance of the nearest-kind search; the weight of a kind's reference point.
inline constexpr uint32_t kImgShatterFar = 0x80389E34u;
// The unit of a shard's velocity.
inline constexpr uint32_t kImgShatterSpeed = 0x80389E38u;
// An edge component above it (in magnitude) turns the quad against the axes.
inline constexpr uint32_t kImgShatterAxisTolerance = 0x80389E3Cu;
// Start values of the panel's local minima and maxima.
inline constexpr uint32_t kImgShatterMinStart = 0x80389E40u;
inline constexpr uint32_t kImgShatterMaxStart = 0x80389E44u;

}  // namespace mesh
