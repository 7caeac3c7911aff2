// rand: the game's one shared random sequence.
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

// The state word lives in guest memory, so the sequence is part of the game's state.
uint32_t hle_rand() {
  uint32_t s = R32(crt::kRandState) * 1103515245u + 12345u;
  W32(crt::kRandState, s);
  return (s >> 16) & 0x7FFF;
}
HLE_FN(800E2458, 32, crt::rand, hle_rand);
