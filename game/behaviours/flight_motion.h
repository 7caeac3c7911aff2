// The motion the flying reactions share (the chain tumble, the launch and the spin flight): the
// node carried along its velocity under gravity, and its matrix turned about two axes of its own
// before the turn of its position and angles.
#pragma once
#include <cstdint>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/math/matrix.h"
#include "runtime/guest.h"

namespace behaviours {
// The node's position moved by the velocity v over dt (x, y, z), then gravity (kImgFlightGravity)
// taken from the y speed.
inline void flight_move(uint32_t node, uint32_t v, float dt) {
  const uint32_t pos = node + scene_node::kPosition;
  for (uint32_t k = 0; k < 12; k += 4) WF32(pos + k, RF32(pos + k) + RF32(v + k) * dt);
  WF32(v + 4, RF32(v + 4) - K(kImgFlightGravity) * dt);
}

// The node's matrix: the identity turned by angle1 about axis1, then by angle2 about axis2,
// then by the rotation of the node's position and angles. `turn` is 64 bytes of scratch.
inline void flight_turn(Ctx* c, uint32_t node, uint32_t turn, uint32_t axis1, float angle1,
                        uint32_t axis2, float angle2) {
  const uint32_t m = node + scene_node::kMatrix;
  math::mtx44_identity(c, m);
  math::mtx44_rotation_axis(c, turn, axis1, angle1);
  math::mtx44_multiply(c, m, m, turn);
  math::mtx44_rotation_axis(c, turn, axis2, angle2);
  math::mtx44_multiply(c, m, m, turn);
  math::mtx44_rotation_xyz(c, turn, node + scene_node::kPosition, node + scene_node::kAngles);
  math::mtx44_multiply(c, m, m, turn);
}

// The same with its scratch in a frame of its own.
inline void flight_turn(Ctx* c, uint32_t node, uint32_t axis1, float angle1, uint32_t axis2,
                        float angle2) {
  GuestFrame fr(c, 64);
  flight_turn(c, node, fr.at(0), axis1, angle1, axis2, angle2);
}
}  // namespace behaviours
