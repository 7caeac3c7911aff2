// The save file on the console's internal storage: the save block read from it and applied to
// the live records, the block written to it beside a copy of a disc file, the free-space check,
// the deletion of both files, and the one-shot save test mode.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// r3 address of an s32 status word (kSave* codes): reads the save file into the block and
// applies it; 1 (also when there is no save file: status kSaveNoFile), -1 on a failure.
GUEST_DECL(save_file_read, 800528C0, int32_t(uint32_t status));
// 0 when both files fit, 4 not enough blocks, 5 not enough file entries, 6 the check failed.
GUEST_DECL(save_space_check, 80052BDC, int32_t());
// r3 address of an s32 status word, set on a failure: writes the save file and then the disc
// copy; 1, or -1.
GUEST_DECL(save_file_write, 80052CAC, int32_t(uint32_t status));
// Deletes the disc copy and the save file (a missing one counts as deleted); 1, or -1.
GUEST_DECL(save_files_delete, 80053214, int32_t());
// f1 frame time (not looked at): defaults, a read and, without a save file and with room, a
// write; 0 (the mode runs once).
GUEST_DECL(save_test_mode_step, 800534E0, int32_t(float frame_time));

// Status codes of the read and the write.
inline constexpr int32_t kSaveOk = 0, kSaveFailed = 1, kSaveWrongVersion = 2, kSaveNoFile = 3,
                         kSaveNoBlocks = 4, kSaveNoEntries = 5, kSaveOpenFailed = 6,
                         kSaveCorrupt = 7;
// Answers of the space check.
inline constexpr int32_t kSpaceOk = 0, kSpaceNoBlocks = 4, kSpaceNoEntries = 5, kSpaceFailed = 6;

// The save file: the block image and 16 more bytes, 31,808 in all, through save_io_buffer.
inline constexpr uint32_t kSaveFileSize = 0x7C40;
inline constexpr uint32_t kSaveIoBuffer = 0x8022BF40u;  // ends where the save block begins
// The disc copy: a disc file of 61,600 bytes written beside the save file.
inline constexpr uint32_t kDiscCopySize = 61600;
inline constexpr uint32_t kSaveFilePermission = 0x3F, kSaveFileAttributes = 0;
// The NAND check's request: six blocks and two file entries.
inline constexpr uint32_t kSaveBlocksWanted = 6, kSaveEntriesWanted = 2;
inline constexpr int32_t kDiscCopyCategory = 15;

// ---- Game data ----------------------------------------------------------------------------
inline constexpr uint32_t kSaveFileName = 0x80196D40u;
inline constexpr uint32_t kDiscCopyName = 0x80196DEFu;      // the disc file and its NAND copy
inline constexpr uint32_t kDiscCopyLoadText = 0x80196DFAu;  // the loader's text argument
// entry_pairs, the read's copy.
inline constexpr uint32_t kEntryPairsRead = 0x801C2A90u;
}  // namespace frontend
