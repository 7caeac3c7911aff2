// The road of a play on another selection of the play choice (the fixture: road_fixture.h): the
// third picture button chooses selection (2, 1), the selection of the panel-break award, whose
// session set the test gives group nodes and panels. Hits at them in state 0 request stages: a
// group's quota met requests the stage of its slot of the selection's stage-grid entry, and the
// panel breaks, once they reach the selection's threshold, award the stage of the entry's last
// slot; each stage runs to its end before the next hit, then the pause overlay's quit ends the
// play and the front end saves.
#include <string>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/flow/game_record.h"
#include "game/flow/scene_table.h"
#include "game/mesh/panel_shatter.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/stage_table.h"
#include "tests/e2e/road_fixture.h"
#include "tools/synthetic_road.h"

namespace {
using namespace road_e2e;
namespace gm = behaviours::object_group_manager;

constexpr uint32_t kAwardButton = 2;
constexpr SyntheticRoadSelection kAwardRoad = kSyntheticRoadSelections[kAwardButton];

class SelectionsRoadE2eTest : public RoadE2eTest {};

int32_t grid(uint32_t slot) {
  return RS32(scenes::kStageListGrid + behaviours::kValueRowA * uint32_t(kAwardRoad.a) +
              behaviours::kValueRowB * uint32_t(kAwardRoad.b) + 4 * slot);
}

// The session's nodes: group 0's two, group 1's one, two panels and one node of no group. The
// player hits group 1's node (its quota is one hit: the stage of slot 1), then both panels (the
// second break reaches the threshold, group 2's quota: the stage of slot 2 is awarded), then
// group 0's two (the stage of slot 0). The stages run in the order of the requests: slot 1, 2,
// then 0, and every stage of the entry is one the road of selection (1, 0) does not reach first.
TEST_F(SelectionsRoadE2eTest, TheAwardRoadsHitsAndPanelBreaksPlayItsEntrysStagesInTheirOrder) {
  namespace pr = play::player_record;
  const std::string panel = kSyntheticRoadPanelPrefix;
  group_meshes_ = {"GR00a", "GR00b", "GR01a", panel + "a", panel + "b", "tree"};
  const std::vector<uint32_t> plan = {2, 3, 4, 0, 1};
  const uint8_t threshold = kAwardRoad.quotas[2];
  ASSERT_EQ(threshold, 2u) << "the panels of the plan reach the threshold";
  struct Hit {
    Shot shot;
    int32_t award_kind, award_code;
    uint32_t breaks;
  };
  std::vector<Hit> hits;
  std::vector<int32_t> started;  // the stage the game record names as each stage starts
  int idle = 0, pause = 0;
  int32_t last_state = -1;
  game_frame_ = [&] {
    const int32_t state = RS32(scenes::kPlayState);
    const bool play = RS32(flow::kCurrentScene) == 5;
    const int32_t request = RS32(flow::kGameRecord + gr::kAward);
    if (play && state == 5 && last_state != 5) started.push_back(request);
    if (play) last_state = state;
    RemoteInput& remote = host_input_live().remote[0];
    if (pause == 1) {
      remote.hold(0);
      return;
    }
    if (!play || state != 0 || request != 0) {
      idle = 0;
      return;
    }
    if (++idle < 30) return;
    const uint32_t m = R32(behaviours::kObjectGroupManager);
    const uint32_t set = m != 0 ? R32(m + gm::kHeader) : 0;
    if (set == 0 || R32(m + gm::kObjects) == 0) return;  // no group built: no shot (fails below)
    if (hits.size() == plan.size()) {
      remote.hold(kRemoteOne);  // every stage has run: the pause overlay's quit
      pause = 1;
      return;
    }
    W8(flow::kGameRecord + gr::kAwardKind, 0xFF);
    const Shot s = shoot_node(set, plan[hits.size()]);
    hits.push_back({s, int32_t(R8(flow::kGameRecord + gr::kAwardKind)),
                    RS32(flow::kGameRecord + gr::kAwardCode), R16(m + gm::kPanelBreaks)});
    idle = 0;
  };
  quit_in_the_overlay();
  run(road_presses(scenes_, kAwardButton), 1 << 30);

  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), kAwardRoad.a);
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), kAwardRoad.b);
  ASSERT_EQ(hits.size(), plan.size()) << log_text();
  for (size_t i = 0; i < hits.size(); ++i) {
    EXPECT_EQ(hits[i].shot.candidates, 1) << i;
    EXPECT_EQ(hits[i].shot.index, int32_t(plan[i])) << i;
  }
  // Group 1's one hit meets its quota: the stage of slot 1, counted as group 1's award.
  EXPECT_EQ(hits[0].shot.request, grid(1));
  EXPECT_EQ(hits[0].award_kind, 1);
  // The first panel break counts one; the second reaches the threshold: the stage of slot 2 with
  // the panel award's kind and code.
  EXPECT_EQ(hits[1].breaks, 1u);
  EXPECT_EQ(hits[1].shot.request, 0);
  EXPECT_EQ(hits[1].award_kind, 0xFF) << "no award";
  EXPECT_EQ(hits[2].breaks, 2u);
  EXPECT_EQ(hits[2].shot.request, grid(2));
  EXPECT_EQ(hits[2].award_kind, 2);
  EXPECT_EQ(hits[2].award_code, 28);
  // Group 0's second hit meets its quota: the stage of slot 0.
  EXPECT_EQ(hits[3].shot.request, 0);
  EXPECT_EQ(hits[4].shot.request, grid(0));
  EXPECT_EQ(hits[4].award_kind, 0);
  EXPECT_EQ(hits[4].breaks, 2u) << "group hits break no panel";

  // The stages ran in the order of the requests; the selection's entry is (2, 3, 4).
  EXPECT_EQ(started, (std::vector<int32_t>{grid(1), grid(2), grid(0)})) << log_text();
  EXPECT_EQ(started, (std::vector<int32_t>{3, 4, 2}));
  std::vector<int32_t> expected_states{0};
  for (size_t i = 0; i < started.size(); ++i)
    expected_states.insert(expected_states.end(), {5, 6, 7, 8, 9, 10, 0});
  expected_states.push_back(3);
  EXPECT_EQ(states_, expected_states);
  EXPECT_EQ(scenes_, (std::vector<int32_t>{1, 4, 5, 8, flow::kSceneQuit})) << log_text();
  EXPECT_EQ(RS32(play::kPlayerTable + pr::kState), 0) << "the quit took the player out of play";
  expect_the_front_end_saved(RS16(flow::kGameRecord + gr::kCounter));
}
}  // namespace
