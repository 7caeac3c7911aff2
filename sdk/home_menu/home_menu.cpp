/*
 * Plays the Home menu from a script and records how the game drives it. Create copies the set-up
 * record, begin opens a run, and each update advances the run until one returns 0. Drawing and the
 * sound callback go back to the guest record through the address create kept, so they see later
 * changes to it. The menu state, the script and the console values are three globals cleared by
 * one reset, so a script has to be set after the reset.
 */
#include "sdk/home_menu/home_menu.h"

#include "runtime/call.h"
#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/mmio.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx.h"

namespace {
// The set-up record the game hands to create (the library's layout).
namespace setup {
// Byte offsets. The four resource words fill 0 to 15, the four channels of 16 bytes fill 64 to
// 127, and each cursor is a pair of floats, so cursor 2 lies at 180 + 16 = 196.
constexpr uint32_t kResources = 0, kWork = 16, kSoundCallback = 20, kLanguage = 28;
constexpr uint32_t kResource4Size = 40, kWorkSize = 44, kFactor = 48, kAdjustX = 52;
constexpr uint32_t kAdjustY = 56, kChannels = 64, kRenderMode = 144, kCursors = 180;
}  // namespace setup
// One channel of the controller data: status record, cursor x, y, device type.
constexpr uint32_t kChannelSize = 16;
// A remote status record: the buttons newly pressed, and the Home button's bit.
constexpr uint32_t kStatusTrigger = 4, kButtonHome = 0x8000;
// The render mode's frame-buffer width and height (u16).
constexpr uint32_t kModeWidth = 4, kModeHeight = 8;
constexpr float kCursorHalf = 8.0f;

HomeMenuState g_home;
HomeMenuScript g_script;
HomeMenuConsole g_console;

// Sends 11 bytes, two floats and then the grey three times; the vertex format in force must have
// this layout.
void vertex(float x, float y, uint8_t grey) {
  WF32(kGatherPort, x);
  WF32(kGatherPort, y);
  for (int i = 0; i < 3; ++i) W8(kGatherPort, grey);
}
void quad(float x0, float y0, float x1, float y1, uint8_t grey) {
  vertex(x0, y0, grey);
  vertex(x1, y0, grey);
  vertex(x1, y1, grey);
  vertex(x0, y1, grey);
}

void close_menu(int32_t result) {
  g_home.open = false;
  g_home.result = result;
}
}  // namespace

const HomeMenuState& home_menu_state() { return g_home; }
void home_menu_script(const HomeMenuScript& script) { g_script = script; }
void home_menu_reset() {
  g_home = HomeMenuState{};
  g_script = HomeMenuScript{};
  g_console = HomeMenuConsole{};
}

void hle_home_menu_create(uint32_t object) {
  ++g_home.creates;
  HomeMenuSetup& s = g_home.setup;
  s.object = object;
  for (uint32_t i = 0; i < 4; ++i) s.resources[i] = R32(object + setup::kResources + 4 * i);
  s.resource4_size = R32(object + setup::kResource4Size);
  s.work = R32(object + setup::kWork);
  s.work_size = R32(object + setup::kWorkSize);
  s.sound_callback = R32(object + setup::kSoundCallback);
  s.language = R32(object + setup::kLanguage);
  s.factor = RF32(object + setup::kFactor);
  s.adjust_x = RF32(object + setup::kAdjustX);
  s.adjust_y = RF32(object + setup::kAdjustY);
  s.render_mode = R32(object + setup::kRenderMode);
  log_line("home_menu", "created (language %u, %u bytes of work memory)", s.language, s.work_size);
}

void hle_home_menu_begin() {
  ++g_home.begins;
  g_home.open = true;
  // The scripted result stands from the start, so a read before the run ends already gives it; the
  // Home button or a stop replaces it.
  g_home.result = g_script.result;
  g_home.run_updates = 0;
}

void hle_home_menu_set_adjust(uint32_t flag) { g_home.adjust = int32_t(flag); }

int32_t hle_home_menu_update(Ctx* c, uint32_t controllers) {
  ++g_home.updates;
  std::array<HomeMenuChannel, 4> frame;
  bool home = false;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t ch = controllers + kChannelSize * i;
    frame[i] = {R32(ch), RF32(ch + 4), RF32(ch + 8), R32(ch + 12)};
    if (frame[i].status != 0 && (R32(frame[i].status + kStatusTrigger) & kButtonHome)) home = true;
  }
  // Kept before the open check, so an update on a closed menu leaves its frame too.
  g_home.frames.push_back(frame);
  if (!g_home.open) return 0;
  // Counts from 0 within the run: with open_updates 2 and no Home press, n 0 and 1 return -1, and
  // n 2 closes the menu and returns 0.
  const uint32_t n = g_home.run_updates++;
  // Comes before the closing test, so a sound due in the update that ends the run is still sent.
  for (const HomeMenuScript::Sound& s : g_script.sounds) {
    const uint32_t callback =
        g_home.setup.object ? R32(g_home.setup.object + setup::kSoundCallback) : 0;
    if (s.update == n && callback != 0)
      g_home.sound_answers.push_back(call<int32_t>(c, callback, s.event, s.number));
  }
  // The Home button wins when the script would close the menu in the same update.
  if (home)
    close_menu(kHomeMenuBackToGame);
  else if (n >= g_script.open_updates)
    close_menu(g_script.result);
  return g_home.open ? -1 : 0;
}

int32_t hle_home_menu_get_result() {
  ++g_home.results;
  return g_home.result;
}

void hle_home_menu_draw() {
  ++g_home.draws;
  const uint32_t object = g_home.setup.object;
  if (object == 0) return;
  const uint32_t mode = R32(object + setup::kRenderMode);
  const float w = mode ? float(R16(mode + kModeWidth)) : 640.0f;
  const float h = mode ? float(R16(mode + kModeHeight)) : 480.0f;
  uint32_t cursors = 0;
  for (uint32_t i = 0; i < 4; ++i)
    if (R32(object + setup::kChannels + kChannelSize * i) != 0) ++cursors;
  // The announced count must equal the vertices written below, so both loops skip the same
  // channels: 3 cursors give 4 * (1 + 3) = 16.
  hle_GXBegin(kGxQuads, 4, 4 * (1 + cursors));
  quad(-w / 2, -h / 2, w / 2, h / 2, 0x40);
  for (uint32_t i = 0; i < 4; ++i) {
    if (R32(object + setup::kChannels + kChannelSize * i) == 0) continue;
    const float x = RF32(object + setup::kCursors + 8 * i);
    const float y = RF32(object + setup::kCursors + 8 * i + 4);
    quad(x - kCursorHalf, y - kCursorHalf, x + kCursorHalf, y + kCursorHalf, 0xFF);
  }
}

void hle_home_menu_stop() {
  ++g_home.stops;
  // A menu already closed keeps the result it closed with.
  if (g_home.open) close_menu(kHomeMenuBackToGame);
}

HomeMenuConsole& home_menu_console() { return g_console; }

int32_t home_menu_console_wpad_probe(uint32_t channel, uint32_t type_out) {
  if (channel >= 4) return -1;
  if (type_out != 0) W32(type_out, g_console.device_type[channel]);
  return g_console.probe[channel];
}

int32_t home_menu_console_kpad_read(uint32_t channel, uint32_t buffer, uint32_t max) {
  if (channel >= 4 || max == 0) return 0;
  const std::vector<uint8_t>& bytes = g_console.record_bytes[channel];
  if (!bytes.empty()) mem_write_block(buffer, bytes.data(), uint32_t(bytes.size()));
  return int32_t(std::min(g_console.records[channel], max));
}

uint32_t home_menu_console_mixer_get(uint32_t which) {
  return which < 3 ? g_console.mixer[which] & 0xFFFF : 0;
}

void home_menu_console_mixer_store(uint32_t which, uint32_t value) {
  if (which >= 3) return;
  // Only the low 16 bits stay: 0x12345 is stored as 0x2345.
  g_console.mixer[which] = value & 0xFFFF;
  ++g_console.mixer_stores;
}

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_home_menu_reset{&home_menu_reset};
