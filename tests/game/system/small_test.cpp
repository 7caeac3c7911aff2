/*
 * Runs small guest functions directly on a register context: arguments go in from r3 (floats from
 * f1), the result comes back in r3, and records lie at fixed guest addresses. Functions they call
 * are replaced by fakes that record arguments and order, and BumpHeap serves allocations and can
 * refuse them from a chosen one on. Registers keep their values between calls, so a test sets
 * those it depends on before each call.
 */
#include "game/system/small.h"

#include <cstring>
#include <limits>
#include <vector>

#include "tests/game/system/bump_heap.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

void f_80006500(Ctx*);
void f_8004AA04(Ctx*);
void f_8007F9EC(Ctx*);
void f_8007FA10(Ctx*);
void f_8007FB54(Ctx*);
void f_8007FF2C(Ctx*);
void f_8007FF7C(Ctx*);
void f_8007FFCC(Ctx*);
void f_8007FFD0(Ctx*);
void f_80080040(Ctx*);
void f_800800C4(Ctx*);
void f_800A5818(Ctx*);
void f_800A9EC0(Ctx*);
void f_800AA0EC(Ctx*);
void f_800AA1CC(Ctx*);
void f_800AA1E0(Ctx*);

namespace {

class SmallTest : public GuestTest {
 protected:
  // Gives each argument register its own value, so a swapped or dropped one shows: r3 is 0x3007,
  // r10 is 0xA007, f1 is 0.5 and f8 is 4.0. Both halves of each float register are set.
  void fill_registers() {
    for (int i = 3; i <= 10; ++i) c.r[i] = 0x1000u * uint32_t(i) + 7;
    for (int i = 1; i <= 8; ++i) c.f[i][0] = c.f[i][1] = 0.5 * i;
  }
};

TEST_F(SmallTest, PathSeparatorsBecomeSlashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"a\\b\\c.tpl", "a/b/c.tpl"}, {"\\\\x\\", "//x/"}, {"plain/path", "plain/path"}};
  for (auto [in, out] : cases) {
    put_str(0x80330000, in);
    // For "plain/path" this is offset 11, one past the terminator at 10; a loop that ran on would
    // turn it into a slash.
    put_u8(0x80330000 + uint32_t(strlen(in)) + 1, '\\');  // past the terminator: untouched
    c.r[3] = 0x80330000;
    f_80006500(&c);
    EXPECT_EQ(get_str(0x80330000), out);
    EXPECT_EQ(R8(0x80330000 + uint32_t(strlen(in)) + 1), '\\');
  }
}

TEST_F(SmallTest, EmptyFunctionsAndDebugPrintChangeNothing) {
  for (HostFn fn : {&f_8004AA04, &f_8007FFCC, &f_8007FF2C}) {
    fill_registers();
    put_str(0x80330000, "format %d");
    c.r[3] = 0x80330000;
    // Copied after r3 is set, so any difference comes from the call itself.
    Ctx before = c;
    fn(&c);
    EXPECT_EQ(0, memcmp(before.r, c.r, sizeof c.r));
    EXPECT_EQ(0, memcmp(before.f, c.f, sizeof c.f));
    EXPECT_EQ(get_str(0x80330000), "format %d");
  }
}

TEST_F(SmallTest, DebugPrintAltForwardsEveryArgument) {
  Fake print(kDebugPrint);
  fill_registers();
  // In the PowerPC calling convention, condition bit 6 tells a variadic function that float
  // arguments are in registers; if it were lost on the way, the callee could miss them.
  set_cr_bit(&c, 6, true);
  f_8007FF7C(&c);
  ASSERT_EQ(print.count(), 1u);
  // Argument i lies in r(i + 3), so argument 0 is 0x3007 and argument 7 is 0xA007.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(print.call(0).arg(i), 0x1000u * uint32_t(i + 3) + 7);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(print.call(0).farg(i), 0.5 * (i + 1));
  EXPECT_TRUE(cr_bit(&c, 6));
}

TEST_F(SmallTest, CallbackRunAsksTheDispatchInModeOne) {
  Fake dispatch_fake(kResourceCallbackDispatch, [](Ctx* c) { c->r[3] = 0xB0; });
  c.r[3] = 0x80340000;
  c.r[4] = 12;
  c.r[5] = 33;
  c.r[6] = 44;
  // The fifth argument must be replaced, not passed on: the dispatch has to see mode 1 although r7
  // holds 9 here.
  c.r[7] = 9;
  f_8007F9EC(&c);
  ASSERT_EQ(dispatch_fake.count(), 1u);
  const FakeCall& k = dispatch_fake.call(0);
  EXPECT_EQ(k.arg(0), 0x80340000u);
  EXPECT_EQ(k.arg(1), 12u);
  EXPECT_EQ(k.arg(2), 33u);
  EXPECT_EQ(k.arg(3), 44u);
  EXPECT_EQ(k.arg(4), 1u);
  EXPECT_EQ(c.r[3], 0xB0u);
}

// A frame is read when one of four words names it: binding +8, binding +32, or +168 in either
// texture the binding points to. Otherwise the answer is a default that depends on the mode: 255
// in modes 1 and 2, 0 in mode 3. An accepted frame without a plane or without plane data gives 0,
// even in mode 1.
TEST_F(SmallTest, CallbackDispatchReadsThePlaneOfAnAcceptedFrame) {
  constexpr uint32_t kMesh = 0x80340000, kBind = 0x80340100, kMovie = 0x80340200,
                     kFrame = 0x80340400, kPlane = 0x80340600, kPixels = 0x80341000,
                     kTexA = 0x80340700, kTexB = 0x80340800;
  // Says which of the four words holds the frame in a case; with kNone no word matches it.
  enum Accept { kBind8, kBind32, kTexA168, kTexB168, kNone };
  struct Case {
    const char* what;
    uint32_t mesh;
    bool bind, movie;
    Accept accept;
    bool plane, base;
    uint32_t mode, expect;
  } cases[] = {
      {"null mesh", 0, true, true, kBind8, true, true, 1, 255},
      {"null mesh, mode 3", 0, true, true, kBind8, true, true, 3, 0},
      {"no binding", kMesh, false, true, kBind8, true, true, 1, 255},
      {"no movie", kMesh, true, false, kBind8, true, true, 2, 255},
      {"frame not shown", kMesh, true, true, kNone, true, true, 1, 255},
      {"frame not shown, mode 3", kMesh, true, true, kNone, true, true, 3, 0},
      {"binding +8", kMesh, true, true, kBind8, true, true, 1, 0x5A},
      {"binding +32", kMesh, true, true, kBind32, true, true, 3, 0x5A},
      {"texture a +168", kMesh, true, true, kTexA168, true, true, 1, 0x5A},
      {"texture b +168", kMesh, true, true, kTexB168, true, true, 1, 0x5A},
      {"no plane", kMesh, true, true, kBind8, false, true, 1, 0},
      {"no plane data", kMesh, true, true, kBind8, true, false, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Clears the words of the case before; a frame left in another slot would be accepted and hide
    // a failure. The range reaches past the pixels at 0x80341000.
    mem_fill(0x80340000, 0, 0x2000);
    put_u32(kMesh + kMeshBinding, k.bind ? kBind : 0);
    put_u32(kBind + kBindMovie, k.movie ? kMovie : 0);
    put_u32(kMovie + kMovieFrame, kFrame);
    // Both textures are reachable in every case, so a refusal comes from their +168 words and not
    // from a null texture.
    put_u32(kBind + 4, kTexA);
    put_u32(kBind + 28, kTexB);
    if (k.accept == kBind8) put_u32(kBind + 8, kFrame);
    if (k.accept == kBind32) put_u32(kBind + 32, kFrame);
    if (k.accept == kTexA168) put_u32(kTexA + 168, kFrame);
    if (k.accept == kTexB168) put_u32(kTexB + 168, kFrame);
    put_u32(kFrame + kFramePlane, k.plane ? kPlane : 0);
    put_u32(kPlane + kPlaneBase, k.base ? kPixels : 0);
    put_u32(kPlane + kPlanePitch, 64);
    // The byte is at 5 + 3 * 64 = 197. Swapping column and row would read 3 + 5 * 64 = 323, which
    // is zero, so the mix-up would show.
    put_u8(kPixels + 5 + 3 * 64, 0x5A);  // column 5, row 3
    c.r[3] = k.mesh;
    c.r[4] = 0;
    c.r[5] = 5;
    c.r[6] = 3;
    c.r[7] = k.mode;
    f_8007FA10(&c);
    EXPECT_EQ(c.r[3], k.expect);
  }
}

// The flag is stored as its low byte, sign-extended: 0xFF becomes 0xFFFFFFFF, 0x101 becomes 1 and
// 0x80 becomes 0xFFFFFF80. The store happens with or without a movie; the release call needs one.
TEST_F(SmallTest, MovieBindStoresTheFlagAndPassesTheFrameOn) {
  Fake release(kMovieTextureRelease);
  constexpr uint32_t kMesh = 0x80340000, kBind = 0x80340100, kRec = 0x80340200;
  put_u32(kMesh + kMeshBinding, kBind);
  struct Case {
    uint32_t flag, stored, movie;
  } cases[] = {{0xFF, 0xFFFFFFFFu, 0x80350000}, {0x101, 1, 0}, {0x80, 0xFFFFFF80u, 0x80350000}};
  size_t calls = 0;
  for (const Case& k : cases) {
    put_u32(kRec + 32, k.movie);
    c.r[3] = kMesh;
    c.r[4] = kRec;
    c.r[5] = 17;
    c.r[6] = k.flag;
    f_8007FB54(&c);
    EXPECT_EQ(R32(kBind + kBindMirror), k.stored);
    // With a null movie the flag was still stored, but no call may follow; the total after the
    // loop confirms that, as two of the three cases have a movie.
    if (k.movie == 0) continue;
    ASSERT_EQ(release.count(), ++calls);
    const FakeCall& r = release.call(calls - 1);
    // The binding's two texture slots are passed by address, not by the words they hold.
    EXPECT_EQ(r.arg(0), kBind + 4);
    EXPECT_EQ(r.arg(1), kBind + 28);
    EXPECT_EQ(r.arg(2), k.movie);
    EXPECT_EQ(r.arg(3), 17u);
  }
  EXPECT_EQ(release.count(), 2u);
}

TEST_F(SmallTest, ResourceRecordsAreMadeClearedWithFlagFive) {
  BumpHeap heap;
  f_8007FFD0(&c);
  uint32_t rec = c.r[3];
  ASSERT_NE(rec, 0u);
  EXPECT_EQ(heap.allocs[0].size, kResRecordSize);
  EXPECT_EQ(heap.allocs[0].category, 4u);
  std::vector<uint8_t> expect(kResRecordSize, 0);
  // Byte 3 is the low byte of a big-endian word, so the record starts with the word 5 and is zero
  // elsewhere.
  expect[3] = 5;
  EXPECT_EQ(get_bytes(rec, kResRecordSize), expect);
  // The allocation at index 0 has succeeded; from index 1 on they fail, and the function must
  // answer null rather than fill a record at address 0.
  heap.fail_from = 1;
  f_8007FFD0(&c);
  EXPECT_EQ(c.r[3], 0u);
}

// Three steps depend on separate conditions: a table leads to the detach, a mesh with a nonzero
// low flag byte to the destroy, and a block to the free. They run in that order, and the word at
// kResWord116 is cleared in all cases, even when nothing else is done.
TEST_F(SmallTest, ResourceReleaseDetachesDestroysAndFrees) {
  constexpr uint32_t kRec = 0x80340000;
  struct Case {
    uint32_t table, mesh, block, flag;
    std::vector<uint32_t> calls;
  } cases[] = {
      {0x80360000, 0x80370000, 0x80380000, 1, {kInstanceDetach, kMeshDestroy, BumpHeap::kMemFree}},
      {0x80360000, 0x80370000, 0, 0x100, {kInstanceDetach}},  // only the flag's low byte counts
      {0, 0x80370000, 0x80380000, 0, {BumpHeap::kMemFree}},
      {0, 0, 0, 1, {}},
  };
  for (const Case& k : cases) {
    Fake detach(kInstanceDetach), destroy(kMeshDestroy), mem_free(BumpHeap::kMemFree);
    // The order list outlives the fakes, so it is emptied before each case.
    fake_call_order().clear();
    put_u32(kRec + kResInstTable, k.table);
    put_u32(kRec + kResMesh, k.mesh);
    put_u32(kRec + kResBlock, k.block);
    put_u32(kRec + kResWord116, 0x1234);
    c.r[3] = kRec;
    c.r[4] = k.flag;
    f_80080040(&c);
    EXPECT_EQ(fake_call_order(), k.calls);
    EXPECT_EQ(R32(kRec + kResWord116), 0u);
    if (detach.count()) {
      EXPECT_EQ(detach.call(0).arg(0), kRec);
    }
    if (destroy.count()) {
      // The destroy gets the address of the mesh word inside the record, while the free below gets
      // the block itself.
      EXPECT_EQ(destroy.call(0).arg(0), kRec + kResMesh);
    }
    if (mem_free.count()) {
      EXPECT_EQ(mem_free.call(0).arg(0), k.block);
      EXPECT_EQ(mem_free.call(0).arg(1), 4u);
    }
  }
}

// The list has single links, so taking out node 1 means pointing node 0 at node 2, and taking out
// node 0 means changing the owner's first link. The three cases cover head, middle and tail.
TEST_F(SmallTest, UnlinkTakesTheObjectOutOfItsOwnersList) {
  constexpr uint32_t kOwner = 0x80340000;
  auto obj = [](int i) { return 0x80341000u + 0x100u * uint32_t(i); };
  auto build = [&] {  // owner -> 0 -> 1 -> 2
    put_u32(kOwner + kResFirstChild, obj(0));
    for (int i = 0; i < 3; ++i) {
      put_u32(obj(i) + kResOwner, kOwner);
      put_u32(obj(i) + kResNext, i < 2 ? obj(i + 1) : 0);
    }
  };
  auto chain = [&] {
    std::vector<uint32_t> out;
    for (uint32_t o = R32(kOwner + kResFirstChild); o != 0; o = R32(o + kResNext)) out.push_back(o);
    return out;
  };
  struct Case {
    int which;
    std::vector<int> left;
  } cases[] = {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}};
  for (const Case& k : cases) {
    // The list is rebuilt for each case because the unlink before it changed the links.
    build();
    c.r[3] = obj(k.which);
    f_800800C4(&c);
    std::vector<uint32_t> want;
    for (int i : k.left) want.push_back(obj(i));
    EXPECT_EQ(chain(), want);
    EXPECT_EQ(R32(obj(k.which) + kResOwner), 0u);
  }
  // Not in its owner's list: only the owner word is cleared.
  build();
  // Node 5 has an owner but is not in the list, so no link may change while its owner word still
  // goes to 0.
  put_u32(obj(5) + kResOwner, kOwner);
  c.r[3] = obj(5);
  f_800800C4(&c);
  EXPECT_EQ(chain(), (std::vector<uint32_t>{obj(0), obj(1), obj(2)}));
  EXPECT_EQ(R32(obj(5) + kResOwner), 0u);
  // Without an owner nothing happens.
  c.r[3] = obj(5);
  f_800800C4(&c);
  EXPECT_EQ(chain().size(), 3u);
}

TEST_F(SmallTest, JobStartWithThreeWordsBuildsDescriptorAndParameters) {
  std::vector<uint32_t> desc, params;
  // The words are copied inside the fake because they lie in the stack frame of the function under
  // test, which is gone once it returns. r3 points to the descriptor, r5 to the parameters, and r6
  // counts them.
  Fake start(kJobStartEx, [&](Ctx* c) {
    for (int i = 0; i < 6; ++i) desc.push_back(R32(c->r[3] + 4 * i));
    for (uint32_t i = 0; i < c->r[6]; ++i) params.push_back(R32(c->r[5] + 4 * i));
    c->r[3] = 0x802DB5E0;
  });
  uint32_t sp = c.r[1];
  c.r[3] = 0x10400965;
  c.r[4] = 0x8001B618;
  // The three floats travel as raw bits in integer registers and must arrive unchanged in the
  // parameter array.
  c.r[5] = f32_bits(1.0f);
  c.r[6] = f32_bits(-2.0f);
  c.r[7] = f32_bits(3.5f);
  f_800A5818(&c);
  ASSERT_EQ(start.count(), 1u);
  EXPECT_EQ(start.call(0).arg(1), 0x8001B618u);
  EXPECT_EQ(desc, (std::vector<uint32_t>{0, 0, 1, 0x10400965, 0, 0}));
  EXPECT_EQ(params, (std::vector<uint32_t>{f32_bits(1.0f), f32_bits(-2.0f), f32_bits(3.5f)}));
  // The guest stack grows downwards, so a local block lies below the stack pointer seen before the
  // call.
  EXPECT_LT(start.call(0).arg(0), sp);  // on the caller's stack
  EXPECT_EQ(c.r[3], 0x802DB5E0u);
  EXPECT_EQ(c.r[1], sp);
}

TEST_F(SmallTest, ZeroFillClearsExactlyTheRange) {
  mem_fill(0x80340000, 0xCC, 32);
  c.r[3] = 0x80340004;
  // Nine bytes from offset 4 clear offsets 4 to 12. Neither a start of 0 nor a whole number of
  // words, so a fill that rounds its length would touch the 0xCC at 13.
  c.r[4] = 9;
  f_800A9EC0(&c);
  std::vector<uint8_t> want(32, 0xCC);
  for (int i = 4; i < 13; ++i) want[i] = 0;
  EXPECT_EQ(get_bytes(0x80340000, 32), want);
}

TEST_F(SmallTest, WeldTableAllocationAndItsFailures) {
  BumpHeap heap;
  // The count is cut to 16 bits, leaving 300: keys take 300 * 4 = 1200 bytes and vectors 300 * 12
  // = 3600. Allocation 0 is the table itself.
  c.r[3] = 0x10000 + 300;  // 16 bits
  f_800AA0EC(&c);
  uint32_t t = c.r[3];
  ASSERT_NE(t, 0u);
  ASSERT_EQ(heap.allocs.size(), 3u);
  EXPECT_EQ(heap.allocs[1].size, 1200u);
  EXPECT_EQ(heap.allocs[2].size, 3600u);
  EXPECT_EQ(R32(t + kWeldKeys), heap.allocs[1].addr);
  EXPECT_EQ(R32(t + kWeldVectors), heap.allocs[2].addr);
  EXPECT_EQ(R16(t + kWeldCount), 0u);
  EXPECT_EQ(R16(t + kWeldCapacity), 300u);
  // Refuses the table, then the keys, then the vectors. Whatever was allocated before the refusal
  // must be given back, so no block is live after any of the three.
  for (int fail_at = 0; fail_at < 3; ++fail_at) {
    SCOPED_TRACE(fail_at);
    heap.allocs.clear();
    heap.frees.clear();
    heap.fail_from = fail_at;
    c.r[3] = 8;
    f_800AA0EC(&c);
    EXPECT_EQ(c.r[3], 0u);
    EXPECT_TRUE(heap.live().empty());
  }
}

TEST_F(SmallTest, WeldTableAddFindsEqualVectorsOrAppends) {
  // The fake has to do the copy as well as count it, since later searches compare against the
  // stored vectors.
  Fake flush(kMemcpyFlush, fake_memcpy_body);
  constexpr uint32_t kTable = 0x80340000, kKeys = 0x80341000, kVecs = 0x80342000, kIn = 0x80343000;
  put_words(kTable, {kKeys, kVecs, 0});
  auto add = [&](float x, float y, float z) {
    put_floats(kIn, {x, y, z});
    c.r[3] = kIn;
    c.r[4] = kTable;
    f_800AA1E0(&c);
    return c.r[3];
  };
  EXPECT_EQ(add(1.0f, 2.0f, 3.0f), 0u);
  // The key packs 11 bits of x, 11 of y and 10 of z, taken from the low exponent and high mantissa
  // bits. For (1, 2, 3) the parts are 0xF8000000, 0 and 0x10, so the key is 0xF8000010.
  EXPECT_EQ(R32(kKeys), ((0x3F800000u & 0x0FFE0000u) << 4) | ((0x40000000u & 0x0FFE0000u) >> 7) |
                            ((0x40400000u >> 18) & 0x3FFu));
  EXPECT_EQ(get_bytes(kVecs, 12), get_bytes(kIn, 12));
  EXPECT_EQ(add(4.0f, 5.0f, 6.0f), 1u);
  EXPECT_EQ(add(1.0f, 2.0f, 3.0f), 0u);        // found
  // This z differs from 3.0 in its lowest mantissa bit, which the key leaves out, so a key match
  // must be followed by a comparison of the floats.
  EXPECT_EQ(add(1.0f, 2.0f, 3.0000002f), 2u);  // same key, different value
  EXPECT_EQ(R32(kKeys + 8), R32(kKeys));
  // The sign bit is not part of the key, so -0 and +0 share one and the float comparison decides.
  EXPECT_EQ(add(-0.0f, 0.0f, 0.0f), 3u);
  EXPECT_EQ(add(0.0f, -0.0f, 0.0f), 3u);  // equal as floats, same key
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(add(nan, 0.0f, 0.0f), 4u);
  EXPECT_EQ(add(nan, 0.0f, 0.0f), 5u);  // NaN never equals itself
  EXPECT_EQ(R16(kTable + kWeldCount), 6u);
  // Six appends made six copies; the two finds made none.
  EXPECT_EQ(flush.count(), 6u);
  // The second copy stored (4, 5, 6) at index 1, which is 1 * 12 bytes into the vectors.
  EXPECT_EQ(flush.call(1).arg(0), kVecs + 12);
  EXPECT_EQ(flush.call(1).arg(2), 12u);
  c.r[3] = kTable;
  f_800AA1CC(&c);
  EXPECT_EQ(R16(kTable + kWeldCount), 0u);
  // This vector had index 1 before; after the clear it is appended again at 0, so old entries are
  // no longer searched.
  EXPECT_EQ(add(4.0f, 5.0f, 6.0f), 0u);
  c.r[3] = 0;
  f_800AA1CC(&c);  // a null table is left alone
}

}  // namespace
