// Menu item layout, refresh and language texts: shows, hides and enables the items of two screens
// from the save data, the game's language index, and the textures and fonts of the save messages.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// r3 address of the ten entry-status words: enables and marks the items from them.
GUEST_DECL(menu_items_layout, 8004F640, void(uint32_t entry_status));
// r3 address of the unlock flag words.
GUEST_DECL(menu_items_refresh, 8004F808, void(uint32_t unlock_flags));
// Makes the font and the two textures of the load-phase messages.
GUEST_DECL(load_screen_setup, 80048740, void());
// Swaps the texture names of three item definitions for the language, before the screens are built.
GUEST_DECL(menu_language_texts, 8004F950, void());
// The game's language index 0-9 for the console language (0 for an unknown one).
GUEST_DECL(language_index_get, 80050E98, int32_t());
// Mode step that only reports the language (arguments not read); returns 0.
GUEST_DECL(language_test_mode_step, 80050F50, int32_t(float frame_time));
// r3 pause_texture_set: loads the pause overlay's textures, once, from the loader thread.
GUEST_DECL(frontend_texture_load, 80051134, void(uint32_t set));
// Returns 1; no effect (the statistics summary calls it while its gate word is set).
GUEST_DECL(frontend_stub_true, 80051D44, uint32_t());
// Prepares the textures and the font of the save-phase messages.
GUEST_DECL(frontend_text_setup, 80051D5C, void());
}  // namespace frontend
