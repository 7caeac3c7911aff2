// The 3D test view's mode step and its one-time set-up.
//
// test_view_3d is the step of one boot-file run mode: the guest main calls it once per frame
// until it returns 0 (Start held at the previous pad read). The first call only sets up (vertex
// formats, projection, view, textures, blend mode, light) and prints the help text; every later
// call reads the pad, runs the menu, and draws the model as seven primitive kinds plus the SDK
// cube inside one frame_begin/frame_end pair.
#include "game/flow/test_view.h"

#include "runtime/guest.h"
#include "runtime/log.h"

using namespace test_view;

namespace {
// Help text printed on the first call, in this order.
constexpr uint32_t kBanner = 0x80187AD8;
constexpr uint32_t kHelp[] = {0x80187AF6, 0x80187AF9, 0x80187B2B, 0x80187AF9, 0x80187B5D,
                              0x80187B7A, 0x80187B7C, 0x80187B9F, 0x80187BD1};

constexpr uint32_t kChannelColour0Alpha0 = 4;  // GX channel "colour and alpha 0"
constexpr uint32_t kLight0 = 1;                // mask bit of the first hardware light
constexpr uint32_t kTevStage0 = 0;
constexpr int32_t kTevOpNoTexture = 4;

// (palette entry, texture map) loaded by the set-up, in this order.
constexpr uint32_t kTextures[][2] = {{5, 0}, {3, 1}, {7, 2}, {1, 3}};

uint32_t table_word(uint32_t table, uint32_t sel_addr) {
  return R32(table + 4 * uint32_t(RS32(sel_addr)));
}

void set_blend_mode(Ctx* c) {
  call(c, kGXSetBlendMode, table_word(kBlendTypeTable, kBlendTypeSel),
       table_word(kBlendFactorTable, kBlendSrcSel), table_word(kBlendFactorTable, kBlendDstSel),
       table_word(kLogicOpTable, kLogicOpSel));
}

void report(Ctx* c, uint32_t fmt) { call_variadic(c, kOSReport, fmt); }

void first_call(Ctx* c) {
  call(c, kSetup);
  report(c, kBanner);
  {
    GuestFrame fr(c, 64 + 4);
    uint32_t light = fr.at(0), colour = fr.at(64);
    float k = RF32(kK);
    call(c, kGXInitLightPos, light, k, k, k);
    // A GX colour goes by the address of a copy.
    W32(colour, R32(kLightColour));
    call(c, kGXInitLightColor, light, colour);
    call(c, kGXLoadLightObjImm, light, kLight0);
    W32(colour, R32(kLightColour));
    call(c, kGXSetChanMatColor, kChannelColour0Alpha0, colour);
  }
  for (uint32_t fmt : kHelp) report(c, fmt);
  call(c, kGcPadRead);
  W8(kInitialised, 1);
}
}  // namespace

GUEST_FN(80013B04, 700, flow::test_view_3d) {
  if (R8(kInitialised) == 0) {
    first_call(c);
    c->r[3] = 1;
    return;
  }
  // Start as seen by the previous call's pad read ends the mode before anything is drawn.
  if (R16(kPadState + kPadHeld) & kButtonStart) {
    c->r[3] = 0;
    return;
  }
  call(c, kGcPadRead);
  call(c, kMenuStep);
  call(c, kFrameBegin);
  set_blend_mode(c);
  if (RS32(kTevOpSel) == kTevOpNoTexture)
    call(c, kGXSetTevOrder, kTevStage0, 0xFFu, 0xFFu, kChannelColour0Alpha0);
  else
    call(c, kGXSetTevOrder, kTevStage0, 0u, table_word(kTexmapTable, kTexmapSel),
         kChannelColour0Alpha0);
  call(c, kGXSetTevOp, kTevStage0, table_word(kTevOpTable, kTevOpSel));
  call(c, kDrawQuads);
  call(c, kDrawTriangles);
  call(c, kDrawPoints);
  call(c, kGXDrawCube);  // with the matrices the points drawer left in slot 0
  call(c, kDrawLines);
  call(c, kDrawLineStrips);
  call(c, kDrawTriangleStrips);
  call(c, kDrawTriangleFans);
  call(c, kFrameEnd);
  c->r[3] = 1;
}

GUEST_FN(80013DC0, 420, flow::test_view_setup) {
  call(c, kApplyPosition);
  call(c, kApplyColour);
  call(c, kApplyNormal);
  call(c, kApplyTexcoord);

  GuestFrame fr(c, 64 + 3 * 12 + 32);
  uint32_t proj = fr.at(0), eye = fr.at(64), up = fr.at(76), target = fr.at(88), tex = fr.at(100);
  call(c, kCMTXPerspective, proj, RF32(kFovY), RF32(kAspect), RF32(kNear), RF32(kFar));
  call(c, kGXSetProjection, proj, 0u);

  mem_copy(eye, kEye, 12);
  mem_copy(up, kUp, 12);
  for (uint32_t i = 0; i < 3; ++i) WF32(target + 4 * i, 0.0f);
  call(c, kCMTXLookAt, kViewMatrix, eye, up, target);

  call(c, kTplFileLoad, kPaletteRecord, kPaletteName, 0u);
  // The loader's result is not tested; without a palette in memory there is nothing to build
  // the texture objects from, so the maps are left as they are and the model draws without them.
  uint32_t palette = R32(kPaletteWord);
  if (!mem_valid(palette, 12)) {
    log_line("test_view", "no texture palette at %08X: textures not loaded", palette);
  } else {
    for (const auto& t : kTextures) {
      call(c, kTplInitTexObj, R32(kPaletteWord), tex, t[0]);
      call(c, kGXLoadTexObj, tex, t[1]);
    }
  }
  set_blend_mode(c);
}
