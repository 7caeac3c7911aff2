// The built-in 3D test view: globals, image data and the guest entry points of its module.
//
// All state lives in the game image (small data and the read-only block test_view_model_data);
// the names below are guest addresses. Selectors are signed 32-bit, items and counters bytes,
// the frame counter unsigned 32-bit.
#pragma once
#include <cstdint>

namespace test_view {

// ---- Globals of the mode step and the GX selectors ---------------------------------------------
inline constexpr uint32_t kInitialised = 0x803887DC;    // u8: 1 once the set-up has run
inline constexpr uint32_t kPaletteRecord = 0x803887C0;  // two words filled by tpl_file_load
inline constexpr uint32_t kPaletteWord = 0x803887C4;    // the bound texture palette
inline constexpr uint32_t kViewMatrix = 0x801EB1E8;     // 3x4 view matrix (48 bytes)
inline constexpr uint32_t kLightColour = 0x80388160;    // R, G, B, A
inline constexpr uint32_t kBlendTypeSel = 0x80388150;   // s32, 0..4
inline constexpr uint32_t kBlendSrcSel = 0x80388154;    // s32, 0..9
inline constexpr uint32_t kBlendDstSel = 0x80388158;    // s32, 0..9
inline constexpr uint32_t kTevOpSel = 0x8038815C;       // s32, 0..4 (4: no texture)
inline constexpr uint32_t kLogicOpSel = 0x803887D4;     // s32, 0..15
inline constexpr uint32_t kTexmapSel = 0x803887D8;      // s32, 0..3

// ---- Menu state
// ----------------------------------------------------------------------------------
inline constexpr uint32_t kFrameCounter = 0x803887C8;  // u32, 0..719
inline constexpr uint32_t kPage = 0x803887CC;          // u8, 0..11
inline constexpr uint32_t kPositionItem = 0x803887CD;  // u8, 0..8
inline constexpr uint32_t kNormalItem = 0x803887CE;    // u8, 0..9
inline constexpr uint32_t kTexcoordItem = 0x803887CF;  // u8, 0..9
inline constexpr uint32_t kPositionFrac = 0x803887D0;  // u8, 0..16
inline constexpr uint32_t kTexcoordFrac = 0x803887D1;  // u8, 0..16
inline constexpr uint32_t kColourItem = 0x80388148;    // u8, 0..20

// ---- Channel 0 lighting kept by the normal and colour variants -------------------------------
inline constexpr uint32_t kLightingEnable = 0x80388149;  // u8: 0 off, 1 on
inline constexpr uint32_t kMaterialSource = 0x8038814C;  // u32: 0 register, 1 vertex colour

// ---- test_view_model_data (read only) ----------------------------------------------------------
inline constexpr uint32_t kModelData = 0x801AAB60;
inline constexpr uint32_t kPosF32 = 0x801AAB60;     // stride 12
inline constexpr uint32_t kPosS16 = 0x801AABC0;     // stride 6
inline constexpr uint32_t kPosS8 = 0x801AAC00;      // stride 3
inline constexpr uint32_t kNrmF32 = 0x801AAC20;     // stride 12
inline constexpr uint32_t kNrmS16 = 0x801AAC80;     // stride 6
inline constexpr uint32_t kNrmS8 = 0x801AACC0;      // stride 3
inline constexpr uint32_t kClrRgba8 = 0x801AACE0;   // stride 4
inline constexpr uint32_t kClrRgba6 = 0x801AAD00;   // stride 3
inline constexpr uint32_t kClrRgba4 = 0x801AAD20;   // stride 2
inline constexpr uint32_t kClrRgbx8 = 0x801AAD40;   // stride 4
inline constexpr uint32_t kClrRgb8 = 0x801AAD60;    // stride 3
inline constexpr uint32_t kClrRgb565 = 0x801AAD80;  // stride 2
inline constexpr uint32_t kTexF32 = 0x801AADA0;     // stride 8
inline constexpr uint32_t kTexU16 = 0x801AADC0;     // stride 4
inline constexpr uint32_t kTexU8 = 0x80388140;      // test_view_texcoord_u8_array, stride 2
// GX argument tables indexed by the selectors.
inline constexpr uint32_t kBlendTypeTable = 0x801AADD0;
inline constexpr uint32_t kBlendFactorTable = 0x801AADE8;
inline constexpr uint32_t kLogicOpTable = 0x801AAE10;
inline constexpr uint32_t kTexmapTable = 0x801AAE50;
inline constexpr uint32_t kTevOpTable = 0x801AAE60;

// ---- Jump tables of the image
// ---------------------------------------------------------------------
inline constexpr uint32_t kTexcoordNameTable = 0x801AAE74;    // 10
inline constexpr uint32_t kNormalNameTable = 0x801AAE9C;      // 10
inline constexpr uint32_t kColourNameTable = 0x801AAEC4;      // 21
inline constexpr uint32_t kPositionNameTable = 0x801AAF18;    // 9
inline constexpr uint32_t kPageActionTable = 0x801AAF3C;      // 12
inline constexpr uint32_t kPageTitleTable = 0x801AAF6C;       // 12
inline constexpr uint32_t kColourFormatTable = 0x801AAF9C;    // 21
inline constexpr uint32_t kTexcoordFormatTable = 0x801AAFF0;  // 10
inline constexpr uint32_t kNormalFormatTable = 0x801AB018;    // 10
inline constexpr uint32_t kPositionFormatTable = 0x801AB040;  // 9
inline constexpr uint32_t kColourWriterTable = 0x801AB064;    // 21

// ---- Image constants
// -----------------------------------------------------------------------------
inline constexpr uint32_t kEye = 0x80187AC0;  // vec3
inline constexpr uint32_t kUp = 0x80187ACC;   // vec3
inline constexpr uint32_t kFovY = 0x803899AC;
inline constexpr uint32_t kAspect = 0x803899B0;
inline constexpr uint32_t kNear = 0x803899B4;
inline constexpr uint32_t kFar = 0x803899B8;
inline constexpr uint32_t kK = 0x80389988;  // light coordinate and model translation
inline constexpr uint32_t kTransA = 0x803899BC;
inline constexpr uint32_t kRotRate = 0x803899C0;
inline constexpr uint32_t kRotRateY = 0x803899C4;
inline constexpr uint32_t kU32Bias = 0x803899C8;  // double 2^52, unsigned-to-float bias
inline constexpr uint32_t kTransB = 0x803899D0;
inline constexpr uint32_t kTransC = 0x803899D4;
inline constexpr uint32_t kTransD = 0x803899D8;
inline constexpr uint32_t kPaletteName = 0x80187C04;

// ---- Entry points of the module
// --------------------------------------------------------------------
inline constexpr uint32_t kMode = 0x80013B04;           // test_view_3d
inline constexpr uint32_t kSetup = 0x80013DC0;          // test_view_setup
inline constexpr uint32_t kMenuStep = 0x80013F64;       // test_view_menu_step
inline constexpr uint32_t kApplyColour = 0x80014A2C;    // test_view_apply_colour_format
inline constexpr uint32_t kApplyTexcoord = 0x80014E80;  // test_view_apply_texcoord_format
inline constexpr uint32_t kApplyNormal = 0x800150E4;    // test_view_apply_normal_format
inline constexpr uint32_t kApplyPosition = 0x8001534C;  // test_view_apply_position_format
inline constexpr uint32_t kDrawQuads = 0x80015530;
inline constexpr uint32_t kDrawTriangles = 0x800159A8;
inline constexpr uint32_t kDrawPoints = 0x80015FD0;
inline constexpr uint32_t kDrawLines = 0x80016208;
inline constexpr uint32_t kDrawLineStrips = 0x80016680;
inline constexpr uint32_t kDrawTriangleStrips = 0x80016A14;
inline constexpr uint32_t kDrawTriangleFans = 0x80016EF0;
inline constexpr uint32_t kSendVertex = 0x800173CC;  // test_view_send_vertex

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
