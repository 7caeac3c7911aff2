// The shared game record (a guest record of the flow subsystem). Where two modules know a field
// by its use in them, both names are kept; the game's settings are in game_settings.h.
#pragma once
#include <cstdint>

namespace flow {
// game_record: running time, frame stopwatch, selectors, flag bytes and the shared counter.
inline constexpr uint32_t kGameRecord = 0x801EC838u;
namespace game_record {
inline constexpr uint32_t kRunTime = 0x00;         // f64 run_time: advanced by the frame time
inline constexpr uint32_t kFrameStopwatch = 0x08;  // `stopwatch` record of the frame timer
inline constexpr uint32_t kTextureA = 0x14;        // u32 texture handle, freed after drawing
inline constexpr uint32_t kTextureB = 0x18;        // u32 texture handle, freed after drawing
inline constexpr uint32_t kSelectorA = 0x1C;       // s32 selector_a, -1 = none
inline constexpr uint32_t kSelectorB = 0x20;       // s32 selector_b, -1 = none
// f32 floor_height: the lowest height of pooled objects and the particles' ground level.
inline constexpr uint32_t kFloorHeight = 0x24;
// u8: non-zero lets a shot skip the select scene's intro while selector_a is 0.
inline constexpr uint32_t kSkipUnlocked = 0x28;
// u8: scene 9 loads its first resource while non-zero; set on its entry.
inline constexpr uint32_t kScene9FirstResource = 0x29;
// u8: set by the statistics and display screens each frame; the counter texts skip a frame
// while it is 1.
inline constexpr uint32_t kStatusHold = 0x2A;
inline constexpr uint32_t kScene12Done = 0x2B;  // u8: set once scene 12 has shown its texts
// f32 scene_time: advanced by the frame time; the attract scene's idle time.
inline constexpr uint32_t kSceneTime = 0x2C;
inline constexpr uint32_t kStartLocked = 0x30;  // u8: start requests accepted while 0
// u8: non-zero makes the play scene report the selectors on its exit (and then clears it).
inline constexpr uint32_t kExitReport = 0x31;
inline constexpr uint32_t kPartnerStarted = 0x32;  // u8
inline constexpr uint32_t kAreaA = 0x33;           // 12 bytes
inline constexpr uint32_t kAreaB = 0x3F;           // 12 bytes
inline constexpr uint32_t kCounter = 0x4C;         // s16 shared play counter
inline constexpr uint32_t kCounterB = 0x4E;        // s16 second counter
// 12 x kEntrySize bytes: the entry records (3 x column + row); word kEntryChoosable non-zero =
// the entry may be chosen by a shot.
inline constexpr uint32_t kEntries = 0x68;
inline constexpr uint32_t kEntrySize = 540, kEntryChoosable = 0x100;
inline constexpr uint32_t kEntryRow = 3 * kEntrySize;  // the three entries of one selector_a
inline constexpr uint32_t kCounterFlag = 0x50;         // u8
inline constexpr uint32_t kPauseBlock = 0x54;          // u32: the pause is refused while non-zero
inline constexpr uint32_t kAward = 0x54;               // s32: the same word, a panel-break award
inline constexpr uint32_t kAwardKind = 0x58;           // u8: the award's kind
inline constexpr uint32_t kAwardCode = 0x5C;           // s32: the award's code
// The same three words as the play scene uses them: s32 current_stage (an index into the stage
// table, 11 = none), u32 title state, f32 title time.
inline constexpr uint32_t kCurrentStage = kPauseBlock, kTitleState = kAwardKind;
inline constexpr uint32_t kTitleTime = kAwardCode;
inline constexpr uint32_t kCleared = 100;  // bytes cleared at installation
}  // namespace game_record
// The main loop's names for fields of the game record: the frame timer, the rumble time and the
// pause block.
inline constexpr uint32_t kFrameTimer = kGameRecord + game_record::kFrameStopwatch;
inline constexpr uint32_t kRumbleTime = kGameRecord + game_record::kRunTime;
inline constexpr uint32_t kPauseRefused = kGameRecord + game_record::kPauseBlock;
}  // namespace flow
