// The table of translated functions (FN_TABLE) and indirect calls (dispatch).
//
// Every translated function and every stand-in at a known guest address registers itself
// once with GUEST_FN / HLE_FN; fn_table_init() sorts the registrations by address, refuses
// duplicates and overlaps, and fills a direct-mapped slot table over MEM1 so that dispatch
// is one indexed load in the common case.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ctx.h"
#include "runtime/memory.h"

using HostFn = void (*)(Ctx*);

struct FnEntry {
  uint32_t addr;
  uint32_t size;
  HostFn fn;
  const char* name;
  const char* file = "";  // source file of the registration, as a path in the tree (game/...)
  uint32_t order = 0;     // position among all registrations (a file's run in source order)
};

// The part of a source file's path that lies in the tree: from the top folder on (`runtime/`,
// `sdk/`, `game/`, `tests/`, `tools/`, `fuzz/`, `bench/`), whatever stands before it (an
// absolute source root, a relative path like `../`, a compiler cache's rewriting). The last
// top-folder name of the path starts it, or the run of top-folder names that ends there
// (`tests/` mirrors the others: `tests/game/...`). A path without one is returned whole.
const char* source_tree_path(const char* file);

// Adds an entry to the registrations (its file as source_tree_path gives it); used through the
// macros below.
struct FnReg {
  FnReg(uint32_t addr, uint32_t size, HostFn fn, const char* name, const char* file);
};
// Every registration in the order the registrations ran (one file's in source order).
const std::vector<FnEntry>& fn_registrations();

// Builds FN_TABLE from the registrations (idempotent). Duplicates or overlaps end start-up
// with a message naming both entries, status 1.
void fn_table_init();
// The sorted table and its length.
const std::vector<FnEntry>& fn_table();
#define FN_TABLE (fn_table())
#define FN_COUNT (fn_table().size())
// Checks a sorted table; returns a message naming the first clashing pair, if any.
std::optional<std::string> fn_table_check(const std::vector<FnEntry>& sorted);

// The entry that starts exactly at `addr` (binary search), or nullptr.
const FnEntry* lookup(uint32_t addr);
// The nearest entry that starts at or below `addr`, or nullptr.
const FnEntry* fn_below(uint32_t addr);

// Direct-mapped slots: one per word of MEM1.
inline constexpr uint32_t kSlotBase = kMem1Base, kSlotCount = kMem1Size / 4;
extern HostFn g_fn_slots[kSlotCount];
HostFn fn_resolve_slow(uint32_t addr);  // outside the slot range, or not word-aligned

inline HostFn fn_resolve(uint32_t addr) {
  uint32_t i = (addr - kSlotBase) >> 2;
  if (__builtin_expect(i < kSlotCount && (addr & 3) == 0, 1)) return g_fn_slots[i];
  return fn_resolve_slow(addr);
}

// The failure path of dispatch: logs "[dispatch] no function at ADDR (WHERE) lr=LR", WHERE
// being "inside NAME" when the address falls within a registered function, "after NAME, which
// ends at END" past its last byte, or "below every function"; flushes the log, says it on
// standard error too when the log is a file (log_terminal) and ends the process with
// status 2 (or calls the installed hook instead).
[[noreturn]] void dispatch_miss(Ctx* c, uint32_t addr);
// Tests replace the exit with a hook that fails the test (the hook must not return).
using DispatchMissHook = void (*)(const std::string& message);
void set_dispatch_miss_hook(DispatchMissHook hook);

// A call on a context that runs no guest function (pc 0: a call from host code) goes out of
// line, through the installed hook if there is one: the test binary's, which recovers from a
// guest access fault inside the call. The hook runs `fn` at `addr` as dispatch does.
using HostCallHook = void (*)(Ctx* c, uint32_t addr, HostFn fn);
void set_host_call_hook(HostCallHook hook);
void dispatch_from_host(Ctx* c, uint32_t addr, HostFn fn);

// Indirect call: runs the function that starts at `addr` on the caller's context. Registers
// pass as for a direct call; lr is left as the caller set it; c->pc names the running function.
inline void dispatch(Ctx* c, uint32_t addr) {
  HostFn fn = fn_resolve(addr);
  if (__builtin_expect(fn == nullptr, 0)) dispatch_miss(c, addr);
  uint32_t saved = c->pc;
  if (__builtin_expect(saved == 0, 0)) return dispatch_from_host(c, addr, fn);
  c->pc = addr;
  fn(c);
  c->pc = saved;
}

// Replaces the host function reached at `addr` (a fake for a test); returns what was there.
// Works for any address, registered or not.
HostFn fn_override(uint32_t addr, HostFn fn);

// The registration's source file, as the compiler names it (FnReg keeps its path in the tree).
#define DM_SOURCE_FILE __FILE__

namespace dm_detail {
template <class H>
constexpr const char* reg_name(const H& handle) {
  return handle.name;
}
template <class H>
constexpr bool reg_addr_ok(const H&, uint32_t addr) {
  return H::addr == addr;
}
}  // namespace dm_detail

// One registration per function: the guest address in hex digits, the guest size in bytes and
// the function's declaration (runtime/decl.h), which gives its name. Defines `void f_ADDR(Ctx*
// c)` with external linkage; the body follows.
#define GUEST_FN(ADDR, SIZE, NAME)                                                                \
  static_assert(::dm_detail::reg_addr_ok(NAME, 0x##ADDR##u),                                      \
                "the registration's address differs from the declaration's");                     \
  void f_##ADDR(Ctx* c);                                                                          \
  static const ::FnReg dm_fnreg_##ADDR{0x##ADDR##u, SIZE, &f_##ADDR, ::dm_detail::reg_name(NAME), \
                                       DM_SOURCE_FILE};                                           \
  void f_##ADDR([[maybe_unused]] Ctx* c)
