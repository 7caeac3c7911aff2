// The synthetic folder's clip loader data as the resource opener reads it: the clips the stages
// and the HUD name are opened by the game's clip loader with the properties of the movie info
// table, which are those of their movie files; other names are taken by no loader. And the
// names the play session's start-up loads are files of the folder.
#include "tools/synthetic_assets.h"

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/sdk/video_kit/movie_maker.h"
#include "game/effects/beams.h"
#include "game/effects/particle_system.h"
#include "game/effects/pickups.h"
#include "game/effects/status_display.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/play/screen_elements.h"
#include "game/play/session.h"
#include "game/stages/stage6.h"
#include "game/stages/stage7.h"
#include "game/system/clip_loader.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/video/movie_manager.h"
#include "tests/support/guest_heap.h"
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

// Each clip opens into the record with its movie's size, frame count and rate: the movie layer
// runs (the heap faked), the info table and the name handling are the image's.
TEST_F(SyntheticAssetsTest, ClipsOpenWithThePropertiesOfTheirMovies) {
  GuestHeap heap{0x81000000u, 8, 0};  // zero-filled blocks, as mem_alloc gives them
  Fake register_low_memory(sys::heap_table_register);
  namespace mo = video::movie_object;
  ASSERT_EQ(synthetic_clips().size(), 14u);
  for (const SyntheticClip& k : synthetic_clips()) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(files_.count(k.name), 1u);
    const std::vector<MoviePlanes> frames = movie_reference_decode(files_.at(k.name));
    ASSERT_EQ(frames.size(), k.frames);
    EXPECT_EQ(frames[0].width, k.width);
    EXPECT_EQ(frames[0].height, k.height);
    ASSERT_EQ(open(k.name), 1);
    EXPECT_EQ(get_str(kRecord + mr::kName, 64), k.name);
    EXPECT_EQ(R32(kRecord + mr::kFrameCount), k.frames);
    EXPECT_EQ(R16(kRecord + mr::kWidth), k.width);
    EXPECT_EQ(R16(kRecord + mr::kHeight), k.height);
    EXPECT_EQ(RF32(kRecord + mr::kFrameRate), float(k.rate));
    EXPECT_EQ(R32(kRecord + mr::kCloseHook), sys::clip_close.addr);
    // The movie is read into memory from the clip file itself.
    const uint32_t movie = R32(kRecord + mr::kMovie);
    ASSERT_NE(movie, 0u);
    EXPECT_EQ(get_str(movie + mo::kName, 128), k.name);
    EXPECT_EQ(R8(movie + mo::kSource), 0u);
  }
  // The stages' clips are the folder's.
  for (uint32_t at :
       {stages::kStage6NameAnim0, stages::kStage7NameMedia4, stages::kStage7NameMedia3})
    EXPECT_NO_THROW(synthetic_clip(get_str(at, 64))) << get_str(at, 64);
  EXPECT_THROW(synthetic_clip("other.avi"), std::logic_error);
}

TEST_F(SyntheticAssetsTest, OnlyClipsOfTheInfoTableOpen) {
  GuestHeap heap{0x81000000u, 8, 0};
  Fake register_low_memory(sys::heap_table_register);
  std::string upper = synthetic_clips()[0].name;
  for (char& ch : upper) ch = char(std::toupper(uint8_t(ch)));
  const struct {
    std::string name;
    int32_t answer;
    bool in_folder;
  } cases[] = {
      {upper, 1, false},  // extensions and the info table's names compare without case
      {"other" + synthetic_clip_extension(), 0, false},     // a clip the info table lacks
      {get_str(stages::kStage6NameBackdrop, 64), 0, true},  // a picture: no loader
      {"noextension", 0, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const size_t objects = heap.allocs.size();
    EXPECT_EQ(open(k.name), k.answer);
    EXPECT_EQ(R32(kRecord + mr::kOpen), uint32_t(k.answer));
    EXPECT_EQ(files_.count(k.name) == 1, k.in_folder);
    // A clip that did not open left no movie object behind.
    if (k.answer == 0) {
      EXPECT_EQ(R32(kRecord + mr::kMovie), 0u);
      for (size_t i = objects; i < heap.allocs.size(); ++i)
        EXPECT_FALSE(heap.live(heap.allocs[i].addr));
    }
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
