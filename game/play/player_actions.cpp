// The player module's actions and tallies: closing a combo, a pending bonus and a hit chain; the
// per-frame shot actions; awards and bonus events; the announcer's start and its two workers,
// which run on job threads and play their cues one after another as each finishes sounding.
#include "game/play/player_actions.h"

#include <algorithm>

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
#include "game/math/vector_ops.h"
#include "game/play/awards.h"
#include "game/play/hud_slots.h"
#include "game/play/hud_update.h"
#include "game/play/player_events.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/text/popups.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace play;

namespace {
namespace pr = player_record;
namespace res = player_result;

namespace cand = pools::candidate_entry;
// A combo of this many is called out at its end; a chain of kChainCounted hits is counted and
// shown, one of kChainAnnounced called out.
constexpr uint32_t kComboAnnounced = 10, kChainCounted = 3, kChainAnnounced = 11;
// Each pending bonus item is worth this times min(item / 4 + 1, the combo multiplier's cap).
constexpr int32_t kBonusItemPoints = 400;
// These are guest addresses inside the main camera record, not values, so each use reads the
// camera as it stands at that moment.
constexpr uint32_t kCamera = math::kMainCamera + math::camera_record::kPosition;
constexpr uint32_t kCameraAxisZ = math::kMainCamera + math::camera_record::kAxisZ;
constexpr uint32_t kScreenToWorld = math::kMainCamera + math::camera_record::kScreenToWorld;

// There is no range check here: the caller must keep i below pools::kCandidateCount, the size of
// the shared list that the picks overwrite.
uint32_t candidate(uint32_t i) { return pools::kCandidateList + cand::kSize * i; }
// Moves the 32 raw bits without going through a float register, so the stored pattern is exactly
// that of the source.
void copy_f32(uint32_t to, uint32_t from) { W32(to, R32(from)); }
// The counter is 16 bits wide and wraps from 65535 to 0.
void add16(uint32_t rec, uint32_t offset) { W16(rec + offset, uint16_t(R16(rec + offset) + 1)); }
// The cursor's screen point at the shot depth, taken into the world.
void cursor_point(Ctx* c, uint32_t p, float x, float y) {
  WF32(p, x);
  WF32(p + 4, y);
  copy_f32(p + 8, kImgCursorDepth);
  // The projection works in place: p is both the screen point and the result, so p must have room
  // for three floats and the screen values are gone afterwards.
  math::mtx44_project_point(c, p, p, kScreenToWorld);
}
bool acting(uint32_t rec) {
  const int32_t s = RS32(rec + pr::kState);
  return s == pr::kStateInPlay || s == pr::kStateReady;
}
// True only for player 1, whose own record says that the tallies are kept on player 0. The player
// number must already be checked to be 0 or 1, since it selects a record.
bool plays_on_player_0(uint32_t player) {
  return player != 0 && R8(play::player(player) + pr::kPartnerMode) != 0;
}

// Stores the two values for the worker (also when the start is refused: a running worker reads
// them afresh); true when no announcer is running.
bool announce_claim(Ctx* c, uint32_t value, uint32_t cue) {
  W32(kAnnounceValue, value);
  W32(kAnnounceCue, cue);
  // The job word is the lock between the starters and the workers: announce_run sets it, and each
  // worker clears it as its last act.
  if (R32(kAnnounceJob) == 0) return true;
  sys::debug_print(c, kAnnounceBusyFormat);
  return false;
}
// announce_job stays 0 when no job slot is free, so a later start tries again.
void announce_run(Ctx* c, uint32_t tag, uint32_t routine) {
  W32(kAnnounceJob, sys::job_start(c, tag, routine));
}
// The value and closing cue are stored before the job starts, so the worker finds them in place
// from its first read.
void announce_number(Ctx* c, uint32_t value, uint32_t closing) {
  if (announce_claim(c, value, closing))
    announce_run(c, kAnnouncerTag, uint32_t(player_job_worker));
}

// ---- The workers' steps -------------------------------------------------------------------------

bool play_cue(Ctx* c, uint32_t cue) { return sound::sound_play_cue_b(c, kPlayerCueBank, cue) != 0; }
// Reads the cue only when it is due, so a start that was refused while the number was being spoken
// still changes the closing cue.
void play_closing(Ctx* c) { sound::sound_play_cue_b(c, kPlayerCueBank, R32(kAnnounceCue)); }

// Waits frame by frame until the completion ring gives the word v; words before it are dropped.
void wait_completion(Ctx* c, uint32_t word, uint32_t v) {
  // The loop has no time limit and ends only when the ring gives v. The callers therefore come
  // here only after play_cue reported that the sound started.
  for (;;) {
    sys::wait_idle_frames(c, 1);
    if (sound::sound_table_op_c(c, word) == 0 && R32(word) == v) return;
  }
}

// Empties the completion ring of the sounds that ended before the announcement; false when it
// gave words 501 times without running empty.
bool drain_completions(Ctx* c, uint32_t word) {
  for (uint32_t pops = 0;; ++pops) {
    // Tested before the pop, so the ring is read for pops 0 to 500 and the routine gives up on the
    // next round. A caller that gets false makes no announcement.
    if (pops > 500) return false;
    if (sound::sound_table_op_c(c, word) == -1) return true;
    irq_check(c);
  }
}

// Tens cue, then the units cue unless the number (read again) is a whole ten, then the closing
// cue.
void call_tens(Ctx* c, uint32_t word, uint32_t tens_index) {
  // tens_index counts from twenty: 47 arrives here as index 2 and plays cue 751, then cue 736 for
  // the 7, then the closing cue. A cue that does not start ends the call-out without a closing
  // cue.
  if (!play_cue(c, kCueTensBase + tens_index)) return;
  wait_completion(c, word, kCompletionNumber);
  const int32_t m = RS32(kAnnounceValue);
  if (m % 10 == 0) {
    play_closing(c);
    return;
  }
  if (!play_cue(c, kCueNumberBase + uint32_t(m % 10))) return;
  wait_completion(c, word, kCompletionNumber);
  play_closing(c);
}

// The number is spoken as one word, so n has to be below 20: 12 plays cue 741 and then the closing
// cue.
void call_units(Ctx* c, uint32_t word, uint32_t n) {
  if (!play_cue(c, kCueNumberBase + n)) return;
  wait_completion(c, word, kCompletionNumber);
  play_closing(c);
}

// Splits the number into hundreds, tens and units and waits for each word to finish before
// starting the next. For 347 the cues are 732 (three), 757 (hundreds), 751 (forty), 736 (seven)
// and the closing cue.
void call_number(Ctx* c, uint32_t word) {
  const int32_t n = RS32(kAnnounceValue);
  if (n >= 100) {
    if (!play_cue(c, kCueNumberBase + uint32_t(n) / 100)) return;
    wait_completion(c, word, kCompletionNumber);
    if (!play_cue(c, kCueHundreds)) return;
    wait_completion(c, word, kCompletionNumber);
    // Read again after two waits: a refused start may have stored another number meanwhile, and
    // the rest of the call-out then follows the new one.
    const uint32_t r = R32(kAnnounceValue) % 100;
    if (r < 20) {
      call_units(c, word, r);
      return;
    }
    // The remainder is 20 to 99 here, so the index is 0 to 7: a remainder of 47 gives 27 / 10 = 2.
    if (!play_cue(c, kCueTensBase + (r - 20) / 10)) return;
    wait_completion(c, word, kCompletionNumber);
    const uint32_t m = R32(kAnnounceValue);
    if (m % 10 == 0) {
      play_closing(c);
      return;
    }
    // Only the last digit is wanted: for 347, 347 % 100 is 47 and 47 % 10 is 7. A zero digit has
    // already left through the whole-ten test above.
    if (!play_cue(c, kCueNumberBase + (m % 100) % 10)) return;
    wait_completion(c, word, kCompletionNumber);
    play_closing(c);
    return;
  }
  if (n >= 20) {
    // n is 20 to 99 here, which keeps the tens index within 0 to 7.
    call_tens(c, word, uint32_t(n - 20) / 10);
    return;
  }
  call_units(c, word, uint32_t(n));
}
}  // namespace

// Closes the combo on the record that holds it: the state is checked on the caller's own record,
// and only then does player 1 of a partner game switch to player 0. The count goes back to zero
// whether or not it was called out.
GUEST_FN(8008A35C, 248, play::player_combo_end) {
  const uint32_t player = c->r[3];
  const bool announce = int8_t(c->r[4]) != 0;
  if (player > 1) return;
  uint32_t rec = play::player(player);
  if (!acting(rec)) return;
  if (plays_on_player_0(player)) rec = play::player(0);
  const uint32_t combo = R16(rec + pr::kCombo);
  // The best combo only ever rises here; an equal or smaller combo leaves it alone.
  if (R16(rec + pr::kResult + res::kBestCombo) < combo)
    W16(rec + pr::kResult + res::kBestCombo, uint16_t(combo));
  if (announce && combo >= kComboAnnounced) announce_number(c, combo, kCueComboClosing);
  W16(rec + pr::kCombo, 0);
}

// Converts the pending items into points in steps of four: items 0 to 3 count once, 4 to 7 twice,
// and so on up to the cap. Ten items give 4 x 1 + 4 x 2 + 2 x 3 = 18 shares, or 7200 points, if
// the cap is at least 3.
GUEST_FN(8008A454, 208, play::player_bonus_pay) {
  uint32_t player = c->r[3];
  if (player > 1) return;
  uint32_t rec = play::player(player);
  if (!acting(rec)) return;
  if (plays_on_player_0(player)) {
    // Both the number and the record must change together, because the score is added by player
    // number while the count is cleared through the record.
    player = 0;
    rec = play::player(0);
  }
  int32_t points = 0;
  const uint32_t count = R8(rec + pr::kComboAux);
  for (uint32_t i = 0; i < count; ++i)
    points += kBonusItemPoints * int32_t(std::min<uint32_t>(i / 4 + 1, kComboMultiplierMax));
  player_add_score(c, player, points, 0);
  // Cleared after paying, so the same items are not paid again by the next call.
  W8(rec + pr::kComboAux, 0);
}

// Ends the sound that player_actions_update started. Zeroing the voice byte is what lets a later
// held shot start it again; with the byte already zero nothing is stopped.
GUEST_FN(8008A524, 96, play::player_sounds_stop) {
  const uint32_t player = c->r[3];
  if (player > 1) return;
  const uint32_t voice = kPlayerCueVoice + player;
  if (R8(voice) == 0) return;
  sound::sound_stop(c, R8(voice));
  W8(voice, 0);
}

// Runs one player's frame in a fixed order: the side statistic, the timed event, the HUD update
// that turns input into action bits, the shot counters, then one call for each kind of action
// whose bit is set. The early returns matter: catching the event or having no action bit leaves
// the shot counters alone.
GUEST_FN(8008A584, 1280, play::player_actions_update) {
  const uint32_t player = c->r[3], cursor = c->r[5];
  const uint8_t input = uint8_t(c->r[4]);
  if (R32(flow::kSharedResourcesBusy) != 0 || player > 1) return;
  const uint32_t rec = play::player(player);
  const float cx = RF32(cursor), cy = RF32(cursor + 4);

  // Frames with the cursor on the other player's half of the screen.
  if (R8(rec + pr::kPartnerMode) == 0 && RS32(play::player(0) + pr::kState) == pr::kStateInPlay &&
      RS32(play::player(1) + pr::kState) == pr::kStateInPlay) {
    const float width = RF32(flow::kViewWidth);
    const bool other = player == 0 ? cx > K(kImgSideLeft) * width : cx < K(kImgSideRight) * width;
    if (other) add16(rec, pr::kStatOtherSide);
  }

  // A cursor that catches the timed event's box takes the frame.
  namespace te = timed_event_record;
  // The cursor is cut to whole pixels toward zero before the test, and both box edges count: a box
  // at x = 100 is hit from 100 to 185.
  const int32_t x = fctiwz(c, cx), y = fctiwz(c, cy);
  const int32_t bx = RS32(kTimedEventRecord + te::kBoxX), by = RS32(kTimedEventRecord + te::kBoxY);
  if (RS32(kTimedEventRecord + te::kPhase) == te::kPhaseWaiting && x >= bx &&
      x <= bx + te::kBoxSize && y >= by && y <= by + te::kBoxSize) {
    sound::sound_play_cue(c, kPlayerCueBank, kCueTimedEventCaught);
    // Leaving the waiting phase at once means that the other player's update can no longer catch
    // the same event.
    W32(kTimedEventRecord + te::kPhase, uint32_t(te::kPhaseCaught));
    copy_f32(kTimedEventRecord + te::kTimer, kImgTimedEventCaught);
    W8(kTimedEventRecord + te::kSide, player == 0 ? 1 : 0);
    // Returning here skips the HUD update too, so the input of this frame fires nothing.
    return;
  }

  const uint32_t bits = hud_player_update(c, rec + pr::kHud, input, player);
  if ((bits & kActionAny) == 0) {
    if (bits & kActionEmptyCounted) {
      W8(rec + pr::kCount80, uint8_t(R8(rec + pr::kCount80) + 1));
      add16(rec, pr::kStatEmptyCounted);
    }
    if (R8(rec + pr::kCount80) == 1) sound::sound_play_cue(c, kPlayerCueBank, kCueFirstEmptyShot);
    return;
  }

  // Shot statistics: in partner mode player 1's shots count on player 0's record.
  const uint32_t counting =
      (player == 1 && R8(rec + pr::kPartnerMode) == 1) ? play::player(0) : rec;
  W32(counting + pr::kResult + res::kShots, R32(counting + pr::kResult + res::kShots) + 1);
  const uint32_t hud_kind = R32(rec + pr::kHud + hud_element::kKind);
  // The bound protects the record: the counters form an array of 16-bit values indexed by kind,
  // and a larger kind would write past it.
  if (hud_kind < pr::kStatShotKinds) add16(counting, pr::kStatShotsByKind + 2 * hud_kind);

  // Starts at 1 and can only be lowered. The results are combined with a bitwise and, so just bit
  // 0 of each counts: a result of 1 keeps it, 0 or 2 clears it.
  uint8_t ok = 1;
  const uint32_t anchor = rec + pr::kHudAnchor;
  if (bits & (kActionBehaviourA | kActionBehaviourB)) {
    GuestFrame frame(c, 16);
    const uint32_t p = frame.at();
    cursor_point(c, p, cx, cy);
    // When the pick finds something, its point replaces the unprojected cursor, so the behaviours
    // aim at the target; otherwise they go toward the cursor point. Both kinds may spawn in one
    // frame and then share this point.
    if (pools::candidate_position_pick(c, anchor, p, 0xFF, uint16_t(kActionBehaviourA)) != 0)
      mem_copy(p, pools::kCandidateList + cand::kPoint, 12);
    const uint32_t block = R32(pools::kBehaviourBlock);
    if (bits & kActionBehaviourA)
      pools::behaviour_spawn(c, R32(block + pools::behaviour_block::kMeshes + 4 * kBehaviourMeshA),
                             kBehaviourKindA, anchor, p, 0, kShotBehaviourRoutine, player);
    if (bits & kActionBehaviourB)
      pools::behaviour_spawn(c, R32(block + pools::behaviour_block::kMeshes + 4 * kBehaviourMeshB),
                             kBehaviourKindB, anchor, p, 0, kShotBehaviourRoutine, player);
  }
  if (bits & kActionResolve) ok &= uint8_t(player_shot_resolve(c, player, cursor, 1, 1, bits));
  if (bits & kActionHeldSound) {
    ok = 0;
    const uint32_t voice = kPlayerCueVoice + player;
    // The sound starts only while the voice byte is zero, so holding the input does not start a
    // new one each frame. The particle burst below has no such test and is spawned on each held
    // frame.
    if (R8(voice) == 0) W8(voice, uint8_t(sound::sound_play_cue(c, kPlayerCueBank, kCueHeldSound)));
    effects::particle_spawn_player_burst(c, cursor, player);
  }
  if (bits & kActionSpread) ok &= uint8_t(player_shot_spread(c, player, cursor));
  if (bits & kActionMultiA) ok &= uint8_t(player_shot_multi(c, player, cursor, uint16_t(bits)));
  if (bits & kActionMultiB) ok &= uint8_t(player_shot_multi(c, player, cursor, uint16_t(bits)));
  if (R32(rec + pr::kHud + hud_element::kShown) == 0)
    copy_f32(effects::kStatusDisplayRecord + effects::status_display_player::kSize * player +
                 effects::status_display_player::kCycleTime,
             kImgTimerFloor);
  // Reached with ok still 1 only if no held sound was active and each shot routine that ran
  // returned a value with bit 0 set.
  if (ok != 0)
    W32(rec + pr::kResult + res::kCleanShots, R32(rec + pr::kResult + res::kCleanShots) + 1);
}

// Widens a single shot to its surroundings: resolves the target under the cursor, picks again
// around that target's point, merges the target into the new list and hands the whole list to the
// event hub once.
GUEST_FN(8008AA84, 524, play::player_shot_multi) {
  const uint32_t player = c->r[3], cursor = c->r[4];
  const uint16_t bits = uint16_t(c->r[5]);
  if (player > 1) {
    c->r[3] = 0;
    return;
  }
  const uint32_t anchor = play::player(player) + pr::kHudAnchor;
  GuestFrame frame(c, cand::kSize);
  const uint32_t shot = frame.at();
  // Called without mark and apply: the only purpose is to leave the chosen target in the first
  // record of the candidate list.
  player_shot_resolve(c, player, cursor, 0, 0, bits);
  // The copy is needed because the next pick writes over the shared list.
  mem_copy(shot, pools::kCandidateList, cand::kSize);
  const uint32_t shot_at = shot + cand::kPoint;
  int32_t n = pools::candidate_position_pick(c, anchor, shot_at, 38, bits);
  const int32_t kind = RS32(shot + cand::kSourceKind);
  if (n <= 0) {
    // Nothing was found around the target, so the list is reduced to the shot's own record and the
    // hub still gets one candidate.
    mem_copy(pools::kCandidateList, shot, cand::kSize);
    n = 1;
  } else if (kind != cand::kSourceNone && kind != cand::kSourceProp) {
    // Looks for the target among the new picks so that it is not listed twice. Kind and index must
    // both match, since an index belongs to its kind. With 5 picks and a match at 2, record 2 is
    // overwritten and n stays 5; without a match the target becomes record 5 and n becomes 6.
    int32_t at = n;
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t r = candidate(uint32_t(i));
      if (RS32(r + cand::kSourceKind) == kind &&
          R32(r + cand::kIndex) == R32(shot + cand::kIndex)) {
        at = i;
        break;
      }
    }
    // A full list has no record n: the shot's own candidate takes the last one.
    if (at == n && uint32_t(n) >= pools::kCandidateCount) at = n - 1;
    mem_copy(candidate(uint32_t(at)), shot, cand::kSize);
    if (at == n) ++n;
  }
  const int32_t r = player_event_hub(c, player, n, 1);
  // The effect bits differ by player: e | 2 is 11 for player 0 and 19 for player 1, and e | 36 is
  // 45 and 53.
  const uint32_t e = player == 0 ? 9 : 17;
  if (bits & kActionMultiA) {
    effects::mesh_effect_spawn_scattered(c, 2, anchor, shot_at, 8, e | 2);
    effects::mesh_effect_spawn(c, 1, anchor, shot_at, 8, e | 36);
  }
  if (bits & kActionMultiB) effects::mesh_effect_spawn_scattered(c, 4, anchor, shot_at, 8, e | 2);
  // Written last because r3 is also the register that the effect calls may use; the hub's result
  // waits in r until then.
  c->r[3] = uint32_t(r);
}

// Finds one target and leaves it in the first candidate record. A pooled object or behaviour wins
// outright, an item or group is kept as second choice, and anything else, or a miss, becomes the
// fallback. Callers may use that record themselves or let apply pass it to the event hub.
GUEST_FN(8008AC90, 664, play::player_shot_resolve) {
  const uint32_t player = c->r[3], cursor = c->r[4];
  const bool mark = uint8_t(c->r[5]) != 0, apply = uint8_t(c->r[6]) != 0;
  const uint16_t bits = uint16_t(c->r[7]);
  if (player > 1 || !acting(play::player(player))) {
    c->r[3] = 0;
    return;
  }
  const uint32_t rec = play::player(player);
  GuestFrame frame(c, 16 + 2 * cand::kSize);
  const uint32_t p = frame.at(0), fallback = frame.at(16), kept = frame.at(16 + cand::kSize);
  // Zeroed first, so that a miss hands on a record in which only the kind and the point are filled
  // in.
  mem_fill(fallback, 0, cand::kSize);
  bool found = false, have_kept = false;
  float sx = 0, sy = 0, kept_x = 0, kept_y = 0;
  // The offset table has one entry.
  {
    const float scale = RF32(rec + pr::kTimer8C);
    // The table holds the y offset first and the x offset second, and both grow with the record's
    // timer value; at zero the pick is exactly at the cursor.
    sx = RF32(cursor) + RF32(kShotOffsetTable + 4) * scale;
    sy = RF32(cursor + 4) + RF32(kShotOffsetTable) * scale;
    cursor_point(c, p, sx, sy);
    const int32_t n = pools::candidate_position_pick(c, kCamera, p, 0xFF, bits);
    const int32_t kind = RS32(pools::kCandidateList + cand::kSourceKind);
    // The miss is tested before the kind, since the first record says nothing about this pick when
    // no candidate was found.
    if (n == 0) {
      W32(fallback + cand::kSourceKind, uint32_t(cand::kSourceNone));
      mem_copy(fallback + cand::kPoint, p, 12);
    } else if (kind == cand::kSourcePooled || kind == cand::kSourceBehaviour) {
      found = true;
    } else if (kind == cand::kSourceItem || kind == cand::kSourceGroup) {
      if (!have_kept) {
        have_kept = true;
        mem_copy(kept, pools::kCandidateList, cand::kSize);
        kept_x = sx;
        kept_y = sy;
      }
    } else {
      mem_copy(fallback, pools::kCandidateList, cand::kSize);
    }
  }
  if (!found) {
    // The mark must match the target: a kept item or group uses the offset point it was found at,
    // while the fallback uses the plain cursor.
    sx = have_kept ? kept_x : RF32(cursor);
    sy = have_kept ? kept_y : RF32(cursor + 4);
    // Puts the choice back into the first record, where both the event hub and player_shot_multi
    // read it. When found is set the pick has already left it there.
    mem_copy(pools::kCandidateList, have_kept ? kept : fallback, cand::kSize);
  }
  if (mark) draw2d::overlay_list_add(c, fctiwz(c, sx), fctiwz(c, sy), 0);
  c->r[3] = apply ? uint32_t(player_event_hub(c, player, 1, 1)) : 0u;
}

// Makes one pick at the cursor and six in random directions around the aim line, keeps the first
// candidate of each, drops repeats of the same pooled object, and reports the rest to the event
// hub as a single shot.
GUEST_FN(8008AF28, 812, play::player_shot_spread) {
  const uint32_t player = c->r[3], cursor = c->r[4];
  if (player > 1) {
    c->r[3] = 0;
    return;
  }
  constexpr uint32_t kPasses = 7, kSeen = 8;
  // Laid out as two 32-byte seen lists, three 16-byte vectors, a 64-byte matrix and seven
  // candidate records: p is at 64, d at 80, q at 96, m at 112 and kept at 176.
  GuestFrame frame(c, 2 * 4 * kSeen + 3 * 16 + 64 + kPasses * cand::kSize);
  const uint32_t seen_hit = frame.at(0), seen_group = frame.at(4 * kSeen);
  const uint32_t p = frame.at(8 * kSeen), d = p + 16, q = d + 16, m = q + 16;
  const uint32_t kept = m + 64;
  // Filling with 0xFF makes each word 0xFFFFFFFF, which first_time takes as a free place; both
  // lists need it before the first pass.
  crt::memset(c, seen_hit, 0xFF, 4 * kSeen);
  crt::memset(c, seen_group, 0xFF, 4 * kSeen);
  cursor_point(c, p, RF32(cursor), RF32(cursor + 4));
  // The aim direction runs from the camera to the cursor point. The matrix m turns the reference
  // direction onto it, so random directions made around the reference end up around the aim line.
  math::vec3_sub(c, d, p, kCamera);
  math::vec3_normalize(c, d);
  math::mtx44_turn_toward(c, m, 0, kSpreadReference, d, 1);

  // Takes the index into a seen list unless it is there already.
  auto first_time = [](uint32_t list, uint32_t index) {
    // Entries fill from the front, so the first free word ends the search. Seven passes add at
    // most seven entries to a list of eight, so a free place remains.
    for (uint32_t i = 0; i < kSeen; ++i) {
      const uint32_t w = R32(list + 4 * i);
      if (w == index) return false;
      if (w == 0xFFFFFFFFu) {
        W32(list + 4 * i, index);
        return true;
      }
    }
    return true;
  };
  // Sums up what was hit: -1 for neither pooled object nor marked group, 0 for at least one of
  // these, 1 once a hurting object was hit. The value 1 stays, because the other cases change only
  // -1.
  int32_t flag = -1;
  uint32_t count = 0;
  for (uint32_t pass = 0; pass < kPasses; ++pass) {
    uint32_t at = p;
    if (pass != 0) {
      // The random direction is turned, stretched to the spread distance and moved to the camera,
      // in that order; moving it first would make the turn and the stretch act on the camera
      // position too.
      math::vec3_random_direction(c, q, K(kImgSpreadCone));
      math::mtx44_transform_point(c, q, q, m);
      math::vec3_scale(c, q, q, K(kImgSpreadDistance));
      math::vec3_add(c, q, q, kCamera);
      at = q;
    }
    if (pools::candidate_position_pick(c, kCamera, at, 0xFF, uint16_t(kActionSpread)) != 0) {
      const uint32_t first = pools::kCandidateList;
      const uint32_t index = R32(first + cand::kIndex);
      bool take = true;
      switch (RS32(first + cand::kSourceKind)) {
        case cand::kSourcePooled:
          if (flag == -1) flag = 0;
          take = first_time(seen_hit, index);
          break;
        case cand::kSourcePooledHurting:
          // Set before the repeat test, so a hurting hit counts even when its index is already
          // listed. Both pooled kinds share one seen list.
          flag = 1;
          take = first_time(seen_hit, index);
          break;
        case cand::kSourceGroup: {
          const uint32_t groups =
              R32(R32(behaviours::kObjectGroupManager) + behaviours::object_group_manager::kGroups);
          // Only groups with a non-zero word here affect the flag and are checked for repeats;
          // other groups are taken each time a pick meets them.
          if (R32(R32(groups + 4 * index) + behaviours::object_group::kWord44) != 0) {
            if (flag == -1) flag = 0;
            take = first_time(seen_group, index);
          }
          break;
        }
        default:
          break;
      }
      if (take) {
        // Kept aside because the next pick overwrites the shared list.
        mem_copy(kept + cand::kSize * count, first, cand::kSize);
        ++count;
      }
    }
    irq_check(c);
  }
  draw2d::overlay_list_add(c, fctiwz(c, RF32(cursor)), fctiwz(c, RF32(cursor + 4)), 0);
  // The hub reads the shared list, so the collected records go back there first. With no hits the
  // copy is empty and the hub is still called with a count of 0.
  sys::memcpy_flush(c, pools::kCandidateList, kept, count * cand::kSize);
  c->r[3] = uint32_t(player_event_hub(c, player, int32_t(count), int8_t(flag)));
}

// Counts the award, plays the common cue, then lets an image table choose the case for the kind.
// The cases fill in a label, and the popup at the end shows it at the given point.
GUEST_FN(8008B254, 1220, play::player_award_bonus) {
  const uint32_t player = c->r[3], kind = c->r[4], point = c->r[5];
  if (player > 1) return;
  const uint32_t rec = play::player(player);
  if (!acting(rec)) return;
  scenes::game_stats_count_b(c, int32_t(kind));
  sound::sound_play_cue(c, kPlayerCueBank, kAwardCue);
  // The cases that show no label leave the text empty rather than the stack's old bytes.
  GuestFrame frame(c, 64);
  const uint32_t text = frame.at();
  W8(text, 0);
  // Shared by the cases that switch the HUD element: besides the cue and label, it sets the
  // empty-shot count back to zero.
  auto hud = [&](uint32_t cue, int32_t hud_kind, uint32_t label) {
    sound::sound_play_cue(c, kPlayerCueBank, cue);
    hud_trigger(c, rec + pr::kHud, hud_kind, 1, player);
    W8(rec + pr::kCount80, 0);
    crt::strcpy(c, text, label);
  };
  const bool setting = RS32(kAwardSetting) > 0;
  if (kind <= kAwardKindMax) {
    // The table holds code addresses, and the switch recognises the known ones by value. Any other
    // address is run directly by the default case, which returns without adding a popup here.
    const uint32_t word = R32(kAwardCaseTable + 4 * kind);
    switch (word) {
      case 0x8008B2EC:
        hud(kAwardCueHud4, 4, kAwardLabelHud4);
        break;
      case 0x8008B340:
        hud(kAwardCueHud5, 5, kAwardLabelHud5);
        break;
      case 0x8008B394:
        hud(kAwardCueHud2, 2, kAwardLabelHud2);
        break;
      case 0x8008B3E8:
        hud(kAwardCueHud3, 3, kAwardLabelHud3);
        break;
      case 0x8008B43C:
        if (setting) hud(kAwardCueHud6, 6, kAwardLabelHud6);
        break;
      case 0x8008B4A4: {  // extra life; player 1 of a partner game gives it to player 0
        const bool partner = R8(rec + pr::kPartnerMode) != 0;
        if (partner && player != 0) {
          player_award_bonus(c, 0, 2, point);
          // The nested call does the whole award for player 0, its popup included, so going on
          // would show a second one.
          return;
        }
        sound::sound_play_cue(c, kPlayerCueBank, kAwardCueExtraLife);
        const uint8_t lives = uint8_t(R8(rec + pr::kLives) + 1);
        const uint8_t limit = R8(partner ? kLifeLimitPartner : kLifeLimit);
        W8(rec + pr::kLives, lives);
        // The new count is stored first and pulled back if it passes the limit: with a limit of 5,
        // a sixth life becomes 5 again and is paid in points.
        if (lives > limit) {
          W8(rec + pr::kLives, limit);
          crt::strcpy(c, text, kAwardLabelPoints);
          player_add_score(c, player, kAwardPoints, 0);
        } else {
          crt::strcpy(c, text, kAwardLabelExtraLife);
        }
        break;
      }
      case 0x8008B578:
        if (setting) hud(kAwardCueHud7, 7, kAwardLabelHud7);
        break;
      case 0x8008B5E0:
        if (setting) hud(kAwardCueHud8, 8, kAwardLabelHud8);
        break;
      case 0x8008B648:  // special stock; a second one is worth points
        if (!setting) break;
        if (R8(rec + pr::kSpecialStock) == 1) {
          player_add_score(c, player, kAwardPoints, 1);
          crt::strcpy(c, text, kAwardLabelPoints);
        } else {
          W8(rec + pr::kSpecialStock, 1);
          crt::strcpy(c, text, kAwardLabelSpecialStock);
        }
        sound::sound_play_cue(c, kPlayerCueBank, kAwardCueSpecialStock);
        break;
      case 0x8008B6D0:
        break;
      default:
        tail_call(c, word);
        return;
    }
  }
  text::popup_add(c, point, text, int32_t(player), 0, 1, 1);
}

// Ends the hit chain. With show set, a chain of 2 is only cleared, one of 5 is shown and counted,
// and one of 12 is also called out. Player 1 of a partner game returns at once.
GUEST_FN(8008B718, 356, play::player_hold_release) {
  const uint32_t player = c->r[3];
  const bool show = int8_t(c->r[4]) != 0;
  if (player > 1) return;
  if (plays_on_player_0(player)) return;
  const uint32_t rec = play::player(player);
  const uint32_t count = R16(rec + pr::kHeldCount);
  if (count >= kChainCounted) {
    if (show) {
      GuestFrame frame(c, 16 + 64);
      const uint32_t point = frame.at(0), text = frame.at(16);
      // The held index is used only for a chain of 3 or more. The release below stores -1 together
      // with a zero count, so a closed chain does not reach this lookup.
      const uint32_t object = R32(pools::kPoolBObjects + 4 * R32(rec + pr::kHeldObject));
      pools::object_pool_b_position(c, object, point);
      crt::format_into_buffer(c, text, kChainPopupFormat, count);
      text::popup_add(c, point, text, int32_t(player), 0, 0, 1);
      if (count >= kChainAnnounced) announce_number(c, count, kCueChainClosing);
    }
    W16(rec + pr::kResult + res::kChains, uint16_t(R16(rec + pr::kResult + res::kChains) + 1));
    // Chains and their hits are added side by side, also when nothing is shown: chains of 5 and 12
    // give 2 chains and 17 hits.
    W32(rec + pr::kResult + res::kChainHits, R32(rec + pr::kResult + res::kChainHits) + count);
  }
  W16(rec + pr::kHeldCount, 0);
  W32(rec + pr::kHeldObject, uint32_t(-1));
  copy_f32(rec + pr::kHeldTimer, kImgTimerFloor);
}

// The two values are stored before the kind is looked at, so a kind other than 0 or 1 changes them
// but starts no job.
GUEST_FN(8008B87C, 144, play::player_worker_job_start) {
  const uint32_t first = c->r[3], second = c->r[4];
  const int32_t kind = int32_t(c->r[5]);
  if (!announce_claim(c, first, second)) return;
  if (kind == 0)
    announce_run(c, kAnnouncerTag, uint32_t(player_job_worker));
  else if (kind == 1)
    announce_run(c, kAnnounceTagPair, uint32_t(player_job_worker_b));
}

GUEST_FN(8008B90C, 1020, play::player_job_worker) {
  GuestFrame frame(c, 8);
  const uint32_t word = frame.at();
  // The pause comes before the drain, so that sounds ending during these 20 frames are dropped as
  // well and not mistaken for the end of the first word.
  sys::wait_idle_frames(c, 20);
  if (drain_completions(c, word)) call_number(c, word);
  // Reached on each path, including a failed drain or cue. Without it the job word would stay set
  // and later starts would be refused.
  W32(kAnnounceJob, 0);
}

// Plays two cues in turn, waiting for completion word 9 after the first and 10 after the second. A
// second cue of 780 gets the closing cue; 781 does not, and the job then ends without waiting for
// it.
GUEST_FN(8008BD08, 248, play::player_job_worker_b) {
  GuestFrame frame(c, 8);
  const uint32_t word = frame.at();
  sys::wait_idle_frames(c, 20);
  if (drain_completions(c, word) && play_cue(c, R32(kAnnounceValue))) {
    wait_completion(c, word, kCompletionFirst);
    if (play_cue(c, R32(kAnnounceCue)) && RS32(kAnnounceCue) <= kPairLastClosed) {
      wait_completion(c, word, kCompletionNumber);
      play_cue(c, kCuePairClosing);
    }
  }
  W32(kAnnounceJob, 0);
}

// Collects the objects around the centre, sends them all to the event hub, and scores only those
// without the not-counted flag. An empty sweep changes nothing.
GUEST_FN(8008BE00, 524, play::player_bonus_event) {
  const uint32_t player = c->r[3], centre = c->r[4];
  if (player > 1) return;
  const int32_t n =
      pools::candidate_positions_collect(c, centre, 2, 0x8040, K(kImgBonusSweepRadius));
  if (n == 0) return;
  int32_t flagged = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t object =
        R32(pools::kPoolBObjects + 4 * R32(candidate(uint32_t(i)) + cand::kIndex));
    // Flagged objects stay in the list for the hub but are left out of the tally: 5 collected with
    // 2 flagged gives w = 3.
    if (R16(object + pools::pooled_object::kFlags) & pools::pooled_object::kFlagNotCounted)
      ++flagged;
  }
  player_event_hub(c, player, n, 0);
  const int32_t w = n - flagged;
  const uint32_t rec = play::player(player);
  W16(rec + pr::kStatSwept, uint16_t(R16(rec + pr::kStatSwept) + uint32_t(w)));
  if (w >= 2) {
    announce_number(c, uint32_t(w), kCueNumberBase);
    GuestFrame frame(c, 16 + 64);
    const uint32_t point = frame.at(0), text = frame.at(16);
    // The popup is placed relative to the camera, a fixed distance along its z axis, and not at
    // the centre of the sweep.
    math::vec3_scale(c, point, kCameraAxisZ, K(kImgBonusPopupDistance));
    math::vec3_add(c, point, kCamera, point);
    crt::format_into_buffer(c, text, kBonusEventPopupFormat, w);
    text::popup_add(c, point, text, int32_t(player), 0, 0, 0);
  }
  const uint32_t last = R32(kBonusEventScores + 4 * kBonusEventScoreLast);
  // Up to the last table index the score is twice the entry for w. Beyond it the last entry is
  // multiplied by the excess: 3 past the end gives 2 x 3 = 6 times that entry.
  const uint32_t points = w <= int32_t(kBonusEventScoreLast)
                              ? 2 * R32(kBonusEventScores + 4 * uint32_t(w))
                              : 2 * uint32_t(w - int32_t(kBonusEventScoreLast)) * last;
  player_add_score(c, player, int32_t(points), 1);
}
