// Frame begin and frame end, the shake border and the video frame counter.
#include "game/video/frame.h"

#include "game/draw2d/screen_setup.h"
#include "game/video/frame_data.h"
#include "game/video/video_setup.h"
#include "runtime/cpu.h"
#include "runtime/gather_port.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/vi/vi.h"

using namespace video;

namespace {
namespace rm = render_mode;

// The border pass's stack frame: the saved projection, the orthographic matrix, the view
// matrix and the point looked at.
constexpr uint32_t kSavedProj = 0, kOrtho = 32, kView = 96, kTarget = 144, kFrameSize = 160;

// Two opposite corners in view units. frame_shake_border_draw fills them so that x1 <= x2 and y1
// <= y2; equal values give a bar with no area.
struct Bar {
  float x1, y1, x2, y2;
};

// The gather port is a plain stream, so the order and width of these writes must match the vertex
// format in force: position, four colour bytes, then texture coordinates.
void put_vertex(float x, float y, float z, float s, float t) {
  WF32(kGatherPort, x);
  WF32(kGatherPort, y);
  WF32(kGatherPort, z);
  W8(kGatherPort, 0);  // opaque black
  W8(kGatherPort, 0);
  W8(kGatherPort, 0);
  W8(kGatherPort, 255);
  WF32(kGatherPort, s);
  WF32(kGatherPort, t);
}

void put_bar(const Bar& b, float z, float z0, float z1) {
  put_vertex(b.x1, b.y1, z, z0, z0);
  put_vertex(b.x2, b.y1, z, z1, z0);
  put_vertex(b.x2, b.y2, z, z1, z1);
  put_vertex(b.x1, b.y2, z, z0, z1);
}
}  // namespace

GUEST_FN(80043560, 356, video::frame_begin) {
  const uint32_t m = R32(kRenderModePtr);
  const int32_t ox = RS32(kViewOffsetX), oy = RS32(kViewOffsetY);
  const float x = float(ox), y = float(oy);
  const float w = float(R16(m + rm::kFbWidth)), h = float(R16(m + rm::kEfbHeight));
  const float z0 = K(kImgZ0), z1 = K(kImgZ1);
  if (R8(m + rm::kFieldRendering) == 0)
    hle_GXSetViewport(x, y, w, h, z0, z1);
  else
    hle_GXSetViewportJitter(x, y, w, h, z0, z1, hle_vi_get_current_field());
  // Latched so that frame_end's border pass uses the offset this viewport was really set with,
  // even if the live offset changes during the frame.
  W32(kViewOffsetAppliedX, uint32_t(ox));
  W32(kViewOffsetAppliedY, uint32_t(oy));
  hle_gx_invalidate_vertex_cache();
  gx::gx_set_vertex_array(c, kGxAttrPos, kFramePositionArray, kFramePositionStride);
  gx::gx_set_vertex_array(c, kGxAttrClr0, kFrameColourArray, kFrameColourStride);
  hle_gx_invalidate_all_textures();
}

GUEST_FN(800436C4, 160, video::frame_end) {
  frame_shake_border_draw(c);
  // The display copy below also clears the embedded frame buffer, and that clear obeys the depth
  // and colour write masks. The border pass leaves depth writes off, so both are switched on
  // first.
  gx::GXSetZMode(c, 1u, 3u, 1u);
  hle_GXSetColorUpdate(1);
  // Still the buffer filled by the previous frame_end, as the swap comes after the retrace; a
  // frame is therefore shown one call after it was copied.
  hle_VISetNextFrameBuffer(R32(kFrameBufferCurrent));
  // One-shot: the unblanking goes out with the same VIFlush as the new buffer address.
  if (R8(kDisplayUnblankPending) != 0) {
    vi::vi_set_black_screen(c, 0u);
    W8(kDisplayUnblankPending, 0);
  }
  vi::VIFlush(c);
  vi::VIWaitForRetrace(c);
  const uint32_t next =
      R32(kFrameBufferCurrent) == R32(kFrameBuffer0) ? R32(kFrameBuffer1) : R32(kFrameBuffer0);
  W32(kFrameBufferCurrent, next);
  // Waits until the GPU has finished drawing before the copy into the buffer that is no longer
  // displayed.
  hle_GXDrawDone();
  hle_GXCopyDisp(next, 1);
}

GUEST_FN(80043764, 1764, video::frame_shake_border_draw) {
  const int32_t ox = RS32(kViewOffsetAppliedX), oy = RS32(kViewOffsetAppliedY);
  if (ox == 0 && oy == 0) return;
  const float x = float(ox), y = float(oy);
  const float w = RF32(kViewWidth), h = RF32(kViewHeight);
  const float z0 = K(kImgZ0), z1 = K(kImgZ1);
  GuestFrame fr(c, kFrameSize);

  hle_GXGetProjectionv(fr.at(kSavedProj));
  gx::GXSetZMode(c, 0u, 7u, 0u);
  mtx::C_MTXOrtho(c, fr.at(kOrtho), z0, h, z0, w, RF32(kBorderOrthoNear), RF32(kBorderOrthoFar));
  gx::GXSetProjection(c, fr.at(kOrtho), 1u);
  gx::GXSetBlendMode(c, 1u, 4u, 5u, 0u);
  draw2d::one_stage_screen_format(c, 0u, 4u);
  draw2d::look_at_origin(c, fr.at(kView), kBorderCameraPos, kBorderCameraUp, fr.at(kTarget));

  // The vertical bar covers the edge the x offset uncovered, the horizontal one the y edge.
  Bar vertical, horizontal;
  // With ox = 8 the bar spans x -8 to 0; with ox = -8 and w = 640 it spans 640 to 648. An ox of 0
  // gives zero width.
  if (ox > 0)
    vertical.x1 = -x, vertical.x2 = z0;
  else
    vertical.x1 = w, vertical.x2 = w - x;
  // Lengthened by the y offset so that this bar also fills the corner; the horizontal one spans
  // only 0 to w.
  if (oy > 0)
    vertical.y1 = -y, vertical.y2 = h;
  else
    vertical.y1 = z0, vertical.y2 = h - y;
  horizontal.x1 = z0, horizontal.x2 = w;
  if (oy > 0)
    horizontal.y1 = -y, horizontal.y2 = z0;
  else
    horizontal.y1 = h, horizontal.y2 = h - y;

  // Eight vertices are promised, so both bars must be sent even when one is empty.
  gx::GXBegin(c, kGxQuads, 0u, 8u);
  const float depth = RF32(kBorderDepth);
  put_bar(vertical, depth, z0, z1);
  put_bar(horizontal, depth, z0, z1);
  hle_GXSetProjectionv(fr.at(kSavedProj));
}

GUEST_FN(80043E48, 16, video::video_frame_count_next) {
  // Returns the value before the increment: a counter of 41 yields 41 and becomes 42.
  const uint32_t n = R32(kVideoFrameCounter);
  W32(kVideoFrameCounter, n + 1);
  c->r[3] = n;
}

GUEST_FN(80043E58, 8, video::video_frame_count) { c->r[3] = R32(kVideoFrameCounter); }

GUEST_FN(80043E60, 20, video::clear_word_pair) {
  W32(c->r[3], 0);
  W32(c->r[4], 0);
}
