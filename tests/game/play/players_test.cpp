/*
 * Checks how the two player records are set up in guest memory: which bytes each kind of
 * initialisation writes, which it leaves, and in what order the boot path calls its parts. The
 * fixture floods both records with one odd byte, so a field nobody wrote still shows it. Tests
 * then run the routines on the guest context and read the records back. The kinds nest: a full
 * initialisation does a game's work too, and both do the plain one's. One boot test swaps the
 * initialiser for a fake to see the order of calls, the other runs the real one.
 */
#include "game/play/players.h"

#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/effects/status_display.h"
#include "game/play/player_routines.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"

namespace {
using namespace play;
namespace pr = player_record;
namespace res = player_result;
// Address of block (a, b) in player p's grid of mode results. Nothing checks a or b; the last
// block is (3, 2), since the 12 blocks end there and the idle gauge follows.
uint32_t mode_block(uint32_t p, uint32_t a, uint32_t b) {
  return play::player(p) + pr::kModeResults + pr::kModeStrideA * a + pr::kModeStrideB * b;
}
// Player p's record lies p records of 1376 bytes into the player table.
static_assert(play::player(0) == kPlayerTable && play::player(1) == kPlayerTable + 1376);
// Differs from the 0, 1 and 0xFF bytes that the initialisation stores, so a written byte can be
// told from one left alone.
constexpr uint8_t kFill = 0xA5;
// Three different values, each exact in binary, so a timer loaded from the wrong constant fails
// and plain equality works on the floats.
constexpr float kFloor = 0.25f, kCommit = 3.5f, kHitStart = 7.0f;

class PlayersTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The constants must be in guest memory before the routine under test runs, as it reads them
    // from there. With the name format, player index 0 gives PL1 and index 1 gives PL2.
    put_f32(kImgTimerFloor, kFloor);
    put_f32(kImgCommitTime, kCommit);
    put_f32(kImgHitTimeStart, kHitStart);
    put_str(kPlayerDefaultNameFormat, "PL%d");
    for (uint32_t p = 0; p < 2; ++p) fill(p);
  }
  // Every byte of the record set to kFill, with a recognisable name and partner_mode.
  static void fill(uint32_t p) {
    // The flood comes first, as the three writes after it replace parts of it. Without them the
    // keep-name flag would hold 0xA5, which is not zero.
    put_bytes(play::player(p), std::vector<uint8_t>(pr::kSize, kFill));
    put_u8(play::player(p) + pr::kPartnerMode, 1);
    put_u8(play::player(p) + pr::kKeepName, 0);
    put_str(play::player(p) + pr::kResult + res::kName, "ACE");
  }
  // The block is cleared but for its name and partner copy.
  static void expect_cleared_block(uint32_t block, const std::string& name, uint8_t partner) {
    EXPECT_EQ(get_str(block + res::kName), name);
    // Takes the block from the partner byte to its end, leaving out the 8 bytes of the name. The
    // partner byte is checked by itself and then zeroed in the copy, so the remainder can be
    // compared with zeros in one go. Bytes of the name after its terminator are not compared.
    std::vector<uint8_t> rest = get_bytes(block + res::kPartnerMode, res::kSize - 8);
    EXPECT_EQ(rest[0], partner);
    rest[0] = 0;
    EXPECT_EQ(rest, std::vector<uint8_t>(res::kSize - 8, 0));
  }
  static bool untouched(uint32_t a, uint32_t n) {
    return get_bytes(a, n) == std::vector<uint8_t>(n, kFill);
  }
};

TEST_F(PlayersTest, RecordInitByKind) {
  struct Case {
    uint8_t full, game;
  };
  // The last pair shows that the flags count as set for nonzero values other than 1.
  const Case cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0x10}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.full) << "," << int(k.game));
    for (uint32_t p = 0; p < 2; ++p) fill(p);
    // A full initialisation implies the game part, so {1, 0} must clear the game's counters as {1,
    // 1} does.
    const bool full = k.full != 0, game = full || k.game != 0;
    const auto other = get_bytes(play::player(0), pr::kSize);
    player_record_init(&c, 1u, k.full, k.game);
    const uint32_t r = play::player(1);
    EXPECT_EQ(get_bytes(play::player(0), pr::kSize), other);  // the other player
    // Always: the current result, the held chain, game_over and hit_timer.
    expect_cleared_block(r + pr::kResult, "", 1);
    EXPECT_EQ(R16(r + pr::kHeldCount), 0u);
    EXPECT_EQ(R32(r + pr::kHeldObject), 0xFFFFFFFFu);
    EXPECT_EQ(RF32(r + pr::kHeldTimer), kFloor);
    EXPECT_EQ(R8(r + pr::kGameOver), 0u);
    EXPECT_EQ(RF32(r + pr::kHitTimer), kHitStart);
    // Never: the play state, lives, partner mode, HUD element and the other timers.
    EXPECT_TRUE(untouched(r + pr::kSessionTimer, 8));  // session_timer, state
    EXPECT_TRUE(untouched(r + pr::kRampBaseA, 0x11));  // ramp values and timer, lives
    EXPECT_EQ(R8(r + pr::kPartnerMode), 1u);
    EXPECT_TRUE(untouched(r + pr::kHud, 0x30));  // HUD element and anchor
    EXPECT_TRUE(untouched(r + pr::kHitKind, 8));
    EXPECT_TRUE(untouched(r + pr::kCommitCuePlayed, 0x18));
    EXPECT_TRUE(untouched(r + pr::kIdleGauge, 4));
    // A game's counters.
    if (game) {
      expect_cleared_block(r + pr::kResultGame, "", 1);
      EXPECT_EQ(get_bytes(r + pr::kStats, pr::kStatsSize), std::vector<uint8_t>(pr::kStatsSize, 0));
      EXPECT_EQ(R16(r + pr::kCombo), 0u);
      EXPECT_EQ(R8(r + pr::kComboAux), 0u);
    } else {
      EXPECT_TRUE(untouched(r + pr::kResultGame, res::kSize));
      EXPECT_TRUE(untouched(r + pr::kStats, pr::kStatsSize));
      // Three bytes cover the 16-bit combo and the byte after it.
      EXPECT_TRUE(untouched(r + pr::kCombo, 3));
    }
    // The full initialisation.
    if (full) {
      EXPECT_EQ(RF32(r + pr::kPlayTimer), kFloor);
      EXPECT_EQ(R8(r + pr::kFlag31), 0u);
      EXPECT_EQ(RF32(r + pr::kCommitTimer), kCommit);
      EXPECT_EQ(R8(r + pr::kKeepName), 0u);
      EXPECT_EQ(R8(r + pr::kSpecialStock), 0u);
      EXPECT_EQ(get_bytes(r + pr::kCompleted, pr::kCompletedSize),
                std::vector<uint8_t>(pr::kCompletedSize, 0));
      expect_cleared_block(r + pr::kResultKept, "", 1);
      for (uint32_t a = 0; a < pr::kModeRows; ++a)
        for (uint32_t b = 0; b < pr::kModeColumns; ++b) {
          SCOPED_TRACE(testing::Message() << "block " << a << "," << b);
          // The mode blocks get the default name even though the current result's name was emptied
          // in the same call.
          expect_cleared_block(mode_block(1, a, b), "PL2", 1);
        }
    } else {
      EXPECT_TRUE(untouched(r + pr::kPlayTimer, 4));
      EXPECT_TRUE(untouched(r + pr::kCompleted, pr::kCompletedSize));
      EXPECT_TRUE(untouched(r + pr::kFlag31, 1));
      EXPECT_TRUE(untouched(r + pr::kCommitTimer, 4));
      EXPECT_TRUE(untouched(r + pr::kSpecialStock, 1));
      EXPECT_TRUE(untouched(r + pr::kResultKept, res::kSize));
      EXPECT_TRUE(untouched(r + pr::kModeResults, 12 * res::kSize));
    }
  }
}

TEST_F(PlayersTest, RecordInitOfPlayerZeroNamesItsBlocksAfterIt) {
  // The fixture sets partner mode to 1, so a 0 here shows that the blocks copy the record's value
  // and not a fixed one.
  put_u8(play::player(0) + pr::kPartnerMode, 0);
  const auto other = get_bytes(play::player(1), pr::kSize);
  player_record_init(&c, 0u, 1u, 1u);
  EXPECT_EQ(get_str(mode_block(0, 0, 0)), "PL1");
  EXPECT_EQ(get_str(mode_block(0, 3, 2)), "PL1");
  EXPECT_EQ(R8(mode_block(0, 3, 2) + res::kPartnerMode), 0u);
  EXPECT_TRUE(untouched(mode_block(0, 3, 2) + res::kSize, 4));  // the idle gauge after them
  EXPECT_EQ(get_bytes(play::player(1), pr::kSize), other);
}

TEST_F(PlayersTest, RecordInitIgnoresIndicesAboveOne) {
  const auto before = get_bytes(kPlayerTable, 2 * pr::kSize);
  // 2 is the first index past the table. 0xFFFFFFFF is -1 when read as signed, so a signed test
  // for "above one" would let it through.
  for (uint32_t index : {2u, 3u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(index);
    player_record_init(&c, index, 1u, 1u);
    EXPECT_EQ(get_bytes(kPlayerTable, 2 * pr::kSize), before);
  }
}

TEST_F(PlayersTest, AKeptNameSurvivesUntilAFullInitClearsTheFlag) {
  struct Case {
    uint8_t full, game;
    bool kept_after;  // keep_name still set
  };
  // The flag is cleared only after the name has been carried over, so even the full case still
  // ends its first call with ACE in the results.
  const Case cases[] = {{0, 0, true}, {0, 1, true}, {1, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.full) << "," << int(k.game));
    fill(0);
    put_u8(play::player(0) + pr::kKeepName, 1);
    player_record_init(&c, 0u, k.full, k.game);
    const uint32_t r = play::player(0);
    expect_cleared_block(r + pr::kResult, "ACE", 1);
    if (k.game || k.full) expect_cleared_block(r + pr::kResultGame, "ACE", 1);
    if (k.full) {
      expect_cleared_block(r + pr::kResultKept, "ACE", 1);
      EXPECT_EQ(get_str(mode_block(0, 1, 1)), "PL1");  // the default text all the same
    }
    EXPECT_EQ(R8(r + pr::kKeepName), k.kept_after ? 1u : 0u);
    // The next initialisation keeps the name only while the flag stands.
    player_record_init(&c, 0u, 0u, 0u);
    EXPECT_EQ(get_str(r + pr::kResult), k.kept_after ? "ACE" : "");
  }
}

TEST_F(PlayersTest, AnUnterminatedKeptNameIsCutToSevenCharacters) {
  // Twelve letters overrun the 8-byte name and the flood byte after them is not zero, so no
  // terminator is near. Seven letters and a terminator are what fits.
  put_bytes(play::player(0) + pr::kResult, std::vector<uint8_t>(12, 'N'));
  put_u8(play::player(0) + pr::kKeepName, 1);
  // r1 is the guest stack pointer; the routine has to give back whatever stack it takes for its
  // copy of the name.
  const uint32_t sp = c.r[1];
  player_record_init(&c, 0u, 0u, 1u);
  EXPECT_EQ(get_str(play::player(0) + pr::kResult), "NNNNNNN");
  EXPECT_EQ(get_str(play::player(0) + pr::kResultGame), "NNNNNNN");
  EXPECT_EQ(c.r[1], sp);
}

TEST_F(PlayersTest, BootInitMakesBothIdleInitialisesThemThenLoads) {
  Fake load(effects::status_display_load), tex(draw2d::texture_load);
  tex.returns(0x1234);
  std::vector<int32_t> state_at_init;
  Fake init(player_record_init, [&](Ctx* k) {
    const uint32_t p = k->r[3];
    // Sampled inside the call, since the initialisation leaves the state alone and a look
    // afterwards could not tell whether boot cleared it before or after.
    state_at_init.push_back(RS32(play::player(p) + pr::kState));
    EXPECT_EQ(R8(play::player(p) + pr::kGameOver), 0u);
  });
  for (uint32_t p = 0; p < 2; ++p) {
    // Starts from a state and game-over flag that are not zero, so that clearing them is visible.
    put_u32(play::player(p) + pr::kState, 2);
    put_u8(play::player(p) + pr::kGameOver, 1);
  }
  fake_call_order().clear();
  players_boot_init(&c);
  const std::vector<uint32_t> order = {player_record_init, player_record_init,
                                       effects::status_display_load, draw2d::texture_load};
  EXPECT_EQ(fake_call_order(), order);
  for (uint32_t p = 0; p < 2; ++p) {
    EXPECT_EQ(init.call(p).arg(0), p);
    EXPECT_EQ(init.call(p).arg(1), 1u);
    EXPECT_EQ(init.call(p).arg(2), 1u);
  }
  EXPECT_EQ(state_at_init, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(tex.call(0).arg(0), kPlayersTextureName);
  for (int n = 1; n < 4; ++n) EXPECT_EQ(tex.call(0).arg(n), 0u);
  EXPECT_EQ(R32(kPlayersTexture), 0x1234u);
}

TEST_F(PlayersTest, BootInitRunsTheRealInitialisation) {
  Fake load(effects::status_display_load), tex(draw2d::texture_load);
  players_boot_init(&c);
  for (uint32_t p = 0; p < 2; ++p) {
    EXPECT_EQ(R32(play::player(p) + pr::kState), 0u);
    EXPECT_EQ(RF32(play::player(p) + pr::kPlayTimer), kFloor);
    EXPECT_EQ(get_str(mode_block(p, 2, 0)), p == 0 ? "PL1" : "PL2");
  }
}

TEST_F(PlayersTest, SessionBeginMarksBothPlayers) {
  // States 0 and 2 differ between the players, so a session start that stored any one state in
  // both would be caught.
  for (uint32_t p = 0; p < 2; ++p) put_u32(play::player(p) + pr::kState, p * 2);
  put_u8(play::player(2) + pr::kInSession, 0);  // a record past the two players
  players_session_begin(&c);
  EXPECT_EQ(R8(play::player(2) + pr::kInSession), 0u);
  for (uint32_t p = 0; p < 2; ++p) {
    EXPECT_EQ(RF32(play::player(p) + pr::kSessionTimer), kFloor);
    EXPECT_EQ(R8(play::player(p) + pr::kInSession), 1u);
    EXPECT_EQ(R32(play::player(p) + pr::kState), p * 2);
    EXPECT_TRUE(untouched(play::player(p) + pr::kCompleted, pr::kCompletedSize));
    EXPECT_TRUE(untouched(play::player(p) + pr::kGameOver, 1));
  }
}
}  // namespace
