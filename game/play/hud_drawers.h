// The HUD element drawers: each turns one player's HUD slot into 2D quads by the layout of its
// element (record k of the element block for element k), mirrored for the right-hand player.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Elements 1-3: r3 countdown (its low byte), r4 player, f1 the slot's fire_time.
GUEST_DECL(hud_draw_element_1, 800B3710, void(uint8_t count, uint32_t player, float time));
GUEST_DECL(hud_draw_element_2, 800B3BB4, void(uint8_t count, uint32_t player, float time));
GUEST_DECL(hud_draw_element_3, 800B3FB8, void(uint8_t count, uint32_t player, float time));
// Elements 4-8: r3 slot, r4 player.
GUEST_DECL(hud_draw_element_4, 800B438C, void(uint32_t slot, uint32_t player));
GUEST_DECL(hud_draw_element_5, 800B47A8, void(uint32_t slot, uint32_t player));
GUEST_DECL(hud_draw_element_7, 800B4BBC, void(uint32_t slot, uint32_t player));
GUEST_DECL(hud_draw_element_8, 800B50D8, void(uint32_t slot, uint32_t player));
GUEST_DECL(hud_draw_element_6, 800B5568, void(uint32_t slot, uint32_t player));

// The icon-slot table of element 4: 48-byte records by movie frame, six (s32 dx, s32 dy) pairs.
inline constexpr uint32_t kHudIconSlots = 0x801C53E8u;
inline constexpr uint32_t kHudIconSlotsSize = 48;

// Image constants (f32) of the drawers, by role: the margin between the screen edge and the HUD
// (a full gauge is kImgHudUnit).
inline constexpr uint32_t kImgHudMargin = 0x8038BC24u;
// Element 1: frame row and right-hand frame edge; group count position; icon starts and steps;
// the time the icons slide in.
inline constexpr uint32_t kImgHud1Row = 0x8038BBBCu;
inline constexpr uint32_t kImgHud1FrameRight = 0x8038BC20u;
inline constexpr uint32_t kImgHud1CountLeft = 0x8038BC28u;
inline constexpr uint32_t kImgHud1CountRow = 0x8038BC2Cu;
inline constexpr uint32_t kImgHud1CountRight = 0x8038BC30u;
inline constexpr uint32_t kImgHud1IconLeft = 0x8038BC34u;
inline constexpr uint32_t kImgHud1StepLeft = 0x8038BC38u;
inline constexpr uint32_t kImgHud1IconRight = 0x8038BC3Cu;
inline constexpr uint32_t kImgHud1StepRight = 0x8038BC40u;
inline constexpr uint32_t kImgHud1Slide = 0x8038BC44u;
// Element 2: the rise of the newest icon (base and rate) and its time (also the common size
// fraction of the view's boxes).
inline constexpr uint32_t kImgHud2RiseRate = 0x8038BC48u;
inline constexpr uint32_t kImgHudBoxWidth = 0x8038BC4Cu;
inline constexpr uint32_t kImgHud2Rise = 0x8038BBC0u;
// Element 3: frame, icon columns, slide time and row step, column moves.
inline constexpr uint32_t kImgHud3FrameRow = 0x8038BBD4u;
inline constexpr uint32_t kImgHud3IconLeft = 0x8038BC50u;
inline constexpr uint32_t kImgHud3FrameRight = 0x8038BC54u;
inline constexpr uint32_t kImgHud3IconRight = 0x8038BC58u;
inline constexpr uint32_t kImgHud3IconRow = 0x8038BC5Cu;
inline constexpr uint32_t kImgHud3Slide = 0x8038BC60u;
inline constexpr uint32_t kImgHud3RowStep = 0x8038BC64u;
inline constexpr uint32_t kImgHud3ColumnEven = 0x8038BC68u;
inline constexpr uint32_t kImgHud3ColumnOdd = 0x8038BC6Cu;
// Element 5 (fractions of the view): frame x left, y, height, x right; icon row, width,
// height, row step, x left, x right (the last also the right-hand box edge of 7 and 8).
inline constexpr uint32_t kImgHud5FrameLeft = 0x8038BC70u;
inline constexpr uint32_t kImgHud5FrameRow = 0x8038BC74u;
inline constexpr uint32_t kImgHud5FrameHeight = 0x8038BC78u;
inline constexpr uint32_t kImgHud5FrameRight = 0x8038BC7Cu;
inline constexpr uint32_t kImgHud5IconRow = 0x8038BC80u;
inline constexpr uint32_t kImgHud5IconWidth = 0x8038BC84u;
inline constexpr uint32_t kImgHud5IconHeight = 0x8038BC88u;
inline constexpr uint32_t kImgHud5IconStep = 0x8038BC8Cu;
inline constexpr uint32_t kImgHud5IconLeft = 0x8038BC90u;
inline constexpr uint32_t kImgHud5IconRight = 0x8038BC94u;
// Elements 6-8 (fractions of the view): box row of 7 and 8, box height; element 7's gauge bar
// x left and right, width, height and top; element 6's box x left and right.
inline constexpr uint32_t kImgHudBoxRow = 0x8038BC98u;
inline constexpr uint32_t kImgHudBoxHeight = 0x8038BC9Cu;
inline constexpr uint32_t kImgHud7BarLeft = 0x8038BCA0u;
inline constexpr uint32_t kImgHud7BarRight = 0x8038BCA4u;
inline constexpr uint32_t kImgHud7BarWidth = 0x8038BCA8u;
inline constexpr uint32_t kImgHud7BarHeight = 0x8038BCACu;
inline constexpr uint32_t kImgHud7BarTop = 0x8038BCB0u;
inline constexpr uint32_t kImgHud6BoxLeft = 0x8038BCB4u;
inline constexpr uint32_t kImgHud6BoxRight = 0x8038BCB8u;
}  // namespace play
