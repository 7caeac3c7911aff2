// Play-session hubs and session state: brings every gameplay module up, resets and releases the
// play session, and owns the session_state record.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Brings every module up the first time and allocates session_state (later calls re-arm it);
// 1, or 0 when the allocation failed.
GUEST_DECL(session_init, 800AA9EC, int32_t());
// Releases the session's resources, frees session_state and calls every module's release hook.
GUEST_DECL(session_release, 800AAC08, void());
// r3 wait flag (low byte), r4 stopwatch (may be 0 when the flag is 0): stops and resets every
// module, frees the session data, then releases and initialises again.
GUEST_DECL(session_reset, 800ABC5C, void(int8_t wait, uint32_t stopwatch));
// r3 the job's argument (unused): the background session reset of a job thread.
GUEST_DECL(session_reset_job, 800AF5C8, void(uint32_t arg));
// Job routine: loads the play session for the chosen entry; sets kSessionLoadDone when finished.
GUEST_DECL(play_load_job, 800AF460, void(uint32_t args));

// Pointer to the session_state record, 0 before session_init.
inline constexpr uint32_t kSessionState = 0x80388DB8u;
// session_reset_idle: u8, 1 while no session reset is under way.
inline constexpr uint32_t kSessionResetIdle = 0x8038823Du;
// u8, 1 once the play-load job has finished.
inline constexpr uint32_t kSessionLoadDone = 0x8038823Cu;

// session_resource_record: the session's resource record (a sys::media_record).
inline constexpr uint32_t kSessionResourceRecord = 0x802EBAB8u;
// u8: when non-zero, session_init runs the named slots' second init hook.
inline constexpr uint32_t kNamedSlotsCheck = 0x80388D3Cu;

// Image data of the hubs.
inline constexpr uint32_t kImgSpawnerFileName = 0x8019B190u;      // string
inline constexpr uint32_t kImgSessionResourceName = 0x8019B19Bu;  // string
inline constexpr uint32_t kImgSessionFloatInit = 0x8038BA90u;     // f32: +0x24, +0x9C, ...
inline constexpr uint32_t kImgSpecialTimerInit = 0x8038BA94u;     // f32: special_timer
inline constexpr uint32_t kImgResetJobSeconds = 0x8038BB58u;      // double

// The session_state record (232 bytes, heap category 4).
namespace session_state {
inline constexpr uint32_t kSize = 0xE8;
inline constexpr int32_t kHeap = 4;
inline constexpr uint32_t kWord00 = 0x00;           // s32
inline constexpr uint32_t kDeffile = 0x04;          // u32 definition-file buffer record
inline constexpr uint32_t kWord10 = 0x10;           // s32
inline constexpr uint32_t kWord14 = 0x14;           // s32
inline constexpr uint32_t kShotCountOther = 0x18;   // u32
inline constexpr uint32_t kShotCountState3 = 0x1C;  // u32
inline constexpr uint32_t kWord20 = 0x20;           // s32
inline constexpr uint32_t kFloat24 = 0x24;          // f32
inline constexpr uint32_t kStartIndex = 0x28;       // s32, -1 = none
inline constexpr uint32_t kStepScale = 0x30;        // f32
inline constexpr uint32_t kResourceSet = 0x34;      // u32 resource set, 0 = none
inline constexpr uint32_t kEventSlots = 0x38;       // 16 x s32, -1 = empty
inline constexpr uint32_t kEventSlotCount = 16;
inline constexpr uint32_t kWord78 = 0x78;   // s32
inline constexpr uint32_t kWord7C = 0x7C;   // u32
inline constexpr uint32_t kBlock90 = 0x90;  // u32 heap block (category 4), 0 = none
inline constexpr uint32_t kFloat9C = 0x9C;  // f32
inline constexpr uint32_t kCountA0 = 0xA0, kCountA2 = 0xA2;  // u16
inline constexpr uint32_t kCountA4 = 0xA4, kCountA6 = 0xA6;  // u16
inline constexpr uint32_t kCountAE = 0xAE;                   // u16, read by the bonus graders
inline constexpr uint32_t kByteD6 = 0xD6;                    // u8, read by the bonus graders
inline constexpr uint32_t kByteC4 = 0xC4;                    // u8
inline constexpr uint32_t kBytesC6 = 0xC6, kBytesC6Count = 8;
inline constexpr uint32_t kByteD0 = 0xD0, kByteD1 = 0xD1, kByteD2 = 0xD2;  // u8
inline constexpr uint32_t kGroupLast = 0xD3;       // u8 last group bit of the stage
inline constexpr uint32_t kByteD4 = 0xD4;          // u8
inline constexpr uint32_t kGroupFirst = 0xD5;      // u8 first group bit, then the last
inline constexpr uint32_t kCountD8 = 0xD8;         // u8
inline constexpr uint32_t kSpecialTexture = 0xDC;  // u32 texture handle, 0 = none
inline constexpr uint32_t kSpecialTimer = 0xE0;    // f32
inline constexpr uint32_t kSpecialOwner = 0xE4;    // s8, -1 = none
}  // namespace session_state

// The session's resource set (session_state kResourceSet): an array of instance holders.
namespace session_resource_set {
inline constexpr uint32_t kCount = 0x08;    // s32
inline constexpr uint32_t kEntries = 0x0C;  // u32 array of kEntrySize-byte entries
inline constexpr uint32_t kEntrySize = 144;
inline constexpr uint32_t kEntryOwner = 0x7C;  // u32, 0 = no instance
}  // namespace session_resource_set
}  // namespace play
