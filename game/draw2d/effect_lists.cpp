// Effect lists: up to ten batches of textured screen-space quads, each with an alpha-blended and
// an additive vertex array, filled from projected sprites during the frame and drawn (optionally
// sorted by depth) and emptied by their draw call. Also the boot-time effect projection.
#include "game/draw2d/effect_lists.h"

#include <bit>

#include "game/draw2d/screen_lists.h"
#include "game/draw2d/screen_setup.h"
#include "game/flow/view_setup.h"
#include "runtime/guest.h"
#include "runtime/mmio.h"
#include "sdk/gx/gx.h"

namespace {
constexpr uint32_t kMemAlloc = 0x80049AD0, kMemFree = 0x80049B68, kMemcpyFlush = 0x8004A574,
                   kMemset = 0x8000443C, kOSReport = 0x800B975C, kAssertFail = 0x80044168;
constexpr uint32_t kTextureLoad = 0x80037780, kTextureRelease = 0x80038594,
                   kTextureHandleClear = 0x80037CB0, kTextureBind = 0x80038220;
constexpr uint32_t kListCreate = 0x8008FFC0, kListDestroy = 0x800900A8, kListClear = 0x800900FC,
                   kListInsert = 0x8009011C, kListWalk = 0x8009028C;
constexpr uint32_t kMathDoubleKernel = 0x800E952C, kSquareRoot = 0x800E9CF0;
constexpr uint32_t kMtx44Identity = 0x80099C88, kMtx44Multiply = 0x8009A528,
                   kMtx44RotationXyzScaled = 0x8009AE74, kMtx44ProjectPoint = 0x800995AC,
                   kVec3Sub = 0x8009C1B8, kVec3Dot = 0x8009C214, kTrigSinCos = 0x80098EEC;
constexpr uint32_t kGXSetBlendMode = 0x800DA7A0, kGXSetTexGenCount = 0x800D74A4,
                   kGXSetTevOp = 0x800D9DD0, kGXBegin = 0x800D7E88;

// Game-data constants.
constexpr uint32_t F300 = 0x8038B300, F304 = 0x8038B304, F308 = 0x8038B308, F30C = 0x8038B30C,
                   F310 = 0x8038B310, F314 = 0x8038B314, F318 = 0x8038B318, F31C = 0x8038B31C,
                   F328 = 0x8038B328, F32C = 0x8038B32C, F330 = 0x8038B330, F334 = 0x8038B334,
                   F338 = 0x8038B338, F348 = 0x8038B348;
constexpr uint32_t kOrthoEye = 0x801998A0, kOrthoUp = 0x801998AC;
constexpr uint32_t kDrawReport = 0x80199900, kAssertFile = 0x801998B8, kAssertText = 0x801998EB;
// Camera data of the game's view code.
constexpr uint32_t kViewProj = 0x801EE4B0, kCameraPos = 0x801EE250, kCameraFwd = 0x801EE364,
                   kCameraV = 0x801EE30C, kCameraH = 0x801EE314;

inline float K(uint32_t a) { return RF32(a); }

// Header of a used slot, or 0 (slot number above 9 or free).
uint32_t slot_header(uint32_t slot) {
  slot &= 0xFF;
  if (slot > 9) return 0;
  return R32(effect_list_table::addr + 4 * slot);
}
}  // namespace

GUEST_FN(800850D8, 284, draw2d::effect_orientation_init) {
  constexpr uint32_t P = effect_projection::addr;
  float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);
  WF32(P + effect_projection::f300, K(F300));
  WF32(P + effect_projection::f304, K(F304));
  WF32(P + effect_projection::aspect_scaled, (RF32(P + effect_projection::f304) * w) / h);
  double k = call<double>(c, kMathDoubleKernel, double(RF32(P + effect_projection::aspect_scaled)));
  WF32(P + effect_projection::scaled_angle, float(k) * K(F308));
  WF32(P + effect_projection::f30c, K(F30C));
  uint32_t m = P + effect_projection::matrix;
  call(c, kMtx44RotationXyzScaled, m, K(F300), w / h, K(F310), K(F314),
       RF32(P + effect_projection::scaled_angle));
  GuestFrame fr(c, 64);
  uint32_t v = fr.at(0);
  call(c, kMtx44Identity, v);
  WF32(v + 0, K(F310) * w);
  WF32(v + 20, -(K(F310) * h));
  WF32(v + 48, K(F310) * w);
  WF32(v + 52, K(F310) * h);
  call(c, kMtx44Multiply, m, m, v);
}

// r3 texture name, r4 sort mode, r5 growable, r6 / r7 vertex capacity requests (low 16 bits).
GUEST_FN(800851F4, 716, draw2d::effect_list_create) {
  uint32_t name = c->r[3], mode = c->r[4], grow = c->r[5], req_a = c->r[6] & 0xFFFF,
           req_b = c->r[7] & 0xFFFF;
  if (name == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t slot = 0;
  while (slot < effect_list_table::slots && R32(effect_list_table::addr + 4 * slot) != 0) {
    ++slot;
    irq_check(c);
  }
  if (slot == effect_list_table::slots) {
    c->r[3] = uint32_t(-2);
    return;
  }
  uint32_t hd = call<uint32_t>(c, kMemAlloc, effect_list::size, kEffectHeapCategory);
  if (hd == 0) {
    c->r[3] = uint32_t(-3);
    return;
  }
  call(c, kMemset, hd, 0, effect_list::size);
  constexpr uint32_t A = effect_list::array_a, B = effect_list::array_b;
  bool ok = false;
  uint32_t tex = call<uint32_t>(c, kTextureLoad, name, 0);
  W32(hd + effect_list::texture, tex);
  if (tex != 0) {
    GuestFrame fr(c, 24);
    uint32_t info = fr.at(0);
    int8_t res = int8_t(call<uint32_t>(c, kTextureHandleClear, tex, info));
    uint32_t w = R32(info + 4), h = R32(info + 8);
    if (res == 1 && w >= 32 && h >= 32) {
      float wf = u32_to_float(w), hf = u32_to_float(h);
      WF32(hd + effect_list::cell_w, K(F318) / wf);
      WF32(hd + effect_list::cell_h, K(F318) / hf);
      WF32(hd + effect_list::inset_s, K(F31C) / wf);
      WF32(hd + effect_list::inset_t, K(F31C) / hf);
      W8(hd + effect_list::cells_across, w >> 5);
      W8(hd + effect_list::growable, grow);
      W32(hd + effect_list::sort_mode, mode);
      uint32_t cap_a = req_a == 0 ? 512 : 4 * req_a, cap_b = req_b == 0 ? 256 : 4 * req_b;
      W32(hd + A + effect_list::arr_capacity, cap_a);
      W32(hd + B + effect_list::arr_capacity, cap_b);
      uint32_t a = call<uint32_t>(c, kMemAlloc, cap_a * effect_vertex::size, kEffectHeapCategory);
      W32(hd + A + effect_list::arr_addr, a);
      uint32_t b = call<uint32_t>(c, kMemAlloc, cap_b * effect_vertex::size, kEffectHeapCategory);
      W32(hd + B + effect_list::arr_addr, b);
      if (a != 0 && b != 0) {
        call(c, kMemset, b, 0, cap_b * effect_vertex::size);
        call(c, kMemset, a, 0, cap_a * effect_vertex::size);
        ok = true;
      }
    }
  }
  if (!ok) {
    if (R32(hd + effect_list::texture) != 0)
      call(c, kTextureRelease, R32(hd + effect_list::texture));
    uint32_t b = R32(hd + B + effect_list::arr_addr), a = R32(hd + A + effect_list::arr_addr);
    if (b != 0) call(c, kMemFree, b, kEffectHeapCategory);
    if (a != 0) call(c, kMemFree, a, kEffectHeapCategory);
    call(c, kMemFree, hd, kEffectHeapCategory);
    c->r[3] = uint32_t(-3);
    return;
  }
  W32(effect_list_table::addr + 4 * slot, hd);
  c->r[3] = slot;
}

// r3 slot.
GUEST_FN(800854C0, 184, draw2d::effect_list_destroy) {
  uint32_t slot = c->r[3] & 0xFF;
  uint32_t hd = slot_header(slot);
  if (hd == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t tex = R32(hd + effect_list::texture);
  if (tex != 0) call(c, kTextureRelease, tex);
  uint32_t b = R32(hd + effect_list::array_b), a = R32(hd + effect_list::array_a);
  if (b != 0) call(c, kMemFree, b, kEffectHeapCategory);
  if (a != 0) call(c, kMemFree, a, kEffectHeapCategory);
  call(c, kMemFree, hd, kEffectHeapCategory);
  W32(effect_list_table::addr + 4 * slot, 0);
  c->r[3] = 1;
}

// r3 slot, r4 four corners (x, y, z), r5 texture rectangle (s0, t0, s1, t1), r6 colour
// 0xAARRGGBB, r7 array selector.
GUEST_FN(80085578, 660, draw2d::effect_list_add) {
  uint32_t corners = c->r[4], rect = c->r[5], colour = c->r[6];
  bool additive = (c->r[7] & 0xFF) != 0;
  uint32_t hd = slot_header(c->r[3]);
  if (hd == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t arr = hd + (additive ? effect_list::array_b : effect_list::array_a);
  uint32_t cap = R32(arr + effect_list::arr_capacity), n = R32(arr + effect_list::arr_count);
  if (n + 4 > cap) {
    if (R8(hd + effect_list::growable) == 0) {
      c->r[3] = 0;
      return;
    }
    uint32_t grown = call<uint32_t>(c, kMemAlloc, cap * 48, kEffectHeapCategory);
    if (grown == 0) {
      c->r[3] = 0;
      return;
    }
    uint32_t old = R32(arr + effect_list::arr_addr);
    call(c, kMemcpyFlush, grown, old, cap * effect_vertex::size);
    call(c, kMemset, grown + cap * effect_vertex::size, 0, cap * effect_vertex::size);
    call(c, kMemFree, old, kEffectHeapCategory);
    W32(arr + effect_list::arr_addr, grown);
    W32(arr + effect_list::arr_capacity, cap * 2);
  }
  uint32_t stored = (colour & 0xFF00FF00) | std::rotl(colour & 0x00FF00FF, 16);
  uint32_t s0 = R32(rect), t0 = R32(rect + 4), s1 = R32(rect + 8), t1 = R32(rect + 12);
  uint32_t base = R32(arr + effect_list::arr_addr);
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t v = base + (n + i) * effect_vertex::size;
    call(c, kMemcpyFlush, v + effect_vertex::x, corners + 12 * i, 12);
    W32(v + effect_vertex::colour, stored);
    W32(v + effect_vertex::s, (i == 1 || i == 2) ? s1 : s0);
    W32(v + effect_vertex::t, i < 2 ? t0 : t1);
    irq_check(c);
  }
  W32(arr + effect_list::arr_count, n + 4);
  c->r[3] = 1;
}

// r3 slot, r4 effect_sprite, r5 projection selector, r6 clip flag.
GUEST_FN(8008580C, 1672, draw2d::effect_chain_update) {
  uint32_t slot = c->r[3] & 0xFF, rec = c->r[4];
  bool own_projection = (c->r[5] & 0xFF) != 0, clip = (c->r[6] & 0xFF) != 0;
  if (slot > 9 || rec == 0 || slot_header(slot) == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t hd = slot_header(slot);
  bool placed = !clip;  // the guest's state word: 1 placed, -1 still to be tested
  float vw = RF32(flow::kViewWidth), vh = RF32(flow::kViewHeight);

  // Frame: centre (12), difference vector (12), sine and cosine, corners (48), rectangle (16).
  GuestFrame fr(c, 112);
  uint32_t centre = fr.at(0), diff = fr.at(16), sc = fr.at(32), corners = fr.at(48),
           rect = fr.at(96);
  float sx = RF32(rec + effect_sprite::size_x), sy = RF32(rec + effect_sprite::size_y);
  float hw, hh;
  if (own_projection) {
    constexpr uint32_t P = effect_projection::addr;
    call(c, kMtx44ProjectPoint, centre, rec, P + effect_projection::matrix);
    float z = RF32(rec + effect_sprite::z);
    hw = (K(F328) * vw * sx) / (z * RF32(P + effect_projection::aspect_scaled));
    hh = (K(F328) * vh * sy) / (RF32(P + effect_projection::f304) * z);
  } else {
    call(c, kMtx44ProjectPoint, centre, rec, kViewProj);
    call(c, kVec3Sub, diff, rec, kCameraPos);
    float d = -call<float>(c, kVec3Dot, diff, kCameraFwd);
    hw = (K(F328) * vw * sx) / (d * RF32(kCameraH));
    hh = (K(F328) * vh * sy) / (d * RF32(kCameraV));
  }
  float x = RF32(centre), y = RF32(centre + 4), cz = RF32(centre + 8);
  uint32_t zbits = R32(centre + 8);

  if (!placed) {
    if (cz < K(F32C) || cz > K(F31C)) {
      c->r[3] = 0;
      return;
    }
    if (K(F330) <= x && x <= vw && K(F330) <= y && y <= vh) placed = true;
  }
  auto corner = [&](uint32_t i, float cx, float cy) {
    WF32(corners + 12 * i, cx);
    WF32(corners + 12 * i + 4, cy);
    W32(corners + 12 * i + 8, zbits);
  };
  float angle = RF32(rec + effect_sprite::angle);
  if (K(F338) < angle && angle < K(F334)) {
    float l = x - hw, t = y - hh, r = x + hw, b = y + hh;
    if (!placed) {
      if (!(l < vw && t < vh && r >= K(F330) && b >= K(F330))) {
        c->r[3] = 0;
        return;
      }
      placed = true;
    }
    corner(0, l, t);
    corner(1, r, t);
    corner(2, r, b);
    corner(3, l, b);
  } else {
    if (!placed) {
      float rr = float(call<double>(c, kSquareRoot, double(hw * hw + hh * hh)));
      if (!(x + rr >= K(F330) && x - rr < vw && y + rr >= K(F330) && y - rr < vh)) {
        c->r[3] = 0;
        return;
      }
      placed = true;
    }
    call(c, kTrigSinCos, sc, sc + 4, angle);
    float s = RF32(sc), co = RF32(sc + 4);
    float a = hw * co + hw * s, b = hh * co - hh * s;
    corner(0, x - a, y - b);
    corner(1, x + a, y - b);
    corner(2, x + a, y + b);
    corner(3, x - a, y + b);
  }

  uint32_t n = R8(rec + effect_sprite::cell), k = R8(hd + effect_list::cells_across);
  // A texture too wide for its cell count to fit a byte has k = 0: take every cell as row 0.
  uint32_t row = k != 0 ? (n / k) & 0xFF : 0;
  uint32_t col = (n - row * k) & 0xFF;
  float cw = RF32(hd + effect_list::cell_w), ch = RF32(hd + effect_list::cell_h);
  WF32(rect + 0, float(int32_t(col)) * cw);
  WF32(rect + 4, float(int32_t(row)) * ch);
  WF32(rect + 8, float(int32_t(col + R8(rec + effect_sprite::cells_w))) * cw -
                     RF32(hd + effect_list::inset_s));
  WF32(rect + 12, float(int32_t(row + R8(rec + effect_sprite::cells_h))) * ch -
                      RF32(hd + effect_list::inset_t));
  c->r[3] = call<uint32_t>(c, 0x80085578, slot, corners, rect, R32(rec + effect_sprite::colour),
                           uint32_t(R8(rec + effect_sprite::additive)));
}

// r3 vertices, r4 vertex count, r5 blend selector (0 alpha blend, else additive).
GUEST_FN(80085E94, 648, draw2d::ortho_primitives_draw) {
  uint32_t verts = c->r[3], n = c->r[4];
  bool additive = c->r[5] != 0;
  GuestFrame fr(c, 160);
  uint32_t save = fr.at(0), ortho = fr.at(32), look = fr.at(96), target = fr.at(144);
  draw2d::ortho_view_setup(c, {save, ortho, look, target}, 1, 3, K(F330), K(F334), K(F348),
                           kOrthoEye, kOrthoUp);
  call(c, kGXSetTexGenCount, 1);
  draw2d::screen_vertex_format(c);
  call(c, kGXSetTevOp, 0, 0);
  call(c, kGXSetBlendMode, 1, 4, additive ? 1 : 5, 0);
  call(c, kGXBegin, 0x80, 0, n & 0xFFFF);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t v = verts + i * effect_vertex::size;
    W32(kGatherPort, R32(v + effect_vertex::x));
    W32(kGatherPort, R32(v + effect_vertex::y));
    W32(kGatherPort, R32(v + effect_vertex::z));
    for (uint32_t b = 11; b >= 8; --b) W8(kGatherPort, R8(v + b));
    W32(kGatherPort, R32(v + effect_vertex::s));
    W32(kGatherPort, R32(v + effect_vertex::t));
    irq_check(c);
  }
  hle_GXSetProjectionv(save);
}

// r3 slot.
GUEST_FN(8008611C, 676, draw2d::effect_lists_draw) {
  uint32_t hd = slot_header(c->r[3]);
  if (hd == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  constexpr uint32_t arrays[2] = {effect_list::array_a, effect_list::array_b};
  int32_t mode = RS32(hd + effect_list::sort_mode);
  uint32_t sort = 0;
  if (mode != 0) {
    uint32_t na = R32(hd + arrays[0] + effect_list::arr_count),
             nb = R32(hd + arrays[1] + effect_list::arr_count);
    sort = call<uint32_t>(c, kListCreate, na > nb ? na : nb, uint32_t(mode == 1), 0);
  }
  call(c, kTextureBind, RS32(hd + effect_list::texture));
  GuestFrame fr(c, 16);
  uint32_t value = fr.at(0);
  W32(value, 0);  // an index walked from an empty heap stays in the array
  for (uint32_t sel = 0; sel < 2; ++sel) {
    uint32_t arr = hd + arrays[sel];
    uint32_t n = R32(arr + effect_list::arr_count), base = R32(arr + effect_list::arr_addr);
    if (n == 0) continue;
    if (sort == 0) {
      call(c, 0x80085E94, base, n, sel);
      call_variadic(c, kOSReport, kDrawReport);
      continue;
    }
    for (uint32_t j = 0; j < n; j += 4) {
      call(c, kListInsert, sort, j, RF32(base + j * effect_vertex::size + effect_vertex::z));
      irq_check(c);
    }
    uint32_t tmp = call<uint32_t>(c, kMemAlloc, n * effect_vertex::size, kEffectHeapCategory);
    if (tmp == 0) {
      call(c, kAssertFail, 0, kAssertFile, kAssertText, 1081);
      call(c, kListClear, sort);
      continue;
    }
    for (uint32_t k = 0; k < n; k += 4) {
      call(c, kListWalk, sort, value, 0);
      uint32_t j = R32(value);
      call(c, kMemcpyFlush, tmp + k * effect_vertex::size, base + j * effect_vertex::size,
           4 * effect_vertex::size);
      irq_check(c);
    }
    call(c, 0x80085E94, tmp, n, sel);
    call(c, kListClear, sort);
    call(c, kMemFree, tmp, kEffectHeapCategory);
  }
  if (sort != 0) call(c, kListDestroy, sort);
  W32(hd + effect_list::array_a + effect_list::arr_count, 0);
  W32(hd + effect_list::array_b + effect_list::arr_count, 0);
  c->r[3] = 1;
}
