// Sound players: the tick over the player table, the players' level ramps and the command
// interpreter that runs each player's program.
#include "game/sound/sound_players.h"

#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_voices.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "runtime/guest.h"

namespace {
namespace sp = sound::sound_player;
namespace sr = sound::sound_ramp;
namespace se = sound::sound_entry;
namespace sc = sound::sound_command;
namespace sv = sound::sound_voice;

uint32_t voice_at(uint32_t v) { return sound::kSoundVoiceTable + sv::kSize * v; }
int32_t slot(uint32_t player, uint32_t i) { return RS32(player + sp::kSlots + 4 * i); }
uint32_t command_at(uint32_t entry, uint32_t step) {
  return R32(entry + se::kCommands) + sc::kSize * step;
}
// The voice count as far as the 16 slots go (the definitions never give more).
uint32_t voice_count(uint32_t entry) {
  uint32_t n = R32(entry + se::kVoices);
  return n < sp::kSlotCount ? n : sp::kSlotCount;
}

// Signed integer to double the guest's way, through the image's bias.
double signed_to_double(int32_t v) {
  return std::bit_cast<double>((uint64_t(0x43300000u) << 32) | (uint32_t(v) ^ (1u << 31))) -
         RF64(sound::kImgSignedBias);
}

// The executability test: flags 0 run; bit 0 runs when the mark can be taken; bit 1 makes the
// command the player's pending one and runs it (clearing the pending word) when the mark can
// be taken at a second try. Anything else is skipped.
bool executable(Ctx* c, uint32_t player, uint32_t command) {
  uint32_t flags = R32(command + sc::kFlags);
  if (flags == 0) return true;
  uint32_t mark = flags >> 16;
  if ((flags & sc::kMarkIf) != 0 && sound::sound_mark_take(c, mark) != 0) return true;
  if ((flags & sc::kMarkWait) == 0) return false;
  W32(player + sp::kPending, command);
  if (sound::sound_mark_take(c, mark) == 0) return false;
  W32(player + sp::kPending, 0);
  return true;
}

// Runs the command's operation from the operation table with the current-time word; an opcode
// the table does not know is reported and counts as -1.
int32_t run(Ctx* c, uint32_t player, uint32_t command, uint32_t time_word) {
  uint32_t opcode = R32(command + sc::kOpcode);
  for (uint32_t e = sound::kSoundOpTable;; e += sound::sound_op_entry::kSize) {
    uint32_t routine = R32(e + sound::sound_op_entry::kRoutine);
    if (routine == 0) break;
    if (R32(e + sound::sound_op_entry::kOpcode) == opcode)
      return call<int32_t>(c, routine, command, player, time_word, 0u);
    irq_check(c);
  }
  sys::debug_print(c, sound::kFmtUnknownOpcode, opcode);
  return -1;
}
}  // namespace

float sound_player_time_now(Ctx* c) {
  uint32_t count = sys::clock_elapsed_since(c);
  double d =
      std::bit_cast<double>((uint64_t(0x43300000u) << 32) | count) - RF64(sound::kImgSoundTimeBias);
  return float(d) * K(sound::kImgSecondsPerCount);
}

void sound_player_release(Ctx* c, uint32_t player) {
  W32(player + sp::kEntry, 0);
  W32(player + sp::kStep, 0);
  for (uint32_t i = 0; i < sp::kSlotCount; ++i) {
    int32_t v = slot(player, i);
    if (v < 0) continue;
    sound::sound_sample_stop(c, v);
    if (uint32_t(v) < sound::kSoundVoiceCount) W32(voice_at(uint32_t(v)) + sv::kOwner, 0);
  }
}

// r3 = the table (unused): reads the sound time once and steps every active player at its own
// time, except one with a paused voice among its first n slots (n its entry's voice count).
GUEST_FN(8003CAAC, 240, sound::sound_players_tick) {
  float now = sound_player_time_now(c);
  for (uint32_t i = 0; i < sound::kSoundPlayerCount; ++i) {
    uint32_t player = sound::kSoundPlayerTable + sp::kSize * i;
    uint32_t entry = R32(player + sp::kEntry);
    if (entry == 0) continue;
    uint32_t n = voice_count(entry);
    bool paused = false;
    for (uint32_t j = 0; j < n && !paused; ++j) {
      int32_t v = slot(player, j);
      if (v == -1 || uint32_t(v) >= sound::kSoundVoiceCount) continue;
      paused = R32(voice_at(uint32_t(v)) + sv::kPaused) != 0;
    }
    if (!paused) sound::sound_player_step(c, player, now - RF32(player + sp::kStartTime));
    irq_check(c);
  }
}

// r3 = player, f1 = its time: each running ramp applies start + p x (end - start) at progress
// p (capped at full progress, no lower bound) to its voice when its kind is 0, and ends once p
// reaches full progress (a NaN progress keeps it running).
GUEST_FN(8003CB9C, 348, sound::sound_player_ramps_update) {
  uint32_t player = c->r[3];
  float t = float(c->f[1][0]);
  float full = K(sound::kImgFullProgress);
  for (uint32_t i = 0; i < sp::kRampCount; ++i) {
    uint32_t ramp = player + sp::kRamps + sr::kSize * i;
    if (RS32(ramp + sr::kState) != 1) continue;
    float start = RF32(ramp + sr::kStartTime);
    float p = (t - start) / (RF32(ramp + sr::kEndTime) - start);
    if (p > full) p = full;
    int32_t from = RS32(ramp + sr::kStartValue);
    int32_t span = int32_t(uint32_t(RS32(ramp + sr::kEndValue)) - uint32_t(from));
    float step = sgl_mul(p, signed_to_double(span));
    float value = sgl_add(signed_to_double(from), step);
    if (RS32(ramp + sr::kKind) == 0)
      sound::sound_sample_set_level(c, RS32(ramp + sr::kVoice), fctiwz(c, value));
    if (p >= full) W32(ramp + sr::kState, 0);
    irq_check(c);
  }
}

// r3 = player, f1 = its time. Advances the ramps; releases a player that owns none of its
// voices any more or whose program has run out; runs the pending command when its mark has
// come; then runs the due commands in order, at most 100 per call, stopping in front of a
// command with the step-boundary opcode. The current time lives in a guest word that the
// operations may move.
GUEST_FN(8003CCF8, 1224, sound::sound_player_step) {
  uint32_t player = c->r[3];
  float t = float(c->f[1][0]);
  GuestFrame frame(c, 8);
  const uint32_t time_word = frame.at(0);
  WF32(time_word, t);
  uint32_t budget = sound::kStepCommandBudget;

  uint32_t entry = R32(player + sp::kEntry);
  if (entry == 0) return;
  sound::sound_player_ramps_update(c, player, t);

  uint32_t n = voice_count(entry);
  if (n != 0) {
    bool owns = false;
    for (uint32_t j = 0; j < n && !owns; ++j) {
      int32_t v = slot(player, j);
      if (v == -1 || uint32_t(v) >= sound::kSoundVoiceCount) continue;
      owns = R32(voice_at(uint32_t(v)) + sv::kOwner) == player;
    }
    if (!owns) {
      sound_player_release(c, player);
      return;
    }
  }
  const uint32_t count = R32(entry + se::kCount);
  if (R32(player + sp::kStep) >= count) {
    sound_player_release(c, player);
    return;
  }

  uint32_t pending = R32(player + sp::kPending);
  if (pending != 0 && executable(c, player, pending)) {
    if (run(c, player, pending, time_word) != 1) {
      uint32_t step = R32(player + sp::kStep) + 1;
      W32(player + sp::kStep, step);
      if (R32(player + sp::kEntry) == 0) return;
      if (step >= count) {
        sound_player_release(c, player);
        return;
      }
      // The command now at the step comes due at once.
      WF32(time_word, RF32(command_at(entry, step) + sc::kTime));
    }
  }

  uint32_t command = command_at(entry, R32(player + sp::kStep));
  for (;;) {
    if (!(RF32(command + sc::kTime) <= RF32(time_word))) return;  // not due yet, or NaN
    if (budget == 0) return;
    --budget;
    if (executable(c, player, command)) run(c, player, command, time_word);
    uint32_t step = R32(player + sp::kStep) + 1;
    W32(player + sp::kStep, step);
    if (R32(player + sp::kEntry) == 0) return;
    if (step >= count) {
      sound_player_release(c, player);
      return;
    }
    command = command_at(entry, step);
    if (R32(command + sc::kOpcode) == sound::kOpcodeStepBoundary) return;
    irq_check(c);
  }
}
