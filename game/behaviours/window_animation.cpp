// The time-window animated object (0x8009D874-0x8009DA0B).
#include "game/behaviours/window_animation.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/flow/stage_tracks.h"
#include "game/play/session_state.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
// The animation block a node's +116 points to: f32 time per frame, s32 frame count.
inline constexpr uint32_t kBlockFrameTime = 4, kBlockFrameCount = 8;
}  // namespace

// Each call decides from the session's path position whether the node is shown, then brings its
// hidden flag, its instance and its animation time into line with that.
GUEST_FN(8009D874, 408, behaviours::window_animation_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  if (node == 0) return;
  const uint32_t block = R32(node + sn::kAnimation);
  if (block == 0) return;
  const float s = RF32(R32(play::kSessionState) + play::session_state::kPathPosition);
  // The comparisons are strict, so a position exactly on a window's edge counts as outside.
  const bool inside = (K(kImgWindowOpenA) < s && s < K(kImgWindowCloseA)) ||
                      (K(kImgWindowOpenB) < s && s < K(kImgWindowCloseB));
  if (!inside) {
    W32(node + sn::kFlags, R32(node + sn::kFlags) | sn::kFlagHidden);
    // The instance table field tells whether the node is attached, so repeated frames outside a
    // window detach it only once.
    if (R32(node + sn::kInstanceTable) != 0) sys::instance_detach(c, node);
    WF32(object + window_object::kTime, K(kImgReactionZero));
    return;
  }
  W32(node + sn::kFlags, R32(node + sn::kFlags) & ~uint32_t(sn::kFlagHidden));
  if (R32(node + sn::kInstanceTable) == 0) sys::instance_attach(c, R32(kInstanceTableMain), node);
  // A node without children advances by dt plus kImgReactionHalf times dt in total.
  float t = RF32(object + window_object::kTime) + K(kImgReactionHalf) * dt;
  // A node with children holds its first frame.
  t = R32(node + sn::kFirstChild) == 0 ? t + dt : K(kImgReactionZero);
  WF32(object + window_object::kTime, t);
  int32_t frame = fctiwz(c, double(t / RF32(block + kBlockFrameTime)));
  // Reaching the frame count restarts the loop and drops the leftover time. With 10 frames of 2
  // units each, a time of 19 shows frame 9 and a time of 20 goes back to frame 0.
  if (frame >= RS32(block + kBlockFrameCount)) {
    frame = 0;
    WF32(object + window_object::kTime, K(kImgReactionZero));
  }
  flow::camera_track_frame_get(c, block, frame, node + sn::kMatrix, node + sn::kPosition);
  if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) {
    sys::mem_free(c, shape, 4);
    W32(node + sn::kBlock, 0);
  }
}
