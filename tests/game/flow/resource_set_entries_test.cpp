#include <cstring>
#include <string>
#include <vector>

#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

void f_8000EB4C(Ctx*);  // resource_set_unload_entry
void f_8000EB6C(Ctx*);  // resource_set_load_by_path
void f_8000ED44(Ctx*);  // resource_set_load_named

namespace {

constexpr uint32_t kUnload = 0x80053DE4, kLoad = 0x80053820, kLoadFail = 0x80053868,
                   kMemcpyFlush = 0x8004A574, kDebugPrint = 0x8007FF2C, kStrchr = 0x800E3BEC,
                   kStrrchr = 0x800E3C1C, kStrcmp = 0x800E3A90, kFormat = 0x800E2384;
constexpr uint32_t kPath = 0x80440000, kOut = 0x80441000;

// Expands each "%s" of the format with the next string argument.
void format_strings(Ctx* t) {
  std::string fmt = get_str(t->r[4]), out;
  int arg = 5;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt.compare(i, 2, "%s") == 0) {
      out += get_str(t->r[arg++]);
      ++i;
    } else {
      out += fmt[i];
    }
  }
  put_str(t->r[3], out);
  t->r[3] = uint32_t(out.size());
}

class ResourceSetEntriesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_str(0x8018675A, "_rs");
    put_str(0x80186760, "%s%s");
  }
  uint32_t load_by_path(const std::string& path, uint32_t flag) {
    put_str(kPath, path);
    c.r[3] = kPath;
    c.r[4] = flag;
    f_8000EB6C(&c);
    return c.r[3];
  }

  std::vector<std::string> loaded;  // the set names asked for
  uint32_t handle_ = 0x80ABC000;
  int32_t load_result_ = 1;
  Fake load_{kLoad, [this](Ctx* t) {
               loaded.push_back(get_str(t->r[3]));
               W32(t->r[4], handle_);
               t->r[3] = uint32_t(load_result_);
             }};
  Fake fail_{kLoadFail, [](Ctx* t) { t->r[3] = uint32_t(-1); }};
  Fake print_{kDebugPrint};
  Fake strchr_{kStrchr, [](Ctx* t) {
                 std::string s = get_str(t->r[3]);
                 size_t p = s.find(char(t->r[4]));
                 t->r[3] = p == std::string::npos ? 0 : t->r[3] + uint32_t(p);
               }};
  Fake strrchr_{kStrrchr, [](Ctx* t) {
                  std::string s = get_str(t->r[3]);
                  size_t p = s.rfind(char(t->r[4]));
                  t->r[3] = p == std::string::npos ? 0 : t->r[3] + uint32_t(p);
                }};
  Fake strcmp_{kStrcmp, [](Ctx* t) { t->r[3] = get_str(t->r[3]) == get_str(t->r[4]) ? 0 : 1; }};
  Fake copy_{kMemcpyFlush, fake_memcpy_body};
  Fake format_{kFormat, format_strings};
};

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

TEST_F(ResourceSetEntriesTest, DebugMessagesHaveNoEffect) {
  // Renamed: two messages more than when the set name is the path itself.
  size_t before = print_.count();
  load_by_path("set/one.bin", 0);
  EXPECT_EQ(print_.count() - before, 4u);
  put_str(0x80186760, "%s");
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
    put_u32(kOut, 0xDEADBEEF);
    c.r[3] = kPath;
    c.r[4] = kOut;
    c.r[5] = 0x201;
    f_8000ED44(&c);
    EXPECT_EQ(c.r[3], k.answer);
    EXPECT_EQ(R32(kOut), k.handle);
    EXPECT_EQ(loaded.back(), "name_rs");
    EXPECT_EQ(load_.calls().back().arg(2), 1u);
  }
}

TEST_F(ResourceSetEntriesTest, UnloadEntryForwardsItsArguments) {
  Fake unload(kUnload, [](Ctx* t) { t->r[3] = 0x77; });
  c.r[3] = 0x80450000;
  c.r[4] = 5;
  c.r[5] = 6;
  f_8000EB4C(&c);
  ASSERT_EQ(unload.count(), 1u);
  EXPECT_EQ(unload.call(0).arg(0), 0x80450000u);
  EXPECT_EQ(unload.call(0).arg(1), 5u);
  EXPECT_EQ(unload.call(0).arg(2), 6u);
  EXPECT_EQ(c.r[3], 0x77u);
}

}  // namespace
