// The stages' files of the synthetic folder as the stages read them: every name the image holds
// for a stage's or the play scene's load is a file of the folder, in the format its loader reads.
#include <algorithm>
#include <cstdio>
#include <string>

#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_update.h"
#include "game/stages/stage1.h"
#include "game/stages/stage10.h"
#include "game/stages/stage2.h"
#include "game/stages/stage3.h"
#include "game/stages/stage4.h"
#include "game/stages/stage5.h"
#include "game/stages/stage8.h"
#include "game/stages/stage9.h"
#include "game/stages/stage_setup.h"
#include "tests/tools/synthetic_image_test.h"
#include "tools/synthetic_game.h"
#include "tools/synthetic_stages.h"

namespace {
class SyntheticStageFilesTest : public SyntheticImageTest {
 protected:
  void SetUp() override {
    SyntheticImageTest::SetUp();
    load();
  }
  static uint32_t be(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
      v = v << 8 | (at + size_t(i) < b.size() ? b[at + size_t(i)] : 0);
    return v;
  }
};

// Each stage's sound list, named by the play scene's format with the stage number, lists sound
// files of the folder, each a WAV file.
TEST_F(SyntheticStageFilesTest, EachStagesSoundListNamesWavFilesOfTheFolder) {
  const std::string format = get_str(scenes::kFmtStageSoundFile, 64);
  for (int n = 1; n <= 10; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, format.c_str(), n);
    const std::vector<uint8_t> list = file(name);
    ASSERT_FALSE(list.empty()) << name;
    std::string text(list.begin(), list.end()), line;
    int sounds = 0;
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      line = text.substr(at, text.find('\n', at) - at);
      if (line.empty()) continue;
      const std::vector<uint8_t> wav = file(line);
      EXPECT_EQ(std::string(wav.begin(), wav.begin() + std::min<size_t>(4, wav.size())), "RIFF")
          << name << ": " << line;
      ++sounds;
    }
    EXPECT_GE(sounds, 1) << name;
  }
}

// The pictures the play scene and the stages load by name are texture palette files.
TEST_F(SyntheticStageFilesTest, TheStagesPictureNamesAreTexturePaletteFiles) {
  using namespace stages;
  const uint32_t names[] = {scenes::kNamePlayTextureB,
                            scenes::kNamePlayTextureC,
                            kNameResultsTexture,
                            kNameOverlayA,
                            kNameOverlayB,
                            kStage2NameBoard,
                            kStage2NameBrush,
                            kStage2NameOverlay,
                            kStage3NameGround,
                            kStage3NameSheet,
                            kStage3NameBlast,
                            kNameS4Backdrop,
                            kStage5NameBackground,
                            kStage5NameBanner0,
                            kStage5NameBanner1,
                            kStage5NameBannerCpu,
                            kStage5NameBannerNone,
                            kStage8NameLayer,
                            kStage8NameSprite,
                            kStage8NameLayerReload,
                            kStage9NameTexture,
                            kStage9NameTextureB,
                            kStage10NamePicture};
  for (uint32_t at : names) {
    const std::string name = get_str(at, 64);
    EXPECT_FALSE(name.empty()) << std::hex << at;
    EXPECT_EQ(be(file(name), 0, 4), 2142000u) << name << ": the palette file version";
  }
}

// Stage 2's brush mask has a byte for each cell of the brush texture and carves somewhere;
// stage 10's hit mask has its 512 rows of 83 bytes, opaque and clear ones both.
TEST_F(SyntheticStageFilesTest, TheStagesMasksHaveTheSizesTheirStagesRead) {
  using namespace stages;
  const std::vector<uint8_t> brush_tex = file(get_str(kStage2NameBrush, 64));
  const std::vector<uint8_t> brush = file(get_str(kStage2FileB, 64));
  EXPECT_EQ(brush.size(), size_t(be(brush_tex, 0x20, 2)) * be(brush_tex, 0x22, 2));
  EXPECT_NE(std::count(brush.begin(), brush.end(), 0), long(brush.size()));
  EXPECT_FALSE(file(get_str(kStage2FileA, 64)).empty());
  const std::vector<uint8_t> mask = file(get_str(kStage10NameMask, 64));
  ASSERT_EQ(mask.size(), size_t(kStage10MaskSize));
  const long clear = std::count(mask.begin(), mask.end(), 0);
  EXPECT_GT(clear, 0);
  EXPECT_LT(clear, long(mask.size()));
  for (uint32_t r : {0u, 255u, 511u})
    for (uint32_t col : {0u, 41u, 42u, 82u})
      EXPECT_EQ(mask[r * kStage10MaskColumns + col] != 0, synthetic_stage10_opaque(r, col))
          << r << " " << col;
}
}  // namespace
