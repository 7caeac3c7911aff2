// The play-session reset: stops and resets every gameplay module, frees the session's loaded
// data, then releases the session and brings it up again. It runs on the caller's thread or on
// a job thread, guarded by session_reset_idle alone.
#include "game/behaviours/object_groups.h"
#include "game/definitions/deffile.h"
#include "game/definitions/spawner.h"
#include "game/definitions/subdefs.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/impact_marks.h"
#include "game/effects/movie_scene.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_system.h"
#include "game/flow/game_record.h"
#include "game/flow/resource_sets_entry.h"
#include "game/play/session.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/shared_resources.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "game/text/popups.h"
#include "game/video/movie_manager.h"
#include "runtime/boot_globals.h"
#include "runtime/irq.h"
#include "sdk/os/os.h"

namespace {
namespace ss = play::session_state;
namespace rs = sys::resource_set;

// The wait step: lets the loading screen run when the caller waits.
void wait_step(Ctx* c, bool wait, uint32_t stopwatch) {
  if (wait) pools::loading_wait_timed(c, stopwatch);
}

// Gives the processor away for 10 microseconds of time-base ticks.
void sleep_10us(Ctx* c) {
  const uint32_t ticks = R32(boot::kBusClockWord) / 4 / 125000 * 10 / 8;
  os::OSSleepTicks(c, int64_t(ticks));
}

void modules_stop(Ctx* c) {
  defs::spawner_stop(c);
  effects::particle_emitters_reset(c);
  pools::behaviour_system_reset(c);
  effects::mesh_props_reset(c);
  defs::subdef_list_ready(c);
  pools::spawn_pool_i_stop(c);
  effects::mesh_effect_reset(c);
  effects::impact_marks_reset(c);
  effects::movie_scene_release(c);
  text::popup_table_clear(c);
  defs::subdef_list_free(c);
  defs::subdef_list_build(c);
  pools::named_slots_release(c);
  pools::named_slots_init(c);
}
}  // namespace

GUEST_FN(800ABC5C, 768, play::session_reset) {
  const int8_t flag = int8_t(c->r[3]);
  const bool wait = flag != 0;
  const uint32_t stopwatch = c->r[4];
  if (R32(play::kSessionState) == 0) return;
  if (R8(play::kSessionResetIdle) != 1) {
    // A reset is under way: never run a second one; a waiting caller returns once it is over.
    if (wait) {
      while (R8(play::kSessionResetIdle) != 1) {
        sys::wait_idle_frames(c, 1);
        irq_check(c);
      }
    }
    return;
  }
  W8(play::kSessionResetIdle, 0);
  W32(R32(play::kSessionState) + ss::kStartIndex, ~0u);
  if (R8(scenes::kSharedResourcesEnabled) != 0) scenes::game_shared_resources_release(c);
  wait_step(c, wait, stopwatch);
  sleep_10us(c);
  video::movie_close_all(c);
  pools::named_slots_hook_empty(c);
  effects::particle_system_reset(c);
  W32(flow::kGameRecord + flow::game_record::kFloorHeight, R32(play::kImgSessionFloatInit));
  modules_stop(c);
  wait_step(c, wait, stopwatch);
  sleep_10us(c);
  pools::object_pool_b_stop(c, 1);
  if (const uint32_t setup = R32(pools::kObjectPoolSetup);
      setup != 0 && R8(setup + pools::object_pool_setup::kResetHook) != 0)
    pools::object_pool_b_hook_reset(c);
  // The module calls may give the processor away: the record is read through the pointer.
  uint32_t s = R32(play::kSessionState);
  if (const uint32_t b = R32(s + ss::kProgressEnable); b != 0) {
    sys::mem_free(c, b, ss::kHeap);
    W32(s + ss::kProgressEnable, 0);
  }
  if (const uint32_t d = R32(s + ss::kDeffile); d != 0) {
    play::deffile_buffer_free(c, d);
    W32(s + ss::kDeffile, 0);
  }
  wait_step(c, wait, stopwatch);
  behaviours::object_group_reset(c, flag, stopwatch);
  s = R32(play::kSessionState);
  if (const uint32_t set = R32(s + ss::kResourceSet); set != 0) {
    for (uint32_t i = 0; int32_t(i) < int32_t(R32(set + rs::kElementCount)); ++i) {
      const uint32_t entry = R32(set + rs::kElements) + sys::scene_node::kSize * i;
      if (R32(entry + sys::scene_node::kInstanceTable) != 0) sys::instance_detach(c, entry);
      irq_check(c);
    }
    flow::resource_set_unload_entry(c, set, uint8_t(flag), stopwatch);
    s = R32(play::kSessionState);
    W32(s + ss::kResourceSet, 0);
    W32(s + ss::kCameraPath, 0);
  }
  W8(play::kSessionResetIdle, 1);
  video::movie_close_all(c);
  play::session_release(c);
  play::session_init(c);
}
