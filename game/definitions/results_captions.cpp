// The caption step of the named-data object: the title and then the subtitle typed out in one
// place, held and faded, with a click every two characters and the scene's announcement.
#include "game/definitions/results_captions.h"

#include "game/definitions/named_data_objects.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/play/player_actions.h"
#include "game/pools/named_resources.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace defs;
namespace ndo = defs::named_data_object;

namespace {

// Derives one line of text, its length and its colour from the object's clock and state, then
// copies, clicks and queues it through a single path. The picture is rebuilt on each call; the
// announcement mark and the last click count are the globals written here. Outside the closing
// states the clock runs through typing, hold, title fade, subtitle typing and a final wait.
// Closing states only fade a full line out.
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBufferSize = 32;

// A fading green of alpha a.
uint32_t faded(Ctx* c, float v) {
  // The low byte is kept, so the alpha wraps instead of saturating: 200.0 gives 0xC800C800, 256.0
  // gives 0.
  uint32_t a = crt::__cvt_fp2unsigned(c, double(v)) & 0xFF;
  return a << 24 | a << 8;
}

// 3 (selector A - 1) + selector B: the course of the game record's selectors.
int32_t course() {
  int32_t s1 = int32_t(R32(flow::kGameRecord + flow::game_record::kSelectorA));
  int32_t s2 = int32_t(R32(flow::kGameRecord + flow::game_record::kSelectorB));
  // A = 2, B = 1 gives 3 * 1 + 1 = 4.
  return 3 * (s1 - 1) + s2;
}

// The announcement of the running scene, once per phase.
void announce(Ctx* c, int32_t scene) {
  switch (scene) {
    case 10:
      sound::sound_play_cue(c, kNdoCueBank, kCaptionCueScene10);
      break;
    case 9:
      sound::sound_play_cue(c, kNdoCueBank, kCaptionCueScene9);
      break;
    case 6:
      play::player_worker_job_start(c, uint32_t(int32_t(kCaptionVoiceCourse) + course()),
                                    kCaptionVoiceCourseEnd, 1);
      break;
    default:
      switch (int32_t(R32(scenes::kPlayState))) {
        case 1: {
          uint32_t prog = R32(pools::kNamedSlotsBlock);
          // Without a slots block the stage is 0, so the job gets 730; stage 2 gives 732.
          uint32_t stage = prog != 0 ? R8(prog + pools::named_slots_block::kProgressIndex) : 0;
          play::player_worker_job_start(c, kCaptionVoiceStage, kCaptionVoiceStageBase + stage, 1);
          break;
        }
        case 3:
          sound::sound_play_cue(c, kNdoCueBank, kCaptionCuePlay3);
          break;
        default:
          break;
      }
  }
}
}  // namespace

GUEST_FN(80096E90, 1200, defs::named_data_object_caption_step) {
  uint32_t o = R32(kNamedDataObjectPtr);
  if (o == 0) {  // nothing to show: finished
    c->r[3] = 1;
    return;
  }
  // One byte past the buffer stays 0: a copy of 32 characters is still a terminated text.
  GuestFrame fr(c, kBufferSize + 4);
  const uint32_t buf = fr.at(0);
  // The zeroed tail is what the click test below reads once the count has passed the end of the
  // text.
  crt::memset(c, buf, 0, kBufferSize);
  W8(buf + kBufferSize, 0);

  const float t = RF32(o + ndo::kTotalTimer);
  const int32_t state = int32_t(R32(o + ndo::kState));
  const bool mode_b = R8(o + ndo::kModeB) != 0;
  const int32_t scene = int32_t(R32(flow::kCurrentScene));
  const uint32_t title = o + ndo::kTitle, sub = o + ndo::kSubtitle;
  const bool has_sub = R8(sub) != 0;
  const bool closing =
      state == 5 || state == 6 || (state == 9 && mode_b) || (state == 4 && !mode_b);

  // Defaults: the whole title in solid green, not finished. The branches change only what differs.
  uint32_t line = title, colour = kGreen, result = 0;
  int32_t count = int32_t(kCaptionChars);
  if (!closing) {
    if (t < K(kCaptionTypeEnd)) {
      count = fctiwz(c, t * K(kCaptionTypeRate));
      if (R8(kNamedDataObjectMark) == 0) {
        W8(kNamedDataObjectMark, 1);
        announce(c, scene);
      }
    } else if (t < K(kNdoHoldTime)) {
      // The hold re-arms the mark set while typing; without this the scene 6 job below could not
      // start.
      W8(kNamedDataObjectMark, 0);
    } else {
      if (R8(kNamedDataObjectMark) == 0 && scene == 6) {
        W8(kNamedDataObjectMark, 1);
        play::player_worker_job_start(c, kCaptionVoiceCleared,
                                      uint32_t(int32_t(kCaptionVoiceStageBase) + course()), 1);
      }
      if (!has_sub) {
        // The sequence reports its end, yet the full title is still drawn in this step.
        result = 1;
      } else if (t < K(kCaptionFadeEnd)) {
        colour = faded(c, (K(kCaptionFadeEnd) - t) * K(kNdoFadeScale));
      } else if (t < K(kCaptionSubEnd)) {
        line = sub;
        // Counting from the title's fade end makes the subtitle start at 0 characters.
        count = fctiwz(c, (t - K(kCaptionFadeEnd)) * K(kCaptionTypeRate));
      } else {
        line = sub;
        result = t > K(kCaptionDone) ? 1 : 0;
      }
    }
  } else {
    line = has_sub ? sub : title;
    if (t > K(kCaptionCloseEnd)) {
      c->r[3] = 1;
      return;
    }
    colour = faded(c, (K(kCaptionCloseEnd) - t) * K(kCaptionCloseFade));
  }

  // A negative count (a clock below zero) copies nothing rather than a huge length.
  if (count < 0) count = 0;
  if (count > int32_t(kBufferSize)) count = int32_t(kBufferSize);
  crt::string_copy_bounded(c, buf, line, uint32_t(count));
  int32_t last_click = R8(kNamedDataObjectClickCount);
  int32_t diff = count - last_click;
  // The distance counts both ways because the subtitle starts again at 0: after a click at 10,
  // count 1 gives -9 and clicks. After 4, count 5 is silent and 6 clicks. A 0 at the last position
  // means the text has ended, and count 0 must not index before the buffer.
  if ((diff >= 2 || diff <= -2) && count != 0 && R8(buf + uint32_t(count) - 1) != 0) {
    W8(kNamedDataObjectClickCount, uint8_t(count));
    sound::sound_play_cue(c, kNdoCueBank, kCaptionCueClick);
  }
  // Moves the green byte to red and keeps alpha: 0xFF00FF00 becomes 0xFFFF0000.
  if (R8(o + ndo::kModeC) != 0) colour = (colour & 0xFF000000u) | ((colour >> 8) & 0xFF) << 16;
  if (colour != 0) {
    float x = RF32(o + (line == title ? ndo::kTitleX : ndo::kSubtitleX));
    text::screen_printf(c, kCaptionFont, colour, kCaptionFlags, buf, x,
                        K(kCaptionY) * K(flow::kViewHeight), K(kNdoTextScale), K(kNdoZero));
  }
  c->r[3] = result;
}
