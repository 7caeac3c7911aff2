// Stage 6's screen overlay: the intro card, the bands, the players' lines and hit gauges.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// r3 opacity byte: the two hit gauges with the bonus marks.
GUEST_DECL(stage6_gauge_draw, 8006F2A8, void(uint32_t opacity));
// Draws the overlay over the three rows.
GUEST_DECL(stage6_hud_draw, 8006F650, void());
}  // namespace stages
