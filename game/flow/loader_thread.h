// The front end's loader thread and the deferred texture requests it serves.
#pragma once
#include <cstdint>

#include "game/flow/frontend_mode.h"
#include "game/flow/main_module.h"
#include "runtime/ctx.h"
#include "runtime/decl.h"

namespace flow {
// Thread entry (its parameter is not read): serves the deferred texture requests, starts the
// sound system, the texture panel and a background movie, runs the one-time scene set-up on the
// first run, sets loader_finished and detaches itself.
GUEST_DECL(loader_thread, 8004AA08, void(uint32_t param));

// loader_thread_record: the loader's OS thread record; its stack is the 8,196 bytes below the
// menu screen table.
inline constexpr uint32_t kLoaderThreadRecord = 0x80228FA0u;
inline constexpr uint32_t kLoaderStackSize = 8196;

// Hand-shake words shared with the front end (small data).
inline constexpr uint32_t kTextureRequestsPosted = 0x80388B30u;    // u32: requests posted
inline constexpr uint32_t kTextureRequestsDone = 0x80388B34u;      // u32: requests served
inline constexpr uint32_t kTextureRequestsDeferred = 0x80388B38u;  // u32: 1 while deferred
inline constexpr uint32_t kLoaderFinished = 0x80388B3Cu;           // u32: 1 as the last act
inline constexpr uint32_t kFrontendMovie = 0x80388B40u;            // u32: the 64-byte movie object
inline constexpr uint32_t kFrontendMovieStarted = 0x80388B63u;     // u8: the movie runs
// Flags of the thread, set once and never cleared: the sound system started, the one-time
// set-up done.
inline constexpr uint32_t kLoaderSoundStarted = 0x80388B71u;  // u8
inline constexpr uint32_t kLoaderSetupDone = 0x80388B98u;     // u32

// Game data: the nine movie-name pointers, the sound files and the file-set name.
inline constexpr uint32_t kFrontendMovieNames = 0x801C23ECu;
inline constexpr uint32_t kLoaderFirstSoundFile = 0x80194480u;  // also the base of cue names
inline constexpr uint32_t kLoaderSecondSoundFile = 0x8019449Au;
inline constexpr uint32_t kLoaderFileSetName = 0x801944B2u;
// f32: the movie placement values.
inline constexpr uint32_t kFrontendMoviePlaceA = 0x8038A5DCu;
inline constexpr uint32_t kFrontendMoviePlaceB = 0x8038A5E0u;
inline constexpr uint32_t kFrontendMoviePlaceC = 0x8038A5E4u;
inline constexpr uint32_t kFrontendMoviePlaceD = 0x8038A5E8u;
inline constexpr uint32_t kFrontendMoviePlaceE = 0x8038A5ECu;
// texture_request_queue: 200 entries of 68 bytes (+0 destination word address, +4 64-byte name).
inline constexpr uint32_t kTextureRequestQueue = 0x80225A80u;
}  // namespace flow

using flow::kTextureRequestQueue;
inline constexpr uint32_t kTextureRequestSize = 68;
inline constexpr uint32_t kTextureRequestName = 4;
inline constexpr uint32_t kTextureRequestCapacity = 200;

// The loader's OS thread record and its stack (the 8,196 bytes below the menu screen table).
using flow::kLoaderThreadRecord;
inline constexpr uint32_t kLoaderThreadEntry = flow::loader_thread;
inline constexpr uint32_t kLoaderStackTop = kMenuScreenTable;
using flow::kLoaderStackSize;

// Hand-shake words shared with the front end.
using flow::kFrontendMovie;
using flow::kFrontendMovieStarted;
using flow::kHomeMenuActive;  // u32
using flow::kLoaderFinished;
using flow::kMenuCurrentScreen;  // s32
using flow::kTextureRequestsDeferred;
using flow::kTextureRequestsDone;
using flow::kTextureRequestsPosted;
inline constexpr uint32_t kSoundStarted = flow::kLoaderSoundStarted;   // u8, set once
inline constexpr uint32_t kOneTimeSetupDone = flow::kLoaderSetupDone;  // u32, set once
inline constexpr uint32_t kMemFlagByte = flow::kStartupByte;           // u8 of the memory manager
inline constexpr uint32_t kFrontendTextureName = flow::kPauseOverlayBlock;  // the pause record
inline constexpr uint32_t kBusClock = kBusClockWord;

void f_8004AA08(Ctx* c);  // loader_thread
