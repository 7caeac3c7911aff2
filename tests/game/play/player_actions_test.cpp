// A player's input of the frame turned into actions: the timed event's box, the side count, the
// shot statistics, the held sound, the behaviours, and the single, multi and spread shots that
// hand the candidate records to the event hub.
#include "game/play/player_actions.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/draw2d/overlay2d.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/status_display.h"
#include "game/flow/game_loop_task.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/play/hud_slots.h"
#include "game/play/hud_update.h"
#include "game/play/player_events.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/candidates.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "tests/game/math/unit_constants.h"
#include "tests/support/guest_test.h"

namespace {
using namespace play;
namespace pr = player_record;
namespace res = player_result;
namespace te = timed_event_record;
namespace cand = pools::candidate_entry;
constexpr uint32_t kCursor = 0x80520000u;
constexpr uint32_t kCamera = math::kMainCamera + math::camera_record::kPosition;
constexpr uint32_t kScreenToWorld = math::kMainCamera + math::camera_record::kScreenToWorld;

uint32_t candidate(uint32_t i) { return pools::kCandidateList + cand::kSize * i; }
std::vector<float> vec(uint32_t a) { return {RF32(a), RF32(a + 4), RF32(a + 8)}; }
void put_candidate(uint32_t at, int32_t kind, int32_t index, std::vector<float> pos) {
  put_u32(at + cand::kSourceKind, uint32_t(kind));
  put_u32(at + cand::kIndex, uint32_t(index));
  put_u16(at + cand::kTag, 0x1234);
  put_floats(at + cand::kPoint, {pos[0], pos[1], pos[2]});
  put_floats(at + cand::kSecond, {pos[2], pos[1], pos[0]});
}

class ActionsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t p = 0; p < 2; ++p) {
      const uint32_t r = play::player(p);
      put_u32(r + pr::kState, uint32_t(pr::kStateInPlay));
      put_u8(r + pr::kPartnerMode, 0);
      put_u32(r + pr::kHud + hud_element::kKind, 3);
      put_u32(r + pr::kHud + hud_element::kShown, 1);
      put_floats(r + pr::kHudAnchor, {10.0f + float(p), 20.0f, 30.0f});
      put_f32(r + pr::kTimer8C, 2.0f);
    }
    put_u32(flow::kSharedResourcesBusy, 0);
    put_u32(kTimedEventRecord + te::kPhase, 0);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(kImgSideLeft, 0.5f);
    put_f32(kImgSideRight, 0.5f);
    put_f32(kImgTimedEventCaught, 1.75f);
    put_f32(kImgCursorDepth, 0.25f);
    put_f32(kImgTimerFloor, 0.0f);
    // The screen-to-world matrix is the identity: a cursor point keeps its coordinates.
    put_floats(kScreenToWorld, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    put_unit_constants();
    put_floats(kCamera, {1.0f, 2.0f, 3.0f});
    cursor(100.0f, 200.0f);
    hud_.body([this](Ctx* t) { t->r[3] = bits; });
    cue_.body([this](Ctx* t) {
      cues.push_back(t->r[4]);
      t->r[3] = voice;
    });
  }
  static void cursor(float x, float y) { put_floats(kCursor, {x, y}); }

  Fake hud_{hud_player_update};
  Fake cue_{sound::sound_play_cue};
  Fake pick_{pools::candidate_position_pick};
  Fake hub_{player_event_hub};
  Fake spawn_{pools::behaviour_spawn};
  Fake burst_{effects::particle_spawn_player_burst};
  Fake overlay_{draw2d::overlay_list_add};
  Fake mesh_{effects::mesh_effect_spawn};
  Fake scattered_{effects::mesh_effect_spawn_scattered};
  uint32_t bits = 0;
  uint32_t voice = 0x0101;
  std::vector<uint32_t> cues;
};

// ---- player_actions_update ---------------------------------------------------------------------

TEST_F(ActionsTest, NothingHappensWhileBusyOrForAPlayerAboveOne) {
  put_u32(kTimedEventRecord + te::kPhase, uint32_t(te::kPhaseWaiting));
  put_u32(kTimedEventRecord + te::kBoxX, 90);
  put_u32(kTimedEventRecord + te::kBoxY, 190);
  bits = kActionResolve;
  struct Case {
    uint32_t busy, player;
  } cases[] = {{1, 0}, {0xFFFFFFFFu, 1}, {0, 2}, {0, 0xFFFFFFFFu}};
  for (const Case& k : cases) {
    put_u32(flow::kSharedResourcesBusy, k.busy);
    player_actions_update(&c, k.player, 1, kCursor);
  }
  EXPECT_EQ(hud_.count(), 0u);
  EXPECT_TRUE(cues.empty());
  EXPECT_EQ(RS32(kTimedEventRecord + te::kPhase), te::kPhaseWaiting);
}

TEST_F(ActionsTest, TheTimedEventIsCaughtInsideItsBoxBothEndsIncluded) {
  struct Case {
    const char* what;
    uint32_t player;
    int32_t phase;
    float x, y;
    bool caught;
  } cases[] = {
      {"low corner", 0, te::kPhaseWaiting, 90.0f, 190.0f, true},
      {"high corner", 1, te::kPhaseWaiting, 175.0f, 275.0f, true},
      {"truncated onto the edge", 0, te::kPhaseWaiting, 175.9f, 275.9f, true},
      {"past x", 0, te::kPhaseWaiting, 176.0f, 200.0f, false},
      {"past y", 1, te::kPhaseWaiting, 100.0f, 276.0f, false},
      {"before x", 0, te::kPhaseWaiting, 89.5f, 200.0f, false},
      {"before y", 0, te::kPhaseWaiting, 100.0f, 189.9f, false},
      {"not waiting", 0, te::kPhaseCaught, 100.0f, 200.0f, false},
      {"phase 1", 1, 1, 100.0f, 200.0f, false},
  };
  bits = kActionResolve;
  Fake resolve(player_shot_resolve);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    cues.clear();
    const size_t huds = hud_.count();
    put_u32(kTimedEventRecord + te::kPhase, uint32_t(k.phase));
    put_f32(kTimedEventRecord + te::kTimer, 9.0f);
    put_u8(kTimedEventRecord + te::kSide, 7);
    put_u32(kTimedEventRecord + te::kBoxX, 90);
    put_u32(kTimedEventRecord + te::kBoxY, 190);
    cursor(k.x, k.y);
    player_actions_update(&c, k.player, 1, kCursor);
    EXPECT_EQ(RS32(kTimedEventRecord + te::kPhase), k.caught ? te::kPhaseCaught : k.phase);
    EXPECT_EQ(RF32(kTimedEventRecord + te::kTimer), k.caught ? 1.75f : 9.0f);
    EXPECT_EQ(R8(kTimedEventRecord + te::kSide), k.caught ? (k.player == 0 ? 1u : 0u) : 7u);
    EXPECT_EQ(cues,
              k.caught ? std::vector<uint32_t>{kCueTimedEventCaught} : std::vector<uint32_t>{});
    EXPECT_EQ(hud_.count(), huds + (k.caught ? 0 : 1)) << "a catch takes the frame";
  }
}

TEST_F(ActionsTest, FramesOnTheOtherPlayersSideAreCounted) {
  // The sides end at single(0.7f x 640) = 448 (447.9999924 exactly) for player 0 and at
  // single(0.3f x 640) = 192 (192.0000076) for player 1.
  put_f32(kImgSideLeft, 0.7f);
  put_f32(kImgSideRight, 0.3f);
  struct Case {
    const char* what;
    uint32_t player;
    uint8_t partner;
    int32_t other_state;
    float x;
    bool counted;
  } cases[] = {
      {"player 0 right of the line", 0, 0, pr::kStateInPlay, 448.5f, true},
      {"player 0 on the line", 0, 0, pr::kStateInPlay, 448.0f, false},
      {"player 1 left of the line", 1, 0, pr::kStateInPlay, 191.5f, true},
      {"player 1 on the line", 1, 0, pr::kStateInPlay, 192.0f, false},
      {"partner mode", 0, 1, pr::kStateInPlay, 600.0f, false},
      {"other player ready", 0, 0, pr::kStateReady, 600.0f, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const uint32_t r = play::player(k.player);
    put_u8(r + pr::kPartnerMode, k.partner);
    put_u32(play::player(1 - k.player) + pr::kState, uint32_t(k.other_state));
    put_u16(r + pr::kStatOtherSide, 4);
    cursor(k.x, 10.0f);
    player_actions_update(&c, k.player, 0, kCursor);
    EXPECT_EQ(R16(r + pr::kStatOtherSide), k.counted ? 5u : 4u);
    put_u32(play::player(1 - k.player) + pr::kState, uint32_t(pr::kStateInPlay));
  }
}

TEST_F(ActionsTest, EmptyFramesCountBitTwoThousandAndCueTheFirst) {
  struct Frame {
    uint32_t bits;
    uint8_t count_after;
    uint16_t stat_after;
    bool cue;
  } frames[] = {
      {kActionEmptyCounted, 1, 1, true},
      {kActionEmptyCounted | 0xF, 2, 2, false},
      {0, 2, 2, false},
      {kActionEmptyCounted, 3, 3, false},
  };
  const uint32_t r = play::player(0);
  put_u8(r + pr::kCount80, 0);
  put_u16(r + pr::kStatEmptyCounted, 0);
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.bits);
    cues.clear();
    bits = f.bits;
    player_actions_update(&c, 0, 0, kCursor);
    EXPECT_EQ(R8(r + pr::kCount80), f.count_after);
    EXPECT_EQ(R16(r + pr::kStatEmptyCounted), f.stat_after);
    EXPECT_EQ(cues, f.cue ? std::vector<uint32_t>{kCueFirstEmptyShot} : std::vector<uint32_t>{});
  }
  // An empty frame while the count stands at 1 plays the cue again.
  put_u8(r + pr::kCount80, 1);
  bits = 0;
  cues.clear();
  player_actions_update(&c, 0, 0, kCursor);
  EXPECT_EQ(cues, std::vector<uint32_t>{kCueFirstEmptyShot});
  EXPECT_EQ(R32(r + pr::kResult + res::kShots), 0u);
  EXPECT_EQ(R32(r + pr::kResult + res::kCleanShots), 0u);
  EXPECT_EQ(hud_.call(0).arg(0), r + pr::kHud);
}

TEST_F(ActionsTest, EachActionBitRunsItsShotAndTheFrameCountsAsCleanOnlyIfAllSucceed) {
  struct Case {
    const char* what;
    uint32_t bits;
    uint32_t resolve, spread, multi;  // their results
    size_t resolves, spreads, multis, bursts;
    bool clean;
  } cases[] = {
      {"resolve hits", kActionResolve, 1, 1, 1, 1, 0, 0, 0, true},
      {"resolve misses", kActionResolve, 0, 1, 1, 1, 0, 0, 0, false},
      {"only the low byte counts", kActionResolve, 0x100, 1, 1, 1, 0, 0, 0, false},
      {"spread", kActionSpread, 1, 1, 1, 0, 1, 0, 0, true},
      {"spread misses", kActionSpread, 1, 0, 1, 0, 1, 0, 0, false},
      {"both multis", kActionMultiA | kActionMultiB, 1, 1, 1, 0, 0, 2, 0, true},
      {"multi misses", kActionMultiB, 1, 1, 0, 0, 0, 1, 0, false},
      {"resolve and spread", kActionResolve | kActionSpread, 1, 0, 1, 1, 1, 0, 0, false},
      {"held sound never clean", kActionHeldSound, 1, 1, 1, 0, 0, 0, 1, false},
      {"an action bit without a shot", 0x800, 1, 1, 1, 0, 0, 0, 0, true},
  };
  Fake resolve(player_shot_resolve);
  Fake spread(player_shot_spread);
  Fake multi(player_shot_multi);
  const uint32_t r = play::player(1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const size_t r0 = resolve.count(), s0 = spread.count(), m0 = multi.count(), b0 = burst_.count();
    resolve.returns(k.resolve);
    spread.returns(k.spread);
    multi.returns(k.multi);
    bits = k.bits;
    put_u32(r + pr::kResult + res::kShots, 10);
    put_u32(r + pr::kResult + res::kCleanShots, 5);
    put_u8(kPlayerCueVoice + 1, 3);
    player_actions_update(&c, 1, 0x42, kCursor);
    EXPECT_EQ(hud_.calls().back().arg(1) & 0xFF, 0x42u);
    EXPECT_EQ(hud_.calls().back().arg(2), 1u);
    ASSERT_EQ(resolve.count(), r0 + k.resolves);
    EXPECT_EQ(spread.count(), s0 + k.spreads);
    ASSERT_EQ(multi.count(), m0 + k.multis);
    EXPECT_EQ(burst_.count(), b0 + k.bursts);
    if (k.resolves) {
      const FakeCall& call = resolve.calls().back();
      EXPECT_EQ(call.arg(0), 1u);
      EXPECT_EQ(call.arg(1), kCursor);
      EXPECT_EQ(call.arg(2) & 0xFF, 1u);
      EXPECT_EQ(call.arg(3) & 0xFF, 1u);
      EXPECT_EQ(call.arg(4) & 0xFFFF, k.bits);
    }
    for (size_t i = m0; i < multi.count(); ++i) {
      EXPECT_EQ(multi.call(i).arg(1), kCursor);
      EXPECT_EQ(multi.call(i).arg(2) & 0xFFFF, k.bits);
    }
    EXPECT_EQ(R32(r + pr::kResult + res::kShots), 11u);
    EXPECT_EQ(R32(r + pr::kResult + res::kCleanShots), k.clean ? 6u : 5u);
  }
}

TEST_F(ActionsTest, ShotsArePerHudKindAndInPartnerModeOnPlayerZero) {
  struct Case {
    const char* what;
    uint32_t player;
    uint8_t partner;
    uint32_t kind;
    uint32_t counting;
    bool by_kind;
  } cases[] = {
      {"own record", 1, 0, 3, 1, true},
      {"kind 8", 0, 0, 8, 0, true},
      {"kind 9 is not counted by kind", 0, 0, 9, 0, false},
      {"negative kind", 1, 0, 0xFFFFFFFFu, 1, false},
      {"partner mode 1", 1, 1, 5, 0, true},
      {"partner mode 2 stays on its own", 1, 2, 5, 1, true},
      {"player 0 in partner mode", 0, 1, 0, 0, true},
  };
  bits = 0x800;
  cursor(320.0f, 10.0f);  // on neither player's other side: the word after the kinds stays 0
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (uint32_t p = 0; p < 2; ++p) {
      put_u32(play::player(p) + pr::kResult + res::kShots, 0);
      put_u32(play::player(p) + pr::kResult + res::kCleanShots, 0);
      for (uint32_t i = 0; i < pr::kStatShotKinds + 1; ++i)
        put_u16(play::player(p) + pr::kStatShotsByKind + 2 * i, 0);
    }
    put_u8(play::player(k.player) + pr::kPartnerMode, k.partner);
    put_u32(play::player(k.player) + pr::kHud + hud_element::kKind, k.kind);
    // The other record's kind word is never read.
    put_u32(play::player(1 - k.player) + pr::kHud + hud_element::kKind, 2);
    player_actions_update(&c, k.player, 0, kCursor);
    for (uint32_t p = 0; p < 2; ++p) {
      const bool counts = p == k.counting;
      EXPECT_EQ(R32(play::player(p) + pr::kResult + res::kShots), counts ? 1u : 0u) << p;
      EXPECT_EQ(R32(play::player(p) + pr::kResult + res::kCleanShots), p == k.player ? 1u : 0u)
          << p;
      for (uint32_t i = 0; i < pr::kStatShotKinds + 1; ++i)
        EXPECT_EQ(R16(play::player(p) + pr::kStatShotsByKind + 2 * i),
                  counts && k.by_kind && i == k.kind ? 1u : 0u)
            << p << " " << i;
    }
    put_u8(play::player(k.player) + pr::kPartnerMode, 0);
  }
}

TEST_F(ActionsTest, TheHeldSoundStartsOnceAndStopsOnRequest) {
  bits = kActionHeldSound;
  voice = 0x12345;
  put_u8(kPlayerCueVoice, 0);
  put_u8(kPlayerCueVoice + 1, 0x22);
  player_actions_update(&c, 0, 0, kCursor);
  player_actions_update(&c, 0, 0, kCursor);
  player_actions_update(&c, 1, 0, kCursor);
  EXPECT_EQ(cues, std::vector<uint32_t>{kCueHeldSound});
  EXPECT_EQ(R8(kPlayerCueVoice), 0x45u);
  EXPECT_EQ(R8(kPlayerCueVoice + 1), 0x22u);
  ASSERT_EQ(burst_.count(), 3u);
  EXPECT_EQ(burst_.call(0).arg(0), kCursor);
  EXPECT_EQ(burst_.call(0).arg(1), 0u);
  EXPECT_EQ(burst_.call(2).arg(1), 1u);

  Fake stop(sound::sound_stop);
  struct Case {
    uint32_t player;
    uint8_t voice;
    bool stopped;
  } cases[] = {{0, 0x45, true}, {1, 0, false}, {1, 0x80, true}, {2, 0x45, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.player);
    const size_t n = stop.count();
    put_u8(kPlayerCueVoice + (k.player & 1), k.voice);
    player_sounds_stop(&c, k.player);
    ASSERT_EQ(stop.count(), n + (k.stopped ? 1 : 0));
    if (k.stopped) {
      EXPECT_EQ(stop.calls().back().arg(0), k.voice);
    }
    EXPECT_EQ(R8(kPlayerCueVoice + (k.player & 1)), k.player > 1 ? k.voice : 0u);
  }
}

TEST_F(ActionsTest, BehavioursAreSpawnedTowardTheCandidateOrTheCursorPoint) {
  constexpr uint32_t kSystem = 0x80530000u;
  put_u32(pools::kBehaviourBlock, kSystem);
  put_u32(kSystem + pools::behaviour_block::kMeshes + 4 * kBehaviourMeshA, 0xA1);
  put_u32(kSystem + pools::behaviour_block::kMeshes + 4 * kBehaviourMeshB, 0xB2);
  struct Case {
    uint32_t bits;
    int32_t picked;
    std::vector<uint32_t> resources;
    std::vector<int32_t> kinds;
  } cases[] = {
      {kActionBehaviourA, 0, {0xA1}, {8}},
      {kActionBehaviourB, 1, {0xB2}, {10}},
      {kActionBehaviourA | kActionBehaviourB, 2, {0xA1, 0xB2}, {8, 10}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bits * 10 + uint32_t(k.picked));
    bits = k.bits;
    std::vector<float> to;
    pick_.body([&](Ctx* t) {
      to = vec(t->r[4]);
      put_candidate(candidate(0), 1, 4, {7.0f, 8.0f, 9.0f});
      t->r[3] = uint32_t(k.picked);
    });
    std::vector<std::vector<float>> aims;
    spawn_.body([&](Ctx* t) { aims.push_back(vec(t->r[6])); });
    const size_t picks = pick_.count(), spawns = spawn_.count();
    player_actions_update(&c, 1, 0, kCursor);
    ASSERT_EQ(pick_.count(), picks + 1);
    const FakeCall& p = pick_.calls().back();
    EXPECT_EQ(p.arg(0), play::player(1) + pr::kHudAnchor);
    EXPECT_EQ(p.arg(2), 0xFFu);
    EXPECT_EQ(p.arg(3) & 0xFFFF, kActionBehaviourA);
    EXPECT_EQ(to, (std::vector<float>{100.0f, 200.0f, 0.25f}));
    const std::vector<float> aim =
        k.picked ? std::vector<float>{7.0f, 8.0f, 9.0f} : std::vector<float>{100.0f, 200.0f, 0.25f};
    ASSERT_EQ(spawn_.count(), spawns + k.resources.size());
    for (size_t i = 0; i < k.resources.size(); ++i) {
      const FakeCall& s = spawn_.call(spawns + i);
      EXPECT_EQ(s.arg(0), k.resources[i]);
      EXPECT_EQ(int32_t(s.arg(1)), k.kinds[i]);
      EXPECT_EQ(s.arg(2), play::player(1) + pr::kHudAnchor);
      EXPECT_EQ(s.arg(4), 0u);
      EXPECT_EQ(s.arg(5), kShotBehaviourRoutine);
      EXPECT_EQ(s.arg(6), 1u);
      EXPECT_EQ(aims[i], aim);
    }
  }
}

TEST_F(ActionsTest, AHiddenHudValueRestsTheStatusDisplayFloat) {
  const uint32_t at = effects::kStatusDisplayRecord + effects::status_display_player::kSize +
                      effects::status_display_player::kCycleTime;
  put_f32(kImgTimerFloor, 0.5f);
  bits = 0x800;
  for (uint32_t shown : {1u, 0u}) {
    put_f32(at, 3.0f);
    put_u32(play::player(1) + pr::kHud + hud_element::kShown, shown);
    player_actions_update(&c, 1, 0, kCursor);
    EXPECT_EQ(RF32(at), shown ? 3.0f : 0.5f);
  }
  // Not on an empty frame.
  bits = 0;
  put_f32(at, 3.0f);
  player_actions_update(&c, 1, 0, kCursor);
  EXPECT_EQ(RF32(at), 3.0f);
}

// ---- player_shot_resolve -----------------------------------------------------------------------

TEST_F(ActionsTest, ResolvePicksAtTheOffsetPointAndFallsBack) {
  // +0 onto y, +4 onto x, times timer_8C: 100 + single(-15.3f x 0.3f) and 200 + single(18.1f x
  // 0.3f), each product rounded before the sum (in double the sums round the other way).
  put_floats(kShotOffsetTable, {18.1f, -15.3f});
  put_f32(play::player(0) + pr::kTimer8C, 0.3f);
  const std::vector<float> shot{std::bit_cast<float>(0x42BED1ECu),
                                std::bit_cast<float>(0x434D6E14u), 0.25f};
  struct Case {
    const char* what;
    int32_t n, kind;
    bool offset_point;  // the screen mark is at the offset point, else at the cursor
    bool miss;          // record 0 is the fallback of kind 0 at the shot point
  } cases[] = {
      {"nothing", 0, 1, false, true},   {"pooled", 2, 1, true, false},
      {"behaviour", 1, 2, true, false}, {"item", 1, 5, true, false},
      {"group", 3, 6, true, false},     {"hurts the shooter", 1, 3, false, false},
      {"prop", 1, 4, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<float> to;
    pick_.body([&](Ctx* t) {
      to = vec(t->r[4]);
      for (uint32_t i = 0; i < 32; ++i) put_candidate(candidate(i), 0, 0, {0, 0, 0});
      for (int32_t i = 0; i < k.n; ++i)
        put_candidate(candidate(uint32_t(i)), k.kind, 6 + i, {float(i), 1.0f, 2.0f});
      t->r[3] = uint32_t(k.n);
    });
    hub_.returns(0x77);
    const size_t overlays = overlay_.count(), hubs = hub_.count();
    EXPECT_EQ(player_shot_resolve(&c, 0, kCursor, 1, 1, 0x1010), 0x77);
    const FakeCall& p = pick_.calls().back();
    EXPECT_EQ(p.arg(0), kCamera);
    EXPECT_EQ(p.arg(2), 0xFFu);
    EXPECT_EQ(p.arg(3) & 0xFFFF, 0x1010u);
    EXPECT_EQ(to, shot);
    if (k.miss) {
      EXPECT_EQ(RS32(candidate(0) + cand::kSourceKind), 0);
      EXPECT_EQ(vec(candidate(0) + cand::kPoint), shot);
    } else {
      EXPECT_EQ(RS32(candidate(0) + cand::kSourceKind), k.kind);
      EXPECT_EQ(RS32(candidate(0) + cand::kIndex), 6);
      EXPECT_EQ(vec(candidate(0) + cand::kPoint), (std::vector<float>{0.0f, 1.0f, 2.0f}));
    }
    ASSERT_EQ(overlay_.count(), overlays + 1);
    EXPECT_EQ(int32_t(overlay_.calls().back().arg(0)), k.offset_point ? 95 : 100);
    EXPECT_EQ(int32_t(overlay_.calls().back().arg(1)), k.offset_point ? 205 : 200);
    ASSERT_EQ(hub_.count(), hubs + 1);
    EXPECT_EQ(hub_.calls().back().arg(0), 0u);
    EXPECT_EQ(hub_.calls().back().arg(1), 1u);
    EXPECT_EQ(hub_.calls().back().arg(2) & 0xFF, 1u);
  }
}

TEST_F(ActionsTest, ResolveMarksAndAppliesOnlyWhenAskedAndOnlyForActingPlayers) {
  pick_.returns(0);
  hub_.returns(1);
  struct Case {
    uint32_t player;
    int32_t state;
    uint8_t mark, apply;
    bool picks;
    int32_t result;
  } cases[] = {
      {1, pr::kStateReady, 0, 1, true, 1},  {1, pr::kStateInPlay, 1, 0, true, 0},
      {0, pr::kStateInPlay, 0, 0, true, 0}, {0, pr::kStateIdle, 1, 1, false, 0},
      {1, pr::kStateDown, 1, 1, false, 0},  {2, pr::kStateInPlay, 1, 1, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.player * 10 + uint32_t(k.state));
    const size_t picks = pick_.count(), overlays = overlay_.count(), hubs = hub_.count();
    if (k.player < 2) put_u32(play::player(k.player) + pr::kState, uint32_t(k.state));
    EXPECT_EQ(player_shot_resolve(&c, k.player, kCursor, k.mark, k.apply, 0x10), k.result);
    EXPECT_EQ(pick_.count(), picks + (k.picks ? 1 : 0));
    EXPECT_EQ(overlay_.count(), overlays + (k.picks && k.mark ? 1 : 0));
    EXPECT_EQ(hub_.count(), hubs + (k.picks && k.apply ? 1 : 0));
    if (k.player < 2) put_u32(play::player(k.player) + pr::kState, uint32_t(pr::kStateInPlay));
  }
}

// ---- player_shot_multi -------------------------------------------------------------------------

TEST_F(ActionsTest, MultiAddsTheShotsOwnCandidateToTheListOnce) {
  struct Case {
    const char* what;
    int32_t kind, index;  // of the shot's own candidate
    int32_t n;            // the second pick's count
    int32_t want_n;
    int32_t at;  // the record that holds the shot's candidate, -1 none
  } cases[] = {
      {"second pick empty", 1, 4, 0, 1, 0},
      {"already listed", 1, 4, 3, 3, 1},
      {"already listed last", 1, 4, 2, 2, 1},
      {"second pick empty: a miss is kept", 0, 4, 0, 1, 0},
      {"same index other kind", 2, 4, 3, 4, 3},
      {"not listed", 6, 9, 2, 3, 2},
      {"a miss is not added", 0, 4, 2, 2, -1},
      {"a prop is not added", 4, 9, 2, 2, -1},
      {"a full list: the last record", 5, 9, 32, 32, 31},
  };
  Fake resolve(player_shot_resolve, [&](Ctx*) {});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    resolve.body([&](Ctx*) { put_candidate(candidate(0), k.kind, k.index, {5.0f, 6.0f, 7.0f}); });
    std::vector<float> to;
    pick_.body([&](Ctx* t) {
      to = vec(t->r[4]);
      for (int32_t i = 0; i < 32; ++i)
        put_candidate(candidate(uint32_t(i)), 1, i == 1 ? 4 : 20 + i, {float(i), 0, 0});
      t->r[3] = uint32_t(k.n);
    });
    hub_.returns(0x5A);
    EXPECT_EQ(player_shot_multi(&c, 1, kCursor, 0x10), 0x5A);
    const FakeCall& r = resolve.calls().back();
    EXPECT_EQ(r.arg(0), 1u);
    EXPECT_EQ(r.arg(1), kCursor);
    EXPECT_EQ(r.arg(2) & 0xFF, 0u);
    EXPECT_EQ(r.arg(3) & 0xFF, 0u);
    EXPECT_EQ(r.arg(4) & 0xFFFF, 0x10u);
    const FakeCall& p = pick_.calls().back();
    EXPECT_EQ(p.arg(0), play::player(1) + pr::kHudAnchor);
    EXPECT_EQ(p.arg(2), 38u);
    EXPECT_EQ(to, (std::vector<float>{5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(int32_t(hub_.calls().back().arg(1)), k.want_n);
    EXPECT_EQ(hub_.calls().back().arg(2) & 0xFF, 1u);
    for (int32_t i = 0; i < 32; ++i) {
      const uint32_t rec = candidate(uint32_t(i));
      if (i == k.at) {
        EXPECT_EQ(RS32(rec + cand::kSourceKind), k.kind) << i;
        EXPECT_EQ(vec(rec + cand::kPoint), (std::vector<float>{5.0f, 6.0f, 7.0f})) << i;
      } else if (i < k.n || k.n == 0) {
        EXPECT_EQ(RS32(rec + cand::kSourceKind), 1) << i;
        EXPECT_EQ(RF32(rec + cand::kPoint), float(i)) << i;
      }
    }
  }
  EXPECT_EQ(player_shot_multi(&c, 2, kCursor, 0x10), 0);
}

TEST_F(ActionsTest, MultiEffectsByBitAndPlayer) {
  Fake resolve(player_shot_resolve, [](Ctx*) {
    put_candidate(candidate(0), 1, 2, {5.0f, 6.0f, 7.0f});
  });
  pick_.returns(0);
  struct Effect {
    int32_t effect;
    uint32_t flags;
  };
  struct Case {
    uint32_t player, bits;
    std::vector<Effect> scattered, plain;
  } cases[] = {
      {0, kActionMultiA, {{2, 9 | 2}}, {{1, 9 | 36}}},
      {1, kActionMultiA, {{2, 17 | 2}}, {{1, 17 | 36}}},
      {0, kActionMultiB, {{4, 9 | 2}}, {}},
      {1, kActionMultiA | kActionMultiB, {{2, 17 | 2}, {4, 17 | 2}}, {{1, 17 | 36}}},
      {0, kActionResolve, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.player * 0x10000 + k.bits);
    std::vector<std::vector<float>> ends;
    auto check = [&](Fake& f, size_t from, const std::vector<Effect>& want) {
      ASSERT_EQ(f.count(), from + want.size());
      for (size_t i = 0; i < want.size(); ++i) {
        const FakeCall& e = f.call(from + i);
        EXPECT_EQ(int32_t(e.arg(0)), want[i].effect);
        EXPECT_EQ(e.arg(1), play::player(k.player) + pr::kHudAnchor);
        EXPECT_EQ(e.arg(3), 8u);
        EXPECT_EQ(e.arg(4), want[i].flags);
      }
    };
    const size_t s0 = scattered_.count(), m0 = mesh_.count();
    scattered_.body([&](Ctx* t) { ends.push_back(vec(t->r[5])); });
    player_shot_multi(&c, k.player, kCursor, uint16_t(k.bits));
    check(scattered_, s0, k.scattered);
    check(mesh_, m0, k.plain);
    for (const auto& e : ends) EXPECT_EQ(e, (std::vector<float>{5.0f, 6.0f, 7.0f}));
  }
}

// ---- player_shot_spread ------------------------------------------------------------------------

TEST_F(ActionsTest, SpreadHandsEachObjectOverOnce) {
  constexpr uint32_t kManager = 0x80530000u, kGroups = 0x80530100u, kGroupObjects = 0x80531000u;
  put_u32(behaviours::kObjectGroupManager, kManager);
  put_u32(kManager + behaviours::object_group_manager::kGroups, kGroups);
  for (uint32_t i = 0; i < 4; ++i) {
    put_u32(kGroups + 4 * i, kGroupObjects + 0x100 * i);
    put_u32(kGroupObjects + 0x100 * i + behaviours::object_group::kWord44, i % 2 == 0 ? 1 : 0);
  }
  put_f32(kImgSpreadCone, 0.3f);
  put_f32(kImgSpreadDistance, 4.0f);
  struct Pick {
    int32_t kind, index;  // kind -1: the pass picks nothing
  };
  struct Case {
    const char* what;
    std::vector<Pick> passes;
    std::vector<int32_t> taken;  // the passes whose record is handed over
    int32_t flag;
  } cases[] = {
      {"nothing", {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}, {}, -1},
      {"the same pooled object",
       {{1, 3}, {1, 3}, {1, 4}, {-1, 0}, {1, 3}, {-1, 0}, {-1, 0}},
       {0, 2},
       0},
      {"hurts the shooter shares the list",
       {{1, 3}, {3, 3}, {3, 5}, {-1, 0}, {-1, 0}, {-1, 0}, {1, 6}},
       {0, 2, 6},
       1},
      {"hurts first", {{3, 2}, {1, 2}, {1, 1}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}, {0, 2}, 1},
      {"groups with the word once, others always",
       {{6, 0}, {6, 0}, {6, 1}, {6, 1}, {6, 2}, {-1, 0}, {6, 2}},
       {0, 2, 3, 4},
       0},
      {"other kinds always",
       {{2, 1}, {2, 1}, {4, 1}, {5, 1}, {0, 0}, {-1, 0}, {-1, 0}},
       {0, 1, 2, 3, 4},
       -1},
  };
  // The random directions are (0, 0, 1) scaled per pass; the turn matrix is the identity.
  Fake random(math::vec3_random_direction, [](Ctx* t) { put_floats(t->r[3], {0.0f, 0.0f, 1.0f}); });
  Fake turn(math::mtx44_turn_toward, [](Ctx* t) {
    put_floats(t->r[3], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    size_t pass = 0;
    std::vector<std::vector<float>> tos;
    pick_.body([&](Ctx* t) {
      EXPECT_EQ(t->r[3], kCamera);
      EXPECT_EQ(t->r[5], 0xFFu);
      EXPECT_EQ(t->r[6] & 0xFFFF, kActionSpread);
      tos.push_back(vec(t->r[4]));
      const Pick& p = k.passes.at(pass);
      put_candidate(candidate(0), p.kind, p.index, {float(pass), 0.0f, 0.0f});
      t->r[3] = p.kind < 0 ? 0 : 2;
      ++pass;
    });
    std::vector<int32_t> handed;
    hub_.body([&](Ctx* t) {
      for (uint32_t i = 0; i < t->r[4]; ++i)
        handed.push_back(int32_t(RF32(candidate(i) + cand::kPoint)));
      t->r[3] = 0x33;
    });
    const size_t hubs = hub_.count(), overlays = overlay_.count();
    EXPECT_EQ(player_shot_spread(&c, 1, kCursor), 0x33);
    ASSERT_EQ(tos.size(), 7u);
    EXPECT_EQ(tos[0], (std::vector<float>{100.0f, 200.0f, 0.25f}));
    for (size_t i = 1; i < 7; ++i) EXPECT_EQ(tos[i], (std::vector<float>{1.0f, 2.0f, 7.0f})) << i;
    ASSERT_EQ(hub_.count(), hubs + 1);
    EXPECT_EQ(hub_.calls().back().arg(0), 1u);
    EXPECT_EQ(int32_t(hub_.calls().back().arg(1)), int32_t(k.taken.size()));
    EXPECT_EQ(int8_t(hub_.calls().back().arg(2)), k.flag);
    EXPECT_EQ(handed, k.taken);
    ASSERT_EQ(overlay_.count(), overlays + 1);
    EXPECT_EQ(int32_t(overlay_.calls().back().arg(0)), 100);
    EXPECT_EQ(int32_t(overlay_.calls().back().arg(1)), 200);
  }
  ASSERT_GE(turn.count(), 1u);
  const FakeCall& t = turn.call(0);
  EXPECT_EQ(t.arg(1), 0u);
  EXPECT_EQ(t.arg(2), kSpreadReference);
  EXPECT_EQ(t.arg(4) & 0xFF, 1u);
  EXPECT_EQ(random.call(0).farg(0), double(0.3f));
  EXPECT_EQ(player_shot_spread(&c, 2, kCursor), 0);
}
}  // namespace
