#include "game/scenes/name_entry_pieces.h"

#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/scenes/ranking_scene.h"
#include "game/scenes/ranking_update.h"
#include "game/system/resource_records.h"
#include "game/video/aim_input.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
namespace pst = scenes::piece_state;
using namespace scenes;

constexpr uint32_t kEntry = 0x80501000u, kState = kEntry + 0x0C;
constexpr uint32_t kRecord = 0x81000000u;  // the heap's first block
constexpr int32_t kTex = 9;

class NameEntryPiecesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    mem_fill(kEntry, 0xEE, 64);
    open.returns(1);
    alt.returns(uint32_t(kTex));
  }
  GuestHeap heap;
  Fake open{sys::build_resource_path};
  Fake alt{draw2d::texture_load_alt};
  Fake attach{sys::texture_attach_movie_checked};
  Fake hook{sys::object_call_hook};
  Fake release{draw2d::texture_release};
};

TEST_F(NameEntryPiecesTest, MovieLoadOpensTheResourceAndItsPicture) {
  struct Case {
    bool b;
    uint32_t movie, picture;
  };
  for (const Case& k : {Case{false, kImgScene7MovieA, kImgScene7PictureA},
                        Case{true, kImgScene7MovieB, kImgScene7PictureB}}) {
    GuestHeap fresh;
    mem_fill(kEntry, 0xEE, 64);
    size_t opens = open.count(), attaches = attach.count();
    if (k.b)
      scene7_movie_load_b(&c, kEntry);
    else
      scene7_movie_load_a(&c, kEntry);
    ASSERT_EQ(fresh.allocs.size(), 1u);
    EXPECT_EQ(fresh.allocs[0].size, sys::media_record::kSize);
    EXPECT_EQ(fresh.allocs[0].category, 8u);
    ASSERT_EQ(open.count() - opens, 1u);
    EXPECT_EQ(open.calls().back().arg(0), k.movie);
    EXPECT_EQ(open.calls().back().arg(1), kRecord);
    EXPECT_EQ(open.calls().back().arg(2), 2u);
    EXPECT_EQ(alt.calls().back().arg(0), k.picture);
    EXPECT_EQ(alt.calls().back().arg(1), kRecord);
    ASSERT_EQ(attach.count() - attaches, 1u);
    EXPECT_EQ(attach.calls().back().arg(0), uint32_t(kTex));
    EXPECT_EQ(attach.calls().back().arg(1), kRecord);
    EXPECT_EQ(attach.calls().back().arg(2), 0u);
    EXPECT_EQ(attach.calls().back().arg(3), 0u);
    EXPECT_EQ(R32(kState + pst::kMovie), kRecord);
    EXPECT_EQ(R32(kState + pst::kTexture), uint32_t(kTex));
    EXPECT_EQ(RF32(kState + pst::kTimer), 0.0f) << "the 24 bytes are cleared";
    EXPECT_EQ(R16(kState + pst::kPhase), 0u);
    EXPECT_EQ(R32(kState + 24), 0xEEEEEEEEu) << "only 24 bytes";
  }
}

TEST_F(NameEntryPiecesTest, AFailedMovieLoadGivesEverythingBack) {
  struct Case {
    bool alloc_fails;
    uint32_t open_result, texture;
    bool freed;
  };
  // A texture of -1 (a name too long) counts as a failure, not as a handle.
  for (const Case& k :
       {Case{true, 1, 9, false}, Case{false, 0, 9, true}, Case{false, 0xFF, 9, true},
        Case{false, 1, 0, true}, Case{false, 1, 0xFFFFFFFFu, true}}) {
    GuestHeap fresh;
    fresh.fail = k.alloc_fails;
    open.returns(k.open_result);
    alt.returns(k.texture);
    size_t hooks = hook.count(), attaches = attach.count(), releases = release.count();
    scene7_movie_load_a(&c, kEntry);
    EXPECT_EQ(R32(kState + pst::kMovie), 0u);
    EXPECT_EQ(R32(kState + pst::kTexture), 0u);
    EXPECT_EQ(attach.count(), attaches);
    EXPECT_EQ(release.count(), releases) << "no picture was made";
    EXPECT_EQ(hook.count() - hooks, k.freed ? 1u : 0u);
    EXPECT_EQ(fresh.frees.size(), k.freed ? 1u : 0u);
    if (k.freed) {
      EXPECT_EQ(fresh.frees[0].addr, kRecord);
      EXPECT_EQ(fresh.frees[0].category, 8u);
    }
  }
}

TEST_F(NameEntryPiecesTest, ReleaseClosesFreesAndKeepsTheWords) {
  for (bool b : {false, true}) {
    GuestHeap fresh;
    size_t hooks = hook.count(), releases = release.count();
    put_u32(kState + pst::kMovie, 0x80600000u);
    put_u32(kState + pst::kTexture, 4);
    if (b)
      scene7_movie_release_b(&c, kEntry);
    else
      scene7_movie_release(&c, kEntry);
    ASSERT_EQ(hook.count() - hooks, 1u);
    EXPECT_EQ(hook.calls().back().arg(0), 0x80600000u);
    ASSERT_EQ(fresh.frees.size(), 1u);
    EXPECT_EQ(fresh.frees[0].addr, 0x80600000u);
    EXPECT_EQ(fresh.frees[0].category, 8u);
    ASSERT_EQ(release.count() - releases, 1u);
    EXPECT_EQ(release.calls().back().arg(0), 4u);
    EXPECT_EQ(R32(kState + pst::kMovie), 0x80600000u);
    put_words(kState + pst::kTexture, {0, 0});
    if (b)
      scene7_movie_release_b(&c, kEntry);
    else
      scene7_movie_release(&c, kEntry);
    EXPECT_EQ(hook.count() - hooks, 1u) << "nothing held: nothing done";
    EXPECT_EQ(release.count() - releases, 1u);
  }
}

class NameEntryPanelTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    mem_fill(kEntry, 0, 64);
    put_f32(kImgPieceTimerStart, 0.0f);
    put_f32(kImgPanelWait, 1.0f);
    put_f32(kImgPanelRest, 100.0f);
    put_f32(kImgPanelSlide, 300.0f);
    put_u8(kNameEntryPanelIn, 0);
    put_u8(kNameEntryNoShots, 0);
  }
  struct Draw {
    int8_t input;
    float offset;
    bool operator==(const Draw&) const = default;
  };
  std::vector<Draw> frame(uint32_t command, float step) {
    size_t before = draw.count();
    name_entry_panel_frame(&c, kEntry, command, step);
    std::vector<Draw> out;
    for (size_t i = before; i < draw.count(); ++i)
      out.push_back({int8_t(draw.call(i).arg(0)), float(draw.call(i).farg(0))});
    return out;
  }
  Fake draw{name_entry_panel_draw};
};

TEST_F(NameEntryPanelTest, WaitsSlidesInAndTakesInput) {
  struct Case {
    uint32_t command;
    float step;
    std::vector<Draw> draws;
    uint16_t phase;
    uint8_t in;
  };
  const Case cases[] = {
      {0, 0.5f, {}, 0, 0},              // waiting K1
      {0, 0.5f, {}, 0, 0},              // t = K1 exactly: still waiting
      {0, 0.25f, {}, 1, 0},             // past K1: phase 1, timer restarted
      {0, 0.25f, {{0, 325.0f}}, 1, 0},  // Kd + Ks (K1 - t)
      {0, 0.75f, {{0, 100.0f}}, 1, 0},  // t = K1: still sliding, at rest
      {0, 0.25f, {{0, 100.0f}}, 2, 1},  // past K1: in place
      {0, 5.0f, {{1, 100.0f}}, 2, 1},   // input
      {3, 0.0f, {}, 3, 1},              // a command of 3 or more hides it
      {1, 0.5f, {{0, 250.0f}}, 1, 1},   // command 1 starts the slide at once
  };
  for (const Case& k : cases) {
    EXPECT_EQ(frame(k.command, k.step), k.draws) << RF32(kState + pst::kTimer);
    EXPECT_EQ(R16(kState + pst::kPhase), k.phase);
    EXPECT_EQ(R8(kNameEntryPanelIn), k.in);
  }
  EXPECT_EQ(RF32(kState + pst::kTimer), 0.5f);
  // A rest below the slide: the slide's product is rounded before the sum. 300 x single(1 -
  // 0.7f) rounds to 90 exactly; unrounded it is a hair over and the offset is not -10.
  put_f32(kImgPanelRest, -100.0f);
  EXPECT_EQ(frame(1, 0.7f), (std::vector<Draw>{{0, -10.0f}}));
}

TEST_F(NameEntryPanelTest, NoShotsWhileTheSceneSaysSo) {
  put_u16(kState + pst::kPhase, 2);
  put_u8(kNameEntryNoShots, 1);
  EXPECT_EQ(frame(0, 0.1f), (std::vector<Draw>{{0, 100.0f}}));
  put_u8(kNameEntryNoShots, 0);
  EXPECT_EQ(frame(2, 0.1f), (std::vector<Draw>{{1, 100.0f}}));
  EXPECT_EQ(RF32(kState + pst::kTimer), 0.1f) << "a command restarts the timer";
}

class NameEntryBannerTest : public GuestTest {
 protected:
  static constexpr uint32_t kBanner = 14;
  void SetUp() override {
    GuestTest::SetUp();
    mem_fill(kEntry, 0, 64);
    put_f32(kImgPieceTimerStart, 0.0f);
    put_f32(kImgBannerRate, 2.0f);
    put_f32(kImgBannerFadeIn, 0.5f);
    put_f32(kImgBannerFull, 1.0f);
    put_f32(kImgBannerDoneTime, 3.0f);
    put_f32(kImgBannerFadeOut, 0.25f);
    put_f32(flow::kViewWidth, 640.0f);
    put_words(kRankingTextures, {1, 2, 3, 4, kBanner});
    put_u8(kRankingCurPlayer, 0);
    put_u8(play::kPlayerTable + play::player_record::kPartnerMode, 0);
    put_u8(kRankingStepDone, 0);
    put_bytes(video::kPlayerAimRecords, std::vector<uint8_t>(64, 0));
    put_bytes(kRankingPlacements, std::vector<uint8_t>(144, 0xEE));
    put_bytes(kRankingPlaceCount, {2, 1});
    placement(0, 1, {1, 2, 5});
    placement(0, 0, {3, 0, 0});
    placement(1, 0, {2, 3, 3});
    width.returns(200);
    height.returns(50);
    quad.body([this](Ctx* k) {
      const uint32_t sp = k->r[1];
      quads.push_back({int32_t(k->r[3]), int32_t(k->r[4]), int32_t(k->r[5]), int32_t(k->r[6]),
                       k->r[7], k->r[8], k->r[9], k->r[10], R32(sp + 8), R8(sp + 15), R8(sp + 19)});
    });
  }
  struct Placement {
    uint8_t block;
    uint32_t list;
    uint8_t position;
  };
  void placement(uint32_t p, uint32_t i, Placement v) {
    const uint32_t a =
        kRankingPlacements + kRankingPlacementList * p + ranking_placement::kSize * i;
    put_u8(a + ranking_placement::kBlock, v.block);
    put_u32(a + ranking_placement::kList, v.list);
    put_u8(a + ranking_placement::kPosition, v.position);
  }
  struct Quad {
    int32_t x, y, w, h;
    uint32_t handle, sx, sy, sw, sh, grey, blend;
    bool operator==(const Quad&) const = default;
  };
  std::vector<Quad> quads;
  Fake width{draw2d::texture_height};  // 0x80037D50 answers the width
  Fake height{draw2d::texture_width};  // 0x80037DEC answers the height
  Fake quad{draw2d::quad2d_add_colour};
  Fake panel{draw2d::texture_panel_draw};
};

// Phase 1 is the position posted for showing, 3 and 4 the closing phases: each reports the
// position shown once the done time has passed and fades out; 2 holds the banner.
TEST_F(NameEntryBannerTest, PhasesFadeTheBannerAndTheBoard) {
  struct Case {
    uint32_t command;
    float step;
    float timer;
    bool drawn;
    int32_t y;     // the banner's top
    float scroll;  // full - fade
    uint32_t time;
    uint8_t done;
  };
  const Case cases[] = {
      {0, 0.5f, 1.0f, false, 0, 0, 0, 0},         // idle: the timer runs, nothing drawn
      {1, 0.25f, 0.5f, true, -37, 0.75f, 0, 0},   // fading in: fade 0.25
      {0, 0.5f, 1.5f, true, -12, 0.25f, 1, 0},    // fade 0.75
      {0, 0.5f, 2.5f, true, 0, 0.0f, 2, 0},       // capped at full
      {0, 0.25f, 3.0f, true, 0, 0.0f, 3, 0},      // at the done time exactly
      {0, 0.5f, 4.0f, true, -12, 0.25f, 4, 1},    // past it: fading out, reported
      {2, 0.5f, 1.0f, true, 0, 0.0f, 1, 0},       // held
      {2, 50.0f, 100.0f, true, 0, 0.0f, 100, 0},  // held whatever the time
      {3, 1.0f, 2.0f, true, 0, 0.0f, 2, 0},       // closing, before the done time
      {0, 0.5f, 3.0f, true, 0, 0.0f, 3, 0},       // at the done time exactly
      {0, 0.5f, 4.0f, true, -12, 0.25f, 4, 1},    // past it: fading out, reported
      {4, 3.0f, 6.0f, true, -37, 0.75f, 6, 1},    // phase 4 the same
      {0, 0.5f, 7.0f, false, 0, 0, 0, 1},         // fade 0: gone
      {5, 1.0f, 2.0f, false, 0, 0, 0, 0},         // other phases draw nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "command " << k.command << " timer " << k.timer);
    put_u8(kRankingStepDone, 0);
    quads.clear();
    const size_t panels = panel.count();
    name_entry_banner_frame(&c, kEntry, k.command, k.step);
    EXPECT_EQ(RF32(kState + pst::kTimer), k.timer);
    EXPECT_EQ(R8(kRankingStepDone), k.done);
    EXPECT_EQ(c.r[1], kTestStackTop);
    if (!k.drawn) {
      EXPECT_TRUE(quads.empty());
      EXPECT_EQ(panel.count(), panels);
      continue;
    }
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (Quad{220, k.y, 200, 50, kBanner, 0, 0, 200, 50, 0xFF, 0}));
    ASSERT_EQ(panel.count(), panels + 1);
    const FakeCall& p = panel.calls().back();
    EXPECT_EQ(p.arg(0), 1u);  // player 0's second placement
    EXPECT_EQ(p.arg(1), 2u);
    EXPECT_EQ(p.arg(2), 5u);
    EXPECT_EQ(p.arg(3), k.time);
    EXPECT_EQ(p.arg(4), 1u) << "row 5 slides the board";
    EXPECT_EQ(float(p.farg(0)), k.scroll);
  }
}

// Each product is rounded to single before the sum or difference it goes into: the timer's
// step x rate, the fade-out's (t - done) x rate and the banner's (fade - full) x height.
TEST_F(NameEntryBannerTest, ProductsAreRoundedBeforeTheyAreUsed) {
  struct Case {
    const char* name;
    uint32_t command;
    float step, rate, fade_out;
    uint32_t timer;  // bits
    int32_t y;
    uint32_t scroll;  // bits of full - fade
  };
  const Case cases[] = {
      // t 3.6f: fade = 1 - single(0.6f x 0.3f) = 0x3F51EB86; unrounded 0x3F51EB85, top -9.
      {"phase 1 fading out", 1, 1.8f, 2.0f, 0.3f, 0x40666666, -8, 0x3E3851E8},
      {"phase 3 fading out", 3, 1.8f, 2.0f, 0.3f, 0x40666666, -8, 0x3E3851E8},
      // fade 0.3f: (fade - 1) x 50 is -35 once rounded, a hair over it unrounded.
      {"the banner's top", 4, 2.0f, 2.0f, 0.7f, 0x40800000, -35, 0x3F333333},
      // 0.3f x 1.3f, then + 0.1f x 1.3f rounded: 0x3F051EB8 (unrounded 0x3F051EB9).
      {"the timer's first step", 2, 0.3f, 1.3f, 0.25f, 0x3EC7AE15, 0, 0},
      {"the timer's next step", 0, 0.1f, 1.3f, 0.25f, 0x3F051EB8, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_f32(kImgBannerRate, k.rate);
    put_f32(kImgBannerFadeOut, k.fade_out);
    quads.clear();
    name_entry_banner_frame(&c, kEntry, k.command, k.step);
    EXPECT_EQ(f32_bits(RF32(kState + pst::kTimer)), k.timer);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].y, k.y);
    EXPECT_EQ(f32_bits(float(panel.calls().back().farg(0))), k.scroll);
  }
}

TEST_F(NameEntryBannerTest, AStartRequestReportsThePositionShown) {
  struct Case {
    uint16_t phase;
    uint8_t cur, partner;
    uint32_t req0, req1;
    uint8_t done;
  };
  const Case cases[] = {
      {1, 0, 0, 1, 0, 1},   {1, 0, 0, 0, 1, 0}, {1, 1, 0, 0, 7, 1},
      {1, 1, 0, 1, 0, 0},   {2, 0, 1, 0, 1, 1}, {2, 255, 1, 1, 0, 1},
      {2, 255, 0, 1, 1, 0}, {2, 0, 2, 0, 1, 0},  // the partner flag must be 1
      {0, 0, 1, 1, 1, 0},                        // idle: requests are not read
      {2, 0, 1, 0, 0, 0},  // only the two players' records: a request past them is not read
  };
  put_u32(video::kPlayerAimRecords + 2 * video::aim_record::kSize + video::aim_record::kRequestB,
          1);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.phase << " cur " << int(k.cur) << " partner " << int(k.partner));
    put_u8(kRankingStepDone, 0);
    put_u16(kState + pst::kPhase, k.phase);
    put_u8(kRankingCurPlayer, k.cur);
    put_u8(play::kPlayerTable + play::player_record::kPartnerMode, k.partner);
    put_u32(video::kPlayerAimRecords + video::aim_record::kRequestB, k.req0);
    put_u32(video::kPlayerAimRecords + video::aim_record::kSize + video::aim_record::kRequestB,
            k.req1);
    name_entry_banner_frame(&c, kEntry, 0, 0.0f);
    EXPECT_EQ(R8(kRankingStepDone), k.done);
  }
}

TEST_F(NameEntryBannerTest, ThePlacementShownAndNoneOutsideTheLists) {
  struct Case {
    uint8_t cur, count0, count1;
    bool drawn;
    uint32_t block, list, row, slide;
  };
  const Case cases[] = {
      {0, 2, 1, true, 1, 2, 5, 1},    {0, 1, 1, true, 3, 0, 0, 0},  {1, 2, 1, true, 2, 3, 3, 0},
      {0, 0, 1, false, 0, 0, 0, 0},   {1, 2, 0, false, 0, 0, 0, 0}, {0, 7, 1, false, 0, 0, 0, 0},
      {255, 2, 1, false, 0, 0, 0, 0}, {0, 6, 1, true, 4, 6, 7, 1},  // the list's last placement
      {2, 2, 1, false, 0, 0, 0, 0},  // no third player (the byte past the counts reads 2)
  };
  placement(0, kRankingPlacementMax - 1, {4, 6, 7});
  put_u16(kState + pst::kPhase, 2);
  put_u8(play::kPlayerTable + play::player_record::kPartnerMode, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.cur) << " " << int(k.count0) << "/" << int(k.count1));
    put_u8(kRankingCurPlayer, k.cur);
    put_bytes(kRankingPlaceCount, {k.count0, k.count1});
    quads.clear();
    const size_t panels = panel.count();
    name_entry_banner_frame(&c, kEntry, 0, 0.0f);
    EXPECT_EQ(quads.size(), k.drawn ? 1u : 0u);
    ASSERT_EQ(panel.count() - panels, k.drawn ? 1u : 0u);
    if (!k.drawn) continue;
    const FakeCall& p = panel.calls().back();
    EXPECT_EQ(p.arg(0), k.block);
    EXPECT_EQ(p.arg(1), k.list);
    EXPECT_EQ(p.arg(2), k.row);
    EXPECT_EQ(p.arg(4), k.slide);
  }
  // Row 4 is the first that slides.
  put_u8(kRankingCurPlayer, 1);
  put_bytes(kRankingPlaceCount, {0, 1});
  placement(1, 0, {2, 3, 4});
  name_entry_banner_frame(&c, kEntry, 0, 0.0f);
  EXPECT_EQ(panel.calls().back().arg(4), 1u);
}
}  // namespace
