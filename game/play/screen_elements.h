// Screen-element transitions: one full-screen 2D transition at a time (a two-bar wipe or a short
// movie) with a completion callback at a fixed point inside it.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Creates the module: 1, 0 when the allocation failed, -1 when it exists.
GUEST_DECL(screen_elements_init, 800A952C, int32_t());
// r3 transition kind 1-7, r4 callback (called once at the kind's switch point) or 0: 1 started,
// -1 when one runs already or the kind has no routine, 0 without the module or for a bad kind.
GUEST_DECL(screen_transition_start, 800A97F0, int32_t(int32_t kind, uint32_t callback));
// f1 frame time: steps the running transition by it (clamped) and ends it when its routine
// says so.
GUEST_DECL(screen_element_callback_run, 800A98B8, void(float frame_time));
// Frees the module: its pictures, its open movie records and the state block.
GUEST_DECL(screen_elements_release, 800A9938, void());
// 1 while a transition runs, else 0.
GUEST_DECL(screen_transition_running, 800A9A10, int32_t());
// Element routines: r3 the state, f1 the elapsed time; 1 when the transition has ended.
GUEST_DECL(screen_element_wipe, 800A9A2C, int32_t(uint32_t state, float elapsed));
GUEST_DECL(screen_element_movie, 800A9CE4, int32_t(uint32_t state, float elapsed));

inline constexpr uint32_t kScreenElementState = 0x80388DA8u;  // the state block, 0 = none
// screen_element_kinds: the element routine of each kind 1-7 (entry 0 never read).
inline constexpr uint32_t kScreenElementKinds = 0x801C5040u;
// Names of the pictures and movies, the debug messages and the wipe's sound.
inline constexpr uint32_t kSeWipePictureName = 0x8019AFA8u;
inline constexpr uint32_t kSeMovieName0 = 0x8019AFBFu;
inline constexpr uint32_t kSeMovieName1 = 0x8019AFD8u;
inline constexpr uint32_t kSeMovieName2 = 0x8019AFECu;
inline constexpr uint32_t kSeMovieName3 = 0x8019B000u;
inline constexpr uint32_t kSeMoviePictureName = 0x8019B018u;
inline constexpr uint32_t kSeMsgBusy = 0x8019B021u;
inline constexpr uint32_t kSeMsgNoRoutine = 0x8019B05Du;
inline constexpr uint32_t kSeSoundBank = 0x8019B08Eu;
inline constexpr uint32_t kSeWipeCue = 0x8019B0A1u;
// Image constants (f32).
inline constexpr uint32_t kImgSeZero = 0x8038BA48u;     // elapsed start, quads' depth
inline constexpr uint32_t kImgSeMaxStep = 0x8038BA4Cu;  // largest frame step
inline constexpr uint32_t kImgWipeCallbackTime = 0x8038BA50u;
inline constexpr uint32_t kImgWipeEndTime = 0x8038BA54u;
inline constexpr uint32_t kImgWipeAngleScale = 0x8038BA58u;
inline constexpr uint32_t kImgWipeAngleOffset = 0x8038BA5Cu;
inline constexpr uint32_t kImgSeHalf = 0x8038BA60u;  // wipe midpoint, kinds 4 and 5 callback time
inline constexpr uint32_t kImgWipeBarPad = 0x8038BA64u;
inline constexpr uint32_t kImgWipeGreyScale = 0x8038BA68u;
inline constexpr uint32_t kImgWipeOverlayStart = 0x8038BA6Cu;
inline constexpr uint32_t kImgWipeOverlayScale = 0x8038BA70u;
inline constexpr uint32_t kImgWipeOverlayEnd = 0x8038BA74u;
inline constexpr uint32_t kImgMovie6CallbackTime = 0x8038BA80u;
inline constexpr uint32_t kImgMovie7CallbackTime = 0x8038BA84u;

// screen_element_state (584 bytes, heap category 4).
namespace screen_element_state {
inline constexpr uint32_t kSize = 0x248, kHeapCategory = 4;
inline constexpr uint32_t kKind = 0x000;          // s32 kind started last
inline constexpr uint32_t kElapsed = 0x004;       // f32
inline constexpr uint32_t kCallback = 0x008;      // u32 guest routine, 0 once called
inline constexpr uint32_t kRoutine = 0x00C;       // u32 element routine, 0 = idle
inline constexpr uint32_t kWipePicture = 0x010;   // u32 picture handle
inline constexpr uint32_t kMoviePicture = 0x014;  // u32 movie-backed picture handle
inline constexpr uint32_t kMovies = 0x018;        // kMovieCount x media_record: i for kind 4 + i
inline constexpr uint32_t kMovieCount = 4;
inline constexpr uint32_t kWords = 0x228;  // 8 x s32 set at init, read by nothing here
}  // namespace screen_element_state
}  // namespace play
