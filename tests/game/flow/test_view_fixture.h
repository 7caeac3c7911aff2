// Shared set-up for the 3D test view's tests: the image's jump tables in list order, short
// format texts at every format address, the log captured, and the GX call log as text.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/flow/test_view.h"
#include "runtime/log.h"
#include "sdk/gx/gx.h"
#include "tests/support/guest_test.h"

namespace tv {
using namespace test_view;

// Variant blocks of the four attribute routines, in list order.
inline const std::vector<uint32_t> kPosBlocks = {0x80015388, 0x800153C4, 0x800153F4,
                                                 0x80015424, 0x80015460, 0x80015490,
                                                 0x800154C0, 0x800154E8, 0x80015504};
// An element's place in the list is its item number, here 0 to 9, so reordering a list would pair
// items with the wrong blocks.
inline const std::vector<uint32_t> kNrmBlocks = {0x80015120, 0x80015158, 0x800151C0, 0x800151F4,
                                                 0x80015228, 0x80015268, 0x8001529C, 0x800152D0,
                                                 0x800152FC, 0x8001531C};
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
// Twelve entries, matching the title list one for one, so the same index selects a title and an
// action.
inline const std::vector<uint32_t> kActionCases = {0x80014144, 0x8001426C, 0x800144B4, 0x800145F4,
                                                   0x80014734, 0x8001477C, 0x800147C4, 0x80014828,
                                                   0x8001488C, 0x800148F0, 0x80014948, 0x800149A0};
inline const std::vector<uint32_t> kPosNameCases = {0x80014190, 0x800141A8, 0x800141C0,
                                                    0x800141D8, 0x800141F0, 0x80014208,
                                                    0x80014220, 0x80014238, 0x80014250};
// All 21 addresses differ, so items 19 and 20 have names of their own although they share format
// blocks with items 13 and 7.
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
inline const std::vector<uint32_t> kTitleFmts = {0x80187C19, 0x80187C2E, 0x80187C40, 0x80187C53,
                                                 0x80187C6C, 0x80187C87, 0x80187CA6, 0x80187CBD,
                                                 0x80187CD6, 0x80187CF4, 0x80187D0C, 0x80187D26};
// The gap to the next address is the room a test text may take, terminator included.
inline const std::vector<uint32_t> kPosNameFmts = {0x80187D53, 0x80187D85, 0x80187DAF,
                                                   0x80187DD8, 0x80187E09, 0x80187E32,
                                                   0x80187E5A, 0x80187E84, 0x80187EA6};
// The tightest gap here is the first: 0x80187ED2 - 0x80187EC7 = 11 bytes. "c0" takes 3 of them.
inline const std::vector<uint32_t> kClrNameFmts = {
    0x80187EC7, 0x80187ED2, 0x80187EF3, 0x80187F14, 0x80187F35, 0x80187F56, 0x80187F76,
    0x80187F98, 0x80187FB8, 0x80187FD8, 0x80187FF8, 0x80188018, 0x80188037, 0x80188058,
    0x8018807A, 0x8018809B, 0x801880BD, 0x801880DE, 0x80188100, 0x80188121, 0x80188142};
inline const std::vector<uint32_t> kNrmNameFmts = {0x80188164, 0x80188170, 0x801881A0, 0x801881C8,
                                                   0x801881EF, 0x8018821E, 0x80188245, 0x8018826B,
                                                   0x80188293, 0x801882B3};
inline const std::vector<uint32_t> kTexNameFmts = {0x801882D2, 0x801882E0, 0x80188312, 0x8018833C,
                                                   0x80188365, 0x80188396, 0x801883BF, 0x801883E7,
                                                   0x80188411, 0x80188433};
// The "v %d" text, written separately at 0x80188494, lies between the first two labels, so the
// first label has 20 bytes of room, not 29.
inline const std::vector<uint32_t> kLabelFmts = {0x80188480, 0x8018849D, 0x801884B5,
                                                 0x801884D2, 0x801884E7, 0x801884FC};
inline const std::vector<uint32_t> kHelpFmts = {0x80187AF6, 0x80187AF9, 0x80187B2B,
                                                0x80187AF9, 0x80187B5D, 0x80187B7A,
                                                0x80187B7C, 0x80187B9F, 0x80187BD1};

// Stores the list as consecutive 32-bit guest words, the layout the jumps expect: entry i sits at
// addr + 4 * i, so entry 20 lands 80 bytes in.
inline void put_table(uint32_t addr, const std::vector<uint32_t>& words) {
  for (size_t i = 0; i < words.size(); ++i) put_u32(addr + 4 * uint32_t(i), words[i]);
}

// The image as far as the test view reads it: jump tables, short format texts (each fits the
// room before the next format) and the GX argument tables.
inline void put_test_view_image() {
  put_table(kPositionFormatTable, kPosBlocks);
  put_table(kNormalFormatTable, kNrmBlocks);
  put_table(kTexcoordFormatTable, kTexBlocks);
  // This table and the writer's table below are indexed by the same colour item and must match
  // entry by entry. Items 13 and 19 share a format block but not a writer block: one sends RGBA8
  // as four bytes, the other as one word, and both fill 4 bytes of the vertex.
  put_table(kColourFormatTable, kClrBlocks);
  put_table(kColourWriterTable, kClrWriter);
  put_table(kPageTitleTable, kTitleCases);
  put_table(kPageActionTable, kActionCases);
  put_table(kPositionNameTable, kPosNameCases);
  put_table(kColourNameTable, kClrNameCases);
  put_table(kNormalNameTable, kNrmNameCases);
  put_table(kTexcoordNameTable, kTexNameCases);
  // A text is a letter for its list plus its index, so captured output names the entry that was
  // chosen: "c13" can only be colour item 13.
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
  // These texts keep a %d, so the number passed to them also appears in the captured log.
  put_str(0x80188454, "pf %d");
  put_str(0x8018846A, "tf %d");
  put_str(0x80188494, "v %d");
  put_str(0x8018850D, "no page");
  put_str(0x80187AD8, "banner");
  // Two texts break the numbering. Entry 3 has the same address as entry 1, so it must write "h1"
  // again or it would overwrite it. Entry 5 has only 2 bytes before entry 6 (0x80187B7A to
  // 0x80187B7C), room for "h" and its terminator; "h5" would spill into the next text.
  const char* help[] = {"h0", "h1", "h2", "h1", "h4", "h", "h6", "h7", "h8"};
  for (size_t i = 0; i < kHelpFmts.size(); ++i) put_str(kHelpFmts[i], help[i]);
  // GX argument tables: values distinct per table so a wrong table shows.
  for (uint32_t i = 0; i < 5; ++i) put_u32(kBlendTypeTable + 4 * i, 0x100 + i);
  for (uint32_t i = 0; i < 10; ++i) put_u32(kBlendFactorTable + 4 * i, 0x200 + i);
  for (uint32_t i = 0; i < 16; ++i) put_u32(kLogicOpTable + 4 * i, 0x300 + i);
  // Counting down makes a looked-up value differ from its index: texmap index 0 reads 3 and index
  // 1 reads 2. A call that passed the index straight through would then show.
  for (uint32_t i = 0; i < 4; ++i) put_u32(kTexmapTable + 4 * i, 3 - i);
  for (uint32_t i = 0; i < 5; ++i) put_u32(kTevOpTable + 4 * i, 4 - i);
}

// The log while it lives.
class LogCapture {
 public:
  // Sends the log to a stream that grows in memory. The C library updates buf_ and len_ only when
  // the stream is flushed or closed, so they are not current between those points.
  LogCapture() { f_ = open_memstream(&buf_, &len_), log_set_stream(f_); }
  // The order matters: the log lets go of the stream before it is closed, and the buffer is freed
  // last because fclose still flushes into it. The buffer comes from the C allocator, hence free.
  ~LogCapture() {
    log_set_stream(nullptr);
    std::fclose(f_);
    std::free(buf_);
  }
  // Returns everything logged since construction, not just since the last call. The log's own
  // buffer has to be flushed into the stream first, and only then does fflush bring buf_ and len_
  // up to date.
  std::string text() {
    log_flush();
    std::fflush(f_);
    return std::string(buf_, len_);
  }

 private:
  char* buf_ = nullptr;
  size_t len_ = 0;
  FILE* f_;
};

// The GX calls logged since `from`, each as "name a,b,..." (hexadecimal arguments).
inline std::vector<std::string> gx_call_text(size_t from = 0) {
  std::vector<std::string> out;
  for (const GxCall& call : gx_calls()) {
    // The sequence number of the call is compared, not its place in the list, and a call numbered
    // exactly `from` is kept.
    if (call.seq < from) continue;
    std::string s = call.name;
    char buf[16];
    for (size_t i = 0; i < call.args.size(); ++i) {
      // A space goes before the first argument and commas before the rest, so arguments 1 and 31
      // read "name 1,1F". A call without arguments is just its name. Separator, eight digits and
      // terminator need 10 of the 16 bytes.
      std::snprintf(buf, sizeof buf, "%s%X", i ? "," : " ", call.args[i]);
      s += buf;
    }
    out.push_back(s);
  }
  return out;
}
// Take this before the code under test runs and pass it to gx_call_text to see only the new calls.
// If the last logged call is number 7 it returns 8; with an empty log it returns 0, which keeps
// everything.
inline size_t gx_next_seq() { return gx_calls().empty() ? 0 : gx_calls().back().seq + 1; }
}  // namespace tv
