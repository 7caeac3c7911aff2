// Scene hooks of scenes 9, 12, 8 and 10: the enter, update and exit hooks that the scene table
// holds for those scenes. Update hooks take the frame time and return the requested scene.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
GUEST_DECL(scene9_enter, 80027860, void());
GUEST_DECL(scene9_update, 8002789C, int32_t(float frame_time));
GUEST_DECL(scene9_exit, 80028010, void());
// Empty.
GUEST_DECL(scene12_enter, 800280C8, void());
GUEST_DECL(scene12_update, 800280CC, int32_t(float frame_time));
GUEST_DECL(scene8_enter, 80028200, void());
GUEST_DECL(scene8_update, 800282BC, int32_t(float frame_time));
GUEST_DECL(scene8_exit, 80028464, void());
GUEST_DECL(scene10_enter, 800284B0, void());
GUEST_DECL(scene10_update, 80028784, int32_t(float frame_time));
GUEST_DECL(scene10_exit, 80028ED0, void());
}  // namespace scenes

// ---- Neighbours: declared here until the named-data object's header has them ---------------
namespace defs {
// r3, r4, r5 selector bytes A, B, C (one of them non-zero): builds the named-data object.
GUEST_DECL(named_data_object_create, 800947D4,
           void(uint8_t selector_a, uint8_t selector_b, uint8_t selector_c));
// f1 frame time: steps and draws the object; 1 when there is none or it may go on.
GUEST_DECL(named_data_object_update, 80095498, int8_t(float frame_time));
// Pushes the object's state past one of its waiting states.
GUEST_DECL(named_data_object_advance, 80098C64, void());
}  // namespace defs
