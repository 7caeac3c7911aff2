// The play session's files of the synthetic game folder: what the loader's set-up and the play
// session's start-up load by a name of the image (the session's textures, the spawner's
// definition file, the item file set, the status display's textures and the HUD layout), and
// the clip loader of the image's loader table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/synthetic_image.h"

// The loader table's one entry: clips (files with this extension) are taken by a routine that
// answers "opened" and reads nothing, since the game's own clip loader is not translated. An
// opened clip record holds no frames and no size.
std::string synthetic_clip_extension();
// The folder's clip files: its movie (encoded once), there for a loader that reads them.
const std::vector<uint8_t>& synthetic_clip_file();

// Writes the clip loader, the session's start-up textures and files, and the HUD layout into the
// image and `files`.
void synthetic_session_assets(SyntheticImage& image, SyntheticFiles& files);

// The HUD layout file (the loader's set-up loads it) and the pictures it names: element 4's
// first movie is the clip kSyntheticHudMovie, so the players' movie textures get a source.
inline constexpr const char* kSyntheticHudMovie = "hudmovie.avi";
// Each element n (1-8) of the layout: its label, its panel texture and its countdown.
std::string synthetic_hud_label(int element);
std::string synthetic_hud_panel(int element);
int synthetic_hud_count(int element);
