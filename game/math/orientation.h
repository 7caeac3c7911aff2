// Directions and orientation of the vector and matrix module: a direction within a plane, the
// turn of one direction onto another, aiming with roll, and angles read back from a rotation.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// r3 output `vec3`, r4 point a, r5 point b, r6 unit normal n: output = (b - a) without its
// component along n, normalised as vec3_normalize does; nothing when any address is 0.
// (Also known as mtx44_lerp, vec3_reflect_direction, vec3_direction_off_axis.)
GUEST_DECL(vec3_plane_direction, 8009B2AC,
           void(uint32_t out, uint32_t a, uint32_t b, uint32_t normal));
// r3 output `mtx44` (the turn of `from` onto `to`), r4 output for the inverse turn or 0, r5
// from, r6 to (unit `vec3`s), r7 flag (low byte; not 0 takes the angle from the arc-cosine
// table).
GUEST_DECL(mtx44_turn_toward, 8009B460,
           void(uint32_t out, uint32_t inverse_out, uint32_t from, uint32_t to,
                uint8_t table_acos));
// r3 output `mtx44`, r4 the object's forward axis, r5 its up axis, r6 aim direction, r7 desired
// up (`vec3`s), r8 flag (low byte; not 0 takes the angles from the arc-cosine table): the turn
// of forward onto the aim direction, then the roll that brings up nearest to the desired up.
GUEST_DECL(mtx44_aim, 8009B8D4,
           void(uint32_t out, uint32_t forward, uint32_t up, uint32_t direction, uint32_t wanted_up,
                uint8_t table_acos));
// r3 source `mtx44`, r4 output of three angles (radians): the inverse of mtx44_rotation_xyz.
GUEST_DECL(mtx44_to_angles, 8009BBE8, void(uint32_t m, uint32_t angles_out));

// Image constants (single floats unless marked double); pi is trig.h's.
// The factor of the normal component that vec3_plane_direction removes.
inline constexpr uint32_t kImgPlaneNormalFactor = 0x8038B798u;
// Squared distance below which mtx44_turn_toward takes two parallel directions as the same one.
inline constexpr uint32_t kImgTurnSameThreshold = 0x8038B79Cu;
// |cosine| closer than this to 1.0 counts as parallel (also the test of a direction along z).
inline constexpr uint32_t kImgParallelTolerance = 0x8038B7A8u;
// mtx44_to_angles divides by the first angle's cosine only when its magnitude exceeds it (double).
inline constexpr uint32_t kImgAnglesCosThreshold = 0x8038B7B0u;
// The half-turn axis (`vec3`) of opposite directions when the from direction lies along z.
inline constexpr uint32_t kImgTurnFixedAxis = 0x801C4880u;
}  // namespace math
