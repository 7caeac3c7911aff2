// The player module's HUD routines: the world anchor of the players' HUD elements and the
// commit of a pending HUD value.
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

uint32_t player(uint32_t i) { return play::kPlayerTable + i * pr::kSize; }
}  // namespace

// The anchor sits beside the camera, at its near distance: side offset of the player along the
// side axis, a fixed offset along the up axis, back along the view axis, from the camera
// position. Each step through the vector routines, in single precision, in this order.
GUEST_FN(80088360, 288, play::players_anchor_update) {
  GuestFrame fr(c, 16);
  const uint32_t t = fr.at(0);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t p = player(i);
    const int32_t state = RS32(p + pr::kState);
    if (state != pr::kStateInPlay && state != pr::kStateReady) continue;
    if ((R32(p + pr::kHud + he::kFlags) & he::kFlagAnchored) == 0) continue;
    const uint32_t anchor = p + pr::kHudAnchor;
    const float side = RF32(i == 0 ? play::kImgAnchorSide0 : play::kImgAnchorSide1);
    math::vec3_scale(c, anchor, math::kMainCamera + cam::kAxisSide, double(side));
    math::vec3_scale(c, t, math::kMainCamera + cam::kAxisUp, double(RF32(play::kImgAnchorUp)));
    math::vec3_add(c, anchor, anchor, t);
    const float back = -RF32(math::kMainCamera + cam::kNear);
    math::vec3_scale(c, t, math::kMainCamera + cam::kAxisZ, double(back));
    math::vec3_add(c, anchor, anchor, t);
    math::vec3_add(c, anchor, anchor, math::kMainCamera + cam::kPosition);
  }
}

void play::player_hud_commit_steps(Ctx* c, uint32_t p) {
  const uint32_t hud = p + pr::kHud;
  if ((R32(hud + he::kFlags) & he::kFlagActive) == 0) return;
  const uint32_t shown = R32(hud + he::kShown);
  if (shown == R32(hud + he::kPending)) return;
  W16(p + pr::kStatCommits, uint16_t(R16(p + pr::kStatCommits) + 1));
  // The running sum keeps 16 bits of the value shown before the commit.
  W16(p + pr::kStatCommitSum, uint16_t(R16(p + pr::kStatCommitSum) + shown));
  play::hud_trigger_cue(c, hud);
  W8(p + pr::kCount80, 0);
  W8(p + pr::kCommitCuePlayed, 0);
}

GUEST_FN(8008C1B8, 792, play::player_hud_commit) {
  const uint32_t i = c->r[3];
  if (i > 1) return;
  play::player_hud_commit_steps(c, player(i));
}
