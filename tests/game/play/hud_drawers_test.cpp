/*
 * Runs the eight element drawers against layout records, constants and textures set up in guest
 * memory, and compares the exact quads they issue. SetUp fills that memory, slot() writes the
 * state elements 4 to 8 read, and draw() empties the recordings before calling one drawer. The
 * fakes answer texture size queries from a map and turn register and stack arguments into Quad and
 * printed entries, while movie attachments are only logged. Expected lists follow the order of the
 * calls, so a swapped layer fails. A constant patched by a test stays in force until that test
 * puts it back or ends.
 */
#include "game/play/hud_drawers.h"

#include <bit>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/play/hud_draw.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "game/play/session_timeline.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "tests/support/guest_test.h"

namespace {
namespace he = play::hud_elements;
namespace hs = play::hud_slot;
namespace mr = sys::media_record;

constexpr uint32_t kBlock = 0x80540000u, kSlot = 0x80530000u;
// Indices into the media table. SetUp gives only the first movie a rate, a frame count and a size;
// the second matters just for its record address.
constexpr uint32_t kMovie = 5, kMovieB = 6;

// Each element's textures: handle 0x100 n + 1..4 for tex_a..tex_d, of these sizes.
constexpr int32_t kW[4] = {64, 20, 18, 6}, kH[4] = {32, 10, 9, 5};
// For example tex(5, 3), the icon texture of element 5, is 0x504. No handle comes out as 0, the
// value that means no texture.
uint32_t tex(uint32_t n, uint32_t k) { return 0x100 * n + 1 + k; }
uint32_t media(uint32_t i) { return sys::kFrameAnimationTable + i * mr::kSize; }

// One recorded draw: screen position and size, texture, source rectangle and level. A negative sw
// means the source is read leftwards from su, which mirrors the picture.
struct Quad {
  int32_t x, y, w, h;
  uint32_t tex;
  int32_t su, sv, sw, sh;
  uint32_t level;
  bool operator==(const Quad&) const = default;
};
// Lets a failed comparison print readable quads. The switch back to decimal is needed because hex
// stays set on the stream.
std::ostream& operator<<(std::ostream& o, const Quad& q) {
  return o << "{" << q.x << "," << q.y << " " << q.w << "x" << q.h << " tex " << std::hex << q.tex
           << std::dec << " src " << q.su << "," << q.sv << " " << q.sw << "x" << q.sh << " level "
           << q.level << "}";
}
// A whole texture k of element n at (x, y), flipped the way of elements 1-4 on the right.
Quad whole(uint32_t n, uint32_t k, int32_t x, int32_t y, bool right) {
  // The mirrored form starts at the texture's right edge and runs back over its width: the 20 wide
  // tex_b gives su 20 and sw -20. The quad has the texture's own size.
  return {x, y, kW[k], kH[k], tex(n, k), right ? kW[k] : 0, 0, right ? -kW[k] : kW[k], kH[k], 255};
}

class HudDrawersTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(play::kHudElements, kBlock);
    for (uint32_t n = 1; n <= 8; ++n) {
      const uint32_t e = kBlock + n * he::kSize;
      for (uint32_t k = 0; k < 4; ++k) {
        put_u32(e + he::kTexA + 4 * k, tex(n, k));
        // The size map mirrors the layout, so every handle stored above is known to the texture
        // fake until a test erases it.
        sizes[tex(n, k)] = {kW[k], kH[k]};
      }
      put_u32(e + he::kDuration, 4);
      put_u32(e + he::kMovieA, kMovie);
      put_u32(e + he::kMovieB, kMovieB);
    }
    // Element 2 has room for 30 icons. A duration of 31 lets a count equal the duration and still
    // exceed that room.
    put_u32(kBlock + 2 * he::kSize + he::kDuration, 31);
    for (uint32_t i = 0; i < 4; ++i) put_u32(play::kHudMovieTextures + 4 * i, 0x300 + i);
    // Element 6 needs at least 1 here to draw its panel.
    put_u32(play::kConditionWord, 5);
    // Positions for elements 1 and 3 are in pixels, while those for elements 5 to 8 are fractions
    // of the view: a width of 0.0625 is 0.0625 x 640 = 40 pixels. Several entries serve more than
    // one element, so patching one can move others too.
    const std::pair<uint32_t, float> k[] = {
        {flow::kViewWidth, 640.0f},         {flow::kViewHeight, 480.0f},
        {play::kImgHudRest, 0.0f},          {play::kImgHudUnit, 1.0f},
        {play::kImgHudMargin, 2.0f},        {play::kImgHudLineStep, 1.0f},
        {play::kImgHud1Row, 300.0f},        {play::kImgHud1FrameRight, 630.0f},
        {play::kImgHud1CountLeft, 90.0f},   {play::kImgHud1CountRow, 310.0f},
        {play::kImgHud1CountRight, 540.0f}, {play::kImgHud1IconLeft, 100.0f},
        {play::kImgHud1StepLeft, 10.0f},    {play::kImgHud1IconRight, 600.0f},
        {play::kImgHud1StepRight, -10.0f},  {play::kImgHud1Slide, 0.5f},
        {play::kImgHud2RiseRate, 4.0f},     {play::kImgHudBoxWidth, 0.5f},
        {play::kImgHud2Rise, 8.0f},         {play::kImgHud3FrameRow, 350.0f},
        {play::kImgHud3IconLeft, 20.0f},    {play::kImgHud3FrameRight, 600.0f},
        {play::kImgHud3IconRight, 620.0f},  {play::kImgHud3IconRow, 400.0f},
        {play::kImgHud3Slide, 0.5f},        {play::kImgHud3RowStep, 6.0f},
        {play::kImgHud3ColumnEven, 24.0f},  {play::kImgHud3ColumnOdd, 30.0f},
        {play::kImgHudTextLeft, 2.0f},      {play::kImgHudTextRow, 0.5f},
        {play::kImgHud5FrameLeft, 0.1f},    {play::kImgHud5FrameRow, 0.5f},
        {play::kImgHud5FrameHeight, 0.1f},  {play::kImgHud5FrameRight, 0.8f},
        {play::kImgHud5IconRow, 0.75f},     {play::kImgHud5IconWidth, 0.05f},
        {play::kImgHud5IconHeight, 0.05f},  {play::kImgHud5IconStep, 0.0625f},
        {play::kImgHud5IconLeft, 0.25f},    {play::kImgHud5IconRight, 0.75f},
        {play::kImgHudBoxRow, 0.125f},      {play::kImgHudBoxHeight, 0.25f},
        {play::kImgHud7BarLeft, 0.125f},    {play::kImgHud7BarRight, 0.875f},
        {play::kImgHud7BarWidth, 0.0625f},  {play::kImgHud7BarHeight, 0.25f},
        {play::kImgHud7BarTop, 0.5f},       {play::kImgHud6BoxLeft, 0.0625f},
        {play::kImgHud6BoxRight, 0.5f},
    };
    for (auto [a, v] : k) put_f32(a, v);
    // The movie: 10 frames per unit of fire_time, 20 frames of 160 x 120.
    put_f32(media(kMovie) + mr::kFrameRate, 10.0f);
    put_u32(media(kMovie) + mr::kFrameCount, 20);
    put_u16(media(kMovie) + mr::kWidth, 160);
    put_u16(media(kMovie) + mr::kHeight, 120);
    // Icon slot table: pair s of frame f is (10 s + f, s).
    for (uint32_t f = 0; f < 20; ++f)
      for (uint32_t s = 0; s < 6; ++s) {
        // Both the frame and the icon show in the position, so icon 2 at frame 10 sits at (30, 2)
        // and a lookup in the wrong row or pair gives a different x.
        put_u32(play::kHudIconSlots + f * play::kHudIconSlotsSize + 8 * s, 10 * s + f);
        put_u32(play::kHudIconSlots + f * play::kHudIconSlotsSize + 8 * s + 4, s);
      }
    put_u32(kSlot + hs::kFlags, he::kFlagMovie);
  }
  // Writes what elements 4 to 8 read from the slot. The slot's number is not set, because the
  // tests call the drawers directly and skip the dispatch by number.
  void slot(int32_t countdown, uint32_t duration, float fire_time, uint8_t latched) {
    put_u32(kSlot + hs::kCountdown, uint32_t(countdown));
    put_u32(kSlot + hs::kDuration, duration);
    put_f32(kSlot + hs::kFireTime, fire_time);
    put_u8(kSlot + hs::kLatched, latched);
  }
  // Because the recordings are cleared here, they describe a single draw. Elements 1 to 3 take
  // count, cut to a byte, and t. Elements 4 to 8 take only kSlot and the player, so slot() has to
  // run first and count and t have no effect.
  void draw(uint32_t n, uint32_t count, uint32_t player, float t) {
    quads.clear();
    printed.clear();
    switch (n) {
      case 1:
        play::hud_draw_element_1(&c, uint8_t(count), player, t);
        break;
      case 2:
        play::hud_draw_element_2(&c, uint8_t(count), player, t);
        break;
      case 3:
        play::hud_draw_element_3(&c, uint8_t(count), player, t);
        break;
      case 4:
        play::hud_draw_element_4(&c, kSlot, player);
        break;
      case 5:
        play::hud_draw_element_5(&c, kSlot, player);
        break;
      case 6:
        play::hud_draw_element_6(&c, kSlot, player);
        break;
      case 7:
        play::hud_draw_element_7(&c, kSlot, player);
        break;
      case 8:
        play::hud_draw_element_8(&c, kSlot, player);
        break;
    }
  }
  std::map<uint32_t, std::pair<int32_t, int32_t>> sizes;  // textures the manager knows
  std::vector<Quad> quads;
  std::vector<std::pair<uint32_t, std::pair<float, float>>> printed;
  // The record is zeroed before the lookup, so a miss returns -1 and leaves a 0 x 0 texture. A
  // drawer that goes on after a miss therefore shows up as a quad with an empty source.
  Fake texinfo{draw2d::texture_handle_clear, [this](Ctx* k) {
                 const uint32_t rec = k->r[4];
                 for (uint32_t o = 0; o < 24; o += 4) W32(rec + o, 0);
                 auto it = sizes.find(k->r[3]);
                 if (it == sizes.end()) {
                   k->r[3] = uint32_t(-1);
                   return;
                 }
                 W32(rec + 4, uint32_t(it->second.first));
                 W32(rec + 8, uint32_t(it->second.second));
                 k->r[3] = 1;
               }};
  // The first eight integer arguments arrive in r3 to r10 and the rest on the stack: source height
  // at sp + 8, level at sp + 12, mode at sp + 16. The last two are bytes, so the upper bits of
  // their words are masked off.
  Fake quad{draw2d::quad2d_add_colour, [this](Ctx* k) {
              const uint32_t sp = k->r[1];
              EXPECT_EQ(R32(sp + 16) & 0xFF, 0u) << "mode";
              EXPECT_EQ(k->f[1][0], 0.0) << "angle";
              quads.push_back({int32_t(k->r[3]), int32_t(k->r[4]), int32_t(k->r[5]),
                               int32_t(k->r[6]), k->r[7], int32_t(k->r[8]), int32_t(k->r[9]),
                               int32_t(k->r[10]), int32_t(R32(sp + 8)), R32(sp + 12) & 0xFF});
            }};
  Fake print{text::screen_printf_c, [this](Ctx* k) {
               EXPECT_EQ(k->r[3], play::kHudFmtInt);
               printed.push_back({k->r[4], {float(k->f[1][0]), float(k->f[2][0])}});
             }};
  // No body is needed: the tests read the call count and the arguments, which are texture, media
  // record and frame.
  Fake attach{sys::texture_attach_movie_checked};
};

TEST_F(HudDrawersTest, PanelsByElementAndSide) {
  struct Rect {
    int32_t x, y, w, h;
  };
  const Rect left[9] = {{},
                        {11, 382, 72, 36},
                        {11, 376, 100, 50},
                        {11, 386, 128, 32},
                        {11, 376, 104, 52},
                        {11, 386, 128, 32},
                        {11, 366, 100, 50},
                        {11, 373, 100, 50},
                        {11, 371, 110, 55}};
  // Each right-hand x is the view width less 11 and the panel's width, as in 640 - 11 - 72 = 557
  // for element 1, so both sides keep the same gap to the edge.
  const int32_t right_x[9] = {0, 557, 529, 501, 525, 501, 529, 529, 519};
  for (uint32_t n = 1; n <= 8; ++n) {
    // Player 3 is here to show that the side depends on zero or not zero: any player but 0 is
    // drawn on the right.
    for (uint32_t player : {0u, 1u, 3u}) {
      SCOPED_TRACE("element " + std::to_string(n) + " player " + std::to_string(player));
      slot(2, 4, 1.0f, 0);
      draw(n, 2, player, 1.0f);
      ASSERT_FALSE(quads.empty());
      const Rect r = left[n];
      // A mirrored panel starts at texel 63, one less than its width, whereas the textures checked
      // through whole() start at the full width.
      const Quad want = player == 0
                            ? Quad{r.x, r.y, r.w, r.h, tex(n, 0), 0, 0, 64, 32, 255}
                            : Quad{right_x[n], r.y, r.w, r.h, tex(n, 0), 63, 0, -64, 32, 255};
      EXPECT_EQ(quads[0], want);
    }
    // A zero handle draws no panel; an unknown one only for elements 3 and 4 (zero-sized).
    SCOPED_TRACE("element " + std::to_string(n));
    put_u32(kBlock + n * he::kSize + he::kTexA, 0);
    draw(n, 2, 0, 1.0f);
    for (const Quad& q : quads) EXPECT_NE(q.tex, 0u);
    put_u32(kBlock + n * he::kSize + he::kTexA, 0x999);
    draw(n, 2, 0, 1.0f);
    size_t unknown = 0;
    for (const Quad& q : quads) unknown += q.tex == 0x999;
    EXPECT_EQ(unknown, n == 3 || n == 4 ? 1u : 0u);
    if (unknown) {
      EXPECT_EQ(quads[0],
                (Quad{left[n].x, left[n].y, left[n].w, left[n].h, 0x999, 0, 0, 0, 0, 255}));
    }
    // The handle has to come back, since the check after the loop looks for element 6's own panel
    // texture.
    put_u32(kBlock + n * he::kSize + he::kTexA, tex(n, 0));
  }
  // Element 6 shows its panel only while the setting word is 1 or more.
  put_u32(play::kConditionWord, 0);
  slot(2, 4, 1.0f, 0);
  draw(6, 0, 0, 0.0f);
  for (const Quad& q : quads) EXPECT_NE(q.tex, tex(6, 0));
  put_u32(play::kConditionWord, 1);
  draw(6, 0, 0, 0.0f);
  EXPECT_EQ(quads.at(0).tex, tex(6, 0));
}

TEST_F(HudDrawersTest, ElementOneShowsTheLastGroupAndItsNumber) {
  struct Case {
    uint32_t count, duration, icons;
    int32_t number;  // -1: none printed
  };
  // Only the last group of duration icons is shown, and the number counts the groups: 9 by 4 is 4
  // + 4 + 1, so one icon and a 3. An exact multiple shows a full group (8 by 4 gives four icons
  // and a 2), a single group prints no number, and a duration of 0 means no grouping at all.
  const Case cases[] = {{3, 4, 3, -1}, {4, 4, 4, -1},     {8, 4, 4, 2}, {9, 4, 1, 3},
                        {0, 4, 0, -1}, {255, 100, 55, 3}, {5, 0, 5, -1}};
  for (uint32_t player : {0u, 1u}) {
    const bool right = player != 0;
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.count) + "/" + std::to_string(k.duration) + " player " +
                   std::to_string(player));
      put_u32(kBlock + he::kSize + he::kDuration, k.duration);
      draw(1, k.count, player, 1.0f);
      // On the right the frame's width and the margin come off the constant, giving 608.
      const int32_t fx = right ? 630 - 20 - 2 : 0;
      std::vector<Quad> want = {quads.at(0), whole(1, 1, fx, 300, right)};
      // Right-hand icons start at 592 and step leftwards, while on both sides each icon also sits
      // one line step lower than the one before.
      const int32_t x0 = right ? 600 - 6 - 2 : 100, dx = right ? -10 : 10;
      for (uint32_t i = 0; i < k.icons; ++i)
        want.push_back(whole(1, 3, x0 + int32_t(i) * dx, 300 + int32_t(i), right));
      // tex_c goes on after the icons, at the same place as tex_b, so the icons lie between the
      // two.
      want.push_back(whole(1, 2, fx, 300, right));
      EXPECT_EQ(quads, want);
      if (k.number < 0) {
        EXPECT_TRUE(printed.empty());
      } else {
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].first, uint32_t(k.number));
        EXPECT_EQ(printed[0].second, (std::pair<float, float>{right ? 540.0f : 90.0f, 310.0f}));
      }
    }
  }
  // Early in the element the icons slide in: (0.5 - t) x margin x the step.
  put_u32(kBlock + he::kSize + he::kDuration, 4);
  // The first icon moves by 0.25 x 2 x 10 = 5, to 105 on the left, and by -5 from 592 to 587 on
  // the right. Its y moves by the line step in the same way, but 300.5 truncates to 300.
  draw(1, 1, 0, 0.25f);
  EXPECT_EQ(quads.at(2), whole(1, 3, 105, 300, false));
  draw(1, 1, 1, 0.25f);
  EXPECT_EQ(quads.at(2), whole(1, 3, 587, 300, true));
  // At t = 0.5 the slide is over: no slide is formed, not even one of 0 x an infinite margin.
  put_f32(play::kImgHudMargin, std::numeric_limits<float>::infinity());
  draw(1, 1, 0, 0.5f);
  EXPECT_EQ(quads.at(2), whole(1, 3, 100, 300, false));
  put_f32(play::kImgHudMargin, 2.0f);

  // Positions rounded to single at each step, then truncated.
  struct Rounding {
    const char* what;
    uint32_t player;
    float margin, frame_right, icon_right, step, line_step, slide, left, row, t;
    int32_t frame_x;
    std::vector<std::pair<int32_t, int32_t>> icons;
  };
  const Rounding rounding[] = {
      // 630.30597f - 20 - 0.306f is 609.99994 (610 when 20 + 0.306f is formed first); from
      // 600.30597f less 6 and the margin the same; the fifth step 5 x 1.4f is 7 in single
      // (6.9999999 in double).
      {"the frame and icon edges, the steps",
       0,
       0.306f,
       630.30597f,
       600.30597f,
       1.4f,
       1.4f,
       0.5f,
       100.0f,
       300.0f,
       1.0f,
       0,
       {{100, 300}, {101, 301}, {102, 302}, {104, 304}, {105, 305}, {107, 307}}},
      {"the frame and icon edges, the steps",
       1,
       0.306f,
       630.30597f,
       600.30597f,
       1.4f,
       1.4f,
       0.5f,
       100.0f,
       300.0f,
       1.0f,
       609,
       {{593, 300}, {592, 301}, {591, 302}, {589, 304}, {588, 305}, {586, 307}}},
      // A slide of (1.5 - 0.5) x margin: margin x 1.3f rounds in single to 1 - 2^-18, and
      // 100 + that ties to 101 (in double it stays under the tie: 100).
      {"the slide",
       0,
       std::bit_cast<float>(0x3F44EC1Eu),
       630.0f,
       600.0f,
       1.3f,
       1.3f,
       1.5f,
       100.0f,
       100.0f,
       0.5f,
       0,
       {{101, 101}}},
  };
  // A duration of 0 turns the grouping off. With 4, the six icons of the first two cases would
  // shrink to two and a number would be printed.
  put_u32(kBlock + he::kSize + he::kDuration, 0);
  for (const Rounding& k : rounding) {
    SCOPED_TRACE(std::string(k.what) + " player " + std::to_string(k.player));
    const bool right = k.player != 0;
    const std::pair<uint32_t, float> consts[] = {{play::kImgHudMargin, k.margin},
                                                 {play::kImgHud1FrameRight, k.frame_right},
                                                 {play::kImgHud1IconRight, k.icon_right},
                                                 {play::kImgHud1StepLeft, k.step},
                                                 {play::kImgHud1StepRight, -k.step},
                                                 {play::kImgHudLineStep, k.line_step},
                                                 {play::kImgHud1Slide, k.slide},
                                                 {play::kImgHud1IconLeft, k.left},
                                                 {play::kImgHud1Row, k.row}};
    for (auto [a, v] : consts) put_f32(a, v);
    draw(1, uint32_t(k.icons.size()), k.player, k.t);
    const int32_t y = int32_t(k.row);
    std::vector<Quad> want = {quads.at(0), whole(1, 1, k.frame_x, y, right)};
    for (auto [x, iy] : k.icons) want.push_back(whole(1, 3, x, iy, right));
    want.push_back(whole(1, 2, k.frame_x, y, right));
    EXPECT_EQ(quads, want);
  }
}

TEST_F(HudDrawersTest, ElementTwoDealsIconsIntoThreeColumns) {
  struct Case {
    uint32_t count;
    uint32_t per_column[3];
  };
  // Icons are dealt in turn, one to each column, so 7 gives 3, 2, 2. Each column holds ten, and
  // counts above 30 add nothing.
  const Case cases[] = {{7, {3, 2, 2}},
                        {3, {1, 1, 1}},
                        {2, {1, 1, 0}},
                        {0, {0, 0, 0}},
                        {29, {10, 10, 9}},
                        {30, {10, 10, 10}},
                        {200, {10, 10, 10}},
                        // A count equal to the duration (31) shows full columns, not 11, 10, 10.
                        {31, {10, 10, 10}}};
  for (uint32_t player : {0u, 1u}) {
    const bool right = player != 0;
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.count) + " player " + std::to_string(player));
      draw(2, k.count, player, 1.0f);
      // The right-hand frame lands at 617. Columns are 11 apart and run inwards from either side:
      // 5, 16, 27 on the left and 602, 591, 580 on the right. Each column also starts one pixel
      // lower than the one before it.
      const int32_t fx = right ? 639 - 20 - 2 : 8;
      std::vector<Quad> want = {quads.at(0), whole(2, 1, fx, 253, right)};
      for (int32_t col = 0; col < 3; ++col) {
        const int32_t x = right ? 604 - 11 * col - 2 : 3 + 11 * col + 2;
        for (uint32_t j = 0; j < k.per_column[col]; ++j)
          want.push_back(whole(2, 3, x, 260 + col + 10 * int32_t(j), right));
      }
      want.push_back(whole(2, 2, fx, 253, right));
      EXPECT_EQ(quads, want);
    }
  }
  // The column that gets the next icon rises while t < 0.5: by (int)(8 - 4 t).
  draw(2, 7, 0, 0.25f);
  // Index 5 is the first icon of the second column, after the panel, the frame and the three icons
  // of the first. Seven icons leave the second column next in turn (7 mod 3 is 1), and the rise is
  // 8 - 4 x 0.25 = 7.
  EXPECT_EQ(quads.at(2 + 3), whole(2, 3, 16, 261 - 7, false));
  // From t = 0.5 on it stays down.
  draw(2, 7, 0, 0.5f);
  // The rise ends with a jump, not at zero: the formula would still give 8 - 2 = 6 at this time,
  // but it no longer applies.
  EXPECT_EQ(quads.at(2 + 3), whole(2, 3, 16, 261, false));
  // At a rate of 10 and t = 0.3f the rise is 8 - single(10 x 0.3f) = 5 (4.9999999 in double).
  put_f32(play::kImgHud2RiseRate, 10.0f);
  draw(2, 7, 0, 0.3f);
  EXPECT_EQ(quads.at(2 + 3), whole(2, 3, 16, 261 - 5, false));
}

TEST_F(HudDrawersTest, ElementThreeFillsATwoByFourGrid) {
  struct Case {
    uint32_t count, player;
    std::vector<std::pair<int32_t, int32_t>> icons;
  };
  // The icons form two columns that are built upwards in steps of 6, the second column one pixel
  // further in. Four icons start at 388 and eight at 400, so both stacks end at 382. An odd count
  // has its own offset, so three start at 380, and anything above 8 is drawn as 8.
  const Case cases[] = {
      {3, 0, {{20, 380}, {20, 374}, {21, 380}}},
      {4, 0, {{20, 388}, {20, 382}, {21, 388}, {21, 382}}},
      {4, 1, {{620, 388}, {620, 382}, {619, 388}, {619, 382}}},
      {0, 0, {}},
      {8,
       0,
       {{20, 400}, {20, 394}, {20, 388}, {20, 382}, {21, 400}, {21, 394}, {21, 388}, {21, 382}}},
      {13,
       0,
       {{20, 400}, {20, 394}, {20, 388}, {20, 382}, {21, 400}, {21, 394}, {21, 388}, {21, 382}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.count) + " player " + std::to_string(k.player));
    const bool right = k.player != 0;
    draw(3, k.count, k.player, 1.0f);
    // Unlike elements 1 and 2, this one uses its right-hand constants as they are, with neither a
    // width nor the margin taken off.
    const int32_t fx = right ? 600 : 8;
    std::vector<Quad> want = {quads.at(0), whole(3, 1, fx, 350, right)};
    for (auto [x, y] : k.icons) want.push_back(whole(3, 3, x, y, right));
    want.push_back(whole(3, 2, fx, 350, right));
    EXPECT_EQ(quads, want);
  }
  // Sliding in: y += 6 x (2 x (0.5 - t) x 0.5).
  draw(3, 4, 0, 0.0f);
  // At t = 0 the slide is 6 x (2 x 0.5 x 0.5) = 3, which takes 388 to 391. The factors 2 and 0.5
  // are the text column and text row constants, which this element uses as multipliers, hence the
  // patches to them below.
  EXPECT_EQ(quads.at(2), whole(3, 3, 20, 391, false));
  // At t = 0.5 the slide is over: no slide is formed, not even one of 0 x an infinite factor.
  put_f32(play::kImgHudTextLeft, std::numeric_limits<float>::infinity());
  draw(3, 4, 0, 0.5f);
  EXPECT_EQ(quads.at(2), whole(3, 3, 20, 388, false));
  // At t = 0x3E92E0E1 the slide 6 x ((2.3f x (0.5 - t)) x 1.7f) is 4.9999847 in single, and
  // 400 plus that is the tie below 405, which rounds to 405; another grouping of the product,
  // or the sum in double, stays under it (404).
  put_f32(play::kImgHudTextLeft, 2.3f);
  put_f32(play::kImgHudTextRow, 1.7f);
  draw(3, 8, 0, std::bit_cast<float>(0x3E92E0E1u));
  // The whole stack follows the rounded first row: each later icon is 6 above 405, so a first row
  // of 404 would shift all eight.
  std::vector<Quad> want = {quads.at(0), whole(3, 1, 8, 350, false)};
  for (int32_t x : {20, 21})
    for (int32_t y : {405, 399, 393, 387}) want.push_back(whole(3, 3, x, y, false));
  want.push_back(whole(3, 2, 8, 350, false));
  EXPECT_EQ(quads, want);
}

TEST_F(HudDrawersTest, ElementFourPlaysItsMovieWithIconsPerFrame) {
  struct Case {
    std::string name;
    uint8_t latched;
    float fire_time;
    int32_t countdown;
    uint32_t frame;
    bool attached, latched_after;
  };
  // The frame is fire_time x 10, truncated, against a movie of 20 frames. So 1.95 gives 19, the
  // last one, while 2.5 gives 25, which clears the latch but still attaches frame 0. A computed
  // frame of 0 in a running movie is shown as 1.
  const Case cases[] = {
      {"not latched: frame 0, nothing attached", 0, 1.0f, 3, 0, false, false},
      {"frame 0 shows as 1", 1, 0.05f, 3, 1, true, true},
      {"frame 10", 1, 1.0f, 9, 10, true, true},
      {"10 x 0.7f rounds to 7 in single (6.9999999 exactly)", 1, 0.7f, 3, 7, true, true},
      {"the last frame", 1, 1.95f, 6, 19, true, true},
      {"past the end: unlatched at frame 0", 1, 2.5f, 2, 0, true, false},
      {"no icons", 1, 1.0f, 0, 10, true, true},
      {"a negative countdown draws none", 1, 1.0f, -3, 10, true, true},
  };
  for (uint32_t player : {0u, 1u}) {
    const bool right = player != 0;
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name + " player " + std::to_string(player));
      slot(k.countdown, 4, k.fire_time, k.latched);
      const size_t before = attach.count();
      draw(4, 0, player, 0.0f);
      EXPECT_EQ(R8(kSlot + hs::kLatched), k.latched_after ? 1u : 0u);
      // A latched slot attaches both movies with the same frame number, worked out from the first
      // movie's rate. Each player has a separate pair of textures: 0x300 and 0x301, or 0x302 and
      // 0x303.
      ASSERT_EQ(attach.count() - before, k.attached ? 2u : 0u);
      if (k.attached) {
        const FakeCall& a = attach.call(before);
        const FakeCall& b = attach.call(before + 1);
        EXPECT_EQ(a.arg(0), 0x300 + 2 * player);
        EXPECT_EQ(a.arg(1), media(kMovie));
        EXPECT_EQ(a.arg(2), k.frame);
        EXPECT_EQ(b.arg(0), 0x301 + 2 * player);
        EXPECT_EQ(b.arg(1), media(kMovieB));
        EXPECT_EQ(b.arg(2), k.frame);
      }
      const int32_t mx = right ? 548 : 8;
      std::vector<Quad> want = {quads.at(0),
                                {mx, 300, 83, 83, 0x300 + 2 * player, 0, 0, 83, 83, 255}};
      // At most six icons fit the table row of a frame. A countdown of 0 or less passes no index
      // through the loop below, so none is expected.
      const int32_t n = k.countdown < 6 ? k.countdown : 6;
      // This is the order the icons are layered in, not their order in the table. Indices at or
      // past the count are skipped, so a countdown of 3 draws 1, 0, 2.
      for (int32_t s : {1, 0, 2, 5, 3, 4}) {
        if (s >= n) continue;
        const int32_t dx = 10 * s + int32_t(k.frame), dy = s;
        // The table offset is measured from the left edge of the movie square on one side and
        // mirrored on the other: 591 is 548 + 83 - 40, the x at which a 40 wide icon touches the
        // square's right edge.
        const int32_t x = right ? 591 - dx - 2 : dx + 8 + 2;
        want.push_back(
            {x, dy + 300, 40, 21, tex(4, 3), right ? 40 : 0, 0, right ? -40 : 40, 21, 255});
      }
      // The second movie covers the same square after the icons, so they are enclosed between the
      // two pictures.
      want.push_back({mx, 300, 83, 83, 0x301 + 2 * player, 0, 0, 83, 83, 255});
      EXPECT_EQ(quads, want);
    }
  }
}

TEST_F(HudDrawersTest, ElementFiveStacksIconsByTheView) {
  struct Case {
    uint32_t countdown, player;
    size_t icons;
  };
  // A countdown far beyond the screen stops once the icons leave the top of the view.
  const Case cases[] = {{3, 0, 3}, {3, 1, 3}, {0, 0, 0}, {1000, 0, 13}, {0xFFFFFFFFu, 1, 13}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.countdown) + " player " + std::to_string(k.player));
    const bool right = k.player != 0;
    slot(int32_t(k.countdown), 4, 0.0f, 0);
    draw(5, 0, k.player, 0.0f);
    // The frame is at 0.1 x 640 + 2 = 66 or 0.8 x 640 - 2 = 510, and only its source is mirrored
    // on the right. The mirrored source starts at 0, not at the texture's far edge.
    std::vector<Quad> want = {
        quads.at(0), {right ? 510 : 66, 240, 320, 48, tex(5, 1), 0, 0, right ? -20 : 20, 10, 255}};
    for (size_t i = 0; i < k.icons; ++i)
      want.push_back({right ? 478 : 162, 360 - 30 * int32_t(i), 32, 24, tex(5, 3), 0, 0,
                      right ? -6 : 6, 5, 255});
    EXPECT_EQ(quads, want);
  }
  // Icons 30 high: the stack stops at the icon whose bottom is the view's top edge (the 14th, at
  // y = -30); a stack that does not climb is drawn whole wherever it is.
  put_f32(play::kImgHud5IconHeight, 0.0625f);
  struct Edge {
    const char* what;
    float row, step;
    uint32_t countdown;
    size_t icons;
    int32_t last_y;
  };
  // With a step of 0 the y never changes, so the cut-off at the top cannot end the stack. The
  // countdown alone does, and all three icons land on -30.
  const Edge edges[] = {{"the top edge", 0.75f, 0.0625f, 1000, 13, 0},
                        {"no climb, above the top", -0.0625f, 0.0f, 3, 3, -30}};
  for (const Edge& k : edges) {
    SCOPED_TRACE(k.what);
    put_f32(play::kImgHud5IconRow, k.row);
    put_f32(play::kImgHud5IconStep, k.step);
    slot(int32_t(k.countdown), 4, 0.0f, 0);
    draw(5, 0, 0, 0.0f);
    ASSERT_EQ(quads.size(), 2 + k.icons);
    EXPECT_EQ(quads.back().y, k.last_y);
    EXPECT_EQ(quads.back().h, 30);
  }
  put_f32(play::kImgHud5IconHeight, 0.05f);
  // Zero or unknown icon textures draw no icons; a zero frame texture no frame.
  slot(3, 4, 0.0f, 0);
  // Erasing the size makes the handle unknown while the layout still names it, which leaves the
  // panel and the frame.
  sizes.erase(tex(5, 3));
  draw(5, 0, 0, 0.0f);
  EXPECT_EQ(quads.size(), 2u);
  put_u32(kBlock + 5 * he::kSize + he::kTexB, 0);
  draw(5, 0, 0, 0.0f);
  EXPECT_EQ(quads.size(), 1u);
}

TEST_F(HudDrawersTest, GaugesFillUpwardWithTheCountdown) {
  struct Case {
    int32_t countdown;
    uint32_t duration;
    int32_t fill, v, sh;  // height of a 120 bar, source v and height of a 5-texel texture
    int32_t v8, sh8;      // source v and height of element 8's 10-texel frame
  };
  // The filled share is countdown / duration, and the source is cut to match. For 3 of 4 the bar
  // is 0.75 x 120 = 90, the source starts at 0.25 x 5 = 1.25 and is 3.75 high. Each is truncated
  // by itself to 1 and 3, so the two need not add up to 5. A duration of 0 counts as empty and is
  // not divided by.
  const Case cases[] = {
      {3, 4, 90, 1, 3, 2, 7},
      {4, 4, 120, 0, 5, 0, 10},
      {0, 4, 0, 5, 0, 10, 0},
      {1, 0, 0, 5, 0, 10, 0},
      // 7 / 10 is 0.7f: 0.7f x 120 is 84 and 0.7f x 10 is 7 in single (83.99999 and 6.9999999)
      {7, 10, 84, 1, 3, 3, 7},
      // 1 - 0.3f is 0.7f: the frame's source v is single(0.7f x 10) = 7 (6.9999999 exactly)
      {3, 10, 36, 3, 1, 7, 3},
  };
  for (uint32_t player : {0u, 1u}) {
    const bool right = player != 0;
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.countdown) + "/" + std::to_string(k.duration) + " player " +
                   std::to_string(player));
      slot(k.countdown, k.duration, 0.0f, 0);
      // Element 6: box (42 | 318, 240, 320 x 120): frame, gauge, overlay at 143.
      draw(6, 0, player, 0.0f);
      // The left box is at 0.0625 x 640 + 2 and the right one at 0.5 x 640 - 2.
      const int32_t x6 = right ? 318 : 42;
      // The gauge hangs from its bottom edge at 240 + 120 = 360, so a smaller fill moves its top
      // down. An empty gauge is still issued, with height 0. None of these three is mirrored on
      // the right.
      EXPECT_EQ(quads,
                (std::vector<Quad>{quads.at(0),
                                   {x6, 240, 320, 120, tex(6, 1), 0, 0, 20, 10, 255},
                                   {x6, 360 - k.fill, 320, k.fill, tex(6, 3), 0, k.v, 6, k.sh, 255},
                                   {x6, 240, 320, 120, tex(6, 2), 0, 0, 18, 9, 143}}));
      // Element 7 (not latched): movie texture in the box, overlay, gauge in its own bar.
      draw(7, 0, player, 0.0f);
      // Element 7 keeps its gauge in a bar apart from the box: x is 0.125 x 640 + 2 or 0.875 x 640
      // - 2, and the bottom is again 360. Its movie texture is drawn even though the slot is not
      // latched.
      const int32_t x7 = right ? 478 : 8, bx = right ? 558 : 82;
      EXPECT_EQ(quads, (std::vector<Quad>{
                           quads.at(0),
                           {x7, 60, 320, 120, 0x300 + 2 * player, 0, 0, 160, 120, 255},
                           {x7, 60, 320, 120, tex(7, 2), 0, 0, right ? -18 : 18, 9, 255},
                           {bx, 360 - k.fill, 40, k.fill, tex(7, 3), 0, k.v, 6, k.sh, 255}}));
      // Element 8: frame, gauge with the frame's source size, overlay.
      draw(8, 0, player, 0.0f);
      // The gauge shares the frame's box here, so its bottom is 60 + 120 = 180. Its source comes
      // from the size of tex_b, 20 x 10, although the texture drawn is tex_d. With no latch there
      // is no movie quad.
      EXPECT_EQ(quads, (std::vector<Quad>{
                           quads.at(0),
                           {x7, 60, 320, 120, tex(8, 1), 0, 0, 20, 10, 255},
                           {x7, 180 - k.fill, 320, k.fill, tex(8, 3), 0, k.v8, 20, k.sh8, 255},
                           {x7, 60, 320, 120, tex(8, 2), 0, 0, 18, 9, 143}}));
    }
  }
}

// Layout constants whose products with the 640 x 480 view are whole in single and just under
// it in double (0.7f x 640 is 447.999992): every position and size is truncated from the
// single-precision product.
TEST_F(HudDrawersTest, ViewProductsAreRoundedToSingleBeforeTruncation) {
  // The text row also places element 6's box, and the box row, width and height are shared between
  // elements 6, 7 and 8, so one entry here can show up in several lists below.
  const std::pair<uint32_t, float> k[] = {
      {play::kImgHudTextRow, 0.45f},       {play::kImgHudBoxRow, 0.175f},
      {play::kImgHudBoxWidth, 0.7f},       {play::kImgHudBoxHeight, 0.225f},
      {play::kImgHud6BoxLeft, 0.175f},     {play::kImgHud6BoxRight, 0.825f},
      {play::kImgHud5IconRight, 0.9f},     {play::kImgHud5FrameRight, 0.775f},
      {play::kImgHud5FrameLeft, 0.325f},   {play::kImgHud5FrameRow, 0.35f},
      {play::kImgHud5FrameHeight, 0.325f}, {play::kImgHud5IconWidth, 0.35f},
      {play::kImgHud5IconHeight, 0.475f},  {play::kImgHud5IconLeft, 0.45f},
      {play::kImgHud7BarRight, 0.95f},     {play::kImgHud7BarLeft, 0.225f},
      {play::kImgHud7BarTop, 0.575f},      {play::kImgHud7BarHeight, 0.65f},
      {play::kImgHud7BarWidth, 0.525f},
  };
  for (auto [a, v] : k) put_f32(a, v);
  for (uint32_t player : {0u, 1u}) {
    SCOPED_TRACE("player " + std::to_string(player));
    const bool right = player != 0;
    const uint32_t mt = 0x300 + 2 * player;
    // A full gauge (countdown = duration) and a running movie at frame 10.
    slot(4, 4, 1.0f, 1);
    // Element 5: frame at 0.775 x 640 - 2 | 2 + 0.325 x 640, row 0.35 x 480, 0.7 x 640 wide and
    // 0.325 x 480 high; icons at 0.9 x 640 - 2 | 0.45 x 640 + 2, 0.35 x 640 by 0.475 x 480.
    draw(5, 0, player, 0.0f);
    // 0.775 x 640 is 496 and less the margin 494. A product left just under 496 would truncate to
    // 493, so one wrong rounding fails the comparison.
    std::vector<Quad> want = {
        quads.at(0),
        {right ? 494 : 210, 168, 448, 156, tex(5, 1), 0, 0, right ? -20 : 20, 10, 255}};
    // The row and the step keep their SetUp values, so the icons still climb 30 from 360 although
    // each is now 228 high.
    for (int32_t i = 0; i < 4; ++i)
      want.push_back(
          {right ? 574 : 290, 360 - 30 * i, 224, 228, tex(5, 3), 0, 0, right ? -6 : 6, 5, 255});
    EXPECT_EQ(quads, want);
    // Element 6: the box at 0.825 x 640 - 2 | 2 + 0.175 x 640, row 0.45 x 480, 0.7 x 640 by
    // 0.225 x 480.
    draw(6, 0, player, 0.0f);
    const int32_t x6 = right ? 526 : 114;
    EXPECT_EQ(quads, (std::vector<Quad>{quads.at(0),
                                        {x6, 216, 448, 108, tex(6, 1), 0, 0, 20, 10, 255},
                                        {x6, 216, 448, 108, tex(6, 3), 0, 0, 6, 5, 255},
                                        {x6, 216, 448, 108, tex(6, 2), 0, 0, 18, 9, 143}}));
    // Element 7: the box at 0.9 x 640 - 2 | 8, row 0.175 x 480; the bar at 0.95 x 640 - 2 |
    // 2 + 0.225 x 640, top 0.575 x 480, 0.525 x 640 by 0.65 x 480.
    draw(7, 0, player, 0.0f);
    const int32_t x7 = right ? 574 : 8;
    // A full gauge uses the whole bar and the whole 6 x 5 source, so its y is the bar's top, 276.
    EXPECT_EQ(quads,
              (std::vector<Quad>{quads.at(0),
                                 {x7, 84, 448, 108, mt, 0, 0, 160, 120, 255},
                                 {x7, 84, 448, 108, tex(7, 2), 0, 0, right ? -18 : 18, 9, 255},
                                 {right ? 606 : 146, 276, 336, 312, tex(7, 3), 0, 0, 6, 5, 255}}));
    // Element 8: the movie above the box, 0.7 x 480 high.
    draw(8, 0, player, 0.0f);
    // The movie's height is the box width fraction times the view height, 0.7 x 480 = 336, which
    // keeps 448 x 336 in the view's 4:3 shape. Its bottom rests on the box's top at 84, so y is
    // negative.
    EXPECT_EQ(quads, (std::vector<Quad>{quads.at(0),
                                        {x7, 84 - 336, 448, 336, mt, 0, 0, 160, 120, 255},
                                        {x7, 84, 448, 108, tex(8, 1), 0, 0, 20, 10, 255},
                                        {x7, 84, 448, 108, tex(8, 3), 0, 0, 20, 10, 255},
                                        {x7, 84, 448, 108, tex(8, 2), 0, 0, 18, 9, 143}}));
  }
}

TEST_F(HudDrawersTest, MoviesOfElementsSevenAndEight) {
  struct Case {
    std::string name;
    uint32_t flags;
    uint8_t latched;
    float fire_time;
    bool attached7, drawn8;
    uint32_t frame7, frame8;
    bool latched_after;
  };
  // At 2.0 the frame is 20, equal to the frame count, so the movie is over: both elements clear
  // the latch, element 7 still attaches frame 0 and element 8 draws no movie. Without the movie
  // flag neither one touches the latch.
  const Case cases[] = {
      {"running", he::kFlagMovie, 1, 1.0f, true, true, 10, 10, true},
      {"first frame: 1 for element 7, 0 for element 8", he::kFlagMovie, 1, 0.0f, true, true, 1, 0,
       true},
      {"at the end: unlatched", he::kFlagMovie, 1, 2.0f, true, false, 0, 0, false},
      {"not latched", he::kFlagMovie, 0, 1.0f, false, false, 0, 0, false},
      {"no movie flag", 0x4, 1, 1.0f, false, false, 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(kSlot + hs::kFlags, k.flags);
    slot(2, 4, k.fire_time, k.latched);
    size_t before = attach.count();
    draw(7, 0, 1, 0.0f);
    EXPECT_EQ(R8(kSlot + hs::kLatched), k.latched_after ? 1u : 0u);
    ASSERT_EQ(attach.count() - before, k.attached7 ? 1u : 0u);
    if (k.attached7) {
      EXPECT_EQ(attach.calls().back().arg(0), 0x302u);
      EXPECT_EQ(attach.calls().back().arg(1), media(kMovie));
      EXPECT_EQ(attach.calls().back().arg(2), k.frame7);
    }
    EXPECT_EQ(quads.at(1).tex, 0x302u) << "element 7 draws its movie texture in any case";
    // The draw of element 7 may have cleared the latch, as in the case at the end of the movie, so
    // element 8 needs it set again to start from the same state.
    put_u8(kSlot + hs::kLatched, k.latched);
    before = attach.count();
    draw(8, 0, 0, 0.0f);
    EXPECT_EQ(R8(kSlot + hs::kLatched), k.latched_after ? 1u : 0u);
    ASSERT_EQ(attach.count() - before, k.drawn8 ? 1u : 0u);
    if (k.drawn8) {
      EXPECT_EQ(attach.calls().back().arg(2), k.frame8);
      // Above the box: y = 60 - 240, the box's width, source the movie's frame size.
      EXPECT_EQ(quads.at(1), (Quad{8, 60 - 240, 320, 240, 0x300, 0, 0, 160, 120, 255}));
    } else {
      // Without the movie quad the frame moves up to second place, right after the panel.
      EXPECT_EQ(quads.at(1).tex, tex(8, 1));
    }
  }
  // Element 7 without a first movie draws no movie quad.
  put_u32(kBlock + 7 * he::kSize + he::kMovieA, uint32_t(-1));
  // The last case left other flags in the slot. With the movie flag and the latch both on, only
  // the missing index can explain why nothing is attached.
  put_u32(kSlot + hs::kFlags, he::kFlagMovie);
  slot(2, 4, 1.0f, 1);
  const size_t before = attach.count();
  draw(7, 0, 0, 0.0f);
  EXPECT_EQ(attach.count(), before);
  // The overlay follows the panel directly: the movie texture that element 7 otherwise draws in
  // any state is left out as well.
  EXPECT_EQ(quads.at(1).tex, tex(7, 2));
}
}  // namespace
