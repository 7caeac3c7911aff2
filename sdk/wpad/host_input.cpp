/*
 * Serves controller state from a list of frames, falling back to one live frame for a position
 * past the list's end. A remote channel's cursor moves lazily: a probe or read first steps off a
 * record already used up, then marks the current one if it takes it, while a peek changes nothing.
 * Returned references point into the script or the live frame, so those into the script last only
 * until it is replaced.
 */
#include "sdk/wpad/host_input.h"

#include <utility>

#include "runtime/runtime.h"

InputFrame::InputFrame() {
  remote[2].probe = remote[3].probe = kRemoteNone;
  pad[0].error = kPadOk;
}

namespace {
// Where a remote channel stands in the script: the record in effect and who took it.
enum class Taken { Nobody, ByProbe, ByRead };
struct Cursor {
  size_t pos = 0;
  Taken taken = Taken::Nobody;
};

InputFrame g_live;
std::vector<InputFrame> g_script;
Cursor g_cursor[kInputChannels];
size_t g_pad_pos = 0;

const RemoteInput& record(uint32_t ch) {
  const size_t pos = g_cursor[ch].pos;
  return pos < g_script.size() ? g_script[pos].remote[ch] : g_live.remote[ch];
}
bool readable(const RemoteInput& r) {
  return r.probe == kRemoteReady && r.device_type != kRemoteDevNone;
}
}  // namespace

InputFrame& host_input_live() { return g_live; }

void host_input_script(std::vector<InputFrame> frames) {
  g_script = std::move(frames);
  for (Cursor& k : g_cursor) k = Cursor{};
  g_pad_pos = 0;
}

size_t host_input_remote_taken(uint32_t ch) {
  if (ch >= kInputChannels) return 0;
  const Cursor& k = g_cursor[ch];
  // A taken record counts although pos still points at it: pos 2 with ByRead gives 3.
  size_t taken = k.pos + (k.taken != Taken::Nobody ? 1 : 0);
  return taken < g_script.size() ? taken : g_script.size();
}

size_t host_input_pad_taken() { return g_pad_pos < g_script.size() ? g_pad_pos : g_script.size(); }

void host_input_reset() {
  g_live = InputFrame{};
  host_input_script({});
}

const RemoteInput& host_input_remote_probe(uint32_t ch) {
  Cursor& k = g_cursor[ch];
  // After a readable probe the mark is still Nobody, so a second probe with no read between
  // answers from the same record.
  if (k.taken != Taken::Nobody) ++k.pos, k.taken = Taken::Nobody;
  const RemoteInput& r = record(ch);
  if (!readable(r)) k.taken = Taken::ByProbe;  // no read follows
  return r;
}

const RemoteInput& host_input_remote_read(uint32_t ch) {
  Cursor& k = g_cursor[ch];
  if (k.taken == Taken::ByRead) ++k.pos;
  k.taken = Taken::ByRead;
  return record(ch);
}

const RemoteInput& host_input_remote_peek(uint32_t ch) { return record(ch); }

const PadInput* host_input_pad_read() {
  const size_t pos = g_pad_pos++;
  return pos < g_script.size() ? g_script[pos].pad : g_live.pad;
}

static const ResetHook k_reset_host_input_reset{&host_input_reset};
