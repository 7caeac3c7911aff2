// Stage 7's image constants as the tests and the synthetic game folder write them: distinct
// values for every constant the stage reads, exact in binary where tests compute.
#pragma once
#include <cstdint>
#include <utility>

#include "game/stages/stage7.h"

inline constexpr std::pair<uint32_t, float> kStage7ImageFloats[] = {
    {stages::kImgS7Zero, 0.0f},
    {stages::kImgS7ProbeRadius, 1.0f},
    {stages::kImgS7SnapDivisor, 10.0f},
    {stages::kImgS7Fade, 255.0f},
    {stages::kImgS7Grow, 1.0f},
    {stages::kImgS7Darken, 0.5f},
    {stages::kImgS7Reveal, 0.75f},
    {stages::kImgS7Divisor, 0.25f},
    {stages::kImgS7TimerStart, 0.125f},
    {stages::kImgS7MarkBase, 8.0f},
    {stages::kImgS7MarkSlope, 8.0f},
    {stages::kImgS7MarkEnd, 0.5f},
    {stages::kImgS7PanelScale, 0.5f},
    {stages::kImgS7TextX0, 0.1f},
    {stages::kImgS7RowY0, 0.2f},
    {stages::kImgS7RowStep, 0.05f},
    {stages::kImgS7TextX1, 0.6f},
    {stages::kImgS7LabelX, 0.5f},
    {stages::kImgS7BonusY, 0.6f},
    {stages::kImgS7TotalY, 0.7f},
    {stages::kImgS7SizeEnd, 0.5f},
    {stages::kImgS7SizeBase, 55.0f},
    {stages::kImgS7SizeSlope, 10.0f},
    {stages::kImgS7FadeEnd, 2.0f},
    {stages::kImgS7PromptFrom, 1.0f},
    {stages::kImgS7PromptRate, 100.0f},
    {stages::kImgS7PromptFade, 2.0f},
    {stages::kImgS7GlowRate, 200.0f},
    {stages::kImgS7IntroMax, 5.0f},
    {stages::kImgS7IntroMin, 2.0f},
    {stages::kImgS7Wait0, 1.0f},
    {stages::kImgS7Wait1, 3.5f},
    {stages::kImgS7Wait2, 2.0f},
    {stages::kImgS7Jitter, 0.5f},
    {stages::kImgS7JitterScale, 1.0f / 32768},
};
