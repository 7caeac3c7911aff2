// Page-set loader: the block of the data-reached screen routines and the jobs that load a page
// set in the background.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// Allocates and clears the screen data block: 1, 0 when the allocation failed, -1 when it exists.
GUEST_DECL(screen_data_alloc, 8003FEE4, int32_t());
}  // namespace scenes
