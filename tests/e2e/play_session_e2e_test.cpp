// A scripted play on the synthetic game folder, on the virtual clock: the folder is written by
// the tool and loaded as the program loads it, the entry stand-in runs start-up and main, and
// the boot file plays the stages one after the other in the stage-test mode: the players start
// (both remotes are connected), the stage is started through the stage table, its title, intro,
// create job, frames, end job, results display and fade-out run in the play scene's states, the
// stage's destroy pays the players, and the mode hands over to the next line. Nothing on the
// road is faked; the scripted player aims the remote and pulls the trigger through the host
// input record.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/sdk/video_kit/movie_maker.h"
#include "game/flow/game_record.h"
#include "game/flow/main_module.h"
#include "game/flow/main_module_modes.h"
#include "game/play/players.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_update.h"
#include "game/stages/stage10.h"
#include "game/stages/stage5.h"
#include "game/stages/stage6.h"
#include "game/stages/stage7.h"
#include "game/stages/stage_setup.h"
#include "game/system/boot_file.h"
#include "game/video/aim_input.h"
#include "runtime/entry.h"
#include "runtime/frames.h"
#include "runtime/game_folder.h"
#include "runtime/log.h"
#include "runtime/program.h"
#include "runtime/table.h"
#include "runtime/thread.h"
#include "sdk/nand/nand.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/host_input.h"
#include "tests/e2e/boot_context.h"
#include "tests/e2e/shown_frame.h"
#include "tests/e2e/synthetic_folder_test.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_assets.h"
#include "tools/synthetic_game.h"
#include "tools/synthetic_play.h"
#include "tools/synthetic_stages.h"

namespace {
namespace fs = std::filesystem;
namespace pr = play::player_record;

// Ends a run that stops moving.
struct FrameLimit {};
constexpr uint64_t kFrameLimit = 20000;

int32_t score(uint32_t i) {
  return RS32(play::player(i) + pr::kResult + play::player_result::kScore);
}

class PlaySessionE2eTest : public SyntheticFolderTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    write_folder("dm_play_e2e");
  }

  // The boot file of this run (the folder's own starts the front end).
  void boot_script(const std::string& text) {
    std::ofstream(root_ / "game" / synthetic_boot_file_name()) << text;
  }

  // Loads the folder as the program does and enters the game through the entry stand-in on the
  // boot thread; returns when main returns (or the frame limit ends the run).
  void run(const std::function<void()>& after_load = [] {}) {
    const GameLoad load = program_load_game({(root_ / "game").string(), GameLayout::Wad});
    ASSERT_EQ(load.error, "");
    after_load();
    Fake retrace(vi::VIWaitForRetrace, [](Ctx* k) {
      hle_VIWaitForRetrace(k);
      if (frames_produced() >= kFrameLimit) throw FrameLimit{};
    });
    entry_install(load.entry);
    Ctx& boot = boot_context();
    try {
      dispatch(&boot, load.entry);
    } catch (const FrameLimit&) {
      ADD_FAILURE() << "the run stopped moving";
    }
  }
};

// The stage-test mode's frames, observed around its own translation: the play states each frame
// leaves and the stage each state ran, and each player's score when the mode ends. Before each
// frame the scripted player sets the remotes' input record for that frame's own read (the mode
// step reads the remotes again after main's read).
struct StageWatch {
  // The stage, its play state and the frames spent in that state so far.
  using Script = std::function<void(int stage, int state, int frame)>;
  StageWatch(std::vector<std::string>* log, Script script) : log_(log), script_(std::move(script)) {
    const FnEntry* own = lookup(scenes::stage_test_mode_step);
    step_ = own->fn;
  }
  void step(Ctx* k) {
    RemoteInput& remote = host_input_live().remote[0];
    remote.hold(0);
    remote.aim(0.0f, 2.0f);  // off screen
    const int32_t before = RS32(scenes::kPlayState);
    if (R8(scenes::kStageTestStarted))
      script_(RS32(flow::kGameRecord + flow::game_record::kCurrentStage), before, frames_);
    step_(k);
    remote.hold(0);
    const int32_t state = RS32(scenes::kPlayState);
    const int32_t stage = RS32(flow::kGameRecord + flow::game_record::kCurrentStage);
    const std::string what = "stage " + std::to_string(stage) + " state " + std::to_string(state);
    frames_ = state == before ? frames_ + 1 : 0;
    if (last_ != what) log_->push_back(what), last_ = what;
    // The stage module exists while its frames run; the results display stands while the end
    // job winds the stage down.
    if (state == 7 || state == 8) seen_.created &= RS8(scenes::kStageRunning) == 1;
    if (state == 9) seen_.display |= R32(stages::kResultsDisplay) != 0;
    if (k->r[3] == 0) {
      log_->push_back("end");
      last_.clear();
      scores.push_back({score(0), score(1)});
      seen_.released = R32(stages::kResultsDisplay) == 0 && RS8(scenes::kStageRunning) == 0;
      seen.push_back(seen_);
      seen_ = {};
    }
  }
  struct Seen {
    bool created = true, display = false, released = false;
    bool operator==(const Seen&) const = default;
  };
  std::vector<std::string>* log_;
  Script script_;
  HostFn step_;
  std::string last_;
  int frames_ = 0;
  std::vector<std::pair<int32_t, int32_t>> scores;  // at each stage's end
  std::vector<Seen> seen;                           // each stage's protocol
  Seen seen_;
};

// The remote's pointer over screen pixel (x, y) of the 640 x 480 view ([-1, 1] maps onto it).
void aim_at(int32_t x, int32_t y) {
  host_input_live().remote[0].aim(float(x) / 320.0f - 1.0f, float(y) / 240.0f - 1.0f);
}

// The stages' road through the play scene's states: title (5), intro with the create job (6),
// the titled run (7), play (8), the end job and results display (9), the fade-out (10); then the
// mode ends and the next line starts the next stage.
std::vector<std::string> stage_road(int stage) {
  std::vector<std::string> road;
  for (int state = 5; state <= 10; ++state)
    road.push_back("stage " + std::to_string(stage) + " state " + std::to_string(state));
  road.push_back("stage 0 state 0");
  road.push_back("end");
  return road;
}

// What stage 6 kept in its object until its end: its counters as the results read them.
struct Stage6Seen {
  bool existed = false;  // the object stood through the play
  uint32_t flags = 0, threshold = 0, faults = 0, hits[2] = {}, sprite_hits[2] = {}, shots[2] = {},
           best[2] = {};
  int32_t play_points[2] = {};  // the points of the play, before the results add theirs
  void look() {
    namespace so = stages::stage6_object;
    const uint32_t obj = R32(stages::kStage6Object);
    if (obj == 0) return;
    flags = R8(obj + so::kPlayerFlags);
    threshold = R8(obj + so::kBonusThreshold);
    faults = R8(obj + so::kFaults);
    for (uint32_t p = 0; p < 2; ++p) {
      hits[p] = R8(obj + so::kHits + p);
      sprite_hits[p] = R8(obj + so::kSpriteHits + p);
      if (RS32(obj + so::kState) < 3) play_points[p] = RS32(obj + so::kPoints + 4 * p);
      shots[p] = R8(obj + so::kShotsLeft + p);
      best[p] = R8(obj + so::kBestStreak + p);
    }
  }
};

// The centre of a sprite of stage 6 that takes shots (rising or answering) as the stage last drew
// it, if one stands.
std::optional<std::pair<int32_t, int32_t>> stage6_target(uint32_t obj) {
  namespace sp = stages::stage6_sprite;
  namespace rc = stages::stage6_rect;
  for (uint32_t i = 0; i < stages::kStage6Sprites; ++i) {
    const uint32_t s = obj + stages::stage6_object::kSprites + sp::kSize * i;
    const int32_t state = RS32(s + sp::kState);
    const int32_t w = RS32(s + sp::kRect + rc::kWidth), h = RS32(s + sp::kRect + rc::kHeight);
    if ((state != stages::kS6Rising && state != stages::kS6Answering) || w <= 8 || h <= 8) continue;
    return std::pair<int32_t, int32_t>{RS32(s + sp::kRect + rc::kLeft) + w / 2,
                                       RS32(s + sp::kRect + rc::kTop) + h / 2};
  }
  return std::nullopt;
}

// Both remotes are connected, so both players start in every stage. The scripted player aims
// at stage 5's box 0 and holds the trigger through its play: the shots reach the stage's aim
// records. In stage 6's play it pulls the trigger ten times, each at a sprite standing up.
TEST_F(PlaySessionE2eTest, TheTenStagesPlayOneAfterTheOtherThroughTheStageTable) {
  constexpr int kStages = 10, kStage6Pulls = 10;
  std::string script;
  for (int n = 1; n <= kStages; ++n) script += synthetic_stage_test_line(n) + "\n";
  boot_script(script);
  // A point inside box 0 whose pointer coordinates are exact binary fractions (an eighth of the
  // view across and down), so that the aim record holds it to the pixel.
  const SyntheticStage5Box& box = kSyntheticStage5Box;
  const int32_t x = 640 / 8, y = 480 / 8;
  ASSERT_TRUE(x >= int32_t(box.left) && x < int32_t(box.left + box.width));
  ASSERT_TRUE(y >= int32_t(box.top) && y <= int32_t(box.bottom));
  std::vector<std::pair<int32_t, int32_t>> aimed;
  std::vector<std::string> events;
  Stage6Seen six;
  bool seven = false;  // stage 7's object stood through the play
  std::optional<RemoteInput> second_before;
  int pulls = 0, sprite_pulls = 0, play_frames = 0;
  StageWatch watch(&events, [&](int stage, int state, int) {
    namespace ar = video::aim_record;
    if (stage == 6) {
      six.look();
      const uint32_t obj = R32(stages::kStage6Object);
      if (state == 8) six.existed = obj != 0;
      // A pull every eighth frame of the stage's play (its state 1), the remote over the middle
      // of a sprite the stage drew in the last frame when one stands, else over the view.
      if (state == 8 && obj != 0 && R32(obj + stages::stage6_object::kState) == 1 &&
          play_frames++ % 8 == 0 && pulls < kStage6Pulls) {
        const auto target = stage6_target(obj);
        aim_at(target ? target->first : x, target ? target->second : y);
        host_input_live().remote[0].hold(kRemoteB);
        ++pulls;
        sprite_pulls += target ? 1 : 0;
      }
    }
    // A remote pointing at the screen during stage 7's wait counts as an early shot: through
    // stage 7 both point away (no pointer); the second is given back afterwards.
    RemoteInput& second = host_input_live().remote[1];
    if (stage == 7) {
      if (!second_before) second_before = second;
      host_input_live().remote[0].pointer_valid = 0;
      second.pointer_valid = 0;
      if (state == 8) seven = R32(stages::kStage7Object) != 0;
    } else if (second_before) {
      second = *second_before;
      second_before.reset();
    }
    if (stage != 5 || state != 8) return;
    aimed.push_back(
        {RS32(video::kPlayerAimRecords + ar::kX), RS32(video::kPlayerAimRecords + ar::kY)});
    aim_at(x, y);
    host_input_live().remote[0].hold(kRemoteB);
  });
  Fake step(scenes::stage_test_mode_step, [&](Ctx* k) { watch.step(k); });
  run();
  std::vector<std::string> expected;
  for (int n = 1; n <= kStages; ++n) {
    const std::vector<std::string> road = stage_road(n);
    expected.insert(expected.end(), road.begin(), road.end());
  }
  EXPECT_EQ(events, expected) << log_text();
  EXPECT_EQ(log_text().find("[dispatch]"), std::string::npos);
  EXPECT_EQ(missing_files(), "") << "every file the stages load is in the folder";
  EXPECT_EQ(R32(sys::kBootLineCount), 0u) << "the script ran to its end";
  ASSERT_EQ(watch.seen.size(), size_t(kStages));
  for (int n = 1; n <= kStages; ++n) {
    const StageWatch::Seen& k = watch.seen[size_t(n - 1)];
    EXPECT_TRUE(k.created) << "stage " << n << " is running through its frames";
    EXPECT_TRUE(k.display) << "stage " << n << " shows its results while it winds down";
    EXPECT_TRUE(k.released) << "stage " << n << " is gone and its results released at the end";
  }
  // Stages 6 and 7 find their pictures, clips and map in the folder and are created.
  EXPECT_TRUE(six.existed) << "stage 6 is created";
  EXPECT_TRUE(seven) << "stage 7 is created";
  ASSERT_GT(aimed.size(), 2u);
  EXPECT_EQ(aimed.back(), (std::pair<int32_t, int32_t>{x, y}))
      << "the remote's pointer reaches player 0's aim record";

  // Every stage ends with both players' scores; stage 8 pays by its results rules: with no
  // runner hit and none escaped, no points and no accuracy bonus, then 10,000 for fewer than six
  // escapes and 25,000 for none, to both players.
  ASSERT_EQ(watch.scores.size(), size_t(kStages));
  const int32_t hits = 0, escaped = 0;
  const int32_t stage8 = hits * 250 + (escaped < 6 ? 10000 : 0) +
                         (escaped == 0  ? 25000
                          : escaped < 6 ? (6 - escaped) * 1000
                                        : 0);
  EXPECT_EQ(watch.scores[7], (std::pair<int32_t, int32_t>{stage8, stage8}));

  // Stage 6 with both players in: 50 shots each and a hit bonus from 25 hits. Each pull spends
  // one of player 0's shots; the folder's clips give the sprites their size, so the pulls at
  // standing sprites hit (a sprite, or a piece in front of it) and make a streak; player 1 does
  // not shoot. The results pay the hit bonus (12,500 with two players), 15,000 when no piece
  // landed unshot, 100 a shot left and 250 a streak step; the destroy pays the totals.
  EXPECT_EQ(pulls, kStage6Pulls);
  EXPECT_EQ(six.flags, 3u);
  EXPECT_EQ(six.threshold, 25u);
  EXPECT_EQ(six.shots[0], uint32_t(50 - kStage6Pulls)) << "each pull took one shot";
  EXPECT_EQ(six.shots[1], 50u);
  ASSERT_GT(sprite_pulls, 0) << "sprites stood up for the shots";
  EXPECT_GT(six.sprite_hits[0], 0u) << "the pulls at the sprites hit them";
  EXPECT_GE(six.play_points[0], 200 * int32_t(six.sprite_hits[0])) << "200 points and more a hit";
  EXPECT_GE(six.best[0], 1u);
  EXPECT_EQ(six.hits[1], 0u);
  EXPECT_EQ(six.best[1], 0u);
  EXPECT_EQ(six.play_points[1], 0);
  int32_t stage6[2];
  for (uint32_t p = 0; p < 2; ++p)
    stage6[p] = six.play_points[p] + (six.hits[p] >= six.threshold ? 12500 : 0) +
                (six.faults == 0 ? 15000 : 0) + int32_t(six.shots[p]) * 100 +
                int32_t(six.best[p]) * 250;
  EXPECT_EQ(watch.scores[5], (std::pair<int32_t, int32_t>{stage6[0], stage6[1]}));
  // Stage 7 pays only for the shots of a round and its bonus: with both remotes pointing away
  // nobody shoots, the round ends without a hit and nothing is paid.
  EXPECT_EQ(watch.scores[6], (std::pair<int32_t, int32_t>{0, 0}));
}

// Stage 5 alone: the stage reads its region map and splat masks from the folder. Player
// 0 holds the trigger over the middle of box 0 for its first second of play, then over box 1's:
// each splat is a 32 x 32 square inside one box, painted again and again in the same place.
TEST_F(PlaySessionE2eTest, ScriptedShotsPaintStageFiveAndItsResultsPay) {
  boot_script(synthetic_stage_test_line(5) + "\n");
  const SyntheticStage5Box& box = kSyntheticStage5Box;
  // Points inside boxes 0 and 1 whose pointer coordinates are exact binary fractions.
  const std::pair<int32_t, int32_t> targets[2] = {{80, 60}, {240, 60}};
  for (uint32_t r = 0; r < 2; ++r) {
    const auto [x, y] = targets[r];
    ASSERT_GE(x - 16, int32_t(box.left + box.pitch * r));
    ASSERT_LT(x + 16, int32_t(box.left + box.pitch * r + box.width));
    ASSERT_GE(y - 16, int32_t(box.top));
    ASSERT_LE(y + 16, int32_t(box.bottom));
  }
  std::vector<std::string> events;
  StageWatch watch(&events, [&](int stage, int state, int frame) {
    if (stage != 5 || state != 8 || frame >= 120) return;
    const auto [x, y] = targets[frame < 60 ? 0 : 1];
    aim_at(x, y);
    host_input_live().remote[0].hold(kRemoteB);
  });
  Fake step(scenes::stage_test_mode_step, [&](Ctx* k) { watch.step(k); });
  run();
  EXPECT_EQ(events, stage_road(5)) << log_text();
  EXPECT_EQ(missing_files(), "");
  ASSERT_EQ(watch.seen.size(), 1u);
  EXPECT_EQ(watch.seen[0], (StageWatch::Seen{true, true, true}));

  // The results: player 0 leads boxes 0 and 1 (player 1 painted nothing); the regions it leads
  // add their values to its completion sum, 50 points a unit, and 250 points each; a sum of 270
  // or more adds 10,000. The destroy pays the total, without the combo multiplier.
  const int32_t sum = kSyntheticStage5Values[0] + kSyntheticStage5Values[1];
  const int32_t total = sum * 50 + 2 * 250 + (sum >= 270 ? 10000 : 0);
  ASSERT_EQ(watch.scores.size(), 1u);
  EXPECT_EQ(watch.scores[0], (std::pair<int32_t, int32_t>{total, 0}));
}

// Stage 10 alone: its figures rise where the stage's scheduler puts them. Every eighth frame of
// play the scripted player shoots at a figure standing up (and alone at that point), in turn
// twice on a point the folder's hit mask marks opaque and once on one it marks clear. The test
// decides each shot by the stage's rules: the point lies in the figure's rectangle (its centre
// line x, its rail line base_y and its size, risen in full), and the mask byte at row (y - top)
// / height x 512, column (x - left) / width x 83 is non-zero. A hit pays 300 and adds to the
// streak; a miss ends the streak. The results add 400 a step of the longest streak and, with no
// figure missed, a bonus of the points up to 25,000; the destroy pays the total.
TEST_F(PlaySessionE2eTest, StageTenShotsHitWhereTheHitMaskIsOpaque) {
  namespace so = stages::stage10_object;
  namespace fg = stages::stage10_figure;
  boot_script(synthetic_stage_test_line(10) + "\n");
  std::vector<std::string> events;
  int frames = 0, pulls = 0, opaque_pulls = 0;
  int32_t hits = 0, streak = 0, best = 0, points = 0;
  uint32_t missed = 0, good = 0;
  StageWatch watch(&events, [&](int stage, int state, int) {
    const uint32_t obj = R32(stages::kStage10Object);
    if (stage != 10 || obj == 0) return;
    missed = R16(obj + so::kMissed);
    good = R16(obj + so::kGoodHits);
    if (state != 8 || frames++ % 8 != 0) return;
    struct Rect {
      int32_t left, top, width, height, base;
    };
    auto rect = [&](uint32_t t) {
      const uint32_t f = obj + so::kFigures + fg::kSize * t;
      const int32_t w = RS32(f + fg::kWidth), h = RS32(f + fg::kHeight);
      const int32_t base = RS32(f + fg::kBaseY);
      return Rect{RS32(f + fg::kX) - (w >> 1), base - h, w, h, base};
    };
    auto state_of = [&](uint32_t t) {
      return RS32(obj + so::kFigures + fg::kSize * t + fg::kState);
    };
    for (uint32_t t = 0; t < stages::kStage10Figures; ++t) {
      const uint32_t f = obj + so::kFigures + fg::kSize * t;
      // Up, and still up in the next frame (frames are at most 0.05 of stage time).
      if (state_of(t) != fg::kUp || RF32(f + fg::kStateTime) + 0.1f >= RF32(f + fg::kHoldTime))
        continue;
      const Rect r = rect(t);
      const bool opaque = pulls % 3 != 2;
      const int32_t x = r.left + (opaque ? r.width / 4 : 3 * r.width / 4);
      const int32_t y = r.top + r.height / 2;
      // No other figure that can be hit (rising, standing, flying off) lies across the point's
      // column above its rail line (a standing figure shakes by up to two pixels).
      bool alone = true;
      for (uint32_t u = 0; u < stages::kStage10Figures; ++u) {
        const Rect o = rect(u);
        const int32_t s = state_of(u);
        if (u != t && s != fg::kIdle && s != fg::kHit && x >= o.left - 4 &&
            x <= o.left + o.width + 4 && y <= o.base)
          alone = false;
      }
      if (!alone) continue;
      const auto row = uint32_t(float(y - r.top) / float(r.height) * 512.0f);
      const auto column = uint32_t(float(x - r.left) / float(r.width) * 83.0f);
      const bool hit = y <= r.base && synthetic_stage10_opaque(row, column);
      EXPECT_EQ(hit, opaque) << "the points are chosen on either side of the mask's edge";
      if (hit) {
        ++hits, points += 300, best = std::max(best, ++streak);
      } else {
        streak = 0;
      }
      ++pulls;
      opaque_pulls += opaque;
      aim_at(x, y);
      host_input_live().remote[0].hold(kRemoteB);
      return;
    }
  });
  Fake step(scenes::stage_test_mode_step, [&](Ctx* k) { watch.step(k); });
  run();
  EXPECT_EQ(events, stage_road(10)) << log_text();
  EXPECT_EQ(missing_files(), "");
  ASSERT_EQ(watch.seen.size(), 1u);
  EXPECT_EQ(watch.seen[0], (StageWatch::Seen{true, true, true}));
  ASSERT_GE(pulls, 6) << "figures stood up for the shots";
  ASSERT_GT(opaque_pulls, 0);
  ASSERT_LT(opaque_pulls, pulls);
  EXPECT_EQ(good, uint32_t(hits)) << "the stage counted the shots on opaque points, no others";
  const int32_t total =
      points + best * 400 + (missed == 0 ? std::min(points + best * 400, 25000) : 0);
  ASSERT_EQ(watch.scores.size(), 1u);
  EXPECT_EQ(watch.scores[0], (std::pair<int32_t, int32_t>{total, 0}));
}

// Stage 7 alone: the round's clip (its shooting movie, drawn with its size at (180, 80)) shows
// its frames through the stage's movie texture, and a shot on it is a hit. Both remotes point
// away (a pointer on the screen during the wait is an early shot) until the round's clip has
// shown its third frame; then player 0 pulls once at the clip's point (127, 134). That point is
// inside the clip and in its middle band (code 1: the result movie of region 1); the score map
// holds 100 there (500 points), and a round without early shots adds a bonus of 15,000 to
// both players.
TEST_F(PlaySessionE2eTest, StageSevenShowsItsClipsAndAShotOnTheRoundHitsIt) {
  namespace so = stages::stage7_object;
  namespace md = stages::stage7_media;
  boot_script(synthetic_stage_test_line(7) + "\n");
  // The round's clip, named by the image (loaded by the run), and its frames as the libraries
  // decode them.
  SyntheticClip round{};
  std::vector<MoviePlanes> frames;
  const int32_t col = 127, row = 134;
  std::vector<std::string> events;
  bool pulled = false;
  uint32_t count = 0, width = 0, height = 0, shown = 0, shots = 0, result = 0;
  int32_t shot_x = -1, shot_y = -1;
  StageWatch watch(&events, [&](int stage, int, int) {
    const uint32_t obj = R32(stages::kStage7Object);
    host_input_live().remote[0].pointer_valid = 0;
    host_input_live().remote[1].pointer_valid = 0;
    if (stage != 7 || obj == 0) return;
    const uint32_t rec = obj + so::kMedia4 + so::kMediaSize;  // media 5
    count = R32(rec + md::kCount);
    width = R16(rec + md::kWidth);
    height = R16(rec + md::kHeight);
    shots = R8(obj + so::kShotCount);
    result = R8(obj + so::kResultIndex);
    if (shots == 1) shot_x = RS32(obj + so::kShots), shot_y = RS32(obj + so::kShots + 4);
    if (R32(obj + so::kState) != 3) return;
    const ShownFrame f = shown_frame(R32(obj + so::kMovieTexture));
    if (f.frame >= 1 && f.frame <= frames.size()) {
      EXPECT_EQ(f.luma, frames[f.frame - 1].plane[0]) << "frame " << f.frame;
      shown = std::max(shown, f.frame);
    }
    if (pulled || shown < 3) return;
    aim_at(180 + col, 80 + row);
    host_input_live().remote[0].hold(kRemoteB);
    pulled = true;
  });
  Fake step(scenes::stage_test_mode_step, [&](Ctx* k) { watch.step(k); });
  run([&] {
    round = synthetic_clip(get_str(stages::kStage7NameMedia5, 64));
    frames = movie_reference_decode(synthetic_clip_file(round.name));
  });
  ASSERT_EQ(frames.size(), round.frames);
  ASSERT_LT(col, int32_t(round.width));
  ASSERT_LT(row, int32_t(round.height));
  EXPECT_EQ(events, stage_road(7)) << log_text();
  EXPECT_EQ(missing_files(), "");
  ASSERT_EQ(watch.seen.size(), 1u);
  EXPECT_EQ(watch.seen[0], (StageWatch::Seen{true, true, true}));
  // The round's record holds its clip's frames and size.
  EXPECT_EQ(count, round.frames);
  EXPECT_EQ(width, round.width);
  EXPECT_EQ(height, round.height);
  EXPECT_GE(shown, 3u) << "the movie texture showed the round's frames";
  ASSERT_TRUE(pulled);
  EXPECT_EQ(shots, 1u);
  EXPECT_NEAR(shot_x, col, 1);
  EXPECT_NEAR(shot_y, row, 1);
  EXPECT_EQ(result, 1u) << "the middle band of the clip";
  ASSERT_EQ(watch.scores.size(), 1u);
  EXPECT_EQ(watch.scores[0], (std::pair<int32_t, int32_t>{500 + 15000, 15000}));
}
}  // namespace
