// The game's language index, the language test mode, the pause overlay's textures, the
// four-second tick count, and the one-line routines the widget tables name.
#include "game/frontend/language_texts.h"

#include <iterator>

#include "game/draw2d/texture_manager.h"
#include "game/flow/frontend_mode.h"
#include "game/frontend/pause_overlay.h"
#include "game/system/debug_print.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "sdk/sc/sc.h"

using namespace frontend;

namespace {
namespace pts = frontend::pause_texture_set;

// The console's language code, or -1 (after the empty assertion) for one outside the tables.
int32_t language_code(Ctx* c) {
  // Only the low byte counts, so the code lies in 0 to 255 and the single upper bound test covers
  // every bad value.
  const uint32_t code = sc::SCGetLanguage(c) & 0xFFu;
  if (code >= kLanguageCodes) {
    // Control comes back from the assertion, so both callers must handle the -1 before they use
    // the code as a table index.
    video::assert_fail(c, 0, kBadLanguageText, kLanguageSourceFile, kBadLanguageLine);
    return -1;
  }
  return int32_t(code);
}
}  // namespace

GUEST_FN(80050E2C, 4, frontend::frontend_nop_e) {}
// Only the low byte of r4 is kept: a flag of 0x100 stores 0.
GUEST_FN(80050E30, 8, frontend::widget_set_flag33_a) {
  W8(c->r[3] + kButtonHighlight, uint8_t(c->r[4]));
}
GUEST_FN(80050E38, 8, frontend::frontend_return_true_a) { c->r[3] = 1; }
GUEST_FN(80050E40, 8, frontend::widget_set_flag72) {
  W8(c->r[3] + kOptionHighlight, uint8_t(c->r[4]));
}
GUEST_FN(80050E48, 8, frontend::frontend_return_true_b) { c->r[3] = 1; }
GUEST_FN(80050E50, 8, frontend::widget_set_flag33_b) {
  W8(c->r[3] + kButtonHighlight, uint8_t(c->r[4]));
}
GUEST_FN(80050E58, 8, frontend::frontend_return_true_c) { c->r[3] = 1; }
GUEST_FN(80050E60, 8, frontend::widget_set_flag33_c) {
  W8(c->r[3] + kButtonHighlight, uint8_t(c->r[4]));
}
GUEST_FN(80050E68, 8, frontend::frontend_return_true_d) { c->r[3] = 1; }

// Division first, in unsigned integers: ticks per millisecond times 4,000.
GUEST_FN(80050E70, 40, frontend::frontend_timeout_set) {
  // With a bus clock of 243,000,000 the steps give 60,750,000, then 60,750, then 243,000,000
  // ticks. Multiplying by 4000 before dividing by 1000 would overflow 32 bits; in this order even
  // the largest clock word fits. The divisions drop any remainder.
  W32(flow::kFrameTickLimit, R32(boot::kBusClockWord) / 4 / 1000 * 4000);
}

// Turns the console's code into the game's own index through a table in game data. The table holds
// code addresses, not indexes, and the switch stands in for the block at each address: a table
// word of 0x80050EDC gives index 3.
GUEST_FN(80050E98, 184, frontend::language_index_get) {
  const int32_t code = language_code(c);
  // The caller can't tell this 0 from the index 0 of a known language.
  if (code < 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t word = R32(kLanguageIndexCases + 4 * uint32_t(code));
  int32_t index = 0;
  switch (word) {
    case 0x80050ECC:
      index = 5;
      break;
    case 0x80050ED4:
      index = 0;
      break;
    case 0x80050EDC:
      index = 3;
      break;
    case 0x80050EE4:
      index = 1;
      break;
    case 0x80050EEC:
      index = 4;
      break;
    case 0x80050EF4:
      index = 2;
      break;
    case 0x80050EFC:
      index = 6;
      break;
    case 0x80050F04:
      index = 7;
      break;
    case 0x80050F0C:
      index = 8;
      break;
    case 0x80050F14:
      index = 9;
      break;
    default:
      // A word that matches no case is followed as a code address, and r3 stays as that call
      // leaves it.
      tail_call(c, word);
      return;
  }
  c->r[3] = uint32_t(index);
}

// Works in two stages, code to index and index to name, each through a table of code addresses.
// The first stage has its own table and block addresses but yields the same ten indexes as
// language_index_get, so a change to one mapping has to be made in the other.
GUEST_FN(80050F50, 480, frontend::language_test_mode_step) {
  const int32_t code = language_code(c);
  int32_t index = 0;
  // An unknown code does not end the step: index stays 0 and the name for index 0 is printed.
  if (code >= 0) {
    const uint32_t word = R32(kLanguageTestIndexCases + 4 * uint32_t(code));
    switch (word) {
      case 0x80050F84:
        index = 5;
        break;
      case 0x80050F8C:
        index = 0;
        break;
      case 0x80050F94:
        index = 3;
        break;
      case 0x80050F9C:
        index = 1;
        break;
      case 0x80050FA4:
        index = 4;
        break;
      case 0x80050FAC:
        index = 2;
        break;
      case 0x80050FB4:
        index = 6;
        break;
      case 0x80050FBC:
        index = 7;
        break;
      case 0x80050FC4:
        index = 8;
        break;
      case 0x80050FCC:
        index = 9;
        break;
      default:
        tail_call(c, word);
        return;
    }
  }
  // The index is 0 to 9 on every path that gets here, which keeps the read inside the ten-word
  // table.
  const uint32_t word = R32(kLanguageNameCases + 4 * uint32_t(index));
  uint32_t name = 0;
  switch (word) {
    case 0x80051018:
      name = kLanguageName0;
      break;
    case 0x80051030:
      name = kLanguageName1;
      break;
    case 0x80051048:
      name = kLanguageName2;
      break;
    case 0x80051060:
      name = kLanguageName3;
      break;
    case 0x80051078:
      name = kLanguageName4;
      break;
    case 0x80051090:
      name = kLanguageName5;
      break;
    case 0x800510A8:
      name = kLanguageName6;
      break;
    case 0x800510C0:
      name = kLanguageName7;
      break;
    case 0x800510D8:
      name = kLanguageName8;
      break;
    case 0x800510F0:
      name = kLanguageName9;
      break;
    default:
      tail_call(c, word);
      return;
  }
  sys::debug_print(c, name);
  // Set after the print, so the result is 0 whatever that call leaves in r3.
  c->r[3] = 0;
}

GUEST_FN(80051130, 4, frontend::frontend_nop_f) {}

GUEST_FN(80051134, 344, frontend::frontend_texture_load) {
  const uint32_t set = c->r[3];
  // The background, then the six handles from the first button's texture on.
  for (uint32_t k = 0; k < std::size(kPauseTextureNameOffsets); ++k) {
    // The background has a slot of its own; the other six handles fill consecutive words. For k =
    // 3 the name at offset 83 goes to kButton1Texture + 8.
    const uint32_t slot = k == 0 ? pts::kBackground : pts::kButton1Texture + 4 * (k - 1);
    const int32_t handle =
        draw2d::texture_load(c, kPauseTextureNames + kPauseTextureNameOffsets[k], 0, 0, 0);
    W32(set + slot, uint32_t(handle));
  }
  // Cleared only after all seven handles are stored, with kLoadWord last. Each button state takes
  // two words.
  for (uint32_t slot : {pts::kButton1State, pts::kButton1State + 4, pts::kButton2State,
                        pts::kButton2State + 4, pts::kPrevTick, pts::kLoadWord})
    W32(set + slot, 0);
  WF32(set + pts::kTime, K(kImgPauseOrigin));
}
