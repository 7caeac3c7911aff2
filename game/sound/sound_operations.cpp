// The sound operations that play files, pick from choice lists, signal and move through the
// program: waiting for the end, the two play operations and the weighted pick, the event and
// mark operations, goto and the loop pair. (The level, rate, priority, duck and stop operations
// follow the players' ramp routine, in sound_operations_levels.cpp.)
//
// Slot and voice operands come from the definition files: a slot of 16 or more and a voice
// outside 0-15 count as empty, so no operation reads or writes outside the player's slots or
// the voice table; a choice list's history depth is taken at most at its ten entries.
#include "game/sound/sound_operations.h"

#include <algorithm>
#include <bit>

#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_voices.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
using namespace sound;
namespace sp = sound::sound_player;
namespace sv = sound::sound_voice;
namespace sc = sound::sound_command;
namespace se = sound::sound_entry;
namespace sl = sound::sound_choice_list;
namespace sh = sound::sound_choice;
namespace lr = sound::sound_loop_record;

uint32_t command_at(uint32_t entry, uint32_t index) {
  return R32(entry + se::kCommands) + sc::kSize * index;
}

// The jump to command `target` of the player's entry: the start time moves by the due-time
// distance from the command at the step, the current time the other way, and the step becomes
// the target's (the stepper then goes on after it).
void time_shift(uint32_t player, uint32_t time, uint32_t target) {
  const uint32_t entry = R32(player + sp::kEntry);
  const float shift = RF32(command_at(entry, R32(player + sp::kStep)) + sc::kTime) -
                      RF32(command_at(entry, target) + sc::kTime);
  WF32(player + sp::kStartTime, RF32(player + sp::kStartTime) + shift);
  WF32(time, RF32(time) - shift);
  W32(player + sp::kStep, target);
}

// The loop word: selector 1 plays once, any other value loops.
void set_loop_word(uint32_t descriptor, uint32_t selector) {
  W32(descriptor + sound_file_descriptor::kLoop, selector == 1 ? 0u : 1u);
}
}  // namespace

int32_t sound::sound_slot_voice(uint32_t player, uint32_t slot) {
  if (slot >= kSoundSlots) return -1;
  const int32_t v = RS32(player + sp::kSlots + 4 * slot);
  return v >= 0 && uint32_t(v) < kSoundVoices ? v : -1;
}

// While a voice in the player's slots plays, the step moves back onto this command; once none
// does, the player is released (entry and step 0, every voice of its slots stopped and freed).
GUEST_FN(8003DE18, 220, sound::sound_op_wait_end) {
  const uint32_t player = c->r[4];
  for (uint32_t s = 0; s < kSoundSlots; ++s) {
    const int32_t v = sound_slot_voice(player, s);
    if (v >= 0 && sound::sound_sample_is_playing(c, uint32_t(v)) == 1) {
      W32(player + sp::kStep, R32(player + sp::kStep) - 1);
      c->r[3] = 0;
      return;
    }
  }
  W32(player + sp::kEntry, 0);
  W32(player + sp::kStep, 0);
  for (uint32_t s = 0; s < kSoundSlots; ++s) {
    const int32_t v = sound_slot_voice(player, s);
    if (v < 0) continue;
    sound::sound_sample_stop(c, uint32_t(v));
    W32(kSoundVoiceTable + sv::kSize * uint32_t(v) + sv::kOwner, 0);
  }
  c->r[3] = 0;
}

// Operands: +16 descriptor, +20 slot, +24 loop selector. The start leaves a sample that still
// plays alone.
GUEST_FN(8003DEF4, 208, sound::sound_op_play_file) {
  const uint32_t cmd = c->r[3], player = c->r[4];
  const uint32_t ops = cmd + sc::kOperands;
  const uint32_t d = R32(ops + 4);
  if (!d) {
    c->r[3] = uint32_t(-1);
    return;
  }
  set_loop_word(d, R32(ops + 12));
  const int32_t v = sound_slot_voice(player, R32(ops + 8));
  if (v >= 0) sound::sound_descriptor_start(c, d, v);
  c->r[3] = 0;
}

// r3 = choice list or 0. A draw r = rand() / scale lands on the first choice whose running sum
// of weights reaches it; from there the first choice (cyclically) that is not among the last
// `depth` picks is taken and becomes the newest pick. rand is drawn also for no list.
GUEST_FN(8003DFC4, 340, sound::sound_choice_pick) {
  const uint32_t list = c->r[3];
  // rand() as a double by the image's signed conversion constant: the word with its sign bit
  // flipped under the exponent word of 2^52.
  constexpr uint32_t kSignBit = 1u << 31;
  const uint32_t raw = uint32_t(crt::rand(c));
  const double as_double =
      std::bit_cast<double>((uint64_t(0x43300000) << 32) | (raw ^ kSignBit)) - RF64(kImgSignedBias);
  const float r = float(as_double) / K(kImgOpRandScale);
  if (!list) {
    c->r[3] = 0;
    return;
  }
  const uint32_t n = R32(list + sl::kCount), choices = R32(list + sl::kChoices);
  float sum = K(kImgFirstStepTime);
  uint32_t i = 0;
  for (; i < n; ++i) {
    sum = sum + RF32(choices + sh::kSize * i + sh::kWeight);
    if (sum >= r) break;
  }
  if (i == n) {
    c->r[3] = 0;
    return;
  }
  const uint32_t depth = std::min(R32(list + sl::kDepth), sl::kHistorySize);
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t cand = (i + k) % n;
    bool recent = false;
    for (uint32_t j = 0; j < depth && !recent; ++j)
      recent = R32(list + sl::kHistory + 4 * j) == cand;
    if (recent) continue;
    sys::memcpy_flush(c, list + sl::kHistory + 4, list + sl::kHistory, 4 * (sl::kHistorySize - 1));
    W32(list + sl::kHistory, cand);
    c->r[3] = R32(choices + sh::kSize * cand + sh::kDescriptor);
    return;
  }
  c->r[3] = 0;
}

// Operands: +12 choice list (opcode 17) or +16 descriptor, +20 slot, +24 loop selector; what
// plays on the voice is stopped first.
GUEST_FN(8003E118, 212, sound::sound_op_play_file_choice) {
  const uint32_t cmd = c->r[3], player = c->r[4];
  const uint32_t ops = cmd + sc::kOperands;
  const uint32_t d = R32(cmd + sc::kOpcode) == kSoundOpPlayChoice
                         ? sound::sound_choice_pick(c, R32(ops))
                         : R32(ops + 4);
  if (!d) {
    c->r[3] = uint32_t(-1);
    return;
  }
  set_loop_word(d, R32(ops + 12));
  const int32_t v = sound_slot_voice(player, R32(ops + 8));
  if (v >= 0) {
    if (sound::sound_sample_is_playing(c, uint32_t(v))) sound::sound_sample_stop(c, uint32_t(v));
    sound::sound_descriptor_start(c, d, v);
  }
  c->r[3] = 0;
}

GUEST_FN(8003E1EC, 8, sound::sound_op_nop_a) { c->r[3] = 0; }
GUEST_FN(8003E1F4, 8, sound::sound_op_nop_b) { c->r[3] = 0; }

GUEST_FN(8003E1FC, 40, sound::sound_op_post_event) {
  sound::sound_event_push(c, R32(c->r[3] + sc::kOperands));
  c->r[3] = 0;
}

GUEST_FN(8003E224, 40, sound::sound_op_set_mark) {
  sound::sound_mark_set(c, R32(c->r[3] + sc::kOperands));
  c->r[3] = 0;
}

// Operand +12..+19: a label key. The first label command with that key, from the start of the
// program, is jumped to; without one nothing changes.
GUEST_FN(8003E24C, 220, sound::sound_op_goto) {
  const uint32_t cmd = c->r[3], player = c->r[4], time = c->r[5];
  const uint32_t entry = R32(player + sp::kEntry);
  const uint32_t count = entry ? R32(entry + se::kCount) : 0;
  for (uint32_t i = 0; i < count; ++i, irq_check(c)) {
    const uint32_t t = command_at(entry, i);
    if (R32(t + sc::kOpcode) == kSoundOpLabel &&
        crt::memory_compare(c, t + sc::kOperands, cmd + sc::kOperands, 8u) == 0) {
      time_shift(player, time, i);
      break;
    }
  }
  c->r[3] = 0;
}

// Operand +12: the repeat count, kept with this step in the first free loop record.
GUEST_FN(8003E328, 132, sound::sound_op_loop_begin) {
  const uint32_t cmd = c->r[3], player = c->r[4];
  for (uint32_t i = 0; i < sp::kLoopCount; ++i) {
    const uint32_t rec = player + sp::kLoops + lr::kSize * i;
    if (R32(rec + lr::kRepeats) == 0) {
      W32(rec + lr::kStep, R32(player + sp::kStep));
      W32(rec + lr::kRepeats, R32(cmd + sc::kOperands));
      c->r[3] = 0;
      return;
    }
  }
  sys::debug_print(c, kImgOpNoLoopRecord);
  c->r[3] = uint32_t(-1);
}

// The matching loop begin (counting nested pairs backward) with an active record: the program
// jumps back to it and one repeat is used up.
GUEST_FN(8003E3AC, 380, sound::sound_op_loop_end) {
  const uint32_t player = c->r[4], time = c->r[5];
  const uint32_t entry = R32(player + sp::kEntry);
  uint32_t depth = 0, begin = 0;
  bool matched = false;
  for (uint32_t i = entry ? R32(player + sp::kStep) : 0; i-- > 0 && !matched;) {
    const uint32_t op = R32(command_at(entry, i) + sc::kOpcode);
    if (op == kSoundOpLoopEnd) {
      ++depth;
    } else if (op == kSoundOpLoopBegin) {
      if (depth == 0) {
        matched = true;
        begin = i;
      } else {
        --depth;
      }
    }
  }
  if (!matched) {
    sys::debug_print(c, kImgOpNoLoopBegin);
    c->r[3] = uint32_t(-1);
    return;
  }
  for (uint32_t i = 0; i < sp::kLoopCount; ++i) {
    const uint32_t rec = player + sp::kLoops + lr::kSize * i;
    if (R32(rec + lr::kRepeats) != 0 && R32(rec + lr::kStep) == begin) {
      time_shift(player, time, begin);
      W32(rec + lr::kRepeats, R32(rec + lr::kRepeats) - 1);
      c->r[3] = 0;
      return;
    }
  }
  sys::debug_print(c, kImgOpLoopNotActive);
  c->r[3] = uint32_t(-1);
}
