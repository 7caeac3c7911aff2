// The normal game mode and its scene manager: records and small-data words they keep (declared
// with the main module, main_module.h; the names here are the game mode's own).
#pragma once
#include <cstdint>

#include "game/flow/main_module.h"

// Per-part frame timings in milliseconds: two 20-byte records, picked by the frame parity.
struct phase_timing {
  static constexpr uint32_t addr = flow::kPhaseTiming;
  static constexpr uint32_t record_size = 20;
  static constexpr uint32_t size = 40;
  static constexpr uint32_t total = 0;       // whole scene-manager call
  static constexpr uint32_t pre_update = 4;  // scene change and pre-update work
  static constexpr uint32_t update = 8;
  static constexpr uint32_t draw = 12;
  static constexpr uint32_t post_draw = 16;
  static constexpr uint32_t record(uint32_t parity) { return addr + record_size * parity; }
};

using flow::kFrameParity;        // u32, 0 or 1
using flow::kGameModeReady;      // u8: 0 = set-up runs next call
using flow::kGameStarted;        // u8
using flow::kLoadingInProgress;  // u32
using flow::kRequestedScene;     // s32, 0 = no request
using flow::kResetRequest;       // u8
using flow::kScenePaused;        // u8: no update while set
using flow::kSecondPlayerSeen;   // u8
