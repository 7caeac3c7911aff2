// Records and words of the game's main module, shared with its tests and neighbours.
#pragma once
#include <cstdint>

#include "runtime/clock.h"

namespace flow {

// game_record and the players.
constexpr uint32_t kRumbleTime = 0x801EC838;        // game_record +0 (double)
constexpr uint32_t kFrameTimer = 0x801EC840;        // game_record +8
constexpr uint32_t kPauseRefused = 0x801EC88C;      // game_record +0x54
constexpr uint32_t kControllerRecords = 0x80221828; // 4 x 32 bytes: +0 status, +20 trigger, +24 Home
constexpr uint32_t kPlayerTable = 0x8025A520;       // 2 x 1,376 bytes; +0x18 in-play word
constexpr uint32_t kPhaseTiming = 0x8025B400;       // 40 bytes

// Small-data words.
constexpr uint32_t kModeNumberA = 0x80388210, kModeNumberB = 0x80388C20;
constexpr uint32_t kModeSwitchB = 0x80388223, kModeSwitchA = 0x80388224;
constexpr uint32_t kPhaseCounter = 0x80388218;
constexpr uint32_t kSceneIndex = 0x8038885C;
constexpr uint32_t kPlaySceneState = 0x80388938;
constexpr uint32_t kResetRequest = 0x80388A9C, kPowerRequest = 0x80388A9D;
constexpr uint32_t kHomeMenuObject = 0x80388AA0;
constexpr uint32_t kPauseOverlayBlock = 0x80388AA4;
constexpr uint32_t kHomeMenuActive = 0x80388AA8;
constexpr uint32_t kHomeRequest = 0x80388AB0;
constexpr uint32_t kPointerLevels = 0x80388AB8;
constexpr uint32_t kStartupByte = 0x80388B19;
constexpr uint32_t kResetOnlyStopsMenu = 0x80388C24;
constexpr uint32_t kDriveState = 0x80388C2C;
constexpr uint32_t kMessageWait = 0x80388C30;
constexpr uint32_t kControllerNotice = 0x80388C34;
constexpr uint32_t kSecondNotice = 0x80388C38;
constexpr uint32_t kLoadingInProgress = 0x80388C3C;
constexpr uint32_t kFontObject = 0x80388C54;
constexpr uint32_t kPhaseStampHi = 0x80388C58, kPhaseStampLo = 0x80388C5C;
constexpr uint32_t kFrameParity = 0x80388D40;
constexpr uint32_t kFrameTimeLimit = 0x8038A840;    // double

// Background thread block, texts and game strings.
constexpr uint32_t kBackgroundBlock = 0x8023FA20;
constexpr uint32_t kBackgroundThreadRecord = 0x8023FA40;
constexpr uint32_t kBackgroundStackTop = 0x80241D64;
constexpr uint32_t kStartupText = 0x80241D68;
constexpr uint32_t kMessageText = 0x801E9700;
constexpr uint32_t kFormatCopy = 0x80197949;        // "%s"-like format the screens copy with
constexpr uint32_t kBootFileName = 0x80197E8F;

// Routines of the module.
constexpr uint32_t kFrameEndResetCheck = 0x8005C8CC;
constexpr uint32_t kGameStartup = 0x8005D3B4;
constexpr uint32_t kMain = 0x8005D70C;
}  // namespace flow
