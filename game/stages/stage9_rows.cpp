// Stage 9 rows: the per-row update.
#include "game/stages/stage9_rows.h"

#include "game/draw2d/draw2d_list.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/stages/stage9.h"
#include "game/stages/stage9_figures.h"
#include "game/stages/stage9_slots.h"
#include "runtime/guest.h"

using namespace stages;
namespace rw = stages::stage9_row;
namespace rp = stages::stage9_params;

namespace {
// One band or decoration quad: grey 255, mode 0, no rotation.
void quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t sx, int32_t sy,
          int32_t sw, int32_t sh) {
  draw2d::quad2d_add_grey(c, x, y, w, h, tex, sx, sy, sw, sh, K(kImgS9Zero));
}
}  // namespace

GUEST_FN(8007AD98, 612, stages::stage9_row_update) {
  const uint32_t row = c->r[3];
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage9Object);
  if (obj == 0 || row == 0) return;
  const uint32_t p = R32(row + rw::kParams);
  const uint32_t tex = R32(obj + stage9_object::kTexture);
  const int32_t width = RS32(flow::kViewWidthPx);
  const uint32_t first = obj + stage9_object::kRows;
  const uint32_t last = first + (kStage9Rows - 1) * rw::kSize;
  const int32_t cover = RS32(p + rp::kCoverY);
  // The background band: from the screen's top for the farthest row, else from the row's top.
  const int32_t top = row == first ? 0 : RS32(p + rp::kBandTop);
  quad(c, 0, top, width, cover - top, tex, 0, top, 640, cover - top);
  const int32_t du = RS32(p + rp::kDecoU), dv = RS32(p + rp::kDecoV);
  const int32_t dw = RS32(p + rp::kDecoW), dh = RS32(p + rp::kDecoH);
  quad(c, RS32(p + rp::kDecoX0), RS32(p + rp::kDecoY), dw, dh, tex, du, dv, dw, dh);
  quad(c, RS32(p + rp::kDecoX1), RS32(p + rp::kDecoY), dw, dh, tex, du, dv, dw, dh);
  stages::stage9_group_draw_a(c, row, dt);
  for (uint32_t i = 0; i < rw::kFigureCount; ++i) {
    stages::stage9_figure_step(c, row + rw::kFigures + i * stage9_figure::kSize, row, dt);
    irq_check(c);
  }
  // The front cover band: down to the row's bottom, the nearest row down to the screen's.
  const int32_t end = row == last ? RS32(flow::kViewHeightPx) : RS32(p + rp::kBandBottom);
  quad(c, 0, cover, width, end - cover + 1, tex, 0, cover, 640, end - cover + 1);
  // The front pass is given no step of its own: f1 still holds the cover band's rotation, the
  // zero line, which quad2d_add_colour leaves there (as it is, or its absolute value). So in play
  // the splashes age once a frame, in the back pass.
  stages::stage9_group_draw_b(c, row, K(kImgS9Zero));
  draw2d::draw2d_flush(c, 0);
  effects::stage_effects_draw(c, R8(p + rp::kLayer));
}
