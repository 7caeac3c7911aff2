// Sound definition files and banks: the loader that reads a text sound-definition file in two
// passes (count, then parse) into a new `sound_bank` and registers it in one of the 32 bank
// slots, the 8-byte name keys everything is found by, and the text routines the keyword
// handlers share.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sound {
// r3, r4 not used, r5 size: a block of the sound manager's heap category 13, or 0.
GUEST_DECL(sound_def_alloc, 8003931C,
           uint32_t(uint32_t unused_a, uint32_t unused_b, uint32_t size));
// r3 8-byte destination (0: compute only), r4 tag (its low byte is key byte 3), r5 name: the
// name's key.
GUEST_DECL(sound_name_key, 8003960C, void(uint32_t key, uint32_t tag, uint32_t name));
// r3 key destination (0: none), r4 text, r5 name buffer (0: no copy): the text's first quoted
// name; 0 when found (or when the text is a comment), -1 when there is none.
GUEST_DECL(sound_def_quoted_name, 80039868, int32_t(uint32_t key, uint32_t text, uint32_t out));
// r3 text, r4 separator set: the first character outside the set, or 0 when fewer than two
// characters are left or that character starts a comment.
GUEST_DECL(sound_def_skip_blanks, 800399C4, uint32_t(uint32_t text, uint32_t set));
// r3 text, r4 separator set: the start of the text's second field, or 0 when there is none.
GUEST_DECL(sound_def_next_field, 80039A38, uint32_t(uint32_t text, uint32_t set));
// r3 file handle, r4-r8 counts (lines, entries, sound-file names, choice lists, choices): the
// first pass; the file is rewound.
GUEST_DECL(sound_def_count, 80039AEC,
           void(uint32_t handle, uint32_t lines, uint32_t entries, uint32_t names, uint32_t lists,
                uint32_t choices));
// r3-r7 the five counts: a bank with arrays of those capacities, 0 when an allocation fails.
GUEST_DECL(sound_bank_create, 80039D60,
           uint32_t(uint32_t lines, uint32_t entries, uint32_t names, uint32_t lists,
                    uint32_t choices));
// r3 f32 destination, r4 line text, f1 previous time: 1 when the line has a time prefix (its
// time stored), 0 when not (the previous time stored), -1 for a bad prefix (reported).
GUEST_DECL(sound_def_time_prefix, 80039FA0, int32_t(uint32_t out, uint32_t text, float prev));
// r3 file handle, r4 bank, r5 keyword table: parses lines up to the end of the file or of the
// block.
GUEST_DECL(sound_def_parse, 8003A25C, void(uint32_t handle, uint32_t bank, uint32_t table));
// r3 file name (a disc path, backslashes between folders): the new bank, 0 when the file could
// not be loaded or the bank not made.
GUEST_DECL(sound_manager_load_bank, 8003A9F4, uint32_t(uint32_t name));
// Empties the named-value table.
GUEST_DECL(sound_def_values_clear, 8003AB8C, void());

// ---- Globals ----
// sound_bank_table: 32 guest pointers to loaded banks, 0 = free slot.
inline constexpr uint32_t kSoundBankTable = 0x80203A48u;
inline constexpr uint32_t kSoundBankSlots = 32;
// sound_file_totals (16 bytes): +0 summed size of every descriptor made, +8 their number.
inline constexpr uint32_t kSoundFileTotals = 0x80203AC8u;
// `sound_file_totals`: 16 bytes.
namespace sound_file_totals {
inline constexpr uint32_t kSize = 16, kBytes = 0, kCount = 8;  // u32, u32
}
// sound_def_line_number: lines the second pass has read from the file being loaded.
inline constexpr uint32_t kSoundDefLineNumber = 0x80388A60u;
// The file being loaded (256 bytes), and its folder: the name up to its last backslash.
inline constexpr uint32_t kSoundDefFileName = 0x80208F58u;
inline constexpr uint32_t kSoundDefFolder = 0x80208E58u;
inline constexpr uint32_t kSoundDefPathSize = 256;
// sound_def_error_text (512 bytes): the message a failing keyword handler leaves.
inline constexpr uint32_t kSoundDefErrorText = 0x80209058u;
inline constexpr uint32_t kSoundDefErrorTextSize = 512;
// sound_def_values: 20 named values of 56 bytes, free when the name is empty.
inline constexpr uint32_t kSoundDefValues = 0x80209258u;
inline constexpr uint32_t kSoundDefValueCount = 20;
// `sound_def_value`: 56 bytes.
namespace sound_def_value {
// kNameSize bytes: the name, u32 value.
inline constexpr uint32_t kSize = 56, kName = 0, kNameSize = 52, kValue = 52;
}  // namespace sound_def_value
// Separator sets (image strings): of the line parser, and of the handlers' fields.
inline constexpr uint32_t kSoundDefBlanks = 0x80388194u;
inline constexpr uint32_t kSoundDefSeparators = 0x80388190u;

// ---- Records ----
// sound_bank (72 bytes, category 13, cleared): the five arrays with their use and capacity.
namespace sound_bank {
inline constexpr uint32_t kSize = 72;
inline constexpr uint32_t kKey = 0;    // 8-byte name key of the file name
inline constexpr uint32_t kFlags = 8;  // u32, bit 0: set and cleared by two keywords
inline constexpr uint32_t kDescriptors = 12, kDescriptorsUsed = 16, kDescriptorsCap = 20;  // u32
inline constexpr uint32_t kEntries = 24, kEntriesUsed = 28, kEntriesCap = 32;              // u32
inline constexpr uint32_t kCommands = 36, kCommandsUsed = 40, kCommandsCap = 44;           // u32
inline constexpr uint32_t kLists = 48, kListsUsed = 52, kListsCap = 56;                    // u32
// u32: the choice block is allocated with 60 bytes per counted choice; elements are 8 bytes.
inline constexpr uint32_t kChoices = 60, kChoicesUsed = 64, kChoicesCap = 68;
inline constexpr uint32_t kChoiceBlockStride = 60;
}  // namespace sound_bank
// sound_entry (36 bytes): one playable cue. Allocated entries are 0xFF bytes with +12 = 0.
namespace sound_entry {
inline constexpr uint32_t kSize = 36;
inline constexpr uint32_t kKey = 0;         // 8-byte name key of the quoted name
inline constexpr uint32_t kId = 8;          // u32 cue id, unique within the bank
inline constexpr uint32_t kCommands = 12;   // u32 the first sound_command
inline constexpr uint32_t kCount = 16;      // u32 commands
inline constexpr uint32_t kVoices = 20;     // u32 voice slots used, 0-16
inline constexpr uint32_t kStartMask = 24;  // u32, default 255, never 0
inline constexpr uint32_t kPriority = 28;   // u32 0-255, default 128
inline constexpr uint32_t kPlays = 32;      // u32 play counter (0xFFFFFFFF after loading)
}  // namespace sound_entry
// sound_command (268 bytes): one timed command of an entry's program.
namespace sound_command {
inline constexpr uint32_t kSize = 268;
inline constexpr uint32_t kOpcode = 0;     // u32, 0: the keyword makes no command
inline constexpr uint32_t kTime = 4;       // f32 seconds from the program's start
inline constexpr uint32_t kFlags = 8;      // u32 mark number << 16 | bit 0 or bit 1 (prefixes)
inline constexpr uint32_t kOperands = 12;  // 256 bytes, written by the keyword handler
inline constexpr uint32_t kMarkIf = 1, kMarkWait = 2;
}  // namespace sound_command
// sound_keyword (28 bytes, image tables ended by an empty text): char[20] text, u32 opcode, u32
// handler.
namespace sound_keyword {
inline constexpr uint32_t kSize = 28, kText = 0, kTextSize = 20, kOpcode = 20, kHandler = 24;
}
// The keyword tables: top level of a file, an entry's command block, a choice list's block.
inline constexpr uint32_t kSoundDefKeywords = 0x801B72D8u;
inline constexpr uint32_t kSoundDefEntryKeywords = 0x801B7380u;
inline constexpr uint32_t kSoundDefChoiceKeywords = 0x801B7598u;

// ---- Image data of the loader ----
inline constexpr uint32_t kImgDefStringFormat = 0x80191B71u;  // one string: copy, or one word
inline constexpr uint32_t kImgDefOpenMode = 0x80191E5Eu;      // second argument of file_load
// First-pass keyword texts: an entry; a sound file; a sound file and a choice (in the second
// pass also the keyword that ends a level silently when unknown); a choice list.
inline constexpr uint32_t kImgDefEntryText = 0x80191BC6u;
inline constexpr uint32_t kImgDefFileText = 0x80191BCFu;
inline constexpr uint32_t kImgDefChoiceText = 0x80191BD4u;
inline constexpr uint32_t kImgDefListText = 0x80191BECu;
// The two prefix keywords (flag bit 0, flag bit 1) and the integer format of their mark.
inline constexpr uint32_t kImgDefMarkIfText = 0x80191E16u;
inline constexpr uint32_t kImgDefMarkWaitText = 0x80191E22u;
inline constexpr uint32_t kImgDefMarkFormat = 0x80191E1Fu;
inline constexpr uint32_t kImgDefTimeFormat = 0x80191D88u;  // reads the time prefix's f32
inline constexpr uint32_t kImgDefEndText = 0x80191E5Au;     // parsing ends after its handler
// Reports and messages.
inline constexpr uint32_t kImgDefReportFormat = 0x80191B74u;   // file name, line, message
inline constexpr uint32_t kImgDefUnknownFormat = 0x80191E2Cu;  // the keyword
inline constexpr uint32_t kImgDefCommandsFull = 0x80191E40u;
inline constexpr uint32_t kImgDefLoadFailed = 0x80191E60u;  // the file name
inline constexpr uint32_t kImgDefNoScratch = 0x80191B89u;
inline constexpr uint32_t kImgDefNoQuotedName = 0x80191BDAu;
inline constexpr uint32_t kImgDefCommentName = 0x80191B23u;
inline constexpr uint32_t kImgDefNoBankRecord = 0x80191BF2u;
inline constexpr uint32_t kImgDefNoCommandArray = 0x80191C29u;
inline constexpr uint32_t kImgDefNoEntryArray = 0x80191C61u;
inline constexpr uint32_t kImgDefNoDescriptorArray = 0x80191CA2u;
inline constexpr uint32_t kImgDefNoListArray = 0x80191CE7u;
inline constexpr uint32_t kImgDefNoChoiceArray = 0x80191D29u;
// The time prefix's messages lie at this base plus their offsets.
inline constexpr uint32_t kImgDefTimeMessages = 0x80191AB8u;
inline constexpr uint32_t kTimeMsgNoNumber = 697, kTimeMsgUnreadable = 723, kTimeMsgEarlier = 809;
inline constexpr uint32_t kImgDefStartTime = 0x8038A390u;  // f32 time every parse starts at

// The heap category of everything the sound manager allocates.
inline constexpr int32_t kSoundDefCategory = 13;
// Sizes of the loader's buffers.
inline constexpr uint32_t kSoundDefLineSize = 256;      // a line: at most 255 characters
inline constexpr uint32_t kSoundDefScratchKeys = 2048;  // distinct sound files the count keeps
}  // namespace sound
