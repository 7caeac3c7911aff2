/*
 * Checks a player's HUD slot update by writing the slot, the handler table and the element block
 * straight into guest memory, calling the update, and reading back the slot, the result and the
 * recorded calls. SetUp installs the table and the float constants, show() rewrites the slot
 * fields, and update() runs a step. The cue, item, trigger and random routines are replaced by
 * recording fakes, so a handler's work shows up as calls with arguments. Recordings pile up over a
 * test, so looped cases compare against a count taken just before the step.
 */
#include "game/play/hud_update.h"

#include <string>
#include <vector>

#include "formats/game/image_tables.h"
#include "game/flow/game_mode.h"
#include "game/play/hud_items.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "game/sound/sound_facade.h"
#include "game/video/aim_input.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
namespace he = play::hud_elements;
namespace hs = play::hud_slot;

constexpr uint32_t kBlock = 0x80540000u, kSlot = 0x80530000u, kOther = 0x80500100u;
constexpr float kRest = 0.0f;
constexpr const uint32_t (&kHandlers)[9] = image_tables::kHudHandlers;

class HudUpdateTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The table is indexed by element number with word 0 included, so nine words cover elements 1
    // to 8.
    for (uint32_t n = 0; n < 9; ++n) put_u32(play::kHudHandlerTable + 4 * n, kHandlers[n]);
    put_u32(play::kHudElements, kBlock);
    // The block is also indexed by element number without subtracting one: this is element 2's
    // record, and its value 6 is the limit that the tally cases work against.
    put_u32(kBlock + 2 * he::kSize + he::kValueI, 6);
    put_f32(play::kImgHudRest, kRest);
    put_str(play::kHudCueBank, "hud");
    // Scales a random draw to a fraction: the default draws 8192 and 16384 become 0.25 and 0.5.
    put_f32(play::kImgHudDrawScale, 1.0f / 32768.0f);
    put_f32(play::kImgHudThrowLeft, 40.0f);
    put_f32(play::kImgHudThrowRight, 600.0f);
    put_f32(play::kImgHudThrowRow, 400.0f);
    put_f32(play::kImgHudThrowSpeed, 64.0f);
    put_f32(play::kImgHudThrowLift, 100.0f);
  }
  // Puts the slot into a known state before a step. The reload value 2.5 and the fire time 9.0
  // differ from the rest value 0, so a test can tell a reloaded timer or a reset fire time from an
  // untouched one.
  void show(uint32_t number, uint32_t flags, int32_t countdown, float timer) {
    put_u32(kSlot + hs::kNumber, number);
    put_u32(kSlot + hs::kFlags, flags);
    put_u32(kSlot + hs::kCountdown, uint32_t(countdown));
    put_f32(kSlot + hs::kTimer, timer);
    put_f32(kSlot + hs::kTimerReload, 2.5f);
    put_f32(kSlot + hs::kFireTime, 9.0f);
    // Latch and tally are cleared here, so a test that needs a starting tally must write it after
    // calling show().
    put_u8(kSlot + hs::kLatched, 0);
    put_u16(kSlot + hs::kTally, 0);
  }
  uint32_t update(uint8_t state, uint32_t player = 0) {
    return play::hud_player_update(&c, kSlot, state, player);
  }
  // Returns the cue numbers recorded since the test began, not since the last step, and checks on
  // the way that each call named the HUD cue bank.
  std::vector<uint32_t> cues() const {
    std::vector<uint32_t> out;
    for (const FakeCall& k : cue.calls()) {
      EXPECT_EQ(k.arg(0), play::kHudCueBank);
      out.push_back(k.arg(1));
    }
    return out;
  }
  Fake cue{sound::sound_play_cue};
  Fake item{play::hud_item_add, [](Ctx* k) { k->r[3] = 1; }};
  Fake trigger{play::hud_trigger, [](Ctx* k) { k->r[3] = 1; }};
  // The n-th draw returns n times draw_step, which makes the throw arithmetic predictable. Setting
  // draws back to 0 restarts the sequence.
  uint32_t draws = 0, draw_step = 8192;
  Fake rand{crt::rand, [this](Ctx* k) { k->r[3] = (++draws) * draw_step; }};
};

TEST_F(HudUpdateTest, NothingHappensWhenIdleOrWithoutAnElement) {
  struct Case {
    std::string name;
    uint32_t number;
    uint8_t state;
  };
  const Case cases[] = {{"state 0", 1, 0},
                        {"number 0", 0, 1},
                        {"number 9", 9, 1},
                        {"a negative number", 0xFFFFFFFFu, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Countdown 3 and a timer at rest would let a valid element fire in states 1 and 2, so only
    // the state or the number can be what stops it.
    show(k.number, 0xFFFFFFFEu, 3, kRest);
    const std::vector<uint8_t> before = get_bytes(kSlot, hs::kSize);
    EXPECT_EQ(update(k.state), 0u);
    // Comparing the whole slot catches a stray write to any field, not just to those the test
    // names.
    EXPECT_EQ(get_bytes(kSlot, hs::kSize), before);
  }
  EXPECT_EQ(play::hud_player_update(&c, 0u, 1, 0u), 0u);
  EXPECT_TRUE(cue.calls().empty());
  EXPECT_EQ(trigger.count() + item.count(), 0u);
}

// With the countdown at 0 no handler runs. Whether an end cue plays depends on the element, the
// state and the timer, and the countdown must stay at 0 instead of going negative.
TEST_F(HudUpdateTest, ASpentElementPlaysItsEndCue) {
  struct Case {
    uint32_t number;
    uint8_t state;
    float timer;
    uint32_t cue;  // 0: none and result 0
    float timer_after;
  };
  // Element 2 differs from 1 and 3: it also cues in state 2 once its timer has run out, and cueing
  // reloads the timer to 2.5. With the timer still at 1.0 in state 2 it stays silent and the timer
  // is kept.
  const Case cases[] = {
      {1, 1, 1.0f, play::kHudCueEnd, 1.0f},
      {1, 2, kRest, 0, kRest},
      {2, 1, 1.0f, play::kHudCueEnd, 2.5f},
      {2, 2, kRest, play::kHudCueEnd, 2.5f},
      {2, 2, 1.0f, 0, 1.0f},
      {3, 1, 1.0f, play::kHudCueEnd3, 1.0f},
      {3, 2, kRest, 0, kRest},
      {4, 1, kRest, 0, kRest},
      {8, 1, kRest, 0, kRest},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.number) + " state " + std::to_string(k.state));
    show(k.number, he::kFlagRepeat, 0, k.timer);
    const size_t before = cue.count();
    EXPECT_EQ(update(k.state), k.cue ? play::kHudResultEndCue : 0u);
    ASSERT_EQ(cue.count() - before, k.cue ? 1u : 0u);
    if (k.cue) {
      EXPECT_EQ(cues().back(), k.cue);
    }
    EXPECT_EQ(RF32(kSlot + hs::kTimer), k.timer_after);
    EXPECT_EQ(R32(kSlot + hs::kCountdown), 0u);
    EXPECT_EQ(item.count() + trigger.count(), 0u);
  }
}

TEST_F(HudUpdateTest, AnElementFiresByStateFlagAndTimer) {
  struct Case {
    std::string name;
    uint32_t flags;
    uint8_t state;
    float timer;
    bool fires;
  };
  // Without the repeat flag state 1 fires whatever the timer says, and state 2 does not fire. With
  // the flag the timer decides, and a value at or below rest counts as run out.
  const Case cases[] = {
      {"no timer, state 1", 0x0, 1, 1.0f, true},
      {"no timer, state 2", 0x0, 2, kRest, false},
      {"timer running, state 1", he::kFlagRepeat, 1, 1.0f, false},
      {"timer run out, state 1", he::kFlagRepeat, 1, kRest, true},
      {"timer below rest, state 3", he::kFlagRepeat, 3, -1.0f, true},
      {"timer run out, state 2", he::kFlagRepeat, 2, kRest, true},
      {"timer running, state 2", he::kFlagRepeat, 2, 0.5f, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The result keeps only bits 4 to 11 of the flags, so 0x12340 contributes 0x340. The keep flag
    // rules out a return to element 1.
    const uint32_t flags = k.flags | he::kFlagKeep | 0x12340;
    show(6, flags, 4, k.timer);
    const uint32_t r = update(k.state);
    EXPECT_EQ(r, k.fires ? (flags & 0xFF0u) : 0u);
    EXPECT_EQ(R32(kSlot + hs::kCountdown), k.fires ? 3u : 4u);
    // Only a firing with the repeat flag reloads the timer; a firing without it leaves the timer
    // as it was.
    const bool reload = k.fires && (k.flags & he::kFlagRepeat) != 0;
    EXPECT_EQ(RF32(kSlot + hs::kTimer), reload ? 2.5f : k.timer);
    EXPECT_EQ(RF32(kSlot + hs::kFireTime), k.fires ? kRest : 9.0f);
  }
}

// The firing that takes the countdown from 1 to 0 hands the slot back by triggering element 1,
// unless the keep flag is set. A countdown of 2 drops to 1 and triggers nothing.
TEST_F(HudUpdateTest, ASpentCountdownReturnsToElementOneUnlessKept) {
  struct Case {
    std::string name;
    uint32_t flags;
    int32_t countdown;
    bool back;
  };
  const Case cases[] = {{"last firing", 0, 1, true},
                        {"last firing, kept", he::kFlagKeep, 1, false},
                        {"firings left", 0, 2, false}};
  for (uint32_t player : {0u, 1u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      show(6, k.flags, k.countdown, kRest);
      const size_t before = trigger.count();
      update(1, player);
      ASSERT_EQ(trigger.count() - before, k.back ? 1u : 0u);
      if (k.back) {
        const FakeCall& t = trigger.calls().back();
        EXPECT_EQ(t.arg(0), kSlot);
        EXPECT_EQ(t.arg(1), 1u);
        // Only the low byte of this argument is compared, so the upper register bits do not
        // matter.
        EXPECT_EQ(t.arg(2) & 0xFF, 1u);
        EXPECT_EQ(t.arg(3), player);
        // The trigger is a fake that leaves the slot alone, so the 9.0 still there shows that the
        // update does not reset the fire time itself on this path.
        EXPECT_EQ(RF32(kSlot + hs::kFireTime), 9.0f);
      } else {
        EXPECT_EQ(RF32(kSlot + hs::kFireTime), kRest);
      }
    }
  }
}

// Runs the handlers for elements 1 to 8 and checks the cue, the latch and the thrown item. The
// keep flag holds back the return to element 1, so the calls seen come from the handler.
TEST_F(HudUpdateTest, EachHandlerCuesLatchesAndThrows) {
  struct Item {
    uint32_t kind;
    bool mirrored;
    float x;
  };
  struct Case {
    uint32_t number, player;
    int32_t countdown;  // before the firing
    std::vector<uint32_t> cues;
    bool latched;
    std::vector<Item> items;
    uint32_t draw_step = 8192;  // rand's n-th draw is n times this
    float speed = 64.0f, lift = 100.0f;
  };
  // For elements 2 and 4 mirroring follows the countdown: 5 gives a plain item and 6 a mirrored
  // one. For element 5 it follows the player. Element 8 starts at 20 and plays no cue.
  const Case cases[] = {
      {1, 0, 5, {play::kHudCueThrow0}, false, {{0, false, 40.0f}}},
      {1, 1, 5, {play::kHudCueThrow0}, false, {{0, false, 600.0f}}},
      {1, 0, 5, {play::kHudCueThrow0}, false, {{0, false, 40.0f}}, 0},  // equal draws: not mirrored
      {2, 0, 5, {play::kHudCueThrow1}, false, {{1, false, 40.0f + 64.0f}}},
      {2, 1, 6, {play::kHudCueThrow1}, false, {{1, true, 600.0f - 128.0f}}},
      {3, 0, 5, {play::kHudCueLatch}, true, {}},
      {4, 0, 5, {play::kHudCueThrow2}, false, {{2, false, 40.0f}}},
      {4, 0, 6, {play::kHudCueThrow2}, false, {{2, true, 600.0f}}},
      {5, 0, 5, {play::kHudCueThrow3}, true, {{3, false, 40.0f}}},
      {5, 1, 5, {play::kHudCueThrow3}, true, {{3, true, 600.0f}}},
      {6, 0, 5, {play::kHudCuePlain}, false, {}},
      {7, 1, 5, {play::kHudCueLatch2}, true, {}},
      {8, 0, 20, {}, true, {}},
      // 1 + single(0.08203125 x 6.1f) is 1.5003905 in single (1.5003906 summed in double).
      {1, 0, 5, {play::kHudCueThrow0}, false, {{0, false, 40.0f}}, 1344, 6.1f, 1.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.number) + " player " + std::to_string(k.player));
    show(k.number, he::kFlagKeep, k.countdown, kRest);
    const size_t cues_before = cue.count(), items_before = item.count();
    draws = 0;
    draw_step = k.draw_step;
    put_f32(play::kImgHudThrowSpeed, k.speed);
    put_f32(play::kImgHudThrowLift, k.lift);
    update(1, k.player);
    const std::vector<uint32_t> all = cues();
    // Only the cues added by this step are compared, since cues() also returns those of earlier
    // cases.
    EXPECT_EQ(std::vector<uint32_t>(all.begin() + long(cues_before), all.end()), k.cues);
    EXPECT_EQ(R8(kSlot + hs::kLatched), k.latched ? 1u : 0u);
    ASSERT_EQ(item.count() - items_before, k.items.size());
    for (size_t i = 0; i < k.items.size(); ++i) {
      const FakeCall& a = item.call(items_before + i);
      EXPECT_EQ(a.arg(0), k.items[i].kind);
      EXPECT_EQ(a.arg(1) & 0xFF, k.items[i].mirrored ? 1u : 0u);
      EXPECT_EQ(a.farg(0), k.items[i].x);
      EXPECT_EQ(a.farg(1), 400.0);
      EXPECT_EQ(a.farg(4), double(kRest)) << "starting angle";
      // The fixed item of element 5 takes no draws; the others two.
      const float u1 = k.number == 5 ? 0.0f : float(k.draw_step) / 32768.0f;
      const float u2 = 2.0f * u1;
      // With the defaults the sideways speed is 0.25 x 64 = 16, negated when mirrored, the
      // vertical one is -(100 + 0.5 x 64) = -132, and the last argument is (0.25 - 0.5) x 64 =
      // -16. The sums are done in single precision and widened only for the comparison.
      EXPECT_EQ(a.farg(2), double(k.items[i].mirrored ? -(u1 * k.speed) : u1 * k.speed));
      EXPECT_EQ(a.farg(3), double(-(k.lift + u2 * k.speed)));
      EXPECT_EQ(a.farg(5), double((u1 - u2) * k.speed));
    }
  }
}

TEST_F(HudUpdateTest, TheEighthHandlerTakesSevenOffUnlessStateTwo) {
  struct Case {
    int32_t countdown;
    uint8_t state;
    uint32_t after;
  };
  // The firing takes one and the handler seven more: 20 becomes 19, then 12. From 3 the result
  // would be negative, so it stops at 0. In state 2 only the firing's one is taken, giving 19.
  const Case cases[] = {{20, 1, 12}, {9, 1, 1}, {8, 1, 0}, {3, 1, 0}, {20, 2, 19}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.countdown) + " state " + std::to_string(k.state));
    show(8, he::kFlagKeep | he::kFlagRepeat, k.countdown, kRest);
    update(k.state);
    EXPECT_EQ(R32(kSlot + hs::kCountdown), k.after);
    EXPECT_EQ(R8(kSlot + hs::kLatched), 1u);
  }
}

TEST_F(HudUpdateTest, TheTallyCountsForThePointerSources) {
  struct Case {
    std::string name;
    uint32_t number;
    int32_t source, scene;
    uint16_t tally, after;
    bool flag;
    int32_t value = 6;  // element 2's value
  };
  // A tally of 0 or one above the value is reset only in scene 5, where the fade request is raised
  // too. Elsewhere it just counts down, and 0 wraps to 0xFFFF in the 16-bit field. A tally equal
  // to the value is still in range.
  const Case cases[] = {
      {"counts down within element 2's value", 2, 64, 0, 6, 5, false},
      {"source 65 counts too", 8, 65, 5, 3, 2, false},
      {"another source keeps it", 2, 80, 5, 3, 3, false},
      {"spent, outside scene 5: wraps", 2, 64, 4, 0, 0xFFFF, false},
      {"above the value, outside scene 5", 2, 64, 4, 9, 8, false},
      {"spent in scene 5: the second handler restarts at the value less one", 2, 64, 5, 0, 5, true},
      {"spent in scene 5: the eighth handler at the value", 8, 65, 5, 0, 6, true},
      {"above the value in scene 5", 8, 64, 5, 7, 6, true},
      {"equal to the value in scene 5: counts down", 8, 64, 5, 3, 2, false, 3},
  };
  for (uint32_t player : {0u, 1u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      put_u32(video::kAimInputSource + 4 * player, uint32_t(k.source));
      // The other player's source is set to 0, so reading the wrong player's word would leave the
      // tally unchanged and fail the counting cases.
      put_u32(video::kAimInputSource + 4 * (1 - player), 0);
      put_u32(flow::kCurrentScene, uint32_t(k.scene));
      put_u8(flow::kFadeRequest, 0);
      put_u32(kBlock + 2 * he::kSize + he::kValueI, uint32_t(k.value));
      show(k.number, he::kFlagKeep, 20, kRest);
      put_u16(kSlot + hs::kTally, k.tally);
      update(1, player);
      EXPECT_EQ(R16(kSlot + hs::kTally), k.after);
      EXPECT_EQ(R8(flow::kFadeRequest), k.flag ? 1u : 0u);
    }
  }
}

// Source 64, scene 5 and element 2 would normally change the tally. With a null block pointer
// there is no value to compare with, so the tally stays at 3.
TEST_F(HudUpdateTest, WithoutALayoutTheTallyIsKept) {
  put_u32(play::kHudElements, 0);
  put_u32(video::kAimInputSource, 64);
  put_u32(flow::kCurrentScene, 5);
  show(2, he::kFlagKeep, 20, kRest);
  put_u16(kSlot + hs::kTally, 3);
  EXPECT_EQ(update(1), 0u);
  EXPECT_EQ(R16(kSlot + hs::kTally), 3u);
  EXPECT_EQ(R32(kSlot + hs::kCountdown), 19u) << "the element still fires";
}

TEST_F(HudUpdateTest, AnUnknownTableWordIsCalled) {
  uint32_t got = 0;
  // A table word that is not one of the known handlers is called as guest code with the slot as
  // its first argument.
  Fake other{kOther, [&](Ctx* k) {
               got = k->r[3];
               W32(k->r[3] + hs::kCountdown, 0);  // it may spend the countdown
             }};
  put_u32(play::kHudHandlerTable + 4 * 6, kOther);
  show(6, 0x30, 4, kRest);
  EXPECT_EQ(update(1, 1), 0x30u);
  EXPECT_EQ(other.count(), 1u);
  EXPECT_EQ(got, kSlot);
  // The countdown went from 4 to 3 before the call and the routine then set it to 0. The trigger
  // shows that the countdown is read again after the handler returns.
  ASSERT_EQ(trigger.count(), 1u);
  EXPECT_EQ(trigger.call(0).arg(3), 1u);
}
}  // namespace
