// Resource sets and the file-set table.
//
// A resource set is the record a scene set is loaded into (see resource_sets.h): its camera
// paths, its shape elements with their meshes and blocks, its mesh records, and the data of the
// set file it came from. The file-list preloader loads the set file whole and keeps its data in
// the set; the entry arrays are filled by the modules that use the set.
#include "game/system/resource_sets.h"

#include <string>
#include <vector>

#include "game/system/files.h"
#include "game/system/memory.h"
#include "runtime/clock.h"
#include "runtime/guest.h"
#include "runtime/log.h"

namespace {
constexpr uint32_t kFnOSSleepTicks = 0x800C03ECu;
constexpr uint32_t kFnMeshDestroy = 0x800574C4u;
constexpr uint32_t kFnMeshMaterialFree = 0x800586A4u;
constexpr uint32_t kFnStringCopyBounded = 0x800E3A20u;
constexpr uint64_t kBusySleepTicks = kTimeBaseHz / 1000;  // 1 ms
constexpr uint32_t kBusySleepMax = 10000;                 // 10 s, then the entry is let go
constexpr uint32_t kSetNameBytes = 64;

// The file-list preloader: the set file read whole into a new set record; 0 when it cannot be.
uint32_t preload_set(Ctx* c, uint32_t name) {
  uint32_t h = call<uint32_t>(c, kFnFileLoad, name, 0u);
  if (!h) return 0;
  uint32_t set = call<uint32_t>(c, kFnMemAlloc, kResourceSetSize, 4u);
  if (!set) {
    call(c, kFnFileClose, h);
    return 0;
  }
  mem_fill(set, 0, kResourceSetSize);
  W32(set + kSetFileCategory, R32(h + kFhCategory));
  W32(set + kSetFileData, call<uint32_t>(c, kFnFileScan, h));
  return set;
}

void free_if(Ctx* c, uint32_t block, uint32_t category) {
  if (block) call(c, kFnMemFree, block, category);
}
}  // namespace

// r3 = set name, r4 = word for the handle, r5 = flag byte: 1 when a set was stored, else -1.
GUEST_FN(80053820, 72, sys::resource_set_load) {
  uint32_t name = c->r[3], out = c->r[4];
  uint32_t set = preload_set(c, name);
  W32(out, set);
  c->r[3] = set ? 1 : uint32_t(-1);
}

GUEST_FN(80053868, 8, sys::resource_set_load_fail) { c->r[3] = uint32_t(-1); }

// r3 = set (0 does nothing), r4 = wait flag, r5 = stopwatch: releases every element (sleeping
// while one is busy), the mesh records and the arrays, then the set. Result 1, 0 for no set.
GUEST_FN(80053DE4, 404, sys::resource_set_unload) {
  uint32_t set = c->r[3];
  if (!set) {
    c->r[3] = 0;
    return;
  }
  uint32_t elems = R32(set + kSetElements);
  for (uint32_t i = 0; elems && i < R32(set + kSetElementCount); ++i) {
    uint32_t e = elems + kElementSize * i;
    uint32_t slept = 0;
    while (R32(e + kElementFlags) & kElementBusy) {
      if (slept++ == kBusySleepMax) {
        log_line("mem", "set %08X: element %u still busy, released anyway", set, i);
        break;
      }
      call(c, kFnOSSleepTicks, uint32_t(kBusySleepTicks >> 32), uint32_t(kBusySleepTicks));
    }
    if (R32(e + kElementMesh)) call(c, kFnMeshDestroy, e + kElementMesh);
    free_if(c, R32(e + kElementBlock), 4);
    W32(e + kElementBlock, 0);
  }
  uint32_t meshes = R32(set + kSetMeshes);
  for (uint32_t i = 0; meshes && i < R32(set + kSetMeshCount); ++i) {
    uint32_t m = meshes + kMeshRecordSize * i;
    if (R32(m + kMeshRecordMaterial)) call(c, kFnMeshMaterialFree, m + kMeshRecordMaterial);
    free_if(c, R32(m + kMeshRecordBlock), 4);
  }
  free_if(c, elems, 4);
  free_if(c, meshes, 4);
  free_if(c, R32(set + kSetPaths), 4);
  free_if(c, R32(set + kSetFileData), R32(set + kSetFileCategory));
  call(c, kFnMemFree, set, 4u);
  c->r[3] = 1;
}

// r3 = name of the file-set list: copies the three path prefixes and fills `file_set_table`
// from the list, one record per line that is neither empty nor a ';' comment:
//   <definition path> <shared set name> <set name>... (at most five set names)
// The names live in one block per record (category 4): five name addresses, then the names.
// Returns the number of records filled, 0 when the list cannot be read.
GUEST_FN(8009033C, 256, sys::file_set_load) {
  uint32_t list = c->r[3];
  for (uint32_t i = 0; i < 3; ++i) {
    call(c, kFnStringCopyBounded, kPathPrefixes + 64 * i, kPathPrefixSources[i], 63u);
    W8(kPathPrefixes + 64 * i + 63, 0);
  }
  uint32_t h = call<uint32_t>(c, kFnFileLoad, list, 0u);
  if (!h) {
    c->r[3] = 0;
    return;
  }
  GuestFrame fr(c, 512);
  uint32_t line = fr.at(0);
  uint32_t k = 0;
  while (k < kFileSetRecords && call<uint32_t>(c, kFnFileReadLine, line, 512u, h)) {
    std::vector<std::string> tokens;
    std::string cur;
    for (uint32_t a = line;; ++a) {
      uint8_t ch = R8(a);
      if (!ch || ch == ' ' || ch == '\t') {
        if (!cur.empty()) tokens.push_back(cur), cur.clear();
        if (!ch) break;
      } else {
        cur.push_back(char(ch));
      }
    }
    if (tokens.empty() || tokens[0][0] == ';') continue;
    uint32_t rec = kFileSetTable + kFileSetRecordSize * k;
    auto put = [](uint32_t a, const std::string& s, size_t max) {
      std::string t = s.substr(0, max - 1);
      mem_write_block(a, t.data(), uint32_t(t.size()));
      W8(a + uint32_t(t.size()), 0);
    };
    put(rec + kFileSetDefinition, tokens[0], 128);
    put(rec + kFileSetShared, tokens.size() > 1 ? tokens[1] : std::string(), 128);
    uint32_t n = tokens.size() > 2 ? uint32_t(tokens.size() - 2) : 0;
    if (n > kFileSetNameMax) n = kFileSetNameMax;
    uint32_t block = 0;
    if (n) {
      block = call<uint32_t>(c, kFnMemAlloc, kFileSetNameMax * (4 + kSetNameBytes), 4u);
      if (!block) n = 0;
      for (uint32_t j = 0; j < n; ++j) {
        uint32_t s = block + 4 * kFileSetNameMax + kSetNameBytes * j;
        put(s, tokens[2 + j], kSetNameBytes);
        W32(block + 4 * j, s);
      }
    }
    W32(rec + kFileSetNames, n ? block : 0);
    W32(rec + kFileSetNameCount, n);
    ++k;
    irq_check(c);
  }
  call(c, kFnFileClose, h);
  c->r[3] = k;
}

// r3 = destination, r4 = source, r5 = count: copies through memcpy_flush.
// (Also known as memcpy_flush_forward.)
GUEST_FN(800A9EA0, 32, sys::resource_set_step) {
  call(c, kFnMemcpyFlush, c->r[3], c->r[4], c->r[5]);
}
