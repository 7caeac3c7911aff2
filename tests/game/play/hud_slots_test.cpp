/*
 * Checks the HUD slot inside a player record: triggering an element into it, sounding the cue for
 * a shown one, and ticking its clocks. No layout is loaded; the fixture writes an element block by
 * hand and points the global at it. A trigger copies values from the chosen element into the slot,
 * and the cue and tick calls then work on the slot's own copy. The tests therefore give slot and
 * element different values to show which of the two was read. Movie attachment and sound are fakes
 * whose recorded arguments are compared.
 */
#include "game/play/hud_slots.h"

#include <string>
#include <vector>

#include "game/play/hud_layout.h"
#include "game/play/players.h"
#include "game/play/session_timeline.h"
#include "game/sound/sound_facade.h"
#include "game/system/resource_records.h"
#include "tests/support/guest_test.h"

namespace {
namespace he = play::hud_elements;
namespace hs = play::hud_slot;
namespace pr = play::player_record;

// A fixed guest address used as the element block, so no heap is needed.
constexpr uint32_t kBlock = 0x80540000u;
// These differ, so a fire time set to its start value cannot be mistaken for one set to rest.
constexpr float kRest = 0.0f, kFireStart = 0.25f;

// The slot lies inside the player's record, so the index is that of the player.
uint32_t slot(uint32_t i) { return play::kPlayerTable + i * pr::kSize + pr::kHud; }
uint32_t element(uint32_t n) { return kBlock + n * he::kSize; }
uint32_t media(uint32_t i) { return sys::kFrameAnimationTable + i * sys::media_record::kSize; }

class HudSlotTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(play::kHudElements, kBlock);
    put_f32(play::kImgHudRest, kRest);
    put_f32(play::kImgHudFireStart, kFireStart);
    // Above zero, so that element numbers 6 to 8 are accepted unless a test lowers it.
    put_u32(play::kConditionWord, 5);
    for (uint32_t n = 1; n <= 8; ++n) {
      put_u32(element(n) + he::kNumber, n);
      // Each value is derived from n, which shows the element it was copied from: element 3 has
      // flags 0x30, duration 13 and value 1.5. These flags leave the low four bits clear, so the
      // keep and repeat bits are off.
      put_u32(element(n) + he::kFlags, 0x10 * n);
      put_u32(element(n) + he::kDuration, 10 + n);
      put_f32(element(n) + he::kValueF, 0.5f * float(n));
      put_u32(element(n) + he::kMovieA, uint32_t(-1));
      put_u32(element(n) + he::kMovieB, uint32_t(-1));
    }
    // Two textures per player: 0x300 and 0x301 for player 0, 0x302 and 0x303 for the other.
    for (uint32_t i = 0; i < 4; ++i) put_u32(play::kHudMovieTextures + 4 * i, 0x300 + i);
  }
  // A slot in the middle of showing element `n`.
  void showing(uint32_t s, uint32_t n, uint32_t countdown, uint32_t duration) {
    put_u32(s + hs::kNumber, n);
    put_u32(s + hs::kCountdown, countdown);
    put_u32(s + hs::kDuration, duration);
    // 9.0 and a set latch are values no trigger writes, so each field that a trigger resets is
    // seen to change.
    put_f32(s + hs::kTimer, 9.0f);
    put_f32(s + hs::kFireTime, 9.0f);
    put_f32(s + hs::kAge, 9.0f);
    put_u8(s + hs::kLatched, 1);
  }
  Fake attach{sys::texture_attach_movie_checked};
  Fake cue{sound::sound_play_cue};
};

TEST_F(HudSlotTest, TriggerAcceptsOrRefusesByNumberAndSetting) {
  struct Case {
    std::string name;
    // A setting of zero or less refuses numbers from 6 up, while 5 still passes. It is a signed
    // value stored in an unsigned word, hence the cast in the negative case.
    uint32_t setting;
    int32_t number;
    bool accepted;
  };
  const Case cases[] = {
      {"number 0", 5, 0, false},
      {"number 9", 5, 9, false},
      {"number -1", 5, -1, false},
      {"number 1", 5, 1, true},
      {"number 8", 5, 8, true},
      {"setting 0, number 5", 0, 5, true},
      {"setting 0, number 6", 0, 6, false},
      {"setting 0, number 8", 0, 8, false},
      {"negative setting, number 7", uint32_t(-2), 7, false},
      {"setting 1, number 6", 1, 6, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(play::kConditionWord, k.setting);
    // No accepted case asks for element 2, so each of them switches elements and takes its
    // countdown from the new element.
    showing(slot(0), 2, 4, 12);
    // A snapshot of the whole slot, so a refusal that touched any field would be caught.
    const std::vector<uint8_t> before = get_bytes(slot(0), hs::kSize);
    EXPECT_EQ(play::hud_trigger(&c, slot(0), k.number, 1, 0u), k.accepted ? 1 : 0);
    if (!k.accepted) {
      EXPECT_EQ(get_bytes(slot(0), hs::kSize), before) << "a refusal changes nothing";
      continue;
    }
    const uint32_t e = element(uint32_t(k.number));
    EXPECT_EQ(R32(slot(0) + hs::kNumber), uint32_t(k.number));
    EXPECT_EQ(R32(slot(0) + hs::kFlags), R32(e + he::kFlags));
    EXPECT_EQ(R32(slot(0) + hs::kCountdown), R32(e + he::kDuration));
    EXPECT_EQ(R32(slot(0) + hs::kDuration), R32(e + he::kDuration));
    EXPECT_EQ(RF32(slot(0) + hs::kTimer), kRest);
    // The element's value goes into the reload field, while the running timer itself starts at
    // rest.
    EXPECT_EQ(RF32(slot(0) + hs::kTimerReload), RF32(e + he::kValueF));
    EXPECT_EQ(RF32(slot(0) + hs::kFireTime), kFireStart);
    EXPECT_EQ(RF32(slot(0) + hs::kAge), kRest);
    EXPECT_EQ(R8(slot(0) + hs::kLatched), 0u);
  }
  // A null slot is refused, even with a number that is otherwise accepted.
  EXPECT_EQ(play::hud_trigger(&c, 0u, 1, 1, 0u), 0);
  // Without a layout every number is refused and the slot kept.
  put_u32(play::kHudElements, 0);
  showing(slot(0), 2, 4, 12);
  const std::vector<uint8_t> before = get_bytes(slot(0), hs::kSize);
  for (int32_t n = 1; n <= 8; ++n) EXPECT_EQ(play::hud_trigger(&c, slot(0), n, 1, 0u), 0) << n;
  EXPECT_EQ(get_bytes(slot(0), hs::kSize), before);
  EXPECT_EQ(attach.count(), 0u);
}

TEST_F(HudSlotTest, RetriggerKeepsOrRestartsTheCountdown) {
  struct Case {
    std::string name;
    uint32_t shown;
    uint8_t restart;
    uint32_t countdown, duration;
  };
  // Element 3's duration is 13; the slot's own duration copy is 20.
  const Case cases[] = {
      {"same element, kept", 3, 0, 4, 20},
      {"same element, restarted from the slot's duration", 3, 1, 20, 20},
      {"another element takes the element's duration", 2, 0, 13, 13},
      {"another element, restart makes no difference", 2, 1, 13, 13},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The slot's duration of 20 differs from element 3's 13, so the countdown tells its source: 4
    // was kept, 20 came from the slot, 13 from the element.
    showing(slot(1), k.shown, 4, 20);
    ASSERT_EQ(play::hud_trigger(&c, slot(1), 3, k.restart, 1u), 1);
    EXPECT_EQ(R32(slot(1) + hs::kCountdown), k.countdown);
    EXPECT_EQ(R32(slot(1) + hs::kDuration), k.duration);
    // The fire time starts over in all the cases, even when the countdown is kept.
    EXPECT_EQ(RF32(slot(1) + hs::kFireTime), kFireStart);
  }
  // Only the low byte of the restart register counts.
  showing(slot(1), 3, 4, 20);
  // The registers are filled by hand to pass a restart value of 0x100. Its low byte is 0, so the
  // countdown must stay at 4; testing the full word would set it to 20.
  c.r[3] = slot(1);
  c.r[4] = 3;
  c.r[5] = 0x100;
  c.r[6] = 1;
  play::hud_trigger.tail(&c);
  EXPECT_EQ(R32(slot(1) + hs::kCountdown), 4u);
}

TEST_F(HudSlotTest, MoviesGoToThePlayersPairOfTextures) {
  struct Case {
    std::string name;
    uint32_t flags, player;
    int32_t movie_a, movie_b;
    std::vector<std::pair<uint32_t, uint32_t>> attached;  // (texture, media record)
  };
  const Case cases[] = {
      {"player 0, both movies", he::kFlagMovie, 0, 5, 6, {{0x300, media(5)}, {0x301, media(6)}}},
      {"player 1, both movies", he::kFlagMovie, 1, 5, 6, {{0x302, media(5)}, {0x303, media(6)}}},
      {"any other player index is player 1", he::kFlagMovie, 7, 5, -1, {{0x302, media(5)}}},
      {"only the second movie", he::kFlagMovie, 0, -1, 9, {{0x301, media(9)}}},
      {"no movie flag", 0x4, 0, 5, 6, {}},
      {"flag without movies", he::kFlagMovie, 1, -1, -1, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(element(4) + he::kFlags, k.flags);
    put_u32(element(4) + he::kMovieA, uint32_t(k.movie_a));
    put_u32(element(4) + he::kMovieB, uint32_t(k.movie_b));
    // The fake's call list grows over the cases, so each one looks only at the calls added since
    // this point.
    const size_t before = attach.count();
    // The slot is always player 0's, so the player argument alone picks the pair of textures. From
    // the second case on, element 4 is already shown, and its movies must still be attached again.
    ASSERT_EQ(play::hud_trigger(&c, slot(0), 4, 1, k.player), 1);
    ASSERT_EQ(attach.count() - before, k.attached.size());
    for (size_t i = 0; i < k.attached.size(); ++i) {
      const FakeCall& a = attach.call(before + i);
      EXPECT_EQ(a.arg(0), k.attached[i].first);
      EXPECT_EQ(a.arg(1), k.attached[i].second);
      EXPECT_EQ(a.arg(2), 0u) << "frame 0";
    }
  }
}

TEST_F(HudSlotTest, CuePlaysOnlyForAKeptElement) {
  put_str(play::kHudCueBank, "hud");
  struct Case {
    std::string name;
    uint32_t number, flags;
    uint32_t cue;  // 0: none
  };
  const Case cases[] = {
      {"element 3", 3, he::kFlagKeep, play::kHudCueRetrigger3},
      {"element 1", 1, he::kFlagKeep | 0x4, play::kHudCueRetrigger},
      {"element 8", 8, 0xFFFFFFFFu, play::kHudCueRetrigger},
      {"no keep flag", 3, 0xFFFFFFFEu, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    showing(slot(0), k.number, 2, 17);
    // The flags are set on the slot, not on the element, whose own flags have no keep bit.
    // 0xFFFFFFFE has every bit except keep, which shows that no other bit sets off the cue.
    put_u32(slot(0) + hs::kFlags, k.flags);
    const size_t before = cue.count();
    play::hud_trigger_cue(&c, slot(0));
    if (k.cue == 0) {
      EXPECT_EQ(cue.count(), before);
      EXPECT_EQ(R32(slot(0) + hs::kCountdown), 2u);
      EXPECT_EQ(R8(slot(0) + hs::kLatched), 1u);
      continue;
    }
    ASSERT_EQ(cue.count(), before + 1);
    EXPECT_EQ(cue.calls().back().arg(0), play::kHudCueBank);
    EXPECT_EQ(cue.calls().back().arg(1), k.cue);
    // The cue also restarts the display: the countdown goes from 2 back to the slot's duration of
    // 17, not to the element's.
    EXPECT_EQ(R32(slot(0) + hs::kCountdown), 17u);
    EXPECT_EQ(RF32(slot(0) + hs::kFireTime), kFireStart);
    EXPECT_EQ(R8(slot(0) + hs::kLatched), 0u);
  }
  play::hud_trigger_cue(&c, 0u);
  // Three of the four cases played a cue; the call with a null slot added none.
  EXPECT_EQ(cue.count(), 3u);
}

TEST_F(HudSlotTest, TickStepsTheTimerAndTheClocks) {
  // A rest value other than 0, so that a step equal to the timer shows rest, not 0.
  const float rest = -2.0f;
  // The step-equal case would leave 0 by plain subtraction, and the step-past case 0.1 - 0.25 =
  // -0.15; both must give -2 instead.
  put_f32(play::kImgHudRest, rest);
  struct Case {
    std::string name;
    uint32_t flags;
    float timer, step, timer_after;
  };
  const Case cases[] = {
      {"repeat timer counts down", 0x4, 1.0f, 0.25f, 0.75f},
      {"a step past the timer stops it at rest", 0x4, 0.1f, 0.25f, rest},
      {"a step equal to the timer stops it at rest", 0x4, 0.25f, 0.25f, rest},
      {"a timer at rest stays", 0x4, rest, 0.25f, rest},
      {"without the repeat flag the timer stays", 0x1, 1.0f, 0.25f, 1.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(slot(1) + hs::kFlags, k.flags);
    put_f32(slot(1) + hs::kTimer, k.timer);
    put_f32(slot(1) + hs::kFireTime, 1.5f);
    put_f32(slot(1) + hs::kAge, 3.0f);
    play::hud_slot_tick(&c, slot(1), k.step);
    EXPECT_EQ(RF32(slot(1) + hs::kTimer), k.timer_after);
    // Fire time and age grow by the step in all cases, whatever the timer or the repeat flag does:
    // 1.5 becomes 1.75 and 3.0 becomes 3.25.
    EXPECT_EQ(RF32(slot(1) + hs::kFireTime), 1.5f + k.step);
    EXPECT_EQ(RF32(slot(1) + hs::kAge), 3.0f + k.step);
  }
  play::hud_slot_tick(&c, 0u, 1.0f);  // no slot: nothing to do
}
}  // namespace
