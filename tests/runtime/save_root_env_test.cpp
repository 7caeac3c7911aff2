// The program's reading of the save root's environment, checked against the root the save
// library then takes.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/program.h"
#include "sdk/nand/nand.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// The save root's variables and the current folder, as they were, put back at the end.
class SaveRootEnvTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (const char* v : kVars) {
      const char* value = std::getenv(v);
      saved_.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
    }
    fs::create_directories(base / "cwd");
    fs::current_path(base / "cwd");
  }
  void TearDown() override {
    for (const auto& [v, value] : saved_) value ? setenv(v, value->c_str(), 1) : unsetenv(v);
    fs::current_path(cwd_);
    nand_set_root("");
  }
  static constexpr const char* kVars[] = {"DUNMARROW_NAND", "XDG_DATA_HOME", "HOME"};
  TempDir base;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  fs::path cwd_ = fs::current_path();
};

// A relative XDG_DATA_HOME is ignored, as the base-directory convention asks, and said to be; a
// relative DUNMARROW_NAND or HOME that makes the root below the current folder is said with the
// root it makes. A value that starts with '@' is below the test's folder (absolute); nullptr
// leaves the variable unset.
TEST_F(SaveRootEnvTest, RelativeVariablesAreIgnoredOrSaid) {
  struct Case {
    const char* what;
    const char *nand, *xdg, *home;
    std::vector<std::string> lines;  // the [setup] lines, "@" standing for the test's folder
    std::string root;
  } cases[] = {
      {"XDG_DATA_HOME relative",
       nullptr,
       "rel",
       "@h",
       {"XDG_DATA_HOME \"rel\" is not an absolute path: ignored, as the base-directory "
        "convention asks"},
       "@h/.local/share/dunmarrow/nand"},
      {"DUNMARROW_NAND a space",
       " ",
       "@x",
       "@h",
       {"DUNMARROW_NAND \" \" is a relative path: the save root is \"@cwd/ \", below the "
        "current folder"},
       "@cwd/ "},
      {"HOME relative",
       nullptr,
       nullptr,
       "h",
       {"HOME \"h\" is a relative path: the save root is \"@cwd/h/.local/share/dunmarrow/nand\", "
        "below the current folder"},
       "@cwd/h/.local/share/dunmarrow/nand"},
      {"XDG_DATA_HOME and HOME relative",
       nullptr,
       "rel",
       "h",
       {"XDG_DATA_HOME \"rel\" is not an absolute path: ignored, as the base-directory "
        "convention asks",
        "HOME \"h\" is a relative path: the save root is \"@cwd/h/.local/share/dunmarrow/nand\", "
        "below the current folder"},
       "@cwd/h/.local/share/dunmarrow/nand"},
      {"XDG_DATA_HOME relative under an absolute DUNMARROW_NAND", "@n", "rel", "h", {}, "@n"},
      {"HOME relative under an absolute XDG_DATA_HOME",
       nullptr,
       "@x",
       "h",
       {},
       "@x/dunmarrow/nand"},
      {"every one absolute", nullptr, "@x", "@h", {}, "@x/dunmarrow/nand"},
  };
  const auto here = [&](const std::string& s) {
    return s[0] == '@' ? base.path() + "/" + s.substr(1) : s;
  };
  const auto spelled = [&](std::string s) {
    for (size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, base.path() + "/");
    return s;
  };
  for (const Case& c : cases) {
    const char* values[] = {c.nand, c.xdg, c.home};
    for (size_t i = 0; i < 3; ++i)
      values[i] ? setenv(kVars[i], here(values[i]).c_str(), 1) : unsetenv(kVars[i]);
    nand_set_root("");
    LogCapture log;
    program_save_root_environment();
    std::string want;
    for (const std::string& line : c.lines) want += "[setup] " + spelled(line) + "\n";
    EXPECT_EQ(log.text(), want) << c.what;
    const std::string root = nand_root();
    EXPECT_EQ(root, fs::weakly_canonical(here(c.root)).string()) << c.what;
    EXPECT_EQ(log.lines("nand"), 0) << c.what << "\n" << log.text();
  }
}
}  // namespace
