// Stage 6's screen overlay: the hit gauges and the overlay over the rows.
#include "game/stages/stage6_hud.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/flow/view_setup.h"
#include "game/stages/stage6.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"

using namespace stages;
namespace so = stages::stage6_object;

namespace {
// Draws the stage's overlay from the state, timer and player counters in the stage object, without
// changing them. During the intro a card slides in and out while its pictures and numbers fade up
// and down. One opacity, `bands`, stays 0 until the card leaves, then carries through the bottom
// bands, the player lines and, handed on as an argument, the gauge.
constexpr uint32_t kHalfBlack = 0x80u << 24;  // the intro card: black at half opacity
// Bits 0 and 2 bring in player 0, bit 1 brings in player 1: by this test flags 3 is both and 4 is
// player 0 alone.
bool takes_part(uint8_t flags, uint32_t p) { return p == 0 ? (flags & 5) != 0 : (flags & 2) != 0; }
// Opacity fills the top byte, above red, green and blue: alpha 0x80 gives 0x80FF0000 for player 0
// and 0x800000FF for player 1.
uint32_t player_colour(uint32_t p, uint32_t alpha) {
  return (alpha << 24) | (p == 0 ? 0xFF0000u : 0x0000FFu);
}

// A picture from the backdrop sheet at grey level `level`.
void sheet_quad(Ctx* c, uint32_t obj, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                int32_t sy, int32_t sw, int32_t sh, uint32_t level) {
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(sh));
  W32(fr.at(4), level);
  W32(fr.at(8), 0);
  draw2d::quad2d_add_colour(c, x, y, w, h, int32_t(R32(obj + so::kBackdrop)), sx, sy, sw,
                            K(kImgS6Zero));
}
void number(Ctx* c, uint32_t colour, uint32_t flags, uint32_t format, float x, float y,
            uint32_t value) {
  text::screen_printf(c, 4, colour, flags, format, x, y, K(kImgS6One), K(kImgS6One), value);
}
}  // namespace

// One bar across the bottom, each player's fill (player 0 from the left, player 1 from the
// right) by hits over the spawn limit, then for each player taking part a mark at the bonus
// threshold.
GUEST_FN(8006F2A8, 936, stages::stage6_gauge_draw) {
  const uint32_t alpha = c->r[3] & 0xFF;
  const uint32_t obj = R32(kStage6Object);
  // Divides both fills and the mark, so it must not be 0. With a limit of 40, 10 hits fill a
  // quarter of the full length.
  const float limit = float(R8(obj + so::kSpawnLimit));
  const float x = K(kImgS6GaugeX), y = K(kImgS6GaugeY), w = K(kImgS6GaugeW);
  const float h = K(kImgS6GaugeH), fill = K(kImgS6GaugeFill);
  const float f0 = sgl_mul(fill, float(R8(obj + so::kHits)) / limit);
  const float f1 = sgl_mul(fill, float(R8(obj + so::kHits + 1)) / limit);
  draw2d::screen_quad_add(c, alpha << 24, alpha << 24, x, y, w, h);
  draw2d::screen_quad_add(c, player_colour(0, alpha), player_colour(0, alpha), x, y, f0, h);
  // Starting at the bar's right end less its own length makes this fill grow leftward as player
  // 1's hits rise.
  draw2d::screen_quad_add(c, player_colour(1, alpha), player_colour(1, alpha),
                          sgl_sub(sgl_add(x, w), f1), y, f1, h);
  draw2d::overlay2d_draw(c);
  const uint8_t flags = R8(obj + so::kPlayerFlags);
  const float mark = sgl_mul(fill, float(R8(obj + so::kBonusThreshold)) / limit);
  const float m = K(kImgS6GaugeMark);
  const uint32_t white = (alpha << 24) | 0xFFFFFFu;
  for (uint32_t p = 0; p < 2; ++p) {
    if (!takes_part(flags, p)) continue;
    const float at = p == 0 ? sgl_add(x, mark) : sgl_sub(sgl_add(x, w), mark);
    // The mark reaches past the bar by m above and below, and the next line caps its top with a
    // stroke 2 * m wide.
    draw2d::screen_line_add(c, white, at, sgl_sub(y, m), at, sgl_add(sgl_add(y, h), m));
    draw2d::screen_line_add(c, white, sgl_sub(at, m), sgl_sub(y, m), sgl_add(at, m), sgl_sub(y, m));
  }
}

// The intro card slides in and out over state 0; the bands and the players' lines fade in at
// its end and stay.
GUEST_FN(8006F650, 1792, stages::stage6_hud_draw) {
  const uint32_t obj = R32(kStage6Object);
  draw2d::draw2d_flush(c, 1);
  const float zero = K(kImgS6Zero), lead = K(kImgS6Lead), one = K(kImgS6One);
  const float start = K(kImgS6StartTime);
  const float hw = RF32(flow::kViewWidth), vh = RF32(flow::kViewHeight);
  const float timer = RF32(obj + so::kTimer);
  const uint8_t flags = R8(obj + so::kPlayerFlags);
  uint32_t bands = 255;
  if (RS32(obj + so::kState) == 0 && timer > zero && timer < start) {
    float slide;
    if (timer < lead)
      slide = sgl_mul(timer, K(kImgS6LeadRate));
    else if (sgl_sub(start, timer) < lead)
      slide = sgl_mul(K(kImgS6LeadRate), sgl_sub(start, timer));
    else
      slide = one;
    // As slide goes from 0 to 1, x goes from one view width left of the screen to 0: at 0.25 in a
    // view 640 wide it is -480. The card leaves by the same side.
    draw2d::screen_quad_add(c, kHalfBlack, kHalfBlack, sgl_mul(hw, sgl_sub(slide, one)),
                            sgl_mul(vh, K(kImgS6PanelY)), sgl_mul(hw, K(kImgS6HeightSpread)),
                            sgl_mul(vh, K(kImgS6NearScale)));
    draw2d::overlay2d_draw(c);
    if (timer >= lead) {
      // Up over the first stretch after the card is in, down over the last before it leaves.
      const float rise = sgl_sub(start, timer), fall = sgl_sub(timer, lead);
      // The smaller of the two times makes the opacity climb to a peak and fall again. The clamp
      // keeps it within one byte, since higher bits would be lost in the shift.
      const int32_t a = fctiwz(c, sgl_mul(K(kImgS6IntroFade), rise < fall ? rise : fall));
      const uint32_t alpha = a > 255 ? 255u : uint32_t(a < 0 ? 0 : a);
      const uint32_t white = (alpha << 24) | 0xFFFFFFu;
      const float tx = K(kImgS6IntroX);
      sheet_quad(c, obj, 320, 150, 63, 90, 934, 384, 90, 128, alpha);
      number(c, white, 17, kStage6TextIntroA, tx, K(kImgS6PointsY), R8(obj + so::kSpawnLimit));
      number(c, white, 17, kStage6FmtNumber, tx, K(kImgS6ShotsY), R8(obj + so::kBonusThreshold));
      number(c, white, 17, kStage6TextIntroB, tx, K(kImgS6LabelY), R8(obj + so::kSpawnLimit));
      sheet_quad(c, obj, 335, 240, 25, 90, 992, 0, 32, 128, alpha);
      // A single count is shown: player 0's when that player takes part, otherwise player 1's.
      const uint32_t shots = R8(obj + so::kShotsLeft + ((flags & 5) != 0 ? 0 : 1));
      number(c, white, 17, kStage6FmtNumber, sgl_add(tx, K(kImgS6GaugeMark)), K(kImgS6BandY),
             shots);
    }
    // The timer runs down through the intro, so opacity is 0 until it drops below lead and then
    // grows as the card slides out.
    bands =
        timer < lead ? uint32_t(fctiwz(c, sgl_mul(K(kImgS6IntroFade), sgl_sub(lead, timer)))) : 0u;
    bands &= 0xFF;
  }
  // While the card is fully in, drawing ends here, which keeps the bands, player lines and gauge
  // hidden.
  if (bands == 0) return;
  draw2d::screen_quad_add(c, bands << 24, bands << 24, zero, K(kImgS6BandY), hw, K(kImgS6BandH));
  draw2d::screen_quad_add(c, 0, bands << 24, zero, K(kImgS6FadeBandY), hw, K(kImgS6BurstSpeedB));
  draw2d::overlay2d_draw(c);
  for (uint32_t p = 0; p < 2; ++p) {
    if (!takes_part(flags, p)) continue;
    const uint32_t colour = player_colour(p, bands);
    const float x = K(p == 0 ? kImgS6TextX0 : kImgS6TextX1);
    number(c, colour, 1, kStage6FmtNumber, x, K(kImgS6PointsY), R32(obj + so::kPoints + 4 * p));
    sheet_quad(c, obj, p == 0 ? 140 : 486, 418, 16, 40, 992, 0, 32, 128, bands);
    number(c, colour, 1, kStage6FmtNumber, x, K(kImgS6ShotsY), R8(obj + so::kShotsLeft + p));
    number(c, colour, p == 0 ? 0 : 2, kStage6FmtLabel, x, K(kImgS6LabelY), p + 1);
  }
  stages::stage6_gauge_draw(c, bands);
}
