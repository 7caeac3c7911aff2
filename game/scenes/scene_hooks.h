// Scene hooks of scenes 9, 12, 8 and 10: the enter, update and exit hooks that the scene table
// holds for those scenes. Update hooks take the frame time and return the requested scene.
#pragma once
#include <cstdint>

#include "game/system/resource_records.h"
#include "runtime/decl.h"

namespace scenes {
// Sets scene9_state to 11 (the way out of scene 9).
GUEST_DECL(scene9_finish, 80027854, void());
GUEST_DECL(scene9_enter, 80027860, void());
GUEST_DECL(scene9_update, 8002789C, int32_t(float frame_time));
GUEST_DECL(scene9_exit, 80028010, void());
// Empty.
GUEST_DECL(scene12_enter, 800280C8, void());
GUEST_DECL(scene12_update, 800280CC, int32_t(float frame_time));
GUEST_DECL(scene8_enter, 80028200, void());
GUEST_DECL(scene8_update, 800282BC, int32_t(float frame_time));
GUEST_DECL(scene8_exit, 80028464, void());
// Completion routine of scene 10's transition: sets the block's transition flag.
GUEST_DECL(scene8_helper, 80028498, void());
GUEST_DECL(scene10_enter, 800284B0, void());
GUEST_DECL(scene10_update, 80028784, int32_t(float frame_time));
GUEST_DECL(scene10_exit, 80028ED0, void());

// ---- Scene 9 (small data) ----
inline constexpr uint32_t kScene9TextureA = 0x803888D0u;  // u32 texture handle
inline constexpr uint32_t kScene9TextureB = 0x803888D4u;  // u32 texture handle (the movie)
inline constexpr uint32_t kScene9FlagA = 0x803888D8u;     // u8: 1 once the clock is started
inline constexpr uint32_t kScene9State = 0x803888DCu;     // u32 step; 11 = leave
inline constexpr uint32_t kScene9FlagB = 0x803888E0u;     // u8
inline constexpr uint32_t kScene9Timer = 0x803888E4u;     // f32 time in the step
inline constexpr uint32_t kScene9Substep = 0x803888E8u;   // u32: 0 first frame, 1 set up, 2 later
// The resource descriptor of scene 9's movie (layout of the shared resource descriptor).
inline constexpr uint32_t kScene9Descriptor = 0x801EE6F8u;
// The stopwatch record of scene 9's sequence.
inline constexpr uint32_t kScene9Stopwatch = 0x801EE77Cu;
// Image constants (f32): the timer's start, the descriptor's two floats, the two step times.
inline constexpr uint32_t kScene9TimerStart = 0x80389E80u;
inline constexpr uint32_t kScene9DescFrameTime = 0x80389E84u;
inline constexpr uint32_t kScene9DescFrameRate = 0x80389E88u;
inline constexpr uint32_t kScene9ShowTime = 0x80389E9Cu;
inline constexpr uint32_t kScene9EndTime = 0x80389EA0u;
// Image texts: the movie resource names (with / without the first flag), the sound bank and
// its cue.
inline constexpr uint32_t kScene9ResourceA = 0x80190870u;
inline constexpr uint32_t kScene9ResourceB = 0x80190895u;
inline constexpr uint32_t kScene9Bank = 0x801908B6u;
inline constexpr uint32_t kScene9Cue = 0x801908C9u;
// The movie resource descriptor's fields.
namespace movie_descriptor {
inline constexpr uint32_t kKind = 0x04;                                // u32
inline constexpr uint32_t kHeight = 0x08;                              // u16
inline constexpr uint32_t kWidth = 0x0A;                               // u16
inline constexpr uint32_t kFrameRate = sys::media_record::kFrameRate;  // f32
inline constexpr uint32_t kFrameTime = sys::media_record::kFrameTime;  // f32
// u32 non-zero while open; cleared when the texture is dropped.
inline constexpr uint32_t kOpen = sys::media_record::kOpen;
inline constexpr uint32_t kHook = 0x3C;  // u32 release hook
}  // namespace movie_descriptor

// ---- Scene 12 ----
inline constexpr uint32_t kScene12Timer = 0x803888F0u;  // f32
inline constexpr uint32_t kScene12TextY = 0x80389EB8u;  // f32 image constant
// Image texts shown one after another.
inline constexpr uint32_t kScene12Text0 = 0x80190908u;
inline constexpr uint32_t kScene12Text1 = 0x80190922u;
inline constexpr uint32_t kScene12Text2 = 0x8019094Au;

// ---- Scene 8 ----
inline constexpr uint32_t kScene8Texture = 0x803888F8u;  // u32 texture handle
inline constexpr uint32_t kScene8Timer = 0x803888FCu;    // f32
// Image constants (f32): zero (start and reset), the text's x and y factors, the skip
// threshold, the end time.
inline constexpr uint32_t kScene8Zero = 0x80389EC8u;
inline constexpr uint32_t kScene8TextX = 0x80389ECCu;
inline constexpr uint32_t kScene8TextY = 0x80389ED0u;
inline constexpr uint32_t kScene8SkipFrom = 0x80389ED4u;
inline constexpr uint32_t kScene8End = 0x80389ED8u;
// Image texts: the sound cue (bank as scene 9's) and the waiting text.
inline constexpr uint32_t kScene8Cue = 0x8019098Fu;
inline constexpr uint32_t kScene8Text = 0x80190999u;

// ---- Scene 10 ----
// scene10_block: the scene's 168-byte heap block, or 0.
inline constexpr uint32_t kScene10Block = 0x80388904u;
// `scene10_block`: 168 bytes.
namespace scene10_block {
inline constexpr uint32_t kSize = 168;
inline constexpr uint32_t kState = 0x00;       // u32 0-6
inline constexpr uint32_t kTimer = 0x04;       // f32 step timer
inline constexpr uint32_t kHelperFlag = 0x10;  // u8 set by scene8_helper
inline constexpr uint32_t kStopwatch = 0x14;   // `stopwatch` record
inline constexpr uint32_t kDescriptor = 0x20;  // sys::media_record: the movie's descriptor
inline constexpr uint32_t kTexture = 0xA4;     // u32 texture handle
}  // namespace scene10_block
// The state handler table of the image (4-byte entries, states 0-6).
inline constexpr uint32_t kScene10StateTable = 0x801B6C30u;
// Image constants (f32).
inline constexpr uint32_t kScene10DescFrameTime = 0x80389EE0u;
inline constexpr uint32_t kScene10DescFrameRate = 0x80389EE4u;
inline constexpr uint32_t kScene10MovieTime = 0x80389EE8u;
inline constexpr uint32_t kScene10TimerStart = 0x80389EECu;
inline constexpr uint32_t kScene10VoiceTime = 0x80389EF0u;
inline constexpr uint32_t kScene10FrameRate = 0x80389EF4u;
inline constexpr uint32_t kScene10FadeTime = 0x80389EF8u;
inline constexpr uint32_t kScene10RollStep = 0x80389EFCu;
inline constexpr uint32_t kScene10EndTime = 0x80389F00u;
// Image texts: the movie resource, its texture, the sound bank and the two cues.
inline constexpr uint32_t kScene10Resource = 0x801909A8u;
inline constexpr uint32_t kScene10TextureName = 0x801909C8u;
inline constexpr uint32_t kScene10Bank = 0x801909D4u;
inline constexpr uint32_t kScene10CueA = 0x801909E7u;
inline constexpr uint32_t kScene10CueB = 0x801909F7u;
}  // namespace scenes
