// The C runtime's printf-family formatter, shared with the OS stand-in's OSReport.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/ctx.h"

// The variadic arguments of a call, read in the console's calling convention:
//  - integers and addresses from the argument registers after the fixed ones (r3..r10), then
//    from the caller's parameter area (caller's r1 + 8 onwards, one word each);
//  - 64-bit integers from an aligned register pair (r5:r6, r7:r8 or r9:r10), or, once the pair
//    does not fit, from the parameter area 8-byte aligned (no further integer registers are used);
//  - doubles from f1..f8 after the fixed ones, then from the parameter area 8-byte aligned. The
//    registers hold them only when the caller set CR bit 6; without it the callee never saved
//    them, and a double that would come from a register reads as 0.0.
// A va_list (the ABI's record: gpr count byte +0, fpr count byte +1, overflow area pointer +4,
// register save area pointer +8 with r3..r10 at +0 and f1..f8 at +32) is read the same way and
// advanced in guest memory as each argument is taken.
class VarArgs {
 public:
  // Arguments after `fixed_gprs` integer and `fixed_fprs` floating fixed parameters of the call
  // now entering on `c` (r1 is still the caller's stack pointer).
  static VarArgs from_call(const Ctx* c, int fixed_gprs, int fixed_fprs = 0);
  // Arguments of a guest va_list record.
  static VarArgs from_va_list(uint32_t va_list);

  uint32_t next_word();
  uint64_t next_dword();
  double next_double();

 private:
  VarArgs() = default;
  uint32_t overflow_take(uint32_t size, uint32_t align);
  int gpr() const;
  int fpr() const;
  void set_gpr(int n);
  void set_fpr(int n);
  uint32_t gpr_value(int n) const;
  double fpr_value(int n) const;

  const Ctx* c_ = nullptr;  // register form
  uint32_t va_ = 0;         // va_list form
  int gpr_ = 0, fpr_ = 0;   // register form: argument registers used so far
  uint32_t overflow_ = 0;   // register form: next parameter-area word
  bool fregs_ = false;      // register form: CR bit 6
};

// Formats the guest format string at `fmt` with C printf semantics: conversions d i u x X o c s
// f F e E g G a A p n %, flags - + space # 0, width and precision (digits or *), lengths hh h l
// ll L j z t. Numbers come out exactly as a standard C library prints them. `%s` of guest
// address 0 prints "(null)"; `%p` prints 0x and the lower-case hex digits; `%n` stores the count
// so far through its guest pointer. An unknown conversion is copied as written.
std::string crt_format(Ctx* c, uint32_t fmt, VarArgs& args);
// The same text, of which the first `cap` bytes (no terminator) go to the host buffer `buf`;
// returns the whole text's length (%n counts the whole text too). The bytes of `buf` after the
// text are scratch. Nothing is allocated.
size_t crt_format_bounded(Ctx* c, uint32_t fmt, VarArgs& args, char* buf, size_t cap);

// Writes console text to the log: one line tagged `tag` per line of the text (a final line end
// ends the last line); an empty text writes nothing.
void crt_log_console_text(const char* tag, std::string text);
