// The neighbours of the session definition file's reader, stood in as its tests have them, for
// the targets that read the file (alone, for its named-slot groups, for the session's script).
#pragma once
#include "formats/game/definitions/deffile_files.h"
#include "fuzz/fuzz_game_files.h"
#include "game/definitions/deffile.h"
#include "game/definitions/subdefs.h"
#include "game/play/session.h"
#include "game/pools/shared_utilities.h"
#include "game/system/resource_records.h"
#include "runtime/table.h"

namespace fuzz_game {
// The buffer, name and loading-wait neighbours of deffile_load and the stray case's handler;
// the sub-definition loader and the resource resolver answer with `by_name`.
inline void stand_in_deffile_reader(StandIns& s, HostFn by_name) {
  s.put(play::deffile_buffer_alloc, &deffile_files::buffer_alloc);
  s.put(play::deffile_buffer_free, &deffile_files::buffer_free);
  s.put(pools::str_prefix_nocase, &deffile_files::prefix_nocase);
  s.put(pools::loading_wait_timed, &does_nothing);
  s.put(defs::subdef_load, by_name);
  s.put(sys::file_name_resolve, by_name);
  s.put(deffile_files::kStrayCase, &returns_zero);
}
}  // namespace fuzz_game
