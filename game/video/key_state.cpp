// The key queries over the key state tables: key_state_table holds codes 0-255 and
// key_state_extra the extra codes 0x400-0x403, one state byte each (bit 0 held, bit 1 pressed
// since the last query). Other codes answer 0 and touch neither table.
#include "game/video/aim_input.h"
#include "runtime/guest.h"

namespace {
// The state byte's address of a key code, or 0 for a code outside both tables.
uint32_t key_state_byte(uint32_t code) {
  if (code & video::kKeyExtraBase)
    return code <= video::kKeyExtraLast ? video::kKeyStateExtra + (code & 0xFF) : 0;
  return code < 256 ? video::kKeyStateTable + code : 0;
}
}  // namespace

GUEST_FN(80039220, 100, video::key_is_held) {
  const uint32_t at = key_state_byte(c->r[3]);
  c->r[3] = at != 0 ? R8(at) & video::kKeyHeldBit : 0;
}

GUEST_FN(80039284, 116, video::key_was_pressed) {
  const uint32_t at = key_state_byte(c->r[3]);
  if (at == 0) {
    c->r[3] = 0;
    return;
  }
  const uint8_t state = R8(at);
  W8(at, uint8_t(state & ~video::kKeyPressedBit));
  c->r[3] = state & video::kKeyPressedBit;
}
