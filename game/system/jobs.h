// The game's job threads: routines started on guest threads of their own from a 32-slot table.
#pragma once
#include <cstdint>

#include "runtime/clock.h"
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
inline constexpr uint32_t kThread = 56;  // the slot's OS thread record (to the slot's end)
}  // namespace job_slot
inline constexpr uint32_t kJobStackSize = 16392;
inline constexpr int32_t kJobStackCategory = 4;  // heap category of the stack blocks
// Job descriptor handed to job_start_ex (six words): +8 flag word, +12 tag; the rest is 0.
inline constexpr uint32_t kJobDescSize = 24;
}  // namespace sys

// Earlier names of the declarations above.
inline constexpr uint32_t kJobTable = sys::kJobTable;
inline constexpr uint32_t kJobSlotCount = sys::kJobSlotCount;
inline constexpr uint32_t kJobSlotSize = sys::job_slot::kSize;
inline constexpr uint32_t kJobInUse = sys::job_slot::kInUse;
inline constexpr uint32_t kJobFunction = sys::job_slot::kFunction;
inline constexpr uint32_t kJobTag = sys::job_slot::kTag;
inline constexpr uint32_t kJobFlags = sys::job_slot::kFlags;
inline constexpr uint32_t kJobStack = sys::job_slot::kStack;
inline constexpr uint32_t kJobParams = sys::job_slot::kParams;
inline constexpr uint32_t kJobMaxParams = sys::job_slot::kMaxParams;
inline constexpr uint32_t kJobThread = sys::job_slot::kThread;
inline constexpr uint32_t kJobStackSize = sys::kJobStackSize;
inline constexpr int32_t kJobStackCategory = sys::kJobStackCategory;
inline constexpr uint32_t kJobDescSize = sys::kJobDescSize;

// Game words wait_idle_frames reads.
inline constexpr uint32_t kLoaderBusyWord = 0x80388AA8u;     // busy while 1
inline constexpr uint32_t kRemoteLostPlayer = 0x80388C34u;   // busy while above 0
inline constexpr uint32_t kLowBatteryPending = 0x80388C38u;  // busy while above 0
inline constexpr uint32_t kVideoFrameCounter = 0x80388AC0u;

void f_800A5240(Ctx* c);  // wait_idle_frames
void f_800A5378(Ctx* c);  // job_thread_main
void f_800A53F0(Ctx* c);  // job_start_ex
void f_800A56F0(Ctx* c);  // job_start
void f_800A574C(Ctx* c);  // job_start_flags_a
void f_800A57AC(Ctx* c);  // job_start_flags_b
