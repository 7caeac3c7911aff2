// A player's special action.
#include "game/draw2d/texture_manager.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "runtime/guest.h"

namespace {
namespace ss = play::session_state;
}  // namespace

GUEST_FN(800AEEC0, 204, play::special_start) {
  const uint32_t s = R32(play::kSessionState);
  W8(s + ss::kSpecialOwner, uint8_t(c->r[3]));
  WF32(s + ss::kSpecialTimer, RF32(play::kImgSpecialRestart));
  W8(s + ss::kSpecialGroupUsed, 0);
  if (R32(play::kSessionResource + play::kSessionResourceLoaded) == 0)
    W32(s + ss::kSpecialTexture, 0);
  else
    W32(s + ss::kSpecialTexture,
        uint32_t(draw2d::texture_load_alt(c, play::kSpecialTextureName, play::kSessionResource)));
}
