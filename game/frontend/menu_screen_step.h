// The menu screen step: draws one front-end screen for one frame (its content, widgets and
// texts), or hands the frame to the save-data message screen while a save phase runs.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// r3 menu_screen_record, f1 horizontal offset.
GUEST_DECL(menu_screen_step, 8004CE64, void(uint32_t screen, float offset));
}  // namespace frontend
