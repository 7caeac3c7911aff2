// The ranking scene (scene 7): enters the play's results into the ranking lists, lets each
// ranked player enter a name with the pointer and shows the positions reached.
#pragma once
#include <cstdint>

#include "game/scenes/name_entry_pieces.h"
#include "runtime/decl.h"

namespace scenes {
GUEST_DECL(ranking_scene_enter, 80028F50, void());
GUEST_DECL(ranking_scene_exit, 8002925C, void());
// Completion routine of the transition to player 1's name entry.
GUEST_DECL(ranking_scene_start_player2, 800292EC, void());
// f1 frame time in seconds; 0 to stay, 8 or 11 to request that scene.
GUEST_DECL(ranking_scene_update, 80029434, int32_t(float frame_time));

// ranking_state: u32, 0 player 0 enters a name, 1 player 0's positions are shown, 2 and 3 the
// same for player 1, 4 finished.
inline constexpr uint32_t kRankingState = 0x80388908u;
// ranking_cur_player: u8, the player served (255: none).
inline constexpr uint32_t kRankingCurPlayer = 0x8038890Eu;
// ranking_step_done: u8, set by the display routines when a shown position is finished.
inline constexpr uint32_t kRankingStepDone = 0x8038890Fu;
// ranking_name_valid: u8, 1 while the name buffer holds an accepted name.
inline constexpr uint32_t kRankingNameValid = 0x80388910u;
// ranking_committed: u8, 1 once the current player's name is committed.
inline constexpr uint32_t kRankingCommitted = kNameEntryNoShots;  // the name entry's byte
// ranking_name: char[8], at most 7 characters and a NUL; ranking_name_len: u8 its length.
inline constexpr uint32_t kRankingName = 0x80388918u;
inline constexpr uint32_t kRankingNameSize = 8;
inline constexpr uint32_t kRankingNameLen = 0x80388920u;
// ranking_timer: f32 seconds left in the phase. ranking_elapsed: f32 time since name entry began.
inline constexpr uint32_t kRankingTimer = 0x80388924u;
// ranking_aux_flag: u8, cleared at each phase start; read by the slot-2 display routine.
inline constexpr uint32_t kRankingAuxFlag = kNameEntryPanelIn;  // the name entry's byte
inline constexpr uint32_t kRankingElapsed = 0x8038892Cu;
// ranking_textures: u32[5] texture handles loaded on enter.
inline constexpr uint32_t kRankingTextures = 0x801EE818u;
inline constexpr uint32_t kRankingTextureCount = 5;
// Image constants (f32): the initial timer and elapsed time, the display time of a position
// (ranking_show_time) and the input threshold.
inline constexpr uint32_t kRankingTimerStart = 0x80389F08u;
inline constexpr uint32_t kRankingElapsedStart = 0x80389F0Cu;
inline constexpr uint32_t kRankingShowTime = kImgPieceTimerStart;  // the pieces' constant
inline constexpr uint32_t kRankingInputThreshold = 0x80389F14u;
// Image data: four forbidden words of 8 bytes each; the name truncation byte.
inline constexpr uint32_t kRankingForbiddenWords = 0x801B6C88u;
inline constexpr uint32_t kRankingForbiddenWordSize = 8, kRankingForbiddenWordCount = 4;
inline constexpr uint32_t kRankingNameCut = 0x801EE208u;
// Image texts: the sound bank with the enter and exit cues, the five texture names and the
// debug text of an unknown state.
inline constexpr uint32_t kRankingBank = 0x80190A30u;
inline constexpr uint32_t kRankingEnterCue = 0x80190A43u;
inline constexpr uint32_t kRankingExitCue = 0x80190AC3u;
inline constexpr uint32_t kRankingTexture0 = 0x80190A4Bu;
inline constexpr uint32_t kRankingTexture1 = 0x80190A6Au;
inline constexpr uint32_t kRankingTexture2 = 0x80190A7Du;
inline constexpr uint32_t kRankingTexture3 = 0x80190A90u;
inline constexpr uint32_t kRankingTexture4 = 0x80190AA6u;
inline constexpr uint32_t kRankingUnknownStateText = 0x80190AD1u;
}  // namespace scenes
