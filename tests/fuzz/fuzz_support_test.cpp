// The fuzz targets' scratch folders: each one private to its run and gone when the run ends, so
// that no run reads, or removes, the files of another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_target.h"

namespace {
namespace fs = std::filesystem;

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(FuzzScratchTest, TwoScratchFoldersAreDistinctAndPrivate) {
  FuzzScratch parent;
  FuzzScratch a(parent.path()), b(parent.path());
  EXPECT_NE(a.path(), b.path());
  for (const FuzzScratch* s : {&a, &b}) {
    EXPECT_TRUE(fs::is_directory(s->path())) << s->path();
    EXPECT_EQ(fs::path(s->path()).parent_path(), fs::path(parent.path()));
    EXPECT_EQ(fs::status(s->path()).permissions() & fs::perms::all, fs::perms::owner_all)
        << s->path();
  }
  // The default parent is the temporary directory.
  EXPECT_EQ(fs::path(parent.path()).parent_path(), fs::temp_directory_path());
}

TEST(FuzzScratchTest, AScratchFolderGoesWithEverythingInIt) {
  FuzzScratch parent;
  std::string kept_path;
  {
    FuzzScratch kept(parent.path());
    kept_path = kept.path();
    {
      FuzzScratch gone(parent.path());
      fs::create_directories(gone.path() + "/files/snd");
      std::ofstream(gone.path() + "/files/snd/a.wav") << "RIFF";
      std::ofstream(gone.path() + "/tmd.bin") << "tmd";
    }
    // Only the folder that went is gone; the other's files stay.
    std::ofstream(kept.path() + "/boot.txt") << "frontend";
    EXPECT_TRUE(fs::is_regular_file(kept.path() + "/boot.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(parent.path()), fs::directory_iterator()), 1);
  }
  EXPECT_FALSE(fs::exists(kept_path));
  EXPECT_TRUE(fs::is_empty(parent.path()));
}

// The process's folder (the one the targets write into), seen from a run of its own: made on
// first use, named by no process id, and removed when that run exits.
TEST(FuzzScratchDeathTest, TheProcesssFolderIsGoneWhenItsRunExits) {
  std::string reported;
  EXPECT_EXIT(
      {
        const std::string dir = fuzz_scratch_dir();
        write_scratch_file("files/boot.txt", bytes("frontend"));
        const bool present = fs::is_regular_file(dir + "/files/boot.txt");
        std::fprintf(stderr, "scratch=%s present=%d\n", dir.c_str(), int(present));
        std::fflush(stderr);
        std::exit(0);
      },
      testing::ExitedWithCode(0), testing::Truly([&](const std::string& err) {
        reported = err;
        return true;
      }));
  const size_t at = reported.find("scratch="), end = reported.find(" present=");
  ASSERT_NE(at, std::string::npos) << reported;
  ASSERT_NE(end, std::string::npos) << reported;
  const std::string dir = reported.substr(at + 8, end - at - 8);
  EXPECT_NE(reported.find("present=1"), std::string::npos) << reported;
  EXPECT_EQ(fs::path(dir).parent_path(), fs::temp_directory_path()) << dir;
  EXPECT_EQ(fs::path(dir).filename().string().find("dm_fuzz_"), std::string::npos) << dir;
  EXPECT_FALSE(fs::exists(dir)) << dir << " is left after the run";
}
}  // namespace
