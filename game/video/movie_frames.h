// Movie frame loading and draw preparation: decodes a movie's wanted frame into a frame-texture
// record for one user of the movie and prepares the texture environment to draw it.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// r3 address of a frame-texture word: frees the record held there and clears the word.
GUEST_DECL(buffer_free_checked, 800556DC, void(uint32_t slot));
// r3 current playback record, r4 previous one, r5 address of the frame-texture word: 1 when a
// frame of either movie is ready and the texture environment is set up for it, else 0.
GUEST_DECL(movie_prepare_draw, 80055EB0,
           int32_t(uint32_t current, uint32_t previous, uint32_t slot));
}  // namespace video
