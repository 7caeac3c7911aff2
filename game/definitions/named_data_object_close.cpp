// The end of the named-data object's life cycle: pushing its state machine past a waiting state,
// and releasing it.
#include "game/definitions/named_data_objects.h"
#include "game/draw2d/texture_manager.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"

using namespace defs;
namespace ndo = defs::named_data_object;

GUEST_FN(80098C64, 92, defs::named_data_object_advance) {
  uint32_t o = R32(kNamedDataObjectPtr);
  if (o == 0) return;
  uint32_t state = R32(o + ndo::kState);
  // A second call in state 4 or 9 returns here without touching the timers.
  if (state != 3 && state != 8) return;
  W32(o + ndo::kState, state + 1);
  // States 4 and 9 time their fades from zero; leftover waiting time could end them at once.
  WF32(o + ndo::kTimer, RF32(kNdoZero));
  WF32(o + ndo::kTotalTimer, RF32(kNdoZero));
}

GUEST_FN(80098CC0, 200, defs::named_data_object_destroy) {
  uint32_t o = R32(kNamedDataObjectPtr);
  if (o == 0) return;
  // Create also comes here half-built: it zeroes the record first, so hooks and handles not yet
  // set read 0 and are skipped.
  for (uint32_t movie : {o + ndo::kMovie, o + ndo::kMovieB})
    if (R32(movie + sys::media_record::kCloseHook) != 0) sys::object_call_hook(c, movie);
  for (uint32_t field : {ndo::kMovieTexture, ndo::kTexture, ndo::kTexture + 4, ndo::kTexture + 8}) {
    uint32_t h = R32(o + field);
    if (h != 0) draw2d::texture_release(c, int32_t(h));
  }
  sys::mem_free(c, o, ndo::kHeapCategory);
  // With the pointer cleared, create can build again and another destroy returns early.
  W32(kNamedDataObjectPtr, 0);
}
