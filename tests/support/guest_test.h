// Test fixture for translated code: clean guest memory and runtime state per test, helpers to
// lay out guest data, and fakes at guest addresses.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/guest.h"

// Thrown by a call to a guest address without a function (the test fails with the message).
struct DispatchFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Guest stack top that tests give their context.
inline constexpr uint32_t kTestStackTop = 0x817FFF00u;

// Guest data helpers (work with or without the fixture).
void put_u8(uint32_t a, uint8_t v);
void put_u16(uint32_t a, uint16_t v);
void put_u32(uint32_t a, uint32_t v);
void put_f32(uint32_t a, float v);
void put_f64(uint32_t a, double v);
void put_str(uint32_t a, const std::string& s);  // with its terminator
void put_bytes(uint32_t a, const std::vector<uint8_t>& bytes);
void put_words(uint32_t a, std::initializer_list<uint32_t> words);
void put_floats(uint32_t a, std::initializer_list<float> values);
std::string get_str(uint32_t a, size_t max = 4096);
std::vector<uint8_t> get_bytes(uint32_t a, size_t n);
inline uint32_t f32_bits(float v) { return std::bit_cast<uint32_t>(v); }

// One call received by a fake: the argument registers as they were on entry.
struct FakeCall {
  uint32_t r[11];  // r[3]..r[10]
  double f[9];     // f[1]..f[8] (slot 0)
  uint32_t lr;
  uint32_t arg(int n) const { return r[3 + n]; }  // arg(0) is r3
  double farg(int n) const { return f[1 + n]; }   // farg(0) is f1
};

// A fake at a guest address for the length of one scope: records each call and runs `body`
// (if any). Fakes at one address stack: the newest alive answers, and the entry that was there
// before the first comes back when the last goes away, whatever order they end in.
class Fake {
 public:
  explicit Fake(uint32_t addr, std::function<void(Ctx*)> body = {});
  ~Fake();
  Fake(const Fake&) = delete;
  Fake& operator=(const Fake&) = delete;

  // Shorthands for the body: answer an integer in r3 or a float in f1.
  Fake& returns(uint32_t r3);
  Fake& returns_float(double f1);
  Fake& body(std::function<void(Ctx*)> fn);

  size_t count() const { return calls_.size(); }
  const std::vector<FakeCall>& calls() const { return calls_; }
  const FakeCall& call(size_t i) const { return calls_.at(i); }
  uint32_t addr() const { return addr_; }

  void invoke(Ctx* c);  // used by the trampolines

 private:
  uint32_t addr_;
  int slot_;
  std::function<void(Ctx*)> body_;
  std::vector<FakeCall> calls_;
};

// Guest addresses of faked calls in the order they were made (cleared per test).
std::vector<uint32_t>& fake_call_order();

// Guest access faults. Installed by the test binary's main: every call from test code into
// guest code (through the function table, on a context that runs no guest function) is
// guarded, and an access outside guest memory inside it fails the running test, naming the
// guest address and the running guest function, and ends the test; the other tests run on.
// A fault outside such a call keeps the program's behaviour (the status dump, status 3).
void guest_fault_recovery_install();

class GuestTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // A context as a translated caller would have it: stack, small-data bases, interrupts on.
  Ctx c{};
};
