/*
 * Drives hud_element_draw with a slot address, a player and a nine-word table in guest memory, and
 * checks where control ends up. Fakes stand in for the eight drawers, the font call and the
 * printer, so a test sees only which target was chosen and with what arguments. SetUp fills the
 * table, the layout pointer and the text constants, and show() must write the slot before a draw
 * reads it. Fake counts run on through a test, and printed lines pile up until the test clears
 * them.
 */
#include "game/play/hud_draw.h"

#include <string>
#include <vector>

#include "formats/game/image_tables.h"
#include "game/flow/view_setup.h"
#include "game/play/hud_drawers.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "game/text/screen_text.h"
#include "tests/support/guest_test.h"

namespace {
namespace he = play::hud_elements;
namespace hs = play::hud_slot;

constexpr uint32_t kBlock = 0x80540000u, kSlot = 0x80530000u, kOther = 0x80500100u;
// The bound is part of the reference type, so a table of any other length does not compile.
constexpr const uint32_t (&kBranches)[9] = image_tables::kHudDrawBranches;

struct Line {
  uint32_t format, arg;
  float x, y;
  bool operator==(const Line&) const = default;
};

class HudDrawTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t n = 0; n < 9; ++n) put_u32(play::kHudDrawTable + 4 * n, kBranches[n]);
    put_u32(play::kHudElements, kBlock);
    // With the 640 x 480 view these put player 0's text at 24 and the other players' at 640 - 100
    // = 540, the middle line at 0.5 x 480 = 240 and its neighbours 12 away.
    put_f32(play::kImgHudTextLeft, 24.0f);
    put_f32(play::kImgHudTextMargin, 100.0f);
    put_f32(play::kImgHudTextRow, 0.5f);
    put_f32(play::kImgHudLineStep, 12.0f);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
  }
  void show(uint32_t number, uint32_t countdown, float time) {
    put_u32(kSlot + hs::kNumber, number);
    put_u32(kSlot + hs::kCountdown, countdown);
    put_f32(kSlot + hs::kFireTime, time);
  }
  std::vector<Line> lines;
  Fake font{text::screen_text_set_font};
  Fake print{text::screen_printf_c, [this](Ctx* k) {
               lines.push_back({k->r[3], k->r[4], float(k->f[1][0]), float(k->f[2][0])});
             }};
  Fake d1{play::hud_draw_element_1}, d2{play::hud_draw_element_2}, d3{play::hud_draw_element_3},
      d4{play::hud_draw_element_4}, d5{play::hud_draw_element_5}, d6{play::hud_draw_element_6},
      d7{play::hud_draw_element_7}, d8{play::hud_draw_element_8};
  // Entry 0 is null because number 0 has no drawer of its own, so loops over this array start at
  // 1.
  Fake* drawers[9] = {nullptr, &d1, &d2, &d3, &d4, &d5, &d6, &d7, &d8};
};

TEST_F(HudDrawTest, EachNumberGoesToItsDrawer) {
  struct Case {
    uint32_t number, countdown, player;
  };
  const Case cases[] = {{1, 260, 0}, {2, 7, 1}, {3, 0xFFFFFF03u, 5}, {4, 9, 0},
                        {5, 3, 1},   {6, 1, 0}, {7, 300, 1},         {8, 2, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.number);
    show(k.number, k.countdown, 1.75f);
    size_t before[9] = {};
    for (uint32_t n = 1; n <= 8; ++n) before[n] = drawers[n]->count();
    play::hud_element_draw(&c, kSlot, k.player);
    for (uint32_t n = 1; n <= 8; ++n)
      ASSERT_EQ(drawers[n]->count() - before[n], n == k.number ? 1u : 0u) << "drawer " << n;
    const FakeCall& call = drawers[k.number]->calls().back();
    // Numbers 1 to 3 receive plain values, so 260 arrives as 4 and 0xFFFFFF03 as 3. The others
    // receive the slot address.
    if (k.number <= 3) {
      EXPECT_EQ(call.arg(0), k.countdown & 0xFF) << "the countdown's low byte";
      EXPECT_EQ(call.farg(0), 1.75);
    } else {
      EXPECT_EQ(call.arg(0), kSlot);
    }
    EXPECT_EQ(call.arg(1), k.player);
    EXPECT_TRUE(lines.empty());
  }
}

TEST_F(HudDrawTest, NumberZeroPrintsTheReadOut) {
  struct Case {
    std::string name;
    uint32_t number, player;
    float view_width;
    bool label;
    float x;
  };
  const Case cases[] = {
      {"player 0 at the left column", 0, 0, 640.0f, true, 24.0f},
      {"player 1 from the right edge", 0, 1, 640.0f, true, 540.0f},
      {"the right column follows the view", 0, 2, 800.0f, true, 700.0f},
      {"a number beyond the records has no label line", 9, 0, 640.0f, false, 24.0f},
      {"nor does any larger one", 0x7FFFFFF0u, 1, 640.0f, false, 540.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    lines.clear();
    put_f32(flow::kViewWidth, k.view_width);
    show(k.number, 0xFFFFFFFEu, 0.0f);
    const size_t fonts = font.count();
    play::hud_element_draw(&c, kSlot, k.player);
    ASSERT_EQ(font.count(), fonts + 1);
    EXPECT_EQ(font.calls().back().arg(0), 0u);
    std::vector<Line> want;
    // The label goes one step above the middle line (240 - 12) and is left out for numbers past 8,
    // which have no record to take it from.
    if (k.label) want.push_back({play::kHudFmtWord, kBlock + he::kLabel, k.x, 228.0f});
    want.push_back({play::kHudFmtNumberLine, k.number, k.x, 240.0f});
    // The read-out prints the countdown as a full word, not the low byte that drawers 1 to 3 get.
    want.push_back({play::kHudFmtCountdownLine, 0xFFFFFFFEu, k.x, 252.0f});
    EXPECT_EQ(lines, want);
    for (uint32_t n = 1; n <= 8; ++n) EXPECT_EQ(drawers[n]->count(), 0u);
  }
}

TEST_F(HudDrawTest, AnUnknownTableWordIsCalledAndNoSlotDrawsNothing) {
  uint32_t got_slot = 0, got_player = 0;
  Fake other{kOther, [&](Ctx* k) {
               got_slot = k->r[3];
               got_player = k->r[4];
             }};
  put_u32(play::kHudDrawTable + 4 * 5, kOther);
  show(5, 1, 0.0f);
  play::hud_element_draw(&c, kSlot, 1u);
  ASSERT_EQ(other.count(), 1u);
  EXPECT_EQ(got_slot, kSlot);
  EXPECT_EQ(got_player, 1u);
  EXPECT_EQ(d5.count(), 0u);
  // The table also decides: element 2's word naming the read-out prints it.
  put_u32(play::kHudDrawTable + 4 * 2, 0x800B3598);
  show(2, 4, 0.0f);
  play::hud_element_draw(&c, kSlot, 0u);
  EXPECT_EQ(lines.size(), 3u);
  // The label still comes from the slot's own number, here record 2, although the table word chose
  // the target.
  EXPECT_EQ(lines[0].arg, kBlock + 2 * he::kSize + he::kLabel);
  // A null slot returns before the font is set, so both counts stay where the last draw left them.
  play::hud_element_draw(&c, 0u, 0u);
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(font.count(), 1u);
  // Without a layout nothing is drawn, neither the drawers nor the read-out.
  put_u32(play::kHudElements, 0);
  // 0 and 9 would lead to the read-out, 1 and 4 to the two kinds of drawer.
  for (uint32_t n : {0u, 1u, 4u, 9u}) {
    show(n, 1, 0.0f);
    play::hud_element_draw(&c, kSlot, 0u);
  }
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(font.count(), 1u);
  EXPECT_EQ(d1.count() + d4.count(), 0u);
}
}  // namespace
