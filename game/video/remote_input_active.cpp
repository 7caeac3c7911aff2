// Remote input: whether a player's pointer is on the screen.
#include "game/video/remote_input.h"
#include "runtime/guest.h"

GUEST_FN(80034498, 56, video::controller_is_active) {
  namespace ctl = video::controller_record;
  const uint32_t rec = video::kControllerRecords + ctl::kSize * c->r[3];
  c->r[3] = RS32(rec + ctl::kConnected) != 0 && RS32(rec + ctl::kPointerValid) > 1 ? 1 : 0;
}
