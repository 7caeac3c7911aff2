// Stage 2: mask carving and sweeping, the boards' hit test, the create and destroy jobs.
#include "game/stages/stage2.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

using namespace stages;
namespace so = stages::stage2_object;
namespace bd = stages::stage2_board;
namespace ly = stages::stage2_layout;

namespace {
// No range check happens here, so every caller has to reject slots of kStage2BoardCount or more
// first, or the address runs into whatever follows the board array in the stage object.
uint32_t board(uint32_t obj, uint32_t s) { return obj + so::kBoards + s * bd::kSize; }
uint32_t layout(uint32_t s) { return kStage2Layouts + s * ly::kSize; }
constexpr int32_t kSide = int32_t(bd::kMaskSide);

// This rectangle is the link between drawing and shooting: the draw writes it, and the hit test
// and the carve read it back to convert between screen and mask. A zero width or height makes the
// board unhittable.
void put_rect(uint32_t b, int32_t x, int32_t y, int32_t w, int32_t h) {
  W32(b + bd::kScreenX, uint32_t(x));
  W32(b + bd::kScreenY, uint32_t(y));
  W32(b + bd::kScreenW, uint32_t(w));
  W32(b + bd::kScreenH, uint32_t(h));
}

// One sweep pass over lines first..last (step +1 or -1) of a mask whose lines are `line` bytes
// apart and whose cells along a line are `cell` bytes apart; n cells per line.
void sweep_pass(uint32_t mask, int32_t first, int32_t last, int32_t step, uint32_t line,
                uint32_t cell, int32_t n) {
  // One flag per cell position, carried from line to line: 1 linked to the starting line, 0 empty,
  // 0xFF solid here but empty on the line before. All start at 1, so every solid cell of the first
  // line counts as linked.
  std::array<uint8_t, bd::kMaskSide> flag;
  std::fill_n(flag.begin(), n, uint8_t(1));
  // When the mask is too small for a pass, first already lies beyond last and the loop does not
  // run. With 3 lines the downward pass would start at 1 - 2 = -1.
  for (int32_t l = first; step > 0 ? l <= last : l >= last; l += step) {
    const uint32_t base = mask + uint32_t(l) * line;
    bool repair = false;
    for (int32_t k = 0; k < n; ++k) {
      if (R8(base + uint32_t(k) * cell) == 0) {
        flag[k] = 0;
      } else if (flag[k] != 1) {
        flag[k] = 0xFF;
        repair = true;
      }
    }
    // Without a newly solid cell the flags already match the line, so nothing has to be written
    // back. The flags still carry over to the next line.
    if (!repair) continue;
    // Each run of linked-or-unknown cells stays when a cell after its first one is linked.
    for (int32_t a = 0; a < n;) {
      if (flag[a] == 0) {
        ++a;
        continue;
      }
      int32_t e = a + 1;
      bool linked = false;
      for (; e < n && flag[e] != 0; ++e) linked = linked || flag[e] == 1;
      // The whole run takes one verdict: FF FF 1 becomes 1 1 1 and survives, while FF FF between
      // two empty cells becomes 0 0. No 0xFF is left for the next line to meet.
      std::fill(flag.begin() + a, flag.begin() + e, uint8_t(linked ? 1 : 0));
      a = e;
    }
    // Clearing the cells in the mask itself is what makes a cut-off part disappear. Its flags are
    // now 0, so whatever hangs only from it is dropped on the following lines too.
    for (int32_t k = 0; k < n; ++k) W8(base + uint32_t(k) * cell, flag[k] != 0 ? 1 : 0);
  }
}
}  // namespace

namespace {
// Kinds that only a slot of orientation 0 takes.
bool upright_only(int32_t k) {
  // Of the kinds below 17 this leaves 0 to 4, 8, 10, 11 and 13 to 15 for a turned slot.
  return (k >= 5 && k <= 7) || k == 9 || k == 12 || k == 16 || k >= 17;
}
}  // namespace

// Puts an idle board on its way with a fresh mask and returns 1, or returns 0 and leaves the board
// as it was. The kind value kStage2KindCount, which the kind picker returns when it finds nothing,
// is refused here, so callers can pass its result straight on.
GUEST_FN(800621D8, 1384, stages::stage2_board_start) {
  const uint32_t s = uint8_t(c->r[3]);
  const int32_t k = int32_t(c->r[4]);
  const float wait = float(c->f[1][0]), slide = float(c->f[2][0]);
  const float stay = float(c->f[3][0]), leave = float(c->f[4][0]);
  const uint32_t obj = R32(kStage2Object);
  c->r[3] = 0;
  if (obj == 0 || s >= kStage2BoardCount || k >= kStage2KindCount) return;
  // The stage clock must still cover the wait, the slide, the stay and a margin; the leave time is
  // not part of the sum. With waits of 1, 1 and 2 seconds and 5 seconds left, the start succeeds
  // only if the margin is at most 1.
  if (sgl_add(sgl_add(sgl_add(wait, slide), stay), K(kImgS2Margin)) > RF32(obj + so::kStageTimer))
    return;
  const uint32_t b = board(obj, s);
  // A state other than 0 means the board is still on its round, and restarting it would make it
  // jump. A zero texture means that the board picture did not load; its extents, used as divisors
  // below, would then be zero too.
  if (RS32(b + bd::kState) != 0 || R32(b + bd::kTexture) == 0) return;
  const uint32_t kind = kStage2Kinds + uint32_t(k) * stage2_kind::kSize;
  for (uint32_t i = 0; i < 4; ++i)
    W32(b + bd::kKindWords + 4 * i, R32(kind + stage2_kind::kWords + 4 * i));
  // White at full alpha removes the hit tint that a carve left on the board during its previous
  // round.
  W32(b + bd::kTint, 0xFFFFFFFFu);
  // The kind's words are its area in the board image: x, y, width and height in pixels. The
  // corners' texture coordinates come from it; the draw places the image by orientation.
  const int32_t ax = RS32(kind + stage2_kind::kWords), ay = RS32(kind + stage2_kind::kWords + 4);
  const int32_t aw = RS32(kind + stage2_kind::kWords + 8);
  const int32_t ah = RS32(kind + stage2_kind::kWords + 12);
  const float tw = float(RS32(obj + so::kBoardTextureWidth));
  const float th = float(RS32(obj + so::kBoardTextureHeight));
  // For example, an area at x 64 with width 128 in a texture 512 wide gives u0 = 0.125 and u1 =
  // 0.375.
  const float u0 = sgl_div(float(ax), tw), u1 = sgl_div(sgl_add(float(ax), float(aw)), tw);
  const float v0 = sgl_div(float(ay), th), v1 = sgl_div(sgl_add(float(ay), float(ah)), th);
  // Corner order is top left, top right, bottom left, bottom right. The draw relies on it when it
  // splits the eight values between its direct arguments and the stack.
  const float tc[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
  for (uint32_t i = 0; i < 8; ++i) WF32(b + bd::kTexCoords + 4 * i, tc[i]);
  // The mask: solid where the image is opaque, inside the kind's area (one mask side at most).
  const int32_t mw = std::clamp(aw, 0, kSide), mh = std::clamp(ah, 0, kSide);
  W32(b + bd::kMaskWidth, uint32_t(mw));
  W32(b + bd::kMaskHeight, uint32_t(mh));
  // The whole mask is cleared, not just the new kind's part, so that no cell of a larger earlier
  // kind remains.
  crt::memset(c, b + bd::kMask, 0, bd::kMaskSide * bd::kMaskSide);
  const uint32_t image = R32(obj + so::kFileAData);
  // The image file is addressed with the width of the texture, in pixels of 4 bytes. The size
  // check at creation uses the same stride, and the two must stay in step.
  const int32_t stride = RS32(obj + so::kBoardTextureWidth);
  // Without the board image (missing or refused) the mask stays clear.
  for (int32_t v = 0; image != 0 && v < mh; ++v) {
    for (int32_t u = 0; u < mw; ++u) {
      // Guest address arithmetic wraps as the guest's does, whatever the data's words.
      const uint32_t px =
          image +
          ((uint32_t(ay) + uint32_t(v)) * uint32_t(stride) + uint32_t(ax) + uint32_t(u)) * 4;
      // The fourth byte of a pixel is its alpha, and only 255 counts as solid. A soft edge pixel
      // with 254 is already empty for shots.
      W8(b + bd::kMask + uint32_t(v) * bd::kMaskSide + uint32_t(u), R8(px + 3) == 255 ? 1 : 0);
    }
    irq_check(c);
  }
  W32(b + bd::kKind, uint32_t(k));
  WF32(b + bd::kStayTime, stay);
  W32(b + bd::kState, 1);
  WF32(b + bd::kTimer, K(kImgS2Zero));
  WF32(b + bd::kWaitTime, wait);
  WF32(b + bd::kSlideTime, slide);
  WF32(b + bd::kLeaveTime, leave);
  // Unless a good hit sets this flag again, a board of kind 0 to 8 counts as escaped when it has
  // slid back.
  W8(b + bd::kDestroyed, 0);
  c->r[3] = 1;
}

namespace {
// quad2d_add_colour with its source height, grey 255 and flag 0 in the outgoing stack words.
void quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t sx, int32_t sy,
          int32_t sw, int32_t sh, float angle) {
  draw2d::quad2d_add_grey(c, x, y, w, h, tex, sx, sy, sw, sh, angle);
}
}  // namespace

// Draws the slot's frame at the point x, y and, for a share p above zero, the part of the board
// unfolded so far. As a side effect it records the rectangle that shots of this frame are tested
// against.
GUEST_FN(80062740, 1016, stages::stage2_board_draw) {
  const uint32_t b = c->r[3], l = c->r[4];
  const int32_t x = int32_t(c->r[5]), y = int32_t(c->r[6]);
  float p = float(c->f[1][0]);
  if (b == 0 || l == 0) return;
  // The rectangle starts out empty and is replaced only when the image is drawn. A board showing
  // just its frame therefore cannot be hit.
  put_rect(b, -1, -1, 0, 0);
  const float size = RF32(l + ly::kSizeFactor);
  const int32_t w = fctiwz(c, sgl_mul(K(kImgS2FrameW), size));
  const int32_t h = fctiwz(c, sgl_mul(K(kImgS2FrameH), size));
  const uint8_t o = R8(l + ly::kDirection);
  const uint32_t overlay = R32(R32(kStage2Object) + so::kOverlayTexture);
  // Orientation 0 stands the frame on the point. The turned ones centre it half its length to the
  // side: with x 300, w 20 and h 80, orientation 1 gives a left edge of 300 - 40 - 10 = 250 and so
  // a centre of 260.
  if (o == 0)
    quad(c, x - (w >> 1), y - h, w, h, overlay, 812, 0, 55, 199, K(kImgS2Zero));
  else if (o == 1)
    quad(c, x - (h >> 1) - (w >> 1), y - (h >> 1), w, h, overlay, 812, 0, 55, 199,
         K(kImgS2TurnLeft));
  else
    quad(c, x + (h >> 1) - (w >> 1), y - (h >> 1), w, h, overlay, 812, 0, 55, 199,
         K(kImgS2DebrisB));
  if (p <= K(kImgS2Zero)) return;
  p = std::min(p, K(kImgS2Full));
  // The image unfolds away from the frame: above the point for orientation 0, to its left for
  // 1 and to its right otherwise; its full extent is the mask's times both scales.
  const uint32_t kind = kStage2Kinds + uint32_t(RS32(b + bd::kKind)) * stage2_kind::kSize;
  // The kind and the slot each bring a scale, so one kind appears at different sizes in different
  // slots.
  const float scale = sgl_mul(RF32(kind + stage2_kind::kScale), size);
  const int32_t iw = fctiwz(c, sgl_mul(float(RS32(b + bd::kMaskWidth)), scale));
  const int32_t ih = fctiwz(c, sgl_mul(float(RS32(b + bd::kMaskHeight)), scale));
  int32_t rx, ry, rw = iw, rh = ih;
  // Only the extent along the unfolding direction is multiplied by p, and the edge at the frame
  // stays put. With y 400, h 60, ih 100 and p 0.5, rh is 50 and ry is 290, so the lower edge lies
  // at 340, the top of the frame.
  if (o == 0) {
    rh = fctiwz(c, sgl_mul(float(ih), p));
    rx = x - (iw >> 1);
    ry = y - h - rh;
  } else {
    rw = fctiwz(c, sgl_mul(float(iw), p));
    rx = o == 1 ? x - (h >> 1) - rw : x + (h >> 1);
    ry = y - (ih >> 1);
  }
  // The unfolded rectangle is stored, not the full one. The texture coordinates still cover the
  // whole area, so a half-open board shows the whole image squeezed, and the hit test squeezes the
  // mask in the same way.
  put_rect(b, rx, ry, rw, rh);
  const uint32_t tc = b + bd::kTexCoords;
  // The lower corners' texture coordinates and a closing zero travel in the guest stack frame, so
  // it has to be filled before the call and stay alive until it returns.
  GuestFrame fr(c, 32);
  WF32(fr.at(0), RF32(tc + 16));
  WF32(fr.at(4), RF32(tc + 20));
  WF32(fr.at(8), RF32(tc + 24));
  WF32(fr.at(12), RF32(tc + 28));
  WF32(fr.at(16), K(kImgS2Zero));
  draw2d::quad2d_add_c(c, int32_t(R32(b + bd::kTexture)), R32(b + bd::kTint), 0, float(rx),
                       float(ry), float(rw), float(rh), RF32(tc), RF32(tc + 4), RF32(tc + 8),
                       RF32(tc + 12));
}

// Clears the solid cells that a carve has cut off, working outwards from the middle of the mask in
// two passes. The mask is changed in place.
GUEST_FN(80062B38, 1044, stages::stage2_mask_sweep) {
  const uint32_t mask = c->r[3];
  const uint8_t dir = uint8_t(c->r[4]);
  // The flag buffer holds one mask side; a larger extent would reach past it and past the mask.
  const int32_t w = std::min(int32_t(c->r[5]), kSide), h = std::min(int32_t(c->r[6]), kSide);
  if (mask == 0) return;
  // Direction 0 walks columns (flags per row), any other direction walks rows.
  const int32_t lines = dir == 0 ? w : h, n = dir == 0 ? h : w;
  const uint32_t line = dir == 0 ? 1 : bd::kMaskSide, cell = dir == 0 ? bd::kMaskSide : 1;
  // The three middle lines are never examined, and the first line of each pass acts as the anchor.
  // With 64 lines, mid is 32: one pass runs from 30 down to 0, the other from 34 up to 63, and 31
  // to 33 keep their cells.
  const int32_t mid = lines >> 1;
  sweep_pass(mask, mid - 2, 0, -1, line, cell, n);
  sweep_pass(mask, mid + 2, lines - 1, 1, line, cell, n);
}

// Punches the brush shape into the mask around cell u, v, drops what this cuts off, throws debris
// and tints the board. The result is the number of empty cells, negative for kinds of 9 and above;
// the shot code takes its sign as good or bad and 0 as a miss.
GUEST_FN(80062F4C, 968, stages::stage2_board_carve) {
  const uint32_t t = c->r[3], l = c->r[4];
  const int32_t u = int32_t(c->r[5]), v = int32_t(c->r[6]);
  const uint32_t obj = R32(kStage2Object);
  c->r[3] = 0;
  if (obj == 0 || t == 0 || RS32(t + bd::kKind) >= kStage2KindCount) return;
  const int32_t bw = RS32(obj + so::kBrushWidth), bh = RS32(obj + so::kBrushHeight);
  // The brush is centred on the cell that was hit, so near an edge it can start outside the mask
  // and has to be clipped.
  int32_t x0 = u - (bw >> 1), y0 = v - (bh >> 1);
  if (x0 >= kSide || y0 >= kSide) return;
  int32_t c0 = 0, r0 = 0, w = bw, h = bh;
  // Clipping on the left or top also skips the same number of brush cells. With u 3 and a brush 16
  // wide, x0 is 3 - 8 = -5, so w becomes 11, c0 becomes 5, and mask columns 0 to 10 take brush
  // columns 5 to 15.
  if (x0 < 0) {
    w = bw + x0;
    c0 = -x0;
    x0 = 0;
  }
  if (y0 < 0) {
    h = bh + y0;
    r0 = -y0;
    y0 = 0;
  }
  if (x0 + w > kSide) w = kSide - x0;
  if (y0 + h > kSide) h = kSide - y0;
  const uint32_t mask = t + bd::kMask, brush = R32(obj + so::kBrush);
  // Without the brush mask (missing or refused) nothing is carved.
  for (int32_t i = 0; brush != 0 && i < h; ++i) {
    for (int32_t j = 0; j < w; ++j) {
      const uint32_t cellp = mask + uint32_t(y0 + i) * bd::kMaskSide + uint32_t(x0 + j);
      // The row stride stays the full brush width even when the copied part was clipped.
      const uint32_t at = uint32_t(r0 + i) * uint32_t(bw) + uint32_t(c0 + j);
      if (R8(cellp) != 0 && R8(brush + at) != 0) W8(cellp, 0);
    }
  }
  const int32_t mw = RS32(t + bd::kMaskWidth), mh = RS32(t + bd::kMaskHeight);
  // The sweep has to come before the count, so that parts that have just been cut off are counted
  // and throw debris as well.
  stages::stage2_mask_sweep(c, mask, R8(l + ly::kDirection), mw, mh);

  // Count the empty cells; about one in 256 throws a debris particle from its screen place.
  const float f = sgl_div(float(RS32(t + bd::kScreenW)), float(mw));
  const float z =
      sgl_sub(K(kImgS2DebrisZ), sgl_mul(K(kImgS2DebrisDepth), RF32(l + ly::kSizeFactor)));
  const float sx = float(RS32(t + bd::kScreenX)), sy = float(RS32(t + bd::kScreenY));
  int32_t count = 0;
  GuestFrame fr(c, 16);
  const uint32_t pos = fr.at(0);
  for (int32_t r = 0; r < mh; ++r) {
    for (int32_t col = 0; col < mw; ++col) {
      if (R8(mask + uint32_t(r) * bd::kMaskSide + uint32_t(col)) != 0) continue;
      // All empty cells inside the extent count, including those that were transparent from the
      // start or carved by earlier shots.
      ++count;
      const int32_t rnd = crt::rand(c);
      // Eight bits must be zero, and a ninth, 0x400, then chooses the particle. A value of 0x0000
      // spawns 29, 0x0400 spawns 30, and 0x0100 spawns nothing.
      if ((rnd & 0x3F) != 0 || (rnd & 0x300) != 0) continue;
      WF32(pos, sgl_add(sx, sgl_mul(float(col), f)));
      WF32(pos + 4, sgl_add(sy, sgl_mul(float(r), f)));
      WF32(pos + 8, z);
      effects::particle_spawn_cone_default(c, (rnd & 0x400) == 0 ? 29 : 30, 1, pos,
                                           kStage2DebrisAxis, 1, K(kImgS2DebrisA),
                                           K(kImgS2DebrisB));
    }
    irq_check(c);
  }
  // Kinds 0 to 8 are the good ones. The kind picker and the escape count use the same boundary, so
  // a change has to be made in all three places.
  const bool good = RS32(t + bd::kKind) < 9;
  // The hit tint: red, green, blue, alpha.
  W8(t + bd::kTint, good ? 255 : 128);
  W8(t + bd::kTint + 1, good ? 128 : 255);
  W8(t + bd::kTint + 2, 200);
  W8(t + bd::kTint + 3, 128);
  c->r[3] = uint32_t(good ? count : -count);
}

// Tests a screen point against one board and, on a solid cell, carves it at once. It is not a pure
// query: a call that returns non-zero has already changed the board.
GUEST_FN(80063314, 484, stages::stage2_board_hit_test) {
  const uint32_t s = uint8_t(c->r[3]);
  const int32_t x = int32_t(c->r[4]), y = int32_t(c->r[5]);
  const uint32_t obj = R32(kStage2Object);
  c->r[3] = 0;
  if (obj == 0 || s >= kStage2BoardCount) return;
  const uint32_t l = layout(s), t = board(obj, s);
  // The slot's exclusion rectangle is in screen pixels, includes its edges and wins over the
  // board, whatever the mask holds there.
  if (x >= RS32(l + ly::kExcludeLeft) && x <= RS32(l + ly::kExcludeRight) &&
      y >= RS32(l + ly::kExcludeTop) && y <= RS32(l + ly::kExcludeBottom))
    return;
  if (RS32(t + bd::kKind) >= kStage2KindCount) return;
  const int32_t dx = x - RS32(t + bd::kScreenX), dy = y - RS32(t + bd::kScreenY);
  const int32_t w = RS32(t + bd::kScreenW), h = RS32(t + bd::kScreenH);
  // An empty rectangle fails for every point, which also keeps w and h above zero for the
  // divisions below.
  if (dx < 0 || dx >= w || dy < 0 || dy >= h) return;
  // Scales the offset within the drawn board to a mask cell, rounding down. With a mask 64 high
  // drawn 128 high, dy 101 gives 50.5 and so row 50.
  const int32_t v =
      fctiwz(c, sgl_mul(float(dy), sgl_div(float(RS32(t + bd::kMaskHeight)), float(h))));
  const int32_t u =
      fctiwz(c, sgl_mul(float(dx), sgl_div(float(RS32(t + bd::kMaskWidth)), float(w))));
  // A hole lets the shot through: the result stays 0 and the caller goes on to the next board.
  if (R8(t + bd::kMask + uint32_t(v) * bd::kMaskSide + uint32_t(u)) == 0) return;
  c->r[3] = uint32_t(stages::stage2_board_carve(c, t, l, u, v));
}

namespace {
// Stops the board's cue, starts the next one and enters state n with the timer reset.
void advance(Ctx* c, uint32_t b, int32_t n, uint32_t cue) {
  // The handle of the cue just started is kept in the board so that the next change of state can
  // stop it.
  sound::sound_stop(c, R32(b + bd::kVoice));
  W32(b + bd::kVoice, sound::sound_play_cue(c, kStage2Bank, cue));
  W32(b + bd::kState, uint32_t(n));
  WF32(b + bd::kTimer, K(kImgS2Zero));
}
// start + (int)(delta x p) per axis.
int32_t along(Ctx* c, int32_t from, int32_t to, float p) {
  // The offset is truncated toward zero, so the way back does not mirror the way out exactly:
  // halfway from 5 to 10 is 7, halfway from 10 to 5 is 8.
  return from + fctiwz(c, sgl_mul(float(to - from), p));
}
}  // namespace

// Advances one board by a frame and draws it. A round goes 1 waiting, 2 sliding in, 3 unfolding, 4
// staying, 5 folding, 6 sliding out, then 0 idle. Each change sets the timer back to zero, so time
// left over from one state is not carried into the next.
GUEST_FN(800634F8, 1040, stages::stage2_board_update) {
  const uint32_t s = uint8_t(c->r[3]);
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage2Object);
  if (obj == 0 || s >= kStage2BoardCount) return;
  const uint32_t b = board(obj, s), l = layout(s);
  const float t = sgl_add(RF32(b + bd::kTimer), dt);
  WF32(b + bd::kTimer, t);
  const float zero = K(kImgS2Zero), full = K(kImgS2Full), settle = K(kImgS2Settle);
  const int32_t sx = RS32(l + ly::kStartX), sy = RS32(l + ly::kStartY);
  const int32_t ex = RS32(l + ly::kEndX), ey = RS32(l + ly::kEndY);
  int32_t x = ex, y = ey;
  float p = zero;
  switch (RS32(b + bd::kState)) {
    case 1:
      if (t >= RF32(b + bd::kWaitTime)) advance(c, b, 2, kCueBoardMove);
      x = sx;
      y = sy;
      p = dt;
      break;
    case 2: {
      float q = sgl_div(t, RF32(b + bd::kSlideTime));
      if (q >= full) {
        advance(c, b, 3, kCueBoardLand);
        // A long frame can push q past its end; capping it draws the board at its end point and
        // not beyond.
        q = full;
      }
      x = along(c, sx, ex, q);
      y = along(c, sy, ey, q);
      break;
    }
    case 3:
      p = sgl_div(t, settle);
      // No cue is changed here, so the landing sound started on entry to state 3 is left to play
      // on.
      if (p >= full) {
        W32(b + bd::kState, 4);
        WF32(b + bd::kTimer, zero);
        p = full;
      }
      break;
    case 4:
      if (t >= RF32(b + bd::kStayTime)) advance(c, b, 5, kCueBoardLeave);
      p = full;
      break;
    case 5:
      // The unfolding run backwards over the same time: after a quarter of the settle time the
      // share is 0.75.
      p = sgl_div(sgl_sub(settle, t), settle);
      if (p <= zero) {
        advance(c, b, 6, kCueBoardMove);
        p = zero;
      }
      break;
    case 6: {
      float q = sgl_div(t, RF32(b + bd::kLeaveTime));
      if (q >= full) {
        // This frame is still drawn once more at the start point with a share of zero. That leaves
        // an empty rectangle behind, so the idle board cannot be hit although it is no longer
        // updated.
        W32(b + bd::kState, 0);
        WF32(b + bd::kTimer, zero);
        q = full;
        if (R8(b + bd::kDestroyed) == 0 && RS32(b + bd::kKind) <= 8)
          W16(obj + so::kEscapes, uint16_t(R16(obj + so::kEscapes) + 1));
      }
      x = along(c, ex, sx, q);
      y = along(c, ey, sy, q);
      break;
    }
    default:
      return;
  }
  stages::stage2_board_draw(c, b, l, x, y, p);
}

// Picks a random kind that suits the slot. Filter 0 allows only kinds 0 to 8, filter 1 only those
// from 9 up, and any other value allows both.
GUEST_FN(80063908, 448, stages::stage2_board_pick_kind) {
  const uint32_t s = uint8_t(c->r[3]);
  const int8_t f = int8_t(c->r[4]);
  // The result is preset to a value outside the kinds, which the board start refuses, so a slot
  // without a match needs no special handling by callers.
  c->r[3] = uint32_t(kStage2KindCount);
  if (s >= kStage2BoardCount) return;
  const bool turned = R8(layout(s) + ly::kDirection) != 0;
  int32_t list[kStage2KindCount];
  uint32_t n = 0;
  for (int32_t k = 0; k < kStage2KindCount; ++k) {
    if ((f == 0 && k >= 9) || (f == 1 && k < 9)) continue;
    if (turned && upright_only(k)) continue;
    list[n++] = k;
  }
  if (n == 0) return;
  // Masking off the upper bits keeps the number non-negative, so the remainder is a valid index; n
  // has just been checked against zero.
  c->r[3] = uint32_t(list[uint32_t(crt::rand(c) & 0x7FFF) % n]);
}

namespace {
// Gives -1 or 0 with equal chance, that is, either all kinds or good ones only. It never asks for
// bad kinds alone.
int8_t random_filter(Ctx* c) { return int8_t((crt::rand(c) & 1) - 1); }
uint8_t random_slot(Ctx* c) { return uint8_t((crt::rand(c) & 0x7FFF) % 13); }
// False when the slot is still busy, no kind suits it or too little stage time is left. The
// spawner uses this to decide whether to pause or to try again.
bool start_slot(Ctx* c, uint8_t s, int8_t filter, float wait, float slide, float stay,
                float leave) {
  const int32_t kind = stages::stage2_board_pick_kind(c, s, filter);
  return stages::stage2_board_start(c, s, kind, wait, slide, stay, leave) != 0;
}
}  // namespace

// Starts boards according to the stage clock, which counts down: first single boards, then groups
// of three, then one opening round through the slots, then larger waves, and near the end a single
// burst. The spawn timer spaces these out.
GUEST_FN(80063AC8, 1216, stages::stage2_boards_spawn_step) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage2Object);
  if (obj == 0) return;
  const uint32_t timer = obj + so::kSpawnTimer;
  const float t = RF32(timer), clock = RF32(obj + so::kStageTimer), zero = K(kImgS2Zero);
  if (t > dt) {
    WF32(timer, sgl_sub(t, dt));
    return;
  }
  if (clock < K(kImgS2LateClock)) {
    const float burst = K(kImgS2BurstClock);
    // The stage update has already taken dt off the clock, so this holds only in the frame that
    // crosses the mark. If the mark were 5.0 with dt 0.5, a clock of 4.75 fires (5.25 before), and
    // the next frame's 4.25 does not.
    if (clock < burst && sgl_add(clock, dt) >= burst)
      for (uint32_t s = 0; s < kStage2BoardCount; ++s)
        start_slot(c, uint8_t(s), random_filter(c), zero, K(kImgS2BurstSlide), K(kImgS2BurstStay),
                   K(kImgS2BurstSlide));
    return;
  }
  const float q = sgl_div(clock, K(kImgS2StageTime));
  if (q > K(kImgS2SingleShare)) {
    const uint8_t s = random_slot(c);
    const int8_t f = random_filter(c);
    const bool ok =
        start_slot(c, s, f, zero, K(kImgS2Margin), K(kImgS2SingleStay), K(kImgS2Margin));
    // When the start is refused the timer stays at zero, so another random slot is tried on the
    // next frame.
    WF32(timer, ok ? K(kImgS2Pause) : zero);
    return;
  }
  if (q > K(kImgS2TierShare)) {
    bool any = false;
    // All three starts are attempted even after one succeeds. The middle one may be of any kind;
    // the outer two are good ones.
    for (int32_t i = 0; i < 3; ++i)
      any |= start_slot(c, random_slot(c), i == 1 ? -1 : 0, zero, K(kImgS2TierSlide),
                        K(kImgS2TierStay), K(kImgS2TierSlide));
    WF32(timer, any ? K(kImgS2Pause) : zero);
    return;
  }
  if (R8(obj + so::kOpeningDone) == 0) {
    float d = zero;
    // Only a start that succeeds moves the delay on, so a refused slot leaves no gap. Three boards
    // get waits of 0, 1 and 2 steps, and the timer then holds the next spawn back for 3 steps.
    for (uint32_t i = 0; i < kStage2BoardCount; ++i) {
      const int8_t f = random_filter(c);
      if (start_slot(c, R8(kStage2SlotOrder + i), f, d, K(kImgS2TierSlide), K(kImgS2Full),
                     K(kImgS2TierSlide)))
        d = sgl_add(d, K(kImgS2OpeningStep));
    }
    // Set even if no board could be started, so the round is tried once and the waves below take
    // over.
    W8(obj + so::kOpeningDone, 1);
    WF32(timer, d);
    return;
  }
  int32_t n = 0;
  for (int32_t i = 0; i < 3; ++i)
    n += start_slot(c, random_slot(c), i == 1 ? -1 : 0, zero, K(kImgS2LateSlide), K(kImgS2LateStay),
                    K(kImgS2LateSlide));
  // The pause grows with the number of boards started: one slide time for each on top of a fixed
  // part. With none started, the next frame tries again.
  WF32(timer, n == 0 ? zero : sgl_add(K(kImgS2LatePause), sgl_mul(float(n), K(kImgS2LateSlide))));
}

namespace {
// A loaded file's data pointer and its buffer, which the stage then owns; its size (0 when it
// did not load).
uint32_t load_file(Ctx* c, uint32_t obj, uint32_t name, uint32_t data, uint32_t buffer) {
  const uint32_t handle = sys::file_load_mode(c, name, kStage2FileText, kStage2FileCategory);
  // On failure both fields keep the zero from the cleared stage object, which is what the readers
  // and the cleanup test for.
  if (handle == 0) return 0;
  W32(obj + data, sys::file_get_data(c, handle));
  const uint32_t size = sys::file_get_size(c, handle);
  W32(obj + buffer, sys::file_scan(c, handle));
  return size;
}

// A texture and its two extents, all left 0 when it does not load.
void load_sized(Ctx* c, uint32_t obj, uint32_t name, int32_t mode, int32_t flag, uint32_t at,
                uint32_t first, uint32_t second) {
  const int32_t tex = draw2d::texture_load(c, name, mode, 0, flag);
  if (tex != 0) {
    W32(obj + at, uint32_t(tex));
    W32(obj + first, draw2d::texture_height(c, tex));
    W32(obj + second, draw2d::texture_width(c, tex));
  }
  sys::wait_idle_frames(c, 1);
}

void release(Ctx* c, uint32_t at) {
  if (R32(at) != 0) draw2d::texture_release(c, int32_t(R32(at)));
}

// Clearing the data pointer along with the buffer matters because the board start and the carve
// test only the data pointer. A second call finds no buffer and does nothing.
void free_file(Ctx* c, uint32_t obj, uint32_t data, uint32_t buffer) {
  if (R32(obj + buffer) == 0) return;
  sys::mem_free(c, R32(obj + buffer), kStage2FileCategory);
  W32(obj + data, 0);
  W32(obj + buffer, 0);
}

// Bytes of the board image a board start reads, over every kind's area at the board texture's
// width (4 bytes a pixel); -1 when an area starts before the image.
int64_t board_image_extent(uint32_t obj) {
  // 64-bit arithmetic keeps large table values from wrapping and passing as a small extent.
  const int64_t stride = RS32(obj + so::kBoardTextureWidth);
  int64_t extent = 0;
  for (int32_t k = 0; k < kStage2KindCount; ++k) {
    const uint32_t words = kStage2Kinds + uint32_t(k) * stage2_kind::kSize + stage2_kind::kWords;
    const int64_t ax = RS32(words), ay = RS32(words + 4);
    // These clamps have to match those in the board start, or the check would cover a different
    // area from the one that is read.
    const int64_t mw = std::clamp(RS32(words + 8), 0, kSide);
    const int64_t mh = std::clamp(RS32(words + 12), 0, kSide);
    if (mw == 0 || mh == 0) continue;
    if (ay * stride + ax < 0) return -1;
    // One past the last pixel read, in bytes. An unclamped 10 x 10 area at x 64, y 32 with stride
    // 512 needs ((32 + 9) * 512 + 64 + 10) * 4 = 84264 bytes.
    extent = std::max(extent, ((ay + mh - 1) * stride + ax + mw) * 4);
  }
  return extent;
}

// The board image and the brush mask must hold what the boards and the carve read of them; a
// missing or short one is refused (logged once, here) and the stage runs without it: no board is
// solid without the image, no shot carves without the brush.
void check_files(Ctx* c, uint32_t obj, uint32_t image_size, uint32_t brush_size) {
  const std::string image_name = crt_read_str(kStage2FileA, 128);
  const std::string brush_name = crt_read_str(kStage2FileB, 128);
  // The value -1 needs its own test below, since no file size is smaller than it.
  const int64_t image_wanted = board_image_extent(obj);
  if (R32(obj + so::kFileAData) == 0) {
    log_line("stage2", "board image %s not loaded: no board can be hit", image_name.c_str());
  } else if (image_wanted < 0 || image_size < image_wanted) {
    log_line("stage2", "board image %s of %u bytes refused (%lld wanted): no board can be hit",
             image_name.c_str(), image_size, (long long)image_wanted);
    free_file(c, obj, so::kFileAData, so::kFileABuffer);
  }
  const int64_t bw = RS32(obj + so::kBrushWidth), bh = RS32(obj + so::kBrushHeight);
  // A brush without a positive extent asks for no bytes; the carve loops do not run for it either.
  const int64_t brush_wanted = bw > 0 && bh > 0 ? bw * bh : 0;
  if (R32(obj + so::kBrush) == 0) {
    log_line("stage2", "brush mask %s not loaded: shots carve nothing", brush_name.c_str());
  } else if (brush_size < brush_wanted) {
    log_line("stage2", "brush mask %s of %u bytes refused (%lld wanted): shots carve nothing",
             brush_name.c_str(), brush_size, (long long)brush_wanted);
    free_file(c, obj, so::kBrush, so::kFileBBuffer);
  }
}
}  // namespace

namespace {
uint32_t setup_row(uint32_t r) { return kStageSetupRecord + r * stage_setup_row::kSize; }
void row_player(uint32_t r, uint32_t p, int32_t count, int32_t points) {
  namespace row = stages::stage_setup_row;
  W32(r + (p == 0 ? row::kP0Count : row::kP1Count), uint32_t(count));
  W32(r + (p == 0 ? row::kP0Points : row::kP1Points), uint32_t(points));
}
}  // namespace

// Rows: good hits at 200 points each, bad hits (500 points off each, already taken), a 10,000
// point bonus for a player with good hits and no bad one, and the total.
GUEST_FN(80063F88, 1416, stages::stage2_setup_fill) {
  namespace row = stages::stage_setup_row;
  const uint32_t obj = R32(kStage2Object);
  if (obj == 0) return;
  // Cleared first, so that the fields of an absent player and the unused fourth row read as zero.
  crt::memset(c, kStageSetupRecord, 0, kStageSetupRecordSize);
  const uint32_t r0 = setup_row(0), r1 = setup_row(1), r2 = setup_row(2), r4 = setup_row(4);
  crt::strcpy(c, r0 + row::kLabel, kStage2LabelGood);
  W32(r0 + row::kUnitPoints, 200);
  crt::strcpy(c, r1 + row::kLabel, kStage2LabelBad);
  W32(r1 + row::kUnitPoints, 500);
  crt::strcpy(c, r2 + row::kLabel, kStage2LabelBonus);
  crt::strcpy(c, r4 + row::kLabel, kStage2LabelTotal);
  bool in[2];
  for (uint32_t p = 0; p < 2; ++p) {
    in[p] = R8(obj + so::kPlayerInStage + p) != 0;
    if (!in[p]) continue;
    const int32_t good = R16(obj + so::kPlayerGoodHits + 2 * p);
    const int32_t bad = R16(obj + so::kPlayerBadHits + 2 * p);
    row_player(r0, p, good, good * 200);
    // This row only displays the deductions. Points stop at zero when a hit is scored, so the rows
    // need not add up to the total: a bad hit at 0 points followed by three good ones shows 600
    // and -500 with a total of 600.
    row_player(r1, p, bad, -bad * 500);
    const uint32_t points = obj + so::kPlayerPoints + 4 * p;
    if (good > 0 && bad == 0) {
      W32(r2 + (p == 0 ? row::kP0Points : row::kP1Points), 10000);
      // The bonus goes into the stage points themselves, because the destroy job pays out that
      // field. Running this function twice would therefore add it twice.
      W32(points, R32(points) + 10000);
    }
    W32(r4 + (p == 0 ? row::kP0Points : row::kP1Points), R32(points));
  }
  stages::stage_setup_object_load(c, in[0], in[1], 0);
}

// Builds the stage object, loads its files and textures and sets the clock. An object that already
// exists is left alone, and the running flag is set in every case.
GUEST_FN(80064510, 812, stages::stage2_create) {
  if (R32(kStage2Object) == 0) {
    const uint32_t obj = sys::mem_alloc(c, so::kSize, kStage2Category);
    W32(kStage2Object, obj);
    if (obj != 0) {
      // Zero is the resting value throughout: boards idle with empty rectangles, textures and
      // files not loaded, points and hit counts at nothing.
      crt::memset(c, obj, 0, so::kSize);
      sys::wait_idle_frames(c, 1);
      const uint32_t image = load_file(c, obj, kStage2FileA, so::kFileAData, so::kFileABuffer);
      const uint32_t brush = load_file(c, obj, kStage2FileB, so::kBrush, so::kFileBBuffer);
      load_sized(c, obj, kStage2NameBoard, 3, -1, so::kBoardTexture, so::kBoardTextureHeight,
                 so::kBoardTextureWidth);
      load_sized(c, obj, kStage2NameBrush, 1, 1, so::kBrushTexture, so::kBrushWidth,
                 so::kBrushHeight);
      // Has to follow both texture loads, because the sizes expected of the files are computed
      // from the textures' extents.
      check_files(c, obj, image, brush);
      W32(obj + so::kOverlayTexture,
          uint32_t(draw2d::texture_load(c, kStage2NameOverlay, 3, 0, -1)));
      sys::wait_idle_frames(c, 1);
      // All boards share one texture handle. It belongs to the stage object, so the destroy job
      // releases it once and not for each board.
      for (uint32_t s = 0; s < kStage2BoardCount; ++s)
        W32(board(obj, s) + bd::kTexture, R32(obj + so::kBoardTexture));
      namespace pr = play::player_record;
      const uint32_t p0 = play::player(0), p1 = play::player(1);
      // In partner mode only slot 0 is marked as in the stage, and both players' shots score into
      // it.
      if (R8(p0 + pr::kPartnerMode) == 0) {
        if (RS32(p0 + pr::kState) == 1) W8(obj + so::kPlayerInStage, 1);
        if (RS32(p1 + pr::kState) == 1) W8(obj + so::kPlayerInStage + 1, 1);
      } else {
        W8(obj + so::kSharedPlay, 1);
        W8(obj + so::kPlayerInStage, 1);
      }
      WF32(obj + so::kStageTimer, K(kImgS2StageTime));
      WF32(obj + so::kSpawnTimer, K(kImgS2Zero));
      sound::sound_play_cue(c, kStage2Bank, kCueStage2Start);
      sys::wait_idle_frames(c, 1);
    }
  }
  W8(scenes::kStageRunning, 1);
}

namespace {
// One overlay piece: screen rectangle and source rectangle.
struct Piece {
  int32_t x, y, w, h, sx, sy;
};
// Source and target have the same size, so pieces are copied unscaled.
void piece(Ctx* c, uint32_t obj, const Piece& p) {
  quad(c, p.x, p.y, p.w, p.h, R32(obj + so::kOverlayTexture), p.sx, p.sy, p.w, p.h, K(kImgS2Zero));
}
void boards(Ctx* c, std::initializer_list<uint8_t> slots, float dt) {
  for (uint8_t s : slots) stages::stage2_board_update(c, s, dt);
}

// One player's shot: probe points against the boards in slot order, then the score.
void player_shot(Ctx* c, uint32_t obj, uint32_t p) {
  namespace ar = video::aim_record;
  const uint32_t aim = video::aim(p);
  const int32_t ax = RS32(aim + ar::kX), ay = RS32(aim + ar::kY);
  GuestFrame fr(c, 8);
  const uint32_t ox = fr.at(0), oy = fr.at(4);
  int32_t hit = 0;
  uint32_t j = 0;
  // The first hit ends both loops. It has to, because every successful test carves a board; the
  // offset point then still holds the probe that struck and is used for the mark.
  for (uint32_t k = 0; k < 17 && hit == 0; ++k) {
    video::point_offset_by_direction(c, ax, ay, k, ox, oy, K(kImgS2Spread));
    for (j = 0; j < 14 && hit == 0; ++j)
      hit = stages::stage2_board_hit_test(c, uint8_t(j), RS32(ox), RS32(oy));
    irq_check(c);
  }
  sound::sound_play_cue(c, kStage2Bank, kCueShot);
  if (hit == 0) {
    draw2d::overlay_list_add(c, ax, ay, p);
    sound::sound_play_cue(c, kStage2Bank, kCueMissed);
    return;
  }
  --j;  // the loop stepped past the board that was hit
  draw2d::overlay_list_add(c, RS32(ox), RS32(oy), p);
  const uint32_t s = R8(obj + so::kSharedPlay) != 0 ? 0 : p;
  const uint32_t points = obj + so::kPlayerPoints + 4 * s;
  if (hit > 0) {
    W32(points, R32(points) + 200);
    W16(obj + so::kPlayerGoodHits + 2 * s, uint16_t(R16(obj + so::kPlayerGoodHits + 2 * s) + 1));
    // Adds the board's full count of empty cells after this shot, not only the cells newly
    // removed.
    W32(obj + so::kPlayerCarvedCells + 4 * s,
        uint32_t(RS32(obj + so::kPlayerCarvedCells + 4 * s) + hit));
    // The board stays up and can be hit again; the flag only keeps it out of the escape count.
    W8(board(obj, j) + bd::kDestroyed, 1);
    sound::sound_play_cue(c, kStage2Bank, kCueGoodHit);
  } else {
    // The comparison comes first because the value is read as unsigned and a plain subtraction
    // would wrap: 300 points become 0, 1200 become 700.
    W32(points, R32(points) < 500 ? 0 : R32(points) - 500);
    W16(obj + so::kPlayerBadHits + 2 * s, uint16_t(R16(obj + so::kPlayerBadHits + 2 * s) + 1));
    sound::sound_play_cue(c, kStage2Bank, kCueBadHit);
  }
}

void print_number(Ctx* c, uint32_t colour, float x, float y, float scale, int32_t value) {
  text::screen_printf(c, 4, colour, 1, kStage2FmtNumber, x, y, scale, K(kImgS2Zero),
                      uint32_t(value));
}
}  // namespace

// Runs one frame of the stage and returns 1 when it is over, which includes the case of no stage
// object. Boards are moved and drawn before the shots are tested, so players hit what this frame
// shows.
GUEST_FN(8006483C, 2280, stages::stage2_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage2Object);
  if (obj == 0) {
    c->r[3] = 1;
    return;
  }
  const uint32_t timer = obj + so::kStageTimer;
  // The clock is lowered before the spawn step, whose test for the burst adds dt back to find the
  // previous value.
  WF32(timer, sgl_sub(RF32(timer), dt));
  // Painted from back to front: a board is covered by the pieces drawn after it, so the order of
  // slots and pieces decides what it slides out from behind. The four full-height strips, starting
  // at x 0, 86, 140 and 515, together fill 640 x 480.
  piece(c, obj, {515, 0, 125, 480, 515, 0});
  boards(c, {0, 1, 2, 3, 4, 5}, dt);
  piece(c, obj, {140, 0, 375, 480, 140, 0});
  boards(c, {6, 9}, dt);
  piece(c, obj, {161, 346, 74, 30, 161, 346});
  // Here the source lies elsewhere than the target: x 641 is beyond the 640 columns of the strips,
  // in the same texture.
  piece(c, obj, {136, 257, 105, 102, 641, 0});
  piece(c, obj, {86, 0, 54, 480, 86, 0});
  boards(c, {7, 8}, dt);
  piece(c, obj, {0, 0, 86, 480, 0, 0});
  boards(c, {10}, dt);
  piece(c, obj, {308, 178, 107, 199, 641, 238});
  boards(c, {11, 12}, dt);
  piece(c, obj, {430, 335, 30, 40, 430, 335});
  piece(c, obj, {320, 388, 131, 92, 320, 388});
  piece(c, obj, {303, 288, 174, 135, 641, 103});
  // Boards started here were already passed over in this frame, so they begin to move in the next
  // one.
  stages::stage2_boards_spawn_step(c, dt);

  const float zero = K(kImgS2Zero);
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t aim = video::aim(p);
    if (RF32(timer) < zero || RS32(aim + video::aim_record::kTrigger) != 1) continue;
    // With shared play the second player may shoot although only slot 0 is marked as in the stage.
    if (R8(obj + so::kPlayerInStage + p) == 0 && R8(obj + so::kSharedPlay) == 0) continue;
    player_shot(c, obj, p);
  }
  draw2d::overlay_list_draw(c, dt);
  draw2d::draw2d_flush(c, 0);
  effects::particle_system_update(c, 0, dt);
  effects::stage_effects_draw(c, 0);
  const float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);
  draw2d::screen_quad_add(c, 0xFF000000u, 0xFF000000u, zero, K(kImgS2ShadeTopY), w,
                          K(kImgS2ShadeTopH));
  draw2d::screen_quad_add(c, 0, 0xFF000000u, zero, K(kImgS2ShadeLowY), w, K(kImgS2DebrisA));
  const float t = RF32(timer);
  // Text appears only while time is left. Afterwards frames go on without text until the clock
  // falls below the end mark, so marks and particles can play out while shots are no longer
  // accepted.
  if (t > zero) {
    const float y = sgl_mul(K(kImgS2TextY), h);
    // The clock shows whole seconds, cut off and not rounded: 12.9 appears as 12.
    print_number(c, 0xFFFFFFFFu, sgl_mul(K(kImgS2ClockX), w), y,
                 sgl_div(K(kImgS2ClockScale), K(kImgS2Full)), fctiwz(c, t));
    if (R8(obj + so::kPlayerInStage) != 0)
      print_number(c, 0xFFFF0000u, sgl_mul(K(kImgS2P0X), w), y, K(kImgS2Full),
                   RS32(obj + so::kPlayerPoints));
    if (R8(obj + so::kPlayerInStage + 1) != 0)
      print_number(c, 0xFF0000FFu, sgl_mul(K(kImgS2P1X), w), y, K(kImgS2Full),
                   RS32(obj + so::kPlayerPoints + 4));
    c->r[3] = 0;
    return;
  }
  const bool over = t < K(kImgS2EndClock);
  // Fills in the results in the same frame that returns 1. The caller has to stop there, as a
  // further frame would fill them in again.
  if (over) stages::stage2_setup_fill(c);
  c->r[3] = over ? 1 : 0;
}

// Pays the stage points to the players and gives back everything the stage loaded. The results
// must have been filled in before, or the bonus would be missing from the payment.
GUEST_FN(80065124, 372, stages::stage2_destroy) {
  const uint32_t obj = R32(kStage2Object);
  if (obj != 0) {
    for (uint32_t p = 0; p < 2; ++p)
      if (R8(obj + so::kPlayerInStage + p) != 0)
        play::player_add_score(c, p, RS32(obj + so::kPlayerPoints + 4 * p), 0);
    // Textures and files go before the object, since their handles and pointers are stored in it.
    release(c, obj + so::kOverlayTexture);
    release(c, obj + so::kBoardTexture);
    release(c, obj + so::kBrushTexture);
    free_file(c, obj, so::kFileAData, so::kFileABuffer);
    free_file(c, obj, so::kBrush, so::kFileBBuffer);
    sys::mem_free(c, obj, kStage2Category);
    // Zero tells the other stage functions that there is no stage, and lets a later create build a
    // new one.
    W32(kStage2Object, 0);
  }
  W8(scenes::kStageRunning, 0);
}
