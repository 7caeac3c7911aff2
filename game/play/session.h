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
// No arguments: a cleared defs::deffile_buffer with a cleared array of 256 entries (category 4),
// or 0 (nothing left allocated). The definition reader's buffer, made and freed by the session.
GUEST_DECL(deffile_buffer_alloc, 800AF60C, uint32_t());
// r3 defs::deffile_buffer or 0: frees its array (when set) and the header (category 4).
GUEST_DECL(deffile_buffer_free, 800AF6CC, void(uint32_t buffer));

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

// The session's resource set (session_state kResourceSet) is a sys::resource_set of
// sys::scene_nodes; an element's kInstanceTable word is 0 while it has no instance.
}  // namespace play
