// Glyph lookup and font metrics over a loaded font archive: the next character of a string in
// the font's encoding, the glyph that shows it (through the code maps, with the alternate glyph
// as the fallback) located on the kept sheets, and the font's metrics.
//
// Every routine takes an object that font_res_load has filled. An object whose load failed
// (no font information), or 0, is a font without glyphs: every glyph is empty (all fields 0,
// no sheet) and the metrics are 0; characters are still read in its encoding.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace text {
// r3 a code map body, r4 a code within its range: the glyph index, or 0xFFFF.
GUEST_DECL(font_code_map_lookup, 80169E18, uint32_t(uint32_t map, uint32_t code));
// r3 font object, r4 glyph index in the file's numbering, r5 a font_glyph_info to fill.
GUEST_DECL(font_glyph_info_fill, 80169EF0, void(uint32_t object, uint32_t glyph, uint32_t info));
// r3 string, r4 the u16 that receives the code: the bytes consumed by one UTF-8 sequence.
GUEST_DECL(utf8_read_char, 8016A08C, uint32_t(uint32_t string, uint32_t code));
// r3 font object, r4 string, r5 the u16 that receives the code: the string after the character.
GUEST_DECL(font_read_char, 8016A1AC, uint32_t(uint32_t object, uint32_t string, uint32_t code));
// r3 font object, r4 string, r5 a font_glyph_info to fill: the string after the character (the
// string itself at its terminator).
GUEST_DECL(font_find_glyph, 8016A33C, uint32_t(uint32_t object, uint32_t string, uint32_t info));
// r3 font object, r4 a font_metrics record to fill.
GUEST_DECL(font_get_metrics, 8016A444, void(uint32_t object, uint32_t metrics));
// r3 font object: its character encoding.
GUEST_DECL(font_get_flag, 8016A4B0, uint32_t(uint32_t object));
// r3 font object, r4 the new encoding: the previous one.
GUEST_DECL(font_set_flag, 8016A4B8, uint32_t(uint32_t object, uint8_t encoding));

// Character encodings (the font object's byte +16); 4 and above read nothing.
inline constexpr uint32_t kEncodingUtf8 = 0, kEncodingUtf16 = 1, kEncodingShiftJis = 2,
                          kEncodingCodePage = 3;

// What font_find_glyph tells of a glyph (20 bytes).
namespace font_glyph_info {
// u32 sheet, u8 left, u8 width, u8 advance, u8 cell height, u32 format, u16 sheet width, u16 sheet
// height, u16 cell x, u16 cell y.
inline constexpr uint32_t kSize = 20, kSheet = 0, kLeft = 4, kWidth = 5, kAdvance = 6,
                          kCellHeight = 7, kFormat = 8, kSheetWidth = 12, kSheetHeight = 14,
                          kCellX = 16, kCellY = 18;
}  // namespace font_glyph_info
// What font_get_metrics tells of a font (14 bytes; byte 9 is not written).
namespace font_metrics {
// u8 width, u8 height, u8 metric, u8 ascent, u8 descent, u8 metric, u8 line feed, u8 cell width,
// u8 cell height, u16 sheet width, u16 sheet height.
inline constexpr uint32_t kSize = 14, kWidth = 0, kHeight = 1, kSheetMetricB = 2, kAscent = 3,
                          kDescent = 4, kSheetMetricA = 5, kLineFeed = 6, kCellWidth = 7,
                          kCellHeight = 8, kSheetWidth = 10, kSheetHeight = 12;
}  // namespace font_metrics
}  // namespace text
