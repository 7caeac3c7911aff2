#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/call.h"
#include "runtime/log.h"
#include "tests/support/guest_test.h"

// Test-only functions near the top of MEM1, where the game keeps no code.
namespace {
// Integers and floats are numbered apart in registers: small is the fifth parameter but the third
// integer, so it comes from r5, while f and d come from f1 and f2.
uint32_t host_sum(uint32_t a, int32_t b, float f, double d, uint8_t small) {
  return a + uint32_t(b) + uint32_t(f) + uint32_t(d) + small;
}
float host_half(float x) { return x / 2; }
// Takes the context ahead of its guest arguments, so a is still the first of those and comes from
// r3.
uint32_t host_ctx(Ctx* c, uint32_t a) { return c->r[13] + a; }
uint64_t host_wide(uint32_t a, int64_t b, uint32_t d) { return uint64_t(b) + a + d; }
// Stand-ins with effects, called in place through their declarations.
uint32_t g_host_seen = 0;
// low is a byte although the declaration passes a word: 0x1234 arrives as 0x34, which is 52, and
// with f = 7.5 the note is 52007.
void host_note(uint8_t low, float f) { g_host_seen = low * 1000u + uint32_t(f); }
// The counter goes up before a is added: 0xFFFFFFF0 with a = 2 gives 0xFFFFFFF3. That is negative
// as int32_t; the declaration reads the same bits as uint32_t.
int32_t host_count(uint32_t a) { return int32_t(++g_host_seen + a); }
}  // namespace

namespace table_test {
GUEST_DECL(test_add, 817E0000, uint32_t(uint32_t a, uint32_t b));
GUEST_DECL(test_scale, 817E0010, double(uint32_t bias, float a, double b));
GUEST_DECL(test_caller, 817E0020, uint32_t(uint32_t a));
// This form of declaration names the host body too, so a typed call can run it in place. The plain
// form, as for typed_ctx, gives only address and signature.
GUEST_DECL_HLE(typed_sum, 817E0040, host_sum,
               uint32_t(uint32_t a, int32_t b, float f, double d, uint8_t small));
GUEST_DECL_HLE(typed_half, 817E0044, host_half, float(float x));
GUEST_DECL(typed_ctx, 817E0048, uint32_t(uint32_t a));
GUEST_DECL(typed_wide, 817E004C, uint64_t(uint32_t a, int64_t b, uint32_t d));
GUEST_DECL(test_printf, 817E0050, uint32_t(uint32_t format, ...));
// Has no registration below, so a call to it must miss in the table.
GUEST_DECL(test_unregistered, 817E0F00, void());
GUEST_DECL_HLE(hle_note, 817E0080, host_note, void(uint32_t low, float f));
GUEST_DECL_HLE(hle_count, 817E0084, host_count, uint32_t(uint32_t a));
}  // namespace table_test
using namespace table_test;

GUEST_FN(817E0000, 16, test_add) { c->r[3] = c->r[3] + c->r[4]; }
// bias comes from r3 and the floats from f1 and f2. With 3, 1.5 and 4 the product is 6 and the
// result 9.
GUEST_FN(817E0010, 16, test_scale) {
  c->f[1][0] = double(float(c->f[1][0]) * float(c->f[2][0])) + double(c->r[3]);
}
// Covers 32 bytes, so 817E0030 is inside it but not its start; the dispatch death tests rely on
// that.
GUEST_FN(817E0020, 32, test_caller) {
  // Calls test_add through the runtime and doubles its result.
  uint32_t v = test_add(c, c->r[3], 10u);
  c->r[3] = v * 2;
}
HLE_FN(817E0040, 4, typed_sum, host_sum);
HLE_FN(817E0044, 4, typed_half, host_half);
HLE_FN(817E0048, 4, typed_ctx, host_ctx);
HLE_FN(817E004C, 4, typed_wide, host_wide);
// Answers its r4 and whether floats came in registers.
GUEST_FN(817E0050, 16, test_printf) { c->r[3] = c->r[4] * 2 + (cr_bit(c, 6) ? 1 : 0); }
HLE_FN(817E0080, 4, hle_note, host_note);
HLE_FN(817E0084, 4, hle_count, host_count);

namespace {
constexpr uint32_t kBelowEvery = 0x80000100u;  // below every registered function
class RuntimeTableTest : public GuestTest {};

TEST_F(RuntimeTableTest, EveryEntryRoundTripsAndTheTableIsSorted) {
  ASSERT_GE(FN_COUNT, 6u);
  for (size_t i = 0; i < FN_COUNT; ++i) {
    const FnEntry& e = FN_TABLE[i];
    // The first entry has no predecessor. The strict comparison rules out duplicate addresses as
    // well as wrong order.
    if (i) {
      EXPECT_LT(FN_TABLE[i - 1].addr, e.addr);
    }
    EXPECT_EQ(lookup(e.addr), &e) << e.name;
    EXPECT_EQ(fn_resolve(e.addr), e.fn) << e.name;
    // The last byte still belongs to the function: for test_add that is 817E000F.
    EXPECT_EQ(fn_below(e.addr + e.size - 1), &e) << e.name;
  }
  const FnEntry* add = lookup(test_add);
  ASSERT_NE(add, nullptr);
  EXPECT_STREQ(add->name, "test_add");
  EXPECT_STREQ(add->file, "tests/runtime/table_test.cpp");
  EXPECT_EQ(add->size, 16u);
  EXPECT_EQ(add->fn, &f_817E0000);
  EXPECT_EQ(lookup(test_add + 4), nullptr);  // inside, not at the start
}

// The path in the tree whatever the compiler was handed: an absolute source root (itself
// inside a folder with a top-folder name), a relative path, a path with no top folder.
TEST(RuntimeTableFileTest, RegistrationsNameTheirFileFromTheTreesTopFolder) {
  EXPECT_STREQ(source_tree_path("/work/src/game/system/memory.cpp"), "game/system/memory.cpp");
  EXPECT_STREQ(source_tree_path("../game/system/memory.cpp"), "game/system/memory.cpp");
  EXPECT_STREQ(source_tree_path("./sdk/os/os_thread.cpp"), "sdk/os/os_thread.cpp");
  EXPECT_STREQ(source_tree_path("game/flow/main_module.cpp"), "game/flow/main_module.cpp");
  // Two folders are called game here, and the path starts at the later one.
  EXPECT_STREQ(source_tree_path("/home/u/game/dunmarrow/game/flow/attract.cpp"),
               "game/flow/attract.cpp");
  // The later folder does not win here: this game lies under tests, so the path starts at tests.
  EXPECT_STREQ(source_tree_path("/home/u/tools/wt/tests/game/flow/attract_test.cpp"),
               "tests/game/flow/attract_test.cpp");
  EXPECT_STREQ(source_tree_path("../../wt/tests/runtime/table_test.cpp"),
               "tests/runtime/table_test.cpp");
  EXPECT_STREQ(source_tree_path("/work/src/bench/play_frame.cpp"), "bench/play_frame.cpp");
  // A file named like a top folder is no folder; a path without one is kept whole.
  EXPECT_STREQ(source_tree_path("/work/src/runtime/game"), "runtime/game");
  EXPECT_STREQ(source_tree_path("/elsewhere/file.cpp"), "/elsewhere/file.cpp");
  EXPECT_STREQ(source_tree_path("file.cpp"), "file.cpp");
  EXPECT_STREQ(source_tree_path(""), "");
  // The result points into the string it was given (registrations keep the compiler's literal).
  const char* file = "/x/game/a.cpp";
  // Offset 3 skips "/x/". Comparing pointers rather than text shows that nothing was copied.
  EXPECT_EQ(source_tree_path(file), file + 3);
}

// Every registration of the build names a file of the tree, whatever paths the build used.
TEST(RuntimeTableFileTest, EveryRegistrationNamesAFileOfTheTree) {
  // Without this, an empty list would pass the loop with nothing checked.
  ASSERT_FALSE(fn_registrations().empty());
  for (const FnEntry& e : fn_registrations()) {
    const std::string f = e.file;
    EXPECT_NE(f.find('/'), std::string::npos) << e.name << " in " << f;
    EXPECT_NE(f[0], '/') << e.name << " in " << f;
    EXPECT_EQ(f.find("../"), std::string::npos) << e.name << " in " << f;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(DM_SOURCE_ROOT) / f))
        << e.name << " in " << f;
  }
}

TEST_F(RuntimeTableTest, CheckNamesDuplicatesAndOverlaps) {
  HostFn fn = &f_817E0000;
  // a ends at 0x80001010, exactly where b starts: ranges that touch do not overlap, and the check
  // returns no message.
  std::vector<FnEntry> ok = {{0x80001000, 16, fn, "a"}, {0x80001010, 8, fn, "b"}};
  EXPECT_FALSE(fn_table_check(ok));
  std::vector<FnEntry> dup = {{0x80001000, 16, fn, "first"}, {0x80001000, 4, fn, "second"}};
  auto msg = fn_table_check(dup);
  ASSERT_TRUE(msg);
  EXPECT_NE(msg->find("first"), std::string::npos);
  EXPECT_NE(msg->find("second"), std::string::npos);
  EXPECT_NE(msg->find("80001000"), std::string::npos);
  // outer runs up to 0x80001020, so inner at 0x8000101C shares its last four bytes.
  std::vector<FnEntry> overlap = {{0x80001000, 0x20, fn, "outer"}, {0x8000101C, 4, fn, "inner"}};
  msg = fn_table_check(overlap);
  ASSERT_TRUE(msg);
  EXPECT_NE(msg->find("outer"), std::string::npos);
  EXPECT_NE(msg->find("inner"), std::string::npos);
}

// Raw dispatch takes only a context and an address, so the caller loads the arguments and lr
// itself.
TEST_F(RuntimeTableTest, DispatchRunsTheFunctionOnTheCallersContext) {
  c.r[3] = 5;
  c.r[4] = 6;
  c.lr = 0x80001234;
  dispatch(&c, test_add);
  EXPECT_EQ(c.r[3], 11u);
  EXPECT_EQ(c.lr, 0x80001234u) << "dispatch leaves lr as the caller set it";
}

TEST_F(RuntimeTableTest, TypedCallsPassRegistersAndSetLr) {
  // A typed call hands the caller's pc on as lr, so pc needs a known value first.
  c.pc = 0x80009990;
  EXPECT_EQ(test_add(&c, 40u, 2), 42u);
  EXPECT_EQ(c.lr, 0x80009990u);
  EXPECT_EQ(c.pc, 0x80009990u) << "the caller's pc is restored";
  EXPECT_EQ(test_scale(&c, 3u, 1.5f, 4.0), 9.0);
  // test_caller adds 10 to 1 and doubles the 11. Its inner call goes through the table as well,
  // which is what lets a fake replace test_add under it.
  EXPECT_EQ(test_caller(&c, 1u), 22u);
  // A call through an address known only at run time takes the same path.
  uint32_t target = test_add;
  EXPECT_EQ(call<uint32_t>(&c, target, 40u, 2u), 42u);
}

TEST_F(RuntimeTableTest, WideIntegersTravelInAlignedRegisterPairs) {
  // a in r3; b skips r4 to the pair r5:r6; d in r7; the result in r3:r4.
  EXPECT_EQ(typed_wide(&c, 1u, int64_t(0x100000002), 3u), 0x100000006u);
  // The result 0x100000006 comes back with its high word in r3, over argument a, and its low word
  // in r4. r5 to r7 still hold the arguments.
  EXPECT_EQ(c.r[3], 1u);
  EXPECT_EQ(c.r[4], 6u);
  EXPECT_EQ(c.r[5], 1u);
  EXPECT_EQ(c.r[6], 2u);
  EXPECT_EQ(c.r[7], 3u);
}

TEST_F(RuntimeTableTest, VariadicDeclarationsCheckTheFixedPartAndFlagFloats) {
  // test_printf doubles its r4 and adds one if the float flag is set: 10 without a float, 11 with
  // one. The format address is only a number here, as the body never reads it.
  EXPECT_EQ(test_printf(&c, 0x80001000u, 5u), 10u);
  EXPECT_EQ(test_printf(&c, 0x80001000u, 5u, 1.0), 11u);
  EXPECT_EQ(c.f[1][0], 1.0);
}

TEST_F(RuntimeTableTest, ForwardingCallsKeepTheArgumentRegisters) {
  c.pc = 0x80009990;
  c.r[3] = 20;
  c.r[4] = 22;
  // tail takes no arguments and uses r3 and r4 as they stand, 20 and 22, yet still sets lr from
  // pc.
  EXPECT_EQ(test_add.tail(&c), 42u);
  EXPECT_EQ(c.lr, 0x80009990u);
  EXPECT_THROW(test_unregistered(&c), DispatchFailure) << "a neighbour without a body";
}

TEST_F(RuntimeTableTest, TypedStandInsReadGuestRegisters) {
  c.r[3] = 100;
  c.r[4] = uint32_t(-1);
  c.r[5] = 0x1FF;  // uint8_t parameter takes the low byte
  c.f[1][0] = 2.75;
  c.f[2][0] = 3.0;
  typed_sum.tail(&c);
  // r4 is read as signed -1, 2.75 is cut to 2 and 0x1FF to 0xFF, so the sum is 359.
  EXPECT_EQ(c.r[3], 100u - 1 + 2 + 3 + 0xFF);
  c.f[1][0] = 5.0;
  typed_half.tail(&c);
  EXPECT_EQ(c.f[1][0], 2.5);
  c.r[3] = 7;
  const uint32_t r13 = c.r[13];
  typed_ctx.tail(&c);
  EXPECT_EQ(c.r[3], r13 + 7);
}

// The registers a call can change, compared whole.
bool same_registers(const Ctx& a, const Ctx& b) {
  // Compares from the start of Ctx through ictc; a field placed after ictc is not covered. Bytes
  // are compared, not values, so 0.0 and -0.0 differ.
  return std::memcmp(&a, &b, offsetof(Ctx, ictc) + sizeof(a.ictc)) == 0;
}

TEST_F(RuntimeTableTest, StandInsWithAResultRunInPlaceWithTheEffectOfACall) {
  c.pc = 0x80009990;
  // Odd values in the second slots of f1 and f2 make a route that forgets to fill them show up in
  // the comparison.
  c.f[1][1] = -7.0;
  c.f[2][1] = -8.0;
  // The copy is taken after the set-up and before either call, so both routes start from the same
  // registers.
  Ctx called = c;
  uint32_t a = typed_sum(&c, 100u, -1, 2.75f, 3.0, 0x1FFu);
  // The declaration takes a byte: the call passes the low byte, as a guest caller does.
  uint32_t b = call<uint32_t>(&called, typed_sum.addr, 100u, -1, 2.75f, 3.0, 0xFFu);
  EXPECT_EQ(a, 100u - 1 + 2 + 3 + 0xFF);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(same_registers(c, called)) << "arguments, lr and r3 as the call leaves them";
  float h = typed_half(&c, 5.0f);
  call<float>(&called, typed_half.addr, 5.0f);
  EXPECT_EQ(h, 2.5f);
  EXPECT_EQ(c.f[1][1], 2.5) << "a floating result fills both slots of f1";
  EXPECT_TRUE(same_registers(c, called));
  EXPECT_EQ(c.lr, 0x80009990u);
  EXPECT_EQ(c.pc, 0x80009990u);
}

TEST_F(RuntimeTableTest, StandInsWithAResultDeferToWhateverTheTableHolds) {
  Fake half(typed_half);
  half.returns_float(1.25);
  c.pc = 0x80009990;
  EXPECT_EQ(typed_half(&c, 5.0f), 1.25f);
  ASSERT_EQ(half.count(), 1u);
  EXPECT_EQ(half.call(0).farg(0), 5.0);
  EXPECT_EQ(half.call(0).lr, 0x80009990u);
  // A registration that is not the one at the address is not run in place either.
  EXPECT_THROW(call_stand_in<host_half>(&c, 0x80001300, &hle_adapt<host_half>, 5.0f),
               DispatchFailure);
}

TEST_F(RuntimeTableTest, StandInsDeclaredWithTheirBodyRunInPlaceWithTheEffectOfACall) {
  c.pc = 0x80009990;
  // Neither call below has an argument in r5, so a route that disturbed it alone would fail the
  // comparison.
  c.r[5] = 0x55555555u;
  Ctx called = c;
  g_host_seen = 0;
  hle_note(&c, 0x1234u, 7.5f);
  EXPECT_EQ(g_host_seen, 0x34u * 1000u + 7u) << "the body gets what its adapter would read";
  g_host_seen = 0;
  call(&called, hle_note.addr, 0x1234u, 7.5f);
  EXPECT_EQ(g_host_seen, 0x34u * 1000u + 7u);
  EXPECT_EQ(c.r[3], 0x1234u) << "the register holds the declaration's whole word";
  EXPECT_TRUE(same_registers(c, called)) << "arguments and lr as the call leaves them";
  // The declaration's result type reads r3 as the call would.
  g_host_seen = 0xFFFFFFF0u;
  uint32_t r = hle_count(&c, 2u);
  // The first call moved the counter on. Without this reset the second would return 0xFFFFFFF4 and
  // the two routes could not be compared.
  g_host_seen = 0xFFFFFFF0u;
  uint32_t r_called = call<uint32_t>(&called, hle_count.addr, 2u);
  EXPECT_EQ(r, 0xFFFFFFF3u);
  EXPECT_EQ(r, r_called);
  EXPECT_TRUE(same_registers(c, called));
  EXPECT_EQ(c.pc, 0x80009990u);
}

TEST_F(RuntimeTableTest, StandInsDeclaredWithTheirBodyDeferToAFake) {
  Fake count(hle_count);
  count.returns(77);
  g_host_seen = 0;
  c.pc = 0x80009990;
  EXPECT_EQ(hle_count(&c, 5u), 77u);
  EXPECT_EQ(g_host_seen, 0u) << "the body does not run under a fake";
  ASSERT_EQ(count.count(), 1u);
  EXPECT_EQ(count.call(0).arg(0), 5u);
  EXPECT_EQ(count.call(0).lr, 0x80009990u);
}

TEST_F(RuntimeTableTest, VariadicCallsFlagFloatArguments) {
  Fake f(0x80001100);
  // The flag starts set so that the first call, which has no float, must clear it and not merely
  // leave it alone.
  set_cr_bit(&c, 6, true);
  call_variadic(&c, 0x80001100, 1u, 2u);
  EXPECT_FALSE(cr_bit(&c, 6));
  call_variadic(&c, 0x80001100, 1u, 2.0);
  EXPECT_TRUE(cr_bit(&c, 6));
  EXPECT_EQ(f.count(), 2u);
  EXPECT_EQ(f.call(1).farg(0), 2.0);
}

TEST_F(RuntimeTableTest, FakesRecordCallsAndRestoreTheEntry) {
  {
    Fake add(test_add);
    add.returns(99);
    c.r[3] = 1;
    // The fake's 99 is doubled by the real test_caller, giving 198.
    EXPECT_EQ(test_caller(&c, 7u), 198u);
    ASSERT_EQ(add.count(), 1u);
    EXPECT_EQ(add.call(0).arg(0), 7u);
    EXPECT_EQ(add.call(0).arg(1), 10u);
    // Inside a guest function pc is that function's address, and the typed call passes it on as
    // lr.
    EXPECT_EQ(add.call(0).lr, test_caller.addr) << "lr names the caller";
    Fake missing(0x80001200, [](Ctx* c) { c->r[3] = 5; });
    EXPECT_EQ(call<uint32_t>(&c, 0x80001200), 5u);
    // The order is kept across fakes, not by each one separately. The direct call to test_caller
    // is absent because that function is not faked.
    EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{test_add, 0x80001200}));
  }
  EXPECT_EQ(test_add(&c, 1u, 2u), 3u) << "the real entry is back";
  EXPECT_THROW(call(&c, 0x80001200), DispatchFailure) << "a fake at an empty address is gone";
}

TEST_F(RuntimeTableTest, DispatchOfAMissingAddressFailsWithTheMessage) {
  c.lr = 0x80004444;
  // Under the tests a miss throws instead of ending the process, so the message can be compared
  // whole.
  try {
    dispatch(&c, test_add + 8);
    FAIL() << "dispatch returned";
  } catch (const DispatchFailure& e) {
    EXPECT_STREQ(e.what(), "[dispatch] no function at 817E0008 (inside test_add) lr=80004444");
  }
  try {
    dispatch(&c, kBelowEvery);
    FAIL() << "dispatch returned";
  } catch (const DispatchFailure& e) {
    char expected[96];
    std::snprintf(expected, sizeof expected,
                  "[dispatch] no function at %08X (below every function) lr=80004444", kBelowEvery);
    EXPECT_STREQ(e.what(), expected);
  }
  try {
    // test_printf ends at 817E0060 and the next function registered here starts at 817E0080, so
    // 817E0064 falls in the gap.
    dispatch(&c, test_printf + 0x14);  // past the last byte of test_printf
    FAIL() << "dispatch returned";
  } catch (const DispatchFailure& e) {
    EXPECT_STREQ(e.what(),
                 "[dispatch] no function at 817E0064 (after test_printf, which ends at 817E0060) "
                 "lr=80004444");
  }
  EXPECT_THROW(dispatch(&c, test_add + 2), DispatchFailure);  // not word-aligned
  EXPECT_THROW(dispatch(&c, 0x00001000), DispatchFailure);    // outside MEM1
}

TEST(RuntimeTableDeathTest, DispatchOfAMissingAddressEndsWithStatus2) {
  EXPECT_EXIT(
      {
        set_dispatch_miss_hook(nullptr);
        Ctx c{};
        c.lr = 0x8000ABCD;
        dispatch(&c, test_caller + 0x10);
      },
      ::testing::ExitedWithCode(2),
      "\\[dispatch\\] no function at 817E0030 \\(inside test_caller\\) lr=8000ABCD");
}

// With the log in a file the user is told on standard error too, as a set-up failure is.
TEST(RuntimeTableDeathTest, DispatchOfAMissingAddressSaysItOnStandardErrorBesideTheLog) {
  // The anchors make this line all of standard error. It carries the program's name in place of
  // the [dispatch] tag.
  EXPECT_EXIT(
      {
        set_dispatch_miss_hook(nullptr);
        log_set_stream(std::tmpfile());
        Ctx c{};
        c.lr = 0x8000ABCD;
        dispatch(&c, test_caller + 0x10);
      },
      ::testing::ExitedWithCode(2),
      "^dunmarrow: no function at 817E0030 \\(inside test_caller\\) lr=8000ABCD: the game "
      "called a guest function that has no translation yet\n$");
}
}  // namespace

namespace {
TEST_F(RuntimeTableTest, FakesAtOneAddressStackInAnyOrder) {
  // Held by pointer so that the older fake can end first, which nested scopes would not allow.
  auto outer = std::make_unique<Fake>(test_add);
  outer->returns(1);
  auto inner = std::make_unique<Fake>(test_add);
  inner->returns(2);
  EXPECT_EQ(test_add(&c, 5u, 5u), 2u);
  outer.reset();  // the older one ends first: the newer still answers
  EXPECT_EQ(test_add(&c, 5u, 5u), 2u);
  // Had each fake simply put back the entry it found, this would reinstall the outer fake, which
  // is already gone.
  inner.reset();
  EXPECT_EQ(test_add(&c, 5u, 5u), 10u) << "the real entry is back";
}
}  // namespace
