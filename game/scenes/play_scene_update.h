// Play scene update and play state: the per-frame state machine of the play scene over the play
// state word (active play, interlude screens, stage starts and the way out of play).
#pragma once
#include <cstdint>

#include "game/scenes/intro_scene.h"
#include "game/scenes/scene_hooks.h"
#include "runtime/decl.h"

namespace scenes {
// f1 frame time; the requested scene, 0 to stay.
GUEST_DECL(play_scene_update, 8002C47C, int32_t(float frame_time));

// play_state: s32, the play scene's state 0-10.
inline constexpr uint32_t kPlayState = 0x80388938u;
// play_timer: f32, time in the current state (zero on every state change).
inline constexpr uint32_t kPlayTimer = 0x80388940u;
// play_session_ran: u8, 1 when state 0 ran the session this frame.
inline constexpr uint32_t kPlaySessionRan = 0x80388944u;
// play_overlay_texture: u32 texture handle, 0 = none; the fade quads draw only while it is set.
inline constexpr uint32_t kPlayOverlayTexture = 0x80388948u;
// hud_refresh_pending: u8 per player; hud_refresh_delay: s32 per player, frames to wait.
inline constexpr uint32_t kHudRefreshPending = 0x80388954u;
inline constexpr uint32_t kHudRefreshDelay = 0x80388958u;
// stage_running: s8, 0 no stage module, 1 created, -1 while one is created or ended.
inline constexpr uint32_t kStageRunning = 0x8038893Cu;
// interlude_frames: u16; interlude_job_started: u8.
inline constexpr uint32_t kInterludeFrames = 0x80388960u;
inline constexpr uint32_t kInterludeJobStarted = 0x80388962u;
// play_direct_stage: u8, 1 when the stage was started directly (its end asks for scene 8).
inline constexpr uint32_t kPlayDirectStage = 0x80388930u;
// Texture handles loaded when play is left for scenes 9, 10 and 6.
inline constexpr uint32_t kPlayOutTexture = kScene9TextureA;  // scene 9's word
inline constexpr uint32_t kPlayExitTexture = 0x80388900u;
inline constexpr uint32_t kPlayMissTexture = kScene6Object;  // scene 6's word
// play_stage_boost_base: f32, the base of the guard time given back after a stage.
inline constexpr uint32_t kPlayStageBoostBase = 0x801EC650u;

// play_state_table: the dispatcher's 11-word jump table (image data).
inline constexpr uint32_t kPlayStateTable = 0x801B7120u;
inline constexpr int32_t kPlayStateCount = 11;

// stage_exclusion_rows: three s32 stage numbers per selector pair that the stage search skips
// (the stage grid's entries).
inline constexpr uint32_t kStageExclusionRowSize = 36, kStageExclusionEntrySize = 12;

// Image texts.
inline constexpr uint32_t kTextPlayBadState = 0x80190DC8u;
inline constexpr uint32_t kTextPlayAbort = 0x80190D07u;
inline constexpr uint32_t kNamePlayScreenTexture = 0x80190D37u;
inline constexpr uint32_t kFmtStageSoundFile = 0x80190D4Cu;  // one number, the stage
inline constexpr uint32_t kCueStageStart = 0x80190D62u;
inline constexpr uint32_t kTextPlayBadInterlude = 0x80190D76u;
inline constexpr uint32_t kCueStageIntro = 0x80190DADu;
inline constexpr uint32_t kCueStageRun = 0x80190DBBu;

// Job tags.
inline constexpr uint32_t kJobTagAllOut = 0x101E0259u, kJobTagInterlude = 0x101E028Cu,
                          kJobTagMiss = 0x101E02AFu, kJobTagNamedLoad = 0x101E0370u,
                          kJobTagStageCreate = 0x101E0461u, kJobTagStageEnd = 0x101E04B7u,
                          kJobTagStageUnload = 0x101E04D4u;

// Session events of session_update's result, by priority.
inline constexpr uint32_t kEventAbort = 0x8000, kEventExit = 0x10, kEventAllOut = 8,
                          kEventInterlude = 4, kEventMiss = 2, kEventCleared = 1;
// Sound slot of the stage's sound file; first leave-play cue number.
inline constexpr uint32_t kStageSoundSlot = 2, kLeavePlayCueBase = 524;

// f32 image constants of the update (by role; those it shares with the draw hook and the
// overlay are named there: zero, one, one half, the hold time, the burst and create times).
inline constexpr uint32_t kImgPlayTitleFade = 0x80389FC4u;     // state 5 fade end
inline constexpr uint32_t kImgPlayRumble = 0x80389FCCu;        // rumble amplitude
inline constexpr uint32_t kImgPlayDownTimer = 0x80389FFCu;     // a down player's +0x4D8
inline constexpr uint32_t kImgPlayHitTimer = 0x8038A000u;      // both players' +0x68 at a start
inline constexpr uint32_t kImgPlayFadeBase = 0x8038A004u;      // interlude fade: base, state 2 rate
inline constexpr uint32_t kImgPlayFadeRate = 0x8038A008u;      // interlude fade: rate
inline constexpr uint32_t kImgPlayStepMax = 0x8038A00Cu;       // largest interlude step
inline constexpr uint32_t kImgPlaySkip = 0x8038A010u;          // skip-ahead step, state 1 wait
inline constexpr uint32_t kImgPlayStageStepMax = 0x8038A018u;  // largest stage-state step
inline constexpr uint32_t kImgPlayTitleBase = 0x8038A01Cu;     // state 5 fade: base
inline constexpr uint32_t kImgPlayTitleRate = 0x8038A020u;     // state 5 fade: rate
inline constexpr uint32_t kImgPlayTitleEnd = 0x8038A024u;      // state 5 length
inline constexpr uint32_t kImgPlayBurstBefore = 0x8038A030u;   // state 6: burst's earlier bound
inline constexpr uint32_t kImgPlayIntroEnd = 0x8038A050u;      // state 6 end, state 7 fade start
// The burst: eleven cones of particles; its floats are 11 points of (x, y) from 0x80389FE4,
// then z, speed, smallest and largest angle.
inline constexpr uint32_t kPlayBurstCount = 11, kPlayBurstKind = 20, kPlayBurstParticles = 10;

// Fade quad alphas and the title lines' text.
inline constexpr int32_t kFadeInterlude = 125, kFadeFull = 255, kFadeTitle = 64, kFadeIntro = 63;
inline constexpr uint32_t kTitleFont = 4, kTitleFlags = 21;
}  // namespace scenes
