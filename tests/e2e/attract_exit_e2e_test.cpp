// The attract scene's own exit on the synthetic game folder, on the virtual clock: the scripted
// player presses through the front end into the game mode, whose first scene is the attract
// scene; a press of the key source's start key asks the second player to start, the attract
// scene's join check starts the player and the scene asks for the session-end scene, which closes
// the play and asks for the quit scene; the next front end ends the script.
//
// The key sources read the key state table, which no routine of the game writes, and the scene
// table's installation selects the remotes as both players' sources; the remote source never sets
// the start request the join check reads. So the run selects the key source for player 1 once the
// game mode runs and puts the key's press into the key state table, as a keyboard would; the
// game's own aim input turns it into the request, and everything after it is the game's.
#include <functional>
#include <string>
#include <vector>

#include "game/flow/attract.h"
#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/scene_table.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/play/players.h"
#include "game/scenes/session_end_scene.h"
#include "game/video/aim_input.h"
#include "runtime/entry.h"
#include "runtime/game_folder.h"
#include "runtime/program.h"
#include "runtime/table.h"
#include "sdk/wpad/host_input.h"
#include "tests/e2e/boot_context.h"
#include "tests/e2e/scripted_player.h"
#include "tests/e2e/synthetic_folder_test.h"
#include "tests/support/guest_test.h"

namespace {
using namespace scripted_player;
namespace ar = video::aim_record;
namespace pr = play::player_record;
namespace gr = flow::game_record;

class AttractExitE2eTest : public SyntheticFolderTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    load_folder("dm_attract_exit_e2e");
  }

  // A press of player p's start key before attract update `update`.
  struct KeyPress {
    int update;
    uint32_t player;
  };
  // What one attract update saw and answered while a player's start request was up.
  struct Request {
    int update;
    uint32_t player;
    int32_t state_before, state_after, counter_before, counter_after, answer;
    uint32_t screen_after;
  };

  // Runs the game from its entry until main returns: the front end's frames with the presses,
  // the game mode's frames with the scenes they leave current, the attract scene's updates with
  // the requests its join check saw. Before the attract update of a key press, the key source is
  // selected for that player (the other player's source is its remote again) and the key's press
  // put into the key state table; the game's aim input reads it in the next frame. A game mode that
  // keeps running ends through the quit scene (and fails below).
  void run(const std::vector<KeyPress>& keys) {
    using namespace frontend;
    const std::vector<Press> presses = {
        {"title", title_ready, kAimLeft},
        {"start", on(kStartScreenKind), kAimLeft},
        {"create", load_state(5), kAimLeft},
        {"menu", on(kIntroNextScreenKind), kAimLeft},
        {"play", on(kPlayChoiceScreenKind), kAimLeft},
        {"quit", [this] { return !scenes_.empty() && on(kPlayChoiceScreenKind)(); }, kAimRight},
    };
    const HostFn attract_update = lookup(flow::attract_scene_update)->fn;
    const HostFn session_end = lookup(scenes::session_end_scene_update)->fn;
    int updates = 0;
    FrameDrivers drivers(*this, presses, 6000, 6000);
    Fake attract(flow::attract_scene_update, [&](Ctx* k) {
      ++updates;
      for (const KeyPress& key : keys) {
        if (key.update != updates) continue;
        for (uint32_t p = 0; p < 2; ++p)
          W32(video::kAimInputSource + 4 * p,
              uint32_t(p == key.player ? video::kSourceKeys : video::kSourceRemote0 + int32_t(p)));
        W8(video::kKeyStateTable + video::kKeyRequestB, uint8_t(video::kKeyPressedBit));
      }
      std::vector<Request> seen;
      for (uint32_t p = 0; p < 2; ++p)
        if (R32(video::aim(p) + ar::kRequestB) != 0)
          seen.push_back({updates, p, RS32(play::player(p) + pr::kState), 0,
                          RS16(flow::kGameRecord + gr::kCounter), 0, 0, 0});
      attract_update(k);
      for (Request& r : seen) {
        r.state_after = RS32(play::player(r.player) + pr::kState);
        r.counter_after = RS16(flow::kGameRecord + gr::kCounter);
        r.answer = int32_t(k->r[3]);
        r.screen_after = R8(flow::kAttractScreenIndex);
        requests_.push_back(r);
      }
    });
    Fake end(scenes::session_end_scene_update, [&](Ctx* k) {
      session_end(k);
      end_answers_.push_back(int32_t(k->r[3]));
    });
    program_enter(&boot_context(), entry_);
    EXPECT_TRUE(drivers.all_pressed()) << "not every press was made";
    EXPECT_FALSE(drivers.stalled()) << "the game mode stopped moving";
    EXPECT_EQ(missing_files(), "") << "every file the run loads is in the folder";
  }

  std::vector<int32_t> end_answers_;
  std::vector<Request> requests_;
};

// The game mode's set-up started player 0, so player 0's press finds the player in play: outside
// the play scene that start spends nothing and answers 0, and the join check shows player 0's
// join screen while the scene stays. Player 1's press later starts player 1, paid from the shared
// counter, and the attract scene answers 3. Each press sets the start request for one frame (the
// query takes the key's pressed bit). The session-end scene runs once: it clears the mode
// selectors and answers the quit scene, which ends the game mode.
TEST_F(AttractExitE2eTest, AKeySourcePressStartsAPlayerAndTheSessionEndSceneQuits) {
  run({{60, 0}, {120, 1}});
  EXPECT_EQ(scenes_, (std::vector<int32_t>{2, 3, flow::kSceneQuit})) << log_text();
  ASSERT_EQ(requests_.size(), 2u) << "each request lasts the frame after its press";
  const Request& r0 = requests_[0];
  EXPECT_EQ(r0.update, 61);
  EXPECT_EQ(r0.player, 0u);
  EXPECT_EQ(r0.state_before, pr::kStateInPlay);
  EXPECT_EQ(r0.state_after, pr::kStateInPlay);
  EXPECT_EQ(r0.counter_after, r0.counter_before) << "nothing was paid";
  EXPECT_EQ(r0.answer, 0);
  EXPECT_EQ(r0.screen_after, flow::attract_screen::kJoin) << "player 0's join screen";
  const Request& r1 = requests_[1];
  EXPECT_EQ(r1.update, 121);
  EXPECT_EQ(r1.player, 1u);
  EXPECT_EQ(r1.state_before, pr::kStateIdle);
  EXPECT_EQ(r1.state_after, pr::kStateInPlay);
  EXPECT_EQ(r1.counter_after, r1.counter_before - 1) << "the start was paid";
  EXPECT_EQ(r1.answer, 3) << "a started player ends the attract scene";
  EXPECT_EQ(R8(video::kKeyStateTable + video::kKeyRequestB), 0u) << "the press was taken";
  EXPECT_EQ(end_answers_, std::vector<int32_t>{flow::kSceneQuit});
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), -1);
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), -1);
  EXPECT_EQ(events_, (std::vector<std::string>{"press title", "press start", "press create",
                                               "press menu", "press play", "press quit"}));
}
}  // namespace
