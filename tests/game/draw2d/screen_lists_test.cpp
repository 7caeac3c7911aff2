/*
 * Drives the screen quad and line lists through init, add and reset in fake guest memory, then
 * reads the stored records and the list words (array, capacity, count) back. The fixture replaces
 * the text queue, the premultiply routine and the heap with fakes, so the tests can also check
 * call order, call counts and allocation sizes. Init has to run before anything is added, because
 * it gives each list its first array. Later adds fill that array, double it when it is full and
 * drop records past the limit.
 */
#include "game/draw2d/screen_lists.h"

#include <vector>

#include "game/math/vector_ops.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "tests/game/draw2d/screen_heap_fakes.h"

namespace {
using namespace draw2d_test;

using draw2d::ScreenListWords;
constexpr const ScreenListWords& kLineList = draw2d::kScreenLineListWords;
constexpr const ScreenListWords& kQuadList = draw2d::kScreenQuadListWords;

// One corner as it lies in guest memory: four colour bytes, then x at offset 4 and y at offset 8,
// 12 bytes in all. A line record is two of these (24 bytes) and a quad record four (48 bytes). The
// defaulted equality compares floats exactly, which works here because the expected coordinates
// are exactly representable.
struct Vtx {
  uint8_t r, g, b, a;
  float x, y;
  bool operator==(const Vtx&) const = default;
};
Vtx get_vtx(uint32_t v) {
  return {R8(v), R8(v + 1), R8(v + 2), R8(v + 3), RF32(v + 4), RF32(v + 8)};
}

class ScreenListsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Premultiplies as the real routine would for a full scale of 255, tagged in the low bit.
    colour.body([](Ctx* c) {
      // For alpha 0x10 and colour 0x0000FF, blue becomes 255 * 16 / 255 = 0x10 and the tag makes
      // it 0x11. An odd blue byte in a record therefore shows that the routine's result was
      // stored, not the caller's colour.
      uint32_t a = c->r[3], rgb = c->r[4];
      auto s = [&](int sh) { return (((rgb >> sh) & 0xFF) * a / 255) & 0xFF; };
      c->r[3] = (a << 24) | (s(16) << 16) | (s(8) << 8) | (s(0) | 1);
    });
  }
  int32_t init() { return draw2d::screen_quads_init(&c); }
  void quad(uint32_t top, uint32_t bottom, float x, float y, float w, float h) {
    draw2d::screen_quad_add(&c, top, bottom, x, y, w, h);
  }
  void line(uint32_t col, float x0, float y0, float x1, float y1) {
    draw2d::screen_line_add(&c, col, x0, y0, x1, y1);
  }
  HeapFakes heap;
  Fake text_init{text::screen_text_init}, text_clear{text::screen_text_clear},
      colour{math::colour_premultiply};
};

TEST_F(ScreenListsTest, InitCreatesBothListsAfterTheTextQueue) {
  EXPECT_EQ(init(), 1);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{text::screen_text_init, sys::mem_alloc, sys::mem_alloc}));
  ASSERT_EQ(heap.alloc.count(), 2u);
  // 8 line records of 24 bytes; the quad list's 768 below is 16 records of 48.
  EXPECT_EQ(heap.alloc.call(0).arg(0), 192u);
  EXPECT_EQ(heap.alloc.call(0).arg(1), 4u);
  EXPECT_EQ(heap.alloc.call(1).arg(0), 768u);
  EXPECT_EQ(heap.alloc.call(1).arg(1), 4u);
  EXPECT_TRUE(heap.live(R32(kLineList.array)));
  EXPECT_TRUE(heap.live(R32(kQuadList.array)));
  EXPECT_EQ(R32(kLineList.capacity), 8u);
  EXPECT_EQ(R32(kQuadList.capacity), 16u);
  EXPECT_EQ(R32(kLineList.count), 0u);
  EXPECT_EQ(R32(kQuadList.count), 0u);
}

TEST_F(ScreenListsTest, FailedFirstAllocationDisablesThatListOnly) {
  struct Case {
    uint32_t fail;
    const ScreenListWords* dead;
    const ScreenListWords* alive;
  } cases[] = {{0, &kLineList, &kQuadList}, {1, &kQuadList, &kLineList}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fail);
    // Stale counts, so that the zero checks below prove init clears them even for the list whose
    // allocation fails.
    put_u32(kLineList.count, 7);
    put_u32(kQuadList.count, 7);
    // The failing call is numbered from the start of the test, so calls made in earlier rounds are
    // added: in the second round two have been made, and 2 + 1 picks the quad list's allocation.
    heap.fail_at = heap.alloc.count() + k.fail;
    EXPECT_EQ(init(), 1);
    EXPECT_EQ(R32(k.dead->array), 0u);
    EXPECT_EQ(R32(k.dead->capacity), 0u);
    EXPECT_EQ(R32(k.dead->count), 0u);
    EXPECT_NE(R32(k.alive->array), 0u);
    EXPECT_EQ(R32(k.alive->capacity), k.alive->first_capacity);
    // Adds to the dead list are ignored, without any allocation.
    size_t allocs = heap.alloc.count();
    quad(0xFFFFFFFF, 0xFFFFFFFF, 1, 2, 3, 4);
    line(0xFFFFFFFF, 1, 2, 3, 4);
    EXPECT_EQ(R32(k.dead->count), 0u);
    EXPECT_EQ(R32(k.alive->count), 1u);
    EXPECT_EQ(heap.alloc.count(), allocs);
  }
}

TEST_F(ScreenListsTest, ResetEmptiesTextQueueAndLists) {
  init();
  draw2d::screen_quads_reset(&c, 0.25f);  // nothing queued: the text queue is still emptied
  ASSERT_EQ(text_clear.count(), 1u);
  EXPECT_EQ(text_clear.call(0).farg(0), 0.25);  // with the frame time as it came
  quad(0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 1, 1);
  line(0xFFFFFFFF, 0, 0, 1, 1);
  // Reset must keep the array and its capacity, so the address is noted here for comparison
  // afterwards.
  uint32_t qa = R32(kQuadList.array);
  draw2d::screen_quads_reset(&c, 0.5f);
  EXPECT_EQ(text_clear.count(), 2u);
  EXPECT_EQ(R32(kQuadList.count), 0u);
  EXPECT_EQ(R32(kLineList.count), 0u);
  EXPECT_EQ(R32(kQuadList.array), qa);
  EXPECT_EQ(R32(kQuadList.capacity), 16u);
}

TEST_F(ScreenListsTest, QuadCornersAndColours) {
  init();
  struct Case {
    uint32_t top, bottom;
    float x, y, w, h;
    Vtx v[4];
    // Premultiply calls expected for this quad. Top and bottom are judged separately, once per
    // colour and not per corner, so the result ranges from 0 to 2.
    size_t premultiplied;
  } cases[] = {
      // Opaque colours are stored as their bytes.
      {0xFF102030,
       0xFFA0B0C0,
       10,
       20,
       30,
       40,
       {{0x10, 0x20, 0x30, 0xFF, 10, 20},
        {0x10, 0x20, 0x30, 0xFF, 40, 20},
        {0xA0, 0xB0, 0xC0, 0xFF, 40, 60},
        {0xA0, 0xB0, 0xC0, 0xFF, 10, 60}},
       0},
      // Alpha 128, white: scaled by the premultiply routine. Components at most alpha: kept.
      {0x80FFFFFF,
       0x80808000,
       0,
       0,
       1,
       1,
       {{0x80, 0x80, 0x81, 0x80, 0, 0},
        {0x80, 0x80, 0x81, 0x80, 1, 0},
        {0x80, 0x80, 0x00, 0x80, 1, 1},
        {0x80, 0x80, 0x00, 0x80, 0, 1}},
       1},
      // Only blue above alpha, then only green: each triggers the rule.
      {0x100000FF,
       0x10001100,
       0,
       0,
       1,
       1,
       {{0, 0, 0x11, 0x10, 0, 0},
        {0, 0, 0x11, 0x10, 1, 0},
        {0, 0x01, 0x01, 0x10, 1, 1},
        {0, 0x01, 0x01, 0x10, 0, 1}},
       2},
      // Negative sizes are not corrected.
      {0xFFFFFFFF,
       0xFFFFFFFF,
       100,
       50,
       -30,
       -20,
       {{0xFF, 0xFF, 0xFF, 0xFF, 100, 50},
        {0xFF, 0xFF, 0xFF, 0xFF, 70, 50},
        {0xFF, 0xFF, 0xFF, 0xFF, 70, 30},
        {0xFF, 0xFF, 0xFF, 0xFF, 100, 30}},
       0},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(n);
    size_t before = colour.count();
    quad(k.top, k.bottom, k.x, k.y, k.w, k.h);
    EXPECT_EQ(colour.count() - before, k.premultiplied);
    ASSERT_EQ(R32(kQuadList.count), n + 1);
    // The list is not reset between cases, so case n is record n, at 48 * n bytes.
    uint32_t rec = R32(kQuadList.array) + 48 * n;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(get_vtx(rec + 12 * i), k.v[i]) << "corner " << i;
    ++n;
  }
  // The rule passes alpha and the colour without alpha.
  ASSERT_GE(colour.count(), 1u);
  // The opaque first case makes no call, so call 0 comes from the second case's top colour,
  // 0x80FFFFFF.
  EXPECT_EQ(colour.call(0).arg(0), 0x80u);
  EXPECT_EQ(colour.call(0).arg(1), 0xFFFFFFu);
}

TEST_F(ScreenListsTest, LineStoresBothEndsWithOneColour) {
  init();
  line(0x80FFFFFF, 1.5f, 2.5f, -3.5f, 4.5f);
  line(0xFF010203, 5, 6, 7, 8);
  ASSERT_EQ(R32(kLineList.count), 2u);
  uint32_t a = R32(kLineList.array);
  EXPECT_EQ(get_vtx(a + 0), (Vtx{0x80, 0x80, 0x81, 0x80, 1.5f, 2.5f}));
  EXPECT_EQ(get_vtx(a + 12), (Vtx{0x80, 0x80, 0x81, 0x80, -3.5f, 4.5f}));
  EXPECT_EQ(get_vtx(a + 24), (Vtx{1, 2, 3, 0xFF, 5, 6}));
  EXPECT_EQ(get_vtx(a + 36), (Vtx{1, 2, 3, 0xFF, 7, 8}));
  // One call for two lines: the first line's colour is converted once for both ends, and the
  // opaque second line needs no conversion.
  EXPECT_EQ(colour.count(), 1u);
}

TEST_F(ScreenListsTest, ListsGrowByDoublingUpToTheirLimit) {
  struct Case {
    const ScreenListWords* l;
    // Growth happens on the add that finds the array full. Quads go 16, 32, 64, 128, 256, so
    // records 17, 33, 65 and 129 trigger it; lines go 8, 16, 32, so records 9 and 17 do.
    std::vector<uint32_t> growth_at;  // 1-based record numbers that double the array
  } cases[] = {{&kQuadList, {17, 33, 65, 129}}, {&kLineList, {9, 17}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.l->array);
    init();
    const ScreenListWords& l = *k.l;
    auto add = [&](uint32_t i) {
      float f = float(i);
      // The record number travels in the low colour bytes. Alpha 0xFF keeps the premultiply rule
      // out, so the number is stored unchanged and can be checked after the moves.
      if (&l == &kQuadList)
        quad(0xFF000000 | i, 0xFF000000 | i, f, f, 1, 1);
      else
        line(0xFF000000 | i, f, f, f, f);
    };
    size_t g = 0;
    for (uint32_t i = 1; i <= l.max_capacity + 1; ++i) {
      // Taken before the add, since growth replaces both words and the checks need the old block's
      // address and size.
      uint32_t old = R32(l.array), cap = R32(l.capacity);
      size_t copies = heap.copy_.count();
      add(i);
      bool grows = g < k.growth_at.size() && k.growth_at[g] == i;
      if (grows) {
        SCOPED_TRACE(i);
        ++g;
        EXPECT_EQ(R32(l.capacity), 2 * cap);
        EXPECT_TRUE(heap.freed.count(old));
        EXPECT_EQ(heap.size_of(R32(l.array)), 2 * cap * l.record_size);
        EXPECT_EQ(heap.category_of(R32(l.array)), 4u);
        // Asserted rather than expected, because the lines below read the last copy call and need
        // one to exist.
        ASSERT_EQ(heap.copy_.count(), copies + 1);
        EXPECT_EQ(heap.copy_.calls().back().arg(1), old);
        EXPECT_EQ(heap.copy_.calls().back().arg(2), cap * l.record_size);
      } else {
        EXPECT_EQ(R32(l.array), old) << i;
      }
    }
    EXPECT_EQ(g, k.growth_at.size());
    // The record past the limit was dropped; every earlier one survived the moves.
    EXPECT_EQ(R32(l.count), l.max_capacity);
    EXPECT_EQ(R32(l.capacity), l.max_capacity);
    uint32_t a = R32(l.array);
    // Offset 2 is the first corner's blue byte, the low 8 bits of the record number. The mask
    // matters for quad 256, whose blue byte is 0.
    for (uint32_t i = 1; i <= l.max_capacity; ++i)
      ASSERT_EQ(R8(a + (i - 1) * l.record_size + 2), i & 0xFF) << i;
    draw2d::screen_quads_reset(&c, 0.0f);
  }
}

TEST_F(ScreenListsTest, FailedGrowthDropsTheRecordOnly) {
  init();
  for (int i = 0; i < 16; ++i) quad(0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 1, 1);
  uint32_t a = R32(kQuadList.array);
  // The size of the doubled array, 32 records of 48 bytes, so just the growth from 16 fails.
  heap.fail_sizes.insert(32 * 48);
  quad(0xFF123456, 0xFF123456, 0, 0, 1, 1);
  EXPECT_EQ(R32(kQuadList.array), a);
  EXPECT_EQ(R32(kQuadList.capacity), 16u);
  EXPECT_EQ(R32(kQuadList.count), 16u);
  // The old block must not be freed until the new one is in hand; otherwise a failed growth would
  // lose the 16 stored quads.
  EXPECT_EQ(heap.free.count(), 0u);
  heap.fail_sizes.clear();
  quad(0xFF123456, 0xFF123456, 0, 0, 1, 1);  // a later add grows as usual
  EXPECT_EQ(R32(kQuadList.capacity), 32u);
  EXPECT_EQ(R32(kQuadList.count), 17u);
}

}  // namespace
