// Shared set-up of the mesh layer's tests: the game's allocator as a bump heap (its calloc too,
// zero-filling), memcpy_flush copying in place, and meshes laid out in guest memory by hand for
// the routines that only read them.
#pragma once
#include <cstdint>
#include <vector>

#include "game/mesh/mesh_objects.h"
#include "game/system/memory.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

class MeshTest : public GuestTest {
 protected:
  GuestHeap heap{0x81000000u, 32};
  Fake calloc_{sys::mem_calloc, [this](Ctx* k) {
                 uint32_t n = k->r[3] * k->r[4];
                 uint32_t a = heap.allocate(n, k->r[5]);
                 if (a) mem_fill(a, 0, n);
                 k->r[3] = a;
               }};
  Fake copy_{sys::memcpy_flush, fake_memcpy_body};

  // A mesh record at `mesh` with its material at `material` (both zero-filled first): counts,
  // arrays and colour as given, nothing else set.
  static void lay_out(uint32_t mesh, uint32_t material, uint32_t indices, uint16_t index_count,
                      uint32_t vertices, uint16_t vertex_count, uint32_t uvs) {
    namespace mo = mesh::mesh_object;
    mem_fill(mesh, 0, mo::kSize);
    mem_fill(material, 0, mesh::mesh_material::kSize);
    put_u16(mesh + mo::kIndexCount, index_count);
    put_u32(mesh + mo::kIndices, indices);
    put_u16(mesh + mo::kVertexCount, vertex_count);
    put_u32(mesh + mo::kVertices, vertices);
    put_u32(mesh + mo::kUvs, uvs);
    put_u32(mesh + mo::kMaterial, material);
  }
  static void put_indices(uint32_t at, const std::vector<uint16_t>& v) {
    for (size_t i = 0; i < v.size(); ++i) put_u16(at + 2 * uint32_t(i), v[i]);
  }
};
