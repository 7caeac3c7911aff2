/*
 * Builds the kind-mesh set in guest memory, releases it and drops a reference to its shared
 * texture, then checks the record, the calls made and their order. The set is one heap record
 * whose address stands in a global word, so a test reads the result through that word, and a zero
 * there means no set. The first fixture replaces the mesh builder, texture manager, lists and
 * printing with fakes, which makes order, arguments and failures visible. The second fixture lets
 * the real mesh builder run and fakes the layer below it, to see the meshes that come out.
 */
#include "game/mesh/kind_mesh_set.h"

#include <set>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/debug_print.h"
#include "game/system/lists.h"
#include "tests/game/mesh/kind_mesh_image.h"
#include "tests/game/mesh/mesh_shape_fakes.h"
#include "tests/support/guest_heap.h"

namespace {
namespace ks = mesh::mesh_kind_set;

// Answers of the fakes: a texture handle, a list address and the base of the mesh addresses. The
// tests compare these values and put no data behind them.
constexpr int32_t kAtlas = 0x77;
constexpr uint32_t kList = 0x80540000;
constexpr uint32_t kMeshBase = 0x80600000;

class KindMeshSetTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    kind_image::put_all();
    put_str(mesh::kMeshKindAtlasName, "particles");
    // A build that finds a nonzero word here reports and stops, so each test has to start with no
    // set.
    put_u32(mesh::kMeshKindSetPtr, 0);
  }
  // Reads the global anew on each call, so it gives 0 after a release or a failed build. flat()
  // and pyramid() read through it and need a live set; take the address into a local before
  // releasing.
  uint32_t set() const { return R32(mesh::kMeshKindSetPtr); }
  uint32_t flat(uint32_t k) const { return R32(set() + ks::kFlatMeshes + 4 * k); }
  uint32_t pyramid(uint32_t j) const { return R32(set() + ks::kPyramidMeshes + 4 * j); }

  // Logs allocations and frees with address, size and category, and can be told to fail all of
  // them or one by its index.
  GuestHeap heap;
  Fake print{sys::debug_print_alt};
  Fake load{draw2d::texture_load, [](Ctx* c) { c->r[3] = uint32_t(kAtlas); }};
  Fake release{draw2d::texture_release};
  Fake list{sys::list_create, [](Ctx* c) { c->r[3] = kList; }};
  Fake list_free{sys::list_destroy};
  // Each build answers a mesh of its own; a destroy clears its slot as the real one does.
  uint32_t builds = 0;
  bool build_fails = false;
  // Build number n answers kMeshBase + 0x100 * n, so a stored address tells which call made it:
  // pyramid 5 is build 21 and gets 0x80601500. A failing build does not advance the counter, and
  // the counter runs on over several sets in one test.
  Fake build{mesh::mesh_kind_build,
             [this](Ctx* c) { c->r[3] = build_fails ? 0u : kMeshBase + 0x100u * builds++; }};
  // The argument is the address of the slot inside the record, not the mesh, which is why the
  // record must still be there while meshes are destroyed.
  Fake destroy{mesh::mesh_destroy, [](Ctx* c) { W32(c->r[3], 0); }};
};

// ---- Build ------------------------------------------------------------------------------------

TEST_F(KindMeshSetTest, BuildMakesEveryMeshInItsOrder) {
  EXPECT_EQ(mesh::mesh_kind_set_build(&c, 2.0f, 0.5f), 1);
  ASSERT_NE(set(), 0u);
  // One allocation for the record and one for the slot array, 256 bytes for a capacity of 64, thus
  // four bytes a slot.
  ASSERT_EQ(heap.allocs.size(), 2u);
  EXPECT_EQ(heap.allocs[0].addr, set());
  EXPECT_EQ(heap.allocs[0].size, ks::kSize);
  EXPECT_EQ(heap.allocs[0].category, 7u);
  EXPECT_EQ(heap.allocs[1].size, 256u);
  EXPECT_EQ(heap.allocs[1].category, 7u);
  EXPECT_EQ(print.count(), 0u);

  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), mesh::kMeshKindAtlasName);
  EXPECT_EQ(load.call(0).arg(1), 0u);
  EXPECT_EQ(load.call(0).arg(2), 0u);
  EXPECT_EQ(load.call(0).arg(3), 0u);
  EXPECT_EQ(RS32(set() + ks::kAtlasTexture), kAtlas);

  // Sixteen flat meshes with the atlas, then the list and the slots, then 64 pyramids.
  ASSERT_EQ(build.count(), 80u);
  for (uint32_t k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    const FakeCall& b = build.call(k);
    EXPECT_EQ(b.arg(0), k);
    EXPECT_EQ(int32_t(b.arg(1)), kAtlas);
    // The flag is compared by its low byte, so whatever the upper bits of the register hold does
    // not matter.
    EXPECT_EQ(b.arg(2) & 0xFF, 0u);
    EXPECT_EQ(float(b.farg(0)), kind_image::kScale);
    EXPECT_EQ(flat(k), kMeshBase + 0x100 * k);
  }
  // Pyramid j comes from build 16 + j, and the kinds run 0 to 15 four times over. For example j =
  // 37 is kind 37 % 16 = 5, made by build 53 at 0x80603500.
  for (uint32_t j = 0; j < 64; ++j) {
    SCOPED_TRACE(j);
    const FakeCall& b = build.call(16 + j);
    EXPECT_EQ(b.arg(0), j % 16);
    EXPECT_EQ(b.arg(1), 0u);
    EXPECT_NE(b.arg(2) & 0xFF, 0u);
    EXPECT_EQ(float(b.farg(0)), kind_image::kScale);
    EXPECT_EQ(pyramid(j), kMeshBase + 0x100 * (16 + j));
  }
  // Four separate pyramids of kind 5.
  EXPECT_EQ((std::set<uint32_t>{pyramid(5), pyramid(21), pyramid(37), pyramid(53)}).size(), 4u);
  const std::vector<uint32_t>& order = fake_call_order();
  // The record is allocated before the atlas is loaded, so a failed load has a record to give
  // back. The full list is compared, so an extra or moved call to a logged fake fails the test.
  std::vector<uint32_t> want{sys::mem_alloc, draw2d::texture_load};
  for (int k = 0; k < 16; ++k) want.push_back(mesh::mesh_kind_build);
  want.push_back(sys::list_create);
  want.push_back(sys::mem_alloc);
  for (int j = 0; j < 64; ++j) want.push_back(mesh::mesh_kind_build);
  EXPECT_EQ(order, want);

  ASSERT_EQ(list.count(), 1u);
  EXPECT_EQ(list.call(0).arg(0), 64u);
  EXPECT_EQ(list.call(0).arg(1) & 0xFF, 1u);
  EXPECT_EQ(list.call(0).arg(2) & 0xFF, 1u);
  EXPECT_EQ(R32(set() + ks::kEntryList), kList);
  EXPECT_EQ(R32(set() + ks::kSlotArray), heap.allocs[1].addr);
  EXPECT_EQ(RS32(set() + ks::kSlotCapacity), 64);
  // Entry i is base + i x step. With 2.0 and 0.5 every entry is exact, and the last, i = 19, is 2
  // + 9.5 = 11.5.
  for (uint32_t i = 0; i < 20; ++i)
    EXPECT_EQ(RF32(set() + ks::kFloatTable + 4 * i), 2.0f + 0.5f * i);
  EXPECT_EQ(RF32(set() + ks::kFloatTable + 4 * 19), 11.5f);
  EXPECT_EQ(R32(set() + ks::kSharedTexture), 0u);
  EXPECT_EQ(R8(set() + ks::kSharedTextureRefs), 0u);
  // The three bytes after the reference byte are never written.
  for (uint32_t a = ks::kSharedTextureRefs + 1; a < ks::kSize; ++a) EXPECT_EQ(R8(set() + a), 0xA5);
}

TEST_F(KindMeshSetTest, FloatTableRoundsEachStepToSingle) {
  // Cases where rounding matters: at 16777216 neighbouring floats are 2 apart, so entry 1,
  // 16777217.5 before rounding, becomes 16777218.
  struct Case {
    float base, step;
  } cases[] = {{2.0f, 0.5f}, {0.1f, 0.3f}, {16777216.0f, 1.5f}, {-3.7f, 1e-3f}, {1e30f, 1e29f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.base << " + i x " << k.step);
    // Clearing the word lets the next build start afresh without a release; the earlier record
    // just stays allocated on the test heap.
    put_u32(mesh::kMeshKindSetPtr, 0);
    ASSERT_EQ(mesh::mesh_kind_set_build(&c, k.base, k.step), 1);
    for (uint32_t i = 0; i < 20; ++i) {
      // The volatile product is rounded to single before the base is added. Without it the
      // compiler could fuse both steps into one rounding and the expected value could differ in
      // its last bit.
      volatile float product = float(i) * k.step;
      const float want = product + k.base;
      EXPECT_EQ(R32(set() + ks::kFloatTable + 4 * i), f32_bits(want)) << i;
    }
  }
}

TEST_F(KindMeshSetTest, SecondBuildChangesNothing) {
  ASSERT_EQ(mesh::mesh_kind_set_build(&c, 2.0f, 0.5f), 1);
  const uint32_t first = set();
  const std::vector<uint8_t> before = get_bytes(first, ks::kSize);
  const size_t allocs = heap.allocs.size();
  // Base and step differ from the first build, so a rewritten table would show as 9 instead of 2
  // in entry 0. An existing set still counts as success and answers 1.
  EXPECT_EQ(mesh::mesh_kind_set_build(&c, 9.0f, 9.0f), 1);
  EXPECT_EQ(set(), first);
  EXPECT_EQ(get_bytes(first, ks::kSize), before);
  EXPECT_EQ(heap.allocs.size(), allocs);
  EXPECT_EQ(build.count(), 80u);
  EXPECT_EQ(load.count(), 1u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), mesh::kMeshKindSetExistsText);
}

TEST_F(KindMeshSetTest, BuildWithoutARecordReportsAndGivesZero) {
  // With no record there is nowhere to keep results, so the build must stop before it loads the
  // atlas or makes a mesh.
  heap.fail = true;
  EXPECT_EQ(mesh::mesh_kind_set_build(&c, 2.0f, 0.5f), 0);
  EXPECT_EQ(set(), 0u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), mesh::kMeshKindSetNoMemoryText);
  EXPECT_EQ(load.count(), 0u);
  EXPECT_EQ(build.count(), 0u);
}

TEST_F(KindMeshSetTest, BuildWithoutTheAtlasFreesTheRecordAndCanStartAgain) {
  // Handle 0 means the load failed. The later load.returns puts a usable handle back for the
  // second try.
  load.returns(0);
  EXPECT_EQ(mesh::mesh_kind_set_build(&c, 2.0f, 0.5f), 0);
  EXPECT_EQ(set(), 0u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), mesh::kMeshKindSetNoAtlasText);
  // The record goes back under category 7, the one it was allocated with, and the global is zero
  // again, so no pointer to freed memory is left.
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, heap.allocs[0].addr);
  EXPECT_EQ(heap.frees[0].category, 7u);
  EXPECT_EQ(build.count(), 0u);
  EXPECT_EQ(list.count(), 0u);
  // A later build starts from the beginning.
  load.returns(uint32_t(kAtlas));
  EXPECT_EQ(mesh::mesh_kind_set_build(&c, 2.0f, 0.5f), 1);
  EXPECT_NE(set(), 0u);
  // The failed try stopped before its first mesh, so the 80 builds all belong to the second.
  EXPECT_EQ(build.count(), 80u);
}

TEST_F(KindMeshSetTest, FailedPartsAreStoredAsZeroAndTheBuildStillSucceeds) {
  build_fails = true;
  list.returns(0);
  // The index counts from 0, and allocation 0 is the record, which has to succeed here.
  heap.fail_at = 1;  // the slot array
  EXPECT_EQ(mesh::mesh_kind_set_build(&c, 2.0f, 0.5f), 1);
  ASSERT_NE(set(), 0u);
  for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(flat(k), 0u);
  for (uint32_t j = 0; j < 64; ++j) EXPECT_EQ(pyramid(j), 0u);
  EXPECT_EQ(R32(set() + ks::kEntryList), 0u);
  EXPECT_EQ(R32(set() + ks::kSlotArray), 0u);
  // The capacity is stored even when the slot array is missing, so a nonzero capacity does not
  // prove that there is an array.
  EXPECT_EQ(RS32(set() + ks::kSlotCapacity), 64);
  EXPECT_EQ(print.count(), 0u);
}

// ---- Release ----------------------------------------------------------------------------------

TEST_F(KindMeshSetTest, ReleaseFreesEverythingInItsOrder) {
  // Without a shared texture first, then with one; the list count checked below relies on this
  // order.
  for (int32_t shared : {0, 0x55}) {
    SCOPED_TRACE(shared);
    put_u32(mesh::kMeshKindSetPtr, 0);
    ASSERT_EQ(mesh::mesh_kind_set_build(&c, 2.0f, 0.5f), 1);
    // Both are read before the release, since afterwards set() gives 0.
    const uint32_t s = set(), slots = R32(s + ks::kSlotArray);
    put_u32(s + ks::kSharedTexture, uint32_t(shared));
    fake_call_order().clear();
    // The fakes keep counting over both passes, so each pass looks at the calls after these marks;
    // in the second pass the destroys start at 80.
    const size_t destroys = destroy.count(), releases = release.count(), frees = heap.frees.size();

    mesh::mesh_kind_set_release(&c);
    EXPECT_EQ(set(), 0u);
    ASSERT_EQ(destroy.count() - destroys, 80u);
    for (uint32_t k = 0; k < 16; ++k)
      EXPECT_EQ(destroy.call(destroys + k).arg(0), s + ks::kFlatMeshes + 4 * k);
    for (uint32_t j = 0; j < 64; ++j)
      EXPECT_EQ(destroy.call(destroys + 16 + j).arg(0), s + ks::kPyramidMeshes + 4 * j);
    // The reference byte is still 0 from the build, yet a nonzero shared handle is released, so
    // the handle decides and not the count.
    ASSERT_EQ(release.count() - releases, shared ? 2u : 1u);
    EXPECT_EQ(int32_t(release.call(releases).arg(0)), kAtlas);
    if (shared) {
      EXPECT_EQ(int32_t(release.call(releases + 1).arg(0)), shared);
    }
    ASSERT_EQ(list_free.count(), size_t(shared ? 2 : 1));
    EXPECT_EQ(list_free.calls().back().arg(0), kList);
    ASSERT_EQ(heap.frees.size() - frees, 2u);
    EXPECT_EQ(heap.frees[frees].addr, slots);
    EXPECT_EQ(heap.frees[frees + 1].addr, s);
    for (size_t i = frees; i < heap.frees.size(); ++i) EXPECT_EQ(heap.frees[i].category, 7u);

    // The record is freed last, because the mesh slots to destroy lie inside it and the shared
    // handle is stored there.
    std::vector<uint32_t> want;
    for (int k = 0; k < 16; ++k) want.push_back(mesh::mesh_destroy);
    want.insert(want.end(), {draw2d::texture_release, sys::list_destroy, sys::mem_free});
    for (int j = 0; j < 64; ++j) want.push_back(mesh::mesh_destroy);
    if (shared) want.push_back(draw2d::texture_release);
    want.push_back(sys::mem_free);
    EXPECT_EQ(fake_call_order(), want);
    EXPECT_EQ(print.count(), 0u);
  }
}

TEST_F(KindMeshSetTest, ReleaseWithoutASetOnlyReports) {
  ASSERT_EQ(mesh::mesh_kind_set_build(&c, 2.0f, 0.5f), 1);
  mesh::mesh_kind_set_release(&c);
  const size_t frees = heap.frees.size();
  mesh::mesh_kind_set_release(&c);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), mesh::kMeshKindSetNoneText);
  EXPECT_EQ(heap.frees.size(), frees);
  // All 80 destroys and the single texture release come from the first release; the second adds
  // none.
  EXPECT_EQ(destroy.count(), 80u);
  EXPECT_EQ(release.count(), 1u);
}

TEST_F(KindMeshSetTest, BuildAfterReleaseMakesANewSet) {
  ASSERT_EQ(mesh::mesh_kind_set_build(&c, 2.0f, 0.5f), 1);
  mesh::mesh_kind_set_release(&c);
  EXPECT_EQ(mesh::mesh_kind_set_build(&c, 1.0f, 1.0f), 1);
  EXPECT_NE(set(), 0u);
  EXPECT_EQ(build.count(), 160u);
  // Entry 3 is 1 + 3 x 1 = 4; values kept from the first set would give 3.5.
  EXPECT_EQ(RF32(set() + ks::kFloatTable + 4 * 3), 4.0f);
}

// ---- Shared-texture release and the stub ------------------------------------------------------

TEST_F(KindMeshSetTest, SharedTextureReleaseDropsOneReferenceOfThatTextureOnly) {
  ASSERT_EQ(mesh::mesh_kind_set_build(&c, 2.0f, 0.5f), 1);
  const uint32_t s = set();
  // The handle must equal a nonzero shared handle, so 0 against 0 is reported and the count stays
  // 3. Negative handles match like others. The count is one byte and wraps, so dropping from 0
  // gives 255 without a report.
  struct Case {
    int32_t shared, handle;
    uint8_t refs, want;
    bool reported;
  } cases[] = {
      {0x40, 0x40, 0, 255, false}, {0x40, 0x40, 3, 2, false}, {0x40, 0x41, 3, 3, true},
      {0x40, 0, 3, 3, true},       {0, 0, 3, 3, true},        {-2, -2, 1, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.shared << " " << k.handle);
    put_u32(s + ks::kSharedTexture, uint32_t(k.shared));
    put_u8(s + ks::kSharedTextureRefs, k.refs);
    const size_t prints = print.count();
    mesh::mesh_kind_texture_unref(&c, k.handle);
    EXPECT_EQ(R8(s + ks::kSharedTextureRefs), k.want);
    EXPECT_EQ(print.count() - prints, k.reported ? 1u : 0u);
    if (k.reported) {
      EXPECT_EQ(print.calls().back().arg(0), mesh::kMeshKindUnrefText);
    }
  }
  EXPECT_EQ(release.count(), 0u) << "the texture itself is not released";
  // Without a set: only the report.
  put_u32(mesh::kMeshKindSetPtr, 0);
  const size_t prints = print.count();
  mesh::mesh_kind_texture_unref(&c, 0x40);
  EXPECT_EQ(print.count(), prints + 1);
}

TEST_F(KindMeshSetTest, StubAnswersOne) {
  // A value other than 1 goes in first, so the answer cannot be a register left as it was.
  c.r[3] = 77;
  EXPECT_EQ(mesh::mesh_kind_return_one(&c), 1);
  EXPECT_EQ(fake_call_order().size(), 0u);
}

// ---- With the real builders -------------------------------------------------------------------

class KindMeshSetWithBuildersTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    kind_image::put_all();
    put_u32(mesh::kMeshKindSetPtr, 0);
  }
  GuestHeap heap;
  // Records the created meshes in order, so flat mesh k is made[k] and pyramid j is made[16 + j].
  MeshCreateFake create;
  Fake texture{mesh::mesh_set_texture, [](Ctx* c) { c->r[3] = 1; }};
  Fake print{sys::debug_print_alt};
  Fake load{draw2d::texture_load, [](Ctx* c) { c->r[3] = uint32_t(kAtlas); }};
  Fake list{sys::list_create, [](Ctx* c) { c->r[3] = kList; }};
};

TEST_F(KindMeshSetWithBuildersTest, EveryKindHasItsFlatMeshAndFourPyramids) {
  ASSERT_EQ(mesh::mesh_kind_set_build(&c, 2.0f, 0.5f), 1);
  const uint32_t s = R32(mesh::kMeshKindSetPtr);
  ASSERT_EQ(create.made.size(), 80u);
  // The flat meshes carry the atlas, one texture call each, in kind order.
  ASSERT_EQ(texture.count(), 16u);
  // Sixteen texture calls for 80 meshes also mean that the pyramids make none.
  for (uint32_t k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(R32(s + ks::kFlatMeshes + 4 * k), create.made[k].mesh);
    EXPECT_EQ(texture.call(k).arg(0), create.made[k].mesh);
    EXPECT_EQ(int32_t(texture.call(k).arg(1)), kAtlas);
    EXPECT_NE(create.made[k].uvs, 0u);
  }
  // Kind 5 (five outline points): one flat mesh of 5 vertices, four separate pyramids of 6.
  EXPECT_EQ(create.made[5].vertex_count, 5u);
  std::set<uint32_t> pyramids;
  // These are the four indices with j % 16 = 5. Their positions agree bit for bit while the mesh
  // addresses differ, so each is a copy of its own and can be changed or destroyed alone.
  for (uint32_t j : {5u, 21u, 37u, 53u}) {
    const CreatedMesh& m = create.made[16 + j];
    EXPECT_EQ(R32(s + ks::kPyramidMeshes + 4 * j), m.mesh);
    EXPECT_EQ(m.vertex_count, 6u) << j;
    EXPECT_EQ(m.xyz_bits, create.made[16 + 5].xyz_bits) << j;
    pyramids.insert(m.mesh);
  }
  EXPECT_EQ(pyramids.size(), 4u);
  // Only the flat makers' temporary arrays come and go: the record and the slots stay.
  EXPECT_EQ(heap.live_count(), 2u);
  EXPECT_EQ(print.count(), 0u);
}
}  // namespace
