// Fakes for the play-session hub tests: every gameplay module's init, release and reset hooks,
// the resource loads, and a guest heap, with the hook orders the hubs must keep.
#pragma once
#include <cstdint>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/definitions/deffile.h"
#include "game/definitions/spawner.h"
#include "game/definitions/subdefs.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/impact_marks.h"
#include "game/effects/movie_scene.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_system.h"
#include "game/flow/resource_sets_entry.h"
#include "game/play/session.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/shared_resources.h"
#include "game/system/jobs.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/system/resource_sets.h"
#include "game/text/popups.h"
#include "game/video/movie_manager.h"
#include "sdk/os/os.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace session_fakes {
namespace ss = play::session_state;
namespace rs = sys::resource_set;

// The init hooks in the order of the first session_init (named_slots_init_check left out: it
// runs only when its byte is set).
inline const std::vector<uint32_t> kInitOrder = {
    pools::candidate_list_init,    pools::object_pool_b_init,       pools::named_slots_init,
    defs::subdef_list_build,       pools::object_pool_b_hook_init,  behaviours::object_group_init,
    effects::mesh_props_init,      pools::behaviour_system_init,    defs::spawner_init,
    effects::particle_system_init, effects::particle_emitters_init, pools::spawn_pool_i_init,
    effects::mesh_effect_init};
// The release hooks in the order of session_release.
inline const std::vector<uint32_t> kReleaseOrder = {
    behaviours::object_group_release,  effects::particle_emitters_release,
    effects::particle_system_release,  defs::spawner_reset,
    pools::behaviour_system_release,   effects::mesh_props_release,
    pools::object_pool_b_hook_release, defs::subdef_list_free,
    pools::named_slots_release,        pools::object_pool_b_release,
    pools::candidate_list_release,     pools::spawn_pool_i_release,
    effects::mesh_effect_release};
// The stop and reset hooks in the order of session_reset.
inline const std::vector<uint32_t> kStopOrder = {
    defs::spawner_stop,         effects::particle_emitters_reset, pools::behaviour_system_reset,
    effects::mesh_props_reset,  defs::subdef_list_ready,          pools::spawn_pool_i_stop,
    effects::mesh_effect_reset, effects::impact_marks_reset,      effects::movie_scene_release,
    text::popup_table_clear,    defs::subdef_list_free,           defs::subdef_list_build,
    pools::named_slots_release, pools::named_slots_init};

// The recorded calls restricted to the given addresses, in order.
inline std::vector<uint32_t> calls_in(const std::vector<uint32_t>& addrs) {
  std::vector<uint32_t> out;
  for (uint32_t a : fake_call_order())
    for (uint32_t b : addrs)
      if (a == b) {
        out.push_back(a);
        break;
      }
  return out;
}
// The calls of `sequence` that `calls_in(watched)` can see, in order.
inline std::vector<uint32_t> among(const std::vector<uint32_t>& sequence,
                                   const std::vector<uint32_t>& watched) {
  std::vector<uint32_t> out;
  for (uint32_t a : sequence)
    for (uint32_t b : watched)
      if (a == b) {
        out.push_back(a);
        break;
      }
  return out;
}
inline std::vector<uint32_t> seq(std::initializer_list<uint32_t> l) { return l; }
inline std::vector<uint32_t> operator+(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// kWaitsFaked: the frame waits and the sleeps are fakes too; without it they run on the virtual
// clock, for tests with job threads.
template <bool kWaitsFaked>
class SessionFixture : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    W8(play::kSessionResetIdle, 1);
    put_str(play::kImgSpawnerFileName, "spawn.def");
    put_str(play::kImgSessionResourceName, "session.res");
    put_f32(play::kImgSessionFloatInit, 0.75f);
    put_f32(play::kImgSpecialTimerInit, -2.5f);
  }

  // Every neighbour the hubs call, each answering 0 unless told otherwise.
  Fakes n = [] {
    Fakes f;
    f.add({pools::candidate_list_init,
           pools::object_pool_b_init,
           pools::named_slots_init,
           defs::subdef_list_build,
           pools::object_pool_b_hook_init,
           behaviours::object_group_init,
           effects::mesh_props_init,
           pools::behaviour_system_init,
           defs::spawner_init,
           effects::particle_system_init,
           effects::particle_emitters_init,
           pools::spawn_pool_i_init,
           pools::named_slots_init_check,
           effects::mesh_effect_init,
           behaviours::object_group_release,
           effects::particle_emitters_release,
           effects::particle_system_release,
           defs::spawner_reset,
           pools::behaviour_system_release,
           effects::mesh_props_release,
           pools::object_pool_b_hook_release,
           defs::subdef_list_free,
           pools::named_slots_release,
           pools::object_pool_b_release,
           pools::candidate_list_release,
           pools::spawn_pool_i_release,
           effects::mesh_effect_release,
           scenes::game_shared_resources_release,
           sys::object_call_hook,
           sys::instance_detach,
           flow::resource_set_unload_entry,
           pools::named_slots_hook_empty,
           play::deffile_buffer_free,
           pools::loading_wait_timed,
           video::movie_close_all,
           effects::particle_system_reset,
           defs::spawner_stop,
           effects::particle_emitters_reset,
           pools::behaviour_system_reset,
           effects::mesh_props_reset,
           defs::subdef_list_ready,
           pools::spawn_pool_i_stop,
           effects::mesh_effect_reset,
           effects::impact_marks_reset,
           effects::movie_scene_release,
           text::popup_table_clear,
           pools::object_pool_b_stop,
           pools::object_pool_b_hook_reset,
           behaviours::object_group_reset});
    if constexpr (kWaitsFaked) f.add({sys::wait_idle_frames, os::OSSleepTicks});
    return f;
  }();
  // The session resource loads answer 1 (loaded) unless a test says otherwise.
  Fake load{sys::build_resource_path, [this](Ctx* t) { t->r[3] = load_result; }};
  uint32_t load_result = 1;
  GuestHeap heap;

  uint32_t state() const { return R32(play::kSessionState); }
  // A session brought up by session_init, with the call log cleared afterwards.
  uint32_t start() {
    EXPECT_EQ(play::session_init(&c), 1);
    fake_call_order().clear();
    return state();
  }
  // A resource set at 0x80500000 with `count` entries from 0x80500100 and the owner words
  // given (one per entry), stored in the session.
  static constexpr uint32_t kSet = 0x80500000u, kEntries = 0x80500100u;
  void put_set(const std::vector<uint32_t>& owners) {
    put_u32(kSet + rs::kElementCount, uint32_t(owners.size()));
    put_u32(kSet + rs::kElements, kEntries);
    for (size_t i = 0; i < owners.size(); ++i)
      put_u32(kEntries + sys::scene_node::kSize * uint32_t(i) + sys::scene_node::kInstanceTable,
              owners[i]);
    put_u32(state() + ss::kResourceSet, kSet);
  }
  static uint32_t entry(uint32_t i) { return kEntries + sys::scene_node::kSize * i; }
  std::vector<uint32_t> detached() {
    std::vector<uint32_t> out;
    for (const FakeCall& k : n[sys::instance_detach].calls()) out.push_back(k.arg(0));
    return out;
  }
};
using SessionTest = SessionFixture<true>;
}  // namespace session_fakes
