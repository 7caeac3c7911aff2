// The fixture of the end-to-end runs on the synthetic game folder: the folder written into a
// temporary directory of its own, the NAND stand-in's root beside it (nothing of a run reaches
// the user's), and the run's log kept in a temporary file.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "runtime/log.h"
#include "sdk/nand/nand.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_game.h"

class SyntheticFolderTest : public GuestTest {
 protected:
  // Writes the folder (under a directory named by `tag` and the process) and points the NAND
  // stand-in at the directory beside it.
  void write_folder(const std::string& tag, const SyntheticOptions& options = {}) {
    log_set_stream(log_);
    root_ = std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()));
    ASSERT_EQ(synthetic_game_write(folder(), nullptr, options), std::nullopt);
    nand_set_root((root_ / "nand").string());
  }
  void TearDown() override {
    log_set_stream(nullptr);
    std::fclose(log_);
    nand_set_root("");
    std::filesystem::remove_all(root_);
  }
  std::string folder() const { return (root_ / "game").string(); }

  // The log of the run so far, and its lines that name a file the run did not find.
  std::string log_text() {
    std::fflush(log_);
    std::rewind(log_);
    std::string text;
    char line[512];
    while (std::fgets(line, sizeof line, log_)) text += line;
    return text;
  }
  std::string missing_files() { return scripted_player::missing_file_lines(log_text()); }

  FILE* log_ = std::tmpfile();
  std::filesystem::path root_;
};
