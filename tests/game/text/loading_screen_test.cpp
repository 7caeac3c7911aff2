/*
 * Runs the loading screen routines on a record placed in guest memory and compares the record, the
 * faked calls and the recorded GX stream with expected values. LoadingScreenTest seeds the
 * constants the routines read. LayoutTest adds a faked layout that copies its source, and
 * LoadingDrawTest fills a whole record and fakes the frame, overlay and text calls. Values reach
 * the fakes through the guest registers, and calls and draws pile up during a test, so several
 * tests note a count first and look only at what comes after it. Each derived SetUp runs its base
 * first.
 */
#include "game/text/loading_screen.h"

#include <string>
#include <vector>

#include "game/flow/main_module.h"
#include "game/system/memory.h"
#include "game/text/bitmap_text.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/game/draw2d/screen_setup_calls.h"
#include "tests/support/guest_test.h"

namespace {
namespace ls = text::loading_screen_record;

constexpr uint32_t kRec = 0x80500000;
constexpr uint32_t kText = 0x80510000;
constexpr uint32_t kScratch = 0x80520000;

// Neither helper checks its index: line(5) is simply the address after the last line, so the range
// tests have to come from the code under test.
uint32_t line(uint32_t i) { return kRec + ls::kLines + ls::kLineSize * i; }
uint32_t font_word(uint32_t i) { return kRec + ls::kFonts + 4 * i; }

class LoadingScreenTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The expectations below rest on these numbers: 0.75 becomes both scales, 640 by 480 is the
    // size of the black quad, and 10 is the far plane of its projection. Change them together.
    put_f32(text::kBtOrigin, 0.0f);
    put_f32(text::kBtDefaultScale, 0.75f);
    put_f32(text::kBtTextScale, 1.0f);
    put_f32(text::kBtViewBottom, 480.0f);
    put_f32(text::kBtViewRight, 640.0f);
    put_f32(text::kBtFar, 10.0f);
    put_floats(text::kLoadingCameraEye, {0.0f, 0.0f, 5.0f});
    put_floats(text::kLoadingCameraUp, {0.0f, 1.0f, 0.0f});
    put_str(text::kLoadingFontName, "font");
  }
};

// ---- Set-up and lines -------------------------------------------------------------------------
TEST_F(LoadingScreenTest, FontsInitMakesFiveFontsAndClearsTheLines) {
  // A fill of 0xAA tells a word that was cleared from one that was never written, which zeroed
  // memory could not show.
  put_bytes(kRec, std::vector<uint8_t>(ls::kSize, 0xAA));
  // The zero stands for a failed allocation. It is second, so the loop has to carry on past a
  // failure instead of stopping there.
  const uint32_t blocks[5] = {0x80600000, 0, 0x80600020, 0x80600040, 0x80600060};
  size_t next = 0;
  Fake alloc(sys::mem_alloc, [&](Ctx* k) { k->r[3] = blocks[next++]; });
  Fake select(text::font_select, [](Ctx* k) { k->r[3] = 0x12345678; });  // its answer is not kept
  EXPECT_EQ(text::fonts_init(&c, kRec), kRec);
  ASSERT_EQ(alloc.count(), 5u);
  for (const FakeCall& call : alloc.calls()) {
    EXPECT_EQ(call.arg(0), 8u);
    EXPECT_EQ(call.arg(1), 4u);
  }
  ASSERT_EQ(select.count(), 4u) << "no font for the failed allocation";
  // Language 1 is missing because its allocation failed. The language follows the font's index,
  // not the number of fonts made: the second select call gets language 2 and block 0x80600020.
  const uint32_t want_language[4] = {0, 2, 3, 4};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(select.call(i).arg(0), blocks[want_language[i]]);
    EXPECT_EQ(select.call(i).arg(1), text::kLoadingFontName);
    EXPECT_EQ(select.call(i).arg(2), want_language[i]);
  }
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(R32(font_word(i)), blocks[i]) << i;
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(get_bytes(line(i), ls::kLineSize), std::vector<uint8_t>(ls::kLineSize, 0)) << i;
  EXPECT_EQ(R32(kRec + ls::kUnused), 0u);
  EXPECT_EQ(R32(kRec + ls::kCentre), 0u);
  EXPECT_EQ(RF32(kRec + ls::kScaleX), 0.75f);
  EXPECT_EQ(RF32(kRec + ls::kScaleY), 0.75f);
  EXPECT_EQ(get_bytes(kRec + ls::kLineX, 40), std::vector<uint8_t>(40, 0xAA)) << "positions kept";
}

// Gives the five lines distinct font addresses 0x20 apart, so that a layout with another line's
// font shows up in the first argument.
class LayoutTest : public LoadingScreenTest {
 protected:
  void SetUp() override {
    LoadingScreenTest::SetUp();
    for (uint32_t i = 0; i < 5; ++i) put_u32(font_word(i), 0x80600000 + 0x20 * i);
    // The layout copies its source (no line needs wrapping in these texts).
    layout.body([](Ctx* k) {
      // r4 is the destination and r5 the source, the second and third integer arguments. Copying
      // lets a test read in the record what the layout was given.
      const std::string s = get_str(k->r[5], 100000);
      put_str(k->r[4], s);
    });
  }
  Fake layout{text::text_layout};
};

TEST_F(LayoutTest, LaysTheTextOutIntoItsLine) {
  struct Case {
    uint32_t line;
    int32_t x, y;
    // The cases take the first and the last line, a negative x that must survive as a signed word,
    // and a flag of 3 that must be stored as given and not reduced to 1.
    uint32_t centre;
  } cases[] = {{0, 320, 100, 1}, {4, 290, 220, 0}, {2, -5, 7, 3}};
  for (const Case& k : cases) {
    put_str(kText, "LOADING");
    const size_t before = layout.count();
    text::text_layout_string(&c, kRec, kText, k.x, k.y, k.line, k.centre);
    ASSERT_EQ(layout.count(), before + 1);
    const FakeCall& call = layout.calls().back();
    EXPECT_EQ(call.arg(0), 0x80600000 + 0x20 * k.line) << "the line's own font";
    EXPECT_EQ(call.arg(1), line(k.line));
    EXPECT_EQ(call.arg(2), kText);
    EXPECT_EQ(call.arg(3), 35u);
    EXPECT_EQ(call.arg(4), 0xFFFFFFFFu) << "no width limit";
    EXPECT_EQ(call.farg(0), 1.0);
    EXPECT_EQ(call.farg(1), 0.0);
    EXPECT_EQ(get_str(line(k.line)), "LOADING");
    EXPECT_EQ(RS32(kRec + ls::kLineX + 4 * k.line), k.x);
    EXPECT_EQ(RS32(kRec + ls::kLineY + 4 * k.line), k.y);
    EXPECT_EQ(R32(kRec + ls::kCentre), k.centre) << "one flag for all lines";
  }
}

TEST_F(LayoutTest, ATextLongerThanTheLineIsCutToFit) {
  // A marker in a neighbouring font word, to show an overrun that goes beyond the lines.
  put_u32(font_word(1), 0xF0F0F0F0);
  const std::string long_text(700, 'x');
  put_str(kText, long_text);
  text::text_layout_string(&c, kRec, kText, 1, 2, 0, 0);
  ASSERT_EQ(layout.count(), 1u);
  // Of the 700 characters 511 remain, since the terminator needs the last byte of the line.
  EXPECT_EQ(get_str(line(0), 1000), std::string(511, 'x'));
  EXPECT_EQ(R8(line(1)), 0u) << "the next line is not reached";
  EXPECT_EQ(R32(font_word(1)), 0xF0F0F0F0u);
  EXPECT_EQ(get_str(kText, 1000), long_text) << "the caller's text is left as it was";
  // Up to 511 characters the layout works on the caller's text itself.
  put_str(kText, std::string(511, 'y'));
  text::text_layout_string(&c, kRec, kText, 1, 2, 0, 0);
  EXPECT_EQ(layout.calls().back().arg(2), kText);
  EXPECT_EQ(get_str(line(0), 1000), std::string(511, 'y'));
  // At 512, one more than fits, it is cut again.
  put_str(kText, std::string(512, 'z'));
  text::text_layout_string(&c, kRec, kText, 1, 2, 0, 0);
  // A cut text has to come from another buffer, because shortening it in place would change the
  // caller's string.
  EXPECT_NE(layout.calls().back().arg(2), kText);
  EXPECT_EQ(get_str(line(0), 1000), std::string(511, 'z'));
}

TEST_F(LayoutTest, ALineOutsideTheRecordIsIgnored) {
  const std::vector<uint8_t> before = get_bytes(kRec, ls::kSize);
  put_str(kText, "text");
  text::text_layout_string(&c, kRec, kText, 1, 2, 5, 1);
  // As a signed number this is -1, which a signed test for less than 5 would let through.
  text::text_layout_string(&c, kRec, kText, 1, 2, 0xFFFFFFFF, 1);
  EXPECT_EQ(layout.count(), 0u);
  EXPECT_EQ(get_bytes(kRec, ls::kSize), before);
}

TEST_F(LoadingScreenTest, SetValueChoosesTheShownLine) {
  text::loading_screen_set_value(&c, kRec, 3);
  EXPECT_EQ(R32(kRec + ls::kShownLine), 3u);
}

// ---- Drawing -----------------------------------------------------------------------------------
std::vector<GatherWrite> black_quad(float right, float bottom, float one) {
  // Builds the expected vertex stream in write order, each value with its size in bytes. A vertex
  // is three position floats, four colour bytes and two texture coordinate floats, so nine writes,
  // and the quad has 36.
  std::vector<GatherWrite> w;
  auto v = [&](float x, float y, float s, float t) {
    for (float f : {x, y, 0.0f}) w.push_back({f32_bits(f), 4});
    for (uint32_t b : {0u, 0u, 0u, 255u}) w.push_back({b, 1});
    for (float f : {s, t}) w.push_back({f32_bits(f), 4});
  };
  v(0, 0, 0, 0);
  v(right, 0, one, 0);
  v(right, bottom, one, one);
  v(0, bottom, 0, one);
  return w;
}

TEST_F(LoadingScreenTest, QuadsDrawOneOpaqueBlackQuadInTheCallersState) {
  // Recognisable values set beforehand, so that a blend or TEV change made by the routine would be
  // seen.
  hle_GXSetBlendMode(1, 4, 5, 0);
  hle_GXSetTevOrder(0, 1, 2, 3);
  const size_t first = gx_calls().size();
  text::loading_screen_draw_quads(&c);
  std::vector<std::string> names;
  for (size_t i = first; i < gx_calls().size(); ++i) names.push_back(gx_calls()[i].name);
  EXPECT_EQ(names, draw2d_test::joined({draw2d_test::colour_quad_format_calls(), {"GXBegin"}}));
  const GxDraw& d = gx_draws().back();
  EXPECT_EQ(d.primitive, kGxQuads);
  EXPECT_EQ(d.words, black_quad(640.0f, 480.0f, 1.0f));
  EXPECT_TRUE(d.complete());
  EXPECT_EQ(d.state.num_tex_gens, 0u);
  EXPECT_EQ(d.state.blend, (GxBlend{1, 4, 5, 0})) << "the blend mode is the caller's";
  EXPECT_EQ(gx_state().tev[0].tex_coord, 1u) << "so is the TEV order";
}

class LoadingDrawTest : public LoadingScreenTest {
 protected:
  void SetUp() override {
    LoadingScreenTest::SetUp();
    for (uint32_t i = 0; i < 5; ++i) {
      put_u32(font_word(i), 0x80600000 + 0x20 * i);
      put_str(line(i), "line " + std::to_string(i));
      put_u32(kRec + ls::kLineX + 4 * i, uint32_t(100 + i));
      put_u32(kRec + ls::kLineY + 4 * i, uint32_t(int32_t(-50 - int32_t(i))));
    }
    // Neither 0 nor 1, so the draw test can tell a flag turned into 1 from one passed through.
    put_u32(kRec + ls::kCentre, 2);
    put_floats(kRec + ls::kScaleX, {0.5f, 0.25f});
    put_u32(kRec + ls::kShownLine, 3);
    // The first eight integer arguments travel in r3 to r10 and the ninth on the stack at r1 + 8.
    // It must be read during the call, while that stack frame still holds it.
    draw.body([this](Ctx* k) { ninth.push_back(R32(k->r[1] + 8)); });
    // The frame's projection, to be restored.
    put_floats(kScratch, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    hle_GXSetProjectionv(kScratch);
    hle_GXSetBlendMode(1, 4, 5, 0);
  }
  Fake begin{video::frame_begin}, end{video::frame_end}, draw{text::text_draw},
      overlay{video::overlay_object_draw};
  std::vector<uint32_t> ninth;
};

TEST_F(LoadingDrawTest, DrawsTheShownLineOverTheBlackQuadInOneFrame) {
  const size_t first_call = gx_calls().size();
  text::loading_screen_draw(&c, kRec);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{video::frame_begin, text::text_draw, video::frame_end}));
  EXPECT_EQ(overlay.count(), 0u);
  ASSERT_EQ(draw.count(), 1u);
  const FakeCall& t = draw.call(0);
  EXPECT_EQ(t.arg(0), 0x80600060u);
  EXPECT_EQ(t.arg(1), line(3));
  EXPECT_EQ(t.arg(2), 1u) << "centred: the flag is non-zero";
  EXPECT_EQ(t.arg(3), 0u);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(t.arg(i), 255u);
  EXPECT_EQ(t.farg(0), 103.0);
  EXPECT_EQ(t.farg(1), -53.0);
  EXPECT_EQ(t.farg(2), 0.0);
  EXPECT_EQ(t.farg(3), 0.5);
  EXPECT_EQ(t.farg(4), 0.25);
  EXPECT_EQ(t.farg(5), 0.0);
  // The ninth argument is an address inside the record, not the value of the word there.
  EXPECT_EQ(ninth, (std::vector<uint32_t>{kRec + ls::kUnused}));

  // The black quad under an orthographic projection of the loading screen's box and camera.
  const GxDraw& quad = gx_draws().back();
  EXPECT_EQ(quad.words, black_quad(640.0f, 480.0f, 1.0f));
  EXPECT_EQ(quad.state.proj_type, 1u);
  // Depth comparison and depth writes are both off for the quad, so it covers the screen whatever
  // the depth buffer holds and leaves that buffer alone.
  EXPECT_EQ(quad.state.z, (GxZMode{0, 7, 0}));
  put_floats(kScratch + 0x100, {0.0f, 0.0f, 0.0f});
  hle_C_MTXLookAt(kScratch + 0x200, text::kLoadingCameraEye, text::kLoadingCameraUp,
                  kScratch + 0x100);
  // The guest matrix is stored by rows of four floats, 16 bytes a row: element [2][3] lies at 32 +
  // 12 = 44 bytes from its start.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(quad.state.pos_mtx.mtx.m[r][k], RF32(kScratch + 0x200 + 16 * r + 4 * k));
  std::vector<std::string> names;
  for (size_t i = first_call; i < gx_calls().size(); ++i) names.push_back(gx_calls()[i].name);
  // Stops the test before the slices of the first five and last three names could run outside the
  // list.
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"GXGetProjectionv", "GXSetZMode", "GXSetProjection",
                                      "GXLoadPosMtxImm", "GXSetZMode"}));
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"GXSetZMode", "GXSetBlendMode", "GXSetProjectionv"}));
  EXPECT_EQ(gx_state().z, (GxZMode{1, 3, 1}));
  EXPECT_EQ(gx_state().blend, (GxBlend{1, 1, 0, 0}));
  EXPECT_EQ(gx_state().proj_type, 0u) << "the frame's projection is back";
  // The first of the seven seeded floats is the projection type, so proj[0] is the second one,
  // 1.0.
  EXPECT_EQ(gx_state().proj[0], 1.0f);

  // The projection the quad saw is the box from the image's constants.
  const GxDrawState seen = quad.state;
  // The reference matrix goes through the same GX call, so both sides are packed alike. This
  // overwrites the current projection, so it has to follow the checks that the frame's projection
  // was restored.
  hle_C_MTXOrtho(kScratch + 0x300, 0.0f, 480.0f, 0.0f, 640.0f, 1.0f, 10.0f);
  hle_GXSetProjection(kScratch + 0x300, 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(seen.proj[i], gx_state().proj[i]) << i;
}

TEST_F(LoadingDrawTest, TheOverlayComesBetweenTheQuadAndTheText) {
  put_u8(video::kOverlayVisible, 1);
  put_u32(kRec + ls::kCentre, 0);
  // The check runs inside the fake because only the state at the moment of the call proves the
  // order; after the draw returns, the quad would be there either way.
  overlay.body([](Ctx*) { EXPECT_FALSE(gx_draws().empty()) << "after the black quad"; });
  text::loading_screen_draw(&c, kRec);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{video::frame_begin, video::overlay_object_draw, text::text_draw,
                                   video::frame_end}));
  EXPECT_EQ(draw.call(0).arg(2), 0u) << "not centred";
}

TEST_F(LoadingDrawTest, AResetRequestDrawsNothingButKeepsTheFrame) {
  put_u8(flow::kResetRequest, 1);
  // With the overlay visible as well, its absence from the calls can only be due to the reset
  // request.
  put_u8(video::kOverlayVisible, 1);
  const size_t draws = gx_draws().size(), first = gx_calls().size();
  text::loading_screen_draw(&c, kRec);
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{video::frame_begin, video::frame_end}));
  EXPECT_EQ(gx_draws().size(), draws);
  std::vector<std::string> names;
  for (size_t i = first; i < gx_calls().size(); ++i) names.push_back(gx_calls()[i].name);
  // The projection is still saved and restored and the blend mode still set, but the depth mode
  // and the quad's camera are never touched.
  EXPECT_EQ(names,
            (std::vector<std::string>{"GXGetProjectionv", "GXSetBlendMode", "GXSetProjectionv"}));
  EXPECT_EQ(gx_state().blend, (GxBlend{1, 1, 0, 0}));
}

TEST_F(LoadingDrawTest, ALineWithoutAFontOrOutsideTheRecordDrawsNoText) {
  // The word after the five fonts is not a sixth one, even when it is not 0.
  put_u32(kRec + ls::kFonts + 4 * ls::kLineCount, 0x80600000);
  // 5 would pick the planted word after the fonts, 0xFFFFFFFF would wrap round to the word before
  // them, and 1 is a valid line whose font is 0.
  for (uint32_t shown : {5u, 0xFFFFFFFFu, 1u}) {
    put_u32(font_word(1), 0);
    put_u32(kRec + ls::kShownLine, shown);
    const size_t draws = gx_draws().size();
    text::loading_screen_draw(&c, kRec);
    // This count runs over all rounds, so it must stay 0, whereas the quad is counted afresh in
    // each round.
    EXPECT_EQ(draw.count(), 0u) << shown;
    EXPECT_EQ(gx_draws().size(), draws + 1) << "the black quad is still drawn";
  }
  EXPECT_EQ(end.count(), 3u);
}
}  // namespace
