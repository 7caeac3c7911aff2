// strlen: the image keeps it apart from the string module, ahead of the compiler's run-time
// support.
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

uint32_t hle_strlen(uint32_t s) { return crt_strlen(s); }
HLE_FN(800DC0AC, 4, crt::strlen, hle_strlen);
