/*
 * Keeps the map from guest addresses to host functions. Registrations pile up in a list; the first
 * call that needs the table sorts and checks them, then spreads them over the slot array and, for
 * addresses that don't fit it, a hash map. Calls and overrides go through those two, while the
 * sorted table keeps the entries as registered and serves searches by address. The inline
 * fn_resolve doesn't build the table, so fn_table_init has to run before the first dispatch.
 */
#include "runtime/table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "runtime/log.h"
#include "runtime/platform.h"

// In zero-initialised storage: pages cost nothing until a slot is written, and the fast path
// indexes a fixed address.
HostFn g_fn_slots[kSlotCount];

namespace {
// A function-local static, so it exists when the first FnReg of another source file is
// constructed, whatever the order of static set-up.
std::vector<FnEntry>& registrations() {
  static std::vector<FnEntry> regs;
  return regs;
}
std::vector<FnEntry> g_table;
bool g_table_ready = false;
// Guards g_far_slots only; the slot array is read and written without it.
std::mutex g_override_mtx;
std::unordered_map<uint32_t, HostFn> g_far_slots;  // entries outside the slot range
DispatchMissHook g_miss_hook = nullptr;
HostCallHook g_host_call_hook = nullptr;

// An address below kSlotBase wraps to a large index, so one comparison covers both ends. kSlotBase
// + 8 gives slot 2; kSlotBase + 6 is not word-aligned and gives nullptr.
HostFn* slot_for(uint32_t addr) {
  uint32_t i = (addr - kSlotBase) >> 2;
  if (i < kSlotCount && (addr & 3) == 0) return &g_fn_slots[i];
  return nullptr;
}

}  // namespace

const char* source_tree_path(const char* file) {
  static constexpr std::string_view kTopFolders[] = {"runtime", "sdk",  "game", "tests",
                                                     "tools",   "fuzz", "bench"};
  auto is_top = [](std::string_view folder) {
    return std::find(std::begin(kTopFolders), std::end(kTopFolders), folder) !=
           std::end(kTopFolders);
  };
  // The folder names from the right: the file name (after the last '/') is none of them.
  const std::string_view path(file);
  size_t end = path.rfind('/');
  size_t found = std::string_view::npos;
  while (end != std::string_view::npos) {
    // With a slash at position 0, end - 1 would wrap and find the last slash again, without end.
    const size_t slash = end == 0 ? std::string_view::npos : path.rfind('/', end - 1);
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    // For /x/tools/src/tests/game/a.cpp, game and then tests move the start left, and src ends the
    // run before tools is reached: tests/game/a.cpp.
    if (is_top(path.substr(start, end - start)))
      found = start;
    else if (found != std::string_view::npos)
      break;
    end = slash;
  }
  return found == std::string_view::npos ? file : file + found;
}

FnReg::FnReg(uint32_t addr, uint32_t size, HostFn fn, const char* name, const char* file) {
  uint32_t order = uint32_t(registrations().size());
  registrations().push_back({addr, size, fn, name, source_tree_path(file), order});
}

const std::vector<FnEntry>& fn_registrations() { return registrations(); }

// Comparing neighbours is enough in a sorted table: if none of them overlap, no entry reaches past
// the next one's start.
std::optional<std::string> fn_table_check(const std::vector<FnEntry>& t) {
  for (size_t i = 1; i < t.size(); ++i) {
    const FnEntry& a = t[i - 1];
    const FnEntry& b = t[i];
    char msg[256];
    if (a.addr == b.addr) {
      std::snprintf(msg, sizeof msg, "two functions at %08X: %s and %s", a.addr, a.name, b.name);
      return msg;
    }
    // Added in 64 bits, so an entry ending at the top of the address space doesn't wrap to 0.
    if (uint64_t(a.addr) + a.size > b.addr) {
      std::snprintf(msg, sizeof msg, "%s (%08X, %u bytes) overlaps %s (%08X)", a.name, a.addr,
                    a.size, b.name, b.addr);
      return msg;
    }
  }
  return std::nullopt;
}

void fn_table_init() {
  if (g_table_ready) return;
  std::vector<FnEntry> t = registrations();
  // Stable, so of two entries at one address the message names the earlier registration first.
  std::stable_sort(t.begin(), t.end(),
                   [](const FnEntry& a, const FnEntry& b) { return a.addr < b.addr; });
  if (auto err = fn_table_check(t)) {
    log_line("fn", "%s", err->c_str());
    if (log_stream() != stderr) log_terminal(*err);
    log_flush();
    std::exit(1);
  }
  for (const FnEntry& e : t) {
    if (HostFn* s = slot_for(e.addr))
      *s = e.fn;
    else
      g_far_slots[e.addr] = e.fn;
  }
  g_table = std::move(t);
  g_table_ready = true;
}

const std::vector<FnEntry>& fn_table() {
  fn_table_init();
  return g_table;
}

const FnEntry* lookup(uint32_t addr) {
  const auto& t = fn_table();
  auto it = std::lower_bound(t.begin(), t.end(), addr,
                             [](const FnEntry& e, uint32_t a) { return e.addr < a; });
  return (it != t.end() && it->addr == addr) ? &*it : nullptr;
}

// The entry's size isn't looked at, so `addr` may lie past its end; dispatch_miss tells the two
// apart.
const FnEntry* fn_below(uint32_t addr) {
  const auto& t = fn_table();
  auto it = std::upper_bound(t.begin(), t.end(), addr,
                             [](uint32_t a, const FnEntry& e) { return a < e.addr; });
  return it == t.begin() ? nullptr : &*(it - 1);
}

HostFn fn_resolve_slow(uint32_t addr) {
  fn_table_init();
  if (HostFn* s = slot_for(addr)) return *s;
  std::lock_guard lk(g_override_mtx);
  auto it = g_far_slots.find(addr);
  return it == g_far_slots.end() ? nullptr : it->second;
}

// A null `fn` removes the function, so a later dispatch there misses. Passing the returned value
// back restores the earlier state.
HostFn fn_override(uint32_t addr, HostFn fn) {
  fn_table_init();
  if (HostFn* s = slot_for(addr)) {
    HostFn old = *s;
    *s = fn;
    return old;
  }
  std::lock_guard lk(g_override_mtx);
  HostFn old = nullptr;
  auto it = g_far_slots.find(addr);
  if (it != g_far_slots.end()) old = it->second;
  if (fn)
    g_far_slots[addr] = fn;
  else if (it != g_far_slots.end())
    g_far_slots.erase(it);
  return old;
}

void set_dispatch_miss_hook(DispatchMissHook hook) { g_miss_hook = hook; }

void set_host_call_hook(HostCallHook hook) { g_host_call_hook = hook; }

void dispatch_from_host(Ctx* c, uint32_t addr, HostFn fn) {
  if (g_host_call_hook) return g_host_call_hook(c, addr, fn);
  c->pc = addr;
  fn(c);
  c->pc = 0;
}

void dispatch_miss(Ctx* c, uint32_t addr) {
  const FnEntry* below = fn_below(addr);
  char where[96];
  if (!below)
    std::snprintf(where, sizeof where, "below every function");
  else if (uint64_t(addr) < uint64_t(below->addr) + below->size)
    std::snprintf(where, sizeof where, "inside %s", below->name);
  else
    std::snprintf(where, sizeof where, "after %s, which ends at %08X", below->name,
                  below->addr + below->size);
  char msg[192];
  std::snprintf(msg, sizeof msg, "no function at %08X (%s) lr=%08X", addr, where, c->lr);
  log_line("dispatch", "%s", msg);
  log_flush();
  // Comes after the flush because the hook doesn't return.
  if (g_miss_hook) g_miss_hook(std::string("[dispatch] ") + msg);
  // The user sees why the run ended where a log file holds the line.
  if (log_stream() != stderr)
    log_terminal(std::string(msg) +
                 ": the game called a guest function that has no translation yet");
  std::fflush(stderr);
  std::_Exit(2);
}
