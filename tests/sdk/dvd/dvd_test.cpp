#include "sdk/dvd/dvd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "tests/game/system/system_fixture.h"

namespace {
namespace fs = std::filesystem;
namespace fi = dvd::file_info;

constexpr uint32_t kName = 0x80300000u, kInfo = 0x80310000u, kDest = 0x80320000u;
constexpr uint32_t kCallback = 0x80100000u;

// The descriptors this process holds.
size_t open_descriptors() {
  size_t n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n - 1;  // the listing's own
}

// The files are opened as where the kernel lacks openat2 while it lives.
struct WalkingOpens {
  explicit WalkingOpens(bool on) { dvd_open_by_walking(on); }
  ~WalkingOpens() { dvd_open_by_walking(false); }
};

class DriveTest : public SystemTest {
 protected:
  uint32_t open(const std::string& name, uint32_t info) {
    put_str(kName, name);
    return hle_DVDOpen(kName, info);
  }
  // Reads `length` bytes at 0 of the file open in `info` into kDest and waits for the callback.
  void read_whole(uint32_t info, uint32_t length) {
    const size_t before = cb_.count();
    ASSERT_EQ(hle_DVDReadAsyncPrio(info, kDest, length, 0, kCallback, 2), 1u);
    while (cb_.count() == before) ASSERT_TRUE(clock_idle(&c, clock_now() + kTimeBaseHz));
  }
  fs::path disc(const std::string& name) { return folder_ / "files" / name; }
  void one_descriptor_from_the_open_to_the_close();
  Fake cb_{kCallback};
};

// The name is swapped after the open: the read still gets the bytes of the file the open
// checked, from the descriptor the open took; nothing outside the disc is read and no read waits
// on a FIFO. A file cut after the open gives a clean failure. Both ways of opening do so.
TEST_F(DriveTest, AReadGetsTheFileItsOpenChecked) {
  const std::string checked = "the checked texture";
  const std::string other(checked.size(), 'X');
  std::ofstream(folder_ / "outside.tpl") << other;
  fs::create_directories(folder_ / "outside_dir");
  std::ofstream(folder_ / "outside_dir" / "tex.tpl") << other;
  int writer = -1;
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> swap;
    bool whole;  // the checked bytes come; else the read fails cleanly
  } cases[] = {
      {"a FIFO with a writer in its place",
       [&](const fs::path& p) {
         fs::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
         writer = ::open(p.c_str(), O_RDWR | O_NONBLOCK);
         ASSERT_GE(writer, 0);
         ASSERT_EQ(::write(writer, other.data(), other.size()), ssize_t(other.size()));
       },
       true},
      {"a link to a file outside the disc",
       [&](const fs::path& p) {
         fs::remove(p);
         fs::create_symlink(folder_ / "outside.tpl", p);
       },
       true},
      {"its folder a link to a folder outside the disc",
       [&](const fs::path& p) {
         fs::rename(p.parent_path(), folder_ / "moved");
         fs::create_symlink(folder_ / "outside_dir", p.parent_path());
       },
       true},
      {"another file renamed over it",
       [&](const fs::path& p) {
         std::ofstream(p.string() + ".new") << other;
         fs::rename(p.string() + ".new", p);
       },
       true},
      {"removed", [](const fs::path& p) { fs::remove(p); }, true},
      {"cut short", [](const fs::path& p) { fs::resize_file(p, 4); }, false},
  };
  for (bool walk : {false, true})
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.what) + (walk ? ", the path walked" : ", opened in one call"));
      WalkingOpens walking(walk);
      fs::remove_all(disc("tex"));
      fs::remove_all(folder_ / "moved");
      fs::create_directories(disc("tex"));
      std::ofstream(disc("tex/tex.tpl")) << checked;
      ASSERT_EQ(open("tex/tex.tpl", kInfo), 1u);
      ASSERT_EQ(R32(kInfo + fi::kLength), checked.size());
      k.swap(disc("tex/tex.tpl"));
      mem_fill(kDest, 0, 64);
      LogCapture log;
      read_whole(kInfo, uint32_t(checked.size()));
      if (k.whole) {
        EXPECT_EQ(get_str(kDest), checked);
        EXPECT_EQ(cb_.calls().back().arg(0), checked.size());
        EXPECT_EQ(RS32(kInfo + fi::kState), dvd::kStateEnd);
        EXPECT_EQ(log.text(), "");
      } else {
        EXPECT_EQ(get_str(kDest), checked.substr(0, 4));
        EXPECT_EQ(int32_t(cb_.calls().back().arg(0)), -1);
        EXPECT_EQ(RS32(kInfo + fi::kState), dvd::kStateFatal);
        EXPECT_NE(log.text().find("short read of "), std::string::npos) << log.text();
      }
      hle_DVDClose(kInfo);
      if (writer >= 0) ::close(writer), writer = -1;
    }
}

// The open of a looked-up path follows no link, at its end or on its way, never waits on a FIFO
// and takes only a regular file; its descriptor blocks. Both ways of opening do so.
TEST_F(DriveTest, TheOpenOfALookedUpPathFollowsNoLinkAndTakesOnlyAFile) {
  disc_file("dir/a.bin", "inside");
  std::ofstream(folder_ / "outside.bin") << "outside";
  fs::create_directories(folder_ / "outdir");
  std::ofstream(folder_ / "outdir" / "a.bin") << "outside";
  fs::create_symlink(folder_ / "outside.bin", disc("link.bin"));
  fs::create_symlink(folder_ / "outdir", disc("linkdir"));
  fs::create_symlink(disc("dir/a.bin"), disc("inner_link.bin"));
  ASSERT_EQ(::mkfifo(disc("fifo.bin").c_str(), 0600), 0);
  const std::string changed =
      "changed since it was looked up (a link, not followed, or a file where a folder was)";
  struct Case {
    const char* what;
    fs::path path;
    std::string why;  // "" for an open
  } cases[] = {
      {"a file", disc("dir/a.bin"), ""},
      {"a link to a file outside", disc("link.bin"), changed},
      {"a link to a file inside", disc("inner_link.bin"), changed},
      {"through a link to a folder outside", disc("linkdir/a.bin"), changed},
      {"through a file", disc("dir/a.bin/x"), changed},
      {"a FIFO without a writer", disc("fifo.bin"), "not a file"},
      {"a folder", disc("dir"), "not a file"},
      {"missing", disc("none.bin"), "the open failed (" + std::string(std::strerror(ENOENT)) + ")"},
  };
  const size_t base = open_descriptors();
  for (bool walk : {false, true})
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.what) + (walk ? ", the path walked" : ", opened in one call"));
      WalkingOpens walking(walk);
      struct stat st {};
      std::string why;
      const int fd = dvd_open_found(k.path.string(), &st, &why);
      EXPECT_EQ(why, k.why);
      EXPECT_EQ(fd >= 0, k.why.empty());
      if (fd >= 0) {
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "the descriptor blocks";
        EXPECT_EQ(st.st_size, 6);
        char buf[8] = {};
        EXPECT_EQ(::read(fd, buf, sizeof buf), 6);
        EXPECT_EQ(std::string(buf), "inside");
        ::close(fd);
      }
      EXPECT_EQ(open_descriptors(), base) << "nothing left open";
    }
}

// An open takes one descriptor, which every read of the file uses and the close gives back; a
// close during a read keeps it until the read has finished.
TEST_F(DriveTest, OneDescriptorFromTheOpenToTheClose) {
  disc_file("a.bin", std::string(100000, 'a'));
  disc_file("b.bin", "bb");
  for (bool walk : {false, true}) {
    SCOPED_TRACE(walk ? "the path walked" : "opened in one call");
    WalkingOpens walking(walk);
    one_descriptor_from_the_open_to_the_close();
  }
}
void DriveTest::one_descriptor_from_the_open_to_the_close() {
  mem_fill(kDest, 0, 100001);
  const size_t base = open_descriptors();
  ASSERT_EQ(open("a.bin", kInfo), 1u);
  ASSERT_EQ(open("b.bin", kInfo + fi::kSize), 1u);
  EXPECT_EQ(open_descriptors(), base + 2);
  for (int i = 0; i < 3; ++i) read_whole(kInfo + fi::kSize, 2);
  EXPECT_EQ(get_str(kDest), "bb");
  EXPECT_EQ(open_descriptors(), base + 2) << "the reads open nothing more";
  hle_DVDClose(kInfo + fi::kSize);
  EXPECT_EQ(open_descriptors(), base + 1);

  ASSERT_EQ(hle_DVDReadAsyncPrio(kInfo, kDest, 100000, 0, kCallback, 2), 1u);
  hle_DVDClose(kInfo);
  const size_t before = cb_.count();
  while (cb_.count() == before) ASSERT_TRUE(clock_idle(&c, clock_now() + kTimeBaseHz));
  EXPECT_EQ(R8(kDest + 99999), 'a') << "the read went on from the descriptor";
  EXPECT_EQ(open_descriptors(), base);
  LogCapture log;
  EXPECT_EQ(hle_DVDReadAsyncPrio(kInfo, kDest, 2, 0, kCallback, 2), 0u) << "closed";
}

// The drive holds as many open files as the game's file table holds handles. A record given up
// without its close frees its file at the next open once its memory is reused; with every file
// taken, the open takes the one whose read was cancelled longest ago with nothing read since (the
// game frees a handle whose read it cancels), else it is refused (logged once). A close frees
// its file too.
TEST_F(DriveTest, TheDriveHoldsAtMostItsOpenFiles) {
  disc_file("x.bin", "x");
  const size_t base = open_descriptors();
  const auto info = [](uint32_t i) { return kInfo + fi::kSize * i; };
  for (uint32_t i = 0; i < dvd::kMaxOpenFiles; ++i) ASSERT_EQ(open("x.bin", info(i)), 1u) << i;
  EXPECT_EQ(open_descriptors(), base + dvd::kMaxOpenFiles);
  const uint32_t extra = info(dvd::kMaxOpenFiles);
  {
    LogCapture log;
    EXPECT_EQ(open("x.bin", extra), 0u);
    EXPECT_EQ(open("x.bin", extra), 0u);
    EXPECT_EQ(log.text(),
              "[dvd] x.bin: 512 files are open, the most the drive holds: not opened\n");
  }
  mem_fill(info(17), 0, fi::kSize);  // freed unclosed, then reused
  ASSERT_EQ(open("x.bin", extra), 1u);
  EXPECT_EQ(R32(extra + fi::kFile), 18u) << "the freed file's number";
  EXPECT_EQ(open_descriptors(), base + dvd::kMaxOpenFiles);

  // Cancelled: 40, then 30, then 20, which is read again.
  for (uint32_t i : {40u, 30u, 20u}) {
    ASSERT_EQ(hle_DVDReadAsyncPrio(info(i), kDest, 1, 0, kCallback, 2), 1u);
    hle_DVDCancel(info(i));
  }
  read_whole(info(20), 1);
  ASSERT_EQ(open("x.bin", info(17)), 1u);
  EXPECT_EQ(R32(info(17) + fi::kFile), 41u) << "the file cancelled longest ago";
  ASSERT_EQ(open("x.bin", info(dvd::kMaxOpenFiles + 1)), 1u);
  EXPECT_EQ(R32(info(dvd::kMaxOpenFiles + 1) + fi::kFile), 31u);
  {
    LogCapture log;
    EXPECT_EQ(open("x.bin", info(dvd::kMaxOpenFiles + 2)), 0u) << "20 was read since";
    EXPECT_EQ(hle_DVDReadAsyncPrio(info(40), kDest, 1, 0, kCallback, 2), 0u);
    EXPECT_NE(log.text().find("read of a file that is not open"), std::string::npos);
  }
  EXPECT_EQ(open_descriptors(), base + dvd::kMaxOpenFiles);

  // The other records are untouched and still read their file.
  mem_fill(kDest, 0, 4);
  read_whole(info(dvd::kMaxOpenFiles - 1), 1);
  EXPECT_EQ(get_str(kDest), "x");
  hle_DVDClose(info(3));
  EXPECT_EQ(open("x.bin", info(dvd::kMaxOpenFiles + 2)), 1u);
  EXPECT_EQ(R32(info(dvd::kMaxOpenFiles + 2) + fi::kFile), 4u);
  for (uint32_t i = 0; i <= dvd::kMaxOpenFiles + 2; ++i) hle_DVDClose(info(i));
  EXPECT_EQ(open_descriptors(), base);
}
}  // namespace
