// Stage 9: the splashes and shot marks of a row. A splash is drawn in two parts: its back
// between the row's band top and ground line before the figures, its front between the cover
// line and the band bottom after them, so that a figure sitting in it looks sunk in.
#include "game/stages/stage9_slots.h"

#include "game/draw2d/draw2d_list.h"
#include "game/flow/view_setup.h"
#include "game/stages/stage9.h"
#include "runtime/guest.h"

using namespace stages;
namespace sr = stages::stage9_row;
namespace sp = stages::stage9_splash;
namespace mk = stages::stage9_mark;
namespace pa = stages::stage9_params;

namespace {
uint32_t splash(uint32_t row, uint32_t i) { return row + sr::kSplashes + i * sp::kSize; }
uint32_t mark(uint32_t row, uint32_t i) { return row + sr::kMarks + i * mk::kSize; }

// The parts of the splash quads that differ between the two passes: the source rows of the
// texture and the params words bounding the quad vertically.
struct Pass {
  int32_t src_y, src_h;
  uint32_t top, bottom;
};
constexpr Pass kBack{0, 40, pa::kBandTop, pa::kGroundY};
constexpr Pass kFront{40, 24, pa::kCoverY, pa::kBandBottom};

// Ages by the step the splashes above it that no figure sits in, and draws them.
void draw_splashes(Ctx* c, uint32_t row, float dt, const Pass& pass) {
  const uint32_t tex = R32(R32(kStage9Object) + stage9_object::kTexture);
  const uint32_t params = R32(row + sr::kParams);
  const float fade = K(kImgS9SplashFade);
  for (uint32_t i = 0; i < sr::kSplashCount; ++i) {
    const uint32_t s = splash(row, i);
    float life = RF32(s + sp::kLife);
    if (!(life > dt)) continue;
    if (R8(s + sp::kTaken) == 0) {
      life = life - dt;
      WF32(s + sp::kLife, life);
    }
    int32_t x = RS32(s + sp::kQuadX), w = RS32(s + sp::kQuadW);
    int32_t y = RS32(params + pass.top);
    int32_t h = RS32(params + pass.bottom) - y;
    if (life < fade) {  // a dying splash shrinks about its centre
      const float f = life / fade;
      const int32_t nw = fctiwz(c, float(w) * f), nh = fctiwz(c, float(h) * f);
      x += (w - nw) / 2;
      y += (h - nh) / 2;
      w = nw;
      h = nh;
    }
    GuestFrame fr(c, 16);
    W32(fr.at(0), uint32_t(pass.src_h));
    W32(fr.at(4), 255);
    W32(fr.at(8), 0);
    draw2d::quad2d_add_colour(c, x, y, w, h, int32_t(tex), 896, pass.src_y, 128, K(kImgS9Zero));
    irq_check(c);
  }
}

// One 128 x 32 quad per live mark, centred on its x and on the row's ground line.
void draw_marks(Ctx* c, uint32_t row) {
  const uint32_t tex = R32(R32(kStage9Object) + stage9_object::kTexture);
  const int32_t ground = RS32(R32(row + sr::kParams) + pa::kGroundY);
  for (uint32_t i = 0; i < sr::kMarkCount; ++i) {
    const uint32_t m = mark(row, i);
    if (!(RF32(m + mk::kLife) > K(kImgS9Zero))) continue;
    GuestFrame fr(c, 16);
    W32(fr.at(0), 32);
    W32(fr.at(4), R32(m + mk::kColour));
    W32(fr.at(8), 0);
    draw2d::quad2d_add(c, RS32(m + mk::kX) - 64, ground - 16, 128, 32, int32_t(tex), 896, 288, 128,
                       K(kImgS9Zero));
    irq_check(c);
  }
}
}  // namespace

GUEST_FN(8007A66C, 344, stages::stage9_trail_add) {
  const uint32_t row = c->r[11];
  const float x = float(c->f[1][0]);
  const float zero = K(kImgS9Zero);
  for (uint32_t i = 0; i < sr::kSplashCount; ++i) {
    const uint32_t s = splash(row, i);
    if (RF32(s + sp::kLife) > zero) continue;
    const uint32_t params = R32(row + sr::kParams);
    const float scale = RF32(params + pa::kScale), centre = K(kImgS9Centre);
    // The landing x in row units, as the hit test maps screen x onto the row.
    const float u =
        (x - centre * RF32(flow::kViewWidth)) / scale + RF32(params + pa::kWidth) * centre;
    const float half = K(kImgS9SplashHalf);
    const float reach = (half + K(kImgS9SplashMargin)) * scale;
    WF32(s + sp::kLife, K(kImgS9SplashLife));
    WF32(s + sp::kLeft, u - half);
    WF32(s + sp::kRight, u + half);
    W32(s + sp::kQuadX, uint32_t(fctiwz(c, x - reach)));
    WF32(s + sp::kLandX, x);
    W32(s + sp::kQuadW, uint32_t(fctiwz(c, reach + reach)));
    W8(s + sp::kTaken, 0);
    c->r[3] = 1;
    return;
  }
  c->r[3] = 0;
}

GUEST_FN(8007A7C4, 144, stages::stage9_ring_add) {
  const uint32_t row = c->r[3];
  if (row == 0) return;
  const float zero = K(kImgS9Zero);
  uint32_t pick = 0;
  bool found = false;
  for (uint32_t i = 0; i < sr::kMarkCount && !found; ++i) {
    const float life = RF32(mark(row, i) + mk::kLife);
    if (!(life > zero)) {
      pick = i;
      found = true;
    } else if (life < RF32(mark(row, pick) + mk::kLife)) {
      pick = i;
    }
  }
  const uint32_t m = mark(row, pick);
  WF32(m + mk::kLife, K(kImgS9MarkLife));
  W32(m + mk::kX, c->r[4]);
  W32(m + mk::kColour, c->r[5]);
}

GUEST_FN(8007A854, 716, stages::stage9_group_draw_a) {
  const uint32_t row = c->r[3];
  const float dt = float(c->f[1][0]);
  if (R32(kStage9Object) == 0 || row == 0) return;
  draw_splashes(c, row, dt, kBack);
  const float zero = K(kImgS9Zero);
  for (uint32_t i = 0; i < sr::kMarkCount; ++i) {
    const uint32_t m = mark(row, i);
    const float life = RF32(m + mk::kLife);
    if (life > zero) WF32(m + mk::kLife, life - dt);
  }
  draw_marks(c, row);
}

GUEST_FN(8007AB20, 632, stages::stage9_group_draw_b) {
  const uint32_t row = c->r[3];
  const float dt = float(c->f[1][0]);
  if (R32(kStage9Object) == 0 || row == 0) return;
  draw_splashes(c, row, dt, kFront);
  draw_marks(c, row);
}
