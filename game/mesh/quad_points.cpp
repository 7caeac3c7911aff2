// Quad point conversions (0x80058F10-0x800590AB). Half a pixel size is the arithmetic shift by
// one; products and differences are single precision and a product truncates toward zero (NaN
// and values past the 32-bit range as the guest's conversion gives them). Each output is stored
// once before its final value, as the guest does.
#include "game/mesh/quad_points.h"

#include "game/mesh/quad_generator.h"
#include "runtime/guest.h"

namespace {
namespace qm = mesh::quad_pixel_map;

// The pixel row of local y = 0: the bottom edge with origin byte 1, else the middle.
int32_t origin_row(uint32_t map) {
  const int32_t height = RS32(map + qm::kPixelHeight);
  return RS8(map + qm::kOrigin) == qm::kOriginBottom ? height : height >> 1;
}
}  // namespace

GUEST_FN(80058F10, 156, mesh::quad_point_to_pixels) {
  const uint32_t map = c->r[3], px = c->r[4], py = c->r[5];
  const double x = c->f[1][0], y = c->f[2][0];
  if (map == 0 || px == 0 || py == 0) return;
  W32(px, uint32_t(RS32(map + qm::kPixelWidth) >> 1));
  W32(px, R32(px) + uint32_t(fctiwz(c, sgl_mul(x, RF32(map + qm::kScaleX)))));
  W32(py, uint32_t(origin_row(map)));
  W32(py, R32(py) - uint32_t(fctiwz(c, sgl_mul(y, RF32(map + qm::kScaleY)))));
}

GUEST_FN(80058FAC, 256, mesh::quad_pixels_to_point) {
  const uint32_t map = c->r[3], px = c->r[6], py = c->r[7];
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  if (map == 0 || px == 0 || py == 0) return;
  WF32(px, float(x) - float(RS32(map + qm::kPixelWidth) >> 1));
  WF32(px, RF32(px) / RF32(map + qm::kScaleX));
  WF32(py, float(origin_row(map)) - float(y));
  WF32(py, RF32(py) / RF32(map + qm::kScaleY));
}
