#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/flow/attract.h"
#include "tests/game/system/bump_heap.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

namespace {

constexpr uint32_t kMemset = 0x8000443C, kStrcpy = 0x800E3960, kTextureLoad = 0x80037780,
                   kTextureRelease = 0x80038594;
constexpr uint32_t kRest = 0x803898D8, kHold = 0x803898DC;
constexpr uint32_t kSession = 0x80450000;

class DemoCaptionsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(kSessionState, kSession);
  }
  uint32_t create(uint32_t row, uint32_t column) {
    c.r[3] = row;
    c.r[4] = column;
    f_80010F80(&c);
    return c.r[3];
  }
  // A script laid out by hand: record at 0x80460000, captions at 0x80460100.
  uint32_t lay_script(uint8_t index, float countdown, std::initializer_list<float> starts) {
    constexpr uint32_t rec = 0x80460000, arr = 0x80460100;
    put_u32(kDemoCaptions, rec);
    W8(rec + demo_caption_script::index, index);
    W8(rec + demo_caption_script::count, 6);
    put_u32(rec + demo_caption_script::captions, arr);
    put_f32(rec + demo_caption_script::countdown, countdown);
    uint32_t i = 0;
    for (float s : starts) put_f32(arr + demo_caption::size * i++ + demo_caption::start, s);
    return rec;
  }

  BumpHeap heap_;
  Fake memset_{kMemset, fake_memset_body};
  Fake strcpy_{kStrcpy, [](Ctx* t) { put_str(t->r[3], get_str(t->r[4])); }};
  Fake load_{kTextureLoad, [](Ctx* t) { t->r[3] = 0x7E; }};
  Fake release_{kTextureRelease};
};

// Distinct values at every constant and string the captions are made of.
float constant_value(uint32_t addr) { return float(addr - 0x80389800) * 0.5f + 0.25f; }
// Short enough for the gaps between the image's strings.
std::string string_value(uint32_t addr) {
  char buf[8];
  snprintf(buf, sizeof buf, "t%02X", addr & 0xFF);
  return buf;
}

TEST_F(DemoCaptionsTest, CreateFillsTheSixCaptions) {
  for (uint32_t a = 0x80389818; a <= 0x803898D4; a += 4) put_f32(a, constant_value(a));
  const uint32_t strings[] = {0x80186BB1, 0x80186BB7, 0x80186BC2, 0x80186BCA, 0x80186BD4,
                              0x80186BDE, 0x80186BE5, 0x80186BEE, 0x80186BFB, 0x80186C08,
                              0x80186C18, 0x80186C21, 0x80186C2D, 0x80186C3A, 0x80186C47};
  for (uint32_t a : strings) put_str(a, string_value(a));

  struct Want {
    uint32_t start;
    uint8_t flag;
    uint32_t placement[6], line1_pos[2], line2_pos[2];
    uint32_t heading, line1, line1_alt, line2;
  } want[] = {
      {0x80389818,
       0,
       {0x8038981C, 0x80389820, 0x80389824, 0x80389828, 0x8038982C, 0x80389830},
       {0x8038982C, 0x80389834},
       {0, 0},
       0x80186BB1,
       0x80186BC2,
       0x80186BB7,
       0},
      {0x80389838,
       1,
       {0x8038983C, 0x80389840, 0x80389844, 0x80389848, 0x8038984C, 0x80389834},
       {0x8038984C, 0x80389850},
       {0x8038984C, 0x80389854},
       0x80186BCA,
       0x80186BD4,
       0x80186BD4,
       0x80186BDE},
      {0x80389858,
       0,
       {0x8038985C, 0x80389860, 0x80389864, 0x80389868, 0x8038986C, 0x80389870},
       {0x8038986C, 0x80389874},
       {0, 0},
       0x80186BB1,
       0x80186BE5,
       0x80186BE5,
       0},
      {0x80389878,
       1,
       {0x8038987C, 0x80389880, 0x80389884, 0x80389888, 0x80389828, 0x8038988C},
       {0x80389828, 0x80389890},
       {0x80389828, 0x80389894},
       0x80186BEE,
       0x80186BFB,
       0x80186BFB,
       0x80186C08},
      {0x80389898,
       1,
       {0x8038989C, 0x803898A0, 0x803898A4, 0x803898A8, 0x803898AC, 0x803898B0},
       {0x803898AC, 0x803898B4},
       {0x803898AC, 0x803898B8},
       0x80186C18,
       0x80186C21,
       0x80186C21,
       0x80186C2D},
      {0x803898BC,
       0,
       {0x803898C0, 0x803898C4, 0x803898C8, 0x803898CC, 0x803898A4, 0x803898D0},
       {0x803898A4, 0x803898D4},
       {0, 0},
       0x80186C3A,
       0x80186C47,
       0x80186C47,
       0},
  };
  for (uint8_t alt : {0, 1}) {
    SCOPED_TRACE(int(alt));
    W8(game_settings::address + game_settings::alt_text, alt);
    size_t first_alloc = heap_.allocs.size();
    ASSERT_EQ(create(1, 2), 1u);
    uint32_t rec = R32(kDemoCaptions);
    ASSERT_EQ(heap_.allocs.size(), first_alloc + 2);
    EXPECT_EQ(heap_.allocs[first_alloc].addr, rec);
    EXPECT_EQ(heap_.allocs[first_alloc].size, 16u);
    EXPECT_EQ(heap_.allocs[first_alloc].category, 4u);
    EXPECT_EQ(heap_.allocs[first_alloc + 1].size, 1104u);
    EXPECT_EQ(heap_.allocs[first_alloc + 1].category, 4u);
    EXPECT_EQ(R8(rec + 0), 0u);
    EXPECT_EQ(R8(rec + 1), 6u);
    EXPECT_EQ(R16(rec + 2), 0u);
    EXPECT_EQ(R32(rec + demo_caption_script::countdown), 0u);
    EXPECT_EQ(R32(rec + demo_caption_script::texture), 0x7Eu);
    EXPECT_EQ(load_.calls().back().arg(0), 0x80186B98u);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(load_.calls().back().arg(i), 0u);

    uint32_t arr = R32(rec + demo_caption_script::captions);
    EXPECT_EQ(arr, heap_.allocs[first_alloc + 1].addr);
    for (uint32_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      const Want& w = want[i];
      uint32_t cap = arr + 184 * i;
      // Every byte not written from the image stays zero.
      std::vector<uint8_t> expect(184, 0);
      auto put = [&](uint32_t off, uint32_t bits) {
        for (int b = 0; b < 4; ++b) expect[off + b] = uint8_t(bits >> (24 - 8 * b));
      };
      auto put_s = [&](uint32_t off, const std::string& s) {
        for (size_t b = 0; b < s.size(); ++b) expect[off + b] = uint8_t(s[b]);
      };
      put(0, f32_bits(constant_value(w.start)));
      expect[4] = w.flag;
      for (int k = 0; k < 6; ++k) put(8 + 4 * k, f32_bits(constant_value(w.placement[k])));
      for (int k = 0; k < 2; ++k) put(32 + 4 * k, f32_bits(constant_value(w.line1_pos[k])));
      if (w.line2_pos[0] != 0)
        for (int k = 0; k < 2; ++k) put(40 + 4 * k, f32_bits(constant_value(w.line2_pos[k])));
      put_s(56, string_value(w.heading));
      put_s(88, string_value(alt ? w.line1_alt : w.line1));
      if (w.line2 != 0) put_s(120, string_value(w.line2));
      EXPECT_EQ(get_bytes(cap, 184), expect);
    }
  }
  // The second create replaced the first script.
  ASSERT_EQ(heap_.frees.size(), 2u);
  EXPECT_EQ(heap_.frees[0].addr, heap_.allocs[1].addr);
  EXPECT_EQ(heap_.frees[1].addr, heap_.allocs[0].addr);
  EXPECT_EQ(release_.call(0).arg(0), 0x7Eu);
}

TEST_F(DemoCaptionsTest, OnlyRowOneColumnTwoHasAScriptAndEveryCreateDropsTheOldOne) {
  struct Case {
    uint32_t row, column, result;
  } cases[] = {{1, 2, 1}, {0, 0, 0}, {2, 1, 0}, {1, 1, 0}, {3, 2, 0}, {0x101, 0x302, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.row << "," << k.column);
    create(1, 2);
    uint32_t old = R32(kDemoCaptions);
    size_t frees = heap_.frees.size();
    EXPECT_EQ(create(k.row, k.column), k.result);
    ASSERT_EQ(heap_.frees.size(), frees + 2);
    EXPECT_EQ(heap_.frees[frees + 1].addr, old);
    EXPECT_EQ(R32(kDemoCaptions) != 0, k.result == 1);
  }
  // Without a script there is nothing to drop.
  f_80011BF0(&c);
  size_t frees = heap_.frees.size(), releases = release_.count();
  EXPECT_EQ(create(0, 2), 0u);
  EXPECT_EQ(heap_.frees.size(), frees);
  EXPECT_EQ(release_.count(), releases);
}

TEST_F(DemoCaptionsTest, FailedAllocationsLeaveNoScript) {
  heap_.fail_from = 0;
  EXPECT_EQ(create(1, 2), 0u);
  EXPECT_EQ(R32(kDemoCaptions), 0u);
  EXPECT_EQ(load_.count(), 0u);

  heap_.fail_from = int(heap_.allocs.size()) + 1;  // the caption array fails
  EXPECT_EQ(create(1, 2), 0u);
  EXPECT_EQ(R32(kDemoCaptions), 0u);
  ASSERT_EQ(release_.count(), 1u);
  EXPECT_EQ(release_.call(0).arg(0), 0x7Eu);
  ASSERT_EQ(heap_.frees.size(), 1u) << "only the record: the array was never allocated";
  EXPECT_EQ(heap_.frees[0].addr, heap_.allocs[1].addr);
  EXPECT_TRUE(heap_.live().empty());
}

TEST_F(DemoCaptionsTest, StepHoldsEachCaptionWhileConsumingTheFrameTime) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    uint8_t index;
    float countdown, dt, clock;
    float countdown_after, dt_after;
    uint8_t index_after;
  } cases[] = {
      {"waiting for the start time", 1, 0.0f, 0.25f, 9.5f, 0.0f, 0.25f, 1},
      {"start time reached: the frame is consumed", 1, 0.0f, 0.25f, 10.0f, 3.0f, 0.0f, 1},
      {"start time passed", 1, 0.0f, 0.25f, 11.0f, 3.0f, 0.0f, 1},
      {"held", 1, 3.0f, 0.25f, 11.0f, 2.75f, 0.0f, 1},
      {"held, single precision", 1, 0.3f, 0.1f, 11.0f, 0.3f - 0.1f, 0.0f, 1},
      {"frame time equal to the rest ends the hold", 1, 0.5f, 0.5f, 11.0f, 0.0f, 0.5f, 2},
      {"frame time beyond the rest ends the hold", 1, 0.2f, 0.5f, 11.0f, 0.0f, 0.5f, 2},
      {"NaN countdown waits for the start", 1, nan, 0.25f, 9.0f, nan, 0.25f, 1},
      {"NaN countdown at the start time arms the hold", 1, nan, 0.25f, 10.0f, 3.0f, 0.0f, 1},
      {"last caption", 5, 0.0f, 0.25f, 30.0f, 3.0f, 0.0f, 5},
      {"all captions done", 6, 0.0f, 0.25f, 99.0f, 0.0f, 0.25f, 6},
  };
  put_f32(kRest, 0.0f);
  put_f32(kHold, 3.0f);
  constexpr uint32_t dt_addr = 0x80470000;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    uint32_t rec = lay_script(k.index, k.countdown, {1.0f, 10.0f, 20.0f, 22.0f, 25.0f, 30.0f});
    put_f32(kSession + kSessionPlayClock, k.clock);
    put_f32(dt_addr, k.dt);
    c.r[3] = dt_addr;
    f_80011724(&c);
    float cd = RF32(rec + demo_caption_script::countdown);
    if (std::isnan(k.countdown_after)) {
      EXPECT_TRUE(std::isnan(cd));
    } else {
      EXPECT_EQ(cd, k.countdown_after);
    }
    EXPECT_EQ(RF32(dt_addr), k.dt_after);
    EXPECT_EQ(R8(rec + demo_caption_script::index), k.index_after);
  }
}

TEST_F(DemoCaptionsTest, StepWithoutScriptOrFrameTimeDoesNothing) {
  put_f32(kRest, 0.0f);
  put_f32(kHold, 3.0f);
  put_f32(kSession + kSessionPlayClock, 50.0f);
  put_f32(0x80470000, 0.25f);
  c.r[3] = 0x80470000;
  f_80011724(&c);  // no script
  EXPECT_EQ(RF32(0x80470000), 0.25f);
  uint32_t rec = lay_script(0, 0.0f, {1.0f});
  c.r[3] = 0;
  f_80011724(&c);  // no frame time
  EXPECT_EQ(RF32(rec + demo_caption_script::countdown), 0.0f);
}

TEST_F(DemoCaptionsTest, ScriptRunsItsCaptionsInTurn) {
  put_f32(kRest, 0.0f);
  put_f32(kHold, 1.0f);
  uint32_t rec = lay_script(0, 0.0f, {0.5f, 1.0f, 4.0f, 4.5f, 6.0f, 7.0f});
  // The demo clock advances only by the frame time the script hands back.
  float clock = 0.0f;
  int held_frames = 0;
  for (int frame = 0; frame < 200 && R8(rec) < 6; ++frame) {
    put_f32(kSession + kSessionPlayClock, clock);
    put_f32(0x80470000, 0.25f);
    c.r[3] = 0x80470000;
    f_80011724(&c);
    float dt = RF32(0x80470000);
    if (dt == 0.0f) ++held_frames;
    clock += dt;
  }
  EXPECT_EQ(R8(rec), 6u);
  EXPECT_EQ(held_frames, 6 * 4) << "each hold of 1 s swallows four frames of 0.25 s";
  EXPECT_EQ(clock, 7.25f) << "the frame that ends the last hold runs";
}

TEST_F(DemoCaptionsTest, ReleaseFreesWhatTheScriptHolds) {
  struct Case {
    uint32_t texture, array;
    size_t releases, frees;
  } cases[] = {{0x7E, 0x80461000, 1, 2}, {0, 0x80461000, 0, 2}, {0x7E, 0, 1, 1}, {0, 0, 0, 1}};
  for (const Case& k : cases) {
    size_t releases = release_.count(), frees = heap_.frees.size();
    put_u32(kDemoCaptions, 0x80460000);
    put_u32(0x80460000 + demo_caption_script::texture, k.texture);
    put_u32(0x80460000 + demo_caption_script::captions, k.array);
    f_80011BF0(&c);
    EXPECT_EQ(release_.count() - releases, k.releases);
    ASSERT_EQ(heap_.frees.size() - frees, k.frees);
    EXPECT_EQ(heap_.frees.back().addr, 0x80460000u);
    EXPECT_EQ(heap_.frees.back().category, 4u);
    if (k.array != 0) {
      EXPECT_EQ(heap_.frees[frees].addr, k.array);
    }
    EXPECT_EQ(R32(kDemoCaptions), 0u);
  }
  size_t frees = heap_.frees.size();
  f_80011BF0(&c);
  EXPECT_EQ(heap_.frees.size(), frees);
}

}  // namespace
