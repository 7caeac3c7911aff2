// The screen view's set-up, the frame statistics and the view-volume tests: the view extents kept
// in small data and the fields of the view record they use. (The view record is the main
// camera's record, math::kMainCamera, with the frame statistics after it; the camera module
// maintains its view fields.)
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// r3 width, r4 height (each raised to at least 80), r5 flags (bit 3 halves the view width): the
// view extents, the copy-clear colour and the screen pass state; returns 1.
GUEST_DECL(view_clear_setup, 80023F58, uint32_t(int32_t width, int32_t height, uint32_t flags));
// Does nothing; the scene manager calls it every frame.
GUEST_DECL(empty_function_e, 80024160, void());
// Frame-time statistics, once per frame.
GUEST_DECL(frame_stats_update, 80024164, void());
// r3 point (vec3), r4 address of a float that receives its view depth or 0, r5 the 4x4 view
// matrix, f1 radius, f2/f3 lower and upper depth bound, f4/f5 horizontal and vertical side
// slope; 1 when the sphere lies outside that view volume, 0 when it touches it.
GUEST_DECL(view_volume_test, 800242B4,
           uint32_t(uint32_t point, uint32_t depth_out, uint32_t view_matrix, float radius,
                    float lower, float upper, float slope_x, float slope_y));
// r3 point (vec3), r4 address of a float that receives its view depth or 0, f1 radius; the
// same test against the current view record: 1 outside, 0 inside.
GUEST_DECL(view_depth_test, 80024410, uint32_t(uint32_t point, uint32_t depth_out, float radius));

// ---- View extents (small data, written by view_clear_setup) -----------------------------------
inline constexpr uint32_t kViewFlags = 0x8038887Cu;     // u32: the set-up's flags word
inline constexpr uint32_t kViewWidthPx = 0x803888BCu;   // s32 view_width_px (halved by flag bit 3)
inline constexpr uint32_t kViewHeightPx = 0x803888B8u;  // s32
inline constexpr uint32_t kViewWidth = 0x803888C4u;     // f32 view_width: right screen limit
inline constexpr uint32_t kViewHeight = 0x803888C0u;    // f32 view_height: bottom screen limit
inline constexpr uint32_t kViewOffsetX = 0x803888B4u;   // s32 view_offset_x
inline constexpr uint32_t kViewOffsetY = 0x803888B0u;   // s32 view_offset_y
inline constexpr uint32_t kScreenWidth = 0x803888A4u;   // s32: 640
inline constexpr uint32_t kScreenHeight = 0x803888A0u;  // s32: 480

// ---- Frame statistics (small data) ------------------------------------------------------------
inline constexpr uint32_t kFrameStatsShaking = 0x80388878u;     // u8: a view offset is non-zero
inline constexpr uint32_t kFrameStatsRingIndex = 0x80388879u;   // u8: next ring slot, 0..9
inline constexpr uint32_t kFrameStatsBetween = 0x80388898u;     // f32: time between the stopwatches
inline constexpr uint32_t kFrameStatsDuration = 0x8038889Cu;    // f32: last frame's duration
inline constexpr uint32_t kFrameStatsRate = 0x80388894u;        // f32: frame rate
inline constexpr uint32_t kFrameStatsAverage = 0x80388890u;     // f32: average of the ring
inline constexpr uint32_t kFrameStatsFrames = 0x80388884u;      // u32: frame count
inline constexpr uint32_t kFrameStatsAccum = 0x80388888u;       // f32: += the step
inline constexpr uint32_t kFrameStatsStep = 0x8038888Cu;        // f32
inline constexpr uint32_t kFrameStatsScaledStep = 0x80388880u;  // f32
inline constexpr uint32_t kFrameStatsAccumB = 0x80388874u;      // f32: += the rate numerator

// ---- Strings and image constants --------------------------------------------------------------
inline constexpr uint32_t kViewSetupFormat = 0x80190628u;     // debug print (prints nothing)
inline constexpr uint32_t kViewHalfWidthScale = 0x80389DD8u;  // f32: float width with bit 3
// f32: the ring sum's start; kFrameStatsAccum's start.
inline constexpr uint32_t kFrameStatsOrigin = 0x80389DDCu;
inline constexpr uint32_t kFrameStatsStepStart = 0x80389DE0u;      // f32: kFrameStatsStep's start
inline constexpr uint32_t kFrameStatsStepScale = 0x80389DF0u;      // f32
inline constexpr uint32_t kFrameStatsRateNumerator = 0x80389DF4u;  // f32
inline constexpr uint32_t kFrameStatsRingDivisor = 0x80389DF8u;    // f32
inline constexpr uint32_t kViewRadiusScale = 0x80389DFCu;  // f32: the depth tests' radius factor
// view_record at math::kMainCamera: the fields used here.
namespace view_record {
inline constexpr uint32_t kViewMatrix = 0x40;   // mtx44
inline constexpr uint32_t kDepthLower = 0xD0;   // f32
inline constexpr uint32_t kDepthUpper = 0xD4;   // f32
inline constexpr uint32_t kSlopeX = 0xDC;       // f32 horizontal side slope
inline constexpr uint32_t kSlopeY = 0xF0;       // f32 vertical side slope
inline constexpr uint32_t kFrameWatch = 0x2E8;  // `stopwatch`
inline constexpr uint32_t kRateRing = 0x2F8;    // 10 x f32 frame rates
inline constexpr uint32_t kRateRingSize = 10;
inline constexpr uint32_t kStatsWatch = 0x320;  // `stopwatch`
}  // namespace view_record
}  // namespace flow
