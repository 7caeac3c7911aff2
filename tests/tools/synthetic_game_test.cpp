// The synthetic game folder's main.dol: what the game reads lands at its address once the image
// is loaded as the program loads it, in sections a DOL can hold.
#include "tools/synthetic_game.h"

#include <string>

#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_table.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/video/remote_input.h"
#include "runtime/dol.h"
#include "runtime/memory.h"
#include "tests/support/guest_test.h"

namespace {
std::string guest_str(uint32_t a) {
  std::string s;
  for (uint8_t ch; (ch = R8(a)) != 0 && s.size() < 64; ++a) s += char(ch);
  return s;
}

class SyntheticGameTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    file_ = synthetic_dol(&ranges_, &entry_);
    parsed_ = dol_parse(file_);
    ASSERT_TRUE(parsed_.dol) << parsed_.error;
    dol_load(*parsed_.dol, file_);
  }
  std::vector<uint8_t> file_;
  std::vector<SyntheticRange> ranges_;
  uint32_t entry_ = 0;
  DolParse parsed_;
};

TEST_F(SyntheticGameTest, ImageHoldsStartUpConstantsAtTheirAddresses) {
  EXPECT_EQ(guest_str(flow::kBootFileName), synthetic_boot_file_name());
  EXPECT_EQ(guest_str(flow::kFrontEndModeName), "frontend");
  EXPECT_EQ(guest_str(flow::kGameModeName), "game");
  EXPECT_EQ(guest_str(flow::kRunModeName15), "~x");
  EXPECT_DOUBLE_EQ(RF64(flow::kFrameTimeLimit), 0.1);
  EXPECT_EQ(R32(flow::kFlowLevelCases + 4 * 9), flow::flow_setup_table_fill + 0x40);
  EXPECT_EQ(R32(video::kRemoteChannelTable + 4 * 3), 3u);
  EXPECT_EQ(R8(flow::kFrontendResumeFlag), 1u);
  const uint32_t last = frontend::kLanguageItemCount - 1;
  const uint32_t name = frontend::kLanguageItemNames + frontend::kLanguageItemNamesStride * last;
  EXPECT_EQ(guest_str(name), "item" + std::to_string(last));
  EXPECT_EQ(R32(frontend::kLanguageItemDefs + frontend::kLanguageItemDefStride * last +
                frontend::menu_item_def::kName),
            name);
  // Every screen's item list is the same lone end record (a zero word).
  const uint32_t list = R32(frontend::kMenuItemDefLists);
  EXPECT_NE(list, 0u);
  EXPECT_EQ(R32(list), 0u);
  for (uint32_t n = 1; n < frontend::kMenuScreenCount; ++n)
    EXPECT_EQ(R32(frontend::kMenuItemDefLists + 4 * n), list) << n;
}

TEST_F(SyntheticGameTest, SectionsFitTheDolAndTheBssCoversTheGlobals) {
  const Dol& dol = *parsed_.dol;
  EXPECT_EQ(dol.entry, entry_);
  int text = 0, data = 0;
  uint32_t prev_end = 0;
  for (const SyntheticRange& r : ranges_) {
    if (r.bss) {
      EXPECT_EQ(r.addr, dol.bss_addr);
      EXPECT_EQ(r.size, dol.bss_size);
      continue;
    }
    (r.text ? text : data)++;
    EXPECT_GE(r.addr, prev_end) << "sections in address order, apart";
    prev_end = r.addr + r.size;
  }
  EXPECT_EQ(text, 1);
  EXPECT_GE(data, 1);
  EXPECT_LE(data, 11) << "a DOL has 11 data sections";
  // The small-data globals the front end keeps lie inside the cleared range, below the arena.
  EXPECT_LE(dol.bss_addr, flow::kFrontendResumeFlag);
  EXPECT_GT(dol.bss_addr + dol.bss_size, flow::kFrontendResumeFlag);
  EXPECT_GT(dol.bss_addr + dol.bss_size, flow::kSceneTable);
}
}  // namespace
