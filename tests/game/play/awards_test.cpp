// Awards of numbered kinds through the image's case table, and the bonus event's sweep.
#include "game/play/awards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/math/camera.h"
#include "game/play/hud_slots.h"
#include "game/play/player_actions.h"
#include "game/play/player_events.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/jobs.h"
#include "game/text/popups.h"
#include "tests/support/guest_test.h"

namespace {
using namespace play;
namespace pr = player_record;
namespace cand = pools::candidate_entry;
// Nothing is stored at this address; the tests only check that it is handed on unchanged.
constexpr uint32_t kPoint = 0x80520000u;
// The case bodies of the award table, as the image's table words name them.
constexpr uint32_t kCaseHud4 = 0x8008B2EC, kCaseHud5 = 0x8008B340, kCaseHud2 = 0x8008B394,
                   kCaseHud3 = 0x8008B3E8, kCaseHud6 = 0x8008B43C, kCaseExtraLife = 0x8008B4A4,
                   kCaseHud7 = 0x8008B578, kCaseHud8 = 0x8008B5E0, kCaseStock = 0x8008B648,
                   kCaseNothing = 0x8008B6D0;

// Runs the award routine with its statistics, cue, HUD, score and popup calls replaced by fakes.
// The fakes live for a whole test, so tests that loop over cases compare call counts with those
// taken before the call, and clear the cue and text lists for each case.
class AwardTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t p = 0; p < 2; ++p) {
      // Awards are given only to a player in a fitting state, so both start in play.
      put_u32(play::player(p) + pr::kState, uint32_t(pr::kStateInPlay));
      put_u8(play::player(p) + pr::kPartnerMode, 0);
      // Any nonzero mark would do: the HUD cases clear this byte, and 7 makes the clearing
      // visible.
      put_u8(play::player(p) + pr::kCount80, 7);
    }
    // A positive setting lets the conditional cases act; tests that need them held back overwrite
    // it.
    put_u32(kAwardSetting, 1);
    const uint32_t labels[] = {kAwardLabelHud4,        kAwardLabelHud5,      kAwardLabelHud2,
                               kAwardLabelHud3,        kAwardLabelHud6,      kAwardLabelHud7,
                               kAwardLabelHud8,        kAwardLabelExtraLife, kAwardLabelPoints,
                               kAwardLabelSpecialStock};
    // Each label's text is made from the low 12 bits of its own address, so a popup's text tells
    // which label was used. The label helper builds the same string for the comparison.
    for (uint32_t a : labels) put_str(a, "L" + std::to_string(a & 0xFFF));
    // The text is copied during the call, because the routine builds it in a stack buffer that is
    // no longer valid after it returns.
    popup_.body([this](Ctx* t) { texts.push_back(get_str(t->r[4])); });
    cue_.body([this](Ctx* t) {
      EXPECT_EQ(t->r[3], kPlayerCueBank);
      cues.push_back(t->r[4]);
      t->r[3] = 1;
    });
  }
  static std::string label(uint32_t a) { return "L" + std::to_string(a & 0xFFF); }
  // The table holds one 32-bit word per kind, so kind 9 is at byte offset 36.
  void table(uint32_t kind, uint32_t body) { put_u32(kAwardCaseTable + 4 * kind, body); }

  Fake stats_{scenes::game_stats_count_b};
  Fake cue_{sound::sound_play_cue};
  Fake hud_{hud_trigger};
  Fake score_{player_add_score};
  Fake popup_{text::popup_add};
  std::vector<uint32_t> cues;
  std::vector<std::string> texts;
};

// Cases 2 to 5 act whatever the setting is, while 6, 7 and 8 need it to be positive. A case held
// back still counts the award, plays the general cue and shows a popup, but with empty text.
TEST_F(AwardTest, HudCasesTriggerTheirElementAndShowTheirLabel) {
  struct Case {
    uint32_t body;
    bool conditional;
    uint32_t cue;
    int32_t hud_kind;
    uint32_t label;
  } cases[] = {
      {kCaseHud4, false, kAwardCueHud4, 4, kAwardLabelHud4},
      {kCaseHud5, false, kAwardCueHud5, 5, kAwardLabelHud5},
      {kCaseHud2, false, kAwardCueHud2, 2, kAwardLabelHud2},
      {kCaseHud3, false, kAwardCueHud3, 3, kAwardLabelHud3},
      {kCaseHud6, true, kAwardCueHud6, 6, kAwardLabelHud6},
      {kCaseHud7, true, kAwardCueHud7, 7, kAwardLabelHud7},
      {kCaseHud8, true, kAwardCueHud8, 8, kAwardLabelHud8},
  };
  for (const Case& k : cases) {
    // Zero and -1 are both tried because the setting is compared as a signed number: read as
    // unsigned, -1 would be large and would let the case act.
    for (int32_t setting : {1, 0, -1}) {
      for (uint32_t player : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << std::hex << k.body << " " << setting << " " << player);
        const bool acts = !k.conditional || setting > 0;
        // Any kind may name any case; the last case takes the table's last kind (10).
        const uint32_t kind = uint32_t(k.hud_kind) + 2;
        table(kind, k.body);
        put_u32(kAwardSetting, uint32_t(setting));
        // Set again for each run, since an earlier run that acted left this byte at 0.
        put_u8(play::player(player) + pr::kCount80, 7);
        cues.clear();
        texts.clear();
        const size_t huds = hud_.count(), stats = stats_.count();
        player_award_bonus(&c, player, kind, kPoint);
        ASSERT_EQ(stats_.count(), stats + 1);
        EXPECT_EQ(stats_.calls().back().arg(0), kind);
        // The general cue comes first, before the case is chosen, and the case's own cue follows
        // it.
        EXPECT_EQ(cues, (acts ? std::vector<uint32_t>{kAwardCue, k.cue}
                              : std::vector<uint32_t>{kAwardCue}));
        ASSERT_EQ(hud_.count(), huds + (acts ? 1 : 0));
        if (acts) {
          const FakeCall& h = hud_.calls().back();
          EXPECT_EQ(h.arg(0), play::player(player) + pr::kHud);
          EXPECT_EQ(int32_t(h.arg(1)), k.hud_kind);
          // Byte and halfword arguments are masked before the comparison, so the upper bits of
          // their registers are left out of the check.
          EXPECT_EQ(h.arg(2) & 0xFF, 1u);
          EXPECT_EQ(h.arg(3), player);
        }
        EXPECT_EQ(R8(play::player(player) + pr::kCount80), acts ? 0u : 7u);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], acts ? label(k.label) : "");
        const FakeCall& p = popup_.calls().back();
        EXPECT_EQ(p.arg(0), kPoint);
        EXPECT_EQ(p.arg(2), player);
        EXPECT_EQ(p.arg(3) & 0xFF, 0u);
        EXPECT_EQ(p.arg(4), 1u);
        EXPECT_EQ(p.arg(5) & 0xFFFF, 1u);
      }
    }
  }
  EXPECT_EQ(score_.count(), 0u);
}

// The life is added first, in 8 bits, and the sum is then held to the limit. With a limit of 5, 4
// becomes 5 and earns no points, while 5 becomes 6, is cut back to 5 and pays 10000. 255 wraps to
// 0, which is below the limit, so it pays nothing.
TEST_F(AwardTest, ExtraLifeUpToTheLimitThenPoints) {
  // The two limits differ so that the choice between them shows: 5 lives grow to 6 in partner mode
  // but stay at 5 without it.
  put_u8(kLifeLimit, 5);
  put_u8(kLifeLimitPartner, 8);
  struct Case {
    const char* what;
    uint8_t partner;
    uint8_t lives, lives_after;
    bool points;
  } cases[] = {
      {"below the limit", 0, 2, 3, false},
      {"up to the limit", 0, 4, 5, false},
      {"at the limit", 0, 5, 5, true},
      {"above the limit", 0, 7, 5, true},
      {"partner limit", 1, 5, 6, false},
      {"at the partner limit", 1, 8, 8, true},
      {"the count wraps at 8 bits", 0, 255, 0, false},
  };
  table(9, kCaseExtraLife);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    cues.clear();
    texts.clear();
    const size_t scores = score_.count();
    put_u8(play::player(0) + pr::kPartnerMode, k.partner);
    put_u8(play::player(0) + pr::kLives, k.lives);
    player_award_bonus(&c, 0, 9, kPoint);
    // The extra life cue plays even when points are paid in place of the life.
    EXPECT_EQ(cues, (std::vector<uint32_t>{kAwardCue, kAwardCueExtraLife}));
    EXPECT_EQ(R8(play::player(0) + pr::kLives), k.lives_after);
    ASSERT_EQ(score_.count(), scores + (k.points ? 1 : 0));
    if (k.points) {
      EXPECT_EQ(score_.calls().back().arg(0), 0u);
      EXPECT_EQ(int32_t(score_.calls().back().arg(1)), 10000);
      // The last argument is 0 here, whereas the points paid for a full special stock pass 1.
      EXPECT_EQ(score_.calls().back().arg(2) & 0xFF, 0u);
    }
    EXPECT_EQ(texts,
              std::vector<std::string>{label(k.points ? kAwardLabelPoints : kAwardLabelExtraLife)});
  }
  EXPECT_EQ(hud_.count(), 0u);
}

// With partner mode on, player 1's extra life is passed on as a second award, of kind 2, to player
// 0. That award goes through the whole routine again, which is why the statistics see kind 9 and
// then kind 2.
TEST_F(AwardTest, PartnerExtraLifeOfPlayerOneGoesToPlayerZeroAsKindTwo) {
  put_u8(kLifeLimitPartner, 9);
  table(9, kCaseExtraLife);
  // The passed-on award looks up its own table word, so kind 2 must lead to the extra life case as
  // well.
  table(2, kCaseExtraLife);
  for (uint32_t p = 0; p < 2; ++p) {
    put_u8(play::player(p) + pr::kPartnerMode, 1);
    put_u8(play::player(p) + pr::kLives, 3);
  }
  player_award_bonus(&c, 1, 9, kPoint);
  EXPECT_EQ(R8(play::player(0) + pr::kLives), 4u);
  EXPECT_EQ(R8(play::player(1) + pr::kLives), 3u);
  ASSERT_EQ(stats_.count(), 2u);
  EXPECT_EQ(stats_.call(0).arg(0), 9u);
  EXPECT_EQ(stats_.call(1).arg(0), 2u);
  ASSERT_EQ(popup_.count(), 1u) << "only player 0's call shows a popup";
  EXPECT_EQ(popup_.call(0).arg(2), 0u);
  EXPECT_EQ(texts, std::vector<std::string>{label(kAwardLabelExtraLife)});
}

// Only a stock of exactly 1 pays points. Any other value, 0 or 2 here, is set to 1 and shows the
// stock label. With the setting at 0 the stock is left as it was.
TEST_F(AwardTest, SpecialStockOnceThenPointsWithTheMultiplier) {
  table(4, kCaseStock);
  struct Case {
    int32_t setting;
    uint8_t stock, stock_after;
    bool points;
    std::string text;
    std::vector<uint32_t> cues;
  } cases[] = {
      {1, 0, 1, false, label(kAwardLabelSpecialStock), {kAwardCue, kAwardCueSpecialStock}},
      {1, 1, 1, true, label(kAwardLabelPoints), {kAwardCue, kAwardCueSpecialStock}},
      {1, 2, 1, false, label(kAwardLabelSpecialStock), {kAwardCue, kAwardCueSpecialStock}},
      {0, 0, 0, false, "", {kAwardCue}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.stock) + 10 * k.setting);
    cues.clear();
    texts.clear();
    const size_t scores = score_.count();
    put_u32(kAwardSetting, uint32_t(k.setting));
    put_u8(play::player(1) + pr::kSpecialStock, k.stock);
    player_award_bonus(&c, 1, 4, kPoint);
    EXPECT_EQ(R8(play::player(1) + pr::kSpecialStock), k.stock_after);
    EXPECT_EQ(cues, k.cues);
    EXPECT_EQ(texts, std::vector<std::string>{k.text});
    ASSERT_EQ(score_.count(), scores + (k.points ? 1 : 0));
    if (k.points) {
      EXPECT_EQ(score_.calls().back().arg(0), 1u);
      EXPECT_EQ(int32_t(score_.calls().back().arg(1)), 10000);
      EXPECT_EQ(score_.calls().back().arg(2) & 0xFF, 1u);
    }
  }
}

// The stack's earlier bytes never reach the popup: a case without a label shows empty text.
TEST_F(AwardTest, KindsWithoutALabelShowAnEmptyPopup) {
  table(10, kCaseNothing);
  // Kinds 11 and 0xFFFFFFFF lie past the table's last kind, 10, and get the same treatment as a
  // case that does nothing: a count, the general cue and an empty popup. A player number of 2, or
  // a player idle or down, ends the call before any of these.
  struct Case {
    uint32_t player;
    int32_t state;
    uint32_t kind;
    bool acts;
  } cases[] = {
      {0, pr::kStateInPlay, 10, true},          {1, pr::kStateReady, 11, true},
      {0, pr::kStateInPlay, 0xFFFFFFFFu, true}, {2, pr::kStateInPlay, 10, false},
      {0, pr::kStateIdle, 10, false},           {1, pr::kStateDown, 10, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind * 10 + k.player);
    // Leave text where the routine's buffer will be.
    for (uint32_t a = c.r[1] - 0x200; a < c.r[1]; a += 4) put_u32(a, 0x41414141u);
    cues.clear();
    texts.clear();
    const size_t stats = stats_.count();
    // Player 2 has no record to write, so the state is set only for players 0 and 1.
    if (k.player < 2) put_u32(play::player(k.player) + pr::kState, uint32_t(k.state));
    player_award_bonus(&c, k.player, k.kind, kPoint);
    EXPECT_EQ(stats_.count(), stats + (k.acts ? 1 : 0));
    EXPECT_EQ(cues, (k.acts ? std::vector<uint32_t>{kAwardCue} : std::vector<uint32_t>{}));
    EXPECT_EQ(texts, (k.acts ? std::vector<std::string>{""} : std::vector<std::string>{}));
    if (k.player < 2) put_u32(play::player(k.player) + pr::kState, uint32_t(pr::kStateInPlay));
  }
  EXPECT_EQ(hud_.count(), 0u);
}

// Control passes to the unknown body for good: the popup that ends the other cases is not shown
// after it.
TEST_F(AwardTest, AnUnknownTableWordIsCodeTheRoutineGoesOnIn) {
  constexpr uint32_t kBody = 0x80600000u;
  Fake body(kBody);
  table(3, kBody);
  player_award_bonus(&c, 0, 3, kPoint);
  EXPECT_EQ(body.count(), 1u);
  EXPECT_EQ(popup_.count(), 0u);
}

// ---- Bonus events -------------------------------------------------------------------------------

class BonusEventTest : public AwardTest {
 protected:
  void SetUp() override {
    AwardTest::SetUp();
    put_f32(kImgBonusSweepRadius, 12.5f);
    put_f32(kImgBonusPopupDistance, 50.0f);
    // The popup is placed 50 units along the camera's z axis from its position: 1 + 0 x 50 = 1, 2
    // + 0.5 x 50 = 27 and 3 + 1 x 50 = 53.
    put_floats(math::kMainCamera + math::camera_record::kPosition, {1.0f, 2.0f, 3.0f});
    put_floats(math::kMainCamera + math::camera_record::kAxisZ, {0.0f, 0.5f, 1.0f});
    put_str(kBonusEventPopupFormat, "%d!");
    // The scores are all different, so reading the wrong entry gives a wrong total.
    const int32_t scores[] = {11, 13, 17, 19, 23, 29, 31, 37, 41};
    for (uint32_t i = 0; i < 9; ++i) put_u32(kBonusEventScores + 4 * i, uint32_t(scores[i]));
    for (uint32_t i = 0; i < pools::kPoolBCount; ++i)
      put_u32(pools::kPoolBObjects + 4 * i, kObjects + 0x200 * i);
    put_u32(kAnnounceJob, 0);
    // Takes the place of the base fixture's popup body, and also copies the position while the
    // call is running.
    popup_.body([this](Ctx* t) {
      texts.push_back(get_str(t->r[4]));
      at = {RF32(t->r[3]), RF32(t->r[3] + 4), RF32(t->r[3] + 8)};
    });
  }
  // n candidates, the first `flagged` of them on objects with flag bit 1.
  void sweep(int32_t n, int32_t flagged) {
    collect_.body([n, flagged](Ctx* t) {
      // The record past the n is a flagged one, which the count must not read.
      for (int32_t i = 0; i <= n && i < 32; ++i) {
        const uint32_t r = pools::kCandidateList + cand::kSize * uint32_t(i);
        // Indices run down from 19, so candidate 0 is object 19. Code that used the list position
        // as the object index would read the wrong flags.
        const uint32_t index = uint32_t(19 - i % 20);
        put_u32(r + cand::kSourceKind, 1);
        put_u32(r + cand::kIndex, index);
        // The two values differ in bit 1: 0x0003 has it set, and 0x00FD has every other bit of the
        // low byte set. A test of the wrong bit would therefore give a wrong count.
        put_u16(kObjects + 0x200 * index + pools::pooled_object::kFlags,
                i < flagged || i == n ? 0x0003 : 0x00FD);
      }
      // The count returned is n, although n + 1 records were written.
      t->r[3] = uint32_t(n);
    });
  }
  static constexpr uint32_t kObjects = 0x80540000u;
  Fake collect_{pools::candidate_positions_collect};
  Fake hub_{player_event_hub};
  Fake job_{sys::job_start, [](Ctx* t) { t->r[3] = sys::kJobTable; }};
  std::vector<float> at;
};

// Unflagged candidates are counted, and that count picks the score, doubled: 3 candidates with 1
// flagged give entry 2, 2 x 17 = 34. The entry stops at 8, and beyond 9 the factor grows by 2 for
// each further one: 10 give 4 x 41 and 11 give 6 x 41.
TEST_F(BonusEventTest, TheSweepIsOneMultiHitCountedScoredAndCalledOut) {
  struct Case {
    uint32_t player;
    int32_t n, flagged;
    bool swept;
    int32_t counted;
    int32_t points;
  } cases[] = {
      {0, 0, 0, false, 0, 0},       {0, 1, 0, true, 1, 2 * 13},   {1, 3, 1, true, 2, 2 * 17},
      {0, 2, 2, true, 0, 2 * 11},   {1, 8, 0, true, 8, 2 * 41},   {0, 9, 0, true, 9, 2 * 41},
      {0, 10, 0, true, 10, 4 * 41}, {1, 12, 1, true, 11, 6 * 41}, {2, 5, 0, false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.n * 100 + k.flagged * 10 + int32_t(k.player));
    sweep(k.n, k.flagged);
    texts.clear();
    const size_t collects = collect_.count(), hubs = hub_.count(), scores = score_.count(),
                 jobs = job_.count();
    put_u32(kAnnounceJob, 0);
    // Player 2 borrows player 0's record just to have a valid address; its case ends before the
    // record is compared.
    const uint32_t rec = play::player(k.player < 2 ? k.player : 0);
    put_u16(rec + pr::kStatSwept, 100);
    player_bonus_event(&c, k.player, kPoint);
    // A player number above 1 must return before the candidate search is even called.
    if (k.player > 1) {
      EXPECT_EQ(collect_.count(), collects);
      continue;
    }
    ASSERT_EQ(collect_.count(), collects + 1);
    const FakeCall& col = collect_.calls().back();
    EXPECT_EQ(col.arg(0), kPoint);
    EXPECT_EQ(col.arg(1), 2u);
    EXPECT_EQ(col.arg(2), 0x8040u);
    EXPECT_EQ(col.farg(0), 12.5);
    // What matters here is that something was found, not that it was counted: two flagged
    // candidates still reach the hub and score 2 x 11, while an empty search does neither.
    ASSERT_EQ(hub_.count(), hubs + (k.swept ? 1 : 0));
    ASSERT_EQ(score_.count(), scores + (k.swept ? 1 : 0));
    EXPECT_EQ(R16(rec + pr::kStatSwept), 100u + uint32_t(k.counted));
    if (!k.swept) continue;
    EXPECT_EQ(hub_.calls().back().arg(0), k.player);
    // The hub is given all the candidates found, flagged ones included, unlike the statistic and
    // the score.
    EXPECT_EQ(int32_t(hub_.calls().back().arg(1)), k.n);
    EXPECT_EQ(hub_.calls().back().arg(2) & 0xFF, 0u);
    EXPECT_EQ(score_.calls().back().arg(0), k.player);
    EXPECT_EQ(int32_t(score_.calls().back().arg(1)), k.points);
    EXPECT_EQ(score_.calls().back().arg(2) & 0xFF, 1u);
    // The announcement and its popup need a count of at least two, so a single hit scores
    // silently.
    const bool called_out = k.counted >= 2;
    ASSERT_EQ(job_.count(), jobs + (called_out ? 1 : 0));
    if (called_out) {
      EXPECT_EQ(job_.calls().back().arg(1), uint32_t(player_job_worker));
      EXPECT_EQ(RS32(kAnnounceValue), k.counted);
      EXPECT_EQ(R32(kAnnounceCue), 729u);
      EXPECT_EQ(texts, std::vector<std::string>{std::to_string(k.counted) + "!"});
      EXPECT_EQ(at, (std::vector<float>{1.0f, 27.0f, 53.0f}));
      const FakeCall& p = popup_.calls().back();
      EXPECT_EQ(p.arg(2), k.player);
      EXPECT_EQ(p.arg(3) & 0xFF, 0u);
      EXPECT_EQ(p.arg(4), 0u);
      EXPECT_EQ(p.arg(5) & 0xFFFF, 0u);
    } else {
      EXPECT_TRUE(texts.empty());
    }
  }
}
}  // namespace
