// Stage 7's score map: a file read by stage7_create, served at the very end of guest memory so
// that a read past its bytes faults. Shots at points taken from the input are recorded on an
// opaque picture as large as the map, snapped and scored on it, and the stage is released,
// paying the totals. A file shorter than the map is refused: the stage runs without it, no shot
// snaps or scores.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_stage_files.h"
#include "fuzz/fuzz_target.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/texture_manager.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage7.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"

namespace {
using namespace fuzz_game;
namespace so = stages::stage7_object;
namespace md = stages::stage7_media;
namespace ar = video::aim_record;

constexpr int32_t kMostPoints = 6 * 4500 + 15000;

void returns_one(Ctx* c) { c->r[3] = 1; }
void texture_size(Ctx* c) { c->r[3] = 64; }
// Every media record opens as a picture of 256 x 512, the score map's extent.
void media_open(Ctx* c) {
  W16(c->r[4] + md::kWidth, 256);
  W16(c->r[4] + md::kHeight, 512);
  W32(c->r[4] + md::kOpen, 1);
  c->r[3] = 1;
}
// Probe i lies i pixels right of the aim point.
void probe(Ctx* c) {
  W32(c->r[6], c->r[3] + c->r[5]);
  W32(c->r[7], c->r[4]);
}
std::vector<int32_t> g_paid;
void add_score(Ctx* c) {
  FUZZ_CHECK(c->r[3] <= 1, "points for a player that is not there");
  g_paid.push_back(int32_t(c->r[4]));
}
}  // namespace

// The input is the score map; its first 24 bytes also give the aim points of the 12 shots.
DM_FUZZ_TARGET(score_map) {
  Ctx c;
  reset(&c);
  StandIns stand_ins;
  const fuzz_stage_files::FileAtMemoryEnd map(stand_ins, "stage7map.bin", input);
  for (uint32_t n : {uint32_t(draw2d::texture_load), uint32_t(draw2d::texture_load_alt),
                     uint32_t(sys::resource_forward_op)})
    stand_ins.put(n, &returns_one);
  stand_ins.put(draw2d::texture_height, &texture_size);
  stand_ins.put(draw2d::texture_width, &texture_size);
  stand_ins.put(sys::build_resource_path, &media_open);
  stand_ins.put(video::point_offset_by_direction, &probe);
  stand_ins.put(play::player_add_score, &add_score);
  for (uint32_t n : {uint32_t(sys::texture_attach_movie_checked), uint32_t(draw2d::texture_release),
                     uint32_t(sys::object_call_hook), uint32_t(draw2d::overlay_list_add)})
    stand_ins.put(n, &does_nothing);
  stand_ins.put(sound::sound_play_cue, &returns_zero);
  g_paid.clear();
  put_str(stages::kStage7NameMap, "stage7map.bin");
  put_str(stages::kStage7MapMode, "rb");
  WF32(stages::kImgS7ProbeRadius, 1.0f);
  WF32(stages::kImgS7SnapDivisor, 30.0f);
  players_in_play();
  W8(play::kPlayerTable + play::player_record::kPartnerMode, 0);
  const Untouched untouched(&c);

  stages::stage7_create(&c);
  const uint32_t obj = R32(stages::kStage7Object);
  FUZZ_CHECK(obj != 0, "the stage was not made");
  const bool whole = map.size() >= stages::kStage7MapSize;
  FUZZ_CHECK(R32(obj + so::kScoreMap) == (whole ? map.data() : 0u),
             whole ? "a whole map was not kept" : "a short map was kept");
  for (uint32_t k = 0; k < 7; ++k) {
    for (uint32_t p = 0; p < 2; ++p) {
      const uint32_t i = (2 * k + p) * 2;
      const uint32_t aim = video::kPlayerAimRecords + p * ar::kSize;
      W32(aim + ar::kX, 180 + (i < input.size() ? input[i] : 0));
      W32(aim + ar::kY, 80 + 2 * (i + 1 < input.size() ? input[i + 1] : 0));
      W32(aim + ar::kTrigger, 1);
    }
    stages::stage7_record_shot(&c, obj + so::kMedia4 + so::kMediaSize, 0);
  }
  stages::stage7_snap_shots(&c);
  stages::stage7_score_shots(&c);
  for (uint32_t p = 0; p < 2; ++p) {
    FUZZ_CHECK(R8(obj + so::kShotCount + p) == 6, "not six shots");
    for (uint32_t k = 0; k < 6; ++k) {
      const int32_t x = RS32(obj + so::kShots + p * 48 + k * 8);
      const int32_t y = RS32(obj + so::kShots + p * 48 + k * 8 + 4);
      FUZZ_CHECK(x >= 0 && x < 256 && y >= 0 && y < 512, "a shot left the map");
      const int32_t pts = RS32(obj + so::kShotPoints + p * 24 + k * 4);
      FUZZ_CHECK(pts >= 0 && pts <= 4500 && pts % 500 == 0, "points off the bands");
      FUZZ_CHECK(whole || pts == 0, "points without a map");
    }
    const int32_t t = RS32(obj + so::kTotalPoints + 4 * p);
    FUZZ_CHECK(t >= 15000 && t <= kMostPoints, "a total out of range");
  }
  stages::stage7_destroy(&c);
  FUZZ_CHECK(R32(stages::kStage7Object) == 0, "the stage was not released");
  FUZZ_CHECK(g_paid.size() == 2, "not both players paid");
  map.check("score map", stages::kStage7MapCategory);
  untouched.check("score map");
  check_heaps("score map");
}

DM_FUZZ_SEEDS(score_map) {
  std::vector<uint8_t> flat(256 * 512, 60), rings(256 * 512), tiny = {10, 20, 30, 40};
  std::vector<uint8_t> short_one(256 * 512 - 1, 200);
  for (uint32_t y = 0; y < 512; ++y)
    for (uint32_t x = 0; x < 256; ++x) {
      const int32_t dx = int32_t(x) - 127, dy = int32_t(y) - 134;
      rings[y * 256 + x] = uint8_t(std::max(0, 255 - (dx * dx + dy * dy) / 64));
    }
  return {flat, rings, tiny, short_one, {}};
}
