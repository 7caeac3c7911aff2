/*
 * Builds menu screens from item definitions written into guest memory, then reads back the screen
 * record, the widgets and the recorded calls. A test first lays out a list of items for a screen
 * index, then runs the build for the same index and looks at the slots it filled. The fixture
 * replaces the allocator, the texture loader, the assertion and the free routine with fakes, so
 * addresses, handles and failures are predictable. Two globals switch the texture loads between
 * immediate and queued: the deferred flag and the queue count, both zero unless a test sets them.
 * The build appends to a screen's item count, so a test that builds the same screen twice must
 * clear that count in between.
 */
#include "game/frontend/menu_build.h"

#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/frontend/widgets.h"
#include "game/system/memory.h"
#include "game/video/movie_frame_textures.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
using namespace frontend;
namespace fw = frontend_widget;
namespace tb = text_button_widget;
namespace vb = value_button_widget;
namespace msr = menu_screen_record;
namespace msd = menu_screen_def;
namespace mid = menu_item_def;

constexpr uint32_t kItems = 0x80540000;  // the test's item definition arrays
constexpr uint32_t kNames = 0x80550000;  // the names the definitions point at
constexpr uint32_t kHeapBase = 0x80600000;
// New blocks are filled with this byte, so a field the build never writes reads 0xA5A5A5A5 and
// cannot be mistaken for one it cleared to zero.
constexpr uint8_t kFill = 0xA5;

uint32_t screen(uint32_t n) { return kMenuScreenTable + msr::kSize * n; }
uint32_t def(uint32_t n) { return kMenuScreenDefs + msd::kSize * n; }
// The handle the fake texture_load gives for a name address.
uint32_t handle_of(uint32_t name) { return 0x00700000u | (name & 0xFFFFFu); }

// One definition record on the host side, with the fields in the order lay_out writes them. All
// but the kind default to zero, so a test names just the fields it cares about.
struct Item {
  int32_t kind;
  uint32_t name = 0, name2 = 0, name3 = 0;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, dest = 0, pa = 0, pb = 0;
};

class MenuBuildTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The two constants get odd, different values so that a widget field copied from them can be
    // told from a literal zero and from the other one.
    put_f32(flow::kFrontendZero, 0.25f);
    put_f32(kImgButtonPressedAtStart, -3.5f);
    put_str(kDeferredLoadNameFormat, "fe/%s");
    // With the flag at zero the textures are loaded during the build; the deferred tests set it to
    // 1 themselves.
    put_u32(kDeferredLoadFlag, 0);
    put_u32(kDeferredLoadCount, 0);
    const char* variants[] = {"va", "vb", "vc"};
    for (size_t v = 0; v < 3; ++v) {
      put_str(kOptionVariants[v].name, variants[v]);
      // An image address of zero marks a slot the variant does not use, so it gets no string.
      for (uint32_t image : kOptionVariants[v].images)
        if (image != 0) put_str(image, name_text(image));
    }
    put_str(kImageButtonName3, name_text(kImageButtonName3));
    put_str(kImageButtonName4, name_text(kImageButtonName4));
  }
  // Spells the same 20 bits that handle_of keeps, as five hex digits: 0x80550020 becomes "t50020".
  // That is seven bytes with the terminator.
  static std::string name_text(uint32_t addr) {
    char b[16];
    snprintf(b, sizeof b, "t%05X", addr & 0xFFFFFu);
    return b;
  }
  // A name string of the test's own.
  uint32_t name(uint32_t n) {
    // The same n gives the same address and rewrites the default text there. A test that wants
    // another string must therefore store it after its last call for that n.
    const uint32_t a = kNames + 0x20 * n;
    put_str(a, name_text(a));
    return a;
  }
  // Lays out screen `index`'s items (terminated by kind 0) and its definition.
  void lay_out(uint32_t index, const std::vector<Item>& items) {
    // Each screen's list has its own 0x1000 bytes, so screen 5 starts at 0x80545000. Index 16
    // would run into the names at 0x80550000.
    const uint32_t base = kItems + 0x1000 * index;
    put_u32(kMenuItemDefLists + 4 * index, base);
    // Runs one step past the vector to write an all-zero record as the terminator. Without it,
    // records of a longer list laid out earlier at the same base would still be counted.
    for (size_t i = 0; i <= items.size(); ++i) {
      const uint32_t d = base + mid::kSize * uint32_t(i);
      const Item it = i < items.size() ? items[i] : Item{0};
      put_words(d, {uint32_t(it.kind), it.name, it.name2, it.name3, uint32_t(it.x0),
                    uint32_t(it.y0), uint32_t(it.x1), uint32_t(it.y1), uint32_t(it.dest),
                    uint32_t(it.pa), uint32_t(it.pb)});
    }
  }
  int32_t build(uint32_t index) {
    // The record, the definition and the list pointer are all picked by the one index, so lay_out
    // must have stored a list for it first.
    return menu_build_from_definition(&c, screen(index), def(index), index);
  }
  // Here n counts the items that were accepted. After a rejected item it is smaller than the
  // position in the definition list.
  uint32_t slot(uint32_t index, uint32_t n) { return R32(screen(index) + msr::kItemSlots + 4 * n); }

  std::vector<std::pair<uint32_t, uint32_t>> allocs;  // size, category
  uint32_t next = kHeapBase;
  bool fail_alloc = false;
  Fake alloc{sys::mem_alloc_align32, [this](Ctx* k) {
               // Recorded before the failure check, so attempts that are made to fail are counted
               // too.
               allocs.push_back({k->r[3], k->r[4]});
               if (fail_alloc) {
                 k->r[3] = 0;
                 return;
               }
               // The fill has to come before r3 is overwritten, because r3 still holds the
               // requested size here and becomes the returned address on the next line.
               mem_fill(next, kFill, k->r[3]);
               k->r[3] = next;
               // Blocks are a fixed 0x100 apart whatever their size, which lets a test expect the
               // widget of allocation i at kHeapBase + 0x100 * i.
               next += 0x100;
             }};
  Fake load{draw2d::texture_load, [](Ctx* k) { k->r[3] = handle_of(k->r[3]); }};
  // It has no body, so a reported assertion is recorded and the build carries on; tests can check
  // both the report and the state after it.
  Fake assert_hook{video::assert_fail};
  Fake free_hook{sys::mem_free};
};

// ---- menu_item_def_count ----------------------------------------------------------------------
TEST_F(MenuBuildTest, CountStopsAtTheFirstKindZeroInGroupsOfFive) {
  // The lengths lie on both sides of the multiples of five, where a count taken in groups could go
  // wrong: 23 is four full groups and three more.
  for (uint32_t n : {0u, 1u, 4u, 5u, 6u, 7u, 10u, 11u, 23u}) {
    std::vector<Item> items(n, Item{3});  // any non-zero kind counts
    // Even positions get small positive kinds and odd ones get -1, so a count that stopped at a
    // negative kind would end at one.
    for (uint32_t i = 0; i < n; ++i) items[i].kind = i % 2 ? -1 : int32_t(i + 1);
    lay_out(0, items);
    put_u32(kItems + mid::kSize * (n + 1), 1);  // a record after the end is not counted
    EXPECT_EQ(menu_item_def_count(&c, kItems), int32_t(n)) << n;
  }
}

// ---- The screen record ------------------------------------------------------------------------
TEST_F(MenuBuildTest, DefinitionIsCopiedAndAnEmptyListBuildsNothing) {
  const uint32_t index = 4;
  // Each field gets a different value, so a copy from the wrong offset shows up in the comparisons
  // below.
  put_words(def(index), {uint32_t(-3), 0x01000000u, f32_bits(1.5f), f32_bits(2.5f), f32_bits(7.0f),
                         0x12345678u, uint32_t(-1)});
  // The byte flags are stored after the words, so they hold whatever the words put there, and they
  // differ from each other so that swapping them would be noticed.
  put_u8(def(index) + msd::kAcceptsInput, 0);
  put_u8(def(index) + msd::kPointerEnabled, 1);
  lay_out(index, {});
  // The count and the selection are given values before the build, to show that an empty list
  // leaves both as they were.
  put_u32(screen(index) + msr::kItemCount, 2);
  put_u32(screen(index) + msr::kSelectedItem, 0x55);
  EXPECT_EQ(build(index), 1);
  const uint32_t r = screen(index);
  EXPECT_EQ(R8(r + msr::kBuilt), 1u);
  EXPECT_EQ(int32_t(R32(r + msr::kScreenKind)), -3);
  EXPECT_EQ(R8(r + msr::kPointerEnabled), 1u);
  EXPECT_EQ(R8(r + msr::kAcceptsInput), 0u);
  EXPECT_EQ(RF32(r + msr::kFadeTime), 1.5f);
  EXPECT_EQ(RF32(r + msr::kInputWindow), 2.5f);
  EXPECT_EQ(RF32(r + msr::kShowTime), 7.0f);
  EXPECT_EQ(R32(r + msr::kDefWord20), 0x12345678u);
  EXPECT_EQ(int32_t(R32(r + msr::kParentKind)), -1);
  EXPECT_EQ(R32(r + msr::kItemCount), 2u) << "the count is appended to, never reset";
  EXPECT_EQ(R32(r + msr::kSelectedItem), 0x55u);
  EXPECT_EQ(allocs.size(), 0u);
}

// ---- One item of each kind --------------------------------------------------------------------
TEST_F(MenuBuildTest, EachKindIsConstructedAndSetUpFromItsDefinition) {
  const uint32_t a = name(0), b = name(1), n3 = name(2), d = name(3), e = name(4), f = name(5);
  const uint32_t g = name(6), h = name(7);
  put_str(g, "va");  // an option selector of the first variant, by content not address
  // The image button's third name is zero because its third and fourth images come from fixed
  // names rather than from the definition.
  const std::vector<Item> items = {
      {kItemTextButton, a, b, n3, 10, 20, 110, 60, 7, 99, 98},
      {kItemValueButton, d, e, f, -5, -6, 5, 6, 8, 42, 97},
      {kItemImageButton, b, a, 0, 1, 2, 3, 4, 9, 11, 12},
      {kItemImage, h, 0, 0, 100, 200, 300, 400, 13, 0, 0},
      {kItemOption, g, 0, 0, 30, 40, 50, 60, 14, 0, 0},
  };
  lay_out(3, items);
  EXPECT_EQ(build(3), 1);
  ASSERT_EQ(R32(screen(3) + msr::kItemCount), 5u);
  EXPECT_EQ(R32(screen(3) + msr::kSelectedItem), 4u) << "the option selector's slot";
  // One allocation per item, in definition order, all in category 4. The same category is handed
  // back when a widget is freed.
  const std::vector<std::pair<uint32_t, uint32_t>> want_allocs = {{tb::kSize, 4},
                                                                  {vb::kSize, 4},
                                                                  {image_button_setup::kSize, 4},
                                                                  {image_setup::kSize, 4},
                                                                  {option_widget::kSize, 4}};
  EXPECT_EQ(allocs, want_allocs);
  const uint32_t vtables[] = {kTextButtonVtable, kValueButtonVtable, kImageButtonVtable,
                              kImageWidgetVtable, kOptionWidgetVtable};
  for (uint32_t i = 0; i < 5; ++i) {
    const uint32_t o = slot(3, i);
    EXPECT_EQ(o, kHeapBase + 0x100 * i);
    EXPECT_EQ(R32(o + fw::kVtable), vtables[i]) << i;
    EXPECT_EQ(R8(o + fw::kEnabled), 1u);
    EXPECT_EQ(R8(o + fw::kVisible), 1u);
    EXPECT_EQ(R32(o + fw::kItemIndex), i);
    EXPECT_EQ(int32_t(R32(o + fw::kLeft)), items[i].x0) << i;
    EXPECT_EQ(int32_t(R32(o + fw::kRight)), items[i].x1) << i;
    EXPECT_EQ(int32_t(R32(o + fw::kTop)), items[i].y0) << i;
    EXPECT_EQ(int32_t(R32(o + fw::kBottom)), items[i].y1) << i;
  }
  // Text button and value button.
  for (uint32_t i : {0u, 1u}) {
    // The value button is read through the text button's offsets: the two layouts agree on the
    // images and the press state and differ in where the label lies.
    const uint32_t o = slot(3, i);
    EXPECT_EQ(R32(o + tb::kImageNormal), handle_of(items[i].name));
    EXPECT_EQ(R32(o + tb::kImageHighlighted), handle_of(items[i].name2));
    EXPECT_EQ(R32(o + tb::kImagePressed), handle_of(items[i].name3));
    // The definition has no name for this slot, yet it must be cleared explicitly, since the new
    // block holds the fill byte.
    EXPECT_EQ(R32(o + tb::kImageSpare), 0u);
    EXPECT_EQ(R8(o + tb::kHighlighted), 0u);
    EXPECT_EQ(R8(o + tb::kPressed), 0u);
    EXPECT_EQ(RF32(o + tb::kPressedAt), -3.5f);
    EXPECT_EQ(RF32(o + tb::kPressClock), 0.25f);
    const uint32_t label = i == 0 ? tb::kLabel : vb::kLabel;
    EXPECT_EQ(get_bytes(o + label, 16), std::vector<uint8_t>(16, 0)) << i;
  }
  EXPECT_EQ(R32(slot(3, 0) + fw::kNextScreen), 7u);
  EXPECT_EQ(R32(slot(3, 1) + vb::kValue), 42u);
  // The value button's definition carries a destination of 8, but its widget does not take it
  // over: the field still holds the fill.
  EXPECT_EQ(R32(slot(3, 1) + fw::kNextScreen), uint32_t(kFill) * 0x01010101u) << "not set";
  // Image button.
  const uint32_t ib = slot(3, 2);
  EXPECT_EQ(R8(ib + image_button_setup::kHighlighted), 0u);
  // The first two images follow the definition and the last two are the same for any image button.
  const uint32_t ib_names[] = {b, a, kImageButtonName3, kImageButtonName4};
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(R32(ib + image_button_setup::kImages + 4 * k), handle_of(ib_names[k])) << k;
  EXPECT_EQ(R32(ib + fw::kNextScreen), 9u);
  EXPECT_EQ(R32(ib + image_button_setup::kParamA), 11u);
  EXPECT_EQ(R32(ib + image_button_setup::kParamB), 12u);
  // Image.
  const uint32_t im = slot(3, 3);
  EXPECT_EQ(R32(im + image_setup::kImage), handle_of(h));
  EXPECT_EQ(R8(im + image_setup::kFlag), 1u);
  EXPECT_EQ(R32(im + fw::kNextScreen), 13u);
  // Option selector.
  const uint32_t op = slot(3, 4);
  EXPECT_EQ(R32(op + option_widget::kValueIndex), 0u);
  EXPECT_EQ(R8(op + option_setup::kHighlighted), 0u);
  EXPECT_EQ(R32(op + fw::kNextScreen), 14u);
  // The loads in slot order, each with r4 = r5 = r6 = 0.
  std::vector<uint32_t> loaded;
  for (const FakeCall& k : load.calls()) {
    loaded.push_back(k.arg(0));
    // The three arguments are joined with OR, so the result is zero only if each of them is.
    EXPECT_EQ(k.arg(1) | k.arg(2) | k.arg(3), 0u);
  }
  // The names b and a occur twice because the image button loads them again; a texture already
  // loaded for the text button is not reused.
  std::vector<uint32_t> want = {a, b, n3, d, e, f, b, a, kImageButtonName3, kImageButtonName4, h};
  for (uint32_t image : kOptionVariants[0].images)
    if (image != 0) want.push_back(image);
  EXPECT_EQ(loaded, want);
  EXPECT_EQ(assert_hook.count(), 0u);
}

TEST_F(MenuBuildTest, OptionVariantsChooseImagesAvailabilityAndSetting) {
  const struct {
    const char* name;
    std::vector<uint8_t> available;
    int32_t variant;
  } cases[] = {
      {"va", {1, 1, 1, 0}, 0},
      {"vb", {1, 1, 1, 1}, 1},
      {"vc", {1, 1, 0, 0}, 2},
  };
  // Serves both as the screen and as the name number, so each variant is built into a fresh record
  // and no count has to be cleared.
  uint32_t index = 0;
  for (const auto& k : cases) {
    const uint32_t n = name(index);
    put_str(n, k.name);
    lay_out(index, {{kItemOption, n}});
    build(index);
    ASSERT_EQ(R32(screen(index) + msr::kItemCount), 1u) << k.name;
    const uint32_t o = slot(index, 0);
    const OptionVariant& v = kOptionVariants[k.variant];
    for (uint32_t s = 0; s < option_setup::kImageCount; ++s) {
      const uint32_t got = R32(o + option_setup::kImages + 4 * s);
      // An unused image slot is skipped rather than zeroed, so it keeps the fill byte.
      if (v.images[s] != 0)
        EXPECT_EQ(got, handle_of(v.images[s])) << k.name << " slot " << s;
      else
        EXPECT_EQ(got, kFill * 0x01010101u) << k.name << " slot " << s << " is not written";
    }
    EXPECT_EQ(get_bytes(o + option_setup::kAvailable, 4), k.available) << k.name;
    EXPECT_EQ(int32_t(R32(o + option_setup::kVariant)), k.variant);
    ++index;
  }
}

// ---- Deferred loads ---------------------------------------------------------------------------
TEST_F(MenuBuildTest, DeferredLoadsQueueEverySlotInOrder) {
  const struct {
    Item item;
    const char* variant;
    uint32_t queued;
  } cases[] = {
      {{kItemTextButton, 0, 0, 0}, nullptr, 3},
      {{kItemValueButton}, nullptr, 3},
      {{kItemImageButton}, nullptr, 4},
      {{kItemImage}, nullptr, 1},
      {{kItemOption}, "va", 6},
      {{kItemOption}, "vb", 8},
      {{kItemOption}, "vc", 4},
  };
  for (const auto& k : cases) {
    put_u32(kDeferredLoadFlag, 1);
    // Starting at 17 shows that entries are added at the current count: the six of "va" take 17 to
    // 22 and leave the count at 23.
    put_u32(kDeferredLoadCount, 17);
    Item it = k.item;
    it.name = name(0), it.name2 = name(1), it.name3 = name(2);
    // Must follow the call of name(0) above, which puts the default text back.
    if (k.variant) put_str(it.name, k.variant);
    lay_out(5, {it});
    // Each case reuses screen 5, and without this the new widget would go into the next slot
    // instead of slot 0.
    put_u32(screen(5) + msr::kItemCount, 0);
    load.body([](Ctx* x) { x->r[3] = handle_of(x->r[3]); });
    const size_t loads_before = load.count();
    build(5);
    EXPECT_EQ(load.count(), loads_before) << "nothing loaded at once";
    EXPECT_EQ(R32(kDeferredLoadCount), 17 + k.queued) << it.kind;
    const uint32_t o = slot(5, 0);
    for (uint32_t q = 0; q < k.queued; ++q) {
      const uint32_t entry = kWidgetDeferredLoads + deferred_load::kSize * (17 + q);
      const uint32_t word = R32(entry + deferred_load::kHandleWord);
      // The handle words lie within eight words of the widget, from 0x24 up to 0x44, which is just
      // enough for the eight images of "vb".
      EXPECT_GE(word, o + 0x24) << it.kind;
      EXPECT_LT(word, o + 0x44) << it.kind;
      // The build must have cleared this word itself, because the block came filled with 0xA5.
      EXPECT_EQ(R32(word), 0u) << "filled later";
      if (q > 0) {
        EXPECT_GT(word, R32(entry - deferred_load::kSize)) << "slot order";
      }
      const std::string got = get_str(entry + deferred_load::kName);
      EXPECT_EQ(got.substr(0, 3), "fe/");
    }
    // The text and value buttons name their three definition strings.
    if (it.kind == kItemTextButton || it.kind == kItemValueButton) {
      for (uint32_t q = 0; q < 3; ++q) {
        // For the three names this gives "fe/t50000", "fe/t50020" and "fe/t50040".
        EXPECT_EQ(get_str(kWidgetDeferredLoads + deferred_load::kSize * (17 + q) + 4),
                  "fe/" + name_text(kNames + 0x20 * q));
      }
    }
  }
}

// The loader thread may read an entry as soon as the count covers it.
TEST_F(MenuBuildTest, DeferredEntryIsCompleteBeforeTheCountCoversIt) {
  put_u32(kDeferredLoadFlag, 1);
  put_u32(kDeferredLoadCount, 2);
  lay_out(1, {{kItemImage, name(0)}});
  // The fake runs in the middle of queueing one entry and so sees the order of the writes: the
  // handle word is already there, while the count is still 2. Raising the count earlier would
  // expose an entry with no name.
  Fake format(crt::format_into_buffer, [](Ctx* k) {
    EXPECT_EQ(R32(kDeferredLoadCount), 2u);
    EXPECT_NE(R32(kWidgetDeferredLoads + deferred_load::kSize * 2), 0u);
    k->r[3] = 0;
  });
  build(1);
  ASSERT_EQ(format.count(), 1u);
  EXPECT_EQ(format.call(0).arg(0), kWidgetDeferredLoads + deferred_load::kSize * 2 + 4);
  EXPECT_EQ(format.call(0).arg(1), kDeferredLoadNameFormat);
  EXPECT_EQ(format.call(0).arg(2), kNames);
  EXPECT_EQ(R32(kDeferredLoadCount), 3u);
}

// ---- Rejections -------------------------------------------------------------------------------
TEST_F(MenuBuildTest, RejectedKindsAreSkippedAndLaterItemsKeepTheirPosition) {
  // The rejected kinds are two small numbers, a negative one, and 0x40000000, which times four
  // wraps to 0 in 32 bits and would pass for the first entry of a table of words.
  for (int32_t bad : {3, -1, 7, 0x40000000}) {
    allocs.clear();
    put_u32(screen(2) + msr::kItemCount, 0);
    lay_out(2, {{kItemImage, name(0)}, {bad, name(1)}, {kItemImage, name(2)}});
    const size_t asserts = assert_hook.count();
    build(2);
    ASSERT_EQ(R32(screen(2) + msr::kItemCount), 2u) << bad;
    EXPECT_EQ(allocs.size(), 2u) << "nothing allocated for the rejected record";
    EXPECT_EQ(R32(slot(2, 0) + fw::kItemIndex), 0u);
    // Slots are packed while the item index is not: the third definition sits in slot 1 but keeps
    // index 2.
    EXPECT_EQ(R32(slot(2, 1) + fw::kItemIndex), 2u) << "its definition position";
    ASSERT_EQ(assert_hook.count(), asserts + 1);
    const FakeCall& k = assert_hook.call(asserts);
    EXPECT_EQ(k.arg(0), 0u);
    EXPECT_EQ(k.arg(1), kBadItemKindText);
    EXPECT_EQ(k.arg(2), kMenuSourceFile);
    EXPECT_EQ(int32_t(k.arg(3)), kBadItemKindLine);
  }
}

// Each selector stores its own slot as the selection when it is added, so slot 0 is overwritten by
// slot 2, and the image after it changes nothing.
TEST_F(MenuBuildTest, TheLaterOfTwoOptionSelectorsIsSelected) {
  const uint32_t v = name(0);
  put_str(v, "vc");
  lay_out(6, {{kItemOption, v}, {kItemTextButton}, {kItemOption, v}, {kItemImage}});
  build(6);
  EXPECT_EQ(R32(screen(6) + msr::kItemCount), 4u);
  EXPECT_EQ(R32(screen(6) + msr::kSelectedItem), 2u);
}

// ---- Faults the build refuses -----------------------------------------------------------------
TEST_F(MenuBuildTest, AFailedAllocationLeavesTheItemOut) {
  lay_out(0, {{kItemTextButton}, {kItemImage}});
  fail_alloc = true;
  EXPECT_EQ(build(0), 1);
  // Both items ask for memory, so one failure does not end the build, and the result is still 1.
  EXPECT_EQ(allocs.size(), 2u);
  EXPECT_EQ(R32(screen(0) + msr::kItemCount), 0u);
  EXPECT_EQ(load.count(), 0u);
}

// The selector is allocated before its name is compared with the variants. When "vd" matches none
// of them, the block has to be given back, and the image that follows takes slot 0.
TEST_F(MenuBuildTest, AnOptionSelectorOfNoVariantIsFreedAndLeftOut) {
  const uint32_t v = name(0);
  put_str(v, "vd");
  lay_out(0, {{kItemOption, v}, {kItemImage}});
  put_u32(screen(0) + msr::kSelectedItem, uint32_t(-1));
  build(0);
  EXPECT_EQ(R32(screen(0) + msr::kItemCount), 1u);
  EXPECT_EQ(R32(slot(0, 0) + fw::kVtable), kImageWidgetVtable);
  EXPECT_EQ(int32_t(R32(screen(0) + msr::kSelectedItem)), -1);
  ASSERT_EQ(free_hook.count(), 1u);
  EXPECT_EQ(free_hook.call(0).arg(0), kHeapBase);
  EXPECT_EQ(free_hook.call(0).arg(1), 4u);
  EXPECT_EQ(assert_hook.count(), 1u);
}

// Of the 33 items, 30 fill the slots and the other three are each reported without an allocation.
// The selection lies directly behind the slots, so a 31st pointer would overwrite it.
TEST_F(MenuBuildTest, ItemsBeyondTheRecordsThirtySlotsAreRefused) {
  lay_out(0, std::vector<Item>(33, Item{kItemImage}));
  const uint32_t after = R32(screen(0) + msr::kSelectedItem);
  build(0);
  EXPECT_EQ(R32(screen(0) + msr::kItemCount), 30u);
  EXPECT_EQ(allocs.size(), 30u);
  EXPECT_EQ(R32(screen(0) + msr::kSelectedItem), after) << "the slot past the last is untouched";
  EXPECT_EQ(assert_hook.count(), 3u);
}

// One entry is free, so the first image is queued and its handle stays 0, while the second and
// third no longer fit and are loaded during the build.
TEST_F(MenuBuildTest, AFullDeferredQueueLoadsAtOnce) {
  put_u32(kDeferredLoadFlag, 1);
  put_u32(kDeferredLoadCount, deferred_load::kCapacity - 1);
  lay_out(0, {{kItemTextButton, name(0), name(1), name(2)}});
  build(0);
  EXPECT_EQ(R32(kDeferredLoadCount), deferred_load::kCapacity);
  const uint32_t o = slot(0, 0);
  EXPECT_EQ(R32(o + tb::kImageNormal), 0u) << "queued";
  EXPECT_EQ(R32(o + tb::kImageHighlighted), handle_of(kNames + 0x20));
  EXPECT_EQ(R32(o + tb::kImagePressed), handle_of(kNames + 0x40));
  EXPECT_EQ(load.count(), 2u);
}
}  // namespace
