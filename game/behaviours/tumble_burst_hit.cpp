// The tumble hit with a burst (0x800A3E00-0x800A407B): knocks the object loose and throws two
// particle cones from the node along the hit vector.
#include "game/behaviours/reaction_data.h"
#include "game/behaviours/tumble_reaction.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/sound/sound_facade.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"

using namespace behaviours;

GUEST_FN(800A3E00, 636, behaviours::tumble_hit_burst) {
  const uint32_t node = c->r[3], vector = c->r[5], object = c->r[6];
  tumble_knock_loose_random(c, node, object);
  const uint32_t pos = node + sys::scene_node::kPosition;
  effects::particle_spawn_cone_default(c, 9, 0, pos, vector, 60u, K(kImgReactionSparkSpeed),
                                       K(kImgTumbleAimCone));
  effects::particle_spawn_cone_default(c, 6, 0, pos, vector, 40u, K(kImgToppleDuration),
                                       K(kImgTumbleBurstAngle));
  sound::sound_play_cue(c, kReactionCueBank, kCueBlast);
  c->r[3] = 0;
}
