// The named-slot load groups of a session definition file: the file read by deffile_load as the
// session start reads it, its statement list handed to named_slots_load, every group stepped,
// the first group's unload and the release. The slot lists the sub-definition statements name
// come from a stand-in table whose records carry hostile counts and indices.
#include <string>
#include <vector>

#include "formats/game/definitions/deffile_files.h"
#include "fuzz/fuzz_deffile_reader.h"
#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/definitions/deffile.h"
#include "game/flow/main_module_modes.h"
#include "game/pools/named_resources.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/system/file_sets.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"
#include "sdk/crt/guest_text.h"
#include "sdk/os/os.h"

namespace {
using namespace fuzz_game;
namespace nb = pools::named_slots_block;
namespace sl = pools::slot_list_record;

constexpr uint32_t kMissing = kScratch, kName = kScratch + 0x100, kSlotName = kScratch + 0x200;
constexpr uint32_t kEntries = kScratch + 0x1000;  // the stand-in table's slot list records
constexpr uint32_t kEntryCount = 64, kEntryStride = 0x60;

// The sub-definition loader and the resource resolver answer by the name's length.
void index_by_name(Ctx* c) { c->r[3] = crt_strlen(c->r[3]); }

// table_entry_get: entry n of a table of slot list records whose counts and indices run past
// what a record holds and outside the slots; 0 past the table.
void slot_list(Ctx* c) {
  const uint32_t n = c->r[3];
  if (n >= kEntryCount) {
    c->r[3] = 0;
    return;
  }
  const uint32_t e = kEntries + kEntryStride * n;
  for (uint32_t k = 0; k < sl::kMaxIndices + 4; ++k)
    W32(e + sl::kIndices + 4 * k, uint32_t(int32_t((n * 131 + k * 977) % 2100) - 1000));
  W32(e + sl::kIndexCount, uint32_t(int32_t(n * 7 % 40) - 10));
  c->r[3] = e;
}

// The resource loader: a record opens for a path of even length and a probe fails otherwise.
void open_by_length(Ctx* c) { c->r[3] = crt_strlen(c->r[3]) % 2 == 0 ? 1 : 0; }
}  // namespace

DM_FUZZ_TARGET(named_slots) {
  write_scratch_file("files/stage.def", input);
  Ctx c;
  reset(&c);
  deffile_files::put_game_data();
  put_str(kName, "stage.def");
  StandIns stand_ins;
  stand_in_deffile_reader(stand_ins, &index_by_name);
  stand_ins.put(flow::table_entry_get, &slot_list);
  stand_ins.put(sys::build_resource_path, &open_by_length);
  stand_ins.put(os::OSSleepTicks, &does_nothing);
  for (uint32_t v = 0; v < 3; ++v)
    put_str(sys::kPathPrefixes + sys::kPathPrefixSize * v, std::string(v + 1, 'p') + "/");
  W8(pools::kNamedResourceLoadState, 1);
  W32(pools::kNamedSlotsBlock, 0);
  // The file layer's first load sets up what it keeps for the run.
  put_str(kMissing, "absent.def");
  FUZZ_CHECK(sys::file_load(&c, kMissing, 0u) == 0, "a missing file was loaded");
  const HeapLevels levels;
  const Untouched untouched(&c);

  const uint32_t buf = defs::deffile_load(&c, kName, int8_t(1), int8_t(1), 7u);
  if (buf == 0) {  // a statement the reader refuses: nothing is left behind
    FUZZ_CHECK(R32(sys::kOpenFileCount) == 0, "a refused file stayed open");
    check_heaps("a refused file");
    levels.check_same("a refused file");
    untouched.check("a refused file");
    return;
  }
  FUZZ_CHECK(pools::named_slots_init(&c) == 1, "the slot block");
  for (uint32_t i = 0; i < 40; ++i) {
    put_str(kSlotName, "slot" + std::string(i % 7, 'x') + std::to_string(i));
    FUZZ_CHECK(pools::named_slot_register(&c, kSlotName, 0u) == int32_t(i), "a registration");
  }
  FUZZ_CHECK(pools::named_slots_load(&c, buf) == 1, "the load groups");
  const uint32_t b = R32(pools::kNamedSlotsBlock);
  const uint32_t groups = R8(b + nb::kGroupCount);
  FUZZ_CHECK(groups >= 1 && groups < nb::kNoGroup, "the group count");
  FUZZ_CHECK(R8(b + nb::kCurrentGroup) == nb::kNoGroup, "no group in force after the load");
  // Every byte of the table is a want set of the three variants.
  const uint32_t table = R32(b + nb::kGroups);
  for (uint32_t i = 0; i < groups * nb::kSlotMax; ++i)
    FUZZ_CHECK((R8(table + i) & ~7u) == 0, "a want byte with other bits");
  uint32_t steps = 0;
  while (pools::named_resource_load_wait(&c) == 1) {
    ++steps;
    FUZZ_CHECK(steps <= groups, "more steps than groups");
  }
  FUZZ_CHECK(steps == groups, "a group was skipped");
  pools::named_resources_stage_job(&c, 0u);
  FUZZ_CHECK(R8(b + nb::kCurrentGroup) == groups - 1, "the reload step re-applies the last group");
  pools::named_slots_unload(&c);
  pools::named_slots_release(&c);
  FUZZ_CHECK(R32(pools::kNamedSlotsBlock) == 0, "the block was released");
  c.r[3] = buf;
  deffile_files::buffer_free(&c);
  check_heaps("the named slots");
  levels.check_same("the named slots");
  untouched.check("the named slots");
}
DM_FUZZ_SEEDS(named_slots) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  using deffile_files::lines;
  // KILL opens a new load group; SPAWN names a sub-definition's slot list.
  std::vector<std::string> many_groups;
  for (int i = 0; i < 300; ++i)
    many_groups.push_back(std::to_string(i) + (i % 3 ? " KILL" : " SPAWN abc" + std::to_string(i)));
  return {bytes(deffile_files::long_session(120)),
          bytes(lines({"1 SPAWN DEFAULT 1 2 3", "2 KILL", "3 SPAWN abcdefgh T 1 2 3", "4 KILL",
                       "5 SPAWN " + std::string(50, 's')})),
          bytes(lines(many_groups)),
          bytes(lines({"1 RES " + std::string(100, 'r') + " 1 2 3", "2 KILL", "3 END"})),
          bytes(lines({"1 SPAWN abc", "2 KILL", "3 XRAY"}))};
}
