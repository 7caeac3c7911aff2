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

// Stage 5's paintable boxes: region r covers x from left + 160 r over width pixels and y from
// top to bottom (inclusive) of the picture.
struct SyntheticStage5Box {
  uint32_t left, top, width, bottom;
};
extern const SyntheticStage5Box kStage5Box;

// Each stage's title lines as the stage table holds them.
std::string synthetic_stage_title(int stage);
