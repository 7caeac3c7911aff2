/*
 * Checks the code the frontend widgets share, namely method calls through the object's table, the
 * textured quad and immediate or deferred texture loading, and then the two button kinds built on
 * it. Each test writes a widget, its screen record and the constants into guest memory, runs one
 * method, and compares memory, the calls recorded by Fakes and the logged graphics calls. The
 * activation tests follow a press from the input code to the cue, the button's own state and the
 * record of the current screen. For a few pairs of screen and item, the text button also runs an
 * action before the press is handled. The reset action among them depends on order, because the
 * save block must be reset before the settings selectors copy from it.
 */
#include "game/frontend/widgets.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/save_block.h"
#include "game/frontend/selection_step.h"
#include "game/math/text_roll.h"
#include "game/sound/sound_facade.h"
#include "game/video/rumble.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "tests/game/frontend/widget_destructors.h"
#include "tests/support/guest_test.h"
#include "tests/support/gx_log.h"

namespace {
using namespace frontend;
namespace fw = frontend_widget;
namespace tb = text_button_widget;
namespace vb = value_button_widget;
namespace msr = menu_screen_record;

constexpr uint32_t kObj = 0x80500000;
// Spare guest memory, used for the projection vector in the quad test and for the handle words in
// the texture tests.
constexpr uint32_t kScratch = 0x80510000;
constexpr uint32_t kName = 0x80520000;

// Guest address of menu screen record n, without a bounds check. The last test relies on that to
// reach the record just past the table.
uint32_t screen(uint32_t n) { return kMenuScreenTable + msr::kSize * n; }

// Base fixture: guest memory plus the constants that the widget code loads from it. A test that
// needs another value overwrites the constant after SetUp.
class WidgetTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The value 0.125 differs from a literal 0, so the vertices show that depth and the first
    // texture coordinate are read from this constant.
    put_f32(kImgWidgetZero, 0.125f);  // depth and first texture coordinate
    put_f32(kImgWidgetOne, 1.0f);
    put_f32(kImgWidgetAlphaScale, 255.0f);
    put_f32(kImgPressPeriod, 0.5f);
  }
};

// ---- Virtual tables ---------------------------------------------------------------------------
// A screen reaches a widget's methods through the table its first word names; each method gets
// the object in r3 with the caller's other arguments unchanged.
TEST_F(WidgetTest, MethodsAreReachedThroughTheObjectsTable) {
  // Two tables and three method addresses without code behind them. The Fakes placed at these
  // addresses record the calls.
  constexpr uint32_t kTable = 0x80530000, kOther = 0x80530100;
  constexpr uint32_t kDraw = 0x80531000, kActivate = 0x80531100, kOtherDraw = 0x80531200;
  put_u32(kTable + widget_vtable::kDraw, kDraw);
  put_u32(kTable + widget_vtable::kActivate, kActivate);
  put_u32(kOther + widget_vtable::kDraw, kOtherDraw);
  Fake draw(kDraw), activate(kActivate), other(kOtherDraw);
  put_u32(kObj + fw::kVtable, kTable);
  // The float arguments are recorded apart from the integer ones: the object is arg(0), while the
  // offset and opacity are farg(0) and farg(1).
  call(&c, widget_method(kObj, widget_vtable::kDraw), kObj, 2.5f, 0.75f);
  call(&c, widget_method(kObj, widget_vtable::kActivate), kObj, 0u, 0x800u);
  // The table word is read at each lookup. Pointing the object at the other table sends the next
  // draw there, and the first table's draw keeps its count of one.
  put_u32(kObj + fw::kVtable, kOther);
  call(&c, widget_method(kObj, widget_vtable::kDraw), kObj, 1.0f, 1.0f);
  ASSERT_EQ(draw.count(), 1u);
  EXPECT_EQ(draw.call(0).arg(0), kObj);
  EXPECT_EQ(draw.call(0).farg(0), 2.5);
  EXPECT_EQ(draw.call(0).farg(1), 0.75);
  ASSERT_EQ(activate.count(), 1u);
  EXPECT_EQ(activate.call(0).arg(2), 0x800u);
  EXPECT_EQ(other.count(), 1u) << "the table the object names now";
}

// ---- widget_quad_draw ------------------------------------------------------------------------
// The gather-port writes of one vertex: x, y, z, white with the alpha byte, s, t.
void vertex(std::vector<GatherWrite>& w, float x, float y, float z, uint8_t a, float s, float t) {
  // One vertex takes nine writes: three floats, four colour bytes and two floats, 12 + 4 + 8 = 24
  // bytes. The second member is the width of the write, so a colour sent as one word would not
  // match.
  for (float f : {x, y, z}) w.push_back({f32_bits(f), 4});
  for (uint8_t b : {uint8_t(255), uint8_t(255), uint8_t(255), a}) w.push_back({b, 1});
  for (float f : {s, t}) w.push_back({f32_bits(f), 4});
}

TEST_F(WidgetTest, QuadDrawWritesFourVerticesAndRestoresTheFrameState) {
  // The alpha byte is opacity times scale, rounded to single precision, truncated toward zero and
  // cut to its low byte. For example, 0.5 * 255 = 127.5 gives 127, and 2 * 150 = 300 = 0x12C gives
  // 0x2C, which is 44. Nothing is clamped, so a product of 256 gives a fully transparent quad.
  struct Case {
    uint32_t texture;
    int32_t x0, y0, x1, y1;
    float opacity, scale;
    uint8_t alpha;
  } cases[] = {
      {7, 10, 20, 110, 60, 1.0f, 255.0f, 255},
      {7, 10, 20, 110, 60, 0.0f, 255.0f, 0},           // invisible but drawn
      {0, 10, 20, 110, 60, 0.5f, 255.0f, 127},         // truncated, no texture bound
      {3, 0, 0, 1, 1, 0.7f, 10.0f, 7},                 // rounded to single (7) before truncating
      {3, 0, 0, 640, 480, 1.0f, 255.9f, 255},          // 255.9 truncates to 255
      {3, 0, 0, 640, 480, 1.0f, 256.0f, 0},            // 256 wraps to its low byte
      {3, 0, 0, 640, 480, 2.0f, 150.0f, 300 & 0xFF},   // 300 -> 44
      {3, 0, 0, 640, 480, -1.0f, 1.5f, 0xFF},          // -1.5 truncates to -1
      {3, 200, 300, -5, 100, 1.0f, 255.0f, 255},       // reversed edges kept as given
      {3, -7, -9, 1 << 24 | 1, 3, 1.0f, 255.0f, 255},  // converted to the nearest float
      {3, 0, 0, 1, 1, std::numeric_limits<float>::quiet_NaN(), 255.0f, 0},  // NaN: 0x80000000
  };
  for (const Case& k : cases) {
    // Starts each case from a fresh graphics state, so the draws and state checked below belong to
    // this case.
    gx_reset();
    put_f32(kImgWidgetAlphaScale, k.scale);
    // The frame's projection and blend mode before the call.
    put_floats(kScratch, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f});
    // Seven floats: the first is the projection type, here 1, and the other six are its parameters
    // 2 to 7.
    hle_GXSetProjectionv(kScratch);
    // This mode differs from the two the quad sets. The checks show that the quad does not bring
    // it back but leaves {1, 1, 0, 0}.
    hle_GXSetBlendMode(0, 2, 3, 4);
    // The two set-up calls above are logged too. Their count is the offset at which the quad's own
    // calls begin.
    const size_t calls_before = gx_calls().size();
    Fake bind(draw2d::texture_bind);
    widget_quad_draw(&c, k.texture, k.x0, k.y0, k.x1, k.y1, k.opacity);
    const std::string label = std::to_string(k.x0) + " " + std::to_string(k.opacity);

    ASSERT_EQ(bind.count(), k.texture != 0 ? 1u : 0u) << label;
    if (k.texture != 0) {
      EXPECT_EQ(bind.call(0).arg(0), k.texture);
    }

    // The log is held in a named vector so that both iterators below come from the same container.
    const std::vector<GxLoggedCall> all = gx_logged_calls();
    const std::vector<GxLoggedCall> calls(all.begin() + calls_before, all.end());
    // One read of the projection, the twelve calls listed below and one write of the projection
    // make 14. Texture binding is faked and adds none, so the count is the same with and without a
    // texture.
    ASSERT_EQ(calls.size(), 14u) << label;
    // The order matters: vertex layout, texture stage and blend mode must be set before GXBegin,
    // and the last blend call follows the vertices, so it does not affect them.
    const std::vector<GxLoggedCall> setup = {
        {"gx_set_tex_gen_count", {1}},
        {"gx_clear_vertex_descriptors", {}},
        {"gx_set_vertex_descriptor", {kGxAttrPos, 1}},
        {"gx_set_vertex_descriptor", {kGxAttrClr0, 1}},
        {"gx_set_vertex_descriptor", {kGxAttrTex0, 1}},
        {"gx_set_vertex_attribute_format", {0, kGxAttrPos, 1, 4, 0}},
        {"gx_set_vertex_attribute_format", {0, kGxAttrClr0, 1, 5, 0}},
        {"gx_set_vertex_attribute_format", {0, kGxAttrTex0, 1, 4, 0}},
        {"GXSetTevOp", {0, 0}},
        {"GXSetBlendMode", {1, 4, 5, 0}},
        {"GXBegin", {kGxQuads, 0, 4}},
        {"GXSetBlendMode", {1, 1, 0, 0}},
    };
    EXPECT_EQ(calls[0].first, "GXGetProjectionv");
    for (size_t i = 0; i < setup.size(); ++i) EXPECT_EQ(calls[1 + i], setup[i]) << i;
    EXPECT_EQ(calls[13].first, "GXSetProjectionv");
    EXPECT_EQ(calls[13].second, calls[0].second) << "the projection read at the start";

    ASSERT_FALSE(gx_draws().empty());
    // The draw record keeps the state at the time of the draw, so its blend mode can differ from
    // the one in gx_state() afterwards.
    const GxDraw& d = gx_draws().back();
    EXPECT_TRUE(d.complete()) << label;
    const float x0 = float(k.x0), y0 = float(k.y0), x1 = float(k.x1), y1 = float(k.y1);
    std::vector<GatherWrite> want;
    // The corners go round the box: left top, right top, right bottom, left bottom. The texture
    // coordinates follow the same path from 0.125 to 1. Reversed edges are not sorted, so x0 = 200
    // and x1 = -5 are written just so.
    vertex(want, x0, y0, 0.125f, k.alpha, 0.125f, 0.125f);
    vertex(want, x1, y0, 0.125f, k.alpha, 1.0f, 0.125f);
    vertex(want, x1, y1, 0.125f, k.alpha, 1.0f, 1.0f);
    vertex(want, x0, y1, 0.125f, k.alpha, 0.125f, 1.0f);
    EXPECT_EQ(std::vector<GatherWrite>(d.words), want) << label;
    EXPECT_EQ(d.state.blend, (GxBlend{1, 4, 5, 0}));

    EXPECT_EQ(gx_state().blend, (GxBlend{1, 1, 0, 0}));
    EXPECT_EQ(gx_state().proj_type, 1u);
    // The parameters start at the second float of the vector, hence 2 + i.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gx_state().proj[i], float(2 + i)) << i;
    EXPECT_EQ(c.r[1], kTestStackTop) << "the stack frame is given back";
  }
}

// ---- widget_texture_load ---------------------------------------------------------------------
TEST_F(WidgetTest, TextureLoadLoadsAtOnceWhileNotDeferred) {
  // A handle of 0 is stored like any other and the function still returns 1, so the return value
  // does not tell whether a texture was loaded.
  for (uint32_t handle : {0x1234u, 0u}) {
    Fake load(draw2d::texture_load);
    load.returns(handle);
    put_u32(kDeferredLoadFlag, 0);
    // With a count of 3, a queued load would go to entry 3. That entry is checked at the end and
    // must still be zero.
    put_u32(kDeferredLoadCount, 3);
    put_u32(kScratch, 0xDEADBEEF);
    put_str(kName, "title");
    EXPECT_EQ(widget_texture_load(&c, kScratch, kName), 1);
    ASSERT_EQ(load.count(), 1u);
    EXPECT_EQ(load.call(0).arg(0), kName);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(load.call(0).arg(i), 0u) << i;
    EXPECT_EQ(R32(kScratch), handle);
    EXPECT_EQ(R32(kDeferredLoadCount), 3u) << "nothing queued";
    EXPECT_EQ(R32(kWidgetDeferredLoads + deferred_load::kSize * 3), 0u);
  }
}

TEST_F(WidgetTest, TextureLoadQueuesOneFormattedEntryWhileDeferred) {
  Fake load(draw2d::texture_load);
  // A nonzero flag switches from loading to queueing: the call records where the handle belongs
  // and under which name, and texture_load is not called.
  put_u32(kDeferredLoadFlag, 1);
  put_u32(kDeferredLoadCount, 0);
  put_str(kDeferredLoadNameFormat, "fe/%s.tpl");
  const char* names[] = {"start", "options_hi", "x"};
  for (uint32_t i = 0; i < 3; ++i) {
    // Each name gets its own handle word, 4 bytes apart, and its own 0x40-byte slot. The queue
    // keeps the address of the word, so the word must remain valid until the loader has filled it.
    const uint32_t word = kScratch + 4 * i;
    put_u32(word, 0xDEADBEEF);
    put_str(kName + 0x40 * i, names[i]);
    EXPECT_EQ(widget_texture_load(&c, word, kName + 0x40 * i), 1);
    EXPECT_EQ(R32(word), 0u) << "filled later by the loader thread";
    EXPECT_EQ(R32(kDeferredLoadCount), i + 1);
  }
  EXPECT_EQ(load.count(), 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    // Entry i holds the address of the handle word and the formatted name: "start" becomes
    // "fe/start.tpl".
    const uint32_t entry = kWidgetDeferredLoads + deferred_load::kSize * i;
    EXPECT_EQ(R32(entry + deferred_load::kHandleWord), kScratch + 4 * i);
    EXPECT_EQ(get_str(entry + deferred_load::kName), std::string("fe/") + names[i] + ".tpl");
  }
  EXPECT_EQ(R32(kWidgetDeferredLoads + deferred_load::kSize * 3), 0u) << "one entry a call";
}

// The loader thread fills an entry completely before the count covers it.
TEST_F(WidgetTest, TextureLoadRaisesTheCountAfterTheEntryIsWritten) {
  put_u32(kDeferredLoadFlag, 1);
  put_u32(kDeferredLoadCount, 5);
  put_str(kName, "menu");
  uint32_t count_seen = 0;
  // The replacement for the formatter runs in the middle of the load, which makes the order
  // visible: the handle word's address is already in the entry while the count is still 5. If the
  // count rose first, the loader could pick up an entry without a finished name.
  Fake format(crt::format_into_buffer, [&](Ctx* k) {
    count_seen = R32(kDeferredLoadCount);
    EXPECT_EQ(R32(kWidgetDeferredLoads + deferred_load::kSize * 5), kScratch);
    k->r[3] = 0;
  });
  widget_texture_load(&c, kScratch, kName);
  ASSERT_EQ(format.count(), 1u);
  // The name begins 4 bytes into the entry, right after the word that holds the handle's address.
  EXPECT_EQ(format.call(0).arg(0), kWidgetDeferredLoads + deferred_load::kSize * 5 + 4);
  EXPECT_EQ(format.call(0).arg(1), kDeferredLoadNameFormat);
  EXPECT_EQ(format.call(0).arg(2), kName);
  EXPECT_EQ(count_seen, 5u);
  EXPECT_EQ(R32(kDeferredLoadCount), 6u);
}

// ---- Destructors -----------------------------------------------------------------------------
TEST_F(WidgetTest, DestructorsReleaseTheImagesAndFreeOnAPositiveFlag) {
  // normal, highlighted, pressed, spare; the highlighted one is missing. The buttons release
  // them in the order normal, highlighted, spare, pressed.
  const auto images = [] { put_words(kObj + tb::kImageNormal, {11, 0, 13, 14}); };
  // The base class gets the same four images but must release none of them, and its table value 0
  // tells the check to expect the marker unchanged. The two button classes expect the same
  // releases and differ in the table they install.
  widget_destructors::check(
      c, kObj,
      {{[](Ctx* k) { return frontend_widget_destroy.tail(k); }, 0, images, {}},
       {[](Ctx* k) { return widget_a_destroy.tail(k); }, kTextButtonVtable, images, {11, 14, 13}},
       {[](Ctx* k) { return widget_e_destroy.tail(k); },
        kValueButtonVtable,
        images,
        {11, 14, 13}}});
}

// ---- Buttons: update and draw ----------------------------------------------------------------
TEST_F(WidgetTest, ButtonUpdateAdvancesTheClockAndEndsThePressAfterThePeriod) {
  // A press ends when the clock, after adding dt, is more than 0.5 past the press time. With 1.0 +
  // 0.25 - 0.5 = 0.75 it ends; with exactly 0.5 it goes on. A clock that runs back to -1 gives a
  // negative difference, and the button stays pressed.
  struct Case {
    float clock, dt, pressed_at;
    uint8_t pressed, pressed_after;
  } cases[] = {
      {1.0f, 0.25f, 0.5f, 1, 0},   // 0.75 after the press
      {1.0f, 0.0f, 0.5f, 1, 1},    // exactly the period: still pressed
      {0.75f, 0.25f, 0.5f, 1, 1},  // exactly the period after the step
      {0.7f, 0.1f, 0.25f, 1, 0},   // 0.55 after the press
      {0.5f, 0.1f, 0.5f, 1, 1},    // 0.1 after the press
      {10.0f, 5.0f, 0.0f, 0, 0},   // idle stays idle
      {1.0f, -2.0f, 0.0f, 1, 1},   // the clock may go back
  };
  using Update = void (*)(Ctx*, uint32_t, float);
  // Both button kinds run through the same cases. Their fields are written at the text button's
  // offsets, so the two layouts must agree on the press clock, press time and pressed byte.
  const Update updates[] = {[](Ctx* k, uint32_t o, float t) { text_button_update(k, o, t); },
                            [](Ctx* k, uint32_t o, float t) { value_button_update(k, o, t); }};
  for (Update fn : updates) {
    for (const Case& k : cases) {
      put_f32(kObj + tb::kPressClock, k.clock);
      put_f32(kObj + tb::kPressedAt, k.pressed_at);
      put_u8(kObj + tb::kPressed, k.pressed);
      fn(&c, kObj, k.dt);
      // Added in single precision like the stored clock; a sum in double precision could differ in
      // the last bits and fail the exact comparison.
      const float clock = k.clock + k.dt;
      EXPECT_EQ(RF32(kObj + tb::kPressClock), clock) << k.clock << " " << k.dt;
      EXPECT_EQ(R8(kObj + tb::kPressed), k.pressed_after) << k.clock << " " << k.dt;
      EXPECT_EQ(RF32(kObj + tb::kPressedAt), k.pressed_at);
    }
  }
}

TEST_F(WidgetTest, ButtonDrawChoosesTheImageAndMovesTheBoxByTheOffset) {
  // Pressed wins over highlighted: with both set, image 23 is drawn. Edges are truncated toward
  // zero after the offset is added, so -10 - 0.5 = -10.5 gives -10 and 5 - 0.5 = 4.5 gives 4. In
  // the last case 16777217 has no single-precision form and becomes 16777216.
  struct Case {
    uint8_t pressed, highlighted;
    uint32_t image;
    int32_t left, right;
    float offset;
    int32_t x0, x1;
  } cases[] = {
      {0, 0, 21, 10, 90, 0.0f, 10, 90},           {0, 1, 22, 10, 90, 0.0f, 10, 90},
      {1, 0, 23, 10, 90, 0.0f, 10, 90},           {1, 1, 23, 10, 90, 0.0f, 10, 90},
      {0, 0, 21, 10, 90, -0.5f, 9, 89},           {0, 0, 21, 10, 90, 0.5f, 10, 90},
      {0, 0, 21, -10, 5, -0.5f, -10, 4},          {0, 0, 21, 10, 90, 300.75f, 310, 390},
      {0, 0, 21, 16777216, 0, 1.0f, 16777216, 1},  // the sum rounds to single precision
  };
  using Draw = void (*)(Ctx*, uint32_t, float, float);
  const Draw draws[] = {
      [](Ctx* k, uint32_t o, float x, float a) { text_button_draw(k, o, x, a); },
      [](Ctx* k, uint32_t o, float x, float a) { value_button_draw(k, o, x, a); }};
  for (Draw fn : draws) {
    for (const Case& k : cases) {
      put_words(kObj + fw::kLeft, {uint32_t(k.left), uint32_t(k.right), 30, 70});
      // Normal, highlighted, pressed and spare. The spare image 24 is not expected in any case.
      put_words(kObj + tb::kImageNormal, {21, 22, 23, 24});
      put_u8(kObj + tb::kPressed, k.pressed);
      put_u8(kObj + tb::kHighlighted, k.highlighted);
      // Differs from both the 1.0 of SetUp and the 0.25 passed by the caller, so the quad's
      // opacity can only match if it was read from this constant.
      put_f32(kImgWidgetOne, 0.875f);
      Fake quad(widget_quad_draw);
      fn(&c, kObj, k.offset, 0.25f);
      ASSERT_EQ(quad.count(), 1u);
      const FakeCall& q = quad.call(0);
      EXPECT_EQ(q.arg(0), k.image) << int(k.pressed) << int(k.highlighted);
      EXPECT_EQ(int32_t(q.arg(1)), k.x0) << k.left << " " << k.offset;
      EXPECT_EQ(int32_t(q.arg(2)), 30);
      EXPECT_EQ(int32_t(q.arg(3)), k.x1) << k.right << " " << k.offset;
      EXPECT_EQ(int32_t(q.arg(4)), 70);
      EXPECT_EQ(q.farg(0), 0.875) << "the opacity constant, not the caller's f2";
    }
  }
}

// ---- Value button activation -----------------------------------------------------------------
TEST_F(WidgetTest, ValueButtonPostsItsValueForThePressCodes) {
  // The code must equal one of four values exactly; combinations such as 0x3 and 0x1001 are
  // refused. A button whose pressed byte is already set posts nothing, even for 0x1.
  struct Case {
    uint32_t input;
    uint8_t pressed;
    bool posts;
  } cases[] = {
      {0x1, 0, true},  {0x2, 0, true},  {0x800, 0, true},   {0x1000, 0, true}, {0x4, 0, false},
      {0x8, 0, false}, {0x3, 0, false}, {0x1001, 0, false}, {0x0, 0, false},   {0x1, 1, false},
  };
  for (const Case& k : cases) {
    put_u32(kObj + vb::kValue, 42);
    put_u8(kObj + vb::kPressed, k.pressed);
    // A chosen value of 7 with a cleared flag marks the state in which nothing was posted.
    put_u32(kChosenValue, 7);
    put_u8(kValueChosenFlag, 0);
    const std::vector<uint8_t> before = get_bytes(kObj, vb::kSize);
    Fake cue(sound::sound_play_cue_c);
    // Posting does not set the pressed byte, so the second frame posts again and the cue is played
    // twice. Both posts write the same 42.
    for (int n = 0; n < 2; ++n) value_button_activate(&c, kObj, 0, k.input);  // two frames
    EXPECT_EQ(cue.count(), k.posts ? 2u : 0u) << k.input;
    if (k.posts) {
      EXPECT_EQ(cue.call(1).arg(0), kPressCueName);
    }
    EXPECT_EQ(R32(kChosenValue), k.posts ? 42u : 7u) << k.input;
    EXPECT_EQ(R8(kValueChosenFlag), k.posts ? 1u : 0u) << k.input;
    EXPECT_EQ(get_bytes(kObj, vb::kSize), before) << "the button's fields do not change";
  }
}

// ---- Text button activation ------------------------------------------------------------------
class TextButtonTest : public WidgetTest {
 protected:
  // A button leading to screen 4, placed on screen 2 as item 0, a position without a screen
  // action. The button's clock (3.25) and the screen's clock (12.5) differ, so the tests can tell
  // which one a time was taken from.
  void SetUp() override {
    WidgetTest::SetUp();
    put_u32(kObj + fw::kNextScreen, 4);
    put_u32(kObj + fw::kItemIndex, 0);
    put_u8(kObj + tb::kPressed, 0);
    put_f32(kObj + tb::kPressClock, 3.25f);
    put_f32(kObj + tb::kPressedAt, -1.0f);
    put_u32(kCurrentScreenIndex, 2);
    put_f32(screen(2) + msr::kScreenClock, 12.5f);
    put_u32(screen(2) + msr::kRequestedScreen, uint32_t(-1));
  }
  // The value 0x55 fills the argument between the object and the input code; the expected results
  // do not depend on it.
  void activate(uint32_t input) { text_button_activate(&c, kObj, 0x55, input); }
  // These Fakes are members, so they last for the whole test and their counts add up over its
  // activations. Tests therefore compare differences or look at the last call.
  Fake cue{sound::sound_play_cue_c};
  Fake rumble_stop{video::remote_rumble_stop}, roll{math::text_roll_start};
  Fake reset_screen{menu_screen_reset}, reset_defaults{save_reset_defaults};
  Fake check{save_block_records_check}, layout{menu_items_layout};
  Fake collect{save_block_collect_records}, refresh{menu_items_refresh};
  Fake text_setup{frontend_text_setup};
};

TEST_F(TextButtonTest, PressRequestsTheNextScreen) {
  // A press needs an exact press code, a next screen other than -1 and a button not yet pressed.
  // Screen 0 is a valid target. This differs from the image button, which requests -1 as it
  // stands.
  struct Case {
    uint32_t input;
    int32_t next;
    uint8_t pressed;
    bool presses;
  } cases[] = {
      {0x1, 4, 0, true},  {0x2, 4, 0, true},    {0x800, 4, 0, true}, {0x1000, 4, 0, true},
      {0x1, 0, 0, true},  {0x4, 4, 0, false},   {0x20, 4, 0, false}, {0x1, -1, 0, false},
      {0x1, 4, 1, false}, {0x801, 4, 0, false},
  };
  for (const Case& k : cases) {
    // Run again for every case: a press changes the button and the screen record, and the refused
    // cases expect the pending flag and transition time back at zero.
    SetUp();
    put_u32(kObj + fw::kNextScreen, uint32_t(k.next));
    put_u8(kObj + tb::kPressed, k.pressed);
    const size_t cues = cue.count();
    activate(k.input);
    const std::string label = std::to_string(k.input) + " " + std::to_string(k.next);
    EXPECT_EQ(cue.count() - cues, k.presses ? 1u : 0u) << label;
    if (k.presses) {
      EXPECT_EQ(cue.calls().back().arg(0), kPressCueName);
    }
    EXPECT_EQ(R8(kObj + tb::kPressed), k.presses ? 1u : k.pressed) << label;
    // The press time comes from the button's own clock, which the update later compares with the
    // period.
    EXPECT_EQ(RF32(kObj + tb::kPressedAt), k.presses ? 3.25f : -1.0f) << label;
    EXPECT_EQ(R8(screen(2) + msr::kTransitionPending), k.presses ? 1u : 0u) << label;
    EXPECT_EQ(RS32(screen(2) + msr::kRequestedScreen), k.presses ? k.next : -1) << label;
    // The transition time comes from the screen's clock: 12.5 + 0.5 = 13, one press period after
    // the press.
    EXPECT_EQ(RF32(screen(2) + msr::kTransitionTime), k.presses ? 12.5f + 0.5f : 0.0f) << label;
    for (uint32_t other : {1u, 3u})
      EXPECT_EQ(R8(screen(other) + msr::kTransitionPending), 0u) << "only the current screen";
  }
  EXPECT_EQ(rumble_stop.count() + reset_defaults.count() + text_setup.count(), 0u)
      << "no screen action off their positions";
}

TEST_F(TextButtonTest, IntroEndStopsTheRumbleAndResetsTheScreen) {
  // Item 6 of screen 7 is a position with a screen action.
  put_u32(kCurrentScreenIndex, 7);
  put_u32(kObj + fw::kItemIndex, 6);
  put_u32(kObj + fw::kNextScreen, 3);
  put_f32(screen(7) + msr::kScreenClock, 2.0f);
  // The action runs for 0x4 as well, which is not a press code. That code goes first because the
  // record is not cleared in between, and the expected requested screen of 0 holds only until 0x1
  // has pressed.
  for (uint32_t input : {0x4u, 0x1u}) {
    fake_call_order().clear();
    put_u8(kIntroPhaseActive, 0);
    activate(input);
    const bool press = input == 0x1;
    // The action comes before the press. Since menu_screen_reset works on the same record that the
    // press writes its request into, the opposite order could wipe the request.
    std::vector<uint32_t> order = {video::remote_rumble_stop, math::text_roll_start,
                                   menu_screen_reset};
    if (press) order.push_back(sound::sound_play_cue_c);
    EXPECT_EQ(fake_call_order(), order) << input;
    EXPECT_EQ(R8(kIntroPhaseActive), 1u);
    // The reset gets the record's address and also its byte offset in the table, 7 times the
    // record size.
    EXPECT_EQ(reset_screen.calls().back().arg(0), screen(7));
    EXPECT_EQ(reset_screen.calls().back().arg(1), msr::kSize * 7);
    EXPECT_EQ(R8(screen(7) + msr::kTransitionPending), press ? 1u : 0u);
    EXPECT_EQ(RS32(screen(7) + msr::kRequestedScreen), press ? 3 : 0);
  }
  // The same item on another screen, another item on this screen: no action.
  for (auto [s, item] : {std::pair{6u, 6u}, std::pair{7u, 5u}}) {
    // Screen and item must both match: screen 6 with item 6 and screen 7 with item 5 leave the
    // rumble count unchanged.
    put_u32(kCurrentScreenIndex, s);
    put_u32(kObj + fw::kItemIndex, item);
    const size_t before = rumble_stop.count();
    activate(0x4);
    EXPECT_EQ(rumble_stop.count(), before) << s << " " << item;
  }
}

TEST_F(TextButtonTest, SaveScreenItemStartsTheSavePhaseWhenSavingIsEnabled) {
  put_u32(kCurrentScreenIndex, 10);
  put_u32(kObj + fw::kItemIndex, 5);
  // With saving disabled neither the text setup nor the phase flag may change. The expected
  // difference in calls equals `enabled` itself, 0 or 1.
  for (uint32_t enabled : {0u, 1u}) {
    put_u32(kSavingEnabled, enabled);
    put_u8(kSavePhaseActive, 0);
    const size_t before = text_setup.count();
    activate(0x4);
    EXPECT_EQ(text_setup.count() - before, enabled) << enabled;
    EXPECT_EQ(R8(kSavePhaseActive), enabled) << enabled;
  }
  put_u32(kObj + fw::kItemIndex, 4);
  // The code 0x1 does press this button, yet the text setup count stays at the one call made
  // above, since item 4 has no action.
  activate(0x1);
  EXPECT_EQ(text_setup.count(), 1u) << "another item of the screen";
}

TEST_F(TextButtonTest, ResetScreenItemResetsTheSaveDataAndTheSettingsSelectors) {
  // Screens 12 and 14 are both of the settings kind: the first one's selectors are set.
  const uint32_t selectors[2] = {0x80540000, 0x80541000};
  // Both screens get eight selectors, 0x100 bytes apart, each showing 9. A 9 left after the reset
  // marks a selector that was not written.
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t rec = screen(12 + 2 * i);
    put_u32(rec + msr::kScreenKind, uint32_t(kSettingsScreenKind));
    for (uint32_t slot = 0; slot < 8; ++slot) {
      const uint32_t w = selectors[i] + 0x100 * slot;
      put_u32(rec + msr::kItemSlots + 4 * slot, w);
      put_u32(w + option_widget::kValueIndex, 9);
    }
  }
  // Three different sources: settings A and B are read from the save block, setting_c from its
  // live word.
  put_u32(kSaveBlock + save_block::kSettingA, 2);
  put_u32(kSaveBlock + save_block::kSettingB, 3);
  put_u32(kSettingCLive, 1);
  put_u32(kCurrentScreenIndex, 16);
  put_u32(kObj + fw::kItemIndex, 3);
  // With no next screen the button cannot be pressed, so the recorded calls are those of the
  // action alone.
  put_u32(kObj + fw::kNextScreen, uint32_t(-1));
  for (uint32_t enabled : {0u, 1u}) {
    fake_call_order().clear();
    put_u32(kSavingEnabled, enabled);
    put_u8(kSavePhaseActive, 0);
    put_u8(kAllUnlockedFlag, 1);
    put_u32(kScreenParamA, 5);
    put_u32(kScreenParamB, 6);
    // The block is reset before the selectors read it.
    reset_defaults.body([](Ctx*) { put_u32(kSaveBlock + save_block::kSettingB, 1); });
    activate(0x1);
    // The records are checked after the defaults are back, and the layout and refresh calls take
    // their data from the save block, so they have to follow the reset. With saving enabled, two
    // text setups come last.
    std::vector<uint32_t> order = {save_reset_defaults, save_block_records_check, menu_items_layout,
                                   save_block_collect_records, menu_items_refresh};
    if (enabled) order.insert(order.end(), {frontend_text_setup, frontend_text_setup});
    EXPECT_EQ(fake_call_order(), order) << "no cue: the button leads nowhere";
    EXPECT_EQ(R8(kAllUnlockedFlag), 0u);
    EXPECT_EQ(RS32(kScreenParamA), -1);
    EXPECT_EQ(RS32(kScreenParamB), -1);
    EXPECT_EQ(layout.calls().back().arg(0), kSaveBlock + save_block::kEntryStatus);
    EXPECT_EQ(refresh.calls().back().arg(0), kSaveBlock + save_block::kUnlockFlags);
    EXPECT_EQ(R8(kSavePhaseActive), enabled);
    EXPECT_EQ(R8(kObj + tb::kPressed), 0u);
    for (uint32_t slot = 0; slot < 8; ++slot) {
      // Slot A shows the 2 from the block. Slot B shows 1, the value written by the replaced
      // reset, not the 3 from before it, which proves the order. Slot C shows the live word's 1.
      // The other five slots keep 9.
      const uint32_t want = slot == kSettingASlot   ? 2
                            : slot == kSettingBSlot ? 1
                            : slot == kSettingCSlot ? 1
                                                    : 9;
      EXPECT_EQ(R32(selectors[0] + 0x100 * slot + option_widget::kValueIndex), want) << slot;
      // The search stops at the first settings screen, so screen 14 keeps 9 in all its slots
      // although it is of the same kind.
      EXPECT_EQ(R32(selectors[1] + 0x100 * slot + option_widget::kValueIndex), 9u) << slot;
    }
  }
}

// Without a settings screen, or with empty selector slots (a write through one would fault at
// the bottom of the address space), the rest of the reset still runs.
TEST_F(TextButtonTest, ResetWithoutSettingsSelectorsStillResetsTheSaveData) {
  put_u32(kCurrentScreenIndex, 16);
  put_u32(kObj + fw::kItemIndex, 3);
  put_u32(kSaveBlock + save_block::kSettingA, 2);
  for (bool with_screen : {false, true}) {
    fake_call_order().clear();
    // In the second round screen 5 is a settings screen, but its item slots were never filled and
    // hold 0. The reset has to test each slot before writing through it.
    put_u32(screen(5) + msr::kScreenKind, with_screen ? uint32_t(kSettingsScreenKind) : 0u);
    activate(0x4);
    // The same five calls in both rounds: the missing selectors do not cut the sequence short.
    EXPECT_EQ(
        fake_call_order(),
        (std::vector<uint32_t>{save_reset_defaults, save_block_records_check, menu_items_layout,
                               save_block_collect_records, menu_items_refresh}))
        << with_screen;
  }
}

// The search for the settings screen covers all 17 records, and only a screen of that kind has
// its selectors set: the last record's, when it is one, and none without one.
TEST_F(TextButtonTest, ResetSetsTheLastRecordsSelectorOnlyWhenItIsTheSettingsScreen) {
  // Index kMenuScreenCount - 1 is the last valid record. A search that stops one short would miss
  // it, and one that runs one too far would find the record past the table.
  const uint32_t last = screen(kMenuScreenCount - 1), selector = 0x80540000;
  put_u32(last + msr::kItemSlots + 4 * kSettingASlot, selector);
  // The record past the table is of the settings kind: it is never taken for the screen.
  const uint32_t past = screen(kMenuScreenCount), past_selector = 0x80540100;
  put_u32(past + msr::kScreenKind, uint32_t(kSettingsScreenKind));
  put_u32(past + msr::kItemSlots + 4 * kSettingASlot, past_selector);
  put_u32(kCurrentScreenIndex, uint32_t(kResetScreen));
  put_u32(kObj + fw::kItemIndex, uint32_t(kResetItem));
  put_u32(kSaveBlock + save_block::kSettingA, 2);
  // The first round has no settings screen inside the table, the second has one in the last
  // record. Going from false to true shows that the kind, not the position, decides.
  for (bool settings : {false, true}) {
    put_u32(selector + option_widget::kValueIndex, 9);
    put_u32(past_selector + option_widget::kValueIndex, 9);
    put_u32(last + msr::kScreenKind, settings ? uint32_t(kSettingsScreenKind) : 0u);
    activate(0x4);
    // Setting A is 2 in the save block, so the selector changes from 9 to 2 only in the second
    // round.
    EXPECT_EQ(R32(selector + option_widget::kValueIndex), settings ? 2u : 9u) << settings;
    EXPECT_EQ(R32(past_selector + option_widget::kValueIndex), 9u) << settings;
  }
}
}  // namespace
