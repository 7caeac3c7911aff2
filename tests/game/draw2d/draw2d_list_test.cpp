/*
 * Drives the 2D quad list through its guest calling convention and checks the bytes it leaves in
 * guest memory. The fixture writes the constants the code reads, loads two textures and allocates
 * the list. The tests then queue quads through the add entry points and decode vertices, handles,
 * blend bytes and reference counts straight from the list's memory. Host fakes replace the
 * trigonometry or the add routines where a test needs exact sines, a call order or the arguments
 * passed on. Expected floats are compared exactly, often as bits, so the order of single-precision
 * rounding is part of what is tested.
 */
#include "game/draw2d/draw2d_list.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/math/trig.h"
#include "game/math/vector_ops.h"
#include "tests/game/draw2d/draw2d_fixture.h"

namespace {
namespace dl = draw2d::draw2d_list;
namespace dv = draw2d::draw2d_vertex;
namespace te = draw2d::texture_entry;

// One vertex decoded from the list. The colour stays as four raw bytes in memory order, so a test
// sees the stored channel order and not a reassembled word.
struct Vtx {
  float u, v;
  std::vector<uint8_t> colour;
  float x, y, z;
};

// Every test starts with an empty list and two textures: tex is 16 x 32 and strip is 100 x 20, ten
// digit cells of 10 x 20 texels.
class Draw2dListTest : public Draw2dTest {
 protected:
  // Computes the real absolute value, so the angle test still works, and counts the calls made.
  Fake fabs_{math::float_abs, [](Ctx* c) { c->f[1][0] = std::fabs(c->f[1][0]); }};
  uint32_t tex = 0, strip = 0;

  // The order matters: the palettes must be registered before load can find them by name, and
  // create(8) comes before the loads. The list is allocated last, and a result of 1 means it was
  // newly made.
  void SetUp() override {
    Draw2dTest::SetUp();
    put_f32(draw2d::kImgDraw2dZ, 0.0f);
    put_f32(draw2d::kImgDraw2dHalf, 0.5f);
    put_f32(draw2d::kImgRotationThreshold, 0.001f);
    put_f32(draw2d::kImgDigitCells, 10.0f);
    put_f32(draw2d::kImgDigitV, 1.0f);
    tpl.files["a.tpl"] = make_palette(16, 32, 4);
    tpl.files["strip.tpl"] = make_palette(100, 20, 4);
    ASSERT_EQ(create(8), 1u);
    tex = load("a.tpl");
    strip = load("strip.tpl");
    ASSERT_EQ(uint32_t(draw2d::draw2d_list_alloc(&c)), 1u);
  }
  // Reads the pointer afresh on each call, so it gives 0 once a test clears the global. Tests that
  // do so keep the address in a local first.
  uint32_t list() { return R32(draw2d::kDraw2dList); }
  uint32_t count() { return R32(list() + dl::kCount); }
  uint32_t refs(uint32_t h) { return R32(entry(h) + te::kRefs); }
  // Quads lie back to back from the start of the list, four vertices each. Corner k runs clockwise
  // on screen from the top left: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
  Vtx vertex(uint32_t quad, uint32_t k) {
    uint32_t v = list() + quad * dl::kQuadSize + k * dv::kSize;
    return {RF32(v + dv::kU), RF32(v + dv::kV), get_bytes(v + dv::kColour, 4),
            RF32(v + dv::kX), RF32(v + dv::kY), RF32(v + dv::kZ)};
  }
  // quad2d_add as the game calls it: stack +8 source height, +12 colour, +16 blend byte.
  uint32_t add(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t handle, int32_t sx, int32_t sy,
               int32_t sw, int32_t sh, uint32_t colour, uint32_t blend, float angle,
               bool colour_level = false) {
    // The last three integer arguments travel on the guest stack, so they must be in place before
    // the call. The rest go as ordinary parameters.
    put_u32(c.r[1] + 8, uint32_t(sh));
    put_u32(c.r[1] + 12, colour);
    put_u32(c.r[1] + 16, blend);
    int32_t h32 = int32_t(handle);
    return uint32_t(colour_level ? draw2d::quad2d_add_colour(&c, x, y, w, h, h32, sx, sy, sw, angle)
                                 : draw2d::quad2d_add(&c, x, y, w, h, h32, sx, sy, sw, angle));
  }
  // Takes the whole 16 x 32 texture with no rotation, for tests that only care about the result,
  // the count or the references.
  uint32_t add_simple(uint32_t handle, uint32_t blend = 0) {
    return add(0, 0, 8, 8, handle, 0, 0, 16, 32, 0xFF000000u, blend, 0.0f);
  }
};

// Exact comparison works because callers choose values that single precision holds exactly. Depth
// must be 0 because SetUp stores 0 in kImgDraw2dZ.
void expect_vtx(const Vtx& v, float u, float vv, std::vector<uint8_t> colour, float x, float y) {
  EXPECT_EQ(v.u, u);
  EXPECT_EQ(v.v, vv);
  EXPECT_EQ(v.colour, colour);
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, 0.0f);
}

// Covers the three results of the allocator: 1 in SetUp for a new list, -1 while a list exists,
// and 0 when the heap refuses.
TEST_F(Draw2dListTest, AllocOnceClearedInCategoryFour) {
  uint32_t l = list();
  ASSERT_NE(l, 0u);
  bool found = false;
  for (auto& a : heap.allocs)
    if (a.addr == l) found = a.size == dl::kSize && a.category == dl::kHeapCategory;
  EXPECT_TRUE(found);
  EXPECT_EQ(get_bytes(l + dl::kCount, 8), std::vector<uint8_t>(8, 0));
  // With 256 quads and one blend byte per quad, offset 255 is the last one, so the clearing
  // reached the end of the blend bytes.
  EXPECT_EQ(R8(l + dl::kBlend + 255), 0u);
  EXPECT_EQ(uint32_t(draw2d::draw2d_list_alloc(&c)), uint32_t(-1));
  // Clearing the pointer gets past the "already exists" result, so the next call really asks the
  // heap, which is set to fail from the next allocation on. The pointer must then stay 0.
  put_u32(draw2d::kDraw2dList, 0);
  heap.fail_from = int(heap.allocs.size());
  EXPECT_EQ(uint32_t(draw2d::draw2d_list_alloc(&c)), 0u);
  EXPECT_EQ(list(), 0u);
}

TEST_F(Draw2dListTest, AddQueuesTheQuadWithItsTexelRectangle) {
  uint32_t before = refs(tex);
  // Sentinels: the next quad's slot, and the 12 bytes between the end of the appender's
  // 76-byte frame (corners at +24, colour scratch at +72) and the caller's stack pointer.
  ASSERT_EQ(c.r[1] % 16, 0u);
  mem_fill(list() + dl::kQuadSize, 0x5A, dl::kQuadSize);
  mem_fill(c.r[1] - 12, 0x5A, 12);
  // On the 16 x 32 texture, u runs from 4/16 = 0.25 to 8/16 + 4/16 = 0.75 and v from 8/32 = 0.25
  // to 16/32 + 8/32 = 0.75. On screen, the far corner is (10 + 30, 20 + 40) = (40, 60).
  EXPECT_EQ(add(10, 20, 30, 40, tex, 4, 8, 8, 16, 0x11223344u, 0x101, 0.0f), 1u);
  EXPECT_EQ(get_bytes(list() + dl::kQuadSize, dl::kQuadSize),
            std::vector<uint8_t>(dl::kQuadSize, 0x5A));
  EXPECT_EQ(get_bytes(c.r[1] - 12, 12), std::vector<uint8_t>(12, 0x5A));
  EXPECT_EQ(count(), 1u);
  std::vector<uint8_t> col{0x11, 0x44, 0x33, 0x22};  // A, B, G, R
  expect_vtx(vertex(0, 0), 0.25f, 0.25f, col, 10, 20);
  expect_vtx(vertex(0, 1), 0.75f, 0.25f, col, 40, 20);
  expect_vtx(vertex(0, 2), 0.75f, 0.75f, col, 40, 60);
  expect_vtx(vertex(0, 3), 0.25f, 0.75f, col, 10, 60);
  EXPECT_EQ(R32(list() + dl::kHandles), tex);
  EXPECT_EQ(R8(list() + dl::kBlend), 1u);  // the low byte of the slot
  // A queued quad holds a reference to its texture.
  EXPECT_EQ(refs(tex), before + 1);
  EXPECT_EQ(fabs_.count(), 1u);
}

// u1 = sw / W + sx / W and v1 = sh / H + sy / H, each quotient rounded to single: on a 10 x 20
// texture 4/10 + 3/10 and 8/20 + 6/20 give 0x3F333334, where (sx + sw) / W, either quotient left
// in double before the sum, would give 0x3F333333.
TEST_F(Draw2dListTest, AddDividesEachSourceEdgeByTheTextureSize) {
  tpl.files["b.tpl"] = make_palette(10, 20, 4);
  const uint32_t t10 = load("b.tpl");
  EXPECT_EQ(add(0, 0, 8, 8, t10, 3, 6, 4, 8, 0xFF000000u, 0, 0.0f), 1u);
  // Both 3/10 and 6/20 round to the same single, 0x3E99999A, so one pair of constants serves u and
  // v alike.
  const uint32_t low = 0x3E99999Au, sum = 0x3F333334u;
  const uint32_t want[4][2] = {{low, low}, {sum, low}, {sum, sum}, {low, sum}};
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(f32_bits(vertex(0, k).u), want[k][0]) << k;
    EXPECT_EQ(f32_bits(vertex(0, k).v), want[k][1]) << k;
  }
}

// A bad handle gives -1 and a missing list gives 0, so a caller can tell them apart. Neither may
// change the count or take a reference.
TEST_F(Draw2dListTest, AddResults) {
  struct Case {
    const char* what;
    uint32_t handle;
    bool list;
    uint32_t result;
  };
  const std::vector<Case> cases = {
      {"handle 0", 0, true, uint32_t(-1)},
      {"invalid handle", 99, true, uint32_t(-1)},
      {"negative handle", uint32_t(-1), true, uint32_t(-1)},
      {"no list", 2, false, 0},
  };
  // Kept because the last case clears the global pointer, yet the count in the list's memory must
  // still be checked.
  uint32_t l = list();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(draw2d::kDraw2dList, k.list ? l : 0);
    uint32_t before = refs(tex);
    EXPECT_EQ(add_simple(k.handle), k.result);
    EXPECT_EQ(refs(tex), before);
    EXPECT_EQ(R32(l + dl::kCount), 0u);
  }
}

TEST_F(Draw2dListTest, TheListHoldsExactly256Quads) {
  uint32_t before = refs(tex);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(add_simple(tex), 1u);
  EXPECT_EQ(add_simple(tex), 1u);  // the 256th
  EXPECT_EQ(add_simple(tex), 0u);  // the 257th
  EXPECT_EQ(count(), 256u);
  // The refused 257th quad took no reference, otherwise the total would be one higher.
  EXPECT_EQ(refs(tex), before + 256);
}

// The threshold itself counts as small: 0.001 and -0.001 equal the stored limit in magnitude and
// must not reach the sine or cosine. The last quad's corner 2 is plainly (1 + 3, 2 + 4).
TEST_F(Draw2dListTest, SmallAnglesLeaveTheCornersAxisAligned) {
  Fake cosf(math::trig_cos), sinf(math::trig_sin);
  for (float a : {0.0f, 0.001f, -0.001f}) {
    SCOPED_TRACE(a);
    add(1, 2, 3, 4, tex, 0, 0, 16, 32, 0xFFFFFFFFu, 0, a);
  }
  EXPECT_EQ(cosf.count() + sinf.count(), 0u);
  expect_vtx(vertex(2, 2), 1.0f, 1.0f, {0xFF, 0xFF, 0xFF, 0xFF}, 4, 6);
}

TEST_F(Draw2dListTest, LargerAnglesRotateAboutTheCentre) {
  // A quarter turn, answered exactly by the trigonometry fakes.
  Fake cosf(math::trig_cos, [](Ctx* c) { c->f[1][0] = 0.0; });
  Fake sinf(math::trig_sin, [](Ctx* c) { c->f[1][0] = 1.0; });
  // Drops the calls recorded so far, so the order below belongs to this one add.
  fake_call_order().clear();
  EXPECT_EQ(add(10, 20, 30, 40, tex, 0, 0, 16, 32, 0xFF000000u, 0, 1.5f), 1u);
  std::vector<uint32_t> order;
  for (uint32_t a : fake_call_order())
    if (a == math::trig_cos || a == math::trig_sin) order.push_back(a);
  // Each corner asks for cosine and sine twice, in the order x cos - y sin, then x sin + y cos.
  // Caching the two values would change this sequence of 16 calls.
  std::vector<uint32_t> want;
  for (int k = 0; k < 4; ++k)
    want.insert(want.end(), {math::trig_cos, math::trig_sin, math::trig_sin, math::trig_cos});
  EXPECT_EQ(order, want);
  EXPECT_EQ(cosf.call(0).farg(0), 1.5);
  // Centre (25, 40): (x, y) -> (-(y - 40) + 25, (x - 25) + 40).
  const float want_xy[4][2] = {{45, 25}, {45, 55}, {5, 55}, {5, 25}};
  // Corner 0 starts at (10, 20): x becomes -(20 - 40) + 25 = 45 and y becomes (10 - 25) + 40 = 25.
  // The angle 1.5 only selects the rotating path; the fakes decide the turn.
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(vertex(0, k).x, want_xy[k][0]) << k;
    EXPECT_EQ(vertex(0, k).y, want_xy[k][1]) << k;
    EXPECT_EQ(vertex(0, k).z, 0.0f);
  }
  EXPECT_EQ(vertex(0, 0).u, 0.0f);  // texture coordinates are not rotated
  EXPECT_EQ(vertex(0, 2).v, 1.0f);
}

TEST_F(Draw2dListTest, RotateCornersKeepsZ) {
  Fake cosf(math::trig_cos, [](Ctx* c) { c->f[1][0] = -1.0; });
  Fake sinf(math::trig_sin, [](Ctx* c) { c->f[1][0] = 0.0; });
  constexpr uint32_t kCorners = 0x80340000u;
  // Four corners of x, y, z, 12 bytes apart. The odd depth of 7 would show up if it were rotated
  // or overwritten.
  put_floats(kCorners, {0, 0, 7, 2, 0, 7, 2, 4, 7, 0, 4, 7});
  draw2d::quad2d_rotate_corners(&c, kCorners, 3.0f);
  // Half a turn about (1, 2).
  std::vector<float> want = {2, 4, 7, 0, 4, 7, 0, 0, 7, 2, 0, 7};
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(RF32(kCorners + 4 * i), want[i]) << i;
  EXPECT_EQ(get_bytes(kCorners + 48, 12), std::vector<uint8_t>(12, 0));  // four corners only

  // The centre is x0 + k (x2 - x0), the product rounded to single: with k 0.3f, a half turn of
  // (0.3f, 1.3f) - (3, 0.3f) about (1.11, 1.0) in single; in double the centre would move
  // every corner by an ulp or more.
  put_f32(draw2d::kImgDraw2dHalf, 0.3f);
  // A factor of 0.5 multiplies exactly and could not show where the product is rounded, so 0.3 is
  // used. The centre is then no longer the midpoint.
  put_floats(kCorners, {0.3f, 1.3f, 7, 3, 1.3f, 7, 3, 0.3f, 7, 0.3f, 0.3f, 7});
  draw2d::quad2d_rotate_corners(&c, kCorners, 3.0f);
  // About 1.92, -0.78, 0.7 and 1.7, which is twice the centre minus the corner: 2 x 1.11 - 0.3 =
  // 1.92.
  const uint32_t x0 = 0x3FF5C292u, x1 = 0xBF47AE10u, y0 = 0x3F333334u, y1 = 0x3FD9999Au;
  const uint32_t turned[12] = {x0, y0, f32_bits(7), x1, y0, f32_bits(7),
                               x1, y1, f32_bits(7), x0, y1, f32_bits(7)};
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(R32(kCorners + 4 * i), turned[i]) << i;
}

// Each corner turns to (x cos - y sin) + cx and (x sin + y cos) + cy, the centre added last:
// with cos 0.8 and sin 0.6 about the centre of (10.1, 20.3) - (40.7, 60.9), x cos - (y sin - cx)
// or x sin + (y cos + cy) would move corners 0 and 3.
TEST_F(Draw2dListTest, RotatedCornersAddTheCentreLast) {
  Fake cosf(math::trig_cos, [](Ctx* c) { c->f[1][0] = double(0.8f); });
  Fake sinf(math::trig_sin, [](Ctx* c) { c->f[1][0] = double(0.6f); });
  constexpr uint32_t kCorners = 0x80340000u;
  put_floats(kCorners, {10.1f, 20.3f, 7, 40.7f, 20.3f, 7, 40.7f, 60.9f, 7, 10.1f, 60.9f, 7});
  draw2d::quad2d_rotate_corners(&c, kCorners, 0.6435f);
  // Corner 0 lies about (-15.3, -20.3) from the centre, so x cos - y sin is -12.24 + 12.18, nearly
  // cancelling. The low bits then depend on when the centre is added. The result is about (25.34,
  // 15.18).
  const uint32_t want[12] = {0x41CAB852u, 0x4172E144u, f32_bits(7), 0x424747AEu,
                             0x420628F6u, f32_bits(7), 0x41CBAE14u, 0x42840A3Eu,
                             f32_bits(7), 0x3F7AE140u, 0x423EA3D7u, f32_bits(7)};
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(R32(kCorners + 4 * i), want[i]) << i;
}

// Only the low byte of the colour word matters here: 0x80 fills alpha, blue, green and red, and
// the 0xAB on top is dropped.
TEST_F(Draw2dListTest, AddColourUsesTheLevelForEveryChannel) {
  EXPECT_EQ(add(0, 0, 4, 4, tex, 0, 0, 16, 32, 0xAB000080u, 2, 0.0f, true), 1u);
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(vertex(0, k).colour, (std::vector<uint8_t>{0x80, 0x80, 0x80, 0x80}));
  EXPECT_EQ(R8(list() + dl::kBlend), 2u);
  EXPECT_EQ(vertex(0, 2).x, 4.0f);
}

TEST_F(Draw2dListTest, AddBTakesANormalisedSourceRectangle) {
  // The eight floating-point argument registers are taken by the position, size and source
  // rectangle, so the ninth float, the angle, goes on the stack.
  put_f32(c.r[1] + 8, 0.0f);
  EXPECT_EQ(draw2d::quad2d_add_b(&c, tex, 0x80FF0000u, 0x100u, 1.5f, 2.5f, 10.0f, 20.0f, 0.125f,
                                 0.25f, 0.5f, 0.25f),
            1);
  // The rectangle is a start and a size, not two corners: u ends at 0.125 + 0.5 = 0.625 and v at
  // 0.25 + 0.25 = 0.5. The blend word 0x100 has a low byte of 0, which is what gets stored.
  std::vector<uint8_t> col{0x80, 0x00, 0x00, 0xFF};
  expect_vtx(vertex(0, 0), 0.125f, 0.25f, col, 1.5f, 2.5f);
  expect_vtx(vertex(0, 1), 0.625f, 0.25f, col, 11.5f, 2.5f);
  expect_vtx(vertex(0, 2), 0.625f, 0.5f, col, 11.5f, 22.5f);
  expect_vtx(vertex(0, 3), 0.125f, 0.5f, col, 1.5f, 22.5f);
  EXPECT_EQ(R8(list() + dl::kBlend), 0u);
  EXPECT_EQ(
      draw2d::quad2d_add_b(&c, 0, 0u, 0u, 1.5f, 2.5f, 10.0f, 20.0f, 0.125f, 0.25f, 0.5f, 0.25f),
      -1);
}

TEST_F(Draw2dListTest, AddCTakesEveryCornersCoordinates) {
  uint32_t sp = c.r[1];
  // Corners 0 and 1 come in registers after the position and size. On the stack corner 3 precedes
  // corner 2, so swapping the pairs would cross the texture over.
  put_floats(sp + 8, {0.3f, 0.4f, 0.5f, 0.6f, 0.0f});  // corner 3, corner 2, angle
  EXPECT_EQ(draw2d::quad2d_add_c(&c, tex, 0xFF000000u, 1u, 0.0f, 0.0f, 2.0f, 2.0f, 0.1f, 0.2f, 0.7f,
                                 0.8f),
            1);
  const float want[4][2] = {{0.1f, 0.2f}, {0.7f, 0.8f}, {0.5f, 0.6f}, {0.3f, 0.4f}};
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(vertex(0, k).u, want[k][0]) << k;
    EXPECT_EQ(vertex(0, k).v, want[k][1]) << k;
  }
  EXPECT_EQ(vertex(0, 2).x, 2.0f);
  EXPECT_EQ(vertex(0, 2).y, 2.0f);
}

// The arguments of one quad2d_add call, as the composite routine passes them. The angle is a
// double because it is read from a floating-point register.
struct DigitQuad {
  int32_t x, y, w, h, sx, sy, sw, sh;
  uint32_t colour, blend;
  double angle;
};

TEST_F(Draw2dListTest, CompositeDrawsDigitsFromTheStrip) {
  std::vector<DigitQuad> got;
  // Stands in for the real add, so nothing is queued. It must read the stack words during the
  // call, while the caller's frame is still live.
  Fake addf(draw2d::quad2d_add, [&](Ctx* c) {
    uint32_t sp = c->r[1];
    got.push_back({int32_t(c->r[3]), int32_t(c->r[4]), int32_t(c->r[5]), int32_t(c->r[6]),
                   int32_t(c->r[8]), int32_t(c->r[9]), int32_t(c->r[10]), RS32(sp + 8),
                   R32(sp + 12), R32(sp + 16), c->f[1][0]});
    EXPECT_EQ(c->r[7], strip);
  });
  struct Case {
    const char* what;
    int32_t value;
    // Flag bit 0 centres, bit 1 pads with zeros up to the limit, and bit 2 right-aligns. For 42,
    // 20 pixels wide at x 100, centring starts at 100 - 0.5 x 20 = 90 and right alignment at 100 -
    // 20 = 80.
    uint32_t limit, flags;
    std::vector<int32_t> digits;
    int32_t first_x;
  };
  // Strip 100 x 20: cells of 10 texels, default digit 10 x 20. x = 100.
  const std::vector<Case> cases = {
      {"zero", 0, 5, 0, {0}, 100},
      {"limit keeps the low digits", 12345, 3, 0, {3, 4, 5}, 100},
      {"leading zeros", 7, 3, 2, {0, 0, 7}, 100},
      {"centred", 42, 5, 1, {4, 2}, 90},
      {"right-aligned", 42, 5, 4, {4, 2}, 80},
      {"centre wins over right", 42, 5, 5, {4, 2}, 90},
      {"ten digits at most", 1234567890, 12, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, 100},
      {"padding past ten digits", 15, 12, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5}, 100},
      {"negative: the magnitude", -42, 5, 0, {4, 2}, 100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    got.clear();
    // The 0u before the position selects the integer path through quad2d_add. Sizes of 0 ask for
    // the default, one strip cell.
    EXPECT_EQ(draw2d::quad2d_add_composite(&c, k.value, strip, k.limit, k.flags, 0xFF102030u, 3u,
                                           0u, 100.0f, 50.0f, 0.0f, 0.0f),
              0);
    ASSERT_EQ(got.size(), k.digits.size());
    for (size_t j = 0; j < got.size(); ++j) {
      const DigitQuad& q = got[j];
      EXPECT_EQ(q.x, k.first_x + int32_t(10 * j));
      EXPECT_EQ(q.y, 50);
      EXPECT_EQ(q.w, 10);
      EXPECT_EQ(q.h, 20);
      // The digit picks its cell by texel offset: digit 5 starts at 50.
      EXPECT_EQ(q.sx, 10 * k.digits[j]) << j;
      EXPECT_EQ(q.sy, 0);
      EXPECT_EQ(q.sw, 10);
      EXPECT_EQ(q.sh, 20);
      EXPECT_EQ(q.colour, 0xFF102030u);
      EXPECT_EQ(q.blend, 3u);
      EXPECT_EQ(q.angle, 0.0);
    }
  }
}

// The non-zero selector sends digits to quad2d_add_b, with float positions and a source rectangle
// in fractions of the texture.
TEST_F(Draw2dListTest, CompositeSizesAndTheFloatPath) {
  struct Got {
    uint32_t handle, colour, blend;
    double f[8];
    float angle;
  };
  std::vector<Got> got;
  Fake addb(draw2d::quad2d_add_b, [&](Ctx* c) {
    // Captures the eight floats from f1 to f8 and the angle from the stack.
    Got g{c->r[3], c->r[4], c->r[5], {}, RF32(c->r[1] + 8)};
    for (int i = 0; i < 8; ++i) g.f[i] = c->f[i + 1][0];
    got.push_back(g);
  });
  // Sizes given: used as given.
  EXPECT_EQ(draw2d::quad2d_add_composite(&c, 25, strip, 4u, 0u, 0xFFFFFFFFu, 1u, 1u, 10.0f, 5.0f,
                                         7.0f, 9.0f),
            0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].handle, strip);
  EXPECT_EQ(got[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(got[0].blend, 1u);
  const double cell = double(10.0f / 100.0f);
  EXPECT_EQ(got[0].f[0], 10.0);
  EXPECT_EQ(got[1].f[0], 17.0);
  EXPECT_EQ(got[0].f[1], 5.0);
  EXPECT_EQ(got[0].f[2], 7.0);
  EXPECT_EQ(got[0].f[3], 9.0);
  // The cell width, 10/100, is rounded to single before it is multiplied by the digit, and the
  // product is rounded again. The expected value repeats both steps.
  EXPECT_EQ(got[0].f[4], double(float(cell) * 2.0f));
  EXPECT_EQ(got[1].f[4], double(float(cell) * 5.0f));
  EXPECT_EQ(got[0].f[5], 0.0);
  EXPECT_EQ(got[0].f[6], cell);
  // The full height of the strip, from kImgDigitV.
  EXPECT_EQ(got[0].f[7], 1.0);
  EXPECT_EQ(got[0].angle, 0.0f);

  // Centred: x - k x total, the product rounded to single. With k 0.3f and two digits of 10:
  // 10 - 6.0 = 4 (in double, 10 - 6.00000024 would give 0x407FFFFF).
  put_f32(draw2d::kImgDraw2dHalf, 0.3f);
  got.clear();
  EXPECT_EQ(draw2d::quad2d_add_composite(&c, 25, strip, 4u, 1u, 0xFFFFFFFFu, 1u, 1u, 10.0f, 5.0f,
                                         10.0f, 9.0f),
            0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].f[0], 4.0);
  EXPECT_EQ(got[1].f[0], 14.0);

  got.clear();
  // An unknown handle is refused before any digit is passed on.
  EXPECT_EQ(draw2d::quad2d_add_composite(&c, 25, 99, 4u, 0u, 0u, 0u, 1u, 10.0f, 5.0f, 7.0f, 9.0f),
            -1);
  EXPECT_TRUE(got.empty());
}

// Runs the composite and the real add together. Digit 9 starts at texel 90, giving u = 90/100, and
// the third digit lands at x = 2 x 10 = 20.
TEST_F(Draw2dListTest, CompositeQueuesRealQuads) {
  EXPECT_EQ(draw2d::quad2d_add_composite(&c, 907, strip, 3u, 0u, 0xFF000000u, 0u, 0u, 0.0f, 0.0f,
                                         0.0f, 0.0f),
            0);
  ASSERT_EQ(count(), 3u);
  EXPECT_EQ(vertex(0, 0).u, 0.9f);  // 9
  EXPECT_EQ(vertex(1, 0).u, 0.0f);  // 0
  EXPECT_EQ(vertex(2, 0).u, 0.7f);  // 7
  EXPECT_EQ(vertex(2, 0).x, 20.0f);
  EXPECT_EQ(vertex(2, 2).y, 20.0f);
}

}  // namespace
