// The run's end at a frame: the frame limit, the stop request and the signals that make it.
#include "runtime/frames.h"

#include <csignal>
#include <iterator>
#include <vector>

#include "runtime/stop_signals.h"
#include "tests/support/guest_test.h"

namespace {
struct Stop {
  uint64_t frames;
  bool requested;
  bool operator==(const Stop&) const = default;
};
std::vector<Stop> g_stops;
void record_stop(uint64_t frames, bool requested) { g_stops.push_back({frames, requested}); }

class FrameStopTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    frames_reset();
    g_stops.clear();
  }
  void TearDown() override { frames_reset(); }
  static void produce(int n) {
    for (int i = 0; i < n; ++i) frame_produced();
  }
};

TEST_F(FrameStopTest, LimitAndRequestEndTheRunAtTheRightFrame) {
  struct Case {
    const char* what;
    uint64_t limit;
    int request_after;  // frames produced before the request; -1: none
    Stop first;
  } cases[] = {
      {"limit of one", 1, -1, {1, false}},
      {"limit of five", 5, -1, {5, false}},
      {"request before any frame", 0, 0, {1, true}},
      {"request after three frames", 0, 3, {4, true}},
      {"request before the limit wins", 10, 2, {3, true}},
  };
  for (const Case& k : cases) {
    frames_reset();
    g_stops.clear();
    frames_set_stop(k.limit, record_stop);
    if (k.request_after == 0) frames_request_stop();
    for (int f = 1; g_stops.empty() && f <= 20; ++f) {
      frame_produced();
      if (f == k.request_after) frames_request_stop();
    }
    ASSERT_FALSE(g_stops.empty()) << k.what;
    EXPECT_EQ(g_stops.front(), k.first) << k.what;
    EXPECT_EQ(frames_produced(), k.first.frames) << k.what << ": not one frame early or late";
  }
}

TEST_F(FrameStopTest, NothingEndsWithoutAHandlerOrLimitAndResetClearsAll) {
  frames_request_stop();
  produce(3);  // no handler: a request alone changes nothing
  EXPECT_TRUE(g_stops.empty());
  frames_reset();
  EXPECT_FALSE(frames_stop_requested());

  frames_set_stop(0, record_stop);  // a handler without a limit or request
  produce(100);
  EXPECT_TRUE(g_stops.empty());

  frames_set_stop(2, record_stop);
  frames_reset();  // the limit and the handler go with the counts
  produce(5);
  EXPECT_TRUE(g_stops.empty());
  EXPECT_EQ(frames_produced(), 5u);
}

// Each stop signal requests the stop and keeps its handler for the next one (a second one must
// not get the default action, which ends the process); SIGPIPE and SIGXFSZ are ignored, so that
// the write that meets them fails instead; a SIGHUP ignored before (nohup) stays ignored. Only
// the handlers: no stop watcher runs in this process.
TEST_F(FrameStopTest, StopSignalsRequestTheStopEachTimeAndWritesMayFail) {
  constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};
  struct sigaction saved[std::size(kSignals)];
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], nullptr, &saved[i]);
  sigset_t saved_mask;
  sigprocmask(SIG_SETMASK, nullptr, &saved_mask);

  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    signal(sig, SIG_DFL);
    program_catch_stop_signals();
    for (int n = 0; n < 2; ++n) {
      frames_reset();
      std::raise(sig);
      EXPECT_TRUE(frames_stop_requested()) << "signal " << sig << ", time " << n + 1;
    }
  }
  for (int sig : {SIGPIPE, SIGXFSZ}) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN) << sig;
  }

  signal(SIGHUP, SIG_IGN);
  program_catch_stop_signals();
  struct sigaction hup {};
  sigaction(SIGHUP, nullptr, &hup);
  EXPECT_EQ(hup.sa_handler, SIG_IGN) << "an ignored hangup stays ignored";

  // A stop signal held back by the mask is unblocked, and served then.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, nullptr);
  frames_reset();
  std::raise(SIGTERM);
  EXPECT_FALSE(frames_stop_requested()) << "held back";
  program_catch_stop_signals();
  EXPECT_TRUE(frames_stop_requested());

  sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved[i], nullptr);
}
}  // namespace
