// The start-up code's block routines: memcpy and memset sit in the image's start-up module,
// beside the entry point (whose stand-in is runtime/entry.*).
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

// The game relies on memcpy copying backward when the destination lies above the source, so an
// overlapping move within one buffer is safe: the copy has memmove semantics.
HLE_FN(80004338, 80, crt::memcpy, hle_memcpy);

uint32_t hle_memset(uint32_t dst, uint32_t value, uint32_t n) {
  mem_fill(dst, uint8_t(value), n);
  return dst;
}
HLE_FN(8000443C, 48, crt::memset, hle_memset);
