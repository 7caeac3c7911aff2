// The front-end widget base class: the widgets of the menu screens and the deferred loading of
// their textures by the loader thread.
#pragma once
#include <cstdint>

#include "game/flow/loader_thread.h"
#include "runtime/decl.h"

namespace frontend {
// widget_deferred_loads: texture requests of 68 bytes {+0 address of the handle word, +4 name}
// that the loader thread fills.
inline constexpr uint32_t kWidgetDeferredLoads = flow::kTextureRequestQueue;
namespace deferred_load {
inline constexpr uint32_t kSize = 68;
inline constexpr uint32_t kHandleWord = 0;
inline constexpr uint32_t kName = 4;
}  // namespace deferred_load
}  // namespace frontend
