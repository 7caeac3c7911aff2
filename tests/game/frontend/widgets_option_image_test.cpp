/*
 * Checks the option selector, the image and the image button: how they answer an input code, which
 * quads they draw and which images their destructors release. A test lays out the widget's fields
 * in guest memory at kObj, calls the method with the guest context, then compares guest memory and
 * the calls recorded by Fakes, which take the place of sound, quad drawing and the setting
 * appliers. The fixture's SetUp must run first, because it writes the box and the constants that
 * the draw and transition code read from guest memory. The destructor test works differently: it
 * hands a table of classes to widget_destructors::check, which lays out the object again before
 * each call.
 */
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/flow/game_record.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/save_block.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/sound/sound_facade.h"
#include "tests/game/frontend/widget_destructors.h"
#include "tests/support/guest_test.h"

namespace {
using namespace frontend;
namespace fw = frontend_widget;
namespace ow = option_widget;
namespace iw = image_widget;
namespace ib = image_button_widget;
namespace msr = menu_screen_record;

constexpr uint32_t kObj = 0x80500000;
// The byte of the game record that follows setting_c. The kind C cases expect the chosen value
// both here and in the word at kSettingCLive, so the two live copies must stay equal.
constexpr uint32_t kGameRecordSettingC = flow::kGameRecord + flow::game_record::kPartnerStarted;

// Guest address of menu screen record n. The index is not checked, so the caller keeps n inside
// the memory it means to touch.
uint32_t screen(uint32_t n) { return kMenuScreenTable + msr::kSize * n; }

// Fixture with one widget at kObj. The three widget kinds share that address, so each test writes
// the fields of its own kind before it calls a method.
class OptionImageWidgetTest : public GuestTest {
 protected:
  // The base SetUp has to come first, since it prepares the guest memory these values go into. The
  // box is stored as left, right, top, bottom, while a quad takes x0, y0, x1, y1: the stored {10,
  // 90, 30, 70} is drawn as (10, 30) to (90, 70).
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgWidgetOne, 0.875f);  // the fixed opacity of the option selector
    put_f32(kImgPressPeriod, 0.5f);
    put_words(kObj + fw::kLeft, {10, 90, 30, 70});
  }
  // Writes the three fields that activation depends on. The value is stored unchecked, so a test
  // can start from an index outside 0..3.
  void option(std::array<uint8_t, 4> available, int32_t value, int32_t kind) {
    put_bytes(kObj + ow::kValueAvailable, {available.begin(), available.end()});
    put_u32(kObj + ow::kValueIndex, uint32_t(value));
    put_u32(kObj + ow::kSettingKind, uint32_t(kind));
  }
};

// ---- Option selector: activation ---------------------------------------------------------------
TEST_F(OptionImageWidgetTest, OptionActivationStepsToTheNextAvailableValue) {
  // Activation adds one, keeps the low two bits and repeats while the value is unavailable. From 2
  // with {1, 1, 1, 0} it reaches 3, which is unavailable, and goes on to 0. From 9 it computes 10,
  // whose low two bits are 2. From -2 it computes -1, which becomes 3, so no start value can index
  // past the four availability bytes.
  struct Case {
    std::array<uint8_t, 4> available;
    int32_t start;
    std::vector<int32_t> values;  // value_index after each activation
  } cases[] = {
      {{1, 1, 1, 0}, 2, {0, 1, 2, 0}},     // value 3 skipped
      {{1, 1, 0, 0}, 1, {0, 1, 0}},        // values 2 and 3 skipped
      {{1, 1, 1, 1}, 0, {1, 2, 3, 0, 1}},  // wraps from 3 to 0
      {{0, 1, 0, 0}, 1, {1, 1}},           // the only value: back on itself
      {{0, 0, 0, 1}, 0, {3, 3}},
      {{1, 1, 1, 0}, 9, {2, 0}},   // out of range from a damaged save file
      {{1, 1, 1, 1}, -2, {3, 0}},  // negative: wraps into 0..3
      {{1, 1, 1, 0}, -2, {0, 1}},  // ... and skips an unavailable value
      {{1, 1, 1, 0}, -1, {0}},
      {{1, 1, 0, 0}, INT32_MIN, {1}},  // the most negative value
  };
  for (const Case& k : cases) {
    option(k.available, k.start, 3);  // a kind that applies nothing
    const std::string label = std::to_string(k.start) + " " + std::to_string(k.available[2]) +
                              std::to_string(k.available[3]);
    // The index is not written again between activations, so each expected value is also the start
    // of the next step.
    for (int32_t want : k.values) {
      option_widget_activate(&c, kObj, 0, 0x1);
      EXPECT_EQ(RS32(kObj + ow::kValueIndex), want) << label;
    }
  }
}

// Each value stepped through is stored, so a value skipped passes through value_index.
TEST_F(OptionImageWidgetTest, OptionActivationAppliesTheSettingOfItsKind) {
  // One activation per case: the selector starts at `start`, must end at `value`, and hands that
  // value to the applier of its kind. Kinds 3 and -1 match no setting, so they step the index and
  // play the cue but apply nothing.
  struct Case {
    int32_t kind;
    std::array<uint8_t, 4> available;
    int32_t start, value;
    uint32_t applier;  // 0: none; the live copies of setting_c for kind 2
  } cases[] = {
      {ow::kSettingKindA, {1, 1, 1, 0}, 1, 2, save_setting_a_apply},
      {ow::kSettingKindA, {1, 1, 1, 0}, 2, 0, save_setting_a_apply},
      {ow::kSettingKindB, {1, 1, 1, 1}, 2, 3, save_setting_apply},
      {ow::kSettingKindB, {1, 1, 1, 1}, 3, 0, save_setting_apply},
      {ow::kSettingKindC, {1, 1, 0, 0}, 0, 1, 0},
      {ow::kSettingKindC, {1, 1, 0, 0}, 1, 0, 0},
      {3, {1, 1, 1, 1}, 0, 1, 0},
      {-1, {1, 1, 1, 1}, 0, 1, 0},
  };
  for (const Case& k : cases) {
    // Neither the enabled byte nor the input code changes the expected result, so the same checks
    // run for all six combinations, code 0 included.
    for (uint8_t enabled : {uint8_t(0), uint8_t(1)}) {
      for (uint32_t input : {0x1u, 0x4u, 0x0u}) {  // the code is not examined
        option(k.available, k.start, k.kind);
        put_u8(kObj + fw::kEnabled, enabled);
        // Known patterns in the three places where setting_c lives. A kind that must leave them
        // alone is caught when a pattern changes, and the save block's copy must keep 0x5A even
        // for kind C.
        put_u32(kSettingCLive, 0xA5A5A5A5u);
        put_u8(kGameRecordSettingC, 0x77);
        put_u32(kSaveBlock + save_block::kSettingC, 0x5Au);
        // The call order is shared by all Fakes and keeps growing, so it is emptied before each
        // activation that is compared against a full list.
        fake_call_order().clear();
        Fake cue(sound::sound_play_cue_c), a(save_setting_a_apply), b(save_setting_apply);
        option_widget_activate(&c, kObj, 0, input);
        const std::string label = std::to_string(k.kind) + " " + std::to_string(k.start);
        // The cue comes before the applier. Kind C has no applier to record, because its value is
        // written straight to memory.
        std::vector<uint32_t> order = {sound::sound_play_cue_c};
        if (k.applier != 0) order.push_back(k.applier);
        EXPECT_EQ(fake_call_order(), order) << label;
        EXPECT_EQ(cue.call(0).arg(0), kOptionCueName);
        EXPECT_EQ(RS32(kObj + ow::kValueIndex), k.value) << label;
        // The applier receives the final value, not the one before the step: from 3 with all
        // values available, save_setting_apply gets 0.
        for (const Fake* f : {&a, &b})
          if (f->count() != 0) {
            EXPECT_EQ(f->call(0).arg(0), uint32_t(k.value)) << label;
          }
        const bool live = k.kind == ow::kSettingKindC;
        EXPECT_EQ(R32(kSettingCLive), live ? uint32_t(k.value) : 0xA5A5A5A5u) << label;
        EXPECT_EQ(R8(kGameRecordSettingC), live ? uint32_t(k.value) : 0x77u) << label;
        EXPECT_EQ(R32(kSaveBlock + save_block::kSettingC), 0x5Au) << "the block is not touched";
      }
    }
  }
}

// A selector that offers no value (no build makes one) ends its stepping after one round and
// applies nothing.
TEST_F(OptionImageWidgetTest, OptionWithoutAvailableValuesAppliesNothing) {
  // With no value available the search must still end. From 2 it passes 3, 0 and 1 and is back at
  // 2 after four steps, so the index ends where it began. The cue has been played by then, but the
  // applier is not called.
  for (int32_t start : {0, 2, 3}) {
    option({0, 0, 0, 0}, start, ow::kSettingKindB);
    Fake cue(sound::sound_play_cue_c), b(save_setting_apply);
    option_widget_activate(&c, kObj, 0, 0x1);
    EXPECT_EQ(cue.count(), 1u);
    EXPECT_EQ(b.count(), 0u) << start;
    EXPECT_EQ(RS32(kObj + ow::kValueIndex), start);
  }
}

// ---- Option selector: draw
// -----------------------------------------------------------------------
TEST_F(OptionImageWidgetTest, OptionDrawShowsTheImageOfTheCurrentValue) {
  // The offset is added to the left and right edges and each sum is truncated toward zero: 10 -
  // 0.5 = 9.5 gives 9, and 90 + 300.25 = 390.25 gives 390. The top and bottom edges do not move.
  struct Case {
    uint8_t highlighted;
    int32_t value;
    float offset;
    uint32_t image;  // 0: nothing drawn
    int32_t x0, x1;
  } cases[] = {
      {0, 0, 0.0f, 100, 10, 90},      {0, 3, 0.0f, 103, 10, 90}, {1, 0, 0.0f, 200, 10, 90},
      {1, 2, 0.0f, 202, 10, 90},      {0, 1, -0.5f, 101, 9, 89}, {1, 1, 0.75f, 201, 10, 90},
      {0, 2, 300.25f, 102, 310, 390}, {0, 4, 0.0f, 0, 0, 0},  // no image for a value outside 0..3
      {1, -1, 0.0f, 0, 0, 0},                                 //
  };
  for (const Case& k : cases) {
    // Every image has its own number, so the quad's first argument shows both the table and the
    // index used: 202 is the highlighted image of value 2.
    put_words(kObj + ow::kImagesNormal, {100, 101, 102, 103});
    put_words(kObj + ow::kImagesHighlighted, {200, 201, 202, 203});
    put_u8(kObj + ow::kHighlighted, k.highlighted);
    put_u32(kObj + ow::kValueIndex, uint32_t(k.value));
    Fake quad(widget_quad_draw);
    option_widget_draw(&c, kObj, k.offset, 0.25f);
    const std::string label = std::to_string(k.value) + " " + std::to_string(k.highlighted);
    ASSERT_EQ(quad.count(), k.image != 0 ? 1u : 0u) << label;
    // Without a quad there is no recorded call to look at, so the box and opacity checks are
    // skipped for the values 4 and -1.
    if (k.image == 0) continue;
    const FakeCall& q = quad.call(0);
    EXPECT_EQ(q.arg(0), k.image) << label;
    EXPECT_EQ(int32_t(q.arg(1)), k.x0) << label;
    EXPECT_EQ(int32_t(q.arg(2)), 30);
    EXPECT_EQ(int32_t(q.arg(3)), k.x1) << label;
    EXPECT_EQ(int32_t(q.arg(4)), 70);
    EXPECT_EQ(q.farg(0), 0.875) << "the opacity constant, not the caller's f2";
  }
}

// ---- Image and image button: draw
// ----------------------------------------------------------------
TEST_F(OptionImageWidgetTest, ImageDrawUsesTheScreensOpacity) {
  // Truncation goes toward zero for negative edges too: 10 - 12.5 = -2.5 gives -2, not -3, and 90
  // - 12.5 = 77.5 gives 77.
  struct Case {
    float offset, opacity;
    int32_t x0, x1;
  } cases[] = {
      {0.0f, 1.0f, 10, 90},
      {0.0f, 0.0f, 10, 90},  // faded out: still drawn
      {-12.5f, 0.5f, -2, 77},
      {16.9f, 0.25f, 26, 106},
  };
  for (const Case& k : cases) {
    put_u32(kObj + iw::kImage, 55);
    Fake quad(widget_quad_draw);
    image_widget_draw(&c, kObj, k.offset, k.opacity);
    ASSERT_EQ(quad.count(), 1u);
    const FakeCall& q = quad.call(0);
    EXPECT_EQ(q.arg(0), 55u);
    EXPECT_EQ(int32_t(q.arg(1)), k.x0) << k.offset;
    EXPECT_EQ(int32_t(q.arg(2)), 30);
    EXPECT_EQ(int32_t(q.arg(3)), k.x1) << k.offset;
    EXPECT_EQ(int32_t(q.arg(4)), 70);
    // Unlike the option selector, the image passes the caller's opacity through to the quad, so an
    // image fades with its screen.
    EXPECT_EQ(q.farg(0), double(k.opacity));
  }
}

TEST_F(OptionImageWidgetTest, ImageButtonDrawsItsStateAndTheOverlayWhileHighlighted) {
  // A nonzero enabled byte selects the first image and zero the second, so 2 counts as enabled.
  // The highlight adds the third image as a second quad, drawn after and so over the first.
  struct Case {
    uint8_t enabled, highlighted;
    std::vector<uint32_t> images;
  } cases[] = {
      {1, 0, {41}},     {0, 0, {42}},
      {1, 1, {41, 43}}, {0, 1, {42, 43}},  // the overlay does not test enabled
      {2, 0, {41}},
  };
  for (const Case& k : cases) {
    for (float opacity : {0.0f, 0.625f}) {
      // Four consecutive words starting at kImageEnabled. The fourth image, 44, is in no expected
      // list: the draw does not use it, though the destructor releases it.
      put_words(kObj + ib::kImageEnabled, {41, 42, 43, 44});
      put_u8(kObj + fw::kEnabled, k.enabled);
      put_u8(kObj + ib::kHighlighted, k.highlighted);
      Fake quad(widget_quad_draw);
      image_button_draw(&c, kObj, -0.5f, opacity);
      const std::string label = std::to_string(k.enabled) + std::to_string(k.highlighted);
      ASSERT_EQ(quad.count(), k.images.size()) << label;
      // Both quads share one box and one opacity. The offset of -0.5 turns the edges 10 and 90
      // into 9 and 89.
      for (size_t i = 0; i < k.images.size(); ++i) {
        const FakeCall& q = quad.call(i);
        EXPECT_EQ(q.arg(0), k.images[i]) << label << " " << i;
        EXPECT_EQ(int32_t(q.arg(1)), 9);
        EXPECT_EQ(int32_t(q.arg(2)), 30);
        EXPECT_EQ(int32_t(q.arg(3)), 89);
        EXPECT_EQ(int32_t(q.arg(4)), 70);
        EXPECT_EQ(q.farg(0), double(opacity));
      }
    }
  }
}

// ---- Image button: activation and update
// ---------------------------------------------------------
TEST_F(OptionImageWidgetTest, ImageButtonRequestsItsScreenAndPostsItsParameters) {
  // The code is compared as a whole value, not as a bit mask: 0x1 and 0x2 are accepted, but 0x3,
  // which has both bits, is refused. A disabled button refuses codes that are otherwise accepted.
  struct Case {
    uint8_t enabled;
    uint32_t input;
    int32_t next;
    bool accepts;
  } cases[] = {
      {1, 0x1, 5, true},    {1, 0x2, 5, true},   {1, 0x800, 5, true},
      {1, 0x1000, 5, true}, {1, 0x1, -1, true},  // -1 is requested as it stands
      {1, 0x4, 5, false},   {1, 0x40, 5, false}, {1, 0x3, 5, false},
      {1, 0x0, 5, false},   {0, 0x1, 5, false},  {0, 0x1000, 5, false},
  };
  for (const Case& k : cases) {
    for (uint32_t s : {0u, 3u}) {
      put_u8(kObj + fw::kEnabled, k.enabled);
      put_u32(kObj + fw::kNextScreen, uint32_t(k.next));
      put_u32(kObj + ib::kParamA, 7);
      put_u32(kObj + ib::kParamB, uint32_t(-3));
      put_u32(kCurrentScreenIndex, s);
      // Record 0, record 3 and its neighbour 4 get the same starting values, so a request written
      // to the wrong record shows up.
      for (uint32_t n : {0u, 3u, 4u}) {
        put_u8(screen(n) + msr::kTransitionPending, 0);
        put_u32(screen(n) + msr::kRequestedScreen, 9);
        put_f32(screen(n) + msr::kTransitionTime, -1.0f);
      }
      // The transition time is the screen's clock plus the press period: 2.25 + 0.5 = 2.75. A
      // refused press leaves the -1 written above.
      put_f32(screen(s) + msr::kScreenClock, 2.25f);
      put_u32(kScreenParamA, 11);
      put_u32(kScreenParamB, 12);
      // Taken after the fields are set and before the activations, so the later comparison covers
      // only what the button itself writes.
      const std::vector<uint8_t> before = get_bytes(kObj, ib::kSize);
      Fake cue(sound::sound_play_cue_c);
      // The button has no pressed state to hold it back, so a code that lasts two frames is
      // accepted twice and plays the cue twice.
      for (int frame = 0; frame < 2; ++frame) image_button_activate(&c, kObj, 0, k.input);
      const std::string label =
          std::to_string(k.input) + " " + std::to_string(k.enabled) + " " + std::to_string(s);
      ASSERT_EQ(cue.count(), k.accepts ? 2u : 0u) << "each accepted frame: " << label;
      if (k.accepts) {
        EXPECT_EQ(cue.call(1).arg(0), kPressCueName);
      }
      EXPECT_EQ(R8(screen(s) + msr::kTransitionPending), k.accepts ? 1u : 0u) << label;
      EXPECT_EQ(RS32(screen(s) + msr::kRequestedScreen), k.accepts ? k.next : 9) << label;
      EXPECT_EQ(RF32(screen(s) + msr::kTransitionTime), k.accepts ? 2.75f : -1.0f) << label;
      EXPECT_EQ(RS32(kScreenParamA), k.accepts ? 7 : 11) << label;
      EXPECT_EQ(RS32(kScreenParamB), k.accepts ? -3 : 12) << label;
      for (uint32_t other : {0u, 3u, 4u})
        if (other != s) {
          EXPECT_EQ(R8(screen(other) + msr::kTransitionPending), 0u) << "only the current screen";
          EXPECT_EQ(R32(screen(other) + msr::kRequestedScreen), 9u);
        }
      EXPECT_EQ(get_bytes(kObj, ib::kSize), before) << "the button keeps no state";
    }
  }
}

TEST_F(OptionImageWidgetTest, ImageButtonUpdateChangesNothing) {
  // Fills the object with nonzero fields before the snapshot, so that a cleared or advanced field
  // would be seen.
  put_words(kObj, {kImageButtonVtable, 0x01010000, 10, 90, 30, 70, 4, 2, 0x00010000, 41, 42, 43, 44,
                   7, 8, 0});
  const std::vector<uint8_t> before = get_bytes(kObj, ib::kSize);
  // A copy of the registers before the call. The stack pointer in r1 must come back to the same
  // value, or later guest calls would run on a shifted stack.
  const Ctx regs = c;
  Fake cue(sound::sound_play_cue_c), quad(widget_quad_draw);
  image_button_update(&c, kObj, 0.5f);
  EXPECT_EQ(get_bytes(kObj, ib::kSize), before);
  EXPECT_EQ(cue.count() + quad.count(), 0u);
  EXPECT_EQ(c.r[1], regs.r[1]);
}

// ---- Destructors -----------------------------------------------------------------------------
TEST_F(OptionImageWidgetTest, DestructorsReleaseTheirImagesAndFreeOnAPositiveFlag) {
  // Each entry names a destructor, the table it must install, the images to set up and the handles
  // it must release in order. The setup runs again for every delete flag, since the checks expect
  // the same releases each time.
  widget_destructors::check(c, kObj,
                            {
                                // Option selector: values 0 and 2 available; value 2's normal image
                                // is missing, value 1's images (not available) are not released.
                                {[](Ctx* k) { return widget_b_destroy.tail(k); },
                                 kOptionWidgetVtable,
                                 [] {
                                   // Value 0 releases 100 and then 200. Value 1 is unavailable, so
                                   // 101 and 201 stay. Value 2 is available because its byte 2 is
                                   // nonzero; its normal image is 0 and is skipped, which leaves
                                   // 202. Value 3 is unavailable.
                                   put_words(kObj + ow::kImagesNormal, {100, 101, 0, 103});
                                   put_words(kObj + ow::kImagesHighlighted, {200, 201, 202, 203});
                                   put_bytes(kObj + ow::kValueAvailable, {1, 0, 2, 0});
                                 },
                                 {100, 200, 202}},
                                {[](Ctx* k) { return widget_b_destroy.tail(k); },
                                 kOptionWidgetVtable,
                                 [] {
                                   // Images go value by value, normal before highlighted, not
                                   // table by table. The missing highlighted image of value 1 is
                                   // passed over and the walk continues with value 2.
                                   put_words(kObj + ow::kImagesNormal, {100, 101, 102, 103});
                                   put_words(kObj + ow::kImagesHighlighted, {200, 0, 202, 203});
                                   put_bytes(kObj + ow::kValueAvailable, {1, 1, 1, 1});
                                   // Highlighted: the byte after the four is no fifth value.
                                   put_u8(kObj + ow::kHighlighted, 1);
                                 },
                                 {100, 200, 101, 102, 202, 103, 203}},
                                {[](Ctx* k) { return widget_c_destroy.tail(k); },
                                 kImageWidgetVtable,
                                 [] { put_u32(kObj + iw::kImage, 55); },
                                 {55}},
                                {[](Ctx* k) { return widget_c_destroy.tail(k); },
                                 kImageWidgetVtable,
                                 [] { put_u32(kObj + iw::kImage, 0); },
                                 {}},
                                {[](Ctx* k) { return widget_d_destroy.tail(k); },
                                 kImageButtonVtable,
                                 [] {
                                   // All four images are released in storage order, including the
                                   // fourth, which the button does not draw.
                                   put_words(kObj + ib::kImageEnabled, {41, 42, 43, 44});
                                 },
                                 {41, 42, 43, 44}},
                                {[](Ctx* k) { return widget_d_destroy.tail(k); },
                                 kImageButtonVtable,
                                 [] {
                                   // A zero handle is skipped on its own and does not end the
                                   // list: 42 and 44 are still released.
                                   put_words(kObj + ib::kImageEnabled, {0, 42, 0, 44});
                                 },
                                 {42, 44}},
                            });
}
}  // namespace
