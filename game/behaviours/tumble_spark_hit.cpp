// The tumble hit with sparks (0x800A4A00-0x800A4C7B): knocks the object loose and throws sparks
// from the hit point along the hit vector.
#include "game/behaviours/reaction_data.h"
#include "game/behaviours/topple_spin_hop.h"
#include "game/behaviours/tumble_reaction.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/sound/sound_facade.h"
#include "runtime/guest.h"

using namespace behaviours;

GUEST_FN(800A4A00, 636, behaviours::tumble_hit_spark) {
  const uint32_t node = c->r[3], point = c->r[4], vector = c->r[5], object = c->r[6];
  tumble_knock_loose_random(c, node, object);
  effects::particle_spawn_cone_default(c, 9, 0, point, vector, 20u, K(kImgReactionSparkSpeed),
                                       K(kImgTumbleAimCone));
  sound::sound_play_cue(c, kReactionCueBank, kToppleCue);
  sound::sound_play_cue(c, kReactionCueBank, kCueTumbleSpark);
  c->r[3] = 0;
}
