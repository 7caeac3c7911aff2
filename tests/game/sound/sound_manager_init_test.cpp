#include "game/sound/sound_manager_init.h"

#include <vector>

#include "game/sound/sound_cues.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_facade.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_stop.h"
#include "game/sound/sound_voices.h"
#include "game/system/jobs.h"
#include "sdk/audio_kit/audio_kit.h"
#include "sdk/crt/crt.h"
#include "tests/game/sound/sound_core_fixture.h"
#include "tests/support/mem_fakes.h"

namespace {
using namespace sound;
namespace sv = sound_voice;

// The four tables lie back to back: players, banks, file totals, voices; the mark table follows.
constexpr uint32_t kTablesBegin = kSoundPlayerTable;
constexpr uint32_t kTablesEnd = kSoundVoiceTable + kSoundVoiceCount * sv::kSize;

class SoundManagerInitTest : public sound_test::SoundCoreTest {
 protected:
  void SetUp() override {
    SoundCoreTest::SetUp();
    mem_fill(kTablesBegin - 16, 0xEE, kTablesEnd - kTablesBegin + 32);
    job_.returns(0x00C0FFEE);
  }
  Fake job_{sys::job_start};
  Fake marks_{sound_marks_clear};
};

TEST_F(SoundManagerInitTest, ClearsTheTablesStartsTheJobAndThenTheDriver) {
  Fake memset(crt::memset, fake_memset_body);
  Fake driver(sound::sound_driver_init);
  driver.returns(0);
  EXPECT_EQ(sound::sound_manager_init(&c), 0);

  // The four clears, in their order.
  ASSERT_EQ(memset.count(), 4u);
  struct Clear {
    uint32_t addr, size;
  } want[] = {{kSoundFileTotals, 16},
              {kSoundPlayerTable, 51840},
              {kSoundVoiceTable, 896},
              {kSoundBankTable, 128}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(memset.call(i).arg(0), want[i].addr);
    EXPECT_EQ(memset.call(i).arg(1), 0u);
    EXPECT_EQ(memset.call(i).arg(2), want[i].size);
  }
  EXPECT_EQ(get_bytes(kTablesBegin, kTablesEnd - kTablesBegin),
            std::vector<uint8_t>(kTablesEnd - kTablesBegin, 0));
  EXPECT_EQ(get_bytes(kTablesBegin - 16, 16), std::vector<uint8_t>(16, 0xEE));
  EXPECT_EQ(get_bytes(kTablesEnd, 16), std::vector<uint8_t>(16, 0xEE)) << "the marks are not";

  // The job: tag 167 and the update job's entry; its answer kept.
  ASSERT_EQ(job_.count(), 1u);
  EXPECT_EQ(job_.call(0).arg(0), 167u);
  EXPECT_EQ(job_.call(0).arg(1), sound_update_job.addr);
  EXPECT_EQ(R32(sound::kSoundJobHandle), 0x00C0FFEEu);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{crt::memset, crt::memset, crt::memset, crt::memset,
                                   sys::job_start, sound_marks_clear, sound::sound_driver_init}));
}

TEST_F(SoundManagerInitTest, ThePausedFlagsAreClearEvenWhenTheVoiceClearIsNot) {
  // The voice clear of a memset that leaves the paused words as they were still ends with
  // every paused flag 0.
  Fake memset(crt::memset, [](Ctx* k) {
    if (k->r[3] != kSoundVoiceTable) fake_memset_body(k);
  });
  Fake driver(sound::sound_driver_init);
  // The word where a paused flag would lie in a record after the table is not the table's.
  const uint32_t past = kSoundVoiceTable + sv::kSize * kSoundVoiceCount + sv::kPaused;
  put_u32(past, 0x5A5A5A5A);
  sound::sound_manager_init(&c);
  for (uint32_t v = 0; v < kSoundVoiceCount; ++v) {
    SCOPED_TRACE(v);
    uint32_t rec = kSoundVoiceTable + sv::kSize * v;
    EXPECT_EQ(R32(rec + sv::kPaused), 0u);
    EXPECT_EQ(R32(rec + sv::kOwner), 0xEEEEEEEEu);
  }
  EXPECT_EQ(R32(past), 0x5A5A5A5Au);
}

TEST_F(SoundManagerInitTest, TheFacadesStartBringsTheWholeSoundManagerUp) {
  GuestHeap& heap = heap_;
  EXPECT_EQ(sound::sound_init(&c), 0);
  EXPECT_EQ(R32(sound::kSoundDriverHandle), audio_kit_driver().handle);
  EXPECT_NE(audio_kit_driver().handle, 0u);
  EXPECT_EQ(audio_kit_handles().size(), 32u);
  EXPECT_EQ(heap.live_count(), 33u) << "the driver and its handles stay for the run";
  EXPECT_EQ(marks_.count(), 1u);
  for (uint32_t s = 0; s < kSoundBankSlots; ++s) EXPECT_EQ(R32(kSoundBankTable + 4 * s), 0u);
  EXPECT_EQ(R32(sound::kSoundJobHandle), 0x00C0FFEEu);
  // Without a cue nothing plays, so the pause finds nothing to halt.
  Fake pause(sound_manager_pause_all, [](Ctx* k) { sound::sound_driver_pause_all.tail(k); });
  EXPECT_EQ(sound::sound_pause_all(&c), 0);
  for (uint32_t v = 0; v < kSoundVoiceCount; ++v)
    EXPECT_EQ(R32(kSoundVoiceTable + sv::kSize * v + sv::kPaused), 0u);
}
}  // namespace
