// The caption step: typing, holding and fading the two lines, the clicks and the announcements.
#include "game/definitions/results_captions.h"

#include <string>
#include <vector>

#include "game/definitions/named_data_objects.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/play/player_actions.h"
#include "game/pools/named_resources.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/text/screen_text.h"
#include "tests/game/definitions/named_data_object_fixture.h"

namespace {
using namespace defs;
namespace ndo = defs::named_data_object;

constexpr uint32_t kProgress = 0x80530000u;

// One line as handed to the text printer. The colour holds alpha, red, green and blue from the top
// byte down. Comparing x exactly is fine, because the expected 100 and 200 are passed through
// without arithmetic.
struct Shown {
  uint32_t colour;
  std::string text;
  float x;
  bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "{" << std::hex << s.colour << std::dec << " '" << s.text << "' " << s.x << "}";
}

// Checks the caption step as a function of the caption time, which each test writes directly
// instead of letting it run. The title types until T1, holds until T2 and fades until T3; the
// subtitle types until T4 and stays, and the step reports 1 once the time is past T5. The closing
// states use a fade of their own that ends at T6. The mark and the click count are globals that
// carry over between steps, so tests set them before they rely on them.
class ResultsCaptionsTest : public NamedDataObjectFixture {
 protected:
  void SetUp() override {
    NamedDataObjectFixture::SetUp();
    put_f32(kNdoZero, 0.0f);
    put_f32(kNdoTextScale, 2.0f);
    put_f32(kCaptionTypeEnd, 1.0f);    // T1
    put_f32(kCaptionTypeRate, 16.0f);  // R
    put_f32(kNdoHoldTime, 1.5f);       // T2
    put_f32(kCaptionFadeEnd, 2.0f);    // T3
    put_f32(kNdoFadeScale, 510.0f);    // F1
    put_f32(kCaptionSubEnd, 3.0f);     // T4
    put_f32(kCaptionDone, 3.5f);       // T5
    put_f32(kCaptionCloseEnd, 0.5f);   // T6
    put_f32(kCaptionCloseFade, 510.0f);
    put_f32(kCaptionY, 0.75f);
    live_object(0);
    put_str(kObj + ndo::kTitle, "GREAT SHOT");
    put_str(kObj + ndo::kSubtitle, "NEXT");
    put_f32(kObj + ndo::kTitleX, 100.0f);
    put_f32(kObj + ndo::kSubtitleX, 200.0f);
    put_u32(flow::kCurrentScene, 5);
    put_u8(kNamedDataObjectMark, 1);  // no announcement unless a test asks for one
  }
  // One step at caption time t: the result, and what was queued.
  uint32_t step(float t) {
    put_f32(kObj + ndo::kTotalTimer, t);
    // The print fake appends, so the list is emptied first and then holds the lines of this step
    // alone. The return value is 1 when the caption has finished and 0 while it is still running.
    shown.clear();
    return named_data_object_caption_step(&c);
  }
  // Lists the cue names played since index from, and checks on the way that each went to the
  // expected bank.
  std::vector<uint32_t> cues(size_t from = 0) const {
    std::vector<uint32_t> out;
    for (size_t i = from; i < cue_.count(); ++i) {
      EXPECT_EQ(cue_.call(i).arg(0), kNdoCueBank);
      out.push_back(cue_.call(i).arg(1));
    }
    return out;
  }

  std::vector<Shown> shown;
  Fake print_{text::screen_printf, [this](Ctx* t) {
                EXPECT_EQ(t->r[3], 1u);
                EXPECT_EQ(t->r[5], 20u);
                EXPECT_EQ(float(t->f[2][0]), 0.75f * kHeight);
                EXPECT_EQ(t->f[3][0], 2.0);
                EXPECT_EQ(t->f[4][0], 0.0);
                // The text has to be copied during the call: the typed part lives in a buffer on
                // the step's stack and is gone after the step returns.
                shown.push_back({t->r[4], get_str(t->r[6]), float(t->f[1][0])});
              }};
  Fake cue_{sound::sound_play_cue};
  Fake job_{play::player_worker_job_start};
};

TEST_F(ResultsCaptionsTest, TheOpeningTypesHoldsFadesAndTypesTheSubtitle) {
  // While typing, the number of characters is time x R cut to a whole number: 0.25 x 16 shows 4.
  // The rows at 1.0 and 3.0 use a rate of 2, where typing would show only two characters, so the
  // full line proves that typing ends exactly at T1 and T4. With an empty subtitle the title never
  // fades, and the step is finished from T2 on.
  struct Case {
    float t;
    const char* sub;
    uint32_t result;
    std::vector<Shown> want;
    float rate = 16.0f, fade_end = 2.0f;  // R, T3
  } cases[] = {
      {0.0f, "NEXT", 0, {{0xFF00FF00u, "", 100.0f}}},
      {0.25f, "NEXT", 0, {{0xFF00FF00u, "GREA", 100.0f}}},
      {0.7f, "NEXT", 0, {{0xFF00FF00u, "GREAT S", 100.0f}}, 10.0f},  // 0.7f x 10: 7 in single
      {0.999f, "NEXT", 0, {{0xFF00FF00u, "GREAT SHOT", 100.0f}}},
      {1.0f, "NEXT", 0, {{0xFF00FF00u, "GREAT SHOT", 100.0f}}, 2.0f},  // T1: typed out
      {1.25f, "NEXT", 0, {{0xFF00FF00u, "GREAT SHOT", 100.0f}}},
      {1.5f, "NEXT", 0, {{0xFF00FF00u, "GREAT SHOT", 100.0f}}},   // a = 0.5 x 510 = 255
      {1.75f, "NEXT", 0, {{0x7F007F00u, "GREAT SHOT", 100.0f}}},  // a = 127.5
      {1.999f, "NEXT", 0, {}},                                    // a = 0.51: nothing
      {2.0f, "NEXT", 0, {{0xFF00FF00u, "", 200.0f}}},             // T3: the subtitle starts
      {2.125f, "NEXT", 0, {{0xFF00FF00u, "NE", 200.0f}}},
      // 2.5 - 1.6f is 0.9f; x 10 is 8.9999998 exactly, 9 in single.
      {2.5f, "NEXT STAGE", 0, {{0xFF00FF00u, "NEXT STAG", 200.0f}}, 10.0f, 1.6f},
      {2.75f, "NEXT", 0, {{0xFF00FF00u, "NEXT", 200.0f}}},
      {3.0f, "NEXT", 0, {{0xFF00FF00u, "NEXT", 200.0f}}, 2.0f},  // T4: typed out
      {3.25f, "NEXT", 0, {{0xFF00FF00u, "NEXT", 200.0f}}},
      {3.5f, "NEXT", 0, {{0xFF00FF00u, "NEXT", 200.0f}}},
      {3.75f, "NEXT", 1, {{0xFF00FF00u, "NEXT", 200.0f}}},
      {1.5f, "", 1, {{0xFF00FF00u, "GREAT SHOT", 100.0f}}},
      {9.0f, "", 1, {{0xFF00FF00u, "GREAT SHOT", 100.0f}}},
      {1.25f, "", 0, {{0xFF00FF00u, "GREAT SHOT", 100.0f}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.t << " " << k.sub);
    put_str(kObj + ndo::kSubtitle, k.sub);
    // Rate and fade end are written for each row, so a row with its own values does not change the
    // rows after it.
    put_f32(kCaptionTypeRate, k.rate);
    put_f32(kCaptionFadeEnd, k.fade_end);
    EXPECT_EQ(step(k.t), k.result);
    EXPECT_EQ(shown, k.want);
  }
}

TEST_F(ResultsCaptionsTest, TheClosingStatesFadeTheLastLine) {
  // State 4 closes only when mode B is off and state 9 only when it is on. The closing states show
  // the last line, here the subtitle, and the others run the normal opening.
  struct Case {
    uint32_t state;
    uint8_t mode_b;
    bool closing;
  } states[] = {{5, 0, true},  {6, 1, true},  {9, 1, true},  {4, 0, true},  {4, 1, false},
                {9, 0, false}, {0, 0, false}, {3, 1, false}, {7, 1, false}, {8, 0, false}};
  for (const Case& s : states) {
    SCOPED_TRACE(testing::Message() << s.state << " " << int(s.mode_b));
    put_u32(kObj + ndo::kState, s.state);
    put_u8(kObj + ndo::kModeB, s.mode_b);
    uint32_t r = step(0.25f);
    if (s.closing) {
      EXPECT_EQ(r, 0u);
      // (0.5 - 0.25) x 510 is 127.5, cut to 0x7F. The green byte is dimmed together with alpha, so
      // both fall to 0x7F.
      EXPECT_EQ(shown, (std::vector<Shown>{{0x7F007F00u, "NEXT", 200.0f}}));
    } else {
      EXPECT_EQ(shown, (std::vector<Shown>{{0xFF00FF00u, "GREA", 100.0f}}));
    }
  }
  put_u32(kObj + ndo::kState, 5);
  // Without a subtitle the title is the last line, so it is the one that fades, at its own x.
  put_u8(kObj + ndo::kSubtitle, 0);
  step(0.0f);
  EXPECT_EQ(shown, (std::vector<Shown>{{0xFF00FF00u, "GREAT SHOT", 100.0f}}));
  EXPECT_EQ(step(0.5f), 0u);  // alpha 0: nothing queued, not yet finished
  EXPECT_TRUE(shown.empty());
  // The end is strict: at exactly 0.5 the line is already invisible but the step still returns 0,
  // and only a later time returns 1.
  EXPECT_EQ(step(0.5001f), 1u);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ResultsCaptionsTest, ModeCShowsTheCaptionInRed) {
  put_u8(kObj + ndo::kModeC, 3);
  step(0.5f);
  // A non-zero mode C changes only the colour. Typing keeps its pace, with 0.5 x 16 showing 8
  // characters, and the fade dims alpha and red in the same way.
  EXPECT_EQ(shown, (std::vector<Shown>{{0xFFFF0000u, "GREAT SH", 100.0f}}));
  step(1.75f);
  EXPECT_EQ(shown, (std::vector<Shown>{{0x7F7F0000u, "GREAT SHOT", 100.0f}}));
}

TEST_F(ResultsCaptionsTest, TypingClicksEveryTwoCharactersUntilTheTextEnds) {
  put_u8(kNamedDataObjectClickCount, 0);
  std::vector<uint32_t> clicks;
  for (int n = 0; n <= 12; ++n) {
    size_t from = cue_.count();
    // n / 16 is exact in binary, so at rate 16 the step sees exactly n characters and no rounding
    // can move a click.
    step(float(n) / 16.0f);
    if (!cues(from).empty()) clicks.push_back(uint32_t(n));
  }
  // "GREAT SHOT" has 10 characters: no click past its end.
  EXPECT_EQ(clicks, (std::vector<uint32_t>{2, 4, 6, 8, 10}));
  EXPECT_EQ(cues(), std::vector<uint32_t>(5, kCaptionCueClick));
  EXPECT_EQ(R8(kNamedDataObjectClickCount), 10u);

  // A short line: one click, then the copied text has ended.
  put_str(kObj + ndo::kTitle, "AB");
  put_u8(kNamedDataObjectClickCount, 0);
  clicks.clear();
  for (int n = 1; n <= 6; ++n) {
    size_t from = cue_.count();
    step(float(n) / 16.0f);
    if (!cues(from).empty()) clicks.push_back(uint32_t(n));
  }
  EXPECT_EQ(clicks, std::vector<uint32_t>{2});

  // Going back by two clicks as well (the subtitle starts again from 0 characters).
  put_str(kObj + ndo::kTitle, "GREAT SHOT");
  // A count left over from an earlier line may be higher than the new one. The click depends on
  // the distance in either direction, so going from 31 to 2 clicks and stores 2.
  put_u8(kNamedDataObjectClickCount, 31);
  size_t from = cue_.count();
  step(2.125f);  // the subtitle at 2 characters
  EXPECT_EQ(cues(from), std::vector<uint32_t>{kCaptionCueClick});
  EXPECT_EQ(R8(kNamedDataObjectClickCount), 2u);
  // By exactly two, and by one, which does not click.
  put_str(kObj + ndo::kSubtitle, "NEXT STAGE");
  for (const auto& [clicked, want] : {std::pair{4, true}, std::pair{3, false}}) {
    SCOPED_TRACE(clicked);
    put_u8(kNamedDataObjectClickCount, uint8_t(clicked));
    from = cue_.count();
    step(2.125f);
    EXPECT_EQ(cues(from).size(), want ? 1u : 0u);
    // Without a click the stored count stays as it was. Small steps therefore add up until they
    // are two apart from the last click.
    EXPECT_EQ(R8(kNamedDataObjectClickCount), want ? 2u : uint32_t(clicked));
  }
}

TEST_F(ResultsCaptionsTest, TheFirstEntryGivesTheScenesAnnouncementOnce) {
  // A row expects either a sound cue, a worker job or nothing. For scene 6 the first job argument
  // depends on both selectors as 771 + 3 x (A - 1) + B, which for 2 and 3 is 777.
  struct Case {
    int32_t scene, play;
    std::vector<uint32_t> cues;
    std::vector<uint32_t> job;  // r3, r4, r5
  } cases[] = {
      {10, 1, {kCaptionCueScene10}, {}},
      {9, 1, {kCaptionCueScene9}, {}},
      {6, 1, {}, {771 + 3 * 1 + 3, 781, 1}},  // selectors 2 and 3
      {5, 1, {}, {765, 734, 1}},              // stage 4 of the progress record
      {12, 1, {}, {765, 734, 1}},
      {5, 3, {kCaptionCuePlay3}, {}},
      {5, 2, {}, {}},
      {5, 0, {}, {}},
  };
  put_u32(flow::kGameRecord + flow::game_record::kSelectorA, 2);
  put_u32(flow::kGameRecord + flow::game_record::kSelectorB, 3);
  put_u32(pools::kNamedSlotsBlock, kProgress);
  put_u8(kProgress + pools::named_slots_block::kProgressIndex, 4);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.scene << " " << k.play);
    put_u32(flow::kCurrentScene, uint32_t(k.scene));
    put_u32(scenes::kPlayState, uint32_t(k.play));
    put_u8(kNamedDataObjectMark, 0);
    put_u8(kNamedDataObjectClickCount, 0);
    size_t cue_from = cue_.count(), jobs = job_.count();
    step(0.0f);
    // The announcement sets the mark, and the mark keeps it from being given again on later steps.
    EXPECT_EQ(R8(kNamedDataObjectMark), 1u);
    EXPECT_EQ(shown, (std::vector<Shown>{{0xFF00FF00u, "", 100.0f}}));
    EXPECT_EQ(cues(cue_from), k.cues);  // no click at count 0
    ASSERT_EQ(job_.count() - jobs, k.job.empty() ? 0u : 1u);
    if (!k.job.empty()) {
      const FakeCall& j = job_.calls().back();
      EXPECT_EQ((std::vector<uint32_t>{j.arg(0), j.arg(1), j.arg(2)}), k.job);
    }
    // 0.0625 x 16 is one character, too few for a click, so any additional cue here would be a
    // repeated announcement.
    step(0.0625f);  // once per phase
    EXPECT_EQ(cue_.count() - cue_from, k.cues.size());
    EXPECT_EQ(job_.count() - jobs, k.job.empty() ? 0u : 1u);
  }
}

TEST_F(ResultsCaptionsTest, TheHoldClearsTheMarkAndSceneSixCallsTheClearedVoiceOnce) {
  put_u32(flow::kGameRecord + flow::game_record::kSelectorA, 3);
  put_u32(flow::kGameRecord + flow::game_record::kSelectorB, 1);
  for (int32_t scene : {6, 5}) {
    SCOPED_TRACE(scene);
    put_u32(flow::kCurrentScene, uint32_t(scene));
    put_u8(kNamedDataObjectMark, 1);
    size_t jobs = job_.count(), cue_from = cue_.count();
    step(1.25f);
    // The hold clears the mark that the opening set, which makes it free for the fade. In scene 6
    // the fade then starts its job once and sets the mark again; in scene 5 nothing does, and it
    // stays 0.
    EXPECT_EQ(R8(kNamedDataObjectMark), 0u);
    step(1.5f);
    step(1.75f);
    if (scene == 6) {
      ASSERT_EQ(job_.count() - jobs, 1u);
      EXPECT_EQ(job_.calls().back().arg(0), 766u);
      // The second argument follows the selectors as 730 + 3 x (A - 1) + B, so 3 and 1 give 737.
      EXPECT_EQ(job_.calls().back().arg(1), 730u + 3 * 2 + 1);
      EXPECT_EQ(job_.calls().back().arg(2), 1u);
      EXPECT_EQ(R8(kNamedDataObjectMark), 1u);
    } else {
      EXPECT_EQ(job_.count(), jobs);
      EXPECT_EQ(R8(kNamedDataObjectMark), 0u);
    }
    for (uint32_t name : cues(cue_from)) EXPECT_EQ(name, kCaptionCueClick);
  }
}

TEST_F(ResultsCaptionsTest, AFullBufferIsStillATerminatedText) {
  // A title that fills its 32 bytes, typed at 32 characters, over a stack of stale bytes.
  put_str(kObj + ndo::kTitle, std::string(32, 'A'));
  // 0.75 x 64 asks for 48 characters, more than the title's 32, so the copy must stop at 32 and
  // still end with a zero. The 0xEE bytes below would appear as additional characters if that zero
  // were missing.
  put_f32(kCaptionTypeRate, 64.0f);
  put_bytes(kTestStackTop - 0x100, std::vector<uint8_t>(0x100, 0xEE));
  step(0.75f);
  EXPECT_EQ(shown, (std::vector<Shown>{{0xFF00FF00u, std::string(32, 'A'), 100.0f}}));
}

TEST_F(ResultsCaptionsTest, WithoutAnObjectTheCaptionIsFinished) {
  put_u32(kNamedDataObjectPtr, 0);
  // With no object the step answers 1, the same as for a finished caption, and prints nothing.
  EXPECT_EQ(named_data_object_caption_step(&c), 1u);
  EXPECT_EQ(print_.count(), 0u);
}
}  // namespace
