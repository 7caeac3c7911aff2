// The eight HUD element drawers. Each reads its own element record and draws, from the left or
// the right according to the player, a panel, a frame, the slot's countdown (icons, an icon
// grid, a movie with icons, a stack or a fill gauge) and an overlay, all as 2D quads.
#include "game/play/hud_drawers.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/play/hud_draw.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "game/play/session_timeline.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace play;

namespace {
namespace he = play::hud_elements;
namespace hs = play::hud_slot;
namespace mr = sys::media_record;

// kHudElements holds the address of the element block, not the block itself. hud_layout_load fills
// it and hud_layout_release zeroes it, so the drawers must only run while a layout is loaded.
uint32_t element(uint32_t n) { return R32(kHudElements) + n * he::kSize; }
uint32_t media(uint32_t index) { return sys::kFrameAnimationTable + index * mr::kSize; }
// Each player owns two handle words: k = 0 and 1 lie at bytes 0 and 4 for player 0, and at bytes 8
// and 12 for the right-hand player.
uint32_t movie_texture(uint32_t player, uint32_t k) {
  return R32(kHudMovieTextures + (player == 0 ? 0u : 8u) + 4 * k);
}

// One quad: source rectangle in texels, brightness (255 or 143), mode 0 and the rest angle.
void quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t su, int32_t sv,
          int32_t sw, int32_t sh, uint32_t level = 255) {
  draw2d::quad2d_add_grey(c, x, y, w, h, tex, su, sv, sw, sh, K(kImgHudRest), level);
}

// A texture's size through the texture manager (0 x 0 for a zero or unknown handle).
struct Info {
  bool ok;
  int32_t w, h;
};
// The texture manager writes its answer into a 24-byte guest stack frame, with the width at byte 4
// and the height at byte 8. Callers that stretch a texture to a box test `ok` themselves.
Info info(Ctx* c, uint32_t tex) {
  GuestFrame fr(c, 24);
  const bool ok = draw2d::texture_handle_clear(c, int32_t(tex), fr.at()) == 1;
  return {ok, int32_t(R32(fr.at(4))), int32_t(R32(fr.at(8)))};
}

// A whole texture at its own size, flipped for the right-hand player: (W, 0, -W, H) for the
// quads of elements 1-4, (0, 0, -W, H) for those of 5-8.
void whole(Ctx* c, int32_t x, int32_t y, uint32_t tex, Info i, bool right, bool low = true,
           uint32_t level = 255) {
  // A flip is a negative source width, so the source must start at the far edge: a 64-texel
  // texture is read from u = 64 with width -64, on a quad that keeps its positive size.
  const int32_t su = right && low ? i.w : 0;
  quad(c, x, y, i.w, i.h, tex, su, 0, right ? -i.w : i.w, i.h, level);
}

struct Rect {
  int32_t x, y, w, h;
};
// The panel (tex_a): the left and right rectangles of each element, by number.
constexpr Rect kPanelLeft[9] = {{},
                                {11, 382, 72, 36},
                                {11, 376, 100, 50},
                                {11, 386, 128, 32},
                                {11, 376, 104, 52},
                                {11, 386, 128, 32},
                                {11, 366, 100, 50},
                                {11, 373, 100, 50},
                                {11, 371, 110, 55}};
// These are the left-hand rectangles mirrored on a 640-pixel screen, x = 640 - 11 - w: element 1
// gives 640 - 11 - 72 = 557. A changed width in kPanelLeft needs a new x here.
constexpr int32_t kPanelRightX[9] = {0, 557, 529, 501, 525, 501, 529, 529, 519};

// An element without a panel texture draws none. With `check` off (elements 3 and 4) the quad is
// added even when the size lookup fails; the other drawers skip it then.
void panel(Ctx* c, uint32_t n, uint32_t player, bool check) {
  const uint32_t tex = R32(element(n) + he::kTexA);
  if (tex == 0) return;
  const Info i = info(c, tex);
  if (check && !i.ok) return;
  Rect r = kPanelLeft[n];
  if (player == 0) {
    quad(c, r.x, r.y, r.w, r.h, tex, 0, 0, i.w, i.h);
  } else {
    quad(c, kPanelRightX[n], r.y, r.w, r.h, tex, i.w - 1, 0, -i.w, i.h);
  }
}

// The movie frame shown at the slot's fire_time: frame 0 shows as 1 while the movie runs; at
// the end the slot is unlatched and the frame is 0. `first_as_one` is off for element 8.
uint32_t movie_frame(Ctx* c, uint32_t slot, uint32_t record, bool first_as_one, bool& ended) {
  // Playback position is rate times fire_time, truncated: 30 frames a second at 2.55 seconds gives
  // frame 76. The drawers keep no frame counter of their own, so resetting fire_time restarts the
  // movie.
  uint32_t frame =
      crt::__cvt_fp2unsigned(c, double(RF32(record + mr::kFrameRate) * RF32(slot + hs::kFireTime)));
  // Valid frames run from 0 to count - 1, so a 60-frame movie has ended at frame 60. Clearing the
  // latch here makes this drawing code change slot state: callers test the latch first and do not
  // play the movie again until it is set.
  ended = frame >= R32(record + mr::kFrameCount);
  if (ended) {
    W8(slot + hs::kLatched, 0);
    frame = 0;
  } else if (frame == 0 && first_as_one) {
    frame = 1;
  }
  return frame;
}

// The share of the slot's duration still to come; 0 for a slot without a duration.
float fill(uint32_t slot) {
  // A countdown of 3 with a duration of 4 gives 0.75. The quotient is not clamped, so it stays
  // within 0 to 1 only while the countdown does not exceed the duration.
  const uint32_t d = R32(slot + hs::kDuration);
  return d == 0 ? 0.0f : float(R32(slot + hs::kCountdown)) / float(d);
}
// A gauge filling a bar (x, top, width, height) upward from the bottom.
void gauge(Ctx* c, Rect bar, uint32_t tex, Info i, float f) {
  // The bottom edge stays fixed and the source is cut by the same share, so the picture is
  // uncovered rather than squashed. With f = 0.75, a 40-pixel bar and a 64-texel texture, 30
  // pixels are drawn from 10 below the top, showing texels 16 to 63.
  const int32_t fh = fctiwz(c, f * float(bar.h));
  quad(c, bar.x, bar.y + bar.h - fh, bar.w, fh, tex, 0,
       fctiwz(c, (K(kImgHudUnit) - f) * float(i.h)), i.w, fctiwz(c, f * float(i.h)));
}

// The box of elements 6-8.
Rect box(Ctx* c, uint32_t n, uint32_t player) {
  // Positions are truncated to whole pixels before the margin is applied and again afterwards.
  // Merging the two conversions can shift a box by a pixel. Elements 7 and 8 use a fixed left-hand
  // x of 8, while element 6 scales both of its sides with the view.
  const float vw = K(flow::kViewWidth), vh = K(flow::kViewHeight), m = K(kImgHudMargin);
  Rect r;
  r.y = fctiwz(c, (n == 6 ? K(kImgHudTextRow) : K(kImgHudBoxRow)) * vh);
  r.w = fctiwz(c, K(kImgHudBoxWidth) * vw);
  r.h = fctiwz(c, K(kImgHudBoxHeight) * vh);
  if (n == 6) {
    r.x = player == 0 ? fctiwz(c, m + float(fctiwz(c, K(kImgHud6BoxLeft) * vw)))
                      : fctiwz(c, float(fctiwz(c, K(kImgHud6BoxRight) * vw)) - m);
  } else {
    r.x = player == 0 ? 8 : fctiwz(c, float(fctiwz(c, K(kImgHud5IconRight) * vw)) - m);
  }
  return r;
}
void in_box(Ctx* c, Rect b, uint32_t tex, int32_t su, int32_t sw, int32_t sh, uint32_t level) {
  quad(c, b.x, b.y, b.w, b.h, tex, su, 0, sw, sh, level);
}
}  // namespace

// Layers are added in the order panel, frame, group number, icons, overlay. The count is cut to
// its low byte, so this drawer sees at most 255.
GUEST_FN(800B3710, 1188, play::hud_draw_element_1) {
  const uint32_t count = uint8_t(c->r[3]), player = c->r[4];
  const float t = float(c->f[1][0]);
  const bool right = player != 0;
  const uint32_t e = element(1);
  const float m = K(kImgHudMargin);
  panel(c, 1, player, true);
  const uint32_t frame = R32(e + he::kTexB);
  const Info fi = info(c, frame);
  const float fx = right ? K(kImgHud1FrameRight) - float(fi.w) - m : K(kImgHudRest);
  const int32_t x = fctiwz(c, fx), y = fctiwz(c, K(kImgHud1Row));
  whole(c, x, y, frame, fi, right);
  // Countdowns beyond one group show the last group's icons and the group number.
  const uint32_t group = R32(e + he::kDuration);
  uint32_t n = count;
  // With groups of 10, a count of 25 shows 5 icons and the number 3, while 20 shows a full 10
  // icons and the number 2. A count of 10 or less prints no number, and a zero group size turns
  // grouping off, which also avoids dividing by zero.
  if (group != 0 && count > group) {
    const uint32_t q = count / group, r = count % group;
    n = r == 0 ? group : r;
    text::screen_printf_c(c, kHudFmtInt, right ? K(kImgHud1CountRight) : K(kImgHud1CountLeft),
                          K(kImgHud1CountRow), r == 0 ? q : q + 1);
  }
  const uint32_t icon = R32(e + he::kTexD);
  const Info ii = info(c, icon);
  float x0 = right ? K(kImgHud1IconRight) - float(ii.w) - m : K(kImgHud1IconLeft);
  float y0 = K(kImgHud1Row);
  const float dx = right ? K(kImgHud1StepRight) : K(kImgHud1StepLeft), dy = K(kImgHudLineStep);
  // The offset runs along the icon step itself, so the row slides on its own line. It shrinks
  // linearly with fire_time and reaches zero exactly at kImgHud1Slide, leaving no jump when the
  // branch stops being taken.
  if (t < K(kImgHud1Slide)) {
    const float s = (K(kImgHud1Slide) - t) * m;
    x0 += s * dx;
    y0 += s * dy;
  }
  for (uint32_t i = 0; i < n; ++i) {
    irq_check(c);
    whole(c, fctiwz(c, x0 + float(i) * dx), fctiwz(c, y0 + float(i) * dy), icon, ii, right);
  }
  const uint32_t over = R32(e + he::kTexC);
  whole(c, x, y, over, info(c, over), right);
}

// Icons stand in three columns filled evenly, between the frame and the overlay, which share one
// position.
GUEST_FN(800B3BB4, 1028, play::hud_draw_element_2) {
  const uint32_t count = uint8_t(c->r[3]), player = c->r[4];
  const float t = float(c->f[1][0]);
  const bool right = player != 0;
  const uint32_t e = element(2);
  const float m = K(kImgHudMargin);
  panel(c, 2, player, true);
  const uint32_t frame = R32(e + he::kTexB);
  const Info fi = info(c, frame);
  const int32_t x = right ? fctiwz(c, float(639 - fi.w) - m) : 8;
  whole(c, x, 253, frame, fi, right);
  // At or above the element's duration the grid is fixed at ten full rows, 30 icons. Below it, a
  // count of 7 gives q = 2 and r = 1, so column 0 holds three icons and columns 1 and 2 hold two.
  uint32_t q = 10, r = 0;
  if (count < R32(e + he::kDuration)) {
    q = count / 3;
    r = count % 3;
  }
  const uint32_t icon = R32(e + he::kTexD);
  const Info ii = info(c, icon);
  for (uint32_t k = 0; k < 3; ++k) {
    // Columns are 11 pixels apart and run from the screen edge inwards on both sides; each also
    // sits one pixel lower than the one before it.
    const int32_t ix = right ? fctiwz(c, float(604 - 11 * int32_t(k)) - m)
                             : fctiwz(c, float(3 + 11 * int32_t(k)) + m);
    int32_t iy = 260 + int32_t(k);
    // Column r is the one that loses its icon when the count drops by one: from 8 to 7, column 1
    // goes from three to two. The whole column starts raised and sinks as t grows. kImgHudBoxWidth
    // serves here as a time limit, although elsewhere it is a share of the view.
    if (k == r && t < K(kImgHudBoxWidth))
      iy -= fctiwz(c, K(kImgHud2Rise) - K(kImgHud2RiseRate) * t);
    const uint32_t rows = q + (k < r ? 1 : 0);
    for (uint32_t j = 0; j < rows; ++j) whole(c, ix, iy + 10 * int32_t(j), icon, ii, right);
  }
  const uint32_t over = R32(e + he::kTexC);
  whole(c, x, 253, over, info(c, over), right);
}

GUEST_FN(800B3FB8, 980, play::hud_draw_element_3) {
  const uint32_t count = uint8_t(c->r[3]), player = c->r[4];
  const float t = float(c->f[1][0]);
  const bool right = player != 0;
  const uint32_t e = element(3);
  panel(c, 3, player, false);
  const uint32_t frame = R32(e + he::kTexB);
  const Info fi = info(c, frame);
  // kImgHud2Rise doubles as the left-hand frame x, and below as the row shift for odd counts.
  // Changing that constant therefore moves parts of elements 2 and 3 together.
  const int32_t fx = fctiwz(c, right ? K(kImgHud3FrameRight) : K(kImgHud2Rise));
  const int32_t fy = fctiwz(c, K(kImgHud3FrameRow));
  whole(c, fx, fy, frame, fi, right);
  // At most eight icons are shown, in two columns of four. Counts of 8 and above use the even
  // layout even when the count itself is odd, since the full grid has no half row.
  const int32_t n = int32_t(count < 8 ? count : 8);
  const bool odd = count < 8 && (count & 1) != 0;
  float x = right ? K(kImgHud3IconRight) : K(kImgHud3IconLeft);
  float y = K(kImgHud3IconRow);
  if (odd) y -= K(kImgHud2Rise);
  if (t < K(kImgHud3Slide))
    y += K(kImgHud3RowStep) * (K(kImgHudTextLeft) * (K(kImgHud3Slide) - t) * K(kImgHudTextRow));
  const uint32_t icon = R32(e + he::kTexD);
  const Info ii = info(c, icon);
  for (int32_t i = 0; i < 2; ++i) {
    for (int32_t j = 0; j < 4; ++j) {
      // Indexes fall by two down each column, and only those below n are drawn. For n = 5 the
      // first column tests 6, 4, 2, 0 and draws three, the second tests 7, 5, 3, 1 and draws two;
      // for n = 4 each draws two. Odd counts thus put the extra icon in the first column.
      const int32_t index = (odd ? i + 6 : 7 - i) - 2 * j;
      if (index < n) whole(c, fctiwz(c, x), fctiwz(c, y), icon, ii, right);
      y -= K(kImgHud3RowStep);
    }
    x = right ? x - K(kImgHudLineStep) : x + K(kImgHudLineStep);
    // The inner loop leaves y four row steps from where the column began, so this move must undo
    // that as well as set the start of the second column, which differs between odd and even
    // counts.
    y += odd ? K(kImgHud3ColumnOdd) : K(kImgHud3ColumnEven);
  }
  const uint32_t over = R32(e + he::kTexC);
  whole(c, fx, fy, over, info(c, over), right);
}

// The first movie texture, the icons and the second movie texture are layered in that order, so
// the icons sit between the two pictures. Both quads are added even when no frame is attached in
// this call.
GUEST_FN(800B438C, 1052, play::hud_draw_element_4) {
  const uint32_t slot = c->r[3], player = c->r[4];
  const bool right = player != 0;
  const uint32_t e = element(4);
  uint32_t frame = 0;
  if (R8(slot + hs::kLatched) != 0) {
    const int32_t a = int32_t(R32(e + he::kMovieA)), b = int32_t(R32(e + he::kMovieB));
    // Without a first movie there is no frame to show.
    if (a != -1) {
      bool ended = false;
      // The frame number comes from the first movie alone. It also picks the second movie's frame
      // and the icon position record, which keeps the three in step.
      frame = movie_frame(c, slot, media(uint32_t(a)), true, ended);
      sys::texture_attach_movie_checked(c, movie_texture(player, 0), media(uint32_t(a)), frame, 0);
      if (b != -1)
        sys::texture_attach_movie_checked(c, movie_texture(player, 1), media(uint32_t(b)), frame,
                                          0);
    }
  }
  panel(c, 4, player, false);
  const int32_t mx = right ? 548 : 8;
  quad(c, mx, 300, 83, 83, movie_texture(player, 0), 0, 0, 83, 83);
  // The countdown is compared as signed, so a negative value draws no icon; anything above six is
  // capped because a record has six positions.
  const int32_t countdown = int32_t(R32(slot + hs::kCountdown));
  const int32_t n = countdown < 6 ? countdown : 6;
  const float m = K(kImgHudMargin);
  const uint32_t icon = R32(e + he::kTexD);
  const uint32_t pairs = kHudIconSlots + frame * kHudIconSlotsSize;
  // The list gives the drawing order, not the slot order, so unused slots are skipped rather than
  // ending the loop: n = 3 draws slots 1, 0 and 2.
  for (int32_t s : {1, 0, 2, 5, 3, 4}) {
    if (s >= n) continue;
    // Frame 2, slot 3 reads dx at byte 2 * 48 + 3 * 8 = 120 and dy at 124. The right-hand x
    // mirrors the left one for a 40-pixel icon: 639 - 40 - (dx + 8 + margin) = 591 - dx - margin.
    const int32_t dx = int32_t(R32(pairs + 8 * uint32_t(s))),
                  dy = int32_t(R32(pairs + 8 * uint32_t(s) + 4));
    const int32_t x = right ? fctiwz(c, float(591 - dx) - m) : fctiwz(c, float(dx + 8) + m);
    quad(c, x, dy + 300, 40, 21, icon, right ? 40 : 0, 0, right ? -40 : 40, 21);
  }
  quad(c, mx, 300, 83, 83, movie_texture(player, 1), 0, 0, 83, 83);
}

// Positions and sizes here scale with the view, except for the panel and the margin. The frame is
// optional, but without a usable icon texture no stack is drawn.
GUEST_FN(800B47A8, 1044, play::hud_draw_element_5) {
  const uint32_t slot = c->r[3], player = c->r[4];
  const bool right = player != 0;
  const uint32_t e = element(5);
  const float vw = K(flow::kViewWidth), vh = K(flow::kViewHeight), m = K(kImgHudMargin);
  panel(c, 5, player, true);
  const uint32_t frame = R32(e + he::kTexB);
  if (frame != 0) {
    const Info fi = info(c, frame);
    const int32_t x = right ? fctiwz(c, float(fctiwz(c, K(kImgHud5FrameRight) * vw)) - m)
                            : fctiwz(c, m + float(fctiwz(c, K(kImgHud5FrameLeft) * vw)));
    quad(c, x, fctiwz(c, K(kImgHud5FrameRow) * vh), fctiwz(c, K(kImgHudBoxWidth) * vw),
         fctiwz(c, K(kImgHud5FrameHeight) * vh), frame, 0, 0, right ? -fi.w : fi.w, fi.h);
  }
  const uint32_t icon = R32(e + he::kTexD);
  if (icon == 0) return;
  const Info ii = info(c, icon);
  if (!ii.ok) return;
  const int32_t w = fctiwz(c, vw * K(kImgHud5IconWidth)), h = fctiwz(c, vh * K(kImgHud5IconHeight));
  const int32_t x = fctiwz(c, right ? K(kImgHud5IconRight) * vw - m : K(kImgHud5IconLeft) * vw + m);
  float y = K(kImgHud5IconRow) * vh;
  const float step = K(kImgHud5IconStep) * vh;
  // The full 32-bit countdown is used, so the loop needs its early stop. With y = 300, height 20
  // and step 16, it ends at i = 20, where y is -20 and the icon's bottom edge touches the top of
  // the view.
  const uint32_t n = R32(slot + hs::kCountdown);
  for (uint32_t i = 0; i < n; ++i) {
    irq_check(c);
    // Icons climbing past the top of the view would never show: the stack stops there.
    if (step > 0.0f && y + float(h) <= 0.0f) break;
    quad(c, x, fctiwz(c, y), w, h, icon, 0, 0, right ? -ii.w : ii.w, ii.h);
    y -= step;
  }
}

GUEST_FN(800B4BBC, 1308, play::hud_draw_element_7) {
  const uint32_t slot = c->r[3], player = c->r[4];
  const bool right = player != 0;
  const uint32_t e = element(7);
  const float vw = K(flow::kViewWidth), vh = K(flow::kViewHeight), m = K(kImgHudMargin);
  panel(c, 7, player, true);
  const Rect b = box(c, 7, player);
  const int32_t a = int32_t(R32(e + he::kMovieA));
  uint32_t frame = 0;
  bool attach = false;
  // A new frame is attached only while the slot is latched. When the movie ends, frame 0 is
  // attached in that same call; later calls still draw the texture but attach nothing until the
  // latch is set again.
  if ((R32(slot + hs::kFlags) & he::kFlagMovie) != 0 && R8(slot + hs::kLatched) != 0 && a != -1) {
    bool ended = false;
    frame = movie_frame(c, slot, media(uint32_t(a)), true, ended);
    attach = true;
  }
  const uint32_t mt = movie_texture(player, 0);
  if (mt != 0 && a != -1) {
    const uint32_t rec = media(uint32_t(a));
    if (attach) sys::texture_attach_movie_checked(c, mt, rec, frame, 0);
    // The movie is drawn unmirrored for both players, unlike the overlay. The gauge is added last,
    // on its own bar rather than the box.
    in_box(c, b, mt, 0, int32_t(R16(rec + mr::kWidth)), int32_t(R16(rec + mr::kHeight)), 255);
  }
  const uint32_t over = R32(e + he::kTexC);
  const Info oi = info(c, over);
  if (oi.ok) in_box(c, b, over, 0, right ? -oi.w : oi.w, oi.h, 255);
  const uint32_t g = R32(e + he::kTexD);
  const Info gi = info(c, g);
  if (gi.ok) {
    Rect bar;
    bar.x = right ? fctiwz(c, float(fctiwz(c, vw * K(kImgHud7BarRight))) - m)
                  : fctiwz(c, m + float(fctiwz(c, vw * K(kImgHud7BarLeft))));
    bar.y = fctiwz(c, K(kImgHud7BarTop) * vh);
    bar.h = fctiwz(c, K(kImgHud7BarHeight) * vh);
    bar.w = fctiwz(c, K(kImgHud7BarWidth) * vw);
    gauge(c, bar, g, gi, fill(slot));
  }
}

GUEST_FN(800B50D8, 1168, play::hud_draw_element_8) {
  const uint32_t slot = c->r[3], player = c->r[4];
  const uint32_t e = element(8);
  const float vh = K(flow::kViewHeight);
  panel(c, 8, player, true);
  const Rect b = box(c, 8, player);
  const int32_t a = int32_t(R32(e + he::kMovieA));
  if ((R32(slot + hs::kFlags) & he::kFlagMovie) != 0 && R8(slot + hs::kLatched) != 0 && a != -1) {
    const uint32_t rec = media(uint32_t(a));
    bool ended = false;
    // The call comes before the texture test because it also clears the latch at the end of the
    // movie, which must happen even when there is no texture to draw.
    const uint32_t frame = movie_frame(c, slot, rec, false, ended);
    const uint32_t mt = movie_texture(player, 0);
    if (!ended && mt != 0) {
      sys::texture_attach_movie_checked(c, mt, rec, frame, 0);
      // The movie stands on top of the box: its quad ends at b.y, where the box begins. Unlike
      // element 7, nothing is drawn for it once it has ended or while the slot is unlatched.
      const int32_t h = fctiwz(c, K(kImgHudBoxWidth) * vh);
      quad(c, b.x, b.y - h, b.w, h, mt, 0, 0, int32_t(R16(rec + mr::kWidth)),
           int32_t(R16(rec + mr::kHeight)));
    }
  }
  const uint32_t frame_tex = R32(e + he::kTexB);
  const Info fi = info(c, frame_tex);
  if (fi.ok) in_box(c, b, frame_tex, 0, fi.w, fi.h, 255);
  // The gauge takes its source size from the frame texture.
  const uint32_t g = R32(e + he::kTexD);
  if (g != 0) gauge(c, b, g, fi, fill(slot));
  const uint32_t over = R32(e + he::kTexC);
  const Info oi = info(c, over);
  if (oi.ok) in_box(c, b, over, 0, oi.w, oi.h, 143);
}

// The panel depends on kConditionWord being at least 1 as a signed value; the rest is drawn
// regardless. The gauge fills the whole box between the frame and the overlay, and the overlay
// uses the lower brightness of 143.
GUEST_FN(800B5568, 984, play::hud_draw_element_6) {
  const uint32_t slot = c->r[3], player = c->r[4];
  const uint32_t e = element(6);
  if (int32_t(R32(kConditionWord)) >= 1) panel(c, 6, player, true);
  const Rect b = box(c, 6, player);
  const uint32_t frame = R32(e + he::kTexB);
  const Info fi = info(c, frame);
  if (fi.ok) in_box(c, b, frame, 0, fi.w, fi.h, 255);
  const uint32_t g = R32(e + he::kTexD);
  const Info gi = info(c, g);
  if (gi.ok) gauge(c, b, g, gi, fill(slot));
  const uint32_t over = R32(e + he::kTexC);
  const Info oi = info(c, over);
  if (oi.ok) in_box(c, b, over, 0, oi.w, oi.h, 143);
}
