// Floating score popups. A popup holds at the hit point while it pulses, flies to its slot in
// the column at its player's side of the screen, flashes once toward white and fades out; its
// phase follows from its remaining life alone. Drawing only queues screen texts.
#include "game/text/popups.h"

#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/vector.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace pe = text::popup_entry;

uint32_t block() { return R32(text::kPopupTable); }

// v in the three colour bytes the player's base colour leaves free (red fading to white for
// player 0, blue for player 1).
uint32_t pulse_colour(uint32_t v, uint32_t player) {
  // With v = 0x40, all becomes 0x40404040, and OR-ing the base gives 0xFFFF4040 for player 0 and
  // 0xFF4040FF for player 1. Alpha and the player's own channel stay full, so v = 0 leaves the
  // plain base colour.
  uint32_t w = v | (v << 8);
  uint32_t all = w | (w << 16);
  return all | (player == 0 ? text::kPopupRed : text::kPopupBlue);
}

uint32_t to_unsigned(Ctx* c, float v) { return crt::__cvt_fp2unsigned(c, double(v)); }
}  // namespace

GUEST_FN(800A5888, 240, text::popup_table_init) {
  if (block() != 0) return;  // made once, never freed
  uint32_t b = sys::mem_alloc(c, text::kPopupTableSize, text::kPopupHeapCategory);
  // The result is stored even when it is 0, so after a failed allocation the other routines return
  // at once and a later call tries again.
  W32(text::kPopupTable, b);
  if (b == 0) return;
  crt::memset(c, b, 0, text::kPopupTableSize);
  const float vh = RF32(flow::kViewHeight);
  for (uint32_t p = 0; p < 2; ++p)
    for (uint32_t i = 0; i < text::kPopupEntries; ++i) {
      // The slot height is fixed here from the view height at this moment, and both players get
      // the same values. The column's x is instead worked out from the view width on each step.
      float slot = vh * (K(text::kImgPopupSlotStep) * float(i) + K(text::kImgPopupSlotBase));
      WF32(text::popup_entry_at(b, p, i) + pe::kSlotY, slot);
    }
}

// Only the life is written, because popup_add relies on the slot y set up by popup_table_init and
// never restores it.
GUEST_FN(800A5978, 96, text::popup_table_clear) {
  uint32_t b = block();
  if (b == 0) return;
  for (uint32_t p = 0; p < 2; ++p)
    for (uint32_t i = 0; i < text::kPopupEntries; ++i)
      WF32(text::popup_entry_at(b, p, i) + pe::kLife, K(text::kImgPopupDead));
}

// f1 the frame's time step.
GUEST_FN(800A59D8, 804, text::popup_step) {
  const double t = c->f[1][0];
  uint32_t b = block();
  if (b == 0) return;
  const float dead = K(text::kImgPopupDead), settle = K(text::kImgPopupSettle),
              fly = K(text::kImgPopupFly), amax = K(text::kImgPopupApproachMax),
              half = K(text::kImgPopupHalf), intensity = K(text::kImgPopupIntensity);
  for (uint32_t p = 0; p < 2; ++p) {
    const float margin = K(text::kImgPopupMarginX);
    const float column = p == 0 ? margin : RF32(flow::kViewWidth) - margin;
    for (uint32_t i = 0; i < text::kPopupEntries; ++i) {
      irq_check(c);
      uint32_t e = text::popup_entry_at(b, p, i);
      float life = RF32(e + pe::kLife);
      // Testing before subtracting means that a life still running is positive after a step of
      // zero or more.
      if (double(life) <= t) {
        WF32(e + pe::kLife, dead);  // the colour keeps its last value
        continue;
      }
      // The phase is picked by the life before this step, while the colours below use what is left
      // after it.
      float left = sgl_sub(life, t);
      if (life > settle) {
        if (life < fly) {  // flying to the slot
          // The factor is the step's share of the time left until settling, which gives an even
          // speed. With 0.5 to go and a step of 0.1 it is 0.2; next time 0.1 / 0.4 = 0.25 of the
          // remaining 0.8, again 0.2 of the whole way. The cap covers a step longer than the time
          // left, and life > settle keeps the divisor above zero.
          float a = sgl_div(t, life - settle);
          if (a > amax) a = amax;
          WF32(e + pe::kX, RF32(e + pe::kX) + (column - RF32(e + pe::kX)) * a);
          WF32(e + pe::kY, RF32(e + pe::kY) + (RF32(e + pe::kSlotY) - RF32(e + pe::kY)) * a);
          WF32(e + pe::kScale,
               RF32(e + pe::kScale) + (K(text::kImgPopupSlotScale) - RF32(e + pe::kScale)) * a);
        }
        WF32(e + pe::kLife, left);
        float ph = fly * left;
        // Dropping the whole part leaves a repeating ramp (3.2 gives 0.2), which the next line
        // folds at half into a rise and a fall.
        float frac = sgl_sub(ph, double(fctiwz(c, ph)));
        float v = frac > half ? (amax - frac) * intensity : frac * intensity;
        W32(e + pe::kColour, pulse_colour(to_unsigned(c, v), p));
      } else {  // settled in the slot
        // Position and scale are not touched in this phase; the entry stays where its last flying
        // step put it.
        WF32(e + pe::kLife, left);
        uint32_t colour;
        if (left < half) {  // fading out
          // The fade lowers alpha and the player's own channel together: v = 0x80 gives 0x80800000
          // for player 0 and 0x80000080 for player 1. The mask keeps v from spilling into the
          // alpha byte when shifted by 16.
          uint32_t v = to_unsigned(c, left * intensity) & 0xFF;
          colour = v << 24 | (p == 0 ? v << 16 : v);
        } else if (left < amax) {
          // Second half of the flash: v falls back to 0 as left reaches half, so the fade starts
          // from the plain base colour. The branch below is the first half, rising from 0 at
          // settle.
          colour = pulse_colour(to_unsigned(c, (left - half) * intensity), p);
        } else if (left < settle) {
          colour = pulse_colour(to_unsigned(c, (settle - left) * intensity), p);
        } else {
          // Reached when the step took nothing off, such as a life equal to settle with a step of
          // 0.
          colour = 0xFFFFFFFFu;
        }
        W32(e + pe::kColour, colour);
      }
    }
  }
}

GUEST_FN(800A5CFC, 224, text::popup_draw) {
  uint32_t b = block();
  if (b == 0) return;
  for (uint32_t p = 0; p < 2; ++p)
    for (uint32_t i = 0; i < text::kPopupEntries; ++i) {
      uint32_t e = text::popup_entry_at(b, p, i);
      const float dead = K(text::kImgPopupDead);
      // Written as a negated test so that a NaN life is skipped as well.
      if (!(RF32(e + pe::kLife) > dead)) continue;
      text::screen_printf(c, text::kPopupFont, R32(e + pe::kColour),
                          p == 0 ? text::kPopupFlagsLeft : text::kPopupFlagsRight, e + pe::kText,
                          RF32(e + pe::kX), RF32(e + pe::kY), RF32(e + pe::kScale), dead);
      irq_check(c);
    }
}

// r3 world position, r4 text, r5 player, r6 reserved-slot flag (byte), r8 priority (16 bits).
GUEST_FN(800A5DDC, 632, text::popup_add) {
  uint32_t pos = c->r[3], s = c->r[4], player = c->r[5];
  bool reserved = uint8_t(c->r[6]) != 0;
  uint16_t prio = uint16_t(c->r[8]);
  uint32_t b = block();
  // The player is compared unsigned, so a negative number is refused too.
  if (b == 0 || pos == 0 || s == 0 || player > 1) return;
  const float dead = K(text::kImgPopupDead);
  uint32_t e = 0;
  if (reserved) {
    uint32_t e0 = text::popup_entry_at(b, player, 0);
    // Only a live popup of strictly higher priority keeps the reserved slot; an equal one is
    // replaced.
    if (RF32(e0 + pe::kLife) != dead && R16(e0 + pe::kPriority) > prio) return;
    e = e0;
  } else {
    // Entries 1 to 5 are searched: the first free one wins, otherwise the lowest priority strictly
    // below the new one, the earlier on a tie. With live priorities 3, 1, 4, 1, 5, a new 2
    // replaces entry 2, while a new 1 is dropped.
    uint32_t lowest = 0;
    for (uint32_t i = 1; i < text::kPopupEntries; ++i) {
      uint32_t ei = text::popup_entry_at(b, player, i);
      if (RF32(ei + pe::kLife) <= dead) {
        e = ei;
        break;
      }
      uint16_t pi = R16(ei + pe::kPriority);
      if (pi < prio && (lowest == 0 || pi < R16(lowest + pe::kPriority))) lowest = ei;
      irq_check(c);
    }
    if (e == 0) e = lowest;
    if (e == 0) return;
  }
  float d = math::vec3_distance(c, pos, math::kMainCamera + math::camera_record::kPosition);
  // Nothing has been written yet, so a popup picked for replacement lives on when the new one is
  // refused for being too near.
  if (d < K(text::kImgPopupSlotBase)) return;
  // Size falls with distance like the scene itself: twice as far gives half the scale.
  float scale =
      (RF32(flow::kViewWidth) * K(text::kImgPopupScaleNumerator)) /
      (d * (K(text::kImgPopupFly) * RF32(math::kMainCamera + math::camera_record::kFovCrossTan)));
  WF32(e + pe::kScale, scale);
  crt::string_copy_bounded(c, e + pe::kText, s, pe::kTextMax);
  // Ends a cut text at byte 31, the last before the priority field.
  W8(e + pe::kText + pe::kTextMax, 0);
  // Measured on the stored copy, so a cut text is placed by its cut width; the result is unscaled,
  // hence the scale factor in offset.
  int32_t w = text::screen_text_width(c, e + pe::kText, text::kPopupFont);
  W16(e + pe::kPriority, prio);
  WF32(e + pe::kLife, K(text::kImgPopupLife));
  GuestFrame fr(c, 16);
  uint32_t out = fr.at(0);
  math::mtx44_project_point(c, out, pos, math::kMainCamera + math::camera_record::kWorldToScreen);
  float px = RF32(out), py = RF32(out + 4);
  float offset = sgl_mul(double(w), K(text::kImgPopupHalf)) * scale;
  // The anchor is the text's outer end: with px = 200 and an offset of 30, player 0's text starts
  // at 170 and player 1's ends at 230.
  WF32(e + pe::kX, player == 0 ? px - offset : px + offset);
  W32(e + pe::kColour, player == 0 ? text::kPopupRed : text::kPopupBlue);
  WF32(e + pe::kY, py);
}
