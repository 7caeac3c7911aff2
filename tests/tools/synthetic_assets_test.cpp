// The synthetic folder's loader table as the resource opener reads it: the clips the stages and
// the HUD name are taken by the routine of the folder's entry, other names by none; and the
// names the play session's start-up loads are files of the folder.
#include "tools/synthetic_assets.h"

#include <cctype>
#include <string>

#include "game/effects/beams.h"
#include "game/effects/particle_system.h"
#include "game/effects/pickups.h"
#include "game/effects/status_display.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/play/screen_elements.h"
#include "game/play/session.h"
#include "game/stages/stage6.h"
#include "game/stages/stage7.h"
#include "game/system/resource_records.h"
#include "tests/tools/synthetic_image_test.h"
#include "tools/synthetic_game.h"

namespace {
namespace mr = sys::media_record;
constexpr uint32_t kName = 0x80600000u, kRecord = 0x80600100u;

class SyntheticAssetsTest : public SyntheticImageTest {
 protected:
  void SetUp() override {
    SyntheticImageTest::SetUp();
    load();
  }
  // Opens `name` as the stages do (mode 3); the opener's answer.
  int32_t open(const std::string& name) {
    put_str(kName, name);
    mem_fill(kRecord, 0, mr::kSize);
    return sys::build_resource_path(&c, kName, kRecord, 3);
  }
};

TEST_F(SyntheticAssetsTest, ClipsOpenThroughTheLoaderTableAndOtherNamesDoNot) {
  std::string upper = "CLIP" + synthetic_clip_extension();
  for (char& ch : upper) ch = char(std::toupper(uint8_t(ch)));
  const struct {
    std::string name;
    int32_t answer;
    bool in_folder;
  } cases[] = {
      {get_str(stages::kStage6NameAnim0, 64), 1, true},
      {get_str(stages::kStage7NameMedia4, 64), 1, true},
      {get_str(stages::kStage7NameMedia3, 64), 1, true},
      {kSyntheticHudMovie, 1, true},
      {upper, 1, false},                                    // extensions compare without case
      {get_str(stages::kStage6NameBackdrop, 64), 0, true},  // a picture: no loader
      {"noextension", 0, false},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(open(k.name), k.answer) << k.name;
    // An opened clip keeps its name; the loader reads nothing and leaves the record empty.
    EXPECT_EQ(get_str(kRecord + mr::kName, 64), k.answer == 1 ? k.name : "") << k.name;
    EXPECT_EQ(R32(kRecord + mr::kFrameCount), 0u) << k.name;
    EXPECT_EQ(files_.count(k.name) == 1, k.in_folder) << k.name;
  }
}

TEST_F(SyntheticAssetsTest, TheSessionsStartUpNamesAreFilesOfTheFolder) {
  for (uint32_t at : {effects::kImgParticleTextureName, mesh::kMeshKindAtlasName,
                      play::kSeWipePictureName, play::kImgSpawnerFileName, effects::kPickupSetName,
                      effects::kStatusNames, effects::kSplashNameNone, effects::kSplashNameFullB}) {
    const std::string name = get_str(at, 128);
    EXPECT_FALSE(name.empty()) << std::hex << at;
    EXPECT_TRUE(files_.count(name)) << name;
  }
  // The beams' numbered names: base, index and suffix.
  const std::string beam =
      get_str(effects::kBeamNameBaseB, 64) + "2" + get_str(effects::kBeamNameSuffix, 64);
  EXPECT_TRUE(files_.count(beam)) << beam;
}
}  // namespace
