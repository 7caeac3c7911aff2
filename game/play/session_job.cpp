// The background session reset of a job thread, and the buffer record of the definition-file
// reader that the session keeps in session_state.
#include "game/definitions/deffile.h"
#include "game/play/session.h"
#include "game/system/clock.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

namespace {
namespace db = defs::deffile_buffer;
constexpr int32_t kHeap = 4;
constexpr uint32_t kEntriesSize = defs::deffile_entry::kSize * db::kInitialCapacity;
}  // namespace

GUEST_FN(800AF5C8, 68, play::session_reset_job) {
  GuestFrame frame(c, 8);
  const uint32_t stopwatch = frame.at();
  sys::clock_now(c, stopwatch);
  sys::clock_record_op(c, stopwatch, stopwatch, RF64(play::kImgResetJobSeconds));
  play::session_reset(c, 1, stopwatch);
}

GUEST_FN(800AF60C, 192, play::deffile_buffer_alloc) {
  const uint32_t b = sys::mem_alloc(c, db::kSize, kHeap);
  if (b == 0) {
    c->r[3] = 0;
    return;
  }
  mem_fill(b, 0, db::kSize);
  const uint32_t entries = sys::mem_alloc(c, kEntriesSize, kHeap);
  W32(b + db::kEntries, entries);
  if (entries == 0) {
    sys::mem_free(c, b, kHeap);
    c->r[3] = 0;
    return;
  }
  mem_fill(entries, 0, kEntriesSize);
  W32(b + db::kCapacity, uint32_t(db::kInitialCapacity));
  W32(b + db::kCount, 0);
  c->r[3] = b;
}

GUEST_FN(800AF6CC, 80, play::deffile_buffer_free) {
  const uint32_t b = c->r[3];
  if (b == 0) return;
  if (const uint32_t entries = R32(b + db::kEntries); entries != 0)
    sys::mem_free(c, entries, kHeap);
  sys::mem_free(c, b, kHeap);
}
