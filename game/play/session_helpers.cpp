// Visibility and animation of the session resource set.
#include "game/play/session_helpers.h"

#include "game/flow/scene_table.h"
#include "game/flow/stage_tracks.h"
#include "game/flow/view_setup.h"
#include "game/math/node_tree.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/session.h"
#include "game/scenes/shared_resources.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "runtime/guest.h"
#include "runtime/irq.h"

namespace {
namespace ss = play::session_state;
namespace se = sys::scene_node;

// Clears the bits 0x10 and 0x20 and attaches the entry to the instance tables only while it has
// none, so a repeated call does not attach it twice.
void show(Ctx* c, uint32_t e) {
  W32(e + se::kFlags, R32(e + se::kFlags) & ~0x10u);
  W32(e + se::kFlags, R32(e + se::kFlags) & ~0x20u);
  if (R32(e + se::kInstanceTable) == 0) sys::instance_attach(c, R32(flow::kInstanceTables), e);
}

// The counterpart of show: the flag bits may be set again without harm, and the detach runs only
// while an instance table is recorded.
void hide(Ctx* c, uint32_t e) {
  W32(e + se::kFlags, R32(e + se::kFlags) | se::kFlagsHidden);
  if (R32(e + se::kInstanceTable) != 0) sys::instance_detach(c, e);
}

// Passes the entry's own matrix and position as the places to write to. The result is cut to a
// signed byte, which the callers test.
int8_t animate_entry(Ctx* c, uint32_t e) {
  return int8_t(flow::camera_track_frame_get(c, R32(e + se::kAnimation),
                                             int32_t(R32(scenes::kSharedRefreshLimit)),
                                             e + se::kMatrix, e + se::kPosition));
}

void reshape(Ctx* c, uint32_t e) { W32(e + se::kBlock, math::shape_transform_to_world(c, e, 1)); }
}  // namespace

GUEST_FN(800ABF5C, 764, play::session_set_visibility_update) {
  const uint8_t animate = uint8_t(c->r[3]);
  const uint32_t s = R32(play::kSessionState);
  const uint32_t set = R32(s + ss::kResourceSet);
  const uint32_t masks = R32(s + ss::kSetMasks);
  const int32_t mode = int32_t(R32(s + ss::kVisibilityMode));
  // The masks decide only in modes 0 and 2 and only when a mask table exists; this branch also
  // runs with animate 0, so visibility still follows the masks while animation stands still.
  if (masks != 0 && (mode == 0 || mode == 2)) {
    for (uint32_t i = 0; i < R32(set + sys::resource_set::kElementCount); ++i) {
      const uint32_t e = R32(set + sys::resource_set::kElements) + se::kSize * i;
      if (e != 0) {
        // Two mask words per entry, 8 bytes apart, and one shared bit in either pair is enough.
        // With entry words 0x4 and 0 and a session mask A of 0x6, sel is 0x4 and the entry is
        // shown.
        const uint32_t sel = (R32(masks + 8 * i) & R32(s + ss::kMaskA)) |
                             (R32(masks + 8 * i + 4) & R32(s + ss::kMaskB));
        const uint32_t flags = R32(e + se::kFlags);
        if (sel == 0) {
          // Hides again when just one of the hidden bits is missing or an instance is still
          // attached, so a half-hidden entry ends up fully hidden.
          if ((flags & se::kFlagsHidden) != se::kFlagsHidden || R32(e + se::kInstanceTable) != 0)
            hide(c, e);
        } else {
          if ((flags & se::kFlagsHidden) != 0) show(c, e);
          // Hidden entries are not stepped. The world-space block is renewed only if the step
          // returned non-zero and the entry already has a block.
          if (animate != 0 && R32(e + se::kAnimation) != 0 && animate_entry(c, e) != 0 &&
              R32(e + se::kBlock) != 0)
            reshape(c, e);
        }
      }
      irq_check(c);
    }
    return;
  }
  if (animate == 0) return;
  for (uint32_t i = 0; i < R32(set + sys::resource_set::kElementCount); ++i) {
    const uint32_t e = R32(set + sys::resource_set::kElements) + se::kSize * i;
    if (e != 0) {
      // Stays 0 for an entry without animation, so the r == 1 test below cannot pass for it.
      int8_t r = 0;
      if (R32(e + se::kAnimation) != 0) {
        r = animate_entry(c, e);
        if (R32(e + se::kBlock) != 0) reshape(c, e);
      }
      const float margin = RF32(R32(e + se::kMesh) + mesh::mesh_object::kRadius);
      // A zero result shows the entry, any other value hides it. The entry is animated before this
      // test, so entries out of range keep moving too.
      if (flow::view_depth_test(c, e + se::kWorldPosition, 0u, margin) == 0) {
        W32(e + se::kFlags, R32(e + se::kFlags) & ~0x10u);
        W32(e + se::kFlags, R32(e + se::kFlags) & ~0x20u);
        if (R32(e + se::kAnimation) != 0 && R32(e + se::kBlock) != 0 && r == 1) reshape(c, e);
        if (R32(e + se::kInstanceTable) == 0)
          sys::instance_attach(c, R32(flow::kInstanceTables), e);
      } else {
        hide(c, e);
      }
    }
    irq_check(c);
  }
}
