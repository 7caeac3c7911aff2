// The spin-flight reaction (0x800A0608-0x800A0983): its hit routine and its per-frame routine.
#include "game/behaviours/spin_flight.h"

#include "game/behaviours/flight_motion.h"
#include "game/behaviours/launch_reaction.h"
#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/vector.h"
#include "game/system/registry.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace sf = launch_object;

// Keeps the low 15 bits of the random number, giving 0 to 32767 as a float.
float r15(Ctx* c) { return float(crt::rand(c) & 0x7FFF); }
}  // namespace

// Every component of an axis is the same scale times a draw that is not negative, so the three
// never differ in sign and the axes come from one octant. A hit uses nine draws from the shared
// generator, so adding or reordering draws changes the flights that follow.
GUEST_FN(800A0608, 528, behaviours::spin_flight_hit) {
  const uint32_t object = c->r[6];
  for (uint32_t k = 0; k < 12; k += 4)
    WF32(object + sf::kAxis1 + k, K(kImgReactionRandomScale) * r15(c));
  math::vec3_normalize(c, object + sf::kAxis1);
  WF32(object + sf::kRate1, K(kImgFirstSpinRate));
  for (uint32_t k = 0; k < 12; k += 4)
    WF32(object + sf::kAxis2 + k, K(kImgReactionRandomScale) * r15(c));
  math::vec3_normalize(c, object + sf::kAxis2);
  WF32(object + sf::kRate2, K(kImgSecondSpinRate));
  const uint32_t v = object + sf::kVelocity;
  // x and z share one formula, a base plus a spread random part; y has its own lift and no spread
  // factor.
  WF32(v, K(kImgFinaleFraction) + (r15(c) * K(kImgFlightSpread)) * K(kImgReactionRandomScale));
  WF32(v + 4, K(kImgSpinFlightLift) + r15(c) * K(kImgReactionRandomScale));
  const float r = r15(c);
  // The angles are computed from this clock, so a hit in mid-flight also restarts the turning from
  // zero.
  WF32(object + sf::kTime, K(kImgReactionZero));
  W32(object + group_object::kStepRoutine, spin_flight_step.addr);
  // The first rate is multiplied by the minus-one constant after being set, which reverses that
  // spin.
  WF32(object + sf::kRate1, RF32(object + sf::kRate1) * K(kImgReactionMinusOne));
  WF32(v + 8, K(kImgFinaleFraction) + K(kImgReactionRandomScale) * (r * K(kImgFlightSpread)));
  c->r[3] = 0;
}

// Each angle is the total flight time times its rate, not a running sum, so rounding does not
// build up: at 0.5 with a rate of 4 the angle is 2.
GUEST_FN(800A0818, 364, behaviours::spin_flight_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const float t = RF32(object + sf::kTime) + dt;
  WF32(object + sf::kTime, t);
  flight_move(node, object + sf::kVelocity, dt);
  GuestFrame fr(c, 64);
  flight_turn(c, node, fr.at(0), object + sf::kAxis1, t * RF32(object + sf::kRate1),
              object + sf::kAxis2, t * RF32(object + sf::kRate2));
  // The world-space shape is rebuilt after the move and the turn, so that it follows the node on
  // every frame.
  W32(node + sn::kBlock, math::shape_transform_to_world(c, node, 1));
  // Once the time is exceeded the node is detached and the routine removes itself, so this runs
  // once per flight.
  if (t > K(kImgFlightTime)) {
    sys::instance_detach(c, node);
    W32(object + group_object::kStepRoutine, 0);
  }
}
