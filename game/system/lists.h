// Lists: priority lists kept as binary heaps of (value word, single-precision key) pairs.
#pragma once
#include <cstdint>

#include "runtime/decl.h"
#include "runtime/guest.h"
#include "runtime/guest_block.h"

namespace sys {
// r3 capacity, r4 order byte (non-zero: smallest key first), r5 growable byte; a new empty
// list, 0 for a capacity of 0 or when memory runs out.
GUEST_DECL(list_create, 8008FFC0,
           uint32_t(uint32_t capacity, uint8_t smallest_first, uint8_t growable));
// r3 list (0 is left alone): frees both arrays and the record.
GUEST_DECL(list_destroy, 800900A8, void(uint32_t list));
// r3 list: empties it; 1, or 0 for a null list.
GUEST_DECL(list_clear, 800900FC, uint32_t(uint32_t list));
// r3 list, r4 value, f1 key: adds the pair; 1 when stored, 0 for a null list or a full list
// that cannot grow.
GUEST_DECL(list_insert, 8009011C, uint32_t(uint32_t list, uint32_t value, float key));
// r3 list, r4 address for the value (or 0), r5 address for the key (or 0): takes the root pair
// off the list; 1 when a pair was taken, 0 for a null or empty list.
GUEST_DECL(list_walk, 8009028C, uint32_t(uint32_t list, uint32_t value_out, uint32_t key_out));

// The list record (heap category 3, as are both arrays).
namespace list {
inline constexpr uint32_t kValues = 0;          // u32 the value array (capacity words)
inline constexpr uint32_t kKeys = 4;            // u32 the key array (capacity f32)
inline constexpr uint32_t kCount = 8;           // u32
inline constexpr uint32_t kCapacity = 12;       // u32
inline constexpr uint32_t kSmallestFirst = 16;  // u8: non-zero keeps the smallest key at the root
inline constexpr uint32_t kGrowable = 17;       // u8: non-zero doubles both arrays when full
inline constexpr uint32_t kSize = 20;
inline constexpr uint32_t kHeapCategory = 3;
}  // namespace list

// The bodies of list_insert and list_walk, shared by their registrations and by callers that
// run them in place (list_insert_in_place, list_walk_in_place).
namespace list_detail {
// True when key `a` belongs above key `b` (strictly better).
template <class M = CheckedMem>
inline bool better(uint32_t l, float a, float b) {
  return M::r8(l + list::kSmallestFirst) != 0 ? a < b : a > b;
}
// list_insert's growth: both arrays doubled; false (the list unchanged) when memory runs out.
bool grow(Ctx* c, uint32_t l, uint32_t count, uint32_t capacity);

// The bodies over M: with PlainMem the record and every array word they touch were found plain
// memory beforehand (insert and walk below decide).
template <class M>
[[gnu::always_inline]] inline uint32_t insert_body(Ctx* c, uint32_t l, uint32_t value, float key) {
  if (l == 0) return 0;
  const uint32_t count = M::r32(l + list::kCount), capacity = M::r32(l + list::kCapacity);
  if (__builtin_expect(count >= capacity, 0)) {
    if (M::r8(l + list::kGrowable) == 0) return 0;
    if (!grow(c, l, count, capacity)) return 0;
  }
  const uint32_t values = M::r32(l + list::kValues), keys = M::r32(l + list::kKeys);
  uint32_t i = count;
  while (i > 0) {
    const uint32_t parent = (i - 1) / 2;
    const float pkey = M::rf(keys + parent * 4);
    if (!better<M>(l, key, pkey)) break;
    M::w32(values + i * 4, M::r32(values + parent * 4));
    M::wf(keys + i * 4, pkey);
    i = parent;
    irq_check(c);
  }
  M::w32(values + i * 4, value);
  M::wf(keys + i * 4, key);
  M::w32(l + list::kCount, count + 1);
  return 1;
}

template <class M>
[[gnu::always_inline]] inline uint32_t walk_body(Ctx* c, uint32_t l, uint32_t out_value,
                                                 uint32_t out_key) {
  if (l == 0 || M::r32(l + list::kCount) == 0) return 0;
  const uint32_t values = M::r32(l + list::kValues), keys = M::r32(l + list::kKeys);
  if (out_value != 0) M::w32(out_value, M::r32(values));
  if (out_key != 0) M::wf(out_key, M::rf(keys));
  const uint32_t count = M::r32(l + list::kCount) - 1;
  M::w32(l + list::kCount, count);
  const uint32_t value = M::r32(values + count * 4);
  const float key = M::rf(keys + count * 4);
  uint32_t i = 0;
  for (;;) {
    uint32_t child = 2 * i + 1;
    if (child >= count) break;
    if (child + 1 < count && better<M>(l, M::rf(keys + (child + 1) * 4), M::rf(keys + child * 4)))
      ++child;
    const float ckey = M::rf(keys + child * 4);
    if (!better<M>(l, ckey, key)) break;
    M::w32(values + i * 4, M::r32(values + child * 4));
    M::wf(keys + i * 4, ckey);
    i = child;
    irq_check(c);
  }
  if (count > 0) {
    M::w32(values + i * 4, value);
    M::wf(keys + i * 4, key);
  }
  return 1;
}

// The record plain memory and both arrays plain for their first n words.
inline bool plain_arrays(uint32_t l, uint32_t n) {
  return n <= (kUncachedBase >> 2) && plain_range(R32(l + list::kValues), n * 4) &&
         plain_range(R32(l + list::kKeys), n * 4);
}

// An insert that needs no growth: every index stays below the count, which is below the
// capacity.
[[gnu::always_inline]] inline uint32_t insert(Ctx* c, uint32_t l, uint32_t value, float key) {
  if (l != 0 && plain_range(l, list::kSize)) {
    const uint32_t count = PlainMem::r32(l + list::kCount);
    if (count < PlainMem::r32(l + list::kCapacity) && plain_arrays(l, count + 1))
      return insert_body<PlainMem>(c, l, value, key);
  }
  return insert_body<CheckedMem>(c, l, value, key);
}

// A walk whose outputs lie apart from the record (so the count it reads twice is the same):
// every index stays below the count.
[[gnu::always_inline]] inline uint32_t walk(Ctx* c, uint32_t l, uint32_t out_value,
                                            uint32_t out_key) {
  const auto out_ok = [l](uint32_t o) {
    return o == 0 || (plain_range(o, 4) && (o - l >= list::kSize && l - o >= 4));
  };
  if (l != 0 && plain_range(l, list::kSize) && out_ok(out_value) && out_ok(out_key) &&
      plain_arrays(l, PlainMem::r32(l + list::kCount)))
    return walk_body<PlainMem>(c, l, out_value, out_key);
  return walk_body<CheckedMem>(c, l, out_value, out_key);
}
}  // namespace list_detail
}  // namespace sys

void f_8009011C(Ctx* c);
void f_8009028C(Ctx* c);

namespace sys {
// list_insert and list_walk as their calls leave the context (arguments in r3-r5 and f1, lr
// the caller, c->pc naming the callee while it runs, the result in r3), run in place while
// their slots hold this module's bodies; a fake or override at the address is called as usual.
inline uint32_t list_insert_in_place(Ctx* c, uint32_t l, uint32_t value, float key) {
  if (__builtin_expect(fn_resolve(list_insert) != &f_8009011C, 0))
    return list_insert(c, l, value, key);
  c->r[3] = l;
  c->r[4] = value;
  c->f[1][0] = c->f[1][1] = double(key);
  c->lr = c->pc;
  const uint32_t saved = c->pc;
  c->pc = list_insert;
  c->r[3] = list_detail::insert(c, l, value, key);
  c->pc = saved;
  return c->r[3];
}
inline uint32_t list_walk_in_place(Ctx* c, uint32_t l, uint32_t out_value, uint32_t out_key) {
  if (__builtin_expect(fn_resolve(list_walk) != &f_8009028C, 0))
    return list_walk(c, l, out_value, out_key);
  c->r[3] = l;
  c->r[4] = out_value;
  c->r[5] = out_key;
  c->lr = c->pc;
  const uint32_t saved = c->pc;
  c->pc = list_walk;
  c->r[3] = list_detail::walk(c, l, out_value, out_key);
  c->pc = saved;
  return c->r[3];
}
}  // namespace sys
