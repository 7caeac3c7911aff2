// The texture palette file loader and the allocator callbacks beside it.
#include <string>
#include <vector>

#include "formats/game/draw2d/palette_files.h"
#include "game/scenes/page_set.h"
#include "game/system/files.h"
#include "sdk/gx/gx.h"
#include "sdk/mem/mem_allocator.h"
#include "tests/support/guest_test.h"
#include "tests/support/gx_log.h"
#include "tests/support/log_capture.h"

namespace {
namespace pr = scenes::palette_record;

constexpr uint32_t kName = 0x80500000u, kRecord = 0x80500100u, kSizeWord = 0x80500110u;
// The buffer lies 0x20 bytes below the data, so the test can tell which of the two addresses went
// into which record word.
constexpr uint32_t kHandle = 0x80501000u, kData = 0x80510000u, kBuffer = 0x8050FFE0u;
// Preset in the output words; finding it afterwards shows that the loader did not write there.
constexpr uint32_t kMarker = 0xC0DEC0DEu;

// Replaces the five file calls, so a test decides which bytes a palette file has and whether it
// opens, while the loader works on real guest memory.
class PaletteFileTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
    put_str(kName, "pic.tpl");
    put_words(kRecord, {kMarker, kMarker});
    put_u32(kSizeWord, kMarker);
    open.returns(kHandle);
    data.returns(kData);
    detach.returns(kBuffer);
  }
  // Makes these bytes the file's contents at the address the data fake returns, and reports their
  // count as its size.
  void file(const std::vector<uint8_t>& bytes) {
    put_bytes(kData, bytes);
    size.returns(uint32_t(bytes.size()));
  }
  // Counts over the whole log, which grows from load to load, so callers compare the counts before
  // and after.
  size_t invalidations() {
    size_t n = 0;
    for (const GxLoggedCall& k : gx_logged_calls()) n += k.first == "gx_invalidate_all_textures";
    return n;
  }
  Fake open{sys::file_load_mode};
  Fake data{sys::file_get_data};
  Fake size{sys::file_get_size};
  Fake detach{sys::file_scan};
  Fake close{sys::file_close};
};

TEST_F(PaletteFileTest, LoadsBindsAndHandsTheBufferToTheRecord) {
  const std::vector<uint8_t> pal = palette_files::make_palette(8, 8, 6);
  // The size output is optional: with address 0 the load still succeeds and the size word keeps
  // its marker.
  for (uint32_t size_out : {kSizeWord, 0u}) {
    // The bytes must be written again for each pass, because a successful load turns the file's
    // offsets into addresses in place.
    file(pal);
    put_u32(kSizeWord, kMarker);
    const size_t before = invalidations();
    EXPECT_EQ(scenes::tpl_file_load(&c, kRecord, kName, size_out), 1);
    ASSERT_EQ(open.count() > 0, true);
    EXPECT_EQ(open.calls().back().arg(0), kName);
    EXPECT_EQ(open.calls().back().arg(1), scenes::kImgPaletteLoadText);
    EXPECT_EQ(open.calls().back().arg(2), 11u);
    EXPECT_EQ(R32(kRecord + pr::kPalette), kData);
    EXPECT_EQ(R32(kRecord + pr::kBuffer), kBuffer) << "the detached handle's buffer";
    EXPECT_EQ(detach.calls().back().arg(0), kHandle);
    EXPECT_EQ(R32(kSizeWord), size_out != 0 ? uint32_t(pal.size()) : kMarker);
    // The descriptor table's offset 0x0C has become 0x8051000C.
    EXPECT_EQ(R32(kData + 8), kData + 0x0C) << "offsets became addresses";
    EXPECT_TRUE(texture_palette_bound(kData, uint32_t(pal.size())));
    EXPECT_EQ(invalidations() - before, 1u);
  }
  // On success the handle goes to the detach call instead of being closed, since the record now
  // holds the buffer.
  EXPECT_EQ(close.count(), 0u);
}

TEST_F(PaletteFileTest, MissingOrDamagedFilesAreRefusedUntouched) {
  std::vector<uint8_t> version = palette_files::make_palette(8, 8, 6);
  // One above the 2142000 that the file made by hand below starts with.
  palette_files::put_be32(version, 0, 2142001);
  std::vector<uint8_t> outside = palette_files::make_palette(8, 8, 6);
  palette_files::put_be32(outside, 0x28, 0x1000);  // image past the end
  std::vector<uint8_t> cut = palette_files::two_texture_palette();
  cut.resize(0x40);
  // A colour-table header over the descriptor table: sound before the bind, its entry count
  // the high half of an address after it.
  std::vector<uint8_t> overlap(0x100, 0);
  // The second descriptor, at 0x14, puts its colour-table header at 0x0C, on top of the first
  // descriptor. The entry count is the upper half of the word there: 0 while the word is
  // 0x00000060, but 0x8051, or 32849, once it has become 0x80510060. A check made only before the
  // bind would accept this file.
  const uint32_t words[] = {2142000, 2, 0x0C, 0x60, 0x60, 0x60, 0x0C, 0x60, 0x60, 0x60, 0x60};
  for (size_t i = 0; i < std::size(words); ++i) palette_files::put_be32(overlap, 4 * i, words[i]);
  palette_files::put_be32(overlap, 0x60, 0x00010001);  // a 1 x 1 texture; one colour entry
  palette_files::put_be32(overlap, 0x68, 0x60);        // the texture's image, the colours
  struct Case {
    // bound_changes marks a file that is refused after its offsets were rewritten; its bytes are
    // then not compared with the original.
    bool missing, bound_changes;
    std::vector<uint8_t> bytes;
    // Null for the missing file, which is refused without a log line.
    const char* why;  // the reason the one log line gives
  };
  const Case cases[] = {{true, false, {}, nullptr},
                        {false, false, version, "another version"},
                        {false, false, outside, "image outside the file"},
                        {false, false, cut, "texture header misplaced"},
                        {false, false, {1, 2}, "shorter than the file header"},
                        {false, false, {}, "the file is empty"},
                        {false, true, overlap, "colour table outside the file once rebased"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why ? k.why : "missing");
    // The fakes and the log keep counting across cases, so the checks below use differences from
    // here.
    size_t closes = close.count(), detaches = detach.count(), before = invalidations();
    open.returns(k.missing ? 0 : kHandle);
    file(k.bytes);
    LogCapture log;
    EXPECT_EQ(scenes::tpl_file_load(&c, kRecord, kName, kSizeWord), 0);
    // One line names the file, its size and why it is refused.
    EXPECT_EQ(log.text(), k.why ? "[scenes] tpl_file_load: palette file \"pic.tpl\" (" +
                                      std::to_string(k.bytes.size()) + " bytes) refused: " + k.why +
                                      "\n"
                                : "");
    EXPECT_EQ(R32(kRecord), kMarker);
    EXPECT_EQ(R32(kRecord + 4), kMarker);
    EXPECT_EQ(R32(kSizeWord), kMarker);
    // A file that opened ends in exactly one of two ways: detached when accepted, closed when
    // refused.
    EXPECT_EQ(detach.count(), detaches);
    EXPECT_EQ(close.count() - closes, k.missing ? 0u : 1u) << "a refused file is closed";
    if (!k.missing) {
      EXPECT_EQ(close.calls().back().arg(0), kHandle);
      if (!k.bound_changes) {
        EXPECT_EQ(get_bytes(kData, k.bytes.size()), k.bytes) << "left as it was";
      }
    }
    EXPECT_EQ(invalidations() - before, 1u) << "the cache is invalidated anyway";
  }
}

// A callback finds its record's function table, whose first word is the allocate routine and
// second the free routine, and calls it with the record first and the size or the pointer second.
// Separate tables and routines for A and B show up a callback that uses the wrong record.
TEST_F(PaletteFileTest, AllocatorCallbacksCallTheirRecordsRoutines) {
  constexpr uint32_t kTableA = 0x80520000u, kTableB = 0x80520010u;
  constexpr uint32_t kAllocA = 0x80521000u, kFreeA = 0x80521100u;
  constexpr uint32_t kAllocB = 0x80521200u, kFreeB = 0x80521300u;
  put_u32(scenes::kAllocatorA + mem_allocator::kFunctions, kTableA);
  put_u32(scenes::kAllocatorB + mem_allocator::kFunctions, kTableB);
  put_words(kTableA, {kAllocA, kFreeA});
  put_words(kTableB, {kAllocB, kFreeB});
  // The fakes stand at the guest addresses written into the tables, so they are reached only
  // through those words.
  Fake alloc_a{kAllocA}, free_a{kFreeA}, alloc_b{kAllocB}, free_b{kFreeB};
  alloc_a.returns(0x81000000u);
  alloc_b.returns(0x81100000u);
  EXPECT_EQ(scenes::allocator_a_alloc(&c, 64u), 0x81000000u);
  EXPECT_EQ(scenes::allocator_b_alloc(&c, 96u), 0x81100000u);
  scenes::allocator_a_free(&c, 0x81000000u);
  scenes::allocator_b_free(&c, 0x81100000u);
  struct Case {
    const Fake& fake;
    uint32_t record, arg;
  };
  for (const Case& k :
       {Case{alloc_a, scenes::kAllocatorA, 64}, Case{alloc_b, scenes::kAllocatorB, 96},
        Case{free_a, scenes::kAllocatorA, 0x81000000u},
        Case{free_b, scenes::kAllocatorB, 0x81100000u}}) {
    ASSERT_EQ(k.fake.count(), 1u);
    EXPECT_EQ(k.fake.call(0).arg(0), k.record);
    EXPECT_EQ(k.fake.call(0).arg(1), k.arg);
  }
  // A record without a function table allocates nothing.
  put_u32(scenes::kAllocatorA + mem_allocator::kFunctions, 0);
  // With a table address of 0 the allocation returns 0 and the free does nothing; the counts still
  // at 1 show that neither routine ran again.
  EXPECT_EQ(scenes::allocator_a_alloc(&c, 64u), 0u);
  scenes::allocator_a_free(&c, 0x81000000u);
  EXPECT_EQ(alloc_a.count(), 1u);
  EXPECT_EQ(free_a.count(), 1u);
}
}  // namespace
