// Remote input and pointer: reads the players' remotes once per frame into the controller
// records (connection, pointer, buttons in the game's bits, Home requests), tunes the pointer,
// and reads the GameCube controller channels for the test view.
#pragma once
#include <cstdint>

#include "game/flow/main_module.h"
#include "runtime/decl.h"

namespace video {
// r3 player: 1 when the player's controller record is connected with a valid pointer, else 0.
GUEST_DECL(controller_is_active, 80034498, int32_t(uint32_t player));
// Reads the four GameCube controller channels into gc_pad_records.
GUEST_DECL(gc_pad_read, 8004408C, void());
// r3 player (also the remote channel): applies pointer_levels[player] to the remote.
GUEST_DECL(remote_pointer_update, 800449F4, void(uint32_t player));
// Boot-time set-up of the remote libraries; returns 1.
GUEST_DECL(input_init, 80044C4C, uint32_t());
// Reads both players' remotes into controller_records.
GUEST_DECL(input_update, 80044DA0, void());
// Mode step (the frame time in f1 is not used): 0 ends the mode, 1 goes on.
GUEST_DECL(input_test_step, 800455C4, int32_t(float frame_time));

// gc_pad_records: four 30-byte records, channel c at kGcPadRecords + gc_pad_record::kSize * c.
inline constexpr uint32_t kGcPadRecords = 0x80221570u;
namespace gc_pad_record {
inline constexpr uint32_t kSize = 30;
inline constexpr uint32_t kHeld = 0;       // u16 buttons held
inline constexpr uint32_t kPressed = 12;   // u16 buttons newly pressed
inline constexpr uint32_t kReleased = 14;  // u16 buttons released
}  // namespace gc_pad_record
// controller_records: four 32-byte records, player i at kControllerRecords + kSize * i.
inline constexpr uint32_t kControllerRecords = 0x80221828u;
namespace controller_record {
inline constexpr uint32_t kSize = 32;
inline constexpr uint32_t kConnected = 0;     // s32: 1 after a good read
inline constexpr uint32_t kPointerValid = 4;  // s32
inline constexpr uint32_t kPointerX = 8;      // f32, normalised pointer coordinates
inline constexpr uint32_t kPointerY = 12;     // f32
inline constexpr uint32_t kHeld = 16;         // u32 held buttons, game bits
inline constexpr uint32_t kPressed = 20;      // u32 newly pressed buttons, game bits
inline constexpr uint32_t kHome = 24;         // u32: 0x8000 when Home was pressed
inline constexpr uint32_t kShaken = 28;       // s32: 1 when the remote was shaken
}  // namespace controller_record
// remote_low_battery_flags: one word per channel, 1 once a low battery was reported.
inline constexpr uint32_t kRemoteLowBatteryFlags = flow::kBackgroundBlock;
// pointer_levels: s32 pointer tuning level (0-4) of player 0 and player 1.
inline constexpr uint32_t kPointerLevels = flow::kPointerLevels;
}  // namespace video
