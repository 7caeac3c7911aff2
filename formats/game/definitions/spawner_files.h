// The spawner's definition files as the tests and the fuzz target build them: the texts of the
// game image the reader compares tokens with (keywords of our choosing at their addresses) and
// files made of entries written with those keywords.
#pragma once
#include <string>
#include <vector>

#include "game/definitions/spawner.h"
#include "runtime/memory.h"

namespace spawner_files {
inline constexpr const char* kGateSet = "*ifset";
inline constexpr const char* kGateEnd = "*endif";
inline constexpr const char* kGateClear = "*ifclear";
inline constexpr const char* kKinds[5] = {"*fire", "*smoke", "*glow", "*green", "*blue"};
inline constexpr const char* kResolve = "*movie";

inline void put_text(uint32_t a, const std::string& s) {
  mem_write_block(a, s.data(), uint32_t(s.size()));
  W8(a + uint32_t(s.size()), 0);
}

// The token format, the load mode and the keywords at their image addresses.
inline void put_texts() {
  put_text(defs::kSpawnerTokenFormat, "%s");
  put_text(defs::kSpawnerFileMode, "r");
  put_text(defs::kSpawnerKeyGateSet, kGateSet);
  put_text(defs::kSpawnerKeyGateEnd, kGateEnd);
  put_text(defs::kSpawnerKeyGateClear, kGateClear);
  put_text(defs::kSpawnerKeyKind0, kKinds[0]);
  put_text(defs::kSpawnerKeyKind1, kKinds[1]);
  put_text(defs::kSpawnerKeyKind2, kKinds[2]);
  put_text(defs::kSpawnerKeyKind3, kKinds[3]);
  put_text(defs::kSpawnerKeyKind4, kKinds[4]);
  put_text(defs::kSpawnerKeyResolve, kResolve);
}

// One entry: `kind name value` for kinds 0-4 (no value when it is empty), `word name` for 5.
struct Entry {
  int kind;
  std::string name, value;
};
inline std::string file(const std::vector<Entry>& entries, const std::string& sep = "\n") {
  std::string out;
  for (const Entry& e : entries) {
    if (e.kind >= 0 && e.kind < 5)
      out += std::string(kKinds[e.kind]) + " " + e.name + (e.value.empty() ? "" : " " + e.value);
    else
      out += "entry " + e.name;
    out += sep;
  }
  return out;
}
}  // namespace spawner_files
