// The 16-entry 2D overlay list and the 2D layer's start-up.
#pragma once
#include <cstdint>

// overlay_list: 16 overlay_list_entry records of 16 bytes.
inline constexpr uint32_t kOverlayList = 0x801EC668u, kOverlayEntries = 16, kOverlayEntrySize = 16;
inline constexpr uint32_t kOvX = 0,  // s32 centre x (pixels)
    kOvY = 4,                        // s32 centre y
    kOvTime = 8,                     // f32 remaining time (0 while never used)
    kOvRow = 12;                     // u8 strip row: 0 v = 64, else v = 96

// Small-data state.
inline constexpr uint32_t kOverlayNext = 0x8038883Cu, kOverlayDuration = 0x80388168u,
                          kOverlaySize = 0x8038816Cu, kOverlayFrameRate = 0x80388838u;
inline constexpr uint8_t kOverlayDefaultSize = 29;
// Image constants: default duration, frame-count numerator, idle value, 2^52 bias (double).
inline constexpr uint32_t kOvDefaultDuration = 0x80389D28u, kOvRateNumerator = 0x80389D2Cu,
                          kOvIdle = 0x80389D30u, kOvBias = 0x80389D38u;
// The sprite texture (status_display_texture, loaded by the status display).
inline constexpr uint32_t kStatusDisplayTexture = 0x80388CFCu;
// graphics_config: +4 width, +8 height, +0xC view flags, +0x14 texture entries, +0x18/+0x1C.
inline constexpr uint32_t kGraphicsConfig = 0x801B6A20u;

inline constexpr uint32_t kDraw2dSystemInit = 0x80021A10u, kOverlayListInit = 0x80021AA0u,
                          kOverlayListAdd = 0x80021AF4u, kOverlayListDraw = 0x80021B60u,
                          kOverlayListClear = 0x80021CD0u, kOverlayListSetFloat = 0x80021D00u;
