// Play scene enter and draw hooks: the set-up of the play scene (scene 5) and its per-frame
// drawing: the world pass (instance tables, node, effect lists), the two timed title cards with
// the current stage's name, and the popups and status display.
#pragma once
#include <cstdint>

#include "game/scenes/play_scene_update.h"
#include "game/scenes/shared_resources.h"
#include "game/scenes/stage_table.h"
#include "runtime/decl.h"

namespace scenes {
// Clears the play state and the current stage, sets up the stage list and plays the opening
// cue of the selected game.
GUEST_DECL(play_scene_enter, 8002BDF8, void());
// f1 frame time: the stage title of title card 6: its cue and rumble as the card begins, the
// stage number text while it shows, the closing cue.
GUEST_DECL(play_title_texts_step, 8002BE74, void(float frame_time));
// Draws one frame of the play scene (after the update hook), by play_scene_state.
GUEST_DECL(play_scene_draw, 8002DCFC, void());

// The selected game's opening cue (its per-selector record's cue word). Selectors outside the
// game's range (-1 after the session end) name no record, and no cue is played.
void play_selector_cue(Ctx* c);
// The set-up the enter hook and both play modes run: play state and current stage cleared, the
// stage list set up, the selected game's cue.
void play_scene_setup(Ctx* c);

// play_scene_state: s32, 0 after enter (the update hook's play state).
inline constexpr uint32_t kPlaySceneState = kPlayState;
inline constexpr uint32_t kPlaySceneTimer = kPlayTimer;          // f32: time of title cards 6, 7
inline constexpr uint32_t kPlayDrawWorldFlag = kPlaySessionRan;  // s8: 1 = world pass in any state
inline constexpr uint32_t kPlayStatusHiddenFlag =
    kPlayDirectStage;                                        // s8: non-zero hides the status
inline constexpr uint32_t kPlayDrawListAFlag = 0x80388171u;  // s8: instance table A is drawn
// play_draw_node_flag / play_draw_node: the shared resource set's flag and node.
inline constexpr uint32_t kPlayDrawNodeFlag = kSharedResourcesEnabled;
inline constexpr uint32_t kPlayDrawNode = kSharedResourceRecord;
// play_panel_record: the title panel's texture, 0 = no panel. The play scene's preload stores the
// handle of its second fixed texture here (play_texture_c), and the panel is drawn with it: the
// word is the texture handle itself, not a record holding one (a handle is an entry number of
// the texture manager, which names no guest memory).
inline constexpr uint32_t kPlayPanelRecord = 0x80388950u;

// The play states the draw hook tells apart.
inline constexpr int32_t kPlayStateEnter = 0, kPlayStateOverlay = 5, kPlayStateCardIn = 6,
                         kPlayStateCardOut = 7, kPlayStateBlank = 9;

// Fields of session_state (play::kSessionState) that hide the status display when non-zero.
namespace play_session_view {
inline constexpr uint32_t kStatusHoldByte = 0xC4;  // u8
inline constexpr uint32_t kStatusHoldWord = 0xDC;  // u32
// Fields the update writes: two u16 interlude words cleared for state 1, the stage count
// (u8, one more per stage start) and the stage-started byte.
inline constexpr uint32_t kInterludeA = 0xA0, kInterludeB = 0xA4;    // u16
inline constexpr uint32_t kStageCount = 0xD7, kStageStarted = 0xE6;  // u8
}  // namespace play_session_view

// Image data: the sound bank of the play scene's cues.
inline constexpr uint32_t kPlaySoundBank = 0x80190C93u;
// The stage title: its format (one number, the stage), its opening and closing cues.
// (The ranges first words are the play scenes texture names and the bank: the format lies
// after them.)
inline constexpr uint32_t kFmtPlayTitle = 0x80190CC0u;
inline constexpr uint32_t kCuePlayTitle = 0x80190CE0u;
inline constexpr uint32_t kCuePlayTitleEnd = 0x80190CF0u;
// The title's state in the game record's play-scene words: +0x58 the state (0 waiting for card
// 6, 1 shown, 2 done), +0x5C its time (f32).
inline constexpr uint32_t kPlayTitleShown = 1, kPlayTitleDone = 2;
// f32 constants of the draw hook (title-card times, factors and positions).
inline constexpr uint32_t kImgPlayCa = 0x8038A028u;  // card: end of the panel slide
inline constexpr uint32_t kImgPlayCb = 0x8038A048u;  // card 6: start of the panel fade in
inline constexpr uint32_t kImgPlayCc = 0x80389FC0u;  // one (panel rest position, text scale)
inline constexpr uint32_t kImgPlayCd = 0x80389FC8u;  // card 6: end of the fade in
inline constexpr uint32_t kImgPlayCe = 0x8038A068u;  // card 6: alpha per second
inline constexpr uint32_t kImgPlayCf = 0x8038A06Cu;  // card 6: end of the fade out
inline constexpr uint32_t kImgPlayCg = 0x8038A04Cu;  // card 6: end of the caption slide
inline constexpr uint32_t kImgPlayCh = 0x8038A014u;  // caption slide per second
inline constexpr uint32_t kImgPlayCi = 0x8038A040u;  // caption height factor
inline constexpr uint32_t kImgPlayCj = 0x80389FE4u;  // one half (card 7's length, centre)
inline constexpr uint32_t kImgPlayCk = 0x8038A03Cu;  // caption x factor
inline constexpr uint32_t kImgPlayCl = 0x80389FD4u;  // zero
inline constexpr uint32_t kImgPlayCp = 0x8038A070u;  // card 6: particle time step
// The caption's quad colours and text: screen font 4 in white, flags 21.
inline constexpr uint32_t kPlayCaptionQuadColour = 0x80u << 24;  // half-transparent black
inline constexpr uint32_t kPlayCaptionFont = 4, kPlayCaptionFlags = 21;
}  // namespace scenes
