// The image data the sound-definition loader, its keyword handlers and the sound operations
// read, as the tests, the fuzz target and the benchmark lay it out: keyword texts, the three
// keyword tables, formats, messages, separator sets and float constants. The texts are this
// project's own; only their places and their roles are the game's. No gtest here, so that the
// benchmark can use it too.
//
// Keyword texts (the first-pass texts are the keywords that make those records):
//   top level:   SOUND id 'name' [priority [mask]]   (entry; block ends with END)
//                LIST 'name' depth                   (choice list; block of PICK lines, END)
//                DEFINE name sum, FLAGON, FLAGOFF
//   entry block: END (opcode 1), PLAY / PLAYLOOP slot 'file' loop (2), CHOOSE slot 'list' loop
//                (17), LEVEL slot sum time (4), VOLUME slot sum (3), DUCK voice amount time
//                (7), UNDUCK voice time (8), RATE slot rate time (9), FADE slot value time
//                (10), STOP slot (11), WAIT slot, LOOP count (5), NEXT (6), LABEL 'name' (15),
//                GOTO 'name' (16), EVENT n (12), MARK n (13), NOTE
//   list block:  PICK 'file' weight, END
//   prefixes:    [time] or [+delta]; IFMARK n / ONMARK n before the keyword
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_operations.h"
#include "runtime/memory.h"

namespace sound_test {
using namespace sound;

// Opcodes of the tables below.
inline constexpr uint32_t kOpEnd = 1, kOpPlay = 2, kOpVolume = 3, kOpLevel = 4, kOpLoop = 5,
                          kOpNext = 6, kOpDuck = 7, kOpUnduck = 8, kOpRate = 9, kOpFade = 10,
                          kOpStop = 11, kOpEvent = 12, kOpMark = 13, kOpLabel = 15, kOpGoto = 16,
                          kOpChoose = 17;

inline void put_text(uint32_t a, const char* s) {
  mem_write_block(a, s, uint32_t(std::strlen(s) + 1));
}

struct KeywordRow {
  const char* text;
  uint32_t opcode;
  uint32_t handler;
};
// A keyword table: its rows, then a first byte of 0 (the byte after a table that fills its
// room up to the next table is that table's terminator).
inline void put_keyword_table(uint32_t at, std::initializer_list<KeywordRow> rows) {
  uint32_t a = at;
  for (const KeywordRow& r : rows) {
    mem_fill(a, 0, sound_keyword::kSize);
    put_text(a + sound_keyword::kText, r.text);
    W32(a + sound_keyword::kOpcode, r.opcode);
    W32(a + sound_keyword::kHandler, r.handler);
    a += sound_keyword::kSize;
  }
  W8(a, 0);
}

inline void put_definition_image() {
  // Formats, keyword texts, separators.
  put_text(kImgDefStringFormat, "%s");
  put_text(kImgDefOpenMode, "r");
  put_text(kImgDefEntryText, "SOUND");
  put_text(kImgDefFileText, "PLAY");
  put_text(kImgDefChoiceText, "PICK");
  put_text(kImgDefListText, "LIST");
  put_text(kImgDefMarkIfText, "IFMARK");
  put_text(kImgDefMarkWaitText, "ONMARK");
  put_text(kImgDefMarkFormat, "%d");
  put_text(kImgDefTimeFormat, "%f");
  put_text(kImgDefEndText, "END");
  put_text(kSoundDefSeparators, " \t,");
  put_text(kSoundDefBlanks, " \t");
  put_text(kImgKwIntFormat, "%d");
  put_text(kImgKwFloatFormat, "%f");
  put_text(kImgKwStringFormat, "%s");
  put_text(kImgKwPathFormat, "%s%s");
  put_text(kImgKwSumOperators, "+-");
  put_text(kImgKwNameEnd, " ");
  // Loader messages.
  put_text(kImgDefReportFormat, "%s(%d): %s");
  put_text(kImgDefUnknownFormat, "unknown keyword %s");
  put_text(kImgDefCommandsFull, "command array full");
  put_text(kImgDefLoadFailed, "cannot load %s");
  put_text(kImgDefNoScratch, "no scratch block");
  put_text(kImgDefNoQuotedName, "no quoted name");
  put_text(kImgDefCommentName, "comment");
  put_text(kImgDefNoBankRecord, "no bank record");
  put_text(kImgDefNoCommandArray, "no command array");
  put_text(kImgDefNoEntryArray, "no entry array");
  put_text(kImgDefNoDescriptorArray, "no descriptor array");
  put_text(kImgDefNoListArray, "no choice-list array");
  put_text(kImgDefNoChoiceArray, "no choice array");
  put_text(kImgDefTimeMessages + kTimeMsgNoNumber, "no time after [");
  put_text(kImgDefTimeMessages + kTimeMsgUnreadable, "time unreadable");
  put_text(kImgDefTimeMessages + kTimeMsgEarlier, "time earlier than before");
  // Handler messages.
  put_text(kImgKwUnknownValue, "unknown value %s");
  put_text(kImgKwSlotTooLarge, "slot must be below %d");
  put_text(kImgKwNoQuotedName, "no quoted name (%d)");
  put_text(kImgKwNoChoiceList, "no choice list %s");
  put_text(kImgKwNoEarlierCommand, "no earlier command on the slot");
  put_text(kImgKwNoSoundFile, "command without a sound file");
  put_text(kImgKwValuesFull, "more than %d values");
  put_text(kImgKwMissingField, "a field is missing");
  put_text(kImgKwLevelTooLarge, "level above 255");
  put_text(kImgKwLevelTooLargeB, "value above 255");
  put_text(kImgKwTimeTooSmall, "duration too small");
  put_text(kImgKwNoDepth, "choice list without its depth");
  put_text(kImgKwFileMissing, "no sound file %s");
  put_text(kImgKwNoFileField, "no file field");
  put_text(kImgKwPlayBeforeEntry, "play before any entry");
  put_text(kImgKwDescriptorsFull, "descriptors full");
  put_text(kImgKwDescriptorsFullB, "cannot add %s");
  put_text(kImgKwEntriesFull, "entry array full");
  put_text(kImgKwEntryTimeMoved, "entry after a time change");
  put_text(kImgKwEntryNoFields, "entry without fields");
  put_text(kImgKwEntryIdUsed, "entry id used twice");
  put_text(kImgKwPriorityTooLarge, "priority above 255");
  put_text(kImgKwMaskZero, "start mask 0");
  put_text(kImgKwNoEndCommand, "no end command (%c)");
  put_text(kImgKwNoticeDefaults, "defaults used\n");
  put_text(kImgKwNoticeNoMask, "mask default\n");
  // Float constants.
  WF32(kImgDefStartTime, 0.0f);
  WF32(kImgKwMinTime, 0.0f);
  WF32(kImgKwBytesScale, 2.0f);
  // The keyword tables, each within the room the next one leaves it.
  put_keyword_table(kSoundDefKeywords, {{"SOUND", 0, sound_kw_entry},
                                        {"LIST", 0, sound_kw_choice_list},
                                        {"DEFINE", 0, sound_kw_define_value},
                                        {"FLAGON", 0, sound_kw_bank_flag_set},
                                        {"FLAGOFF", 0, sound_kw_bank_flag_clear}});
  put_keyword_table(kSoundDefEntryKeywords, {{"END", kOpEnd, sound_kw_nop_c},
                                             {"PLAY", kOpPlay, sound_kw_play_file_a},
                                             {"PLAYLOOP", kOpPlay, sound_kw_play_file_b},
                                             {"CHOOSE", kOpChoose, sound_kw_choice_play},
                                             {"LEVEL", kOpLevel, sound_kw_slot_level_time},
                                             {"VOLUME", kOpVolume, sound_kw_slot_level},
                                             {"DUCK", kOpDuck, sound_kw_slot_amount_time_a},
                                             {"UNDUCK", kOpUnduck, sound_kw_slot_time},
                                             {"RATE", kOpRate, sound_kw_slot_amount_time_b},
                                             {"FADE", kOpFade, sound_kw_slot_value_time},
                                             {"STOP", kOpStop, sound_kw_slot},
                                             {"WAIT", 0, sound_kw_wait_slot},
                                             {"LOOP", kOpLoop, sound_kw_repeat_count},
                                             {"NEXT", kOpNext, sound_kw_nop_b},
                                             {"LABEL", kOpLabel, sound_kw_label_a},
                                             {"GOTO", kOpGoto, sound_kw_label_b},
                                             {"EVENT", kOpEvent, sound_kw_number_a},
                                             {"MARK", kOpMark, sound_kw_number_b},
                                             {"NOTE", 0, sound_kw_nop_a}});
  put_keyword_table(kSoundDefChoiceKeywords,
                    {{"PICK", 0, sound_kw_choice_add}, {"END", 0, sound_kw_nop_c}});
}

// The operations' constants and report formats.
inline void put_operation_image() {
  WF32(kImgFirstStepTime, 0.0f);
  WF32(kImgOpRandScale, 32768.0f);
  W64(kImgSignedBias, std::bit_cast<uint64_t>(std::bit_cast<double>(0x4330000080000000ull)));
  put_text(kImgOpNoLoopRecord, "no free loop record");
  put_text(kImgOpNoLoopBegin, "no loop begin");
  put_text(kImgOpLoopNotActive, "loop not active");
  put_text(kImgOpNoEarlierDuck, "no earlier duck");
}
// A definition file of `lines` lines (at least 25 for one entry) in the keywords above: named
// values, choice lists and entries whose programs use every command keyword, comment lines to make
// up the count, and one more line at the end (a file's last line is never parsed). Sound files are
// named file<k>.wav and step<k>.wav.
inline std::string sample_definition(int lines) {
  std::string s = "; generated sound bank\nDEFINE loud 200\nDEFINE soft 40\n";
  int n = 3, list = 0, entry = 0;
  constexpr int kList = 5, kEntry = 15;
  for (;;) {
    bool with_list = entry % 8 == 0;
    if (n + (with_list ? kList : 0) + kEntry > lines - 2) break;
    if (with_list) {
      ++list;
      s += "LIST 'steps" + std::to_string(list) + "' 2\n";
      for (int k = 0; k < 3; ++k)
        s += "PICK 'step" + std::to_string(3 * (list % 5) + k) + ".wav' " + std::to_string(k + 1) +
             "\n";
      s += "END\n";
      n += kList;
    }
    std::string e = std::to_string(++entry), f = std::to_string(entry % 40);
    s += "SOUND " + e + " 'cue" + e +
         "' loud 0x0F\n"
         "[0] PLAY 0 'file" +
         f +
         ".wav' 1\n"
         "LEVEL 0 soft+10 0.5\n"
         "[+0.25] CHOOSE 1 'steps" +
         std::to_string(list) +
         "' 0\n"
         "WAIT 0\n"
         "IFMARK 3 STOP 1\n"
         "LOOP 2\n"
         "DUCK 0 30 0.1\n"
         "NEXT\n"
         "LABEL 'top'\n"
         "ONMARK 5 EVENT 12\n"
         "[+1.5] UNDUCK 0 0.2\n"
         "FADE 1 100 0.3\n"
         "GOTO 'top'\n"
         "END\n";
    n += kEntry;
  }
  for (; n < lines - 2; ++n) s += "; padding\n";
  return s + "FLAGON\n\n";
}
}  // namespace sound_test
