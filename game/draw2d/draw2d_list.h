// The 2D quad draw list: 256 textured quads queued during the frame and drawn by draw2d_flush.
#pragma once
#include <cstdint>

inline constexpr uint32_t kDraw2dListWord = 0x803887E0u;  // draw2d_list pointer, 0: none
inline constexpr uint32_t kDraw2dGxState = 0x803887F0u;   // TEV set-up left by the last run

// draw2d_list (0x6508 bytes, heap category 4).
inline constexpr uint32_t kListQuads = 0x0000,  // 256 x 96: four draw2d_vertex per quad
    kListHandles = 0x6000,                      // 256 x s32 texture handle (one reference each)
    kListBlend = 0x6400,                        // 256 x u8: 0 alpha blend, else additive
    kListCount = 0x6500,                        // u32 queued quads
    kListSize = 0x6508;
inline constexpr uint32_t kListCapacity = 256, kQuadSize = 96, kListHeapCategory = 4;

// draw2d_vertex (24 bytes): u, v, colour bytes A B G R, x, y, z.
inline constexpr uint32_t kVtxU = 0, kVtxV = 4, kVtxColour = 8, kVtxX = 12, kVtxY = 16, kVtxZ = 20,
                          kVtxSize = 24;

// Image constants.
inline constexpr uint32_t kD2Zero = 0x803899E0u,  // z of every vertex, projection top/left
    kD2Near = 0x803899E4u, kD2Far = 0x803899E8u,
                          kD2Half = 0x803899ECu,  // centre factor
    kD2RotThreshold = 0x803899F0u,                // rotation threshold
    kD2DigitCells = 0x80389A08u,                  // digit cells per strip width
    kD2DigitV = 0x80389A0Cu,                      // v extent of a digit (float path)
    kD2ScreenBottom = 0x803888C0u, kD2ScreenRight = 0x803888C4u, kD2CameraPos = 0x8018F2F0u,
                          kD2CameraUp = 0x8018F2FCu;

// Guest addresses.
inline constexpr uint32_t kDraw2dListAlloc = 0x80017CDCu, kDraw2dFlush = 0x80017D40u,
                          kQuad2dRotateCorners = 0x80018758u, kQuad2dAddColour = 0x8001890Cu,
                          kQuad2dAdd = 0x80018964u, kQuad2dAddB = 0x80018D88u,
                          kQuad2dAddC = 0x80019068u, kQuad2dAddComposite = 0x80019388u;

// Stored colour: ARGB with bytes 0 and 2 exchanged (memory order A, B, G, R).
constexpr uint32_t draw2d_colour(uint32_t argb) {
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}
static_assert(draw2d_colour(0x11223344u) == 0x11443322u);
