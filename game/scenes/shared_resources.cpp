// The shared resource set: load (open the descriptor, make the record and its generated mesh,
// fill it), the per-frame refresh and the release.
#include "game/scenes/shared_resources.h"

#include "game/mesh/fixed_generators.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/system/resource_records.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"
#include "runtime/log.h"

namespace {
namespace sd = scenes::shared_descriptor;
namespace mat = mesh::mesh_material;
namespace node = sys::scene_node;

constexpr uint32_t kDescriptor = scenes::kSharedResourceDescriptor;
constexpr uint32_t kOpenMode = 4;

// The mesh's material, 0 without a mesh.
uint32_t mesh_sub(uint32_t mesh) {
  return mesh != 0 ? R32(mesh + mesh::mesh_object::kMaterial) : 0;
}

// The descriptor's fill routine with r3 the descriptor, r4 the value, r5-r8 0. A descriptor
// without one fills nothing (a call to address 0 would end the run).
void fill(Ctx* c, uint32_t value) {
  const uint32_t routine = R32(kDescriptor + sd::kFill);
  if (routine == 0) {
    log_line("scenes", "shared resource descriptor has no fill routine");
    return;
  }
  call<void>(c, routine, kDescriptor, value, 0u, 0u, 0u, 0u);
}

void count_load() { W32(scenes::kSharedResourceCount, R32(scenes::kSharedResourceCount) + 1); }
}  // namespace

GUEST_FN(80013858, 312, scenes::game_shared_resources_load) {
  const int8_t opened = sys::build_resource_path(c, c->r[3], kDescriptor, kOpenMode);
  if (opened == -1 || opened == 0) {
    c->r[3] = uint32_t(int32_t(opened));
    return;
  }
  const uint32_t old = R32(scenes::kSharedResourceRecord);
  if (old != 0) sys::resource_release(c, old, 1);
  const uint32_t rec = sys::resource_alloc_init(c);
  W32(scenes::kSharedResourceRecord, rec);
  if (rec == 0) {
    // The descriptor is open: the load still counts, so that the release closes it. Without a
    // record there is nothing to fill (the refresh and the draw skip a null record).
    log_line("scenes", "no memory for the shared resource record");
    count_load();
    c->r[3] = 0;
    return;
  }
  W32(rec + node::kFlags, (R32(rec + node::kFlags) & ~scenes::kSharedRecordFlagsCleared) |
                              scenes::kSharedRecordFlagsSet);
  sys::resource_record_clear(c, rec);
  const uint32_t mesh = mesh::mesh_generate_b(c, int32_t(R16(kDescriptor + sd::kMeshParamA)),
                                              int32_t(R16(kDescriptor + sd::kMeshParamB)));
  W32(rec + node::kMesh, mesh);
  fill(c, 0);
  if (const uint32_t s = mesh_sub(mesh)) {
    W32(s + mat::kMovieA, R32(kDescriptor + sd::kSubValue));
    W32(s + mat::kQuad, 1);
  }
  count_load();
  c->r[3] = 1;
}

GUEST_FN(80013990, 216, scenes::game_shared_resources_update) {
  const int8_t countdown = RS8(scenes::kSharedResourceCountdown);
  if (countdown > 0) W8(scenes::kSharedResourceCountdown, uint8_t(countdown - 1));
  const uint32_t rec = R32(scenes::kSharedResourceRecord);
  if (rec == 0 || R32(play::kSessionState) == 0 || R32(rec + node::kMesh) == 0) return;
  uint32_t value = R32(scenes::kSharedRefreshLimit);
  const uint32_t bound = R32(kDescriptor + sd::kValueBound);
  if (bound < value) value = bound;
  fill(c, value);
  W32(scenes::kSharedResourceLastValue, value);
  if (const uint32_t s = mesh_sub(R32(rec + node::kMesh))) W32(s + mat::kMovieAFrame, value);
  W8(scenes::kSharedResourceCountdown, uint8_t(scenes::kSharedRefreshFrames));
}

// One close hook per load since the last release, on consecutive descriptors.
GUEST_FN(80013A68, 156, scenes::game_shared_resources_release) {
  const uint32_t count = R32(scenes::kSharedResourceCount);
  for (uint32_t i = 0; i < count; ++i) {
    sys::object_call_hook(c, kDescriptor + i * sd::kSize);
    irq_check(c);
  }
  const uint32_t rec = R32(scenes::kSharedResourceRecord);
  if (rec != 0) {
    sys::resource_release(c, rec, 1);
    W32(scenes::kSharedResourceRecord, 0);
  }
  W32(scenes::kSharedResourceCount, 0);
}
