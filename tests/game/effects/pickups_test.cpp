// Pickup items: set-up from the item file set, the cube frames' building and release, teardown
// and reset.
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/flow/resource_sets_entry.h"
#include "game/math/matrix.h"
#include "game/mesh/fixed_generators.h"
#include "game/mesh/object_shapes.h"
#include "game/mesh/quad_generator.h"
#include "game/pools/behaviour_slots.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/system/resource_sets.h"
#include "tests/game/effects/pickup_fixture.h"

namespace {
using namespace effects;
using namespace pickup_test;
namespace mo = mesh::mesh_object;
namespace mr = sys::media_record;
namespace rs = sys::resource_set;

// Made-up guest addresses, spaced so that the set record, its element array and the built shape do
// not overlap one another. The tests write only the words of the set that the set-up reads: an
// element count and, right after it, the pointer to the elements.
constexpr uint32_t kSet = 0x80500000u, kElements = 0x80510000u;
constexpr uint32_t kShapeBuilt = 0x80590000u;

class PickupSetupTest : public PickupFixture {
 protected:
  // The fakes stand in for the loader, the shape builder and the node allocator, so a test decides
  // what each step yields. The loader's fake reports through both channels the set-up can see: the
  // set pointer goes to the address in the second argument, and the result is 1 or, when
  // set_to_load is 0, -1.
  void SetUp() override {
    PickupFixture::SetUp();
    load_set.body([this](Ctx* k) {
      W32(k->r[4], set_to_load);
      k->r[3] = set_to_load ? 1 : uint32_t(-1);
    });
    shape.returns(kShapeBuilt);
    alloc.body([this](Ctx* k) {
      // The call being served is already counted, so the first node made is node_at(101). Starting
      // at 100 keeps made nodes apart from the low indices that tests hand out themselves.
      k->r[3] = node_at(100 + uint32_t(alloc.count()));
      put_u32(k->r[3] + sn::kFlags, sn::kFlagsMade);
    });
  }
  // A set entry k whose mesh is mesh_at(k), named `name`, with a shape of `kind` (0: none).
  void entry(uint32_t k, const std::string& name, uint16_t kind) {
    // Elements are scene nodes laid end to end, sn::kSize apart; the expected node addresses below
    // rely on the same stride.
    const uint32_t e = kElements + sn::kSize * k, m = mesh_at(k);
    put_u32(e + sn::kMesh, m);
    put_str(m + mo::kName, name);
    put_u32(m + mo::kShape, kind ? m + 0x80 : 0);
    // The shape record sits 0x80 bytes into the mesh, and its first half word holds the kind. With
    // kind 0 the pointer is null and no record is written.
    if (kind) put_u16(m + 0x80, kind);
  }
  void item_name(uint32_t i, const std::string& name) {
    put_str(kPickupNameTable + kPickupNameSize * i, name);
  }
  // The loader's fake reads this when it is called, so a test can still set it to 0 after SetUp to
  // make the load fail.
  uint32_t set_to_load = kSet;
  Fake load_set{flow::resource_set_load_named};
  Fake resolve{sys::file_name_resolve};
  Fake alloc{sys::resource_alloc_init};
  Fake generate{mesh::mesh_generate};
  Fake shape{mesh::object_shape_build};
  Fake cubes{pickup_cubes_load};
};

// Covers the three ways an item can come out. Names are matched against the set's meshes without
// regard to case and the first match wins: "GEM" takes element 2. A name that is not in the set is
// resolved as an animation file and gets a node of its own, as "spin.anm" does. If that fails too,
// the slot stays empty and a message is printed.
TEST_F(PickupSetupTest, InitFindsItemsInTheSetOrLoadsThem) {
  put_words(kSet + rs::kElementCount, {4, kElements});
  entry(0, "Coin", mesh::kShapePolyhedron);
  entry(1, "COIN", 0);  // same name: never taken
  entry(2, "gem", mesh::kShapeSphere);
  entry(3, "star", 0);
  item_name(0, "coin");
  item_name(1, "GEM");
  item_name(2, "Star");
  item_name(3, "spin.anm");
  for (uint32_t i = 4; i < kPickupItemCount; ++i) item_name(i, "none" + std::to_string(i));
  // -1 is the resolver's "not found". The 5 is an index: it is stored in the slot and also picks
  // the animation record from which the quad takes its size.
  resolve.body([](Ctx* k) { k->r[3] = get_str(k->r[3]) == "spin.anm" ? 5 : uint32_t(-1); });
  const uint32_t o = sys::kFrameAnimationTable + mr::kSize * 5;
  // Width and height differ, so a quad made with the two swapped would fail the checks for 64 and
  // 48.
  put_u16(o + mr::kHeight, 48);
  put_u16(o + mr::kWidth, 64);
  generate.returns(mesh_at(9));
  // Every slot starts with old contents. Items that are not found must end with a node word of 0,
  // not with this stale pointer.
  for (uint32_t i = 0; i < kPickupItemCount; ++i) {
    put_u8(slot(i) + pi::kShown, 1);
    put_f32(slot(i) + pi::kTime, 3.0f);
    put_u32(slot(i) + pi::kNode, 0x80123450u);
  }
  for (uint32_t b = 0; b < 128; ++b) put_u8(kPickupTriggerTable + b, 0xAA);

  mesh_props_init(&c);

  ASSERT_EQ(load_set.count(), 1u);
  EXPECT_EQ(load_set.call(0).arg(0), kPickupSetName);
  EXPECT_EQ(load_set.call(0).arg(1), pools::kPickupFileSet);
  EXPECT_EQ(load_set.call(0).arg(2), 1u);
  // Element 1 is left out because "COIN" repeats the name of element 0. The last entry is the
  // first node from the allocator's fake.
  const uint32_t expect_node[4] = {kElements, kElements + 2 * sn::kSize, kElements + 3 * sn::kSize,
                                   node_at(101)};
  for (uint32_t i = 0; i < kPickupItemCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(R8(slot(i) + pi::kShown), 0u);
    EXPECT_EQ(RF32(slot(i) + pi::kTime), kIdle);
    EXPECT_EQ(R32(slot(i) + pi::kNode), i < 4 ? expect_node[i] : 0u);
    // -1 marks a slot without an animation, both for items found in the set and for items not
    // found at all.
    EXPECT_EQ(RS32(slot(i) + pi::kAnim), i == 3 ? 5 : -1);
  }
  // The module-made item: one node, a quad sized from the animation, its mesh on the node.
  ASSERT_EQ(alloc.count(), 1u);
  ASSERT_EQ(generate.count(), 1u);
  EXPECT_EQ(generate.call(0).arg(0), kPickupMeshName);
  EXPECT_EQ(generate.call(0).arg(1), 64u);
  EXPECT_EQ(generate.call(0).arg(2), 48u);
  EXPECT_EQ(generate.call(0).arg(3), 1u);
  EXPECT_EQ(generate.call(0).arg(4), 0u);
  EXPECT_EQ(generate.call(0).arg(5), 0u);
  EXPECT_EQ(generate.call(0).farg(0), 2.0);
  EXPECT_EQ(R32(node_at(101) + sn::kMesh), mesh_at(9));
  // Items 4..10 are neither in the set nor loadable: one print each, with the name.
  ASSERT_EQ(print.count(), 7u);
  for (uint32_t i = 4; i < kPickupItemCount; ++i) {
    EXPECT_EQ(print.call(i - 4).arg(0), kPickupItemMissing);
    EXPECT_EQ(print.call(i - 4).arg(1), kPickupNameTable + kPickupNameSize * i);
  }
  // Shapes: the kind-4 one stays; the sphere, the missing one and the generated mesh get one.
  ASSERT_EQ(shape.count(), 3u);
  // Shapes are built in item order, and each result is stored back in its mesh. The coin's mesh is
  // absent because it already has a polyhedron, and its pointer is checked to be unchanged below.
  const uint32_t shaped[3] = {mesh_at(2), mesh_at(3), mesh_at(9)};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(shape.call(k).arg(0), shaped[k]);
    EXPECT_EQ(shape.call(k).arg(1), 4u);
    EXPECT_EQ(shape.call(k).arg(2), 1u);
    EXPECT_EQ(R32(shaped[k] + mo::kShape), kShapeBuilt);
  }
  EXPECT_EQ(R32(mesh_at(0) + mo::kShape), mesh_at(0) + 0x80);
  EXPECT_EQ(cubes.count(), 1u);
  EXPECT_EQ(get_bytes(kPickupTriggerTable, 128), std::vector<uint8_t>(128, 0));
}

// When the set cannot be loaded, the set-up stops early: no names are resolved, no cube frames are
// loaded, and the triggers keep their times. Only the node words are cleared, since they may still
// point into a set that has been released.
TEST_F(PickupSetupTest, InitWithoutTheSetForgetsOnlyTheNodeWords) {
  set_to_load = 0;
  for (uint32_t i = 0; i < kPickupItemCount; ++i) {
    put_u8(slot(i) + pi::kShown, 1);
    put_f32(slot(i) + pi::kTime, 3.0f);
    put_u32(slot(i) + pi::kNode, node_at(i));  // entries of the set released last time
    put_u32(slot(i) + pi::kAnim, uint32_t(-1));
  }
  put_f32(trigger(1) + pt::kTime, 4.0f);
  put_u32(slot(kPickupItemCount) + pi::kNode, 0x03000000u);  // past the slots: trigger 0's kind
  mesh_props_init(&c);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kPickupSetMissing);
  EXPECT_EQ(print.call(0).arg(1), kPickupSetName);
  for (uint32_t i = 0; i < kPickupItemCount; ++i) {
    EXPECT_EQ(R32(slot(i) + pi::kNode), 0u);
    EXPECT_EQ(R8(slot(i) + pi::kShown), 1u);
    EXPECT_EQ(RF32(slot(i) + pi::kTime), 3.0f);
  }
  EXPECT_EQ(RF32(trigger(1) + pt::kTime), 4.0f);
  EXPECT_EQ(R32(slot(kPickupItemCount) + pi::kNode), 0x03000000u);
  EXPECT_EQ(cubes.count(), 0u);
  EXPECT_EQ(resolve.count(), 0u);
  // No spawn can reach a forgotten node: the item only starts its cube frame.
  Fake start{pickup_cube_start};
  // The spawn is refused because the slot's time is still 3.0. Once only the time is put back to
  // kIdle, the same call goes through although the shown byte was never cleared, so the time
  // decides whether a slot is free.
  mesh_props_spawn(&c, 2, 0x80400000u, 0, 0, 5.0f);
  EXPECT_EQ(start.count(), 0u);  // the slot still counts as shown
  put_f32(slot(2) + pi::kTime, kIdle);
  mesh_props_spawn(&c, 2, 0x80400000u, 0, 0, 5.0f);
  EXPECT_EQ(start.count(), 1u);
  EXPECT_EQ(attach.count(), 0u);
}

// With no elements in the set, every item falls through to the resolver, which finds an animation
// for each. The index is kept even though the node allocation fails, but no quad or shape is made,
// as there is no node to hold them. The cube frames are loaded all the same.
TEST_F(PickupSetupTest, InitGivesANodelessSlotWhenNoNodeCanBeMade) {
  put_words(kSet + rs::kElementCount, {0, kElements});
  resolve.returns(7);
  alloc.returns(0);
  mesh_props_init(&c);
  for (uint32_t i = 0; i < kPickupItemCount; ++i) {
    EXPECT_EQ(R32(slot(i) + pi::kNode), 0u);
    EXPECT_EQ(RS32(slot(i) + pi::kAnim), 7);
  }
  EXPECT_EQ(generate.count(), 0u);
  EXPECT_EQ(shape.count(), 0u);
  EXPECT_EQ(cubes.count(), 1u);
}

// No shared fakes here: one test runs the real pickup_cubes_release, while another replaces it to
// count the call.
class PickupTeardownTest : public PickupFixture {};

class PickupCubeBuildTest : public PickupFixture {
 protected:
  // Nodes and meshes are numbered from 0 in call order, so call k yields node_at(k) and mesh_at(k)
  // and the pairs can be checked by one index. The flags start as 0xFF to show which bits the
  // build clears.
  void SetUp() override {
    PickupFixture::SetUp();
    alloc.body([this](Ctx* k) {
      k->r[3] = node_at(uint32_t(alloc.count()) - 1);
      put_u32(k->r[3] + sn::kFlags, 0xFFu);
    });
    generate.body([this](Ctx* k) { k->r[3] = mesh_at(uint32_t(generate.count()) - 1); });
  }
  Fake load{draw2d::texture_load};
  Fake alloc{sys::resource_alloc_init};
  Fake generate{mesh::mesh_generate_d};
  Fake identity{math::mtx44_identity};
  Fake texture{mesh::mesh_set_texture};
};

TEST_F(PickupCubeBuildTest, LoadBuildsTwoLayersOfSixFacesPerFrame) {
  load.returns(77);
  // Non-zero filler, so the zeros expected in colour, step and in-use below must have been written
  // by the load.
  for (uint32_t b = 0; b < 192; ++b) put_u8(kPickupCubeTable + b, 0x11);
  pickup_cubes_load(&c);
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), kPickupCubeTextureName);
  // OR-ing the three arguments checks in one go that all of them are 0.
  EXPECT_EQ(load.call(0).arg(1) | load.call(0).arg(2) | load.call(0).arg(3), 0u);
  EXPECT_EQ(R32(kPickupCubeTexture), 77u);
  ASSERT_EQ(alloc.count(), 36u);
  ASSERT_EQ(generate.count(), 36u);
  // Opposite faces share a plane: faces 0 and 1 set the second flag, 2 and 3 neither, 4 and 5 the
  // first. The animation test moves the same pairs along y, x and z, so the face order must agree
  // in both places.
  const uint8_t plane_a[6] = {0, 0, 0, 0, 1, 1}, plane_b[6] = {1, 1, 0, 0, 0, 0};
  uint32_t k = 0;
  for (uint32_t f = 0; f < 3; ++f) {
    for (uint32_t n = 0; n < 6; ++n) {
      // Layer A is built before layer B for each face, giving k = 12f + 2n + layer. Frame 1, face
      // 2, layer B is therefore call 17.
      for (uint32_t layer = 0; layer < 2; ++layer, ++k) {
        SCOPED_TRACE(testing::Message() << f << " " << n << " " << layer);
        const uint32_t word = cube(f) + (layer ? pc::kFacesB : pc::kFacesA) + 4 * n;
        EXPECT_EQ(R32(word), node_at(k));
        // Only bit 0x04 is cleared; the other flags from the allocator stay: 0xFF becomes 0xFB.
        EXPECT_EQ(R32(node_at(k) + sn::kFlags), 0xFBu);
        EXPECT_EQ(identity.call(k).arg(0), node_at(k) + sn::kMatrix);
        const FakeCall& g = generate.call(k);
        EXPECT_EQ(g.arg(0), layer ? kPickupFaceNameB : kPickupFaceNameA);
        EXPECT_EQ(g.arg(1), layer ? 531u : 275u);
        EXPECT_EQ(g.arg(2), plane_a[n]);
        EXPECT_EQ(g.arg(3), plane_b[n]);
        EXPECT_EQ(g.farg(0), 2.0);
        EXPECT_EQ(R32(node_at(k) + sn::kMesh), mesh_at(k));
        EXPECT_EQ(texture.call(k).arg(0), mesh_at(k));
        EXPECT_EQ(texture.call(k).arg(1), 77u);
      }
    }
    EXPECT_EQ(R32(cube(f) + pc::kColour), 0u);
    EXPECT_EQ(R8(cube(f) + pc::kStep), 0u);
    EXPECT_EQ(R8(cube(f) + pc::kInUse), 0u);
  }
  // Built once: a second load does nothing.
  pickup_cubes_load(&c);
  EXPECT_EQ(load.count(), 1u);
  EXPECT_EQ(alloc.count(), 36u);
}

// Two separate failures. Without the texture nothing is touched, and the texture word stays 0, so
// the second load below tries again. With the texture but without some nodes, the build carries on
// past each missing face.
TEST_F(PickupCubeBuildTest, LoadWithoutTextureOrNodesBuildsNothingItCannot) {
  load.returns(0);
  put_u8(cube(1) + pc::kInUse, 1);
  pickup_cubes_load(&c);
  EXPECT_EQ(R32(kPickupCubeTexture), 0u);
  EXPECT_EQ(alloc.count(), 0u);
  EXPECT_EQ(R8(cube(1) + pc::kInUse), 1u);  // the table is not cleared
  // A face whose node cannot be made stays 0 and gets no quad.
  load.returns(9);
  // Odd calls fail. Since the layers alternate, that removes every A face and keeps every B face:
  // 36 attempts, 18 quads.
  alloc.body(
      [this](Ctx* k) { k->r[3] = alloc.count() % 2 ? 0 : node_at(uint32_t(alloc.count())); });
  pickup_cubes_load(&c);
  EXPECT_EQ(alloc.count(), 36u);
  EXPECT_EQ(generate.count(), 18u);
  EXPECT_EQ(R32(cube(0) + pc::kFacesA), 0u);
  EXPECT_EQ(R32(cube(0) + pc::kFacesB), node_at(2));
}

// The texture word tells whether the frames are built: while it is 0, the release does nothing.
// Otherwise the faces go back in the order they were built, and empty face words are skipped.
TEST_F(PickupTeardownTest, CubesReleaseGivesBackEveryFaceAndTheTexture) {
  Fake release{sys::resource_release}, tex{draw2d::texture_release};
  pickup_cubes_release(&c);  // not built: nothing
  EXPECT_EQ(release.count() + tex.count(), 0u);
  put_u32(kPickupCubeTexture, 77);
  std::vector<uint32_t> expected;
  for (uint32_t f = 0; f < 3; ++f) {
    for (uint32_t n = 0; n < 6; ++n) {
      // Faces 0, 5, 10 and 15 of the 18 have no A node, which leaves 32 nodes to release.
      const uint32_t a = (f * 6 + n) % 5 == 0 ? 0 : node_at(2 * (f * 6 + n));
      const uint32_t b = node_at(2 * (f * 6 + n) + 1);
      put_u32(cube(f) + pc::kFacesA + 4 * n, a);
      put_u32(cube(f) + pc::kFacesB + 4 * n, b);
      if (a) expected.push_back(a);
      expected.push_back(b);
    }
    put_u8(cube(f) + pc::kInUse, 1);
    put_u32(cube(f) + pc::kColour, 0xFF00FF00u);
  }
  pickup_cubes_release(&c);
  ASSERT_EQ(release.count(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(release.call(k).arg(0), expected[k]);
    EXPECT_EQ(release.call(k).arg(1), 1u);
  }
  for (uint32_t f = 0; f < 3; ++f) {
    // The twelve words are the two layers of six faces. They must be cleared so that no released
    // node can be reached. In-use and colour are left as they were; the next load resets them.
    for (uint32_t w = 0; w < 12; ++w) EXPECT_EQ(R32(cube(f) + 4 * w), 0u);
    EXPECT_EQ(R8(cube(f) + pc::kInUse), 1u);
    EXPECT_EQ(R32(cube(f) + pc::kColour), 0xFF00FF00u);
  }
  ASSERT_EQ(tex.count(), 1u);
  EXPECT_EQ(tex.call(0).arg(0), 77u);
  EXPECT_EQ(R32(kPickupCubeTexture), 0u);
}

// Ownership decides what happens to a node. One from the set file is detached, loses its world
// shape and keeps its slot word, because its memory goes with the set when that is unloaded. One
// made by the module is released singly and its slot word is cleared.
TEST_F(PickupTeardownTest, ReleaseFreesMadeNodesAndKeepsSetNodes) {
  Fake release{sys::resource_release}, free_block{sys::mem_free};
  Fake unload{flow::resource_set_unload_entry}, cubes{pickup_cubes_release};
  put_u32(pools::kPickupFileSet, kSet);
  show(0, node_at(0), 2.0f);  // set-file node, in the scene, with a world shape
  // A non-zero instance table marks the node as being in the scene. The made nodes have none, so
  // just one detach is expected.
  put_u32(node_at(0) + sn::kInstanceTable, kTable);
  put_u32(node_at(0) + sn::kBlock, 0x80580000u);
  show(1, node_at(1), 2.0f, 4);  // module-made, not attached, no shape
  show(2, 0, 2.0f);
  show(kPickupItemCount - 1, node_at(kPickupItemCount - 1), 2.0f, 4);  // the last, module-made
  // Must not be taken for a twelfth slot; node_at(30) appearing in a release or detach call would
  // show the loop running too far.
  put_u32(slot(kPickupItemCount) + pi::kNode, node_at(30));  // the word past the last slot
  mesh_props_release(&c);
  ASSERT_EQ(detach.count(), 1u);
  EXPECT_EQ(detach.call(0).arg(0), node_at(0));
  ASSERT_EQ(free_block.count(), 1u);
  EXPECT_EQ(free_block.call(0).arg(0), 0x80580000u);
  EXPECT_EQ(free_block.call(0).arg(1), 4u);
  EXPECT_EQ(R32(node_at(0) + sn::kBlock), 0u);
  ASSERT_EQ(release.count(), 2u);
  EXPECT_EQ(release.call(0).arg(0), node_at(1));
  EXPECT_EQ(release.call(0).arg(1), 1u);
  EXPECT_EQ(release.call(1).arg(0), node_at(kPickupItemCount - 1));
  EXPECT_EQ(R32(slot(0) + pi::kNode), node_at(0));
  EXPECT_EQ(R32(slot(1) + pi::kNode), 0u);
  EXPECT_EQ(R8(slot(0) + pi::kShown), 1u);  // flags and times stay
  EXPECT_EQ(RF32(slot(1) + pi::kTime), 2.0f);
  ASSERT_EQ(unload.count(), 1u);
  EXPECT_EQ(unload.call(0).arg(0), kSet);
  EXPECT_EQ(unload.call(0).arg(1) | unload.call(0).arg(2), 0u);
  EXPECT_EQ(R32(pools::kPickupFileSet), 0u);
  EXPECT_EQ(cubes.count(), 1u);
}

TEST_F(PickupTeardownTest, ResetEndsTheSlotsAtOrAboveK) {
  // Values on both sides of the limit: kK itself ends the item and so does 1e-30, while -1e-30,
  // the idle time and NaN do not. Slot 8 ends without a node, so detach is called with 0 for it.
  const float times[kPickupItemCount] = {-0.5f,   kK,   1e-30f, 3.0f,  kNaN, kIdle,
                                         -1e-30f, 9.0f, kK,     0.25f, 5.0f};  // the last ends
  for (uint32_t i = 0; i < kPickupItemCount; ++i) show(i, i == 8 ? 0 : node_at(i), times[i]);
  for (uint32_t b = 0; b < 128; ++b) put_u8(kPickupTriggerTable + b, 0x3F);
  put_u8(cube(0) + pc::kInUse, 1);
  mesh_props_reset(&c);
  std::vector<uint32_t> detached;
  for (const FakeCall& k : detach.calls()) detached.push_back(k.arg(0));
  EXPECT_EQ(detached, (std::vector<uint32_t>{node_at(1), node_at(2), node_at(3), node_at(7), 0,
                                             node_at(9), node_at(10)}));
  for (uint32_t i = 0; i < kPickupItemCount; ++i) {
    SCOPED_TRACE(i);
    // A comparison with NaN is false, so slot 4 counts as not ending and keeps both its flag and
    // its time.
    const bool ends = times[i] >= kK;
    EXPECT_EQ(R8(slot(i) + pi::kShown), ends ? 0u : 1u);
    if (ends) {
      EXPECT_EQ(RF32(slot(i) + pi::kTime), kIdle);
    }
  }
  EXPECT_TRUE(std::isnan(RF32(slot(4) + pi::kTime)));
  EXPECT_EQ(get_bytes(kPickupTriggerTable, 128), std::vector<uint8_t>(128, 0));
  // Reset leaves the cube frames alone. A frame stops by itself on its next animation step, when
  // it finds that its item is no longer shown.
  EXPECT_EQ(R8(cube(0) + pc::kInUse), 1u);
}
}  // namespace
