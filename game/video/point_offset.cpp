// The offset of an integer screen point by a distance along one of the 17 directions of the
// game's direction table (the stage update roots aim with it). It ends the aim input module of
// the game's image, after the remote input's controller check (controller_is_active).
#include "game/video/aim_input.h"
#include "runtime/guest.h"

GUEST_FN(800344D0, 184, video::point_offset_by_direction) {
  const int32_t x = int32_t(c->r[3]), y = int32_t(c->r[4]);
  const uint32_t d = c->r[5] & 0xFF, out_x = c->r[6], out_y = c->r[7];
  const float distance = float(c->f[1][0]);
  if (d >= video::kDirectionCount || out_x == 0 || out_y == 0) return;
  const uint32_t dir = video::kDirectionTable + 8 * d;
  W32(out_x, uint32_t(fctiwz(c, sgl_add(double(x), distance * RF32(dir)))));
  W32(out_y, uint32_t(fctiwz(c, sgl_add(double(y), distance * RF32(dir + 4)))));
}
