// The 2D layer's start-up and the overlay list: a ring of 16 short-lived sprites, each showing
// one of five 32x32 frames of a strip row chosen by the time it has left.
//
// overlay_list_entry (16 bytes, 16 of them in overlay_list): centre x and y, the remaining time
// (zero while never used) and the strip row. The ring's next index, duration, size and frame
// rate are small-data words (overlay2d.h).
#include "game/draw2d/overlay2d.h"

#include <bit>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/effect_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/status_display.h"
#include "game/flow/scene_table.h"
#include "game/flow/view_setup.h"
#include "game/mesh/mesh_tables.h"
#include "game/system/debug_print.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace oe = draw2d::overlay_list_entry;

uint32_t entry_at(uint32_t i) { return draw2d::kOverlayList + i * oe::kSize; }

void clear_list(Ctx* c) {
  crt::memset(c, draw2d::kOverlayList, 0, draw2d::kOverlayListEntries * oe::kSize);
}

void set_rate() {
  WF32(draw2d::kOverlayListFrameRate,
       K(draw2d::kImgOverlayRateNumerator) / RF32(draw2d::kOverlayListDuration));
}

void set_defaults() {
  WF32(draw2d::kOverlayListDuration, K(draw2d::kImgOverlayDefaultDuration));
  W8(draw2d::kOverlayListSize, draw2d::kOverlayListDefaultSize);
  set_rate();
}

}  // namespace

// Brings up the 2D layer: view, texture manager, mesh layer, draw list, effect orientation.
// 1, or the view set-up's result when that is not 1.
GUEST_FN(80021A10, 144, draw2d::draw2d_system_init) {
  namespace gc = flow::graphics_config;
  constexpr uint32_t g = flow::kGraphicsConfig;
  uint32_t r =
      flow::view_clear_setup(c, R32(g + gc::kWidth), R32(g + gc::kHeight), R32(g + gc::kFlags));
  if (r != 1) {
    c->r[3] = r;
    return;
  }
  draw2d::texture_manager_create(c, R32(g + gc::kTextureArg));
  mesh::mesh_layer_init(c);
  sys::empty_function_a(c, R32(g + gc::kSizeA), R32(g + gc::kSizeB));
  draw2d::draw2d_list_alloc(c);
  draw2d::effect_orientation_init(c);
  c->r[3] = 1;
}

// Clears the list and restores the default duration, size and frame rate; returns 1.
GUEST_FN(80021AA0, 84, draw2d::overlay_list_init) {
  clear_list(c);
  set_defaults();
  c->r[3] = 1;
}

// r3 = x, r4 = y, r5 = row byte: writes the next slot of the ring with the current duration.
GUEST_FN(80021AF4, 108, draw2d::overlay_list_add) {
  int32_t i = RS32(draw2d::kOverlayListNext);
  uint32_t e = entry_at(uint32_t(i));
  W32(e + oe::kTime, R32(draw2d::kOverlayListDuration));
  W32(e + oe::kX, c->r[3]);
  W32(e + oe::kY, c->r[4]);
  W8(e + oe::kRow, c->r[5]);
  W32(draw2d::kOverlayListNext,
      i + 1 < int32_t(draw2d::kOverlayListEntries) ? uint32_t(i + 1) : 0u);
}

// f1 = time step: ages the running entries and queues a quad for each one still running.
GUEST_FN(80021B60, 368, draw2d::overlay_list_draw) {
  float step = float(c->f[1][0]);
  uint32_t tex = R32(effects::kStatusDisplayTexture);
  if (tex == 0) return;
  uint32_t size = R8(draw2d::kOverlayListSize), half = size >> 1;
  for (uint32_t k = 0; k < draw2d::kOverlayListEntries; ++k) {
    uint32_t e = entry_at(k);
    float idle = K(draw2d::kImgOverlayIdle);
    // The idle test reads the time word as an unsigned integer (the 2^52 conversion).
    double as_int = std::bit_cast<double>((uint64_t(0x43300000u) << 32) | R32(e + oe::kTime)) -
                    RF64(draw2d::kImgOverlayBias);
    if (float(as_int) == idle) continue;
    WF32(e + oe::kTime, RF32(e + oe::kTime) - step);
    if (R32(e + oe::kTime) >> 31) {
      WF32(e + oe::kTime, idle);
      continue;
    }
    int32_t frame = fctiwz(c, RF32(e + oe::kTime) * RF32(draw2d::kOverlayListFrameRate));
    int32_t u = int32_t((uint32_t(4) - uint32_t(frame)) * 32u);
    if (frame > 4 || u < 0) u = 0;
    uint32_t v = R8(e + oe::kRow) != 0 ? 96 : 64;
    {
      // Stack words: source height, colour level, blend byte.
      GuestFrame fr(c, 12);
      W32(fr.at(0), 32);
      W32(fr.at(4), 255);
      W32(fr.at(8), 0);
      draw2d::quad2d_add_colour(c, RS32(e + oe::kX) - int32_t(half),
                                RS32(e + oe::kY) - int32_t(half), size, size, tex, u, v, 32, idle);
    }
    irq_check(c);
  }
}

// Clears the 16 entries; the next index and the style values stay.
GUEST_FN(80021CD0, 48, draw2d::overlay_list_clear) { clear_list(c); }

// f1 = duration, r3 = size: the style of new entries. The idle value or a size of 0 restores
// the defaults.
GUEST_FN(80021D00, 88, draw2d::overlay_list_set_float) {
  double d = c->f[1][0];
  uint32_t size = c->r[3] & 0xFF;
  if (d == double(K(draw2d::kImgOverlayIdle)) || size == 0) {
    set_defaults();
    return;
  }
  WF32(draw2d::kOverlayListDuration, float(d));
  W8(draw2d::kOverlayListSize, size);
  set_rate();
}
