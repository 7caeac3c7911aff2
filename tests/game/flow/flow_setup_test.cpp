#include "game/flow/flow_setup.h"

#include <strings.h>

#include <cmath>
#include <deque>
#include <limits>

#include "tests/game/flow/flow_fakes.h"

void f_8001FCDC(Ctx*);
void f_80020040(Ctx*);
void f_80020450(Ctx*);
void f_80020458(Ctx*);
void f_8002049C(Ctx*);
void f_80020514(Ctx*);

namespace {
constexpr uint32_t kFileLoad = 0x80006928, kFileClose = 0x80007080, kReadToken = 0x80007700,
                   kAssertFail = 0x80044168, kMemAlloc = 0x80049AD0, kMemFree = 0x80049B68,
                   kDebugPrintAlt = 0x8007FF7C, kRand = 0x800E2458, kNocase = 0x800E9E40;
constexpr uint32_t kFmtHeader = 0x801901FE, kFmtEntry = 0x80190252, kFmtValues = 0x8019025B;
constexpr uint32_t kFile = 0x80680000, kName = 0x80690000;
constexpr uint32_t kSession = 0x80691000;
const char* const kKeywords[5] = {"none", "start", "move", "stop", "fire"};

uint32_t aim(uint32_t k) { return player_aim_record::addr + 32 * k; }

struct Entry {
  float time;
  int32_t slot;
  std::string keyword;
  int32_t x, y;
};

class FlowScriptTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t k = 0; k < 5; ++k) put_str(0x801B6990 + 10 * k, kKeywords[k]);
    put_u32(0x80388DB8, kSession);
    put_str(kName, "flow.txt");
  }
  void load_entries(const std::vector<Entry>& entries, uint32_t version = 1) {
    tokens_.clear();
    header_ = {version, uint32_t(entries.size())};
    for (const Entry& e : entries) tokens_.push_back(e);
    c.r[3] = kName;
    f_8001FCDC(&c);
  }
  uint32_t step(float clock) {
    put_f32(kSession + 8, clock);
    f_80020040(&c);
    return c.r[3];
  }
  uint32_t script() const { return R32(kFlowScript); }

  uint32_t heap_ = 0x80600000;
  std::vector<uint32_t> header_;
  std::deque<Entry> tokens_;
  Fake alloc{kMemAlloc, [this](Ctx* t) {
               if (fail_alloc_ == alloc.count()) {
                 t->r[3] = 0;
                 return;
               }
               uint32_t size = t->r[3];
               t->r[3] = heap_;
               heap_ += (size + 0x20 + 31) & ~31u;
             }};
  size_t fail_alloc_ = 0;  // 1-based number of the allocation to refuse, 0 = none
  Fake free_{kMemFree};
  Fake load{kFileLoad, [](Ctx* t) { t->r[3] = kFile; }};
  Fake close{kFileClose};
  Fake print{kDebugPrintAlt};
  Fake nocase{kNocase, [](Ctx* t) {
                t->r[3] = uint32_t(strcasecmp(get_str(t->r[3]).c_str(), get_str(t->r[4]).c_str()));
              }};
  Fake read{kReadToken, [this](Ctx* t) {
              if (t->r[4] == kFmtHeader) {
                put_str(t->r[5], "version");
                W32(t->r[6], header_.empty() ? 0 : header_.front());
                if (!header_.empty()) header_.erase(header_.begin());
              } else if (t->r[4] == kFmtEntry) {
                const Entry& e = tokens_.front();
                WF32(t->r[5], e.time);
                W32(t->r[6], uint32_t(e.slot));
                put_str(t->r[7], e.keyword);
              } else if (t->r[4] == kFmtValues) {
                const Entry& e = tokens_.front();
                W32(t->r[5], uint32_t(e.x));
                W32(t->r[6], uint32_t(e.y));
                tokens_.pop_front();
              }
            }};
};

TEST_F(FlowScriptTest, LoadReadsEntriesAndKeywords) {
  load_entries({{1.0f, 0, "START", 10, 20}, {2.0f, 1, "Fire", 0, 0}, {3.0f, 0, "jump", 5, 6}});
  EXPECT_EQ(c.r[3], 1u);
  uint32_t rec = script();
  ASSERT_NE(rec, 0u);
  EXPECT_EQ(R32(rec + flow_script::state), 2u);
  EXPECT_EQ(R32(rec + flow_script::count), 3u);
  EXPECT_EQ(R32(rec + flow_script::next), 0u);
  uint32_t arr = R32(rec + flow_script::entries);
  EXPECT_EQ(alloc.call(1).arg(0), 60u);
  EXPECT_EQ(alloc.call(1).arg(1), 4u);
  EXPECT_EQ(RF32(arr), 1.0f);
  EXPECT_EQ((std::vector<uint32_t>{R32(arr + 8), R32(arr + 28), R32(arr + 48)}),
            (std::vector<uint32_t>{1, 4, 0}))
      << "keywords match without case; an unknown keyword is kind 0";
  EXPECT_EQ(R32(arr + 12), 10u);
  EXPECT_EQ(R32(arr + 16), 20u);
  for (uint32_t s = 0; s < 2; ++s) {
    EXPECT_EQ(R32(rec + 16 + 8 * s), 0xFFFFFFFFu);
    EXPECT_EQ(R32(rec + 20 + 8 * s), 0xFFFFFFFFu);
    EXPECT_EQ(R8(rec + 32 + s), 0u);
  }
  EXPECT_EQ(close.count(), 1u);
  EXPECT_EQ(load.call(0).arg(1), 0x801901EDu);
  EXPECT_EQ(print.count(), 0u);

  c.r[3] = kName;
  f_8001FCDC(&c);
  EXPECT_EQ(c.r[3], 255u) << "a second load keeps the first script";
  EXPECT_EQ(script(), rec);
}

TEST_F(FlowScriptTest, LoadFailuresAndRandomMode) {
  struct Case {
    const char* name;
    bool no_name, missing_file;
    size_t fail_alloc;
    uint32_t result, state, message;
  };
  const Case cases[] = {
      {"no name: random mode", true, false, 0, 1, 3, 0x801901EF},
      {"missing file: random mode", false, true, 0, 1, 3, 0x801901EF},
      {"record allocation fails", false, false, 1, 0, 0, 0x801901C8},
      {"entry allocation fails", false, false, 2, 0, 0, 0x80190229},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(kFlowScript, 0);
    fail_alloc_ = k.fail_alloc ? alloc.count() + k.fail_alloc : 0;
    load.body([&](Ctx* t) { t->r[3] = k.missing_file ? 0 : kFile; });
    header_ = {1, 2};
    size_t frees = free_.count(), closes = close.count();
    c.r[3] = k.no_name ? 0 : kName;
    f_8001FCDC(&c);
    EXPECT_EQ(c.r[3], k.result);
    EXPECT_EQ(print.calls().back().arg(0), k.message);
    if (k.result == 1) {
      EXPECT_EQ(R32(script()), k.state);
    } else {
      EXPECT_EQ(script(), 0u);
      EXPECT_EQ(free_.count() - frees, k.fail_alloc == 2 ? 1u : 0u) << "the record is freed";
      EXPECT_EQ(close.count() - closes, k.fail_alloc == 2 ? 1u : 0u);
    }
  }
  EXPECT_EQ(load.count(), 2u) << "no file load without a name or a record";
}

TEST_F(FlowScriptTest, WrongVersionPrintsAndGoesOnAndADamagedCountIsRefused) {
  load_entries({{1.0f, 0, "start", 1, 2}}, 7);
  EXPECT_EQ(c.r[3], 1u);
  EXPECT_EQ(print.call(0).arg(0), 0x80190204u);
  EXPECT_EQ(R32(script() + flow_script::count), 1u);

  put_u32(kFlowScript, 0);
  header_ = {1, 0x10000000};  // 20 x count does not fit 32 bits
  size_t allocs = alloc.count();
  c.r[3] = kName;
  f_8001FCDC(&c);
  EXPECT_EQ(c.r[3], 0u);
  EXPECT_EQ(alloc.count() - allocs, 1u) << "only the record was allocated";
  EXPECT_EQ(script(), 0u);
}

TEST_F(FlowScriptTest, EntryModeFiringRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  load_entries({{1.0f, 0, "start", 10, 20},
                {1.0f, 0, "move", 11, 21},
                {2.0f, 1, "fire", 0, 0},
                {3.0f, 0, "move", 30, 40},
                {4.0f, 0, "stop", 0, 0},
                {1.0f, 1, "start", 7, 8},  // earlier time behind a later one
                {nan, 1, "start", 0, 0},
                {6.0f, 0, "none", 0, 0}});
  uint32_t rec = script();
  put_u32(aim(0) + 0x14, 9);
  put_u8(aim(0) + 0x08, 9);

  EXPECT_EQ(step(0.5f), 0u);
  EXPECT_EQ(R32(rec + flow_script::next), 0u);
  EXPECT_EQ(R32(aim(0) + 0x0C), 0u);
  EXPECT_EQ(R32(aim(0) + 0x14), 0u);
  EXPECT_EQ(R8(aim(0) + 0x08), 0u);

  EXPECT_EQ(step(1.0f), 0u) << "an entry at exactly the clock fires";
  EXPECT_EQ(R32(rec + flow_script::next), 2u);
  EXPECT_EQ(R32(aim(0) + 0x0C), 1u) << "start then move in one step: started";
  EXPECT_EQ(R32(aim(0) + 0x00), 11u);
  EXPECT_EQ(R32(aim(0) + 0x04), 21u);
  EXPECT_EQ(int32_t(R32(aim(1) + 0x00)), -1);
  EXPECT_EQ(R32(aim(1) + 0x0C), 0u);

  EXPECT_EQ(step(2.5f), 0u);
  EXPECT_EQ(R32(aim(1) + 0x10), 1u) << "trigger for the step it fires in";
  EXPECT_EQ(R32(aim(0) + 0x0C), 2u);
  EXPECT_EQ(step(2.6f), 0u);
  EXPECT_EQ(R32(aim(1) + 0x10), 0u) << "cleared by the next step";

  EXPECT_EQ(step(3.0f), 0u);
  EXPECT_EQ(R32(aim(0) + 0x0C), 2u) << "move on a running slot";
  EXPECT_EQ(R32(aim(0) + 0x00), 30u);

  EXPECT_EQ(step(5.0f), 0u);
  EXPECT_EQ(R32(aim(0) + 0x0C), 0u) << "stopped";
  EXPECT_EQ(R32(aim(0) + 0x00), 30u) << "keeps the last position";
  EXPECT_EQ(R32(aim(1) + 0x0C), 1u) << "the late entry fired once the one before it did";
  EXPECT_EQ(R32(rec + flow_script::next), 6u) << "held back by the NaN entry";

  EXPECT_EQ(step(1000.0f), 0u);
  EXPECT_EQ(R32(rec + flow_script::next), 6u) << "a NaN time never fires";
}

TEST_F(FlowScriptTest, LastEntryReturnsOneWithoutRefreshingTheAimRecords) {
  load_entries({{1.0f, 0, "start", 10, 20}, {2.0f, 0, "move", 50, 60}});
  EXPECT_EQ(step(1.0f), 0u);
  EXPECT_EQ(step(2.0f), 1u);
  EXPECT_EQ(R32(aim(0) + 0x00), 10u);
  EXPECT_EQ(R32(aim(0) + 0x0C), 1u);
  EXPECT_EQ(R32(script() + flow_script::next), 2u);

  put_u32(kFlowScript, 0);
  load_entries({});
  EXPECT_EQ(R32(script()), 2u) << "a count of 0 loads";
  EXPECT_EQ(step(0.0f), 1u);
}

TEST_F(FlowScriptTest, EntryForAThirdSlotDoesNothing) {
  load_entries({{1.0f, 2, "fire", 0, 0}, {1.0f, 0, "start", 3, 4}});
  EXPECT_EQ(step(1.0f), 1u);
  EXPECT_EQ(R32(aim(2) + 0x10), 0u);
}

TEST_F(FlowScriptTest, RandomModeTimers) {
  put_f32(0x80389C28, 1.0f);
  put_f32(0x80389C2C, 2.0f);
  put_f32(0x80389C30, 10.0f);
  put_u32(0x803888BC, 100);
  put_u32(0x803888B8, 0);  // a zero height keeps the masked value
  uint32_t draws[] = {0x12345, 250, 0x7FFF, 4};
  size_t n = 0;
  Fake rnd(kRand, [&](Ctx* t) { t->r[3] = draws[n++ % 4]; });
  load.body([](Ctx* t) { t->r[3] = 0; });
  c.r[3] = kName;
  f_8001FCDC(&c);
  ASSERT_EQ(R32(script()), 3u);

  EXPECT_EQ(step(0.5f), 0u);
  EXPECT_EQ(rnd.count(), 0u);
  EXPECT_EQ(R32(aim(0) + 0x10), 0u);

  EXPECT_EQ(step(1.0f), 0u);
  EXPECT_EQ(rnd.count(), 4u);
  EXPECT_EQ(R32(aim(0) + 0x00), 0x2345u % 100);
  EXPECT_EQ(R32(aim(1) + 0x00), 50u);
  EXPECT_EQ(R32(aim(0) + 0x04), 0x7FFFu);
  EXPECT_EQ(R32(aim(1) + 0x04), 4u);
  EXPECT_EQ(R32(aim(0) + 0x0C), 1u);
  EXPECT_EQ(R32(aim(1) + 0x0C), 1u);

  put_u32(aim(0) + 0x0C, 7);
  EXPECT_EQ(step(1.5f), 0u);
  EXPECT_EQ(rnd.count(), 4u);
  EXPECT_EQ(R32(aim(0) + 0x0C), 7u) << "not refreshed while the timer waits";

  EXPECT_EQ(step(2.0f), 0u);
  EXPECT_EQ(R32(aim(0) + 0x10), 1u);
  EXPECT_EQ(R32(aim(1) + 0x10), 1u);
  EXPECT_EQ(rnd.count(), 8u);
  EXPECT_EQ(step(2.1f), 0u);
  EXPECT_EQ(R32(aim(0) + 0x10), 0u);

  EXPECT_EQ(step(10.0f), 1u);
}

TEST_F(FlowScriptTest, HeldScriptIsNeitherSteppedNorReleased) {
  load_entries({{0.0f, 0, "start", 1, 2}});
  uint32_t rec = script();
  put_u32(rec, flow_script::kHeld);
  EXPECT_EQ(step(5.0f), 0u);
  EXPECT_EQ(R32(rec + flow_script::next), 0u);
  f_8002049C(&c);
  EXPECT_EQ(script(), rec);
  EXPECT_EQ(print.calls().back().arg(0), 0x8019028Cu);
  EXPECT_EQ(free_.count(), 0u);

  put_u32(rec, 2);
  f_8002049C(&c);
  EXPECT_EQ(script(), 0u);
  ASSERT_EQ(free_.count(), 2u);
  EXPECT_EQ(free_.call(0).arg(0), R32(rec + 4));
  EXPECT_EQ(free_.call(1).arg(0), rec);
  EXPECT_EQ(free_.call(1).arg(1), 4u);

  f_8002049C(&c);  // nothing left: nothing freed
  EXPECT_EQ(free_.count(), 2u);
  EXPECT_EQ(step(1.0f), 0u) << "no script";
}

using FlowStubsTest = GuestTest;

TEST_F(FlowStubsTest, ReturnOneAndTheAssertStub) {
  c.r[3] = 7;
  f_80020450(&c);
  EXPECT_EQ(c.r[3], 1u);
  Fake assert_fail(kAssertFail);
  c.r[3] = 7;
  f_80020458(&c);
  EXPECT_EQ(c.r[3], 0u);
  ASSERT_EQ(assert_fail.count(), 1u);
  EXPECT_EQ(assert_fail.call(0).arg(1), 0x80190261u);
  EXPECT_EQ(assert_fail.call(0).arg(2), 0x80190280u);
  EXPECT_EQ(assert_fail.call(0).arg(3), 525u);
}

class FlowSetupFillTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Every pool constant holds a value derived from its address; cases in the routine.
    for (uint32_t a = 0x80389C38; a <= 0x80389D10; a += 4) put_f32(a, float((a - 0x80389C00) / 4));
    put_f32(0x80389C4C, 3.0f);  // C1
    put_f32(0x80389C50, 0.1f);  // C2
    for (uint32_t i = 0; i < 10; ++i) put_u32(0x801B69F8 + 4 * i, 0x80020600 + 0x40 * i);
  }
  void fill(uint32_t level) {
    c.r[3] = level;
    f_80020514(&c);
  }
  float pool(uint32_t a) { return RF32(a); }
};

TEST_F(FlowSetupFillTest, RowsOfTheLevelTable) {
  struct Case {
    uint32_t level;
    int8_t offset;
    uint32_t f10, f14, f08, f0c, f18, f1c;
    uint8_t group;
  };
  const Case cases[] = {
      {0, -4, 0x80389C38, 0x80389C3C, 0x80389C40, 0x80389C44, 0x80389C48, 0x80389C54, 1},
      {2, -3, 0x80389C70, 0x80389C74, 0x80389C54, 0x80389C78, 0x80389C7C, 0x80389C80, 2},
      {5, -2, 0x80389CB4, 0x80389CB8, 0x80389CBC, 0x80389CC0, 0x80389CC4, 0x80389C54, 1},
      {6, -1, 0x80389CCC, 0x80389CD0, 0x80389CCC, 0x80389CD4, 0x80389CD8, 0x80389CDC, 3},
      {8, 0, 0x80389CE0, 0x80389CE4, 0x80389C70, 0x80389CF4, 0x80389CF8, 0x80389CFC, 3},
      {9, 1, 0x80389CBC, 0x80389D00, 0x80389D04, 0x80389D08, 0x80389D0C, 0x80389D10, 4},
  };
  uint32_t r = flow_setup_record::addr;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    fill(k.level);
    EXPECT_EQ(int8_t(R8(r)), k.offset);
    EXPECT_EQ(RF32(r + 0x10), pool(k.f10));
    EXPECT_EQ(RF32(r + 0x14), pool(k.f14));
    EXPECT_EQ(RF32(r + 0x08), pool(k.f08));
    EXPECT_EQ(RF32(r + 0x0C), pool(k.f0c));
    EXPECT_EQ(RF32(r + 0x18), pool(k.f18));
    EXPECT_EQ(RF32(r + 0x1C), pool(k.f1c));
    EXPECT_EQ(R8(r + 0x20), k.group);
    float product = 0.1f * pool(k.f18);  // rounded to single before the division
    EXPECT_EQ(f32_bits(RF32(r + 0x04)), f32_bits(3.0f / product));
  }
}

TEST_F(FlowSetupFillTest, IndicesAboveNineChangeNothingAndForeignCasesAreDispatched) {
  put_bytes(flow_setup_record::addr, std::vector<uint8_t>(33, 0x11));
  for (uint32_t level : {10u, 0xFFFFFFFFu}) {
    fill(level);
    EXPECT_EQ(get_bytes(flow_setup_record::addr, 33), std::vector<uint8_t>(33, 0x11));
  }
  Fake other(0x80700000);
  put_u32(0x801B69F8 + 4 * 3, 0x80700000);
  fill(3);
  EXPECT_EQ(other.count(), 1u);
  EXPECT_EQ(get_bytes(flow_setup_record::addr, 33), std::vector<uint8_t>(33, 0x11));
}
}  // namespace
