// Shared set-up of the stage 9 tests: a stage object at a fixed address, the row parameter
// table and the image constants with values chosen to keep the expected numbers exact.
#pragma once
#include <cstdint>

#include "game/flow/view_setup.h"
#include "game/stages/stage9.h"
#include "game/stages/stage9_figures.h"
#include "game/stages/stage9_rows.h"
#include "tests/game/stages/stage_fakes.h"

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
}  // namespace stage9_stage_test
