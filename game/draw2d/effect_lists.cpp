// Effect lists: up to ten batches of textured screen-space quads, each with an alpha-blended and
// an additive vertex array, filled from projected sprites during the frame and drawn (optionally
// sorted by depth) and emptied by their draw call. Also the boot-time effect projection.
#include "game/draw2d/effect_lists.h"

#include <bit>
#include <cstring>

#include "game/draw2d/screen_ortho.h"
#include "game/draw2d/screen_setup.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/system/lists.h"
#include "game/system/memory.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/guest.h"
#include "runtime/guest_block.h"
#include "runtime/mmio.h"
#include "runtime/table.h"
#include "sdk/cache/cache.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/os/os.h"

namespace {
namespace el = draw2d::effect_list;
namespace ev = draw2d::effect_vertex;
namespace ep = draw2d::effect_projection;
namespace es = draw2d::effect_sprite;
namespace cam = math::camera_record;

// Header of a used slot, or 0 (slot number above 9 or free).
uint32_t slot_header(uint32_t slot) {
  slot &= 0xFF;
  if (slot > 9) return 0;
  return R32(draw2d::kEffectListTable + 4 * slot);
}

// The host function registered at `addr`, or nullptr.
HostFn registration(uint32_t addr) {
  const FnEntry* e = lookup(addr);
  return e != nullptr ? e->fn : nullptr;
}

// sys::memcpy_flush: crt::memcpy of the block, then cache::DCFlushRange of the destination, r3
// left as the destination. While all three still hold their registrations (no fake, no
// override), the copy and the flush run here in place, and the registers are left as the call
// leaves them (r3 the destination, r4 and r5 the length, lr set by the flush's call from the
// routine); otherwise the call goes through the declaration.
[[gnu::always_inline]] inline bool copy_flush_registered() {
  static const HostFn registered = registration(sys::memcpy_flush);
  return __builtin_expect(registered != nullptr && fn_resolve(sys::memcpy_flush) == registered &&
                              fn_resolve(crt::memcpy) == &hle_adapt<hle_memcpy> &&
                              fn_resolve(cache::DCFlushRange) == &hle_adapt<hle_DCFlushRange>,
                          1);
}
// The registers as the routine leaves them.
[[gnu::always_inline]] inline void copy_flush_leave(Ctx* c, uint32_t dst, uint32_t n) {
  c->r[3] = dst;
  c->r[4] = n;
  c->r[5] = n;
  c->lr = sys::memcpy_flush;
}
[[gnu::always_inline]] inline void copy_flush(Ctx* c, uint32_t dst, uint32_t src, uint32_t n) {
  if (copy_flush_registered()) {
    if (n > 16 && plain_range(dst, n) && plain_range(src, n) && (dst - src >= n && src - dst >= n))
      std::memcpy(host_ptr(dst), host_ptr(src), n);  // apart: memmove's result
    else
      hle_memcpy(dst, src, n);  // inline for the short vertex copies
    hle_DCFlushRange(dst, n);
    copy_flush_leave(c, dst, n);
    return;
  }
  sys::memcpy_flush(c, dst, src, n);
}

// math::mtx44_project_point: while its slot holds its registration, the plain path runs here in
// place, with the arguments and lr left as the call leaves them; anything else is the call.
void project_point(Ctx* c, uint32_t out, uint32_t in, uint32_t m) {
  static const HostFn registered = registration(math::mtx44_project_point);
  if (__builtin_expect(registered != nullptr && fn_resolve(math::mtx44_project_point) == registered,
                       1) &&
      math::mtx44_project_point_plain(out, in, m)) {
    c->r[3] = out, c->r[4] = in, c->r[5] = m;
    c->lr = c->pc;
    return;
  }
  math::mtx44_project_point(c, out, in, m);
}

// The camera path's three calls in place: mtx44_project_point of the sprite's position into the
// centre, vec3_sub of the eye from the position into the difference and vec3_dot of that with
// the view axis. While all three hold their registrations and the sprite, the two frame vectors
// and the camera are plain memory and apart, the same words go to the frame, the registers are
// left as the last call leaves them (r3 the difference, r4 the axis, r5 the eye, f1 the dot
// product, lr the caller), and the centre and the dot product come back in host floats. False
// (nothing done) otherwise.
[[gnu::always_inline]] inline bool camera_in_place(Ctx* c, uint32_t rec, uint32_t centre,
                                                   uint32_t diff, float (&ctr)[3], float& dot) {
  constexpr uint32_t cm = math::kMainCamera, kCamSize = cam::kWorldToScreen + 64;
  static const HostFn project = registration(math::mtx44_project_point);
  const auto apart = [](uint32_t a, uint32_t la, uint32_t b, uint32_t lb) {
    return a - b >= lb && b - a >= la;
  };
  if (!(project != nullptr && fn_resolve(math::mtx44_project_point) == project &&
        fn_resolve(math::vec3_sub) == &hle_adapt<math::vec3_sub_body> &&
        fn_resolve(math::vec3_dot) == &hle_adapt<math::vec3_dot_body> && plain_range(rec, 12) &&
        plain_range(centre, 12) && plain_range(diff, 12) && plain_range(cm, kCamSize) &&
        apart(centre, 12, rec, 12) && apart(diff, 12, rec, 12) && apart(centre, 12, diff, 12) &&
        apart(centre, 12, cm, kCamSize) && apart(diff, 12, cm, kCamSize)))
    return false;
  float p[3];
  load_f32s(rec, p);
  const __m128 v = math::mtx44_project_lanes(p, cm + cam::kWorldToScreen);
  store3_be(centre, v);
  float lanes[4];
  _mm_storeu_ps(lanes, v);
  ctr[0] = lanes[0], ctr[1] = lanes[1], ctr[2] = lanes[2];
  float eye[3], axis[3];
  load_f32s(cm + cam::kPosition, eye);
  load_f32s(cm + cam::kAxisZ, axis);
  const float d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
  store_f32s(diff, d);
  dot = (d[0] * axis[0] + d[1] * axis[1]) + d[2] * axis[2];
  c->r[3] = diff;
  c->r[4] = cm + cam::kAxisZ;
  c->r[5] = cm + cam::kPosition;
  c->f[1][0] = c->f[1][1] = double(dot);
  c->lr = c->pc;
  return true;
}
}  // namespace

GUEST_FN(800850D8, 284, draw2d::effect_orientation_init) {
  constexpr uint32_t P = draw2d::kEffectProjection;
  float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);
  WF32(P + ep::kFov, K(draw2d::kImgEffectFov));
  WF32(P + ep::kFovTan, K(draw2d::kImgEffectFovTan));
  WF32(P + ep::kAspectScaled, (RF32(P + ep::kFovTan) * w) / h);
  double k = crt::math_double_kernel(c, double(RF32(P + ep::kAspectScaled)));
  WF32(P + ep::kScaledAngle, float(k) * K(draw2d::kImgEffectAngleScale));
  WF32(P + ep::kSpare, K(draw2d::kImgEffectSpare));
  uint32_t m = P + ep::kMatrix;
  // The game also loads f5 with the scaled angle; the perspective routine reads f1-f4 only.
  c->f[5][0] = c->f[5][1] = RF32(P + ep::kScaledAngle);
  math::mtx44_perspective(c, m, K(draw2d::kImgEffectFov), w / h, K(draw2d::kImgEffectHalf),
                          K(draw2d::kImgEffectFar));
  GuestFrame fr(c, 64);
  uint32_t v = fr.at(0);
  math::mtx44_identity(c, v);
  WF32(v + 0, K(draw2d::kImgEffectHalf) * w);
  WF32(v + 20, -(K(draw2d::kImgEffectHalf) * h));
  WF32(v + 48, K(draw2d::kImgEffectHalf) * w);
  WF32(v + 52, K(draw2d::kImgEffectHalf) * h);
  math::mtx44_multiply(c, m, m, v);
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
  while (slot < draw2d::kEffectListSlots && R32(draw2d::kEffectListTable + 4 * slot) != 0) {
    ++slot;
    irq_check(c);
  }
  if (slot == draw2d::kEffectListSlots) {
    c->r[3] = uint32_t(-2);
    return;
  }
  uint32_t hd = sys::mem_alloc(c, el::kSize, el::kHeapCategory);
  if (hd == 0) {
    c->r[3] = uint32_t(-3);
    return;
  }
  crt::memset(c, hd, 0, el::kSize);
  constexpr uint32_t A = el::kArrayA, B = el::kArrayB;
  bool ok = false;
  // The two option words are not read by the load.
  uint32_t tex = uint32_t(draw2d::texture_load(c, name, 0, 0, 0));
  W32(hd + el::kTexture, tex);
  if (tex != 0) {
    GuestFrame fr(c, draw2d::texture_info::kSize);
    uint32_t info = fr.at(0);
    int8_t res = int8_t(draw2d::texture_handle_clear(c, tex, info));
    uint32_t w = R32(info + draw2d::texture_info::kWidth),
             h = R32(info + draw2d::texture_info::kHeight);
    if (res == 1 && w >= 32 && h >= 32) {
      float wf = u32_to_float(w), hf = u32_to_float(h);
      WF32(hd + el::kCellW, K(draw2d::kImgEffectCellSize) / wf);
      WF32(hd + el::kCellH, K(draw2d::kImgEffectCellSize) / hf);
      WF32(hd + el::kInsetS, K(draw2d::kImgEffectCellInset) / wf);
      WF32(hd + el::kInsetT, K(draw2d::kImgEffectCellInset) / hf);
      W8(hd + el::kCellsAcross, w >> 5);
      W8(hd + el::kGrowable, grow);
      W32(hd + el::kSortMode, mode);
      uint32_t cap_a = req_a == 0 ? 512 : 4 * req_a, cap_b = req_b == 0 ? 256 : 4 * req_b;
      W32(hd + A + el::kArrCapacity, cap_a);
      W32(hd + B + el::kArrCapacity, cap_b);
      uint32_t a = sys::mem_alloc(c, cap_a * ev::kSize, el::kHeapCategory);
      W32(hd + A + el::kArrAddr, a);
      uint32_t b = sys::mem_alloc(c, cap_b * ev::kSize, el::kHeapCategory);
      W32(hd + B + el::kArrAddr, b);
      if (a != 0 && b != 0) {
        crt::memset(c, b, 0, cap_b * ev::kSize);
        crt::memset(c, a, 0, cap_a * ev::kSize);
        ok = true;
      }
    }
  }
  if (!ok) {
    if (R32(hd + el::kTexture) != 0) draw2d::texture_release(c, R32(hd + el::kTexture));
    uint32_t b = R32(hd + B + el::kArrAddr), a = R32(hd + A + el::kArrAddr);
    if (b != 0) sys::mem_free(c, b, el::kHeapCategory);
    if (a != 0) sys::mem_free(c, a, el::kHeapCategory);
    sys::mem_free(c, hd, el::kHeapCategory);
    c->r[3] = uint32_t(-3);
    return;
  }
  W32(draw2d::kEffectListTable + 4 * slot, hd);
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
  uint32_t tex = R32(hd + el::kTexture);
  if (tex != 0) draw2d::texture_release(c, tex);
  uint32_t b = R32(hd + el::kArrayB), a = R32(hd + el::kArrayA);
  if (b != 0) sys::mem_free(c, b, el::kHeapCategory);
  if (a != 0) sys::mem_free(c, a, el::kHeapCategory);
  sys::mem_free(c, hd, el::kHeapCategory);
  W32(draw2d::kEffectListTable + 4 * slot, 0);
  c->r[3] = 1;
}

void f_80085578(Ctx* c);  // draw2d::effect_list_add's body

namespace {
// effect_list_add's body: slot, four corners (x, y, z), texture rectangle (s0, t0, s1, t1),
// colour 0xAARRGGBB, array selector; the result. With PlainMem the rectangle is plain memory
// (the header is checked here, as the slot table gives it).
template <class M = CheckedMem>
[[gnu::always_inline]] inline int32_t list_add(Ctx* c, uint32_t slot, uint32_t corners,
                                               uint32_t rect, uint32_t colour, uint32_t selector) {
  bool additive = (selector & 0xFF) != 0;
  uint32_t hd = slot_header(slot);
  if (hd == 0) return -1;
  if constexpr (M::kPlain) {
    if (__builtin_expect(!plain_range(hd, el::kSize), 0))
      return list_add<CheckedMem>(c, slot, corners, rect, colour, selector);
  }
  uint32_t arr = hd + (additive ? el::kArrayB : el::kArrayA);
  uint32_t cap = M::r32(arr + el::kArrCapacity), n = M::r32(arr + el::kArrCount);
  if (n + 4 > cap) {
    if (M::r8(hd + el::kGrowable) == 0) return 0;
    uint32_t grown = sys::mem_alloc(c, cap * 2 * ev::kSize, el::kHeapCategory);
    if (grown == 0) return 0;
    uint32_t old = M::r32(arr + el::kArrAddr);
    sys::memcpy_flush(c, grown, old, cap * ev::kSize);
    crt::memset(c, grown + cap * ev::kSize, 0, cap * ev::kSize);
    sys::mem_free(c, old, el::kHeapCategory);
    M::w32(arr + el::kArrAddr, grown);
    M::w32(arr + el::kArrCapacity, cap * 2);
  }
  uint32_t stored = (colour & 0xFF00FF00) | std::rotl(colour & 0x00FF00FF, 16);
  uint32_t s0 = M::r32(rect), t0 = M::r32(rect + 4), s1 = M::r32(rect + 8), t1 = M::r32(rect + 12);
  uint32_t base = M::r32(arr + el::kArrAddr);
  const uint32_t first = base + n * ev::kSize;
  if (copy_flush_registered() && plain_range(first, 4 * ev::kSize) && plain_range(corners, 48)) {
    // The array fills in order: the lines eight quads ahead are asked for before they are
    // written (a hint only; nothing is read or written by it).
    if (n + 36 <= cap) {
      __builtin_prefetch(host_ptr(first + 32 * ev::kSize), 1);
      __builtin_prefetch(host_ptr(first + 32 * ev::kSize + 64), 1);
    }
    // The copy routine in place on plain memory: per vertex its corner is read whole before
    // any of the vertex's stores, as the copy and the three word stores after it take them.
    const auto put = [](uint8_t* h, uint32_t v) {
      v = __builtin_bswap32(v);
      std::memcpy(h, &v, 4);
    };
#pragma GCC unroll 4
    for (uint32_t i = 0; i < 4; ++i) {
      uint8_t* v = host_ptr(first + i * ev::kSize);
      plain_copy12(first + i * ev::kSize + ev::kX, corners + 12 * i);
      hle_DCFlushRange(first + i * ev::kSize + ev::kX, 12u);
      copy_flush_leave(c, first + i * ev::kSize + ev::kX, 12u);
      put(v + ev::kColour, stored);
      put(v + ev::kS, (i == 1 || i == 2) ? s1 : s0);
      put(v + ev::kT, i < 2 ? t0 : t1);
      irq_check(c);
    }
    M::w32(arr + el::kArrCount, n + 4);
    return 1;
  }
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t v = base + (n + i) * ev::kSize;
    copy_flush(c, v + ev::kX, corners + 12 * i, 12u);
    W32(v + ev::kColour, stored);
    W32(v + ev::kS, (i == 1 || i == 2) ? s1 : s0);
    W32(v + ev::kT, i < 2 ? t0 : t1);
    irq_check(c);
  }
  M::w32(arr + el::kArrCount, n + 4);
  return 1;
}

// effect_chain_update's body after the argument checks: slot, sprite, its list header, the
// projection selector and the clip flag, the frame (112 bytes from `f`: centre, difference
// vector, sine and cosine, corners, rectangle). With PlainMem the sprite (32 bytes), the header
// and the frame are plain memory.
template <class M>
[[gnu::always_inline]] inline void chain_update(Ctx* c, uint32_t slot, uint32_t rec, uint32_t hd,
                                                bool own_projection, bool clip, uint32_t f) {
  bool placed = !clip;  // the guest's state word: 1 placed, -1 still to be tested
  float vw = RF32(flow::kViewWidth), vh = RF32(flow::kViewHeight);
  uint32_t centre = f, diff = f + 16, sc = f + 32, corners = f + 48, rect = f + 96;
  float sx = M::rf(rec + es::kSizeX), sy = M::rf(rec + es::kSizeY);
  float hw, hh, x, y, cz;
  if (own_projection) {
    constexpr uint32_t P = draw2d::kEffectProjection;
    project_point(c, centre, rec, P + ep::kMatrix);
    float z = M::rf(rec + es::kZ);
    hw = (K(draw2d::kImgEffectSpriteScale) * vw * sx) / (z * RF32(P + ep::kAspectScaled));
    hh = (K(draw2d::kImgEffectSpriteScale) * vh * sy) / (RF32(P + ep::kFovTan) * z);
    x = M::rf(centre), y = M::rf(centre + 4), cz = M::rf(centre + 8);
  } else {
    constexpr uint32_t cm = math::kMainCamera;
    float ctr[3], dot;
    if (camera_in_place(c, rec, centre, diff, ctr, dot)) {
      x = ctr[0], y = ctr[1], cz = ctr[2];
    } else {
      project_point(c, centre, rec, cm + cam::kWorldToScreen);
      math::vec3_sub(c, diff, rec, cm + cam::kPosition);
      dot = math::vec3_dot(c, diff, cm + cam::kAxisZ);
      x = M::rf(centre), y = M::rf(centre + 4), cz = M::rf(centre + 8);
    }
    float d = -dot;
    hw = (K(draw2d::kImgEffectSpriteScale) * vw * sx) / (d * RF32(cm + cam::kFovCrossTan));
    hh = (K(draw2d::kImgEffectSpriteScale) * vh * sy) / (d * RF32(cm + cam::kFovTan));
  }
  const uint32_t zbits = std::bit_cast<uint32_t>(cz);

  if (!placed) {
    if (cz < K(draw2d::kImgEffectNearDepth) || cz > K(draw2d::kImgEffectCellInset)) {
      c->r[3] = 0;
      return;
    }
    if (K(draw2d::kImgEffectScreenEdge) <= x && x <= vw && K(draw2d::kImgEffectScreenEdge) <= y &&
        y <= vh)
      placed = true;
  }
  auto corner = [&](uint32_t i, float cx, float cy) __attribute__((always_inline)) {
    M::wf(corners + 12 * i, cx);
    M::wf(corners + 12 * i + 4, cy);
    M::w32(corners + 12 * i + 8, zbits);
  };
  float angle = M::rf(rec + es::kAngle);
  if (K(draw2d::kImgEffectAxisAngleLow) < angle && angle < K(draw2d::kImgEffectOrthoNear)) {
    float l = x - hw, t = y - hh, r = x + hw, b = y + hh;
    if (!placed) {
      if (!(l < vw && t < vh && r >= K(draw2d::kImgEffectScreenEdge) &&
            b >= K(draw2d::kImgEffectScreenEdge))) {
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
      float rr = float(crt::square_root(c, double(hw * hw + hh * hh)));
      if (!(x + rr >= K(draw2d::kImgEffectScreenEdge) && x - rr < vw &&
            y + rr >= K(draw2d::kImgEffectScreenEdge) && y - rr < vh)) {
        c->r[3] = 0;
        return;
      }
      placed = true;
    }
    math::trig_sin_cos(c, sc, sc + 4, angle);
    float s = M::rf(sc), co = M::rf(sc + 4);
    float a = hw * co + hw * s, b = hh * co - hh * s;
    corner(0, x - a, y - b);
    corner(1, x + a, y - b);
    corner(2, x + a, y + b);
    corner(3, x - a, y + b);
  }

  uint32_t n = M::r8(rec + es::kCell), k = M::r8(hd + el::kCellsAcross);
  // A texture too wide for its cell count to fit a byte has k = 0: take every cell as row 0.
  uint32_t row = k != 0 ? (n / k) & 0xFF : 0;
  uint32_t col = (n - row * k) & 0xFF;
  float cw = M::rf(hd + el::kCellW), ch = M::rf(hd + el::kCellH);
  M::wf(rect + 0, float(int32_t(col)) * cw);
  M::wf(rect + 4, float(int32_t(row)) * ch);
  M::wf(rect + 8, float(int32_t(col + M::r8(rec + es::kCellsW))) * cw - M::rf(hd + el::kInsetS));
  M::wf(rect + 12, float(int32_t(row + M::r8(rec + es::kCellsH))) * ch - M::rf(hd + el::kInsetT));
  const uint32_t colour = M::r32(rec + es::kColour), selector = M::r8(rec + es::kAdditive);
  if (__builtin_expect(fn_resolve(draw2d::effect_list_add) == &f_80085578, 1)) {
    // The list's own add, run here as the call would: arguments in r3-r7, lr the caller, and
    // c->pc naming the add while it runs.
    c->r[3] = slot, c->r[4] = corners, c->r[5] = rect, c->r[6] = colour, c->r[7] = selector;
    c->lr = c->pc;
    const uint32_t saved = c->pc;
    c->pc = draw2d::effect_list_add;
    c->r[3] = uint32_t(list_add<M>(c, slot, corners, rect, colour, selector));
    c->pc = saved;
    return;
  }
  c->r[3] = uint32_t(draw2d::effect_list_add(c, slot, corners, rect, colour, selector));
}
}  // namespace

// r3 slot, r4 four corners (x, y, z), r5 texture rectangle (s0, t0, s1, t1), r6 colour
// 0xAARRGGBB, r7 array selector.
GUEST_FN(80085578, 660, draw2d::effect_list_add) {
  c->r[3] = uint32_t(list_add(c, c->r[3], c->r[4], c->r[5], c->r[6], c->r[7]));
}

// r3 slot, r4 effect_sprite, r5 projection selector, r6 clip flag.
GUEST_FN(8008580C, 1672, draw2d::effect_chain_update) {
  uint32_t slot = c->r[3] & 0xFF, rec = c->r[4];
  bool own_projection = (c->r[5] & 0xFF) != 0, clip = (c->r[6] & 0xFF) != 0;
  const uint32_t hd = slot_header(slot);
  if (slot > 9 || rec == 0 || hd == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  GuestFrame fr(c, 112);
  const uint32_t f = fr.at(0);
  if (__builtin_expect(plain_range(rec, 32) && plain_range(hd, el::kSize) && plain_range(f, 112),
                       1))
    chain_update<PlainMem>(c, slot, rec, hd, own_projection, clip, f);
  else
    chain_update<CheckedMem>(c, slot, rec, hd, own_projection, clip, f);
}

namespace {
// One vertex's nine port writes: its position, its colour's bytes from the last down (four
// byte stores), its texture coordinates; word(off) and byte(off) read the vertex's fields.
template <class Port, class Word, class Byte>
[[gnu::always_inline]] inline void send_vertex(Port& port, Word word, Byte byte) {
  port.word(word(ev::kX));
  port.word(word(ev::kY));
  port.word(word(ev::kZ));
  port.byte(byte(11));
  port.byte(byte(10));
  port.byte(byte(9));
  port.byte(byte(8));
  port.word(word(ev::kS));
  port.word(word(ev::kT));
}
}  // namespace

// r3 vertices, r4 vertex count, r5 blend selector (0 alpha blend, else additive).
GUEST_FN(80085E94, 648, draw2d::ortho_primitives_draw) {
  uint32_t verts = c->r[3], n = c->r[4];
  bool additive = c->r[5] != 0;
  GuestFrame fr(c, 160);
  uint32_t save = fr.at(0), ortho = fr.at(32), look = fr.at(96), target = fr.at(144);
  draw2d::ortho_view_setup(c, {save, ortho, look, target}, 1, 3, K(draw2d::kImgEffectScreenEdge),
                           K(draw2d::kImgEffectOrthoNear), K(draw2d::kImgEffectOrthoFar),
                           draw2d::kImgEffectEye, draw2d::kImgEffectUp);
  gx::gx_set_tex_gen_count(c, 1u);
  draw2d::screen_vertex_format(c);
  gx::GXSetTevOp(c, 0u, 0u);
  gx::GXSetBlendMode(c, 1u, 4u, additive ? 1u : 5u, 0u);
  gx::GXBegin(c, uint32_t(kGxQuads), 0u, n & 0xFFFF);
  if (n <= (kUncachedBase - 1) / ev::kSize && plain_range(verts, n * ev::kSize)) {
    // Plain memory: the vertices' words straight from host memory, a run of them per burst.
    // The interrupt check after each vertex stays: a pending callback ends the run, its
    // entries sent first as the check requires, and the next run starts a new burst.
    constexpr uint32_t kRun = 16;
    const uint8_t* h = host_ptr(verts);
    const auto word = [&h](uint32_t off) {
      uint32_t w;
      std::memcpy(&w, h + off, 4);
      return __builtin_bswap32(w);
    };
    const auto byte = [&h](uint32_t off) { return uint32_t(h[off]); };
    uint32_t i = 0;
    while (i < n) {
      GatherBurst<9 * kRun> port;
      const uint32_t end = n - i < kRun ? n : i + kRun;
      bool pending = false;
      while (i < end && !pending) {
        send_vertex(port, word, byte);
        h += ev::kSize;
        ++i;
        pending = irq_pending();
      }
      if (pending) {
        port.send();
        irq_check(c);
      }
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      {
        const uint32_t v = verts + i * ev::kSize;
        GatherBurst<9> port;
        send_vertex(
            port, [v](uint32_t off) { return R32(v + off); },
            [v](uint32_t off) { return uint32_t(R8(v + off)); });
      }
      irq_check(c);
    }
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
  constexpr uint32_t arrays[2] = {el::kArrayA, el::kArrayB};
  int32_t mode = RS32(hd + el::kSortMode);
  uint32_t sort = 0;
  if (mode != 0) {
    uint32_t na = R32(hd + arrays[0] + el::kArrCount), nb = R32(hd + arrays[1] + el::kArrCount);
    sort = sys::list_create(c, na > nb ? na : nb, mode == 1, 0);
  }
  draw2d::texture_bind(c, RS32(hd + el::kTexture));
  GuestFrame fr(c, 16);
  uint32_t value = fr.at(0);
  W32(value, 0);  // an index walked from an empty heap stays in the array
  for (uint32_t sel = 0; sel < 2; ++sel) {
    uint32_t arr = hd + arrays[sel];
    uint32_t n = R32(arr + el::kArrCount), base = R32(arr + el::kArrAddr);
    if (n == 0) continue;
    if (sort == 0) {
      draw2d::ortho_primitives_draw(c, base, n, sel);
      os::OSReport(c, draw2d::kImgEffectDrawReport);
      continue;
    }
    for (uint32_t j = 0; j < n; j += 4) {
      sys::list_insert_in_place(c, sort, j, RF32(base + j * ev::kSize + ev::kZ));
      irq_check(c);
    }
    uint32_t tmp = sys::mem_alloc(c, n * ev::kSize, el::kHeapCategory);
    if (tmp == 0) {
      video::assert_fail(c, 0u, draw2d::kImgEffectAssertFile, draw2d::kImgEffectAssertText, 1081);
      sys::list_clear(c, sort);
      continue;
    }
    for (uint32_t k = 0; k < n; k += 4) {
      sys::list_walk_in_place(c, sort, value, 0u);
      uint32_t j = R32(value);
      copy_flush(c, tmp + k * ev::kSize, base + j * ev::kSize, 4 * ev::kSize);
      irq_check(c);
    }
    draw2d::ortho_primitives_draw(c, tmp, n, sel);
    sys::list_clear(c, sort);
    sys::mem_free(c, tmp, el::kHeapCategory);
  }
  if (sort != 0) sys::list_destroy(c, sort);
  W32(hd + el::kArrayA + el::kArrCount, 0);
  W32(hd + el::kArrayB + el::kArrCount, 0);
  c->r[3] = 1;
}
