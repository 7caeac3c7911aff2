// The text roll: eight caption pages, then a scrolling list of lines, drawn through the screen
// text queue.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// Starts the roll at its first caption page and plays the start cue.
// (Also known as camera_sound_cue_a.)
GUEST_DECL(text_roll_start, 8001DA08, void());
// f1 scroll offset: queues the visible lines of the list; 1 when the last line is at or above
// the top, else 0.
GUEST_DECL(text_roll_draw, 8001DA4C, uint32_t(float offset));
// f1 frame step: advances the roll; 1 when the list has finished, else 0.
// (Also known as camera_view_update.)
GUEST_DECL(text_roll_step, 8001DBE0, uint32_t(float step));
// Plays the stop cue. (Also known as camera_sound_cue_b.)
GUEST_DECL(text_roll_stop, 8001DEBC, void());

// `text_roll_phase` (byte): 0-7 caption page, 8 and above the scrolling list.
inline constexpr uint32_t kTextRollPhase = 0x80388820u;
// `text_roll_timer` (f32): time in the current phase.
inline constexpr uint32_t kTextRollTimer = 0x80388824u;
// `text_roll_captions`: 16 texts of 25 bytes; page p uses entries 2p and 2p + 1.
inline constexpr uint32_t kTextRollCaptions = 0x801B5E78u;
inline constexpr uint32_t kTextRollCaptionSize = 25;
// `text_roll_lines`: 203 entries of 12 bytes (+4 text, +8 style byte).
inline constexpr uint32_t kTextRollLines = 0x801B6008u;
namespace text_roll_line {
inline constexpr uint32_t kText = 4, kStyle = 8, kSize = 12;  // u32 text, u8 style
}  // namespace text_roll_line
inline constexpr uint32_t kTextRollLineCount = 203;

// Strings of the game image: the sound bank of both cues, the start and stop cues, and the
// title formats for a title choice byte of 0 and of not 0.
inline constexpr uint32_t kTextRollBankName = 0x8018FFC8u;
inline constexpr uint32_t kTextRollStartCue = 0x8018FFDBu;
inline constexpr uint32_t kTextRollStopCue = 0x80190010u;
inline constexpr uint32_t kTextRollTitleFormat0 = 0x8018FFFDu;
inline constexpr uint32_t kTextRollTitleFormat1 = 0x8018FFE9u;

// Image constants (single floats) by role.
inline constexpr uint32_t kImgRollStart = 0x80389B98u;     // timer start, list top, fourth value
inline constexpr uint32_t kImgRollCaptionX = 0x80389B9Cu;  // also y of the second caption line
inline constexpr uint32_t kImgRollCaptionY1 = 0x80389BA0u;
inline constexpr uint32_t kImgRollSpeed = 0x80389BA4u;  // also size of the first caption line
inline constexpr uint32_t kImgRollCaptionSize2 = 0x80389BA8u;
inline constexpr uint32_t kImgRollBottom = 0x80389BACu;  // list bottom and start position
inline constexpr uint32_t kImgRollSpaceStyled = 0x80389BB0u;
inline constexpr uint32_t kImgRollSpaceNormal = 0x80389BB4u;  // also normal x, top fade zone
inline constexpr uint32_t kImgRollListFade = 0x80389BB8u;
inline constexpr uint32_t kImgRollBottomFade = 0x80389BBCu;
inline constexpr uint32_t kImgRollStyledX = 0x80389BC0u;
inline constexpr uint32_t kImgRollLineSize = 0x80389BC4u;
inline constexpr uint32_t kImgRollFadeInEnd = 0x80389BC8u;  // also the title size
inline constexpr uint32_t kImgRollCaptionFade = 0x80389BCCu;
inline constexpr uint32_t kImgRollFadeOutStart = 0x80389BD0u;
inline constexpr uint32_t kImgRollFadeOutEnd = 0x80389BD4u;
inline constexpr uint32_t kImgRollTitleY = 0x80389BD8u;
inline constexpr uint32_t kImgRollPageTime = 0x80389BDCu;
inline constexpr uint32_t kImgRollScrollSpeed = 0x80389BE0u;
}  // namespace math
