// Screen fonts and the screen text queue: five fixed screen fonts (a glyph texture and a
// metrics file each, loaded once at start-up) and a queue of at most 64 formatted texts that
// every module fills with printf-style calls and the 2D overlay pass draws.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace text {
// Clears the fonts and the queue and loads the five fonts; returns 1.
GUEST_DECL(screen_text_init, 800A8278, uint32_t());
// f1 time step (the frame time): ages the timed texts and drops the spent ones.
GUEST_DECL(screen_text_clear, 800A82F4, void(float time_step));
// Queues a text: r3 font, r4 colour 0xAARRGGBB, r5 flags, r6 format, f1 x, f2 y, f3 angle,
// f4 sx, f5 sy, f6 time, then the format's arguments; 1 added, 0 queue full, -1 bad font/text.
GUEST_DECL(screen_printf_b, 800A8738,
           int32_t(uint32_t font, uint32_t colour, uint32_t flags, uint32_t format, float x,
                   float y, float angle, float sx, float sy, float time, ...));
// Queues a text: r3 font, r4 colour, r5 flags, r6 format, f1 x, f2 y, f3 scale, f4 time, then
// the format's arguments; the result of the add (1, 0 queue full, -1 bad font or text).
GUEST_DECL(screen_printf, 800A8934,
           int32_t(uint32_t font, uint32_t colour, uint32_t flags, uint32_t format, float x,
                   float y, float scale, float time, ...));
// f1 = the font's cell height (the origin constant for a font index above 4).
GUEST_DECL(screen_font_get_a, 800A8A90, float(uint32_t font));
// f1 = the font's cell width (the origin constant for a font index above 4).
GUEST_DECL(screen_font_get_b, 800A8AB8, float(uint32_t font));
// r3 character (low byte), r4 font: the glyph's advance truncated toward zero; 0 for a bad font.
GUEST_DECL(screen_font_get_c, 800A8AE0, int32_t(uint8_t character, uint32_t font));
// r3 string, r4 font: the sum of the truncated advances of at most 128 characters; 0 for a
// null string or a bad font.
GUEST_DECL(screen_text_width, 800A8B74, int32_t(uint32_t string, uint32_t font));
}  // namespace text
