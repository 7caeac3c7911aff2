// The synthetic game folder's main.dol: what the game reads lands at its address once the image
// is loaded as the program loads it, in sections a DOL can hold.
#include "tools/synthetic_game.h"

#include <set>
#include <string>

#include "game/draw2d/texture_manager.h"
#include "game/flow/attract.h"
#include "game/flow/attract_screens.h"
#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/loader_thread.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_table.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/system/files.h"
#include "game/video/remote_input.h"
#include "runtime/dol.h"
#include "runtime/memory.h"
#include "runtime/table.h"
#include "tests/support/guest_test.h"

namespace {
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return b.size() < at + 4 ? 0
                           : uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 |
                                 uint32_t(b[at + 2]) << 8 | b[at + 3];
}
std::string guest_str(uint32_t a) {
  std::string s;
  for (uint8_t ch; (ch = R8(a)) != 0 && s.size() < 64; ++a) s += char(ch);
  return s;
}

class SyntheticGameTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    file_ = synthetic_dol(&ranges_, &entry_, &files_);
    parsed_ = dol_parse(file_);
    ASSERT_TRUE(parsed_.dol) << parsed_.error;
    dol_load(*parsed_.dol, file_);
  }
  bool in_data(uint32_t a) const {
    for (const SyntheticRange& r : ranges_)
      if (!r.bss && !r.text && a - r.addr < r.size) return true;
    return false;
  }
  std::vector<uint8_t> file_;
  std::vector<SyntheticRange> ranges_;
  SyntheticFiles files_;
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
  EXPECT_EQ(R32(flow::kRequestedScene), 2u) << "the game mode starts with the attract scene";
  // The drive's probe file is named and in the folder.
  EXPECT_EQ(guest_str(sys::kProbeFileName), synthetic_probe_file_name());
  EXPECT_TRUE(files_.count(synthetic_probe_file_name()));
}

// The front end's screens: the kinds it looks up are there, and every item's texture is a file
// of the folder in the palette format, enough of them for the loader's first requests.
TEST_F(SyntheticGameTest, MenuScreensNameTexturesTheFolderHolds) {
  namespace msd = frontend::menu_screen_def;
  namespace mid = frontend::menu_item_def;
  std::set<int32_t> kinds;
  uint32_t textures = 0;
  for (uint32_t n = 0; n < frontend::kMenuScreenCount; ++n) {
    kinds.insert(RS32(frontend::kMenuScreenDefs + msd::kSize * n + msd::kScreenKind));
    const uint32_t list = R32(frontend::kMenuItemDefLists + 4 * n);
    ASSERT_NE(list, 0u) << n;
    EXPECT_TRUE(in_data(list)) << n << ": the list lies in a data section";
    for (uint32_t d = list; RS32(d + mid::kKind) != 0; d += mid::kSize) {
      const int32_t kind = RS32(d + mid::kKind);
      EXPECT_TRUE(kind == frontend::kItemTextButton || kind == frontend::kItemOption ||
                  kind == frontend::kItemImageButton || kind == frontend::kItemValueButton ||
                  kind == frontend::kItemImage)
          << n << ": kind " << kind;
      if (kind == frontend::kItemOption) continue;
      const std::string name = guest_str(R32(d + mid::kName));
      ASSERT_TRUE(files_.count(name)) << n << ": " << name;
      EXPECT_EQ(be32(files_[name], 0), 2142000u) << name << ": the palette file version";
      ++textures;
    }
  }
  for (int32_t kind : {frontend::kIdleScreenKindA, frontend::kIdleScreenKindB,
                       frontend::kStartScreenKind, frontend::kIntroNextScreenKind,
                       frontend::kSettingsScreenKind, frontend::kPlayChoiceScreenKind})
    EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_GE(textures, flow::kLoaderFirstRequests);
  EXPECT_TRUE(files_.count(guest_str(draw2d::kImgDefaultTextureName)));
  // The picture buttons' third and fourth images have fixed names.
  for (uint32_t a : {frontend::kImageButtonName3, frontend::kImageButtonName4})
    EXPECT_TRUE(files_.count(guest_str(a))) << guest_str(a);
}

// The attract scene's screen table names translated routines (or none), every screen of the
// cycle has an update routine, and the pictures the enter routines load are files of the folder.
TEST_F(SyntheticGameTest, AttractScreenTableNamesTranslatedRoutines) {
  namespace as = flow::attract_screen;
  for (uint32_t r = 0; r < as::kCount; ++r) {
    const uint32_t rec = flow::kAttractScreenTable + as::kSize * r;
    EXPECT_NE(R32(rec + as::kUpdate), 0u) << r;
    for (uint32_t w : {as::kEnter, as::kUpdate, as::kExit})
      if (uint32_t fn = R32(rec + w)) {
        EXPECT_NE(lookup(fn), nullptr) << r << " +" << w;
      }
  }
  for (uint32_t name :
       {flow::kAttractImageName, flow::kAttractImageBName, flow::kAttractImageCName})
    EXPECT_TRUE(files_.count(guest_str(name))) << guest_str(name);
  EXPECT_GT(RF32(flow::kAttractImageTime), 0.0f);
  EXPECT_GT(RF32(flow::kAttractStatsTime), 0.0f);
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
