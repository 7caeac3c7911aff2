// The sized quad generator and its in-place regeneration (0x800587BC-0x80058F0F).
#include "game/mesh/quad_generator.h"

#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"

namespace {
namespace mo = mesh::mesh_object;
namespace qm = mesh::quad_pixel_map;

// The quad of an image pw x ph pixels shown h units high, all in single precision: width
// w = pw x h / ph, x from -(a x w) to a x w, y from -(h x a) to h x a, or shifted up by h x a
// to stand on y = 0; texture coordinates up to (pw - 1) / pw and (ph - 1) / ph.
struct Quad {
  float w;
  float xyz[12];
  float uv[8];
  float r2;
};

Quad quad_geometry(int32_t pw, int32_t ph, float h, int8_t origin) {
  const float a = K(mesh::kImgGenExtent), z0 = K(mesh::kImgGenZero);
  const float q = K(mesh::kImgQuadRadiusFactor);
  const float fpw = float(pw), fph = float(ph);
  Quad g;
  g.w = (fpw * h) / fph;
  const float x = a * g.w, ha = h * a;
  const bool bottom = origin == qm::kOriginBottom;
  const float top = bottom ? ha + ha : ha, low = bottom ? -ha + ha : -ha;
  const float u1 = float(int32_t(uint32_t(pw) - 1u)) / fpw;
  const float v1 = float(int32_t(uint32_t(ph) - 1u)) / fph;
  const float xyz[12] = {-x, top, z0, x, top, z0, -x, low, z0, x, low, z0};
  const float uv[8] = {z0, z0, u1, z0, z0, v1, u1, v1};
  for (int i = 0; i < 12; ++i) g.xyz[i] = xyz[i];
  for (int i = 0; i < 8; ++i) g.uv[i] = uv[i];
  g.r2 = bottom ? h * h + q * (g.w * g.w) : q * (h * h + g.w * g.w);
  return g;
}

constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

void put_floats(uint32_t a, const float* v, int n) {
  for (int i = 0; i < n; ++i) WF32(a + 4 * uint32_t(i), v[i]);
}
void put_indices(uint32_t a) {
  for (uint32_t i = 0; i < 6; ++i) W16(a + 2 * i, kQuadIndices[i]);
}

// +0x00 to +0x1C of the map (the origin byte is the generator's own).
void fill_map(uint32_t map, const Quad& g, int32_t pw, int32_t ph, int8_t mode, float h) {
  WF32(map + qm::kQuadWidth, g.w);
  WF32(map + qm::kQuadHeight, h);
  W32(map + qm::kModeWidth, mode != 0 ? uint32_t(pw) : 0u);
  W32(map + qm::kModeHeight, mode != 0 ? uint32_t(ph) : 0u);
  W32(map + qm::kPixelWidth, uint32_t(pw));
  W32(map + qm::kPixelHeight, uint32_t(ph));
  WF32(map + qm::kScaleX, float(pw) / g.w);
  WF32(map + qm::kScaleY, float(ph) / h);
}

void store_radius(Ctx* c, uint32_t mesh, float r2) {
  WF32(mesh + mo::kRadiusSquared, r2);
  WF32(mesh + mo::kRadius, float(crt::square_root(c, r2)));
}
}  // namespace

// r3 name, r4 pw, r5 ph, r6 mode, r7 map, r8 origin, f1 height.
GUEST_FN(800587BC, 956, mesh::mesh_generate) {
  const uint32_t name = c->r[3] != 0 ? c->r[3] : mesh::kQuadDefaultName;
  const int32_t pw = int32_t(c->r[4]), ph = int32_t(c->r[5]);
  const int8_t mode = int8_t(c->r[6]), origin = int8_t(c->r[8]);
  const uint32_t map = c->r[7];
  const float h = float(c->f[1][0]);
  const Quad g = quad_geometry(pw, ph, h, origin);

  // The parameter area at 8(r1) carries mesh_create's flags word; the arrays follow it.
  GuestFrame frame(c, 104);
  const uint32_t xyz = frame.at(8), uv = frame.at(56), idx = frame.at(88);
  put_floats(xyz, g.xyz, 12);
  put_floats(uv, g.uv, 8);
  put_indices(idx);
  W32(frame.at(0), mesh::kQuadFlags);
  const uint32_t r = mesh::mesh_create(c, mesh::kQuadVertexCount, xyz, 0u, uv, mesh::kQuadColour,
                                       mesh::kQuadIndexCount, idx, name);
  if (map != 0) {
    fill_map(map, g, pw, ph, mode, h);
    W8(map + qm::kOrigin, uint8_t(origin));
  }
  if (r != 0) store_radius(c, r, g.r2);
  c->r[3] = r;
}

// r3 mesh, r4 map, r5 pw, r6 ph, r7 mode, f1 height.
GUEST_FN(80058B78, 920, mesh::mesh_regenerate) {
  const uint32_t mesh = c->r[3], map = c->r[4];
  const int32_t pw = int32_t(c->r[5]), ph = int32_t(c->r[6]);
  const int8_t mode = int8_t(c->r[7]);
  const float h = float(c->f[1][0]);
  // The copies below write exactly one quad's arrays: a mesh of another layout would be
  // overrun, so it is refused (the tables treat 0 as a failed regeneration).
  if (R16(mesh + mo::kVertexCount) < mesh::kQuadVertexCount ||
      R16(mesh + mo::kIndexCount) < mesh::kQuadIndexCount || R32(mesh + mo::kUvs) == 0) {
    log_line("mesh", "mesh %08X is not a generated quad: not regenerated", mesh);
    c->r[3] = 0;
    return;
  }
  const Quad g = quad_geometry(pw, ph, h, int8_t(R8(map + qm::kOrigin)));

  GuestFrame frame(c, 96);
  const uint32_t xyz = frame.at(0), uv = frame.at(48), idx = frame.at(80);
  put_floats(xyz, g.xyz, 12);
  put_floats(uv, g.uv, 8);
  put_indices(idx);
  crt::memcpy(c, R32(mesh + mo::kVertices), xyz, 48u);
  W8(mesh + mo::kVerticesCopied, 1);
  crt::memcpy(c, R32(mesh + mo::kIndices), idx, 12u);
  W8(mesh + mo::kIndicesCopied, 1);
  crt::memcpy(c, R32(mesh + mo::kUvs), uv, 32u);
  W8(mesh + mo::kUvsCopied, 1);
  fill_map(map, g, pw, ph, mode, h);
  store_radius(c, mesh, g.r2);
  c->r[3] = 1;
}
