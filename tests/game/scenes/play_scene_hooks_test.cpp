/*
 * Runs the play scene's enter hook, draw hook and title text step on guest memory, with the
 * routines they call replaced by fakes. A test writes the state, timer, flags and game record
 * words, calls the hook, then compares the order of the fake calls and their arguments. The
 * expected orders are put together from world(), pre_pass() and tail(). The order is one shared
 * list, cleared before a hook call, while a fake keeps its own calls for the whole test, so loops
 * compare count differences or the latest call. PlayTitleTest reuses the fixture to follow a title
 * over several steps.
 */
#include "game/scenes/play_scene_hooks.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_system.h"
#include "game/effects/status_display_draw.h"
#include "game/flow/game_record.h"
#include "game/math/node_tree.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/play/session_timeline.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/play_helpers.h"
#include "game/scenes/play_scene_data.h"
#include "game/scenes/stage_list.h"
#include "game/scenes/stage_table.h"
#include "game/sound/sound_facade.h"
#include "game/system/registry.h"
#include "game/text/popups.h"
#include "game/text/screen_text.h"
#include "game/video/rumble.h"
#include "tests/support/guest_test.h"

namespace {
namespace gr = flow::game_record;
namespace sv = scenes::play_session_view;
using namespace scenes;

constexpr uint32_t kRecord = flow::kGameRecord;
// The tables and the node serve only as distinct argument values: the fakes receive them and no
// test writes anything at their addresses. The session address is different, since the status
// display test fills fields behind it.
constexpr uint32_t kTableA = 0x80500000, kTableB = 0x80500100, kTableC = 0x80500200,
                   kTableD = 0x80500300, kNode = 0x80500400, kSession = 0x80501000;

// The draw hook's constants, as written into the image by the tests.
constexpr float kCa = 0.3f, kCb = 1.0f, kCc = 1.0f, kCd = 1.5f, kCe = 200.0f, kCf = 2.5f,
                kCg = 1.25f, kCh = 0.75f, kCi = 0.1f, kCj = 0.7f, kCk = 0.3f, kCl = 0.0f,
                kCp = 0.016f;
// The horizontal and vertical scale words. Caption positions are fractions of these, so the
// resting text of the stage cards lies at 0.3 x 480 = 144 and 0.7 x 640 = 448.
constexpr float kW = 480.0f, kH = 640.0f;

// The fakes are members, so they stand in for their routines through SetUp and the whole test
// body. A routine the hook newly calls has to get a fake here as well, or it will not show up in
// the compared order.
class PlaySceneHooksTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgPlayCa, kCa);
    put_f32(kImgPlayCb, kCb);
    put_f32(kImgPlayCc, kCc);
    put_f32(kImgPlayCd, kCd);
    put_f32(kImgPlayCe, kCe);
    put_f32(kImgPlayCf, kCf);
    put_f32(kImgPlayCg, kCg);
    put_f32(kImgPlayCh, kCh);
    put_f32(kImgPlayCi, kCi);
    put_f32(kImgPlayCj, kCj);
    put_f32(kImgPlayCk, kCk);
    put_f32(kImgPlayCl, kCl);
    put_f32(kImgPlayCp, kCp);
    put_f32(kPlayScaleX, kW);
    put_f32(kPlayScaleY, kH);
    put_words(kPlayInstanceTables, {kTableA, kTableB, kTableC, kTableD});
    // These two flags and the node pointer are the defaults world() is written for. A test that
    // changes one of them can no longer compare with world() as it is.
    put_u8(kPlayDrawListAFlag, 1);
    put_u8(kPlayDrawNodeFlag, 1);
    put_u32(kPlayDrawNode, kNode);
    put_u32(play::kSessionState, kSession);
    // One non-zero texture word opens the draw gate that most states need. With both words zero
    // they draw nothing, so a test of the normal view depends on this line.
    put_u32(kRecord + gr::kTextureA, 1);
    put_u32(kRecord + gr::kCurrentStage, 3);
    put_str(kStageTable + 3 * stage_record::kSize + stage_record::kName, "STAGE 3");
    fake_call_order().clear();
  }
  // Clears the order after the writes and just before the hook, so the list holds one draw only.
  // The fakes' own call records are not cleared, which is why callers use back() or a count taken
  // beforehand.
  void draw(int32_t state, float timer) {
    put_u32(kPlaySceneState, uint32_t(state));
    put_f32(kPlaySceneTimer, timer);
    fake_call_order().clear();
    scenes::play_scene_draw(&c);
  }
  // The world pass with table A and the node, as the flags of SetUp have it.
  static std::vector<uint32_t> world() {
    // Read as release and transform pairs: table A, then the node, table B, the first particle
    // pass, tables C and D, and the second particle pass. The list holds addresses only, so the
    // tables look alike here; the world pass test tells them apart by argument.
    return {sys::instance_table_release,          sys::instance_table_transform,
            math::node_transform_apply,           sys::instance_table_release,
            sys::instance_table_transform,        effects::particle_effects_draw_first,
            sys::instance_table_release,          sys::instance_table_transform,
            sys::instance_table_release,          sys::instance_table_transform,
            effects::particle_effects_draw_second};
  }
  // The status display is the one optional part, and it comes last. Pass false where the session
  // or the scene flag hides it.
  static std::vector<uint32_t> tail(bool status = true) {
    std::vector<uint32_t> v{play::session_return_zero, text::popup_draw};
    if (status) v.push_back(effects::status_display_draw);
    return v;
  }
  static std::vector<uint32_t> pre_pass() {
    // The list is flushed on both sides of the overlay, so quads queued earlier are out before it
    // is drawn and its own do not mix with the world pass that follows.
    return {draw2d::draw2d_flush, draw2d::overlay2d_draw, draw2d::draw2d_flush};
  }
  static std::vector<uint32_t> cat(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  Fake sort{sys::instance_table_release}, transform{sys::instance_table_transform};
  Fake node{math::node_transform_apply};
  Fake first{effects::particle_effects_draw_first}, second{effects::particle_effects_draw_second};
  Fake zero{play::session_return_zero}, popups{text::popup_draw};
  Fake status{effects::status_display_draw};
  Fake flush{draw2d::draw2d_flush}, overlay{draw2d::overlay2d_draw};
  Fake panel{scenes::play_panel_draw};
  Fake particles{effects::particle_system_update}, stage_fx{effects::stage_effects_draw};
  Fake quad{draw2d::screen_quad_add}, printf_{text::screen_printf};
  Fake setup{scenes::stage_list_setup}, cue{sound::sound_play_cue_b};
};

// The cue comes from the record at index 3 x A + B, twelve in all. Selectors (1, 2) give index 5
// and (3, 1) give 10, so the expected cue words are 0x80510005 and 0x8051000A.
TEST_F(PlaySceneHooksTest, EnterClearsTheStateSetsUpTheStagesAndPlaysTheOpeningCue) {
  struct Case {
    int32_t a, b;
  };
  for (const Case k : {Case{0, 0}, Case{1, 2}, Case{3, 1}, Case{2, 0}}) {
    SCOPED_TRACE(std::to_string(k.a) + "," + std::to_string(k.b));
    // State and stage start at non-zero values so that the zeros checked afterwards can only come
    // from the enter hook.
    put_u32(kPlaySceneState, 6);
    put_u32(kRecord + gr::kCurrentStage, 7);
    put_u32(kRecord + gr::kSelectorA, uint32_t(k.a));
    put_u32(kRecord + gr::kSelectorB, uint32_t(k.b));
    // Every per-selector record names its own cue.
    for (uint32_t i = 0; i < 12; ++i)
      put_u32(kRecord + gr::kEntries + i * gr::kEntrySize + selector_record::kOpeningCue,
              0x80510000u + i);
    fake_call_order().clear();
    const size_t cues = cue.count();
    scenes::play_scene_enter(&c);
    EXPECT_EQ(R32(kPlaySceneState), 0u);
    EXPECT_EQ(R32(kRecord + gr::kCurrentStage), 0u);
    EXPECT_EQ(fake_call_order(),
              (std::vector<uint32_t>{scenes::stage_list_setup, sound::sound_play_cue_b}));
    ASSERT_EQ(cue.count(), cues + 1);
    EXPECT_EQ(cue.calls().back().arg(0), kPlaySoundBank);
    EXPECT_EQ(cue.calls().back().arg(1), 0x80510000u + uint32_t(3 * k.a + k.b));
  }
  // Selectors that name no game: the set-up still runs, but no cue is played.
  for (const Case k : {Case{-1, -1}, Case{4, 0}, Case{0, 3}, Case{-1, 0}}) {
    // Each selector needs its own range check, not just the index made from them. (0, 3) gives
    // index 3, which is the valid record of (1, 0), while (4, 0) gives 12, one past the last
    // record.
    SCOPED_TRACE(std::to_string(k.a) + "," + std::to_string(k.b));
    put_u32(kRecord + gr::kSelectorA, uint32_t(k.a));
    put_u32(kRecord + gr::kSelectorB, uint32_t(k.b));
    put_u32(kPlaySceneState, 6);
    fake_call_order().clear();
    scenes::play_scene_enter(&c);
    EXPECT_EQ(R32(kPlaySceneState), 0u);
    EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{scenes::stage_list_setup}));
  }
  // The cue word of selectors (1, 2) is the one at the documented place.
  put_u32(kRecord + gr::kSelectorA, 1);
  put_u32(kRecord + gr::kSelectorB, 2);
  // The offset is spelled out in numbers instead of the named constants, so a wrong constant
  // cannot cancel itself out on both sides. 1620 is one row of three 540-byte records, and 2 x 540
  // goes on to the third record of that row.
  put_u32(kRecord + 0x68 + 1620 + 2 * 540 + 0x194, 0x80520000u);
  scenes::play_scene_enter(&c);
  EXPECT_EQ(cue.calls().back().arg(1), 0x80520000u);
}

TEST_F(PlaySceneHooksTest, StatesPickWhatIsDrawn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string name;
    int32_t state;
    float timer;
    bool gates;
    // A byte and not a bool, because the last case needs the value 2 to show that only 1 turns the
    // world on. The false and true in the other rows become 0 and 1.
    uint8_t world_flag;
    std::vector<uint32_t> want;
  };
  const std::vector<uint32_t> none;
  // State 0 draws the world whatever the flag and the texture words say. State 5 always has its
  // pre-pass, and adds the world without asking the flag once a word is set. States 7 (from Cj on
  // or with NaN) and 9 draw nothing even with everything enabled. The rest draw the tail behind
  // the gate, and the world only with the flag at 1.
  const Case cases[] = {
      {"0 draws the world and the tail", 0, 0.0f, true, false, cat(world(), tail())},
      {"0 ignores the record's words", 0, 0.0f, false, false, cat(world(), tail())},
      {"5: pre-pass, then always the world", 5, 0.0f, true, false,
       cat(cat(pre_pass(), world()), tail())},
      {"5 with both words 0: the pre-pass only", 5, 0.0f, false, true, pre_pass()},
      {"6 at exactly Cl: the normal view without world", 6, kCl, true, false, tail()},
      {"6 at exactly Cl with the world flag", 6, kCl, true, true, cat(world(), tail())},
      {"6 at Cl with both words 0", 6, kCl, false, true, none},
      {"7 at Cj draws nothing", 7, kCj, true, true, none},
      {"7 past Cj draws nothing", 7, 9.0f, true, true, none},
      {"7 with NaN draws nothing", 7, nan, true, true, none},
      {"9 draws nothing", 9, 0.0f, true, true, none},
      {"1 without the world flag", 1, 0.0f, true, false, tail()},
      {"1 with the world flag", 1, 0.0f, true, true, cat(world(), tail())},
      {"8 with the world flag", 8, 0.0f, true, true, cat(world(), tail())},
      {"10 with the world flag", 10, 0.0f, true, true, cat(world(), tail())},
      {"negative with the world flag", -3, 0.0f, true, true, cat(world(), tail())},
      {"2 with both words 0", 2, 0.0f, false, true, none},
      {"world flag 2 is not 1", 3, 0.0f, true, 2, tail()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(kRecord + gr::kTextureA, k.gates ? 1 : 0);
    put_u32(kRecord + gr::kTextureB, 0);
    put_u8(kPlayDrawWorldFlag, k.world_flag);
    draw(k.state, k.timer);
    EXPECT_EQ(fake_call_order(), k.want);
  }
  // The second word alone opens the gate too.
  put_u32(kRecord + gr::kTextureA, 0);
  // 0x100 has a zero low byte, so this passes only when the gate tests the whole word.
  put_u32(kRecord + gr::kTextureB, 0x100);
  put_u8(kPlayDrawWorldFlag, 0);
  draw(4, 0.0f);
  EXPECT_EQ(fake_call_order(), tail());
}

TEST_F(PlaySceneHooksTest, WorldPassDrawsEachTableAndTheNodeByTheirFlags) {
  struct Case {
    std::string name;
    uint8_t list_a, node_flag;
    uint32_t node;
    std::vector<uint32_t> tables;  // r3 of the sorts, in order
    bool node_drawn;
  };
  // Table A and the node are the only optional parts. The node needs both its flag and a non-zero
  // pointer, so the last two cases switch off one condition each.
  const Case cases[] = {
      {"all", 1, 1, kNode, {kTableA, kTableB, kTableC, kTableD}, true},
      {"no table A", 0, 1, kNode, {kTableB, kTableC, kTableD}, true},
      {"node flag off", 1, 0, kNode, {kTableA, kTableB, kTableC, kTableD}, false},
      {"no node", 1, 1, 0, {kTableA, kTableB, kTableC, kTableD}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u8(kPlayDrawListAFlag, k.list_a);
    put_u8(kPlayDrawNodeFlag, k.node_flag);
    put_u32(kPlayDrawNode, k.node);
    // Counts from before the draw turn the fakes' growing call lists into the calls of this case,
    // and also serve as the index of its first call.
    const size_t sorts = sort.count(), transforms = transform.count(), nodes = node.count();
    draw(0, 0.0f);
    ASSERT_EQ(sort.count() - sorts, k.tables.size());
    ASSERT_EQ(transform.count() - transforms, k.tables.size());
    for (size_t i = 0; i < k.tables.size(); ++i) {
      EXPECT_EQ(sort.call(sorts + i).arg(0), k.tables[i]);
      EXPECT_EQ(transform.call(transforms + i).arg(0), k.tables[i]);
    }
    ASSERT_EQ(node.count() - nodes, k.node_drawn ? 1u : 0u);
    if (k.node_drawn) {
      EXPECT_EQ(node.calls().back().arg(0), kNode);
    }
  }
}

TEST_F(PlaySceneHooksTest, StatusDisplayOnlyWhenNothingHidesIt) {
  struct Case {
    std::string name;
    uint32_t session, word;
    uint8_t byte, hidden;
    bool drawn;
  };
  // Each case after the first changes a single input, so a hidden display has one possible cause.
  // A zero session pointer counts as hidden too, and 0xFF shows that the scene flag hides at
  // values other than 1.
  const Case cases[] = {
      {"nothing hides it", kSession, 0, 0, 0, true}, {"session word", kSession, 1, 0, 0, false},
      {"session byte", kSession, 0, 1, 0, false},    {"scene flag", kSession, 0, 0, 0xFF, false},
      {"no session state", 0, 0, 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(play::kSessionState, k.session);
    put_u32(kSession + sv::kStatusHoldWord, k.word);
    put_u8(kSession + sv::kStatusHoldByte, k.byte);
    put_u8(kPlayStatusHiddenFlag, k.hidden);
    draw(0, 0.0f);
    EXPECT_EQ(fake_call_order(), cat(world(), tail(k.drawn)));
  }
}

// Rounds a result to single precision. Expected values call it after each operation, in the order
// the tested code works, since rounding once at the end can differ in the last bit and the
// comparisons are exact.
float f32(double v) { return float(v); }

// State 6: the panel's alpha and position by the timer, then the flush, the particles and the
// stage effects, and past Ca the caption sliding in.
TEST_F(PlaySceneHooksTest, TitleCardSixFadesThePanelAndSlidesTheCaptionIn) {
  struct Case {
    float t;
    uint32_t alpha;
    float pos;
    bool caption;
    float f;
  };
  // The alpha is compared as a low byte. From Cb up to Cd it is (t - Cd) x Ce, so t = 1 gives
  // -100, or 156 as a byte; from Cd on it is (Cf - t) x Ce, so t = 2 gives 100. The caption's f is
  // Ch x (t - Ca), 0.675 at t = 1.2, and jumps to Cc once t reaches Cg.
  const Case cases[] = {
      {0.1f, 0, f32(0.1f / kCa), false, 0},
      {kCa, 0, kCc, false, 0},  // T = Ca: no caption (strictly greater)
      {0.5f, 0, kCc, true, f32(f32(0.5f - kCa) * kCh)},
      // Where Cj x H, and Cj x g, round differently in single than in the sum after them.
      {0.302f, 0, kCc, true, f32(f32(0.302f - kCa) * kCh)},
      // Exactly at Cb the fade in starts, at Cd the fade out, at Cg the caption is at rest.
      {kCb, uint32_t(int32_t(f32(f32(kCb - kCd) * kCe))) & 0xFF, kCc, true,
       f32(f32(kCb - kCa) * kCh)},
      {kCd, uint32_t(int32_t(f32(f32(kCf - kCd) * kCe))) & 0xFF, kCc, true, kCc},
      {kCg, uint32_t(int32_t(f32(f32(kCg - kCd) * kCe))) & 0xFF, kCc, true, kCc},
      {0.443f, 0, kCc, true, f32(f32(0.443f - kCa) * kCh)},
      {1.2f, uint32_t(int32_t(f32(f32(1.2f - kCd) * kCe))) & 0xFF, kCc, true,
       f32(f32(1.2f - kCa) * kCh)},
      {2.0f, uint32_t(int32_t(f32(f32(kCf - 2.0f) * kCe))) & 0xFF, kCc, true, kCc},
      {3.0f, 0, kCc, true, kCc},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    draw(6, k.t);
    std::vector<uint32_t> want{
        draw2d::draw2d_flush, draw2d::overlay2d_draw,          scenes::play_panel_draw,
        draw2d::draw2d_flush, effects::particle_system_update, effects::stage_effects_draw};
    if (k.caption) {
      want.push_back(draw2d::screen_quad_add);
      want.push_back(text::screen_printf);
    }
    ASSERT_EQ(fake_call_order(), want);
    EXPECT_EQ(panel.calls().back().arg(0) & 0xFF, k.alpha);
    EXPECT_EQ(float(panel.calls().back().farg(0)), k.pos);
    EXPECT_EQ(flush.calls().back().arg(0), 0u);
    EXPECT_EQ(particles.calls().back().arg(0), 0u);
    EXPECT_EQ(float(particles.calls().back().farg(0)), kCp);
    EXPECT_EQ(stage_fx.calls().back().arg(0), 0u);
    // Without a caption nothing new reached the quad and text fakes. Their last call would belong
    // to an earlier case, or not exist at all in the first ones.
    if (!k.caption) continue;
    // With f = 0.675, y is 0.325 x 640 = 208, which puts the text 208 past its resting place of
    // 448. At f = 1 it is 0 and the text stands still.
    const float y = f32(f32(kCc - k.f) * kH);
    // The quad's size follows the same f: 0.675 x 48 = 32.4 while sliding and 48 at rest.
    const float g = f32(k.f * f32(kCi * kW));
    const FakeCall& q = quad.calls().back();
    EXPECT_EQ(q.arg(0), 0x80u << 24);
    EXPECT_EQ(q.arg(1), 0x80u << 24);
    EXPECT_EQ(float(q.farg(0)), kCl);
    EXPECT_EQ(float(q.farg(1)), f32(f32(kCk * kW) - f32(kCj * g)));
    EXPECT_EQ(float(q.farg(2)), kH);
    EXPECT_EQ(float(q.farg(3)), g);
    const FakeCall& p = printf_.calls().back();
    EXPECT_EQ(p.arg(0), 4u);
    EXPECT_EQ(p.arg(1), 0xFFFFFFFFu);
    EXPECT_EQ(p.arg(2), 21u);
    EXPECT_EQ(p.arg(3), kStageTable + 3 * stage_record::kSize + stage_record::kName);
    EXPECT_EQ(float(p.farg(0)), f32(f32(kCj * kH) + y));
    EXPECT_EQ(float(p.farg(1)), f32(kCk * kW));
    EXPECT_EQ(float(p.farg(2)), kCc);
    EXPECT_EQ(float(p.farg(3)), kCl);
  }
  // At exactly Ca the slide is over: the panel is at rest (Cc, here 0.75), not at Ca / Ca.
  put_f32(kImgPlayCc, 0.75f);
  // Ca / Ca is 1, the same as the usual Cc, so only a different Cc can show which of the two the
  // hook uses at the boundary.
  draw(6, kCa);
  EXPECT_EQ(float(panel.calls().back().farg(0)), 0.75f);
}

TEST_F(PlaySceneHooksTest, TitleCardSevenSlidesTheCaptionOut) {
  // At 0.03 the quotient t / Ca is rounded to single before 1 - it.
  for (float t : {0.1f, 0.03f, 0.3f, 0.49f}) {
    // 0.3 equals Ca and has no panel, as the panel needs t strictly below Ca. All four times lie
    // below Cj, after which the card draws nothing.
    SCOPED_TRACE(t);
    draw(7, t);
    std::vector<uint32_t> want{draw2d::draw2d_flush, draw2d::overlay2d_draw,
                               draw2d::screen_quad_add, text::screen_printf};
    if (t < kCa) want.push_back(scenes::play_panel_draw);
    ASSERT_EQ(fake_call_order(), want);
    // f now shrinks as time passes: at t = 0.1 it is 0.75 x 0.6 = 0.45, so y is 352. State 7
    // subtracts y, giving 448 - 352 = 96, where state 6 adds it, so the text leaves on the other
    // side from where it came in.
    const float f = f32(kCh * f32(kCj - t));
    const float y = f32(f32(kCc - f) * kH);
    EXPECT_EQ(float(quad.calls().back().farg(3)), f32(f * f32(kCi * kW)));
    EXPECT_EQ(float(printf_.calls().back().farg(0)), f32(f32(kCj * kH) - y));
    if (t < kCa) {
      EXPECT_EQ(panel.calls().back().arg(0) & 0xFF, 0u);
      EXPECT_EQ(float(panel.calls().back().farg(0)), f32(kCc - f32(t / kCa)));
    }
  }
}

TEST_F(PlaySceneHooksTest, TitleCardsWithoutAStageDrawNoCaption) {
  // 11 is the first number past the stage table. The negative ones must fail as signed numbers,
  // and INT32_MIN + 5 would pass for stage 5 if only its low bits were looked at. The panel and
  // effects are still drawn; only the caption needs a valid stage.
  for (int32_t stage : {11, 12, 1000, -1, INT32_MIN + 5}) {
    SCOPED_TRACE(stage);
    put_u32(kRecord + gr::kCurrentStage, uint32_t(stage));
    draw(6, 0.5f);
    EXPECT_EQ(
        fake_call_order(),
        (std::vector<uint32_t>{draw2d::draw2d_flush, draw2d::overlay2d_draw,
                               scenes::play_panel_draw, draw2d::draw2d_flush,
                               effects::particle_system_update, effects::stage_effects_draw}));
    draw(7, 0.1f);
    EXPECT_EQ(fake_call_order(),
              (std::vector<uint32_t>{draw2d::draw2d_flush, draw2d::overlay2d_draw,
                                     scenes::play_panel_draw}));
  }
  // Stage 0 and 10 are below 11: captioned.
  for (int32_t stage : {0, 10}) {
    put_u32(kRecord + gr::kCurrentStage, uint32_t(stage));
    draw(7, 0.3f);
    // Stops the test before back() is used on an empty list, which would be undefined.
    ASSERT_EQ(printf_.count() > 0, true);
    EXPECT_EQ(printf_.calls().back().arg(3),
              kStageTable + uint32_t(stage) * stage_record::kSize + stage_record::kName);
  }
}
}  // namespace

namespace {
// Adds the two routines that only the title step calls here. play_cue stands for sound_play_cue
// and is separate from the inherited cue, which stands for sound_play_cue_b.
class PlayTitleTest : public PlaySceneHooksTest {
 protected:
  // Sets only the scene state. The title's own state and time stay in the game record from one
  // call to the next, so a row of step() calls plays out as one sequence.
  void step(int32_t state, float dt) {
    put_u32(kPlaySceneState, uint32_t(state));
    fake_call_order().clear();
    scenes::play_title_texts_step(&c, dt);
  }
  uint32_t title_state() const { return R32(kRecord + gr::kTitleState); }
  float title_time() const { return RF32(kRecord + gr::kTitleTime); }
  Fake play_cue{sound::sound_play_cue};
  Fake rumble{video::rumble_pulse};
};

TEST_F(PlayTitleTest, CueAndRumbleThenTheStageNumberUntilCfThenTheClosingCue) {
  // The starting step plays the cue and the rumble but does not count its own 0.5: the time is
  // still 0 afterwards, and the text first appears on the next step.
  step(6, 0.5f);
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{sound::sound_play_cue, video::rumble_pulse}));
  EXPECT_EQ(play_cue.call(0).arg(0), kPlaySoundBank);
  EXPECT_EQ(play_cue.call(0).arg(1), kCuePlayTitle);
  EXPECT_EQ(rumble.call(0).arg(0), 0u) << "no view shake";
  EXPECT_EQ(title_state(), kPlayTitleShown);
  EXPECT_EQ(title_time(), 0.0f);
  // Shown: the stage number text each step, the time adding up, until Cf (2.5).
  for (float want : {1.0f, 2.0f}) {
    step(6, 1.0f);
    ASSERT_EQ(fake_call_order(), (std::vector<uint32_t>{text::screen_printf}));
    EXPECT_EQ(title_time(), want);
    const FakeCall& p = printf_.calls().back();
    EXPECT_EQ(p.arg(0), 4u);
    EXPECT_EQ(p.arg(2), 21u);
    EXPECT_EQ(p.arg(3), kFmtPlayTitle);
    EXPECT_EQ(p.arg(4), 3u) << "the current stage";
    EXPECT_EQ(float(p.farg(0)), f32(kCk * kW));
    EXPECT_EQ(float(p.farg(1)), f32(kCi * kH));
  }
  // The time goes from 2.0 to 2.5 and only has to reach Cf, not pass it. The step that gets there
  // plays the closing cue and prints no text.
  step(6, 0.5f);  // 2.5 = Cf
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{sound::sound_play_cue}));
  EXPECT_EQ(play_cue.calls().back().arg(1), kCuePlayTitleEnd);
  EXPECT_EQ(title_state(), kPlayTitleDone);
  step(6, 0.5f);
  EXPECT_TRUE(fake_call_order().empty()) << "done until the card ends";
  // Another state resets it; the next card starts it again.
  step(0, 0.5f);
  EXPECT_EQ(title_state(), 0u);
  EXPECT_EQ(title_time(), 0.0f);
  step(6, 0.5f);
  EXPECT_EQ(title_state(), kPlayTitleShown);
  // Three cues in all: the opening and closing one of the first card, and the opening one of the
  // second.
  EXPECT_EQ(play_cue.count(), 3u);
}

TEST_F(PlayTitleTest, NoTextWithoutAStage) {
  // Stage 0 has no number text here, although the card's caption accepts it. The range of this
  // text is 1 to 10.
  for (int32_t stage : {0, 11, -1}) {
    SCOPED_TRACE(stage);
    put_u32(kRecord + gr::kCurrentStage, uint32_t(stage));
    put_u32(kRecord + gr::kTitleState, kPlayTitleShown);
    put_f32(kRecord + gr::kTitleTime, 0.0f);
    step(6, 0.5f);
    EXPECT_TRUE(fake_call_order().empty());
    // The time runs on without a text, so a card with no valid stage still reaches its end.
    EXPECT_EQ(title_time(), 0.5f);
  }
  // Stages 1 and 10, the ends of the range, have their text.
  for (int32_t stage : {1, 10}) {
    SCOPED_TRACE(stage);
    put_u32(kRecord + gr::kCurrentStage, uint32_t(stage));
    put_u32(kRecord + gr::kTitleState, kPlayTitleShown);
    put_f32(kRecord + gr::kTitleTime, 0.0f);
    step(6, 0.5f);
    ASSERT_EQ(fake_call_order(), (std::vector<uint32_t>{text::screen_printf}));
    EXPECT_EQ(printf_.calls().back().arg(4), uint32_t(stage));
  }
  // Only state 6 keeps a title going. The neighbouring card states reset it without playing the
  // closing cue.
  for (int32_t other : {5, 7, 9}) {
    put_u32(kRecord + gr::kTitleState, kPlayTitleShown);
    step(other, 0.5f);
    EXPECT_TRUE(fake_call_order().empty());
    EXPECT_EQ(title_state(), 0u);
  }
}
}  // namespace
