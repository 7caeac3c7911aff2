/*
 * Runs player_results_settle on prepared player records and checks which neighbours it calls, in
 * what order, and what it writes itself. The settle flag brings the game block up to date, while
 * the final flag also closes open tallies, has the bonus evaluated, adds to the end sum and
 * carries the results on to the kept block and the table. The tests begin from prepare(), which
 * fills both records with a pattern so that stray writes stand out. Neighbours must be built after
 * it, so that the fakes and the shared call order start empty for the case.
 */
#include <string>
#include <vector>

#include "game/draw2d/name_records.h"
#include "game/flow/game_record.h"
#include "game/play/player_actions.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/bonus_graders.h"
#include "game/pools/session_hooks.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"

namespace {
using namespace play;
namespace pr = player_record;
namespace res = player_result;
namespace gr = flow::game_record;
uint32_t result(uint32_t p) { return play::player(p) + pr::kResult; }
constexpr uint32_t kSession = 0x80500000u;
// Neither 0 nor 1, so a completion byte that was set or cleared can be told from one left alone.
constexpr uint8_t kFill = 0x5A;

class PlayerResultsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    prepare();
  }
  // Both records filled with kFill, then in play with nothing open; entry (0, 0) chosen.
  static void prepare() {
    // The call order is shared by all fakes and outlives a case, so it is emptied here and not
    // only once per test.
    fake_call_order().clear();
    for (uint32_t p = 0; p < 2; ++p) {
      put_bytes(play::player(p), std::vector<uint8_t>(pr::kSize, kFill));
      put_u8(play::player(p) + pr::kPartnerMode, 0);
      // All ones is -1 when read as signed, which means no object is held. Index 0 is a real
      // object.
      put_u32(play::player(p) + pr::kHeldObject, 0xFFFFFFFFu);
      put_u16(play::player(p) + pr::kCombo, 0);
      put_u8(play::player(p) + pr::kComboAux, 0);
      put_u8(play::player(p) + pr::kInSession, 1);
      put_u16(result(p) + res::kBestCombo, 0);
      put_u16(result(p) + res::kBestComboAux, 0);
      put_u16(result(p) + res::kEndSum, 0);
    }
    put_u32(kSessionState, kSession);
    put_u8(kSession + session_state::kEndOfPlay, 0);
    select(0, 0);
  }
  // The selectors are stored as signed words, so a test can also choose -1.
  static void select(int32_t a, int32_t b) {
    put_u32(flow::kGameRecord + gr::kSelectorA, uint32_t(a));
    put_u32(flow::kGameRecord + gr::kSelectorB, uint32_t(b));
  }
};

// The neighbours, faked for one case.
struct Neighbours {
  Fake hold{player_hold_release}, combo_end{player_combo_end}, pay{player_bonus_pay};
  Fake score{pools::player_bonus_evaluate}, add{draw2d::texture_panel_record_copy};
  Fake copy{sys::memcpy_flush};
};

// An index above 1 is refused before anything is written, and -1 counts as such because it is
// compared unsigned. Player 1 in partner mode gets one step further: the partner bytes are
// written, then the call returns.
TEST_F(PlayerResultsTest, RefusedIndexAndPartnerPlayerOne) {
  struct Case {
    const char* what;
    uint32_t player;
    uint8_t partner1;
  };
  const Case cases[] = {{"index 2", 2, 0},
                        {"index -1 read unsigned", 0xFFFFFFFFu, 1},
                        {"partner mode, player 1", 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    prepare();
    Neighbours n;
    put_u8(play::player(1) + pr::kPartnerMode, k.partner1);
    // Everything would act if the call went on: a hold, a combo, a bonus count.
    put_u32(play::player(1) + pr::kHeldObject, 4);
    put_u16(play::player(1) + pr::kCombo, 9);
    put_u8(play::player(1) + pr::kComboAux, 2);
    std::vector<uint8_t> before = get_bytes(kPlayerTable, 2 * pr::kSize);
    player_results_settle(&c, k.player, 1, 1);
    EXPECT_TRUE(fake_call_order().empty());
    std::vector<uint8_t> after = get_bytes(kPlayerTable, 2 * pr::kSize);
    if (k.player == 1) {
      // Only the three partner bytes of player 1's blocks take partner_mode.
      for (uint32_t block : {pr::kResultKept, pr::kResultGame, pr::kResult}) {
        // The snapshot covers both records back to back, so player 1's fields lie one record size
        // further in.
        const uint32_t at = pr::kSize + block + res::kPartnerMode;
        EXPECT_EQ(after[at], k.partner1);
        // Putting the old byte back after checking it lets the comparison below demand that
        // everything else is unchanged.
        after[at] = before[at];
      }
    }
    EXPECT_EQ(after, before);
  }
}

TEST_F(PlayerResultsTest, CallsAndCountersByFlags) {
  // One bit for each expected call. The list of wanted calls is built from them in the order
  // settle must keep.
  enum : uint32_t { kHold = 1, kComboEnd = 2, kPay = 4, kScore = 8, kAddGame = 16, kFinal = 32 };
  struct Case {
    const char* what;
    uint32_t player;
    uint8_t partner;
    int8_t settle, final;
    int32_t held;
    uint16_t combo;
    uint8_t aux;
    uint32_t calls;  // which of the calls are made (each at most once, in the fixed order)
  };
  const Case cases[] = {
      {"final with everything open", 0, 0, 1, 1, 3, 12, 4,
       kHold | kComboEnd | kPay | kScore | kAddGame | kFinal},
      {"final, nothing open", 0, 0, 1, 1, -1, 0, 0, kScore | kAddGame | kFinal},
      {"final only the combo", 1, 0, 0, 1, -1, 1, 0, kComboEnd | kScore | kAddGame | kFinal},
      {"final only the bonus count", 1, 0, 0, 1, -1, 0, 1, kPay | kScore | kAddGame | kFinal},
      {"final as signed byte -1", 0, 0, 0, -1, 0, 0, 0, kHold | kScore | kAddGame | kFinal},
      {"settle only: no closing", 0, 0, 1, 0, 7, 12, 4, kHold | kAddGame},
      {"settle 0x80 counts", 1, 0, -128, 0, -1, 5, 0, kAddGame},
      {"neither: best values only", 0, 0, 0, 0, -1, 12, 4, 0},
      {"partner mode, player 0 settles", 0, 1, 1, 1, 0, 2, 2,
       kHold | kComboEnd | kPay | kScore | kAddGame | kFinal},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    prepare();
    Neighbours n;
    const uint32_t r = play::player(k.player);
    put_u8(r + pr::kPartnerMode, k.partner);
    put_u32(r + pr::kHeldObject, uint32_t(k.held));
    put_u16(r + pr::kCombo, k.combo);
    put_u8(r + pr::kComboAux, k.aux);
    // The starting values lie between the cases' numbers: a combo of 12 raises the best of 6 and
    // one of 5 does not, and a count of 4 raises 3.
    put_u16(result(k.player) + res::kBestCombo, 6);
    put_u16(result(k.player) + res::kBestComboAux, 3);
    put_u16(result(k.player) + res::kEndSum, 40);
    put_u8(kSession + session_state::kEndOfPlay, 25);
    select(2, 1);
    player_results_settle(&c, k.player, k.settle, k.final);

    std::vector<uint32_t> want;
    if (k.calls & kHold) want.push_back(player_hold_release);
    if (k.calls & kComboEnd) want.push_back(player_combo_end);
    if (k.calls & kPay) want.push_back(player_bonus_pay);
    if (k.calls & kScore) want.push_back(pools::player_bonus_evaluate);
    if (k.calls & kAddGame) want.push_back(draw2d::texture_panel_record_copy);
    if (k.calls & kFinal) {
      want.push_back(draw2d::texture_panel_record_copy);
      want.push_back(sys::memcpy_flush);
    }
    EXPECT_EQ(fake_call_order(), want);
    for (const Fake* f : {&n.hold, &n.combo_end, &n.pay, &n.score}) {
      if (f->count() == 0) continue;
      EXPECT_EQ(f->call(0).arg(0), k.player);
    }
    if (n.hold.count()) {
      // Settling closes the tallies quietly. A zero byte here means no popup and no chain
      // call-out, and the same zero stops the combo from being announced.
      EXPECT_EQ(n.hold.call(0).arg(1) & 0xFF, 0u);
    }
    if (n.combo_end.count()) {
      EXPECT_EQ(n.combo_end.call(0).arg(1) & 0xFF, 0u);
    }
    if (n.pay.count()) {
      EXPECT_EQ(n.pay.call(0).arg(1) & 0xFF, 0u);
      EXPECT_EQ(n.pay.call(0).arg(2), 0u);
    }
    if (n.score.count()) {
      EXPECT_EQ(n.score.call(0).arg(1), kSession);
      EXPECT_EQ(n.score.call(0).arg(2), 40u);  // the sum before this play's byte
    }
    const bool final = k.final != 0;
    // Only the end of play adds the session's byte: 40 + 25 = 65. The settle flag alone leaves 40.
    EXPECT_EQ(R16(result(k.player) + res::kEndSum), final ? 65u : 40u);
    // Best values: 6 and 3 before; the fakes leave combo and combo_aux as they were.
    EXPECT_EQ(R16(result(k.player) + res::kBestCombo), k.combo > 6 ? k.combo : 6u);
    EXPECT_EQ(R16(result(k.player) + res::kBestComboAux), k.aux > 3 ? k.aux : 3u);
    for (uint32_t block : {pr::kResultKept, pr::kResultGame, pr::kResult})
      EXPECT_EQ(R8(r + block + res::kPartnerMode), k.partner);
    // The completion byte of entry (2, 1) only at the end of play.
    EXPECT_EQ(R8(r + pr::kCompleted + 3 * 2 + 1), final ? 1u : kFill);
  }
}

// Table entries are 72 bytes, three for each value of the first selector, so the index is 3a + b
// and the offset 0x178 + 72 x (3a + b). For (2, 1) that is index 7 and 0x178 + 504. Valid are 0 to
// 3 for a and 0 to 2 for b; outside that, neither the table entry nor a completion byte is
// written.
TEST_F(PlayerResultsTest, BlocksAddedAndTableEntryBySelectors) {
  struct Case {
    int32_t a, b;
    uint32_t entry;     // offset of the table entry in the record, 0 = none written
    int32_t completed;  // index of the completion byte, -1 = none
  };
  const Case cases[] = {
      {0, 0, 0x178, 0},       {0, 2, 0x178 + 144, 2},
      {1, 0, 0x178 + 216, 3}, {2, 1, 0x178 + 432 + 72, 7},
      {3, 2, 0x490, 11},  // the last block: 0x490 + 72 = 0x4D8, where idle_gauge starts
      {-1, 0, 0, -1},         {0, -1, 0, -1},
      {4, 0, 0, -1},          {0, 3, 0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.a << "," << k.b);
    prepare();
    Neighbours n;
    select(k.a, k.b);
    player_results_settle(&c, 1, 1, 1);
    const uint32_t r = play::player(1);
    // Both block calls are made even when the selectors are out of range. The order matters, as
    // the second call reads the game block that the first one has just been given to update.
    ASSERT_EQ(n.add.count(), 2u);
    EXPECT_EQ(n.add.call(0).arg(0), r + pr::kResultGame);
    EXPECT_EQ(n.add.call(0).arg(1), r + pr::kResult);
    EXPECT_EQ(n.add.call(1).arg(0), r + pr::kResultKept);
    EXPECT_EQ(n.add.call(1).arg(1), r + pr::kResultGame);
    if (k.entry == 0) {
      EXPECT_EQ(n.copy.count(), 0u);
    } else {
      ASSERT_EQ(n.copy.count(), 1u);
      EXPECT_EQ(n.copy.call(0).arg(0), r + k.entry);
      EXPECT_EQ(n.copy.call(0).arg(1), r + pr::kResultGame);
      EXPECT_EQ(n.copy.call(0).arg(2), 72u);
    }
    for (int32_t i = 0; i < 12; ++i)
      EXPECT_EQ(R8(r + pr::kCompleted + uint32_t(i)), i == k.completed ? 1u : kFill) << i;
  }
}

// The end sum is 16 bits wide, so 65530 + 10 = 65540 is stored as 4. Being out of session holds
// back only the completion byte, here index 3 x 1 + 1 = 4.
TEST_F(PlayerResultsTest, EndSumWrapsAndNotInSessionKeepsTheCompletionByte) {
  Neighbours n;
  put_u16(result(0) + res::kEndSum, 65530);
  put_u8(kSession + session_state::kEndOfPlay, 10);
  put_u8(play::player(0) + pr::kInSession, 0);
  select(1, 1);
  player_results_settle(&c, 0, 1, 1);
  EXPECT_EQ(R16(result(0) + res::kEndSum), 4u);
  ASSERT_EQ(n.score.count(), 1u);
  EXPECT_EQ(n.score.call(0).arg(2), 65530u);
  EXPECT_EQ(R8(play::player(0) + pr::kCompleted + 4), kFill);
  EXPECT_EQ(n.copy.count(), 1u);  // the table entry is still replaced
}

TEST_F(PlayerResultsTest, BestValuesAreTakenAfterTheTalliesClose) {
  // The two bodies clear the tallies as the real functions do, but leave out raising the best
  // combo, which player_combo_end does itself. That is why 4 and 2 stay although 30 and 9 were
  // open.
  Neighbours n;
  // The combo closes (to 0) and the bonus count is paid (to 0) before the best values are
  // compared: the closed tallies no longer raise them.
  n.combo_end.body([](Ctx* x) { W16(play::player(x->r[3]) + pr::kCombo, 0); });
  n.pay.body([](Ctx* x) { W8(play::player(x->r[3]) + pr::kComboAux, 0); });
  put_u16(play::player(0) + pr::kCombo, 30);
  put_u8(play::player(0) + pr::kComboAux, 9);
  put_u16(result(0) + res::kBestCombo, 4);
  put_u16(result(0) + res::kBestComboAux, 2);
  player_results_settle(&c, 0, 1, 1);
  EXPECT_EQ(R16(result(0) + res::kBestCombo), 4u);
  EXPECT_EQ(R16(result(0) + res::kBestComboAux), 2u);
  // Without the end of play they stay open and are kept.
  prepare();
  put_u16(play::player(0) + pr::kCombo, 30);
  put_u8(play::player(0) + pr::kComboAux, 9);
  // Without the final flag the closing calls are not made, so the open 30 and 9 are compared
  // directly with the zeros from prepare().
  player_results_settle(&c, 0, 1, 0);
  EXPECT_EQ(R16(result(0) + res::kBestCombo), 30u);
  EXPECT_EQ(R16(result(0) + res::kBestComboAux), 9u);
}

TEST_F(PlayerResultsTest, NoSessionRecordAddsNothingToTheEndSum) {
  Neighbours n;
  // A session pointer of 0 must not be read through. The end sum stays at 12, and the evaluation
  // is still called, with 0 as its session.
  put_u32(kSessionState, 0);
  put_u16(result(0) + res::kEndSum, 12);
  player_results_settle(&c, 0, 0, 1);
  EXPECT_EQ(R16(result(0) + res::kEndSum), 12u);
  ASSERT_EQ(n.score.count(), 1u);
  EXPECT_EQ(n.score.call(0).arg(1), 0u);
}
}  // namespace
