// The entries and extras screens' items from the save data, and the language texture names of
// three item definitions.
#include <string>
#include <vector>

#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/video/movie_frame_textures.h"
#include "tests/support/guest_test.h"

namespace {
using namespace frontend;
namespace fw = frontend_widget;
namespace msr = menu_screen_record;
namespace rr = refresh_record;

constexpr uint32_t kWidgets = 0x80540000;  // item slot i of every screen: widget(screen, i)
constexpr uint32_t kArgs = 0x80560000;     // the status or flag words passed in r3

uint32_t screen(uint32_t n) { return kMenuScreenTable + msr::kSize * n; }
// The 30 items of a screen take 0x3C0 bytes of its 0x1000, and the 17 screens end below kArgs.
uint32_t widget(uint32_t n, uint32_t i) { return kWidgets + 0x1000 * n + 0x20 * i; }

class MenuItemsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Every screen has a kind of its own, and 30 items whose bytes start at 7.
    for (uint32_t n = 0; n < kMenuScreenCount; ++n) {
      // None of these kinds is one the code under test looks for, so a search finds a screen only
      // where a test gives it the right kind.
      put_u32(screen(n) + msr::kScreenKind, 100 + n);
      for (uint32_t i = 0; i < msr::kItemCapacity; ++i) {
        put_u32(screen(n) + msr::kItemSlots + 4 * i, widget(n, i));
        // The code writes 0 or 1, so a 7 that is still there proves the byte was not touched.
        put_u8(widget(n, i) + fw::kEnabled, 7);
        put_u8(widget(n, i) + fw::kVisible, 7);
      }
    }
    // Layout: entry j enables slot 2j + 1 and shows slot 19 - 2j (so that neither table is the
    // identity and they do not share slots).
    for (uint32_t j = 0; j < kLayoutEntries; ++j) {
      // Enabled slots are odd and shown slots even: entry 3 enables slot 7 and shows slot 12.
      put_u32(kLayoutEnableSlots + 4 * j, 2 * j + 1);
      put_u32(kLayoutShowSlots + 4 * j, 18 - 2 * j);
    }
  }
  uint8_t enabled(uint32_t n, uint32_t i) { return R8(widget(n, i) + fw::kEnabled); }
  uint8_t visible(uint32_t n, uint32_t i) { return R8(widget(n, i) + fw::kVisible); }
  Fake assert_fail{video::assert_fail};
};

// The two outputs use different tests on the same status. Anything but -1 enables the item, while
// just 1 shows the other one, so entry 4 with -2 enables slot 9 and leaves slot 10 hidden. The
// search ends at the first matching screen, which is why screen 9 keeps its bytes.
TEST_F(MenuItemsTest, LayoutEnablesAndShowsFromEachEntryStatus) {
  put_u32(screen(4) + msr::kScreenKind, kLayoutScreenKind);
  put_u32(screen(9) + msr::kScreenKind, kLayoutScreenKind);  // a second one is not touched
  const int32_t status[kLayoutEntries] = {-1, 0, 1, 2, -2, 1, -1, 0, 1, 0};
  for (uint32_t j = 0; j < kLayoutEntries; ++j) put_u32(kArgs + 4 * j, uint32_t(status[j]));
  menu_items_layout(&c, kArgs);
  for (uint32_t j = 0; j < kLayoutEntries; ++j) {
    EXPECT_EQ(enabled(4, 2 * j + 1), status[j] != -1 ? 1 : 0) << "entry " << j;
    EXPECT_EQ(visible(4, 18 - 2 * j), status[j] == 1 ? 1 : 0) << "entry " << j;
    EXPECT_EQ(visible(4, 2 * j + 1), 7) << "the enabled item's visibility is left";
    EXPECT_EQ(enabled(4, 18 - 2 * j), 7) << "the shown item's enabled byte is left";
    EXPECT_EQ(enabled(9, 2 * j + 1), 7);
    EXPECT_EQ(visible(9, 18 - 2 * j), 7);
  }
  EXPECT_EQ(assert_fail.count(), 0u);
}

// Without a screen of the kind nothing is written (not even through the record before the
// table, or through the record after it, of the layout's kind), after the empty assertion.
TEST_F(MenuItemsTest, NoScreenOfTheKindChangesNothing) {
  // These records lie directly outside the table on either side. A search that ran one too far, or
  // a failed search used as index -1, would write through their slots.
  const uint32_t before = kMenuScreenTable - msr::kSize, after = screen(kMenuScreenCount);
  constexpr uint32_t kStray = 0x80562000;
  for (uint32_t i = 0; i < msr::kItemCapacity; ++i) {
    put_u32(before + msr::kItemSlots + 4 * i, kStray);
    put_u32(after + msr::kItemSlots + 4 * i, kStray);
  }
  put_u32(after + msr::kScreenKind, kLayoutScreenKind);
  // A single 16-bit store sets the enabled byte and the one after it, and the check at the end
  // reads both back the same way.
  put_u16(kStray + fw::kEnabled, 0x0707);
  for (uint32_t j = 0; j < rr::kCount; ++j) put_words(kRefreshRecords + rr::kSize * j, {j, 1, 2});
  // One word more than the layout needs, because the refresh reads eleven flags from the same
  // address.
  for (uint32_t j = 0; j < kLayoutEntries + 1; ++j) put_u32(kArgs + 4 * j, 1);
  menu_items_layout(&c, kArgs);
  menu_items_refresh(&c, kArgs);
  // One report from each of the two calls, with a condition of 0 and the same text, file and line.
  ASSERT_EQ(assert_fail.count(), 2u);
  for (const FakeCall& a : assert_fail.calls()) {
    EXPECT_EQ(a.arg(0), 0u);
    EXPECT_EQ(a.arg(1), kNoScreenText);
    EXPECT_EQ(a.arg(2), kMenuSourceFile);
    EXPECT_EQ(a.arg(3), uint32_t(kNoScreenLine));
  }
  EXPECT_EQ(R16(kStray + fw::kEnabled), 0x0707u);
  for (uint32_t n = 0; n < kMenuScreenCount; ++n)
    for (uint32_t i = 0; i < 20; ++i) ASSERT_EQ(enabled(n, i) + visible(n, i), 14);
}

// A record names a flag, the item to show when it is set and the placeholder to show when it is
// clear. Records 6 to 10 take their flags out of order, so using the record's position as the flag
// number would fail: record 6 reads flag 10, which is 1, and shows slot 10 in place of slot 11.
TEST_F(MenuItemsTest, RefreshShowsItemOrPlaceholderFromEachFlag) {
  put_u32(screen(2) + msr::kScreenKind, kRefreshScreenKind);
  struct Rec {
    int32_t flag, shown, placeholder;
  } recs[rr::kCount] = {{0, 0, 1},    {1, 2, 3},   {2, -1, 4},  {3, 5, 6},   {4, 7, 8},  {5, -5, 9},
                        {10, 10, 11}, {6, 12, 13}, {7, 14, 15}, {8, 16, 17}, {9, 18, 19}};
  // Any non-zero flag counts as set, including 5 and the sign bit alone, so neither a comparison
  // with 1 nor a signed test for more than zero would do.
  const uint32_t flags[rr::kCount] = {0, 1, 1, 0, 5, 0, 0, 1, 0, 1u << 31, 1};
  for (uint32_t j = 0; j < rr::kCount; ++j) {
    put_words(kRefreshRecords + rr::kSize * j,
              {uint32_t(recs[j].flag), uint32_t(recs[j].shown), uint32_t(recs[j].placeholder)});
    put_u32(kArgs + 4 * j, flags[j]);
  }
  menu_items_refresh(&c, kArgs);
  for (const Rec& r : recs) {
    const uint32_t p = uint32_t(r.placeholder);
    // A negative slot marks an empty record, be it -1 or -5. One of the two has its flag set and
    // the other clear, and the placeholder is left alone in both cases.
    if (r.shown < 0) {
      EXPECT_EQ(visible(2, p) + enabled(2, p), 14) << "an empty record is skipped";
      continue;
    }
    const uint32_t s = uint32_t(r.shown);
    const bool set = flags[r.flag] != 0;
    EXPECT_EQ(visible(2, s), set ? 1 : 0) << "flag " << r.flag;
    EXPECT_EQ(visible(2, p), set ? 0 : 1) << "flag " << r.flag;
    // The placeholder is disabled at the moment it is shown. When it is hidden its enabled byte is
    // not written, so it does not go back to 1.
    EXPECT_EQ(enabled(2, p), set ? 7 : 0) << "flag " << r.flag;
    EXPECT_EQ(enabled(2, s), 7) << "the shown item's enabled byte is left";
  }
  EXPECT_EQ(assert_fail.count(), 0u);
}

// The search walks all 17 records: a screen of the kind only in the last one is found.
TEST_F(MenuItemsTest, BothFindTheirScreenInTheLastRecord) {
  constexpr uint32_t kLast = kMenuScreenCount - 1;
  for (uint32_t j = 0; j < kLayoutEntries; ++j) put_u32(kArgs + 4 * j, 1);
  put_words(kRefreshRecords, {0, 0, 1});  // record 0: flag 0 set shows slot 0, hides slot 1
  for (uint32_t j = 1; j < rr::kCount; ++j)
    put_words(kRefreshRecords + rr::kSize * j, {0, uint32_t(-1), 0});

  put_u32(screen(kLast) + msr::kScreenKind, kLayoutScreenKind);
  menu_items_layout(&c, kArgs);
  EXPECT_EQ(enabled(kLast, 1), 1) << "entry 0 enables slot 1";
  EXPECT_EQ(visible(kLast, 18), 1) << "entry 0 shows slot 18";

  // The same record is given the other kind, so the refresh works on items the layout has already
  // changed.
  put_u32(screen(kLast) + msr::kScreenKind, kRefreshScreenKind);
  menu_items_refresh(&c, kArgs);
  EXPECT_EQ(visible(kLast, 0), 1);
  // Slot 0 was already shown by the layout's entry 9, so it is this slot, going from 7 to 0, that
  // shows the refresh reached the record.
  EXPECT_EQ(visible(kLast, 1), 0);
  EXPECT_EQ(assert_fail.count(), 0u);
}

// ---- Language texture names ---------------------------------------------------------------
class LanguageNamesTest : public MenuItemsTest {
 protected:
  void SetUp() override {
    MenuItemsTest::SetUp();
    for (uint32_t k = 0; k < kLanguageItemCount; ++k) {
      // The expected name and the one the definition points at have equal text at different
      // addresses, so the check has to compare contents.
      put_str(kLanguageItemNames + kLanguageItemNamesStride * k, "name_" + std::to_string(k));
      put_u32(def(k) + menu_item_def::kName, 0x80570000 + 0x20 * k);
      put_str(0x80570000 + 0x20 * k, "name_" + std::to_string(k));
    }
  }
  static uint32_t def(uint32_t k) { return kLanguageItemDefs + kLanguageItemDefStride * k; }
  Fake index{language_index_get};
};

TEST_F(LanguageNamesTest, LanguagesOneAndFourSwapTheThreeNames) {
  // The definition after the three keeps its name.
  put_u32(def(kLanguageItemCount) + menu_item_def::kName, 0x80571000);
  for (int32_t language = 0; language < 10; ++language) {
    // The swap stays in the definitions, so the pointers are put back before each language;
    // otherwise language 2 would still see the names of language 1.
    for (uint32_t k = 0; k < kLanguageItemCount; ++k)
      put_u32(def(k) + menu_item_def::kName, 0x80570000 + 0x20 * k);
    index.returns(uint32_t(language));
    menu_language_texts(&c);
    for (uint32_t k = 0; k < kLanguageItemCount; ++k) {
      uint32_t want = 0x80570000 + 0x20 * k;
      // Each of the two languages has its own table and its own stride; the other eight keep the
      // original pointers.
      if (language == 1) want = kLanguageItemNames1 + kLanguageItemNames1Stride * k;
      if (language == 4) want = kLanguageItemNames4 + kLanguageItemNames4Stride * k;
      EXPECT_EQ(R32(def(k) + menu_item_def::kName), want)
          << "language " << language << " def " << k;
      EXPECT_EQ(R32(def(k) + menu_item_def::kName2), 0u) << "only the first name changes";
    }
    EXPECT_EQ(R32(def(kLanguageItemCount) + menu_item_def::kName), 0x80571000u) << language;
  }
  // Ten calls for ten languages: the index is fetched once per run, not once per definition.
  EXPECT_EQ(index.count(), 10u);
}

// The assertion routine is called for each definition with the result of the comparison as its
// condition, 1 for a match and 0 for a mismatch. Three calls therefore do not mean three failures,
// and the line number rises by one with each definition.
TEST_F(LanguageNamesTest, NameCheckReportsEachDefinitionToTheAssertion) {
  put_str(0x80570000 + 0x20, "other");  // the second definition's name differs
  index.returns(4);
  menu_language_texts(&c);
  ASSERT_EQ(assert_fail.count(), 3u);
  for (uint32_t k = 0; k < kLanguageItemCount; ++k) {
    const FakeCall& a = assert_fail.call(k);
    EXPECT_EQ(a.arg(0), k == 1 ? 0u : 1u) << k;
    EXPECT_EQ(a.arg(1), kLanguageItemText);
    EXPECT_EQ(a.arg(2), kMenuSourceFile);
    EXPECT_EQ(a.arg(3), uint32_t(kLanguageItemLine) + k);
  }
  EXPECT_EQ(R32(def(1) + menu_item_def::kName), kLanguageItemNames4 + kLanguageItemNames4Stride)
      << "a failed check does not stop the swap";
}
}  // namespace
