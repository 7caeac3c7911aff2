// The road of one play on the synthetic game folder: the session entries of the selections the
// road plays (their definition files, resource sets and group records), the data of the scenes
// after a cleared session (scene 6, the ranking scene and its name entry) and the options under
// which a folder leads from the front end through the selection scene into the play scene.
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

// The selections the file-set list fills: selector A, B (A 1-3, B 0-2; the session entry of
// (A, B) is record 3 A + B of the file-set table), the quotas of its groups 0, 1 and 2 (0: every
// object built in the group) and the script time at which its definition file's one statement
// clears the session (negative: the file holds no statement, the play goes on until the player
// quits). The play choice offers one image button per selection, in this order (see
// synthetic_menu::play_button_point).
struct SyntheticRoadSelection {
  int32_t a, b;
  uint8_t quotas[3];
  float cleared_at;
};
inline constexpr SyntheticRoadSelection kSyntheticRoadSelections[] = {
    {1, 0, {2, 1, 0}, -1.0f},  // the road of one play
    {1, 1, {0, 0, 0}, 2.0f},   // the ranking road
    {2, 1, {2, 1, 2}, -1.0f},  // the road of the panel-break award: two panels break for it
};
// The statement word of the session-cleared event (its first letter selects the reader's case).
inline constexpr const char* kSyntheticRoadClearedWord = "CLEARED";
// The mesh-name prefix of a panel: a node of the one kind of the kind table, which breaks when hit.
inline constexpr const char* kSyntheticRoadPanelPrefix = "PANEL";
// The mesh-name prefix of a group node (followed by the group's two digits) and the hits that
// complete group 0 of the first road selection.
inline constexpr const char* kSyntheticRoadGroupPrefix = "GR";
inline constexpr uint8_t kSyntheticRoadGroupQuota = kSyntheticRoadSelections[0].quotas[0];
// The quotas of groups 0, 1 and 2 of the first road selection.
inline constexpr const uint8_t (&kSyntheticRoadGroupQuotas)[3] = kSyntheticRoadSelections[0].quotas;
// Scene 6's phase 0 ends this long after it began, seconds.
inline constexpr float kSyntheticScene6Phase0End = 1.0f;
// The name entry's panel picture: its width (the view is 640 wide; it is centred) and the offset
// of its top once it has slid in, pixels.
inline constexpr uint16_t kSyntheticRankingPanelWidth = 320;
inline constexpr int32_t kSyntheticRankingPanelTop = 120;
// The files of selection (A, B): its definition file and its session resource set.
std::string synthetic_road_definition(int32_t a, int32_t b);
std::string synthetic_road_set(int32_t a, int32_t b);
// The page set's timeline of the selections of row (selector B) b.
std::string synthetic_road_timeline(int32_t b);
