// The load phase's state machine: reads the save file when the front end starts and, when it is
// missing or unusable, leads the player through deleting it, creating a new one or playing
// without saving.
#include "game/frontend/save_block.h"
#include "game/frontend/save_file.h"
#include "game/frontend/save_states.h"
#include "game/video/remote_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"

using namespace frontend;

namespace {
void set_state(uint32_t state) { W32(kLoadState, state); }

// Remembers the state for the confirmation prompt and shows it.
void to_confirm() {
  W32(kLoadStateReturn, R32(kLoadState));
  set_state(6);
}

// The player's choice of a restart: the display goes black and the console restarts; should
// that come back, the program ends.
void restart(Ctx* c) {
  vi::vi_set_black_screen(c, 1u);
  vi::VIFlush(c);
  vi::VIWaitForRetrace(c);
  os::os_hot_restart(c);
  crt::exit(c, 0);
}

// The prompt after an unusable save file: A deletes both files, B asks whether to go on
// without saving.
void failure_prompt(Ctx* c) {
  if (any_remote_pressed(video::kGameButtonA)) {
    save_files_delete(c);  // a failed delete still moves on
    set_state(2);
  } else if (any_remote_pressed(video::kGameButtonB)) {
    to_confirm();
  }
}
}  // namespace

bool frontend::any_remote_pressed(uint32_t bit) {
  namespace ctl = video::controller_record;
  for (uint32_t i = 0; i < video::kControllerCount; ++i) {
    const uint32_t rec = video::kControllerRecords + ctl::kSize * i;
    if (R32(rec + ctl::kConnected) != 0 && (R32(rec + ctl::kPressed) & bit) != 0) return true;
  }
  return false;
}

// Each block returns 1 (running) unless it ends the phase with 0. A state past the table runs
// no block; it is never written, and the phase then simply goes on.
GUEST_FN(80048810, 1320, frontend::load_state_machine) {
  const uint32_t state = R32(kLoadState);
  int32_t result = 1;
  if (state >= kLoadStateCount) {
    c->r[3] = uint32_t(result);
    return;
  }
  const uint32_t word = R32(kLoadStateBlocks + 4 * state);
  switch (word) {
    case 0x80048840: {  // read
      GuestFrame fr(c, 8);
      const uint32_t status = fr.at(0);
      W32(status, uint32_t(kSaveFailed));  // the read sets it on every path
      if (save_file_read(c, status) < 0) set_state(1);
      const int32_t s = RS32(status);
      if (s == kSaveOk) {
        W32(kSavingEnabled, 1);
        result = 0;
      } else if (s == kSaveNoFile) {
        set_state(8);
      } else {
        failure_prompt(c);
      }
      break;
    }
    case 0x80048898:  // failure prompt
      failure_prompt(c);
      break;
    case 0x80048960:  // after the delete
      if (any_remote_pressed(video::kGameButtonA)) set_state(8);
      break;
    case 0x800489C0:  // space check
      set_state(save_space_state(c));
      break;
    case 0x80048A5C:  // restart prompt
      if (any_remote_pressed(video::kGameButtonA))
        to_confirm();
      else if (any_remote_pressed(video::kGameButtonB))
        restart(c);
      break;
    case 0x80048B44:  // create prompt
      if (any_remote_pressed(video::kGameButtonA))
        set_state(7);
      else if (any_remote_pressed(video::kGameButtonB))
        to_confirm();
      break;
    case 0x80048C08:  // confirmation: play without saving, or back
      if (any_remote_pressed(video::kGameButtonA)) {
        W32(kSavingEnabled, 0);
        save_reset_defaults(c);
        result = 0;
      } else if (any_remote_pressed(video::kGameButtonB)) {
        set_state(R32(kLoadStateReturn));
      }
      break;
    case 0x80048CCC: {  // create
      if (save_create_fresh(c))
        result = 0;
      else
        set_state(1);
      break;
    }
    default:
      tail_call(c, word);
      return;
  }
  c->r[3] = uint32_t(result);
}
