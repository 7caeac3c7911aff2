// The intro scene (scene 6): presents the chosen entry before play with a named-data object and a
// sound cue while a job resets the play session, then moves on to the ranking or the play scene.
#pragma once
#include <cstdint>

#include "game/play/session.h"
#include "runtime/decl.h"

namespace scenes {
// Completion routine of the transition to the ranking: asks for scene 7 and stops the sounds.
GUEST_DECL(scene6_finish, 800303DC, void());
GUEST_DECL(intro_scene_enter, 80030404, void());
// f1 frame time; the requested scene (0 to stay).
GUEST_DECL(scene6_update, 800304E0, int32_t(float frame_time));
GUEST_DECL(intro_scene_exit, 8003089C, void());

// scene6_next_scene: u32, what phase 1 returns (7 once scene6_finish ran).
inline constexpr uint32_t kScene6NextScene = 0x80388970u;
// scene6_object, scene6_object2: the two named-data objects (0 when absent).
inline constexpr uint32_t kScene6Object = 0x80388974u;
inline constexpr uint32_t kScene6Object2 = 0x80388978u;
// scene6_time: f32 time in the phase, seconds. scene6_phase: u32 0-3.
inline constexpr uint32_t kScene6Time = 0x8038897Cu;
inline constexpr uint32_t kScene6Phase = 0x80388980u;
// scene6_skip_lock: u8, the session's session_reset_idle byte (1: no session reset under way).
// Phase 0 ends only while it is non-zero: the reset the enter hook starts holds the scene.
inline constexpr uint32_t kScene6SkipLock = play::kSessionResetIdle;
// Image constants (f32): the phase start time, the frame-time cap, the fade coefficients K2 and
// K1, the fade end, the end of phase 0 and the fade factor of phase 2.
inline constexpr uint32_t kScene6PhaseStart = 0x8038A110u;
inline constexpr uint32_t kScene6FrameCap = 0x8038A114u;
inline constexpr uint32_t kScene6FadeBase = 0x8038A118u;
inline constexpr uint32_t kScene6FadeSlope = 0x8038A11Cu;
inline constexpr uint32_t kScene6FadeEnd = 0x8038A120u;
inline constexpr uint32_t kScene6Phase0End = 0x8038A124u;
inline constexpr uint32_t kScene6Phase2Fade = 0x8038A128u;
// Image text: the sound bank of the entries' presentation cues.
inline constexpr uint32_t kScene6CueBank = 0x80191010u;
// The cue of the extra entry; the nine grid entries follow it, column-major.
inline constexpr uint32_t kScene6CueExtra = 524;
// Job word of the session reset started on entering the scene.
inline constexpr uint32_t kScene6ResetJob = 0x1020004Du;
}  // namespace scenes
