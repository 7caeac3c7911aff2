// The keyword handlers of the sound-definition files and the two number readers of their
// fields. Fields are taken one after the other: each is read where the previous one's next
// field starts (sound_def_next_field with kSoundDefSeparators; the scan knows no quotes), and a
// missing field that a handler does not check for converts nothing.
//
// The file comes from the game folder: names longer than their fields, more records than the
// bank's arrays hold (choice lists, choices) and paths that do not fit a descriptor are refused
// with a message and a log line, and a field after a missing one is missing too (it is never
// looked for from a null text).
#include "game/sound/sound_def_keywords.h"

#include <string>

#include "game/sound/sound_def_text.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

namespace {
using namespace sound;
using def_text::log_bad_line;
using def_text::scan;
namespace sb = sound::sound_bank;
namespace se = sound::sound_entry;
namespace sc = sound::sound_command;
namespace sd = sound::sound_file_descriptor;
namespace sl = sound::sound_choice_list;
namespace sh = sound::sound_choice;
namespace sv = sound::sound_def_value;

constexpr uint32_t kTextBuffer = 256;    // the handlers' copies of a text and of a name
constexpr uint32_t kPathBuffer = 1024;   // a descriptor's path before it is checked
constexpr uint32_t kSlotLimitArg = 16;   // the argument of the slot and name messages
constexpr uint32_t kValuesFullArg = 20;  // the argument of the full-table message
constexpr uint32_t kNoRecord = 0xFFFFFFFFu;

// The failing handler's message, formatted into kSoundDefErrorText; the result -1.
template <class... A>
int32_t fail(Ctx* c, uint32_t format, A... args) {
  crt::format_into_buffer(c, kSoundDefErrorText, format, args...);
  return -1;
}
// A refusal of this program's own (a limit the game's messages do not cover).
int32_t refuse(const std::string& message) {
  crt_put_text(kSoundDefErrorText, message, kSoundDefErrorTextSize);
  return -1;
}

// The next field of a handler's text; none after a missing one.
uint32_t next(Ctx* c, uint32_t text) {
  return text ? sound::sound_def_next_field(c, text, kSoundDefSeparators) : 0;
}
int32_t scan_int(Ctx* c, uint32_t text, uint32_t dst) {
  return scan(c, text, kImgKwIntFormat, dst);
}
int32_t scan_float(Ctx* c, uint32_t text, uint32_t dst) {
  return scan(c, text, kImgKwFloatFormat, dst);
}
bool below_minimum(uint32_t f32_addr) { return RF32(f32_addr) < K(kImgKwMinTime); }

// The bank's last entry, or 0 when it has none.
uint32_t last_entry(uint32_t bank) {
  uint32_t used = R32(bank + sb::kEntriesUsed);
  return used ? R32(bank + sb::kEntries) + se::kSize * (used - 1) : 0;
}
// The last entry's voice count is raised to cover the slot.
void cover_slot(uint32_t bank, uint32_t slot) {
  if (uint32_t e = last_entry(bank))
    if (R32(e + se::kVoices) < slot + 1) W32(e + se::kVoices, slot + 1);
}

// A sound file's length in seconds: size / (scale x rate x channels), single precision.
float file_length(uint32_t d) {
  float per_second = K(kImgKwBytesScale) * u32_to_float(R32(d + sd::kRate));
  per_second = per_second * u32_to_float(R32(d + sd::kChannels));
  return u32_to_float(R32(d + sd::kFileSize)) / per_second;
}

// Length of the word a one-string scan reads at `text`.
uint32_t word_length(uint32_t text) {
  GuestBytes in(text);
  uint8_t ch = in.next();
  while (ch && crt_is_space(ch)) ch = in.next();
  uint32_t n = 0;
  for (; ch && !crt_is_space(ch); ch = in.next()) ++n;
  return n;
}

// sound_kw_play_file and sound_kw_choice_play: the rest of the text after the slot field is
// copied to T; after the quoted name, T moves on by one field and the loop selector is read.
void copy_rest(Ctx* c, uint32_t t, uint32_t text) {
  crt::format_into_buffer(c, t, kImgKwStringFormat, next(c, text));
}
}  // namespace

// r3 = text, r4 = u32 result. Terms (a number at a digit, otherwise a named value) joined by
// '+' and '-'; a number reads on past the operators within it, so "10+20" is 1020 + 20. A blank
// after an operator makes the next term a name.
GUEST_FN(8003ABBC, 552, sound::sound_def_eval_sum) {
  const uint32_t text = c->r[3], result = c->r[4];
  if (!text) {
    c->r[3] = uint32_t(-1);
    return;
  }
  W32(result, kSoundSumFailed);
  uint32_t pos = text;
  while (R8(pos) == ' ' || R8(pos) == '\t') ++pos;
  if (R8(pos) == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  GuestFrame f(c, kTextBuffer);
  const uint32_t word = f.at();
  uint32_t sum = 0, sign = 1;
  for (;; irq_check(c)) {
    uint32_t term = 0;
    const uint8_t ch = R8(pos);
    if (ch >= '0' && ch <= '9') {
      term = sound::sound_def_parse_number(c, pos);
    } else {
      if (word_length(pos) >= kTextBuffer) {
        log_bad_line("a value name longer than " + std::to_string(kTextBuffer - 1) +
                     " characters: refused");
        c->r[3] = uint32_t(-1);
        return;
      }
      W8(word, 0);
      scan(c, pos, kImgKwStringFormat, word);
      W8(word + hle_strcspn(word, kImgKwSumOperators), 0);
      W8(word + hle_strcspn(word, kImgKwNameEnd), 0);
      if (uint32_t n = crt::strlen(c, word); n && R8(word + n - 1) == ',') W8(word + n - 1, 0);
      uint32_t found = kNoRecord;
      for (uint32_t i = 0; i < kSoundDefValueCount && found == kNoRecord; ++i)
        if (crt::strcmp(c, kSoundDefValues + sv::kSize * i + sv::kName, word) == 0) found = i;
      if (found == kNoRecord) {
        sys::debug_print(c, kImgKwUnknownValue, word);
        log_bad_line("unknown value name '" + crt_read_str(word, 60) + "'");
        c->r[3] = uint32_t(-1);
        return;
      }
      term = R32(kSoundDefValues + sv::kSize * found + sv::kValue);
    }
    sum += sign * term;
    pos += hle_strcspn(pos, kImgKwSumOperators);
    const uint8_t op = R8(pos);
    if (op == '+') {
      sign = 1;
    } else if (op == '-') {
      sign = uint32_t(-1);
    } else {
      W32(result, sum);
      c->r[3] = 0;
      return;
    }
    ++pos;
  }
}

// r3 = text: decimal, or hex after "0x"/"0X"; a blank, a tab or a comma ends the number, any
// other character that is no digit is passed over ("1-2" is 12).
GUEST_FN(8003ADE4, 300, sound::sound_def_parse_number) {
  const uint32_t text = c->r[3];
  const uint32_t len = crt::strlen(c, text);
  uint32_t value = 0, base = 10, i = 0;
  if (R8(text) == '0' && (R8(text + 1) == 'x' || R8(text + 1) == 'X')) {
    base = 16;
    i = 2;
  }
  for (; i < len; ++i) {
    const uint8_t ch = R8(text + i);
    uint32_t digit = kNoRecord;
    if (ch >= '0' && ch <= '9')
      digit = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f')
      digit = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F')
      digit = ch - 'A' + 10;
    else if (ch == ' ' || ch == '\t' || ch == ',')
      break;
    if (digit != kNoRecord) value = value * base + digit;
  }
  c->r[3] = value;
}

// r3 = quoted file name, r4 = bank: the descriptor with the name's key, or a new one whose path
// is the definition file's folder and the name, with its size from the size list (added to
// kSoundFileTotals). 0 when the array is full, and for a path longer than the descriptor holds.
GUEST_FN(8003AF10, 440, sound::sound_file_descriptor_get) {
  const uint32_t name = c->r[3], bank = c->r[4];
  GuestFrame f(c, 8 + kPathBuffer);
  const uint32_t key = f.at(0), path = f.at(8);
  sound::sound_name_key(c, key, 0u, name);
  const uint32_t array = R32(bank + sb::kDescriptors), used = R32(bank + sb::kDescriptorsUsed);
  for (uint32_t i = 0; i < used; ++i) {
    const uint32_t d = array + sd::kSize * i;
    if (crt::memory_compare(c, d + sd::kKey, key, 8u) == 0) {
      c->r[3] = d;
      return;
    }
  }
  if (used >= R32(bank + sb::kDescriptorsCap)) {
    sys::debug_print(c, kImgKwDescriptorsFull);
    sys::debug_print(c, kImgKwDescriptorsFullB, name);
    log_bad_line("more sound files than the file was counted for: '" + crt_read_str(name, 60) +
                 "' refused");
    c->r[3] = 0;
    return;
  }
  const uint32_t room = crt_strlen(kSoundDefFolder) + crt_strlen(name) +
                        crt_strlen(kImgKwPathFormat) + crt_strlen(kImgKwStringFormat);
  if (room >= kPathBuffer) {
    log_bad_line("the sound file name '" + crt_read_str(name, 60) + "' is too long: refused");
    c->r[3] = 0;
    return;
  }
  crt::format_into_buffer(c, path, kImgKwPathFormat, kSoundDefFolder, name, kImgKwStringFormat);
  if (uint32_t n = crt::strlen(c, path); n >= sd::kPathSize) {
    log_bad_line("the sound file path '" + crt_read_str(path, 60) + "...' has " +
                 std::to_string(n) + " characters, more than " + std::to_string(sd::kPathSize - 1) +
                 ": refused");
    c->r[3] = 0;
    return;
  }
  const uint32_t d = array + sd::kSize * used;
  crt::memset(c, d, 0, sd::kSize);
  sys::memcpy_flush(c, d + sd::kKey, key, 8u);
  crt::format_into_buffer(c, d + sd::kPath, kImgKwStringFormat, path);
  W32(d + sd::kZeroWordB, 0);
  W32(d + sd::kRate, sd::kDefaultRate);
  W32(d + sd::kChannels, sd::kDefaultChannels);
  W32(d + sd::kZeroWordA, 0);
  const uint32_t size = sound::sound_file_size_lookup(c, d + sd::kPath, 1u);
  W32(d + sd::kFileSize, size);
  namespace ft = sound::sound_file_totals;
  W32(kSoundFileTotals + ft::kBytes, R32(kSoundFileTotals + ft::kBytes) + size);
  W32(kSoundFileTotals + ft::kCount, R32(kSoundFileTotals + ft::kCount) + 1);
  W32(bank + sb::kDescriptorsUsed, used + 1);
  c->r[3] = d;
}

// The handler arguments, r8 = the word for sound_file_descriptor_get. Operands: +12 = 0, +16
// the descriptor, +20 the slot, +24 the loop selector; the last entry's voice count covers the
// slot.
GUEST_FN(8003B0C8, 636, sound::sound_kw_play_file) {
  const uint32_t text = c->r[4], bank = c->r[5], rec = c->r[6], which = c->r[8];
  GuestFrame f(c, 2 * kTextBuffer);
  const uint32_t t = f.at(0), name = f.at(kTextBuffer);
  scan_int(c, text, rec + sc::kOperands + 8);
  copy_rest(c, t, text);
  W32(rec + sc::kOperands, 0);
  const uint32_t slot = R32(rec + sc::kOperands + 8);
  if (R8(t) == 0) {
    c->r[3] = fail(c, kImgKwNoFileField);
    return;
  }
  if (slot >= kSoundSlots) {
    c->r[3] = fail(c, kImgKwSlotTooLarge, kSlotLimitArg);
    return;
  }
  if (sound::sound_def_quoted_name(c, 0u, t, name) != 0) {
    c->r[3] = fail(c, kImgKwNoQuotedName, kSlotLimitArg);
    return;
  }
  const uint32_t d = sound::sound_file_descriptor_get(c, name, bank, which);
  W32(rec + sc::kOperands + 4, d);
  if (!d) {
    c->r[3] = fail(c, kImgKwFileMissing, name);
    return;
  }
  copy_rest(c, t, t);
  scan_int(c, t, rec + sc::kOperands + 12);
  if (!last_entry(bank)) {
    c->r[3] = fail(c, kImgKwPlayBeforeEntry);
    return;
  }
  cover_slot(bank, slot);
  c->r[3] = 0;
}

GUEST_FN(8003B344, 36, sound::sound_kw_play_file_a) {
  c->r[8] = 0;
  sound::sound_kw_play_file.tail(c);
}

GUEST_FN(8003B368, 36, sound::sound_kw_play_file_b) {
  c->r[8] = 1;
  sound::sound_kw_play_file.tail(c);
}

// Operands: +12 the choice list of that name, +16 = 0, +20 the slot, +24 the loop selector.
GUEST_FN(8003B38C, 636, sound::sound_kw_choice_play) {
  const uint32_t text = c->r[4], bank = c->r[5], rec = c->r[6];
  GuestFrame f(c, 2 * kTextBuffer + 8);
  const uint32_t t = f.at(0), name = f.at(kTextBuffer), key = f.at(2 * kTextBuffer);
  scan_int(c, text, rec + sc::kOperands + 8);
  const uint32_t slot = R32(rec + sc::kOperands + 8);
  if (slot >= kSoundSlots) {
    c->r[3] = fail(c, kImgKwSlotTooLarge, kSlotLimitArg);
    return;
  }
  copy_rest(c, t, text);
  if (sound::sound_def_quoted_name(c, key, t, name) != 0) {
    c->r[3] = fail(c, kImgKwNoQuotedName, kSlotLimitArg);
    return;
  }
  const uint32_t lists = R32(bank + sb::kLists), used = R32(bank + sb::kListsUsed);
  uint32_t list = 0;
  for (uint32_t i = 0; i < used && !list; ++i)
    if (crt::memory_compare(c, lists + sl::kSize * i + sl::kKey, key, 8u) == 0)
      list = lists + sl::kSize * i;
  if (!list) {
    c->r[3] = fail(c, kImgKwNoChoiceList, name);
    return;
  }
  W32(rec + sc::kOperands, list);
  W32(rec + sc::kOperands + 4, 0);
  copy_rest(c, t, t);
  scan_int(c, t, rec + sc::kOperands + 12);
  cover_slot(bank, slot);
  c->r[3] = 0;
}

// Operand +12: a slot 0-15.
GUEST_FN(8003B608, 168, sound::sound_kw_slot) {
  const uint32_t text = c->r[4], rec = c->r[6];
  scan_int(c, text, rec + sc::kOperands);
  c->r[3] = R32(rec + sc::kOperands) >= kSoundSlots
                ? uint32_t(fail(c, kImgKwSlotTooLarge, kSlotLimitArg))
                : 0u;
}

// Operand +12: a slot g. The running time becomes the end of the last earlier command of the
// last entry on slot g: a play command's file length, the duration of a level or duck command,
// the duration of an unduck command. An entry-less bank has no earlier command.
GUEST_FN(8003B6B0, 532, sound::sound_kw_wait_slot) {
  const uint32_t text = c->r[4], bank = c->r[5], rec = c->r[6], time = c->r[7];
  scan_int(c, text, rec + sc::kOperands);
  const uint32_t g = R32(rec + sc::kOperands);
  if (g >= kSoundSlots) {
    c->r[3] = fail(c, kImgKwSlotTooLarge, kSlotLimitArg);
    return;
  }
  if (const uint32_t e = last_entry(bank)) {
    const uint32_t commands = R32(e + se::kCommands);
    for (uint32_t i = R32(e + se::kCount); i-- > 0;) {
      const uint32_t cmd = commands + sc::kSize * i;
      const uint32_t op = R32(cmd + sc::kOpcode);
      const uint32_t ops = cmd + sc::kOperands;
      bool found = false;
      float length = 0;
      if (op == kSoundOpPlay) {
        if (R32(ops + 8) == g) {
          found = true;
          if (const uint32_t d = R32(ops + 4)) {
            length = file_length(d);
          } else {
            sys::debug_print(c, kImgKwNoSoundFile);
            length = K(kImgKwMinTime);
          }
        }
      } else if (op == kSoundOpLevel || op == kSoundOpDuck) {
        if (R32(ops) == g) {
          found = true;
          length = RF32(ops + 8);
        }
      } else if (op == kSoundOpUnduck) {
        if (R32(ops) == g) {
          found = true;
          length = RF32(ops + 4);
        }
      }
      if (found) {
        WF32(time, RF32(cmd + sc::kTime) + length);
        c->r[3] = 0;
        return;
      }
    }
  }
  c->r[3] = fail(c, kImgKwNoEarlierCommand);
}

// Operand +12: the repeat count; 0 is stored as -1 (a loop without end).
GUEST_FN(8003B8C4, 136, sound::sound_kw_repeat_count) {
  const uint32_t text = c->r[4], rec = c->r[6];
  scan_int(c, text, rec + sc::kOperands);
  if (R32(rec + sc::kOperands) == 0) W32(rec + sc::kOperands, 0xFFFFFFFFu);
  c->r[3] = 0;
}

GUEST_FN(8003B94C, 8, sound::sound_kw_nop_a) { c->r[3] = 0; }

// Name, sum: the first free named value; a name defined twice takes two records (sums find
// the first). A name longer than the record's 51 characters is refused.
GUEST_FN(8003B954, 264, sound::sound_kw_define_value) {
  const uint32_t text = c->r[4];
  uint32_t rec = 0;
  for (uint32_t i = 0; i < kSoundDefValueCount && !rec; ++i)
    if (R8(kSoundDefValues + sv::kSize * i + sv::kName) == 0) rec = kSoundDefValues + sv::kSize * i;
  if (!rec) {
    c->r[3] = fail(c, kImgKwValuesFull, kValuesFullArg);
    return;
  }
  if (const uint32_t n = word_length(text); n >= sv::kNameSize) {
    log_bad_line("the value name '" + crt_read_str(text, 60) + "' has " + std::to_string(n) +
                 " characters, more than " + std::to_string(sv::kNameSize - 1) + ": refused");
    c->r[3] = refuse("value name longer than " + std::to_string(sv::kNameSize - 1) + " characters");
    return;
  }
  scan(c, text, kImgKwStringFormat, rec + sv::kName);
  sound::sound_def_eval_sum(c, sound::sound_def_next_field(c, text, kSoundDefBlanks),
                            rec + sv::kValue);
  c->r[3] = 0;
}

// Integer, sum (at most 255), time (at least the minimum): +12, +16, +20; each field required.
GUEST_FN(8003BA5C, 400, sound::sound_kw_slot_level_time) {
  const uint32_t text = c->r[4], rec = c->r[6];
  const uint32_t ops = rec + sc::kOperands;
  GuestFrame f(c, 8);
  const uint32_t sum = f.at(0), t = f.at(4);
  scan_int(c, text, ops);
  uint32_t p = next(c, text);
  if (!p) {
    c->r[3] = fail(c, kImgKwMissingField);
    return;
  }
  sound::sound_def_eval_sum(c, p, sum);
  if (R32(sum) > kSoundDefMaxLevel) {
    c->r[3] = fail(c, kImgKwLevelTooLarge);
    return;
  }
  W32(ops + 4, R32(sum));
  p = next(c, p);
  if (!p) {
    c->r[3] = fail(c, kImgKwMissingField);
    return;
  }
  W32(t, 0);
  scan_float(c, p, t);
  if (below_minimum(t)) {
    c->r[3] = fail(c, kImgKwTimeTooSmall);
    return;
  }
  W32(ops + 8, R32(t));
  c->r[3] = 0;
}

// Integer, sum (at most 255): +12, +16; the sum field required.
GUEST_FN(8003BBEC, 248, sound::sound_kw_slot_level) {
  const uint32_t text = c->r[4], rec = c->r[6];
  const uint32_t ops = rec + sc::kOperands;
  GuestFrame f(c, 8);
  const uint32_t sum = f.at(0);
  scan_int(c, text, ops);
  const uint32_t p = next(c, text);
  if (!p) {
    c->r[3] = fail(c, kImgKwMissingField);
    return;
  }
  sound::sound_def_eval_sum(c, p, sum);
  if (R32(sum) > kSoundDefMaxLevel) {
    c->r[3] = fail(c, kImgKwLevelTooLargeB);
    return;
  }
  W32(ops + 4, R32(sum));
  c->r[3] = 0;
}

namespace {
// Integer, integer, time straight into +12, +16, +20 (a missing field leaves its operand); only
// the time is checked.
void slot_amount_time(Ctx* c) {
  const uint32_t text = c->r[4], rec = c->r[6];
  const uint32_t ops = rec + sc::kOperands;
  scan_int(c, text, ops);
  const uint32_t p = next(c, text);
  scan_int(c, p, ops + 4);
  scan_float(c, next(c, p), ops + 8);
  c->r[3] = below_minimum(ops + 8) ? uint32_t(fail(c, kImgKwTimeTooSmall)) : 0u;
}

void label(Ctx* c) {
  const uint32_t text = c->r[4], rec = c->r[6];
  c->r[3] = sound::sound_def_quoted_name(c, rec + sc::kOperands, text, 0u) != 0
                ? uint32_t(fail(c, kImgKwNoQuotedName, kSlotLimitArg))
                : 0u;
}

void number(Ctx* c) {
  scan_int(c, c->r[4], c->r[6] + sc::kOperands);
  c->r[3] = 0;
}
}  // namespace

GUEST_FN(8003BCE4, 240, sound::sound_kw_slot_amount_time_a) { slot_amount_time(c); }

// Quoted name: its key at +12..+19.
GUEST_FN(8003BDD4, 108, sound::sound_kw_label_a) { label(c); }
GUEST_FN(8003BE40, 108, sound::sound_kw_label_b) { label(c); }

// Integer: +12.
GUEST_FN(8003BEAC, 76, sound::sound_kw_number_a) { number(c); }
GUEST_FN(8003BEF8, 76, sound::sound_kw_number_b) { number(c); }

GUEST_FN(8003BF44, 20, sound::sound_kw_bank_flag_set) {
  const uint32_t bank = c->r[5];
  W32(bank + sb::kFlags, R32(bank + sb::kFlags) | 1u);
  c->r[3] = 0;
}

GUEST_FN(8003BF58, 20, sound::sound_kw_bank_flag_clear) {
  const uint32_t bank = c->r[5];
  W32(bank + sb::kFlags, R32(bank + sb::kFlags) & ~1u);
  c->r[3] = 0;
}

GUEST_FN(8003BF6C, 240, sound::sound_kw_slot_amount_time_b) { slot_amount_time(c); }

// Integer, integer (at most 255), time (at least the minimum): +12, +16, +20; no field is
// required (a missing second field reads as 0).
GUEST_FN(8003C05C, 300, sound::sound_kw_slot_value_time) {
  const uint32_t text = c->r[4], rec = c->r[6];
  const uint32_t ops = rec + sc::kOperands;
  GuestFrame f(c, 8);
  const uint32_t value = f.at(0);
  scan_int(c, text, ops);
  const uint32_t p = next(c, text);
  W32(value, 0);
  scan_int(c, p, value);
  if (R32(value) > kSoundDefMaxLevel) {
    c->r[3] = fail(c, kImgKwLevelTooLarge);
    return;
  }
  W32(ops + 4, R32(value));
  scan_float(c, next(c, p), ops + 8);
  c->r[3] = below_minimum(ops + 8) ? uint32_t(fail(c, kImgKwTimeTooSmall)) : 0u;
}

// Integer, time (at least the minimum): +12, +16 (missing fields read as 0).
GUEST_FN(8003C188, 236, sound::sound_kw_slot_time) {
  const uint32_t text = c->r[4], rec = c->r[6];
  const uint32_t ops = rec + sc::kOperands;
  GuestFrame f(c, 8);
  const uint32_t value = f.at(0), t = f.at(4);
  W32(value, 0);
  scan_int(c, text, value);
  W32(ops, R32(value));
  W32(t, 0);
  scan_float(c, next(c, text), t);
  if (below_minimum(t)) {
    c->r[3] = fail(c, kImgKwTimeTooSmall);
    return;
  }
  W32(ops + 4, R32(t));
  c->r[3] = 0;
}

GUEST_FN(8003C274, 8, sound::sound_kw_nop_b) { c->r[3] = 0; }

// Quoted name, history depth: the next choice list, whose choices the following block adds
// (kSoundDefChoiceKeywords). At the block's end the weights are divided by their total and the
// depth is kept below the number of choices. A list beyond the counted ones is refused.
GUEST_FN(8003C27C, 528, sound::sound_kw_choice_list) {
  const uint32_t h = c->r[3], text = c->r[4], bank = c->r[5];
  const uint32_t used = R32(bank + sb::kListsUsed);
  if (used >= R32(bank + sb::kListsCap)) {
    log_bad_line("more choice lists than the file was counted for: refused");
    c->r[3] = refuse("choice list array full");
    return;
  }
  const uint32_t list = R32(bank + sb::kLists) + sl::kSize * used;
  W32(list + sl::kChoices, R32(bank + sb::kChoices) + sh::kSize * R32(bank + sb::kChoicesUsed));
  W32(list + sl::kCount, 0);
  if (sound::sound_def_quoted_name(c, list + sl::kKey, text, 0u) != 0) {
    c->r[3] = fail(c, kImgKwNoQuotedName, kSlotLimitArg);
    return;
  }
  const uint32_t p = next(c, text);
  if (!p) {
    c->r[3] = fail(c, kImgKwNoDepth);
    return;
  }
  scan_int(c, p, list + sl::kDepth);
  sound::sound_def_parse(c, h, bank, kSoundDefChoiceKeywords);
  const uint32_t n = R32(list + sl::kCount), choices = R32(list + sl::kChoices);
  float total = K(kImgKwMinTime);
  for (uint32_t i = 0; i < n; ++i) total = total + RF32(choices + sh::kSize * i + sh::kWeight);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t w = choices + sh::kSize * i + sh::kWeight;
    WF32(w, RF32(w) / total);
  }
  if (n <= R32(list + sl::kDepth)) W32(list + sl::kDepth, n - 1);
  W32(bank + sb::kListsUsed, used + 1);
  c->r[3] = 0;
}

// Quoted file name, weight: the next choice of the list being built (the one the list count
// designates). A choice beyond the counted ones, or outside a list, is refused.
GUEST_FN(8003C48C, 496, sound::sound_kw_choice_add) {
  const uint32_t text = c->r[4], bank = c->r[5];
  const uint32_t lists_used = R32(bank + sb::kListsUsed);
  if (lists_used >= R32(bank + sb::kListsCap)) {
    log_bad_line("a choice outside a counted choice list: refused");
    c->r[3] = refuse("choice outside a choice list");
    return;
  }
  const uint32_t list = R32(bank + sb::kLists) + sl::kSize * lists_used;
  GuestFrame f(c, kTextBuffer + 16);
  const uint32_t name = f.at(0), key = f.at(kTextBuffer), weight = key + 8;
  if (sound::sound_def_quoted_name(c, key, text, name) != 0) {
    c->r[3] = fail(c, kImgKwNoQuotedName, kSlotLimitArg);
    return;
  }
  if (R32(bank + sb::kChoicesUsed) >= R32(bank + sb::kChoicesCap)) {
    log_bad_line("more choices than the file was counted for: refused");
    c->r[3] = refuse("choice array full");
    return;
  }
  const uint32_t d = sound::sound_file_descriptor_get(c, name, bank, 0u);
  if (!d) {
    c->r[3] = fail(c, kImgKwFileMissing, name);
    return;
  }
  const uint32_t n = R32(list + sl::kCount);
  const uint32_t choice = R32(list + sl::kChoices) + sh::kSize * n;
  W32(choice + sh::kDescriptor, d);
  W32(weight, 0);
  scan_int(c, next(c, text), weight);
  WF32(choice + sh::kWeight, u32_to_float(R32(weight)));
  W32(list + sl::kCount, n + 1);
  W32(bank + sb::kChoicesUsed, R32(bank + sb::kChoicesUsed) + 1);
  c->r[3] = 0;
}

GUEST_FN(8003C67C, 8, sound::sound_kw_nop_c) { c->r[3] = 0; }

// Id, quoted name, priority sum, start-mask sum: the next entry, committed before its command
// block is parsed (kSoundDefEntryKeywords). Only while the running time is at the start; the
// block must end with an end command. Failures return 255.
GUEST_FN(8003C684, 1064, sound::sound_kw_entry) {
  const uint32_t h = c->r[3], text = c->r[4], bank = c->r[5], time = c->r[7];
  auto fail_entry = [c](uint32_t format, auto... args) {
    fail(c, format, args...);
    c->r[3] = kSoundEntryFailed;
  };
  const uint32_t used = R32(bank + sb::kEntriesUsed);
  if (used >= R32(bank + sb::kEntriesCap)) {
    log_bad_line("more entries than the file was counted for: refused");
    return fail_entry(kImgKwEntriesFull);
  }
  if (RF32(time) != K(kImgKwMinTime)) return fail_entry(kImgKwEntryTimeMoved);
  uint32_t p = sound::sound_def_skip_blanks(c, text, kSoundDefSeparators);
  if (!p) return fail_entry(kImgKwEntryNoFields);
  GuestFrame f(c, 12);
  const uint32_t id_word = f.at(0), x_word = f.at(4), y_word = f.at(8);
  W32(id_word, 0);
  scan_int(c, p, id_word);
  const uint32_t id = R32(id_word);
  p = next(c, p);
  if (!p) {
    // The game writes no message here: the parser reports the previous one again.
    log_bad_line("an entry without its name");
    c->r[3] = kSoundEntryFailed;
    return;
  }
  const uint32_t entries = R32(bank + sb::kEntries);
  for (uint32_t i = 0; i < used; ++i)
    if (R32(entries + se::kSize * i + se::kId) == id) return fail_entry(kImgKwEntryIdUsed);
  const uint32_t e = entries + se::kSize * used;
  W32(e + se::kId, id);
  W32(e + se::kCommands, R32(bank + sb::kCommands) + sc::kSize * R32(bank + sb::kCommandsUsed));
  W32(e + se::kCount, 0);
  W32(e + se::kVoices, 0);
  if (sound::sound_def_quoted_name(c, e + se::kKey, p, 0u) != 0)
    return fail_entry(kImgKwNoQuotedName, kSlotLimitArg);
  p = next(c, p);
  if (!p || R8(p) == 0) {
    def_text::console_print(c, kImgKwNoticeDefaults);
    W32(e + se::kPriority, kSoundDefaultPriority);
    W32(e + se::kStartMask, kSoundDefaultMask);
  } else {
    sound::sound_def_eval_sum(c, p, x_word);
    if (R32(x_word) > kSoundDefMaxLevel) return fail_entry(kImgKwPriorityTooLarge);
    W32(e + se::kPriority, R32(x_word));
    p = next(c, p);
    if (!p) {
      def_text::console_print(c, kImgKwNoticeNoMask);
      W32(e + se::kStartMask, kSoundDefaultMask);
    } else {
      sound::sound_def_eval_sum(c, p, y_word);
      if (R32(y_word) == 0) return fail_entry(kImgKwMaskZero);
      W32(e + se::kStartMask, R32(y_word));
    }
  }
  W32(bank + sb::kEntriesUsed, used + 1);
  sound::sound_def_parse(c, h, bank, kSoundDefEntryKeywords);
  const uint32_t n = R32(e + se::kCount);
  if (n && R32(R32(e + se::kCommands) + sc::kSize * (n - 1) + sc::kOpcode) == kSoundEndOpcode) {
    c->r[3] = 0;
    return;
  }
  fail_entry(kImgKwNoEndCommand, int32_t(int8_t(R8(text))));
}
