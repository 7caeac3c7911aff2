// Pool B's late-life states and their helpers: the break-apart effect, the fade, burst and
// vanish handlers, the hit stamp, the screen tests of an object's quad and anchor, the hop
// start, and the pool's empty session hooks.
#include "game/pools/pool_b_states.h"

#include "game/definitions/spawner.h"
#include "game/definitions/subdefs.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/quad_generator.h"
#include "game/mesh/quad_points.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/system/scene_nodes.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace po = pools::pooled_object;
namespace pd = pools::pool_b_definition;
namespace ps = pools::pool_b_script;
namespace pl = pools::pool_b_link_table;
namespace pm = mesh::quad_pixel_map;
namespace pbm = pools::pool_b_mesh;
namespace sn = sys::scene_node;

// Signed detail level. The handlers below split it between 2 and 3, the higher side getting longer
// or richer effects; the split at 4 appears just in fade_sparks, where it changes the lift of
// strong sparks.
int32_t level() { return RS32(pools::kLevelSetting); }
// The mask keeps the result in 0 to 32767, so the modulo picks below never see a negative index
// and the float conversions are exact.
uint32_t rand15(Ctx* c) { return uint32_t(crt::rand(c)) & 0x7FFF; }
uint32_t resource(uint32_t o) { return R32(o + po::kResource); }
// Reads through the resource without a null test, so a caller must know that the object has one;
// break_apart tests it first because it can be reached without.
uint32_t mesh_of(uint32_t o) { return R32(resource(o) + sn::kMesh); }
uint32_t world(uint32_t o) { return resource(o) + sn::kMatrix; }
// The matrix is sixteen floats in rows of 16 bytes, so the translation starts after three rows, at
// 3 * 16 = 48.
uint32_t translation(uint32_t o) { return resource(o) + sn::kMatrix + 48; }
uint32_t cvt_unsigned(Ctx* c, float v) { return crt::__cvt_fp2unsigned(c, double(v)); }

// Screen outcode of a projected point: 1 x >= 0, 2 x <= width, 4 y >= 0, 8 y <= height; a
// coordinate that is not a number sets none of its bits. The screen size words hold integers
// (640 and 480, written by the view set-up) and are compared as floats.
uint32_t outcode(uint32_t p) {
  // A set bit means that the side's test passed, so 15 is a point inside and the borders count as
  // inside. With a 640 by 480 screen, x = 700 and y = 100 give 1 + 4 + 8 = 13: just the right side
  // fails.
  const float zero = K(pools::kImgZero);
  const float w = float(RS32(flow::kScreenWidth)), h = float(RS32(flow::kScreenHeight));
  const float x = RF32(p), y = RF32(p + 4);
  return (x >= zero ? 1u : 0u) | (x <= w ? 2u : 0u) | (y >= zero ? 4u : 0u) | (y <= h ? 8u : 0u);
}

// The anchor: the camera's up vector times up_offset, plus the world translation.
void anchor_point(uint32_t o, uint32_t out) {
  // The result is already in world space. Lifting along the camera's up vector, not the object's
  // own, keeps the anchor above the object as the view sees it.
  const float up = RF32(o + po::kUpOffset);
  for (uint32_t k = 0; k < 12; k += 4)
    WF32(out + k, RF32(pools::kCameraUp + k) * up + RF32(translation(o) + k));
}

// Throws one spawner piece of the burst from `point` toward the camera's forward axis.
void throw_piece(Ctx* c, uint32_t point) {
  defs::spawner_spawn_alt(c, 2, point, pools::kCameraAxisZ, 0u, 0u, 255u,
                          K(pools::kImgBurstPieceSize), K(pools::kImgZero),
                          K(pools::kImgSparkZFar));
}

// A random solid point of the object's image at depth z, in world space; false when the pick
// fails. `value` receives the picked pixel's value.
bool surface_point(Ctx* c, uint32_t o, uint32_t p, uint32_t value) {
  // Callers write their own depth to p + 8 and then apply the object's matrix, so treat p as a
  // point in the quad's local space until they have done both.
  return pools::object_pool_b_random_surface_point(c, o, p, value) == 1;
}

// The fade's seven spark tries from random points of the image.
void fade_sparks(Ctx* c, uint32_t o, float t) {
  GuestFrame fr(c, 48);
  const uint32_t v = fr.at(0), p = fr.at(16), value = fr.at(28), data = fr.at(32);
  const float zero = K(pools::kImgZero);
  WF32(v, zero);
  WF32(v + 4, K(pools::kImgFadeSparkRise));
  WF32(v + 8, zero);
  for (uint32_t i = 0; i < 7; ++i) {
    // A failed pick uses up its try and is not repeated, so an image with few solid pixels gives
    // fewer than seven sparks.
    if (!surface_point(c, o, p, value)) continue;
    // Bit 1 of i is set for 2, 3 and 6, so at most three of the seven tries can be strong, and
    // then only on a pixel byte above 208 and late enough in the fade.
    const bool strong = R8(value) > 208 && (i & 2) != 0 && t > K(pools::kImgFadeStrongFrom);
    float lift = zero;
    if (strong) {
      const float r = float(rand15(c));
      WF32(p + 8, K(pools::kImgLandingScale) +
                      K(pools::kImgShakeScale) * r * K(pools::kImgFadeStrongDepth));
      // Uses the local y of the point, so it must run before the transform below overwrites p.
      // Below level 4 a point low on the quad gets more lift than one near the top; from level 4
      // the height plays no part. Both forms shrink as t grows.
      lift = level() < 4 ? (RF32(R32(o + po::kMesh) + pm::kQuadHeight) - RF32(p + 4)) +
                               (K(pools::kImgFadeSparkEnd) - t)
                         : K(pools::kImgFadeStrongLift) - t;
    } else {
      WF32(p + 8, K(pools::kImgSparkZNear));
    }
    math::mtx44_transform_point(c, p, p, world(o));
    if (strong) {
      // Strong sparks carry the object's address in their data word; the other two kinds pass no
      // data. Of the strong tries, 3 spawns particle 35, while 2 and 6 spawn 34.
      W32(data, o);
      effects::particle_spawn(c, (i & 1) ? 35 : 34, 0u, p, defs::kSubdefRangeValues, data, 4u,
                              lift);
    } else if (i == 0 && (crt::rand(c) & 1) != 0) {
      // Try 0 is never strong, so when its pick succeeds it has an even chance of becoming
      // particle 39; otherwise it joins the ordinary sparks, which rise with the vector v.
      effects::particle_spawn(c, 39, 0u, p, defs::kSubdefRangeValues, 0u, 0u, zero);
    } else {
      effects::particle_spawn(c, 31, 0u, p, v, 0u, 0u, K(pools::kImgSparkParam));
    }
  }
}

// The mesh brightness at the low byte of v truncated toward zero.
void set_brightness(Ctx* c, uint32_t o, float v) {
  // The mask wraps instead of clamping: 300.7 becomes 300 and then 44, and -1.0 becomes 255.
  // Callers therefore have to keep v between 0 and 255.
  mesh::mesh_set_brightness(c, mesh_of(o), uint8_t(fctiwz(c, double(v)) & 0xFF), 1);
}

// The script the vanish moves on to: the link table's extra link, else its first usable link,
// else the definition's first usable script slot; 255 for none.
uint32_t vanish_next_script(uint32_t o, uint32_t def) {
  auto usable = [&](uint32_t n) {
    if (n >= pd::kScriptSlots) return false;  // a link byte past the script slots is no script
    const uint32_t s = R32(def + pd::kScripts + 4 * n);
    return s != 0 && (R32(s + ps::kFlags) & ps::kFlagUsable) != 0;
  };
  const uint32_t links = R32(o + po::kLinks);
  if (links != 0) {
    // The extra link is returned as it stands, without the usable test that the ordinary links and
    // the definition's slots must pass.
    if (const uint32_t n = R8(links + pl::kExtraDest); n != 255) return n;
    for (uint32_t k = 0; k < pl::kLinkCount; ++k)
      if (const uint32_t n = R8(links + pl::kDest + k); n != 255 && usable(n)) return n;
  }
  // Reached when the object has no link table, and also when its table yields nothing usable.
  for (uint32_t n = 0; n < pd::kScriptSlots; ++n)
    if (usable(n)) return n;
  return 255;
}
}  // namespace

// Samples the image on a 10 by 10 grid, boxes the solid samples, and starts the pieces and both
// particle cones from the centre of that box, so that the effect comes from the visible figure and
// not from the middle of a mostly empty image.
GUEST_FN(8000B8A4, 1184, pools::object_pool_b_break_apart) {
  const uint32_t o = c->r[3];
  if (o == 0) return;
  const uint32_t map = R32(o + po::kMesh);
  if (map == 0 || resource(o) == 0) return;
  const float w = float(RS32(map + pm::kPixelWidth)), h = float(RS32(map + pm::kPixelHeight));
  const float sx = w / K(pools::kImgBreakDivisions), sy = h / K(pools::kImgBreakDivisions);
  // The box starts inverted over the whole image, so that without a solid sample its centre is
  // the image's centre.
  float min_x = w, max_x = 0.0f, min_y = h, max_y = 0.0f;
  const uint32_t inst = mesh_of(o);
  for (uint32_t row = 0; row < 10; ++row) {
    const float y = K(pools::kImgOne) + sy * float(row);
    for (uint32_t col = 0; col < 10; ++col) {
      const float x = K(pools::kImgOne) + sx * float(col);
      // The animation cursor and kind go along with the pixel, so the sample is asked for the
      // object's current picture. A low byte of 128 or more counts as solid.
      const uint32_t v =
          sys::resource_callback_dispatch(c, inst, R32(o + po::kAnimCursor), fctiwz(c, x),
                                          fctiwz(c, y), int32_t(R32(o + po::kKind)));
      if ((v & 0xFF) < 128) continue;
      min_x = x < min_x ? x : min_x;
      max_x = x > max_x ? x : max_x;
      min_y = y < min_y ? y : min_y;
      max_y = y > max_y ? y : max_y;
    }
    irq_check(c);
  }
  GuestFrame fr(c, 32);
  const uint32_t p = fr.at(0), origin = fr.at(16);
  const float half = K(pools::kImgHalf);
  // Turns the box centre from pixels into the quad's local x and y. The depth is set to zero
  // before the transform, which needs all three coordinates.
  mesh::quad_pixels_to_point(c, map, fctiwz(c, (min_x + max_x) * half),
                             fctiwz(c, (min_y + max_y) * half), p, p + 4);
  WF32(p + 8, K(pools::kImgZero));
  math::mtx44_transform_point(c, p, p, world(o));
  const float qw = RF32(map + pm::kQuadWidth), qh = RF32(map + pm::kQuadHeight);
  const float size = qw > qh ? K(pools::kImgHopFraction) : qh;
  defs::spawner_spawn(c, 1, pools::kBreakPieceName, p, 0u, 0u, 0u, 223u, 0u, size,
                      K(pools::kImgZero), K(pools::kImgZero));
  // Both cones share an origin moved along the camera's forward axis; the first opens along that
  // axis and the second along the world's unit Y.
  const float lift = K(pools::kImgBreakConeLift);
  for (uint32_t k = 0; k < 12; k += 4)
    WF32(origin + k, RF32(p + k) + RF32(pools::kCameraAxisZ + k) * lift);
  effects::particle_spawn_cone_default(c, 36, 0u, origin, pools::kCameraAxisZ, 15u,
                                       K(pools::kImgFadeDimEnd), K(pools::kImgBreakConeA));
  effects::particle_spawn_cone_default(c, 37, 0u, origin, math::kImgUnitY, 10u,
                                       K(pools::kImgBreakConeB), K(pools::kImgBreakConeB));
  sound::sound_play_cue(c, pools::kCueBank, pools::kCueBreak);
}

// Runs in phases chosen by the state timer: tint and shrink the factor with sparks, then factor
// zero with sparks, then dimming, then retirement. The comparisons go upward in time, so the phase
// constants must keep their order. It returns 0 while the object lives on and kResultRetired once
// it is finished.
GUEST_FN(8000BD44, 1184, pools::object_pool_b_state_fade) {
  const uint32_t o = c->r[3], factor = c->r[4];
  c->r[3] = 0;
  if (o == 0 || factor == 0) return;
  const float t = RF32(o + po::kStateTimer);
  const float zero = K(pools::kImgZero);
  const uint32_t m = mesh_of(o);
  if (t < K(pools::kImgHalf)) {
    // The flag is added with OR so that the mesh's other draw flags survive, unlike the burst,
    // which replaces the whole word.
    W32(m + pbm::kDrawFlags, R32(m + pbm::kDrawFlags) | pbm::kDrawFlagTint);
    const uint32_t u1 = cvt_unsigned(c, t * K(pools::kImgFadeTintA) + K(pools::kImgFadeTintBase));
    // kImgFadeTintA is the slope of the first channel and the offset of this one, so changing it
    // moves both. Neither value is masked before packing; one above 255 would spill into the
    // neighbouring channel.
    const uint32_t u2 = cvt_unsigned(c, t * K(pools::kImgFadeTintB) + K(pools::kImgFadeTintA));
    mesh::mesh_set_rgba(c, m, 0xFF000000u | u1 << 8 | u2);
    // Starts at 1 for t = 0 and falls linearly. The same constant is also the time at which low
    // levels retire, further down.
    WF32(factor, K(pools::kImgOne) - K(pools::kImgFadeSlope) * t);
    fade_sparks(c, o, t);
    // Set again because the calls above work through the same register file and may leave
    // something else in r3; for the same reason the last phases collect their answer in a local
    // and store it at the end.
    c->r[3] = 0;
    return;
  }
  if (t <= K(pools::kImgFadeSparkEnd)) {
    WF32(factor, zero);
    fade_sparks(c, o, t);
    c->r[3] = 0;
    return;
  }
  WF32(factor, zero);
  uint32_t result = 0;
  if (level() > 2) {
    if (t < K(pools::kImgDropSpeed)) {
      pools::object_pool_b_erase_step(c, o);
    } else if (t < K(pools::kImgFadeRetire)) {
      const float end = K(pools::kImgFadeDimEnd);
      // Past the end of the dimming the value is held at 0 until retirement. Without this a
      // slightly negative product would wrap to a bright byte in set_brightness.
      set_brightness(c, o, t < end ? K(pools::kImgFadeHighDim) * (end - t) : 0.0f);
    } else {
      result = pools::kResultRetired;
    }
  } else if (t < K(pools::kImgFadeSlope)) {
    set_brightness(c, o, K(pools::kImgFadeLowDim) * (K(pools::kImgFadeSlope) - t));
  } else {
    result = pools::kResultRetired;
  }
  c->r[3] = result;
}

// Centres the stamp on the hit point and clips it to the image, giving up early when nothing is
// left to stamp.
GUEST_FN(8000C1E4, 560, pools::object_pool_b_stamp_texture) {
  const uint32_t o = c->r[3], texture = c->r[6];
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  if (o == 0 || texture == 0) return;
  GuestFrame fr(c, 24);
  const uint32_t info = fr.at(0);
  if (draw2d::texture_handle_clear(c, int32_t(texture), info) != 1) return;
  const int32_t w = RS32(info + 4), h = RS32(info + 8);
  int32_t left = x - w / 2, top = y - h / 2, width = w, height = h;
  // Cutting the left or top edge shortens the stamp by the part outside: x = 10 with w = 32 gives
  // left = -6, then width 26 from column 0. This must come before the right and bottom limits,
  // which use the corrected corner.
  if (left < 0) {
    width += left;
    left = 0;
  }
  if (top < 0) {
    height += top;
    top = 0;
  }
  const uint32_t map = R32(o + po::kMesh);
  if (map == 0) return;
  const int32_t image_w = RS32(map + pm::kModeWidth), image_h = RS32(map + pm::kModeHeight);
  if (left + width > image_w) width = image_w - left;
  if (top + height > image_h) height = image_h - top;
  // A stamp wholly outside ends with a zero or negative size and leaves here, before the copy is
  // registered, so there is nothing to release.
  if (width <= 0 || height <= 0) return;
  const uint32_t copy = draw2d::texture_register_image(c, int32_t(texture));
  if (copy == 0) return;
  // The mesh texture has no pixel access: the stamp has nowhere to go.
  const int32_t target = mesh::mesh_get_texture(c, mesh_of(o));
  draw2d::texture_stub_zero(c, target, 0);
  // The copy registered above belongs to this routine and has to be freed on every path after it
  // succeeds.
  sys::mem_free(c, copy, 0);
}

GUEST_FN(8000C414, 436, pools::object_pool_b_stamp_random) {
  const uint32_t o = c->r[3];
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  const uint8_t shooter = uint8_t(c->r[6]);
  uint32_t tex = R32(pools::kPoolBTextures + 4 * (rand15(c) % pools::kPoolBTextureCount));
  // An empty slot falls back to the first filled one from the start of the table; with no texture
  // loaded at all the hit leaves no stamp.
  for (uint32_t k = 0; tex == 0 && k < pools::kPoolBTextureCount; ++k)
    tex = R32(pools::kPoolBTextures + 4 * k);
  if (tex == 0) return;
  static constexpr int32_t kShooterShifts[2][3] = {{2, 0, 2}, {3, 2, 0}};
  static constexpr int32_t kRandomShifts[6][3] = {{0, 1, 4}, {0, 0, 3}, {0, 4, 0},
                                                  {3, 0, 0}, {1, 4, 0}, {0, 0, 0}};
  // Shooters 0 and 1 have fixed shifts, any other value draws one of six rows. The draw happens
  // just in that case, so the number of random values consumed depends on the shooter.
  const int32_t* s = shooter < 2 ? kShooterShifts[shooter] : kRandomShifts[rand15(c) % 6];
  pools::object_pool_b_stamp_texture(c, o, x, y, tex, s[0], s[1], s[2]);
}

// Flickers first, then settles once, then throws occasional pieces. The settling branch moves the
// timer to kImgBurstEnd, which is what sends later calls into the first branch. The return value
// is 0 on every path, so this state never retires the object itself.
GUEST_FN(8000C5C8, 996, pools::object_pool_b_state_burst) {
  const uint32_t o = c->r[3], factor = c->r[4];
  c->r[3] = 0;
  if (o == 0 || factor == 0) return;
  const float t = RF32(o + po::kStateTimer);
  const float zero = K(pools::kImgZero), one = K(pools::kImgOne), half = K(pools::kImgHalf);
  const uint32_t m = mesh_of(o);
  GuestFrame fr(c, 32);
  const uint32_t v = fr.at(0), p = fr.at(12), value = fr.at(24);
  const int32_t lvl = level();
  if (t >= K(pools::kImgBurstEnd)) {
    // An even chance on each call, and a solid point must also be found, before another piece is
    // thrown.
    if ((crt::rand(c) & 1) != 0 && surface_point(c, o, p, value)) {
      WF32(p + 8, K(pools::kImgSparkZNear));
      math::mtx44_transform_point(c, p, p, world(o));
      throw_piece(c, p);
    }
    // At levels 3 and up the flicker lasts until t passes one, at lower levels until it passes
    // half.
    WF32(factor, one);
  } else if ((lvl > 2 || t <= half) && t <= one) {
    const float range = K(pools::kImgBurstGrey) * K(pools::kImgShakeScale);
    const float r1 = float(rand15(c));
    const uint32_t grey = cvt_unsigned(c, range * r1);
    // Shares the random r1 with the grey above and adds a second draw, so the last channel is at
    // least as strong as the others until the cap applies.
    float last = range * r1 + K(pools::kImgShakeScale) * float(rand15(c)) * K(pools::kImgBurstTint);
    if (last > K(pools::kImgSparkLevel)) last = K(pools::kImgSparkLevel);
    const uint32_t blue = cvt_unsigned(c, last);
    mesh::mesh_set_rgba(c, m, 0xFF000000u | grey << 16 | grey << 8 | blue);
    WF32(factor, zero);
    WF32(o + po::kAnimClock, zero);
    W32(o + po::kAnimFrame, rand15(c) % 5);
    // The whole flag word is replaced. 331 is 323 + 8, so about one call in six also has
    // kDrawFlagTint set.
    W32(m + pbm::kDrawFlags, rand15(c) % 6 == 0 ? pbm::kDrawBurstAlt : pbm::kDrawBurst);
    mem_fill(v, 0, 12);
    WF32(v + 4, half);
    for (uint32_t i = 0; i < 10; ++i) {
      // The pick runs for all ten tries at every level. Tries 0 to 3 throw pieces; the other six
      // become sparks from level 3 up and are dropped below it.
      if (!surface_point(c, o, p, value)) continue;
      if (i < 4) {
        WF32(p + 8, K(pools::kImgSparkZNear));
        math::mtx44_transform_point(c, p, p, world(o));
        throw_piece(c, p);
      } else if (lvl >= 3) {
        WF32(p + 8, K(pools::kImgSparkZFar));
        math::mtx44_transform_point(c, p, p, world(o));
        effects::particle_spawn(c, 20, 0u, p, v, 0u, 0u, zero);
      }
    }
  } else {
    mesh::mesh_set_rgba(c, m, lvl < 3 ? 0xFFFFFFFFu : 0xFF505050u);
    WF32(o + po::kStateTimer, K(pools::kImgBurstEnd));
    WF32(factor, one);
    // Resets the cursor to -1 and the frame to 0, undoing the random frames of the flicker.
    W32(o + po::kAnimCursor, uint32_t(-1));
    W32(o + po::kAnimFrame, 0);
    W32(m + pbm::kDrawFlags, pbm::kDrawBurst);
  }
  c->r[3] = 0;
}

// Writes its answers through two pointers, a step float and a visible byte, and leaves them
// untouched where the object should carry on as before.
GUEST_FN(8000C9AC, 900, pools::object_pool_b_state_vanish) {
  const uint32_t o = c->r[3], step = c->r[4], visible = c->r[5];
  c->r[3] = 0;
  if (o == 0 || step == 0 || visible == 0) return;
  const float t = RF32(o + po::kStateTimer);
  const float zero = K(pools::kImgZero);
  if (t < K(pools::kImgOne)) {
    if (level() <= 2) {
      W8(visible, 0);
      WF32(step, zero);
    }
    c->r[3] = 0;
    return;
  }
  // An object without a definition has no script to move on to: it dims and retires.
  const uint32_t def = R32(o + po::kDefinition);
  // From level 3 up, an object whose definition lets it change script is moved to a usable one and
  // lives on; this path always returns 0. An already usable script is kept, and when no successor
  // is found nothing changes.
  if (def != 0 && (R8(def + pd::kFlags) & pd::kFlagKeepScript) == 0 && level() > 2) {
    const uint32_t script = R32(o + po::kScript);
    if (script == 0 || (R32(script + ps::kFlags) & ps::kFlagUsable) == 0) {
      if (const uint32_t n = vanish_next_script(o, def); n != 255)
        pools::object_pool_b_enter_script(c, o, n);
    }
    c->r[3] = 0;
    return;
  }
  W8(visible, 0);
  WF32(step, zero);
  uint32_t result = 0;
  // Hidden objects wait until this time, dim until kImgDropSpeed, and then retire.
  if (t > K(pools::kImgFadeSparkEnd)) {
    const float end = K(pools::kImgDropSpeed);
    if (t < end)
      set_brightness(c, o, (end - t) * K(pools::kImgVanishDim));
    else
      result = pools::kResultRetired;
  }
  c->r[3] = result;
}

GUEST_FN(8000CD30, 764, pools::object_pool_b_erase_step) {
  const uint32_t o = c->r[3];
  if (o == 0) return;
  const uint32_t map = R32(o + po::kMesh);
  if (map == 0) return;
  // A width of exactly 305 passes and 306 is refused, which keeps a row within the zeroed buffer
  // below.
  if (RS32(map + pm::kPixelWidth) > int32_t(pools::kEraseRowMax)) {
    sys::debug_print_alt(c, pools::kMsgEraseWide);
    return;
  }
  // The erase row would be written into the mesh texture's pixels, which the texture layer
  // does not give out: the row is prepared and dropped.
  GuestFrame fr(c, pools::kEraseRowMax + 3);
  mem_fill(fr.at(0), 0, pools::kEraseRowMax);
  const int32_t texture = mesh::mesh_get_texture(c, mesh_of(o));
  draw2d::texture_stub_zero(c, texture, 0);
}

GUEST_FN(8000D02C, 720, pools::object_pool_b_mesh_on_screen) {
  const uint32_t o = c->r[3];
  c->r[3] = 0;
  if (o == 0) return;
  const uint32_t verts = R32(mesh_of(o) + pbm::kVertices);
  GuestFrame fr(c, 48);
  const uint32_t a = fr.at(0), b = fr.at(12), tmp = fr.at(24);
  // Vertices 0 and 3 stand for the quad's extent. Each goes from local to world space and then to
  // the screen, so the mesh needs its vertex array before this is called.
  math::mtx44_transform_point(c, tmp, verts, world(o));
  math::mtx44_project_point(c, a, tmp, pools::kPoolBViewProjection);
  math::mtx44_transform_point(c, tmp, verts + 3 * 12, world(o));
  math::mtx44_project_point(c, b, tmp, pools::kPoolBViewProjection);
  const uint32_t oa = outcode(a), ob = outcode(b);
  const float za = RF32(a + 8), zb = RF32(b + 8);
  const float zero = K(pools::kImgZero), one = K(pools::kImgOne);
  uint32_t visible = 0;
  if (oa == 15 || ob == 15) {
    visible = 1;
  } else if ((za < zero && zb < zero) || (za > one && zb > one)) {
    visible = 0;
  } else {
    // Bits set in d are the sides on which the two points disagree. With neither point inside, one
    // differing bit or none means both fail some common side, so the result stays 0.
    const uint32_t d = (oa ^ ob) & 15;
    const int n = __builtin_popcount(d);
    if (n >= 3)
      visible = 1;
    else if (n == 2)
      visible = d == 3 ? uint32_t((oa & 12) == 12) : d == 12 ? uint32_t((oa & 3) == 3) : 1;
  }
  c->r[3] = visible;
}

GUEST_FN(8000D2FC, 288, pools::object_pool_b_anchor_on_screen) {
  const uint32_t o = c->r[3];
  c->r[3] = 0;
  if (o == 0) return;
  GuestFrame fr(c, 32);
  const uint32_t anchor = fr.at(0), s = fr.at(12);
  anchor_point(o, anchor);
  math::mtx44_project_point(c, s, anchor, pools::kPoolBViewProjection);
  c->r[3] = outcode(s) == 15 ? 1 : 0;
}

// Starts a hop from states 0 and 1 and leaves the object as it was when any guard fails. Objects
// on path keys, kinds 10 to 12 and definitions with a no-hop flag are excluded.
GUEST_FN(8000D41C, 752, pools::object_pool_b_aim) {
  const uint32_t o = c->r[3], dest = c->r[4];
  if (o == 0 || dest == 0) return;
  const uint32_t def = R32(o + po::kDefinition), script = R32(o + po::kScript);
  if (def == 0 || script == 0) return;
  if ((R8(def + pd::kFlags) & (pools::kDefinitionNoHopA | pools::kDefinitionNoHopB)) != 0) return;
  const uint32_t kind = R32(o + po::kKind);
  if (kind >= 10 && kind <= 12) return;
  if (R32(script + ps::kPathKeyCount) != 0) return;
  if (R32(o + po::kState) > 1) return;
  GuestFrame fr(c, 48);
  const uint32_t d = fr.at(0), reach = fr.at(12), p = fr.at(24), end = fr.at(36);
  const float zero = K(pools::kImgZero);
  math::vec3_sub(c, d, dest, translation(o));
  const float s = math::vec3_length_sq(c, d);
  const float near = K(pools::kImgHopNear);
  // Closeness runs from 1 at the target to 0 at the limit and works on squared distance: a quarter
  // of kImgHopNear gives 0.75. It lengthens the hop time and raises the scale below.
  const float close = s < near ? K(pools::kImgOne) - s / near : zero;
  // Flattens the direction so that the hop stays level; it comes after the length, which still
  // includes the height difference.
  WF32(d + 4, zero);
  math::vec3_normalize(c, d);
  sys::memcpy_flush(c, o + po::kHopDirection, d, 12u);
  W32(o + po::kState, pools::kPoolBStateHop);
  const float scale = K(pools::kImgShakeScale);
  WF32(o + po::kHopTime, K(pools::kImgSparkLate) +
                             K(pools::kImgHopSpread) * scale * float(rand15(c)) +
                             K(pools::kImgHopCloseTime) * close);
  WF32(o + po::kHopScale, K(pools::kImgHalf) + scale * K(pools::kImgSparkParam) * float(rand15(c)) +
                              K(pools::kImgSparkParam) * close);
  math::vec3_scale(c, reach, o + po::kHopDirection, double(RF32(o + po::kHopScale)));
  const uint32_t verts = R32(mesh_of(o) + pbm::kVertices);
  // Tests the anchor and then the four vertices, each moved by the full reach. One hit is enough
  // to zero the scale, so the object still enters the hop state but without travel. A mesh with no
  // vertices is judged by the anchor alone.
  for (uint32_t k = 0; k < 5; ++k) {
    if (k == 0) {
      anchor_point(o, p);
    } else {
      if (verts == 0) break;
      math::mtx44_transform_point(c, p, verts + 12 * (k - 1), world(o));
    }
    for (uint32_t i = 0; i < 12; i += 4) WF32(end + i, RF32(p + i) + RF32(reach + i));
    if (pools::candidate_position_pick(c, p, end, 48, 0) != 0) {
      WF32(o + po::kHopScale, zero);
      break;
    }
  }
  // The hop state counts from zero, whether or not the path was blocked.
  WF32(o + po::kStateTimer, zero);
}

GUEST_FN(8000D70C, 4, pools::object_pool_b_hook_init) {}

GUEST_FN(8000D710, 4, pools::object_pool_b_hook_release) {}

GUEST_FN(8000D714, 4, pools::object_pool_b_hook_reset) {}

// Writes r3 itself, unlike the three empty hooks above, so the caller gets 0 whatever the register
// held.
GUEST_FN(8000D718, 8, pools::object_pool_b_query_zero) { c->r[3] = 0; }
