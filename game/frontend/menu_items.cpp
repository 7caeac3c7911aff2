// The items of the entries and extras screens shown, hidden and enabled from the save data, and
// the language-dependent texture names of three item definitions.
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace frontend;

namespace {
namespace fw = frontend_widget;
namespace msr = menu_screen_record;
namespace rr = refresh_record;

// The index is not checked and must be below kMenuScreenCount. Index 2, for example, lies 2 * 188
// = 376 bytes into the table.
uint32_t record_of(int32_t index) { return kMenuScreenTable + msr::kSize * uint32_t(index); }

// The record of the first screen of the wanted kind, or 0 (after the empty assertion) when
// there is none: the record before the table is never touched.
uint32_t find_screen(Ctx* c, int32_t kind) {
  // A screen's kind is not its index, so the table is searched; if two records share a kind, the
  // lower index wins.
  for (uint32_t n = 0; n < kMenuScreenCount; ++n)
    if (int32_t(R32(record_of(int32_t(n)) + msr::kScreenKind)) == kind)
      return record_of(int32_t(n));
  video::assert_fail(c, 0, kNoScreenText, kMenuSourceFile, kNoScreenLine);
  return 0;
}

// The widget in item slot `slot` of the screen.
uint32_t item(uint32_t screen, int32_t slot) {
  // The slot is not checked against the item count, so the slot tables must agree with the order
  // in which the build added the items.
  return R32(screen + msr::kItemSlots + 4 * uint32_t(slot));
}
}  // namespace

GUEST_FN(8004F640, 456, frontend::menu_items_layout) {
  const uint32_t status = c->r[3];
  const uint32_t screen = find_screen(c, kLayoutScreenKind);
  if (screen == 0) return;
  for (uint32_t j = 0; j < kLayoutEntries; ++j) {
    const int32_t v = int32_t(R32(status + 4 * j));
    // Each status word has three outcomes: -1 disables and hides, 1 enables and shows, and any
    // other value such as 0 enables but hides. The enable and show slots come from separate tables
    // and may name different widgets.
    W8(item(screen, int32_t(R32(kLayoutEnableSlots + 4 * j))) + fw::kEnabled, v != -1 ? 1 : 0);
    W8(item(screen, int32_t(R32(kLayoutShowSlots + 4 * j))) + fw::kVisible, v == 1 ? 1 : 0);
    irq_check(c);
  }
}

GUEST_FN(8004F808, 328, frontend::menu_items_refresh) {
  const uint32_t flags = c->r[3];
  const uint32_t screen = find_screen(c, kRefreshScreenKind);
  if (screen == 0) return;
  for (uint32_t k = 0; k < rr::kCount; ++k) {
    const uint32_t rec = kRefreshRecords + rr::kSize * k;
    const int32_t shown = int32_t(R32(rec + rr::kShown));
    // A negative slot marks a record with nothing to switch.
    if (shown >= 0) {
      const uint32_t placeholder = item(screen, int32_t(R32(rec + rr::kPlaceholder)));
      // The item and its placeholder swap visibility. A zero flag also disables the placeholder;
      // the item's own enabled byte is left alone either way.
      if (R32(flags + 4 * R32(rec + rr::kFlag)) == 0) {
        W8(item(screen, shown) + fw::kVisible, 0);
        W8(placeholder + fw::kVisible, 1);
        W8(placeholder + fw::kEnabled, 0);
      } else {
        W8(item(screen, shown) + fw::kVisible, 1);
        W8(placeholder + fw::kVisible, 0);
      }
    }
    irq_check(c);
  }
}

GUEST_FN(8004F950, 396, frontend::menu_language_texts) {
  const int32_t language = language_index_get(c);
  for (uint32_t k = 0; k < kLanguageItemCount; ++k) {
    const uint32_t def = kLanguageItemDefs + kLanguageItemDefStride * k;
    const int32_t diff = crt::strcmp(c, R32(def + menu_item_def::kName),
                                     kLanguageItemNames + kLanguageItemNamesStride * k);
    // Called on every pass with the outcome of the comparison, 1 for a match. It must run before
    // the names are replaced below, since it expects the default ones.
    video::assert_fail(c, diff == 0 ? 1 : 0, kLanguageItemText, kMenuSourceFile,
                       kLanguageItemLine + int32_t(k));
  }
  uint32_t names = 0, stride = 0;
  if (language == kLanguageSwapA) {
    names = kLanguageItemNames1;
    stride = kLanguageItemNames1Stride;
  } else if (language == kLanguageSwapB) {
    names = kLanguageItemNames4;
    stride = kLanguageItemNames4Stride;
  } else {
    // Every other language keeps the names already in the definitions.
    return;
  }
  // This changes the definitions, not the widgets, so it has to run before
  // menu_build_from_definition reads the names; widgets already built keep their textures.
  for (uint32_t k = 0; k < kLanguageItemCount; ++k)
    W32(kLanguageItemDefs + kLanguageItemDefStride * k + menu_item_def::kName, names + stride * k);
}
