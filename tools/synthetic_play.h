// The play data of the synthetic game folder: the stage table with the ten stage modules, the
// stage grid, the play scene's state table and timings, the stage-test run mode (a boot-file
// line "stagetest N" plays stage N through the stage table) and the stage modules' constants.
#pragma once
#include <cstdint>
#include <string>

#include "tools/synthetic_image.h"

// Writes the play data into the image (and the files it needs into `files`).
void synthetic_play_data(SyntheticImage& image, SyntheticFiles& files);

// The boot-file line that plays stage n (1-10) in the stage-test mode. After the stage the mode
// pushes the idle mode's line, which ends on its first frame, so that the next line of the
// script runs.
std::string synthetic_stage_test_line(int stage);

// Stage 5's paintable boxes: region r (0-3) covers x from left + pitch r over width pixels and y
// from top to bottom (inclusive) of the picture; its region value and points.
struct SyntheticStage5Box {
  uint32_t left, top, width, bottom, pitch;
};
inline constexpr SyntheticStage5Box kSyntheticStage5Box{16, 16, 128, 111, 160};
inline constexpr uint8_t kSyntheticStage5Values[4] = {200, 100, 40, 20};
inline constexpr int32_t kSyntheticStage5Worth[4] = {1000, 800, 600, 400};

// Each stage's title lines as the stage table holds them.
std::string synthetic_stage_title(int stage);
