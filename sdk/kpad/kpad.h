// The remote controller library's high-level reader, as the game calls it. No body yet: a call
// is a dispatch miss until one is registered.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace kpad {
// Switches the rumble motors of channels 3, 2, 1 and 0 off.
GUEST_DECL(kpad_control_rumble, 8014043C, void());
}  // namespace kpad
