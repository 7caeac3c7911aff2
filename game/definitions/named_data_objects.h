// The named-data object: the single heap record a results display between screens is built on.
// Create opens its two movies and four textures, builds two centred caption lines, snapshots both
// players' statistics lists and compares them; the per-frame update steps its ten-state state
// machine and queues the frame's drawing; advance pushes it past its two waiting states; destroy
// releases it.
#pragma once
#include <cstdint>

#include "game/flow/attract.h"
#include "runtime/decl.h"

namespace defs {
// r3, r4, r5 selectors A, B, C (low bytes): builds the object unless one exists. Callers pass one
// non-zero selector: A after a stage, B between games, C for the session screens.
GUEST_DECL(named_data_object_create, 800947D4,
           void(uint8_t selector_a, uint8_t selector_b, uint8_t selector_c));
// f1 frame time: steps and draws the live object; 1 when there is none, else the state's done
// flag AND the caption step's result (signed byte).
GUEST_DECL(named_data_object_update, 80095498, int8_t(float frame_time));
// Moves the state machine from its waiting states 3 and 8 on (to 4 and 9), restarting both
// timers; any other state is left alone.
GUEST_DECL(named_data_object_advance, 80098C64, void());
// Releases the movies, the textures and the record; clears the pointer.
GUEST_DECL(named_data_object_destroy, 80098CC0, void());

// ---- Small-data globals ----
inline constexpr uint32_t kNamedDataObjectPtr = 0x80388D50u;   // the live object, 0: none
inline constexpr uint32_t kNamedDataObjectMark = 0x80388D54u;  // u8 announcement given
// named_data_object_more: u8, set to 1 each frame unless the last object of the progress record
// has been shown (the scene manager reads it).
inline constexpr uint32_t kNamedDataObjectMore = flow::kLoopFrameFlag;
// display_language: u8; 12 picks the second placement of the per-player text lines.
inline constexpr uint32_t kDisplayLanguage = 0x80388805u;
inline constexpr uint8_t kDisplayLanguageAlt = 12;

// ndo_state_table: the update's jump table of ten state steps (game image).
inline constexpr uint32_t kNdoStateTable = 0x801C4830u;
inline constexpr uint32_t kNdoStateCount = 10;

// ---- Image constants (f32) ----
inline constexpr uint32_t kNdoZero = 0x8038B618u;  // every timer's reset value
// Half of the centring; also the fade time of the update and the second tally wait.
inline constexpr uint32_t kNdoTextHalf = 0x8038B61Cu;
inline constexpr uint32_t kNdoTextScale = 0x8038B620u;   // text scale of the caption lines
inline constexpr uint32_t kNdoMaxStep = 0x8038B638u;     // largest frame time accepted
inline constexpr uint32_t kNdoFadeRate = 0x8038B63Cu;    // level per unit of time
inline constexpr uint32_t kNdoOne = 0x8038B640u;         // full level
inline constexpr uint32_t kNdoTick = 0x8038B644u;        // period of the count-up tick cue
inline constexpr uint32_t kNdoCountRate = 0x8038B648u;   // count-up numbers per unit of time
inline constexpr uint32_t kNdoHoldTime = 0x8038B64Cu;    // hold of state 3 (mode B)
inline constexpr uint32_t kNdoTextX = 0x8038B650u;       // per-player text: x factor
inline constexpr uint32_t kNdoTextY = 0x8038B654u;       // per-player text: y factor
inline constexpr uint32_t kNdoTallyWaitA = 0x8038B658u;  // first tally wait; text scale
inline constexpr uint32_t kNdoTextYAlt = 0x8038B65Cu;    // per-player text: second y factor
inline constexpr uint32_t kNdoFadeScale = 0x8038B660u;   // fade time to colour level
// The common column offset of player 1 (times text_layout_width).
inline constexpr uint32_t kNdoColumnOffset = 0x8038B6B4u;

// ---- Image strings ----
inline constexpr uint32_t kNdoMovieName = 0x8019A248u;
inline constexpr uint32_t kNdoMovieNameB = 0x8019A258u;
inline constexpr uint32_t kNdoMovieTextureName = 0x8019A26Du;
inline constexpr uint32_t kNdoTextureName0 = 0x8019A274u;
inline constexpr uint32_t kNdoTextureName1 = 0x8019A28Cu;
inline constexpr uint32_t kNdoTextureName2 = 0x8019A2A1u;
inline constexpr uint32_t kNdoFmtStage = 0x8019A2B1u;         // mode A title: stage number
inline constexpr uint32_t kNdoTextNoStage = 0x8019A2C7u;      // mode B title, selector A 0
inline constexpr uint32_t kNdoTextStageSuffix = 0x8019A2D9u;  // appended to the stage name
inline constexpr uint32_t kNdoTextNoCourse = 0x8019A2E2u;     // mode B subtitle, both 0
inline constexpr uint32_t kNdoFmtCourse = 0x8019A2F4u;        // mode B subtitle: course number
inline constexpr uint32_t kNdoTextScene9 = 0x8019A305u;       // mode C title in scene 9
inline constexpr uint32_t kNdoTextOther = 0x8019A314u;        // mode C title elsewhere
inline constexpr uint32_t kNdoTextModeC = 0x8019A327u;        // mode C subtitle
inline constexpr uint32_t kNdoCueBank = 0x8019A331u;          // bank of every cue of the display
inline constexpr uint32_t kNdoCueMovie = 0x8019A344u;
inline constexpr uint32_t kNdoCueTick = 0x8019A357u;
inline constexpr uint32_t kNdoCueCounted = 0x8019A363u;
inline constexpr uint32_t kNdoFmtPlayer0 = 0x8019A373u;  // per-player text lines
inline constexpr uint32_t kNdoFmtPlayer1 = 0x8019A37Cu;
inline constexpr uint32_t kNdoCueMovieB = 0x8019A385u;
inline constexpr uint32_t kNdoCueTallyItem = 0x8019A39Bu;
inline constexpr uint32_t kNdoCueTallyGrade = 0x8019A3A1u;

// ---- The record ----
namespace named_data_object {
inline constexpr uint32_t kSize = 0x1A8;
inline constexpr int32_t kHeapCategory = 4;
inline constexpr uint32_t kTimer = 0x00;       // f32 state timer
inline constexpr uint32_t kTotalTimer = 0x04;  // f32 caption clock
inline constexpr uint32_t kTimerC = 0x08;      // f32
inline constexpr uint32_t kTallyTimer = 0x0C;  // f32
inline constexpr uint32_t kStats = 0x10;       // u32[2] player_result of each player, or 0
inline constexpr uint32_t kStatsTotal = 0x18;  // f32[2] candidate_record_total of each list
inline constexpr uint32_t kCompare = 0x20;     // u8[8]: 0 none, 1 player 0, 2 player 1, 3 tie
inline constexpr uint32_t kCompareCount = 8;
inline constexpr uint32_t kState = 0x28;     // s32 state 0-9
inline constexpr uint32_t kModeC = 0x2C;     // u8 selector C
inline constexpr uint32_t kModeB = 0x2D;     // u8 selector B
inline constexpr uint32_t kTitle = 0x2E;     // char[32]
inline constexpr uint32_t kSubtitle = 0x4E;  // char[32]
inline constexpr uint32_t kLineSize = 32;
inline constexpr uint32_t kTitleX = 0x70;         // f32
inline constexpr uint32_t kSubtitleX = 0x74;      // f32
inline constexpr uint32_t kCountA = 0x78;         // u16
inline constexpr uint32_t kCountB = 0x7A;         // u16
inline constexpr uint32_t kGroupCount = 0x7C;     // u16
inline constexpr uint32_t kMovie = 0x80;          // sys::media_record of the first movie
inline constexpr uint32_t kMovieB = 0x104;        // sys::media_record of the second movie
inline constexpr uint32_t kMovieLength = 0x188;   // f32
inline constexpr uint32_t kMovieTexture = 0x18C;  // u32 texture handle
inline constexpr uint32_t kTexture = 0x190;       // u32[3] texture handles
inline constexpr uint32_t kShownFrame = 0x19C;    // s32 movie frame last attached, -1 at create
inline constexpr uint32_t kTallyIndex = 0x1A0;    // u8[2]
inline constexpr uint32_t kTallyBase = 0x1A2;     // u8[2]
inline constexpr uint32_t kTallyState = 0x1A4;    // u8[2]: 0 seek, 1 show, 2 pause, 3 finished
inline constexpr uint32_t kTallyCount = 0x1A6;    // u8[2]
inline constexpr uint32_t kTallyBytes = 8;        // the four u8[2] fields from kTallyIndex
}  // namespace named_data_object

// Tally states of a player.
inline constexpr uint8_t kTallySeek = 0, kTallyShow = 1, kTallyPause = 2, kTallyDone = 3;
// The statistics list's flag entries the tally walks.
inline constexpr uint32_t kTallyEntries = 17;
}  // namespace defs
