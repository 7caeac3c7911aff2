// The session's definition file as its timed event script: started by session_start, which reads
// it with deffile_load from a temporary game folder, then run frame by frame by
// session_state_step with the neighbours stood in. Whatever the file holds, the script index
// stays inside the script, each frame's step ends, and nothing outside the session's records is
// written.
#include <string>
#include <vector>

#include "formats/game/definitions/deffile_files.h"
#include "formats/game/play/event_handlers.h"
#include "fuzz/fuzz_deffile_reader.h"
#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/behaviours/object_groups.h"
#include "game/definitions/deffile.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/main_module_modes.h"
#include "game/flow/resource_sets_entry.h"
#include "game/flow/stage_tracks.h"
#include "game/play/hud_slots.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/session.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "game/play/session_timeline.h"
#include "game/pools/named_resources.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/system/resource_sets.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"
#include "sdk/crt/guest_text.h"
#include "sdk/os/os.h"

namespace {
using namespace fuzz_game;
namespace ss = play::session_state;
namespace se = play::session_entry;
namespace rs = sys::resource_set;
namespace gr = flow::game_record;

// The session's records in the harness's memory below the arenas, each with a guard page on
// either side.
constexpr uint32_t kState = kScratch + 0x2000, kSet = kScratch + 0x4000;
// Each record starts a full 0x1000 after the one before, so a write that runs a little past one
// lands in unused space and not in the next record.
constexpr uint32_t kPaths = kScratch + 0x5000, kTrack = kScratch + 0x6000;
constexpr uint32_t kNames = kScratch + 0x7000, kRequest = kScratch + 0x8000;
// At 0.25 a frame the loop adds 240 * 0.25 = 60 to the timeline time, past plain seed times such
// as 9 but not 1e39.
constexpr uint32_t kFrames = 240;

using event_handlers::kHandlers;

// The copy is held on the host, so later guest writes cannot reach it and it can serve as the
// reference for a comparison.
std::vector<uint8_t> bytes_at(uint32_t a, uint32_t n) {
  std::vector<uint8_t> out(n);
  mem_read_block(a, out.data(), n);
  return out;
}

// Entry 0 of the game record, the one put_session fills in while setting both selectors to 0.
uint32_t entry() { return flow::kGameRecord + gr::kEntries; }

// A name that starts with '!' gives all ones, and any other name gives its length: "!bad" becomes
// 0xFFFFFFFF, "stage" 5 and an empty name 0. The same name thus gets the same index on every run.
void index_by_name(Ctx* c) {
  const uint32_t len = crt_strlen(c->r[3]);
  c->r[3] = R8(c->r[3]) == '!' ? 0xFFFFFFFFu : len;
}
// The resource-set loader stores the one set of the harness.
void load_set(Ctx* c) {
  W32(c->r[4], kSet);
  c->r[3] = 1;
}
// A condition that holds for every other condition type, a template for most numbers and spawn
// results from the event's own words: the handlers' branches all get their turn.
void condition(Ctx* c) { c->r[3] = (R32(c->r[3] + defs::deffile_entry::kCondition) & 1) ^ 1; }
// Numbers whose two low bits are both set, such as 3, 7 and 11, get no template (0); all others
// share the block at kRequest.
void template_of(Ctx* c) { c->r[3] = (c->r[3] & 3) == 3 ? 0 : kRequest; }
// The result stays within 0 to 15: a word of 0x48 gives 18 % 16 = 2.
void spawn_result(Ctx* c) { c->r[3] = (c->r[4] >> 2) % 16; }

void put_session() {
  // The guard fill has to come first, since it also covers the state that the next line clears. It
  // ends 0x1000 after the state, so it stays clear of kSet only while ss::kSize is at most 0x1000.
  mem_fill(kState - 0x1000, 0xC3, ss::kSize + 0x2000);
  mem_fill(kState, 0, ss::kSize);
  // Zero is a result spawn_result can give, so the slots start at all ones. This must follow the
  // zero fill, which would wipe it.
  for (uint32_t i = 0; i < ss::kEventSlotCount; ++i) W32(kState + ss::kEventSlots + 4 * i, ~0u);
  W32(play::kSessionState, kState);
  for (uint32_t i = 0; i < play::kEventKindCount; ++i)
    W32(play::kEventHandlers + 4 * i, kHandlers[i]);
  W32(kSet + rs::kPathCount, 1);
  W32(kSet + rs::kPaths, kPaths);
  W32(kSet + rs::kElementCount, 0);
  W32(kPaths + play::camera_path::kPath, kTrack);
  put_str(entry() + se::kPath, "stage.def");
  W32(entry() + se::kNames, kNames);
  // kNames is an array of one pointer, and its text lies 16 bytes further on in the same block.
  W32(kNames, kNames + 16);
  put_str(kNames + 16, "stage");
  W32(entry() + se::kNameCount, 1);
  W32(flow::kGameRecord + gr::kSelectorA, 0);
  W32(flow::kGameRecord + gr::kSelectorB, 0);
  W32(flow::kCurrentScene, 2);
}
}  // namespace

DM_FUZZ_TARGET(session_script) {
  // The file name must match the path put_session stores in the entry, or session_start would not
  // find the input.
  write_scratch_file("files/stage.def", input);
  Ctx c;
  reset(&c);
  deffile_files::put_game_data();
  put_session();
  StandIns s;
  // The reader's neighbours, as the definition-file target has them.
  stand_in_deffile_reader(s, &index_by_name);
  // The start's neighbours.
  s.put(flow::resource_set_load_named, &load_set);
  for (uint32_t a : std::vector<uint32_t>{
           flow::event_track_step, play::players_session_begin, os::OSSleepTicks,
           flow::camera_track_sample, behaviours::object_group_build, pools::named_slots_load,
           play::session_reset, draw2d::texture_release, flow::resource_set_unload_entry})
    s.put(a, &does_nothing);
  // The script's neighbours.
  s.put(play::session_event_condition, &condition);
  s.put(flow::table_entry_get, &template_of);
  s.put(pools::object_pool_b_spawn, &spawn_result);
  for (uint32_t a : std::vector<uint32_t>{
           effects::mesh_props_spawn, effects::mesh_props_step, pools::object_pool_b_stop,
           play::player_results_settle, play::player_hud_commit, draw2d::overlay_list_clear,
           scenes::game_stats_frame_update, sound::sound_play_cue_b, pools::behaviour_spawn,
           video::rumble_pulse, pools::behaviour_system_reset, sys::job_start_flags_c,
           play::hud_trigger})
    s.put(a, &does_nothing);
  // Set up after all the preparation, so that only what the session itself writes is held against
  // it.
  const Untouched untouched(&c);

  // A refused file is an accepted outcome. It must leave no script behind, so there is nothing to
  // step or free.
  if (play::session_start(&c, 0, 0, 0, 0u) != 1) {
    FUZZ_CHECK(R32(kState + ss::kDeffile) == 0, "a failed start kept a script");
    return;
  }
  const uint32_t script = R32(kState + ss::kDeffile);
  FUZZ_CHECK(script != 0, "a started session has no script");
  // Signed, because the next-event index it is compared with can be -1.
  const int32_t count = int32_t(R32(script + play::timeline::kCount));
  const uint32_t events = R32(script + play::timeline::kEvents);
  const std::vector<uint8_t> loaded =
      bytes_at(events, defs::deffile_entry::kSize * uint32_t(count));
  for (uint32_t f = 0; f < kFrames; ++f) {
    WF32(kState + ss::kTimelineTime, RF32(kState + ss::kTimelineTime) + 0.25f);
    play::session_state_step(&c, 0.25f);
    const int32_t next = int32_t(R32(kState + ss::kNextEvent));
    // An index equal to the count is allowed, as the place after the last event: with 5 events, 5
    // passes while 6 and -2 fail.
    FUZZ_CHECK(next == -1 || (next >= 0 && next <= count), "the script index left the script");
    // Clearing the flag lets the remaining frames go on stepping after the script has reported its
    // end.
    if (R8(kState + ss::kScriptEnded) != 0) W8(kState + ss::kScriptEnded, 0);
  }
  FUZZ_CHECK(bytes_at(events, defs::deffile_entry::kSize * uint32_t(count)) == loaded,
             "the script's events were written");
  for (uint32_t i = 0; i < 0x1000; ++i) {
    FUZZ_CHECK(R8(kState - 0x1000 + i) == 0xC3, "a byte before the session state was written");
    FUZZ_CHECK(R8(kState + ss::kSize + i) == 0xC3, "a byte after the session state was written");
  }
  // The default thread's record is the one range allowed to differ here.
  untouched.check("the session script", {{os::kDefaultThreadRecord, os::thread::kSize}});
  // The buffer is freed directly, with its address passed in r3. This has to come after the last
  // step and the comparison of the events, which both read the script.
  c.r[3] = script;
  deffile_files::buffer_free(&c);
  check_heaps("the session script");
}
DM_FUZZ_SEEDS(session_script) {
  auto bytes = [](const std::string& x) { return std::vector<uint8_t>(x.begin(), x.end()); };
  using deffile_files::lines;
  // Between them the seeds hold nested conditions, a '!' name that resolves to all ones, a time of
  // 1e39 that is beyond a float's range, mixed line ends with no final newline, and groups
  // numbered 0 and 5.
  return {bytes(deffile_files::long_session(60)),
          bytes(lines({"1 GROUP 1", "2 GROUP 2", "3 GEND", "4 GEND", "+-1 IF HP ! x END",
                       "5 SPAWN DEFAULT 1 2 3 -4 G 5 V 1 2 3 T 4 5 6 M", "6 SPAWN !bad",
                       "8 TUNE dirZ 1 SPEED 2 DELAY 3", "9 IF PX >= 2 LIGHT 2 1 1", "1e39 END"})),
          bytes("1 CAMERA 3 1 2 3\r\n+0.5 IF GATE 4 F KILL\n\r2 CAM\r\n3 EACH PHASE 1 2 3"),
          bytes(lines({"0 GROUP 0", "1 GEND", "2 GROUP 5", "3 GEND", "4 END"}))};
}
