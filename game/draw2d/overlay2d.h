// The 16-entry 2D overlay list and the 2D layer's start-up.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace draw2d {

// Brings up the 2D layer (view, texture manager, mesh layer, draw list, effect orientation):
// 1, or the view set-up's result when that is not 1.
GUEST_DECL(draw2d_system_init, 80021A10, int32_t());
// Clears the list and restores the default duration, size and frame rate; returns 1.
GUEST_DECL(overlay_list_init, 80021AA0, int32_t());
// r3 x, r4 y (screen pixels), r5 row byte (low byte): writes the next slot of the ring with the
// current duration.
GUEST_DECL(overlay_list_add, 80021AF4, void(int32_t x, int32_t y, uint32_t row));
// f1 time step: ages the running entries and queues a quad for each one still running.
GUEST_DECL(overlay_list_draw, 80021B60, void(float step));
// Clears the 16 entries; the next index and the style values stay.
GUEST_DECL(overlay_list_clear, 80021CD0, void());
// f1 duration, r3 size (low byte): the style of new entries; the idle value or a size of 0
// restores the defaults.
GUEST_DECL(overlay_list_set_float, 80021D00, void(float duration, uint32_t size));

// overlay_list: kOverlayListEntries overlay_list_entry records.
inline constexpr uint32_t kOverlayList = 0x801EC668u;
inline constexpr uint32_t kOverlayListEntries = 16;
namespace overlay_list_entry {        // 16 bytes
inline constexpr uint32_t kX = 0;     // s32 centre x (pixels)
inline constexpr uint32_t kY = 4;     // s32 centre y
inline constexpr uint32_t kTime = 8;  // f32 remaining time (0 while never used)
inline constexpr uint32_t kRow = 12;  // u8 strip row: 0 v = 64, else v = 96
inline constexpr uint32_t kSize = 16;
}  // namespace overlay_list_entry

// Small-data state of the list.
inline constexpr uint32_t kOverlayListNext = 0x8038883Cu;       // s32 next index (0-15)
inline constexpr uint32_t kOverlayListDuration = 0x80388168u;   // f32 time of new entries
inline constexpr uint32_t kOverlayListSize = 0x8038816Cu;       // u8 side of the square
inline constexpr uint32_t kOverlayListFrameRate = 0x80388838u;  // f32 numerator / duration
inline constexpr uint8_t kOverlayListDefaultSize = 29;
// Image constants: default duration, frame-count numerator, idle value (also the rotation of
// every sprite), 2^52 bias (double) of the idle test's unsigned conversion.
inline constexpr uint32_t kImgOverlayDefaultDuration = 0x80389D28u;
inline constexpr uint32_t kImgOverlayRateNumerator = 0x80389D2Cu;
inline constexpr uint32_t kImgOverlayIdle = 0x80389D30u;
inline constexpr uint32_t kImgOverlayBias = 0x80389D38u;

}  // namespace draw2d
