// Bitmap-font text: an 8-byte bitmap_font owns one font loaded from the game's font archive;
// strings are measured, wrapped and drawn in it as one textured quad per character.
//
// Strings are read from a copy of at most 255 bytes (longer ones are cut there). A font whose
// object could not be allocated or loaded measures every string as the origin width and draws
// nothing.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace text {
// r3 an allocated bitmap_font, r4 a name (only its length is taken), r5 language index (5
// selects Shift-JIS); loads the font into it and returns it.
GUEST_DECL(font_select, 800458C4, uint32_t(uint32_t font, uint32_t name, int32_t language));
// r3 bitmap_font or 0, r4 delete flag: releases the loaded font, frees the object when the
// flag is positive; returns r3.
GUEST_DECL(text_free, 800459CC, uint32_t(uint32_t font, int16_t delete_flag));
// r3 size in bytes; a block of the general heap category, 0 on failure.
GUEST_DECL(text_alloc, 80045A30, uint32_t(uint32_t size));
// r3 bitmap_font, r4 string, r5 bytes to measure or -1 for all, f1 scale, f2 fixed advance
// (used when above the origin): f1 = the width of the widest line.
GUEST_DECL(text_measure, 80045A54,
           float(uint32_t font, uint32_t string, int32_t count, float scale, float advance));
// r3 bitmap_font, r4 string, f1 scale: f1 = the height of the block of lines.
GUEST_DECL(text_char_metrics, 80045BE8, float(uint32_t font, uint32_t string, float scale));
// r3 bitmap_font, r4 output (as long as the source, plus the terminator), r5 source, r6 most
// characters a line or -1, r7 widest line or -1, f1 scale, f2 fixed advance: copies the source
// with line feeds in place of the spaces or tabs after which a line grew too long.
GUEST_DECL(text_layout, 80045CB4,
           void(uint32_t font, uint32_t out, uint32_t source, int32_t max_chars, int32_t max_width,
                float scale, float advance));
// r3 bitmap_font, r4 string, r5/r6 centre horizontally/vertically when non-zero, r7-r10 red,
// green, blue, alpha, f1-f3 x, y, z, f4/f5 horizontal/vertical scale, f6 fixed advance (a
// ninth word on the caller's stack is not used): draws the string's lines.
GUEST_DECL(text_draw, 80045E38,
           void(uint32_t font, uint32_t string, uint32_t centre_x, uint32_t centre_y, uint8_t red,
                uint8_t green, uint8_t blue, uint8_t alpha, float x, float y, float z, float sx,
                float sy, float advance));
// r4 font_glyph_info, r6-r9 red, green, blue, alpha, f1-f3 x, y, z, f4/f5 scales: one glyph
// quad into the graphics FIFO (r3 and r5 are not read).
GUEST_DECL(text_emit_glyphs, 800463E4,
           void(uint32_t unused_a, uint32_t glyph, uint32_t unused_b, uint8_t red, uint8_t green,
                uint8_t blue, uint8_t alpha, float x, float y, float z, float sx, float sy));

// The font archive every bitmap_font loads (game data).
inline constexpr uint32_t kFontArchive = 0x801B79E0u;
// Image constants: the origin (start of width sums, threshold of fixed advances, LOD values),
// the centring factor (single) and the line-centring factor (double).
inline constexpr uint32_t kBtOrigin = 0x8038A4E0u;
inline constexpr uint32_t kBtCentre = 0x8038A4F0u;
inline constexpr uint32_t kBtCentreLine = 0x8038A4F8u;
// The format that copies a string (one string argument) and the line delimiters of text_draw.
inline constexpr uint32_t kTextCopyFormat = 0x80192C94u;
inline constexpr uint32_t kTextLineDelimiters = 0x80192CCDu;
inline constexpr uint32_t kTextCopySize = 256;

// `bitmap_font`: 8 bytes.
namespace bitmap_font {
inline constexpr uint32_t kSize = 8, kObject = 0, kEncoding = 4;  // u32 font_res_object, u32
}
inline constexpr int32_t kShiftJisLanguage = 5;
}  // namespace text
