// The status display record, its loading and its per-frame updates: the per-player screen layer
// (life icons, damage flashes, prompts) that follows the player records.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// Loads the status display's named resources.
GUEST_DECL(status_display_load, 8008C4D0, void());
// Reloads the damage textures named for the live setting word (game_settings +0x20).
GUEST_DECL(status_display_select_names, 8008C250, void());
// f1 frame time: the per-frame update of the players' blocks.
GUEST_DECL(status_display_player_update, 8008C7EC, void(float dt));

// status_display_record: 280 bytes, directly after the two player records.
inline constexpr uint32_t kStatusDisplayRecord = 0x8025AFE0u;
inline constexpr uint32_t kStatusDisplayRecordSize = 280;
// One block per player: player i at kStatusDisplayRecord + status_display_player::kSize * i.
namespace status_display_player {
inline constexpr uint32_t kSize = 56;
inline constexpr uint32_t kHitFeedback = 0x20;  // u8: 0 at a start, 1 after a hit with feedback
inline constexpr uint32_t kTimer2C = 0x2C;      // f32
inline constexpr uint32_t kTimer30 = 0x30;      // f32
inline constexpr uint32_t kTimer34 = 0x34;      // f32
}  // namespace status_display_player
// Texture handle of the life icons, loaded once at boot (0 until then).
inline constexpr uint32_t kStatusDisplayTexture = 0x80388CFCu;
}  // namespace effects
