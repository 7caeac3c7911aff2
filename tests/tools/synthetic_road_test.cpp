// The road's data in the synthetic folder: the options that lead the game mode to the selection
// scene, and the session entries the file-set list fills for the road's selections.
#include "tools/synthetic_road.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/procedural_effect_hit.h"
#include "game/flow/game_mode.h"
#include "game/play/loadable_slots.h"
#include "game/play/session.h"
#include "game/pools/named_resources.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/page_set_loader.h"
#include "game/system/file_sets.h"
#include "tests/tools/synthetic_image_test.h"

namespace {
namespace fsr = sys::file_set_record;

class SyntheticRoadTest : public SyntheticImageTest {
 protected:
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

// The object groups' game data: the group prefix begins a group node's mesh name (and no other),
// the kind table holds the panel kind (a shattering hit; the kind byte indexes its own record,
// where a hit reads its popup byte) and then its terminator, and groups 0, 1 and 2 of each road
// selection have their quotas. The named-resource steps' ready flag is up.
TEST_F(SyntheticRoadTest, TheGroupDataNamesGroupNodesAndTheirQuota) {
  load(synthetic_road_options());
  struct Case {
    const char* name;
    int32_t prefixed;
  };
  for (const Case& k : {Case{"GR00a", 1}, Case{"gr01b", 1}, Case{"tree", 0}, Case{"G", 0}}) {
    put_str(0x80500000u, k.name);
    EXPECT_EQ(pools::str_equal_nocase(&c, 0x80500000u, behaviours::kGroupPrefix), k.prefixed)
        << k.name;
  }
  namespace kr = behaviours::object_kind_record;
  const uint32_t panel = behaviours::kObjectKindTable;
  EXPECT_EQ(get_str(panel + kr::kName), kSyntheticRoadPanelPrefix);
  EXPECT_EQ(R32(panel + kr::kHitRoutine), uint32_t(behaviours::procedural_effect_hit));
  EXPECT_EQ(R8(panel + kr::kKindByte), 0u) << "the kind's own index";
  EXPECT_EQ(get_str(panel + kr::kSize + kr::kName), get_str(behaviours::kKindTableEnd));
  EXPECT_FALSE(get_str(behaviours::kKindTableEnd).empty());
  for (const SyntheticRoadSelection& s : kSyntheticRoadSelections) {
    const uint32_t row = behaviours::kGroupQuotaCounts + behaviours::kQuotaRowA * uint32_t(s.a) +
                         behaviours::kQuotaRowB * uint32_t(s.b);
    for (uint32_t g = 0; g < behaviours::kGroupCount; ++g)
      EXPECT_EQ(R8(row + g), s.quotas[g]) << s.a << s.b << g;
  }
  EXPECT_EQ(R8(pools::kNamedResourceLoadState), 1u);
}

// The page set of a road selection (column A, row B) reads its timeline from the name the loader
// builds: the column's page-name prefix followed by the row's timeline suffix. The file is in the
// folder and its one "time slot" "command" item, read with the image's formats, ends the
// timeline at once (slot 255).
TEST_F(SyntheticRoadTest, TheRoadsPageSetsFindTheirTimelines) {
  load(synthetic_road_options());
  const uint32_t prefixes[] = {scenes::kImgPrefixMode1, scenes::kImgPrefixMode2,
                               scenes::kImgPrefixMode3};
  const uint32_t suffixes[] = {scenes::kImgTimelineVariant0, scenes::kImgTimelineVariant1,
                               scenes::kImgTimelineVariant2};
  EXPECT_EQ(get_str(play::kSlotsTimelineMode), "r");
  const std::string items = get_str(play::kSlotsFmtEvent) + " " + get_str(play::kSlotsFmtCommand);
  for (const SyntheticRoadSelection& s : kSyntheticRoadSelections) {
    const std::string name = get_str(prefixes[s.a - 1]) + get_str(suffixes[s.b]);
    EXPECT_EQ(name, synthetic_road_timeline(s.b));
    ASSERT_EQ(files_.count(name), 1u) << name;
    const std::vector<uint8_t>& f = files_.at(name);
    float time = -1;
    int slot = -1, command = -1;
    EXPECT_EQ(
        std::sscanf(std::string(f.begin(), f.end()).c_str(), items.c_str(), &time, &slot, &command),
        3);
    EXPECT_EQ(time, 0.0f);
    EXPECT_EQ(slot, 255);
    EXPECT_EQ(command, 0);
  }
}
}  // namespace
