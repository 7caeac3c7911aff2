// Byte-block helpers.
#include "game/system/mem_blocks.h"

#include "game/system/memory.h"
#include "runtime/guest.h"

// r3 = destination, r4 = source, r5 = count: copies through memcpy_flush, which answers the
// destination. (Also known as memcpy_flush_forward.)
GUEST_FN(800A9EA0, 32, sys::resource_set_step) { sys::memcpy_flush.tail(c); }

// r3 = address, r4 = byte count: clears the bytes.
GUEST_FN(800A9EC0, 32, sys::zero_fill) { mem_fill(c->r[3], 0, c->r[4]); }
