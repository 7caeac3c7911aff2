// The road of one play on the synthetic game folder: the session entries of the selections the
// road plays (their definition files, resource sets and group records) and the options under which
// a folder leads from the front end through the selection scene into the play scene.
#pragma once
#include <cstdint>
#include <string>

#include "tools/synthetic_game.h"
#include "tools/synthetic_image.h"

// Writes the road's game data into the image and its files into `files` (unused until the
// file-set list names them).
void synthetic_road_data(SyntheticImage& image, SyntheticFiles& files);

// The writer options of a folder on which the game mode starts at scene 1 (which requests the
// selection scene) and the file-set list fills the session entries of the road's selections.
SyntheticOptions synthetic_road_options();

// The selections the file-set list fills: selector A, B (A 1-3, B 0-2); the session entry of
// (A, B) is record 3 A + B of the file-set table.
struct SyntheticRoadSelection {
  int32_t a, b;
};
inline constexpr SyntheticRoadSelection kSyntheticRoadSelections[] = {{1, 0}};
// The mesh-name prefix of a group node (followed by the group's two digits) and the hits that
// complete group 0 of a road selection.
inline constexpr const char* kSyntheticRoadGroupPrefix = "GR";
inline constexpr uint8_t kSyntheticRoadGroupQuota = 2;
// The quotas of groups 0, 1 and 2 of a road selection (0: every object built in the group).
inline constexpr uint8_t kSyntheticRoadGroupQuotas[3] = {kSyntheticRoadGroupQuota, 1, 0};
// The files of selection (A, B): its definition file and its session resource set.
std::string synthetic_road_definition(int32_t a, int32_t b);
std::string synthetic_road_set(int32_t a, int32_t b);
// The page set's timeline of the selections of row (selector B) b.
std::string synthetic_road_timeline(int32_t b);
