// The run's end at a frame: the frame limit, the stop request and the signals that make it.
#include "runtime/frames.h"

#include <csignal>
#include <vector>

#include "runtime/program.h"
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

TEST_F(FrameStopTest, FirstSignalRequestsTheStopAndSecondGetsTheDefault) {
  struct sigaction old_int {
  }, old_term{};
  sigaction(SIGINT, nullptr, &old_int);
  sigaction(SIGTERM, nullptr, &old_term);
  for (int sig : {SIGINT, SIGTERM}) {
    frames_reset();
    program_install_stop_signals();
    std::raise(sig);
    EXPECT_TRUE(frames_stop_requested()) << sig;
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second signal " << sig << " ends the run at once";
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
}
}  // namespace
