// Floating score popups: the block, the choice of entry, the phases of a popup's life and the
// texts it queues.
#include "game/text/popups.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/vector.h"
#include "game/text/screen_text.h"
#include "tests/support/guest_heap.h"

namespace {
namespace pe = text::popup_entry;
namespace cam = math::camera_record;

constexpr uint32_t kPos = 0x80500000, kText = 0x80500100;
constexpr float kDead = 0.0f, kSettle = 1.5f, kFly = 2.5f, kAmax = 1.0f, kHalf = 0.5f;
constexpr float kIntensity = 255.0f, kMargin = 16.0f, kSlotScale = 0.5f, kLife = 4.0f;
constexpr float kSlotBase = 0.1f, kSlotStep = 0.125f, kNumerator = 2.0f, kFovCross = 0.5f;

class PopupTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(text::kImgPopupSlotBase, kSlotBase);
    put_f32(text::kImgPopupSlotStep, kSlotStep);
    put_f32(text::kImgPopupDead, kDead);
    put_f32(text::kImgPopupMarginX, kMargin);
    put_f32(text::kImgPopupSettle, kSettle);
    put_f32(text::kImgPopupFly, kFly);
    put_f32(text::kImgPopupApproachMax, kAmax);
    put_f32(text::kImgPopupSlotScale, kSlotScale);
    put_f32(text::kImgPopupIntensity, kIntensity);
    put_f32(text::kImgPopupHalf, kHalf);
    put_f32(text::kImgPopupScaleNumerator, kNumerator);
    put_f32(text::kImgPopupLife, kLife);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_f32(math::kMainCamera + cam::kFovCrossTan, kFovCross);
    put_floats(kPos, {1, 2, 3});
    distance.body([this](Ctx* k) { k->f[1][0] = k->f[1][1] = double(dist); });
    project.body([this](Ctx* k) { put_floats(k->r[3], {px, py, 0.5f}); });
    width.body([this](Ctx* k) { k->r[3] = uint32_t(text_width); });
  }
  uint32_t init() {
    text::popup_table_init(&c);
    return R32(text::kPopupTable);
  }
  uint32_t entry(uint32_t p, uint32_t i) { return text::popup_entry_at(block, p, i); }
  void add(const std::string& s, int32_t player, uint8_t reserved, uint16_t prio) {
    put_str(kText, s);
    text::popup_add(&c, kPos, kText, player, reserved, 0xDEADu, prio);
  }
  // A live entry with a priority and a recognisable text.
  void live(uint32_t p, uint32_t i, uint16_t prio, float life = 2.0f) {
    put_f32(entry(p, i) + pe::kLife, life);
    put_u16(entry(p, i) + pe::kPriority, prio);
    put_str(entry(p, i) + pe::kText, "old" + std::to_string(i));
  }
  std::string text_of(uint32_t p, uint32_t i) { return get_str(entry(p, i) + pe::kText, 32); }

  GuestHeap heap{0x80800000u, 32, 0xA5};
  Fake distance{math::vec3_distance}, project{math::mtx44_project_point},
      width{text::screen_text_width};
  float dist = 10.0f, px = 300.0f, py = 200.0f;
  int32_t text_width = 40;
  uint32_t block = 0;
};

// ---- The block ------------------------------------------------------------------------------
TEST_F(PopupTest, InitAllocatesOnceClearsAndPlacesTheSlots) {
  block = init();
  ASSERT_NE(block, 0u);
  ASSERT_EQ(heap.alloc.count(), 1u);
  EXPECT_EQ(heap.alloc.call(0).arg(0), 720u);
  EXPECT_EQ(heap.alloc.call(0).arg(1), 4u);
  for (uint32_t p = 0; p < 2; ++p)
    for (uint32_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(testing::Message() << p << " " << i);
      uint32_t e = entry(p, i);
      EXPECT_EQ(RF32(e + pe::kSlotY), 480.0f * (kSlotStep * float(i) + kSlotBase));
      put_f32(e + pe::kSlotY, 0.0f);
    }
  EXPECT_EQ(get_bytes(block, 720), std::vector<uint8_t>(720, 0));  // all else cleared
  EXPECT_EQ(get_bytes(block + 720, 360), std::vector<uint8_t>(360, 0))
      << "no slot is placed past the block";
  // A second init keeps the block.
  EXPECT_EQ(init(), block);
  EXPECT_EQ(heap.alloc.count(), 1u);
}

// slot y = height x (step x i + base), rounded in that order: with a step of 1/3, entries 2 and
// 5 come out one ulp above height x step x i + height x base.
TEST_F(PopupTest, TheSlotYIsTheHeightTimesTheEntrysOffset) {
  put_f32(text::kImgPopupSlotStep, 1.0f / 3.0f);
  block = init();
  const uint32_t want[6] = {0x42400000u, 0x43500000u, 0x43B80001u,
                            0x44040000u, 0x442C0000u, 0x44540001u};
  for (uint32_t p = 0; p < 2; ++p)
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(R32(entry(p, i) + pe::kSlotY), want[i]) << p << i;
}

TEST_F(PopupTest, WithoutABlockNothingHappens) {
  heap.fail = true;
  EXPECT_EQ(init(), 0u);
  fake_call_order().clear();
  Fake printf_(text::screen_printf);
  text::popup_table_clear(&c);
  text::popup_step(&c, 0.5f);
  text::popup_draw(&c);
  add("100", 0, 0, 1);
  EXPECT_TRUE(fake_call_order().empty());
  EXPECT_EQ(R32(text::kPopupTable), 0u);
}

TEST_F(PopupTest, ClearFreesEveryEntryAndKeepsTheRest) {
  block = init();
  for (uint32_t p = 0; p < 2; ++p)
    for (uint32_t i = 0; i < 6; ++i) live(p, i, uint16_t(i), 3.0f);
  put_bytes(block + 720, std::vector<uint8_t>(360, 0x5A));  // past the block
  std::vector<uint8_t> before = get_bytes(block, 720 + 360);
  put_f32(text::kImgPopupDead, -0.5f);
  text::popup_table_clear(&c);
  for (uint32_t p = 0; p < 2; ++p)
    for (uint32_t i = 0; i < 6; ++i) {
      EXPECT_EQ(RF32(entry(p, i) + pe::kLife), -0.5f);
      put_f32(entry(p, i) + pe::kLife, 3.0f);
    }
  EXPECT_EQ(get_bytes(block, 720 + 360), before);
}

// ---- Adding ---------------------------------------------------------------------------------
TEST_F(PopupTest, AddPlacesThePopupAtTheProjectedPoint) {
  block = init();
  struct Case {
    int32_t player;
    float x;
    uint32_t colour;
  } cases[] = {{0, -1, 0xFFFF0000}, {1, +1, 0xFF0000FF}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.player);

    size_t d0 = distance.count(), w0 = width.count(), p0 = project.count();
    add("+500", k.player, 0, 7);
    uint32_t e = entry(uint32_t(k.player), 1);
    float scale = (640.0f * kNumerator) / (dist * (kFly * kFovCross));
    EXPECT_EQ(RF32(e + pe::kScale), scale);
    EXPECT_EQ(text_of(uint32_t(k.player), 1), "+500");
    EXPECT_EQ(R16(e + pe::kPriority), 7u);
    EXPECT_EQ(RF32(e + pe::kLife), kLife);
    float offset = float(text_width) * kHalf * scale;
    EXPECT_EQ(RF32(e + pe::kX), k.x < 0 ? px - offset : px + offset);
    EXPECT_EQ(RF32(e + pe::kY), py);
    EXPECT_EQ(R32(e + pe::kColour), k.colour);
    EXPECT_EQ(RF32(e + pe::kSlotY), 480.0f * (kSlotStep + kSlotBase));  // unchanged
    // The neighbours: distance to the camera, the text's width in font 4, the projection.
    ASSERT_EQ(distance.count(), d0 + 1);
    EXPECT_EQ(distance.calls().back().arg(0), kPos);
    EXPECT_EQ(distance.calls().back().arg(1), math::kMainCamera + cam::kPosition);
    ASSERT_EQ(width.count(), w0 + 1);
    EXPECT_EQ(width.calls().back().arg(0), e + pe::kText);
    EXPECT_EQ(width.calls().back().arg(1), 4u);
    ASSERT_EQ(project.count(), p0 + 1);
    EXPECT_EQ(project.calls().back().arg(1), kPos);
    EXPECT_EQ(project.calls().back().arg(2), math::kMainCamera + cam::kWorldToScreen);
  }
  // The other player's area and the reserved entries are untouched.
  EXPECT_EQ(RF32(entry(0, 0) + pe::kLife), 0.0f);
  EXPECT_EQ(RF32(entry(0, 2) + pe::kLife), 0.0f);
}

// scale = (640 x 1) / (10 x (0.1 x 0.1)): (10 x 0.1) x 0.1 as the divisor gives 0x45C80000.
// offset = (3 x 0.1) x scale: 3 x (0.1 x scale) gives an offset one ulp smaller.
TEST_F(PopupTest, AddRoundsTheScaleAndTheAnchorOffsetInTheirOrder) {
  put_f32(text::kImgPopupScaleNumerator, 1.0f);
  put_f32(text::kImgPopupFly, 0.1f);
  put_f32(math::kMainCamera + cam::kFovCrossTan, 0.1f);
  put_f32(text::kImgPopupHalf, 0.1f);
  dist = 10.0f;
  text_width = 3;
  block = init();
  struct Case {
    int32_t player;
    uint32_t x;  // 300 -/+ 0x44EFFFFF
  } cases[] = {{0, 0xC4CA7FFFu}, {1, 0x450AC000u}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.player);
    add("+3", k.player, 0, 1);
    uint32_t e = entry(uint32_t(k.player), 1);
    EXPECT_EQ(R32(e + pe::kScale), 0x45C7FFFFu);
    EXPECT_EQ(R32(e + pe::kX), k.x);
  }
  // Other constants where the other groupings of the scale, or its products and the offset's
  // kept in double, round differently: scale = (640 x n) / (d x (fly x fov)), and player 0's x
  // is 300 - single(w x half) x scale.
  struct Uneven {
    float numerator, d, fly, fov, half;
    int32_t width;
    uint32_t scale, x;
  } uneven[] = {
      {2.0f, 9.7f, 1.3f, 0.5f, 0.3f, 7, 0x434B0374u, 0xC2FCA820u},
      {3.0f, 3.3f, 2.5f, 0.3f, 0.7f, 7, 0x4441F07Du, 0xC55AD366u},
      {0.7f, 3.3f, 0.1f, 0.7f, 0.5f, 40, 0x44F26C9Cu, 0xC71657E2u},
  };
  for (const Uneven& k : uneven) {
    SCOPED_TRACE(k.d);
    put_f32(text::kImgPopupScaleNumerator, k.numerator);
    put_f32(text::kImgPopupFly, k.fly);
    put_f32(math::kMainCamera + cam::kFovCrossTan, k.fov);
    put_f32(text::kImgPopupHalf, k.half);
    dist = k.d;
    text_width = k.width;
    put_u32(text::kPopupTable, 0);
    block = init();
    add("+7", 0, 0, 1);
    uint32_t e = entry(0, 1);
    EXPECT_EQ(R32(e + pe::kScale), k.scale);
    EXPECT_EQ(R32(e + pe::kX), k.x);
  }
}

TEST_F(PopupTest, AddWithoutTheFlagTakesAFreeEntryOrTheLowestPriorityBelowTheNew) {
  struct Case {
    const char* what;
    std::vector<int> prios;  // entries 1-5: a priority, or -1 free (life at the dead value),
                             // -2 free (life below it)
    uint16_t prio;
    int taken;  // entry index, or -1 refused
  } cases[] = {
      {"empty area", {-1, -1, -1, -1, -1}, 0, 1},
      {"first free", {5, 5, -1, 5, -1}, 0, 3},
      {"below the dead value is free", {9, -2, 9, 9, 9}, 0, 2},
      {"a free entry wins over a lower priority", {1, 5, -1, 5, 5}, 9, 3},
      {"all equal: refused", {5, 5, 5, 5, 5}, 5, -1},
      {"all equal, higher: the first", {5, 5, 5, 5, 5}, 6, 1},
      {"mixed: the lowest below", {5, 3, 7, 3, 9}, 4, 2},
      {"mixed: only lower ones count", {5, 3, 7, 3, 9}, 3, -1},
      {"mixed: the lowest of several", {8, 6, 2, 7, 4}, 9, 3},
      {"all higher: refused", {8, 8, 8, 8, 8}, 1, -1},
      {"only the last free", {5, 5, 5, 5, -1}, 9, 5},
      {"the lowest is the last", {5, 5, 5, 5, 2}, 9, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    heap.fail = false;
    put_u32(text::kPopupTable, 0);
    block = init();
    live(0, 0, 0, 0.0f);  // entry 0 free: never taken without the flag
    for (uint32_t i = 1; i <= 5; ++i) {
      int p = k.prios[i - 1];
      if (p >= 0)
        live(0, i, uint16_t(p));
      else
        live(0, i, 0, p == -1 ? kDead : -1.0f);
    }
    std::vector<uint8_t> before = get_bytes(block, 720);
    add("new", 0, 0, k.prio);
    std::vector<uint8_t> after = get_bytes(block, 720);
    if (k.taken < 0) {
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(text_of(0, uint32_t(k.taken)), "new");
    EXPECT_EQ(R16(entry(0, uint32_t(k.taken)) + pe::kPriority), k.prio);
    // No other entry changed.
    uint32_t off = pe::kSize * uint32_t(k.taken);
    for (uint32_t b = 0; b < 720; ++b)
      if (b < off || b >= off + pe::kSize) {
        ASSERT_EQ(after[b], before[b]) << b;
      }
  }
}

TEST_F(PopupTest, TheReservedFlagUsesEntryZeroOnly) {
  struct Case {
    const char* what;
    float life;
    uint16_t old_prio, prio;
    bool taken;
  } cases[] = {
      {"free", kDead, 9, 1, true},
      {"live, lower priority", 2.0f, 3, 4, true},
      {"live, equal priority", 2.0f, 4, 4, true},
      {"live, higher priority", 2.0f, 5, 4, false},
      {"below the dead value is not free here", -1.0f, 9, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(text::kPopupTable, 0);
    block = init();
    live(1, 0, k.old_prio, k.life);
    for (uint32_t i = 1; i <= 5; ++i) live(1, i, 0, kDead);  // all free, all low
    std::vector<uint8_t> before = get_bytes(block, 720);
    add("bonus", 1, 0x80, k.prio);
    std::vector<uint8_t> after = get_bytes(block, 720);
    EXPECT_EQ(text_of(1, 0), k.taken ? "bonus" : "old0");
    uint32_t off = text::kPopupAreaSize;
    for (uint32_t b = 0; b < 720; ++b)
      if (!k.taken || b < off || b >= off + pe::kSize) {
        ASSERT_EQ(after[b], before[b]) << b;
      }
  }
}

TEST_F(PopupTest, AddRefusals) {
  block = init();
  std::vector<uint8_t> before = get_bytes(block, 720);
  put_str(kText, "x");
  text::popup_add(&c, 0u, kText, 0, uint8_t(0), 0u, uint16_t(1));
  text::popup_add(&c, kPos, 0u, 0, uint8_t(0), 0u, uint16_t(1));
  for (int32_t player : {2, -1, 0x100})
    text::popup_add(&c, kPos, kText, player, uint8_t(0), 0u, uint16_t(1));
  EXPECT_EQ(distance.count(), 0u);
  EXPECT_EQ(get_bytes(block, 720), before);
  // Too close to the camera: refused after the distance, the chosen entry untouched.
  for (float d : {0.0f, 0.05f, std::nextafter(kSlotBase, 0.0f)}) {
    dist = d;
    add("near", 0, 0, 1);
    EXPECT_EQ(get_bytes(block, 720), before) << d;
  }
  EXPECT_EQ(distance.count(), 3u);
  EXPECT_EQ(width.count(), 0u);
  dist = kSlotBase;  // at the limit: accepted
  add("far", 0, 0, 1);
  EXPECT_EQ(text_of(0, 1), "far");
}

TEST_F(PopupTest, TheTextKeepsAtMost31CharactersAndThePriorityItsLow16Bits) {
  block = init();
  std::string s(40, 'a');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char('a' + i % 26);
  mem_fill(entry(0, 1) + pe::kText, 0xEE, 32);
  put_str(kText, s);
  c.r[3] = kPos;
  c.r[4] = kText;
  c.r[5] = 0;
  c.r[6] = 0x100;  // the flag is a byte: 0 here
  c.r[7] = 0xFFFFFFFF;
  c.r[8] = 0x50003;
  text::popup_add.tail(&c);
  EXPECT_EQ(text_of(0, 1), s.substr(0, 31));
  EXPECT_EQ(R8(entry(0, 1) + pe::kText + 31), 0u);
  EXPECT_EQ(R16(entry(0, 1) + pe::kPriority), 3u);
  EXPECT_EQ(RF32(entry(0, 0) + pe::kLife), kDead);
}

// ---- Stepping -------------------------------------------------------------------------------
// The colour of a pulse or flash of intensity v for a player.
uint32_t pulse(uint32_t v, uint32_t p) {
  return (v | v << 8 | v << 16 | v << 24) | (p == 0 ? 0xFFFF0000u : 0xFF0000FFu);
}
uint32_t truncated(float v) { return uint32_t(v); }
uint32_t pulse_at(float life, uint32_t p) {
  float ph = kFly * life;
  float f = ph - float(int32_t(ph));
  return pulse(truncated(f > kHalf ? (kAmax - f) * kIntensity : f * kIntensity), p);
}

TEST_F(PopupTest, StepRunsThePhasesOfAPopup) {
  struct Case {
    const char* what;
    float life, t;
    float life_after;
    bool moves;
    uint32_t colour0, colour1;  // expected for player 0 and 1
  } cases[] = {
      // Holding at the hit point with the pulse: 3.75 x 2.5 = 9.375, 0.375 x 255 = 95.
      {"hold", 4.0f, 0.25f, 3.75f, false, 0xFFFF5F5Fu, 0xFF5F5FFFu},
      {"hold at the flight threshold", kFly, 0.25f, kFly - 0.25f, false, pulse_at(kFly - 0.25f, 0),
       pulse_at(kFly - 0.25f, 1)},
      // Flying: 1.875 x 2.5 = 4.6875, (1 - 0.6875) x 255 = 79.
      {"fly", 2.0f, 0.125f, 1.875f, true, 0xFFFF4F4Fu, 0xFF4F4FFFu},
      {"fly, capped", 1.6f, 0.5f, 1.6f - 0.5f, true, pulse_at(1.6f - 0.5f, 0),
       pulse_at(1.6f - 0.5f, 1)},
      // A step of 0.372 of the flight: each product rounds to single before its sum.
      {"fly, uneven", 2.0f, 0.186f, 2.0f - 0.186f, true, pulse_at(2.0f - 0.186f, 0),
       pulse_at(2.0f - 0.186f, 1)},
      // Settled: white, then the flash toward the base colour and back, then the fade.
      {"settled, white", kSettle, 0.0f, kSettle, false, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"flash, first half", kSettle, 0.25f, 1.25f, false, pulse(63, 0), pulse(63, 1)},
      {"flash, second half", 1.0f, 0.25f, 0.75f, false, pulse(63, 0), pulse(63, 1)},
      {"flash at its turn", 1.25f, 0.25f, 1.0f, false, pulse(127, 0), pulse(127, 1)},
      {"fade", 0.5f, 0.25f, 0.25f, false, 0x3F3F0000u, 0x3F00003Fu},
      {"fade start", 0.75f, 0.25f, 0.5f, false, pulse(0, 0), pulse(0, 1)},
      // Spent: freed, colour kept.
      {"spent", 0.1f, 0.25f, kDead, false, 0x12345678u, 0x12345678u},
      {"exactly spent", 0.25f, 0.25f, kDead, false, 0x12345678u, 0x12345678u},
      {"free stays free", kDead, 0.25f, kDead, false, 0x12345678u, 0x12345678u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(text::kPopupTable, 0);
    block = init();
    for (uint32_t p = 0; p < 2; ++p)
      for (uint32_t i = 0; i < 6; ++i) {
        uint32_t e = entry(p, i);
        put_floats(e, {k.life, 300.0f, 200.0f, 2.0f});
        put_u32(e + pe::kColour, 0x12345678);
      }
    // A live-looking entry past the block: not stepped.
    const uint32_t past = text::popup_entry_at(block, 2, 0);
    put_floats(past, {k.life, 300.0f, 200.0f, 2.0f});
    put_u32(past + pe::kColour, 0x12345678);
    text::popup_step(&c, k.t);
    EXPECT_EQ(RF32(past + pe::kLife), k.life);
    EXPECT_EQ(R32(past + pe::kColour), 0x12345678u);
    for (uint32_t p = 0; p < 2; ++p)
      for (uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << p << " " << i);
        uint32_t e = entry(p, i);
        EXPECT_EQ(RF32(e + pe::kLife), k.life_after);
        EXPECT_EQ(R32(e + pe::kColour), p == 0 ? k.colour0 : k.colour1);
        if (!k.moves) {
          EXPECT_EQ(RF32(e + pe::kX), 300.0f);
          EXPECT_EQ(RF32(e + pe::kY), 200.0f);
          EXPECT_EQ(RF32(e + pe::kScale), 2.0f);
          continue;
        }
        float a = std::min(k.t / (k.life - kSettle), kAmax);
        float column = p == 0 ? kMargin : 640.0f - kMargin;
        float slot = 480.0f * (kSlotStep * float(i) + kSlotBase);
        EXPECT_EQ(RF32(e + pe::kX), 300.0f + (column - 300.0f) * a);
        EXPECT_EQ(RF32(e + pe::kY), 200.0f + (slot - 200.0f) * a);
        EXPECT_EQ(RF32(e + pe::kScale), 2.0f + (kSlotScale - 2.0f) * a);
      }
  }
}

// The edges of the phases with an approach bound that is not twice the half-period, so that
// both sides of each comparison give different colours.
TEST_F(PopupTest, ThePulseAndTheFlashTakeTheirEdgesOnTheDocumentedSide) {
  struct Case {
    const char* what;
    float amax, life, t;
    uint32_t colour0;
  } cases[] = {
      // 2.5 x 3 = 7.5: a fraction equal to the half-period is the rising half, 0.5 x 255.
      {"pulse at its half-period", 0.875f, 3.25f, 0.25f, pulse(127, 0)},
      // A life equal to the bound is past the flash's turn: (1.5 - 0.875) x 255 = 159.4.
      {"flash at the bound", 0.875f, 1.125f, 0.25f, pulse(159, 0)},
      {"flash below the bound", 0.875f, 1.0f, 0.25f, pulse(63, 0)},  // (0.75 - 0.5) x 255 = 63.75
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(text::kPopupTable, 0);
    put_f32(text::kImgPopupApproachMax, k.amax);
    block = init();
    put_floats(entry(0, 2), {k.life, 300.0f, 200.0f, 2.0f});
    text::popup_step(&c, k.t);
    EXPECT_EQ(RF32(entry(0, 2) + pe::kLife), k.life - k.t);
    EXPECT_EQ(R32(entry(0, 2) + pe::kColour), k.colour0);
  }
}

// A zero step in flight gives an approach of +0, which a bound of -0 does not cap: the moves
// keep the sign that +0 gives (-0 + 16 x +0 = +0; capped, -0 + 16 x -0 would stay -0).
TEST_F(PopupTest, AnApproachEqualToItsBoundIsNotReplacedByIt) {
  put_f32(text::kImgPopupApproachMax, -0.0f);
  block = init();
  put_floats(entry(0, 1), {2.0f, -0.0f, -0.0f, -0.0f});
  text::popup_step(&c, 0.0f);
  EXPECT_EQ(RF32(entry(0, 1) + pe::kLife), 2.0f);
  EXPECT_EQ(R32(entry(0, 1) + pe::kX), 0u);
  EXPECT_EQ(R32(entry(0, 1) + pe::kY), 0u);
  EXPECT_EQ(R32(entry(0, 1) + pe::kScale), 0u);
}

TEST_F(PopupTest, FlightReachesTheSlotWhenTheStepCoversTheRestOfIt) {
  block = init();
  put_floats(entry(1, 3), {1.75f, 100.0f, 50.0f, 3.0f});
  text::popup_step(&c, 0.5f);  // 0.5 / (1.75 - 1.5) = 2, capped at 1
  EXPECT_EQ(RF32(entry(1, 3) + pe::kX), 640.0f - kMargin);
  EXPECT_EQ(RF32(entry(1, 3) + pe::kY), RF32(entry(1, 3) + pe::kSlotY));
  EXPECT_EQ(RF32(entry(1, 3) + pe::kScale), kSlotScale);
  EXPECT_EQ(RF32(entry(1, 3) + pe::kLife), 1.25f);
}

// ---- Drawing --------------------------------------------------------------------------------
TEST_F(PopupTest, DrawQueuesEveryLiveEntryInItsPlayersLayout) {
  block = init();
  put_f32(text::kImgPopupDead, -1.0f);
  text::popup_table_clear(&c);
  struct Live {
    uint32_t p, i;
  } lives[] = {{0, 0}, {0, 4}, {1, 1}, {1, 5}};
  for (const Live& l : lives) {
    uint32_t e = entry(l.p, l.i);
    put_floats(e, {1.0f, 10.0f * float(l.i), 20.0f + float(l.p), 0.5f + float(l.i)});
    put_u32(e + pe::kColour, 0xAB000000u | (l.p << 8) | l.i);
    put_str(e + pe::kText, "%d" + std::to_string(l.i));
  }
  put_f32(entry(1, 2) + pe::kLife, -1.0f);  // at the dead value: not drawn
  Fake printf_(text::screen_printf);
  text::popup_draw(&c);
  ASSERT_EQ(printf_.count(), 4u);
  for (size_t n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    const FakeCall& k = printf_.call(n);
    const Live& l = lives[n];
    uint32_t e = entry(l.p, l.i);
    EXPECT_EQ(k.arg(0), 4u);
    EXPECT_EQ(k.arg(1), 0xAB000000u | (l.p << 8) | l.i);
    EXPECT_EQ(k.arg(2), l.p == 0 ? 20u : 22u);
    EXPECT_EQ(k.arg(3), e + pe::kText);  // the text is the format, with no arguments
    EXPECT_EQ(k.farg(0), 10.0 * l.i);
    EXPECT_EQ(k.farg(1), 20.0 + l.p);
    EXPECT_EQ(k.farg(2), 0.5 + l.i);
    EXPECT_EQ(k.farg(3), -1.0);
  }
}

TEST_F(PopupTest, AfterAClearNothingIsDrawnAndTheNextAddTakesEntryOne) {
  block = init();
  for (uint32_t i = 0; i < 6; ++i) live(0, i, 9, 3.0f);
  text::popup_table_clear(&c);
  Fake printf_(text::screen_printf);
  text::popup_draw(&c);
  EXPECT_EQ(printf_.count(), 0u);
  add("next", 0, 0, 0);
  EXPECT_EQ(text_of(0, 1), "next");
  add("first", 0, 1, 0);
  EXPECT_EQ(text_of(0, 0), "first");
  text::popup_draw(&c);
  EXPECT_EQ(printf_.count(), 2u);
}

// A popup's whole life through the real screen text queue: queued each frame it lives.
TEST_F(PopupTest, ALivingPopupQueuesItsTextEveryFrame) {
  put_f32(text::kSkOrigin, 0.0f);
  block = init();
  add("+10", 1, 0, 1);
  int frames = 0;
  for (; frames < 100 && RF32(entry(1, 1) + pe::kLife) > kDead; ++frames) {
    text::popup_step(&c, 0.25f);
    text::popup_draw(&c);
  }
  EXPECT_EQ(frames, 16);  // 4.0 / 0.25
  // 15 texts queued (the last step freed it), right-aligned with a shadow, in font 4.
  ASSERT_EQ(R16(text::kTextQueueCount), 15u);
  uint32_t e = text::text_queue_entry_at(0);
  EXPECT_EQ(get_str(e + text::text_queue_entry::kText), "+10");
  EXPECT_EQ(R32(e + text::text_queue_entry::kFlags), 22u);
  EXPECT_EQ(R32(e + text::text_queue_entry::kFont), 4u);
  EXPECT_EQ(RF32(e + text::text_queue_entry::kTime), kDead);
}
}  // namespace
