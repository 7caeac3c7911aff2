// Stand-in for the Home Button Menu library. The menu has no layouts, animations or sounds of
// its own on this host; a run follows a script instead:
//   - home_menu_begin opens the menu (the game begins a run when a player pressed Home);
//   - home_menu_update answers -1 (open) for the script's number of updates, then closes the
//     menu and answers 0; a Home press newly seen in a remote's status record closes it earlier
//     with "back to the game";
//   - home_menu_get_result answers the script's result (back to the game by default);
//   - home_menu_draw draws through the graphics recorder, under the state the game prepared
//     (vertex format 4: two float coordinates and an RGB colour): a backdrop quad over the
//     frame buffer and a small quad at each cursor of a remote the game gave a status record;
//   - the sounds the script lists are asked for through the game's sound callback, as the
//     library asks for its sound effects.
// Everything the game hands over is kept for tests and diagnostics.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/ctx.h"

// Results of a run that the game tells apart.
inline constexpr int32_t kHomeMenuBackToGame = 0, kHomeMenuRestart = 1, kHomeMenuToSystem = 2;

struct HomeMenuScript {
  uint32_t open_updates = 1;             // updates answered "open" after a begin
  int32_t result = kHomeMenuBackToGame;  // what home_menu_get_result answers after the close
  struct Sound {
    uint32_t update;  // the update of the run (counted from 0) that asks for it
    uint32_t event, number;
  };
  std::vector<Sound> sounds;
};

// What home_menu_create was handed: the set-up values of the game's object.
struct HomeMenuSetup {
  uint32_t object = 0;
  std::array<uint32_t, 4> resources{};  // data of the four resource files
  uint32_t resource4_size = 0;
  uint32_t work = 0, work_size = 0;
  uint32_t sound_callback = 0;
  uint32_t language = 0;
  float factor = 0, adjust_x = 0, adjust_y = 0;
  uint32_t render_mode = 0;
};

// One channel of the controller data an update was given.
struct HomeMenuChannel {
  uint32_t status = 0;  // the channel's status record, 0 for none
  float x = 0, y = 0;   // cursor
  uint32_t type = 0;    // device type
  bool operator==(const HomeMenuChannel&) const = default;
};

struct HomeMenuState {
  uint32_t stops = 0;  // home_menu_stop calls
  uint32_t creates = 0, begins = 0, updates = 0, draws = 0, results = 0;
  int32_t adjust = -1;  // last home_menu_set_adjust value (-1: never called)
  bool open = false;
  int32_t result = kHomeMenuBackToGame;  // of the last run
  HomeMenuSetup setup;
  uint32_t run_updates = 0;                            // updates since the last begin
  std::vector<std::array<HomeMenuChannel, 4>> frames;  // the controller data of every update
  std::vector<int32_t> sound_answers;                  // the callback's results, in order
};
const HomeMenuState& home_menu_state();
// The script for the following runs (a reset restores the default one).
void home_menu_script(const HomeMenuScript& script);
void home_menu_reset();

void hle_home_menu_create(uint32_t object);
void hle_home_menu_begin();
void hle_home_menu_set_adjust(uint32_t flag);
// r3 the controller data (four 16-byte channels): negative while the menu stays open.
int32_t hle_home_menu_update(Ctx* c, uint32_t controllers);
int32_t hle_home_menu_get_result();
void hle_home_menu_draw();
// Closes an open menu (the reset button's path).
void hle_home_menu_stop();

// ---- Console routines of the menu's game side that no other stand-in provides yet -----------
// WPADProbe, KPADRead and the three mixer settings saved around the menu, as the game's side of
// the menu calls them. They answer from this record, which tests fill: by default no remote is
// connected (probe -1, no records) and a setting reads what was last stored (0 at first).
struct HomeMenuConsole {
  std::array<int32_t, 4> probe{-1, -1, -1, -1};  // WPADProbe's result per channel
  std::array<uint32_t, 4> device_type{};         // its device-type output
  std::array<uint32_t, 4> records{};             // KPADRead's record count per channel
  // Bytes KPADRead writes at the start of a channel's buffer (the newest status record).
  std::array<std::vector<uint8_t>, 4> record_bytes;
  std::array<uint32_t, 3> mixer{};  // settings a, b, c
  uint32_t mixer_stores = 0;
};
HomeMenuConsole& home_menu_console();
// r3 channel, r4 address of the device-type word: 0 ready, negative error codes.
int32_t home_menu_console_wpad_probe(uint32_t channel, uint32_t type_out);
// r3 channel, r4 buffer of status records, r5 their number: the records read.
int32_t home_menu_console_kpad_read(uint32_t channel, uint32_t buffer, uint32_t max);
// Setting 0, 1, 2 (a, b, c): 16 bits.
uint32_t home_menu_console_mixer_get(uint32_t which);
void home_menu_console_mixer_store(uint32_t which, uint32_t value);
