// The session definition reader: the line loop and statement head, the condition clause, the
// command with its arguments, and the check that block commands pair up.
//
// Every line is split with strtok on the delimiters of the game data; the condition and command
// parsers continue the strtok state of the line the loader has started. A statement that cannot
// be taken is logged (file and line) and refuses the whole file.
#include "game/definitions/deffile.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "game/definitions/subdefs.h"
#include "game/math/vector_ops.h"
#include "game/play/session.h"
#include "game/pools/shared_utilities.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"
#include "sdk/os/os.h"

namespace {
namespace db = defs::deffile_buffer;
namespace de = defs::deffile_entry;

constexpr int32_t kHeapCategory = 4;
constexpr uint32_t kFirstLineSize = 255;  // the first line with a token: at most 254 characters
constexpr uint32_t kLineSize = 511;       // every later line: at most 510
constexpr uint32_t kLineBufferSize = 512;
constexpr uint32_t kNameBufferSize = 256;
constexpr int32_t kCapacityMax = 1 << 24;  // beyond this the array no longer doubles
constexpr uint32_t kLogTextMax = 48;       // characters of a file name or token in a log line

uint32_t line_number() { return R32(defs::kDeffileLineNumber); }
uint32_t next_token() { return hle_strtok(0, defs::kDeffileDelimiters); }
uint8_t upper(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? uint8_t(ch - 32) : ch; }
bool is_digit(uint8_t ch) { return ch >= '0' && ch <= '9'; }
bool starts_number(uint8_t ch) { return is_digit(ch) || ch == '+' || ch == '-' || ch == '.'; }
std::string text_of(uint32_t s) { return s ? crt_read_str(s, kLogTextMax) : std::string("?"); }

// One "[defs] FILE:LINE: text" line.
void note(uint32_t file, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void note(uint32_t file, const char* fmt, ...) {
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  log_line("defs", "%s:%u: %s", text_of(file).c_str(), line_number(), text);
}

// A token's characters with the ones past its end read as its terminator.
struct Word {
  uint32_t at;
  uint32_t len;
  explicit Word(uint32_t s) : at(s), len(crt_strlen(s)) {}
  uint8_t ch(uint32_t i) const { return i < len ? R8(at + i) : 0; }
};

// ---- The statement head ----------------------------------------------------------------------

// Reads one line into `line`; a line longer than the buffer is cut (the file layer skips its
// rest) and logged.
uint32_t read_line(Ctx* c, uint32_t h, uint32_t line, uint32_t size, uint32_t file) {
  uint32_t before = R32(h + sys::file_handle::kCursor);
  uint32_t got = sys::file_read_line(c, line, size, h);
  W32(defs::kDeffileLineNumber, line_number() + 1);
  if (!got) return 0;
  // The characters taken from the file, without the line end (CR, LF, CR LF or LF CR).
  uint32_t after = R32(h + sys::file_handle::kCursor), taken = after - before;
  auto is_end = [](uint8_t ch) { return ch == '\r' || ch == '\n'; };
  if (taken && is_end(R8(after - 1))) {
    --taken;
    if (taken && is_end(R8(after - 2)) && R8(after - 2) != R8(after - 1)) --taken;
  }
  if (taken > size - 1) note(file, "line longer than %u characters, cut there", size - 1);
  return got;
}

// The first token of the next line that has one, 0 at the end of the file.
uint32_t first_token(Ctx* c, uint32_t h, uint32_t line, uint32_t size, uint32_t file) {
  while (sys::file_at_end(c, h) == 0) {
    if (!read_line(c, h, line, size, file)) return 0;
    if (uint32_t t = hle_strtok(line, defs::kDeffileDelimiters)) return t;
    irq_check(c);
  }
  return 0;
}

// Doubles the entry array; false when the new array cannot be had.
bool grow(Ctx* c, uint32_t buf) {
  int32_t cap = int32_t(R32(buf + db::kCapacity)), count = int32_t(R32(buf + db::kCount));
  if (cap <= 0 || cap >= kCapacityMax || count < 0 || count > cap) {
    sys::debug_print_alt(c, defs::kFmtGrowFailed);
    return false;
  }
  uint32_t bytes = uint32_t(cap) * 2 * de::kSize;
  uint32_t arr = sys::mem_alloc(c, bytes, kHeapCategory);
  sys::debug_print(c, defs::kFmtGrown, cap * 2);
  if (!arr) {
    sys::debug_print_alt(c, defs::kFmtGrowFailed);
    return false;
  }
  crt::memset(c, arr, 0, bytes);
  uint32_t old = R32(buf + db::kEntries);
  crt::memcpy(c, arr, old, uint32_t(count) * de::kSize);
  sys::mem_free(c, old, kHeapCategory);
  W32(buf + db::kEntries, arr);
  W32(buf + db::kCapacity, uint32_t(cap * 2));
  return true;
}

// The time, the head word and the command of one statement line whose first token is `token`;
// false when it was refused. `running` is the running time.
bool statement(Ctx* c, uint32_t e, uint32_t file, uint32_t token, int8_t flag, float& running) {
  float time;
  if (R8(token) == '+') {
    float step = float(crt::string_to_double(c, token + 1));
    running = time = running + step;
  } else {
    float value = float(crt::string_to_double(c, token));
    if (running > value) {
      sys::debug_print_alt(c, defs::kFmtTimeBackwards, line_number());
      note(file, "time %g lies before the previous %g; %g taken", double(value), double(running),
           double(running));
      time = running;
    } else {
      running = time = value;
    }
  }
  WF32(e + de::kTime, time);

  uint32_t tok = next_token();
  if (!tok) {
    sys::debug_print_alt(c, defs::kFmtNoCommand, file, line_number());
    note(file, "no command after the time");
    return false;
  }
  if (crt::string_compare_nocase(c, tok, defs::kStatementWordCondition) == 0) {
    if (defs::deffile_parse_condition(c, e, file) == 0) return false;
    tok = next_token();
  } else if (crt::string_compare_nocase(c, tok, defs::kStatementWordKindA) == 0) {
    W32(e + de::kCondition, uint32_t(defs::kConditionKindA));
    tok = next_token();
  } else if (crt::string_compare_nocase(c, tok, defs::kStatementWordKindB) == 0) {
    W32(e + de::kCondition, uint32_t(defs::kConditionKindB));
    tok = next_token();
  } else {
    W32(e + de::kCondition, uint32_t(defs::kConditionNone));
  }
  return defs::deffile_parse_keywords(c, e, file, tok, flag, time) != 0;
}

// ---- The condition clause --------------------------------------------------------------------

class Condition {
 public:
  Condition(Ctx* c, uint32_t entry, uint32_t file) : c_(c), e_(entry), file_(file) {}

  uint32_t subject() {
    uint32_t s = next_token();
    if (!s) {
      sys::debug_print_alt(c_, defs::kFmtNoSubject, line_number());
      note(file_, "condition without a subject");
      return 0;
    }
    uint8_t ch = R8(s);
    uint32_t word = 0;
    if (ch >= defs::kConditionFirst && ch <= defs::kConditionLast)
      word = R32(defs::kDeffileKeywordTable + 4 * uint32_t(ch - defs::kConditionFirst));
    switch (word) {
      case 0x800AFE4C:
        return kind_then_compare(7);
      case 0x800AFE64:
        return kind_then_compare(4);
      case 0x800AFE7C:
        W32(e_ + de::kCondition, 2);
        return integer_and_flag(7, 6);
      case 0x800AFF44:
        return kind_then_compare(5);
      case 0x800AFF5C:
        return kind_then_compare(8);
      case 0x800AFF74:
        return kind_then_compare(11);
      case 0x800AFF8C:
        return second_character(s);
      case 0x800B010C:
        W32(e_ + de::kCondition, 3);
        return integer_and_flag(6, 7);
      case 0x800B01D4:
        return kind_then_compare(15);
      case 0x800B01EC:
      default:  // a word that names none of the cases is an unknown subject too
        sys::debug_print_alt(c_, defs::kFmtUnknownSubject, file_, line_number());
        note(file_, "unknown condition \"%s\"", text_of(s).c_str());
        return 0;
    }
  }

  uint32_t comparison() {
    uint32_t op = next_token();
    if (!op) {
      sys::debug_print_alt(c_, defs::kFmtNoOperator, file_, line_number());
      note(file_, "condition without an operator");
      return 0;
    }
    uint8_t a = R8(op), b = a ? R8(op + 1) : 0;
    int32_t code;
    if (a == '!')
      code = 0;
    else if (a == '=')
      code = 1;
    else if (a == '<')
      code = b == '=' ? 3 : 2;
    else if (a == '>')
      code = b == '=' ? 4 : 5;
    else {
      sys::debug_print_alt(c_, defs::kFmtUnknownOperator, file_, line_number());
      note(file_, "unknown operator \"%s\"", text_of(op).c_str());
      return 0;
    }
    W32(e_ + de::kOperator, uint32_t(code));
    uint32_t v = next_token();
    if (!v) {
      sys::debug_print_alt(c_, defs::kFmtNoValue, file_, line_number());
      note(file_, "comparison without a value");
      return 0;
    }
    if (is_digit(R8(v))) {
      W32(e_ + de::kCompare, uint32_t(crt::string_to_long(c_, v, 0u, 10)));
      return 1;
    }
    for (uint32_t i = 0; i < defs::kConditionValueWordCount; ++i) {
      uint32_t w = i == 0 ? defs::kConditionValueWord0
                          : defs::kConditionValueWords + defs::kConditionValueWordStride * (i - 1);
      if (crt::string_compare_nocase(c_, v, w) == 0) {
        W32(e_ + de::kCompare, i);
        return 1;
      }
    }
    // Not an error: the value stays as it was.
    note(file_, "comparison value \"%s\" is neither a number nor a value word; kept %d",
         text_of(v).c_str(), int32_t(R32(e_ + de::kCompare)));
    return 1;
  }

 private:
  uint32_t kind_then_compare(int32_t kind) {
    W32(e_ + de::kCondition, uint32_t(kind));
    return defs::deffile_parse_comparison(c_, e_, file_);
  }

  // A flag token: 'F' or 'f' first gives `if_f`, anything else `other`.
  uint32_t flag(int32_t if_f, int32_t other) {
    uint32_t t = next_token();
    if (!t) {
      sys::debug_print_alt(c_, defs::kFmtNoFlag, line_number());
      note(file_, "condition without its flag");
      return 0;
    }
    W32(e_ + de::kOperator, uint32_t(upper(R8(t)) == 'F' ? if_f : other));
    return 1;
  }

  uint32_t integer_and_flag(int32_t if_f, int32_t other) {
    uint32_t t = next_token();
    if (!t) {
      sys::debug_print_alt(c_, defs::kFmtNoInteger, line_number());
      note(file_, "condition without its number");
      return 0;
    }
    W32(e_ + de::kCompare, uint32_t(crt::string_to_long(c_, t, 0u, 10)));
    return flag(if_f, other);
  }

  uint32_t second_character(uint32_t s) {
    switch (upper(Word(s).ch(1))) {
      case 'E': {
        W32(e_ + de::kCondition, 12);
        uint32_t t = next_token();
        if (!t) {
          sys::debug_print_alt(c_, defs::kFmtNoCount, line_number());
          note(file_, "condition without its count");
          return 0;
        }
        W32(e_ + de::kCompare, uint32_t(crt::string_to_long(c_, t, 0u, 10)));
        W32(e_ + de::kOperator, 3);
        return 1;
      }
      case 'R':
        return kind_then_compare(6);
      case '1':
        W32(e_ + de::kCondition, 9);
        return flag(7, 6);
      case '2':
        W32(e_ + de::kCondition, 10);
        return flag(7, 6);
      default:
        // Not fatal: read as subject kind 0 with a comparison.
        sys::debug_print_alt(c_, defs::kFmtSecondChar, s, line_number(), file_);
        note(file_, "condition \"%s\" read as subject 0", text_of(s).c_str());
        return kind_then_compare(0);
    }
  }

  Ctx* c_;
  uint32_t e_, file_;
};

// ---- The command -----------------------------------------------------------------------------

class Command {
 public:
  Command(Ctx* c, uint32_t entry, uint32_t file, uint32_t name_buffer, int8_t flag, float time)
      : c_(c), e_(entry), file_(file), name_buf_(name_buffer), flag_(flag), time_(time) {}

  // Runs the case `word` of the command table for the token `t`. False when refused.
  bool run(uint32_t word, const Word& t) {
    switch (word) {
      case 0x800B052C:
        return sixth_character(t);
      case 0x800B0714:
        return resource_command();
      case 0x800B083C: {
        float v = 0;
        if (!value(v, defs::kFmtValueMissing, defs::kFmtValueBad, "its value", true)) return false;
        WF32(e_ + de::kVector, v);
        return store(20);
      }
      case 0x800B0940: {
        float ignored = 0;
        if (!value(ignored, defs::kFmtValueMissing, defs::kFmtValueBad, "its first value"))
          return false;
        [[fallthrough]];
      }
      case 0x800B096C: {
        float v = 0;
        if (!value(v, defs::kFmtValueMissing, defs::kFmtValueBad, "its value")) return false;
        WF32(e_ + de::kVector, v);
        return store(5);
      }
      case 0x800B09E4:
        if (crt::strcmp(c_, t.at, defs::kWordBlockOpen) == 0) {
          int32_t n = 0;
          if (!integer(n, defs::kFmtValueMissing, "its count")) return false;
          if (n < 0) return refuse(defs::kFmtValueBad, "block count %d out of range", n);
          W32(e_ + de::kArgument, uint32_t(n));
          return store(defs::kCommandBlockOpen);
        }
        return store(defs::kCommandBlockClose);
      case 0x800B0A34:
        return subdef_command();
      case 0x800B108C:
        return store(15);
      case 0x800B1098: {
        int32_t n = 0;
        if (!integer(n, defs::kFmtValueMissing, "its number")) return false;
        W32(e_ + de::kArgument, uint32_t(n));
        if (upper(t.ch(1)) != 'H') return store(16);
        float a = 0, b = 0;
        if (!value(a, defs::kFmtValueMissing, defs::kFmtValueBad, "its first value") ||
            !value(b, defs::kFmtValueMissing, defs::kFmtValueBad, "its second value"))
          return false;
        WF32(e_ + de::kVector + 4, a);
        WF32(e_ + de::kVector, b);
        return store(17);
      }
      case 0x800B122C:
        return subject(t, 0);
      case 0x800B1234:
        return subject(t, 1);
      case 0x800B123C:
        return subject(t, 2);
      case 0x800B1244:
        return subject(t, 3);
      case 0x800B124C:
        return subject(t, 4);
      case 0x800B12B0:
        return subject(t, 5);
      case 0x800B12B8:
        return subject(t, 6);
      case 0x800B12C0:
        return subject(t, 7);
      case 0x800B12EC:
        return subject(t, 8);
      case 0x800B12F4:
        return set_command();
      case 0x800B1698:
        if (int32_t(R32(e_ + de::kCondition)) != defs::kConditionNone) {
          sys::debug_print_alt(c_, defs::kFmtConditionDropped, file_, line_number());
          note(file_, "command \"%s\" takes no condition; the condition is dropped",
               text_of(t.at).c_str());
          W32(e_ + de::kCondition, uint32_t(defs::kConditionNone));
        }
        return store(8);
      case 0x800B16D4: {
        int32_t n = 0;
        if (!integer(n, defs::kFmtValueMissing, "its number")) return false;
        if (upper(t.ch(1)) != 'I') {
          W32(e_ + de::kArgument, uint32_t(n));
          return store(6);
        }
        if (n < 0 || n > 2) return refuse(defs::kFmtValueBad, "selector %d out of range 0..2", n);
        float a = 0, b = 0;
        if (!value(a, defs::kFmtValueMissing, defs::kFmtValueBad, "its first value") ||
            !value(b, defs::kFmtValueMissing, defs::kFmtValueBad, "its second value"))
          return false;
        W32(e_ + de::kArgument, uint32_t(n));
        WF32(e_ + de::kVector, a);
        WF32(e_ + de::kVector + 4, b);
        return store(19);
      }
      case 0x800B1828:
        return unknown(t.at);
      default:
        // A table word that is none of these cases: run that code with the parser's arguments
        // (the token as copied).
        c_->r[3] = e_;
        c_->r[4] = file_;
        c_->r[5] = t.at;
        c_->r[6] = uint32_t(int32_t(flag_));
        c_->f[1][0] = double(time_);
        tail_call(c_, word);
        return (c_->r[3] & 0xFF) != 0;
    }
  }

  bool unknown(uint32_t token) {
    sys::debug_print_alt(c_, defs::kFmtUnknownCommand, file_, line_number());
    if (token)
      note(file_, "unknown command \"%s\"", text_of(token).c_str());
    else
      note(file_, "no command");
    return false;
  }

 private:
  bool store(int32_t code) {
    W32(e_ + de::kCommand, uint32_t(code));
    return true;
  }

  [[gnu::format(printf, 3, 4)]] bool refuse(uint32_t format, const char* fmt, ...) {
    sys::debug_print_alt(c_, format, file_, line_number());
    char text[200];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    note(file_, "%s", text);
    return false;
  }

  // The next token as an integer.
  bool integer(int32_t& out, uint32_t format, const char* what) {
    uint32_t t = next_token();
    if (!t) return refuse(format, "command without %s", what);
    out = crt::string_to_long(c_, t, 0u, 10);
    return true;
  }

  // The next token as a value; with `checked` it must begin like a number. A value that is not
  // finite as a single is refused.
  bool value(float& out, uint32_t missing, uint32_t bad, const char* what, bool checked = false) {
    uint32_t t = next_token();
    if (!t) return refuse(missing, "command without %s", what);
    if (checked && !starts_number(R8(t)))
      return refuse(bad, "%s \"%s\" is not a number", what, text_of(t).c_str());
    out = float(crt::string_to_double(c_, t));
    if (!std::isfinite(out)) return refuse(bad, "%s \"%s\" out of range", what, text_of(t).c_str());
    return true;
  }

  // Copies a name into the name buffer; false (refused) when it is longer than the limit.
  bool take_name(uint32_t name, uint32_t format) {
    uint32_t len = crt::strlen(c_, name);
    if (len > defs::kNameMax)
      return refuse(format, "name \"%s...\" longer than %u characters", text_of(name).c_str(),
                    defs::kNameMax);
    crt::strcpy(c_, name_buf_, name);
    return true;
  }

  bool sixth_character(const Word& t) {
    switch (upper(t.ch(5))) {
      case 'A': {
        if (crt::strcmp(c_, t.at, defs::kWordPath) != 0) return store(10);
        int32_t n = 0;
        if (!integer(n, defs::kFmtPathValue1, "its number")) return false;
        W32(e_ + de::kArgument, uint32_t(n));
        const uint32_t formats[3] = {defs::kFmtPathValue1, defs::kFmtPathValue2,
                                     defs::kFmtPathValue3};
        static const char* const what[3] = {"its first value", "its second value",
                                            "its third value"};
        for (uint32_t i = 0; i < 3; ++i) {
          float v = 0;
          if (!value(v, formats[i], formats[i], what[i], true)) return false;
          WF32(e_ + de::kVector + 4 * i, v);
        }
        return store(1);
      }
      case 'F': {
        int32_t n = 0;
        if (!integer(n, defs::kFmtSixthChar, "its number")) return false;
        W32(e_ + de::kArgument, uint32_t(n));
        return store(7);
      }
      case 'S': {
        int32_t n = 0;
        if (!integer(n, defs::kFmtSixthChar, "its number")) return false;
        return store(9);
      }
      default:
        return refuse(defs::kFmtSixthChar, "unknown command \"%s\"", text_of(t.at).c_str());
    }
  }

  // Code 11: a resource by name, an integer and two values. The name is resolved once the
  // line's other tokens are read, since resolving may open files of its own.
  bool resource_command() {
    uint32_t name = next_token();
    if (!name) return refuse(defs::kFmtResolveFailed, "command without its resource name");
    if (!take_name(name, defs::kFmtResolveFailed)) return false;
    int32_t n = 0;
    float a = 0, b = 0;
    if (!integer(n, defs::kFmtResolveFailed, "its number") ||
        !value(a, defs::kFmtResolveFailed, defs::kFmtResolveFailed, "its first value") ||
        !value(b, defs::kFmtResolveFailed, defs::kFmtResolveFailed, "its second value"))
      return false;
    int32_t index = sys::file_name_resolve(c_, name_buf_);
    if (index == -1)
      return refuse(defs::kFmtResolveFailed, "resource \"%s\" could not be loaded",
                    text_of(name_buf_).c_str());
    W32(e_ + de::kArgument, uint32_t(index));
    W32(e_ + de::kReference, uint32_t(n));
    WF32(e_ + de::kVectorB, a);
    WF32(e_ + de::kVectorB + 4, b);
    return store(11);
  }

  // Three values at `at` (an option's vector).
  bool vector(uint32_t at, char option) {
    for (uint32_t i = 0; i < 3; ++i) {
      float v = 0;
      char what[32];
      std::snprintf(what, sizeof what, "value %u of option %c", i + 1, option);
      if (!value(v, defs::kFmtSubdefFailed, defs::kFmtSubdefFailed, what)) return false;
      WF32(at + 4 * i, v);
    }
    return true;
  }

  // Code 2: a sub-definition with its position and options. The sub-definition is loaded last:
  // its parser runs strtok over its own file, which ends the strtok state of this line.
  bool subdef_command() {
    uint32_t name = next_token();
    if (!name) return refuse(defs::kFmtSubdefFailed, "command without its sub-definition name");
    if (pools::str_prefix_nocase(c_, name, defs::kWordDefaultSubdef) == 1) {
      if (!take_name(defs::kDefaultSubdefName, defs::kFmtSubdefFailed)) return false;
    } else if (!take_name(name, defs::kFmtSubdefFailed)) {
      return false;
    }
    uint32_t flags = 0, values = 0;
    W32(e_ + de::kReference, 0xFFFFFFFFu);
    for (uint32_t t = next_token(); t; t = next_token()) {
      uint8_t ch = R8(t);
      if (ch == ';') break;  // the rest of the line is a comment
      if (starts_number(ch)) {
        float v = float(crt::string_to_double(c_, t));
        if (!std::isfinite(v))
          return refuse(defs::kFmtSubdefFailed, "value \"%s\" out of range", text_of(t).c_str());
        if (values == 4)
          return refuse(defs::kFmtSubdefFailed, "more than four values (\"%s\")",
                        text_of(t).c_str());
        if (values < 3)
          WF32(e_ + de::kVector + 4 * values, v);
        else
          WF32(e_ + de::kScalar, math::float_abs(c_, v));
        ++values;
        continue;
      }
      switch (upper(ch)) {
        case 'G':
        case 'E': {
          int32_t n = 0;
          if (!integer(n, defs::kFmtSubdefFailed, "the option's number")) return false;
          if (n < 0) return refuse(defs::kFmtSubdefFailed, "object number %d out of range", n);
          W32(e_ + de::kReference,
              upper(ch) == 'G' ? uint32_t(n) | de::kReferenceGroup : uint32_t(n));
          break;
        }
        case 'V':
          if (!vector(e_ + de::kVectorB, 'V')) return false;
          flags |= de::kFlagV;
          break;
        case 'T':
          if (!vector(e_ + de::kVectorC, 'T')) return false;
          flags |= de::kFlagT;
          break;
        case 'M':
          flags |= de::kFlagM;
          break;
        default:
          return refuse(defs::kFmtSubdefFailed, "unknown option \"%s\"", text_of(t).c_str());
      }
      irq_check(c_);
    }
    int32_t index = defs::subdef_load(c_, name_buf_);
    if (index == -1)
      return refuse(defs::kFmtSubdefFailed, "sub-definition \"%s\" could not be loaded",
                    text_of(name_buf_).c_str());
    if (uint32_t(index) & de::kIndexReserved) {
      sys::debug_print_alt(c_, defs::kFmtSubdefIndex, file_, line_number(), index);
      note(file_, "sub-definition index %d is out of the usual range", index);
    }
    uint32_t arg = R32(e_ + de::kArgument) | flags | uint32_t(index);
    W32(e_ + de::kArgument, arg);
    if (arg == 0xFFFFFFFFu)
      return refuse(defs::kFmtSubdefIndex, "sub-definition index %d collides with the flags",
                    index);
    return store(defs::kCommandSubdef);
  }

  // Code 12 with the subject token `s` and the subject case `k`. A failure stores code 0.
  bool subject(const Word& s, uint32_t k) {
    if (!subject_fields(s, k)) {
      W32(e_ + de::kCommand, 0);
      return false;
    }
    return store(12);
  }
  bool subject_fields(const Word& s, uint32_t k) {
    uint8_t ch = upper(s.ch(k < 5 ? 1 : 3));
    if (ch < 'X' || ch > 'Z')
      return refuse(defs::kFmtSubject, "unknown subject \"%s\"", text_of(s.at).c_str());
    W32(e_ + de::kArgument, 3 * k + uint32_t(ch - 'X'));
    float v = 0;
    if (!value(v, defs::kFmtSubject, defs::kFmtSubject, "its value")) return false;
    WF32(e_ + de::kVectorB, v);
    for (uint32_t key = next_token(); key; key = next_token()) {
      uint32_t at;
      if (crt::string_compare_nocase(c_, key, defs::kWordKeyB) == 0)
        at = e_ + de::kVectorB + 4;
      else if (crt::string_compare_nocase(c_, key, defs::kWordKeyA) == 0)
        at = e_ + de::kReference;
      else
        return refuse(defs::kFmtSubject, "unknown key \"%s\"", text_of(key).c_str());
      if (!value(v, defs::kFmtSubject, defs::kFmtSubject, "the key's value")) return false;
      WF32(at, v);
      irq_check(c_);
    }
    return true;
  }

  // Code 12: the next token is the subject, dispatched through the subject table.
  bool set_command() {
    uint32_t s = next_token();
    uint8_t ch = s ? R8(s) : 0;
    if (!s || ch < defs::kSubjectFirst || ch > defs::kSubjectLast) {
      W32(e_ + de::kCommand, 0);
      if (!s) return refuse(defs::kFmtSubject, "command without its subject");
      return refuse(defs::kFmtSubject, "unknown subject \"%s\"", text_of(s).c_str());
    }
    return run(R32(defs::kDeffileSubjectTable + 4 * uint32_t(ch - defs::kSubjectFirst)), Word(s));
  }

  Ctx* c_;
  uint32_t e_, file_, name_buf_;
  int8_t flag_;
  float time_;
};
}  // namespace

// r3 = file name, r4 = flag byte, r5 = wait flag byte, r6 = wait argument: the buffer or 0.
GUEST_FN(800AF71C, 1704, defs::deffile_load) {
  uint32_t file = c->r[3], wait_arg = c->r[6];
  int8_t flag = int8_t(c->r[4]);
  bool wait = (c->r[5] & 0xFF) != 0;
  uint32_t buf = play::deffile_buffer_alloc(c);
  if (!buf) {
    log_line("defs", "%s: no memory for the statement buffer", text_of(file).c_str());
    c->r[3] = 0;
    return;
  }
  uint32_t h = sys::file_load(c, file, defs::kDeffileFileMode);
  W32(defs::kDeffileLineNumber, 0);
  if (!h) {
    sys::debug_print_alt(c, defs::kFmtFileMissing, file);
    log_line("defs", "%s: the definition file could not be loaded", text_of(file).c_str());
    play::deffile_buffer_free(c, buf);
    c->r[3] = 0;
    return;
  }
  float running = RF32(defs::kDeffileTimeSeed);
  // 10 microseconds of time base per statement line, worked out as the game does.
  uint32_t ticks = R32(boot::kBusClockWord) / 4 / 125000 * 10 / 8;
  GuestFrame frame(c, kLineBufferSize);
  uint32_t line = frame.at(0);
  uint32_t size = kFirstLineSize;
  bool loaded = true;
  for (uint32_t token; (token = first_token(c, h, line, size, file)) != 0; irq_check(c)) {
    size = kLineSize;
    os::OSSleepTicks(c, int64_t(ticks));
    if (wait) pools::loading_wait_timed(c, wait_arg);
    uint8_t ch = R8(token);
    if (!is_digit(ch) && ch != '+') continue;  // a comment line

    int32_t count = int32_t(R32(buf + db::kCount));
    if (count >= int32_t(R32(buf + db::kCapacity)) && !grow(c, buf)) {
      note(file, "no room for more statements");
      loaded = false;
      break;
    }
    uint32_t e = R32(buf + db::kEntries) + uint32_t(count) * de::kSize;
    if (!statement(c, e, file, token, flag, running)) {
      loaded = false;
      break;
    }
    W32(buf + db::kCount, uint32_t(count + 1));
  }
  // The blocks pair up only in a file whose every statement was taken.
  if (!loaded || defs::deffile_validate_blocks(c, buf, file) == 0) {
    note(file, "the definition file is refused");
    sys::file_close(c, h);
    play::deffile_buffer_free(c, buf);
    c->r[3] = 0;
    return;
  }
  sys::file_close(c, h);
  c->r[3] = buf;
}

// r3 = entry, r4 = file name: the condition clause; non-zero when taken.
GUEST_FN(800AFDC4, 1120, defs::deffile_parse_condition) {
  Condition p(c, c->r[3], c->r[4]);
  c->r[3] = p.subject();
}

// r3 = entry, r4 = file name: operator and value; 1 when taken.
GUEST_FN(800B0224, 672, defs::deffile_parse_comparison) {
  Condition p(c, c->r[3], c->r[4]);
  c->r[3] = p.comparison();
}

// r3 = entry, r4 = file name, r5 = command token, r6 = flag byte, f1 = time: 1 when stored.
GUEST_FN(800B04C4, 5040, defs::deffile_parse_keywords) {
  uint32_t entry = c->r[3], file = c->r[4], token = c->r[5];
  int8_t flag = int8_t(c->r[6]);
  float time = float(c->f[1][0]);
  GuestFrame frame(c, defs::kCommandBufferSize + kNameBufferSize);
  uint32_t copy = frame.at(0), names = frame.at(defs::kCommandBufferSize);
  Command p(c, entry, file, names, flag, time);
  if (!token) {
    c->r[3] = p.unknown(0);
    return;
  }
  if (crt::strlen(c, token) >= defs::kCommandBufferSize) {
    c->r[3] = p.unknown(token);
    return;
  }
  crt::strcpy(c, copy, token);
  Word t(copy);
  uint8_t ch = t.ch(0);
  if (ch < defs::kCommandFirst || ch > defs::kCommandLast) {
    c->r[3] = p.unknown(copy);
    return;
  }
  c->r[3] = p.run(R32(defs::kDeffileCommandTable + 4 * uint32_t(ch - defs::kCommandFirst)), t);
}

// r3 = buffer, r4 = file name (not used): 1 when the block commands pair up.
GUEST_FN(800B1874, 200, defs::deffile_validate_blocks) {
  uint32_t buf = c->r[3];
  int32_t count = int32_t(R32(buf + db::kCount));
  uint32_t arr = R32(buf + db::kEntries);
  int32_t open = -1;
  for (int32_t i = 0; i < count; ++i, irq_check(c)) {
    uint32_t e = arr + uint32_t(i) * de::kSize;
    int32_t code = int32_t(R32(e + de::kCommand));
    if (code == defs::kCommandBlockOpen) {
      if (open != -1) {
        sys::debug_print_alt(c, defs::kFmtBlockNested, line_number());
        log_line("defs", "statement %d opens a block inside the one of statement %d", i, open);
        c->r[3] = 0;
        return;
      }
      open = i;
    } else if (code == defs::kCommandBlockClose) {
      if (open == -1) {
        sys::debug_print_alt(c, defs::kFmtBlockUnopened, line_number());
        log_line("defs", "statement %d closes a block with none open", i);
        c->r[3] = 0;
        return;
      }
      W32(e + de::kArgument, uint32_t(open));
      open = -1;
    }
  }
  c->r[3] = 1;
}
