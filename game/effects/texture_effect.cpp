// The texture effect (0x800A6884-0x800A6F3B): sixteen world sprites of ten cycling textures.
#include "game/effects/texture_effect.h"

#include "game/draw2d/texture_manager.h"
#include "game/math/camera.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/quad_generator.h"
#include "game/pools/object_pool_b.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace effects;

namespace {
namespace te = texture_effect_entry;
namespace sn = sys::scene_node;

// The resource record's matrix rows and translation.
inline constexpr uint32_t kRowX = 4, kRowY = 20, kTranslation = 52, kTranslationZ = 60;
// Size in bytes of the guest-stack buffer for one texture name. The formatter is given no limit,
// so the name and its terminator must fit in it.
inline constexpr uint32_t kNameBuffer = 64;

uint32_t entry(uint32_t j) { return kTextureEffectRecord + te::kSize * j; }
// The block pointer doubles as the loaded flag: the functions below do nothing, or return -1,
// while it is 0.
uint32_t textures() { return R32(kTextureEffectTextures); }
int32_t texture(uint32_t i) { return RS32(textures() + 4 * i); }

// Also serves a failed block allocation, since release returns at once on a zero pointer.
// Otherwise release ends by zeroing the pointer, so a later load can try again.
void fail(Ctx* c, uint32_t message) {
  sys::debug_print_alt(c, message);
  texture_effect_release(c);
}

// Puts the sprite's record at the screen point of `position`, pushed to the entry's depth along
// the view: the camera's orientation with its first two rows scaled by the size, the point taken
// to the screen, its z replaced, and taken back to the world.
void place(Ctx* c, uint32_t e, uint32_t position) {
  const uint32_t rec = R32(e + te::kResource);
  const float size = RF32(e + te::kScale);
  // The 64 bytes fill offsets 4 to 67 of the record, translation included, so the scaling and the
  // new translation must come after this copy.
  sys::memcpy_flush(c, rec + kRowX, math::kMainCamera + math::camera_record::kAim, 64);
  math::vec3_scale(c, rec + kRowX, rec + kRowX, double(size));
  math::vec3_scale(c, rec + kRowY, rec + kRowY, double(size));
  math::mtx44_project_point(c, rec + kTranslation, position,
                            math::kMainCamera + math::camera_record::kWorldToScreen);
  // Replacing z between the two projections keeps the sprite at the same screen x and y and
  // changes just its depth.
  WF32(rec + kTranslationZ, RF32(e + te::kDepth));
  math::mtx44_project_point(c, rec + kTranslation, rec + kTranslation,
                            math::kMainCamera + math::camera_record::kScreenToWorld);
}
}  // namespace

GUEST_FN(800A6884, 488, effects::texture_effect_load) {
  if (textures() != 0) return;
  const uint32_t block = sys::mem_alloc(c, 4 * kTextureEffectTextureCount, 4);
  W32(kTextureEffectTextures, block);
  if (block == 0) return fail(c, kImgTexEffectNoBlock);
  // Zeroed slots let release skip textures not yet loaded: if texture 3 fails, slots 0 to 2 hold
  // handles and 3 to 9 stay 0.
  crt::memset(c, block, 0, 4 * kTextureEffectTextureCount);
  {
    GuestFrame fr(c, kNameBuffer);
    for (uint32_t i = 0; i < kTextureEffectTextureCount; ++i) {
      crt::format_into_buffer(c, fr.at(), kImgTexEffectNameFormat, int32_t(i));
      const int32_t handle = draw2d::texture_load(c, fr.at(), 3, 0, 0);
      W32(block + 4 * i, uint32_t(handle));
      if (handle == 0) return fail(c, kImgTexEffectNoTexture);
    }
  }
  // Marks every entry free and zeroes its record pointer, so a failure inside the loop below
  // leaves zeros that release skips.
  crt::memset(c, kTextureEffectRecord, 0, te::kSize * kTextureEffectEntries);
  for (uint32_t j = 0; j < kTextureEffectEntries; ++j) {
    const uint32_t rec = sys::resource_alloc_init(c);
    W32(entry(j) + te::kResource, rec);
    if (rec == 0) return fail(c, kImgTexEffectNoRecord);
    const uint32_t mesh =
        mesh::mesh_generate(c, kImgTexEffectMeshName, kTextureEffectQuadPixels,
                            kTextureEffectQuadPixels, 0, 0, 1, K(kImgTexEffectMeshHeight));
    W32(rec + sn::kMesh, mesh);
    if (mesh == 0) return fail(c, kImgTexEffectNoMesh);
    W32(mesh + mesh::mesh_object::kFlags, R32(mesh + mesh::mesh_object::kFlags) | 0x10u);
    // Matches the texture index of 0 that the memset left in the entry.
    mesh::mesh_set_texture(c, mesh, texture(0));
  }
}

GUEST_FN(800A6A6C, 196, effects::texture_effect_release) {
  const uint32_t block = textures();
  if (block == 0) return;
  for (uint32_t j = 0; j < kTextureEffectEntries; ++j) {
    const uint32_t rec = R32(entry(j) + te::kResource);
    if (rec == 0) continue;
    // Takes the address of the record's mesh field, so it has to run before the record itself is
    // released.
    if (R32(rec + sn::kMesh) != 0) mesh::mesh_destroy(c, rec + sn::kMesh);
    sys::resource_release(c, rec, 0);
  }
  for (uint32_t i = 0; i < kTextureEffectTextureCount; ++i)
    if (texture(i) != 0) draw2d::texture_release(c, texture(i));
  sys::mem_free(c, block, 4);
  W32(kTextureEffectTextures, 0);
}

GUEST_FN(800A6B30, 564, effects::texture_effect_spawn) {
  const uint32_t position = c->r[3];
  const float size = float(c->f[1][0]);
  if (textures() == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  // Finds the lowest free entry; j reaches 16 when all are taken.
  uint32_t j = 0;
  while (j < kTextureEffectEntries && R8(entry(j) + te::kInUse) == 1) ++j;
  if (j == kTextureEffectEntries) {
    sys::debug_print_alt(c, kImgTexEffectFull);
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t e = entry(j);
  W8(e + te::kInUse, 1);
  // Kept so that update can place the sprite again after the caller's vector is gone.
  sys::memcpy_flush(c, e + te::kPosition, position, 12);
  // Picks the starting index 0 to 9, for example 25 gives 5. The mesh itself is not touched until
  // update makes its first step.
  W8(e + te::kTextureIndex, uint8_t((crt::rand(c) & 0x7FFF) % int32_t(kTextureEffectTextureCount)));
  W8(e + te::kTick, 0);
  WF32(e + te::kScale, size);
  const float r = float(crt::rand(c) & 0x7FFF);  // 0..32767: exact as a single
  const float scaled = K(kImgTexEffectDepthK1) * r;
  // A draw of 0 gives K3 exactly; larger draws move the depth away from it in proportion.
  WF32(e + te::kDepth, K(kImgTexEffectDepthK3) + scaled * K(kImgTexEffectDepthK2));
  // Reads the scale and depth from the entry, so both must be stored first.
  place(c, e, position);
  sys::instance_attach(c, R32(pools::kInstanceOwner), R32(e + te::kResource));
  c->r[3] = j;
}

GUEST_FN(800A6D64, 80, effects::texture_effect_stop) {
  const uint32_t j = c->r[3];
  if (textures() == 0) return;
  // The record and mesh stay allocated, ready for the next spawn that takes this entry.
  W8(entry(j) + te::kInUse, 0);
  sys::instance_detach(c, R32(entry(j) + te::kResource));
}

GUEST_FN(800A6DB4, 392, effects::texture_effect_update) {
  const uint8_t flag = uint8_t(c->r[3]);
  if (textures() == 0) return;
  for (uint32_t j = 0; j < kTextureEffectEntries; ++j) {
    const uint32_t e = entry(j);
    if (R8(e + te::kInUse) != 1) continue;
    // Uses the stored position, size and depth with the current camera; with a zero flag the
    // sprite keeps its last matrix.
    if (flag != 0) place(c, e, e + te::kPosition);
    uint8_t tick = uint8_t(R8(e + te::kTick) + 1);
    W8(e + te::kTick, tick);
    // Ticks 1, 2 and 3 only count; the fourth update resets the tick and steps the texture.
    if (tick < 4) continue;
    W8(e + te::kTick, 0);
    uint8_t index = uint8_t(R8(e + te::kTextureIndex) + 1);
    // Wraps after the last texture: 8 becomes 9, then 9 becomes 10 and so 0.
    if (index == kTextureEffectTextureCount) index = 0;
    W8(e + te::kTextureIndex, index);
    mesh::mesh_set_texture(c, R32(R32(e + te::kResource) + sn::kMesh), texture(index));
  }
}
