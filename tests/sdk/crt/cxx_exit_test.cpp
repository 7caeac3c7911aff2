/*
 * Checks array construction and destruction, the chain of registered global objects, and the exit
 * routine that runs this chain. Fakes at the constructor and destructor addresses record call
 * order and arguments. Exit destroys the objects, logs the status and passes it to a hook, which
 * lets the test continue; without a hook the process ends.
 */
#include <cstdio>
#include <string>

#include "game/video/cursors.h"
#include "runtime/log.h"
#include "tests/sdk/crt/crt_test.h"

namespace {
// The game's cursor objects, as its static initialiser constructs and registers them.
constexpr uint32_t kCtor = video::cursor_object_construct, kDtor = video::cursor_object_destroy,
                   kArrayDtor = video::player_cursors_destroy;
constexpr uint32_t kArray = video::kPlayerCursors;
constexpr uint32_t kArrayBlock = video::kPlayerCursorsDtorRecord;
constexpr uint32_t kObject = video::kOverlayObject, kObjectBlock = video::kOverlayObjectDtorRecord;

// The hook is a free function with no fixture to write to, so statuses collect here and SetUp
// empties them for each test.
std::vector<int> g_exit_statuses;
void recording_exit_hook(int status) { g_exit_statuses.push_back(status); }

class CxxExitTest : public CrtTest {
 protected:
  void SetUp() override {
    CrtTest::SetUp();
    g_exit_statuses.clear();
    crt_set_exit_hook(&recording_exit_hook);
  }
  void TearDown() override { crt_set_exit_hook(nullptr); }
};

TEST_F(CxxExitTest, ConstructArrayCallsTheConstructorOnEachElementInOrder) {
  Fake ctor(kCtor);
  hle___construct_array(&c, kArray, kCtor, kDtor, 40, 3);
  ASSERT_EQ(ctor.count(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    // With 40-byte elements the expected addresses are kArray, kArray + 40 and kArray + 80.
    EXPECT_EQ(ctor.call(i).arg(0), kArray + 40 * i);
    EXPECT_EQ(ctor.call(i).arg(1), 1u);
  }
  hle___construct_array(&c, kArray, 0, kDtor, 40, 3);  // no constructor: nothing to call
  EXPECT_EQ(ctor.count(), 3u);
}

TEST_F(CxxExitTest, DestroyArrayGoesFromTheLastElementWithoutFreeing) {
  Fake dtor(kDtor);
  hle___destroy_arr(&c, kArray, kDtor, 40, 2);
  ASSERT_EQ(dtor.count(), 2u);
  EXPECT_EQ(dtor.call(0).arg(0), kArray + 40);
  EXPECT_EQ(dtor.call(1).arg(0), kArray);
  EXPECT_EQ(int16_t(dtor.call(0).arg(1)), -1);  // not positive: destroy, do not delete
}

TEST_F(CxxExitTest, ExitDestroysRegisteredObjectsMostRecentFirstThenEnds) {
  Fake array_dtor(kArrayDtor), dtor(kDtor);
  // Registered with object 0, which its destructor must later receive unchanged as its first
  // argument.
  hle___register_global_object(0, kArrayDtor, kArrayBlock);
  hle___register_global_object(kObject, kDtor, kObjectBlock);
  EXPECT_EQ(R32(kObjectBlock), kArrayBlock);  // the block links to the previous one
  EXPECT_EQ(R32(kObjectBlock + 4), kDtor);
  EXPECT_EQ(R32(kObjectBlock + 8), kObject);

  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  log_set_stream(f);
  crt::exit(&c, 3);
  // Buffered log text must reach the file before it is rewound and read.
  log_flush();
  std::rewind(f);
  char line[128] = {};
  std::string text = std::fgets(line, sizeof line, f) ? line : "";

  EXPECT_EQ(g_exit_statuses, std::vector<int>{3});
  EXPECT_EQ(text, "[status] exit(3)\n");
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{kDtor, kArrayDtor}));
  EXPECT_EQ(dtor.call(0).arg(0), kObject);
  EXPECT_EQ(int16_t(dtor.call(0).arg(1)), -1);
  EXPECT_EQ(array_dtor.call(0).arg(0), 0u);

  // The chain is used up: a second exit destroys nothing again.
  crt::exit(&c, 0);
  EXPECT_EQ(fake_call_order().size(), 2u);
  // Detach the log before closing the file, or it would keep a closed stream.
  log_set_stream(nullptr);
  std::fclose(f);
}

TEST_F(CxxExitTest, ExitEndsTheProcessWithTheStatusAfterTheLogLine) {
  // SetUp installed the recording hook, with which exit would return instead of ending the
  // process. EXPECT_EXIT runs the call in a child process and matches its stderr.
  crt_set_exit_hook(nullptr);
  EXPECT_EXIT(crt::exit(&c, 5), ::testing::ExitedWithCode(5), "\\[status\\] exit\\(5\\)");
}
}  // namespace
