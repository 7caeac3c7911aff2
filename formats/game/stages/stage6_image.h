// Stage 6's image constants as the tests and the synthetic game folder write them: distinct
// values for every constant the stage reads, exact in binary where tests compute, with the length
// of play given; and the three rows of the layer table.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "game/stages/stage6.h"

inline std::vector<std::pair<uint32_t, float>> stage6_image_floats(float play_time) {
  using namespace stages;
  return {
      {kImgS6Zero, 0.0f},
      {kImgS6Lead, 0.25f},
      {kImgS6LeadRate, 2.0f},
      {kImgS6One, 1.0f},
      {kImgS6RiseEnd, 1.5f},
      {kImgS6SinkRate, 1.5f},
      {kImgS6FadeRate, 510.0f},
      {kImgS6RiseBase, 0.125f},
      {kImgS6ThrowLift, 10.0f},
      {kImgS6Cooldown, 2.0f},
      {kImgS6AnswerHold, 0.75f},
      {kImgS6StartTime, 3.0f},
      {kImgS6HitHold, 0.5f},
      {kImgS6HitEnd, 1.0f},
      {kImgS6HitFade, 510.0f},
      {kImgS6FallRate, 2.0f},
      {kImgS6AimLow, 0.0625f},
      {kImgS6Mid, 0.5f},
      {kImgS6RandScale, 1.0f / 32768.0f},
      {kImgS6AimBias, -0.125f},
      {kImgS6AimHigh, 0.9375f},
      {kImgS6HeightBase, 0.25f},
      {kImgS6HeightSpread, 0.5f},
      {kImgS6LinearCoef, -3.0f},
      {kImgS6BurstZ, -5.0f},
      {kImgS6BurstSpeedA, 3.0f},
      {kImgS6BurstAngle, 0.75f},
      {kImgS6BurstSpeedB, 6.0f},
      {kImgS6FrontScale, 2.0f},
      {kImgS6SpawnSpread, 1.5f},
      {kImgS6GaugeX, 100.0f},
      {kImgS6GaugeFill, 200.0f},
      {kImgS6GaugeY, 440.0f},
      {kImgS6GaugeW, 440.0f},
      {kImgS6GaugeH, 12.0f},
      {kImgS6GaugeMark, 4.0f},
      {kImgS6LowerBandY, 0.625f},
      {kImgS6PanelY, 0.25f},
      {kImgS6NearScale, 1.5f},
      {kImgS6IntroFade, 1020.0f},
      {kImgS6BandY, 400.0f},
      {kImgS6BandH, 80.0f},
      {kImgS6FadeBandY, 394.0f},
      {kImgS6TextX0, 40.0f},
      {kImgS6TextX1, 600.0f},
      {kImgS6PointsY, 410.0f},
      {kImgS6ShotsY, 430.0f},
      {kImgS6LabelY, 450.0f},
      {kImgS6IntroX, 300.0f},
      {kImgS6Band1, 45.0f},
      {kImgS6SpawnWidth, 0.875f},
      {kImgS6FarScale, 1.0f},
      {kImgS6Band2, 30.0f},
      {kImgS6Band3, 15.0f},
      {kImgS6UpperH, 0.4375f},
      {kImgS6UpperBandY, 0.375f},
      {kImgS6PlayTime, play_time},
      {kImgS6ShotRadius, 4.0f},
  };
}

// A row of the layer table: scale, base line, piece life, piece start scale.
struct Stage6Row {
  float scale;
  int32_t base;
  float life, start;
};
inline constexpr Stage6Row kStage6Rows[3] = {
    {1.0f, 400, 1.0f, 1.25f}, {0.75f, 300, 1.25f, 0.75f}, {0.5f, 220, 1.5f, 0.5f}};
