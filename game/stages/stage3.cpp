// Stage 3: the create and destroy jobs, shots and blasts, enemy spawning and flight, the frame
// root and the result rows.
#include "game/stages/stage3.h"

#include <algorithm>
#include <cmath>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace stages;
namespace so = stages::stage3_object;
namespace en = stages::stage3_enemy;
namespace bl = stages::stage3_blast;
namespace sh = stages::stage3_shot;

namespace {
// Zero means no stage object exists. Only stage3_create, stage3_update and stage3_destroy test for
// that; the other stage functions use the result directly, so they may run only while the object
// exists.
uint32_t obj_ptr() { return R32(kStage3Object); }
uint32_t enemy(uint32_t obj, uint32_t i) { return obj + so::kEnemies + i * en::kSize; }
uint32_t blast(uint32_t obj, uint32_t i) { return obj + so::kBlasts + i * bl::kSize; }
uint32_t shot(uint32_t obj, uint32_t i) { return obj + so::kShots + i * sh::kSize; }
int32_t structure_x(uint32_t obj, uint32_t i) { return RS32(obj + so::kStructureX + 4 * i); }
// rand() & 0x7FFF as a fraction.
float fraction(Ctx* c) { return float(crt::rand(c) & 0x7FFF) * K(kImgS3RandScale); }

// Ring search over a table of owner-byte records: from the record after the one taken last,
// the first free one; that last record itself is never taken. Its index, or -1 when full.
int32_t ring_take(Ctx* c, uint32_t base, uint32_t stride, uint32_t ring) {
  // The ring byte holds the index taken last. A cleared ring therefore hands out record 1 first,
  // and after record 63 the search wraps to 0.
  const uint32_t last = R8(ring);
  for (uint32_t k = (last + 1) % kStage3Records; k != last; k = (k + 1) % kStage3Records) {
    // The owner byte is read as signed: 0xFF is -1 and means free, while 0 and 1 are players.
    if (int8_t(R8(base + k * stride)) < 0) {
      // Only the ring position is stored here. The caller must write the owner byte to claim the
      // record, or a later search can hand it out again.
      W8(ring, uint8_t(k));
      return int32_t(k);
    }
    irq_check(c);
  }
  return -1;
}

// A three-float block in the caller's frame.
void put3(uint32_t at, float x, float y, float z) {
  WF32(at, x);
  WF32(at + 4, y);
  WF32(at + 8, z);
}

// The stack words of the quad adds: source height, colour (or grey level) and flag.
void quad_words(const GuestFrame& fr, int32_t sh, uint32_t colour) {
  W32(fr.at(0), uint32_t(sh));
  W32(fr.at(4), colour);
  W32(fr.at(8), 0);
}
}  // namespace

// When the object already exists, or the allocation yields 0, nothing is built and only the
// running flag at the end is set. In the second case stage3_update finds no object and reports the
// stage as over.
GUEST_FN(80065298, 964, stages::stage3_create) {
  if (obj_ptr() == 0) {
    const uint32_t obj = sys::mem_alloc(c, so::kSize, kStage3Category);
    // The pointer is stored before the textures are loaded, which is why stage3_update also tests
    // the ground and sheet handles before it uses the object.
    W32(kStage3Object, obj);
    if (obj != 0) {
      crt::memset(c, obj, 0, so::kSize);
      // The cleared memory already marks the enemies free, because they use a zero flight time for
      // that. Shots and blasts need 0xFF, since an owner byte of 0 would mean a live record of
      // player 0.
      for (uint32_t i = 0; i < kStage3Records; ++i) W8(shot(obj, i) + sh::kOwner, 0xFF);
      for (uint32_t i = 0; i < kStage3Records; ++i) W8(blast(obj, i) + bl::kOwner, 0xFF);
      crt::memset(c, obj + so::kAlive, 1, kStage3Structures);
      sys::wait_idle_frames(c, 1);
      W32(obj + so::kGroundTexture, uint32_t(draw2d::texture_load(c, kStage3NameGround, 2, 0, -1)));
      sys::wait_idle_frames(c, 1);
      W32(obj + so::kSheetTexture, uint32_t(draw2d::texture_load(c, kStage3NameSheet, 3, 0, -1)));
      sys::wait_idle_frames(c, 1);
      W32(obj + so::kBlastTexture, uint32_t(draw2d::texture_load(c, kStage3NameBlast, 3, 0, -1)));
      sys::wait_idle_frames(c, 1);
      const float vw = RF32(flow::kViewWidth), vh = RF32(flow::kViewHeight);
      // fctiwz rounds toward zero, so the pixel sizes and positions taken from the view size drop
      // their fractions.
      W32(obj + so::kTileHeight, uint32_t(fctiwz(c, K(kImgS3TileH) * vh)));
      W32(obj + so::kTileWidth, uint32_t(fctiwz(c, K(kImgS3TileW) * vw)));
      // Structure 2 is twice as wide: the slot after it (n = 3) holds no structure.
      const double step = RF64(kImgS3StructStep) * double(vw);
      const int n[kStage3Structures] = {0, 1, 2, 4, 5};
      for (uint32_t i = 0; i < kStage3Structures; ++i)
        W32(obj + so::kStructureX + 4 * i, uint32_t(fctiwz(c, double(n[i]) * step)));
      W32(obj + so::kFieldLineX, uint32_t(fctiwz(c, K(kImgS3FieldLine) * vw)));
      WF32(obj + so::kLaunchY, K(kImgS3LaunchY) * vh);
      W32(obj + so::kGroundY, uint32_t(fctiwz(c, K(kImgS3GroundY) * vh)));
      WF32(obj + so::kStageTimer, K(kImgS3StageTime));
      namespace pr = play::player_record;
      for (uint32_t p = 0; p < 2; ++p)
        W8(obj + so::kActive + p, RS32(play::player(p) + pr::kState) == 1);
      // In shared mode the second score is hidden and the kills of both players are credited to
      // slot 0.
      if (R8(play::kPlayerTable + pr::kPartnerMode) != 0) W8(obj + so::kShared, 1);
      // Shared play counts as two players here, so it gets the same full blast radius as two
      // active ones.
      const bool wide = R8(obj + so::kShared) != 0 ||
                        (R8(obj + so::kActive) != 0 && R8(obj + so::kActive + 1) != 0);
      WF32(obj + so::kBlastScale, K(wide ? kImgS3ScaleBoth : kImgS3ScaleOne));
      sys::wait_idle_frames(c, 1);
      effects::effect_lists_configure(c, 2);
      sound::sound_play_cue(c, kStage3Bank, kCueStage3Start);
    }
  }
  W8(scenes::kStageRunning, 1);
}

// With no free record the shot is refused before any sound starts. stage3_update ignores the
// result, so that trigger press simply has no effect.
GUEST_FN(8006565C, 268, stages::stage3_shot_fire) {
  const int32_t player = int32_t(c->r[3]);
  const float ax = float(c->f[1][0]), ay = float(c->f[2][0]);
  const uint32_t obj = obj_ptr();
  const int32_t k = ring_take(c, obj + so::kShots, sh::kSize, obj + so::kShotRing);
  if (k < 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t s = shot(obj, uint32_t(k));
  W8(s + sh::kOwner, uint8_t(player));
  // The start point does not depend on the player: both fire from the same spot, and only the
  // owner byte and the aim differ.
  WF32(s + sh::kX, RF32(flow::kViewWidth) * K(kImgS3Half));
  WF32(s + sh::kY, RF32(obj + so::kLaunchY));
  WF32(s + sh::kAimX, ax);
  WF32(s + sh::kAimY, ay);
  WF32(s + sh::kFlight, K(kImgS3Zero));
  // The voice is kept so that stage3_shots_update can stop the sound when the shot bursts.
  W32(s + sh::kVoice, sound::sound_play_cue(c, kStage3Bank, kCueStage3Shot));
  c->r[3] = 1;
}

GUEST_FN(80065768, 932, stages::stage3_shots_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = obj_ptr();
  const float step = K(kImgS3ShotSpeed) * dt;
  const float zero = K(kImgS3Zero);
  GuestFrame fr(c, 32);
  const uint32_t pos = fr.at(0), dir = fr.at(12);  // two three-float blocks
  for (uint32_t i = 0; i < kStage3Records; ++i) {
    const uint32_t s = shot(obj, i);
    const int8_t owner = int8_t(R8(s + sh::kOwner));
    if (owner < 0) continue;
    const float flight = RF32(s + sh::kFlight) + dt;
    WF32(s + sh::kFlight, flight);
    float x = RF32(s + sh::kX), y = RF32(s + sh::kY);
    bool burst = false;
    // A shot set off by a nearby enemy bursts where it is now. Only a shot that arrives replaces
    // this point with its aim point.
    float bx = x, by = y;
    for (uint32_t e = 0; e < kStage3Records; ++e) {
      const uint32_t r = enemy(obj, e);
      // A flight time of zero marks a free enemy record, whose old position must not set off a
      // shot.
      if (RF32(r + en::kFlight) == zero) continue;
      // The reach is measured as |dx| + |dy|, not as a straight line. For a reach of 10, an enemy
      // 6 across and 5 down gives 11 and is missed, though its direct distance is under 8.
      if (std::fabs(x - RF32(r + en::kX)) + std::fabs(y - RF32(r + en::kY)) <= K(kImgS3StageTime))
        burst = true;
    }
    if (!burst) {
      const float ax = RF32(s + sh::kAimX), ay = RF32(s + sh::kAimY);
      const float dx = ax - x, dy = ay - y;
      const float d = float(crt::square_root(c, double(dx * dx + dy * dy)));
      // The last partial step is not flown. With 10 units to go and a step of 4, the shot moves to
      // 6, then to 2, and then bursts exactly at the aim point. For a step of zero or more, the
      // test also keeps d above zero for the divisions below.
      if (d > step) {
        x += dx * step / d;
        y += dy * step / d;
        WF32(s + sh::kX, x);
        WF32(s + sh::kY, y);
        const float flip = K(kImgS3Flip);
        // Each player has a pair of trail particle kinds, 23 and 24 for player 0, 25 and 26 for
        // player 1, and both kinds are emitted on each step.
        for (int32_t kind : {owner == 0 ? 23 : 25, owner == 0 ? 24 : 26}) {
          put3(pos, x, y, K(kImgS3ShotZ));
          put3(dir, dx * flip, dy * flip, zero);
          effects::particle_spawn_cone_default(c, kind, 2, pos, dir, 1, K(kImgS3TrailSpeed),
                                               K(kImgS3TrailAngle));
        }
        // The aim marker shrinks onto the aim point while it brightens.
        int32_t size = 24;
        uint32_t grey = 255;
        const float mt = K(kImgS3MarkerTime);
        // Once the marker time has passed, the marker stays at 24 pixels and full brightness until
        // the shot bursts.
        if (flight < mt) {
          grey = uint32_t(fctiwz(c, flight * K(kImgS3MarkerGrey)));
          size = 24 + fctiwz(c, (mt - flight) * K(kImgS3MarkerGrow));
        }
        GuestFrame q(c, 16);
        // The multiplication copies the grey level into two colour bytes: 0x80 becomes 0x80800000
        // for player 0 and 0x80000080 for player 1, matching the red and blue of the scores. The
        // level must stay within 255, or it would carry into the next byte.
        quad_words(q, 32, grey * (owner == 0 ? 0x01010000u : 0x01000001u));
        draw2d::quad2d_add(c, fctiwz(c, ax) - size / 2, fctiwz(c, ay) - size / 2, size, size,
                           int32_t(R32(obj + so::kSheetTexture)), 480, 0, 32, zero);
      } else {
        burst = true;
        bx = ax;
        by = ay;
      }
    }
    if (burst) {
      // Shots start chains at level 1. The result is not checked, so the shot ends even when no
      // blast record is free.
      stages::stage3_blast_add(c, owner, 1, bx, by);
      W8(s + sh::kOwner, 0xFF);
      sound::sound_stop(c, R32(s + sh::kVoice));
    }
    irq_check(c);
  }
}

GUEST_FN(80065B0C, 280, stages::stage3_blast_add) {
  const int8_t owner = int8_t(c->r[3]);
  const uint8_t level = uint8_t(c->r[4]);
  const float x = float(c->f[1][0]), y = float(c->f[2][0]);
  const uint32_t obj = obj_ptr();
  // The record after the one used last is tried first. This also runs from inside
  // stage3_blasts_update, while that function walks the same table.
  const int32_t k = ring_take(c, obj + so::kBlasts, bl::kSize, obj + so::kBlastRing);
  if (k < 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t b = blast(obj, uint32_t(k));
  W8(b + bl::kOwner, uint8_t(owner));
  W8(b + bl::kLevel, level);
  WF32(b + bl::kX, x);
  WF32(b + bl::kY, y);
  // The blast has no size yet. stage3_blasts_update works out the radius from the age on its next
  // visit.
  WF32(b + bl::kRadius, K(kImgS3Zero));
  WF32(b + bl::kAge, K(kImgS3Zero));
  GuestFrame fr(c, 16);
  put3(fr.at(0), x, y, K(kImgS3ShotZ));
  effects::particle_spawn_toward(c, fr.at(0), 0, 1);
  sound::sound_play_cue(c, kStage3Bank, kCueStage3Blast);
  c->r[3] = 1;
}

GUEST_FN(80065C24, 844, stages::stage3_blasts_update) {
  // The address is taken out of r3 at the start because stage3_blast_add, called further down,
  // writes its result to the same register.
  const uint32_t levels = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t obj = obj_ptr();
  const float zero = K(kImgS3Zero), life = K(kImgS3BlastLife), grow_end = K(kImgS3Half);
  GuestFrame fr(c, 24);
  const uint32_t info = fr.at(0);
  const int32_t tex = int32_t(R32(obj + so::kBlastTexture));
  // The words at +4 and +8 of this block are used below as the width and height of the source
  // picture.
  draw2d::texture_handle_clear(c, tex, info);
  // A player without a live blast thus reports level 0. The owner indexes these two bytes
  // directly, so it must be 0 or 1.
  crt::memset(c, levels, 0, 2);
  for (uint32_t i = 0; i < kStage3Records; ++i) {
    const uint32_t b = blast(obj, i);
    const int8_t owner = int8_t(R8(b + bl::kOwner));
    if (owner < 0) continue;
    const uint8_t level = R8(b + bl::kLevel);
    // The level is noted before the age is tested, so a blast still counts on the frame in which
    // it expires.
    if (R8(levels + uint32_t(owner)) < level) W8(levels + uint32_t(owner), level);
    const float age = RF32(b + bl::kAge) + dt;
    WF32(b + bl::kAge, age);
    if (age >= life) {
      W8(b + bl::kOwner, 0xFF);
      continue;
    }
    float radius;
    uint32_t grey;
    if (age < grow_end) {
      // This is a parabola in the age, highest where q reaches zero, so the blast opens quickly
      // and its growth slows towards that point.
      const float q = age * K(kImgS3Double) - life;
      radius =
          RF32(obj + so::kBlastScale) * ((life - q * q) * K(kImgS3GrowScale) + K(kImgS3GrowBase));
      grey = 128;
    } else {
      radius = RF32(obj + so::kBlastScale);
      // The brightness follows the life that is left and so falls towards zero at expiry, while
      // the radius stays at full size.
      grey = uint32_t(fctiwz(c, (life - age) * K(kImgS3FadeGrey)));
    }
    WF32(b + bl::kRadius, radius);
    const float cx = RF32(b + bl::kX), cy = RF32(b + bl::kY);
    // Only the drawing uses whole pixels; the hit test below compares against the unrounded
    // radius.
    const int32_t r = fctiwz(c, radius);
    {
      GuestFrame q(c, 16);
      // One level fills all four colour bytes, alpha included: 128 gives 0x80808080. The blast
      // thus fades in opacity as well as in brightness.
      quad_words(q, RS32(info + 8), grey * 0x01010101u);
      draw2d::quad2d_add(c, fctiwz(c, cx) - r, fctiwz(c, cy) - r, 2 * r, 2 * r, tex, 0, 0,
                         RS32(info + 4), zero);
    }
    for (uint32_t e = 0; e < kStage3Records; ++e) {
      const uint32_t n = enemy(obj, e);
      // Enemies still waiting out their launch delay cannot be hit by a blast.
      if (RF32(n + en::kFlight) == zero || RF32(n + en::kDelay) > zero) continue;
      const float ex = RF32(n + en::kX), ey = RF32(n + en::kY);
      const float dx = ex - cx, dy = ey - cy;
      if (float(crt::square_root(c, double(dx * dx + dy * dy))) > radius) continue;
      // Freeing the enemy before the next blast is handled keeps an overlapping blast from
      // counting the same kill again.
      WF32(n + en::kFlight, zero);
      // The chain goes on at the enemy's position, one level higher: a shot's blast is 1, the next
      // 2, then 3. A new blast in a later record is still handled in this pass, one in an earlier
      // record on the next frame.
      stages::stage3_blast_add(c, owner, uint8_t(level + 1), ex, ey);
      sound::sound_stop(c, R32(n + en::kVoice));
      const uint32_t p = R8(obj + so::kShared) == 0 ? uint32_t(owner) : 0;
      // The points do not depend on the chain level. They must agree with the 150 points per kill
      // that stage3_setup_fill shows on the first result row.
      W32(obj + so::kScore + 4 * p, uint32_t(RS32(obj + so::kScore + 4 * p) + 150));
      W16(obj + so::kKills + 2 * p, uint16_t(R16(obj + so::kKills + 2 * p) + 1));
    }
    irq_check(c);
  }
}

namespace {
bool any_standing(uint32_t obj) {
  for (uint32_t i = 0; i < kStage3Structures; ++i)
    if (R8(obj + so::kAlive + i) != 0) return true;
  return false;
}
// A random standing structure, -1 when none stands.
int32_t random_standing(Ctx* c, uint32_t obj) {
  // Collecting the standing indices first gives a valid choice from a single draw. With 0, 2 and 4
  // standing, a draw of 7 gives 7 % 3 = 1, which is structure 2.
  uint32_t list[kStage3Structures], n = 0;
  for (uint32_t i = 0; i < kStage3Structures; ++i)
    if (R8(obj + so::kAlive + i) != 0) list[n++] = i;
  if (n == 0) return -1;
  return int32_t(list[uint32_t(crt::rand(c) & 0x7FFF) % n]);
}
}  // namespace

GUEST_FN(80065F70, 580, stages::stage3_enemy_add) {
  const float sx = float(c->f[1][0]), ex = float(c->f[2][0]);
  const float flight = float(c->f[3][0]), delay = float(c->f[4][0]);
  const uint32_t obj = obj_ptr();
  const float zero = K(kImgS3Zero);
  c->r[3] = 0;
  // The enemy must land before the stage timer runs out. With 10 left, a flight of 6 and a delay
  // of 4 is refused, because the sum has to be strictly smaller.
  if (!(flight + delay < RF32(obj + so::kStageTimer))) return;
  if (!any_standing(obj)) return;
  // The record taken last is never taken twice in a row, free or not.
  const uint32_t last = R8(obj + so::kEnemyRing);
  uint32_t i = (last + 1) % kStage3Records;
  for (;; i = (i + 1) % kStage3Records) {
    if (i == last) return;
    const uint32_t r = enemy(obj, i);
    // Both times must be spent: a record whose enemy was removed during its delay stays taken
    // until that delay has run down.
    if (RF32(r + en::kFlight) <= zero && RF32(r + en::kDelay) <= zero) break;
    irq_check(c);
  }
  W8(obj + so::kEnemyRing, uint8_t(i));
  const uint32_t r = enemy(obj, i);
  // Despite its name, kFieldLineX supplies the start height. All enemies share the start and end
  // heights, so callers choose only the two x positions.
  const float y = float(RS32(obj + so::kFieldLineX)), ey = RF32(obj + so::kLaunchY);
  W8(r + en::kFrame, 0);
  WF32(r + en::kX, sx);
  WF32(r + en::kY, y);
  WF32(r + en::kEndX, ex);
  WF32(r + en::kEndY, ey);
  WF32(r + en::kFlight, flight);
  WF32(r + en::kDelay, delay);
  const float dx = ex - sx, dy = ey - y;
  const float d = float(crt::square_root(c, double(dx * dx + dy * dy)));
  // The angle between the path and the vertical comes from its cosine, dy / d. The start and end
  // heights must differ, or a path with equal x values would divide by zero.
  const double a = crt::arc_cosine(c, double(dy / d));
  float heading = sgl_sub(K(kImgS3HeadingBase), a);
  // The arc cosine cannot tell left from right, so paths going left have their heading mirrored.
  if (dx < zero) heading = heading * K(kImgS3Flip);
  WF32(r + en::kHeading, heading);
  // The sound starts when the record is filled, even if the enemy still has a launch delay to wait
  // out.
  W32(r + en::kVoice, sound::sound_play_cue(c, kStage3Bank, kCueStage3Enemy));
  c->r[3] = 1;
}

GUEST_FN(800661B4, 560, stages::stage3_enemy_launch) {
  const float factor = float(c->f[1][0]);
  const uint32_t obj = obj_ptr();
  const int32_t z = random_standing(c, obj);
  if (z < 0) return;
  const float left = float(structure_x(obj, uint32_t(z)));
  const int32_t tw = RS32(obj + so::kTileWidth);
  float end_x;
  if (z == 2)
    end_x = left + float(tw) * K(kImgS3Double) * fraction(c);
  else
    end_x = left + float(tw * (crt::rand(c) & 0x7FFF)) * K(kImgS3RandScale);
  // The random draws run in a fixed order: structure, end point, flight time, start point.
  // Reordering them would change the attack that a given random sequence produces.
  const float flight = factor * (K(kImgS3GrowScale) + fraction(c) * K(kImgS3Half));
  const float start_x = fraction(c) * RF32(flow::kViewWidth);
  stages::stage3_enemy_add(c, start_x, end_x, flight, K(kImgS3Zero));
}

GUEST_FN(800663E4, 544, stages::stage3_enemy_salvo) {
  int32_t s = uint8_t(c->r[3]);
  const uint32_t n = uint8_t(c->r[4]);
  const float flight = float(c->f[1][0]);
  const uint32_t obj = obj_ptr();
  // A fallen structure is replaced by a random standing one, just like an index above 4; with none
  // left there is no salvo.
  if (s > 4 || R8(obj + so::kAlive + uint32_t(s)) == 0) {
    s = random_standing(c, obj);
    if (s < 0) return;
  }
  // Dividing by n + 1 leaves a gap at both edges. Three enemies over a width of 640 start at 160,
  // 320 and 480, and their end points are spread over the structure in the same way.
  const float parts = float(n + 1);
  const float a = RF32(flow::kViewWidth) / parts;
  float b = float(RS32(obj + so::kTileWidth)) / parts;
  if (s == 2) b = b * K(kImgS3Double);
  const float left = float(structure_x(obj, uint32_t(s)));
  for (uint32_t k = 1; k <= n; ++k) {
    stages::stage3_enemy_add(c, float(k) * a, left + float(k) * b, flight, K(kImgS3Zero));
    irq_check(c);
  }
}

GUEST_FN(80066604, 664, stages::stage3_enemies_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = obj_ptr();
  const float zero = K(kImgS3Zero);
  for (uint32_t i = 0; i < kStage3Records; ++i) {
    const uint32_t r = enemy(obj, i);
    const float delay = RF32(r + en::kDelay);
    if (delay > dt) {
      WF32(r + en::kDelay, delay - dt);
      continue;
    }
    // Once the delay is no longer than the frame time it is dropped, and the enemy moves for a
    // full frame at once.
    WF32(r + en::kDelay, zero);
    const float flight = RF32(r + en::kFlight);
    if (flight == zero) continue;
    const float ex = RF32(r + en::kEndX), ey = RF32(r + en::kEndY);
    if (flight > dt) {
      // The remaining way in equal parts: the end point is reached as the flight time ends.
      const float k = dt / flight;
      WF32(r + en::kFlight, flight - dt);
      const float x = RF32(r + en::kX), y = RF32(r + en::kY);
      // Going from x 0 to 100 with a flight of 4 and steps of 1, k is 1/4, 1/3 and 1/2, giving 25,
      // 50 and 75. On the next frame the flight no longer exceeds the step, and the enemy strikes.
      const float nx = x + (ex - x) * k, ny = y + (ey - y) * k;
      WF32(r + en::kX, nx);
      WF32(r + en::kY, ny);
      uint8_t frame = uint8_t(R8(r + en::kFrame) + 1);
      // The frame picks a 32-pixel cell on the sheet, so 14 gives the last offset, 448. Going
      // further would run into the aim marker's picture at 480.
      if (frame >= 15) frame = 0;
      W8(r + en::kFrame, frame);
      GuestFrame q(c, 16);
      quad_words(q, 64, 255);
      draw2d::quad2d_add_colour(c, fctiwz(c, nx) - 9, fctiwz(c, ny) - 12, 18, 24,
                                int32_t(R32(obj + so::kSheetTexture)), 32 * frame, 0, 32,
                                RF32(r + en::kHeading));
      continue;
    }
    WF32(r + en::kFlight, zero);
    {
      GuestFrame fr(c, 16);
      put3(fr.at(0), ex, ey, K(kImgS3SweepDelay));
      effects::particle_spawn_toward(c, fr.at(0), 0, 1);
    }
    const int32_t tx = fctiwz(c, ex);
    // The structure is the first one whose right neighbour starts beyond the end point. With left
    // edges 0, 100, 200, 400 and 500, an x of 350 fails against 100 and 200 but lies below 400,
    // giving 2. Anything past the last edge is 4.
    uint32_t hit = 4;
    for (uint32_t s = 0; s < 4; ++s)
      if (tx < structure_x(obj, s + 1)) {
        hit = s;
        break;
      }
    W8(obj + so::kAlive + hit, 0);
    sound::sound_play_cue(c, kStage3Bank, kCueStage3Strike);
    sound::sound_play_cue(c, kStage3Bank, kCueStage3Strike);
    // With nothing left to defend, the timer is overwritten and stage3_update counts on from the
    // new value. stage3_enemy_add refuses further enemies from then on.
    if (!any_standing(obj)) WF32(obj + so::kStageTimer, K(kImgS3AllDownTime));
    irq_check(c);
  }
}

namespace {
struct StructureLook {
  int32_t u, v;
};
// These are the top left corners of the intact pictures on the sheet. The broken version lies
// directly below each one, at half the height.
constexpr StructureLook kLooks[kStage3Structures] = {
    {256, 160}, {256, 64}, {0, 64}, {384, 64}, {384, 160}};

void draw_structures(Ctx* c, uint32_t obj) {
  const int32_t ground = RS32(obj + so::kGroundY);
  const int32_t sheet = int32_t(R32(obj + so::kSheetTexture));
  const float zero = K(kImgS3Zero);
  for (uint32_t i = 0; i < kStage3Structures; ++i) {
    const int32_t scale = i == 2 ? 2 : 1;
    const int32_t w = RS32(obj + so::kTileWidth) * scale;
    int32_t h = RS32(obj + so::kTileHeight) * scale;
    int32_t tw = 128 * scale, th = 64 * scale;
    const int32_t x = structure_x(obj, i);
    int32_t y = ground - h;
    int32_t v = kLooks[i].v;
    const bool broken = R8(obj + so::kAlive + i) == 0;
    if (broken) {
      // The order matters: v and y need the full heights, which are halved right after. For
      // structure 2, v goes from 64 to 192 and the source height from 128 to 64. Moving y down by
      // half the height keeps the ruin on the ground.
      v += th;
      th /= 2;
      y += h / 2;
      h /= 2;
    }
    {
      GuestFrame q(c, 16);
      quad_words(q, th, 255);
      draw2d::quad2d_add_colour(c, x, y, w, h, sheet, kLooks[i].u, v, tw, zero);
    }
    // A fallen structure smokes on a random half of the frames, at a random point across its
    // width.
    if (broken && (crt::rand(c) & 1) != 0) {
      // Separate statements fix the order of the two draws, which C++ would leave open between the
      // arguments of one call.
      const int32_t r1 = crt::rand(c) & 0x7FFF;
      const int32_t r2 = crt::rand(c) & 0x7FFF;
      const float scale_r = K(kImgS3RandScale);
      GuestFrame fr(c, 24);
      put3(fr.at(0), float(x) + float(w * r1) * scale_r, RF32(obj + so::kLaunchY), K(kImgS3Half));
      put3(fr.at(12), zero, float(r2) * scale_r * K(kImgS3SmokeRise), zero);
      effects::particle_spawn(c, 20, 1, fr.at(0), fr.at(12), 0, 0, zero);
    }
  }
}

void print_score(Ctx* c, uint32_t colour, float x, int32_t value) {
  const float scale = K(kImgS3BlastLife), zero = K(kImgS3Zero);
  text::screen_printf_b(c, 4, colour, 1, kStage3FmtNumber, x, K(kImgS3ScoreY), zero, scale, scale,
                        zero, uint32_t(value));
}
}  // namespace

// The shade below the ground line: half-transparent black at its top edge.
constexpr uint32_t kHalfBlack = 0x80u << 24;

GUEST_FN(8006689C, 1664, stages::stage3_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = obj_ptr();
  // Returning 1 reports the stage as over, so a failed allocation or texture load ends it without
  // touching the object's other fields.
  if (obj == 0 || R32(obj + so::kGroundTexture) == 0 || R32(obj + so::kSheetTexture) == 0) {
    c->r[3] = 1;
    return;
  }
  const float zero = K(kImgS3Zero);
  const float vw = RF32(flow::kViewWidth), vh = RF32(flow::kViewHeight);
  const int32_t ground = RS32(obj + so::kGroundY);
  GuestFrame fr(c, 32);
  const uint32_t info = fr.at(0), levels = fr.at(24);
  {
    const int32_t tex = int32_t(R32(obj + so::kGroundTexture));
    if (draw2d::texture_handle_clear(c, tex, info) != 0) {
      const int32_t ih = RS32(info + 8);
      GuestFrame q(c, 16);
      quad_words(q, ih, 255);
      // The picture keeps its own height and is stretched across the view, with its bottom edge on
      // the ground line.
      draw2d::quad2d_add_colour(c, 0, ground - ih, RS32(flow::kViewWidthPx), ih, tex, 0, 0,
                                RS32(info + 4), zero);
    }
  }
  // The flushes split the frame into layers: first the ground picture, then shots, blasts and
  // enemies, and after them the structures.
  draw2d::draw2d_flush(c, 0);
  // The order decides what happens within a frame. A shot that bursts here has its blast grown
  // right away, and an enemy caught by a blast is gone before it could strike in
  // stage3_enemies_update.
  stages::stage3_shots_update(c, dt);
  stages::stage3_blasts_update(c, levels, dt);
  stages::stage3_enemies_update(c, dt);
  effects::particle_system_update(c, 0, dt);
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 2);
  draw_structures(c, obj);
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, 1);
  draw2d::screen_quad_add(c, kHalfBlack, 0xFF000000u, zero, float(ground), vw, vh - float(ground));
  const uint32_t timer = obj + so::kStageTimer;
  const float t = RF32(timer);
  // This must be reached only once per stage, because stage3_setup_fill adds the bonuses to the
  // stored scores and a second call would add them again.
  if (t < K(kImgS3Flip)) {
    stages::stage3_setup_fill(c);
    c->r[3] = 1;
    return;
  }
  if (t <= zero) {
    // Clean-up: one live enemy goes up per frame.
    for (uint32_t i = 0; i < kStage3Records; ++i) {
      // Enemies still waiting for launch are removed too, since only the flight time is tested.
      const uint32_t r = enemy(obj, i);
      if (RF32(r + en::kFlight) == zero) continue;
      GuestFrame p(c, 16);
      put3(p.at(0), RF32(r + en::kX), RF32(r + en::kY), K(kImgS3Half));
      effects::particle_spawn_toward(c, p.at(0), 0, 1);
      WF32(r + en::kFlight, zero);
      sound::sound_stop(c, R32(r + en::kVoice));
      break;
    }
    WF32(timer, t - dt);
  } else {
    WF32(timer, t - dt);
    // The timer must already be lowered by dt here, because the spawner adds dt back to find the
    // time before this frame.
    stages::stage3_enemy_spawner(c, dt);
    text::screen_printf(c, 4, 0xFFFFFFFFu, 1, kStage3FmtNumber, vw * K(kImgS3Half), K(kImgS3ClockY),
                        K(kImgS3BlastLife), zero, uint32_t(fctiwz(c, RF32(timer))));
    // The aim is kept at or above the roofs of the single-height structures: with the ground at
    // 400 and a tile height of 60, an aim of 380 becomes 340.
    const int32_t top = ground - RS32(obj + so::kTileHeight);
    namespace pr = play::player_record;
    namespace ar = video::aim_record;
    for (uint32_t p = 0; p < 2; ++p) {
      const uint32_t aim = video::aim(p);
      // A shot needs both a player in state 1 and a trigger value of exactly 1.
      if (RS32(play::player(p) + pr::kState) != 1 || RS32(aim + ar::kTrigger) != 1) continue;
      stages::stage3_shot_fire(c, int32_t(p), float(RS32(aim + ar::kX)),
                               float(std::min(RS32(aim + ar::kY), top)));
    }
  }
  if (R8(obj + so::kActive) != 0)
    print_score(c, 0xFFFF0000u, K(kImgS3P0X) * vw, RS32(obj + so::kScore));
  if (R8(obj + so::kActive + 1) != 0 && R8(obj + so::kShared) == 0)
    print_score(c, 0xFF0000FFu, K(kImgS3P1X) * vw, RS32(obj + so::kScore + 4));
  c->r[3] = 0;
}

GUEST_FN(80066F1C, 144, stages::stage3_destroy) {
  const uint32_t obj = obj_ptr();
  if (obj != 0) {
    // The handles live inside the object, so the textures are released before its memory is freed.
    // A handle of zero was not loaded and is skipped.
    for (uint32_t at : {so::kGroundTexture, so::kSheetTexture, so::kBlastTexture})
      if (R32(obj + at) != 0) draw2d::texture_release(c, int32_t(R32(obj + at)));
    sys::mem_free(c, obj, kStage3Category);
    // Clearing the pointer lets the next stage3_create build a new object.
    W32(kStage3Object, 0);
  }
  // The effect lists and the running flag are reset even when there was no object, mirroring the
  // flag that stage3_create sets in that case too.
  effects::effect_lists_configure(c, 0);
  W8(scenes::kStageRunning, 0);
}

// Rows: kills at 150 points, standing structures at 4,000 each, 20,000 when all five stand,
// then the total one row further down.
GUEST_FN(80066FAC, 640, stages::stage3_setup_fill) {
  const uint32_t obj = obj_ptr();
  const uint32_t s0 = obj + so::kScore, s1 = obj + so::kScore + 4;
  crt::memset(c, kStageSetupRecord, 0, kStageSetupRecordSize);
  // This row must come before the bonuses are added: until then the score holds kill points alone,
  // so 12 kills show as 1,800.
  setup_row_fill(c, 0, kStage3LabelKills, 150, RS32(s0), R16(obj + so::kKills), RS32(s1),
                 R16(obj + so::kKills + 2));
  int32_t n = 0;
  for (uint32_t i = 0; i < kStage3Structures; ++i) n += R8(obj + so::kAlive + i) != 0;
  // Both scores receive the full bonus rather than a share: three standing structures add 12,000
  // to each.
  W32(s0, uint32_t(RS32(s0) + n * 4000));
  W32(s1, uint32_t(RS32(s1) + n * 4000));
  setup_row_fill(c, 1, kStage3LabelStanding, 4000, n * 4000, n, n * 4000, n);
  uint32_t last = 1;
  // This comes on top of the 4,000 apiece, so five standing structures are worth 40,000 in all.
  if (n == 5) {
    W32(s0, uint32_t(RS32(s0) + 20000));
    W32(s1, uint32_t(RS32(s1) + 20000));
    setup_row_fill(c, 2, kStage3LabelAll, 0, 20000, 0, 20000, 0);
    last = 2;
  }
  // One row is skipped before the total and stays cleared. With all five standing the total is row
  // 4 of 5 rows, otherwise row 3 of 4.
  const uint32_t total = last + 2;
  setup_row_fill(c, total, kStage3LabelTotal, 0, RS32(s0), 0, RS32(s1), 0);
  W8(kResultRowCount, uint8_t(total + 1));
  const uint8_t a0 = R8(obj + so::kActive);
  const uint8_t a1 = R8(obj + so::kActive + 1) != 0 && R8(obj + so::kShared) == 0 ? 1 : 0;
  stages::stage_setup_object_load(c, a0, a1, 0);
}

namespace {
// Ten enemies crossing the field diagonally one after another, from a random side.
void sweep(Ctx* c) {
  const float vw = RF32(flow::kViewWidth), m = K(kImgS3SweepMargin);
  float step = (vw - K(kImgS3Double) * m) / m;
  float x0 = m;
  if ((crt::rand(c) & 1) == 0) {
    // Starting from the right needs both the margin mirrored and the step reversed, so that the
    // group still moves inwards.
    x0 = vw - m;
    step = -step;
  }
  for (int32_t i = 0; i < 10; ++i) {
    // The end point mirrors the start: in a view 640 wide, a start at 100 ends at 540. The growing
    // delay spaces the enemies out, and late ones are refused if the timer is too short for them.
    stages::stage3_enemy_add(c, x0, vw - x0, K(kImgS3SweepFlight), float(i) * K(kImgS3SweepDelay));
    x0 += step;
    irq_check(c);
  }
}

// Both members are addresses of image constants, read through K when used, not the times
// themselves.
struct Phase {
  uint32_t countdown, factor;
};
// The index comes from the time left, so entry 0 belongs to the end of the stage. Some entries
// reuse constants with other roles: changing kImgS3GrowScale, for example, would also change the
// blast growth.
constexpr Phase kPhases[5] = {{kImgS3Wait0, kImgS3F0},
                              {kImgS3Wait1, kImgS3F1},
                              {kImgS3GrowScale, kImgS3F0},
                              {kImgS3TrailSpeed, kImgS3F3},
                              {kImgS3Wait4, kImgS3F4}};
constexpr Phase kPhaseOther = {kImgS3BlastLife, kImgS3FOther};
// Any value above 4 works, as it makes stage3_enemy_salvo pick a standing structure at random.
constexpr uint8_t kAnyStructure = 5;
}  // namespace

GUEST_FN(8006722C, 932, stages::stage3_enemy_spawner) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = obj_ptr();
  const uint32_t cd = obj + so::kSpawnCountdown;
  const float timer = RF32(obj + so::kStageTimer);
  // The countdown is zero in a new object, so the first launch is tried on the first playing
  // frame.
  if (RF32(cd) > dt) {
    WF32(cd, RF32(cd) - dt);
  } else {
    // The quotient is cut to a whole number: 3.5 phase lengths left selects entry 3. Values
    // outside 0 to 4 fall back to kPhaseOther.
    const int32_t p = timer < K(kImgS3LastStretch) ? 0 : fctiwz(c, timer / K(kImgS3PhaseLen));
    const Phase& ph = p >= 0 && p <= 4 ? kPhases[p] : kPhaseOther;
    WF32(cd, K(ph.countdown));
    stages::stage3_enemy_launch(c, K(ph.factor));
  }
  // Each moment is met once: on the frame whose step the timer passes it in.
  const float t = RF32(obj + so::kStageTimer), before = t + dt;
  // The interval excludes t and includes before. Going from 30.5 to 30, a moment at 30 is not met
  // yet; on the next frame, from 30 to 29.5, it is. No moment is met twice or lost between two
  // frames.
  auto passes = [&](uint32_t at) { return K(at) > t && K(at) <= before; };
  const float salvo_time = K(kImgS3FOther);
  if (passes(kImgS3Salvo8))
    stages::stage3_enemy_salvo(c, kAnyStructure, 8, salvo_time);
  else if (passes(kImgS3Sweep1))
    sweep(c);
  // This chain is separate from the one above, so one attack from each can start on the same
  // frame.
  if (passes(kImgS3Salvo6a) || passes(kImgS3Salvo6b))
    stages::stage3_enemy_salvo(c, kAnyStructure, 6, salvo_time);
  else if (passes(kImgS3LastStretch))
    sweep(c);
}
