// The results table of the named-data object: a column per player that takes part, its rows
// revealed one by one, each row a label and a right-aligned value in the screen text queue.
#include "game/definitions/results_table.h"

#include "game/definitions/named_data_objects.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace defs;
namespace ndo = defs::named_data_object;
namespace res = play::player_result;

namespace {

// The row's texts live in a guest frame: the value first, the label after it. Both are sized
// for the longest text the formats can give (a 32-bit count with its total is 16 characters).
constexpr uint32_t kValueSize = 64, kLabelSize = 64;

// What the switch decides about one row, so that colour, position and printing are handled once
// after it. Rows 0, 8 and 9 keep font 3; only the statistics rows change it.
struct Row {
  uint32_t font = 3;
  float x = 0, y = 0;      // factors of text_layout_width / _height
  float sx = 0, sy = 0;    // text scales
  int32_t highlight = -1;  // index of the comparison byte; -1: always the highlight colour
  bool centred = false;    // row 9: centred on x
  bool empty = false;      // rows past 9: no text and colour 0
};
}  // namespace

// r3 colour, r4 highlight, r5 revealed row, r6 characters shown (low bytes, at most 10).
GUEST_FN(80096660, 2096, defs::named_data_object_results_draw) {
  uint32_t colour = c->r[3], highlight = c->r[4];
  uint32_t reveal = c->r[5] & 0xFF, shown = c->r[6] & 0xFF;
  // 10 is one past the last real row: rows 0 to 9 are then drawn whole and the empty row 10 is the
  // one being typed.
  if (reveal > kResultsRevealMax) reveal = kResultsRevealMax;
  // This also bounds the index of the terminator written into the label below.
  if (shown > kResultsRevealMax) shown = kResultsRevealMax;
  uint32_t o = R32(kNamedDataObjectPtr);
  if (o == 0) return;
  GuestFrame fr(c, kValueSize + kLabelSize);
  const uint32_t value = fr.at(0), label = fr.at(kValueSize);
  const float w = K(flow::kViewWidth), h = K(flow::kViewHeight), zero = K(kNdoZero);
  const bool single = R8(o + ndo::kModeC) == 1;
  const bool low_level = int32_t(R32(flow::kGameSettings + flow::game_settings::kProgress)) < 3;

  for (uint32_t p = 0; p < 2; ++p) {
    uint32_t blk = R32(o + ndo::kStats + 4 * p);
    // A player without a statistics block has no column. The other column does not move, as its
    // offset depends on the player index.
    if (blk == 0) continue;
    for (uint32_t row = 0; row <= reveal; ++row) {
      Row r;
      r.sx = K(kNdoOne);
      r.sy = K(kResultsScaleY);
      // Both buffers are reused by the next row. Rows 0, 8 and 9 write no value, so without this
      // they would print the value of an earlier row.
      W8(value, 0);
      W8(label, 0);
      auto number = [&](uint32_t n) { crt::format_into_buffer(c, value, kResultsFmtNumber, n); };
      auto of_total = [&](uint32_t n, uint32_t total) {
        crt::format_into_buffer(c, value, kResultsFmtOfTotal, n, total);
      };
      auto stat_row = [&](uint32_t text, uint32_t y) {
        crt::strcpy(c, label, text);
        r.font = 2;
        r.x = K(kResultsRowX);
        r.y = K(y);
        // Row 1 reads comparison byte 0 and row 7 reads byte 6; rows 8 and 9 share byte 7.
        r.highlight = int32_t(row) - 1;
      };
      switch (row) {
        case 0:
          crt::format_into_buffer(c, label, kResultsFmtHeading, p + 1);
          r.x = K(kNdoTextX);
          r.y = K(kNdoTextY);
          r.sx = r.sy = K(kNdoTallyWaitA);
          break;
        case 1: {
          stat_row(low_level ? kResultsLabel1Low : kResultsLabel1, kResultsRow1Y);
          uint32_t total = R16(o + ndo::kCountA);
          if (single) {
            number(R16(blk + res::kCount20));
          } else {
            of_total(R16(blk + res::kCount20), total);
            // A total of 999 keeps the preset scale and 1000 switches it. Here the low setting
            // level is needed too; row 4 switches at any level.
            if (low_level && total >= 1000) r.sx = K(kResultsScaleWide);
          }
          break;
        }
        case 2:
          stat_row(kResultsLabel2, kResultsRow2Y);
          number(R32(blk + res::kShots));
          break;
        case 3:
          stat_row(kResultsLabel3, kResultsRow3Y);
          number(R16(blk + res::kBestCombo));
          break;
        case 4: {
          stat_row(kResultsLabel4, kResultsRow4Y);
          uint32_t total = R16(o + ndo::kGroupCount);
          if (single) {
            number(R32(blk + res::kGroupHits));
          } else {
            of_total(R32(blk + res::kGroupHits), total);
            if (total >= 1000) r.sx = K(kResultsScaleWide);
          }
          break;
        }
        case 5:
          stat_row(kResultsLabel5, kResultsRow5Y);
          if (single)
            number(R16(blk + res::kEndSum));
          else
            of_total(R16(blk + res::kEndSum), R16(o + ndo::kCountB));
          break;
        case 6:
          stat_row(kResultsLabel6, kResultsRow6Y);
          // The ratio comes from the object, indexed by player, and not from the player's block.
          crt::format_into_buffer(c, value, kResultsFmtRatio,
                                  double(RF32(o + ndo::kStatsTotal + 4 * p)));
          r.sx = K(kResultsScaleY);
          break;
        case 7:
          stat_row(kResultsLabel7, kResultsRow7Y);
          number(R16(blk + res::kCount32));
          r.sx = K(kResultsScaleY);
          break;
        case 8:
          crt::strcpy(c, label, kResultsLabel8);
          r.x = K(kResultsRow8X);
          r.y = K(kResultsRow8Y);
          r.highlight = 7;
          r.sx = r.sy = K(kNdoTallyWaitA);
          break;
        case 9:
          // The total is written as the label, so it is typed out like one and has no value beside
          // it.
          crt::format_into_buffer(c, label, kResultsFmtNumber, R32(blk + res::kScore));
          r.y = K(kResultsRow9Y);
          r.highlight = 7;
          r.sx = r.sy = K(kResultsTotalScale);
          r.centred = true;
          break;
        default:
          r.empty = true;
          break;
      }

      // Bit p of the comparison byte belongs to player p: 1 highlights player 0, 2 player 1, and 3
      // both.
      uint32_t col = r.empty                                                            ? 0
                     : r.highlight < 0                                                  ? highlight
                     : (R8(o + ndo::kCompare + uint32_t(r.highlight)) & (1u << p)) != 0 ? highlight
                                                                                        : colour;
      float x = r.x * w;
      if (r.centred) {
        // The width is taken before the label is cut below, so the total stays in place while its
        // digits appear. It is measured unscaled, hence the scale in the next step.
        float tw = float(text::screen_text_width(c, label, 3u));
        x = K(kResultsTotalX) * w - K(kNdoTextHalf) * K(kResultsTotalScale) * tw;
      }
      float y = r.y * h;
      if (p == 1) x = x + K(kNdoColumnOffset) * w;
      if (row == reveal) {
        // Ends the text after the characters shown: 3 leaves the first three, 0 leaves none. The
        // value waits until the row is complete, when reveal has moved past it.
        W8(label + shown, 0);
      } else {
        text::screen_printf_b(c, r.font, col, kResultsValueFlags, value, x + w * K(kResultsValueX),
                              y, zero, r.sx, r.sy, zero);
      }
      text::screen_printf_b(c, r.font, col, kResultsLabelFlags, label, x, y, zero, r.sx, r.sy,
                            zero);
      irq_check(c);
    }
  }
}
