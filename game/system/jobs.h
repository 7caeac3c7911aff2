// The game's job threads: routines started on guest threads of their own from a 32-slot table.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"
#include "runtime/decl.h"

namespace sys {
// r3 frame count n: sleeps while the loader is busy, then for n frames (n below 2: one short
// sleep). Only for code that runs as a job.
GUEST_DECL(wait_idle_frames, 800A5240, void(int32_t frames));
// Entry of a job thread, r3 the job slot: runs the slot's job function on its parameter words,
// then frees the slot.
GUEST_DECL(job_thread_main, 800A5378, void(uint32_t slot));
// r3 descriptor (six words: +8 flag word, +12 tag), r4 job function, r5 parameter words, r6
// their count (at most 9); the slot, or 0 when no slot or stack is free.
GUEST_DECL(job_start_ex, 800A53F0,
           uint32_t(uint32_t descriptor, uint32_t function, uint32_t params, uint32_t count));
// Called by the scene manager every frame while effects are on; does nothing.
GUEST_DECL(empty_function_b, 800A56BC, void());
// r3 tag (also the job's one parameter word), r4 job function; the slot, or 0.
GUEST_DECL(job_start, 800A56F0, uint32_t(uint32_t tag, uint32_t function));
// r3 tag, r4 job function, r5 its one parameter word; the slot, or 0.
GUEST_DECL(job_start_flags_a, 800A574C, uint32_t(uint32_t tag, uint32_t function, uint32_t a));
// r3 tag, r4 job function, r5, r6 its two parameter words; the slot, or 0.
GUEST_DECL(job_start_flags_b, 800A57AC,
           uint32_t(uint32_t tag, uint32_t function, uint32_t a, uint32_t b));
// r3 tag, r4 job function, r5-r7 its three parameter words; the slot, or 0.
GUEST_DECL(job_start_flags_c, 800A5818,
           uint32_t(uint32_t tag, uint32_t function, uint32_t a, uint32_t b, uint32_t c));

// The job table: 32 slots. A slot is free while its in-use word is 0.
inline constexpr uint32_t kJobTable = 0x802DB5E0u;
inline constexpr uint32_t kJobSlotCount = 32;
namespace job_slot {
inline constexpr uint32_t kSize = 848;
inline constexpr uint32_t kInUse = 0;     // u32: 1 while the job runs
inline constexpr uint32_t kFunction = 4;  // u32: guest address of the job function
inline constexpr uint32_t kTag = 8;       // u32: tag word of the descriptor
inline constexpr uint32_t kFlags = 12;    // u32: flag word of the descriptor
inline constexpr uint32_t kStack = 16;    // u32: the slot's stack block (kept once allocated)
inline constexpr uint32_t kParams = 20;   // u32[9]: the parameter words, in the starter's order
inline constexpr uint32_t kMaxParams = 9;
inline constexpr uint32_t kThread = 56;  // os::thread: the slot's thread record, to its end
}  // namespace job_slot
inline constexpr uint32_t kJobStackSize = 16392;
inline constexpr int32_t kJobStackCategory = 4;  // heap category of the stack blocks
// Job descriptor handed to job_start_ex (24 bytes, six words): +8 flag word, +12 tag; the rest
// is 0.
namespace job_descriptor {
inline constexpr uint32_t kFlags = 8, kTag = 12, kSize = 24;  // u32, u32
}  // namespace job_descriptor
}  // namespace sys
