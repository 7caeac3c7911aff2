#include "sdk/nand/nand.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"
#include "tests/support/small_disk.h"

namespace {
namespace fs = std::filesystem;
using namespace nand;

constexpr uint32_t kPath = 0x80500000, kInfo = 0x80500100, kBuf = 0x80501000;
constexpr uint32_t kAnswer = 0x80500200, kHome = 0x80500300;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class NandTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    root_ = fs::temp_directory_path() / ("dm_nand_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    nand_set_root(root_.string());
    put_u32(boot::kGameCode, 0x524D4450);  // four ASCII letters
  }
  void TearDown() override {
    nand_set_write_room(-1);
    nand_set_root("");
    fs::remove_all(root_);
  }
  int32_t at(const char* path, int32_t (*fn)(uint32_t)) {
    put_str(kPath, path);
    return fn(kPath);
  }
  int32_t open(const char* path, uint32_t mode) {
    put_str(kPath, path);
    return NANDOpen(&c, kPath, kInfo, mode);
  }
  int32_t create(const char* path) {
    put_str(kPath, path);
    return nand_create(&c, kPath, 0x3F, 0);
  }
  fs::path home() const { return fs::path(nand_root()) / "title/00010000/524d4450/data"; }
  // The names in the home folder (a write's unfinished copy among them).
  std::vector<std::string> home_names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(home())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Opens an existing file for writing and writes `bytes` with a stale errno around (the host
  // sets none for a write cut short); the write's result.
  int32_t write_over(const char* name, const std::string& bytes, int32_t* opened = nullptr) {
    put_bytes(kBuf, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    errno = EINVAL;
    const int32_t o = open(name, kModeWrite);
    if (opened) *opened = o;
    if (o != kOk) return o;
    errno = EINVAL;
    return nand_write(&c, kInfo, kBuf, uint32_t(bytes.size()));
  }
  // Writes a whole file through the library: create, open for writing, write, close.
  void save(const char* name, const std::string& bytes) {
    ASSERT_EQ(nand_get_home_dir(&c, kHome), kOk);
    ASSERT_EQ(nand_change_dir(&c, kHome), kOk);
    const int32_t made = create(name);
    ASSERT_TRUE(made == kOk || made == kExists) << made;
    ASSERT_EQ(open(name, kModeWrite), kOk);
    put_bytes(kBuf, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(nand_write(&c, kInfo, kBuf, uint32_t(bytes.size())), int32_t(bytes.size()));
    ASSERT_EQ(NANDClose(&c, kInfo), kOk);
  }
  fs::path root_;
};

TEST_F(NandTest, HomeDirectoryIsTheTitlesDataFolderAndTheStartingDirectory) {
  ASSERT_EQ(nand_get_home_dir(&c, kHome), kOk);
  EXPECT_EQ(get_str(kHome), "/title/00010000/524d4450/data");
  EXPECT_TRUE(fs::is_directory(home()));
  // Relative names start there before any change of directory.
  EXPECT_EQ(create("a.bin"), kOk);
  EXPECT_TRUE(fs::is_regular_file(home() / "a.bin"));
}

TEST_F(NandTest, CreateOpenReadWriteDeleteAnswerTheLibrarysResults) {
  ASSERT_EQ(nand_get_home_dir(&c, kHome), kOk);
  EXPECT_EQ(open("save.bin", kModeRead), kNoExists);
  EXPECT_EQ(open("save.bin", kModeWrite), kNoExists) << "a write needs the file to exist";
  EXPECT_EQ(create("save.bin"), kOk);
  EXPECT_EQ(create("save.bin"), kExists);
  save("save.bin", "0123456789");
  EXPECT_EQ(slurp(home() / "save.bin"), "0123456789");
  // A write overwrites in place from the start; the rest stays.
  save("save.bin", "abc");
  EXPECT_EQ(slurp(home() / "save.bin"), "abc3456789");
  ASSERT_EQ(open("save.bin", kModeRead), kOk);
  EXPECT_EQ(nand_read(&c, kInfo, kBuf, 4), 4);
  EXPECT_EQ(get_str(kBuf, 4).substr(0, 4), "abc3");
  EXPECT_EQ(nand_read(&c, kInfo, kBuf, 100), 6) << "a read stops at the end";
  EXPECT_EQ(nand_write(&c, kInfo, kBuf, 4), kInvalid) << "not opened for writing";
  EXPECT_EQ(NANDClose(&c, kInfo), kOk);
  EXPECT_EQ(nand_read(&c, kInfo, kBuf, 4), kInvalid) << "closed";
  EXPECT_EQ(at("save.bin", [](uint32_t p) { return hle_nand_delete(p); }), kOk);
  EXPECT_EQ(at("save.bin", [](uint32_t p) { return hle_nand_delete(p); }), kNoExists);
  EXPECT_TRUE(fs::is_empty(home())) << "no temporary file is left behind";
}

TEST_F(NandTest, ChangeDirectoryNeedsAnExistingFolder) {
  EXPECT_EQ(at("/title/none", [](uint32_t p) { return hle_nand_change_dir(p); }), kNoExists);
  fs::create_directories(root_ / "shared2/sys");
  EXPECT_EQ(at("/shared2/sys", [](uint32_t p) { return hle_nand_change_dir(p); }), kOk);
  EXPECT_EQ(create("conf.bin"), kOk);
  EXPECT_TRUE(fs::is_regular_file(root_ / "shared2/sys/conf.bin"));
  EXPECT_EQ(at("../x.bin", [](uint32_t p) { return hle_nand_create(p, 0x3F, 0); }), kOk);
  EXPECT_TRUE(fs::is_regular_file(root_ / "shared2/x.bin"));
}

TEST_F(NandTest, PathsStayInsideTheSaveRoot) {
  fs::create_directories(root_);
  const fs::path outside = root_.string() + "_outside";
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, root_ / "link");
  struct Case {
    const char* path;
    int32_t result;
  };
  for (const Case& k :
       {Case{"/../escape.bin", kAccess}, Case{"/a/../../escape.bin", kAccess},
        Case{"/link/escape.bin", kAccess}, Case{"", kInvalid}, Case{"/", kInvalid},
        Case{"/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", kInvalid}}) {
    SCOPED_TRACE(k.path);
    EXPECT_EQ(create(k.path), k.result);
    EXPECT_EQ(open(k.path, kModeRead), k.result);
  }
  EXPECT_TRUE(fs::is_empty(outside));
  fs::remove_all(outside);
}

// The save root is DUNMARROW_NAND, else below XDG_DATA_HOME, else below HOME (an empty variable
// counts as unset). With none of them it is made below the current folder, and the log says
// where; a root the environment names gets no line.
TEST_F(NandTest, TheSaveRootFollowsTheEnvironment) {
  const fs::path base = root_.string() + "_env";
  fs::create_directories(base / "cwd");
  // The variables and the current folder as they were, put back at the end (and `base` removed).
  struct Saved {
    fs::path base;
    std::vector<std::pair<const char*, std::optional<std::string>>> vars;
    fs::path cwd = fs::current_path();
    explicit Saved(fs::path b) : base(std::move(b)) {
      for (const char* v : {"DUNMARROW_NAND", "XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(v);
        vars.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
      }
    }
    ~Saved() {
      for (const auto& [v, value] : vars) value ? ::setenv(v, value->c_str(), 1) : ::unsetenv(v);
      fs::current_path(cwd);
      std::error_code ec;
      fs::remove_all(base, ec);
    }
  } saved(base);
  fs::current_path(base / "cwd");
  struct Case {
    const char* nand;  // each below `base`; nullptr: unset, "": empty
    const char* xdg;
    const char* home;
    const char* root;
    bool said;
  };
  for (const Case& k :
       {Case{"n", "x", "h", "n", false}, Case{"", "x", "h", "x/dunmarrow/nand", false},
        Case{nullptr, nullptr, "h", "h/.local/share/dunmarrow/nand", false},
        Case{nullptr, "", nullptr, "cwd/.local/share/dunmarrow/nand", true},
        Case{nullptr, nullptr, "", "cwd/.local/share/dunmarrow/nand", true}}) {
    SCOPED_TRACE(k.root);
    const auto set = [&](const char* var, const char* value) {
      if (!value)
        ::unsetenv(var);
      else
        ::setenv(var, *value ? (base / value).c_str() : "", 1);
    };
    set("DUNMARROW_NAND", k.nand);
    set("XDG_DATA_HOME", k.xdg);
    set("HOME", k.home);
    nand_set_root("");
    LogCapture log;
    const std::string got = nand_root();
    ASSERT_TRUE(fs::is_directory(base / k.root));
    const std::string wanted = fs::canonical(base / k.root).string();
    EXPECT_EQ(got, wanted);
    EXPECT_EQ(nand_root(), wanted);
    EXPECT_EQ(log.lines("nand"), k.said ? 1 : 0) << log.text();
    if (k.said) {
      EXPECT_NE(log.text().find(wanted), std::string::npos) << log.text();
    }
  }
  nand_set_root(root_.string());
}

TEST_F(NandTest, FreeSpaceAnswersTheFileSystemsBlocks) {
  struct Case {
    int64_t free_bytes;
    uint32_t answer;
  };
  for (const Case& k : {Case{6 * 16384, 0}, Case{6 * 16384 - 1, kSystemBlocks}, Case{0, 4}}) {
    nand_set_free_bytes(k.free_bytes);
    put_u32(kAnswer, 0xFFFFFFFF);
    EXPECT_EQ(nand_check_free_space(&c, 6, 2, kAnswer), kOk);
    EXPECT_EQ(R32(kAnswer), k.answer) << k.free_bytes;
  }
  nand_set_free_bytes(-1);
  EXPECT_EQ(nand_check_free_space(&c, 6, 2, kAnswer), kOk);
  EXPECT_EQ(R32(kAnswer), 0u) << "the host has room for 96 KB";
}

// A process that dies in the middle of a save leaves the previous save whole, and the next save
// goes through.
TEST_F(NandTest, AKilledSaveLeavesThePreviousFileWhole) {
  const std::string old_save(31808, 'o');
  save("save.bin", old_save);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Half of a new save, then the end of the process before the close.
    put_str(kPath, "save.bin");
    if (hle_NANDOpen(kPath, kInfo, kModeWrite) != kOk) ::_exit(2);
    std::vector<uint8_t> half(15904, 'n');
    mem_write_block(kBuf, half.data(), uint32_t(half.size()));
    if (hle_nand_write(kInfo, kBuf, uint32_t(half.size())) != 15904) ::_exit(3);
    ::kill(::getpid(), SIGKILL);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(slurp(home() / "save.bin"), old_save);
  ASSERT_EQ(home_names().size(), 2u) << "the killed write's copy is beside the file";
  const std::string copy = home_names()[1];
  // The next run reads the old save back, its first use of the folder removes the copy, and a new
  // save replaces the file.
  nand_set_root(root_.string());
  LogCapture log;
  ASSERT_EQ(open("save.bin", kModeRead), kOk);
  EXPECT_EQ(home_names(), std::vector<std::string>{"save.bin"});
  EXPECT_EQ(log.lines("nand"), 1) << log.text();
  EXPECT_NE(log.text().find(copy), std::string::npos) << log.text();
  EXPECT_EQ(nand_read(&c, kInfo, kBuf, 31808), 31808);
  EXPECT_EQ(get_bytes(kBuf, 31808), std::vector<uint8_t>(31808, 'o'));
  EXPECT_EQ(NANDClose(&c, kInfo), kOk);
  save("save.bin", std::string(31808, 'n'));
  EXPECT_EQ(slurp(home() / "save.bin"), std::string(31808, 'n'));
}

// The first use of the home folder in a run removes the copies that writers left behind there,
// in one line naming them, and only those: names the writer makes (the file's name, ".partial-",
// the writer's pid, "-" and six letters or digits) that no writer holds, whatever their pid says,
// and names without the pid (an earlier build's) untouched for an hour. A writer holds its copy
// under an exclusive lock of its open file description: a writer in another process namespace
// has a pid that means nothing here, one that looks gone or one that looks alive.
TEST_F(NandTest, TheFirstUseOfTheHomeFolderRemovesCopiesNoWriterHolds) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), own = std::to_string(::getpid()),
                    live = std::to_string(::getppid());
  struct Case {
    std::string name;
    bool old;   // untouched for two hours
    bool held;  // a writer's lock is on it
    bool removed;
  };
  const std::vector<Case> cases = {
      {"save.dat.partial-" + dead + "-a1B2c3", false, false, true},
      {"banner.bin.partial-" + dead + "-Zz9yY8", true, false, true},
      {"save.dat.partial-" + own + "-qwerty", false, false, true},
      {"save.dat.partial-" + live + "-qwerty", true, false, true},
      {"save.dat.partial-" + dead + "-HeLd01", false, true, false},
      {"banner.bin.partial-" + live + "-HeLd02", true, true, false},
      {"save.dat.partial-Ab3dE6", true, false, true},
      {"save.dat.partial-HeLd03", true, true, false},
      {"banner.bin.partial-Ab3dE6", false, false, false},
      // Names the writer does not make.
      {"save.dat.partial-" + dead + "-a1B2c", true, false, false},
      {"save.dat.partial-" + dead + "-a1B2c3d", true, false, false},
      {"save.dat.partial-" + dead + "_a1B2c3", true, false, false},
      {"save.dat.partial-0" + dead + "-a1B2c3", true, false, false},
      {"save.dat.partial--1-a1B2c3", true, false, false},
      {"save.dat.partial-0-a1B2c3", true, false, false},
      {"save.dat.partial-a1_2c3", true, false, false},
      {"save.dat.partial-a1B2c3~", true, false, false},
      {"save.dat.Partial-a1B2c3", true, false, false},
      {".partial-a1B2c3", true, false, false},
      {"save.dat", true, false, false},
  };
  fs::create_directories(home());
  const auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
  std::vector<int> locks;
  for (const Case& k : cases) {
    std::ofstream(home() / k.name) << "x";
    if (k.old) fs::last_write_time(home() / k.name, two_hours_ago);
    if (!k.held) continue;
    const int fd = ::open((home() / k.name).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0) << std::strerror(errno);
    locks.push_back(fd);
  }
  // A folder and a symlink under a copy's name, left alone with what they lead to.
  fs::create_directories(home() / ("dir.partial-" + dead + "-a1B2c3"));
  std::ofstream(root_ / "target.bin") << "x";
  fs::create_symlink(root_ / "target.bin", home() / ("link.partial-" + dead + "-a1B2c3"));

  LogCapture log;
  ASSERT_EQ(open("save.dat", kModeRead), kOk);  // a run's first call, as the game's load makes it
  EXPECT_EQ(NANDClose(&c, kInfo), kOk);
  for (int fd : locks) ::close(fd);
  EXPECT_EQ(log.lines("nand"), 1) << log.text();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(fs::exists(home() / k.name), !k.removed);
    if (k.removed) {
      EXPECT_NE(log.text().find(k.name), std::string::npos) << log.text();
    }
  }
  EXPECT_TRUE(fs::is_directory(home() / ("dir.partial-" + dead + "-a1B2c3")));
  EXPECT_TRUE(fs::is_symlink(home() / ("link.partial-" + dead + "-a1B2c3")));
  EXPECT_TRUE(fs::exists(root_ / "target.bin"));
}

// A copy that a live writer is writing stays: this process's own open one when another home folder
// is first used, and another process's that saves to the same folder when this run first uses it;
// both saves go through.
TEST_F(NandTest, ALiveWritersCopyIsKept) {
  save("save.bin", "old");
  // This process's own: a write opened in another title's home before that home is first used.
  put_str(kHome, "/title/00010000/41424344/data");
  fs::create_directories(root_ / "title/00010000/41424344/data");
  std::ofstream(root_ / "title/00010000/41424344/data/other.bin") << "old";
  put_str(kPath, "/title/00010000/41424344/data/other.bin");
  ASSERT_EQ(NANDOpen(&c, kPath, kInfo + 0x40, kModeWrite), kOk);
  put_u32(boot::kGameCode, 0x41424344);
  ASSERT_EQ(nand_get_home_dir(&c, kHome), kOk);
  put_str(kBuf, "new");
  EXPECT_EQ(nand_write(&c, kInfo + 0x40, kBuf, 3), 3);
  EXPECT_EQ(NANDClose(&c, kInfo + 0x40), kOk);
  EXPECT_EQ(slurp(root_ / "title/00010000/41424344/data/other.bin"), "new");
  put_u32(boot::kGameCode, 0x524D4450);

  // Another process's, open while this run starts.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    char b = 0;
    put_str(kPath, "save.bin");
    if (hle_NANDOpen(kPath, kInfo, kModeWrite) != kOk) ::_exit(2);
    if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &b, 1) != 1) ::_exit(3);
    mem_write_block(kBuf, "new", 3);
    if (hle_nand_write(kInfo, kBuf, 3) != 3) ::_exit(4);
    ::_exit(hle_NANDClose(kInfo) == kOk ? 0 : 5);
  }
  char b = 0;
  ASSERT_EQ(::read(ready[0], &b, 1), 1);
  nand_set_root(root_.string());
  {
    LogCapture log;
    ASSERT_EQ(open("save.bin", kModeRead), kOk);
    EXPECT_EQ(NANDClose(&c, kInfo), kOk);
    EXPECT_EQ(home_names().size(), 2u) << "the writer's copy is still there";
    EXPECT_EQ(log.lines("nand"), 0) << log.text();
  }
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  EXPECT_EQ(slurp(home() / "save.bin"), "new");
  EXPECT_EQ(home_names(), std::vector<std::string>{"save.bin"});
}

TEST_F(NandTest, AResetClosesOpenFilesWithoutSavingThem) {
  save("save.bin", "old");
  ASSERT_EQ(open("save.bin", kModeWrite), kOk);
  put_str(kBuf, "new");
  ASSERT_EQ(nand_write(&c, kInfo, kBuf, 3), 3);
  GuestTest::SetUp();  // the console restarts
  put_u32(boot::kGameCode, 0x524D4450);
  EXPECT_EQ(slurp(home() / "save.bin"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(home()), fs::directory_iterator()), 1)
      << "the unfinished write is gone";
}

// An open that is refused leaves the caller's record alone, whatever refuses it (the mode, the
// path, a missing file, a folder): a record that holds an open file still holds it, and the file
// is written and saved through it.
TEST_F(NandTest, ARefusedOpenKeepsTheRecordsOpenFile) {
  save("save.bin", "old");
  fs::create_directories(home() / "folder");
  ASSERT_EQ(open("save.bin", kModeWrite), kOk);
  const uint32_t handle = R32(kInfo + file_info::kHandle);
  struct Case {
    const char* path;
    uint32_t mode;
    int32_t result;
  };
  for (const Case& k :
       {Case{"save.bin", 0, kInvalid}, Case{"save.bin", 3, kInvalid},
        Case{"save.bin", 0xFFFFFFFF, kInvalid}, Case{"", kModeWrite, kInvalid},
        Case{"/../save.bin", kModeWrite, kAccess}, Case{"missing.bin", kModeRead, kNoExists},
        Case{"folder", kModeWrite, kNoExists}}) {
    SCOPED_TRACE(std::string(k.path) + " mode " + std::to_string(k.mode));
    EXPECT_EQ(open(k.path, k.mode), k.result);
    EXPECT_EQ(R32(kInfo + file_info::kHandle), handle);
  }
  put_str(kBuf, "new");
  EXPECT_EQ(nand_write(&c, kInfo, kBuf, 3), 3);
  EXPECT_EQ(NANDClose(&c, kInfo), kOk);
  EXPECT_EQ(slurp(home() / "save.bin"), "new");
  EXPECT_EQ(home_names(), (std::vector<std::string>{"folder", "save.bin"}));
}

// A write cut short is a full disk: the open that copies the old file, or the write, answers
// kMaxBlocks (not a stale errno's kUnknown, not the count written), the close of a failed write
// answers it too and drops the new copy, and the old file stays whole.
TEST_F(NandTest, AWriteCutShortIsNoRoomAndTheOldFileStays) {
  const std::string old_save(31808, 'o'), new_save(31808, 'n');
  struct Case {
    const char* what;
    int64_t room;     // the bytes the disk takes before it is full
    int32_t open;     // the open's result
    int32_t written;  // the write's result (when the open succeeded)
  };
  for (const Case& k : {Case{"the copy at the open", 1000, kMaxBlocks, 0},
                        Case{"the copy, to the last byte", 31807, kMaxBlocks, 0},
                        Case{"the write", 31808 + 1000, kOk, kMaxBlocks},
                        Case{"the write, no byte of it", 31808, kOk, kMaxBlocks}}) {
    SCOPED_TRACE(k.what);
    save("save.bin", old_save);
    nand_set_write_room(k.room);
    int32_t opened = 0;
    const int32_t written = write_over("save.bin", new_save, &opened);
    EXPECT_EQ(opened, k.open);
    if (opened == kOk) {
      EXPECT_EQ(written, k.written);
      EXPECT_EQ(nand_write(&c, kInfo, kBuf, 16), k.written) << "a failed file stays failed";
      EXPECT_EQ(NANDClose(&c, kInfo), k.written);
    }
    nand_set_write_room(-1);
    EXPECT_TRUE(slurp(home() / "save.bin") == old_save) << "the old file";
    EXPECT_EQ(home_names(), std::vector<std::string>{"save.bin"}) << "no copy is left beside it";
  }
  save("save.bin", new_save);
  EXPECT_TRUE(slurp(home() / "save.bin") == new_save) << "with room again the save goes through";
}

// A write's commit (its new copy flushed to disk, then renamed over the file) that fails is a
// failed save, whichever step fails and whatever the host's reason: the game looks at the
// write's result and not at the close's, so the write after which the copy holds nothing of the
// previous contents commits the file before it answers. It answers kMaxBlocks, as a full disk
// does; later writes and the close answer the same, the file keeps its previous contents and no
// copy is left. A write that leaves some of the previous contents is committed at the close, which
// answers the failure there.
TEST_F(NandTest, AFailedCommitFailsTheSaveAndTheOldFileStays) {
  const std::string old_save(31808, 'o');
  constexpr auto kFlush = NandCommitStep::kFlush, kRename = NandCommitStep::kRename;
  struct Case {
    const char* what;
    NandCommitStep step;
    int error;
    size_t written;   // the bytes written over the old file's 31808
    int32_t answer;   // the write's result
    bool said_again;  // a second failed save is logged too (not a condition of the folder)
  };
  for (const Case& k :
       {Case{"the flush: an I/O error", kFlush, EIO, 31808, kMaxBlocks, true},
        Case{"the flush: no room", kFlush, ENOSPC, 31808, kMaxBlocks, false},
        Case{"the flush: over the quota", kFlush, EDQUOT, 40000, kMaxBlocks, false},
        Case{"the rename: an I/O error", kRename, EIO, 31808, kMaxBlocks, true},
        Case{"the rename: no access", kRename, EACCES, 31808, kMaxBlocks, false},
        Case{"half the file, committed at the close", kFlush, EIO, 15904, 15904, true}}) {
    SCOPED_TRACE(k.what);
    nand_set_root(root_.string());
    save("save.bin", old_save);
    nand_fail_commit(k.step, k.error, "save.bin");
    LogCapture log;
    for (int again = 0; again < 2; ++again) {
      EXPECT_EQ(write_over("save.bin", std::string(k.written, 'n')), k.answer);
      if (k.answer == kMaxBlocks) {
        EXPECT_EQ(nand_write(&c, kInfo, kBuf, 16), kMaxBlocks) << "a failed file stays failed";
      }
      EXPECT_EQ(NANDClose(&c, kInfo), kMaxBlocks);
      EXPECT_TRUE(slurp(home() / "save.bin") == old_save) << "the old file";
      EXPECT_EQ(home_names(), std::vector<std::string>{"save.bin"}) << "no copy is left beside it";
    }
    EXPECT_EQ(log.lines("nand"), k.said_again ? 2 : 1) << log.text();
    EXPECT_NE(log.text().find(std::strerror(k.error)), std::string::npos) << log.text();
    EXPECT_NE(log.text().find((home() / "save.bin").string()), std::string::npos) << log.text();
    // Another file of the folder is not touched by the fault, and with the fault gone the save
    // goes through.
    save("other.bin", "other");
    nand_fail_commit(k.step, 0);
    save("save.bin", std::string(k.written, 'n'));
    EXPECT_EQ(slurp(home() / "save.bin").substr(0, k.written), std::string(k.written, 'n'));
    fs::remove(home() / "other.bin");
    fs::remove(home() / "save.bin");
  }
}

// The write that replaces the whole of the previous contents is on the disk when it answers; a
// later write of the same open that fails puts the previous contents back, as if the open had
// written nothing, unless another writer has saved the file since: its save stays.
TEST_F(NandTest, ALaterFailedWritePutsThePreviousContentsBack) {
  const std::string old_save(31808, 'o'), mine(31808, 'm'), theirs(31808, 't');
  constexpr uint32_t kTheirs = kInfo + 0x40, kTheirBuf = kBuf + 0x10000;
  struct Case {
    const char* what;
    bool other_writer;
    const std::string& left;
  };
  for (const Case& k : {Case{"alone", false, old_save}, Case{"after another save", true, theirs}}) {
    SCOPED_TRACE(k.what);
    save("save.bin", old_save);
    ASSERT_EQ(open("save.bin", kModeWrite), kOk);
    if (k.other_writer) {
      ASSERT_EQ(NANDOpen(&c, kPath, kTheirs, kModeWrite), kOk);
    }
    put_bytes(kBuf, std::vector<uint8_t>(mine.begin(), mine.end()));
    EXPECT_EQ(nand_write(&c, kInfo, kBuf, 31808), 31808);
    EXPECT_TRUE(slurp(home() / "save.bin") == mine) << "on the disk before the close";
    if (k.other_writer) {
      put_bytes(kTheirBuf, std::vector<uint8_t>(theirs.begin(), theirs.end()));
      EXPECT_EQ(nand_write(&c, kTheirs, kTheirBuf, 31808), 31808);
      EXPECT_EQ(NANDClose(&c, kTheirs), kOk);
    }
    nand_fail_commit(NandCommitStep::kRename, EIO);
    EXPECT_EQ(nand_write(&c, kInfo, kBuf, 16), kMaxBlocks);
    nand_fail_commit(NandCommitStep::kRename, 0);
    EXPECT_EQ(NANDClose(&c, kInfo), kMaxBlocks);
    EXPECT_TRUE(slurp(home() / "save.bin") == k.left);
    EXPECT_EQ(home_names(), std::vector<std::string>{"save.bin"}) << "no copy is left beside it";
  }
}

// A file holds at most kMaxFileSize bytes. One past it (made on the host: a sparse file) is not
// opened for writing, so no copy of it fills the disk: the open answers kCorrupt, one line names
// the file and its size, and the file stays as it was; a read still takes its first bytes.
TEST_F(NandTest, AFileLargerThanTheLibraryAllowsIsKeptAndNotCopied) {
  const std::string old_save(31808, 'o');
  struct Case {
    const char* what;
    uint64_t size;
    int32_t open;
  };
  for (const Case& k : {Case{"the largest size", kMaxFileSize, kOk},
                        Case{"one byte past it", kMaxFileSize + 1, kCorrupt},
                        Case{"1 GiB", uint64_t(1) << 30, kCorrupt}}) {
    SCOPED_TRACE(k.what);
    save("save.dat", old_save);
    const fs::path file = home() / "save.dat";
    ASSERT_EQ(::truncate(file.c_str(), off_t(k.size)), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    nand_set_write_room(int64_t(kMaxFileSize) + (64 << 10));  // a copy of more stops here
    LogCapture log;
    int32_t opened = 0;
    const int32_t written = write_over("save.dat", std::string(31808, 'n'), &opened);
    EXPECT_EQ(opened, k.open);
    if (opened == kOk) {
      EXPECT_EQ(written, 31808);
      EXPECT_EQ(NANDClose(&c, kInfo), kOk);
      EXPECT_EQ(fs::file_size(file), k.size);
      EXPECT_EQ(log.lines("nand"), 0) << log.text();
    } else {
      EXPECT_EQ(log.lines("nand"), 1) << log.text();
      EXPECT_NE(log.text().find(file.string()), std::string::npos) << log.text();
      EXPECT_NE(log.text().find(std::to_string(k.size) + " bytes"), std::string::npos)
          << log.text();
      struct stat after {};
      ASSERT_EQ(::stat(file.c_str(), &after), 0);
      EXPECT_EQ(after.st_size, before.st_size);
      EXPECT_EQ(after.st_blocks, before.st_blocks) << "nothing was filled in";
      EXPECT_EQ(home_names(), std::vector<std::string>{"save.dat"}) << "no copy beside it";
      ASSERT_EQ(open("save.dat", kModeRead), kOk);
      EXPECT_EQ(nand_read(&c, kInfo, kBuf, 31808), 31808);
      EXPECT_EQ(get_bytes(kBuf, 31808), std::vector<uint8_t>(31808, 'o'));
      EXPECT_EQ(NANDClose(&c, kInfo), kOk);
    }
    nand_set_write_room(-1);
    fs::remove(file);
  }
}

// Writes that would carry a file past kMaxFileSize fail it as a full disk does: the write and the
// close answer kMaxBlocks and the file keeps its previous contents. One that ends at the size
// goes through.
TEST_F(NandTest, AWritePastTheLargestSizeFailsTheFile) {
  save("big.bin", "old");
  ASSERT_EQ(open("big.bin", kModeWrite), kOk);
  EXPECT_EQ(nand_write(&c, kInfo, kBuf, kMaxFileSize - 2), int32_t(kMaxFileSize - 2));
  EXPECT_EQ(nand_write(&c, kInfo, kBuf, 2), 2) << "to the last byte a file may hold";
  EXPECT_EQ(nand_write(&c, kInfo, kBuf, 1), kMaxBlocks);
  EXPECT_EQ(NANDClose(&c, kInfo), kMaxBlocks);
  EXPECT_TRUE(slurp(home() / "big.bin") == "old") << "the old file";
  EXPECT_EQ(home_names(), std::vector<std::string>{"big.bin"});
}

// The same on a real file system that fills up: a tmpfs of 256 KiB with the two files of a save
// on it and 36 KiB left. The first file is saved again (its copy fits), the second one's copy
// does not; a new file's write runs out in the middle.
TEST_F(NandTest, OnAFullDiskTheOpenAndTheWriteAnswerNoRoom) {
  SmallDisk disk("dm_nand", 256 << 10);
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  nand_set_root((disk.path() / "nand").string());
  const std::string save_bytes(31808, 's'), banner(61600, 'b');
  save("save.dat", save_bytes);
  save("banner.bin", banner);
  ASSERT_TRUE(disk.leave_free(36 << 10));

  LogCapture log;
  save("save.dat", std::string(31808, 'S'));
  EXPECT_EQ(write_over("banner.bin", std::string(61600, 'B')), kMaxBlocks);
  EXPECT_TRUE(slurp(home() / "banner.bin") == banner) << "the old file";
  EXPECT_TRUE(slurp(home() / "save.dat") == std::string(31808, 'S')) << "the new file";
  ASSERT_EQ(create("new.bin"), kOk);
  EXPECT_EQ(write_over("new.bin", std::string(64 << 10, 'x')), kMaxBlocks);
  EXPECT_EQ(NANDClose(&c, kInfo), kMaxBlocks);
  EXPECT_EQ(fs::file_size(home() / "new.bin"), 0u) << "the file as it was before the write";
  EXPECT_EQ(home_names(), (std::vector<std::string>{"banner.bin", "new.bin", "save.dat"}));
  EXPECT_EQ(disk.free_bytes(), 36 << 10) << "the unfinished copies gave their room back";
  EXPECT_EQ(log.lines("nand"), 1) << "the full folder is said once: " << log.text();
  EXPECT_NE(log.text().find(std::strerror(ENOSPC)), std::string::npos) << log.text();
}

// A full save folder fails every save in it, at the open's copy or at the write, with no byte
// taken or cut short: that is said once per folder, in one wording, however many saves meet it
// and wherever they fail. Every file keeps its previous contents.
TEST_F(NandTest, AFullSaveFolderIsLoggedOncePerFolder) {
  const std::string old_save(31808, 'o'), new_save(31808, 'n');
  constexpr uint32_t kCodes[] = {0x524D4450u, 0x41424344u};
  const auto home_of = [&](uint32_t code) {
    char name[9];
    std::snprintf(name, sizeof name, "%08x", code);
    return fs::path(nand_root()) / "title/00010000" / name / "data";
  };
  for (uint32_t code : kCodes) {
    put_u32(boot::kGameCode, code);
    save("save.dat", old_save);
  }
  struct Case {
    const char* what;
    int64_t room;  // the bytes the disk takes before it is full
    int32_t open;  // the open's result
  };
  const Case cases[] = {{"no room for the copy", 0, kMaxBlocks},
                        {"the copy cut short", 1000, kMaxBlocks},
                        {"the copy to its last byte", 31807, kMaxBlocks},
                        {"no room for the write", 31808, kOk},
                        {"the write cut short", 31808 + 1000, kOk}};
  LogCapture log;
  for (int round = 0; round < 4; ++round) {
    for (uint32_t code : kCodes) {
      put_u32(boot::kGameCode, code);
      ASSERT_EQ(nand_get_home_dir(&c, kHome), kOk);
      ASSERT_EQ(nand_change_dir(&c, kHome), kOk);
      for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        nand_set_write_room(k.room);
        int32_t opened = 0;
        EXPECT_EQ(write_over("save.dat", new_save, &opened), kMaxBlocks);
        EXPECT_EQ(opened, k.open);
        if (opened == kOk) {
          EXPECT_EQ(NANDClose(&c, kInfo), kMaxBlocks);
        }
      }
    }
  }
  nand_set_write_room(-1);
  EXPECT_EQ(log.lines("nand"), 2) << log.text();
  for (uint32_t code : kCodes) {
    EXPECT_NE(log.text().find(home_of(code).string() + "/save.dat"), std::string::npos)
        << log.text();
    EXPECT_TRUE(slurp(home_of(code) / "save.dat") == old_save);
  }
  const std::string text = log.text();
  size_t worded = 0;
  for (size_t at = 0; (at = text.find(std::strerror(ENOSPC), at)) != std::string::npos; ++at)
    ++worded;
  EXPECT_EQ(worded, 2u) << "one wording for both folders: " << text;
  put_u32(boot::kGameCode, 0x524D4450);
}

// A read-only save folder fails every call of every save the same way; it is said once per
// folder and reason, however many calls and files meet it: once for each title's home folder that
// cannot be made in a read-only root, once for a read-only home folder whose two files are saved
// and deleted again and again.
TEST_F(NandTest, AReadOnlySaveFolderIsLoggedOncePerFolderAndReason) {
  const bool as_root = ::geteuid() == 0;
  SmallDisk disk("dm_nand_ro", 256 << 10);  // read-only folders for root, who may write anywhere
  if (as_root && !disk.mounted()) GTEST_SKIP() << disk.why_not();
  const fs::path ro = (as_root ? disk.path() : root_) / "ro";
  fs::create_directories(ro);
  const auto read_only = [&](const fs::path& dir, bool on) {
    if (as_root)
      EXPECT_TRUE(disk.set_read_only(on));
    else
      ::chmod(dir.c_str(), on ? 0555 : 0755);
  };
  const auto home_of = [&](uint32_t code) {
    char name[9];
    std::snprintf(name, sizeof name, "%08x", code);
    return ro / "title/00010000" / name / "data";
  };
  {
    SCOPED_TRACE("a read-only root");
    nand_set_root(ro.string());
    read_only(ro, true);
    LogCapture log;
    for (uint32_t code : {0x524D4450u, 0x41424344u}) {
      put_u32(boot::kGameCode, code);
      for (int save = 0; save < 3; ++save) {
        EXPECT_EQ(nand_get_home_dir(&c, kHome), kOk);
        EXPECT_EQ(nand_change_dir(&c, kHome), kNoExists);
        EXPECT_EQ(open("save.dat", kModeRead), kNoExists);
      }
    }
    EXPECT_EQ(log.lines("nand"), 2) << log.text();
    for (uint32_t code : {0x524D4450u, 0x41424344u})
      EXPECT_NE(log.text().find(home_of(code).string()), std::string::npos) << log.text();
    read_only(ro, false);
    put_u32(boot::kGameCode, 0x524D4450);
  }
  {
    SCOPED_TRACE("a read-only home folder");
    nand_set_root(ro.string());
    save("save.dat", "old");
    save("banner.bin", "old");
    read_only(ro, true);
    if (!as_root) ::chmod(home().c_str(), 0555);
    LogCapture log;
    for (int save = 0; save < 3; ++save) {
      for (const char* name : {"save.dat", "banner.bin"}) {
        EXPECT_EQ(create(name), kExists);
        EXPECT_EQ(open(name, kModeWrite), kAccess);
      }
      for (const char* name : {"banner.bin", "save.dat"})
        EXPECT_EQ(at(name, [](uint32_t p) { return hle_nand_delete(p); }), kAccess);
    }
    EXPECT_EQ(log.lines("nand"), 1) << log.text();
    EXPECT_NE(log.text().find(home().string()), std::string::npos) << log.text();
    if (!as_root) ::chmod(home().c_str(), 0755);
    read_only(ro, false);
    EXPECT_EQ(slurp(home() / "save.dat"), "old");
  }
  nand_set_root(root_.string());
}

// A save folder that cannot be used says so in one line of the log that names the path and what
// is wrong with it (a root that is no folder only once, however many calls meet it); the
// results stay the library's.
TEST_F(NandTest, AnUnusableSaveFolderIsLoggedWithItsPath) {
  const bool as_root = ::geteuid() == 0;
  SmallDisk disk("dm_nand_ro", 256 << 10);  // read-only folders for root, who may write anywhere
  if (as_root && !disk.mounted()) GTEST_SKIP() << disk.why_not();
  const fs::path base = as_root ? disk.path() : root_;
  const fs::path ro = base / "ro";
  // Makes the folder `ro` and what is below it read-only for this process, or writable again.
  const auto read_only = [&](const fs::path& dir, bool on) {
    if (as_root)
      EXPECT_TRUE(disk.set_read_only(on));
    else
      ::chmod(dir.c_str(), on ? 0555 : 0755);
  };
  struct Case {
    const char* what;
    std::function<fs::path()> setup;  // the path the line names
    std::function<void()> calls;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"the save root is a file",
       [&] {
         const fs::path file = root_.string() + "_file";
         std::ofstream(file) << "x";
         nand_set_root(file.string());
         return file;
       },
       [&] {
         EXPECT_EQ(nand_get_home_dir(&c, kHome), kFatal);
         EXPECT_EQ(open("save.dat", kModeRead), kFatal);
         EXPECT_EQ(create("save.dat"), kFatal);
       },
       "not a folder"},
      {"the save root is read-only",
       [&] {
         fs::create_directories(ro);
         nand_set_root(ro.string());
         read_only(ro, true);
         return home();
       },
       [&] {
         EXPECT_EQ(nand_get_home_dir(&c, kHome), kOk);
         EXPECT_EQ(nand_change_dir(&c, kHome), kNoExists);
         EXPECT_EQ(open("save.dat", kModeRead), kNoExists);
       },
       "cannot be made"},
      {"the home folder is read-only",
       [&] {
         nand_set_root(ro.string());
         save("save.dat", "old");
         read_only(ro, true);
         if (!as_root) ::chmod(home().c_str(), 0555);
         return home() / "save.dat";
       },
       [&] {
         EXPECT_EQ(open("save.dat", kModeWrite), kAccess);
         EXPECT_EQ(slurp(home() / "save.dat"), "old");
       },
       "its new copy cannot be made"},
      {"the save file is a folder",
       [&] {
         fs::create_directories(home() / "save.dat");
         return home() / "save.dat";
       },
       [&] { EXPECT_EQ(open("save.dat", kModeRead), kNoExists); }, "a folder, not a file"},
      {"deleting a save file that is a folder",
       [&] {
         fs::create_directories(home() / "save.dat");
         return home() / "save.dat";
       },
       [&] { EXPECT_EQ(at("save.dat", [](uint32_t p) { return hle_nand_delete(p); }), kUnknown); },
       "Is a directory"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    {
      LogCapture log;
      const fs::path named = k.setup();
      k.calls();
      EXPECT_EQ(log.lines("nand"), 1) << log.text();
      EXPECT_NE(log.text().find(named.string()), std::string::npos) << log.text();
      EXPECT_NE(log.text().find(k.reason), std::string::npos) << log.text();
    }
    if (!as_root && fs::exists(home())) ::chmod(home().c_str(), 0755);
    read_only(ro, false);
    nand_set_root(root_.string());
    fs::remove_all(home());
  }
  fs::remove(root_.string() + "_file");
}
}  // namespace
