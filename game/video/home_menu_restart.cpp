// The save-data screen's way out to a restart: the display goes black and the game restarts.
#include "game/system/debug_print.h"
#include "game/video/home_menu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"

// Should the restart come back, the program ends.
GUEST_FN(800486F8, 72, video::video_flush_and_wait) {
  sys::debug_print(c, video::kVideoFlushMessage);
  vi::vi_set_black_screen(c, 1u);
  vi::VIFlush(c);
  vi::VIWaitForRetrace(c);
  os::os_hot_restart(c);
  crt::exit(c, 0);
}
