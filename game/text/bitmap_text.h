// Bitmap-font text: an 8-byte bitmap_font owns one font loaded from the game's font archive;
// strings are measured, wrapped and drawn in it as one textured quad per character.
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
}  // namespace text
