// Menu building from a definition: turns a screen definition and its item definitions into a
// menu_screen_record of menu_screen_table and one widget per item.
#pragma once
#include <cstdint>

#include "game/flow/frontend_mode.h"
#include "game/flow/loader_thread.h"
#include "runtime/decl.h"

namespace frontend {
// r3 menu_screen_record, r4 its menu_screen_def, r5 screen index 0-16: builds the screen's
// widgets; returns 1.
GUEST_DECL(menu_build_from_definition, 8004DEC4,
           int32_t(uint32_t screen, uint32_t def, uint32_t index));
// r3 menu_item_def array: the number of records before the first whose kind is 0.
GUEST_DECL(menu_item_def_count, 8004F5A4, int32_t(uint32_t items));

// menu_screen_table: 17 menu_screen_records, record n at kMenuScreenTable + kSize * n.
inline constexpr uint32_t kMenuScreenTable = 0x8022B2C4u;
inline constexpr uint32_t kMenuScreenCount = 17;
// `menu_screen_record`: 188 bytes.
namespace menu_screen_record {
inline constexpr uint32_t kSize = 188;
inline constexpr uint32_t kItemCount = 0x00;          // s32
inline constexpr uint32_t kItemSlots = 0x04;          // kItemCapacity x u32 widget addresses
inline constexpr uint32_t kSelectedItem = 0x7C;       // s32, -1 none
inline constexpr uint32_t kScreenClock = 0x80;        // f32 seconds on the screen
inline constexpr uint32_t kTransitionPending = 0x84;  // u8
inline constexpr uint32_t kRequestedScreen = 0x88;    // s32 screen kind, -1 none
inline constexpr uint32_t kTransitionTime = 0x8C;     // f32
inline constexpr uint32_t kRumbleActive = 0x90;       // u8
inline constexpr uint32_t kRumbleUntil = 0x94;        // f32
inline constexpr uint32_t kScreenKind = 0x98;         // s32
inline constexpr uint32_t kPointerEnabled = 0x9C;     // u8
inline constexpr uint32_t kAcceptsInput = 0x9D;       // u8
inline constexpr uint32_t kFadeTime = 0xA0;           // f32
inline constexpr uint32_t kInputWindow = 0xA4;        // f32
inline constexpr uint32_t kShowTime = 0xA8;           // f32
inline constexpr uint32_t kDefWord20 = 0xAC;          // s32, read by no front-end routine
inline constexpr uint32_t kParentKind = 0xB0;         // s32, -1 none
inline constexpr uint32_t kBuilt = 0xB4;              // u8
inline constexpr uint32_t kPressLatched = 0xB5;       // u8
inline constexpr uint32_t kPressTime = 0xB8;          // f32
inline constexpr uint32_t kItemCapacity = 30;
}  // namespace menu_screen_record
static_assert(menu_screen_record::kPressTime + 4 <= menu_screen_record::kSize);
static_assert(menu_screen_record::kItemSlots + 4 * menu_screen_record::kItemCapacity <=
              menu_screen_record::kSelectedItem);

// menu_screen_defs (game data): one 28-byte menu_screen_def per screen index.
inline constexpr uint32_t kMenuScreenDefs = flow::kMenuDefinitionTable;
namespace menu_screen_def {
inline constexpr uint32_t kSize = flow::kMenuDefinitionSize;
inline constexpr uint32_t kScreenKind = 0x00;      // s32
inline constexpr uint32_t kPointerEnabled = 0x04;  // u8
inline constexpr uint32_t kAcceptsInput = 0x05;    // u8
inline constexpr uint32_t kFadeTime = 0x08;        // f32
inline constexpr uint32_t kInputWindow = 0x0C;     // f32
inline constexpr uint32_t kShowTime = 0x10;        // f32
inline constexpr uint32_t kDefWord20 = 0x14;       // s32
inline constexpr uint32_t kParentKind = 0x18;      // s32
}  // namespace menu_screen_def

// menu_item_def_lists (game data): per screen index the address of its menu_item_def array,
// which ends at the first record of kind 0.
inline constexpr uint32_t kMenuItemDefLists = 0x801C23A8u;
// `menu_item_def`: 44 bytes.
namespace menu_item_def {
inline constexpr uint32_t kSize = 44;
inline constexpr uint32_t kKind = 0x00;         // s32 menu_item_kind
inline constexpr uint32_t kName = 0x04;         // u32 first texture name or option variant name
inline constexpr uint32_t kName2 = 0x08;        // u32 second texture name
inline constexpr uint32_t kName3 = 0x0C;        // u32 third texture name
inline constexpr uint32_t kLeft = 0x10;         // s32 x0
inline constexpr uint32_t kTop = 0x14;          // s32 y0
inline constexpr uint32_t kRight = 0x18;        // s32 x1
inline constexpr uint32_t kBottom = 0x1C;       // s32 y1
inline constexpr uint32_t kDestination = 0x20;  // s32 screen kind an activation leads to
inline constexpr uint32_t kParamA = 0x24;       // s32
inline constexpr uint32_t kParamB = 0x28;       // s32
}  // namespace menu_item_def
// menu_item_kind values (0 ends a list; any other value is rejected).
inline constexpr int32_t kItemTextButton = 1, kItemOption = 2, kItemImageButton = 4,
                         kItemValueButton = 5, kItemImage = 6;

// Fields the build sets up in the classes that have no record of their own here: the image
// button's highlight, four images and two parameters; the image's drawn flag and image; the
// option selector's eight images, four availability bytes, highlight and variant.
// `image_button_setup`: the image button's 64 bytes.
namespace image_button_setup {
inline constexpr uint32_t kSize = 64;
inline constexpr uint32_t kHighlighted = 0x21;  // u8
inline constexpr uint32_t kImages = 0x24;       // 4 x u32 texture handles
inline constexpr uint32_t kParamA = 0x34;       // s32
inline constexpr uint32_t kParamB = 0x38;       // s32
}  // namespace image_button_setup
// `image_setup`: the image's 40 bytes.
namespace image_setup {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kFlag = 0x20;   // u8, 1
inline constexpr uint32_t kImage = 0x24;  // u32 texture handle
}  // namespace image_setup
namespace option_setup {
inline constexpr uint32_t kImages = 0x24;  // kImageCount x u32 texture handles, +0x24..+0x40
inline constexpr uint32_t kImageCount = 8;
inline constexpr uint32_t kAvailable = 0x44;    // 4 x u8, one per value index
inline constexpr uint32_t kHighlighted = 0x48;  // u8
inline constexpr uint32_t kVariant = 0x50;      // s32 0..2
}  // namespace option_setup

// The option selector's variants (game data): the variant name an item names, the fixed
// texture names of its eight image slots (0: slot left as it is), the value indexes below
// `available_below` that are available, and the variant word.
struct OptionVariant {
  uint32_t name;
  uint32_t images[option_setup::kImageCount];
  uint32_t available_below;
  int32_t variant;
};
inline constexpr uint32_t kOptionAName = 0x80194825u;
inline constexpr uint32_t kOptionAImage0 = 0x801944FBu;
inline constexpr uint32_t kOptionAImage1 = 0x8019451Au;
inline constexpr uint32_t kOptionAImage2 = 0x80194539u;
inline constexpr uint32_t kOptionAImage4 = 0x80194559u;
inline constexpr uint32_t kOptionAImage5 = 0x80194578u;
inline constexpr uint32_t kOptionAImage6 = 0x80194597u;
inline constexpr uint32_t kOptionBName = 0x8019482Du;
inline constexpr uint32_t kOptionBImage0 = 0x801945B7u;
inline constexpr uint32_t kOptionBImage1 = 0x801945D4u;
inline constexpr uint32_t kOptionBImage2 = 0x801945F0u;
inline constexpr uint32_t kOptionBImage3 = 0x8019460Du;
inline constexpr uint32_t kOptionBImage4 = 0x8019462Cu;
inline constexpr uint32_t kOptionBImage5 = 0x80194649u;
inline constexpr uint32_t kOptionBImage6 = 0x80194665u;
inline constexpr uint32_t kOptionBImage7 = 0x80194682u;
inline constexpr uint32_t kOptionCName = 0x8019483Au;
inline constexpr uint32_t kOptionCImage0 = 0x801946A1u;
inline constexpr uint32_t kOptionCImage1 = 0x801946C0u;
inline constexpr uint32_t kOptionCImage4 = 0x801946DEu;
inline constexpr uint32_t kOptionCImage5 = 0x801946FDu;
inline constexpr OptionVariant kOptionVariants[] = {
    {kOptionAName,
     {kOptionAImage0, kOptionAImage1, kOptionAImage2, 0, kOptionAImage4, kOptionAImage5,
      kOptionAImage6, 0},
     3,
     0},
    {kOptionBName,
     {kOptionBImage0, kOptionBImage1, kOptionBImage2, kOptionBImage3, kOptionBImage4,
      kOptionBImage5, kOptionBImage6, kOptionBImage7},
     4,
     1},
    {kOptionCName,
     {kOptionCImage0, kOptionCImage1, 0, 0, kOptionCImage4, kOptionCImage5, 0, 0},
     2,
     2},
};

// The image button's fixed third and fourth texture names (game data).
inline constexpr uint32_t kImageButtonName3 = 0x8019477Au, kImageButtonName4 = 0x80194792u;
// f32 initial pressed-at time of the buttons (the press clock starts at kFrontendZero).
inline constexpr uint32_t kImgButtonPressedAtStart = flow::kFrontendMoviePlaceE;
// The assertion arguments of a rejected item kind: expression text, source file, line.
inline constexpr uint32_t kBadItemKindText = 0x80194844u;
inline constexpr uint32_t kMenuSourceFile = 0x801944D0u;
inline constexpr int32_t kBadItemKindLine = 2410;
}  // namespace frontend
