// The HUD element drawers: each turns one player's HUD slot into 2D quads by the layout of its
// element (record k of the element block for element k), mirrored for the right-hand player.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Elements 1-3: r3 countdown (its low byte), r4 player, f1 the slot's fire_time.
GUEST_DECL(hud_draw_element_1, 800B3710, void(uint8_t count, uint32_t player, float time));
GUEST_DECL(hud_draw_element_2, 800B3BB4, void(uint8_t count, uint32_t player, float time));
GUEST_DECL(hud_draw_element_3, 800B3FB8, void(uint8_t count, uint32_t player, float time));
// Elements 4-8: r3 slot, r4 player.
GUEST_DECL(hud_draw_element_4, 800B438C, void(uint32_t slot, uint32_t player));
GUEST_DECL(hud_draw_element_5, 800B47A8, void(uint32_t slot, uint32_t player));
GUEST_DECL(hud_draw_element_7, 800B4BBC, void(uint32_t slot, uint32_t player));
GUEST_DECL(hud_draw_element_8, 800B50D8, void(uint32_t slot, uint32_t player));
GUEST_DECL(hud_draw_element_6, 800B5568, void(uint32_t slot, uint32_t player));
}  // namespace play
