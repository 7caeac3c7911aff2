// The transient HUD items: started into the first free record (or over the one with the least
// life left), moved once per frame and drawn grouped by picture.
#include "game/play/hud_items.h"

#include "game/draw2d/draw2d_list.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "runtime/guest.h"

using namespace play;

namespace {
namespace hi = play::hud_item;
namespace it = play::hud_item_texture;

uint32_t item(uint32_t i) { return kHudItems + i * hi::kSize; }
}  // namespace

// The scan stops at the first free record and otherwise remembers the smallest life seen. The
// strict comparison keeps the lower index on a tie, so lives of 0.5, 0.2 and 0.2 replace record 1.
// Every field is rewritten, so nothing of the replaced item remains.
GUEST_FN(800B193C, 268, play::hud_item_add) {
  const uint32_t kind = c->r[3];
  const uint8_t mirrored = uint8_t(c->r[4]);
  const float free_life = K(kImgHudItemFree);
  uint32_t taken = 0, oldest = item(0);
  bool found = false;
  for (uint32_t i = 0; i < hi::kCount; ++i) {
    const float life = RF32(item(i) + hi::kLife);
    if (life <= free_life) {
      taken = item(i);
      found = true;
      break;
    }
    if (life < RF32(oldest + hi::kLife)) oldest = item(i);
  }
  if (!found) taken = oldest;
  WF32(taken + hi::kLife, K(kImgHudUnit));
  WF32(taken + hi::kX, float(c->f[1][0]));
  WF32(taken + hi::kY, float(c->f[2][0]));
  WF32(taken + hi::kAngle, float(c->f[5][0]));
  WF32(taken + hi::kSpin, float(c->f[6][0]));
  W32(taken + hi::kKind, kind);
  WF32(taken + hi::kVx, float(c->f[3][0]));
  WF32(taken + hi::kVy, float(c->f[4][0]));
  W8(taken + hi::kMirrored, mirrored);
  c->r[3] = 1;
}

// The rest value marks an idle record, and the exact float comparison works because expiry stores
// that same constant. An item whose life is no more than the step is retired without moving: life
// 0.01 with step 0.02 ends at once, so a positive life never goes below zero.
GUEST_FN(800B1A48, 172, play::hud_items_step) {
  const float step = float(c->f[1][0]);
  const float rest = K(kImgHudRest);
  for (uint32_t i = 0; i < hi::kCount; ++i) {
    const uint32_t e = item(i);
    const float life = RF32(e + hi::kLife);
    if (life == rest) continue;
    if (step >= life) {
      WF32(e + hi::kLife, rest);
      continue;
    }
    WF32(e + hi::kLife, life - step);
    // Position uses the velocity from before this step, and gravity is added afterwards. Swapping
    // the two would change the flight path: with vy = -10 and step 0.5, the first move is exactly
    // -5.
    WF32(e + hi::kX, RF32(e + hi::kX) + RF32(e + hi::kVx) * step);
    WF32(e + hi::kY, RF32(e + hi::kY) + RF32(e + hi::kVy) * step);
    WF32(e + hi::kVy, RF32(e + hi::kVy) + K(kImgHudItemGravity) * step);
    WF32(e + hi::kAngle, RF32(e + hi::kAngle) + RF32(e + hi::kSpin) * step);
  }
}

// Each kind makes its own pass over all records, so items sharing a texture are added together, in
// record order rather than by age. Mirrored items read the texture from its right edge with a
// negative width.
GUEST_FN(800B1AF4, 360, play::hud_items_draw) {
  const float rest = K(kImgHudRest);
  for (uint32_t kind = 0; kind < it::kCount; ++kind) {
    const uint32_t t = kHudItemTextures + kind * it::kSize;
    const int32_t w = int32_t(R32(t + it::kWidth)), h = int32_t(R32(t + it::kHeight));
    for (uint32_t i = 0; i < hi::kCount; ++i) {
      const uint32_t e = item(i);
      if (RF32(e + hi::kLife) == rest || R32(e + hi::kKind) != kind) continue;
      const bool mirrored = R8(e + hi::kMirrored) != 0;
      draw2d::quad2d_add_grey(c, fctiwz(c, RF32(e + hi::kX)), fctiwz(c, RF32(e + hi::kY)), w, h,
                              R32(t + it::kHandle), mirrored ? w : 0, 0, mirrored ? -w : w, h,
                              RF32(e + hi::kAngle));
    }
  }
}
