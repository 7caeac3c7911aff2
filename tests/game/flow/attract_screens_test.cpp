#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "game/flow/attract.h"
#include "tests/support/guest_test.h"

namespace {

constexpr uint32_t kTextureLoad = 0x80037780, kTextureLoadAlt = 0x8003868C,
                   kTextureRelease = 0x80038594, kPanelDraw = 0x80036ADC,
                   kFileNameResolve = 0x8007F710, kBuildResourcePath = 0x8007F4C0,
                   kObjectCallHook = 0x8007F6E0, kStatsSummarise = 0x80012AB0;
constexpr uint32_t kMovie = attract_preview_movie::address;

// Timer starts of the screens, all different.
constexpr float kStatsTime = 6.0f, kMaxDt = 0.1f, kRate = 1.5f, kRampTop = 5.0f,
                kPreviewTime = 0.5f, kRampScale = 0.25f, kRampBottom = 1.0f, kFadeLow = 2.0f,
                kImageTime = 7.0f, kImageCTime = 9.0f;

uint32_t slot(uint32_t i) { return kAttractTextures + 4 * i; }
uint32_t preview_entry(uint32_t e) {
  return attract_preview_entry::address + attract_preview_entry::size * e;
}

class AttractScreensTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(0x80389910, kStatsTime);
    put_f32(0x80389914, kMaxDt);
    put_f32(0x80389918, kRate);
    put_f32(0x8038991C, kRampTop);
    put_f32(0x80389920, kPreviewTime);
    put_f32(0x80389924, kRampScale);
    put_f32(0x80389928, kFadeLow);
    put_f32(0x8038992C, kRampBottom);
    put_f32(0x80389930, kImageTime);
    put_f32(0x80389934, kImageCTime);
    fake_call_order().clear();
  }

  // Calls so far: "load:NAME", "alt:NAME", "release:HANDLE", "resolve", "open", "hook",
  // "summarise", "panel".
  std::string trace() const {
    std::string out;
    size_t li = base_[0], ai = base_[1], ri = base_[2];
    for (uint32_t a : fake_call_order()) {
      char buf[40];
      if (a == kTextureLoad)
        snprintf(buf, sizeof buf, "load:%08X", load_.call(li++).arg(0));
      else if (a == kTextureLoadAlt)
        snprintf(buf, sizeof buf, "alt:%08X", alt_.call(ai++).arg(0));
      else if (a == kTextureRelease)
        snprintf(buf, sizeof buf, "release:%X", release_.call(ri++).arg(0));
      else
        snprintf(buf, sizeof buf, "%s", names_.at(a));
      out += (out.empty() ? "" : " ") + std::string(buf);
    }
    return out;
  }

  // Starts the trace of the next case.
  void begin_case() {
    fake_call_order().clear();
    base_[0] = load_.count();
    base_[1] = alt_.count();
    base_[2] = release_.count();
  }

  size_t base_[3] = {};
  uint32_t next_handle_ = 0x100;
  uint32_t alt_result_ = 0x900;
  int32_t resolve_result_ = 3;
  uint32_t open_result_ = 1;
  std::map<uint32_t, const char*> names_{{kFileNameResolve, "resolve"},
                                         {kBuildResourcePath, "open"},
                                         {kObjectCallHook, "hook"},
                                         {kStatsSummarise, "summarise"},
                                         {kPanelDraw, "panel"}};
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
    HostFn fn;
    uint8_t alt;
    int32_t progress;
    uint32_t old_slot0;
    const char* trace;
    float timer;
  } cases[] = {
      {"image", f_80011E70, 0, 0, 0, "load:80186C6A", kImageTime},
      {"image, alternative name", f_80011E70, 1, 0, 0, "load:80186C58", kImageTime},
      {"image replaces the old one", f_80011E70, 0, 0, 0x42, "release:42 load:80186C6A",
       kImageTime},
      {"image b", f_80011F14, 1, 0, 0, "load:80186C7C", kRate},
      {"image b after progress", f_80011F14, 0, 1, 0, "load:80186C93", kRate},
      {"image b, negative progress", f_80011F14, 0, -5, 0x42, "release:42 load:80186C7C", kRate},
      {"image c", f_80012188, 0, 9, 0, "load:80186CC2", kImageCTime},
      {"image c, alternative name", f_80012188, 1, 0, 0, "load:80186CA7", kImageCTime},
      {"image c does not release slot 0", f_80012188, 0, 0, 0x42, "load:80186CC2", kImageCTime},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    begin_case();
    size_t first = load_.count();
    W8(game_settings::address + game_settings::alt_text, k.alt);
    put_u32(game_settings::address + game_settings::progress, uint32_t(k.progress));
    put_u32(slot(0), k.old_slot0);
    put_f32(kAttractScreenTimer, -1.0f);
    k.fn(&c);
    EXPECT_EQ(trace(), k.trace);
    EXPECT_EQ(RF32(kAttractScreenTimer), k.timer);
    ASSERT_EQ(load_.count(), first + 1);
    const FakeCall& l = load_.calls().back();
    EXPECT_EQ(l.arg(1), 0u);
    EXPECT_EQ(l.arg(2), 0u);
    EXPECT_EQ(l.arg(3), 1u);
    EXPECT_EQ(R32(slot(0)), next_handle_ - 1);
  }
}

TEST_F(AttractScreensTest, TimerResetRearmsTheCountdown) {
  put_f32(kAttractScreenTimer, 0.01f);
  f_80011F08(&c);
  EXPECT_EQ(RF32(kAttractScreenTimer), kImageTime);
}

TEST_F(AttractScreensTest, PreviewSkipsTheLockedPreviewsBeforeAnyProgress) {
  struct Case {
    int32_t progress;
    uint8_t index, shown;
  } cases[] = {{0, 0, 1}, {0, 1, 1}, {0, 2, 2},  {0, 3, 4}, {0, 4, 4}, {0, 5, 6},
               {0, 6, 6}, {0, 7, 1}, {-1, 7, 1}, {1, 7, 7}, {1, 0, 0}, {5, 3, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.progress << " " << int(k.index));
    put_u32(game_settings::address + game_settings::progress, uint32_t(k.progress));
    W8(kAttractPreviewIndex, k.index);
    f_800122C4(&c);
    EXPECT_EQ(R8(kAttractPreviewIndex), k.shown);
    EXPECT_EQ(resolve_.calls().back().arg(0), preview_entry(k.shown));
    EXPECT_EQ(open_.calls().back().arg(0), preview_entry(k.shown) + 32);
  }
}

TEST_F(AttractScreensTest, PreviewLoadsItsTexturesAndOpensItsMovie) {
  struct Case {
    const char* what;
    int32_t resolve;
    uint32_t open, movie_texture;
    const char* trace;
    uint32_t slot1, slot7, preview_texture, movie_open;
  } cases[] = {
      {"all loaded", 3, 1, 0x900,
       "resolve release:77 alt:80186CDE release:11 load:80186CE8 open alt:80186CFC", 0x100, 0x900,
       0x901, 1},
      {"no texture from the movie: closed at once", 3, 1, 0,
       "resolve release:77 alt:80186CDE release:11 load:80186CE8 open alt:80186CFC hook", 0x100, 0,
       0, 0},
      {"movie not opened", 3, 0, 0x900,
       "resolve release:77 alt:80186CDE release:11 load:80186CE8 open", 0x100, 0x900, 0, 0},
      {"unknown name: nothing changes", -1, 1, 0x900, "resolve", 0x11, 0x77, 0x55, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    begin_case();
    next_handle_ = 0x100;
    alt_result_ = k.movie_texture;
    resolve_result_ = k.resolve;
    open_result_ = k.open;
    put_u32(game_settings::address + game_settings::progress, 1);
    W8(kAttractPreviewIndex, 2);
    put_u32(slot(1), 0x11);
    put_u32(slot(7), 0x77);
    put_u32(kAttractPreviewTexture, 0x55);
    put_u32(kMovie + attract_preview_movie::open, 1);
    put_f32(kAttractScreenTimer, -1.0f);
    f_800122C4(&c);
    EXPECT_EQ(trace(), k.trace);
    EXPECT_EQ(RF32(kAttractScreenTimer), kPreviewTime);
    EXPECT_EQ(RS32(kAttractPreviewName), k.resolve);
    EXPECT_EQ(R32(slot(1)), k.slot1);
    EXPECT_EQ(R32(slot(7)), k.slot7);
    EXPECT_EQ(R32(kAttractPreviewTexture), k.preview_texture);
    EXPECT_EQ(R32(kMovie + attract_preview_movie::open), k.movie_open);
    if (k.resolve < 0) continue;
    // The name texture comes from name record 3; the movie is opened in mode 2.
    EXPECT_EQ(alt_.calls()[alt_.count() - (k.open == 1 ? 2 : 1)].arg(1), kNameRecords + 3 * 132);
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
    uint32_t slot1, slot7, preview_texture, movie_open;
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
    put_u32(slot(0), 0x33);
    put_u32(kAttractPreviewTexture, k.preview_texture);
    put_u32(kMovie + attract_preview_movie::open, k.movie_open);
    W8(kAttractPreviewIndex, k.index);
    f_8001294C(&c);
    EXPECT_EQ(trace(), k.trace);
    EXPECT_EQ(R32(slot(1)), 0u);
    EXPECT_EQ(R32(slot(7)), 0u);
    EXPECT_EQ(R32(slot(0)), 0x33u) << "the image slot is not the preview's";
    EXPECT_EQ(R32(kAttractPreviewTexture), 0u);
    EXPECT_EQ(R32(kMovie + attract_preview_movie::open), 0u);
    EXPECT_EQ(R8(kAttractPreviewIndex), k.next);
  }
}

TEST_F(AttractScreensTest, TexturesReleaseEmptiesEverySlotInOrder) {
  const uint32_t handles[8] = {0x10, 0, 0x12, 0x13, 0, 0, 0x16, 0x17};
  for (uint32_t i = 0; i < 8; ++i) put_u32(slot(i), handles[i]);
  put_u32(slot(8), 0x99);  // the preview movie record follows the slots
  f_80011C5C(&c);
  EXPECT_EQ(trace(), "release:10 release:12 release:13 release:16 release:17");
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(R32(slot(i)), 0u);
  EXPECT_EQ(R32(slot(8)), 0x99u);
}

TEST_F(AttractScreensTest, StatsEnterTurnsThePageEveryFourthSection) {
  struct Case {
    int32_t counter;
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
    W8(kAttractStatsSecond, 1);
    f_80011CC0(&c);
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
    float timer, dt;
    float timer_after, fade;
  } cases[] = {
      {"above the ramp", 6.0f, 0.05f, 6.0f - kRate * 0.05f, kPreviewTime},
      {"frame time limited", 6.0f, 1.0f, 6.0f - kRate * kMaxDt, kPreviewTime},
      {"on the ramp", 3.1f, 0.0f, 3.1f, (kFadeLow * (kRampTop - 3.1f)) * kRampScale},
      {"at the ramp top", kRampTop, 0.0f, kRampTop, (kFadeLow * 0.0f) * kRampScale},
      {"at the ramp bottom", kRampBottom, 0.0f, kRampBottom, kFadeLow},
      {"below the ramp", 0.8f, 0.0f, 0.8f, kFadeLow},
      {"NaN frame time", 3.0f, nan, nan, kFadeLow},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_f32(kAttractScreenTimer, k.timer);
    W8(kAttractStatsPage, 7);
    put_u32(kAttractStatsCounter, 2);
    W8(game_record::address + game_record::stats_running, 0);
    c.f[1][0] = c.f[1][1] = double(k.dt);
    f_80011D30(&c);
    EXPECT_EQ(c.r[3], 0u);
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
    EXPECT_EQ(p.farg(0), double(k.fade));
    EXPECT_EQ(R8(game_record::address + game_record::stats_running), 1u);
    EXPECT_EQ(RS32(kAttractStatsCounter), 2);
  }
}

TEST_F(AttractScreensTest, StatsScreenLastsTwoCountdowns) {
  put_u32(kAttractStatsCounter, 2);
  W8(kAttractStatsPage, 4);
  f_80011CC0(&c);  // section 3, first half
  EXPECT_EQ(RS32(kAttractStatsCounter), 3);
  auto frame = [&](float dt) {
    c.f[1][0] = c.f[1][1] = double(dt);
    f_80011D30(&c);
    return c.r[3];
  };
  put_f32(kAttractScreenTimer, 0.55f);
  W8(game_record::address + game_record::stats_running, 0);
  EXPECT_EQ(frame(0.1f), 0u) << "the first countdown re-arms the timer";
  EXPECT_EQ(R8(game_record::address + game_record::stats_running), 0u);
  EXPECT_EQ(R8(kAttractStatsSecond), 1u);
  EXPECT_EQ(RF32(kAttractScreenTimer), kStatsTime);
  EXPECT_EQ(RS32(kAttractStatsCounter), 0) << "the fourth section turns the page";
  EXPECT_EQ(R8(kAttractStatsPage), 5u);
  EXPECT_EQ(frame(0.05f), 0u);
  put_f32(kAttractScreenTimer, 0.55f);
  EXPECT_EQ(frame(0.1f), 1u) << "the second countdown ends the screen";
  EXPECT_EQ(RS32(kAttractStatsCounter), 0);
  EXPECT_EQ(R8(kAttractStatsPage), 5u);
  EXPECT_EQ(RF32(kAttractScreenTimer), 0.55f - kRate * 0.1f);
}

}  // namespace
