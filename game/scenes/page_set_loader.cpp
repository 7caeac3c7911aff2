// The page-set loader: the boot-time block, the background load of a page set (its resources,
// its pages in the loadable slot table and its timeline), the per-frame step and the release.
#include "game/scenes/page_set_loader.h"

#include "game/flow/game_record.h"
#include "game/flow/main_module.h"
#include "game/play/loadable_slots.h"
#include "game/scenes/page_set.h"
#include "game/scenes/shared_resources.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/system/ticks.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace psb = scenes::page_set_block;
namespace mr = sys::media_record;

constexpr uint32_t kSleepMs = 5;
constexpr uint32_t kLoadMode = 5;     // the resource loaders' type word for page resources
constexpr uint32_t kNameBuf = 128;    // the loader's local name buffer
constexpr uint32_t kMode0Movies = 3;  // movie records 0..2 by number, the full movie in 5
constexpr uint32_t kFullMovieRecord = 5;

uint32_t block() { return R32(scenes::kPageSetBlock); }
// The records lie back to back from offset 4, 132 bytes each: record 5 starts at 4 + 5 * 132 = 664
// and ends at 796 (0x31C), exactly where the clock field begins, so a larger index would overwrite
// the clock and the name prefix.
uint32_t resource(uint32_t b, uint32_t i) { return b + psb::kResources + mr::kSize * i; }

// Closes every resource that is loaded; `forget` also clears its loaded word.
void close_resources(Ctx* c, uint32_t b, bool forget) {
  for (uint32_t i = 0; i < psb::kResourceCount; ++i) {
    const uint32_t r = resource(b, i);
    // A zero loaded word means there is nothing to close. The block is zeroed when allocated, so
    // the first load passes over all six records.
    if (R32(r + mr::kOpen) == 0) continue;
    sys::object_call_hook(c, r);
    if (forget) W32(r + mr::kOpen, 0);
  }
}

// One page of the set: its slot and routines.
struct PageSlot {
  uint32_t slot, load, frame, release;
};
void set_page(Ctx* c, const PageSlot& p) {
  play::loadable_slot_set(c, p.slot, p.load, p.frame, p.release);
}

// The resources of a grid column: three movies named by format (variant + 1, i) into records
// 0..2.
void load_column(Ctx* c, uint32_t b, uint32_t name, uint32_t prefix, uint32_t format,
                 uint8_t variant) {
  // The prefix is kept in the block because the load job builds the timeline name from it after
  // the movies are done.
  crt::strcpy(c, b + psb::kNamePrefix, prefix);
  for (uint32_t i = 0; i < kMode0Movies; ++i) {
    // Variants count from 0 but the names from 1: variant 1 formats (2, 0), (2, 1) and (2, 2). The
    // variant is widened before the addition, so it cannot wrap at 255.
    crt::format_into_buffer(c, name, format, uint32_t(variant) + 1, i);
    // Any result but 1 is a failure. It is only logged, and the loop goes on to the next record.
    if (sys::build_resource_path(c, name, resource(b, i), kLoadMode) != 1)
      sys::debug_print_alt(c, scenes::kImgMsgMovieFail, name);
    sleep_ms(c, kSleepMs);
  }
}
}  // namespace

GUEST_FN(8003FEE4, 120, scenes::screen_data_alloc) {
  // An existing block is kept, so calling again cannot leak it or drop the resources it holds.
  if (block() != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t b = sys::mem_alloc(c, psb::kSize, psb::kHeapCategory);
  // Stored before the null check: a failed allocation leaves the pointer at 0, the other routines
  // return early, and a later call can try again.
  W32(scenes::kPageSetBlock, b);
  if (b == 0) {
    c->r[3] = 0;
    return;
  }
  crt::memset(c, b, 0, psb::kSize);
  // After the memset both bytes would read 0, which is a valid mode and variant, so "none" has to
  // be written explicitly.
  W8(b + psb::kMode, psb::kNone);
  W8(b + psb::kVariant, psb::kNone);
  c->r[3] = 1;
}

GUEST_FN(8003FF5C, 1844, scenes::page_set_load_job) {
  const uint32_t args = c->r[3];
  const uint32_t b = block();
  if (b == 0) return;
  // The state is read as a signed byte, so the 0xFF written below compares equal to -1 here and
  // turns away a second job during a load.
  if (RS8(scenes::kPageSetState) == -1) {
    sys::debug_print_alt(c, scenes::kImgMsgPageSetBusy);
    return;
  }
  W32(flow::kLoadingInProgress, 1);
  sleep_ms(c, kSleepMs);
  // From here until the state becomes 1, page_set_step returns early and neither advances the
  // clock nor runs the slots.
  W8(scenes::kPageSetState, 0xFF);
  // The argument words are read only after the sleep above, so the caller must keep them valid
  // beyond starting the job.
  const uint8_t mode = uint8_t(R32(args)), variant = uint8_t(R32(args + 4));
  // The slots go first, so no page of the old set is still registered when its resources are
  // closed.
  play::loadable_slot_clear(c);
  close_resources(c, b, false);
  W8(b + psb::kLoadCleared, 0);
  sleep_ms(c, kSleepMs);

  GuestFrame frame(c, kNameBuf);
  const uint32_t name = frame.at();
  switch (mode) {
    case 0:
      crt::strcpy(c, b + psb::kNamePrefix, scenes::kImgPrefixMode0);
      sys::debug_print(c, scenes::kImgMsgMode0);
      for (uint32_t i = 0; i < kMode0Movies; ++i) {
        crt::format_into_buffer(c, name, scenes::kImgFmtMode0Movie, i);
        if (sys::build_resource_path(c, name, resource(b, i), kLoadMode) != 1)
          sys::debug_print_alt(c, scenes::kImgMsgMode0MovieFail, i);
        sleep_ms(c, kSleepMs);
      }
      if (sys::build_resource_path(c, scenes::kImgNameMode0Full, resource(b, kFullMovieRecord),
                                   kLoadMode) != 1)
        sys::debug_print_alt(c, scenes::kImgMsgMode0FullFail);
      break;
    case 1:
      load_column(c, b, name, scenes::kImgPrefixMode1, scenes::kImgFmtMode1, variant);
      break;
    case 2:
      load_column(c, b, name, scenes::kImgPrefixMode2, scenes::kImgFmtMode2, variant);
      break;
    case 3:
      load_column(c, b, name, scenes::kImgPrefixMode3, scenes::kImgFmtMode3, variant);
      break;
    default:
      sys::debug_print(c, scenes::kImgMsgBadMode, uint32_t(mode));
      break;
  }
  W32(flow::kLoadingInProgress, 0);
  W8(b + psb::kMode, mode);
  W8(b + psb::kVariant, variant);

  using namespace scenes;
  set_page(c, {0, page_backdrop_load, page_backdrop_frame, page_release_textures});
  set_page(c, {1, page_roll_load, page_roll_frame, page_release_textures});
  set_page(c, {3, page_ticker_load, page_ticker_frame, page_release_textures});
  set_page(c, {4, page_panel_load, page_panel_frame, page_release_textures});
  // Slot 6 is filled only in mode 0, the one mode that loads the full movie into record 5.
  if (mode == 0) {
    sys::wait_idle_frames(c, 1);
    set_page(c, {6, page_fullmovie_load, page_fullmovie_frame, page_fullmovie_release});
  }
  set_page(c, {2, page_movies_load, page_movies_frame, page_movies_release});
  set_page(c, {5, page_pictures_load,
               mode == 0 ? uint32_t(page_pictures_frame_extra) : uint32_t(page_pictures_frame),
               page_release_textures});

  // The timeline: the prefix and the mode's or variant's suffix (none for another variant).
  crt::strcpy(c, name, b + psb::kNamePrefix);
  uint32_t suffix = 0;
  if (mode == 0)
    suffix = kImgTimelineMode0;
  else if (variant == 0)
    suffix = kImgTimelineVariant0;
  else if (variant == 1)
    suffix = kImgTimelineVariant1;
  else if (variant == 2)
    suffix = kImgTimelineVariant2;
  if (suffix != 0) crt::string_append(c, name, suffix);
  play::loadable_slots_load_timeline(c, name);

  W32(flow::kLoadingInProgress, 0);
  // The clock must be reset before the state turns 1, since that value lets page_set_step start
  // adding to it.
  WF32(b + psb::kClock, K(kImgPageC0));
  W8(kPageSetState, 1);
}

GUEST_FN(80040690, 128, scenes::page_set_step) {
  const float step = float(c->f[1][0]);
  const uint32_t b = block();
  // The result is 1 during a load as well, so a caller must see state 1 before it takes this
  // result as the end of the set.
  if (b == 0 || RS8(scenes::kPageSetState) != 1) {
    c->r[3] = 1;
    return;
  }
  const float clock = RF32(b + psb::kClock) + step;
  WF32(b + psb::kClock, clock);
  const bool over = clock >= K(scenes::kImgPageRollSpeed);
  // The slots run even on the frame the clock reaches its limit; their own result counts only
  // while the clock is below it.
  const uint32_t ended = uint32_t(play::loadable_slot_run(c, step));
  c->r[3] = over ? 1 : ended;
}

GUEST_FN(80040710, 224, scenes::page_set_release) {
  const uint32_t b = block();
  if (b == 0) return;
  play::loadable_slot_clear(c);
  // Clearing the loaded words makes a repeated release close nothing twice. The block itself stays
  // allocated for the next load.
  close_resources(c, b, true);
  W8(b + psb::kMode, psb::kNone);
  W8(b + psb::kVariant, psb::kNone);
  // The shared resources are released and loaded again by name only when they are enabled and the
  // game record's selector is 0; otherwise they are left untouched.
  if (R8(scenes::kSharedResourcesEnabled) != 0 &&
      R32(flow::kGameRecord + flow::game_record::kSelectorA) == 0) {
    scenes::game_shared_resources_release(c);
    scenes::game_shared_resources_load(c, scenes::kSharedResourcesName);
  }
}
