// Remote input: the save screens' scans for a newly pressed A or B on any connected remote.
#include "game/video/remote_input.h"
#include "runtime/guest.h"

namespace {
uint32_t scan(uint32_t bit) {
  namespace ctl = video::controller_record;
  for (uint32_t i = 0; i < video::kControllerCount; ++i) {
    const uint32_t rec = video::kControllerRecords + ctl::kSize * i;
    if (R32(rec + ctl::kConnected) != 0 && (R32(rec + ctl::kPressed) & bit) != 0) return 1;
  }
  return 0;
}
}  // namespace

GUEST_FN(80048660, 76, video::controller_scan_a) { c->r[3] = scan(video::kGameButtonA); }
GUEST_FN(800486AC, 76, video::controller_scan_b) { c->r[3] = scan(video::kGameButtonB); }
