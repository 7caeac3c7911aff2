// The front end's loader thread and the deferred texture requests it serves.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

// texture_request_queue: 200 entries of 68 bytes (+0 destination word address, +4 64-byte name).
inline constexpr uint32_t kTextureRequestQueue = 0x80225A80u;
inline constexpr uint32_t kTextureRequestSize = 68;
inline constexpr uint32_t kTextureRequestName = 4;
inline constexpr uint32_t kTextureRequestCapacity = 200;

// The loader's OS thread record and its stack (the 8,196 bytes below the menu screen table).
inline constexpr uint32_t kLoaderThreadRecord = 0x80228FA0u;
inline constexpr uint32_t kLoaderThreadEntry = 0x8004AA08u;
inline constexpr uint32_t kLoaderStackTop = 0x8022B2C4u;
inline constexpr uint32_t kLoaderStackSize = 8196;

// Hand-shake words shared with the front end.
inline constexpr uint32_t kTextureRequestsPosted = 0x80388B30u;    // u32
inline constexpr uint32_t kTextureRequestsDone = 0x80388B34u;      // u32
inline constexpr uint32_t kTextureRequestsDeferred = 0x80388B38u;  // u32
inline constexpr uint32_t kLoaderFinished = 0x80388B3Cu;           // u32
inline constexpr uint32_t kFrontendMovie = 0x80388B40u;            // u32: movie object
inline constexpr uint32_t kFrontendMovieStarted = 0x80388B63u;     // u8
inline constexpr uint32_t kMenuCurrentScreen = 0x80388B94u;        // s32
inline constexpr uint32_t kHomeMenuActive = 0x80388AA8u;           // u32
inline constexpr uint32_t kSoundStarted = 0x80388B71u;             // u8, set once
inline constexpr uint32_t kOneTimeSetupDone = 0x80388B98u;         // u32, set once
inline constexpr uint32_t kMemFlagByte = 0x80388B19u;              // u8 of the memory manager
inline constexpr uint32_t kFrontendTextureName = 0x80388AA4u;      // u32: the pause record
inline constexpr uint32_t kBusClock = 0x800000F8u;

void f_8004AA08(Ctx* c);  // loader_thread
