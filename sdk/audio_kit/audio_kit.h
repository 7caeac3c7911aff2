// Stand-in for the audio middleware kit: one output driver with 32 sample handles, and no
// output device.
//
// The game hands the kit two guest routines for its memory; the driver and every sample handle
// are small guest records taken through the alloc routine and kept for the run (a handle is the
// guest address of its record). Each handle keeps the sound file image it was given, its loop
// count, rate, volume, pan, user data and state. A handle started on a readable image reports
// playing (status kPlaying) until the image's frames at the handle's rate, times the loop
// count, have passed on the runtime clock, and then stops by itself; a stop holds its place and
// a resume goes on from there, and a rate change applies from the moment it is made. Images are
// read with libsndfile straight from guest memory (the kit is never told their length: it reads
// what the format's own header describes, and never past the end of the guest window the image
// lies in); an image it cannot read is logged once and plays for no time.
//
// Nothing is mixed or played out. The kit keeps a history of what was done to it (starts,
// stops, resumes, natural ends, parameter changes) that tests read.
//
// The kit has no guest addresses: the game code calls these host functions directly.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ctx.h"

namespace audio_kit {
inline constexpr uint32_t kSampleCount = 32;   // sample handles per driver
inline constexpr uint32_t kUserDataSlots = 8;  // user-data words per handle
inline constexpr uint32_t kDriverRecordSize = 64, kSampleRecordSize = 64;  // guest blocks

// Sample states (hle_audio_kit_sample_status).
inline constexpr uint32_t kFree = 1;     // not allocated
inline constexpr uint32_t kDone = 2;     // allocated, not playing: never started, or ended
inline constexpr uint32_t kPlaying = 4;  // started and not yet at its end
inline constexpr uint32_t kStopped = 8;  // halted by a stop; a resume goes on

// Loop count 0: the image repeats until the handle is stopped.
inline constexpr int32_t kLoopForever = 0;

// What the kit reads of an image: the frames of one pass and the rate they were made at.
struct ImageInfo {
  uint64_t frames = 0;
  uint32_t rate = 0, channels = 0;
};
// Reads the image at guest `addr` (at most `limit` bytes, and never past the end of its guest
// window); nothing, with the reason in `why`, when libsndfile cannot read it or it holds no
// frames.
std::optional<ImageInfo> read_image(uint32_t addr, uint32_t limit = 0xFFFFFFFFu,
                                    std::string* why = nullptr);
}  // namespace audio_kit

// Host side, for the game's sound files: reads the sound file `name` just loaded whole (`size`
// bytes at guest `image`) as a start will read it. True when the kit plays the whole file; else
// false, logged once under the name with the reason: the kit cannot read it (it plays for no
// time, and a later set_file of the image logs nothing more), or its header describes more
// frames than the file holds (a start times the header's).
bool audio_kit_check_image(uint32_t image, uint32_t size, const std::string& name);

// The state of one sample handle, as the kit keeps it.
struct AudioKitSample {
  uint32_t handle = 0;  // guest address of its record
  uint32_t code = 0;    // the code hle_audio_kit_init_sample gave it
  uint32_t image = 0;   // guest address of the sound file image (0: none)
  bool readable = false;
  uint64_t frames = 0;  // frames of one pass of the image (0: unreadable, plays for no time)
  uint32_t channels = 0;
  int32_t loop_count = 1;
  int32_t rate = 0;  // playback rate in frames per second
  float volume = 0, pan = 0;
  float vector[3] = {};
  uint32_t timed_param = 0;
  float timed_a = 0, timed_b = 0;
  uint32_t user_data[audio_kit::kUserDataSlots] = {};
  uint32_t status = audio_kit::kDone;
  // Progress: frames times time-base ticks played before `since`, the tick of the current
  // stretch's start while playing.
  unsigned __int128 played = 0;
  uint64_t since = 0;
};

struct AudioKitDriver {
  uint32_t handle = 0;  // guest address of its record (0: not open)
  uint32_t rate = 0, bits = 0, channels = 0, flags = 0;
  float master_volume = 1.0f;
  uint32_t effect_a = 0, effect_b = 0;
  float effect_level = 0;
};

struct AudioKitMemory {
  uint32_t alloc = 0, free = 0;  // guest routines: r3 size -> block (0 when none), r3 block
};

// One entry of the history.
enum class AudioKitOp {
  Startup,
  OpenOutput,
  EffectLevel,
  MasterVolume,
  AllocSample,
  InitSample,
  SetFile,
  LoopCount,
  UserData,
  VolumePan,
  Rate,
  Vector3,
  TimedParam,
  Start,
  Stop,
  Resume,
  End,  // a handle reached its end by itself (at the tick it did)
};
struct AudioKitEvent {
  AudioKitOp op;
  uint64_t tick;    // clock_now() of the call (of the end, for End)
  uint32_t handle;  // the sample handle, or the driver for driver operations
  int32_t i[2];     // integer arguments (SetFile: image, readable; LoopCount: count; ...)
  float f[3];       // float arguments (VolumePan: volume, pan; Vector3: x, y, z; ...)
};

const AudioKitMemory& audio_kit_memory();
const AudioKitDriver& audio_kit_driver();
// The handles allocated so far, in allocation order.
std::vector<uint32_t> audio_kit_handles();
// The state of a handle as of now (ends that have come are applied); nullptr when the kit did
// not hand it out.
const AudioKitSample* audio_kit_sample(uint32_t handle);
// Frames of the image played by the handle so far (all passes), as of now.
uint64_t audio_kit_played_frames(uint32_t handle);
// The history as of now (the newest kHistoryKept entries), oldest first.
inline constexpr size_t kAudioKitHistoryKept = 1u << 16;
const std::deque<AudioKitEvent>& audio_kit_history();
void audio_kit_history_clear();
void audio_kit_reset();

// ---- The kit's calls ------------------------------------------------------------------------
// r3 alloc routine; returns the previous one.
uint32_t hle_audio_kit_set_alloc_callback(uint32_t fn);
// r3 free routine; returns the previous one.
uint32_t hle_audio_kit_set_free_callback(uint32_t fn);
// Starts the kit; 1.
int32_t hle_audio_kit_startup();
// r3 rate in Hz, r4 bits per sample, r5 channels, r6 flags: opens the output driver; its handle,
// or 0 (logged) when the kit is not started, a driver is open, the format is not one the kit
// plays (8 or 16 bits, 1 or 2 channels, a rate from 8,000 to 48,000 Hz) or no memory is had.
uint32_t hle_audio_kit_open_output(Ctx* c, uint32_t rate, uint32_t bits, uint32_t channels,
                                   uint32_t flags);
// r3 driver, r4 r5 effect words, f1 level.
void hle_audio_kit_set_effect_level(uint32_t driver, uint32_t a, uint32_t b, float level);
// r3 driver, f1 volume: 1, or 0 (logged) for a driver not open.
int32_t hle_audio_kit_set_master_volume(uint32_t driver, float volume);
// r3 driver: a new sample handle (state kDone, no image), or 0 (logged) for a driver not open,
// all 32 handed out, or no memory.
uint32_t hle_audio_kit_alloc_sample(Ctx* c, uint32_t driver);
// r3 handle, r4 code: stops the handle and puts it back as allocated (no image, loop count 1,
// the output's rate, volume 1, pan 0.5, user data 0), with the code.
void hle_audio_kit_init_sample(uint32_t handle, uint32_t code);
// r3 handle, r4 image, r5 block (0: the image's header tells): stops the handle and gives it the
// image; its rate becomes the image's. 1, or 0 for an image the kit cannot read (its rate is
// then the output's and it plays for no time).
int32_t hle_audio_kit_sample_set_file(uint32_t handle, uint32_t image, uint32_t block);
// r3 handle, r4 count: passes of the image a start plays (kLoopForever: without end).
void hle_audio_kit_sample_set_loop_count(uint32_t handle, int32_t count);
// r3 handle: its playback rate (0 for a handle the kit did not hand out).
int32_t hle_audio_kit_sample_get_rate(uint32_t handle);
// r3 handle, r4 slot 0-7, r5 value.
void hle_audio_kit_sample_set_user_data(uint32_t handle, uint32_t slot, uint32_t value);
// r3 handle, f1 volume, f2 pan.
void hle_audio_kit_sample_set_volume_pan(uint32_t handle, float volume, float pan);
// r3 handle, r4 rate in frames per second (0 or less: the handle makes no progress): 1, or 0 for
// a handle the kit did not hand out.
int32_t hle_audio_kit_sample_set_rate(uint32_t handle, int32_t rate);
// r3 handle: kFree, kDone, kPlaying or kStopped (kFree for a handle the kit did not hand out).
uint32_t hle_audio_kit_sample_status(uint32_t handle);
// r3 handle: plays the image from its start (an unreadable image, or none, ends at once).
void hle_audio_kit_sample_start(uint32_t handle);
// r3 handle: halts a playing handle where it is (kStopped); anything else is left as it is. 1
// when it halted the handle, else 0.
int32_t hle_audio_kit_sample_stop(uint32_t handle);
// r3 handle: a stopped handle plays on from where it halted; anything else is left as it is.
void hle_audio_kit_sample_resume(uint32_t handle);
// r3 handle, f1-f3 the handle's position.
void hle_audio_kit_set_vector3(uint32_t handle, float x, float y, float z);
// r3 handle, r4 parameter, f1 f2 its two values.
void hle_audio_kit_set_timed_param(uint32_t handle, uint32_t param, float a, float b);
