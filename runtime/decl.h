// Typed declarations of guest functions.
//
// Every guest function (translated, a stand-in, or a neighbour whose body has not landed yet) is
// declared once, in the header of the module that owns it, as a handle that carries its address,
// its name and its signature:
//
//   namespace sys {
//   // r3 size, r4 heap category; a zero-filled block, or 0 when no heap has room.
//   GUEST_DECL(mem_alloc, 80049AD0, uint32_t(uint32_t size, int32_t category));
//   }
//
// Callers call the handle: `uint32_t b = sys::mem_alloc(c, 64u, 4);` loads r3 and r4, sets lr,
// runs whatever the function table holds at the address (the body, a test's fake, an override)
// and returns r3. The argument count and each argument's kind (integer or floating) are checked
// at compile time. The module that owns the body registers it with the same handle:
//
//   GUEST_FN(80049AD0, 36, sys::mem_alloc) { ... }
//
// A declaration without a registered body is a neighbour: calling it is a dispatch miss.
#pragma once
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "runtime/call.h"

namespace dm_detail {
template <class T>
inline constexpr bool kFloatKind = std::is_floating_point_v<T>;
template <class T>
inline constexpr bool kIntKind = std::is_integral_v<T> || std::is_enum_v<T>;

// An argument of kind X may be passed for a parameter of type P: same kind, and a plain value.
template <class P, class X>
inline constexpr bool kArgFits = (kFloatKind<P> && kFloatKind<X>) || (GuestWord<P> && kIntKind<X>);

template <class P, class X>
inline P to_param(X x) {
  if constexpr (std::is_enum_v<X>)
    return P(std::underlying_type_t<X>(x));
  else
    return P(x);
}
}  // namespace dm_detail

namespace dm_detail {
// What every handle holds and offers: its address, name and signature, the forwarding call, and
// the compile-time check of a call's arguments against the parameters A.
template <uint32_t Addr, class R, class... A>
struct FnHandle {
  static constexpr uint32_t addr = Addr;
  using Result = R;
  using Params = std::tuple<A...>;
  const char* name;

  // Calls the function with the argument registers as they stand (a call that forwards its
  // caller's arguments, or the guest's own tail call); returns its result.
  R tail(Ctx* c) const { return tail_call<R>(c, Addr); }
  constexpr operator uint32_t() const { return Addr; }

  template <class... X>
  static constexpr void check_args() {
    static_assert(sizeof...(X) == sizeof...(A), "wrong number of arguments for this function");
    static_assert((kArgFits<A, X> && ...),
                  "argument kind (integer or floating) differs from the declaration");
  }
};
}  // namespace dm_detail

template <uint32_t Addr, class Sig>
struct GuestFn;

// A guest function at `Addr` with the C++ signature R(A...): integer, enum and address
// parameters travel in r3.. (64-bit ones in an aligned register pair), floating ones in f1..;
// R is void, an integer (from r3, 64-bit from r3:r4) or floating (from f1).
template <uint32_t Addr, class R, class... A>
struct GuestFn<Addr, R(A...)> : dm_detail::FnHandle<Addr, R, A...> {
  static_assert((dm_detail::GuestArg<A> && ...), "guest parameters are integers or floats");
  template <class... X>
  R operator()(Ctx* c, X... x) const {
    this->template check_args<X...>();
    return call<R>(c, Addr, dm_detail::to_param<A>(x)...);
  }
};

// A variadic guest function (printf-like): the fixed parameters are checked, the rest pass in
// the guest convention with CR bit 6 telling whether floats were passed in registers.
template <uint32_t Addr, class R, class... A>
struct GuestFn<Addr, R(A..., ...)> : dm_detail::FnHandle<Addr, R, A...> {
  using Params = std::tuple<A...>;
  static constexpr bool variadic = true;

  template <class... X>
  R operator()(Ctx* c, X... x) const {
    static_assert(sizeof...(X) >= sizeof...(A), "too few arguments for this function");
    return invoke(c, std::index_sequence_for<A...>{}, x...);
  }

 private:
  template <size_t... I, class... X>
  R invoke(Ctx* c, std::index_sequence<I...>, X... x) const {
    auto all = std::make_tuple(x...);
    static_assert((dm_detail::kArgFits<std::tuple_element_t<I, Params>,
                                       std::tuple_element_t<I, std::tuple<X...>>> &&
                   ...),
                  "argument kind (integer or floating) differs from the declaration");
    return std::apply(
        [&](auto... v) { return call_variadic<R>(c, Addr, v...); },
        std::tuple_cat(std::make_tuple(dm_detail::to_param<std::tuple_element_t<I, Params>>(
                           std::get<I>(all))...),
                       tail_of<sizeof...(A)>(all)));
  }
  template <size_t N, class T>
  static auto tail_of(const T& t) {
    return [&]<size_t... J>(std::index_sequence<J...>) {
      return std::make_tuple(std::get<N + J>(t)...);
    }
    (std::make_index_sequence<std::tuple_size_v<T> - N>{});
  }
};

// A handle of any guest function.
template <class T>
concept GuestFnHandle = requires {
  T::addr;
  typename T::Result;
  typename T::Params;
};

// A typed call cannot be made through a handle's address: call the handle.
template <class R = void, GuestFnHandle H, class... X>
R call(Ctx*, const H&, X...) = delete;

// Declares the guest function NAME at the address given in hex digits, with its signature.
#define GUEST_DECL(NAME, ADDR, ...) \
  inline constexpr ::GuestFn<0x##ADDR##u, __VA_ARGS__> NAME { #NAME }

// A guest function with the signature R(A...) whose registration is the stand-in `Fn`, a host
// function that takes no context (side effects allowed). While the function table still holds
// that registration, a call runs Fn in place: the registers are loaded from the declaration's
// parameter types as by GuestFn, Fn gets the values its adapter would read back, and the result
// is left in r3 or f1 and returned as GuestFn would read it. A fake or override at the address
// is called as usual.
template <uint32_t Addr, class Sig, auto Fn>
struct GuestHleFn;
template <uint32_t Addr, class R, class... A, auto Fn>
struct GuestHleFn<Addr, R(A...), Fn> : GuestFn<Addr, R(A...)> {
  // The forwarding call in place too: the registered adapter called directly, lr set as the
  // call sets it.
  R tail(Ctx* c) const {
    if (__builtin_expect(fn_resolve(Addr) != &hle_adapt<Fn>, 0)) return tail_call<R>(c, Addr);
    c->lr = c->pc;
    hle_adapt<Fn>(c);
    return dm_detail::get_result<R>(c);
  }
  template <class... X>
  R operator()(Ctx* c, X... x) const {
    this->template check_args<X...>();
    if constexpr (std::is_void_v<R>) {
      call_stand_in<Fn>(c, Addr, &hle_adapt<Fn>, dm_detail::to_param<A>(x)...);
    } else {
      call_stand_in<Fn>(c, Addr, &hle_adapt<Fn>, dm_detail::to_param<A>(x)...);
      return dm_detail::get_result<R>(c);
    }
  }
};

// Declares NAME at the address (hex digits) with its signature, registered as the stand-in FN
// (HLE_FN) and called in place while nothing else sits at the address.
#define GUEST_DECL_HLE(NAME, ADDR, FN, ...) \
  inline constexpr ::GuestHleFn<0x##ADDR##u, __VA_ARGS__, &FN> NAME { #NAME }

namespace dm_detail {
// A stand-in's host body fits a declaration when it has the same number of guest parameters
// (a leading Ctx* aside) and the same kind for each and for the result: floating, a word of at
// most 32 bits, a 64-bit pair, or none.
template <class T>
constexpr int kind_of() {
  if constexpr (std::is_void_v<T>)
    return 0;
  else if constexpr (std::is_floating_point_v<T>)
    return 1;
  else if constexpr (sizeof(T) == 8)
    return 3;
  else
    return 2;
}
template <class R, class... A>
struct HostSig {};
template <class T>
struct StandInSig;
template <class R, class... A>
struct StandInSig<R (*)(A...)> {
  using Sig = HostSig<R, A...>;
};
template <class R, class... A>
struct StandInSig<R (*)(Ctx*, A...)> {
  using Sig = HostSig<R, A...>;
};
template <class HS, class R, class P>
struct SigMatches : std::false_type {};
template <class R, class... A, class Rh, class... Ah>
requires(sizeof...(A) == sizeof...(Ah)) struct SigMatches<HostSig<R, A...>, Rh, std::tuple<Ah...>>
    : std::bool_constant<kind_of<R>() == kind_of<Rh>() &&
                         ((kind_of<A>() == kind_of<Ah>()) && ...)> {
};

template <auto Fn, class H>
constexpr bool stand_in_fits(const H&) {
  if constexpr (requires { H::variadic; })
    return kind_of<typename H::Result>() ==
           kind_of<typename dm_detail::FnTraits<decltype(Fn)>::Ret>();
  else
    return SigMatches<typename StandInSig<decltype(Fn)>::Sig, typename H::Result,
                      typename H::Params>::value;
}
}  // namespace dm_detail

// Registers the typed stand-in `FN` at a guest address (hex digits) as the function that the
// declaration NAME names: its adapter is the registered host function.
#define HLE_FN(ADDR, SIZE, NAME, FN)                                          \
  static_assert(::dm_detail::reg_addr_ok(NAME, 0x##ADDR##u),                  \
                "the registration's address differs from the declaration's"); \
  static_assert(::dm_detail::stand_in_fits<FN>(NAME),                         \
                "the stand-in's signature differs from the declaration's");   \
  static const ::FnReg dm_fnreg_##ADDR{0x##ADDR##u, SIZE, &::hle_adapt<FN>,   \
                                       ::dm_detail::reg_name(NAME), DM_SOURCE_FILE};
