// The shared stage set-up record: stepped while a stage module winds down, released at its end.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// f1 frame time: steps the set-up record; non-zero once its step is complete.
GUEST_DECL(stage_setup_step, 80074B1C, uint8_t(float frame_time));
// Releases the record's two textures and frees it.
GUEST_DECL(stage_setup_release, 80075308, void());
}  // namespace stages
