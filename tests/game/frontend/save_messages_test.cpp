/*
 * Runs the load and save message screens, the black backdrop, the timed wait and the two test
 * modes that step through the screens. A screen draw looks up its state in a table of block
 * addresses, and the block decides which message, option lines and icons appear; the tests plant
 * table entries and constants, then read what the text and quad fakes recorded. Both screens go
 * through the same tests by way of the Screen descriptions, which hold their addresses and
 * differences. The backdrop is checked on the logged GX calls and vertex writes, the wait on the
 * clock, and the test modes on the order of faked calls and the state word they advance.
 */
#include "game/frontend/save_messages.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/flow/view_setup.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/save_states.h"
#include "game/frontend/widgets.h"
#include "game/text/bitmap_text.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "runtime/boot_globals.h"
#include "runtime/clock.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "tests/support/guest_test.h"
#include "tests/support/gx_log.h"

namespace {
using namespace frontend;
namespace ftr = frontend_text_record;
namespace ctl = video::controller_record;

constexpr uint32_t kTexts = 0x80500000;  // the message strings, 0x100 apart
// Only handed through to the text fakes, which never read a font there; the save screen gets this
// address plus 8 so that the two can't be mixed up.
constexpr uint32_t kFont = 0x80560000;

// The text of word +n of the text record: "t<n>" at its own address.
uint32_t text_at(uint32_t offset) { return kTexts + 0x10 * offset; }

// The two draw routines side by side with their data.
struct Screen {
  const char* name;
  // Lambdas without captures convert to this plain function pointer, so both screens can be called
  // alike from a loop.
  void (*draw)(Ctx*);
  // Guest addresses of the state word and of the block table, followed by the number of entries in
  // that table. States from count upward must not be looked up.
  uint32_t state, table, count;
  const MessageScreen* data;
  // The number expected in place of %d in the count message.
  int32_t number;
  // Whether the draw calls wait_seconds before anything else.
  bool waits;
  // The blocks with the words of M, O1, O2 (0: absent; kCountFormat: the formatted count).
  struct Block {
    uint32_t addr, m, o1, o2;
  };
  // The words are offsets into the text record, not addresses, which is why 0 can mark an absent
  // line.
  std::vector<Block> blocks;
};
const Screen kLoad{
    "load",
    [](Ctx* c) { load_screen_draw(c); },
    kLoadState,
    kLoadMessageBlocks,
    kLoadMessageCount,
    &kLoadMessageScreen,
    kLoadCountNumber,
    true,
    {{kLoadMessageNone, 0, 0, 0},
     {kLoadMessageNoneB, 0, 0, 0},
     {kLoadMessageFailure, ftr::kUnusableFileText, ftr::kDeleteOption, ftr::kSkipSavingOption},
     {kLoadMessageDeleted, ftr::kDeletedText, ftr::kContinueOption, 0},
     {kLoadMessageNoBlocks, ftr::kCountFormat, ftr::kPlayWithoutSavingOption, ftr::kRestartOption},
     {kLoadMessageNoEntries, ftr::kNoEntriesText, ftr::kPlayWithoutSavingOption,
      ftr::kRestartOption},
     {kLoadMessageCreatePrompt, ftr::kCreatePromptText, ftr::kYesOption, ftr::kNoOption},
     {kLoadMessageConfirm, ftr::kConfirmNoSaveText, ftr::kYesOption, ftr::kNoOption},
     {kLoadMessageCreating, ftr::kCreatingText, 0, 0}}};
// Has the load screen's rows with its own block addresses, and one more for a write fault. It
// draws without waiting.
const Screen kSave{
    "save",
    [](Ctx* c) { save_screen_draw(c); },
    kSaveState,
    kSaveMessageBlocks,
    kSaveMessageCount,
    &kSaveMessageScreen,
    kSaveCountNumber,
    false,
    {{kSaveMessageNone, 0, 0, 0},
     {kSaveMessageNoneB, 0, 0, 0},
     {kSaveMessageFailure, ftr::kUnusableFileText, ftr::kDeleteOption, ftr::kSkipSavingOption},
     {kSaveMessageDeleted, ftr::kDeletedText, ftr::kContinueOption, 0},
     {kSaveMessageNoBlocks, ftr::kCountFormat, ftr::kPlayWithoutSavingOption, ftr::kRestartOption},
     {kSaveMessageNoEntries, ftr::kNoEntriesText, ftr::kPlayWithoutSavingOption,
      ftr::kRestartOption},
     {kSaveMessageCreatePrompt, ftr::kCreatePromptText, ftr::kYesOption, ftr::kNoOption},
     {kSaveMessageConfirm, ftr::kConfirmNoSaveText, ftr::kYesOption, ftr::kNoOption},
     {kSaveMessageCreating, ftr::kCreatingText, 0, 0},
     {kSaveMessageWriteFault, ftr::kWriteFaultText, ftr::kPlayWithoutSavingOption,
      ftr::kRestartOption}}};
// Load first, then save. Tests that pair a screen with a local array of blocks or constants by
// index rely on this order.
const Screen* const kScreens[] = {&kLoad, &kSave};

// Distinct constants per role; the two screens get different ones.
struct Consts {
  // z is more than a depth: the tests also expect it as the last float of a text draw and as the
  // width of an absent second option. b scales a line's height to the icon's size, and a is the
  // share of a width or height used for centring.
  float z, message_scale, x, message_y, option_scale, y1, y2, b, a, opacity;
};
// These values are exact in binary, so the products and sums in the expected results can be
// compared for equality without a tolerance.
const Consts kLoadConsts{0.0f, 1.5f, 320.0f, 100.0f, 0.75f, 300.0f, 350.0f, 1.25f, 0.5f, 1.0f};
const Consts kSaveConsts{0.0f, 1.25f, 300.0f, 90.0f, 0.5f, 280.0f, 330.0f, 1.5f, 0.25f, 0.875f};

// One recorded text_draw call.
struct Drawn {
  std::string text;
  // The colour's four byte arguments are packed into one word, red in the top byte, so opaque
  // white reads 0xFFFFFFFF.
  uint32_t cx, cy, rgba;
  double x, y, z, sx, sy, adv;
  uint32_t arg9_word;  // the word the ninth argument addresses
  // Compares member by member, the doubles exactly, which lets a whole list of draws be checked in
  // one expectation.
  bool operator==(const Drawn&) const = default;
};

// Holds a text record with recognisable strings, the constants of both screens, and fakes that
// record text, measurements and icons. The recorded lists grow over a whole test, so a loop has to
// clear them or compare counts before and after.
class SaveMessagesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Each string spells the offset of its own record word: the word at 156 leads to "t156". A
    // drawn text thus tells which word it was taken from.
    for (uint32_t off = 124; off <= 204; off += 4) {
      put_u32(kFrontendTextRecord + off, text_at(off));
      put_str(text_at(off), "t" + std::to_string(off));
    }
    // Replaces the numbered string of this word, so that the formatted number becomes visible in
    // the text.
    put_str(text_at(ftr::kCountFormat), "need %d");
    consts(*kLoad.data, kLoadConsts);
    consts(*kSave.data, kSaveConsts);
    put_f32(kImgBackdropRight, 640.0f);
    put_f32(kImgBackdropBottom, 480.0f);
    put_f32(kImgLoadWait, 0.25f);
    put_u32(kLoadScreenFont, kFont);
    put_u32(kSaveScreenFont, kFont + 8);
    // Different texture numbers for each icon and screen, so an icon drawn with its neighbour's
    // texture is noticed.
    put_words(kLoadScreenTextures, {31, 32});
    put_words(kSaveScreenTextures, {41, 42});
  }
  static void consts(const MessageScreen& s, const Consts& k) {
    put_f32(s.z, k.z);
    put_f32(s.message_scale, k.message_scale);
    put_f32(s.centre_x, k.x);
    put_f32(s.message_y, k.message_y);
    put_f32(s.option_scale, k.option_scale);
    put_f32(s.option1_y, k.y1);
    put_f32(s.option2_y, k.y2);
    put_f32(s.icon_size, k.b);
    put_f32(s.icon_centring, k.a);
    put_f32(s.icon_opacity, k.opacity);
  }
  // Sets the state to name `block` through table entry `state`.
  void select(const Screen& s, uint32_t state, uint32_t block) {
    // Overwrites the table entry, so a test can reach any block from any state below the table's
    // count. What the table holds by itself is not checked through this.
    put_u32(s.table + 4 * state, block);
    put_u32(s.state, state);
  }
  std::vector<Drawn> drawn() const {
    std::vector<Drawn> v;
    for (size_t i = 0; i < draws.size(); ++i) v.push_back(draws[i]);
    return v;
  }

  std::vector<Drawn> draws;
  std::vector<std::string> layouts;
  Fake wait{wait_seconds};
  Fake backdrop{black_quad_draw};
  // r4 is the output buffer and r5 the source. The "L:" prefix marks laid-out text, so a draw that
  // takes the raw message instead of the layout's output has a different string.
  Fake layout{text::text_layout, [this](Ctx* k) {
                layouts.push_back(get_str(k->r[5]));
                put_str(k->r[4], "L:" + get_str(k->r[5]));
              }};
  // Eight integer arguments fit in r3 to r10, so the ninth is on the stack at sp + 8. It is a
  // pointer, hence the double read: the inner one fetches the address, the outer one the word
  // there. That word has to be read during the call, while the caller's frame is still live.
  Fake draw{text::text_draw, [this](Ctx* k) {
              const uint32_t sp = k->r[1];
              draws.push_back({get_str(k->r[4]), k->r[5], k->r[6],
                               k->r[7] << 24 | k->r[8] << 16 | k->r[9] << 8 | k->r[10], k->f[1][0],
                               k->f[2][0], k->f[3][0], k->f[4][0], k->f[5][0], k->f[6][0],
                               R32(R32(sp + 8))});
            }};
  // Heights: 10 per character of the string at the given scale; widths: 8 per character.
  Fake metrics{text::text_char_metrics, [](Ctx* k) {
                 ret_f1(k, float(get_str(k->r[4]).size()) * 10.0f * float(k->f[1][0]));
               }};
  Fake measure{text::text_measure, [](Ctx* k) {
                 ret_f1(k, float(get_str(k->r[4]).size()) * 8.0f * float(k->f[1][0]));
               }};
  Fake quad{widget_quad_draw};
};

// ---- The case tables --------------------------------------------------------------------------
TEST_F(SaveMessagesTest, EachBlockShowsItsMessageAndOptionLines) {
  for (const Screen* s : kScreens) {
    for (const Screen::Block& b : s->blocks) {
      const std::string what = std::string(s->name) + " block " + std::to_string(b.addr);
      draws.clear();
      layouts.clear();
      const size_t quads = quad.count();
      // Using the last entry of the table also shows that state count - 1 is still accepted.
      select(*s, s->count - 1, b.addr);
      s->draw(&c);
      std::vector<std::string> want_texts;
      if (b.m != 0) {
        // Only the count message goes through formatting, so its expected text is built from the
        // screen's number; the others appear as stored.
        const std::string m = b.m == ftr::kCountFormat ? "need " + std::to_string(s->number)
                                                       : "t" + std::to_string(b.m);
        EXPECT_EQ(layouts, std::vector<std::string>{m}) << what;
        want_texts.push_back("L:" + m);
      } else {
        EXPECT_TRUE(layouts.empty()) << what;
      }
      for (uint32_t o : {b.o1, b.o2})
        if (o != 0) want_texts.push_back("t" + std::to_string(o));
      std::vector<std::string> got;
      for (const Drawn& d : draws) got.push_back(d.text);
      EXPECT_EQ(got, want_texts) << what;
      // Each option line brings one icon and a message none, so the number of quads equals the
      // number of options present.
      EXPECT_EQ(quad.count() - quads, size_t(b.o1 != 0) + size_t(b.o2 != 0)) << what;
    }
  }
}

TEST_F(SaveMessagesTest, AnAbsentCountFormatLeavesTheMessageOutButKeepsTheOptionLines) {
  // A null word in the text record means the line is absent. It must be noticed before the
  // formatting, which would otherwise read its format from address 0.
  put_u32(kFrontendTextRecord + ftr::kCountFormat, 0);
  const uint32_t blocks[] = {kLoadMessageNoBlocks, kSaveMessageNoBlocks};
  for (int i = 0; i < 2; ++i) {
    const Screen& s = *kScreens[i];
    draws.clear();
    layouts.clear();
    select(s, 4, blocks[i]);
    s.draw(&c);
    EXPECT_TRUE(layouts.empty()) << s.name;
    std::vector<std::string> got;
    for (const Drawn& d : draws) got.push_back(d.text);
    // Offsets 156 and 160 are the two options of this block, still drawn in their usual order.
    EXPECT_EQ(got, (std::vector<std::string>{"t156", "t160"})) << s.name;
  }
}

TEST_F(SaveMessagesTest, StatesPastTheTableShowTheBackdropOnly) {
  for (const Screen* s : kScreens) {
    // The last two values are negative when read as signed. A signed comparison with the count
    // would let them through and index the table far outside.
    for (uint32_t state : {s->count, s->count + 1, 1u << 31, 0xFFFFFFFFu}) {
      draws.clear();
      put_u32(s->state, state);
      const size_t backdrops = backdrop.count();
      s->draw(&c);
      EXPECT_TRUE(draws.empty()) << s->name << " " << state;
      EXPECT_EQ(layout.count(), 0u) << s->name << " " << state;
      EXPECT_EQ(backdrop.count(), backdrops + 1) << s->name << " " << state;
    }
  }
}

TEST_F(SaveMessagesTest, ATableWordNamingNoBlockIsCalledAndEndsTheDraw) {
  constexpr uint32_t kElsewhere = 0x80590000;
  for (const Screen* s : kScreens) {
    // A fake at an address that belongs to no block shows that the table word is really called as
    // a routine.
    Fake elsewhere{kElsewhere};
    select(*s, 0, kElsewhere);
    const size_t backdrops = backdrop.count(), waits = wait.count();
    s->draw(&c);
    EXPECT_EQ(elsewhere.count(), 1u) << s->name;
    // The backdrop belongs to the known blocks, so a foreign routine replaces it along with the
    // text. The load screen's wait comes before the lookup and therefore still happens.
    EXPECT_EQ(backdrop.count(), backdrops) << s->name;
    EXPECT_EQ(wait.count() - waits, s->waits ? 1u : 0u) << s->name;
    EXPECT_TRUE(draws.empty()) << s->name;
  }
}

TEST_F(SaveMessagesTest, LoadScreenWaitsFirstAndTheSaveScreenDrawsTheDefaultBackdrop) {
  // The load screen: the wait, then its backdrop inline; the save screen: no wait, the default
  // backdrop routine (whose body draws the same rectangle).
  put_f32(kImgLoadZ, 2.0f);
  // This block has a message and no options, which keeps the expected call order free of measuring
  // and icon calls.
  select(kLoad, 0, kLoadMessageCreating);
  fake_call_order().clear();
  load_screen_draw(&c);
  ASSERT_EQ(wait.count(), 1u);
  EXPECT_EQ(wait.call(0).farg(0), 0.25);
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{wait_seconds, black_quad_draw,
                                                      text::text_layout, text::text_draw}));
  ASSERT_EQ(backdrop.count(), 1u);
  // The left and top edges both come from kImgLoadZ, which is why 2.0 appears twice. The save
  // screen's backdrop reads the same words, so one list serves both.
  const double want[4] = {2.0, 2.0, 640.0, 480.0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(backdrop.call(0).farg(i), want[i]) << i;

  select(kSave, 0, kSaveMessageCreating);
  fake_call_order().clear();
  save_screen_draw(&c);
  // The total stays at 1 from the load screen's draw, so the save screen added no wait.
  EXPECT_EQ(wait.count(), 1u);
  ASSERT_EQ(backdrop.count(), 2u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(backdrop.call(1).farg(i), want[i]) << i;
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{black_quad_draw, text::text_layout, text::text_draw}));
  // The guest stack pointer must be back at its starting value, or the frames of later calls would
  // creep downward.
  EXPECT_EQ(c.r[1], kTestStackTop);
}

// ---- Layout and icons -------------------------------------------------------------------------
TEST_F(SaveMessagesTest, MessageAndOptionLinesAreDrawnWithTheScreensConstants) {
  const Consts* ks[] = {&kLoadConsts, &kSaveConsts};
  const uint32_t blocks[] = {kLoadMessageFailure, kSaveMessageFailure};
  for (int i = 0; i < 2; ++i) {
    const Screen& s = *kScreens[i];
    const Consts& k = *ks[i];
    draws.clear();
    // The failure block has a message and two options, so one draw covers both kinds of line.
    select(s, 2, blocks[i]);
    const size_t layouts_before = layout.count();
    s.draw(&c);
    ASSERT_EQ(layout.count(), layouts_before + 1) << s.name;
    const FakeCall& l = layout.calls().back();
    // Argument 1, the output buffer, is not compared because its address is the routine's own
    // choice.
    EXPECT_EQ(l.arg(0), R32(s.data->font)) << s.name;
    EXPECT_EQ(l.arg(2), text_at(ftr::kUnusableFileText)) << s.name;
    EXPECT_EQ(int32_t(l.arg(3)), -1) << s.name;
    EXPECT_EQ(int32_t(l.arg(4)), 500) << s.name;
    EXPECT_EQ(l.farg(0), k.message_scale) << s.name;
    EXPECT_EQ(l.farg(1), k.z) << s.name;
    // An option line is moved right by its own height. On the load screen that is 4 * 10 * 0.75 =
    // 30, so it is drawn at 320 + 30 = 350; on the save screen 4 * 10 * 0.5 = 20 gives 320.
    const double h1 = double(float(4 * 10) * k.option_scale);  // "t204"
    const double h2 = double(float(4 * 10) * k.option_scale);  // "t196"
    const std::vector<Drawn> want = {
        {"L:t136", 1, 0, 0xFFFFFFFFu, k.x, k.message_y, k.z, k.message_scale, k.message_scale, k.z,
         0},
        {"t204", 1, 1, 0xFFFFFFFFu, double(float(k.x + float(h1))), k.y1, k.z, k.option_scale,
         k.option_scale, k.z, 0},
        {"t196", 1, 1, 0xFFFFFFFFu, double(float(k.x + float(h2))), k.y2, k.z, k.option_scale,
         k.option_scale, k.z, 0},
    };
    EXPECT_EQ(drawn(), want) << s.name;
    EXPECT_EQ(c.r[1], kTestStackTop) << s.name;
  }
}

TEST_F(SaveMessagesTest, IconsSitLeftOfTheWidestLineRoundedToTheNearestEven) {
  // X = 100, A = 0.5, B = 1: G = H; right = X + H/2 - N/2 - H/2 = X - N/2; left = right - H;
  // top = Y - H/2; bottom = top + H. Widths and heights come from the fakes below.
  struct Case {
    // Both icons use the wider of the two widths, so they line up in a column when the line
    // heights are equal. In the first case N is 60: right = 100 - 30 = 70 and left = 70 - 10 = 60
    // for each.
    const char* what;
    const char *o1, *o2;   // option texts (nullptr: absent)
    float w1, w2, h1, h2;  // measured width and height of each line
    float z;
    int32_t want1[4], want2[4];  // left, top, right, bottom of each icon
  } cases[] = {
      {"O1 wider",
       "a",
       "b",
       60.0f,
       20.0f,
       10.0f,
       10.0f,
       0.0f,
       {60, 195, 70, 205},
       {60, 245, 70, 255}},
      // right = 100 + 5.5 - 10.5 - 5.5 = 89.5 -> 90, left 78.5 -> 78, top 200 - 5.5 = 194.5 ->
      // 194, bottom 205.5 -> 206: ties go to the even neighbour.
      {"ties to even",
       "a",
       "b",
       21.0f,
       3.0f,
       11.0f,
       11.0f,
       0.0f,
       {78, 194, 90, 206},
       {78, 244, 90, 256}},
      {"O2 wider, own heights",
       "a",
       "b",
       20.0f,
       40.0f,
       10.0f,
       30.0f,
       0.0f,
       {70, 195, 80, 205},
       {50, 235, 80, 265}},
      // O2 absent: N = max(O1, Z).
      {"absent O2, Z larger",
       "a",
       nullptr,
       20.0f,
       0.0f,
       10.0f,
       0.0f,
       50.0f,
       {65, 195, 75, 205},
       {}},
      {"absent O2, O1 larger",
       "a",
       nullptr,
       60.0f,
       0.0f,
       10.0f,
       0.0f,
       50.0f,
       {60, 195, 70, 205},
       {}},
  };
  Consts k = kSaveConsts;
  k.x = 100.0f;
  k.a = 0.5f;
  k.b = 1.0f;
  k.y1 = 200.0f;
  k.y2 = 250.0f;
  // With a scale of 1 and the fakes below ignoring the scale, the numbers in the cases are used as
  // they stand.
  k.option_scale = 1.0f;
  k.opacity = 0.625f;
  constexpr uint32_t kO1 = 0x80580000, kO2 = 0x80580100;
  for (const Case& t : cases) {
    // Set for each case because an absent second option counts as a line of width z. With z = 50
    // against a first line of 20, N is 50 and right = 100 - 25 = 75.
    k.z = t.z;
    consts(kSaveMessageScreen, k);
    put_str(kO1, t.o1);
    if (t.o2) put_str(kO2, t.o2);
    put_u32(kFrontendTextRecord + ftr::kDeleteOption, kO1);
    put_u32(kFrontendTextRecord + ftr::kSkipSavingOption, t.o2 ? kO2 : 0);
    // Without a message only the option lines reach the fakes and the counts.
    put_u32(kFrontendTextRecord + ftr::kUnusableFileText, 0);
    // The string's address in r4 tells which line is being measured, so each line can have a size
    // unrelated to its text.
    metrics.body([&](Ctx* x) { ret_f1(x, x->r[4] == kO1 ? t.h1 : t.h2); });
    measure.body([&](Ctx* x) { ret_f1(x, x->r[4] == kO1 ? t.w1 : t.w2); });
    select(kSave, 1, kSaveMessageFailure);
    const size_t before = quad.count(), measures = measure.count();
    save_screen_draw(&c);
    const size_t icons = t.o2 ? 2 : 1;
    ASSERT_EQ(quad.count() - before, icons) << t.what;
    // Each icon measures the widths of all present lines again: two options take 2 * 2 = 4 calls,
    // a single one takes 1.
    EXPECT_EQ(measure.count() - measures, icons * (t.o2 ? 2 : 1)) << t.what;
    for (size_t i = 0; i < icons; ++i) {
      const FakeCall& q = quad.call(before + i);
      const int32_t* want = i == 0 ? t.want1 : t.want2;
      EXPECT_EQ(q.arg(0), i == 0 ? 41u : 42u) << t.what;
      EXPECT_EQ(int32_t(q.arg(1)), want[0]) << t.what << " left " << i;
      EXPECT_EQ(int32_t(q.arg(2)), want[1]) << t.what << " top " << i;
      EXPECT_EQ(int32_t(q.arg(3)), want[2]) << t.what << " right " << i;
      EXPECT_EQ(int32_t(q.arg(4)), want[3]) << t.what << " bottom " << i;
      EXPECT_EQ(q.farg(0), 0.625) << t.what;
    }
  }
}

TEST_F(SaveMessagesTest, IconEdgesAreRoundedInSinglePrecisionStepByStep) {
  // right = ((X + H*A) - N*A) - G*A and top = Y - G*A, with G = B*H, each product and each sum
  // rounded to single on its own. Near 2^23 a single holds whole numbers only, so a sum of
  // another grouping, or a product left in double (5 x 0.1f is a little over 0.5), lands on
  // another whole number.
  struct Case {
    const char* what;
    float x, a, b, h, n, y;
    int32_t want[4];  // left, top, right, bottom
  } cases[] = {
      // H*A = 2.5: X + 2.5 = 8388610.5 ties to 8388610 (the double 2.50000004 gives 8388611);
      // - N*A 0.6 -> 8388609, - G*A 1.25 -> 8388608; left 8388595.5 -> 8388596.
      {"sums in order", 8388608.0f, 0.1f, 0.5f, 25.0f, 6.0f, 3.3f, {8388596, 2, 8388608, 15}},
      // H*A = N*A = G*A = 0.5 (0.50000001 in double): 8388623.5 -> 8388624, 8388623.5 ->
      // 8388624, 8388623.5 -> 8388624; top 8388609.5 -> 8388610, each a tie to even.
      {"products rounded",
       8388623.0f,
       0.2f,
       1.0f,
       2.5f,
       2.5f,
       8388610.0f,
       {8388622, 8388610, 8388624, 8388612}},
  };
  constexpr uint32_t kO1 = 0x80580000;
  put_str(kO1, "x");
  put_u32(kFrontendTextRecord + ftr::kContinueOption, kO1);
  put_u32(kFrontendTextRecord + ftr::kDeletedText, 0);
  // In the second case G is 2.5, so left = 8388624 - 2.5 = 8388621.5, which ties to 8388622, and
  // bottom = 8388610 + 2.5 = 8388612.5, which ties to 8388612. In the first, top is 3.3 - 1.25 =
  // 2.05 and bottom 14.55, giving 2 and 15.
  for (const Case& t : cases) {
    Consts k = kLoadConsts;
    k.x = t.x;
    k.a = t.a;
    k.b = t.b;
    k.y1 = t.y;
    consts(kLoadMessageScreen, k);
    metrics.body([&](Ctx* x) { ret_f1(x, t.h); });
    measure.body([&](Ctx* x) { ret_f1(x, t.n); });
    // The deleted block has one option, so there is one icon. The load screen's z is 0, so the
    // absent second line can't widen N.
    select(kLoad, 3, kLoadMessageDeleted);
    const size_t before = quad.count();
    load_screen_draw(&c);
    ASSERT_EQ(quad.count() - before, 1u) << t.what;
    const FakeCall& q = quad.call(before);
    for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(int32_t(q.arg(e + 1)), t.want[e]) << t.what << e;
  }
}

TEST_F(SaveMessagesTest, TheLocalWordIsClearedOnBothScreens) {
  for (const Screen* s : kScreens) {
    draws.clear();
    // Dirty the stack below the caller's frame so a word left unwritten would show.
    for (uint32_t a = kTestStackTop - 0x1000; a < kTestStackTop; a += 4) put_u32(a, 0xDEADBEEF);
    select(*s, 0, s == &kLoad ? kLoadMessageFailure : kSaveMessageFailure);
    s->draw(&c);
    ASSERT_EQ(draws.size(), 3u) << s->name;
    // The message and both options each pass the address of a word in the routine's own frame. It
    // reads 0 only if the routine cleared it, since the stack was filled beforehand.
    for (const Drawn& d : draws) EXPECT_EQ(d.arg9_word, 0u) << s->name << " " << d.text;
  }
}

// ---- black_quad_draw --------------------------------------------------------------------------
void black_vertex(std::vector<GatherWrite>& w, float x, float y, float z, float s, float t) {
  // One vertex is three position floats, four separate colour bytes for opaque black and two
  // texture coordinates, 24 bytes in all. The width is recorded with each value, so a colour sent
  // as a single word would not match.
  for (float f : {x, y, z}) w.push_back({f32_bits(f), 4});
  for (uint8_t b : {uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)}) w.push_back({b, 1});
  for (float f : {s, t}) w.push_back({f32_bits(f), 4});
}

// Leaves the GX layer unfaked and reads its log, so both the state calls and the raw vertex stream
// are covered.
class BlackQuadTest : public GuestTest {};

TEST_F(BlackQuadTest, SetsUpColourOnlyVerticesAndWritesFourCorners) {
  // z serves as the depth and as the low texture coordinate, b as the high one. Values other than
  // 0 and 1 show that they are read from the stored constants.
  const struct Case {
    float x0, y0, x1, y1, z, b;
  } cases[] = {{0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f},
               {10.5f, -3.0f, 20.25f, 7.0f, 0.5f, 2.0f},
               {300.0f, 200.0f, 100.0f, 50.0f, -1.0f, 0.75f}};  // reversed edges as given
  for (const Case& k : cases) {
    // Clears the log, so that each case is compared with its own calls only.
    gx_reset();
    put_f32(kImgLoadZ, k.z);
    put_f32(kImgLoadIconOpacity, k.b);
    black_quad_draw(&c, k.x0, k.y0, k.x1, k.y1);
    const std::vector<GxLoggedCall> want = {
        {"GXSetNumChans", {1}},
        {"gx_set_tex_gen_count", {0}},
        {"GXSetNumTevStages", {1}},
        {"GXSetNumIndStages", {0}},
        {"gx_clear_vertex_descriptors", {}},
        {"gx_set_vertex_descriptor", {kGxAttrPos, 1}},
        {"gx_set_vertex_descriptor", {kGxAttrClr0, 1}},
        {"gx_set_vertex_descriptor", {kGxAttrTex0, 1}},
        {"gx_set_vertex_attribute_format", {0, kGxAttrPos, 1, 4, 0}},
        {"gx_set_vertex_attribute_format", {0, kGxAttrClr0, 1, 5, 0}},
        {"gx_set_vertex_attribute_format", {0, kGxAttrTex0, 1, 4, 0}},
        {"GXSetTevOp", {0, 4}},
        {"GXBegin", {kGxQuads, 0, 4}},
    };
    EXPECT_EQ(gx_logged_calls(), want) << k.x0;
    ASSERT_FALSE(gx_draws().empty());
    const GxDraw& d = gx_draws().back();
    EXPECT_TRUE(d.complete()) << k.x0;
    std::vector<GatherWrite> words;
    // The corners go round the rectangle, from (x0, y0) over (x1, y0) and (x1, y1) to (x0, y1). A
    // quad needs its vertices in this order; swapping the last two would make the edges cross.
    black_vertex(words, k.x0, k.y0, k.z, k.z, k.z);
    black_vertex(words, k.x1, k.y0, k.z, k.b, k.z);
    black_vertex(words, k.x1, k.y1, k.z, k.b, k.b);
    black_vertex(words, k.x0, k.y1, k.z, k.z, k.b);
    EXPECT_EQ(std::vector<GatherWrite>(d.words), words) << k.x0;
  }
}

TEST_F(BlackQuadTest, TheDefaultBackdropCoversTheStoredRectangle) {
  // With the quad routine faked, only the four edges handed to it are looked at: the z constant
  // for left and top, the stored words for right and bottom.
  Fake quad{black_quad_draw};
  put_f32(kImgLoadZ, 1.5f);
  put_f32(kImgBackdropRight, 600.0f);
  put_f32(kImgBackdropBottom, 440.0f);
  save_screen_draw_default(&c);
  ASSERT_EQ(quad.count(), 1u);
  const double want[4] = {1.5, 1.5, 600.0, 440.0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(quad.call(0).farg(i), want[i]) << i;
}

// ---- wait_seconds -----------------------------------------------------------------------------
class WaitSecondsTest : public GuestTest {};

TEST_F(WaitSecondsTest, SpinsUntilMoreThanTheSecondsHavePassedInWholeMilliseconds) {
  put_f32(kImgMsPerSecond, 1000.0f);
  put_u32(boot::kBusClockWord, uint32_t(kBusClockHz));
  const uint64_t ms = ticks_from_ms(1);
  const struct Case {
    float seconds;
    // The elapsed time counts in whole milliseconds and must be strictly greater than the wait. At
    // 10 ms a wait of 0.010 is only equalled, so it ends at 11; a wait of 0 ends at 1, and a
    // negative one at once.
    uint64_t at_least_ms;  // the first whole millisecond count whose seconds exceed the wait
  } cases[] = {{0.0f, 1}, {0.0105f, 11}, {0.010f, 11}, {0.25f, 251}, {-1.0f, 0}};
  for (const Case& k : cases) {
    const uint64_t start = clock_now();
    wait_seconds(&c, k.seconds);
    const uint64_t took = clock_now() - start;
    EXPECT_GE(took, k.at_least_ms * ms) << k.seconds;
    // The tenth of a millisecond allows for the time the polling itself takes.
    EXPECT_LT(took, k.at_least_ms * ms + ms / 10) << k.seconds;
  }
}

TEST_F(WaitSecondsTest, ElapsedTimeIsTakenFromTheLowWordModulo32Bits) {
  put_f32(kImgMsPerSecond, 1000.0f);
  put_u32(boot::kBusClockWord, 4000u * 1000u * 4u);  // 4,000 ticks a millisecond
  // The time base's low word wraps during the wait: the difference still counts 3 ms.
  uint64_t now = 0xFFFFF000ull;
  // The 64-bit time is returned in two registers, the high word in r3 and the low word in r4. The
  // step is added after the answer, so the first reading is the start itself.
  Fake time{os::OSGetTime, [&](Ctx* k) {
              k->r[3] = uint32_t(now >> 32);
              k->r[4] = uint32_t(now);
              now += 1000;
            }};
  wait_seconds(&c, 0.0025f);
  // Readings: start, then every 1,000 ticks; 3 ms = 12,000 ticks after the start.
  EXPECT_EQ(time.count(), 13u);
}

TEST_F(WaitSecondsTest, AZeroTickRateCountsNoMilliseconds) {
  put_f32(kImgMsPerSecond, 1000.0f);
  put_u32(boot::kBusClockWord, 3999u);  // below 4,000: no ticks a millisecond
  uint64_t reads = 0;
  Fake time{os::OSGetTime, [&](Ctx* k) {
              // Time moves by a million ticks a reading, so any nonzero rate would count
              // milliseconds here; the zero rate has to give 0.
              ++reads;
              k->r[3] = 0;
              k->r[4] = uint32_t(reads * 1000000u);
            }};
  wait_seconds(&c, -0.5f);  // 0 ms is more than a negative wait
  // One reading for the start and one for the first check, which already ends the wait.
  EXPECT_EQ(reads, 2u);
}

// ---- The test modes ---------------------------------------------------------------------------
struct TestMode {
  // Describes a test mode by guest addresses, so that the same checks run on both. draw is the
  // address of the screen routine, used to find it in the recorded call order.
  const char* name;
  int32_t (*step)(Ctx*);
  uint32_t first, font, textures, state, icon1, icon2, font_name, z, near, far, draw;
  // The load mode allocates a font on its first call even if one is set; the save mode keeps an
  // existing one.
  bool makes_font_always;
};
// The load mode must stay first, because the press test picks the input source by comparing with
// kModes[0]. The near plane of each mode is read from the same word as its icon opacity.
const TestMode kModes[] = {
    {"load", [](Ctx* c) { return load_screen_test_step(c, 0.0f); }, kLoadScreenTestFirst,
     kLoadScreenFont, kLoadScreenTextures, kLoadState, kLoadTestIcon1Name, kLoadTestIcon2Name,
     kLoadTestFontName, kImgLoadZ, kImgLoadIconOpacity, kImgLoadTestFar, load_screen_draw, true},
    {"save", [](Ctx* c) { return save_screen_test_step(c, 0.0f); }, kSaveScreenTestFirst,
     kSaveScreenFont, kSaveScreenTextures, kSaveState, kSaveTestIcon1Name, kSaveTestIcon2Name,
     kSaveTestFontName, kImgSaveZ, kImgSaveIconOpacity, kImgSaveTestFar, save_screen_draw, false},
};

// Fakes what a frame calls, including the two screen draws, so these tests see only the order of
// calls, their arguments and the state word.
class MessageTestModeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 448.0f);
  }
  // Also marks the record as in use, since the load mode skips others. Passing 0 bits releases the
  // buttons but leaves the record in use.
  void press(uint32_t record, uint32_t bits) {
    put_u32(video::kControllerRecords + ctl::kSize * record + ctl::kConnected, 1);
    put_u32(video::kControllerRecords + ctl::kSize * record + ctl::kPressed, bits);
  }
  Fake begin{video::frame_begin};
  Fake end{video::frame_end};
  Fake zmode{gx::GXSetZMode};
  Fake ortho{mtx::C_MTXOrtho};
  Fake projection{gx::GXSetProjection};
  Fake draw_load{load_screen_draw};
  Fake draw_save{save_screen_draw};
  Fake tex_load{widget_texture_load};
  // Reads the member at the time of the call, so a test can switch to a failed allocation by
  // setting it to 0.
  Fake alloc{text::text_alloc, [this](Ctx* k) { k->r[3] = alloc_result; }};
  // The answer differs from the allocated address, which shows that the font word gets the result
  // of the selection and not of the allocation.
  Fake select{text::font_select, [](Ctx* k) { k->r[3] = k->r[3] + 0x100; }};
  Fake language{language_index_get, [](Ctx* k) { k->r[3] = 3; }};
  Fake black{vi::vi_set_black_screen};
  Fake flush{vi::VIFlush};
  Fake retrace{vi::VIWaitForRetrace};
  Fake restart{os::os_hot_restart};
  // The save mode asks this routine for a press; the load mode reads the controller records
  // directly.
  Fake scan_a{video::controller_scan_a, [this](Ctx* k) { k->r[3] = scan_a_result; }};
  uint32_t alloc_result = 0x80570000, scan_a_result = 0;
};

TEST_F(MessageTestModeTest, FirstCallLoadsTheIconsAndTheFontAndStartsAtStateOne) {
  for (const TestMode& m : kModes) {
    // Runs each mode through every pairing of a successful or failed allocation with a font word
    // that is empty or already set.
    for (const uint32_t allocated : {0x80570000u, 0u}) {
      for (const uint32_t old_font : {0u, 0x80590000u}) {
        const std::string what = std::string(m.name) + " alloc " + std::to_string(allocated) +
                                 " old " + std::to_string(old_font);
        alloc_result = allocated;
        put_u8(m.first, 1);
        put_u32(m.font, old_font);
        // Any value but 1, so that the reset to the first state is visible.
        put_u32(m.state, 7);
        const size_t loads = tex_load.count(), allocs = alloc.count(), sels = select.count();
        fake_call_order().clear();
        EXPECT_EQ(m.step(&c), 1) << what;
        EXPECT_EQ(R8(m.first), 0u) << what;
        EXPECT_EQ(R32(m.state), 1u) << what;
        ASSERT_EQ(tex_load.count(), loads + 2) << what;
        EXPECT_EQ(tex_load.call(loads).arg(0), m.textures) << what;
        EXPECT_EQ(tex_load.call(loads).arg(1), m.icon1) << what;
        EXPECT_EQ(tex_load.call(loads + 1).arg(0), m.textures + 4) << what;
        EXPECT_EQ(tex_load.call(loads + 1).arg(1), m.icon2) << what;
        const bool makes = m.makes_font_always || old_font == 0;
        EXPECT_EQ(alloc.count() - allocs, makes ? 1u : 0u) << what;
        if (makes) {
          EXPECT_EQ(alloc.calls().back().arg(0), kMessageFontSize) << what;
        }
        // A failed allocation must not reach the selection, which would be handed address 0 to
        // build the font in.
        EXPECT_EQ(select.count() - sels, makes && allocated != 0 ? 1u : 0u) << what;
        if (makes && allocated != 0) {
          EXPECT_EQ(select.calls().back().arg(0), allocated) << what;
          EXPECT_EQ(select.calls().back().arg(1), m.font_name) << what;
          EXPECT_EQ(select.calls().back().arg(2), 3u) << what;
        }
        // When a font is made and the allocation fails, the word becomes 0 even if a font was
        // there before; that happens in the load mode. The save mode with an old font leaves the
        // word alone.
        const uint32_t font = !makes ? old_font : allocated != 0 ? allocated + 0x100 : 0;
        EXPECT_EQ(R32(m.font), font) << what;

        // Later calls make nothing and keep the state.
        const size_t after = tex_load.count();
        // The first call cleared the first-call byte, so this one takes the ordinary frame path.
        m.step(&c);
        EXPECT_EQ(tex_load.count(), after) << what;
        EXPECT_EQ(R32(m.state), 1u) << what;
      }
    }
  }
}

TEST_F(MessageTestModeTest, EachFrameSetsTheOrthographicViewAndDrawsTheScreen) {
  for (const TestMode& m : kModes) {
    // Skips the setup, so the recorded order holds the frame's calls only.
    put_u8(m.first, 0);
    put_f32(m.z, 0.5f);
    put_f32(m.near, 1.25f);
    put_f32(m.far, 900.0f);
    fake_call_order().clear();
    EXPECT_EQ(m.step(&c), 1) << m.name;
    const std::vector<uint32_t> order = {video::frame_begin,  gx::GXSetZMode, mtx::C_MTXOrtho,
                                         gx::GXSetProjection, m.draw,         video::frame_end};
    std::vector<uint32_t> got;
    // The press query is left out because only the save mode makes it; what remains has to be the
    // same for both.
    for (uint32_t a : fake_call_order())
      if (a != video::controller_scan_a) got.push_back(a);
    EXPECT_EQ(got, order) << m.name;
    const FakeCall& z = zmode.calls().back();
    EXPECT_EQ(z.arg(0), 0u);
    EXPECT_EQ(z.arg(1), 7u);
    EXPECT_EQ(z.arg(2), 0u);
    const FakeCall& o = ortho.calls().back();
    // C_MTXOrtho takes top, bottom, left, right, near and far. Top and left both come from the z
    // constant, so 0.5 appears twice, and the bottom is the view's height.
    const double want[6] = {0.5, 448.0, 0.5, 640.0, 1.25, 900.0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(o.farg(i), want[i]) << m.name << " " << i;
    const FakeCall& p = projection.calls().back();
    // The projection must be loaded from the matrix the call before has just filled.
    EXPECT_EQ(p.arg(0), o.arg(0)) << m.name;
    EXPECT_EQ(p.arg(1), 1u) << m.name;
    EXPECT_EQ(c.r[1], kTestStackTop) << m.name;
  }
}

TEST_F(MessageTestModeTest, APressStepsTheStateFromNineBackToOne) {
  const struct Case {
    // Only 9 leads back to 1. The step is otherwise a plain increment, so 0 goes to 1 and a state
    // already past the range, 12, goes on to 13.
    uint32_t before, after;
  } cases[] = {{1, 2}, {8, 9}, {9, 1}, {0, 1}, {12, 13}};
  for (const TestMode& m : kModes) {
    put_u8(m.first, 0);
    for (const Case& k : cases) {
      put_u32(m.state, k.before);
      // The press has to be given where each mode looks for it: in a controller record for the
      // load mode, as the scan's answer for the save mode.
      if (&m == &kModes[0]) {
        press(2, video::kGameButtonA);
      } else {
        scan_a_result = 1;
      }
      m.step(&c);
      EXPECT_EQ(R32(m.state), k.after) << m.name << " " << k.before;
      // Without a press the state stays.
      press(2, 0);
      scan_a_result = 0;
      m.step(&c);
      EXPECT_EQ(R32(m.state), k.after) << m.name << " " << k.before;
    }
  }
  // The load test scans the records itself: a record not in use does not count.
  put_u32(kLoadState, 3);
  press(1, video::kGameButtonA);
  // press has just marked the record as in use, so this has to follow it. Record 2 was released in
  // the loop, which leaves this ignored press as the only one.
  put_u32(video::kControllerRecords + ctl::kSize * 1 + ctl::kConnected, 0);
  load_screen_test_step(&c, 0.0f);
  EXPECT_EQ(R32(kLoadState), 3u);
}

TEST_F(MessageTestModeTest, BOnTheLoadTestRestartsTheConsole) {
  put_u8(kLoadScreenTestFirst, 0);
  put_u32(kLoadState, 4);
  // Uses a record other than the first, so a scan that stops early would miss the press.
  press(3, video::kGameButtonB);
  fake_call_order().clear();
  EXPECT_EQ(load_screen_test_step(&c, 0.0f), 1);
  // The screen is blanked and a retrace awaited before the restart, so the picture is black when
  // it comes. The faked restart returns, so the frame goes on to frame_end here.
  const std::vector<uint32_t> want = {
      video::frame_begin, gx::GXSetZMode,          mtx::C_MTXOrtho, gx::GXSetProjection,
      load_screen_draw,   vi::vi_set_black_screen, vi::VIFlush,     vi::VIWaitForRetrace,
      os::os_hot_restart, video::frame_end};
  EXPECT_EQ(fake_call_order(), want);
  EXPECT_EQ(black.call(0).arg(0), 1u);
  EXPECT_EQ(R32(kLoadState), 4u);

  // The save test has no restart.
  put_u8(kSaveScreenTestFirst, 0);
  // Record 3 still has B pressed, and the count stays at the one restart made by the load mode.
  save_screen_test_step(&c, 0.0f);
  EXPECT_EQ(restart.count(), 1u);
}
}  // namespace
