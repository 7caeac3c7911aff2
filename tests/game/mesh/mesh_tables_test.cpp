/*
 * Runs the mesh table's create, destroy, acquire and release calls, and the setup of the shape
 * work tables, against guest memory. A table is a header with three parallel arrays: slot i owns a
 * mesh pointer, a quad map and an in-use byte. Acquire tries an idle mesh with the requested key,
 * then an empty slot, then the regeneration of an idle mesh, and gives 0 when all slots are out;
 * release idles a mesh but keeps it in its slot. The tests plant slot states by hand and replace
 * the generators, shape builder and material calls with recording fakes.
 */
#include "game/mesh/mesh_tables.h"

#include <cmath>
#include <limits>
#include <vector>

#include "game/flow/scene_table.h"
#include "game/mesh/object_shapes.h"
#include "game/mesh/quad_generator.h"
#include "game/mesh/quad_points.h"
#include "game/system/debug_print.h"
#include "game/system/weld_tables.h"
#include "game/video/movie_frame_textures.h"
#include "tests/game/mesh/mesh_fixture.h"

namespace {
namespace mt = mesh::mesh_table;
namespace mo = mesh::mesh_object;
namespace mm = mesh::mesh_material;
namespace qm = mesh::quad_pixel_map;

// The regions lie far enough apart not to meet: meshes and materials are planted 0x100 apart at
// small indices, and kNewMesh is 0x80000 above kMeshes, so a generated mesh cannot be mistaken for
// a planted one.
constexpr uint32_t kOut = 0x80500000u, kMeshes = 0x80600000u, kMats = 0x80700000u;
constexpr uint32_t kNewMesh = 0x80680000u;
uint32_t mesh_at(uint32_t i) { return kMeshes + 0x100 * i; }

class MeshTablesTest : public MeshTest {
 protected:
  // This fake lives as long as the test, so its count adds up over the rounds of a loop. Tests
  // that print in more than one round must compare against the count before the round.
  Fake print_{sys::debug_print_alt};

  void SetUp() override {
    MeshTest::SetUp();
    // Acquire reads its key limits from guest memory, so they must be there before a lookup. With
    // these values a stored height of 2.0 matches a request for 2.005 but not one for 3.0.
    put_f32(mesh::kImgKeyUpper, 0.01f);
    put_f32(mesh::kImgKeyLower, -0.01f);
  }
  // The arguments go straight into registers r3 to r6 as full words. That lets a test pass 0x1FE
  // as the kind and see that the table keeps the low byte, 0xFE. The table address, or 0 on
  // failure, comes back in r3.
  uint32_t create(int32_t n, uint32_t kind = 0, uint32_t shape = 0, uint32_t origin = 0) {
    c.r[3] = uint32_t(n), c.r[4] = kind, c.r[5] = shape, c.r[6] = origin;
    mesh::mesh_table_create.tail(&c);
    return c.r[3];
  }
  static uint32_t slot(uint32_t t, uint32_t i) { return R32(t + mt::kSlots) + 4 * i; }
  // The three address helpers read the array pointer from the table header at each call, so they
  // need a live table. The element sizes differ: four bytes for a slot, one for an in-use byte,
  // qm::kSize for a map.
  static uint32_t in_use(uint32_t t, uint32_t i) { return R32(t + mt::kInUse) + i; }
  static uint32_t map(uint32_t t, uint32_t i) { return R32(t + mt::kMaps) + qm::kSize * i; }
  // Slot i holds mesh_at(i), built for (w, h, key), handed out or idle.
  static void fill(uint32_t t, uint32_t i, bool out, int32_t w = 64, int32_t h = 32,
                   float key = 2.0f) {
    const uint32_t m = mesh_at(i);
    // Clearing the mesh first leaves its shape word 0, so a later non-zero shape was written by
    // the code under test or by the test itself.
    mem_fill(m, 0, mo::kSize);
    put_u32(m + mo::kMaterial, kMats + 0x100 * i);
    put_u32(slot(t, i), m);
    put_u8(in_use(t, i), out ? 1 : 0);
    // The key has to be planted in the map because create leaves the maps unset, and acquire
    // compares a request with the map of the slot, not with the mesh.
    put_u32(map(t, i) + qm::kPixelWidth, uint32_t(w));
    put_u32(map(t, i) + qm::kPixelHeight, uint32_t(h));
    put_f32(map(t, i) + qm::kQuadHeight, key);
  }
  uint32_t acquire(uint32_t t, int32_t w, int32_t h, uint32_t out, float key) {
    return mesh::mesh_table_acquire(&c, t, w, h, out, key);
  }
};

// ---- mesh_layer_init ----

TEST_F(MeshTablesTest, LayerInitMakesTheThreeShapeWorkTables) {
  struct Case {
    std::vector<uint32_t> results;
    size_t asserts;
  } cases[] = {{{0x81500000u, 0x81500100u, 0x81500200u}, 0},
               {{0, 0x81500100u, 0x81500200u}, 1},
               {{0x81500000u, 0x81500100u, 0}, 1},
               {{0, 0, 0}, 1}};
  for (const Case& k : cases) {
    // The counter hands out one result per allocation, and at() would throw on a fourth. Three
    // failures still expect one assertion, so the results are judged together after all three
    // requests, not one by one.
    size_t n = 0;
    Fake alloc(sys::resource_record_alloc, [&](Ctx* x) { x->r[3] = k.results.at(n++); });
    Fake assert_fail(video::assert_fail);
    mesh::mesh_layer_init(&c);
    ASSERT_EQ(alloc.count(), 3u);
    EXPECT_EQ(alloc.call(0).arg(0), 3072u);
    EXPECT_EQ(alloc.call(1).arg(0), 3072u);
    EXPECT_EQ(alloc.call(2).arg(0), 1024u);
    // A failed record is stored as 0 too, which is the value the polyhedron builder recognises as
    // a missing work table.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(R32(mesh::kShapeWorkRecords + 4 * i), k.results[i]);
    ASSERT_EQ(assert_fail.count(), k.asserts);
    if (k.asserts) {
      const FakeCall& a = assert_fail.call(0);
      EXPECT_EQ(a.arg(0), 0u);
      EXPECT_EQ(a.arg(1), mesh::kMeshLayerInitFailText);
      EXPECT_EQ(a.arg(2), mesh::kMeshSourceFileText);
      EXPECT_EQ(a.arg(3), 109u);
    }
  }
}

// ---- mesh_table_create and mesh_table_destroy ----

TEST_F(MeshTablesTest, CreateAllocatesTheTableAndItsArrays) {
  const uint32_t t = create(6, 0x1FE, 0x101, 0x301);  // the low bytes: 0xFE, 1, 1
  ASSERT_NE(t, 0u);
  ASSERT_EQ(heap.allocs.size(), 4u);
  // For six slots: a 20-byte header, 6 * 4 = 24 bytes of mesh pointers, 6 * 36 = 216 bytes of maps
  // and 6 * 1 = 6 in-use bytes.
  const uint32_t sizes[] = {20, 24, 216, 6};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(heap.allocs[i].size, sizes[i]) << i;
    EXPECT_EQ(heap.allocs[i].category, 4u) << i;
  }
  EXPECT_EQ(heap.allocs[0].addr, t);
  EXPECT_EQ(R32(t + mt::kSlots), heap.allocs[1].addr);
  EXPECT_EQ(R32(t + mt::kMaps), heap.allocs[2].addr);
  EXPECT_EQ(R32(t + mt::kInUse), heap.allocs[3].addr);
  EXPECT_EQ(RS32(t + mt::kCapacity), 6);
  EXPECT_EQ(R8(t + mt::kKind), 0xFEu);
  EXPECT_EQ(R8(t + mt::kShapeFlag), 1u);
  EXPECT_EQ(R8(t + mt::kOrigin), 1u);
  // Slots and in-use bytes are cleared; the maps are left as allocated (0xA5).
  EXPECT_EQ(get_bytes(heap.allocs[1].addr, 24), std::vector<uint8_t>(24, 0));
  EXPECT_EQ(get_bytes(heap.allocs[3].addr, 6), std::vector<uint8_t>(6, 0));
  EXPECT_EQ(get_bytes(heap.allocs[2].addr, 216), std::vector<uint8_t>(216, 0xA5));
}

TEST_F(MeshTablesTest, CreateFailuresFreeWhatWasAllocated) {
  // With 0 the header itself is refused and there is nothing to free. With 1, 2 or 3 an array is
  // refused, and three frees are expected each time: four blocks less the refused one. The other
  // arrays are thus still requested after a failure, and the cleanup has to cope with a null among
  // them.
  for (uint32_t fail_at : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(fail_at);
    heap.allocs.clear();
    heap.frees.clear();
    heap.fail_at = fail_at;
    EXPECT_EQ(create(4), 0u);
    EXPECT_TRUE(heap.live().empty());
    // Every block that was allocated is freed, the table last, all in category 4.
    EXPECT_EQ(heap.frees.size(), fail_at == 0 ? 0u : 3u);
    for (const auto& f : heap.frees) EXPECT_EQ(f.category, 4u);
    if (fail_at) {
      EXPECT_EQ(heap.frees.back().addr, heap.allocs[0].addr);
    }
  }
}

TEST_F(MeshTablesTest, DestroyFreesEveryMeshAndReportsThoseHandedOut) {
  const uint32_t t = create(4);
  fill(t, 0, false);
  fill(t, 2, true);
  fill(t, 3, true);
  // The array addresses are saved now because the header that holds them is freed by the destroy
  // call.
  const uint32_t slots = R32(t + mt::kSlots), maps = R32(t + mt::kMaps), uses = R32(t + mt::kInUse);
  Fake destroy(mesh::mesh_destroy);
  heap.frees.clear();
  fake_call_order().clear();
  mesh::mesh_table_destroy(&c, t);
  ASSERT_EQ(destroy.count(), 3u);
  // mesh_destroy is given the address of the slot, not the mesh. Slot 1 is empty and skipped, so
  // the second call is for slot 2, at slots + 2 * 4.
  EXPECT_EQ(destroy.call(0).arg(0), slots);
  EXPECT_EQ(destroy.call(1).arg(0), slots + 8);
  EXPECT_EQ(destroy.call(2).arg(0), slots + 12);
  // The fake destroyer writes nothing, so these zeros were stored by the table's own code.
  EXPECT_EQ(get_bytes(slots, 16), std::vector<uint8_t>(16, 0));
  ASSERT_EQ(print_.count(), 2u);
  EXPECT_EQ(print_.call(0).arg(0), mesh::kTableDestroyInUseText);
  // Each report comes before the destruction of its mesh.
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{mesh::mesh_destroy, sys::debug_print_alt, mesh::mesh_destroy,
                                   sys::debug_print_alt, mesh::mesh_destroy, sys::mem_free,
                                   sys::mem_free, sys::mem_free, sys::mem_free}));
  std::vector<uint32_t> freed;
  for (const auto& f : heap.frees) freed.push_back(f.addr);
  EXPECT_EQ(freed, (std::vector<uint32_t>{slots, maps, uses, t}));

  // Destroying table 0 must return before any neighbour is called, including the allocator.
  fake_call_order().clear();
  mesh::mesh_table_destroy(&c, 0);
  EXPECT_TRUE(fake_call_order().empty());
}

// ---- mesh_table_acquire ----

struct AcquireFakes {
  // Defaults for the successful path. A test can override one result, for example to make
  // generation fail; building the struct inside a loop gives each round fresh counts.
  Fake generate{mesh::mesh_generate}, regenerate{mesh::mesh_regenerate},
      shape{mesh::object_shape_build};
  AcquireFakes() {
    generate.returns(kNewMesh);
    regenerate.returns(1);
    shape.returns(0x81700000u);
    mem_fill(kNewMesh, 0, mo::kSize);
  }
};

TEST_F(MeshTablesTest, AnIdleMeshWithTheKeyIsHandedOutAgain) {
  AcquireFakes f;
  const uint32_t t = create(3, 0, 1);
  fill(t, 0, true);   // same key, but handed out
  fill(t, 1, false);  // same key, idle
  fill(t, 2, false, 64, 32, 3.0f);
  // The heights differ by 0.005, inside the 0.01 window, so the request hits. Slot 0 has the same
  // key but is passed over because it is out, and slot 2 is 1.0 away.
  EXPECT_EQ(acquire(t, 64, 32, kOut, 2.005f), mesh_at(1));
  EXPECT_EQ(R8(in_use(t, 1)), 1u);
  EXPECT_EQ(R32(kOut), map(t, 1));
  EXPECT_EQ(f.generate.count() + f.regenerate.count(), 0u);
  ASSERT_EQ(f.shape.count(), 1u);
  EXPECT_EQ(f.shape.call(0).arg(0), mesh_at(1));
  EXPECT_EQ(f.shape.call(0).arg(1), 4u);
  EXPECT_EQ(f.shape.call(0).arg(2), 1u);
  // The faked shape builder does not touch the mesh, so it is acquire that stores the returned
  // record in the shape word.
  EXPECT_EQ(R32(mesh_at(1) + mo::kShape), 0x81700000u);

  // Now both meshes of the key are out: the next request regenerates slot 2.
  EXPECT_EQ(acquire(t, 64, 32, 0, 2.0f), mesh_at(2));
  EXPECT_EQ(f.regenerate.count(), 1u);
}

// The key matches when width and height are equal and the height difference lies strictly
// between the two limits.
TEST_F(MeshTablesTest, TheKeyWindowIsOpen) {
  // Comparisons with NaN are false, so a NaN height lies inside no window and counts as a miss.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int32_t w, h;
    float key;
    bool hit;
  } cases[] = {
      {64, 32, 2.0f, true},   {64, 32, 2.009f, true}, {64, 32, 1.991f, true},
      {64, 32, 1.99f, false}, {64, 32, 2.01f, false}, {64, 32, 2.5f, false},
      {65, 32, 2.0f, false},  {64, 33, 2.0f, false},  {64, 32, nan, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    AcquireFakes f;
    const uint32_t t = create(1);
    fill(t, 0, false);
    // The limits are the differences the keys 1.99 and 2.01 give: those keys lie on the edges.
    put_f32(mesh::kImgKeyUpper, 2.0f - 1.99f);
    put_f32(mesh::kImgKeyLower, -(2.01f - 2.0f));
    // The table has a single slot, so a miss finds no empty slot and regenerates the same mesh.
    // The returned address is therefore equal for hits and misses, and the regenerate count tells
    // them apart.
    EXPECT_EQ(acquire(t, k.w, k.h, 0, k.key), mesh_at(0));
    EXPECT_EQ(f.regenerate.count(), k.hit ? 0u : 1u);
  }
}

TEST_F(MeshTablesTest, WithoutAMatchTheHighestEmptySlotGetsANewMesh) {
  AcquireFakes f;
  const uint32_t t = create(6, 0xFF, 0, 0x80);
  // Slots 2 and 5 stay empty. The idle mesh in slot 3 has another key, and an empty slot is
  // preferred to regenerating it; of the two empty ones, 5 is taken.
  for (uint32_t i : {0u, 1u, 3u, 4u}) fill(t, i, i != 3, 64, 32, 2.0f);  // slot 3 idle
  put_u32(kOut, 0);
  EXPECT_EQ(acquire(t, 16, 8, kOut, 1.25f), kNewMesh);
  ASSERT_EQ(f.generate.count(), 1u);
  const FakeCall& g = f.generate.call(0);
  EXPECT_EQ(g.arg(0), mesh::kTableMeshName);
  EXPECT_EQ(g.arg(1), 16u);
  EXPECT_EQ(g.arg(2), 8u);
  EXPECT_EQ(g.arg(3), 0xFFFFFFFFu);  // kind byte, sign-extended
  EXPECT_EQ(g.arg(4), map(t, 5));
  EXPECT_EQ(g.arg(5), 0xFFFFFF80u);  // origin byte, sign-extended
  EXPECT_EQ(g.farg(0), 1.25);
  EXPECT_EQ(R32(slot(t, 5)), kNewMesh);
  EXPECT_EQ(R8(in_use(t, 5)), 1u);
  EXPECT_EQ(R32(kOut), map(t, 5));
  EXPECT_EQ(f.regenerate.count(), 0u);
  // No shape flag: the shape word is cleared and nothing is built.
  EXPECT_EQ(f.shape.count(), 0u);
  EXPECT_EQ(R32(kNewMesh + mo::kShape), 0u);
}

TEST_F(MeshTablesTest, WithoutEmptySlotsTheLowestIdleMeshIsRegenerated) {
  AcquireFakes f;
  const uint32_t t = create(5, 3);
  for (uint32_t i = 0; i < 5; ++i) fill(t, i, i != 1 && i != 3);
  // A non-zero word makes the clearing visible: this table has no shape flag, so a regenerated
  // mesh must lose its old shape.
  put_u32(mesh_at(1) + mo::kShape, 0x1234);
  put_u32(kOut, 0);
  EXPECT_EQ(acquire(t, 128, 64, kOut, 0.5f), mesh_at(1));
  ASSERT_EQ(f.regenerate.count(), 1u);
  const FakeCall& r = f.regenerate.call(0);
  EXPECT_EQ(r.arg(0), mesh_at(1));
  EXPECT_EQ(r.arg(1), map(t, 1));
  EXPECT_EQ(r.arg(2), 128u);
  EXPECT_EQ(r.arg(3), 64u);
  EXPECT_EQ(r.arg(4), 3u);
  EXPECT_EQ(r.farg(0), 0.5);
  EXPECT_EQ(R8(in_use(t, 1)), 1u);
  EXPECT_EQ(R8(in_use(t, 3)), 0u);
  EXPECT_EQ(R32(kOut), map(t, 1));
  EXPECT_EQ(R32(mesh_at(1) + mo::kShape), 0u);
}

TEST_F(MeshTablesTest, WithEverySlotHandedOutNothingIsGiven) {
  AcquireFakes f;
  const uint32_t t = create(3);
  for (uint32_t i = 0; i < 3; ++i) fill(t, i, true);
  // The marker shows that the caller's map pointer is left alone when no mesh can be given, so
  // callers must test the result before using it.
  put_u32(kOut, 0x5555);
  EXPECT_EQ(acquire(t, 64, 32, kOut, 2.0f), 0u);
  EXPECT_EQ(R32(kOut), 0x5555u);
  EXPECT_EQ(f.generate.count() + f.regenerate.count() + f.shape.count(), 0u);
  EXPECT_EQ(print_.count(), 0u);
}

TEST_F(MeshTablesTest, AFailedGenerationIsReportedOnlyWhileTheFlagIsClear) {
  for (uint8_t flag : {0, 1}) {
    SCOPED_TRACE(flag);
    AcquireFakes f;
    f.generate.returns(0);
    const uint32_t t = create(2, 0, 1);
    put_u8(flow::kBootSettingsCopy, flag);
    const size_t prints = print_.count();
    put_u32(kOut, 0x5555);
    EXPECT_EQ(acquire(t, 64, 32, kOut, 2.0f), 0u);
    // Slot 1 is the one a new mesh would have taken. It stays empty and idle after the failure, so
    // a later request can try it again.
    EXPECT_EQ(R32(slot(t, 1)), 0u);
    EXPECT_EQ(R8(in_use(t, 1)), 0u);
    EXPECT_EQ(R32(kOut), 0x5555u);
    EXPECT_EQ(f.shape.count(), 0u);
    ASSERT_EQ(print_.count(), prints + (flag ? 0 : 1));
    if (!flag) {
      EXPECT_EQ(print_.calls().back().arg(0), mesh::kTableGenerateFailText);
    }
  }
}

TEST_F(MeshTablesTest, AFailedRegenerationLeavesTheMeshIdle) {
  AcquireFakes f;
  f.regenerate.returns(0x100);  // a byte result: 0
  const uint32_t t = create(1, 0, 1);
  fill(t, 0, false);
  EXPECT_EQ(acquire(t, 1, 1, kOut, 2.0f), 0u);
  ASSERT_EQ(print_.count(), 1u);
  EXPECT_EQ(print_.call(0).arg(0), mesh::kTableRegenerateFailText);
  // The slot keeps its mesh and the in-use byte stays 0, so the mesh remains a candidate for the
  // next request although this one got 0.
  EXPECT_EQ(R32(slot(t, 0)), mesh_at(0));
  EXPECT_EQ(R8(in_use(t, 0)), 0u);
  EXPECT_EQ(f.shape.count(), 0u);
}

// ---- mesh_release ----

TEST_F(MeshTablesTest, ReleaseMakesTheMeshIdleWithAnOpaqueWhiteMaterial) {
  // Kind 0 also takes the texture off the mesh before clearing the material; kind 2 skips that
  // call.
  for (uint32_t kind : {0u, 2u}) {
    SCOPED_TRACE(kind);
    Fake set_texture(mesh::mesh_set_texture), clear(mesh::mesh_material_clear);
    const uint32_t t = create(3, kind);
    fill(t, 0, true);
    fill(t, 2, true);
    const uint32_t m = mesh_at(2), mat = R32(m + mo::kMaterial);
    put_u32(m + mo::kShape, 0x4321);
    // Values other than 255 make the four writes visible. The material clearing is faked, so the
    // white comes from mesh_release itself.
    put_bytes(mat + mm::kRed, {1, 2, 3, 4});
    fake_call_order().clear();
    EXPECT_EQ(mesh::mesh_release(&c, t, m), 1);
    std::vector<uint32_t> order;
    if (kind == 0) order.push_back(mesh::mesh_set_texture);
    order.push_back(mesh::mesh_material_clear);
    EXPECT_EQ(fake_call_order(), order);
    if (kind == 0) {
      EXPECT_EQ(set_texture.call(0).arg(0), m);
      EXPECT_EQ(set_texture.call(0).arg(1), 0u);
    }
    EXPECT_EQ(clear.call(0).arg(0), mat);
    EXPECT_EQ(get_bytes(mat + mm::kRed, 4), std::vector<uint8_t>(4, 255));
    EXPECT_EQ(R8(in_use(t, 2)), 0u);
    EXPECT_EQ(R8(in_use(t, 0)), 1u);
    EXPECT_EQ(R32(slot(t, 2)), m);
    // Release leaves the shape word as it was; the next acquire rebuilds or clears it.
    EXPECT_EQ(R32(m + mo::kShape), 0x4321u);
    EXPECT_EQ(print_.count(), 0u);
  }
}

TEST_F(MeshTablesTest, ReleasingTwiceReportsTheSecond) {
  Fake set_texture(mesh::mesh_set_texture), clear(mesh::mesh_material_clear);
  const uint32_t t = create(2);
  fill(t, 1, true);
  EXPECT_EQ(mesh::mesh_release(&c, t, mesh_at(1)), 1);
  EXPECT_EQ(print_.count(), 0u);
  // The second release still finds the mesh in its slot, so it returns 1 and clears the material
  // again. The idle in-use byte only adds the report.
  EXPECT_EQ(mesh::mesh_release(&c, t, mesh_at(1)), 1);
  ASSERT_EQ(print_.count(), 1u);
  EXPECT_EQ(print_.call(0).arg(0), mesh::kTableReleaseIdleText);
  EXPECT_EQ(clear.count(), 2u);
}

TEST_F(MeshTablesTest, ReleaseOfAMeshNotInTheTableChangesNothing) {
  Fake set_texture(mesh::mesh_set_texture), clear(mesh::mesh_material_clear);
  const uint32_t t = create(2);
  fill(t, 0, true);
  fill(t, 1, true);
  // The result 0 means the address was found in no slot, and the call stops before touching a
  // material or an in-use byte.
  EXPECT_EQ(mesh::mesh_release(&c, t, kNewMesh), 0);
  EXPECT_EQ(set_texture.count() + clear.count() + print_.count(), 0u);
  EXPECT_EQ(R8(in_use(t, 0)), 1u);
  EXPECT_EQ(R8(in_use(t, 1)), 1u);
}

// Mesh 0 is in no table, though an empty slot holds the same word.
TEST_F(MeshTablesTest, ReleaseOfNoMeshFindsNothingEvenBesideAnEmptySlot) {
  Fake set_texture(mesh::mesh_set_texture), clear(mesh::mesh_material_clear);
  const uint32_t t = create(3);
  fill(t, 1, true);
  EXPECT_EQ(R32(slot(t, 0)), 0u);
  EXPECT_EQ(mesh::mesh_release(&c, t, 0), 0);
  EXPECT_EQ(set_texture.count() + clear.count() + print_.count(), 0u);
  EXPECT_EQ(R8(in_use(t, 0)), 0u);
  EXPECT_EQ(R8(in_use(t, 1)), 1u);
}

// A table's life: meshes generated by key, one released and handed out again for its key
// without generating, the other key's idle mesh regenerated when the table is full.
TEST_F(MeshTablesTest, AReleasedMeshIsReusedForItsKey) {
  AcquireFakes f;
  Fake set_texture(mesh::mesh_set_texture), clear(mesh::mesh_material_clear);
  uint32_t made = 0;
  // Arguments arrive in registers: r4 and r5 hold width and height, r7 the slot's map, and f1 the
  // quad height as a double. Without these writes the map would hold no key and the released mesh
  // could not be found again.
  f.generate.body([&made](Ctx* k) {
    // The generator fills the slot's map with the key, as the quad generator does.
    put_u32(k->r[7] + qm::kPixelWidth, k->r[4]);
    put_u32(k->r[7] + qm::kPixelHeight, k->r[5]);
    put_f32(k->r[7] + qm::kQuadHeight, float(k->f[1][0]));
    const uint32_t m = kNewMesh + 0x100 * made++;
    mem_fill(m, 0, mo::kSize);
    put_u32(m + mo::kMaterial, kMats);
    k->r[3] = m;
  });
  const uint32_t t = create(2);
  const uint32_t a = acquire(t, 32, 32, 0, 1.5f);
  const uint32_t b = acquire(t, 32, 32, 0, 1.5f);  // the first is out: a second mesh
  EXPECT_EQ(a, kNewMesh);
  EXPECT_EQ(b, kNewMesh + 0x100);
  // Empty slots are filled from the top, so the first mesh sits in slot 1 and the second in slot
  // 0.
  EXPECT_EQ(R32(slot(t, 1)), a);
  EXPECT_EQ(R32(slot(t, 0)), b);
  EXPECT_EQ(mesh::mesh_release(&c, t, a), 1);
  EXPECT_EQ(acquire(t, 32, 32, 0, 1.5f), a);
  EXPECT_EQ(f.generate.count(), 2u);
  EXPECT_EQ(f.regenerate.count(), 0u);
  EXPECT_EQ(mesh::mesh_release(&c, t, b), 1);
  // Slot 1 is out again and slot 0 is idle with a 32 by 32 key. A 16 by 16 request finds no match
  // and no empty slot, so it takes over b.
  EXPECT_EQ(acquire(t, 16, 16, 0, 1.5f), b);
  EXPECT_EQ(f.regenerate.count(), 1u);
}
}  // namespace
