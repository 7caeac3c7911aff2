// Menu building from a definition: turns a screen definition and its item definitions into a
// menu_screen_record of menu_screen_table and one widget per item.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// r3 menu_screen_record, r4 its menu_screen_def, r5 screen index 0-16: builds the screen's
// widgets; returns 1.
GUEST_DECL(menu_build_from_definition, 8004DEC4,
           int32_t(uint32_t screen, uint32_t def, uint32_t index));

// menu_screen_table: 17 menu_screen_records, record n at kMenuScreenTable + kSize * n.
inline constexpr uint32_t kMenuScreenTable = 0x8022B2C4u;
inline constexpr uint32_t kMenuScreenCount = 17;
namespace menu_screen_record {
inline constexpr uint32_t kSize = 188;
inline constexpr uint32_t kItemCount = 0x00;          // s32
inline constexpr uint32_t kItemSlots = 0x04;          // 30 widget addresses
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
inline constexpr uint32_t kParentKind = 0xB0;         // s32, -1 none
inline constexpr uint32_t kBuilt = 0xB4;              // u8
inline constexpr uint32_t kPressLatched = 0xB5;       // u8
inline constexpr uint32_t kPressTime = 0xB8;          // f32
}  // namespace menu_screen_record
}  // namespace frontend
