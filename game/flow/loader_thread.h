// The front end's loader thread and the deferred texture requests it serves.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Thread entry (its parameter is not read): serves the deferred texture requests, starts the
// sound system, the texture panel and a background movie, runs the one-time scene set-up on the
// first run, sets loader_finished and detaches itself.
GUEST_DECL(loader_thread, 8004AA08, void(uint32_t param));

// loader_thread_record: the loader's OS thread record; its stack is the 8,196 bytes below the
// menu screen table (frontend::kMenuScreenTable).
inline constexpr uint32_t kLoaderThreadRecord = 0x80228FA0u;
inline constexpr uint32_t kLoaderStackSize = 8196;

// Hand-shake words shared with the front end (small data).
inline constexpr uint32_t kTextureRequestsPosted = 0x80388B30u;    // u32: requests posted
inline constexpr uint32_t kTextureRequestsDone = 0x80388B34u;      // u32: requests served
inline constexpr uint32_t kTextureRequestsDeferred = 0x80388B38u;  // u32: 1 while deferred
inline constexpr uint32_t kLoaderFinished = 0x80388B3Cu;           // u32: 1 as the last act
inline constexpr uint32_t kFrontendMovie = 0x80388B40u;            // u32: the 64-byte movie object
inline constexpr uint32_t kFrontendMovieSize = 64;
inline constexpr uint32_t kFrontendMovieStarted = 0x80388B63u;  // u8: the movie runs
// Flags of the thread, set once and never cleared: the sound system started, the one-time
// set-up done.
inline constexpr uint32_t kLoaderSoundStarted = 0x80388B71u;  // u8
inline constexpr uint32_t kLoaderSetupDone = 0x80388B98u;     // u32
// The loader serves requests one by one until this many are done before it goes on.
inline constexpr uint32_t kLoaderFirstRequests = 5;

// Game data: the nine movie-name pointers, the sound files and the file-set name.
inline constexpr uint32_t kFrontendMovieNames = 0x801C23ECu;
inline constexpr uint32_t kFrontendMovieCount = 9;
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
// `texture_request`: 68 bytes.
namespace texture_request {
inline constexpr uint32_t kDestination = 0;  // u32: address of the word for the handle
inline constexpr uint32_t kName = 4;         // char[64] name
inline constexpr uint32_t kSize = 68, kCapacity = 200;
}  // namespace texture_request
}  // namespace flow
