// The road of a play into the ranking on the synthetic game folder (the fixture: road_fixture.h):
// the play choice's second picture button chooses the ranking road's selection, whose session
// script clears the session; the play scene asks for scene 6, whose presentation hands over to
// the ranking scene through its transition; the scripted remote enters a name on the name-entry
// panel, the positions reached are shown, the ranking scene ends the game mode, and the next front
// end writes the ranking into the save file, which a second boot reads back.
#include <algorithm>
#include <string>
#include <vector>

#include "game/draw2d/name_records.h"
#include "game/draw2d/ranking_board.h"
#include "game/flow/game_record.h"
#include "game/flow/scene_table.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_file.h"
#include "game/frontend/save_states.h"
#include "game/scenes/intro_scene.h"
#include "game/scenes/name_entry_pieces.h"
#include "game/scenes/ranking_scene.h"
#include "game/scenes/ranking_update.h"
#include "tests/e2e/road_fixture.h"
#include "tools/synthetic_road.h"

namespace {
using namespace road_e2e;
namespace nr = draw2d::name_record;
namespace pr = play::player_record;
namespace rp = scenes::ranking_placement;

// The ranking road's selection and the button of the play choice that chooses it.
constexpr uint32_t kRankingButton = 1;
constexpr SyntheticRoadSelection kRankingRoad = kSyntheticRoadSelections[kRankingButton];
// The ranking block of a mode (A, B): 3 (A - 1) + B + 1.
constexpr uint32_t kRankingBlock = uint32_t(3 * (kRankingRoad.a - 1) + kRankingRoad.b + 1);

uint32_t board_row(uint32_t list, uint32_t row) {
  return draw2d::kNameRecordBlock + draw2d::kNameRecordTableStride * kRankingBlock +
         draw2d::kNameRecordCategoryStride * list + nr::kSize * row;
}
std::vector<uint8_t> board() {
  return get_bytes(draw2d::kNameRecordBlock + draw2d::kNameRecordTableStride * kRankingBlock,
                   draw2d::kNameRecordTableStride);
}
std::vector<uint8_t> row_of(const std::vector<uint8_t>& b, uint32_t list, uint32_t row) {
  const size_t at = draw2d::kNameRecordCategoryStride * list + nr::kSize * row;
  return {b.begin() + long(at), b.begin() + long(at + nr::kSize)};
}

// The name-entry panel's keys as the scripted player finds them on the screen: a grid of eight
// columns of 40-pixel cells, the letters A-Z, four signs, the erase key and the end key, centred
// across the view 48 pixels below the top of the panel, which has slid in to the folder's offset.
Aim key_point(char key) {
  const int i = key == '{' ? 30 : key == '|' ? 31 : key - 'A';
  constexpr int kCell = 40, kGridLeft = 320 - 4 * kCell, kGridTop = 48;
  return aim_at(kGridLeft + kCell * (i % 8) + kCell / 2,
                kSyntheticRankingPanelTop + kGridTop + kCell * (i / 8) + kCell / 2);
}

class RankingRoadE2eTest : public RoadE2eTest {
 protected:
  // The scripted player on the panel while it takes shots: points at each key in turn and pulls
  // the trigger (B) in the next frame, then lets go ('{' erases, '|' ends the name).
  void enter_name(const std::string& keys) {
    const int32_t state = RS32(scenes::kRankingState);
    RemoteInput& remote = host_input_live().remote[0];
    remote.hold(0);
    if (RS32(flow::kCurrentScene) != 7 || (state != 0 && state != 2) ||
        R8(scenes::kNameEntryPanelIn) != 1 || typed_ >= keys.size())
      return;
    const Aim a = key_point(keys[typed_]);
    remote.aim(a.x, a.y);
    if (++key_frames_ % 2 == 0) {
      remote.hold(kRemoteB);
      ++typed_;
    }
  }
  size_t typed_ = 0;
  int key_frames_ = 0;
};

// In state 0 the player hits twelve nodes of no group (a hundred points each); the session
// script clears the session at its time: the players' results are settled, and the play scene
// answers 6. Scene 6 shows its presentation until the end of its phase 0, once the session reset
// its enter hook started is over, then the transition to the ranking. The ranking update enters
// player 0's result into the mode's block: 1,200 points reach row 9 of list 0 (10,000 down to
// 1,000), twelve hits row 8 of list 1 (50 down to 5); player 1, in play without a shot, reaches
// nothing. The player types "ROAX", erases the X, types "D" and ends the name: the name goes
// into the player's records and both rows, and the two positions are shown, row 8 first. With
// both players in play the ranking asks for the quit scene; the next front end saves the block
// with the lists, and a second boot reads the lists back.
TEST_F(RankingRoadE2eTest, AClearedSessionLeadsThroughTheNameEntryIntoTheSavedRanking) {
  namespace gm = behaviours::object_group_manager;
  const uint32_t p0 = play::kPlayerTable;
  for (int i = 0; i < 12; ++i) group_meshes_.push_back("node" + std::to_string(i));
  const std::string keys = "ROAX{D|";
  std::vector<Shot> shots;
  std::vector<uint8_t> before;  // the mode's block as the play left it
  std::vector<int32_t> scene6_phases, ranking_states;
  std::vector<uint8_t> counts;  // player 0's positions still to show, by ranking state
  std::vector<std::vector<uint8_t>> placements;
  uint8_t count1 = 255;
  int idle = 0;
  game_frame_ = [&] {
    const int32_t scene = RS32(flow::kCurrentScene);
    if (scene == 6) {
      if (before.empty()) before = board();
      const int32_t phase = RS32(scenes::kScene6Phase);
      if (scene6_phases.empty() || scene6_phases.back() != phase) scene6_phases.push_back(phase);
    }
    if (scene == 7) {
      if (ranking_states.empty()) {
        count1 = R8(scenes::kRankingPlaceCount + 1);
        for (uint32_t u = 0; u < R8(scenes::kRankingPlaceCount); ++u) {
          const uint32_t pl = scenes::kRankingPlacements + rp::kSize * u;
          placements.push_back(
              {R8(pl + rp::kBlock), uint8_t(R32(pl + rp::kList)), R8(pl + rp::kPosition)});
        }
      }
      const int32_t state = RS32(scenes::kRankingState);
      const uint8_t count = R8(scenes::kRankingPlaceCount);
      if (ranking_states.empty() || ranking_states.back() != state || counts.back() != count) {
        ranking_states.push_back(state);
        counts.push_back(count);
      }
    }
    enter_name(keys);
    if (scene != 5 || RS32(scenes::kPlayState) != 0 || shots.size() == group_meshes_.size() ||
        ++idle < 30)
      return;
    const uint32_t m = R32(behaviours::kObjectGroupManager);
    const uint32_t set = m != 0 ? R32(m + gm::kHeader) : 0;
    if (set == 0 || R32(m + gm::kObjects) == 0) return;  // no group built: no shot (fails below)
    shots.push_back(shoot_node(set, uint32_t(shots.size())));
  };
  run(road_presses(scenes_, kRankingButton), 1 << 30);

  EXPECT_EQ(scenes_, (std::vector<int32_t>{1, 4, 5, 6, 7, flow::kSceneQuit})) << log_text();
  EXPECT_EQ(states_, std::vector<int32_t>{0}) << "the play scene answered 6 from state 0";
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), kRankingRoad.a);
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), kRankingRoad.b);
  ASSERT_EQ(shots.size(), group_meshes_.size()) << log_text();
  int32_t score = 0;
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_EQ(shots[i].candidates, 1) << i;
    EXPECT_EQ(shots[i].hub, 0) << i;
    EXPECT_EQ(shots[i].points, group_hit_points(shots[i].combo)) << i;
    score += shots[i].points;
  }
  ASSERT_EQ(score, 1200);
  const uint32_t result = p0 + pr::kModeResults + pr::kModeStrideA * uint32_t(kRankingRoad.a) +
                          pr::kModeStrideB * uint32_t(kRankingRoad.b);
  EXPECT_EQ(RS32(result + nr::kScore), score) << "the clear settled the mode's result";
  EXPECT_EQ(R32(result + nr::kValue1), 12u);
  EXPECT_EQ(scene6_phases, (std::vector<int32_t>{0, 1}));

  // The positions reached, in the order they are shown, and the states the scene went through:
  // the name entry, the two positions shown, the end.
  EXPECT_EQ(placements,
            (std::vector<std::vector<uint8_t>>{{kRankingBlock, 1, 8}, {kRankingBlock, 0, 9}}));
  EXPECT_EQ(count1, 0u);
  EXPECT_EQ(ranking_states, (std::vector<int32_t>{0, 1, 1, 4}));
  EXPECT_EQ(counts, (std::vector<uint8_t>{2, 2, 1, 1}));
  EXPECT_EQ(typed_, keys.size());
  for (uint32_t field : {pr::kResult, pr::kResultGame, pr::kResultKept})
    EXPECT_EQ(get_str(p0 + field), "ROAD") << field;
  EXPECT_EQ(R8(p0 + pr::kKeepName), 1u);

  // The board: each list as before, the player's row entered at its position and the rows below
  // it moved down one (the last one lost); lists 2 and 3 unchanged.
  ASSERT_EQ(before.size(), draw2d::kNameRecordTableStride);
  const std::vector<uint8_t> after = board();
  const uint32_t reached[4] = {9, 8, 10, 10};  // 10: no row
  for (uint32_t list = 0; list < 4; ++list) {
    for (uint32_t row = 0; row < 10; ++row) {
      SCOPED_TRACE(testing::Message() << "list " << list << " row " << row);
      if (row < reached[list]) {
        EXPECT_EQ(row_of(after, list, row), row_of(before, list, row));
      } else if (row == reached[list]) {
        EXPECT_EQ(get_str(board_row(list, row) + nr::kName), "ROAD");
        EXPECT_EQ(RS32(board_row(list, row) + nr::kScore), score);
        EXPECT_EQ(R32(board_row(list, row) + nr::kValue1), 12u);
      } else {
        EXPECT_EQ(row_of(after, list, row), row_of(before, list, row - 1));
      }
    }
  }
  EXPECT_EQ(RS32(board_row(0, 8) + nr::kScore), 2000) << "the defaults' row 8";
  EXPECT_EQ(R32(board_row(1, 7) + nr::kValue1), 15u) << "the defaults' row 7";

  // The second front end saved the block with the lists.
  expect_the_front_end_saved(RS16(flow::kGameRecord + gr::kCounter));
  namespace sb = frontend::save_block;
  const std::vector<uint8_t> save = read_file(save_file_path());
  const size_t at = sb::kNameRecordsCopy + draw2d::kNameRecordTableStride * kRankingBlock;
  EXPECT_EQ(std::vector<uint8_t>(save.begin() + long(at),
                                 save.begin() + long(at + draw2d::kNameRecordTableStride)),
            after);

  // A second boot: the load phase reads the file, and the lists are back.
  reboot();
  events_.clear();
  ASSERT_NE(board(), after);
  run({{"title", title_ready, kAimLeft},
       {"start", on(frontend::kStartScreenKind), kAimLeft},
       {"quit", on(frontend::kIntroNextScreenKind), kAimRight}},
      0);
  EXPECT_EQ(events_, (std::vector<std::string>{"press title", "press start", "load phase", "saved",
                                               "press quit"}));
  EXPECT_EQ(board(), after);
  EXPECT_EQ(get_str(board_row(0, 9) + nr::kName), "ROAD");
}
}  // namespace
