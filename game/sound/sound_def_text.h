// What the definition loader and its keyword handlers share: the C runtime calls that have no
// guest address (sscanf of one destination, printf to the console, strspn and strcspn), the
// skip rule of the field scanner, and the report of a bad definition line in the run's log.
#pragma once
#include <cstdint>
#include <string>

#include "game/sound/sound_definitions.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

namespace sound::def_text {
// sscanf(text, format, destination): the number of assignments, -1 when the text ended first
// (a null text included).
inline int32_t scan(Ctx* c, uint32_t text, uint32_t format, uint32_t dst) {
  c->r[3] = text;
  c->r[4] = format;
  c->r[5] = dst;
  set_cr_bit(c, 6, false);
  return hle_scan_string_formatted(c);
}

// printf(format) to the console, without further arguments.
inline void console_print(Ctx* c, uint32_t format) {
  c->r[3] = format;
  set_cr_bit(c, 6, false);
  hle_format_to_stream(c);
}

// The separators of `set` at the start of `text` reach to within one character of its end
// (lengths unsigned, so an empty text passes), or the first other character starts a comment:
// 0; otherwise that character.
inline uint32_t skip_rule(uint32_t text, uint32_t set) {
  uint32_t s = hle_string_span_in_set(text, set);
  uint32_t len = crt_strlen(text);
  if (s < len - 1u && R8(text + s) != ';') return text + s;
  return 0;
}

// A line of the file being loaded in the run's log: "file(line): what".
inline void log_bad_line(const std::string& what) {
  log_line("sound", "%s(%u): %s", crt_read_str(kSoundDefFileName, kSoundDefPathSize - 1).c_str(),
           R32(kSoundDefLineNumber), what.c_str());
}
}  // namespace sound::def_text
