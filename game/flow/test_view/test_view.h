// The built-in 3D test view: the mode step and its one-time set-up, the state that the menu, the
// vertex-attribute variants and the drawers share, the read-only model data and the image
// constants of the set-up.
//
// All state lives in the game image (small data and the read-only block test_view_model_data).
// Selectors are signed 32-bit, items and counters bytes, the frame counter unsigned 32-bit.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Run-mode step (the frame time in f1 is not read): sets up on the first call, then draws one
// frame of the test view; 0 in r3 once Start is held.
GUEST_DECL(test_view_3d, 80013B04, uint32_t(float dt));
// The one-time set-up: vertex formats, projection, view, textures and blend mode.
GUEST_DECL(test_view_setup, 80013DC0, void());

// ---- Globals of the mode step and the GX selectors ---------------------------------------------
inline constexpr uint32_t kTestViewInitialised = 0x803887DCu;  // u8: 1 once set up
// Two words filled by tpl_file_load; the word at +4 is the bound texture palette.
inline constexpr uint32_t kTestViewPaletteRecord = 0x803887C0u;
inline constexpr uint32_t kTestViewViewMatrix = 0x801EB1E8u;    // 3x4 view matrix (48 bytes)
inline constexpr uint32_t kTestViewLightColour = 0x80388160u;   // R, G, B, A
inline constexpr uint32_t kTestViewBlendTypeSel = 0x80388150u;  // s32, 0..4
inline constexpr uint32_t kTestViewBlendSrcSel = 0x80388154u;   // s32, 0..9
inline constexpr uint32_t kTestViewBlendDstSel = 0x80388158u;   // s32, 0..9
inline constexpr uint32_t kTestViewTevOpSel = 0x8038815Cu;      // s32, 0..4 (4: no texture)
inline constexpr uint32_t kTestViewLogicOpSel = 0x803887D4u;    // s32, 0..15
inline constexpr uint32_t kTestViewTexmapSel = 0x803887D8u;     // s32, 0..3

// ---- Menu state (written by the menu, read by the variants and the drawers) -------------------
inline constexpr uint32_t kTestViewFrameCounter = 0x803887C8u;  // u32, 0..719
inline constexpr uint32_t kTestViewPage = 0x803887CCu;          // u8, 0..11
inline constexpr uint32_t kTestViewPositionItem = 0x803887CDu;  // u8, 0..8
inline constexpr uint32_t kTestViewNormalItem = 0x803887CEu;    // u8, 0..9
inline constexpr uint32_t kTestViewTexcoordItem = 0x803887CFu;  // u8, 0..9
inline constexpr uint32_t kTestViewPositionFrac = 0x803887D0u;  // u8, 0..16
inline constexpr uint32_t kTestViewTexcoordFrac = 0x803887D1u;  // u8, 0..16
inline constexpr uint32_t kTestViewColourItem = 0x80388148u;    // u8, 0..20

// ---- Channel 0 lighting kept by the normal and colour variants ------------------------------
inline constexpr uint32_t kTestViewLightingEnable = 0x80388149u;  // u8: 0 off, 1 on
inline constexpr uint32_t kTestViewMaterialSource = 0x8038814Cu;  // u32: 0 register, 1 vertex
// test_view_texcoord_u8_array: four unsigned byte s, t pairs, stride 2.
inline constexpr uint32_t kTestViewTexcoordU8Array = 0x80388140u;

// ---- test_view_model_data (read only): the vertex arrays and the GX argument tables ----------
inline constexpr uint32_t kTestViewModelData = 0x801AAB60u;
namespace test_view_model_data {
inline constexpr uint32_t kPosF32 = 0;       // stride 12
inline constexpr uint32_t kPosS16 = 96;      // stride 6
inline constexpr uint32_t kPosS8 = 160;      // stride 3
inline constexpr uint32_t kNrmF32 = 192;     // stride 12
inline constexpr uint32_t kNrmS16 = 288;     // stride 6
inline constexpr uint32_t kNrmS8 = 352;      // stride 3
inline constexpr uint32_t kClrRgba8 = 384;   // stride 4
inline constexpr uint32_t kClrRgba6 = 416;   // stride 3
inline constexpr uint32_t kClrRgba4 = 448;   // stride 2
inline constexpr uint32_t kClrRgbx8 = 480;   // stride 4
inline constexpr uint32_t kClrRgb8 = 512;    // stride 3
inline constexpr uint32_t kClrRgb565 = 544;  // stride 2
inline constexpr uint32_t kTexF32 = 576;     // stride 8
inline constexpr uint32_t kTexU16 = 608;     // stride 4
// GX argument tables indexed by the selectors (32-bit words).
inline constexpr uint32_t kBlendTypeTable = 624;
inline constexpr uint32_t kBlendFactorTable = 648;
inline constexpr uint32_t kLogicOpTable = 688;
inline constexpr uint32_t kTexmapTable = 752;
inline constexpr uint32_t kTevOpTable = 768;
}  // namespace test_view_model_data

// ---- Buttons of the GameCube controller record (video::gc_pad_record) ------------------------
inline constexpr uint16_t kTestViewButtonStart = 0x1000, kTestViewButtonX = 0x0400,
                          kTestViewButtonB = 0x0200;

// ---- Image constants --------------------------------------------------------------------------
inline constexpr uint32_t kTestViewEye = 0x80187AC0u;   // vec3
inline constexpr uint32_t kTestViewUp = 0x80187ACCu;    // vec3
inline constexpr uint32_t kTestViewFovY = 0x803899ACu;  // f32 projection parameters
inline constexpr uint32_t kTestViewAspect = 0x803899B0u;
inline constexpr uint32_t kTestViewNear = 0x803899B4u;
inline constexpr uint32_t kTestViewFar = 0x803899B8u;
inline constexpr uint32_t kTestViewK = 0x80389988u;       // f32: light coordinate and translation
inline constexpr uint32_t kTestViewTransA = 0x803899BCu;  // f32 translations
inline constexpr uint32_t kTestViewTransB = 0x803899D0u;
inline constexpr uint32_t kTestViewTransC = 0x803899D4u;
inline constexpr uint32_t kTestViewTransD = 0x803899D8u;
inline constexpr uint32_t kTestViewRotRate = 0x803899C0u;  // f32 rotation rates
inline constexpr uint32_t kTestViewRotRateY = 0x803899C4u;
inline constexpr uint32_t kTestViewU32Bias = 0x803899C8u;  // f64 2^52, unsigned-to-float bias
inline constexpr uint32_t kTestViewPaletteName = 0x80187C04u;

// ---- OSReport formats -------------------------------------------------------------------------
inline constexpr uint32_t kTestViewBanner = 0x80187AD8u;
// The help text; the second line is printed twice (0, 1, 2, 1, 3, 4, 5, 6, 7).
inline constexpr uint32_t kTestViewHelp0 = 0x80187AF6u;
inline constexpr uint32_t kTestViewHelp1 = 0x80187AF9u;
inline constexpr uint32_t kTestViewHelp2 = 0x80187B2Bu;
inline constexpr uint32_t kTestViewHelp3 = 0x80187B5Du;
inline constexpr uint32_t kTestViewHelp4 = 0x80187B7Au;
inline constexpr uint32_t kTestViewHelp5 = 0x80187B7Cu;
inline constexpr uint32_t kTestViewHelp6 = 0x80187B9Fu;
inline constexpr uint32_t kTestViewHelp7 = 0x80187BD1u;
}  // namespace flow
