// The level ramp request of the level, rate and ducking operations.
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_voices.h"
#include "runtime/guest.h"

// r3 = command, r4 = player, r5 = end value, r6 = voice, f1 = duration: takes the player's first
// free ramp, running from the command's due time for the duration, from the voice's base level
// to the end value; r3 = 0, or -1 when all ten run. The ramp is first applied at the next ramp
// update. A voice index past the table reads a base level of 0.
GUEST_FN(8003E528, 148, sound::sound_ramp_add) {
  namespace sr = sound::sound_ramp;
  uint32_t command = c->r[3], player = c->r[4];
  int32_t end_value = int32_t(c->r[5]), voice = int32_t(c->r[6]);
  float duration = float(c->f[1][0]);
  for (uint32_t i = 0; i < sound::sound_player::kRampCount; ++i) {
    uint32_t ramp = player + sound::sound_player::kRamps + sr::kSize * i;
    if (RS32(ramp + sr::kState) != 0) {
      irq_check(c);
      continue;
    }
    float start = RF32(command + sound::sound_command::kTime);
    int32_t base =
        uint32_t(voice) < sound::kSoundVoiceCount
            ? RS32(sound::kSoundVoiceTable + sound::sound_voice::kSize * uint32_t(voice) +
                   sound::sound_voice::kBaseLevel)
            : 0;
    W32(ramp + sr::kState, 1);
    W32(ramp + sr::kKind, 0);
    WF32(ramp + sr::kStartTime, start);
    WF32(ramp + sr::kEndTime, start + duration);
    W32(ramp + sr::kStartValue, uint32_t(base));
    W32(ramp + sr::kEndValue, uint32_t(end_value));
    W32(ramp + sr::kVoice, uint32_t(voice));
    c->r[3] = 0;
    return;
  }
  c->r[3] = uint32_t(-1);
}
