/*
 * Exercises the save file routines against a real directory that serves as the NAND, so results
 * can be checked both in guest memory and on disk. Reading tests plant a byte image in the home
 * directory, run the read, and look at the save block and the live records that an accepted file
 * is applied to. Writing tests fake the disc file loader to supply known bytes, run the write, and
 * compare the two files it leaves. Most failures are forced by faking a single nand routine, and
 * outcomes are judged by the return value together with the status word at kStatus.
 */
#include "game/frontend/save_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/draw2d/ranking_board.h"
#include "game/effects/particle_system.h"
#include "game/effects/status_display.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/frontend/save_block.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/stage_table.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "sdk/nand/nand.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

namespace {
namespace fs = std::filesystem;
using namespace frontend;
namespace sb = frontend::save_block;
namespace gs = flow::game_settings;

// The data address and the scanned buffer's address are the same, so the free checks compare
// against the address the disc bytes sit at.
constexpr uint32_t kStatus = 0x80500000, kDiscData = 0x80510000, kDiscBuffer = 0x80510000;
// The handle is only passed from one fake to the next; it has to be nonzero because a load result
// of 0 stands for a missing disc file.
constexpr uint32_t kDiscHandle = 0x80520000;
constexpr uint32_t kLive = flow::kGameSettings;

// A file that can't be opened gives an empty vector, the same as an empty file, because the stream
// iterator is at its end from the start. Comparisons against full contents or a size therefore
// also fail when the file is missing.
std::vector<uint8_t> slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Opening truncates what was there, and the temporary stream is closed at the end of the
// statement, so the bytes are on disk before the next call reads them. Directories are not
// created; the parent must exist.
void spit(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
// A file image: the header words given, the rest of the block a pattern, 16 more bytes.
std::vector<uint8_t> image(uint32_t version, size_t size = kSaveFileSize) {
  // Byte i is i * 7 + 1 modulo 256: 1, 8, 15 and so on, with neighbours always different, so a
  // shifted copy shows. The version then replaces the first four bytes, high byte first: 11
  // becomes 00 00 00 0B. The second bound in that loop lets a size of 0 pass without a write.
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = uint8_t(i * 7 + 1);
  for (size_t b = 0; b < 4 && b < size; ++b) v[b] = uint8_t(version >> (24 - 8 * b));
  return v;
}
// Guest words are big-endian, so the word 3 at offset 8 puts 0, 0, 0, 3 in bytes 8 to 11. There is
// no range check: off + 4 must not exceed the vector's size.
void put_be(std::vector<uint8_t>& v, uint32_t off, uint32_t word) {
  for (int b = 0; b < 4; ++b) v[off + b] = uint8_t(word >> (24 - 8 * b));
}

// Gives each test an empty NAND root of its own and the entry tables that the read and restore
// steps walk. The routines that follow setting A are faked, so applying a file only counts them.
class SaveFileTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The process id keeps test processes that run side by side out of each other's files.
    root_ = fs::temp_directory_path() / ("dm_save_" + std::to_string(::getpid()));
    // A run that ended early under the same process id may have left files here, and the tests for
    // a missing save depend on an empty start.
    fs::remove_all(root_);
    nand_set_root(root_.string());
    put_u32(boot::kGameCode, 0x54455354);
    home_ = nand_home_path();
    put_str(kSaveFileName, "save.dat");
    put_str(kDiscCopyName, "banner.bin");
    // Entry e of every pairs table: statistics block e.
    for (uint32_t table : {kEntryPairsRead, kEntryPairsRestore})
      for (uint32_t e = 0; e < sb::kEntryCount; ++e) put_words(table + 8 * e, {e / 3, e % 3});
  }
  void TearDown() override {
    nand_set_root("");
    fs::remove_all(root_);
  }
  fs::path save_path() const { return fs::path(home_) / "save.dat"; }
  fs::path copy_path() const { return fs::path(home_) / "banner.bin"; }
  int32_t read() { return save_file_read(&c, kStatus); }
  int32_t write() { return save_file_write(&c, kStatus); }

  fs::path root_;
  std::string home_;
  Fake kinds{effects::particle_kinds_apply_setting};
  Fake names{effects::status_display_select_names};
  // Faked so that an assertion in the space check is counted and the test goes on.
  Fake assert_fail{video::assert_fail};
};

// ---- Reading ----

TEST_F(SaveFileTest, ReadWithoutASaveFileSaysSoAndSucceeds) {
  // A marker, not a valid version: a read that cleared the block or loaded defaults would change
  // it. A missing file still returns 1, so callers must look at the status to tell it from a
  // loaded one.
  put_u32(kSaveBlock + sb::kVersion, 5);
  EXPECT_EQ(read(), 1);
  EXPECT_EQ(RS32(kStatus), kSaveNoFile);
  EXPECT_EQ(R32(kSaveBlock + sb::kVersion), 5u) << "the block is untouched";
}

// A refused file is logged in one line that names it and what is wrong with it.
TEST_F(SaveFileTest, ReadAcceptsAFullFileOfTheRightFormatOnly) {
  struct Case {
    size_t size;
    uint32_t version;
    int32_t result, status;
    bool copied;        // the block holds the file's bytes
    const char* fault;  // in the log line ("": none)
  };
  // The length is judged before the block is touched, the version after the copy. One byte too few
  // therefore leaves the old block, while version 10 leaves the refused file's bytes in it. A
  // longer file is accepted and its excess ignored.
  for (const Case& k :
       {Case{kSaveFileSize - 1, 11, -1, kSaveFailed, false, "31807 of 31808 bytes"},
        Case{kSaveFileSize, 11, 1, kSaveOk, true, ""},
        Case{kSaveFileSize + 1, 11, 1, kSaveOk, true, ""},
        Case{kSaveFileSize, 10, -1, kSaveWrongVersion, true, "version is 10, not 11"},
        Case{kSaveFileSize, 12, -1, kSaveWrongVersion, true, "version is 12, not 11"},
        Case{0, 11, -1, kSaveFailed, false, "0 of 31808 bytes"}}) {
    SCOPED_TRACE(testing::Message() << k.size << " bytes, version " << k.version);
    LogCapture log;
    mem_fill(kSaveBlock, 0xEE, sb::kSize);
    put_u32(kLive + gs::kLevelA, 77);
    std::vector<uint8_t> file = image(k.version, k.size);
    // put_be has no range check, so the empty image of the last case must not be patched.
    if (k.size >= sb::kHeaderSize) put_be(file, sb::kSettingB, 3);
    spit(save_path(), file);
    EXPECT_EQ(read(), k.result);
    EXPECT_EQ(RS32(kStatus), k.status);
    const std::vector<uint8_t> block = get_bytes(kSaveBlock, sb::kSize);
    if (k.copied) {
      EXPECT_EQ(block, std::vector<uint8_t>(file.begin(), file.begin() + sb::kSize));
    } else {
      EXPECT_EQ(block, std::vector<uint8_t>(sb::kSize, 0xEE));
    }
    // Setting B of 3 sets the live level to 8; 77 is the value planted above, which a refused file
    // has to leave alone.
    EXPECT_EQ(R32(kLive + gs::kLevelA), k.result == 1 ? 8u : 77u)
        << "only an accepted file is applied";
    if (*k.fault) {
      EXPECT_EQ(log.lines("save"), 1) << log.text();
      EXPECT_NE(log.text().find(save_path().string() + " is damaged"), std::string::npos)
          << log.text();
      EXPECT_NE(log.text().find(k.fault), std::string::npos) << log.text();
    } else {
      EXPECT_EQ(log.text(), "");
    }
  }
}

TEST_F(SaveFileTest, AnAcceptedFileIsAppliedToTheLiveRecords) {
  std::vector<uint8_t> file(kSaveFileSize, 0);
  put_be(file, sb::kVersion, 11);
  put_be(file, sb::kSettingA, 1);
  put_be(file, sb::kSettingB, 0);
  put_be(file, sb::kSettingC, 9);  // not applied: the live copy keeps the block's old word
  for (uint32_t e : {1u, 4u, 9u}) put_be(file, sb::kEntryStatus + 4 * e, 1);
  // A state of -1 is nonzero but not completed, so entry 2 must get no completion words below.
  put_be(file, sb::kEntryStatus + 4 * 2, uint32_t(-1));
  put_be(file, sb::kUnlockFlags + 4 * 3, 1);
  // Flag 0, the word after the ten states, is no eleventh completed entry (the pair after the
  // ten names block 11).
  put_be(file, sb::kUnlockFlags, 1);
  put_words(kEntryPairsRead + 8 * sb::kEntryCount, {11 / 3, 11 % 3});
  // Only the eleventh 72-byte record is filled, with 1 to 72, so a copy that stops early or slips
  // by a byte shows at its last byte.
  for (uint32_t i = 0; i < 72; ++i) file[sb::kNameRecordsCopy + 10 * 72 + i] = uint8_t(i + 1);
  spit(save_path(), file);
  put_u32(kSaveBlock + sb::kSettingC, 0x0102);
  // Gives one kind of each entry a flag index. For entry 5 the kind is (5 + 1) % 3 = 0 and the
  // index is 3, the flag set in the file, so its kind 0 counters are the ones checked at the end.
  for (uint32_t e = 0; e < 10; ++e) {
    const uint32_t k = (e + 1) % 3;
    put_u32(scenes::kStageListGrid + 36 * (e / 3) + 12 * (e % 3) + 4 * k, e == 5 ? 3 : 0);
  }

  ASSERT_EQ(read(), 1);
  EXPECT_EQ(RS32(kStatus), kSaveOk);
  EXPECT_EQ(R32(kLive + gs::kProgress), 3u);
  EXPECT_EQ(R32(kLive + gs::kLevelA), 2u);
  EXPECT_EQ(R32(kLive + gs::kLevelB), 2u);
  EXPECT_EQ(kinds.count(), 1u);
  EXPECT_EQ(names.count(), 1u);
  EXPECT_EQ(R32(flow::kPartnerSetting), 0x0102u);
  EXPECT_EQ(R8(flow::kGameRecord + flow::game_record::kPartnerStarted), 0x02u);
  EXPECT_EQ(get_bytes(draw2d::kNameRecordBlock + 10 * 72, 72),
            get_bytes(kSaveBlock + sb::kNameRecordsCopy + 10 * 72, 72));
  EXPECT_EQ(R8(draw2d::kNameRecordBlock + 10 * 72 + 71), 72u);
  // The completion words of the completed entries, and the kind counters of flag 3.
  const auto block = [](uint32_t e) {
    return scenes::kGameStats + scenes::game_stats::kBlocks + scenes::game_stats::kBlockSize * e;
  };
  // The word after the three (the first flagged-frames word) is not written.
  for (uint32_t e = 0; e < 12; ++e) {
    const bool done = e == 1 || e == 4 || e == 9;
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_EQ(R32(block(e) + scenes::stats_block::kActiveFrames + 4 * k), done && k < 3 ? 1u : 0u)
          << "entry " << e << " word " << k;
  }
  // The counters are three slots of three kinds, 12 bytes a slot, so adding 12 stays on kind 0 and
  // moves to the next slot. The sum of 3 is a 1 in each slot.
  const uint32_t kind = block(5) + scenes::stats_block::kEventCounts + 4 * 0;
  EXPECT_EQ(R32(kind) + R32(kind + 12) + R32(kind + 24), 3u) << "unlock flag 3 restored";
}

TEST_F(SaveFileTest, OpenFailuresGiveTheirStatus) {
  struct Case {
    int32_t open;
    int32_t result, status;
  };
  // Only -12 is taken as a missing file and returns 1. The other results all return -1 but split
  // over two statuses: -1, -8 and -128 give the open failure, -4 and -6 the general one.
  for (const Case& k : {Case{-1, -1, kSaveOpenFailed}, Case{-8, -1, kSaveOpenFailed},
                        Case{-128, -1, kSaveOpenFailed}, Case{-4, -1, kSaveFailed},
                        Case{-6, -1, kSaveFailed}, Case{-12, 1, kSaveNoFile}}) {
    SCOPED_TRACE(k.open);
    Fake open(nand::NANDOpen, [&](Ctx* t) { t->r[3] = uint32_t(k.open); });
    Fake nread(nand::nand_read);
    EXPECT_EQ(read(), k.result);
    EXPECT_EQ(RS32(kStatus), k.status);
    EXPECT_EQ(nread.count(), 0u) << "nothing is read through an unopened file";
  }
}

// ---- Writing ----

class SaveWriteTest : public SaveFileTest {
 protected:
  void SetUp() override {
    SaveFileTest::SetUp();
    disc_.resize(kDiscCopySize);
    // The pattern repeats every 251 bytes, which is no power of two. Byte 4096 is 80 and not 0, so
    // a chunk written twice or at the wrong place makes the files differ.
    for (size_t i = 0; i < disc_.size(); ++i) disc_[i] = uint8_t(i % 251);
    put_bytes(kDiscData, disc_);
  }
  std::vector<uint8_t> disc_;
  // These fakes stand for the disc file's whole life: load gives the handle, data and size
  // describe its bytes, scan gives the buffer, and free is counted to show the buffer is released.
  Fake load{sys::file_load_mode, [](Ctx* t) { t->r[3] = kDiscHandle; }};
  Fake data{sys::file_get_data, [](Ctx* t) { t->r[3] = kDiscData; }};
  Fake size{sys::file_get_size, [this](Ctx* t) { t->r[3] = uint32_t(disc_.size()); }};
  Fake scan{sys::file_scan, [](Ctx* t) { t->r[3] = kDiscBuffer; }};
  Fake free{sys::mem_free};
};

TEST_F(SaveWriteTest, WritesTheBlockThenTheDiscCopyAndReadsItBack) {
  mem_fill(kSaveBlock, 0x5A, sb::kSize);
  put_u32(kSaveBlock + sb::kSettingB, 2);
  put_u32(kSaveBlock + sb::kSettingA, 0);
  // The file is 16 bytes longer than the block, and those last bytes come from the memory just in
  // front of it. Marking them 0xC0 to 0xCF makes the tail recognisable.
  for (uint32_t i = 0; i < 16; ++i) put_u8(kSaveBlock - 16 + i, uint8_t(0xC0 + i));
  // The live name records differ from the block's 0x5A filler, so finding 0x33 in the block
  // afterwards shows that the write refreshed its copy first.
  mem_fill(draw2d::kNameRecordBlock, 0x33, sb::kSize - sb::kHeaderSize);
  put_u32(kStatus, 0x77);

  EXPECT_EQ(write(), 1);
  EXPECT_EQ(R32(kStatus), 0x77u) << "untouched on success";
  EXPECT_EQ(load.call(0).arg(0), kDiscCopyName);
  EXPECT_EQ(load.call(0).arg(2), 15u);
  ASSERT_EQ(free.count(), 1u);
  EXPECT_EQ(free.call(0).arg(0), kDiscBuffer);
  EXPECT_EQ(free.call(0).arg(1), 15u);
  const std::vector<uint8_t> saved = slurp(save_path());
  ASSERT_EQ(saved.size(), kSaveFileSize);
  EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + sb::kSize),
            get_bytes(kSaveBlock, sb::kSize));
  // The block was filled with 0x5A, so the write itself must have stored the version; without it
  // the read back would refuse the file.
  EXPECT_EQ(R32(kSaveBlock + sb::kVersion), 11u);
  EXPECT_EQ(R8(kSaveBlock + sb::kNameRecordsCopy), 0x33u) << "the name records were copied";
  EXPECT_EQ(std::vector<uint8_t>(saved.end() - 16, saved.end()), get_bytes(kSaveBlock - 16, 16))
      << "the io buffer's tail";
  EXPECT_EQ(slurp(copy_path()), disc_);

  // Read back over a changed block.
  mem_fill(kSaveBlock, 0, sb::kSize);
  EXPECT_EQ(read(), 1);
  EXPECT_EQ(RS32(kStatus), kSaveOk);
  EXPECT_EQ(R32(kSaveBlock + sb::kSettingB), 2u);
  EXPECT_EQ(R32(kLive + gs::kLevelA), 6u);
  EXPECT_EQ(R32(kLive + gs::kProgress), 0u);
}

TEST_F(SaveWriteTest, AnExistingSaveIsOverwritten) {
  // One old file is longer than its replacement and the other shorter. Comparing the whole disc
  // copy covers both its content and its new length.
  spit(save_path(), std::vector<uint8_t>(kSaveFileSize + 100, 0xFF));
  spit(copy_path(), std::vector<uint8_t>(10, 0xFF));
  mem_fill(kSaveBlock, 0x11, sb::kSize);
  EXPECT_EQ(write(), 1);
  const std::vector<uint8_t> saved = slurp(save_path());
  EXPECT_EQ(saved[sb::kSettingC], 0x11);
  EXPECT_EQ(slurp(copy_path()), disc_);
}

// The status comes from the last library result of the failed step; a failure at the disc copy
// leaves a whole new save file behind.
TEST_F(SaveWriteTest, FailuresGiveTheStatusOfTheLastResult) {
  struct Case {
    const char* file;  // the file whose step fails
    const char* step;
    int32_t result;
    int32_t status;
  };
  // The same number can mean different things at different steps: -12 at an open is a plain
  // failure here, though the read takes it as a missing file. A write that returns a count other
  // than the full length, such as 100 or 0, fails although the count is not negative.
  const std::vector<Case> cases = {
      {"save.dat", "create", -9, kSaveNoBlocks},     {"save.dat", "create", -11, kSaveNoEntries},
      {"save.dat", "open", -4, kSaveCorrupt},        {"save.dat", "open", -12, kSaveFailed},
      {"save.dat", "write", 100, kSaveFailed},       {"save.dat", "write", -9, kSaveNoBlocks},
      {"banner.bin", "create", -11, kSaveNoEntries}, {"banner.bin", "write", 0, kSaveFailed},
      {"banner.bin", "open", -1, kSaveFailed},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.file << " " << k.step << " " << k.result);
    // Each case starts from an empty home directory, so a save file left by the case before can't
    // satisfy the size check below.
    fs::remove_all(home_);
    fs::create_directories(home_);
    mem_fill(kSaveBlock, 0x42, sb::kSize);
    put_u32(kStatus, 0x77);
    std::string opened;  // the file the open file info belongs to
    const auto failing = [&](const char* step, uint32_t name) {
      // Both sides are C strings, so one is wrapped in std::string to compare characters instead
      // of addresses.
      return k.step == std::string(step) && get_str(name) == k.file;
    };
    // r3 carries the first argument in and the result out, so the name has to be read before the
    // result is stored. Calls not chosen to fail go on to the host implementation.
    Fake create(nand::nand_create, [&](Ctx* t) {
      t->r[3] = failing("create", t->r[3]) ? uint32_t(k.result)
                                           : uint32_t(hle_nand_create(t->r[3], 0x3F, 0));
    });
    Fake open(nand::NANDOpen, [&](Ctx* t) {
      // A write gets the file info and not a name, so the last opened name is kept to tell which
      // file it belongs to.
      opened = get_str(t->r[3]);
      t->r[3] = failing("open", t->r[3]) ? uint32_t(k.result)
                                         : uint32_t(hle_NANDOpen(t->r[3], t->r[4], t->r[5]));
    });
    Fake nwrite(nand::nand_write, [&](Ctx* t) {
      const bool fail = k.step == std::string("write") && opened == k.file;
      t->r[3] = fail ? uint32_t(k.result) : uint32_t(hle_nand_write(t->r[3], t->r[4], t->r[5]));
    });
    const size_t frees = free.count();
    EXPECT_EQ(write(), -1);
    EXPECT_EQ(RS32(kStatus), k.status);
    EXPECT_EQ(free.count(), frees + 1) << "the disc file's buffer is freed";
    if (k.file == std::string("banner.bin")) {
      EXPECT_EQ(slurp(save_path()).size(), kSaveFileSize) << "the save file is whole";
    }
  }
}

TEST_F(SaveWriteTest, WithoutAHomeDirectoryOrTheDiscFileNothingIsWritten) {
  {
    Fake home(nand::nand_get_home_dir, [](Ctx* t) { t->r[3] = uint32_t(-128); });
    put_u32(kStatus, 0x77);
    EXPECT_EQ(write(), -1);
    EXPECT_EQ(RS32(kStatus), kSaveFailed);
    // The disc file is loaded before the home directory is asked for, so even this early failure
    // has a buffer to release.
    EXPECT_EQ(free.count(), 1u);
  }
  {
    Fake none(sys::file_load_mode, [](Ctx* t) { t->r[3] = 0; });
    put_u32(kStatus, 0x77);
    EXPECT_EQ(write(), -1);
    EXPECT_EQ(RS32(kStatus), kSaveFailed);
    EXPECT_EQ(free.count(), 1u) << "no buffer to free";
  }
  EXPECT_FALSE(fs::exists(save_path()));
}

// ---- Space check and deletion ----

TEST_F(SaveFileTest, SpaceCheckTakesTheFirstSetBitOfTheAnswer) {
  struct Case {
    int32_t result;
    uint32_t answer;
    int32_t expected;
    size_t asserts;
  };
  // The lowest set bit decides: 3 has bits 0 and 1 and gives the blocks answer, 0xA has bits 1 and
  // 3 and gives the entries answer. A value with none of the four low bits, 0x10, asserts; a
  // failed call gives the same result without the assertion.
  for (const Case& k :
       {Case{0, 0, kSpaceOk, 0}, Case{0, 1, kSpaceNoBlocks, 0}, Case{0, 2, kSpaceNoEntries, 0},
        Case{0, 3, kSpaceNoBlocks, 0}, Case{0, 4, kSpaceNoBlocks, 0},
        Case{0, 8, kSpaceNoEntries, 0}, Case{0, 0xA, kSpaceNoEntries, 0},
        Case{0, 0x10, kSpaceFailed, 1}, Case{-128, 0, kSpaceFailed, 0}}) {
    SCOPED_TRACE(k.answer);
    const size_t asserts = assert_fail.count();
    Fake check(nand::nand_check_free_space, [&](Ctx* t) {
      EXPECT_EQ(t->r[3], 6u);
      EXPECT_EQ(t->r[4], 2u);
      EXPECT_EQ(R32(t->r[5]), 0u) << "the answer starts at 0";
      W32(t->r[5], k.answer);
      t->r[3] = uint32_t(k.result);
    });
    EXPECT_EQ(save_space_check(&c), k.expected);
    EXPECT_EQ(assert_fail.count() - asserts, k.asserts);
  }
  nand_set_free_bytes(1);
  EXPECT_EQ(save_space_check(&c), kSpaceNoBlocks) << "through the stand-in";
  nand_set_free_bytes(-1);
}

TEST_F(SaveFileTest, DeleteRemovesBothFilesAndTakesMissingOnesAsDeleted) {
  EXPECT_EQ(save_files_delete(&c), 1);
  spit(save_path(), {1});
  spit(copy_path(), {2});
  EXPECT_EQ(save_files_delete(&c), 1);
  EXPECT_FALSE(fs::exists(save_path()));
  EXPECT_FALSE(fs::exists(copy_path()));
  Fake del(nand::nand_delete, [](Ctx* t) { t->r[3] = uint32_t(-1); });
  // Unlike a missing file, any other delete error such as -1 is passed on as a failure.
  EXPECT_EQ(save_files_delete(&c), -1);
  Fake home(nand::nand_change_dir, [](Ctx* t) { t->r[3] = uint32_t(-12); });
  EXPECT_EQ(save_files_delete(&c), -1);
}

// ---- The save test mode ----

TEST_F(SaveWriteTest, TestModeWritesAFirstSaveOnlyWhenThereIsNone) {
  // Faked so that loading the defaults fills the block without running the resets of the live name
  // and game records.
  Fake names_reset(pools::name_records_reset), clear(scenes::game_records_clear);
  EXPECT_EQ(save_test_mode_step(&c, 0.016f), 0);
  EXPECT_EQ(names_reset.count(), 1u);
  ASSERT_TRUE(fs::exists(save_path())) << "no save file: one was written";
  const std::vector<uint8_t> first = slurp(save_path());
  // Byte 3 is the low byte of the big-endian version word, and the stored count is read the same
  // way.
  EXPECT_EQ(first[3], 11);
  EXPECT_EQ(first[sb::kStoredCount + 3], 30) << "the defaults were saved";
  // With a save file present the mode only reads it.
  std::vector<uint8_t> file = image(11);
  put_be(file, sb::kSettingB, 3);
  spit(save_path(), file);
  EXPECT_EQ(save_test_mode_step(&c, 0.016f), 0);
  // The image's pattern bytes would not survive a write from the block and the name records, so an
  // identical file shows that none took place.
  EXPECT_EQ(slurp(save_path()), file);
  EXPECT_EQ(R32(kLive + gs::kLevelA), 8u) << "and applies it";
}
}  // namespace
