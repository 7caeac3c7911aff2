// The language index and its test mode, the message screens' set-ups, the pause overlay's
// textures, the four-second tick count and the one-line routines of the widget tables.
#include "game/frontend/language_texts.h"

#include <functional>
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/flow/frontend_mode.h"
#include "game/frontend/pause_overlay.h"
#include "game/frontend/save_messages.h"
#include "game/frontend/save_states.h"
#include "game/frontend/widgets.h"
#include "game/system/debug_print.h"
#include "game/text/bitmap_text.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/boot_globals.h"
#include "sdk/sc/sc.h"
#include "tests/support/guest_test.h"

namespace {
using namespace frontend;
namespace pts = frontend::pause_texture_set;

// The index blocks of the two case tables, with the index each gives, in block order.
struct IndexCase {
  // Addresses of the two blocks that give the same index, one for language_index_get's table and
  // one for language_test_mode_step's. The tables hold these addresses, not the index itself.
  uint32_t get_block, test_block;
  int32_t index;
};
// Rows follow block address, 8 bytes apart, so the index column is not sorted. A row is reached
// through kOrder, never directly by language code.
constexpr IndexCase kIndexCases[] = {{0x80050ECC, 0x80050F84, 5}, {0x80050ED4, 0x80050F8C, 0},
                                     {0x80050EDC, 0x80050F94, 3}, {0x80050EE4, 0x80050F9C, 1},
                                     {0x80050EEC, 0x80050FA4, 4}, {0x80050EF4, 0x80050FAC, 2},
                                     {0x80050EFC, 0x80050FB4, 6}, {0x80050F04, 0x80050FBC, 7},
                                     {0x80050F0C, 0x80050FC4, 8}, {0x80050F14, 0x80050FCC, 9}};
// The test mode's name blocks by language index and the name each selects.
struct NameCase {
  // The block address is what the name table holds; name is the value debug_print must receive as
  // its first argument.
  uint32_t block, name;
};
constexpr NameCase kNameCases[] = {{0x80051018, kLanguageName0}, {0x80051030, kLanguageName1},
                                   {0x80051048, kLanguageName2}, {0x80051060, kLanguageName3},
                                   {0x80051078, kLanguageName4}, {0x80051090, kLanguageName5},
                                   {0x800510A8, kLanguageName6}, {0x800510C0, kLanguageName7},
                                   {0x800510D8, kLanguageName8}, {0x800510F0, kLanguageName9}};
// The game data's order of the blocks in the code-indexed tables: code n names block kOrder[n].
constexpr uint32_t kOrder[kLanguageCodes] = {1, 3, 5, 2, 4, 0, 6, 7, 8, 9};

// Fills the three tables that the routines under test read from guest memory and replaces their
// outside calls, so a test only has to choose a language code. The fakes are members, so their
// call counts start at zero in each test.
class LanguageTextsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t code = 0; code < kLanguageCodes; ++code) {
      // Composing the two arrays gives every code its own number as index: code 0 names block 1,
      // whose index is 0, and code 5 names block 0, whose index is 5. Changing kOrder or the row
      // order alone breaks that pairing.
      put_u32(kLanguageIndexCases + 4 * code, kIndexCases[kOrder[code]].get_block);
      put_u32(kLanguageTestIndexCases + 4 * code, kIndexCases[kOrder[code]].test_block);
    }
    // This table is indexed by language index rather than by code, so kOrder plays no part here.
    for (uint32_t i = 0; i < kLanguageCodes; ++i)
      put_u32(kLanguageNameCases + 4 * i, kNameCases[i].block);
  }
  // These stand in for the system's language query, the assertion handler and the debug output.
  // The faked assertion returns to its caller, which lets the tests see what happens after a
  // failed check.
  Fake language{sc::SCGetLanguage};
  Fake assert_fail{video::assert_fail};
  Fake print{sys::debug_print};
};

TEST_F(LanguageTextsTest, LanguageIndexFollowsTheDataTableForEveryCode) {
  for (uint32_t code = 0; code < kLanguageCodes; ++code) {
    language.returns(code);
    EXPECT_EQ(language_index_get(&c), kIndexCases[kOrder[code]].index) << "code " << code;
  }
  EXPECT_EQ(assert_fail.count(), 0u);
}

TEST_F(LanguageTextsTest, CodeAboveNineGivesIndexZeroAfterTheAssertion) {
  // 10 is the first value past the tables, 11 the next, and 0xFF a value far outside.
  for (uint32_t code : {10u, 11u, 0xFFu}) {
    language.returns(code);
    EXPECT_EQ(language_index_get(&c), 0) << "code " << code;
    // The fake keeps its calls across the loop, so the newest record belongs to the current code.
    const FakeCall& a = assert_fail.call(assert_fail.count() - 1);
    EXPECT_EQ(a.arg(0), 0u);
    EXPECT_EQ(a.arg(1), kBadLanguageText);
    EXPECT_EQ(a.arg(2), kLanguageSourceFile);
    EXPECT_EQ(a.arg(3), uint32_t(kBadLanguageLine));
  }
  EXPECT_EQ(assert_fail.count(), 3u);
}

// In both routines' tables, at the first code as at another.
TEST_F(LanguageTextsTest, TableWordOutsideTheBlocksIsCalled) {
  // A fake routine at a guest address that is in neither case table. A table word the routines do
  // not recognise must be treated as a function address, and the 77 it returns becomes the result.
  Fake other(0x80500000u);
  other.returns(77);
  for (bool test_mode : {false, true})
    for (uint32_t code : {0u, 2u}) {
      const uint32_t table = test_mode ? kLanguageTestIndexCases : kLanguageIndexCases;
      const uint32_t kept = R32(table + 4 * code);
      put_u32(table + 4 * code, other.addr());
      language.returns(code);
      // One fake serves all four passes, so the check is for one more call than before, not for a
      // fixed total.
      const size_t calls = other.count();
      EXPECT_EQ(test_mode ? language_test_mode_step(&c, 0.016f) : language_index_get(&c), 77)
          << test_mode << " code " << code;
      EXPECT_EQ(other.count(), calls + 1) << test_mode << " code " << code;
      // Puts the table word back so that the next pass differs from the set-up in one entry only.
      put_u32(table + 4 * code, kept);
    }
  // With an unknown block the test mode passes the called routine's result on and prints no name.
  EXPECT_EQ(print.count(), 0u);
}

TEST_F(LanguageTextsTest, TestModePrintsTheLanguageNameAndEnds) {
  // Two codes past the table are included. They fall back to index 0, so codes 10 and 11 print the
  // same name as code 0.
  for (uint32_t code = 0; code < kLanguageCodes + 2; ++code) {
    language.returns(code);
    EXPECT_EQ(language_test_mode_step(&c, 0.016f), 0);
    const int32_t index = code < kLanguageCodes ? kIndexCases[kOrder[code]].index : 0;
    // Each step prints exactly once, which is why the code also serves as the number of the print
    // call below.
    ASSERT_EQ(print.count(), code + 1);
    EXPECT_EQ(print.call(code).arg(0), kNameCases[index].name) << "code " << code;
  }
  EXPECT_EQ(assert_fail.count(), 2u) << "the codes 10 and 11 fail the check";
  EXPECT_EQ(assert_fail.call(0).arg(1), kBadLanguageText);
}

// ---- The message screens' set-ups ---------------------------------------------------------
struct SetupCase {
  // One row per screen, so the same checks run on both set-ups. textures is the address of two
  // consecutive words, names that of three entries kScreenNameStride apart (two textures, then the
  // font), and font and state are the words the set-up writes. font_once marks the set-up that
  // keeps a font it has already made.
  const char* name;
  std::function<void(Ctx*)> run;
  uint32_t textures, names, font, state;
  bool font_once;
};
const SetupCase kSetups[] = {
    {"load", [](Ctx* k) { load_screen_setup(k); }, kLoadScreenTextures, kLoadScreenNames,
     kLoadScreenFont, kLoadState, false},
    {"save", [](Ctx* k) { frontend_text_setup(k); }, kSaveScreenTextures, kSaveScreenNames,
     kSaveScreenFont, kSaveState, true},
};

class ScreenSetupTest : public GuestTest {};

TEST_F(ScreenSetupTest, LoadsBothTexturesAndMakesTheFont) {
  for (const SetupCase& s : kSetups) {
    Fake tex{widget_texture_load}, al{text::text_alloc}, idx{language_index_get};
    // Returns an address 0x100 past the block it was given, so the test can tell the font object
    // from the allocated block: 0x80560000 goes in and 0x80560100 must be stored.
    Fake fs{text::font_select, [](Ctx* k) { k->r[3] = k->r[3] + 0x100; }};
    al.returns(0x80560000);
    idx.returns(6);
    // The save set-up allocates only while this word is zero, so it has to be cleared before the
    // run.
    put_u32(s.font, 0);
    // A nonzero start value makes the reset to 0 visible.
    put_u32(s.state, 5);
    s.run(&c);
    ASSERT_EQ(tex.count(), 2u) << s.name;
    EXPECT_EQ(tex.call(0).arg(0), s.textures) << s.name;
    EXPECT_EQ(tex.call(0).arg(1), s.names) << s.name;
    EXPECT_EQ(tex.call(1).arg(0), s.textures + 4) << s.name;
    EXPECT_EQ(tex.call(1).arg(1), s.names + kScreenNameStride) << s.name;
    ASSERT_EQ(al.count(), 1u) << s.name;
    EXPECT_EQ(al.call(0).arg(0), kScreenFontSize);
    ASSERT_EQ(fs.count(), 1u) << s.name;
    EXPECT_EQ(fs.call(0).arg(0), 0x80560000u);
    EXPECT_EQ(fs.call(0).arg(1), s.names + 2 * kScreenNameStride) << s.name;
    EXPECT_EQ(fs.call(0).arg(2), 6u) << "the language index";
    EXPECT_EQ(R32(s.font), 0x80560100u) << "the font object font_select returns";
    EXPECT_EQ(R32(s.state), 0u) << s.name;
  }
}

TEST_F(ScreenSetupTest, NoBlockLeavesTheFontWordZeroWithoutSelecting) {
  for (const SetupCase& s : kSetups) {
    Fake tex{widget_texture_load}, al{text::text_alloc}, fs{text::font_select};
    // The allocation fails. The set-up must then skip font_select and still reset the state word.
    al.returns(0);
    put_u32(s.font, 0);
    put_u32(s.state, 5);
    s.run(&c);
    EXPECT_EQ(fs.count(), 0u) << s.name;
    EXPECT_EQ(R32(s.font), 0u) << s.name;
    EXPECT_EQ(R32(s.state), 0u) << s.name;
  }
}

TEST_F(ScreenSetupTest, OnlyTheSaveFontIsMadeOnce) {
  for (const SetupCase& s : kSetups) {
    Fake tex{widget_texture_load}, al{text::text_alloc}, idx{language_index_get};
    Fake fs{text::font_select, [](Ctx* k) { k->r[3] = k->r[3] + 0x100; }};
    uint32_t next = 0x80560000;
    // Each allocation gets a different address, 0x80560000 and then 0x80560010. After two runs the
    // stored font shows which one was kept: 0x80560100 is from the first, 0x80560110 from the
    // second.
    al.body([&](Ctx* k) { k->r[3] = next, next += 0x10; });
    put_u32(s.font, 0);
    s.run(&c);
    s.run(&c);
    EXPECT_EQ(tex.count(), 4u) << "the textures are loaded on every call";
    EXPECT_EQ(al.count(), s.font_once ? 1u : 2u) << s.name;
    EXPECT_EQ(R32(s.font), s.font_once ? 0x80560100u : 0x80560110u) << s.name;
  }
}

// ---- The pause overlay's textures ---------------------------------------------------------
TEST_F(LanguageTextsTest, PauseTexturesLoadInTheirOrderAndTheRestIsReset) {
  constexpr uint32_t kSet = 0x80570000;
  // Fills the set with a pattern that is neither zero nor a faked handle, so a word the loader
  // leaves untouched fails the checks below.
  for (uint32_t o = 0; o < pts::kSize; o += 4) put_u32(kSet + o, 0xAAAAAAAA);
  put_f32(kImgPauseOrigin, 12.5f);
  // The handle is built from the low byte of the name's address. The name offsets are distinct and
  // below 256, so every name gives a different handle, and a texture stored in the wrong slot is
  // noticed.
  Fake load(draw2d::texture_load, [](Ctx* k) { k->r[3] = 0x40 + (k->r[3] & 0xFF); });
  frontend_texture_load(&c, kSet);
  const uint32_t slots[] = {pts::kBackground, 0x14, 0x18, 0x1C, 0x20, 0x24, 0x28};
  // Byte offsets of the names from kPauseTextureNames. The gaps are uneven (31, 26, 26, 26, 24,
  // 24), so they cannot be computed from a stride.
  const uint32_t offsets[] = {0, 31, 57, 83, 109, 133, 157};
  ASSERT_EQ(load.count(), 7u);
  for (uint32_t k = 0; k < 7; ++k) {
    const uint32_t name = kPauseTextureNames + offsets[k];
    EXPECT_EQ(load.call(k).arg(0), name) << k;
    EXPECT_EQ(load.call(k).arg(1), 0u);
    EXPECT_EQ(load.call(k).arg(2), 0u);
    EXPECT_EQ(load.call(k).arg(3), 0u);
    EXPECT_EQ(R32(kSet + slots[k]), 0x40 + (name & 0xFF)) << "slot " << slots[k];
  }
  // These words of the set receive no texture and must be cleared.
  for (uint32_t o : {0x04u, 0x08u, 0x0Cu, 0x10u, 0x2Cu, 0x30u}) EXPECT_EQ(R32(kSet + o), 0u) << o;
  EXPECT_EQ(RF32(kSet + pts::kTime), 12.5f);
  EXPECT_EQ(R32(kSet + pts::kSize), 0u) << "nothing past the set";
}

// ---- The four-second tick count -----------------------------------------------------------
TEST_F(LanguageTextsTest, TimeoutIsFourSecondsOfTicksDividingFirst) {
  // The expected value is the bus clock divided by 4000, rounded down, times 4000: 162000003 gives
  // 40500 and then 162000000, while 3999 gives 0. Dividing first keeps the product within 32 bits
  // even for 0xFFFFFFFF, which gives 1073741 and then 4294964000.
  struct Case {
    uint32_t bus, ticks;
  } cases[] = {{243000000u, 243000000u},
               {162000003u, 162000000u},
               {0xFFFFFFFFu, 4294964000u},
               {3999u, 0u},
               {8000u, 8000u}};
  for (const Case& k : cases) {
    put_u32(boot::kBusClockWord, k.bus);
    frontend_timeout_set(&c);
    EXPECT_EQ(R32(flow::kFrameTickLimit), k.ticks) << k.bus;
  }
}

// ---- One-line routines --------------------------------------------------------------------
TEST_F(LanguageTextsTest, AnswerRoutinesSetR3) {
  struct Case {
    std::function<uint32_t(Ctx*)> run;
    uint32_t result;
  } cases[] = {
      {[](Ctx* k) { return frontend_return_false(k); }, 0},
      {[](Ctx* k) { return frontend_return_true_a(k); }, 1},
      {[](Ctx* k) { return frontend_return_true_b(k); }, 1},
      {[](Ctx* k) { return frontend_return_true_c(k); }, 1},
      {[](Ctx* k) { return frontend_return_true_d(k); }, 1},
      {[](Ctx* k) { return frontend_stub_true(k); }, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A start value that is neither 0 nor 1, so an answer left over in r3 cannot pass.
    c.r[3] = 0x12345678;
    EXPECT_EQ(cases[i].run(&c), cases[i].result) << i;
  }
}

TEST_F(LanguageTextsTest, HighlightSettersStoreTheLowByteOfR4) {
  constexpr uint32_t kObj = 0x80580000;
  struct Case {
    std::function<void(Ctx*, uint32_t, uint32_t)> run;
    uint32_t byte;
  } cases[] = {
      {[](Ctx* k, uint32_t o, uint32_t f) { widget_set_flag33_a(k, o, f); }, 0x21},
      {[](Ctx* k, uint32_t o, uint32_t f) { widget_set_flag33_b(k, o, f); }, 0x21},
      {[](Ctx* k, uint32_t o, uint32_t f) { widget_set_flag33_c(k, o, f); }, 0x21},
      {[](Ctx* k, uint32_t o, uint32_t f) { widget_set_flag72(k, o, f); }, 0x48},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The filled range covers both flag offsets, 0x21 and 0x48, and their neighbours, so a store
    // wider than one byte shows up.
    for (uint32_t o = 0; o < 0x50; ++o) put_u8(kObj + o, 0x5A);
    // Only the low byte counts: 0x1201 stores 0x01, and 0x100 further down stores 0 although the
    // whole word is nonzero.
    cases[i].run(&c, kObj, 0x1201);
    for (uint32_t o = 0; o < 0x50; ++o)
      EXPECT_EQ(R8(kObj + o), o == cases[i].byte ? 0x01 : 0x5A) << i << " +" << o;
    cases[i].run(&c, kObj, 0x100);
    EXPECT_EQ(R8(kObj + cases[i].byte), 0u) << i;
  }
}

TEST_F(LanguageTextsTest, EmptyRoutinesLeaveRegistersAndMemory) {
  const std::function<void(Ctx*)> nops[] = {
      [](Ctx* k) { frontend_nop_a(k); }, [](Ctx* k) { frontend_nop_b(k); },
      [](Ctx* k) { frontend_nop_c(k); }, [](Ctx* k) { frontend_nop_d(k); },
      [](Ctx* k) { frontend_nop_e(k); }, [](Ctx* k) { frontend_nop_f(k); }};
  for (size_t i = 0; i < std::size(nops); ++i) {
    // r3 to r10 carry the integer arguments in the PowerPC calling convention. Each gets its own
    // value, so a change to or a swap between them is seen.
    for (int r = 3; r <= 10; ++r) c.r[r] = 0x80590000u + uint32_t(r);
    // The marker lies at the address held in r3, where a write through the first argument would
    // land.
    put_u32(0x80590003u, 0x11111111);
    nops[i](&c);
    for (int r = 3; r <= 10; ++r) EXPECT_EQ(c.r[r], 0x80590000u + uint32_t(r)) << i;
    EXPECT_EQ(R32(0x80590003u), 0x11111111u) << i;
  }
}
}  // namespace
