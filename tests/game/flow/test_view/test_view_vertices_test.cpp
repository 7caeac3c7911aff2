/*
 * Checks the two stages that put the test view's model on screen: the vertex writer, which turns
 * four item selectors and four indices into gather port writes, and the seven drawers, which load
 * the matrices and call that writer once per vertex. The writer cases set the item bytes in guest
 * memory, pass the indices in registers and compare the value and width of what comes out. The
 * drawer cases mostly fake the writer, so that primitives, matrices and call order can be checked
 * alone. The last test joins both stages and checks that the vertex formats and the data sent
 * agree. Both fixtures load the image first, because the jump tables in guest memory choose which
 * block runs.
 */
#include <bit>

#include "sdk/mtx/mtx.h"
#include "tests/game/flow/test_view/test_view_fixture.h"

namespace {
using namespace tv;
using Writes = std::vector<GatherWrite>;

// Guest address outside the writer's own blocks, faked as a call target to catch a colour dispatch
// that leaves the writer.
constexpr uint32_t kElsewhere = 0x80500000;
// 2^52. Doubles from here up to 2^53 are exactly 1 apart, so 2^52 + n holds any 32-bit n exactly
// and subtracting 2^52 gives n back without rounding.
constexpr double k2p52 = 4503599627370496.0;

class TestViewVertexTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_test_view_image();
    gx_reset();
    // Array entries the cases send.
    put_u32(kPosF32 + 12 * 5, 0x7FA00001);  // a signalling NaN passes unchanged
    put_floats(kPosF32 + 12 * 5 + 4, {-2.0f, 3.25f});
    // Entry 2 is three 16-bit components packed into big-endian words: 0x8001, 0x0203, 0xFFFE. The
    // stride is 6 bytes but two words cover 8, so the trailing zeros fall into entry 3.
    put_words(kPosS16 + 6 * 2, {0x80010203, 0xFFFE0000});
    put_bytes(kPosS8 + 3 * 7, {0x81, 0x02, 0x7F});
    put_floats(kNrmF32 + 12 * 4, {0.5f, -0.5f, 1.0f});
    put_words(kNrmS16 + 6 * 5, {0x3FFFC001, 0x00000000});
    put_bytes(kNrmS8 + 3 * 3, {0x40, 0xC0, 0x00});
    // The colour arrays all get their data at entry 3, the index the direct colour cases use.
    // Contents differ from array to array, so a read from the wrong one changes the result.
    put_bytes(kClrRgba8 + 4 * 3, {0x11, 0x22, 0x33, 0x44});
    put_bytes(kClrRgba6 + 3 * 3, {0xA1, 0xA2, 0xA3});
    put_u16(kClrRgba4 + 2 * 3, 0xBEEF);
    put_bytes(kClrRgbx8 + 4 * 3, {0x55, 0x66, 0x77, 0x88});
    put_bytes(kClrRgb8 + 3 * 3, {0xC1, 0xC2, 0xC3});
    put_u16(kClrRgb565 + 2 * 3, 0xF00D);
    put_floats(kTexF32 + 8 * 2, {0.25f, 0.75f});
    put_words(kTexU16 + 4 * 3, {0x1234ABCD});
    put_bytes(kTestViewTexcoordU8Array + 2 * 1, {0x9A, 0xBC});
  }
  // Selects the form in which each attribute is sent. The drawers' format routines read the same
  // bytes, so an item is both a format choice and a writer choice.
  void items(uint8_t pos, uint8_t nrm, uint8_t clr, uint8_t tex) {
    put_u8(kTestViewPositionItem, pos);
    put_u8(kTestViewNormalItem, nrm);
    put_u8(kTestViewColourItem, clr);
    put_u8(kTestViewTexcoordItem, tex);
  }
  // What one vertex writes to the gather port (no draw open: the recorder keeps them aside).
  Writes send(uint32_t p, uint32_t n, uint32_t cl, uint32_t t) {
    // Drops the writes of the previous case. The tests call this in a loop and compare whole
    // lists, so leftovers would fail the next comparison.
    gx_reset();
    // Whole words in r3-r6: the writer reads their low bits.
    c.r[3] = p;
    c.r[4] = n;
    c.r[5] = cl;
    c.r[6] = t;
    test_view_send_vertex.tail(&c);
    return gx_stray_writes();
  }
};

// Expected writes of 4 bytes each; the second field is the width. Four single bytes and one word
// carry the same data but are different lists here, which is how the byte by byte and one word
// colour forms are told apart.
Writes w32(std::initializer_list<uint32_t> v) {
  Writes out;
  for (uint32_t x : v) out.push_back({x, 4});
  return out;
}
Writes w16(std::initializer_list<uint32_t> v) {
  Writes out;
  for (uint32_t x : v) out.push_back({x, 2});
  return out;
}
Writes w8(std::initializer_list<uint32_t> v) {
  Writes out;
  for (uint32_t x : v) out.push_back({x, 1});
  return out;
}

// One selector value, the index passed for that attribute, and the exact writes expected. An empty
// list means the item sends nothing.
struct AttrCase {
  uint8_t item;
  uint32_t index;
  Writes want;
};

// Items 0 and 2 send a 16-bit index and 3 and 5 an 8-bit one, while 6 to 8 fetch the array entry
// and send its components. Items 9 and 255 lie past the nine listed forms and send nothing.
TEST_F(TestViewVertexTest, PositionForms) {
  const AttrCase cases[] = {
      {0, 0x1234, w16({0x1234})},
      {2, 0x10005, w16({0x0005})},  // only the low 16 bits
      {3, 0x1FF, w8({0xFF})},
      {5, 7, w8({7})},
      {6, 5, w32({0x7FA00001, f32_bits(-2.0f), f32_bits(3.25f)})},
      {7, 2, w16({0x8001, 0x0203, 0xFFFE})},
      {8, 7, w8({0x81, 0x02, 0x7F})},
      {9, 1, {}},
      {255, 1, {}},
  };
  for (const AttrCase& k : cases) {
    SCOPED_TRACE(int(k.item));
    // Item 0 of normal, colour and texture coordinate sends nothing, so only the position reaches
    // the port.
    items(k.item, 0, 0, 0);
    EXPECT_EQ(send(k.index, 0, 0, 0), k.want);
  }
}

TEST_F(TestViewVertexTest, NormalForms) {
  const AttrCase cases[] = {
      {0, 4, {}},
      {1, 0xABCD, w16({0xABCD})},
      {3, 2, w16({2})},
      {4, 0x305, w8({0x05})},
      {6, 9, w8({9})},
      {7, 4, w32({f32_bits(0.5f), f32_bits(-0.5f), f32_bits(1.0f)})},
      {8, 5, w16({0x3FFF, 0xC001, 0x0000})},
      {9, 3, w8({0x40, 0xC0, 0x00})},
      {10, 3, {}},
  };
  for (const AttrCase& k : cases) {
    SCOPED_TRACE(int(k.item));
    // Position item 0 would send an index, so the position is silenced with an out of range item
    // instead. The colour and texture coordinate tests do the same.
    items(255, k.item, 0, 0);
    EXPECT_EQ(send(0, k.index, 0, 0), k.want);
  }
}

TEST_F(TestViewVertexTest, ColourFormsThroughTheImageTable) {
  // The fixture's table gives item 20 the 8-bit index block, so no item leads to the block at this
  // address. Patching the entry lets the case below reach it.
  put_u32(kTestViewColourWriterTable + 4 * 20, 0x80017944);  // RGBX8 as one word
  const AttrCase cases[] = {
      {0, 3, {}},                             // 0x800179F0 sends nothing
      {1, 0x1003, w16({0x1003})},             // 16-bit index
      {7, 0x1003, w8({0x03})},                // 8-bit index
      {13, 3, w8({0x11, 0x22, 0x33, 0x44})},  // RGBA8 byte by byte
      {19, 3, w32({0x11223344})},             // RGBA8 as one word
      {14, 3, w8({0xA1, 0xA2, 0xA3})},        // RGBA6
      {15, 3, w16({0xBEEF})},                 // RGBA4
      {16, 3, w8({0x55, 0x66, 0x77, 0x88})},  // RGBX8 byte by byte
      {20, 3, w32({0x55667788})},             // RGBX8 as one word
      {17, 3, w8({0xC1, 0xC2, 0xC3})},        // RGB8
      {18, 3, w16({0xF00D})},                 // RGB565
      {21, 3, {}},                            // above the table
      {200, 3, {}},
  };
  // The planted address is the 16-bit index block. If item 21 were looked up, the case would see
  // 0x0003 instead of nothing.
  put_u32(kTestViewColourWriterTable + 4 * 21, 0x8001775C);  // a word past the table is never read
  for (const AttrCase& k : cases) {
    SCOPED_TRACE(int(k.item));
    items(255, 0, k.item, 0);
    EXPECT_EQ(send(0, 0, k.index, 0), k.want);
  }
}

// A direct form sends two components. Item 8 with index 3 reads the word 0x1234ABCD at byte offset
// 12 and sends 0x1234, then 0xABCD.
TEST_F(TestViewVertexTest, TexcoordForms) {
  const AttrCase cases[] = {
      {0, 2, {}},
      {1, 0x8000, w16({0x8000})},
      {3, 2, w16({2})},
      {4, 0x1FE, w8({0xFE})},
      {6, 1, w8({1})},
      {7, 2, w32({f32_bits(0.25f), f32_bits(0.75f)})},
      {8, 3, w16({0x1234, 0xABCD})},
      {9, 1, w8({0x9A, 0xBC})},
      {10, 1, {}},
  };
  for (const AttrCase& k : cases) {
    SCOPED_TRACE(int(k.item));
    items(255, 0, 0, k.item);
    EXPECT_EQ(send(0, 0, 0, k.index), k.want);
  }
}

TEST_F(TestViewVertexTest, AttributesInOrder) {
  // Four direct forms with mixed widths: three words, three bytes, one halfword and two halfwords,
  // 21 bytes in all. A swapped or skipped attribute changes the list.
  items(6, 9, 15, 8);
  Writes want = w32({0x7FA00001, f32_bits(-2.0f), f32_bits(3.25f)});
  for (auto& w : w8({0x40, 0xC0, 0x00})) want.push_back(w);
  want.push_back({0xBEEF, 2});
  for (auto& w : w16({0x1234, 0xABCD})) want.push_back(w);
  EXPECT_EQ(send(5, 3, 3, 3), want);
}

// A colour table word outside the writer's blocks is a tail call: no texture coordinate follows.
TEST_F(TestViewVertexTest, UnknownColourWordGoesToDispatch) {
  Fake elsewhere(kElsewhere);
  put_u32(kTestViewColourWriterTable + 4 * 2, kElsewhere);
  // Texture item 1 would send its index 0x22 as a halfword. Only 0x11 from the position is
  // expected, which shows that control does not come back to the writer after the colour jump.
  items(0, 0, 2, 1);
  EXPECT_EQ(send(0x11, 0, 0, 0x22), w16({0x11}));
  EXPECT_EQ(elsewhere.count(), 1u);
}

// ---- Drawers ------------------------------------------------------------------------------------
// Model faces as (position, normal, colour, texture) corners A B C D.
constexpr uint8_t kFaces[6][4][4] = {{{0, 0, 1, 0}, {1, 0, 2, 1}, {2, 0, 3, 2}, {3, 0, 4, 3}},
                                     {{4, 1, 0, 0}, {5, 1, 0, 1}, {6, 1, 0, 2}, {7, 1, 0, 3}},
                                     {{2, 2, 0, 0}, {6, 2, 0, 1}, {5, 2, 0, 2}, {3, 2, 0, 3}},
                                     {{1, 3, 0, 0}, {0, 3, 0, 1}, {4, 3, 0, 2}, {7, 3, 0, 3}},
                                     {{5, 4, 0, 0}, {4, 4, 0, 1}, {0, 4, 0, 2}, {3, 4, 0, 3}},
                                     {{6, 5, 0, 0}, {2, 5, 0, 1}, {1, 5, 0, 2}, {7, 5, 0, 3}}};

// Text form of a vertex, for readable failures: vtx(1, 0, 2, 1) is "v1021". No separator is needed
// because each index in kFaces is a single digit.
std::string vtx(int p, int n, int cl, int t) {
  return "v" + std::to_string(p) + std::to_string(n) + std::to_string(cl) + std::to_string(t);
}
// Corners of a face by letters, e.g. corners(0, "ABCCDA").
std::vector<std::string> corners(int face, const char* letters) {
  std::vector<std::string> out;
  for (const char* l = letters; *l; ++l) {
    // Letters must be A to D, as they index the four corners directly. corners(0, "ABCCDA") starts
    // v0010, v1021, v2032 and then repeats v2032 for the second triangle.
    const uint8_t* v = kFaces[face][*l - 'A'];
    out.push_back(vtx(v[0], v[1], v[2], v[3]));
  }
  return out;
}
// Text form of a primitive start: begin(0x90, 36) is "B90,0,36", with the type in hexadecimal and
// the count in decimal. The 0 is literal text, since only type and count are passed in.
std::string begin(uint32_t type, uint32_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "B%X,0,%u", type, n);
  return buf;
}
void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// What one drawer must produce: the translation it loads and the begin and vertex events in the
// order sent. Both event and matrix tests run over this list.
struct DrawerCase {
  const char* name;
  Subject fn;
  float tx, ty, tz;  // translation with K = 10, [BC] = 20, [D0] = 30, [D4] = 40, [D8] = 50
  std::vector<std::string> events;
};

std::vector<DrawerCase> drawer_cases() {
  std::vector<DrawerCase> out;
  {
    // One primitive for the whole model: 6 faces of 4 corners make 24 vertices.
    std::vector<std::string> e{begin(0x80, 24)};
    for (int f = 0; f < 6; ++f) append(e, corners(f, "ABCD"));
    out.push_back({"quads", run<test_view_draw_quads>, 10, 20, 10, e});
  }
  {
    // Each face is split along its A-C diagonal into ABC and CDA, so 6 faces of 6 vertices make
    // 36.
    std::vector<std::string> e{begin(0x90, 36)};
    for (int f = 0; f < 6; ++f) append(e, corners(f, "ABCCDA"));
    out.push_back({"triangles", run<test_view_draw_triangles>, 30, 10, 10, e});
  }
  {
    // Faces 0 and 1 together use each of the eight positions once, so 8 points cover the model.
    std::vector<std::string> e{begin(0xB8, 8)};
    append(e, corners(0, "ABCD"));
    append(e, corners(1, "ABCD"));
    out.push_back({"points", run<test_view_draw_points>, 30, 40, 10, e});
  }
  {
    // Two face outlines of four edges take 16 vertices, and the four edges joining the faces take
    // 8 more, 24 in all.
    std::vector<std::string> e{begin(0xA8, 24)};
    append(e, corners(0, "ABBCCDDA"));
    append(e, corners(1, "ABBCCDDA"));
    // The joining edges pair positions 0-4, 1-7, 2-6 and 3-5. They use colour 0 at both ends,
    // unlike face 0's outline, but keep each corner's own normal and texture index.
    append(e, {vtx(0, 0, 0, 0), vtx(4, 1, 0, 0), vtx(1, 0, 0, 1), vtx(7, 1, 0, 3), vtx(2, 0, 0, 2),
               vtx(6, 1, 0, 2), vtx(3, 0, 0, 3), vtx(5, 1, 0, 1)});
    out.push_back({"lines", run<test_view_draw_lines>, 10, 40, 10, e});
  }
  {
    // The first strip closes face 0 at position 0 and runs on to position 4 to outline face 1: 4 +
    // 1 + 5 = 10 vertices. That step already draws the 0-4 edge, so only three two-vertex strips
    // follow.
    std::vector<std::string> e{begin(0xB0, 10)};
    append(e, corners(0, "ABCD"));
    e.push_back(vtx(0, 0, 0, 0));
    append(e, corners(1, "ABCDA"));
    append(e, {begin(0xB0, 2), vtx(3, 0, 0, 3), vtx(5, 1, 0, 1)});
    append(e, {begin(0xB0, 2), vtx(1, 0, 0, 1), vtx(7, 1, 0, 3)});
    append(e, {begin(0xB0, 2), vtx(2, 0, 0, 2), vtx(6, 1, 0, 2)});
    out.push_back({"line strips", run<test_view_draw_line_strips>, 50, 40, 10, e});
  }
  {
    // Spelled out because the colours 1 to 4 follow the sending order B, C, A, D here, not the
    // corners: B has colour 2 in kFaces but is sent with 1. The strip covers the face with
    // triangles BCA and CAD.
    std::vector<std::string> e{begin(0x98, 4), vtx(1, 0, 1, 1), vtx(2, 0, 2, 2), vtx(0, 0, 3, 0),
                               vtx(3, 0, 4, 3)};
    for (int f = 1; f < 6; ++f) {
      e.push_back(begin(0x98, 4));
      append(e, corners(f, "BCAD"));
    }
    out.push_back({"triangle strips", run<test_view_draw_triangle_strips>, 10, 10, 10, e});
  }
  {
    // No begin is pushed up front: each face is a fan of its own with 4 vertices.
    std::vector<std::string> e;
    for (int f = 0; f < 6; ++f) {
      e.push_back(begin(0xA0, 4));
      append(e, corners(f, "ABCD"));
    }
    out.push_back({"triangle fans", run<test_view_draw_triangle_fans>, 50, 10, 10, e});
  }
  return out;
}

class TestViewDrawerTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_test_view_image();
    gx_reset();
    // Five different values, so a translation component read from the wrong constant gives a
    // different number. Quads expect (10, 20, 10), which is K, A, K.
    put_f32(kTestViewK, 10.0f);
    put_f32(kTestViewTransA, 20.0f);
    put_f32(kTestViewTransB, 30.0f);
    put_f32(kTestViewTransC, 40.0f);
    put_f32(kTestViewTransD, 50.0f);
    put_f64(kTestViewU32Bias, k2p52);
    put_f32(kTestViewRotRate, 0.0174533f);
    put_f32(kTestViewRotRateY, 0.1f);
    // View: a translation by (1, 2, 3).
    put_floats(kTestViewViewMatrix, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3});
  }
};

TEST_F(TestViewDrawerTest, PrimitivesAndVertices) {
  for (const DrawerCase& d : drawer_cases()) {
    SCOPED_TRACE(d.name);
    // Both fakes append to this one list, so a vertex sent before its begin, or in the wrong
    // primitive, shows. It is declared before them because their lambdas hold a reference to it.
    std::vector<std::string> events;
    Fake begin_fake(gx::GXBegin, [&](Ctx* c) { events.push_back(begin(c->r[3], c->r[5])); });
    Fake send(test_view_send_vertex, [&](Ctx* c) {
      events.push_back(vtx(int(c->r[3]), int(c->r[4]), int(c->r[5]), int(c->r[6])));
    });
    d.fn(&c);
    EXPECT_EQ(events, d.events);
  }
}

// Frame counter 0: no rotation, the model is only translated and viewed.
TEST_F(TestViewDrawerTest, FrameZeroLoadsViewTimesTranslation) {
  for (const DrawerCase& d : drawer_cases()) {
    SCOPED_TRACE(d.name);
    Fake send(test_view_send_vertex);
    gx_reset();
    put_u32(kTestViewFrameCounter, 0);
    d.fn(&c);
    // With zero angles the rotations are identity, so the view's (1, 2, 3) simply adds to the
    // translation. For the quads the last column is 11, 22, 13.
    GxMtx34 want{{{1, 0, 0, d.tx + 1}, {0, 1, 0, d.ty + 2}, {0, 0, 1, d.tz + 3}}};
    ASSERT_TRUE(gx_state().pos_mtx[0].loaded);
    EXPECT_EQ(gx_state().pos_mtx[0].mtx, want);
    // Normals use the inverse transpose, and translation does not affect its 3x3 part, so it stays
    // the identity.
    GxMtx34 nrm{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    ASSERT_TRUE(gx_state().nrm_mtx[0].loaded);
    EXPECT_EQ(gx_state().nrm_mtx[0].mtx, nrm);
  }
}

TEST_F(TestViewDrawerTest, MatrixCallsInOrder) {
  // The matrix and load fakes record the call and then run the host routine, so later steps still
  // work on real matrices.
  Fake trans(mtx::PSMTXTrans, [](Ctx* c) { hle_adapt<hle_PSMTXTrans>(c); });
  Fake rot(mtx::PSMTXRotRad, [](Ctx* c) { hle_adapt<hle_PSMTXRotRad>(c); });
  Fake concat(mtx::PSMTXConcat, [](Ctx* c) { hle_adapt<hle_PSMTXConcat>(c); });
  Fake pos(gx::GXLoadPosMtxImm, [](Ctx* c) { hle_adapt<hle_GXLoadPosMtxImm>(c); });
  Fake inv(mtx::PSMTXInverse, [](Ctx* c) { hle_adapt<hle_PSMTXInverse>(c); });
  Fake tr(mtx::matrix_transpose, [](Ctx* c) { hle_adapt<hle_matrix_transpose>(c); });
  Fake nrm(gx::GXLoadNrmMtxImm, [](Ctx* c) { hle_adapt<hle_GXLoadNrmMtxImm>(c); });
  Fake begin_fake(gx::GXBegin);
  Fake send(test_view_send_vertex);
  test_view_draw_quads(&c);
  // Eleven matrix and begin calls, then one writer call for each of the 24 vertices. This must be
  // an ASSERT, because the copy below takes eleven elements and would run past the end of a
  // shorter list.
  ASSERT_EQ(fake_call_order().size(), 11u + 24u);
  std::vector<uint32_t> head(fake_call_order().begin(), fake_call_order().begin() + 11);
  EXPECT_EQ(head, (std::vector<uint32_t>{mtx::PSMTXTrans, mtx::PSMTXRotRad, mtx::PSMTXRotRad,
                                         mtx::PSMTXConcat, mtx::PSMTXConcat, mtx::PSMTXConcat,
                                         gx::GXLoadPosMtxImm, mtx::PSMTXInverse,
                                         mtx::matrix_transpose, gx::GXLoadNrmMtxImm, gx::GXBegin}));
  EXPECT_EQ(trans.call(0).farg(0), 10.0);
  EXPECT_EQ(trans.call(0).farg(1), 20.0);
  EXPECT_EQ(trans.call(0).farg(2), 10.0);
  uint32_t t = trans.call(0).arg(0), rx = rot.call(0).arg(0), ry = rot.call(1).arg(0);
  EXPECT_EQ(rot.call(0).arg(1), uint32_t('X'));
  EXPECT_EQ(rot.call(1).arg(1), uint32_t('y'));
  // The concat arguments are left, right and destination. The first product is y rotation times X
  // rotation, and the next two multiply the translation and then the view onto the left, giving
  // view x translation x y x X.
  uint32_t m = concat.call(0).arg(2);
  EXPECT_EQ(concat.call(0).arg(0), ry);
  EXPECT_EQ(concat.call(0).arg(1), rx);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(concat.call(i).arg(1), m);
    EXPECT_EQ(concat.call(i).arg(2), m);
  }
  EXPECT_EQ(concat.call(1).arg(0), t);
  EXPECT_EQ(concat.call(2).arg(0), kTestViewViewMatrix);
  // Position and normal matrices go to slot 0 from the same buffer. The position load has to come
  // first, because the inverse and transpose then overwrite that buffer in place.
  for (const Fake* f : {&pos, &nrm}) {
    EXPECT_EQ(f->call(0).arg(0), m);
    EXPECT_EQ(f->call(0).arg(1), 0u);
  }
  for (const Fake* f : {&inv, &tr}) {
    EXPECT_EQ(f->call(0).arg(0), m);
    EXPECT_EQ(f->call(0).arg(1), m);
  }
  // The four matrices are distinct locals on the guest stack.
  EXPECT_NE(t, rx);
  EXPECT_NE(rx, ry);
  EXPECT_NE(ry, m);
  EXPECT_LT(m, kTestStackTop);
}

// Angles: c x rate for X, (c x rateY) x rate for y, each product rounded to single; c comes
// from the unsigned counter through the image's bias double.
TEST_F(TestViewDrawerTest, RotationAngles) {
  struct Case {
    uint32_t counter;
    double bias;
    float n;
  };
  // The last case proves that the bias is read from the image: (2^52 + 5) - (2^52 - 2) = 7, so a
  // counter of 5 must act as 7. A hard-coded 2^52 would give 5.
  const Case cases[] = {{0, k2p52, 0.0f}, {719, k2p52, 719.0f}, {5, k2p52 - 2.0, 7.0f}};
  const float rate = 0.0174533f, rate_y = 0.1f;
  // The grouping matters for these values: the case tells the two apart.
  ASSERT_NE(f32_bits((719.0f * rate_y) * rate), f32_bits(719.0f * (rate_y * rate)));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.counter);
    put_u32(kTestViewFrameCounter, k.counter);
    put_f64(kTestViewU32Bias, k.bias);
    // Made anew for each case, so the count of two rotations starts from zero.
    Fake rot(mtx::PSMTXRotRad, [](Ctx* c) { hle_adapt<hle_PSMTXRotRad>(c); });
    Fake send(test_view_send_vertex);
    test_view_draw_triangle_fans(&c);
    ASSERT_EQ(rot.count(), 2u);
    // Storing each product in a float rounds it to single, as the guest does. The bit comparison
    // below would catch a last-digit difference from rounding only once.
    float ax = k.n * rate;
    float inner = k.n * rate_y;
    float ay = inner * rate;
    EXPECT_EQ(f32_bits(float(rot.call(0).farg(0))), f32_bits(ax));
    EXPECT_EQ(f32_bits(float(rot.call(1).farg(0))), f32_bits(ay));
  }
}

// The formats the variant routines set and the data the writer sends agree for every item when
// the items are stepped in list order: each recorded primitive receives exactly its vertices.
TEST_F(TestViewDrawerTest, FormatsAndWriterAgree) {
  // Guest address of the selector byte, the routine that sets the matching vertex format, and how
  // many items the image's jump table for it holds.
  struct Attr {
    uint32_t item;
    Subject apply;
    uint8_t count;
  };
  const Attr attrs[] = {{kTestViewPositionItem, run<test_view_apply_position_format>, 9},
                        {kTestViewNormalItem, run<test_view_apply_normal_format>, 10},
                        {kTestViewColourItem, run<test_view_apply_colour_format>, 21},
                        {kTestViewTexcoordItem, run<test_view_apply_texcoord_format>, 10}};
  // Start from position floats by 16-bit index, normals and colour and texture off.
  for (uint32_t a :
       {kTestViewPositionItem, kTestViewNormalItem, kTestViewColourItem, kTestViewTexcoordItem})
    put_u8(a, 0);
  for (const Attr& a : attrs) a.apply(&c);
  for (const Attr& a : attrs) {
    for (uint8_t item = 0; item < a.count; ++item) {
      SCOPED_TRACE(testing::Message() << std::hex << a.item << " item " << std::dec << int(item));
      put_u8(a.item, item);
      a.apply(&c);
      // The quad drawer opens a single primitive, so exactly one new draw must be recorded.
      size_t before = gx_draws().size();
      test_view_draw_quads(&c);
      ASSERT_EQ(gx_draws().size(), before + 1);
      const GxDraw& d = gx_draws().back();
      // Without this, a vertex described as empty could count as complete with no data at all. In
      // the first step only a 16-bit position index is active, so 24 vertices take 48 bytes.
      EXPECT_NE(d.vertex_size, 0u);
      EXPECT_TRUE(d.complete()) << d.bytes << " bytes for " << d.nverts << " x " << d.vertex_size;
    }
    // Leave this attribute at a sending form that sets its own descriptor for the next sweeps.
    put_u8(a.item, a.item == kTestViewPositionItem ? 0 : 1);
    a.apply(&c);
  }
}
}  // namespace
