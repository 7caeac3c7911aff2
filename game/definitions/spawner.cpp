// The definition-driven spawner (0x8001DEF0-0x8001FCDB): its state record with 250 instance
// slots, the texture definitions and their kind lists read from the spawner's definition file,
// the choice of a slot, the two spawn entries, the per-frame count-down, fade and expiry, and
// the stop and teardown.
#include "game/definitions/spawner.h"

#include <bit>
#include <string>

#include "game/definitions/spawner_camera.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/mesh_tables.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

using namespace defs;

namespace {
namespace S = defs::spawner_state;
namespace I = defs::spawner_instance;
namespace N = sys::scene_node;
namespace MR = sys::media_record;
namespace FH = sys::file_handle;
namespace V = flow::view_record;

// Runs a fixed pool of short-lived instances, each slot pairing a permanent scene node with a mesh
// borrowed from one of two tables. Names become definition indices through a registry, and
// per-kind lists hold indices for random picks. A spawn takes a slot, places its node, fills the
// record and attaches the node to an instance table; expiry, stop, takeover or teardown gives the
// mesh back. The parts share one state record behind kSpawnerStatePtr, so spawner_init has to come
// first. The update and stop see a slot as idle by its zero time left, the slot search by its free
// state, so both must change together.
uint32_t slot_at(uint32_t s, int32_t i) { return R32(s + S::kSlots + 4 * uint32_t(i)); }
// Gives the address of a kind's word, not its content, so callers can read and write through it:
// kind 3 is 12 bytes into the field.
uint32_t list_word(uint32_t s, uint32_t field, int32_t kind) {
  return s + field + 4 * uint32_t(kind);
}
// The state alone tells which table lent the mesh, and any state but the texture kind selects the
// second one. Ask before make_free changes the state.
uint32_t mesh_table_for(uint32_t s, int32_t state) {
  return R32(s + (state == I::kTextureKind ? S::kMeshTable : S::kMeshTableB));
}

// An unsigned integer made a float the way the game does: the double 2^52 + v minus the image's
// 2^52, rounded to single.
float image_u32_float(uint32_t v) {
  const double biased = std::bit_cast<double>((uint64_t(0x43300000u) << 32) | v);
  return float(biased - RF64(kImgSpawnerU32Bias));
}

// The random factor of a spawn's scale: base + (rand & 0x7FFF) x step.
float random_factor(Ctx* c) {
  const uint32_t r = uint32_t(crt::rand(c)) & 0x7FFF;
  // The draw is 0 to 32767, so the factor starts exactly at the base. The same base constant sets
  // where the fade in spawner_update begins; changing it moves both.
  return sgl_add(K(kImgSpawnerFraction), sgl_mul(image_u32_float(r), K(kImgSpawnerRandomStep)));
}

// A slot that holds nothing live: free, no mesh, no owner, the zero time left.
void make_free(uint32_t slot) {
  // Only the record is reset here. The mesh must already be back in its table, since its pointer
  // is dropped, and the scene node stays with the slot for the next spawn.
  W32(slot + I::kState, uint32_t(I::kFree));
  W32(R32(slot + I::kResource) + N::kMesh, 0);
  W32(slot + I::kOwner, 0);
  WF32(slot + I::kTimeLeft, K(kImgSpawnerZero));
}

// Ends the live instance of a slot: out of its owner's list, out of its instance table, its mesh
// back to the table it came from (a failed release is reported with `report`).
void end_instance(Ctx* c, uint32_t s, uint32_t slot, uint32_t report) {
  // The order matters: unlinking depends on the owner, and the release on the state and the mesh
  // pointer, which make_free clears at the end.
  const uint32_t res = R32(slot + I::kResource);
  if (R32(slot + I::kOwner) != 0) sys::object_unlink_from_owner(c, res);
  if (R32(res + N::kInstanceTable) != 0) sys::instance_detach(c, res);
  const int32_t state = int32_t(R32(slot + I::kState));
  const uint32_t ok =
      uint32_t(mesh::mesh_release(c, mesh_table_for(s, state), R32(res + N::kMesh)));
  // Only the low byte of the result counts. A failed release is reported, but the slot is still
  // freed.
  if ((ok & 0xFF) != 1) sys::debug_print_alt(c, report);
  make_free(slot);
}

// The file name for the host log.
std::string guest_name(uint32_t a) {
  std::string s;
  // The limit of 256 characters ends the copy even if the name has no terminator.
  for (uint32_t i = 0; i < 256; ++i) {
    const uint8_t ch = R8(a + i);
    if (ch == 0) break;
    s += char(ch);
  }
  return s;
}

// Reads the next token into `buffer` (kSpawnerTokenSize bytes) through file_read_token with the
// game's token format. A token the buffer cannot hold is cut to its first kSpawnerTokenMax
// characters here instead, with a log line, and the cursor moves past all of it, so that no
// token of the file writes beyond its buffer. At the end of the text (only white space left, or
// a NUL) the token is empty and the cursor goes to the end, so that every read makes progress.
void read_token(Ctx* c, uint32_t file, uint32_t buffer, uint32_t name) {
  // Emptied first, so that the early returns below leave an empty token and not the previous one.
  W8(buffer, 0);
  const uint32_t start = R32(file + FH::kData), end = start + R32(file + FH::kLoadedSize);
  const uint32_t at = R32(file + FH::kCursor);
  if (start == 0 || at < start || at >= end) return;
  uint32_t cur = at;
  while (cur < end && crt_is_space(R8(cur))) ++cur;
  uint32_t stop = cur;
  while (stop < end && R8(stop) != 0 && !crt_is_space(R8(stop))) ++stop;
  // White space alone, or a NUL, is the end of the text. Moving the cursor to the end lets the
  // parser's loop finish.
  if (stop == cur) {
    W32(file + FH::kCursor, end);
    return;
  }
  if (stop - cur > kSpawnerTokenMax) {
    log_line("spawner", "%s: token of %u characters cut to %u", guest_name(name).c_str(),
             stop - cur, kSpawnerTokenMax);
    for (uint32_t i = 0; i < kSpawnerTokenMax; ++i) W8(buffer + i, R8(cur + i));
    W8(buffer + kSpawnerTokenMax, 0);
    // A NUL right after the long token also ends the text; otherwise the cursor stops just behind
    // the token and the next read goes on from there.
    W32(file + FH::kCursor, (stop < end && R8(stop) == 0) ? end : stop);
    return;
  }
  sys::file_read_token(c, file, kSpawnerTokenFormat, buffer);
  // If the read did not advance the cursor, the rest is given up, as the parser would otherwise
  // loop on the same place.
  if (R32(file + FH::kCursor) <= at) W32(file + FH::kCursor, end);
}

bool token_is(Ctx* c, uint32_t token, uint32_t keyword) {
  return crt::strcmp(c, token, keyword) == 0;
}

// A value token is a number when it starts with a digit, '+' or '.'.
bool is_number(uint8_t ch) { return (ch >= '0' && ch <= '9') || ch == '+' || ch == '.'; }
}  // namespace

// Result: 1 ready, 0 when an allocation failed and everything was taken down again, -1 when a
// state record already exists, which is then left as it is.
GUEST_FN(8001DEF0, 648, defs::spawner_init) {
  const uint32_t file_name = c->r[3];
  if (R32(kSpawnerStatePtr) != 0) {
    sys::debug_print_alt(c, kSpawnerExistsText);
    c->r[3] = uint32_t(-1);
    return;
  }
  // spawner_reset can take down a half-built record because it skips fields that are still 0. It
  // runs before the result is set, and does nothing when the record itself could not be allocated.
  auto fail = [&] {
    spawner_reset(c);
    c->r[3] = 0;
  };
  const uint32_t s = sys::mem_alloc(c, S::kSize, S::kHeapCategory);
  // Published before it is filled: both the teardown on failure and spawner_define find the record
  // through this pointer.
  W32(kSpawnerStatePtr, s);
  if (s == 0) return fail();
  // The teardown relies on these zeros to tell what has not been created yet.
  crt::memset(c, s, 0, S::kSize);

  W32(s + S::kDefinitions, sys::mem_alloc(c, 4 * uint32_t(S::kFirstCapacity), S::kHeapCategory));
  W32(s + S::kRegistry, sys::name_registry_create(c, uint32_t(S::kRegistryCapacity), 0u));
  W32(s + S::kMeshTable, mesh::mesh_table_create(c, S::kMeshSlots, 0, 0, 0));
  W32(s + S::kMeshTableB, mesh::mesh_table_create(c, S::kMeshSlotsB, 1, 0, 0));
  if (R32(s + S::kDefinitions) == 0 || R32(s + S::kRegistry) == 0 || R32(s + S::kMeshTable) == 0 ||
      R32(s + S::kMeshTableB) == 0)
    return fail();
  W32(s + S::kCount, 0);
  W32(s + S::kCapacity, uint32_t(S::kFirstCapacity));

  for (int32_t i = 0; i < S::kSlotCount; ++i, irq_check(c)) {
    uint32_t slot = sys::mem_alloc(c, I::kSize, S::kHeapCategory);
    if (slot != 0) {
      crt::memset(c, slot, 0, I::kSize);
      W32(slot + I::kState, uint32_t(I::kFree));
      const uint32_t res = sys::resource_alloc_init(c);
      W32(slot + I::kResource, res);
      if (res == 0) {
        sys::mem_free(c, slot, S::kHeapCategory);
        // A slot without a node counts as no slot, so the one test below covers both failures.
        slot = 0;
      }
    }
    W32(s + S::kSlots + 4 * uint32_t(i), slot);
    if (slot == 0) return fail();
  }

  for (int32_t k = 0; k < S::kKinds; ++k) {
    const uint32_t bytes = 4 * uint32_t(S::kFirstListCapacity);
    // Stored in the record at once, so that a later failure frees it too.
    W32(list_word(s, S::kListIndices, k), sys::mem_alloc(c, bytes, S::kHeapCategory));
    if (R32(list_word(s, S::kListIndices, k)) == 0) return fail();
    W32(list_word(s, S::kListValues, k), sys::mem_alloc(c, bytes, S::kHeapCategory));
    if (R32(list_word(s, S::kListValues, k)) == 0) return fail();
    W32(list_word(s, S::kListCounts, k), 0);
    W32(list_word(s, S::kListCapacities, k), uint32_t(S::kFirstListCapacity));
  }

  // The search starts one after the last slot, so the first spawn looks at slot 1.
  W32(s + S::kLastSlot, 0);
  // Comes last because defining a name needs the registry, the array and the kind lists. A missing
  // file does not fail the start: the spawner is then ready with no definitions.
  spawner_parse_definitions(c, file_name, s);
  c->r[3] = 1;
}

// Ends the live instances but keeps the slots, definitions and tables, so spawning can go on
// afterwards. Returns 1, or 0 without a state record.
GUEST_FN(8001E178, 288, defs::spawner_stop) {
  const uint32_t s = R32(kSpawnerStatePtr);
  if (s == 0) {
    c->r[3] = 0;
    return;
  }
  const float zero = K(kImgSpawnerZero);
  for (int32_t i = 0; i < S::kSlotCount; ++i, irq_check(c)) {
    const uint32_t slot = slot_at(s, i);
    // An exact comparison works because make_free stores this same constant.
    if (RF32(slot + I::kTimeLeft) == zero) continue;
    end_instance(c, s, slot, kSpawnerStopReleaseText);
  }
  c->r[3] = 1;
}

// Each live slot: the time left counts down by the image's step; an instance whose time is up
// ends (as a stop ends it); the others follow their owner (world = local x owner), are tested
// against the main camera's view (one outside is skipped by the drawing pass), fade over the
// last part of their life and, for resource-record instances, show the frame their elapsed time
// has reached.
GUEST_FN(8001E298, 1276, defs::spawner_update) {
  const uint32_t s = R32(kSpawnerStatePtr);
  if (s == 0) return;
  const float zero = K(kImgSpawnerZero);
  const uint32_t cam = math::kMainCamera;
  for (int32_t i = 0; i < S::kSlotCount; ++i, irq_check(c)) {
    const uint32_t slot = slot_at(s, i);
    float left = RF32(slot + I::kTimeLeft);
    if (left == zero) continue;
    const uint32_t res = R32(slot + I::kResource);
    const uint32_t mesh = R32(res + N::kMesh);
    const int32_t state = int32_t(R32(slot + I::kState));
    // Time left without a mesh or in the free state is not a live instance. There is no mesh to
    // look after here, so the record is only brought back to idle.
    if (mesh == 0 || state == I::kFree) {
      make_free(slot);
      continue;
    }
    const float step = K(kImgSpawnerStep);
    left = sgl_sub(left, step);
    WF32(slot + I::kTimeLeft, left);
    // Covers stepping past zero as well as onto it: with a step of 1, a time of 0.5 becomes -0.5
    // and ends now. Left negative, it would pass the zero test above as live.
    if (!(left > zero)) {
      end_instance(c, s, slot, kSpawnerExpireReleaseText);
      continue;
    }

    const uint32_t owner = R32(slot + I::kOwner);
    // The local matrix was taken relative to the owner at the spawn, so multiplying by the owner's
    // present matrix moves and turns the instance with it. Without an owner the node keeps its
    // placement.
    if (owner != 0) math::mtx44_multiply(c, res + N::kMatrix, slot + I::kLocal, owner + N::kMatrix);
    const uint32_t outside = flow::view_volume_test(
        c, res + N::kWorldPosition, 0u, cam + V::kViewMatrix,
        RF32(mesh + mesh::mesh_object::kRadius), RF32(cam + V::kDepthLower),
        RF32(cam + V::kDepthUpper), RF32(kSpawnViewSlopeX), RF32(cam + V::kSlopeY));
    const uint32_t flags = R32(res + N::kFlags);
    const uint32_t skipped = N::kFlagSkipped;
    // Only this one bit changes, and it is cleared again when the instance comes back into view.
    // Time and fade go on for a skipped instance.
    W32(res + N::kFlags, (outside & 0xFF) ? (flags | skipped) : (flags & ~skipped));

    const float lifetime = RF32(slot + I::kLifetime);
    if (left < sgl_mul(lifetime, K(kImgSpawnerFraction))) {
      const float share = sgl_div(left, lifetime);
      // The level is worked out from the brightness at the spawn, not from the faded one, so the
      // fade does not compound. With brightness 200, lifetime 60 and 15 left, the share is 0.25
      // and the level 50 times the fade scale.
      const float level = sgl_mul(sgl_mul(image_u32_float(R8(slot + I::kSpawnBrightness)), share),
                                  K(kImgSpawnerFadeScale));
      int32_t next = fctiwz(c, level);
      next = next < 0 ? 0 : (next > 255 ? 255 : next);
      // Only a drop of more than 2 reaches the mesh: from 100, a level of 98 is passed over and 97
      // is set. A higher level is ignored.
      if (int32_t(R8(slot + I::kBrightness)) - next > 2) {
        mesh::mesh_set_brightness(c, mesh, uint8_t(next), 1);
        W8(slot + I::kBrightness, uint8_t(next));
      }
    }

    if (state != I::kTextureKind) {
      const uint32_t rec = sys::kFrameAnimationTable + MR::kSize * R32(slot + I::kIndex);
      const float elapsed = sgl_add(RF32(slot + I::kElapsed), step);
      WF32(slot + I::kElapsed, elapsed);
      // Truncated to whole frames: 0.25 elapsed at 0.1 per frame is frame 2.
      int32_t frame = fctiwz(c, sgl_div(elapsed, RF32(rec + MR::kFrameTime)));
      const int32_t last = int32_t(R32(rec + MR::kFrameCount)) - 1;
      // An instance that outlives its frames holds the last one. With a frame count of 0 the last
      // index is -1, and the next step turns that into 0.
      frame = frame > last ? last : frame;
      frame = frame < 0 ? 0 : frame;
      // The frame is only passed on when it changes, so the spawn has to show frame 0 itself.
      if (uint32_t(frame) != R32(slot + I::kFrame)) {
        W32(slot + I::kFrame, uint32_t(frame));
        const uint32_t hook = R32(rec + MR::kShowFrame);
        if (hook != 0) call(c, hook, rec, uint32_t(frame), 0u, 0u, 0u, 0u);
        sys::movie_texture_release_if_set(c, mesh, rec, uint32_t(frame), 0);
      }
    }
  }
}

// The slots' meshes go back to their tables before the tables are destroyed, and each slot's
// scene node leaves its owner's list and is freed (resource_release leaves the node to its
// owner).
GUEST_FN(8001E794, 576, defs::spawner_reset) {
  const uint32_t s = R32(kSpawnerStatePtr);
  if (s == 0) return;
  const uint32_t defs_array = R32(s + S::kDefinitions);
  if (defs_array != 0) {
    const int32_t n = int32_t(R32(s + S::kCount));
    for (int32_t i = 0; i < n; ++i, irq_check(c)) {
      const int32_t handle = int32_t(R32(defs_array + 4 * uint32_t(i)));
      // Each array entry holds one texture reference, so it is released once per entry, before the
      // array goes.
      if (handle != 0) draw2d::texture_release(c, handle);
    }
    sys::mem_free(c, defs_array, S::kHeapCategory);
    W32(s + S::kDefinitions, 0);
  }
  if (R32(s + S::kRegistry) != 0) {
    sys::name_registry_destroy(c, R32(s + S::kRegistry));
    W32(s + S::kRegistry, 0);
  }
  for (int32_t i = 0; i < S::kSlotCount; ++i, irq_check(c)) {
    const uint32_t slot = slot_at(s, i);
    // After a failed start the slots from the failing one onward are still 0.
    if (slot == 0) continue;
    const uint32_t res = R32(slot + I::kResource);
    if (res != 0) {
      if (R32(slot + I::kOwner) != 0) sys::object_unlink_from_owner(c, res);
      const uint32_t mesh = R32(res + N::kMesh);
      // Read while the state is intact, since it picks the table. A table that was never created
      // is 0, and the release is then skipped.
      const uint32_t table = mesh_table_for(s, int32_t(R32(slot + I::kState)));
      if (mesh != 0 && table != 0) mesh::mesh_release(c, table, mesh);
      // Cleared before resource_release gets the node, because the mesh has gone back to its
      // table.
      W32(res + N::kMesh, 0);
      sys::resource_release(c, res, 0);
      // The node is freed under its own heap category, not the spawner's.
      sys::mem_free(c, res, N::kHeapCategory);
    }
    sys::mem_free(c, slot, S::kHeapCategory);
    W32(s + S::kSlots + 4 * uint32_t(i), 0);
  }
  for (uint32_t field : {S::kMeshTable, S::kMeshTableB}) {
    if (R32(s + field) != 0) {
      mesh::mesh_table_destroy(c, R32(s + field));
      W32(s + field, 0);
    }
  }
  for (int32_t k = 0; k < S::kKinds; ++k) {
    for (uint32_t field : {S::kListIndices, S::kListValues}) {
      const uint32_t a = R32(list_word(s, field, k));
      if (a != 0) sys::mem_free(c, a, S::kHeapCategory);
    }
  }
  sys::mem_free(c, s, S::kHeapCategory);
  // Cleared last, after which spawner_init accepts a new start.
  W32(kSpawnerStatePtr, 0);
}

namespace {
// spawner_spawn's work; its result (1 started, 0 refused), whatever the calls left in r3.
int32_t spawn_body(Ctx* c) {
  const int32_t kind = int32_t(c->r[3]);
  const uint32_t name = c->r[4], position = c->r[5], direction = c->r[6], second = c->r[7];
  const uint32_t owner = c->r[8], flags = c->r[10];
  const uint8_t brightness = uint8_t(c->r[9]);
  // Registers r3 to r10 hold the first eight integer arguments; this is the ninth, read from the
  // caller's stack.
  const uint8_t priority = uint8_t(R32(c->r[1] + 8));
  const float size = float(c->f[1][0]);
  float scale = float(c->f[2][0]), lifetime = float(c->f[3][0]);
  const uint32_t s = R32(kSpawnerStatePtr);
  if (s == 0 || kind == I::kRefusedKind) return 0;
  const float zero = K(kImgSpawnerZero);

  int32_t index;
  int32_t texture = 0;
  uint32_t rec = 0, slot;
  if (kind == I::kTextureKind) {
    // A texture has no length of its own, so it needs a lifetime above zero. The other kinds can
    // take theirs from the record. Written as a negation, the test refuses a NaN too.
    if (!(lifetime > zero)) return 0;
    // A name this makes a definition for is entered in the registry with its index, so that
    // the next spawn of it finds that definition instead of adding one (and a texture
    // reference) per spawn.
    const uint32_t before = R32(s + S::kCount);
    // With no kind given, a definition made here joins no kind list, so this call does not add it
    // to the random picks of spawner_spawn_alt.
    index = spawner_define(c, name, S::kNoKind, K(kImgSpawnerDefaultValue));
    if (index == -1) return 0;
    if (R32(s + S::kCount) != before)
      sys::name_registry_add(c, R32(s + S::kRegistry), name, uint32_t(index));
    texture = int32_t(R32(R32(s + S::kDefinitions) + 4 * uint32_t(index)));
    const uint32_t height = draw2d::texture_height(c, texture);
    const uint32_t width = draw2d::texture_width(c, texture);
    slot = spawner_take_slot(c, width, height, 0u, priority, size);
  } else {
    index = sys::file_name_resolve(c, name);
    // Checked before the index is used to address the frame animation table.
    if (index < 0 || index >= int32_t(sys::kFrameAnimationCount)) return 0;
    rec = sys::kFrameAnimationTable + MR::kSize * uint32_t(index);
    if (!(lifetime > zero))
      lifetime = sgl_mul(image_u32_float(R32(rec + MR::kFrameCount)), RF32(rec + MR::kFrameTime));
    // The record's +8 and +10 in that order.
    slot = spawner_take_slot(c, R16(rec + MR::kHeight), R16(rec + MR::kWidth), 1u, priority, size);
  }
  // Last point of refusal. The slot now holds a mesh, and nothing below returns early, so it is
  // sure to become a live record.
  if (slot == 0) return 0;

  // Zero asks for the kind's own default; the random factor is applied to either.
  if (scale == zero)
    scale = RF32(kind == I::kTextureKind ? kImgSpawnerTextureScale : kImgSpawnerRecordScale);
  scale = sgl_mul(scale, random_factor(c));
  spawner_place_instance(c, slot, position, direction, second, owner, scale);

  const uint32_t res = R32(slot + I::kResource);
  const uint32_t mesh = R32(res + N::kMesh);
  if (kind == I::kTextureKind) {
    mesh::mesh_set_texture(c, mesh, texture);
  } else {
    // Shows frame 0 at once, in the same order as the update does: first the record's hook, then
    // the mesh texture.
    const uint32_t hook = R32(rec + MR::kShowFrame);
    if (hook != 0) call(c, hook, rec, 0u, 0u, 0u, 0u, 0u);
    sys::movie_texture_release_if_set(c, mesh, rec, 0u, 0);
    W32(slot + I::kFrame, 0);
    WF32(slot + I::kElapsed, zero);
  }

  // The kind is kept as the state, which later decides the mesh's table, whether frames advance
  // and whether the slot may be taken over.
  W32(slot + I::kState, uint32_t(kind));
  W32(slot + I::kIndex, uint32_t(index));
  WF32(slot + I::kLifetime, lifetime);
  // From here the update and stop treat the slot as live.
  WF32(slot + I::kTimeLeft, lifetime);
  W32(slot + I::kOwner, owner);
  W8(slot + I::kBrightness, brightness);
  // Two copies: the one above follows the fade, this one stays as its starting level.
  W8(slot + I::kSpawnBrightness, brightness);
  W8(slot + I::kPriority, priority);

  mesh::mesh_set_rgba(c, mesh, 0xFFFFFFFFu);
  if (brightness != I::kFullBrightness) mesh::mesh_set_brightness(c, mesh, brightness, 1);

  const uint32_t mflags = mesh + mesh::mesh_object::kFlags;
  W32(mflags, R32(mflags) | kMeshFlagLive);
  if (!(flags & kSpawnFlagAdditive)) {
    sys::instance_attach(c, R32(kPlayInstanceTableC), res);
  } else {
    // Additive instances lose the blend flag and go into the other instance table; the two choices
    // belong together.
    W32(mflags, (R32(mflags) | kMeshFlagAdditive) & ~kMeshFlagBlend);
    sys::instance_attach(c, R32(kPlayInstanceTableD), res);
  }
  if (flags & kSpawnFlagMark) W32(mflags, R32(mflags) | kMeshFlagMarked);
  return 1;
}
}  // namespace

GUEST_FN(8001E9D4, 992, defs::spawner_spawn) { c->r[3] = uint32_t(spawn_body(c)); }

namespace {
// spawner_spawn_alt's work; its result.
int32_t spawn_alt_body(Ctx* c) {
  const int32_t list = int32_t(c->r[3]);
  const uint32_t position = c->r[4], direction = c->r[5], second = c->r[6], owner = c->r[7];
  const uint8_t brightness = uint8_t(c->r[8]);
  float size = float(c->f[1][0]), scale = float(c->f[2][0]);
  const float lifetime = float(c->f[3][0]);
  const uint32_t s = R32(kSpawnerStatePtr);
  // A negative list number is refused like one of 5 or more.
  if (s == 0 || list < 0 || list >= S::kKinds) return 0;
  const float zero = K(kImgSpawnerZero);
  const int32_t count = int32_t(R32(list_word(s, S::kListCounts, list)));
  // Refusing an empty list also keeps the modulo below from dividing by zero.
  if (!(lifetime > zero) || count <= 0) return 0;

  // The mask keeps the draw from being negative: 10 with a count of 4 picks entry 2.
  const int32_t j = (crt::rand(c) & 0x7FFF) % count;
  const int32_t index = int32_t(R32(R32(list_word(s, S::kListIndices, list)) + 4 * uint32_t(j)));
  // The list value multiplies the caller's size. It is read with the same j as the index because
  // the two arrays run in parallel.
  size = sgl_mul(size, RF32(R32(list_word(s, S::kListValues, list)) + 4 * uint32_t(j)));
  const int32_t texture = int32_t(R32(R32(s + S::kDefinitions) + 4 * uint32_t(index)));
  const uint32_t height = draw2d::texture_height(c, texture);
  const uint32_t width = draw2d::texture_width(c, texture);
  const uint32_t slot = spawner_take_slot(c, width, height, 0u, I::kAltPriority, size);
  if (slot == 0) return 0;

  if (scale == zero) scale = K(kImgSpawnerTextureScale);
  scale = sgl_mul(scale, random_factor(c));
  spawner_place_instance(c, slot, position, direction, second, owner, scale);
  const uint32_t res = R32(slot + I::kResource);
  const uint32_t mesh = R32(res + N::kMesh);
  mesh::mesh_set_texture(c, mesh, texture);

  // Instances of any list count as texture instances; the list number is not stored in the slot.
  W32(slot + I::kState, uint32_t(I::kTextureKind));
  W32(slot + I::kIndex, uint32_t(index));
  WF32(slot + I::kLifetime, lifetime);
  WF32(slot + I::kTimeLeft, lifetime);
  W32(slot + I::kOwner, owner);
  W8(slot + I::kBrightness, brightness);
  W8(slot + I::kSpawnBrightness, brightness);
  W8(slot + I::kPriority, I::kAltPriority);
  const uint32_t mflags = mesh + mesh::mesh_object::kFlags;
  W32(mflags, R32(mflags) | kMeshFlagLive);

  // Lists 0 to 2 get this grey. Lists 3 and 4 draw one of three greens or blues, which costs a
  // further random number.
  uint32_t colour = 0xFFBFBFBFu;
  if (list == 3 || list == 4) {
    static constexpr uint32_t kGreens[3] = {0xFF1FFF1Fu, 0xFF0FDF0Fu, 0xFF07BF1Fu};
    static constexpr uint32_t kBlues[3] = {0xFF1F3FFFu, 0xFF071FDFu, 0xFF060FBFu};
    const int32_t pick = (crt::rand(c) & 0x7FFF) % 3;
    colour = list == 3 ? kGreens[pick] : kBlues[pick];
  }
  mesh::mesh_set_rgba(c, mesh, colour);
  if (brightness != I::kFullBrightness) mesh::mesh_set_brightness(c, mesh, brightness, 1);
  // Here the list number selects the additive table; there is no flags argument as in
  // spawner_spawn.
  if (list == 2) {
    W32(mflags, (R32(mflags) | kMeshFlagAdditive) & ~kMeshFlagBlend);
    sys::instance_attach(c, R32(kPlayInstanceTableD), res);
  } else {
    sys::instance_attach(c, R32(kPlayInstanceTableC), res);
  }
  return 1;
}
}  // namespace

GUEST_FN(8001EDB4, 976, defs::spawner_spawn_alt) { c->r[3] = uint32_t(spawn_alt_body(c)); }

// The file's entries are `kind-keyword name [value]` (a `*` token) or `word name` (kind 5); the
// gate keywords open blocks read or skipped by the settings word kSpawnerGate.
GUEST_FN(8001F184, 1140, defs::spawner_parse_definitions) {
  const uint32_t name = c->r[3];
  const uint32_t file = sys::file_load(c, name, kSpawnerFileMode);
  if (file == 0) {
    sys::debug_print_alt(c, kSpawnerFileMissingText, name);
    return;
  }
  if (const std::string empty = sys::file_text_empty(file); !empty.empty())
    log_line("spawner", "%s: the definition file %s: nothing is defined", guest_name(name).c_str(),
             empty.c_str());
  GuestFrame frame(c, 2 * kSpawnerTokenSize);
  // `token` is read one ahead and `entry` keeps the name, so the name survives the look at a
  // possible value.
  const uint32_t token = frame.at(0), entry = frame.at(kSpawnerTokenSize);
  auto next = [&](uint32_t buffer) { read_token(c, file, buffer, name); };
  // Stops with the end keyword still in `token`, or at the end of the file. The caller's next read
  // steps over it.
  auto skip_block = [&] {
    while (sys::file_at_end(c, file) == 0 && !token_is(c, token, kSpawnerKeyGateEnd)) {
      next(token);
      irq_check(c);
    }
  };
  static constexpr struct {
    uint32_t keyword;
    int32_t kind;
  } kKinds[] = {{kSpawnerKeyKind1, 1},
                {kSpawnerKeyKind0, 0},
                {kSpawnerKeyKind2, 2},
                {kSpawnerKeyKind3, 3},
                {kSpawnerKeyKind4, 4}};

  next(token);
  while (sys::file_at_end(c, file) == 0) {
    irq_check(c);
    int32_t kind = S::kNoKind;
    float value = K(kImgSpawnerDefaultValue);
    // Without a `*` the first word is dropped and the second is the name, defined with no kind and
    // the default value.
    if (R8(token) != '*') {
      next(entry);
      next(token);
    } else if (token_is(c, token, kSpawnerKeyGateSet)) {
      // This block is skipped from 1 upward and the other at 0 or below, so for a given setting
      // exactly one of the two is read.
      if (int32_t(R32(kSpawnerGate)) >= 1) skip_block();
      next(token);
      continue;
    } else if (token_is(c, token, kSpawnerKeyGateClear)) {
      if (int32_t(R32(kSpawnerGate)) <= 0) skip_block();
      next(token);
      // When the block is not skipped, its entries go through the normal loop and its end keyword
      // is dropped by the branch below.
      continue;
    } else if (token_is(c, token, kSpawnerKeyGateEnd)) {
      next(token);
      continue;
    } else if (token_is(c, token, kSpawnerKeyResolve)) {
      next(token);
      sys::file_name_resolve(c, token);
      next(token);
      continue;
    } else {
      bool known = false;
      for (const auto& k : kKinds) {
        if (token_is(c, token, k.keyword)) {
          kind = k.kind;
          known = true;
          break;
        }
      }
      // An unknown keyword is reported, but its name and value are still read, so the following
      // entries stay in step. The name is then defined without a kind.
      if (!known) {
        sys::debug_print_alt(c, kSpawnerUnknownKeyText, token);
        log_line("spawner", "%s: unknown keyword %s", guest_name(name).c_str(),
                 guest_name(token).c_str());
      }
      next(entry);
      next(token);
      // The value is optional. A token that is no number stays in `token` and begins the next
      // entry, and the value keeps its default.
      if (is_number(R8(token))) {
        value = float(crt::string_to_double(c, token));
        next(token);
      }
    }
    // A name that fails is reported and the parsing goes on with the next entry.
    if (spawner_define(c, entry, kind, value) == -1) {
      sys::debug_print_alt(c, kSpawnerDefineFailText, entry);
      log_line("spawner", "%s: %s is not defined", guest_name(name).c_str(),
               guest_name(entry).c_str());
    }
  }
  sys::file_close(c, file);
}

GUEST_FN(8001F5F8, 388, defs::spawner_define) {
  const uint32_t name = c->r[3];
  const int32_t kind = int32_t(c->r[4]);
  const float value = float(c->f[1][0]);
  const uint32_t s = R32(kSpawnerStatePtr);
  // Set early for the return without a state record; each later exit writes its own result.
  c->r[3] = uint32_t(-1);
  if (s == 0) return;
  GuestFrame frame(c, 8);
  const uint32_t found = frame.at(0);
  // A known name returns its stored index, and the kind and value given now are ignored. The
  // stored number can be -1 from a failed load, so that texture is not tried again.
  if (sys::name_registry_find(c, R32(s + S::kRegistry), name, found) & 0xFF) {
    c->r[3] = R32(found);
    return;
  }
  const int32_t texture = draw2d::texture_load(c, name, 0, 0, -1);
  if (texture == 0) {
    // Only failures are entered here. spawn_body enters the names for which it makes a definition.
    sys::name_registry_add(c, R32(s + S::kRegistry), name, uint32_t(-1));
    c->r[3] = uint32_t(-1);
    return;
  }
  const int32_t index = int32_t(R32(s + S::kCount));
  const int32_t capacity = int32_t(R32(s + S::kCapacity));
  if (index == capacity) {
    // Eight bytes per old entry is double the room at four bytes each: 16 entries become 32 in 128
    // bytes. The old array stays in use until the new one is filled, so a failure loses no
    // definition.
    const uint32_t grown = sys::mem_alloc(c, 8 * uint32_t(capacity), S::kHeapCategory);
    if (grown == 0) {
      // The reference just taken would belong to no definition: given back.
      draw2d::texture_release(c, texture);
      sys::debug_print_alt(c, kSpawnerGrowFailText);
      c->r[3] = uint32_t(-1);
      return;
    }
    const uint32_t old = R32(s + S::kDefinitions);
    sys::memcpy_flush(c, grown, old, 4 * uint32_t(capacity));
    sys::mem_free(c, old, S::kHeapCategory);
    W32(s + S::kDefinitions, grown);
    W32(s + S::kCapacity, uint32_t(2 * capacity));
  }
  W32(R32(s + S::kDefinitions) + 4 * uint32_t(index), uint32_t(texture));
  W32(s + S::kCount, uint32_t(index + 1));
  // If the list cannot take it, the definition still stands and its index is returned; it is just
  // not available for random picks.
  if (kind != S::kNoKind) spawner_kind_list_add(c, index, kind, value);
  // Written after the call above, which leaves its own result in r3.
  c->r[3] = uint32_t(index);
}

namespace {
// spawner_kind_list_add's work; its result.
int32_t kind_list_add_body(Ctx* c) {
  const int32_t index = int32_t(c->r[3]), kind = int32_t(c->r[4]);
  const float value = float(c->f[1][0]);
  const uint32_t s = R32(kSpawnerStatePtr);
  if (s == 0 || kind < 0 || kind >= S::kKinds) return 0;
  const uint32_t count_at = list_word(s, S::kListCounts, kind);
  const uint32_t cap_at = list_word(s, S::kListCapacities, kind);
  const uint32_t idx_at = list_word(s, S::kListIndices, kind);
  const uint32_t val_at = list_word(s, S::kListValues, kind);
  const int32_t count = int32_t(R32(count_at)), capacity = int32_t(R32(cap_at));
  if (count == capacity) {
    const uint32_t bytes = 8 * uint32_t(capacity);
    const uint32_t indices = sys::mem_alloc(c, bytes, S::kHeapCategory);
    if (indices == 0) return 0;
    // Both arrays are allocated before either is replaced, so a failure leaves the list as it was
    // and the two at equal length.
    const uint32_t values = sys::mem_alloc(c, bytes, S::kHeapCategory);
    if (values == 0) {
      sys::mem_free(c, indices, S::kHeapCategory);
      return 0;
    }
    sys::memcpy_flush(c, indices, R32(idx_at), 4 * uint32_t(capacity));
    sys::memcpy_flush(c, values, R32(val_at), 4 * uint32_t(capacity));
    sys::mem_free(c, R32(idx_at), S::kHeapCategory);
    sys::mem_free(c, R32(val_at), S::kHeapCategory);
    W32(idx_at, indices);
    W32(val_at, values);
    W32(cap_at, uint32_t(2 * capacity));
  }
  // Index and value go to the same position, which spawn_alt_body depends on, and the count rises
  // only after both are stored.
  W32(R32(idx_at) + 4 * uint32_t(count), uint32_t(index));
  WF32(R32(val_at) + 4 * uint32_t(count), value);
  W32(count_at, uint32_t(count + 1));
  return 1;
}
}  // namespace

GUEST_FN(8001F77C, 360, defs::spawner_kind_list_add) { c->r[3] = uint32_t(kind_list_add_body(c)); }

// A slot taken over loses its old instance whole: out of its owner's list and its instance
// table, its mesh back to its table (so the tables never run out of handed-out meshes).
namespace {
// spawner_take_slot's work: the slot, or 0.
uint32_t take_slot_body(Ctx* c) {
  const int32_t width = int32_t(c->r[3]), height = int32_t(c->r[4]);
  const uint32_t table_b = c->r[5];
  const uint8_t priority = uint8_t(c->r[6]);
  const float size = float(c->f[1][0]);
  const uint32_t s = R32(kSpawnerStatePtr);
  if (s == 0) return 0;
  const int32_t last = int32_t(R32(s + S::kLastSlot));
  int32_t chosen = -1, best = -1;
  float best_time = K(kImgSpawnerTakeTime);
  // Goes once around the ring from the slot after the last one handed out and stops before that
  // one, which is therefore not a candidate. With last = 249 and 250 slots it starts at 0.
  for (int32_t i = (last + 1) % S::kSlotCount; i != last; i = (i + 1) % S::kSlotCount) {
    const uint32_t slot = slot_at(s, i);
    const int32_t state = int32_t(R32(slot + I::kState));
    if (state == I::kFree) {
      chosen = i;
      break;
    }
    // Takeover candidates are texture instances of equal or lower priority with less time left
    // than the limit; among them the shortest time wins. A request of priority 2 can replace a 2
    // but not a 3, and frame animations are left alone.
    if (state == I::kTextureKind && R8(slot + I::kPriority) <= priority &&
        RF32(slot + I::kTimeLeft) < best_time) {
      best = i;
      best_time = RF32(slot + I::kTimeLeft);
    }
    irq_check(c);
  }
  // A free slot is preferred; the takeover candidate counts only when the round found none.
  if (chosen < 0) chosen = best;
  if (chosen < 0) return 0;
  W32(s + S::kLastSlot, uint32_t(chosen));
  const uint32_t slot = slot_at(s, chosen);
  const uint32_t res = R32(slot + I::kResource);
  // A mesh here means a takeover. It goes back before the new one is acquired, so its place in the
  // table can serve this request.
  if (R32(res + N::kMesh) != 0) {
    if (R32(slot + I::kOwner) != 0) sys::object_unlink_from_owner(c, res);
    if (R32(res + N::kInstanceTable) != 0) sys::instance_detach(c, res);
    mesh::mesh_release(c, mesh_table_for(s, int32_t(R32(slot + I::kState))), R32(res + N::kMesh));
    make_free(slot);
  }
  const uint32_t table = R32(s + (table_b != 0 ? S::kMeshTableB : S::kMeshTable));
  const uint32_t mesh = mesh::mesh_table_acquire(c, table, width, height, slot + I::kMeshMap, size);
  if (mesh == 0) {
    // The search position is put back, but an instance already taken over stays ended and its slot
    // free.
    W32(s + S::kLastSlot, uint32_t(last));
    return 0;
  }
  W32(res + N::kMesh, mesh);
  return slot;
}
}  // namespace

GUEST_FN(8001F8E4, 604, defs::spawner_take_slot) { c->r[3] = uint32_t(take_slot_body(c)); }

GUEST_FN(8001FB40, 412, defs::spawner_place_instance) {
  const uint32_t slot = c->r[3], position = c->r[4], direction = c->r[5], second = c->r[6];
  const uint32_t owner = c->r[7];
  const float distance = float(c->f[1][0]);
  const uint32_t res = R32(slot + I::kResource);
  GuestFrame frame(c, 16 + math::mtx44::kSize);
  const uint32_t offset = frame.at(0), inverse = frame.at(16);
  // Without a direction the node takes the shared facing matrix and is moved toward the face
  // point: from the origin, with the point at (0, 0, 10) and distance 2, the offset is (0, 0, 2).
  if (direction == 0) {
    for (uint32_t k = 0; k < math::mtx44::kSize; k += 4)
      W32(res + N::kMatrix + k, R32(kSpawnFaceMatrix + k));
    math::vec3_sub(c, offset, kSpawnFacePoint, position);
    math::vec3_normalize(c, offset);
    math::vec3_scale(c, offset, offset, distance);
  } else {
    if (second == 0)
      math::mtx44_turn_toward(c, res + N::kMatrix, 0u, math::kImgCameraAimUp, direction, 1);
    else
      math::mtx44_aim(c, res + N::kMatrix, math::kImgCameraAimUp, math::kImgUnitY, direction,
                      second, 1);
    // The direction is not normalised here, so the offset is the distance only for a unit vector.
    // Both spawn routines pass their randomised scale as this distance.
    math::vec3_scale(c, offset, direction, distance);
  }
  math::vec3_add(c, res + N::kPosition, position, offset);
  sys::memcpy_flush(c, res + N::kWorldPosition, res + N::kPosition, 12);
  if (owner != 0) {
    math::mtx44_invert(c, inverse, 0u, owner + N::kMatrix);
    // The placement times the owner's inverse matrix gives the local matrix, so the update's local
    // times owner leads back to this placement while the owner stands still.
    math::mtx44_multiply(c, slot + I::kLocal, res + N::kMatrix, inverse);
    W32(res + N::kOwner, owner);
    // The node goes to the front of the owner's child list. Its next link must be set before the
    // head is replaced, or the older children would be lost.
    W32(res + N::kNext, R32(owner + N::kFirstChild));
    W32(owner + N::kFirstChild, res);
  }
}
