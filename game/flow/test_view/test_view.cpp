// The 3D test view's mode step and its one-time set-up.
//
// test_view_3d is the step of one boot-file run mode: the guest main calls it once per frame
// until it returns 0 (Start held at the previous pad read). The first call only sets up (vertex
// formats, projection, view, textures, blend mode, light) and prints the help text; every later
// call reads the pad, runs the menu, and draws the model as seven primitive kinds plus the SDK
// cube inside one frame_begin/frame_end pair.
#include "game/flow/test_view/test_view.h"

#include "game/flow/test_view/test_view_formats.h"
#include "game/flow/test_view/test_view_menu.h"
#include "game/flow/test_view/test_view_vertices.h"
#include "game/scenes/page_set.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"

using namespace flow;

namespace {
// Help text printed on the first call, in this order.
constexpr uint32_t kHelp[] = {kTestViewHelp0, kTestViewHelp1, kTestViewHelp2,
                              kTestViewHelp1, kTestViewHelp3, kTestViewHelp4,
                              kTestViewHelp5, kTestViewHelp6, kTestViewHelp7};

constexpr uint32_t kChannelColour0Alpha0 = 4;  // GX channel "colour and alpha 0"
constexpr uint32_t kLight0 = 1;                // mask bit of the first hardware light
constexpr uint32_t kTevStage0 = 0;
constexpr int32_t kTevOpNoTexture = 4;

// (palette entry, texture map) loaded by the set-up, in this order.
constexpr uint32_t kTextures[][2] = {{5, 0}, {3, 1}, {7, 2}, {1, 3}};

uint32_t model(uint32_t offset) { return kTestViewModelData + offset; }

uint32_t table_word(uint32_t table, uint32_t sel_addr) {
  return R32(model(table) + 4 * uint32_t(RS32(sel_addr)));
}

void set_blend_mode(Ctx* c) {
  gx::GXSetBlendMode(c, table_word(test_view_model_data::kBlendTypeTable, kTestViewBlendTypeSel),
                     table_word(test_view_model_data::kBlendFactorTable, kTestViewBlendSrcSel),
                     table_word(test_view_model_data::kBlendFactorTable, kTestViewBlendDstSel),
                     table_word(test_view_model_data::kLogicOpTable, kTestViewLogicOpSel));
}

void first_call(Ctx* c) {
  test_view_setup(c);
  os::OSReport(c, kTestViewBanner);
  {
    GuestFrame fr(c, 64 + 4);
    uint32_t light = fr.at(0), colour = fr.at(64);
    float k = RF32(kTestViewK);
    gx::gx_init_light_position(c, light, k, k, k);
    // A GX colour goes by the address of a copy.
    W32(colour, R32(kTestViewLightColour));
    gx::gx_init_light_color(c, light, colour);
    gx::GXLoadLightObjImm(c, light, kLight0);
    W32(colour, R32(kTestViewLightColour));
    gx::GXSetChanMatColor(c, kChannelColour0Alpha0, colour);
  }
  for (uint32_t fmt : kHelp) os::OSReport(c, fmt);
  video::gc_pad_read(c);
  W8(kTestViewInitialised, 1);
}
}  // namespace

GUEST_FN(80013B04, 700, flow::test_view_3d) {
  if (R8(kTestViewInitialised) == 0) {
    first_call(c);
    c->r[3] = 1;
    return;
  }
  // Start as seen by the previous call's pad read ends the mode before anything is drawn.
  if (R16(video::kGcPadRecords + video::gc_pad_record::kHeld) & kTestViewButtonStart) {
    c->r[3] = 0;
    return;
  }
  video::gc_pad_read(c);
  test_view_menu_step(c);
  video::frame_begin(c);
  set_blend_mode(c);
  if (RS32(kTestViewTevOpSel) == kTevOpNoTexture)
    gx::GXSetTevOrder(c, kTevStage0, 0xFFu, 0xFFu, kChannelColour0Alpha0);
  else
    gx::GXSetTevOrder(c, kTevStage0, 0u,
                      table_word(test_view_model_data::kTexmapTable, kTestViewTexmapSel),
                      kChannelColour0Alpha0);
  gx::GXSetTevOp(c, kTevStage0, table_word(test_view_model_data::kTevOpTable, kTestViewTevOpSel));
  test_view_draw_quads(c);
  test_view_draw_triangles(c);
  test_view_draw_points(c);
  gx::gx_draw_shape_immediate(c);  // the cube, with the matrices the points drawer left in slot 0
  test_view_draw_lines(c);
  test_view_draw_line_strips(c);
  test_view_draw_triangle_strips(c);
  test_view_draw_triangle_fans(c);
  video::frame_end(c);
  c->r[3] = 1;
}

GUEST_FN(80013DC0, 420, flow::test_view_setup) {
  test_view_apply_position_format(c);
  test_view_apply_colour_format(c);
  test_view_apply_normal_format(c);
  test_view_apply_texcoord_format(c);

  GuestFrame fr(c, 64 + 3 * 12 + 32);
  uint32_t proj = fr.at(0), eye = fr.at(64), up = fr.at(76), target = fr.at(88), tex = fr.at(100);
  mtx::C_MTXPerspective(c, proj, RF32(kTestViewFovY), RF32(kTestViewAspect), RF32(kTestViewNear),
                        RF32(kTestViewFar));
  gx::GXSetProjection(c, proj, 0u);

  mem_copy(eye, kTestViewEye, 12);
  mem_copy(up, kTestViewUp, 12);
  for (uint32_t i = 0; i < 3; ++i) WF32(target + 4 * i, 0.0f);
  mtx::C_MTXLookAt(c, kTestViewViewMatrix, eye, up, target);

  scenes::tpl_file_load(c, kTestViewPaletteRecord, kTestViewPaletteName, 0u);
  // The loader's result is not tested; without a palette in memory there is nothing to build
  // the texture objects from, so the maps are left as they are and the model draws without them.
  const uint32_t palette_word = kTestViewPaletteRecord + 4;
  uint32_t palette = R32(palette_word);
  if (!mem_valid(palette, 12)) {
    log_line("test_view", "no texture palette at %08X: textures not loaded", palette);
  } else {
    for (const auto& t : kTextures) {
      gx::texture_palette_init_tex_obj(c, R32(palette_word), tex, t[0]);
      gx::gx_load_texture_object(c, tex, t[1]);
    }
  }
  set_blend_mode(c);
}
