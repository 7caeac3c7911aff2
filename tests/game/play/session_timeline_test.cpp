/*
 * Checks how a session compares values, evaluates an event's condition and repositions its event
 * timeline. The fixture lays out a session, a timeline and a condition handler table in guest
 * memory; the tests then write inputs there, call a routine with the context c, and read back its
 * return value and the session fields it changed. Condition tests go through cond, which fills one
 * separate event record, while seek tests go through events, which fills the timeline's own array.
 * The session pointer and handler table must exist before a condition runs, so the fixture writes
 * them ahead of the test body.
 */
#include "game/play/session_timeline.h"

#include <cmath>
#include <limits>
#include <vector>

#include "game/definitions/deffile.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/system/debug_print.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
namespace ss = play::session_state;
namespace ev = defs::deffile_entry;
namespace pr = play::player_record;

constexpr uint32_t kSession = 0x80500000, kTimeline = 0x80501000, kEvents = 0x80502000;
// A record outside the array at kEvents, so a condition test needs no timeline entries.
constexpr uint32_t kEvent = 0x80503000;

// Condition types of the test's handler table (the table is game data; the test writes it).
enum : int32_t {
  // Numbering starts at 2 because types 0 and 1 have fixed results and are tested by number; kWord
  // comes out as 15, the last index of kHandlers.
  kFlag = 2,
  kListed,
  kOther,
  kState3,
  kCount20,
  kAnyCounter,
  kJump,
  kPlayer0,
  kPlayer1,
  kInPlay,
  kChance,
  kHeld,
  kFailed,
  kWord
};
// The handler words of the condition table, indexed by condition type.
constexpr uint32_t kHandlers[16] = {
    0x800AEDB8, 0x800AEDB8, 0x800AEA64, 0x800AEAD0, 0x800AEB30, 0x800AEB48, 0x800AEB60, 0x800AEB78,
    0x800AEBE8, 0x800AEC00, 0x800AEC64, 0x800AECC8, 0x800AED1C, 0x800AED58, 0x800AED80, 0x800AED9C};

class TimelineTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(play::kSessionState, kSession);
    put_u32(kSession + ss::kTimeline, kTimeline);
    put_u32(kTimeline + play::timeline::kEvents, kEvents);
    for (uint32_t i = 0; i < 16; ++i) put_u32(play::kConditionHandlers + 4 * i, kHandlers[i]);
    // The slots are set to -1, the empty mark, because a slot left at zero would count as a listed
    // event 0.
    for (uint32_t i = 0; i < ss::kShotEventCount; ++i)
      put_u32(kSession + ss::kShotEvents + 4 * i, uint32_t(-1));
  }
  // Writes only the count and the times; the other fields of the entries keep what they held.
  void events(std::vector<float> times) {
    put_u32(kTimeline + play::timeline::kCount, uint32_t(times.size()));
    for (size_t i = 0; i < times.size(); ++i)
      put_f32(kEvents + ev::kSize * uint32_t(i) + ev::kTime, times[i]);
  }
  void state(uint32_t player, int32_t s) {
    put_u32(play::kPlayerTable + pr::kSize * player + pr::kState, uint32_t(s));
  }
  // Runs a condition of the given type on the test event; the stored byte starts at 0xAA.
  int32_t cond(int32_t type, int32_t op, int32_t operand) {
    // Only the event's three words are written here, so a test that checks the stored byte has to
    // preset it itself.
    put_u32(kEvent + ev::kCondition, uint32_t(type));
    put_u32(kEvent + ev::kOperator, uint32_t(op));
    put_u32(kEvent + ev::kCompare, uint32_t(operand));
    return play::session_event_condition(&c, kEvent);
  }
  uint8_t stored() const { return R8(kSession + ss::kLastCondition); }
};

// ---- session_compare ----

TEST_F(TimelineTest, CompareOperators) {
  struct Case {
    int32_t v, op, x, want;
  };
  // The operators are 0 not equal, 1 equal, 2 less, 3 less or equal, 4 greater or equal, 5
  // greater; others give 0. The last row rules out comparing by subtraction: INT32_MIN - INT32_MAX
  // wraps to 1, which would look greater.
  const Case cases[] = {
      {3, 0, 4, 1},
      {4, 0, 4, 0},
      {4, 1, 4, 1},
      {3, 1, 4, 0},
      {-5, 2, 3, 1},
      {3, 2, 3, 0},
      {3, 3, 3, 1},
      {4, 3, 3, 0},
      {3, 4, 3, 1},
      {2, 4, 3, 0},
      {4, 5, 3, 1},
      {3, 5, 3, 0},
      {-1, 5, 1, 0},
      {3, 6, 3, 0},
      {3, -1, 3, 0},
      {1, 2, -1, 0},
      {INT32_MIN, 2, INT32_MAX, 1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(play::session_compare(&c, k.v, k.op, k.x), k.want)
        << k.v << " op " << k.op << " " << k.x;
}

// ---- session_event_condition ----

TEST_F(TimelineTest, FixedTypesDoNotStore) {
  // 0xAA is neither 0 nor 1, so a stored result of either kind would show.
  put_u8(kSession + ss::kLastCondition, 0xAA);
  EXPECT_EQ(cond(0, 1, 0), 0);
  EXPECT_EQ(cond(1, 0, 0), 1);
  EXPECT_EQ(stored(), 0xAA);
}

TEST_F(TimelineTest, OutOfRangeTypesReportAndFail) {
  Fake print(sys::debug_print_alt);
  put_u8(kSession + ss::kLastCondition, 0xAA);
  // -1 and 16 sit just outside the table's indexes 0 to 15. One report per type makes the three
  // prints expected below.
  for (int32_t type : {-1, 16, 1000}) EXPECT_EQ(cond(type, 1, 0), 0) << type;
  ASSERT_EQ(print.count(), 3u);
  EXPECT_EQ(print.call(0).arg(0), play::kMsgBadCondition);
  EXPECT_EQ(stored(), 0xAA);
}

TEST_F(TimelineTest, FlagCondition) {
  put_u8(kSession + ss::kConditionFlags + 3, 1);
  put_u8(kSession + ss::kConditionFlags + 0, 1);  // the first flag and the last
  put_u8(kSession + ss::kConditionFlags + 7, 1);
  struct Case {
    int32_t sense, flag, want;
  };
  // Sense 6 wants the flag set, while 0 and 7 want it clear. Indexes 8 and -1 fail under both 6
  // and 0: an index out of range is not treated as a clear flag, or {0, 8} would give 1.
  const Case cases[] = {{6, 3, 1}, {6, 2, 0},  {0, 3, 0}, {0, 2, 1}, {7, 2, 1},
                        {6, 0, 1}, {0, 0, 0},  {6, 7, 1}, {0, 7, 0}, {6, 8, 0},
                        {0, 8, 0}, {6, -1, 0}, {0, -1, 0}};
  for (const Case& k : cases) {
    put_u8(kSession + ss::kLastCondition, 0xAA);
    EXPECT_EQ(cond(kFlag, k.sense, k.flag), k.want) << k.sense << " " << k.flag;
    EXPECT_EQ(stored(), k.want);
  }
}

TEST_F(TimelineTest, ShotEventListCondition) {
  // The slots before this one are still -1, so the search has to go past empty slots to find 42.
  put_u32(kSession + ss::kShotEvents + 4 * 15, 42);
  EXPECT_EQ(cond(kListed, 6, 42), 1);
  EXPECT_EQ(stored(), 1);
  EXPECT_EQ(cond(kListed, 7, 42), 0);
  EXPECT_EQ(stored(), 0);
  EXPECT_EQ(cond(kListed, 6, 41), 0);
  EXPECT_EQ(cond(kListed, 7, 41), 1);
  // Operator 0 looks for a match here, as 6 does; only 7 inverts, unlike in the flag condition,
  // where 0 inverts too.
  EXPECT_EQ(cond(kListed, 0, -1), 1);  // an empty slot matches -1
  // The word after the list (the hold word) is not a listed event.
  put_u32(kSession + ss::kShotEvents + 4 * ss::kShotEventCount, 77);
  EXPECT_EQ(cond(kListed, 6, 77), 0);
}

TEST_F(TimelineTest, CounterConditions) {
  // The words hold different values, so a type that read the wrong one would fail its equality
  // row.
  put_u32(kSession + ss::kShotsOther, 5);
  put_u32(kSession + ss::kShotsState3, 6);
  put_u32(kSession + ss::kBehaviourResult, 7);
  put_u32(kSession + ss::kJumpWord, uint32_t(-1));
  put_u32(play::kConditionWord, 9);
  struct Case {
    int32_t type, op, x, want;
  };
  // kAnyCounter holds if one of the counters 5, 6 and 7 passes: "greater than 6" holds through 7,
  // "less than 5" through none. The jump word compares as signed, so -1 is not at least 0.
  // Operator 6 is no inversion here; it is unknown to the comparison and fails.
  const Case cases[] = {
      {kOther, 1, 5, 1},      {kOther, 1, 6, 0},      {kState3, 1, 6, 1},
      {kState3, 0, 6, 0},     {kCount20, 1, 7, 1},    {kCount20, 2, 7, 0},
      {kAnyCounter, 1, 5, 1}, {kAnyCounter, 1, 6, 1}, {kAnyCounter, 1, 7, 1},
      {kAnyCounter, 1, 8, 0}, {kAnyCounter, 5, 6, 1}, {kAnyCounter, 2, 5, 0},
      {kJump, 1, -1, 1},      {kJump, 4, 0, 0},       {kWord, 1, 9, 1},
      {kWord, 0, 9, 0},       {kOther, 6, 5, 0},      {kAnyCounter, -1, 5, 0},
  };
  for (const Case& k : cases) {
    put_u8(kSession + ss::kLastCondition, 0xAA);
    EXPECT_EQ(cond(k.type, k.op, k.x), k.want) << k.type << " " << k.op << " " << k.x;
    EXPECT_EQ(stored(), k.want);
  }
}

TEST_F(TimelineTest, PlayerConditions) {
  struct Case {
    int32_t s0, s1;
    int32_t in0, in1;
  };
  // States 1 and 3 count as in play; 0, 2, 4 and -1 do not.
  const Case cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {3, 1, 1, 1}, {2, 3, 0, 1}, {4, -1, 0, 0}};
  for (const Case& k : cases) {
    state(0, k.s0);
    state(1, k.s1);
    EXPECT_EQ(cond(kPlayer0, 6, 0), k.in0) << k.s0;
    EXPECT_EQ(stored(), k.in0);
    EXPECT_EQ(cond(kPlayer0, 0, 0), 1 - k.in0);
    EXPECT_EQ(cond(kPlayer1, 6, 0), k.in1) << k.s1;
    EXPECT_EQ(cond(kPlayer1, 7, 0), 1 - k.in1);
    // kInPlay compares the number of players in play, so {3, 1} gives 2 and {2, 3} gives 1.
    EXPECT_EQ(cond(kInPlay, 1, k.in0 + k.in1), 1);
    EXPECT_EQ(cond(kInPlay, 0, k.in0 + k.in1), 0);
  }
}

TEST_F(TimelineTest, ChanceCondition) {
  // rand values and the percent they give: (r & 0x7FFF) % 100 + 1.
  struct Case {
    uint32_t r;
    int32_t operand, want;
  };
  // The condition holds when the percent is at most the operand: 149 gives 50 and passes 50, 150
  // gives 51 and fails. 0x8000 masks to 0, so percent 1; 0x7FFF is 32767, so percent 68. Operand 0
  // fails even the lowest percent.
  const Case cases[] = {{99, 100, 1},    {99, 99, 0},     {0, 0, 0},    {0, 1, 1},   {0x8000, 1, 1},
                        {0x7FFF, 68, 1}, {0x7FFF, 67, 0}, {149, 50, 1}, {150, 50, 0}};
  for (const Case& k : cases) {
    Fake rnd(crt::rand);
    rnd.returns(k.r);
    EXPECT_EQ(cond(kChance, 9, k.operand), k.want) << k.r << " " << k.operand;
    EXPECT_EQ(rnd.count(), 1u);
    EXPECT_EQ(stored(), k.want);
  }
}

TEST_F(TimelineTest, LastConditionQueriesReadWithoutStoring) {
  struct Case {
    uint8_t last;
    int32_t held, failed;
  };
  // The value 2 satisfies neither query, so they test for exactly 1 and exactly 0, not for nonzero
  // and zero.
  const Case cases[] = {{1, 1, 0}, {0, 0, 1}, {2, 0, 0}};
  for (const Case& k : cases) {
    put_u8(kSession + ss::kLastCondition, k.last);
    EXPECT_EQ(cond(kHeld, 0, 0), k.held) << int(k.last);
    EXPECT_EQ(cond(kFailed, 0, 0), k.failed) << int(k.last);
    // Storing would spoil the next query: kFailed returns 1 on a stored 0 and would turn it into
    // 1.
    EXPECT_EQ(stored(), k.last);
  }
}

TEST_F(TimelineTest, ReportingHandlerFails) {
  Fake print(sys::debug_print_alt);
  // Type 15 now has the handler word that types 0 and 1 carry, which shows that the table entry,
  // not the type number, picks the handler. This one reports, returns 0 and leaves the stored byte
  // alone.
  put_u32(play::kConditionHandlers + 4 * kWord, 0x800AEDB8);
  put_u8(kSession + ss::kLastCondition, 1);
  EXPECT_EQ(cond(kWord, 1, 0), 0);
  EXPECT_EQ(print.count(), 1u);
  EXPECT_EQ(stored(), 1);
}

// ---- session_timeline_seek ----

TEST_F(TimelineTest, SeekPlacesTheNextEvent) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float now;
    int32_t next;
    float seek;
    int32_t want;  // +0x10 after the seek (the state machine adds 1)
  };
  // A later seek scans from the event after next, others from event 0, passing events whose time
  // is below the seek time. The index stored is one less than where the scan stops, unless it runs
  // off the end, when the count itself is stored.
  const Case cases[] = {
      {1.0f, 0, 2.5f, 1},   // later: from event 1, stops at event 2 (time 3)
      {1.0f, 2, 2.5f, 2},   // later from event 3: its time is not below: 3 - 1
      {5.0f, 3, 2.5f, 1},   // earlier: restarts from event 0
      {2.5f, 3, 2.5f, 1},   // equal: restarts from event 0
      {1.0f, 0, 3.0f, 1},   // an event at the seek time is the next to run
      {0.0f, 0, 100.f, 5},  // all events before the seek time: the count
      {nan, 4, 2.5f, 1},    // not a number: from event 0
      {0.0f, 0, 0.5f, 0},   // later from event 1, which is not below: 0
      {5.0f, 3, 0.5f, -1},  // from event 0, which is not below: -1, so event 0 runs next
  };
  for (const Case& k : cases) {
    events({0.5f, 1.0f, 3.0f, 4.0f, 4.0f});
    put_f32(kSession + ss::kTimelineTime, k.now);
    put_u32(kSession + ss::kNextEvent, uint32_t(k.next));
    // Preset to something other than -1, so that the reset is visible.
    put_u32(kSession + ss::kJumpWord, 7);
    play::session_timeline_seek(&c, uint8_t(0), k.seek);
    EXPECT_EQ(int32_t(R32(kSession + ss::kNextEvent)), k.want) << k.now << " -> " << k.seek;
    EXPECT_EQ(RF32(kSession + ss::kTimelineTime), k.seek);
    EXPECT_EQ(int32_t(R32(kSession + ss::kJumpWord)), -1);
  }
}

TEST_F(TimelineTest, SeekRereadsTheCount) {
  events({0.5f, 1.0f, 3.0f});
  // The third event stays in memory but is no longer counted. With a count of 3 the scan would
  // stop at its time 3.0 and store 1; with 2 it runs off the end and stores 2.
  put_u32(kTimeline + play::timeline::kCount, 2);
  put_f32(kSession + ss::kTimelineTime, 0.0f);
  play::session_timeline_seek(&c, uint8_t(0), 2.0f);
  EXPECT_EQ(R32(kSession + ss::kNextEvent), 2u);
  // The time is now 2.0, so seeking to 1.0 restarts at event 0, and an empty timeline ends there
  // with 0.
  put_u32(kTimeline + play::timeline::kCount, 0);
  play::session_timeline_seek(&c, uint8_t(0), 1.0f);
  EXPECT_EQ(R32(kSession + ss::kNextEvent), 0u);
}

TEST_F(TimelineTest, ReturnZero) {
  // Register 3 is nonzero beforehand, so the zero result cannot be a leftover.
  c.r[3] = 55;
  EXPECT_EQ(play::session_return_zero(&c), 0);
}
}  // namespace
