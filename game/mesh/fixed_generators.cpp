// The fixed-shape mesh generators (0x800590AC-0x80059947): screen quad, cross and square.
#include "game/mesh/fixed_generators.h"

#include "game/flow/view_setup.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/mesh/quad_generator.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace mo = mesh::mesh_object;

// Lays the arrays out in a frame of the caller's stack (the flags word in the parameter area at
// 8(r1), the arrays after it) and creates the mesh from them.
template <size_t NV, size_t NI>
uint32_t create_mesh(Ctx* c, const float (&xyz)[NV * 3], const float (&uv)[NV * 2],
                     const uint16_t (&idx)[NI], uint32_t name, uint32_t flags) {
  GuestFrame frame(c, 8 + 20 * NV + 2 * NI);
  const uint32_t va = frame.at(8), ua = va + 12 * NV, ia = ua + 8 * NV;
  for (uint32_t i = 0; i < NV * 3; ++i) WF32(va + 4 * i, xyz[i]);
  for (uint32_t i = 0; i < NV * 2; ++i) WF32(ua + 4 * i, uv[i]);
  for (uint32_t i = 0; i < NI; ++i) W16(ia + 2 * i, idx[i]);
  W32(frame.at(0), flags);
  return mesh::mesh_create(c, uint32_t(NV), va, 0u, ua, mesh::kFixedShapeColour, uint32_t(NI), ia,
                           name);
}

// The cross and the square carry the fixed-shape bit and their radius.
void finish_mesh(Ctx* c, uint32_t m, float r2) {
  W32(m + mo::kFlags, R32(m + mo::kFlags) | mesh::kFixedShapeFlagBit);
  WF32(m + mo::kRadiusSquared, r2);
  WF32(m + mo::kRadius, float(crt::square_root(c, r2)));
}
}  // namespace

// r3 pw, r4 ph.
GUEST_FN(800590AC, 596, mesh::mesh_generate_b) {
  const int32_t pw = int32_t(c->r[3]), ph = int32_t(c->r[4]);
  if (pw <= 0 || ph <= 0) {
    c->r[3] = 0;
    return;
  }
  // The smallest powers of two not below the image size. The doubling is unsigned so that an
  // image wider than 2^30 pixels ends at 2^31 instead of wrapping to 0 and never ending.
  uint32_t tw = 1, th = 1;
  while (tw < uint32_t(pw)) tw <<= 1, irq_check(c);
  while (th < uint32_t(ph)) th <<= 1, irq_check(c);
  const float z0 = K(mesh::kImgGenZero), zq = K(mesh::kImgScreenQuadZ);
  const float w = RF32(flow::kViewWidth), hs = RF32(flow::kViewHeight);
  const float x0 = (R32(flow::kViewFlags) & mesh::kViewFlagShifted) != 0 ? w : z0;
  const float x1 = w + x0;
  const float u = float(pw) / u32_to_float(tw), v = float(ph) / u32_to_float(th);
  const float xyz[12] = {x0, z0, zq, x1, z0, zq, x0, hs, zq, x1, hs, zq};
  const float uv[8] = {z0, z0, u, z0, z0, v, u, v};
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  c->r[3] = create_mesh<4, 6>(c, xyz, uv, idx, mesh::kScreenQuadName, mesh::kScreenQuadFlags);
}

// r3 name.
GUEST_FN(80059300, 1004, mesh::mesh_generate_c) {
  const uint32_t name = c->r[3];
  const float z0 = K(mesh::kImgGenZero), one = K(mesh::kImgGenOne);
  const float c1 = K(mesh::kImgCrossNear), c2 = K(mesh::kImgCrossFar);
  const float len = K(mesh::kImgCrossLength);
  // One quad spanned along x, one along y, each running from z0 to the length along z.
  const float xyz[24] = {c1, z0, z0,  c2, z0, z0,  z0, c1, z0,  z0, c2, z0,
                         c1, z0, len, c2, z0, len, z0, c1, len, z0, c2, len};
  const float uv[16] = {z0, z0, z0, one, z0, z0, z0, one, one, z0, one, one, one, z0, one, one};
  // Each quad twice, the second time with the opposite winding.
  const uint16_t idx[24] = {0, 1, 4, 4, 1, 5, 5, 1, 4, 4, 1, 0, 2, 3, 6, 6, 3, 7, 7, 3, 6, 6, 3, 2};
  const uint32_t m = create_mesh<8, 24>(c, xyz, uv, idx, name, mesh::kCrossFlags);
  if (m != 0) finish_mesh(c, m, K(mesh::kImgCrossRadiusSquared));
  c->r[3] = m;
}

// r3 name, r4 flags, r5 selector A, r6 selector B, f1 size.
GUEST_FN(800596EC, 604, mesh::mesh_generate_d) {
  const uint32_t name = c->r[3], flags = c->r[4];
  const int8_t sel_a = int8_t(c->r[5]), sel_b = int8_t(c->r[6]);
  const float s = float(c->f[1][0]);
  const float z0 = K(mesh::kImgGenZero), one = K(mesh::kImgGenOne);
  const float a = K(mesh::kImgGenExtent);
  const float h = a * s, nh = -h;
  // The corners (h, h), (-h, h), (-h, -h), (h, -h) in the chosen plane.
  float xyz[12];
  const float p[4][2] = {{h, h}, {nh, h}, {nh, nh}, {h, nh}};
  for (int i = 0; i < 4; ++i) {
    float* v = xyz + 3 * i;
    if (sel_a != 0) {
      v[0] = p[i][0], v[1] = p[i][1], v[2] = z0;  // XY
    } else if (sel_b == 0) {
      v[0] = z0, v[1] = p[i][0], v[2] = p[i][1];  // YZ
    } else {
      v[0] = p[i][0], v[1] = z0, v[2] = p[i][1];  // XZ
    }
  }
  const float uv[8] = {z0, z0, z0, one, one, one, one, z0};
  const uint16_t idx[12] = {0, 1, 2, 2, 3, 0, 0, 3, 2, 2, 1, 0};
  const uint32_t m = create_mesh<4, 12>(c, xyz, uv, idx, name, flags);
  if (m != 0) finish_mesh(c, m, a * (s * s));
  c->r[3] = m;
}
