// The audio driver layer and the sound files: the only routines that reach the audio kit.
//
// Everything read from the game folder is checked before it is written anywhere: a name that
// does not fit a table entry, a list line longer than the line buffer, a size list with more
// names than its table, a name without a size at its end, and files that cannot be loaded are
// refused with a log line. A voice index outside 0-15 reaches no sample.
#include "game/sound/sound_driver.h"

#include <set>
#include <string>

#include "game/flow/main_module.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_stop.h"
#include "game/sound/sound_voices.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/ticks.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "runtime/runtime.h"
#include "sdk/audio_kit/audio_kit.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"

using namespace sound;

namespace {
namespace fe = sound_file_entry;
namespace fd = sound_file_descriptor;
namespace sv = sound_voice;

constexpr uint32_t kLogNameMax = 256;

// The names the size list was found to lack, and the names of each sound list that did not load
// ("list\nname"), each logged once; cleared with the runtime.
std::set<std::string> g_sizes_missing, g_list_misses;
const ResetHook k_reset_sizes_missing{[] {
  g_sizes_missing.clear();
  g_list_misses.clear();
}};

uint32_t entry(uint32_t i) { return kSoundFileTable + fe::kSize * i; }
uint32_t sample_handle(uint32_t i) { return R32(kSoundSampleHandles + 4 * i); }
uint32_t voice(uint32_t v) { return kSoundVoiceTable + sv::kSize * v; }
uint32_t size_name(uint32_t i) { return kSoundSizeNames + kSoundSizeNameSize * i; }

// The voice's sample handle, or nothing for an index that names no voice.
bool voice_handle(int32_t v, uint32_t* handle) {
  if (v < 0 || uint32_t(v) >= kVoiceSampleCount) {
    log_line("sound", "voice index %d names no voice sample: ignored", v);
    return false;
  }
  *handle = sample_handle(uint32_t(v));
  return true;
}

// The first entry whose name is `name`, or -1.
int32_t find_entry(Ctx* c, uint32_t name) {
  for (uint32_t i = 0; i < kSoundFileCount; ++i) {
    if (crt::strcmp(c, entry(i) + fe::kName, name) == 0) return int32_t(i);
    irq_check(c);
  }
  return -1;
}

// A name fits an entry's name field (and the size list's).
bool name_fits(uint32_t name, const char* what) {
  if (crt_strnlen(name, kSoundNameMax + 1) <= kSoundNameMax) return true;
  log_line("sound", "%s \"%s...\" is longer than %u characters: refused", what,
           crt_read_str(name, 64).c_str(), kSoundNameMax);
  return false;
}

// Starts the file of entry `i` on the voice's sample unless that plays: the kit's calls of a
// descriptor start, the position and timed parameter only when `place` is set.
void start_on_voice(uint32_t h, uint32_t data, uint32_t loop, bool place) {
  if (hle_audio_kit_sample_status(h) == audio_kit::kPlaying) return;
  hle_audio_kit_sample_set_file(h, data, 0);
  hle_audio_kit_sample_set_loop_count(h, int32_t(1 - loop));
  int32_t rate = hle_audio_kit_sample_get_rate(h);
  hle_audio_kit_sample_set_user_data(h, 0, uint32_t(rate));
  if (place) {
    float p = RF32(kDescriptorPosition);
    hle_audio_kit_set_vector3(h, p, p, p);
    hle_audio_kit_set_timed_param(h, 0, RF32(kDescriptorParamA), RF32(kDescriptorParamB));
  }
  hle_audio_kit_sample_start(h);
}
}  // namespace

// r3 = size.
GUEST_FN(8003F040, 36, sound::sound_kit_alloc) {
  c->r[3] = sys::mem_alloc(c, c->r[3], kSoundKitCategory);
}

// r3 = block.
GUEST_FN(8003F064, 36, sound::sound_kit_free) { sys::mem_free(c, c->r[3], kSoundKitCategory); }

namespace {
// sound_file_read's body: the entry index, or -1.
int32_t read_file(Ctx* c, uint32_t name, int32_t tag) {
  int32_t found = find_entry(c, name);
  if (found >= 0) return found;
  if (!name_fits(name, "sound file name")) return -1;
  for (uint32_t j = 0; j < kSoundFileCount; ++j) {
    uint32_t e = entry(j);
    if (R32(e + fe::kData) != 0 || crt::strcmp(c, e + fe::kName, kFreeEntryFormat) != 0) {
      irq_check(c);
      continue;
    }
    // A drive that reports a problem (an open cover, a disc error) is waited out, with the
    // frames kept coming so that a reset or shutdown is served meanwhile.
    uint32_t state = hle_dvd_drive_state_query();
    W32(sys::kDvdDriveStateLast, state);
    while (state > 2) {
      sleep_ms(c, 10);
      flow::frame_end_reset_check(c);
      state = hle_dvd_drive_state_query();
      W32(sys::kDvdDriveStateLast, state);
    }
    uint32_t h = sys::file_load(c, name, kFileModeText);
    uint32_t data = h ? sys::file_get_data(c, h) : 0;
    if (data == 0) {
      // One more try after the drive-error handling has read the drive's probe file.
      sys::file_load_discard(c);
      if (h) sys::file_close(c, h);
      h = sys::file_load(c, name, kFileModeText);
      if (h == 0) return -1;
      data = sys::file_get_data(c, h);
      if (data == 0) {
        log_line("sound", "sound file %s has no data", crt_read_str(name, kLogNameMax).c_str());
        sys::file_close(c, h);
        return -1;
      }
    }
    W32(e + fe::kData, data);
    crt::format_into_buffer(c, e + fe::kName, kFileNameFormat, name);
    W32(e + fe::kTag, uint32_t(tag));
    W32(e + fe::kFileSize, sys::file_get_size(c, h));
    // A file the kit cannot play whole is kept (the game goes on without its sound); the log
    // names it.
    audio_kit_check_image(data, R32(e + fe::kFileSize), crt_read_str(name, kLogNameMax));
    sys::file_scan(c, h);  // the data block is the table's from now on
    return int32_t(j);
  }
  return -1;
}
}  // namespace

// r3 = name, r4 = release tag.
GUEST_FN(8003F088, 568, sound::sound_file_read) {
  c->r[3] = uint32_t(read_file(c, c->r[3], int32_t(c->r[4])));
}

GUEST_FN(8003F2C0, 328, sound::sound_driver_init) {
  hle_audio_kit_set_alloc_callback(sound_kit_alloc.addr);
  hle_audio_kit_set_free_callback(sound_kit_free.addr);
  hle_audio_kit_startup();
  uint32_t driver = hle_audio_kit_open_output(c, kOutputRate, kOutputBits, kOutputChannels, 0);
  W32(kSoundDriverHandle, driver);
  hle_audio_kit_set_effect_level(driver, 0, 0, RF32(kEffectLevel));
  for (uint32_t i = 0; i < kSampleHandleCount; ++i) {
    uint32_t h = hle_audio_kit_alloc_sample(c, driver);
    W32(kSoundSampleHandles + 4 * i, h);
    hle_audio_kit_init_sample(h, i < kVoiceSampleCount ? kVoiceSampleCode : kFileSampleCode);
    irq_check(c);
  }
  crt::memset(c, kSoundFileTable, 0, kSoundFileCount * fe::kSize);
  for (uint32_t i = 0; i < kSoundFileCount; ++i) {
    crt::format_into_buffer(c, entry(i) + fe::kName, kFreeEntryFormat);
    irq_check(c);
  }
  hle_audio_kit_set_master_volume(driver, RF32(kWholeFileLevel));
  c->r[3] = 0;
}

// r3 = descriptor, r4 = voice index.
GUEST_FN(8003F408, 816, sound::sound_descriptor_start) {
  const uint32_t d = c->r[3];
  const int32_t v = int32_t(c->r[4]);
  if (crt_strnlen(d + fd::kPath, kDescriptorPathSize) >= kDescriptorPathSize) {
    log_line("sound", "sound file descriptor %08X: its path does not end: not started", d);
    return;
  }
  GuestFrame frame(c, kDescriptorPathSize);
  const uint32_t path = frame.at();
  crt::format_into_buffer(c, path, kFileNameFormat, d + fd::kPath);
  sys::path_normalise_separators(c, path);

  int32_t i = find_entry(c, path);
  bool loaded_now = false;
  if (i < 0) {
    sys::debug_print(c, kDescriptorMissingFormat, path);
    sys::debug_print(c, kDescriptorLoadFormat);
    sound_file_read(c, path, 2);
    i = find_entry(c, path);
    if (i < 0) {
      log_line("sound", "sound file %s cannot be loaded: not started",
               crt_read_str(path, kLogNameMax).c_str());
      return;
    }
    loaded_now = true;
  }
  const uint32_t e = entry(uint32_t(i));
  const uint32_t loop = R32(d + fd::kLoop);
  uint32_t h = 0;
  if (voice_handle(v, &h)) {
    // A voice a positional cue took keeps its own place; a file loaded just now gets the
    // default one whatever the voice.
    bool place = loaded_now || R32(voice(uint32_t(v)) + sv::kPositional) == 0;
    start_on_voice(h, R32(e + fe::kData), loop, place);
  }
  if (!loaded_now) W32(d + fd::kFileSize, R32(e + fe::kFileSize));
}

// r3 = level (unsigned).
GUEST_FN(8003F738, 68, sound::sound_driver_set_master_volume) {
  float q = u32_to_float(c->r[3]) / RF32(kLevelDivisor);
  c->r[3] = uint32_t(hle_audio_kit_set_master_volume(R32(kSoundDriverHandle), q));
}

// r3 = voice index, r4 = level (signed).
GUEST_FN(8003F77C, 92, sound::sound_sample_set_level) {
  const int32_t v = int32_t(c->r[3]);
  float q = float(int32_t(c->r[4])) / RF32(kLevelDivisor);
  uint32_t h = 0;
  if (voice_handle(v, &h)) hle_audio_kit_sample_set_volume_pan(h, q, q);
  c->r[3] = 0;
}

// r3 = voice index.
GUEST_FN(8003F7D8, 64, sound::sound_sample_is_playing) {
  uint32_t h = 0;
  bool playing =
      voice_handle(int32_t(c->r[3]), &h) && hle_audio_kit_sample_status(h) == audio_kit::kPlaying;
  c->r[3] = playing ? 1 : 0;
}

// r3 = voice index, r4 = rate.
GUEST_FN(8003F818, 48, sound::sound_sample_set_rate) {
  uint32_t h = 0;
  int32_t r = 0;
  if (voice_handle(int32_t(c->r[3]), &h)) r = hle_audio_kit_sample_set_rate(h, int32_t(c->r[4]));
  c->r[3] = uint32_t(r);
}

// r3 = voice index.
GUEST_FN(8003F848, 48, sound::sound_sample_stop) {
  uint32_t h = 0;
  int32_t r = 0;
  if (voice_handle(int32_t(c->r[3]), &h)) r = hle_audio_kit_sample_stop(h);
  c->r[3] = uint32_t(r);
}

GUEST_FN(8003F878, 152, sound::sound_driver_pause_all) {
  if (R32(kSoundDriverHandle) == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  for (uint32_t v = 0; v < kVoiceSampleCount; ++v) {
    uint32_t h = sample_handle(v);
    if (hle_audio_kit_sample_status(h) == audio_kit::kPlaying) {
      hle_audio_kit_sample_stop(h);
      W32(voice(v) + sv::kPaused, 1);
    }
    irq_check(c);
  }
  c->r[3] = 0;
}

GUEST_FN(8003F910, 148, sound::sound_driver_resume_all) {
  if (R32(kSoundDriverHandle) == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  for (uint32_t v = 0; v < kVoiceSampleCount; ++v) {
    if (R32(voice(v) + sv::kPaused) != 0) {
      hle_audio_kit_sample_resume(sample_handle(v));
      W32(voice(v) + sv::kPaused, 0);
    }
    irq_check(c);
  }
  c->r[3] = 0;
}

// r3 = list file name, r4 = release tag.
GUEST_FN(8003F9A4, 388, sound::sound_file_list_load) {
  const uint32_t list = c->r[3];
  const int32_t tag = int32_t(c->r[4]);
  uint32_t h = sys::file_load(c, list, kFileModeText);
  if (h == 0) {
    log_line("sound", "sound list %s cannot be read", crt_read_str(list, kLogNameMax).c_str());
    return;
  }
  const uint32_t text = sys::file_get_data(c, h);
  // The text ends at its first zero byte, and never later than the data the file layer read.
  uint32_t size = text ? sys::file_get_size(c, h) : 0;
  if (const std::string empty = sys::file_text_empty(h); !empty.empty())
    log_line("sound", "sound list %s %s: it loads no sound file",
             crt_read_str(list, kLogNameMax).c_str(), empty.c_str());
  // The pause after every byte is the game's pacing; a list far longer than the game's would hold
  // its caller (the front end waits on it) past the hang report. Past the cap the list ends at
  // its last line end inside it.
  if (size > kListMaxBytes) {
    uint32_t end = kListMaxBytes;
    while (end > 0 && R8(text + end - 1) != '\n' && R8(text + end - 1) != '\r') --end;
    log_line("sound", "sound list %s has %u bytes: only its lines in the first %u are read",
             crt_read_str(list, kLogNameMax).c_str(), size, kListMaxBytes);
    size = end;
  }
  const std::string list_name = crt_read_str(list, kLogNameMax);
  const uint32_t per_8us = R32(boot::kBusClockWord) / 4 / 125000;
  const int64_t byte_pause = int64_t(per_8us * 50 / 8);
  GuestFrame frame(c, kListLineSize);
  const uint32_t line = frame.at();
  uint32_t n = 0;
  bool overlong = false;
  auto end_line = [&] {
    W8(line + n, 0);
    if (overlong)
      log_line("sound", "sound list %s: a line longer than %u characters is skipped",
               crt_read_str(list, kLogNameMax).c_str(), kListLineSize - 1);
    else if (n != 0 && sound_file_read(c, line, tag) < 0 &&
             g_list_misses.insert(list_name + "\n" + crt_read_str(line, kLogNameMax)).second)
      log_line("sound", "sound list %s: sound file %s not loaded", list_name.c_str(),
               crt_read_str(line, kLogNameMax).c_str());
    n = 0;
    overlong = false;
  };
  for (uint32_t i = 0; i < size; ++i) {
    uint8_t b = R8(text + i);
    if (b == 0) break;
    if (b == '\n' || b == '\r') {
      end_line();
    } else {
      if (n + 1 < kListLineSize)
        W8(line + n++, b);
      else
        overlong = true;
      uint8_t next = i + 1 < size ? R8(text + i + 1) : 0;
      if (next == 0) end_line();
    }
    os::OSSleepTicks(c, byte_pause);  // a long list does not hold the processor
  }
  sys::file_close(c, h);
}

// r3 = release tag.
GUEST_FN(8003FB28, 216, sound::sound_files_release) {
  const int32_t tag = int32_t(c->r[3]);
  for (uint32_t i = 0; i < kSoundFileCount; ++i) {
    uint32_t e = entry(i);
    if (R32(e + fe::kData) != 0 && RS32(e + fe::kTag) >= tag) {
      for (uint32_t j = 0; j < kSoundFileCount; ++j) {
        uint32_t ej = entry(j);
        if (crt::strcmp(c, ej + fe::kName, e + fe::kName) == 0) {
          sys::mem_free(c, R32(ej + fe::kData), kSoundFileDataCategory);
          W32(ej + fe::kData, 0);
          crt::format_into_buffer(c, ej + fe::kName, kFreeEntryFormat);
          W32(ej + fe::kFileSize, 0);
          break;
        }
        irq_check(c);
      }
    }
    irq_check(c);
  }
}

// r3 = name.
GUEST_FN(8003FC00, 312, sound::sound_file_start) {
  const uint32_t name = c->r[3];
  int32_t i = find_entry(c, name);
  if (i < 0) {
    sys::debug_print(c, kFileStartMissingFormat, name);
    return;
  }
  const uint32_t data = R32(entry(uint32_t(i)) + fe::kData);
  for (uint32_t k = kVoiceSampleCount; k < kSampleHandleCount; ++k) {
    uint32_t h = sample_handle(k);
    if (hle_audio_kit_sample_status(h) != audio_kit::kPlaying) {
      hle_audio_kit_sample_set_file(h, data, 0);
      hle_audio_kit_sample_set_loop_count(h, 1);
      int32_t rate = hle_audio_kit_sample_get_rate(h);
      hle_audio_kit_sample_set_user_data(h, 0, uint32_t(rate));
      float level = RF32(kWholeFileLevel);
      hle_audio_kit_sample_set_volume_pan(h, level, level);
      hle_audio_kit_sample_start(h);
      return;
    }
    irq_check(c);
  }
}

namespace {
// Reads the size list: every token that holds the marker is a file name, and the token after it
// its size.
void read_size_list(Ctx* c) {
  uint32_t h = sys::file_load(c, kSizeListName, kFileModeText);
  if (h == 0) {
    log_line("sound", "the sound size list %s cannot be read: no sizes are known",
             crt_read_str(kSizeListName, kLogNameMax).c_str());
    return;
  }
  uint32_t text = sys::file_get_data(c, h);
  uint32_t count = R32(kSoundSizeListCount);
  bool full_logged = false;
  uint32_t tok = text ? hle_strtok(text, kSizeListDelimiters) : 0;
  while (tok) {
    if (crt::strstr(c, tok, kSizeListMarker) == 0) {
      tok = hle_strtok(0, kSizeListDelimiters);
    } else {
      uint32_t name = tok;
      tok = hle_strtok(0, kSizeListDelimiters);
      if (tok == 0) {
        log_line("sound", "sound size list %s: %s has no size after it",
                 crt_read_str(kSizeListName, kLogNameMax).c_str(), crt_read_str(name, 64).c_str());
      } else if (count >= kSoundSizeMax) {
        if (!full_logged)
          log_line("sound", "sound size list %s: more than %u names, the rest are left out",
                   crt_read_str(kSizeListName, kLogNameMax).c_str(), kSoundSizeMax);
        full_logged = true;
      } else if (name_fits(name, "sound size list name")) {
        crt::strcpy(c, size_name(count), name);
        W32(kSoundSizeValues + 4 * count, uint32_t(crt::string_to_long(c, tok, 0, 10)));
        W32(kSoundSizeListCount, ++count);
      }
    }
    irq_check(c);
  }
  if (count == 0)
    log_line("sound", "the sound size list %s names no sound file: no sizes are known",
             crt_read_str(kSizeListName, kLogNameMax).c_str());
  sys::file_close(c, h);
}
}  // namespace

// r3 = path, r4 = not used.
GUEST_FN(8003FD38, 428, sound::sound_file_size_lookup) {
  const uint32_t path = c->r[3];
  if (R8(kSoundSizeListLoaded) == 0) {
    read_size_list(c);
    W8(kSoundSizeListLoaded, 1);
  }
  const int32_t count = RS32(kSoundSizeListCount);
  for (int32_t i = 0; i < count && uint32_t(i) < kSoundSizeMax; ++i) {
    if (crt::string_compare_nocase(c, size_name(uint32_t(i)), path) == 0) {
      c->r[3] = R32(kSoundSizeValues + 4 * uint32_t(i));
      return;
    }
    irq_check(c);
  }
  sys::debug_print(c, kSizeMissingFormat, path);
  // A list that names some files but not this one is damaged or out of date (a list without
  // any was logged as such).
  if (count > 0 && g_sizes_missing.insert(crt_read_str(path, kLogNameMax)).second)
    log_line("sound", "the sound size list %s has no size for %s: its size counts as 0",
             crt_read_str(kSizeListName, kLogNameMax).c_str(),
             crt_read_str(path, kLogNameMax).c_str());
  c->r[3] = 0;
}
