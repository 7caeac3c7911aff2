// Shared set-up for the sound manager's tests: the game data the driver layer and the sound files
// read, the game heap and the file layer faked, and the audio kit stand-in as it is.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/game/sound/sound_game_data.h"
#include "formats/sdk/audio_kit/sound_images.h"
#include "game/flow/main_module.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_stop.h"
#include "game/sound/sound_voices.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "runtime/boot_globals.h"
#include "sdk/audio_kit/audio_kit.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace sound_test {
namespace fe = sound::sound_file_entry;
namespace fh = sys::file_handle;

using namespace sound_game_data;
inline void put_game_data() { sound_game_data::put(); }

inline uint32_t entry(uint32_t i) { return sound::kSoundFileTable + fe::kSize * i; }
inline uint32_t handle(uint32_t i) { return R32(sound::kSoundSampleHandles + 4 * i); }
inline uint32_t voice(uint32_t v) {
  return sound::kSoundVoiceTable + sound::sound_voice::kSize * v;
}

// The file layer faked over named files: a load makes an 88-byte handle (category 4) and a data
// block (category 2, the bytes and a terminator) from the test heap; a load can give no handle,
// or a handle without data, a given number of times first.
class FakeFiles {
 public:
  explicit FakeFiles(GuestHeap& heap) : heap_(heap) {}
  std::map<std::string, std::string> files;
  std::map<std::string, int> fail, no_data;  // loads of that name still to fail that way
  std::vector<std::string> loads;
  std::vector<uint32_t> closed, released;

  uint32_t load(const std::string& name) {
    loads.push_back(name);
    auto it = files.find(name);
    if (it == files.end() || take(fail, name)) return 0;
    uint32_t h = heap_.allocate(fh::kSize, 4);
    mem_fill(h, 0, fh::kSize);
    uint32_t data = heap_.allocate(uint32_t(it->second.size()) + 1, 2);
    mem_write_block(data, it->second.data(), uint32_t(it->second.size()));
    W8(data + uint32_t(it->second.size()), 0);
    W32(h + fh::kLoadedSize, uint32_t(it->second.size()));
    W32(h + fh::kBuffer, data);
    W32(h + fh::kData, take(no_data, name) ? 0 : data);
    W32(h + fh::kCursor, data);
    return h;
  }
  // The data block a load of `name` made (the last one).
  uint32_t data_of(uint32_t h) const { return R32(h + fh::kBuffer); }

  Fake load_{sys::file_load, [this](Ctx* k) {
               EXPECT_EQ(get_str(k->r[4]), "r") << "the mode text";
               k->r[3] = load(get_str(k->r[3]));
               handles.push_back(k->r[3]);
             }};
  Fake get_data_{sys::file_get_data, [](Ctx* k) { k->r[3] = R32(k->r[3] + fh::kData); }};
  Fake get_size_{sys::file_get_size, [](Ctx* k) { k->r[3] = R32(k->r[3] + fh::kLoadedSize); }};
  Fake close_{sys::file_close, [this](Ctx* k) {
                closed.push_back(k->r[3]);
                heap_.release(R32(k->r[3] + fh::kBuffer), 2);
                heap_.release(k->r[3], 4);
              }};
  Fake release_{sys::file_scan, [this](Ctx* k) {
                  released.push_back(k->r[3]);
                  heap_.release(k->r[3], 4);
                  k->r[3] = R32(k->r[3] + fh::kBuffer);
                }};
  Fake discard_{sys::file_load_discard};
  std::vector<uint32_t> handles;  // what each load answered

 private:
  static bool take(std::map<std::string, int>& m, const std::string& name) {
    auto it = m.find(name);
    if (it == m.end() || it->second == 0) return false;
    --it->second;
    return true;
  }
  GuestHeap& heap_;
};

// The base of the driver layer's, the sound files' and the start-up's tests.
class SoundCoreTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_game_data();
  }
  // The driver brought up as start-up does it.
  void init_driver() { ASSERT_EQ(sound::sound_driver_init(&c), 0); }

  // A loaded table entry as sound_file_read leaves it, with a sound image of `frames` frames at
  // 22,050 Hz as its data.
  uint32_t put_entry(uint32_t i, const std::string& name, int32_t tag, uint32_t frames = 2205) {
    std::vector<uint8_t> img = sound_images::make(22050, 1, frames);
    uint32_t data = heap_.allocate(uint32_t(img.size()), 2);
    put_bytes(data, img);
    put_u32(entry(i) + fe::kData, data);
    put_str(entry(i) + fe::kName, name);
    put_u32(entry(i) + fe::kFileSize, uint32_t(img.size()));
    put_u32(entry(i) + fe::kTag, uint32_t(tag));
    return data;
  }

  GuestHeap heap_;
  FakeFiles files_{heap_};
  Fake debug_{sys::debug_print};
  Fake frame_end_{flow::frame_end_reset_check};
};
}  // namespace sound_test
