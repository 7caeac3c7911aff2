#include "runtime/watchdog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/frames.h"
#include "runtime/log.h"
#include "runtime/runtime.h"
#include "runtime/thread.h"
#include "tests/support/guest_test.h"
#include "tests/support/temp_dir.h"

namespace {
class ProgramWatchdogTest : public GuestTest {
 protected:
  void TearDown() override { watchdog_stop(); }
  TempDir dir;
  std::string report = dir / "dunmarrow_hang.txt";
  bool reported() const { return std::filesystem::exists(report); }
};

constexpr uint64_t ms(uint64_t n) { return ticks_from_ms(n); }

TEST_F(ProgramWatchdogTest, EightSecondsWithoutAFrameWriteTheReport) {
  FILE* log = std::tmpfile();
  log_set_stream(log);
  watchdog_start(report);
  clock_advance_to(ms(7999));
  EXPECT_FALSE(reported());
  clock_advance_to(ms(8000));
  ASSERT_TRUE(reported());
  EXPECT_EQ(watchdog_reports(), 1u);
  std::string text = read_text(report);
  EXPECT_NE(text.find("no frame for 8.0 s"), std::string::npos) << text;
  EXPECT_NE(text.find("[status]"), std::string::npos) << text;
  // One report per stall.
  clock_advance_to(ms(30000));
  EXPECT_EQ(watchdog_reports(), 1u);
  log_set_stream(nullptr);
  std::rewind(log);
  char line[512] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, log));
  EXPECT_EQ(std::string(line),
            "[status] no frame for 8.0 s: hang report written to " + report + "\n");
  EXPECT_FALSE(std::fgets(line, sizeof line, log));
  std::fclose(log);
}

TEST_F(ProgramWatchdogTest, ReportNamesEveryGuestThread) {
  HThread* t = hthread_create([](HThread*) {}, 0, "wd_probe");
  t->ctx.pc = 0x80123450;
  t->ctx.lr = 0x80123000;
  watchdog_start(report);
  clock_advance_to(ms(8000));
  std::string text = read_text(report);
  EXPECT_NE(text.find("thread wd_probe"), std::string::npos) << text;
  EXPECT_NE(text.find("80123450"), std::string::npos) << text;
  EXPECT_NE(text.find("lr=80123000"), std::string::npos) << text;
}

TEST_F(ProgramWatchdogTest, AFrameResetsTheCountdown) {
  watchdog_start(report);
  clock_advance_to(ms(5000));
  frame_produced();
  clock_advance_to(ms(12999));  // 7.999 s after the frame
  EXPECT_FALSE(reported());
  clock_advance_to(ms(13000));
  EXPECT_TRUE(reported());
  EXPECT_EQ(watchdog_reports(), 1u);
}

TEST_F(ProgramWatchdogTest, ReportsAgainAfterFramesResumeAndStallAgain) {
  watchdog_start(report);
  clock_advance_to(ms(8000));
  ASSERT_EQ(watchdog_reports(), 1u);
  for (uint64_t t = 9000; t <= 20000; t += 1000) {  // frames again: no report
    clock_advance_to(ms(t));
    frame_produced();
  }
  EXPECT_EQ(watchdog_reports(), 1u);
  std::filesystem::remove(report);
  clock_advance_to(ms(28000));
  EXPECT_TRUE(reported());
  EXPECT_EQ(watchdog_reports(), 2u);
}

// With another period the report comes after it; the stall counts as a hang from the period on,
// before the report is written as after, until a frame comes.
TEST_F(ProgramWatchdogTest, TheStallCountsFromThePeriodOn) {
  EXPECT_EQ(watchdog_stall(), std::nullopt) << "not started";
  watchdog_start(report, ms(2500));
  clock_advance_to(ms(2499));
  EXPECT_EQ(watchdog_stall(), std::nullopt);
  clock_advance_to(ms(2500));
  EXPECT_EQ(watchdog_stall(), ms(2500)) << "no check has run since: no report yet";
  EXPECT_FALSE(reported());
  clock_advance_to(ms(3000));  // the check at 3 s
  EXPECT_TRUE(reported());
  EXPECT_EQ(watchdog_reports(), 1u);
  EXPECT_EQ(watchdog_stall(), ms(3000));
  frame_produced();
  EXPECT_EQ(watchdog_stall(), std::nullopt);
  clock_advance_to(ms(5499));
  EXPECT_EQ(watchdog_stall(), std::nullopt);
  clock_advance_to(ms(5500));
  EXPECT_EQ(watchdog_stall(), ms(2500));
  watchdog_stop();
  EXPECT_EQ(watchdog_stall(), std::nullopt);
}

// The report is written beside its name and renamed over it: a symlink there, to a file the
// user keeps, is replaced and its file left as it was; no temporary stays behind.
TEST_F(ProgramWatchdogTest, ASymlinkAtTheReportIsReplacedNotWrittenThrough) {
  namespace fs = std::filesystem;
  const std::string kept = dir / "kept.txt";
  write_file(kept, {'k', 'e', 'p', 't', '\n'});
  fs::create_symlink(kept, report);
  watchdog_start(report);
  clock_advance_to(ms(8000));
  ASSERT_EQ(watchdog_reports(), 1u);
  EXPECT_EQ(read_text(kept), "kept\n");
  EXPECT_FALSE(fs::is_symlink(report));
  EXPECT_NE(read_text(report).find("no frame for 8.0 s"), std::string::npos) << read_text(report);
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dunmarrow_hang.txt", "kept.txt"}));
}

// A report that cannot be written (a folder at its name) is said, with the reason, and the
// status dump goes to the log instead.
TEST_F(ProgramWatchdogTest, AReportThatCannotBeWrittenGoesToTheLogWithTheReason) {
  std::filesystem::create_directory(report);
  FILE* log = std::tmpfile();
  log_set_stream(log);
  watchdog_start(report);
  clock_advance_to(ms(8000));
  log_set_stream(nullptr);
  std::rewind(log);
  std::string text;
  for (int ch; (ch = std::fgetc(log)) != EOF;) text += char(ch);
  std::fclose(log);
  EXPECT_EQ(text.rfind("[status] no frame for 8.0 s: could not write the hang report " + report +
                           " (Is a directory)\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("no frame for 8.0 s: status of every guest thread"), std::string::npos)
      << text;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary stays behind";
}

// Frames every 100 ms from `from` up to and including `to`, on the virtual clock.
void frames_between(uint64_t from, uint64_t to) {
  for (uint64_t t = from; t <= to; t += 100) {
    clock_advance_to(ms(t));
    frame_produced();
  }
}

// The whole process stopped for 12 s (Ctrl-Z, then fg): the watchdog's check comes late by that
// much, and that time is no stall. Stopped in a stall, the report comes once the stall has lasted
// the period while the process ran; stopped with frames coming, the run goes on with no report,
// and a stall after the next frames counts in full.
TEST_F(ProgramWatchdogTest, TimeTheProcessWasStoppedIsNoStall) {
  struct Case {
    const char* what;
    uint64_t frames_to;     // frames every 100 ms up to here (ms), then none until the stop
    uint64_t frames_again;  // after the stop, frames every 100 ms up to here (0: none)
    uint64_t report_at;     // when the report comes
  } cases[] = {
      // The check due at 3 s runs at 14.5 s: the 11.5 s between are not counted, so the stall
      // from the frame at 1 s reaches 8 s at 20.5 s.
      {"stopped in a stall", 1000, 0, 20500},
      {"stopped while frames come", 2500, 29500, 37500},
  };
  for (const Case& c : cases) {
    runtime_reset();
    std::filesystem::remove(report);
    watchdog_start(report);
    frames_between(100, c.frames_to);
    clock_advance_to(ms(2500));
    clock_advance_stopped_to(ms(14500));
    EXPECT_EQ(watchdog_reports(), 0u) << c.what << ": reported as the process went on";
    EXPECT_EQ(watchdog_stall(), std::nullopt) << c.what;
    if (c.frames_again) frames_between(14500, c.frames_again);
    clock_advance_to(ms(c.report_at) - 1);
    EXPECT_EQ(watchdog_reports(), 0u) << c.what;
    clock_advance_to(ms(c.report_at));
    EXPECT_EQ(watchdog_reports(), 1u) << c.what;
    EXPECT_NE(read_text(report).find("no frame for 8.0 s"), std::string::npos) << c.what << "\n"
                                                                               << read_text(report);
    watchdog_stop();
  }
}

// A check late by no more than kLateCheck (a busy machine, not a stopped process) counts in full.
TEST_F(ProgramWatchdogTest, ACheckALittleLateCountsInFull) {
  watchdog_start(report);
  frames_between(100, 1000);
  clock_advance_to(ms(2900));
  clock_advance_stopped_to(ms(3000) + kLateCheck);  // the check due at 3 s runs 250 ms late
  clock_advance_to(ms(9000));
  EXPECT_EQ(watchdog_stall(), ms(8000));
}

// A stop request served as the process goes on, before the late check has run: the stall it is
// told of leaves out the time stopped too (so one request does not end a run that only looked
// hung).
TEST_F(ProgramWatchdogTest, TheStallLeavesOutAStopBeforeTheLateCheckRuns) {
  watchdog_start(report);
  frames_between(100, 1000);
  std::optional<uint64_t> seen = ms(1);
  clock_advance_to(ms(2500));
  clock_at(ms(2600), [&] { seen = watchdog_stall(); });  // due before the check at 3 s
  clock_advance_stopped_to(ms(20000));
  EXPECT_EQ(seen, std::nullopt);
  EXPECT_EQ(watchdog_reports(), 0u);
}

TEST_F(ProgramWatchdogTest, StoppedWatchdogStaysQuiet) {
  watchdog_start(report);
  clock_advance_to(ms(3000));
  watchdog_stop();
  clock_advance_to(ms(60000));
  EXPECT_FALSE(reported());
}
}  // namespace
