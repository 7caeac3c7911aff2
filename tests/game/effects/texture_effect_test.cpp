/*
 * Drives the texture effect's load, spawn, update, stop and release routines on guest memory and
 * checks the bytes they write and the calls they make. The fixture replaces the texture, mesh,
 * record, print, attach and projection routines with fakes that mostly return predictable handles
 * and addresses, so an expected value follows from the index of a call. The word at
 * kTextureEffectTextures links the tests: it is zero until a load succeeds, and spawn and stop
 * have no effect before that. A test that needs a working effect calls loaded() first.
 */
#include "game/effects/texture_effect.h"

#include <bit>
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/math/camera.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/quad_generator.h"
#include "game/pools/object_pool_b.h"
#include "game/system/debug_print.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace effects;
namespace te = texture_effect_entry;
namespace sn = sys::scene_node;

constexpr uint32_t kRecords = 0x80600000u, kMeshes = 0x80620000u, kTable = 0x80640000u;
constexpr uint32_t kPoint = 0x80641000u;
constexpr int32_t kHandle0 = 40;
constexpr uint32_t kWorldToScreen = math::kMainCamera + math::camera_record::kWorldToScreen;
constexpr uint32_t kScreenToWorld = math::kMainCamera + math::camera_record::kScreenToWorld;

// No bound is applied: index kTextureEffectEntries gives the address just past the table, where
// tests plant marker values to catch a loop that runs too far.
uint32_t entry(uint32_t j) { return kTextureEffectRecord + te::kSize * j; }
uint32_t record(uint32_t j) { return kRecords + sn::kSize * j; }
uint32_t mesh_of(uint32_t j) { return kMeshes + 0x100 * j; }
// Advances the caller's seed and returns its bits 16 to 30, matching the draws that spawn takes
// from crt::kRandState. From seed 12345 the first two results are 21468 and 9988.
uint32_t lcg(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) & 0x7FFF;
}

class TextureEffectTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The strings and floats that the routines read from the game image get test values here, so
    // expectations such as fx_09.tpl or a mesh height of 2.5 come from this setup.
    put_str(kImgTexEffectNameFormat, "fx_%02d.tpl");
    put_str(kImgTexEffectMeshName, "fxquad");
    put_f32(kImgTexEffectMeshHeight, 2.5f);
    // Three floats in a row: an offset, a range and the factor 2^-15, which turns a 15-bit random
    // number into a fraction below 1. A depth therefore lies from 0.25 to just under 1.55.
    put_floats(kImgTexEffectDepthK3, {0.25f, 1.3f, 3.0517578e-05f});  // K3, K2, K1
    put_u32(pools::kInstanceOwner, kTable);
    put_u32(kTextureEffectTextures, 0);
    load.body([this](Ctx* c) {
      // The name is copied during the call, because a pointer kept for later would show whatever
      // the buffer holds by then.
      names.push_back(read_str(c->r[3]));
      // count() already includes the call in progress, so the first texture gets handle 40 and the
      // tenth 49.
      c->r[3] = uint32_t(kHandle0 + int32_t(load.count()) - 1);
    });
    record_.body([this](Ctx* c) {
      const uint32_t r = record(uint32_t(record_.count() - 1));
      mem_fill(r, 0, sn::kSize);
      c->r[3] = r;
    });
    generate.body([this](Ctx* c) {
      const uint32_t m = mesh_of(uint32_t(generate.count() - 1));
      // The flags start as 0x21 so that the load test can see bit 0x10 added and the others kept:
      // 0x21 | 0x10 = 0x31.
      put_u32(m + mesh::mesh_object::kFlags, 0x21);
      c->r[3] = m;
    });
  }
  std::string read_str(uint32_t a) {
    std::string s;
    for (uint8_t ch; (ch = R8(a)) != 0; ++a) s += char(ch);
    return s;
  }
  // A failed ASSERT in a helper returns from the helper only; the calling test still goes on.
  void loaded() {
    texture_effect_load(&c);
    ASSERT_NE(R32(kTextureEffectTextures), 0u);
  }

  GuestHeap heap;
  std::vector<std::string> names;
  Fake load{draw2d::texture_load};
  Fake unload{draw2d::texture_release};
  // The trailing underscore keeps this member from hiding the free function record() inside the
  // tests.
  Fake record_{sys::resource_alloc_init};
  Fake release_record{sys::resource_release};
  Fake generate{mesh::mesh_generate};
  Fake destroy{mesh::mesh_destroy};
  Fake set_texture{mesh::mesh_set_texture};
  Fake print{sys::debug_print_alt};
  Fake attach{sys::instance_attach};
  Fake detach{sys::instance_detach};
  Fake project{math::mtx44_project_point};
};

TEST_F(TextureEffectTest, LoadMakesTenTexturesAndSixteenQuads) {
  // Entries are marked in use beforehand, so the check for 0 below proves that load cleared them.
  for (uint32_t j = 0; j < kTextureEffectEntries; ++j) put_u8(entry(j) + te::kInUse, 1);
  loaded();
  const uint32_t block = R32(kTextureEffectTextures);
  ASSERT_EQ(heap.allocs.size(), 1u);
  // Ten handles of four bytes each.
  EXPECT_EQ(heap.allocs[0].size, 40u);
  EXPECT_EQ(heap.allocs[0].category, 4u);
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0], "fx_00.tpl");
  EXPECT_EQ(names[9], "fx_09.tpl");
  EXPECT_EQ(load.call(3).arg(1), 3u);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(RS32(block + 4 * i), kHandle0 + int32_t(i));
  ASSERT_EQ(generate.count(), 16u);
  EXPECT_EQ(generate.call(0).arg(0), kImgTexEffectMeshName);
  EXPECT_EQ(generate.call(0).arg(1), uint32_t(kTextureEffectQuadPixels));
  EXPECT_EQ(generate.call(0).arg(2), uint32_t(kTextureEffectQuadPixels));
  EXPECT_EQ(generate.call(0).arg(3), 0u);
  EXPECT_EQ(generate.call(0).arg(4), 0u);
  EXPECT_EQ(generate.call(0).arg(5), 1u);
  EXPECT_EQ(generate.call(0).farg(0), 2.5);
  ASSERT_EQ(set_texture.count(), 16u);
  for (uint32_t j = 0; j < kTextureEffectEntries; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(R8(entry(j) + te::kInUse), 0u);  // the records are cleared
    EXPECT_EQ(R32(entry(j) + te::kResource), record(j));
    EXPECT_EQ(R32(record(j) + sn::kMesh), mesh_of(j));
    EXPECT_EQ(R32(mesh_of(j) + mesh::mesh_object::kFlags), 0x31u);
    EXPECT_EQ(set_texture.call(j).arg(0), mesh_of(j));
    // Every quad begins with the first texture, whatever its index.
    EXPECT_EQ(int32_t(set_texture.call(j).arg(1)), kHandle0);
  }
  EXPECT_EQ(print.count(), 0u);
  // A second load changes nothing.
  texture_effect_load(&c);
  EXPECT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(generate.count(), 16u);
}

// Each failure prints its message once and leaves the effect unloaded, with what was made given
// back; a spawn afterwards answers -1.
TEST_F(TextureEffectTest, AFailedLoadReleasesWhatItMade) {
  struct Case {
    const char* what;
    int fail_texture, fail_record, fail_mesh;
    bool no_block;
    uint32_t message;
    // The expected numbers follow how far the load got. When mesh 5 fails, ten textures and
    // records 0 to 5 exist but only meshes 0 to 4, hence 10, 6 and 5.
    size_t textures_released, records_released, meshes_destroyed;
  };
  for (const Case& k : {
           Case{"block", -1, -1, -1, true, kImgTexEffectNoBlock, 0, 0, 0},
           Case{"texture 4", 4, -1, -1, false, kImgTexEffectNoTexture, 4, 0, 0},
           Case{"record 2", -1, 2, -1, false, kImgTexEffectNoRecord, 10, 2, 2},
           Case{"mesh 5", -1, -1, 5, false, kImgTexEffectNoMesh, 10, 6, 5},
       }) {
    SCOPED_TRACE(k.what);
    put_u32(kTextureEffectTextures, 0);
    heap.fail = k.no_block;
    // The fakes in this loop live for one case, so their counts start at zero and n is the index
    // of the call within this load.
    Fake texture_fail(draw2d::texture_load, [&](Ctx* c) {
      const int n = int(texture_fail.count()) - 1;
      c->r[3] = n == k.fail_texture ? 0u : uint32_t(kHandle0 + n);
    });
    Fake record_fail(sys::resource_alloc_init, [&](Ctx* c) {
      const int n = int(record_fail.count()) - 1;
      c->r[3] = n == k.fail_record ? 0u : record(uint32_t(n));
      // A new record must have no mesh, since the number of meshes destroyed depends on this word
      // and earlier cases have used the same addresses.
      if (c->r[3]) put_u32(c->r[3] + sn::kMesh, 0);
    });
    Fake mesh_fail(mesh::mesh_generate, [&](Ctx* c) {
      const int n = int(mesh_fail.count()) - 1;
      c->r[3] = n == k.fail_mesh ? 0u : mesh_of(uint32_t(n));
    });
    Fake prints(sys::debug_print_alt);
    Fake released(draw2d::texture_release);
    Fake records_released(sys::resource_release);
    Fake destroyed(mesh::mesh_destroy);
    // The heap outlives the case, so only the difference in frees belongs to this load.
    const size_t frees = heap.frees.size();
    texture_effect_load(&c);
    ASSERT_EQ(prints.count(), 1u);
    EXPECT_EQ(prints.call(0).arg(0), k.message);
    EXPECT_EQ(R32(kTextureEffectTextures), 0u);
    EXPECT_EQ(released.count(), k.textures_released);
    EXPECT_EQ(records_released.count(), k.records_released);
    EXPECT_EQ(destroyed.count(), k.meshes_destroyed);
    EXPECT_EQ(heap.frees.size() - frees, k.no_block ? 0u : 1u);
    put_f32(kPoint, 1.0f);
    EXPECT_EQ(texture_effect_spawn(&c, kPoint, 1.0f), -1);
    heap.fail = false;
  }
}

TEST_F(TextureEffectTest, SpawnTakesTheFirstFreeEntryAndPlacesTheSprite) {
  loaded();
  for (uint32_t j = 0; j < 3; ++j) put_u8(entry(j) + te::kInUse, 1);
  put_u8(entry(3) + te::kInUse, 7);  // any value but 1 is free
  // The camera's orientation rows; the projection fakes write a screen point and check that
  // the second call sees the depth in place of the screen z.
  for (uint32_t i = 0; i < 16; ++i)
    put_f32(math::kMainCamera + math::camera_record::kAim + 4 * i, float(i + 1));
  put_floats(kPoint, {10.0f, 20.0f, 30.0f});
  float z_seen = 0.0f;
  project.body([&](Ctx* c) {
    // r3 is the output, r4 the input point and r5 the matrix, which tells the two directions
    // apart.
    if (c->r[5] == kWorldToScreen) {
      put_floats(c->r[3], {100.0f, 200.0f, 0.9f});
    } else {
      z_seen = RF32(c->r[4] + 8);
      put_floats(c->r[3], {1.0f, 2.0f, 3.0f});
    }
  });
  uint32_t seed = 12345;
  put_u32(crt::kRandState, seed);
  // The first draw picks the texture, 21468 % 10 = 8, and the second sets the depth, so the order
  // of the draws matters.
  const uint32_t r1 = lcg(seed), r2 = lcg(seed);
  EXPECT_EQ(texture_effect_spawn(&c, kPoint, 2.0f), 3);
  const uint32_t e = entry(3), rec = record(3);
  EXPECT_EQ(R8(e + te::kInUse), 1u);
  EXPECT_EQ(RF32(e + te::kPosition + 4), 20.0f);
  EXPECT_EQ(R8(e + te::kTextureIndex), r1 % 10);
  EXPECT_EQ(R8(e + te::kTick), 0u);
  EXPECT_EQ(RF32(e + te::kScale), 2.0f);
  // 0.25 + single(single(2^-15 x r2) x 1.3): r2 is 9988; with the product in double the depth
  // is 0x3F2570CD.
  ASSERT_EQ(r2, 9988u);
  // About 0.64625 in decimal: 9988 / 32768 is near 0.3048, times 1.3 is near 0.3963, plus 0.25.
  const float depth = std::bit_cast<float>(0x3F2570CCu);
  EXPECT_EQ(RF32(e + te::kDepth), depth);
  // Rows one and two scaled by the size, rows three and four as the camera has them.
  EXPECT_EQ(RF32(rec + 4), 2.0f);
  EXPECT_EQ(RF32(rec + 20 + 8), 14.0f);
  EXPECT_EQ(RF32(rec + 36), 9.0f);
  ASSERT_EQ(project.count(), 2u);
  // The record's position row at offset 52 is also the work area: it takes the screen point, has
  // its z replaced by the depth and is then the input of the way back to world space.
  EXPECT_EQ(project.call(0).arg(0), rec + 52);
  EXPECT_EQ(project.call(0).arg(1), kPoint);
  EXPECT_EQ(project.call(1).arg(1), rec + 52);
  EXPECT_EQ(project.call(1).arg(2), kScreenToWorld);
  EXPECT_EQ(z_seen, depth);
  EXPECT_EQ(RF32(rec + 60), 3.0f);
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), kTable);
  EXPECT_EQ(attach.call(0).arg(1), rec);
}

TEST_F(TextureEffectTest, SpawnRefusedWhenFullOrNotLoaded) {
  put_floats(kPoint, {1.0f, 2.0f, 3.0f});
  // Entry 0 is free, so this refusal comes from the effect not being loaded and not from a full
  // table.
  put_u8(entry(0) + te::kInUse, 0);
  EXPECT_EQ(texture_effect_spawn(&c, kPoint, 1.0f), -1);
  EXPECT_EQ(R8(entry(0) + te::kInUse), 0u);
  EXPECT_EQ(print.count(), 0u);
  loaded();
  for (uint32_t j = 0; j < kTextureEffectEntries; ++j) put_u8(entry(j) + te::kInUse, 1);
  put_u8(entry(kTextureEffectEntries) + te::kInUse, 1);  // the byte past the last entry
  EXPECT_EQ(texture_effect_spawn(&c, kPoint, 1.0f), -1);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kImgTexEffectFull);
  EXPECT_EQ(attach.count(), 0u);
}

TEST_F(TextureEffectTest, UpdateStepsTheTextureEveryFourthFrame) {
  loaded();
  put_floats(kPoint, {1.0f, 2.0f, 3.0f});
  ASSERT_EQ(texture_effect_spawn(&c, kPoint, 1.0f), 0);
  // From index 9 the next step has to wrap to 0.
  put_u8(entry(0) + te::kTextureIndex, 9);
  put_u8(entry(1) + te::kInUse, 2);  // not shown: never stepped
  const size_t placed = project.count(), textured = set_texture.count();
  // Three frames only raise the tick; the fourth resets it, advances the texture index and puts
  // the new texture on the mesh.
  for (int i = 0; i < 3; ++i) texture_effect_update(&c, 0);
  EXPECT_EQ(R8(entry(0) + te::kTick), 3u);
  EXPECT_EQ(set_texture.count(), textured);
  texture_effect_update(&c, 0);
  EXPECT_EQ(R8(entry(0) + te::kTick), 0u);
  EXPECT_EQ(R8(entry(0) + te::kTextureIndex), 0u);
  ASSERT_EQ(set_texture.count(), textured + 1);
  EXPECT_EQ(set_texture.calls().back().arg(0), mesh_of(0));
  EXPECT_EQ(int32_t(set_texture.calls().back().arg(1)), kHandle0);
  EXPECT_EQ(project.count(), placed);  // flag 0 never moves a sprite
  EXPECT_EQ(R8(entry(1) + te::kTick), 0u);
  // A non-zero flag places each shown sprite again, from its own position.
  texture_effect_update(&c, 1);
  // One placement takes two projections, so a rise of two also shows that entry 1, whose in-use
  // byte is 2, was passed over.
  ASSERT_EQ(project.count(), placed + 2);
  EXPECT_EQ(project.call(placed).arg(1), entry(0) + te::kPosition);
  // The last of the sixteen entries is stepped too.
  const uint32_t last = kTextureEffectEntries - 1;
  put_u8(entry(last) + te::kInUse, 1);
  // A tick already beyond the limit must reset too, which a comparison for equality alone would
  // miss.
  put_u8(entry(last) + te::kTick, 5);
  put_u8(entry(last + 1) + te::kInUse, 1);  // past the sixteen: no entry
  put_u8(entry(last + 1) + te::kTick, 7);
  texture_effect_update(&c, 0);
  EXPECT_EQ(R8(entry(last) + te::kTick), 0u);
  EXPECT_EQ(R8(entry(last + 1) + te::kTick), 7u);
  EXPECT_EQ(set_texture.calls().back().arg(0), mesh_of(last));
}

TEST_F(TextureEffectTest, StopAndRelease) {
  texture_effect_stop(&c, 0);  // not loaded: nothing
  EXPECT_EQ(detach.count(), 0u);
  loaded();
  put_floats(kPoint, {1.0f, 2.0f, 3.0f});
  ASSERT_EQ(texture_effect_spawn(&c, kPoint, 1.0f), 0);
  texture_effect_stop(&c, 0);
  EXPECT_EQ(R8(entry(0) + te::kInUse), 0u);
  ASSERT_EQ(detach.count(), 1u);
  EXPECT_EQ(detach.call(0).arg(0), record(0));
  ASSERT_EQ(texture_effect_spawn(&c, kPoint, 1.0f), 0);  // the entry is free again
  put_u32(record(7) + sn::kMesh, 0);                     // a record without its mesh
  const uint32_t block = R32(kTextureEffectTextures);
  put_u32(block + 4 * 6, 0);  // a handle that is 0 is not released
  // Neither the word past the ten handles nor one past the sixteen entries is released.
  put_u32(block + 4 * kTextureEffectTextureCount, 99);
  put_u32(entry(kTextureEffectEntries) + te::kResource, record(20));
  texture_effect_release(&c);
  EXPECT_EQ(R32(kTextureEffectTextures), 0u);
  // Record 7 has no mesh, which leaves 16 - 1 = 15. The argument is the address of the record's
  // mesh word, not the mesh itself.
  EXPECT_EQ(destroy.count(), 15u);
  EXPECT_EQ(destroy.call(0).arg(0), record(0) + sn::kMesh);
  ASSERT_EQ(release_record.count(), 16u);
  EXPECT_EQ(release_record.call(15).arg(0), record(15));
  EXPECT_EQ(release_record.call(15).arg(1), 0u);
  EXPECT_EQ(unload.count(), 9u);
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, block);
  // A later load clears the entries before it fills them again.
  EXPECT_EQ(R8(entry(0) + te::kInUse), 1u);  // the entries are left as they are
  EXPECT_EQ(R32(entry(0) + te::kResource), record(0));
  texture_effect_release(&c);  // a second release does nothing
  EXPECT_EQ(release_record.count(), 16u);
}
}  // namespace
