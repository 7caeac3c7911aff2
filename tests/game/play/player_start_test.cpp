/*
 * Drives the three start functions against emulated guest memory and checks what each leaves in
 * the player records, the status display blocks and the HUD elements. player_start picks its path
 * from the state in the presser's record: idle or ready begins a new game, down continues, in play
 * asks for the special action. player_start_scene refills a player during the play scene, and
 * player_start_alt turns a single active player into a pair. Their collaborators are fakes that
 * log arguments and call order, and the payment fake's answer decides whether a start goes
 * through. Guest memory and fake logs carry over between the cases of one test, so each case
 * writes its inputs again and compares call counts with those taken just before the call.
 */
#include "game/play/player_start.h"

#include <string>
#include <vector>

#include "game/effects/status_display.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/scene_frame.h"
#include "game/play/hud_slots.h"
#include "game/play/player_actions.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/video/aim_input.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
namespace pr = play::player_record;
namespace res = play::player_result;
namespace he = play::hud_element;
namespace sdp = effects::status_display_player;
namespace ss = play::session_state;

// Guest address that the special-action cases put into kSessionState. One case stores 0 there
// instead and expects no special to start.
constexpr uint32_t kSession = 0x80500000;
constexpr uint32_t kCounter = flow::kGameRecord + flow::game_record::kCounter;
// The saved count is written as a 32-bit word but arrives in the 16-bit kCounter, so only its low
// half survives: 0xABCD0007 becomes 7.
constexpr uint32_t kSaved = flow::kSaveBlock + flow::save_block::kStoredCount;

// The status display keeps one block per player, kSize bytes apart, separate from the player
// records. A start therefore has to update two places, and the tests check both.
uint32_t block(uint32_t i) { return effects::kStatusDisplayRecord + i * sdp::kSize; }
uint32_t state_of(uint32_t i) { return R32(play::player(i) + pr::kState); }

// Image constants with distinct values, so that each field shows which one it took.
constexpr float kFloor = 0.25f, kCommit = 3.0f, kHit = 5.0f, kContinue = 9.0f, kGuard = 1.5f;
// With a divisor of 32768 a 15-bit random number becomes a fraction from 0 up to just under 1, so
// event times drawn here lie between 2 and just under 6.
constexpr float kBase = 2.0f, kRange = 4.0f, kDivisor = 32768.0f;
// Code addresses stored in the guest's switch table. Each one selects the branch that loads the
// constant at the same index of kRampConstants, so the two arrays must stay in step.
constexpr uint32_t kRampEntries[10] = {0x80086BCC, 0x80086BE0, 0x80086BF4, 0x80086C08, 0x80086C1C,
                                       0x80086C30, 0x80086C44, 0x80086C58, 0x80086C6C, 0x80086C80};
// Index 5 is the timer floor, a constant that the start code also uses elsewhere. The other nine
// are used here for the ramp alone.
constexpr uint32_t kRampConstants[10] = {
    play::kImgRamp0,      play::kImgRamp1, play::kImgRamp2, play::kImgRamp3, play::kImgRamp4,
    play::kImgTimerFloor, play::kImgRamp6, play::kImgRamp7, play::kImgRamp8, play::kImgRamp9};

class PlayerStartTest : public GuestTest {
 protected:
  // Read by the payment fake at the time of each call, so a test can change the answer between two
  // starts. Answer 1 is accepted on every path; the paths differ on 2.
  uint32_t pay_answer = 1;
  Fake pay{flow::game_counter_consume, [this](Ctx* k) { k->r[3] = pay_answer; }};
  Fake cue{sound::sound_play_cue};
  Fake init{play::player_record_init};
  Fake trigger{play::hud_trigger};
  Fake commit_cue{play::hud_trigger_cue};
  Fake stats{scenes::game_stats_play_begin};
  Fake combo_end{play::player_combo_end};
  Fake bonus{play::player_bonus_pay};
  Fake special{play::special_start};
  Fake rnd{crt::rand};
  Fake debug{sys::debug_print};

  // Gives the image constants, the switch table and the HUD elements known contents before each
  // test. Player states are left to the tests, since the state chooses the path.
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(play::kImgTimerFloor, kFloor);
    put_f32(play::kImgCommitTime, kCommit);
    put_f32(play::kImgHitTimeStart, kHit);
    put_f32(play::kImgContinueTime, kContinue);
    put_f32(play::kStartGuardTime, kGuard);
    put_f32(play::kImgEventBase, kBase);
    put_f32(play::kImgEventRange, kRange);
    put_f32(play::kImgEventDivisor, kDivisor);
    for (uint32_t k = 0; k < 10; ++k) {
      // Ramp constant k becomes 100 + k, so a ramp field tells which entry it was loaded from.
      // Index 5 is skipped because writing 105 there would overwrite kFloor and break each check
      // that expects 0.25.
      if (kRampConstants[k] != play::kImgTimerFloor) put_f32(kRampConstants[k], 100.0f + k);
      put_u32(play::kRampSwitchTable + 4 * k, kRampEntries[k]);
    }
    // The two life counts differ so that a check can tell an own start, which gives 3, from a
    // partner start, which gives 5.
    put_u8(play::kStartLives, 3);
    put_u8(play::kPartnerLives, 5);
    put_u32(play::kStartRampSetting, 2);
    // The high half is filled on purpose: it must be masked off before the division. What remains
    // is 0x4000 / 32768 = 0.5.
    rnd.returns(0x12344000);  // low 15 bits 0x4000: half the range
    // An active element with a pending value gives the continue and refill paths something to
    // commit. Tests that commit repeatedly write the shown and pending values again for each case.
    for (uint32_t i = 0; i < 2; ++i) {
      put_u32(play::player(i) + pr::kHud + he::kFlags, he::kFlagActive);
      put_u32(play::player(i) + pr::kHud + he::kShown, 1);
      put_u32(play::player(i) + pr::kHud + he::kPending, 2);
    }
  }
  // Expected first event time for the seeded random number: 2 + 0.5 × 4 = 4.
  static float event_time() { return kBase + (float(0x4000) / kDivisor) * kRange; }
  // Writes both values that the start code looks at together: the scene number and the play
  // scene's own state. Scene 5 is the play scene in these tests, and scene 4 serves as a different
  // one.
  void play_scene(int32_t scene, int32_t state) {
    put_u32(flow::kCurrentScene, uint32_t(scene));
    put_u32(scenes::kPlayState, uint32_t(state));
  }
  // Checks the fields that new starts, continues, refills and partner starts set alike. The
  // address p and the index i must name the same player, because the state and the status block
  // are found through i. The popup time is left out, since it depends on the path and the scene,
  // and callers check it themselves.
  void expect_started(uint32_t p, uint32_t i, uint8_t lives) {
    EXPECT_EQ(state_of(i == 0 ? 0 : 1), uint32_t(pr::kStateInPlay));
    EXPECT_EQ(RF32(p + pr::kRampTimer), kFloor);
    EXPECT_EQ(RF32(p + pr::kContinueTimer), kContinue);
    EXPECT_EQ(R8(p + pr::kLives), lives);
    EXPECT_EQ(RF32(p + pr::kHitTimer), kHit);
    EXPECT_EQ(RF32(p + pr::kTimer70), kHit);
    EXPECT_EQ(RF32(p + pr::kCommitTimer), kCommit);
    EXPECT_EQ(RF32(p + pr::kGuardTimer), kGuard);
    EXPECT_EQ(R8(block(i) + sdp::kHitFeedback), 0u);
    EXPECT_EQ(RF32(block(i) + sdp::kRunTime), kHit);
  }
  // Fills both status blocks with values a start does not leave behind (1 against 0, and -1
  // against kHit or kFloor). A block that was skipped can then be told from one that was written.
  void mark_blocks() {
    for (uint32_t i = 0; i < 2; ++i) {
      put_u8(block(i) + sdp::kHitFeedback, 1);
      put_f32(block(i) + sdp::kRunTime, -1.0f);
      put_f32(block(i) + sdp::kPopupTime, -1.0f);
    }
  }
};

// ---- New start ----

TEST_F(PlayerStartTest, ANewStartFromIdleOrReady) {
  // The last field says whether the player's popup time is set to the floor.
  struct Case {
    std::string name;
    int32_t state;
    int32_t scene, play_state;
    bool status_timer;
  };
  // The popup time is left alone in one combination, scene 5 with play state 0. Scene 5 with play
  // state 4 still sets it, so the scene number by itself does not decide.
  const Case cases[] = {
      {"idle, outside the play scene", pr::kStateIdle, 4, 0, true},
      {"ready, outside the play scene", pr::kStateReady, 4, 0, true},
      {"idle, in the play scene's play", pr::kStateIdle, 5, 0, false},
      {"ready, play scene in its state 4", pr::kStateReady, 5, 4, true},
  };
  for (uint32_t who : {0u, 1u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name + " player " + std::to_string(who));
      const uint32_t p = play::player(who);
      put_u32(p + pr::kState, uint32_t(k.state));
      // The other player is in play and both partner bytes are set, which shows that a new start
      // by one player clears partner mode in both records.
      put_u32(play::player(1 - who) + pr::kState, 1);
      put_u8(play::player(0) + pr::kPartnerMode, 1);
      put_u8(play::player(1) + pr::kPartnerMode, 1);
      put_u32(kSaved, 0xABCD0007);
      put_u16(kCounter, 99);
      // kFlag31 receives the inverse of this byte: 0 gives flag 1 and 1 gives flag 0. Using the
      // player index here covers both values in the two passes.
      put_u8(video::kAimPointerAbsolute, uint8_t(who));  // player 0: flag 1, player 1: flag 0
      mark_blocks();
      play_scene(k.scene, k.play_state);
      // The order log is shared by all fakes and grows through the test. Clearing it here lets the
      // final comparison describe this one start.
      fake_call_order().clear();
      const size_t p0 = pay.count(), c0 = cue.count(), i0 = init.count(), t0 = trigger.count();
      ASSERT_EQ(play::player_start(&c, who), 1);
      EXPECT_EQ(R16(kCounter), 7u) << "the save block's low 16 bits";
      ASSERT_EQ(pay.count() - p0, 1u);
      // The four payment arguments are the paying player, a partner flag, a continue flag and a 1
      // that each path passes. A new start sends (who, 0, 0, 1), an own continue (who, 0, 1, 1), a
      // partner continue (0, 1, 1, 1) and a partner start (0, 1, 0, 1). They are compared as
      // bytes, so the upper register bits are free.
      EXPECT_EQ(pay.calls().back().arg(0) & 0xFF, who);
      EXPECT_EQ(pay.calls().back().arg(1) & 0xFF, 0u);
      EXPECT_EQ(pay.calls().back().arg(2) & 0xFF, 0u);
      EXPECT_EQ(pay.calls().back().arg(3) & 0xFF, 1u);
      // A new start plays two cues, the general one and then the player's own. A continue plays
      // just the second.
      ASSERT_EQ(cue.count() - c0, 2u);
      EXPECT_EQ(cue.call(c0).arg(0), play::kPlayerCueBank);
      EXPECT_EQ(cue.call(c0).arg(1), play::kCueNewStart);
      EXPECT_EQ(cue.call(c0 + 1).arg(1), who == 0 ? play::kCuePlayer0 : play::kCuePlayer1);
      ASSERT_EQ(init.count() - i0, 1u);
      EXPECT_EQ(init.calls().back().arg(0), who);
      EXPECT_EQ(init.calls().back().arg(1) & 0xFF, 1u);
      EXPECT_EQ(init.calls().back().arg(2) & 0xFF, 1u);
      expect_started(p, who, 3);
      EXPECT_EQ(RF32(p + pr::kTimer8C), kContinue);
      EXPECT_EQ(R8(p + pr::kFlag31), who == 0 ? 1u : 0u);
      // Setting 2 selects ramp constant 2, which SetUp made 102. The running value and both base
      // values start out equal.
      EXPECT_EQ(RF32(p + pr::kRampValue), 102.0f);
      EXPECT_EQ(RF32(p + pr::kRampBaseA), 102.0f);
      EXPECT_EQ(RF32(p + pr::kRampBaseB), 102.0f);
      ASSERT_EQ(trigger.count() - t0, 1u);
      EXPECT_EQ(trigger.calls().back().arg(0), p + pr::kHud);
      EXPECT_EQ(trigger.calls().back().arg(1), 1u);
      EXPECT_EQ(trigger.calls().back().arg(2) & 0xFF, 1u);
      EXPECT_EQ(trigger.calls().back().arg(3), who);
      EXPECT_EQ(R8(p + pr::kCount80), 0u);
      EXPECT_EQ(RF32(p + pr::kEventTimer), event_time());
      EXPECT_EQ(R8(play::player(0) + pr::kPartnerMode), 0u) << "partner mode ends";
      EXPECT_EQ(R8(play::player(1) + pr::kPartnerMode), 0u);
      EXPECT_EQ(RF32(block(who) + sdp::kPopupTime), k.status_timer ? kFloor : -1.0f);
      EXPECT_EQ(RF32(block(1 - who) + sdp::kPopupTime), -1.0f);
      // The charge comes first, so a refused payment leaves nothing to take back. The HUD trigger
      // comes before the random draw here, while a partner start does these two in the opposite
      // order.
      EXPECT_EQ(fake_call_order(),
                (std::vector<uint32_t>{flow::game_counter_consume, sound::sound_play_cue,
                                       sound::sound_play_cue, play::player_record_init,
                                       play::hud_trigger, crt::rand}));
    }
  }
}

// The first event time is base + (x / divisor) × range, one rounding a step: 1.3 + (135 /
// 1000) × 0.7 is 0x3FB27EFA, where (x × range) / divisor or x × (range / divisor) gives ...EF9.
TEST_F(PlayerStartTest, TheFirstEventTimeRoundsInItsOrder) {
  put_f32(play::kImgEventDivisor, 1000.0f);
  put_f32(play::kImgEventBase, 1.3f);
  put_f32(play::kImgEventRange, 0.7f);
  // 135 fits in the low 15 bits, so the mask leaves it unchanged and the result depends on the
  // arithmetic alone.
  rnd.returns(135);
  put_u32(play::player(0) + pr::kState, pr::kStateIdle);
  play_scene(4, 0);
  ASSERT_EQ(play::player_start(&c, 0), 1);
  // Compared as raw bits because the other groupings differ from this value in the last place.
  EXPECT_EQ(R32(play::player(0) + pr::kEventTimer), 0x3FB27EFAu);
}

// Answer 2 is refused here just like 0, although player_start_alt accepts it. The one trace a
// refused new start leaves is the counter: it is copied from the save block before the charge, so
// 0x00010020 still yields 0x20.
TEST_F(PlayerStartTest, ARefusedNewStartChangesNoRecord) {
  for (uint32_t answer : {0u, 2u}) {
    SCOPED_TRACE(answer);
    pay_answer = answer;
    put_u32(play::player(0) + pr::kState, 0);
    put_u8(play::player(0) + pr::kLives, 9);
    put_u8(play::player(1) + pr::kPartnerMode, 1);
    put_u32(kSaved, 0x00010020);
    EXPECT_EQ(play::player_start(&c, 0), 0);
    EXPECT_EQ(R16(kCounter), 0x20u) << "copied before the charge";
    // The count runs on over both passes: one charge after answer 0, two after answer 2. Each
    // attempt therefore asks exactly once.
    EXPECT_EQ(pay.count(), answer == 0 ? 1u : 2u);
    EXPECT_EQ(cue.count(), 0u);
    EXPECT_EQ(init.count(), 0u);
    EXPECT_EQ(state_of(0), 0u);
    EXPECT_EQ(R8(play::player(0) + pr::kLives), 9u);
    EXPECT_EQ(R8(play::player(1) + pr::kPartnerMode), 1u);
  }
}

// Shows that the setting goes through the table in guest memory instead of a fixed mapping, so
// changing the table changes the result.
TEST_F(PlayerStartTest, TheRampSwitchFollowsTheImageTable) {
  // Entries in reverse: setting w runs the code of entry 9 - w.
  for (uint32_t k = 0; k < 10; ++k) put_u32(play::kRampSwitchTable + 4 * k, kRampEntries[9 - k]);
  // Setting 0 runs entry 9 and loads 109, setting 4 runs entry 5 and loads the floor 0.25, setting
  // 5 runs entry 4 and loads 104. From 10 upwards the table is not used; 0xFFFFFFFF checks that
  // the bound is unsigned, since a signed test would let -1 through.
  for (uint32_t w : {0u, 1u, 4u, 5u, 6u, 9u, 10u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(w);
    // The previous pass left the player in play, where another press would ask for the special
    // action. Going back to idle keeps each pass on the new-start path.
    put_u32(play::player(0) + pr::kState, 0);
    // The marker -7 matches none of the constants, so a setting outside the table can be seen to
    // leave all three fields alone.
    for (uint32_t f : {pr::kRampValue, pr::kRampBaseA, pr::kRampBaseB})
      put_f32(play::player(0) + f, -7.0f);
    put_u32(play::kStartRampSetting, w);
    ASSERT_EQ(play::player_start(&c, 0), 1);
    const float want = w >= 10 ? -7.0f : RF32(kRampConstants[9 - w]);
    for (uint32_t f : {pr::kRampValue, pr::kRampBaseA, pr::kRampBaseB})
      EXPECT_EQ(RF32(play::player(0) + f), want);
  }
}

// ---- Continue ----

TEST_F(PlayerStartTest, AnOwnContinue) {
  // Here `both` is the second argument expected by game_stats_play_begin, and `status_timer` again
  // says whether the popup time is written.
  struct Case {
    std::string name;
    int32_t other_state;
    int32_t scene;
    bool both, status_timer;
  };
  // A continue reports both players when the other one is in play. A player who is down does not
  // count here, unlike in the refill of player_start_scene.
  const Case cases[] = {
      {"alone, outside play", 0, 4, false, true},
      {"other in play, in play", 1, 5, true, false},
      {"other down", 2, 5, false, false},
  };
  for (uint32_t who : {0u, 1u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name + " player " + std::to_string(who));
      const uint32_t p = play::player(who);
      put_u32(p + pr::kState, 2);
      put_u32(play::player(1 - who) + pr::kState, uint32_t(k.other_state));
      put_u8(play::player(0) + pr::kPartnerMode, 0);
      put_u8(play::player(1) + pr::kPartnerMode, 0);
      // A value far from the floor, so that the reset of the play timer shows.
      put_f32(p + pr::kPlayTimer, 77.0f);
      // One below ten million: the continue adds 1 to the score and gives 10000000.
      put_u32(p + pr::kResult + res::kScore, 9999999);
      put_u16(p + pr::kResult + res::kContinues, 4);
      put_u32(p + pr::kHud + he::kShown, 1);
      put_u32(p + pr::kHud + he::kPending, 2);
      put_u16(p + pr::kStatCommits, 0);
      put_u8(p + pr::kCount80, 7);
      mark_blocks();
      play_scene(k.scene, 0);
      fake_call_order().clear();
      const size_t s0 = stats.count();
      ASSERT_EQ(play::player_start(&c, who), 1);
      // This reset takes place before the charge, which is why a refused continue also shows it.
      EXPECT_EQ(RF32(p + pr::kPlayTimer), kFloor);
      EXPECT_EQ(pay.calls().back().arg(0) & 0xFF, who);
      EXPECT_EQ(pay.calls().back().arg(1) & 0xFF, 0u);
      EXPECT_EQ(pay.calls().back().arg(2) & 0xFF, 1u);
      EXPECT_EQ(pay.calls().back().arg(3) & 0xFF, 1u);
      EXPECT_EQ(cue.calls().back().arg(1), who == 0 ? play::kCuePlayer0 : play::kCuePlayer1);
      expect_started(p, who, 3);
      EXPECT_EQ(R32(p + pr::kResult + res::kScore), 10000000u) << "the +1 is not clamped";
      EXPECT_EQ(R16(p + pr::kResult + res::kContinues), 5u);
      EXPECT_EQ(R16(p + pr::kStatCommits), 1u) << "the HUD commit";
      EXPECT_EQ(commit_cue.calls().back().arg(0), p + pr::kHud);
      EXPECT_EQ(R8(p + pr::kCount80), 0u);
      EXPECT_EQ(combo_end.calls().back().arg(0), who);
      EXPECT_EQ(combo_end.calls().back().arg(1) & 0xFF, 0u);
      EXPECT_EQ(bonus.calls().back().arg(0), who);
      EXPECT_EQ(bonus.calls().back().arg(1) & 0xFF, 0u);
      EXPECT_EQ(bonus.calls().back().arg(2), 0u);
      // The statistics call receives a continue flag, the both-players flag and a partner flag, in
      // that order. An own continue sends (1, both, 0).
      ASSERT_EQ(stats.count() - s0, 1u);
      EXPECT_EQ(stats.calls().back().arg(0) & 0xFF, 1u);
      EXPECT_EQ(stats.calls().back().arg(1) & 0xFF, k.both ? 1u : 0u);
      EXPECT_EQ(stats.calls().back().arg(2) & 0xFF, 0u);
      EXPECT_EQ(RF32(block(who) + sdp::kPopupTime), k.status_timer ? kFloor : -1.0f);
      EXPECT_EQ(init.count(), 0u) << "a continue keeps the record";
      // The pending HUD value is committed before the combo and the bonus are closed, and the
      // statistics come last. Neither player_record_init nor hud_trigger appears, since the record
      // and its HUD element live on through a continue.
      EXPECT_EQ(fake_call_order(),
                (std::vector<uint32_t>{flow::game_counter_consume, sound::sound_play_cue,
                                       play::hud_trigger_cue, play::player_combo_end,
                                       play::player_bonus_pay, scenes::game_stats_play_begin}));
    }
  }
}

// The play timer goes back to the floor before payment is asked for. Player 1 presses with its
// partner byte at 0 and then at 1, and in both passes it is the presser's own timer that is reset.
TEST_F(PlayerStartTest, ARefusedContinueOnlyResetsThePlayTimer) {
  pay_answer = 0;
  for (uint8_t partner : {0, 1}) {
    SCOPED_TRACE(int(partner));
    put_u32(play::player(1) + pr::kState, 2);
    put_u8(play::player(1) + pr::kPartnerMode, partner);
    put_f32(play::player(1) + pr::kPlayTimer, 77.0f);
    put_u8(play::player(1) + pr::kLives, 0);
    EXPECT_EQ(play::player_start(&c, 1), 0);
    EXPECT_EQ(RF32(play::player(1) + pr::kPlayTimer), kFloor);
    EXPECT_EQ(state_of(1), 2u);
    EXPECT_EQ(R8(play::player(1) + pr::kLives), 0u);
  }
  EXPECT_EQ(cue.count(), 0u);
  EXPECT_EQ(stats.count(), 0u);
}

// In partner mode player 0's record holds the shared lives and score. Either button charges player
// 0 and refills that record, while the cue still follows the player who pressed. Player 1 gets its
// state back, and its HUD value is committed too.
TEST_F(PlayerStartTest, APartnerContinuePressedByEitherPlayerRefillsPlayerZero) {
  for (uint32_t who : {0u, 1u}) {
    SCOPED_TRACE(who);
    for (uint32_t i = 0; i < 2; ++i) {
      put_u8(play::player(i) + pr::kPartnerMode, 1);
      put_u32(play::player(i) + pr::kState, 2);
      put_u8(play::player(i) + pr::kLives, 0);
      put_u32(play::player(i) + pr::kResult + res::kScore, 10);
      put_u32(play::player(i) + pr::kHud + he::kShown, 1);
      put_u32(play::player(i) + pr::kHud + he::kPending, 2);
    }
    mark_blocks();
    play_scene(4, 0);
    const size_t k0 = commit_cue.count();
    ASSERT_EQ(play::player_start(&c, who), 1);
    EXPECT_EQ(pay.calls().back().arg(0) & 0xFF, 0u);
    EXPECT_EQ(pay.calls().back().arg(1) & 0xFF, 1u);
    EXPECT_EQ(pay.calls().back().arg(2) & 0xFF, 1u);
    EXPECT_EQ(pay.calls().back().arg(3) & 0xFF, 1u);
    EXPECT_EQ(cue.calls().back().arg(1), who == 0 ? play::kCuePlayer0 : play::kCuePlayer1);
    EXPECT_EQ(stats.calls().back().arg(0) & 0xFF, 1u);
    EXPECT_EQ(stats.calls().back().arg(1) & 0xFF, 0u);
    EXPECT_EQ(stats.calls().back().arg(2) & 0xFF, 1u);
    // Five lives, the partner count, where an own continue gives three.
    expect_started(play::player(0), 0, 5);
    EXPECT_EQ(state_of(1), 1u);
    EXPECT_EQ(R8(play::player(1) + pr::kLives), 0u) << "player 1's record is not refilled";
    EXPECT_EQ(R32(play::player(0) + pr::kResult + res::kScore), 11u);
    EXPECT_EQ(R32(play::player(1) + pr::kResult + res::kScore), 10u);
    EXPECT_EQ(R8(block(1) + sdp::kHitFeedback), 1u);
    // Both HUD elements commit, player 0's first. The order counts because each commit logs its
    // own cue call.
    ASSERT_EQ(commit_cue.count() - k0, 2u);
    EXPECT_EQ(commit_cue.call(k0).arg(0), play::player(0) + pr::kHud);
    EXPECT_EQ(commit_cue.call(k0 + 1).arg(0), play::player(1) + pr::kHud);
    EXPECT_EQ(combo_end.calls().back().arg(0), 0u);
    EXPECT_EQ(bonus.calls().back().arg(0), 0u);
    // An own continue outside the play scene sets the popup time, but a partner continue leaves it
    // at the marker even in scene 4.
    EXPECT_EQ(RF32(block(0) + sdp::kPopupTime), -1.0f);
  }
}

// ---- Special action, bad state, bad index ----

TEST_F(PlayerStartTest, ASpecialActionSpendsAStockAndReturnsZero) {
  // `shots` and `word20` are two separate session counters. `keep_stock` is the setting that lets
  // a special run without using up its stock, and `chosen` is the player whose stock pays for it.
  struct Case {
    std::string name;
    int32_t scene;
    uint32_t session, shots, word20;
    int8_t owner;
    float timer;
    uint8_t partner, stock0, stock1;
    uint32_t keep_stock;
    uint32_t presser;
    int32_t chosen;  // -1 none
  };
  // Either counter being nonzero opens the action. A running special blocks a new one when two
  // things hold together: an owner is set and the timer has not dropped below the floor. Owner 1
  // at 0.25 blocks, owner 1 at 0.0 does not, and no owner at 50.0 does not. In partner mode the
  // stocks are searched from player 0 up, whoever pressed, so player 1's press spends player 0's
  // stock when both have one.
  const Case cases[] = {
      {"own stock", 5, kSession, 1, 0, -1, 9.0f, 0, 1, 1, 0, 0, 0},
      {"own stock of player 1", 5, kSession, 0, 2, -1, 9.0f, 0, 1, 1, 0, 1, 1},
      {"no stock", 5, kSession, 1, 0, -1, 9.0f, 0, 0, 1, 0, 0, -1},
      {"not the play scene", 4, kSession, 1, 0, -1, 9.0f, 0, 1, 1, 0, 0, -1},
      {"no session record", 5, 0, 1, 0, -1, 9.0f, 0, 1, 1, 0, 0, -1},
      {"no shots counted", 5, kSession, 0, 0, -1, 9.0f, 0, 1, 1, 0, 0, -1},
      {"a special still runs", 5, kSession, 1, 0, 1, kFloor, 0, 1, 1, 0, 0, -1},
      {"owner set, timer below the floor", 5, kSession, 1, 0, 1, 0.0f, 0, 1, 1, 0, 0, 0},
      {"timer high, no owner", 5, kSession, 1, 0, -1, 50.0f, 0, 1, 1, 0, 0, 0},
      {"partner: player 0 first", 5, kSession, 1, 0, -1, 0.0f, 1, 1, 1, 0, 1, 0},
      {"partner: player 1's stock", 5, kSession, 1, 0, -1, 0.0f, 1, 0, 1, 0, 0, 1},
      {"partner: neither has a stock", 5, kSession, 1, 0, -1, 0.0f, 1, 0, 0, 0, 0, -1},
      {"stock kept by the setting", 5, kSession, 1, 0, -1, 0.0f, 0, 1, 0, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    play_scene(k.scene, 0);
    put_u32(play::kSessionState, k.session);
    put_u32(kSession + ss::kShotCountOther, k.shots);
    put_u32(kSession + ss::kBehaviourResult, k.word20);
    // The owner is a signed byte, so -1 is stored as 0xFF and has to be read back with its sign to
    // mean no owner.
    put_u8(kSession + ss::kSpecialOwner, uint8_t(k.owner));
    put_f32(kSession + ss::kSpecialTimer, k.timer);
    put_u8(play::player(0) + pr::kPartnerMode, k.partner);
    put_u8(play::player(0) + pr::kSpecialStock, k.stock0);
    put_u8(play::player(1) + pr::kSpecialStock, k.stock1);
    // If the search for a stock ran past index 1 it would find this one, and the case where
    // neither partner has a stock would wrongly start a special.
    put_u8(play::player(2) + pr::kSpecialStock, 1);  // a record past the two players
    put_u32(flow::kBonusAtStart, k.keep_stock);
    // In play is the state in which player_start tries the special action instead of charging for
    // a start.
    put_u32(play::player(0) + pr::kState, 1);
    put_u32(play::player(1) + pr::kState, 1);
    const size_t s0 = special.count(), c0 = cue.count();
    EXPECT_EQ(play::player_start(&c, k.presser), 0);
    EXPECT_EQ(pay.count(), 0u);
    if (k.chosen < 0) {
      EXPECT_EQ(special.count() - s0, 0u);
      EXPECT_EQ(cue.count() - c0, 0u);
      EXPECT_EQ(R8(play::player(0) + pr::kSpecialStock), k.stock0);
      EXPECT_EQ(R8(play::player(1) + pr::kSpecialStock), k.stock1);
      continue;
    }
    ASSERT_EQ(special.count() - s0, 1u);
    EXPECT_EQ(special.calls().back().arg(0) & 0xFF, uint32_t(k.chosen));
    ASSERT_EQ(cue.count() - c0, 1u);
    EXPECT_EQ(cue.calls().back().arg(1), play::kCueSpecial);
    const uint8_t before[2] = {k.stock0, k.stock1};
    for (uint32_t i = 0; i < 2; ++i) {
      // Just the chosen player's stock is spent, and not even that when the setting is on. Stocks
      // are 0 or 1 here, so a spent one reads 0.
      const bool spent = int32_t(i) == k.chosen && k.keep_stock == 0;
      EXPECT_EQ(R8(play::player(i) + pr::kSpecialStock), spent ? 0u : before[i]) << i;
    }
  }
}

// States 7 and 0xFFFFFFFF belong to no path: they print one message each and leave the state as it
// was. A bad index returns earlier, without a message, so the print count stays at 2.
TEST_F(PlayerStartTest, AnUnknownStateOnlyPrintsAndAnIndexAboveOneDoesNothing) {
  put_u32(play::player(1) + pr::kState, 7);
  EXPECT_EQ(play::player_start(&c, 1), 0);
  ASSERT_EQ(debug.count(), 1u);
  EXPECT_EQ(debug.call(0).arg(0), play::kFmtBadState);
  put_u32(play::player(1) + pr::kState, 0xFFFFFFFFu);
  EXPECT_EQ(play::player_start(&c, 1), 0);
  EXPECT_EQ(debug.count(), 2u);
  for (uint32_t bad : {2u, 0xFFFFFFFFu}) {
    EXPECT_EQ(play::player_start(&c, bad), 0);
  }
  EXPECT_EQ(debug.count(), 2u);
  EXPECT_EQ(pay.count(), 0u);
  EXPECT_EQ(state_of(1), 0xFFFFFFFFu);
}
}  // namespace

namespace {
// ---- Refill in the play scene ----

TEST_F(PlayerStartTest, ARefillInThePlaySceneStateFour) {
  // `state` belongs to the presser and `other` to the second player. `both` is the flag expected
  // in the statistics call.
  struct Case {
    std::string name;
    int32_t scene, play_state;
    uint8_t partner;
    int32_t state, other;
    uint8_t lives, lives0;
    bool paid;
    uint32_t both;
  };
  // A refill needs scene 5, play state 4, a presser who is in play or down, and fewer than 5
  // lives. The both-players flag is set here if the other player is in play or down, so an other
  // state of 2 gives 1, while a continue passes 0 for it.
  const Case cases[] = {
      {"in play, below the bound", 5, 4, 0, 1, 0, 4, 4, true, 0},
      {"down, other in play", 5, 4, 0, 2, 1, 0, 0, true, 1},
      {"other down", 5, 4, 0, 1, 2, 0, 0, true, 1},
      {"at the bound", 5, 4, 0, 1, 0, 5, 5, false, 0},
      {"idle player", 5, 4, 0, 0, 1, 0, 0, false, 0},
      {"ready player", 5, 4, 0, 3, 1, 0, 0, false, 0},
      {"play state 0", 5, 0, 0, 1, 0, 0, 0, false, 0},
      {"another scene", 4, 4, 0, 1, 0, 0, 0, false, 0},
  };
  for (uint32_t who : {0u, 1u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name + " player " + std::to_string(who));
      play_scene(k.scene, k.play_state);
      const uint32_t p = play::player(who);
      put_u8(play::player(0) + pr::kPartnerMode, k.partner);
      put_u32(p + pr::kState, uint32_t(k.state));
      put_u32(play::player(1 - who) + pr::kState, uint32_t(k.other));
      put_u8(p + pr::kLives, k.lives);
      put_u32(p + pr::kResult + res::kScore, 9999999);
      put_u16(p + pr::kResult + res::kContinues, 0);
      put_u32(p + pr::kHud + he::kShown, 1);
      put_u32(p + pr::kHud + he::kPending, 2);
      mark_blocks();
      fake_call_order().clear();
      const size_t p0 = pay.count();
      EXPECT_EQ(play::player_start_scene(&c, who), k.paid ? 1 : 0);
      if (!k.paid) {
        // A case that fails a condition is turned away before the charge, so the payment count
        // does not move.
        EXPECT_EQ(pay.count(), p0);
        EXPECT_EQ(state_of(who), uint32_t(k.state));
        EXPECT_EQ(R8(p + pr::kLives), k.lives);
        continue;
      }
      EXPECT_EQ(pay.calls().back().arg(0) & 0xFF, who);
      EXPECT_EQ(pay.calls().back().arg(1) & 0xFF, 0u);
      EXPECT_EQ(pay.calls().back().arg(2) & 0xFF, 1u);
      EXPECT_EQ(pay.calls().back().arg(3) & 0xFF, 1u);
      EXPECT_EQ(stats.calls().back().arg(0) & 0xFF, 1u);
      EXPECT_EQ(stats.calls().back().arg(1) & 0xFF, k.both);
      EXPECT_EQ(stats.calls().back().arg(2) & 0xFF, 0u);
      // The lives are set, not added to: a player who had 4 ends with 3.
      expect_started(p, who, 3);
      EXPECT_EQ(R32(p + pr::kResult + res::kScore), 10000000u);
      EXPECT_EQ(R16(p + pr::kResult + res::kContinues), 1u);
      // The play scene is running in state 4, yet the popup time stays untouched. A new start in
      // the same scene and state does write it.
      EXPECT_EQ(RF32(block(who) + sdp::kPopupTime), -1.0f);
      // A refill plays no cue and closes neither combo nor bonus. The statistics call comes before
      // the HUD commit, the reverse of a continue.
      EXPECT_EQ(fake_call_order(),
                (std::vector<uint32_t>{flow::game_counter_consume, scenes::game_stats_play_begin,
                                       play::hud_trigger_cue}));
    }
  }
}

TEST_F(PlayerStartTest, APartnerRefillTopsUpPlayerZerosRecord) {
  // `state1` is the state of player 1, who presses in each case. `lives0` is the life count in
  // player 0's record, which is the one that counts.
  struct Case {
    std::string name;
    uint8_t partner;
    int32_t state1;
    uint8_t lives0;
    uint32_t pay;
    bool paid;
  };
  // Partner byte 1 lets the press through even when player 1 is idle. Byte 2 still leads to player
  // 0's record but keeps the state check, so it works with player 1 in play and fails with player
  // 1 idle.
  const Case cases[] = {
      {"partner mode, any state of the presser", 1, 0, 2, 1, true},
      {"partner byte 2 needs an active presser", 2, 1, 2, 1, true},
      {"partner byte 2, idle presser", 2, 0, 2, 1, false},
      {"player 0 at the bound", 1, 1, 5, 1, false},
      {"refused payment", 1, 1, 2, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    play_scene(5, 4);
    pay_answer = k.pay;
    put_u8(play::player(0) + pr::kPartnerMode, k.partner);
    put_u32(play::player(0) + pr::kState, 2);
    put_u32(play::player(1) + pr::kState, uint32_t(k.state1));
    put_u8(play::player(0) + pr::kLives, k.lives0);
    // Player 1's own lives stay at 0. A limit tested against the presser's record would pass in
    // the case where player 0 already has 5, so that case fails if the wrong record is read.
    put_u8(play::player(1) + pr::kLives, 0);
    put_u32(play::player(0) + pr::kResult + res::kScore, 0);
    mark_blocks();
    const size_t k0 = commit_cue.count(), s0 = stats.count();
    EXPECT_EQ(play::player_start_scene(&c, 1), k.paid ? 1 : 0);
    if (!k.paid) {
      EXPECT_EQ(R8(play::player(0) + pr::kLives), k.lives0);
      EXPECT_EQ(state_of(1), uint32_t(k.state1));
      EXPECT_EQ(stats.count(), s0);
      continue;
    }
    EXPECT_EQ(pay.calls().back().arg(0) & 0xFF, 0u);
    EXPECT_EQ(pay.calls().back().arg(1) & 0xFF, 1u);
    EXPECT_EQ(pay.calls().back().arg(2) & 0xFF, 1u);
    EXPECT_EQ(stats.calls().back().arg(1) & 0xFF, 0u);
    EXPECT_EQ(stats.calls().back().arg(2) & 0xFF, 1u);
    expect_started(play::player(0), 0, 5);
    EXPECT_EQ(state_of(1), 1u);
    EXPECT_EQ(R8(play::player(1) + pr::kLives), 0u);
    EXPECT_EQ(R32(play::player(0) + pr::kResult + res::kScore), 1u);
    ASSERT_EQ(commit_cue.count() - k0, 2u);
    EXPECT_EQ(commit_cue.call(k0).arg(0), play::player(0) + pr::kHud);
    EXPECT_EQ(commit_cue.call(k0 + 1).arg(0), play::player(1) + pr::kHud);
  }
}

// Scene and play state are those in which a refill is allowed, which leaves the index as the
// reason for doing nothing.
TEST_F(PlayerStartTest, ARefillWithAnIndexAboveOneDoesNothing) {
  play_scene(5, 4);
  EXPECT_EQ(play::player_start_scene(&c, 2), 0);
  EXPECT_EQ(play::player_start_scene(&c, 0xFFFFFFFFu), 0);
  EXPECT_EQ(pay.count(), 0u);
}

// ---- Partner start ----

TEST_F(PlayerStartTest, APartnerStartNeedsExactlyOneActivePlayer) {
  // `s0` and `s1` are the two player states before the call, and `pay` is the answer of the
  // payment fake.
  struct Case {
    std::string name;
    int32_t s0, s1;
    uint32_t pay;
    bool started;
  };
  // In play and down count as active; idle and ready do not. States 3 and 2 therefore make one
  // active player and start, while 1 and 2 make two and are turned away. Any of the nonzero
  // answers tried, 1 and 2, counts as paid here.
  const Case cases[] = {
      {"player 0 in play", 1, 0, 1, true}, {"player 1 down", 3, 2, 1, true},
      {"both active", 1, 2, 1, false},     {"none active", 0, 3, 1, false},
      {"refused payment", 1, 0, 0, false}, {"payment answer 2 counts", 0, 1, 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    pay_answer = k.pay;
    put_u32(play::player(0) + pr::kState, uint32_t(k.s0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.s1));
    for (uint32_t i = 0; i < 2; ++i) {
      put_u8(play::player(i) + pr::kPartnerMode, 0);
      put_u8(play::player(i) + pr::kLives, 0);
      // The marker shows that the hit timer of player 1 is set along with player 0's, though its
      // lives are not.
      put_f32(play::player(i) + pr::kHitTimer, -1.0f);
      put_u8(play::player(i) + pr::kCount80, 9);
    }
    put_u8(video::kAimPointerAbsolute, 0);
    mark_blocks();
    fake_call_order().clear();
    const size_t p0 = pay.count(), i0 = init.count(), t0 = trigger.count();
    EXPECT_EQ(play::player_start_alt(&c), k.started ? 1 : 0);
    // Payment is requested once the states fit. The refused case with answer 0 has fitting states
    // and is charged once; the cases with a wrong number of active players are not charged.
    const bool asked = k.pay == 0 || k.started;
    EXPECT_EQ(pay.count() - p0, asked ? 1u : 0u);
    if (!k.started) {
      EXPECT_EQ(state_of(0), uint32_t(k.s0));
      EXPECT_EQ(state_of(1), uint32_t(k.s1));
      EXPECT_EQ(R8(play::player(0) + pr::kPartnerMode), 0u);
      continue;
    }
    EXPECT_EQ(pay.calls().back().arg(0) & 0xFF, 0u);
    EXPECT_EQ(pay.calls().back().arg(1) & 0xFF, 1u);
    EXPECT_EQ(pay.calls().back().arg(2) & 0xFF, 0u);
    EXPECT_EQ(pay.calls().back().arg(3) & 0xFF, 1u);
    EXPECT_EQ(cue.calls().back().arg(1), play::kCuePartnerStart);
    ASSERT_EQ(init.count() - i0, 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(init.call(i0 + i).arg(0), i);
      EXPECT_EQ(init.call(i0 + i).arg(1) & 0xFF, 1u);
      EXPECT_EQ(init.call(i0 + i).arg(2) & 0xFF, 1u);
    }
    EXPECT_EQ(stats.calls().back().arg(0) & 0xFF, 0u);
    EXPECT_EQ(stats.calls().back().arg(1) & 0xFF, 0u);
    EXPECT_EQ(stats.calls().back().arg(2) & 0xFF, 1u);
    expect_started(play::player(0), 0, 5);
    EXPECT_EQ(RF32(play::player(0) + pr::kTimer8C), kContinue);
    EXPECT_EQ(R8(play::player(0) + pr::kFlag31), 1u);
    EXPECT_EQ(RF32(play::player(1) + pr::kHitTimer), kHit);
    // The lives go into player 0's record alone. Player 1 keeps the seeded 0 because
    // player_record_init is a fake here and the start itself writes no lives for player 1.
    EXPECT_EQ(R8(play::player(1) + pr::kLives), 0u);
    EXPECT_EQ(state_of(1), 1u);
    EXPECT_EQ(R8(play::player(0) + pr::kPartnerMode), 1u);
    EXPECT_EQ(R8(play::player(1) + pr::kPartnerMode), 1u);
    EXPECT_EQ(RF32(play::player(0) + pr::kEventTimer), event_time());
    EXPECT_EQ(R8(block(1) + sdp::kHitFeedback), 1u) << "only status block 0";
    ASSERT_EQ(trigger.count() - t0, 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(trigger.call(t0 + i).arg(0), play::player(i) + pr::kHud);
      EXPECT_EQ(trigger.call(t0 + i).arg(3), i);
      EXPECT_EQ(R8(play::player(i) + pr::kCount80), 0u);
    }
    // Both records are initialised before any field is set, since a later initialisation could
    // undo the start. One random draw serves the pair, and it comes before the two HUD triggers.
    EXPECT_EQ(fake_call_order(),
              (std::vector<uint32_t>{flow::game_counter_consume, sound::sound_play_cue,
                                     play::player_record_init, play::player_record_init,
                                     scenes::game_stats_play_begin, crt::rand, play::hud_trigger,
                                     play::hud_trigger}));
  }
}
}  // namespace
