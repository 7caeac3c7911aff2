// The normal game mode and its scene manager: records and small-data words they keep.
#pragma once
#include <cstdint>

// Per-part frame timings in milliseconds: two 20-byte records, picked by the frame parity.
struct phase_timing {
  static constexpr uint32_t addr = 0x8025B400;
  static constexpr uint32_t record_size = 20;
  static constexpr uint32_t size = 40;
  static constexpr uint32_t total = 0;       // whole scene-manager call
  static constexpr uint32_t pre_update = 4;  // scene change and pre-update work
  static constexpr uint32_t update = 8;
  static constexpr uint32_t draw = 12;
  static constexpr uint32_t post_draw = 16;
  static constexpr uint32_t record(uint32_t parity) { return addr + record_size * parity; }
};

inline constexpr uint32_t kRequestedScene = 0x80388214;     // s32, 0 = no request
inline constexpr uint32_t kLoadingInProgress = 0x80388C3C;  // u32
inline constexpr uint32_t kScenePaused = 0x80388C28;        // u8: no update while set
inline constexpr uint32_t kGameModeReady = 0x80388C60;      // u8: 0 = set-up runs next call
inline constexpr uint32_t kResetRequest = 0x80388A9C;       // u8
inline constexpr uint32_t kFrameParity = 0x80388D40;        // u32, 0 or 1
inline constexpr uint32_t kSecondPlayerSeen = 0x80388C45;   // u8
inline constexpr uint32_t kGameStarted = 0x80388C44;        // u8
