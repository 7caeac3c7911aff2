// The boss object's per-frame routine (0x8009DEB8): shows up at its start time, draws its
// hit-point bar, plays one image-sequence animation per state on a view-aligned mesh that follows
// its animation path, attacks, throws damage particles and runs its dying sequence.
#include "game/behaviours/group_boss_step.h"

#include "game/behaviours/group_boss_routines.h"
#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/definitions/spawner.h"
#include "game/draw2d/screen_lists.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/stage_tracks.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/node_tree.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/quad_points.h"
#include "game/play/player_hits.h"
#include "game/play/players.h"
#include "game/play/session_state.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/candidates.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/system/resource_sets.h"
#include "game/text/screen_text.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace bo = boss_object;
namespace go = group_object;
namespace mr = sys::media_record;
namespace ce = pools::candidate_entry;
namespace ss = play::session_state;

inline constexpr uint32_t kViewMatrix = math::kMainCamera + math::camera_record::kAim;
inline constexpr uint32_t kViewer = math::kMainCamera + math::camera_record::kPosition;
inline constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;
inline constexpr uint32_t kRed = 0xFFC00000u, kBlack = 0xFF000000u;
inline constexpr uint32_t kFlashTint = 0xFFFF2222u, kWhite = 0xFFFFFFFFu;
// Steps counted down after a shot. The counter goes 8, 7 and so on to 0 and then to -1, so the
// next shot can come on the ninth step at the earliest, and an animation frame shown for a few
// steps throws just one.
inline constexpr int32_t kShotReload = 8;

// Gives 0 to 32767; callers take a remainder for a chance or a choice, or scale it to a float.
uint32_t draw(Ctx* c) { return uint32_t(crt::rand(c)) & 0x7FFFu; }

void cue(Ctx* c, uint32_t name) { sound::sound_play_cue(c, kReactionCueBank, name); }

// The attack frames: odd 17..47 and even 76..104.
bool attack_frame(uint32_t f) {
  return (f % 2 == 1 && f >= 17 && f <= 47) || (f % 2 == 0 && f >= 76 && f <= 104);
}

// The node's matrix becomes the view matrix with the node's own position as translation.
void view_align(uint32_t node) {
  // All 16 words are copied, including the view's own translation, so the position must be written
  // after the loop.
  for (uint32_t k = 0; k < 64; k += 4) W32(node + sn::kMatrix + k, R32(kViewMatrix + k));
  math::vec3_copy(node + sn::kMatrix + 48, node + sn::kPosition);
}

// Writes both the matrix and the position of the node at path time t. Callers follow it with
// view_align, which keeps the position and replaces the matrix.
void path_at(Ctx* c, uint32_t node, float t) {
  flow::camera_track_sample(c, R32(node + sn::kAnimation), t, node + sn::kMatrix,
                            node + sn::kPosition, 0u);
}

// The next state's animation from its start: the finished one's length is added to the
// completed time.
void next_animation(uint32_t object, uint32_t a) {
  // The length must be added while the record is still that of the finished animation. With 60
  // frames of 0.05 each, kDoneTime grows by 3.0. Any time past the last frame is dropped by the
  // reset below, so the path goes on from the exact end of the segment.
  WF32(object + bo::kDoneTime,
       RF32(object + bo::kDoneTime) + RF32(a + mr::kFrameTime) * float(RS32(a + mr::kFrameCount)));
  WF32(object + bo::kStateTime, K(kImgReactionZero));
  W32(object + bo::kFrame, 0);
}

// spawner_spawn of a definition at a point, priority 127 in the caller's stack word.
void spawn(Ctx* c, uint32_t name, uint32_t point, uint32_t owner, float size) {
  GuestFrame fr(c, 8);
  W32(fr.at(0), 127);
  defs::spawner_spawn(c, 1, name, point, 0u, 0u, owner, 255, 0u, size, K(kImgReactionZero),
                      K(kImgReactionZero));
}

// The hit-point bar: the red part for the points left, the black rest, and its label.
void hit_point_bar(Ctx* c, uint32_t object) {
  const float sx = RF32(flow::kViewWidth), sy = RF32(flow::kViewHeight);
  // The share of points left times the full width: 25 of 50 fills half. The division needs
  // kMaxHitPoints to be nonzero, which the step routine ensures before it draws the bar.
  const float w1 = ((float(R8(object + bo::kHitPoints)) / float(R8(object + bo::kMaxHitPoints))) *
                    K(kImgBossBarWidth)) *
                   sx;
  const float x = K(kImgBossBarLeft) * sx, y = K(kImgBossBarTop) * sy,
              h = K(kImgBossBarHeight) * sy;
  draw2d::screen_quad_add(c, kRed, kRed, x, y, w1, h);
  // Begins where the red part ends and takes what remains, so the two always add up to the full
  // bar width.
  draw2d::screen_quad_add(c, kBlack, kBlack, x + w1, y, K(kImgBossBarWidth) * sx - w1, h);
  text::screen_printf(c, 4u, kRed, 21u, kBossBarLabel, K(kImgReactionHalf) * sx,
                      K(kImgBossLabelY) * sy, K(kImgBossLabelScale), K(kImgReactionZero));
}

// The fight's attack: the first group object on the line to the viewer is hit when its name
// bears the prefix, and either player may take a hit.
void attack(Ctx* c, uint32_t node, uint32_t object, uint32_t frame) {
  // kLastFrame is updated near the end of the step, so here it still holds the previous step's
  // frame. The cue therefore plays once per animation frame, even if that frame is shown for
  // several steps.
  if (R32(object + bo::kLastFrame) != frame)
    sound::sound_play_cue_b(c, kReactionCueBank, kBossAttackSound);
  if (pools::candidate_position_pick(c, node + sn::kPosition, kViewer, pools::kMaskGroup, 16) !=
      0) {
    const int32_t i = RS32(pools::kCandidateResults + ce::kIndex);
    // The picked index counts nodes in the manager's resource set; the elements are laid out one
    // after another, kSize bytes apart.
    const uint32_t set = R32(R32(kObjectGroupManager) + object_group_manager::kResourceSet);
    const uint32_t target = R32(set + sys::resource_set::kElements) + sn::kSize * uint32_t(i);
    if ((pools::str_equal_nocase(c, R32(target + sn::kMesh), kBossAttackPrefix) & 0xFF) != 0)
      object_group_service(c, i, pools::kCandidateResults + ce::kPoint,
                           pools::kCandidateResults + ce::kSecond, -1, 16u);
  }
  // Drawn on each step that shows an attack frame, whether or not an object was hit: remainders 0
  // to 7 of 100, about 8 percent. One draw decides for both players.
  if (draw(c) % 100 < 8) {
    play::player_take_hit(c, 0, 1, 1);
    play::player_take_hit(c, 1, 1, 1);
  }
}

// A projectile thrown from beside the boss at a point in front of the viewer.
void fire(Ctx* c, uint32_t node, uint32_t object, uint32_t frame) {
  // Restarts the countdown that state 1 runs, which blocks further shots until it is back at -1.
  W32(object + bo::kShotCooldown, uint32_t(kShotReload));
  GuestFrame fr(c, 32);
  const uint32_t aim = fr.at(0), start = fr.at(16);
  // The target is the viewer's position plus the view axis scaled by the aim distance, so it moves
  // with the camera but is fixed at the moment of the throw.
  math::vec3_scale(c, aim, kViewAxis, double(K(kImgBossAimDistance)));
  math::vec3_add(c, aim, kViewer, aim);
  const float side = K(kImgSpawnSize);
  const float x = RF32(node + sn::kWorldPosition);
  // The side follows the frame's parity: of the four throwing frames, 81 and 131 start at x plus
  // side, 32 and 156 at x minus side.
  WF32(start, frame % 2 == 1 ? x + side : x - side);
  // The drop is a double constant, so the subtraction is made in double precision and rounded to a
  // float once.
  WF32(start + 4, float(double(RF32(node + sn::kWorldPosition + 4)) - RF64(kImgBossShotDrop)));
  W32(start + 8, R32(node + sn::kWorldPosition + 8));
  cue(c, kBossCueShot);
  const uint32_t block = R32(pools::kBehaviourBlock);
  c->r[10] = block;  // the spawn also receives the block pointer
  pools::behaviour_spawn(c, R32(block + pools::behaviour_block::kTemplateA), 7, start, aim,
                         pools::behaviour_hit_bonus.addr, pools::behaviour_end_player_hit.addr, -1);
}

// The boss goes down: its dying animation starts with two flashes and a scatter of particles.
void go_down(Ctx* c, uint32_t node, uint32_t object, uint32_t a) {
  // Comes first because path_at below reads the kDoneTime it advances. The fight's whole length is
  // added even if the boss falls halfway through, so the path jumps to the start of the dying
  // segment.
  next_animation(object, a);
  cue(c, kBossCueDown);
  W8(object + bo::kState, 3);
  // Moves the node before the flashes are placed, since their point is built from kPosition.
  path_at(c, node, RF32(object + bo::kStartTime) + RF32(object + bo::kDoneTime));
  view_align(node);
  GuestFrame fr(c, 16);
  const uint32_t p = fr.at(0);
  math::vec3_scale(c, p, kViewAxis, double(K(kImgLaunchLift)));
  math::vec3_add(c, p, node + sn::kPosition, p);
  // Both flash sizes are multiples of the mesh's radius, so they grow with the boss.
  const float radius = RF32(R32(node + sn::kMesh) + mesh::mesh_object::kRadius);
  spawn(c, kBossFlashA, p, node, K(kImgSpawnSize) * radius);
  spawn(c, kBossFlashB, p, node, K(kImgFlightTime) * radius);
  effects::particle_spawn_scatter(c, node + sn::kWorldPosition, 0, 35, K(kImgReactionBurstSpeed));
  cue(c, kBossCueBlast);
}

// A random explosion around the dying boss.
void explosion(Ctx* c, uint32_t node) {
  // The first draw sets the size and the other three the x, y and z offsets; changing their order
  // would give a different explosion for the same random sequence.
  const float r1 = float(draw(c)), r2 = float(draw(c)), r3 = float(draw(c)), r4 = float(draw(c));
  const float spread = K(kImgToppleDuration), base = K(kImgBossBlastSize),
              unit = K(kImgReactionRandomScale);
  // A draw of 0 gives exactly the base size, and larger draws add to it.
  const float scale = ((r1 * unit) * base) + base;
  GuestFrame fr(c, 16);
  const uint32_t p = fr.at(0);
  const float r[3] = {r2, r3, r4};
  for (uint32_t k = 0; k < 3; ++k)
    WF32(p + 4 * k, RF32(node + sn::kWorldPosition + 4 * k) + (((r[k] * unit) * spread) - base));
  effects::particle_spawn_cone(c, 7, 0, p, kViewAxis, 10, K(kImgReactionBurstSpeed),
                               K(kImgBurstAngle), K(kImgBlastAngle));
  spawn(c, kBossExplosion, p, 0u, scale);
  cue(c, kBossCueExplosion);
}

// The end of the dying animation: the boss removes its own routines after its release.
void finish(Ctx* c, uint32_t node, uint32_t object) {
  // Puts the state back to its starting values and takes the object out of play. The hit routine
  // is cleared before the release runs and the step routine last, so neither is called for this
  // object again through its fields.
  WF32(object + bo::kStateTime, K(kImgReactionZero));
  W32(object + bo::kFrame, 0);
  W8(object + bo::kState, 0);
  W32(object + go::kHitRoutine, 0);
  WF32(object + bo::kDoneTime, K(kImgReactionZero));
  W32(R32(play::kSessionState) + ss::kShotCountOther, 0);
  // A boss without a release routine has nothing to release; calling address 0 would fault.
  if (const uint32_t release = R32(object + go::kReleaseRoutine); release != 0)
    call<void>(c, release, node, object);
  // Cleared only after the call, so the release runs once and can't be repeated through this
  // field.
  W32(object + go::kReleaseRoutine, 0);
  W32(object + go::kStepRoutine, 0);
  GuestFrame fr(c, 16);
  const uint32_t p = fr.at(0);
  // Raises a copy, so the node's own world position is left as it is.
  math::vec3_copy(p, node + sn::kWorldPosition);
  WF32(p + 4, RF32(p + 4) + K(kImgToppleDuration));
  spawn(c, kBossExplosion, p, 0u, K(kImgBossFinalBlastSize));
  cue(c, kBossCueBlast);
  cue(c, kBossCueBlast);
}

// Damage particles from a solid pixel of the frame, more often the lower the hit points.
void damage_particles(Ctx* c, uint32_t node, uint32_t object, uint32_t a, uint32_t frame) {
  // One is taken off per step and nothing is emitted meanwhile, not even on the step that brings
  // it to 0.
  const uint32_t cooldown = R16(object + bo::kParticleCooldown);
  if (cooldown != 0) {
    W16(object + bo::kParticleCooldown, uint16_t(cooldown - 1));
    return;
  }
  const uint32_t hp = R8(object + bo::kHitPoints);
  // The remainder must be above the points left. At 50 of 50 that can't happen; at 5 of 35 the
  // remainders 6 to 34 pass, 29 chances in 35. The maximum is nonzero here because the step
  // routine has set it.
  if (draw(c) % R8(object + bo::kMaxHitPoints) <= hp) return;
  const uint32_t width = R16(a + mr::kWidth), height = R16(a + mr::kHeight);
  // Both draws are made before the size check, so a frame without extent uses up as many random
  // values as any other.
  const uint32_t ru = draw(c), rv = draw(c);
  // A frame without an image extent has no pixel to pick.
  if (width == 0 || height == 0) return;
  const int32_t u = int32_t(ru % width), v = int32_t(rv % height);
  const uint32_t mesh = R32(node + sn::kMesh);
  // Stricter than the hit test, which accepts any nonzero value: a pixel of 1 to 9 can be shot but
  // gives off no particles. No cooldown is set on this exit, so the next step may try another
  // pixel.
  if ((sys::resource_callback_run(c, mesh, frame, u, v) & 0xFF) <= 9) return;
  GuestFrame fr(c, 16);
  const uint32_t point = fr.at(0);
  // The way back from the one the hit routine takes: pixel to mesh x and y, a fixed depth, then
  // the node's matrix into the world. The matrix must already be that of this step.
  mesh::quad_pixels_to_point(c, R32(object + bo::kCanvas), u, v, point, point + 4);
  WF32(point + 8, K(kImgBossDamageDepth));
  math::mtx44_transform_point(c, point, point, node + sn::kMatrix);
  // Remainders 0 to 2 give the first effect half of the time, 3 the second one time in six, and 4
  // or 5 the third one time in three.
  const uint32_t k = draw(c) % 6;
  if (k <= 2)
    effects::particle_spawn_cone_default(c, 8, 0, point, kViewAxis, 15, K(kImgSecondSpinRate),
                                         K(kImgBurstAngle));
  else if (k == 3)
    effects::particle_spawn_cone_default(c, 7, 0, point, kViewAxis, 8, K(kImgReactionBurstSpeed),
                                         K(kImgBurstAngle));
  else
    effects::particle_spawn_cone_default(c, 31, 0, point, math::kImgUnitY, 15, K(kImgFlightTime),
                                         K(kImgBurstAngle));
  // The whole-number division makes the wait shrink in jumps: 34 points give 60 steps, 9 give 10,
  // and fewer than 5 give none.
  W16(object + bo::kParticleCooldown, uint16_t((hp / 5) * 10));
}
}  // namespace

// Each step goes through the same order: activation, bar, clock and frame, the state's own work,
// then picture, tint, position and particles. The later parts read the object's fields again, so a
// state change made in the switch already moves the node in the same step.
GUEST_FN(8009DEB8, 4444, behaviours::group_boss_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  if (node == 0 || R32(node + sn::kAnimation) == 0 || R32(object + bo::kCanvas) == 0) return;
  for (uint32_t s = 0; s < 4; ++s)
    if (RS32(object + bo::kAnimations + 4 * s) == -1) return;
  const uint32_t session = R32(play::kSessionState);
  // Too early on the path: the node is hidden and taken out of its instance table, and no clock
  // runs, so the first animation starts from 0 when the time comes.
  if (RF32(session + ss::kPathPosition) < RF32(object + bo::kStartTime)) {
    W32(node + sn::kFlags, R32(node + sn::kFlags) | sn::kFlagHidden);
    if (R32(node + sn::kInstanceTable) != 0) sys::instance_detach(c, node);
    return;
  }
  // A maximum of 0 marks the first active step, so the spawn is counted and the points are fixed
  // once. A player who joins or leaves later doesn't change them.
  if (R8(object + bo::kMaxHitPoints) == 0) {
    W16(session + ss::kSpawnCount, uint16_t(R16(session + ss::kSpawnCount) + 1));
    bool both = true;
    for (uint32_t p = 0; p < play::player_record::kPlayerCount; ++p)
      both = both && RS32(play::player(p) + play::player_record::kState) ==
                         play::player_record::kStateInPlay;
    const uint8_t hp = both ? kBossHitPointsTwo : kBossHitPointsOne;
    W8(object + bo::kHitPoints, hp);
    W8(object + bo::kMaxHitPoints, hp);
  }
  W32(node + sn::kFlags, R32(node + sn::kFlags) & ~sn::kFlagHidden);
  // An empty instance table field means the node is not attached, so the attach and its cue run on
  // appearing and not on each step.
  if (R32(node + sn::kInstanceTable) == 0) {
    sys::instance_attach(c, R32(kInstanceTableMain), node);
    cue(c, kBossCueAppear);
  }
  hit_point_bar(c, object);

  WF32(object + bo::kStateTime, RF32(object + bo::kStateTime) + dt);
  const int32_t state = RS8(object + bo::kState);
  const uint32_t a =
      sys::kFrameAnimationTable + mr::kSize * R32(object + bo::kAnimations + 4 * uint32_t(state));
  // Truncates toward zero: a state time of 0.5 with frames of 0.2 gives frame 2.
  const uint32_t frame =
      uint32_t(fctiwz(c, double(RF32(object + bo::kStateTime) / RF32(a + mr::kFrameTime))));
  W32(object + bo::kFrame, frame);
  W32(session + ss::kShotCountOther, R32(session + ss::kShotCountOther) + 1);
  const uint32_t manager = R32(kObjectGroupManager);
  // With 60 frames the last one is 59, so the animation has ended once the frame number reaches
  // 60.
  const bool ended = int32_t(frame) > RS32(a + mr::kFrameCount) - 1;

  // State 0 leads to 1 when its animation ends. State 1 repeats until the hit points are gone and
  // then goes straight to 3. State 2 plays once and leads to 3, which ends in finish.
  switch (state) {
    case 0:
      W32(manager + object_group_manager::kBossNode, node);
      if (ended) {
        next_animation(object, a);
        W8(object + bo::kState, 1);
        cue(c, kBossCueFight);
      }
      break;
    case 1: {
      W32(manager + object_group_manager::kBossNode, node);
      const int32_t cool = RS32(object + bo::kShotCooldown);
      // Counted before the throw below, so a shot fired in this step keeps its full reload value.
      W32(object + bo::kShotCooldown, cool > 0 ? uint32_t(cool - 1) : uint32_t(-1));
      if (attack_frame(frame)) attack(c, node, object, frame);
      if ((frame == 32 || frame == 81 || frame == 131 || frame == 156) &&
          RS32(object + bo::kShotCooldown) == -1)
        fire(c, node, object, frame);
      if (RS8(object + bo::kHitPoints) > 0) {
        if (ended) {
          // Unlike next_animation, this leaves kDoneTime alone, so the fight repeats both its
          // frames and its stretch of the path.
          WF32(object + bo::kStateTime, K(kImgReactionZero));
          W32(object + bo::kFrame, 0);
        }
      } else {
        // Does not wait for the animation to end: the dying sequence starts on the first step that
        // finds no points left.
        go_down(c, node, object, a);
      }
      break;
    }
    case 2:
      W32(manager + object_group_manager::kBossNode, node);
      if (attack_frame(frame)) cue(c, kBossCueBlast);
      if (ended) {
        next_animation(object, a);
        W8(object + bo::kState, 3);
      }
      break;
    case 3: {
      // About one step in thirty, drawn anew on each step of the dying animation.
      if (draw(c) % 30 == 0) explosion(c, node);
      const uint32_t finale = crt::__cvt_fp2unsigned(
          c, double(float(RS32(a + mr::kFrameCount)) * K(kImgFinaleFraction) - K(kImgReactionOne)));
      if (frame == finale) {
        cue(c, kBossCueFinale);
      } else if (ended) {
        finish(c, node, object);
        // The release called by finish may have destroyed the mesh and canvas that the rest of the
        // step uses, so nothing below may run.
        return;
      }
      break;
    }
    default:
      break;
  }

  const uint32_t mesh = R32(node + sn::kMesh);
  sys::movie_texture_release_if_set(c, mesh, a, frame, 0);
  // The hit routine only sets the time; the tint is handled here. kFlashOn remembers whether it is
  // applied, so the mesh colour is written when the flash starts and when it ends, not on the
  // steps between.
  if (RF32(object + bo::kFlashTime) > K(kImgReactionZero)) {
    WF32(object + bo::kFlashTime, RF32(object + bo::kFlashTime) - dt);
    if (R8(object + bo::kFlashOn) == 0) {
      W8(object + bo::kFlashOn, 1);
      mesh::mesh_set_rgba(c, mesh, kFlashTint);
    }
  } else if (R8(object + bo::kFlashOn) != 0) {
    WF32(object + bo::kFlashTime, K(kImgReactionZero));
    W8(object + bo::kFlashOn, 0);
    mesh::mesh_set_rgba(c, mesh, kWhite);
  }
  // Must stay after the switch, because attack compares this field with the new frame.
  W32(object + bo::kLastFrame, frame);
  // Path time is the start time plus the finished animations plus the current one: 100, 3 and 0.5
  // sample the path at 103.5.
  path_at(c, node,
          (RF32(object + bo::kStartTime) + RF32(object + bo::kDoneTime)) +
              RF32(object + bo::kStateTime));
  view_align(node);
  // Needs the matrix that view_align has just built to place its point in the world.
  damage_particles(c, node, object, a, frame);
  // Only a node that already has a shape block gets it renewed for its new place; if the mesh has
  // no shape, the field is cleared instead.
  if (R32(node + sn::kBlock) != 0) {
    if (R32(mesh + mesh::mesh_object::kShape) == 0)
      W32(node + sn::kBlock, 0);
    else
      W32(node + sn::kBlock, math::shape_transform_to_world(c, node, 1));
  }
}
