/*
 * Checks the routines that allocate, fill, recolour, retexture and destroy mesh records in
 * simulated guest memory. A test lays out its input at fixed guest addresses, calls the routine,
 * then reads back the returned value, the record's fields, the heap's lists of allocations and
 * frees, and the calls logged by fakes standing in for neighbouring modules. Some calls load the
 * registers of the shared context by hand, so that words wider than a parameter reach the routine.
 * The order of calls across modules is read from one common log, which has to be cleared after the
 * set-up and before the call under test.
 */
#include "game/mesh/mesh_objects.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/math/matrix.h"
#include "game/video/movie_frames.h"
#include "tests/game/mesh/mesh_fixture.h"

namespace {
namespace mo = mesh::mesh_object;
namespace mm = mesh::mesh_material;

// The areas lie 0x10000 bytes apart and below the fixture heap at 0x81000000, so blocks handed out
// by the heap do not overlap the input laid out here.
constexpr uint32_t kVerts = 0x80500000u, kIdx = 0x80510000u, kUvs = 0x80520000u,
                   kName = 0x80530000u, kSlot = 0x80540000u, kMesh = 0x80550000u,
                   kMat = 0x80560000u, kBox = 0x80570000u;

// Stops at the first byte that is not zero. A length of 0 answers true, so callers must pass the
// real size for the check to mean anything.
bool all_zero(uint32_t a, uint32_t n) {
  for (uint8_t b : get_bytes(a, n))
    if (b != 0) return false;
  return true;
}

class MeshObjectsTest : public MeshTest {
 protected:
  // mesh_create with the flags word where the callee finds it: the caller's stack word +8.
  uint32_t create(uint32_t v, uint32_t verts, uint32_t uvs, uint32_t colour, uint32_t n,
                  uint32_t idx, uint32_t name, uint32_t flags) {
    // The frame has to stay in scope until the call returns, because the callee reads the flags
    // word out of it.
    GuestFrame fr(&c, 8);
    W32(fr.at(0), flags);
    // The third argument is a filler that no expectation refers to.
    return mesh::mesh_create(&c, v, verts, 0x12345678u, uvs, colour, n, idx, name);
  }
  // Sets the argument registers directly, so the full 32-bit words arrive. That is how the tests
  // pass counts such as 0x10005, of which just the low half, 5, should count.
  uint32_t alloc(uint32_t v, uint32_t n, uint32_t uvs) {
    c.r[3] = v, c.r[4] = n, c.r[5] = uvs;
    mesh::mesh_alloc.tail(&c);
    return c.r[3];
  }
};

// The release neighbours of a material, and the heap's frees, in the order they were called.
struct ReleaseFakes {
  // Tests that loop build a new set in each pass, so the call counts start from zero and a count
  // of 0 in the second pass is not spoiled by the first.
  Fake release{draw2d::texture_release}, addref{draw2d::texture_addref};
  Fake planes{video::buffer_free_checked}, close{draw2d::movie_texture_close};
};

// ---- mesh_alloc ----

TEST_F(MeshObjectsTest, AllocRefusesZeroCountsWithoutAllocating) {
  // Only the low 16 bits of each count are used.
  const uint32_t cases[][2] = {{0, 6}, {4, 0}, {0, 0}, {0x10000, 6}, {4, 0x30000}};
  // The words 0x10000 and 0x30000 are not zero themselves but their low halves are, so they have
  // to be refused like a plain 0.
  for (const auto& [v, n] : cases) {
    SCOPED_TRACE(v);
    EXPECT_EQ(alloc(v, n, 1), 0u);
  }
  // An empty list shows that the counts are checked before the first allocation, so a refusal has
  // nothing to undo.
  EXPECT_TRUE(heap.allocs.empty());
}

// The buffer takes 2 bytes per index plus 16 per vertex, or 24 with texture coordinates, rounded
// up to a multiple of 32. For 8 vertices and 12 indices with coordinates that is 24 + 192 = 216,
// hence 224.
TEST_F(MeshObjectsTest, AllocLaysOutRecordBufferAndMaterial) {
  struct Case {
    uint32_t v, n, uvs, size;  // r3, r4, r5 as passed; the buffer size expected
  } cases[] = {
      {4, 6, 0, 96},                  // 12 + 64 = 76, rounded up to 32
      {4, 6, 1, 128},                 // 12 + 96 = 108
      {1, 3, 0, 32},                  // 6 + 16 = 22
      {3, 3, 0x2A, 96},               // 6 + 72 = 78
      {0x10005, 0x20003, 0x100, 96},  // 5 and 3 (low halves), no coordinates (low byte 0)
      {8, 12, 1, 224},                // 24 + 192 = 216
      {2, 10, 0, 64},                 // 20 + 32 = 52
  };
  // A running total, because the calloc fake keeps its calls from one case to the next while the
  // heap's list is cleared.
  size_t calloc_calls = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    // Clearing the list makes the positions below hold for each case: 0 is the record, 1 the
    // buffer and 2 the material.
    heap.allocs.clear();
    const uint32_t m = alloc(k.v, k.n, k.uvs);
    ASSERT_NE(m, 0u);
    const uint32_t v = k.v & 0xFFFF, n = k.n & 0xFFFF;
    const bool uvs = (k.uvs & 0xFF) != 0;
    ASSERT_EQ(heap.allocs.size(), 3u);
    EXPECT_EQ(heap.allocs[0].addr, m);
    EXPECT_EQ(heap.allocs[0].size, 80u);
    EXPECT_EQ(heap.allocs[0].category, 8u);
    const uint32_t buffer = heap.allocs[1].addr;
    EXPECT_EQ(heap.allocs[1].size, k.size);
    EXPECT_EQ(heap.allocs[1].category, 4u);
    // The calloc fake draws its block from the same heap, so the material shows up twice: as a
    // call here and as the heap's third allocation.
    ASSERT_EQ(calloc_.count(), ++calloc_calls);
    EXPECT_EQ(calloc_.calls().back().arg(0), 68u);
    EXPECT_EQ(calloc_.calls().back().arg(1), 1u);
    EXPECT_EQ(calloc_.calls().back().arg(2), 4u);
    const uint32_t material = heap.allocs[2].addr;

    EXPECT_EQ(R16(m + mo::kVertexCount), v);
    EXPECT_EQ(R16(m + mo::kIndexCount), n);
    EXPECT_EQ(R32(m + mo::kIndices), buffer);
    // Indices come first, then positions of 12 bytes, then coordinates. With 4 vertices and 6
    // indices the positions start at byte 12 and the coordinates at 12 + 48 = 60.
    EXPECT_EQ(R32(m + mo::kVertices), buffer + 2 * n);
    EXPECT_EQ(R32(m + mo::kUvs), uvs ? buffer + 2 * n + 12 * v : 0u);
    // A new mesh starts with full alpha and 0xBF in the three other channels, and is already
    // marked dirty.
    EXPECT_EQ(R32(m + mo::kColour), 0xFFBFBFBFu);
    EXPECT_EQ(R8(m + mo::kColourDirty), 1u);
    EXPECT_EQ(R32(m + mo::kMaterial), material);
    // The rest of the record is cleared (the heap fills its blocks with 0xA5), and so are the
    // buffer and the material.
    EXPECT_TRUE(all_zero(m, 36));
    // The bytes addressed by bare offsets are checked as well, so the clearing is shown to reach
    // beyond the fields named here.
    EXPECT_EQ(R16(m + 38), 0u);
    EXPECT_EQ(R8(m + mo::kIndicesCopied), 0u);
    EXPECT_EQ(R8(m + 45), 0u);
    EXPECT_EQ(R8(m + mo::kVerticesCopied), 0u);
    EXPECT_EQ(R8(m + mo::kUvsCopied), 0u);
    EXPECT_EQ(R8(m + 63), 0u);
    EXPECT_TRUE(all_zero(m + mo::kRadius, 12));
    EXPECT_TRUE(all_zero(buffer, k.size));
    EXPECT_TRUE(all_zero(material, 68));
  }
}

// A failed material fails the allocation as a failed buffer does: nothing stays allocated.
TEST_F(MeshObjectsTest, AllocFailuresLeaveNothingAllocated) {
  // The index of the allocation that fails: 0 the record, 1 the buffer, 2 the material. The blocks
  // obtained before it must be given back, so the number of frees equals the index.
  for (uint32_t fail_at : {0u, 1u, 2u}) {
    SCOPED_TRACE(fail_at);
    heap.allocs.clear();
    heap.frees.clear();
    heap.fail_at = fail_at;
    EXPECT_EQ(alloc(4, 6, 1), 0u);
    EXPECT_TRUE(heap.live().empty());
    ASSERT_EQ(heap.frees.size(), size_t(fail_at));
    if (fail_at == 2) {
      EXPECT_EQ(heap.frees[0].addr, heap.allocs[1].addr);  // the buffer, then the record
      EXPECT_EQ(heap.frees[0].category, 4u);
    }
    if (fail_at > 0) {
      // The record goes back last, under category 8 as it was allocated; the buffer uses category
      // 4.
      EXPECT_EQ(heap.frees.back().addr, heap.allocs[0].addr);
      EXPECT_EQ(heap.frees.back().category, 8u);
    }
  }
}

// ---- mesh_create ----

TEST_F(MeshObjectsTest, CreateCopiesTheArraysAndStoresColourFlagsAndName) {
  // The twelve floats make four vertices, and the values all differ, so a shifted or shortened
  // copy would show in the byte comparison.
  for (uint32_t i = 0; i < 12; ++i) put_f32(kVerts + 4 * i, float(i) + 0.5f);
  put_indices(kIdx, {0, 1, 2, 2, 1, 3});
  for (uint32_t i = 0; i < 8; ++i) put_f32(kUvs + 4 * i, float(i) / 8.0f);
  put_str(kName, "panel");
  const uint32_t m = create(4, kVerts, kUvs, 0x80FF4020u, 6, kIdx, kName, 0x103u);
  ASSERT_NE(m, 0u);
  ASSERT_EQ(copy_.count(), 3u);
  const uint32_t verts = R32(m + mo::kVertices), idx = R32(m + mo::kIndices),
                 uvs = R32(m + mo::kUvs);
  // The copies run vertices, indices, coordinates, which is not their order in the buffer. The
  // sizes are 4 x 12 = 48, 6 x 2 = 12 and 4 x 8 = 32 bytes.
  const uint32_t expect[3][3] = {{verts, kVerts, 48}, {idx, kIdx, 12}, {uvs, kUvs, 32}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(copy_.call(k).arg(0), expect[k][0]);
    EXPECT_EQ(copy_.call(k).arg(1), expect[k][1]);
    EXPECT_EQ(copy_.call(k).arg(2), expect[k][2]);
  }
  EXPECT_EQ(get_bytes(verts, 48), get_bytes(kVerts, 48));
  EXPECT_EQ(get_bytes(idx, 12), get_bytes(kIdx, 12));
  EXPECT_EQ(get_bytes(uvs, 32), get_bytes(kUvs, 32));
  EXPECT_EQ(R8(m + mo::kVerticesCopied), 1u);
  EXPECT_EQ(R8(m + mo::kIndicesCopied), 1u);
  EXPECT_EQ(R8(m + mo::kUvsCopied), 1u);
  EXPECT_EQ(R32(m + mo::kColour), 0x80FF4020u);
  EXPECT_EQ(R8(m + mo::kColourDirty), 1u);
  EXPECT_EQ(R32(m + mo::kFlags), 0x103u);
  EXPECT_EQ(get_str(m + mo::kName), "panel");
  EXPECT_EQ(R16(m + mo::kVertexCount), 4u);
  EXPECT_EQ(R16(m + mo::kIndexCount), 6u);
}

// A coordinate address of 0 means the mesh has none: the smaller buffer is requested, the third
// copy is skipped, and both the pointer and its copied mark stay 0.
TEST_F(MeshObjectsTest, CreateWithoutCoordinatesCopiesTwoArrays) {
  put_indices(kIdx, {0, 1, 2});
  const uint32_t m = create(3, kVerts, 0, 0xFFFFFFFFu, 3, kIdx, kName, 0);
  ASSERT_NE(m, 0u);
  EXPECT_EQ(copy_.count(), 2u);
  EXPECT_EQ(R32(m + mo::kUvs), 0u);
  EXPECT_EQ(R8(m + mo::kUvsCopied), 0u);
  EXPECT_EQ(heap.allocs[1].size, 64u);  // 6 + 48 = 54, rounded up
}

TEST_F(MeshObjectsTest, CreateNamesTheMesh) {
  // The default name is read from guest memory, so it must be put there before a mesh is created
  // without a name.
  put_str(mesh::kMeshDefaultName, "mesh");
  // Has to outlive the table below, which keeps just a pointer to its characters.
  const std::string forty(40, 'n');
  struct Case {
    const char* name;  // nullptr: no name
    std::string stored;
  } cases[] = {{nullptr, "mesh"},
               {"quad", "quad"},
               {"", ""},
               {forty.c_str(), std::string(31, 'n')},
               {"exactly thirty-one characters!!", "exactly thirty-one characters!!"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stored);
    if (k.name) put_str(kName, k.name);
    // Address 0 selects the default name, whereas an empty string is a name in its own right and
    // is stored empty.
    const uint32_t m = create(3, kVerts, 0, 0, 3, kIdx, k.name ? kName : 0, 0);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(get_str(m + mo::kName), k.stored);
    if (k.name) {
      // A name is cut to 31 characters, leaving byte 31 for the terminator. The 40-character name
      // tests the cut, and the one of exactly 31 the last length that fits whole.
      EXPECT_EQ(R8(m + 31), 0u);
    }
  }
}

// The limit of 65000 applies to the whole 32-bit word, while mesh_alloc looks at the low half.
// Without the earlier check 0xFFFFFFFF would go on as 65535 vertices.
TEST_F(MeshObjectsTest, CreateRefusesBeforeAllocating) {
  struct Case {
    uint32_t v, verts, n, idx;
  } cases[] = {
      {3, 0, 3, kIdx},                 // no vertices
      {3, kVerts, 3, 0},               // no indices
      {65001, kVerts, 3, kIdx},        // too many vertices
      {3, kVerts, 65001, kIdx},        // too many indices
      {0x10003, kVerts, 3, kIdx},      // above the limit, though its low half is 3
      {0xFFFFFFFFu, kVerts, 3, kIdx},  // compared unsigned
      {0, kVerts, 3, kIdx},            // no vertices: mesh_alloc refuses
      {3, kVerts, 0, kIdx},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.v);
    EXPECT_EQ(create(k.v, k.verts, 0, 0, k.n, k.idx, 0, 0), 0u);
  }
  EXPECT_TRUE(heap.allocs.empty());
  EXPECT_EQ(copy_.count(), 0u);
}

TEST_F(MeshObjectsTest, CreateAcceptsCountsOfExactly65000) {
  const uint32_t m = create(65000, kVerts, 0, 0, 3, kIdx, 0, 0);
  ASSERT_NE(m, 0u);
  EXPECT_EQ(R16(m + mo::kVertexCount), 65000u);
  // The first copy is that of the vertices: 780,000 bytes, read from kVerts on across the other
  // input areas. Just the length matters here, not the contents.
  EXPECT_EQ(copy_.call(0).arg(2), 12u * 65000);
  const uint32_t k = create(3, kVerts, 0, 0, 65000, kIdx, 0, 0);
  ASSERT_NE(k, 0u);
  EXPECT_EQ(R16(k + mo::kIndexCount), 65000u);
}

TEST_F(MeshObjectsTest, CreateFailsWhenTheAllocationFails) {
  // The record is allocated and the buffer then fails, so the record must be returned and no copy
  // may be attempted.
  heap.fail_at = 1;
  EXPECT_EQ(create(3, kVerts, kUvs, 0, 3, kIdx, 0, 0), 0u);
  EXPECT_EQ(copy_.count(), 0u);
  EXPECT_TRUE(heap.live().empty());
}

// ---- mesh_destroy, mesh_material_clear, mesh_material_free ----

// A mesh at kMesh owning a shape record, a buffer and a material with a texture and a plane
// buffer (each present as `full` says).
void lay_out_owned(bool full) {
  mem_fill(kMesh, 0, mo::kSize);
  // The filler makes the later zero check meaningful for the whole material. The texture and plane
  // buffer have to be written after it, even when they are 0, or they would look present.
  mem_fill(kMat, 0xEE, mm::kSize);
  put_u32(kMesh + mo::kShape, full ? 0x81100000u : 0);
  put_u32(kMesh + mo::kIndices, full ? 0x81200000u : 0);
  put_u32(kMesh + mo::kMaterial, kMat);
  put_u32(kMat + mm::kTexture, full ? 7 : 0);
  put_u32(kMat + mm::kPlaneBuffer, full ? 0x81300000u : 0);
}

TEST_F(MeshObjectsTest, DestroyFreesInOrderAndClearsTheSlot) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    ReleaseFakes f;
    heap.frees.clear();
    lay_out_owned(full);
    put_u32(kSlot, kMesh);
    // Set-up may have left entries in the common log, and the comparison below expects the calls
    // of mesh_destroy alone.
    fake_call_order().clear();
    mesh::mesh_destroy(&c, kSlot);

    std::vector<uint32_t> order;
    // Shape, buffer, texture and planes are released just when present. The two movie closes and
    // the frees of material and record happen in both passes.
    if (full)
      order = {sys::mem_free, sys::mem_free, draw2d::texture_release, video::buffer_free_checked};
    for (uint32_t a : {uint32_t(draw2d::movie_texture_close), uint32_t(draw2d::movie_texture_close),
                       uint32_t(sys::mem_free), uint32_t(sys::mem_free)})
      order.push_back(a);
    EXPECT_EQ(fake_call_order(), order);

    std::vector<std::pair<uint32_t, uint32_t>> frees, expect;
    for (const auto& b : heap.frees) frees.push_back({b.addr, b.category});
    if (full) expect = {{0x81100000u, 4}, {0x81200000u, 4}};
    expect.push_back({kMat, 4});
    expect.push_back({kMesh, 8});
    EXPECT_EQ(frees, expect);
    if (full) {
      EXPECT_EQ(f.release.call(0).arg(0), 7u);
      // The plane buffer's release gets the address of the field holding the pointer, while the
      // texture's release gets the handle itself.
      EXPECT_EQ(f.planes.call(0).arg(0), kMat + mm::kPlaneBuffer);
    } else {
      EXPECT_EQ(f.release.count(), 0u);
      EXPECT_EQ(f.planes.count(), 0u);
    }
    ASSERT_EQ(f.close.count(), 2u);
    EXPECT_EQ(f.close.call(0).arg(0), kMat + mm::kMovieA);
    EXPECT_EQ(f.close.call(1).arg(0), kMat + mm::kMovieB);
    EXPECT_EQ(R32(kSlot), 0u);
    // kMesh is a fixed address outside the heap, so the record can still be read after its free.
    // The owned pointers must be zeroed there too, not just in the slot.
    EXPECT_EQ(R32(kMesh + mo::kShape), 0u);
    EXPECT_EQ(R32(kMesh + mo::kIndices), 0u);
    EXPECT_EQ(R32(kMesh + mo::kMaterial), 0u);
    EXPECT_TRUE(all_zero(kMat, mm::kSize));
  }
}

TEST_F(MeshObjectsTest, DestroyOfAnEmptySlotDoesNothing) {
  ReleaseFakes f;
  // Two kinds of empty are covered: no slot at all, and a slot that holds 0.
  mesh::mesh_destroy(&c, 0);
  put_u32(kSlot, 0);
  mesh::mesh_destroy(&c, kSlot);
  EXPECT_EQ(R32(kSlot), 0u);
  EXPECT_TRUE(fake_call_order().empty());
  EXPECT_TRUE(heap.frees.empty());
}

TEST_F(MeshObjectsTest, DestroyOfAMeshWithoutMaterialFreesTheRest) {
  ReleaseFakes f;
  mem_fill(kMesh, 0, mo::kSize);
  put_u32(kMesh + mo::kIndices, 0x81200000u);
  put_u32(kSlot, kMesh);
  mesh::mesh_destroy(&c, kSlot);
  // The buffer and the record are the two frees; with no shape and no material there is nothing
  // else to release and no movie to close.
  ASSERT_EQ(heap.frees.size(), 2u);
  EXPECT_EQ(heap.frees[1].addr, kMesh);
  EXPECT_EQ(f.close.count(), 0u);
  EXPECT_EQ(R32(kSlot), 0u);
}

TEST_F(MeshObjectsTest, MaterialClearReleasesAndZeroFillsButKeepsTheRecord) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    ReleaseFakes f;
    lay_out_owned(full);
    fake_call_order().clear();
    mesh::mesh_material_clear(&c, kMat);
    std::vector<uint32_t> order;
    if (full) order = {draw2d::texture_release, video::buffer_free_checked};
    order.push_back(draw2d::movie_texture_close);
    order.push_back(draw2d::movie_texture_close);
    EXPECT_EQ(fake_call_order(), order);
    EXPECT_TRUE(all_zero(kMat, mm::kSize));
    // Clearing gives up what the material refers to but not its own block; mesh_material_free does
    // that afterwards.
    EXPECT_TRUE(heap.frees.empty());
  }
  // No material: nothing to release.
  ReleaseFakes f;
  mesh::mesh_material_clear(&c, 0);
  EXPECT_EQ(f.close.count(), 0u);
}

TEST_F(MeshObjectsTest, MaterialFreeClearsFreesAndClearsTheSlot) {
  ReleaseFakes f;
  lay_out_owned(true);
  put_u32(kSlot, kMat);
  fake_call_order().clear();
  mesh::mesh_material_free(&c, kSlot);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{draw2d::texture_release, video::buffer_free_checked,
                                   draw2d::movie_texture_close, draw2d::movie_texture_close,
                                   sys::mem_free}));
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, kMat);
  EXPECT_EQ(heap.frees[0].category, 4u);
  EXPECT_EQ(R32(kSlot), 0u);
  EXPECT_TRUE(all_zero(kMat, mm::kSize));

  // An empty slot, or none, has nothing to free.
  fake_call_order().clear();
  // The first call left the slot at 0, so freeing through the same slot again must do nothing.
  mesh::mesh_material_free(&c, kSlot);
  mesh::mesh_material_free(&c, 0);
  EXPECT_TRUE(fake_call_order().empty());
}

// ---- Textures ----

TEST_F(MeshObjectsTest, SetTextureMovesTheReference) {
  // The old handle is released before the new one gains its reference, and 0 stands for no
  // texture, so it gets neither call. An unchanged handle is left alone, since releasing it first
  // could give up its last reference.
  struct Case {
    int32_t old_handle, new_handle;
    std::vector<uint32_t> calls;
  } cases[] = {
      {3, 5, {draw2d::texture_release, draw2d::texture_addref}},
      {0, 5, {draw2d::texture_addref}},
      {3, 0, {draw2d::texture_release}},
      {5, 5, {}},  // the same handle: no reference changes
      {0, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.old_handle * 10 + k.new_handle);
    ReleaseFakes f;
    lay_out(kMesh, kMat, 0, 0, 0, 0, 0);
    put_u32(kMat + mm::kTexture, uint32_t(k.old_handle));
    fake_call_order().clear();
    EXPECT_EQ(mesh::mesh_set_texture(&c, kMesh, k.new_handle), 1);
    EXPECT_EQ(fake_call_order(), k.calls);
    if (f.release.count()) {
      EXPECT_EQ(f.release.call(0).arg(0), uint32_t(k.old_handle));
    }
    if (f.addref.count()) {
      EXPECT_EQ(f.addref.call(0).arg(0), uint32_t(k.new_handle));
    }
    EXPECT_EQ(RS32(kMat + mm::kTexture), k.new_handle);
  }
  ReleaseFakes f;
  // Without a mesh the result is -1, against 1 for success, even when the handle did not change.
  EXPECT_EQ(mesh::mesh_set_texture(&c, 0, 5), -1);
  EXPECT_TRUE(fake_call_order().empty());
}

TEST_F(MeshObjectsTest, GetTextureReadsTheMaterial) {
  lay_out(kMesh, kMat, 0, 0, 0, 0, 0);
  put_u32(kMat + mm::kTexture, 12);
  EXPECT_EQ(mesh::mesh_get_texture(&c, kMesh), 12);
  // A missing mesh answers 0, the same value as a mesh without a texture, so callers cannot tell
  // the two apart.
  EXPECT_EQ(mesh::mesh_get_texture(&c, 0), 0);
}

TEST_F(MeshObjectsTest, LoadTextureStoresTheLoadedHandleWithoutReleasingTheOld) {
  ReleaseFakes f;
  Fake load(draw2d::texture_load);
  lay_out(kMesh, kMat, 0, 0, 0, 0, 0);
  put_u32(kMat + mm::kTexture, 4);
  put_str(kName, "tex.tpl");

  load.returns(0);
  // The last argument is loaded as 0x1FF because just its low byte, 0xFF, should count; it reaches
  // texture_load as -1.
  c.r[3] = kMesh, c.r[4] = kName, c.r[5] = 2, c.r[6] = 0xFFFFFFFFu, c.r[7] = 0x1FF;
  mesh::mesh_load_texture.tail(&c);
  EXPECT_EQ(c.r[3], 0u);
  // A failed load answers 0 and leaves the previous handle in place.
  EXPECT_EQ(R32(kMat + mm::kTexture), 4u);
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), kName);
  EXPECT_EQ(load.call(0).arg(1), 2u);
  EXPECT_EQ(load.call(0).arg(2), 0xFFFFFFFFu);
  EXPECT_EQ(load.call(0).arg(3), 0xFFFFFFFFu);  // the low byte, sign-extended

  load.returns(9);
  EXPECT_EQ(mesh::mesh_load_texture(&c, kMesh, kName, 0, 0, int8_t(1)), 9);
  EXPECT_EQ(load.call(1).arg(3), 1u);
  EXPECT_EQ(R32(kMat + mm::kTexture), 9u);
  EXPECT_EQ(f.release.count(), 0u);
  EXPECT_EQ(f.addref.count(), 0u);

  // No mesh or no name: nothing is loaded.
  EXPECT_EQ(mesh::mesh_load_texture(&c, 0, kName, 0, 0, int8_t(0)), 0);
  EXPECT_EQ(mesh::mesh_load_texture(&c, kMesh, 0, 0, 0, int8_t(0)), 0);
  // Still the two loads from above, so the checks for mesh and name come before texture_load.
  EXPECT_EQ(load.count(), 2u);
}

// ---- Colour ----

TEST_F(MeshObjectsTest, SetRgbaStoresTheWordAndMarksItDirty) {
  // The record is zero-filled first, so the dirty mark found below must come from the call.
  lay_out(kMesh, kMat, 0, 0, 0, 0, 0);
  mesh::mesh_set_rgba(&c, kMesh, 0x11223344u);
  EXPECT_EQ(R32(kMesh + mo::kColour), 0x11223344u);
  EXPECT_EQ(R8(kMesh + mo::kColourDirty), 1u);
}

// Mode 0 writes the level into all four bytes. Other modes treat the old alpha as the current
// level: channels are multiplied by level / alpha, clamped and truncated, and the level becomes
// the new alpha. From 0x40FF8020 to level 0x80 the factor is 128 / 64 = 2, so 0x20 becomes 0x40
// while 0xFF gives 510 and meets the clamp.
TEST_F(MeshObjectsTest, SetBrightness) {
  const float inf = HUGE_VALF;
  struct Case {
    uint32_t old, level, mode;  // r4 and r5 as passed
    float clamp;
    uint32_t colour;
  } cases[] = {
      {0x12345678u, 128, 0, 255.0f, 0x80808080u},        // set at once, alpha included
      {0x12345678u, 0x140, 0x100, 255.0f, 0x40404040u},  // low bytes only: level 0x40, mode 0
      {0xFF402010u, 128, 1, 255.0f, 0x80201008u},        // scaled by 128/255 and truncated
      {0xFF402010u, 128, 0xFF, 255.0f, 0x80201008u},     // mode -1 scales too
      {0xFF030303u, 128, 1, 255.0f, 0x80010101u},        // 3 x 0.502 = 1.506 -> 1
      {0x40FF8020u, 0x80, 1, 200.0f, 0x80C8C840u},       // x 2: 510 and 256 clamp to 200
      {0x40FF8020u, 0x80, 1, 100.75f, 0x80646440u},      // the clamp truncates too
      {0x00000500u, 100, 1, 250.0f, 0x6400FA00u},        // alpha 0: zero stays 0, else the clamp
      {0x00FFFFFFu, 0, 1, 250.0f, 0x00000000u},          // 0 / 0: every channel 0
      {0x80FFFFFFu, 0, 1, 250.0f, 0x00000000u},          // level 0 scales to 0
      {0xFF000000u, 255, 1, inf, 0xFF000000u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.colour);
    lay_out(kMesh, kMat, 0, 0, 0, 0, 0);
    put_u32(kMesh + mo::kColour, k.old);
    // The clamp is a float in guest memory, so each case must write it before the call.
    put_f32(mesh::kImgBrightnessClamp, k.clamp);
    c.r[3] = kMesh, c.r[4] = k.level, c.r[5] = k.mode;
    mesh::mesh_set_brightness.tail(&c);
    // The new colour is returned as well as stored. The last case ends with the colour it began
    // with and must still be marked dirty.
    EXPECT_EQ(c.r[3], k.colour);
    EXPECT_EQ(R32(kMesh + mo::kColour), k.colour);
    EXPECT_EQ(R8(kMesh + mo::kColourDirty), 1u);
  }
}

// ---- Bounds and the constant ----

TEST_F(MeshObjectsTest, ComputeBoundsHandsTheVerticesToTheBoundsTest) {
  // Both answers are tried to show that the result is passed on and not fixed. The mesh has no
  // indices, so the vertex count and array have to suffice.
  for (uint32_t answer : {1u, 0u}) {
    Fake bounds(math::points_bounds_cube_test);
    bounds.returns(answer);
    lay_out(kMesh, kMat, 0, 0, kVerts, 7, 0);
    EXPECT_EQ(mesh::mesh_compute_bounds(&c, kMesh, kBox), answer);
    ASSERT_EQ(bounds.count(), 1u);
    EXPECT_EQ(bounds.call(0).arg(0), 7u);
    EXPECT_EQ(bounds.call(0).arg(1), kVerts);
    EXPECT_EQ(bounds.call(0).arg(2), kBox);
  }
}

// The routine takes just the context, so its return value is all there is to check.
TEST_F(MeshObjectsTest, LayerConstant) { EXPECT_EQ(mesh::mesh_layer_constant(&c), 666666); }
}  // namespace
