/*
 * Drives the test view's menu one frame at a time and checks what it prints, what it stores and
 * which format routine it calls. A test sets the page and a value in guest memory, then step
 * writes the pressed buttons, runs the menu once and returns the text logged by that run. Button X
 * moves to the next page and B acts on the current one. The four format routines are faked, so a
 * test sees that they were called without their GX work.
 */
#include "tests/game/flow/test_view/test_view_fixture.h"

namespace {
using namespace tv;

// An address that is no block of the menu's switches, used to see unknown table words leave
// through the dispatcher.
constexpr uint32_t kElsewhere = 0x80500000;
constexpr uint16_t kX = kTestViewButtonX, kB = kTestViewButtonB;

class TestViewMenuTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_test_view_image();
  }
  // One menu step with these buttons gone down; returns what it printed.
  std::string step(uint16_t pressed) {
    // Only the pressed word is set; the held word keeps its value, and the menu must not react to
    // it.
    put_u16(video::kGcPadRecords + video::gc_pad_record::kPressed, pressed);
    size_t from = log.text().size();
    test_view_menu_step(&c);
    return log.text().substr(from);
  }
  LogCapture log;
  Fake pos{test_view_apply_position_format}, clr{test_view_apply_colour_format},
      nrm{test_view_apply_normal_format}, tex{test_view_apply_texcoord_format};
  // The sum over all four fakes, so a test can show that no other routine ran beside the expected
  // one.
  size_t applies() const { return pos.count() + clr.count() + nrm.count() + tex.count(); }
};

// Builds the whole expected log text. As tests compare it for equality, an extra or missing line
// fails as well as a wrong one.
std::string lines(std::initializer_list<const char*> texts) {
  std::string out;
  for (const char* t : texts) out += std::string("[OSReport] ") + t + "\n";
  return out;
}

// The counter runs from 0 to 719 and starts again. Values already past the end also go to 0, and
// 0xFFFFFFFF gets there by overflow.
TEST_F(TestViewMenuTest, FrameCounterOnlyWithoutButtons) {
  struct Case {
    uint32_t before, after;
  };
  const Case cases[] = {{0, 1}, {5, 6}, {718, 719}, {719, 0}, {720, 0}, {0xFFFFFFFF, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.before);
    put_u32(kTestViewFrameCounter, k.before);
    put_u8(kTestViewPage, 3);
    // Buttons other than X and B, and the held word, change nothing.
    put_u16(video::kGcPadRecords + video::gc_pad_record::kHeld, 0xFFFF);
    EXPECT_EQ(step(uint16_t(~(kX | kB))), "");
    EXPECT_EQ(R32(kTestViewFrameCounter), k.after);
    EXPECT_EQ(R8(kTestViewPage), 3);
  }
  EXPECT_EQ(applies(), 0u);
}

// Past the last page the step gives 0 and is not a remainder: 200 goes to 0, where 201 modulo 12
// would be 9.
TEST_F(TestViewMenuTest, XStepsThePageAndPrintsItsTitle) {
  struct Case {
    uint8_t before, after;
    const char* title;
  };
  const Case cases[] = {
      {0, 1, "t1"}, {10, 11, "t11"}, {11, 0, "t0"}, {200, 0, "t0"}, {255, 0, "t0"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.before));
    put_u8(kTestViewPage, k.before);
    EXPECT_EQ(step(kX), lines({k.title}));
    EXPECT_EQ(R8(kTestViewPage), k.after);
  }
  EXPECT_EQ(applies(), 0u);
}

// Titles and names are chosen by the table word, not by the index.
TEST_F(TestViewMenuTest, SwitchesFollowTheTableWords) {
  // Page 3 steps to 4, whose entry now names block 7, so "t7" is printed.
  put_u32(kTestViewPageTitleTable + 4 * 4, kTitleCases[7]);
  put_u8(kTestViewPage, 3);
  EXPECT_EQ(step(kX), lines({"t7"}));
  // Item 20 wraps to 0, whose entry now names block 5. Only the name changes: the stored item is
  // still 0 and the format is applied once.
  put_u32(kTestViewColourNameTable, kClrNameCases[5]);
  put_u8(kTestViewPage, 1);
  put_u8(kTestViewColourItem, 20);
  EXPECT_EQ(step(kB), lines({"c5"}));
  EXPECT_EQ(R8(kTestViewColourItem), 0);
  EXPECT_EQ(clr.count(), 1u);
}

TEST_F(TestViewMenuTest, BOutsideThePagesPrintsTheNoPageText) {
  for (uint8_t page : {12, 200}) {
    put_u8(kTestViewPage, page);
    EXPECT_EQ(step(kB), lines({"no page"}));
  }
  EXPECT_EQ(applies(), 0u);
}

// Each item wraps after its own last value: 8 for positions, 20 for colours, 9 for normals and
// texture coordinates. A value beyond that, such as 255, also becomes 0.
TEST_F(TestViewMenuTest, ItemPagesStepPrintAndApply) {
  struct Case {
    uint8_t page;
    uint32_t item;
    uint8_t before, after;
    const char* name;
    const Fake* apply;
  };
  const Case cases[] = {
      {0, kTestViewPositionItem, 3, 4, "p4", &pos},   {0, kTestViewPositionItem, 8, 0, "p0", &pos},
      {0, kTestViewPositionItem, 255, 0, "p0", &pos}, {1, kTestViewColourItem, 5, 6, "c6", &clr},
      {1, kTestViewColourItem, 20, 0, "c0", &clr},    {2, kTestViewNormalItem, 0, 1, "n1", &nrm},
      {2, kTestViewNormalItem, 9, 0, "n0", &nrm},     {3, kTestViewTexcoordItem, 8, 9, "x9", &tex},
      {3, kTestViewTexcoordItem, 9, 0, "x0", &tex},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "page " << int(k.page) << " from " << int(k.before));
    // Both counts are taken first, so the checks below show that the expected routine ran once and
    // the other three not at all.
    size_t before = k.apply->count(), all = applies();
    put_u8(kTestViewPage, k.page);
    put_u8(k.item, k.before);
    EXPECT_EQ(step(kB), lines({k.name}));
    EXPECT_EQ(R8(k.item), k.after);
    EXPECT_EQ(k.apply->count(), before + 1);
    EXPECT_EQ(applies(), all + 1);
  }
}

// A fraction runs from 0 to 16, then returns to 0. The text shows the value after the step.
TEST_F(TestViewMenuTest, FractionPagesStepPrintAndApply) {
  struct Case {
    uint8_t page;
    uint32_t frac;
    uint8_t before, after;
    std::string text;
    const Fake* apply;
  };
  const Case cases[] = {{4, kTestViewPositionFrac, 3, 4, lines({"pf 4"}), &pos},
                        {4, kTestViewPositionFrac, 16, 0, lines({"pf 0"}), &pos},
                        {5, kTestViewTexcoordFrac, 15, 16, lines({"tf 16"}), &tex},
                        {5, kTestViewTexcoordFrac, 255, 0, lines({"tf 0"}), &tex}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "page " << int(k.page) << " from " << int(k.before));
    size_t before = k.apply->count();
    put_u8(kTestViewPage, k.page);
    put_u8(k.frac, k.before);
    EXPECT_EQ(step(kB), k.text);
    EXPECT_EQ(R8(k.frac), k.after);
    EXPECT_EQ(k.apply->count(), before + 1);
  }
}

// The step is (value + 1) modulo 5, 10, 10, 16, 4 and 5 on pages 6 to 11. From -7 that gives -6 %
// 5 = -1 on page 6 and -6 % 10 = -6 on page 7. 0x7FFFFFFF overflows to the lowest negative number,
// which 16 divides evenly.
TEST_F(TestViewMenuTest, SelectorPagesStepModuloTheirDivisor) {
  struct Case {
    uint8_t page;
    uint32_t sel;
    int32_t before, after;
    const char* label;
    const char* value;
  };
  const Case cases[] = {
      {6, kTestViewBlendTypeSel, 2, 3, "L0", "v 3"},
      {6, kTestViewBlendTypeSel, 4, 0, "L0", "v 0"},
      {6, kTestViewBlendTypeSel, -7, -1, "L0", "v -1"},  // the remainder keeps the dividend's sign
      {7, kTestViewBlendSrcSel, 9, 0, "L1", "v 0"},
      {7, kTestViewBlendSrcSel, -7, -6, "L1", "v -6"},
      {8, kTestViewBlendDstSel, 9, 0, "L2", "v 0"},
      {9, kTestViewLogicOpSel, 15, 0, "L3", "v 0"},
      {9, kTestViewLogicOpSel, 0x7FFFFFFF, 0, "L3", "v 0"},
      {10, kTestViewTexmapSel, 3, 0, "L4", "v 0"},
      {10, kTestViewTexmapSel, 1, 2, "L4", "v 2"},
      {11, kTestViewTevOpSel, 4, 0, "L5", "v 0"},
      {11, kTestViewTevOpSel, 3, 4, "L5", "v 4"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "page " << int(k.page) << " from " << k.before);
    put_u8(kTestViewPage, k.page);
    put_u32(k.sel, uint32_t(k.before));
    EXPECT_EQ(step(kB), lines({k.label, k.value}));
    EXPECT_EQ(RS32(k.sel), k.after);
  }
  // Selectors are read when a frame is drawn, so these pages call no format routine.
  EXPECT_EQ(applies(), 0u);
}

// X is handled before B within one step: page 5 becomes 6, and B then steps the blend type that
// belongs to page 6.
TEST_F(TestViewMenuTest, XThenBActOnTheNewPage) {
  put_u8(kTestViewPage, 5);
  put_u32(kTestViewBlendTypeSel, 0);
  EXPECT_EQ(step(kX | kB), lines({"t6", "L0", "v 1"}));
  EXPECT_EQ(R8(kTestViewPage), 6);
  EXPECT_EQ(R32(kTestViewBlendTypeSel), 1u);
}

TEST_F(TestViewMenuTest, UnknownTableWordsGoToDispatch) {
  Fake elsewhere(kElsewhere);
  // A title word: a tail call, so B is not acted on this frame.
  put_u32(kTestViewPageTitleTable + 4 * 1, kElsewhere);
  put_u8(kTestViewPage, 0);
  put_u32(kTestViewBlendTypeSel, 0);
  // Page 1 is given the action of page 6. Had B been acted on after the title, the blend type
  // would have moved from 0, which the check below rules out.
  put_u32(kTestViewPageActionTable + 4 * 1, kActionCases[6]);
  EXPECT_EQ(step(kX | kB), "");
  EXPECT_EQ(elsewhere.count(), 1u);
  EXPECT_EQ(R32(kTestViewBlendTypeSel), 0u);
  // An action word.
  put_u32(kTestViewPageActionTable + 4 * 2, kElsewhere);
  put_u8(kTestViewPage, 2);
  EXPECT_EQ(step(kB), "");
  EXPECT_EQ(elsewhere.count(), 2u);
  // An item-name word: the item steps but nothing is printed or applied.
  put_u32(kTestViewPositionNameTable + 4 * 5, kElsewhere);
  put_u8(kTestViewPage, 0);
  put_u8(kTestViewPositionItem, 4);
  EXPECT_EQ(step(kB), "");
  EXPECT_EQ(R8(kTestViewPositionItem), 5);
  EXPECT_EQ(elsewhere.count(), 3u);
  EXPECT_EQ(applies(), 0u);
  // The block just past the last title's is none of the switch's: a tail call too.
  const uint32_t past = kTitleCases.back() + 24;
  // Title blocks lie 24 bytes apart, so this address is 0x800140FC + 0x18 = 0x80014114, where a
  // thirteenth title would start.
  Fake after(past);
  put_u32(kTestViewPageTitleTable + 4 * 1, past);
  put_u8(kTestViewPage, 0);
  EXPECT_EQ(step(kX), "");
  EXPECT_EQ(after.count(), 1u);
}
}  // namespace
