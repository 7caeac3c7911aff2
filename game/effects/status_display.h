// The status display record, its loading and its per-frame updates: the per-player screen layer
// (life icons, damage flashes, prompts) that follows the player records.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// status_display_record: 280 bytes, directly after the two player records.
inline constexpr uint32_t kStatusDisplayRecord = 0x8025AFE0u;
inline constexpr uint32_t kStatusDisplayRecordSize = 280;
// Texture handle of the life icons, loaded once at boot (0 until then).
inline constexpr uint32_t kStatusDisplayTexture = 0x80388CFCu;
}  // namespace effects
