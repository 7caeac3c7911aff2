// The object shape builder (0x800580E0-0x80058673): sphere, welded polyhedron and upright
// cylinder shape records built from a mesh_object.
#include "game/mesh/object_shapes.h"

#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_draw.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/mesh_tables.h"
#include "game/system/debug_print.h"
#include "game/system/mem_blocks.h"
#include "game/system/memory.h"
#include "game/system/weld_tables.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"

namespace {
namespace mo = mesh::mesh_object;
namespace S = math::collision_shape;
namespace H = math::collision_hull;
namespace F = math::hull_face;
namespace wt = sys::weld_table;

uint32_t build_sphere(Ctx* c, uint32_t mesh, uint32_t slot) {
  const uint32_t rec = math::shape_small_ensure(c, slot);
  if (rec == 0) return 0;
  W16(rec + S::kKind, S::kSphere);
  W32(rec + S::kRadius, R32(mesh + mo::kRadius));
  return rec;
}

// Kinds 5 and 6 alike: the y extent of all vertices, and the widest horizontal distance from the
// y axis among the vertices strictly inside the band of heights.
uint32_t build_cylinder(Ctx* c, uint32_t mesh, uint32_t slot) {
  const uint32_t rec = math::shape_small_ensure(c, slot);
  if (rec == 0) return 0;
  W16(rec + S::kKind, S::kCapsule);
  float radius = K(mesh::kImgCylinderRadius);
  float lowest = K(mesh::kImgCylinderLowest);
  float highest = K(mesh::kImgCylinderHighest);
  const uint32_t count = R16(mesh + mo::kVertexCount), verts = R32(mesh + mo::kVertices);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t p = verts + 12 * i;
    const float x = RF32(p), y = RF32(p + 4), z = RF32(p + 8);
    if (lowest > y) lowest = y;
    if (highest < y) highest = y;
    if (y > K(mesh::kImgCylinderBandBottom) && y < K(mesh::kImgCylinderRadius)) {
      const float s = x * x + z * z;
      const float d = float(crt::square_root(c, s));
      if (radius < d) radius = d;
    }
    irq_check(c);
  }
  WF32(rec + S::kExtent, radius);
  math::vec3_zero(c, rec + S::kEndA);
  math::vec3_zero(c, rec + S::kEndB);
  WF32(rec + S::kEndA + 4, lowest);
  WF32(rec + S::kEndB + 4, highest);
  return rec;
}

// The work tables hold three vertices and three edge vectors per triangle and one normal, and
// the triangle buffer 1,024 triangles: a mesh with more triangles than they take (or a layer
// whose tables could not be made) is refused rather than welded past their ends.
bool polyhedron_fits(uint32_t t, uint32_t vt, uint32_t et, uint32_t nt) {
  if (vt == 0 || et == 0 || nt == 0) return false;
  return t <= mesh::kShapeTriangleCapacity && 3 * t <= R16(vt + wt::kCapacity) &&
         3 * t <= R16(et + wt::kCapacity) && t <= R16(nt + wt::kCapacity);
}

uint32_t build_polyhedron(Ctx* c, uint32_t mesh, uint32_t slot) {
  const uint32_t vt = R32(mesh::kShapeWorkRecords), et = R32(mesh::kShapeWorkRecords + 4),
                 nt = R32(mesh::kShapeWorkRecords + 8);
  const uint32_t t = R16(mesh + mo::kIndexCount) / 3u;
  if (!polyhedron_fits(t, vt, et, nt)) {
    log_line("mesh", "shape of mesh %08X refused: %u triangles exceed the work tables", mesh, t);
    if (slot != 0 && R32(slot) != 0) {
      sys::mem_free(c, R32(slot), mo::kBufferCategory);
      W32(slot, 0);
    }
    return 0;
  }
  sys::weld_table_clear(c, vt);
  sys::weld_table_clear(c, et);
  sys::weld_table_clear(c, nt);
  crt::memset(c, mesh::kShapeTriangleBuffer, 0, mesh::kShapeTriangleBufferSize);

  GuestFrame frame(c, 48);
  const uint32_t temp = frame.at(0), box = frame.at(16);
  const uint32_t indices = R32(mesh + mo::kIndices), verts = R32(mesh + mo::kVertices);
  for (uint32_t k = 0; k < t; ++k) {
    const uint32_t p0 = verts + 12 * R16(indices + 6 * k);
    const uint32_t p1 = verts + 12 * R16(indices + 6 * k + 2);
    const uint32_t p2 = verts + 12 * R16(indices + 6 * k + 4);
    const uint32_t tri = mesh::kShapeTriangleBuffer + F::kSize * k;
    // Welding numbers entries in first-seen order, so this order fixes the numbering.
    W16(tri + F::kVertex, sys::weld_table_add(c, p0, vt));
    math::vec3_sub(c, temp, p1, p0);
    W16(tri + F::kEdge, sys::weld_table_add(c, temp, et));
    W16(tri + F::kVertex + 2, sys::weld_table_add(c, p1, vt));
    math::vec3_sub(c, temp, p2, p1);
    W16(tri + F::kEdge + 2, sys::weld_table_add(c, temp, et));
    W16(tri + F::kVertex + 4, sys::weld_table_add(c, p2, vt));
    math::vec3_sub(c, temp, p0, p2);
    W16(tri + F::kEdge + 4, sys::weld_table_add(c, temp, et));
    math::vec3_triangle_normal(c, p0, p1, p2, temp);
    math::vec3_normalize(c, temp);
    W16(tri + F::kNormal, sys::weld_table_add(c, temp, nt));
    irq_check(c);
  }

  const uint32_t v = R16(vt + wt::kCount), e = R16(et + wt::kCount), n = R16(nt + wt::kCount);
  const uint32_t rec = math::shape_hull_ensure(c, slot, t, v, e, n);
  if (rec == 0) return 0;
  const uint32_t hull = rec + H::kBlockHull;
  sys::resource_set_step(c, R32(hull + H::kVertices), R32(vt + wt::kVectors), 12 * v);
  sys::resource_set_step(c, R32(hull + H::kEdges), R32(et + wt::kVectors), 12 * e);
  sys::resource_set_step(c, R32(hull + H::kNormals), R32(nt + wt::kVectors), 12 * n);
  sys::resource_set_step(c, R32(hull + H::kFaces), mesh::kShapeTriangleBuffer, F::kSize * t);

  // The box of the mesh's own vertices (min x, max x, min y, max y, min z, max z).
  math::points_bounds_cube_test(c, R16(mesh + mo::kVertexCount), verts, box);
  const uint32_t points = hull + H::kPlanePoints, normals = hull + H::kPlaneNormals;
  sys::zero_fill(c, points, 72);
  sys::zero_fill(c, normals, 72);
  const uint32_t max[3] = {R32(box + 4), R32(box + 12), R32(box + 20)};
  const uint32_t min[3] = {R32(box), R32(box + 8), R32(box + 16)};
  // Planes 0, 1, 4: the +x, +z, +y faces through the maximum corner; 2, 3, 5: the -x, -z, -y
  // faces through the minimum corner. Each normal has one non-zero component.
  struct Plane {
    bool at_max;
    uint32_t axis;
  };
  static constexpr Plane kPlanes[6] = {{true, 0},  {true, 2}, {false, 0},
                                       {false, 2}, {true, 1}, {false, 1}};
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t* corner = kPlanes[i].at_max ? max : min;
    for (uint32_t a = 0; a < 3; ++a) W32(points + 12 * i + 4 * a, corner[a]);
    W32(normals + 12 * i + 4 * kPlanes[i].axis,
        R32(kPlanes[i].at_max ? mesh::kImgMeshUnit : mesh::kImgQuadZ));
  }
  return rec;
}
}  // namespace

// r3 mesh, r4 kind, r5 attach flag.
GUEST_FN(800580E0, 1428, mesh::object_shape_build) {
  const uint32_t mesh = c->r[3];
  const int32_t kind = int32_t(c->r[4]), attach = int32_t(c->r[5]);
  const uint32_t slot = attach != 0 ? mesh + mo::kShape : 0;
  uint32_t rec = 0;
  switch (kind) {
    case mesh::kShapeSphere:
      rec = build_sphere(c, mesh, slot);
      break;
    case mesh::kShapePolyhedron:
      rec = build_polyhedron(c, mesh, slot);
      break;
    case mesh::kShapeCylinder:
    case mesh::kShapeCylinderAlt:
      rec = build_cylinder(c, mesh, slot);
      break;
    default:
      sys::debug_print_alt(c, mesh::kShapeUnknownKindText, kind, mesh);
      video::assert_fail(c, 0u, mesh::kShapeUnknownKindAssertText, mesh::kMeshSourceFileText,
                         mesh::kShapeUnknownKindLine);
      break;
  }
  if (attach != 0) W32(mesh + mo::kShape, rec);
  c->r[3] = rec;
}
