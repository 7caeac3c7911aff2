// The host input record that the remote (WPAD, KPAD) and GameCube controller (PAD) stand-ins
// report to the game: per channel, whether a remote answers, its buttons, pointer, acceleration
// and battery, and each controller's buttons, sticks and triggers. There are no devices: the
// record is all the libraries see.
//
// Without a script the live record applies: it starts idle (remotes 0 and 1 connected with
// nothing held and the pointer off screen, remotes 2 and 3 absent; controller 0 connected with
// nothing held, 1-3 absent), so a headless run reads two idle remotes. Tests change the live
// record or script whole sessions:
//
//   std::vector<InputFrame> frames(30);           // 30 idle polls
//   frames[10].remote[0].aim(0.2f, -0.1f).hold(kRemoteB);
//   host_input_script(std::move(frames));
//
// A script is a list of input records, one per poll. Each remote channel and the controllers
// step through the list on their own: a remote channel takes the next record at each poll,
// where a poll is a probe, a read, or a probe followed by a read of that channel (a probe that
// finds the remote readable leaves the record to the read that follows; a read after a probe
// that found nothing readable stays on the probe's record). The game's input_update polls each
// of the four channels once per call, so the list's n-th record is what its n-th call sees.
// The controllers take the next record at each status read. Past the end of the script the
// live record applies again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t kInputChannels = 4;

// Remote button bits as the remote library reports them.
enum : uint32_t {
  kRemoteLeft = 0x0001,
  kRemoteRight = 0x0002,
  kRemoteDown = 0x0004,
  kRemoteUp = 0x0008,
  kRemotePlus = 0x0010,
  kRemoteTwo = 0x0100,
  kRemoteOne = 0x0200,
  kRemoteB = 0x0400,
  kRemoteA = 0x0800,
  kRemoteMinus = 0x1000,
  kRemoteZ = 0x2000,  // extension buttons, reported with the remote's own
  kRemoteC = 0x4000,
  kRemoteHome = 0x8000,
};

// Probe answers and device types of the remote library.
inline constexpr int32_t kRemoteReady = 0, kRemoteNone = -1, kRemoteBusy = -2;
inline constexpr uint8_t kRemoteDevCore = 0, kRemoteDevNone = 253;

// One remote channel's state for one poll.
struct RemoteInput {
  int32_t probe = kRemoteReady;          // the probe's answer: 0, kRemoteNone or another negative
  uint8_t device_type = kRemoteDevCore;  // the probe's type word and the read's device byte
  int16_t read_device_type = -1;         // the read's device byte when it differs (-1: the same)
  int8_t read_error = 0;                 // the read's error byte: 0 good data
  uint32_t buttons = 0;                  // held, remote bits (kRemote...)
  float pointer_x = 0, pointer_y = 0;    // normalised: each axis -1 .. +1 across the screen
  int8_t pointer_valid = 0;              // 0: off screen; 2: both sensor-bar points seen
  float accel[3] = {0, 0, 0};            // acceleration x, y, z
  uint32_t ext_buttons = 0;              // extension controller's button word
  float ext_stick[2] = {0, 0};           // extension stick x, y
  bool low_battery = false;              // reported by the information request

  // Shorthands for scripts.
  RemoteInput& hold(uint32_t b) { return buttons = b, *this; }
  RemoteInput& aim(float x, float y) {
    return pointer_x = x, pointer_y = y, pointer_valid = 2, *this;
  }
  RemoteInput& absent() { return probe = kRemoteNone, *this; }
};

// One GameCube controller's status for one read.
inline constexpr int8_t kPadOk = 0, kPadNoController = -1, kPadNoData = -3;
struct PadInput {
  int8_t error = kPadNoController;
  uint16_t buttons = 0;
  int8_t stick_x = 0, stick_y = 0, substick_x = 0, substick_y = 0;
  uint8_t trigger_l = 0, trigger_r = 0, analog_a = 0, analog_b = 0;
};

struct InputFrame {
  RemoteInput remote[kInputChannels];
  PadInput pad[kInputChannels];
  InputFrame();  // the idle record
};

// The record that applies without a script (and after it); tests may change it.
InputFrame& host_input_live();
// Replaces any running script (an empty list ends it); every channel starts at its first record.
void host_input_script(std::vector<InputFrame> frames);
// Records taken so far from the current script by remote channel `ch`, and by the controllers.
size_t host_input_remote_taken(uint32_t ch);
size_t host_input_pad_taken();
// The idle live record, no script.
void host_input_reset();

// ---- For the stand-ins ------------------------------------------------------------------------
// The record a probe of `ch` answers from (taking one, as described above).
const RemoteInput& host_input_remote_probe(uint32_t ch);
// The record a read of `ch` returns (taking one, as described above).
const RemoteInput& host_input_remote_read(uint32_t ch);
// The record `ch` is at now, taking nothing.
const RemoteInput& host_input_remote_peek(uint32_t ch);
// The four controllers' record for one status read.
const PadInput* host_input_pad_read();
