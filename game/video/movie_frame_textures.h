// Movie frame textures: lays the decoded planes of a movie frame out for the GPU and builds the
// offset textures that let it sample linear planes. The module also holds the game's assertion
// hook, which does nothing.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// r3 condition, r4 expression text, r5 source-file name, r6 line: does nothing.
GUEST_DECL(assert_fail, 80044168,
           void(uint32_t condition, uint32_t expression, uint32_t file, int32_t line));
}  // namespace video
