// Shared set-up of the stage 9 tests: a stage object at a fixed address, the row parameter
// table and the image constants with values chosen to keep the expected numbers exact; and the
// set-up of the whole stage through the stage table.
#pragma once
#include <cstdint>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/scenes/play_scene_update.h"
#include "game/stages/stage9.h"
#include "game/stages/stage9_figures.h"
#include "game/stages/stage9_rows.h"
#include "game/system/resource_records.h"
#include "runtime/boot_globals.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/support/guest_heap.h"

namespace stage9_stage_test {
namespace so = stages::stage9_object;
namespace sr = stages::stage9_row;
namespace fg = stages::stage9_figure;
namespace sp = stages::stage9_splash;
namespace mk = stages::stage9_mark;
namespace pa = stages::stage9_params;
namespace th = stages::stage9_throw;

inline constexpr uint32_t kObj = 0x80600000;

inline uint32_t row(uint32_t i) { return kObj + so::kRows + i * sr::kSize; }
inline uint32_t params(uint32_t i) { return stages::kStage9RowParams + i * pa::kSize; }
inline uint32_t figure(uint32_t r, uint32_t i) { return row(r) + sr::kFigures + i * fg::kSize; }
inline uint32_t splash(uint32_t r, uint32_t i) { return row(r) + sr::kSplashes + i * sp::kSize; }
inline uint32_t mark(uint32_t r, uint32_t i) { return row(r) + sr::kMarks + i * mk::kSize; }
inline uint32_t thrown(uint32_t j) { return kObj + so::kThrows + j * th::kSize; }

// Row i: width 100 + 10i, scale 2, band top 60 + 30i, ground 80 + 30i, cover 85 + 30i, band
// bottom 90 + 30i, flight time 10 + i, 100 (i + 1) points, layer i + 1.
inline int32_t ground_of(uint32_t i) { return 80 + 30 * int32_t(i); }

class Stage9StageFixture : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(stages::kStage9Object, kObj);
    for (uint32_t i = 0; i < stages::kStage9Rows; ++i) {
      const uint32_t p = params(i);
      const int32_t d = 30 * int32_t(i);
      put_f32(p + pa::kWidth, 100.0f + 10.0f * float(i));
      put_f32(p + pa::kScale, 2.0f);
      put_words(p + pa::kBandTop,
                {uint32_t(60 + d), uint32_t(80 + d), uint32_t(85 + d), uint32_t(90 + d)});
      put_f32(p + pa::kFlightTime, 10.0f + float(i));
      put_u16(p + pa::kPoints, uint16_t(100 * (i + 1)));
      put_u8(p + pa::kLayer, uint8_t(i + 1));
      put_u32(row(i) + sr::kParams, p);
    }
    for (uint32_t j = 0; j < stages::kStage9Throws; ++j) put_u8(thrown(j), 0xFF);
    put_u32(kObj + so::kTexture, 0x77);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_u32(flow::kViewHeightPx, 480);
    put_f32(stages::kImgS9Zero, 0.0f);
    put_f32(stages::kImgS9Centre, 0.5f);
    put_f32(stages::kImgS9One, 1.0f);
  }
  stage_test::Fakes fakes;
};

inline constexpr uint32_t kStageIndex = 9;
inline constexpr uint32_t kCloseHook = 0x80500100;

// Stage 9 through the stage table on the virtual clock: no stage object until the create job
// makes one, player 0 alone, short flights into rows 3 and 6 (six frames at 60 frames a unit),
// every texture the next handle, every clip 30 frames of 256 x 320 at 60 a unit opened with a
// close hook, and loads that take time.
class Stage9RunFixture : public Stage9StageFixture {
 protected:
  void SetUp() override {
    Stage9StageFixture::SetUp();
    put_u32(stages::kStage9Object, 0);
    put_u8(scenes::kStageRunning, 255);  // the play scene has selected the stage
    put_u32(boot::kBusClockWord, 243'000'000);
    put_u32(play::kPlayerTable + play::player_record::kState, 1);
    put_words(stage_test::stage_table_record(kStageIndex),
              {stages::stage9_create, stages::stage9_update, stages::stage9_destroy});
    put_f32(params(3) + pa::kFlightTime, 0.1f);
    put_f32(params(6) + pa::kFlightTime, 0.1f);
    auto handle = [this](Ctx* t) {
      t->r[3] = ++last_texture;
      loaded.push_back(t->r[3]);
    };
    fakes[draw2d::texture_load].body(handle);
    fakes[draw2d::texture_load_alt].body(handle);
    fakes[draw2d::texture_release].body([this](Ctx* t) {
      if (t->r[3] != 0) released.push_back(t->r[3]);
    });
    fakes[sys::build_resource_path].body([](Ctx* t) {
      const uint32_t m = t->r[4];
      stage_test::clip_set(m, 30, 256, 320, 60.0f);
      put_f32(m + sys::media_record::kFrameTime, 1.0f / 30);  // the clock starts on frame 2
      stage_test::media_open(m, kCloseHook);
      t->r[3] = 1;
    });
    stage_test::loads_take_time(fakes);
  }
  GuestHeap heap{0x81000000u, 32};
  uint32_t last_texture = 0x100;
  std::vector<uint32_t> loaded, released;
};
}  // namespace stage9_stage_test
