// The top-corners texture effect (0x800A407C-0x800A4313).
#include "game/behaviours/top_corners_effect.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/texture_effect.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace tc = top_corners_object;
namespace mo = mesh::mesh_object;
constexpr uint32_t kScreenMatrix = math::kMainCamera + math::camera_record::kWorldToScreen;
// Handles from 0 to 15 name an entry; the step checks this range before stopping one.
constexpr int32_t kEffectEntries = 16;  // the texture effect's instance entries

void put3(uint32_t a, float x, float y, float z) {
  WF32(a, x);
  WF32(a + 4, y);
  WF32(a + 8, z);
}
}  // namespace

// Scans the mesh once and keeps the top of its box in mesh coordinates, so the step need not read
// the vertices again. Vertices changed later do not update the kept points.
GUEST_FN(800A407C, 284, behaviours::top_corners_effect_init) {
  const uint32_t node = c->r[3], object = c->r[4];
  effects::texture_effect_load(c);
  const uint32_t m = R32(node + sn::kMesh);
  const uint32_t n = R16(m + mo::kVertexCount), v = R32(m + mo::kVertices);
  // The starting values must lie outside the range of the vertices so that the first one replaces
  // them. A mesh with no vertices would leave the starting values in the corners.
  float min_x = K(kImgCornerLowStart), min_z = min_x;
  float max_x = K(kImgCornerHighStart), max_y = max_x, max_z = max_x;
  for (uint32_t i = 0; i < n; ++i) {
    const float x = RF32(v + 12 * i), y = RF32(v + 12 * i + 4), z = RF32(v + 12 * i + 8);
    if (x < min_x) min_x = x;
    if (x > max_x) max_x = x;
    if (y > max_y) max_y = y;
    if (z < min_z) min_z = z;
    if (z > max_z) max_z = z;
    irq_check(c);
  }
  const float half = K(kImgReactionHalf);
  // The centre is the middle of the box, not the mean of the vertices: x values of 0, 0 and 4 give
  // 2.
  put3(object + tc::kTopCentre, (min_x + max_x) * half, max_y, (min_z + max_z) * half);
  put3(object + tc::kCorners, min_x, max_y, min_z);
  put3(object + tc::kCorners + 12, min_x, max_y, max_z);
  put3(object + tc::kCorners + 24, max_x, max_y, min_z);
  put3(object + tc::kCorners + 36, max_x, max_y, max_z);
}

// Acts on changes alone: it compares this frame's visibility with kRunning and starts or stops the
// effect when they differ.
GUEST_FN(800A4198, 348, behaviours::top_corners_effect_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  GuestFrame fr(c, 16);
  const uint32_t p = fr.at(0);
  bool visible = false;
  for (uint32_t k = 0; k < tc::kCornerCount && !visible; ++k) {
    // Just the node's world position is added, so the node's rotation has no part in the test.
    math::vec3_add(c, p, object + tc::kCorners + 12 * k, node + sn::kWorldPosition);
    math::mtx44_project_point(c, p, p, kScreenMatrix);
    const float zero = K(kImgReactionZero);
    // The limits are inclusive and depth must not be negative. In a view 640 wide, a projected x
    // of 640 still counts and 641 does not. One visible corner ends the loop.
    visible = RF32(p + 8) >= zero && RF32(p) >= zero && RF32(p) <= RF32(flow::kViewWidth) &&
              RF32(p + 4) >= zero && RF32(p + 4) <= RF32(flow::kViewHeight);
    irq_check(c);
  }
  const uint8_t running = R8(object + tc::kRunning);
  if (!visible && running == 1) {
    // A failed start left -1: there is no entry to stop.
    const int32_t handle = RS32(object + tc::kHandle);
    if (handle >= 0 && handle < kEffectEntries) effects::texture_effect_stop(c, handle);
    W8(object + tc::kRunning, 0);
  } else if (visible && running != 1) {
    // The position is worked out at the start of the effect; this routine does not move a running
    // one.
    math::vec3_add(c, p, object + tc::kTopCentre, node + sn::kWorldPosition);
    W32(object + tc::kHandle, uint32_t(effects::texture_effect_spawn(c, p, K(kImgSwingDuration))));
    // The flag is set even if the spawn failed, so a failed start is not tried again until the top
    // has left the screen and come back.
    W8(object + tc::kRunning, 1);
  }
}

// The counterpart of the load in top_corners_effect_init; the object's own fields are left
// untouched.
GUEST_FN(800A42F4, 32, behaviours::top_corners_effect_release) {
  effects::texture_effect_release(c);
}
