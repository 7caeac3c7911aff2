// The end-of-play bonus: the evaluation that grades a player against the criteria table and
// pays the points of each grade, and the fifteen grader routines the table's entries name.
#include "game/pools/bonus_graders.h"

#include "game/behaviours/object_groups.h"
#include "game/draw2d/name_records.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/shared_utilities.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"

namespace {
namespace bc = pools::bonus_criterion;
namespace bk = pools::bonus_counters;
namespace pr = play::player_record;
namespace res = play::player_result;
namespace ss = play::session_state;

// a / b with both converted to single floats, divided in single precision.
float ratio(uint32_t a, uint32_t b) { return u32_to_float(a) / u32_to_float(b); }

struct Args {
  uint32_t player, stats, counters;
};
// A grader writes its grade to r3 as well, so the arguments have to be taken before that.
Args args(const Ctx* c) { return {uint8_t(c->r[3]), c->r[4], c->r[5]}; }

// Grade by three ascending thresholds of a count: 3, 2 or 1 from the highest reached, else 0.
uint32_t by_steps(uint32_t v, uint32_t first, uint32_t second, uint32_t third) {
  // Testing from the highest bound down gives the best grade reached, so the bounds must ascend:
  // with 4, 10 and 16 a count of 12 fails 16, passes 10 and gives 2.
  return v >= third ? 3 : v >= second ? 2 : v >= first ? 1 : 0;
}
}  // namespace

GUEST_FN(8001A80C, 412, pools::player_bonus_evaluate) {
  const uint32_t p = uint8_t(c->r[3]);
  if (p >= pr::kPlayerCount) return;
  // Both are cleared before the state tests, so a player turned away below is left with a count of
  // 0.
  W32(pools::kBonusEvalWord, 0);
  W8(pools::kBonusCriteriaMet + p, 0);
  const uint32_t rec = play::player(p);
  const int32_t state = RS32(rec + pr::kState);
  if (state != pr::kStateInPlay && state != pr::kStateDown && R8(rec + pr::kGameOver) == 0) return;
  if (p == 1 && R8(play::player(0) + pr::kPartnerMode) != 0) return;
  // The graders read a frame copy, so the record's own kResult words are not the ones handed to
  // the call below.
  GuestFrame fr(c, res::kSize);
  const uint32_t stats = fr.at(0);
  for (uint32_t k = 0; k < res::kSize; k += 4) W32(stats + k, R32(rec + pr::kResult + k));
  draw2d::texture_panel_record_copy(c, stats, rec + pr::kResultGame);
  for (uint32_t k = 0; k < pools::kBonusCriteriaCount; ++k) {
    const uint32_t entry = pools::kBonusCriteriaTable + bc::kSize * k;
    const uint32_t grader = R32(entry + bc::kGrader);
    if (grader == 0) continue;
    const uint32_t g = call<uint32_t>(c, grader, p, stats, rec + pr::kStats) & 0xFF;
    // Only grades 1 to 3 have points; a larger answer of a table routine pays nothing.
    if (g != 0 && g <= pools::kBonusGradeMax) {
      // The base stands for grade 0, so grade 1 is at 0x64 and grade 3 at 0x6C. The sign picks the
      // call below, and a deduction is passed as a positive amount.
      const int32_t points = RS32(entry + bc::kGradePoints + 4 * g);
      if (points > 0)
        play::player_add_score(c, p, points, 0);
      else if (points < 0)
        play::player_deduct_score(c, p, -points, 0);
    }
    // Any grade other than 0 counts as met, even one too large to be paid; the cap holds the byte
    // at 17.
    if (g != 0 && R8(pools::kBonusCriteriaMet + p) != pools::kBonusCriteriaCount)
      W8(pools::kBonusCriteriaMet + p, R8(pools::kBonusCriteriaMet + p) + 1);
    // A grade of 0 is stored too and replaces an older one, while a criterion without a grader was
    // skipped above and keeps its byte.
    W8(rec + pr::kResult + res::kGrades + k, g);
    irq_check(c);
  }
}

GUEST_FN(8001A9A8, 204, pools::bonus_grader_1) {
  const Args a = args(c);
  const uint32_t ss_rec = R32(play::kSessionState);
  const uint32_t hits = R16(a.stats + res::kCount20);
  const uint32_t total = ss_rec != 0 ? R16(ss_rec + ss::kSpawnTotal) : 0;
  // Equality is tested first, so 0 hits of a total of 0 give grade 3 without a division.
  if (hits == total) {
    c->r[3] = 3;
    return;
  }
  const double r = double(ratio(hits, total));
  c->r[3] = r >= RF64(pools::kImgGrade1Second) ? 2 : r >= RF64(pools::kImgGrade1First) ? 1 : 0;
}

GUEST_FN(8001AA74, 84, pools::bonus_grader_2) {
  c->r[3] = by_steps(R16(args(c).stats + res::kCount2C), 4, 10, 16);
}

GUEST_FN(8001AAC8, 88, pools::bonus_grader_3) {
  const uint32_t k = args(c).counters;
  // The grades rest on different counters: 20 hits on kind 5 give 3 whatever the rest, while grade
  // 1 adds up kinds 7, 2 and 3, as in 20 + 20 + 10.
  if (R16(k + bk::kPooledKind5Hits) >= 20)
    c->r[3] = 3;
  else if (R16(k + bk::kPooledKind4Hits) >= 45)
    c->r[3] = 2;
  else
    c->r[3] = R16(k + bk::kPooledKind7Hits) + R16(k + bk::kPooledKind2Hits) +
                          R16(k + bk::kPooledKind3Hits) >=
                      50
                  ? 1
                  : 0;
}

GUEST_FN(8001AB20, 88, pools::bonus_grader_4) {
  const uint32_t k = args(c).counters;
  // Any counted hit fixes the grade at 1 and, failing that, any state 9 hit at 2, so grade 3 needs
  // both at zero and 10 plain hits.
  if (R16(k + bk::kPooledCounted) != 0)
    c->r[3] = 1;
  else if (R16(k + bk::kPooledState9) != 0)
    c->r[3] = 2;
  else
    c->r[3] = R16(k + bk::kPooledPlain) + R16(k + bk::kPooledCounted) >= 10 ? 3 : 0;
}

GUEST_FN(8001AB78, 192, pools::bonus_grader_5) {
  const Args a = args(c);
  const uint32_t ss_rec = R32(play::kSessionState);
  const uint32_t total = ss_rec != 0 ? R16(ss_rec + ss::kSpawnResult3) : 0;
  // Leaving here keeps the ratio below from dividing by zero.
  if (total == 0) {
    c->r[3] = 0;
    return;
  }
  // Tested from grade 1 up: a ratio at the first bound is grade 1 whatever else it passes.
  const float r = ratio(R8(a.counters + bk::kSpacedHits), total);
  if (r >= K(pools::kImgGrade5First))
    c->r[3] = 1;
  else if (r >= K(pools::kImgGrade5Second))
    c->r[3] = 2;
  else
    c->r[3] = r == K(pools::kImgGradeWhole) && R8(a.counters + bk::kHurtByPooled) == 0 ? 3 : 0;
}

GUEST_FN(8001AC38, 84, pools::bonus_grader_6) {
  c->r[3] = by_steps(R16(args(c).counters + bk::kSwept), 5, 10, 15);
}

GUEST_FN(8001AC8C, 260, pools::bonus_grader_7) {
  const Args a = args(c);
  const float acc = pools::candidate_record_total(c, a.stats, 1u);
  const uint32_t hits = R16(a.stats + res::kCount20), shots = R32(a.stats + res::kShots);
  if (hits == 0 || shots < 50) {
    c->r[3] = 0;
    return;
  }
  // Shots per hit, so lower is better: 60 shots for 20 hits give 3.0. A grade needs both its ratio
  // and its acc bound, and missing either falls through to the next lower grade.
  const float r = ratio(shots, hits);
  if (r < K(pools::kImgGrade7RatioThird) && acc >= K(pools::kImgGrade7AccThird))
    c->r[3] = 3;
  else if (r < K(pools::kImgGrade7RatioSecond) && acc >= K(pools::kImgGrade7AccSecond))
    c->r[3] = 2;
  else if (r < K(pools::kImgGrade7RatioFirst) && acc >= K(pools::kImgGrade7AccFirst))
    c->r[3] = 1;
  else
    c->r[3] = 0;
}

GUEST_FN(8001AD90, 188, pools::bonus_grader_8) {
  const Args a = args(c);
  const uint32_t n = R16(a.stats + res::kChains);
  // With no chains this quotient means nothing, but each grade demands at least 20 chains before
  // looking at it. The count also limits the grade: 40 chains reach 2 at most.
  const float r = ratio(R32(a.stats + res::kChainHits), n);
  if (n >= 50 && r >= K(pools::kImgGrade8Third))
    c->r[3] = 3;
  else if (n >= 35 && r >= K(pools::kImgGrade8Second))
    c->r[3] = 2;
  else if (n >= 20 && r >= K(pools::kImgGrade8First))
    c->r[3] = 1;
  else
    c->r[3] = 0;
}

GUEST_FN(8001AE4C, 72, pools::bonus_grader_9) {
  const uint32_t v = R16(args(c).counters + bk::kEmptyCounted);
  // The order of the tests matters: 0 gives 3, 90 and more give 1, 60 to 89 give 2, and 1 to 59
  // give 0.
  c->r[3] = v == 0 ? 3 : v >= 90 ? 1 : v >= 60 ? 2 : 0;
}

GUEST_FN(8001AE94, 68, pools::bonus_grader_10) {
  c->r[3] = by_steps(R32(args(c).stats + res::kGroupHits), 40, 70, 100);
}

GUEST_FN(8001AED8, 84, pools::bonus_grader_11) {
  const uint32_t k = args(c).counters;
  const uint32_t manager = R32(behaviours::kObjectGroupManager);
  // Once the manager's count reaches 25, 40 hits on category 28 give 3, no hits on either category
  // give 2, and 1 to 39 hits on category 28 give 0.
  if (manager == 0 || R8(manager + behaviours::object_group_manager::kCategory28Count) < 25)
    c->r[3] = 0;
  else if (R16(k + bk::kGroupCategory28Hits) >= 40)
    c->r[3] = 3;
  else
    c->r[3] =
        R16(k + bk::kGroupCategory23Hits) == 0 && R16(k + bk::kGroupCategory28Hits) == 0 ? 2 : 0;
}

GUEST_FN(8001AF2C, 180, pools::bonus_grader_12) {
  const Args a = args(c);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < 8; ++i) sum += R8(a.counters + bk::kHitsByKind + i);
  const float s = float(sum);
  if (s == K(pools::kImgGradeWhole))
    c->r[3] = 3;
  else if (R16(a.stats + res::kContinues) == 0)
    c->r[3] = 2;
  else if (a.player < pr::kPlayerCount &&
           RF32(play::player(a.player) + pr::kSessionTimer) / s < K(pools::kImgGrade12First))
    c->r[3] = 1;
  else
    c->r[3] = 0;
}

GUEST_FN(8001AFE0, 64, pools::bonus_grader_13) {
  const uint32_t p = args(c).player;
  c->r[3] = p < pr::kPlayerCount && R8(play::player(p) + pr::kLives) == 1 ? 2 : 0;
}

GUEST_FN(8001B020, 108, pools::bonus_grader_14) {
  const uint32_t k = args(c).counters;
  uint32_t sum = 0, set = 0;
  for (uint32_t i = 0; i < 9; ++i) {
    const uint32_t e = R16(k + bk::kShotsByKind + 2 * i);
    // Kind 1 is left out of the sum but still counts as a kind used: shots of kind 1 alone give
    // sum 0 and grade 3, while shots of kinds 0 to 3 give set 4 and grade 2.
    if (i != 1) sum += e;
    if (e != 0) ++set;
  }
  c->r[3] = sum == 0 ? 3 : set >= 4 ? 2 : 0;
}

GUEST_FN(8001B08C, 56, pools::bonus_grader_15) {
  const Args a = args(c);
  const uint32_t ss_rec = R32(play::kSessionState);
  const uint32_t want = ss_rec != 0 ? R8(ss_rec + ss::kPropEvents) : 0;
  // A want of 0 gives grade 0 even when the player's count is 0 as well.
  c->r[3] = want != 0 && R16(a.stats + res::kCount24) == want ? 1 : 0;
}
