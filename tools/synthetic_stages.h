// Stages 6 and 7 of the synthetic game folder: their names, constants and tables in the image and
// their files (pictures, clips, stage 7's score map). Their clips are the folder's short movies
// (tools/synthetic_assets.h), opened by the game's clip loader with their size, frames and rate.
#pragma once
#include <cstdint>
#include <string>

#include "tools/synthetic_image.h"

void synthetic_stage6_7_data(SyntheticImage& image, SyntheticFiles& files);

// Stage 6's length of play, seconds of stage time (after an opening of three seconds).
inline constexpr float kSyntheticStage6PlayTime = 4.0f;
// Stage 7's score map: 256 x 512 bytes, 100 in the box round the target's centre, 20 elsewhere.
inline constexpr uint32_t kSyntheticStage7MapWidth = 256, kSyntheticStage7MapHeight = 512;

// Writes the files the stages and the play scene load by a name of the image that the other
// writers leave out (each stage's sound list and sound file, the play scene's fixed textures,
// the results picture, stage 5's picture and banners, stages 1-4 and 8-10's pictures and files)
// and those names into the image.
void synthetic_stage_files(SyntheticImage& image, SyntheticFiles& files);

// Stage n's sound list (the play scene's name for it) and the one sound file it names.
std::string synthetic_stage_sound_list(int stage);
std::string synthetic_stage_sound(int stage);
// The first of the play scene's fixed textures: its name is also the play title's format, so
// the title shows this text.
inline constexpr const char* kSyntheticPlayTextureB = "playfixb.tpl";
// Stage 2's brush texture and mask are this many cells square.
inline constexpr int kSyntheticStage2BrushSide = 8;
// Stage 10's hit mask: the figure image's left columns (of 83) are opaque, the rest clear.
inline constexpr uint32_t kSyntheticStage10OpaqueColumns = 42;
bool synthetic_stage10_opaque(uint32_t row, uint32_t column);
// Stage 10's stage time (seconds of stage time).
inline constexpr float kSyntheticStage10Time = 10.0f;
