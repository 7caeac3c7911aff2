// The view the stage tests draw into, for the stage tests that need it.
#pragma once
#include "game/flow/view_setup.h"
#include "tests/support/guest_test.h"

namespace stage_test {
// The view the stages draw into: 640 x 480, in units and in pixels.
inline void put_view_640x480() {
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
  put_u32(flow::kViewWidthPx, 640);
  put_u32(flow::kViewHeightPx, 480);
}
}  // namespace stage_test
