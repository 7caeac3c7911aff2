// The program's texts that explain how to run it: the --help text and the message of a run that
// finds no game folder.
#pragma once
#include <string>

// The --help text, with the folders the executable in `exe_dir` would look in from `cwd`.
std::string help_text(const std::string& exe_dir, const std::string& cwd);
// A run without a folder argument that finds no game folder: where it looked and what to do.
std::string no_game_folder_message(const std::string& exe_dir, const std::string& cwd);
