// The benchmarks' set-up of the 2D list flush: its image constants and the view it draws into.
#pragma once
#include "game/draw2d/draw2d_list.h"
#include "game/flow/view_setup.h"
#include "runtime/guest.h"

// The 2D list flush's constants: depth 0, the 0..1 depth range, the camera at z = 1 looking
// down -z with y up; the view 640 x 480.
inline void bench_draw2d_constants() {
  WF32(draw2d::kImgDraw2dZ, 0.0f);
  WF32(draw2d::kImgDraw2dNear, 0.0f);
  WF32(draw2d::kImgDraw2dFar, 1.0f);
  WF32(flow::kViewHeight, 480.0f);
  WF32(flow::kViewWidth, 640.0f);
  WF32(draw2d::kImgDraw2dCameraPos + 8, 1.0f);
  WF32(draw2d::kImgDraw2dCameraUp + 4, 1.0f);
}
