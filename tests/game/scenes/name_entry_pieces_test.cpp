#include "game/scenes/name_entry_pieces.h"

#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/system/resource_records.h"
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
}

TEST_F(NameEntryPanelTest, NoShotsWhileTheSceneSaysSo) {
  put_u16(kState + pst::kPhase, 2);
  put_u8(kNameEntryNoShots, 1);
  EXPECT_EQ(frame(0, 0.1f), (std::vector<Draw>{{0, 100.0f}}));
  put_u8(kNameEntryNoShots, 0);
  EXPECT_EQ(frame(2, 0.1f), (std::vector<Draw>{{1, 100.0f}}));
  EXPECT_EQ(RF32(kState + pst::kTimer), 0.1f) << "a command restarts the timer";
}
}  // namespace
