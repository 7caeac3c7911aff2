// The timed event script of the session: every frame, runs in file order each event whose time
// the script time has reached and whose condition holds, through the handler its kind selects.
// The script comes from the game folder, so indices it names are checked before use.
#include "game/play/session_state.h"

#include "game/definitions/deffile.h"
#include "game/draw2d/overlay2d.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/movie_scene.h"
#include "game/flow/attract.h"
#include "game/flow/game_record.h"
#include "game/flow/main_module_modes.h"
#include "game/math/vector.h"
#include "game/play/hud_slots.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/play/session_timeline.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/session_hooks.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/jobs.h"
#include "game/system/resource_sets.h"
#include "game/system/scene_nodes.h"
#include "game/video/rumble.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "runtime/irq.h"
#include "runtime/log.h"

namespace {
namespace ss = play::session_state;
namespace ev = defs::deffile_entry;
namespace el = sys::scene_node;
namespace pr = play::player_record;
namespace gr = flow::game_record;

constexpr uint32_t kPlayerCount = 2;
constexpr uint32_t kEndJobTag = 0x10400965u;
// Compared with "greater than" in spawn_pooled: a sum of 4 still lets one more spawn through, a
// sum of 5 does not.
constexpr uint32_t kSpawnLimit = 4;
// Events run in one step beyond which a damaged script (a loop that never lets time pass) is
// cut for the frame: a multiple of the event count.
constexpr uint32_t kStepsPerEvent = 4, kStepsSlack = 256;

float zero_time() { return K(play::kImgSessionFloatInit); }

// The shape element a reference of 0 or more names, or 0 (after a report) when the resource set
// has no such element.
uint32_t element_of(uint32_t s, int32_t ref) {
  // The reference comes from the script, so it is checked against the element count before it
  // becomes an address. The unsigned comparison turns a negative reference into a huge one, which
  // fails too. Callers treat the returned 0 as "no element".
  const uint32_t set = R32(s + ss::kResourceSet);
  if (set == 0 || uint32_t(ref) >= R32(set + sys::resource_set::kElementCount)) {
    log_line("session", "script event names shape element %d outside the resource set", ref);
    return 0;
  }
  return R32(set + sys::resource_set::kElements) + el::kSize * uint32_t(ref);
}

// Sets or clears one of the 8 script flags that session_event_condition tests; index serves the
// report alone. The range check keeps the write inside the flag bytes: flag 9 would land at 0xC6 +
// 9 = 0xCF, the byte that holds the last condition's result.
void script_flag(uint32_t s, int32_t index, uint32_t flag, uint8_t value) {
  if (flag < ss::kConditionFlagCount)
    W8(s + ss::kConditionFlags + flag, value);
  else
    log_line("session", "script event %d names flag %u", index, flag);
}

// The two additions of the advancing events: the counters into their totals.
void add_totals(uint32_t s) {
  // Both totals are 16 bits wide and wrap at 65536. The counters keep their values here.
  W16(s + ss::kSpawnTotal, uint16_t(R16(s + ss::kSpawnTotal) + R16(s + ss::kSpawnCount)));
  W16(s + ss::kPropTotal, uint16_t(R16(s + ss::kPropTotal) + R16(s + ss::kPropCount)));
}

// Spawns one pooled object from the event and books the result code. The argument word packs a
// template number in its low 28 bits and four options above: bit 28 passes kVectorC, bit 30 passes
// kVectorB, and bits 29 and 31 go on as 0 or 1. For example 0x50000007 names template 7 with both
// vectors passed.
void spawn_pooled(Ctx* c, uint32_t s, uint32_t e) {
  if (R32(s + ss::kShotsOther) + R32(s + ss::kShotsState3) > kSpawnLimit) return;
  const uint32_t flags = R32(e + ev::kArgument);
  const uint32_t request = flow::table_entry_get(c, int32_t(flags & 0x0FFFFFFFu));
  if (request == 0) {
    log_line("session", "script spawn names template %u, which does not exist",
             flags & 0x0FFFFFFFu);
    return;
  }
  // The position is built in a temporary guest frame, so the element's offset is not added to the
  // event itself. A script loop can run the same event again, and the offset would otherwise pile
  // up.
  GuestFrame frame(c, 16);
  const uint32_t pos = frame.at();
  math::vec3_copy(pos, e + ev::kVector);
  const int32_t ref = int32_t(R32(e + ev::kReference));
  // With a reference of 0 or more, the vector is an offset from that element's world position. A
  // negative or unknown reference leaves it as an absolute position, and the spawn still goes
  // ahead.
  if (ref >= 0) {
    if (const uint32_t elem = element_of(s, ref); elem != 0)
      for (uint32_t k = 0; k < 3; ++k)
        WF32(pos + 4 * k, RF32(pos + 4 * k) + RF32(elem + el::kWorldPosition + 4 * k));
  }
  // These arguments travel in the registers r8, r9 and f2 rather than in the call's list, so they
  // must be set right before the spawn call.
  c->r[8] = 0;
  c->r[9] = (flags & 0x10000000u) != 0 ? e + ev::kVectorC : 0;
  set_fpr_single(c, 2, RF32(e + ev::kTime));
  const uint32_t code = pools::object_pool_b_spawn(
      c, request, pos, (flags & 0x40000000u) != 0 ? e + ev::kVectorB : 0, uint8_t(flags >> 31),
      uint8_t((flags >> 29) & 1), RF32(e + ev::kScalar));
  // The code indexes the 13 result counters, so a code of 13 or more is counted nowhere. Codes 0
  // and 3 get their own counter but stay out of the overall spawn count; code 5, for example,
  // raises both.
  if (code >= ss::kSpawnResultCount) return;
  const uint32_t slot = s + ss::kSpawnResults + 2 * code;
  W16(slot, uint16_t(R16(slot) + 1));
  if (code != 0 && code != 3) W16(s + ss::kSpawnCount, uint16_t(R16(s + ss::kSpawnCount) + 1));
}

// Either spawns a mesh prop or steps an existing one, as the second word of kVectorB tells. Both
// ways raise kPropEvents, an 8-bit count that wraps at 256, but stepping alone raises kPropCount.
void prop(Ctx* c, uint32_t s, uint32_t e) {
  const uint32_t w = R32(e + ev::kVectorB + 4);
  const int32_t ref = int32_t(R32(e + ev::kReference));
  const float time = RF32(e + ev::kVectorB);
  // The word has two readings. As a float that truncates to -1, such as -1.0, it asks for a spawn;
  // otherwise its top bit is a flag and its low 31 bits a number. A small number such as 5, or
  // 0x80000005, is a tiny float that truncates to 0, so it goes to the step branch.
  if (fctiwz(c, double(std::bit_cast<float>(w))) == -1) {
    const uint32_t parent = ref >= 0 ? element_of(s, ref) : 0;
    effects::mesh_props_spawn(c, int32_t(R32(e + ev::kArgument)), e + ev::kVector, parent, 0, time);
  } else {
    // The step call takes the raw reference, while the spawn call above takes the element's
    // address.
    effects::mesh_props_step(c, uint8_t(w >> 31), int32_t(w & 0x7FFFFFFFu),
                             int32_t(R32(e + ev::kArgument)), e + ev::kVector, ref, time);
    W16(s + ss::kPropCount, uint16_t(R16(s + ss::kPropCount) + 1));
  }
  W8(s + ss::kPropEvents, uint8_t(R8(s + ss::kPropEvents) + 1));
}

void spawn_behaviour(Ctx* c, uint32_t e) {
  namespace bb = pools::behaviour_block;
  // The argument indexes the two tables below, so values above 2 are dropped without a report, as
  // is the event when the behaviour block pointer is 0. Argument 1, for example, picks kTemplateB
  // with kind 5.
  const uint32_t arg = R32(e + ev::kArgument), block = R32(pools::kBehaviourBlock);
  if (arg > 2 || block == 0) return;
  static constexpr uint32_t kTemplates[3] = {bb::kTemplateA, bb::kTemplateB, bb::kTemplateC};
  static constexpr int32_t kKinds[3] = {12, 5, 12};
  GuestFrame frame(c, 16);
  const uint32_t point = frame.at();
  math::vec3_copy(point, e + ev::kVector);
  pools::behaviour_spawn(c, R32(block + kTemplates[arg]), kKinds[arg], point, point,
                         play::kScriptBehaviourRoutine, play::kScriptBehaviourFinish, ~0u);
}

// The session cleared: both players advanced to their results and the entry marked as cleared.
void cleared(Ctx* c, uint32_t s) {
  // The totals are taken before the results are settled for the players and before
  // game_stats_frame_update runs.
  add_totals(s);
  for (uint32_t i = 0; i < kPlayerCount; ++i) {
    const int32_t state = int32_t(R32(play::player(i) + pr::kState));
    // A player in state 0 is passed over. The others are settled, and the HUD commit follows for
    // state 1 alone.
    if (state == 0) continue;
    play::player_results_settle(c, i, 1, 1);
    if (state == 1) play::player_hud_commit(c, i);
  }
  // game_stats_frame_update takes the record's address in r3, so this line must directly precede
  // the call.
  c->r[3] = flow::kGameRecord;
  scenes::game_stats_frame_update(c);
  draw2d::overlay_list_clear(c);
  const int32_t a = int32_t(R32(flow::kGameRecord + gr::kSelectorA));
  const int32_t b = int32_t(R32(flow::kGameRecord + gr::kSelectorB));
  // The marks form a table of 4 by 3 bytes from kAreaA on, with the first selector as row:
  // selectors (2, 1) mark byte 3 * 2 + 1 = 7. Selectors outside the table would write into other
  // fields, so they are reported instead.
  if (a >= 0 && a < 4 && b >= 0 && b < 3)
    W8(flow::kGameRecord + gr::kAreaA + uint32_t(3 * a + b), 1);
  else
    log_line("session", "cleared session has selectors (%d, %d) outside the table", a, b);
}

// Stops the pooled objects, resets the behaviours and starts movie_scene_load as a job, with the
// three words of the event's vector passed on unconverted. The flag set here makes session_update
// call movie_scene_update while the play mode is not 0, and keeps session_state_step from running
// more events unless the mode is 1.
void end_of_script(Ctx* c, uint32_t s, uint32_t e) {
  W8(flow::kLoopFrameFlag, 1);
  pools::object_pool_b_stop(c, 1);
  pools::behaviour_system_reset(c);
  sys::job_start_flags_c(c, kEndJobTag, effects::movie_scene_load.addr, R32(e + ev::kVector),
                         R32(e + ev::kVector + 4), R32(e + ev::kVector + 8));
  W8(s + ss::kScriptEnded, 1);
  for (uint32_t i = 0; i < kPlayerCount; ++i)
    play::hud_trigger(c, play::player(i) + pr::kHud, 1, 1, i);
}
}  // namespace

GUEST_FN(800ADCDC, 2760, play::session_state_step) {
  const uint32_t s = R32(play::kSessionState);
  uint32_t result = 0;
  // Once the script has ended, events go on running in play mode 1 alone. The result 0 means that
  // neither the advance nor the clear happened.
  if (s == 0 || (R8(s + ss::kScriptEnded) != 0 && R8(play::kPlayMode) != 1)) {
    c->r[3] = 0;
    return;
  }
  const uint32_t script = R32(s + ss::kTimeline);
  if (script == 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t events = R32(script + play::timeline::kEvents);
  const int32_t count = int32_t(R32(script + play::timeline::kCount));
  // A negative count is taken as 0, since as an unsigned number it would give an enormous budget.
  // A script of 10 events gets 4 * 10 + 256 = 296 steps, room for loops that catch up on several
  // rounds in one frame.
  const uint32_t budget = kStepsPerEvent * uint32_t(count < 0 ? 0 : count) + kStepsSlack;
  for (uint32_t steps = 0;; ++steps) {
    int32_t index = int32_t(R32(s + ss::kNextEvent));
    if (index == -1) break;
    // Storing -1 makes the end permanent, so a damaged index is reported once and not in each
    // later frame.
    if (index < 0 || index >= count) {
      log_line("session", "script index %d outside its %d events: script ended", index, count);
      W32(s + ss::kNextEvent, ~0u);
      break;
    }
    // The next index is left as it is, so the script resumes at this same event in the next frame.
    if (steps == budget) {
      log_line("session", "script ran %u events in one frame: cut until the next", steps);
      break;
    }
    const uint32_t e = events + ev::kSize * uint32_t(index);
    // Time is read again for each event, because a loop end or a seek run in this same call moves
    // it.
    const float now = RF32(s + ss::kTimelineTime);
    // The first event not yet due stops the frame, even if later ones in the file are due, so the
    // script relies on its events being in time order. Written with a negation so that a NaN time
    // also stops here.
    if (!(now >= RF32(e + ev::kTime))) break;
    // An event whose condition fails is passed over for good, not retried: the index still
    // advances below.
    if (play::session_event_condition(c, e) != 0) {
      const uint32_t kind = R32(e + ev::kCommand);
      if (kind >= play::kEventKindCount) {
        log_line("session", "script event %d has kind %u: skipped", index, kind);
      } else {
        const uint32_t arg = R32(e + ev::kArgument);
        // The cases are the handler words found in the game's table, not the kinds themselves, so
        // the table decides which kind does what. Two kinds with the same word share a case.
        switch (R32(play::kEventHandlers + 4 * kind)) {
          case 0x800ADD7C: {  // path segment
            const float start = RF32(e + ev::kVector), end = RF32(e + ev::kVector + 4);
            const float speed = RF32(e + ev::kVector + 8);
            WF32(s + ss::kPathStart, start);
            WF32(s + ss::kPathEnd, end);
            WF32(s + ss::kPathSpeed, speed);
            // Makes up for the event running a little after its time. With start 100, speed 30,
            // event time 2.0 and now 2.1 the position is 100 + 0.1 * 30 = 103. From then on
            // path_step in session_update moves it.
            float pos = start + (now - RF32(e + ev::kTime)) * speed;
            if (pos > end) pos = end;
            WF32(s + ss::kPathPosition, pos);
            break;
          }
          case 0x800ADE08:
            spawn_pooled(c, s, e);
            break;
          case 0x800ADFD0:
            prop(c, s, e);
            break;
          case 0x800AE0D8:  // report only
          case 0x800AE3AC:
          case 0x800AE714:
            break;
          case 0x800AE118:  // loop start
            // There is a single counter, so loops can't nest: a start inside a running loop is
            // reported and the running count is kept.
            if (int32_t(R32(s + ss::kLoopCounter)) == -1)
              W32(s + ss::kLoopCounter, arg);
            else
              log_line("session", "script event %d starts a loop inside a loop", index);
            break;
          case 0x800AE150: {  // loop end
            int32_t n = int32_t(R32(s + ss::kLoopCounter));
            if (n == -1) {
              log_line("session", "script event %d ends a loop that was not started", index);
              break;
            }
            // Counter 3 goes to 2 and jumps, to 1 and jumps, then reaches 0, which is stored as -1
            // to end the loop: the body has run 3 times. A counter of 0 would drop to -1 and is
            // put back to 0, so that loop repeats until something cancels it.
            n -= 1;
            n = n == -1 ? 0 : n == 0 ? -1 : n;
            W32(s + ss::kLoopCounter, uint32_t(n));
            if (n == -1) break;
            const int32_t dest = int32_t(arg);
            if (dest < 0 || dest >= count) {
              log_line("session", "script loop goes to event %d outside the script: cancelled",
                       dest);
              W32(s + ss::kLoopCounter, ~0u);
              break;
            }
            // One before the destination, because the shared advance after the switch adds 1.
            // Destination 0 stores -1 for a moment, which the advance turns into 0 before the loop
            // tests it.
            W32(s + ss::kNextEvent, uint32_t(dest - 1));
            // Time goes back by the distance between the two events and keeps the overshoot, so
            // rounds don't drift. With now 10.02, loop end at 10 and destination at 4, the new
            // time is 4.02.
            WF32(s + ss::kTimelineTime,
                 now - RF32(e + ev::kTime) + RF32(events + ev::kSize * uint32_t(dest) + ev::kTime));
            break;
          }
          case 0x800AE210:  // cancel the loop
            W32(s + ss::kLoopCounter, ~0u);
            // The seek leaves the index one before its target, which the shared advance below
            // completes.
            play::session_timeline_seek(c, 0, RF32(e + ev::kVector));
            break;
          case 0x800AE230:  // set a script flag
            script_flag(s, index, arg, 1);
            break;
          case 0x800AE270:  // clear a script flag
            script_flag(s, index, arg, 0);
            break;
          case 0x800AE2B0:  // players advance
            add_totals(s);
            pools::object_pool_b_stop(c, 1);
            // Both players are settled and committed here whatever their state, unlike in cleared,
            // which passes over state 0.
            for (uint32_t i = 0; i < kPlayerCount; ++i) {
              play::player_results_settle(c, i, 1, 0);
              play::player_hud_commit(c, i);
            }
            result |= 1;
            draw2d::overlay_list_clear(c);
            break;
          case 0x800AE324:  // free the active ids equal to the argument
            // These slots are the ones the "recorded event number" condition searches, so freeing
            // an id changes what later events see, even within this frame.
            for (uint32_t i = 0; i < ss::kEventSlotCount; ++i)
              if (R32(s + ss::kEventSlots + 4 * i) == arg) W32(s + ss::kEventSlots + 4 * i, ~0u);
            break;
          case 0x800AE368:
            for (uint32_t i = 0; i < ss::kEventSlotCount; ++i)
              W32(s + ss::kEventSlots + 4 * i, ~0u);
            break;
          case 0x800AE398:
            // The word is copied bit for bit, with no conversion.
            W32(flow::kGameRecord + gr::kFloorHeight, R32(e + ev::kVector));
            break;
          case 0x800AE3C4:
            cleared(c, s);
            result |= 2;
            break;
          case 0x800AE48C:
            sound::sound_play_cue_b(c, play::kCueBank, arg);
            break;
          case 0x800AE4A4:
            spawn_behaviour(c, e);
            break;
          case 0x800AE5E4: {  // countdown
            const float v = RF32(e + ev::kVector);
            // Both bounds are exclusive and a NaN fails them. A rejected value leaves a running
            // countdown untouched.
            if (v > zero_time() && v < K(play::kImgCountdownLimit)) WF32(s + ss::kCountdown, v);
            break;
          }
          case 0x800AE614:
            video::rumble_pulse(c, int32_t(arg), RF32(e + ev::kVector), RF32(e + ev::kVector + 4));
            break;
          case 0x800AE628: {  // end of script
            end_of_script(c, s, e);
            // This case returns at once, so it advances the index itself. Later events wait for a
            // later frame even if due, and run then only in play mode 1.
            const int32_t next = int32_t(R32(s + ss::kNextEvent)) + 1;
            W32(s + ss::kNextEvent, next >= count ? ~0u : uint32_t(next));
            c->r[3] = result;
            return;
          }
          default:
            // A handler word without a case of its own is called directly, and the step returns
            // without touching the index or r3 afterwards.
            tail_call(c, R32(play::kEventHandlers + 4 * kind));
            return;
        }
      }
    }
    // The index is read again, since a loop end or a seek may have replaced it. Past the last
    // event it becomes -1; a seek beyond the end, which stores the count, ends the script here as
    // well.
    const int32_t next = int32_t(R32(s + ss::kNextEvent)) + 1;
    W32(s + ss::kNextEvent, next >= count ? ~0u : uint32_t(next));
    irq_check(c);
  }
  c->r[3] = result;
}
