// The 3D test view's vertex-attribute variants: vertex format 0 and the descriptor of one
// attribute each (colour 0, texture coordinate 0, normal, position) set to the variant the
// tester chose. Each routine switches on its item through a jump table of the image; a table
// word that names none of the routine's blocks is handed on as a tail call. The blocks that only
// set a variant are kept as a table of block offset and variant.
//
// Only the first block of each run sets the descriptor; the blocks after it change the component
// type and array and keep the descriptor that was set last.
#include "game/flow/test_view/test_view_formats.h"

#include <span>

#include "game/flow/test_view/test_view.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"

using namespace flow;

namespace {
constexpr uint32_t kAttrPos = 9, kAttrNrm = 10, kAttrClr0 = 11, kAttrTex0 = 13;
constexpr uint32_t kNone = 0, kDirect = 1, kIndex8 = 2, kIndex16 = 3;  // descriptor
constexpr uint32_t kU8 = 0, kS8 = 1, kU16 = 2, kS16 = 3, kF32 = 4;     // component
constexpr uint32_t kRgb565 = 0, kRgb8 = 1, kRgbx8 = 2, kRgba4 = 3, kRgba6 = 4, kRgba8 = 5;
constexpr uint32_t kRgb = 0, kRgba = 1;  // colour count
constexpr uint32_t kFmt0 = 0;
constexpr uint32_t kNoDesc = 0xFFFFFFFF, kNoArray = 0;

constexpr uint32_t model(uint32_t offset) { return kTestViewModelData + offset; }

// The arrays of test_view_model_data (and the byte texture coordinates of small data).
constexpr uint32_t kClrRgb565 = model(test_view_model_data::kClrRgb565);
constexpr uint32_t kClrRgb8 = model(test_view_model_data::kClrRgb8);
constexpr uint32_t kClrRgba4 = model(test_view_model_data::kClrRgba4);
constexpr uint32_t kClrRgba6 = model(test_view_model_data::kClrRgba6);
constexpr uint32_t kClrRgba8 = model(test_view_model_data::kClrRgba8);
constexpr uint32_t kClrRgbx8 = model(test_view_model_data::kClrRgbx8);
constexpr uint32_t kNrmF32 = model(test_view_model_data::kNrmF32);
constexpr uint32_t kNrmS16 = model(test_view_model_data::kNrmS16);
constexpr uint32_t kNrmS8 = model(test_view_model_data::kNrmS8);
constexpr uint32_t kPosF32 = model(test_view_model_data::kPosF32);
constexpr uint32_t kPosS16 = model(test_view_model_data::kPosS16);
constexpr uint32_t kPosS8 = model(test_view_model_data::kPosS8);
constexpr uint32_t kTexF32 = model(test_view_model_data::kTexF32);
constexpr uint32_t kTexU16 = model(test_view_model_data::kTexU16);
constexpr uint32_t kTexU8 = kTestViewTexcoordU8Array;

// One variant block: format (count, type, fraction), then the descriptor and the array when
// the block sets them.
struct Variant {
  uint32_t count, type, frac;
  uint32_t desc;          // kNoDesc: not set
  uint32_t base, stride;  // base kNoArray: not set
};

void run(Ctx* c, uint32_t attr, const Variant& v) {
  gx::gx_set_vertex_attribute_format(c, kFmt0, attr, v.count, v.type, v.frac);
  if (v.desc != kNoDesc) gx::gx_set_vertex_descriptor(c, attr, v.desc);
  if (v.base != kNoArray) gx::gx_set_vertex_array(c, attr, v.base, v.stride);
}

// Variant frac: the fraction the tester chose (texture coordinate, position).
constexpr uint32_t kChosenFrac = 0xFFFFFFFF;

// A block of a routine's switch that only runs its variant: the block's offset in the routine and
// the variant.
struct Block {
  uint32_t offset;
  Variant v;
};

// Runs the variant of the block of the routine the table word names, kChosenFrac taking the chosen
// fraction; a word that names none of the blocks is handed on as a tail call.
void run_block(Ctx* c, uint32_t attr, uint32_t routine, uint32_t word,
               std::span<const Block> blocks, uint32_t chosen_frac = 0) {
  for (const Block& b : blocks) {
    if (routine + b.offset == word) {
      Variant v = b.v;
      if (v.frac == kChosenFrac) v.frac = chosen_frac;
      run(c, attr, v);
      return;
    }
  }
  tail_call(c, word);
}

// Channel 0's lighting control: ambient source 0, light mask 1, diffuse and attenuation 2.
void chan_ctrl(Ctx* c, uint32_t chan, uint32_t enable, uint32_t mat_src) {
  gx::GXSetChanCtrl(c, chan, enable, 0u, mat_src, 1u, 2u, 2u);
}

// The table word of an item within its maximum; false for an item past it (nothing is done).
bool table_word(uint32_t item, uint32_t max, uint32_t table, uint32_t* word) {
  uint32_t i = R8(item);
  if (i > max) return false;
  *word = R32(table + 4 * i);
  return true;
}
}  // namespace

// Colour 0: block 0x80014A74 turns the attribute off and takes the material from the channel
// register; block 0x80014AD0, the first with data, takes it from the vertex colour; the others
// only change the format.
GUEST_FN(80014A2C, 1108, flow::test_view_apply_colour_format) {
  gx::GXSetNumChans(c, 1u);
  uint32_t word;
  if (!table_word(kTestViewColourItem, 20, kTestViewColourFormatTable, &word)) return;
  static constexpr Block kColourBlocks[] = {
      {0x130, {kRgba, kRgba6, 0, kNoDesc, kClrRgba6, 3}},
      {0x164, {kRgba, kRgba4, 0, kNoDesc, kClrRgba4, 2}},
      {0x198, {kRgb, kRgbx8, 0, kNoDesc, kClrRgbx8, 4}},
      {0x1CC, {kRgb, kRgb8, 0, kNoDesc, kClrRgb8, 3}},
      {0x200, {kRgb, kRgb565, 0, kNoDesc, kClrRgb565, 2}},
      {0x234, {kRgba, kRgba8, 0, kIndex8, kClrRgba8, 4}},
      {0x274, {kRgba, kRgba6, 0, kNoDesc, kClrRgba6, 3}},
      {0x2A8, {kRgba, kRgba4, 0, kNoDesc, kClrRgba4, 2}},
      {0x2DC, {kRgb, kRgbx8, 0, kNoDesc, kClrRgbx8, 4}},
      {0x310, {kRgb, kRgb8, 0, kNoDesc, kClrRgb8, 3}},
      {0x344, {kRgb, kRgb565, 0, kNoDesc, kClrRgb565, 2}},
      {0x378, {kRgba, kRgba8, 0, kDirect, kNoArray, 0}},
      {0x3A4, {kRgba, kRgba6, 0, kNoDesc, kNoArray, 0}},
      {0x3C4, {kRgba, kRgba4, 0, kNoDesc, kNoArray, 0}},
      {0x3E4, {kRgb, kRgbx8, 0, kNoDesc, kNoArray, 0}},
      {0x404, {kRgb, kRgb8, 0, kNoDesc, kNoArray, 0}},
      {0x424, {kRgb, kRgb565, 0, kNoDesc, kNoArray, 0}},
  };
  switch (word) {
    case 0x80014A74u:
      gx::gx_set_vertex_descriptor(c, kAttrClr0, kNone);
      W32(kTestViewMaterialSource, 0);
      chan_ctrl(c, 0, R8(kTestViewLightingEnable), R32(kTestViewMaterialSource));
      chan_ctrl(c, 2, 0, 0);
      return;
    case 0x80014AD0u:
      run(c, kAttrClr0, {kRgba, kRgba8, 0, kIndex16, kClrRgba8, 4});
      // The first block with data takes the material from the vertex colour.
      W32(kTestViewMaterialSource, 1);
      chan_ctrl(c, 0, R8(kTestViewLightingEnable), R32(kTestViewMaterialSource));
      chan_ctrl(c, 2, 0, 1);
      return;
    default:
      run_block(c, kAttrClr0, flow::test_view_apply_colour_format, word, kColourBlocks);
      return;
  }
}

// Texture coordinate 0 (the fraction from test_view_texcoord_frac): block 0x80014EB0 turns the
// attribute and texturing off; block 0x80014EF8, the first with data, turns them on.
GUEST_FN(80014E80, 612, flow::test_view_apply_texcoord_format) {
  uint32_t word;
  if (!table_word(kTestViewTexcoordItem, 9, kTestViewTexcoordFormatTable, &word)) return;
  const uint32_t frac = R8(kTestViewTexcoordFrac);
  static constexpr Block kTexcoordBlocks[] = {
      {0xF0, {1, kU16, kChosenFrac, kNoDesc, kTexU16, 4}},
      {0x124, {1, kU8, kChosenFrac, kNoDesc, kTexU8, 2}},
      {0x154, {1, kF32, kChosenFrac, kIndex8, kTexF32, 8}},
      {0x194, {1, kU16, kChosenFrac, kNoDesc, kTexU16, 4}},
      {0x1C8, {1, kU8, kChosenFrac, kNoDesc, kTexU8, 2}},
      {0x1F8, {1, kF32, kChosenFrac, kDirect, kNoArray, 0}},
      {0x220, {1, kU16, kChosenFrac, kNoDesc, kNoArray, 0}},
      {0x23C, {1, kU8, kChosenFrac, kNoDesc, kNoArray, 0}},
  };
  switch (word) {
    case 0x80014EB0u:
      gx::gx_set_vertex_descriptor(c, kAttrTex0, kNone);
      gx::gx_set_tex_gen_count(c, 0u);
      gx::GXSetNumTevStages(c, 1u);
      gx::GXSetTevOrder(c, 0u, 0xFFu, 0xFFu, 4u);
      gx::GXSetTevOp(c, 0u, 4u);
      return;
    case 0x80014EF8u:
      run(c, kAttrTex0, {1, kF32, frac, kIndex16, kTexF32, 8});
      gx::gx_set_tex_gen_count(c, 1u);
      gx::GXSetNumTevStages(c, 1u);
      gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
      gx::GXSetTevOp(c, 0u, 0u);
      return;
    default:
      run_block(c, kAttrTex0, flow::test_view_apply_texcoord_format, word, kTexcoordBlocks, frac);
      return;
  }
}

// Normal (fixed fractions: 0 float, 14 signed 16-bit, 6 signed 8-bit): block 0x80015120 turns
// the attribute and the lighting off; block 0x80015158, the first with data, turns lighting on.
GUEST_FN(800150E4, 616, flow::test_view_apply_normal_format) {
  uint32_t word;
  if (!table_word(kTestViewNormalItem, 9, kTestViewNormalFormatTable, &word)) return;
  static constexpr Block kNormalBlocks[] = {
      {0xDC, {0, kS16, 14, kNoDesc, kNrmS16, 6}},   {0x110, {0, kS8, 6, kNoDesc, kNrmS8, 3}},
      {0x144, {0, kF32, 0, kIndex8, kNrmF32, 12}},  {0x184, {0, kS16, 14, kNoDesc, kNrmS16, 6}},
      {0x1B8, {0, kS8, 6, kNoDesc, kNrmS8, 3}},     {0x1EC, {0, kF32, 0, kDirect, kNoArray, 0}},
      {0x218, {0, kS16, 14, kNoDesc, kNoArray, 0}}, {0x238, {0, kS8, 6, kNoDesc, kNoArray, 0}},
  };
  switch (word) {
    case 0x80015120u:
      gx::gx_set_vertex_descriptor(c, kAttrNrm, kNone);
      W8(kTestViewLightingEnable, 0);
      chan_ctrl(c, 0, R8(kTestViewLightingEnable), R32(kTestViewMaterialSource));
      return;
    case 0x80015158u:
      run(c, kAttrNrm, {0, kF32, 0, kIndex16, kNrmF32, 12});
      W8(kTestViewLightingEnable, 1);
      chan_ctrl(c, 0, R8(kTestViewLightingEnable), R32(kTestViewMaterialSource));
      return;
    default:
      run_block(c, kAttrNrm, flow::test_view_apply_normal_format, word, kNormalBlocks);
      return;
  }
}

// Position (the fraction from test_view_position_frac).
GUEST_FN(8001534C, 484, flow::test_view_apply_position_format) {
  uint32_t word;
  if (!table_word(kTestViewPositionItem, 8, kTestViewPositionFormatTable, &word)) return;
  const uint32_t frac = R8(kTestViewPositionFrac);
  static constexpr Block kPositionBlocks[] = {
      {0x3C, {1, kF32, kChosenFrac, kIndex16, kPosF32, 12}},
      {0x78, {1, kS16, kChosenFrac, kNoDesc, kPosS16, 6}},
      {0xA8, {1, kS8, kChosenFrac, kNoDesc, kPosS8, 3}},
      {0xD8, {1, kF32, kChosenFrac, kIndex8, kPosF32, 12}},
      {0x114, {1, kS16, kChosenFrac, kNoDesc, kPosS16, 6}},
      {0x144, {1, kS8, kChosenFrac, kNoDesc, kPosS8, 3}},
      {0x174, {1, kF32, kChosenFrac, kDirect, kNoArray, 0}},
      {0x19C, {1, kS16, kChosenFrac, kNoDesc, kNoArray, 0}},
      {0x1B8, {1, kS8, kChosenFrac, kNoDesc, kNoArray, 0}},
  };
  run_block(c, kAttrPos, flow::test_view_apply_position_format, word, kPositionBlocks, frac);
}
