// The movie pages of slots 2 and 6 (the page set's module, its movie routines).
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/scenes/page_set.h"
#include "game/scenes/page_set_loader.h"
#include "game/sound/sound_facade.h"
#include "game/system/clock.h"
#include "game/system/resource_records.h"
#include "tests/support/guest_test.h"

namespace {
namespace ps = scenes::page_state;
namespace psb = scenes::page_set_block;
namespace mr = sys::media_record;
using namespace scenes;

// The page state sits 0x0C bytes into the slot entry, and the stopwatch lies inside that state, so
// clearing the entry in SetUp also clears both.
constexpr uint32_t kBlock = 0x80500000u, kEntry = 0x80501000u, kState = kEntry + 0x0C;
constexpr uint32_t kWatch = kState + ps::kStopwatch;
constexpr uint32_t kTex = 7;

// Guest address of media record k in the block's resource array. Slot 2 plays records 0 to 2 and
// the full-screen movie uses record 5.
uint32_t movie(uint32_t k) { return kBlock + psb::kResources + mr::kSize * k; }

// The four argument registers of one attach call, r3 to r6. Comparing whole lists of these checks
// the number and order of the calls as well as their values.
struct Attach {
  uint32_t tex, record, frame, flag;
  bool operator==(const Attach&) const = default;
};

// Runs the real page routines on guest memory while the texture, sound, stopwatch and quad calls
// are faked. Time passes only when a test changes `now`.
class PageMoviesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(kPageSetBlock, kBlock);
    mem_fill(kBlock, 0, psb::kSize);
    mem_fill(kEntry, 0, 64);
    put_f32(kImgPageC0, 0.0f);
    // Each movie lasts 0.5 x 4 = 2 seconds. Record 5 runs at 20 frames a second instead of 10, and
    // every record has its own size, so a value taken from the wrong record shows up in the
    // expected numbers.
    for (uint32_t k : {0u, 1u, 2u, 5u}) {
      put_u32(movie(k) + mr::kOpen, 1);
      put_u32(movie(k) + mr::kFrameCount, 4);
      put_f32(movie(k) + mr::kFrameTime, 0.5f);
      put_f32(movie(k) + mr::kFrameRate, k == 5 ? 20.0f : 10.0f);
      put_u16(movie(k) + mr::kWidth, uint16_t(100 + k));
      put_u16(movie(k) + mr::kHeight, uint16_t(50 + k));
    }
    // Each name part gets a different text, so a joined voice name tells which column and row were
    // picked: "one" and "a" give "onea".
    for (uint32_t a : {kImgMoviesCueColumn1, kImgMoviesCueColumn2, kImgMoviesCueColumnOther,
                       kImgMoviesCueRow0, kImgMoviesCueRow1, kImgMoviesCueRowOther})
      put_str(a, std::string(a == kImgMoviesCueColumn1       ? "one"
                             : a == kImgMoviesCueColumn2     ? "two"
                             : a == kImgMoviesCueColumnOther ? "other"
                             : a == kImgMoviesCueRow0        ? "a"
                             : a == kImgMoviesCueRow1        ? "b"
                                                             : "c"));
    alt.returns(kTex);
    attach.body([this](Ctx* k) {
      attaches.push_back({k->r[3], k->r[4], k->r[5], k->r[6]});
      k->r[3] = 1;
    });
    // The name is read during the call, because the pointer may lead to a buffer that is reused
    // later. The address is kept too, for cues passed as fixed strings.
    cue.body([this](Ctx* k) {
      cues.push_back(k->r[4]);
      cue_names.push_back(get_str(k->r[4]));
      EXPECT_EQ(k->r[3], kImgPageBank);
      k->r[3] = 1;
    });
    // A value that no other fake gives, so finding 7.5 in the timer proves that it came from the
    // stopwatch reading.
    read.returns_float(7.5);
    elapsed.body([this](Ctx* k) { k->f[1][0] = now; });
    // The first eight arguments come in r3 to r10, and the ninth and tenth lie on the caller's
    // stack at r1 + 8 and r1 + 12.
    add.body([this](Ctx* k) {
      quads.push_back({k->r[3], k->r[4], k->r[5], k->r[6], k->r[7], k->r[8], k->r[9], k->r[10],
                       R32(k->r[1] + 8), R32(k->r[1] + 12)});
      k->r[3] = 1;
    });
  }
  // Forgets the last frame's quads and attaches but keeps the cues, so a test can count the cues
  // played over several frames.
  template <class D>
  void frame(const D& fn, uint32_t command) {
    quads.clear();
    attaches.clear();
    fn(&c, kEntry, command, 0.016f);
  }
  // The load itself attaches frame 0. Dropping that call here leaves only the attaches made by
  // later frames.
  void load_movies() {
    page_movies_load(&c, kEntry);
    attaches.clear();
  }

  double now = 0;
  std::vector<Attach> attaches;
  std::vector<uint32_t> cues;
  std::vector<std::string> cue_names;
  std::vector<std::vector<uint32_t>> quads;
  Fake alt{draw2d::texture_load_alt};
  Fake attach{sys::texture_attach_movie_checked};
  Fake cue{sound::sound_play_cue};
  Fake stop{sound::sound_table_op_b};
  Fake clock{sys::clock_now};
  Fake read{sys::stopwatch_read};
  Fake elapsed{sys::stopwatch_elapsed};
  Fake subtract{sys::stopwatch_subtract};
  Fake add{draw2d::quad2d_add_colour};
  Fake release{draw2d::texture_release};
};

// Both loads must clear the whole state, whether or not their movie is open. The 0xEE fill makes
// any byte left untouched visible.
TEST_F(PageMoviesTest, LoadsBindTheOpenMovieAtFrameZero) {
  struct Case {
    bool fullmovie, open;
  };
  for (const Case& k :
       {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    const uint32_t rec = movie(k.fullmovie ? 5 : 0);
    put_u32(rec + mr::kOpen, k.open ? 1 : 0);
    mem_fill(kState, 0xEE, ps::kSize);
    size_t alts = alt.count();
    attaches.clear();
    if (k.fullmovie)
      page_fullmovie_load(&c, kEntry);
    else
      page_movies_load(&c, kEntry);
    if (!k.open) {
      EXPECT_EQ(get_bytes(kState, ps::kSize), std::vector<uint8_t>(ps::kSize, 0));
      EXPECT_EQ(alt.count(), alts);
      continue;
    }
    ASSERT_EQ(alt.count(), alts + 1);
    EXPECT_EQ(alt.calls().back().arg(0),
              k.fullmovie ? kImgFullMovieTextureName : kImgMoviesTextureName);
    EXPECT_EQ(alt.calls().back().arg(1), rec);
    EXPECT_EQ(attaches, (std::vector<Attach>{{kTex, rec, 0, 0}}));
    EXPECT_EQ(R32(kState + ps::kTexture0), kTex);
    EXPECT_EQ(RF32(kState + ps::kTimer), 0.0f);
    EXPECT_EQ(R16(kState + ps::kCommand), 0u);
    // Slot 2 keeps the address of the playing record in this word. The full movie has one fixed
    // record and leaves the word zero.
    EXPECT_EQ(R32(kState + ps::kTexture5), k.fullmovie ? 0u : rec);
    EXPECT_EQ(R32(kState + ps::kTexture1), 0u) << "the rest of the state is cleared";
  }
}

// With record 0 closed, the first frame plays the fixed cue, and the second plays nothing more
// even though it brings a command.
TEST_F(PageMoviesTest, WithoutAMovieSlotTwoPlaysOneCueOnce) {
  put_u32(movie(0) + mr::kOpen, 0);
  page_movies_load(&c, kEntry);
  frame(page_movies_frame, 0);
  frame(page_movies_frame, 3);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kImgMoviesCueNoMovie}));
  EXPECT_EQ(R16(kState + ps::kCommand), 255u);
  EXPECT_TRUE(quads.empty());
}

TEST_F(PageMoviesTest, StartCuesFollowColumnAndRow) {
  struct Case {
    int8_t column, row;
    std::string voice;
  };
  // Rows other than 0 and 1 share the last row text, so row 5 gives "onec" just as row 2 would.
  // Column 3 falls to the "other" text in the same way.
  for (const Case& k :
       {Case{1, 0, "onea"}, Case{2, 1, "twob"}, Case{3, 2, "otherc"}, Case{1, 5, "onec"}}) {
    cue_names.clear();
    cues.clear();
    size_t stops = stop.count();
    put_u8(kBlock + psb::kMode, uint8_t(k.column));
    put_u8(kBlock + psb::kVariant, uint8_t(k.row));
    load_movies();
    // Cleared after the load, so that entry 0 is the first faked call made by the frame.
    fake_call_order().clear();
    frame(page_movies_frame, 0);
    ASSERT_EQ(cue_names.size(), 2u);
    EXPECT_EQ(cues[0], kImgMoviesCueMusic);
    EXPECT_EQ(cue_names[1], k.voice);
    EXPECT_EQ(stop.count() - stops, 1u);
    EXPECT_EQ(fake_call_order()[0], sound::sound_table_op_b.addr) << "voices stop first";
    EXPECT_EQ(RF32(kState + ps::kTimer), 7.5f) << "the stopwatch reading";
    EXPECT_EQ(clock.calls().back().arg(0), kWatch);
  }
  // The extra entry: the music and the fixed voice.
  cues.clear();
  // Column 0 passes the fixed voice by address and ignores the row, which still holds 5 from the
  // last case.
  put_u8(kBlock + psb::kMode, 0);
  load_movies();
  frame(page_movies_frame, 0);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kImgMoviesCueMusic, kImgMoviesCueNoMovie}));
  // Started: no second start.
  frame(page_movies_frame, 0);
  EXPECT_EQ(cues.size(), 2u);
}

TEST_F(PageMoviesTest, MoviesFollowEachOtherAndFramesFollowTheStopwatch) {
  load_movies();
  struct Case {
    double now;
    uint32_t playing;
    std::vector<Attach> attaches;
    bool subtract;
  };
  // The frame number is int(elapsed x rate), and an attach happens only when it changes. The faked
  // stopwatch does not go back after a subtract, so the switch at 2.0 attaches frame 0 of the next
  // record and then frame int(2.0 x 10) = 20 in the same call.
  const Case cases[] = {
      {0.0, 0, {}, false},                                                // start, frame 0
      {0.35, 0, {{kTex, movie(0), 3, 0}}, false},                         // int(0.35 x 10)
      {0.38, 0, {}, false},                                               // still frame 3
      {1.999, 0, {{kTex, movie(0), 19, 0}}, false},                       // d = 0.5 x 4 = 2
      {2.0, 1, {{kTex, movie(1), 0, 0}, {kTex, movie(1), 20, 0}}, true},  // e = d ends it
      {2.5, 2, {{kTex, movie(2), 0, 0}, {kTex, movie(2), 25, 0}}, true},
      {9.0, 2, {{kTex, movie(2), 90, 0}}, false},  // the last one plays on
  };
  for (const Case& k : cases) {
    now = k.now;
    size_t subs = subtract.count();
    frame(page_movies_frame, 0);
    EXPECT_EQ(R32(kState + ps::kTexture5), movie(k.playing)) << k.now;
    EXPECT_EQ(attaches, k.attaches) << k.now;
    EXPECT_EQ(subtract.count() - subs, k.subtract ? 1u : 0u);
    if (k.subtract) {
      // The stopwatch is both source and target, and the length of the ended movie is what stays
      // out of the amount: at 2.5 the subtracted time is 2.5 - 2.0 = 0.5.
      const FakeCall& s = subtract.calls().back();
      EXPECT_EQ(s.arg(0), kWatch);
      EXPECT_EQ(s.arg(1), kWatch);
      EXPECT_EQ(s.farg(0), k.now - 2.0) << "started as far in as the last one overran";
    }
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (std::vector<uint32_t>{25, 57, 281, 375, kTex, 0, 0, 100, 50, 255}))
        << "movie record 0's size serves all";
  }
  // Any command stops the page for good.
  frame(page_movies_frame, 2);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(R16(kState + ps::kCommand), 0xFFFFu);
  frame(page_movies_frame, 0);
  EXPECT_TRUE(quads.empty());
}

// A command that arrives before the first plain frame keeps the page from starting, so not even
// the music plays.
TEST_F(PageMoviesTest, ACommandBeforeTheStartStopsSlotTwo) {
  load_movies();
  frame(page_movies_frame, 1);
  EXPECT_TRUE(quads.empty());
  EXPECT_TRUE(cues.empty());
}

TEST_F(PageMoviesTest, FullMovieWaitsForCommandOne) {
  page_fullmovie_load(&c, kEntry);
  attaches.clear();
  frame(page_fullmovie_frame, 0);
  EXPECT_TRUE(quads.empty()) << "not started: nothing drawn";
  // Command 2 before the start draws with the zeroed stopwatch and does not start.
  now = 0.1;
  // The frame is int(0.1 x 20) = 2, and the source size 105 by 55 is that of record 5.
  frame(page_fullmovie_frame, 2);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0], (std::vector<uint32_t>{0, 0, 640, 480, kTex, 0, 0, 105, 55, 255}));
  EXPECT_EQ(attaches, (std::vector<Attach>{{kTex, movie(5), 2, 0}}));
  EXPECT_TRUE(cues.empty());
  // Command 1 starts it: voices stopped, its cue, the stopwatch.
  frame(page_fullmovie_frame, 1);
  EXPECT_EQ(cues, (std::vector<uint32_t>{kImgFullMovieCue}));
  EXPECT_EQ(stop.count(), 1u);
  EXPECT_EQ(RF32(kState + ps::kTimer), 7.5f);
  frame(page_fullmovie_frame, 1);
  EXPECT_EQ(cues.size(), 1u) << "a later command 1 does not restart it";
  EXPECT_EQ(quads.size(), 1u);
  // Without a texture the page draws nothing, even after it has started.
  put_u32(kState + ps::kTexture0, 0);
  frame(page_fullmovie_frame, 1);
  EXPECT_TRUE(quads.empty());
}

// The release routines leave the texture word as it is, which is why both calls here give back the
// same texture and the test then zeroes the word by hand. Only slot 2's release stops the voices.
TEST_F(PageMoviesTest, ReleasesGiveBackTheTexture) {
  put_u32(kState + ps::kTexture0, kTex);
  page_movies_release(&c, kEntry);
  EXPECT_EQ(stop.count(), 1u);
  page_fullmovie_release(&c, kEntry);
  EXPECT_EQ(stop.count(), 1u);
  ASSERT_EQ(release.count(), 2u);
  EXPECT_EQ(release.call(0).arg(0), kTex);
  put_u32(kState + ps::kTexture0, 0);
  page_movies_release(&c, kEntry);
  page_fullmovie_release(&c, kEntry);
  EXPECT_EQ(release.count(), 2u);
  EXPECT_EQ(stop.count(), 2u) << "slot 2 stops the voices even without a movie";
}
}  // namespace
