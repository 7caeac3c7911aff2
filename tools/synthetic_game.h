// A synthetic game folder (WAD layout) for the program to run on: the title metadata, a
// main.dol whose data sections hold the tables, strings and constants start-up and the front
// end read at their addresses, and the boot file's run-mode script. make_game_folder writes
// one; the program's tests use the same writer.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/synthetic_image.h"

struct SyntheticRange {
  uint32_t addr = 0, size = 0;
  bool text = false;  // a text section (else data)
  bool bss = false;   // the cleared range
};
struct SyntheticGame {
  std::vector<std::string> files;      // written, relative to the folder
  std::vector<SyntheticRange> ranges;  // main.dol's sections, in address order
  uint32_t entry = 0;
};

// What a folder may hold differently from the default one.
struct SyntheticOptions {
  // The game mode's first scene request: 2 opens the attract scene; 0 leaves scene 1 current,
  // whose update requests the selection scene.
  int32_t requested_scene = 2;
  // The file-set list's text (the session entries of the selections); empty: a comment only.
  std::string file_sets;
};

// The main.dol image and title metadata the writer puts in the folder.
// The files beside them (a path relative to the folder and the contents) go to `files`.
std::vector<uint8_t> synthetic_dol(std::vector<SyntheticRange>* ranges, uint32_t* entry,
                                   SyntheticFiles* files = nullptr,
                                   const SyntheticOptions& options = {});
std::vector<uint8_t> synthetic_tmd();
// The boot file's name and its script.
std::string synthetic_boot_file_name();
std::string synthetic_boot_script();

// The texture names of the front end's menu items (screen index, item), the background movie's
// name, and the disc file the save copies beside the save file.
std::string synthetic_menu_texture(uint32_t screen, uint32_t item);
std::string synthetic_movie_name();
// The background movie: a second of MPEG-4 part 2 video in an AVI file.
std::vector<uint8_t> synthetic_movie();
std::string synthetic_disc_copy_name();
// The drive's probe file the image names (a real disc holds one too).
std::string synthetic_probe_file_name();
// The name of the HUD layout file the loader's set-up loads.
std::string synthetic_hud_layout_name();

// The front end's screens of the folder, by index: the title (a press-any-button screen, where
// the first front end of a boot resumes), the start screen (kind 6, which waits for the loader),
// the main menu (kind 7), the play choice (kind 12, where a later front end starts), the
// settings (kind 10) and the second press-any-button screen; the play choice's item slots (the
// picture button of entry 0, entry 0's completed mark, the picture for the other entries, and
// past them the other selections' picture buttons); the value the main menu's and the play
// choice's value buttons post (the alternative exit).
namespace synthetic_menu {
inline constexpr uint32_t kTitleScreen = 0, kStartScreen = 1, kMenuScreen = 2, kPlayScreen = 3,
                          kSettingsScreen = 4, kIdleScreen = 5;
inline constexpr uint32_t kPlayButtonSlot = 0, kMarkSlot = 2, kOthersSlot = 3;
inline constexpr int32_t kQuitValue = 3;
// The play choice's image buttons, one per road selection (kSyntheticRoadSelections) in its
// order, stacked in the left half of the view: button i's item slot (button 0 is the picture
// button of entry 0) and the centre of its box in pixels.
inline constexpr int32_t kPlayButtonHeight = 160, kPlayButtonWidth = 300;
inline constexpr uint32_t play_button_slot(uint32_t i) { return i == 0 ? kPlayButtonSlot : 3 + i; }
struct Point {
  int32_t x, y;
};
inline constexpr Point play_button_point(uint32_t i) {
  return {kPlayButtonWidth / 2, kPlayButtonHeight * int32_t(i) + kPlayButtonHeight / 2};
}
}  // namespace synthetic_menu

// Writes the folder (created when missing); an error message on failure.
std::optional<std::string> synthetic_game_write(const std::string& folder, SyntheticGame* out,
                                                const SyntheticOptions& options = {});
