// Typed calls between translated functions, and the adapter that binds a stand-in written as
// a plain C++ function to the guest calling convention.
#pragma once
#include <concepts>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "runtime/cpu.h"
#include "runtime/table.h"

namespace dm_detail {
template <class T>
concept GuestInt = std::is_integral_v<T> && sizeof(T) <= 4;
// A 64-bit integer: an aligned register pair (r3:r4, r5:r6, ...), high word first.
template <class T>
concept GuestInt64 = std::is_integral_v<T> && sizeof(T) == 8;
template <class T>
concept GuestFloat = std::is_floating_point_v<T>;
template <class T>
concept GuestWord = GuestInt<T> || GuestInt64<T>;
template <class T>
concept GuestArg = GuestWord<T> || GuestFloat<T>;

template <class T>
inline void put_arg(Ctx* c, int& gi, int& fi, T v) {
  if constexpr (GuestFloat<T>) {
    c->f[fi][0] = double(v);
    c->f[fi][1] = double(v);
    ++fi;
  } else if constexpr (GuestInt64<T>) {
    gi += (gi & 1) ? 0 : 1;
    c->r[gi++] = uint32_t(uint64_t(v) >> 32);
    c->r[gi++] = uint32_t(uint64_t(v));
  } else {
    static_assert(GuestInt<T>, "guest arguments are integers, addresses or floats");
    c->r[gi++] = uint32_t(v);
  }
}

// The result of a call where the guest convention leaves it.
template <class R>
inline R get_result(const Ctx* c) {
  if constexpr (std::is_void_v<R>)
    return;
  else if constexpr (std::is_floating_point_v<R>)
    return R(c->f[1][0]);
  else if constexpr (GuestInt64<R>)
    return R(uint64_t(c->r[3]) << 32 | c->r[4]);
  else
    return R(c->r[3]);
}
}  // namespace dm_detail

// Calls the guest function at `target`, an address known only at run time (a function pointer
// read from guest memory); a function known by name is called through its declaration
// (runtime/decl.h). Integer and address arguments go to r3.., floating ones to f1..; lr is set
// to the caller (the running function's entry); the result comes from r3 (integers; 64-bit
// from r3:r4) or f1 (float: rounded to single, double: as is).
template <class R = void, class... A>
inline R call(Ctx* c, uint32_t target, A... args) {
  [[maybe_unused]] int gi = 3, fi = 1;
  (dm_detail::put_arg(c, gi, fi, args), ...);
  c->lr = c->pc;
  dispatch(c, target);
  return dm_detail::get_result<R>(c);
}

// Calls the function at `target` with the argument registers as they stand: a call that
// forwards its caller's arguments (or sets a few registers itself first), or the guest's own
// tail call. lr is set as for call().
template <class R = void>
inline R tail_call(Ctx* c, uint32_t target) {
  c->lr = c->pc;
  dispatch(c, target);
  return dm_detail::get_result<R>(c);
}

// The same for variadic callees (printf-like): CR bit 6 tells whether floating arguments were
// passed in registers, as the guest's calling convention requires.
template <class R = void, class... A>
inline R call_variadic(Ctx* c, uint32_t target, A... args) {
  set_cr_bit(c, 6, (std::is_floating_point_v<A> || ...));
  return call<R>(c, target, args...);
}

// ---- Stand-ins written as typed C++ -------------------------------------------------------
namespace dm_detail {
template <class T>
inline T get_arg(Ctx* c, int& gi, int& fi) {
  if constexpr (std::is_same_v<T, Ctx*>) {
    return c;
  } else if constexpr (GuestFloat<T>) {
    return T(c->f[fi++][0]);
  } else if constexpr (GuestInt64<T>) {
    gi += (gi & 1) ? 0 : 1;
    uint64_t hi = c->r[gi++];
    return T(hi << 32 | c->r[gi++]);
  } else {
    static_assert(GuestInt<T>, "stand-in parameters are Ctx*, integers, addresses or floats");
    return T(c->r[gi++]);
  }
}

template <class F>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
};

// A stand-in's result where the guest convention puts it: floats in both slots of f1.
template <class R>
inline void put_result(Ctx* c, R r) {
  if constexpr (std::is_floating_point_v<R>) {
    c->f[1][0] = double(r);
    c->f[1][1] = double(r);
  } else if constexpr (GuestInt64<R>) {
    c->r[3] = uint32_t(uint64_t(r) >> 32);
    c->r[4] = uint32_t(uint64_t(r));
  } else {
    static_assert(GuestInt<R>, "stand-in results are integers, addresses or floats");
    c->r[3] = uint32_t(r);
  }
}

template <auto Fn, class R, class... A>
inline void adapt(Ctx* c, R (*)(A...)) {
  [[maybe_unused]] int gi = 3, fi = 1;
  // Braced initialisation evaluates the arguments left to right.
  std::tuple<A...> args{get_arg<A>(c, gi, fi)...};
  if constexpr (std::is_void_v<R>) {
    std::apply(Fn, args);
  } else {
    put_result(c, std::apply(Fn, args));
  }
}
}  // namespace dm_detail

// The guest-convention body of a typed stand-in.
template <auto Fn>
void hle_adapt(Ctx* c) {
  dm_detail::adapt<Fn>(c, Fn);
}

// HLE_FN, which registers a typed stand-in, is in runtime/decl.h.

// ---- Stand-ins called in place -----------------------------------------------------------
namespace dm_detail {
// An argument as the stand-in's adapter would read it back from the context.
template <class P, class A>
inline P as_param(A v) {
  if constexpr (GuestFloat<P>)
    return P(double(v));
  else if constexpr (GuestInt64<P>)
    return P(uint64_t(v));
  else
    return P(uint32_t(v));
}
template <auto Fn, class R, class... P, class... A>
inline R run_in_place(R (*)(P...), A... args) {
  static_assert(sizeof...(P) == sizeof...(A), "one argument per parameter");
  static_assert(!(std::is_same_v<P, Ctx*> || ...), "only stand-ins that take no context");
  return Fn(as_param<P>(args)...);
}
}  // namespace dm_detail

// A call to the typed stand-in `Fn` that HLE_FN registered at `target` as `registered`. While
// the table still holds that registration (no fake, no override), Fn runs in place and the
// context is left as the call would leave it (argument registers, lr, the result in r3 or
// f1), without the arguments and the result making the round trip through the context and
// an indirect call. Any other function at `target` is called as by call<R>. For stand-ins that
// take no context only: they cannot see that c->pc was not moved to `target`.
template <auto Fn, class... A>
inline auto call_stand_in(Ctx* c, uint32_t target, HostFn registered, A... args) {
  using R = typename dm_detail::FnTraits<decltype(Fn)>::Ret;
  if (__builtin_expect(fn_resolve(target) != registered, 0)) return call<R>(c, target, args...);
  [[maybe_unused]] int gi = 3, fi = 1;
  (dm_detail::put_arg(c, gi, fi, args), ...);
  c->lr = c->pc;
  if constexpr (std::is_void_v<R>) {
    dm_detail::run_in_place<Fn>(Fn, args...);
  } else {
    R r = dm_detail::run_in_place<Fn>(Fn, args...);
    dm_detail::put_result(c, r);
    return r;
  }
}
