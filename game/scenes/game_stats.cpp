// Play statistics: clearing game_stats, counting into the block of the current selectors and
// player mode, the per-frame and per-session bookkeeping, and the carry of whole time units.
#include "game/scenes/game_stats.h"

#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/main_module.h"
#include "game/frontend/language_texts.h"
#include "game/play/players.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/stats_player_fields.h"
#include "game/system/debug_print.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace gr = flow::game_record;
namespace gs = scenes::game_stats;
namespace sb = scenes::stats_block;
namespace tp = scenes::time_pair;
namespace pr = play::player_record;

constexpr uint32_t kPlayer0 = play::player(0), kPlayer1 = play::player(1);
constexpr uint32_t kMessageSize = 256;  // the session-start message's stack buffer

uint32_t stats(uint32_t field) { return scenes::kGameStats + field; }
void bump(uint32_t a, uint32_t by = 1) { W32(a, R32(a) + by); }
void add_f64(uint32_t a, double v) { WF64(a, RF64(a) + v); }

// The block of the current selectors, 0 when they name no valid game (signed compares).
uint32_t current_block() {
  const int32_t a = RS32(flow::kGameRecord + gr::kSelectorA);
  const int32_t b = RS32(flow::kGameRecord + gr::kSelectorB);
  if (a < 0 || a >= gs::kSelectorACount || b < 0 || b >= gs::kSelectorBCount) return 0;
  return stats(gs::kBlocks) + uint32_t(a) * gs::kSelectorARow + uint32_t(b) * gs::kBlockSize;
}

bool in_play_scene() { return R32(flow::kCurrentScene) == scenes::kPlaySceneIndex; }

// The player mode: 0 when player 0 carries both players (partner byte), 2 when both players
// are in play, 1 otherwise.
uint32_t player_mode() {
  if (R8(kPlayer0 + pr::kPartnerMode) != 0) return 0;
  if (RS32(kPlayer0 + pr::kState) == pr::kStateInPlay &&
      RS32(kPlayer1 + pr::kState) == pr::kStateInPlay)
    return 2;
  return 1;
}

// The scene test, the selector test and the kind's bound of the three counters; `kinds` is
// tested unsigned, so a negative kind counts nothing.
void count_into(uint32_t base, uint32_t stride, uint32_t kinds, uint32_t kind) {
  if (!in_play_scene()) return;
  const uint32_t block = current_block();
  if (block == 0 || kind >= kinds) return;
  bump(block + base + player_mode() * stride + kind * 4);
}

// One carry: q whole units out of the accumulator into the count (q truncated toward zero).
void carry(Ctx* c, uint32_t pair, double unit) {
  const double acc = RF64(pair + tp::kAccumulator);
  const double q = double(fctiwz(c, acc / unit));
  WF64(pair + tp::kAccumulator, acc - unit * q);
  bump(pair + tp::kUnits, q <= 0 ? 0u : uint32_t(q));
}
}  // namespace

GUEST_FN(80012A80, 48, scenes::game_records_clear) {
  crt::memset(c, scenes::kGameStats, 0, gs::kSize);
}

GUEST_FN(80012AB0, 48, scenes::game_stats_summarise) {
  scenes::game_stats_summary_compute(c);
  if (R32(flow::kTextsToSetUp) != 0) frontend::frontend_stub_true(c);
}

// Blocks a = 0..3, b = 0..2, modes 0..2, and in each the scene, player and value pairs; then
// the idle time.
GUEST_FN(80012AE0, 624, scenes::game_stats_summary_compute) {
  const double unit = RF64(scenes::kStatsUnitDivisor);
  for (int32_t a = 0; a < gs::kSelectorACount; ++a) {
    for (int32_t b = 0; b < gs::kSelectorBCount; ++b) {
      const uint32_t block =
          stats(gs::kBlocks) + uint32_t(a) * gs::kSelectorARow + uint32_t(b) * gs::kBlockSize;
      for (uint32_t p = 0; p < 3; ++p) {
        carry(c, block + sb::kSceneTimePairs + p * tp::kSize, unit);
        carry(c, block + sb::kPlayerTimePairs + p * tp::kSize, unit);
        carry(c, block + sb::kPlayerValuePairs + p * tp::kSize, unit);
      }
    }
    irq_check(c);
  }
  carry(c, stats(gs::kIdleTime), unit);
}

GUEST_FN(80012D50, 224, scenes::game_stats_add_time) {
  const double dt = c->f[1][0];
  const uint32_t block = in_play_scene() ? current_block() : 0;
  if (block != 0)
    add_f64(block + sb::kSceneTimePairs + player_mode() * tp::kSize, dt);
  else
    add_f64(stats(gs::kIdleTime), dt);
}

// Two players share the time: the product with the share factor is rounded to single first.
GUEST_FN(80012E30, 260, scenes::game_stats_accumulate) {
  const double dt = c->f[1][0];
  if (!in_play_scene()) return;
  const uint32_t block = current_block();
  if (block == 0) return;
  const uint32_t p = player_mode();
  const uint32_t pair = block + sb::kPlayerTimePairs + p * tp::kSize;
  if (p == 2)
    add_f64(pair, double(sgl_mul(dt, RF32(scenes::kStatsShareFactor))));
  else
    add_f64(pair, dt);
}

GUEST_FN(80012F34, 4, scenes::game_stats_noop) {}

// A start (first flag) counts by player mode; otherwise the name-reset counter steps and the
// kind is counted. Without a valid game the counts wait in the trailer for the next session.
GUEST_FN(80012F38, 708, scenes::game_stats_play_begin) {
  const uint32_t start = c->r[3] & 0xFF, variant = c->r[4] & 0xFF, resumed = c->r[5] & 0xFF;
  const uint32_t block = in_play_scene() ? current_block() : 0;
  const uint32_t p = player_mode();
  if (start != 0) {
    bump(block != 0 ? block + sb::kStartCounts + 4 * p : stats(gs::kPendingStartCounts) + 4 * p);
    return;
  }
  const uint32_t counter = (R16(stats(gs::kResetCounter)) + 1u) & 0xFFFF;
  W16(stats(gs::kResetCounter), counter);
  const uint32_t limit = R16(scenes::kStatsResetLimit);
  if (limit != 0 && counter >= limit) {
    W16(stats(gs::kResetCounter), 0);
    pools::name_records_reset(c);
  }
  if (block != 0) {
    bump(block + sb::kKindCounts + (variant == 0 ? 4u : 8u));
    bump(block + sb::kPlayerCounts + 4 * p);
  } else if (resumed == 0) {
    bump(stats(gs::kPendingKindCounts) + (variant == 0 ? 4u : 8u));
  } else {
    bump(stats(gs::kPendingKindCounts));
    bump(stats(gs::kPendingKindCounts) + 4, 0xFFFFFFFFu);
  }
}

GUEST_FN(800131FC, 220, scenes::game_stats_count_b) {
  count_into(sb::kCountsB, sb::kCountsBStride, sb::kCountsBKinds, c->r[3]);
}

GUEST_FN(800132D8, 228, scenes::game_stats_count_event) {
  count_into(sb::kEventCounts, sb::kEventCountsStride, sb::kEventKinds, c->r[3] & 0xFF);
}

GUEST_FN(800133BC, 428, scenes::game_stats_session_begin) {
  const uint32_t block = current_block();
  if (block == 0) {
    GuestFrame fr(c, kMessageSize);
    const uint32_t text = fr.at(0);
    crt::format_into_buffer(c, text, scenes::kFmtStatsNoGame,
                            R32(flow::kGameRecord + gr::kSelectorB),
                            R32(flow::kGameRecord + gr::kSelectorA));
    flow::message_wait_paused(c, text);
    sys::debug_print_alt(c, scenes::kTextStatsNoSession);
    return;
  }
  const uint32_t p = player_mode();
  bump(block + sb::kPlayerCounts + 4 * p, p == 2 ? 2 : 1);
  bump(block + sb::kSessionCounts + 4 * p);
  for (uint32_t i = 0; i < 3; ++i) {
    bump(block + sb::kKindCounts + 4 * i, R32(stats(gs::kPendingKindCounts) + 4 * i));
    W32(stats(gs::kPendingKindCounts) + 4 * i, 0);
    bump(block + sb::kStartCounts + 4 * i, R32(stats(gs::kPendingStartCounts) + 4 * i));
    W32(stats(gs::kPendingStartCounts) + 4 * i, 0);
  }
}

// Both players: a player counts while in a state other than 0 and 3 (player 1 not while it
// carries the partner byte itself); a flagged player adds its sums.
GUEST_FN(80013568, 440, scenes::game_stats_frame_update) {
  const uint32_t block = current_block();
  if (block == 0) {
    sys::debug_print_alt(c, scenes::kTextStatsNoFrame);
    return;
  }
  const uint32_t p = player_mode();
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t pl = play::player(i);
    const int32_t state = RS32(pl + pr::kState);
    if (state == pr::kStateIdle || state == pr::kStateReady) continue;
    if (i == 1 && R8(pl + pr::kPartnerMode) == 1) continue;
    bump(block + sb::kActiveFrames + 4 * p);
    if (R8(pl + pr::kInSession) != 1) continue;
    bump(block + sb::kFlaggedFrames + 4 * p);
    const uint32_t sum = block + sb::kPlayerU32Sums + 8 * p;
    W64(sum, R64(sum) + R32(pl + scenes::stats_player_fields::kScoreSum));
    bump(block + sb::kPlayerU16Sums + 4 * p, R16(pl + scenes::stats_player_fields::kCountSum));
    add_f64(block + sb::kPlayerValuePairs + p * tp::kSize, double(RF32(pl + pr::kSessionTimer)));
  }
}

GUEST_FN(80013720, 48, scenes::game_stats_mark_open) {
  if (R8(scenes::kGameStatsOpenFlag) == 0) bump(stats(gs::kOpenCount));
  W8(scenes::kGameStatsOpenFlag, 1);
}

GUEST_FN(80013750, 48, scenes::game_stats_mark_closed) {
  if (R8(scenes::kGameStatsOpenFlag) == 1) bump(stats(gs::kOpenCount), 0xFFFFFFFFu);
  W8(scenes::kGameStatsOpenFlag, 0);
}

GUEST_FN(80013780, 212, scenes::game_stats_count_c) {
  count_into(sb::kCountsC, sb::kCountsCStride, sb::kCountsCKinds, c->r[3]);
}

GUEST_FN(80013854, 4, scenes::stats_empty_stub) {}
