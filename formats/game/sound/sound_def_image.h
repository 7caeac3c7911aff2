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
#include "game/sound/sound_players.h"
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
// Where the image data goes: guest memory (the tests, the fuzz target, the benchmark) or the
// image of a synthetic main.dol (tools/synthetic_game), through the same five stores.
struct GuestImageWriter {
  void text(uint32_t a, const char* s) const { put_text(a, s); }
  void u8(uint32_t a, uint8_t v) const { W8(a, v); }
  void u32(uint32_t a, uint32_t v) const { W32(a, v); }
  void f32(uint32_t a, float v) const { WF32(a, v); }
  void f64(uint32_t a, double v) const { W64(a, std::bit_cast<uint64_t>(v)); }
};

// A keyword table: its rows, then a first byte of 0 (the byte after a table that fills its
// room up to the next table is that table's terminator).
template <class Writer>
void write_keyword_table(const Writer& w, uint32_t at, std::initializer_list<KeywordRow> rows) {
  uint32_t a = at;
  for (const KeywordRow& r : rows) {
    for (uint32_t i = 0; i < sound_keyword::kSize; ++i) w.u8(a + i, 0);
    w.text(a + sound_keyword::kText, r.text);
    w.u32(a + sound_keyword::kOpcode, r.opcode);
    w.u32(a + sound_keyword::kHandler, r.handler);
    a += sound_keyword::kSize;
  }
  w.u8(a, 0);
}
inline void put_keyword_table(uint32_t at, std::initializer_list<KeywordRow> rows) {
  write_keyword_table(GuestImageWriter{}, at, rows);
}

template <class Writer>
void write_definition_image(const Writer& w) {
  // Formats, keyword texts, separators.
  w.text(kImgDefStringFormat, "%s");
  w.text(kImgDefOpenMode, "r");
  w.text(kImgDefEntryText, "SOUND");
  w.text(kImgDefFileText, "PLAY");
  w.text(kImgDefChoiceText, "PICK");
  w.text(kImgDefListText, "LIST");
  w.text(kImgDefMarkIfText, "IFMARK");
  w.text(kImgDefMarkWaitText, "ONMARK");
  w.text(kImgDefMarkFormat, "%d");
  w.text(kImgDefTimeFormat, "%f");
  w.text(kImgDefEndText, "END");
  w.text(kSoundDefSeparators, " \t,");
  w.text(kSoundDefBlanks, " \t");
  w.text(kImgKwIntFormat, "%d");
  w.text(kImgKwFloatFormat, "%f");
  w.text(kImgKwStringFormat, "%s");
  w.text(kImgKwPathFormat, "%s%s");
  w.text(kImgKwSumOperators, "+-");
  w.text(kImgKwNameEnd, " ");
  // Loader messages.
  w.text(kImgDefReportFormat, "%s(%d): %s");
  w.text(kImgDefUnknownFormat, "unknown keyword %s");
  w.text(kImgDefCommandsFull, "command array full");
  w.text(kImgDefLoadFailed, "cannot load %s");
  w.text(kImgDefNoScratch, "no scratch block");
  w.text(kImgDefNoQuotedName, "no quoted name");
  w.text(kImgDefCommentName, "comment");
  w.text(kImgDefNoBankRecord, "no bank record");
  w.text(kImgDefNoCommandArray, "no command array");
  w.text(kImgDefNoEntryArray, "no entry array");
  w.text(kImgDefNoDescriptorArray, "no descriptor array");
  w.text(kImgDefNoListArray, "no choice-list array");
  w.text(kImgDefNoChoiceArray, "no choice array");
  w.text(kImgDefTimeMessages + kTimeMsgNoNumber, "no time after [");
  w.text(kImgDefTimeMessages + kTimeMsgUnreadable, "time unreadable");
  w.text(kImgDefTimeMessages + kTimeMsgEarlier, "time earlier than before");
  // Handler messages.
  w.text(kImgKwUnknownValue, "unknown value %s");
  w.text(kImgKwSlotTooLarge, "slot must be below %d");
  w.text(kImgKwNoQuotedName, "no quoted name (%d)");
  w.text(kImgKwNoChoiceList, "no choice list %s");
  w.text(kImgKwNoEarlierCommand, "no earlier command on the slot");
  w.text(kImgKwNoSoundFile, "command without a sound file");
  w.text(kImgKwValuesFull, "more than %d values");
  w.text(kImgKwMissingField, "a field is missing");
  w.text(kImgKwLevelTooLarge, "level above 255");
  w.text(kImgKwLevelTooLargeB, "value above 255");
  w.text(kImgKwTimeTooSmall, "duration too small");
  w.text(kImgKwNoDepth, "choice list without its depth");
  w.text(kImgKwFileMissing, "no sound file %s");
  w.text(kImgKwNoFileField, "no file field");
  w.text(kImgKwPlayBeforeEntry, "play before any entry");
  w.text(kImgKwDescriptorsFull, "descriptors full");
  w.text(kImgKwDescriptorsFullB, "cannot add %s");
  w.text(kImgKwEntriesFull, "entry array full");
  w.text(kImgKwEntryTimeMoved, "entry after a time change");
  w.text(kImgKwEntryNoFields, "entry without fields");
  w.text(kImgKwEntryIdUsed, "entry id used twice");
  w.text(kImgKwPriorityTooLarge, "priority above 255");
  w.text(kImgKwMaskZero, "start mask 0");
  w.text(kImgKwNoEndCommand, "no end command (%c)");
  w.text(kImgKwNoticeDefaults, "defaults used\n");
  w.text(kImgKwNoticeNoMask, "mask default\n");
  // Float constants.
  w.f32(kImgDefStartTime, 0.0f);
  w.f32(kImgKwMinTime, 0.0f);
  w.f32(kImgKwBytesScale, 2.0f);
  // The keyword tables, each within the room the next one leaves it.
  write_keyword_table(w, kSoundDefKeywords,
                      {{"SOUND", 0, sound_kw_entry},
                       {"LIST", 0, sound_kw_choice_list},
                       {"DEFINE", 0, sound_kw_define_value},
                       {"FLAGON", 0, sound_kw_bank_flag_set},
                       {"FLAGOFF", 0, sound_kw_bank_flag_clear}});
  write_keyword_table(w, kSoundDefEntryKeywords,
                      {{"END", kOpEnd, sound_kw_nop_c},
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
  write_keyword_table(w, kSoundDefChoiceKeywords,
                      {{"PICK", 0, sound_kw_choice_add}, {"END", 0, sound_kw_nop_c}});
}
inline void put_definition_image() { write_definition_image(GuestImageWriter{}); }

// The operations' constants and report formats.
template <class Writer>
void write_operation_image(const Writer& w) {
  w.f32(kImgFirstStepTime, 0.0f);
  w.f32(kImgOpRandScale, 32768.0f);
  // The double 2^52 + 2^31 that turns a signed word into a double.
  w.f64(kImgSignedBias, std::bit_cast<double>(0x4330000080000000ull));
  w.text(kImgOpNoLoopRecord, "no free loop record");
  w.text(kImgOpNoLoopBegin, "no loop begin");
  w.text(kImgOpLoopNotActive, "loop not active");
  w.text(kImgOpNoEarlierDuck, "no earlier duck");
}
inline void put_operation_image() { write_operation_image(GuestImageWriter{}); }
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
