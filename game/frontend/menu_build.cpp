// Menu building: the reset of a screen that becomes current, and the turning of a screen
// definition and its item definitions into a screen record and one widget object per item.
#include "game/frontend/menu_build.h"

#include "game/draw2d/texture_manager.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/system/memory.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace frontend;

namespace {
namespace fw = frontend_widget;
namespace tb = text_button_widget;
namespace vb = value_button_widget;
namespace msr = menu_screen_record;
namespace mid = menu_item_def;
namespace msd = menu_screen_def;

// Goes through the widget's own vtable, so each class decides what a highlight changes. The object
// must already carry its final vtable.
void set_highlight(Ctx* c, uint32_t obj, uint32_t on) {
  call(c, widget_method(obj, widget_vtable::kSetHighlight), obj, on);
}

// Fills one texture slot of a new widget: at once, or queued for the loader thread while
// loads are deferred. A full queue loads at once rather than writing past its end.
void slot_load(Ctx* c, uint32_t slot, uint32_t name) {
  const uint32_t n = R32(kDeferredLoadCount);
  // Deferring needs both the flag set and a free entry, since n is also the index of the entry to
  // be written.
  if (R32(kDeferredLoadFlag) == 0 || n >= deferred_load::kCapacity) {
    W32(slot, uint32_t(draw2d::texture_load(c, name, 0, 0, 0)));
    return;
  }
  // The slot reads 0 until the deferred load is done. The entry holds the address of the slot
  // itself, so the widget must neither move nor be freed while its entry is queued.
  W32(slot, 0);
  const uint32_t entry = kWidgetDeferredLoads + deferred_load::kSize * n;
  W32(entry + deferred_load::kHandleWord, slot);
  crt::format_into_buffer(c, entry + deferred_load::kName, kDeferredLoadNameFormat, name);
  // The count is raised last, once the entry it now covers is filled.
  W32(kDeferredLoadCount, n + 1);
}

// What the build needs to create a widget of one item kind: the bytes to allocate and the vtable
// to install.
struct ItemClass {
  int32_t kind;
  uint32_t size, vtable;
};
// Kinds without a row here, such as 3, are rejected by the build. A new kind also needs its cases
// in construct and in both switches of the build.
constexpr ItemClass kItemClasses[] = {
    {kItemTextButton, tb::kSize, kTextButtonVtable},
    {kItemOption, option_widget::kSize, kOptionWidgetVtable},
    {kItemImageButton, image_button_setup::kSize, kImageButtonVtable},
    {kItemValueButton, vb::kSize, kValueButtonVtable},
    {kItemImage, image_setup::kSize, kImageWidgetVtable},
};

// The constructor of each class, as far as it goes before the build's own set-up.
void construct(Ctx* c, uint32_t obj, int32_t kind, uint32_t vtable) {
  // The base vtable is written first and the class's own replaces it below, in the usual order of
  // base and derived constructors.
  W32(obj + fw::kVtable, kFrontendWidgetVtable);
  W8(obj + fw::kEnabled, 1);
  W8(obj + fw::kVisible, 1);
  W32(obj + fw::kVtable, vtable);
  // Text and value buttons share the image and press fields at the same offsets and differ in
  // where their 16-byte label lies.
  switch (kind) {
    case kItemTextButton:
    case kItemValueButton:
      for (uint32_t f :
           {tb::kImageNormal, tb::kImageHighlighted, tb::kImagePressed, tb::kImageSpare})
        W32(obj + f, 0);
      W8(obj + tb::kHighlighted, 0);
      W8(obj + tb::kPressed, 0);
      WF32(obj + tb::kPressedAt, K(kImgButtonPressedAtStart));
      WF32(obj + tb::kPressClock, RF32(flow::kFrontendZero));
      crt::memset(c, obj + (kind == kItemTextButton ? tb::kLabel : vb::kLabel), 0, 16);
      break;
    case kItemOption:
      W32(obj + option_widget::kValueIndex, 0);
      W8(obj + option_setup::kHighlighted, 0);
      break;
    case kItemImageButton:
      W8(obj + image_button_setup::kHighlighted, 0);
      // Only the first two of the four images are cleared here; the build writes all four through
      // slot_load.
      W32(obj + image_button_setup::kImages, 0);
      W32(obj + image_button_setup::kImages + 4, 0);
      break;
    default:  // image
      W32(obj + image_setup::kImage, 0);
      break;
  }
}

// The option selector's variant named by the item, or null when it names none.
const OptionVariant* option_variant(Ctx* c, uint32_t name) {
  // Compares the text of the names, not their addresses. The returned pointer refers to the
  // constant table and must not be freed.
  for (const OptionVariant& v : kOptionVariants)
    if (crt::strcmp(c, name, v.name) == 0) return &v;
  return nullptr;
}
}  // namespace

GUEST_FN(8004DDF8, 204, frontend::menu_screen_reset) {
  const uint32_t screen = c->r[3];
  const float zero = RF32(flow::kFrontendZero);
  WF32(screen + msr::kScreenClock, zero);
  W8(screen + msr::kTransitionPending, 0);
  // Here -1 stands for no requested screen, and below for no selected item, because 0 is a valid
  // value for both.
  W32(screen + msr::kRequestedScreen, uint32_t(-1));
  WF32(screen + msr::kTransitionTime, zero);
  W8(screen + msr::kRumbleActive, 0);
  WF32(screen + msr::kRumbleUntil, zero);
  W32(screen + msr::kSelectedItem, uint32_t(-1));
  W8(screen + msr::kPressLatched, 0);
  WF32(screen + msr::kPressTime, K(kImgPressTimeReset));
  // These two words lie outside the record, so resetting any screen clears them for all screens.
  W32(kScreenParamB, uint32_t(-1));
  W32(kScreenParamA, uint32_t(-1));
  // A screen with no items yet has a count of 0 and skips the loop. Otherwise each slot must hold
  // a built widget, as the highlight call reads its vtable.
  const int32_t n = int32_t(R32(screen + msr::kItemCount));
  for (int32_t i = 0; i < n; ++i) {
    set_highlight(c, R32(screen + msr::kItemSlots + 4 * uint32_t(i)), 0);
    irq_check(c);
  }
  video::remote_rumble_stop(c);
}

// The header fields go to the record in r3 while the items go to the table record chosen by r5, so
// the caller must pass a matching pair. The item count is not reset here: new items follow those
// already in the record.
GUEST_FN(8004DEC4, 5856, frontend::menu_build_from_definition) {
  const uint32_t screen = c->r[3], def = c->r[4], index = c->r[5];
  W8(screen + msr::kBuilt, 1);
  W32(screen + msr::kScreenKind, R32(def + msd::kScreenKind));
  W8(screen + msr::kPointerEnabled, R8(def + msd::kPointerEnabled));
  W8(screen + msr::kAcceptsInput, R8(def + msd::kAcceptsInput));
  // The times are floats but are copied as raw words, which keeps them bit for bit.
  W32(screen + msr::kFadeTime, R32(def + msd::kFadeTime));
  W32(screen + msr::kInputWindow, R32(def + msd::kInputWindow));
  W32(screen + msr::kShowTime, R32(def + msd::kShowTime));
  W32(screen + msr::kDefWord20, R32(def + msd::kDefWord20));
  W32(screen + msr::kParentKind, R32(def + msd::kParentKind));

  // Items are appended to the table's record of this index.
  const uint32_t record = kMenuScreenTable + msr::kSize * index;
  const uint32_t items = R32(kMenuItemDefLists + 4 * index);
  const int32_t count = menu_item_def_count(c, items);
  for (int32_t i = 0; i < count; ++i) {
    irq_check(c);
    const uint32_t d = items + mid::kSize * uint32_t(i);
    const int32_t kind = int32_t(R32(d + mid::kKind));
    const ItemClass* cls = nullptr;
    for (const ItemClass& k : kItemClasses)
      if (k.kind == kind) cls = &k;
    if (cls == nullptr) {
      // A rejected item does not end the build; the loop goes on with the next definition.
      video::assert_fail(c, 0, kBadItemKindText, kMenuSourceFile, kBadItemKindLine);
      continue;
    }
    // The record has room for a fixed number of items; more would overwrite its other fields.
    const int32_t n = int32_t(R32(record + msr::kItemCount));
    // Checked before the allocation, so a rejected item has nothing to free. With a capacity of
    // 30, n = 29 is the last accepted value and fills the slot just before kSelectedItem.
    if (n < 0 || uint32_t(n) >= msr::kItemCapacity) {
      video::assert_fail(c, 0, kBadItemKindText, kMenuSourceFile, kBadItemKindLine);
      continue;
    }
    const uint32_t obj = sys::mem_alloc_align32(c, cls->size, fw::kCategory);
    if (obj == 0) continue;  // no object to set up: the item is left out
    construct(c, obj, kind, cls->vtable);
    // This is the position in the definition list, which can differ from the slot. If item 1 of 0
    // to 2 is left out, item 2 lands in slot 1 but keeps index 2.
    W32(obj + fw::kItemIndex, uint32_t(i));

    switch (kind) {
      case kItemTextButton:
      case kItemValueButton:
        // The loads must come after construct, which zeroes these slots and would wipe the
        // handles. The spare image stays 0.
        slot_load(c, obj + tb::kImageNormal, R32(d + mid::kName));
        slot_load(c, obj + tb::kImageHighlighted, R32(d + mid::kName2));
        slot_load(c, obj + tb::kImagePressed, R32(d + mid::kName3));
        break;
      case kItemImageButton:
        slot_load(c, obj + image_button_setup::kImages, R32(d + mid::kName));
        slot_load(c, obj + image_button_setup::kImages + 4, R32(d + mid::kName2));
        slot_load(c, obj + image_button_setup::kImages + 8, kImageButtonName3);
        slot_load(c, obj + image_button_setup::kImages + 12, kImageButtonName4);
        break;
      case kItemImage:
        slot_load(c, obj + image_setup::kImage, R32(d + mid::kName));
        break;
      default: {  // option selector
        // For a selector the name field holds a variant name, not a texture name.
        const OptionVariant* v = option_variant(c, R32(d + mid::kName));
        if (v == nullptr) {
          // A selector without a variant would have no images, no available value and no
          // setting to drive: it is left out.
          video::assert_fail(c, 0, kBadItemKindText, kMenuSourceFile, kBadItemKindLine);
          // Freeing is possible here because the object is not yet in the record and no queued
          // load points into it. The category matches the one it was allocated with.
          sys::mem_free(c, obj, fw::kCategory);
          continue;
        }
        for (uint32_t k = 0; k < option_setup::kImageCount; ++k)
          if (v->images[k] != 0) slot_load(c, obj + option_setup::kImages + 4 * k, v->images[k]);
        // Turns the limit into one byte per value: a limit of 3 gives 1, 1, 1, 0 and a limit of 2
        // gives 1, 1, 0, 0.
        for (uint32_t k = 0; k < 4; ++k)
          W8(obj + option_setup::kAvailable + k, k < v->available_below ? 1 : 0);
        W32(obj + option_setup::kVariant, uint32_t(v->variant));
        break;
      }
    }

    W32(obj + fw::kLeft, R32(d + mid::kLeft));
    W32(obj + fw::kTop, R32(d + mid::kTop));
    W32(obj + fw::kRight, R32(d + mid::kRight));
    W32(obj + fw::kBottom, R32(d + mid::kBottom));
    switch (kind) {
      case kItemTextButton:
        W8(obj + tb::kHighlighted, 0);
        W32(obj + fw::kNextScreen, R32(d + mid::kDestination));
        break;
      case kItemValueButton:
        // A value button carries a value instead of a destination, so its next-screen field is not
        // written here.
        W8(obj + vb::kHighlighted, 0);
        W32(obj + vb::kValue, R32(d + mid::kParamA));
        break;
      case kItemImageButton:
        W8(obj + image_button_setup::kHighlighted, 0);
        W32(obj + fw::kNextScreen, R32(d + mid::kDestination));
        W32(obj + image_button_setup::kParamA, R32(d + mid::kParamA));
        W32(obj + image_button_setup::kParamB, R32(d + mid::kParamB));
        break;
      case kItemOption:
        W32(obj + fw::kNextScreen, R32(d + mid::kDestination));
        break;
      default:  // image
        W32(obj + fw::kNextScreen, R32(d + mid::kDestination));
        W8(obj + image_setup::kFlag, 1);
        break;
    }

    // Only a fully set-up widget reaches the record; the paths that drop an item leave the loop
    // body before this point.
    W32(record + msr::kItemCount, uint32_t(n + 1));
    W32(record + msr::kItemSlots + 4 * uint32_t(n), obj);
    // The selection is a slot number, not a definition index. With several selectors the last one
    // wins.
    if (kind == kItemOption) W32(record + msr::kSelectedItem, uint32_t(n));
  }
  c->r[3] = 1;
}

// Looks at five records at a time and calls itself for the rest. With seven items the first call
// finds no end, the second finds kind 0 at k = 2, and the result is 2 + 5 = 7. The list must end
// in a record of kind 0, as nothing else stops the search.
GUEST_FN(8004F5A4, 156, frontend::menu_item_def_count) {
  const uint32_t items = c->r[3];
  for (uint32_t k = 0; k < 5; ++k) {
    if (R32(items + mid::kSize * k + mid::kKind) == 0) {
      c->r[3] = k;
      return;
    }
  }
  c->r[3] = uint32_t(menu_item_def_count(c, items + mid::kSize * 5) + 5);
}
