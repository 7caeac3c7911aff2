/*
 * Tests the selection scene: its enter, update and exit hooks and the routines that draw its
 * screen, zoom and text panel, with the calls they make recorded by fakes. The phase word
 * kScene4State ties them together. Enter sets it to 2, the update moves on to 3 after a choice or
 * to 4 for a preset, completion routines bring it to 4, 5 and 6, and exit puts it back to 0. The
 * choice itself is in selector A, the column, and selector B, the row, where -1 means none and
 * column 0 is the extra entry. Four fixtures each set up the constants for one part.
 */
#include "game/scenes/select_scene.h"

#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/attract.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_frame.h"
#include "game/flow/view_setup.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/play/session.h"
#include "game/play/session_start.h"
#include "game/scenes/page_set_loader.h"
#include "game/scenes/ranking_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
using namespace scenes;
namespace gr = flow::game_record;

// Sets up the text panel and the state routines. The timer's reset value is 1.25 rather than 0, so
// a restarted timer cannot be mistaken for one that was merely cleared.
class SelectSceneTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kScene4TimerReset, 1.25f);
    put_str(kScene4PanelText0, "first");
    put_str(kScene4PanelText1, "second");
    put_str(kScene4PanelText2, "third");
    put_str(kScene4PanelTextLast, "last");
    // The x positions are used as they are, while the y positions are scaled: the second line
    // comes out at x 20 and y (100 + 40) x 2, which is 280.
    put_floats(kScene4PanelLineX, {10.0f, 20.0f, 30.0f});
    put_f32(kScene4PanelLineY, 100.0f);
    put_f32(kScene4PanelLineStep, 40.0f);
    put_f32(kScene4PanelLastX, 50.0f);
    put_f32(kScene4PanelLastY, 400.0f);
    put_f32(kScene4PanelLastScale, 0.75f);
    put_f32(kScene4BlinkStart, 1.0f);
    put_f32(kScene4BlinkPeriod, 0.5f);
    put_f32(kScene4BlinkOn, 0.25f);
    // For the panel this word is the scale of the line heights, and the next one is the level of
    // its quad, which arrives as 128 after truncation.
    put_f32(flow::kViewWidth, 2.0f);
    put_f32(flow::kViewHeight, 128.7f);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
  }
};

// The selectors are stored as given, including negative values and ones far outside the grid, so a
// caller has to pass a valid pair. Each call also sets the phase to 2 and marks the mode as
// chosen, which the update later treats as a preset.
TEST_F(SelectSceneTest, SetModeStoresSelectorsUnchecked) {
  const int32_t cases[][2] = {{0, 0}, {3, 2}, {-1, -1}, {1000, -7}};
  for (const auto& k : cases) {
    put_u32(kScene4State, 9);
    put_u8(kScene4ModeChosen, 0);
    game_record_set_mode(&c, k[0], k[1]);
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), k[0]);
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), k[1]);
    EXPECT_EQ(R32(kScene4State), 2u);
    EXPECT_EQ(R8(kScene4ModeChosen), 1u);
  }
}

// These are the routines given to the screen transitions. They make the phase change that the
// update leaves to them: 4 and 5 restart the timer, while 6 starts the stopwatch that times the
// loading.
TEST_F(SelectSceneTest, CompletionRoutinesEnterTheirStates) {
  Fake clock(sys::clock_now);
  put_f32(kScene4Timer, 9.0f);
  scene4_enter_state4(&c);
  EXPECT_EQ(R32(kScene4State), 4u);
  EXPECT_EQ(RF32(kScene4Timer), 1.25f);
  put_f32(kScene4Timer, 9.0f);
  scene4_enter_state5(&c);
  EXPECT_EQ(R32(kScene4State), 5u);
  EXPECT_EQ(RF32(kScene4Timer), 1.25f);
  put_f32(kScene4Timer, 9.0f);
  // Shows that the first two routines left the stopwatch alone, so the single call counted below
  // must come from the third.
  EXPECT_EQ(clock.count(), 0u);
  scene4_enter_state6(&c);
  EXPECT_EQ(R32(kScene4State), 6u);
  EXPECT_EQ(RF32(kScene4Timer), 9.0f);  // state 6 keeps the timer and starts the stopwatch
  ASSERT_EQ(clock.count(), 1u);
  EXPECT_EQ(clock.call(0).arg(0), kScene4Stopwatch);
}

TEST_F(SelectSceneTest, PanelDrawsItsLinesInOrder) {
  std::vector<std::string> texts;
  // The text is read during the call, since the argument points to a copy on the guest stack that
  // is gone once the panel returns.
  Fake printf_b(text::screen_printf_b, [&](Ctx* k) { texts.push_back(get_str(k->r[6])); });
  Fake printf_a(text::screen_printf), quad(draw2d::quad2d_add_colour);
  Fake composite(draw2d::quad2d_add_composite);
  // With no texture in the panel record there is no quad, and in a phase other than 2 there is no
  // blinking element, but the four text lines are still drawn.
  put_u32(kScene4Panel, 0);
  put_u32(kScene4State, 1);
  scene4_text_panel_draw(&c);
  EXPECT_EQ(quad.count(), 0u);
  EXPECT_EQ(composite.count(), 0u);
  ASSERT_EQ(printf_b.count(), 3u);
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third"}));
  const float y[3] = {200.0f, 280.0f, 360.0f};  // (100 + 40 i) x the scale 2
  for (int i = 0; i < 3; ++i) {
    const FakeCall& k = printf_b.call(size_t(i));
    EXPECT_EQ(k.arg(0), 4u);
    EXPECT_NE(k.arg(3), kScene4PanelText0 + 0u);  // a copy, not the image text
    EXPECT_EQ(float(k.farg(0)), 10.0f * float(i + 1));
    EXPECT_EQ(float(k.farg(1)), y[i]);
  }
  ASSERT_EQ(printf_a.count(), 1u);
  EXPECT_EQ(printf_a.call(0).arg(0), 4u);
  EXPECT_EQ(printf_a.call(0).arg(3), kScene4PanelTextLast);
  EXPECT_EQ(float(printf_a.call(0).farg(0)), 50.0f);
  EXPECT_EQ(float(printf_a.call(0).farg(1)), 400.0f);
  EXPECT_EQ(float(printf_a.call(0).farg(2)), 0.75f);
  // The caller's stack is as it was.
  EXPECT_EQ(c.r[1], kTestStackTop);
}

TEST_F(SelectSceneTest, PanelQuadWhenItsRecordHoldsATexture) {
  Fake printf_b(text::screen_printf_b), printf_a(text::screen_printf);
  uint32_t level = 0;
  // The first eight integer arguments travel in r3 to r10. The rest lie on the caller's stack, the
  // ninth at r1 + 8 and the tenth at r1 + 12, so the level has to be fetched from memory while the
  // call runs.
  Fake quad(draw2d::quad2d_add_colour, [&](Ctx* k) { level = R32(k->r[1] + 12); });
  put_u32(kScene4Panel, 0x1234);
  put_u32(kScene4State, 0);
  scene4_text_panel_draw(&c);
  ASSERT_EQ(quad.count(), 1u);
  EXPECT_EQ(quad.call(0).arg(4), 0x1234u);
  // The quad covers the view in pixels, taken from the integer size words and not from the two
  // floats, which serve other purposes in this fixture.
  EXPECT_EQ(quad.call(0).arg(2), 640u);
  EXPECT_EQ(quad.call(0).arg(3), 480u);
  EXPECT_EQ(level, 128u);  // the fade value truncated
}

TEST_F(SelectSceneTest, BlinkingElementOnlyInState2AndItsOnTime) {
  Fake printf_b(text::screen_printf_b), printf_a(text::screen_printf);
  Fake quad(draw2d::quad2d_add_colour);
  put_u32(kScene4Panel, 0x1234);
  put_u32(kScene4Panel + scene4_panel::kValue, 77);
  struct Case {
    uint32_t state;
    double elapsed;
    bool shown;
  };
  // At 1.25 the on time of the first period has just ended.
  const Case cases[] = {{2, 0.0, true},   {2, 0.99, true}, {2, 1.1, true},
                        {2, 1.25, false}, {2, 1.3, false}, {2, 1.6, true},
                        {2, 1.8, false},  {5, 0.0, false}, {6, 1.1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.state << " " << k.elapsed);
    // Built anew for each case, so call(0) is this case's own call and not one from an earlier
    // row.
    Fake watch(sys::stopwatch_elapsed);
    watch.returns_float(k.elapsed);
    Fake composite(draw2d::quad2d_add_composite);
    put_u32(kScene4State, k.state);
    scene4_text_panel_draw(&c);
    ASSERT_EQ(composite.count(), k.shown ? 1u : 0u);
    if (k.shown) {
      EXPECT_EQ(watch.call(0).arg(0), kScene4Stopwatch);
      EXPECT_EQ(composite.call(0).arg(0), 77u);
      EXPECT_EQ(composite.call(0).arg(1), 0x1234u);
      EXPECT_EQ(composite.call(0).arg(2), 2u);
      EXPECT_EQ(composite.call(0).arg(3), 0u);
    }
  }
  // Without an on time the element shows only before the blink start, not at it.
  put_f32(kScene4BlinkOn, 0.0f);
  for (const double elapsed : {0.99, 1.0}) {
    SCOPED_TRACE(elapsed);
    Fake watch(sys::stopwatch_elapsed);
    watch.returns_float(elapsed);
    Fake composite(draw2d::quad2d_add_composite);
    put_u32(kScene4State, 2);
    scene4_text_panel_draw(&c);
    EXPECT_EQ(composite.count(), elapsed < 1.0 ? 1u : 0u);
  }
}

// The enter and exit hooks: the pictures, the nine tiles' movies and their release.
class SelectSceneHooksTest : public GuestTest {
 protected:
  static constexpr uint32_t kBlock = 0x80500000u;
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kScene4TimerReset, 1.25f);
    // Three names hold formats: a movie name takes one number, the row plus one, and the tile name
    // takes the column and the row. Each column has its own movie format.
    const std::pair<uint32_t, const char*> names[] = {
        {kSelectBackgroundName, "back"}, {kSelectFrameName, "frame"},
        {kSelectFullNameA, "fullA"},     {kSelectFullNameB, "fullB"},
        {kSelectZoomName, "zoom"},       {kSelectStartPanelName, "start"},
        {kSelectSpareName, "spare"},     {kSelectExtraPanelName, "extra"},
        {kSelectMarkName, "mark"},       {kSelectMovieName1, "a%d.mov"},
        {kSelectMovieName2, "b%d.mov"},  {kSelectMovieName3, "c%d.mov"},
        {kSelectTileName, "tile%d%d"}};
    for (const auto& [a, s] : names) put_str(a, s);
  }
  // texture_load answers 0x100 + the call's index and logs the name.
  std::vector<std::string> loaded;
  Fake load{draw2d::texture_load, [this](Ctx* k) {
              loaded.push_back(get_str(k->r[3]));
              k->r[3] = uint32_t(0x100 + loaded.size() - 1);
            }};
};

TEST_F(SelectSceneHooksTest, EnterLoadsThePicturesAndTheTilesThatOpen) {
  struct Case {
    uint8_t full_choice;
    int8_t partner;
    std::vector<std::string> names;
  };
  // A partner value of -1 adds the start panel to the list, and 0 or 1 leaves it out. The full
  // picture comes from name A for a choice of 0 and from name B for 3.
  const Case cases[] = {
      {0, -1, {"back", "frame", "fullA", "zoom", "start", "spare", "extra", "mark"}},
      {3, 0, {"back", "frame", "fullB", "zoom", "spare", "extra", "mark"}},
      {0, 1, {"back", "frame", "fullA", "zoom", "spare", "extra", "mark"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.partner));
    loaded.clear();
    put_u32(kScene4State, 0);
    put_u32(kSelectStartPanel, 0);
    put_u8(kSelectFullPictureChoice, k.full_choice);
    put_u8(flow::kGameRecord + gr::kPartnerStarted, uint8_t(k.partner));
    put_u8(kSelectPartnerJoined, 1);
    put_f32(kScene4Timer, 7.0f);
    put_u32(kSelectMovieBlock, 0x80600000u);
    // Tile 4 alone holds an old handle, so exactly one release is expected before its new picture
    // is stored.
    for (uint32_t i = 0; i < 9; ++i) put_u32(kSelectTiles + 4 * i, i == 4 ? 0x77u : 0u);
    // Fills the nine records with a pattern, so the zero read from the last word afterwards can
    // come only from the clearing of the new block.
    for (uint32_t i = 0; i < 9 * 132; i += 4) put_u32(kBlock + i, 0xABABABABu);
    std::vector<uint32_t> loading_during;  // the loading flag at each picture load
    // Records the loading flag at the moment of each load, which could not be seen once enter has
    // returned. It answers with the same numbering as the fixture's fake, starting again at 0x100
    // because the name list was cleared.
    Fake watch(draw2d::texture_load, [&](Ctx* x) {
      loading_during.push_back(R32(flow::kLoadingInProgress));
      loaded.push_back(get_str(x->r[3]));
      x->r[3] = uint32_t(0x100 + loaded.size() - 1);
    });
    Fake alloc(sys::mem_alloc), free_(sys::mem_free), release(draw2d::texture_release);
    alloc.returns(kBlock);
    std::vector<std::string> movies;
    // Movies of even-numbered tiles open (1), tile 3 answers -1 and the others 0.
    Fake open(sys::build_resource_path, [&](Ctx* x) {
      movies.push_back(get_str(x->r[3]));
      // Turns the record's address back into a tile number: 396 bytes past the block is 396 / 132,
      // tile 3.
      const uint32_t k = (x->r[4] - kBlock) / 132;
      // Tile 3's -1 checks that opening counts as done for an answer of 1 alone, not for any
      // non-zero one.
      x->r[3] = k == 3 ? 0xFFFFFFFFu : (k % 2 == 0 ? 1u : 0u);
    });
    std::vector<std::string> tiles;
    Fake load_alt(draw2d::texture_load_alt, [&](Ctx* x) {
      tiles.push_back(get_str(x->r[3]));
      // Tile 8's movie opens but its picture answers 0. That keeps its slot empty and must also
      // keep it from being attached.
      x->r[3] = x->r[4] == kBlock + 132 * 8 ? 0u : 0x200 + (x->r[4] - kBlock) / 132;
    });
    Fake attach(sys::texture_attach_movie_checked);
    select_scene_enter(&c);
    EXPECT_EQ(loaded, k.names);
    std::vector<uint32_t> flags(k.names.size(), 1u);
    flags.back() = 0;  // the mark is loaded after the flag is cleared
    EXPECT_EQ(loading_during, flags);
    EXPECT_EQ(R32(flow::kLoadingInProgress), 0u);
    EXPECT_EQ(R32(kSelectBackground), 0x100u);
    EXPECT_EQ(R32(kSelectFrame), 0x101u);
    EXPECT_EQ(R32(kSelectFullPicture), 0x102u);
    EXPECT_EQ(R32(kSelectZoomPicture), 0x103u);
    // Handles are numbered by load order, so the extra load of the start panel moves the later
    // ones up by one: the spare picture is 0x105 with the panel and 0x104 without it.
    const uint32_t shift = k.partner == -1 ? 1 : 0;
    EXPECT_EQ(R32(kSelectStartPanel), k.partner == -1 ? 0x104u : 0u);
    EXPECT_EQ(R32(kSelectSpare), 0x104u + shift);
    EXPECT_EQ(R32(kSelectExtraPanel), 0x105u + shift);
    EXPECT_EQ(R32(kSelectMark), 0x106u + shift);
    // The old block is freed, a new one of nine records allocated in category 8 and cleared.
    ASSERT_EQ(free_.count(), 1u);
    EXPECT_EQ(free_.call(0).arg(0), 0x80600000u);
    EXPECT_EQ(free_.call(0).arg(1), 8u);
    ASSERT_EQ(alloc.count(), 1u);
    // Nine records of 132 bytes are 1188. The category of 8 has to match the one used for freeing,
    // here and in exit.
    EXPECT_EQ(alloc.call(0).arg(0), 1188u);
    EXPECT_EQ(alloc.call(0).arg(1), 8u);
    EXPECT_EQ(R32(kSelectMovieBlock), kBlock);
    EXPECT_EQ(R32(kBlock + 9 * 132 - 4), 0u);
    // Column-major movie names, argument row + 1, mode 2; picture names (column, row).
    EXPECT_EQ(movies, (std::vector<std::string>{"a1.mov", "a2.mov", "a3.mov", "b1.mov", "b2.mov",
                                                "b3.mov", "c1.mov", "c2.mov", "c3.mov"}));
    for (const FakeCall& x : open.calls()) EXPECT_EQ(x.arg(2), 2u);
    // Pictures are requested for the opened movies 0, 2, 4, 6 and 8 alone. Tile k lies in column k
    // / 3 + 1 and row k % 3, so tile 4 is "tile21". Its row counts from 0, unlike the number in
    // the movie name.
    EXPECT_EQ(tiles, (std::vector<std::string>{"tile10", "tile12", "tile21", "tile30", "tile32"}));
    // The tile that held a handle had it released first.
    ASSERT_EQ(release.count(), 1u);
    EXPECT_EQ(release.call(0).arg(0), 0x77u);
    const uint32_t slots[9] = {0x200, 0, 0x202, 0, 0x204, 0, 0x206, 0, 0};
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(R32(kSelectTiles + 4 * i), slots[i]) << i;
    // Attached at frame 0 for each tile whose picture loaded.
    ASSERT_EQ(attach.count(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(attach.call(i).arg(0), 0x200 + 2 * i);
      EXPECT_EQ(attach.call(i).arg(1), kBlock + 132 * 2 * i);
      EXPECT_EQ(attach.call(i).arg(2), 0u);
      EXPECT_EQ(attach.call(i).arg(3), 0u);
    }
    EXPECT_EQ(R32(kScene4State), 2u);
    EXPECT_EQ(RF32(kScene4Timer), 1.25f);
    EXPECT_EQ(R8(kSelectPartnerJoined), 0u);
    EXPECT_EQ(c.r[1], kTestStackTop);
  }
}

// When no memory is available the scene goes on without tiles. The pictures are still loaded up to
// the mark, the loading flag is cleared and phase 2 is entered; the block pointer stays 0, which
// exit takes as a sign that there is nothing to close or free.
TEST_F(SelectSceneHooksTest, EnterWithAFailedAllocationLoadsNoTiles) {
  put_u32(kScene4State, 0);
  put_u32(kSelectMovieBlock, 0);
  Fake alloc(sys::mem_alloc), free_(sys::mem_free), open(sys::build_resource_path);
  alloc.returns(0);
  select_scene_enter(&c);
  EXPECT_EQ(free_.count(), 0u);
  EXPECT_EQ(open.count(), 0u);
  EXPECT_EQ(R32(kSelectMovieBlock), 0u);
  EXPECT_EQ(loaded.back(), "mark");
  EXPECT_EQ(R32(flow::kLoadingInProgress), 0u);
  EXPECT_EQ(R32(kScene4State), 2u);
}

// Enter does its work only from phase 0. With another phase, such as the 2 that
// game_record_set_mode leaves, it returns without loading anything or touching the timer and the
// partner flag. This is also why exit has to put the phase back to 0.
TEST_F(SelectSceneHooksTest, EnterWithThePhaseSetLoadsNothing) {
  const uint32_t phases[] = {1, 2, 6};
  for (uint32_t phase : phases) {
    Fake alloc(sys::mem_alloc);
    put_u32(kScene4State, phase);
    put_f32(kScene4Timer, 7.0f);
    put_u8(kSelectPartnerJoined, 1);
    select_scene_enter(&c);
    EXPECT_EQ(load.count(), 0u);
    EXPECT_EQ(alloc.count(), 0u);
    EXPECT_EQ(R32(kScene4State), phase);
    EXPECT_EQ(RF32(kScene4Timer), 7.0f);
    EXPECT_EQ(R8(kSelectPartnerJoined), 1u);
  }
}

TEST_F(SelectSceneHooksTest, ExitReleasesEverythingAndClosesTheOpenMovies) {
  struct Case {
    uint32_t block;
    int8_t partner, partner_after;
  };
  // The first two rows have a block and differ in the partner value: -1 is turned into 0 and 1 is
  // kept. The third has no block, although the memory at kBlock still looks like open movies.
  const Case cases[] = {{kBlock, -1, 0}, {kBlock, 1, 1}, {0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.block << " " << int(k.partner));
    // Needed in each round, because the log is used below to show that the page set is released
    // before any other faked call is made.
    fake_call_order().clear();
    Fake page_release(scenes::page_set_release), release(draw2d::texture_release);
    Fake hook(sys::object_call_hook), free_(sys::mem_free);
    // Pictures 0, 3, 6, 9 and the last one, 11.
    for (uint32_t i = 0; i < 12; ++i)
      put_u32(kSelectPictures + 4 * i, i % 3 == 0 || i == 11 ? 0x10 + i : 0);
    for (uint32_t i = 0; i < 9; ++i) {
      put_u32(kSelectTiles + 4 * i, i % 2 == 0 ? 0x40 + i : 0);
      put_u32(kBlock + 132 * i + sys::media_record::kOpen, i < 3 ? 1u : 0u);
    }
    // Live-looking words just past the twelve pictures, the nine tiles and the nine records.
    put_u32(kSelectPictures + 4 * 12, 0x5A);
    put_u32(kSelectTiles + 4 * 9, 0x5B);
    put_u32(kBlock + 132 * 9 + sys::media_record::kOpen, 1);
    put_u32(kSelectMovieBlock, k.block);
    put_u8(flow::kGameRecord + gr::kPartnerStarted, uint8_t(k.partner));
    put_u32(kScene4State, 5);
    select_scene_exit(&c);
    ASSERT_EQ(page_release.count(), 1u);
    EXPECT_EQ(fake_call_order().front(), page_release.addr());
    std::vector<uint32_t> released;
    for (const FakeCall& x : release.calls()) released.push_back(x.arg(0));
    EXPECT_EQ(released,
              (std::vector<uint32_t>{0x10, 0x13, 0x16, 0x19, 0x1B, 0x40, 0x42, 0x44, 0x46, 0x48}));
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(R32(kSelectPictures + 4 * i), 0u);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(R32(kSelectTiles + 4 * i), 0u);
    EXPECT_EQ(R32(kSelectPictures + 4 * 12), 0x5Au);
    EXPECT_EQ(R32(kSelectTiles + 4 * 9), 0x5Bu);
    if (k.block != 0) {
      // The hook is called for the three records marked open and skipped for the other six. The
      // whole block is then freed once, in the category it was allocated in.
      ASSERT_EQ(hook.count(), 3u);
      for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(hook.call(i).arg(0), kBlock + 132 * i);
      ASSERT_EQ(free_.count(), 1u);
      EXPECT_EQ(free_.call(0).arg(0), kBlock);
      EXPECT_EQ(free_.call(0).arg(1), 8u);
    } else {
      EXPECT_EQ(hook.count(), 0u);
      EXPECT_EQ(free_.count(), 0u);
    }
    EXPECT_EQ(R32(kSelectMovieBlock), 0u);
    EXPECT_EQ(RS8(flow::kGameRecord + gr::kPartnerStarted), k.partner_after);
    EXPECT_EQ(R32(kScene4State), 0u);
  }
}

// The update hook, phase by phase, with its neighbours faked.
class SelectSceneUpdateTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kScene4TimerReset, 0.0f);
    put_f32(kSelectWait, 2.0f);
    put_f32(kSelectWaveRate, 2.0f);
    put_f32(kSelectWaveBase, 3.0f);
    put_f32(kSelectWaveAmp, 200.0f);
    put_f32(kSelectWaveOne, 1.0f);
    // In these tests the word holds the half period of the loading text's wave, so the wave turns
    // at a fraction of 0.5. The same word is an x position in the text panel.
    put_f32(kScene4PanelLastX, 0.5f);
    put_f32(kSelectLoadingY2, 0.75f);
    put_f64(kSelectLoadSlow, 3.0);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_u32(flow::kGameRecord + gr::kSelectorA, 2);
    put_u32(flow::kGameRecord + gr::kSelectorB, 1);
  }
  // Gives the address of a player's state word, to be passed to put_u32, and not the state itself.
  static uint32_t state(uint32_t p) {
    return play::kPlayerTable + play::player_record::kSize * p + play::player_record::kState;
  }
  Fake screen{select_screen_draw}, zoom{select_zoom_draw}, start{play::player_start};
  Fake movie{play::session_movie_start}, jobs{sys::job_start_flags_b};
  Fake stop{sound::sound_table_op_b}, running{play::screen_transition_running};
  Fake transition{play::screen_transition_start}, step{scenes::page_set_step};
  Fake quad{draw2d::quad2d_add_colour}, clock{sys::clock_now}, timer{sys::frame_timer_step};
  Fake print{sys::debug_print}, text{text::screen_printf};
};

TEST_F(SelectSceneUpdateTest, StartRequestsAndThePartnerOffer) {
  struct Case {
    uint32_t req0, req1, st0, st1;
    int8_t offer, offer_after;
  };
  // A request word that is not zero starts its player, whatever the value. The offer of -1 drops
  // to 0 when both players are in state 1 or 2; a state of 0 or 3 on either side keeps it at -1,
  // and an offer of 0 or 1 is left as it is.
  const Case cases[] = {{0, 0, 1, 1, -1, 0},  {0, 0, 1, 2, -1, 0}, {0, 0, 1, 3, -1, -1},
                        {0, 0, 0, 1, -1, -1}, {1, 0, 2, 2, 1, 1},  {0, 5, 0, 0, 0, 0},
                        {3, 4, 1, 1, -1, 0}};
  put_u32(video::aim(2) + video::aim_record::kRequestB, 1);  // the record past the players'
  for (const Case& k : cases) {
    Fake starts(play::player_start);
    put_u32(video::aim(0) + video::aim_record::kRequestB, k.req0);
    put_u32(video::aim(1) + video::aim_record::kRequestB, k.req1);
    put_u32(state(0), k.st0);
    put_u32(state(1), k.st1);
    put_u8(flow::kGameRecord + gr::kPartnerStarted, uint8_t(k.offer));
    // Phase 0 has no work of its own, so what is seen here is done by the update in front of the
    // phases. The timer also runs on, from 1.0 to 1.25.
    put_u32(kScene4State, 0);
    put_f32(kScene4Timer, 1.0f);
    EXPECT_EQ(select_scene_update(&c, 0.25f), 0);
    std::vector<uint32_t> started;
    for (const FakeCall& x : starts.calls()) started.push_back(x.arg(0));
    std::vector<uint32_t> expected;
    // Player 0 is handled before player 1, so with both requests set the expected list is 0, 1.
    if (k.req0) expected.push_back(0);
    if (k.req1) expected.push_back(1);
    EXPECT_EQ(started, expected);
    EXPECT_EQ(RS8(flow::kGameRecord + gr::kPartnerStarted), k.offer_after);
    EXPECT_EQ(RF32(kScene4Timer), 1.25f);
  }
}

TEST_F(SelectSceneUpdateTest, Phase2GoesOnAfterAChoiceOrAPreset) {
  struct Case {
    uint8_t preset, skip;
    uint32_t drawn;  // select_screen_draw's answer
    bool draws;
    uint32_t phase_after;
  };
  // Without a preset the screen is drawn and its answer decides: 0 stays in phase 2 and 1 goes to
  // 3. A preset of 1 skips the drawing and goes to 4, while a preset of 2 neither draws nor moves
  // on. The skip flag turns both ways forward into phase 6.
  const Case cases[] = {{0, 0, 0, true, 2}, {0, 0, 1, true, 3},  {1, 0, 0, false, 4},
                        {0, 1, 1, true, 6}, {1, 1, 0, false, 6}, {2, 0, 1, false, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.preset) << " " << int(k.skip) << " " << k.drawn);
    fake_call_order().clear();
    Fake draw(select_screen_draw), job(sys::job_start_flags_b), mv(play::session_movie_start);
    Fake st(sound::sound_table_op_b);
    draw.returns(k.drawn);
    put_u32(kScene4State, 2);
    put_u8(kScene4ModeChosen, k.preset);
    put_u8(kRankingSkipFlag, k.skip);
    put_f32(kScene4Timer, 5.0f);
    EXPECT_EQ(select_scene_update(&c, 0.5f), 0);
    ASSERT_EQ(draw.count(), k.draws ? 1u : 0u);
    if (k.draws) {
      // The screen is drawn in full white and with input enabled. The second argument is a byte,
      // so its upper bits are masked off before the comparison.
      EXPECT_EQ(draw.call(0).arg(0), 0xFFFFFFFFu);
      EXPECT_EQ(draw.call(0).arg(1) & 0xFF, 1u);
    }
    EXPECT_EQ(R32(kScene4State), k.phase_after);
    // The usual way forward starts the job that loads the page set, plays the movie, stops the
    // sound and restarts the timer, since phases 3 and 4 measure their wait with it.
    if (k.phase_after == 3 || k.phase_after == 4) {
      ASSERT_EQ(job.count(), 1u);
      EXPECT_EQ(job.call(0).arg(0), 0x10210184u);
      EXPECT_EQ(job.call(0).arg(1), scenes::page_set_load_job.addr);
      EXPECT_EQ(mv.count(), 1u);
      EXPECT_EQ(st.count(), 1u);
      EXPECT_EQ(RF32(kScene4Timer), 0.0f);
    } else if (k.phase_after == 6) {
      ASSERT_EQ(job.count(), 1u);
      EXPECT_EQ(job.call(0).arg(0), 0x1021017Du);
      EXPECT_EQ(job.call(0).arg(1), play::play_load_job.addr);
      EXPECT_EQ(mv.count() + st.count(), 0u);
      EXPECT_EQ(RF32(kScene4Timer), 5.5f);  // the timer runs on
    } else {
      EXPECT_EQ(job.count(), 0u);
      EXPECT_EQ(RF32(kScene4Timer), 5.5f);
    }
    if (job.count() == 1) {
      // The job gets the column and the row as its arguments, the 2 and the 1 that SetUp stored in
      // the selectors.
      EXPECT_EQ(job.call(0).arg(2), 2u);
      EXPECT_EQ(job.call(0).arg(3), 1u);
    }
  }
}

TEST_F(SelectSceneUpdateTest, Phases3And4StartTheirTransitionsAfterTheWait) {
  struct Case {
    uint32_t phase;
    float timer;
    int8_t page_state;
    uint32_t busy;
    uint8_t preset;
    uint32_t job;  // 0 = none
    bool starts;
  };
  // Both phases need a timer above the wait of 2.0, not equal to it, and no transition in
  // progress. Phase 3 also holds back while the page set's state is -1, and it starts the play
  // load each time it leaves. Phase 4 starts that load only when the choice was preset.
  const Case cases[] = {{3, 1.9f, 1, 0, 0, 0, false}, {3, 2.5f, -1, 0, 0, 0, false},
                        {3, 2.5f, 1, 1, 0, 0, false}, {3, 2.5f, 1, 0, 0, 0x1021019E, true},
                        {4, 1.9f, 0, 0, 1, 0, false}, {4, 2.5f, 0, 1, 1, 0, false},
                        {4, 2.5f, 0, 0, 0, 0, true},  {4, 2.5f, 0, 0, 1, 0x102101AF, true},
                        {3, 2.0f, 1, 0, 0, 0, false}, {4, 2.0f, 0, 0, 0, 0, false}};  // at the wait
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.phase << " " << k.timer);
    Fake job(sys::job_start_flags_b), tr(play::screen_transition_start), zm(select_zoom_draw);
    Fake busy(play::screen_transition_running);
    // An answer of 1 stands for a transition that is already running, which must keep a second one
    // from being started over it.
    busy.returns(k.busy);
    put_u32(kScene4State, k.phase);
    put_f32(kScene4Timer, k.timer);
    put_u8(kPageSetState, uint8_t(k.page_state));
    put_u8(kScene4ModeChosen, k.preset);
    put_u8(flow::kLoopFrameFlag, 0);
    // A frame time of 0 leaves the timer as written, so the rows at exactly 2.0 test the
    // comparison itself.
    EXPECT_EQ(select_scene_update(&c, 0.0f), 0);
    EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
    EXPECT_EQ(zm.count(), k.phase == 3 ? 1u : 0u);
    ASSERT_EQ(job.count(), k.job != 0 ? 1u : 0u);
    if (k.job != 0) {
      EXPECT_EQ(job.call(0).arg(0), k.job);
      EXPECT_EQ(job.call(0).arg(1), play::play_load_job.addr);
    }
    ASSERT_EQ(tr.count(), k.starts ? 1u : 0u);
    if (k.starts) {
      // Phase 3 leaves with transition 5 and phase 4 with transition 6, each with its own
      // completion routine.
      EXPECT_EQ(tr.call(0).arg(0), k.phase == 3 ? 5u : 6u);
      EXPECT_EQ(tr.call(0).arg(1),
                k.phase == 3 ? scene4_enter_state4.addr : scene4_enter_state5.addr);
    }
    // The phase is unchanged even when a transition starts, as its completion routine makes the
    // change and the fake does not run it.
    EXPECT_EQ(R32(kScene4State), k.phase);
  }
}

TEST_F(SelectSceneUpdateTest, Phase4DrawsItsPictureOverTheView) {
  uint32_t grey = 0, src_h = 0;
  Fake q(draw2d::quad2d_add_colour, [&](Ctx* k) {
    src_h = R32(k->r[1] + 8);
    grey = R32(k->r[1] + 12);
  });
  put_u32(kScene4State, 4);
  // The timer is below the wait, so the phase draws without starting a transition, and the picture
  // is all that is tested.
  put_f32(kScene4Timer, 0.0f);
  put_u32(kSelectFullPicture, 0);
  select_scene_update(&c, 0.0f);
  // A handle of 0 means that the full picture is not loaded, and the quad is left out.
  EXPECT_EQ(q.count(), 0u);
  put_u32(kSelectFullPicture, 0x321);
  select_scene_update(&c, 0.0f);
  ASSERT_EQ(q.count(), 1u);
  const FakeCall& k = q.call(0);
  // The arguments are the target position and size, the handle, then the source position and
  // width. The source height and the level are the ninth and tenth arguments and are read from the
  // stack in the fake above.
  const uint32_t args[] = {0, 0, 640, 480, 0x321, 0, 0, 640};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(k.arg(i), args[i]) << i;
  EXPECT_EQ(src_h, 480u);
  EXPECT_EQ(grey, 255u);
}

// Phase 5 ends in two ways. A finished page set goes to phase 6 directly and starts the stopwatch,
// and a player's skip starts transition 3, which enters phase 6 through its completion routine.
TEST_F(SelectSceneUpdateTest, Phase5StepsThePageSetAndLetsAPlayerSkip) {
  struct Case {
    uint32_t busy, step_result, st0, trig0, req1, st1;
    int32_t column;
    uint8_t flag28, loaded;
    uint32_t task;
    bool to6, skip;
  };
  // A skip needs a player in state 1 with a freshly pulled trigger, value 1, or a request. The
  // play load must be done and the attract task's state 0. For column 0, the extra entry, the
  // unlock flag is needed as well.
  const Case cases[] = {
      {0, 0x100, 0, 0, 0, 0, 2, 0, 1, 0, false, false},  // only the low byte counts
      {0, 1, 0, 0, 0, 0, 2, 0, 1, 0, true, false},
      {1, 1, 1, 1, 0, 0, 2, 0, 1, 0, false, false},  // a transition runs: no step, no skip
      {0, 0, 1, 1, 0, 0, 2, 0, 1, 0, false, true},
      {0, 0, 1, 2, 0, 0, 2, 0, 1, 0, false, false},  // a held trigger does not skip
      {0, 0, 0, 0, 1, 1, 2, 0, 1, 0, false, true},
      {0, 0, 0, 0, 1, 3, 2, 0, 1, 0, false, false},
      {0, 0, 1, 1, 0, 0, 0, 0, 1, 0, false, false},  // the extra entry without the flag
      {0, 0, 1, 1, 0, 0, 0, 1, 1, 0, false, true},
      {0, 0, 1, 1, 0, 0, 2, 0, 0, 0, false, false},  // the play load has not finished
      {0, 0, 1, 1, 0, 0, 2, 0, 1, 4, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << &k - cases);
    Fake busy(play::screen_transition_running), st(scenes::page_set_step);
    Fake tr(play::screen_transition_start), ck(sys::clock_now);
    busy.returns(k.busy);
    st.returns(k.step_result);
    put_u32(kScene4State, 5);
    put_u32(state(0), k.st0);
    put_u32(video::aim(0) + video::aim_record::kTrigger, k.trig0);
    put_u32(video::aim(1) + video::aim_record::kRequestB, k.req1);
    put_u32(state(1), k.st1);
    // Column 2 is an ordinary entry, which may be skipped without the unlock flag. The two rows
    // with column 0 differ in that flag alone.
    put_u32(flow::kGameRecord + gr::kSelectorA, uint32_t(k.column));
    put_u8(flow::kGameRecord + gr::kSkipUnlocked, k.flag28);
    put_u8(play::kSessionLoadDone, k.loaded);
    put_u32(flow::kAttractTaskState, k.task);
    EXPECT_EQ(select_scene_update(&c, 0.125f), 0);
    // While a transition runs the page set is not stepped at all, so an answer of 1 from the step
    // cannot end the phase then.
    EXPECT_EQ(st.count(), k.busy ? 0u : 1u);
    if (st.count() == 1) {
      EXPECT_EQ(float(st.call(0).farg(0)), 0.125f);
    }
    EXPECT_EQ(R32(kScene4State), k.to6 ? 6u : 5u);
    ASSERT_EQ(ck.count(), k.to6 ? 1u : 0u);
    if (k.to6) {
      EXPECT_EQ(ck.call(0).arg(0), kScene4Stopwatch);
    }
    ASSERT_EQ(tr.count(), k.skip ? 1u : 0u);
    if (k.skip) {
      EXPECT_EQ(tr.call(0).arg(0), 3u);
      EXPECT_EQ(tr.call(0).arg(1), scene4_enter_state6.addr);
    }
  }
  // The record past the two players' skips nothing, whatever it holds.
  Fake busy(play::screen_transition_running), st(scenes::page_set_step);
  Fake tr(play::screen_transition_start);
  busy.returns(0);
  st.returns(0);
  // All the other skip conditions are met here: the play load is done, the task is idle and the
  // column is an ordinary one. A start could therefore come only from the third record being read
  // as a player.
  put_u32(kScene4State, 5);
  put_u32(state(0), 0);
  put_u32(state(1), 0);
  put_u32(video::aim(0) + video::aim_record::kTrigger, 0);
  put_u32(video::aim(1) + video::aim_record::kRequestB, 0);
  put_u32(state(2), 1);
  put_u32(video::aim(2) + video::aim_record::kTrigger, 1);
  put_u32(video::aim(2) + video::aim_record::kRequestB, 1);
  put_u32(flow::kGameRecord + gr::kSelectorA, 2);
  put_u8(play::kSessionLoadDone, 1);
  put_u32(flow::kAttractTaskState, 0);
  EXPECT_EQ(select_scene_update(&c, 0.125f), 0);
  EXPECT_EQ(tr.count(), 0u);
}

TEST_F(SelectSceneUpdateTest, Phase6ReturnsThePlaySceneOnceLoaded) {
  struct Case {
    uint8_t loaded;
    uint32_t task;
    double time;
    int32_t result;
    uint32_t format;
  };
  // Both conditions are required: with the load unfinished, or with the attract task in state 2,
  // the scene keeps waiting. The slow message needs more than 3.0 seconds, so 3.5 uses it and
  // exactly 3.0 gets the normal one.
  const Case cases[] = {{0, 0, 0.0, 0, 0},
                        {1, 2, 0.0, 0, 0},
                        {1, 0, 3.5, 5, kSelectLoadSlowFormat},
                        {1, 0, 3.0, 5, kSelectLoadFormat}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << &k - cases);
    Fake st(sound::sound_table_op_b), ps(scenes::page_set_step), tm(sys::frame_timer_step);
    Fake pr(sys::debug_print), tx(text::screen_printf);
    tm.returns_float(k.time);
    put_u32(kScene4State, 6);
    put_u8(play::kSessionLoadDone, k.loaded);
    put_u32(flow::kAttractTaskState, k.task);
    put_u8(flow::kLoopFrameFlag, 0);
    put_f32(kScene4Timer, 0.0f);
    EXPECT_EQ(select_scene_update(&c, 0.125f), k.result);
    // The sound stop and the page set step happen on each frame of this phase, on the waiting
    // frames as well as on the last one.
    EXPECT_EQ(st.count(), 1u);
    EXPECT_EQ(ps.count(), 1u);
    EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
    // When it leaves, the update returns 5 for the play scene, reads the stopwatch once and prints
    // one line. While it waits, it draws the two loading texts instead and leaves the stopwatch
    // alone.
    if (k.result == 5) {
      ASSERT_EQ(tm.count(), 1u);
      EXPECT_EQ(tm.call(0).arg(0), kScene4Stopwatch);
      ASSERT_EQ(pr.count(), 1u);
      EXPECT_EQ(pr.call(0).arg(0), k.format);
      EXPECT_EQ(tx.count(), 0u);
    } else {
      EXPECT_EQ(tm.count(), 0u);
      ASSERT_EQ(tx.count(), 2u);
      EXPECT_EQ(tx.call(0).arg(3), kSelectLoadingText1);
      EXPECT_EQ(tx.call(1).arg(3), kSelectLoadingText2);
    }
  }
}

TEST_F(SelectSceneUpdateTest, LoadingTextBlinksWithTheTimersWave) {
  put_u8(play::kSessionLoadDone, 0);
  put_u32(kScene4State, 6);
  struct Case {
    float timer;
    uint32_t grey;
  };
  // t = 2 x timer; level = 3 + 200 x (frac below 0.5, else 1 - frac), the product rounded to
  // single before the sum: at the last timer it rounds up to 3, which the sum keeps.
  const Case cases[] = {{0.0f, 3},    {0.125f, 53}, {0.2f, 83},
                        {0.375f, 53}, {1.1f, 43},   {std::bit_cast<float>(0x3BF5C28Eu), 6}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    Fake tx(text::screen_printf);
    put_f32(kScene4Timer, k.timer);
    select_scene_update(&c, 0.0f);
    ASSERT_EQ(tx.count(), 2u);
    // The multiplication copies the level into the red, green and blue bytes: 83 is 0x53 and gives
    // 0xFF535353. The level stays below 256, so no byte carries into the next.
    const uint32_t colour = 0xFF000000u | k.grey * 0x010101u;
    for (int i = 0; i < 2; ++i) {
      const FakeCall& x = tx.call(size_t(i));
      EXPECT_EQ(x.arg(0), 4u);
      EXPECT_EQ(x.arg(1), colour);
      EXPECT_EQ(x.arg(2), 17u);
      EXPECT_EQ(float(x.farg(0)), 320.0f);
      // The first text is at the top of the view and the second at 0.75 x 480, which is 360.
      EXPECT_EQ(float(x.farg(1)), i == 0 ? 0.0f : 360.0f);
      EXPECT_EQ(float(x.farg(2)), 1.0f);
      EXPECT_EQ(float(x.farg(3)), 0.0f);
    }
  }
  // With a half period of 0.3 a fraction of exactly 0.3 is on the falling side: 3 + 200 x 0.7.
  put_f32(kScene4PanelLastX, 0.3f);
  put_f32(kScene4Timer, 0.15f);
  Fake tx(text::screen_printf);
  select_scene_update(&c, 0.0f);
  ASSERT_EQ(tx.count(), 2u);
  EXPECT_EQ(tx.call(0).arg(1), 0xFF000000u | 143u * 0x010101u);
}

// Phase 1 passes on to 2. Phase 0 and values outside the known range leave the phase alone and
// make none of the faked calls, so the scene stays idle until enter or a mode choice sets a phase.
TEST_F(SelectSceneUpdateTest, Phase1MovesTo2AndOtherPhasesDoNothing) {
  put_u32(kScene4State, 1);
  EXPECT_EQ(select_scene_update(&c, 0.0f), 0);
  EXPECT_EQ(R32(kScene4State), 2u);
  const uint32_t others[] = {0, 7, 0xFFFFFFFFu};
  for (uint32_t phase : others) {
    fake_call_order().clear();
    put_u32(kScene4State, phase);
    EXPECT_EQ(select_scene_update(&c, 0.0f), 0);
    EXPECT_EQ(R32(kScene4State), phase);
    EXPECT_TRUE(fake_call_order().empty());
  }
}

// The zoom is the dimmed screen with two quads of the chosen tile's picture over it. The first has
// the tile's size and glows, and the second grows from it while fading out.
TEST_F(SelectSceneHooksTest, ZoomDimsTheScreenAndPulsesOnTheChoice) {
  put_f32(kScene4TimerReset, 0.0f);
  put_f32(kSelectWaveRate, 2.0f);
  put_f32(kSelectWaveAmp, 200.0f);
  put_f32(kSelectWaveOne, 1.0f);
  put_f32(kScene4PanelLastX, 0.5f);
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
  // For timers below 1 the screen's level is this base plus the slope times the time left: at 0.25
  // it is 100 + 40 x 0.75, or 130, which is the 0x82 in the colour.
  put_f32(kSelectDimBase, 100.0f);
  put_f32(kSelectDimSlope, 40.0f);
  put_f32(kSelectZoomX0, 0.125f);
  put_f32(kScene4PanelLineStep, 0.25f);
  put_f32(kSelectGridY0, 0.125f);
  put_f32(kSelectGridDy, 0.25f);
  put_f32(kSelectTileW, 0.1875f);
  put_f32(kSelectTileH, 0.25f);
  put_f32(kSelectZoomLevel, 200.0f);
  // The position and size of a quad and its colour word, where the level fills the upper three
  // bytes and the lowest byte is 0.
  struct Quad {
    int32_t x, y, w, h;
    uint32_t colour;
  };
  struct Case {
    uint32_t pic;
    int32_t column, row;
    float timer;
    uint32_t screen_colour;
    std::vector<Quad> quads;
  };
  // Column 2, row 1 lies at 80 + 160 and 60 + 120. At 0.25 the glow is 200 x 0.25, or 50 (0x32).
  // The wave runs twice as fast and is at 0.5, so the second quad is scaled by 1 + 0.5 x 0.5 to
  // 150, shifted by half the growth to 225 and 165, and has the level 200 x 0.5, or 100 (0x64). At
  // 1.75 the fractions give the same quads.
  const Case cases[] = {{0x55,
                         2,
                         1,
                         0.25f,
                         0xFF828282u,
                         {{240, 180, 120, 120, 0x32323200u}, {225, 165, 150, 150, 0x64646400u}}},
                        {0x55,
                         2,
                         1,
                         1.75f,
                         0xFF646464u,
                         {{240, 180, 120, 120, 0x32323200u}, {225, 165, 150, 150, 0x64646400u}}},
                        {0x55,
                         3,
                         2,
                         1.0f,
                         0xFF646464u,
                         {{400, 300, 120, 120, 0u}, {400, 300, 120, 120, 0xC8C8C800u}}},
                        {0x55,
                         0,
                         2,
                         0.25f,
                         0xFF828282u,
                         {{140, 393, 483, 80, 0x32323200u}, {80, 383, 603, 100, 0x64646400u}}},
                        {0, 2, 1, 0.25f, 0xFF828282u, {}}};
  auto check = [&](const Case& k) {
    // The width is what texture_height answers (the texel width word), the height texture_width.
    Fake draw(select_screen_draw), tw(draw2d::texture_height), th(draw2d::texture_width);
    // The two faked sizes differ, so swapping the source width and height would be noticed in the
    // checks on argument 7 and on the first stack word.
    tw.returns(64);
    th.returns(32);
    std::vector<uint32_t> stack;  // source height, colour, flag of each quad
    Fake q(draw2d::quad2d_add, [&](Ctx* x) {
      // Eleven arguments are passed, so the last three are read from the stack: the source height,
      // the colour and a flag. They are stored in threes, which is why quad i starts at index 3 x
      // i.
      for (uint32_t o : {8u, 12u, 16u}) stack.push_back(R32(x->r[1] + o));
    });
    put_u32(kSelectZoomPicture, k.pic);
    put_u32(flow::kGameRecord + gr::kSelectorA, uint32_t(k.column));
    put_u32(flow::kGameRecord + gr::kSelectorB, uint32_t(k.row));
    put_f32(kScene4Timer, k.timer);
    select_zoom_draw(&c);
    ASSERT_EQ(draw.count(), 1u);
    // The screen is drawn even when the picture's handle is 0, as in the last row of the first
    // table, where no quad follows it.
    EXPECT_EQ(draw.call(0).arg(0), k.screen_colour);
    EXPECT_EQ(draw.call(0).arg(1) & 0xFF, 0u);  // no input in the zoom
    ASSERT_EQ(q.count(), k.quads.size());
    for (size_t i = 0; i < k.quads.size(); ++i) {
      const FakeCall& x = q.call(i);
      const Quad& e = k.quads[i];
      EXPECT_EQ(int32_t(x.arg(0)), e.x) << i;
      EXPECT_EQ(int32_t(x.arg(1)), e.y) << i;
      EXPECT_EQ(int32_t(x.arg(2)), e.w) << i;
      EXPECT_EQ(int32_t(x.arg(3)), e.h) << i;
      EXPECT_EQ(x.arg(4), k.pic);
      EXPECT_EQ(x.arg(7), 64u);
      EXPECT_EQ(stack[3 * i], 32u);
      EXPECT_EQ(stack[3 * i + 1], e.colour) << i;
      EXPECT_EQ(stack[3 * i + 2], 1u);
    }
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << &k - cases);
    check(k);
  }
  // Constants and timers that round differently in each order: column 4 and row 3 at
  // 640 x 0.175 + 640 x 0.0583333 x 3 and 480 x 0.175 + 480 x 0.0777778 x 3 (each product
  // rounded to single, 112 + 112 and 84 + 112), a tile of 640 x 0.35 by 480 x 0.35 (224 by 168),
  // the dim level 0.3 + 201.1 x (1 - timer), the glow 200 x the triangle, the pulse's scale
  // 1 + 0.3 x the wave and its level 200 x (1 - the wave).
  put_f32(kSelectZoomX0, 0.175f);
  put_f32(kScene4PanelLineStep, std::bit_cast<float>(0x3D6EEEEEu));
  put_f32(kSelectGridY0, 0.175f);
  put_f32(kSelectGridDy, std::bit_cast<float>(0x3D9F49F4u));
  put_f32(kSelectTileW, 0.35f);
  put_f32(kSelectTileH, 0.35f);
  // With this base the row for a timer of exactly 1 shows that the level there is a fixed 100
  // (0x64) and not what the formula ends at, which would be 0.3. The earlier base of 100 could not
  // tell the two apart.
  put_f32(kSelectDimBase, 0.3f);
  put_f32(kSelectDimSlope, 201.1f);
  put_f32(kScene4PanelLastX, 0.3f);
  // The timers are given as bit patterns, so each row tests one exact single value. The loop puts
  // that value into the Case, whose own timer is written as 0 here.
  const std::pair<uint32_t, Case> uneven[] = {
      {0x3D2B1760u,
       {0x55,
        4,
        3,
        0,
        0xFFC1C1C1u,
        {{224, 196, 224, 168, 0x08080800u}, {222, 194, 229, 172, 0xB7B7B700u}}}},
      {0x3BA3D70Au,
       {0x55,
        4,
        3,
        0,
        0xFFC8C8C8u,
        {{224, 196, 224, 168, 0x01010100u}, {224, 196, 224, 168, 0xC6C6C600u}}}},
      {0x3EEF5C29u,
       {0x55,
        4,
        3,
        0,
        0xFF6B6B6Bu,
        {{224, 196, 224, 168, 0x6A6A6A00u}, {193, 173, 286, 215, 0x0D0D0D00u}}}},
      {0x3BF3CF3Cu,
       {0x55,
        4,
        3,
        0,
        0xFFC7C7C7u,
        {{224, 196, 224, 168, 0x01010100u}, {224, 196, 225, 168, 0xC5C5C500u}}}},
      {0x3CF3CF35u,
       {0x55,
        4,
        3,
        0,
        0xFFC3C3C3u,
        {{224, 196, 224, 168, 0x05050500u}, {223, 195, 227, 170, 0xBCBCBC00u}}}},
      {0x3C228A28u,
       {0x55,
        4,
        3,
        0,
        0xFFC7C7C7u,
        {{224, 196, 224, 168, 0x01010100u}, {224, 196, 225, 169, 0xC4C4C400u}}}},
      // Exactly one: no dimming; a fraction of exactly 0.3 turns the triangle.
      {0x3F800000u,
       {0x55, 4, 3, 0, 0xFF646464u, {{224, 196, 224, 168, 0u}, {224, 196, 224, 168, 0xC8C8C800u}}}},
      {0x3E99999Au,
       {0x55,
        4,
        3,
        0,
        0xFF8D8D8Du,
        {{224, 196, 224, 168, 0x8C8C8C00u}, {204, 181, 264, 198, 0x4F4F4F00u}}}},
  };
  // The entries are copied rather than bound by reference, because the table is const and the
  // timer has to be set before the check.
  for (auto [bits, k] : uneven) {
    SCOPED_TRACE(testing::Message() << std::hex << bits);
    k.timer = std::bit_cast<float>(bits);
    check(k);
  }
}

// The selection screen: tiles, shots, panels and the time-out.
class SelectScreenTest : public GuestTest {
 protected:
  static constexpr uint32_t kBlock = 0x80500000u;
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kScene4TimerReset, 0.0f);
    put_f32(kSelectWaveRate, 2.0f);
    put_f32(kSelectWaveAmp, 100.0f);
    put_f32(kSelectWaveOne, 1.0f);
    put_f32(kScene4PanelLastX, 0.5f);
    // For the selection screen this word is the time limit: a timer of 9.9 chooses nothing, while
    // 10.0 makes the screen choose by itself.
    put_f32(kScene4BlinkStart, 10.0f);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_u32(flow::kViewWidthPx, 640);
    put_f32(kSelectGridX0, 0.125f);        // x0 80
    put_f32(kScene4PanelLineStep, 0.25f);  // dx 160
    put_f32(kSelectGridY0, 0.125f);        // y0 60
    put_f32(kSelectGridDy, 0.25f);         // dy 120
    put_f32(kSelectTileW, 0.1875f);        // w 120
    put_f32(kSelectTileH, 0.125f);         // h 60
    put_u32(kSelectMovieBlock, kBlock);
    for (uint32_t k = 0; k < 9; ++k) {
      const uint32_t rec = kBlock + 132 * k;
      put_u32(rec + sys::media_record::kOpen, 1);
      put_u32(rec + sys::media_record::kFrameCount, 10);
      put_f32(rec + sys::media_record::kFrameRate, 4.0f);
      put_u16(rec + sys::media_record::kWidth, 200);
      put_u16(rec + sys::media_record::kHeight, 100);
      // Each tile has its own handle, 0x300 + k, so a quad can be matched to the tile it was drawn
      // for.
      put_u32(kSelectTiles + 4 * k, 0x300 + k);
      put_u32(entry(k / 3 + 1, k % 3) + gr::kEntryChoosable, 1);
    }
    // All bits set reads as -1 when signed and stands for no choice. With this value no tile is
    // drawn in the highlight colour.
    put_u32(flow::kGameRecord + gr::kSelectorA, 0xFFFFFFFFu);
    put_u32(flow::kGameRecord + gr::kSelectorB, 0xFFFFFFFFu);
  }
  // Both panels on offer (start 0x41, extra 0x42): price unit 2, partner price 9, counters 3 and
  // 1, the timer at its start.
  void panels() {
    put_u32(kSelectStartPanel, 0x41);
    put_u32(kSelectExtraPanel, 0x42);
    put_u8(flow::kGameSettings + flow::game_settings::kPriceUnit, 2);
    put_u8(flow::kGameSettings + flow::game_settings::kPricePartner, 9);
    put_u16(flow::kGameRecord + gr::kCounter, 3);
    put_u16(flow::kGameRecord + gr::kCounterB, 1);
    put_f32(kScene4Timer, 0.0f);
  }
  // Gives the address of an entry. Entries are stored three to a column and columns count from 0,
  // so column 1, row 0 has index 3 and the first three places belong to column 0.
  static uint32_t entry(uint32_t col, uint32_t row) {
    return flow::kGameRecord + gr::kEntries + gr::kEntrySize * (3 * col + row);
  }
  // Makes a record look like a player in the game who has just fired: state 1, the aim position
  // and a trigger of 1. The position is in view pixels, the same units as the tile rectangles.
  void shoot(uint32_t p, int32_t x, int32_t y) {
    put_u32(play::kPlayerTable + play::player_record::kSize * p + play::player_record::kState, 1);
    put_u32(video::aim(p) + video::aim_record::kX, uint32_t(x));
    put_u32(video::aim(p) + video::aim_record::kY, uint32_t(y));
    put_u32(video::aim(p) + video::aim_record::kTrigger, 1);
  }
  Fake panel{scene4_text_panel_draw}, attach{sys::texture_attach_movie_checked};
  Fake tw{draw2d::texture_height}, th{draw2d::texture_width};
  Fake printf_a{text::screen_printf}, printf_b{text::screen_printf_b};
  Fake quad_colour{draw2d::quad2d_add_colour};
  std::vector<uint32_t> tile_colours;
  // The colour is the tenth argument of the quad call, so it is copied from the stack while the
  // call runs. The list keeps the order in which the quads were added.
  Fake quad{draw2d::quad2d_add, [this](Ctx* k) { tile_colours.push_back(R32(k->r[1] + 12)); }};
};

// Checks which frame each tile shows, where the tiles are placed and how the chosen and the marked
// tile are drawn.
TEST_F(SelectScreenTest, TilesPlayTheirMoviesAndShowTheChoice) {
  put_f32(kScene4Timer, 0.6f);  // 4 x 0.6 = 2.4: frame 2 + 7 k, modulo 10
  put_u32(flow::kGameRecord + gr::kSelectorA, 2);
  put_u32(flow::kGameRecord + gr::kSelectorB, 1);
  put_u32(kSelectTiles + 4 * 5, 0);                               // no picture: not drawn
  put_u32(kBlock + 132 * 6 + sys::media_record::kOpen, 0);        // closed movie: not drawn
  put_u32(kBlock + 132 * 8 + sys::media_record::kFrameCount, 0);  // no count: the sum as it is
  // The marks use the same index as the entries, 3 x column + row, but with one byte each, so
  // column 3, row 2 is byte 11.
  put_u8(flow::kGameRecord + gr::kAreaA + 3 * 3 + 2, 1);          // column 3 row 2 marked
  put_u32(kSelectMark, 0x77);
  tw.returns(48);
  th.returns(24);
  EXPECT_EQ(select_screen_draw(&c, 0xFF101010u, 0), 0);
  EXPECT_EQ(panel.count(), 1u);
  std::vector<uint32_t> frames;
  for (const FakeCall& k : attach.calls()) frames.push_back(k.arg(2));
  // The frame is 2 + 7 k, taken modulo the count of 10: tile 2 has 16, so 6, and tile 4 has 30, so
  // 0. Tiles 5 and 6 are missing. Tile 8 has a count of 0, for which no remainder can be taken,
  // and gets 2 + 56, or 58.
  EXPECT_EQ(frames, (std::vector<uint32_t>{2, 9, 6, 3, 0, 1, 58}));
  // Tiles 0-4, 7, 8 and the mark over tile 8.
  ASSERT_GE(quad.count(), 8u);
  // Tiles go down a column before moving to the next one, 120 pixels per row and 160 per column.
  // The last position appears twice because the mark is drawn over tile 8 with the same rectangle.
  const int32_t pos[][2] = {{80, 60},   {80, 180},  {80, 300},  {240, 60},
                            {240, 180}, {400, 180}, {400, 300}, {400, 300}};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(int32_t(quad.call(i).arg(0)), pos[i][0]) << i;
    EXPECT_EQ(int32_t(quad.call(i).arg(1)), pos[i][1]) << i;
    EXPECT_EQ(quad.call(i).arg(2), 120u);
    EXPECT_EQ(quad.call(i).arg(3), 60u);
  }
  EXPECT_EQ(quad.call(0).arg(4), 0x300u);
  // A tile takes its source width from the movie record, 200, and not from the texture, whose
  // faked size would be 48.
  EXPECT_EQ(quad.call(0).arg(7), 200u);
  EXPECT_EQ(quad.call(7).arg(4), 0x77u);
  EXPECT_EQ(quad.call(7).arg(7), 48u);      // the mark picture's full width
  // No tile before this one was left out, so quad 4 is tile 4, which is column 2, row 1. The
  // others keep the colour passed by the caller.
  EXPECT_EQ(tile_colours[4], 0xFFFFFFFFu);  // the current choice
  EXPECT_EQ(tile_colours[0], 0xFF101010u);
}

// The grid's sizes and the movie frame are products rounded to single before they are
// truncated: each of these rounds up to the whole number (a hair under it unrounded).
TEST_F(SelectScreenTest, GridAndFrameAreRoundedToSingle) {
  put_f32(kSelectGridX0, 0.35f);         // x0 0.35f x 640: 224
  put_f32(kScene4PanelLineStep, 0.45f);  // dx 0.45f x 640: 288
  put_f32(kSelectGridY0, 0.35f);         // y0 0.35f x 480: 168
  put_f32(kSelectGridDy, 0.45f);         // dy 0.45f x 480: 216
  put_f32(kSelectTileW, 0.65f);          // w 0.65f x 640: 416
  put_f32(kSelectTileH, 0.7f);           // h 0.7f x 480: 336
  put_f32(kBlock + sys::media_record::kFrameRate, 30.0f);
  put_f32(kScene4Timer, 0.7f);  // 30 x 0.7f: 21, modulo 10
  select_screen_draw(&c, 0xFF101010u, 0);
  ASSERT_GE(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(2), 1u);
  ASSERT_GE(quad.count(), 5u);
  EXPECT_EQ(int32_t(quad.call(0).arg(0)), 224);
  EXPECT_EQ(int32_t(quad.call(0).arg(1)), 168);
  EXPECT_EQ(int32_t(quad.call(0).arg(2)), 416);
  EXPECT_EQ(int32_t(quad.call(0).arg(3)), 336);
  // Quad 4 is one column and one row away from the first tile, so it checks both steps, each
  // truncated to whole pixels before it is added.
  EXPECT_EQ(int32_t(quad.call(4).arg(0)), 224 + 288);
  EXPECT_EQ(int32_t(quad.call(4).arg(1)), 168 + 216);
}

// A shot counts when input is on, it lies inside a tile and the tile's entry may be chosen. The
// screen then stores the column and row and returns 1; otherwise it returns 0 and the selectors
// stay at -1.
TEST_F(SelectScreenTest, AShotChoosesAChoosableTile) {
  struct Case {
    uint32_t p0_x, p0_y, p1_x, p1_y;
    bool p1;
    uint8_t input;
    uint32_t blocked;  // tile index whose entry may not be chosen, 9 = none
    int32_t col, row;
    int32_t result;
  };
  // The first tile spans x from 80 to 200 and y from 60 to 120 with both ends included, so 200
  // hits and 201 misses. The tiles are searched in grid order and the players inside that: player
  // 1's shot at the first tile beats player 0's at the last one.
  const Case cases[] = {
      {80, 60, 0, 0, false, 1, 9, 1, 0, 1},      // the tile's corner
      {200, 120, 0, 0, false, 1, 9, 1, 0, 1},    // the far corner
      {201, 120, 0, 0, false, 1, 9, -1, -1, 0},  // just outside
      {240, 180, 0, 0, false, 0, 9, -1, -1, 0},  // no input
      {240, 180, 0, 0, false, 1, 4, -1, -1, 0},  // not choosable
      {400, 300, 80, 60, true, 1, 9, 1, 0, 1},   // grid order: player 1's earlier tile first
      {400, 300, 400, 300, true, 1, 9, 3, 2, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << &k - cases);
    put_u32(flow::kGameRecord + gr::kSelectorA, 0xFFFFFFFFu);
    put_u32(flow::kGameRecord + gr::kSelectorB, 0xFFFFFFFFu);
    for (uint32_t i = 0; i < 9; ++i)
      put_u32(entry(i / 3 + 1, i % 3) + gr::kEntryChoosable, i == k.blocked ? 0u : 1u);
    shoot(0, int32_t(k.p0_x), int32_t(k.p0_y));
    if (k.p1)
      shoot(1, int32_t(k.p1_x), int32_t(k.p1_y));
    else
      put_u32(play::kPlayerTable + play::player_record::kSize + play::player_record::kState, 0);
    // Keeps the time-out away, so a choice in these cases can come only from a shot.
    put_f32(kScene4Timer, 0.0f);
    EXPECT_EQ(select_screen_draw(&c, 0xFF101010u, k.input), k.result);
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), k.col);
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), k.row);
  }
}

TEST_F(SelectScreenTest, TimeOutChoosesTheFirstUnmarkedOrARandomEntry) {
  struct Case {
    uint32_t marked;  // the first n entries marked
    float timer;
    int32_t col, row, result;
  };
  // With some entries unmarked the first of those is taken in grid order: four marked ones leave
  // index 4, which is column 2, row 1. With all nine marked, two random numbers give the column
  // and the row. Input is off in these calls, so the time-out does not depend on it.
  const Case cases[] = {{0, 9.9f, -1, -1, 0},
                        {0, 10.0f, 1, 0, 1},
                        {4, 10.0f, 2, 1, 1},
                        {8, 10.0f, 3, 2, 1},  // the last entry is the only unmarked one
                        {9, 12.0f, 3, 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.marked);
    // The bits above the lowest fifteen are set to show that the mask matters. The first roll
    // gives 5, remainder 2 and so column 3; unmasked, 0x10005 would leave a remainder of 0 and
    // column 1. The second gives row 1.
    std::vector<uint32_t> rolls = {0x10005, 0x18004};  // & 0x7FFF: 5 and 4, mod 3: 2 and 1
    Fake rnd(crt::rand, [&](Ctx* x) {
      x->r[3] = rolls.front();
      rolls.erase(rolls.begin());
    });
    put_u32(flow::kGameRecord + gr::kSelectorA, 0xFFFFFFFFu);
    put_u32(flow::kGameRecord + gr::kSelectorB, 0xFFFFFFFFu);
    for (uint32_t i = 0; i < 9; ++i)
      put_u8(flow::kGameRecord + gr::kAreaA + 3 * (i / 3 + 1) + i % 3, i < k.marked ? 1 : 0);
    put_f32(kScene4Timer, k.timer);
    EXPECT_EQ(select_screen_draw(&c, 0xFF101010u, 0), k.result);
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), k.col);
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), k.row);
    // Random numbers are drawn only when no unmarked entry is left, first for the column and then
    // for the row.
    EXPECT_EQ(rnd.count(), k.marked == 9 ? 2u : 0u);
  }
}

// The record past the two players' takes no shot: not at a tile, the start panel or the open
// extra panel.
TEST_F(SelectScreenTest, TheRecordPastThePlayersTakesNoShot) {
  panels();
  Fake consume(flow::game_counter_consume), fmt(flow::counter_text_format);
  Fake join(play::player_start_alt);
  // A shot that was wrongly accepted at the start panel would then succeed and be seen in the join
  // count and the joined flag.
  join.returns(1);
  struct Case {
    int8_t offer;
    uint8_t marked;
    int32_t x, y;
  };
  // The three positions are a tile's corner, the start panel while it is on offer, and the extra
  // panel once all nine entries are marked. For a real player each of them would have an effect.
  const Case cases[] = {{0, 0, 80, 60}, {-1, 0, 623, 473}, {0, 1, 140, 393}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
    put_u32(kScene4State, 2);
    put_u8(flow::kGameRecord + gr::kPartnerStarted, uint8_t(k.offer));
    put_u8(kSelectPartnerJoined, 0);
    for (uint32_t i = 0; i < 9; ++i)
      put_u8(flow::kGameRecord + gr::kAreaA + 3 * (i / 3 + 1) + i % 3, k.marked);
    shoot(2, k.x, k.y);
    EXPECT_EQ(select_screen_draw(&c, 0xFF101010u, 1), 0);
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), -1);
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), -1);
    EXPECT_EQ(join.count(), 0u);
    EXPECT_EQ(R8(kSelectPartnerJoined), 0u);
  }
}

// Both panels take the second player's shot as well.
TEST_F(SelectScreenTest, ThePanelsTakeTheSecondPlayersShot) {
  panels();
  {
    Fake consume(flow::game_counter_consume), fmt(flow::counter_text_format);
    Fake join(play::player_start_alt);
    join.returns(1);
    put_u32(kScene4State, 2);
    put_u8(flow::kGameRecord + gr::kPartnerStarted, 0xFF);
    put_u8(kSelectPartnerJoined, 0);
    // Accepting the shot joins the partner but does not choose an entry, so the screen returns 0
    // and the selection goes on.
    shoot(1, 623, 473);
    EXPECT_EQ(select_screen_draw(&c, 0xFF101010u, 1), 0);
    EXPECT_EQ(join.count(), 1u);
    EXPECT_EQ(R8(kSelectPartnerJoined), 1u);
  }
  put_u8(kSelectPartnerJoined, 0);
  put_u8(flow::kGameRecord + gr::kPartnerStarted, 0);
  // The extra panel opens only when all nine entries are marked, so the marks are set before the
  // second shot. Choosing it stores column 0 and returns 1, the same answer as for a tile.
  for (uint32_t i = 0; i < 9; ++i)
    put_u8(flow::kGameRecord + gr::kAreaA + 3 * (i / 3 + 1) + i % 3, 1);
  shoot(1, 140, 393);
  EXPECT_EQ(select_screen_draw(&c, 0xFF101010u, 1), 1);
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), 0);
}

// Runs the two panels through their states in turn: the offer with its price, the joined text, the
// closed extra entry and the open one. The blocks build on each other, because the flags set by
// one remain for the next.
TEST_F(SelectScreenTest, ThePanelsAndTheirShots) {
  panels();
  // The start panel: offered in phase 2, the price not covered: the amount 9 - 2 - 1 - 3.
  {
    Fake consume(flow::game_counter_consume), fmt(flow::counter_text_format);
    Fake join(play::player_start_alt);
    join.returns(1);
    put_u32(kScene4State, 2);
    put_u8(flow::kGameRecord + gr::kPartnerStarted, 0xFF);
    put_u8(kSelectPartnerJoined, 0);
    shoot(0, 623, 473);
    EXPECT_EQ(select_screen_draw(&c, 0xFF101010u, 1), 0);
    ASSERT_EQ(consume.count(), 1u);
    // Byte and half-word arguments are masked before comparing, because only the low bits of the
    // register belong to them.
    EXPECT_EQ(consume.call(0).arg(1) & 0xFF, 1u);
    EXPECT_EQ(consume.call(0).arg(3) & 0xFF, 0u);
    ASSERT_EQ(fmt.count(), 1u);
    EXPECT_EQ(fmt.call(0).arg(1) & 0xFFFF, 3u);
    ASSERT_EQ(printf_a.count(), 2u);
    EXPECT_EQ(printf_a.call(0).arg(3), kSelectPriceFormat);
    // The price line prints the buffer that the formatting call was given, so the same address has
    // to appear in both calls.
    EXPECT_EQ(printf_a.call(0).arg(4), fmt.call(0).arg(0));
    EXPECT_EQ(printf_a.call(1).arg(3), kSelectStartText);
    EXPECT_EQ(join.count(), 1u);
    // The join answered 1, so the offer changes from -1 to 1 and the joined flag is set. The next
    // block relies on both.
    EXPECT_EQ(R8(flow::kGameRecord + gr::kPartnerStarted), 1u);
    EXPECT_EQ(R8(kSelectPartnerJoined), 1u);
    EXPECT_EQ(quad_colour.call(0).arg(4), 0x41u);
  }
  // Joined: the joined lines; a shot at the panel does nothing more. Their green is
  // 3 + 100 x the wave (2 x timer, here 0.03), the product rounded to single (3) before the sum.
  {
    Fake consume(flow::game_counter_consume), join(play::player_start_alt), pa(text::screen_printf);
    put_f32(kSelectJoinedWaveA, 3.0f);
    // One step below 0.015, so the wave is a hair under 0.03. The product still rounds to 3, and 3
    // + 3 gives the green byte 06 in the colour; without that rounding the sum would truncate to
    // 5.
    put_f32(kScene4Timer, std::bit_cast<float>(0x3C75C28Eu));
    EXPECT_EQ(select_screen_draw(&c, 0xFF101010u, 1), 0);
    EXPECT_EQ(consume.count() + join.count(), 0u);
    ASSERT_EQ(pa.count(), 2u);
    EXPECT_EQ(pa.call(0).arg(3), kSelectJoinedText1);
    EXPECT_EQ(pa.call(1).arg(3), kSelectJoinedText2);
    EXPECT_EQ(pa.call(0).arg(1), 0xFFFF0600u);
    EXPECT_EQ(pa.call(1).arg(1), 0xFFFF0600u);
    // With a half period of 0.3 a fraction of exactly 0.3 is on the falling side: 3 + 100 x 0.7.
    put_f32(kScene4PanelLastX, 0.3f);
    put_f32(kScene4Timer, 0.15f);
    EXPECT_EQ(select_screen_draw(&c, 0xFF101010u, 1), 0);
    // The sum 3 + 70 is 73, which is 0x49 in the green byte.
    EXPECT_EQ(pa.calls().back().arg(1), 0xFFFF4900u);
    // Puts the turning point and the timer back, since the blocks below use the fixture's usual
    // values.
    put_f32(kScene4PanelLastX, 0.5f);
    put_f32(kScene4Timer, 0.0f);
  }
  // The extra entry: grey while an entry is unmarked, chosen by a shot once all are marked.
  put_u8(kSelectPartnerJoined, 0);
  // An offer of 0 instead of -1 takes the start panel away, which leaves the extra panel as the
  // one to test.
  put_u8(flow::kGameRecord + gr::kPartnerStarted, 0);
  {
    Fake pb(text::screen_printf_b), pa(text::screen_printf);
    EXPECT_EQ(select_screen_draw(&c, 0xFF101010u, 1), 0);
    // Two grey lines through the second print routine mean that the entry is still closed. Once it
    // is open, its two lines come from the first routine and the second one is not used.
    ASSERT_EQ(pb.count(), 2u);
    EXPECT_EQ(pb.call(0).arg(1), 0xFFC0C0C0u);
    EXPECT_EQ(pb.call(0).arg(3), kSelectExtraGrey1);
    EXPECT_EQ(pb.call(1).arg(3), kSelectExtraGrey2);
    EXPECT_EQ(pa.count(), 0u);
  }
  for (uint32_t i = 0; i < 9; ++i)
    put_u8(flow::kGameRecord + gr::kAreaA + 3 * (i / 3 + 1) + i % 3, 1);
  {
    Fake pb(text::screen_printf_b), pa(text::screen_printf);
    // This is the top left corner of the extra entry, the position at which the zoom test also
    // expects that entry's quad.
    shoot(0, 140, 393);
    EXPECT_EQ(select_screen_draw(&c, 0xFF101010u, 1), 1);
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), 0);
    // The extra entry has no rows, so row 0 is stored with column 0. That replaces the -1 in both
    // selectors and makes the choice complete.
    EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), 0);
    ASSERT_EQ(pa.count(), 2u);
    EXPECT_EQ(pa.call(0).arg(3), kSelectExtraOpen1);
    EXPECT_EQ(pa.call(1).arg(3), kSelectExtraOpen2);
    EXPECT_EQ(pb.count(), 0u);
  }
}
}  // namespace
