// Shared set-up for the 3D test view's tests: the image's jump tables in list order, short
// format texts at every format address, the log captured, and the GX call log as text.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/flow/test_view/test_view.h"
#include "game/flow/test_view/test_view_formats.h"
#include "game/flow/test_view/test_view_menu.h"
#include "game/flow/test_view/test_view_vertices.h"
#include "game/scenes/page_set.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "runtime/log.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

namespace tv {
using namespace flow;

// A subject of a table of cases, called through its declaration.
using Subject = void (*)(Ctx*);
// Turns a declared routine object into a plain function whose address fits a Subject pointer, so a
// table of cases can hold it. F is a reference template argument, so it must name an object with
// static storage.
template <const auto& F>
void run(Ctx* c) {
  F(c);
}

// The arrays and GX argument tables of test_view_model_data.
constexpr uint32_t model(uint32_t offset) { return kTestViewModelData + offset; }
inline constexpr uint32_t kPosF32 = model(test_view_model_data::kPosF32);
inline constexpr uint32_t kPosS16 = model(test_view_model_data::kPosS16);
inline constexpr uint32_t kPosS8 = model(test_view_model_data::kPosS8);
inline constexpr uint32_t kNrmF32 = model(test_view_model_data::kNrmF32);
inline constexpr uint32_t kNrmS16 = model(test_view_model_data::kNrmS16);
inline constexpr uint32_t kNrmS8 = model(test_view_model_data::kNrmS8);
inline constexpr uint32_t kClrRgba8 = model(test_view_model_data::kClrRgba8);
inline constexpr uint32_t kClrRgba6 = model(test_view_model_data::kClrRgba6);
inline constexpr uint32_t kClrRgba4 = model(test_view_model_data::kClrRgba4);
inline constexpr uint32_t kClrRgbx8 = model(test_view_model_data::kClrRgbx8);
inline constexpr uint32_t kClrRgb8 = model(test_view_model_data::kClrRgb8);
inline constexpr uint32_t kClrRgb565 = model(test_view_model_data::kClrRgb565);
inline constexpr uint32_t kTexF32 = model(test_view_model_data::kTexF32);
inline constexpr uint32_t kTexU16 = model(test_view_model_data::kTexU16);
// From here on the entries address tables of 32-bit words that put_test_view_image fills. The
// menu's selector words index them, and the word found there is what reaches GX.
inline constexpr uint32_t kBlendTypeTable = model(test_view_model_data::kBlendTypeTable);
// One table serves both the source and the destination factor, so its ten words are indexed by two
// separate selectors.
inline constexpr uint32_t kBlendFactorTable = model(test_view_model_data::kBlendFactorTable);
inline constexpr uint32_t kLogicOpTable = model(test_view_model_data::kLogicOpTable);
inline constexpr uint32_t kTexmapTable = model(test_view_model_data::kTexmapTable);
inline constexpr uint32_t kTevOpTable = model(test_view_model_data::kTevOpTable);

// Variant blocks of the four attribute routines, in list order.
inline const std::vector<uint32_t> kPosBlocks = {0x80015388, 0x800153C4, 0x800153F4,
                                                 0x80015424, 0x80015460, 0x80015490,
                                                 0x800154C0, 0x800154E8, 0x80015504};
// Ten entries against the nine for positions, because item 0 switches the attribute off. Items 1
// to 3 then use 16-bit indices, 4 to 6 use 8-bit indices and 7 to 9 send the data directly.
inline const std::vector<uint32_t> kNrmBlocks = {0x80015120, 0x80015158, 0x800151C0, 0x800151F4,
                                                 0x80015228, 0x80015268, 0x8001529C, 0x800152D0,
                                                 0x800152FC, 0x8001531C};
// Grouped like the normal list: item 0 is off, followed by three groups of three.
inline const std::vector<uint32_t> kTexBlocks = {0x80014EB0, 0x80014EF8, 0x80014F70, 0x80014FA4,
                                                 0x80014FD4, 0x80015014, 0x80015048, 0x80015078,
                                                 0x800150A0, 0x800150BC};
// 19 colour blocks; items 19 and 20 name the direct and the 8-bit-index RGBA8 blocks again.
inline const std::vector<uint32_t> kClrBlocks = {
    0x80014A74, 0x80014AD0, 0x80014B5C, 0x80014B90, 0x80014BC4, 0x80014BF8, 0x80014C2C,
    0x80014C60, 0x80014CA0, 0x80014CD4, 0x80014D08, 0x80014D3C, 0x80014D70, 0x80014DA4,
    0x80014DD0, 0x80014DF0, 0x80014E10, 0x80014E30, 0x80014E50, 0x80014DA4, 0x80014C60};
// The vertex writer's colour blocks that send the data form of each colour item above.
inline const std::vector<uint32_t> kClrWriter = {
    0x800179F0, 0x8001775C, 0x8001775C, 0x8001775C, 0x8001775C, 0x8001775C, 0x8001775C,
    0x8001776C, 0x8001776C, 0x8001776C, 0x8001776C, 0x8001776C, 0x8001776C, 0x8001777C,
    0x80017824, 0x80017898, 0x800178B8, 0x80017960, 0x800179D4, 0x80017808, 0x8001776C};

// Menu jump tables: case code addresses in list order.
inline const std::vector<uint32_t> kTitleCases = {0x80013FF4, 0x8001400C, 0x80014024, 0x8001403C,
                                                  0x80014054, 0x8001406C, 0x80014084, 0x8001409C,
                                                  0x800140B4, 0x800140CC, 0x800140E4, 0x800140FC};
// Entry n is the block that handles button B on page n, so this list must stay as long as the
// title list: twelve pages, 0 to 11.
inline const std::vector<uint32_t> kActionCases = {0x80014144, 0x8001426C, 0x800144B4, 0x800145F4,
                                                   0x80014734, 0x8001477C, 0x800147C4, 0x80014828,
                                                   0x8001488C, 0x800148F0, 0x80014948, 0x800149A0};
// The index is the position item after its step, the same index that picks from kPosBlocks, so
// name and format stay in step.
inline const std::vector<uint32_t> kPosNameCases = {0x80014190, 0x800141A8, 0x800141C0,
                                                    0x800141D8, 0x800141F0, 0x80014208,
                                                    0x80014220, 0x80014238, 0x80014250};
// Here all 21 blocks differ. Items 19 and 20 share their format blocks with items 13 and 7, but
// each still prints a name of its own.
inline const std::vector<uint32_t> kClrNameCases = {
    0x800142B8, 0x800142D0, 0x800142E8, 0x80014300, 0x80014318, 0x80014330, 0x80014348,
    0x80014360, 0x80014378, 0x80014390, 0x800143A8, 0x800143C0, 0x800143D8, 0x800143F0,
    0x80014408, 0x80014420, 0x80014438, 0x80014450, 0x80014468, 0x80014480, 0x80014498};
inline const std::vector<uint32_t> kNrmNameCases = {0x80014500, 0x80014518, 0x80014530, 0x80014548,
                                                    0x80014560, 0x80014578, 0x80014590, 0x800145A8,
                                                    0x800145C0, 0x800145D8};
inline const std::vector<uint32_t> kTexNameCases = {0x80014640, 0x80014658, 0x80014670, 0x80014688,
                                                    0x800146A0, 0x800146B8, 0x800146D0, 0x800146E8,
                                                    0x80014700, 0x80014718};

// Format addresses of the menu, in the order of the case lists.
inline const std::vector<uint32_t> kTitleFmts = {
    kTestViewPageTitle0, kTestViewPageTitle1, kTestViewPageTitle2,  kTestViewPageTitle3,
    kTestViewPageTitle4, kTestViewPageTitle5, kTestViewPageTitle6,  kTestViewPageTitle7,
    kTestViewPageTitle8, kTestViewPageTitle9, kTestViewPageTitle10, kTestViewPageTitle11};
// Entry i is the text printed by the block at kPosNameCases[i]. The name lists below pair up with
// their case lists in the same way, so an entry moved in one must move in the other.
inline const std::vector<uint32_t> kPosNameFmts = {
    kTestViewPositionName0, kTestViewPositionName1, kTestViewPositionName2,
    kTestViewPositionName3, kTestViewPositionName4, kTestViewPositionName5,
    kTestViewPositionName6, kTestViewPositionName7, kTestViewPositionName8};
inline const std::vector<uint32_t> kClrNameFmts = {
    kTestViewColourName0,  kTestViewColourName1,  kTestViewColourName2,  kTestViewColourName3,
    kTestViewColourName4,  kTestViewColourName5,  kTestViewColourName6,  kTestViewColourName7,
    kTestViewColourName8,  kTestViewColourName9,  kTestViewColourName10, kTestViewColourName11,
    kTestViewColourName12, kTestViewColourName13, kTestViewColourName14, kTestViewColourName15,
    kTestViewColourName16, kTestViewColourName17, kTestViewColourName18, kTestViewColourName19,
    kTestViewColourName20};
inline const std::vector<uint32_t> kNrmNameFmts = {
    kTestViewNormalName0, kTestViewNormalName1, kTestViewNormalName2, kTestViewNormalName3,
    kTestViewNormalName4, kTestViewNormalName5, kTestViewNormalName6, kTestViewNormalName7,
    kTestViewNormalName8, kTestViewNormalName9};
inline const std::vector<uint32_t> kTexNameFmts = {
    kTestViewTexcoordName0, kTestViewTexcoordName1, kTestViewTexcoordName2, kTestViewTexcoordName3,
    kTestViewTexcoordName4, kTestViewTexcoordName5, kTestViewTexcoordName6, kTestViewTexcoordName7,
    kTestViewTexcoordName8, kTestViewTexcoordName9};
// Entry i is the label of page 6 + i, since pages 0 to 5 step items and fractions: page 9 prints
// entry 3, the logic operation.
inline const std::vector<uint32_t> kLabelFmts = {kTestViewBlendTypeLabel, kTestViewBlendSrcLabel,
                                                 kTestViewBlendDstLabel,  kTestViewLogicOpLabel,
                                                 kTestViewTexmapLabel,    kTestViewTevOpLabel};
// The help text in print order (the second line twice).
inline const std::vector<uint32_t> kHelpFmts = {kTestViewHelp0, kTestViewHelp1, kTestViewHelp2,
                                                kTestViewHelp1, kTestViewHelp3, kTestViewHelp4,
                                                kTestViewHelp5, kTestViewHelp6, kTestViewHelp7};

// Stores the words one after another, four bytes apart, in guest memory. The length of the list
// alone decides how far it writes, so an extra entry would run over whatever follows the table.
inline void put_table(uint32_t addr, const std::vector<uint32_t>& words) {
  for (size_t i = 0; i < words.size(); ++i) put_u32(addr + 4 * uint32_t(i), words[i]);
}

// The image as far as the test view reads it: jump tables, short format texts (each fits the
// room before the next format) and the GX argument tables.
inline void put_test_view_image() {
  // These tables hold addresses of blocks inside the routines, not of functions. A routine looks
  // its item up here, so the entries must be in place before any format routine runs.
  put_table(kTestViewPositionFormatTable, kPosBlocks);
  put_table(kTestViewNormalFormatTable, kNrmBlocks);
  put_table(kTestViewTexcoordFormatTable, kTexBlocks);
  put_table(kTestViewColourFormatTable, kClrBlocks);
  put_table(kTestViewColourWriterTable, kClrWriter);
  put_table(kTestViewPageTitleTable, kTitleCases);
  put_table(kTestViewPageActionTable, kActionCases);
  put_table(kTestViewPositionNameTable, kPosNameCases);
  put_table(kTestViewColourNameTable, kClrNameCases);
  put_table(kTestViewNormalNameTable, kNrmNameCases);
  put_table(kTestViewTexcoordNameTable, kTexNameCases);
  // Each text is a letter for its list plus the index, so one logged line tells both which list
  // and which entry was used: "c5" can come only from colour name 5.
  for (size_t i = 0; i < kTitleFmts.size(); ++i) put_str(kTitleFmts[i], "t" + std::to_string(i));
  for (size_t i = 0; i < kPosNameFmts.size(); ++i)
    put_str(kPosNameFmts[i], "p" + std::to_string(i));
  for (size_t i = 0; i < kClrNameFmts.size(); ++i)
    put_str(kClrNameFmts[i], "c" + std::to_string(i));
  for (size_t i = 0; i < kNrmNameFmts.size(); ++i)
    put_str(kNrmNameFmts[i], "n" + std::to_string(i));
  for (size_t i = 0; i < kTexNameFmts.size(); ++i)
    put_str(kTexNameFmts[i], "x" + std::to_string(i));
  for (size_t i = 0; i < kLabelFmts.size(); ++i) put_str(kLabelFmts[i], "L" + std::to_string(i));
  // These three formats take one integer. It prints as signed, which lets a test see a negative
  // selector as "v -1".
  put_str(kTestViewPositionFracFormat, "pf %d");
  put_str(kTestViewTexcoordFracFormat, "tf %d");
  put_str(kTestViewValueFormat, "v %d");
  put_str(kTestViewNoPage, "no page");
  put_str(kTestViewBanner, "banner");
  // The texts are numbered by print position, not by the number in the constant's name: position 4
  // is kTestViewHelp3 and gets "h4". Positions 1 and 3 are the same address, so both must say
  // "h1"; with different texts the later write would replace the earlier one in both places.
  const char* help[] = {"h0", "h1", "h2", "h1", "h4", "h", "h6", "h7", "h8"};
  for (size_t i = 0; i < kHelpFmts.size(); ++i) put_str(kHelpFmts[i], help[i]);
  // GX argument tables: values distinct per table so a wrong table shows.
  for (uint32_t i = 0; i < 5; ++i) put_u32(kBlendTypeTable + 4 * i, 0x100 + i);
  for (uint32_t i = 0; i < 10; ++i) put_u32(kBlendFactorTable + 4 * i, 0x200 + i);
  // Sixteen words, one for each logic operation selector from 0 to 15.
  for (uint32_t i = 0; i < 16; ++i) put_u32(kLogicOpTable + 4 * i, 0x300 + i);
  // This table and the next run backwards, so a selector passed on without the lookup is noticed:
  // texture map selector 0 must come out as 3. The middle of the five-word table is the exception,
  // where selector 2 also gives 2.
  for (uint32_t i = 0; i < 4; ++i) put_u32(kTexmapTable + 4 * i, 3 - i);
  for (uint32_t i = 0; i < 5; ++i) put_u32(kTevOpTable + 4 * i, 4 - i);
}

// The GX calls logged since `from`, each as "name a,b,..." (hexadecimal arguments).
inline std::vector<std::string> gx_call_text(size_t from = 0) {
  std::vector<std::string> out;
  for (const GxCall& call : gx_calls()) {
    // The test is on the sequence number stored in the call, the same number gx_next_seq works
    // from, and not on the position in the log.
    if (call.seq < from) continue;
    std::string s = call.name;
    // One separator, at most eight hexadecimal digits of a 32-bit argument and the terminator need
    // ten bytes.
    char buf[16];
    for (size_t i = 0; i < call.args.size(); ++i) {
      // A space goes before the first argument and a comma before the others, giving text such as
      // "GXSetTevOp 0,4". A call without arguments stays a bare name with no trailing space.
      std::snprintf(buf, sizeof buf, "%s%X", i ? "," : " ", call.args[i]);
      s += buf;
    }
    out.push_back(s);
  }
  return out;
}
// Gives the number the next logged call is compared against: one past the last call's, or 0 for an
// empty log. Take it before running a routine and hand it to gx_call_text afterwards, and the
// result holds just that routine's calls.
inline size_t gx_next_seq() { return gx_calls().empty() ? 0 : gx_calls().back().seq + 1; }
}  // namespace tv
