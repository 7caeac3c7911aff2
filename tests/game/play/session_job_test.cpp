// The background session reset and the definition-file buffer record.
#include <gtest/gtest.h>

#include "game/definitions/deffile.h"
#include "game/play/session.h"
#include "game/system/clock.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
namespace db = defs::deffile_buffer;
constexpr uint32_t kEntriesSize = 256 * 68;  // 17,408 bytes: 256 statements of 68 bytes

using SessionJobTest = GuestTest;

TEST_F(SessionJobTest, ResetJobTakesTheTimeStepsItAndResetsWaiting) {
  put_f64(play::kImgResetJobSeconds, 0.0625);
  uint32_t watch = 0;
  Fake now(sys::clock_now, [&](Ctx* t) {
    watch = t->r[3];
    put_u32(watch, 0x01020304u);
    put_u32(watch + 4, 0x05060708u);
  });
  std::vector<uint32_t> op;
  double seconds = 0;
  Fake step(sys::clock_record_op, [&](Ctx* t) {
    op = {t->r[3], t->r[4], R32(t->r[3]), R32(t->r[3] + 4)};
    seconds = t->f[1][0];
    put_u32(t->r[3] + 4, 0x0506070Cu);
  });
  std::vector<uint32_t> reset;
  Fake reset_fake(play::session_reset, [&](Ctx* t) {
    reset = {t->r[3] & 0xFF, t->r[4], R32(t->r[4] + 4)};
  });
  const uint32_t sp = c.r[1];
  play::session_reset_job(&c, 0x1234);
  ASSERT_NE(watch, 0u);
  EXPECT_LT(watch, sp);  // on the guest stack
  EXPECT_EQ(op, (std::vector<uint32_t>{watch, watch, 0x01020304u, 0x05060708u}));
  EXPECT_EQ(seconds, 0.0625);
  EXPECT_EQ(reset, (std::vector<uint32_t>{1, watch, 0x0506070Cu}));
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{sys::clock_now, sys::clock_record_op, play::session_reset}));
  EXPECT_EQ(c.r[1], sp);
}

TEST_F(SessionJobTest, BufferAllocMakesAClearedRecordAndBuffer) {
  GuestHeap heap;
  const uint32_t b = play::deffile_buffer_alloc(&c);
  ASSERT_EQ(heap.allocs.size(), 2u);
  EXPECT_EQ(b, heap.allocs[0].addr);
  EXPECT_EQ(heap.allocs[0].size, db::kSize);
  EXPECT_EQ(heap.allocs[1].size, kEntriesSize);
  for (const auto& a : heap.allocs) EXPECT_EQ(a.category, 4u);
  EXPECT_EQ(R32(b + db::kEntries), heap.allocs[1].addr);
  EXPECT_EQ(R32(b + db::kCount), 0u);
  EXPECT_EQ(R32(b + db::kCapacity), 256u);
  EXPECT_EQ(get_bytes(heap.allocs[1].addr, kEntriesSize), std::vector<uint8_t>(kEntriesSize, 0));
  EXPECT_TRUE(heap.frees.empty());
}

TEST_F(SessionJobTest, BufferAllocFailuresLeaveNothingAllocated) {
  for (uint32_t failing : {0u, 1u}) {  // the record, then the buffer
    SCOPED_TRACE(failing);
    GuestHeap heap;
    heap.fail_at = failing;
    EXPECT_EQ(play::deffile_buffer_alloc(&c), 0u);
    EXPECT_EQ(heap.allocs.size(), failing + 1);
    EXPECT_EQ(heap.live_count(), 0u);
    EXPECT_EQ(heap.frees.size(), failing);
    if (failing == 1) {
      EXPECT_EQ(heap.frees[0].addr, heap.allocs[0].addr);
      EXPECT_EQ(heap.frees[0].category, 4u);
    }
  }
}

TEST_F(SessionJobTest, BufferFreeFreesWhatIsThere) {
  constexpr uint32_t kRecord = 0x80500000u, kEntries = 0x80510000u;
  struct Case {
    uint32_t record, entries;
    std::vector<uint32_t> freed;
  };
  for (const Case& k : {Case{0, 0, {}}, Case{kRecord, 0, {kRecord}},
                        Case{kRecord, kEntries, {kEntries, kRecord}}}) {
    SCOPED_TRACE(k.record);
    GuestHeap heap;
    put_u32(kRecord + db::kEntries, k.entries);
    play::deffile_buffer_free(&c, k.record);
    std::vector<uint32_t> freed;
    for (const auto& f : heap.frees) {
      freed.push_back(f.addr);
      EXPECT_EQ(f.category, 4u);
    }
    EXPECT_EQ(freed, k.freed);
  }
}

TEST_F(SessionJobTest, AMadeBufferIsFreedWhole) {
  GuestHeap heap;
  const uint32_t b = play::deffile_buffer_alloc(&c);
  play::deffile_buffer_free(&c, b);
  EXPECT_EQ(heap.live_count(), 0u);
  EXPECT_EQ(heap.frees.size(), 2u);
}
}  // namespace
