// Screen fonts and the screen text queue: five fixed screen fonts (a glyph texture and a
// metrics file each, loaded once at start-up) and a queue of at most 64 formatted texts that
// every module fills with printf-style calls and the 2D overlay pass draws (screen_text_draw.h).
//
// A character is an unsigned byte; 32..159 use glyph c - 32, every other value glyph 0 (the
// space). Colours are passed as 0xAARRGGBB. All records are big-endian guest memory.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace text {
// r3 font index: loads the font's glyph texture and metrics file into its record. 1 loaded;
// 0 when loading failed (the record is cleared); -1 for an index above 4 or a font already
// loaded.
GUEST_DECL(screen_font_load, 800A7140, int32_t(uint32_t font));
// Clears the fonts and the queue and loads the five fonts; returns 1.
GUEST_DECL(screen_text_init, 800A8278, uint32_t());
// f1 time step (the frame time): ages the timed texts, drops the spent ones and compacts the
// queue.
GUEST_DECL(screen_text_clear, 800A82F4, void(float time_step));
// Queues a text: r3 font, r4 colour, r5 flags, r6 text, f1 x, f2 y, f3 angle, f4 sx, f5 sy,
// f6 time; 1 added, 0 queue full, -1 font index above 4 or text 0.
GUEST_DECL(screen_text_queue_add, 800A85B0,
           int32_t(uint32_t font, uint32_t colour, uint32_t flags, uint32_t text, float x, float y,
                   float angle, float sx, float sy, float time));
// Queues a text: r3 font, r4 colour 0xAARRGGBB, r5 flags, r6 format, f1 x, f2 y, f3 angle,
// f4 sx, f5 sy, f6 time, then the format's arguments; 1 added, 0 queue full, -1 bad font/text.
GUEST_DECL(screen_printf_b, 800A8738,
           int32_t(uint32_t font, uint32_t colour, uint32_t flags, uint32_t format, float x,
                   float y, float angle, float sx, float sy, float time, ...));
// Queues a text in the current font and colour, unscaled, for one draw: r3 format, f1 x, f2 y,
// then the format's arguments; the result of the add.
GUEST_DECL(screen_printf_c, 800A8844, int32_t(uint32_t format, float x, float y, ...));
// Queues a text: r3 font, r4 colour, r5 flags, r6 format, f1 x, f2 y, f3 scale, f4 time, then
// the format's arguments; the result of the add (1, 0 queue full, -1 bad font or text).
GUEST_DECL(screen_printf, 800A8934,
           int32_t(uint32_t font, uint32_t colour, uint32_t flags, uint32_t format, float x,
                   float y, float scale, float time, ...));
// r3 font index: the font screen_printf_c uses (0 for an index above 4).
GUEST_DECL(screen_text_set_font, 800A8A78, void(uint32_t font));
// f1 = the font's cell height (the origin constant for a font index above 4).
GUEST_DECL(screen_font_get_a, 800A8A90, float(uint32_t font));
// f1 = the font's cell width (the origin constant for a font index above 4).
GUEST_DECL(screen_font_get_b, 800A8AB8, float(uint32_t font));
// r3 character (low byte), r4 font: the glyph's advance truncated toward zero; 0 for a bad font.
GUEST_DECL(screen_font_get_c, 800A8AE0, int32_t(uint8_t character, uint32_t font));
// r3 string, r4 font: the sum of the truncated advances of at most 128 characters; 0 for a
// null string or a bad font.
GUEST_DECL(screen_text_width, 800A8B74, int32_t(uint32_t string, uint32_t font));

// ---- Fonts ----------------------------------------------------------------------------------
// screen_font: five records, font i at kScreenFont + screen_font::kSize * i.
inline constexpr uint32_t kScreenFont = 0x802E2258u;
inline constexpr uint32_t kScreenFontCount = 5;
// `screen_font`: 3,596 bytes.
namespace screen_font {
inline constexpr uint32_t kTexture = 0;      // u32 texture handle of the glyph texture, 0: none
inline constexpr uint32_t kCellHeight = 4;   // f32 height of every glyph quad
inline constexpr uint32_t kCellWidth = 8;    // f32 unit of the horizontal shadow offset
inline constexpr uint32_t kFontGlyphs = 12;  // kGlyphCount x screen_glyph: font_glyphs
inline constexpr uint32_t kGlyphCount = 128;
inline constexpr uint32_t kSize = 3596;
}  // namespace screen_font
namespace screen_glyph {                      // seven f32
inline constexpr uint32_t kT0 = 0, kT1 = 4;   // f32 texture t of the top and bottom edges
inline constexpr uint32_t kS0 = 8, kS1 = 12;  // f32 texture s of the left and right edges
inline constexpr uint32_t kBearing = 16;      // f32 x of the quad's left edge from the pen
inline constexpr uint32_t kWidth = 20;        // f32 width of the quad
inline constexpr uint32_t kTrailing = 24;     // f32 space after the quad
inline constexpr uint32_t kSize = 28;
}  // namespace screen_glyph
// The glyph record of a character in a font record.
constexpr uint32_t screen_glyph_of(uint32_t font_record, uint8_t ch) {
  uint32_t g = ch >= 32 && ch <= 159 ? ch - 32u : 0u;
  return font_record + screen_font::kFontGlyphs + screen_glyph::kSize * g;
}

// The metrics file: one record per glyph, glyph 0 first, four signed 16-bit little-endian
// values each; bytes after the last record are not read. The texture holds the glyphs in 8 rows
// of 16.
namespace screen_font_metrics {
inline constexpr uint32_t kLeft = 0;  // s16 x of the glyph's left edge in the texture, texels
inline constexpr uint32_t kBearing = 2, kWidth = 4, kTrailing = 6;  // s16
inline constexpr uint32_t kRecordSize = 8;
inline constexpr uint32_t kFileSize = 1024;
inline constexpr uint32_t kRows = 8, kColumns = 16;
}  // namespace screen_font_metrics

// screen_font_names: a 16-byte name slot per font.
inline constexpr uint32_t kScreenFontNames = 0x801C4FF0u;
inline constexpr uint32_t kScreenFontNameSize = 16;
// Image strings of the file names: the texture name's format and the metrics file name's, both
// applied to the folder string and the font's name slot; the metrics file's open mode.
inline constexpr uint32_t kImgFontTextureFormat = 0x8019AF88u;
inline constexpr uint32_t kImgFontFolder = 0x8019AF92u;
inline constexpr uint32_t kImgFontMetricsFormat = 0x8019AF98u;
inline constexpr uint32_t kImgFontOpenMode = 0x8019AFA2u;

// Image constants (f32).
// sk_origin: first texture row, default of the font queries, the angle and time of
// screen_printf and screen_printf_c, and the time that marks a one-draw text.
inline constexpr uint32_t kSkOrigin = 0x8038B9E8u;
inline constexpr uint32_t kSkRowStep = 0x8038B9ECu;  // texture height of a glyph row
inline constexpr uint32_t kSkUnit = 0x8038B9F0u;  // texels added to a glyph's right edge; scale 1
inline constexpr uint32_t kSkColStep = 0x8038B9F4u;  // texture width times this: cell width

// ---- The queue ------------------------------------------------------------------------------
// text_queue: 64 text_queue_entry records; entries 0 .. count - 1 are in use, oldest first.
inline constexpr uint32_t kTextQueue = 0x802E9098u;
inline constexpr uint32_t kTextQueueCapacity = 64;
inline constexpr uint32_t kTextQueueCount = 0x80388DA0u;  // u16 text_queue_count
// `text_queue_entry`: 168 bytes.
namespace text_queue_entry {
inline constexpr uint32_t kFont = 0;  // u32 font index 0-4
inline constexpr uint32_t kText = 4;  // char[128]; a first byte of 0: removed
inline constexpr uint32_t kTextSize = 128;
inline constexpr uint32_t kX = 132, kY = 136;    // f32 anchor
inline constexpr uint32_t kAngle = 140;          // f32, stored only
inline constexpr uint32_t kSx = 144, kSy = 148;  // f32 scales
inline constexpr uint32_t kTime = 152;           // f32 time left; sk_origin: one draw only
inline constexpr uint32_t kAlpha = 156, kRed = 157, kGreen = 158, kBlue = 159;  // u8
inline constexpr uint32_t kFlags = 160;   // u32 screen_text_flags
inline constexpr uint32_t kLength = 164;  // u16 characters of the text
inline constexpr uint32_t kDrawn = 166;   // u8: drawn since the last expiry step
inline constexpr uint32_t kSize = 168;
}  // namespace text_queue_entry
constexpr uint32_t text_queue_entry_at(uint32_t i) {
  return kTextQueue + text_queue_entry::kSize * i;
}
// Layout flags of a queued text.
namespace screen_text_flags {
inline constexpr uint32_t kCentreX = 1, kRight = 2, kCentreY = 4, kBottom = 8, kShadow = 16;
}

// screen_text_font: the font of screen_printf_c. screen_text_colour: its colour.
inline constexpr uint32_t kScreenTextFont = 0x80388DA4u;
inline constexpr uint32_t kScreenTextColour = 0x80388230u;
}  // namespace text
