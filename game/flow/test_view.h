// The built-in 3D test view: globals, image data and the guest entry points of its module.
//
// All state lives in the game image (small data and the read-only block test_view_model_data);
// the names below are guest addresses. Selectors are signed 32-bit, items and counters bytes,
// the frame counter unsigned 32-bit.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Run-mode step (the frame time in f1 is not read): sets up on the first call, then draws one
// frame of the test view; 0 in r3 once Start is held.
GUEST_DECL(test_view_3d, 80013B04, uint32_t(float dt));
// The one-time set-up: vertex formats, projection, view, textures and blend mode.
GUEST_DECL(test_view_setup, 80013DC0, void());
// The tester's menu: X steps the page, B changes the page's setting.
GUEST_DECL(test_view_menu_step, 80013F64, void());
// The vertex-attribute variants of the current items.
GUEST_DECL(test_view_apply_colour_format, 80014A2C, void());
GUEST_DECL(test_view_apply_texcoord_format, 80014E80, void());
GUEST_DECL(test_view_apply_normal_format, 800150E4, void());
GUEST_DECL(test_view_apply_position_format, 8001534C, void());
// The seven primitive drawers of the model.
GUEST_DECL(test_view_draw_quads, 80015530, void());
GUEST_DECL(test_view_draw_triangles, 800159A8, void());
GUEST_DECL(test_view_draw_points, 80015FD0, void());
GUEST_DECL(test_view_draw_lines, 80016208, void());
GUEST_DECL(test_view_draw_line_strips, 80016680, void());
GUEST_DECL(test_view_draw_triangle_strips, 80016A14, void());
GUEST_DECL(test_view_draw_triangle_fans, 80016EF0, void());
// r3 position, r4 normal, r5 colour, r6 texture-coordinate index (low 16 bits; low 8 bits for
// 8-bit indices): writes one vertex to the GX write-gather port.
GUEST_DECL(test_view_send_vertex, 800173CC,
           void(uint16_t position, uint16_t normal, uint16_t colour, uint16_t texcoord));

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
// ---- Menu state -------------------------------------------------------------------------------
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

// ---- Jump tables of the image (case addresses, entry i at + 4i) --------------------------------
inline constexpr uint32_t kTestViewTexcoordNameTable = 0x801AAE74u;    // 10
inline constexpr uint32_t kTestViewNormalNameTable = 0x801AAE9Cu;      // 10
inline constexpr uint32_t kTestViewColourNameTable = 0x801AAEC4u;      // 21
inline constexpr uint32_t kTestViewPositionNameTable = 0x801AAF18u;    // 9
inline constexpr uint32_t kTestViewPageActionTable = 0x801AAF3Cu;      // 12
inline constexpr uint32_t kTestViewPageTitleTable = 0x801AAF6Cu;       // 12
inline constexpr uint32_t kTestViewColourFormatTable = 0x801AAF9Cu;    // 21
inline constexpr uint32_t kTestViewTexcoordFormatTable = 0x801AAFF0u;  // 10
inline constexpr uint32_t kTestViewNormalFormatTable = 0x801AB018u;    // 10
inline constexpr uint32_t kTestViewPositionFormatTable = 0x801AB040u;  // 9
inline constexpr uint32_t kTestViewColourWriterTable = 0x801AB064u;    // 21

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
// The help text, in print order (the second line is printed twice).
inline constexpr uint32_t kTestViewHelp0 = 0x80187AF6u;
inline constexpr uint32_t kTestViewHelp1 = 0x80187AF9u;
inline constexpr uint32_t kTestViewHelp2 = 0x80187B2Bu;
inline constexpr uint32_t kTestViewHelp3 = 0x80187B5Du;
inline constexpr uint32_t kTestViewHelp4 = 0x80187B7Au;
inline constexpr uint32_t kTestViewHelp5 = 0x80187B7Cu;
inline constexpr uint32_t kTestViewHelp6 = 0x80187B9Fu;
inline constexpr uint32_t kTestViewHelp7 = 0x80187BD1u;
// Page titles, pages 0..11.
inline constexpr uint32_t kTestViewPageTitle0 = 0x80187C19u;
inline constexpr uint32_t kTestViewPageTitle1 = 0x80187C2Eu;
inline constexpr uint32_t kTestViewPageTitle2 = 0x80187C40u;
inline constexpr uint32_t kTestViewPageTitle3 = 0x80187C53u;
inline constexpr uint32_t kTestViewPageTitle4 = 0x80187C6Cu;
inline constexpr uint32_t kTestViewPageTitle5 = 0x80187C87u;
inline constexpr uint32_t kTestViewPageTitle6 = 0x80187CA6u;
inline constexpr uint32_t kTestViewPageTitle7 = 0x80187CBDu;
inline constexpr uint32_t kTestViewPageTitle8 = 0x80187CD6u;
inline constexpr uint32_t kTestViewPageTitle9 = 0x80187CF4u;
inline constexpr uint32_t kTestViewPageTitle10 = 0x80187D0Cu;
inline constexpr uint32_t kTestViewPageTitle11 = 0x80187D26u;
// Position item names, items 0..8.
inline constexpr uint32_t kTestViewPositionName0 = 0x80187D53u;
inline constexpr uint32_t kTestViewPositionName1 = 0x80187D85u;
inline constexpr uint32_t kTestViewPositionName2 = 0x80187DAFu;
inline constexpr uint32_t kTestViewPositionName3 = 0x80187DD8u;
inline constexpr uint32_t kTestViewPositionName4 = 0x80187E09u;
inline constexpr uint32_t kTestViewPositionName5 = 0x80187E32u;
inline constexpr uint32_t kTestViewPositionName6 = 0x80187E5Au;
inline constexpr uint32_t kTestViewPositionName7 = 0x80187E84u;
inline constexpr uint32_t kTestViewPositionName8 = 0x80187EA6u;
// Colour item names, items 0..20.
inline constexpr uint32_t kTestViewColourName0 = 0x80187EC7u;
inline constexpr uint32_t kTestViewColourName1 = 0x80187ED2u;
inline constexpr uint32_t kTestViewColourName2 = 0x80187EF3u;
inline constexpr uint32_t kTestViewColourName3 = 0x80187F14u;
inline constexpr uint32_t kTestViewColourName4 = 0x80187F35u;
inline constexpr uint32_t kTestViewColourName5 = 0x80187F56u;
inline constexpr uint32_t kTestViewColourName6 = 0x80187F76u;
inline constexpr uint32_t kTestViewColourName7 = 0x80187F98u;
inline constexpr uint32_t kTestViewColourName8 = 0x80187FB8u;
inline constexpr uint32_t kTestViewColourName9 = 0x80187FD8u;
inline constexpr uint32_t kTestViewColourName10 = 0x80187FF8u;
inline constexpr uint32_t kTestViewColourName11 = 0x80188018u;
inline constexpr uint32_t kTestViewColourName12 = 0x80188037u;
inline constexpr uint32_t kTestViewColourName13 = 0x80188058u;
inline constexpr uint32_t kTestViewColourName14 = 0x8018807Au;
inline constexpr uint32_t kTestViewColourName15 = 0x8018809Bu;
inline constexpr uint32_t kTestViewColourName16 = 0x801880BDu;
inline constexpr uint32_t kTestViewColourName17 = 0x801880DEu;
inline constexpr uint32_t kTestViewColourName18 = 0x80188100u;
inline constexpr uint32_t kTestViewColourName19 = 0x80188121u;
inline constexpr uint32_t kTestViewColourName20 = 0x80188142u;
// Normal item names, items 0..9.
inline constexpr uint32_t kTestViewNormalName0 = 0x80188164u;
inline constexpr uint32_t kTestViewNormalName1 = 0x80188170u;
inline constexpr uint32_t kTestViewNormalName2 = 0x801881A0u;
inline constexpr uint32_t kTestViewNormalName3 = 0x801881C8u;
inline constexpr uint32_t kTestViewNormalName4 = 0x801881EFu;
inline constexpr uint32_t kTestViewNormalName5 = 0x8018821Eu;
inline constexpr uint32_t kTestViewNormalName6 = 0x80188245u;
inline constexpr uint32_t kTestViewNormalName7 = 0x8018826Bu;
inline constexpr uint32_t kTestViewNormalName8 = 0x80188293u;
inline constexpr uint32_t kTestViewNormalName9 = 0x801882B3u;
// Texture-coordinate item names, items 0..9.
inline constexpr uint32_t kTestViewTexcoordName0 = 0x801882D2u;
inline constexpr uint32_t kTestViewTexcoordName1 = 0x801882E0u;
inline constexpr uint32_t kTestViewTexcoordName2 = 0x80188312u;
inline constexpr uint32_t kTestViewTexcoordName3 = 0x8018833Cu;
inline constexpr uint32_t kTestViewTexcoordName4 = 0x80188365u;
inline constexpr uint32_t kTestViewTexcoordName5 = 0x80188396u;
inline constexpr uint32_t kTestViewTexcoordName6 = 0x801883BFu;
inline constexpr uint32_t kTestViewTexcoordName7 = 0x801883E7u;
inline constexpr uint32_t kTestViewTexcoordName8 = 0x80188411u;
inline constexpr uint32_t kTestViewTexcoordName9 = 0x80188433u;
// Selector labels, the value format, the fraction formats and the out-of-range page text.
inline constexpr uint32_t kTestViewBlendTypeLabel = 0x80188480u;
inline constexpr uint32_t kTestViewBlendSrcLabel = 0x8018849Du;
inline constexpr uint32_t kTestViewBlendDstLabel = 0x801884B5u;
inline constexpr uint32_t kTestViewLogicOpLabel = 0x801884D2u;
inline constexpr uint32_t kTestViewTexmapLabel = 0x801884E7u;
inline constexpr uint32_t kTestViewTevOpLabel = 0x801884FCu;
inline constexpr uint32_t kTestViewValueFormat = 0x80188494u;
inline constexpr uint32_t kTestViewPositionFracFormat = 0x80188454u;
inline constexpr uint32_t kTestViewTexcoordFracFormat = 0x8018846Au;
inline constexpr uint32_t kTestViewNoPage = 0x8018850Du;
}  // namespace flow

namespace test_view {

// ---- Globals of the mode step and the GX selectors ---------------------------------------------
inline constexpr uint32_t kInitialised = flow::kTestViewInitialised;
inline constexpr uint32_t kPaletteRecord = flow::kTestViewPaletteRecord;
inline constexpr uint32_t kPaletteWord = flow::kTestViewPaletteRecord + 4;
inline constexpr uint32_t kViewMatrix = flow::kTestViewViewMatrix;    // 3x4 view matrix (48 bytes)
inline constexpr uint32_t kLightColour = flow::kTestViewLightColour;  // R, G, B, A
inline constexpr uint32_t kBlendTypeSel = flow::kTestViewBlendTypeSel;  // s32, 0..4
inline constexpr uint32_t kBlendSrcSel = flow::kTestViewBlendSrcSel;    // s32, 0..9
inline constexpr uint32_t kBlendDstSel = flow::kTestViewBlendDstSel;    // s32, 0..9
inline constexpr uint32_t kTevOpSel = flow::kTestViewTevOpSel;          // s32, 0..4 (4: no texture)
inline constexpr uint32_t kLogicOpSel = flow::kTestViewLogicOpSel;      // s32, 0..15
inline constexpr uint32_t kTexmapSel = flow::kTestViewTexmapSel;        // s32, 0..3

// ---- Menu state
// ----------------------------------------------------------------------------------
inline constexpr uint32_t kFrameCounter = flow::kTestViewFrameCounter;  // u32, 0..719
inline constexpr uint32_t kPage = flow::kTestViewPage;                  // u8, 0..11
inline constexpr uint32_t kPositionItem = flow::kTestViewPositionItem;  // u8, 0..8
inline constexpr uint32_t kNormalItem = flow::kTestViewNormalItem;      // u8, 0..9
inline constexpr uint32_t kTexcoordItem = flow::kTestViewTexcoordItem;  // u8, 0..9
inline constexpr uint32_t kPositionFrac = flow::kTestViewPositionFrac;  // u8, 0..16
inline constexpr uint32_t kTexcoordFrac = flow::kTestViewTexcoordFrac;  // u8, 0..16
inline constexpr uint32_t kColourItem = flow::kTestViewColourItem;      // u8, 0..20

// ---- Channel 0 lighting kept by the normal and colour variants -------------------------------
inline constexpr uint32_t kLightingEnable = flow::kTestViewLightingEnable;  // u8: 0 off, 1 on
inline constexpr uint32_t kMaterialSource = flow::kTestViewMaterialSource;

// ---- test_view_model_data (read only) ----------------------------------------------------------
inline constexpr uint32_t kModelData = flow::kTestViewModelData;
inline constexpr uint32_t kPosF32 = flow::kTestViewModelData + flow::test_view_model_data::kPosF32;
inline constexpr uint32_t kPosS16 = flow::kTestViewModelData + flow::test_view_model_data::kPosS16;
inline constexpr uint32_t kPosS8 = flow::kTestViewModelData + flow::test_view_model_data::kPosS8;
inline constexpr uint32_t kNrmF32 = flow::kTestViewModelData + flow::test_view_model_data::kNrmF32;
inline constexpr uint32_t kNrmS16 = flow::kTestViewModelData + flow::test_view_model_data::kNrmS16;
inline constexpr uint32_t kNrmS8 = flow::kTestViewModelData + flow::test_view_model_data::kNrmS8;
inline constexpr uint32_t kClrRgba8 =
    flow::kTestViewModelData + flow::test_view_model_data::kClrRgba8;
inline constexpr uint32_t kClrRgba6 =
    flow::kTestViewModelData + flow::test_view_model_data::kClrRgba6;
inline constexpr uint32_t kClrRgba4 =
    flow::kTestViewModelData + flow::test_view_model_data::kClrRgba4;
inline constexpr uint32_t kClrRgbx8 =
    flow::kTestViewModelData + flow::test_view_model_data::kClrRgbx8;
inline constexpr uint32_t kClrRgb8 =
    flow::kTestViewModelData + flow::test_view_model_data::kClrRgb8;
inline constexpr uint32_t kClrRgb565 =
    flow::kTestViewModelData + flow::test_view_model_data::kClrRgb565;
inline constexpr uint32_t kTexF32 = flow::kTestViewModelData + flow::test_view_model_data::kTexF32;
inline constexpr uint32_t kTexU16 = flow::kTestViewModelData + flow::test_view_model_data::kTexU16;
inline constexpr uint32_t kTexU8 = flow::kTestViewTexcoordU8Array;
// GX argument tables indexed by the selectors.
inline constexpr uint32_t kBlendTypeTable =
    flow::kTestViewModelData + flow::test_view_model_data::kBlendTypeTable;
inline constexpr uint32_t kBlendFactorTable =
    flow::kTestViewModelData + flow::test_view_model_data::kBlendFactorTable;
inline constexpr uint32_t kLogicOpTable =
    flow::kTestViewModelData + flow::test_view_model_data::kLogicOpTable;
inline constexpr uint32_t kTexmapTable =
    flow::kTestViewModelData + flow::test_view_model_data::kTexmapTable;
inline constexpr uint32_t kTevOpTable =
    flow::kTestViewModelData + flow::test_view_model_data::kTevOpTable;

// ---- Jump tables of the image
// ---------------------------------------------------------------------
inline constexpr uint32_t kTexcoordNameTable = flow::kTestViewTexcoordNameTable;      // 10
inline constexpr uint32_t kNormalNameTable = flow::kTestViewNormalNameTable;          // 10
inline constexpr uint32_t kColourNameTable = flow::kTestViewColourNameTable;          // 21
inline constexpr uint32_t kPositionNameTable = flow::kTestViewPositionNameTable;      // 9
inline constexpr uint32_t kPageActionTable = flow::kTestViewPageActionTable;          // 12
inline constexpr uint32_t kPageTitleTable = flow::kTestViewPageTitleTable;            // 12
inline constexpr uint32_t kColourFormatTable = flow::kTestViewColourFormatTable;      // 21
inline constexpr uint32_t kTexcoordFormatTable = flow::kTestViewTexcoordFormatTable;  // 10
inline constexpr uint32_t kNormalFormatTable = flow::kTestViewNormalFormatTable;      // 10
inline constexpr uint32_t kPositionFormatTable = flow::kTestViewPositionFormatTable;  // 9
inline constexpr uint32_t kColourWriterTable = flow::kTestViewColourWriterTable;      // 21

// ---- Image constants
// -----------------------------------------------------------------------------
inline constexpr uint32_t kEye = flow::kTestViewEye;  // vec3
inline constexpr uint32_t kUp = flow::kTestViewUp;    // vec3
inline constexpr uint32_t kFovY = flow::kTestViewFovY;
inline constexpr uint32_t kAspect = flow::kTestViewAspect;
inline constexpr uint32_t kNear = flow::kTestViewNear;
inline constexpr uint32_t kFar = flow::kTestViewFar;
inline constexpr uint32_t kK = flow::kTestViewK;  // light coordinate and model translation
inline constexpr uint32_t kTransA = flow::kTestViewTransA;
inline constexpr uint32_t kRotRate = flow::kTestViewRotRate;
inline constexpr uint32_t kRotRateY = flow::kTestViewRotRateY;
inline constexpr uint32_t kU32Bias = flow::kTestViewU32Bias;  // double 2^52, unsigned-to-float bias
inline constexpr uint32_t kTransB = flow::kTestViewTransB;
inline constexpr uint32_t kTransC = flow::kTestViewTransC;
inline constexpr uint32_t kTransD = flow::kTestViewTransD;
inline constexpr uint32_t kPaletteName = flow::kTestViewPaletteName;

// ---- Entry points of the module
// --------------------------------------------------------------------
inline constexpr uint32_t kMode = flow::test_view_3d;             // test_view_3d
inline constexpr uint32_t kSetup = flow::test_view_setup;         // test_view_setup
inline constexpr uint32_t kMenuStep = flow::test_view_menu_step;  // test_view_menu_step
inline constexpr uint32_t kApplyColour = flow::test_view_apply_colour_format;
inline constexpr uint32_t kApplyTexcoord = flow::test_view_apply_texcoord_format;
inline constexpr uint32_t kApplyNormal = flow::test_view_apply_normal_format;
inline constexpr uint32_t kApplyPosition = flow::test_view_apply_position_format;
inline constexpr uint32_t kDrawQuads = flow::test_view_draw_quads;
inline constexpr uint32_t kDrawTriangles = flow::test_view_draw_triangles;
inline constexpr uint32_t kDrawPoints = flow::test_view_draw_points;
inline constexpr uint32_t kDrawLines = flow::test_view_draw_lines;
inline constexpr uint32_t kDrawLineStrips = flow::test_view_draw_line_strips;
inline constexpr uint32_t kDrawTriangleStrips = flow::test_view_draw_triangle_strips;
inline constexpr uint32_t kDrawTriangleFans = flow::test_view_draw_triangle_fans;
inline constexpr uint32_t kSendVertex = flow::test_view_send_vertex;  // test_view_send_vertex

// ---- Neighbours ---------------------------------------------------------------------------------
inline constexpr uint32_t kPadState = 0x80221570;  // gc_pad_state record 0
inline constexpr uint32_t kPadHeld = 0;            // u16 buttons held
inline constexpr uint32_t kPadPressed = 12;        // u16 buttons gone down since the last read
inline constexpr uint16_t kButtonStart = 0x1000, kButtonX = 0x0400, kButtonB = 0x0200;
inline constexpr uint32_t kGcPadRead = 0x8004408C;
inline constexpr uint32_t kFrameBegin = 0x80043560;
inline constexpr uint32_t kFrameEnd = 0x800436C4;
inline constexpr uint32_t kTplFileLoad = 0x80042F8C;

// ---- Console SDK routines the module calls ----------------------------------------------------
inline constexpr uint32_t kOSReport = 0x800B975C;
inline constexpr uint32_t kPSMTXConcat = 0x800C20C8, kMatrixTranspose = 0x800C2194,
                          kPSMTXInverse = 0x800C21E4, kPSMTXRotRad = 0x800C22DC,
                          kPSMTXTrans = 0x800C2408, kCMTXLookAt = 0x800C24B0,
                          kCMTXPerspective = 0x800C2678;
inline constexpr uint32_t kGXSetVtxDesc = 0x800D62A4, kGXSetVtxAttrFmt = 0x800D6B68,
                          kGXSetArray = 0x800D722C, kGXSetNumTexGens = 0x800D74A4,
                          kGXBegin = 0x800D7E88, kGXInitLightPos = 0x800D8998,
                          kGXInitLightColor = 0x800D89A8, kGXLoadLightObjImm = 0x800D89B4,
                          kGXSetChanMatColor = 0x800D8B08, kGXSetNumChans = 0x800D8BE0,
                          kGXSetChanCtrl = 0x800D8C04, kGXLoadTexObj = 0x800D91E4,
                          kGXSetTevOp = 0x800D9DD0, kGXSetTevOrder = 0x800DA2D0,
                          kGXSetNumTevStages = 0x800DA42C, kGXSetBlendMode = 0x800DA7A0,
                          kGXDrawCube = 0x800DAC54, kGXSetProjection = 0x800DAEE8,
                          kGXLoadPosMtxImm = 0x800DAFD8, kGXLoadNrmMtxImm = 0x800DB028,
                          kTplInitTexObj = 0x8016843C;

}  // namespace test_view
