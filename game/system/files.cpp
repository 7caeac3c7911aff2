// The game's disc file manager.
//
// A file is loaded whole: `file_open_async` takes a slot of `file_table`, an 88-byte
// `file_handle` (category 4) and a data buffer of the category in the file-mode word, one byte
// longer than the file and 0-terminated so the text readers always stop, and starts the drive
// read. `file_wait` polls the handle while it serves frame end, reset and the Home Button Menu.
// No lock guards the table: one guest thread runs at a time and nothing here yields while the
// table changes.
#include "game/system/files.h"

#include <string_view>

#include "game/flow/main_module.h"
#include "game/system/memory.h"
#include "game/video/home_menu.h"
#include "runtime/clock.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "runtime/runtime.h"
#include "sdk/cache/cache.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/format.h"
#include "sdk/crt/guest_text.h"
#include "sdk/dvd/dvd.h"

namespace {
constexpr uint64_t kPollTicks = kTimeBaseHz / 1000;  // 1 ms between polls of a read
constexpr int kProbeTries = 20;
constexpr int32_t kHandleCategory = 4;  // the table and the handles

constexpr uint32_t kLogNameMax = 1024;  // bytes of a file name shown in a diagnostic

// Set when the disc turned out not to hold the probe file; cleared with the runtime.
bool g_probe_missing = false;
const ResetHook k_reset_probe{[] { g_probe_missing = false; }};

uint32_t file_table(Ctx* c) {
  uint32_t t = R32(sys::kFileTablePtr);
  if (!t) {
    t = sys::mem_alloc(c, sys::kFileSlots * 4, kHandleCategory);
    if (t) mem_fill(t, 0, sys::kFileSlots * 4);
    W32(sys::kFileTablePtr, t);
  }
  return t;
}

// Takes the handle out of the table; false when it is in none of the slots.
bool table_remove(uint32_t h) {
  uint32_t t = R32(sys::kFileTablePtr);
  if (!t || !h) return false;
  uint32_t slot = R32(h + sys::file_handle::kSlot);
  if (slot >= sys::kFileSlots || R32(t + 4 * slot) != h) {
    slot = sys::kFileSlots;
    for (uint32_t i = 0; i < sys::kFileSlots; ++i)
      if (R32(t + 4 * i) == h) {
        slot = i;
        break;
      }
    if (slot == sys::kFileSlots) return false;
  }
  W32(t + 4 * slot, 0);
  W32(sys::kOpenFileCount, R32(sys::kOpenFileCount) - 1);
  return true;
}

// Takes note of a finished read; returns the handle's state.
int32_t poll_handle(uint32_t h) {
  int32_t st = RS32(h + sys::file_handle::kState);
  if (st != sys::file_handle::kReading) return st;
  int32_t drive = RS32(h + dvd::file_info::kState);
  if (drive == dvd::kStateBusy && dvd_read_pending(h)) return sys::file_handle::kReading;
  if (drive == dvd::kStateEnd) {
    st = sys::file_handle::kLoaded;
  } else {
    // Failed, cancelled or lost: the data is unusable.
    if (drive == dvd::kStateBusy) log_line("dvd", "read of handle %08X never completed", h);
    st = sys::file_handle::kFailed;
    W32(h + sys::file_handle::kLoadedSize, 0);
    W32(h + sys::file_handle::kData, 0);
    W32(h + sys::file_handle::kCursor, 0);
  }
  W32(h + sys::file_handle::kState, uint32_t(st));
  hle_DVDClose(h);
  return st;
}

// One round of what a waiting file routine serves: reset and power, the drive state, a
// pending Home Button Menu.
void serve_waiting(Ctx* c) {
  flow::frame_end_reset_check(c);
  W32(sys::kDvdDriveStateLast, hle_dvd_drive_state_query());
  if (R32(flow::kHomeRequest) == 1) {
    video::home_menu_run(c, R32(flow::kHomeMenuObject));
    W32(flow::kHomeRequest, 0);
  }
}

void wait_handle(Ctx* c, uint32_t h) {
  while (poll_handle(h) == sys::file_handle::kReading) {
    serve_waiting(c);
    clock_idle(c, clock_now() + kPollTicks);
  }
}

void free_handle(Ctx* c, uint32_t h, bool with_data) {
  if (RS32(h + sys::file_handle::kState) == sys::file_handle::kReading) hle_DVDCancel(h);
  if (with_data && R32(h + sys::file_handle::kBuffer))
    sys::mem_free(c, R32(h + sys::file_handle::kBuffer),
                  int32_t(R32(h + sys::file_handle::kCategory)));
  sys::mem_free(c, h, kHandleCategory);
}
}  // namespace

std::string sys::file_text_empty(uint32_t h) {
  const uint32_t size = R32(h + sys::file_handle::kLoadedSize),
                 data = R32(h + sys::file_handle::kData);
  if (size == 0 || data == 0) return "is empty";
  for (uint32_t i = 0; i < size; ++i)
    if (R8(data + i) != 0) return "";
  return "is empty (its " + std::to_string(size) + " bytes are all zero)";
}

uint32_t sys::file_text_cut_line(uint32_t h) {
  const uint32_t size = R32(h + sys::file_handle::kLoadedSize),
                 data = R32(h + sys::file_handle::kData);
  if (size == 0 || data == 0) return 0;
  uint32_t line = 1;
  for (uint32_t i = 0; i < size; ++i) {
    const uint8_t ch = R8(data + i);
    if (ch != '\r' && ch != '\n') continue;
    if (i + 1 == size) return 0;
    const uint8_t partner = R8(data + i + 1);
    if ((partner == '\r' || partner == '\n') && partner != ch && ++i + 1 == size) return 0;
    ++line;
  }
  return line;
}

uint32_t file_open_async(Ctx* c, uint32_t name, uint32_t mode_text) {
  (void)mode_text;  // only an assertion looked at it
  uint32_t table = file_table(c);
  if (!table) return 0;
  uint32_t slot = sys::kFileSlots;
  for (uint32_t i = 0; i < sys::kFileSlots; ++i)
    if (R32(table + 4 * i) == 0) {
      slot = i;
      break;
    }
  if (slot == sys::kFileSlots) {
    log_line("dvd", "%s: the file table is full", crt_read_str(name, kLogNameMax).c_str());
    return 0;
  }
  uint32_t h = sys::mem_alloc(c, sys::file_handle::kSize, kHandleCategory);
  if (!h) return 0;
  mem_fill(h, 0, sys::file_handle::kSize);
  if (!hle_DVDOpen(name, h)) {
    sys::mem_free(c, h, kHandleCategory);
    return 0;
  }
  uint32_t size = R32(h + dvd::file_info::kLength);
  uint32_t category = R32(sys::kFileModeWord);
  uint32_t buffer = sys::mem_alloc_aligned(c, (size + 32) & ~31u, int32_t(category), 32u);
  if (!buffer) {
    log_line("dvd", "%s: no memory for %u bytes (category %d)",
             crt_read_str(name, kLogNameMax).c_str(), size, int32_t(category));
    hle_DVDClose(h);
    sys::mem_free(c, h, kHandleCategory);
    return 0;
  }
  W8(buffer + size, 0);
  W32(h + sys::file_handle::kLoadedSize, size);
  W32(h + sys::file_handle::kBuffer, buffer);
  W32(h + sys::file_handle::kData, buffer);
  W32(h + sys::file_handle::kCursor, buffer);
  W32(h + sys::file_handle::kCategory, category);
  W32(h + sys::file_handle::kState, uint32_t(sys::file_handle::kReading));
  W32(h + sys::file_handle::kSlot, slot);
  W32(table + 4 * slot, h);
  W32(sys::kOpenFileCount, R32(sys::kOpenFileCount) + 1);
  if (size == 0) {
    W32(h + sys::file_handle::kState, uint32_t(sys::file_handle::kLoaded));
    hle_DVDClose(h);
  } else if (!hle_DVDReadAsyncPrio(h, buffer, size, 0, 0, 2)) {
    W32(h + dvd::file_info::kState, uint32_t(dvd::kStateFatal));
  }
  return h;
}

// r3 = path: every backslash becomes a slash, in place.
GUEST_FN(80006500, 64, sys::path_normalise_separators) {
  for (uint32_t a = c->r[3]; a; ++a) {
    uint8_t ch = R8(a);
    if (!ch) break;
    if (ch == '\\') W8(a, '/');
    irq_check(c);
  }
}

// No arguments (r3 is not read): waits out a drive problem by reading the game's probe file
// whole and dropping it. A probe that cannot be opened is tried again a few times between
// service rounds and then given up (logged), instead of retrying for ever. A probe the disc does
// not hold is given up for the rest of the run at its first miss (logged once): each call would
// otherwise stall its caller through every try.
GUEST_FN(800066D0, 256, sys::file_load_discard) {
  if (g_probe_missing) return;
  uint32_t h = 0;
  for (int tries = 0; tries < kProbeTries; ++tries) {
    h = file_open_async(c, sys::kProbeFileName, 0);
    if (h) break;
    const std::string name = crt_read_str(sys::kProbeFileName, kLogNameMax);
    if (!dvd_find(name)) {
      g_probe_missing = true;
      log_line("dvd", "probe file %s is not on the disc: not tried again this run",
               dvd_shown_name(name).c_str());
      return;
    }
    serve_waiting(c);
    clock_idle(c, clock_now() + 50 * kPollTicks);
  }
  if (!h) {
    log_line("dvd", "probe file %s cannot be read",
             dvd_shown_name(crt_read_str(sys::kProbeFileName, kLogNameMax)).c_str());
    return;
  }
  wait_handle(c, h);
  table_remove(h);
  free_handle(c, h, true);
}

// r3 = name, r4 = mode text: blocking whole-file load; the handle, or 0 when the file could
// not be opened or read.
GUEST_FN(80006928, 64, sys::file_load) {
  uint32_t h = file_open_async(c, c->r[3], c->r[4]);
  if (h) {
    wait_handle(c, h);
    if (RS32(h + sys::file_handle::kState) != sys::file_handle::kLoaded) {
      table_remove(h);
      free_handle(c, h, true);
      h = 0;
    }
  }
  c->r[3] = h;
}

// r3 = path, r4 unused, r5 = category of the data buffer: starts the read; handle or 0.
GUEST_FN(80006CF4, 52, sys::file_open_async_mode) {
  uint32_t saved = R32(sys::kFileModeWord);
  W32(sys::kFileModeWord, c->r[5]);
  uint32_t h = file_open_async(c, c->r[3], c->r[4]);
  W32(sys::kFileModeWord, saved);
  c->r[3] = h;
}

// r3 = name, r4 = text for the opener, r5 = category: blocking load with that category.
GUEST_FN(80006D28, 76, sys::file_load_mode) {
  uint32_t saved = R32(sys::kFileModeWord);
  W32(sys::kFileModeWord, c->r[5]);
  uint32_t h = file_open_async(c, c->r[3], c->r[4]);
  W32(sys::kFileModeWord, saved);
  if (h) wait_handle(c, h);
  c->r[3] = h;
}

// r3 = handle: returns once its read has completed (or failed).
GUEST_FN(80006D74, 452, sys::file_wait) {
  if (uint32_t h = c->r[3]) wait_handle(c, h);
}

// r3 = handle: serves a drive problem while it lasts; 1 when the read has completed (a failed
// read too: its data is then 0), 0 while it is in progress.
GUEST_FN(80006F38, 240, sys::file_wait_serviced) {
  uint32_t h = c->r[3];
  while (hle_dvd_drive_state_query() > 2) {
    serve_waiting(c);
    clock_idle(c, clock_now() + kPollTicks);
  }
  c->r[3] = h && poll_handle(h) != sys::file_handle::kReading ? 1 : 0;
}

// r3 = handle: the number of bytes loaded. (Also known as file_handle_is_valid.)
GUEST_FN(80007028, 88, sys::file_get_size) {
  c->r[3] = c->r[3] ? R32(c->r[3] + sys::file_handle::kLoadedSize) : 0;
}

// r3 = handle: leaves the table; frees the data and the handle. A read in flight is cancelled.
GUEST_FN(80007080, 340, sys::file_close) {
  uint32_t h = c->r[3];
  if (!h) return;
  if (!table_remove(h)) {
    log_line("dvd", "close of %08X: not an open file, ignored", h);
    return;
  }
  free_handle(c, h, true);
}

// r3 = handle: leaves the table and frees the handle; returns the data buffer, which the caller
// now owns. (Also known as file_detach and file_release_handle.)
GUEST_FN(800071D4, 344, sys::file_scan) {
  uint32_t h = c->r[3];
  if (!h || !table_remove(h)) {
    if (h) log_line("dvd", "detach of %08X: not an open file, ignored", h);
    c->r[3] = 0;
    return;
  }
  poll_handle(h);
  if (RS32(h + sys::file_handle::kState) == sys::file_handle::kReading) {
    // The caller takes a buffer the drive is still filling: stop the read first.
    hle_DVDCancel(h);
    W32(h + sys::file_handle::kState, uint32_t(sys::file_handle::kFailed));
  }
  uint32_t buffer = R32(h + sys::file_handle::kBuffer);
  sys::mem_free(c, h, kHandleCategory);
  c->r[3] = buffer;
}

// r3 = handle: 1 when the cursor is before the data or at/after its end, else 0.
// (Also known as file_has_data.)
GUEST_FN(8000732C, 136, sys::file_at_end) {
  uint32_t h = c->r[3];
  uint32_t cur = R32(h + sys::file_handle::kCursor), start = R32(h + sys::file_handle::kData),
           size = R32(h + sys::file_handle::kLoadedSize);
  c->r[3] = (cur < start || cur >= start + size) ? 1 : 0;
}

// r3 = buffer, r4 = buffer size, r5 = handle: the line at the cursor without its end (CR, LF,
// CR LF or LF CR), at most size - 1 characters and a NUL; the cursor passes the line end.
// Returns the buffer, or 0 when no data was left.
GUEST_FN(800073B4, 464, sys::file_read_line) {
  uint32_t dst = c->r[3], max = c->r[4], h = c->r[5];
  uint32_t start = R32(h + sys::file_handle::kData),
           end = start + R32(h + sys::file_handle::kLoadedSize),
           cur = R32(h + sys::file_handle::kCursor);
  if (!start || cur < start || cur >= end) {
    c->r[3] = 0;
    return;
  }
  uint32_t n = 0;
  while (cur < end) {
    uint8_t ch = R8(cur);
    if (ch == '\r' || ch == '\n') {
      ++cur;
      if (cur < end) {
        uint8_t partner = R8(cur);
        if ((partner == '\r' || partner == '\n') && partner != ch) ++cur;
      }
      break;
    }
    if (max && n + 1 < max) W8(dst + n++, ch);
    ++cur;
  }
  if (max) W8(dst + n, 0);
  W32(h + sys::file_handle::kCursor, cur);
  c->r[3] = dst;
}

// r3 = destination, r4 = element size, r5 = count, r6 = handle: copies from the cursor and
// moves it on; never past the loaded data. Returns the number of whole elements copied.
GUEST_FN(80007584, 156, sys::file_copy_out) {
  uint32_t dst = c->r[3], elem = c->r[4], count = c->r[5], h = c->r[6];
  uint32_t start = R32(h + sys::file_handle::kData),
           end = start + R32(h + sys::file_handle::kLoadedSize),
           cur = R32(h + sys::file_handle::kCursor);
  uint64_t want = uint64_t(elem) * count;
  uint32_t left = (start && cur >= start && cur < end) ? end - cur : 0;
  uint32_t n = want < left ? uint32_t(want) : left;
  if (n) {
    sys::memcpy_flush(c, dst, cur, n);
    cache::DCFlushRange(c, dst, n);
    W32(h + sys::file_handle::kCursor, cur + n);
  }
  c->r[3] = elem ? n / elem : 0;
}

// r3 = handle: the data start (0 for a failed read); the cursor moves on by the size.
GUEST_FN(80007620, 104, sys::file_get_data) {
  uint32_t h = c->r[3];
  W32(h + sys::file_handle::kCursor,
      R32(h + sys::file_handle::kCursor) + R32(h + sys::file_handle::kLoadedSize));
  c->r[3] = R32(h + sys::file_handle::kData);
}

// r3 = handle, r4 = offset, r5 = origin (0): the cursor = data start + offset; result 0.
GUEST_FN(80007688, 120, sys::file_seek) {
  uint32_t h = c->r[3];
  W32(h + sys::file_handle::kCursor, R32(h + sys::file_handle::kData) + c->r[4]);
  c->r[3] = 0;
}

// r3 = handle, r4 = scan format, r5.. = destinations (then the caller's parameter area): scans
// the text at the cursor with the C runtime's sscanf and moves the cursor past what was read.
// Returns the item count, -1 when the text ended before anything was assigned. The text ends at
// the end of the data or at a NUL inside it (then the cursor moves to the end of the data); a
// cursor outside the data scans nothing and stays.
GUEST_FN(80007700, 256, sys::file_read_token) {
  namespace fh = sys::file_handle;
  uint32_t h = c->r[3], fmt = c->r[4];
  uint32_t start = R32(h + fh::kData), end = start + R32(h + fh::kLoadedSize);
  uint32_t cur = R32(h + fh::kCursor);
  if (!start || cur < start || cur > end) {
    c->r[3] = uint32_t(-1);
    return;
  }
  std::string_view text;
  if (cur < end && mem_valid(cur, end - cur))
    text = {reinterpret_cast<const char*>(host_ptr(mem_fold(cur))), end - cur};
  VarArgs args = VarArgs::from_call(c, 2);
  size_t used = 0;
  int32_t items = crt_scan_text(text, fmt, args, used);
  // A scan that stopped at a NUL inside the data has reached the end of the text: the cursor
  // goes to the end of the data, so that file_at_end agrees and a loop over it ends.
  uint32_t next = cur + uint32_t(used);
  if (next < end && R8(next) == 0) next = end;
  W32(h + fh::kCursor, next);
  c->r[3] = uint32_t(items);
}
