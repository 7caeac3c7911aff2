/*
 * Checks the attract-mode screens by calling them against fakes and comparing guest memory with
 * tables of expected values. One fixture covers entering, updating and leaving the screens, and
 * turns the order of faked calls into a text trace, so that releases, loads and movie calls are
 * compared in sequence. A second fixture, with a subclass for the text screen, records the quads
 * and texts that a single step produces. State passes between calls through fixed guest addresses
 * such as the timer, the texture slots and the preview index, so the case loops write their inputs
 * again before calling the code under test.
 */
#include "game/flow/attract_screens.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/status_prompts.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/math/text_roll.h"
#include "game/scenes/game_stats.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "runtime/irq.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;

constexpr auto& kTextureLoad = draw2d::texture_load;
constexpr auto& kTextureLoadAlt = draw2d::texture_load_alt;
constexpr auto& kTextureRelease = draw2d::texture_release;
constexpr auto& kPanelDraw = draw2d::texture_panel_draw;
constexpr auto& kFileNameResolve = sys::file_name_resolve;
constexpr auto& kBuildResourcePath = sys::build_resource_path;
constexpr auto& kObjectCallHook = sys::object_call_hook;
constexpr auto& kStatsSummarise = scenes::game_stats_summarise;
constexpr uint32_t kMovie = kAttractPreviewMovie;
constexpr uint32_t kMovieOpen = kMovie + sys::media_record::kOpen;

// Runs a subject through its declaration (for tables of subjects).
template <const auto& F>
void run(Ctx* c) {
  // The wrapper turns a declaration taken by reference into an ordinary void (*)(Ctx*), the
  // pointer type that the case tables store.
  F(c);
}

// Timer starts of the screens, all different.
constexpr float kStatsTime = 6.0f, kMaxDt = 0.1f, kRate = 1.5f, kRampTop = 5.0f,
                kPreviewTime = 0.5f, kRampScale = 0.25f, kRampBottom = 1.0f, kFadeLow = 2.0f,
                kImageTime = 7.0f, kImageCTime = 9.0f;

// Slots are 4-byte handles in a row, so slot(8) is the first word after slots 0 to 7; the release
// test uses it as a guard.
uint32_t slot(uint32_t i) { return kAttractTextures + 4 * i; }
uint32_t preview_entry(uint32_t e) { return kAttractPreviewTable + attract_preview::kSize * e; }
uint32_t settings(uint32_t field) { return kGameSettings + field; }
uint32_t stats_running() { return kGameRecord + flow::game_record::kStatusHold; }

// The texture names of the screens, as the traces show them.
const std::map<uint32_t, const char*> kTextureNames = {
    {kAttractImageName, "image"},
    {kAttractImageNameAlt, "image_alt"},
    {kAttractImageBName, "image_b"},
    {kAttractImageBNameLater, "image_b_later"},
    {kAttractImageCName, "image_c"},
    {kAttractImageCNameAlt, "image_c_alt"},
    {kAttractPreviewNameTexture, "preview_name"},
    {kAttractPreviewImage, "preview_image"},
    {kAttractPreviewMovieTexture, "preview_movie"},
};
// An address outside the table comes back as eight hex digits, so a load with an unexpected name
// appears in the trace mismatch instead of stopping the test.
std::string texture_name(uint32_t a) {
  auto it = kTextureNames.find(a);
  if (it != kTextureNames.end()) return it->second;
  char buf[16];
  snprintf(buf, sizeof buf, "%08X", a);
  return buf;
}

class AttractScreensTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kAttractStatsTime, kStatsTime);
    put_f32(kAttractStatsMaxDt, kMaxDt);
    // This value has two uses: image b starts its timer from it, and the stats screen multiplies
    // the frame time by it when counting down.
    put_f32(kAttractImageBTime, kRate);
    put_f32(kAttractStatsRampTop, kRampTop);
    // Besides starting the preview's timer, this value is the stats fade above the ramp and the
    // threshold below which a stats countdown ends.
    put_f32(kAttractPreviewTime, kPreviewTime);
    // With these numbers the ramp gives 2 x (5 - 1) x 0.25 = 2 at its bottom, the same as the low
    // fade. The test that must tell the two apart there sets another scale.
    put_f32(kAttractStatsRampScale, kRampScale);
    put_f32(kAttractStatsFadeLow, kFadeLow);
    put_f32(kAttractStatsRampBottom, kRampBottom);
    put_f32(kAttractImageTime, kImageTime);
    put_f32(kAttractImageCTime, kImageCTime);
    fake_call_order().clear();
  }

  // Calls so far: "load:NAME", "alt:NAME" (names of kTextureNames), "release:HANDLE", "resolve",
  // "open", "hook", "summarise", "panel".
  std::string trace() const {
    std::string out;
    size_t li = base_[0], ai = base_[1], ri = base_[2];
    for (uint32_t a : fake_call_order()) {
      char buf[40];
      if (a == kTextureLoad)
        snprintf(buf, sizeof buf, "load:%s", texture_name(load_.call(li++).arg(0)).c_str());
      else if (a == kTextureLoadAlt)
        snprintf(buf, sizeof buf, "alt:%s", texture_name(alt_.call(ai++).arg(0)).c_str());
      else if (a == kTextureRelease)
        snprintf(buf, sizeof buf, "release:%X", release_.call(ri++).arg(0));
      else
        snprintf(buf, sizeof buf, "%s", names_.at(a));
      // Entries are joined by single spaces with none in front, so a case without calls gives the
      // empty string.
      out += (out.empty() ? "" : " ") + std::string(buf);
    }
    return out;
  }

  // Starts the trace of the next case.
  void begin_case() {
    // The order list and the base counts must move together. Clearing the list alone would pair
    // this case's calls with the arguments of an earlier case.
    fake_call_order().clear();
    base_[0] = load_.count();
    base_[1] = alt_.count();
    base_[2] = release_.count();
  }

  // Calls recorded by load_, alt_ and release_, in that order, before the current case began.
  size_t base_[3] = {};
  // Each load hands out the next number, so the handle given last is next_handle_ - 1.
  uint32_t next_handle_ = 0x100;
  // Zero is sticky and stands for a failed load; other values count up. Starting at 0x900 keeps
  // these handles apart from those of load_, which start at 0x100.
  uint32_t alt_result_ = 0x900;
  // Signed because a negative result means that the name was not found; otherwise it is an index
  // into the name records.
  int32_t resolve_result_ = 3;
  uint32_t open_result_ = 1;
  // Functions traced by name alone. The lookup uses at(), which throws for an address not listed
  // here, so another faked function cannot enter a trace unnoticed.
  std::map<uint32_t, const char*> names_{{kFileNameResolve, "resolve"},
                                         {kBuildResourcePath, "open"},
                                         {kObjectCallHook, "hook"},
                                         {kStatsSummarise, "summarise"},
                                         {kPanelDraw, "panel"}};
  // The fakes read the result members when they are called, not when they are built, so a test can
  // change a result between cases.
  Fake load_{kTextureLoad, [this](Ctx* t) { t->r[3] = next_handle_++; }};
  Fake alt_{kTextureLoadAlt, [this](Ctx* t) { t->r[3] = alt_result_ == 0 ? 0 : alt_result_++; }};
  Fake release_{kTextureRelease};
  Fake panel_{kPanelDraw};
  Fake resolve_{kFileNameResolve, [this](Ctx* t) { t->r[3] = uint32_t(resolve_result_); }};
  Fake open_{kBuildResourcePath, [this](Ctx* t) { t->r[3] = open_result_; }};
  Fake hook_{kObjectCallHook};
  Fake summarise_{kStatsSummarise};
};

TEST_F(AttractScreensTest, ImageScreensLoadTheirImageAndArmTheCountdown) {
  struct Case {
    const char* what;
    void (*fn)(Ctx*);
    uint8_t alt;
    // Used by image b alone: a value above zero selects the later picture, while 0 and -5 both
    // select the first. The image c case with 9 shows that it has no effect there.
    int32_t progress;
    // Handle left in slot 0 beforehand. Image and image b release it before loading, image c
    // overwrites it without a release, and zero is never released.
    uint32_t old_slot0;
    const char* trace;
    float timer;
  } cases[] = {
      {"image", run<attract_image_enter>, 0, 0, 0, "load:image", kImageTime},
      {"image, alternative name", run<attract_image_enter>, 1, 0, 0, "load:image_alt", kImageTime},
      {"image replaces the old one", run<attract_image_enter>, 0, 0, 0x42, "release:42 load:image",
       kImageTime},
      {"image b", run<attract_image_b_enter>, 1, 0, 0, "load:image_b", kRate},
      {"image b after progress", run<attract_image_b_enter>, 0, 1, 0, "load:image_b_later", kRate},
      {"image b, negative progress", run<attract_image_b_enter>, 0, -5, 0x42,
       "release:42 load:image_b", kRate},
      {"image c", run<attract_image_c_enter>, 0, 9, 0, "load:image_c", kImageCTime},
      {"image c, alternative name", run<attract_image_c_enter>, 1, 0, 0, "load:image_c_alt",
       kImageCTime},
      {"image c does not release slot 0", run<attract_image_c_enter>, 0, 0, 0x42, "load:image_c",
       kImageCTime},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    begin_case();
    size_t first = load_.count();
    W8(settings(flow::game_settings::kAltText), k.alt);
    put_u32(settings(flow::game_settings::kProgress), uint32_t(k.progress));
    put_u32(slot(0), k.old_slot0);
    // None of the screens starts at -1, so a timer that was not written would fail the check
    // below.
    put_f32(kAttractScreenTimer, -1.0f);
    k.fn(&c);
    EXPECT_EQ(trace(), k.trace);
    EXPECT_EQ(RF32(kAttractScreenTimer), k.timer);
    ASSERT_EQ(load_.count(), first + 1);
    const FakeCall& l = load_.calls().back();
    EXPECT_EQ(l.arg(1), 0u);
    EXPECT_EQ(l.arg(2), 0u);
    EXPECT_EQ(l.arg(3), 1u);
    // The handle from the single load must end up in slot 0, whichever screen ran.
    EXPECT_EQ(R32(slot(0)), next_handle_ - 1);
  }
}

TEST_F(AttractScreensTest, TimerResetRearmsTheCountdown) {
  // An almost expired timer shows that the reset writes the full image time instead of adding to
  // what is left.
  put_f32(kAttractScreenTimer, 0.01f);
  attract_timer_reset(&c);
  EXPECT_EQ(RF32(kAttractScreenTimer), kImageTime);
}

TEST_F(AttractScreensTest, PreviewSkipsTheLockedPreviewsBeforeAnyProgress) {
  struct Case {
    // With progress at or below zero, previews 0, 3, 5 and 7 are passed over. Index 7 takes two
    // moves: it wraps to 0, which is locked as well, and ends at 1. With progress above zero the
    // index is kept, so 7 stays 7.
    int32_t progress;
    uint8_t index, shown;
  } cases[] = {{0, 0, 1}, {0, 1, 1}, {0, 2, 2},  {0, 3, 4}, {0, 4, 4}, {0, 5, 6},
               {0, 6, 6}, {0, 7, 1}, {-1, 7, 1}, {1, 7, 7}, {1, 0, 0}, {5, 3, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.progress << " " << int(k.index));
    put_u32(settings(flow::game_settings::kProgress), uint32_t(k.progress));
    W8(kAttractPreviewIndex, k.index);
    attract_preview_enter(&c);
    EXPECT_EQ(R8(kAttractPreviewIndex), k.shown);
    // Both the name lookup and the file path must use the entry chosen after the skip, not the
    // index that was stored before the call.
    EXPECT_EQ(resolve_.calls().back().arg(0), preview_entry(k.shown));
    EXPECT_EQ(open_.calls().back().arg(0), preview_entry(k.shown) + attract_preview::kFile);
  }
}

TEST_F(AttractScreensTest, PreviewLoadsItsTexturesAndOpensItsMovie) {
  struct Case {
    const char* what;
    // A negative result ends the loading early: the slots, the preview texture and the open word
    // keep their old values, but the record index and the timer are still written.
    int32_t resolve;
    // Zero in movie_texture makes both alternative loads fail. The movie has been opened by then,
    // so it is closed again through the hook and its open word is cleared.
    uint32_t open, movie_texture;
    const char* trace;
    uint32_t slot1, slot7, preview_texture, movie_open;
  } cases[] = {
      {"all loaded", 3, 1, 0x900,
       "resolve release:77 alt:preview_name release:11 load:preview_image open alt:preview_movie",
       0x100, 0x900, 0x901, 1},
      {"no texture from the movie: closed at once", 3, 1, 0,
       "resolve release:77 alt:preview_name release:11 load:preview_image open alt:preview_movie "
       "hook",
       0x100, 0, 0, 0},
      {"movie not opened", 3, 0, 0x900,
       "resolve release:77 alt:preview_name release:11 load:preview_image open", 0x100, 0x900, 0,
       0},
      {"unknown name: nothing changes", -1, 1, 0x900, "resolve", 0x11, 0x77, 0x55, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    begin_case();
    // Restarting the handles lets the table name them: 0x100 for the preview image, 0x900 for the
    // name texture and 0x901 for the movie texture, which is loaded second.
    next_handle_ = 0x100;
    alt_result_ = k.movie_texture;
    resolve_result_ = k.resolve;
    open_result_ = k.open;
    // Progress above zero turns the skipping off, so index 2 is used as it stands.
    put_u32(settings(flow::game_settings::kProgress), 1);
    W8(kAttractPreviewIndex, 2);
    put_u32(slot(1), 0x11);
    put_u32(slot(7), 0x77);
    put_u32(kAttractPreviewTexture, 0x55);
    // Starts as open, so the cases expecting 0 show that a failed open or a failed texture clears
    // the word.
    put_u32(kMovieOpen, 1);
    put_f32(kAttractScreenTimer, -1.0f);
    attract_preview_enter(&c);
    EXPECT_EQ(trace(), k.trace);
    EXPECT_EQ(RF32(kAttractScreenTimer), kPreviewTime);
    EXPECT_EQ(RS32(kAttractPreviewRecord), k.resolve);
    EXPECT_EQ(R32(slot(1)), k.slot1);
    EXPECT_EQ(R32(slot(7)), k.slot7);
    EXPECT_EQ(R32(kAttractPreviewTexture), k.preview_texture);
    EXPECT_EQ(R32(kMovieOpen), k.movie_open);
    // After a failed lookup nothing was loaded or opened, so back() would return calls of an
    // earlier case. In the other cases the name texture is the last but one alternative load if
    // the movie opened, and the last if it did not.
    if (k.resolve < 0) continue;
    // The name texture comes from name record 3; the movie is opened in mode 2.
    EXPECT_EQ(alt_.calls()[alt_.count() - (k.open == 1 ? 2 : 1)].arg(1),
              sys::kFrameAnimationTable + 3 * sys::media_record::kSize);
    EXPECT_EQ(open_.calls().back().arg(1), kMovie);
    EXPECT_EQ(open_.calls().back().arg(2), 2u);
    EXPECT_EQ(load_.calls().back().arg(3), 1u);
    if (k.open == 1) {
      EXPECT_EQ(alt_.calls().back().arg(1), kMovie);
    }
    if (k.movie_texture == 0 && k.open == 1) {
      EXPECT_EQ(hook_.calls().back().arg(0), kMovie);
    }
  }
}

TEST_F(AttractScreensTest, PreviewExitGivesEverythingBackAndMovesOn) {
  struct Case {
    const char* what;
    // Zero means not held, and nothing is called for it. Any other open word counts as open: the
    // case with 9 calls the hook just as 1 does.
    uint32_t slot1, slot7, preview_texture, movie_open;
    // The index moves on even when nothing was held. It runs from 0 to 7, so 7 is followed by 0.
    uint8_t index, next;
    const char* trace;
  } cases[] = {
      {"everything held", 0x11, 0x77, 0x55, 1, 2, 3, "release:77 release:11 hook release:55"},
      {"nothing held", 0, 0, 0, 0, 6, 7, ""},
      {"last preview wraps", 0x11, 0, 0, 0, 7, 0, "release:11"},
      {"movie still open", 0, 0x77, 0, 9, 0, 1, "release:77 hook"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    begin_case();
    put_u32(slot(1), k.slot1);
    put_u32(slot(7), k.slot7);
    // A handle in slot 0 shows that the exit empties slots 1 and 7 alone.
    put_u32(slot(0), 0x33);
    put_u32(kAttractPreviewTexture, k.preview_texture);
    put_u32(kMovieOpen, k.movie_open);
    W8(kAttractPreviewIndex, k.index);
    attract_preview_exit(&c);
    EXPECT_EQ(trace(), k.trace);
    EXPECT_EQ(R32(slot(1)), 0u);
    EXPECT_EQ(R32(slot(7)), 0u);
    EXPECT_EQ(R32(slot(0)), 0x33u) << "the image slot is not the preview's";
    EXPECT_EQ(R32(kAttractPreviewTexture), 0u);
    EXPECT_EQ(R32(kMovieOpen), 0u);
    EXPECT_EQ(R8(kAttractPreviewIndex), k.next);
  }
}

TEST_F(AttractScreensTest, TexturesReleaseEmptiesEverySlotInOrder) {
  // The zeros between handles check that an empty slot is passed over without a release and does
  // not end the loop.
  const uint32_t handles[8] = {0x10, 0, 0x12, 0x13, 0, 0, 0x16, 0x17};
  for (uint32_t i = 0; i < 8; ++i) put_u32(slot(i), handles[i]);
  put_u32(slot(8), 0x99);  // the preview movie record follows the slots
  attract_textures_release(&c);
  EXPECT_EQ(trace(), "release:10 release:12 release:13 release:16 release:17");
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(R32(slot(i)), 0u);
  EXPECT_EQ(R32(slot(8)), 0x99u);
}

// The slot loop polls interrupts on every slot, an empty one too: an interrupt posted before
// the call that fills the last slot runs before the loop reaches it.
TEST_F(AttractScreensTest, TexturesReleasePollsInterruptsInItsSlotLoop) {
  // With every slot empty at the start, the one release in the trace can come only from the handle
  // that the interrupt writes.
  for (uint32_t i = 0; i < kAttractTextureSlots; ++i) put_u32(slot(i), 0);
  int runs = 0;
  post_irq([&](Ctx*) {
    ++runs;
    put_u32(slot(kAttractTextureSlots - 1), 0x77);
  });
  attract_textures_release(&c);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(trace(), "release:77");
  EXPECT_EQ(R32(slot(kAttractTextureSlots - 1)), 0u);
}

TEST_F(AttractScreensTest, StatsEnterTurnsThePageEveryFourthSection) {
  struct Case {
    // The counter is raised first and goes back to 0 once it passes 3, which also turns the page.
    // An out-of-range 7 becomes 8 and is reset in the same way.
    int32_t counter;
    // Turning past page 10 returns to 0 and calls the summary. Page 255 also becomes 0, but
    // because the byte overflows: 0 is not past 10, so no summary is made.
    uint8_t page;
    int32_t counter_after;
    uint8_t page_after;
    bool summarised;
  } cases[] = {
      {0, 0, 1, 0, false}, {2, 5, 3, 5, false}, {3, 5, 0, 6, false},   {3, 9, 0, 10, false},
      {3, 10, 0, 0, true}, {7, 2, 0, 3, false}, {3, 255, 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.counter << " " << int(k.page));
    size_t before = summarise_.count();
    put_u32(kAttractStatsCounter, uint32_t(k.counter));
    W8(kAttractStatsPage, k.page);
    // Set beforehand to show that entering always starts with the first of the two countdowns.
    W8(kAttractStatsSecond, 1);
    attract_stats_enter(&c);
    EXPECT_EQ(RS32(kAttractStatsCounter), k.counter_after);
    EXPECT_EQ(R8(kAttractStatsPage), k.page_after);
    EXPECT_EQ(summarise_.count() - before, k.summarised ? 1u : 0u);
    EXPECT_EQ(R8(kAttractStatsSecond), 0u);
    EXPECT_EQ(RF32(kAttractScreenTimer), kStatsTime);
  }
}

TEST_F(AttractScreensTest, StatsUpdateCountsDownWithItsFade) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    // The frame time is capped at 0.1 before it is scaled. A frame of 1.0 takes 1.5 x 0.1 = 0.15
    // off the timer, leaving 5.85 and not 4.5.
    float timer, dt;
    // The fade follows the timer after the step: at 3.1 it is 2 x (5 - 3.1) x 0.25 = 0.95. The
    // expected values keep this grouping in single precision because they are compared exactly,
    // and another order could round differently.
    float timer_after, fade;
  } cases[] = {
      {"above the ramp", 6.0f, 0.05f, 6.0f - kRate * 0.05f, kPreviewTime},
      {"frame time limited", 6.0f, 1.0f, 6.0f - kRate * kMaxDt, kPreviewTime},
      {"on the ramp", 3.1f, 0.0f, 3.1f, (kFadeLow * (kRampTop - 3.1f)) * kRampScale},
      {"at the ramp top", kRampTop, 0.0f, kRampTop, (kFadeLow * 0.0f) * kRampScale},
      {"at the ramp bottom", kRampBottom, 0.0f, kRampBottom, kFadeLow},
      {"below the ramp", 0.8f, 0.0f, 0.8f, kFadeLow},
      {"at the countdown's end: still held", kPreviewTime, 0.0f, kPreviewTime, kFadeLow},
      {"NaN frame time", 3.0f, nan, nan, kFadeLow},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_f32(kAttractScreenTimer, k.timer);
    W8(kAttractStatsPage, 7);
    put_u32(kAttractStatsCounter, 2);
    // Cleared for each case, so the 1 expected below must have been written by this very update.
    W8(stats_running(), 0);
    EXPECT_EQ(attract_stats_update(&c, k.dt), 0u);
    // NaN is not equal to itself, so EXPECT_EQ would fail even on the right result. The NaN timer
    // neither ends the countdown nor takes the ramp: the frame is held with the low fade.
    if (std::isnan(k.timer_after)) {
      EXPECT_TRUE(std::isnan(RF32(kAttractScreenTimer)));
    } else {
      EXPECT_EQ(RF32(kAttractScreenTimer), k.timer_after);
    }
    const FakeCall& p = panel_.calls().back();
    EXPECT_EQ(p.arg(0), 7u);
    EXPECT_EQ(p.arg(1), 2u);
    EXPECT_EQ(p.arg(2), 255u);
    EXPECT_EQ(p.arg(3), 0u);
    EXPECT_EQ(p.arg(4), 0u);
    // The register holds a double. Widening a float is exact, so the comparison needs no
    // tolerance.
    EXPECT_EQ(p.farg(0), double(k.fade));
    EXPECT_EQ(R8(stats_running()), 1u);
    EXPECT_EQ(RS32(kAttractStatsCounter), 2);
  }
}

// At the ramp's bottom the fade is the low value, not the ramp's: with a ramp scale of 0.5 the
// ramp would give 2 x (5 - 1) x 0.5 = 4 there, twice the low fade; just above the bottom it does.
TEST_F(AttractScreensTest, StatsUpdateTakesTheLowFadeFromTheRampBottomOn) {
  put_f32(kAttractStatsRampScale, 0.5f);
  // The smallest float above the bottom puts the two cases on either side of the boundary with no
  // gap between them.
  const float above = std::nextafter(kRampBottom, kRampTop);
  struct Case {
    float timer, fade;
  } cases[] = {{kRampBottom, kFadeLow}, {above, (kFadeLow * (kRampTop - above)) * 0.5f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    put_f32(kAttractScreenTimer, k.timer);
    attract_stats_update(&c, 0.0f);
    EXPECT_EQ(panel_.calls().back().farg(0), double(k.fade));
  }
  // Guards the test itself: if the constants changed so that both formulas agreed at the bottom,
  // the first case would no longer prove anything.
  EXPECT_NE(cases[0].fade, (kFadeLow * (kRampTop - kRampBottom)) * 0.5f);
}

TEST_F(AttractScreensTest, StatsScreenLastsTwoCountdowns) {
  put_u32(kAttractStatsCounter, 2);
  W8(kAttractStatsPage, 4);
  attract_stats_enter(&c);  // section 3, first half
  EXPECT_EQ(RS32(kAttractStatsCounter), 3);
  auto frame = [&](float dt) { return attract_stats_update(&c, dt); };
  // One frame of 0.1 takes off 0.15 and leaves about 0.40, which is below the threshold of 0.5, so
  // the countdown ends in this frame.
  put_f32(kAttractScreenTimer, 0.55f);
  W8(stats_running(), 0);
  EXPECT_EQ(frame(0.1f), 0u) << "the first countdown re-arms the timer";
  // The frame that re-arms the timer does not set the hold flag; the updates that keep a countdown
  // running do.
  EXPECT_EQ(R8(stats_running()), 0u);
  EXPECT_EQ(R8(kAttractStatsSecond), 1u);
  EXPECT_EQ(RF32(kAttractScreenTimer), kStatsTime);
  // Ending the first countdown advances the section as entering does: 3 goes to 0 and page 4
  // becomes 5.
  EXPECT_EQ(RS32(kAttractStatsCounter), 0) << "the fourth section turns the page";
  EXPECT_EQ(R8(kAttractStatsPage), 5u);
  EXPECT_EQ(frame(0.05f), 0u);
  put_f32(kAttractScreenTimer, 0.55f);
  EXPECT_EQ(frame(0.1f), 1u) << "the second countdown ends the screen";
  // The second end leaves counter, page and timer alone. The next section is counted by the next
  // enter.
  EXPECT_EQ(RS32(kAttractStatsCounter), 0);
  EXPECT_EQ(R8(kAttractStatsPage), 5u);
  EXPECT_EQ(RF32(kAttractScreenTimer), 0.55f - kRate * 0.1f);
}

// ---- Timed pictures, the preview's text screen and the forwarders ----

// A recorded quad2d_add_colour call, stack words included.
struct Quad {
  // In argument order: the first eight come from registers r3 to r10, and level and blend follow
  // sy, sw and sh from the stack.
  uint32_t x, y, w, h, tex, sx, sy, sw, sh, level, blend;
  float angle;
  // Compares every field, the float exactly, so one expectation checks a whole draw call.
  bool operator==(const Quad&) const = default;
};

class TimedScreensTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kAttractPreviewTime, 0.0f);  // the quads' angle and the time-up threshold
    // The screen size is kept both as integers and as floats, and the two pairs must agree for the
    // expected quads to hold.
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    fakes.add({draw2d::quad2d_add_colour, draw2d::texture_handle_clear, draw2d::texture_height,
               draw2d::texture_width, sys::texture_attach_movie_checked, text::screen_printf,
               text::screen_printf_b, effects::status_display_set_mode});
    fakes[draw2d::quad2d_add_colour].body([this](Ctx* t) {
      // Arguments after the eighth lie in the caller's stack frame, so they are read during the
      // call, before that memory is used again.
      uint32_t sp = t->r[1];
      quads.push_back({t->r[3], t->r[4], t->r[5], t->r[6], t->r[7], t->r[8], t->r[9], t->r[10],
                       R32(sp + 8), R32(sp + 12), R32(sp + 16), float(t->f[1][0])});
    });
    // The two sizes differ so that swapping them would show in the background quad.
    fakes[draw2d::texture_height].returns(128);
    fakes[draw2d::texture_width].returns(64);
  }
  Fakes fakes;
  std::vector<Quad> quads;
};

TEST_F(TimedScreensTest, PictureStepA) {
  struct Case {
    const char* what;
    uint32_t handle;
    float countdown;
    uint8_t shown;
    // Only the low byte of the result counts, so 0x100 is a failure although the word is not zero.
    uint32_t info_result;
    // 0 means that the screen goes on and 1 that it has finished. In the finished cases nothing is
    // drawn and the countdown keeps its value.
    uint32_t result;
    float after;
  };
  const Case cases[] = {
      {"draws", 9, 2.0f, 1, 1, 0, 1.5f},          {"no handle", 0, 2.0f, 1, 1, 1, 2.0f},
      {"time up", 9, 0.0f, 1, 1, 1, 0.0f},        {"setting off", 9, 2.0f, 0, 1, 1, 2.0f},
      {"bad record", 9, 2.0f, 1, 0x100, 1, 2.0f},
  };
  Fake& info = fakes[draw2d::texture_handle_clear];
  for (const Case& k : cases) {
    quads.clear();
    put_u32(slot(0), k.handle);
    put_f32(kAttractScreenTimer, k.countdown);
    put_u8(settings(flow::game_settings::kTestScreen), k.shown);
    info.body([&](Ctx* t) {
      // The second and third words are the picture's size, from which the step centres it: x =
      // (640 - 100) / 2 = 270 and y = (480 - 50) / 2 = 215.
      put_words(t->r[4], {0, 100, 50});
      t->r[3] = k.info_result;
    });
    EXPECT_EQ(timed_picture_step_a(&c, 0.5f), k.result) << k.what;
    EXPECT_EQ(RF32(kAttractScreenTimer), k.after) << k.what;
    if (k.result == 0) {
      ASSERT_EQ(quads.size(), 1u);
      EXPECT_EQ(quads[0], (Quad{270, 215, 100, 50, 9, 0, 0, 100, 50, 255, 0, 0.0f}));
    } else {
      EXPECT_TRUE(quads.empty()) << k.what;
    }
  }
  // A picture wider than the screen: the difference is shifted as unsigned.
  put_f32(kAttractScreenTimer, 2.0f);
  put_u8(settings(flow::game_settings::kTestScreen), 1);
  // The body set in the loop refers to that loop's k, which is out of scope here, so it is
  // replaced before the next call.
  info.body([](Ctx* t) {
    put_words(t->r[4], {0, 642, 50});
    t->r[3] = 1;
  });
  quads.clear();
  timed_picture_step_a(&c, 0.5f);
  // 640 - 642 is -2, or 0xFFFFFFFE as unsigned; one shift to the right gives 0x7FFFFFFF, where a
  // signed shift would give -1.
  EXPECT_EQ(quads.at(0).x, 0x7FFFFFFFu);
}

TEST_F(TimedScreensTest, PictureStepsBAndC) {
  struct Case {
    uint32_t (*fn)(Ctx*, float);
    uint32_t handle;
    float countdown, dt;
    uint32_t result;
    float after;
    // Step b sets the status mode twice in a frame that goes on, even with no picture, and not at
    // all when it finishes. Step c never sets it.
    bool quad, modes;
  };
  // Lambdas without captures convert to the plain function pointer in Case, which lets both steps
  // share one table.
  auto b = [](Ctx* t, float dt) { return timed_picture_step_b(t, dt); };
  auto cc = [](Ctx* t, float dt) { return timed_picture_step_c(t, dt); };
  const Case cases[] = {
      {b, 9, 1.0f, 0.5f, 0, 0.5f, true, true},
      {b, 9, 0.5f, 0.5f, 0, 0.0f, true, true},  // equal: one more frame
      {b, 9, 0.25f, 0.5f, 1, 0.25f, false, false},
      {b, 0, 1.0f, 0.5f, 0, 0.5f, false, true},  // no picture: still counts down
      {cc, 9, 1.0f, 0.5f, 0, 0.5f, true, false},
      {cc, 9, 0.5f, 0.5f, 0, 0.0f, true, false},
      {cc, 9, 0.25f, 0.5f, 1, 0.25f, true, false},  // drawn, then finished
      {cc, 0, 1.0f, 0.5f, 1, 1.0f, false, false},
  };
  Fake& modes = fakes[effects::status_display_set_mode];
  for (const Case& k : cases) {
    quads.clear();
    size_t m0 = modes.count();
    put_u32(slot(0), k.handle);
    put_f32(kAttractScreenTimer, k.countdown);
    EXPECT_EQ(k.fn(&c, k.dt), k.result);
    EXPECT_EQ(RF32(kAttractScreenTimer), k.after);
    ASSERT_EQ(quads.size(), k.quad ? 1u : 0u);
    if (k.quad) {
      EXPECT_EQ(quads[0], (Quad{0, 0, 640, 480, 9, 0, 0, 640, 480, 255, 0, 0.0f}));
    }
    EXPECT_EQ(modes.count() - m0, k.modes ? 2u : 0u);
  }
  // Step c's source is always 640 x 480, step b's the screen size.
  put_u32(slot(0), 9);
  // At 640 x 480 both sources look the same; a smaller screen separates them.
  put_u32(flow::kViewWidthPx, 320);
  put_u32(flow::kViewHeightPx, 240);
  put_f32(kAttractScreenTimer, 5.0f);
  quads.clear();
  timed_picture_step_c(&c, 0.5f);
  timed_picture_step_b(&c, 0.5f);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0], (Quad{0, 0, 320, 240, 9, 0, 0, 640, 480, 255, 0, 0.0f}));
  EXPECT_EQ(quads[1], (Quad{0, 0, 320, 240, 9, 0, 0, 320, 240, 255, 0, 0.0f}));
  EXPECT_EQ(modes.calls().back().arg(0), 1u);
}

class TextScreenTest : public TimedScreensTest {
 protected:
  static constexpr uint32_t kRecordIndex = 3;  // the name record of the preview's movie
  void SetUp() override {
    TimedScreensTest::SetUp();
    // No expectation names these layout values. They are filled so that the step reads ordinary
    // numbers.
    for (uint32_t a : {kTextScreenFirstX, kTextScreenFirstY, kTextScreenFirstScale,
                       kTextScreenTitleX, kTextScreenTitleY, kTextScreenTitleF4, kTextScreenTitleF5,
                       kTextScreenLineF4, kTextScreenLineF5, kTextScreenLabelY})
      put_f32(a, 1.0f);
    // The timer counts up on this screen, and the step reports the end once it reaches this value.
    put_f32(kAttractStatsTime, 10.0f);     // duration
    put_f32(kTextScreenTypeChars, 40.0f);  // characters at the typing end
    put_f32(kTextScreenTypeTime, 4.0f);    // typing time
    put_f32(kTextScreenLineStep, 20.0f);   // line step
    put_f32(kTextScreenLineY, 100.0f);     // first line y
    put_u8(kAttractPreviewIndex, 2);
    const uint32_t rec = preview_entry(2);
    put_str(rec + attract_preview::kTitle, "TITLE OF THE SCREEN");
    // Thirteen lines and the title make the 14 texts that a full step prints.
    for (uint32_t i = 0; i < 13; ++i)
      put_str(rec + attract_preview::kLines + attract_preview::kLineSize * i,
              "line " + std::to_string(i));
    put_u32(kAttractPreviewRecord, kRecordIndex);
    put_u32(source() + sys::media_record::kFrameCount, 50);
    put_f32(source() + sys::media_record::kFrameRate, 30.0f);
    put_u32(slot(kAttractSlotPreviewName), 0x44);
    // The string is copied during the call, so later changes to guest memory cannot alter what was
    // recorded.
    fakes[text::screen_printf_b].body([this](Ctx* t) { texts.push_back(get_str(t->r[6])); });
  }
  // The record is found from its index, with the same address formula that the preview enter test
  // expects for its name texture.
  static uint32_t source() {
    return sys::kFrameAnimationTable + kRecordIndex * sys::media_record::kSize;
  }
  std::vector<std::string> texts;
};

TEST_F(TextScreenTest, TypesTextsOutWithTime) {
  struct Case {
    float before;
    // Characters shown are 40 x t / 4: at t = 0.5 that is 5, and at t = 2 it is 20. From t = 4 on
    // the count stays at 40.
    size_t chars;
    // At t = 2 the frame is 60 mod 50 = 10, and at t = 8.5 it is 255 mod 50 = 5, so the movie
    // loops while the text types out.
    uint32_t frame;
    float type_chars = 40.0f;
  };
  // Countdown after the step = before + 0.5; frame = fctiw(t * 30) mod 50.
  const Case cases[] = {
      {0.0f, 5, 15},
      // 0.85f / 4 = 0.2125f; 40 x 0.2125f rounds to 8.5 in single, and 8.5 to the even 8 (9
      // from the product in double).
      {0.35f, 8, 26},
      {1.5f, 20, 10},
      {3.5f, 40, 20},
      {3.5f, 40, 20, 10.0f},  // at the typing's end: all 40, whatever the typed count
      {8.0f, 40, 5},
  };
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  for (const Case& k : cases) {
    texts.clear();
    put_f32(kAttractScreenTimer, k.before);
    put_f32(kTextScreenTypeChars, k.type_chars);
    size_t a0 = attach.count();
    EXPECT_EQ(timed_text_screen_step(&c, 0.5f), 0u);
    ASSERT_EQ(texts.size(), 14u);
    // The title has 19 characters and substr stops at the end of the string, so counts of 20 and
    // 40 both expect the whole title.
    EXPECT_EQ(texts[0], std::string("TITLE OF THE SCREEN").substr(0, k.chars)) << k.before;
    EXPECT_EQ(texts[1], std::string("line 0").substr(0, k.chars));
    ASSERT_EQ(attach.count() - a0, 1u);
    EXPECT_EQ(attach.call(a0).arg(0), 0x44u);
    EXPECT_EQ(attach.call(a0).arg(1), source());
    EXPECT_EQ(attach.call(a0).arg(2), k.frame) << k.before;
  }
  // Line positions step down from the first y.
  const auto& calls = fakes[text::screen_printf_b].calls();
  EXPECT_EQ(calls[calls.size() - 13].farg(1), 100.0);
  // The thirteenth line lies twelve steps below the first: 100 + 12 x 20 = 340.
  EXPECT_EQ(calls.back().farg(1), 340.0);
  EXPECT_EQ(calls.back().arg(0), 2u);
  EXPECT_EQ(calls.back().arg(2), 20u);
  // Label choice by the record index.
  Fake& printf_ = fakes[text::screen_printf];
  EXPECT_EQ(printf_.calls().back().arg(3), kTextScreenLabel);
  // Only the preview index changes here; the name record stays at 3. The other label must
  // therefore follow from the preview index.
  put_u8(kAttractPreviewIndex, 7);
  put_f32(kAttractScreenTimer, 0.0f);
  timed_text_screen_step(&c, 0.5f);
  EXPECT_EQ(printf_.calls().back().arg(3), kTextScreenLabel7);
  EXPECT_EQ(printf_.calls().back().arg(1), 0xFFFF3030u);
}

// The line loop polls interrupts: one posted before the call has run by the second line, not
// before the title or the first line.
TEST_F(TextScreenTest, TheLineLoopPollsInterrupts) {
  bool ran = false;
  std::vector<bool> seen;  // at each text: whether the interrupt had run
  fakes[text::screen_printf_b].body([&](Ctx*) { seen.push_back(ran); });
  post_irq([&](Ctx*) { ran = true; });
  put_f32(kAttractScreenTimer, 1.0f);
  EXPECT_EQ(timed_text_screen_step(&c, 0.5f), 0u);
  ASSERT_EQ(seen.size(), 14u);
  EXPECT_EQ(std::vector<bool>(seen.begin(), seen.begin() + 3),
            (std::vector<bool>{false, false, true}));
}

TEST_F(TextScreenTest, FinishedCases) {
  struct Case {
    const char* what;
    int32_t source;
    float countdown;
    uint32_t movie;
    // A missing record or a full timer returns before the timer moves. A missing texture is
    // noticed later, when the frame time has been added and the background drawn.
    float after;
    size_t quads;  // background drawn
  };
  put_u32(slot(kAttractSlotPreviewImage), 0x33);
  const Case cases[] = {
      {"no movie record", -1, 1.0f, 0x44, 1.0f, 0},
      {"time up", 3, 10.0f, 0x44, 10.0f, 0},
      {"no movie texture", 3, 1.0f, 0, 1.5f, 1},
  };
  for (const Case& k : cases) {
    quads.clear();
    texts.clear();
    put_u32(kAttractPreviewRecord, uint32_t(k.source));
    put_f32(kAttractScreenTimer, k.countdown);
    put_u32(slot(kAttractSlotPreviewName), k.movie);
    EXPECT_EQ(timed_text_screen_step(&c, 0.5f), 1u) << k.what;
    EXPECT_EQ(RF32(kAttractScreenTimer), k.after) << k.what;
    EXPECT_EQ(quads.size(), k.quads) << k.what;
    EXPECT_TRUE(texts.empty());
  }
  // The quad left by the last case. Its source size takes 128 from texture_height first and 64
  // from texture_width second.
  EXPECT_EQ(quads.at(0), (Quad{0, 0, 640, 480, 0x33, 0, 0, 128, 64, 255, 0, 0.0f}));
}

TEST_F(TextScreenTest, SecondMovieWindowNeedsItsTextureAndFlag) {
  put_u32(kMovie + sys::media_record::kFrameCount, 7);
  // After the step t is 1.5, so the frame is 15 mod 7 = 1.
  put_f32(kMovie + sys::media_record::kFrameRate, 10.0f);
  put_u16(kMovie + sys::media_record::kHeight, 90);
  put_u16(kMovie + sys::media_record::kWidth, 160);
  struct Case {
    uint32_t tex;
    uint8_t flag;
    bool shown;
  };
  Fake& attach = fakes[sys::texture_attach_movie_checked];
  for (const Case& k : {Case{0x77, 1, true}, Case{0, 1, false}, Case{0x77, 0, false}}) {
    quads.clear();
    put_u32(kAttractPreviewTexture, k.tex);
    put_u8(kMovieOpen, k.flag);  // the first byte of the open word
    put_f32(kAttractScreenTimer, 1.0f);
    size_t a0 = attach.count();
    timed_text_screen_step(&c, 0.5f);
    // The name movie is attached in every case; the second attach and the second quad need both
    // the texture and the flag.
    EXPECT_EQ(attach.count() - a0, k.shown ? 2u : 1u);
    EXPECT_EQ(quads.size(), k.shown ? 2u : 1u);
    if (k.shown) {
      EXPECT_EQ(attach.calls().back().arg(2), 1u);  // 15 mod 7
      EXPECT_EQ(quads[1], (Quad{49, 58, 226, 140, 0x77, 0, 0, 160, 90, 255, 0, 0.0f}));
    }
  }
}

// A forwarder called as the game's tables call it: with the argument registers as they stand.
template <const auto& F>
void run_forwarder(Ctx* c) {
  // tail hands over the context without setting up arguments, so the target sees all registers as
  // the caller left them.
  F.tail(c);
}

TEST_F(TimedScreensTest, ForwardersPassEveryRegisterThrough) {
  struct Case {
    void (*fn)(Ctx*);
    uint32_t target;
  };
  for (const Case& k : {Case{run_forwarder<text_roll_start_forward>, math::text_roll_start},
                        Case{run_forwarder<text_roll_step_forward>, math::text_roll_step},
                        Case{run_forwarder<text_roll_stop_forward>, math::text_roll_stop}}) {
    // The results are built from r10 and f8, the last argument registers, so they come out right
    // only if the whole range arrives and the return values come back: 110 + 1 = 111 and 4.0 x 2 =
    // 8.0.
    Fake target(k.target, [](Ctx* t) {
      t->r[3] = t->r[10] + 1;
      t->f[1][0] = t->f[8][0] * 2;
    });
    for (int i = 3; i <= 10; ++i) c.r[i] = uint32_t(100 + i);
    for (int i = 1; i <= 8; ++i) c.f[i][0] = i * 0.5;
    k.fn(&c);
    ASSERT_EQ(target.count(), 1u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(target.call(0).arg(i), uint32_t(103 + i));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(target.call(0).farg(i), (i + 1) * 0.5);
    EXPECT_EQ(c.r[3], 111u);
    EXPECT_EQ(c.f[1][0], 8.0);
  }
}

}  // namespace
