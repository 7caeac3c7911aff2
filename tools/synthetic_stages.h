// Stages 6 and 7 of the synthetic game folder: their names, constants and tables in the image and
// their files (pictures, clips, stage 7's score map). Their clips are opened by the folder's clip
// loader (tools/synthetic_assets.h), which fills no frames or size: the stages are created and
// run, but nothing of theirs can be hit.
#pragma once
#include <cstdint>

#include "tools/synthetic_image.h"

void synthetic_stage6_7_data(SyntheticImage& image, SyntheticFiles& files);

// Stage 6's length of play, seconds of stage time (after an opening of three seconds).
inline constexpr float kSyntheticStage6PlayTime = 4.0f;
// Stage 7's score map: 256 x 512 bytes, 100 in the box round the target's centre, 20 elsewhere.
inline constexpr uint32_t kSyntheticStage7MapWidth = 256, kSyntheticStage7MapHeight = 512;
