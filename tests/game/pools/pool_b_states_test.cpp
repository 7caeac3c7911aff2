/*
 * Runs the per-state step routines of pool B objects against guest memory and checks what they
 * write, return and call. The fixture lays out one object with its resource, mesh, vertices, quad
 * map, definition and script at fixed guest addresses, and replaces the random, matrix, mesh,
 * particle and surface-pick routines with fakes. A test sets the level, the state timer, the
 * queued draws and the queued picks, calls one routine, then compares memory and the recorded fake
 * calls with values worked out in single precision. Draws and picks are consumed in order, so a
 * test that runs several rows has to rewind their indexes. Fake call counts keep growing through a
 * test, so rows compare against a count taken just before the call.
 */
#include "game/pools/pool_b_states.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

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
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
using namespace pools;
namespace po = pooled_object;
namespace pd = pool_b_definition;
namespace ps = pool_b_script;
namespace pl = pool_b_link_table;
namespace pm = mesh::quad_pixel_map;
namespace sn = sys::scene_node;

// The records lie 0x1000 bytes apart, so the fills and writes of one do not reach the next.
// kFactor and kVisible are the exception: they are small outputs, 0x10 bytes apart in one block.
constexpr uint32_t kObj = 0x80600000u;
constexpr uint32_t kRes = 0x80601000u;
constexpr uint32_t kMeshHandle = 0x80602000u;
constexpr uint32_t kVerts = 0x80603000u;
constexpr uint32_t kMap = 0x80604000u;
constexpr uint32_t kDef = 0x80605000u;
constexpr uint32_t kScriptRec = 0x80606000u;
constexpr uint32_t kLinkRec = 0x80607000u;
constexpr uint32_t kDest = 0x80608000u;
constexpr uint32_t kFactor = 0x80609000u;
constexpr uint32_t kVisible = 0x80609010u;
constexpr uint32_t kScripts = 0x8060A000u;  // script records of the definition's slots

// Every image constant these routines read, with a distinct value.
struct ImageConst {
  uint32_t addr;
  float value;
};
// Tests overwrite single entries to reach a rounding or boundary case. SetUp writes the whole
// table again before each test, so such a change lasts only to the end of the test that made it,
// but it does last through all that test's later rows.
const ImageConst kImage[] = {
    {kImgZero, 0.0f},
    {kImgHalf, 0.5f},
    {kImgDropSpeed, 3.0f},
    {kImgOne, 1.0f},
    {kImgFadeSlope, 2.0f},
    {kImgSparkLevel, 200.0f},
    {kImgHopFraction, 0.75f},
    {kImgShakeScale, 1.0f / 32768.0f},
    {kImgLandingScale, 0.25f},
    {kImgSparkLate, 0.4f},
    {kImgSparkZNear, 0.125f},
    {kImgSparkZFar, 0.375f},
    {kImgSparkParam, 0.6f},
    {kImgHopSpread, 0.3f},
    {kImgBreakDivisions, 10.0f},
    {kImgBreakConeLift, 1.5f},
    {kImgFadeDimEnd, 2.5f},
    {kImgBreakConeA, 4.5f},
    {kImgBreakConeB, 5.5f},
    {kImgFadeTintBase, 20.0f},
    {kImgFadeTintA, 100.0f},
    {kImgFadeTintB, 50.0f},
    {kImgFadeSparkEnd, 1.75f},
    {kImgFadeLowDim, 90.0f},
    {kImgFadeRetire, 3.5f},
    {kImgFadeHighDim, 80.0f},
    {kImgFadeSparkRise, 7.0f},
    {kImgFadeStrongFrom, 0.2f},
    {kImgFadeStrongLift, 6.0f},
    {kImgFadeStrongDepth, 8.0f},
    {kImgBurstEnd, 4.0f},
    {kImgBurstPieceSize, 9.0f},
    {kImgBurstGrey, 150.0f},
    {kImgBurstTint, 300.0f},
    {kImgVanishDim, 70.0f},
    {kImgHopNear, 100.0f},
    {kImgHopCloseTime, 0.9f},
};

class PoolBStatesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (const ImageConst& k : kImage) put_f32(k.addr, k.value);
    W32(flow::kScreenWidth, 640);
    W32(flow::kScreenHeight, 480);
    // Level 5 takes the high-level branches, which start at 3 in most steps and at 4 for the lift
    // of the strong sparks. Tests of low levels overwrite it.
    W32(kLevelSetting, 5);
    // The object is cleared before its pointers are stored; the other way round the fill would
    // wipe them. The zeroed fields also mean state 0, kind 0 and no link table unless a test sets
    // them.
    mem_fill(kObj, 0, po::kSize);
    W32(kObj + po::kResource, kRes);
    W32(kObj + po::kMesh, kMap);
    W32(kObj + po::kDefinition, kDef);
    W32(kObj + po::kScript, kScriptRec);
    W32(kRes + sn::kMesh, kMeshHandle);
    W32(kMeshHandle + pool_b_mesh::kVertices, kVerts);
    // The starting flag lies outside the bit the fade adds, so a test can tell adding a bit
    // (0x108) from overwriting the word (8).
    W32(kMeshHandle + pool_b_mesh::kDrawFlags, 0x100);
    // Byte 48 is the thirteenth float of the matrix, where its translation starts. The three
    // values differ so that swapped axes would show.
    put_floats(kRes + sn::kMatrix + 48, {10.0f, 20.0f, 30.0f});
    // With up along y, lifting the anchor changes only its y: a translation y of 20 and an up
    // offset of 2 give 22.
    put_floats(kCameraUp, {0.0f, 1.0f, 0.0f});
    put_floats(kCameraAxisZ, {0.0f, 0.0f, -1.0f});
    mem_fill(kDef, 0, 0x100);
    mem_fill(kScriptRec, 0, 0x40);
    W32(kMap + pm::kPixelWidth, 64);
    W32(kMap + pm::kPixelHeight, 32);
    W32(kMap + pm::kModeWidth, 64);
    W32(kMap + pm::kModeHeight, 32);
    // The quad is wider than it is high, which decides the piece size in the break-apart test. The
    // height 1.5 also enters the lift of the strong fade sparks below level 4.
    put_f32(kMap + pm::kQuadWidth, 2.0f);
    put_f32(kMap + pm::kQuadHeight, 1.5f);
  }
  void set_timer(float t) { put_f32(kObj + po::kStateTimer, t); }

  // A shared random sequence answered in turn (then 0s).
  std::vector<int32_t> rands;
  size_t next_rand = 0;
  Fake rand{crt::rand, [this](Ctx* k) {
              k->r[3] = uint32_t(next_rand < rands.size() ? rands[next_rand] : 0);
              // The index moves on even when the list has run out, so next_rand is the number of
              // draws made since it was last set to 0, not just the number of queued values used.
              ++next_rand;
            }};
  // Transforms by adding 100 to x; projection copies.
  Fake transform{math::mtx44_transform_point, [](Ctx* k) {
                   // All three coordinates are read before anything is written, so the result is
                   // right even when source and destination are the same address. The shift of 100
                   // in x marks a point that went through the transform: a picked x of 1 must show
                   // up as 101.
                   const float x = RF32(k->r[4]), y = RF32(k->r[4] + 4), z = RF32(k->r[4] + 8);
                   put_floats(k->r[3], {x + 100.0f, y, z});
                 }};
  Fake project{math::mtx44_project_point, [](Ctx* k) {
                 // Projection leaves the point as it is, so the screen tests can give corner
                 // positions directly in pixels and depth.
                 const float x = RF32(k->r[4]), y = RF32(k->r[4] + 4), z = RF32(k->r[4] + 8);
                 put_floats(k->r[3], {x, y, z});
               }};
  // Truncating through a 64-bit integer keeps values above the signed 32-bit range defined before
  // the low 32 bits are kept.
  Fake cvt{crt::__cvt_fp2unsigned,
           [](Ctx* k) { k->r[3] = uint32_t(int64_t(std::trunc(k->f[1][0]))); }};
  Fake rgba{mesh::mesh_set_rgba};
  Fake bright{mesh::mesh_set_brightness};
  // Particles with their point and velocity as they were at the call.
  std::vector<std::vector<float>> particle_points, particle_velocities;
  Fake particle{
      effects::particle_spawn, [this](Ctx* k) {
        // The recorded call keeps only the guest addresses in r5 and r6. Their contents are copied
        // now, because the same memory may hold another spark's point by the time the test looks.
        particle_points.push_back({RF32(k->r[5]), RF32(k->r[5] + 4), RF32(k->r[5] + 8)});
        particle_velocities.push_back({RF32(k->r[6]), RF32(k->r[6] + 4), RF32(k->r[6] + 8)});
      }};
  Fake piece{defs::spawner_spawn_alt};
  // Surface picks answered in turn: {ok, x, y, value}.
  struct Pick {
    // A default Pick is a failed one. Once the queue runs out the fake answers with such a Pick,
    // so a short list means that the remaining tries fail.
    bool ok = false;
    float x = 0, y = 0;
    uint8_t value = 0;
  };
  std::vector<Pick> picks;
  size_t next_pick = 0;
  Fake pick{object_pool_b_random_surface_point, [this](Ctx* k) {
              const Pick p = next_pick < picks.size() ? picks[next_pick] : Pick{};
              ++next_pick;
              // The value byte is written on failure too, but the point only on success. A caller
              // that ignored the returned 0 would therefore work with whatever its point buffer
              // held before.
              W8(k->r[5], p.value);
              if (p.ok) put_floats(k->r[4], {p.x, p.y, 0.0f});
              k->r[3] = p.ok ? 1 : 0;
            }};
};

// ---- Hooks and the hop start ------------------------------------------------------------------

TEST_F(PoolBStatesTest, EmptyHooksLeaveEverythingAndTheQueryAnswersZero) {
  // The two registers carry recognisable values, so a hook that returned something or used them as
  // scratch would be noticed.
  c.r[3] = 0x1234;
  c.r[4] = 0x5678;
  object_pool_b_hook_init(&c);
  object_pool_b_hook_release(&c);
  object_pool_b_hook_reset(&c);
  EXPECT_EQ(c.r[3], 0x1234u);
  EXPECT_EQ(c.r[4], 0x5678u);
  // A nonzero r3 makes sure that the 0 is really produced by the query and is not a leftover.
  c.r[3] = 7;
  EXPECT_EQ(object_pool_b_query_zero(&c), 0u);
}

class PoolBAimTest : public PoolBStatesTest {
 protected:
  void SetUp() override {
    PoolBStatesTest::SetUp();
    // The four corners have distinct x and y pairs, and the probe test compares the x of each
    // probe start with the vertex it should come from, plus 100.
    put_floats(kVerts, {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0});
    put_u32(kObj + po::kState, 1);
    put_f32(kObj + po::kUpOffset, 2.0f);
    // A timer that is neither 0 nor a threshold shows both outcomes: a refused hop leaves 0.8, an
    // accepted one sets it to 0.
    put_f32(kObj + po::kStateTimer, 0.8f);
  }
  Fake sub{math::vec3_sub, [](Ctx* k) {
             for (uint32_t i = 0; i < 12; i += 4)
               WF32(k->r[3] + i, RF32(k->r[4] + i) - RF32(k->r[5] + i));
           }};
  Fake length_sq{math::vec3_length_sq, [](Ctx* k) {
                   const float x = RF32(k->r[3]), y = RF32(k->r[3] + 4), z = RF32(k->r[3] + 8);
                   ret_f1(k, x * x + y * y + z * z);
                 }};
  Fake normalize{math::vec3_normalize, [](Ctx* k) {
                   const float x = RF32(k->r[3]), y = RF32(k->r[3] + 4), z = RF32(k->r[3] + 8);
                   // There is no guard for a zero length, which would give a division of zero by
                   // zero. The rows of the direction test therefore always place the destination
                   // away from the object in x or z.
                   const float n = std::sqrt(x * x + y * y + z * z);
                   put_floats(k->r[3], {x / n, y / n, z / n});
                 }};
  Fake copy{sys::memcpy_flush,
            [](Ctx* k) { std::memcpy(host_ptr(k->r[3]), host_ptr(k->r[4]), k->r[5]); }};
  Fake scale{math::vec3_scale, [](Ctx* k) {
               const float s = float(k->f[1][0]);
               for (uint32_t i = 0; i < 12; i += 4) WF32(k->r[3] + i, RF32(k->r[4] + i) * s);
             }};
  // A nonzero answer means that the way is blocked. Probes beyond the end of the list get 0, so an
  // empty list is a clear way.
  std::vector<int32_t> blocked;  // answers of the probes in turn
  std::vector<std::vector<float>> probe_starts, probe_ends;
  Fake probe{candidate_position_pick, [this](Ctx* k) {
               probe_starts.push_back({RF32(k->r[3]), RF32(k->r[3] + 4), RF32(k->r[3] + 8)});
               probe_ends.push_back({RF32(k->r[4]), RF32(k->r[4] + 4), RF32(k->r[4] + 8)});
               // The start was pushed just above, so size minus one is the index of the present
               // probe. Clearing probe_starts between rows also rewinds the answers.
               const size_t n = probe_starts.size() - 1;
               k->r[3] = uint32_t(n < blocked.size() ? blocked[n] : 0);
             }};
};

TEST_F(PoolBAimTest, RefusesObjectsThatMayNotHop) {
  struct Case {
    const char* what;
    uint32_t obj, dest, def, script, kind, state, path_keys;
    uint8_t def_flags;
  };
  // Each row spoils one condition and keeps the others good, so a hop that goes through points to
  // the one check that failed. Kinds 10 to 12 are refused as a range, whose neighbours 9 and 13
  // are tried after the loop.
  const Case cases[] = {
      {"no object", 0, kDest, kDef, kScriptRec, 1, 0, 0, 0},
      {"no destination", kObj, 0, kDef, kScriptRec, 1, 0, 0, 0},
      {"no definition", kObj, kDest, 0, kScriptRec, 1, 0, 0, 0},
      {"definition flag 0x10", kObj, kDest, kDef, kScriptRec, 1, 0, 0, 0x10},
      {"definition flag 0x80", kObj, kDest, kDef, kScriptRec, 1, 0, 0, 0x80},
      {"kind 10", kObj, kDest, kDef, kScriptRec, 10, 0, 0, 0},
      {"kind 11", kObj, kDest, kDef, kScriptRec, 11, 0, 0, 0},
      {"kind 12", kObj, kDest, kDef, kScriptRec, 12, 0, 0, 0},
      {"script with path keys", kObj, kDest, kDef, kScriptRec, 1, 0, 3, 0},
      {"state 2", kObj, kDest, kDef, kScriptRec, 1, 2, 0, 0},
      {"state 8", kObj, kDest, kDef, kScriptRec, 1, 8, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    W32(kObj + po::kDefinition, k.def);
    W32(kObj + po::kScript, k.script);
    W32(kObj + po::kKind, k.kind);
    W32(kObj + po::kState, k.state);
    W32(kScriptRec + ps::kPathKeyCount, k.path_keys);
    W8(kDef + pd::kFlags, k.def_flags);
    object_pool_b_aim(&c, k.obj, k.dest);
    EXPECT_EQ(R32(kObj + po::kState), k.state);
    EXPECT_EQ(RF32(kObj + po::kStateTimer), 0.8f);
    // The counts are totals for the test so far and must stay at 0 through all rows: a refusal has
    // to come before the first draw or probe, or it would shift the random sequence.
    EXPECT_EQ(rand.count(), 0u);
    EXPECT_EQ(probe.count(), 0u);
  }
  // The other definition bits do not stop it; kinds 9 and 13 hop.
  for (uint32_t kind : {9u, 13u}) {
    W32(kObj + po::kDefinition, kDef);
    W32(kObj + po::kScript, kScriptRec);
    W32(kObj + po::kKind, kind);
    W32(kObj + po::kState, 0);
    W32(kScriptRec + ps::kPathKeyCount, 0);
    // 0x6F sets every bit of the byte except 0x10 and 0x80, the two that refuse the hop, so it
    // shows in one go that the other six are ignored.
    W8(kDef + pd::kFlags, 0x6F);
    object_pool_b_aim(&c, kObj, kDest);
    EXPECT_EQ(R32(kObj + po::kState), kPoolBStateHop);
  }
  // State 1 may still hop. The caller's stack pointer here is 8 mod 16 (8-aligned, as the ABI
  // asks): the word it points at, the caller's back chain, stays as it was.
  W32(kObj + po::kState, 1);
  // Rounding down to 16 and taking 8 off gives, for a pointer ending in 0x100, one ending in
  // 0x0F8. A routine that realigns its frame must still restore exactly this value.
  const uint32_t sp = (c.r[1] & ~15u) - 8;
  c.r[1] = sp;
  W32(sp, 0x80AB0000u);
  object_pool_b_aim(&c, kObj, kDest);
  EXPECT_EQ(R32(kObj + po::kState), kPoolBStateHop);
  EXPECT_EQ(c.r[1], sp);
  EXPECT_EQ(R32(sp), 0x80AB0000u);
}

TEST_F(PoolBAimTest, SetsDirectionTimesAndProbesTheWay) {
  struct Case {
    const char* what;
    float dx, dz;  // destination relative to the translation (y differs by 5)
    int32_t r1, r2;
    std::vector<int32_t> blocked;
    size_t probes;
    bool zeroed;
    // Most rows keep these defaults. They exist for the row that places the object exactly at the
    // near distance, where the usual one would hide the difference between less-than and
    // less-or-equal.
    float near = 100.0f, one = 1.0f;
  };
  // The squared distance includes the height difference of 5. The far row gives 900 + 25 + 1600 =
  // 2525, not below 100, so its closeness is 0. The close row gives 9 + 25 + 16 = 50 and a
  // closeness of 1 - 50 / 100 = 0.5.
  const Case cases[] = {
      {"far, clear way", 30.0f, 40.0f, 16384, 8192, {}, 5, false},
      // Exactly at the near distance is not close: with a one unlike 1, one - s / near is not 0.
      {"at the near distance", 30.0f, 40.0f, 16384, 8192, {}, 5, false, 2525.0f, 2.0f},
      {"close, clear way", 3.0f, 4.0f, 0, 32767, {}, 5, false},
      {"anchor blocked", 3.0f, 4.0f, 100, 200, {1}, 1, true},
      {"third vertex blocked", 6.0f, 0.0f, 100, 200, {0, 0, 0, 7}, 4, true},
      // A distance, draws and a unit whose products and quotient round to single.
      {"close, rounding way", 3.1f, 4.3f, 23996, 18914, {}, 5, false},
      // Sums and products that round apart under any other grouping, or in double.
      {"close, rounding sums", 6.8f, 3.3f, 30333, 7081, {}, 5, false},
      {"close, rounding sums and closeness", 4.4f, 2.4f, 5841, 32234, {}, 5, false},
  };
  // With the usual 1 / 32768 the products with a draw would only change the exponent and be exact,
  // so a wrong order of multiplication would go unseen.
  put_f32(kImgShakeScale, 3.3e-5f);  // a unit that is not a power of two
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(kObj + po::kState, 0);
    put_f32(kObj + po::kStateTimer, 0.8f);
    put_f32(kImgHopNear, k.near);
    put_f32(kImgOne, k.one);
    // The y of 25 is 5 above the translation. It counts in the distance but must not tilt the hop
    // direction.
    put_floats(kDest, {10.0f + k.dx, 25.0f, 30.0f + k.dz});
    rands = {k.r1, k.r2};
    next_rand = 0;
    blocked = k.blocked;
    probe_starts.clear();
    probe_ends.clear();
    object_pool_b_aim(&c, kObj, kDest);
    EXPECT_EQ(R32(kObj + po::kState), kPoolBStateHop);
    EXPECT_EQ(RF32(kObj + po::kStateTimer), 0.0f);
    // Direction: flattened and normalised.
    const float ddx = (10.0f + k.dx) - 10.0f, ddz = (30.0f + k.dz) - 30.0f;
    const float len = std::sqrt(ddx * ddx + ddz * ddz);
    EXPECT_FLOAT_EQ(RF32(kObj + po::kHopDirection), ddx / len);
    EXPECT_EQ(RF32(kObj + po::kHopDirection + 4), 0.0f);
    EXPECT_FLOAT_EQ(RF32(kObj + po::kHopDirection + 8), ddz / len);
    // The terms are added in the same order as in the length fake, x, y, z, with 25 standing for
    // the squared height difference. Another order could round differently, and the times below
    // are compared exactly.
    const float s = ddx * ddx + 25.0f + ddz * ddz;
    const float close = s < K(kImgHopNear) ? K(kImgOne) - s / K(kImgHopNear) : 0.0f;
    const float unit = K(kImgShakeScale);
    // For the close row with a first draw of 0 this is 0.4 + 0 + 0.9 x 0.5 = 0.85. A nearer
    // destination lengthens the hop time, and beyond the near distance only the draw varies it.
    EXPECT_EQ(RF32(kObj + po::kHopTime), K(kImgSparkLate) + K(kImgHopSpread) * unit * float(k.r1) +
                                             K(kImgHopCloseTime) * close);
    // For the close row with a second draw of 32767 this is about 0.5 + 0.649 + 0.3 = 1.449.
    const float hop_scale =
        K(kImgHalf) + unit * K(kImgSparkParam) * float(k.r2) + K(kImgSparkParam) * close;
    // A blocked way does not cancel the hop: the state, direction and time are set as usual and
    // only the scale drops to 0.
    EXPECT_EQ(RF32(kObj + po::kHopScale), k.zeroed ? 0.0f : hop_scale);
    ASSERT_EQ(probe_starts.size(), k.probes);
    // Probe 0 starts at the anchor (translation + up x up_offset), the others at the vertices.
    EXPECT_EQ(probe_starts[0], (std::vector<float>{10.0f, 22.0f, 30.0f}));
    // The reach is computed from the local hop_scale and not from the object's field, which is
    // already 0 in the blocked rows although the probes were cast with the full scale.
    const float reach_x = RF32(kObj + po::kHopDirection) * hop_scale;
    EXPECT_EQ(probe_ends[0][0], 10.0f + reach_x);
    EXPECT_EQ(probe_ends[0][2], 30.0f + RF32(kObj + po::kHopDirection + 8) * hop_scale);
    // Probe n belongs to vertex n - 1, at 12 bytes each. Probing stops at the first blocked
    // answer: with answers 0, 0, 0, 7 the anchor and vertices 0 to 2 are tried and the fourth
    // vertex is not.
    for (size_t n = 1; n < probe_starts.size(); ++n)
      EXPECT_EQ(probe_starts[n][0], RF32(kVerts + 12 * uint32_t(n - 1)) + 100.0f) << n;
    for (size_t n = 0; n < probe_starts.size(); ++n) EXPECT_EQ(probe.call(n).arg(2), 48u);
  }
  // Two draws per case.
  EXPECT_EQ(rand.count(), 2 * std::size(cases));
}

// ---- Screen tests ------------------------------------------------------------------------------

TEST_F(PoolBStatesTest, MeshOnScreenByTheCornersOutcodes) {
  // The fakes make the projected corners the vertices + (100, 0, 0).
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A and B are opposite corners of the quad. One inside corner is enough for a 1; otherwise the
  // answer depends on which sides of the 640 x 480 screen and of the depth range 0 to 1 the
  // corners lie.
  struct Case {
    const char* what;
    float ax, ay, az, bx, by, bz;
    uint32_t want;
  };
  // Two outside corners that share a side give 0, as with both above. Corners on different sides
  // give 1, since the quad between them may cross the screen. With x not a number every comparison
  // is false, so that corner counts neither as inside nor as outside, and the row expects 0.
  const Case cases[] = {
      {"corner A inside", 10, 10, 0.5f, -900, -900, 0.5f, 1},
      {"corner B inside", -900, -900, 0.5f, 10, 10, 0.5f, 1},
      {"exactly on the right and bottom edges", 540, 480, 0.5f, 9000, 9000, 0.5f, 1},
      {"both behind", -200, 100, -0.5f, 900, 100, -0.1f, 0},
      {"both beyond the far plane", -200, 100, 1.5f, 900, 100, 2.0f, 0},
      {"left and right, rows inside", -200, 100, 0.5f, 900, 200, 0.5f, 1},
      {"left and right, rows above", -200, -10, 0.5f, 900, -20, 0.5f, 0},
      {"above and below, columns inside", 50, -10, 0.5f, 60, 900, 0.5f, 1},
      {"above and below, columns left", -150, -10, 0.5f, -160, 900, 0.5f, 0},
      {"diagonal across", -200, -10, 0.5f, 900, 900, 0.5f, 1},
      {"left-above and left-below", -200, -10, 0.5f, -200, 900, 0.5f, 0},
      {"three bits differ", -200, 100, 0.5f, 900, -10, 0.5f, 1},
      {"above and right: another pair", 50, -10, 0.5f, 900, 200, 0.5f, 1},
      {"both left", -200, 100, 0.5f, -300, 200, 0.5f, 0},
      {"one bit differs", -200, -10, 0.5f, -300, 200, 0.5f, 0},
      {"not a number sets no bits", nan, 100, 0.5f, 900, 200, 0.5f, 0},
      {"one behind, one in front", -200, 100, -0.5f, 900, 100, 0.5f, 1},
      // A corner on the near or far plane is not behind it or beyond it.
      {"A on the near plane", -200, 100, 0.0f, 900, 100, -0.5f, 1},
      {"B on the near plane", -200, 100, -0.5f, 900, 100, 0.0f, 1},
      {"A on the far plane", -200, 100, 1.0f, 900, 100, 1.5f, 1},
      {"B on the far plane", -200, 100, 1.5f, 900, 100, 1.0f, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A goes into the first vertex and B into the fourth, with zeros between. Taking 100 off x
    // cancels the transform fake, so the numbers in the table are the projected positions
    // themselves.
    put_floats(kVerts, {k.ax - 100, k.ay, k.az, 0, 0, 0, 0, 0, 0, k.bx - 100, k.by, k.bz});
    EXPECT_EQ(object_pool_b_mesh_on_screen(&c, kObj), k.want);
  }
  EXPECT_EQ(project.call(0).arg(2), kPoolBViewProjection);
  EXPECT_EQ(transform.call(0).arg(2), kRes + sn::kMatrix);
  EXPECT_EQ(object_pool_b_mesh_on_screen(&c, 0u), 0u);
}

TEST_F(PoolBStatesTest, AnchorOnScreenLiftsTheTranslationAlongUp) {
  struct Case {
    float tx, ty, up_offset;
    uint32_t want;
  };
  // The edges belong to the screen: 470 + 10 = 480 passes while 475 + 10 = 485 does not. The last
  // row starts inside at 20 and an offset of -25 takes it to -5, so the lifted point is what
  // counts.
  const Case cases[] = {
      {10, 20, 5, 1},    {0, 0, 0, 1},      {640, 470, 10, 1},
      {640, 475, 10, 0}, {-0.5f, 20, 0, 0}, {10, 20, -25, 0},
  };
  for (const Case& k : cases) {
    put_floats(kRes + sn::kMatrix + 48, {k.tx, k.ty, 3.0f});
    put_f32(kObj + po::kUpOffset, k.up_offset);
    EXPECT_EQ(object_pool_b_anchor_on_screen(&c, kObj), k.want) << k.tx << " " << k.ty;
    // The recorded argument is an address, so the lifted point has to be read right after the
    // call, before another call can use the same memory.
    const FakeCall& call = project.calls().back();
    EXPECT_EQ(RF32(call.arg(1) + 4), k.ty + k.up_offset);
    EXPECT_EQ(call.arg(2), kPoolBViewProjection);
  }
  EXPECT_EQ(object_pool_b_anchor_on_screen(&c, 0u), 0u);
  // Each axis is single(up x offset) + translation: 1 + single(0.9f x 1.3f) and so on, each an
  // ulp from the sum of the exact product.
  put_floats(kCameraUp, {0.9f, 1.1f, 1.3f});
  put_floats(kRes + sn::kMatrix + 48, {1.0f, 2.0f, 3.0f});
  put_f32(kObj + po::kUpOffset, 1.3f);
  object_pool_b_anchor_on_screen(&c, kObj);
  const uint32_t at = project.calls().back().arg(1);
  EXPECT_EQ(R32(at), 0x400AE148u);
  EXPECT_EQ(R32(at + 4), 0x405B851Eu);
  EXPECT_EQ(R32(at + 8), 0x4096147Au);
}

// ---- Fade --------------------------------------------------------------------------------------

TEST_F(PoolBStatesTest, FadePhasesByTimerAndLevel) {
  struct Case {
    const char* what;
    int32_t level;
    float t;
    uint32_t want;
    float factor;
    int brightness;  // -1: not set
    bool erase, tint, sparks;
  };
  // T1 0.5, T2 1.75, T3 3.0, T4 3.5, T5 2.5, T6 2.0.
  const Case cases[] = {
      {"tint", 5, 0.25f, 0, 1.0f - 2.0f * 0.25f, -1, false, true, true},
      {"sparks only", 5, 1.0f, 0, 0.0f, -1, false, false, true},
      {"end of the spark phase", 0, 1.75f, 0, 0.0f, -1, false, false, true},
      {"erase", 5, 2.0f, 0, 0.0f, -1, true, false, false},
      {"dim high", 3, 3.25f, 0, 0.0f, 0, false, false, false},
      {"retire high", 5, 3.5f, kResultRetired, 0.0f, -1, false, false, false},
      {"dim low", 0, 1.9f, 0, 0.0f, int(90.0f * (2.0f - 1.9f)), false, false, false},
      {"retire low", 0, 2.0f, kResultRetired, 0.0f, -1, false, false, false},
      {"low level never erases", 0, 2.9f, kResultRetired, 0.0f, -1, false, false, false},
      // The far ends: the tint up to T1 only, level 2 still low, the erase up to T3 only.
      {"the tint ends at T1", 5, 0.5f, 0, 0.0f, -1, false, false, true},
      {"level 2 is a low level", 2, 2.0f, kResultRetired, 0.0f, -1, false, false, false},
      {"the erase ends at T3", 5, 3.0f, 0, 0.0f, 0, false, false, false},
  };
  // The erase step has its own test, so here it is only counted and does no work.
  Fake erase(object_pool_b_erase_step);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    W32(kLevelSetting, uint32_t(k.level));
    set_timer(k.t);
    // No row expects 123, so a phase that forgot to write the factor would be caught.
    put_f32(kFactor, 123.0f);
    const size_t e0 = erase.count(), b0 = bright.count(), r0 = rgba.count(), p0 = pick.count();
    EXPECT_EQ(object_pool_b_state_fade(&c, kObj, kFactor), k.want);
    EXPECT_EQ(RF32(kFactor), k.factor);
    EXPECT_EQ(erase.count() - e0, k.erase ? 1u : 0u);
    EXPECT_EQ(rgba.count() - r0, k.tint ? 1u : 0u);
    // A spark phase always makes seven tries. Picks are counted and not particles, because the
    // queue is empty here and every try fails.
    EXPECT_EQ(pick.count() - p0, k.sparks ? 7u : 0u);
    if (k.brightness < 0) {
      EXPECT_EQ(bright.count(), b0);
    } else {
      ASSERT_EQ(bright.count(), b0 + 1);
      EXPECT_EQ(bright.calls().back().arg(0), kMeshHandle);
      // Only the low byte carries the brightness. At 3.25 s the high-level formula 80 x (2.5 -
      // 3.25) is negative and must come out as 0, while the low-level row gives 90 x 0.1,
      // truncated to 9.
      EXPECT_EQ(bright.calls().back().arg(1) & 0xFF, uint32_t(k.brightness));
      EXPECT_EQ(bright.calls().back().arg(2), 1u);
    }
  }
  // Dimming at high levels before T5: 80 x (2.5 - 2.25) = 20.
  W32(kLevelSetting, 5);
  set_timer(3.25f);
  // Moving the end of the dimming to 3.4 lets the formula come out positive within the dimming
  // phase: at 3.25 s it is 80 x 0.15, which truncates to 12.
  put_f32(kImgFadeDimEnd, 3.4f);
  object_pool_b_state_fade(&c, kObj, kFactor);
  EXPECT_EQ(bright.calls().back().arg(1) & 0xFF, uint32_t(int(80.0f * (3.4f - 3.25f))));
  // Null arguments.
  put_f32(kFactor, 5.0f);
  // With a null object the valid factor must not be written either, hence the 5 that has to
  // survive both calls.
  EXPECT_EQ(object_pool_b_state_fade(&c, 0u, kFactor), 0u);
  EXPECT_EQ(object_pool_b_state_fade(&c, kObj, 0u), 0u);
  EXPECT_EQ(RF32(kFactor), 5.0f);
}

// The tint bytes t x 100 + 20 and t x 50 + 100, each product and sum rounded to single: at
// 0.38 s the products round up to whole numbers (58 and 119, not the 57 and 118 of the exact
// products); just under 0.2 and 0.3 s the single sum rounds up to 40 and 115, where the exact
// product's sum, even rounded to single once, stays under them (39 and 114). The factor
// 1 - 2.3 x t rounds its product to single before the difference.
TEST_F(PoolBStatesTest, FadeTintSetsTheDrawFlagAndColour) {
  struct Case {
    uint32_t t_bits, u1, u2;
  };
  // The last two times are given as bits, because they lie just below 0.2 and 0.3 and a decimal
  // literal would make it hard to see which neighbouring float is meant.
  const Case cases[] = {
      {std::bit_cast<uint32_t>(0.38f), 58, 119}, {0x3E4CCCCBu, 40, 110}, {0x3E999997u, 49, 115}};
  put_f32(kImgFadeSlope, 2.3f);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.t_bits);
    const float t = std::bit_cast<float>(k.t_bits);
    set_timer(t);
    // The flag word is put back for each row. The step leaves its bit set, so without this only
    // the first row would prove that it sets it.
    W32(kMeshHandle + pool_b_mesh::kDrawFlags, 0x100);
    const size_t before = rgba.count();
    object_pool_b_state_fade(&c, kObj, kFactor);
    EXPECT_EQ(R32(kMeshHandle + pool_b_mesh::kDrawFlags), 0x108u);
    ASSERT_EQ(rgba.count(), before + 1);
    EXPECT_EQ(rgba.calls().back().arg(0), kMeshHandle);
    // The first colour value goes into bits 8 to 15 and the second into the low byte, below a full
    // top byte. For the first row, 58 and 119 give 0xFF003A77.
    EXPECT_EQ(rgba.calls().back().arg(1), 0xFF000000u | k.u1 << 8 | k.u2);
    EXPECT_EQ(RF32(kFactor), 1.0f - 2.3f * t);
  }
}

TEST_F(PoolBStatesTest, FadeSparkKindsByTryValueAndTimer) {
  // Seven tries: 0 weak first try (rand odd: kind 39), 1 failed, 2 strong, 3 strong (odd: 35),
  // 4 value too low, 5 failed, 6 strong.
  picks = {{true, 1, 2, 250}, Pick{}, {true, 3, 0.5f, 209}, {true, 4, 1, 255},
           {true, 5, 1, 100}, Pick{}, {true, 6, 1, 220}};
  // The first try takes the 1 for its kind, then each strong spark takes one draw for its depth:
  // 1000, 2000 and 3000 for tries 2, 3 and 6.
  rands = {1, 1000, 2000, 3000};
  set_timer(1.0f);
  W32(kLevelSetting, 3);
  object_pool_b_state_fade(&c, kObj, kFactor);
  // Seven tries less the two failed ones. A failed try leaves no gap in the recorded calls, so
  // call 1 belongs to try 2 and call 3 to try 4.
  ASSERT_EQ(particle.count(), 5u);
  const int32_t kinds[] = {39, 34, 35, 31, 34};
  // The first try is weak although its value is 250. For the strong ones the number of the try
  // decides the kind: 34 for tries 2 and 6, 35 for try 3.
  for (size_t n = 0; n < 5; ++n) EXPECT_EQ(int32_t(particle.call(n).arg(0)), kinds[n]) << n;
  // Weak first try: the shared vector, no data, parameter zero; transformed point.
  EXPECT_EQ(particle.call(0).arg(3), defs::kSubdefRangeValues);
  EXPECT_EQ(particle.call(0).arg(4), 0u);
  EXPECT_EQ(float(particle.call(0).farg(0)), 0.0f);
  EXPECT_EQ(particle_points[0][0], 101.0f);
  // Strong spark of try 2: random depth, lift from the quad height (level below 4), the object
  // pointer as 4 bytes of data.
  const FakeCall& s = particle.call(1);
  // With the first depth draw of 1000 this is 0.25 + 1000 / 32768 x 8, about 0.494. Draws range up
  // to 32767, so the depth stays between 0.25 and 8.25.
  EXPECT_EQ(particle_points[1][2], 0.25f + (1.0f / 32768.0f) * 1000.0f * 8.0f);
  // The lift is what is left of the quad above the picked y, 1.5 - 0.5, plus the time left in the
  // spark phase, 1.75 - 1.0, so 1.75 in all.
  EXPECT_EQ(float(s.farg(0)), (1.5f - 0.5f) + (1.75f - 1.0f));
  EXPECT_EQ(s.arg(5), 4u);
  // Weak spark of try 4: its own upward velocity and the spark parameter.
  const FakeCall& w = particle.call(3);
  EXPECT_EQ(particle_velocities[3], (std::vector<float>{0.0f, 7.0f, 0.0f}));
  EXPECT_EQ(particle_points[3], (std::vector<float>{105.0f, 1.0f, 0.125f}));
  EXPECT_EQ(float(w.farg(0)), 0.6f);
  // Level 4 and above: the lift is the constant minus t.
  W32(kLevelSetting, 5);
  picks = {Pick{}, Pick{}, {true, 3, 0.5f, 209}};
  // Replacing the list does not rewind it. Without this the fake would go on from the old index,
  // seven, and answer every try with a failure.
  next_pick = 0;
  rands = {0};
  next_rand = 0;
  object_pool_b_state_fade(&c, kObj, kFactor);
  EXPECT_EQ(float(particle.calls().back().farg(0)), 6.0f - 1.0f);
  W32(kLevelSetting, 4);  // from level 4 on
  next_pick = 0;
  next_rand = 0;
  object_pool_b_state_fade(&c, kObj, kFactor);
  EXPECT_EQ(float(particle.calls().back().farg(0)), 6.0f - 1.0f);
  // Too early for strong sparks: weak only.
  set_timer(0.1f);
  // The two failed picks put the spark on try 2, past the first try that is weak in any case. The
  // value 250 is high enough for a strong spark, so only the timer can hold it back.
  picks = {Pick{}, Pick{}, {true, 3, 0.5f, 250}};
  next_pick = 0;
  object_pool_b_state_fade(&c, kObj, kFactor);
  EXPECT_EQ(int32_t(particle.calls().back().arg(0)), 31);
  // A value of 208, or a timer at the strong sparks' start, is not strong.
  for (const auto& [value, t] : {std::pair{uint8_t(208), 1.0f}, std::pair{uint8_t(209), 0.2f}}) {
    // Both comparisons are strict: a value has to exceed 208 and the timer has to exceed 0.2. Each
    // pair leaves the other condition satisfied.
    set_timer(t);
    picks = {Pick{}, Pick{}, {true, 3, 0.5f, value}};
    next_pick = 0;
    object_pool_b_state_fade(&c, kObj, kFactor);
    EXPECT_EQ(int32_t(particle.calls().back().arg(0)), 31) << int(value) << " " << t;
  }
  // Three strong tries whose depth 0.1 + (3.3e-5 x r) x 0.7 and lift (1.5 - y) + (1.75 - t),
  // each step rounded to single, come out apart under each other grouping, or in double.
  W32(kLevelSetting, 3);
  put_f32(kImgLandingScale, 0.1f);
  put_f32(kImgShakeScale, 3.3e-5f);
  put_f32(kImgFadeStrongDepth, 0.7f);
  set_timer(0.61f);
  picks = {Pick{}, Pick{}, {true, 3, 0.3f, 209}, {true, 4, 0.7f, 255},
           Pick{}, Pick{}, {true, 6, 1.1f, 220}};
  next_pick = 0;
  rands = {1000, 2000, 3000};
  next_rand = 0;
  const size_t before = particle.count();
  object_pool_b_state_fade(&c, kObj, kFactor);
  ASSERT_EQ(particle.count(), before + 3);
  const float ys[3] = {0.3f, 0.7f, 1.1f}, draws[3] = {1000.0f, 2000.0f, 3000.0f};
  for (size_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    // The draw is scaled by the unit first and by the depth second. The expected value repeats
    // that grouping, since an exact comparison fails on a difference in the last bit.
    EXPECT_EQ(particle_points[before + n][2], 0.1f + (3.3e-5f * draws[n]) * 0.7f);
    EXPECT_EQ(float(particle.call(before + n).farg(0)), (1.5f - ys[n]) + (1.75f - 0.61f));
  }
}

// ---- Burst -------------------------------------------------------------------------------------

TEST_F(PoolBStatesTest, BurstPhaseRecoloursRestartsAndThrows) {
  set_timer(0.25f);
  // r1, r2 (colour), frame, draw flag, then no further rands.
  rands = {16384, 32767, 7, 12};
  // All good picks are the same point, so the counts depend only on which tries failed and how the
  // tries are divided between pieces and particles.
  picks = std::vector<Pick>(10, Pick{true, 1, 2, 200});
  picks[1].ok = false;
  picks[6].ok = false;
  EXPECT_EQ(object_pool_b_state_burst(&c, kObj, kFactor), 0u);
  // The range and the unit are multiplied first and the draw comes last, which gives 150 / 32768 x
  // 16384 = 75 for the grey channels.
  const float range = 150.0f * (1.0f / 32768.0f);
  const uint32_t grey = uint32_t(range * 16384.0f);
  float last = range * 16384.0f + (1.0f / 32768.0f) * 32767.0f * 300.0f;
  // The sum is 75 plus almost 300, so this row runs into the limit of 200, and the whole colour is
  // 0xFF4B4BC8.
  last = last > 200.0f ? 200.0f : last;
  ASSERT_EQ(rgba.count(), 1u);
  EXPECT_EQ(rgba.call(0).arg(1), 0xFF000000u | grey << 16 | grey << 8 | uint32_t(last));
  EXPECT_EQ(RF32(kFactor), 0.0f);
  // The third draw picks the frame by its remainder: 7 gives frame 2 of 0 to 4.
  EXPECT_EQ(R32(kObj + po::kAnimFrame), 7u % 5);
  // The fourth draw chooses between two flag values: 12 gives the alternative one, and the level
  // zero test sees the other with a draw of 1.
  EXPECT_EQ(R32(kMeshHandle + pool_b_mesh::kDrawFlags), pool_b_mesh::kDrawBurstAlt);
  // Tries 0, 2, 3 throw pieces (1 failed); 4, 5, 7, 8, 9 throw particles (6 failed).
  EXPECT_EQ(piece.count(), 3u);
  EXPECT_EQ(particle.count(), 5u);
  EXPECT_EQ(int32_t(piece.call(0).arg(0)), 2);
  EXPECT_EQ(piece.call(0).arg(2), kCameraAxisZ);
  EXPECT_EQ(piece.call(0).arg(5) & 0xFF, 255u);
  EXPECT_EQ(float(piece.call(0).farg(0)), 9.0f);
  EXPECT_EQ(float(piece.call(0).farg(2)), 0.375f);
  // The piece fake keeps only the address, which is read after the whole burst has run. That works
  // because every successful pick has the same x, so a later write leaves 101 there as well.
  EXPECT_EQ(RF32(piece.call(0).arg(1)), 101.0f);
  EXPECT_EQ(int32_t(particle.call(0).arg(0)), 20);
  EXPECT_EQ(particle_velocities[0], (std::vector<float>{0.0f, 0.5f, 0.0f}));
  EXPECT_EQ(particle_points[0], (std::vector<float>{101.0f, 2.0f, 0.375f}));
  // The last channel is clamped to the constant.
  EXPECT_LE(uint32_t(rgba.call(0).arg(1) & 0xFF), 200u);
}

// With a unit of 1e-4 the colour's channels range x r1 and range x r1 + (unit x r2) x 300, each
// step rounded to single, land on or just under whole numbers that any other grouping, or the
// sum in double, truncates apart.
TEST_F(PoolBStatesTest, BurstColourRoundsInSingle) {
  struct Case {
    int32_t r1, r2;
    uint32_t grey, blue;
  };
  // In the first row range x r1 is 92.91, giving 92, and adding 1003 x 0.0001 x 300 = 30.09 lands
  // on 123. The second row's sum, 143.13 + 27.87, is 171 on paper but stays just under it in
  // single, so 170 is expected.
  const Case cases[] = {{6194, 1003, 92, 123}, {9542, 929, 143, 170}, {1830, 2685, 27, 108}};
  put_f32(kImgShakeScale, 1e-4f);
  set_timer(0.25f);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.r1 << " " << k.r2);
    rands = {k.r1, k.r2};
    next_rand = 0;
    const size_t before = rgba.count();
    object_pool_b_state_burst(&c, kObj, kFactor);
    ASSERT_EQ(rgba.count(), before + 1);
    EXPECT_EQ(rgba.calls().back().arg(1), 0xFF000000u | k.grey << 16 | k.grey << 8 | k.blue);
  }
}

// The burst recolours while t is at most 1, above level 2 or up to half of it; after it the
// mesh is white below level 3 and grey from it. Particles come from level 3.
TEST_F(PoolBStatesTest, BurstPhaseEndsByLevelAndTime) {
  struct Case {
    int32_t level;
    float t;
    uint32_t colour;  // 0xFF000000: recoloured from draws of 0
    size_t particles;
  };
  // Where particles are thrown there are six: all ten picks succeed, the first four tries throw
  // pieces and the remaining six particles. Below level 3 those six tries throw nothing.
  const Case cases[] = {{2, 0.75f, 0xFFFFFFFFu, 0}, {0, 0.5f, 0xFF000000u, 0},
                        {5, 1.0f, 0xFF000000u, 6},  {3, 1.5f, 0xFF505050u, 0},
                        {3, 0.25f, 0xFF000000u, 6}, {2, 0.25f, 0xFF000000u, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.level << " " << k.t);
    W32(kLevelSetting, uint32_t(k.level));
    // Each row sets its own timer, since a step that ends the burst moves the timer on to 4 and
    // would put the next row into the late phase.
    set_timer(k.t);
    rands = {};
    next_rand = 0;
    picks = std::vector<Pick>(10, Pick{true, 1, 2, 200});
    next_pick = 0;
    const size_t before = particle.count();
    object_pool_b_state_burst(&c, kObj, kFactor);
    EXPECT_EQ(rgba.calls().back().arg(1), k.colour);
    EXPECT_EQ(particle.count() - before, k.particles);
  }
}

TEST_F(PoolBStatesTest, BurstAtLevelZeroThrowsAtMostFourPieces) {
  W32(kLevelSetting, 0);
  set_timer(0.25f);
  rands = {0, 0, 0, 1};
  picks = std::vector<Pick>(10, Pick{true, 1, 2, 200});
  object_pool_b_state_burst(&c, kObj, kFactor);
  EXPECT_EQ(piece.count(), 4u);
  EXPECT_EQ(particle.count(), 0u);
  // All ten picks are still made at level 0, although only the first four lead to anything. The
  // level changes what is thrown and not how many surface points are asked for.
  EXPECT_EQ(pick.count(), 10u);
  EXPECT_EQ(R32(kMeshHandle + pool_b_mesh::kDrawFlags), pool_b_mesh::kDrawBurst);
}

TEST_F(PoolBStatesTest, BurstLaterThrowsOccasionallyAndResets) {
  struct Case {
    const char* what;
    int32_t level;
    float t;
    int32_t r;
    bool pick_ok;
    size_t pieces;
    bool reset;
  };
  // From 4.0 s on, that value included, an odd draw allows one pick and so at most one piece.
  // Between the burst and 4.0 s the step resets the object instead, from 0.5 s on low levels and
  // from 1.0 s on high ones.
  const Case cases[] = {
      {"late, odd draw", 5, 4.0f, 1, true, 1, false},
      {"late, odd draw, failed pick", 5, 4.5f, 3, false, 0, false},
      {"late, even draw", 5, 4.0f, 2, true, 0, false},
      {"after the burst", 5, 1.5f, 0, true, 0, true},
      {"low level after half", 0, 0.75f, 0, true, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    W32(kLevelSetting, uint32_t(k.level));
    set_timer(k.t);
    rands = {k.r};
    next_rand = 0;
    picks = {{k.pick_ok, 1, 1, 200}};
    next_pick = 0;
    const size_t p0 = piece.count(), r0 = rgba.count();
    // Frame 3 and cursor 9 are neither of the reset values, so a reset to 0 and -1 shows, and so
    // does a late step that wrongly touches the frame.
    W32(kObj + po::kAnimFrame, 3);
    W32(kObj + po::kAnimCursor, 9);
    EXPECT_EQ(object_pool_b_state_burst(&c, kObj, kFactor), 0u);
    EXPECT_EQ(piece.count() - p0, k.pieces);
    EXPECT_EQ(RF32(kFactor), 1.0f);
    if (k.reset) {
      ASSERT_EQ(rgba.count(), r0 + 1);
      EXPECT_EQ(rgba.calls().back().arg(1), k.level < 3 ? 0xFFFFFFFFu : 0xFF505050u);
      // The reset moves the timer to the start of the late phase. The next step then throws pieces
      // by chance and does not reset again, so the mesh is recoloured once.
      EXPECT_EQ(RF32(kObj + po::kStateTimer), 4.0f);
      EXPECT_EQ(RS32(kObj + po::kAnimCursor), -1);
      EXPECT_EQ(R32(kObj + po::kAnimFrame), 0u);
      EXPECT_EQ(R32(kMeshHandle + pool_b_mesh::kDrawFlags), pool_b_mesh::kDrawBurst);
    } else {
      EXPECT_EQ(rgba.count(), r0);
      EXPECT_EQ(RF32(kObj + po::kStateTimer), k.t);
      EXPECT_EQ(R32(kObj + po::kAnimFrame), 3u);
    }
  }
  EXPECT_EQ(object_pool_b_state_burst(&c, 0u, kFactor), 0u);
}

// ---- Vanish ------------------------------------------------------------------------------------

TEST_F(PoolBStatesTest, VanishHoldsDimsAndRetires) {
  // The flag is set here and clear in the next test, where the same level and a timer of 1.5 s
  // lead to another script. With it set the object stays, hides and goes on to dim and retire.
  W8(kDef + pd::kFlags, pd::kFlagKeepScript);
  struct Case {
    const char* what;
    int32_t level;
    float t;
    uint32_t want;
    bool hidden;
    int brightness;
  };
  // At high levels the object stays visible for the first second, while levels up to 2 hide it at
  // once. The dimming byte falls with the time left to 3 s: at 2 s it is 1 x 70. Rows exactly at 1
  // and 1.75 s fix which phase owns the boundary.
  const Case cases[] = {
      {"hold, high level", 5, 0.5f, 0, false, -1},
      {"hold, low level", 0, 0.5f, 0, true, -1},
      {"after the hold", 5, 1.5f, 0, true, -1},
      {"dimming", 5, 2.0f, 0, true, int((3.0f - 2.0f) * 70.0f)},
      {"retire", 0, 3.0f, kResultRetired, true, -1},
      {"the hold ends at 1", 5, 1.0f, 0, true, -1},
      {"level 2 holds hidden", 2, 0.5f, 0, true, -1},
      {"the dimming starts after 1.75", 5, 1.75f, 0, true, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    W32(kLevelSetting, uint32_t(k.level));
    set_timer(k.t);
    // Factor and visibility start from values that hiding would change, so a row that expects no
    // hiding proves that neither was written.
    put_f32(kFactor, 0.75f);
    W8(kVisible, 1);
    const size_t b0 = bright.count();
    EXPECT_EQ(object_pool_b_state_vanish(&c, kObj, kFactor, kVisible), k.want);
    EXPECT_EQ(R8(kVisible), k.hidden ? 0u : 1u);
    EXPECT_EQ(RF32(kFactor), k.hidden ? 0.0f : 0.75f);
    if (k.brightness < 0) {
      EXPECT_EQ(bright.count(), b0);
    } else {
      ASSERT_EQ(bright.count(), b0 + 1);
      EXPECT_EQ(bright.calls().back().arg(1) & 0xFF, uint32_t(k.brightness));
    }
  }
  for (uint32_t null_arg = 0; null_arg < 3; ++null_arg) {
    // A row above retires at 3 s, so an answer of 0 here shows that the null pointer ended the
    // call early and not that the phase had nothing to do.
    set_timer(3.0f);
    EXPECT_EQ(object_pool_b_state_vanish(&c, null_arg == 0 ? 0 : kObj, null_arg == 1 ? 0 : kFactor,
                                         null_arg == 2 ? 0 : kVisible),
              0u);
  }
}

TEST_F(PoolBStatesTest, VanishMovesOnToTheNextUsableScript) {
  // Entering a script is only recorded. The object therefore keeps its current script, and every
  // row starts from the same state.
  Fake enter(object_pool_b_enter_script);
  // Every slot gets a record of its own, 0x40 bytes after the last, with its flags cleared, so a
  // script counts as usable only where the test marks it below.
  for (uint32_t n = 0; n < pd::kScriptSlots; ++n) {
    W32(kDef + pd::kScripts + 4 * n, kScripts + 0x40 * n);
    W32(kScripts + 0x40 * n + ps::kFlags, 0);
  }
  auto usable = [](uint32_t n) { W32(kScripts + 0x40 * n + ps::kFlags, ps::kFlagUsable); };
  usable(3);
  usable(6);
  W32(kDef + pd::kScripts + 4 * 5, 0);  // slot 5 empty
  // A usable script in the word past the slots: no link reaches it.
  W32(kDef + pd::kScripts + 4 * pd::kScriptSlots, kScripts + 0x40 * pd::kScriptSlots);
  usable(pd::kScriptSlots);
  struct Case {
    const char* what;
    bool links;
    uint8_t extra;
    std::vector<uint8_t> dest;
    int want;  // -1: no script entered
  };
  // The second row shows the search: 255 is no link, script 2 is not usable, 200 is out of range,
  // slot 5 is empty, so 6 is taken although 3 follows. The extra link comes before the eight, and
  // when no link helps the slots are searched from the start, which finds 3.
  const Case cases[] = {
      {"extra link", true, 9, {255, 255, 255, 255, 255, 255, 255, 255}, 9},
      {"first usable link", true, 255, {255, 2, 200, 5, 6, 3, 255, 255}, 6},
      {"no usable link: first usable slot", true, 255, {255, 1, 255, 255, 255, 255, 255, 255}, 3},
      {"no link table", false, 0, {}, 3},
      {"the usable link is the last", true, 255, {255, 1, 255, 255, 255, 255, 255, 6}, 6},
      {"a link past the slots is no script", true, 255, {10, 255, 255, 255, 255, 255, 255, 255}, 3},
      // The byte after the eight links is not a link.
      {"nothing past the last link", true, 255, {255, 255, 255, 255, 255, 255, 255, 255, 6}, 3},
  };
  set_timer(1.5f);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    W32(kObj + po::kLinks, k.links ? kLinkRec : 0);
    W8(kLinkRec + pl::kExtraDest, k.extra);
    // The row without a link table has no bytes to write, so those of the row before stay in the
    // record. They do no harm, because the object's link pointer is 0 for that row.
    for (uint32_t i = 0; i < k.dest.size(); ++i) W8(kLinkRec + pl::kDest + i, k.dest[i]);
    const size_t e0 = enter.count();
    put_f32(kFactor, 0.75f);
    W8(kVisible, 1);
    EXPECT_EQ(object_pool_b_state_vanish(&c, kObj, kFactor, kVisible), 0u);
    ASSERT_EQ(enter.count(), e0 + 1);
    EXPECT_EQ(enter.calls().back().arg(1) & 0xFF, uint32_t(k.want));
    EXPECT_EQ(RF32(kFactor), 0.75f);  // the step keeps running
    EXPECT_EQ(R8(kVisible), 1u);
  }
  // No usable script anywhere: nothing entered. The current script usable: nothing either.
  W32(kObj + po::kLinks, 0);
  W32(kScripts + 0x40 * 3 + ps::kFlags, 0);
  W32(kScripts + 0x40 * 6 + ps::kFlags, 0);
  usable(pd::kScriptSlots - 1);  // but the last slot's: it is found
  // With 3 and 6 cleared, the only usable script left within the slots is the last. Finding it
  // shows that the search runs to the end, while the marked record one past it stays unreachable.
  EXPECT_EQ(object_pool_b_state_vanish(&c, kObj, kFactor, kVisible), 0u);
  EXPECT_EQ(enter.calls().back().arg(1) & 0xFF, pd::kScriptSlots - 1);
  W32(kScripts + 0x40 * (pd::kScriptSlots - 1) + ps::kFlags, 0);
  const size_t e0 = enter.count();
  // The count taken above covers this call, with nothing usable, and the next, where slot 3 is
  // usable again but the current script is usable too and so is kept.
  EXPECT_EQ(object_pool_b_state_vanish(&c, kObj, kFactor, kVisible), 0u);
  usable(3);
  W32(kScriptRec + ps::kFlags, ps::kFlagUsable);
  EXPECT_EQ(object_pool_b_state_vanish(&c, kObj, kFactor, kVisible), 0u);
  EXPECT_EQ(enter.count(), e0);
  // At low levels the object dims instead.
  W32(kScriptRec + ps::kFlags, 0);
  // Slot 3 is still usable and the timer is still 1.5 s, so only the level stops the change of
  // script. The object is hidden instead.
  W32(kLevelSetting, 0);
  EXPECT_EQ(object_pool_b_state_vanish(&c, kObj, kFactor, kVisible), 0u);
  EXPECT_EQ(enter.count(), e0);
  EXPECT_EQ(R8(kVisible), 0u);
  W8(kVisible, 1);
  W32(kLevelSetting, 2);  // level 2 is low too
  EXPECT_EQ(object_pool_b_state_vanish(&c, kObj, kFactor, kVisible), 0u);
  EXPECT_EQ(enter.count(), e0);
  EXPECT_EQ(R8(kVisible), 0u);
}

// ---- Hit stamp ---------------------------------------------------------------------------------

TEST_F(PoolBStatesTest, StampPicksATextureAndShiftsByShooter) {
  Fake stamp(object_pool_b_stamp_texture);
  // The rands list holds exactly the draws a row may use, one for shooters 0 and 1 and two for the
  // others; the length is compared with next_rand at the end.
  struct Case {
    const char* what;
    uint32_t t0, t1, t2;
    uint8_t shooter;
    std::vector<int32_t> rands;
    uint32_t want_tex;
    int32_t a, b, cc;
  };
  // The first draw picks one of three textures by its remainder, so 4 gives the second. The second
  // draw picks one of six shifts the same way: 10 gives case 4. In the last row 0x10005 has to
  // lose its high bit first: 5 gives case 5, while the full number would leave 3.
  const Case cases[] = {
      {"slot by draw, shooter 0", 11, 22, 33, 0, {2}, 33, 2, 0, 2},
      {"shooter 1", 11, 22, 33, 1, {4}, 22, 3, 2, 0},
      {"empty slot: first set one", 0, 0, 33, 0, {1}, 33, 2, 0, 2},
      {"other shooter k 0", 11, 22, 33, 2, {0, 6}, 11, 0, 1, 4},
      {"k 1", 11, 22, 33, 7, {0, 1}, 11, 0, 0, 3},
      {"k 2", 11, 22, 33, 7, {0, 2}, 11, 0, 4, 0},
      {"k 3", 11, 22, 33, 7, {0, 3}, 11, 3, 0, 0},
      {"k 4", 11, 22, 33, 7, {0, 10}, 11, 1, 4, 0},
      {"k 5, draw masked", 11, 22, 33, 255, {0, 0x10005}, 11, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_words(kPoolBTextures, {k.t0, k.t1, k.t2});
    rands = k.rands;
    next_rand = 0;
    const size_t s0 = stamp.count();
    object_pool_b_stamp_random(&c, kObj, -5, 17, k.shooter);
    ASSERT_EQ(stamp.count(), s0 + 1);
    const FakeCall& f = stamp.calls().back();
    EXPECT_EQ(f.arg(0), kObj);
    EXPECT_EQ(int32_t(f.arg(1)), -5);
    EXPECT_EQ(int32_t(f.arg(2)), 17);
    EXPECT_EQ(f.arg(3), k.want_tex);
    EXPECT_EQ(int32_t(f.arg(4)), k.a);
    EXPECT_EQ(int32_t(f.arg(5)), k.b);
    EXPECT_EQ(int32_t(f.arg(6)), k.cc);
    EXPECT_EQ(next_rand, k.rands.size());
  }
  // No textures at all: one draw and nothing else; the word past the three is no texture.
  put_words(kPoolBTextures, {0, 0, 0, 0x77});
  next_rand = 0;
  const size_t s0 = stamp.count();
  object_pool_b_stamp_random(&c, kObj, 1, 1, 2);
  EXPECT_EQ(stamp.count(), s0);
  EXPECT_EQ(next_rand, 1u);
}

TEST_F(PoolBStatesTest, StampTextureClipsAndDropsTheCopy) {
  // The fake describes a stamp 16 wide and 8 high and answers -1 for handle 99, which plays the
  // unknown texture.
  Fake info(draw2d::texture_handle_clear, [](Ctx* k) {
    put_words(k->r[4], {0x81000000u, 16u, 8u, 4u, 0u, 0u});
    k->r[3] = k->r[3] == 99 ? uint32_t(-1) : 1;
  });
  // The returned address stands for the clipped copy. The test follows it to the free call, as the
  // stamp routine has to release what it got.
  Fake image(draw2d::texture_register_image, [](Ctx* k) { k->r[3] = 0x81200000u; });
  Fake tex(mesh::mesh_get_texture, [](Ctx* k) { k->r[3] = 0x44; });
  Fake pixels(draw2d::texture_stub_zero);
  Fake mfree(sys::mem_free);
  struct Case {
    const char* what;
    uint32_t obj, texture;
    int32_t x, y;
    bool copied;
  };
  // The image is 64 x 32; the stamp 16 x 8.
  const Case cases[] = {
      {"inside", kObj, 5, 30, 10, true},
      {"clipped at the left edge", kObj, 5, -7, 10, true},
      {"more than half outside on the left", kObj, 5, -8, 10, false},
      {"more than half outside at the bottom", kObj, 5, 10, 36, false},
      {"just inside the bottom", kObj, 5, 10, 35, true},
      {"beyond the right edge", kObj, 5, 72, 10, false},
      {"no texture", kObj, 0, 10, 10, false},
      {"unknown texture", kObj, 99, 10, 10, false},
      {"no object", 0, 5, 10, 10, false},
  };
  // A stamp is used while its centre is within half its size of the image. On the left -7 passes
  // and -8, half of 16, does not; at the bottom 35 passes and 36, which is 32 + 4, does not; on
  // the right 72 is 64 + 8.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const size_t i0 = image.count(), f0 = mfree.count();
    object_pool_b_stamp_texture(&c, k.obj, k.x, k.y, k.texture, 1, 2, 3);
    EXPECT_EQ(image.count() - i0, k.copied ? 1u : 0u);
    ASSERT_EQ(mfree.count() - f0, k.copied ? 1u : 0u);
    if (k.copied) {
      EXPECT_EQ(mfree.calls().back().arg(0), 0x81200000u);
      EXPECT_EQ(pixels.calls().back().arg(0), 0x44u);
      EXPECT_EQ(tex.calls().back().arg(0), kMeshHandle);
    }
  }
  // No copy: nothing to free.
  Fake no_image(draw2d::texture_register_image, [](Ctx* k) { k->r[3] = 0; });
  // A copy at address 0 means that none was made. The stamp lies well inside the image, so the
  // call does get as far as asking for one, and must not pass the 0 on to be freed.
  const size_t f0 = mfree.count();
  object_pool_b_stamp_texture(&c, kObj, 30, 10, 5, 0, 0, 0);
  EXPECT_EQ(mfree.count(), f0);
}

// ---- Erase step and break-apart ----------------------------------------------------------------

TEST_F(PoolBStatesTest, EraseStepRefusesWideImagesAndChangesNothing) {
  Fake report(sys::debug_print_alt);
  Fake tex(mesh::mesh_get_texture, [](Ctx* k) { k->r[3] = 0x45; });
  Fake pixels(draw2d::texture_stub_zero);
  // 306 is the first width that is refused and 305, tried below, the last that is accepted. The
  // refusal must come before the mesh's texture is fetched.
  W32(kMap + pm::kPixelWidth, 306);
  object_pool_b_erase_step(&c, kObj);
  ASSERT_EQ(report.count(), 1u);
  EXPECT_EQ(report.call(0).arg(0), kMsgEraseWide);
  EXPECT_EQ(tex.count(), 0u);
  W32(kMap + pm::kPixelWidth, 305);
  // The whole object is compared byte by byte, so the accepted step may ask for the texture's
  // pixels but must not leave a trace in any field.
  const auto before = get_bytes(kObj, po::kSize);
  object_pool_b_erase_step(&c, kObj);
  EXPECT_EQ(report.count(), 1u);
  ASSERT_EQ(pixels.count(), 1u);
  EXPECT_EQ(pixels.call(0).arg(0), 0x45u);
  EXPECT_EQ(get_bytes(kObj, po::kSize), before);
}

TEST_F(PoolBStatesTest, BreakApartCentresOnTheSolidSamples) {
  Fake spawn(defs::spawner_spawn);
  Fake cone(effects::particle_spawn_cone_default);
  Fake cue(sound::sound_play_cue);
  std::vector<std::pair<int32_t, int32_t>> sampled;
  // The sample fake refers to this variable and does not copy it, so changing it later changes
  // which samples count as solid without replacing the fake.
  int32_t solid_from = 40;  // samples with x >= solid_from are solid
  Fake sample(sys::resource_callback_dispatch, [&](Ctx* k) {
    sampled.emplace_back(int32_t(k->r[5]), int32_t(k->r[6]));
    // The two answers are neighbours, 0x1280 and 0x127F, so they fix the exact value from which a
    // sample counts as solid.
    k->r[3] = int32_t(k->r[5]) >= solid_from ? 0x1280 : 0x127F;
  });
  Fake to_point(mesh::quad_pixels_to_point, [](Ctx* k) {
    put_f32(k->r[6], float(int32_t(k->r[4])));
    put_f32(k->r[7], float(int32_t(k->r[5])));
  });
  W32(kObj + po::kAnimCursor, 6);
  W32(kObj + po::kKind, 4);
  object_pool_b_break_apart(&c, kObj);
  // Ten divisions on each axis give 100 samples. Every one is taken; the search does not stop at
  // the first solid one.
  ASSERT_EQ(sampled.size(), 100u);
  EXPECT_EQ(sample.call(0).arg(0), kMeshHandle);
  EXPECT_EQ(sample.call(0).arg(1), 6u);
  EXPECT_EQ(sample.call(0).arg(4), 4u);
  // Columns at 1 + 6.4 j, rows at 1 + 3.2 i: the solid columns are 7 to 9.
  const float sx = 64.0f / 10.0f, sy = 32.0f / 10.0f;
  // The centre comes from the unrounded positions of the outermost solid columns: (45.8 + 58.6) /
  // 2 = 52.2, truncated to 52. Column 6 is sampled at 39 and so falls short of 40. All rows are
  // solid, so y is (1 + 29.8) / 2 = 15.4, truncated to 15.
  const int32_t cx = int32_t(((1.0f + sx * 7.0f) + (1.0f + sx * 9.0f)) * 0.5f);
  const int32_t cy = int32_t((1.0f + (1.0f + sy * 9.0f)) * 0.5f);
  EXPECT_EQ(sampled[0], std::make_pair(1, 1));
  EXPECT_EQ(sampled[99], std::make_pair(58, 29));
  ASSERT_EQ(to_point.count(), 1u);
  EXPECT_EQ(to_point.call(0).arg(0), kMap);
  EXPECT_EQ(int32_t(to_point.call(0).arg(1)), cx);
  EXPECT_EQ(int32_t(to_point.call(0).arg(2)), cy);
  ASSERT_EQ(spawn.count(), 1u);
  EXPECT_EQ(int32_t(spawn.call(0).arg(0)), 1);
  EXPECT_EQ(spawn.call(0).arg(1), kBreakPieceName);
  EXPECT_EQ(RF32(spawn.call(0).arg(2)), float(cx) + 100.0f);
  EXPECT_EQ(spawn.call(0).arg(6) & 0xFF, 223u);
  EXPECT_EQ(float(spawn.call(0).farg(0)), 0.75f);  // quad wider than high
  // Both cones come from one break: kind 36 along the camera's axis with a count argument of 15,
  // then kind 37 along the y axis with 10. The checks rely on that order.
  ASSERT_EQ(cone.count(), 2u);
  EXPECT_EQ(int32_t(cone.call(0).arg(0)), 36);
  EXPECT_EQ(cone.call(0).arg(3), kCameraAxisZ);
  EXPECT_EQ(cone.call(0).arg(4), 15u);
  EXPECT_EQ(int32_t(cone.call(1).arg(0)), 37);
  EXPECT_EQ(cone.call(1).arg(3), math::kImgUnitY);
  EXPECT_EQ(cone.call(1).arg(4), 10u);
  // The cone origin sits along the view axis from the point.
  EXPECT_EQ(RF32(cone.call(0).arg(2) + 8), RF32(spawn.call(0).arg(2) + 8) - 1.5f);
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), kCueBank);
  EXPECT_EQ(cue.call(0).arg(1), kCueBreak);

  // No solid sample: the pieces still come, from the image's centre; a higher quad gives its
  // own height as the size.
  solid_from = 1000;
  // A width of 1 makes the quad higher than wide, which switches the choice of piece size to the
  // height, 1.5.
  put_f32(kMap + pm::kQuadWidth, 1.0f);
  object_pool_b_break_apart(&c, kObj);
  EXPECT_EQ(spawn.count(), 2u);
  EXPECT_EQ(int32_t(to_point.call(1).arg(1)), 32);
  EXPECT_EQ(int32_t(to_point.call(1).arg(2)), 16);
  EXPECT_EQ(float(spawn.call(1).farg(0)), 1.5f);
  // A square quad gives its height too.
  put_f32(kMap + pm::kQuadWidth, 1.5f);
  object_pool_b_break_apart(&c, kObj);
  EXPECT_EQ(float(spawn.calls().back().farg(0)), 1.5f);
  // The width goes back to its starting value, so the rounding case below runs on the same quad as
  // the first one.
  put_f32(kMap + pm::kQuadWidth, 2.0f);

  // Rounded to single at each step. A 50 x 50 image cut in 6 with samples from 1/3: sample
  // (5, 5) lies at 1/3 + 5 x single(50 / 6) = 41.999996 on both axes, and it is the only solid
  // one. Its centre (x + x) x half rounds up to 33 in single with a half of 0x3EC92493. The
  // cone origin's x, 133 + single(0x3EAAAB56 x 1.5), is a tie that rounds to 133.5.
  W32(kMap + pm::kPixelWidth, 50);
  W32(kMap + pm::kPixelHeight, 50);
  put_f32(kImgBreakDivisions, 6.0f);
  put_f32(kImgOne, 1.0f / 3.0f);
  W32(kImgHalf, 0x3EC92493u);
  put_floats(kCameraAxisZ, {std::bit_cast<float>(0x3EAAAB56u), 0.0f, -1.0f});
  // The new body replaces the one that recorded into sampled, so that list stops growing here.
  // Only the pixel (41, 41) is solid, which makes the lowest and highest solid position the same
  // on both axes.
  sample.body(
      [](Ctx* k) { k->r[3] = int32_t(k->r[5]) == 41 && int32_t(k->r[6]) == 41 ? 0x1280 : 0x127F; });
  object_pool_b_break_apart(&c, kObj);
  EXPECT_EQ(int32_t(to_point.calls().back().arg(1)), 33);
  EXPECT_EQ(int32_t(to_point.calls().back().arg(2)), 33);
  // Each break makes two cone calls, so the last but one is the first cone of this break, the one
  // whose origin is moved along the camera's axis.
  EXPECT_EQ(RF32(cone.calls()[cone.count() - 2].arg(2)), 133.5f);
}
}  // namespace
