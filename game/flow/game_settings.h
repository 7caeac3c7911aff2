// The game's settings (a guest record of the flow subsystem): prices, lives, levels, volumes and
// the attract scene's switches.
#pragma once
#include <cstdint>

namespace flow {
// game_settings: the game's settings (84 bytes; defaults from game_settings_defaults). The f32
// at +0x04, the u32 at +0x08, the u16 at +0x16 and the eight f32 from +0x30 have no reader; only
// the defaults write them.
inline constexpr uint32_t kGameSettings = 0x801EE1F0u;
// `game_settings`: 84 bytes.
namespace game_settings {
inline constexpr uint32_t kSize = 84;
inline constexpr uint32_t kFirst = 0x00;                 // u8
inline constexpr uint32_t kFreePlay = 0x01;              // u8: 1 = the counter is never charged
inline constexpr uint32_t kPriceUnit = 0x0E;             // u8: price of a start, units per whole
inline constexpr uint32_t kPriceContinue = 0x0F;         // u8
inline constexpr uint32_t kPricePartner = 0x10;          // u8
inline constexpr uint32_t kPricePartnerContinue = 0x11;  // u8
inline constexpr uint32_t kLives = 0x19;                 // u8
// s32: display limit; gates the images and previews of the attract screens.
inline constexpr uint32_t kProgress = 0x20;
inline constexpr uint32_t kLevelA = 0x24;         // u32: flow set-up level
inline constexpr uint32_t kLevelB = 0x28;         // u32: flow set-up level (partner play)
inline constexpr uint32_t kVolumeOutside = 0x2C;  // u8: 0..32, outside the attract scene
inline constexpr uint32_t kVolumeAttract = 0x2D;  // u8: 0..32, inside it
inline constexpr uint32_t kStatsLimit = 0x2E;     // u16
inline constexpr uint32_t kBootByte = 0x50;       // u8, copied to small data at boot
inline constexpr uint32_t kDemosEnabled = 0x51;   // u8: the attract scene may play demos
inline constexpr uint32_t kTestScreen = 0x52;     // u8: the timed picture screen draws
inline constexpr uint32_t kAltText = 0x53;        // u8: alternative names and lines
}  // namespace game_settings
}  // namespace flow
