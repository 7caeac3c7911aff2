// Play-session start and restart: loads a session entry's resource sets, shapes, camera path,
// object groups, definition file and named slots into session_state, restarts the entry already
// loaded cheaply, and registers a definition's named slots for the movie scene.
#include "game/play/session_start.h"

#include "game/behaviours/object_groups.h"
#include "game/definitions/deffile.h"
#include "game/definitions/subdefs.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/resource_sets_entry.h"
#include "game/flow/stage_tracks.h"
#include "game/math/camera.h"
#include "game/math/node_tree.h"
#include "game/mesh/object_shapes.h"
#include "game/play/player_routines.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/pools/named_resources.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/ranking_update.h"
#include "game/scenes/shared_resources.h"
#include "game/system/resource_sets.h"
#include "game/video/movie_manager.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "runtime/irq.h"
#include "runtime/log.h"
#include "sdk/os/os.h"

namespace {
namespace ss = play::session_state;
namespace rs = sys::resource_set;
namespace el = sys::scene_node;
namespace se = play::session_entry;
namespace cp = play::camera_path;
namespace cam = math::camera_record;
namespace gr = flow::game_record;

constexpr uint32_t kCamera = math::kMainCamera;
constexpr int32_t kSelectorsA = 4, kSelectorsB = 3;

float zero_time() { return K(play::kImgSessionFloatInit); }

// The entry of (a, b), or 0 for selectors outside the twelve-entry table.
uint32_t entry_of(int32_t a, int32_t b) {
  // The selectors are signed, so negative values are caught here as well. Callers must test the
  // result for 0 before they read through it.
  if (a < 0 || a >= kSelectorsA || b < 0 || b >= kSelectorsB) {
    log_line("session", "selectors (%d, %d) outside the session entry table: refused", a, b);
    return 0;
  }
  // For (3, 2) the offset is 3 * 1620 + 2 * 540 = 5940 bytes, the start of the last of the twelve
  // entries.
  return flow::kGameRecord + gr::kEntries + uint32_t(a) * se::kPerSelectorA +
         uint32_t(b) * se::kSize;
}

// The time base runs at a quarter of the bus clock, and dividing by 125000 gives the ticks of 8
// microseconds. A bus clock of 162000000 gives 324, then 3240 / 8 = 405 ticks.
void sleep_10us(Ctx* c) {
  os::OSSleepTicks(c, int64_t(10u * (R32(boot::kBusClockWord) / 4 / 125000) / 8));
}

// With wait 0 the clock is not used, which is why callers without a clock record may pass 0.
void wait_step(Ctx* c, uint8_t wait, uint32_t clock) {
  if (wait != 0) pools::loading_wait_timed(c, clock);
}

// The first usable camera_path of the set (word kPath non-zero), or 0 after a report.
uint32_t select_path(Ctx* c, uint32_t set) {
  // The count and the base are read once, so the set must stay loaded during the search. The first
  // match wins, even if later records are usable too.
  const uint32_t count = R32(set + rs::kPathCount), paths = R32(set + rs::kPaths);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t p = paths + cp::kSize * i;
    if (R32(p + cp::kPath) != 0) return p;
    irq_check(c);
  }
  log_line("session", "resource set %08X has no usable camera path", set);
  return 0;
}

// The path timing fields from their start values, and the camera sampled at the path's start.
void path_timing(Ctx* c, uint32_t s, uint32_t path) {
  // The timing fields are reset before the test for a missing path, so they hold start values in
  // either case. The sample below reads the position just written and so lands at the start of the
  // path.
  WF32(s + ss::kPathPosition, zero_time());
  WF32(s + ss::kPathEnd, zero_time());
  WF32(s + ss::kPathStart, zero_time());
  W32(s + ss::kPathSpeed, R32(play::kImgPathSpeed));
  if (path == 0) return;
  flow::camera_track_sample(c, R32(path + cp::kPath), RF32(s + ss::kPathPosition),
                            kCamera + cam::kView, kCamera + cam::kPosition,
                            kCamera + cam::kViewSerial);
}

// Runs the key track at the start time with the path's own rate. The kPath word can be followed
// without a test because select_path returns only records where it is non-zero.
void path_keys(Ctx* c, uint32_t path) {
  if (path == 0) return;
  const float rate = RF32(R32(path + cp::kPath) + play::camera_path_track::kRate);
  flow::event_track_step(c, R32(path + cp::kKeyTrack), kCamera, 0, 0, zero_time(), rate);
}

// The bonus counter's increments: one per raised group flag, and the selectors' own amounts.
void bonus_count(uint32_t s, int32_t a, int32_t b) {
  // Adds to the stored count instead of starting from 0; session_start clears it beforehand
  // through clear_session_fields.
  uint32_t n = R8(s + ss::kBonusCount);
  if (const uint32_t m = R32(behaviours::kObjectGroupManager); m != 0)
    for (uint32_t i = 0; i < behaviours::object_group_manager::kGroupFlagCount; ++i)
      if (R8(m + behaviours::object_group_manager::kGroupFlags + i) != 0) ++n;
  // Selectors (1, 1) meet all three conditions and add 3, while (3, 0), (1, 0) and (2, 1) add 1
  // each and other pairs add nothing.
  const bool a1b1 = a == 1 && b == 1;
  if (a1b1) ++n;
  if (a1b1 || (a == 3 && b == 0)) ++n;
  if ((a == 1 && b == 0) || a1b1 || (a == 2 && b == 1)) ++n;
  W8(s + ss::kBonusCount, n);
}

// Replaces the session's script by the entry's definition file; false (set unloaded) when the
// file could not be read.
bool load_definition(Ctx* c, uint32_t s, uint32_t entry, uint8_t wait, uint32_t clock) {
  // The old script is freed before the new one is read, so a failed load cannot fall back on it.
  if (const uint32_t old = R32(s + ss::kDeffile); old != 0) play::deffile_buffer_free(c, old);
  W8(s + ss::kLastCondition, 255);
  const uint32_t script = defs::deffile_load(c, entry + se::kPath, 0, int8_t(wait), clock);
  // Stored even when it is 0, because the word would otherwise still hold the address of the freed
  // script.
  W32(s + ss::kDeffile, script);
  if (script != 0) return true;
  log_line("session", "definition file of entry %08X not loaded: session not started", entry);
  // Unloading the set and clearing its word leaves neither set nor script recorded, so the next
  // session_start does a full load instead of a restart.
  flow::resource_set_unload_entry(c, R32(s + ss::kResourceSet), 0, 0);
  W32(s + ss::kResourceSet, 0);
  return false;
}

// Resets the progress of play but leaves the resource set, the script and the selectors alone,
// since session_start still compares them afterwards to choose between restart and reload.
void clear_session_fields(uint32_t s) {
  W32(s + ss::kHold, 0);
  W32(s + ss::kShotsState3, 0);
  W32(s + ss::kBehaviourResult, 0);
  W32(s + ss::kShotsOther, 0);
  W32(s + ss::kLoopCounter, ~0u);
  W32(s + ss::kNextEvent, 0);
  WF32(s + ss::kTimelineTime, zero_time());
  W8(s + ss::kProgressStep, 0);
  W8(s + ss::kProgressLast, 255);
  W8(s + ss::kGroupFirst, 0);
  WF32(s + ss::kCountdown, zero_time());
  W16(s + ss::kSpawnTotal, 0);
  W16(s + ss::kSpawnCount, 0);
  W16(s + ss::kPropTotal, 0);
  W16(s + ss::kPropCount, 0);
  W8(s + ss::kScriptEnded, 0);
  // The results are 2 bytes each, hence the doubled count.
  mem_fill(s + ss::kSpawnResults, 0, 2 * ss::kSpawnResultCount);
  W8(s + ss::kPropEvents, 0);
  W8(s + ss::kEndOfPlay, 0);
  W8(s + ss::kBonusCount, 0);
  W8(s + ss::kClearedAtStart, 0);
  W8(s + ss::kStageAdvanced, 0);
}
}  // namespace

// Replaces the session's script for the length of this call only: the file is read, its slots are
// loaded and unloaded, and the buffer is freed again. The resource set is not touched.
GUEST_FN(800AAD84, 248, play::session_movie_start) {
  const uint32_t s = R32(play::kSessionState);
  const uint32_t entry = entry_of(int32_t(R32(flow::kGameRecord + gr::kSelectorA)),
                                  int32_t(R32(flow::kGameRecord + gr::kSelectorB)));
  if (s == 0 || entry == 0) {
    c->r[3] = 0;
    return;
  }
  if (const uint32_t old = R32(s + ss::kDeffile); old != 0) play::deffile_buffer_free(c, old);
  W8(s + ss::kLastCondition, 255);
  const uint32_t script = defs::deffile_load(c, entry + se::kPath, 1, 0, 0);
  W32(s + ss::kDeffile, script);
  if (script == 0) {
    log_line("session", "definition file of entry %08X not loaded", entry);
    c->r[3] = 0;
    return;
  }
  pools::named_slots_load(c, script);
  pools::named_slots_unload(c);
  play::deffile_buffer_free(c, script);
  // The word must not keep the freed address, or the next start or reset would free the buffer a
  // second time.
  W32(s + ss::kDeffile, 0);
  video::movie_close_all(c);
  c->r[3] = 1;
}

// Refusals come first, then the cleared fields, then the choice between a cheap restart and a full
// load. A full load goes from sets to shapes, camera path, object groups, script and slots, and
// records the selectors only at the end.
GUEST_FN(800AAE7C, 2428, play::session_start) {
  const int32_t a = int32_t(c->r[3]), b = int32_t(c->r[4]);
  const uint8_t wait = uint8_t(c->r[5]);
  const uint32_t clock = c->r[6];
  const uint32_t s = R32(play::kSessionState);
  if (s == 0) {
    log_line("session", "no session state: session (%d, %d) not started", a, b);
    c->r[3] = 0;
    return;
  }
  // The lock is tested before anything is changed, so a refused call leaves the running session as
  // it was. The result -1 tells this apart from a failure, which gives 0.
  if (R8(s + ss::kLock) != 0) {
    log_line("session", "session locked: session (%d, %d) refused", a, b);
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t entry = entry_of(a, b);
  if (entry == 0 || R32(entry + se::kNameCount) == 0) {
    // An empty entry still ends the session that is loaded, without loading waits, before the call
    // reports 0.
    if (R32(s + ss::kResourceSet) != 0 || R32(s + ss::kDeffile) != 0) play::session_reset(c, 0, 0);
    log_line("session", "session entry (%d, %d) is empty", a, b);
    c->r[3] = 0;
    return;
  }
  W32(kCamera + cam::kViewSerialApplied, ~0u);
  W32(kCamera + cam::kMode, 1);
  // Done before the test for a restart, so session_restart also begins with cleared fields and a
  // bonus count of 0.
  clear_session_fields(s);
  W32(flow::kGameRecord + gr::kFloorHeight, R32(entry + se::kFloor));
  // The word is zeroed after the release so that the texture is not released again at the next
  // start.
  if (const uint32_t tex = R32(s + ss::kMovieTexture); tex != 0) {
    draw2d::texture_release(c, int32_t(tex));
    W32(s + ss::kMovieTexture, 0);
  }
  flow::event_track_step(c, 0, 0, 0, 1, zero_time(), zero_time());
  play::players_session_begin(c);
  // Scene 2 starts a session without beginning new game statistics.
  if (R32(flow::kCurrentScene) != 2) scenes::game_stats_session_begin(c);
  wait_step(c, wait, clock);
  sleep_10us(c);
  W32(play::kSessionStartRate, R32(play::kImgStartRate));

  if (R32(s + ss::kResourceSet) != 0 || R32(s + ss::kDeffile) != 0) {
    // With (1, 2) loaded, asking for (1, 2) again keeps the set and only restarts, while (1, 1)
    // resets everything and loads anew.
    if (int32_t(R32(s + ss::kSelectorA)) == a && int32_t(R32(s + ss::kSelectorB)) == b) {
      c->r[3] = uint32_t(play::session_restart(c, entry, wait, clock));
      return;
    }
    play::session_reset(c, int8_t(wait), clock);
  }

  // The resource sets, in the entry's order, each into its word of a five-word local array.
  uint32_t count = R32(entry + se::kNameCount);
  // The local array below has room for kMaxNames words, so a larger count would write past it.
  if (count > se::kMaxNames) {
    log_line("session", "entry %08X names %u resource sets: only the first %u are loaded", entry,
             count, se::kMaxNames);
    count = se::kMaxNames;
  }
  const uint8_t flag = R8(scenes::kSharedResourcesEnabled) != 0 ? 0 : 1;
  const uint32_t names = R32(entry + se::kNames);
  uint32_t set;
  {
    // The array exists only inside this block, so the chosen set is copied out before the frame
    // ends.
    GuestFrame frame(c, 4 * se::kMaxNames);
    const uint32_t words = frame.at();
    // A word that the loader leaves unwritten then reads as 0 and is caught by the test for a
    // missing set.
    mem_fill(words, 0, 4 * se::kMaxNames);
    for (uint32_t i = 0; i < count; ++i) {
      // The wait flag and the clock travel in registers beside the typed arguments. They are set
      // again on each pass because a call may change them.
      c->r[6] = wait;
      c->r[7] = clock;
      flow::resource_set_load_named(c, R32(names + 4 * i), words + 4 * i, flag);
    }
    // The last set named becomes the session's set: with three names it is the word at +8. The
    // count is at least 1 here, since an empty entry has already returned.
    set = R32(words + 4 * (count - 1));
  }
  // Stored before the test, so a set without paths stays known to session_reset, which can unload
  // it.
  W32(s + ss::kResourceSet, set);
  if (set == 0 || R32(set + rs::kPathCount) == 0) {
    log_line("session", "resource set of entry %08X missing or without paths", entry);
    c->r[3] = 0;
    return;
  }

  // The shape elements: started, transformed, their shapes built and moved to world space.
  const uint32_t elements = R32(set + rs::kElements), n = R32(set + rs::kElementCount);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t e = elements + el::kSize * i;
    const uint32_t shape = R32(e + el::kMesh);
    wait_step(c, wait, clock);
    if (shape == 0) log_line("session", "shape element %u of set %08X has no shape object", i, set);
    if (shape != 0 && R8(scenes::kSharedResourcesEnabled) != 0)
      W32(shape + play::element_shape::kLoadMode, 128);
    uint32_t flags = R32(e + el::kFlags) | el::kFlagHidden;
    W32(e + el::kFlags, flags);
    // The pending bit is cleared along with the transform, so this transform is not applied twice.
    // It comes before the shape is built and moved to world space.
    if ((flags & el::kFlagTransformPending) != 0) {
      W32(e + el::kFlags, flags & ~el::kFlagTransformPending);
      math::node_tree_transform(c, e, e + el::kPosition, e + el::kAngles);
    }
    // The build is called even without a shape object; only the storing of its result needs one.
    const uint32_t built = mesh::object_shape_build(c, shape, 4, 1);
    if (shape != 0) W32(shape + play::element_shape::kBuilt, built);
    wait_step(c, wait, clock);
    sleep_10us(c);
    W32(e + el::kBlock, math::shape_transform_to_world(c, e, 1));
    // Only elements without animation get their points transformed here; animated ones get a new
    // matrix and block as session_set_visibility_update steps them.
    if (R32(e + el::kAnimation) == 0) math::node_tree_transform_points(c, e);
    irq_check(c);
  }
  wait_step(c, wait, clock);
  sleep_10us(c);

  // A set may have path records and still no usable one. The start then goes on with a camera path
  // of 0, and the field of view keeps its earlier value.
  const uint32_t path = select_path(c, set);
  W32(s + ss::kCameraPath, path);
  path_timing(c, s, path);
  if (path != 0)
    WF32(kCamera + cam::kFov,
         K(play::kImgFovScale) * RF32(path + cp::kFovFactor) / K(play::kImgFovDivisor));
  path_keys(c, path);

  // The groups must be built before bonus_count, which reads the group flags from their manager.
  behaviours::object_group_build(c, entry, wait, clock);
  bonus_count(s, a, b);
  if (!load_definition(c, s, entry, wait, clock)) {
    c->r[3] = 0;
    return;
  }
  pools::named_slots_load(c, R32(s + ss::kDeffile));
  W32(s + ss::kProgressEnable, 0);
  // Recorded only once everything has loaded, because a later start compares these two words to
  // decide on a restart.
  W32(s + ss::kSelectorA, uint32_t(a));
  W32(s + ss::kSelectorB, uint32_t(b));
  W32(s + ss::kStepScale, R32(entry + se::kStepScale));
  WF32(s + ss::kSessionTime, zero_time());
  c->r[3] = 1;
}

// Keeps the loaded set and its built shapes, and renews the pools, camera, script, slots and
// element poses. It needs a loaded set and an unlocked session, and returns 0 before changing
// anything otherwise.
GUEST_FN(800AB7F8, 1124, play::session_restart) {
  const uint32_t entry = c->r[3];
  const uint8_t wait = uint8_t(c->r[4]);
  const uint32_t clock = c->r[5];
  const uint32_t s = R32(play::kSessionState);
  if (s == 0 || R32(s + ss::kResourceSet) == 0 || R8(s + ss::kLock) != 0) {
    c->r[3] = 0;
    return;
  }
  // The list is freed and built again only when this flag is set, and before subdef_list_ready is
  // called on it.
  if (R8(scenes::kRankingSkipFlag) != 0) {
    defs::subdef_list_free(c);
    defs::subdef_list_build(c);
  }
  W32(flow::kGameRecord + gr::kFloorHeight, R32(entry + se::kFloor));
  c->r[3] = flow::kGameRecord;
  defs::subdef_list_ready(c);
  pools::object_pool_b_stop(c, 1);
  if (const uint32_t setup = R32(pools::kObjectPoolSetup);
      setup != 0 && R8(setup + pools::object_pool_setup::kResetHook) != 0)
    pools::object_pool_b_hook_reset(c);

  const uint32_t set = R32(s + ss::kResourceSet);
  const uint32_t path = select_path(c, set);
  W32(s + ss::kCameraPath, path);
  path_timing(c, s, path);
  path_keys(c, path);
  // Comes after the path has been sampled into the camera, so the projection is worked out from
  // the new start view.
  math::camera_projection_update(c, kCamera);
  c->r[3] = 1;
  scenes::game_shared_resources_update(c);

  // Groups that already exist are kept; they are rebuilt only while the group word is 0.
  if (R32(play::kObjectGroupWord) == 0) behaviours::object_group_build(c, entry, wait, clock);
  bonus_count(s, int32_t(R32(s + ss::kSelectorA)), int32_t(R32(s + ss::kSelectorB)));
  // A failure here has already unloaded the set, so the return must come before the loop below,
  // which walks the set's elements.
  if (!load_definition(c, s, entry, wait, clock)) {
    c->r[3] = 0;
    return;
  }
  pools::named_slots_load(c, R32(s + ss::kDeffile));
  const uint32_t elements = R32(set + rs::kElements), n = R32(set + rs::kElementCount);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t e = elements + el::kSize * i;
    // Puts animated elements back to their start pose by passing 0 where animate_entry passes the
    // refresh limit. Elements without a track keep the matrix and position they have.
    if (const uint32_t track = R32(e + el::kAnimation); track != 0)
      flow::camera_track_frame_get(c, track, 0, e + el::kMatrix, e + el::kPosition);
    irq_check(c);
  }
  WF32(s + ss::kSessionTime, zero_time());
  c->r[3] = 1;
}
