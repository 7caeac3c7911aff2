#include "tests/support/guest_test.h"

#include <array>
#include <map>
#include <utility>

#include "runtime/runtime.h"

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
  FakeStack& st = fake_stacks()[addr];
  HostFn before = fn_override(addr, kTrampolines[slot_]);
  if (st.slots.empty()) st.original = before;
  st.slots.push_back(slot_);
}

// Fakes may end in any order: the newest one still alive answers, else the original entry.
Fake::~Fake() {
  FakeStack& st = fake_stacks()[addr_];
  std::erase(st.slots, slot_);
  if (st.slots.empty()) {
    fn_override(addr_, st.original);
    fake_stacks().erase(addr_);
  } else {
    fn_override(addr_, kTrampolines[st.slots.back()]);
  }
  g_fake_slots[slot_] = nullptr;
}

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
  c.r[2] = kSda2Base;
  c.r[13] = kSdaBase;
  c.msr = kBootMsr | kMsrEE;
}
