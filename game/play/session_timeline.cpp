// Timeline seek and event conditions of the play session.
#include "game/play/session_timeline.h"

#include "game/definitions/deffile.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/system/debug_print.h"
#include "runtime/guest.h"
#include "runtime/irq.h"
#include "sdk/crt/crt.h"

namespace {
namespace ss = play::session_state;
namespace ev = defs::deffile_entry;

uint32_t session() { return R32(play::kSessionState); }

// States 1 and 3 count as in play, the same pair session_update requires of at least one player
// before it runs the gameplay modules.
bool player_in_play(uint32_t i) {
  const int32_t state = int32_t(R32(play::player(i) + play::player_record::kState));
  return state == 1 || state == 3;
}

// Puts the value on the left of the event's own operator and operand: operator 4 with operand 3
// asks whether value >= 3. Operators 6 and 7, which some conditions use as a sense, give 0 here.
int32_t compare_field(Ctx* c, uint32_t event, int32_t value) {
  return play::session_compare(c, value, int32_t(R32(event + ev::kOperator)),
                               int32_t(R32(event + ev::kCompare)));
}

// A player condition: with sense 6 the player is in play, otherwise it is not.
int32_t player_condition(uint32_t event, uint32_t player) {
  const bool in = player_in_play(player);
  return int32_t(R32(event + ev::kOperator)) == 6 ? int32_t(in) : int32_t(!in);
}
}  // namespace

// Walks forward from the start or from the event after the current one, then stores the index one
// before the target, because session_state_step adds 1 once the calling event is done. With event
// times 0, 2, 2, 5, a seek to 2 from the start stops at event 1 and stores 0, so both events at
// time 2 still run. Events passed over are not run.
GUEST_FN(800AE7A4, 608, play::session_timeline_seek) {
  const float seek = float(c->f[1][0]);
  const uint32_t s = session();
  const uint32_t tl = R32(s + ss::kTimeline);
  // This is the loop counter under its other name, so a seek also leaves any loop.
  W32(s + ss::kJumpWord, uint32_t(-1));
  // Only a later time continues from the current event; anything else (NaN too) starts over.
  // No caller passes a non-zero flag; it starts over as well.
  int32_t i = 0;
  if (uint8_t(c->r[3]) == 0 && seek > RF32(s + ss::kTimelineTime))
    i = int32_t(R32(s + ss::kNextEvent)) + 1;
  for (;; ++i) {
    const int32_t count = int32_t(R32(tl + play::timeline::kCount));
    if (i >= count) {
      // No event is left: the count is stored, and the step's advance turns it into -1, the end
      // mark.
      W32(s + ss::kNextEvent, uint32_t(count));
      break;
    }
    if (!(RF32(R32(tl + play::timeline::kEvents) + ev::kSize * uint32_t(i) + ev::kTime) < seek)) {
      W32(s + ss::kNextEvent, uint32_t(i - 1));
      break;
    }
    irq_check(c);
  }
  // Written last, since the choice of the starting point above needs the old time.
  WF32(s + ss::kTimelineTime, seek);
}

GUEST_FN(800AEA04, 8, play::session_return_zero) { c->r[3] = 0; }

// Types 0 and 1 are the constants "does not hold" and "holds"; types 2 to 15 select a test through
// the game's handler table. Tests that reach the end store their result in kLastCondition, which
// two other types read, so an event can act as the "else" of an earlier one. Constants and those
// two readers leave the stored result alone.
GUEST_FN(800AEA0C, 996, play::session_event_condition) {
  const uint32_t event = c->r[3];
  const int32_t type = int32_t(R32(event + ev::kCondition));
  if (type == 0 || type == 1) {
    c->r[3] = uint32_t(type);
    return;
  }
  if (type < 0 || type > 15) {
    sys::debug_print_alt(c, play::kMsgBadCondition);
    c->r[3] = 0;
    return;
  }
  const uint32_t s = session();
  const int32_t sense = int32_t(R32(event + ev::kOperator));
  const int32_t operand = int32_t(R32(event + ev::kCompare));
  int32_t result = 0;
  const uint32_t word = R32(play::kConditionHandlers + 4u * uint32_t(type));
  switch (word) {
    case 0x800AEA64:  // a condition flag set (sense 6) or clear
      // An operand outside 0 to 7 gives 0 with either sense, and that 0 is stored as a failed
      // condition.
      if (operand >= 0 && operand <= 7) {
        const bool set = R8(s + ss::kConditionFlags + uint32_t(operand)) != 0;
        result = sense == 6 ? int32_t(set) : int32_t(!set);
      }
      break;
    case 0x800AEAD0: {  // an event number recorded by the enemy shots (absent with sense 7)
      bool found = false;
      // Free slots hold -1, so an operand of -1 matches any free slot.
      for (uint32_t k = 0; k < ss::kShotEventCount && !found; ++k)
        found = int32_t(R32(s + ss::kShotEvents + 4 * k)) == operand;
      result = sense == 7 ? int32_t(!found) : int32_t(found);
      break;
    }
    case 0x800AEB30:
      result = compare_field(c, event, int32_t(R32(s + ss::kShotsOther)));
      break;
    case 0x800AEB48:
      result = compare_field(c, event, int32_t(R32(s + ss::kShotsState3)));
      break;
    // session_update stores this result after the script step has run, so the script sees the
    // value of the previous gameplay frame.
    case 0x800AEB60:
      result = compare_field(c, event, int32_t(R32(s + ss::kBehaviourResult)));
      break;
    case 0x800AEB78:
      // The three counts are compared one by one, not summed: "== 0" holds as soon as one of them
      // is 0.
      result = compare_field(c, event, int32_t(R32(s + ss::kShotsOther))) ||
               compare_field(c, event, int32_t(R32(s + ss::kShotsState3))) ||
               compare_field(c, event, int32_t(R32(s + ss::kBehaviourResult)));
      break;
    case 0x800AEBE8:
      // Tests the loop counter, which is -1 outside a loop and counts down inside one.
      result = compare_field(c, event, int32_t(R32(s + ss::kJumpWord)));
      break;
    case 0x800AEC00:
      result = player_condition(event, 0);
      break;
    case 0x800AEC64:
      result = player_condition(event, 1);
      break;
    case 0x800AECC8:
      result = compare_field(c, event, int32_t(player_in_play(0)) + int32_t(player_in_play(1)));
      break;
    case 0x800AED1C: {  // chance in percent
      // The roll lies in 1 to 100 and operator 3 is "at most", so operand 25 holds for rolls 1 to
      // 25, 0 fails on each roll and 100 holds on each. The event's own operator is not used.
      const int32_t roll = (crt::rand(c) & 0x7FFF) % 100 + 1;
      result = play::session_compare(c, roll, 3, operand);
      break;
    }
    // Returns before the store at the end, so a run of events can all test the same earlier
    // result. The value 255 set before a definition load matches neither this case nor the next.
    case 0x800AED58:  // the last stored condition held
      c->r[3] = R8(s + ss::kLastCondition) == 1 ? 1u : 0u;
      return;
    case 0x800AED80:  // the last stored condition failed
      c->r[3] = R8(s + ss::kLastCondition) == 0 ? 1u : 0u;
      return;
    case 0x800AED9C:
      result = compare_field(c, event, int32_t(R32(play::kConditionWord)));
      break;
    case 0x800AEDB8:
      sys::debug_print_alt(c, play::kMsgBadCondition);
      c->r[3] = 0;
      return;
    default:
      // A handler word without a case is called directly; its result is not stored as the last
      // condition here.
      tail_call(c, word);
      return;
  }
  W8(s + ss::kLastCondition, uint8_t(result));
  c->r[3] = uint32_t(result);
}

GUEST_FN(800AEDF0, 208, play::session_compare) {
  // All three are taken as signed, so the idle loop counter -1 is below 0 and not a huge number.
  const int32_t v = int32_t(c->r[3]), op = int32_t(c->r[4]), x = int32_t(c->r[5]);
  bool r = false;
  switch (op) {
    case 0:
      r = v != x;
      break;
    case 1:
      r = v == x;
      break;
    case 2:
      r = v < x;
      break;
    case 3:
      r = v <= x;
      break;
    case 4:
      r = v >= x;
      break;
    case 5:
      r = v > x;
      break;
    default:
      break;
  }
  c->r[3] = r ? 1u : 0u;
}
