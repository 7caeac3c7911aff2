// Screen text drawing: the last step of the 2D overlay pass draws the due texts of the screen
// text queue as textured, vertex-coloured quads, retires the one-draw texts and compacts the
// queue.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace text {
GUEST_DECL(screen_text_draw, 800A8408, void());
}  // namespace text
