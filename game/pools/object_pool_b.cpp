// The twenty-object pool of a play session: set-up, release, stop and spawn, script selection
// and frame queries, the hit reaction, the per-frame step, placement, script entries, path keys,
// animation, activation and the per-state cues and effects.
#include "game/pools/object_pool_b.h"

#include "game/behaviours/object_groups.h"
#include "game/definitions/spawner.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/flow_setup.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/mesh_tables.h"
#include "game/mesh/quad_generator.h"
#include "game/mesh/quad_points.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/candidates.h"
#include "game/pools/named_resources.h"
#include "game/pools/pool_b_camera.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/system/resource_sets.h"
#include "game/system/scene_nodes.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "runtime/irq.h"
#include "sdk/crt/crt.h"

namespace {
namespace po = pools::pooled_object;
namespace pd = pools::pool_b_definition;
namespace ps = pools::pool_b_script;
namespace pl = pools::pool_b_link_table;
namespace pe = pools::pool_b_script_entry;
namespace pk = pools::pool_b_path_key;
namespace mr = sys::media_record;
namespace sn = sys::scene_node;
namespace qm = mesh::quad_pixel_map;
namespace ce = pools::candidate_entry;

// The "none" value of index and handle words. Code that reads such a word as signed compares it
// with -1.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Read as signed, since several tests below treat zero and negative levels alike.
int32_t level() { return int32_t(R32(pools::kLevelSetting)); }
// Can be 0 when the allocation at set-up failed, so callers that walk the pool test it first.
uint32_t entry(uint32_t i) { return R32(pools::kPoolBObjects + 4 * i); }
uint16_t flags(uint32_t o) { return R16(o + po::kFlags); }
void set_flags(uint32_t o, uint16_t f) { W16(o + po::kFlags, f); }
uint32_t resource(uint32_t o) { return R32(o + po::kResource); }
// The mesh held by the object's resource. It is 0 while the entry is free, because deactivate
// clears the word.
uint32_t instance(uint32_t o) { return R32(resource(o) + sn::kMesh); }
uint32_t definition(uint32_t o) { return R32(o + po::kDefinition); }
// Accepts a definition of 0, the value in a freed entry, and reads it as having no flags.
uint8_t def_flags(uint32_t def) { return def != 0 ? R8(def + pd::kFlags) : 0; }
uint32_t def_name(uint32_t def) { return def != 0 ? R32(def + pd::kName) : 0; }
int32_t state(uint32_t o) { return int32_t(R32(o + po::kState)); }
// The timer comes as the address of a constant. A value of zero or more starts the new state's
// handler in object_pool_b_update; a negative timer means that no handler runs.
void set_state(uint32_t o, uint32_t s, uint32_t timer) {
  W32(o + po::kState, s);
  WF32(o + po::kStateTimer, K(timer));
}
// The mask gives 0 to 32767, so the remainders taken from it can't be negative.
uint32_t rand15(Ctx* c) { return uint32_t(crt::rand(c)) & 0x7FFF; }

// The script in slot n of a definition, 0 for an empty slot or an index past the ten slots.
uint32_t slot_script(uint32_t def, uint32_t n) {
  // The range test also covers 255, the "no script" number, which therefore yields 0 like an empty
  // slot.
  if (def == 0 || n >= pd::kScriptSlots) return 0;
  return R32(def + pd::kScripts + 4 * n);
}
uint32_t script_flags(uint32_t s) { return s != 0 ? R32(s + ps::kFlags) : 0; }

// With both lists ended, the next object_pool_b_update retires the object. This is how a failed
// script change gets rid of it.
void end_lists(uint32_t o) {
  W32(o + po::kPathIndex, kNone);
  W32(o + po::kEntryIndex, kNone);
}

// Frees an entry: the order of the steps is the game's.
void deactivate(Ctx* c, uint32_t o) {
  // From here the spawn search may hand the entry out again; its memory and its resource stay
  // allocated for that.
  set_flags(o, flags(o) & ~po::kFlagActive);
  if (R32(o + po::kSecondHandle) != kNone) W32(o + po::kSecondHandle, kNone);
  W32(o + po::kCue, kNone);
  const uint32_t res = resource(o);
  sys::object_unlink_from_owner(c, res);
  const uint32_t inst = R32(res + sn::kMesh);
  if (inst != 0) {
    // The mesh must be off its resource before it returns to the table, and the word is cleared so
    // that object_pool_b_release does not return it a second time.
    sys::instance_detach(c, res);
    mesh::mesh_release(c, R32(pools::kPoolBMeshTable), inst);
    W32(res + sn::kMesh, 0);
  }
  W32(o + po::kDefinition, 0);
  W32(o + po::kScript, 0);
}

// The world point of an object: the up vector times its height, plus its translation.
void world_position(uint32_t o, uint32_t out) {
  // Activation sets the height to the quad height times the half constant, so for a quad standing
  // on its origin the result is its middle. The translation is the fourth row of the matrix, 48
  // bytes in.
  const float up = RF32(o + po::kUpOffset);
  const uint32_t t = resource(o) + sn::kMatrix + 48;
  for (uint32_t k = 0; k < 12; k += 4) WF32(out + k, RF32(pools::kCameraUp + k) * up + RF32(t + k));
}

// out = normalised (point - camera position).
void camera_direction(Ctx* c, uint32_t out, uint32_t point) {
  for (uint32_t k = 0; k < 12; k += 4)
    WF32(out + k, RF32(point + k) - RF32(pools::kCameraPosition + k));
  math::vec3_normalize(c, out);
}

// spawner_spawn of the piece definition at a point, priority 127 in the caller's stack word.
void spawn_pieces(Ctx* c, uint32_t point, float size) {
  GuestFrame fr(c, 8);
  W32(fr.at(0), 127);
  defs::spawner_spawn(c, 1, pools::kPieceDefinitionName, point, 0u, 0u, 0u, 255, 0u, size,
                      K(pools::kImgZero), K(pools::kImgZero));
}

// The brightness ramp of the fade handlers: full at the fade start, zero at its end.
void fade_brightness(Ctx* c, uint32_t o, float t) {
  // A quarter of the way through the fade, part is 0.75 and the level 191 (191.25 cut). Callers
  // have to keep t between start and end: outside that range the value leaves 0 to 255 and the
  // byte would wrap.
  const float start = K(pools::kImgHalf), end = K(pools::kImgFadeEnd);
  const float part = (end - t) / (end - start);
  const int32_t level = fctiwz(c, double(part * 255.0f));
  mesh::mesh_set_brightness(c, instance(o), uint8_t(level), 1);
}

// The conditions under which a hit without a link may pick a script at random.
bool may_pick(uint32_t o) {
  // The state must still be 0, and general_hit may have changed it just before asking. So a random
  // pick is left for hits that set no state, as at level 0 for kinds other than 3.
  const uint32_t def = definition(o);
  const uint32_t kind = R32(o + po::kKind);
  if (def == 0 || kind == 3) return false;
  if (R8(o + po::kHitCount) >= 3 && (kind == 10 || kind == 11 || kind == 12)) return false;
  if (def_flags(def) & pd::kFlagNoRepick) return false;
  if (state(o) != 0) return false;
  // The clock is negative before the first counted hit and passes. It restarts at zero with a
  // script change in general_hit, and once it runs past the limit random picks stop.
  if (RF32(o + po::kHitClock) > K(pools::kImgPickHitClock)) return false;
  return R8(o + po::kSpecialRoute) == 0;
}

// The general hit handler: state change, link search, next script, leaving.
uint32_t general_hit(Ctx* c, uint32_t o, uint8_t shooter, int32_t x, int32_t y, uint8_t force,
                     uint32_t hf, uint32_t link_out) {
  const uint32_t kind = R32(o + po::kKind);
  const uint32_t def = definition(o);
  uint32_t result = 0;
  // Flag 0x800 asks for a random hit type: of the four draws, 1 adds 0x400, 2 adds 0x100, and 0
  // and 3 both add 0x40, which makes that one twice as likely.
  if (hf & 0x800) {
    const uint32_t q = uint32_t(crt::rand(c)) & 3;
    hf |= (q == 1) ? 0x400u : (q == 2) ? 0x100u : 0x40u;
  }
  // Turns such a hit into a forced leave, which skips the link search below.
  if (kind == 12 && def != 0 && R32(def + pd::kSoundKind) == 12 && (hf & 0xFE0)) force = 1;

  // Kind 3 goes to state 7 at any level and level 1 puts the others into state 10. At other
  // non-zero levels the hit flags decide, and level 0 leaves the state as it is.
  const int32_t L = level();
  if (kind == 3) {
    set_state(o, 7, pools::kImgZero);
  } else if (L == 1) {
    set_state(o, 10, pools::kImgZero);
  } else if (L != 0 && !(hf & 0x40) && !(hf & 0x8000)) {
    // The tests are ordered: a hit with both 0x100 and 0x400 gives state 1. With none of the three
    // flags the state and its timer stay unchanged.
    if (hf & 0x100)
      set_state(o, 1, pools::kImgZero);
    else if (hf & 0x200)
      set_state(o, 2, pools::kImgZero);
    else if (hf & 0x400)
      set_state(o, 3, pools::kImgZero);
  } else if (L != 0) {
    bool four = false;
    // The number is drawn from level 2 up, although state 4 also needs level 5 and no 0x8000 flag.
    // Moving the draw behind those tests would shift the random sequence for everything that
    // follows. The chance is 3 in 10.
    if (L >= 2) {
      const uint32_t r = rand15(c) % 10;
      four = r < 3 && L >= 5 && !(hf & 0x8000);
    }
    set_state(o, four ? 4 : 1, pools::kImgZero);
    if (four) result |= pools::kHitRandomState4;
  }

  bool leave_now = false;
  if (force != 0 && kind != 3) {
    // object_pool_b_leave picks the script and the hit point itself. It answers 0 for an object
    // that is leaving already, and then the hit counts for nothing.
    if (uint8_t(pools::object_pool_b_leave(c, o, shooter)) == 0) return 0;
    leave_now = true;
  }

  if (!leave_now) {
    // Alternate objects show the B variant, while the link boxes use doubled coordinates: a hit at
    // (30, 12) is looked up at (60, 24).
    if (flags(o) & po::kFlagAlternate) {
      x *= 2;
      y *= 2;
    }
    uint32_t dest = 255, link_kind = 0;
    const uint32_t links = R32(o + po::kLinks);
    if (links != 0) {
      bool found = false;
      // The first box that contains the point wins, edges included, so the order of overlapping
      // boxes matters. A left edge of -1 marks an unused box.
      for (uint32_t d = 0; d < pl::kLinkCount; ++d) {
        const int32_t left = int32_t(R32(links + pl::kLeft + 4 * d));
        if (left == -1) continue;
        if (left <= x && x <= int32_t(R32(links + pl::kRight + 4 * d)) &&
            int32_t(R32(links + pl::kTop + 4 * d)) <= y &&
            y <= int32_t(R32(links + pl::kBottom + 4 * d))) {
          dest = R8(links + pl::kDest + d);
          link_kind = R32(links + pl::kKinds + 4 * d);
          found = true;
          break;
        }
      }
      // The extra link catches hits outside all the boxes.
      if (!found && R8(links + pl::kExtraDest) != 255) {
        dest = R8(links + pl::kExtraDest);
        link_kind = R32(links + pl::kExtraKind);
      }
    }
    if (link_out != 0) W32(link_out, link_kind);

    // No link matched, or it led nowhere. The pick answers 255 when it finds nothing either.
    if (dest == 255 && may_pick(o)) dest = pools::object_pool_b_pick_script_at(c, o, x, y) & 0xFF;

    // From the sixth hit on (five already counted) at level 5 or more, a kind-1 link is diverted
    // to the first special script. Flag 0x1000 blocks this, and object_pool_b_area_effect sets it
    // for its hits.
    if (link_kind == 1 && R8(o + po::kHitCount) >= 5 && L >= 5 && !(hf & 0x1000)) {
      dest = 255;
      for (uint32_t i = 0; i < pd::kScriptSlots; ++i) {
        if (script_flags(slot_script(def, i)) & ps::kFlagSpecial) {
          dest = i;
          break;
        }
      }
      result |= pools::kHitSpecialRoute;
    } else if (dest != 255 && (script_flags(slot_script(def, dest)) & ps::kFlagSpecial)) {
      result |= pools::kHitSpecialRoute;
    }
    // Nothing to switch to: the hit is not counted and answers 0, though the state chosen above
    // stays in force.
    if (dest == 255) return 0;

    // A kind-3 object whose definition keeps its script only has the hit counted; neither the
    // script nor the hit clock changes.
    if (!(kind == 3 && (def_flags(def) & pd::kFlagKeepScript))) {
      pools::object_pool_b_enter_script(c, o, uint8_t(dest));
      WF32(o + po::kHitClock, K(pools::kImgZero));
    }
    W8(o + po::kHitCount, uint8_t(R8(o + po::kHitCount) + 1));
    result |= pools::kHitCounted;
    // The links are read again because entering a script replaced them, so this tells the caller
    // about the next hit, not about this one.
    if ((R32(o + po::kLinks) == 0 && !may_pick(o)) || state(o) == 11)
      result |= pools::kHitNoFurtherLink;

    // The object stays in play, or was leaving before: it gets an ordinary hit cue and none of the
    // leave steps below.
    if ((flags(o) & po::kFlagLeaving) ||
        !(script_flags(slot_script(def, dest)) & ps::kFlagUsable)) {
      if (kind != 3)
        sound::sound_play_cue(
            c, pools::kCueBank,
            (def_flags(def) & pd::kFlagCueAlt) ? pools::kCueHitAlt : pools::kCueHit);
      return result;
    }
    // Set once per life, since the test above sends later hits away. A forced leave has set the
    // flag and played the kind-10 cue in object_pool_b_leave.
    set_flags(o, flags(o) | po::kFlagLeaving);
    if (kind == 10) sound::sound_play_cue(c, pools::kCueBank, pools::kCueLeaveKind10);
  }

  // The leave's state change: only while no level is set, and never for kind 3.
  if (L <= 0 && kind != 3) {
    W32(o + po::kState, 11);
    W8(o + po::kShooter, shooter);
    // A forced leave keeps the centre point that object_pool_b_leave stored; otherwise the real
    // hit point goes in. The update stamps the mark there while the state is 11.
    if (force == 0) {
      W32(o + po::kHitX, uint32_t(x));
      W32(o + po::kHitY, uint32_t(y));
    }
    WF32(o + po::kStateTimer, K(pools::kImgZero));
  }
  // Chooses its sound from the state, so it has to follow the state changes above.
  pools::object_pool_b_state_cue(c, o);
  return result | pools::kHitLeft;
}

// One action of the spark handler's particles.
void spark(Ctx* c, uint32_t o, uint32_t point, uint32_t value, uint32_t data) {
  // A try on a nearly empty pixel gives no point and no particle, so the caller's count is an
  // upper limit.
  if (uint8_t(pools::object_pool_b_random_surface_point(c, o, point, value)) != 1) return;
  // Of six draws two give kind 16, two give 17, one gives 18 and one 19.
  const uint32_t v = rand15(c) % 6;
  const int32_t kind = v < 2 ? 16 : v < 4 ? 17 : v == 4 ? 18 : 19;
  // The depth is set in the object's own space, so it has to come before the transform to world
  // space.
  WF32(point + 8, K(kind < 18 ? pools::kImgSparkZNear : pools::kImgSparkZFar));
  W8(data, kind < 18 ? 0 : 1);
  math::mtx44_transform_point(c, point, point, resource(o) + sn::kMatrix);
  effects::particle_spawn(c, kind, 0, point, math::kImgUnitY, data, 1u, K(pools::kImgSparkParam));
}
}  // namespace

GUEST_FN(80007A8C, 368, pools::object_pool_b_init) {
  // The mesh table doubles as the "pool exists" mark. A second call skips the objects and only
  // reloads the textures.
  if (R32(pools::kPoolBMeshTable) == 0) {
    for (uint32_t i = 0; i < pools::kPoolBCount; ++i) {
      const uint32_t o = sys::mem_alloc(c, po::kSize, 0);
      if (o != 0) {
        for (uint32_t k = 0; k < po::kSize; k += 4) W32(o + k, 0);
        const uint32_t res = sys::resource_alloc_init(c);
        W32(o + po::kResource, res);
        if (res != 0) W32(res + sn::kMesh, 0);
        W32(o + po::kKind, 0);
        W32(o + po::kRepeatCount, kNone);
        // Counts the objects really allocated; a failed one leaves 0 in its slot and the pool runs
        // with fewer.
        W32(pools::kPoolBObjectCount, R32(pools::kPoolBObjectCount) + 1);
      }
      W32(pools::kPoolBObjects + 4 * i, o);
    }
    W32(pools::kPoolBMeshTable, mesh::mesh_table_create(c, 40, 1, 1, 1));
    W32(pools::kPoolBMeshTableB, mesh::mesh_table_create(c, 40, 1, 0, 1));
  }
  GuestFrame fr(c, 64);
  for (uint32_t i = 0; i < pools::kPoolBTextureCount; ++i) {
    const uint32_t slot = pools::kPoolBTextures + 4 * i;
    // The old texture goes first, so a repeated set-up does not keep two copies. File numbers
    // start at 1: slot 0 loads number 1.
    if (R32(slot) != 0) draw2d::texture_release(c, int32_t(R32(slot)));
    crt::format_into_buffer(c, fr.at(0), pools::kTextureNameFormat, i + 1);
    W32(slot, uint32_t(draw2d::texture_load(c, fr.at(0), 0, 0, 0)));
  }
}

GUEST_FN(80007BFC, 416, pools::object_pool_b_release) {
  if (R32(pools::kPoolBMeshTable) != 0) {
    for (uint32_t i = 0; i < pools::kPoolBCount; ++i) {
      const uint32_t o = entry(i);
      // An allocation that failed at set-up left a 0 pointer: nothing to release there.
      if (o != 0) {
        // Gives the mesh back and clears its word, so the check below finds a mesh only on an
        // object that was not active.
        if (flags(o) & po::kFlagActive) deactivate(c, o);
        const uint32_t res = resource(o);
        if (res != 0) {
          const uint32_t inst = R32(res + sn::kMesh);
          if (inst != 0) mesh::mesh_release(c, R32(pools::kPoolBMeshTable), inst);
          sys::resource_release(c, res, 0);
        }
        W32(pools::kPoolBObjectCount, R32(pools::kPoolBObjectCount) - 1);
        sys::mem_free(c, o, 0);
      }
      W32(pools::kPoolBObjects + 4 * i, 0);
    }
    // The tables go after the last mesh has been returned to them. Clearing the pointers lets a
    // later set-up build the pool again.
    mesh::mesh_table_destroy(c, R32(pools::kPoolBMeshTable));
    mesh::mesh_table_destroy(c, R32(pools::kPoolBMeshTableB));
    W32(pools::kPoolBMeshTable, 0);
    W32(pools::kPoolBMeshTableB, 0);
  }
  for (uint32_t i = 0; i < pools::kPoolBTextureCount; ++i) {
    const uint32_t slot = pools::kPoolBTextures + 4 * i;
    if (R32(slot) != 0) draw2d::texture_release(c, int32_t(R32(slot)));
    W32(slot, 0);
  }
}

GUEST_FN(80007D9C, 256, pools::object_pool_b_stop) {
  if (R32(pools::kPoolBMeshTable) == 0) return;
  // Covers the entries the spawn search uses, 0 to 18. The last entry of the pool is left running.
  for (uint32_t i = 0; i < pools::kPoolBSpawnable; ++i) {
    const uint32_t o = entry(i);
    if (o != 0 && (flags(o) & po::kFlagActive)) deactivate(c, o);
  }
}

GUEST_FN(80007E9C, 208, pools::object_pool_b_hit_test) {
  // The arguments are taken out before r3 is overwritten with the default answer 0.
  const uint32_t o = c->r[3];
  int32_t x = int32_t(c->r[4]);
  const int32_t y = int32_t(c->r[5]);
  c->r[3] = 0;
  if (o == 0 || !(flags(o) & po::kFlagActive)) return;
  const uint32_t anim = R32(o + po::kAnim);
  if (anim == 0) return;
  const uint32_t map = R32(o + po::kMesh);
  if (x < 0 || x >= int32_t(R32(map + qm::kPixelWidth)) || y < 0 ||
      y >= int32_t(R32(map + qm::kPixelHeight)))
    return;
  // The picture is stored unmirrored, so the column is turned back: in a frame 64 wide, column 0
  // becomes 63.
  if (R32(o + po::kAnimFlags) & po::kAnimMirrored) x = int32_t(R16(anim + mr::kWidth)) - x - 1;
  // Asks the frame's own callback for the value at that pixel. From 176 of 255 it counts as solid,
  // a stricter limit than the one object_pool_b_random_surface_point uses.
  const uint32_t v = sys::resource_callback_dispatch(c, instance(o), R32(o + po::kAnimCursor), x, y,
                                                     int32_t(R32(o + po::kKind)));
  c->r[3] = (v & 0xFF) >= 176 ? 1u : 0u;
}

GUEST_FN(80007F6C, 572, pools::object_pool_b_leave) {
  const uint32_t o = c->r[3];
  const uint8_t shooter = uint8_t(c->r[4]);
  // The flag makes leaving a one-time step; a second call answers 0 and changes nothing.
  if (flags(o) & po::kFlagLeaving) {
    c->r[3] = 0;
    return;
  }
  set_flags(o, flags(o) | po::kFlagLeaving);
  W8(o + po::kShooter, shooter);
  const uint32_t map = R32(o + po::kMesh);
  // There is no real hit point for a forced leave, so the middle of the frame is stored.
  W32(o + po::kHitX, uint32_t(int32_t(R32(map + qm::kModeWidth)) >> 1));
  W32(o + po::kHitY, uint32_t(int32_t(R32(map + qm::kModeHeight)) >> 1));
  if (R32(o + po::kKind) == 10) sound::sound_play_cue(c, pools::kCueBank, pools::kCueLeaveKind10);

  const uint32_t def = definition(o);
  if (!(def_flags(def) & pd::kFlagLeaveSlot0)) {
    const uint32_t links = R32(o + po::kLinks);
    // Without links the current script simply runs on, now with the leaving flag set.
    if (links == 0) {
      c->r[3] = 1;
      return;
    }
    // Room for each link and the extra one, so consider can't write past the end.
    uint8_t candidates[pl::kLinkCount + 1];
    uint32_t count = 0;
    auto consider = [&](uint8_t d) {
      // Duplicates are kept: a script reached through two links is twice as likely to be drawn.
      if (d != 255 && (script_flags(slot_script(def, d)) & ps::kFlagUsable))
        candidates[count++] = d;
    };
    consider(R8(links + pl::kExtraDest));
    for (uint32_t d = 0; d < pl::kLinkCount; ++d) consider(R8(links + pl::kDest + d));
    if (count != 0) {
      pools::object_pool_b_enter_script(c, o, candidates[rand15(c) % count]);
      c->r[3] = 1;
      return;
    }
  }
  // Fallback through script 0's links; bytes 8 and 9 of the destinations are the extra link's
  // kind word, as the game reads them.
  const uint32_t s0 = slot_script(def, 0);
  const uint32_t lt = s0 != 0 ? R32(s0 + ps::kLinks) : 0;
  if (lt != 0) {
    // Looks for the last used entry from the top. If byte 9 is not 255, k stays 9 and the extra
    // destination is taken; one of the eight listed destinations is used only when bytes 8 and 9
    // are both 255.
    uint32_t k = 9;
    while (k > 0 && R8(lt + pl::kDest + k) == 255) --k;
    const uint8_t dest =
        (k < 8 && R8(lt + pl::kDest + k) != 255) ? R8(lt + pl::kDest + k) : R8(lt + pl::kExtraDest);
    // A destination of 255 is refused by object_pool_b_enter_script, which ends both lists, and
    // the next update then retires the object.
    pools::object_pool_b_enter_script(c, o, dest);
  }
  c->r[3] = 1;
}

GUEST_FN(800081A8, 516, pools::object_pool_b_pick_script_at) {
  // Tries the boxes of script 0 first and a random script second, remembering the last choice so
  // that one box can't give the same script without end.
  const uint32_t o = c->r[3];
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  c->r[3] = 255;
  if (o == 0) return;
  const uint32_t def = definition(o);
  if (def == 0) return;
  const uint32_t s0 = slot_script(def, 0);
  const uint32_t lt = s0 != 0 ? R32(s0 + ps::kLinks) : 0;
  if (lt != 0) {
    // The first destination of 255 ends the list here, unlike the search in general_hit, which
    // skips unused boxes and goes on.
    for (uint32_t d = 0; d < pl::kLinkCount && R8(lt + pl::kDest + d) != 255; ++d) {
      if (int32_t(R32(lt + pl::kLeft + 4 * d)) <= x && x <= int32_t(R32(lt + pl::kRight + 4 * d)) &&
          int32_t(R32(lt + pl::kTop + 4 * d)) <= y && y <= int32_t(R32(lt + pl::kBottom + 4 * d))) {
        const uint8_t v = R8(lt + pl::kDest + d);
        // Three hits in a box for script 3: the first stores 3 with a repeat of 1, the second
        // raises it to 2, and the third falls through to the random draw.
        if (v != R8(o + po::kLastPickScript)) {
          W8(o + po::kLastPickScript, v);
          W8(o + po::kLastPickRepeat, 1);
          c->r[3] = v;
          return;
        }
        if (R8(o + po::kLastPickRepeat) < 2) {
          W8(o + po::kLastPickRepeat, uint8_t(R8(o + po::kLastPickRepeat) + 1));
          c->r[3] = v;
          return;
        }
        break;
      }
    }
  }
  uint8_t candidates[pd::kScriptSlots];
  uint32_t count = 0;
  for (uint32_t i = 0; i < pd::kScriptSlots; ++i) {
    const uint32_t s = slot_script(def, i);
    if (s == 0) continue;
    const uint32_t f = script_flags(s);
    // Special scripts are kept out of the draw, and those marked for high levels join from level
    // 4.
    if ((f & ps::kFlagUsable) && !(f & ps::kFlagSpecial) &&
        (!(f & ps::kFlagHighLevel) || level() >= 4))
      candidates[count++] = uint8_t(i);
  }
  if (count == 0) return;
  const uint8_t v = candidates[rand15(c) % count];
  // The draw may return the same script again. The repeat count then goes on past 2, so the boxes
  // stay blocked for that script until another one has been chosen.
  if (v == R8(o + po::kLastPickScript)) {
    W8(o + po::kLastPickRepeat, uint8_t(R8(o + po::kLastPickRepeat) + 1));
  } else {
    W8(o + po::kLastPickScript, v);
    W8(o + po::kLastPickRepeat, 1);
  }
  c->r[3] = v;
}

GUEST_FN(800083AC, 2428, pools::object_pool_b_hit_reaction) {
  const uint32_t o = c->r[3];
  const uint8_t shooter = uint8_t(c->r[4]);
  const int32_t x = int32_t(c->r[5]), y = int32_t(c->r[6]);
  const uint8_t force = uint8_t(c->r[7]);
  const uint32_t hf = c->r[8], link_out = c->r[9];
  if (o == 0) {
    c->r[3] = 0;
    return;
  }
  // Cleared before any early return, so the caller does not read a link kind from an earlier hit.
  if (link_out != 0) W32(link_out, 0);
  // Shield 5 with step 2: two hits leave 3 and then 1, and the third clears it and goes through.
  // Any flag in 0xFE0 breaks it at once. With a step of 0 ordinary hits don't wear it down, and a
  // script can set that step.
  if (!(flags(o) & po::kFlagLeaving) && R8(o + po::kShield) != 0) {
    const uint8_t shield = R8(o + po::kShield), step = R8(o + po::kShieldStep);
    if (!(hf & 0xFE0) && shield > step) {
      W8(o + po::kShield, uint8_t(shield - step));
      c->r[3] = pools::kHitShield;
      return;
    }
    W8(o + po::kShield, 0);
  }
  const uint32_t s = R32(o + po::kState);
  // States past the handler table take the general route.
  if (s >= pools::kPoolBStateCount) {
    c->r[3] = general_hit(c, o, shooter, x, y, force, hf, link_out);
    return;
  }
  // The table holds code addresses of the game image. Known ones are matched to the cases below,
  // and any other is called through its address, so a changed table still works.
  const uint32_t word = R32(pools::kPoolBHitHandlers + 4 * s);
  uint32_t result = 0;
  switch (word) {
    case 0x80008498:  // only a leaving object reacts
      if (flags(o) & po::kFlagLeaving)
        result = general_hit(c, o, shooter, x, y, force, hf, link_out);
      break;
    case 0x800084B0: {  // counted hits
      // Hits of type 0x400 don't count in this state. The others restart its timer, and from the
      // fourth at level 5 or more the object goes to state 4.
      if (hf & 0x400) break;
      const uint8_t n = uint8_t(R8(o + po::kHitCount) + 1);
      W8(o + po::kHitCount, n);
      WF32(o + po::kStateTimer, K(pools::kImgZero));
      result = pools::kHitCounted;
      if (n >= 4 && level() >= 5) {
        W32(o + po::kState, 4);
        result = pools::kHitCounted | pools::kHitRepeated;
      }
      break;
    }
    case 0x80008518:  // break apart
      // Below level 3 the hit is ignored and answers 0.
      if (level() < 3) break;
      pools::object_pool_b_break_apart(c, o);
      set_state(o, 6, pools::kImgBreakTimer);
      result = pools::kHitState6;
      break;
    case 0x80008554:
      if (level() >= 4) {
        set_state(o, 9, pools::kImgZero);
        result = pools::kHitState9;
      }
      break;
    case 0x80008588:  // repeated hit within the window
      // Each accepted hit restarts the timer, so the window stays open as long as hits follow
      // quickly. Kind 12 stops accepting them after three.
      if (!(RF32(o + po::kStateTimer) < K(pools::kImgHalf))) break;
      if (R32(o + po::kKind) == 12 && R8(o + po::kHitCount) >= 3) break;
      WF32(o + po::kStateTimer, K(pools::kImgZero));
      pools::object_pool_b_stamp_random(c, o, x, y, shooter);
      W8(o + po::kHitCount, uint8_t(R8(o + po::kHitCount) + 1));
      result = pools::kHitCounted | pools::kHitNoFurtherLink;
      break;
    case 0x800085E8:
      break;
    case 0x800085F0:
      result = general_hit(c, o, shooter, x, y, force, hf, link_out);
      break;
    default:
      tail_call(c, word);
      return;
  }
  c->r[3] = result;
}

GUEST_FN(80008D28, 432, pools::object_pool_b_spawn) {
  const uint32_t request = c->r[3], position = c->r[4], anchor = c->r[5];
  const uint8_t unused = uint8_t(c->r[6]), alternate = uint8_t(c->r[7]);
  const float scale = float(c->f[1][0]);
  // The search starts behind the last entry used and goes round, so entries are reused in turn.
  // With a cursor of 4 it looks at 5 to 18 and then 0 to 3; entry 4 itself is not tried.
  const int32_t cursor = int32_t(R32(pools::kPoolBSpawnCursor));
  int32_t h = cursor + 1;
  if (h >= int32_t(pools::kPoolBSpawnable)) h = 0;
  // At most the 19 spawnable entries are looked at, also with a cursor out of range.
  uint32_t found = 0;
  for (uint32_t n = 0; n < pools::kPoolBSpawnable; ++n) {
    if (h == cursor) break;
    const uint32_t o = entry(uint32_t(h));
    if (o != 0 && !(flags(o) & po::kFlagActive)) {
      found = o;
      break;
    }
    if (++h >= int32_t(pools::kPoolBSpawnable)) h = 0;
    irq_check(c);
  }
  c->r[3] = 0;
  if (found == 0) return;
  GuestFrame fr(c, 12);
  // Activation converts the position in place when there is an anchor, so it gets a copy and the
  // caller's vector stays unchanged.
  math::vec3_copy(fr.at(0), position);
  const uint32_t ok = pools::object_pool_b_activate(c, found, request, fr.at(0), anchor,
                                                    uint32_t(unused), alternate, 0u, 0u, scale);
  if (int8_t(ok) != 1) {
    c->r[3] = 0;
    return;
  }
  // Moves on only after a successful activation; a refused one leaves the search start where it
  // was.
  W32(pools::kPoolBSpawnCursor, uint32_t(h));
  const uint32_t q = R32(request + pools::pool_b_spawn_request::kVariant);
  const int32_t k = int32_t(R32(pools::kPoolBVariantCounter));
  // Values 2 to 4 and 5 to 7 are two sets of three. With the counter at 1, a 6 becomes 5 + 1 = 6
  // and the next spawn of the set gives 7. The word changes after activation, so the new value is
  // for the next use of this request.
  if (q >= 2 && q <= 7) {
    W32(request + pools::pool_b_spawn_request::kVariant, uint32_t((q <= 4 ? 2 : 5) + k));
    W32(pools::kPoolBVariantCounter, uint32_t((k + 1) % 3));
  }
  // The kind was stored by the activation, so it is read from the object and not from the request
  // changed above.
  c->r[3] = R32(found + po::kKind);
}

GUEST_FN(80008ED8, 300, pools::object_pool_b_script_fallback) {
  // Looks for a replacement among the links of the script still running, so the caller has to ask
  // before it changes the script word. The answer goes through io, 255 for none.
  const uint32_t o = c->r[3], io = c->r[4];
  const uint32_t def = definition(o);
  const uint32_t cur = R32(o + po::kScript);
  const uint32_t lt = cur != 0 ? R32(cur + ps::kLinks) : 0;
  uint32_t taken = 255, last_seen = 255;
  if (lt != 0) {
    for (uint32_t d = 0; d < pl::kLinkCount; ++d) {
      const uint8_t dest = R8(lt + pl::kDest + d);
      if (dest == 255) continue;
      last_seen = dest;
      const uint32_t f = script_flags(slot_script(def, dest));
      // Skips scripts that low levels can't use. The first fitting link is kept unless a later one
      // of kind 4 replaces it.
      if (!(f & ps::kFlagUsable) || (f & ps::kFlagHighLevel)) continue;
      if (taken == 255 || R32(lt + pl::kKinds + 4 * d) == 4) taken = dest;
    }
  }
  if (taken != 255) {
    W8(io, uint8_t(taken));
    return;
  }
  // Without any link seen there is no reference script, and every slot passes its test.
  const bool reference_ok =
      last_seen == 255 || !(script_flags(slot_script(def, last_seen)) & ps::kFlagHighLevel);
  // Reached when no link fits. If the last linked script was a high-level one the search is not
  // made and the answer is 255; otherwise the first usable slot is taken.
  for (uint32_t i = 0; i < pd::kScriptSlots && reference_ok; ++i) {
    const uint32_t s = slot_script(def, i);
    if (s != 0 && (script_flags(s) & ps::kFlagUsable)) {
      W8(io, uint8_t(i));
      return;
    }
  }
  W8(io, 255);
}

GUEST_FN(80009004, 652, pools::object_pool_b_enter_script) {
  const uint32_t o = c->r[3];
  uint32_t n = c->r[4] & 0xFF;
  if (o == 0) return;
  const uint32_t def = definition(o);
  uint32_t s = slot_script(def, n);
  // Ending both lists makes the update retire the object instead of leaving it stuck on an old
  // script.
  if (s == 0) {
    sys::debug_print_alt(c, pools::kMsgBadScript, def_name(def), n);
    end_lists(o);
    return;
  }
  // Below level 4 high-level and special scripts are swapped for a simpler one. This has to happen
  // before the script word changes, because the fallback reads the links of the old script.
  if (level() < 4 && (script_flags(s) & (ps::kFlagHighLevel | ps::kFlagSpecial))) {
    GuestFrame fr(c, 8);
    W8(fr.at(0), uint8_t(n));
    pools::object_pool_b_script_fallback(c, o, fr.at(0));
    n = R8(fr.at(0));
    s = slot_script(def, n);
    if (s == 0) {
      end_lists(o);
      return;
    }
  }
  // Once on the special route an object accepts special scripts alone; any other ends it.
  if (R8(o + po::kSpecialRoute) == 1 && !(script_flags(s) & ps::kFlagSpecial)) {
    sys::debug_print_alt(c, pools::kMsgSpecialRoute, def_name(def));
    end_lists(o);
    return;
  }
  // From here the change is certain. The links are copied from the script so that hits are looked
  // up in the new boxes, and an open repeat of the old script is dropped.
  W32(o + po::kScript, s);
  W8(o + po::kScriptIndex, uint8_t(n));
  W32(o + po::kLinks, R32(s + ps::kLinks));
  if (script_flags(s) & ps::kFlagSpecial) W8(o + po::kSpecialRoute, 1);
  W8(o + po::kShieldStep, 1);
  W32(o + po::kRepeatCount, kNone);

  if (!(def_flags(def) & pd::kFlagNoRebase)) {
    // A glide in progress is cut off where the object stands now, and the negative timer says that
    // none is pending.
    if (RF32(o + po::kRebaseTimer) > K(pools::kImgZero))
      sys::memcpy_flush(c, o + po::kBasePosition, o + po::kLocalPosition, 12);
    WF32(o + po::kRebaseTimer, K(pools::kImgMinusOne));
  } else {
    // Keep only the part of the pending move that runs along the up vector.
    const uint32_t u = pools::kCameraUp, b = o + po::kBasePosition, l = o + po::kLocalPosition;
    // With up (0, 1, 0), position (0, 10, 0) and target (4, 6, 0), the dot product is -4 and the
    // new target is (0, 6, 0): a fall continues while the sideways move stops. The timer is left
    // running for it.
    const float dx = RF32(b) - RF32(l), dy = RF32(b + 4) - RF32(l + 4),
                dz = RF32(b + 8) - RF32(l + 8);
    const float dot = dx * RF32(u) + dy * RF32(u + 4) + dz * RF32(u + 8);
    for (uint32_t k = 0; k < 12; k += 4) WF32(b + k, RF32(l + k) + RF32(u + k) * dot);
  }
  // Entry and key times count from the start of the script, so both clocks restart with it.
  WF32(o + po::kPathClock, K(pools::kImgZero));
  WF32(o + po::kScriptTime, K(pools::kImgZero));
  // An empty list starts as ended. If both are empty, the object is retired at the next update.
  W32(o + po::kPathIndex, int32_t(R32(s + ps::kPathKeyCount)) > 0 ? 0u : kNone);
  W32(o + po::kEntryIndex, int32_t(R32(s + ps::kEntryCount)) > 0 ? 0u : kNone);
}

GUEST_FN(80009290, 312, pools::object_pool_b_random_surface_point) {
  const uint32_t o = c->r[3], out = c->r[4], value = c->r[5];
  c->r[3] = 0;
  if (o == 0 || out == 0) return;
  const uint32_t anim = R32(o + po::kAnim);
  if (anim == 0) {
    sys::debug_print_alt(c, pools::kMsgNoAnimation, def_name(definition(o)));
    c->r[3] = 0;
    return;
  }
  const uint32_t w = R16(anim + mr::kWidth), h = R16(anim + mr::kHeight);
  // A frame without pixels has no point to offer (the remainder would divide by zero).
  if (w == 0 || h == 0) return;
  // One draw for the column and one for the row, in pixels of the stored frame.
  const int32_t x = int32_t(rand15(c) % w);
  const int32_t y = int32_t(rand15(c) % h);
  const uint8_t v = uint8_t(sys::resource_callback_dispatch(
      c, instance(o), R32(o + po::kAnimCursor), x, y, int32_t(R32(o + po::kKind))));
  // Written before the test, so the caller's byte changes even when the point is refused. Values
  // up to 10 count as empty, and there is no second try here.
  W8(value, v);
  if (v <= 10) {
    c->r[3] = 0;
    return;
  }
  mesh::quad_pixels_to_point(c, R32(o + po::kMesh), x, y, out, out + 4);
  // The pixel was read from the unmirrored picture, so the point is flipped to the side where the
  // player sees it.
  if (R32(o + po::kAnimFlags) & po::kAnimMirrored) WF32(out, RF32(out) * K(pools::kImgMinusOne));
  WF32(out + 8, K(pools::kImgZero));
  c->r[3] = 1;
}

GUEST_FN(800093C8, 2140, pools::object_pool_b_update) {
  const uint32_t o = c->r[3];
  const float step_a = float(c->f[1][0]), step_b = float(c->f[2][0]);
  c->r[3] = 0;
  if (o == 0 || !(flags(o) & po::kFlagActive)) return;
  // The frame's locals that handlers write through their addresses.
  GuestFrame fr(c, 16);
  const uint32_t step_at = fr.at(0), factor_at = fr.at(4), count_at = fr.at(8),
                 visible_at = fr.at(12);
  // Leaving objects run on the first time step and the others on the second, so the caller can
  // slow or stop one group without the other.
  WF32(step_at, (flags(o) & po::kFlagLeaving) ? step_a : step_b);
  WF32(factor_at, K(pools::kImgOne));
  W32(count_at, 0);
  W8(visible_at, 1);
  uint32_t result = 0;
  auto step = [&] { return RF32(step_at); };
  auto scale_step = [&] { WF32(step_at, step() * RF32(factor_at)); };

  // A negative timer means that no state is being timed, and the handlers are skipped.
  if (!(RF32(o + po::kStateTimer) < K(pools::kImgZero))) {
    const float timer = RF32(o + po::kStateTimer) + step();
    WF32(o + po::kStateTimer, timer);
    const uint32_t s = R32(o + po::kState);
    if (s < pools::kPoolBStateCount) {
      // True in the first step of a state whose timer was set to zero, since 0 + step is exactly
      // step. One-time actions hang on this, so the timer must not be started from another value
      // for them.
      const bool first = timer == step();
      const uint32_t word = R32(pools::kPoolBStateHandlers + 4 * s);
      switch (word) {
        case 0x80009470:
          pools::object_pool_b_emit_sparks(c, o);
          break;
        case 0x8000947C:
          // This handler and the next give a factor that scales the time step, so scripts, path
          // and animation slow down with the effect.
          result |= pools::object_pool_b_state_fade(c, o, factor_at);
          scale_step();
          break;
        case 0x800094A0:
          result |= pools::object_pool_b_state_burst(c, o, factor_at);
          scale_step();
          break;
        case 0x800094C4: {  // burst into pieces and fragments
          // The effects are shown at level 5, but the object is retired at the other levels too.
          if (level() == 5) {
            GuestFrame v(c, 24);
            world_position(o, v.at(0));
            pools::spawn_pool_i_place_random(c, v.at(0), K(pools::kImgBurstSpeed));
            spawn_pieces(c, v.at(0), K(pools::kImgBurstSize));
            camera_direction(c, v.at(12), v.at(0));
            effects::particle_spawn_burst(c, v.at(0), 0, v.at(12), 0);
            effects::particle_spawn_burst(c, v.at(0), 0, v.at(12), 0);
            sound::sound_play_cue(c, pools::kCueBank, pools::kCueBurst);
          }
          result |= pools::kResultRetired;
          break;
        }
        case 0x800095EC: {  // one-shot animation
          if (first) {
            const int32_t idx = sys::file_name_resolve(
                c, (flags(o) & po::kFlagAlternate) ? pools::kOneShotNameAlt : pools::kOneShotName);
            if (idx == -1) {
              sys::debug_print_alt(c, pools::kMsgOneShotMissing);
              result |= pools::kResultRetired;
            } else {
              const uint32_t anim = sys::kFrameAnimationTable + mr::kSize * uint32_t(idx);
              W32(o + po::kAnim, anim);
              WF32(o + po::kAnimFrameTime, RF32(anim + mr::kFrameTime));
              // A cursor of -1 matches no frame, so object_pool_b_animate puts up the first one
              // even though its number is 0.
              W32(o + po::kAnimCursor, kNone);
              W32(o + po::kAnimFrame, 0);
              WF32(o + po::kAnimClock, K(pools::kImgZero));
            }
          } else {
            // Later steps wait for the length of the animation: ten frames of 0.05 seconds retire
            // the object at 0.5.
            const uint32_t anim = R32(o + po::kAnim);
            if (anim != 0 &&
                timer >= RF32(anim + mr::kFrameTime) * u32_to_float(R32(anim + mr::kFrameCount)))
              result |= pools::kResultRetired;
          }
          pools::object_pool_b_emit_sparks(c, o);
          break;
        }
        case 0x800096D8:  // drop: fragments once
          if (first) {
            GuestFrame v(c, 12);
            world_position(o, v.at(0));
            sound::sound_play_cue(c, pools::kCueBank, pools::kCueDrop);
            pools::spawn_pool_i_place_random_b(c, v.at(0), K(pools::kImgDropSpeed));
            result |= pools::kResultRetired;
          }
          break;
        case 0x80009758:  // wait: the clocks stand still until the wait is over
          // The state timer has been advanced already, so it runs on while the zero step holds all
          // the clocks below still.
          if (timer >= K(pools::kImgWaitTime))
            result |= pools::kResultRetired;
          else
            WF32(step_at, K(pools::kImgZero));
          break;
        case 0x80009780:
          result |= pools::object_pool_b_state_vanish(c, o, step_at, visible_at);
          break;
        case 0x80009798:
          pools::object_pool_b_emit_sparks(c, o);
          break;
        case 0x800097A4:  // fade out
          // Three phases: time slows with the slope constant, then stands still while the
          // brightness falls, and at the end the object is retired.
          if (timer < K(pools::kImgHalf)) {
            WF32(factor_at, K(pools::kImgOne) - K(pools::kImgFadeSlope) * timer);
          } else if (timer < K(pools::kImgFadeEnd)) {
            fade_brightness(c, o, timer);
            WF32(factor_at, K(pools::kImgZero));
          } else {
            WF32(factor_at, K(pools::kImgZero));
            result |= pools::kResultRetired;
          }
          scale_step();
          break;
        case 0x8000987C:  // fade after a hit
          // With a hit point still stored, the steps after the first don't animate, and the
          // picture stays as it is.
          if (!first && int32_t(R32(o + po::kHitX)) != -1 && int32_t(R32(o + po::kHitY)) != -1)
            W8(visible_at, 0);
          WF32(factor_at, K(pools::kImgZero));
          if (timer >= K(pools::kImgFadeEnd))
            result |= pools::kResultRetired;
          else if (timer >= K(pools::kImgHalf))
            fade_brightness(c, o, timer);
          scale_step();
          break;
        case 0x80009974:  // dormant
          // Switches itself off: with a negative timer no handler runs again until a new state is
          // set.
          WF32(o + po::kStateTimer, K(pools::kImgMinusOne));
          break;
        default:
          tail_call(c, word);
          return;
      }
    }
  }

  // Read after the handlers, because they may have scaled it or set it to zero.
  const float st = step();
  WF32(o + po::kScriptTime, RF32(o + po::kScriptTime) + st);
  WF32(o + po::kPathClock, RF32(o + po::kPathClock) + st);
  WF32(o + po::kAge, RF32(o + po::kAge) + st);
  // A negative hit clock has not been started and must stay negative, since may_pick reads that as
  // "no hit yet".
  if (!(RF32(o + po::kHitClock) < K(pools::kImgZero)))
    WF32(o + po::kHitClock, RF32(o + po::kHitClock) + st);
  WF32(o + po::kActCheckClock, RF32(o + po::kActCheckClock) + st);
  const float cd = RF32(o + po::kCountdown);
  // Stops at exactly zero instead of going below, because the fire action compares it with zero.
  if (cd != K(pools::kImgZero)) WF32(o + po::kCountdown, cd < st ? K(pools::kImgZero) : cd - st);

  if (state(o) != 5) result |= pools::object_pool_b_run_script(c, o, count_at);
  // With neither entries nor keys left nothing would move or end the object, so it is retired.
  if (R32(o + po::kEntryIndex) == kNone && R32(o + po::kPathIndex) == kNone)
    result |= pools::kResultRetired;
  if ((flags(o) & po::kFlagCheckStay) && uint8_t(pools::object_pool_b_mesh_on_screen(c, o)) == 0)
    result |= pools::kResultRetired;
  // Has to come before the path step and the placement: deactivate clears the script and the mesh
  // that they read.
  if (result & (pools::kResultRetired | pools::kResultScriptError)) {
    deactivate(c, o);
    c->r[3] = result;
    return;
  }
  if (state(o) != 5) {
    const uint32_t pinned = pools::object_pool_b_follow_path(c, o, step(), int32_t(R32(count_at)));
    // The object has touched the floor and a script was waiting for that. It is entered once and
    // then forgotten.
    if (uint8_t(pinned) != 0 && R8(o + po::kPendingScript) != 255) {
      pools::object_pool_b_enter_script(c, o, R8(o + po::kPendingScript));
      W8(o + po::kPendingScript, 255);
    }
  }
  // Placed after the path has moved the local position, and before the block is computed from the
  // finished matrix.
  pools::object_pool_b_place_instance(c, o);
  W32(resource(o) + sn::kBlock, math::shape_transform_to_world(c, resource(o), 1));
  if (R8(visible_at) != 0 && uint8_t(pools::object_pool_b_animate(c, o, step())) == 0) {
    c->r[3] = pools::kResultRetired;
    return;
  }
  // Comes after the animation, so the mark is made at the saved point of the frame now shown.
  // Clearing the point limits it to one stamp for each hit.
  if (state(o) == 11 && int32_t(R32(o + po::kHitX)) != -1 && int32_t(R32(o + po::kHitY)) != -1) {
    pools::object_pool_b_stamp_random(c, o, int32_t(R32(o + po::kHitX)),
                                      int32_t(R32(o + po::kHitY)), R8(o + po::kShooter));
    W32(o + po::kHitY, kNone);
    W32(o + po::kHitX, kNone);
  }
  c->r[3] = result;
}

GUEST_FN(80009C24, 572, pools::object_pool_b_place_instance) {
  const uint32_t o = c->r[3];
  const uint32_t res = resource(o);
  // The whole camera-aim matrix is copied, so the flat quad faces the viewer; its translation is
  // then replaced by the object's own position.
  for (uint32_t k = 0; k < 64; k += 4) W32(res + sn::kMatrix + k, R32(pools::kCameraAim + k));
  const uint32_t t = res + sn::kMatrix + 48;
  // An anchored object stores its position relative to the anchor, so it is carried along when the
  // anchor moves.
  const uint32_t anchor = R32(o + po::kAnchor);
  if (anchor == 0)
    math::vec3_copy(t, o + po::kLocalPosition);
  else
    math::mtx44_transform_point(c, t, o + po::kLocalPosition, anchor + sn::kMatrix);
  const float timer = RF32(o + po::kStateTimer);
  if (state(o) == 8) {
    // The sideways shift grows along a sine and then stays at the full scale. The height follows a
    // quadratic curve in the timer until the hop time is over.
    const float T = RF32(o + po::kHopTime), scale = RF32(o + po::kHopScale);
    float w = scale;
    if (timer < T * K(pools::kImgHopFraction))
      w = scale * math::trig_sin(c, timer * K(pools::kImgHopAngle) / K(pools::kImgHopPeriod));
    const float vy = timer < T
                         ? K(pools::kImgHopA) * (timer * timer) + K(pools::kImgHopB) * T * timer
                         : K(pools::kImgZero);
    // The hop is added to the matrix alone. The local position stays unchanged, so nothing adds up
    // from frame to frame.
    WF32(t, RF32(t) + RF32(o + po::kHopDirection) * w);
    WF32(t + 4, RF32(t + 4) + vy);
    WF32(t + 8, RF32(t + 8) + RF32(o + po::kHopDirection + 8) * w);
  }
  if (state(o) == 3 && timer < K(pools::kImgOne)) {
    // A new random offset for each axis in each frame. It also goes into the matrix only, so the
    // object does not drift away while it shakes.
    for (uint32_t k = 0; k < 12; k += 4) {
      const float r = float(rand15(c));
      WF32(t + k, RF32(t + k) + (r * K(pools::kImgShakeUnit) * K(pools::kImgShakeScale) -
                                 K(pools::kImgShakeBias)));
    }
  }
}

GUEST_FN(80009E60, 520, pools::object_pool_b_play_kind_cue) {
  const uint32_t o = c->r[3];
  if (o == 0) return;
  const uint32_t def = definition(o);
  if (def == 0) return;
  const uint32_t k = R32(def + pd::kSoundKind);
  // A kind outside the table gets a message and no sound; there is no handler to read for it.
  if (k >= pools::kPoolBKindCueCount) {
    sys::debug_print_alt(c, pools::kMsgBadSoundKind);
    return;
  }
  GuestFrame fr(c, 12);
  auto positional = [&](uint32_t cue) {
    // The sound is placed at the stored cue position, where the object was activated, not at where
    // it has moved since.
    math::vec3_copy(fr.at(0), o + po::kCuePosition);
    sound::sound_play_cue_alt(c, pools::kCueBank, cue, fr.at(0));
  };
  auto plain = [&](uint32_t cue) { sound::sound_play_cue(c, pools::kCueBank, cue); };
  const uint32_t word = R32(pools::kPoolBKindCues + 4 * k);
  switch (word) {
    case 0x80009EC4:
      positional(pools::kCueKind0);
      break;
    case 0x80009EE8:
      positional(pools::kCueKind1);
      break;
    case 0x80009F0C:
      positional(pools::kCueKind2);
      break;
    case 0x80009F30:
      positional(pools::kCueKind3);
      break;
    case 0x80009F54:
      positional(pools::kCueKind4);
      break;
    case 0x80009F78:
      positional(pools::kCueKind5);
      break;
    case 0x80009F9C:
      positional(pools::kCueKind6);
      break;
    case 0x80009FC0:
      plain(pools::kCueKind7);
      break;
    case 0x80009FE0:
      plain(pools::kCueKind8);
      break;
    case 0x8000A000:
      positional(pools::kCueKind9);
      break;
    case 0x8000A024:
      plain(pools::kCueKind8);
      break;
    case 0x8000A058:
      break;
    default:
      tail_call(c, word);
      return;
  }
}

GUEST_FN(8000A068, 1412, pools::object_pool_b_run_script) {
  const uint32_t o = c->r[3], repeats_out = c->r[4];
  // Counts the repeats taken in this call. The update hands the number to
  // object_pool_b_follow_path so that the path loops along with the script.
  W32(repeats_out, 0);
  uint32_t result = 0;
  int32_t i = int32_t(R32(o + po::kEntryIndex));
  uint32_t s = R32(o + po::kScript);
  auto entry_at = [&](uint32_t script, int32_t n) {
    return R32(script + ps::kEntries) + pe::kSize * uint32_t(n);
  };
  // Runs all entries that are due, so several can fire in one long step. The local copies s and i
  // have to be renewed by any action that changes the script.
  while (i != -1) {
    const uint32_t e = entry_at(s, i);
    if (!(RF32(e + pe::kTime) <= RF32(o + po::kScriptTime))) break;
    const uint32_t type = R32(e + pe::kType);
    const int32_t p1 = int32_t(R32(e + pe::kParam1));
    const uint32_t p2 = R32(e + pe::kParam2);
    bool advance = true;
    if (type < pools::kPoolBActionCount) {
      const uint32_t word = R32(pools::kPoolBEntryActions + 4 * type);
      switch (word) {
        case 0x8000A0CC: {  // fire chance
          // The on-screen test is repeated once per period, and the answer is kept for the fire
          // actions in between.
          if (RF32(o + po::kActCheckClock) > K(pools::kImgChancePeriod)) {
            W8(o + po::kCanAct, uint8_t(pools::object_pool_b_mesh_on_screen(c, o)));
            WF32(o + po::kActCheckClock, K(pools::kImgZero));
          }
          pools::object_pool_b_play_kind_cue(c, o);
          // The signal is given once and then held back until the countdown, run down in the
          // update, is exactly zero again.
          if (RF32(o + po::kCountdown) == K(pools::kImgZero)) {
            result |= pools::kResultCountdown;
            WF32(o + po::kCountdown, K(pools::kImgHalf));
          }
          if (R8(o + po::kCanAct) == 0 || p1 == 0) break;
          // A parameter of 100 or more fires without a draw, and 0 does not fire at all.
          if (p1 >= 100) {
            result |= pools::kResultChance;
            break;
          }
          const int32_t q =
              p1 + int32_t(R32(R32(play::kSessionState) + play::session_state::kLevel));
          if (q <= 0) break;
          int32_t r = int32_t(rand15(c) % 100);
          const float ramp =
              RF32(flow::kFlowSetupRecord + flow::flow_setup_record::kChanceRampTime);
          const float age = RF32(o + po::kAge);
          // Young objects fire less often. With q = 40, a ramp of 10 and an age of 5, the draw is
          // raised by 20, so it has to be below 20 instead of 40. A ramp of 0 fails the test
          // before the division.
          if (age < ramp) r += fctiwz(c, double(float(q) * (K(pools::kImgOne) - age / ramp)));
          if (r < q) result |= pools::kResultChance;
          break;
        }
        case 0x8000A1F0: {  // animation
          if (state(o) == 5) break;
          const uint32_t def = definition(o);
          // The parameter is an index into the definition's animation list, and the number found
          // there is the named resource slot.
          const int32_t id = int32_t(R32(def + pd::kAnimIds + 4 * uint32_t(p1)));
          if (id == -1) {
            sys::debug_print_alt(c, pools::kMsgBadAnimationId);
            W32(o + po::kAnim, 0);
            c->r[3] = result | pools::kResultRetired;
            return;
          }
          const uint32_t old = R32(o + po::kAnim);
          W32(o + po::kPrevAnim, old);
          const uint32_t anim =
              pools::named_slot_get(c, id, 0, (flags(o) & po::kFlagAlternate) ? 1 : 0);
          W32(o + po::kAnim, anim);
          if (anim == 0) {
            sys::debug_print_alt(c, pools::kMsgAnimationMissing, def_name(def));
            result |= pools::kResultRetired;
          } else {
            WF32(o + po::kAnimFrameTime, RF32(anim + mr::kFrameTime));
          }
          // Same animation, no start frame, and the direction reversed: playback turns round at
          // the frame now shown instead of starting over.
          const bool keep = anim == old && (p2 & 0xFFFF) == 0 &&
                            ((R32(o + po::kAnimFlags) ^ p2) & po::kAnimBackwards) != 0;
          if (!keep) {
            // The low half of the second parameter is the start frame. The cursor of -1 forces
            // that frame to be shown.
            W32(o + po::kAnimFrame, p2 & 0xFFFF);
            W32(o + po::kAnimCursor, kNone);
          }
          if (anim != 0) {
            const int32_t frames = int32_t(R32(anim + mr::kFrameCount));
            // A start frame past the end rests on the last one: 20 in a 12-frame animation becomes
            // 11.
            if (int32_t(R32(o + po::kAnimFrame)) >= frames)
              W32(o + po::kAnimFrame, uint32_t(frames - 1));
          }
          W32(o + po::kAnimFlags, p2);
          WF32(o + po::kAnimClock, K(pools::kImgZero));
          break;
        }
        case 0x8000A358:  // named cue at the spawn position
          if (p1 != 0) {
            W32(o + po::kCue, p2);
            GuestFrame fr(c, 12);
            math::vec3_copy(fr.at(0), o + po::kCuePosition);
            sound::sound_play_cue_alt_b(c, pools::kCueBank, p2, fr.at(0));
          }
          break;
        case 0x8000A3A0:  // switch script
          pools::object_pool_b_enter_script(c, o, uint8_t(p1));
          // Entering a script resets the entry index, so both locals are read again. It must not
          // be advanced, or the first entry of the new script would be skipped.
          s = R32(o + po::kScript);
          i = int32_t(R32(o + po::kEntryIndex));
          advance = false;
          break;
        case 0x8000A3C0:
          // Replaces the low byte of the result gathered so far, while actions run later in this
          // call still add their bits.
          result = (result & ~0xFFu) | (uint32_t(p1) & 0xFF);
          break;
        case 0x8000A3D4: {  // set repeat
          // Repeats can't be nested, as there is one counter. A second one is a script error,
          // which makes the update free the object.
          if (R32(o + po::kRepeatCount) != kNone) {
            sys::debug_print_alt(c, pools::kMsgRepeatOpen);
            c->r[3] = pools::kResultScriptError;
            return;
          }
          int32_t n = p1;
          const uint32_t kind = R32(o + po::kKind);
          const int32_t cap = R8(flow::kFlowSetupRecord + flow::flow_setup_record::kGroup);
          // For kinds 2 and 4 to 7 the flow set-up record limits how often the part is repeated.
          if ((kind == 2 || (kind >= 4 && kind <= 7)) && n > cap) n = cap;
          W32(o + po::kRepeatCount, uint32_t(n));
          break;
        }
        case 0x8000A450: {  // repeat
          const int32_t n = int32_t(R32(o + po::kRepeatCount));
          if (n == -1) {
            sys::debug_print_alt(c, pools::kMsgRepeatNone);
            c->r[3] = pools::kResultScriptError;
            return;
          }
          // A count of 3 plays the part three times: it jumps back with 2 and then 1 left, and at
          // 1 the repeat closes. A count of 0 is not lowered, so it repeats until something else
          // ends it.
          if (n == 1) {
            W32(o + po::kRepeatCount, kNone);
            break;
          }
          if (n != 0) W32(o + po::kRepeatCount, uint32_t(n - 1));
          // Keeps the time already run past this entry: at 2.30 with the entry at 2.25 and the
          // target at 1.00, the clock becomes 1.05. Otherwise each round would lose a little time.
          const float back = RF32(o + po::kScriptTime) - RF32(e + pe::kTime);
          WF32(o + po::kScriptTime, back + RF32(entry_at(s, p1) + pe::kTime));
          // The index is still advanced below, so playing resumes with the entry after the target.
          i = p1;
          W32(repeats_out, R32(repeats_out) + 1);
          break;
        }
        case 0x8000A4E0:  // finish through the exit entry
          result |= pools::kResultRetired;
          set_flags(o, flags(o) | po::kFlagLeaving | po::kFlagCheckStay);
          W8(o + po::kShooter, 255);
          // The index steps past the exit entry below, and entries behind it that are due still
          // run before the retirement is reported.
          i = int32_t(R32(s + ps::kExitEntry));
          break;
        case 0x8000A504:
          set_flags(o, flags(o) | po::kFlagCheckStay);
          break;
        case 0x8000A518: {  // landing trigger
          // The script waits until object_pool_b_follow_path reports the floor. The offset is a
          // share of the quad height and says which point of the object has to touch it.
          W8(o + po::kPendingScript, uint8_t(p1));
          const float h = RF32(R32(o + po::kMesh) + qm::kQuadHeight);
          WF32(o + po::kLandingOffset, h * (float(int32_t(p2)) * K(pools::kImgLandingScale)));
          break;
        }
        case 0x8000A560:
          pools::object_pool_b_trigger_group_objects(c, o);
          break;
        case 0x8000A56C:
          W8(o + po::kShieldStep, uint8_t(p1));
          break;
        case 0x8000A578:
          break;
        default:
          tail_call(c, word);
          return;
      }
    }
    if (advance) ++i;
    // Past the last entry the list is ended; a jump target is covered by the same test.
    if (i >= int32_t(R32(s + ps::kEntryCount))) i = -1;
    irq_check(c);
  }
  W32(o + po::kEntryIndex, uint32_t(i));
  c->r[3] = result;
}

GUEST_FN(8000A5EC, 1040, pools::object_pool_b_follow_path) {
  const uint32_t o = c->r[3];
  const float step = float(c->f[1][0]);
  int32_t repeats = int32_t(c->r[4]);
  const uint32_t up = pools::kCameraUp;
  const bool pending = R8(o + po::kPendingScript) != 255;
  const float landing = RF32(o + po::kLandingOffset);
  const float floor = K(pools::kFloorHeight);
  const uint32_t local = o + po::kLocalPosition, base = o + po::kBasePosition,
                 cue = o + po::kCuePosition;
  bool was_below = false;
  // Tested before the move, so an object that starts the step below the floor also counts as
  // landed, even if this step lifts it.
  if (pending) was_below = RF32(local + 4) + RF32(up + 4) * landing < floor;
  // Key offsets are turned by the object's own matrix when it was spawned with a direction,
  // otherwise by the camera's turn.
  const uint32_t m = (flags(o) & po::kFlagOwnMatrix) ? o + po::kOwnMatrix : pools::kCameraTurn;

  GuestFrame fr(c, 12);
  const uint32_t w = fr.at(0);
  const uint32_t s = R32(o + po::kScript);
  const uint32_t keys = R32(s + ps::kPathKeys);
  const int32_t count = int32_t(R32(s + ps::kPathKeyCount));
  auto key_at = [&](int32_t n) { return keys + pk::kSize * uint32_t(n); };
  auto sum = [&](uint32_t dst, uint32_t a) {
    for (uint32_t k = 0; k < 12; k += 4) WF32(dst + k, RF32(a + k) + RF32(w + k));
  };
  int32_t idx = int32_t(R32(o + po::kPathIndex));
  while (idx != -1) {
    const uint32_t key = key_at(idx);
    if (!(RF32(key + pk::kTime) <= RF32(o + po::kPathClock))) break;
    math::mtx44_transform_point(c, w, key + pk::kOffset, m);
    // Kinds 1 and 2 set a target to glide to within the key's time, kinds 3 and 4 jump there at
    // once. Kinds 1 and 3 measure from the activation point, 2 and 4 from the present position.
    switch (int32_t(R32(key + pk::kKind))) {
      case 1:
        sum(base, cue);
        WF32(o + po::kRebaseTimer, RF32(key + pk::kValue));
        break;
      case 2:
        sum(base, local);
        WF32(o + po::kRebaseTimer, RF32(key + pk::kValue));
        break;
      case 3:
        sum(local, cue);
        WF32(o + po::kRebaseTimer, K(pools::kImgZero));
        break;
      case 4:
        sum(local, local);
        WF32(o + po::kRebaseTimer, K(pools::kImgZero));
        break;
      case 6: {
        // For this kind the value is the number of the key to go back to. The jump is taken only
        // if the script repeated in this step, which keeps the two lists together.
        const int32_t j = fctiwz(c, RF32(key + pk::kValue));
        // A jump to a key outside the list is not taken: there is no key to continue from.
        if (repeats != 0 && j >= 0 && j < count) {
          --repeats;
          // Carries the overshoot over: clock 3.1, this key at 3.0 and the target at 1.0 give 1.1.
          // The index is advanced below, so the key after the target comes next.
          const float back = RF32(o + po::kPathClock) - RF32(key + pk::kTime);
          WF32(o + po::kPathClock, back + RF32(key_at(j) + pk::kTime));
          idx = j;
        }
        WF32(o + po::kRebaseTimer, K(pools::kImgZero));
        break;
      }
      default:
        break;
    }
    if (++idx >= count) idx = -1;
    irq_check(c);
  }

  const float rt = RF32(o + po::kRebaseTimer);
  if (rt > K(pools::kImgZero)) {
    // A share of the remaining way gives an even speed. With 10 units and 0.5 seconds left, a step
    // of 0.1 moves 0.2 of 10 = 2; the next moves 0.25 of 8, again 2. A step longer than the time
    // left lands on the target.
    const float f = step / rt;
    if (f > K(pools::kImgOne)) {
      WF32(o + po::kRebaseTimer, K(pools::kImgZero));
      math::vec3_copy(local, base);
    } else {
      WF32(o + po::kRebaseTimer, rt - step);
      for (uint32_t k = 0; k < 12; k += 4)
        WF32(local + k, RF32(local + k) + (RF32(base + k) - RF32(local + k)) * f);
    }
  }
  W32(o + po::kPathIndex, uint32_t(idx));
  // The script repeated more often than the path could follow, so the two are out of step.
  if (repeats != 0) sys::debug_print(c, pools::kMsgPathRepeats);
  c->r[3] = 0;
  if (pending) {
    if (was_below || RF32(local + 4) + RF32(up + 4) * landing < floor) {
      // Puts the object on the floor. The target gets the same height so that a glide still
      // running does not pull it back down. The answer 1 makes the update enter the waiting
      // script.
      const float y = floor - landing;
      WF32(base + 4, y);
      WF32(local + 4, y);
      WF32(resource(o) + sn::kMatrix + 52, y);
      c->r[3] = 1;
    }
  }
}

GUEST_FN(8000A9FC, 528, pools::object_pool_b_animate) {
  const uint32_t o = c->r[3];
  const float step = float(c->f[1][0]);
  c->r[3] = 0;
  if (o == 0) return;
  const uint32_t anim = R32(o + po::kAnim);
  // The flag records why there was no picture, and the update reports the object as retired.
  if (anim == 0 || R32(anim + mr::kOpen) == 0) {
    set_flags(o, flags(o) | po::kFlagNoAnimation);
    return;
  }
  const uint32_t af = R32(o + po::kAnimFlags);
  const int32_t cursor = int32_t(R32(o + po::kAnimCursor));
  float clock = RF32(o + po::kAnimClock) + step;
  WF32(o + po::kAnimClock, clock);
  int32_t frame = int32_t(R32(o + po::kAnimFrame));
  if (clock >= RF32(anim + mr::kFrameTime)) {
    const float ft = RF32(o + po::kAnimFrameTime);
    // A clock of 0.13 with frames of 0.05 moves on two frames and keeps 0.03, so long steps skip
    // frames without losing time.
    const int32_t n = fctiwz(c, clock / ft);
    clock = clock - float(n) * ft;
    WF32(o + po::kAnimClock, clock);
    // Counted from the frame last shown, in the direction of the flag.
    frame = (af & po::kAnimBackwards) ? cursor - n : cursor + n;
  }
  const int32_t count = int32_t(R32(anim + mr::kFrameCount));
  const bool loop = (af & po::kAnimLoop) != 0;
  // In 12 frames, a looping -1 becomes 11 and 13 becomes 1. Without the loop flag the animation
  // rests on its first or last frame.
  if (frame < 0)
    frame = loop ? frame + count : 0;
  else if (frame >= count)
    // An animation without frames cannot loop; it rests on its last (-1) as the game's does.
    frame = (loop && count > 0) ? frame % count : count - 1;
  W32(o + po::kAnimFrame, uint32_t(frame));
  c->r[3] = 1;
  // The frame is on the mesh already, so the upload is skipped; the answer is still 1.
  if (frame == cursor) return;
  const uint32_t inst = instance(o);
  if (inst != 0) {
    // The frame is prepared by the record's own function first, then bound to the mesh, mirrored
    // if the flag says so.
    const uint32_t show = R32(anim + mr::kShowFrame);
    if (show != 0) call<void>(c, show, anim, uint32_t(frame), 0u, 0u, 0u, 0u);
    sys::movie_texture_release_if_set(c, inst, anim, uint32_t(frame),
                                      (af & po::kAnimMirrored) ? 1 : 0);
  }
  W32(o + po::kAnimCursor, uint32_t(frame));
  c->r[3] = 1;
}

GUEST_FN(8000AC0C, 1172, pools::object_pool_b_activate) {
  const uint32_t o = c->r[3], def = c->r[4], position = c->r[5], anchor = c->r[6];
  const uint8_t alternate = uint8_t(c->r[8]);
  const uint32_t direction = c->r[9], effect = c->r[10];
  const float scale = float(c->f[1][0]);
  // Every refusal answers 0, also after a diagnostic has used r3.
  auto refuse = [c] { c->r[3] = 0; };
  if (flags(o) & po::kFlagActive) {
    sys::debug_print_alt(c, pools::kMsgAlreadyActive);
    return refuse();
  }
  const int32_t L = level();
  const uint32_t dk = R32(def + pd::kKind);
  // Kind 11 appears from level 3, and kinds 8 to 10 from level 1.
  if (L <= 2 && dk == 11) return refuse();
  if (L <= 0 && (dk == 8 || dk == 9 || dk == 10)) return refuse();
  for (uint32_t k = 0; k < 12; k += 4) {
    WF32(o + po::kLocalPosition + k, K(pools::kImgZero));
    WF32(o + po::kCuePosition + k, K(pools::kImgZero));
  }
  set_flags(o, 0);

  const int32_t ids = int32_t(R32(def + pd::kAnimIdCount));
  int32_t id = -1;
  // The first real number in the list supplies the frame size from which the mesh is made.
  for (int32_t i = 0; i < ids; ++i) {
    id = int32_t(R32(def + pd::kAnimIds + 4 * uint32_t(i)));
    if (id != -1) break;
    irq_check(c);
  }
  if (id == -1) {
    sys::debug_print_alt(c, pools::kMsgNoAnimationId, def_name(def));
    return refuse();
  }
  const uint32_t a = pools::named_slot_get(c, id, 0, alternate ? 1 : 0);
  if (a == 0) {
    sys::debug_print_alt(c, pools::kMsgSlotMissing);
    return refuse();
  }

  W8(o + po::kShooter, 255);
  set_flags(o, po::kFlagActive);
  // Negative clocks mean "not running": no state handler runs, and may_pick sees no earlier hit.
  WF32(o + po::kStateTimer, K(pools::kImgMinusOne));
  WF32(o + po::kHitClock, K(pools::kImgMinusOne));
  WF32(o + po::kActivation, K(pools::kImgMinusOne));
  W32(o + po::kState, 0);
  W32(o + po::kRepeatCount, kNone);
  W8(o + po::kSpecialRoute, 0);
  W8(o + po::kHitCount, 0);
  W8(o + po::kShieldStep, 1);
  W8(o + po::kShield, R8(def + pd::kShield));
  // 255 matches no script slot, so the first pick counts as a new one.
  W8(o + po::kLastPickScript, 255);
  W8(o + po::kLastPickRepeat, 0);
  WF32(o + po::kAge, K(pools::kImgZero));
  W8(o + po::kCanAct, 0);
  WF32(o + po::kActCheckClock, K(pools::kImgWaitTime));
  W32(o + po::kAnim, 0);
  W32(o + po::kSecondHandle, kNone);
  WF32(o + po::kCountdown, K(pools::kImgZero));
  W8(o + po::kPendingScript, 255);
  W32(o + po::kHitX, kNone);
  W32(o + po::kHitY, kNone);

  // The mesh's pixel map goes to `mesh` (+0x10); the mesh itself to the instance word.
  const uint32_t mesh = mesh::mesh_table_acquire(c, R32(pools::kPoolBMeshTable),
                                                 R16(a + mr::kWidth), R16(a + mr::kHeight),
                                                 o + po::kMesh, scale * RF32(def + pd::kMeshScale));
  W32(resource(o) + sn::kMesh, mesh);
  // Half the quad height, which world_position later uses to reach the middle of the object.
  WF32(o + po::kUpOffset, RF32(R32(o + po::kMesh) + qm::kQuadHeight) * K(pools::kImgHalf));
  if (mesh == 0) return refuse();
  // A mesh from the table may still carry a tint from its last use, such as the one
  // object_pool_b_emit_sparks sets, so it goes back to white.
  if (R32(mesh + mesh::mesh_object::kColour) != kNone) mesh::mesh_set_rgba(c, mesh, 0xFFFFFFFFu);
  W32(mesh + mesh::mesh_object::kFlags, 323);
  if (alternate) set_flags(o, flags(o) | po::kFlagAlternate);

  GuestFrame fr(c, 80);
  if (direction != 0) {
    const uint32_t u = fr.at(0);
    // Takes from the upward axis its part along the direction, which needs a direction of length
    // 1. For (0, 0.6, 0.8) this gives (0, 0.64, -0.48), normalised (0, 0.8, -0.6), at right angles
    // to it.
    const float dx = RF32(direction), dy = RF32(direction + 4), dz = RF32(direction + 8);
    WF32(u, -(dx * dy));
    WF32(u + 4, K(pools::kImgOne) - dy * dy);
    WF32(u + 8, -(dy * dz));
    math::vec3_normalize(c, u);
    math::mtx44_aim(c, o + po::kOwnMatrix, math::kImgUnitY, math::kImgCameraAimUp, u, direction, 1);
    set_flags(o, flags(o) | po::kFlagOwnMatrix);
  }
  if (effect != 0) {
    math::vec3_copy(o + po::kEffectPoint, effect);
    set_flags(o, flags(o) | po::kFlagEffectPoint);
  }
  W32(o + po::kAnchor, 0);
  // An anchor without animation is ignored and the position stays in world space. Otherwise it is
  // converted into the anchor's space, overwriting the caller's vector.
  if (anchor != 0 && R32(anchor + sn::kAnimation) != 0) {
    const uint32_t inv = fr.at(16);
    math::mtx44_invert(c, inv, 0u, anchor + sn::kMatrix);
    math::mtx44_transform_point(c, position, position, inv);
    W32(o + po::kAnchor, anchor);
  }
  math::vec3_copy(o + po::kLocalPosition, position);
  math::vec3_copy(o + po::kCuePosition, position);
  const uint32_t res = resource(o);
  sys::object_unlink_from_owner(c, res);
  // Definition and kind must be in place before the script is entered, because
  // object_pool_b_enter_script finds its slots through the definition.
  W32(o + po::kDefinition, def);
  W32(o + po::kKind, R32(def + pd::kKind));
  pools::object_pool_b_enter_script(c, o, 0);
  W32(res + sn::kFlags, R32(res + sn::kFlags) & ~6u);
  // Matrix and block are finished before the instance is attached, so it does not join its owner
  // with the last user's position.
  pools::object_pool_b_place_instance(c, o);
  W32(res + sn::kBlock, math::shape_transform_to_world(c, res, 1));
  sys::instance_attach(c, R32(pools::kInstanceOwner), res);
  c->r[3] = 1;
}

GUEST_FN(8000B0A0, 116, pools::object_pool_b_position) {
  const uint32_t o = c->r[3], out = c->r[4];
  if (o == 0 || out == 0) return;
  world_position(o, out);
}

GUEST_FN(8000B114, 392, pools::object_pool_b_trigger_group_objects) {
  const uint32_t o = c->r[3];
  c->r[3] = 0;
  if (o == 0) return;
  GuestFrame fr(c, 36);
  const uint32_t p = fr.at(0), d = fr.at(12), e = fr.at(24);
  const uint32_t local = o + po::kLocalPosition;
  WF32(p, RF32(local));
  // The middle of the object: its stored position raised by half the quad height.
  WF32(p + 4, RF32(local + 4) + RF32(R32(o + po::kMesh) + qm::kQuadHeight) * K(pools::kImgHalf));
  WF32(p + 8, RF32(local + 8));
  // Kind mask 32 asks for group objects alone.
  const int32_t n = pools::candidate_positions_collect(c, p, 32, 0, RF32(instance(o) + 64));
  if (n == 0) return;
  // The view line from the camera to the object. It is not normalised, since only the sign of the
  // product below is used.
  for (uint32_t k = 0; k < 12; k += 4) WF32(d + k, RF32(p + k) - RF32(pools::kCameraPosition + k));
  const uint32_t mgr = R32(behaviours::kObjectGroupManager);
  const uint32_t objects =
      R32(R32(mgr + behaviours::object_group_manager::kHeader) + sys::resource_set::kElements);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t ent = pools::kCandidateList + ce::kSize * uint32_t(i);
    const int32_t g = int32_t(R32(ent + ce::kIndex));
    const uint32_t G = objects + behaviours::scene_node::kSize * uint32_t(g);
    // Goes by the start of the mesh name, ignoring case, so numbered copies of the trigger object
    // match too.
    if (pools::str_prefix_nocase(c, G + behaviours::scene_node::kMesh, pools::kGroupTriggerName) !=
        0) {
      for (uint32_t k = 0; k < 12; k += 4)
        WF32(e + k, RF32(p + k) - RF32(G + behaviours::scene_node::kPosition + k));
      // Picks objects behind this one as seen from the camera. Camera at depth 0, object at 10 and
      // trigger at 15 give -5 times 10, which is negative, so the trigger is served.
      const float dot = RF32(e) * RF32(d) + RF32(e + 4) * RF32(d + 4) + RF32(e + 8) * RF32(d + 8);
      if (dot < K(pools::kImgZero))
        behaviours::object_group_service(c, g, ent + ce::kPoint, pools::kCameraAxisZ, -1, 16);
    }
    irq_check(c);
  }
  c->r[3] = 1;
}

GUEST_FN(8000B29C, 460, pools::object_pool_b_state_cue) {
  const uint32_t o = c->r[3];
  const bool alt = (def_flags(definition(o)) & pd::kFlagCueAlt) != 0;
  uint32_t cue = 0;
  // Kind 3 has its own sounds whatever its state is.
  if (R32(o + po::kKind) == 3) {
    cue = alt ? pools::kCueKind3Alt : pools::kCueKind3Plain;
  } else {
    // States 0 and 4 share a cue, as do 1 and 5. State 2 has no alternate version, and states not
    // listed, 11 among them, stay silent.
    switch (state(o)) {
      case 0:
      case 4:
        cue = alt ? pools::kCueStateIdleAlt : pools::kCueStateIdle;
        break;
      case 1:
      case 5:
        cue = alt ? pools::kCueStateOneAlt : pools::kCueStateOne;
        break;
      case 3:
        cue = alt ? pools::kCueStateThreeAlt : pools::kCueStateThree;
        break;
      case 2:
        cue = pools::kCueStateTwo;
        break;
      default:
        break;
    }
  }
  if (cue != 0) sound::sound_play_cue(c, pools::kCueBank, cue);
}

GUEST_FN(8000B468, 492, pools::object_pool_b_area_effect) {
  const uint32_t o = c->r[3];
  const uint32_t point = o + po::kEffectPoint;
  // Kind mask 2 asks for pooled objects alone. For these the second point of an entry holds frame
  // pixels, which the hit below uses as its coordinates.
  const int32_t n = pools::candidate_positions_collect(c, point, 2, 16, K(pools::kImgAreaRadius));
  GuestFrame fr(c, 12);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t ent = pools::kCandidateList + ce::kSize * uint32_t(i);
    camera_direction(c, fr.at(0), point);
    if (level() >= 3) effects::particle_spawn_burst(c, point, 0, fr.at(0), 255);
    const uint32_t index = R32(ent + ce::kIndex);
    // Only the pool's own entries can be struck.
    const uint32_t target = index < pools::kPoolBCount ? entry(index) : 0;
    // An ordinary, unforced hit with no shooter (255). Flag 4096 keeps it off the diverted special
    // route, and a shield can still absorb it. A target of 0 is answered with 0.
    const uint32_t r =
        pools::object_pool_b_hit_reaction(c, target, 255, fctiwz(c, RF32(ent + ce::kHitX)),
                                          fctiwz(c, RF32(ent + ce::kHitY)), 0, 4096u, 0u);
    if (!(r & 1)) {
      const bool alt = target != 0 && (def_flags(definition(target)) & pd::kFlagCueAlt);
      sound::sound_play_cue(c, pools::kCueBank,
                            alt ? pools::kCueStateIdleAlt : pools::kCueStateIdle);
    } else {
      spawn_pieces(c, ent + ce::kPoint, K(pools::kImgOne));
    }
    irq_check(c);
  }
}

GUEST_FN(8000B654, 592, pools::object_pool_b_emit_sparks) {
  const uint32_t o = c->r[3];
  const float t = RF32(o + po::kStateTimer);
  const int32_t L = level();
  // In the first moments of the state, from level 3, the mesh is tinted grey, darkening towards
  // black as the timer nears the limit. A level of 0x80 gives the colour 0xFF808080.
  if (t < K(pools::kImgFadeSlope) && L >= 3) {
    const float v = (K(pools::kImgFadeSlope) - t) * K(pools::kImgHalf) * K(pools::kImgSparkLevel);
    const uint32_t b = uint32_t(fctiwz(c, v)) & 0xFF;
    mesh::mesh_set_rgba(c, instance(o), 0xFF000000u | (b * 0x010101u));
  }
  int32_t count = 8;
  // At levels up to 2 there are more tries, 12 instead of 8, but they stop after a while; at
  // higher levels they go on as long as the state lasts.
  if (L <= 2) count = t > K(pools::kImgSparkLate) ? 0 : 12;
  GuestFrame fr(c, 20);
  for (int32_t k = 0; k < count; ++k) {
    spark(c, o, fr.at(0), fr.at(12), fr.at(16));
    irq_check(c);
  }
}
