// The text files the game's system services read: a file of a temporary game folder, opened
// through the disc stand-in and loaded by the file layer, read by the token and line readers,
// the boot-file line store, the file-set list and the resource-set loader.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/game/system/sample_files.h"
#include "fuzz/fuzz_guest.h"
#include "fuzz/fuzz_target.h"
#include "game/system/boot_file.h"
#include "game/system/file_sets.h"
#include "game/system/files.h"
#include "game/system/resource_sets.h"
#include "runtime/guest.h"

namespace {
using namespace fuzz_guest;
namespace fh = sys::file_handle;

constexpr uint32_t kName = kScratch, kFmt = kScratch + 0x100, kLine = kScratch + 0x400;
constexpr uint32_t kDest = kScratch + 0x1000;
constexpr uint32_t kGap = 16;  // canary bytes between destination blocks

// Loads `rel` (below the scratch folder's files/) with the file layer; the handle or 0. A first
// open of a missing name makes the file table, so that `levels` (taken between the two) is
// what the heaps return to once the file is closed.
uint32_t load(Ctx* c, const std::string& rel, HeapLevels* levels) {
  put_guest_str(kName, "absent/file");
  FUZZ_CHECK(sys::file_load(c, kName, 0u) == 0, "a missing file was loaded");
  *levels = HeapLevels();
  put_guest_str(kName, rel);
  return sys::file_load(c, kName, 0u);
}

// The loaded data is the file's bytes and the terminator behind them.
void check_data(uint32_t h, const std::vector<uint8_t>& file, const char* what) {
  FUZZ_CHECK(R32(h + fh::kLoadedSize) == file.size(), what);
  std::vector<uint8_t> data(file.size() + 1);
  mem_read_block(R32(h + fh::kData), data.data(), uint32_t(data.size()));
  FUZZ_CHECK(std::equal(file.begin(), file.end(), data.begin()) && data.back() == 0,
             std::string(what) + ": the loaded data changed");
}

// The bytes of [from, block) of the first destination, filled before a call that must leave
// them alone.
struct Untouched {
  Untouched(uint32_t from, uint32_t block)
      : from_(from), n_(from < kDest + block ? kDest + block - from : 0) {
    mem_fill(from_, 0xA5, n_);
  }
  void check(const char* what) const {
    for (uint32_t i = 0; i < n_; ++i) FUZZ_CHECK(R8(from_ + i) == 0xA5, what);
  }
  uint32_t from_, n_;
};

// Formats the game's readers use and some more: each conversion's destination is a block as
// long as the file, which no conversion outgrows.
const char* const kTokenFormats[] = {
    "%s",     "%d",    "%f",     "%s %d %f", "%x",           "%c",           "%5c",   "%[^\n]",
    "%*s %n", "%lld",  "%hhd%%", " %63s",    "%i,%i",        "%[a-z]%[0-9]", "%lf%e", "%u%n%s",
    "%g %3c", "%*d%d", "%o%X",   "%hu;%hd",  "%[^,],%[^;];", "%2s%2s",       "%e%n",  "%a"};
constexpr uint32_t kTokenFormatCount = sizeof kTokenFormats / sizeof kTokenFormats[0];
constexpr uint32_t kTokenDests = 4;
}  // namespace

// Input: a count n, n operations, then the file. Each operation byte: the low three bits pick
// a line read (into a buffer of up to 31 bytes), a token read (four kinds of bytes, each a
// format of kTokenFormats), a seek (to -2 .. 29), a copy out or the end and size queries (with
// bit 3, then a loop of word reads to the end); the rest is its argument.
DM_FUZZ_TARGET(file_readers) {
  size_t at = 0;
  std::vector<uint8_t> ops = take(input, at, take_byte(input, at));
  std::vector<uint8_t> file = take(input, at, input.size());
  Ctx c;
  reset(&c);
  write_scratch_file("files/t.txt", file);
  const uint32_t block = (uint32_t(file.size()) + 1 + 15) & ~15u;
  std::vector<Canary> canaries = far_canaries(c);
  canaries.push_back({kDest - 0x100, 0x100});
  for (uint32_t i = 0; i < kTokenDests; ++i)
    canaries.push_back(
        {kDest + i * (block + kGap) + block, kGap + (i + 1 == kTokenDests ? 0x100 : 0)});
  fill_canaries(canaries);
  StackWatch stack(&c);

  HeapLevels levels;
  uint32_t h = load(&c, "t.txt", &levels);
  FUZZ_CHECK(h != 0, "the file was not loaded");
  check_data(h, file, "load");
  const uint32_t start = R32(h + fh::kData), end = start + uint32_t(file.size());
  for (uint8_t op : ops) {
    uint32_t arg = op >> 3;
    uint32_t before = R32(h + fh::kCursor);
    bool inside = before >= start && before <= end;
    switch (op & 7) {
      case 0: {
        Untouched tail(kDest + arg, block);
        uint32_t r = sys::file_read_line(&c, kDest, arg, h);
        FUZZ_CHECK(r == 0 || r == kDest, "read_line result");
        if (r && arg) FUZZ_CHECK(crt_strnlen(kDest, arg) < arg, "the line is not terminated");
        tail.check("read_line wrote past its buffer");
        break;
      }
      case 1:
      case 2:
      case 3:
      case 4: {
        put_guest_str(kFmt, kTokenFormats[(arg + 32 * ((op & 7) - 1u)) % kTokenFormatCount]);
        c.r[3] = h;
        c.r[4] = kFmt;
        for (uint32_t i = 0; i < kTokenDests; ++i) c.r[5 + i] = kDest + i * (block + kGap);
        set_cr_bit(&c, 6, false);
        int32_t r = sys::file_read_token.tail(&c);
        FUZZ_CHECK(r >= -1 && r <= int32_t(kTokenDests), "token result");
        break;
      }
      case 5:
        sys::file_seek(&c, h, arg - 2, 0u);
        inside = false;
        break;
      case 6: {
        uint32_t elem = 1 + (arg & 3), count = arg >> 2;
        Untouched tail(kDest + std::min(elem * count, block), block);
        uint32_t n = sys::file_copy_out(&c, kDest, elem, count, h);
        FUZZ_CHECK(n <= count, "copy_out result");
        tail.check("copy_out wrote past what it was asked for");
        break;
      }
      default:
        FUZZ_CHECK(sys::file_get_size(&c, h) == file.size(), "size");
        FUZZ_CHECK(sys::file_at_end(&c, h) ==
                       uint32_t(R32(h + fh::kCursor) < start || R32(h + fh::kCursor) >= end),
                   "at_end");
        if (arg & 1) {
          // A reader that takes words while data is left, as the layout readers do, comes to
          // the end: every word read moves the cursor on.
          put_guest_str(kFmt, "%s");
          size_t rounds = 0;
          while (!sys::file_at_end(&c, h) && rounds <= file.size()) {
            c.r[3] = h;
            c.r[4] = kFmt;
            c.r[5] = kDest;
            sys::file_read_token.tail(&c);
            ++rounds;
          }
          FUZZ_CHECK(rounds <= file.size(), "a word loop over the file does not end");
        }
        break;
    }
    uint32_t after = R32(h + fh::kCursor);
    if (inside) FUZZ_CHECK(after >= before && after <= end, "the cursor left the data");
    check_data(h, file, "a read");
    stack.check("a read");
  }
  sys::file_close(&c, h);
  FUZZ_CHECK(R32(sys::kOpenFileCount) == 0, "a file stayed open");
  check_canaries(canaries, "the file readers");
  check_heaps("the file readers");
  levels.check_same("the closed file");
}
DM_FUZZ_SEEDS(file_readers) {
  // Every kind of operation, then tokens of every format group, lines and seeks.
  const std::vector<uint8_t> ops = {0x41, 0x0A, 0x13, 0x1C, 0x25, 0x2E, 0x37, 0x40, 0x09, 0x52,
                                    0x6B, 0x74, 0x2D, 0x88, 0x99, 0xA2, 0xBB, 0xC4, 0x0F};
  FuzzSeeds seeds;
  for (const std::string& text : {sample_files::token_file(), sample_files::token_formats_file(),
                                  sample_files::token_file_with_nul(),
                                  sample_files::long_token_file(), sample_files::line_file()}) {
    std::string seed = char(ops.size()) + std::string(ops.begin(), ops.end()) + text;
    seeds.push_back(bytes_of(seed));
  }
  return seeds;
}

// Input: the boot file. It is read into the line store, a line made of its first bytes is
// pushed in front, and the store is emptied line by line.
DM_FUZZ_TARGET(boot_file) {
  Ctx c;
  reset(&c);
  write_scratch_file("files/boot.txt", input);
  std::vector<Canary> canaries = far_canaries(c);
  canaries.push_back({sys::kBootLines - 0x100, 0x100});
  canaries.push_back({sys::kBootLineCount + 4, 0x100});
  canaries.push_back({kLine + sys::kBootLineSize, 0x100});
  fill_canaries(canaries);
  StackWatch stack(&c);
  put_guest_str(kName, "absent/file");
  sys::file_load(&c, kName, 0u);  // the file table
  HeapLevels levels;

  put_guest_str(kName, "boot.txt");
  sys::boot_file_read(&c, kName);
  stack.check("boot_file_read");
  uint32_t n = R32(sys::kBootLineCount);
  FUZZ_CHECK(n <= sys::kBootLineMax, "more lines than the store holds");
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t line = sys::kBootLines + i * sys::kBootLineSize;
    FUZZ_CHECK(R8(line) != 0, "an empty line was stored");
    FUZZ_CHECK(crt_strnlen(line, sys::kBootLineSize) < sys::kBootLineSize, "line unterminated");
  }
  std::string head(input.begin(),
                   input.begin() + std::ptrdiff_t(std::min<size_t>(input.size(), 200)));
  put_guest_str(kScratch + 0x200, head.substr(0, head.find('\0')));
  sys::boot_file_push_line(&c, kScratch + 0x200);
  n = R32(sys::kBootLineCount);
  FUZZ_CHECK(n >= 1 && n <= sys::kBootLineMax, "push_line count");
  for (uint32_t i = 0; i <= n; ++i) {
    sys::boot_file_next_line(&c, kLine);
    FUZZ_CHECK(crt_strnlen(kLine, sys::kBootLineSize) < sys::kBootLineSize, "next line");
    FUZZ_CHECK(R32(sys::kBootLineCount) == (i < n ? n - i - 1 : 0), "next_line count");
    if (i == n) FUZZ_CHECK(R8(kLine) == 0, "a line from an empty store");
  }
  stack.check("the line store");
  FUZZ_CHECK(R32(sys::kOpenFileCount) == 0, "the boot file stayed open");
  check_canaries(canaries, "the boot-file line store");
  check_heaps("the boot-file line store");
  levels.check_same("the read boot file");
}
DM_FUZZ_SEEDS(boot_file) {
  return {bytes_of(sample_files::boot_script()),
          bytes_of(sample_files::boot_script_over_the_limits()),
          bytes_of(sample_files::line_file())};
}

// Input: the file-set list, loaded into the file-set table.
DM_FUZZ_TARGET(file_set_list) {
  namespace fs = sys::file_set_record;
  Ctx c;
  reset(&c);
  write_scratch_file("files/sets.txt", input);
  put_guest_str(sys::kPathPrefixSource0, "pre");
  put_guest_str(sys::kPathPrefixSource1, "variant_b\\");
  put_guest_str(sys::kPathPrefixSource2, "c/");
  const uint32_t table_end = sys::kFileSetTable + sys::kFileSetRecords * fs::kSize;
  const uint32_t prefixes_end = sys::kPathPrefixes + sys::kPathPrefixCount * sys::kPathPrefixSize;
  std::vector<Canary> canaries = far_canaries(c);
  canaries.push_back({sys::kFileSetTable - 0x100, 0x100});
  canaries.push_back({table_end, 0x100});
  canaries.push_back({sys::kPathPrefixes - 0x40, 0x40});
  canaries.push_back({prefixes_end, 0x100});
  fill_canaries(canaries);
  StackWatch stack(&c);
  put_guest_str(kName, "absent/file");
  sys::file_load(&c, kName, 0u);  // the file table
  HeapLevels levels;

  put_guest_str(kName, "sets.txt");
  uint32_t k = sys::file_set_load(&c, kName);
  stack.check("file_set_load");
  FUZZ_CHECK(k <= sys::kFileSetRecords, "more records than the table holds");
  uint32_t with_names = 0;
  for (uint32_t i = 0; i < k; ++i) {
    uint32_t rec = sys::kFileSetTable + i * fs::kSize;
    FUZZ_CHECK(crt_strnlen(rec + fs::kDefinition, fs::kTextSize) < fs::kTextSize, "definition");
    FUZZ_CHECK(crt_strnlen(rec + fs::kShared, fs::kTextSize) < fs::kTextSize, "shared set");
    uint32_t count = R32(rec + fs::kNameCount), names = R32(rec + fs::kNames);
    FUZZ_CHECK(count <= fs::kNameMax && (count == 0) == (names == 0), "set names");
    for (uint32_t j = 0; j < count; ++j) {
      uint32_t name = R32(names + 4 * j);
      FUZZ_CHECK(name == names + 4 * fs::kNameMax + j * fs::kNameSize, "name address");
      FUZZ_CHECK(crt_strnlen(name, fs::kNameSize) < fs::kNameSize, "set name unterminated");
    }
    with_names += count ? 1 : 0;
  }
  FUZZ_CHECK(stat(4, sys::mem_category_stats::kCount) == levels.count4 + with_names,
             "the name blocks are not what is live in category 4");
  check_heaps("the file-set list");
  for (uint32_t i = 0; i < k; ++i)
    if (uint32_t names = R32(sys::kFileSetTable + i * fs::kSize + fs::kNames))
      sys::mem_free(&c, names, 4);
  FUZZ_CHECK(R32(sys::kOpenFileCount) == 0, "the list stayed open");
  check_canaries(canaries, "the file-set list");
  levels.check_same("the freed file sets");
}
DM_FUZZ_SEEDS(file_set_list) {
  std::string many;
  for (int i = 0; i < 14; ++i) many += "def" + std::to_string(i) + ".def shared s1 s2\n";
  return {bytes_of(sample_files::file_set_list()), bytes_of(many),
          bytes_of(std::string(600, 'w') + " " + std::string(100, 'x') + "\n")};
}

// Input: a resource-set file, loaded into a new set and released with it.
DM_FUZZ_TARGET(resource_set_file) {
  Ctx c;
  reset(&c);
  write_scratch_file("files/sets/s.set", input);
  const uint32_t out = kScratch + 0x200;
  std::vector<Canary> canaries = far_canaries(c);
  canaries.push_back({out - 0x40, 0x40});
  canaries.push_back({out + 4, 0x40});
  fill_canaries(canaries);
  StackWatch stack(&c);
  put_guest_str(kName, "absent/file");
  sys::file_load(&c, kName, 0u);  // the file table
  HeapLevels levels;

  put_guest_str(kName, "sets/s.set");
  FUZZ_CHECK(sys::resource_set_load(&c, kName, out, 1) == 1, "the set was not loaded");
  uint32_t set = R32(out);
  std::vector<uint8_t> data(input.size() + 1);
  mem_read_block(R32(set + sys::resource_set::kFileData), data.data(), uint32_t(data.size()));
  FUZZ_CHECK(std::equal(input.begin(), input.end(), data.begin()) && data.back() == 0,
             "the set does not hold the file");
  FUZZ_CHECK(R32(sys::kOpenFileCount) == 0, "the set file stayed open");
  FUZZ_CHECK(sys::resource_set_unload(&c, set, 0u, 0u) == 1, "unload");
  stack.check("the resource set");
  check_canaries(canaries, "the resource set");
  check_heaps("the resource set");
  levels.check_same("the released set");
}
DM_FUZZ_SEEDS(resource_set_file) {
  return {bytes_of(sample_files::set_file()), {}, bytes_of(std::string(5000, 's'))};
}
