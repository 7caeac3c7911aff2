// The keyword handlers of the sound-definition files: entries and their command blocks, choice
// lists and their choices, named values, the operands of every command keyword, the sound-file
// descriptors the commands name, and the two number readers of the fields.
//
// Every handler takes r3 the file handle, r4 the argument text (the parser's buffer), r5 the
// bank, r6 the command record, r7 the f32 running time (which it may move); it returns 0 for
// success, anything else for a failure whose message it left in kSoundDefErrorText.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sound {
// r3 text, r4 u32 result: adds numbers and named values; 0, or -1 (result 4096 then, untouched
// for a null text).
GUEST_DECL(sound_def_eval_sum, 8003ABBC, int32_t(uint32_t text, uint32_t result));
// r3 text: its number (decimal, or hex after 0x), reading on past characters that are no digit
// up to a blank or a comma.
GUEST_DECL(sound_def_parse_number, 8003ADE4, uint32_t(uint32_t text));
// r3 quoted file name, r4 bank, r5 not used: the bank's descriptor of that file, made when
// missing; 0 when the descriptor array is full.
GUEST_DECL(sound_file_descriptor_get, 8003AF10,
           uint32_t(uint32_t name, uint32_t bank, uint32_t unused));
// The five handler arguments and r8 a word handed on to sound_file_descriptor_get.
GUEST_DECL(sound_kw_play_file, 8003B0C8,
           int32_t(uint32_t handle, uint32_t text, uint32_t bank, uint32_t command, uint32_t time,
                   uint32_t which));

// The handlers (arguments as above), with the fields each reads.
using SoundKeywordHandler = int32_t(uint32_t handle, uint32_t text, uint32_t bank, uint32_t command,
                                    uint32_t time);
// Slot, quoted file name, loop selector (through sound_kw_play_file with 0 and 1).
GUEST_DECL(sound_kw_play_file_a, 8003B344, SoundKeywordHandler);
GUEST_DECL(sound_kw_play_file_b, 8003B368, SoundKeywordHandler);
// Slot, quoted choice-list name, loop selector.
GUEST_DECL(sound_kw_choice_play, 8003B38C, SoundKeywordHandler);
// Slot 0-15.
GUEST_DECL(sound_kw_slot, 8003B608, SoundKeywordHandler);
// Slot 0-15: the running time moves to the end of the last earlier command on the slot.
GUEST_DECL(sound_kw_wait_slot, 8003B6B0, SoundKeywordHandler);
// Repeat count (0 is stored as -1).
GUEST_DECL(sound_kw_repeat_count, 8003B8C4, SoundKeywordHandler);
// Nothing (result 0).
GUEST_DECL(sound_kw_nop_a, 8003B94C, SoundKeywordHandler);
// Name, sum: a record of kSoundDefValues.
GUEST_DECL(sound_kw_define_value, 8003B954, SoundKeywordHandler);
// Integer, sum (at most 255), time (at least the minimum).
GUEST_DECL(sound_kw_slot_level_time, 8003BA5C, SoundKeywordHandler);
// Integer, sum (at most 255).
GUEST_DECL(sound_kw_slot_level, 8003BBEC, SoundKeywordHandler);
// Integer, integer, time (at least the minimum); no field is required.
GUEST_DECL(sound_kw_slot_amount_time_a, 8003BCE4, SoundKeywordHandler);
// Quoted name: its key.
GUEST_DECL(sound_kw_label_a, 8003BDD4, SoundKeywordHandler);
GUEST_DECL(sound_kw_label_b, 8003BE40, SoundKeywordHandler);
// Integer.
GUEST_DECL(sound_kw_number_a, 8003BEAC, SoundKeywordHandler);
GUEST_DECL(sound_kw_number_b, 8003BEF8, SoundKeywordHandler);
// Set or clear bit 0 of the bank's flag word.
GUEST_DECL(sound_kw_bank_flag_set, 8003BF44, SoundKeywordHandler);
GUEST_DECL(sound_kw_bank_flag_clear, 8003BF58, SoundKeywordHandler);
// As sound_kw_slot_amount_time_a.
GUEST_DECL(sound_kw_slot_amount_time_b, 8003BF6C, SoundKeywordHandler);
// Integer, integer (at most 255), time (at least the minimum); no field is required.
GUEST_DECL(sound_kw_slot_value_time, 8003C05C, SoundKeywordHandler);
// Integer, time (at least the minimum).
GUEST_DECL(sound_kw_slot_time, 8003C188, SoundKeywordHandler);
// Nothing (result 0).
GUEST_DECL(sound_kw_nop_b, 8003C274, SoundKeywordHandler);
// Quoted name, history depth: a choice list, whose block of choices it parses.
GUEST_DECL(sound_kw_choice_list, 8003C27C, SoundKeywordHandler);
// Quoted file name, weight: a choice of the list being built.
GUEST_DECL(sound_kw_choice_add, 8003C48C, SoundKeywordHandler);
// Nothing (result 0).
GUEST_DECL(sound_kw_nop_c, 8003C67C, SoundKeywordHandler);
// Id, quoted name, priority sum, start-mask sum: an entry, whose command block it parses;
// failures return kSoundEntryFailed.
GUEST_DECL(sound_kw_entry, 8003C684, SoundKeywordHandler);

// ---- Records ----
// sound_file_descriptor (212 bytes, the bank's +12 array, cleared when made).
namespace sound_file_descriptor {
inline constexpr uint32_t kSize = 212;
inline constexpr uint32_t kKey = 0;         // 8-byte name key of the quoted file name
inline constexpr uint32_t kPath = 8;        // kPathSize bytes: folder + name, at most 127 chars
inline constexpr uint32_t kPathSize = 128;  // room before kFileSize
inline constexpr uint32_t kFileSize = 136;  // u32 from the size list
inline constexpr uint32_t kLoop = 144;      // u32 0 = play once, 1 = loop for ever
inline constexpr uint32_t kRate = 152, kChannels = 156;  // u32
// u32 words set to 0 when the descriptor is made; nothing reads them.
inline constexpr uint32_t kZeroWordA = 148, kZeroWordB = 200;
inline constexpr uint32_t kDefaultRate = 22050, kDefaultChannels = 1;
}  // namespace sound_file_descriptor
// sound_choice_list (60 bytes, the bank's +48 array).
namespace sound_choice_list {
inline constexpr uint32_t kSize = 60;
inline constexpr uint32_t kKey = 0;       // 8-byte name key
inline constexpr uint32_t kChoices = 8;   // u32 the first sound_choice
inline constexpr uint32_t kCount = 12;    // u32 choices
inline constexpr uint32_t kDepth = 16;    // u32 history depth, at most count - 1 after loading
inline constexpr uint32_t kHistory = 20;  // 10 x u32 last picks, newest first
inline constexpr uint32_t kHistorySize = 10;
}  // namespace sound_choice_list
// sound_choice (8 bytes, the bank's +60 array).
namespace sound_choice {
inline constexpr uint32_t kSize = 8, kDescriptor = 0, kWeight = 4;  // u32 descriptor, f32 weight
}

// ---- Image data of the handlers ----
inline constexpr uint32_t kImgKwIntFormat = 0x80191F61u;     // reads one integer
inline constexpr uint32_t kImgKwFloatFormat = 0x8019215Au;   // reads one f32
inline constexpr uint32_t kImgKwStringFormat = 0x80191EB8u;  // copies a text, reads one word
inline constexpr uint32_t kImgKwPathFormat = 0x80191F15u;    // folder, name (and one string)
// The two sets at which a value name is cut in a sum (the first also ends a term).
inline constexpr uint32_t kImgKwSumOperators = 0x80191EBBu;
inline constexpr uint32_t kImgKwNameEnd = 0x80191EBEu;
inline constexpr uint32_t kImgKwMinTime = 0x8038A398u;     // f32 minimum duration; start time
inline constexpr uint32_t kImgKwBytesScale = 0x8038A39Cu;  // f32 of the file length formula
// Messages (format and argument as the comment says).
inline constexpr uint32_t kImgKwUnknownValue = 0x80191EC0u;  // the name
inline constexpr uint32_t kImgKwSlotTooLarge = 0x80191F7Eu;  // 16
inline constexpr uint32_t kImgKwNoQuotedName = 0x80191FAAu;  // 16
inline constexpr uint32_t kImgKwNoChoiceList = 0x80192034u;  // the name
inline constexpr uint32_t kImgKwNoEarlierCommand = 0x801920AEu;
inline constexpr uint32_t kImgKwNoSoundFile = 0x80192072u;  // debug print
inline constexpr uint32_t kImgKwValuesFull = 0x801920D6u;   // 20
inline constexpr uint32_t kImgKwMissingField = 0x80192122u;
inline constexpr uint32_t kImgKwLevelTooLarge = 0x80192138u;
inline constexpr uint32_t kImgKwLevelTooLargeB = 0x80192178u;
inline constexpr uint32_t kImgKwTimeTooSmall = 0x8019215Du;
inline constexpr uint32_t kImgKwNoDepth = 0x801921B1u;
inline constexpr uint32_t kImgKwFileMissing = 0x80191FE0u;  // the name
inline constexpr uint32_t kImgKwNoFileField = 0x80191F64u;
inline constexpr uint32_t kImgKwPlayBeforeEntry = 0x80191FFFu;
inline constexpr uint32_t kImgKwDescriptorsFull = 0x80191ED6u;   // debug print
inline constexpr uint32_t kImgKwDescriptorsFullB = 0x80191F1Au;  // debug print, the name
inline constexpr uint32_t kImgKwEntriesFull = 0x8019220Eu;
inline constexpr uint32_t kImgKwEntryTimeMoved = 0x80192229u;
inline constexpr uint32_t kImgKwEntryNoFields = 0x8019224Cu;
inline constexpr uint32_t kImgKwEntryIdUsed = 0x8019226Fu;
inline constexpr uint32_t kImgKwPriorityTooLarge = 0x801922B3u;
inline constexpr uint32_t kImgKwMaskZero = 0x801922F0u;
inline constexpr uint32_t kImgKwNoEndCommand = 0x8019230Bu;    // the argument's first character
inline constexpr uint32_t kImgKwNoticeDefaults = 0x8019229Bu;  // console notice
inline constexpr uint32_t kImgKwNoticeNoMask = 0x801922D7u;    // console notice

// Values the handlers use.
inline constexpr uint32_t kSoundSlots = 16;         // a player's voice slots
inline constexpr uint32_t kSoundSumFailed = 4096;   // a sum's result when it failed
inline constexpr uint32_t kSoundDefMaxLevel = 255;  // levels and priorities
inline constexpr uint32_t kSoundEndOpcode = 1;      // an entry's program ends with it
inline constexpr uint32_t kSoundDefaultPriority = 128, kSoundDefaultMask = 255;
inline constexpr uint32_t kSoundEntryFailed = 255;  // the entry keyword's failure result
inline constexpr uint32_t kSoundOpPlay = 2, kSoundOpLevel = 4, kSoundOpDuck = 7,
                          kSoundOpUnduck = 8;  // what the wait keyword looks back for

}  // namespace sound
