// The play session's files of the synthetic game folder: what the loader's set-up and the play
// session's start-up load by a name of the image (the session's textures, the spawner's
// definition file, the item file set, the status display's textures and the HUD layout), and
// the clip loader's tables in the image (its loader table and the movie info table of the
// folder's clips).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/synthetic_image.h"

// The loader table's one entry: clips (files with this extension) are opened by the game's clip
// loader (game/system/clip_loader.h), which reads each into memory as a movie of the movie layer.
std::string synthetic_clip_extension();
// The folder's clips: short movies (MPEG-4 in AVI, key frame every tenth frame) made with the
// FFmpeg libraries, each listed in the image's movie info table under its name without the
// extension with its size, frame count and rate (frames per second), which the movie layer
// takes for a clip read into memory.
struct SyntheticClip {
  std::string name;  // the file name, with the clip extension
  uint16_t width, height;
  uint32_t frames, rate;
};
const std::vector<SyntheticClip>& synthetic_clips();
// The clip of that file name (a logic_error for a name that is not a clip of the folder).
const SyntheticClip& synthetic_clip(const std::string& name);
// Its movie file (encoded once per run).
const std::vector<uint8_t>& synthetic_clip_file(const std::string& name);

// Writes the clip loader's loader table and movie info table, the session's start-up textures and
// files, and the HUD layout into the image and `files`.
void synthetic_session_assets(SyntheticImage& image, SyntheticFiles& files);

// The HUD layout file (the loader's set-up loads it) and the pictures it names: element 4's
// first movie is the clip kSyntheticHudMovie, so the players' movie textures get a source.
inline constexpr const char* kSyntheticHudMovie = "hudmovie.avi";
// Each element n (1-8) of the layout: its label, its panel texture and its countdown.
std::string synthetic_hud_label(int element);
std::string synthetic_hud_panel(int element);
int synthetic_hud_count(int element);
