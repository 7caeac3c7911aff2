// The particle kind table's setting: the images of the kinds that follow the live setting word.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// Sets the images of the setting-dependent kinds from the live setting word (game_settings
// +0x20).
GUEST_DECL(particle_kinds_apply_setting, 80081204, void());
}  // namespace effects
