// The session definition file: read by deffile_load from a temporary game folder through the
// disc stand-in and the file layer. A file with a statement the reader refuses gives no buffer
// and leaves nothing behind; otherwise its statements are checked and the buffer released.
#include <string>
#include <vector>

#include "formats/game/definitions/deffile_files.h"
#include "fuzz/fuzz_deffile_reader.h"
#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/definitions/deffile.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"
#include "sdk/crt/guest_text.h"
#include "sdk/os/os.h"

namespace {
using namespace fuzz_game;
namespace db = defs::deffile_buffer;
namespace de = defs::deffile_entry;

constexpr uint32_t kMissing = kScratch, kName = kScratch + 0x100;

// The sub-definition loader and the resource resolver (other modules) answer by the name: an
// index from its length, -1 for a name beginning with '!'.
void index_by_name(Ctx* c) {
  uint32_t name = c->r[3];
  uint32_t len = crt_strlen(name);
  FUZZ_CHECK(len <= defs::kNameMax, "a name longer than the reader's limit was passed on");
  c->r[3] = R8(name) == '!' ? 0xFFFFFFFFu : len;
}

// Every statement the reader kept holds what its parsers can store.
void check_statements(uint32_t buf) {
  const int32_t count = int32_t(R32(buf + db::kCount)), cap = int32_t(R32(buf + db::kCapacity));
  FUZZ_CHECK(cap >= db::kInitialCapacity && (cap & (cap - 1)) == 0, "the capacity");
  FUZZ_CHECK(count >= 0 && count <= cap, "the count against the capacity");
  const uint32_t arr = R32(buf + db::kEntries);
  int32_t open = -1;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t e = arr + de::kSize * uint32_t(i);
    const int32_t code = int32_t(R32(e + de::kCommand)), kind = int32_t(R32(e + de::kCondition));
    FUZZ_CHECK(code >= 1 && code <= 20 && code != 13 && code != 14 && code != 18,
               "statement " + std::to_string(i) + ": command code " + std::to_string(code));
    FUZZ_CHECK(kind >= 0 && kind <= 15, "statement " + std::to_string(i) + ": condition kind");
    if (code == defs::kCommandBlockOpen) {
      FUZZ_CHECK(open == -1, "a block kept inside another");
      open = i;
    } else if (code == defs::kCommandBlockClose) {
      FUZZ_CHECK(open != -1 && int32_t(R32(e + de::kArgument)) == open, "an unpaired close");
      open = -1;
    }
  }
  // The records past the count were never written.
  for (int32_t i = count; i < cap; ++i) {
    const uint32_t e = arr + de::kSize * uint32_t(i);
    for (uint32_t off = 0; off < de::kSize; off += 4)
      FUZZ_CHECK(R32(e + off) == 0, "a record past the count was written");
  }
}
}  // namespace

DM_FUZZ_TARGET(deffile) {
  write_scratch_file("files/stage.def", input);
  Ctx c;
  reset(&c);
  deffile_files::put_game_data();
  put_str(kName, "stage.def");
  StandIns stand_ins;
  stand_in_deffile_reader(stand_ins, &index_by_name);
  put_str(kMissing, "absent.def");
  FUZZ_CHECK(sys::file_load(&c, kMissing, 0u) == 0, "a missing file was loaded");
  const HeapLevels levels;
  const Untouched untouched(&c);

  const uint32_t buf = defs::deffile_load(&c, kName, int8_t(1), int8_t(1), 7u);
  FUZZ_CHECK(R32(sys::kOpenFileCount) == 0, "the definition file stayed open");
  if (buf != 0) {
    check_statements(buf);
    c.r[3] = buf;
    deffile_files::buffer_free(&c);
  }
  check_heaps("the definition file");
  levels.check_same("the definition file");
  // The sleep per line runs the thread's own record, which lies in low memory.
  untouched.check("the definition file", {{os::kDefaultThreadRecord, os::thread::kSize}});
}
DM_FUZZ_SEEDS(deffile) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  using deffile_files::lines;
  // Files that load, and the statements that refuse one, each after a statement that loads.
  std::vector<std::vector<uint8_t>> seeds = {
      bytes(deffile_files::long_session(120)),
      bytes(lines({"1 GROUP 1", "3 GEND", "+-1 IF HP ! x END",
                   "5 SPAWN DEFAULT 1 2 3 -4 G 5 V 1 2 3 T 4 5 6 M", "7 RES rr 1 2 3",
                   "8 TUNE dirZ 1 SPEED 2 DELAY 3", "9 IF PX >= 2 LIGHT 2 1 1", "1e39 END",
                   "+-1e39 END"})),
      bytes("1 CAMERA 3 1 2 3\r\n\r\n+0.5 IF GATE 4 F KILL\n\r2 CAMERA 1 2 3 4\r" +
            std::string(600, 'w') + "\n3 EACH PHASE 1 2 3"),
      bytes(lines({"1 PLAY 8" + std::string(300, ' ') + "9", "2 IF P2 f END", "3 ONCE END"}))};
  for (const std::string& bad :
       std::vector<std::string>{"2 GROUP 1\n3 GROUP 2", "2 GEND", "2 SPAWN !bad",
                                "2 RES " + std::string(140, 'r') + " 1 2 3", "2 IF P1", "2 ONCE",
                                "2", "2 CAM", "2 TUNE PW 1", "2 XRAY", std::string(300, '2')})
    seeds.push_back(bytes(lines({"1 END", bad, "3 END"})));
  return seeds;
}
