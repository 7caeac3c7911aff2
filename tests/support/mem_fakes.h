// Bodies for fakes of the C runtime's block routines, done directly on guest memory: memset
// (r3 destination, r4 byte, r5 count) and the copies memcpy, memmove and memcpy_flush (r3
// destination, r4 source, r5 count). r3 stays the destination, as the routines answer.
#pragma once
#include <cstdint>

#include "tests/support/guest_test.h"

inline void fake_memset_body(Ctx* c) { mem_fill(c->r[3], uint8_t(c->r[4]), c->r[5]); }
inline void fake_memcpy_body(Ctx* c) { mem_copy(c->r[3], c->r[4], c->r[5]); }
