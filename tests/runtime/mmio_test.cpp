#include "runtime/mmio.h"

#include "tests/support/guest_test.h"

namespace {
class RuntimeMmioTest : public GuestTest {};

TEST_F(RuntimeMmioTest, RegistersAnswerTheLastWriteAndCountAccesses) {
  EXPECT_EQ(R32(0xCC002000), 0u);  // never written
  W32(0xCC002000, 0x12345678);
  W16(0xCC003004, 0xBEEF);
  EXPECT_EQ(R32(0xCC002000), 0x12345678u);
  EXPECT_EQ(R16(0xCC003004), 0xBEEF);
  W32(0xCC002000, 0x9);
  EXPECT_EQ(R32(0xCC002000), 0x9u);
  MmioCounts n = mmio_counts(0xCC002000);
  EXPECT_EQ(n.reads, 3u);
  EXPECT_EQ(n.writes, 2u);
  // The window's first and last words are hardware; both ends of the mirror around it are not.
  W32(0xCC000000, 1);
  W32(0xCDFFFFFC, 2);
  EXPECT_EQ(mmio_counts(0xCC000000).writes, 1u);
  EXPECT_EQ(mmio_counts(0xCDFFFFFC).writes, 1u);
  EXPECT_EQ(R32(0xCDFFFFFC), 2u);
}

TEST_F(RuntimeMmioTest, ExternalBusChannelsReadWithTransferDoneAndDataZero) {
  for (uint32_t ch = 0; ch < 3; ++ch) {
    uint32_t base = kExiBlock + ch * kExiChannelStride;
    for (uint32_t off = 0; off < kExiChannelStride; off += 4) W32(base + off, 0xFFFFFFFF);
    EXPECT_EQ(R32(base + 0), 0xFFFFFFFFu);
    EXPECT_EQ(R32(base + 8), 0xFFFFFFFFu);
    EXPECT_EQ(R32(base + 12), 0xFFFFFFFEu) << "channel " << ch;
    EXPECT_EQ(R32(base + 16), 0u) << "channel " << ch;
  }
  // Outside the block the same offsets read as written.
  W32(kExiBlock + kExiBlockSize + 12, 0xFFFFFFFF);
  EXPECT_EQ(R32(kExiBlock + kExiBlockSize + 12), 0xFFFFFFFFu);
}

TEST_F(RuntimeMmioTest, GatherPortKeepsEveryWriteWithItsWidthInOrder) {
  gather_set_sink(nullptr);  // the graphics stand-in may have taken the port
  W8(0xCC008000, 0x90);
  W16(0xCC008000, 0x0003);
  W32(0xCC008000, 0x3F800000);
  WF32(0xCC008000, -1.0f);
  W32(0xCC00800C, 0xAABBCCDD);  // the port spans 16 bytes
  W32(0xC0008000, 0x11);        // plain memory, not the port
  std::vector<GatherWrite> want = {
      {0x90, 1}, {0x0003, 2}, {0x3F800000, 4}, {0xBF800000, 4}, {0xAABBCCDD, 4}};
  EXPECT_EQ(gather_take(), want);
  EXPECT_TRUE(gather_take().empty());
  EXPECT_EQ(R32(0x80008000), 0x11u);
}

TEST_F(RuntimeMmioTest, GatherSinkAndDevicesSeeTheirWrites) {
  std::vector<GatherWrite> seen;
  gather_set_sink([&](uint32_t v, unsigned w) { seen.push_back({v, uint8_t(w)}); });
  W16(0xCC008000, 0x1234);
  EXPECT_EQ(seen, (std::vector<GatherWrite>{{0x1234, 2}}));
  EXPECT_TRUE(gather_take().empty());

  std::vector<uint32_t> writes;
  mmio_add_device({0xCC002000, 0x80,
                   [&](uint32_t a, uint32_t v, unsigned) { writes.push_back(a ^ v); },
                   [](uint32_t a, unsigned, uint32_t* v) {
                     if (a != 0xCC00206C) return false;
                     *v = 0x55;
                     return true;
                   }});
  W32(0xCC002010, 0xCC002011);
  EXPECT_EQ(writes, (std::vector<uint32_t>{1}));
  EXPECT_EQ(R32(0xCC00206C), 0x55u);
  EXPECT_EQ(R32(0xCC002010), 0xCC002011u);  // not answered by the device: last value
}
}  // namespace

namespace {
TEST_F(RuntimeMmioTest, GatherPortWritesAreCountedPerAddress) {
  gather_set_sink(nullptr);
  W32(0xCC008000, 1);
  W16(0xCC008000, 2);
  W8(0xCC008004, 3);
  EXPECT_EQ(mmio_counts(0xCC008000).writes, 2u);
  EXPECT_EQ(mmio_counts(0xCC008004).writes, 1u);
  EXPECT_EQ(R32(0xCC008000), 0u) << "the port keeps no register value";
}
}  // namespace

namespace {
// A target of three entries whose owner, when it is full, keeps the entry aside and starts its
// buffer over; the port's bounds are exactly its 16 bytes.
TEST_F(RuntimeMmioTest, GatherTargetTakesPortWritesUpToItsEndThenItsOwner) {
  static uint64_t buf[3];
  static std::vector<GatherWrite> overflowed;
  overflowed.clear();
  GatherTarget t{buf, buf + 3, [](GatherTarget& self, uint64_t e) {
                   overflowed.push_back(gather_write(e));
                   self.cur = buf;
                 }};
  gather_set_sink(nullptr);  // the graphics stand-in may have taken the port
  gather_set_target(&t);
  W32(kGatherPort, 0x11111111);
  W16(kGatherPort + 2, 0xFFFF2222);  // masked to its width
  W8(kGatherPort + 15, 0x33);        // the port's last byte
  W32(kGatherPort, 0x44);            // the buffer is full: to the owner
  W8(kGatherPort, 0x55);             // to the restarted buffer
  W32(kGatherPort + 16, 0x66);       // just past the port: a register
  W32(kGatherPort - 4, 0x77);        // just before it: a register
  EXPECT_EQ(t.cur, buf + 1);
  EXPECT_EQ(gather_write(buf[0]), (GatherWrite{0x55, 1}));
  EXPECT_EQ(gather_write(buf[1]), (GatherWrite{0x2222, 2}));
  EXPECT_EQ(gather_write(buf[2]), (GatherWrite{0x33, 1}));
  EXPECT_EQ(overflowed, (std::vector<GatherWrite>{{0x44, 4}}));
  EXPECT_EQ(R32(kGatherPort + 16), 0x66u);
  EXPECT_EQ(R32(kGatherPort - 4), 0x77u);
  EXPECT_EQ(mmio_counts(kGatherPort).writes, 3u) << "counted with a target too";
  EXPECT_EQ(mmio_counts(kGatherPort + 2).writes, 1u);
  EXPECT_EQ(mmio_counts(kGatherPort + 15).writes, 1u);
  EXPECT_TRUE(gather_take().empty());

  // Without the target the port's own buffer takes the writes again; a sink replaces a target.
  gather_set_target(nullptr);
  W32(kGatherPort, 0x88);
  EXPECT_EQ(gather_take(), (std::vector<GatherWrite>{{0x88, 4}}));
  gather_set_target(&t);
  std::vector<GatherWrite> seen;
  gather_set_sink([&](uint32_t v, unsigned w) { seen.push_back({v, uint8_t(w)}); });
  W16(kGatherPort, 0x99);
  EXPECT_EQ(seen, (std::vector<GatherWrite>{{0x99, 2}}));
  EXPECT_EQ(t.cur, buf + 1);
  // A reset forgets the target.
  gather_set_target(&t);
  mmio_reset();
  W32(kGatherPort, 0xAA);
  EXPECT_EQ(t.cur, buf + 1);
  EXPECT_EQ(gather_take(), (std::vector<GatherWrite>{{0xAA, 4}}));
}

// A burst, cached or streamed, leaves the entries and counts of as many single stores, whether
// the target has room for it or not (then through the owner).
template <bool kStream>
std::vector<GatherWrite> burst_writes(size_t room) {
  static uint64_t buf[16];
  static std::vector<GatherWrite> overflowed;
  overflowed.clear();
  GatherTarget t{buf, buf + room,
                 [](GatherTarget&, uint64_t e) { overflowed.push_back(gather_write(e)); }};
  gather_set_sink(nullptr);
  mmio_reset();
  gather_set_target(&t);
  {
    GatherBurst<6, kStream> port;
    for (uint32_t k = 0; k < 3; ++k) {
      port.word(0x10000000u * (k + 1) + k);
      port.byte(0x1F0u + k);  // masked to its byte
    }
    port.send();
    port.word(0xABCDEF01u);  // sent as the burst ends
  }
  std::vector<GatherWrite> seen;
  for (const uint64_t* p = buf; p != t.cur; ++p) seen.push_back(gather_write(*p));
  seen.insert(seen.end(), overflowed.begin(), overflowed.end());
  EXPECT_EQ(mmio_counts(kGatherPort).writes, 7u);
  gather_set_target(nullptr);
  return seen;
}

TEST_F(RuntimeMmioTest, BurstsStoreWhatSingleStoresWould) {
  const std::vector<GatherWrite> want{{0x10000000, 4}, {0xF0, 1}, {0x20000001, 4}, {0xF1, 1},
                                      {0x30000002, 4}, {0xF2, 1}, {0xABCDEF01, 4}};
  for (size_t room : {16u, 3u}) {
    SCOPED_TRACE(room);
    EXPECT_EQ(burst_writes<false>(room), want);
    EXPECT_EQ(burst_writes<true>(room), want);
  }
}
}  // namespace
