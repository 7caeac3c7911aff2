/*
 * Checks how draw2d::texture_panel_record_copy merges a source record into a destination in guest
 * memory. Each test writes records with put_rec, makes the call, then reads the numbers back with
 * get_rec or inspects raw bytes. The HeapFakes member records the block copy of the mark bytes, so
 * its address and length arguments can be checked too.
 */
#include "game/draw2d/name_records.h"

#include <vector>

#include "game/draw2d/ranking_board.h"
#include "tests/game/draw2d/screen_heap_fakes.h"

namespace {
using namespace draw2d_test;

constexpr uint32_t kD = 0x80600000, kS = 0x80600100;

// Host-side copy of the numeric fields only; the name at +0 and the 17 mark bytes at +52 are
// checked straight from guest memory.
struct Rec {
  uint32_t u32[5];   // +12 +16 +20 +24 +28
  uint16_t u16[10];  // +32 .. +50
  uint8_t marker;
};
// Marks run upward from mark_seed, so seeds 0x10 and 0x80 give ranges that share no value and show
// which record the marks came from.
void put_rec(uint32_t a, const Rec& r, uint8_t mark_seed) {
  put_str(a, "NAME");
  put_u8(a + 8, r.marker);
  for (int i = 0; i < 5; ++i) put_u32(a + 12 + 4 * i, r.u32[i]);
  for (int i = 0; i < 10; ++i) put_u16(a + 32 + 2 * i, r.u16[i]);
  for (int i = 0; i < 17; ++i) put_u8(a + 52 + i, uint8_t(mark_seed + i));
}
Rec get_rec(uint32_t a) {
  Rec r{};
  r.marker = R8(a + 8);
  for (int i = 0; i < 5; ++i) r.u32[i] = R32(a + 12 + 4 * i);
  for (int i = 0; i < 10; ++i) r.u16[i] = R16(a + 32 + 2 * i);
  return r;
}

class NameRecordsTest : public GuestTest {
 protected:
  HeapFakes heap;  // memcpy_flush
};

TEST_F(NameRecordsTest, AddsCountersKeepsMaximaCopiesMarks) {
  //        +12 +16 +20 +24 +28;            +32 +34 +36 +38 +40 +42 +44 +46 +48 +50
  Rec d{{100, 200, 300, 400, 0xFFFFFFFF}, {1, 2, 3, 50, 0xFFFF, 6, 7, 8, 9, 10}, 3};
  // Maxima are won from both sides: +38 keeps the destination's 50 over 40, while +48 takes the
  // source's 90 over 9. The sums at +28 and +40 wrap to 1 and 0.
  Rec s{{1, 2, 3, 4, 2}, {10, 20, 30, 40, 1, 60, 70, 80, 90, 100}, 9};
  put_rec(kD, d, 0x10);
  put_rec(kS, s, 0x80);
  draw2d::texture_panel_record_copy(&c, kD, kS);
  Rec got = get_rec(kD);
  Rec want{{101, 202, 303, 404, 1}, {11, 22, 33, 50, 0, 66, 77, 88, 90, 110}, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(got.u32[i], want.u32[i]) << "u32 " << i;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(got.u16[i], want.u16[i]) << "u16 " << i;
  EXPECT_EQ(got.marker, 3u);
  EXPECT_EQ(R8(kS + 8), 3u);  // the source takes the destination's marker
  EXPECT_EQ(get_str(kD), "NAME");
  EXPECT_EQ(get_bytes(kD + 52, 17), get_bytes(kS + 52, 17));
  EXPECT_EQ(R8(kD + 52), 0x80u);
  EXPECT_EQ(R8(kD + 69), 0u);  // nothing past the 17 mark bytes
  ASSERT_EQ(heap.copy_.count(), 1u);
  EXPECT_EQ(heap.copy_.call(0).arg(0), kD + 52);
  EXPECT_EQ(heap.copy_.call(0).arg(1), kS + 52);
  EXPECT_EQ(heap.copy_.call(0).arg(2), 17u);
}

TEST_F(NameRecordsTest, SelfAddDoublesSums) {
  Rec r{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11, 12, 13, 14, 0x8001}, 7};
  put_rec(kD, r, 0x20);
  std::vector<uint8_t> marks = get_bytes(kD + 52, 17);
  draw2d::texture_panel_record_copy(&c, kD, kD);
  Rec got = get_rec(kD);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(got.u32[i], 2 * r.u32[i]);
  // Index 9 is checked apart because 2 * 0x8001 is computed as int, giving 0x10002, not the stored
  // 2.
  for (int i : {0, 1, 2, 4, 5, 6, 7}) EXPECT_EQ(got.u16[i], 2 * r.u16[i]) << i;
  EXPECT_EQ(got.u16[3], 9u);   // +38 maximum
  EXPECT_EQ(got.u16[8], 14u);  // +48 maximum
  EXPECT_EQ(got.u16[9], 2u);   // 0x8001 doubled wraps
  EXPECT_EQ(got.marker, 7u);
  EXPECT_EQ(get_bytes(kD + 52, 17), marks);
}

TEST_F(NameRecordsTest, NullRecordsChangeNothing) {
  Rec r{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 7};
  put_rec(kD, r, 0);
  // Each side is null in turn, with the same valid record opposite.
  for (auto [d, s] : {std::pair{0u, kD}, {kD, 0u}}) {
    draw2d::texture_panel_record_copy(&c, d, s);
    EXPECT_EQ(R32(kD + 12), 1u);
    EXPECT_EQ(heap.copy_.count(), 0u);
  }
}

}  // namespace
