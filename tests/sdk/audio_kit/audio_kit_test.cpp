/*
 * Checks the audio kit calls a game makes, played against a virtual clock instead of a sound
 * device. A test opens the output, takes a handle, gives it a sound image placed in guest memory
 * and starts it; the status then follows from the image's length, its rate, the loop count and the
 * ticks gone by. The game's memory routines are faked, so the kit's own records come from an
 * allocator the fixture controls. Startup and the alloc callback must come before the output is
 * opened, and the output before a handle. What the kit did is read back from its event history,
 * each entry stamped with a tick.
 */
#include "sdk/audio_kit/audio_kit.h"

#include <string>
#include <vector>

#include "formats/sdk/audio_kit/sound_images.h"
#include "runtime/clock.h"
#include "tests/game/system/system_fixture.h"
#include "tests/support/guest_test.h"

namespace {
namespace ak = audio_kit;
using Op = AudioKitOp;

// The game's memory routines (fakes at scratch addresses) and where their blocks come from.
constexpr uint32_t kAlloc = 0x80500000u, kFree = 0x80500020u, kBlocks = 0x80600000u;
constexpr uint32_t kImage = 0x80700000u, kImage2 = 0x80740000u;

// Time in clock ticks, rounded to the nearest one. The tests look one tick before an end and then
// at the end itself, so a product that lands a hair under a whole tick must not be cut down.
uint64_t seconds(double s) { return uint64_t(s * double(kTimeBaseHz) + 0.5); }

// Gives each test the fake alloc and free routines, already registered with the kit, and helpers
// that go step by step further: open() for the output, handle() for a handle as well, loaded() for
// a handle with an image.
class AudioKitTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hle_audio_kit_set_alloc_callback(kAlloc);
    hle_audio_kit_set_free_callback(kFree);
  }
  // Startup has to come first, or the open is refused. Returns the driver's handle, which is the
  // address of its record.
  uint32_t open() {
    hle_audio_kit_startup();
    return hle_audio_kit_open_output(&c, 32028, 16, 2, 0);
  }
  // An open driver and one handle.
  uint32_t handle() {
    // The kit has one output and a second open returns 0, so a driver that is already open is used
    // again. This lets a test call loaded() several times.
    uint32_t d = audio_kit_driver().handle ? audio_kit_driver().handle : open();
    uint32_t h = hle_audio_kit_alloc_sample(&c, d);
    hle_audio_kit_init_sample(h, 5);
    return h;
  }
  // A handle given an image of `frames` frames at `rate` Hz.
  uint32_t loaded(uint32_t frames, uint32_t rate, uint32_t at = kImage) {
    // The bytes must be in guest memory before the set_file call, which reads the header there. A
    // test that needs two images at once passes another address for the second.
    put_bytes(at, sound_images::make(rate, 1, frames));
    uint32_t h = handle();
    EXPECT_EQ(hle_audio_kit_sample_set_file(h, at, 0), 1);
    return h;
  }
  // The operations recorded for one handle, oldest first, so that those of other handles do not
  // get in the way.
  std::vector<Op> ops(uint32_t h) {
    std::vector<Op> out;
    for (const AudioKitEvent& e : audio_kit_history())
      if (e.handle == h) out.push_back(e.op);
    return out;
  }

  uint32_t next_ = kBlocks;
  bool fail_ = false;
  std::vector<uint32_t> sizes_;
  // Hands out blocks one after another from kBlocks and never takes one back. The size arrives in
  // r3 and the address leaves in r3, so the size is saved before it is overwritten. With fail_ set
  // it returns 0, as a game out of memory would.
  Fake alloc_{kAlloc, [this](Ctx* k) {
                sizes_.push_back(k->r[3]);
                uint32_t size = k->r[3];
                k->r[3] = fail_ ? 0 : next_;
                if (!fail_) {
                  // Filled with a non-zero byte so that a record the kit forgets to clear shows
                  // up.
                  mem_fill(next_, 0xA5, size);
                  // The next block starts at a multiple of 32: a request for 40 bytes moves next_
                  // on by 64.
                  next_ += (size + 31) & ~31u;
                }
              }};
  Fake free_{kFree};
};

// ---- Images -------------------------------------------------------------------------------

TEST_F(AudioKitTest, ReadsTheImagesLibsndfileWrites) {
  struct Case {
    const char* what;
    int format;
    uint32_t rate, channels, frames;
  } cases[] = {
      {"wav 16-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 1000},
      {"wav 16-bit stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32000, 2, 4410},
      {"wav 8-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1, 77},
      {"wav ima adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 1, 4000},
      {"aiff 16-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, 321},
      {"au 16-bit", SF_FORMAT_AU | SF_FORMAT_PCM_16, 8000, 1, 12345},
      {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 5000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each image goes over the last one at the same address, so the tail of a longer one may
    // follow a shorter one: the 77 frames of the 8-bit case come after 17,640 bytes of stereo
    // samples. The frame count has to come from the header, not from whatever lies behind it.
    put_bytes(kImage, sound_images::make(k.rate, k.channels, k.frames, k.format));
    std::optional<ak::ImageInfo> info = ak::read_image(kImage);
    ASSERT_TRUE(info.has_value());
    // ADPCM rounds the frames up to whole blocks.
    if ((k.format & SF_FORMAT_SUBMASK) == SF_FORMAT_IMA_ADPCM)
      EXPECT_GE(info->frames, k.frames);
    else
      EXPECT_EQ(info->frames, k.frames);
    EXPECT_EQ(info->rate, k.rate);
    EXPECT_EQ(info->channels, k.channels);
  }
}

// Bytes in no known format, a cut header and a sound header with no frames must all give no info,
// as must an address that holds no guest memory.
TEST_F(AudioKitTest, RefusesWhatIsNotASoundFile) {
  std::vector<uint8_t> wav = sound_images::make(22050, 1, 1000);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"zeros", std::vector<uint8_t>(256, 0)},
      {"text", {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd', 0}},
      {"the header cut short", std::vector<uint8_t>(wav.begin(), wav.begin() + 20)},
      {"no frames", sound_images::make(22050, 1, 0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Cleared first, so that a short case is followed by zeros and not by what an earlier case
    // left there.
    mem_fill(kImage, 0, 0x1000);
    put_bytes(kImage, k.bytes);
    EXPECT_FALSE(ak::read_image(kImage).has_value());
  }
  EXPECT_FALSE(ak::read_image(0).has_value());
  EXPECT_FALSE(ak::read_image(0x7000'0000u).has_value()) << "outside guest memory";
}

TEST_F(AudioKitTest, NeverReadsPastTheImagesWindow) {
  // A whole image right at the end of MEM2 reads; one cut there by its window does not, and
  // neither reads a byte past the window (which would fault).
  std::vector<uint8_t> wav = sound_images::make(22050, 1, 500);
  // The first address past MEM2, so the image's last byte is the last one that can be read.
  uint32_t end = kMem2Base + kMem2Size;
  put_bytes(end - uint32_t(wav.size()), wav);
  ASSERT_TRUE(ak::read_image(end - uint32_t(wav.size())).has_value());
  EXPECT_EQ(ak::read_image(end - uint32_t(wav.size()))->frames, 500u);
  // The header still promises 500 frames, but 56 bytes of samples follow its 44, room for 28
  // frames. Refusing the image and cutting it to 28 are both accepted.
  put_bytes(end - 100, std::vector<uint8_t>(wav.begin(), wav.begin() + 100));
  std::optional<ak::ImageInfo> cut = ak::read_image(end - 100);
  EXPECT_TRUE(!cut || cut->frames <= (100 - 44) / 2) << "at most the frames that are there";
  // A limit cuts the image as well.
  EXPECT_FALSE(ak::read_image(kImage, 30).has_value());
}

// ---- Driver and handles -------------------------------------------------------------------

TEST_F(AudioKitTest, OpensOneOutputWithARecordFromTheGamesMemory) {
  uint32_t d = open();
  // The first block the fake hands out, which shows that the handle is the record's own address.
  ASSERT_EQ(d, kBlocks);
  EXPECT_EQ(sizes_, std::vector<uint32_t>{ak::kDriverRecordSize});
  EXPECT_EQ(R32(d), 0u) << "the record is cleared";
  const AudioKitDriver& drv = audio_kit_driver();
  EXPECT_EQ(drv.rate, 32028u);
  EXPECT_EQ(drv.bits, 16u);
  EXPECT_EQ(drv.channels, 2u);
  EXPECT_EQ(hle_audio_kit_open_output(&c, 32028, 16, 2, 0), 0u) << "a second output";

  EXPECT_EQ(hle_audio_kit_set_master_volume(d, 0.25f), 1);
  hle_audio_kit_set_effect_level(d, 0, 0, 0.125f);
  EXPECT_EQ(audio_kit_driver().master_volume, 0.25f);
  EXPECT_EQ(audio_kit_driver().effect_level, 0.125f);
  // An address inside the record is not the handle: the call returns 0 and the volume set above
  // stays.
  EXPECT_EQ(hle_audio_kit_set_master_volume(d + 4, 0.5f), 0);
  EXPECT_EQ(audio_kit_driver().master_volume, 0.25f) << "not the driver: ignored";
  EXPECT_EQ(audio_kit_memory().alloc, kAlloc);
  EXPECT_EQ(audio_kit_memory().free, kFree);
}

// Each case breaks one condition of an open that would otherwise work. A refusal returns 0, leaves
// no driver behind and says so in the log.
TEST_F(AudioKitTest, RefusesAnOutputItCannotOpen) {
  struct Case {
    const char* what;
    bool start, memory, callback;
    uint32_t rate, bits, channels;
  } cases[] = {
      {"before startup", false, true, true, 32028, 16, 2},
      {"24 bits", true, true, true, 32028, 24, 2},
      {"six channels", true, true, true, 32028, 16, 6},
      {"4 kHz", true, true, true, 4000, 16, 2},
      {"96 kHz", true, true, true, 96000, 16, 2},
      {"no memory", true, false, true, 32028, 16, 2},
      {"no alloc routine", true, true, false, 32028, 16, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Drops the startup and the callbacks of SetUp and of the case before, so that each case has
    // just what its flags give it.
    audio_kit_reset();
    if (k.callback) hle_audio_kit_set_alloc_callback(kAlloc);
    if (k.start) hle_audio_kit_startup();
    fail_ = !k.memory;
    LogCapture log;
    EXPECT_EQ(hle_audio_kit_open_output(&c, k.rate, k.bits, k.channels, 0), 0u);
    EXPECT_EQ(audio_kit_driver().handle, 0u);
    EXPECT_NE(log.text().find("[audio_kit]"), std::string::npos);
    EXPECT_EQ(hle_audio_kit_alloc_sample(&c, kBlocks), 0u) << "no driver, no handle";
  }
}

// The handles are listed in the order they were given out, and the one after the last is refused
// with 0.
TEST_F(AudioKitTest, HandsOutThirtyTwoHandles) {
  uint32_t d = open();
  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < ak::kSampleCount; ++i) {
    uint32_t h = hle_audio_kit_alloc_sample(&c, d);
    ASSERT_NE(h, 0u);
    handles.push_back(h);
    const AudioKitSample* s = audio_kit_sample(h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->status, ak::kDone);
    EXPECT_EQ(s->rate, 32028) << "the output's rate until an image is given";
  }
  EXPECT_EQ(audio_kit_handles(), handles);
  // One block for the driver's record and 32 for the samples.
  EXPECT_EQ(sizes_.size(), 33u);
  EXPECT_EQ(sizes_.back(), ak::kSampleRecordSize);
  EXPECT_EQ(hle_audio_kit_alloc_sample(&c, d), 0u) << "the 33rd";
  EXPECT_EQ(hle_audio_kit_alloc_sample(&c, d + 1), 0u) << "not the driver";
}

TEST_F(AudioKitTest, InitPutsAHandleBackWithItsCode) {
  uint32_t h = loaded(22050, 22050);
  hle_audio_kit_sample_set_loop_count(h, 3);
  hle_audio_kit_sample_set_volume_pan(h, 0.2f, 0.9f);
  hle_audio_kit_sample_set_user_data(h, 2, 77);
  hle_audio_kit_sample_start(h);
  // Called while the sample plays: the playing ends, the image is let go, and volume, pan, loops,
  // rate and user data return to their defaults. The code 3 replaces the 5 that handle() gave.
  hle_audio_kit_init_sample(h, 3);
  const AudioKitSample* s = audio_kit_sample(h);
  EXPECT_EQ(s->code, 3u);
  EXPECT_EQ(s->status, ak::kDone);
  EXPECT_EQ(s->image, 0u);
  EXPECT_EQ(s->loop_count, 1);
  EXPECT_EQ(s->rate, 32028);
  EXPECT_EQ(s->volume, 1.0f);
  EXPECT_EQ(s->pan, 0.5f);
  EXPECT_EQ(s->user_data[2], 0u);
}

TEST_F(AudioKitTest, KeepsEachHandlesParameters) {
  uint32_t h = loaded(1000, 16000);
  EXPECT_EQ(hle_audio_kit_sample_get_rate(h), 16000) << "the image's rate";
  // Overrides the rate taken from the image; the image itself stays.
  EXPECT_EQ(hle_audio_kit_sample_set_rate(h, 24000), 1);
  hle_audio_kit_sample_set_loop_count(h, 4);
  hle_audio_kit_sample_set_volume_pan(h, 0.3f, 0.7f);
  hle_audio_kit_sample_set_user_data(h, 0, 16000);
  hle_audio_kit_sample_set_user_data(h, 7, 5);
  hle_audio_kit_set_vector3(h, 1.0f, -2.0f, 3.5f);
  hle_audio_kit_set_timed_param(h, 9, 0.25f, 4.0f);
  const AudioKitSample* s = audio_kit_sample(h);
  EXPECT_EQ(s->rate, 24000);
  EXPECT_EQ(hle_audio_kit_sample_get_rate(h), 24000);
  EXPECT_EQ(s->loop_count, 4);
  EXPECT_EQ(s->volume, 0.3f);
  EXPECT_EQ(s->pan, 0.7f);
  EXPECT_EQ(s->user_data[0], 16000u);
  EXPECT_EQ(s->user_data[7], 5u);
  EXPECT_EQ(s->vector[1], -2.0f);
  EXPECT_EQ(s->timed_param, 9u);
  EXPECT_EQ(s->timed_b, 4.0f);
  hle_audio_kit_sample_set_user_data(h, 8, 1);  // no such slot
  const std::deque<AudioKitEvent>& hist = audio_kit_history();
  // Also shows that the call for slot 8 left no entry, since slots run from 0 to 7 and the timed
  // parameter is still the newest event.
  EXPECT_EQ(hist.back().op, Op::TimedParam);
  EXPECT_EQ(hist.back().i[0], 9);
  EXPECT_EQ(hist.back().f[0], 0.25f);
  EXPECT_EQ(hist.back().f[1], 4.0f);
}

// A handle the kit did not hand out, and handle 0 (a voice the game gave no sample, which a
// stage's set-up stops), are ignored: said once each, with the call and what it means for the
// player.
TEST_F(AudioKitTest, IgnoresHandlesItDidNotHandOut) {
  open();
  // Begun after the open, so that the exact text compared below holds just what these calls say.
  LogCapture log;
  EXPECT_EQ(hle_audio_kit_sample_status(0x80123450), ak::kFree);
  hle_audio_kit_sample_start(0x80123450);
  EXPECT_EQ(hle_audio_kit_sample_stop(0x80123450), 0);
  EXPECT_EQ(hle_audio_kit_sample_set_rate(0x80123450, 100), 0);
  EXPECT_EQ(hle_audio_kit_sample_get_rate(0x80123450), 0);
  EXPECT_EQ(hle_audio_kit_sample_stop(0), 0);
  EXPECT_EQ(hle_audio_kit_sample_status(0), ak::kFree);
  // One line per handle, not per call: the first call to meet the handle is named, and the later
  // ones on the same handle add nothing.
  EXPECT_EQ(log.text(),
            "[audio_kit] sample status for handle 80123450, which the kit did not hand out: "
            "ignored, so that sound neither plays nor changes\n"
            "[audio_kit] sample stop for handle 00000000, which holds no sound: ignored, so "
            "nothing the player hears changes\n");
  EXPECT_TRUE(ops(0x80123450).empty());
}

// ---- Playing on the clock -----------------------------------------------------------------

TEST_F(AudioKitTest, PlaysForTheImagesLengthAtItsRate) {
  // 2,205 frames at 22,050 Hz: a tenth of a second.
  uint32_t h = loaded(2205, 22050);
  // Moves the clock on, so that the start falls on a later tick than the handle's set-up and the
  // end must be counted from the start.
  clock_advance(1000);
  uint64_t t0 = clock_now();
  hle_audio_kit_sample_start(h);
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kPlaying);
  clock_advance(seconds(0.1) - 1);
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kPlaying);
  // Frames round down: one tick short of the end is a sliver under 2,205, so 2,204.
  EXPECT_EQ(audio_kit_played_frames(h), 2204u);
  clock_advance(1);
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kDone);
  EXPECT_EQ(audio_kit_played_frames(h), 2205u);
  EXPECT_EQ(ops(h),
            (std::vector<Op>{Op::AllocSample, Op::InitSample, Op::SetFile, Op::Start, Op::End}));
  // The end carries the tick at which the sound ran out.
  EXPECT_EQ(audio_kit_history().back().tick, t0 + seconds(0.1));
}

// The loop count is the number of times the image plays, not the repeats after the first: 5 gives
// 5 x 0.1 s. A negative count plays without end, as kLoopForever does.
TEST_F(AudioKitTest, LoopsMultiplyTheLength) {
  struct Case {
    int32_t loops;
    double end;  // seconds, 0: never
  } cases[] = {{1, 0.1}, {2, 0.2}, {5, 0.5}, {ak::kLoopForever, 0}, {-1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.loops);
    // The added 1 keeps the offset from going below zero: -1 lands on kImage itself, 5 on kImage +
    // 0x6000.
    uint32_t h = loaded(2205, 22050, kImage + 0x1000 * uint32_t(k.loops + 1));
    hle_audio_kit_sample_set_loop_count(h, k.loops);
    hle_audio_kit_sample_start(h);
    uint64_t t0 = clock_now();
    if (k.end > 0) {
      clock_advance_to(t0 + seconds(k.end) - 1);
      EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kPlaying);
      clock_advance(1);
      EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kDone);
    } else {
      // Time for 10,000 plays of this image, and it must still be going.
      clock_advance_to(t0 + seconds(1000));
      EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kPlaying);
      hle_audio_kit_sample_stop(h);
      EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kStopped);
    }
  }
}

TEST_F(AudioKitTest, ARateChangeAppliesFromThatMoment) {
  // One second at 22,050 Hz; half of it played, the rest at twice the rate takes a quarter.
  uint32_t h = loaded(22050, 22050);
  hle_audio_kit_sample_start(h);
  uint64_t t0 = clock_now();
  clock_advance(seconds(0.5));
  // What has played so far must be counted at the old rate, 11,025 frames. Taking the whole 0.5 s
  // at 44,100 Hz would give 22,050 frames, the full image, and end it here.
  hle_audio_kit_sample_set_rate(h, 44100);
  clock_advance_to(t0 + seconds(0.75) - 1);
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kPlaying);
  clock_advance(1);
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kDone);

  // A rate of 0 makes no progress; a rate that puts the end in the past ends it at once.
  hle_audio_kit_sample_set_rate(h, 22050);
  hle_audio_kit_sample_start(h);
  hle_audio_kit_sample_set_rate(h, 0);
  clock_advance(seconds(100));
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kPlaying);
  // The 100 s at rate 0 added no frames, so the image still plays from its first frame.
  hle_audio_kit_sample_set_rate(h, 22050);
  clock_advance(seconds(0.5));
  // Half the image, 11,025 frames, is left; at 88,200 Hz it takes 0.125 s.
  hle_audio_kit_sample_set_rate(h, 22050 * 4);
  clock_advance(seconds(0.125));
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kDone);
}

TEST_F(AudioKitTest, AStopHoldsItsPlaceAndAResumeGoesOn) {
  uint32_t h = loaded(2205, 22050);
  hle_audio_kit_sample_start(h);
  clock_advance(seconds(0.04));
  EXPECT_EQ(hle_audio_kit_sample_stop(h), 1) << "halted";
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kStopped);
  clock_advance(seconds(10));
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kStopped);
  // 0.04 s at 22,050 Hz is 882 frames, and the 10 s spent stopped add none. The 1,323 left take
  // the 0.06 s checked after the resume.
  EXPECT_EQ(audio_kit_played_frames(h), 882u);
  hle_audio_kit_sample_resume(h);
  uint64_t t1 = clock_now();
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kPlaying);
  clock_advance_to(t1 + seconds(0.06) - 1);
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kPlaying);
  clock_advance(1);
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kDone);

  // A resume of a handle that was not stopped, and a stop of one that is not playing, change
  // nothing.
  hle_audio_kit_sample_resume(h);
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kDone);
  EXPECT_EQ(hle_audio_kit_sample_stop(h), 0) << "nothing to halt";
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kDone);
  hle_audio_kit_sample_start(h);
  hle_audio_kit_sample_resume(h);
  clock_advance(seconds(0.05));
  // 0.05 s is 1,102.5 frames, rounded down.
  EXPECT_EQ(audio_kit_played_frames(h), 1102u) << "the resume did not restart it";
}

TEST_F(AudioKitTest, ANewImageOrAStartBeginsAgain) {
  uint32_t h = loaded(2205, 22050);
  hle_audio_kit_sample_start(h);
  clock_advance(seconds(0.05));
  hle_audio_kit_sample_start(h);
  uint64_t t1 = clock_now();
  // 0.149 s after the first start but 0.099 s after the second, so the sample still plays only if
  // the second start went back to the first frame.
  clock_advance(seconds(0.099));
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kPlaying) << "a start plays from the start";
  put_bytes(kImage2, sound_images::make(11025, 2, 11025));
  // The new image replaces the rate and the channel count as well, and nothing plays until the
  // next start.
  EXPECT_EQ(hle_audio_kit_sample_set_file(h, kImage2, 0), 1);
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kDone) << "a new image stops the old one";
  EXPECT_EQ(hle_audio_kit_sample_get_rate(h), 11025);
  EXPECT_EQ(audio_kit_sample(h)->channels, 2u);
  EXPECT_GT(clock_now(), t1);
}

TEST_F(AudioKitTest, AnUnreadableImagePlaysForNoTimeAndIsLoggedOnce) {
  uint32_t h = handle();
  put_bytes(kImage, std::vector<uint8_t>(64, 0x5A));
  LogCapture log;
  EXPECT_EQ(hle_audio_kit_sample_set_file(h, kImage, 0), 0);
  // With no header to take a rate from, the handle keeps the output's.
  EXPECT_EQ(hle_audio_kit_sample_get_rate(h), 32028);
  hle_audio_kit_sample_start(h);
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kDone);
  hle_audio_kit_sample_set_file(h, kImage, 0);
  hle_audio_kit_sample_start(h);
  std::string text = log.text();
  EXPECT_NE(text.find("80700000 cannot be read"), std::string::npos) << text;
  // The first and the last match are the same one, so the line was written once although the image
  // was set twice.
  EXPECT_EQ(text.find("cannot be read"), text.rfind("cannot be read")) << text;
  // Each start ends at the tick it was made.
  EXPECT_EQ(ops(h), (std::vector<Op>{Op::AllocSample, Op::InitSample, Op::SetFile, Op::Start,
                                     Op::End, Op::SetFile, Op::Start, Op::End}));
  const std::deque<AudioKitEvent>& hist = audio_kit_history();
  // The last two entries are a start and its end, on the same tick.
  EXPECT_EQ(hist[hist.size() - 1].tick, hist[hist.size() - 2].tick);
  hle_audio_kit_sample_set_file(h, 0, 0);
  hle_audio_kit_sample_start(h);
  EXPECT_EQ(hle_audio_kit_sample_status(h), ak::kDone) << "no image at all";
}

TEST_F(AudioKitTest, TheHistoryIsInTimeOrderWithEndsWhereTheyCame) {
  // A ends at 0.1 s, B is stopped at 0.2 s; A's end is seen only after B's stop, yet comes
  // first.
  uint32_t a = loaded(2205, 22050);
  uint32_t b = loaded(22050, 22050, kImage2);
  // Drops the set-up entries of both handles, so that exactly the two starts, the end and the stop
  // are left.
  audio_kit_history_clear();
  uint64_t t0 = clock_now();
  hle_audio_kit_sample_start(a);
  hle_audio_kit_sample_start(b);
  clock_advance(seconds(0.2));
  hle_audio_kit_sample_stop(b);
  const std::deque<AudioKitEvent>& h = audio_kit_history();
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[0].op, Op::Start);
  EXPECT_EQ(h[1].op, Op::Start);
  EXPECT_EQ(h[2].op, Op::End);
  EXPECT_EQ(h[2].handle, a);
  EXPECT_EQ(h[2].tick, t0 + seconds(0.1));
  EXPECT_EQ(h[3].op, Op::Stop);
  EXPECT_EQ(h[3].handle, b);
  // A stop's entry holds the status it left the sample in.
  EXPECT_EQ(h[3].i[0], int32_t(ak::kStopped));
  for (size_t i = 1; i < h.size(); ++i) EXPECT_LE(h[i - 1].tick, h[i].tick);
}

// Once full, the history drops its oldest entries. With ten writes more than it keeps, the values
// 0 to 9 are gone, so it begins at 10 and ends at kAudioKitHistoryKept + 9.
TEST_F(AudioKitTest, TheHistoryKeepsTheNewestEntries) {
  uint32_t h = handle();
  for (uint32_t i = 0; i < kAudioKitHistoryKept + 10; ++i)
    hle_audio_kit_sample_set_user_data(h, 1, i);
  const std::deque<AudioKitEvent>& hist = audio_kit_history();
  ASSERT_EQ(hist.size(), kAudioKitHistoryKept);
  EXPECT_EQ(hist.front().i[1], 10);
  EXPECT_EQ(hist.back().i[1], int32_t(kAudioKitHistoryKept + 9));
}

// Reset in the middle of a sound: the handle is no longer known, and driver, history and memory
// callbacks are gone, so a game has to go through startup and the callbacks again before an open
// works.
TEST_F(AudioKitTest, AResetForgetsEverything) {
  uint32_t h = loaded(2205, 22050);
  hle_audio_kit_sample_start(h);
  audio_kit_reset();
  EXPECT_EQ(audio_kit_sample(h), nullptr);
  EXPECT_EQ(audio_kit_driver().handle, 0u);
  EXPECT_TRUE(audio_kit_history().empty());
  EXPECT_EQ(audio_kit_memory().alloc, 0u);
  EXPECT_EQ(hle_audio_kit_open_output(&c, 32028, 16, 2, 0), 0u) << "started again first";
}
}  // namespace
