// The world anchor of the players' HUD elements (the commit of a pending value lies further on
// in the player module, in player_hud_commit.cpp).
#include "game/play/player_hud.h"

#include "game/math/camera.h"
#include "game/math/vector_ops.h"
#include "game/play/hud_slots.h"
#include "game/play/players.h"
#include "runtime/guest.h"

namespace {
namespace pr = play::player_record;
namespace he = play::hud_element;
namespace cam = math::camera_record;

}  // namespace

// The anchor sits beside the camera, at its near distance: side offset of the player along the
// side axis, a fixed offset along the up axis, back along the view axis, from the camera
// position. Each step through the vector routines, in single precision, in this order.
GUEST_FN(80088360, 288, play::players_anchor_update) {
  GuestFrame fr(c, 16);
  const uint32_t t = fr.at(0);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t p = play::player(i);
    const int32_t state = RS32(p + pr::kState);
    if (state != pr::kStateInPlay && state != pr::kStateReady) continue;
    if ((R32(p + pr::kHud + he::kFlags) & he::kFlagAnchored) == 0) continue;
    const uint32_t anchor = p + pr::kHudAnchor;
    const float side = RF32(i == 0 ? play::kImgAnchorSide0 : play::kImgAnchorSide1);
    math::vec3_scale(c, anchor, math::kMainCamera + cam::kAxisSide, double(side));
    math::vec3_scale(c, t, math::kMainCamera + cam::kAxisUp, double(K(play::kImgAnchorUp)));
    math::vec3_add(c, anchor, anchor, t);
    const float back = -RF32(math::kMainCamera + cam::kNear);
    math::vec3_scale(c, t, math::kMainCamera + cam::kAxisZ, double(back));
    math::vec3_add(c, anchor, anchor, t);
    math::vec3_add(c, anchor, anchor, math::kMainCamera + cam::kPosition);
  }
}
