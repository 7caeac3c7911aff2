#include "tools/synthetic_play.h"

#include <utility>

#include "game/flow/main_module.h"
#include "game/flow/main_module_modes.h"
#include "game/play/player_start.h"
#include "game/scenes/boot_options.h"
#include "game/scenes/play_helpers.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/stage_list.h"
#include "game/stages/stage1.h"
#include "game/stages/stage10.h"
#include "game/stages/stage2.h"
#include "game/stages/stage3.h"
#include "game/stages/stage4.h"
#include "game/stages/stage5.h"
#include "game/stages/stage6.h"
#include "game/stages/stage7.h"
#include "game/stages/stage8.h"
#include "game/stages/stage9.h"
#include "game/stages/stage_setup.h"

namespace {
using F = std::pair<uint32_t, float>;
void floats(SyntheticImage& m, std::initializer_list<F> values) {
  for (auto [a, v] : values) {
    uint32_t b;
    static_assert(sizeof b == sizeof v);
    __builtin_memcpy(&b, &v, 4);
    m.u32(a, b);
  }
}

// The stage modules' routines by stage number.
struct StageRoutines {
  uint32_t create, frame, end;
};
constexpr StageRoutines kStages[11] = {
    {0, 0, 0},
    {stages::stage1_create, stages::stage1_update, stages::stage1_destroy},
    {stages::stage2_create, stages::stage2_update, stages::stage2_destroy},
    {stages::stage3_create, stages::stage3_update, stages::stage3_destroy},
    {stages::stage4_create, stages::stage4_update, stages::stage4_destroy},
    {stages::stage5_create, stages::stage5_update, stages::stage5_destroy},
    {stages::stage6_create, stages::stage6_update, stages::stage6_destroy},
    {stages::stage7_create, stages::stage7_update, stages::stage7_destroy},
    {stages::stage8_create, stages::stage8_update, stages::stage8_destroy},
    {stages::stage9_create, stages::stage9_update, stages::stage9_destroy},
    {stages::stage10_create, stages::stage10_update, stages::stage10_destroy},
};

// Every stage may run at any level; each has a name and a one-line title.
void stage_table(SyntheticImage& m) {
  namespace sr = scenes::stage_record;
  for (uint32_t n = 1; n < uint32_t(scenes::kStageCount); ++n) {
    const uint32_t rec = scenes::kStageTable + sr::kSize * n;
    m.u32(rec + sr::kCreateRoutine, kStages[n].create);
    m.u32(rec + sr::kFrameRoutine, kStages[n].frame);
    m.u32(rec + sr::kEndRoutine, kStages[n].end);
    m.u32(rec + sr::kMemoryKib, 0);
    m.u32(rec + sr::kRequiredLevel, 0);
    m.str(rec + sr::kName, "Stage " + std::to_string(n));
    m.str(rec + sr::kTitleLine, synthetic_stage_title(int(n)));
    m.str(rec + sr::kTitleLine2, "");
  }
  // The stage grid (also the exclusion rows and the completion values): entry (A, B) holds
  // three stages, the twelve entries going round the ten stages.
  uint32_t next = 0;
  for (uint32_t e = 0; e < scenes::kStageGridRows * scenes::kStageGridColumns; ++e)
    for (uint32_t k = 0; k < scenes::kStageEntrySlots; ++k)
      m.u32(scenes::kStageListGrid + scenes::kStageEntrySize * e + 4 * k, 1 + next++ % 10);
}

// The play scene's state table and timings (seconds): a title of half a second, the intro's
// burst and create job within the next 0.6 s, a title held for a second over the standing
// stage, a one-second fade after the results.
void play_scene(SyntheticImage& m) {
  using namespace scenes;
  constexpr uint32_t kBlocks[11] = {0x8002C4D4, 0x8002CD38, 0x8002D040, 0x8002CD38,
                                    0x8002CFAC, 0x8002D190, 0x8002D288, 0x8002D70C,
                                    0x8002D96C, 0x8002DA20, 0x8002DAF0};
  for (uint32_t i = 0; i < 11; ++i) m.u32(kPlayStateTable + 4 * i, kBlocks[i]);
  floats(m, {{kImgPlayCl, 0.0f},
             {kImgPlayCc, 1.0f},
             {kImgPlayCj, 0.5f},
             {kImgPlayCh, 1.0f},
             {kImgPlaySkip, 2.0f},
             {kImgPlayStepMax, 0.1f},
             {kImgPlayStageStepMax, 0.05f},
             {kImgPlayFadeBase, 10.0f},
             {kImgPlayFadeRate, 100.0f},
             {kImgPlayTitleFade, 0.25f},
             {kImgPlayTitleEnd, 0.5f},
             {kImgPlayTitleBase, 20.0f},
             {kImgPlayTitleRate, 40.0f},
             {kImgPlayCa, 0.2f},
             {kImgPlayBurstBefore, 0.2f},
             {kImgPlayCg, 0.4f},
             {kImgPlayIntroEnd, 0.6f},
             {kImgPlayCb, 0.75f},
             {kImgPlayCd, 0.3f},
             {kImgPlayCe, 500.0f},
             {kImgPlayCf, 0.9f},
             {kImgPlayCi, 0.1f},
             {kImgPlayCk, 0.5f},
             {kImgPlayCp, 0.016f},
             {kImgOverlayFadeEnd, 80.0f},
             {kImgOverlayPulse, 200.0f},
             {kImgPlayRumble, 0.5f},
             {kImgPlayHitTimer, 7.0f},
             {kImgPlayDownTimer, 9.0f},
             {kPlayStageBoostBase, 6.0f}});
  m.str(kFmtStageSoundFile, "stage%d.snd");
  m.str(stages::kNameResultsTexture, "results");
}

// The stage-test mode: "stagetest N" selects boot option N, whose value is stage N; the line it
// pushes after the stage names the idle mode, which ends at its first frame (its end time lies
// below any sum of frame times).
void stage_test_mode(SyntheticImage& m) {
  m.str(flow::kRunModeName9, "stagetest");
  m.str(flow::kRunModeName5, "idle");
  m.str(scenes::kBootOptionDelimiters, " ");
  m.str(scenes::kBootOptionKeyword, "stagetest");
  for (uint32_t n = 1; n <= uint32_t(scenes::boot_option_record::kCount); ++n)
    m.u32(scenes::kBootOptionTable + scenes::boot_option_record::kSize * (n - 1) +
              scenes::boot_option_record::kValue,
          n);
  m.str(scenes::kFmtStageTestBootLine, "idle");
  m.str(flow::kIdleFormat, "%f");
  floats(m, {{flow::kIdlePeriod, 1000.0f}, {flow::kIdleEnd, -1.0f}});
  // A new start takes the first ramp value (the switch's first case).
  for (uint32_t w = 0; w < play::kRampSwitchCount; ++w)
    m.u32(play::kRampSwitchTable + 4 * w, play::player_start + 0x19C);
  floats(m, {{play::kImgRamp0, 1.0f},
             {play::kImgEventBase, 1.0f},
             {play::kImgEventRange, 1.0f},
             {play::kImgEventDivisor, 32768.0f}});
}

// Stage 1: six actors walking in for two seconds of stage time.
void stage1(SyntheticImage& m) {
  using namespace stages;
  floats(m,
         {{kImgS1Zero, 0.0f},          {kImgS1StageTime, 2.0f},     {kImgS1DelayBase, 1.0f},
          {kImgS1DelayTime, 2.0f},     {kImgS1Half, 0.5f},          {kImgS1DelayRand, 1.0f / 32768},
          {kImgS1Slow, 2.0f},          {kImgS1WalkStep, 0.01f},     {kImgS1WalkEnd, 1.0f},
          {kImgS1Scale, 1.0f},         {kImgS1WalkMirror, 1.0f},    {kImgS1WalkRate, 100.0f},
          {kImgS1WalkStart, 0.0f},     {kImgS1BodyRaise, 95.0f},    {kImgS1SpinRate, 0.25f},
          {kImgS1SpinMax, 0.125f},     {kImgS1FallDrift, 50.0f},    {kImgS1Gravity, 100.0f},
          {kImgS1Floor, 0.9f},         {kImgS1BurstDx, 5.0f},       {kImgS1BurstZ, -1.0f},
          {kImgS1BurstA1, 1.5f},       {kImgS1BurstA2, 2.5f},       {kImgS1BurstB1, 3.5f},
          {kImgS1BurstB2, 4.5f},       {kImgS1BurstC2, 5.5f},       {kImgS1FastEnter, 4.0f},
          {kImgS1ReactRate, 1.0f},     {kImgS1SpriteMirrorX, 10},   {kImgS1SpriteRaise, 115.0f},
          {kImgS1DropSpeed, 4.0f},     {kImgS1DropMirrorX, 20},     {kImgS1DropRaise, 30.0f},
          {kImgS1DropVy, -50.0f},      {kImgS1BodyBoxW, 69.0f},     {kImgS1BodyBoxH, 95.0f},
          {kImgS1SpriteOffset, 8.0f},  {kImgS1TimeShown, -3.0f},    {kImgS1ShadeA, 0.1f},
          {kImgS1ShadeB, 0.1f},        {kImgS1CatchLine, 0.5f},     {kImgS1WindowALeft, 0.125f},
          {kImgS1WindowARight, 0.25f}, {kImgS1WindowBLeft, 0.625f}, {kImgS1WindowBRight, 0.75f},
          {kImgS1CatchZ, -2.0f},       {kImgS1CatchA1, 6.5f},       {kImgS1CatchB1, 7.5f}});
  m.str(kNameStageClipBase, "s1clip");
  m.str(kFmtBackdropTexture, "s1bg%d");
  m.str(kNameBackdropBase, "s1back");
  m.str(kNameBackdropSuffix0, "a");
  m.str(kNameBackdropSuffix1, "b");
  m.str(kLabelHeads, "HEAD");
  m.str(kLabelCatches, "CATCH");
  m.str(kLabelAllStayed, "ALL STAYED");
  m.str(kLabelSomeStayed, "SOME STAYED");
  m.str(kLabelTotal, "TOTAL");
}
}  // namespace

std::string synthetic_stage_test_line(int stage) { return "stagetest " + std::to_string(stage); }
std::string synthetic_stage_title(int stage) { return "STAGE " + std::to_string(stage); }

void synthetic_play_data(SyntheticImage& image, SyntheticFiles& files) {
  stage_table(image);
  play_scene(image);
  stage_test_mode(image);
  stage1(image);
  (void)files;
}
