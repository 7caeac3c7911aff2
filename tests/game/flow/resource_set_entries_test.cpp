/*
 * Checks how a resource set's name is made from a file path and how the load and unload entries
 * pass on arguments and results. The path is written to guest memory, the entry under test derives
 * the name, and the fake loader records that name and answers with the handle and result the test
 * has chosen.
 */
#include <cstring>
#include <string>
#include <vector>

#include "game/flow/resource_sets_entry.h"
#include "game/system/debug_print.h"
#include "game/system/resource_sets.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;

constexpr uint32_t kPath = 0x80440000, kOut = 0x80441000;

class ResourceSetEntriesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The name is formatted from the base name and this suffix, so a test can drop the suffix by
    // changing only the format to "%s".
    put_str(kSetNameSuffix, "_rs");
    put_str(kSetNameFormat, "%s%s");
  }
  uint32_t load_by_path(const std::string& path, uint32_t flag) {
    put_str(kPath, path);
    return resource_set_load_by_path(&c, kPath, flag);
  }

  std::vector<std::string> loaded;  // the set names asked for
  uint32_t handle_ = 0x80ABC000;
  int32_t load_result_ = 1;
  // The handle and result are read when the call happens, so a test can change both members
  // between loads.
  Fake load_{sys::resource_set_load, [this](Ctx* t) {
               loaded.push_back(get_str(t->r[3]));
               W32(t->r[4], handle_);
               t->r[3] = uint32_t(load_result_);
             }};
  Fake fail_{sys::resource_set_load_fail, [](Ctx* t) { t->r[3] = uint32_t(-1); }};
  Fake print_{sys::debug_print};
};

// The base starts after the last backslash, or after the last slash if there is no backslash, and
// ends at its last full stop. A long base is cut to 248 characters; with "_rs" that makes 251, or
// 252 bytes with the terminator.
TEST_F(ResourceSetEntriesTest, SetIsNamedAfterThePathsBaseName) {
  const std::string long_base(300, 'q');
  struct Case {
    const char* what;
    std::string path, set;
  } cases[] = {
      {"slash directories", "stage/forest/props.arc", "props_rs"},
      {"no directory", "plain.bin", "plain_rs"},
      {"backslashes", "a\\b\\cave.pak", "cave_rs"},
      {"a backslash wins over later slashes", "dir\\sub/file.bin", "sub/file_rs"},
      {"slashes before the last backslash", "dir/sub\\file.bin", "file_rs"},
      {"last full stop", "archive.v2.bin", "archive.v2_rs"},
      {"no extension: the whole base", "dir/noext", "noext_rs"},
      {"full stop only in a directory", "dir.d/file", "file_rs"},
      {"a base that is all extension", "dir/.bin", "_rs"},
      {"long names are cut to fit", "x/" + long_base + ".bin", std::string(248, 'q') + "_rs"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    loaded.clear();
    EXPECT_EQ(load_by_path(k.path, 0x101), handle_);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], k.set);
    EXPECT_EQ(load_.calls().back().arg(2), 1u) << "the flag is a byte";
    EXPECT_EQ(get_str(kPath), k.path) << "the path is not changed";
  }
}

// A result of 0 calls the failure routine and answers 0 even though the loader stored a handle. A
// result of -1 also answers 0 here, but without that call.
TEST_F(ResourceSetEntriesTest, LoadAnswersTheHandleOrZero) {
  struct Case {
    const char* what;
    int32_t result;
    uint32_t handle, answer;
    size_t failures;
  } cases[] = {
      {"loaded", 1, 0x80ABC000, 0x80ABC000, 0},
      {"no handle", -1, 0, 0, 0},
      {"no answer: the failure path", 0, 0x80ABC000, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    load_result_ = k.result;
    handle_ = k.handle;
    size_t failures = fail_.count();
    EXPECT_EQ(load_by_path("set/one.bin", 1), k.answer);
    EXPECT_EQ(fail_.count() - failures, k.failures);
  }
}

// The counts are 2 messages for a plain load, 2 more when the set name differs from the path, and
// 1 more when the loader answers -1.
TEST_F(ResourceSetEntriesTest, DebugMessagesHaveNoEffect) {
  // Renamed: two messages more than when the set name is the path itself.
  size_t before = print_.count();
  load_by_path("set/one.bin", 0);
  EXPECT_EQ(print_.count() - before, 4u);
  put_str(kSetNameFormat, "%s");
  before = print_.count();
  load_by_path("same", 0);
  EXPECT_EQ(loaded.back(), "same");
  EXPECT_EQ(print_.count() - before, 2u);
  load_result_ = -1;
  before = print_.count();
  load_by_path("same", 0);
  EXPECT_EQ(print_.count() - before, 3u) << "and one for the failure";
}

TEST_F(ResourceSetEntriesTest, LoadNamedStoresTheHandle) {
  struct Case {
    int32_t result;
    uint32_t handle, answer;
  } cases[] = {{1, 0x80ABC000, 1}, {-1, 0, uint32_t(-1)}};
  for (const Case& k : cases) {
    load_result_ = k.result;
    handle_ = k.handle;
    put_str(kPath, "dir/name.ext");
    // A marker value, so the failing case proves that 0 is really written to the output word.
    put_u32(kOut, 0xDEADBEEF);
    EXPECT_EQ(uint32_t(resource_set_load_named(&c, kPath, kOut, 0x201)), k.answer);
    EXPECT_EQ(R32(kOut), k.handle);
    EXPECT_EQ(loaded.back(), "name_rs");
    EXPECT_EQ(load_.calls().back().arg(2), 1u);
  }
}

TEST_F(ResourceSetEntriesTest, UnloadEntryForwardsItsArguments) {
  Fake unload(sys::resource_set_unload, [](Ctx* t) { t->r[3] = 0x77; });
  const uint32_t answer = resource_set_unload_entry(&c, 0x80450000u, 5, 6u);
  ASSERT_EQ(unload.count(), 1u);
  EXPECT_EQ(unload.call(0).arg(0), 0x80450000u);
  EXPECT_EQ(unload.call(0).arg(1), 5u);
  EXPECT_EQ(unload.call(0).arg(2), 6u);
  EXPECT_EQ(answer, 0x77u);
}

}  // namespace
