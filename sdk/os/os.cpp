// OS start-up, report and panic output, time, interrupt enable, and the power/reset calls.
#include <cstdio>
#include <cstdlib>

#include "runtime/clock.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "runtime/status.h"
#include "sdk/os/os.h"

namespace {
// printf semantics over the guest calling convention: integer arguments from r[gpr].. up to
// r10, then the caller's parameter area on the guest stack; doubles from f1..f8.
class GuestArgs {
 public:
  GuestArgs(Ctx* c, int gpr) : c_(c), gpr_(gpr), stack_(c->r[1] + 8) {}
  uint32_t word() {
    if (gpr_ <= 10) return c_->r[gpr_++];
    uint32_t v = R32(stack_);
    stack_ += 4;
    return v;
  }
  uint64_t dword() {  // a 64-bit integer takes an aligned register pair (r3:r4, r5:r6, ...)
    if (gpr_ <= 9) {
      if ((gpr_ & 1) == 0) ++gpr_;
      uint64_t hi = c_->r[gpr_], lo = c_->r[gpr_ + 1];
      gpr_ += 2;
      return hi << 32 | lo;
    }
    gpr_ = 11;
    stack_ = (stack_ + 7) & ~7u;
    uint64_t hi = R32(stack_), lo = R32(stack_ + 4);
    stack_ += 8;
    return hi << 32 | lo;
  }
  double real() {
    if (fpr_ <= 8) return c_->f[fpr_++][0];
    stack_ = (stack_ + 7) & ~7u;
    double v = RF64(stack_);
    stack_ += 8;
    return v;
  }

 private:
  Ctx* c_;
  int gpr_;
  int fpr_ = 1;
  uint32_t stack_;
};

std::string guest_string(uint32_t a) {
  std::string s;
  if (!a) return "(null)";
  for (uint32_t i = 0; i < 4096; ++i) {
    uint8_t ch = R8(a + i);
    if (!ch) break;
    s.push_back(char(ch));
  }
  return s;
}

// A small formatter for the conversions the OS output needs (%d %i %u %x %X %o %c %s %f %e %g %p
// %% with flags, width, precision and h/l/ll); each conversion is rendered by the host's printf.
std::string format_guest(Ctx* c, uint32_t fmt, int first_gpr) {
  GuestArgs args(c, first_gpr);
  std::string out;
  char buf[512];
  for (uint32_t p = fmt;; ++p) {
    char ch = char(R8(p));
    if (!ch) break;
    if (ch != '%') {
      out.push_back(ch);
      continue;
    }
    std::string conv = "%";
    ch = char(R8(++p));
    while (ch == '-' || ch == '+' || ch == ' ' || ch == '#' || ch == '0') conv.push_back(ch), ch = char(R8(++p));
    auto number = [&] {
      if (ch == '*') {
        conv += std::to_string(int32_t(args.word()));
        ch = char(R8(++p));
        return;
      }
      while (ch >= '0' && ch <= '9') conv.push_back(ch), ch = char(R8(++p));
    };
    number();
    if (ch == '.') {
      conv.push_back('.');
      ch = char(R8(++p));
      number();
    }
    int longs = 0;
    bool half = false;
    while (ch == 'l' || ch == 'h') {
      if (ch == 'l') ++longs;
      else half = true;
      ch = char(R8(++p));
    }
    switch (ch) {
      case 'd':
      case 'i': {
        long long v = longs >= 2 ? (long long)(int64_t)args.dword() : (long long)(int32_t)args.word();
        if (half && longs == 0) v = int16_t(v);
        std::snprintf(buf, sizeof buf, (conv + "lld").c_str(), v);
        out += buf;
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        unsigned long long v = longs >= 2 ? args.dword() : args.word();
        if (half && longs == 0) v = uint16_t(v);
        std::snprintf(buf, sizeof buf, (conv + "ll" + ch).c_str(), v);
        out += buf;
        break;
      }
      case 'p':
        std::snprintf(buf, sizeof buf, (conv + "x").c_str(), args.word());
        out += buf;
        break;
      case 'c':
        std::snprintf(buf, sizeof buf, (conv + "c").c_str(), int(uint8_t(args.word())));
        out += buf;
        break;
      case 's': {
        std::string s = guest_string(args.word());
        if (conv == "%") {  // plain %s: no length limit
          out += s;
          break;
        }
        std::snprintf(buf, sizeof buf, (conv + "s").c_str(), s.c_str());
        out += buf;
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        std::snprintf(buf, sizeof buf, (conv + ch).c_str(), args.real());
        out += buf;
        break;
      case '%':
        out.push_back('%');
        break;
      case 0:
        return out;
      default:  // unknown conversion: written as it stands
        out += conv;
        out.push_back(ch);
        break;
    }
  }
  return out;
}

[[noreturn]] void end_process(int status) {
  log_flush();
  std::_Exit(status);
}
}  // namespace

void hle_OSInit() {
  os_arena_init();
  os_threads_init();
}

std::string os_format_report(Ctx* c) { return format_guest(c, c->r[3], 4); }

void hle_OSReport(Ctx* c) { log_text("OSReport", os_format_report(c)); }

void hle_OSPanic(Ctx* c) {
  std::string file = guest_string(c->r[3]);
  uint32_t line = c->r[4];
  std::string msg = format_guest(c, c->r[5], 6);
  log_line("OSPanic", "%s:%u: %s", file.c_str(), line, msg.c_str());
  status_dump_all(log_stream(), "OSPanic");
  end_process(3);
}

void hle_os_shutdown_to_standby() {
  log_line("os", "power off to standby requested: ending the run");
  end_process(0);
}

void hle_os_reset_to_system(uint32_t code) {
  log_line("os", "return to the system menu requested (code %u): ending the run", code);
  end_process(0);
}

void hle_os_hot_restart() {
  log_line("os", "restart of the game requested: ending the run");
  end_process(0);
}

uint64_t hle_OSGetTime() { return clock_now(); }
uint32_t hle_OSGetTick() { return uint32_t(clock_now()); }

uint32_t hle_OSDisableInterrupts(Ctx* c) {
  uint32_t prev = (c->msr & kMsrEE) ? 1 : 0;
  c->msr &= ~kMsrEE;
  return prev;
}

uint32_t hle_OSEnableInterrupts(Ctx* c) {
  uint32_t prev = (c->msr & kMsrEE) ? 1 : 0;
  c->msr |= kMsrEE;
  irq_check(c);
  return prev;
}

uint32_t hle_OSRestoreInterrupts(Ctx* c, uint32_t level) {
  if (level) return hle_OSEnableInterrupts(c);
  return hle_OSDisableInterrupts(c);
}

// ---- Registered entries, in guest-address order --------------------------------------------------
HLE_FN(800B975C, 4, "OSReport", hle_OSReport)
HLE_FN(800BE098, 4, "os_shutdown_to_standby", hle_os_shutdown_to_standby)
HLE_FN(800BE25C, 4, "os_reset_to_system", hle_os_reset_to_system)
HLE_FN(800BE2E8, 4, "os_hot_restart", hle_os_hot_restart)

// OSTime is a signed 64-bit tick count: high word in r3, low word in r4.
GUEST_FN(800C03EC, 4, "OSSleepTicks") {
  int64_t ticks = int64_t(uint64_t(c->r[3]) << 32 | c->r[4]);
  os_sleep_ticks(c, ticks);
}

GUEST_FN(800C04A0, 4, "OSGetTime") {
  uint64_t t = hle_OSGetTime();
  c->r[3] = uint32_t(t >> 32);
  c->r[4] = uint32_t(t);
}
