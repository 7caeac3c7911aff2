// Home Button Menu integration: sets the system menu's object up at start-up and runs the menu
// when a player presses Home (rumble stopped, sound paused, the loader thread suspended).
#pragma once
#include <cstdint>

#include "game/flow/main_module.h"
#include "runtime/decl.h"

namespace video {
// r3 the home_menu_object, r4 the active render-mode record: fills the object; returns it.
GUEST_DECL(home_menu_setup, 800475C0, uint32_t(uint32_t object, uint32_t render_mode));
// r3 the object: runs the menu when it is allowed and not already running.
GUEST_DECL(home_menu_run, 800477D8, void(uint32_t object));

inline constexpr uint32_t kHomeMenuObjectPtr = flow::kHomeMenuObject;  // home_menu_object_ptr
inline constexpr uint32_t kHomeMenuActive = flow::kHomeMenuActive;     // u32: 1 inside the menu
inline constexpr uint32_t kHomeMenuAllowed = 0x80388AB4u;  // u32: 1 once the front end allows it
inline constexpr uint32_t kHomeMenuObjectSize = 244;
}  // namespace video
