// The background session load and reset of a job thread, and the buffer record of the
// definition-file reader that the session keeps in session_state.
#include "game/definitions/deffile.h"
#include "game/flow/attract.h"
#include "game/flow/game_record.h"
#include "game/play/session.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "game/pools/named_resources.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/shared_resources.h"
#include "game/system/clock.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "runtime/irq.h"
#include "runtime/log.h"

namespace {
namespace db = defs::deffile_buffer;
// The allocations and the frees below must name the same heap.
constexpr int32_t kHeap = 4;
constexpr uint32_t kEntriesSize = defs::deffile_entry::kSize * db::kInitialCapacity;
}  // namespace

// Takes a pointer to two s32 selectors. The job waits for the attract task, starts the session
// with waiting on, then loads the shared set and preloads the scene.
GUEST_FN(800AF460, 360, play::play_load_job) {
  const uint32_t args = c->r[3];
  const int32_t a = int32_t(R32(args)), b = int32_t(R32(args + 4));
  scenes::game_stats_summarise(c);
  const uint32_t s = R32(play::kSessionState);
  // Without a session state there is no lock to read, so only the done flag can refuse the job
  // here; session_start then fails by itself.
  if ((s != 0 && R8(s + play::session_state::kLock) != 0) || R8(play::kSessionLoadDone) != 0) {
    log_line("session", "session load (%d, %d) refused: locked or already loaded", a, b);
    return;
  }
  // Yields a frame per pass until the attract task's state word is 0, so the session load does not
  // begin beside it.
  while (R32(flow::kAttractTaskState) != 0) {
    sys::wait_idle_frames(c, 1);
    irq_check(c);
  }
  // The clock record lives in this guest frame, so its address must not be kept after the job
  // returns.
  GuestFrame frame(c, 8);
  const uint32_t clock = frame.at();
  sys::clock_now(c, clock);
  sys::clock_record_op(c, clock, clock, RF64(play::kImgResetJobSeconds));
  W8(play::kSessionLoadDone, 0);
  play::session_start(c, a, b, 1, clock);
  const bool in_table = a >= 0 && a < 4 && b >= 0 && b < 3;
  // Selector A of 0 loads no shared set, and selectors outside the table must not reach the
  // address sum below. For (2, 1) the name lies at 2 * 1620 + 540 + 128 = 3908 bytes past
  // kEntries.
  if (R8(scenes::kSharedResourcesEnabled) == 0 && a != 0 && in_table) {
    scenes::game_shared_resources_release(c);
    const uint32_t name = flow::kGameRecord + flow::game_record::kEntries +
                          uint32_t(a) * play::session_entry::kPerSelectorA +
                          uint32_t(b) * play::session_entry::kSize +
                          play::session_entry::kSharedName;
    c->r[4] = uint32_t(a) * play::session_entry::kPerSelectorA;
    const int32_t r = scenes::game_shared_resources_load(c, name);
    sys::wait_idle_frames(c, 3);
    // Only a result of 1 leads to the update, one more idle frame later.
    if (r == 1) {
      sys::wait_idle_frames(c, 1);
      c->r[3] = 1;
      scenes::game_shared_resources_update(c);
    }
  }
  c->r[3] = 1;
  c->r[4] = clock;
  c->r[5] = 0;
  pools::named_resource_load_wait(c);
  scenes::play_scene_preload(c);
  // Written last, so the flag is not seen as 1 before the preload has returned. It marks the end
  // of the job whatever session_start returned, and while it stays 1 further loads are refused.
  W8(play::kSessionLoadDone, 1);
}

// The flag 1 makes session_reset run its loading waits on this stopwatch; if another reset is
// under way, the job just waits for that one to end.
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
  // The record is already zeroed here. If this second block cannot be had, the record is given
  // back, so the caller gets either a complete buffer or 0 and nothing to free.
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
  // The entries go first, because their address is read from the record that is freed next. A null
  // buffer or a null entries word is accepted.
  if (const uint32_t entries = R32(b + db::kEntries); entries != 0)
    sys::mem_free(c, entries, kHeap);
  sys::mem_free(c, b, kHeap);
}
