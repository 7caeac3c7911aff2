/*
 * Checks that the facade entries hand control on to their routines without disturbing what passes
 * through. A table pairs entries with the routine expected behind them, and one test walks it with
 * a fake in the routine's place, comparing the registers the fake received and the results that
 * came back. The master volume has a test of its own, since its level is cut to a byte on the way.
 * The last test uses the typed calls, with C++ arguments and results.
 */
#include "game/sound/sound_facade.h"

#include <functional>
#include <string>
#include <vector>

#include "game/sound/sound_cues.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_manager_init.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_stop.h"
#include "game/sound/sound_voices.h"
#include "tests/support/guest_test.h"

namespace {
using namespace sound;

struct Entry {
  const char* name;
  std::function<void(Ctx*)> call;  // the facade entry, called with the registers as they stand
  uint32_t callee;
};

// Every entry of the facade and the routine it leads to.
const std::vector<Entry>& entries() {
  static const std::vector<Entry> all = {
      {"sound_init", [](Ctx* c) { sound::sound_init.tail(c); }, sound::sound_manager_init},
      {"sound_bank_load", [](Ctx* c) { sound::sound_bank_load.tail(c); }, sound_manager_load_bank},
      {"sound_play_cue_alt_b", [](Ctx* c) { sound::sound_play_cue_alt_b.tail(c); },
       sound_manager_play_cue_id_at},
      {"sound_play_cue_alt", [](Ctx* c) { sound::sound_play_cue_alt.tail(c); },
       sound_manager_play_cue_at},
      {"sound_play_cue_b", [](Ctx* c) { sound::sound_play_cue_b.tail(c); },
       sound_manager_play_cue_id},
      {"sound_play_cue", [](Ctx* c) { sound::sound_play_cue.tail(c); }, sound_manager_play_cue},
      {"sound_play_cue_c", [](Ctx* c) { sound::sound_play_cue_c.tail(c); },
       sound_manager_play_cue_any_bank},
      {"sound_table_op_c", [](Ctx* c) { sound::sound_table_op_c.tail(c); }, sound_event_pop},
      {"sound_stop", [](Ctx* c) { sound::sound_stop.tail(c); }, sound_manager_stop},
      {"sound_pause_all", [](Ctx* c) { sound::sound_pause_all.tail(c); }, sound_manager_pause_all},
      {"sound_resume_all", [](Ctx* c) { sound::sound_resume_all.tail(c); },
       sound_manager_resume_all},
      {"sound_table_op_b", [](Ctx* c) { sound::sound_table_op_b.tail(c); }, sound_manager_stop_all},
      {"sound_file_load", [](Ctx* c) { sound::sound_file_load.tail(c); },
       sound::sound_file_list_load},
      {"sound_file_unload", [](Ctx* c) { sound::sound_file_unload.tail(c); },
       sound::sound_files_release},
      {"sound_file_play", [](Ctx* c) { sound::sound_file_play.tail(c); }, sound::sound_file_start},
  };
  return all;
}

class SoundFacadeTest : public GuestTest {
 protected:
  // Distinct values in every argument register.
  void load_registers() {
    // r3 becomes 0x80600333 and r10 0x80600AAA, so a swapped or shifted argument cannot pass for
    // the right one. The master volume test relies on r4 being 0x80600444.
    for (int i = 3; i <= 10; ++i) c.r[i] = 0x80600000u + uint32_t(i) * 0x111u;
    for (int i = 1; i <= 8; ++i) c.f[i][0] = c.f[i][1] = 0.5 + i;
  }
};

TEST_F(SoundFacadeTest, EveryEntryPassesItsRegistersOnAndKeepsTheResults) {
  for (const Entry& e : entries()) {
    SCOPED_TRACE(e.name);
    // The fake lives for one pass of the loop, so its count starts afresh for each entry.
    Fake callee(e.callee, [](Ctx* k) {
      k->r[3] = 0xFFFFFFFFu;  // -1, as an empty event ring or a missing driver answers
      k->r[4] = 0x4444u;
      k->f[1][0] = k->f[1][1] = -3.25;
    });
    load_registers();
    // Taken after the load and before the call, because the fake overwrites r3, r4 and f1 in c.
    Ctx before = c;
    e.call(&c);
    ASSERT_EQ(callee.count(), 1u);
    const FakeCall& got = callee.call(0);
    for (int i = 3; i <= 10; ++i) EXPECT_EQ(got.r[i], before.r[i]) << "r" << i;
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(got.f[i], before.f[i][0]) << "f" << i;
    // The fake's values must survive the way back: an entry that did work after its routine
    // returned could spoil them.
    EXPECT_EQ(c.r[3], 0xFFFFFFFFu);
    EXPECT_EQ(c.r[4], 0x4444u);
    EXPECT_EQ(c.f[1][0], -3.25);
    // r1 is the stack pointer by the PowerPC convention; a changed value would mean a frame left
    // behind.
    EXPECT_EQ(c.r[1], before.r[1]);
  }
}

TEST_F(SoundFacadeTest, TheMasterVolumeKeepsTheLowByteOfItsLevel) {
  struct Case {
    // The level is masked and zero-extended, not clamped: 256 passes 0 rather than 255, and
    // 0xFFFFFF80 passes 0x80 without its upper bits.
    uint32_t level, passed;
  } cases[] = {{0x1FF, 0xFF}, {256, 0}, {255, 255}, {0, 0}, {0xFFFFFF80u, 0x80}, {77, 77}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    Fake callee(sound::sound_driver_set_master_volume);
    load_registers();
    // Must follow load_registers, which writes r3 too.
    c.r[3] = k.level;
    sound::sound_set_master_volume.tail(&c);
    ASSERT_EQ(callee.count(), 1u);
    EXPECT_EQ(callee.call(0).arg(0), k.passed);
    EXPECT_EQ(callee.call(0).arg(1), 0x80600444u) << "the other registers as they were";
    EXPECT_EQ(callee.call(0).farg(0), 1.5);
  }
}

TEST_F(SoundFacadeTest, TypedCallsReachTheirRoutines) {
  // The play entries as the game calls them: bank and cue names, a position, a voice mask.
  Fake cue(sound_manager_play_cue);
  cue.returns(0x0006);
  Fake at(sound_manager_play_cue_at);
  at.returns(0x0100);
  Fake pop(sound_event_pop);
  // The all-ones word has to come back from sound_table_op_c as a signed -1.
  pop.returns(uint32_t(-1));
  EXPECT_EQ(sound::sound_play_cue(&c, 0x80601000u, 0x80602000u), 0x0006u);
  EXPECT_EQ(cue.call(0).arg(0), 0x80601000u);
  EXPECT_EQ(cue.call(0).arg(1), 0x80602000u);
  EXPECT_EQ(sound::sound_play_cue_alt(&c, 0x80601000u, 0x80602000u, 0x80603000u), 0x0100u);
  EXPECT_EQ(at.call(0).arg(2), 0x80603000u);
  EXPECT_EQ(sound::sound_table_op_c(&c, 0x80604000u), -1);
}
}  // namespace
