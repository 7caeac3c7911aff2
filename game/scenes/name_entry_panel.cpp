// The name-entry panel: a grid of letter cells on the panel picture, lit where a player points,
// and the players' shots on it that type, erase and end the name.
#include <algorithm>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/scenes/name_entry_pieces.h"
#include "game/scenes/ranking_names.h"
#include "game/scenes/ranking_scene.h"
#include "game/sound/sound_facade.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"

using namespace scenes;

namespace {
namespace ar = video::aim_record;

// The scene's pictures, by index in ranking_textures: the panel, the erase and end keys and the
// strip of ten digit cells that counts the characters still free.
constexpr uint32_t kPanelPicture = 0, kErasePicture = 1, kEndPicture = 2, kStripPicture = 3;

// The grid: 8 columns of 4 rows of 40-pixel cells, centred across the panel, its top 48 pixels
// below the panel's top edge. The last two cells are the erase and end keys.
constexpr int32_t kCols = 8, kRows = 4, kCell = 40, kGridTop = 48;
constexpr char kCells[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.-!?{|";
static_assert(sizeof(kCells) - 1 == kCols * kRows);
constexpr char kEraseKey = '{', kEndKey = '|';

// Lit cells are white, the others grey at half alpha (the grey in all four colour bytes).
constexpr uint32_t kLitGrey = 0xFF, kUnlitGrey = 0x80;
constexpr uint32_t kFont = 4, kLit = 0xFFFFFFFFu, kUnlit = kUnlitGrey * 0x01010101u;
constexpr uint32_t kCellFlags = 0x15;
// The cursor brightens the panel under the cell: additive, white.
constexpr uint32_t kCursorColour = 0xFFFFFFFFu, kAdditive = 1;
// The count of free characters: one digit, centred, white, blended, integer path.
constexpr uint32_t kCountDigits = 1, kCountCentred = 1, kCountPath = 0, kBlend = 0;
constexpr uint32_t kNameMax = kRankingNameSize - 1;

uint32_t picture(uint32_t i) { return R32(kRankingTextures + 4 * i); }
// The texture manager's size queries: 0x80037D50 answers the width, 0x80037DEC the height.
int32_t width_of(Ctx* c, uint32_t h) { return int32_t(draw2d::texture_height(c, int32_t(h))); }
int32_t height_of(Ctx* c, uint32_t h) { return int32_t(draw2d::texture_width(c, int32_t(h))); }

// A whole picture at grey level `grey` (kLitGrey or kUnlitGrey).
void picture_quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t handle,
                  uint32_t grey) {
  const int32_t sw = width_of(c, handle), sh = height_of(c, handle);
  draw2d::quad2d_add_grey(c, x, y, w, h, handle, 0, 0, sw, sh, 0.0f, grey);
}

bool takes_part(uint32_t e) {
  return e == R8(kRankingCurPlayer) ||
         R8(play::kPlayerTable + play::player_record::kPartnerMode) == 1;
}

struct Grid {
  int32_t x, y;
  // The cell under a screen point, -1 off the grid.
  int32_t cell_at(int32_t px, int32_t py) const {
    if (px < x || py < y) return -1;
    const int32_t col = (px - x) / kCell, row = (py - y) / kCell;
    return col < kCols && row < kRows ? row * kCols + col : -1;
  }
  int32_t cell_x(int32_t i) const { return x + kCell * (i % kCols); }
  int32_t cell_y(int32_t i) const { return y + kCell * (i / kCols); }
};

// The cell the player points at, -1 when the player takes no part or points off the grid.
int32_t pointed(const Grid& g, uint32_t e) {
  if (!takes_part(e)) return -1;
  return g.cell_at(RS32(video::aim(e) + ar::kX), RS32(video::aim(e) + ar::kY));
}

// A shot on cell i by player e: a letter is appended while the name has room, the erase key
// takes the last one back, the end key hands the name to the commit. The cue plays only when
// the shot did something.
void shoot(Ctx* c, uint32_t e, int32_t i) {
  const char ch = kCells[i];
  const uint32_t len = std::min<uint32_t>(R8(kRankingNameLen), kNameMax);
  uint32_t cue;
  if (ch == kEndKey) {
    ranking_name_commit(c, video::aim(e), ar::kSize * e);
    cue = kImgNameEntryEndCue;
  } else if (ch == kEraseKey) {
    if (len == 0) return;
    W8(kRankingName + len - 1, 0);
    W8(kRankingNameLen, len - 1);
    cue = kImgNameEntryEraseCue;
  } else {
    if (len >= kNameMax) return;
    W8(kRankingName + len, uint8_t(ch));
    W8(kRankingName + len + 1, 0);
    W8(kRankingNameLen, len + 1);
    W8(kRankingNameValid, 1);
    cue = kImgNameEntryLetterCue;
  }
  sound::sound_play_cue(c, kRankingBank, cue);
}
}  // namespace

GUEST_FN(8002A06C, 2160, scenes::name_entry_panel_draw) {
  const bool input = int8_t(c->r[3]) == 1;
  const float offset = float(c->f[1][0]);
  // The panel: its picture at full size, centred across the view, its top at the offset.
  const uint32_t panel = picture(kPanelPicture);
  const int32_t pw = width_of(c, panel), ph = height_of(c, panel);
  const int32_t px = (fctiwz(c, RF32(flow::kViewWidth)) - pw) / 2;
  const int32_t py = fctiwz(c, offset);
  picture_quad(c, px, py, pw, ph, panel, kLitGrey);
  const Grid g{px + (pw - kCols * kCell) / 2, py + kGridTop};

  // Under the grid, the count of characters the name still has room for.
  if (const uint32_t strip = picture(kStripPicture)) {
    const uint32_t len = std::min<uint32_t>(R8(kRankingNameLen), kNameMax);
    const float zero = K(draw2d::kImgDraw2dZ);  // digit sizes from the strip
    draw2d::quad2d_add_composite(c, int32_t(kNameMax - len), int32_t(strip), kCountDigits,
                                 kCountCentred, kLit, kBlend, kCountPath,
                                 float(g.x + kCols * kCell / 2),
                                 float(g.y + kRows * kCell + kCell / 2), zero, zero);
  }

  // The cells: lit where a player taking part points while the panel takes input.
  const int32_t at[2] = {input ? pointed(g, 0) : -1, input ? pointed(g, 1) : -1};
  for (int32_t i = 0; i < kCols * kRows; ++i) {
    const bool lit = i == at[0] || i == at[1];
    const char ch = kCells[i];
    if (ch == kEraseKey || ch == kEndKey) {
      picture_quad(c, g.cell_x(i), g.cell_y(i), kCell, kCell,
                   picture(ch == kEraseKey ? kErasePicture : kEndPicture),
                   lit ? kLitGrey : kUnlitGrey);
    } else {
      text::screen_printf(c, kFont, lit ? kLit : kUnlit, kCellFlags, kImgNameEntryCellFormat,
                          float(g.cell_x(i) + kCell / 2), float(g.cell_y(i) + kCell / 2), 1.0f,
                          0.0f, uint32_t(uint8_t(ch)));
    }
    irq_check(c);
  }

  // A cursor on each pointed cell: the panel's own texels under it, added once more.
  for (int32_t i : at) {
    if (i < 0) continue;
    GuestFrame fr(c, 16);
    W32(fr.at(0), uint32_t(kCell));
    W32(fr.at(4), kCursorColour);
    W32(fr.at(8), kAdditive);
    draw2d::quad2d_add(c, g.cell_x(i), g.cell_y(i), kCell, kCell, int32_t(panel), g.cell_x(i) - px,
                       g.cell_y(i) - py, kCell, 0.0f);
  }

  if (!input) return;
  // The shots, player 0 first; none once the name is committed (the scene's no-shots byte).
  for (uint32_t e = 0; e < 2; ++e) {
    if (R8(kNameEntryNoShots) != 0) break;
    if (at[e] < 0 || RS32(video::aim(e) + ar::kTrigger) != 1) continue;
    shoot(c, e, at[e]);
  }
}
