// The console toolchain's C runtime, as the game calls it.
//
// Routines at a known guest address are registered there (memcpy at 0x80004338 ...) and are
// reached through call()/dispatch like any translated function; their typed host bodies are
// declared here too. Routines without a known address are called by their host names.
// Integers and addresses are guest words; doubles travel in f1/f2 and come back in f1.
#pragma once
#include <cmath>
#include <cstdint>

#include "runtime/call.h"
#include "runtime/ctx.h"
#include "runtime/decl.h"

// Guest data the runtime keeps its state in or reads.
inline constexpr uint32_t kCrtRandState = 0x80388400u;  // rand's state word
inline constexpr uint32_t kCrtCaseTable = 0x801D9E58u;  // 256 bytes: each byte's case-folded form

// ---- Memory (registered) ----
uint32_t hle_memcpy(uint32_t dst, uint32_t src, uint32_t n);   // overlap-safe; returns dst
uint32_t hle_memset(uint32_t dst, uint32_t value, uint32_t n); // returns dst
uint32_t hle_memmove(uint32_t dst, uint32_t src, uint32_t n);  // returns dst
int32_t hle_memory_compare(uint32_t a, uint32_t b, uint32_t n);  // memcmp

// ---- Strings (registered) ----
uint32_t hle_strlen(uint32_t s);
uint32_t hle_strcpy(uint32_t dst, uint32_t src);
uint32_t hle_string_copy_bounded(uint32_t dst, uint32_t src, uint32_t n);  // strncpy
uint32_t hle_string_append(uint32_t dst, uint32_t src);                    // strcat
int32_t hle_strcmp(uint32_t a, uint32_t b);  // difference of the first differing bytes
uint32_t hle_strchr(uint32_t s, uint32_t ch);   // 0 when absent; ch 0 finds the terminator
uint32_t hle_strrchr(uint32_t s, uint32_t ch);  // the last occurrence or 0
uint32_t hle_strstr(uint32_t hay, uint32_t needle);  // an empty needle matches at hay
// Case-insensitive compares through the case table at kCrtCaseTable: the difference of the
// first differing folded bytes. The bounded form looks at most n bytes (0 when n is 0).
int32_t hle_string_compare_nocase_bounded(uint32_t a, uint32_t b, uint32_t n);
int32_t hle_string_compare_nocase(uint32_t a, uint32_t b);

// ---- Strings (no known address) ----
int32_t hle_strncmp(uint32_t a, uint32_t b, uint32_t n);
uint32_t hle_strcspn(uint32_t s, uint32_t set);
uint32_t hle_string_span_in_set(uint32_t s, uint32_t set);  // strspn
// strtok: s = 0 continues the previous string; runs of delimiters count as one and no empty
// token is returned. The saved position is a host global (crt_strtok_reset clears it).
uint32_t hle_strtok(uint32_t s, uint32_t delims);
void crt_strtok_reset();
// In-place case mapping of a string, returning it: A-Z become a-z, other bytes stay. The two
// variants behave the same.
uint32_t hle_string_map_case_in_place(uint32_t s);
uint32_t hle_string_map_case_in_place_b(uint32_t s);

// ---- Formatting (format.h has the formatter itself) ----
// Registered: format_into_buffer (sprintf, 0x800E2384) and format_into_buffer_bounded
// (vsprintf: r3 buffer, r4 format, r5 va_list; no size limit despite its name).
// printf: r3 format, arguments from r4 on in the guest convention; the text goes to the log
// under the tag "OSReport", one line per text line. Returns (and leaves in r3) its length.
int32_t hle_format_to_stream(Ctx* c);
// sscanf: r3 input string, r4 format, result pointers from r5 on in the guest convention.
// Conversions d i u x X o f e g E G a s c [set] n %, widths, * and lengths hh h l ll L.
// Returns (and leaves in r3) the number of assignments, or -1 when the input ends before the
// first conversion (a null or empty input string included).
int32_t hle_scan_string_formatted(Ctx* c);

// ---- Numbers ----
uint32_t hle___cvt_fp2unsigned(double x);  // truncating; 0 below 0, 0xFFFFFFFF >= 2^32 or NaN
double hle_string_to_double(uint32_t s);   // atof: decimal text, no end pointer
int32_t hle_string_to_long(uint32_t s);    // strtol(s, 0, 10), saturating

// ---- Math (double precision, host libm) ----
double hle_math_double_kernel(double x);  // atan
double hle_cosine(double x);
double hle_sine(double x);
double hle_tan(double x);
double hle_arc_cosine(double x);
double hle_arc_sine(double x);
double hle_arc_tangent2(double y, double x);
double hle_fmod(double x, double y);
inline double hle_square_root(double x) { return std::sqrt(x); }
namespace crt {
// sqrt: runs in place while the table holds the stand-in itself.
GUEST_DECL_PURE(square_root, 800E9CF0, hle_square_root);
}  // namespace crt
inline constexpr uint32_t kCrtSquareRoot = crt::square_root.addr;
inline double crt_square_root(Ctx* c, double x) { return crt::square_root(c, x); }
double hle_floor_double(double x);  // no known address
double hle_log_base10(double x);    // no known address

// ---- rand ----
uint32_t hle_rand();  // state at kCrtRandState := s * 1103515245 + 12345; (s >> 16) & 0x7FFF

// ---- C++ runtime and exit (no known addresses except exit at 0x800C201C) ----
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
// exit (0x800C201C): logs "[status] exit(N)", destroys the global objects, flushes the log and
// ends the process with status N. With a hook installed (tests) the hook gets N instead and
// exit returns to its caller.
using CrtExitHook = void (*)(int status);
void crt_set_exit_hook(CrtExitHook hook);
