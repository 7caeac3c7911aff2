/*
 * Checks the four routines that turn a menu item into GX vertex format calls, for position,
 * normal, colour and texture coordinate. Each test writes an item byte to guest memory, runs the
 * routine through apply and compares the text of the GX calls it logged with a table of expected
 * calls. The routines share the lighting enable byte and the material source word, and some items
 * depend on GX state set by an earlier item, so later tests run them in sequence and look at the
 * recorder's state instead.
 */
#include <cstdio>

#include "tests/game/flow/test_view/test_view_fixture.h"

namespace {
using namespace tv;
using Calls = std::vector<std::string>;

// Puts the jump tables in guest memory before each test, because the routines find their blocks
// through them.
class TestViewFormatsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_test_view_image();
  }
  // Runs one routine and returns the GX calls it made.
  Calls apply(Subject fn) {
    // The start must be read before the routine runs; otherwise its own calls would be cut off the
    // result.
    size_t from = gx_next_seq();
    fn(&c);
    return gx_call_text(from);
  }
};

// One item value and the full list of calls it must make. An empty list means the routine must
// leave GX alone.
struct ItemCase {
  uint8_t item;
  Calls calls;
};

// The arguments that follow are vertex format, attribute, component count, component type and
// fraction bits. "0,9,1,4,3" is format 0, position, xyz, float, 3 fraction bits.
const char* kFmt = "gx_set_vertex_attribute_format ";
// The arguments are attribute and how it is sent: 0 not at all, 1 directly, 2 by 8-bit index, 3 by
// 16-bit index.
const char* kDesc = "gx_set_vertex_descriptor ";
const char* kArr = "gx_set_vertex_array ";
std::string F(const char* args) { return std::string(kFmt) + args; }
std::string D(const char* args) { return std::string(kDesc) + args; }
// A vertex array call: attribute, array address and stride, in the trace's hex.
std::string A(const char* attr, uint32_t array, uint32_t stride) {
  char args[40];
  // The trace prints plain %X, yet the eight-digit padding matches it, because these guest
  // addresses start with 8 and fill all eight digits.
  std::snprintf(args, sizeof args, "%s,%08X,%X", attr, array, stride);
  return std::string(kArr) + args;
}
namespace md = test_view_model_data;
// An array inside the model data block.
constexpr uint32_t M(uint32_t field) { return kTestViewModelData + field; }

// The descriptor is written by items 0, 3 and 6 alone, the first of each group of three. Items 1
// and 2 rely on the 16-bit index that item 0 set. Items 7 and 8 send direct data and so name no
// array, and items above 8 make no call.
TEST_F(TestViewFormatsTest, PositionVariants) {
  put_u8(kTestViewPositionFrac, 3);  // reaches every format call, float ones too
  const ItemCase cases[] = {
      {0, {F("0,9,1,4,3"), D("9,3"), A("9", M(md::kPosF32), 0xC)}},
      {1, {F("0,9,1,3,3"), A("9", M(md::kPosS16), 0x6)}},
      {2, {F("0,9,1,1,3"), A("9", M(md::kPosS8), 0x3)}},
      {3, {F("0,9,1,4,3"), D("9,2"), A("9", M(md::kPosF32), 0xC)}},
      {4, {F("0,9,1,3,3"), A("9", M(md::kPosS16), 0x6)}},
      {5, {F("0,9,1,1,3"), A("9", M(md::kPosS8), 0x3)}},
      {6, {F("0,9,1,4,3"), D("9,1")}},
      {7, {F("0,9,1,3,3")}},
      {8, {F("0,9,1,1,3")}},
      {9, {}},
      {255, {}},
  };
  for (const ItemCase& k : cases) {
    SCOPED_TRACE(int(k.item));
    put_u8(kTestViewPositionItem, k.item);
    EXPECT_EQ(apply(run<test_view_apply_position_format>), k.calls);
  }
  // The largest fraction the menu can set is passed on whole; 16 shows as 10 because the trace is
  // hexadecimal.
  put_u8(kTestViewPositionFrac, 16);
  put_u8(kTestViewPositionItem, 8);
  EXPECT_EQ(apply(run<test_view_apply_position_format>), (Calls{F("0,9,1,1,10")}));
}

// The fraction is fixed by the type here and not taken from a menu value: 14 bits for 16-bit
// normals, 6 for 8-bit ones and 0 for floats.
TEST_F(TestViewFormatsTest, NormalVariantsKeepTheMaterialSource) {
  // This word comes back as the fourth argument of GXSetChanCtrl in items 0 and 1, and must be
  // unchanged at the end.
  put_u32(kTestViewMaterialSource, 1);
  const ItemCase cases[] = {
      {0, {D("A,0"), "GXSetChanCtrl 0,0,0,1,1,2,2"}},
      {1, {F("0,A,0,4,0"), D("A,3"), A("A", M(md::kNrmF32), 0xC), "GXSetChanCtrl 0,1,0,1,1,2,2"}},
      {2, {F("0,A,0,3,E"), A("A", M(md::kNrmS16), 0x6)}},
      {3, {F("0,A,0,1,6"), A("A", M(md::kNrmS8), 0x3)}},
      {4, {F("0,A,0,4,0"), D("A,2"), A("A", M(md::kNrmF32), 0xC)}},
      {5, {F("0,A,0,3,E"), A("A", M(md::kNrmS16), 0x6)}},
      {6, {F("0,A,0,1,6"), A("A", M(md::kNrmS8), 0x3)}},
      {7, {F("0,A,0,4,0"), D("A,1")}},
      {8, {F("0,A,0,3,E")}},
      {9, {F("0,A,0,1,6")}},
      {10, {}},
  };
  for (const ItemCase& k : cases) {
    SCOPED_TRACE(int(k.item));
    put_u8(kTestViewNormalItem, k.item);
    EXPECT_EQ(apply(run<test_view_apply_normal_format>), k.calls);
    if (k.item == 0) {
      EXPECT_EQ(R8(kTestViewLightingEnable), 0);
    }
    if (k.item == 1) {
      EXPECT_EQ(R8(kTestViewLightingEnable), 1);
    }
  }
  EXPECT_EQ(R32(kTestViewMaterialSource), 1u);
}

// The channel count is set before the item is looked at, so even an item out of range makes that
// one call. Types 5, 4 and 3 carry alpha and go with component count 1; types 2, 1 and 0 do not
// and go with 0.
TEST_F(TestViewFormatsTest, ColourVariants) {
  // Lighting on shows as the second argument for channel 0, while channel 2, the alpha channel,
  // keeps 0.
  put_u8(kTestViewLightingEnable, 1);
  // Neither item 0 nor item 1 writes this value, so the checks in the loop show that each really
  // stored its own.
  put_u32(kTestViewMaterialSource, 0x55);
  const std::string n = "GXSetNumChans 1";
  const ItemCase cases[] = {
      {0, {n, D("B,0"), "GXSetChanCtrl 0,1,0,0,1,2,2", "GXSetChanCtrl 2,0,0,0,1,2,2"}},
      {1,
       {n, F("0,B,1,5,0"), D("B,3"), A("B", M(md::kClrRgba8), 0x4), "GXSetChanCtrl 0,1,0,1,1,2,2",
        "GXSetChanCtrl 2,0,0,1,1,2,2"}},
      {2, {n, F("0,B,1,4,0"), A("B", M(md::kClrRgba6), 0x3)}},
      {3, {n, F("0,B,1,3,0"), A("B", M(md::kClrRgba4), 0x2)}},
      {4, {n, F("0,B,0,2,0"), A("B", M(md::kClrRgbx8), 0x4)}},
      {5, {n, F("0,B,0,1,0"), A("B", M(md::kClrRgb8), 0x3)}},
      {6, {n, F("0,B,0,0,0"), A("B", M(md::kClrRgb565), 0x2)}},
      {7, {n, F("0,B,1,5,0"), D("B,2"), A("B", M(md::kClrRgba8), 0x4)}},
      {8, {n, F("0,B,1,4,0"), A("B", M(md::kClrRgba6), 0x3)}},
      {9, {n, F("0,B,1,3,0"), A("B", M(md::kClrRgba4), 0x2)}},
      {10, {n, F("0,B,0,2,0"), A("B", M(md::kClrRgbx8), 0x4)}},
      {11, {n, F("0,B,0,1,0"), A("B", M(md::kClrRgb8), 0x3)}},
      {12, {n, F("0,B,0,0,0"), A("B", M(md::kClrRgb565), 0x2)}},
      {13, {n, F("0,B,1,5,0"), D("B,1")}},
      {14, {n, F("0,B,1,4,0")}},
      {15, {n, F("0,B,1,3,0")}},
      {16, {n, F("0,B,0,2,0")}},
      {17, {n, F("0,B,0,1,0")}},
      {18, {n, F("0,B,0,0,0")}},
      {19, {n, F("0,B,1,5,0"), D("B,1")}},  // two items name the same block
      {20, {n, F("0,B,1,5,0"), D("B,2"), A("B", M(md::kClrRgba8), 0x4)}},
      {21, {n}},  // above the maximum: only the channel count
      {200, {n}},
  };
  for (const ItemCase& k : cases) {
    SCOPED_TRACE(int(k.item));
    put_u8(kTestViewColourItem, k.item);
    EXPECT_EQ(apply(run<test_view_apply_colour_format>), k.calls);
    if (k.item == 0) {
      EXPECT_EQ(R32(kTestViewMaterialSource), 0u);
    }
    if (k.item == 1) {
      EXPECT_EQ(R32(kTestViewMaterialSource), 1u);
    }
  }
}

// Items 0 and 1 also switch texturing as a whole. Item 0 sets no generated coordinates and the
// null coordinate and map, FF, with the operation that passes the vertex colour; item 1 sets one
// coordinate, map 0 and modulate.
TEST_F(TestViewFormatsTest, TexcoordVariants) {
  put_u8(kTestViewTexcoordFrac, 5);
  const ItemCase cases[] = {
      {0,
       {D("D,0"), "gx_set_tex_gen_count 0", "GXSetNumTevStages 1", "GXSetTevOrder 0,FF,FF,4",
        "GXSetTevOp 0,4"}},
      {1,
       {F("0,D,1,4,5"), D("D,3"), A("D", M(md::kTexF32), 0x8), "gx_set_tex_gen_count 1",
        "GXSetNumTevStages 1", "GXSetTevOrder 0,0,0,4", "GXSetTevOp 0,0"}},
      {2, {F("0,D,1,2,5"), A("D", M(md::kTexU16), 0x4)}},
      {3, {F("0,D,1,0,5"), A("D", kTestViewTexcoordU8Array, 0x2)}},
      {4, {F("0,D,1,4,5"), D("D,2"), A("D", M(md::kTexF32), 0x8)}},
      {5, {F("0,D,1,2,5"), A("D", M(md::kTexU16), 0x4)}},
      {6, {F("0,D,1,0,5"), A("D", kTestViewTexcoordU8Array, 0x2)}},
      {7, {F("0,D,1,4,5"), D("D,1")}},
      {8, {F("0,D,1,2,5")}},
      {9, {F("0,D,1,0,5")}},
      {10, {}},
  };
  for (const ItemCase& k : cases) {
    SCOPED_TRACE(int(k.item));
    put_u8(kTestViewTexcoordItem, k.item);
    EXPECT_EQ(apply(run<test_view_apply_texcoord_format>), k.calls);
  }
}

// The item picks the block through the image's table, not by its value.
TEST_F(TestViewFormatsTest, TableWordChoosesTheBlock) {
  // Entry 2 now names the block of item 6, so item 2 must give the direct float format and
  // descriptor instead of its own 8-bit one.
  put_u32(kTestViewPositionFormatTable + 4 * 2, kPosBlocks[6]);
  put_u8(kTestViewPositionItem, 2);
  EXPECT_EQ(apply(run<test_view_apply_position_format>), (Calls{F("0,9,1,4,0"), D("9,1")}));
}

// A table word that is none of the routine's own blocks must be called as a guest address, once.
// Entry 1 is replaced, hence the offset of 4, and item 1 selects it.
TEST_F(TestViewFormatsTest, UnknownTableWordGoesToDispatch) {
  constexpr uint32_t kElsewhere = 0x80500000;
  struct Routine {
    Subject fn;
    uint32_t table, item;
    // What the routine does ahead of the jump; only the colour routine has such a call.
    Calls before;
  };
  const Routine routines[] = {
      {run<test_view_apply_position_format>,
       kTestViewPositionFormatTable,
       kTestViewPositionItem,
       {}},
      {run<test_view_apply_normal_format>, kTestViewNormalFormatTable, kTestViewNormalItem, {}},
      {run<test_view_apply_colour_format>,
       kTestViewColourFormatTable,
       kTestViewColourItem,
       {"GXSetNumChans 1"}},
      {run<test_view_apply_texcoord_format>,
       kTestViewTexcoordFormatTable,
       kTestViewTexcoordItem,
       {}}};
  for (const Routine& r : routines) {
    SCOPED_TRACE(testing::Message() << std::hex << r.table);
    Fake elsewhere(kElsewhere);
    put_u8(r.item, 1);
    put_u32(r.table + 4, kElsewhere);
    EXPECT_EQ(apply(r.fn), r.before);
    EXPECT_EQ(elsewhere.count(), 1u);
  }
}

// Lighting words written by the first normal and colour blocks carry over to the other routine.
TEST_F(TestViewFormatsTest, LightingWordsCarryOver) {
  put_u8(kTestViewLightingEnable, 0);
  put_u32(kTestViewMaterialSource, 0);
  put_u8(kTestViewColourItem, 1);  // vertex colour
  test_view_apply_colour_format(&c);
  EXPECT_EQ(gx_state().chan[0].mat_src, 1u);
  EXPECT_EQ(gx_state().chan[0].enable, 0u);
  EXPECT_EQ(gx_state().chan[2].mat_src, 1u);
  put_u8(kTestViewNormalItem, 1);  // lighting on, material source kept
  test_view_apply_normal_format(&c);
  EXPECT_EQ(gx_state().chan[0].enable, 1u);
  EXPECT_EQ(gx_state().chan[0].mat_src, 1u);
  put_u8(kTestViewColourItem, 0);  // register material, lighting kept on
  test_view_apply_colour_format(&c);
  EXPECT_EQ(gx_state().chan[0].enable, 1u);
  EXPECT_EQ(gx_state().chan[0].mat_src, 0u);
  EXPECT_EQ(gx_state().chan[2].enable, 0u);
  EXPECT_EQ(gx_state().chan[2].mat_src, 0u);
  put_u8(kTestViewNormalItem, 0);  // lighting off, register material kept
  test_view_apply_normal_format(&c);
  EXPECT_EQ(gx_state().chan[0].enable, 0u);
  EXPECT_EQ(gx_state().chan[0].mat_src, 0u);
  EXPECT_EQ(gx_state().vtx_desc[kGxAttrNrm], 0u);
}

// Stepping through the items in list order sets every descriptor and type combination.
TEST_F(TestViewFormatsTest, SteppingInOrderCoversEveryCombination) {
  const uint32_t want_desc[] = {3, 3, 3, 2, 2, 2, 1, 1, 1};
  const uint32_t want_type[] = {4, 3, 1, 4, 3, 1, 4, 3, 1};
  // The GX state is kept from one pass to the next, and the check needs that. Item 4 writes just
  // type 3 and finds descriptor 2 left by item 3, so another order would give other pairs.
  for (uint8_t item = 0; item <= 8; ++item) {
    SCOPED_TRACE(int(item));
    put_u8(kTestViewPositionItem, item);
    test_view_apply_position_format(&c);
    EXPECT_EQ(gx_state().vtx_desc[kGxAttrPos], want_desc[item]);
    EXPECT_EQ(gx_state().vtx_fmt[0][kGxAttrPos].type, want_type[item]);
  }
}
}  // namespace
