// The sound operations on a voice's level, rate and priority: set and ramp the level, set the
// rate, set the priority, duck and unduck, stop. Ramps come from the player's ramp table
// (sound_ramp_add), which applies each running ramp as a level on every step.
//
// A rate change is applied at once whatever its duration: a ramp of the players' table would be
// applied as a level, so asking for one would set the voice's level to the rate's value.
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_operations.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_voices.h"
#include "game/system/debug_print.h"
#include "runtime/guest.h"

namespace {
using namespace sound;
namespace sp = sound::sound_player;
namespace sv = sound::sound_voice;
namespace sc = sound::sound_command;
namespace se = sound::sound_entry;

uint32_t voice_record(uint32_t v) { return kSoundVoiceTable + sv::kSize * v; }

// A duration counts when it is above the image's zero (false for NaN).
bool positive(float duration) { return duration > K(kImgFirstStepTime); }
}  // namespace

// Operands: +12 slot, +16 level, +20 duration. The level is scaled by the player's level scale
// (scale x level / 255, unsigned); a positive duration ramps to it, otherwise (or when no ramp
// is free) the voice gets level - (255 - scale) at once.
GUEST_FN(8003E5BC, 208, sound::sound_op_set_level) {
  const uint32_t cmd = c->r[3], player = c->r[4];
  const uint32_t ops = cmd + sc::kOperands;
  const uint32_t scale = R32(player + sp::kLevelScale);
  const uint32_t level = scale * R32(ops + 4) / kSoundMaxLevel;
  const int32_t v = sound_slot_voice(player, R32(ops));
  if (v < 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const float duration = RF32(ops + 8);
  if (positive(duration) &&
      sound::sound_ramp_add(c, cmd, player, int32_t(level), uint32_t(v), duration) == 0) {
    c->r[3] = 0;
    return;
  }
  sound::sound_sample_set_level(c, uint32_t(v), int32_t(level - (kSoundMaxLevel - scale)));
  c->r[3] = 0;
}

// Operands: +12 slot, +16 priority.
GUEST_FN(8003E68C, 72, sound::sound_op_set_voice_priority) {
  const uint32_t cmd = c->r[3], player = c->r[4];
  const int32_t v = sound_slot_voice(player, R32(cmd + sc::kOperands));
  if (v < 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  W32(voice_record(uint32_t(v)) + sv::kPriority, R32(cmd + sc::kOperands + 4));
  c->r[3] = 0;
}

// Operands: +12 slot, +16 rate, +20 duration (the rate is set at once, see above).
GUEST_FN(8003E6D4, 176, sound::sound_op_set_rate) {
  const uint32_t cmd = c->r[3], player = c->r[4];
  const int32_t v = sound_slot_voice(player, R32(cmd + sc::kOperands));
  if (v < 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  sound::sound_sample_set_rate(c, uint32_t(v), RS32(cmd + sc::kOperands + 4));
  c->r[3] = 0;
}

// Operands: +12 voice (any voice, not only the player's), +16 amount, +20 duration. An owned
// voice ramps from its base level down by the amount (not below 0); a full ramp table loses
// the change.
GUEST_FN(8003E784, 136, sound::sound_op_duck_voice) {
  const uint32_t cmd = c->r[3], player = c->r[4];
  const uint32_t ops = cmd + sc::kOperands;
  const float duration = RF32(ops + 8);
  const uint32_t x = R32(ops);
  if (positive(duration) && x < kSoundVoices && R32(voice_record(x) + sv::kOwner) != 0) {
    int32_t end = int32_t(R32(voice_record(x) + sv::kBaseLevel) - R32(ops + 4));
    if (end < 0) end = 0;
    sound::sound_ramp_add(c, cmd, player, end, x, duration);
  }
  c->r[3] = 0;
}

// Operands: +12 voice, +16 duration. The last earlier duck of the same voice is undone: the
// voice ramps to its base level plus that duck's amount (at most 255), with no test of the
// duration or of the voice's owner.
GUEST_FN(8003E80C, 204, sound::sound_op_unduck_voice) {
  const uint32_t cmd = c->r[3], player = c->r[4];
  const uint32_t ops = cmd + sc::kOperands;
  const uint32_t x = R32(ops);
  const uint32_t entry = R32(player + sp::kEntry);
  uint32_t duck = 0;
  for (uint32_t i = entry ? R32(player + sp::kStep) : 0; i-- > 0 && !duck;) {
    const uint32_t t = R32(entry + se::kCommands) + sc::kSize * i;
    if (R32(t + sc::kOpcode) == kSoundOpDuck && R32(t + sc::kOperands) == x) duck = t;
  }
  if (!duck) {
    sys::debug_print(c, kImgOpNoEarlierDuck);
    c->r[3] = uint32_t(-1);
    return;
  }
  if (x >= kSoundVoices) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t end = R32(voice_record(x) + sv::kBaseLevel) + R32(duck + sc::kOperands + 4);
  if (end > kSoundMaxLevel) end = kSoundMaxLevel;
  sound::sound_ramp_add(c, cmd, player, int32_t(end), x, RF32(ops + 4));
  c->r[3] = 0;
}

// Operand +12: slot; an empty slot changes nothing.
GUEST_FN(8003E8D8, 116, sound::sound_op_stop_voice) {
  const uint32_t cmd = c->r[3], player = c->r[4];
  const int32_t v = sound_slot_voice(player, R32(cmd + sc::kOperands));
  if (v >= 0) sound::sound_sample_stop(c, uint32_t(v));
  c->r[3] = 0;
}
