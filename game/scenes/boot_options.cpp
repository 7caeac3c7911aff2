// Boot option parser. The option line comes from the boot file: a line that does not fit the
// parser's buffer, a missing or malformed number and a number outside the table are logged and
// select nothing; a keyword other than the expected one is logged.
#include "game/scenes/boot_options.h"

#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

using namespace scenes;

namespace {
// strlen bounded by n: n when no terminator lies in the first n bytes.
uint32_t bounded_length(uint32_t s, uint32_t n) {
  uint32_t len = 0;
  while (len < n && R8(s + len) != 0) ++len;
  return len;
}

// The number token: decimal digits with an optional sign, nothing else.
bool is_number(uint32_t s) {
  uint32_t i = (R8(s) == '+' || R8(s) == '-') ? 1 : 0;
  if (R8(s + i) == 0) return false;
  for (; R8(s + i) != 0; ++i)
    if (R8(s + i) < '0' || R8(s + i) > '9') return false;
  return true;
}
}  // namespace

namespace {
// The parse proper: the selected value, 0 for none.
uint32_t parse_option(Ctx* c, uint32_t text, uint32_t buffer) {
  if (text == 0) {
    log_line("boot", "option line missing: ignored");
    return 0;
  }
  if (bounded_length(text, kBootOptionBufferSize) >= kBootOptionBufferSize) {
    log_line("boot", "option line longer than %u characters: ignored", kBootOptionBufferSize - 1);
    return 0;
  }
  crt::strcpy(c, buffer, text);
  const uint32_t name = hle_strtok(buffer, kBootOptionDelimiters);
  // The keyword only feeds a check: an unknown one is logged and the number still selects.
  if (name == 0 || crt::strcmp(c, name, kBootOptionKeyword) != 0)
    log_line("boot", "unknown option name '%s'", name != 0 ? crt_read_str(name, 64).c_str() : "");
  const uint32_t number = hle_strtok(0, kBootOptionDelimiters);
  if (number == 0 || !is_number(number)) {
    log_line("boot", "option without a valid number: ignored");
    return 0;
  }
  const int32_t n = crt::string_to_long(c, number, 0u, 10);
  if (uint32_t(n) - 1u > uint32_t(boot_option_record::kCount - 1)) {
    log_line("boot", "option number %d outside 1-%d: ignored", n, boot_option_record::kCount);
    return 0;
  }
  return R32(kBootOptionTable + (uint32_t(n) - 1u) * boot_option_record::kSize +
             boot_option_record::kValue);
}
}  // namespace

GUEST_FN(8002FEB8, 236, scenes::boot_options_parse) {
  const uint32_t text = c->r[3];
  GuestFrame frame(c, kBootOptionBufferSize);
  W32(kBootOptionValue, 0);
  const uint32_t value = parse_option(c, text, frame.at(0));
  W32(kBootOptionValue, value);
  c->r[3] = value != 0 ? 1 : 0;
}
