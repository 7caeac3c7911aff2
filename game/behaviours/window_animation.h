// The time-window animated object: shown and animated only while the session time lies inside
// one of two fixed windows.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
namespace window_object {
inline constexpr uint32_t kTime = 0;  // f32 animation time
}  // namespace window_object

// r3 node, r4 group_object, f1 frame time: shows and animates the node inside the windows,
// hides it and rewinds the animation outside them.
GUEST_DECL(window_animation_step, 8009D874, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours
