// The 2D layer's start-up and the overlay list: a ring of 16 short-lived sprites, each showing
// one of five 32x32 frames of a strip row chosen by the time it has left.
//
// overlay_list_entry (16 bytes, 16 of them at 0x801EC668): +0 s32 centre x, +4 s32 centre y,
// +8 f32 remaining time (zero while never used), +12 u8 strip row. The ring's next index,
// duration, size and frame rate are small-data words (overlay2d.h).
#include "game/draw2d/overlay2d.h"

#include <bit>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "runtime/guest.h"

namespace {

constexpr uint32_t kMemset = 0x8000443Cu;
constexpr uint32_t kViewClearSetup = 0x80023F58u, kMeshLayerInit = 0x800572CCu,
                   kEmptyFunctionA = 0x8007FFCCu, kEffectOrientationInit = 0x800850D8u;

void clear_list(Ctx* c) { call(c, kMemset, kOverlayList, 0u, kOverlayEntries * kOverlayEntrySize); }

void set_rate() { WF32(kOverlayFrameRate, RF32(kOvRateNumerator) / RF32(kOverlayDuration)); }

void set_defaults() {
  WF32(kOverlayDuration, RF32(kOvDefaultDuration));
  W8(kOverlaySize, kOverlayDefaultSize);
  set_rate();
}

}  // namespace

// Brings up the 2D layer: view, texture manager, mesh layer, draw list, effect orientation.
// 1, or the view set-up's result when that is not 1.
GUEST_FN(80021A10, 144, draw2d::draw2d_system_init) {
  uint32_t r = call<uint32_t>(c, kViewClearSetup, R32(kGraphicsConfig + 4),
                              R32(kGraphicsConfig + 8), R32(kGraphicsConfig + 0xC));
  if (r != 1) {
    c->r[3] = r;
    return;
  }
  call(c, kTextureManagerCreate, R32(kGraphicsConfig + 0x14));
  call(c, kMeshLayerInit);
  call(c, kEmptyFunctionA, R32(kGraphicsConfig + 0x18), R32(kGraphicsConfig + 0x1C));
  call(c, kDraw2dListAlloc);
  call(c, kEffectOrientationInit);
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
  int32_t i = RS32(kOverlayNext);
  uint32_t e = kOverlayList + uint32_t(i) * kOverlayEntrySize;
  W32(e + kOvTime, R32(kOverlayDuration));
  W32(e + kOvX, c->r[3]);
  W32(e + kOvY, c->r[4]);
  W8(e + kOvRow, c->r[5]);
  W32(kOverlayNext, i + 1 < int32_t(kOverlayEntries) ? uint32_t(i + 1) : 0u);
}

// f1 = time step: ages the running entries and queues a quad for each one still running.
GUEST_FN(80021B60, 368, draw2d::overlay_list_draw) {
  float step = float(c->f[1][0]);
  uint32_t tex = R32(kStatusDisplayTexture);
  if (tex == 0) return;
  uint32_t size = R8(kOverlaySize), half = size >> 1;
  for (uint32_t k = 0; k < kOverlayEntries; ++k) {
    uint32_t e = kOverlayList + k * kOverlayEntrySize;
    float idle = RF32(kOvIdle);
    // The idle test reads the time word as an unsigned integer (the 2^52 conversion).
    double as_int =
        std::bit_cast<double>((uint64_t(0x43300000u) << 32) | R32(e + kOvTime)) - RF64(kOvBias);
    if (float(as_int) == idle) continue;
    WF32(e + kOvTime, RF32(e + kOvTime) - step);
    if (R32(e + kOvTime) & 0x80000000u) {
      WF32(e + kOvTime, idle);
      continue;
    }
    int32_t frame = fctiw(c, RF32(e + kOvTime) * RF32(kOverlayFrameRate), true);
    int32_t u = int32_t((uint32_t(4) - uint32_t(frame)) * 32u);
    if (frame > 4 || u < 0) u = 0;
    uint32_t v = R8(e + kOvRow) != 0 ? 96 : 64;
    {
      GuestFrame fr(c, 12);
      W32(fr.at(0), 32);
      W32(fr.at(4), 255);
      W32(fr.at(8), 0);
      c->r[3] = R32(e + kOvX) - half;
      c->r[4] = R32(e + kOvY) - half;
      c->r[5] = size;
      c->r[6] = size;
      c->r[7] = tex;
      c->r[8] = uint32_t(u);
      c->r[9] = v;
      c->r[10] = 32;
      c->f[1][0] = c->f[1][1] = idle;
      call(c, kQuad2dAddColour);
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
  if (d == double(RF32(kOvIdle)) || size == 0) {
    set_defaults();
    return;
  }
  WF32(kOverlayDuration, float(d));
  W8(kOverlaySize, size);
  set_rate();
}
