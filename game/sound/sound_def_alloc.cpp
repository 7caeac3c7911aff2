// The definition loader's allocator: every block of a bank comes from the sound manager's heap
// category.
#include "game/sound/sound_definitions.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

// r3, r4 = not used, r5 = size: mem_alloc(size, 13).
GUEST_FN(8003931C, 40, sound::sound_def_alloc) {
  c->r[3] = sys::mem_alloc(c, c->r[5], sound::kSoundDefCategory);
}
