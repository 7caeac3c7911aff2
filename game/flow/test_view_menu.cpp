// The 3D test view's control menu: X steps through twelve pages, B changes the current page's
// setting. Every choice is printed through OSReport; the vertex-attribute pages apply theirs at
// once, the selector pages leave it to the next frame's blend and TEV set-up.
//
// The page titles, page actions and item names are switches compiled into jump tables of the
// image: the table word picks the case by its guest code address, any other word is handed on
// as a tail call.
#include "game/flow/test_view_menu.h"

#include "game/flow/test_view.h"
#include "game/flow/test_view_formats.h"
#include "game/video/remote_input.h"
#include "runtime/guest.h"
#include "sdk/os/os.h"

using namespace flow;

namespace {
constexpr uint32_t kFrameWrap = 719, kLastPage = 11, kLastFrac = 16;

// Prints the title of the page the table word names; false when the table word names no block of
// the switch (it has gone to a tail call and the caller ends).
bool print_page_title(Ctx* c, uint32_t word) {
  uint32_t fmt;
  switch (word) {
    case 0x80013FF4u:
      fmt = kTestViewPageTitle0;
      break;
    case 0x8001400Cu:
      fmt = kTestViewPageTitle1;
      break;
    case 0x80014024u:
      fmt = kTestViewPageTitle2;
      break;
    case 0x8001403Cu:
      fmt = kTestViewPageTitle3;
      break;
    case 0x80014054u:
      fmt = kTestViewPageTitle4;
      break;
    case 0x8001406Cu:
      fmt = kTestViewPageTitle5;
      break;
    case 0x80014084u:
      fmt = kTestViewPageTitle6;
      break;
    case 0x8001409Cu:
      fmt = kTestViewPageTitle7;
      break;
    case 0x800140B4u:
      fmt = kTestViewPageTitle8;
      break;
    case 0x800140CCu:
      fmt = kTestViewPageTitle9;
      break;
    case 0x800140E4u:
      fmt = kTestViewPageTitle10;
      break;
    case 0x800140FCu:
      fmt = kTestViewPageTitle11;
      break;
    default:
      tail_call(c, word);
      return false;
  }
  os::OSReport(c, fmt);
  return true;
}

// Prints the name of the position item the table word names; false when the table word names no
// block of the switch (it has gone to a tail call and the caller ends).
bool print_position_name(Ctx* c, uint32_t word) {
  uint32_t fmt;
  switch (word) {
    case 0x80014190u:
      fmt = kTestViewPositionName0;
      break;
    case 0x800141A8u:
      fmt = kTestViewPositionName1;
      break;
    case 0x800141C0u:
      fmt = kTestViewPositionName2;
      break;
    case 0x800141D8u:
      fmt = kTestViewPositionName3;
      break;
    case 0x800141F0u:
      fmt = kTestViewPositionName4;
      break;
    case 0x80014208u:
      fmt = kTestViewPositionName5;
      break;
    case 0x80014220u:
      fmt = kTestViewPositionName6;
      break;
    case 0x80014238u:
      fmt = kTestViewPositionName7;
      break;
    case 0x80014250u:
      fmt = kTestViewPositionName8;
      break;
    default:
      tail_call(c, word);
      return false;
  }
  os::OSReport(c, fmt);
  return true;
}

// Prints the name of the colour item the table word names; false when the table word names no block
// of the switch (it has gone to a tail call and the caller ends).
bool print_colour_name(Ctx* c, uint32_t word) {
  uint32_t fmt;
  switch (word) {
    case 0x800142B8u:
      fmt = kTestViewColourName0;
      break;
    case 0x800142D0u:
      fmt = kTestViewColourName1;
      break;
    case 0x800142E8u:
      fmt = kTestViewColourName2;
      break;
    case 0x80014300u:
      fmt = kTestViewColourName3;
      break;
    case 0x80014318u:
      fmt = kTestViewColourName4;
      break;
    case 0x80014330u:
      fmt = kTestViewColourName5;
      break;
    case 0x80014348u:
      fmt = kTestViewColourName6;
      break;
    case 0x80014360u:
      fmt = kTestViewColourName7;
      break;
    case 0x80014378u:
      fmt = kTestViewColourName8;
      break;
    case 0x80014390u:
      fmt = kTestViewColourName9;
      break;
    case 0x800143A8u:
      fmt = kTestViewColourName10;
      break;
    case 0x800143C0u:
      fmt = kTestViewColourName11;
      break;
    case 0x800143D8u:
      fmt = kTestViewColourName12;
      break;
    case 0x800143F0u:
      fmt = kTestViewColourName13;
      break;
    case 0x80014408u:
      fmt = kTestViewColourName14;
      break;
    case 0x80014420u:
      fmt = kTestViewColourName15;
      break;
    case 0x80014438u:
      fmt = kTestViewColourName16;
      break;
    case 0x80014450u:
      fmt = kTestViewColourName17;
      break;
    case 0x80014468u:
      fmt = kTestViewColourName18;
      break;
    case 0x80014480u:
      fmt = kTestViewColourName19;
      break;
    case 0x80014498u:
      fmt = kTestViewColourName20;
      break;
    default:
      tail_call(c, word);
      return false;
  }
  os::OSReport(c, fmt);
  return true;
}

// Prints the name of the normal item the table word names; false when the table word names no block
// of the switch (it has gone to a tail call and the caller ends).
bool print_normal_name(Ctx* c, uint32_t word) {
  uint32_t fmt;
  switch (word) {
    case 0x80014500u:
      fmt = kTestViewNormalName0;
      break;
    case 0x80014518u:
      fmt = kTestViewNormalName1;
      break;
    case 0x80014530u:
      fmt = kTestViewNormalName2;
      break;
    case 0x80014548u:
      fmt = kTestViewNormalName3;
      break;
    case 0x80014560u:
      fmt = kTestViewNormalName4;
      break;
    case 0x80014578u:
      fmt = kTestViewNormalName5;
      break;
    case 0x80014590u:
      fmt = kTestViewNormalName6;
      break;
    case 0x800145A8u:
      fmt = kTestViewNormalName7;
      break;
    case 0x800145C0u:
      fmt = kTestViewNormalName8;
      break;
    case 0x800145D8u:
      fmt = kTestViewNormalName9;
      break;
    default:
      tail_call(c, word);
      return false;
  }
  os::OSReport(c, fmt);
  return true;
}

// Prints the name of the texture-coordinate item the table word names; false when the table word
// names no block of the switch (it has gone to a tail call and the caller ends).
bool print_texcoord_name(Ctx* c, uint32_t word) {
  uint32_t fmt;
  switch (word) {
    case 0x80014640u:
      fmt = kTestViewTexcoordName0;
      break;
    case 0x80014658u:
      fmt = kTestViewTexcoordName1;
      break;
    case 0x80014670u:
      fmt = kTestViewTexcoordName2;
      break;
    case 0x80014688u:
      fmt = kTestViewTexcoordName3;
      break;
    case 0x800146A0u:
      fmt = kTestViewTexcoordName4;
      break;
    case 0x800146B8u:
      fmt = kTestViewTexcoordName5;
      break;
    case 0x800146D0u:
      fmt = kTestViewTexcoordName6;
      break;
    case 0x800146E8u:
      fmt = kTestViewTexcoordName7;
      break;
    case 0x80014700u:
      fmt = kTestViewTexcoordName8;
      break;
    case 0x80014718u:
      fmt = kTestViewTexcoordName9;
      break;
    default:
      tail_call(c, word);
      return false;
  }
  os::OSReport(c, fmt);
  return true;
}

using NameSwitch = bool (*)(Ctx*, uint32_t word);

uint16_t pressed() { return R16(video::kGcPadRecords + video::gc_pad_record::kPressed); }

// Item pages: next item (8-bit), wrap past the maximum, print its name, apply it.
template <const auto& Apply>
void step_item(Ctx* c, uint32_t item, uint32_t max, NameSwitch print, uint32_t table) {
  uint32_t v = (R8(item) + 1) & 0xFF;
  if (v > max) v = 0;
  W8(item, v);
  if (print(c, R32(table + 4 * R8(item)))) Apply(c);
}

template <const auto& Apply>
void step_frac(Ctx* c, uint32_t frac, uint32_t fmt) {
  uint32_t v = (R8(frac) + 1) & 0xFF;
  if (v > kLastFrac) v = 0;
  W8(frac, v);
  os::OSReport(c, fmt, uint32_t(R8(frac)));
  Apply(c);
}

// Selector pages: print the label, next value modulo the divisor (signed remainder).
void step_selector(Ctx* c, uint32_t label, uint32_t sel, int32_t divisor) {
  os::OSReport(c, label);
  int32_t v = int32_t(R32(sel) + 1u) % divisor;
  W32(sel, uint32_t(v));
  os::OSReport(c, kTestViewValueFormat, R32(sel));
}

void page_action(Ctx* c, uint32_t page) {
  uint32_t word = R32(kTestViewPageActionTable + 4 * page);
  switch (word) {
    case 0x80014144u:
      step_item<test_view_apply_position_format>(c, kTestViewPositionItem, 8, print_position_name,
                                                 kTestViewPositionNameTable);
      return;
    case 0x8001426Cu:
      step_item<test_view_apply_colour_format>(c, kTestViewColourItem, 20, print_colour_name,
                                               kTestViewColourNameTable);
      return;
    case 0x800144B4u:
      step_item<test_view_apply_normal_format>(c, kTestViewNormalItem, 9, print_normal_name,
                                               kTestViewNormalNameTable);
      return;
    case 0x800145F4u:
      step_item<test_view_apply_texcoord_format>(c, kTestViewTexcoordItem, 9, print_texcoord_name,
                                                 kTestViewTexcoordNameTable);
      return;
    case 0x80014734u:
      step_frac<test_view_apply_position_format>(c, kTestViewPositionFrac,
                                                 kTestViewPositionFracFormat);
      return;
    case 0x8001477Cu:
      step_frac<test_view_apply_texcoord_format>(c, kTestViewTexcoordFrac,
                                                 kTestViewTexcoordFracFormat);
      return;
    case 0x800147C4u:
      step_selector(c, kTestViewBlendTypeLabel, kTestViewBlendTypeSel, 5);
      return;
    case 0x80014828u:
      step_selector(c, kTestViewBlendSrcLabel, kTestViewBlendSrcSel, 10);
      return;
    case 0x8001488Cu:
      step_selector(c, kTestViewBlendDstLabel, kTestViewBlendDstSel, 10);
      return;
    case 0x800148F0u:
      step_selector(c, kTestViewLogicOpLabel, kTestViewLogicOpSel, 16);
      return;
    case 0x80014948u:
      step_selector(c, kTestViewTexmapLabel, kTestViewTexmapSel, 4);
      return;
    case 0x800149A0u:
      step_selector(c, kTestViewTevOpLabel, kTestViewTevOpSel, 5);
      return;
    default:
      tail_call(c, word);
      return;
  }
}
}  // namespace

GUEST_FN(80013F64, 2760, flow::test_view_menu_step) {
  uint32_t n = R32(kTestViewFrameCounter) + 1;
  W32(kTestViewFrameCounter, n > kFrameWrap ? 0 : n);

  if (pressed() & kTestViewButtonX) {
    uint32_t page = (R8(kTestViewPage) + 1) & 0xFF;
    if (page > kLastPage) page = 0;
    W8(kTestViewPage, page);
    if (R8(kTestViewPage) <= kLastPage &&
        !print_page_title(c, R32(kTestViewPageTitleTable + 4 * R8(kTestViewPage))))
      return;
  }
  if (!(pressed() & kTestViewButtonB)) return;
  if (R8(kTestViewPage) > kLastPage) {
    os::OSReport(c, kTestViewNoPage);
    return;
  }
  page_action(c, R8(kTestViewPage));
}
