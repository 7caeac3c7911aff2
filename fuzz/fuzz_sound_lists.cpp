// The sound manager's text files from the game folder: a sound list file and the sound size
// list, read through the disc stand-in and the file layer by the list reader and the size
// lookup, with the files they name loaded into the sound file table, played and released.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/game/sound/sound_game_data.h"
#include "formats/sdk/audio_kit/sound_images.h"
#include "fuzz/fuzz_guest.h"
#include "fuzz/fuzz_target.h"
#include "game/sound/sound_driver.h"
#include "game/system/files.h"
#include "runtime/guest.h"
#include "sdk/audio_kit/audio_kit.h"
#include "sdk/crt/guest_text.h"

namespace {
using namespace fuzz_guest;
namespace fe = sound::sound_file_entry;

constexpr uint32_t kName = kScratch, kPath = kScratch + 0x400;
// What the sound files own past their tables: the size values end 469 words in.
constexpr uint32_t kSizeValuesEnd = sound::kSoundSizeValues + 4 * sound::kSoundSizeMax;

uint32_t entry(uint32_t i) { return sound::kSoundFileTable + fe::kSize * i; }

// Sound files the lists can name (the same for every input: written once).
void write_sound_files() {
  static bool written = false;
  if (written) return;
  written = true;
  write_scratch_file("files/a.wav", sound_images::make(22050, 1, 300));
  write_scratch_file("files/snd/b.wav", sound_images::make(11025, 2, 100));
  write_scratch_file("files/c d.wav", sound_images::make(32000, 1, 50));
  write_scratch_file("files/snd/e.wav", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'u'});
  // No probe file: the drive-error handling of a failed load then reads nothing.
}

// Every entry is free or holds a file, and its name ends inside its field.
void check_table(const char* what) {
  for (uint32_t i = 0; i < sound::kSoundFileCount; ++i) {
    FUZZ_CHECK(crt_strnlen(entry(i) + fe::kName, fe::kNameSize) < fe::kNameSize,
               std::string(what) + ": a name runs past its field");
    if (R32(entry(i) + fe::kData) == 0)
      FUZZ_CHECK(R32(entry(i) + fe::kFileSize) == 0, std::string(what) + ": a free entry's size");
  }
  uint32_t n = R32(sound::kSoundSizeListCount);
  FUZZ_CHECK(n <= sound::kSoundSizeMax, "more sizes than the size list holds");
  for (uint32_t i = 0; i < n; ++i)
    FUZZ_CHECK(crt_strnlen(sound::kSoundSizeNames + sound::kSoundSizeNameSize * i,
                           sound::kSoundSizeNameSize) < sound::kSoundSizeNameSize,
               "a size-list name runs past its field");
}
}  // namespace

// Input: a byte n, then n bytes of the sound list and the rest the size list. The list is
// loaded with tag 1, each of its first lines and a few fixed paths are looked up in the size
// list, every loaded file is played, and everything is released.
DM_FUZZ_TARGET(sound_lists) {
  size_t at = 0;
  // Lists of up to 255 bytes: the reader pauses 50 microseconds after every byte.
  std::vector<uint8_t> list = take(input, at, take_byte(input, at));
  std::vector<uint8_t> sizes = take(input, at, input.size());
  Ctx c;
  reset(&c);
  sound_game_data::put();
  put_guest_str(sys::kProbeFileName, "probe.bin");
  W32(sys::kFileModeWord, 2);  // sound file data in category 2, as the game loads it
  write_sound_files();
  write_scratch_file("files/list.txt", list);
  write_scratch_file("files/sizes.txt", sizes);
  FUZZ_CHECK(sound::sound_driver_init(&c) == 0, "driver init");
  put_guest_str(kName, "absent/file");
  sys::file_load(&c, kName, 0u);  // the file table
  HeapLevels levels;

  std::vector<Canary> canaries = far_canaries(c);
  canaries.push_back({kSizeValuesEnd, 0x100});
  canaries.push_back({sound::kSoundSizeListLoaded + 1, 3});  // the rest of the flag's word
  canaries.push_back({kPath + 0x200, 0x200});
  fill_canaries(canaries);
  StackWatch stack(&c);

  put_guest_str(kName, "list.txt");
  sound::sound_file_list_load(&c, kName, 1);
  stack.check("the list reader");
  check_table("the list reader");

  // Size lookups: the list's first lines (as far as the path buffer holds them) and fixed paths.
  std::vector<std::string> paths = {"a.wav", "SND/B.WAV", "", "last.wav"};
  std::string text(list.begin(), list.end());
  for (size_t p = 0, k = 0; p < text.size() && k < 4; ++k) {
    size_t e = std::min(text.find_first_of("\r\n", p), text.size());
    paths.push_back(text.substr(p, std::min<size_t>(e - p, 0x1FF)));
    p = e + 1;
  }
  for (const std::string& p : paths) {
    put_guest_str(kPath, std::string(p.c_str()));
    sound::sound_file_size_lookup(&c, kPath, 1u);
    stack.check("the size lookup");
  }
  check_table("the size lookup");

  // Every loaded file plays (the kit reads its image).
  for (uint32_t i = 0; i < sound::kSoundFileCount; ++i) {
    if (R32(entry(i) + fe::kData) == 0) continue;
    FUZZ_CHECK(R32(entry(i) + fe::kTag) == 1, "a loaded file's tag");
    sound::sound_file_start(&c, entry(i) + fe::kName);
  }
  stack.check("the file starts");

  sound::sound_files_release(&c, 0);
  for (uint32_t i = 0; i < sound::kSoundFileCount; ++i)
    FUZZ_CHECK(R32(entry(i) + fe::kData) == 0, "a file stayed loaded");
  FUZZ_CHECK(R32(sys::kOpenFileCount) == 0, "a file stayed open");
  check_canaries(canaries, "the sound lists");
  check_heaps("the sound lists");
  levels.check_same("the released files");
}
DM_FUZZ_SEEDS(sound_lists) {
  auto seed = [](const std::string& list, const std::string& sizes) {
    std::string l = list.substr(0, 255);
    return bytes_of(std::string(1, char(l.size())) + l + sizes);
  };
  return {seed(sound_game_data::sound_list(), sound_game_data::size_list()),
          seed(sound_game_data::sound_list_long_line(), "a.wav"),
          seed(sound_game_data::sound_list_long_name(), "a.wav 3 b.wav"),
          seed("a.wav", std::string(200, 'z') + ".wav 5 " + sound_game_data::size_list()),
          seed("", "")};
}
