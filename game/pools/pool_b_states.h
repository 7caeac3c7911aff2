// Pool B's late-life states (fade, burst, vanish, break-apart, hit stamp), its on-screen tests,
// the hop start and the pool's empty session hooks. The state handlers themselves are declared
// with the pool (object_pool_b.h); this header adds the routines only this module calls or
// that other subsystems reach.
#pragma once
#include <cstdint>

#include "game/math/camera.h"
#include "runtime/decl.h"

namespace pools {
// r3 object, r4 x, r5 y (image pixels), r6 texture handle, r7-r9 right shifts (0-4) of three
// colour channels: prepares a stamp of the texture centred on the hit point (the mesh texture
// gives no pixel access, so the image is not changed).
GUEST_DECL(object_pool_b_stamp_texture, 8000C1E4,
           void(uint32_t object, int32_t x, int32_t y, uint32_t texture, int32_t shift_a,
                int32_t shift_b, int32_t shift_c));
// r3 object: the fade's erase step; prepares an erase row and has no lasting effect.
GUEST_DECL(object_pool_b_erase_step, 8000CD30, void(uint32_t object));
// r3 object: 1 when its anchor point projects inside the screen rectangle, else 0.
GUEST_DECL(object_pool_b_anchor_on_screen, 8000D2FC, uint32_t(uint32_t object));
// r3 object, r4 three floats (destination): starts the hop of state 8 toward it when the
// object may hop.
GUEST_DECL(object_pool_b_aim, 8000D41C, void(uint32_t object, uint32_t destination));
// Returns 0 (a query of the shot handling).
GUEST_DECL(object_pool_b_query_zero, 8000D718, uint32_t());

// The view-projection matrix of the screen tests, and the up vector the anchor is lifted along.
inline constexpr uint32_t kPoolBViewProjection =
    math::kMainCamera + math::camera_record::kWorldToScreen;
// The state a hop runs in, and the kinds and definition flags that never hop.
inline constexpr uint32_t kPoolBStateHop = 8;
inline constexpr uint8_t kDefinitionNoHopA = 0x10, kDefinitionNoHopB = 0x80;
// The mesh object's draw-flag word and vertex array (12-byte vertices).
namespace pool_b_mesh {
inline constexpr uint32_t kVertices = 48;   // u32
inline constexpr uint32_t kDrawFlags = 32;  // u32
inline constexpr uint32_t kDrawFlagTint = 0x8;
inline constexpr uint32_t kDrawBurst = 323, kDrawBurstAlt = 331;
}  // namespace pool_b_mesh

// Image constants (single floats) of these routines, by role.
inline constexpr uint32_t kImgHopSpread = 0x80389634u;       // random part of the hop time
inline constexpr uint32_t kImgBreakDivisions = 0x80389684u;  // sample steps across the image
inline constexpr uint32_t kImgBreakConeLift = 0x8038968Cu;   // cone origin along the view axis
inline constexpr uint32_t kImgFadeDimEnd = 0x80389690u;      // end of the high-level dimming
inline constexpr uint32_t kImgBreakConeA = 0x80389694u;      // first cone's second float
inline constexpr uint32_t kImgBreakConeB = 0x80389698u;      // second cone's floats
inline constexpr uint32_t kImgFadeTintBase = 0x803896A0u;    // tint: t a + b per channel
inline constexpr uint32_t kImgFadeTintA = 0x803896A4u;
inline constexpr uint32_t kImgFadeTintB = 0x803896A8u;
inline constexpr uint32_t kImgFadeSparkEnd = 0x803896ACu;     // end of the spark phase
inline constexpr uint32_t kImgFadeLowDim = 0x803896B0u;       // dimming slope at low levels
inline constexpr uint32_t kImgFadeRetire = 0x803896B4u;       // retirement at high levels
inline constexpr uint32_t kImgFadeHighDim = 0x803896B8u;      // dimming slope at high levels
inline constexpr uint32_t kImgFadeSparkRise = 0x803896BCu;    // upward speed of the weak sparks
inline constexpr uint32_t kImgFadeStrongFrom = 0x803896C0u;   // strong sparks after this time
inline constexpr uint32_t kImgFadeStrongLift = 0x803896C4u;   // strong sparks' lift at level 4+
inline constexpr uint32_t kImgFadeStrongDepth = 0x803896C8u;  // random depth of strong sparks
inline constexpr uint32_t kImgBurstEnd = 0x803896CCu;         // the burst's reset timer
inline constexpr uint32_t kImgBurstPieceSize = 0x803896D0u;   // size of the thrown pieces
inline constexpr uint32_t kImgBurstGrey = 0x803896D4u;        // the burst's grey level range
inline constexpr uint32_t kImgBurstTint = 0x803896D8u;        // the extra range of the last channel
inline constexpr uint32_t kImgVanishDim = 0x803896DCu;        // dimming slope of the vanish
inline constexpr uint32_t kImgHopNear = 0x803896E8u;          // squared distance of a close target
inline constexpr uint32_t kImgHopCloseTime = 0x803896ECu;     // hop time added when close

// Strings and data of the image.
inline constexpr uint32_t kBreakPieceName = 0x801864C7u;  // spawner definition of the pieces
inline constexpr uint32_t kCueBreak = 0x801864DDu;
inline constexpr uint32_t kMsgEraseWide = 0x801864EFu;
inline constexpr uint32_t kEraseRowMax = 305;  // widest image the erase step handles
}  // namespace pools
