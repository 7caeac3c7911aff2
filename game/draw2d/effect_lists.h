// Effect lists: batches of textured screen-space quads sharing one texture cut into 32-pixel
// cells, in up to ten slots; and the sprite records the particle code turns into their quads.
//
// A slot number (0-9) is a list's handle; every operation uses only its low byte and answers -1
// for a slot above 9 or a free one.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace draw2d {

// Builds effect_projection from the view size (once, at boot).
GUEST_DECL(effect_orientation_init, 800850D8, void());
// r3 texture name, r4 sort mode (0 none, 1 ascending z, else descending), r5 growable (low
// byte), r6 / r7 vertex capacity requests of arrays A and B (low 16 bits; 0: 512 and 256): the
// slot, -1 for no name, -2 when all slots are used, -3 when an allocation fails or the texture
// is missing or smaller than 32 x 32.
GUEST_DECL(effect_list_create, 800851F4,
           int32_t(uint32_t name, int32_t sort_mode, uint32_t growable, uint32_t request_a,
                   uint32_t request_b));
// r3 slot: releases the list; 1, or -1.
GUEST_DECL(effect_list_destroy, 800854C0, int32_t(uint32_t slot));
// r3 slot, r4 four corners (x, y, z floats), r5 texture rectangle (s0, t0, s1, t1 floats), r6
// colour 0xAARRGGBB, r7 array selector (low byte: 0 alpha-blended A, else additive B): 1 added,
// 0 the array is full and did not grow, -1.
GUEST_DECL(effect_list_add, 80085578,
           int32_t(uint32_t slot, uint32_t corners, uint32_t rect, uint32_t colour,
                   uint32_t selector));
// r3 slot, r4 effect_sprite, r5 projection selector (low byte: 0 camera, else
// effect_projection), r6 clip flag (low byte): projects the sprite and adds its quad. -1 (also
// for no record), 0 when clipped, else effect_list_add's result.
GUEST_DECL(effect_chain_update, 8008580C,
           int32_t(uint32_t slot, uint32_t sprite, uint32_t projection, uint32_t clip));
// r3 first effect_vertex, r4 vertex count, r5 blend selector (0 alpha blend, else additive):
// draws them as quads under the screen projection.
GUEST_DECL(ortho_primitives_draw, 80085E94,
           void(uint32_t vertices, uint32_t count, uint32_t selector));
// r3 slot: draws (sorted by depth when the list asks for it) and empties the list; 1, or -1.
GUEST_DECL(effect_lists_draw, 8008611C, int32_t(uint32_t slot));

// effect_list_table: kEffectListSlots words, 0 (free) or the address of an effect_list header.
inline constexpr uint32_t kEffectListTable = 0x8025A4A0u;
inline constexpr uint32_t kEffectListSlots = 10;
// effect_projection (84 bytes), written once at boot.
inline constexpr uint32_t kEffectProjection = 0x8025A4C8u;

// Game-data floats of the effect projection and of the sprites' placing.
// The field of view of the effect projection.
inline constexpr uint32_t kImgEffectFov = 0x8038B300u;
// The vertical slope of the effect projection (copied to effect_projection).
inline constexpr uint32_t kImgEffectFovTan = 0x8038B304u;
// The scale of the projection's angle.
inline constexpr uint32_t kImgEffectAngleScale = 0x8038B308u;
// Copied to effect_projection +16, which the effect code does not read.
inline constexpr uint32_t kImgEffectSpare = 0x8038B30Cu;
// One half: the viewport's scale; also the projection's near plane.
inline constexpr uint32_t kImgEffectHalf = 0x8038B310u;
inline constexpr uint32_t kImgEffectFar = 0x8038B314u;       // the projection's far plane
inline constexpr uint32_t kImgEffectCellSize = 0x8038B318u;  // the cell size in texels
// The cell inset in texels; also the farthest depth placed.
inline constexpr uint32_t kImgEffectCellInset = 0x8038B31Cu;
inline constexpr uint32_t kImgEffectSpriteScale = 0x8038B328u;  // the sprite size factor
inline constexpr uint32_t kImgEffectNearDepth = 0x8038B32Cu;    // the nearest depth placed
// The screen's left and top bound, the ortho view's edges.
inline constexpr uint32_t kImgEffectScreenEdge = 0x8038B330u;
// The ortho near plane; also the upper bound of an axis-aligned angle.
inline constexpr uint32_t kImgEffectOrthoNear = 0x8038B334u;
// The lower bound of an axis-aligned angle.
inline constexpr uint32_t kImgEffectAxisAngleLow = 0x8038B338u;
inline constexpr uint32_t kImgEffectOrthoFar = 0x8038B348u;  // the ortho far plane
// Camera position and up vector (three floats each) of ortho_primitives_draw.
inline constexpr uint32_t kImgEffectEye = 0x801998A0u;
inline constexpr uint32_t kImgEffectUp = 0x801998ACu;
// Image strings: the draw report, and the file and text of the failed-copy assertion.
inline constexpr uint32_t kImgEffectDrawReport = 0x80199900u;
inline constexpr uint32_t kImgEffectAssertFile = 0x801998B8u;
inline constexpr uint32_t kImgEffectAssertText = 0x801998EBu;

namespace effect_list {                       // header, 56 bytes, heap category 9
inline constexpr uint32_t kTexture = 0;       // s32 texture handle
inline constexpr uint32_t kCellW = 4;         // f32 cell width in texture coordinates
inline constexpr uint32_t kCellH = 8;         // f32 cell height
inline constexpr uint32_t kInsetS = 12;       // f32 right-edge inset
inline constexpr uint32_t kInsetT = 16;       // f32 bottom-edge inset
inline constexpr uint32_t kCellsAcross = 20;  // byte
inline constexpr uint32_t kSortMode = 24;     // s32: 0 none, 1 ascending z, other descending
inline constexpr uint32_t kGrowable = 28;     // byte
inline constexpr uint32_t kArrayA = 32;       // 3 x u32: the alpha-blended vertex array
inline constexpr uint32_t kArrayB = 44;       // 3 x u32: the additive vertex array
inline constexpr uint32_t kSize = 56;
// Within an array: address, capacity and count in vertices.
inline constexpr uint32_t kArrAddr = 0, kArrCapacity = 4, kArrCount = 8;
inline constexpr uint32_t kHeapCategory = 9;  // header and arrays
}  // namespace effect_list

// `effect_vertex`: 24 bytes; four make one quad.
namespace effect_vertex {
inline constexpr uint32_t kS = 0, kT = 4;  // f32
inline constexpr uint32_t kColour = 8;     // 4 bytes alpha, blue, green, red (word 0xAABBGGRR)
inline constexpr uint32_t kX = 12, kY = 16, kZ = 20;  // f32
inline constexpr uint32_t kSize = 24;
}  // namespace effect_vertex

// `effect_projection`: 84 bytes.
namespace effect_projection {
inline constexpr uint32_t kFov = 0, kScaledAngle = 4, kAspectScaled = 8, kFovTan = 12;  // f32
inline constexpr uint32_t kSpare = 16;   // f32 copy of kImgEffectSpare
inline constexpr uint32_t kMatrix = 20;  // mtx44: projection then viewport mapping
inline constexpr uint32_t kSize = 84;
}  // namespace effect_projection

// `effect_sprite`: the fields read when a sprite becomes a quad.
namespace effect_sprite {
inline constexpr uint32_t kX = 0, kY = 4, kZ = 8;                 // f32
inline constexpr uint32_t kSizeX = 12, kSizeY = 16, kAngle = 20;  // f32
inline constexpr uint32_t kColour = 24;                           // u32 0xAARRGGBB
inline constexpr uint32_t kAdditive = 28;                         // byte: 0 array A, else array B
inline constexpr uint32_t kCell = 29;                             // byte
inline constexpr uint32_t kCellsW = 30, kCellsH = 31;             // u8
}  // namespace effect_sprite

}  // namespace draw2d
