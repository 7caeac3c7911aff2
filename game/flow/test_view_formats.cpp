// The 3D test view's vertex-attribute variants: vertex format 0 and the descriptor of one
// attribute each (colour 0, texture coordinate 0, normal, position) set to the variant the
// tester chose. Each routine switches on its item through a jump table of the image; a table
// word that names none of the routine's blocks is handed to dispatch as a tail call.
//
// Only the first block of each run sets the descriptor; the blocks after it change the component
// type and array and keep the descriptor that was set last.
#include "game/flow/test_view.h"
#include "runtime/guest.h"

using namespace test_view;

namespace {
constexpr uint32_t kAttrPos = 9, kAttrNrm = 10, kAttrClr0 = 11, kAttrTex0 = 13;
constexpr uint32_t kNone = 0, kDirect = 1, kIndex8 = 2, kIndex16 = 3;  // descriptor
constexpr uint32_t kU8 = 0, kS8 = 1, kU16 = 2, kS16 = 3, kF32 = 4;     // component
constexpr uint32_t kRgb565 = 0, kRgb8 = 1, kRgbx8 = 2, kRgba4 = 3, kRgba6 = 4, kRgba8 = 5;
constexpr uint32_t kRgb = 0, kRgba = 1;  // colour count
constexpr uint32_t kFmt0 = 0;
constexpr uint32_t kNoDesc = 0xFFFFFFFF, kNoArray = 0;

// One variant block: format (count, type, fraction), then the descriptor and the array when
// the block sets them.
struct Variant {
  uint32_t code;
  uint32_t count, type, frac;
  uint32_t desc;          // kNoDesc: not set
  uint32_t base, stride;  // base kNoArray: not set
};

void run(Ctx* c, uint32_t attr, const Variant& v) {
  call(c, kGXSetVtxAttrFmt, kFmt0, attr, v.count, v.type, v.frac);
  if (v.desc != kNoDesc) call(c, kGXSetVtxDesc, attr, v.desc);
  if (v.base != kNoArray) call(c, kGXSetArray, attr, v.base, v.stride);
}

template <size_t N>
const Variant* find(const Variant (&blocks)[N], uint32_t word) {
  for (const Variant& v : blocks)
    if (v.code == word) return &v;
  return nullptr;
}

// Channel 0's lighting control: ambient source 0, light mask 1, diffuse and attenuation 2.
void chan_ctrl(Ctx* c, uint32_t chan, uint32_t enable, uint32_t mat_src) {
  call(c, kGXSetChanCtrl, chan, enable, 0u, mat_src, 1u, 2u, 2u);
}

// Colour 0: block 0x80014A74 turns the attribute off and takes the material from the channel
// register; block 0x80014AD0, the first with data, takes it from the vertex colour; the others
// only change the format.
constexpr uint32_t kColourNoneBlock = 0x80014A74, kColourVertexBlock = 0x80014AD0;
constexpr Variant kColourBlocks[] = {{0x80014AD0, kRgba, kRgba8, 0, kIndex16, kClrRgba8, 4},
                                     {0x80014B5C, kRgba, kRgba6, 0, kNoDesc, kClrRgba6, 3},
                                     {0x80014B90, kRgba, kRgba4, 0, kNoDesc, kClrRgba4, 2},
                                     {0x80014BC4, kRgb, kRgbx8, 0, kNoDesc, kClrRgbx8, 4},
                                     {0x80014BF8, kRgb, kRgb8, 0, kNoDesc, kClrRgb8, 3},
                                     {0x80014C2C, kRgb, kRgb565, 0, kNoDesc, kClrRgb565, 2},
                                     {0x80014C60, kRgba, kRgba8, 0, kIndex8, kClrRgba8, 4},
                                     {0x80014CA0, kRgba, kRgba6, 0, kNoDesc, kClrRgba6, 3},
                                     {0x80014CD4, kRgba, kRgba4, 0, kNoDesc, kClrRgba4, 2},
                                     {0x80014D08, kRgb, kRgbx8, 0, kNoDesc, kClrRgbx8, 4},
                                     {0x80014D3C, kRgb, kRgb8, 0, kNoDesc, kClrRgb8, 3},
                                     {0x80014D70, kRgb, kRgb565, 0, kNoDesc, kClrRgb565, 2},
                                     {0x80014DA4, kRgba, kRgba8, 0, kDirect, kNoArray, 0},
                                     {0x80014DD0, kRgba, kRgba6, 0, kNoDesc, kNoArray, 0},
                                     {0x80014DF0, kRgba, kRgba4, 0, kNoDesc, kNoArray, 0},
                                     {0x80014E10, kRgb, kRgbx8, 0, kNoDesc, kNoArray, 0},
                                     {0x80014E30, kRgb, kRgb8, 0, kNoDesc, kNoArray, 0},
                                     {0x80014E50, kRgb, kRgb565, 0, kNoDesc, kNoArray, 0}};

// Texture coordinate 0 (fraction filled in from test_view_texcoord_frac).
constexpr uint32_t kTexNoneBlock = 0x80014EB0, kTexFirstBlock = 0x80014EF8;
constexpr Variant kTexBlocks[] = {
    {0x80014EF8, 1, kF32, 0, kIndex16, kTexF32, 8}, {0x80014F70, 1, kU16, 0, kNoDesc, kTexU16, 4},
    {0x80014FA4, 1, kU8, 0, kNoDesc, kTexU8, 2},    {0x80014FD4, 1, kF32, 0, kIndex8, kTexF32, 8},
    {0x80015014, 1, kU16, 0, kNoDesc, kTexU16, 4},  {0x80015048, 1, kU8, 0, kNoDesc, kTexU8, 2},
    {0x80015078, 1, kF32, 0, kDirect, kNoArray, 0}, {0x800150A0, 1, kU16, 0, kNoDesc, kNoArray, 0},
    {0x800150BC, 1, kU8, 0, kNoDesc, kNoArray, 0}};

// Normal: fixed fraction counts (0 float, 14 signed 16-bit, 6 signed 8-bit).
constexpr uint32_t kNrmNoneBlock = 0x80015120, kNrmFirstBlock = 0x80015158;
constexpr Variant kNrmBlocks[] = {{0x80015158, 0, kF32, 0, kIndex16, kNrmF32, 12},
                                  {0x800151C0, 0, kS16, 14, kNoDesc, kNrmS16, 6},
                                  {0x800151F4, 0, kS8, 6, kNoDesc, kNrmS8, 3},
                                  {0x80015228, 0, kF32, 0, kIndex8, kNrmF32, 12},
                                  {0x80015268, 0, kS16, 14, kNoDesc, kNrmS16, 6},
                                  {0x8001529C, 0, kS8, 6, kNoDesc, kNrmS8, 3},
                                  {0x800152D0, 0, kF32, 0, kDirect, kNoArray, 0},
                                  {0x800152FC, 0, kS16, 14, kNoDesc, kNoArray, 0},
                                  {0x8001531C, 0, kS8, 6, kNoDesc, kNoArray, 0}};

// Position (fraction filled in from test_view_position_frac).
constexpr Variant kPosBlocks[] = {
    {0x80015388, 1, kF32, 0, kIndex16, kPosF32, 12}, {0x800153C4, 1, kS16, 0, kNoDesc, kPosS16, 6},
    {0x800153F4, 1, kS8, 0, kNoDesc, kPosS8, 3},     {0x80015424, 1, kF32, 0, kIndex8, kPosF32, 12},
    {0x80015460, 1, kS16, 0, kNoDesc, kPosS16, 6},   {0x80015490, 1, kS8, 0, kNoDesc, kPosS8, 3},
    {0x800154C0, 1, kF32, 0, kDirect, kNoArray, 0},  {0x800154E8, 1, kS16, 0, kNoDesc, kNoArray, 0},
    {0x80015504, 1, kS8, 0, kNoDesc, kNoArray, 0}};

// The table word for an item within its maximum, or nothing.
bool table_word(uint32_t item, uint32_t max, uint32_t table, uint32_t* word) {
  uint32_t i = R8(item);
  if (i > max) return false;
  *word = R32(table + 4 * i);
  return true;
}
}  // namespace

GUEST_FN(80014A2C, 1108, flow::test_view_apply_colour_format) {
  call(c, kGXSetNumChans, 1u);
  uint32_t word;
  if (!table_word(kColourItem, 20, kColourFormatTable, &word)) return;
  if (word == kColourNoneBlock) {
    call(c, kGXSetVtxDesc, kAttrClr0, kNone);
    W32(kMaterialSource, 0);
    chan_ctrl(c, 0, R8(kLightingEnable), R32(kMaterialSource));
    chan_ctrl(c, 2, 0, 0);
    return;
  }
  const Variant* v = find(kColourBlocks, word);
  if (!v) {
    dispatch(c, word);
    return;
  }
  run(c, kAttrClr0, *v);
  if (word == kColourVertexBlock) {
    W32(kMaterialSource, 1);
    chan_ctrl(c, 0, R8(kLightingEnable), R32(kMaterialSource));
    chan_ctrl(c, 2, 0, 1);
  }
}

GUEST_FN(80014E80, 612, flow::test_view_apply_texcoord_format) {
  uint32_t word;
  if (!table_word(kTexcoordItem, 9, kTexcoordFormatTable, &word)) return;
  if (word == kTexNoneBlock) {
    call(c, kGXSetVtxDesc, kAttrTex0, kNone);
    call(c, kGXSetNumTexGens, 0u);
    call(c, kGXSetNumTevStages, 1u);
    call(c, kGXSetTevOrder, 0u, 0xFFu, 0xFFu, 4u);
    call(c, kGXSetTevOp, 0u, 4u);
    return;
  }
  const Variant* v = find(kTexBlocks, word);
  if (!v) {
    dispatch(c, word);
    return;
  }
  Variant b = *v;
  b.frac = R8(kTexcoordFrac);
  run(c, kAttrTex0, b);
  if (word == kTexFirstBlock) {
    call(c, kGXSetNumTexGens, 1u);
    call(c, kGXSetNumTevStages, 1u);
    call(c, kGXSetTevOrder, 0u, 0u, 0u, 4u);
    call(c, kGXSetTevOp, 0u, 0u);
  }
}

GUEST_FN(800150E4, 616, flow::test_view_apply_normal_format) {
  uint32_t word;
  if (!table_word(kNormalItem, 9, kNormalFormatTable, &word)) return;
  if (word == kNrmNoneBlock) {
    call(c, kGXSetVtxDesc, kAttrNrm, kNone);
    W8(kLightingEnable, 0);
    chan_ctrl(c, 0, R8(kLightingEnable), R32(kMaterialSource));
    return;
  }
  const Variant* v = find(kNrmBlocks, word);
  if (!v) {
    dispatch(c, word);
    return;
  }
  run(c, kAttrNrm, *v);
  if (word == kNrmFirstBlock) {
    W8(kLightingEnable, 1);
    chan_ctrl(c, 0, R8(kLightingEnable), R32(kMaterialSource));
  }
}

GUEST_FN(8001534C, 484, flow::test_view_apply_position_format) {
  uint32_t word;
  if (!table_word(kPositionItem, 8, kPositionFormatTable, &word)) return;
  const Variant* v = find(kPosBlocks, word);
  if (!v) {
    dispatch(c, word);
    return;
  }
  Variant b = *v;
  b.frac = R8(kPositionFrac);
  run(c, kAttrPos, b);
}
