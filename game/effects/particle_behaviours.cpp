// The particle kind behaviours (0x80083834-0x80084807).
#include "game/effects/particle_behaviours.h"

#include "game/definitions/subdefs.h"
#include "game/draw2d/effect_lists.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_system.h"
#include "game/flow/game_record.h"
#include "game/math/matrix.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/player_events.h"
#include "game/pools/candidates.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace effects;

namespace {
namespace pt = particle;
namespace pk = particle_kind;
namespace bd = behaviour_data;
namespace blk = particle_system_block;
namespace sp = draw2d::effect_sprite;

// Byte sizes that lay out the guest frames below: 12 is three floats and 64 a 4x4 float matrix, so
// pieces are addressed by adding these up.
inline constexpr uint32_t kVec = 12, kSprite = 32, kMtx = 64;
// The vector the single spawns get as velocity and the spin matrix as translation.
inline constexpr uint32_t kRestVector = defs::kSubdefRangeValues;
// Instance record fields: world matrix, mesh, instance link.
inline constexpr uint32_t kInstMatrix = 4, kInstMesh = 112, kInstLink = 124;

float ground() { return RF32(flow::kGameRecord + flow::game_record::kFloorHeight); }
// The mask sets the range: 0xFF gives 0 to 255, 0x7FFF gives 0 to 32767. Each call uses up one
// step of the random sequence, so adding, dropping or moving a draw changes the later ones.
float draw(Ctx* c, uint32_t mask) { return float(uint32_t(crt::rand(c)) & mask); }
// Ending just writes the life left. The other fields stay readable, and the stretch sprite and the
// burst fuse use them after calling this.
void end(uint32_t p) { WF32(p + pt::kLifeLeft, K(kImgParticleDead)); }
float left(uint32_t p) { return RF32(p + pt::kLifeLeft); }
uint32_t list_id(uint32_t offset) {
  // The byte is sign-extended, so 0xFF becomes list id 0xFFFFFFFF and not 255.
  return uint32_t(int32_t(RS8(R32(kParticleSystemBlock) + offset)));
}

// How a sprite's y is moved: not, down by K1 times the second size, up by F2D4 times it.
enum class Lift { kNone, kDown, kUp };

// The particle as one world sprite: its position (y moved as `lift` says), the two sizes, no
// rotation, its colour, the array byte and the kind's image bytes.
void sprite_step(Ctx* c, uint32_t p, uint32_t k, float a, float b, Lift lift, uint8_t array,
                 uint32_t list_offset) {
  GuestFrame fr(c, kSprite);
  const uint32_t s = fr.at();
  sys::memcpy_flush(c, s, p + pt::kPosition, kVec);
  // The lift changes the copied y and not the particle's own, so the offset does not build up from
  // frame to frame.
  if (lift == Lift::kDown) WF32(s + sp::kY, RF32(s + sp::kY) - K(kImgHalf) * b);
  if (lift == Lift::kUp) WF32(s + sp::kY, RF32(s + sp::kY) + K(kImgStretchLift) * b);
  WF32(s + sp::kSizeX, a);
  WF32(s + sp::kSizeY, b);
  WF32(s + sp::kAngle, K(kImgParticleDead));
  W32(s + sp::kColour, R32(p + pt::kColour));
  W8(s + sp::kAdditive, array);
  W8(s + sp::kCell, R8(k + pk::kImage));
  W8(s + sp::kCellsW, R8(k + pk::kDrawBytes));
  W8(s + sp::kCellsH, R8(k + pk::kDrawBytes + 1));
  draw2d::effect_chain_update(c, list_id(list_offset), s, 0, 1);
}

// The velocity after a first ground hit: a random direction with the old speed times
// `factor` and a random term.
void scatter(Ctx* c, uint32_t vel, float factor) {
  // The old speed has to arrive in `factor`, because the random direction overwrites `vel`.
  // Callers measure the length in the call's argument, before this body runs.
  float s = factor;
  const float r = draw(c, 0xFF);
  s = (K(kImgHalf) + K(kImgReaimSpeedSlope) * r) * s;
  math::vec3_random_direction(c, vel, double(K(kImgReaimAngle)));
  math::vec3_scale(c, vel, vel, double(s));
}

// position += velocity * dt through a frame vector; vy += gravity * dt; velocity *= drag.
void fall(Ctx* c, uint32_t p, uint32_t step, float dt) {
  const uint32_t pos = p + pt::kPosition, vel = p + pt::kVelocity;
  // The move uses the velocity from before this step's gravity: a particle at rest stays put for
  // one step and moves on the next. Drag then scales the freshly added gravity too, once per call
  // whatever dt is.
  math::vec3_scale(c, step, vel, double(dt));
  math::vec3_add(c, pos, pos, step);
  WF32(vel + 4, RF32(vel + 4) + K(kImgGravity) * dt);
  math::vec3_scale(c, vel, vel, double(RF32(p + pt::kDrag)));
}
}  // namespace

// Two matrices are at work: the orientation keeps the spin gathered over all frames, while the
// instance's world matrix is rebuilt from it on each moving step.
GUEST_FN(80083834, 648, effects::particle_behaviour_mesh_debris) {
  const uint32_t p = c->r[3], k = c->r[4];
  const int8_t mode = int8_t(c->r[5]);
  const float dt = float(c->f[1][0]);
  if (p == 0 || k == 0) return;
  const uint32_t rec = R32(p + bd::kInstance), m = R32(p + bd::kOrientation);
  // Eviction and reset pass the particle's own life as dt, so they take this branch and release
  // what it holds. A missing record or orientation ends it too, hence the separate `rec` checks
  // inside.
  if (left(p) <= dt || rec == 0 || m == 0) {
    // The texture is found through the instance's mesh, so its use must be given back before the
    // mesh word is cleared below.
    if (R8(p + bd::kHoldsTexture) == 1 && rec != 0)
      mesh::mesh_kind_texture_unref(c, mesh::mesh_get_texture(c, R32(rec + kInstMesh)));
    if (rec != 0) {
      if (R32(rec + kInstLink) != 0) sys::instance_detach(c, rec);
      W32(rec + kInstMesh, 0);
    }
    return end(p);
  }
  const float now = left(p) - dt;
  WF32(p + pt::kLifeLeft, now);
  // Until two units of life remain, time runs but nothing moves. A life of 5 rests for about 3 and
  // falls for the last 2.
  if (now > K(kImgTwo)) return;
  GuestFrame fr(c, 3 * kVec + 2 * kMtx);
  const uint32_t p0 = fr.at(), step = fr.at(kVec), angles = fr.at(2 * kVec);
  const uint32_t spin = fr.at(3 * kVec), t = fr.at(3 * kVec + kMtx);
  const uint32_t vel = p + pt::kVelocity;
  // The bounce test needs the height from before the move: it reports a hit when the old y is
  // above the level and the new y is at or below it.
  sys::memcpy_flush(c, p0, p + pt::kPosition, kVec);
  fall(c, p, step, dt);
  if (particle_ground_bounce(c, p, p0, 0, 0, ground()) != 0) {
    // The first hit replaces the mirrored velocity with a scattered one; later hits keep the
    // mirrored one. Both are then scaled by the bounce factor.
    if (R8(p + bd::kDebrisBounced) == 0) {
      W8(p + bd::kDebrisBounced, 1);
      scatter(c, vel, math::vec3_length(c, vel));
    }
    math::vec3_scale(c, vel, vel, double(RF32(p + pt::kBounce)));
  }
  // A frozen update skips the tumbling, but the fall and the bounce above still run. The angles
  // follow the velocity, so slower debris turns more slowly.
  if (mode == 0) {
    math::vec3_scale(c, angles, vel, double(K(kImgDebrisSpin)));
    math::mtx44_rotation_xyz(c, spin, kRestVector, angles);
    math::mtx44_multiply(c, m, m, spin);
  }
  math::mtx44_translation(c, t, RF32(p + pt::kPosition), RF32(p + pt::kPosition + 4),
                          RF32(p + pt::kPosition + 8));
  // Offsets 0, 20 and 40 are the matrix diagonal, so this sets a uniform scale: 0.25 of life left
  // draws at a quarter size. `t` is built anew each step, so the shrinking does not compound.
  if (now < K(kImgOne)) {
    WF32(t + 40, now);
    WF32(t + 20, now);
    WF32(t + 0, now);
  }
  // The product goes to the instance and not back into `m`; otherwise scale and position would
  // feed into the next step's spin.
  math::mtx44_multiply(c, rec + kInstMatrix, m, t);
}

GUEST_FN(80083ABC, 344, effects::particle_behaviour_owned_sprite) {
  const uint32_t p = c->r[3], k = c->r[4];
  const float dt = float(c->f[1][0]);
  if (p == 0 || k == 0) return;
  const uint32_t owner = R32(p + bd::kOwner);
  if (left(p) <= dt || owner == 0 || (R16(owner + 4) & 1) == 0) return end(p);
  const float now = left(p) - dt;
  WF32(p + pt::kLifeLeft, now);
  const float elapsed = RF32(p + pt::kLifeTotal) - now;
  // Height grows in and width shrinks out. At 0.25 elapsed the height is half of kSizeEnd and is
  // full from 0.5 on; with 0.25 left the width is a quarter of kSizeStart.
  const float grow = elapsed < K(kImgHalf) ? elapsed * K(kImgTwo) : K(kImgOne);
  const float shrink = now < K(kImgOne) ? now : K(kImgOne);
  sprite_step(c, p, k, RF32(k + pk::kSizeStart) * shrink, RF32(k + pk::kSizeEnd) * grow,
              Lift::kDown, 1, blk::kEffectListSecond);
}

GUEST_FN(80083C14, 796, effects::particle_behaviour_projectile) {
  const uint32_t p = c->r[3], k = c->r[4];
  const float dt = float(c->f[1][0]);
  if (p == 0 || k == 0) return;
  if (left(p) <= dt) return end(p);
  WF32(p + pt::kLifeLeft, left(p) - dt);
  GuestFrame fr(c, 2 * kVec);
  const uint32_t p0 = fr.at(), q = fr.at(kVec);
  const uint32_t pos = p + pt::kPosition, vel = p + pt::kVelocity;
  // The old position is kept because the pick tests the stretch from it to the new one, not just
  // the end point.
  sys::memcpy_flush(c, p0, pos, kVec);
  for (uint32_t i = 0; i < 3; ++i) WF32(pos + 4 * i, RF32(pos + 4 * i) + RF32(vel + 4 * i) * dt);
  math::vec3_scale(c, vel, vel, double(RF32(p + pt::kDrag)));
  if (pools::candidate_position_pick(c, p0, pos, 0x3F, 0x100) == 0)
    return sprite_step(c, p, k, RF32(k + pk::kSizeStart), RF32(k + pk::kSizeEnd), Lift::kNone, 0,
                       blk::kEffectListSecond);
  // A hit: three particles from the hit point pushed out along the surface vector, each one
  // drifting on from the one before.
  namespace ce = pools::candidate_entry;
  // The hit point and surface vector come from the shared candidate list the pick has just used,
  // so read them before anything else runs a pick.
  math::vec3_scale(c, q, pools::kCandidateList + ce::kSecond, double(K(kImgSparkleSize)));
  math::vec3_add(c, q, q, pools::kCandidateList + ce::kPoint);
  for (int32_t i = 0; i < 3; ++i) {
    for (uint32_t axis = 0; axis < 3; ++axis) {
      const float r = draw(c, 0x7FFF);
      WF32(q + 4 * axis,
           RF32(q + 4 * axis) + ((K(kImgRandScale) * r) - K(kImgHalf)) * K(kImgSteadyStretch));
    }
    // The loop spawns kinds 13, 14 and 15, one each. The projectile itself is not drawn on the
    // step that hits.
    particle_spawn(c, 13 + i, 0, q, kRestVector, 0, 0, K(kImgParticleDead));
  }
  play::player_event_hub(c, R8(p + bd::kPlayer), 1, 0);
  end(p);
}

GUEST_FN(80083F30, 452, effects::particle_behaviour_pulse_sprite) {
  const uint32_t p = c->r[3], k = c->r[4];
  const int8_t mode = int8_t(c->r[5]);
  const float dt = float(c->f[1][0]);
  if (p == 0 || k == 0) return;
  if (left(p) <= dt) return end(p);
  const float now = left(p) - dt;
  WF32(p + pt::kLifeLeft, now);
  const float total = RF32(p + pt::kLifeTotal), elapsed = total - now;
  // The factor falls from 2 at birth to 1 at half life: with a total of 4 and 1 elapsed it is 2 -
  // 2 * 1 / 4 = 1.5.
  float f =
      elapsed <= K(kImgHalf) * total ? K(kImgTwo) - (K(kImgTwo) * elapsed) / total : K(kImgOne);
  // The fade multiplies the settling factor, so the two overlap in short lives: total 1 with 0.75
  // left gives 0.75 * 1.5 = 1.125.
  if (now < K(kImgOne)) f = now * f;
  // A frozen update draws no random number, so the size holds still.
  if (mode == 0) {
    const float r = draw(c, 0x7FFF);
    f = f * (K(kImgRampLow) + (K(kImgRandScale) * r) * K(kImgHalf));
  }
  sprite_step(c, p, k, RF32(k + pk::kSizeStart) * f, RF32(k + pk::kSizeEnd) * f, Lift::kNone,
              R32(p + pt::kKind) == 13 ? 0 : 1, blk::kEffectListSecond);
}

GUEST_FN(800840F4, 628, effects::particle_behaviour_stretch_sprite) {
  const uint32_t p = c->r[3], k = c->r[4];
  const int8_t mode = int8_t(c->r[5]);
  const float dt = float(c->f[1][0]);
  if (p == 0 || k == 0) return;
  if (left(p) <= dt) {
    end(p);
    // The low random bit decides, so about half of the endings leave a kind 20 particle with an
    // upward velocity. Eviction and reset reach this as well.
    if (crt::rand(c) & 1) {
      GuestFrame fr(c, kVec);
      WF32(fr.at(0), K(kImgParticleDead));
      WF32(fr.at(4), K(kImgHalf));
      WF32(fr.at(8), K(kImgParticleDead));
      particle_spawn(c, 20, R8(p + pt::kScreenMode), p + pt::kPosition, fr.at(), 0, 0,
                     K(kImgParticleDead));
    }
    return;
  }
  const float now = left(p) - dt;
  WF32(p + pt::kLifeLeft, now);
  const uint32_t kind = R32(p + pt::kKind);
  // The sizes and image come from the table entry of the particle's own kind; `k` serves just for
  // the null test.
  const uint32_t rec = kParticleKindTable + pk::kSize * kind;
  float a, b;
  if (now >= K(kImgHalf)) {
    float v;
    if (mode == 0) {
      const float r = draw(c, 0x7FFF);
      v = (K(kImgRandScale) * r) * K(kImgSparkleSize);
    } else {
      v = K(kImgSteadyStretch);
    }
    // One factor scales both sizes, so the flicker keeps the sprite's proportions.
    const float g = v + K(kImgRampHigh);
    a = (RF32(rec + pk::kSizeStart) * K(kImgHalf)) * g;
    b = RF32(rec + pk::kSizeEnd) * g;
  } else {
    // Over the last half unit the width runs from half of kSizeStart down to nothing, while the
    // height gains half of kSizeEnd.
    a = RF32(rec + pk::kSizeStart) * now;
    b = RF32(rec + pk::kSizeEnd) * (K(kImgSpeedFadeSlope) - now);
  }
  sprite_step(c, p, rec, a, b, Lift::kUp, kind == 17 || kind == 19 ? 1 : 0,
              R8(p + bd::kFirstList) != 0 ? blk::kEffectListFirst : blk::kEffectListSecond);
}

GUEST_FN(80084368, 764, effects::particle_behaviour_bouncing_sprite) {
  const uint32_t p = c->r[3], k = c->r[4];
  const float dt = float(c->f[1][0]);
  if (p == 0 || k == 0) return;
  const float own_ground = RF32(p + bd::kOwnGround);
  if (left(p) <= dt) return end(p);
  const float now = left(p) - dt;
  WF32(p + pt::kLifeLeft, now);
  GuestFrame fr(c, 2 * kVec);
  const uint32_t p0 = fr.at(), step = fr.at(kVec), vel = p + pt::kVelocity;
  sys::memcpy_flush(c, p0, p + pt::kPosition, kVec);
  fall(c, p, step, dt);
  // Particles with a screen mode other than 0 fall without any ground test.
  if (R8(p + pt::kScreenMode) == 0) {
    const float bounce = RF32(p + pt::kBounce);
    // The global level is tested first and wins when one step crosses both: with own level 3 and
    // ground 0, a fall from 4 to -1 bounces off 0 and ends at y 1.
    if (int8_t(particle_ground_bounce(c, p, p0, 0, 0, ground())) == 0) {
      if (int8_t(particle_ground_bounce(c, p, p0, 0, 0, own_ground)) != 0) {
        // The own level works once: it is replaced by the global one, so the particle then falls
        // past it. kSpriteBounced stays 0, so the first global hit scatters again and later ones
        // just lose speed.
        WF32(p + bd::kOwnGround, ground());
        scatter(c, vel, bounce * math::vec3_length(c, vel));
      }
    } else if (R8(p + bd::kSpriteBounced) == 0) {
      W8(p + bd::kSpriteBounced, 1);
      scatter(c, vel, bounce * math::vec3_length(c, vel));
    } else {
      math::vec3_scale(c, vel, vel, double(bounce));
    }
  }
  // Both sides use kSizeEnd, giving a square that shrinks evenly over the last unit of life.
  float size = RF32(k + pk::kSizeEnd);
  if (now < K(kImgOne)) size = size * now;
  sprite_step(c, p, k, size, size, Lift::kNone, 0, blk::kEffectListSecond);
}

GUEST_FN(80084664, 420, effects::particle_behaviour_burst_fuse) {
  const uint32_t p = c->r[3];
  const float dt = float(c->f[1][0]);
  if (p == 0) return;
  if (!(left(p) <= dt)) {
    WF32(p + pt::kLifeLeft, left(p) - dt);
    return;
  }
  GuestFrame fr(c, kVec);
  const uint32_t q = fr.at(), vel = p + pt::kVelocity;
  // The mode is passed on to all four spawns, and `q` has to match it: the plain position for mode
  // 0, the point from particle_screen_point otherwise.
  const uint8_t mode = R8(p + pt::kScreenMode);
  if (mode == 0) {
    sys::memcpy_flush(c, q, p + pt::kPosition, kVec);
  } else {
    particle_screen_point(p, q);
  }
  // The fuse is ended before the burst is spawned. `mode` and `q` are already copied, but `vel`
  // still points into the particle and is read by the cone spawns.
  end(p);
  const float zero = K(kImgParticleDead);
  particle_spawn_cone(c, 46, mode, q, vel, 8, K(kImgBurstConeSpeed), zero, K(kImgBurstConeAngle));
  particle_spawn(c, 47, mode, q, kRestVector, 0, 0, zero);
  particle_spawn_cone(c, 48, mode, q, vel, 4, K(kImgRampHigh), zero, K(kImgReaimAngle));
  particle_spawn_cone(c, 49, mode, q, vel, 3, K(kImgRampHigh), zero, K(kImgReaimAngle));
}
