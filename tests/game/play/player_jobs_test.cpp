// The end of a player's tallies (combo, pending bonus, hit chain) and the announcer: its start
// and its two workers on job threads, with their frame waits on the virtual clock and the sound
// completion ring in guest memory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/play/player_actions.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/pools/object_pool_b.h"
#include "game/sound/sound_facade.h"
#include "game/sound/sound_marks.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/text/popups.h"
#include "game/video/frame.h"
#include "runtime/clock.h"
#include "sdk/os/os.h"
#include "tests/support/guest_test.h"

namespace {
using namespace play;
namespace pr = player_record;
namespace res = player_result;
namespace js = sys::job_slot;
// A quarter of the 243 MHz bus clock drives the time base, so 243000000 / 4 / 1000 makes 60750
// ticks per millisecond. SetUp stores the same bus clock in guest memory, and the two have to stay
// equal for guest waits and run_ms to agree.
constexpr int64_t kTicksPerMs = 243000000 / 4 / 1000;
constexpr uint32_t kSlot0 = sys::kJobTable;

// Plays the part of the sound side of the ring. The index wraps by a mask, which works only while
// the ring's word count is a power of two. The read index is not consulted, so a caller must not
// push more words than the ring can hold.
void ring_push(uint32_t word) {
  const uint32_t w = R32(sound::kSoundEventWrite) & (sound::kSoundEventRingWords - 1);
  put_u32(sound::kSoundEventRing + 4 * w, word);
  put_u32(sound::kSoundEventWrite, (w + 1) & (sound::kSoundEventRingWords - 1));
}
// This is the reader's position, not a word from the ring. It equals the number of words taken
// only when both indexes started at 0 and nothing has wrapped.
uint32_t ring_read() { return R32(sound::kSoundEventRead); }

// ---- The workers on their job threads -----------------------------------------------------------

// The frame counter moves every 20 ms; job stacks come from a faked allocator; each cue that
// starts pushes its completion word (10, or 9 for the cues in `nine`) unless the test withholds
// it; the cues in `refuse` do not start.
class AnnouncerTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(boot::kBusClockWord, 243000000u);
    put_u32(video::kVideoFrameCounter, 100);
    next_frame(clock_now());
    // Every allocation gets an address 0x4100 above the last one, so jobs started one after
    // another in a test never share a stack. Nothing is handed out twice.
    alloc_.body([this](Ctx* a) {
      a->r[3] = next_stack_;
      next_stack_ += 0x4100;
    });
    main_thread_ = hle_OSGetCurrentThread();
    // Stands in for the sound call: r3 carries the bank and r4 the cue, and r3 returns 1 when the
    // cue started or 0 when it did not.
    cue_.body([this](Ctx* t) {
      ASSERT_EQ(t->r[3], kPlayerCueBank);
      EXPECT_NE(hle_OSGetCurrentThread(), main_thread_) << "cues play on the job thread";
      const uint32_t cue = t->r[4];
      cues.push_back(cue);
      cue_ms.push_back(clock_now() / kTicksPerMs);
      // A refused cue is already on the list at this point, so the expected lists include it. It
      // returns before the push, since a cue that never started has no completion.
      if (refuse.count(cue)) {
        t->r[3] = 0;
        return;
      }
      if (!withhold) ring_push(nine.count(cue) ? 9u : 10u);
      t->r[3] = 1;
    });
  }
  // Sleeping the test's own thread is what moves the virtual clock and lets the job threads and
  // frame callbacks run. Between two calls of this the workers make no progress that a test could
  // see.
  void run_ms(int64_t ms) { os_sleep_ticks(&c, ms * kTicksPerMs); }
  // The frame counter keeps moving for as long as the test runs.
  static void next_frame(uint64_t now) {
    // Each callback books the next one from its planned time, so frames stay exactly 20 ms apart.
    // The time is captured by value because this call has returned long before the callback runs.
    clock_at(now + 20 * kTicksPerMs, [now] {
      put_u32(video::kVideoFrameCounter, R32(video::kVideoFrameCounter) + 1);
      next_frame(now + 20 * kTicksPerMs);
    });
  }

  Fake alloc_{sys::mem_alloc};
  Fake cue_{sound::sound_play_cue_b};
  uint32_t next_stack_ = 0x81000000;
  uint32_t main_thread_ = 0;
  std::vector<uint32_t> cues;
  std::vector<uint64_t> cue_ms;
  std::set<uint32_t> refuse, nine;
  bool withhold = false;
};

// The cases pin how a value becomes cues. Below 20 a single cue, 729 + value, is enough: 0 gives
// 729 and 19 gives 748. From 20 the tens give 747 + tens and a nonzero unit adds its own cue, so
// 36 is 750 then 735, while 40 is 751 alone. From 100 the hundreds cue and 757 come first, so 147
// is 730, 757, 751, 736. A remainder of zero is still spoken there: 100 has 729 before its closing
// cue.
TEST_F(AnnouncerTest, NumbersAreCalledOutCueByCueAndTheJobEnds) {
  struct Case {
    int32_t value;
    uint32_t closing;
    std::vector<uint32_t> want;
  } cases[] = {
      {10, 728, {739, 728}},
      {9, 728, {738, 728}},
      {0, 727, {729, 727}},
      {19, 727, {748, 727}},
      {20, 728, {749, 728}},
      {36, 728, {750, 735, 728}},
      {40, 728, {751, 728}},
      {99, 727, {756, 738, 727}},
      {100, 729, {730, 757, 729, 729}},
      {105, 729, {730, 757, 734, 729}},
      {119, 729, {730, 757, 748, 729}},
      {120, 729, {730, 757, 749, 729}},
      {147, 729, {730, 757, 751, 736, 729}},
      {250, 727, {731, 757, 752, 727}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    cues.clear();
    put_u32(kAnnounceJob, 0);
    player_worker_job_start(&c, uint32_t(k.value), k.closing, 0);
    // Slot 0 comes back in each round because the previous worker has returned and freed it.
    EXPECT_EQ(R32(kAnnounceJob), kSlot0);
    EXPECT_EQ(R32(kSlot0 + js::kTag), 0xC78u);
    EXPECT_EQ(R32(kSlot0 + js::kFunction), uint32_t(player_job_worker));
    // Long enough for the opening wait of 20 frames, which is 400 ms, and for the completion waits
    // of up to five cues.
    run_ms(3000);
    EXPECT_EQ(cues, k.want);
    EXPECT_EQ(R32(kAnnounceJob), 0u) << "the worker's last step";
    EXPECT_EQ(R32(kSlot0 + js::kInUse), 0u) << "the job has returned";
  }
}

// With a frame every 20 ms, 20 frames make 400 ms. At 380 ms only 19 have passed and no cue may
// have played, which fixes the wait from below.
TEST_F(AnnouncerTest, TheWorkerWaitsTwentyFramesThenACompletionPerCue) {
  const uint64_t t0 = clock_now() / kTicksPerMs;
  player_worker_job_start(&c, 36, 728, 0);
  run_ms(380);  // 19 frames have passed
  EXPECT_TRUE(cues.empty());
  run_ms(2000);
  ASSERT_EQ(cues.size(), 3u);
  EXPECT_GE(cue_ms[0] - t0, 400u);
  // Each later cue comes after at least one frame wait (30 ms) for the completion.
  EXPECT_GE(cue_ms[1] - cue_ms[0], 30u);
  EXPECT_GE(cue_ms[2] - cue_ms[1], 30u);
}

// The worker has no time limit on a completion: after 5 seconds it still holds its job slot and
// has played only the first cue. Only the word 10 lets it go on.
TEST_F(AnnouncerTest, AWithheldCompletionKeepsTheWorkerWaiting) {
  withhold = true;
  player_worker_job_start(&c, 10, 728, 0);
  run_ms(5000);
  EXPECT_EQ(cues, std::vector<uint32_t>{739});
  EXPECT_EQ(R32(kAnnounceJob), kSlot0) << "still running";
  // Words other than the awaited one are taken and dropped.
  ring_push(9);
  ring_push(11);
  run_ms(500);
  EXPECT_EQ(cues, std::vector<uint32_t>{739});
  // Equal indexes mean an empty ring: the 9 and the 11 were consumed, not left in front of the 10
  // that follows.
  EXPECT_EQ(ring_read(), R32(sound::kSoundEventWrite));
  ring_push(10);
  run_ms(100);
  // Completions are still withheld here, yet the job ends after 728. So the worker does not wait
  // for the closing cue to finish.
  EXPECT_EQ(cues, (std::vector<uint32_t>{739, 728}));
  EXPECT_EQ(R32(kAnnounceJob), 0u);
}

// The stale words are 10s, the very word the worker waits for, so without the drain they would
// pass for completions of its own cues. The drain gives up once it has taken 501 words: 500 are
// cleared and the number is called, 501 or more end the job without a cue. With 900 queued it
// still stops at 501.
TEST_F(AnnouncerTest, TheRingIsDrainedBeforeTheFirstCueAndALongRingAnnouncesNothing) {
  struct Case {
    uint32_t words;
    uint32_t popped;  // by the drain
    std::vector<uint32_t> want;
  } cases[] = {{0, 0, {739, 728}}, {12, 12, {739, 728}}, {500, 500, {739, 728}},
               {501, 501, {}},     {502, 501, {}},       {900, 501, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.words);
    cues.clear();
    // Both indexes go back to 0 so that the read index can be compared directly with the number of
    // words popped.
    put_u32(sound::kSoundEventRead, 0);
    put_u32(sound::kSoundEventWrite, 0);
    for (uint32_t i = 0; i < k.words; ++i) ring_push(10);  // stale completions
    uint32_t read_at_first_cue = 0;
    // Takes the place of the fixture's cue fake for this case, to sample the read index at the
    // first cue. The sample must come before the push and before any completion wait, which would
    // move the index past what the drain took.
    Fake cue(sound::sound_play_cue_b, [&](Ctx* t) {
      if (cues.empty()) read_at_first_cue = ring_read();
      cues.push_back(t->r[4]);
      ring_push(10);
      t->r[3] = 1;
    });
    player_worker_job_start(&c, 10, 728, 0);
    run_ms(1000);
    EXPECT_EQ(cues, k.want);
    if (!k.want.empty()) {
      EXPECT_EQ(read_at_first_cue, k.popped);
    } else {
      // With no cue played there is no completion wait either, so the final read index is still
      // the one the drain left.
      EXPECT_EQ(ring_read(), k.popped);
    }
    EXPECT_EQ(R32(kAnnounceJob), 0u);
  }
}

// A cue that answers 0 stops the sequence at once, closing cue included: for 36 with 735 refused,
// the list ends at 735 and 728 is not tried. The job must still clear kAnnounceJob, or later
// starts would be turned away as busy.
TEST_F(AnnouncerTest, ACueThatDoesNotStartEndsTheAnnouncement) {
  struct Case {
    int32_t value;
    uint32_t refused;
    std::vector<uint32_t> want;
  } cases[] = {
      {10, 739, {739}},
      {36, 750, {750}},
      {36, 735, {750, 735}},
      {105, 730, {730}},
      {105, 757, {730, 757}},
      {105, 734, {730, 757, 734}},
      {147, 751, {730, 757, 751}},
      {147, 736, {730, 757, 751, 736}},
      // The closing cue's result is not looked at.
      {36, 728, {750, 735, 728}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value * 1000 + int32_t(k.refused));
    cues.clear();
    refuse = {k.refused};
    // kAnnounceJob is not reset by hand between these cases, so each start also depends on the
    // previous, cut-short announcement having cleared it.
    player_worker_job_start(&c, uint32_t(k.value), 728, 0);
    run_ms(3000);
    EXPECT_EQ(cues, k.want);
    EXPECT_EQ(R32(kAnnounceJob), 0u);
    EXPECT_EQ(R32(kSlot0 + js::kInUse), 0u);
  }
}

// Kind 1 takes the two numbers as cues, not as a value to spell out. The closing cue 767 follows
// only while the second cue is at most 780: 780 gets it and 781 does not. As with the other
// worker, a refused first or second cue ends the announcement there.
TEST_F(AnnouncerTest, ThePairWorkerPlaysTwoCuesAndTheClosingCue) {
  struct Case {
    uint32_t first, second;
    uint32_t refused;
    std::vector<uint32_t> want;
  } cases[] = {
      {765, 730, 0, {765, 730, 767}},   {766, 780, 0, {766, 780, 767}},
      {766, 781, 0, {766, 781}},  // above 780: no closing cue
      {765, 731, 765, {765}},           {765, 731, 731, {765, 731}},
      {765, 731, 767, {765, 731, 767}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.second * 1000 + k.refused);
    cues.clear();
    // A refused value of 0 matches no cue in these lists, so all cues start in those cases.
    refuse = {k.refused};
    nine = {k.first};  // the first cue's completion is 9
    player_worker_job_start(&c, k.first, k.second, 1);
    EXPECT_EQ(R32(kAnnounceJob), kSlot0);
    EXPECT_EQ(R32(kSlot0 + js::kTag), 0xC7Bu);
    EXPECT_EQ(R32(kSlot0 + js::kFunction), uint32_t(player_job_worker_b));
    run_ms(3000);
    EXPECT_EQ(cues, k.want);
    EXPECT_EQ(R32(kAnnounceJob), 0u);
  }
}

// The two waits expect different words, 9 after the first cue and 10 after the second. A wrong
// word is dropped and not saved for later: the 10 pushed early does not count for cue 730, which
// needs another 10 after it has started.
TEST_F(AnnouncerTest, ThePairWorkerWaitsForNineThenTen) {
  withhold = true;
  player_worker_job_start(&c, 765, 730, 1);
  run_ms(1000);
  ring_push(10);  // not the first cue's completion
  run_ms(200);
  EXPECT_EQ(cues, std::vector<uint32_t>{765});
  ring_push(9);
  run_ms(200);
  EXPECT_EQ(cues, (std::vector<uint32_t>{765, 730}));
  ring_push(9);  // not the second cue's completion
  run_ms(200);
  EXPECT_EQ(cues, (std::vector<uint32_t>{765, 730}));
  ring_push(10);
  run_ms(200);
  EXPECT_EQ(cues, (std::vector<uint32_t>{765, 730, 767}));
  EXPECT_EQ(R32(kAnnounceJob), 0u);
}

// The worker reads the value and closing cue from shared guest words as it goes, not from a copy
// taken at the start. It has already said 750 for the thirty of 36 when 47 and 727 arrive, so it
// goes on with 736 for the seven and closes with 727. The kind of the second start has no effect.
TEST_F(AnnouncerTest, AStartWhileRunningOnlyReplacesTheValuesTheWorkerReads) {
  Fake print(sys::debug_print);
  withhold = true;
  player_worker_job_start(&c, 36, 728, 0);
  run_ms(1000);
  ASSERT_EQ(cues, std::vector<uint32_t>{750});
  // A second start of either kind is refused; the running worker reads the new values.
  player_worker_job_start(&c, 47, 727, 1);
  EXPECT_EQ(R32(kAnnounceJob), kSlot0);
  EXPECT_EQ(R32(kAnnounceValue), 47u);
  EXPECT_EQ(R32(kAnnounceCue), 727u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kAnnounceBusyFormat);
  EXPECT_EQ(R32(sys::kJobTable + js::kSize + js::kInUse), 0u) << "no second job";
  withhold = false;
  // Cue 750 started while completions were withheld, so its word has to be pushed by hand. The
  // cues after it push their own again.
  ring_push(10);
  run_ms(1000);
  EXPECT_EQ(cues, (std::vector<uint32_t>{750, 736, 727}));
  EXPECT_EQ(R32(kAnnounceJob), 0u);
  // Idle again: the next start runs.
  player_worker_job_start(&c, 9, 728, 0);
  EXPECT_EQ(R32(kAnnounceJob), kSlot0);
}

// ---- Starts on the game thread ------------------------------------------------------------------

class AnnounceStartTest : public GuestTest {
 protected:
  // No job thread runs in these tests. The fake answers with the slot the case wants, so a failed
  // start can be tried as well.
  Fake job_{sys::job_start, [this](Ctx* t) { t->r[3] = next_slot; }};
  Fake print_{sys::debug_print};
  uint32_t next_slot = 0x802DB930u;
};

// Value and cue are written before kind and busy state are checked, so even a refused start leaves
// 765 and 733 behind. An unknown kind starts nothing and prints nothing, while a busy announcer
// prints once and keeps its slot. When job_start answers 0, that 0 is stored and the announcer
// still counts as idle.
TEST_F(AnnounceStartTest, KindPicksTheWorkerAndTheValuesAreStoredFirst) {
  struct Case {
    int32_t kind;
    uint32_t running;  // announce_job before
    uint32_t slot;     // what job_start answers
    bool started;
    uint32_t tag, routine;
    uint32_t job_after;
  } cases[] = {
      {0, 0, 0x802DB930u, true, 0xC78u, player_job_worker, 0x802DB930u},
      {1, 0, 0x802DB930u, true, 0xC7Bu, player_job_worker_b, 0x802DB930u},
      {2, 0, 0x802DB930u, false, 0, 0, 0},
      {-1, 0, 0x802DB930u, false, 0, 0, 0},
      {0, 0x802DBC80u, 0x802DB930u, false, 0, 0, 0x802DBC80u},
      {1, 0x802DBC80u, 0x802DB930u, false, 0, 0, 0x802DBC80u},
      {0, 0, 0, true, 0xC78u, player_job_worker, 0},  // no free slot
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind * 10 + (k.running ? 1 : 0));
    // The fakes live for the whole test and keep counting over all cases, so each case compares
    // against the counts it began with.
    const size_t jobs = job_.count(), prints = print_.count();
    put_u32(kAnnounceJob, k.running);
    put_u32(kAnnounceValue, 0);
    put_u32(kAnnounceCue, 0);
    next_slot = k.slot;
    player_worker_job_start(&c, 765, 733, k.kind);
    EXPECT_EQ(R32(kAnnounceValue), 765u);
    EXPECT_EQ(R32(kAnnounceCue), 733u);
    EXPECT_EQ(R32(kAnnounceJob), k.job_after);
    ASSERT_EQ(job_.count(), jobs + (k.started ? 1 : 0));
    if (k.started) {
      EXPECT_EQ(job_.calls().back().arg(0), k.tag);
      EXPECT_EQ(job_.calls().back().arg(1), k.routine);
    }
    EXPECT_EQ(print_.count(), prints + (k.running ? 1 : 0));
  }
}

// ---- End of the tallies -------------------------------------------------------------------------

class TallyTest : public AnnounceStartTest {
 protected:
  // Both players begin in play and without partner mode, because the combo and bonus calls do
  // nothing for an idle or down player. A case then changes only what it is about.
  void SetUp() override {
    AnnounceStartTest::SetUp();
    for (uint32_t p = 0; p < 2; ++p) {
      put_u32(play::player(p) + pr::kState, uint32_t(pr::kStateInPlay));
      put_u8(play::player(p) + pr::kPartnerMode, 0);
    }
    put_u32(kAnnounceJob, 0);
  }
  Fake score_{player_add_score};
};

// The finished combo raises the best value if it is higher and is then set to 0. The call-out
// needs a nonzero announce byte and a combo of at least 10; 9 stays silent. In partner mode,
// player 1's call works on player 0's record.
TEST_F(TallyTest, ComboEndKeepsTheBestAndCallsOutTenOrMore) {
  struct Case {
    const char* what;
    uint32_t player;
    int32_t state;
    uint8_t partner1;
    uint8_t announce;
    uint16_t combo, best;
    uint32_t changed;  // record that changes (2 = none)
    uint16_t best_after;
    bool announced;
  } cases[] = {
      {"new best", 0, pr::kStateInPlay, 0, 0, 12, 5, 0, 12, false},
      {"best kept", 0, pr::kStateInPlay, 0, 1, 4, 20, 0, 20, false},
      {"nine is not called out", 0, pr::kStateInPlay, 0, 1, 9, 0, 0, 9, false},
      {"ten is called out", 0, pr::kStateInPlay, 0, 1, 10, 0, 0, 10, true},
      {"a negative byte announces", 1, pr::kStateReady, 0, 0x80, 36, 40, 1, 40, true},
      {"no announce flag", 1, pr::kStateInPlay, 0, 0, 50, 0, 1, 50, false},
      {"player 2", 2, pr::kStateInPlay, 0, 1, 50, 0, 2, 0, false},
      {"idle player", 0, pr::kStateIdle, 0, 1, 50, 0, 2, 0, false},
      {"down player", 1, pr::kStateDown, 0, 1, 50, 0, 2, 0, false},
      {"partner: player 0's record", 1, pr::kStateInPlay, 1, 1, 11, 3, 0, 11, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const size_t jobs = job_.count();
    // The faked job never runs and so never clears this word. Left set, it would make the next
    // case's announcement look busy.
    put_u32(kAnnounceJob, 0);
    put_u8(play::player(1) + pr::kPartnerMode, k.partner1);
    // Both records get the same numbers, so a change to the wrong player's record shows up.
    for (uint32_t p = 0; p < 2; ++p) {
      put_u16(play::player(p) + pr::kCombo, k.combo);
      put_u16(play::player(p) + pr::kResult + res::kBestCombo, k.best);
    }
    if (k.player < 2) put_u32(play::player(k.player) + pr::kState, uint32_t(k.state));
    player_combo_end(&c, k.player, int8_t(k.announce));
    for (uint32_t p = 0; p < 2; ++p) {
      const bool changed = p == k.changed;
      EXPECT_EQ(R16(play::player(p) + pr::kCombo), changed ? 0u : k.combo) << p;
      EXPECT_EQ(R16(play::player(p) + pr::kResult + res::kBestCombo),
                changed ? k.best_after : k.best)
          << p;
    }
    ASSERT_EQ(job_.count(), jobs + (k.announced ? 1 : 0));
    if (k.announced) {
      EXPECT_EQ(job_.calls().back().arg(0), 0xC78u);
      EXPECT_EQ(job_.calls().back().arg(1), uint32_t(player_job_worker));
      // The number called out is the combo that just ended, not the best one: with combo 36 and
      // best 40, it is 36.
      EXPECT_EQ(R32(kAnnounceValue), k.combo);
      EXPECT_EQ(R32(kAnnounceCue), 728u);
    }
    put_u32(play::player(0) + pr::kState, uint32_t(pr::kStateInPlay));
    put_u32(play::player(1) + pr::kState, uint32_t(pr::kStateInPlay));
  }
}

// The factor starts at 1 and grows by 1 after every four counts, up to 10. Four pay 4 x 400 =
// 1600, and the fifth adds 800 for 2400. Thirty-six pay 4 x 400 x (1 + ... + 9) = 72000. From the
// 37th on each adds 4000, so 255 pay 72000 + 219 x 4000 = 948000. A count of 0 still makes the
// score call, with 0 points.
TEST_F(TallyTest, BonusPayPaysFourHundredTimesAGrowingFactor) {
  struct Case {
    const char* what;
    uint32_t player;
    int32_t state;
    uint8_t partner1;
    uint8_t count;
    bool paid;
    uint32_t paid_to;
    int32_t points;
  } cases[] = {
      {"none still calls", 0, pr::kStateInPlay, 0, 0, true, 0, 0},
      {"one", 0, pr::kStateInPlay, 0, 1, true, 0, 400},
      {"four", 1, pr::kStateReady, 0, 4, true, 1, 1600},
      {"five", 0, pr::kStateInPlay, 0, 5, true, 0, 2400},
      {"eight", 0, pr::kStateInPlay, 0, 8, true, 0, 4800},
      {"thirty-six", 0, pr::kStateInPlay, 0, 36, true, 0, 72000},
      {"the 37th is worth 4,000", 0, pr::kStateInPlay, 0, 37, true, 0, 76000},
      {"255", 1, pr::kStateInPlay, 0, 255, true, 1, 72000 + 219 * 4000},
      {"partner pays player 0", 1, pr::kStateInPlay, 1, 5, true, 0, 2400},
      {"player 2", 2, pr::kStateInPlay, 0, 5, false, 0, 0},
      {"idle", 0, pr::kStateIdle, 0, 5, false, 0, 0},
      {"down", 1, pr::kStateDown, 0, 5, false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const size_t calls = score_.count();
    put_u8(play::player(1) + pr::kPartnerMode, k.partner1);
    for (uint32_t p = 0; p < 2; ++p) put_u8(play::player(p) + pr::kComboAux, k.count);
    if (k.player < 2) put_u32(play::player(k.player) + pr::kState, uint32_t(k.state));
    player_bonus_pay(&c, k.player, 1, 0x80500000u);
    ASSERT_EQ(score_.count(), calls + (k.paid ? 1 : 0));
    for (uint32_t p = 0; p < 2; ++p)
      EXPECT_EQ(R8(play::player(p) + pr::kComboAux), k.paid && p == k.paid_to ? 0u : k.count) << p;
    if (k.paid) {
      const FakeCall& call = score_.calls().back();
      EXPECT_EQ(call.arg(0), k.paid_to);
      EXPECT_EQ(int32_t(call.arg(1)), k.points);
      EXPECT_EQ(call.arg(2) & 0xFF, 0u) << "no combo multiplier";
    }
    put_u32(play::player(0) + pr::kState, uint32_t(pr::kStateInPlay));
    put_u32(play::player(1) + pr::kState, uint32_t(pr::kStateInPlay));
  }
}

// A chain counts from 3 hits, and a nonzero show byte also gives it a popup. The call-out needs
// the popup and more than 10 hits, so 11 is announced here although a combo is announced from 10.
// Unlike the combo and bonus calls, this one ignores the player's state, and in partner mode
// player 1's call is refused and not passed to player 0.
TEST_F(TallyTest, HoldReleaseCountsChainsOfThreeAndShowsThem) {
  constexpr uint32_t kObject = 0x80510000u;
  put_str(kChainPopupFormat, "%d HITS");
  struct Case {
    const char* what;
    uint32_t player;
    int32_t state;
    uint8_t partner1;
    uint8_t show;
    uint16_t count;
    bool cleared, counted, shown, announced;
  } cases[] = {
      {"two hits", 0, pr::kStateInPlay, 0, 1, 2, true, false, false, false},
      {"three hits", 0, pr::kStateInPlay, 0, 1, 3, true, true, true, false},
      {"ten hits", 1, pr::kStateInPlay, 0, 1, 10, true, true, true, false},
      {"eleven hits", 1, pr::kStateInPlay, 0, 1, 11, true, true, true, true},
      {"negative show byte", 0, pr::kStateInPlay, 0, 0xFF, 11, true, true, true, true},
      {"not shown", 0, pr::kStateInPlay, 0, 0, 12, true, true, false, false},
      {"any state", 0, pr::kStateIdle, 0, 1, 4, true, true, true, false},
      {"partner player 1", 1, pr::kStateInPlay, 1, 1, 12, false, false, false, false},
      {"partner player 0", 0, pr::kStateInPlay, 1, 1, 3, true, true, true, false},
      {"player 2", 2, pr::kStateInPlay, 0, 1, 12, false, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Fake position(pools::object_pool_b_position, [](Ctx* t) {
      put_floats(t->r[4], {1.5f, -2.0f, 30.0f});
    });
    std::string text;
    std::vector<float> at;
    // Text and position are copied out during the call, because they sit in buffers of the caller
    // that need not last after it.
    Fake popup(text::popup_add, [&](Ctx* t) {
      text = get_str(t->r[4]);
      at = {RF32(t->r[3]), RF32(t->r[3] + 4), RF32(t->r[3] + 8)};
    });
    const size_t jobs = job_.count();
    put_u32(kAnnounceJob, 0);
    // The release resets the hold timer to the value read from this word, so an unusual 0.25
    // proves where the reset value comes from.
    put_f32(kImgTimerFloor, 0.25f);
    put_u8(play::player(1) + pr::kPartnerMode, k.partner1);
    for (uint32_t p = 0; p < 2; ++p) {
      put_u16(play::player(p) + pr::kHeldCount, k.count);
      put_u32(play::player(p) + pr::kHeldObject, 7);
      put_f32(play::player(p) + pr::kHeldTimer, 3.0f);
      put_u16(play::player(p) + pr::kResult + res::kChains, 2);
      put_u32(play::player(p) + pr::kResult + res::kChainHits, 9);
    }
    // The held object is an index into a table of 4-byte pointers. Entry 7 leads to kObject, which
    // the position lookup must then receive.
    put_u32(pools::kPoolBObjects + 4 * 7, kObject);
    if (k.player < 2) put_u32(play::player(k.player) + pr::kState, uint32_t(k.state));
    player_hold_release(&c, k.player, int8_t(k.show));
    for (uint32_t p = 0; p < 2; ++p) {
      const bool mine = p == k.player;
      const uint32_t r = play::player(p);
      EXPECT_EQ(R16(r + pr::kHeldCount), mine && k.cleared ? 0u : k.count) << p;
      EXPECT_EQ(RS32(r + pr::kHeldObject), mine && k.cleared ? -1 : 7) << p;
      EXPECT_EQ(RF32(r + pr::kHeldTimer), mine && k.cleared ? 0.25f : 3.0f) << p;
      EXPECT_EQ(R16(r + pr::kResult + res::kChains), mine && k.counted ? 3u : 2u) << p;
      // Chains go up by one and hits by the length of the chain: a chain of 3 turns 2 and 9 into 3
      // and 12.
      EXPECT_EQ(R32(r + pr::kResult + res::kChainHits), mine && k.counted ? 9u + k.count : 9u) << p;
    }
    ASSERT_EQ(popup.count(), k.shown ? 1u : 0u);
    EXPECT_EQ(position.count(), k.shown ? 1u : 0u);
    if (k.shown) {
      EXPECT_EQ(position.call(0).arg(0), kObject);
      // The address that receives the position must be the one handed to the popup.
      EXPECT_EQ(position.call(0).arg(1), popup.call(0).arg(0));
      EXPECT_EQ(text, std::to_string(k.count) + " HITS");
      EXPECT_EQ(at, (std::vector<float>{1.5f, -2.0f, 30.0f}));
      const FakeCall& call = popup.call(0);
      EXPECT_EQ(call.arg(2), k.player);
      EXPECT_EQ(call.arg(3) & 0xFF, 0u);
      EXPECT_EQ(call.arg(5) & 0xFFFF, 1u);
    }
    ASSERT_EQ(job_.count(), jobs + (k.announced ? 1 : 0));
    if (k.announced) {
      EXPECT_EQ(job_.calls().back().arg(1), uint32_t(player_job_worker));
      EXPECT_EQ(R32(kAnnounceValue), k.count);
      EXPECT_EQ(R32(kAnnounceCue), 727u);
    }
  }
}

// A chain called out on the game thread is announced by the worker on its job thread.
TEST_F(AnnouncerTest, AChainOfTwelveIsAnnouncedByTheWorker) {
  Fake position(pools::object_pool_b_position);
  Fake popup(text::popup_add);
  put_str(kChainPopupFormat, "%d");
  const uint32_t r = play::player(0);
  put_u32(r + pr::kState, uint32_t(pr::kStateInPlay));
  put_u16(r + pr::kHeldCount, 12);
  put_u32(r + pr::kHeldObject, 0);
  // This runs the real job start, unlike the tally tests, so the slot comes from the job table.
  // Twelve hits become cue 729 + 12 = 741, then the chain's closing cue 727.
  player_hold_release(&c, 0, 1);
  EXPECT_EQ(R32(kAnnounceJob), kSlot0);
  run_ms(2000);
  EXPECT_EQ(cues, (std::vector<uint32_t>{741, 727}));
  EXPECT_EQ(R32(kAnnounceJob), 0u);
}
}  // namespace
