// Named-data object per-frame update and drawing: scripted presentations of captions, pictures,
// movies and sounds defined by the definition files.
#pragma once
#include <cstdint>

#include "game/flow/attract.h"
#include "runtime/decl.h"

namespace defs {
// r3, r4, r5 selectors A, B, C (low bytes): builds the object unless one exists. Callers pass one
// non-zero selector: A after a stage, B between games, C for the session screens.
GUEST_DECL(named_data_object_create, 800947D4,
           void(uint8_t selector_a, uint8_t selector_b, uint8_t selector_c));
// f1 frame time: steps and draws the live object; 1 when there is none, else the state's done
// flag AND the caption step's result (signed byte).
GUEST_DECL(named_data_object_update, 80095498, int8_t(float frame_time));
// Moves the state machine from its waiting states 3 and 8 on (to 4 and 9), restarting both
// timers; any other state is left alone.
GUEST_DECL(named_data_object_advance, 80098C64, void());
// named_data_object_more: u8, set to 1 each frame unless the last object of the progress record
// has been shown (the scene manager reads it).
inline constexpr uint32_t kNamedDataObjectMore = flow::kLoopFrameFlag;
}  // namespace defs
