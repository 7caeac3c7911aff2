/*
 * Checks the game's side of the Home menu: the sound callback, cursor movement by buttons and
 * stick, set-up and resource loading, pausing the game, the menu loop and the ways out of it.
 * Set-up fills one object in guest memory, and the run and the loop then work on that object. The
 * run stops rumble, sound and the loader thread, lets the loop draw frames until the menu library
 * reports a result, and resumes afterwards. Fakes replace the neighbouring routines, and a
 * scripted library decides when the menu closes and with what result.
 */
#include "game/video/home_menu.h"

#include <bit>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/loader_thread.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/frame.h"
#include "game/video/frame_data.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "game/video/video_setup.h"
#include "runtime/boot_globals.h"
#include "runtime/mmio.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/home_menu/home_menu.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"
#include "tests/support/guest_test.h"

namespace {
namespace ho = video::home_menu_object;
namespace ks = kpad::status;
namespace cr = video::controller_record;

using Call = std::pair<std::string, std::vector<uint32_t>>;
constexpr uint32_t kObject = 0x80500000u, kMode = 0x80510000u, kScratch = 0x80520000u;
// A filler that none of the expected results equals, so a field still holding it was not written.
constexpr uint32_t kSentinel = 0xA5A5A5A5u;

// The address of a channel's buffer of status records. A channel that the menu may use has its
// status pointer set to this.
uint32_t kpad(uint32_t ch) {
  return video::kHomeMenuKpadBuffers + video::kHomeMenuKpadChannelSize * ch;
}
// The address of channel i's part inside the menu object. There are four, and chan(4) is used on
// purpose to look at the words just past them.
uint32_t chan(uint32_t i) { return kObject + ho::kChannels + ho::kChannelSize * i; }
// Turns the recorded GX calls into pairs of name and arguments that can be compared as a whole.
// Calls before index from are left out, so a test can look at the part after a known moment.
std::vector<Call> logged(size_t from = 0) {
  std::vector<Call> out;
  for (size_t i = from; i < gx_calls().size(); ++i)
    out.push_back({gx_calls()[i].name, gx_calls()[i].args});
  return out;
}

class HomeMenuTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
    put_f32(video::kImgHomeStep, 0.25f);
    put_f32(video::kImgHomeDiagonal, 0.125f);
    put_f32(video::kImgHomeOne, 1.0f);
    put_f32(video::kImgHomeLow, -1.0f);
    put_f32(video::kImgHomeFactor, 0.75f);
    put_f32(video::kImgHomeWideAdjust, 1.25f);
    put_f32(video::kImgHomeZero, 0.0f);
    put_f32(video::kImgHomeStickDivisor, 2.0f);
    put_f32(video::kImgHomeFbFactor, 0.5f);
    put_f32(video::kImgHomeTop, -228.0f);
    put_f32(video::kImgHomeBottom, 228.0f);
    put_f32(video::kImgHomeLeft, -304.0f);
    put_f32(video::kImgHomeRight, 304.0f);
    put_f32(video::kImgHomeFar, 500.0f);
    put_f32(video::kImgHomeWideLeft, -405.0f);
    put_f32(video::kImgHomeWideRight, 405.0f);
    put_f32(video::kImgHomeQuadWidth, 640.0f);
    put_f32(video::kImgHomeQuadHeight, 456.0f);
    put_u16(kMode + 4, 640);  // frame-buffer width
    put_u16(kMode + 8, 456);  // external frame-buffer height
    put_u32(kObject + ho::kRenderMode, kMode);
    // The loop tests do not go through home_menu_setup, so the fields that it would fill and the
    // loop needs are written here.
    put_f32(kObject + ho::kAdjustX, 1.0f);
    put_f32(kObject + ho::kAdjustY, 1.0f);
  }
};

// ---- The sound callback ---------------------------------------------------------------------
constexpr uint32_t kCases[22] = {
    0x80047100, 0x80047118, 0x80047134, 0x80047150, 0x8004716C, 0x80047188, 0x800471A4, 0x800471C0,
    0x800471DC, 0x800471F8, 0x80047214, 0x80047230, 0x8004724C, 0x80047268, 0x80047284, 0x800472A0,
    0x800472BC, 0x8004734C, 0x80047368, 0x80047384, 0x800473A0, 0x800473BC};
// The format each case uses, by case.
constexpr uint32_t kFormats[22] = {
    video::kHomeSound0,  video::kHomeSound1,  video::kHomeSound2,  video::kHomeSound2,
    video::kHomeSound4,  video::kHomeSound5,  video::kHomeSound6,  video::kHomeSound7,
    video::kHomeSound6,  video::kHomeSound9,  video::kHomeSound9,  video::kHomeSound11,
    video::kHomeSound11, video::kHomeSound13, video::kHomeSound9,  video::kHomeSound9,
    video::kHomeSound16, video::kHomeSound17, video::kHomeSound18, video::kHomeSound19,
    video::kHomeSound20, video::kHomeSound21};

class HomeSoundTest : public HomeMenuTest {
 protected:
  std::vector<std::string> played_;
  // Reads the name from guest memory during the call. The check then does not depend on what that
  // memory holds after the callback has returned.
  Fake play_{sound::sound_file_play, [this](Ctx* k) { played_.push_back(get_str(k->r[3])); }};
  Fake sleep_{os::OSSleepTicks};

  void SetUp() override {
    HomeMenuTest::SetUp();
    // The callback turns its wait from milliseconds into ticks with this word, so it has to be set
    // before case 16 runs.
    put_u32(boot::kBusClockWord, 243000000u);
    // The table gives the code address of each case, and the callback goes by those words. The
    // text of a format is made from the low 12 bits of its address, so the name played tells which
    // format was used. Cases that share a format write the same text twice.
    for (uint32_t i = 0; i < 22; ++i) {
      put_u32(video::kHomeMenuSoundCases + 4 * i, kCases[i]);
      put_str(kFormats[i], "sound-" + std::to_string(kFormats[i] & 0xFFF) + ".snd");
    }
  }
  int32_t callback(uint32_t event, uint32_t number) {
    return video::home_menu_sound_callback(&c, event, number);
  }
};

TEST_F(HomeSoundTest, EventFivePlaysTheFileOfEachCase) {
  for (uint32_t n = 0; n < 22; ++n) {
    played_.clear();
    EXPECT_EQ(callback(5, n), 1) << n;
    ASSERT_EQ(played_.size(), 1u) << n;
    EXPECT_EQ(played_[0], "sound-" + std::to_string(kFormats[n] & 0xFFF) + ".snd") << n;
    // The count is never cleared in the loop, so it stays 0 up to case 15 and 1 from case 16 on.
    EXPECT_EQ(sleep_.count(), n < 16 ? 0u : 1u) << "only case 16 sleeps";
    // The stack pointer must be back where it started, or a case has left its frame on the guest
    // stack.
    EXPECT_EQ(c.r[1], kTestStackTop);
  }
}

TEST_F(HomeSoundTest, TheTableWordPicksTheCaseNotTheNumber) {
  // Entry 3 now holds the address of case 21. Number 3 must therefore play the last sound, which
  // shows that the table in memory is read on each call.
  put_u32(video::kHomeMenuSoundCases + 4 * 3, kCases[21]);
  EXPECT_EQ(callback(5, 3), 1);
  EXPECT_EQ(
      played_,
      (std::vector<std::string>{"sound-" + std::to_string(video::kHomeSound21 & 0xFFF) + ".snd"}));
}

TEST_F(HomeSoundTest, OtherEventsAndNumbersPlayNothing) {
  // Events other than 5 return 0. Event 5 returns 1 even if its number has no case. 0xFFFFFFFF is
  // beyond the last case, 21, and must not be taken as an index of -1.
  struct Case {
    uint32_t event, number;
    int32_t want;
  } cases[] = {{0, 0, 0},  {4, 1, 0},          {6, 1, 0},   {0xFFFFFFFF, 1, 0},
               {5, 22, 1}, {5, 0xFFFFFFFF, 1}, {5, 1000, 1}};
  for (const Case& k : cases) EXPECT_EQ(callback(k.event, k.number), k.want) << k.event;
  EXPECT_TRUE(played_.empty());
}

TEST_F(HomeSoundTest, ReconnectionSoundWaitsThenForgetsTheRemotes) {
  for (uint32_t i = 0; i < 4; ++i) {
    put_u32(video::kRemoteLowBatteryFlags + 4 * i, 1);
    put_u32(video::kControllerRecords + cr::kSize * i + cr::kConnected, 1);
    put_u32(video::kControllerRecords + cr::kSize * i + cr::kHeld, 0x77);
  }
  // The words past the four flags and the four records stay.
  put_u32(video::kRemoteLowBatteryFlags + 16, 1);
  put_u32(video::kControllerRecords + cr::kSize * 4 + cr::kConnected, 1);
  bool cleared_before_play = false;
  // Replaces the fixture's fake within this test in order to look at the first record at the
  // moment the sound starts. The connection flags must be gone by then, not just by the time the
  // callback returns.
  Fake play(sound::sound_file_play, [&](Ctx* k) {
    played_.push_back(get_str(k->r[3]));
    cleared_before_play = R32(video::kControllerRecords + cr::kConnected) == 0;
  });
  EXPECT_EQ(callback(5, 16), 1);
  ASSERT_EQ(sleep_.count(), 1u);
  // 800 ms at the bus clock's timer rate (243 MHz / 4 = 60,750 ticks per ms), r3:r4.
  EXPECT_EQ(sleep_.call(0).arg(0), 0u);
  // 800 x 60,750 = 48,600,000 ticks, which fits in the low word and leaves the high word 0.
  EXPECT_EQ(sleep_.call(0).arg(1), 800u * 60750u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(R32(video::kRemoteLowBatteryFlags + 4 * i), 0u);
    EXPECT_EQ(R32(video::kControllerRecords + cr::kSize * i + cr::kConnected), 0u);
    // Only the connection word of a record is cleared; the buttons held stay as they were.
    EXPECT_EQ(R32(video::kControllerRecords + cr::kSize * i + cr::kHeld), 0x77u);
  }
  EXPECT_EQ(R32(video::kRemoteLowBatteryFlags + 16), 1u);
  EXPECT_EQ(R32(video::kControllerRecords + cr::kSize * 4 + cr::kConnected), 1u);
  EXPECT_TRUE(cleared_before_play);
  EXPECT_EQ(played_.size(), 1u);
}

TEST_F(HomeSoundTest, AWordOfNoCaseIsCalled) {
  constexpr uint32_t kElsewhere = 0x817E0000u;
  Fake other(kElsewhere, [](Ctx* k) { k->r[3] = 77; });
  // This word matches none of the known cases, so it is treated as a function address. The
  // function gets the event and the number unchanged, and what it leaves in r3 becomes the
  // callback's result.
  put_u32(video::kHomeMenuSoundCases + 4 * 7, kElsewhere);
  EXPECT_EQ(callback(5, 7), 77);
  ASSERT_EQ(other.count(), 1u);
  EXPECT_EQ(other.call(0).arg(0), 5u);
  EXPECT_EQ(other.call(0).arg(1), 7u);
  EXPECT_TRUE(played_.empty());
  EXPECT_EQ(c.r[1], kTestStackTop);
}

// ---- Cursor moves ---------------------------------------------------------------------------
TEST_F(HomeMenuTest, DirectionButtonsMoveTheCursorAndClamp) {
  // 0x0001 and 0x4000 move y down and up in value, 0x0002 and 0x8000 do the same for x. One
  // direction moves by 0.25; two neighbouring ones move both axes by 0.125. Opposite directions
  // together, as in 0x4001, match no move, so the result is 0 and the position is left alone.
  // 0x3FF1 reduces to 0x0001 under the mask 0xC003. Clamping follows the step: 0.9 + 0.25 = 1.15
  // becomes 1.
  struct Case {
    uint32_t buttons;
    float x, y;
    uint32_t want;
    float want_x, want_y;
  } cases[] = {
      {0x0001, 0.0f, 0.0f, 1, 0.0f, -0.25f},     {0x0002, 0.0f, 0.0f, 1, -0.25f, 0.0f},
      {0x0003, 0.0f, 0.0f, 1, -0.125f, -0.125f}, {0x4000, 0.0f, 0.0f, 1, 0.0f, 0.25f},
      {0x4002, 0.0f, 0.0f, 1, -0.125f, 0.125f},  {0x8000, 0.0f, 0.0f, 1, 0.25f, 0.0f},
      {0x8001, 0.0f, 0.0f, 1, 0.125f, -0.125f},  {0xC000, 0.0f, 0.0f, 1, 0.125f, 0.125f},
      {0x3FF1, 0.0f, 0.0f, 1, 0.0f, -0.25f},  // only bits 0xC003 count
      {0x4001, 0.5f, 0.5f, 0, 0.5f, 0.5f},    // no move
      {0xC003, 0.5f, 0.5f, 0, 0.5f, 0.5f},       {0x0000, 0.5f, 0.5f, 0, 0.5f, 0.5f},
      {0x8000, 0.9f, 0.0f, 1, 1.0f, 0.0f},       // clamped at the upper bound
      {0x0003, -0.95f, -0.9f, 1, -1.0f, -1.0f},  // and the lower
      {0x8000, 0.0f, 3.0f, 1, 0.25f, 1.0f},      // both coordinates are clamped
  };
  for (const Case& k : cases) {
    put_floats(kScratch, {k.x, k.y});
    EXPECT_EQ(video::home_menu_pad_cursor_step(&c, k.buttons, kScratch), k.want) << k.buttons;
    EXPECT_EQ(RF32(kScratch), k.want_x) << std::hex << k.buttons;
    EXPECT_EQ(RF32(kScratch + 4), k.want_y) << std::hex << k.buttons;
  }
  // A coordinate equal to a bound is kept as it is: a zero keeps its sign against the other
  // zero as the bound (an Up press moves y only; x is clamped and stored again).
  struct Bound {
    float lo, hi, x;
    uint32_t want_x_bits;
  } bounds[] = {
      {0.0f, 1.0f, -0.0f, f32_bits(-0.0f)},  // -0 at a lower bound of +0
      {-1.0f, -0.0f, 0.0f, 0x00000000u},     // +0 at an upper bound of -0
  };
  for (const Bound& b : bounds) {
    put_f32(video::kImgHomeLow, b.lo);
    put_f32(video::kImgHomeOne, b.hi);
    put_floats(kScratch, {b.x, 0.0f});
    EXPECT_EQ(video::home_menu_pad_cursor_step(&c, 0x4000, kScratch), 1u);
    // Compared as words, because a float comparison would treat -0.0 and +0.0 as equal and miss
    // the difference.
    EXPECT_EQ(R32(kScratch), b.want_x_bits) << b.lo << " " << b.hi;
  }
}

// ---- Set-up and resources -------------------------------------------------------------------
TEST_F(HomeMenuTest, SetupFillsTheObjectAndCreatesTheMenu) {
  // With the whole object filled, the checks can tell fields that set-up writes as zero from those
  // it leaves alone.
  for (uint32_t off = 0; off < ho::kSize; off += 4) put_u32(kObject + off, kSentinel);
  // The three globals start out nonzero so that their reset can be seen. In particular the menu
  // must not be allowed yet when set-up has finished.
  put_u8(video::kHomeMenuWidescreen, 1);
  put_u32(video::kHomeMenuActive, 1);
  put_u32(video::kHomeMenuAllowed, 1);
  Fake load(video::home_menu_load_resources);
  Fake alloc(sys::mem_alloc_align32);
  alloc.returns(0x90100000u);
  // Set-up also loads four of the processor's quantisation registers. Each gets the same number in
  // its upper and lower half, from 4 in register 2 to 7 in register 5; starting from 0 shows that
  // they were written.
  c.gqr[2] = c.gqr[3] = c.gqr[4] = c.gqr[5] = 0;
  EXPECT_EQ(video::home_menu_setup(&c, kObject, kMode), kObject);
  EXPECT_EQ(c.gqr[2], 0x00040004u);
  EXPECT_EQ(c.gqr[3], 0x00050005u);
  EXPECT_EQ(c.gqr[4], 0x00060006u);
  EXPECT_EQ(c.gqr[5], 0x00070007u);
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), kObject);
  // Set-up passes the object twice, so the resource pointers and the buffers to keep end up in the
  // same object. The loading tests below use two different ones.
  EXPECT_EQ(load.call(0).arg(1), kObject);
  ASSERT_EQ(alloc.count(), 1u);
  EXPECT_EQ(alloc.call(0).arg(0), 0x80000u);
  EXPECT_EQ(alloc.call(0).arg(1), 14u);
  EXPECT_EQ(R32(kObject + ho::kWork), 0x90100000u);
  EXPECT_EQ(R32(kObject + ho::kWorkSize), 0x80000u);
  EXPECT_EQ(R32(kObject + ho::kSetupZeroB), 0u);
  EXPECT_EQ(R32(kObject + ho::kThree), 3u);
  EXPECT_EQ(R32(kObject + ho::kSetupZeroA), 0u);
  // The console answers 4:3.
  EXPECT_EQ(RF32(kObject + ho::kAdjustX), 1.0f);
  EXPECT_EQ(RF32(kObject + ho::kAdjustY), 1.0f);
  EXPECT_EQ(RF32(kObject + ho::kFactor), 0.75f);
  EXPECT_EQ(R32(kObject + ho::kRenderMode), kMode);
  EXPECT_EQ(R8(video::kHomeMenuWidescreen), 0u);
  EXPECT_EQ(R32(video::kHomeMenuActive), 0u);
  EXPECT_EQ(R32(video::kHomeMenuAllowed), 0u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(RF32(chan(i) + ho::kChannelX), 0.0f);
    EXPECT_EQ(RF32(chan(i) + ho::kChannelY), 0.0f);
    EXPECT_EQ(R32(chan(i) + ho::kChannelType), 0u);
    // The status pointer belongs to the loop, which writes it anew from the probe result, so
    // set-up can leave it undefined.
    EXPECT_EQ(R32(chan(i) + ho::kChannelStatus), kSentinel) << "not written at set-up";
  }
  EXPECT_EQ(R32(kObject + 32), kSentinel);
  for (uint32_t f : {ho::kChannelX, ho::kChannelY, ho::kChannelType})  // past the four channels
    EXPECT_EQ(R32(chan(4) + f), kSentinel) << f;
  // The library was created from the object as it stood.
  const HomeMenuState& m = home_menu_state();
  // The library's copy of the settings has to match the finished object. Creating it before the
  // work area or the factor was stored would give it old values.
  EXPECT_EQ(m.creates, 1u);
  EXPECT_EQ(m.setup.object, kObject);
  EXPECT_EQ(m.setup.work, 0x90100000u);
  EXPECT_EQ(m.setup.work_size, 0x80000u);
  EXPECT_EQ(m.setup.render_mode, kMode);
  EXPECT_EQ(m.setup.factor, 0.75f);
}

class HomeResourcesTest : public HomeMenuTest {
 protected:
  std::vector<std::string> paths_;
  std::map<uint32_t, uint32_t> missing_;  // handles answered 0 by file number
  // The file number is the count of paths so far, so file 1 gets handle 0x80600100 and file 4 gets
  // 0x80600400. The path is taken out of r3 before the handle overwrites it. A file number listed
  // in missing_ gets handle 0, and the number mapped to it plays no part.
  Fake open_{sys::file_open_async_mode, [this](Ctx* k) {
               paths_.push_back(get_str(k->r[3]));
               const uint32_t n = uint32_t(paths_.size());
               k->r[3] = missing_.count(n) ? 0 : 0x80600000u + 0x100 * n;
               categories_.push_back(k->r[5]);
             }};
  Fake wait_{sys::file_wait};
  // Each answer is computed from the handle, so a stored value shows both which call and which
  // file it came from: 0x10000 more for the data, 0x20000 more for the detached buffer. The size
  // of file 4 comes to 0x400 + 0x2000 = 0x2400.
  Fake data_{sys::file_get_data, [](Ctx* k) { k->r[3] = k->r[3] + 0x10000; }};
  Fake size_{sys::file_get_size, [](Ctx* k) { k->r[3] = (k->r[3] & 0xFFF) + 0x2000; }};
  Fake scan_{sys::file_scan, [](Ctx* k) { k->r[3] = k->r[3] + 0x20000; }};
  // Declared after open_, whose body uses it. That is in order because the body first runs inside
  // a test, when all members exist.
  std::vector<uint32_t> categories_;

  void SetUp() override {
    HomeMenuTest::SetUp();
    // Eleven characters and the closing zero make exactly the twelve bytes that the loader copies.
    put_str(video::kHomeMenuBaseString, "/HBM/base.x");
    const uint32_t lang[7] = {video::kHomeMenuFile1Lang0, video::kHomeMenuFile1Lang1,
                              video::kHomeMenuFile1Lang2, video::kHomeMenuFile1Lang3,
                              video::kHomeMenuFile1Lang4, video::kHomeMenuFile1Lang5,
                              video::kHomeMenuFile1Lang6};
    for (uint32_t i = 0; i < 7; ++i) put_str(lang[i], "%s/lang" + std::to_string(i) + ".arc");
    put_str(video::kHomeMenuFile2Format, "%s/2.arc");
    put_str(video::kHomeMenuFile3Format, "%s/3.arc");
    put_str(video::kHomeMenuFile4Format, "%s/4.snd");
  }
};

TEST_F(HomeResourcesTest, LoadsTheFourFilesInTheSystemLanguage) {
  struct Case {
    uint32_t language, want_language;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},   {4, 4},
               {5, 5}, {6, 6}, {7, 0}, {255, 0}, {0x101, 1}};  // the language is a byte
  for (const Case& k : cases) {
    // The handles are numbered from the length of this list. Without clearing it, the second case
    // would start at 0x80600500 and the comparisons below would fail.
    paths_.clear();
    categories_.clear();
    fake_call_order().clear();
    Fake language(sc::SCGetLanguage);
    language.returns(k.language);
    // An address apart from kObject separates the two arguments: the data pointers belong to the
    // first, the buffers to keep to the second.
    constexpr uint32_t kKept = 0x80540000u;
    const size_t sizes = size_.count();
    video::home_menu_load_resources(&c, kObject, kKept);
    SCOPED_TRACE(k.language);
    // Languages 0 to 6 have a file of their own, and 7 and 255 fall back to 0. 0x101 is cut to its
    // low byte first, which gives language 1 and not the fallback.
    EXPECT_EQ(R32(kObject + ho::kLanguage), k.want_language);
    EXPECT_EQ(paths_, (std::vector<std::string>{
                          "/HBM/base.x/lang" + std::to_string(k.want_language) + ".arc",
                          "/HBM/base.x/2.arc", "/HBM/base.x/3.arc", "/HBM/base.x/4.snd"}));
    EXPECT_EQ(categories_, (std::vector<uint32_t>{15, 15, 15, 15}));
    for (uint32_t j = 0; j < 4; ++j) {
      const uint32_t handle = 0x80600000u + 0x100 * (j + 1);
      EXPECT_EQ(R32(kObject + ho::kResources + 4 * j), handle + 0x10000) << j;
      EXPECT_EQ(R32(kKept + ho::kKeptBuffers + 4 * j), handle + 0x20000) << j;
    }
    EXPECT_EQ(R32(kObject + ho::kResource4Size), 0x2400u) << "the size of file 4";
    EXPECT_EQ(size_.count() - sizes, 1u) << "only file 4's size is asked";
    EXPECT_EQ(R32(kObject + ho::kSoundCallback), video::home_menu_sound_callback.addr);
    // Per file: open, wait, data, (size for file 4), detach.
    std::vector<uint32_t> want;
    for (uint32_t j = 0; j < 4; ++j) {
      want.insert(want.end(), {sys::file_open_async_mode, sys::file_wait, sys::file_get_data});
      if (j == 3) want.push_back(sys::file_get_size);
      want.push_back(sys::file_scan);
    }
    // The language is asked for once, before the first file, since it chooses that file's name.
    // The other three files have one version for all languages.
    want.insert(want.begin(), sc::SCGetLanguage);
    EXPECT_EQ(fake_call_order(), want);
    EXPECT_EQ(c.r[1], kTestStackTop);
  }
}

TEST_F(HomeResourcesTest, AFileThatCannotBeOpenedGivesZeros) {
  // Files 2 and 4 get handle 0. For them the wait, the data, the size and the detach are all
  // skipped and zeros stored, while files 1 and 3 load as usual.
  missing_[2] = 0;
  missing_[4] = 0;
  put_u32(kObject + ho::kResources + 4, kSentinel);
  put_u32(kObject + ho::kResource4Size, kSentinel);
  video::home_menu_load_resources(&c, kObject, kObject);
  EXPECT_EQ(wait_.count(), 2u);
  EXPECT_EQ(data_.count(), 2u);
  EXPECT_EQ(scan_.count(), 2u);
  EXPECT_EQ(size_.count(), 0u);
  EXPECT_EQ(R32(kObject + ho::kResources + 0), 0x80610100u);
  EXPECT_EQ(R32(kObject + ho::kResources + 4), 0u);
  EXPECT_EQ(R32(kObject + ho::kKeptBuffers + 4), 0u);
  EXPECT_EQ(R32(kObject + ho::kResources + 8), 0x80610300u);
  EXPECT_EQ(R32(kObject + ho::kResources + 12), 0u);
  EXPECT_EQ(R32(kObject + ho::kResource4Size), 0u);
  EXPECT_EQ(R32(kObject + ho::kKeptBuffers + 12), 0u);
}

TEST_F(HomeResourcesTest, TheBaseNameIsCopiedAsTwelveBytes) {
  // A name longer than its twelve bytes: the copy ends there, on the frame's zero bytes.
  put_str(video::kHomeMenuBaseString, "/HBM/base.xYZW");
  // The byte after the copied name is not written by the copy, so it must already be zero for the
  // string to end there. Clearing the stack area beforehand makes the result certain: the first
  // twelve bytes are "/HBM/base.xY".
  for (uint32_t a = kTestStackTop - 0x400; a < kTestStackTop; a += 4) put_u32(a, 0);
  video::home_menu_load_resources(&c, kObject, kObject);
  ASSERT_EQ(paths_.size(), 4u);
  EXPECT_EQ(paths_[1], "/HBM/base.xY/2.arc");
}

// ---- The run ----------------------------------------------------------------------------------
class HomeRunTest : public HomeMenuTest {
 protected:
  Fake rumble_{video::remote_rumble_stop}, pause_{sound::sound_pause_all};
  Fake resume_{sound::sound_resume_all};
  // Values that the run cannot produce, so a test notices if the loop was never reached.
  int32_t suspend_in_loop_ = -99;
  uint32_t active_in_loop_ = 99;
  // Takes the place of the loop and notes the state while the menu is open. The suspend count and
  // the active flag are back to their old values afterwards and could not be checked then.
  Fake loop_{video::home_menu_loop, [this](Ctx*) {
               suspend_in_loop_ = RS32(flow::kLoaderThreadRecord + os::thread::kSuspend);
               active_in_loop_ = R32(video::kHomeMenuActive);
             }};

  void SetUp() override {
    HomeMenuTest::SetUp();
    put_u32(video::kHomeMenuAllowed, 1);
    for (uint32_t i = 0; i < 4; ++i) {
      put_u32(video::kControllerRecords + cr::kSize * i + cr::kHome, 0x8000);
      put_u32(video::kControllerRecords + cr::kSize * i + cr::kHeld, 0x5);
    }
  }
};

TEST_F(HomeRunTest, DoesNothingBeforeTheFrontEndAllowsItOrWhileOpen) {
  // The menu opens only if it is allowed and not already active. Any nonzero active word counts as
  // open, and the run must leave that word as it found it.
  struct Case {
    uint32_t allowed, active;
  } cases[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0xFFFFFFFF}};
  for (const Case& k : cases) {
    put_u32(video::kHomeMenuAllowed, k.allowed);
    put_u32(video::kHomeMenuActive, k.active);
    video::home_menu_run(&c, kObject);
    EXPECT_EQ(R32(video::kHomeMenuActive), k.active);
  }
  EXPECT_EQ(rumble_.count() + pause_.count() + loop_.count() + resume_.count(), 0u);
  EXPECT_EQ(home_menu_state().begins, 0u);
  // The Home press survives a refused run; clearing it is part of a run that really opened the
  // menu.
  EXPECT_EQ(R32(video::kControllerRecords + cr::kHome), 0x8000u);
}

TEST_F(HomeRunTest, PausesTheGameAroundTheMenuAndUndoesIt) {
  // The three mixer settings are 16 bits wide but are saved as full words, so each lands in a word
  // of its own with a zero upper half.
  home_menu_console().mixer = {0x1234, 0xABCD, 0xFFFF};
  put_u32(kObject + ho::kMixer + 12, 0xEEEEEEEE);  // the word past the three settings
  fake_call_order().clear();
  video::home_menu_run(&c, kObject);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{video::remote_rumble_stop, sound::sound_pause_all,
                                   video::home_menu_loop, sound::sound_resume_all}));
  EXPECT_EQ(loop_.call(0).arg(0), kObject);
  EXPECT_EQ(active_in_loop_, 1u);
  // Cleared by the run itself, as the loop is a fake here. A flag left at 1 would refuse the next
  // opening.
  EXPECT_EQ(R32(video::kHomeMenuActive), 0u);
  EXPECT_EQ(R32(kObject + ho::kMixer + 0), 0x1234u);
  EXPECT_EQ(R32(kObject + ho::kMixer + 4), 0xABCDu);
  EXPECT_EQ(R32(kObject + ho::kMixer + 8), 0xFFFFu);
  EXPECT_EQ(R32(kObject + ho::kMixer + 12), 0xEEEEEEEEu);
  EXPECT_EQ(home_menu_state().begins, 1u);
  EXPECT_EQ(home_menu_state().adjust, 1);
  // Players 0 and 1 lose their Home press; the other records are not the game's players.
  EXPECT_EQ(R32(video::kControllerRecords + cr::kHome), 0u);
  EXPECT_EQ(R32(video::kControllerRecords + cr::kSize + cr::kHome), 0u);
  EXPECT_EQ(R32(video::kControllerRecords + 2 * cr::kSize + cr::kHome), 0x8000u);
  EXPECT_EQ(R32(video::kControllerRecords + 3 * cr::kSize + cr::kHome), 0x8000u);
  EXPECT_EQ(R32(video::kControllerRecords + cr::kHeld), 0x5u);
}

TEST_F(HomeRunTest, SuspendsTheLoaderThreadOnlyWhileItLives) {
  // No thread in the record: it counts as ended and is neither suspended nor resumed.
  video::home_menu_run(&c, kObject);
  EXPECT_EQ(suspend_in_loop_, 0);
  EXPECT_EQ(RS32(flow::kLoaderThreadRecord + os::thread::kSuspend), 0);

  // A live loader (created suspended once): suspended once more for the menu, then resumed.
  ASSERT_EQ(hle_OSCreateThread(&c, flow::kLoaderThreadRecord, 0x817E0100u, 0, 0x81600000u,
                               flow::kLoaderStackSize, 20, 0),
            1u);
  ASSERT_EQ(RS32(flow::kLoaderThreadRecord + os::thread::kSuspend), 1);
  video::home_menu_run(&c, kObject);
  // The suspend count is raised and lowered by one rather than set. A loader that was already
  // suspended goes from 1 to 2 and back to 1, so closing the menu does not start it by accident.
  EXPECT_EQ(suspend_in_loop_, 2);
  EXPECT_EQ(RS32(flow::kLoaderThreadRecord + os::thread::kSuspend), 1);
}

TEST_F(HomeRunTest, AMenuServedOnTheLoaderThreadDoesNotSuspendIt) {
  constexpr uint32_t kEntry = 0x817E0100u;
  uint32_t ran_on = 0;
  Fake entry(kEntry, [&](Ctx* k) {
    ran_on = hle_OSGetCurrentThread();
    // The menu is run with the context of the loader thread, k, not with the test's own. If the
    // run suspended the current thread it would stop itself and the loop would never be reached.
    video::home_menu_run(k, kObject);
  });
  ASSERT_EQ(hle_OSCreateThread(&c, flow::kLoaderThreadRecord, kEntry, 0, 0x81600000u,
                               flow::kLoaderStackSize, 10, 0),
            1u);
  hle_OSResumeThread(&c, flow::kLoaderThreadRecord);  // higher priority: runs at once
  EXPECT_EQ(ran_on, flow::kLoaderThreadRecord);
  EXPECT_EQ(loop_.count(), 1u) << "the menu ran";
  EXPECT_EQ(suspend_in_loop_, 0);
  EXPECT_EQ(R32(video::kHomeMenuActive), 0u);
}

// ---- The menu loop ----------------------------------------------------------------------------
class HomeLoopTest : public HomeMenuTest {
 protected:
  Fake begin_{video::frame_begin}, end_{video::frame_end};
  Fake gx_init_{video::video_gx_init}, input_{video::input_update};
  Fake black_{video::home_menu_black_quad_draw};
  Fake screen_{vi::vi_set_black_screen}, flush_{vi::VIFlush}, retrace_{vi::VIWaitForRetrace};
  Fake reset_{os::os_reset_to_system}, restart_{os::os_hot_restart};

  void SetUp() override {
    HomeMenuTest::SetUp();
    hle_home_menu_create(kObject);
    hle_home_menu_begin();
    // Nonzero offsets make it visible that the loop sets them to 0 for the menu frames.
    put_u32(video::kViewOffsetX, 5);
    put_u32(video::kViewOffsetY, 6);
  }
  // A status record for channel i, newest first.
  static std::vector<uint8_t> record(float px, float py, int8_t valid, uint32_t buttons, float sx,
                                     float sy) {
    std::vector<uint8_t> r(ks::kSize, 0);
    auto put32 = [&](uint32_t off, uint32_t v) {
      // Guest memory is big-endian, so the highest byte goes first: for byte 0 the word is shifted
      // down by 24 bits, for byte 3 by 0.
      for (int b = 0; b < 4; ++b) r[off + b] = uint8_t(v >> (24 - 8 * b));
    };
    put32(ks::kPointerX, f32_bits(px));
    put32(ks::kPointerY, f32_bits(py));
    r[ks::kDeviceType] = 2;
    r[ks::kError] = 0;
    r[ks::kPointerValid] = uint8_t(valid);
    put32(ks::kExtButtons, buttons);
    put32(ks::kExtStickX, f32_bits(sx));
    put32(ks::kExtStickY, f32_bits(sy));
    return r;
  }
  // Starts the library afresh and runs the loop once. The menu stays open for open_updates updates
  // and closes at the next one: run(2) gives three updates and two drawn frames, run(0) gives one
  // update and no menu frame.
  void run(uint32_t open_updates, int32_t result = kHomeMenuBackToGame) {
    HomeMenuScript s;
    s.open_updates = open_updates;
    s.result = result;
    home_menu_script(s);
    hle_home_menu_begin();
    video::home_menu_loop(&c, kObject);
  }
};

TEST_F(HomeLoopTest, ProbeResultsDecideWhichChannelsTheMenuSees) {
  // Results 0, -2, -3, -4 and -7 give the channel its status pointer; the other values tried give
  // 0. With -2 the record is emptied as well, so the channel is listed but has no input.
  struct Case {
    int32_t probe;
    bool want_status;
    bool want_emptied;
  } cases[] = {{0, true, false},   {-1, false, false}, {-2, true, true},    {-3, true, false},
               {-4, true, false},  {-5, false, false}, {-6, false, false},  {-7, true, false},
               {-8, false, false}, {1, false, false},  {-100, false, false}};
  for (const Case& k : cases) {
    HomeMenuConsole& con = home_menu_console();
    con.probe = {k.probe, -1, -1, -1};
    con.device_type = {3, 0, 0, 0};
    con.records = {4, 0, 0, 0};
    con.record_bytes[0] = record(0.5f, -0.5f, 1, 0, 0.0f, 0.0f);
    con.record_bytes[0][ks::kError] = 9;
    // A marker in the last byte shows whether clearing reaches the end of the record, and the
    // extra byte after it shows whether it goes too far.
    if (k.want_emptied) con.record_bytes[0][ks::kSize - 1] = 0x77;  // emptied up to its last byte
    con.record_bytes[0].push_back(0x5A);  // the next record's first byte: never emptied
    // Without the filler, a status that was never written could pass for one that was set to 0.
    put_u32(chan(0) + ho::kChannelStatus, kSentinel);
    run(0);
    SCOPED_TRACE(k.probe);
    EXPECT_EQ(RS32(kObject + ho::kProbe), k.probe);
    EXPECT_EQ(R32(kObject + ho::kDeviceType), 3u);
    EXPECT_EQ(R32(chan(0) + ho::kChannelType), 3u);
    EXPECT_EQ(RS32(kObject + ho::kRecordCount), 4);
    EXPECT_EQ(R32(chan(0) + ho::kChannelStatus), k.want_status ? kpad(0) : 0u);
    if (k.want_emptied) {
      for (uint32_t b = 0; b < ks::kSize; ++b) {
        // The device type, 2, and the error, 9, outlast the clearing; the remaining bytes must be
        // 0.
        const uint8_t want = b == ks::kDeviceType ? 2 : b == ks::kError ? 9 : 0;
        EXPECT_EQ(R8(kpad(0) + b), want) << b;
      }
      EXPECT_EQ(R8(kpad(0) + ks::kSize), 0x5Au);
      // The validity byte was cleared along with the rest, so the pointer's 0.5 is not used and
      // the cursor stays at 0.
      EXPECT_EQ(RF32(chan(0) + ho::kChannelX), 0.0f) << "an emptied record has no pointer";
    } else if (k.want_status) {
      EXPECT_EQ(RF32(chan(0) + ho::kChannelX), 0.5f) << "the pointer places the cursor";
      EXPECT_EQ(RF32(chan(0) + ho::kChannelY), -0.5f);
    }
    EXPECT_EQ(R32(chan(1) + ho::kChannelStatus), 0u);
    // The object is kept from case to case, so the cursor goes back to the origin. Otherwise a
    // later case could pass with the position of an earlier one.
    put_floats(chan(0) + ho::kChannelX, {0.0f, 0.0f});
  }
  // The controller data the library got in its one update of each run.
  EXPECT_EQ(home_menu_state().frames.back()[0].status, 0u);
  EXPECT_EQ(home_menu_state().frames.back()[0].type, 3u);
}

TEST_F(HomeLoopTest, ButtonsOrTheStickTakeThePointersPlace) {
  // Stick y is subtracted, as it points up while the cursor's y grows downwards. For a stick of 10
  // the half, 5, is clamped to 1: x becomes 0.1 + 1 = 1.1 and is clamped to 1, y becomes 0.2 - 1 =
  // -0.8. In the last case the button takes 0.25 off y and the stick then adds 0.2 / 2 = 0.1 to x.
  struct Case {
    uint32_t buttons;
    float sx, sy;
    int8_t valid;
    float want_x, want_y;
    uint32_t want_moved;
  } cases[] = {
      {0, 0.0f, 0.0f, 1, 0.5f, -0.5f, 0},  // the pointer decides
      {0, 0.0f, 0.0f, 0, 0.1f, 0.2f, 0},   // an invalid pointer leaves the cursor
      {0, 0.0f, 0.0f, -1, 0.1f, 0.2f, 0},  // so does a negative validity byte
      // Buttons move it and the pointer is ignored.
      {0x8000, 0.0f, 0.0f, 1, 0.1f + 0.25f, 0.2f, 1},
      // The stick / 2: x + 0.25, y - (-0.25); one axis off rest is enough.
      {0, 0.5f, -0.5f, 1, 0.1f + 0.25f, 0.2f + 0.25f, 1},
      {0, 0.5f, 0.0f, 1, 0.1f + 0.25f, 0.2f, 1},
      {0, 0.0f, -0.5f, 1, 0.1f, 0.2f + 0.25f, 1},
      // The stick is clamped (to 1), then the cursor.
      {0, 10.0f, 10.0f, 1, 1.0f, 0.2f - 1.0f, 1},
      // Buttons first, then the stick.
      {0x0001, 0.2f, 0.0f, 1, 0.1f + 0.1f, 0.2f - 0.25f, 1},
  };
  for (const Case& k : cases) {
    HomeMenuConsole& con = home_menu_console();
    con.probe = {0, -1, -1, -1};
    con.records = {1, 0, 0, 0};
    con.record_bytes[0] = record(0.5f, -0.5f, k.valid, k.buttons, k.sx, k.sy);
    // Every case starts from (0.1, 0.2), because the loop moves the cursor already stored in the
    // object instead of starting from the centre.
    put_floats(chan(0) + ho::kChannelX, {0.1f, 0.2f});
    run(0);
    SCOPED_TRACE(k.buttons);
    EXPECT_EQ(RF32(chan(0) + ho::kChannelX), k.want_x) << k.sx;
    EXPECT_EQ(RF32(chan(0) + ho::kChannelY), k.want_y) << k.sy;
    // The flag says whether buttons or the stick moved the cursor in this pass; with a pointer
    // alone it is 0.
    EXPECT_EQ(R32(kObject + ho::kPadMoved), k.want_moved);
  }
}

TEST_F(HomeLoopTest, TheLastChannelsCursorIsPlaced) {
  HomeMenuConsole& con = home_menu_console();
  con.probe = {-1, -1, -1, 0};
  con.device_type = {0, 0, 0, 3};
  con.records = {0, 0, 0, 2};
  con.record_bytes[3] = record(0.7f, -0.7f, 1, 0, 0.0f, 0.0f);
  // ((p x width) x factor) x adjust, each product rounded: operands for which another grouping
  // or a product left in double rounds apart.
  put_f32(video::kImgHomeFbFactor, 0.3f);
  put_f32(kObject + ho::kAdjustX, 0.8f);
  put_f32(kObject + ho::kAdjustY, 0.9f);
  run(2);
  // Cursor positions are pairs of floats, 8 bytes per channel, so channel 3 is at +24. The words
  // are about 107.52 and -86.184 and are compared as bits, because a difference in rounding
  // affects only the last places.
  EXPECT_EQ(R32(kObject + ho::kCursors + 8 * 3), 0x42D70A3Fu);      // 0.7 x 640 x 0.3 x 0.8
  EXPECT_EQ(R32(kObject + ho::kCursors + 8 * 3 + 4), 0xC2AC5E34u);  // -0.7 x 456 x 0.3 x 0.9
}

TEST_F(HomeLoopTest, OpenFramesDrawTheMenuOverThePausedGame) {
  HomeMenuConsole& con = home_menu_console();
  con.probe = {0, 0, -3, -1};
  con.records = {2, 0, 1, 0};
  con.record_bytes[0] = record(0.5f, -0.25f, 1, 0, 0.0f, 0.0f);
  con.record_bytes[2] = record(-1.0f, 1.0f, 1, 0, 0.0f, 0.0f);
  put_f32(kObject + ho::kAdjustX, 0.8f);
  put_f32(kObject + ho::kAdjustY, 1.0f);
  // The old positions serve as markers: a channel that the loop does not place must still show 7.
  for (uint32_t i = 0; i < 4; ++i) put_floats(kObject + ho::kCursors + 8 * i, {7.0f, 7.0f});
  std::vector<size_t> calls_at_begin;
  // Notes how many GX calls had been made at each frame_begin, which gives the place in the log
  // where each menu frame starts.
  Fake begin(video::frame_begin, [&](Ctx*) { calls_at_begin.push_back(gx_calls().size()); });
  run(2);
  // Two open frames, then the close: three updates.
  EXPECT_EQ(home_menu_state().updates, 3u);
  EXPECT_EQ(home_menu_state().draws, 2u);
  ASSERT_EQ(begin.count(), 2u);
  EXPECT_EQ(end_.count(), 2u);
  EXPECT_EQ(R32(video::kViewOffsetX), 0u);
  EXPECT_EQ(R32(video::kViewOffsetY), 0u);
  // Channel 0 (probe 0, records): 0.5 x 640 x 0.5 x 0.8 and -0.25 x 456 x 0.5 x 1.
  EXPECT_EQ(RF32(kObject + ho::kCursors), 128.0f);
  EXPECT_EQ(RF32(kObject + ho::kCursors + 4), -57.0f);
  // Channel 1 read no record, channel 2 probed -3: neither is placed; channel 3 has no status.
  for (uint32_t i = 1; i < 4; ++i) EXPECT_EQ(RF32(kObject + ho::kCursors + 8 * i), 7.0f) << i;

  // The graphics state of a menu frame, from frame_begin to the library's draw.
  const std::vector<Call> all = logged();
  ASSERT_GE(calls_at_begin.size(), 2u);
  const std::vector<Call> frame(all.begin() + long(calls_at_begin[0]),
                                all.begin() + long(calls_at_begin[0]) + 17);
  // The two matrix addresses are taken from the log itself, as they lie on the guest stack. The
  // list below fixes the remaining arguments, and the distance between the two is checked after
  // it: 64 bytes, the size of the 4 x 4 projection.
  const uint32_t ortho = frame[0].second[0], identity = frame[11].second[0];
  EXPECT_EQ(frame, (std::vector<Call>{
                       {"GXSetProjection", {ortho, 1}},
                       {"gx_clear_vertex_descriptors", {}},
                       {"gx_set_vertex_attribute_format", {4, 9, 0, 4, 0}},
                       {"gx_set_vertex_attribute_format", {4, 11, 0, 1, 0}},
                       {"gx_set_vertex_descriptor", {9, 1}},
                       {"gx_set_vertex_descriptor", {11, 1}},
                       {"GXSetNumChans", {1}},
                       {"gx_set_tex_gen_count", {0}},
                       {"GXSetNumTevStages", {1}},
                       {"GXSetTevOrder", {0, 255, 255, 4}},
                       {"GXSetTevOp", {0, 4}},
                       // PSMTXIdentity is not a graphics call.
                       {"GXLoadPosMtxImm", {identity, 3}},
                       {"GXSetCullMode", {0}},
                       {"GXSetBlendMode", {0, 0, 0, 0}},
                       {"GXSetZMode", {1, 3, 1}},
                       {"GXSetCurrentMtx", {3}},
                       // The library's draw: the backdrop and the cursors of the three
                       // channels with a status record.
                       {"GXBegin", {kGxQuads, 4, 16}},
                   }));
  EXPECT_EQ(identity, ortho + 64) << "both matrices lie in the loop's frame";
  // The orthographic box of 4:3.
  float want[16];
  hle_C_MTXOrtho(kScratch, -228.0f, 228.0f, -304.0f, 304.0f, 0.0f, 500.0f);
  for (int i = 0; i < 16; ++i) want[i] = RF32(kScratch + 4 * i);
  EXPECT_EQ(gx_state().proj_type, 0u) << "restored after the menu";
  ASSERT_EQ(gx_draws().size(), 2u);
  EXPECT_TRUE(gx_draws()[0].complete());
  EXPECT_EQ(gx_draws()[0].state.proj_type, 1u);
  EXPECT_EQ(gx_draws()[0].state.proj[0], want[0]);
  // The recorder keeps the parameters in packed form: its third value is the matrix element in row
  // 1, column 1, which is number 5 of the sixteen.
  EXPECT_EQ(gx_draws()[0].state.proj[2], want[5]);
  EXPECT_EQ(c.r[1], kTestStackTop);
}

TEST_F(HomeLoopTest, WidescreenChangesTheProjectionsLeftAndRight) {
  // Any nonzero byte selects the wide pair, as the case with 2 shows. Top, bottom, near and far
  // stay the same.
  struct Case {
    uint8_t wide;
    float left, right;
  } cases[] = {{0, -304.0f, 304.0f}, {1, -405.0f, 405.0f}, {2, -405.0f, 405.0f}};
  for (const Case& k : cases) {
    put_u8(video::kHomeMenuWidescreen, k.wide);
    Fake ortho(mtx::C_MTXOrtho);
    run(1);
    // The projection matrix is built once for the run, with one menu frame drawn.
    ASSERT_EQ(ortho.count(), 1u);
    const FakeCall& o = ortho.call(0);
    EXPECT_EQ(float(o.farg(0)), -228.0f);
    EXPECT_EQ(float(o.farg(1)), 228.0f);
    EXPECT_EQ(float(o.farg(2)), k.left) << int(k.wide);
    EXPECT_EQ(float(o.farg(3)), k.right);
    EXPECT_EQ(float(o.farg(4)), 0.0f);
    EXPECT_EQ(float(o.farg(5)), 500.0f);
  }
}

TEST_F(HomeLoopTest, BackToTheGameRestoresWhatTheMenuChanged) {
  // Gives the projection, viewport and scissor recognisable values to compare with after the menu.
  hle_C_MTXPerspective(kScratch, 60.0f, 1.3f, 1.0f, 1000.0f);
  hle_GXSetProjection(kScratch, 0);
  hle_GXSetViewport(1.0f, 2.0f, 630.0f, 450.0f, 0.0f, 1.0f);
  hle_gx_set_scissor(5, 6, 620, 440);
  const GxState before = gx_state();
  // The first value has more than 16 bits. It comes back as 0x1111, so just the low half of the
  // saved word reaches the mixer.
  put_words(kObject + ho::kMixer, {0x11111u, 0x2222u, 0x3333u});
  put_u32(video::kHomeMenuActive, 1);
  size_t calls_at_init = 0;
  // Notes where the log stands when the graphics are initialised again. What follows it is the
  // restoring of the game's state, which has to come afterwards or the initialisation could
  // overwrite it.
  Fake gx_init(video::video_gx_init, [&](Ctx*) { calls_at_init = gx_calls().size(); });
  fake_call_order().clear();
  run(1);
  EXPECT_EQ(gx_init.count(), 1u);
  EXPECT_EQ(input_.count(), 1u);
  // Input is read as the last step, after everything else is back in place.
  EXPECT_EQ(fake_call_order().back(), video::input_update.addr);
  const std::vector<Call> tail = logged(calls_at_init);
  ASSERT_EQ(tail.size(), 8u);
  EXPECT_EQ(tail[0].first, "GXSetProjectionv");
  EXPECT_EQ(tail[1].first, "GXSetViewport");
  EXPECT_EQ(tail[2], (Call{"gx_set_scissor", {5, 6, 620, 440}}));
  EXPECT_EQ(std::vector<Call>(tail.begin() + 3, tail.end()),
            (std::vector<Call>{{"GXSetZMode", {1, 3, 0}},
                               {"GXSetBlendMode", {1, 1, 0, 0}},
                               {"GXSetTevOp", {0, 0}},
                               {"GXSetCurrentMtx", {0}},
                               {"GXSetChanCtrl", {4, 0, 1, 1, 0, 0, 2}}}));
  const GxState& after = gx_state();
  EXPECT_EQ(after.proj_type, before.proj_type);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(after.proj[i], before.proj[i]) << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(after.viewport[i], before.viewport[i]) << i;
  EXPECT_EQ(home_menu_console().mixer, (std::array<uint32_t, 3>{0x1111u, 0x2222u, 0x3333u}));
  EXPECT_EQ(home_menu_console().mixer_stores, 3u);
  EXPECT_EQ(R32(video::kHomeMenuActive), 0u);
  EXPECT_EQ(black_.count() + reset_.count() + restart_.count(), 0u);
}

TEST_F(HomeLoopTest, RestartAndSystemMenuLeaveThroughABlackFrame) {
  // Both exits take the same path and differ in the final call. With run(0) no menu frame is
  // drawn, so the one pair of frame_begin and frame_end belongs to the black frame.
  struct Case {
    int32_t result;
    uint32_t want_last;
  } cases[] = {{kHomeMenuToSystem, os::os_reset_to_system}, {kHomeMenuRestart, os::os_hot_restart}};
  for (const Case& k : cases) {
    fake_call_order().clear();
    const uint32_t stores = home_menu_console().mixer_stores;
    run(0, k.result);
    EXPECT_EQ(fake_call_order(),
              (std::vector<uint32_t>{video::frame_begin, video::home_menu_black_quad_draw,
                                     video::frame_end, vi::vi_set_black_screen, vi::VIFlush,
                                     vi::VIWaitForRetrace, k.want_last}));
    EXPECT_EQ(black_.calls().back().arg(0), kObject);
    EXPECT_EQ(screen_.calls().back().arg(0), 1u);
    if (k.result == kHomeMenuToSystem) {
      EXPECT_EQ(reset_.call(0).arg(0), 0u);
    }
    // The console is about to leave the game, so the mixer, the graphics and the input are not put
    // back as they are on a return to play.
    EXPECT_EQ(home_menu_console().mixer_stores, stores) << "nothing is restored";
    EXPECT_EQ(gx_init_.count(), 0u);
    EXPECT_EQ(input_.count(), 0u);
  }
}

TEST_F(HomeMenuTest, BlackQuadCoversTheScreen) {
  video::home_menu_black_quad_draw(&c, 0u);
  const std::vector<Call> got = logged();
  EXPECT_EQ(got, (std::vector<Call>{
                     {"GXSetNumChans", {1}},
                     {"gx_set_tex_gen_count", {0}},
                     {"GXSetNumTevStages", {1}},
                     {"GXSetNumIndStages", {0}},
                     {"gx_clear_vertex_descriptors", {}},
                     {"gx_set_vertex_descriptor", {9, 1}},
                     {"gx_set_vertex_descriptor", {11, 1}},
                     {"gx_set_vertex_descriptor", {13, 1}},
                     {"gx_set_vertex_attribute_format", {0, 9, 1, 4, 0}},
                     {"gx_set_vertex_attribute_format", {0, 11, 1, 5, 0}},
                     {"gx_set_vertex_attribute_format", {0, 13, 1, 4, 0}},
                     {"GXSetTevOp", {0, 4}},
                     {"GXBegin", {kGxQuads, 0, 4}},
                 }));
  ASSERT_EQ(gx_draws().size(), 1u);
  const GxDraw& d = gx_draws()[0];
  EXPECT_TRUE(d.complete());
  // Each row is x, y, s, t. The size of 640 x 456 comes from the two quad constants of the
  // fixture, and the corners go round from the upper left.
  const float xy[4][4] = {{0, 0, 0, 0}, {640, 0, 1, 0}, {640, 456, 1, 1}, {0, 456, 0, 1}};
  std::vector<GatherWrite> want;
  for (const auto& v : xy) {
    for (float f : {v[0], v[1], 0.0f}) want.push_back({f32_bits(f), 4});
    // Red, green and blue are 0 and alpha is 255, sent as four single bytes after the position.
    for (uint32_t b : {0u, 0u, 0u, 255u}) want.push_back({b, 1});
    for (float f : {v[2], v[3]}) want.push_back({f32_bits(f), 4});
  }
  EXPECT_EQ(d.words, want);
}

TEST_F(HomeMenuTest, VideoFlushAndWaitBlanksAndRestarts) {
  Fake print(sys::debug_print), screen(vi::vi_set_black_screen), flush(vi::VIFlush);
  // With the restart faked the call returns, so the exit after it is reached and can be checked
  // along with its code 0.
  Fake retrace(vi::VIWaitForRetrace), restart(os::os_hot_restart), quit(crt::exit);
  fake_call_order().clear();
  video::video_flush_and_wait(&c);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{sys::debug_print, vi::vi_set_black_screen, vi::VIFlush,
                                   vi::VIWaitForRetrace, os::os_hot_restart, crt::exit}));
  EXPECT_EQ(print.call(0).arg(0), video::kVideoFlushMessage);
  EXPECT_EQ(screen.call(0).arg(0), 1u);
  EXPECT_EQ(quit.call(0).arg(0), 0u);
}
}  // namespace
