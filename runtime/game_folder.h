// The unpacked game folder: where it is and which of the two layouts it has.
//
// WAD layout: tmd.bin, ticket.bin and main.dol at the top. Disc layout: boot.bin, bi2.bin,
// fst.bin, main.dol, tmd.bin and ticket.bin in sys/, the disc's files below files/.
#pragma once
#include <optional>
#include <string>
#include <vector>

enum class GameLayout { Wad, Disc };

struct GameFolder {
  std::string path;  // as found (not canonicalised)
  GameLayout layout;
  std::string tmd_path() const;
  std::string dol_path() const;
  std::string boot_bin_path() const;  // disc layout only
  // The folder whose tree is the disc's files: files/ in the disc layout, the folder itself in
  // the WAD layout.
  std::string files_root() const;
};

const char* game_layout_name(GameLayout layout);

// The layout of `path`: a tmd.bin makes it a WAD folder, else a sys/tmd.bin a disc folder (in
// any form: a tmd.bin that is not a readable file is reported when it is read).
std::optional<GameLayout> game_folder_layout(const std::string& path);

// The folders tried without a command-line argument, in order: game, ../game, ../../game and
// ../../../game below the executable's directory, then the same below the current directory.
std::vector<std::string> game_folder_candidates(const std::string& exe_dir, const std::string& cwd);

// The first candidate that holds either layout.
std::optional<GameFolder> game_folder_find(const std::string& exe_dir, const std::string& cwd);

// The disc's files root of this run. Start-up publishes it (the chosen folder's files_root);
// the disc stand-in reads it at each open, so the runtime needs no knowledge of the stand-in.
// Empty until published, and again after runtime_reset.
void game_files_root_publish(const std::string& path);
std::string game_files_root();
