// The 3D test view's control menu: X steps through twelve pages, B changes the current page's
// setting. Every choice is printed through OSReport; the vertex-attribute pages apply theirs at
// once, the selector pages leave it to the next frame's blend and TEV set-up.
//
// The page titles, page actions and item names are switches compiled into jump tables of the
// image: the table word picks the case by its guest code address, any other word is handed on
// as a tail call. The switches that only print a text have a 24-byte block for each text, one
// after the other, and are kept as their first block and their texts.
#include "game/flow/test_view/test_view_menu.h"

#include <span>

#include "game/flow/test_view/test_view.h"
#include "game/flow/test_view/test_view_formats.h"
#include "game/video/remote_input.h"
#include "runtime/guest.h"
#include "sdk/os/os.h"

using namespace flow;

namespace {
constexpr uint32_t kFrameWrap = 719, kLastPage = 11, kLastFrac = 16;

// A switch that only prints a text: block i, kTextBlockSize bytes on from block i - 1, prints
// text i.
constexpr uint32_t kTextBlockSize = 24;
struct TextSwitch {
  uint32_t first;  // the first block's offset in test_view_menu_step
  std::span<const uint32_t> texts;
};

// The page titles and the item names of the four attribute pages.
constexpr TextSwitch kPageTitlesSwitch{0x90, kTestViewPageTitles};
constexpr TextSwitch kPositionNamesSwitch{0x22C, kTestViewPositionNames};
constexpr TextSwitch kColourNamesSwitch{0x354, kTestViewColourNames};
constexpr TextSwitch kNormalNamesSwitch{0x59C, kTestViewNormalNames};
constexpr TextSwitch kTexcoordNamesSwitch{0x6DC, kTestViewTexcoordNames};

// Prints the text of the switch block the table word names; false when the table word names none
// of the blocks (it has gone to a tail call and the caller ends).
bool print_text(Ctx* c, uint32_t word, const TextSwitch& sw) {
  const uint32_t from_first = word - (uint32_t(test_view_menu_step) + sw.first);
  const uint32_t i = from_first / kTextBlockSize;
  if (from_first % kTextBlockSize != 0 || i >= sw.texts.size()) {
    tail_call(c, word);
    return false;
  }
  os::OSReport(c, sw.texts[i]);
  return true;
}

uint16_t pressed() { return R16(video::kGcPadRecords + video::gc_pad_record::kPressed); }

// Item pages: next item (8-bit), wrap past the maximum, print its name, apply it.
template <const auto& Apply>
void step_item(Ctx* c, uint32_t item, uint32_t max, const TextSwitch& names, uint32_t table) {
  uint32_t v = (R8(item) + 1) & 0xFF;
  if (v > max) v = 0;
  W8(item, v);
  if (print_text(c, R32(table + 4 * R8(item)), names)) Apply(c);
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
      step_item<test_view_apply_position_format>(c, kTestViewPositionItem, 8, kPositionNamesSwitch,
                                                 kTestViewPositionNameTable);
      return;
    case 0x8001426Cu:
      step_item<test_view_apply_colour_format>(c, kTestViewColourItem, 20, kColourNamesSwitch,
                                               kTestViewColourNameTable);
      return;
    case 0x800144B4u:
      step_item<test_view_apply_normal_format>(c, kTestViewNormalItem, 9, kNormalNamesSwitch,
                                               kTestViewNormalNameTable);
      return;
    case 0x800145F4u:
      step_item<test_view_apply_texcoord_format>(c, kTestViewTexcoordItem, 9, kTexcoordNamesSwitch,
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
        !print_text(c, R32(kTestViewPageTitleTable + 4 * R8(kTestViewPage)), kPageTitlesSwitch))
      return;
  }
  if (!(pressed() & kTestViewButtonB)) return;
  if (R8(kTestViewPage) > kLastPage) {
    os::OSReport(c, kTestViewNoPage);
    return;
  }
  page_action(c, R8(kTestViewPage));
}
