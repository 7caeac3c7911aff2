// The named-data object's creation and its per-frame update: the record that the results display
// between screens is built on, its ten-state state machine and the frame's drawing.
#include "game/definitions/named_data_objects.h"

#include "game/behaviours/object_groups.h"
#include "game/definitions/results_captions.h"
#include "game/definitions/results_grades.h"
#include "game/definitions/results_table.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/named_resources.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace defs;
namespace ndo = defs::named_data_object;
namespace pr = play::player_record;
namespace res = play::player_result;
namespace ss = play::session_state;
namespace media = sys::media_record;

namespace {

// Counts the object groups of kind 1 whose stage bits meet `mask`. Nothing without a manager or a
// list header.
uint16_t count_groups(Ctx* c, uint64_t mask) {
  namespace gm = behaviours::object_group_manager;
  namespace og = behaviours::object_group;
  uint32_t mgr = R32(behaviours::kObjectGroupManager);
  uint32_t header = mgr != 0 ? R32(mgr + gm::kHeader) : 0;
  if (header == 0) return 0;
  // The header holds the number of slots and the manager the slot array; slots may be empty, so
  // the count can be lower than n.
  uint32_t n = R32(header + gm::kHeaderCount), groups = R32(mgr + gm::kGroups);
  uint16_t count = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t g = R32(groups + 4 * i);
    if (g != 0 && R8(g + og::kKind) == 1) {
      // The 64-bit stage mask lies in two words, high word first: stage bit 33 is bit 1 of the
      // first word.
      uint64_t bits = uint64_t(R32(g + og::kMask)) << 32 | R32(g + og::kMask + 4);
      if ((bits & mask) != 0) ++count;
    }
    irq_check(c);
  }
  return count;
}

template <class T>
uint8_t compare(T a, T b) {
  // Gives the codes of the comparison bytes: 5 against 3 is 1, 3 against 5 is 2, 4 against 4 is 3.
  // Two zeros give 0, so a statistic neither player scored in is not a tie.
  if (a > b) return 1;
  if (b > a) return 2;
  return a != 0 ? 3 : 0;
}

// x that centres `line` (screen font 1) in text_layout_width.
float centred_x(Ctx* c, uint32_t line) {
  // The line is measured unscaled and then scaled, so it must hold its final text before this is
  // called.
  int32_t w = text::screen_text_width(c, line, 1);
  return (K(flow::kViewWidth) - float(w) * K(kNdoTextScale)) * K(kNdoTextHalf);
}

// The current stage of the progress record; 0 without one.
uint8_t progress_index() {
  uint32_t prog = R32(pools::kNamedSlotsBlock);
  return prog != 0 ? R8(prog + pools::named_slots_block::kProgressIndex) : 0;
}

void cue(Ctx* c, uint32_t name) { sound::sound_play_cue(c, kNdoCueBank, name); }

// quad2d_add with its source height, colour and blend byte on the stack.
void quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, uint32_t sw,
          uint32_t sh, uint32_t colour) {
  // The three words are the call's stack arguments, so they must be written before it; the frame
  // keeps them off the caller's stack data.
  GuestFrame fr(c, 16);
  W32(fr.at(0), sh);
  W32(fr.at(4), colour);
  W32(fr.at(8), 0);
  draw2d::quad2d_add(c, x, y, w, h, int32_t(tex), 0, 0, int32_t(sw), K(kNdoZero));
}

// Left edge of player p's column: player 1 is the common column offset to the right.
int32_t column_x(Ctx* c, uint32_t p) {
  // The conversion truncates toward zero, so the column starts on a whole pixel.
  return p == 0 ? 0 : fctiwz(c, K(kNdoColumnOffset) * K(flow::kViewWidth));
}

// The per-player text lines of states 4, 7, 8 and 9. State 4 and the language 12 take the
// second row.
void print_player_lines(Ctx* c, uint32_t o, uint32_t state) {
  float w = K(flow::kViewWidth), h = K(flow::kViewHeight);
  bool alt = state == 4 || R8(kDisplayLanguage) == kDisplayLanguageAlt;
  float y = (alt ? K(kNdoTextYAlt) : K(kNdoTextY)) * h;
  float scale = K(kNdoTallyWaitA), zero = K(kNdoZero);
  for (uint32_t p = 0; p < 2; ++p) {
    if (R32(o + ndo::kStats + 4 * p) == 0) continue;
    float x = K(kNdoTextX) * w;
    if (p == 1) x = x + K(kNdoColumnOffset) * w;
    text::screen_printf_b(c, 3u, 0x66666666u, 16u, p == 0 ? kNdoFmtPlayer0 : kNdoFmtPlayer1, x, y,
                          zero, scale, scale, zero);
  }
}

// One frame of the statistics tally (state 7).
void tally_step(Ctx* c, uint32_t o, float dt) {
  // Both players share this one timer. They start together in the seek state and move in step
  // until one of them runs out of entries; the other then goes on alone.
  float t = RF32(o + ndo::kTallyTimer) + dt;
  WF32(o + ndo::kTallyTimer, t);
  // These flags last for one call: when both players change state in the same frame, the cue plays
  // once, not twice.
  bool item_cued = false, grade_cued = false, changed = false;
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t st = o + ndo::kTallyState + i;
    switch (R8(st)) {
      case kTallySeek: {
        uint32_t list = R32(o + ndo::kStats + 4 * i);
        if (list == 0) break;
        // The search resumes after the last entry found. The base starts at 0, so entry 0 is not
        // visited. With entries 3 and 7 set, the first search stops at 3, the next starts at 4 and
        // stops at 7, and the one after runs to 17.
        uint32_t idx = uint8_t(R8(o + ndo::kTallyBase + i) + 1);
        while (idx < kTallyEntries && R8(list + res::kGrades + idx) == 0) {
          ++idx;
          irq_check(c);
        }
        // The index is stored even when nothing was found; the value 17 is what marks this player
        // as finished below.
        W8(o + ndo::kTallyIndex + i, uint8_t(idx));
        if (idx < kTallyEntries) {
          W8(o + ndo::kTallyCount + i, uint8_t(R8(o + ndo::kTallyCount + i) + 1));
          W8(o + ndo::kTallyBase + i, uint8_t(idx));
          W8(st, kTallyShow);
          if (!item_cued) cue(c, kNdoCueTallyItem);
          item_cued = true;
        } else {
          W8(st, kTallyDone);
        }
        break;
      }
      case kTallyShow:
        // Each found entry is shown for the first wait, then paused for the second, before the
        // next seek. Seeking itself takes one frame and leaves the timer running.
        if (t > K(kNdoTallyWaitA)) {
          W8(st, kTallyPause);
          changed = true;
          if (!grade_cued) cue(c, kNdoCueTallyGrade);
          grade_cued = true;
        }
        break;
      case kTallyPause:
        if (t > K(kNdoTextHalf)) {
          W8(st, kTallySeek);
          changed = true;
        }
        break;
      default:
        break;
    }
  }
  // The reset waits until both players have been handled, so that they are tested against the same
  // time.
  if (changed) WF32(o + ndo::kTallyTimer, K(kNdoZero));
  uint32_t listed = 0, finished = 0;
  for (uint32_t i = 0; i < 2; ++i) {
    // A player without a list stays in the seek state with index 0 and enters neither count. One
    // listed player at index 17 gives 1 and 1; with no lists at all, 0 equals 0 and the tally ends
    // on its first frame.
    if (R32(o + ndo::kStats + 4 * i) != 0) ++listed;
    if (R8(o + ndo::kTallyIndex + i) >= kTallyEntries) ++finished;
  }
  if (listed == finished) {
    // State 8 reuses the tally timer for its done signal, hence the restart. The state timer is
    // left alone, since state 8 does not read it and advance clears it on the way to 9.
    W32(o + ndo::kState, 8);
    WF32(o + ndo::kTallyTimer, K(kNdoZero));
  }
  print_player_lines(c, o, 7);
}
}  // namespace

GUEST_FN(800947D4, 3268, defs::named_data_object_create) {
  uint8_t sel_a = uint8_t(c->r[3]), sel_b = uint8_t(c->r[4]), sel_c = uint8_t(c->r[5]);
  if (R32(kNamedDataObjectPtr) != 0) return;
  uint32_t o = sys::mem_alloc(c, ndo::kSize, ndo::kHeapCategory);
  // The pointer is published before anything is loaded because destroy, called on the failure
  // paths below, finds the record through it.
  W32(kNamedDataObjectPtr, o);
  if (o == 0) return;
  // Zeroed before the first load, so that destroy can tell what has been opened from what has not.
  crt::memset(c, o, 0, ndo::kSize);
  // No real frame number is -1, so the first update attaches its picture even when that is frame
  // 0.
  W32(o + ndo::kShownFrame, uint32_t(-1));

  uint32_t movie = o + ndo::kMovie;
  // The second movie is tried only if the first one opened; a failure of either releases the whole
  // object and leaves no live pointer.
  if (sys::build_resource_path(c, kNdoMovieName, movie, 2u) != 1 ||
      sys::build_resource_path(c, kNdoMovieNameB, o + ndo::kMovieB, 2u) != 1) {
    named_data_object_destroy(c);
    return;
  }
  // Play length is the time of one frame times the number of frames.
  WF32(o + ndo::kMovieLength,
       RF32(movie + media::kFrameTime) * u32_to_float(R32(movie + media::kFrameCount)));
  int32_t mt = draw2d::texture_load_alt(c, kNdoMovieTextureName, movie);
  W32(o + ndo::kMovieTexture, uint32_t(mt));
  // The movie texture is required. The three handles loaded next may be 0: destroy skips them, and
  // the update tests the first before drawing with it.
  if (mt == 0) {
    named_data_object_destroy(c);
    return;
  }
  W32(o + ndo::kTexture + 0, uint32_t(draw2d::texture_load(c, kNdoTextureName0, 0, 0, 1)));
  W32(o + ndo::kTexture + 4, uint32_t(draw2d::texture_load(c, kNdoTextureName1, 3, 0, -1)));
  W32(o + ndo::kTexture + 8, uint32_t(draw2d::texture_load(c, kNdoTextureName2, 3, 0, -1)));

  // The two 32-byte lines are adjacent (0x2E + 0x20 = 0x4E), so one fill covers both.
  crt::memset(c, o + ndo::kTitle, 0, 2 * ndo::kLineSize);
  float zero = K(kNdoZero);
  WF32(o + ndo::kTimer, zero);
  WF32(o + ndo::kTotalTimer, zero);
  WF32(o + ndo::kTimerC, zero);
  WF32(o + ndo::kTallyTimer, zero);
  W32(o + ndo::kState, 0);
  W8(kNamedDataObjectMark, 0);
  W8(o + ndo::kModeC, sel_c);
  W8(o + ndo::kModeB, sel_b);
  // Clears index, base, state and count of both players in one run of 8 bytes; state 0 is seek, so
  // the tally is ready to start.
  for (uint32_t i = 0; i < ndo::kTallyBytes; ++i) W8(o + ndo::kTallyIndex + i, 0);

  // Counts. Without a session state record the counts stay 0.
  uint32_t s = R32(play::kSessionState);
  // Selector A takes precedence over B here, in the choice of lists and in the captions.
  if (sel_a != 0 && s != 0) {
    W16(o + ndo::kCountA, R16(s + ss::kSpawnCount));
    W16(o + ndo::kCountB, R16(s + ss::kPropCount));
    uint32_t mgr = R32(behaviours::kObjectGroupManager);
    if (mgr != 0 && R32(mgr + behaviours::object_group_manager::kHeader) != 0) {
      uint32_t n = R8(s + ss::kGroupFirst), m = R8(s + ss::kGroupLast);
      // The mask starts as bit n, and each of the m - n passes adds the next higher bit, giving
      // bits n to m inclusive. For n = 2 and m = 4 it goes 00100, 01100, 11100. The test on 64
      // avoids a shift by the full width, which C++ leaves undefined.
      uint64_t mask = n < 64 ? uint64_t(1) << n : 0;
      for (uint32_t i = n; i < m; ++i) mask |= mask << 1;
      // The end of this range becomes the start of the next one, so the mask must be worked out
      // before this write.
      W8(s + ss::kGroupFirst, uint8_t(m));
      W16(o + ndo::kGroupCount, count_groups(c, mask));
    }
  } else if (sel_a == 0 && sel_b != 0 && s != 0) {
    W16(o + ndo::kCountA, R16(s + ss::kSpawnTotal));
    W16(o + ndo::kCountB, uint16_t(R16(s + ss::kPropTotal) + R8(s + ss::kBonusCount)));
    // With all bits set, a kind 1 group is counted if it has at least one stage bit; a group with
    // an empty mask is still left out.
    W16(o + ndo::kGroupCount, count_groups(c, ~uint64_t(0)));
  }

  // Statistics lists of the players that take part.
  uint32_t list_offset = sel_a != 0 ? pr::kResult : sel_b != 0 ? pr::kResultGame : pr::kResultKept;
  bool any = sel_a != 0 || sel_b != 0 || sel_c != 0;
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t rec = play::player(i);
    // A player whose state is 0 still takes part if the game-over byte is set. Partner mode 1 of
    // player 0 drops player 1 regardless.
    bool part = R32(rec + pr::kState) != 0 || R8(rec + pr::kGameOver) != 0;
    if (i == 1 && R8(play::player(0) + pr::kPartnerMode) == 1) part = false;
    if (!part)
      W32(o + ndo::kStats + 4 * i, 0);
    else if (any)
      W32(o + ndo::kStats + 4 * i, rec + list_offset);
  }
  // Runs after both list pointers are settled; a player without a list passes 0 as the list.
  for (uint32_t i = 0; i < 2; ++i)
    WF32(o + ndo::kStatsTotal + 4 * i,
         pools::candidate_record_total(c, R32(o + ndo::kStats + 4 * i), 0u));

  // Comparison bytes.
  uint32_t a = R32(o + ndo::kStats), b = R32(o + ndo::kStats + 4);
  uint32_t cmp = o + ndo::kCompare;
  // Player 0 is tested first: without a list there, all eight bytes are 2, even if player 1 has
  // none either. Otherwise they are 1.
  if (a == 0 || b == 0) {
    for (uint32_t k = 0; k < ndo::kCompareCount; ++k) W8(cmp + k, a == 0 ? 2 : 1);
  } else {
    W8(cmp + 0, compare(R16(a + res::kCount20), R16(b + res::kCount20)));
    W8(cmp + 1, compare(R32(a + res::kShots), R32(b + res::kShots)));
    W8(cmp + 2, compare(R16(a + res::kBestCombo), R16(b + res::kBestCombo)));
    W8(cmp + 3, compare(R32(a + res::kGroupHits), R32(b + res::kGroupHits)));
    W8(cmp + 4, compare(R16(a + res::kEndSum), R16(b + res::kEndSum)));
    float ta = RF32(o + ndo::kStatsTotal), tb = RF32(o + ndo::kStatsTotal + 4);
    // Equal totals are not tested against zero themselves: they count as a tie only when player
    // 0's kCount20 is non-zero, else the byte is 0.
    W8(cmp + 5, ta > tb ? 1 : tb > ta ? 2 : R16(a + res::kCount20) != 0 ? 3 : 0);
    W8(cmp + 6, compare(R16(a + res::kCount32), R16(b + res::kCount32)));
    W8(cmp + 7, compare(R32(a + res::kScore), R32(b + res::kScore)));
  }

  // Caption lines.
  uint32_t title = o + ndo::kTitle, sub = o + ndo::kSubtitle;
  if (sel_a != 0) {
    // The stored stage index counts from 0, the printed number from 1.
    crt::format_into_buffer(c, title, kNdoFmtStage, int32_t(progress_index()) + 1);
    WF32(o + ndo::kTitleX, centred_x(c, title));
  } else if (sel_b != 0) {
    int32_t s1 = int32_t(R32(flow::kGameRecord + flow::game_record::kSelectorA));
    int32_t s2 = int32_t(R32(flow::kGameRecord + flow::game_record::kSelectorB));
    if (s1 == 0) {
      crt::strcpy(c, title, kNdoTextNoStage);
    } else {
      // The names form a table of groups: selector A picks the group, selector B the name inside
      // it. The suffix is appended to the copy, and only then is the line centred.
      crt::strcpy(c, title,
                  draw2d::kImgStageNames + uint32_t(s1) * draw2d::kStageNameGroupSize +
                      uint32_t(s2) * draw2d::kStageNameSize);
      crt::string_append(c, title, kNdoTextStageSuffix);
    }
    WF32(o + ndo::kTitleX, centred_x(c, title));
    // Courses are numbered from 1, three to each value of selector A: selectors 1 and 0 give 3 * 0
    // + 0 + 1 = 1, selectors 2 and 1 give 3 * 1 + 1 + 1 = 5.
    if (s1 == 0 && s2 == 0)
      crt::strcpy(c, sub, kNdoTextNoCourse);
    else
      crt::format_into_buffer(c, sub, kNdoFmtCourse, 3 * (s1 - 1) + s2 + 1);
    WF32(o + ndo::kSubtitleX, centred_x(c, sub));
  } else if (sel_c != 0) {
    crt::strcpy(c, title, R32(flow::kCurrentScene) == 9 ? kNdoTextScene9 : kNdoTextOther);
    crt::strcpy(c, sub, kNdoTextModeC);
    WF32(o + ndo::kTitleX, centred_x(c, title));
    WF32(o + ndo::kSubtitleX, centred_x(c, sub));
  }
}

GUEST_FN(80095498, 4552, defs::named_data_object_update) {
  float dt = float(c->f[1][0]);
  uint32_t o = R32(kNamedDataObjectPtr);
  if (o == 0) {
    c->r[3] = 1;
    return;
  }
  int32_t s1 = int32_t(R32(flow::kGameRecord + flow::game_record::kSelectorA));
  int32_t s2 = int32_t(R32(flow::kGameRecord + flow::game_record::kSelectorB));
  uint32_t prog = R32(pools::kNamedSlotsBlock);
  // True on the final entry of the progress record with both selectors 0: with a count of 5, at
  // index 4. The flag is only ever raised here, so clearing it is left to others.
  bool last = s1 == 0 && s2 == 0 && prog != 0 &&
              int32_t(R8(prog + pools::named_slots_block::kProgressIndex)) ==
                  int32_t(R8(prog + pools::named_slots_block::kProgressCount)) - 1;
  if (!last) W8(kNamedDataObjectMore, 1);

  // Limits how far one long frame can move the state timer, the caption clock and the tally, which
  // all use this value.
  if (dt > K(kNdoMaxStep)) dt = K(kNdoMaxStep);
  float timer = RF32(o + ndo::kTimer) + dt;
  WF32(o + ndo::kTimer, timer);
  WF32(o + ndo::kTotalTimer, RF32(o + ndo::kTotalTimer) + dt);

  const float zero = K(kNdoZero), one = K(kNdoOne);
  uint32_t movie = o + ndo::kMovie;
  uint32_t count = R32(movie + media::kFrameCount);
  float rate = RF32(movie + media::kFrameRate);
  int32_t frame = 0;
  float level = zero;
  uint32_t colour_a = 0, colour_b = 0;
  uint8_t digit_hi = 0, digit_lo = 0, fade_alpha = 0;
  bool done = false;
  uint32_t shown = movie;
  bool mode_b = R8(o + ndo::kModeB) != 0;
  // Clears the stored timer only; the local copy keeps its value for the rest of the frame.
  auto reset = [&] { WF32(o + ndo::kTimer, zero); };
  auto set_state = [&](uint32_t s) { W32(o + ndo::kState, s); };

  // The state is read once, so a state set inside the switch runs its own step from the next frame
  // on.
  uint32_t state = R32(o + ndo::kState);
  if (state < kNdoStateCount) {
    switch (state) {
      case 0: {
        // The timer equals the frame time only when it stood at 0 before. A frame of zero length
        // would also match, so it is excluded and the cue still plays just once, on the first
        // frame that advances.
        bool first = timer == dt && dt != 0.0f;
        frame = fctiwz(c, timer * rate);
        // Frames run from 0 to count - 1: with 60 frames, index 60 ends the movie and 59 is shown.
        // Later states keep that last frame on screen until the second movie starts.
        if (uint32_t(frame) >= count) {
          set_state(1);
          frame = int32_t(count - 1);
          reset();
        }
        if (first) cue(c, kNdoCueMovie);
        break;
      }
      case 1:
        frame = int32_t(count - 1);
        // The level is the size factor of the first texture's quads, growing from 0 to 1 here and
        // shrinking again in state 5.
        level = timer * K(kNdoFadeRate);
        if (level >= one) {
          set_state(2);
          reset();
          level = one;
        }
        break;
      case 2: {
        frame = int32_t(count - 1);
        level = one;
        colour_a = colour_b = 0xFF808080u;
        float tick = K(kNdoTick);
        // Ticks when the whole number of periods differs from the previous frame's. With a period
        // of 0.1, going from 0.19 to 0.21 changes 1 to 2 and plays the cue; several periods in one
        // frame still give one cue.
        if (fctiwz(c, timer / tick) != fctiwz(c, (timer - dt) / tick)) cue(c, kNdoCueTick);
        uint8_t n = uint8_t(fctiwz(c, timer * K(kNdoCountRate)));
        // The count-up shows 0 to 99 as two digits, 47 as 4 and 7. From 100 on, the high digit
        // becomes 11, a value the division cannot yield, and it stays so through states 3 and 4.
        if (n < 100) {
          digit_hi = n / 10;
          digit_lo = n % 10;
        } else {
          set_state(3);
          reset();
          digit_hi = 11;
          digit_lo = 0;
          cue(c, kNdoCueCounted);
        }
        break;
      }
      case 3:
        frame = int32_t(count - 1);
        level = one;
        colour_a = 0xFFFFFFFFu;
        colour_b = 0xFF808080u;
        digit_hi = 11;
        // Outside mode B this state reports done on each frame and waits for advance; mode B moves
        // on by itself after the hold time.
        if (!mode_b) {
          done = true;
        } else if (timer > K(kNdoHoldTime)) {
          set_state(4);
          reset();
        }
        break;
      case 4: {
        frame = int32_t(count - 1);
        level = one;
        digit_hi = 11;
        if (mode_b) print_player_lines(c, o, 4);
        // Falls linearly to 0 as the timer nears the fade time.
        float v = K(kNdoFadeScale) * (K(kNdoTextHalf) - timer);
        if (v > zero) {
          uint32_t u = crt::__cvt_fp2unsigned(c, double(v));
          // The multiplication copies the low byte into all four colour bytes, so every channel
          // fades together: 0x80 gives 0x80808080, and the halved second colour is 0x40404040.
          colour_a = (u & 0xFF) * 0x01010101u;
          colour_b = ((u / 2) & 0xFF) * 0x01010101u;
        } else {
          // Mode B goes through the tally before it closes; the other modes close at once.
          set_state(mode_b ? 7 : 5);
          reset();
        }
        break;
      }
      case 5:
        frame = int32_t(count - 1);
        level = one - timer * K(kNdoFadeRate);
        if (level <= zero) {
          set_state(6);
          reset();
          level = zero;
          cue(c, kNdoCueMovieB);
        }
        break;
      case 6:
        shown = o + ndo::kMovieB;
        frame = fctiwz(c, timer * RF32(shown + media::kFrameRate));
        // The second movie plays frames 0 to 35, then holds 35 and reports done. No step leads out
        // of this state; the object stays until destroyed.
        if (frame >= 36) {
          frame = 35;
          done = true;
        }
        break;
      case 7:
        tally_step(c, o, dt);
        frame = int32_t(count - 1);
        level = one;
        break;
      default: {  // 8 and 9
        frame = int32_t(count - 1);
        level = one;
        // Done is a pulse here: it is raised for one frame when the timer reaches the full level,
        // and the restart makes it come round again while the state lasts.
        if (RF32(o + ndo::kTallyTimer) >= one) {
          done = true;
          WF32(o + ndo::kTallyTimer, zero);
        }
        WF32(o + ndo::kTallyTimer, RF32(o + ndo::kTallyTimer) + dt);
        print_player_lines(c, o, state);
        if (state == 9) {
          // Entered through advance, which restarted the timer, so the overlay builds up from 0.
          // At the end it is forced to 255 for the frame that hands over to state 5.
          if (timer < K(kNdoTextHalf)) {
            fade_alpha = uint8_t(fctiwz(c, timer * K(kNdoFadeScale)));
          } else {
            set_state(5);
            fade_alpha = 255;
            reset();
          }
        }
        break;
      }
    }
  }

  // Drawing.
  state = R32(o + ndo::kState);
  uint32_t mt = R32(o + ndo::kMovieTexture);
  // The picture is attached again only when the frame number changes, so the held last frame costs
  // nothing further.
  if (mt != 0 && frame != int32_t(R32(o + ndo::kShownFrame))) {
    sys::texture_attach_movie_checked(c, mt, shown, uint32_t(frame), 0u);
    W32(o + ndo::kShownFrame, uint32_t(frame));
  }
  bool listed[2] = {R32(o + ndo::kStats) != 0, R32(o + ndo::kStats + 4) != 0};
  if (mt != 0) {
    // The descriptor's u16 at +8 and +10 are the movie's width and height here.
    int32_t w = R16(shown + media::kHeight), h = R16(shown + media::kWidth);
    // Both columns show the same movie frame; player 1's quad takes a negated height, while the
    // source size stays positive.
    for (uint32_t p = 0; p < 2; ++p)
      if (listed[p])
        quad(c, column_x(c, p), 0, w, p == 0 ? h : -h, mt, uint32_t(w), uint32_t(h), 0xFFFFFFFFu);
  }
  uint32_t tex0 = R32(o + ndo::kTexture);
  if (tex0 != 0 && level > zero) {
    for (uint32_t p = 0; p < 2; ++p) {
      if (!listed[p]) continue;
      uint32_t tw = draw2d::texture_width(c, int32_t(tex0));
      uint32_t th = draw2d::texture_height(c, int32_t(tex0));
      // Only the drawn size is scaled, the source rectangle stays whole: at level 0.5 a 128 wide
      // texture is drawn 64 wide.
      int32_t w = fctiwz(c, u32_to_float(tw) * level);
      int32_t h = fctiwz(c, u32_to_float(th) * level);
      quad(c, column_x(c, p), 0, w, h, tex0, tw, th, p == 0 ? 0xFFFF0000u : 0xFF0000FFu);
    }
  }
  named_data_object_results_draw(c, colour_b, colour_a, digit_hi, digit_lo);
  // Tests the state as re-read after the step: the frame that enters state 7 already draws the
  // lists, and the one that leaves 9 for 5 no longer does.
  if (state >= 7 && state <= 9) {
    for (uint32_t p = 0; p < 2; ++p) {
      if (!listed[p]) continue;
      uint32_t ts = R8(o + ndo::kTallyState + p);
      named_data_object_grade_list_draw(c, p, ts);
      named_data_object_grade_draw(c, p, ts);
    }
  }
  if (fade_alpha != 0 && tex0 != 0) {
    // What has been queued so far is flushed and the overlay drawn first, so that the fade quads
    // come after them.
    draw2d::draw2d_flush(c, 0);
    draw2d::overlay2d_draw(c);
    for (uint32_t p = 0; p < 2; ++p) {
      if (!listed[p]) continue;
      uint32_t tw = draw2d::texture_width(c, int32_t(tex0));
      uint32_t th = draw2d::texture_height(c, int32_t(tex0));
      // Puts the fade value in the top byte and in the player's own colour byte: 128 gives
      // 0x80800000 and 0x80000080, and 255 gives the same tints as the quads above.
      uint32_t colour = fade_alpha * (p == 0 ? 0x01010000u : 0x01000001u);
      quad(c, column_x(c, p), 0, int32_t(tw), int32_t(th), tex0, tw, th, colour);
    }
  }
  // The caption step runs on each frame, whether or not the state is done. The AND is bitwise with
  // 0 or 1, so just the lowest bit of its result counts.
  uint32_t r = named_data_object_caption_step(c);
  c->r[3] = (done ? 1u : 0u) & r & 0xFF;
}
