// The road's data in the synthetic folder: the options that lead the game mode to the selection
// scene, and the session entries the file-set list fills for the road's selections.
#include "tools/synthetic_road.h"

#include <sstream>
#include <string>
#include <vector>

#include "game/flow/game_mode.h"
#include "game/play/session.h"
#include "game/system/file_sets.h"
#include "runtime/dol.h"
#include "tests/support/guest_test.h"

namespace {
namespace fsr = sys::file_set_record;

class SyntheticRoadTest : public GuestTest {
 protected:
  // Loads main.dol of a folder written with `options` and keeps its files.
  void load(const SyntheticOptions& options) {
    const std::vector<uint8_t> file = synthetic_dol(nullptr, nullptr, &files_, options);
    const DolParse parsed = dol_parse(file);
    ASSERT_TRUE(parsed.dol) << parsed.error;
    dol_load(*parsed.dol, file);
  }
  // The file-set list's records: the words of each line that is neither empty nor a comment.
  std::vector<std::vector<std::string>> records() const {
    const std::vector<uint8_t>& list = files_.at("sets.txt");
    std::istringstream in(std::string(list.begin(), list.end()));
    std::vector<std::vector<std::string>> out;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (!w.empty() && w[0][0] != ';') out.push_back(w);
    }
    return out;
  }
  SyntheticFiles files_;
};

TEST_F(SyntheticRoadTest, TheDefaultFolderKeepsTheAttractSceneAndAnEmptyFileSetList) {
  load({});
  EXPECT_EQ(R32(flow::kRequestedScene), 2u);
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(R8(play::kSessionResetIdle), 1u) << "no session reset is under way at start";
}

// Record 3 A + B of the list is the entry of selection (A, B): its definition file and its one
// resource set are files of the folder, and the group record beside the entry names that set.
TEST_F(SyntheticRoadTest, TheRoadsSelectionsHaveTheirSessionEntries) {
  load(synthetic_road_options());
  EXPECT_EQ(R32(flow::kRequestedScene), 0u) << "scene 1 stays current and asks for scene 4";
  const auto recs = records();
  ASSERT_EQ(recs.size(), size_t(sys::kFileSetRecords));
  for (const SyntheticRoadSelection& s : kSyntheticRoadSelections) {
    const std::vector<std::string>& r = recs.at(size_t(3 * s.a + s.b));
    ASSERT_EQ(r.size(), 3u) << s.a << s.b;
    EXPECT_EQ(r[0], synthetic_road_definition(s.a, s.b));
    EXPECT_EQ(r[2], synthetic_road_set(s.a, s.b));
    EXPECT_EQ(files_.count(r[0]), 1u);
    EXPECT_EQ(files_.count(r[2]), 1u);
    const uint32_t entry = sys::kFileSetTable + fsr::kSize * uint32_t(3 * s.a + s.b);
    EXPECT_EQ(get_str(R32(R32(entry + fsr::kGroupRecord))), r[2]);
    EXPECT_EQ(R32(entry + fsr::kGroupCheck), 1u);
  }
  // The other records name a definition and no resource set: empty entries.
  EXPECT_EQ(recs.at(0).size(), 1u);
}
}  // namespace
