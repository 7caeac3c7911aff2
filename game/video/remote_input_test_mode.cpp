// Remote input: the input test mode, which prints the held buttons of every remote.
#include <initializer_list>

#include "game/video/remote_input.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
// format_to_stream with the integer arguments given, then the floating ones.
void print(Ctx* c, uint32_t format, std::initializer_list<uint32_t> ints,
           std::initializer_list<double> floats = {}) {
  c->r[3] = format;
  int r = 4, f = 1;
  for (uint32_t v : ints) c->r[r++] = v;
  for (double v : floats) c->f[f][0] = c->f[f][1] = v, ++f;
  set_cr_bit(c, 6, floats.size() != 0);
  hle_format_to_stream(c);
}
}  // namespace

GUEST_FN(800455C4, 236, video::input_test_step) {
  namespace ctl = video::controller_record;
  for (uint32_t i = 0; i < video::kControllerCount; ++i) {
    const uint32_t rec = video::kControllerRecords + ctl::kSize * i;
    const uint32_t held = R32(rec + ctl::kHeld);
    if (R32(rec + ctl::kConnected) == 0 || held == 0) continue;
    print(c, video::kInputTestIndexFormat, {i});
    print(c, video::kInputTestLabelFormat, {});
    print(c, video::kInputTestHeldFormat, {held});
    if (held & video::kGameButtonB)
      print(c, video::kInputTestPointerFormat, {},
            {double(RF32(rec + ctl::kPointerX)), double(RF32(rec + ctl::kPointerY))});
    // Home on a remote whose buttons are listed ends the mode.
    if (R32(rec + ctl::kHome) != 0) {
      c->r[3] = 0;
      return;
    }
  }
  c->r[3] = 1;
}
