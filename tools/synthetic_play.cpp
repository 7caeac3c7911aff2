#include "tools/synthetic_play.h"

#include <utility>
#include <vector>

#include "formats/game/image_tables.h"
#include "formats/game/stages/stage1_image.h"
#include "game/flow/main_module.h"
#include "game/flow/main_module_modes.h"
#include "game/play/player_start.h"
#include "game/scenes/boot_options.h"
#include "game/scenes/play_helpers.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/stage_table.h"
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
#include "game/stages/stage9_figures.h"
#include "game/stages/stage_setup.h"
#include "game/video/aim_input.h"
#include "game/video/remote_input.h"
#include "tools/synthetic_stages.h"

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
  for (int32_t i = 0; i < kPlayStateCount; ++i)
    m.u32(kPlayStateTable + 4 * uint32_t(i), image_tables::kPlayStateBlocks[i]);
  m.str(kFmtPlayTitle, "STAGE %d");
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

// The textures stage 5 loads (the texture manager's own names and settings are the front end's
// data).
void textures(SyntheticImage&, SyntheticFiles& files) {
  for (const char* name : {"s5regions.tpl", "s5splat0.tpl", "s5splat1.tpl", "s5splat2.tpl"})
    files[name] = synthetic_palette_file(8, 8, 0xFF);  // opaque white
}
// Aiming: the remote's pointer maps [-1, 1] onto the view, B is the trigger, and a remote at
// rest is not shaken.
void aiming(SyntheticImage& m) {
  floats(m, {{video::kImgPointerLow, -1.0f},
             {video::kImgPointerHigh, 1.0f},
             {video::kShakeThreshold, 2.0f}});
  m.f64(video::kImgPointerOffset, 1.0);
  m.f64(video::kImgPointerScale, 0.5);
  m.u32(video::kAimTriggerMask, video::kGameButtonB);
}

// Stage 1: six actors walking in for two seconds of stage time.
void stage1(SyntheticImage& m) {
  using namespace stages;
  for (auto [a, v] : stage1_image_floats(2.0f)) floats(m, {{a, v}});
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

// Stage 3: five structures on the ground, enemies launched from above every eight frames for
// twenty seconds of stage time.
void stage3(SyntheticImage& m) {
  using namespace stages;
  floats(m, {{kImgS3TileH, 0.125f},
             {kImgS3TileW, 0.15625f},
             {kImgS3FieldLine, -0.0625f},
             {kImgS3LaunchY, 0.8125f},
             {kImgS3GroundY, 0.875f},
             {kImgS3StageTime, 20.0f},
             {kImgS3ScaleBoth, 48.0f},
             {kImgS3ScaleOne, 32.0f},
             {kImgS3Half, 0.5f},
             {kImgS3Zero, 0.0f},
             {kImgS3ShotSpeed, 8.0f},
             {kImgS3ShotZ, -1.0f},
             {kImgS3Flip, -1.0f},
             {kImgS3TrailSpeed, 3.0f},
             {kImgS3TrailAngle, 0.25f},
             {kImgS3MarkerTime, 2.0f},
             {kImgS3MarkerGrey, 100.0f},
             {kImgS3MarkerGrow, 16.0f},
             {kImgS3BlastLife, 1.0f},
             {kImgS3Double, 2.0f},
             {kImgS3GrowBase, 0.25f},
             {kImgS3GrowScale, 0.75f},
             {kImgS3FadeGrey, 255.0f},
             {kImgS3HeadingBase, 1.5707964f},
             {kImgS3RandScale, 1.0f / 32768.0f},
             {kImgS3SweepMargin, 40.0f},
             {kImgS3SweepFlight, 4.0f},
             {kImgS3SweepDelay, 0.5f},
             {kImgS3AllDownTime, -0.5f},
             {kImgS3SmokeRise, -2.0f},
             {kImgS3ClockY, 20.0f},
             {kImgS3P0X, 0.125f},
             {kImgS3ScoreY, 440.0f},
             {kImgS3P1X, 0.75f},
             {kImgS3LastStretch, -100.0f},
             {kImgS3PhaseLen, 1000.0f},
             {kImgS3Wait0, 4.0f},
             {kImgS3F0, 8.0f},
             {kImgS3Salvo8, 1000.0f},
             {kImgS3Sweep1, 1000.0f},
             {kImgS3Salvo6a, 1000.0f},
             {kImgS3Salvo6b, 1000.0f}});
  m.f64(kImgS3StructStep, 1.0 / 6.0);
  m.str(kStage3LabelKills, "KILLS");
  m.str(kStage3LabelStanding, "STANDING");
  m.str(kStage3LabelAll, "ALL");
  m.str(kStage3LabelTotal, "TOTAL");
}

// Stage 5: four paintable boxes in a row (regions 0-3, keys 10-13 in the map file), 32 pixels
// apart; the three splat masks all paint the full square (a splat paints the same whatever
// variant it draws); four seconds of stage time.
void stage5(SyntheticImage& m, SyntheticFiles& files) {
  using namespace stages;
  namespace rg = stage5_region;
  floats(m, {{kImgS5Zero, 0.0f},
             {kImgS5CpuStart, 1.0f},
             {kImgS5CpuLead, 1.5f},
             {kImgS5CpuShared, 0.4f},
             {kImgS5AutoFire, 0.25f},
             {kImgS5StageTime, 4.0f},
             {kImgS5BannerScale, 1.0f},
             {kImgS5BannerW, 384.0f},
             {kImgS5BannerH, 256.0f},
             {kImgS5TimeUpEnd, -0.5f},
             {kImgS5GrowEnd, -0.25f},
             {kImgS5ResultEnd, -1.0f},
             {kImgS5GrowFactor, 1.0f},
             {kImgS5Spin, 1.0f},
             {kImgS5ResultTurn, 0.0f},
             {kImgS5BannerTurn, 0.0f},
             {kImgS5PulseTime, 0.5f}});
  for (uint32_t r = 0; r < uint32_t(kStage5Regions); ++r) {
    const uint32_t e = kStage5RegionTable + rg::kSize * r;
    m.u8(e + rg::kKey, uint8_t(10 + r));
    m.u8(e + rg::kValue, r < 4 ? kSyntheticStage5Values[r] : 0);
    m.u32(e + rg::kPoints, r < 4 ? uint32_t(kSyntheticStage5Worth[r]) : 0);
  }
  m.str(kStage5NameRegionTex, "s5regions.tpl");
  m.str(kStage5FileMap, "s5map.bin");
  m.str(kStage5FileMode, "r");
  m.str(kStage5FmtSplat, "s5splat%d.tpl");
  m.str(kStage5FmtMask, "s5mask%d.bin");
  m.str(kStage5NameBackground, "s5picture");
  m.str(kStage5NameBanner0, "s5banner0");
  m.str(kStage5NameBanner1, "s5banner1");
  m.str(kStage5NameBannerCpu, "s5bannercpu");
  m.str(kStage5NameBannerNone, "s5bannernone");
  m.str(kStage5LabelCompletion, "PAINTED");
  m.str(kStage5LabelRegions, "REGIONS");
  m.str(kStage5LabelBonus, "BONUS");
  m.str(kStage5LabelTotal, "TOTAL");
  m.str(kStage5FmtNumber, "%d");
  std::vector<uint8_t> map(size_t(kStage5FileRow) * size_t(kStage5MapHeight), 0);
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t y = kSyntheticStage5Box.top; y <= kSyntheticStage5Box.bottom; ++y)
      for (uint32_t x = 0; x < kSyntheticStage5Box.width; ++x)
        map[size_t(y) * kStage5FileRow + kSyntheticStage5Box.left + kSyntheticStage5Box.pitch * r +
            x] = uint8_t(10 + r);
  files["s5map.bin"] = std::move(map);
  for (uint32_t v = 0; v < 3; ++v) {
    std::vector<uint8_t> mask(size_t(kStage5MaskSide) * kStage5MaskSide);
    for (uint32_t i = 0; i < kStage5MaskSide; ++i)
      for (uint32_t j = 0; j < kStage5MaskSide; ++j) mask[i * kStage5MaskSide + j] = 7;
    files["s5mask" + std::to_string(v) + ".bin"] = std::move(mask);
  }
}

// Stage 9: seven rows of figures in three waves over a three-unit countdown; row i is 100 + 10 i
// wide at scale 2, its band from y 60 + 30 i, its figures worth 100 (i + 1) points.
void stage9(SyntheticImage& m) {
  using namespace stages;
  namespace pa = stage9_params;
  for (uint32_t i = 0; i < kStage9Rows; ++i) {
    const uint32_t p = kStage9RowParams + i * pa::kSize;
    const uint32_t d = 30 * i;
    floats(m, {{p + pa::kWidth, 100.0f + 10.0f * float(i)},
               {p + pa::kScale, 2.0f},
               {p + pa::kFlightTime, 10.0f + float(i)}});
    m.u32(p + pa::kBandTop, 60 + d);
    m.u32(p + pa::kBandTop + 4, 80 + d);
    m.u32(p + pa::kBandTop + 8, 85 + d);
    m.u32(p + pa::kBandTop + 12, 90 + d);
    m.u8(p + pa::kPoints, uint8_t((100 * (i + 1)) >> 8));
    m.u8(p + pa::kPoints + 1, uint8_t(100 * (i + 1)));
    m.u8(p + pa::kLayer, uint8_t(i + 1));
  }
  for (uint32_t i = 0; i < 9; ++i)
    m.u32(kStage9FigureHandlers + 4 * i, image_tables::kStage9FigureBlocks[i]);
  floats(m, {{kImgS9Zero, 0.0f},         {kImgS9Centre, 0.5f},       {kImgS9One, 1.0f},
             {kImgS9TimeStart, 3.0f},    {kImgS9MaxStep, 1.0f},      {kImgS9WavePeriod, 1.0f},
             {kImgS9End, -1.0f},         {kImgS9SpawnGap, 5.0f},     {kImgS9Speed, 32.0f},
             {kImgS9SpeedLast, 32.0f},   {kImgS9FlightRate, 1.0f},   {kImgS9LongFlight, 100.0f},
             {kImgS9ArcD, 1.0f},         {kImgS9HitGround, 1000.0f}, {kImgS9HitBottom, -100.0f},
             {kImgS9HitTop, 100.0f},     {kImgS9HitReach, 3.0f},     {kImgS9HitReachStuck, 6.0f},
             {kImgS9BurstZ, 1.0f},       {kImgS9DepthFar, 300.0f},   {kImgS9DepthNear, 100.0f},
             {kImgS9DepthDivisor, 1.0f}, {kImgS9SplashLife, 5.0f},   {kImgS9SplashHalf, 4.0f},
             {kImgS9SplashFade, 0.25f},  {kImgS9SplashMargin, 1.0f}, {kImgS9MarkLife, 2.0f},
             {kImgS9Reverse, -1.0f},     {kImgS9HalfWidth, 2.0f},    {kImgS9TouchHeight, 1.0f},
             {kImgS9Ground, 0.5f},       {kImgS9Sink, 2.0f},         {kImgS9SinkTilt, 0.5f},
             {kImgS9Brake, 64.0f},       {kImgS9PhasePeriod, 8.0f},  {kImgS9PhasePerSpeed, 0.0625f},
             {kImgS9WaitRandom, 0.25f},  {kImgS9Rest1A, 0.75f},      {kImgS9RestEnd, 100.0f},
             {kImgS9WalkPhase, 0.25f},   {kImgS9BodySize, 40.0f},    {kImgS9WheelSize, 16.0f}});
  m.f64(kImgS9BurstLift, 0.25);
}
}  // namespace

std::string synthetic_stage_test_line(int stage) { return "stagetest " + std::to_string(stage); }
std::string synthetic_stage_title(int stage) { return "STAGE " + std::to_string(stage); }

void synthetic_play_data(SyntheticImage& image, SyntheticFiles& files) {
  stage_table(image);
  play_scene(image);
  stage_test_mode(image);
  aiming(image);
  textures(image, files);
  stage1(image);
  stage3(image);
  stage5(image, files);
  stage9(image);
  synthetic_stage_files(image, files);
}
