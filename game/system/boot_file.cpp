// The boot-file line store. Lines are kept in file order from sys::kBootLines; the first is the
// next one read. Empty lines of the file are not stored: `main` takes an empty line as the end of
// its script.
#include "game/system/boot_file.h"

#include "game/system/files.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"

namespace {
uint32_t line_addr(uint32_t i) { return sys::kBootLines + sys::kBootLineSize * i; }
}  // namespace

// r3 = line: stored in front, so that it is the next line read. With the store full the last
// line gives way.
GUEST_FN(80046E70, 192, sys::boot_file_push_line) {
  uint32_t text = c->r[3];
  uint32_t n = R32(sys::kBootLineCount);
  if (n > sys::kBootLineMax) n = sys::kBootLineMax;
  if (n == sys::kBootLineMax) {
    log_line("boot", "line store full: the last line is dropped");
    --n;
  }
  if (n) crt::memmove(c, line_addr(1), line_addr(0), n * sys::kBootLineSize);
  crt::string_copy_bounded(c, line_addr(0), text, sys::kBootLineSize - 1);
  W8(line_addr(0) + sys::kBootLineSize - 1, 0);
  W32(sys::kBootLineCount, n + 1);
}

// r3 = 128-character buffer: receives the first line, which leaves the store; an empty string
// when the store is empty.
GUEST_FN(80046F30, 204, sys::boot_file_next_line) {
  uint32_t dst = c->r[3];
  uint32_t n = R32(sys::kBootLineCount);
  if (n > sys::kBootLineMax) n = sys::kBootLineMax;
  if (n == 0) {
    W8(dst, 0);
    return;
  }
  crt::strcpy(c, dst, line_addr(0));
  if (n > 1) crt::memmove(c, line_addr(0), line_addr(1), (n - 1) * sys::kBootLineSize);
  W32(sys::kBootLineCount, n - 1);
}

// r3 = name of the boot text file: its non-empty lines (CR, LF or both end a line; longer lines
// are cut to 127 characters) replace the store, at most 64 of them. A file that cannot be read
// leaves the store empty.
GUEST_FN(80046FFC, 200, sys::boot_file_read) {
  uint32_t name = c->r[3];
  W32(sys::kBootLineCount, 0);
  uint32_t h = sys::file_load(c, name, 0u);
  if (!h) {
    log_line("boot", "boot file cannot be read");
    return;
  }
  uint32_t n = 0;
  while (n < sys::kBootLineMax) {
    uint32_t slot = line_addr(n);
    if (!sys::file_read_line(c, slot, sys::kBootLineSize, h)) break;
    if (R8(slot) != 0) ++n;
    irq_check(c);
  }
  if (n == sys::kBootLineMax && !sys::file_at_end(c, h))
    log_line("boot", "boot file has more than %u lines; the rest is ignored", sys::kBootLineMax);
  W32(sys::kBootLineCount, n);
  sys::file_close(c, h);
}
