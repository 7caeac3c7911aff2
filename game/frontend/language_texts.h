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
// Stores the number of time-base ticks in four seconds (flow::kFrameTickLimit).
GUEST_DECL(frontend_timeout_set, 80050E70, void());
// Returns 1; no effect (the statistics summary calls it while its gate word is set).
GUEST_DECL(frontend_stub_true, 80051D44, uint32_t());
// Prepares the textures and the font of the save-phase messages.
GUEST_DECL(frontend_text_setup, 80051D5C, void());

// One-line routines that the widget virtual tables and other function tables of the game data
// name: empty ones, ones that answer 0 or 1, and highlight setters (r3 object, r4 flag: its low
// byte is stored in the object's highlight byte).
GUEST_DECL(frontend_nop_a, 8004C9B8, void());
GUEST_DECL(frontend_return_false, 8004C9BC, uint32_t());
GUEST_DECL(frontend_nop_b, 8004C9C4, void());
GUEST_DECL(frontend_nop_c, 8004CE60, void());
GUEST_DECL(frontend_nop_d, 8004DDF4, void());
GUEST_DECL(frontend_nop_e, 80050E2C, void());
GUEST_DECL(widget_set_flag33_a, 80050E30, void(uint32_t obj, uint32_t flag));
GUEST_DECL(frontend_return_true_a, 80050E38, uint32_t());
GUEST_DECL(widget_set_flag72, 80050E40, void(uint32_t obj, uint32_t flag));
GUEST_DECL(frontend_return_true_b, 80050E48, uint32_t());
GUEST_DECL(widget_set_flag33_b, 80050E50, void(uint32_t obj, uint32_t flag));
GUEST_DECL(frontend_return_true_c, 80050E58, uint32_t());
GUEST_DECL(widget_set_flag33_c, 80050E60, void(uint32_t obj, uint32_t flag));
GUEST_DECL(frontend_return_true_d, 80050E68, uint32_t());
GUEST_DECL(frontend_nop_f, 80051130, void());
// The highlight bytes the setters write: the buttons' and images' (+0x21) and the option
// selector's (+0x48).
inline constexpr uint32_t kButtonHighlight = 0x21, kOptionHighlight = 0x48;

// ---- Item layout and refresh ------------------------------------------------------------------
// The screens whose items they show and enable.
inline constexpr int32_t kLayoutScreenKind = 12, kRefreshScreenKind = 9;
// menu_items_layout's tables (game data): per entry, the s32 item slot enabled by the entry's
// status, and the s32 item slot shown when the entry is reached.
inline constexpr uint32_t kLayoutEnableSlots = 0x80194290u;
inline constexpr uint32_t kLayoutShowSlots = 0x801942B8u;
inline constexpr uint32_t kLayoutEntries = 10;
// menu_items_refresh's table (game data): 11 records; a negative shown slot marks an empty one.
inline constexpr uint32_t kRefreshRecords = 0x801942E0u;
namespace refresh_record {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kFlag = 0;         // s32 index of the flag word
inline constexpr uint32_t kShown = 4;        // s32 item slot shown while the flag is set
inline constexpr uint32_t kPlaceholder = 8;  // s32 item slot shown (and disabled) while it is 0
inline constexpr uint32_t kCount = 11;
}  // namespace refresh_record

// ---- Language -------------------------------------------------------------------------------
// Case tables (game data), indexed by the console's language code (below kLanguageCodes): the
// index blocks of language_index_get and of the test mode, and the test mode's name blocks,
// indexed by the language index.
inline constexpr uint32_t kLanguageIndexCases = 0x801C29C8u;
inline constexpr uint32_t kLanguageTestIndexCases = 0x801C2A18u;
inline constexpr uint32_t kLanguageNameCases = 0x801C29F0u;
inline constexpr uint32_t kLanguageCodes = 10;
// The assertion arguments of a code outside the table: expression text, source file, line.
inline constexpr uint32_t kBadLanguageText = 0x80196A90u;
inline constexpr uint32_t kLanguageSourceFile = 0x80196AA1u;
inline constexpr int32_t kBadLanguageLine = 35;
// The test mode's language names (game data), by language index, and the one past them.
inline constexpr uint32_t kLanguageName0 = 0x80196AA9u;
inline constexpr uint32_t kLanguageName1 = 0x80196AB2u;
inline constexpr uint32_t kLanguageName2 = 0x80196ABAu;
inline constexpr uint32_t kLanguageName3 = 0x80196AC3u;
inline constexpr uint32_t kLanguageName4 = 0x80196ACBu;
inline constexpr uint32_t kLanguageName5 = 0x80196AD4u;
inline constexpr uint32_t kLanguageName6 = 0x80196ADEu;
inline constexpr uint32_t kLanguageName7 = 0x80196AE5u;
inline constexpr uint32_t kLanguageName8 = 0x80196AFBu;
inline constexpr uint32_t kLanguageName9 = 0x80196B12u;
inline constexpr uint32_t kLanguageNameOther = 0x80196B1Au;

// language_item_defs: three menu_item_defs (game data) whose first texture name depends on the
// language, definition k at kLanguageItemDefs + kLanguageItemDefStride * k.
inline constexpr uint32_t kLanguageItemDefs = 0x801C1240u;
inline constexpr uint32_t kLanguageItemDefStride = 132;
inline constexpr uint32_t kLanguageItemCount = 3;
// Their names as the data has them (checked), and the names for the languages 1 and 4: name k
// at base + stride * k.
inline constexpr uint32_t kLanguageItemNames = 0x80194852u;
inline constexpr uint32_t kLanguageItemNamesStride = 23;
inline constexpr uint32_t kLanguageItemNames1 = 0x80194897u;
inline constexpr uint32_t kLanguageItemNames1Stride = 30;
inline constexpr uint32_t kLanguageItemNames4 = 0x801948F1u;
inline constexpr uint32_t kLanguageItemNames4Stride = 31;
inline constexpr int32_t kLanguageSwapA = 1, kLanguageSwapB = 4;
// The assertion arguments of the name check (source file kMenuSourceFile): expression text and
// the line of the first definition's check (the others follow).
inline constexpr uint32_t kLanguageItemText = 0x801944BFu;
inline constexpr int32_t kLanguageItemLine = 2747;

// ---- The message screens' textures and fonts ---------------------------------------------------
// The fonts and textures they make: kLoadScreenFont, kLoadScreenTextures, kSaveScreenFont and
// kSaveScreenTextures (save_messages.h). Their names (game data): the two textures and then the
// font, kScreenNameStride apart.
inline constexpr uint32_t kLoadScreenNames = 0x8019314Au;
inline constexpr uint32_t kSaveScreenNames = 0x80196BF8u;
inline constexpr uint32_t kScreenNameStride = 26;
inline constexpr uint32_t kScreenFontSize = 8;

// ---- The pause overlay's textures -------------------------------------------------------------
// Names (game data): the background's at kPauseTextureNames, the six others after it.
inline constexpr uint32_t kPauseTextureNames = 0x80196B40u;
inline constexpr uint32_t kPauseTextureNameOffsets[7] = {0, 31, 57, 83, 109, 133, 157};
}  // namespace frontend
