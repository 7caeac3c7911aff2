/*
 * Finds the unpacked game folder by probing a fixed list of candidates for a tmd.bin, and builds
 * the paths of its files from the layout found. Separately it holds the files root of the run
 * behind a mutex, since one thread may publish it while another opens a file.
 */
#include "runtime/game_folder.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "runtime/runtime.h"

namespace {
std::mutex g_root_mtx;  // published by start-up, read at every disc open
std::string g_files_root;
const ResetHook g_root_reset{[] { game_files_root_publish(""); }};

// Present in any form: whether it can be read is for the loader to say.
bool exists(const std::string& p) {
  // symlink_status does not follow the link, so a dangling tmd.bin link still counts as present.
  // With ec, a file system error does not throw.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}
}  // namespace

std::string GameFolder::tmd_path() const {
  return path + (layout == GameLayout::Wad ? "/tmd.bin" : "/sys/tmd.bin");
}
std::string GameFolder::dol_path() const {
  return path + (layout == GameLayout::Wad ? "/main.dol" : "/sys/main.dol");
}
std::string GameFolder::boot_bin_path() const { return path + "/sys/boot.bin"; }
std::string GameFolder::files_root() const {
  return layout == GameLayout::Wad ? path : path + "/files";
}

void game_files_root_publish(const std::string& path) {
  std::lock_guard lk(g_root_mtx);
  g_files_root = path;
}
std::string game_files_root() {
  std::lock_guard lk(g_root_mtx);
  // The copy is made before the lock is released, so a later publish cannot change the caller's
  // string.
  return g_files_root;
}

const char* game_layout_name(GameLayout layout) {
  return layout == GameLayout::Wad ? "WAD layout" : "disc layout";
}

std::optional<GameLayout> game_folder_layout(const std::string& path) {
  if (exists(path + "/tmd.bin")) return GameLayout::Wad;
  if (exists(path + "/sys/tmd.bin")) return GameLayout::Disc;
  return std::nullopt;
}

std::vector<std::string> game_folder_candidates(const std::string& exe_dir,
                                                const std::string& cwd) {
  std::vector<std::string> out;
  for (const std::string& base : {exe_dir, cwd}) {
    // The root directory gives "/game" rather than "//game".
    std::string prefix = base == "/" ? "" : base;
    for (const char* rel : {"game", "../game", "../../game", "../../../game"})
      out.push_back(prefix + "/" + rel);
  }
  // Equal directories yield the same four paths twice, which only repeats a failed probe.
  return out;
}

std::optional<GameFolder> game_folder_find(const std::string& exe_dir, const std::string& cwd) {
  for (const std::string& cand : game_folder_candidates(exe_dir, cwd))
    if (auto layout = game_folder_layout(cand)) return GameFolder{cand, *layout};
  return std::nullopt;
}
