/*
 * Checks the sound driver layer against recorded side effects: a test writes guest memory, calls a
 * function from the sound namespace with the context `c`, then compares guest memory, the audio
 * kit's event history and the calls noted by the fake heap and file layer. The fixtures stack up:
 * the driver fixture adds history helpers, the file fixture opens the driver before each test, and
 * the descriptor and size list fixtures build on that open state. Playback length is tested by
 * moving the runtime clock by exact ticks, so a sample ends during a test when the test advances
 * time.
 */
#include "game/sound/sound_driver.h"

#include <string>
#include <vector>

#include "runtime/clock.h"
#include "sdk/crt/guest_text.h"
#include "tests/game/sound/sound_core_fixture.h"
#include "tests/game/system/system_fixture.h"

namespace {
using namespace sound_test;
using Op = AudioKitOp;
namespace ak = audio_kit;
namespace fd = sound::sound_file_descriptor;
namespace sv = sound::sound_voice;

// Scratch addresses in guest memory: kName takes a sound file's name, kDesc a descriptor record
// and kWord the name of a list file. They are kept apart so that setting up one argument leaves
// the others as they were.
constexpr uint32_t kName = 0x80500000u, kDesc = 0x80510000u, kWord = 0x80520000u;

// Adding 0.5 rounds to the nearest tick. A plain cast truncates, so a product that lands just
// under a whole number would lose a tick, and the tests that look one tick before and exactly at a
// sample's end would fail.
uint64_t seconds(double s) { return uint64_t(s * double(kTimeBaseHz) + 0.5); }

// Helpers for reading the kit's history by handle and for starting a known sound on a sample. The
// driver is not opened here, because some tests need the state before init.
class SoundDriverTest : public SoundCoreTest {
 protected:
  // Returns the operations of one handle, oldest first. Operations on the output as a whole carry
  // other handles and so drop out.
  std::vector<Op> ops(uint32_t h) {
    std::vector<Op> out;
    for (const AudioKitEvent& e : audio_kit_history())
      if (e.handle == h) out.push_back(e.op);
    return out;
  }
  // The history of one handle from its `from`-th entry on.
  std::vector<AudioKitEvent> events(uint32_t h, size_t from = 0) {
    std::vector<AudioKitEvent> out;
    for (const AudioKitEvent& e : audio_kit_history())
      if (e.handle == h) out.push_back(e);
    // The clamp to the vector's size makes a `from` past the end give an empty result; without it
    // the erase would run past end().
    out.erase(out.begin(), out.begin() + std::ptrdiff_t(std::min(from, out.size())));
    return out;
  }
  // Voice sample `v` playing a tenth of a second from now.
  void play_voice(uint32_t v, uint32_t at) {
    // 2205 frames at 22,050 Hz last 0.1 s. The image is written before the sample is pointed at it
    // and started.
    put_bytes(at, sound_images::make(22050, 1, 2205));
    hle_audio_kit_sample_set_file(handle(v), at, 0);
    hle_audio_kit_sample_start(handle(v));
  }
  // Dereferences the lookup unchecked, so init_driver must have run first: before it there is no
  // sample behind handle(i).
  const AudioKitSample& sample(uint32_t i) { return *audio_kit_sample(handle(i)); }
};

// ---- The driver layer ---------------------------------------------------------------------

TEST_F(SoundDriverTest, TheKitAllocatesThroughTheGamesHeap) {
  // Drops what the fixture's setup may have allocated, so that the count of one below belongs to
  // this call.
  heap_.allocs.clear();
  uint32_t b = sound::sound_kit_alloc(&c, 100u);
  ASSERT_EQ(heap_.allocs.size(), 1u);
  EXPECT_EQ(b, heap_.allocs[0].addr);
  EXPECT_EQ(heap_.allocs[0].size, 100u);
  EXPECT_EQ(heap_.allocs[0].category, 13u);
  heap_.fail = true;
  EXPECT_EQ(sound::sound_kit_alloc(&c, 8u), 0u) << "the heap's 0 is handed on";
  // The heap is still set to fail here; the block freed is the one from the first, successful
  // call.
  sound::sound_kit_free(&c, b);
  ASSERT_EQ(heap_.frees.size(), 1u);
  EXPECT_EQ(heap_.frees[0].addr, b);
  EXPECT_EQ(heap_.frees[0].category, 13u);
}

TEST_F(SoundDriverTest, InitOpensTheOutputWithThirtyTwoHandlesAndEmptiesTheFileTable) {
  // The table starts out full of 0xEE, so the zeros and free names checked at the end can have
  // come from init alone.
  mem_fill(sound::kSoundFileTable, 0xEE, sound::kSoundFileCount * fe::kSize);
  put_u32(sound::kSoundSizeNames, 0x11223344);  // right after the table
  // Together with the word above this marks one whole entry's worth of bytes behind the table. A
  // clearing loop that ran one entry too far would change it.
  mem_fill(sound::kSoundSizeNames + 4, 0xEE, fe::kSize - 4);
  init_driver();
  EXPECT_EQ(get_bytes(sound::kSoundSizeNames + 4, fe::kSize - 4),
            std::vector<uint8_t>(fe::kSize - 4, 0xEE));

  // The kit was started with the game's memory routines, and took its driver and handle
  // records from heap category 13.
  EXPECT_EQ(audio_kit_memory().alloc, sound::sound_kit_alloc.addr);
  EXPECT_EQ(audio_kit_memory().free, sound::sound_kit_free.addr);
  // One block for the driver record and one for each of the 32 handles.
  ASSERT_EQ(heap_.allocs.size(), 33u);
  for (const GuestHeap::Block& b : heap_.allocs) EXPECT_EQ(b.category, 13u);
  const AudioKitDriver& drv = audio_kit_driver();
  EXPECT_EQ(R32(sound::kSoundDriverHandle), drv.handle);
  EXPECT_EQ(drv.handle, heap_.allocs[0].addr);
  EXPECT_EQ(drv.rate, 32028u);
  EXPECT_EQ(drv.bits, 16u);
  EXPECT_EQ(drv.channels, 2u);
  EXPECT_EQ(drv.flags, 0u);
  EXPECT_EQ(drv.effect_level, kEffect);
  EXPECT_EQ(drv.effect_a, 0u);
  EXPECT_EQ(drv.effect_b, 0u);
  EXPECT_EQ(drv.master_volume, kFileLevel);

  // Handles 0-15 tagged 5 for the voices, 16-31 tagged 3 for whole files, in allocation order.
  EXPECT_EQ(audio_kit_handles().size(), 32u);
  // Compares the handle table in guest memory with the kit's own list, index by index, which pins
  // the order of allocation. Index 15 is the last with code 5 and index 16 the first with code 3.
  for (uint32_t i = 0; i < 32; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(handle(i), audio_kit_handles()[i]);
    EXPECT_EQ(sample(i).code, i < 16 ? 5u : 3u);
  }

  // The kit's calls in order.
  std::vector<Op> order;
  for (const AudioKitEvent& e : audio_kit_history()) order.push_back(e.op);
  std::vector<Op> want = {Op::Startup, Op::OpenOutput, Op::EffectLevel};
  // Each handle is set up right after it is allocated, before the next one is asked for. With the
  // three calls before and the master volume after, that makes 3 + 64 + 1 = 68 events.
  for (int i = 0; i < 32; ++i) want.insert(want.end(), {Op::AllocSample, Op::InitSample});
  want.push_back(Op::MasterVolume);
  EXPECT_EQ(order, want);

  // Every entry free: data 0, the free name, size and tag 0; nothing after the table touched.
  for (uint32_t i = 0; i < sound::kSoundFileCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(R32(entry(i) + fe::kData), 0u);
    EXPECT_EQ(get_str(entry(i) + fe::kName), kFree);
    // The rest of the name field is zero as well, so none of the 0xEE filling survives behind the
    // short free name.
    EXPECT_EQ(get_bytes(entry(i) + fe::kName + 2, fe::kNameSize - 2),
              std::vector<uint8_t>(fe::kNameSize - 2, 0));
    EXPECT_EQ(R32(entry(i) + fe::kFileSize), 0u);
    EXPECT_EQ(R32(entry(i) + fe::kTag), 0u);
  }
  EXPECT_EQ(R32(sound::kSoundSizeNames), 0x11223344u);
}

TEST_F(SoundDriverTest, TheMasterVolumeIsTheLevelOverTheDivisorAsAnUnsignedNumber) {
  init_driver();
  // The last two levels have the top bit set. Converted as signed, 0x80000000 would give about
  // -8421504.5 in place of +8421504.5, and 0xFFFFFFFF would give -1/255. The latter is written as
  // 4294967296 because a float cannot hold 4294967295 and rounds it up.
  struct Case {
    uint32_t level;
    float want;
  } cases[] = {
      {0, 0.0f},
      {255, 1.0f},
      {128, 128.0f / 255.0f},
      {200, 200.0f / 255.0f},
      {1u << 31, 2147483648.0f / 255.0f},
      {0xFFFFFFFFu, 4294967296.0f / 255.0f},  // the bits of -1, taken unsigned
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    EXPECT_EQ(sound::sound_driver_set_master_volume(&c, k.level), 1) << "the kit's answer";
    EXPECT_EQ(audio_kit_driver().master_volume, k.want);
  }
  // 254 / 127 = 2.0, while the divisor used by the cases above would give a little under 1.
  put_f32(sound::kLevelDivisor, 127.0f);
  sound::sound_driver_set_master_volume(&c, 254u);
  EXPECT_EQ(audio_kit_driver().master_volume, 2.0f) << "the divisor is read each time";
}

TEST_F(SoundDriverTest, ASampleLevelGoesToBothOfTheVoicesLevelsAsASignedNumber) {
  init_driver();
  // Negative levels must stay negative: -27 becomes -27/255, about -0.106. Read as unsigned it
  // would be a huge positive number, as in the master volume's cases.
  struct Case {
    int32_t voice, level;
    float want;
  } cases[] = {
      {0, 255, 1.0f},
      {3, 200, 200.0f / 255.0f},
      {15, -27, -27.0f / 255.0f},
      {7, -1, -1.0f / 255.0f},
      {9, 0, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.voice);
    EXPECT_EQ(sound::sound_sample_set_level(&c, k.voice, k.level), 0);
    // The one level is written to the sample's volume and to its pan; both fields hold the same
    // quotient.
    EXPECT_EQ(sample(uint32_t(k.voice)).volume, k.want);
    EXPECT_EQ(sample(uint32_t(k.voice)).pan, k.want);
  }
  // An index that names no voice reaches no sample.
  audio_kit_history_clear();
  // 16 and 31 are good indexes into the handle table but belong to the whole-file samples, so the
  // voice functions must stop at 15 and not at the table's end. Each call answers 0, and the empty
  // history shows that the kit was not called.
  for (int32_t bad : {-1, 16, 31, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(sound::sound_sample_set_level(&c, bad, 10), 0);
    EXPECT_EQ(sound::sound_sample_is_playing(&c, bad), 0);
    EXPECT_EQ(sound::sound_sample_set_rate(&c, bad, 100), 0);
    EXPECT_EQ(sound::sound_sample_stop(&c, bad), 0);
  }
  EXPECT_TRUE(audio_kit_history().empty());
}

TEST_F(SoundDriverTest, PlayingRateAndStopActOnTheVoicesSample) {
  init_driver();
  play_voice(4, 0x80600000);
  EXPECT_EQ(sound::sound_sample_is_playing(&c, 4), 1);
  EXPECT_EQ(sound::sound_sample_is_playing(&c, 5), 0);
  // 44,100 Hz is twice the image's rate, so its 2205 frames take 0.05 s, and the sample is over
  // after the advance below.
  EXPECT_EQ(sound::sound_sample_set_rate(&c, 4, 44100), 1) << "the kit's answer";
  EXPECT_EQ(sample(4).rate, 44100);
  clock_advance(seconds(0.05));
  EXPECT_EQ(sound::sound_sample_is_playing(&c, 4), 0) << "twice as fast: half the time";

  play_voice(6, 0x80610000);
  EXPECT_EQ(sound::sound_sample_stop(&c, 6), 1) << "the kit halted it";
  EXPECT_EQ(sample(6).status, ak::kStopped);
  // The answer tells whether something was halted: 1 for the playing sample, 0 for one already
  // stopped.
  EXPECT_EQ(sound::sound_sample_stop(&c, 6), 0) << "nothing left to halt";
  EXPECT_EQ(sound::sound_sample_is_playing(&c, 6), 0) << "stopped is not playing";
  EXPECT_EQ(ops(handle(6)).back(), Op::Stop);
}

TEST_F(SoundDriverTest, PauseAndResumeAnswerMinusOneWithoutAnOutput) {
  // The test runs without init_driver, so no output is open. The flag is planted to show that
  // resume gives up before it clears anything.
  put_u32(voice(2) + sv::kPaused, 1);
  EXPECT_EQ(sound::sound_driver_pause_all(&c), -1);
  EXPECT_EQ(sound::sound_driver_resume_all(&c), -1);
  EXPECT_EQ(R32(voice(2) + sv::kPaused), 1u) << "nothing touched";
  EXPECT_TRUE(audio_kit_history().empty());
}

TEST_F(SoundDriverTest, PauseHaltsThePlayingVoicesAndResumeGoesOnWithThem) {
  init_driver();
  play_voice(0, 0x80600000);
  play_voice(2, 0x80610000);
  play_voice(5, 0x80620000);
  play_voice(16, 0x80630000);  // a whole file
  // Voice 5 is stopped at 0.02 s of its 0.1 s, which leaves it in the stopped state without the
  // driver's paused flag. The resume further down must be able to tell it from a voice that the
  // pause halted.
  clock_advance(seconds(0.02));
  sound::sound_sample_stop(&c, 5);
  clock_advance(seconds(0.2));  // 0 and 2 end; 5 stays stopped; the file ends
  play_voice(0, 0x80600000);
  play_voice(2, 0x80610000);
  play_voice(15, 0x80640000);  // the last voice sample
  play_voice(16, 0x80630000);
  // Cleared so that the Resume events gathered later come from the calls below alone.
  audio_kit_history_clear();

  // The voices were started at this same clock value, so the full 0.1 s of each is still to play
  // when the pause halts it.
  EXPECT_EQ(sound::sound_driver_pause_all(&c), 0);
  for (uint32_t v = 0; v < 16; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(R32(voice(v) + sv::kPaused), v == 0 || v == 2 || v == 15 ? 1u : 0u);
  }
  EXPECT_EQ(sample(0).status, ak::kStopped);
  EXPECT_EQ(sample(2).status, ak::kStopped);
  EXPECT_EQ(sample(5).status, ak::kStopped) << "stopped before: not flagged";
  EXPECT_EQ(sample(16).status, ak::kPlaying) << "whole files play on";

  // A second pause finds nothing playing and keeps the flags.
  EXPECT_EQ(sound::sound_driver_pause_all(&c), 0);
  EXPECT_EQ(R32(voice(0) + sv::kPaused), 1u);
  // Ten times the sounds' length goes by while they are paused. If paused time counted, they would
  // be over before the resume.
  clock_advance(seconds(1));

  EXPECT_EQ(sound::sound_driver_resume_all(&c), 0);
  for (uint32_t v = 0; v < 16; ++v) EXPECT_EQ(R32(voice(v) + sv::kPaused), 0u) << v;
  EXPECT_EQ(sample(0).status, ak::kPlaying);
  EXPECT_EQ(sample(2).status, ak::kPlaying);
  EXPECT_EQ(sample(5).status, ak::kStopped) << "not paused by the driver: not resumed";
  std::vector<uint32_t> resumed;
  for (const AudioKitEvent& e : audio_kit_history())
    if (e.op == Op::Resume) resumed.push_back(e.handle);
  // The kit is asked to resume the flagged voices and no others, in index order; voice 5 and the
  // whole-file sample 16 are not in the list.
  EXPECT_EQ(resumed, (std::vector<uint32_t>{handle(0), handle(2), handle(15)}));
  // They go on where they were: a tenth of a second in all.
  clock_advance(seconds(0.1) - 1);
  EXPECT_EQ(sound::sound_sample_is_playing(&c, 0), 1);
  clock_advance(1);
  EXPECT_EQ(sound::sound_sample_is_playing(&c, 0), 0);

  // A flag set without a stop is cleared by the resume as well, up to the last voice's; the
  // word where a record after the table would hold one is not the table's.
  put_u32(voice(9) + sv::kPaused, 1);
  put_u32(voice(sound::kVoiceSampleCount - 1) + sv::kPaused, 1);
  // Planted in the record behind the last voice: a loop that ran one step too far would clear it.
  put_u32(voice(sound::kVoiceSampleCount) + sv::kPaused, 1);
  EXPECT_EQ(sound::sound_driver_resume_all(&c), 0);
  EXPECT_EQ(R32(voice(9) + sv::kPaused), 0u);
  EXPECT_EQ(R32(voice(sound::kVoiceSampleCount - 1) + sv::kPaused), 0u);
  EXPECT_EQ(R32(voice(sound::kVoiceSampleCount) + sv::kPaused), 1u);
}

// ---- Loading sound files ------------------------------------------------------------------

class SoundFilesTest : public SoundDriverTest {
 protected:
  void SetUp() override {
    // The base setup comes first, since init_driver works on the heap and guest memory that it
    // prepares.
    SoundDriverTest::SetUp();
    init_driver();
  }
  // Returns the index of the entry the file is in, or -1 when it could not be loaded. The name
  // goes to kName each time, replacing the one before.
  int32_t read(const std::string& name, int32_t tag) {
    put_str(kName, name);
    return sound::sound_file_read(&c, kName, tag);
  }
};

TEST_F(SoundFilesTest, AReadLoadsTheFileIntoTheFirstFreeEntry) {
  files_.files["snd/a.wav"] = "RIFF a";
  files_.files["snd/b.wav"] = "RIFF bb";
  EXPECT_EQ(read("snd/a.wav", 0), 0);
  EXPECT_EQ(read("snd/b.wav", 2), 1);
  ASSERT_EQ(files_.handles.size(), 2u);
  // Handles are noted in the order of the loads, so index 1 is the load of snd/b.wav, whose "RIFF
  // bb" gives the size of 7 below.
  uint32_t h = files_.handles[1];
  EXPECT_EQ(R32(entry(1) + fe::kData), files_.data_of(h));
  EXPECT_EQ(get_str(entry(1) + fe::kName), "snd/b.wav");
  EXPECT_EQ(R32(entry(1) + fe::kFileSize), 7u);
  EXPECT_EQ(RS32(entry(1) + fe::kTag), 2);
  // The handle is given up and its data kept; nothing closed.
  EXPECT_EQ(files_.released, files_.handles);
  EXPECT_TRUE(files_.closed.empty());
  EXPECT_TRUE(heap_.live(files_.data_of(h)));
  EXPECT_FALSE(heap_.live(h));
  EXPECT_EQ(files_.discard_.count(), 0u);

  // The same name again: the same entry, no load, the first tag kept.
  EXPECT_EQ(read("snd/b.wav", 1), 1);
  EXPECT_EQ(files_.loads.size(), 2u);
  EXPECT_EQ(RS32(entry(1) + fe::kTag), 2);
}

// A sound file the kit cannot play whole is kept in the table (the game goes on: its sound plays
// for no time, or for the length its header describes) and named in the log once, with the
// reason; starting it says nothing more.
TEST_F(SoundFilesTest, AFileTheKitCannotPlayWholeIsKeptAndNamedOnce) {
  const std::vector<uint8_t> image = sound_images::make(22050, 1, 1000);
  const std::string wav(image.begin(), image.end());
  std::string flipped = wav;
  flipped[0] = char(flipped[0] ^ 0xFF);
  // The cut file's 489 frames follow from its length: a 44-byte header and 1000 two-byte frames
  // make 2044 bytes. Half of that is 1022, and (1022 - 44) / 2 = 489.
  struct Case {
    const char* name;
    std::string bytes;
    std::string log;
  } cases[] = {
      {"whole.wav", wav, ""},
      {"empty.wav", "", "[audio_kit] empty.wav: the file is empty: it plays for no time\n"},
      {"flipped.wav", flipped,
       "[audio_kit] flipped.wav: not a sound file libsndfile reads (Format not recognised.): it "
       "plays for no time\n"},
      {"cut.wav", wav.substr(0, wav.size() / 2),
       "[audio_kit] cut.wav: the file holds 489 of the 1000 frames its header describes: it "
       "plays for the header's length\n"},
  };
  // The expected index goes up with every case, so the unplayable files take an entry each just as
  // the whole one does.
  int32_t want = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    files_.files[k.name] = k.bytes;
    // The capture covers both the read and the start. The exact comparison below therefore shows
    // that the line comes once and that the start adds nothing.
    LogCapture log;
    EXPECT_EQ(read(k.name, 0), want++);
    put_str(kName, k.name);
    sound::sound_file_start(&c, kName);
    EXPECT_EQ(log.text(), k.log);
  }
}

// Entry 0 fails one of the two conditions and entry 1 the other, so the search must go on to entry
// 2.
TEST_F(SoundFilesTest, OnlyAnEntryWithoutDataAndWithTheFreeNameIsTaken) {
  files_.files["x.wav"] = "x";
  put_str(entry(0) + fe::kName, "leftover");  // no data, but not the free name
  put_u32(entry(1) + fe::kData, 0x81700000);  // data, with the free name
  EXPECT_EQ(read("x.wav", 0), 2);
  // A full table: -1 and nothing loaded.
  for (uint32_t i = 0; i < 256; ++i) put_u32(entry(i) + fe::kData, 0x81700000);
  files_.loads.clear();
  files_.files["y.wav"] = "y";
  EXPECT_EQ(read("y.wav", 0), -1);
  EXPECT_TRUE(files_.loads.empty());
}

// A record laid out like an entry right after the table (where the size list's names lie) is none
// of the table's: it is not found, not taken and not released.
TEST_F(SoundFilesTest, ARecordPastTheTableIsNoEntry) {
  // The index one past the last entry, 256, gives the address right behind the table. The record
  // is made complete, with name, data and tag, so that a walk one step too long would accept it.
  const uint32_t ghost = entry(sound::kSoundFileCount);
  put_str(ghost + fe::kName, "ghost.wav");
  put_u32(ghost + fe::kData, 0x81780000);
  put_u32(ghost + fe::kTag, 5);
  files_.files["ghost.wav"] = "RIFF ghost";
  EXPECT_EQ(read("ghost.wav", 1), 0) << "loaded into the first free entry";
  // Above the entry's tag, below the record's: nothing is released.
  heap_.frees.clear();
  // Release takes tags at or above its argument: entry 0 has tag 1 and stays, while the record
  // behind the table has 5 and would be freed if the walk reached it.
  sound::sound_files_release(&c, 3);
  EXPECT_TRUE(heap_.frees.empty());
  EXPECT_EQ(get_str(entry(0) + fe::kName), "ghost.wav");
  sound::sound_files_release(&c, 0);
  ASSERT_EQ(heap_.frees.size(), 1u);
  EXPECT_NE(heap_.frees[0].addr, 0x81780000u);
  EXPECT_EQ(R32(ghost + fe::kData), 0x81780000u);
  EXPECT_EQ(get_str(ghost + fe::kName), "ghost.wav");
  // A full table with a free-looking record after it: nothing is taken.
  for (uint32_t i = 0; i < sound::kSoundFileCount; ++i) put_u32(entry(i) + fe::kData, 0x81700000);
  put_str(ghost + fe::kName, kFree);
  put_u32(ghost + fe::kData, 0);
  files_.files["y.wav"] = "y";
  EXPECT_EQ(read("y.wav", 0), -1);
  EXPECT_EQ(R32(ghost + fe::kData), 0u);
}

// Every walk covers all 256 entries: with only the last one free, a file is loaded into it, found
// there by the next read and released from it.
TEST_F(SoundFilesTest, TheLastEntryIsTakenFoundAndReleased) {
  constexpr uint32_t kLast = sound::kSoundFileCount - 1;
  for (uint32_t i = 0; i < kLast; ++i) {
    put_u32(entry(i) + fe::kData, 0x81700000);  // taken, under the free name
    // The data addresses of these entries are made up and belong to no heap block. Tag -5 is below
    // the 0 released later, so they are passed over and the single free is the last entry's.
    put_u32(entry(i) + fe::kTag, uint32_t(-5));
  }
  files_.files["last.wav"] = "RIFF last";
  EXPECT_EQ(read("last.wav", 1), int32_t(kLast));
  EXPECT_EQ(get_str(entry(kLast) + fe::kName), "last.wav");
  const uint32_t data = R32(entry(kLast) + fe::kData);
  EXPECT_NE(data, 0u);
  EXPECT_EQ(read("last.wav", 1), int32_t(kLast)) << "found: not loaded again";
  EXPECT_EQ(files_.loads.size(), 1u);
  heap_.frees.clear();
  sound::sound_files_release(&c, 0);
  ASSERT_EQ(heap_.frees.size(), 1u);
  EXPECT_EQ(heap_.frees[0].addr, data);
  EXPECT_EQ(R32(entry(kLast) + fe::kData), 0u);
  EXPECT_EQ(get_str(entry(kLast) + fe::kName), kFree);
}

TEST_F(SoundFilesTest, AFailedLoadIsTriedOnceMoreAfterTheDriveCheck) {
  // `fail` is how many loads give no handle and `no_data` how many then give a handle without
  // data. A handle without data must be closed, so `closes` equals the number of those; loads
  // without a handle leave nothing to close.
  struct Case {
    const char* what;
    int fail, no_data;
    int32_t want;
    size_t loads, closes;
  } cases[] = {
      {"the first load has no data", 0, 1, 0, 2, 1},
      {"the first load has no handle", 1, 0, 0, 2, 0},
      {"both loads fail", 2, 0, -1, 2, 0},
      {"neither load has data", 0, 2, -1, 2, 2},
      {"no handle, then no data", 1, 1, -1, 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    files_.loads.clear();
    files_.closed.clear();
    // The counter runs on through the cases, so each one compares with its value from before the
    // read. One more is expected per read, also when both loads fail.
    size_t discards = files_.discard_.count();
    files_.files["f.wav"] = "data";
    files_.fail["f.wav"] = k.fail;
    files_.no_data["f.wav"] = k.no_data;
    LogCapture log;
    EXPECT_EQ(read("f.wav", 1), k.want);
    EXPECT_EQ(files_.loads.size(), k.loads);
    EXPECT_EQ(files_.closed.size(), k.closes);
    EXPECT_EQ(files_.discard_.count(), discards + 1);
    if (k.want == 0) {
      EXPECT_EQ(get_str(entry(0) + fe::kName), "f.wav");
      EXPECT_NE(R32(entry(0) + fe::kData), 0u);
      // Frees entry 0 again, because the next case also expects index 0 and would otherwise find
      // f.wav in the table and load nothing.
      sound::sound_files_release(&c, 0);
    } else {
      EXPECT_EQ(R32(entry(0) + fe::kData), 0u) << "the entry stays free";
      EXPECT_EQ(get_str(entry(0) + fe::kName), kFree);
    }
  }
  EXPECT_EQ(R32(sys::kDvdDriveStateLast), 0u) << "the drive state read before each load";
  EXPECT_EQ(frame_end_.count(), 0u) << "a ready drive is not waited for";
}

TEST_F(SoundFilesTest, ANameLongerThanTheNameFieldIsRefused) {
  // 127 characters and the terminating zero fill the 128-byte name field exactly; one character
  // more would push the zero out of it.
  std::string fits(127, 'n'), too_long(128, 'n');
  files_.files[fits] = "a";
  files_.files[too_long] = "b";
  EXPECT_EQ(read(fits, 0), 0);
  EXPECT_EQ(get_str(entry(0) + fe::kName), fits);
  LogCapture log;
  EXPECT_EQ(read(too_long, 0), -1);
  EXPECT_EQ(files_.loads.size(), 1u) << "not even loaded";
  EXPECT_NE(log.text().find("longer than 127"), std::string::npos);
  EXPECT_EQ(get_str(entry(1) + fe::kName), kFree) << "nothing written past the field";
  EXPECT_EQ(R32(entry(0) + fe::kFileSize), 1u);
}

TEST_F(SoundFilesTest, ReleaseFreesTheFilesOfThatTagAndAbove) {
  // The tags are compared as signed numbers. The entry with -1 must outlive the releases of 2, 1
  // and 0; taken as unsigned, its tag would be the highest and it would go in the first step.
  uint32_t d0 = put_entry(0, "t0.wav", 0), d1 = put_entry(1, "t1.wav", 1),
           d2 = put_entry(2, "t2.wav", 2), dm = put_entry(3, "tm.wav", -1);
  struct Step {
    int32_t tag;
    std::vector<uint32_t> freed;
  } steps[] = {{2, {d2}}, {2, {}}, {1, {d1}}, {0, {d0}}, {-1, {dm}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tag);
    heap_.frees.clear();
    sound::sound_files_release(&c, s.tag);
    std::vector<uint32_t> freed;
    for (const GuestHeap::Block& b : heap_.frees) {
      freed.push_back(b.addr);
      // File data goes back under heap category 2, unlike the kit's own blocks, which use 13.
      EXPECT_EQ(b.category, 2u);
    }
    EXPECT_EQ(freed, s.freed);
  }
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(R32(entry(i) + fe::kData), 0u);
    EXPECT_EQ(get_str(entry(i) + fe::kName), kFree);
    EXPECT_EQ(R32(entry(i) + fe::kFileSize), 0u);
  }
  // An old tag in a freed entry does no harm: the second release of tag 2 above frees nothing, as
  // the entry's data word is already 0.
  EXPECT_EQ(RS32(entry(2) + fe::kTag), 2) << "the tag keeps its value";
  EXPECT_EQ(RS32(entry(3) + fe::kTag), -1);

  // A freed entry is the next load's.
  files_.files["new.wav"] = "n";
  EXPECT_EQ(read("new.wav", 1), 0);
}

TEST_F(SoundFilesTest, AListLoadsOneFilePerLine) {
  // The case with a zero byte passes its length, 19, so that the string holds the text behind the
  // zero. Built from the bare literal, it would end at "b.w" and the case would not test that the
  // reader stops there.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"LF", "a.wav\nb.wav\n", {"a.wav", "b.wav"}},
      {"CR LF and blank lines", "a.wav\r\n\r\n\nb.wav\r\n", {"a.wav", "b.wav"}},
      {"a last line without its end", "a.wav\nb.wav", {"a.wav", "b.wav"}},
      {"spaces and tabs belong to the name", " a.wav\tx\n", {" a.wav\tx"}},
      {"a zero byte ends the text", std::string("a.wav\nb.w\0av\nc.wav\n", 19), {"a.wav", "b.w"}},
      {"nothing", "", {}},
      {"only line ends", "\r\n\n\r", {}},
  };
  Fake sleep(os::OSSleepTicks);
  put_str(kWord, "list.txt");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    files_.files["list.txt"] = k.text;
    for (const std::string& n : k.names) files_.files[n] = "data of " + n;
    files_.loads.clear();
    files_.closed.clear();
    // The counters are never reset, so the checks below work on the differences from these values.
    size_t sleeps = sleep.count(), sizes = files_.get_size_.count();
    sound::sound_file_list_load(&c, kWord, 2);
    std::vector<std::string> want = {"list.txt"};
    want.insert(want.end(), k.names.begin(), k.names.end());
    EXPECT_EQ(files_.loads, want);
    ASSERT_EQ(files_.closed.size(), 1u) << "the list is closed";
    // The list is loaded first and its files after it, so its handle lies just before those of the
    // last `names.size()` loads. With two names it is the third from the end.
    EXPECT_EQ(files_.closed[0], files_.handles[files_.handles.size() - k.names.size() - 1]);
    // The size is asked for once for the list and once for each file loaded.
    EXPECT_EQ(files_.get_size_.count(), sizes + 1 + k.names.size());
    // One 50 microsecond pause per byte read, the terminating zero not counted.
    size_t bytes = std::string(k.text.c_str()).size();
    EXPECT_EQ(sleep.count() - sleeps, bytes);
    for (size_t i = sleeps; i < sleep.count(); ++i) {
      // The 64-bit tick count arrives as two words, high half first. 486 x 50 / 8 is 3037.5, and
      // the integer division drops the half.
      EXPECT_EQ(sleep.call(i).arg(0), 0u);
      EXPECT_EQ(sleep.call(i).arg(1), 3037u);  // 486 ticks per 8 us x 50 / 8
    }
    for (const std::string& n : k.names) {
      int32_t i = -1;
      for (uint32_t e = 0; e < 256; ++e)
        if (get_str(entry(e) + fe::kName) == n) i = int32_t(e);
      EXPECT_GE(i, 0) << n;
      if (i >= 0) {
        EXPECT_EQ(RS32(entry(uint32_t(i)) + fe::kTag), 2);
      }
    }
    // Empties the table for the next case. Names still in it would be found and not loaded, and
    // the comparison of loads would fail.
    sound::sound_files_release(&c, 0);
  }
}

TEST_F(SoundFilesTest, AListEndsAtTheSizeTheFileLayerGives) {
  // The buffer holds one byte more than the size answered: the last line ends at the size.
  files_.get_size_.body([](Ctx* k) { k->r[3] = R32(k->r[3] + fh::kLoadedSize) - 1; });
  Fake sleep(os::OSSleepTicks);
  put_str(kWord, "list.txt");
  files_.files["list.txt"] = "a.wav\nb.wavX";
  files_.files["b.wav"] = "data of b.wav";
  files_.files["a.wav"] = "data of a.wav";
  sound::sound_file_list_load(&c, kWord, 2);
  EXPECT_EQ(files_.loads, (std::vector<std::string>{"list.txt", "a.wav", "b.wav"}));
}

// The reader keeps the game's pace, a pause after every byte, up to 64 KiB (3.3 s of it); past
// that the list ends at its last line end inside the first 64 KiB (logged), so that a huge list
// does not hold the front end past the hang report.
TEST_F(SoundFilesTest, AListPastTheCapIsReadToItsLastLineInsideIt) {
  // Builds as many six-byte lines as fit while leaving at least 6 bytes to the cap of 65536. That
  // is 10921 lines or 65526 bytes, so 10 bytes are left for each case to fill in its own way.
  const std::string lines = [] {
    std::string s;
    while (s.size() + 6 <= sound::kListMaxBytes - 6) s += "a.wav\n";
    return s;
  }();
  ASSERT_EQ(lines.size(), 65526u);
  // The 10 bytes left decide the cases: four line ends and "d.wav\n" reach the cap exactly, while
  // three stop at 65535 and the next line crosses it. Ten of the long run's line ends are read as
  // well. Pauses equal the bytes read, and a.wav shows up once in the loads because its repeats
  // are found in the table.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> loads;
    size_t pauses;
    bool logged;
  } cases[] = {
      {"exactly the cap: read whole",
       lines + "\n\n\n\n" + "d.wav\n",
       {"list.txt", "a.wav", "d.wav"},
       sound::kListMaxBytes,
       false},
      {"a line across the cap is not read",
       lines + "\n\n\n" + "d.wav\n" + "b.wav\n",
       {"list.txt", "a.wav", "d.wav"},
       sound::kListMaxBytes - 1,
       true},
      {"512 KiB: the lines after the cap are not read",
       lines + std::string(512 << 10, '\n') + "c.wav\n",
       {"list.txt", "a.wav"},
       sound::kListMaxBytes,
       true},
      {"no line end inside the cap: nothing read",
       std::string(sound::kListMaxBytes + 1, 'q') + "\na.wav\n",
       {"list.txt"},
       0,
       true},
  };
  Fake sleep(os::OSSleepTicks);
  put_str(kWord, "list.txt");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    files_.files["list.txt"] = k.text;
    // The files behind the cap exist too, so reading too far would show up as an extra load.
    for (const char* n : {"a.wav", "b.wav", "c.wav", "d.wav"}) files_.files[n] = n;
    files_.loads.clear();
    const size_t sleeps = sleep.count();
    LogCapture log;
    sound::sound_file_list_load(&c, kWord, 0);
    EXPECT_EQ(files_.loads, k.loads);
    EXPECT_EQ(sleep.count() - sleeps, k.pauses);
    const std::string line = "sound list list.txt has " + std::to_string(k.text.size()) +
                             " bytes: only its lines in the first 65536 are read";
    EXPECT_EQ(log.text().find(line) != std::string::npos, k.logged) << log.text();
    sound::sound_files_release(&c, 0);
  }
}

TEST_F(SoundFilesTest, ListLinesLongerThanTheLineBufferAreSkipped) {
  Fake sleep(os::OSSleepTicks);
  // 135 characters is the longest line that is handed on and 136 the shortest that is skipped. The
  // 600-character line is several times the limit, so the skip must run to the line's end and not
  // resume in its middle.
  std::string fits(135, 'q'), too_long(136, 'r'), much_longer(600, 's');
  files_.files["list.txt"] = fits + "\n" + too_long + "\nok.wav\n" + much_longer + "\nlast.wav";
  files_.files["ok.wav"] = "o";
  files_.files["last.wav"] = "l";
  put_str(kWord, "list.txt");
  LogCapture log;
  sound::sound_file_list_load(&c, kWord, 0);
  std::string text = log.text();
  // The 135-character line reaches the reader, which refuses it as a name; the longer ones are
  // skipped by the list reader; the lines after them load.
  EXPECT_NE(text.find("longer than 127 characters"), std::string::npos) << text;
  EXPECT_NE(text.find("a line longer than 135 characters is skipped"), std::string::npos);
  // The 135-character name is missing here because it is refused before a load is tried.
  EXPECT_EQ(files_.loads, (std::vector<std::string>{"list.txt", "ok.wav", "last.wav"}));
  EXPECT_EQ(get_str(entry(0) + fe::kName), "ok.wav");
  EXPECT_EQ(get_str(entry(1) + fe::kName), "last.wav");
  EXPECT_EQ(c.r[1], kTestStackTop) << "the line buffer's frame is given back";
}

TEST_F(SoundFilesTest, AListThatCannotBeReadLoadsNothing) {
  put_str(kWord, "absent.txt");
  LogCapture log;
  sound::sound_file_list_load(&c, kWord, 0);
  // One attempt only: a list that fails is not tried a second time, unlike a sound file.
  EXPECT_EQ(files_.loads, std::vector<std::string>{"absent.txt"});
  EXPECT_EQ(files_.get_data_.count(), 0u);
  EXPECT_TRUE(files_.closed.empty());
  EXPECT_NE(log.text().find("sound list absent.txt cannot be read"), std::string::npos);
}

// A list that loads nothing, or names a file that does not load, is named with what is wrong,
// once for a list and name however many lines or loads name it; the files it names that load
// are loaded all the same.
TEST_F(SoundFilesTest, AListSaysWhatItCannotLoad) {
  // A real sound image, so that the kit has nothing to say about ok.wav and the log can be
  // compared as a whole.
  const std::vector<uint8_t> image = sound_images::make(22050, 1, 100);
  files_.files["ok.wav"] = std::string(image.begin(), image.end());
  // The order of the cases matters: lost.wav is reported in the case of many lines, and the last
  // case expects silence because that pair of list and name has been reported before.
  struct Case {
    const char* what;
    std::string text;
    std::string log;
  } cases[] = {
      {"empty", "", "[sound] sound list list.txt is empty: it loads no sound file\n"},
      {"zero bytes only", std::string(40, '\0'),
       "[sound] sound list list.txt is empty (its 40 bytes are all zero): it loads no sound "
       "file\n"},
      {"a name cut short", "ok.wav\nok.w",
       "[sound] sound list list.txt: sound file ok.w not loaded\n"},
      {"the names load", "ok.wav\n", ""},
      {"a missing name on every line",
       [] {
         std::string s;
         for (int i = 0; i < 100; ++i) s += "gone.wav\nok.wav\r\nlost.wav\n";
         return s;
       }(),
       "[sound] sound list list.txt: sound file gone.wav not loaded\n"
       "[sound] sound list list.txt: sound file lost.wav not loaded\n"},
      {"the same list again", "lost.wav\nok.wav\n", ""},
  };
  put_str(kWord, "list.txt");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    files_.files["list.txt"] = k.text;
    LogCapture log;
    sound::sound_file_list_load(&c, kWord, 2);
    EXPECT_EQ(log.text(), k.log);
    // A name that does not load takes no entry. So ok.wav is in entry 0 even where gone.wav comes
    // first in the list, and entry 0 stays free when the text is empty or begins with a zero byte.
    EXPECT_EQ(get_str(entry(0) + fe::kName), k.text.c_str()[0] == 0 ? kFree : "ok.wav");
    sound::sound_files_release(&c, 0);
  }
  // Another list that names the same missing file says so under its own name.
  files_.files["other.txt"] = "gone.wav\ngone.wav\n";
  put_str(kWord, "other.txt");
  LogCapture log;
  sound::sound_file_list_load(&c, kWord, 2);
  EXPECT_EQ(log.text(), "[sound] sound list other.txt: sound file gone.wav not loaded\n");
}

// ---- Playing sound files ------------------------------------------------------------------

TEST_F(SoundFilesTest, AFileStartsOnTheFirstWholeFileSampleNotPlaying) {
  uint32_t data = put_entry(4, "boom.wav", 1);
  put_str(kName, "boom.wav");
  // The clock stands still in this loop, so the samples started before are still playing and each
  // start moves on to the next: 16, 17 and so on up to 31.
  for (uint32_t k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    // Noted before the start, so that the events read afterwards are this start's five and not
    // those from init.
    size_t before = events(handle(16 + k)).size();
    sound::sound_file_start(&c, kName);
    std::vector<AudioKitEvent> e = events(handle(16 + k), before);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].op, Op::SetFile);
    EXPECT_EQ(uint32_t(e[0].i[0]), data);
    EXPECT_EQ(e[0].i[1], 0);
    EXPECT_EQ(e[1].op, Op::LoopCount);
    // A loop count of 1 plays the file once.
    EXPECT_EQ(e[1].i[0], 1);
    EXPECT_EQ(e[2].op, Op::UserData);
    EXPECT_EQ(e[2].i[0], 0);
    EXPECT_EQ(e[2].i[1], 22050) << "the image's rate";
    EXPECT_EQ(e[3].op, Op::VolumePan);
    EXPECT_EQ(e[3].f[0], kFileLevel);
    EXPECT_EQ(e[3].f[1], kFileLevel);
    EXPECT_EQ(e[4].op, Op::Start);
  }
  // All sixteen play: the start is dropped, and the word past the handle table, naming a
  // voice's idle sample, is no file sample.
  put_u32(sound::kSoundSampleHandles + 4 * 32, handle(0));
  size_t all = audio_kit_history().size();
  sound::sound_file_start(&c, kName);
  size_t starts = 0;
  for (size_t i = all; i < audio_kit_history().size(); ++i)
    starts += audio_kit_history()[i].op == Op::Start;
  EXPECT_EQ(starts, 0u);
  for (uint32_t v = 0; v < 16; ++v) EXPECT_EQ(sample(v).status, ak::kDone) << v;
  // One ends: the next start takes it.
  clock_advance(seconds(0.1));
  // The sixteen were started at the same clock value and are over together. The search begins
  // again at the lowest, so 16 is taken and 17 stays done.
  sound::sound_file_start(&c, kName);
  EXPECT_EQ(sample(16).status, ak::kPlaying);
  EXPECT_EQ(sample(17).status, ak::kDone);
}

TEST_F(SoundFilesTest, AFileNotLoadedIsReportedAndNotStarted) {
  put_str(kName, "nothing.wav");
  sound::sound_file_start(&c, kName);
  ASSERT_EQ(debug_.count(), 1u);
  EXPECT_EQ(get_str(debug_.call(0).arg(0)), "no file %s");
  // The print gets the guest address of the name as it was passed in.
  EXPECT_EQ(debug_.call(0).arg(1), kName);
  // The last event of each whole-file sample is still its setup from init, so nothing was even
  // assigned to it.
  for (uint32_t k = 16; k < 32; ++k) EXPECT_EQ(ops(handle(k)).back(), Op::InitSample);
}

// Adds a descriptor record at kDesc and a view of what a start did to a voice's sample.
class DescriptorTest : public SoundFilesTest {
 protected:
  // A descriptor of `path` with loop word `loop`, its size word marked.
  void put_desc(const std::string& path, uint32_t loop) {
    mem_fill(kDesc, 0, fd::kSize);
    put_str(kDesc + fd::kPath, path);
    put_u32(kDesc + fd::kLoop, loop);
    // A start that finds the file in the table replaces this mark with the entry's size, so the
    // mark tells the tests whether the copy took place.
    put_u32(kDesc + fd::kFileSize, 0xDEADBEEF);
  }
  std::vector<Op> started(uint32_t v, size_t from) {
    std::vector<Op> out;
    for (const AudioKitEvent& e : events(handle(v), from)) out.push_back(e.op);
    return out;
  }
};

TEST_F(DescriptorTest, AFoundFileStartsOnTheVoicesSampleWithItsLoopWord) {
  uint32_t data = put_entry(7, "snd/hit.wav", 2);
  uint32_t size = R32(entry(7) + fe::kFileSize);
  struct Case {
    uint32_t loop;
    int32_t count;
  } cases[] = {{0, 1}, {1, ak::kLoopForever}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.loop);
    put_desc("snd/hit.wav", k.loop);
    // The sample still plays from the round before, and a playing sample is not started again. The
    // position in its history is taken after this stop, which keeps the stop out of the six
    // events.
    hle_audio_kit_sample_stop(handle(3));
    size_t from = events(handle(3)).size();
    sound::sound_descriptor_start(&c, kDesc, 3);
    std::vector<AudioKitEvent> e = events(handle(3), from);
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].op, Op::SetFile);
    EXPECT_EQ(uint32_t(e[0].i[0]), data);
    EXPECT_EQ(e[1].op, Op::LoopCount);
    // Loop word 0 becomes a count of 1, a single pass, and loop word 1 the kit's endless count.
    EXPECT_EQ(e[1].i[0], k.count);
    EXPECT_EQ(e[2].op, Op::UserData);
    EXPECT_EQ(e[2].i[1], 22050);
    EXPECT_EQ(e[3].op, Op::Vector3);
    EXPECT_EQ(std::vector<float>(e[3].f, e[3].f + 3), (std::vector<float>{kPos, kPos, kPos}));
    EXPECT_EQ(e[4].op, Op::TimedParam);
    EXPECT_EQ(e[4].i[0], 0);
    EXPECT_EQ(e[4].f[0], kParamA);
    EXPECT_EQ(e[4].f[1], kParamB);
    EXPECT_EQ(e[5].op, Op::Start);
    // The mark in the descriptor has been replaced by the size from the table entry.
    EXPECT_EQ(R32(kDesc + fd::kFileSize), size);
  }
  EXPECT_TRUE(files_.loads.empty());
  EXPECT_EQ(debug_.count(), 0u);
}

TEST_F(DescriptorTest, APositionalVoiceKeepsItsPlace) {
  put_entry(0, "a.wav", 0);
  put_u32(voice(5) + sv::kPositional, 1);
  put_desc("a.wav", 0);
  sound::sound_descriptor_start(&c, kDesc, 5);
  // Counting from 2 skips the two events of init, allocation and setup. With the positional flag
  // set, the place and the timed parameter are not sent, as they would overwrite what the voice
  // already has.
  EXPECT_EQ(started(5, 2), (std::vector<Op>{Op::SetFile, Op::LoopCount, Op::UserData, Op::Start}));
}

TEST_F(DescriptorTest, APlayingSampleOrAnIndexThatNamesNoVoiceStartsNothingButTheSizeIsCopied) {
  put_entry(0, "a.wav", 0);
  uint32_t size = R32(entry(0) + fe::kFileSize);
  play_voice(2, 0x80600000);
  // Voice 2 is playing. 16 and 20 name whole-file samples and -1 names none, so the descriptor's
  // start has to check the range itself.
  for (int32_t v : {2, 16, 20, -1}) {
    SCOPED_TRACE(v);
    put_desc("a.wav", 0);
    size_t all = audio_kit_history().size();
    sound::sound_descriptor_start(&c, kDesc, v);
    size_t starts = 0;
    for (size_t i = all; i < audio_kit_history().size(); ++i)
      starts += audio_kit_history()[i].op == Op::SetFile || audio_kit_history()[i].op == Op::Start;
    EXPECT_EQ(starts, 0u);
    // The size is copied from the table even though nothing starts.
    EXPECT_EQ(R32(kDesc + fd::kFileSize), size);
  }
}

TEST_F(DescriptorTest, BackslashesInThePathCountAsSlashes) {
  put_entry(1, "snd/sub/a.wav", 0);
  put_desc("snd\\sub\\a.wav", 0);
  sound::sound_descriptor_start(&c, kDesc, 0);
  EXPECT_EQ(ops(handle(0)).back(), Op::Start);
  EXPECT_EQ(get_str(kDesc + fd::kPath), "snd\\sub\\a.wav") << "the descriptor keeps its path";
  // The slashes are changed in a copy on the guest stack, and the stack pointer must be back where
  // it was afterwards.
  EXPECT_EQ(c.r[1], kTestStackTop);
}

TEST_F(DescriptorTest, AFileNotLoadedYetIsLoadedWithTagTwoAndStarted) {
  // A rate of 11,025 Hz, unlike the 22,050 Hz of the table entries in the tests above, shows that
  // the sample got the rate of the newly loaded image.
  std::vector<uint8_t> img = sound_images::make(11025, 1, 500);
  files_.files["late.wav"] = std::string(img.begin(), img.end());
  put_u32(voice(4) + sv::kPositional, 1);
  put_desc("late.wav", 1);
  sound::sound_descriptor_start(&c, kDesc, 4);
  ASSERT_EQ(debug_.count(), 2u);
  EXPECT_EQ(get_str(debug_.call(0).arg(0)), "missing %s");
  EXPECT_EQ(get_str(debug_.call(0).arg(1)), "late.wav");
  EXPECT_EQ(get_str(debug_.call(1).arg(0)), "loading");
  EXPECT_EQ(files_.loads, std::vector<std::string>{"late.wav"});
  EXPECT_EQ(get_str(entry(0) + fe::kName), "late.wav");
  EXPECT_EQ(RS32(entry(0) + fe::kTag), 2);
  // Started with the default place although the voice is positional; the size not copied.
  EXPECT_EQ(started(4, 2), (std::vector<Op>{Op::SetFile, Op::LoopCount, Op::UserData, Op::Vector3,
                                            Op::TimedParam, Op::Start}));
  EXPECT_EQ(sample(4).loop_count, ak::kLoopForever);
  EXPECT_EQ(sample(4).rate, 11025);
  EXPECT_EQ(R32(kDesc + fd::kFileSize), 0xDEADBEEFu);
}

TEST_F(DescriptorTest, AFileThatCannotBeLoadedStartsNothing) {
  put_desc("absent.wav", 0);
  LogCapture log;
  sound::sound_descriptor_start(&c, kDesc, 1);
  EXPECT_EQ(started(1, 2), std::vector<Op>{});
  EXPECT_EQ(R32(kDesc + fd::kFileSize), 0xDEADBEEFu);
  EXPECT_NE(log.text().find("absent.wav cannot be loaded"), std::string::npos);

  // A path that does not end within the path buffer is not read past it.
  mem_fill(kDesc + fd::kPath, 'p', sound::kDescriptorPathSize);
  sound::sound_descriptor_start(&c, kDesc, 1);
  EXPECT_EQ(started(1, 2), std::vector<Op>{});
  EXPECT_NE(log.text().find("its path does not end"), std::string::npos);
}

TEST_F(DescriptorTest, AStartedFilePlaysAsLongAsItsImage) {
  put_entry(0, "a.wav", 0, 22050);  // one second at 22,050 Hz
  put_desc("a.wav", 0);
  sound::sound_descriptor_start(&c, kDesc, 8);
  // One tick before the second is up the sample plays, and exactly at the second it is done.
  clock_advance(seconds(1) - 1);
  EXPECT_EQ(sound::sound_sample_is_playing(&c, 8), 1);
  clock_advance(1);
  EXPECT_EQ(sound::sound_sample_is_playing(&c, 8), 0);
}

// ---- The size list ------------------------------------------------------------------------

class SizeListTest : public SoundFilesTest {
 protected:
  uint32_t lookup(const std::string& path) {
    put_str(kName, path);
    return sound::sound_file_size_lookup(&c, kName, 1u);
  }
};

TEST_F(SizeListTest, NamesWithTheMarkerAreFollowedByTheirSizes) {
  // Blanks, tabs and line ends separate the tokens equally. "notes" lacks the marker and is passed
  // over with its number. "x.WAV" is passed over too, because the marker is matched in lower case,
  // whereas the comparison of a looked-up path with a stored name ignores case.
  files_.files["sizes.txt"] = "a.wav 100\nsnd/B.wav\t\t200\nnotes 7 x.WAV 8\n  c.wav   300000\n";
  struct Case {
    const char* path;
    uint32_t want;
  } cases[] = {{"a.wav", 100},    {"snd/b.wav", 200}, {"SND/B.WAV", 200}, {"c.wav", 300000},
               {"C.Wav", 300000}, {"notes", 0},       {"x.wav", 0},       {"a.wa", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    size_t prints = debug_.count();
    EXPECT_EQ(lookup(k.path), k.want);
    if (k.want == 0) {
      ASSERT_EQ(debug_.count(), prints + 1);
      EXPECT_EQ(get_str(debug_.call(prints).arg(0)), "no size %s");
    }
  }
  // Eight lookups and one load: the loaded flag stops the later ones from reading the list again.
  EXPECT_EQ(files_.loads, std::vector<std::string>{"sizes.txt"}) << "read once";
  EXPECT_EQ(files_.closed.size(), 1u);
  EXPECT_EQ(R32(sound::kSoundSizeListCount), 3u);
  EXPECT_EQ(R8(sound::kSoundSizeListLoaded), 1u);
  // Name records are 128 bytes and sizes 4 bytes, with the same index in both tables. Record 1
  // keeps the spelling of the list, and the size at +8 belongs to record 2, c.wav.
  EXPECT_EQ(get_str(sound::kSoundSizeNames + 128), "snd/B.wav");
  EXPECT_EQ(R32(sound::kSoundSizeValues + 8), 300000u);
  // A stale record after the three read is not looked at.
  put_str(sound::kSoundSizeNames + 128 * 3, "stale.wav");
  put_u32(sound::kSoundSizeValues + 4 * 3, 55);
  EXPECT_EQ(lookup("stale.wav"), 0u);
}

TEST_F(SizeListTest, ACountPastTheTableLooksNoFurtherThanItsLastName) {
  // The record past the 469 names a file with a size: a count word past the table is cut.
  put_u8(sound::kSoundSizeListLoaded, 1);
  put_u32(sound::kSoundSizeListCount, 470);
  put_str(sound::kSoundSizeNames + 128 * 469, "past.wav");
  put_u32(sound::kSoundSizeValues + 4 * 469, 77);
  EXPECT_EQ(lookup("past.wav"), 0u);
}

TEST_F(SizeListTest, ASizeTokenWithTheMarkerIsANameAsWell) {
  // The token after a name is read as its size and then looked at as a name in its own right. So
  // b.wav serves as the size of a.wav and also gets the 5 after it.
  files_.files["sizes.txt"] = "a.wav b.wav 5";
  EXPECT_EQ(lookup("a.wav"), 0u) << "its size token read as a number gives 0";
  EXPECT_EQ(lookup("b.wav"), 5u);
  EXPECT_EQ(R32(sound::kSoundSizeListCount), 2u);
}

TEST_F(SizeListTest, BadListsAreCutWithoutWritingPastTheTables) {
  std::string many;
  for (int i = 0; i < 500; ++i)
    many += "f" + std::to_string(i) + ".wav " + std::to_string(i) + "\n";
  // The name of 130 characters and its marker come to 134, over the limit. It is left out, ok.wav
  // becomes the only record, and its size is still 3. Of the 500 names the first 469 stay, so
  // f468.wav is the last that is found.
  struct Case {
    const char* what;
    std::string text;
    uint32_t count;
    const char* log;
    const char* probe;  // a name the list still gives, and its size
    uint32_t size;
  } cases[] = {
      {"a name without a size at the end", "a.wav 1 b.wav", 1, "b.wav has no size after it",
       "a.wav", 1},
      {"more names than the table holds", many, 469, "more than 469 names", "f468.wav", 468},
      {"a name longer than 127 characters", std::string(130, 'n') + ".wav 9 ok.wav 3", 1,
       "longer than 127", "ok.wav", 3},
      {"nothing", "", 0, nullptr, nullptr, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Clearing the count and the flag makes the first lookup of each case read sizes.txt again.
    put_u32(sound::kSoundSizeListCount, 0);
    put_u8(sound::kSoundSizeListLoaded, 0);
    // Writing the sizes of all 500 names would go 31 words, or 124 bytes, past the table, and so
    // over this whole marked stretch.
    mem_fill(sound::kSoundSizeValues + 4 * 469, 0xCC, 64);  // past the values
    files_.files["sizes.txt"] = k.text;
    LogCapture log;
    EXPECT_EQ(lookup("zz.wav"), 0u);
    EXPECT_EQ(R32(sound::kSoundSizeListCount), k.count);
    if (k.log) {
      EXPECT_NE(log.text().find(k.log), std::string::npos) << log.text();
    }
    if (k.probe) {
      EXPECT_EQ(lookup(k.probe), k.size);
    }
    EXPECT_EQ(get_bytes(sound::kSoundSizeValues + 4 * 469, 64), std::vector<uint8_t>(64, 0xCC));
    // Each stored name has its terminating zero within its own 128 bytes, so reading one name
    // cannot run on into the next record.
    for (uint32_t i = 0; i < k.count; ++i)
      EXPECT_LT(crt_strnlen(sound::kSoundSizeNames + 128 * i, 128), 128u) << i;
  }
}

// A list that names no file says so once; one that lacks a name looked up names it, once a name.
TEST_F(SizeListTest, AListWithoutTheNamesLookedUpSaysSoOnce) {
  struct Case {
    const char* what;
    std::string text;
    std::string log;
  } cases[] = {
      {"empty", "",
       "[sound] the sound size list sizes.txt names no sound file: no sizes are known\n"},
      {"some names", "a.wav 10\n",
       "[sound] the sound size list sizes.txt has no size for b.wav: its size counts as 0\n"
       "[sound] the sound size list sizes.txt has no size for c.wav: its size counts as 0\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(sound::kSoundSizeListCount, 0);
    put_u8(sound::kSoundSizeListLoaded, 0);
    files_.files["sizes.txt"] = k.text;
    LogCapture log;
    // b.wav is asked for twice and must be reported once, while a.wav has a size in the second
    // case and is not reported. With an empty list the one line about the list replaces the lines
    // for single names.
    for (const char* name : {"b.wav", "a.wav", "c.wav", "b.wav"}) lookup(name);
    EXPECT_EQ(log.text(), k.log);
  }
}

TEST_F(SizeListTest, AMissingListGivesNoSizesAndIsReadOnce) {
  LogCapture log;
  EXPECT_EQ(lookup("a.wav"), 0u);
  EXPECT_EQ(lookup("b.wav"), 0u);
  EXPECT_EQ(files_.loads, std::vector<std::string>{"sizes.txt"});
  // The flag is set although the load failed, which is why the second lookup does not try the file
  // again.
  EXPECT_EQ(R8(sound::kSoundSizeListLoaded), 1u);
  EXPECT_NE(log.text().find("sound size list sizes.txt cannot be read"), std::string::npos);
}
}  // namespace
