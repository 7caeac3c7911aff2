// Stage 10's hit mask: a file of a temporary game folder read by stage10_create through the file
// layer. Every figure is raised and shot at points taken from the input, over its rectangle and
// a margin around it; the stage is then destroyed. A mask file shorter than the mask is refused
// (no shot counts), a longer one gives its first 42,496 bytes, and no shot reads outside them.
#include <string>
#include <vector>

#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/play/scoring.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage10.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"

namespace {
using namespace fuzz_game;
namespace so = stages::stage10_object;
namespace fg = stages::stage10_figure;
namespace mr = sys::media_record;

void returns_one(Ctx* c) { c->r[3] = 1; }
void media_open(Ctx* c) {
  W32(c->r[4] + mr::kFrameCount, 8);
  W16(c->r[4] + mr::kWidth, 64);
  W16(c->r[4] + mr::kHeight, 64);
  W32(c->r[4] + mr::kOpen, 1);
  c->r[3] = 1;
}
}  // namespace

// The input is the mask file; its first bytes also give the shots' offsets.
DM_FUZZ_TARGET(stage10_mask) {
  write_scratch_file("files/stage10mask.bin", input);
  Ctx c;
  reset(&c);
  StandIns stand_ins;
  for (uint32_t n : {uint32_t(draw2d::texture_load), uint32_t(draw2d::texture_load_alt)})
    stand_ins.put(n, &returns_one);
  stand_ins.put(sys::build_resource_path, &media_open);
  for (uint32_t n :
       {uint32_t(sys::wait_idle_frames), uint32_t(sys::texture_attach_movie_checked),
        uint32_t(draw2d::texture_release), uint32_t(sys::object_call_hook),
        uint32_t(draw2d::overlay_list_clear), uint32_t(draw2d::overlay_list_set_float),
        uint32_t(effects::effect_lists_configure), uint32_t(effects::particle_spawn_cone),
        uint32_t(effects::particle_spawn_cone_default), uint32_t(effects::particle_spawn_toward),
        uint32_t(draw2d::quad2d_add_colour), uint32_t(sound::sound_stop),
        uint32_t(play::player_add_score)})
    stand_ins.put(n, &does_nothing);
  stand_ins.put(sound::sound_play_cue, &returns_zero);
  put_str(stages::kStage10NameMask, "stage10mask.bin");
  put_str(stages::kStage10MaskTag, "rb");
  put_str(stages::kStage10NamePicture, "picture.tex");
  put_str(stages::kStage10NameMovie, "inset.mov");
  put_str(stages::kStage10FmtMovieTexture, "inset%d");
  WF32(stages::kImgS10Zero, 0.0f);
  WF32(stages::kImgS10RiseScale, 0.5f);
  WF32(stages::kImgS10RandScale, 1.0f / 32768);
  WF32(stages::kImgS10MaskRowScale, 512.0f);
  WF32(stages::kImgS10MaskColumnScale, 83.0f);
  WF32(stages::kImgS10StageTime, 60.0f);
  const uint32_t open_files = R32(sys::kOpenFileCount);
  const Untouched untouched(&c);

  stages::stage10_create(&c);
  const uint32_t obj = R32(stages::kStage10Object);
  FUZZ_CHECK(obj != 0, "the stage was not made");
  const bool whole = input.size() >= stages::kStage10MaskSize;
  for (uint32_t i = 0; i < stages::kStage10MaskSize; i += 97) {
    const uint8_t want = whole ? input[i] : 0;
    FUZZ_CHECK(R8(obj + so::kHitMask + i) == want, "the mask is not the file's (or clear)");
  }
  uint32_t k = 0;
  const auto next = [&]() -> int32_t {
    return k < input.size() ? input[k++] : int32_t(k++ & 0xFF);
  };
  for (uint32_t t = 0; t < stages::kStage10Figures; ++t) {
    const uint32_t f = obj + so::kFigures + t * fg::kSize;
    W32(f + fg::kState, uint32_t(fg::kUp));
    WF32(f + fg::kHoldTime, 1e9f);
    stages::stage10_figure_update(&c, t, 0.0f);
    const int32_t left = RS32(f + fg::kLeft), top = RS32(f + fg::kTop);
    const int32_t w = RS32(f + fg::kWidth), h = RS32(f + fg::kHeight);
    for (int shot = 0; shot < 24; ++shot) {
      const int32_t x = left - 4 + next() * (w + 8) / 255, y = top - 4 + next() * (h + 8) / 255;
      const int32_t r = stages::stage10_figure_hit_test(&c, 0, t, x, y);
      FUZZ_CHECK(r == 0 || r == 1, "a plain figure answered " + std::to_string(r));
      FUZZ_CHECK(r == 0 || whole, "a hit with the mask refused");
      FUZZ_CHECK(r == 0 || (x >= left && x <= left + w && y >= top && y <= top + h),
                 "a hit off the figure");
      if (r == 1) W32(f + fg::kState, uint32_t(fg::kUp));  // stay up for the next shot
    }
  }
  stages::stage10_destroy(&c);
  FUZZ_CHECK(R32(stages::kStage10Object) == 0, "the stage was not released");
  untouched.check("stage 10 mask");
  check_heaps("stage 10 mask");
  FUZZ_CHECK(R32(sys::kOpenFileCount) == open_files, "the mask file was left open");
}

DM_FUZZ_SEEDS(stage10_mask) {
  const uint32_t rows = stages::kStage10MaskRows, cols = stages::kStage10MaskColumns;
  std::vector<uint8_t> solid(stages::kStage10MaskSize, 1), figure(stages::kStage10MaskSize, 0);
  // A silhouette: a head, a body and two arms with a gap between them and the body.
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t x = 0; x < cols; ++x) {
      const int32_t dx = int32_t(x) - 41, dy = int32_t(r) - 60;
      const bool head = dx * dx + dy * dy < 900;
      const bool body = r >= 100 && x >= 20 && x < 63;
      const bool arms = r >= 110 && r < 300 && (x < 12 || x >= 71);
      figure[r * cols + x] = head || body || arms ? 0xFF : 0;
    }
  std::vector<uint8_t> short_one(solid.begin(), solid.end() - 1), longer = solid;
  longer.push_back(7);
  return {solid, figure, short_one, longer, {}, {1, 2, 3}};
}
