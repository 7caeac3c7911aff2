// The file-set list: one record of `file_set_table` per line that is neither empty nor a ';'
// comment,
//   <definition path> <shared set name> <set name>... (at most five set names)
// The set names live in one block per record (category 4): five name addresses, then the
// names of 64 bytes each.
#include "game/system/file_sets.h"

#include <string>
#include <vector>

#include "game/system/files.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

namespace {
constexpr uint32_t kLineSize = 512;
constexpr uint32_t kLogNameMax = 256;  // bytes of the list's name shown in a line
constexpr int32_t kNamesCategory = 4;

// Writes at most max - 1 characters of `s` and a terminator.
void put_text(uint32_t a, const std::string& s, size_t max) {
  std::string t = s.substr(0, max - 1);
  mem_write_block(a, t.data(), uint32_t(t.size()));
  W8(a + uint32_t(t.size()), 0);
}

// The words of a line, split at spaces and tabs.
std::vector<std::string> words_of(uint32_t line) {
  std::vector<std::string> words;
  std::string cur;
  for (uint32_t a = line;; ++a) {
    uint8_t ch = R8(a);
    if (!ch || ch == ' ' || ch == '\t') {
      if (!cur.empty()) words.push_back(cur), cur.clear();
      if (!ch) break;
    } else {
      cur.push_back(char(ch));
    }
  }
  return words;
}
}  // namespace

// r3 = name of the file-set list: copies the three path prefixes and fills `file_set_table`
// from the list. Returns the number of records filled, 0 when the list cannot be read.
GUEST_FN(8009033C, 256, sys::file_set_load) {
  namespace fs = sys::file_set_record;
  uint32_t list = c->r[3];
  const uint32_t sources[sys::kPathPrefixCount] = {sys::kPathPrefixSource0, sys::kPathPrefixSource1,
                                                   sys::kPathPrefixSource2};
  for (uint32_t i = 0; i < sys::kPathPrefixCount; ++i) {
    uint32_t prefix = sys::kPathPrefixes + sys::kPathPrefixSize * i;
    crt::string_copy_bounded(c, prefix, sources[i], sys::kPathPrefixSize - 1);
    W8(prefix + sys::kPathPrefixSize - 1, 0);
  }
  uint32_t h = sys::file_load(c, list, 0u);
  if (!h) {
    c->r[3] = 0;
    return;
  }
  const std::string list_name = crt_read_str(list, kLogNameMax);
  const std::string empty = sys::file_text_empty(h);
  if (!empty.empty())
    log_line("files", "file-set list %s %s: it names no session's files", list_name.c_str(),
             empty.c_str());
  GuestFrame fr(c, kLineSize);
  uint32_t line = fr.at(0);
  uint32_t k = 0;
  bool last_is_record = false;  // the last line read filled a record
  bool read_all = true;         // every line was read (the records did not fill up first)
  for (;;) {
    if (k == sys::kFileSetRecords) {
      read_all = sys::file_at_end(c, h) != 0;
      break;
    }
    if (!sys::file_read_line(c, line, kLineSize, h)) break;
    std::vector<std::string> words = words_of(line);
    last_is_record = !words.empty() && words[0][0] != ';';
    if (!last_is_record) {
      irq_check(c);
      continue;
    }
    uint32_t rec = sys::kFileSetTable + fs::kSize * k;
    put_text(rec + fs::kDefinition, words[0], fs::kTextSize);
    put_text(rec + fs::kShared, words.size() > 1 ? words[1] : std::string(), fs::kTextSize);
    uint32_t n = words.size() > 2 ? uint32_t(words.size() - 2) : 0;
    if (n > fs::kNameMax) n = fs::kNameMax;
    uint32_t block = 0;
    if (n) {
      block = sys::mem_alloc(c, fs::kNameMax * (4 + fs::kNameSize), kNamesCategory);
      if (!block) n = 0;
      for (uint32_t j = 0; j < n; ++j) {
        uint32_t s = block + 4 * fs::kNameMax + fs::kNameSize * j;
        put_text(s, words[2 + j], fs::kNameSize);
        W32(block + 4 * j, s);
      }
    }
    W32(rec + fs::kNames, n ? block : 0);
    W32(rec + fs::kNameCount, n);
    ++k;
    irq_check(c);
  }
  // A list cut short ends inside a line: say which records it leaves empty.
  if (const uint32_t cut = sys::file_text_cut_line(h); cut && read_all && empty.empty()) {
    const uint32_t n = sys::kFileSetRecords, last = n - 1;
    std::string loss;
    if (last_is_record)
      loss = "record " + std::to_string(k - 1) + " may be cut short" +
             (k < n ? " and records " + std::to_string(k) + " to " + std::to_string(last) +
                          " are empty"
                    : std::string());
    else if (k == 0)
      loss = "every record is empty";
    else
      loss = "records " + std::to_string(k) + " to " + std::to_string(last) + " are empty";
    if (last_is_record || k < n)
      log_line("files", "file-set list %s ends inside line %u, as a file cut there does: %s",
               list_name.c_str(), cut, loss.c_str());
  }
  sys::file_close(c, h);
  c->r[3] = k;
}
