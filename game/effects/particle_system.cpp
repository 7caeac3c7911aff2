// The particle system (0x8008104C-0x80082D93): the block's life cycle and the kind images of the
// setting, the hit, trail and colour routines of the update, the per-frame update, the draw and
// configure hooks of the effect lists, the saved copy of the pool, the slot ring and the spawn
// routine.
//
// Single precision throughout, each operation rounded on its own in the order the game takes it.
#include "game/effects/particle_system.h"

#include "game/definitions/spawner.h"
#include "game/draw2d/effect_lists.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/candidates.h"
#include "game/system/memory.h"
#include "game/system/resource_sets.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"
#include "runtime/guest_block.h"
#include "sdk/crt/crt.h"

using namespace effects;

// Runs a fixed pool of particle slots inside one heap block. Spawning takes a slot from a ring and
// fills it from the record of its kind; the update ages, moves and collides each live slot, then
// adds it as a sprite to an effect list for the draw hooks. A slot is in use while its remaining
// life differs from the dead value, so storing that value ends a particle. The setting word picks
// images and colours and holds back some effects. Init must come first, and a saved pool has to be
// restored before it can be saved again.
void f_8008580C(Ctx* c);  // draw2d::effect_chain_update's body

namespace {
namespace blk = particle_system_block;
namespace pt = particle;
namespace pk = particle_kind;

constexpr uint32_t kVec = math::vec3::kSize;
constexpr uint32_t kMtx = math::mtx44::kSize;
constexpr uint32_t kSettingWord = flow::kGameSettings + flow::game_settings::kProgress;

inline uint32_t block() { return R32(kParticleSystemBlock); }
inline uint32_t slot_addr(uint32_t b, uint32_t i) { return b + blk::kPool + pt::kSize * i; }
inline uint32_t kind_addr(uint32_t kind) { return kParticleKindTable + pk::kSize * kind; }
// The update and the reset compare lives with this value for equality, so code that ends a
// particle has to store exactly this value.
inline float dead() { return K(kImgParticleDead); }

// A signed integer as the game turns it into a float: a double from the high word 0x43300000
// and the value with its sign bit flipped, less the bias double, rounded to single.
float int_float(int32_t v) {
  // A double holds any 32-bit integer exactly, so the only rounding is in the final cast to float.
  const double d =
      std::bit_cast<double>((uint64_t(0x43300000u) << 32) | (uint32_t(v) ^ (1u << 31)));
  return float(d - RF64(kImgIntBias));
}
// One rand() draw masked and turned into a float.
float draw(Ctx* c, uint32_t mask) { return int_float(int32_t(uint32_t(crt::rand(c)) & mask)); }

// math::vec3_scale from the update's loop: while its slot holds the stand-in's registration,
// the body runs here in place (inlined), with the registers left as the call leaves them
// (r3, r4, f1 in both lanes, lr); anything else at the address is called as usual.
[[gnu::always_inline]] inline void scale(Ctx* c, uint32_t out, uint32_t v, float s) {
  if (__builtin_expect(fn_resolve(math::vec3_scale) != &hle_adapt<math::vec3_scale_body>, 0))
    return math::vec3_scale(c, out, v, s);
  c->r[3] = out;
  c->r[4] = v;
  c->f[1][0] = c->f[1][1] = double(s);
  c->lr = c->pc;
  math::vec3_scale_body(out, v, double(s));
}

// draw2d::effect_chain_update from the update's loop: while its slot holds its registration the
// body is called directly, the context as the call leaves it (arguments in r3-r6, lr the
// caller, c->pc naming it while it runs); anything else at the address is called as usual.
[[gnu::always_inline]] inline int32_t chain_update(Ctx* c, uint32_t list, uint32_t sprite,
                                                   uint32_t screen, uint32_t clip) {
  if (__builtin_expect(fn_resolve(draw2d::effect_chain_update) != &f_8008580C, 0))
    return draw2d::effect_chain_update(c, list, sprite, screen, clip);
  c->r[3] = list;
  c->r[4] = sprite;
  c->r[5] = screen;
  c->r[6] = clip;
  c->lr = c->pc;
  // lr has to be taken before pc changes, and pc put back afterwards, or the next call made from
  // the loop would record the wrong caller.
  const uint32_t saved = c->pc;
  c->pc = draw2d::effect_chain_update;
  f_8008580C(c);
  c->pc = saved;
  return int32_t(c->r[3]);
}

// The id of stage list min(n, count) - 1 for a screen mode or draw selector n (1 or more). With
// no stage list in use (count 0) that is the byte before the stage lists: the world list.
int8_t stage_list(uint32_t b, uint8_t n) {
  static_assert(blk::kEffectListSecond + 1 == blk::kStageEffectLists);
  const uint8_t count = R8(b + blk::kStageEffectListCount);
  // With a count of 2, n = 1 reads entry 0 and n = 5 reads entry 1: modes above the count share
  // the last list.
  return RS8(b + blk::kStageEffectLists + (n <= count ? n : count) - 1);
}

// The images of the setting-dependent kinds: the first set for a setting above 0.
void set_kind_images(bool first_set) {
  const uint8_t a = first_set ? 3 : 11, b = first_set ? 4 : 12, d = first_set ? 0x22 : 0x32;
  // The update reads the image from the kind record each time it builds a sprite, so a change here
  // also shows on particles already in flight.
  W8(kind_addr(10) + pk::kImage, a);
  W8(kind_addr(21) + pk::kImage, a);
  W8(kind_addr(11) + pk::kImage, b);
  W8(kind_addr(22) + pk::kImage, b);
  W8(kind_addr(48) + pk::kImage, d);
  W8(kind_addr(49) + pk::kImage, d);
}
void apply_setting() { set_kind_images(int32_t(R32(kSettingWord)) > 0); }

// The reset-time call of a kind's behaviour: only for kinds without a built-in movement mode.
void reset_behaviour(Ctx* c, uint32_t p) {
  const uint32_t k = kind_addr(R32(p + pt::kKind));
  const uint32_t fn = R32(k + pk::kBehaviour);
  if (int32_t(R32(k + pk::kBehaviourMode)) != 0 || fn == 0) return;
  // The arguments match the update's call, with 0 for the frozen flag. The whole remaining life is
  // passed as the frame time, so the routine can see its particle's time run out at once.
  call<void>(c, fn, p, k, 0u, RF32(p + pt::kLifeLeft));
}

// Brings a saved copy back: reset, the records copied back with the ring index, the copy freed.
void restore_saved(Ctx* c, uint32_t saved) {
  // The reset comes first so that the behaviour routines of the present particles are called
  // before their records are overwritten.
  particle_system_reset(c);
  if (const uint32_t b = block(); b != 0) {
    sys::memcpy_flush(c, b + blk::kPool, saved, blk::kPoolSize);
    W32(b + blk::kRingIndex, R32(kSavedRingIndex));
  }
  // The buffer is freed even when there is no block to copy into, and clearing the word lets a new
  // save go ahead.
  sys::mem_free(c, saved, blk::kHeap);
  W32(kSavedPoolBuffer, 0);
}
}  // namespace

// A screen-mode particle's position back in screen terms (x and y in view pixels, z a depth
// fraction): the inverse of the spawn's mapping, written to `out`.
void effects::particle_screen_point(uint32_t p, uint32_t out) {
  const float w = K(flow::kViewWidth), h = K(flow::kViewHeight);
  const float v8 = K(draw2d::kEffectProjection + draw2d::effect_projection::kAspectScaled);
  const float v12 = K(draw2d::kEffectProjection + draw2d::effect_projection::kFovTan);
  const float x = RF32(p + pt::kPosition), y = RF32(p + pt::kPosition + 4);
  const float z = RF32(p + pt::kPosition + 8), half = K(kImgHalf);
  // The spawn maps x to ((2x - w) / w) * z * v8. With w = 640, x = 480 becomes 0.5 * z * v8;
  // dividing that out here gives 320, and half of 640 + 320 is 480 again. The stored z is a
  // divisor, so it must not be 0.
  WF32(out, half * (w + (x * w) / (z * v8)));
  WF32(out + 4, h - half * (h + (y * h) / (z * v12)));
  WF32(out + 8, (z - half) / K(kImgScreenDepth));
}

GUEST_FN(8008104C, 440, effects::particle_system_init) {
  if (block() != 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t b = sys::mem_alloc(c, blk::kSize, blk::kHeap);
  // The word is set before the rest of the setup because effect_lists_configure looks the block up
  // through it.
  W32(kParticleSystemBlock, b);
  if (b == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  crt::memset(c, b, 0, blk::kSize);
  const int32_t first = draw2d::effect_list_create(c, kImgParticleTextureName, 2, 1, 256, 64);
  W8(b + blk::kEffectListFirst, uint8_t(first));
  const int32_t second = draw2d::effect_list_create(c, kImgParticleTextureName, 2, 1, 1024, 256);
  W8(b + blk::kEffectListSecond, uint8_t(second));
  // Only a setting of 0 or less rewrites the images here; for a positive one the kind table is
  // left as it stands until a reset or an explicit apply.
  if (int32_t(R32(kSettingWord)) <= 0) set_kind_images(false);
  // The memset left zeros, which would read as list id 0 in use. Marking the entries empty first
  // makes the configure call create lists instead of destroying list 0.
  for (uint32_t i = 0; i < blk::kStageListSlots; ++i)
    W8(b + blk::kStageEffectLists + i, blk::kNoStageList);
  effect_lists_configure(c, 1);
  mesh::mesh_kind_set_build(c, K(kImgMeshKindBase), K(kImgMeshKindStep));
  for (uint32_t i = 0; i < blk::kSlots; ++i) {
    W32(b + blk::kInstanceRecords + blk::kInstanceRecordSize * i, blk::kInstanceIdle);
    irq_check(c);
  }
  c->r[3] = 1;
}

GUEST_FN(80081204, 220, effects::particle_kinds_apply_setting) { apply_setting(); }

GUEST_FN(800812E0, 452, effects::particle_system_reset) {
  const uint32_t b = block();
  if (b == 0) {
    c->r[3] = 0;
    return;
  }
  for (uint32_t i = 0; i < blk::kSlots; ++i) {
    W32(b + blk::kInstanceRecords + blk::kInstanceRecordSize * i, blk::kInstanceIdle);
    const uint32_t p = slot_addr(b, i);
    // These calls must precede the memset below, which wipes the kind and the remaining life that
    // they are given.
    if (!(RF32(p + pt::kLifeLeft) == dead())) reset_behaviour(c, p);
    irq_check(c);
  }
  crt::memset(c, b + blk::kPool, 0, blk::kPoolSize);
  apply_setting();
  c->r[3] = 1;
}

GUEST_FN(800814A4, 284, effects::particle_system_release) {
  const uint32_t saved = R32(kSavedPoolBuffer);
  // Bringing the saved particles back first lets the reset that follows call their behaviour
  // routines too, and it frees the buffer.
  if (saved != 0) restore_saved(c, saved);
  particle_system_reset(c);
  mesh::mesh_kind_set_release(c);
  const uint32_t b = block();
  if (b == 0) return;
  // A first or second list with id 0 stays (its byte reads as none); the stage lists go unless
  // their byte is 0xFF.
  if (const uint8_t id = R8(b + blk::kEffectListFirst); id != 0) draw2d::effect_list_destroy(c, id);
  if (const uint8_t id = R8(b + blk::kEffectListSecond); id != 0)
    draw2d::effect_list_destroy(c, id);
  for (uint32_t i = 0; i < blk::kStageListSlots; ++i) {
    const int8_t id = int8_t(R8(b + blk::kStageEffectLists + i));
    if (id != -1) draw2d::effect_list_destroy(c, uint32_t(int32_t(id)));
  }
  // The lists are destroyed before this point because their ids are stored in the block.
  sys::mem_free(c, b, blk::kHeap);
  W32(kParticleSystemBlock, 0);
}

GUEST_FN(800815C0, 324, effects::particle_hit_spawn) {
  const uint32_t p = c->r[3], point = c->r[4], normal = c->r[5];
  const int32_t object = int32_t(c->r[6]);
  if (p == 0 || point == 0 || normal == 0) return;
  const int32_t setting = int32_t(R32(kSettingWord));
  // Settings 1 and 2 spawn nothing. Setting 0 uses list 3 for kinds 42 and 43 and list 4 for other
  // kinds; the remaining settings keep list 1.
  int32_t list = 1;
  if (setting == 1 || setting == 2) return;
  if (setting == 0) {
    const uint32_t kind = R32(p + pt::kKind);
    list = kind == 42 || kind == 43 ? 3 : 4;
  }
  const float r = draw(c, 0x7FFF);
  const float scale = (K(kImgHalf) + r * K(kImgRandScale)) * K(kImgHitScale);
  uint32_t owner = 0;
  // A negative index means that nothing in particular was hit, as after a ground bounce. An index
  // past the element count also leaves the owner at 0.
  if (object >= 0) {
    // Without a session or its object list there is nothing to attach to.
    namespace rs = sys::resource_set;
    const uint32_t state = R32(play::kSessionState);
    const uint32_t objects = state ? R32(state + play::session_state::kResourceSet) : 0;
    if (objects != 0 && object < RS32(objects + rs::kElementCount))
      owner = R32(objects + rs::kElements) + sys::scene_node::kSize * uint32_t(object);
  }
  defs::spawner_spawn_alt(c, list, point, normal, 0, owner, 168, scale, dead(), K(kImgHitLifetime));
}

GUEST_FN(80081704, 668, effects::particle_trail_spawn) {
  const uint32_t p = c->r[3];
  if (p == 0) return;
  // The counter cycles through 0 to 3 and only odd values throw: 1 gives kind 22 and 3 gives kind
  // 21. Every second call therefore leaves a particle, with the two kinds alternating.
  const uint8_t n = uint8_t((R8(p + pt::kTrailCounter) + 1) & 3);
  W8(p + pt::kTrailCounter, n);
  if ((n & 1) == 0) return;
  const int32_t kind = n == 1 ? 22 : 21;
  GuestFrame fr(c, 2 * kVec + kMtx);
  const uint32_t d = fr.at(0), screen = fr.at(kVec), m = fr.at(2 * kVec);
  math::vec3_scale(c, d, p + pt::kVelocity, K(kImgMinusOne));
  math::vec3_normalize(c, d);
  math::mtx44_turn_toward(c, m, 0, math::kImgUnitY, d, 1);
  // The backward direction is already held in the matrix, so d can be reused for a random
  // direction around +y, which the matrix then turns to point behind the particle.
  math::vec3_random_direction(c, d, K(kImgSparkleSize));
  math::mtx44_transform_point(c, d, d, m);
  const float r = draw(c, 0x7FFF);
  math::vec3_scale(c, d, d, K(kImgTrailSpeed) + (r * K(kImgRandScale)) * K(kImgHalf));
  float t = RF32(kind_addr(uint32_t(kind)) + pk::kLifeDefault);
  const float left = RF32(p + pt::kLifeLeft);
  // The trail's base life is capped at what its parent has left; the random factor is applied
  // after the cap.
  if (left < t) t = left;
  const float r2 = draw(c, 0x7FFF);
  t = t * (K(kImgRampLow) + (r2 * K(kImgRandScale)) * K(kImgHalf));
  const uint8_t mode = R8(p + pt::kScreenMode);
  if (mode == 0) {
    particle_spawn(c, kind, 0, p + pt::kPosition, d, 0, 0, t);
    return;
  }
  // The stored position is already mapped from the screen, and particle_spawn maps screen points
  // again. Without this step back the mapping would be applied twice.
  particle_screen_point(p, screen);
  particle_spawn(c, kind, mode, screen, d, 0, 0, t);
}

GUEST_FN(800819A0, 412, effects::particle_colour_ramp) {
  const uint32_t p = c->r[3];
  if (p == 0) return;
  const float q = RF32(p + pt::kLifeLeft) / RF32(p + pt::kLifeTotal);
  // Masking wraps instead of clamping: a result of 256 would become 0, so the ramp constants must
  // keep each channel within 0 to 255.
  auto nearest = [c](float v) { return uint32_t(fctiw(c, v, false)) & 0xFF; };
  uint32_t colour = 0;
  if (q > K(kImgRampHigh)) {
    // With a setting of 0 or less, the step at the end turns this into 0xFFF095F6: red FF becomes
    // F0, and green F6 and blue 95 change places.
    colour = 0xFFFFF695u;
  } else if (q > K(kImgRampLow)) {
    const float t = q - K(kImgRampLow);
    const uint32_t red = nearest(K(kImgRampRed) + K(kImgRampRedSlope) * t);
    const uint32_t green = nearest(K(kImgRampGreen) + K(kImgRampGreenSlope) * t);
    const uint32_t blue = nearest(K(kImgRampBlue) + K(kImgRampBlueSlope) * t);
    colour = 0xFF000000u | red << 16 | green << 8 | blue;
  } else if (q > dead()) {
    // At the lower threshold u is 1 and the colour channels equal the middle band's base values,
    // so the colour does not jump between bands. Below it, all channels and the alpha fall in
    // proportion to the life left.
    const float u = q / K(kImgRampLow);
    const uint32_t red = nearest(K(kImgRampRed) * u);
    const uint32_t green = nearest(K(kImgRampGreen) * u);
    const uint32_t blue = nearest(K(kImgRampBlue) * u);
    const uint32_t alpha = nearest(K(kImgByteMax) * u);
    colour = math::colour_premultiply(c, uint8_t(alpha), red << 16 | green << 8 | blue);
  }
  // The other setting: red's low nibble cleared, green and blue exchanged.
  if (int32_t(R32(kSettingWord)) <= 0)
    colour = (colour & 0xFFF00000u) | (colour & 0xFF) << 8 | ((colour >> 8) & 0xFF);
  W32(p + pt::kColour, colour);
}

namespace {
// The update's frame: the old position, the scaled step, the hit point and normal, the
// collision word, the sprite record and the re-aim matrix.
struct UpdateFrame {
  // The size has to match the offsets handed out in particle_system_update: four vectors, one
  // word, a 32-byte sprite and a matrix.
  static constexpr uint32_t kSize = 4 * kVec + 4 + 32 + kMtx;
  uint32_t old, step, hit, normal, word, sprite, m;
};

// One slot of the update. With PlainMem the pool and the frame are plain memory (the kind
// record is checked here).
template <class M>
[[gnu::always_inline]] inline void update_slot(Ctx* c, uint32_t b, uint32_t i, int8_t frozen,
                                               float free_at, float dt, const UpdateFrame& fr) {
  namespace sp = draw2d::effect_sprite;
  const uint32_t old = fr.old, step = fr.step, hit = fr.hit, normal = fr.normal, word = fr.word;
  const uint32_t sprite = fr.sprite, m = fr.m;
  const uint32_t p = slot_addr(b, i);
  if (M::rf(p + pt::kLifeLeft) == free_at) return;
  const uint32_t k = kind_addr(M::r32(p + pt::kKind));
  if constexpr (M::kPlain) {
    // The kind record's address depends on the slot, so it is tested per slot. Nothing has been
    // written yet, so starting this slot over with checked access repeats no work.
    if (__builtin_expect(!plain_range(k, pk::kSize), 0))
      return update_slot<CheckedMem>(c, b, i, frozen, free_at, dt, fr);
  }
  // A behaviour routine replaces everything below, so ageing, movement and the sprite of such a
  // particle are left to it.
  if (const uint32_t fn = M::r32(k + pk::kBehaviour); fn != 0) {
    call<void>(c, fn, p, k, uint32_t(int32_t(frozen)), dt);
    return;
  }
  const uint16_t flags = M::r16(k + pk::kUpdateFlags);
  const uint32_t pos = p + pt::kPosition, vel = p + pt::kVelocity;
  // While frozen, a particle skips ageing and movement but still reaches the sprite part, so it
  // stays visible in place.
  if (!frozen) {
    const float life = M::rf(p + pt::kLifeLeft);
    // A particle whose life ends within this frame is freed before any movement and gets no
    // sprite.
    if (dt >= life) {
      M::wf(p + pt::kLifeLeft, free_at);
      return;
    }
    M::wf(p + pt::kLifeLeft, life - dt);
    // Kept before the move because the ground bounce is given both the old and the new position.
    if (!(M::kPlain && plain_copy12(old, pos))) mem_copy(old, pos, kVec);
    // With flag 0x1000 the speed follows the share of life left, measured after this frame's
    // ageing. The factor shapes this step only and is not stored in the velocity.
    const float s = flags & 0x1000
                        ? K(kImgSpeedFadeBase) + K(kImgSpeedFadeSlope) * (M::rf(p + pt::kLifeLeft) /
                                                                          M::rf(p + pt::kLifeTotal))
                        : K(kImgOne);
    scale(c, step, vel, dt * s);
    math::vec3_add(c, pos, pos, step);
    // Gravity is added after the move, so it first affects the position on the next update.
    if (flags & 0x0010) M::wf(vel + 4, M::rf(vel + 4) + K(kImgGravity) * dt);
    // Drag is applied once per update, not per unit of time: a drag of 0.9 leaves 0.81 of the
    // speed after two updates, whatever dt is. The rotation below advances per update as well.
    scale(c, vel, vel, M::rf(p + pt::kDrag));
    M::wf(p + pt::kRotation, M::rf(p + pt::kRotation) + M::rf(p + pt::kRotationSpeed));
    if (flags & 0x0200) particle_trail_spawn(c, p);
    uint8_t hit_flag = 0;
    // Jitter and collisions apply only to world particles; screen-mode ones just follow their
    // velocity.
    if (M::r8(p + pt::kScreenMode) == 0) {
      switch (int32_t(M::r32(k + pk::kBehaviourMode))) {
        case 2:
          for (uint32_t axis = 0; axis < 3; ++axis) {
            const float r = draw(c, 0x7FFF) * K(kImgRandScale);
            // The vertical axis has a range of its own. One rand call is made per axis, in the
            // order x, y, z.
            const float add = axis == 1 ? r * K(kImgJitterScaleY) - K(kImgJitterScale)
                                        : r * K(kImgJitterScale) - K(kImgJitterOffset);
            M::wf(vel + 4 * axis, M::rf(vel + 4 * axis) + add);
          }
          break;
        case 3:
          hit_flag = uint8_t(particle_ground_bounce(
              c, p, old, hit, normal, K(flow::kGameRecord + flow::game_record::kFloorHeight)));
          // The ground is not an object, so the word is set to -1, which particle_hit_spawn reads
          // as no owner.
          M::w32(word, 0xFFFFFFFFu);
          break;
        case 4:
          hit_flag = uint8_t(particle_scene_collide(c, p, hit, normal, word));
          break;
        default:
          break;
      }
    }
    if (hit_flag != 0) {
      math::vec3_scale(c, vel, vel, M::rf(p + pt::kBounce));
      if (flags & 0x0020) particle_hit_spawn(c, p, hit, normal, int32_t(M::r32(word)));
      // The hit effect above has already been thrown, so a particle that ends on contact still
      // leaves its mark.
      if (flags & 0x0040) {
        M::wf(p + pt::kLifeLeft, free_at);
        return;
      }
      // The mark limits this to the first hit; later hits only scale the velocity by the bounce.
      if ((flags & 0x0100) && M::r8(p + pt::kReaimed) == 0) {
        M::w8(p + pt::kReaimed, 1);
        // The length is taken before the velocity is overwritten with a random direction around
        // the hit normal. It already includes the bounce loss.
        const float length = math::vec3_length(c, vel);
        const float r = draw(c, 0xFF);
        const float speed = length * (K(kImgHalf) + K(kImgReaimSpeedSlope) * r);
        math::mtx44_turn_toward(c, m, 0, math::kImgUnitY, normal, 1);
        math::vec3_random_direction(c, vel, K(kImgReaimAngle));
        math::mtx44_transform_point(c, vel, vel, m);
        math::vec3_scale(c, vel, vel, speed);
      }
    }
  }
  // The sprite.
  M::w8(sprite + sp::kAdditive, flags & 1);
  if (flags & 0x0800) {
    particle_colour_ramp(c, p);
  } else if (flags & 0x2000) {
    const uint32_t v = crt::__cvt_fp2unsigned(
        c, (K(kImgByteMax) * M::rf(p + pt::kLifeLeft)) / M::rf(p + pt::kLifeTotal));
    // The two steps copy the byte into all four channels: 0x80 becomes 0x8080 and then 0x80808080,
    // so the alpha fades together with the colour.
    uint32_t colour = v;
    colour = colour | colour * 256;
    colour = colour | colour * 65536;
    M::w32(p + pt::kColour, colour);
  }
  M::w32(sprite + sp::kColour, M::r32(p + pt::kColour));
  M::wf(sprite + sp::kAngle, M::rf(p + pt::kRotation));
  float size_a, size_b;
  // The tests are ordered so that rand is called only for moving particles with flag 0x0400. One
  // time in 16 on average, cell 27 at a fixed size stands in for the normal image.
  if (!frozen && (flags & 0x0400) && (crt::rand(c) & 15) == 0) {
    size_a = size_b = K(kImgSparkleSize);
    M::w8(sprite + sp::kCell, 27);
    M::w8(sprite + sp::kCellsW, 1);
    M::w8(sprite + sp::kCellsH, 1);
  } else {
    size_a = M::rf(p + pt::kSizeStart) * M::rf(p + pt::kSizeScale);
    size_b = M::rf(p + pt::kSizeEnd) * M::rf(p + pt::kSizeScale2);
    M::w8(sprite + sp::kCell, M::r8(k + pk::kImage));
    M::w8(sprite + sp::kCellsW, M::r8(k + pk::kDrawBytes));
    M::w8(sprite + sp::kCellsH, M::r8(k + pk::kDrawBytes + 1));
  }
  if (!plain_copy12(sprite + sp::kX, pos)) mem_copy(sprite + sp::kX, pos, kVec);
  const float left = M::rf(p + pt::kLifeLeft);
  // The remaining life itself is the factor. With a limit of 1, a particle with 0.25 left is drawn
  // at a quarter of its size, and there is no jump at the limit.
  if ((flags & 0x0002) && left < K(kImgOne)) {
    size_a = size_a * left;
    size_b = size_b * left;
  }
  const float age = M::rf(p + pt::kLifeTotal) - left;
  if (flags & 0x0004) {
    // With constants of 0.5 and 2, an age of 0.25 gives half size and the growth ends at full
    // size. Flag 0x0008 counts only when 0x0004 is clear, and it scales by age with no upper
    // limit.
    if (age < K(kImgHalf)) {
      const float grow = age * K(kImgTwo);
      size_a = size_a * grow;
      size_b = size_b * grow;
    }
  } else if (flags & 0x0008) {
    size_a = size_a * age;
    size_b = size_b * age;
  }
  M::wf(sprite + sp::kSizeX, size_a);
  M::wf(sprite + sp::kSizeY, size_b);
  const uint8_t mode = M::r8(p + pt::kScreenMode);
  // World particles go to the second list; screen-mode ones go to the stage list of their mode.
  const int8_t list = mode == 0 ? RS8(b + blk::kEffectListSecond) : stage_list(b, mode);
  const int32_t added = chain_update(c, uint32_t(int32_t(list)), sprite, mode != 0 ? 1u : 0u,
                                     flags & 0x0080 ? 0u : 1u);
  // A sprite the list did not take ends its particle, which frees the slot for a later spawn.
  if (added != 1) M::wf(p + pt::kLifeLeft, free_at);
}
}  // namespace

GUEST_FN(80081B3C, 1788, effects::particle_system_update) {
  const uint32_t b = block();
  if (b == 0) return;
  const int8_t frozen = int8_t(c->r[3]);
  const float free_at = dead();
  // The frame time argument is not read while frozen, so behaviour routines then receive the free
  // value as their time.
  const float dt = frozen ? free_at : float(c->f[1][0]);
  GuestFrame frame(c, UpdateFrame::kSize);
  const UpdateFrame fr{
      frame.at(0),        frame.at(kVec),         frame.at(2 * kVec),         frame.at(3 * kVec),
      frame.at(4 * kVec), frame.at(4 * kVec + 4), frame.at(4 * kVec + 4 + 32)};
  const bool plain = plain_range(b, blk::kPoolSize) && plain_range(fr.old, UpdateFrame::kSize);
  // A trail particle spawned during the walk may land in a slot further on, where it is updated in
  // this same pass, or in an earlier one, where it waits for the next.
  for (uint32_t i = 0; i < blk::kSlots; ++i, irq_check(c)) {
    if (__builtin_expect(plain, 1))
      update_slot<PlainMem>(c, b, i, frozen, free_at, dt, fr);
    else
      update_slot<CheckedMem>(c, b, i, frozen, free_at, dt, fr);
  }
}

GUEST_FN(80082238, 56, effects::particle_effects_draw_first) {
  if (const uint32_t b = block(); b != 0)
    draw2d::effect_lists_draw(c, uint32_t(int32_t(RS8(b + blk::kEffectListFirst))));
}

GUEST_FN(80082270, 56, effects::particle_effects_draw_second) {
  if (const uint32_t b = block(); b != 0)
    draw2d::effect_lists_draw(c, uint32_t(int32_t(RS8(b + blk::kEffectListSecond))));
}

GUEST_FN(800822A8, 308, effects::effect_lists_configure) {
  const uint32_t b = block();
  if (b == 0) return;
  uint8_t n = uint8_t(c->r[3]);
  if (n == 0) n = 1;
  if (n > blk::kStageListSlots) n = blk::kStageListSlots;
  // The first n entries end up in use: empty ones below n get a list, lists at or above n go.
  // A failed creation leaves its negative result in the entry, which counts as in use.
  for (uint32_t i = 0; i < blk::kStageListSlots; ++i, irq_check(c)) {
    const uint32_t entry = b + blk::kStageEffectLists + i;
    const int8_t id = RS8(entry);
    // Entries in use below n keep their list, so a repeated call with the same n touches only
    // those still marked empty.
    if (id == -1 && i < n) {
      W8(entry, uint8_t(draw2d::effect_list_create(c, kImgParticleTextureName, 2, 1, 128, 32)));
    } else if (id != -1 && i >= n) {
      draw2d::effect_list_destroy(c, uint32_t(int32_t(id)));
      W8(entry, blk::kNoStageList);
    }
  }
  W8(b + blk::kStageEffectListCount, n);
}

GUEST_FN(800823DC, 200, effects::stage_effects_draw) {
  const uint32_t b = block();
  if (b == 0) return;
  const uint8_t s = uint8_t(c->r[3]);
  const uint8_t n = R8(b + blk::kStageEffectListCount);
  const uint32_t lists = b + blk::kStageEffectLists;
  // Selector 0 draws all the stage lists in use, in order. Any other value draws one, and values
  // above the count fall back to the last.
  if (s == 0) {
    for (int32_t i = 0; i < int32_t(n); ++i, irq_check(c))
      draw2d::effect_lists_draw(c, uint32_t(int32_t(RS8(lists + uint32_t(i)))));
    return;
  }
  draw2d::effect_lists_draw(c, uint32_t(int32_t(stage_list(b, s))));
}

GUEST_FN(800824A4, 144, effects::particle_pool_save) {
  // A second save is refused with -1, because it would overwrite the only pointer to the first
  // copy.
  if (R32(kSavedPoolBuffer) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  // Without a block there are no records to move (the copy would read and clear guest memory
  // from address 0): nothing is saved.
  if (block() == 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t saved = sys::mem_alloc(c, blk::kPoolSize, blk::kHeap);
  W32(kSavedPoolBuffer, saved);
  if (saved == 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t b = block();
  sys::memcpy_flush(c, saved, b + blk::kPool, blk::kPoolSize);
  // The pool is emptied directly, without the behaviour calls that a reset makes, since these
  // particles are set aside and not ended.
  crt::memset(c, b + blk::kPool, 0, blk::kPoolSize);
  W32(kSavedRingIndex, R32(b + blk::kRingIndex));
  c->r[3] = 1;
}

GUEST_FN(80082534, 112, effects::particle_pool_restore) {
  const uint32_t saved = R32(kSavedPoolBuffer);
  if (saved == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  restore_saved(c, saved);
  c->r[3] = 1;
}

GUEST_FN(800825A4, 272, effects::particle_slot_next) {
  // There is no test for a missing block here, so callers must check for one before asking for a
  // slot.
  const uint32_t b = block();
  const uint32_t h = R32(b + blk::kRingIndex);
  // The walk starts after the slot handed out last and stops on returning to it, so that slot is
  // not examined. With 4 slots and h = 2 the order is 3, 0, 1.
  uint32_t s = h + 1 < blk::kSlots ? h + 1 : 0;
  const float free_at = dead();
  // Lives at or above this limit are not considered for replacement. If no slot is free and none
  // falls below it, slot 0 is taken.
  float least = K(kImgSlotWalkLimit);
  uint32_t pick = 0;
  for (; s != h; s = s + 1 < blk::kSlots ? s + 1 : 0) {
    const float life = RF32(slot_addr(b, s) + pt::kLifeLeft);
    // The first free slot ends the search; a life below the dead value also counts as free.
    if (life <= free_at) {
      W32(b + blk::kRingIndex, s);
      c->r[3] = s;
      return;
    }
    if (life < least) {
      least = life;
      pick = s;
    }
    irq_check(c);
  }
  W32(b + blk::kRingIndex, pick);
  // The slot's kind gets its behaviour call before the slot is reused, while the old record is
  // still intact, because the callers clear it afterwards.
  reset_behaviour(c, slot_addr(b, pick));
  c->r[3] = pick;
}

GUEST_FN(800826B4, 1760, effects::particle_spawn) {
  const int32_t kind = int32_t(c->r[3]);
  const uint8_t mode = uint8_t(c->r[4]);
  const uint32_t position = c->r[5], velocity = c->r[6], data = c->r[7];
  const uint8_t length = uint8_t(c->r[8]);
  const float life = float(c->f[1][0]);
  const uint32_t b = block();
  if (b == 0 || kind == 0 || position == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  // The dropped launch still returns 1, so loops that stop on a failure carry on.
  if ((kind == 3 || kind == 4) && !(int32_t(R32(kSettingWord)) > 2)) {
    c->r[3] = 1;
    return;
  }
  const uint32_t p = slot_addr(b, uint32_t(particle_slot_next(c)));
  crt::memset(c, p, 0, pt::kSize);
  const uint32_t k = kind_addr(uint32_t(kind));
  const int32_t behaviour_mode = RS32(k + pk::kBehaviourMode);
  // Data is taken only by kinds with behaviour mode 0. Mode 4 kinds use the space of this choice
  // to record the start point, and data passed for other modes is ignored.
  if (behaviour_mode == 0 && data != 0) {
    if (length > pt::kUserDataSize) {
      c->r[3] = uint32_t(-1);
      return;
    }
    sys::memcpy_flush(c, p + pt::kUserData, data, length);
  } else if (behaviour_mode == 4) {
    sys::memcpy_flush(c, p + pt::kLastTest, position, kVec);
  }
  W32(p + pt::kKind, uint32_t(kind));
  WF32(p + pt::kSizeStart, RF32(k + pk::kSizeStart));
  WF32(p + pt::kSizeEnd, RF32(k + pk::kSizeEnd));
  WF32(p + pt::kSizeScale2, K(kImgOne));
  WF32(p + pt::kSizeScale, K(kImgOne));
  // A life equal to the dead value asks for the kind's default, so it cannot be used to request a
  // particle that ends at once.
  const float total = life == dead() ? RF32(k + pk::kLifeDefault) : life;
  WF32(p + pt::kLifeTotal, total);
  WF32(p + pt::kLifeLeft, total);
  uint32_t colour = 0xFFFFFFFFu;
  // In alpha, red, green, blue order this is a green tint, and the next one is blue. They match
  // the kinds of burst variants 0 and 1.
  if (kind == 42 || kind == 43) colour = 0xFF1FFF1Fu;
  if (kind == 44 || kind == 45) colour = 0xFF1F3FFFu;
  W32(p + pt::kColour, colour);
  WF32(p + pt::kDrag, RF32(k + pk::kDrag));
  WF32(p + pt::kBounce, RF32(k + pk::kBounce));

  if (mode == 0) {
    sys::memcpy_flush(c, p + pt::kPosition, position, kVec);
  } else {
    // From screen terms: x and y in view pixels, z a depth fraction.
    const float x = RF32(position), y = RF32(position + 4), z = RF32(position + 8);
    const float w = K(flow::kViewWidth), h = K(flow::kViewHeight);
    const float v8 = K(draw2d::kEffectProjection + draw2d::effect_projection::kAspectScaled);
    const float v12 = K(draw2d::kEffectProjection + draw2d::effect_projection::kFovTan);
    // x and y are multiplied by this depth so that dividing by it later returns the same screen
    // point. With h = 480, y = 120 gives a factor of 0.5: stored y grows upward while screen y
    // grows downward.
    const float pz = K(kImgHalf) + z * K(kImgScreenDepth);
    WF32(p + pt::kPosition + 8, pz);
    WF32(p + pt::kPosition, ((K(kImgTwo) * x - w) / w) * pz * v8);
    WF32(p + pt::kPosition + 4, v12 * (((h - K(kImgTwo) * y) / h) * pz));
    W8(p + pt::kScreenMode, mode);
  }
  if (velocity == 0) {
    crt::memset(c, p + pt::kVelocity, 0, kVec);
  } else {
    sys::memcpy_flush(c, p + pt::kVelocity, velocity, kVec);
    // Screen velocities count y downward, so the sign changes to agree with the stored position.
    if (mode != 0) WF32(p + pt::kVelocity + 4, RF32(p + pt::kVelocity + 4) * K(kImgMinusOne));
  }

  const uint16_t flags = R16(k + pk::kSpawnFlags);
  // This replaces the kind's drag with one of eight evenly spaced values. The draws from here on
  // follow the order of these tests, so moving a test changes what later draws receive.
  if (flags & 0x0004) WF32(p + pt::kDrag, K(kImgDragBase) + draw(c, 7) * K(kImgDragStep));
  if (flags & 0x0002) {
    const float m = K(kImgHalf) + draw(c, 0x7FFF) * K(kImgRandScale);
    const float t = RF32(p + pt::kLifeTotal) * m;
    // Both fields take the same value, so the share of life left starts at 1 for the fades that
    // divide one by the other.
    WF32(p + pt::kLifeTotal, t);
    WF32(p + pt::kLifeLeft, t);
  }
  if (flags & 0x0001) {
    // One factor scales both sizes, which keeps their proportion.
    const float m = K(kImgHalf) + draw(c, 0x7FFF) * K(kImgRandScale);
    WF32(p + pt::kSizeStart, RF32(p + pt::kSizeStart) * m);
    WF32(p + pt::kSizeEnd, RF32(p + pt::kSizeEnd) * m);
  }
  // Any bit of 0x00F0 gives a random angle and a random spin; 0x0008 is looked at only when none
  // is set, and gives a random angle with a fixed spin. If several are set, the lowest decides.
  if ((flags & 0x00F0) == 0) {
    if (flags & 0x0008) {
      WF32(p + pt::kRotation, (draw(c, 0x7FFF) * K(kImgRandScale)) * K(kImgFullTurn));
      WF32(p + pt::kRotationSpeed, K(kImgSpinBase));
    }
  } else {
    WF32(p + pt::kRotation, K(kImgFullTurn) * (draw(c, 0x7FFF) * K(kImgRandScale)));
    const int32_t r = crt::rand(c) & 0x7FFF;
    const float s = int_float(r) * K(kImgRandScale);
    float speed;
    if (flags & 0x0010) {
      speed = s * K(kImgSpinScale) - K(kImgSpinOffset);
    } else if (flags & 0x0020) {
      speed = s * K(kImgSpinScaleB) + K(kImgSpinBase);
      // The low bit of the same draw also chooses the direction: an even number spins the other
      // way. That is why the raw integer is kept.
      if ((r & 1) == 0) speed = speed * K(kImgMinusOne);
    } else if (flags & 0x0040) {
      speed = (s * K(kImgSpinScale) - K(kImgSpinOffset)) * K(kImgHitScale);
    } else {
      speed = (s * K(kImgSpinScale) - K(kImgSpinOffset)) * K(kImgMeshKindBase);
    }
    WF32(p + pt::kRotationSpeed, speed);
  }
  // This replaces any angle set above but keeps the spin speed. It reads the velocity argument
  // itself, so kinds with this flag need a velocity.
  if (flags & 0x0200) {
    // The sprite turned along the screen direction of the motion.
    GuestFrame fr(c, 3 * kVec);
    const uint32_t a = fr.at(0), e = fr.at(kVec), d = fr.at(2 * kVec);
    const uint32_t to_screen = math::kMainCamera + math::camera_record::kWorldToScreen;
    math::mtx44_project_point(c, a, position, to_screen);
    math::vec3_add(c, e, position, velocity);
    math::mtx44_project_point(c, e, e, to_screen);
    math::vec3_sub(c, d, e, a);
    math::vec3_normalize(c, d);
    // The lookup takes the x component alone, which cannot tell up from down, so the sign of y
    // settles it: directions (0, 1) and (0, -1) get opposite angles.
    float angle = math::trig_arc_lookup(c, RF32(d));
    WF32(p + pt::kRotation, angle);
    if (RF32(d + 4) < dead()) WF32(p + pt::kRotation, angle * K(kImgMinusOne));
  }
  if (flags & 0x0100) {
    // These draws add 0 to 15 steps to the bounce and 0 to 7 to the drag, on top of a drag that
    // flag 0x0004 may already have replaced.
    WF32(p + pt::kBounce, RF32(p + pt::kBounce) + draw(c, 15) * K(kImgStep));
    WF32(p + pt::kDrag, RF32(p + pt::kDrag) + draw(c, 7) * K(kImgStep));
  }
  c->r[3] = 1;
}
