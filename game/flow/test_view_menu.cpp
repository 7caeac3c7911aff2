// The 3D test view's control menu: X steps through twelve pages, B changes the current page's
// setting. Every choice is printed through OSReport; the vertex-attribute pages apply theirs at
// once, the selector pages leave it to the next frame's blend and TEV set-up.
//
// The page titles, page actions and item names are switches compiled into jump tables of the
// image: the table word picks the case by its guest code address, any other word is handed on
// to dispatch as a tail call.
#include "game/flow/test_view.h"
#include "runtime/guest.h"

using namespace test_view;

namespace {
constexpr uint32_t kNoPage = 0x8018850D;      // B while the page is out of range
constexpr uint32_t kValueFmt = 0x80188494;    // selector value
constexpr uint32_t kPosFracFmt = 0x80188454;  // position fraction count
constexpr uint32_t kTexFracFmt = 0x8018846A;  // texture-coordinate fraction count
constexpr uint32_t kFrameWrap = 719, kLastPage = 11, kLastFrac = 16;

struct Case {
  uint32_t code, fmt;
};

constexpr Case kPageTitles[] = {
    {0x80013FF4, 0x80187C19}, {0x8001400C, 0x80187C2E}, {0x80014024, 0x80187C40},
    {0x8001403C, 0x80187C53}, {0x80014054, 0x80187C6C}, {0x8001406C, 0x80187C87},
    {0x80014084, 0x80187CA6}, {0x8001409C, 0x80187CBD}, {0x800140B4, 0x80187CD6},
    {0x800140CC, 0x80187CF4}, {0x800140E4, 0x80187D0C}, {0x800140FC, 0x80187D26}};

constexpr Case kPositionNames[] = {
    {0x80014190, 0x80187D53}, {0x800141A8, 0x80187D85}, {0x800141C0, 0x80187DAF},
    {0x800141D8, 0x80187DD8}, {0x800141F0, 0x80187E09}, {0x80014208, 0x80187E32},
    {0x80014220, 0x80187E5A}, {0x80014238, 0x80187E84}, {0x80014250, 0x80187EA6}};

constexpr Case kColourNames[] = {
    {0x800142B8, 0x80187EC7}, {0x800142D0, 0x80187ED2}, {0x800142E8, 0x80187EF3},
    {0x80014300, 0x80187F14}, {0x80014318, 0x80187F35}, {0x80014330, 0x80187F56},
    {0x80014348, 0x80187F76}, {0x80014360, 0x80187F98}, {0x80014378, 0x80187FB8},
    {0x80014390, 0x80187FD8}, {0x800143A8, 0x80187FF8}, {0x800143C0, 0x80188018},
    {0x800143D8, 0x80188037}, {0x800143F0, 0x80188058}, {0x80014408, 0x8018807A},
    {0x80014420, 0x8018809B}, {0x80014438, 0x801880BD}, {0x80014450, 0x801880DE},
    {0x80014468, 0x80188100}, {0x80014480, 0x80188121}, {0x80014498, 0x80188142}};

constexpr Case kNormalNames[] = {{0x80014500, 0x80188164}, {0x80014518, 0x80188170},
                                 {0x80014530, 0x801881A0}, {0x80014548, 0x801881C8},
                                 {0x80014560, 0x801881EF}, {0x80014578, 0x8018821E},
                                 {0x80014590, 0x80188245}, {0x800145A8, 0x8018826B},
                                 {0x800145C0, 0x80188293}, {0x800145D8, 0x801882B3}};

constexpr Case kTexcoordNames[] = {{0x80014640, 0x801882D2}, {0x80014658, 0x801882E0},
                                   {0x80014670, 0x80188312}, {0x80014688, 0x8018833C},
                                   {0x800146A0, 0x80188365}, {0x800146B8, 0x80188396},
                                   {0x800146D0, 0x801883BF}, {0x800146E8, 0x801883E7},
                                   {0x80014700, 0x80188411}, {0x80014718, 0x80188433}};

void report(Ctx* c, uint32_t fmt) { call_variadic(c, kOSReport, fmt); }
void report_value(Ctx* c, uint32_t fmt, uint32_t v) { call_variadic(c, kOSReport, fmt, v); }

// Prints the format of the case the table word names; false when the word named no case (it
// has been handed to dispatch and the switch's caller ends).
template <size_t N>
bool print_case(Ctx* c, const Case (&cases)[N], uint32_t table, uint32_t index) {
  uint32_t word = R32(table + 4 * index);
  for (const Case& k : cases) {
    if (k.code == word) {
      report(c, k.fmt);
      return true;
    }
  }
  dispatch(c, word);
  return false;
}

// Item pages: next item (8-bit), wrap past the maximum, print its name, apply it.
template <size_t N>
void step_item(Ctx* c, uint32_t item, uint32_t max, const Case (&names)[N], uint32_t table,
               uint32_t apply) {
  uint32_t v = (R8(item) + 1) & 0xFF;
  if (v > max) v = 0;
  W8(item, v);
  if (print_case(c, names, table, R8(item))) call(c, apply);
}

void step_frac(Ctx* c, uint32_t frac, uint32_t fmt, uint32_t apply) {
  uint32_t v = (R8(frac) + 1) & 0xFF;
  if (v > kLastFrac) v = 0;
  W8(frac, v);
  report_value(c, fmt, R8(frac));
  call(c, apply);
}

// Selector pages: print the label, next value modulo the divisor (signed remainder).
void step_selector(Ctx* c, uint32_t label, uint32_t sel, int32_t divisor) {
  report(c, label);
  int32_t v = int32_t(R32(sel) + 1u) % divisor;
  W32(sel, uint32_t(v));
  report_value(c, kValueFmt, R32(sel));
}

void page_action(Ctx* c, uint32_t page) {
  uint32_t word = R32(kPageActionTable + 4 * page);
  switch (word) {
    case 0x80014144:
      step_item(c, kPositionItem, 8, kPositionNames, kPositionNameTable, kApplyPosition);
      return;
    case 0x8001426C:
      step_item(c, kColourItem, 20, kColourNames, kColourNameTable, kApplyColour);
      return;
    case 0x800144B4:
      step_item(c, kNormalItem, 9, kNormalNames, kNormalNameTable, kApplyNormal);
      return;
    case 0x800145F4:
      step_item(c, kTexcoordItem, 9, kTexcoordNames, kTexcoordNameTable, kApplyTexcoord);
      return;
    case 0x80014734:
      step_frac(c, kPositionFrac, kPosFracFmt, kApplyPosition);
      return;
    case 0x8001477C:
      step_frac(c, kTexcoordFrac, kTexFracFmt, kApplyTexcoord);
      return;
    case 0x800147C4:
      step_selector(c, 0x80188480, kBlendTypeSel, 5);
      return;
    case 0x80014828:
      step_selector(c, 0x8018849D, kBlendSrcSel, 10);
      return;
    case 0x8001488C:
      step_selector(c, 0x801884B5, kBlendDstSel, 10);
      return;
    case 0x800148F0:
      step_selector(c, 0x801884D2, kLogicOpSel, 16);
      return;
    case 0x80014948:
      step_selector(c, 0x801884E7, kTexmapSel, 4);
      return;
    case 0x800149A0:
      step_selector(c, 0x801884FC, kTevOpSel, 5);
      return;
    default:
      dispatch(c, word);
      return;
  }
}
}  // namespace

GUEST_FN(80013F64, 2760, flow::test_view_menu_step) {
  uint32_t n = R32(kFrameCounter) + 1;
  W32(kFrameCounter, n > kFrameWrap ? 0 : n);

  if (R16(kPadState + kPadPressed) & kButtonX) {
    uint32_t page = (R8(kPage) + 1) & 0xFF;
    if (page > kLastPage) page = 0;
    W8(kPage, page);
    if (R8(kPage) <= kLastPage && !print_case(c, kPageTitles, kPageTitleTable, R8(kPage))) return;
  }
  if (!(R16(kPadState + kPadPressed) & kButtonB)) return;
  if (R8(kPage) > kLastPage) {
    report(c, kNoPage);
    return;
  }
  page_action(c, R8(kPage));
}
