/*
 * Runs the flow script's load, step and release and the level-table fill on guest memory, with
 * their neighbours faked. FlowScriptTest queues a header and entries, which a fake token reader
 * hands to flow_script_load; the load leaves a record at kFlowScript, and step() then sets the
 * clock and runs that record into the player aim records. A load while kFlowScript is set keeps
 * the old script, so a test that loads twice must zero that word first. FlowScriptFileTest takes
 * the loader through the disc and file layers instead. FlowSetupFillTest compares the setup record
 * with the pool constants behind a level's row.
 */
#include "game/flow/flow_setup.h"

#include <cmath>
#include <deque>
#include <limits>

#include "formats/game/flow/script_files.h"
#include "game/flow/view_setup.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/aim_input.h"
#include "game/video/movie_frame_textures.h"
#include "sdk/crt/crt.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/game/system/system_fixture.h"

namespace {
using namespace flow;
namespace ar = video::aim_record;
namespace fs = flow_script;
namespace fe = flow_script_entry;
namespace fr = flow_setup_record;
// Guest addresses chosen by the tests: kFile is the handle the faked file_load answers with, kName
// holds the script's name, and kSession is the block whose float at +8 serves as the clock.
constexpr uint32_t kFile = 0x80680000, kName = 0x80690000;
constexpr uint32_t kSession = 0x80691000;
// A keyword's place in this table is the kind stored in a loaded entry: none 0, start 1, move 2,
// stop 3, fire 4. Reordering it changes the kinds expected below.
const char* const kKeywords[5] = {"none", "start", "move", "stop", "fire"};

// One queued script entry. The loader fetches it in two reads: time, slot and keyword first, then
// x and y.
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
    for (uint32_t k = 0; k < kFlowKeywordCount; ++k)
      put_str(kFlowKeywords + kFlowKeywordCell * k, kKeywords[k]);
    // The C runtime's case table (game data): each byte folded to lower case.
    for (uint32_t ch = 0; ch < 256; ++ch)
      put_u8(crt::kCaseTable + ch, uint8_t(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
    put_u32(play::kSessionState, kSession);
    put_str(kName, "flow.txt");
  }
  // Queues the header and entries, then loads. It does not clear kFlowScript, so with a script
  // still in place the load answers 255 and the queue stays unread.
  void load_entries(const std::vector<Entry>& entries, uint32_t version = 1) {
    tokens_.clear();
    header_ = {version, uint32_t(entries.size())};
    for (const Entry& e : entries) tokens_.push_back(e);
    load_result_ = flow_script_load(&c, kName);
  }
  uint32_t step(float clock) {
    put_f32(kSession + 8, clock);  // session_state +8: the session clock
    return flow_script_step(&c);
  }
  uint32_t script() const { return R32(kFlowScript); }

  uint32_t load_result_ = 0;
  uint32_t heap_ = 0x80600000;
  std::vector<uint32_t> header_;
  std::deque<Entry> tokens_;
  // A bump allocator: blocks are rounded up to 32 bytes with at least 32 spare, so 60 bytes take
  // (60 + 63) & ~31 = 96. The spare room lets a test plant data just past an array without
  // touching the next block.
  Fake alloc{sys::mem_alloc, [this](Ctx* t) {
               // count() already includes the call being answered, so it is at least 1 here and a
               // fail_alloc_ of 0 refuses nothing.
               if (fail_alloc_ == alloc.count()) {
                 t->r[3] = 0;
                 return;
               }
               uint32_t size = t->r[3];
               t->r[3] = heap_;
               heap_ += (size + 0x20 + 31) & ~31u;
             }};
  size_t fail_alloc_ = 0;  // 1-based number of the allocation to refuse, 0 = none
  // Only records the call. Guest memory keeps its contents, which lets a test read a record's
  // fields after its release.
  Fake free_{sys::mem_free};
  Fake load{sys::file_load, [](Ctx* t) { t->r[3] = kFile; }};
  Fake close{sys::file_close};
  Fake print{sys::debug_print_alt};
  // The format's guest address in r4 picks the answer; its text is not parsed. The output pointers
  // follow from r5 on, in the order of the format's fields.
  Fake read{sys::file_read_token, [this](Ctx* t) {
              if (t->r[4] == kFlowFmtHeader) {
                put_str(t->r[5], "version");
                // The header format is read twice, for the version and then for the entry count,
                // so the queue gives its front and drops it. An empty queue reads as 0.
                W32(t->r[6], header_.empty() ? 0 : header_.front());
                if (!header_.empty()) header_.erase(header_.begin());
              } else if (t->r[4] == kFlowFmtEntry) {
                const Entry& e = tokens_.front();
                WF32(t->r[5], e.time);
                W32(t->r[6], uint32_t(e.slot));
                put_str(t->r[7], e.keyword);
              } else if (t->r[4] == kFlowFmtValues) {
                const Entry& e = tokens_.front();
                W32(t->r[5], uint32_t(e.x));
                W32(t->r[6], uint32_t(e.y));
                // The entry leaves the queue only after its second read; dropping it earlier would
                // pair one entry's keyword with the next one's x and y.
                tokens_.pop_front();
              }
            }};
};

TEST_F(FlowScriptTest, LoadReadsEntriesAndKeywords) {
  put_str(kFlowKeywords + kFlowKeywordCell * kFlowKeywordCount, "jump");  // past the five
  load_entries({{1.0f, 0, "START", 10, 20}, {2.0f, 1, "Fire", 0, 0}, {3.0f, 0, "jump", 5, 6}});
  EXPECT_EQ(load_result_, 1u);
  uint32_t rec = script();
  ASSERT_NE(rec, 0u);
  EXPECT_EQ(R32(rec + fs::kState), fs::kStateEntries);
  EXPECT_EQ(R32(rec + fs::kCount), 3u);
  EXPECT_EQ(R32(rec + fs::kNext), 0u);
  uint32_t arr = R32(rec + fs::kEntries);
  // The record is allocation 0 and the entry array allocation 1: 3 entries of 20 bytes make 60,
  // with 4 as the second argument.
  EXPECT_EQ(alloc.call(1).arg(0), 60u);
  EXPECT_EQ(alloc.call(1).arg(1), 4u);
  EXPECT_EQ(RF32(arr), 1.0f);
  EXPECT_EQ((std::vector<uint32_t>{R32(arr + fe::kKind), R32(arr + fe::kSize + fe::kKind),
                                   R32(arr + 2 * fe::kSize + fe::kKind)}),
            (std::vector<uint32_t>{1, 4, 0}))
      << "keywords match without case; an unknown keyword, the cell's past the table too, is "
         "kind 0";
  EXPECT_EQ(R32(arr + fe::kX), 10u);
  EXPECT_EQ(R32(arr + fe::kY), 20u);
  // A slot is an x, y pair of 8 bytes in the record plus one active byte. A fresh load leaves both
  // slots at -1, -1 and inactive, so a slot without a start has no position yet.
  for (uint32_t s = 0; s < 2; ++s) {
    EXPECT_EQ(R32(rec + fs::kSlots + 8 * s), 0xFFFFFFFFu);
    EXPECT_EQ(R32(rec + fs::kSlots + 8 * s + 4), 0xFFFFFFFFu);
    EXPECT_EQ(R8(rec + fs::kActive + s), 0u);
  }
  EXPECT_EQ(close.count(), 1u);
  EXPECT_EQ(load.call(0).arg(1), kFlowFileMode);
  EXPECT_EQ(print.count(), 0u);

  EXPECT_EQ(flow_script_load(&c, kName), 255u) << "a second load keeps the first script";
  EXPECT_EQ(script(), rec);
}

// A string conversion with a width of its own is safe: the image's format is used as it is.
TEST_F(FlowScriptTest, EntryFormatsWithTheirOwnWidthsAreUsedAsTheyAre) {
  // Since the fake reader matches the format by address, what is checked is the pointer handed
  // over: a loader that passed a rewritten copy would leave entry_reads at 0.
  for (const char* fmt : {"%f %d %9s", "%f %d %09s", "%f %d %1[a-z]"}) {
    SCOPED_TRACE(fmt);
    put_u32(kFlowScript, 0);
    put_str(kFlowFmtEntry, fmt);
    // Calls pile up over the three formats, so counting starts at the reads made before this load.
    const size_t reads = read.count();
    load_entries({{1.0f, 0, "start", 10, 20}});
    ASSERT_EQ(load_result_, 1u);
    size_t entry_reads = 0;
    for (size_t i = reads; i < read.count(); ++i)
      if (read.call(i).arg(1) == kFlowFmtEntry) ++entry_reads;
    EXPECT_EQ(entry_reads, 1u);
    EXPECT_EQ(R32(R32(script() + fs::kEntries) + fe::kKind), 1u);
  }
}

TEST_F(FlowScriptTest, LoadFailuresAndRandomMode) {
  struct Case {
    const char* name;
    // The second number is which allocation of the load to refuse, 0 for none; the last three are
    // the load's result, the state when a record remains, and the message printed.
    bool no_name, missing_file;
    size_t fail_alloc;
    uint32_t result, state, message;
  };
  const Case cases[] = {
      {"no name: random mode", true, false, 0, 1, fs::kStateRandom, kFlowMsgNoFile},
      {"missing file: random mode", false, true, 0, 1, fs::kStateRandom, kFlowMsgNoFile},
      {"record allocation fails", false, false, 1, 0, 0, kFlowMsgNoMemory},
      {"entry allocation fails", false, false, 2, 0, 0, kFlowMsgNoEntries},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(kFlowScript, 0);
    // The fake's counter runs on across cases, so the wanted number is added to the calls made so
    // far. With 3 earlier calls, refusing the load's second allocation means refusing call 5.
    fail_alloc_ = k.fail_alloc ? alloc.count() + k.fail_alloc : 0;
    load.body([&](Ctx* t) { t->r[3] = k.missing_file ? 0 : kFile; });
    // Refilled for each case because a load that stops before the header leaves the queue unread.
    // The count of 2 makes the last case ask for an entry array.
    header_ = {1, 2};
    size_t frees = free_.count(), closes = close.count();
    EXPECT_EQ(flow_script_load(&c, k.no_name ? 0u : kName), k.result);
    EXPECT_EQ(print.calls().back().arg(0), k.message);
    if (k.result == 1) {
      EXPECT_EQ(R32(script() + fs::kState), k.state);
    } else {
      EXPECT_EQ(script(), 0u);
      // By the time the entry array is refused, a record exists and the file is open, so both must
      // be given back. When the record itself is refused there is neither.
      EXPECT_EQ(free_.count() - frees, k.fail_alloc == 2 ? 1u : 0u) << "the record is freed";
      EXPECT_EQ(close.count() - closes, k.fail_alloc == 2 ? 1u : 0u);
    }
  }
  // The two loads come from the missing-file case and the refused entry array; the other two cases
  // stop before opening anything.
  EXPECT_EQ(load.count(), 2u) << "no file load without a name or a record";
}

TEST_F(FlowScriptTest, WrongVersionPrintsAndGoesOnAndADamagedCountIsRefused) {
  load_entries({{1.0f, 0, "start", 1, 2}}, 7);
  EXPECT_EQ(load_result_, 1u);
  EXPECT_EQ(print.call(0).arg(0), kFlowMsgVersion);
  EXPECT_EQ(R32(script() + fs::kCount), 1u);

  put_u32(kFlowScript, 0);
  // 20 x 0x10000000 is 0x140000000, which 32 bits would cut to 0x40000000. The count has to be
  // refused before that smaller size reaches the allocator.
  header_ = {1, 0x10000000};  // 20 x count does not fit 32 bits
  size_t allocs = alloc.count();
  EXPECT_EQ(flow_script_load(&c, kName), 0u);
  EXPECT_EQ(alloc.count() - allocs, 1u) << "only the record was allocated";
  EXPECT_EQ(script(), 0u);
}

TEST_F(FlowScriptTest, EntryModeFiringRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Entries fire strictly in list order: the step goes on from kNext while the entry there is due
  // and stops at the first that is not, whatever stands behind it.
  load_entries({{1.0f, 0, "start", 10, 20},
                {1.0f, 0, "move", 11, 21},
                {2.0f, 1, "fire", 0, 0},
                {3.0f, 0, "move", 30, 40},
                {4.0f, 0, "stop", 0, 0},
                {1.0f, 1, "start", 7, 8},  // earlier time behind a later one
                {nan, 1, "start", 0, 0},
                {6.0f, 0, "none", 0, 0}});
  uint32_t rec = script();
  // Non-zero seeds, so that the zeros expected after the first step prove that it wrote these
  // fields even though no entry was due.
  put_u32(video::aim(0) + ar::kRequestB, 9);
  put_u8(video::aim(0) + ar::kTriggerWasDown, 9);

  EXPECT_EQ(step(0.5f), 0u);
  EXPECT_EQ(R32(rec + fs::kNext), 0u);
  EXPECT_EQ(R32(video::aim(0) + ar::kTrigger), 0u);
  EXPECT_EQ(R32(video::aim(0) + ar::kRequestB), 0u);
  EXPECT_EQ(R8(video::aim(0) + ar::kTriggerWasDown), 0u);

  EXPECT_EQ(step(1.0f), 0u) << "an entry at exactly the clock fires";
  EXPECT_EQ(R32(rec + fs::kNext), 2u);
  // kTrigger tells the phases of a slot apart: 1 in the step it starts, 2 in later steps while it
  // runs, 0 when off. The move at the same time changes the position to 11, 21 but does not turn
  // the 1 into a 2.
  EXPECT_EQ(R32(video::aim(0) + ar::kTrigger), 1u) << "start then move in one step: started";
  EXPECT_EQ(R32(video::aim(0) + ar::kX), 11u);
  EXPECT_EQ(R32(video::aim(0) + ar::kY), 21u);
  EXPECT_EQ(int32_t(R32(video::aim(1) + ar::kX)), -1);
  EXPECT_EQ(R32(video::aim(1) + ar::kTrigger), 0u);

  EXPECT_EQ(step(2.5f), 0u);
  EXPECT_EQ(R32(video::aim(1) + ar::kRequest), 1u) << "trigger for the step it fires in";
  EXPECT_EQ(R32(video::aim(0) + ar::kTrigger), 2u);
  EXPECT_EQ(step(2.6f), 0u);
  EXPECT_EQ(R32(video::aim(1) + ar::kRequest), 0u) << "cleared by the next step";

  EXPECT_EQ(step(3.0f), 0u);
  EXPECT_EQ(R32(video::aim(0) + ar::kTrigger), 2u) << "move on a running slot";
  EXPECT_EQ(R32(video::aim(0) + ar::kX), 30u);

  // Three things happen in this step: the stop at 4.0 fires, then the slot 1 start with time 1.0
  // that waited behind it, and then the NaN entry halts the scan at index 6.
  EXPECT_EQ(step(5.0f), 0u);
  EXPECT_EQ(R32(video::aim(0) + ar::kTrigger), 0u) << "stopped";
  EXPECT_EQ(R32(video::aim(0) + ar::kX), 30u) << "keeps the last position";
  EXPECT_EQ(R32(video::aim(1) + ar::kTrigger), 1u)
      << "the late entry fired once the one before it did";
  EXPECT_EQ(R32(rec + fs::kNext), 6u) << "held back by the NaN entry";

  // A comparison with NaN is false for any clock, so the entry at 6.0 behind it is blocked as
  // well.
  EXPECT_EQ(step(1000.0f), 0u);
  EXPECT_EQ(R32(rec + fs::kNext), 6u) << "a NaN time never fires";
}

TEST_F(FlowScriptTest, LastEntryReturnsOneWithoutRefreshingTheAimRecords) {
  load_entries({{1.0f, 0, "start", 10, 20}, {2.0f, 0, "move", 50, 60}});
  // A due entry in the word past the array is no entry of the script.
  const uint32_t past = R32(script() + fs::kEntries) + 2 * fe::kSize;
  // Planted with time 0 so that it would be due at once. If the step read past the count, slot 0
  // would move to 99 and kNext would become 3.
  put_f32(past + fe::kTime, 0.0f);
  put_words(past + fe::kSlot, {0, 1, 99, 99});
  EXPECT_EQ(step(1.0f), 0u);
  // Firing the last entry makes the step return 1 before it copies slots to the aim records. The
  // script's own slot therefore holds 50 while the aim record still shows the 10 of the step
  // before.
  EXPECT_EQ(step(2.0f), 1u);
  EXPECT_EQ(R32(script() + fs::kSlots), 50u) << "the last entry's move";
  EXPECT_EQ(R32(video::aim(0) + ar::kX), 10u);
  EXPECT_EQ(R32(video::aim(0) + ar::kTrigger), 1u);
  EXPECT_EQ(R32(script() + fs::kNext), 2u);

  put_u32(kFlowScript, 0);
  // An empty script is still in entry mode, not random mode, and its first step reports the end at
  // once.
  load_entries({});
  EXPECT_EQ(R32(script() + fs::kState), fs::kStateEntries) << "a count of 0 loads";
  EXPECT_EQ(step(0.0f), 1u);
}

TEST_F(FlowScriptTest, EntryForAThirdSlotDoesNothing) {
  load_entries({{1.0f, 2, "fire", 0, 0}, {1.0f, 0, "start", 3, 4}});
  put_u32(video::aim(2) + ar::kRequest, 9);  // the third record is not the step's either
  put_u32(video::aim(2) + ar::kRequestB, 9);
  put_u8(video::aim(2) + ar::kTriggerWasDown, 9);
  // The result of 1 shows that the entry for slot 2 was passed over and counted, not left to block
  // the start behind it.
  EXPECT_EQ(step(1.0f), 1u);
  EXPECT_EQ(R32(video::aim(2) + ar::kRequest), 9u);
  EXPECT_EQ(R32(video::aim(2) + ar::kRequestB), 9u);
  EXPECT_EQ(R8(video::aim(2) + ar::kTriggerWasDown), 9u);
}

TEST_F(FlowScriptTest, RandomModeTimers) {
  put_f32(kFlowRandomMoveTime, 1.0f);
  put_f32(kFlowRandomTriggerTime, 2.0f);
  put_f32(kFlowRandomEndTime, 10.0f);
  put_u32(kViewWidthPx, 100);
  put_u32(kViewHeightPx, 0);  // a zero height keeps the masked value
  // The draws are used in the order x of slot 0, x of slot 1, y of slot 0, y of slot 1. The first
  // is masked to 0x2345 = 9029 and then taken modulo the width 100, which gives 29.
  uint32_t draws[] = {0x12345, 250, 0x7FFF, 4};
  size_t n = 0;
  Fake rnd(crt::rand, [&](Ctx* t) { t->r[3] = draws[n++ % 4]; });
  load.body([](Ctx* t) { t->r[3] = 0; });
  flow_script_load(&c, kName);
  ASSERT_EQ(R32(script() + fs::kState), fs::kStateRandom);

  EXPECT_EQ(step(0.5f), 0u);
  EXPECT_EQ(rnd.count(), 0u);
  EXPECT_EQ(R32(video::aim(0) + ar::kRequest), 0u);

  EXPECT_EQ(step(1.0f), 0u);
  EXPECT_EQ(rnd.count(), 4u);
  EXPECT_EQ(R32(video::aim(0) + ar::kX), 0x2345u % 100);
  EXPECT_EQ(R32(video::aim(1) + ar::kX), 50u);
  EXPECT_EQ(R32(video::aim(0) + ar::kY), 0x7FFFu);
  EXPECT_EQ(R32(video::aim(1) + ar::kY), 4u);
  EXPECT_EQ(R32(video::aim(0) + ar::kTrigger), 1u);
  EXPECT_EQ(R32(video::aim(1) + ar::kTrigger), 1u);

  // A value the step would not write itself, so its survival shows that the trigger is left alone
  // between two moves.
  put_u32(video::aim(0) + ar::kTrigger, 7);
  EXPECT_EQ(step(1.5f), 0u);
  EXPECT_EQ(rnd.count(), 4u);
  EXPECT_EQ(R32(video::aim(0) + ar::kTrigger), 7u) << "not refreshed while the timer waits";

  // At 2.0 both timers are due: a second has passed since the move at 1.0, hence four more draws,
  // and the trigger time of 2 is reached.
  EXPECT_EQ(step(2.0f), 0u);
  EXPECT_EQ(R32(video::aim(0) + ar::kRequest), 1u);
  EXPECT_EQ(R32(video::aim(1) + ar::kRequest), 1u);
  EXPECT_EQ(rnd.count(), 8u);
  // The request lasts one step and is cleared even though the move timer is waiting again.
  EXPECT_EQ(step(2.1f), 0u);
  EXPECT_EQ(R32(video::aim(0) + ar::kRequest), 0u);

  EXPECT_EQ(step(10.0f), 1u);
}

TEST_F(FlowScriptTest, HeldScriptIsNeitherSteppedNorReleased) {
  load_entries({{0.0f, 0, "start", 1, 2}});
  uint32_t rec = script();
  put_u32(rec + fs::kState, fs::kStateHeld);
  EXPECT_EQ(step(5.0f), 0u);
  EXPECT_EQ(R32(rec + fs::kNext), 0u);
  flow_script_release(&c);
  EXPECT_EQ(script(), rec);
  EXPECT_EQ(print.calls().back().arg(0), kFlowMsgHeld);
  EXPECT_EQ(free_.count(), 0u);

  put_u32(rec + fs::kState, fs::kStateEntries);
  flow_script_release(&c);
  EXPECT_EQ(script(), 0u);
  ASSERT_EQ(free_.count(), 2u);
  // The array goes first because its address is kept in the record. Reading that address here,
  // after the release, relies on the fake leaving the memory as it was.
  EXPECT_EQ(free_.call(0).arg(0), R32(rec + fs::kEntries));
  EXPECT_EQ(free_.call(1).arg(0), rec);
  EXPECT_EQ(free_.call(1).arg(1), 4u);

  flow_script_release(&c);  // nothing left: nothing freed
  EXPECT_EQ(free_.count(), 2u);
  EXPECT_EQ(step(1.0f), 0u) << "no script";
}

// A script file read through the disc and the file layer, with the image's formats: a keyword
// longer than the 256-byte text buffer keeps its first 255 characters and the rest of its token
// is skipped, so that its entry's values and the entries after it are read; nothing outside the
// loader's frame is written.
class FlowScriptFileTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    // The keywords and formats must be the real texts here, because this fixture leaves the token
    // reader unfaked and it parses them.
    for (uint32_t k = 0; k < kFlowKeywordCount; ++k)
      put_str(kFlowKeywords + kFlowKeywordCell * k, script_files::kFlowKeywords[k]);
    put_str(kFlowFmtHeader, script_files::kFlowHeaderFormat);
    put_str(kFlowFmtEntry, script_files::kFlowEntryFormat);
    put_str(kFlowFmtValues, script_files::kFlowValuesFormat);
    put_str(kFlowFileMode, "r");
    put_str(kDiscName, "flow.txt");
  }
  static constexpr uint32_t kDiscName = 0x80300000;  // below the heaps' arenas
  Fake print{sys::debug_print_alt};
};

TEST_F(FlowScriptFileTest, AKeywordLongerThanTheTextBufferKeepsWhatFits) {
  // 255 characters and the terminator just fill the 256-byte buffer; 256 is the first length that
  // has to be cut, and the longer ones leave a tail to skip.
  for (size_t len : {size_t(255), size_t(256), size_t(300), size_t(2000)}) {
    SCOPED_TRACE(len);
    put_u32(kFlowScript, 0);
    disc_file("flow.txt", script_files::flow_script_file({{"1.5", 0, "START", 10, 20},
                                                          {"2.5", 1, std::string(len, 'k'), 30, 40},
                                                          {"3.5", 1, "fire", 50, 60}}));
    // The stack grows down from kTestStackTop, so a keyword running over the loader's buffer would
    // climb towards these 0x100 bytes and change the 0x5A pattern.
    mem_fill(kTestStackTop, 0x5A, 0x100);  // the caller's part of the stack
    EXPECT_EQ(flow_script_load(&c, kDiscName), 1u);
    EXPECT_EQ(c.r[1], kTestStackTop);
    EXPECT_EQ(get_bytes(kTestStackTop, 0x100), std::vector<uint8_t>(0x100, 0x5A));
    const uint32_t rec = R32(kFlowScript);
    ASSERT_NE(rec, 0u);
    ASSERT_EQ(R32(rec + fs::kCount), 3u);
    const uint32_t arr = R32(rec + fs::kEntries);
    struct Want {
      float time;
      // The cut keyword matches none of the table and becomes kind 0, yet its 30 and 40 and the
      // fire entry after it must come through. The times are exact in binary, so they can be
      // compared for equality.
      uint32_t slot, kind, x, y;
    } want[3] = {{1.5f, 0, 1, 10, 20}, {2.5f, 1, 0, 30, 40}, {3.5f, 1, 4, 50, 60}};
    for (uint32_t i = 0; i < 3; ++i) {
      const uint32_t e = arr + fe::kSize * i;
      EXPECT_EQ(RF32(e + fe::kTime), want[i].time) << i;
      EXPECT_EQ(R32(e + fe::kSlot), want[i].slot) << i;
      EXPECT_EQ(R32(e + fe::kKind), want[i].kind) << i;
      EXPECT_EQ(R32(e + fe::kX), want[i].x) << i;
      EXPECT_EQ(R32(e + fe::kY), want[i].y) << i;
    }
    flow_script_release(&c);
  }
}

using FlowStubsTest = GuestTest;

TEST_F(FlowStubsTest, ReturnOneAndTheAssertStub) {
  c.r[3] = 7;
  EXPECT_EQ(return_one_a(&c), 1u);
  Fake assert_fail(video::assert_fail);
  // The faked assertion returns to its caller, which makes the stub's own result of 0 visible.
  EXPECT_EQ(stub_assert_return_zero(&c, 7u), 0u);
  ASSERT_EQ(assert_fail.count(), 1u);
  EXPECT_EQ(assert_fail.call(0).arg(1), kFlowStubSource);
  EXPECT_EQ(assert_fail.call(0).arg(2), kFlowStubMessage);
  EXPECT_EQ(assert_fail.call(0).arg(3), 525u);
}

// The pool words hold 14, 15, 16 and so on by address, so a value in the record tells which
// constant was copied. The case table points into the routine itself, 0x40 bytes apart from +0xEC:
// level 3 gives +0x1AC.
class FlowSetupFillTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Every pool constant holds a value derived from its address; cases in the routine.
    for (uint32_t a = kFlowLevel0HitGuard; a <= kFlowLevel9Value1C; a += 4)
      put_f32(a, float((a - kFlowLevel0HitGuard) / 4 + 14));
    put_f32(kFlowDerivedNumerator, 3.0f);  // C1
    put_f32(kFlowDerivedFactor, 0.1f);     // C2
    // The case table: blocks inside the routine.
    for (uint32_t i = 0; i < 10; ++i)
      put_u32(kFlowLevelCases + 4 * i, uint32_t(flow_setup_table_fill) + 0xEC + 0x40 * i);
  }
  void fill(uint32_t level) { flow_setup_table_fill(&c, level); }
  float pool(uint32_t a) { return RF32(a); }
};

TEST_F(FlowSetupFillTest, RowsOfTheLevelTable) {
  struct Case {
    uint32_t level;
    int8_t offset;
    // The columns are pool addresses, not values, because rows share constants: level 8 takes both
    // guards of level 7, and level 6 uses its own hit guard a second time.
    uint32_t f10, f14, f08, f0c, f18, f1c;
    uint8_t group;
  };
  const Case cases[] = {
      {0, -4, kFlowLevel0HitGuard, kFlowLevel0ResetGuard, kFlowLevel0Value08, kFlowLevel0Value0C,
       kFlowLevel0Value18, kFlowLevel0Value1C, 1},
      {2, -3, kFlowLevel2HitGuard, kFlowLevel2ResetGuard, kFlowLevel0Value1C, kFlowLevel2Value0C,
       kFlowLevel2Value18, kFlowLevel2Value1C, 2},
      {5, -2, kFlowLevel5HitGuard, kFlowLevel5ResetGuard, kFlowLevel5Value08, kFlowLevel5Value0C,
       kFlowLevel5Value18, kFlowLevel0Value1C, 1},
      {6, -1, kFlowLevel6HitGuard, kFlowLevel6ResetGuard, kFlowLevel6HitGuard, kFlowLevel6Value0C,
       kFlowLevel6Value18, kFlowLevel6Value1C, 3},
      {8, 0, kFlowLevel7HitGuard, kFlowLevel7ResetGuard, kFlowLevel2HitGuard, kFlowLevel8Value0C,
       kFlowLevel8Value18, kFlowLevel8Value1C, 3},
      {9, 1, kFlowLevel5Value08, kFlowLevel9ResetGuard, kFlowLevel9Value08, kFlowLevel9Value0C,
       kFlowLevel9Value18, kFlowLevel9Value1C, 4},
  };
  const uint32_t r = kFlowSetupRecord;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    fill(k.level);
    EXPECT_EQ(int8_t(R8(r + fr::kLevelOffset)), k.offset);
    EXPECT_EQ(RF32(r + fr::kHitGuard), pool(k.f10));
    EXPECT_EQ(RF32(r + fr::kResetGuard), pool(k.f14));
    EXPECT_EQ(RF32(r + fr::kRowConstantA), pool(k.f08));
    EXPECT_EQ(RF32(r + fr::kRowConstantB), pool(k.f0c));
    EXPECT_EQ(RF32(r + fr::kDerivedFactor), pool(k.f18));
    EXPECT_EQ(RF32(r + fr::kChanceRampTime), pool(k.f1c));
    EXPECT_EQ(R8(r + fr::kGroup), k.group);
    // The bits are compared because the rounding order matters. A row constant of 20 gives 0.1 x
    // 20 = 2 and then 3 / 2 = 1.5.
    float product = 0.1f * pool(k.f18);  // rounded to single before the division
    EXPECT_EQ(f32_bits(RF32(r + fr::kDerived)), f32_bits(3.0f / product));
  }
}

TEST_F(FlowSetupFillTest, IndicesAboveNineChangeNothingAndForeignCasesAreDispatched) {
  put_bytes(kFlowSetupRecord, std::vector<uint8_t>(fr::kSize, 0x11));
  // 10 is the first index past the table; 0xFFFFFFFF would pass a signed comparison as -1, so the
  // bound must be unsigned.
  for (uint32_t level : {10u, 0xFFFFFFFFu}) {
    fill(level);
    EXPECT_EQ(get_bytes(kFlowSetupRecord, fr::kSize), std::vector<uint8_t>(fr::kSize, 0x11));
  }
  Fake other(0x80700000);
  // Entry 3 now leads out of the routine. Such a target is called as a function, and the fill
  // writes nothing of its own.
  put_u32(kFlowLevelCases + 4 * 3, 0x80700000);
  fill(3);
  EXPECT_EQ(other.count(), 1u);
  EXPECT_EQ(other.call(0).arg(0), 3u) << "the level stays in r3";
  EXPECT_EQ(get_bytes(kFlowSetupRecord, fr::kSize), std::vector<uint8_t>(fr::kSize, 0x11));
  // The routine's extent ends before the word just past it.
  const uint32_t next = uint32_t(flow_setup_table_fill) + kFlowSetupTableFillSize;
  Fake after(next);
  put_u32(kFlowLevelCases + 4 * 4, next);
  fill(4);
  EXPECT_EQ(after.count(), 1u);
  EXPECT_EQ(get_bytes(kFlowSetupRecord, fr::kSize), std::vector<uint8_t>(fr::kSize, 0x11));
}
}  // namespace
