// The save phase's state machine: writes the save file whenever the front end wants the block
// kept and, when the write fails, leads the player through deleting the files, creating them
// again or playing without saving.
#include "game/frontend/save_block.h"
#include "game/frontend/save_file.h"
#include "game/frontend/save_states.h"
#include "game/video/home_menu.h"
#include "game/video/remote_input.h"
#include "runtime/guest.h"

using namespace frontend;

namespace {
bool a_pressed(Ctx* c) { return video::controller_scan_a(c) != 0; }
bool b_pressed(Ctx* c) { return video::controller_scan_b(c) != 0; }

void set_state(uint32_t state) { W32(kSaveState, state); }

// Remembers the state for the confirmation prompt and shows it.
void to_confirm() {
  W32(kSaveStateReturn, R32(kSaveState));
  set_state(6);
}

// The prompt after a failed write: A deletes both files, B asks whether to go on without
// saving.
void failure_prompt(Ctx* c) {
  if (a_pressed(c)) {
    save_files_delete(c);  // a failed delete still moves on
    set_state(2);
  } else if (b_pressed(c)) {
    to_confirm();
  }
}
}  // namespace

bool frontend::save_create_fresh(Ctx* c) {
  save_reset_defaults(c);
  GuestFrame fr(c, 8);
  if (save_file_write(c, fr.at(0)) != 1) return false;
  W32(kSavingEnabled, 1);
  return true;
}

uint32_t frontend::save_space_state(Ctx* c) {
  switch (save_space_check(c)) {
    case kSpaceNoBlocks:
      return 3;
    case kSpaceNoEntries:
      return 4;
    default:
      return 5;
  }
}

// Each block returns 1 (running) unless it ends the phase with 0.
GUEST_FN(80051E34, 716, frontend::save_state_machine) {
  const uint32_t state = R32(kSaveState);
  int32_t result = 1;
  if (state >= kSaveStateCount) {
    c->r[3] = uint32_t(result);
    return;
  }
  const uint32_t word = R32(kSaveStateBlocks + 4 * state);
  switch (word) {
    case 0x80051E64: {  // write
      GuestFrame fr(c, 8);
      const uint32_t status = fr.at(0);
      // The write leaves the status alone when it fails before its first file (no home
      // directory): that failure then reads as a plain one instead of the stack's leftovers.
      W32(status, uint32_t(kSaveFailed));
      if (save_file_write(c, status) == 1) {
        W32(kSavingEnabled, 1);
        result = 0;
        break;
      }
      switch (RS32(status)) {
        case kSaveFailed:
          set_state(1);
          break;
        case kSaveNoBlocks:
          set_state(3);
          break;
        case kSaveNoEntries:
          set_state(4);
          break;
        case kSaveCorrupt:
          set_state(9);
          break;
        default:
          failure_prompt(c);
          break;
      }
      break;
    }
    case 0x80051EEC:  // failure prompt
      failure_prompt(c);
      break;
    case 0x80051F2C:  // after the delete
      if (a_pressed(c)) set_state(8);
      break;
    case 0x80051F48:  // space check
      set_state(save_space_state(c));
      break;
    case 0x80051FE4:  // restart prompt
      if (a_pressed(c))
        to_confirm();
      else if (b_pressed(c))
        video::video_flush_and_wait(c);
      break;
    case 0x8005201C:  // create prompt
      if (a_pressed(c))
        set_state(7);
      else if (b_pressed(c))
        to_confirm();
      break;
    case 0x80052058:  // confirmation: play without saving (the block is kept), or back
      if (a_pressed(c)) {
        W32(kSavingEnabled, 0);
        result = 0;
      } else if (b_pressed(c)) {
        set_state(R32(kSaveStateReturn));
      }
      break;
    case 0x80052090: {  // create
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
