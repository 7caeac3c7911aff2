// The front-end widget base class: the widgets of the menu screens and the deferred loading of
// their textures by the loader thread; the text button, option selector, image, image button and
// value button classes.
#pragma once
#include <cstdint>

#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/loader_thread.h"
#include "game/frontend/selection_step.h"
#include "runtime/decl.h"
#include "runtime/memory.h"

namespace frontend {
// ---- The base class --------------------------------------------------------------------------
// r3 texture handle (0: none bound), r4..r7 x0, y0, x1, y1 (screen pixels), f1 opacity factor:
// one textured, alpha-blended quad written straight to the graphics FIFO.
GUEST_DECL(widget_quad_draw, 8004B25C,
           void(uint32_t texture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float opacity));
// r3 address of the handle word, r4 texture name: loads at once or queues the load for the
// loader thread (the handle word then stays 0 until it is served); returns 1.
GUEST_DECL(widget_texture_load, 8004B608, int32_t(uint32_t handle_word, uint32_t name));
// r3 object (may be 0), r4 delete flag (freed when its low 16 bits, signed, are above 0);
// returns the object.
GUEST_DECL(frontend_widget_destroy, 8004B6B8, uint32_t(uint32_t obj, int32_t delete_flag));

// ---- Text button ------------------------------------------------------------------------------
// r3 object, r4 delete flag: releases the images and frees as the base class; returns the object.
GUEST_DECL(widget_a_destroy, 8004B704, uint32_t(uint32_t obj, int32_t delete_flag));
// r3 object, f1 frame time: advances the button's clock and ends a press after its period.
GUEST_DECL(text_button_update, 8004B7A8, void(uint32_t obj, float frame_time));
// r3 object, f1 horizontal offset (f2, the opacity, is not used).
GUEST_DECL(text_button_draw, 8004B7E4, void(uint32_t obj, float offset, float opacity));
// r3 object, r4 not read, r5 input code: the screen actions, then the press with its change of
// screen.
GUEST_DECL(text_button_activate, 8004BA8C, void(uint32_t obj, uint32_t pass, uint32_t input));

// ---- Option selector --------------------------------------------------------------------------
// r3 object, r4 delete flag: releases the images of the available values and frees as the base
// class; returns the object.
GUEST_DECL(widget_b_destroy, 8004BD48, uint32_t(uint32_t obj, int32_t delete_flag));
// r3 object, f1 horizontal offset (f2 not used): the image of the current value.
GUEST_DECL(option_widget_draw, 8004BDF0, void(uint32_t obj, float offset, float opacity));
// r3 object (r4 and the input code in r5 are not read): steps to the next available value and
// applies it to the selector's setting.
GUEST_DECL(option_widget_activate, 8004BEB4, void(uint32_t obj, uint32_t pass, uint32_t input));

// ---- Image and image button -------------------------------------------------------------------
// r3 object, r4 delete flag; returns the object.
GUEST_DECL(widget_c_destroy, 8004BFA4, uint32_t(uint32_t obj, int32_t delete_flag));
// r3 object, f1 horizontal offset, f2 opacity factor.
GUEST_DECL(image_widget_draw, 8004C018, void(uint32_t obj, float offset, float opacity));
// r3 object, r4 delete flag; returns the object.
GUEST_DECL(widget_d_destroy, 8004C0B0, uint32_t(uint32_t obj, int32_t delete_flag));
// r3 object, f1 frame time: does nothing.
GUEST_DECL(image_button_update, 8004C154, void(uint32_t obj, float frame_time));
// r3 object, f1 horizontal offset, f2 opacity factor: the enabled or disabled image, and the
// overlay on top while highlighted.
GUEST_DECL(image_button_draw, 8004C158, void(uint32_t obj, float offset, float opacity));
// r3 object, r4 not read, r5 input code: an enabled button requests its screen and posts its two
// parameters.
GUEST_DECL(image_button_activate, 8004C2AC, void(uint32_t obj, uint32_t pass, uint32_t input));

// ---- Value button -----------------------------------------------------------------------------
// r3 object, r4 delete flag; returns the object.
GUEST_DECL(widget_e_destroy, 8004C3A0, uint32_t(uint32_t obj, int32_t delete_flag));
// r3 object, f1 frame time (the text button's update).
GUEST_DECL(value_button_update, 8004C444, void(uint32_t obj, float frame_time));
// r3 object, f1 horizontal offset (f2 not used).
GUEST_DECL(value_button_draw, 8004C480, void(uint32_t obj, float offset, float opacity));
// r3 object, r4 not read, r5 input code: posts the button's value for the front-end mode step.
GUEST_DECL(value_button_activate, 8004C728, void(uint32_t obj, uint32_t pass, uint32_t input));

// frontend_widget: the header every widget class shares (guest memory, big-endian).
namespace frontend_widget {
inline constexpr uint32_t kVtable = 0x00;      // u32 address of the class's virtual table
inline constexpr uint32_t kEnabled = 0x04;     // u8: the pointer may select the item
inline constexpr uint32_t kVisible = 0x05;     // u8: the item is drawn
inline constexpr uint32_t kLeft = 0x08;        // s32 screen pixels
inline constexpr uint32_t kRight = 0x0C;       // s32
inline constexpr uint32_t kTop = 0x10;         // s32
inline constexpr uint32_t kBottom = 0x14;      // s32
inline constexpr uint32_t kNextScreen = 0x18;  // s32 screen an activation leads to, -1 none
inline constexpr uint32_t kItemIndex = 0x1C;   // s32 position of the item's definition
inline constexpr uint32_t kHeaderSize = 0x20;
// Allocation category of every widget object.
inline constexpr int32_t kCategory = 4;
}  // namespace frontend_widget

// widget_vtable: 40 bytes, two words no routine reads and eight method slots; each method takes
// the object in r3.
namespace widget_vtable {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kDestroy = 0x08;        // u32: r4 delete flag; returns the object
inline constexpr uint32_t kDraw = 0x0C;           // u32: f1 horizontal offset, f2 opacity
inline constexpr uint32_t kPointerNotify = 0x10;  // u32: r4 channel, r5 x, r6 y
inline constexpr uint32_t kActivate = 0x18;       // u32: r5 input code
inline constexpr uint32_t kUpdate = 0x1C;         // u32: f1 frame time
inline constexpr uint32_t kSetHighlight = 0x20;   // u32: r4 flag (low byte)
inline constexpr uint32_t kIsSelectable = 0x24;   // u32: returns 1 or 0
}  // namespace widget_vtable
// The guest address of a widget's method: the word at `slot` of the object's virtual table (the
// screens call it with call<R>(c, widget_method(obj, slot), obj, ...)).
inline uint32_t widget_method(uint32_t obj, uint32_t slot) {
  return R32(R32(obj + frontend_widget::kVtable) + slot);
}

// The classes' virtual tables (game data).
inline constexpr uint32_t kImageButtonVtable = 0x801C2438u;
inline constexpr uint32_t kOptionWidgetVtable = 0x801C2460u;
inline constexpr uint32_t kImageWidgetVtable = 0x801C2488u;
inline constexpr uint32_t kValueButtonVtable = 0x801C24B0u;
inline constexpr uint32_t kTextButtonVtable = 0x801C24D8u;
inline constexpr uint32_t kFrontendWidgetVtable = 0x801C2500u;

// widget_deferred_loads: texture requests of 68 bytes {+0 address of the handle word, +4 name}
// that the loader thread fills.
inline constexpr uint32_t kWidgetDeferredLoads = flow::kTextureRequestQueue;
namespace deferred_load {
inline constexpr uint32_t kSize = 68;
inline constexpr uint32_t kHandleWord = 0;  // u32
inline constexpr uint32_t kName = 4;        // kNameSize bytes
inline constexpr uint32_t kNameSize = 64;
inline constexpr uint32_t kCapacity = flow::texture_request::kCapacity;
}  // namespace deferred_load
static_assert(deferred_load::kName + deferred_load::kNameSize <= deferred_load::kSize);
// deferred_load_count (s32): entries queued; deferred_load_flag (s32): non-zero while loads are
// queued instead of made.
inline constexpr uint32_t kDeferredLoadCount = flow::kTextureRequestsPosted;
inline constexpr uint32_t kDeferredLoadFlag = flow::kTextureRequestsDeferred;
// Format string of a queued name (game data).
inline constexpr uint32_t kDeferredLoadNameFormat = 0x801944BCu;

// f32 image constants of the widget quad: depth and first texture coordinate, second texture
// coordinate, and the scale of the opacity factor to an alpha byte.
inline constexpr uint32_t kImgWidgetZero = flow::kFrontendZero;
inline constexpr uint32_t kImgWidgetOne = flow::kFrontendOne;
inline constexpr uint32_t kImgWidgetAlphaScale = 0x8038A5F0u;

// ---- Text button and value button -------------------------------------------------------------
// text_button_widget (80 bytes) and value_button_widget (84 bytes): the fields after the header.
namespace text_button_widget {
inline constexpr uint32_t kSize = 80;
inline constexpr uint32_t kHighlighted = 0x21;       // u8
inline constexpr uint32_t kImageNormal = 0x24;       // u32 texture handles
inline constexpr uint32_t kImageHighlighted = 0x28;  // u32
inline constexpr uint32_t kImagePressed = 0x2C;      // u32
inline constexpr uint32_t kImageSpare = 0x30;        // u32 never drawn
inline constexpr uint32_t kPressed = 0x34;           // u8
inline constexpr uint32_t kPressedAt = 0x38;         // f32 press_clock at the press
inline constexpr uint32_t kPressClock = 0x3C;        // f32 sum of the frame times
inline constexpr uint32_t kLabel = 0x40;             // char[16]
}  // namespace text_button_widget
// `value_button_widget`: 84 bytes.
namespace value_button_widget {
inline constexpr uint32_t kSize = 84;
using text_button_widget::kHighlighted, text_button_widget::kImageNormal,
    text_button_widget::kImageHighlighted, text_button_widget::kImagePressed,
    text_button_widget::kImageSpare, text_button_widget::kPressed, text_button_widget::kPressedAt,
    text_button_widget::kPressClock;
inline constexpr uint32_t kValue = 0x40;  // s32 value posted on activation
inline constexpr uint32_t kLabel = 0x44;  // char[16]
}  // namespace value_button_widget
// ---- Option selector, image and image button --------------------------------------------------
// option_widget (84 bytes): one image per value in a normal and a highlighted set, which of the
// four values may be chosen, and the setting the selector drives.
namespace option_widget {
inline constexpr uint32_t kSize = 84;
inline constexpr uint32_t kImagesNormal = 0x24;       // u32[4] texture handles by value
inline constexpr uint32_t kImagesHighlighted = 0x34;  // u32[4]
inline constexpr uint32_t kValueAvailable = 0x44;     // u8[4]: 1 when the value may be chosen
inline constexpr uint32_t kHighlighted = 0x48;        // u8
inline constexpr uint32_t kValueIndex = 0x4C;         // s32 0..3
inline constexpr uint32_t kSettingKind = 0x50;        // s32, one of the kinds below
inline constexpr uint32_t kValueCount = 4;
// setting_a through save_setting_a_apply, setting_b through save_setting_apply, and the live
// copies of setting_c.
inline constexpr int32_t kSettingKindA = 0, kSettingKindB = 1, kSettingKindC = 2;
}  // namespace option_widget
// image_widget (40 bytes): a static picture.
namespace image_widget {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kConstructionMarker = 0x20;  // u8, 1; not read
inline constexpr uint32_t kImage = 0x24;               // u32 texture handle
}  // namespace image_widget
// image_button_widget (64 bytes): a picture button leading to another screen.
namespace image_button_widget {
inline constexpr uint32_t kSize = 64;
inline constexpr uint32_t kHighlighted = 0x21;    // u8
inline constexpr uint32_t kImageEnabled = 0x24;   // u32 texture handles
inline constexpr uint32_t kImageDisabled = 0x28;  // u32
inline constexpr uint32_t kImageOverlay = 0x2C;   // u32 drawn over the button while highlighted
inline constexpr uint32_t kImageExtra = 0x30;     // u32 never drawn
inline constexpr uint32_t kParamA = 0x34;         // s32 posted to screen_param_a
inline constexpr uint32_t kParamB = 0x38;         // s32 posted to screen_param_b
}  // namespace image_button_widget
// The name of the cue an option selector plays when it steps: the start-press cue.
inline constexpr uint32_t kOptionCueName = kStartPressCue;

// The press codes the text, value and image buttons accept: A, B, C and Z.
inline constexpr uint32_t kPressCodes[] = {0x1, 0x2, 0x800, 0x1000};
// f32: the pressed period of a text button and the delay before its change of screen.
inline constexpr uint32_t kImgPressPeriod = 0x8038A600u;
// The name of the cue a press plays (game data).
inline constexpr uint32_t kPressCueName = 0x801944EFu;

// Globals the buttons read or write (owned by the front-end mode).
inline constexpr uint32_t kCurrentScreenIndex = flow::kMenuCurrentScreen;  // s32
inline constexpr uint32_t kChosenValue = flow::kFrontendAltValue;          // s32
inline constexpr uint32_t kValueChosenFlag = flow::kFrontendAltChosen;     // u8
inline constexpr uint32_t kIntroPhaseActive = flow::kCursorHiddenC;        // u8
inline constexpr uint32_t kAllUnlockedFlag = flow::kAllUnlockedFlag;       // u8
inline constexpr uint32_t kSavePhaseActive = flow::kSavePhaseActive;       // u8
inline constexpr uint32_t kSettingCLive = flow::kPartnerSetting;           // s32

// The screen positions {screen index, item index} whose text buttons run an action: the end
// of the intro, the reset to the defaults, the start of the save phase.
inline constexpr int32_t kIntroEndScreen = 7, kIntroEndItem = 6;
inline constexpr int32_t kResetScreen = 16, kResetItem = 3;
inline constexpr int32_t kSaveScreen = 10, kSaveItem = 5;
// The screen kind whose option selectors the reset sets, and their item slots.
inline constexpr int32_t kSettingsScreenKind = 10;
inline constexpr uint32_t kSettingASlot = 2, kSettingBSlot = 3, kSettingCSlot = 6;
}  // namespace frontend
