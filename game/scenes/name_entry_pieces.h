// The name-entry screen's pieces in the loadable slot table: the movie pictures of slots 1 and 3
// (load and release), the panel of slot 2 with its phases, and the banner of slot 0.
//
// Slot routines take r3 the slot entry (its slot_state at +0x0C); per-frame routines also r4 the
// command (16 bits, 0: none) and f1 the frame step.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// r3 input (signed byte: 1 takes the players' shots, 0 only draws), f1 the vertical offset:
// the letter grid on its panel.
GUEST_DECL(name_entry_panel_draw, 8002A06C, void(int8_t input, float offset));
GUEST_DECL(scene7_movie_load_a, 8002AC60, void(uint32_t entry));
GUEST_DECL(scene7_movie_release, 8002B288, void(uint32_t entry));
GUEST_DECL(scene7_movie_load_b, 8002B2E8, void(uint32_t entry));
// The second copy of scene7_movie_release, serving slot 3.
GUEST_DECL(scene7_movie_release_b, 8002B700, void(uint32_t entry));
GUEST_DECL(name_entry_panel_frame, 8002B760, void(uint32_t entry, uint32_t command, float step));
// Slot 0 frame routine of the ranking scene: r3 entry, r4 command, f1 frame step; the banner.
GUEST_DECL(name_entry_banner_frame, 8002B894, void(uint32_t entry, uint32_t command, float step));

// slot_state of the pieces (offsets from entry +0x0C).
namespace piece_state {
inline constexpr uint32_t kTimer = 0;     // f32 piece_timer: time in the current phase
inline constexpr uint32_t kPhase = 4;     // u16 piece_phase: last command (0 idle)
inline constexpr uint32_t kTexture = 16;  // u32 piece_texture: the movie picture's handle
inline constexpr uint32_t kMovie = 20;    // u32 piece_movie: 132-byte movie record (category 8)
inline constexpr uint32_t kCleared = 24;  // bytes the loads clear
inline constexpr int32_t kMovieCategory = 8;
}  // namespace piece_state

// ---- Globals ----
inline constexpr uint32_t kNameEntryPanelIn = 0x80388928u;  // u8: 1 once the panel slid in
inline constexpr uint32_t kNameEntryNoShots = 0x80388911u;  // u8: the panel takes no shots

// ---- Image constants and strings ----
inline constexpr uint32_t kImgPieceTimerStart = 0x80389F10u;  // f32: timer at a phase start
inline constexpr uint32_t kImgPanelWait = 0x80389F44u;        // f32 K1: wait and slide time
inline constexpr uint32_t kImgPanelRest = 0x80389F4Cu;        // f32 Kd: the panel's offset
inline constexpr uint32_t kImgPanelSlide = 0x80389FA0u;       // f32 Ks: offset per time left
// Texts: the grid cell's format (one character) and the cues of the end key, a letter and the
// erase key.
inline constexpr uint32_t kImgNameEntryCellFormat = 0x80190B08u;
inline constexpr uint32_t kImgNameEntryEndCue = 0x80190B0Bu;
inline constexpr uint32_t kImgNameEntryLetterCue = 0x80190B18u;
inline constexpr uint32_t kImgNameEntryEraseCue = 0x80190B25u;
// f32 of the banner: the time after which the closing phases report the position shown, the
// full fade, the timer's rate, and the fade's rates in and out.
inline constexpr uint32_t kImgBannerDoneTime = 0x80389F5Cu;
inline constexpr uint32_t kImgBannerFull = 0x80389F70u;
inline constexpr uint32_t kImgBannerRate = 0x80389FA8u;
inline constexpr uint32_t kImgBannerFadeIn = 0x80389FACu;
inline constexpr uint32_t kImgBannerFadeOut = 0x80389FB0u;
inline constexpr uint32_t kImgScene7MovieA = 0x80190B33u, kImgScene7PictureA = 0x80190B45u;
inline constexpr uint32_t kImgScene7MovieB = 0x80190B6Au, kImgScene7PictureB = 0x80190B7Du;
}  // namespace scenes
