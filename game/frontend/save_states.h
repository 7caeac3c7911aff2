// The load and save phases of the front end: two state machines, stepped once per frame, that
// read or write the save file and lead the player through prompts (A confirms, B backs out)
// when the file is missing, unusable or cannot be written.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// The create step both state machines share: the defaults, then a first save of them; true when
// it was written (saving is then enabled).
bool save_create_fresh(Ctx* c);
// The space check step both share: the state it leads to (3 no blocks, 4 no file entries, 5 room,
// and after an assertion without effect a failed check).
uint32_t save_space_state(Ctx* c);
// Whether a button of `bit` is newly pressed on any connected remote: the load phase and its
// messages scan the controller records themselves instead of asking the remote module.
bool any_remote_pressed(uint32_t bit);

// One step of the load phase: 1 while it runs, 0 once the save file has been read, created or
// given up (saving_enabled then says which).
GUEST_DECL(load_state_machine, 80048810, int32_t());
// One step of the save phase: 1 while it runs (also for a state past the table), 0 once the
// block has been written or saving given up.
GUEST_DECL(save_state_machine, 80051E34, int32_t());

// s32: 1 while the save file is in use, 0 while the player plays without saving.
inline constexpr uint32_t kSavingEnabled = 0x803881F0u;
// s32 load_state (0..8) and the state the confirmation prompt goes back to.
inline constexpr uint32_t kLoadState = 0x80388B00u;
inline constexpr uint32_t kLoadStateReturn = 0x80388B04u;
// s32 save_state (0..9) and the state the confirmation prompt goes back to.
inline constexpr uint32_t kSaveState = 0x80388BB0u;
inline constexpr uint32_t kSaveStateReturn = 0x80388BB4u;

// ---- Game data ------------------------------------------------------------------------------
// Jump tables: the block of each state, load state n at kLoadStateBlocks + 4n (nine words),
// save state n at kSaveStateBlocks + 4n (ten words).
inline constexpr uint32_t kLoadStateBlocks = 0x801C0D48u;
inline constexpr uint32_t kLoadStateCount = 9;
inline constexpr uint32_t kSaveStateBlocks = 0x801C2A40u;
inline constexpr uint32_t kSaveStateCount = 10;

// The blocks of load_state_machine the table can name.
inline constexpr uint32_t kLoadBlockRead = 0x80048840u;
inline constexpr uint32_t kLoadBlockFailure = 0x80048898u;
inline constexpr uint32_t kLoadBlockAfterDelete = 0x80048960u;
inline constexpr uint32_t kLoadBlockSpaceCheck = 0x800489C0u;
inline constexpr uint32_t kLoadBlockRestartPrompt = 0x80048A5Cu;
inline constexpr uint32_t kLoadBlockCreatePrompt = 0x80048B44u;
inline constexpr uint32_t kLoadBlockConfirm = 0x80048C08u;
inline constexpr uint32_t kLoadBlockCreate = 0x80048CCCu;
// The blocks of save_state_machine the table can name.
inline constexpr uint32_t kSaveBlockWrite = 0x80051E64u;
inline constexpr uint32_t kSaveBlockFailure = 0x80051EECu;
inline constexpr uint32_t kSaveBlockAfterDelete = 0x80051F2Cu;
inline constexpr uint32_t kSaveBlockSpaceCheck = 0x80051F48u;
inline constexpr uint32_t kSaveBlockRestartPrompt = 0x80051FE4u;
inline constexpr uint32_t kSaveBlockCreatePrompt = 0x8005201Cu;
inline constexpr uint32_t kSaveBlockConfirm = 0x80052058u;
inline constexpr uint32_t kSaveBlockCreate = 0x80052090u;
}  // namespace frontend
