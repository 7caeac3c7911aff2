// Stage 1's image constants as the tests and the synthetic game folder write them: values
// chosen so that the arithmetic is easy to follow, with the stage's length given.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "game/stages/stage1.h"

// Builds a fresh list on each call, pairing 32-bit keys from the stages namespace with the floats
// that belong there. The caller's stage_time goes unchanged into the second entry and the other
// values are fixed, so two calls differ only in that entry. Nothing is stored here: the caller has
// to write the pairs out itself.
inline std::vector<std::pair<uint32_t, float>> stage1_image_floats(float stage_time) {
  using namespace stages;
  // 1.0f / 32768 is a power of two and so exact: 16384 times it gives 0.5. The integers 10 and 20
  // also convert exactly, but 0.01f, 0.1f and 0.9f are rounded, so expected results built on them
  // need the same float arithmetic or a tolerance.
  return {{kImgS1Zero, 0.0f},          {kImgS1StageTime, stage_time},
          {kImgS1DelayBase, 1.0f},     {kImgS1DelayTime, 2.0f},
          {kImgS1Half, 0.5f},          {kImgS1DelayRand, 1.0f / 32768},
          {kImgS1Slow, 2.0f},          {kImgS1WalkStep, 0.01f},
          {kImgS1WalkEnd, 1.0f},       {kImgS1Scale, 1.0f},
          {kImgS1WalkMirror, 1.0f},    {kImgS1WalkRate, 100.0f},
          {kImgS1WalkStart, 0.0f},     {kImgS1BodyRaise, 95.0f},
          {kImgS1SpinRate, 0.25f},     {kImgS1SpinMax, 0.125f},
          {kImgS1FallDrift, 50.0f},    {kImgS1Gravity, 100.0f},
          {kImgS1Floor, 0.9f},         {kImgS1BurstDx, 5.0f},
          {kImgS1BurstZ, -1.0f},       {kImgS1BurstA1, 1.5f},
          {kImgS1BurstA2, 2.5f},       {kImgS1BurstB1, 3.5f},
          {kImgS1BurstB2, 4.5f},       {kImgS1BurstC2, 5.5f},
          {kImgS1FastEnter, 4.0f},     {kImgS1ReactRate, 1.0f},
          {kImgS1SpriteMirrorX, 10},   {kImgS1SpriteRaise, 115.0f},
          {kImgS1DropSpeed, 4.0f},     {kImgS1DropMirrorX, 20},
          {kImgS1DropRaise, 30.0f},    {kImgS1DropVy, -50.0f},
          {kImgS1BodyBoxW, 69.0f},     {kImgS1BodyBoxH, 95.0f},
          {kImgS1SpriteOffset, 8.0f},  {kImgS1TimeShown, -3.0f},
          {kImgS1ShadeA, 0.1f},        {kImgS1ShadeB, 0.1f},
          {kImgS1CatchLine, 0.5f},     {kImgS1WindowALeft, 0.125f},
          {kImgS1WindowARight, 0.25f}, {kImgS1WindowBLeft, 0.625f},
          {kImgS1WindowBRight, 0.75f}, {kImgS1CatchZ, -2.0f},
          {kImgS1CatchA1, 6.5f},       {kImgS1CatchB1, 7.5f}};
}
