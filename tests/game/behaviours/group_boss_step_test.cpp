/*
 * Runs group_boss_step against hand-laid guest memory and compares the words it leaves and the
 * calls it makes with expected values. The fixture writes a complete boss (node, object, mesh,
 * session and animation records) at fixed addresses and replaces the routines around the step with
 * recording fakes. A test typically calls at() to place the boss one time step before a chosen
 * frame, calls step(), then reads memory and the fakes back. The states run from 0 (entrance) to 1
 * (fight) to 3 (dying), and state 2 also ends in 3. Fakes keep their calls for the whole test, so
 * the loops compare counts taken before and after a step.
 */
#include "game/behaviours/group_boss_step.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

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
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using vecmat::get_m44;
using vecmat::get_v3;
using vecmat::M44;
using vecmat::put_m44;
using vecmat::put_v3;
using vecmat::V3;
namespace sn = scene_node;
namespace bo = boss_object;
namespace go = group_object;
namespace mr = sys::media_record;
namespace ss = play::session_state;
namespace pr = play::player_record;
namespace ce = pools::candidate_entry;

// Guest addresses at which the fixture builds its records. kRelease is a routine address with a
// fake behind it, and kWorld is just a value that the world shape fake returns, so a test can
// recognise it in the node.
constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kMesh = 0x80500400u;
constexpr uint32_t kCanvas = 0x80500600u, kTrack = 0x80500700u, kSession = 0x80500800u;
constexpr uint32_t kManager = 0x80500A00u, kGroupSet = 0x80500B00u, kGroupNodes = 0x80501000u;
constexpr uint32_t kTargetMesh = 0x80503000u, kTable = 0x80504000u, kBlockRec = 0x80505000u;
constexpr uint32_t kRelease = 0x80506000u, kWorld = 0x80507000u, kBehaviourMesh = 0x80508000u;
constexpr uint32_t kViewMatrix = math::kMainCamera + math::camera_record::kAim;
constexpr uint32_t kViewer = math::kMainCamera + math::camera_record::kPosition;
constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;

// Animation records lie in one table with a fixed stride, so the indices stored in the boss object
// (3, 4, 4, 6) turn into record addresses here.
uint32_t record(uint32_t index) { return sys::kFrameAnimationTable + mr::kSize * index; }

// The fixture's starting point is a boss in state 1 with 35 of 35 points, already attached, and a
// session position of 10 that is past its start time of 5. A plain step() therefore goes straight
// to the state's own work and the tail; tests change just the words they are about.
class GroupBossStepTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // These values are exact binary fractions, so expected results can be compared for equality
    // without rounding. Tests about rounding overwrite some of them with values such as 0.3 or
    // 0.7. The numbers are test values: kImgReactionHalf, for one, is 0.0625 here.
    put_f32(kImgReactionZero, 0.0f);
    put_f32(kImgReactionOne, 1.0f);
    put_f32(kImgReactionHalf, 0.0625f);
    put_f32(kImgReactionBurstSpeed, 3.5f);
    put_f32(kImgToppleDuration, 4.0f);
    put_f32(kImgBossBlastSize, 0.5f);
    put_f32(kImgFlightTime, 1.25f);
    put_f32(kImgReactionRandomScale, 0.125f);
    put_f32(kImgBlastAngle, 0.375f);
    for (const auto& [a, v] :
         {std::pair{kImgBossBarWidth, 0.5f}, std::pair{kImgBossBarLeft, 0.25f},
          std::pair{kImgBossBarTop, 0.125f}, std::pair{kImgBossBarHeight, 0.03125f},
          std::pair{kImgBossLabelY, 0.1875f}, std::pair{kImgBossLabelScale, 0.75f},
          std::pair{kImgBossAimDistance, 6.0f}, std::pair{kImgSpawnSize, 1.5f},
          std::pair{kImgLaunchLift, 2.0f}, std::pair{kImgBurstAngle, 0.625f},
          std::pair{kImgFinaleFraction, 0.5f}, std::pair{kImgBossFinalBlastSize, 9.0f},
          std::pair{kImgBossDamageDepth, -0.25f}, std::pair{kImgSecondSpinRate, 2.25f}})
      put_f32(a, v);
    // The one constant stored as a double. Writing it with put_f32 would leave the step reading a
    // wrong value.
    put_f64(kImgBossShotDrop, 0.75);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_u32(play::kSessionState, kSession);
    put_f32(kSession + ss::kPathPosition, 10.0f);
    put_u32(kObjectGroupManager, kManager);
    put_u32(kManager + object_group_manager::kResourceSet, kGroupSet);
    put_u32(kGroupSet + sys::resource_set::kElements, kGroupNodes);
    put_u32(kInstanceTableMain, kTable);
    put_u32(pools::kBehaviourBlock, kBlockRec);
    put_u32(kBlockRec + pools::behaviour_block::kTemplateA, kBehaviourMesh);
    // Both players are in play, yet the boss keeps its 35 points, because the maximum written
    // below is already nonzero and the step does not work it out again.
    for (uint32_t p = 0; p < 2; ++p)
      put_u32(play::kPlayerTable + pr::kSize * p + pr::kState, uint32_t(pr::kStateInPlay));
    put_str(kBossAttackPrefix, "tower");
    // Animations: state 0 uses record 3, states 1 and 2 record 4, state 3 record 6.
    for (const auto& [index, count, time] :
         {std::tuple{3u, 20u, 0.25f}, std::tuple{4u, 160u, 0.125f}, std::tuple{6u, 40u, 0.5f}}) {
      put_u32(record(index) + mr::kFrameCount, count);
      put_f32(record(index) + mr::kFrameTime, time);
      put_u16(record(index) + mr::kHeight, 64);
      put_u16(record(index) + mr::kWidth, 256);
    }
    // Sixteen different elements, so a transposed, shifted or partly copied matrix cannot pass for
    // the right one.
    std::vector<float> view(16);
    for (uint32_t k = 0; k < 16; ++k) view[k] = 0.5f + float(k);
    for (uint32_t k = 0; k < 16; ++k) put_f32(kViewMatrix + 4 * k, view[k]);
    put_v3(kViewer, {1, 2, 3});
    put_v3(kViewAxis, {0, 0, -1});
    put_v3(math::kImgUnitY, {0, 1, 0});
    // An active boss in the fight with full hit points, shown and attached.
    put_u32(kNode + sn::kMesh, kMesh);
    put_f32(kMesh + mesh::mesh_object::kRadius, 8.0f);
    put_u32(kNode + sn::kAnimation, kTrack);
    put_u32(kNode + sn::kInstanceTable, kTable);
    put_v3(kNode + sn::kPosition, {30, 40, 50});
    put_u32(kObject + bo::kCanvas, kCanvas);
    put_words(kObject + bo::kAnimations, {3, 4, 4, 6});
    put_f32(kObject + bo::kStartTime, 5.0f);
    put_f32(kObject + bo::kDoneTime, 2.5f);
    put_u8(kObject + bo::kHitPoints, 35);
    put_u8(kObject + bo::kMaxHitPoints, 35);
    // A cooldown of -1 means ready to shoot; 0 would still be part of the countdown.
    put_u32(kObject + bo::kShotCooldown, uint32_t(-1));
    put_u32(kObject + go::kStepRoutine, group_boss_step.addr);
    put_u32(kObject + go::kHitRoutine, group_boss_hit.addr);
    put_u32(kObject + go::kReleaseRoutine, kRelease);
    // Must come after the animation records are written, because at() reads the frame time from
    // them. Here it stores 3 x 0.125 - 0.0625 = 0.3125.
    at(1, 3);
  }
  // The boss in state s, its state time set so that the step lands on frame f (time step 0.0625).
  void at(int8_t s, uint32_t f) {
    // The state is written without any of the work a real transition does: the completed time, the
    // last frame and the cooldowns keep their old values, so a test that depends on them sets them
    // itself. The frame time is read on the call, so a changed record must be written first.
    put_u8(kObject + bo::kState, uint8_t(s));
    const uint32_t index = s == 0 ? 3u : s == 3 ? 6u : 4u;
    put_f32(kObject + bo::kStateTime, float(f) * RF32(record(index) + mr::kFrameTime) - kDt);
  }
  void step() { group_boss_step(&c, kNode, kObject, kDt); }
  static constexpr float kDt = 0.0625f;

  // rand: the queued draws first, then `draw_default`.
  std::deque<uint32_t> draws;
  uint32_t draw_default = 32499;  // mod 100 = 99, mod 30 = 9: no attack hit, no explosion
  Fake rand{crt::rand, [this](Ctx* k) {
              uint32_t v = draw_default;
              if (!draws.empty()) {
                v = draws.front();
                draws.pop_front();
              }
              k->r[3] = v | 0x18000u;  // the bits above 15 are masked off
            }};
  vecmat::VectorFakes vec;
  vecmat::MatrixFakes mtx;
  Fake track{flow::camera_track_sample};
  Fake quad{draw2d::screen_quad_add};
  Fake print{text::screen_printf};
  // Writes the table into the node, because the step tells an attached boss by that word. Without
  // the write the next step would attach it again.
  Fake attach{sys::instance_attach, [](Ctx* k) { put_u32(k->r[4] + sn::kInstanceTable, k->r[3]); }};
  Fake detach{sys::instance_detach};
  Fake cue{sound::sound_play_cue};
  Fake cue_b{sound::sound_play_cue_b};
  uint32_t picked = 0;
  // The number of candidates found. Zero means nothing on the line; the candidate itself is read
  // from kCandidateResults, which the test fills in.
  Fake pick{pools::candidate_position_pick, [this](Ctx* k) { k->r[3] = picked; }};
  // A case-insensitive prefix test of r3 against r4.
  Fake equal{pools::str_equal_nocase, [](Ctx* k) {
               std::string a = get_str(k->r[3]), b = get_str(k->r[4]);
               for (auto* t : {&a, &b})
                 for (char& ch : *t) ch = char(std::tolower(ch));
               k->r[3] = a.rfind(b, 0) == 0 ? 0x101u : 0x100u;
             }};
  Fake service{object_group_service};
  Fake take_hit{play::player_take_hit};
  Fake spawn{pools::behaviour_spawn};
  std::vector<V3> spawned_at, cone_at, default_cone_at;  // the points as each call saw them
  // The eight integer argument registers are already in use, so the priority travels on the stack,
  // at r1 + 8. It has to be checked during the call, while that stack slot still holds it.
  Fake spawner{defs::spawner_spawn, [this](Ctx* k) {
                 EXPECT_EQ(R32(k->r[1] + 8), 127u);  // priority
                 spawned_at.push_back(get_v3(k->r[5]));
               }};
  Fake scatter{effects::particle_spawn_scatter};
  Fake cone{effects::particle_spawn_cone, [this](Ctx* k) { cone_at.push_back(get_v3(k->r[5])); }};
  Fake cone_default{effects::particle_spawn_cone_default,
                    [this](Ctx* k) { default_cone_at.push_back(get_v3(k->r[5])); }};
  Fake movie{sys::movie_texture_release_if_set};
  Fake rgba{mesh::mesh_set_rgba};
  uint32_t pixel_value = 10;
  // Bits above the low byte are set on purpose: the pixel value must be taken from the low byte
  // alone, or a clear pixel would look opaque.
  Fake pixel{sys::resource_callback_run, [this](Ctx* k) { k->r[3] = 0x300u | pixel_value; }};
  // Stands in for the quad mapping by handing the pixel's column and row back as floats, which
  // makes the expected local point easy to read: pixel (44, 6) gives x 44 and y 6.
  Fake to_point{mesh::quad_pixels_to_point, [](Ctx* k) {
                  put_f32(k->r[6], float(int32_t(k->r[4])));
                  put_f32(k->r[7], float(int32_t(k->r[5])));
                }};
  Fake world{math::shape_transform_to_world, [](Ctx* k) { k->r[3] = kWorld; }};
  Fake release{kRelease};

  // The cues played since the first `from`, bank checked.
  std::vector<uint32_t> cues(size_t from = 0) const {
    std::vector<uint32_t> out;
    for (size_t i = from; i < cue.count(); ++i) {
      EXPECT_EQ(cue.call(i).arg(0), kReactionCueBank);
      out.push_back(cue.call(i).arg(1));
    }
    return out;
  }
};

// The boss stands in state 1, yet a missing animation of state 0, 2 or 3 stops it too: the check
// covers states other than the current one. A refused step makes no call to a fake and does not
// even advance the state time, so the boss resumes where it was once the part is back.
TEST_F(GroupBossStepTest, ABossWithoutItsPartsDoesNothing) {
  struct Case {
    const char* name;
    uint32_t at, value;
  } cases[] = {{"no animation path", kNode + sn::kAnimation, 0},
               {"state 0 animation missing", kObject + bo::kAnimations, uint32_t(-1)},
               {"state 2 animation missing", kObject + bo::kAnimations + 8, uint32_t(-1)},
               {"state 3 animation missing", kObject + bo::kAnimations + 12, uint32_t(-1)},
               {"no canvas", kObject + bo::kCanvas, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t kept = R32(k.at);
    put_u32(k.at, k.value);
    const float t = RF32(kObject + bo::kStateTime);
    fake_call_order().clear();
    step();
    EXPECT_TRUE(fake_call_order().empty());
    EXPECT_EQ(RF32(kObject + bo::kStateTime), t);
    put_u32(k.at, kept);
  }
  fake_call_order().clear();
  group_boss_step(&c, 0, kObject, kDt);
  EXPECT_TRUE(fake_call_order().empty());
  // Four states, four animations: the word after the table (the canvas) is not a fifth one.
  put_u32(kObject + bo::kCanvas, uint32_t(-1));
  // An advanced state time is the sign that the step got past its checks this time.
  const float t = RF32(kObject + bo::kStateTime);
  step();
  EXPECT_EQ(RF32(kObject + bo::kStateTime), t + kDt);
}

// The start time is compared with the session's path position. A NaN position fails the "before"
// comparison, so the boss is shown, not hidden; turning the comparison round would change that
// row.
TEST_F(GroupBossStepTest, StaysHiddenUntilItsStartTime) {
  struct Case {
    const char* name;
    float session;
    uint32_t instance;
    bool hidden;
  } cases[] = {{"before, attached", 4.75f, kTable, true},
               {"before, detached", 4.75f, 0, true},
               {"at the start time", 5.0f, kTable, false},
               {"NaN session time", std::nanf(""), kTable, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_f32(kSession + ss::kPathPosition, k.session);
    put_u32(kNode + sn::kInstanceTable, k.instance);
    // Bit 0x10 hides the node. It starts as the opposite of what is expected, so the step has to
    // write it, and the other bits (0x41) must survive.
    put_u32(kNode + sn::kFlags, k.hidden ? 0x41u : 0x51u);
    const size_t detaches = detach.count(), tracks = track.count();
    step();
    EXPECT_EQ(R32(kNode + sn::kFlags), k.hidden ? 0x51u : 0x41u);
    // A hidden boss is detached just when it has an instance table, so one that is already
    // detached causes no call.
    EXPECT_EQ(detach.count() - detaches, k.hidden && k.instance != 0 ? 1u : 0u);
    if (detach.count() > detaches) {
      EXPECT_EQ(detach.calls().back().arg(0), kNode);
    }
    // No path sample while hidden: the step ends before its tail.
    EXPECT_EQ(track.count() - tracks, k.hidden ? 0u : 1u);
  }
}

// Two players in play give 50 points; one or none gives 35, and a player who is down does not
// count as in play.
TEST_F(GroupBossStepTest, HitPointsAreFixedOnTheFirstActiveStepFromThePlayersInPlay) {
  struct Case {
    int32_t p0, p1;
    uint8_t hp;
  } cases[] = {{pr::kStateInPlay, pr::kStateInPlay, 50},
               {pr::kStateInPlay, pr::kStateIdle, 35},
               {pr::kStateDown, pr::kStateInPlay, 35},
               {pr::kStateIdle, pr::kStateIdle, 35}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.hp) * 10 + k.p0 * 3 + k.p1);
    put_u32(play::kPlayerTable + pr::kState, uint32_t(k.p0));
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, uint32_t(k.p1));
    // Both are cleared to make the boss look new. Zero hit points alone are not enough for that: a
    // boss at 0 of 35 is a beaten one and must not be refilled.
    put_u8(kObject + bo::kHitPoints, 0);
    put_u8(kObject + bo::kMaxHitPoints, 0);
    at(0, 2);
    put_u16(kSession + ss::kSpawnCount, 7);
    step();
    EXPECT_EQ(R8(kObject + bo::kHitPoints), k.hp);
    EXPECT_EQ(R8(kObject + bo::kMaxHitPoints), k.hp);
    // The spawn count goes up together with the fixing of the points, 7 to 8, and stays at 8 on
    // the next step, so a boss is counted once.
    EXPECT_EQ(R16(kSession + ss::kSpawnCount), 8u);
    // Later steps keep them, whoever drops out.
    put_u32(play::kPlayerTable + pr::kState, uint32_t(pr::kStateIdle));
    step();
    EXPECT_EQ(R8(kObject + bo::kMaxHitPoints), k.hp);
    EXPECT_EQ(R16(kSession + ss::kSpawnCount), 8u);
  }
}

// Starts hidden and detached with the session already past the start time. The step clears the
// hidden bit, attaches the node and plays the appearance cue; the second step finds the node
// attached and does neither of the last two.
TEST_F(GroupBossStepTest, ShowsItselfAndAttachesOnce) {
  put_u32(kNode + sn::kInstanceTable, 0);
  put_u32(kNode + sn::kFlags, 0x51u);
  step();
  EXPECT_EQ(R32(kNode + sn::kFlags), 0x41u);
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), kTable);
  EXPECT_EQ(attach.call(0).arg(1), kNode);
  EXPECT_EQ(cues(), std::vector<uint32_t>{kBossCueAppear});
  step();
  EXPECT_EQ(attach.count(), 1u);
  EXPECT_EQ(cue.count(), 1u);
}

// The red width is ((points / most) x width) x view width, the black one width x view width less
// it, each step rounded to single: with a width of 0.3, 21 of 48 points tells every other
// grouping and any step kept in double apart.
TEST_F(GroupBossStepTest, TheBarShowsTheHitPointsLeft) {
  put_f32(kImgBossBarWidth, 0.3f);
  struct Case {
    uint8_t hp, max;
    // The full bar is 0.3 x 640 = 192, or 0x43400000. For 21 of 48 points red comes out one unit
    // in the last place above 84 and black one below 108, hence the comparison by bits.
    uint32_t red, black;  // the widths' bits
  } cases[] = {
      {35, 35, 0x43400000u, 0}, {0, 35, 0, 0x43400000u}, {21, 48, 0x42A80001u, 0x42D7FFFFu}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.hp));
    put_u8(kObject + bo::kHitPoints, k.hp);
    put_u8(kObject + bo::kMaxHitPoints, k.max);
    at(2, 3);  // a state without attacks or a dying start
    const size_t quads = quad.count(), prints = print.count();
    step();
    ASSERT_EQ(quad.count() - quads, 2u);
    const float w1 = std::bit_cast<float>(k.red);
    const FakeCall& red = quad.call(quads);
    const FakeCall& black = quad.call(quads + 1);
    EXPECT_EQ(red.arg(0), 0xFFC00000u);
    EXPECT_EQ(red.arg(1), 0xFFC00000u);
    EXPECT_EQ(black.arg(0), 0xFF000000u);
    EXPECT_EQ(black.arg(1), 0xFF000000u);
    // The bar's left edge is 0.25 x 640 and its top 0.125 x 480; the height of 15 is 0.03125 x
    // 480.
    EXPECT_EQ(float(red.farg(0)), 160.0f);
    EXPECT_EQ(float(red.farg(1)), 60.0f);
    EXPECT_EQ(f32_bits(float(red.farg(2))), k.red);
    EXPECT_EQ(float(red.farg(3)), 15.0f);
    // The black part begins where the red one ends, so the two cover the full width without
    // overlap for whatever points are left.
    EXPECT_EQ(float(black.farg(0)), 160.0f + w1);
    EXPECT_EQ(float(black.farg(1)), 60.0f);
    EXPECT_EQ(f32_bits(float(black.farg(2))), k.black);
    EXPECT_EQ(float(black.farg(3)), 15.0f);
    ASSERT_EQ(print.count() - prints, 1u);
    const FakeCall& p = print.calls().back();
    EXPECT_EQ(p.arg(0), 4u);
    EXPECT_EQ(p.arg(1), 0xFFC00000u);
    EXPECT_EQ(p.arg(2), 21u);
    EXPECT_EQ(p.arg(3), kBossBarLabel);
    // Label positions scale with the view as well: 0.0625 x 640 = 40 across and 0.1875 x 480 = 90
    // down.
    EXPECT_EQ(float(p.farg(0)), 40.0f);
    EXPECT_EQ(float(p.farg(1)), 90.0f);
    EXPECT_EQ(float(p.farg(2)), 0.75f);
    EXPECT_EQ(float(p.farg(3)), 0.0f);
  }
}

TEST_F(GroupBossStepTest, TheTailPlaysTheFrameAlongThePathFacingTheView) {
  at(2, 5);
  // (start + completed) + state time = (2.3 + 0.1) + 0.625, which rounds apart from
  // 2.3 + (0.1 + 0.625).
  put_f32(kObject + bo::kStartTime, 2.3f);
  put_f32(kObject + bo::kDoneTime, 0.1f);
  put_u32(kSession + ss::kShotCountOther, 41);
  // A placeholder for an existing world shape. It differs from kWorld, so the check further down
  // shows that the node received the new result.
  put_u32(kNode + sn::kBlock, 0x80509000u);
  put_u32(kMesh + mesh::mesh_object::kShape, 0x8050A000u);
  const float t = RF32(kObject + bo::kStateTime) + kDt;
  step();
  EXPECT_EQ(RF32(kObject + bo::kStateTime), t);
  EXPECT_EQ(R32(kObject + bo::kFrame), 5u);
  EXPECT_EQ(R32(kObject + bo::kLastFrame), 5u);
  EXPECT_EQ(R32(kSession + ss::kShotCountOther), 42u);
  EXPECT_EQ(R32(kManager + object_group_manager::kBossNode), kNode);
  ASSERT_EQ(movie.count(), 1u);
  EXPECT_EQ(movie.call(0).arg(0), kMesh);
  EXPECT_EQ(movie.call(0).arg(1), record(4));
  EXPECT_EQ(movie.call(0).arg(2), 5u);
  EXPECT_EQ(movie.call(0).arg(3) & 0xFF, 0u);
  ASSERT_EQ(track.count(), 1u);
  EXPECT_EQ(track.call(0).arg(0), kTrack);
  EXPECT_EQ(track.call(0).arg(1), kNode + sn::kMatrix);
  EXPECT_EQ(track.call(0).arg(2), kNode + sn::kPosition);
  EXPECT_EQ(track.call(0).arg(3), 0u);
  EXPECT_EQ(t, 0.625f);
  // About 3.0249999, the sum rounded to single after each addition. Adding the completed time to
  // the state time first would give other bits.
  EXPECT_EQ(f32_bits(float(track.call(0).farg(0))), 0x40419999u);
  M44 want;
  // The node takes the whole view matrix, which turns it towards the view, and then its own
  // position in the translation row. The other elements, including the last one (15.5), come from
  // the view unchanged.
  for (uint32_t k = 0; k < 16; ++k) want[k] = 0.5f + float(k);
  want[12] = 30;
  want[13] = 40;
  want[14] = 50;
  EXPECT_EQ(get_m44(kNode + sn::kMatrix), want);
  ASSERT_EQ(world.count(), 1u);
  EXPECT_EQ(world.call(0).arg(0), kNode);
  EXPECT_EQ(world.call(0).arg(1) & 0xFF, 1u);
  EXPECT_EQ(R32(kNode + sn::kBlock), kWorld);
  // Without a mesh shape the world shape is dropped; without a world shape none is made.
  put_u32(kMesh + mesh::mesh_object::kShape, 0);
  step();
  EXPECT_EQ(R32(kNode + sn::kBlock), 0u);
  step();
  EXPECT_EQ(world.count(), 1u);
  EXPECT_EQ(R32(kNode + sn::kBlock), 0u);
}

// The mesh is coloured on changes only: the tint goes on at the first step with time left, and
// white comes back at the first step without. A flash that is off is left alone, even with a
// negative time, while one that is switched off has its time set to exactly 0.
TEST_F(GroupBossStepTest, TheHitFlashTintsTheMeshWhileItLasts) {
  struct Case {
    float time;
    uint8_t on;
    float time_after;
    uint8_t on_after;
    std::vector<uint32_t> colours;
  } cases[] = {{0.5f, 0, 0.5f - kDt, 1, {0xFFFF2222u}},
               {0.5f, 1, 0.5f - kDt, 1, {}},
               {0.0f, 1, 0.0f, 0, {0xFFFFFFFFu}},
               {-0.25f, 1, 0.0f, 0, {0xFFFFFFFFu}},
               {-0.25f, 0, -0.25f, 0, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.time + k.on);
    put_f32(kObject + bo::kFlashTime, k.time);
    put_u8(kObject + bo::kFlashOn, k.on);
    at(2, 4);
    const size_t before = rgba.count();
    step();
    EXPECT_EQ(RF32(kObject + bo::kFlashTime), k.time_after);
    EXPECT_EQ(R8(kObject + bo::kFlashOn), k.on_after);
    std::vector<uint32_t> got;
    for (size_t i = before; i < rgba.count(); ++i) {
      EXPECT_EQ(rgba.call(i).arg(0), kMesh);
      got.push_back(rgba.call(i).arg(1));
    }
    EXPECT_EQ(got, k.colours);
  }
}

// With a frame time of 0.3 the frame is the state time / 0.3 rounded to single, then truncated: at
// 6.0 the quotient is 19.9999993, 20 in single, and the entrance ends; its length, 0.3 x 20 in
// single, is added to the completed time of 0.1.
TEST_F(GroupBossStepTest, TheEntranceLeadsIntoTheFightAtItsLastFrame) {
  put_f32(record(3) + mr::kFrameTime, 0.3f);
  // 5.8125 / 0.3 is about 19.4, so frame 19, the last one shown before the change; 6.0 reaches
  // frame 20, which equals the record's frame count.
  for (const auto& [time, f] : {std::pair{5.8125f, 19u}, std::pair{6.0f, 20u}}) {
    SCOPED_TRACE(f);
    put_u8(kObject + bo::kState, 0);
    put_f32(kObject + bo::kStateTime, time - kDt);
    put_f32(kObject + bo::kDoneTime, 0.1f);
    const size_t cues0 = cue.count();
    step();
    EXPECT_EQ(R32(kManager + object_group_manager::kBossNode), kNode);
    if (f == 19) {
      EXPECT_EQ(RS8(kObject + bo::kState), 0);
      EXPECT_EQ(R32(kObject + bo::kFrame), 19u);
      EXPECT_TRUE(cues(cues0).empty());
    } else {
      EXPECT_EQ(RS8(kObject + bo::kState), 1);
      EXPECT_EQ(R32(kObject + bo::kFrame), 0u);
      EXPECT_EQ(RF32(kObject + bo::kStateTime), 0.0f);
      const float done = std::bit_cast<float>(0x40C33333u);  // 0.1 + 6.0000002
      EXPECT_EQ(RF32(kObject + bo::kDoneTime), done);
      EXPECT_EQ(cues(cues0), std::vector<uint32_t>{kBossCueFight});
      // The tail still shows the frame the step computed, at the new completed time.
      EXPECT_EQ(movie.calls().back().arg(2), 20u);
      // The entrance's length moves from the state time to the completed time, so the path
      // position does not jump: before, it was 5 + 0.1 + 6.0, and after, 5 + 6.1 + 0.
      EXPECT_EQ(float(track.calls().back().farg(0)), (5.0f + done) + 0.0f);
    }
  }
}

TEST_F(GroupBossStepTest, TheFightAttacksOnItsAttackFrames) {
  // The candidate's index selects the node in the group set, six strides in, and the text at the
  // start of that node's mesh is what gets compared with the attack prefix.
  put_u32(kGroupNodes + sn::kSize * 6 + sn::kMesh, kTargetMesh);
  put_u32(pools::kCandidateResults + ce::kIndex, 6);
  struct Case {
    uint32_t frame;
    bool attack;
  } cases[] = {{16, false}, {17, true}, {18, false}, {47, true},  {48, false},  {49, false},
               {75, false}, {76, true}, {77, false}, {104, true}, {105, false}, {106, false}};
  // Two candidates are reported, but one service call is expected per attack: the first entry is
  // used. The target's name is in capitals while the prefix is in lower case, so the match must
  // ignore case.
  picked = 2;
  put_str(kTargetMesh, "TOWER_a");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.frame);
    at(1, k.frame);
    // Makes the frame count as newly reached, which the attack sound depends on.
    put_u32(kObject + bo::kLastFrame, k.frame - 1);
    const size_t picks = pick.count(), services = service.count(), sounds = cue_b.count();
    step();
    EXPECT_EQ(pick.count() - picks, k.attack ? 1u : 0u);
    EXPECT_EQ(service.count() - services, k.attack ? 1u : 0u);
    EXPECT_EQ(cue_b.count() - sounds, k.attack ? 1u : 0u);
  }
  const FakeCall& p = pick.calls().back();
  EXPECT_EQ(p.arg(0), kNode + sn::kPosition);
  EXPECT_EQ(p.arg(1), kViewer);
  EXPECT_EQ(p.arg(2), pools::kMaskGroup);
  EXPECT_EQ(p.arg(3) & 0xFFFF, 16u);
  const FakeCall& h = service.calls().back();
  EXPECT_EQ(int32_t(h.arg(0)), 6);
  EXPECT_EQ(h.arg(1), pools::kCandidateResults + ce::kPoint);
  EXPECT_EQ(h.arg(2), pools::kCandidateResults + ce::kSecond);
  EXPECT_EQ(int32_t(h.arg(3)), -1);
  EXPECT_EQ(h.arg(4), 16u);
  EXPECT_EQ(cue_b.calls().back().arg(0), kReactionCueBank);
  EXPECT_EQ(cue_b.calls().back().arg(1), kBossAttackSound);
  // The default draw is 99 after mod 100, so the chance of hitting the players fails on these
  // steps.
  EXPECT_EQ(take_hit.count(), 0u);
}

// A frame of this animation lasts 0.125 and a step 0.0625, so a frame normally spans two steps.
// The line test and the players' chance run on both, the sound just on the one that reaches the
// frame.
TEST_F(GroupBossStepTest, AnAttackFrameRepeatsItsPickAndChanceButSoundsOnce) {
  put_u32(kGroupNodes + sn::kSize * 6 + sn::kMesh, kTargetMesh);
  put_u32(pools::kCandidateResults + ce::kIndex, 6);
  struct Case {
    const char* name;
    uint32_t picked;
    const char* target;
    // The draw is taken mod 100, so 7 and 107 both hit, while 8 and 99 do not. It is the first
    // draw of an attack step.
    uint32_t chance;  // the draw of the players' hit chance
    bool served, players;
  } cases[] = {{"nothing on the line", 0, "Tower_a", 7, false, true},
               {"named target", 1, "Tower_a", 8, true, false},
               {"other object", 1, "Wall", 107, false, true},
               {"chance just missed", 1, "Tower", 99, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    picked = k.picked;
    put_str(kTargetMesh, k.target);
    at(1, 21);
    put_u32(kObject + bo::kLastFrame, 21);  // the frame did not change
    draws = {k.chance};
    const size_t services = service.count(), hits = take_hit.count(), sounds = cue_b.count();
    step();
    EXPECT_EQ(cue_b.count(), sounds);
    EXPECT_EQ(service.count() - services, k.served ? 1u : 0u);
    // A hit goes to both players at once, one call for each index.
    ASSERT_EQ(take_hit.count() - hits, k.players ? 2u : 0u);
    if (k.players) {
      for (uint32_t p = 0; p < 2; ++p) {
        EXPECT_EQ(take_hit.call(hits + p).arg(0), p);
        EXPECT_EQ(take_hit.call(hits + p).arg(1) & 0xFF, 1u);
        EXPECT_EQ(take_hit.call(hits + p).arg(2), 1u);
      }
    }
  }
}

TEST_F(GroupBossStepTest, ProjectilesLeaveFromBesideTheBossAtMostOncePerNineSteps) {
  // The projectile leaves from the matrix's translation row, the place the last step showed.
  put_v3(kNode + sn::kWorldPosition, {30, 40, 50});
  // Deliberately different from the matrix row: a projectile starting near -9 would show that the
  // step read the new position instead of the place last shown.
  put_v3(kNode + sn::kPosition, {-9, -9, -9});
  struct Case {
    uint32_t frame;
    float x;
  } cases[] = {{32, 30.0f - 1.5f}, {81, 30.0f + 1.5f}, {131, 30.0f + 1.5f}, {156, 30.0f - 1.5f}};
  V3 start{}, aim{};
  uint32_t r10 = 0;
  // The start and aim points are passed by address, so they are copied while the call runs.
  spawn.body([&](Ctx* k) {
    start = get_v3(k->r[5]);
    aim = get_v3(k->r[6]);
    r10 = k->r[10];
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.frame);
    at(1, k.frame);
    put_u32(kObject + bo::kShotCooldown, uint32_t(-1));
    // Has to be restored for each case, because the tail of the previous step copied the node's
    // position (-9, -9, -9) into this row.
    put_v3(kNode + sn::kWorldPosition, {30, 40, 50});
    const size_t spawns = spawn.count(), cues0 = cue.count();
    step();
    ASSERT_EQ(spawn.count() - spawns, 1u);
    const FakeCall& s = spawn.calls().back();
    EXPECT_EQ(s.arg(0), kBehaviourMesh);
    EXPECT_EQ(int32_t(s.arg(1)), 7);
    EXPECT_EQ(s.arg(4), pools::behaviour_hit_bonus.addr);
    EXPECT_EQ(s.arg(5), pools::behaviour_end_player_hit.addr);
    EXPECT_EQ(int32_t(s.arg(6)), -1);
    EXPECT_EQ(r10, kBlockRec);
    // The side depends on the frame: 1.5 to the left on frames 32 and 156, to the right on 81 and
    // 131. The height is 40 - 0.75 = 39.25.
    EXPECT_EQ(start, (V3{k.x, float(40.0 - 0.75), 50}));
    // The target is the viewer moved 6 units along the view axis: z = 3 + 6 x -1 = -3.
    EXPECT_EQ(aim, (V3{1, 2, 3 - 6.0f}));
    EXPECT_EQ(RS32(kObject + bo::kShotCooldown), 8);
    EXPECT_EQ(cues(cues0), std::vector<uint32_t>{kBossCueShot});
  }
  // No projectile off those frames, nor while the cooldown runs.
  at(1, 33);
  put_u32(kObject + bo::kShotCooldown, uint32_t(-1));
  step();
  EXPECT_EQ(spawn.count(), 4u);
  // A projectile frame that lasts: one shot per nine steps.
  put_u32(kObject + bo::kShotCooldown, uint32_t(-1));
  std::vector<int> fired;
  for (int i = 0; i < 20; ++i) {
    // Holds the boss on frame 32 for all 20 steps. A shot leaves the cooldown at 8, so the
    // following eight steps stay silent and the ninth fires again: 0, 9, 18.
    at(1, 32);
    const size_t before = spawn.count();
    step();
    if (spawn.count() > before) fired.push_back(i);
  }
  EXPECT_EQ(fired, (std::vector<int>{0, 9, 18}));
}

TEST_F(GroupBossStepTest, AtNoHitPointsTheFightTurnsIntoTheDyingSequence) {
  for (uint32_t f : {10u, 159u, 160u}) {
    SCOPED_TRACE(f);
    put_u8(kObject + bo::kHitPoints, 35);
    at(1, f);
    step();
    // With hit points left the fight's animation restarts at its end.
    EXPECT_EQ(RS8(kObject + bo::kState), 1);
    EXPECT_EQ(R32(kObject + bo::kFrame), f == 160 ? 0u : f);
    if (f == 160) {
      EXPECT_EQ(RF32(kObject + bo::kStateTime), 0.0f);
    }
    // The completed time is not advanced on a restart, so the boss goes back to the beginning of
    // the same stretch of path and flies it again for as long as it has points.
    EXPECT_EQ(RF32(kObject + bo::kDoneTime), 2.5f);
  }
  put_u8(kObject + bo::kHitPoints, 0);
  at(1, 10);
  const size_t cues0 = cue.count(), tracks = track.count();
  // Makes the position depend on the sampled time, so the flash position below reveals which
  // sample it was taken from.
  track.body([](Ctx* k) { put_v3(k->r[5], {float(k->f[1][0]), 7, 8}); });
  step();
  EXPECT_EQ(RS8(kObject + bo::kState), 3);
  EXPECT_EQ(R32(kObject + bo::kFrame), 0u);
  EXPECT_EQ(RF32(kObject + bo::kStateTime), 0.0f);
  // The fight's full length is added although the boss fell at frame 10: 2.5 + 20 = 22.5. The
  // dying sequence thus starts from a fixed place on the path, wherever in the loop the fight
  // ended.
  const float done = 2.5f + 0.125f * 160.0f;
  EXPECT_EQ(RF32(kObject + bo::kDoneTime), done);
  // The path is applied at the dying start, then again by the tail.
  ASSERT_EQ(track.count() - tracks, 2u);
  EXPECT_EQ(float(track.call(tracks).farg(0)), 5.0f + done);
  EXPECT_EQ(float(track.call(tracks + 1).farg(0)), (5.0f + done) + 0.0f);
  EXPECT_EQ(cues(cues0), (std::vector<uint32_t>{kBossCueDown, kBossCueBlast}));
  ASSERT_EQ(spawner.count(), 2u);
  // With the path sampled at 27.5 this is (27.5, 7, 6). The sample must come before the flashes,
  // or they would appear at the position from before the jump.
  const V3 flash{5.0f + done, 7, 8 - 2.0f};  // position + view axis x kImgLaunchLift
  for (uint32_t i = 0; i < 2; ++i) {
    const FakeCall& s = spawner.call(i);
    EXPECT_EQ(int32_t(s.arg(0)), 1);
    EXPECT_EQ(s.arg(1), i == 0 ? kBossFlashA : kBossFlashB);
    EXPECT_EQ(spawned_at[i], flash);
    EXPECT_EQ(s.arg(3), 0u);
    EXPECT_EQ(s.arg(4), 0u);
    EXPECT_EQ(s.arg(5), kNode);
    EXPECT_EQ(s.arg(6) & 0xFF, 255u);
    EXPECT_EQ(s.arg(7), 0u);
    // The flash sizes scale with the mesh radius of 8: 12 for the first and 10 for the second.
    EXPECT_EQ(float(s.farg(0)), (i == 0 ? 1.5f : 1.25f) * 8.0f);
    EXPECT_EQ(float(s.farg(1)), 0.0f);
    EXPECT_EQ(float(s.farg(2)), 0.0f);
  }
  ASSERT_EQ(scatter.count(), 1u);
  EXPECT_EQ(scatter.call(0).arg(0), kNode + sn::kWorldPosition);
  EXPECT_EQ(scatter.call(0).arg(1) & 0xFF, 0u);
  EXPECT_EQ(int32_t(scatter.call(0).arg(2)), 35);
  EXPECT_EQ(float(scatter.call(0).farg(0)), 3.5f);
  // The tail runs on with the fight's record.
  EXPECT_EQ(movie.calls().back().arg(1), record(4));
}

// The points are still full here, and the boss dies all the same: in this state the end of the
// animation decides, not the hit points. The attack frames give just a sound, with no line test
// and no projectile, and the change to state 3 plays no cue of its own.
TEST_F(GroupBossStepTest, StateTwoSoundsItsAttackFramesAndEndsInTheDyingSequence) {
  for (const auto& [f, sounds, state] : {std::tuple{16u, 0u, 2}, std::tuple{17u, 1u, 2},
                                         std::tuple{76u, 1u, 2}, std::tuple{160u, 0u, 3}}) {
    SCOPED_TRACE(f);
    at(2, f);
    put_f32(kObject + bo::kDoneTime, 2.5f);
    const size_t cues0 = cue.count();
    step();
    EXPECT_EQ(cues(cues0), std::vector<uint32_t>(sounds, kBossCueBlast));
    EXPECT_EQ(RS8(kObject + bo::kState), state);
    EXPECT_EQ(RF32(kObject + bo::kDoneTime), state == 3 ? 2.5f + 0.125f * 160.0f : 2.5f);
    EXPECT_EQ(R32(kManager + object_group_manager::kBossNode), kNode);
  }
  EXPECT_EQ(pick.count(), 0u);
  EXPECT_EQ(spawn.count(), 0u);
}

TEST_F(GroupBossStepTest, TheDyingSequenceExplodesAndEndsTheBoss) {
  put_v3(kNode + sn::kWorldPosition, {30, 40, 50});
  put_v3(kNode + sn::kPosition, {30, 40, 50});
  // Gives the matrix row an x of 0.3 while the node's position keeps 30, so the blast's x tells
  // which of the two was used.
  put_v3(kNode + sn::kWorldPosition, {0.3f, 40, 50});
  // An explosion: the chance draw, then four draws for its size and place. A unit of 1 / 32767,
  // a spread of 0.7 and a size of 1.3: the size ((r x unit) x size) + size and each coordinate
  // p + (((r x unit) x spread) - size) round apart under any other grouping or in double.
  put_f32(kImgReactionRandomScale, 1.0f / 32767.0f);
  put_f32(kImgToppleDuration, 0.7f);
  put_f32(kImgBossBlastSize, 1.3f);
  at(3, 5);
  // 210 is 0 mod 30, which sets off an explosion; the default draw gives 9 and none. Then 1709
  // makes the size, 1.3 + 1709 / 32767 x 1.3 = about 1.368, and 567, 0 and 1024 place x, y and z.
  // For y the draw adds nothing: 40 - 1.3 = 38.7.
  draws = {30 * 7, 1709, 567, 0, 1024};
  step();
  ASSERT_EQ(cone.count(), 1u);
  EXPECT_EQ(int32_t(cone.call(0).arg(0)), 7);
  const V3 blast = cone_at.at(0);
  EXPECT_EQ(f32_bits(blast.x), 0xBF7CE62Bu);
  EXPECT_EQ(f32_bits(blast.y), 0x421ACCCDu);
  EXPECT_EQ(f32_bits(blast.z), 0x4242E333u);
  EXPECT_EQ(cone.call(0).arg(3), kViewAxis);
  EXPECT_EQ(int32_t(cone.call(0).arg(4)), 10);
  EXPECT_EQ(float(cone.call(0).farg(0)), 3.5f);
  EXPECT_EQ(float(cone.call(0).farg(1)), 0.625f);
  EXPECT_EQ(float(cone.call(0).farg(2)), 0.375f);
  ASSERT_EQ(spawner.count(), 1u);
  EXPECT_EQ(spawner.call(0).arg(1), kBossExplosion);
  EXPECT_EQ(spawner.call(0).arg(5), 0u);
  EXPECT_EQ(f32_bits(float(spawner.call(0).farg(0))), 0x3FAF142Au);
  EXPECT_EQ(cues(), std::vector<uint32_t>{kBossCueExplosion});
  // The finale cue at frame 40 x kImgFinaleFraction - kImgReactionOne: 40 x 0.475 is 18.9999995,
  // 19 in single, so frame 18; nothing on other frames.
  put_f32(kImgFinaleFraction, 0.475f);
  for (uint32_t f : {17u, 18u, 19u}) {
    at(3, f);
    const size_t cues0 = cue.count();
    step();
    EXPECT_EQ(cues(cues0),
              f == 18 ? std::vector<uint32_t>{kBossCueFinale} : std::vector<uint32_t>{});
  }
  EXPECT_EQ(release.count(), 0u);
  // The last frame ends the boss: its release runs, its routines are gone, no tail.
  at(3, 40);
  put_u32(kSession + ss::kShotCountOther, 99);
  const size_t cues0 = cue.count(), movies = movie.count(), tracks = track.count();
  step();
  ASSERT_EQ(release.count(), 1u);
  EXPECT_EQ(release.call(0).arg(0), kNode);
  EXPECT_EQ(release.call(0).arg(1), kObject);
  // With these words cleared the object has no step, hit or release routine left to run, which is
  // what retires the boss.
  for (uint32_t w : {go::kHitRoutine, go::kStepRoutine, go::kReleaseRoutine})
    EXPECT_EQ(R32(kObject + w), 0u) << w;
  EXPECT_EQ(RS8(kObject + bo::kState), 0);
  EXPECT_EQ(R32(kObject + bo::kFrame), 0u);
  EXPECT_EQ(RF32(kObject + bo::kDoneTime), 0.0f);
  EXPECT_EQ(R32(kSession + ss::kShotCountOther), 0u);
  ASSERT_EQ(spawner.count(), 2u);
  EXPECT_EQ(spawner.call(1).arg(1), kBossExplosion);
  EXPECT_EQ(spawned_at.at(1), (V3{30, std::bit_cast<float>(0x4222CCCDu), 50}));  // y 40 + 0.7
  // The final explosion has a fixed size and place and takes no share in the random ones. Its
  // height offset is the same constant that spreads those, so changing kImgToppleDuration affects
  // both.
  EXPECT_EQ(float(spawner.call(1).farg(0)), 9.0f);
  EXPECT_EQ(cues(cues0), (std::vector<uint32_t>{kBossCueBlast, kBossCueBlast}));
  // The step stops after the release. Running the tail would draw and move a node that has just
  // been given up.
  EXPECT_EQ(movie.count(), movies);
  EXPECT_EQ(track.count(), tracks);
}

// A zero release word is skipped, not called. The rest of the ending still happens, including the
// final explosion.
TEST_F(GroupBossStepTest, ABossWithoutAReleaseRoutineStillEndsCleanly) {
  put_u32(kObject + go::kReleaseRoutine, 0);
  at(3, 40);
  step();
  EXPECT_EQ(release.count(), 0u);
  EXPECT_EQ(R32(kObject + go::kStepRoutine), 0u);
  EXPECT_EQ(spawner.count(), 1u);
}

// The first draw mod 35 must be greater than the points left. At 35 points no remainder is, at 20
// the values 21 to 34 are, and at 0 everything but a remainder of 0, so particles grow more
// frequent as the boss weakens.
TEST_F(GroupBossStepTest, DamageParticlesComeMoreOftenAsTheHitPointsFall) {
  struct Case {
    const char* name;
    uint8_t hp;
    uint16_t cooldown;
    std::vector<uint32_t> draws;  // chance, column, row, kind
    uint32_t pixel;
    int32_t kind;  // 0: no spawn
    uint16_t cooldown_after;
  } cases[] = {
      {"cooling down", 0, 3, {}, 10, 0, 2},
      {"full points never try", 35, 0, {34}, 10, 0, 0},
      {"remainder equal to the points", 20, 0, {20}, 10, 0, 0},
      {"clear pixel", 20, 0, {21, 300, 70}, 9, 0, 0},
      {"smoke", 20, 0, {21, 300, 70, 2}, 10, 8, 40},
      {"sparks", 9, 0, {35 + 34, 300, 70, 3}, 200, 7, 10},
      {"debris", 0, 0, {1, 300, 70, 5}, 10, 31, 0},
      {"no points, remainder zero", 0, 0, {35}, 10, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u8(kObject + bo::kHitPoints, k.hp);
    put_u16(kObject + bo::kParticleCooldown, k.cooldown);
    at(2, 4);  // no draws of its own
    draws.assign(k.draws.begin(), k.draws.end());
    pixel_value = k.pixel;
    const size_t cones = cone_default.count(), pixels = pixel.count(), ranges = rand.count();
    step();
    // Checks how far the attempt got: one draw if the chance fails, three if the pixel is clear,
    // and a fourth for the kind if a particle appears.
    EXPECT_EQ(rand.count() - ranges, k.draws.size());
    EXPECT_EQ(R16(kObject + bo::kParticleCooldown), k.cooldown_after);
    if (k.draws.size() >= 3) {
      ASSERT_EQ(pixel.count() - pixels, 1u);
      const FakeCall& p = pixel.calls().back();
      EXPECT_EQ(p.arg(0), kMesh);
      EXPECT_EQ(p.arg(1), 4u);
      // Column and row wrap to the image's size: 300 mod 256 = 44 and 70 mod 64 = 6. A pixel value
      // of 9 counts as clear and 10 does not, so particles come from visible parts of the image.
      EXPECT_EQ(int32_t(p.arg(2)), 300 % 256);
      EXPECT_EQ(int32_t(p.arg(3)), 70 % 64);
    } else {
      EXPECT_EQ(pixel.count(), pixels);
    }
    ASSERT_EQ(cone_default.count() - cones, k.kind != 0 ? 1u : 0u);
    if (k.kind == 0) continue;
    const FakeCall& s = cone_default.calls().back();
    EXPECT_EQ(int32_t(s.arg(0)), k.kind);
    // The pixel's local point (column, row, kImgBossDamageDepth) through the node's (view-aligned)
    // matrix.
    EXPECT_EQ(default_cone_at.back(),
              vecmat::xform({44, 6, -0.25f}, get_m44(kNode + sn::kMatrix), false));
    // Kind 31 goes straight up; the other two go along the view axis.
    EXPECT_EQ(s.arg(3), k.kind == 31 ? math::kImgUnitY : kViewAxis);
    EXPECT_EQ(s.arg(4), k.kind == 7 ? 8u : 15u);
    EXPECT_EQ(float(s.farg(0)), k.kind == 8 ? 2.25f : k.kind == 7 ? 3.5f : 1.25f);
    EXPECT_EQ(float(s.farg(1)), 0.625f);
  }
}

// The width and height are the divisors for the column and row draws, so with a width of 0 there
// is no pixel to choose. The step has to give up before testing one, even though the chance
// succeeded.
TEST_F(GroupBossStepTest, AFrameWithoutAnImageExtentGivesNoDamageParticle) {
  put_u8(kObject + bo::kHitPoints, 0);
  put_u16(record(4) + mr::kWidth, 0);
  at(2, 4);
  draws = {1, 300, 70};
  step();
  EXPECT_EQ(pixel.count(), 0u);
  EXPECT_EQ(cone_default.count(), 0u);
}
}  // namespace
