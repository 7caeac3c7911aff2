// The game's job threads: routines started on guest threads of their own from a 32-slot table.
#pragma once
#include <cstdint>

#include "runtime/clock.h"

#include "runtime/ctx.h"

// Job slots: 32 records of 848 bytes. A slot is free while its in-use word is 0.
inline constexpr uint32_t kJobTable = 0x802DB5E0u;
inline constexpr uint32_t kJobSlotCount = 32;
inline constexpr uint32_t kJobSlotSize = 848;
inline constexpr uint32_t kJobInUse = 0;     // u32: 1 while the job runs
inline constexpr uint32_t kJobFunction = 4;  // u32: guest address of the job function
inline constexpr uint32_t kJobTag = 8;       // u32: tag word of the descriptor
inline constexpr uint32_t kJobFlags = 12;    // u32: flag word of the descriptor
inline constexpr uint32_t kJobStack = 16;    // u32: the slot's stack block (kept once allocated)
inline constexpr uint32_t kJobParams = 20;   // u32[9]: the parameter words, in the starter's order
inline constexpr uint32_t kJobMaxParams = 9;
inline constexpr uint32_t kJobThread = 56;   // the slot's OS thread record (to the slot's end)
inline constexpr uint32_t kJobStackSize = 16392;
inline constexpr int32_t kJobStackCategory = 4;  // heap category of the stack blocks

// Job descriptor handed to job_start_ex (six words): +8 flag word, +12 tag; the rest is 0.
inline constexpr uint32_t kJobDescSize = 24;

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
