// Named-data object per-frame update and drawing: scripted presentations of captions, pictures,
// movies and sounds defined by the definition files.
#pragma once
#include <cstdint>

#include "game/flow/attract.h"
#include "runtime/decl.h"

namespace defs {
// named_data_object_more: u8, set to 1 each frame unless the last object of the progress record
// has been shown (the scene manager reads it).
inline constexpr uint32_t kNamedDataObjectMore = flow::kLoopFrameFlag;
}  // namespace defs
