// Fakes of the mesh objects for the tests of the mesh builders: mesh_create captures the arrays
// its caller hands it (they live in the caller's stack frame, gone once the call returns) and
// answers 80-byte mesh records of its own, or 0 while `fail` is set; mesh_set_texture records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "tests/support/guest_test.h"

struct CreatedMesh {
  uint32_t vertex_count, vertices, unused, uvs, colour, index_count, indices, name, flags;
  std::string name_text;
  std::vector<uint32_t> xyz_bits;  // 3 words per vertex
  std::vector<uint32_t> uv_bits;   // 2 words per vertex (empty without texture coordinates)
  std::vector<uint16_t> index_list;
  uint32_t mesh;  // the record answered (0 for a failed call)

  float x(uint32_t v) const { return std::bit_cast<float>(xyz_bits.at(3 * v)); }
  float y(uint32_t v) const { return std::bit_cast<float>(xyz_bits.at(3 * v + 1)); }
  float z(uint32_t v) const { return std::bit_cast<float>(xyz_bits.at(3 * v + 2)); }
  float u(uint32_t v) const { return std::bit_cast<float>(uv_bits.at(2 * v)); }
  float v(uint32_t v) const { return std::bit_cast<float>(uv_bits.at(2 * v + 1)); }
};

class MeshCreateFake {
  uint32_t base_;

 public:
  // Records answered from `base` on, 0x100 bytes apart.
  explicit MeshCreateFake(uint32_t base = 0x80600000u)
      : base_(base), create(mesh::mesh_create, [this](Ctx* c) { run(c); }) {}

  static constexpr uint8_t kRecordFill = 0xC3;
  bool fail = false;
  std::vector<CreatedMesh> made;
  Fake create;

 private:
  void run(Ctx* c) {
    namespace mo = mesh::mesh_object;
    CreatedMesh m{c->r[3],  c->r[4],          c->r[5], c->r[6], c->r[7], c->r[8], c->r[9],
                  c->r[10], R32(c->r[1] + 8), {},      {},      {},      {},      0};
    if (m.name != 0) m.name_text = get_str(m.name, 64);
    // Counts are read as the real one reads them: a count above 65000 is never copied.
    const uint32_t nv = m.vertex_count <= 65000 ? m.vertex_count : 0;
    const uint32_t ni = m.index_count <= 65000 ? m.index_count : 0;
    for (uint32_t i = 0; i < 3 * nv && m.vertices; ++i)
      m.xyz_bits.push_back(R32(m.vertices + 4 * i));
    for (uint32_t i = 0; i < 2 * nv && m.uvs; ++i) m.uv_bits.push_back(R32(m.uvs + 4 * i));
    for (uint32_t i = 0; i < ni && m.indices; ++i) m.index_list.push_back(R16(m.indices + 2 * i));
    if (!fail) {
      m.mesh = base_ + 0x100u * uint32_t(made.size());
      mem_fill(m.mesh, kRecordFill, mo::kSize);
      W32(m.mesh + mo::kFlags, m.flags);
      W16(m.mesh + mo::kVertexCount, m.vertex_count);
      W16(m.mesh + mo::kIndexCount, m.index_count);
    }
    made.push_back(m);
    c->r[3] = m.mesh;
  }
};
