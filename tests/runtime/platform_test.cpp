#include "runtime/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// A lock belongs to the open file description: a second description of the same file, in this
// very process, contends with it as another process's would, and closing the first frees it.
TEST(PlatformLockTest, EveryOtherDescriptionContendsUntilTheHolderIsClosed) {
  TempDir dir;
  const std::string path = dir / "copy";
  std::ofstream(path) << "x";
  struct Case {
    const char* what;
    bool first_exclusive, second_exclusive;
    PlatformLock second;
  };
  for (const Case& k : {Case{"exclusive, then shared", true, false, PlatformLock::kHeld},
                        Case{"exclusive, then exclusive", true, true, PlatformLock::kHeld},
                        Case{"shared, then exclusive", false, true, PlatformLock::kHeld},
                        Case{"shared, then shared", false, false, PlatformLock::kTaken}}) {
    SCOPED_TRACE(k.what);
    const int first = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    const int second = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(platform_try_lock(first, k.first_exclusive), PlatformLock::kTaken);
    EXPECT_EQ(platform_try_lock(second, k.second_exclusive), k.second);
    ::close(first);
    EXPECT_EQ(platform_try_lock(second, k.second_exclusive), PlatformLock::kTaken)
        << "the holder's description is closed";
    ::close(second);
  }
}

// A process that ends, however it ends, lets its locks go.
TEST(PlatformLockTest, AProcessThatEndsLetsItsLockGo) {
  TempDir dir;
  const std::string path = dir / "copy";
  std::ofstream(path) << "x";
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    char b = 0;
    if (fd < 0 || platform_try_lock(fd, true) != PlatformLock::kTaken) ::_exit(2);
    if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &b, 1) != 1) ::_exit(3);
    ::_exit(0);  // the descriptor is still open
  }
  char b = 0;
  ASSERT_EQ(::read(ready[0], &b, 1), 1);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(platform_try_lock(fd, false), PlatformLock::kHeld);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(platform_try_lock(fd, false), PlatformLock::kTaken);
  ::close(fd);
  for (int p : {ready[0], ready[1], go[0], go[1]}) ::close(p);
}
}  // namespace
