// Play-session hubs: the first bring-up of every gameplay module with the session_state record,
// the re-arming of that record on later calls, and the release of the whole session.
#include "game/play/session.h"

#include "game/behaviours/object_groups.h"
#include "game/definitions/deffile.h"
#include "game/definitions/spawner.h"
#include "game/definitions/subdefs.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_system.h"
#include "game/flow/resource_sets_entry.h"
#include "game/math/camera.h"
#include "game/play/session_state.h"
#include "game/pools/session_hooks.h"
#include "game/scenes/shared_resources.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/system/resource_sets.h"
#include "runtime/irq.h"

namespace {
namespace ss = play::session_state;
namespace rs = sys::resource_set;

// session_init calls this only while no session record exists. A module added here needs its
// release in modules_release.
void modules_init(Ctx* c) {
  pools::candidate_list_init(c);
  pools::object_pool_b_init(c);
  pools::named_slots_init(c);
  defs::subdef_list_build(c);
  pools::object_pool_b_hook_init(c);
  behaviours::object_group_init(c, 0);
  effects::mesh_props_init(c);
  pools::behaviour_system_init(c);
  defs::spawner_init(c, play::kImgSpawnerFileName);
  effects::particle_system_init(c);
  effects::particle_emitters_init(c, 16);
  pools::spawn_pool_i_init(c);
  if (R8(play::kNamedSlotsCheck) != 0) pools::named_slots_init_check(c);
  effects::mesh_effect_init(c);
}

// The fields a new record starts with; the rest stays as the heap gave it.
void record_arm(uint32_t s) {
  // The new block is not assumed to be cleared. This word, kDeffile and kProgressEnable must start
  // at 0, because session_release frees whatever non-zero value it finds in them.
  W32(s + ss::kResourceSet, 0);
  W32(s + ss::kDeffile, 0);
  for (uint32_t i = 0; i < ss::kConditionFlagCount; ++i) W8(s + ss::kConditionFlags + i, 0);
  for (uint32_t i = 0; i < ss::kEventSlotCount; ++i) W32(s + ss::kEventSlots + 4 * i, ~0u);
  W32(s + ss::kNextEvent, ~0u);
  W32(s + ss::kCameraPath, 0);
  W32(s + ss::kLoopCounter, ~0u);
  // This word belongs to the main camera, not to the session record, so a new record also sets the
  // camera's mode.
  W32(math::kMainCamera + math::camera_record::kMode, 1);
  W32(s + ss::kHold, 0);
  W8(s + ss::kGroupLast, 0);
  W8(s + ss::kProgressLast, 255);
  W8(s + ss::kLock, 0);
  // Despite its name this word can hold a heap block: session_release passes any non-zero value to
  // mem_free.
  W32(s + ss::kProgressEnable, 0);
  // The float is copied as its raw 32-bit word, with no conversion.
  W32(s + ss::kProgressScale, R32(play::kImgSessionFloatInit));
  W8(s + ss::kClearedAtAllocation, 0);
}

// This mostly undoes modules_init backwards, for example emitters before the particle system. The
// exceptions are the object groups, which go first, and the spawn pool and mesh effect, which go
// last.
void modules_release(Ctx* c) {
  behaviours::object_group_release(c);
  effects::particle_emitters_release(c);
  effects::particle_system_release(c);
  defs::spawner_reset(c);
  pools::behaviour_system_release(c);
  effects::mesh_props_release(c);
  pools::object_pool_b_hook_release(c);
  defs::subdef_list_free(c);
  pools::named_slots_release(c);
  pools::object_pool_b_release(c);
  pools::candidate_list_release(c);
  pools::spawn_pool_i_release(c);
  effects::mesh_effect_release(c);
}
}  // namespace

GUEST_FN(800AA9EC, 540, play::session_init) {
  uint32_t s = R32(play::kSessionState);
  // An existing record means the modules are already up, so a later call skips both their init and
  // record_arm. It keeps the resource set and definition buffer and resets only the fields below.
  if (s == 0) {
    modules_init(c);
    s = sys::mem_alloc(c, ss::kSize, ss::kHeap);
    W32(play::kSessionState, s);
    if (s == 0) {
      c->r[3] = 0;
      return;
    }
    record_arm(s);
  }
  W8(s + ss::kClearedAtInit, 0);
  // -1 means no entry has been started; session_release tests for it to decide whether a reset is
  // needed.
  W32(s + ss::kStartIndex, ~0u);
  W32(s + ss::kLevel, 0);
  W32(s + ss::kCountdown, R32(play::kImgSessionFloatInit));
  W32(s + ss::kSpecialTimer, R32(play::kImgSpecialTimerInit));
  // Any result but 1 counts as failure. The record is then zeroed, so its close hook reads 0 and
  // session_release does not call through leftover data.
  if (sys::build_resource_path(c, play::kImgSessionResourceName, play::kSessionResourceRecord, 5) !=
      1)
    mem_fill(play::kSessionResourceRecord, 0, sys::media_record::kSize);
  // The resource load may run other code: the record is read again through the pointer.
  s = R32(play::kSessionState);
  W32(s + ss::kSpecialTexture, 0);
  W8(s + ss::kScriptEnded, 0);
  c->r[3] = 1;
}

GUEST_FN(800AAC08, 380, play::session_release) {
  if (R32(play::kSessionState) == 0) return;
  if (R32(play::kSessionResourceRecord + sys::media_record::kCloseHook) != 0)
    sys::object_call_hook(c, play::kSessionResourceRecord);
  // The reset can replace the record, so a record pointer read before this call must not be used
  // after it.
  if (int32_t(R32(R32(play::kSessionState) + ss::kStartIndex)) != -1) play::session_reset(c, 0, 0);
  pools::named_slots_hook_empty(c);
  // The record that stands now; it is gone only when the nested init could not allocate it, and
  // then only the modules are left to release.
  if (const uint32_t s = R32(play::kSessionState); s != 0) {
    if (const uint32_t set = R32(s + ss::kResourceSet); set != 0) {
      // Instances are detached while the set's nodes still exist, as the unload below takes the
      // set away. The signed comparison makes a zero or negative count skip the loop.
      for (uint32_t i = 0; int32_t(i) < int32_t(R32(set + rs::kElementCount)); ++i) {
        sys::instance_detach(c, R32(set + rs::kElements) + sys::scene_node::kSize * i);
        irq_check(c);
      }
      flow::resource_set_unload_entry(c, set, 0, 0);
      W32(s + ss::kResourceSet, 0);
    }
    if (const uint32_t d = R32(s + ss::kDeffile); d != 0) {
      play::deffile_buffer_free(c, d);
      W32(s + ss::kDeffile, 0);
    }
    if (const uint32_t b = R32(s + ss::kProgressEnable); b != 0) sys::mem_free(c, b, ss::kHeap);
    sys::mem_free(c, s, ss::kHeap);
    // With the pointer at 0, the next session_init takes the first-time path and brings the
    // modules up again.
    W32(play::kSessionState, 0);
  }
  modules_release(c);
  if (R8(scenes::kSharedResourcesEnabled) != 0) scenes::game_shared_resources_release(c);
}
