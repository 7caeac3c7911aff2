// The audio kit without an output device: handle state and timing on the runtime clock, images
// read through libsndfile's virtual I/O over guest memory.
#include "sdk/audio_kit/audio_kit.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "runtime/call.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/runtime.h"

namespace {
namespace ak = audio_kit;

// Bounds the arithmetic in end_tick: 2^40 frames times a loop count below 2^31 stays below 2^71,
// which leaves 57 bits of the 128-bit product for the time base.
constexpr uint64_t kMaxFrames = uint64_t(1) << 40;
constexpr uint32_t kMaxImageRate = 1'000'000;
constexpr float kDefaultVolume = 1.0f, kDefaultPan = 0.5f;

bool g_started = false;
AudioKitMemory g_memory;
AudioKitDriver g_driver;
// In allocation order and searched linearly; it holds at most kSampleCount entries. Growing it can
// move them, so no AudioKitSample pointer may be held across alloc_sample.
std::vector<AudioKitSample> g_samples;
std::deque<AudioKitEvent> g_history;
std::set<uint32_t> g_unknown_logged;                   // handles not handed out, logged once
// Shared by audio_kit_check_image and set_file, so a bad image is logged by whichever meets it
// first. The hash is part of the key so that another bad file loaded later at the same address is
// still logged.
std::set<std::pair<uint32_t, uint64_t>> g_bad_images;  // (address, header hash), logged once

// ---- Images -------------------------------------------------------------------------------
struct GuestFile {
  const uint8_t* bytes;
  sf_count_t size, pos = 0;
};

sf_count_t vio_length(void* u) { return static_cast<GuestFile*>(u)->size; }
// Refuses a target outside 0 to size with -1 and leaves the position alone, so a header that
// points past the window cannot move reads out of it. A target equal to size is allowed, and a
// read there gives 0 bytes.
sf_count_t vio_seek(sf_count_t offset, int whence, void* u) {
  GuestFile& f = *static_cast<GuestFile*>(u);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.pos : f.size;
  sf_count_t to = base + offset;
  if (to < 0 || to > f.size) return -1;
  f.pos = to;
  return to;
}
sf_count_t vio_read(void* ptr, sf_count_t count, void* u) {
  GuestFile& f = *static_cast<GuestFile*>(u);
  sf_count_t n = std::clamp<sf_count_t>(f.size - f.pos, 0, std::max<sf_count_t>(count, 0));
  std::memcpy(ptr, f.bytes + f.pos, size_t(n));
  f.pos += n;
  return n;
}
sf_count_t vio_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t vio_tell(void* u) { return static_cast<GuestFile*>(u)->pos; }

uint64_t header_hash(uint32_t addr) {
  uint32_t n = std::min<uint32_t>(plain_span(addr), 64);
  uint64_t h = 1469598103934665603ull;
  for (uint32_t i = 0; i < n; ++i) h = (h ^ host_ptr(mem_fold(addr))[i]) * 1099511628211ull;
  return h;
}

// ---- Handles and time ---------------------------------------------------------------------
void record(AudioKitOp op, uint32_t handle, int32_t i0 = 0, int32_t i1 = 0, float f0 = 0,
            float f1 = 0, float f2 = 0, std::optional<uint64_t> tick = std::nullopt) {
  g_history.push_back({op, tick ? *tick : clock_now(), handle, {i0, i1}, {f0, f1, f2}});
  if (g_history.size() > kAudioKitHistoryKept) g_history.pop_front();
}

// The tick at which a playing handle reaches its end, or nothing (no end: loops for ever, or
// makes no progress).
std::optional<uint64_t> end_tick(const AudioKitSample& s) {
  if (s.status != ak::kPlaying) return std::nullopt;
  // Tested before the loop count and rate, so an unreadable image ends at once even when set to
  // loop for ever or given rate 0.
  if (s.frames == 0) return s.since;
  if (s.loop_count == ak::kLoopForever || s.loop_count < 0 || s.rate <= 0) return std::nullopt;
  // Progress is counted in frames times time-base ticks, which keeps it exact across rate changes.
  // With 32,000 frames, loop count 2 and rate 32,000, total is 64,000 times kTimeBaseHz and the
  // division below gives 2 * kTimeBaseHz ticks: two seconds.
  unsigned __int128 total = (unsigned __int128)s.frames * uint32_t(s.loop_count) * kTimeBaseHz;
  // Reached when the loop count was lowered below what has been played: the end falls at the tick
  // of that change, because fold set since to it.
  if (s.played >= total) return s.since;
  unsigned __int128 left = total - s.played;
  // Rounds up, so the end is the first whole tick by which all frames are played: 10 left at rate
  // 4 takes 3 ticks, not 2.
  unsigned __int128 ticks = (left + uint32_t(s.rate) - 1) / uint32_t(s.rate);
  unsigned __int128 end = ticks + s.since;
  return end > UINT64_MAX ? std::nullopt : std::optional<uint64_t>(uint64_t(end));
}

// Applies the ends that have come by now, in the order they came, so that the history stays in
// time order.
void settle() {
  uint64_t now = clock_now();
  // Each round applies the earliest due end and then searches again. Ends at 100 and 80 seen at
  // 120 are recorded as 80, then 100; equal ticks go in allocation order. It terminates because a
  // handle set to kDone has no end tick any more.
  for (;;) {
    AudioKitSample* first = nullptr;
    uint64_t first_end = 0;
    for (AudioKitSample& s : g_samples) {
      std::optional<uint64_t> e = end_tick(s);
      if (e && *e <= now && (!first || *e < first_end)) first = &s, first_end = *e;
    }
    if (!first) return;
    first->status = ak::kDone;
    // The exact total, not the time elapsed up to now, so a late call does not count frames past
    // the end.
    first->played = (unsigned __int128)first->frames * uint32_t(first->loop_count) * kTimeBaseHz;
    record(AudioKitOp::End, first->handle, 0, 0, 0, 0, 0, first_end);
  }
}

// Folds the stretch played since `since` into `played` (the handle goes on from now).
void fold(AudioKitSample& s) {
  uint64_t now = clock_now();
  // Must run before status or rate changes, because it charges the elapsed stretch at the current
  // rate and only while playing. One second at 32,000 and then one at 16,000 gives 48,000 frames;
  // without a fold in between, the first second would be counted at 16,000 too.
  if (s.status == ak::kPlaying && s.rate > 0 && now > s.since)
    s.played += (unsigned __int128)(now - s.since) * uint32_t(s.rate);
  s.since = now;
}

// The sample `handle` names for the call `what`; nullptr, said once per handle, for one the kit
// did not hand out. Handle 0 is what the game holds for a voice it gave no sample: a stop there
// changes nothing, a start plays nothing.
AudioKitSample* find(uint32_t handle, const char* what) {
  // Settling first means a call that goes through here sees a handle whose end has passed as
  // kDone, so a late stop returns 0.
  settle();
  for (AudioKitSample& s : g_samples)
    if (s.handle == handle && handle != 0) return &s;
  if (g_unknown_logged.insert(handle).second) {
    if (handle == 0)
      log_line("audio_kit",
               "%s for handle 00000000, which holds no sound: ignored, so nothing the player hears "
               "changes",
               what);
    else
      log_line("audio_kit",
               "%s for handle %08X, which the kit did not hand out: ignored, so that sound neither "
               "plays nor changes",
               what, handle);
  }
  return nullptr;
}

// Runs the guest's alloc routine and returns a zeroed block, or 0 after logging. Callers commit
// their own state only after it succeeds, so a failed open_output or alloc_sample can be tried
// again.
uint32_t take_block(Ctx* c, uint32_t size) {
  if (!g_memory.alloc) {
    log_line("audio_kit", "no alloc routine set");
    return 0;
  }
  uint32_t a = call<uint32_t>(c, g_memory.alloc, size);
  if (a == 0 || !mem_valid(a, size)) {
    log_line("audio_kit", "the alloc routine gave no block of %u bytes (%08X)", size, a);
    return 0;
  }
  mem_fill(a, 0, size);
  return a;
}

// Goes back to the struct's defaults (status kDone, loop count 1, no image, no progress) and then
// sets what differs. The handle is saved first because the assignment wipes it. A playing handle
// stops here without an End entry.
void reset_sample(AudioKitSample& s, uint32_t code) {
  uint32_t handle = s.handle;
  s = AudioKitSample{};
  s.handle = handle;
  s.code = code;
  s.rate = int32_t(g_driver.rate);
  s.volume = kDefaultVolume;
  s.pan = kDefaultPan;
}
}  // namespace

// Opens the image only to let libsndfile parse its header. The sound handle is closed before the
// numbers are checked and only plain values leave the function, so file and io can live on the
// stack.
std::optional<audio_kit::ImageInfo> audio_kit::read_image(uint32_t addr, uint32_t limit,
                                                          std::string* why) {
  const auto refused = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  uint32_t span = addr ? std::min(plain_span(addr), limit) : 0;
  if (span == 0) return refused("no bytes in guest memory");
  GuestFile file{host_ptr(mem_fold(addr)), sf_count_t(span)};
  SF_VIRTUAL_IO io{&vio_length, &vio_seek, &vio_read, &vio_write, &vio_tell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf)
    return refused(std::string("not a sound file libsndfile reads (") + sf_strerror(nullptr) + ")");
  sf_close(sf);
  if (info.frames <= 0) return refused("no frames");
  if (uint64_t(info.frames) > kMaxFrames || info.samplerate <= 0 ||
      uint32_t(info.samplerate) > kMaxImageRate || info.channels <= 0)
    return refused("its header is out of range (" + std::to_string(info.frames) + " frames, " +
                   std::to_string(info.samplerate) + " Hz, " + std::to_string(info.channels) +
                   " channels)");
  return ImageInfo{uint64_t(info.frames), uint32_t(info.samplerate), uint32_t(info.channels)};
}

bool audio_kit_check_image(uint32_t image, uint32_t size, const std::string& name) {
  std::string why;
  std::string effect = "it plays for no time";
  if (size == 0) {
    why = "the file is empty";
  } else if (std::optional<audio_kit::ImageInfo> whole = audio_kit::read_image(image, size, &why)) {
    // A start reads what the header describes, past the file's end when the file is cut.
    std::optional<audio_kit::ImageInfo> unbounded = audio_kit::read_image(image);
    // A cut file shows as a difference between the two readings: 30,000 frames within size but
    // 48,000 without the limit. When the unlimited reading fails or gives no more frames, the file
    // counts as whole.
    if (!unbounded || unbounded->frames <= whole->frames) return true;
    why = "the file holds " + std::to_string(whole->frames) + " of the " +
          std::to_string(unbounded->frames) + " frames its header describes";
    effect = "it plays for the header's length";
  }
  // Returns false each time but logs once per address and header; set_file uses the same key and
  // so stays quiet for this image later.
  if (g_bad_images.insert({image, header_hash(image)}).second)
    log_line("audio_kit", "%s: %s: %s", name.c_str(), why.c_str(), effect.c_str());
  return false;
}

const AudioKitMemory& audio_kit_memory() { return g_memory; }
const AudioKitDriver& audio_kit_driver() { return g_driver; }
std::vector<uint32_t> audio_kit_handles() {
  std::vector<uint32_t> out;
  for (const AudioKitSample& s : g_samples) out.push_back(s.handle);
  return out;
}
// The pointer stays good only until alloc_sample adds a handle or audio_kit_reset clears them.
// While the handle plays, its played field leaves out the current stretch; audio_kit_played_frames
// adds that.
const AudioKitSample* audio_kit_sample(uint32_t handle) {
  settle();
  for (const AudioKitSample& s : g_samples)
    if (s.handle == handle && handle != 0) return &s;
  return nullptr;
}
uint64_t audio_kit_played_frames(uint32_t handle) {
  const AudioKitSample* s = audio_kit_sample(handle);
  if (!s || s->status != audio_kit::kPlaying) return s ? uint64_t(s->played / kTimeBaseHz) : 0;
  // Adds the running stretch to a copy instead of folding, so the handle's own progress is left as
  // it is. A quarter second at 32,000 adds 8,000 frames; a part frame is dropped.
  unsigned __int128 played = s->played;
  uint64_t now = clock_now();
  if (s->rate > 0 && now > s->since)
    played += (unsigned __int128)(now - s->since) * uint32_t(s->rate);
  return uint64_t(played / kTimeBaseHz);
}
const std::deque<AudioKitEvent>& audio_kit_history() {
  settle();
  return g_history;
}
// Settles first so that ends already due are cleared too and do not turn up in the fresh history.
void audio_kit_history_clear() {
  settle();
  g_history.clear();
}
void audio_kit_reset() {
  g_started = false;
  g_memory = AudioKitMemory{};
  g_driver = AudioKitDriver{};
  g_samples.clear();
  g_history.clear();
  g_unknown_logged.clear();
  g_bad_images.clear();
}

uint32_t hle_audio_kit_set_alloc_callback(uint32_t fn) { return std::exchange(g_memory.alloc, fn); }
uint32_t hle_audio_kit_set_free_callback(uint32_t fn) { return std::exchange(g_memory.free, fn); }

int32_t hle_audio_kit_startup() {
  settle();
  g_started = true;
  record(AudioKitOp::Startup, 0);
  return 1;
}

uint32_t hle_audio_kit_open_output(Ctx* c, uint32_t rate, uint32_t bits, uint32_t channels,
                                   uint32_t flags) {
  settle();
  if (!g_started) {
    log_line("audio_kit", "open_output before startup");
    return 0;
  }
  if (g_driver.handle) {
    log_line("audio_kit", "open_output: the output is already open");
    return 0;
  }
  if (rate < 8000 || rate > 48000 || (bits != 8 && bits != 16) ||
      (channels != 1 && channels != 2)) {
    log_line("audio_kit", "open_output: %u Hz, %u bits, %u channels is not a format it plays", rate,
             bits, channels);
    return 0;
  }
  uint32_t h = take_block(c, audio_kit::kDriverRecordSize);
  if (!h) return 0;
  g_driver = AudioKitDriver{h, rate, bits, channels, flags};
  // Bits and channels share one argument: 16 bits and 2 channels give 0x1002.
  record(AudioKitOp::OpenOutput, h, int32_t(rate), int32_t(bits << 8 | channels));
  return h;
}

void hle_audio_kit_set_effect_level(uint32_t driver, uint32_t a, uint32_t b, float level) {
  settle();
  // The test for 0 matters: while no driver is open g_driver.handle is 0 too, and would match.
  if (!driver || driver != g_driver.handle) {
    log_line("audio_kit", "set_effect_level: %08X is not the open driver", driver);
    return;
  }
  g_driver.effect_a = a;
  g_driver.effect_b = b;
  g_driver.effect_level = level;
  record(AudioKitOp::EffectLevel, driver, int32_t(a), int32_t(b), level);
}

int32_t hle_audio_kit_set_master_volume(uint32_t driver, float volume) {
  settle();
  if (!driver || driver != g_driver.handle) {
    log_line("audio_kit", "set_master_volume: %08X is not the open driver", driver);
    return 0;
  }
  g_driver.master_volume = volume;
  record(AudioKitOp::MasterVolume, driver, 0, 0, volume);
  return 1;
}

uint32_t hle_audio_kit_alloc_sample(Ctx* c, uint32_t driver) {
  settle();
  if (!driver || driver != g_driver.handle) {
    log_line("audio_kit", "alloc_sample: %08X is not the open driver", driver);
    return 0;
  }
  if (g_samples.size() >= audio_kit::kSampleCount) {
    log_line("audio_kit", "alloc_sample: all %u handles are handed out", audio_kit::kSampleCount);
    return 0;
  }
  uint32_t h = take_block(c, audio_kit::kSampleRecordSize);
  if (!h) return 0;
  AudioKitSample s;
  s.handle = h;
  reset_sample(s, 0);
  g_samples.push_back(s);
  record(AudioKitOp::AllocSample, h);
  return h;
}

void hle_audio_kit_init_sample(uint32_t handle, uint32_t code) {
  AudioKitSample* s = find(handle, "init sample");
  if (!s) return;
  reset_sample(*s, code);
  record(AudioKitOp::InitSample, handle, int32_t(code));
}

int32_t hle_audio_kit_sample_set_file(uint32_t handle, uint32_t image, uint32_t block) {
  AudioKitSample* s = find(handle, "sample set file");
  if (!s) return 0;
  std::optional<audio_kit::ImageInfo> info = audio_kit::read_image(image);
  s->status = audio_kit::kDone;
  s->played = 0;
  // The address is kept even when the image cannot be read, with frames at 0, so a later start
  // ends at once.
  s->image = image;
  s->readable = info.has_value();
  s->frames = info ? info->frames : 0;
  s->channels = info ? info->channels : 0;
  s->rate = info ? int32_t(info->rate) : int32_t(g_driver.rate);
  if (!info && g_bad_images.insert({image, header_hash(image)}).second)
    log_line("audio_kit", "sound file image at %08X cannot be read: it plays for no time", image);
  record(AudioKitOp::SetFile, handle, int32_t(image), int32_t(block));
  return info ? 1 : 0;
}

void hle_audio_kit_sample_set_loop_count(uint32_t handle, int32_t count) {
  AudioKitSample* s = find(handle, "sample set loop count");
  if (!s) return;
  // Folding makes the change take effect now: if three passes have played and the count drops to
  // 2, end_tick gives since, which is this tick.
  fold(*s);
  s->loop_count = count;
  record(AudioKitOp::LoopCount, handle, count);
}

int32_t hle_audio_kit_sample_get_rate(uint32_t handle) {
  AudioKitSample* s = find(handle, "sample get rate");
  return s ? s->rate : 0;
}

void hle_audio_kit_sample_set_user_data(uint32_t handle, uint32_t slot, uint32_t value) {
  AudioKitSample* s = find(handle, "sample set user data");
  if (!s) return;
  if (slot >= audio_kit::kUserDataSlots) {
    log_line("audio_kit", "set_user_data: slot %u of %08X does not exist", slot, handle);
    return;
  }
  s->user_data[slot] = value;
  record(AudioKitOp::UserData, handle, int32_t(slot), int32_t(value));
}

void hle_audio_kit_sample_set_volume_pan(uint32_t handle, float volume, float pan) {
  AudioKitSample* s = find(handle, "sample set volume pan");
  if (!s) return;
  s->volume = volume;
  s->pan = pan;
  record(AudioKitOp::VolumePan, handle, 0, 0, volume, pan);
}

int32_t hle_audio_kit_sample_set_rate(uint32_t handle, int32_t rate) {
  AudioKitSample* s = find(handle, "sample set rate");
  if (!s) return 0;
  fold(*s);
  s->rate = rate;
  record(AudioKitOp::Rate, handle, rate);
  settle();  // a higher rate may put the end at once
  return 1;
}

uint32_t hle_audio_kit_sample_status(uint32_t handle) {
  AudioKitSample* s = find(handle, "sample status");
  return s ? s->status : audio_kit::kFree;
}

void hle_audio_kit_sample_start(uint32_t handle) {
  AudioKitSample* s = find(handle, "sample start");
  if (!s) return;
  s->status = audio_kit::kPlaying;
  s->played = 0;
  // Must be set along with played: left at an old value it would count the idle time before the
  // start as playing.
  s->since = clock_now();
  record(AudioKitOp::Start, handle, int32_t(s->image));
  settle();  // an image that plays for no time ends at once
}

int32_t hle_audio_kit_sample_stop(uint32_t handle) {
  AudioKitSample* s = find(handle, "sample stop");
  if (!s) return 0;
  const bool halted = s->status == audio_kit::kPlaying;
  if (halted) {
    fold(*s);
    s->status = audio_kit::kStopped;
  }
  record(AudioKitOp::Stop, handle, int32_t(s->status));
  return halted ? 1 : 0;
}

void hle_audio_kit_sample_resume(uint32_t handle) {
  AudioKitSample* s = find(handle, "sample resume");
  if (!s) return;
  if (s->status == audio_kit::kStopped) {
    s->status = audio_kit::kPlaying;
    // The halted time is skipped by beginning a new stretch here, while played keeps the place.
    s->since = clock_now();
  }
  record(AudioKitOp::Resume, handle, int32_t(s->status));
  settle();
}

void hle_audio_kit_set_vector3(uint32_t handle, float x, float y, float z) {
  AudioKitSample* s = find(handle, "set vector3");
  if (!s) return;
  s->vector[0] = x;
  s->vector[1] = y;
  s->vector[2] = z;
  record(AudioKitOp::Vector3, handle, 0, 0, x, y, z);
}

// Only the last parameter and its two values are kept; no change over time is run here.
void hle_audio_kit_set_timed_param(uint32_t handle, uint32_t param, float a, float b) {
  AudioKitSample* s = find(handle, "set timed param");
  if (!s) return;
  s->timed_param = param;
  s->timed_a = a;
  s->timed_b = b;
  record(AudioKitOp::TimedParam, handle, int32_t(param), 0, a, b);
}

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_audio_kit{&audio_kit_reset};
