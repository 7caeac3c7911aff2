/*
 * Feeds simulated remotes and GameCube pads to the input code and checks the words it leaves in
 * guest memory, along with the calls it makes on the WPAD, KPAD and PAD libraries. A test puts
 * tables and states into memory, changes the live host input or queues frames, calls an entry
 * point with the context c and reads the records back. Records and library state carry over from
 * one call to the next, so press edges, the lost-remote mark and the information timer depend on
 * the order of calls. Screen and player states are shared inputs: they decide whether a vanished
 * remote is held and, for the screen, whether a low battery is reported.
 */
#include "game/video/remote_input.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/flow/frontend_mode.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/pause_overlay.h"
#include "game/play/players.h"
#include "game/system/memory.h"
#include "runtime/clock.h"
#include "runtime/irq.h"
#include "sdk/kpad/kpad.h"
#include "sdk/pad/pad.h"
#include "sdk/wpad/wpad.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

namespace {
namespace ctl = video::controller_record;
namespace gp = video::gc_pad_record;

// There is no range check on purpose of use: record(4) is the address just behind the four
// records, and some tests plant values there to show that a loop stops at four.
uint32_t record(uint32_t i) { return video::kControllerRecords + ctl::kSize * i; }
// Taking the whole record as words lets one comparison catch a stray write to a field that should
// have stayed. The index of a field is its byte offset divided by 4.
std::vector<uint32_t> words(uint32_t rec) {
  std::vector<uint32_t> w;
  for (uint32_t o = 0; o < ctl::kSize; o += 4) w.push_back(R32(rec + o));
  return w;
}

// The defaults put both players in play on screen state 1, so a remote that vanishes is held
// unless a test changes one of these states first.
class RemoteInputTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(boot::kBusClockWord, uint32_t(kBusClockHz));
    // Slot n maps to channel n here, which lets the tests use one number for both.
    // TheChannelTableMapsSlotsToChannels replaces the table to tell them apart.
    put_words(video::kRemoteChannelTable, {0, 1, 2, 3});
    // The shake cases sit right around this value: 1.5 and -1.5 count, 1.4999999 does not.
    put_f32(video::kShakeThreshold, 1.5f);
    screen_state(1);
    player_state(0, 1);
    player_state(1, 1);
    // Tuning values, each distinct.
    const uint32_t tuning[] = {
        video::kPointerScaledFirst, video::kPointerScaledSecond, video::kPointerPairAFirst,
        video::kPointerLevel0,      video::kPointerPairFirst,    video::kPointerLevel4,
        video::kPointerLevel2,      video::kPointerLevel1,       video::kPointerLevel3};
    // The values run from 0.5 to 8.5 in the order of the array, so a pair filled from the wrong
    // address gives a number that matches no expectation.
    for (size_t i = 0; i < std::size(tuning); ++i) put_f32(tuning[i], 0.5f + float(i));
  }
  // The front end's current screen state word (screen 3 is current).
  void screen_state(int32_t s) {
    namespace ms = frontend::menu_screen_record;
    // The state goes into entry 3 of the screen table, so code that ignored the current-screen
    // word would read another entry and miss it.
    put_u32(flow::kMenuCurrentScreen, 3);
    put_u32(frontend::kMenuScreenTable + ms::kSize * 3 + ms::kScreenKind, uint32_t(s));
  }
  // The state is signed: -1 is stored as 0xFFFFFFFF, and the tests use it to show that a negative
  // state does not count as in play.
  void player_state(uint32_t p, int32_t s) {
    put_u32(play::kPlayerTable + play::player_record::kSize * p + play::player_record::kState,
            uint32_t(s));
  }
  // A controller record of sentinel words (connected).
  void sentinel(uint32_t i) { put_words(record(i), {1, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}); }
};

// Remote bits pass through a table into game bits, and Home is kept out of them in a word of its
// own. With 0xFFFF held, the twelve listed buttons add up to 0x00FF + 0x1E00 = 0x1EFF; the
// unlisted bits and Home leave no trace there.
TEST_F(RemoteInputTest, GoodReadsGiveButtonsInGameBitsWithEdgesAndHome) {
  struct Case {
    uint32_t held;  // remote bits
    uint32_t want;  // game bits
  } cases[] = {
      {kRemoteA, 0x0001},    {kRemoteB, 0x0002},    {kRemoteRight, 0x0004}, {kRemoteUp, 0x0008},
      {kRemoteLeft, 0x0010}, {kRemoteDown, 0x0020}, {kRemotePlus, 0x0040},  {kRemoteMinus, 0x0080},
      {kRemoteOne, 0x0200},  {kRemoteTwo, 0x0400},  {kRemoteC, 0x0800},     {kRemoteZ, 0x1000},
      {kRemoteHome, 0x0000}, {0x00E0, 0x0000},  // bits the table does not list
      {0xFFFF, 0x1EFF},
  };
  for (const Case& k : cases) {
    host_input_reset();
    // Forgets the buttons of the previous case, so that the next read is a first read again.
    // Without it a button held in both cases would show no press.
    kpad_reset();
    host_input_live().remote[1].hold(k.held);
    video::input_update(&c);
    EXPECT_EQ(R32(record(1) + ctl::kConnected), 1u);
    EXPECT_EQ(R32(record(1) + ctl::kHeld), k.want) << std::hex << k.held;
    EXPECT_EQ(R32(record(1) + ctl::kPressed), k.want) << "a first read presses what is held";
    // The Home word keeps the remote's own bit rather than a game bit, and it follows the press,
    // not the hold: the second update below finds it 0 although the button is still down.
    EXPECT_EQ(R32(record(1) + ctl::kHome), k.held & kRemoteHome);
    // The live host input is unchanged, so this second read sees the same buttons and must find no
    // new edge.
    video::input_update(&c);
    EXPECT_EQ(R32(record(1) + ctl::kHeld), k.want);
    EXPECT_EQ(R32(record(1) + ctl::kPressed), 0u) << "held, not pressed again";
    EXPECT_EQ(R32(record(1) + ctl::kHome), 0u);
  }
}

// The shake looks at the size of accel[1] and ignores its sign, so -1.5 counts as much as 1.5. A
// NaN fails the comparison and gives 0.
TEST_F(RemoteInputTest, GoodReadsCopyThePointerAndTheShake) {
  struct Case {
    float x, y;
    int8_t valid;
    float accel_y;
    uint32_t want_shaken;
  } cases[] = {
      {0.25f, -0.75f, 2, 0.0f, 0},  {-1.5f, 3.0f, 1, 1.5f, 1},  // the threshold itself counts
      {0.0f, 0.0f, -1, -1.5f, 1},   {0.0f, 0.0f, 0, 1.4999999f, 0},
      {0.0f, 0.0f, -128, -2.0f, 1}, {0.0f, 0.0f, 127, std::numeric_limits<float>::quiet_NaN(), 0},
  };
  // No reset is needed between the cases, because a good read rewrites all the fields checked
  // here.
  for (const Case& k : cases) {
    RemoteInput& r = host_input_live().remote[0];
    r.pointer_x = k.x, r.pointer_y = k.y, r.pointer_valid = k.valid, r.accel[1] = k.accel_y;
    video::input_update(&c);
    // Comparing bit patterns shows that the float is copied unchanged, with no scaling or
    // clamping: -1.5 and 3.0 lie outside -1 to 1 and still arrive as they are.
    EXPECT_EQ(R32(record(0) + ctl::kPointerX), f32_bits(k.x));
    EXPECT_EQ(R32(record(0) + ctl::kPointerY), f32_bits(k.y));
    // The signed byte is widened to a word, so -128 must be stored as 0xFFFFFF80 and not as
    // 0x00000080.
    EXPECT_EQ(RS32(record(0) + ctl::kPointerValid), int32_t(k.valid)) << "sign-extended";
    EXPECT_EQ(R32(record(0) + ctl::kShaken), k.want_shaken) << k.accel_y;
  }
}

// An outcome other than a good read ends in one of three ways. A missing device or error -1 clears
// the connected word, a busy or unknown probe code and errors -2, -3, -4 and -7 leave the record
// alone, and the remaining errors, here -5 and 3, leave it alone too but print a line.
TEST_F(RemoteInputTest, ProbeAndReadOutcomesMarkKeepOrReportTheRecord) {
  struct Case {
    const char* what;
    int32_t probe;
    uint8_t type;
    int16_t read_type;
    int8_t error;
    bool want_disconnected;
    bool want_report;
  } cases[] = {
      {"no remote", kRemoteNone, 0, -1, 0, true, false},
      {"busy probe", kRemoteBusy, 0, -1, 0, false, false},
      {"other probe code", -5, 0, -1, 0, false, false},
      {"probe finds no device", kRemoteReady, kRemoteDevNone, -1, 0, true, false},
      {"read finds no device", kRemoteReady, 0, kRemoteDevNone, 0, true, false},
      {"read error -1", kRemoteReady, 0, -1, -1, true, false},
      {"read error -2", kRemoteReady, 0, -1, -2, false, false},
      {"read error -3", kRemoteReady, 0, -1, -3, false, false},
      {"read error -4", kRemoteReady, 0, -1, -4, false, false},
      {"read error -7", kRemoteReady, 0, -1, -7, false, false},
      {"read error -5", kRemoteReady, 0, -1, -5, false, true},
      {"read error 3", kRemoteReady, 0, -1, 3, false, true},
  };
  put_str(video::kReadErrorFormat, "remote read error %d\n");
  player_state(0, 0);  // not in play: a vanished remote is not held
  for (const Case& k : cases) {
    host_input_reset();
    RemoteInput& r = host_input_live().remote[0];
    r.probe = k.probe, r.device_type = k.type, r.read_device_type = k.read_type;
    r.read_error = k.error;
    // A button is held in every case, so a read wrongly taken as good would overwrite the
    // sentinels and show up in the comparison.
    r.hold(kRemoteA);
    sentinel(0);
    std::vector<uint32_t> want = words(record(0));
    // Being marked disconnected changes word 0 alone; buttons and pointer keep their old values,
    // so readers have to look at the connected word first.
    if (k.want_disconnected) want[0] = 0;
    // A new capture for each case keeps a report from an earlier case out of the search below.
    LogCapture log;
    video::input_update(&c);
    EXPECT_EQ(words(record(0)), want) << k.what;
    const std::string line = "[OSReport] remote read error " + std::to_string(k.error);
    EXPECT_EQ(log.text().find(line) != std::string::npos, k.want_report) << k.what;
  }
}

// The hold needs every condition at once: screen state 1 or 3, player state 1 or 2, pause word 0,
// and a connected word of exactly 1 before the call. The cases break one condition at a time; a
// connected word of 2 is refused as well.
TEST_F(RemoteInputTest, AVanishedRemoteInPlayIsHeldConnectedAndNamesItsPlayer) {
  struct Case {
    int32_t screen, player, pause;
    int32_t connected_before;
    bool want_hold;
  } cases[] = {
      {1, 1, 0, 1, true},  {3, 2, 0, 1, true},  {0, 1, 0, 1, false},  {2, 1, 0, 1, false},
      {1, 0, 0, 1, false}, {1, 3, 0, 1, false}, {1, -1, 0, 1, false}, {1, 1, 1, 1, false},
      {1, 1, 0, 0, false}, {1, 1, 0, 2, false},
  };
  for (const Case& k : cases) {
    host_input_reset();
    screen_state(k.screen);
    player_state(1, k.player);
    put_u32(frontend::kPauseBlocked, uint32_t(k.pause));
    // Zero means that no player is marked. The mark is the slot plus one, so slot 1 is stored as 2
    // and slot 0 can be told from no mark.
    put_u32(video::kRemoteLostPlayer, 0);
    host_input_live().remote[1].absent();
    sentinel(1);
    // Overwrites word 0 of the sentinel, because the decision to hold depends on what the record
    // said before this update.
    put_u32(record(1) + ctl::kConnected, uint32_t(k.connected_before));
    const uint64_t t0 = clock_now();
    video::input_update(&c);
    if (k.want_hold) {
      // A held record stays connected and keeps its pointer words, while held, pressed, Home and
      // shaken go to 0, so a button that was down when the remote vanished does not stay down.
      EXPECT_EQ(words(record(1)), (std::vector<uint32_t>{1, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0}));
      EXPECT_EQ(R32(video::kRemoteLostPlayer), 2u);
      EXPECT_EQ(clock_now() - t0, ticks_from_ms(5)) << "the hold sleeps 5 ms";
    } else {
      EXPECT_EQ(words(record(1)),
                (std::vector<uint32_t>{0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}))
          << k.screen << " " << k.player << " " << k.pause;
      EXPECT_EQ(R32(video::kRemoteLostPlayer), 0u);
      // Without a hold there is no sleep, so the guest clock must not have moved by even one tick.
      EXPECT_EQ(clock_now(), t0);
    }
  }
}

// The decision is made afresh at each update. The hold leaves the connected word at 1, which is
// the very condition that lets the next update hold the remote again.
TEST_F(RemoteInputTest, ALostRemoteIsHeldEachFrameUntilItAnswersOrTheHoldNoLongerApplies) {
  std::vector<InputFrame> frames(5);
  frames[0].remote[0].hold(kRemoteB).aim(0.5f, 0.5f);
  frames[1].remote[0].absent();
  frames[2].remote[0].absent();
  frames[3].remote[0].hold(kRemoteA).aim(-0.5f, 0.25f);
  frames[4].remote[0].absent();
  // Each input_update takes the next frame of the script, so the order of the calls below has to
  // match the order of the frames.
  host_input_script(frames);
  video::input_update(&c);  // frame 0: a good read
  EXPECT_EQ(R32(record(0) + ctl::kHeld), uint32_t(video::kGameButtonB));
  uint64_t t = clock_now();
  video::input_update(&c);  // frame 1: lost in play
  EXPECT_EQ(R32(video::kRemoteLostPlayer), 1u);
  EXPECT_EQ(R32(record(0) + ctl::kConnected), 1u);
  EXPECT_EQ(R32(record(0) + ctl::kHeld), 0u);
  EXPECT_EQ(clock_now() - t, ticks_from_ms(5));
  t = clock_now();
  video::input_update(&c);  // frame 2: still away: held again
  EXPECT_EQ(R32(video::kRemoteLostPlayer), 1u);
  EXPECT_EQ(clock_now() - t, ticks_from_ms(5));
  video::input_update(&c);  // frame 3: back: the mark goes and the record is refilled
  EXPECT_EQ(R32(video::kRemoteLostPlayer), 0u);
  EXPECT_EQ(R32(record(0) + ctl::kHeld), uint32_t(video::kGameButtonA));
  EXPECT_EQ(R32(record(0) + ctl::kPointerX), f32_bits(-0.5f));

  // Marked lost, but the player left play meanwhile: the record is marked disconnected and the
  // mark stays for the background thread.
  put_u32(video::kRemoteLostPlayer, 1);
  // Frame 4's remote is absent, as in frames 1 and 2, and the record is connected again after
  // frame 3. The player state is therefore what turns the hold into a disconnect.
  player_state(0, 0);
  video::input_update(&c);  // frame 4
  EXPECT_EQ(R32(record(0) + ctl::kConnected), 0u);
  EXPECT_EQ(R32(video::kRemoteLostPlayer), 1u);
}

// The timer starts in input_init and is compared strictly: 5 seconds of ticks send nothing, one
// tick more sends a request. Both default remotes read well, so both players get one.
TEST_F(RemoteInputTest, InformationRoundsGoOutAfterMoreThanFiveSecondsOncePerReadingPlayer) {
  const uint64_t five_s = 5 * kTimeBaseHz;
  host_input_live().remote[1].low_battery = true;
  video::input_init(&c);
  const uint64_t t0 = clock_now();
  EXPECT_EQ(R32(video::kRemoteInfoTime + 4), uint32_t(t0));
  clock_advance(five_s);
  video::input_update(&c);
  EXPECT_EQ(wpad_state().info_requests[0], 0u) << "exactly five seconds: not yet";
  // One tick is the smallest step past the limit. It works because updates with good reads do not
  // move the guest clock themselves.
  clock_advance(1);
  video::input_update(&c);
  EXPECT_EQ(wpad_state().info_requests[0], 1u);
  EXPECT_EQ(wpad_state().info_requests[1], 1u);
  // The stored time is 64 bits wide with its high word first, so both halves are checked. It holds
  // the moment of this round, not the old start plus five seconds.
  EXPECT_EQ(R32(video::kRemoteInfoTime), uint32_t((t0 + five_s + 1) >> 32));
  EXPECT_EQ(R32(video::kRemoteInfoTime + 4), uint32_t(t0 + five_s + 1)) << "a new period starts";
  // No time has passed since the round, so the count must stay at 1; a timer that was not
  // restarted would send again at every update.
  video::input_update(&c);
  EXPECT_EQ(wpad_state().info_requests[0], 1u);

  // The answers come back through remote_info_callback: channel 1's battery is low.
  EXPECT_EQ(R32(video::kLowBatteryPending), 0u);
  // The requests are answered later, through an interrupt. Until this call delivers it, the
  // low-battery word stays 0 even though the requests are out.
  irq_check(&c);
  EXPECT_EQ(R32(video::kRemoteInfoRecords + wpad::info::kSize + wpad::info::kLowBattery), 1u);
  EXPECT_EQ(R32(video::kRemoteLowBatteryFlags), 0u);
  EXPECT_EQ(R32(video::kRemoteLowBatteryFlags + 4), 1u);
  EXPECT_EQ(R32(video::kLowBatteryPending), 1u);
}

// Read error -2 leaves the record as it was, but it is not a good read, so slot 0 is passed over
// while slot 1 gets its request in the same round.
TEST_F(RemoteInputTest, APlayerWithoutAGoodReadSendsNoInformationRequest) {
  video::input_init(&c);
  host_input_live().remote[0].read_error = -2;
  clock_advance(6 * kTimeBaseHz);
  video::input_update(&c);
  EXPECT_EQ(wpad_state().info_requests[0], 0u);
  EXPECT_EQ(wpad_state().info_requests[1], 1u);
}

// A report needs a low-battery word of exactly 1, a channel flag other than 1 and a screen that
// allows it, here state 1 or 5 but not 0 or 2. The flag is then set to 1, which keeps the same
// channel from reporting again.
TEST_F(RemoteInputTest, LowBatteryIsReportedOncePerChannelAndOnlyOnAllowingScreens) {
  struct Case {
    uint32_t chan, low_word, flag_before;
    int32_t screen;
    bool want_report;
  } cases[] = {
      {0, 1, 0, 1, true},  {3, 1, 0, 5, true},  {1, 1, 1, 1, false}, {1, 0, 0, 1, false},
      {1, 2, 0, 1, false}, {1, 1, 0, 0, false}, {1, 1, 0, 2, false}, {1, 1, 2, 1, true},
  };
  for (const Case& k : cases) {
    screen_state(k.screen);
    // Clears what the previous case reported; a flag left at 1 would silence the next case on that
    // channel.
    for (uint32_t n = 0; n < 4; ++n) put_u32(video::kRemoteLowBatteryFlags + 4 * n, 0);
    put_u32(video::kRemoteLowBatteryFlags + 4 * k.chan, k.flag_before);
    put_u32(video::kLowBatteryPending, 0);
    put_u32(video::kRemoteInfoRecords + wpad::info::kSize * k.chan + wpad::info::kLowBattery,
            k.low_word);
    video::remote_info_callback(&c, k.chan, 0);
    EXPECT_EQ(R32(video::kLowBatteryPending), k.want_report ? 1u : 0u) << k.chan;
    // Without a report the flag must keep its value, so a warning refused on one screen can still
    // be given later. A flag of 2 does not count as reported and is replaced by 1.
    EXPECT_EQ(R32(video::kRemoteLowBatteryFlags + 4 * k.chan), k.want_report ? 1u : k.flag_before);
  }
  // A channel outside the four is ignored rather than indexing past the flags.
  put_u32(video::kRemoteInfoRecords + wpad::info::kSize * 4 + wpad::info::kLowBattery, 1);
  // This word lies directly behind the four flags. The low-battery word and the screen both allow
  // a report here, so the channel check is the one thing that can stop it.
  put_u32(video::kRemoteLowBatteryFlags + 16, 0);
  put_u32(video::kLowBatteryPending, 0);
  screen_state(1);
  video::remote_info_callback(&c, 4u, 0);
  EXPECT_EQ(R32(video::kRemoteLowBatteryFlags + 16), 0u);
  EXPECT_EQ(R32(video::kLowBatteryPending), 0u);
}

// Slots 2 and 3 have no player. A remote that answers there, even with a busy probe, is
// disconnected, and the Home words of all four records are cleared in the same update.
TEST_F(RemoteInputTest, AnExtraRemoteIsDroppedAndCancelsEveryHomeRequestOfTheFrame) {
  struct Case {
    uint32_t slot;
    int32_t probe;
    bool want_drop;
  } cases[] = {{2, kRemoteReady, true}, {3, kRemoteBusy, true}, {2, kRemoteNone, false}};
  for (const Case& k : cases) {
    host_input_reset();
    // Empties the list of disconnects, so the size checked below belongs to this case alone.
    wpad_reset();
    kpad_reset();
    // Player 0 presses Home in this very frame. Its read puts 0x8000 into record 0, so the
    // clearing has to come after the players' reads or this request would survive.
    host_input_live().remote[0].hold(kRemoteHome);
    host_input_live().remote[k.slot].probe = k.probe;
    host_input_live().remote[k.slot].hold(kRemoteA);
    sentinel(k.slot);  // only the two players' slots are read into their records
    std::vector<uint32_t> want = words(record(k.slot));
    // The expected copy was taken from the sentinel before the Home words are planted below, so
    // word 6 is set by hand: 0 after a drop, 0x8000 when the slot is empty.
    want[ctl::kHome / 4] = k.want_drop ? 0 : 0x8000;
    for (uint32_t n = 2; n < 4; ++n) put_u32(record(n) + ctl::kHome, 0x8000);
    put_u32(record(4) + ctl::kHome, 0x8000);  // past the four records: never cleared
    video::input_update(&c);
    EXPECT_EQ(words(record(k.slot)), want) << k.slot;
    // The extra remote is judged by its probe alone; its buttons are not read, though A is held on
    // it.
    EXPECT_EQ(kpad_channel(k.slot).reads, 0u) << k.slot;
    const WpadState& s = wpad_state();
    if (k.want_drop) {
      ASSERT_EQ(s.disconnects.size(), 1u);
      EXPECT_EQ(s.disconnects[0], k.slot);
      for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(R32(record(n) + ctl::kHome), 0u) << n;
      EXPECT_EQ(R32(record(4) + ctl::kHome), 0x8000u);
    } else {
      EXPECT_TRUE(s.disconnects.empty());
      EXPECT_EQ(R32(record(0) + ctl::kHome), 0x8000u);
      EXPECT_EQ(R32(record(2) + ctl::kHome), 0x8000u) << "slots 2 and 3 are not rewritten";
    }
  }
}

// With the first two entries swapped, record 0 must show what channel 1 holds. The host input and
// the read counter go by channel, the records by slot.
TEST_F(RemoteInputTest, TheChannelTableMapsSlotsToChannels) {
  put_words(video::kRemoteChannelTable, {1, 0, 2, 3});
  host_input_live().remote[0].hold(kRemoteA);
  host_input_live().remote[1].hold(kRemoteB);
  video::input_update(&c);
  EXPECT_EQ(R32(record(0) + ctl::kHeld), uint32_t(video::kGameButtonB));
  EXPECT_EQ(R32(record(1) + ctl::kHeld), uint32_t(video::kGameButtonA));
  EXPECT_EQ(kpad_channel(1).reads, 1u);
}

// The level changes one number: with the fixture's values, level 3 gives pair A as 2.5 and 8.5,
// while the other pairs stay at 4.5 with 5.5, 4.5 with 6.5 twice, and 0.5 with 1.5.
TEST_F(RemoteInputTest, PointerLevelsChooseTheFirstPairsSecondValue) {
  const uint32_t level_value[5] = {video::kPointerLevel0, video::kPointerLevel1,
                                   video::kPointerLevel2, video::kPointerLevel3,
                                   video::kPointerLevel4};
  // Runs one step past both ends, so -1 and 5 check the range while 0 to 4 check the choice.
  for (int32_t level = -1; level <= 5; ++level) {
    kpad_reset();
    // The levels are an array of words, one per player; offset 4 belongs to player 1, the player
    // passed to the call.
    put_u32(video::kPointerLevels + 4, uint32_t(level));
    video::remote_pointer_update(&c, 1u);
    const KpadChannel& k = kpad_channel(1);
    if (level < 0 || level > 4) {
      EXPECT_EQ(k.sensor_bar_updates, 0u) << level;
      // An unknown level leaves the library wholly untouched. Summing the counters catches a
      // single stray setter among the five.
      EXPECT_EQ(k.pair_a.sets + k.pair_b.sets + k.pair_c.sets + k.pair_d.sets + k.scaled.sets, 0u);
      continue;
    }
    EXPECT_EQ(k.sensor_bar_updates, 1u);
    EXPECT_EQ(k.pair_a, (KpadPair{RF32(video::kPointerPairAFirst), RF32(level_value[level]), 1}))
        << level;
    // This pair borrows the level 4 value and the next two the level 2 value, whatever level is
    // chosen. Changing those two tuning words therefore affects more than their own level.
    EXPECT_EQ(k.pair_b, (KpadPair{RF32(video::kPointerPairFirst), RF32(video::kPointerLevel4), 1}));
    EXPECT_EQ(k.pair_c, (KpadPair{RF32(video::kPointerPairFirst), RF32(video::kPointerLevel2), 1}));
    EXPECT_EQ(k.pair_d, (KpadPair{RF32(video::kPointerPairFirst), RF32(video::kPointerLevel2), 1}));
    EXPECT_EQ(k.scaled,
              (KpadPair{RF32(video::kPointerScaledFirst), RF32(video::kPointerScaledSecond), 1}));
    EXPECT_EQ(kpad_channel(0).sensor_bar_updates, 0u) << "only the player's channel";
  }
}

// When slot 0 has no remote and slot 1 has one, start-up disconnects both channels and starts a
// sync. Busy counts as present: none with busy resyncs, busy with ready does not.
TEST_F(RemoteInputTest, StartUpSetsTheLibrariesUpAndRepairsALoneSecondRemote) {
  struct Case {
    int32_t probe0, probe1;
    bool want_resync;
  } cases[] = {{kRemoteReady, kRemoteReady, false}, {kRemoteReady, kRemoteNone, false},
               {kRemoteNone, kRemoteReady, true},   {kRemoteNone, kRemoteBusy, true},
               {kRemoteNone, kRemoteNone, false},   {kRemoteBusy, kRemoteReady, false}};
  for (const Case& k : cases) {
    wpad_reset();
    kpad_reset();
    host_input_reset();
    host_input_live().remote[0].probe = k.probe0;
    host_input_live().remote[1].probe = k.probe1;
    // A nonzero start value makes the clearing of both motor bytes visible.
    put_u8(video::kRemoteMotorState, 7);
    put_u8(video::kRemoteMotorState + 1, 7);
    // Moves the clock so that the time stored by input_init differs from the one the previous case
    // left behind.
    clock_advance(12345);
    EXPECT_EQ(video::input_init(&c), 1u);
    const WpadState& s = wpad_state();
    EXPECT_EQ(s.alloc, uint32_t(video::remote_alloc));
    EXPECT_EQ(s.free, uint32_t(video::remote_free));
    EXPECT_EQ(s.inits, 1u);
    EXPECT_EQ(kpad_inits(), 1u);
    // The order matters to the two checks below: the first call is for channel 3 and the last for
    // channel 0.
    ASSERT_EQ(s.motor_calls.size(), 4u) << "the motors of channels 3 to 0 are switched off";
    EXPECT_EQ(s.motor_calls[0].chan, 3u);
    EXPECT_EQ(s.motor_calls[3].chan, 0u);
    EXPECT_EQ(R8(video::kRemoteMotorState), 0u);
    EXPECT_EQ(R8(video::kRemoteMotorState + 1), 0u);
    for (uint32_t n = 0; n < 2; ++n) {
      EXPECT_EQ(kpad_channel(n).sensor_bar_updates, 1u);
      // This test stores no pointer level itself; the value seen here comes from what input_init
      // does with the two players' pointers.
      EXPECT_EQ(kpad_channel(n).pair_a.b, RF32(video::kPointerLevel2)) << "level 2's value";
      EXPECT_EQ(kpad_channel(n).scaled.sets, 1u);
    }
    EXPECT_EQ(kpad_channel(2).sensor_bar_updates, 0u);
    const uint64_t now = clock_now();
    EXPECT_EQ(R32(video::kRemoteInfoTime), uint32_t(now >> 32));
    EXPECT_EQ(R32(video::kRemoteInfoTime + 4), uint32_t(now));
    if (k.want_resync) {
      // Both channels are dropped, the empty one included, and in ascending order, with a single
      // sync for the pair.
      EXPECT_EQ(std::vector<uint32_t>(s.disconnects.begin(), s.disconnects.end()),
                (std::vector<uint32_t>{0, 1}));
      EXPECT_EQ(s.syncs, 1u);
    } else {
      EXPECT_TRUE(s.disconnects.empty()) << k.probe0 << " " << k.probe1;
      EXPECT_EQ(s.syncs, 0u);
    }
  }
}

// The fakes stand in for the heap, so the test sees the exact arguments: the size or address is
// passed through and the category is added as the second argument.
TEST_F(RemoteInputTest, TheDeviceManagersAllocatorUsesHeapCategory15) {
  Fake alloc(sys::mem_alloc);
  alloc.returns(0x81100040);
  Fake free(sys::mem_free);
  EXPECT_EQ(video::remote_alloc(&c, 0x2400u), 0x81100040u);
  ASSERT_EQ(alloc.count(), 1u);
  EXPECT_EQ(alloc.call(0).arg(0), 0x2400u);
  EXPECT_EQ(alloc.call(0).arg(1), 15u);
  alloc.returns(0);
  EXPECT_EQ(video::remote_alloc(&c, 0x100000u), 0u) << "no room: handed back as it is";
  // The release answers 1 to its caller, although the fake heap function was given no return
  // value.
  EXPECT_EQ(video::remote_free(&c, 0x81100040u), 1u);
  ASSERT_EQ(free.count(), 1u);
  EXPECT_EQ(free.call(0).arg(0), 0x81100040u);
  EXPECT_EQ(free.call(0).arg(1), 15u);
}

// A controller is active when its connected word is nonzero and its pointer value is at least 2:
// connected 5 with 3 passes, connected 1 with 1 does not. The scans look for a press of A, bit
// 0x0001, or B, bit 0x0002, on a connected record.
TEST_F(RemoteInputTest, ControllerQueries) {
  struct Case {
    int32_t connected, valid;
    int32_t want;
  } active[] = {{1, 2, 1}, {1, 1, 0}, {1, 0, 0}, {1, -1, 0}, {0, 2, 0}, {5, 3, 1}};
  for (const Case& k : active) {
    put_u32(record(1) + ctl::kConnected, uint32_t(k.connected));
    put_u32(record(1) + ctl::kPointerValid, uint32_t(k.valid));
    EXPECT_EQ(video::controller_is_active(&c, 1u), k.want) << k.connected << " " << k.valid;
  }

  // The pressed words mix bits to show that single bits are tested: 3 answers both scans and 0x40
  // neither.
  struct Scan {
    std::vector<std::pair<uint32_t, uint32_t>> records;  // connected, pressed of records 0-3
    int32_t want_a, want_b;
  } scans[] = {
      {{{1, 0}, {1, 0}, {1, 0}, {1, 0}}, 0, 0},
      {{{1, 1}, {0, 2}, {1, 0}, {1, 0}}, 1, 0},  // B on a disconnected record does not count
      {{{0, 1}, {1, 0}, {1, 0}, {1, 3}}, 1, 1},  // the fourth record counts too
      {{{1, 0x40}, {1, 0}, {1, 2}, {1, 0}}, 0, 1},
  };
  for (const Scan& s : scans) {
    for (uint32_t i = 0; i < 4; ++i) {
      put_u32(record(i) + ctl::kConnected, s.records[i].first);
      put_u32(record(i) + ctl::kPressed, s.records[i].second);
    }
    EXPECT_EQ(video::controller_scan_a(&c), s.want_a);
    EXPECT_EQ(video::controller_scan_b(&c), s.want_b);
  }
}

// The step answers 1 to go on and 0 to end. A remote is listed when it is connected and holds a
// button, and Home counts on a listed remote alone.
TEST_F(RemoteInputTest, InputTestModePrintsHeldButtonsAndEndsOnHome) {
  put_str(video::kInputTestIndexFormat, "remote %d\n");
  put_str(video::kInputTestLabelFormat, "held:\n");
  put_str(video::kInputTestHeldFormat, "%04x\n");
  put_str(video::kInputTestPointerFormat, "at %.2f %.2f\n");
  for (uint32_t i = 0; i < 4; ++i) put_words(record(i), {0, 0, 0, 0, 0, 0, 0, 0});
  // The eight words are connected, pointer validity, x, y, held, pressed, Home and shaken. The
  // pressed word is 0 here, so the listing goes by what is held.
  put_words(record(1), {1, 2, f32_bits(0.25f), f32_bits(-0.5f), 0x0003, 0, 0, 0});
  put_words(record(2), {0, 2, 0, 0, 0x0001, 0, 0x8000, 0});  // disconnected: skipped
  put_words(record(3), {1, 2, 0, 0, 0x0010, 0, 0, 0});
  // Past the four records: a live-looking one with Home, neither listed nor ending the mode.
  put_words(record(4), {1, 2, 0, 0, 0x0020, 0, 0x8000, 0});
  {
    LogCapture log;
    EXPECT_EQ(video::input_test_step(&c, 0.016f), 1);
    // Not every listed remote gets a pointer line: record 3 has the same validity as record 1, but
    // it holds another button and points at 0, 0, and its entry ends after the buttons.
    EXPECT_EQ(log.text(),
              "[OSReport] remote 1\n[OSReport] held:\n[OSReport] 0003\n[OSReport] at 0.25 -0.50\n"
              "[OSReport] remote 3\n[OSReport] held:\n[OSReport] 0010\n");
  }
  // Home on a listed remote ends the mode at once; records after it are not printed.
  put_u32(record(1) + ctl::kHome, 0x8000);
  {
    LogCapture log;
    EXPECT_EQ(video::input_test_step(&c, 0.016f), 0);
    EXPECT_EQ(log.text().find("remote 3"), std::string::npos);
  }
  // Home alone lists nothing and does not end it.
  put_u32(record(1) + ctl::kHeld, 0);
  // Record 1 is still connected and its Home word is still 0x8000. With nothing held it is not
  // listed, so the mode goes on.
  EXPECT_EQ(video::input_test_step(&c, 0.016f), 1);
}

// ---- GameCube controller ------------------------------------------------------------------
class GcPadTest : public RemoteInputTest {
 protected:
  // Two scratch areas in guest memory, 0x100 bytes apart, one for the status read from the pad and
  // one for the record made from it.
  static constexpr uint32_t kStatus = 0x80500000, kRec = 0x80500100;
  // Fills a whole pad status. The four sticks are consecutive signed bytes, and the next four
  // bytes get distinct numbers so that a shifted copy would be noticed.
  void status(uint16_t buttons, std::array<int8_t, 4> sticks, int8_t error = 0) {
    put_u16(kStatus + pad::status::kButtons, buttons);
    for (uint32_t k = 0; k < 4; ++k) put_u8(kStatus + pad::status::kStickX + k, uint8_t(sticks[k]));
    put_bytes(kStatus + pad::status::kTriggerL, {11, 12, 13, 14});
    put_u8(kStatus + pad::status::kError, uint8_t(error));
  }
};

// The limit is strict on both sides: 48 and -48 give no bit, 49 and -49 do. The ends -128 and 127
// are included because negating -128 would overflow a signed byte.
TEST_F(GcPadTest, DirectionBitsNeedMoreThan48) {
  struct Case {
    std::array<int8_t, 4> sticks;
    uint16_t want;
  } cases[] = {
      {{0, 0, 0, 0}, 0},
      {{-48, 48, -48, 48}, 0},
      {{-49, 0, 0, 0}, video::kGcDirStickLeft},
      {{49, 0, 0, 0}, video::kGcDirStickRight},
      {{0, -49, 0, 0}, video::kGcDirStickDown},
      {{0, 49, 0, 0}, video::kGcDirStickUp},
      {{0, 0, -128, 0}, video::kGcDirSubstickLeft},
      {{0, 0, 127, 0}, video::kGcDirSubstickRight},
      {{0, 0, 0, -49}, video::kGcDirSubstickDown},
      {{0, 0, 0, 49}, video::kGcDirSubstickUp},
      {{100, -100, 60, -60}, 0x8000 | 0x2000 | 0x0800 | 0x0200},
  };
  for (const Case& k : cases) {
    // The old directions are 0 after this, so every direction found now is also a new one and both
    // words must agree.
    put_bytes(kRec, std::vector<uint8_t>(gp::kSize, 0));
    status(0, k.sticks);
    video::gc_pad_status_process(&c, kStatus, kRec);
    EXPECT_EQ(R16(kRec + gp::kDirs), k.want) << int(k.sticks[0]) << " " << int(k.sticks[1]);
    EXPECT_EQ(R16(kRec + gp::kDirsSet), k.want);
  }
}

// Changes are worked out against the stored record before the new status replaces it. Old buttons
// 0x0301 and new 0x0110 share 0x0100, leaving 0x0010 as pressed and 0x0201 as released.
TEST_F(GcPadTest, EdgesDeltasAndTheCopy) {
  put_bytes(kRec, std::vector<uint8_t>(gp::kSize + 2, 0xEE));  // and the next record's start
  put_u16(kRec + gp::kHeld, 0x0301);
  // The stored direction word is deliberately not what the stored sticks would give: the substick
  // at -100, 127 has no bits here. As no substick bit shows up as cleared, the edges must come
  // from this word and not from the old stick values.
  put_u16(kRec + gp::kDirs, video::kGcDirStickLeft | video::kGcDirStickUp);
  put_bytes(kRec + gp::kStickX, {uint8_t(-60), 60, uint8_t(-100), 127});
  status(0x0110, {100, 60, 100, -128});
  video::gc_pad_status_process(&c, kStatus, kRec);
  EXPECT_EQ(R16(kRec + gp::kHeld), 0x0110u);
  EXPECT_EQ(R16(kRec + gp::kPressed), 0x0010u);
  EXPECT_EQ(R16(kRec + gp::kReleased), 0x0201u);
  const uint16_t dirs = video::kGcDirStickRight | video::kGcDirStickUp |
                        video::kGcDirSubstickRight | video::kGcDirSubstickDown;
  EXPECT_EQ(R16(kRec + gp::kDirs), dirs);
  // Stick up is in both the old and the new word, so it appears neither as set nor as cleared.
  EXPECT_EQ(R16(kRec + gp::kDirsSet),
            video::kGcDirStickRight | video::kGcDirSubstickRight | video::kGcDirSubstickDown);
  EXPECT_EQ(R16(kRec + gp::kDirsCleared), video::kGcDirStickLeft);
  // Each delta is new minus old: 100 - (-60) = 160 and -128 - 127 = -255. Neither fits a signed
  // byte, so the deltas are kept as 16-bit values.
  const int16_t want_deltas[4] = {160, 0, 200, -255};
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(int16_t(R16(kRec + gp::kStickDeltas + 2 * k)), want_deltas[k]) << k;
  // Nine bytes are copied in one run: four sticks, the four bytes 11 to 14 and the error code 0.
  EXPECT_EQ(get_bytes(kRec + gp::kStickX, 9),
            (std::vector<uint8_t>{100, 60, 100, 0x80, 11, 12, 13, 14, 0}));
  EXPECT_EQ(R8(kRec + 11), 0xEEu) << "byte 11 is not written";
  EXPECT_EQ(R16(kRec + gp::kSize), 0xEEEEu) << "the deltas end with the record";
}

// The status carries zero buttons and sticks, and copying them would look like a release of
// everything. Held buttons, directions and sticks must keep 0x5A, while the edges and deltas
// become 0 so that old changes are not acted on twice.
TEST_F(GcPadTest, ATransferWithoutNewDataZeroesTheChangesAndKeepsTheState) {
  put_bytes(kRec, std::vector<uint8_t>(gp::kSize + 2, 0x5A));  // and the next record's start
  status(0x0000, {0, 0, 0, 0}, kPadNoData);
  std::vector<uint8_t> want = get_bytes(kRec, gp::kSize + 2);
  // Each entry is the offset of a 16-bit field, so two bytes are cleared; 22 to 28 are the four
  // stick deltas.
  for (uint32_t f :
       {gp::kPressed, gp::kReleased, gp::kDirsSet, gp::kDirsCleared, 22u, 24u, 26u, 28u})
    want[f] = want[f + 1] = 0;
  video::gc_pad_status_process(&c, kStatus, kRec);
  EXPECT_EQ(get_bytes(kRec, gp::kSize + 2), want);
}

// A channel counts as present with error 0 or with no new data. Error -1 puts its mask into the
// reset, while -2 and 5 neither count nor reset: the last case has count 0 and resets channel 2
// alone.
TEST_F(GcPadTest, ReadCountsThePresentChannelsAndResetsTheMissingOnes) {
  // The masks come from a table in guest memory, with the highest bit for channel 0 and the next
  // lower one for each channel after it.
  put_words(video::kGcPadResetMasks, {1u << 31, 1u << 30, 1u << 29, 1u << 28});
  struct Case {
    std::array<int8_t, 4> errors;
    uint32_t want_count, want_mask;
  } cases[] = {
      {{0, -1, -1, -1}, 1, (1u << 30) | (1u << 29) | (1u << 28)},
      {{0, -3, 0, 0}, 4, 0},
      {{-2, -2, -1, 5}, 0, 1u << 29},
  };
  for (const Case& k : cases) {
    pad_reset();
    for (uint32_t n = 0; n < 4; ++n) {
      host_input_live().pad[n] = PadInput{};
      host_input_live().pad[n].error = k.errors[n];
      host_input_live().pad[n].buttons = uint16_t(0x100 << n);
    }
    // A wrong start value shows that the count is written on each read, even when it is 0.
    put_u32(video::kGcPadCount, 99);
    video::gc_pad_read(&c);
    EXPECT_EQ(R32(video::kGcPadCount), k.want_count);
    EXPECT_EQ(pad_state().reads, 1u);
    EXPECT_EQ(pad_state().clamps, 1u);
    // Several missing channels share one reset call with their masks combined, and no call is made
    // when none is missing.
    EXPECT_EQ(pad_state().resets, k.want_mask ? 1u : 0u);
    if (k.want_mask) {
      EXPECT_EQ(pad_state().last_reset_mask, k.want_mask);
    }
    for (uint32_t n = 0; n < 4; ++n) {
      const uint32_t rec = video::kGcPadRecords + gp::kSize * n;
      // With no new data the record keeps its former error code, so there is nothing from this
      // case to compare.
      if (k.errors[n] != kPadNoData) {
        EXPECT_EQ(RS8(rec + gp::kError), k.errors[n]) << "every channel is processed";
      }
      if (k.errors[n] == kPadOk) {
        EXPECT_EQ(R16(rec + gp::kHeld), uint16_t(0x100 << n));
      }
    }
  }
}
}  // namespace
