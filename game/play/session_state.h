// The session state record and the timed event script: session_state_step runs, once a frame,
// every event of the session's script whose time the script time has reached.
#pragma once
#include <cstdint>

#include "game/pools/behaviour_slots.h"
#include "runtime/decl.h"

namespace play {
// f1 frame time: runs the due events; bit 1 = the players advanced, bit 2 = the session was
// cleared.
GUEST_DECL(session_state_step, 800ADCDC, uint32_t(float frame_time));

// Pointer to the session_state record, 0 before session_init.
inline constexpr uint32_t kSessionState = 0x80388DB8u;
// play_mode: u8, 1 keeps the script running while the end-of-script flag is set.
inline constexpr uint32_t kPlayMode = 0x80388808u;
// Event handler table of the game image: 21 code words indexed by the event kind.
inline constexpr uint32_t kEventHandlers = 0x801C50FCu;
inline constexpr uint32_t kEventKindCount = 21;
// The cue bank named by the cue event.
inline constexpr uint32_t kCueBank = 0x8019B30Au;
// Upper bound (exclusive) of a countdown event's value.
inline constexpr uint32_t kImgCountdownLimit = 0x8038BB48u;
// The two routines of a behaviour object spawned by the script.
inline constexpr uint32_t kScriptBehaviourRoutine = pools::behaviour_hit_bonus.addr;
inline constexpr uint32_t kScriptBehaviourFinish = pools::behaviour_end_player_hit.addr;

// The session_state record (232 bytes, heap category 4). Where two modules know a field by its
// use in them, both names are kept.
namespace session_state {
inline constexpr uint32_t kSize = 0xE8;
inline constexpr int32_t kHeap = 4;
inline constexpr uint32_t kLevel = 0x00;  // s32 level word
// u32 the session_script (the definition-file buffer record), 0 = none.
inline constexpr uint32_t kDeffile = 0x04, kTimeline = 0x04;
inline constexpr uint32_t kSessionTime = 0x08;   // f32
inline constexpr uint32_t kTimelineTime = 0x0C;  // f32 script time
// s32 index of the next event, -1 = script ended.
inline constexpr uint32_t kNextEvent = 0x10;
// s32 loop counter, -1 = no loop active.
inline constexpr uint32_t kJumpWord = 0x14, kLoopCounter = 0x14;
// u32 two object counters; their sum limits the spawn events.
inline constexpr uint32_t kShotCountOther = 0x18, kShotsOther = 0x18;
inline constexpr uint32_t kShotCountState3 = 0x1C, kShotsState3 = 0x1C;  // u32
// u32 last result of behaviour_system_update.
inline constexpr uint32_t kBehaviourResult = 0x20;
inline constexpr uint32_t kCountdown = 0x24;                      // f32
inline constexpr uint32_t kStartIndex = 0x28, kSelectorA = 0x28;  // s32 loaded selector A
inline constexpr uint32_t kSelectorB = 0x2C;                      // s32 loaded selector B
inline constexpr uint32_t kStepScale = 0x30;                      // f32 entry float +536
inline constexpr uint32_t kResourceSet = 0x34;                    // u32 resource set, 0 = none
// 16 x s32 active ids, -1 = free.
inline constexpr uint32_t kEventSlots = 0x38, kShotEvents = 0x38;
inline constexpr uint32_t kEventSlotCount = 16, kShotEventCount = 16;
// u32 hold word: non-zero holds the path, the script and the state machine.
inline constexpr uint32_t kVisibilityMode = 0x78, kHold = 0x78;
inline constexpr uint32_t kCameraPath = 0x7C;                       // u32 current camera_path
inline constexpr uint32_t kPathPosition = 0x80, kPathSpeed = 0x84;  // f32
inline constexpr uint32_t kPathStart = 0x88, kPathEnd = 0x8C;       // f32
// u32 progress enable (also read as the set's mask table pointer).
inline constexpr uint32_t kSetMasks = 0x90, kProgressEnable = 0x90;
// u32 the 64-bit progress mask, high and low word.
inline constexpr uint32_t kMaskA = 0x94, kMaskB = 0x98;
inline constexpr uint32_t kProgressScale = 0x9C;                   // f32
inline constexpr uint32_t kSpawnCount = 0xA0, kSpawnTotal = 0xA2;  // u16 spawn counter, its total
inline constexpr uint32_t kPropCount = 0xA4, kPropTotal = 0xA6;    // u16 prop counter, its total
// kSpawnResultCount x u16 spawn results by result code.
inline constexpr uint32_t kSpawnResults = 0xA8, kSpawnResultCount = 13;
// The words the bonus graders read: spawn result 3 and the prop events.
inline constexpr uint32_t kSpawnResult3 = kSpawnResults + 2 * 3;
inline constexpr uint32_t kScriptEnded = 0xC4;     // u8 end-of-script flag
inline constexpr uint32_t kClearedAtStart = 0xC5;  // u8, no reader: cleared at every start
// kConditionFlagCount x u8 script flags.
inline constexpr uint32_t kConditionFlags = 0xC6, kConditionFlagCount = 8;
inline constexpr uint32_t kLastCondition = 0xCF;  // u8, 255 before each definition load
// u8, no readers: cleared at allocation and at every initialisation.
inline constexpr uint32_t kClearedAtAllocation = 0xD0, kClearedAtInit = 0xD1;
inline constexpr uint32_t kLock = 0xD2;  // u8 session lock
// u8 progress step and last step.
inline constexpr uint32_t kGroupLast = 0xD3, kProgressStep = 0xD3;
inline constexpr uint32_t kProgressLast = 0xD4;  // u8
inline constexpr uint32_t kGroupFirst = 0xD5;    // u8
inline constexpr uint32_t kPropEvents = 0xD6;    // u8 prop events run
inline constexpr uint32_t kEndOfPlay = 0xD7;     // u8 added into each end-of-play sum
inline constexpr uint32_t kBonusCount = 0xD8;    // u8
inline constexpr uint32_t kSpecialTexture = 0xDC, kMovieTexture = 0xDC;  // u32, 0 = none
inline constexpr uint32_t kSpecialTimer = 0xE0, kMovieTime = 0xE0;       // f32
inline constexpr uint32_t kSpecialOwner = 0xE4, kMovieMode = 0xE4;       // s8, -1 = none
inline constexpr uint32_t kSpecialGroupUsed = 0xE5;                      // u8
inline constexpr uint32_t kStageAdvanced = 0xE6;  // u8: set by the stage advance, cleared at start
}  // namespace session_state

// session_script, the definition-file buffer record session_state kTimeline points to.
namespace timeline {
inline constexpr uint32_t kEvents = 0, kCount = 4;  // u32 event array, s32 event count
}
// A timed event of the script is a defs::deffile_entry (68 bytes): its command is the event's
// action, its argument a jump index, id, count or flags word, its vector the seek time or values.
}  // namespace play
