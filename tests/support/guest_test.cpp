#include "tests/support/guest_test.h"

#include <pthread.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <map>
#include <utility>

#include "game/flow/main_module.h"
#include "runtime/runtime.h"
#include "runtime/status.h"
#include "runtime/table.h"
#include "runtime/thread.h"

void put_u8(uint32_t a, uint8_t v) { W8(a, v); }
void put_u16(uint32_t a, uint16_t v) { W16(a, v); }
void put_u32(uint32_t a, uint32_t v) { W32(a, v); }
void put_f32(uint32_t a, float v) { WF32(a, v); }
void put_f64(uint32_t a, double v) { WF64(a, v); }
void put_str(uint32_t a, const std::string& s) {
  mem_write_block(a, s.data(), uint32_t(s.size()));
  W8(a + uint32_t(s.size()), 0);
}
void put_bytes(uint32_t a, const std::vector<uint8_t>& bytes) {
  mem_write_block(a, bytes.data(), uint32_t(bytes.size()));
}
void put_words(uint32_t a, std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) W32(a, w), a += 4;
}
void put_floats(uint32_t a, std::initializer_list<float> values) {
  for (float v : values) WF32(a, v), a += 4;
}
std::string get_str(uint32_t a, size_t max) {
  std::string s;
  for (size_t i = 0; i < max; ++i) {
    uint8_t ch = R8(a + uint32_t(i));
    if (!ch) break;
    s.push_back(char(ch));
  }
  return s;
}
std::vector<uint8_t> get_bytes(uint32_t a, size_t n) {
  std::vector<uint8_t> out(n);
  mem_read_block(a, out.data(), uint32_t(n));
  return out;
}

// ---- Fakes ----------------------------------------------------------------------------------
namespace {
constexpr int kFakeSlots = 128;
std::array<Fake*, kFakeSlots> g_fake_slots{};
std::array<uint32_t, kFakeSlots> g_fake_addrs{};  // kept apart: read after their fake is gone

template <int I>
void fake_trampoline(Ctx* c) {
  g_fake_slots[I]->invoke(c);
}
template <int... I>
constexpr std::array<HostFn, sizeof...(I)> make_trampolines(std::integer_sequence<int, I...>) {
  return {&fake_trampoline<I>...};
}
constexpr auto kTrampolines = make_trampolines(std::make_integer_sequence<int, kFakeSlots>{});

// Fakes stacked at one address, newest last, over the entry that was there before the first.
struct FakeStack {
  HostFn original = nullptr;
  std::vector<int> slots;
};
std::map<uint32_t, FakeStack>& fake_stacks() {
  static std::map<uint32_t, FakeStack> stacks;
  return stacks;
}
}  // namespace

std::vector<uint32_t>& fake_call_order() {
  static std::vector<uint32_t> order;
  return order;
}

Fake::Fake(uint32_t addr, std::function<void(Ctx*)> body) : addr_(addr), body_(std::move(body)) {
  slot_ = -1;
  for (int i = 0; i < kFakeSlots; ++i)
    if (!g_fake_slots[i]) {
      slot_ = i;
      break;
    }
  if (slot_ < 0) throw std::runtime_error("too many fakes at once");
  g_fake_slots[slot_] = this;
  g_fake_addrs[slot_] = addr;
  FakeStack& st = fake_stacks()[addr];
  HostFn before = fn_override(addr, kTrampolines[slot_]);
  if (st.slots.empty()) st.original = before;
  st.slots.push_back(slot_);
}

namespace {
// Fakes may end in any order: the newest one still alive answers, else the original entry.
void release_fake_slot(int slot) {
  const uint32_t addr = g_fake_addrs[slot];
  FakeStack& st = fake_stacks()[addr];
  std::erase(st.slots, slot);
  if (st.slots.empty()) {
    fn_override(addr, st.original);
    fake_stacks().erase(addr);
  } else {
    fn_override(addr, kTrampolines[st.slots.back()]);
  }
  g_fake_slots[slot] = nullptr;
}
}  // namespace

Fake::~Fake() { release_fake_slot(slot_); }

Fake& Fake::returns(uint32_t r3) {
  body_ = [r3](Ctx* c) { c->r[3] = r3; };
  return *this;
}
Fake& Fake::returns_float(double f1) {
  body_ = [f1](Ctx* c) { c->f[1][0] = c->f[1][1] = f1; };
  return *this;
}
Fake& Fake::body(std::function<void(Ctx*)> fn) {
  body_ = std::move(fn);
  return *this;
}

void Fake::invoke(Ctx* c) {
  FakeCall rec{};
  for (int i = 3; i <= 10; ++i) rec.r[i] = c->r[i];
  for (int i = 1; i <= 8; ++i) rec.f[i] = c->f[i][0];
  rec.lr = c->lr;
  calls_.push_back(rec);
  fake_call_order().push_back(addr_);
  if (body_) body_(c);
}

// ---- Fixture --------------------------------------------------------------------------------
void GuestTest::SetUp() {
  runtime_reset();
  fake_call_order().clear();
  c = Ctx{};
  c.r[1] = kTestStackTop;
  c.r[2] = flow::kSda2Base;
  c.r[13] = flow::kSdaBase;
  c.msr = kBootMsr | kMsrEE;
}

// ---- Guest access faults --------------------------------------------------------------------
//
// A call from host code into guest code goes through guarded_host_call (the runtime's hook for
// calls on a context that runs no guest function), which sets a recovery point on its host
// thread before it runs the function. The runtime's fault handler hands a guest access fault
// to on_guest_fault, in the handler on the faulting thread's signal stack, which jumps back to
// that thread's innermost point with siglongjmp: that restores the signal mask saved with the
// point (SIGSEGV is unblocked again), and in the sanitizer build it is intercepted, so that the
// stacks left behind (the signal stack and the frames of the call) are unpoisoned.
//
// The jump leaves the frames of the faulting call without running their destructors. What
// those would have put back is put back here: the context's pc and r1 (dispatch, guest stack
// frames) and the table entries of fakes whose objects lay in those frames. Their heap memory
// is lost, and a host lock held across the faulting access would stay held. The test itself
// then ends through an exception that GoogleTest takes as already reported, which unwinds the
// test's own frames normally; on a guest thread it ends that thread, as any host failure does.
namespace {
// A recovery point and the call it guards. Only the point (in memory, its address published)
// is live across sigsetjmp.
struct FaultPoint {
  sigjmp_buf env;
  FaultPoint* outer;
  Ctx* c;
  uint32_t addr, r1;
  HostFn fn;
  volatile uint32_t guest;
};
thread_local FaultPoint* t_fault_point = nullptr;

void on_guest_fault(uint32_t guest) {
  FaultPoint* p = t_fault_point;
  if (!p) return;  // not inside a guarded call: the program's handling
  p->guest = guest;
  siglongjmp(p->env, 1);
}

// Fakes whose objects lay on this thread's stack below `frame` give their entries back.
void release_fakes_below(uintptr_t frame) {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* base = nullptr;
  size_t size = 0;
  const bool known = pthread_attr_getstack(&attr, &base, &size) == 0;
  pthread_attr_destroy(&attr);
  if (!known) return;
  const auto lo = reinterpret_cast<uintptr_t>(base);
  for (int i = 0; i < kFakeSlots; ++i) {
    const auto at = reinterpret_cast<uintptr_t>(g_fake_slots[i]);
    if (at >= lo && at < frame) release_fake_slot(i);
  }
}

void run_guarded(FaultPoint& point) {
  t_fault_point = &point;
  try {
    point.c->pc = point.addr;
    point.fn(point.c);
  } catch (...) {
    t_fault_point = point.outer;
    throw;
  }
  t_fault_point = point.outer;
  point.c->pc = 0;
}

// Back from the fault handler: puts back what the frames left behind would have, and fails
// the running test, naming the function that was running on the call's context.
[[noreturn]] void fail_on_fault(FaultPoint& point, uintptr_t frame) {
  t_fault_point = point.outer;
  release_fakes_below(frame);
  Ctx* c = point.c;
  const uint32_t pc = c->pc, lr = c->lr;
  c->pc = 0;
  c->r[1] = point.r1;
  const FnEntry* fn = lookup(pc);
  char message[256];
  const int n = std::snprintf(message, sizeof message,
                              "guest access outside guest memory at %08X, in %08X %s (lr=%08X)",
                              point.guest, pc, fn ? fn->name : "?", lr);
  if (HThread* t = hthread_self();
      t && t->name != "boot" && t->entry && n > 0 && size_t(n) < sizeof message)
    std::snprintf(message + n, sizeof message - size_t(n), " (on guest thread %s)",
                  t->name.c_str());
  [&] { FAIL() << message; }();
  throw testing::AssertionException(
      testing::TestPartResult(testing::TestPartResult::kFatalFailure, __FILE__, __LINE__, message));
}

void guarded_host_call(Ctx* c, uint32_t addr, HostFn fn) {
  FaultPoint point;
  point.outer = t_fault_point;
  point.c = c;
  point.addr = addr;
  point.r1 = c->r[1];
  point.fn = fn;
  if (sigsetjmp(point.env, 1) == 0) return run_guarded(point);
  fail_on_fault(point, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
}
}  // namespace

void guest_fault_recovery_install() {
  set_host_call_hook(guarded_host_call);
  status_set_guest_fault_hook(on_guest_fault);
}
