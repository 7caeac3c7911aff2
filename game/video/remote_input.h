// Remote input and pointer: reads the players' remotes once per frame into the controller
// records (connection, pointer, buttons in the game's bits, Home requests), notices remotes
// that vanish in play and low batteries, tunes the pointer, and reads the GameCube controller
// channels for the test view.
//
// The module's functions lie in several stretches of the image, each in a file of its own:
// remote_input_active.cpp (controller_is_active), remote_input_gc_pad.cpp (the GameCube pad),
// remote_input.cpp (the remotes), remote_input_test_mode.cpp (the input test mode) and
// remote_input_scan.cpp (the button scans of the save screens).
#pragma once
#include <cstdint>

#include "game/flow/main_module.h"
#include "runtime/decl.h"
#include "sdk/pad/pad.h"

namespace video {
// r3 player: 1 when the player's controller record is connected with a valid pointer, else 0.
GUEST_DECL(controller_is_active, 80034498, int32_t(uint32_t player));
// r3 a 12-byte gc_pad_status record, r4 the matching gc_pad_record: the new state with its
// press, release, direction and stick-change fields.
GUEST_DECL(gc_pad_status_process, 80043E74, void(uint32_t status, uint32_t record));
// Reads the four GameCube controller channels into gc_pad_records.
GUEST_DECL(gc_pad_read, 8004408C, void());
// r3 size: the remote device manager's allocation in heap category 15 (0 when none has room).
GUEST_DECL(remote_alloc, 8004491C, uint32_t(uint32_t size));
// r3 block: frees a remote_alloc block; returns 1.
GUEST_DECL(remote_free, 80044940, uint32_t(uint32_t block));
// r3 remote channel (r4, the request's result, is not read): the information request's
// completion; notes a newly low battery.
GUEST_DECL(remote_info_callback, 80044968, void(uint32_t chan, int32_t result));
// r3 player (also the remote channel): applies pointer_levels[player] to the remote.
GUEST_DECL(remote_pointer_update, 800449F4, void(uint32_t player));
// Boot-time set-up of the remote libraries; returns 1.
GUEST_DECL(input_init, 80044C4C, uint32_t());
// Reads both players' remotes into controller_records.
GUEST_DECL(input_update, 80044DA0, void());
// Mode step (the frame time in f1 is not used): 0 ends the mode, 1 goes on.
GUEST_DECL(input_test_step, 800455C4, int32_t(float frame_time));
// 1 when a connected controller record has A (controller_scan_a) or B (controller_scan_b)
// newly pressed, else 0.
GUEST_DECL(controller_scan_a, 80048660, int32_t());
GUEST_DECL(controller_scan_b, 800486AC, int32_t());

// ---- Controller records ---------------------------------------------------------------------
// controller_records: four 32-byte records, player i at kControllerRecords + kSize * i.
inline constexpr uint32_t kControllerRecords = 0x80221828u;
inline constexpr uint32_t kControllerCount = 4;
namespace controller_record {
inline constexpr uint32_t kSize = 32;
inline constexpr uint32_t kConnected = 0;     // s32: 1 after a good read
inline constexpr uint32_t kPointerValid = 4;  // s32: the read's validity byte, sign-extended
inline constexpr uint32_t kPointerX = 8;      // f32, normalised pointer coordinates
inline constexpr uint32_t kPointerY = 12;     // f32
inline constexpr uint32_t kHeld = 16;         // u32 held buttons, game bits
inline constexpr uint32_t kPressed = 20;      // u32 newly pressed buttons, game bits
inline constexpr uint32_t kHome = 24;         // u32: 0x8000 when Home was pressed
inline constexpr uint32_t kShaken = 28;       // s32: 1 when the remote was shaken
}  // namespace controller_record
static_assert(controller_record::kShaken + 4 <= controller_record::kSize);
// Game button bits of the controller records.
enum : uint32_t {
  kGameButtonA = 0x0001,
  kGameButtonB = 0x0002,
  kGameButtonRight = 0x0004,
  kGameButtonUp = 0x0008,
  kGameButtonLeft = 0x0010,
  kGameButtonDown = 0x0020,
  kGameButtonPlus = 0x0040,
  kGameButtonMinus = 0x0080,
  kGameButtonOne = 0x0200,
  kGameButtonTwo = 0x0400,
  kGameButtonC = 0x0800,
  kGameButtonZ = 0x1000,
};
inline constexpr uint32_t kRemoteHomeBit = 0x8000;  // remote bit of Home, kept in kHome

// ---- The remote library's records -----------------------------------------------------------
// remote_channel_table (image): the remote channel of player slots 0-3, four words.
inline constexpr uint32_t kRemoteChannelTable = 0x80192AB0u;
// remote_status_records: four 132-byte status records (kpad::status), slot i at + kSize * i.
inline constexpr uint32_t kRemoteStatusRecords = 0x80221618u;
// remote_info_records: four 24-byte information records (wpad::info), by remote channel.
inline constexpr uint32_t kRemoteInfoRecords = 0x802218A8u;
// remote_low_battery_flags: one word per channel, 1 once a low battery was reported.
inline constexpr uint32_t kRemoteLowBatteryFlags = flow::kBackgroundBlock;

// ---- Small data -----------------------------------------------------------------------------
// pointer_levels: s32 pointer tuning level (0-4) of player 0 and player 1.
inline constexpr uint32_t kPointerLevels = flow::kPointerLevels;
// remote_info_time: 64-bit time base (high word first) of the last information round.
inline constexpr uint32_t kRemoteInfoTime = 0x80388AD8u;
// remote_motor_state: one byte per player, cleared at start-up.
inline constexpr uint32_t kRemoteMotorState = 0x80388AE0u;
// remote_lost_player: s32, 1 + the player whose remote vanished in play, 0 for none.
inline constexpr uint32_t kRemoteLostPlayer = flow::kControllerNotice;
// low_battery_pending: s32, 1 when a low battery was newly reported.
inline constexpr uint32_t kLowBatteryPending = flow::kSecondNotice;
// gc_pad_count: s32, the GameCube channels counted present by the last gc_pad_read.
inline constexpr uint32_t kGcPadCount = 0x80388AC8u;

// ---- GameCube controller --------------------------------------------------------------------
// gc_pad_status: four 12-byte status records of the pad library (pad::status).
inline constexpr uint32_t kGcPadStatus = 0x802215E8u;
// gc_pad_records: four 30-byte records, channel c at kGcPadRecords + gc_pad_record::kSize * c.
inline constexpr uint32_t kGcPadRecords = 0x80221570u;
namespace gc_pad_record {
inline constexpr uint32_t kSize = 30;
inline constexpr uint32_t kHeld = 0;  // u16 buttons held
// Bytes +2 .. +10: copies of the status bytes (sticks, triggers, analog buttons, error), at
// their offsets in pad::status.
inline constexpr uint32_t kStickX = pad::status::kStickX, kStickY = pad::status::kStickY;
inline constexpr uint32_t kSubstickX = pad::status::kSubstickX;
inline constexpr uint32_t kSubstickY = pad::status::kSubstickY;
inline constexpr uint32_t kTriggerL = pad::status::kTriggerL, kTriggerR = pad::status::kTriggerR;
inline constexpr uint32_t kAnalogA = pad::status::kAnalogA, kAnalogB = pad::status::kAnalogB;
inline constexpr uint32_t kError = pad::status::kError;
inline constexpr uint32_t kPressed = 12;      // u16 buttons newly pressed
inline constexpr uint32_t kReleased = 14;     // u16 buttons released
inline constexpr uint32_t kDirs = 16;         // u16 stick direction bits
inline constexpr uint32_t kDirsSet = 18;      // u16 direction bits newly set
inline constexpr uint32_t kDirsCleared = 20;  // u16 direction bits newly cleared
inline constexpr uint32_t kStickDeltas = 22;  // 4 x s16: change of stick x, y, substick x, y
}  // namespace gc_pad_record
static_assert(gc_pad_record::kStickDeltas + 4 * 2 <= gc_pad_record::kSize);
// Stick direction bits of gc_pad_record::kDirs (beyond +-48).
enum : uint16_t {
  kGcDirSubstickUp = 0x0100,
  kGcDirSubstickDown = 0x0200,
  kGcDirSubstickLeft = 0x0400,
  kGcDirSubstickRight = 0x0800,
  kGcDirStickUp = 0x1000,
  kGcDirStickDown = 0x2000,
  kGcDirStickLeft = 0x4000,
  kGcDirStickRight = 0x8000,
};
inline constexpr int32_t kGcDirThreshold = 48;
// gc_pad_reset_masks (image): four words, the reset-mask bits of channel n.
inline constexpr uint32_t kGcPadResetMasks = 0x801B79B8u;

// ---- Image constants ------------------------------------------------------------------------
// Pointer tuning (f32): the scaled parameters, the first pair's first value and its
// level-dependent second value, the first value of the other pairs, and their second values.
inline constexpr uint32_t kPointerScaledFirst = 0x8038A4A0u;
inline constexpr uint32_t kPointerScaledSecond = 0x8038A4A4u;
inline constexpr uint32_t kPointerPairAFirst = 0x8038A4A8u;
inline constexpr uint32_t kPointerLevel0 = 0x8038A4ACu;
inline constexpr uint32_t kPointerPairFirst = 0x8038A4B0u;
inline constexpr uint32_t kPointerLevel4 = 0x8038A4B4u;  // also the second pair's second value
inline constexpr uint32_t kPointerLevel2 = 0x8038A4B8u;  // also the third and fourth pairs'
inline constexpr uint32_t kPointerLevel1 = 0x8038A4BCu;
inline constexpr uint32_t kPointerLevel3 = 0x8038A4C0u;
// f32: the magnitude of the acceleration's second component that counts as a shake.
inline constexpr uint32_t kShakeThreshold = 0x8038A4C4u;
// Formats: an unexpected read error (one int), and the input test mode's lines (the record
// index, a label, the held word, the pointer as two doubles).
inline constexpr uint32_t kReadErrorFormat = 0x80192AC0u;
inline constexpr uint32_t kInputTestIndexFormat = 0x80192AD3u;
inline constexpr uint32_t kInputTestLabelFormat = 0x80192AE0u;
inline constexpr uint32_t kInputTestHeldFormat = 0x80192AF1u;
inline constexpr uint32_t kInputTestPointerFormat = 0x80192AFDu;
}  // namespace video
