#include "game/system/files.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "formats/game/system/sample_files.h"
#include "game/frontend/save_file.h"
#include "game/system/memory.h"
#include "game/video/home_menu.h"
#include "runtime/clock.h"
#include "tests/game/system/system_fixture.h"

namespace {
constexpr uint32_t kName = 0x80300000, kFmt = 0x80300200, kOut = 0x80300400;
// The statistics record of heap category 7.
constexpr uint32_t kStats7 = sys::kMemCategoryStats + 7 * sys::mem_category_stats::kSize;

class FileTest : public SystemTest {
 protected:
  uint32_t load(const std::string& name) {
    put_str(kName, name);
    return sys::file_load(&c, kName, 0u);
  }
  uint32_t open_async(const std::string& name, uint32_t category) {
    put_str(kName, name);
    return sys::file_open_async_mode(&c, kName, 0u, category);
  }
  uint32_t mem1_free() { return mem_heap_free_bytes(R32(sys::kHeapHandles)); }
  // file_read_token with a format and up to six destinations.
  int32_t token(uint32_t h, const std::string& fmt, std::initializer_list<uint32_t> outs = {}) {
    put_str(kFmt, fmt);
    c.r[3] = h;
    c.r[4] = kFmt;
    int i = 5;
    for (uint32_t o : outs) c.r[i++] = o;
    return sys::file_read_token.tail(&c);
  }
};

TEST_F(FileTest, SyncLoadKeepsTheWholeFileInTheTable) {
  disc_file("data/a.txt", "hello disc");
  put_u32(sys::kFileModeWord, 7);
  uint32_t h = load("data/a.txt");
  ASSERT_NE(h, 0u);
  EXPECT_GT(frame_end_.count(), 0u);  // the wait served frame end
  EXPECT_EQ(sys::file_get_size(&c, h), 10u);
  EXPECT_EQ(R32(h + sys::file_handle::kCategory), 7u);
  EXPECT_EQ(R32(kStats7 + sys::mem_category_stats::kCount), 1u);
  EXPECT_EQ(R32(sys::kOpenFileCount), 1u);
  EXPECT_EQ(R32(R32(sys::kFileTablePtr) + 4 * R32(h + sys::file_handle::kSlot)), h);
  uint32_t data = R32(h + sys::file_handle::kData);
  EXPECT_EQ(get_str(data, 64), "hello disc");  // terminated after the data
  EXPECT_EQ(sys::file_at_end(&c, h), 0u);
  EXPECT_EQ(sys::file_get_data(&c, h), data);
  EXPECT_EQ(R32(h + sys::file_handle::kCursor), data + 10);
  EXPECT_EQ(sys::file_at_end(&c, h), 1u);
  uint32_t free_before_close = mem1_free();
  sys::file_close(&c, h);
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);
  EXPECT_EQ(R32(kStats7 + sys::mem_category_stats::kCount), 0u);
  EXPECT_GT(mem1_free(), free_before_close);
  EXPECT_TRUE(mem_heap_check(R32(sys::kHeapHandles)));
}

TEST_F(FileTest, NamesResolveOnlyInsideTheDisc) {
  disc_file("dir/Inner.txt", "in");
  std::ofstream(folder_ / "secret.txt") << "outside";
  std::filesystem::create_directories(folder_ / "files" / "link");
  std::filesystem::create_symlink(folder_ / "secret.txt", folder_ / "files" / "escape.txt");
  std::filesystem::create_symlink(folder_ / "files" / "dir" / "Inner.txt",
                                  folder_ / "files" / "inside.txt");
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"dir/Inner.txt", true},
      {"/dir/Inner.txt", true},
      {"dir\\Inner.txt", true},
      {"DIR/inner.TXT", true},
      {"dir/../dir/Inner.txt", true},
      {"inside.txt", true},
      {"../secret.txt", false},
      {"dir/../../secret.txt", false},
      {"..\\secret.txt", false},
      {"escape.txt", false},
      {"missing.txt", false},
      {"dir", false},
      {"", false},
  };
  for (const Case& k : cases) {
    LogCapture log;
    uint32_t h = load(k.name);
    EXPECT_EQ(h != 0, k.found) << k.name;
    if (h) {
      EXPECT_EQ(get_str(R32(h + sys::file_handle::kData)), "in");
      sys::file_close(&c, h);
    } else {
      EXPECT_NE(log.text().find("[dvd]"), std::string::npos) << k.name;
    }
    // A name of no characters is called so, not left blank before the colon.
    if (!*k.name) {
      EXPECT_EQ(log.text(), "[dvd] (an empty name): not found\n");
    }
  }
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);
}

// A name of up to 1,024 bytes is opened; a longer one is refused rather than cut (its first
// 1,024 bytes here name another file).
TEST_F(FileTest, NamesLongerThan1024BytesAreRefused) {
  disc_file("ab", "short");
  disc_file("abc.txt", "long");
  std::string dots;
  while (dots.size() < 1022) dots += "./";
  ASSERT_EQ((dots + "ab").size(), 1024u);
  struct Case {
    std::string name;
    const char* data;  // nullptr: not opened
  } cases[] = {
      {dots + "ab", "short"}, {dots + "abc.txt", nullptr}, {dots.substr(6) + "abc.txt", "long"}};
  for (const Case& k : cases) {
    LogCapture log;
    uint32_t h = load(k.name);
    EXPECT_EQ(h != 0, k.data != nullptr) << k.name.size();
    if (h) {
      EXPECT_EQ(get_str(R32(h + sys::file_handle::kData)), k.data ? k.data : "(not to be opened)");
      sys::file_close(&c, h);
    } else {
      EXPECT_NE(log.text().find("a name longer than 1024 bytes, not opened"), std::string::npos);
    }
  }
}

// A missing file leaves nothing behind, and is logged once however often it is asked for.
TEST_F(FileTest, MissingFileLeavesNothingBehind) {
  sys::mem_new(&c, 16);
  uint32_t before = mem1_free();
  LogCapture log;
  EXPECT_EQ(load("nope.bin"), 0u);
  EXPECT_EQ(open_async("nope.bin", 12), 0u);
  EXPECT_EQ(load("nope.bin"), 0u);
  EXPECT_EQ(log.text(), "[dvd] nope.bin: not found\n");
  uint32_t table = R32(sys::kFileTablePtr);
  EXPECT_EQ(mem1_free(), before - (table ? 2048u + 16u : 0u));
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);
}

TEST_F(FileTest, AsyncReadsCompleteInRequestOrderOnTheVirtualClock) {
  disc_file("big.bin", std::string(1 << 20, 'b'));
  disc_file("small.bin", "s");
  uint32_t big = open_async("big.bin", 12), small = open_async("small.bin", 4);
  ASSERT_NE(big, 0u);
  ASSERT_NE(small, 0u);
  EXPECT_EQ(R32(big + sys::file_handle::kCategory), 12u);
  EXPECT_EQ(R32(sys::kFileModeWord), 0u);  // restored
  EXPECT_EQ(sys::file_wait_serviced(&c, big), 0u);
  EXPECT_EQ(sys::file_wait_serviced(&c, small), 0u);
  uint64_t t0 = clock_now();
  sys::file_wait(&c, small);
  // The drive reads one file after the other: the small one waited for the big one.
  EXPECT_EQ(sys::file_wait_serviced(&c, big), 1u);
  EXPECT_GE(clock_now() - t0, kTimeBaseHz / 8);
  EXPECT_EQ(R8(R32(big + sys::file_handle::kData) + (1 << 20) - 1), 'b');
  EXPECT_EQ(R8(R32(small + sys::file_handle::kData)), 's');
  // The buffer of a detached file belongs to the caller.
  uint32_t buf = R32(big + sys::file_handle::kBuffer);
  EXPECT_EQ(sys::file_scan(&c, big), buf);
  EXPECT_EQ(R32(sys::kOpenFileCount), 1u);
  EXPECT_TRUE(mem_heap_check(R32(sys::kHeapHandles + 4 * sys::kHeapMem2Movie)));
  sys::mem_free(&c, buf, 12);
  sys::file_close(&c, small);
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);
}

TEST_F(FileTest, DriveCompletionsCallBackInOrderThroughTheInterruptQueue) {
  disc_file("one.bin", std::string(4096, '1'));
  disc_file("two.bin", "22");
  Fake cb(0x80100000);
  uint32_t fi1 = 0x80310000, fi2 = 0x80310100;
  put_str(kName, "one.bin");
  ASSERT_EQ(hle_DVDOpen(kName, fi1), 1u);
  put_str(kName, "two.bin");
  ASSERT_EQ(hle_DVDOpen(kName, fi2), 1u);
  EXPECT_EQ(R32(fi1 + dvd::file_info::kLength), 4096u);
  ASSERT_EQ(hle_DVDReadAsyncPrio(fi1, 0x80320000, 4096, 0, 0x80100000, 2), 1u);
  ASSERT_EQ(hle_DVDReadAsyncPrio(fi2, 0x80330000, 8, 0, 0x80100000, 2), 1u);  // 6 bytes short
  EXPECT_EQ(hle_dvd_drive_state_query(), 1u);
  EXPECT_EQ(cb.count(), 0u);  // nothing before the guest waits
  LogCapture log;
  while (cb.count() < 2) ASSERT_TRUE(clock_idle(&c, clock_now() + kTimeBaseHz));
  EXPECT_EQ(cb.call(0).arg(1), fi1);
  EXPECT_EQ(cb.call(0).arg(0), 4096u);
  EXPECT_EQ(cb.call(1).arg(1), fi2);
  EXPECT_EQ(int32_t(cb.call(1).arg(0)), -1);
  EXPECT_EQ(RS32(fi1 + dvd::file_info::kState), dvd::kStateEnd);
  EXPECT_EQ(RS32(fi2 + dvd::file_info::kState), dvd::kStateFatal);
  EXPECT_EQ(get_str(0x80330000), "22");
  EXPECT_NE(log.text().find("[dvd] short read"), std::string::npos);
  EXPECT_EQ(hle_dvd_drive_state_query(), 0u);
}

// A file the host cannot open (here: no file descriptor left) and a file larger than the drive
// reads are named with the reason; neither is a "short read".
TEST_F(FileTest, FilesTheHostCannotReadAreNamedWithTheReason) {
  disc_file("a.bin", "abc");
  {
    LogCapture log;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest_free = ::dup(0);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    rlimit none_left = saved;
    none_left.rlim_cur = rlim_t(lowest_free);
    // While no descriptor is free, the undefined-behaviour sanitizer cannot check an access to the
    // fixture's members (it takes a pipe to probe memory): the call is made through locals.
    put_str(kName, "a.bin");
    Ctx* const k = &c;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none_left), 0);
    const uint32_t h = sys::file_load(k, kName, 0u);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(h, 0u);
    const std::string text = log.text();
    EXPECT_NE(text.find("/a.bin: the open failed (" + std::string(std::strerror(EMFILE)) +
                        "): not opened\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("short read"), std::string::npos) << text;
  }
  {
    std::filesystem::resize_file(folder_ / "files" / "a.bin",
                                 std::uintmax_t(dvd::kMaxFileSize) + 1);  // sparse
    LogCapture log;
    EXPECT_EQ(load("a.bin"), 0u);
    EXPECT_EQ(log.text(),
              "[dvd] a.bin: 2147483648 bytes, more than the drive reads (2147483647): not "
              "opened\n");
  }
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);
}

TEST_F(FileTest, DriveResetDropsQueuedReadsWithoutBlockingTheClock) {
  disc_file("q.bin", std::string(64 * 1024, 'q'));
  Fake cb(0x80100000);
  uint32_t fi = 0x80310000;
  put_str(kName, "q.bin");
  ASSERT_EQ(hle_DVDOpen(kName, fi), 1u);
  // More reads than the worker takes before the reset: some are still queued.
  for (uint32_t i = 0; i < 64; ++i)
    ASSERT_EQ(hle_DVDReadAsyncPrio(fi, 0x80400000 + 0x10000 * i, 0x10000, 0, 0x80100000, 2), 1u);
  hle_DVDInit();
  EXPECT_EQ(hle_dvd_drive_state_query(), 0u);
  // Every completion event that was scheduled passes; none of them reaches the guest.
  clock_idle(&c, clock_now() + kTimeBaseHz);
  EXPECT_EQ(cb.count(), 0u);
  EXPECT_EQ(R8(0x80400000 + 0x10000 * 63), 0u);
}

TEST_F(FileTest, ClosingDuringAReadCancelsIt) {
  disc_file("a.bin", std::string(100000, 'a'));
  uint32_t h = open_async("a.bin", 4);
  ASSERT_NE(h, 0u);
  uint32_t buf = R32(h + sys::file_handle::kBuffer);
  sys::file_close(&c, h);
  uint32_t p = sys::mem_alloc(&c, 100000, 4);  // takes the old buffer's memory
  EXPECT_LT(p > buf ? p - buf : buf - p, 1024u);
  mem_fill(p, 0x11, 100000);
  clock_idle(&c, clock_now() + kTimeBaseHz);
  EXPECT_EQ(get_bytes(p, 100000), std::vector<uint8_t>(100000, 0x11));  // the read wrote nothing
  EXPECT_EQ(hle_dvd_drive_state_query(), 0u);
}

// A handle closed during its read is freed without the drive's close: the drive takes its file
// back once the memory is reused, so that such closes, however many, never use up its files.
TEST_F(FileTest, HandlesClosedDuringTheirReadDoNotUseUpTheDrive) {
  disc_file("a.bin", std::string(4096, 'a'));
  disc_file("b.txt", "loaded");
  for (uint32_t i = 0; i < 2 * dvd::kMaxOpenFiles; ++i) {
    uint32_t h = open_async("a.bin", 4);
    ASSERT_NE(h, 0u) << i;
    sys::file_close(&c, h);
  }
  clock_idle(&c, clock_now() + kTimeBaseHz);
  LogCapture log;
  uint32_t h = load("b.txt");
  ASSERT_NE(h, 0u) << log.text();
  EXPECT_EQ(get_str(R32(h + sys::file_handle::kData)), "loaded");
  sys::file_close(&c, h);
  EXPECT_EQ(log.text(), "");
}

TEST_F(FileTest, AFullTableRefusesTheNextOpen) {
  disc_file("x", "x");
  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < sys::kFileSlots; ++i) {
    uint32_t h = open_async("x", 4);
    ASSERT_NE(h, 0u) << i;
    handles.push_back(h);
  }
  LogCapture log;
  EXPECT_EQ(load("x"), 0u);
  EXPECT_NE(log.text().find("file table is full"), std::string::npos);
  EXPECT_EQ(R32(sys::kOpenFileCount), sys::kFileSlots);
  {
    // A probe that cannot be opened is tried 20 times and then given up.
    put_str(sys::kProbeFileName, "probe.bin");
    disc_file("probe.bin", "p");
    LogCapture probe_log;
    sys::file_load_discard(&c);
    EXPECT_EQ(probe_log.text(),
              "[dvd] probe.bin: the file table is full\n"
              "[log] the last line came 19 more times\n"
              "[dvd] probe file probe.bin cannot be read\n");
  }
  sys::file_close(&c, handles[17]);
  uint32_t h = load("x");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(R32(h + sys::file_handle::kSlot), 17u);
  handles[17] = h;
  {
    // A handle whose slot word is stale is looked for in the whole table, the last slot too,
    // and one just past the table is stale as well: the word there is not the table's.
    const uint32_t table = R32(sys::kFileTablePtr);
    const uint32_t last = sys::kFileSlots - 1;
    put_u32(handles[last] + sys::file_handle::kSlot, 0);
    sys::file_close(&c, handles[last]);
    EXPECT_EQ(R32(table + 4 * last), 0u);
    handles[last] = 0;
    put_u32(handles[1] + sys::file_handle::kSlot, sys::kFileSlots);
    const uint32_t past = table + 4 * sys::kFileSlots, word_past = R32(past);
    put_u32(past, handles[1]);
    sys::file_close(&c, handles[1]);
    EXPECT_EQ(R32(past), handles[1]);
    put_u32(past, word_past);
    EXPECT_EQ(R32(table + 4), 0u);
    handles[1] = 0;
    EXPECT_EQ(R32(sys::kOpenFileCount), sys::kFileSlots - 2);
  }
  for (uint32_t hh : handles) sys::file_close(&c, hh);
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);
}

TEST_F(FileTest, WaitServesTheHomeButtonMenu) {
  disc_file("a.bin", "abc");
  Fake home(video::home_menu_run);
  put_u32(flow::kHomeMenuObject, 0x80500000);
  put_u32(flow::kHomeRequest, 1);
  uint32_t h = open_async("a.bin", 4);
  sys::file_wait(&c, h);
  ASSERT_EQ(home.count(), 1u);
  EXPECT_EQ(home.call(0).arg(0), 0x80500000u);
  EXPECT_EQ(R32(flow::kHomeRequest), 0u);
  put_u32(kName, 0);
  put_str(sys::kProbeFileName, "probe.bin");
  disc_file("probe.bin", "p");
  uint32_t open_before = R32(sys::kOpenFileCount);
  sys::file_load_discard(&c);
  EXPECT_EQ(R32(sys::kOpenFileCount), open_before);
}

// A probe file the disc does not hold: the first call's open misses once, without the retries'
// pauses, and gives the probe up for the run in one line; later calls try nothing (not even once
// the file is there).
TEST_F(FileTest, AProbeTheDiscLacksIsGivenUpForTheRunAtItsFirstMiss) {
  put_str(sys::kProbeFileName, "probe.bin");
  {
    LogCapture log;
    const uint64_t t0 = clock_now();
    sys::file_load_discard(&c);
    EXPECT_LT(clock_now() - t0, 50 * (kTimeBaseHz / 1000)) << "no pause between tries";
    EXPECT_EQ(log.text(),
              "[dvd] probe.bin: not found\n"
              "[dvd] probe file probe.bin is not on the disc: not tried again this run\n");
  }
  disc_file("probe.bin", "p");
  for (int call = 0; call < 3; ++call) {
    LogCapture log;
    const uint64_t t0 = clock_now();
    const uint32_t served = uint32_t(frame_end_.count());
    sys::file_load_discard(&c);
    EXPECT_EQ(clock_now(), t0) << call;
    EXPECT_EQ(frame_end_.count(), served) << call;
    EXPECT_EQ(log.text(), "") << call;
  }
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);
}

// An image that names no probe file (its name is empty) gives it up under that description.
TEST_F(FileTest, AnUnnamedProbeIsGivenUpInOneLineThatSaysSo) {
  put_u8(sys::kProbeFileName, 0);
  LogCapture log;
  sys::file_load_discard(&c);
  sys::file_load_discard(&c);
  EXPECT_EQ(log.text(),
            "[dvd] (an empty name): not found\n"
            "[dvd] probe file (an empty name) is not on the disc: not tried again this run\n");
}

TEST_F(FileTest, LoadModeUsesTheCategoryForTheCallOnly) {
  disc_file("save.bin", "0123456789");
  put_u32(sys::kFileModeWord, 2);
  put_str(kName, "save.bin");
  uint32_t h = sys::file_load_mode(&c, kName, frontend::kDiscCopyLoadText, 15);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(R32(h + sys::file_handle::kCategory), 15u);
  EXPECT_EQ(R32(sys::kFileModeWord), 2u);
  EXPECT_EQ(R8(R32(h + sys::file_handle::kData) + 9), '9');  // already read
  // file_copy_out from the cursor, never past the data.
  EXPECT_EQ(sys::file_copy_out(&c, kOut, 2, 3, h), 3u);
  EXPECT_EQ(get_str(kOut, 6), "012345");
  put_str(kOut, "########");
  EXPECT_EQ(sys::file_copy_out(&c, kOut, 1, 100, h), 4u);
  EXPECT_EQ(get_str(kOut, 8), "6789####");
  EXPECT_EQ(sys::file_at_end(&c, h), 1u);
  EXPECT_EQ(sys::file_seek(&c, h, 3, 0), 0u);
  EXPECT_EQ(sys::file_at_end(&c, h), 0u);
  EXPECT_EQ(sys::file_seek(&c, h, uint32_t(-1), 0), 0u);
  EXPECT_EQ(sys::file_at_end(&c, h), 1u);  // before the data
  sys::file_close(&c, h);
}

TEST_F(FileTest, LinesEndAtAnyLineBreak) {
  disc_file("l.txt", sample_files::line_file());
  uint32_t h = load("l.txt");
  ASSERT_NE(h, 0u);
  const char* expect[] = {"one", "two", "three", "four", "longe", "", "last"};
  for (const char* e : expect) {
    ASSERT_EQ(sys::file_read_line(&c, kOut, 6, h), kOut) << e;
    EXPECT_EQ(get_str(kOut), e);
  }
  EXPECT_EQ(sys::file_read_line(&c, kOut, 6, h), 0u);
  sys::file_close(&c, h);

  // A line break that ends the data takes no partner from the buffer's slack past it.
  disc_file("r.txt", "ab\r");
  h = load("r.txt");
  ASSERT_NE(h, 0u);
  const uint32_t data = R32(h + sys::file_handle::kData);
  put_u8(data + 3, '\n');
  ASSERT_EQ(sys::file_read_line(&c, kOut, 6, h), kOut);
  EXPECT_EQ(get_str(kOut), "ab");
  EXPECT_EQ(R32(h + sys::file_handle::kCursor), data + 3);
  sys::file_close(&c, h);
}

TEST_F(FileTest, TokensAcrossLinesCommentsAndTheLastToken) {
  disc_file("def.txt", sample_files::token_file());
  uint32_t h = load("def.txt");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(token(h, "%s %d %f", {kOut, kOut + 128, kOut + 132}), 3);
  EXPECT_EQ(get_str(kOut), "alpha");
  EXPECT_EQ(RS32(kOut + 128), 12);
  EXPECT_EQ(RF32(kOut + 132), -3.5f);
  struct Step {
    const char* fmt;
    const char* text;
  } steps[] = {{"%s", ";"}, {"%s", "a"}, {"%s", "comment"}, {"%s", "name"}};
  for (const Step& s : steps) {
    EXPECT_EQ(token(h, s.fmt, {kOut}), 1);
    EXPECT_EQ(get_str(kOut), s.text);
  }
  EXPECT_EQ(token(h, "%x", {kOut}), 1);
  EXPECT_EQ(R32(kOut), 0x1Fu);
  EXPECT_EQ(token(h, "%s", {kOut}), 1);  // no newline after it
  EXPECT_EQ(get_str(kOut), "last");
  EXPECT_EQ(sys::file_at_end(&c, h), 1u);
  put_str(kOut, "kept");
  EXPECT_EQ(token(h, "%s", {kOut}), -1);
  EXPECT_EQ(get_str(kOut), "kept");
  sys::file_close(&c, h);
}

TEST_F(FileTest, TokenFormatsFollowScanRules) {
  disc_file("t.txt", sample_files::token_formats_file());
  uint32_t h = load("t.txt");
  ASSERT_NE(h, 0u);
  // Seven conversions: the seventh destination comes from the caller's parameter area.
  put_u32(c.r[1] + 8, kOut + 24);
  EXPECT_EQ(
      token(h, "%d %d %d %d %d %d %d", {kOut, kOut + 4, kOut + 8, kOut + 12, kOut + 16, kOut + 20}),
      7);
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(R32(kOut + 4 * i), 7 + i);
  EXPECT_EQ(token(h, " | %[a-z],%3c", {kOut + 64, kOut + 96}), 2);
  EXPECT_EQ(get_str(kOut + 64), "abc");
  EXPECT_EQ(get_str(kOut + 96, 3), "def");
  EXPECT_EQ(token(h, "%*s %hhd%%%n", {kOut + 128, kOut + 132}), 1);
  EXPECT_EQ(R8(kOut + 128), 5);
  EXPECT_EQ(R32(kOut + 132), 7u);  // " xyz 5%" consumed, counted from the cursor
  sys::file_close(&c, h);
}

// The text the scan sees ends where the data ends or at a NUL inside it, as a C string does: a
// scan that stops at such a NUL moves the cursor to the end of the data (nothing after the NUL
// can be read, and file_at_end then says so). The end before the first conversion answers -1,
// and a cursor outside the data scans nothing.
TEST_F(FileTest, TokenTextEndsAtTheDataOrItsFirstNul) {
  disc_file("z.txt", sample_files::token_file_with_nul());
  uint32_t h = load("z.txt");
  ASSERT_NE(h, 0u);
  uint32_t data = R32(h + sys::file_handle::kData);
  EXPECT_EQ(token(h, "%s %d", {kOut, kOut + 64}), 2);
  EXPECT_EQ(get_str(kOut), "ab");
  EXPECT_EQ(RS32(kOut + 64), 12);
  EXPECT_EQ(R32(h + sys::file_handle::kCursor), data + 11);
  EXPECT_EQ(sys::file_at_end(&c, h), 1u);
  EXPECT_EQ(token(h, "%s", {kOut}), -1);
  EXPECT_EQ(R32(h + sys::file_handle::kCursor), data + 11);
  // Past the NUL the rest reads on; a %c wider than what is left stores what there is.
  sys::file_seek(&c, h, 6u, 0u);
  put_str(kOut, "#######");
  EXPECT_EQ(token(h, "%6c", {kOut}), 1);
  EXPECT_EQ(get_str(kOut), "cd 34##");
  sys::file_seek(&c, h, 6u, 0u);
  EXPECT_EQ(token(h, "%2c %d", {kOut, kOut + 64}), 2);
  EXPECT_EQ(get_str(kOut, 2), "cd");
  EXPECT_EQ(RS32(kOut + 64), 34);
  EXPECT_EQ(R32(h + sys::file_handle::kCursor), data + 11);
  // White space up to the end is taken; the conversion then finds the end.
  sys::file_seek(&c, h, 8u, 0u);
  EXPECT_EQ(token(h, " %d", {kOut}), 1);
  // A scan that stops before the NUL leaves the cursor there.
  sys::file_seek(&c, h, 0u, 0u);
  EXPECT_EQ(token(h, "%d", {kOut}), 0);
  EXPECT_EQ(R32(h + sys::file_handle::kCursor), data);
  sys::file_seek(&c, h, 2u, 0u);
  EXPECT_EQ(token(h, "%*d", {}), 0);  // a suppressed conversion assigns nothing
  EXPECT_EQ(R32(h + sys::file_handle::kCursor), data + 11);
  // A cursor at the end is inside: it scans the empty text, where a format without
  // conversions reads nothing and answers 0.
  sys::file_seek(&c, h, 11u, 0u);
  EXPECT_EQ(token(h, "", {}), 0);
  EXPECT_EQ(R32(h + sys::file_handle::kCursor), data + 11);
  // A cursor before the data or past its end: -1, the cursor stays.
  for (uint32_t offset : {uint32_t(-1), 12u}) {
    sys::file_seek(&c, h, offset, 0u);
    EXPECT_EQ(token(h, "%s", {kOut}), -1) << offset;
    EXPECT_EQ(R32(h + sys::file_handle::kCursor), data + offset) << offset;
  }
  sys::file_close(&c, h);
}

// A reader that takes tokens while file_at_end says data is left (as the layout readers do)
// comes to the end of a file with a NUL in it.
TEST_F(FileTest, ATokenLoopOverAFileWithANulEnds) {
  const std::string texts[] = {std::string("one\0two three", 13), std::string("  \0", 3),
                               std::string("\0\0\0x", 4), std::string("a b\0", 4)};
  for (const std::string& text : texts) {
    disc_file("n.txt", text);
    uint32_t h = load("n.txt");
    ASSERT_NE(h, 0u);
    int rounds = 0;
    while (!sys::file_at_end(&c, h) && rounds < 20) {
      token(h, "%s", {kOut});
      ++rounds;
    }
    EXPECT_LE(rounds, 3) << "file of " << text.size() << " bytes";
    EXPECT_EQ(sys::file_at_end(&c, h), 1u);
    sys::file_close(&c, h);
  }
}

// A token is read whole however long it is: 126 zeros and "12" are one number.
TEST_F(FileTest, LongTokensAreReadWhole) {
  const std::string word(300, 'w');
  disc_file("long.txt", sample_files::long_token_file());
  uint32_t h = load("long.txt");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(token(h, "%d %d", {kOut, kOut + 4}), 2);
  EXPECT_EQ(RS32(kOut), 12);
  EXPECT_EQ(RS32(kOut + 4), 34);
  EXPECT_EQ(token(h, "%s", {kOut}), 1);
  EXPECT_EQ(get_str(kOut), word);
  EXPECT_EQ(token(h, "%s", {kOut}), 1);
  EXPECT_EQ(get_str(kOut), "end");
  sys::file_close(&c, h);
}

TEST_F(FileTest, ZeroLengthFileAndFailedReads) {
  disc_file("empty", "");
  uint32_t h = load("empty");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(sys::file_get_size(&c, h), 0u);
  EXPECT_EQ(sys::file_at_end(&c, h), 1u);
  EXPECT_EQ(token(h, "%s", {kOut}), -1);
  EXPECT_EQ(sys::file_read_line(&c, kOut, 10, h), 0u);
  sys::file_close(&c, h);
  sys::file_close(&c, h);  // a second close is refused, not a double free
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);
}

// What the text readers' lines say of a loaded file: no text (no bytes, or zero bytes only), and
// the line a file cut short ends inside (none when its last byte ends a line, as file_read_line
// counts line ends).
TEST_F(FileTest, TextHelpersTellAnEmptyFileAndTheLineACutOneEndsInside) {
  struct Case {
    const char* what;
    std::string data;
    std::string empty;
    uint32_t cut_line;
  } cases[] = {
      {"no bytes", "", "is empty", 0},
      {"zero bytes only", std::string(300, '\0'), "is empty (its 300 bytes are all zero)", 1},
      {"zero bytes, then text in the last", std::string(299, '\0') + "x", "", 1},
      {"a zero byte first, text after", std::string("\0a\n", 3), "", 0},
      {"text then zero bytes", std::string("a\0\0", 3), "", 1},
      {"one line, its end", "a b\n", "", 0},
      {"one line, no end", "a b", "", 1},
      {"CR LF ends, cut in line 3", "a\r\nb\r\nc", "", 3},
      {"LF CR counts once", "a\n\rb", "", 2},
      {"LF LF is two ends", "a\n\nb", "", 3},
      {"CR LF at the very end", "a\r\nb\r\n", "", 0},
      {"a lone CR at the end", "a\nb\r", "", 0},
      {"blank lines only", "\n\r\n", "", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    disc_file("t.txt", k.data);
    const uint32_t h = load("t.txt");
    ASSERT_NE(h, 0u);
    // A line break in the buffer's slack past the data is no part of the file.
    if (!k.data.empty()) put_u8(R32(h + sys::file_handle::kData) + uint32_t(k.data.size()), '\n');
    EXPECT_EQ(sys::file_text_empty(h), k.empty);
    EXPECT_EQ(sys::file_text_cut_line(h), k.cut_line);
    EXPECT_EQ(R32(h + sys::file_handle::kCursor), R32(h + sys::file_handle::kData));
    sys::file_close(&c, h);
  }
}

TEST_F(FileTest, PathSeparatorsBecomeSlashes) {
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {"a\\b\\c.tpl", "a/b/c.tpl"},
                                                       {"a\\b\\c.txt", "a/b/c.txt"},
                                                       {"\\\\x\\", "//x/"},
                                                       {"plain/path", "plain/path"}};
  for (auto [in, out] : cases) {
    put_str(kName, in);
    put_u8(kName + uint32_t(strlen(in)) + 1, '\\');  // past the terminator: untouched
    sys::path_normalise_separators(&c, kName);
    EXPECT_EQ(get_str(kName), out);
    EXPECT_EQ(R8(kName + uint32_t(strlen(in)) + 1), '\\');
  }
}
}  // namespace
