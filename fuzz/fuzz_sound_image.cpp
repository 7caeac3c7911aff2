// A sound file image as the audio kit reads it: a loaded file of the sound file table, played
// whole and started on a voice by a descriptor, with the image placed at the very end of guest
// memory so that no read can pass it unnoticed. The kit must read only the image, write none of
// it, and play a readable image for exactly its length.
#include <string>
#include <vector>

#include "formats/game/sound/sound_game_data.h"
#include "formats/sdk/audio_kit/sound_images.h"
#include "fuzz/fuzz_guest.h"
#include "fuzz/fuzz_target.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_stop.h"
#include "game/sound/sound_voices.h"
#include "runtime/clock.h"
#include "runtime/guest.h"
#include "sdk/audio_kit/audio_kit.h"

namespace {
using namespace fuzz_guest;
namespace fe = sound::sound_file_entry;
namespace fd = sound::sound_file_descriptor;

constexpr uint32_t kDesc = kScratch;
constexpr uint32_t kMem2End = kMem2Base + kMem2Size;
constexpr size_t kMaxImage = 1u << 20;

uint32_t handle(uint32_t i) { return R32(sound::kSoundSampleHandles + 4 * i); }
}  // namespace

// Input: the image.
DM_FUZZ_TARGET(sound_image) {
  std::vector<uint8_t> image(input.begin(), input.begin() + std::min(input.size(), kMaxImage));
  if (image.empty()) image.push_back(0);
  Ctx c;
  reset(&c);
  sound_game_data::put();
  FUZZ_CHECK(sound::sound_driver_init(&c) == 0, "driver init");
  const uint32_t at = kMem2End - uint32_t(image.size());
  put_bytes_guest(at, image);
  // The table entry a load would have made.
  uint32_t e = sound::kSoundFileTable;
  W32(e + fe::kData, at);
  put_guest_str(e + fe::kName, "img.wav");
  W32(e + fe::kFileSize, uint32_t(image.size()));
  std::vector<Canary> canaries = far_canaries(c);
  canaries.push_back({at - 0x1000, 0x1000});
  fill_canaries(canaries);
  StackWatch stack(&c);

  std::optional<audio_kit::ImageInfo> info = audio_kit::read_image(at);
  if (info) {
    FUZZ_CHECK(info->frames > 0 && info->rate > 0 && info->channels > 0, "image info");
  }

  // Played whole: playing for the image's length at its rate, then done.
  sound::sound_file_start(&c, e + fe::kName);
  stack.check("the file start");
  uint32_t h = handle(16);
  const AudioKitSample* s = audio_kit_sample(h);
  FUZZ_CHECK(s && s->image == at && s->readable == info.has_value(), "the whole-file sample");
  if (info) {
    FUZZ_CHECK(s->rate == int32_t(info->rate), "the image's rate");
    unsigned __int128 ticks =
        ((unsigned __int128)info->frames * kTimeBaseHz + info->rate - 1) / info->rate;
    if (ticks < (unsigned __int128)1 << 40) {
      clock_advance(uint64_t(ticks) - 1);
      FUZZ_CHECK(hle_audio_kit_sample_status(h) == audio_kit::kPlaying, "ended early");
      clock_advance(1);
    } else {
      clock_advance(uint64_t(1) << 40);
    }
    FUZZ_CHECK(
        ticks >= (unsigned __int128)1 << 40 || hle_audio_kit_sample_status(h) == audio_kit::kDone,
        "did not end");
  } else {
    FUZZ_CHECK(hle_audio_kit_sample_status(h) == audio_kit::kDone, "an unreadable image played");
  }

  // Started on voice 0 to loop: it plays on until stopped.
  mem_fill(kDesc, 0, fd::kSize);
  put_guest_str(kDesc + fd::kPath, "img.wav");
  W32(kDesc + fd::kLoop, 1);
  sound::sound_descriptor_start(&c, kDesc, 0);
  stack.check("the descriptor start");
  FUZZ_CHECK(R32(kDesc + fd::kFileSize) == image.size(), "the descriptor's size");
  clock_advance(kTimeBaseHz * 3600);
  FUZZ_CHECK(sound::sound_sample_is_playing(&c, 0) == (info ? 1 : 0), "the loop");
  sound::sound_sample_stop(&c, 0);
  FUZZ_CHECK(sound::sound_sample_is_playing(&c, 0) == 0, "the stop");

  std::vector<uint8_t> after(image.size());
  mem_read_block(at, after.data(), uint32_t(after.size()));
  FUZZ_CHECK(after == image, "the kit wrote into the image");
  check_canaries(canaries, "the sound image");
  check_heaps("the sound image");
}
DM_FUZZ_SEEDS(sound_image) {
  return {sound_images::make(22050, 1, 300),
          sound_images::make(32000, 2, 64, SF_FORMAT_WAV | SF_FORMAT_PCM_U8),
          sound_images::make(44100, 1, 100, SF_FORMAT_AIFF | SF_FORMAT_PCM_16),
          sound_images::make(8000, 1, 700, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM),
          sound_images::make(11025, 1, 200, SF_FORMAT_AU | SF_FORMAT_PCM_16),
          bytes_of("RIFF"),
          {}};
}
