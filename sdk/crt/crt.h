// The console toolchain's C runtime, as the game calls it.
//
// Routines at a known guest address are declared in namespace crt and registered there; callers
// call the declaration like any translated function. Their typed host bodies are declared here
// too. Routines without a known address are called by their host names. Integers and addresses
// are guest words; doubles travel in f1/f2 and come back in f1.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/call.h"
#include "runtime/ctx.h"
#include "runtime/decl.h"
#include "runtime/memory.h"

class VarArgs;  // sdk/crt/format.h

// Host bodies of the stand-ins that run in place: the pure one, and those that touch only guest
// memory (no context), called in place while their registration holds the slot.
inline double hle_square_root(double x) { return std::sqrt(x); }
// Overlap-safe; returns dst. Inline: the game's short copies take mem_copy's inline path.
inline uint32_t hle_memcpy(uint32_t dst, uint32_t src, uint32_t n) {
  mem_copy(dst, src, n);
  return dst;
}
uint32_t hle_memset(uint32_t dst, uint32_t value, uint32_t n);  // returns dst
uint32_t hle_memmove(uint32_t dst, uint32_t src, uint32_t n);   // returns dst
uint32_t hle_strlen(uint32_t s);
uint32_t hle_strcpy(uint32_t dst, uint32_t src);
uint32_t hle___cvt_fp2unsigned(double x);  // truncating; 0 below 0, 0xFFFFFFFF >= 2^32 or NaN
uint32_t hle_rand();  // state at crt::kRandState := s * 1103515245 + 12345; (s >> 16) & 0x7FFF

namespace crt {
// ---- Guest data the runtime keeps its state in or reads ----
inline constexpr uint32_t kRandState = 0x80388400u;  // rand's state word
inline constexpr uint32_t kCaseTable = 0x801D9E58u;  // 256 bytes: each byte's case-folded form

// ---- The routines at their guest addresses ----
// Memory: r3 destination, r4 source or fill byte, r5 byte count; each returns the destination.
// memcpy copies backward when the destination lies above the source (callers rely on it).
GUEST_DECL_HLE(memcpy, 80004338, hle_memcpy, uint32_t(uint32_t dst, uint32_t src, uint32_t n));
GUEST_DECL_HLE(memset, 8000443C, hle_memset, uint32_t(uint32_t dst, int32_t value, uint32_t n));
// r3 status: destroys the global objects and ends the process.
GUEST_DECL(exit, 800C201C, void(int32_t status));
// The length without the terminator.
GUEST_DECL_HLE(strlen, 800DC0AC, hle_strlen, uint32_t(uint32_t s));
// Truncates toward zero: 0 below 0, 0xFFFFFFFF at or above 2^32 and for NaN.
GUEST_DECL_HLE(__cvt_fp2unsigned, 800DC218, hle___cvt_fp2unsigned, uint32_t(double x));
GUEST_DECL_HLE(memmove, 800DFB48, hle_memmove, uint32_t(uint32_t dst, uint32_t src, uint32_t n));
// memcmp: the difference of the first differing bytes, 0 when all n are equal.
GUEST_DECL(memory_compare, 800DFC6C, int32_t(uint32_t a, uint32_t b, uint32_t n));
// vsprintf: r5 the caller's va_list; no size limit despite the name. Returns the length.
GUEST_DECL(format_into_buffer_bounded, 800E220C,
           int32_t(uint32_t buffer, uint32_t format, uint32_t va_list));
// sprintf: arguments from r5 and f1 on; returns the length written.
GUEST_DECL(format_into_buffer, 800E2384, int32_t(uint32_t buffer, uint32_t format, ...));
// The next number of the shared sequence, 0..32767 (state word at kRandState).
GUEST_DECL_HLE(rand, 800E2458, hle_rand, int32_t());
// String copies and appends return the destination. strncpy pads a short source with zeros up
// to n and leaves a long one unterminated.
GUEST_DECL_HLE(strcpy, 800E3960, hle_strcpy, uint32_t(uint32_t dst, uint32_t src));
GUEST_DECL(string_copy_bounded, 800E3A20, uint32_t(uint32_t dst, uint32_t src, uint32_t n));
GUEST_DECL(string_append, 800E3A64, uint32_t(uint32_t dst, uint32_t src));
// The difference of the first differing bytes, 0 when equal.
GUEST_DECL(strcmp, 800E3A90, int32_t(uint32_t a, uint32_t b));
// The first / last occurrence of the character (its low byte), or 0; 0 finds the terminator.
GUEST_DECL(strchr, 800E3BEC, uint32_t(uint32_t s, int32_t ch));
GUEST_DECL(strrchr, 800E3C1C, uint32_t(uint32_t s, int32_t ch));
// The first occurrence of needle in hay, or 0; an empty needle matches at hay.
GUEST_DECL(strstr, 800E3ED0, uint32_t(uint32_t hay, uint32_t needle));
// atof: decimal text to double.
GUEST_DECL(string_to_double, 800E5270, double(uint32_t s));
// strtol: the game passes no end pointer (0) and base 10; saturates at the int32 limits.
GUEST_DECL(string_to_long, 800E5B88, int32_t(uint32_t s, uint32_t end, int32_t base));
// Double-precision math, f1 (and f2) to f1; angles in radians.
GUEST_DECL(math_double_kernel, 800E952C, double(double x));  // atan, in (-pi/2, pi/2)
GUEST_DECL(cosine, 800E9788, double(double x));
GUEST_DECL(sine, 800E9B94, double(double x));
GUEST_DECL(tan, 800E9C60, double(double x));
GUEST_DECL(arc_cosine, 800E9CD8, double(double x));
GUEST_DECL(arc_sine, 800E9CDC, double(double x));
GUEST_DECL(arc_tangent2, 800E9CE0, double(double y, double x));
GUEST_DECL(fmod, 800E9CE4, double(double x, double y));  // the remainder with the sign of x
// sqrt: runs in place while the table holds the stand-in itself.
GUEST_DECL_HLE(square_root, 800E9CF0, hle_square_root, double(double x));
// Case-insensitive compares through kCaseTable: the difference of the first differing folded
// bytes, 0 when equal. The bounded form looks at most n bytes (0 when n is 0).
GUEST_DECL(string_compare_nocase_bounded, 800E9E3C, int32_t(uint32_t a, uint32_t b, uint32_t n));
GUEST_DECL(string_compare_nocase, 800E9E40, int32_t(uint32_t a, uint32_t b));
}  // namespace crt

// ---- Memory: the start-up code's memcpy and memset, the memory module's memmove and memcmp ----
int32_t hle_memory_compare(uint32_t a, uint32_t b, uint32_t n);  // memcmp

// ---- Strings: strlen, the string module ----
uint32_t hle_string_copy_bounded(uint32_t dst, uint32_t src, uint32_t n);  // strncpy
uint32_t hle_string_append(uint32_t dst, uint32_t src);                    // strcat
int32_t hle_strcmp(uint32_t a, uint32_t b);          // difference of the first differing bytes
uint32_t hle_strchr(uint32_t s, uint32_t ch);        // 0 when absent; ch 0 finds the terminator
uint32_t hle_strrchr(uint32_t s, uint32_t ch);       // the last occurrence or 0
uint32_t hle_strstr(uint32_t hay, uint32_t needle);  // an empty needle matches at hay
// Without a known address:
int32_t hle_strncmp(uint32_t a, uint32_t b, uint32_t n);
uint32_t hle_strcspn(uint32_t s, uint32_t set);
uint32_t hle_string_span_in_set(uint32_t s, uint32_t set);  // strspn
// strtok: s = 0 continues the previous string; runs of delimiters count as one and no empty
// token is returned. The saved position is a host global (crt_strtok_reset clears it).
uint32_t hle_strtok(uint32_t s, uint32_t delims);
void crt_strtok_reset();

// ---- Case-insensitive strings ----
// Compares through the case table at crt::kCaseTable: the difference of the first differing
// folded bytes. The bounded form looks at most n bytes (0 when n is 0).
int32_t hle_string_compare_nocase_bounded(uint32_t a, uint32_t b, uint32_t n);
int32_t hle_string_compare_nocase(uint32_t a, uint32_t b);
// In-place case mapping of a string, returning it: A-Z become a-z, other bytes stay. The two
// variants (no known address) behave the same.
uint32_t hle_string_map_case_in_place(uint32_t s);
uint32_t hle_string_map_case_in_place_b(uint32_t s);

// ---- Formatting (format.h has the formatter itself) ----
// printf: r3 format, arguments from r4 on in the guest convention; the text goes to the log
// under the tag "OSReport", one line per text line. Returns (and leaves in r3) its length.
int32_t hle_format_to_stream(Ctx* c);
// sscanf: r3 input string, r4 format, result pointers from r5 on in the guest convention.
// Conversions d i u x X o p f F e E g G a A s c [set] n %, widths, * and lengths hh h l ll L q
// j z t, read and converted as the host C library reads them (see scan.cpp). Returns (and leaves
// in r3) the number of assignments, or -1 when the input ends before anything was assigned (a
// null or empty input string included).
int32_t hle_scan_string_formatted(Ctx* c);
// The scanner behind it, over host text: scans `input` (which ends at its size or at its first
// NUL, whichever comes first) with the guest format at `format`, storing through the pointers
// `args` yields. Returns the number of assignments, or -1 when the input ends before anything
// was assigned; `consumed` receives the number of input bytes read.
int32_t crt_scan_text(std::string_view input, uint32_t format, VarArgs& args, size_t& consumed);

// ---- Numbers: the compiler's double-to-unsigned conversion, the text conversions ----
double hle_string_to_double(uint32_t s);  // atof: decimal text, no end pointer
// strtol: base 10 whatever `base` says, and no end pointer stored: the game passes 0 and 10.
int32_t hle_string_to_long(uint32_t s, uint32_t end, int32_t base);

// ---- Math (double precision, host libm) ----
double hle_math_double_kernel(double x);  // atan
double hle_cosine(double x);
double hle_sine(double x);
double hle_tan(double x);
double hle_arc_cosine(double x);
double hle_arc_sine(double x);
double hle_arc_tangent2(double y, double x);
double hle_fmod(double x, double y);
double hle_floor_double(double x);  // no known address
double hle_log_base10(double x);    // no known address

// ---- rand ----

// ---- C++ runtime and exit (no known addresses except exit's) ----
// Calls ctor(block + i * size, 1) for i = 0 .. count-1 (nothing when ctor is 0).
void hle___construct_array(Ctx* c, uint32_t block, uint32_t ctor, uint32_t dtor, uint32_t size,
                           uint32_t count);
// Calls dtor(block + i * size, -1) for i = count-1 down to 0.
void hle___destroy_arr(Ctx* c, uint32_t block, uint32_t dtor, uint32_t size, uint32_t count);
// Links the caller's 12-byte block (+0 next, +4 destructor, +8 object) into the chain that
// exit destroys, most recent first, calling dtor(object, -1).
void hle___register_global_object(uint32_t object, uint32_t dtor, uint32_t reg_block);
void crt_destroy_global_objects(Ctx* c);
void crt_global_objects_reset();
// exit: logs "[status] exit(N)", destroys the global objects, flushes the log and
// ends the process with status N. With a hook installed (tests) the hook gets N instead and
// exit returns to its caller.
using CrtExitHook = void (*)(int status);
void crt_set_exit_hook(CrtExitHook hook);
