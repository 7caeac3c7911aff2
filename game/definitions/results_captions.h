// The caption step of the named-data object: types its two caption lines out one after the other
// in one place with a click every two characters, holds and fades them, and gives the running
// scene's announcement once per phase.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace defs {
// 1 when the caption sequence is finished, else 0.
GUEST_DECL(named_data_object_caption_step, 80096E90, uint32_t());

// named_data_object_click_count: u8 character count at the last typing click; never reset.
inline constexpr uint32_t kNamedDataObjectClickCount = 0x80388D55u;

// ---- Image constants (f32) ----
inline constexpr uint32_t kCaptionCloseEnd = 0x8038B6BCu;   // T6: closing fade ends
inline constexpr uint32_t kCaptionCloseFade = 0x8038B6C0u;  // F2
inline constexpr uint32_t kCaptionTypeEnd = 0x8038B6C4u;    // T1: title typed
inline constexpr uint32_t kCaptionTypeRate = 0x8038B6C8u;   // R: characters per unit of time
inline constexpr uint32_t kCaptionFadeEnd = 0x8038B6CCu;    // T3: title faded
inline constexpr uint32_t kCaptionSubEnd = 0x8038B6D0u;     // T4: subtitle typed
inline constexpr uint32_t kCaptionDone = 0x8038B6D4u;       // T5: sequence finished
inline constexpr uint32_t kCaptionY = 0x8038B6D8u;          // y factor (times text_layout_height)
// T2 is the update's hold time (kNdoHoldTime), F1 its fade scale (kNdoFadeScale).

// ---- Image strings: cue names (bank kNdoCueBank) ----
inline constexpr uint32_t kCaptionCueScene10 = 0x8019A414u;
inline constexpr uint32_t kCaptionCueScene9 = 0x8019A426u;
inline constexpr uint32_t kCaptionCuePlay3 = 0x8019A435u;
inline constexpr uint32_t kCaptionCueClick = 0x8019A448u;

// Announcer sound numbers.
inline constexpr uint32_t kCaptionVoiceCourse = 771, kCaptionVoiceCourseEnd = 781;
inline constexpr uint32_t kCaptionVoiceStage = 765, kCaptionVoiceStageBase = 730;
inline constexpr uint32_t kCaptionVoiceCleared = 766;
inline constexpr uint32_t kCaptionFont = 1, kCaptionFlags = 20, kCaptionChars = 31;
}  // namespace defs
