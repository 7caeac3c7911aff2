// The sub-definition file: loaded by subdef_load into a freshly built list from a temporary
// game folder through the disc stand-in and the file layer, the record checked, and the list
// freed again.
#include <string>
#include <vector>

#include "formats/game/definitions/subdefs_files.h"
#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/definitions/subdefs.h"
#include "game/pools/named_resources.h"
#include "game/pools/shared_utilities.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"
#include "sdk/crt/guest_text.h"

namespace {
using namespace fuzz_game;
namespace sl = defs::subdef_list;
namespace sr = defs::subdef_record;
namespace rb = defs::subdef_rect_block;
namespace tl = defs::subdef_timeline;
namespace ev = defs::subdef_event;
namespace sg = defs::subdef_segment;

// The two names lie 0x100 bytes apart in scratch memory: the missing one makes the file table, the
// other is the item under test.
constexpr uint32_t kMissing = kScratch, kName = kScratch + 0x100;

// The named-slot module: a name beginning with '!' fails, one beginning with 'w' reports the
// width 320, the others 640.
uint32_t g_next_slot = 0;
// Stands in for named_slot_register: the name comes in r3, the address for the width in r4, and
// the answer goes back in r3, -1 for a failure or else the next number of g_next_slot.
void register_slot(Ctx* c) {
  uint32_t name = c->r[3], out = c->r[4];
  // This comes first because the name is cut from an input line: a lost terminator would show here
  // as a length of a line or more.
  FUZZ_CHECK(crt_strlen(name) < defs::kSubdefLineSize, "a slot name longer than a line");
  if (R8(name) == '!') {
    c->r[3] = uint32_t(-1);
    return;
  }
  // A caller may pass 0 for the address when it does not want the width.
  if (out != 0) W32(out, R8(name) == 'w' ? 320u : 640u);
  c->r[3] = g_next_slot++;
}

// Goes over all kMaxRects places, not just those the file filled, so an entry left at its defaults
// must keep the rules too. Edges are compared as signed numbers: 0xFFFFFFFF counts as -1 and lies
// left of 0. Equal edges pass, so an empty rectangle is fine.
void check_rects(uint32_t b) {
  for (uint32_t i = 0; i < rb::kMaxRects; ++i) {
    FUZZ_CHECK(int32_t(R32(b + rb::kLeft + 4 * i)) <= int32_t(R32(b + rb::kRight + 4 * i)),
               "a rectangle's left edge right of its right edge");
    FUZZ_CHECK(int32_t(R32(b + rb::kTop + 4 * i)) <= int32_t(R32(b + rb::kBottom + 4 * i)),
               "a rectangle's top edge below its bottom edge");
    // A code is 0 to 7, or all ones; being unsigned, no other negative value gets through.
    const uint32_t code = R32(b + rb::kCodes + 4 * i);
    FUZZ_CHECK(code <= 7 || code == 0xFFFFFFFFu, "a rectangle code out of range");
  }
  const uint32_t head = R32(b + rb::kHeaderCode);
  FUZZ_CHECK(head <= 7 || head == 0xFFFFFFFFu, "a header code out of range");
}

// Checks one section's timeline. The counts are held against their capacities before the loops use
// them, so a wrong count is reported before it can lead the reads past an array. A capacity of 0
// passes, and with no entries the array's address is never followed.
void check_timeline(uint32_t t) {
  const uint32_t events = R32(t + tl::kEventCount), event_cap = R32(t + tl::kEventCap);
  const uint32_t segments = R32(t + tl::kSegmentCount), segment_cap = R32(t + tl::kSegmentCap);
  FUZZ_CHECK(events <= event_cap && event_cap % tl::kGrowth == 0, "the event count");
  FUZZ_CHECK(segments <= segment_cap && segment_cap % tl::kGrowth == 0, "the segment count");
  // Only the low three bits may be set, so the word is 0 to 7.
  FUZZ_CHECK((R32(t + tl::kFlags) & ~0x07u) == 0, "a flag outside the three bits");
  for (uint32_t i = 0; i < events; ++i) {
    const uint32_t code = R32(R32(t + tl::kEvents) + ev::kSize * i + ev::kCode);
    // The codes allowed are 1 to 10 and 13 to 16; 11 and 12 lie inside the range but are refused.
    FUZZ_CHECK(code >= 1 && code <= 16 && code != 11 && code != 12,
               "event " + std::to_string(i) + ": code " + std::to_string(code));
  }
  for (uint32_t i = 0; i < segments; ++i) {
    const uint32_t kind = R32(R32(t + tl::kSegments) + sg::kSize * i + sg::kKind);
    FUZZ_CHECK(kind >= 1 && kind <= 6, "segment " + std::to_string(i) + ": kind");
  }
  if (R32(t + tl::kRects) != 0) check_rects(R32(t + tl::kRects));
}

// Checks what must hold for a loaded record whatever the file said. The name indexes are compared
// unsigned, so a -1 left by a failed lookup fails as well.
void check_record(uint32_t rec) {
  const uint8_t count = R8(rec + sr::kCount);
  FUZZ_CHECK(count >= 1 && count <= sr::kMaxCount, "the count property");
  FUZZ_CHECK(R32(rec + sr::kSlotCount) <= sr::kMaxSlots, "more than fifteen slots");
  FUZZ_CHECK(R32(rec + sr::kNameIndexA) < defs::kSubdefNameCountA, "name index A");
  FUZZ_CHECK(R32(rec + sr::kNameIndexB) < defs::kSubdefNameCountB, "name index B");
  const uint32_t s0 = R32(rec + sr::kSections);
  // The rule runs one way: the bit demands a section 0 with a rectangle block, but such a block
  // without the bit is accepted.
  if (R8(rec + sr::kFlags) & sr::kFlagRectsInSection0)
    FUZZ_CHECK(s0 != 0 && R32(s0 + tl::kRects) != 0, "the section-0 bit without its block");
  // A section the file did not give is 0 and is skipped.
  for (uint32_t i = 0; i < sr::kMaxSections; ++i)
    if (uint32_t t = R32(rec + sr::kSections + 4 * i)) check_timeline(t);
}
}  // namespace

DM_FUZZ_TARGET(subdefs) {
  write_scratch_file("files/item.sub", input);
  Ctx c;
  reset(&c);
  subdefs_files::put_game_data();
  put_str(kName, "item.sub");
  // Slot numbers start again at 0, so a run does not depend on the inputs before it.
  g_next_slot = 0;
  StandIns stand_ins;
  stand_ins.put(pools::str_prefix_nocase, &subdefs_files::prefix_nocase);
  stand_ins.put(pools::named_slot_register, &register_slot);
  stand_ins.put(sys::file_name_resolve, &does_nothing);
  put_str(kMissing, "absent.sub");
  // The first load, even of a missing name, makes the file table. It must come before the heap
  // levels are taken, or the table would count as a leak at the end.
  FUZZ_CHECK(sys::file_load(&c, kMissing, 0u) == 0, "a missing file was loaded");
  W32(defs::kSubdefList, 0);
  const HeapLevels levels;
  const Untouched untouched(&c);

  FUZZ_CHECK(defs::subdef_list_build(&c) == 1, "the list was not built");
  const int32_t index = defs::subdef_load(&c, kName);
  const uint32_t list = R32(defs::kSubdefList);
  FUZZ_CHECK(index == -1 || index == 0, "an index other than the first");
  // Adding one turns the result into the expected count: -1 gives 0, so a refused file leaves no
  // record behind, and index 0 gives 1.
  FUZZ_CHECK(R32(list + sl::kCount) == uint32_t(index + 1), "the count against the result");
  if (index == 0) {
    check_record(R32(R32(list + sl::kRecords)));
    // Loading the same name again must find the record already there and answer its index, not add
    // another.
    FUZZ_CHECK(defs::subdef_load(&c, kName) == 0, "a second load gave another index");
  }
  // The free has to come before the heap checks, since the levels were taken before the list was
  // built.
  defs::subdef_list_free(&c);
  FUZZ_CHECK(R32(defs::kSubdefList) == 0, "the list was not freed");
  check_heaps("the sub-definition file");
  levels.check_same("the sub-definition file");
  untouched.check("the sub-definition file");
}
DM_FUZZ_SEEDS(subdefs) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  using subdefs_files::lines;
  return {
      bytes(lines({"; an item",
                   "<props>",
                   "value x 2.5",
                   "kind twin",
                   "group gb3",
                   "mirror",
                   "fadeout",
                   "count 300",
                   "<slots>",
                   "wide",
                   "!bad",
                   "res",
                   "<rect 4 top",
                   "1 2 3 4 5 west",
                   "9 8 7 6 5 ;",
                   "<section 0",
                   "0 Wait",
                   "+0.5 Value 300",
                   "1 Ve",
                   "1 Vi",
                   "2 Gatebegin 3",
                   "2 Moveabs 1 2 3",
                   "2 Moverel 4 5 6",
                   "3 moveabsi 1 1 1",
                   "4 Gateend",
                   "5 Playa 1 70000 mlr",
                   "5 Play 1 2",
                   "6 Si 3",
                   "6 Set 1 2",
                   "7 F 1",
                   "7 N",
                   "7 T 2",
                   "7 H",
                   "8 Reset",
                   "8 Xray",
                   "<section 2",
                   "<rect",
                   "1 1 1 1 1",
                   "<end>",
                   "0 Vec"})),
      bytes("<slots>\r\nwide\r\n<section 9\r\n1 Moveabs 1 2\r\n1 Gat\r\n<section 9\r\n2 W\r\n"),
      bytes(lines({"<rect 3", "1 2 3 4 5", "<rect 2", "<slots>", "w", "<section 1", "0 Wait",
                   "<section 0", "<rect", "<end>", "0 Wait"})),
      bytes(lines({"<props>", std::string(300, 'v'), "<section", "<section 10"})),
  };
}
