#include "game/flow/scene_table.h"

#include "tests/game/flow/flow_fakes.h"

void f_80023074(Ctx*);
void f_800230FC(Ctx*);
void f_800234D4(Ctx*);

namespace {
constexpr uint32_t kGameRecordsClear = 0x80012A80, kInstanceTableCreate = 0x800211F8,
                   kOverlayListInit = 0x80021AA0, kSettingsDefaults = 0x80023D08,
                   kTimedOverlayInit = 0x80033700, kNameRecordsReset = 0x80035B44,
                   kScreenDataAlloc = 0x8003FEE4, kUtilityStateClear = 0x8007F490,
                   kPlayersBootInit = 0x800863C0, kPopupTableInit = 0x800A5888,
                   kImpactMarksInit = 0x800A62C0, kSoundBankLoad = 0x800A6F5C,
                   kClockNow = 0x800A8CEC, kScreenElementsInit = 0x800A952C,
                   kLoadableSlotsInit = 0x800AA2FC, kSessionInit = 0x800AA9EC,
                   kHudLayoutLoad = 0x800B1C5C;

class SceneTableTest : public GuestTest {
 protected:
  FakeSet n{kGameRecordsClear, kNameRecordsReset, kUtilityStateClear, kPlayersBootInit,
            kPopupTableInit,   kSoundBankLoad,    kClockNow,          kSessionInit};
  Fake timed{kTimedOverlayInit, [](Ctx* t) { t->r[3] = 1; }};
  uint32_t next_table = 0x80500000;
  Fake tables{kInstanceTableCreate, [this](Ctx* t) {
                t->r[3] = next_table;
                next_table += 0x100;
              }};
};

TEST_F(SceneTableTest, InstallationFillsTheTableExactly) {
  put_bytes(scene_table::addr, std::vector<uint8_t>(scene_table::size, 0xEE));
  f_800230FC(&c);
  const uint32_t want[13][4] = {
      {0, 0, 0, 0},
      {0, 0x80023AA4, 0, 0},
      {0x8000F188, 0x8000F414, 0x8000F878, 0x8000F87C},
      {0, 0x8002BBC8, 0, 0},
      {0x800309A0, 0x80030EC8, 0, 0x80030D7C},
      {0x8002BDF8, 0x8002C47C, 0x8002DCFC, 0x8002E188},
      {0x80030404, 0x800304E0, 0, 0x8003089C},
      {0x80028F50, 0x80029434, 0, 0x8002925C},
      {0x80028200, 0x800282BC, 0, 0x80028464},
      {0x80027860, 0x8002789C, 0, 0x80028010},
      {0x800284B0, 0x80028784, 0, 0x80028ED0},
      {0, 0, 0, 0},
      {0x800280C8, 0x800280CC, 0, 0},
  };
  for (uint32_t s = 0; s < 13; ++s)
    for (uint32_t w = 0; w < 4; ++w)
      EXPECT_EQ(R32(scene_table::entry(s) + 4 * w), want[s][w]) << "scene " << s << " hook " << w;
  EXPECT_EQ(R32(kCurrentScene), 1u);
  EXPECT_EQ(R8(0x80388848), 1u);
  EXPECT_EQ(c.r[3], 1u);
}

TEST_F(SceneTableTest, InstallationOrderAndSharedRecords) {
  put_bytes(game_record::addr, std::vector<uint8_t>(100, 0x5A));
  put_f32(0x80389D80, 0.125f);
  f_800230FC(&c);
  EXPECT_EQ(
      calls_among({kSettingsDefaults, kNameRecordsReset, kGameRecordsClear, kTimedOverlayInit,
                   kUtilityStateClear, kPopupTableInit, kPlayersBootInit, kSoundBankLoad,
                   kInstanceTableCreate, kClockNow, kSessionInit}),
      (std::vector<uint32_t>{kNameRecordsReset, kGameRecordsClear, kTimedOverlayInit,
                             kUtilityStateClear, kPopupTableInit, kPlayersBootInit, kSoundBankLoad,
                             kInstanceTableCreate, kInstanceTableCreate, kInstanceTableCreate,
                             kInstanceTableCreate, kClockNow, kSessionInit}));
  EXPECT_EQ(n[kSoundBankLoad].call(0).arg(0), 0x80190538u);
  std::vector<uint32_t> flags;
  for (const FakeCall& k : tables.calls()) flags.push_back(k.arg(0));
  EXPECT_EQ(flags, (std::vector<uint32_t>{1, 1, 0, 1}));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(R32(0x8038884C + 4 * i), 0x80500000 + 0x100 * i);
  EXPECT_EQ(n[kClockNow].call(0).arg(0), game_record::addr + 8);
  uint32_t g = game_record::addr;
  EXPECT_EQ(int32_t(R32(g + 0x1C)), -1);
  EXPECT_EQ(int32_t(R32(g + 0x20)), -1);
  EXPECT_EQ(RF32(g + 0x24), 0.125f);
  for (uint32_t off : {0x00u, 0x08u, 0x14u, 0x18u, 0x28u, 0x2Cu, 0x4Cu, 0x60u})
    EXPECT_EQ(R32(g + off), 0u) << off;
  EXPECT_EQ(R8(g + 0x2A) | R8(g + 0x2B) | R8(g + 0x31), 0u);
  // The defaults ran (the real function): +0x24 and +0x28 hold 3 and 4.
  EXPECT_EQ(R32(game_settings::addr + 0x24), 3u);
  EXPECT_EQ(R32(game_settings::addr + 0x28), 4u);
}

using BootSettingsTest = GuestTest;

TEST_F(BootSettingsTest, GraphicsStartUpValuesAndTheBootByte) {
  put_u32(graphics_config::addr + 0x0C, 0x77);
  put_u32(graphics_config::addr + 0x14, 0x99);
  f_80023074(&c);
  uint32_t g = graphics_config::addr;
  EXPECT_EQ(R32(g + 0x18), 0x8000u);
  EXPECT_EQ(R32(g + 0x1C), 0x2000u);
  EXPECT_EQ(R32(g + 0x28), 0x2000u);
  EXPECT_EQ(R32(g + 0x04), 640u);
  EXPECT_EQ(R32(g + 0x08), 480u);
  EXPECT_EQ(R32(g + 0x0C), 0x77u);
  EXPECT_EQ(R32(g + 0x14), 0x99u);
  EXPECT_EQ(R8(0x803889C8), 0u);
  EXPECT_EQ(R8(game_settings::addr), 10u) << "the defaults were written first";
  EXPECT_EQ(c.r[3], 1u);

  Fake defaults(0x80023D08, [](Ctx*) { W8(game_settings::addr + 0x50, 7); });
  f_80023074(&c);
  EXPECT_EQ(R8(0x803889C8), 7u);
}

using ScreenModulesTest = GuestTest;

TEST_F(ScreenModulesTest, CallsTheSetUpsInOrderAndReturnsTheLastResult) {
  FakeSet n{kOverlayListInit, kHudLayoutLoad, kScreenDataAlloc, kLoadableSlotsInit,
            kScreenElementsInit};
  Fake marks(kImpactMarksInit);
  marks.returns(0x55);
  f_800234D4(&c);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{kOverlayListInit, kHudLayoutLoad, kScreenDataAlloc,
                                   kLoadableSlotsInit, kScreenElementsInit, kImpactMarksInit}));
  EXPECT_EQ(n[kHudLayoutLoad].call(0).arg(0), 0x8019054Bu);
  EXPECT_EQ(c.r[3], 0x55u);
}
}  // namespace
