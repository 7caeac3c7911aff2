// Key state table and aim input: the per-player aim records (cursor position, trigger and
// request states) built each frame from the remotes, the pointer keys or the keys; the key
// queries over the key state tables; and the offset of a screen point along a table direction.
//
// The bodies: the aim input module (aim_input.cpp) and, past the remote input's controller
// check that sits inside it, the point offset (point_offset.cpp); the key queries are a module
// of their own in the game's image (key_state.cpp).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// Clears both aim records' trigger state and selects the remote sources; returns 1.
GUEST_DECL(aim_input_init, 80033700, uint32_t());
// The automatic aiming of record 0 (random positions, timed trigger pulls) with its notice.
GUEST_DECL(aim_input_auto_step, 80033764, void());
// Once per frame: updates both aim records from their sources.
GUEST_DECL(aim_input_update, 80033BE8, void());
// r3 aim record, f1 time step (not read): the pointer-position block and the extra keys.
GUEST_DECL(aim_input_from_pointer_keys, 80033D04, void(uint32_t record, float time_step));
// r3 aim record, f1 time step (not read): the arrow-style keys of the key state table.
GUEST_DECL(aim_input_from_keys, 80033EEC, void(uint32_t record, float time_step));
// r3 aim record, r4 remote index (0 or 1, also the player), f1 time step (not read): the
// remote's pointer and buttons from its controller record.
GUEST_DECL(aim_input_from_remote, 800340C0,
           void(uint32_t record, uint32_t remote, float time_step));
// r3 x, r4 y, r5 direction (low 8 bits, 0-16), r6/r7 addresses of the result x and y, f1
// distance: the point moved by the distance along the table direction; nothing is written for
// a direction above 16 or a null result address.
GUEST_DECL(point_offset_by_direction, 800344D0,
           void(int32_t x, int32_t y, uint32_t direction, uint32_t out_x, uint32_t out_y,
                float distance));
// r3 key code: 1 while the key is held, else 0 (codes 0-255 and 0x400-0x403; 0 for others).
GUEST_DECL(key_is_held, 80039220, uint32_t(uint32_t code));
// r3 key code: 2 when the key was pressed since the last query, else 0; clears the pressed
// bit (codes 0-255 and 0x400-0x403; others answer 0 and change nothing).
GUEST_DECL(key_was_pressed, 80039284, uint32_t(uint32_t code));

// player_aim_records: two records, player i at kPlayerAimRecords + aim_record::kSize * i.
inline constexpr uint32_t kPlayerAimRecords = 0x801EE8A0u;
// A player's aim record (32 bytes).
namespace aim_record {
inline constexpr uint32_t kSize = 32;
inline constexpr uint32_t kX = 0;               // s32 cursor x, screen pixels
inline constexpr uint32_t kY = 4;               // s32 cursor y, screen pixels
inline constexpr uint32_t kTriggerWasDown = 8;  // u8
inline constexpr uint32_t kTrigger = 12;        // s32: 0 up, 1 pulled this frame, 2 held
inline constexpr uint32_t kRequest = 16;        // s32: 1 = requested this frame
inline constexpr uint32_t kRequestB = 20;       // s32: second request flag (key sources)
}  // namespace aim_record
static_assert(aim_record::kRequestB + 4 <= aim_record::kSize);
// Player p's aim record.
constexpr uint32_t aim(uint32_t p) { return kPlayerAimRecords + aim_record::kSize * p; }
// Aim record trigger states.
inline constexpr int32_t kTriggerUp = 0, kTriggerPulled = 1, kTriggerHeld = 2;

// ---- Aim input state (small data) -------------------------------------------------------------
// aim_input_source: s32 per player (stride 4): 80/81 remote 0/1, 0 or 48 the pointer keys, 16
// the keys, anything else leaves the record alone.
inline constexpr uint32_t kAimInputSource = 0x803889C0u;
inline constexpr int32_t kSourceRemote0 = 80, kSourceRemote1 = 81, kSourcePointerKeys = 0,
                         kSourcePointerKeysB = 48, kSourceKeys = 16;
inline constexpr uint32_t kAimInputEnabled = 0x803889CCu;  // s32: 0 = the sources are not read
// aim_timer_mode, u8: 1 lets the aim timer run freely; anything else restarts it each update.
inline constexpr uint32_t kAimTimerMode = 0x80388A18u;
inline constexpr uint32_t kAimInputTimer = 0x801EE8E0u;  // aim_input_timer: stopwatch record
// aim_button_layout, s32: the remote source's button layout, 0, 1 or 2.
inline constexpr uint32_t kAimButtonLayout = 0x803889B8u;
inline constexpr uint32_t kAimTriggerMask = 0x80388180u;  // u32: layout 0's trigger buttons
inline constexpr uint32_t kAimRapidFire = 0x80388AD0u;    // s32: a held trigger reports 1 again
// aim_start_latch: s32 per player (stride 4), 1 once the start combination started the player.
inline constexpr uint32_t kAimStartLatch = 0x80388A20u;
// aim_pointer_absolute, u8: 0 adds the pointer motion block, else copies the position block.
inline constexpr uint32_t kAimPointerAbsolute = 0x80388A48u;

// ---- Key state tables --------------------------------------------------------------------------
// One state byte per key code: bit 0 held, bit 1 pressed since the last query.
inline constexpr uint32_t kKeyStateTable = 0x801F6EB0u;  // key_state_table: codes 0-255
inline constexpr uint32_t kKeyStateExtra = 0x80388A4Cu;  // key_state_extra: codes 0x400-0x403
inline constexpr uint32_t kKeyHeldBit = 0x01, kKeyPressedBit = 0x02;
inline constexpr uint32_t kKeyExtraBase = 0x400, kKeyExtraLast = 0x403;
// Key codes the sources read.
inline constexpr uint32_t kKeyPointerTrigger = 0x400, kKeyPointerRequest = 0x401,
                          kKeyPointerOther = 0x402;
inline constexpr uint32_t kKeyLeft = 62, kKeyUp = 63, kKeyRight = 64, kKeyDown = 65;
inline constexpr uint32_t kKeyRequest = 24, kKeyTrigger = 44, kKeyRequestB = 22;

// ---- Game data ----------------------------------------------------------------------------------
// The pointer input block: position x, y (f32) and motion x, y (f32).
inline constexpr uint32_t kPointerInputPosition = 0x801F6FB0u;
inline constexpr uint32_t kPointerInputMotion = 0x801F6FBCu;
// direction_table: 17 entries of two floats (x, y), entry d at + 8 d.
inline constexpr uint32_t kDirectionTable = 0x801912E0u;
inline constexpr uint32_t kDirectionCount = 17;
// f32: the highest pointer coordinate taken; also the automatic notice's scale (aim_auto.h).
inline constexpr uint32_t kImgPointerHigh = 0x8038A208u;
inline constexpr uint32_t kImgPointerLow = 0x8038A248u;     // f32: the lowest coordinate taken
inline constexpr uint32_t kImgPointerOffset = 0x8038A250u;  // f64: added to a coordinate
inline constexpr uint32_t kImgPointerScale = 0x8038A258u;   // f64: its scale to the view
}  // namespace video
