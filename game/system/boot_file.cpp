// The boot-file line store. Lines are kept in file order from kBootLines; the first is the next
// one read. Empty lines of the file are not stored: `main` takes an empty line as the end of
// its script.
#include "game/system/boot_file.h"

#include "game/system/files.h"
#include "runtime/guest.h"
#include "runtime/log.h"

namespace {
constexpr uint32_t kFnMemmove = 0x800DFB48u;
constexpr uint32_t kFnStrcpy = 0x800E3960u;
constexpr uint32_t kFnStringCopyBounded = 0x800E3A20u;

uint32_t line_addr(uint32_t i) { return kBootLines + kBootLineSize * i; }
}  // namespace

// r3 = line: stored in front, so that it is the next line read. With the store full the last
// line gives way.
GUEST_FN(80046E70, 192, sys::boot_file_push_line) {
  uint32_t text = c->r[3];
  uint32_t n = R32(kBootLineCount);
  if (n > kBootLineMax) n = kBootLineMax;
  if (n == kBootLineMax) {
    log_line("boot", "line store full: the last line is dropped");
    --n;
  }
  if (n) call(c, kFnMemmove, line_addr(1), line_addr(0), n * kBootLineSize);
  call(c, kFnStringCopyBounded, line_addr(0), text, kBootLineSize - 1);
  W8(line_addr(0) + kBootLineSize - 1, 0);
  W32(kBootLineCount, n + 1);
}

// r3 = 128-character buffer: receives the first line, which leaves the store; an empty string
// when the store is empty.
GUEST_FN(80046F30, 204, sys::boot_file_next_line) {
  uint32_t dst = c->r[3];
  uint32_t n = R32(kBootLineCount);
  if (n > kBootLineMax) n = kBootLineMax;
  if (n == 0) {
    W8(dst, 0);
    return;
  }
  call(c, kFnStrcpy, dst, line_addr(0));
  if (n > 1) call(c, kFnMemmove, line_addr(0), line_addr(1), (n - 1) * kBootLineSize);
  W32(kBootLineCount, n - 1);
}

// r3 = name of the boot text file: its non-empty lines (CR, LF or both end a line; longer lines
// are cut to 127 characters) replace the store, at most 64 of them. A file that cannot be read
// leaves the store empty.
GUEST_FN(80046FFC, 256, sys::boot_file_read) {
  uint32_t name = c->r[3];
  W32(kBootLineCount, 0);
  uint32_t h = call<uint32_t>(c, kFnFileLoad, name, 0u);
  if (!h) {
    log_line("boot", "boot file cannot be read");
    return;
  }
  uint32_t n = 0;
  while (n < kBootLineMax) {
    uint32_t slot = line_addr(n);
    if (!call<uint32_t>(c, kFnFileReadLine, slot, kBootLineSize, h)) break;
    if (R8(slot) != 0) ++n;
    irq_check(c);
  }
  if (n == kBootLineMax && !call<uint32_t>(c, kFnFileAtEnd, h))
    log_line("boot", "boot file has more than %u lines; the rest is ignored", kBootLineMax);
  W32(kBootLineCount, n);
  call(c, kFnFileClose, h);
}
