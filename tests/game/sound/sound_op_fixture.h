// Shared set-up for the sound operations' tests: one player of the player table running an
// entry whose commands the test writes, the image constants, and the neighbours faked (ramps,
// the driver layer's per-voice calls, the descriptor start, marks and events).
#pragma once
#include <initializer_list>
#include <set>
#include <vector>

#include "formats/game/sound/sound_def_image.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_operations.h"
#include "game/sound/sound_voices.h"
#include "game/system/debug_print.h"
#include "tests/support/guest_test.h"

class SoundOpTest : public GuestTest {
 protected:
  static constexpr uint32_t kEntry = 0x80500000u, kTime = 0x80500100u;
  static constexpr uint32_t kCommands = 0x80510000u;
  static constexpr uint32_t kPlayer = sound::kSoundPlayerTable + sound::sound_player::kSize * 3;

  void SetUp() override {
    GuestTest::SetUp();
    sound_test::put_operation_image();
    namespace sp = sound::sound_player;
    W32(kEntry + sound::sound_entry::kCommands, kCommands);
    W32(kEntry + sound::sound_entry::kCount, 0);
    W32(kPlayer + sp::kEntry, kEntry);
    W32(kPlayer + sp::kLevelScale, 255);
    for (uint32_t s = 0; s < 16; ++s) set_slot(s, -1);
    WF32(kTime, 0.0f);
  }

  static uint32_t cmd(uint32_t i) { return kCommands + sound::sound_command::kSize * i; }
  // Writes command i of the entry (the count grows to cover it).
  uint32_t put_cmd(uint32_t i, uint32_t opcode, float time, std::initializer_list<uint32_t> ops) {
    uint32_t a = cmd(i);
    W32(a + sound::sound_command::kOpcode, opcode);
    WF32(a + sound::sound_command::kTime, time);
    W32(a + sound::sound_command::kFlags, 0);
    uint32_t k = 0;
    for (uint32_t v : ops) W32(a + sound::sound_command::kOperands + 4 * k++, v);
    if (R32(kEntry + sound::sound_entry::kCount) <= i)
      W32(kEntry + sound::sound_entry::kCount, i + 1);
    return a;
  }
  static void set_slot(uint32_t s, int32_t v) {
    W32(kPlayer + sound::sound_player::kSlots + 4 * s, uint32_t(v));
  }
  static void set_step(uint32_t step) { W32(kPlayer + sound::sound_player::kStep, step); }
  static uint32_t step() { return R32(kPlayer + sound::sound_player::kStep); }
  static uint32_t voice(uint32_t v) {
    return sound::kSoundVoiceTable + sound::sound_voice::kSize * v;
  }
  // Runs an operation on command i as the stepper does (the step at i).
  template <class Op>
  int32_t run(const Op& op, uint32_t i) {
    set_step(i);
    return op(&c, cmd(i), kPlayer, kTime, 0u);
  }
  template <class Op>
  int32_t run_here(const Op& op, uint32_t i) {
    return op(&c, cmd(i), kPlayer, kTime, 0u);
  }

  std::set<uint32_t> playing;  // voices whose samples play
  int32_t ramp_result = 0;
  Fake ramp_add{sound::sound_ramp_add, [this](Ctx* k) { k->r[3] = uint32_t(ramp_result); }};
  Fake is_playing{sound::sound_sample_is_playing,
                  [this](Ctx* k) { k->r[3] = playing.count(k->r[3]) ? 1u : 0u; }};
  Fake set_level{sound::sound_sample_set_level, [](Ctx* k) { k->r[3] = 0; }};
  Fake set_rate{sound::sound_sample_set_rate};
  Fake stop{sound::sound_sample_stop};
  Fake start{sound::sound_descriptor_start};
  Fake mark_set{sound::sound_mark_set};
  Fake event_push{sound::sound_event_push};
  Fake debug_print_{sys::debug_print};
};
