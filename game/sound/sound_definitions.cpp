// Sound definition files and banks. A file is read twice: the first pass counts lines and
// keyword occurrences so that the bank's five arrays are allocated at once, the second parses
// each line into an optional time prefix, optional mark prefix, keyword and argument text and
// hands a fresh command record to the keyword's handler (sound_def_keywords.cpp); block
// keywords run the parser again on the following lines with a table of their own.
//
// The file comes from the game folder, so every limit of the records is kept: a line longer
// than the 255 characters of the line buffer is cut, more distinct sound files than the first
// pass's scratch block holds are counted without being told apart, array sizes that do not fit
// a word are refused, and refusals are logged with the file name and the line.
#include "game/sound/sound_definitions.h"

#include <algorithm>
#include <string>

#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_def_text.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

namespace {
using namespace sound;
using def_text::log_bad_line;
using def_text::scan;
using def_text::skip_rule;
namespace sb = sound::sound_bank;
namespace se = sound::sound_entry;
namespace sc = sound::sound_command;
namespace sk = sound::sound_keyword;

constexpr uint32_t kNameBuffer = 256;  // the quoted-name copy
constexpr uint32_t kKeywordBuffer = kSoundDefLineSize;
constexpr uint32_t kMessageBuffer = 512;

// A block of count x size bytes of the sound manager's category; 0 also when the size does not
// fit a word (a count from a damaged file).
uint32_t alloc_array(Ctx* c, uint32_t count, uint32_t size) {
  uint64_t bytes = uint64_t(count) * size;
  if (bytes > 0xFFFFFFFFull) {
    log_line("sound", "a bank array of %u records of %u bytes does not fit: bank refused", count,
             size);
    return 0;
  }
  return sound::sound_def_alloc(c, 0u, 0u, uint32_t(bytes));
}

// After file_read_line took a line starting at `from`: true when the line went on past the 255
// characters the buffer holds (the reader dropped the rest).
bool line_was_cut(uint32_t handle, uint32_t from, uint32_t line) {
  if (crt_strlen(line) != kSoundDefLineSize - 1) return false;
  uint32_t end =
      R32(handle + sys::file_handle::kData) + R32(handle + sys::file_handle::kLoadedSize);
  uint32_t at = from + (kSoundDefLineSize - 1);
  if (at >= end) return false;
  uint8_t ch = R8(at);
  return ch != '\r' && ch != '\n';
}

// The text moves on by one field (sound_def_next_field with the line parser's blanks), copied
// to the start of its buffer; no field gives the C runtime's text for a null string.
void advance_field(Ctx* c, uint32_t text) {
  uint32_t next = sound::sound_def_next_field(c, text, kSoundDefBlanks);
  crt::format_into_buffer(c, text, kImgDefStringFormat, next);
}

void report(Ctx* c, uint32_t message) {
  sys::debug_print_alt(c, kImgDefReportFormat, kSoundDefFileName, R32(kSoundDefLineNumber),
                       message);
}
}  // namespace

// r3 = destination or 0, r4 = tag, r5 = name. Sums of the name's bytes (signed) over index sets,
// each folded into a byte on top of the byte before: k4 all, k5 even, k6 the complements of the
// odd ones, k7 every third from 0, k0 and k1 every third from 1 (twice, as the game does).
GUEST_FN(8003960C, 604, sound::sound_name_key) {
  const uint32_t dst = c->r[3], tag = c->r[4], name = c->r[5];
  const uint32_t n = crt::strlen(c, name);
  uint32_t all = 0, even = 0, odd_not = 0, third0 = 0, third1 = 0;
  GuestBytes in(name);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t ch = uint32_t(int32_t(int8_t(in.next())));
    all += ch;
    if (i % 2 == 0)
      even += ch;
    else
      odd_not += ~ch;
    if (i % 3 == 0) third0 += ch;
    if (i % 3 == 1) third1 += ch;
  }
  auto fold = [](uint32_t x) { return ((x & 0xFF) + ((x >> 8) & 0xFF)) & 0xFF; };
  uint32_t k4 = fold(all);
  uint32_t k5 = fold(k4 + even);
  uint32_t k6 = fold(k5 + odd_not);
  uint32_t k7 = fold(k6 + third0);
  uint32_t k0 = fold(k7 + third1);
  uint32_t k1 = fold(k0 + third1);
  if (!dst) return;
  GuestFrame f(c, 8);
  W32(f.at(0), k0 << 24 | k1 << 16 | (tag & 0xFF));
  W32(f.at(4), k4 << 24 | k5 << 16 | k6 << 8 | k7);
  sys::memcpy_flush(c, dst, f.at(), 8u);
}

// r3 = key destination or 0, r4 = text, r5 = name buffer or 0. The name runs from the first
// single quote to the next one or to the end of the text; a line end before or inside it means
// no name. A name longer than the 255 characters of the handlers' buffers is refused; one
// without its closing quote is taken to the end of the text, with a log line.
GUEST_FN(80039868, 348, sound::sound_def_quoted_name) {
  const uint32_t key = c->r[3], text = c->r[4], out = c->r[5];
  if (R8(text) == ';') {
    sys::debug_print(c, kImgDefCommentName);
    c->r[3] = 0;
    return;
  }
  auto fail = [c] { c->r[3] = uint32_t(-1); };
  uint32_t p = text;
  for (;; ++p) {
    uint8_t ch = R8(p);
    if (ch == 0 || ch == '\r' || ch == '\n') return fail();
    if (ch == '\'') break;
  }
  const uint32_t start = p + 1;
  uint32_t q = start;
  for (;; ++q) {
    uint8_t ch = R8(q);
    if (ch == 0 || ch == '\'') break;
    if (ch == '\r' || ch == '\n') return fail();
  }
  const uint32_t len = q - start;
  if (len >= kNameBuffer) {
    log_bad_line("a quoted name of " + std::to_string(len) + " characters is longer than " +
                 std::to_string(kNameBuffer - 1) + ": refused");
    return fail();
  }
  if (R8(q) != '\'')
    log_bad_line("the quoted name '" + crt_read_str(start, 40) +
                 "' has no closing quote: it runs to the end of the line");
  GuestFrame f(c, kNameBuffer);
  const uint32_t name = f.at();
  mem_copy(name, start, len);
  W8(name + len, 0);
  if (out) crt::format_into_buffer(c, out, kImgDefStringFormat, name);
  sound::sound_name_key(c, key, 0u, name);
  c->r[3] = 0;
}

// r3 = text, r4 = separator set.
GUEST_FN(800399C4, 116, sound::sound_def_skip_blanks) { c->r[3] = skip_rule(c->r[3], c->r[4]); }

// r3 = text, r4 = separator set: past the first field and the separators after it; 0 when that
// reaches the last character or beyond, or a comment.
GUEST_FN(80039A38, 180, sound::sound_def_next_field) {
  const uint32_t text = c->r[3], set = c->r[4];
  const uint32_t len = crt::strlen(c, text);
  const uint32_t a = hle_strcspn(text, set);
  if (a >= len - 1u) {
    c->r[3] = 0;
    return;
  }
  const uint32_t b = hle_string_span_in_set(text + a, set);
  if (a + b > len - 1u || R8(text + a + b) == ';') {
    c->r[3] = 0;
    return;
  }
  c->r[3] = text + a + b;
}

// r3 = file handle, r4-r8 = the counts: lines, entries, distinct sound files, choice lists,
// choices. The last line, after which the file is at its end, is not counted (the parser does
// not read it either).
GUEST_FN(80039AEC, 628, sound::sound_def_count) {
  const uint32_t h = c->r[3];
  const uint32_t out_lines = c->r[4], out_entries = c->r[5], out_names = c->r[6],
                 out_lists = c->r[7], out_choices = c->r[8];
  W32(out_lines, 0);
  W32(out_entries, 0);
  W32(out_names, 0);
  W32(out_lists, 0);
  W32(out_choices, 0);
  const uint32_t scratch = sound::sound_def_alloc(c, 0u, 8u, kSoundDefScratchKeys * 8);
  if (!scratch) {
    sys::debug_print_alt(c, kImgDefNoScratch);
    return;
  }
  GuestFrame f(c, kSoundDefLineSize);
  const uint32_t line = f.at();
  uint32_t lines = 0, entries = 0, names = 0, lists = 0, choices = 0;
  while (!sys::file_at_end(c, h)) {
    sys::file_read_line(c, line, kSoundDefLineSize, h);
    if (sys::file_at_end(c, h)) break;
    if (sound::sound_def_skip_blanks(c, line, kSoundDefBlanks) == 0) {
      irq_check(c);
      continue;
    }
    if (crt::strstr(c, line, kImgDefEntryText)) {
      ++entries;
    } else if (crt::strstr(c, line, kImgDefFileText) || crt::strstr(c, line, kImgDefChoiceText)) {
      if (names >= kSoundDefScratchKeys) {
        // No room to tell it from the others: counting it as new only sizes the array larger.
        if (names == kSoundDefScratchKeys)
          log_line("sound", "%s: more than %u sound files; later ones are not told apart",
                   crt_read_str(kSoundDefFileName, kSoundDefPathSize - 1).c_str(),
                   kSoundDefScratchKeys);
        ++names;
      } else {
        const uint32_t slot = scratch + 8 * names;
        if (sound::sound_def_quoted_name(c, slot, line, 0u) != 0) {
          sys::debug_print_alt(c, kImgDefNoQuotedName);
          ++names;
        } else {
          bool seen = false;
          for (uint32_t i = 0; i < names && !seen; ++i)
            seen = crt::memory_compare(c, scratch + 8 * i, slot, 8u) == 0;
          if (!seen) ++names;
        }
      }
    } else if (crt::strstr(c, line, kImgDefListText)) {
      ++lists;
    }
    if (crt::strstr(c, line, kImgDefChoiceText)) ++choices;
    ++lines;
    irq_check(c);
  }
  W32(out_lines, lines);
  W32(out_entries, entries);
  W32(out_names, names);
  W32(out_lists, lists);
  W32(out_choices, choices);
  sys::mem_free(c, scratch, kSoundDefCategory);
  sys::file_seek(c, h, 0u, 0u);
}

// r3-r7 = lines, entries, sound files, choice lists, choices: the bank record and its arrays;
// only the entries are initialised (0xFF bytes, no first command). A failure frees what was
// taken and gives 0.
GUEST_FN(80039D60, 576, sound::sound_bank_create) {
  const uint32_t lines = c->r[3], entries = c->r[4], names = c->r[5], lists = c->r[6],
                 choices = c->r[7];
  const uint32_t bank = sound::sound_def_alloc(c, 0u, 0u, sb::kSize);
  if (!bank) {
    sys::debug_print_alt(c, kImgDefNoBankRecord);
    c->r[3] = 0;
    return;
  }
  crt::memset(c, bank, 0, sb::kSize);
  auto fail = [&](uint32_t message) {
    sys::debug_print_alt(c, message);
    for (uint32_t field : {sb::kDescriptors, sb::kCommands, sb::kEntries, sb::kLists})
      if (const uint32_t block = R32(bank + field); block != 0)
        sys::mem_free(c, block, kSoundDefCategory);
    sys::mem_free(c, bank, kSoundDefCategory);
    c->r[3] = 0;
  };
  const uint32_t commands = alloc_array(c, lines, sc::kSize);
  if (!commands) return fail(kImgDefNoCommandArray);
  W32(bank + sb::kCommands, commands);
  W32(bank + sb::kCommandsCap, lines);
  const uint32_t entry_array = alloc_array(c, entries, se::kSize);
  if (!entry_array) return fail(kImgDefNoEntryArray);
  W32(bank + sb::kEntries, entry_array);
  crt::memset(c, entry_array, 0xFF, entries * se::kSize);
  W32(bank + sb::kEntriesCap, entries);
  for (uint32_t i = 0; i < entries; ++i) W32(entry_array + se::kSize * i + se::kCommands, 0);
  const uint32_t descriptors = alloc_array(c, names, sound_file_descriptor::kSize);
  if (!descriptors) return fail(kImgDefNoDescriptorArray);
  W32(bank + sb::kDescriptors, descriptors);
  W32(bank + sb::kDescriptorsCap, names);
  const uint32_t list_array = alloc_array(c, lists, sound_choice_list::kSize);
  if (!list_array) return fail(kImgDefNoListArray);
  W32(bank + sb::kLists, list_array);
  W32(bank + sb::kListsCap, lists);
  const uint32_t choice_array = alloc_array(c, choices, sb::kChoiceBlockStride);
  if (!choice_array) return fail(kImgDefNoChoiceArray);
  W32(bank + sb::kChoices, choice_array);
  W32(bank + sb::kChoicesCap, choices);
  c->r[3] = bank;
}

// r3 = f32 destination, r4 = text, f1 = previous time. "[t" sets an absolute time (not before
// the previous one), "[+d" one relative to it; the closing bracket is not looked for.
GUEST_FN(80039FA0, 700, sound::sound_def_time_prefix) {
  const uint32_t out = c->r[3], text = c->r[4];
  const float prev = float(c->f[1][0]);
  if (R8(text) != '[') {
    WF32(out, prev);
    c->r[3] = 0;
    return;
  }
  auto error = [&](uint32_t message) {
    report(c, kImgDefTimeMessages + message);
    log_bad_line("bad time prefix '" + crt_read_str(text, 40) + "': line skipped");
    c->r[3] = uint32_t(-1);
  };
  uint32_t p = skip_rule(text + 1, kSoundDefBlanks);
  if (!p) return error(kTimeMsgNoNumber);
  const bool relative = R8(p) == '+';
  if (relative) {
    p = skip_rule(p + 1, kSoundDefBlanks);
    if (!p) return error(kTimeMsgNoNumber);
  }
  if (scan(c, p, kImgDefTimeFormat, out) == 0) return error(kTimeMsgUnreadable);
  const float t = RF32(out);
  if (!relative && t < prev) return error(kTimeMsgEarlier);
  const float k = relative ? 1.0f : 0.0f;
  WF32(out, t + k * prev);
  c->r[3] = 1;
}

// r3 = file handle, r4 = bank, r5 = keyword table. Each line: an optional time prefix, an
// optional mark prefix with its number, the keyword and its argument text, handed to the
// keyword's handler with the next command record; a record is kept when its handler succeeds
// and its keyword makes a command. An unknown keyword or a full command array ends this level;
// the end keyword ends it after its handler ran.
GUEST_FN(8003A25C, 1944, sound::sound_def_parse) {
  const uint32_t h = c->r[3], bank = c->r[4], table = c->r[5];
  GuestFrame f(c, kSoundDefLineSize * 2 + kKeywordBuffer + kMessageBuffer + 16);
  const uint32_t line = f.at(0), text = line + kSoundDefLineSize,
                 keyword = text + kSoundDefLineSize, message = keyword + kKeywordBuffer,
                 mark = message + kMessageBuffer, line_time = mark + 4, running = mark + 8;
  const float start = K(kImgDefStartTime);
  WF32(line_time, start);
  WF32(running, start);
  for (;; irq_check(c)) {
    if (sys::file_at_end(c, h)) break;
    const uint32_t from = R32(h + sys::file_handle::kCursor);
    sys::file_read_line(c, line, kSoundDefLineSize, h);
    if (sys::file_at_end(c, h)) break;
    W32(kSoundDefLineNumber, R32(kSoundDefLineNumber) + 1);
    if (line_was_cut(h, from, line))
      log_bad_line("the line is longer than " + std::to_string(kSoundDefLineSize - 1) +
                   " characters: the rest is not read");
    if (R8(line) == ';') continue;
    crt::format_into_buffer(c, text, kImgDefStringFormat, skip_rule(line, kSoundDefBlanks));
    if (R8(text) == 0) continue;
    const int32_t prefix = sound::sound_def_time_prefix(c, line_time, text, RF32(running));
    if (prefix < 0 || prefix > 1) continue;
    if (prefix == 1) {
      advance_field(c, text);
      if (R8(text) == 0) continue;
    }
    scan(c, text, kImgDefStringFormat, keyword);
    uint32_t flags = 0;
    const bool mark_if = crt::strcmp(c, keyword, kImgDefMarkIfText) == 0;
    if (mark_if || crt::strcmp(c, keyword, kImgDefMarkWaitText) == 0) {
      advance_field(c, text);
      W32(mark, 0);
      scan(c, text, kImgDefMarkFormat, mark);
      flags = R32(mark) << 16 | (mark_if ? sc::kMarkIf : sc::kMarkWait);
      advance_field(c, text);
      scan(c, text, kImgDefStringFormat, keyword);
    }
    uint32_t handler = 0, opcode = 0;
    for (uint32_t e = table; R8(e + sk::kText) != 0; e += sk::kSize) {
      if (crt::strcmp(c, e + sk::kText, keyword) == 0) {
        handler = R32(e + sk::kHandler);
        opcode = R32(e + sk::kOpcode);
        break;
      }
    }
    if (!handler) {
      if (crt::strcmp(c, keyword, kImgDefChoiceText) == 0) break;
      crt::format_into_buffer(c, message, kImgDefUnknownFormat, keyword);
      report(c, message);
      log_bad_line("unknown keyword '" + crt_read_str(keyword, 40) +
                   "': the rest of this block is not read");
      break;
    }
    advance_field(c, text);
    for (uint32_t p = text; uint8_t ch = R8(p); ++p)
      if (ch == '\r' || ch == '\n') W8(p, 0);
    if (R32(bank + sb::kCommandsUsed) >= R32(bank + sb::kCommandsCap)) {
      sys::debug_print_alt(c, kImgDefCommandsFull);
      log_bad_line("more commands than the file has lines: the rest of this block is not read");
      break;
    }
    const uint32_t rec = R32(bank + sb::kCommands) + sc::kSize * R32(bank + sb::kCommandsUsed);
    W32(rec + sc::kOpcode, opcode);
    W32(rec + sc::kTime, R32(line_time));
    W32(rec + sc::kFlags, flags);
    W32(running, R32(line_time));
    const int32_t result = call<int32_t>(c, handler, h, text, bank, rec, running);
    if (result == 0) {
      if (opcode != 0) {
        W32(bank + sb::kCommandsUsed, R32(bank + sb::kCommandsUsed) + 1);
        if (uint32_t used = R32(bank + sb::kEntriesUsed)) {
          uint32_t e = R32(bank + sb::kEntries) + se::kSize * (used - 1);
          W32(e + se::kCount, R32(e + se::kCount) + 1);
        }
      }
    } else {
      report(c, kSoundDefErrorText);
      log_bad_line(crt_read_str(kSoundDefErrorText, kSoundDefErrorTextSize - 1));
    }
    if (crt::strcmp(c, keyword, kImgDefEndText) == 0) break;
  }
}

// r3 = file name: the bank, registered in the first free slot of kSoundBankTable (kept
// unregistered when all 32 are taken); 0 when the file cannot be loaded or the bank not made.
GUEST_FN(8003A9F4, 408, sound::sound_manager_load_bank) {
  const uint32_t name = c->r[3];
  W32(kSoundDefLineNumber, 0);
  // The name buffer serves the messages: a name too long for it is cut there. A folder too long
  // for its buffer is cut too; no sound-file path made from it fits a descriptor, so the cut
  // one names no file either.
  constexpr uint32_t kKept = kSoundDefPathSize - 1;
  static_assert(sound_file_descriptor::kPathSize <= kKept);
  if (crt::strlen(c, name) <= kKept) {
    crt::format_into_buffer(c, kSoundDefFileName, kImgDefStringFormat, name);
  } else {
    crt::string_copy_bounded(c, kSoundDefFileName, name, kKept);
    W8(kSoundDefFileName + kKept, 0);
  }
  if (uint32_t slash = crt::strrchr(c, name, '\\')) {
    const uint32_t n = std::min(slash - name + 1, kKept);
    crt::string_copy_bounded(c, kSoundDefFolder, name, n);
    W8(kSoundDefFolder + n, 0);
  } else {
    W8(kSoundDefFolder, 0);
  }
  const uint32_t h = sys::file_load(c, name, kImgDefOpenMode);
  if (!h) {
    sys::debug_print_alt(c, kImgDefLoadFailed, name);
    log_line("sound", "sound definition file %s cannot be loaded", crt_read_str(name).c_str());
    c->r[3] = 0;
    return;
  }
  if (const std::string empty = sys::file_text_empty(h); !empty.empty())
    log_line("sound", "sound definition file %s %s: its bank holds no sounds",
             crt_read_str(name).c_str(), empty.c_str());
  GuestFrame f(c, 20);
  sound::sound_def_count(c, h, f.at(0), f.at(4), f.at(8), f.at(12), f.at(16));
  const uint32_t bank = sound::sound_bank_create(c, R32(f.at(0)), R32(f.at(4)), R32(f.at(8)),
                                                 R32(f.at(12)), R32(f.at(16)));
  if (!bank) {
    sys::file_close(c, h);
    log_line("sound", "no room for the bank of %s", crt_read_str(name).c_str());
    c->r[3] = 0;
    return;
  }
  sound::sound_name_key(c, bank, 0u, name);
  sound::sound_def_values_clear(c);
  sound::sound_def_parse(c, h, bank, kSoundDefKeywords);
  sys::file_close(c, h);
  uint32_t slot = 0;
  while (slot < kSoundBankSlots && R32(kSoundBankTable + 4 * slot) != 0) ++slot;
  if (slot < kSoundBankSlots)
    W32(kSoundBankTable + 4 * slot, bank);
  else
    log_line("sound", "all %u bank slots are taken: %s is loaded but cannot be played",
             kSoundBankSlots, crt_read_str(name).c_str());
  c->r[3] = bank;
}

// Clears the 20 named values (names are local to one file).
GUEST_FN(8003AB8C, 48, sound::sound_def_values_clear) {
  crt::memset(c, kSoundDefValues, 0, kSoundDefValueCount * sound_def_value::kSize);
}
