#include "game/video/movie_frames.h"

#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/video/movie_frame_textures.h"
#include "sdk/gx/gx_state.h"
#include "tests/game/video/movie_fixture.h"

namespace {
namespace mo = video::movie_object;
namespace mp = video::movie_playback;
namespace mft = video::movie_frame_textures;
namespace fb = video_kit::frame_buffers;
namespace kh = video_kit::handle;

// The file layer's side of a movie read into memory: the read's handle, its data and buffer.
constexpr uint32_t kFile = 0x81F00000u, kData = 0x90200000u, kBuffer = 0x90200000u;

class MovieFramesTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    mem_fill(kPlayA, 0, 0x100);
  }
  // A streamed movie on the disc, closed.
  void stream(uint32_t obj, const std::string& name, const MovieSpec& spec) {
    disc_file(name, make_movie(spec));
    movie_object(obj, name, 1, spec.frames);
  }
  // A movie to be read into memory, closed; the file layer's routines answer for it.
  void in_memory(uint32_t obj, const MovieSpec& spec) {
    file = make_movie(spec);
    put_bytes(kData, file);
    movie_object(obj, "movies/m.bin", 0, spec.frames);
  }
  // The frame the record in `slot` shows, as the planes of its current set.
  static MoviePlanes shown(uint32_t slot) {
    const uint32_t desc = R32(slot) + mft::kDescription;
    return planes_of_set(desc, R32(desc + fb::kCurrent));
  }
  int32_t load(uint32_t movie, uint32_t pb, uint32_t slot, int32_t frame) {
    put_u32(pb + mp::kFrame, uint32_t(frame));
    return video::movie_frame_load(&c, movie, pb, slot);
  }
  size_t records_built() const {
    size_t n = 0;
    for (const GuestHeap::Block& b : heap.allocs) n += b.size == mft::kSize;
    return n;
  }

  std::vector<uint8_t> file;
  uint32_t ready = 0;  // file_wait_serviced's answer
  Fake open_file{sys::file_open_async_mode, [](Ctx* c) { c->r[3] = kFile; }};
  Fake wait{sys::file_wait_serviced, [this](Ctx* c) { c->r[3] = ready; }};
  Fake get_data{sys::file_get_data, [](Ctx* c) { c->r[3] = kData; }};
  Fake get_size{sys::file_get_size, [this](Ctx* c) { c->r[3] = uint32_t(file.size()); }};
  Fake scan{sys::file_scan, [](Ctx* c) { c->r[3] = kBuffer; }};
  Fake probe{sys::file_load_discard};
  Fake assert_{video::assert_fail};
};

TEST_F(MovieFramesTest, AClosedStreamOpensAndDecodesTheWantedFrameInTheSameCall) {
  MovieSpec spec;
  spec.frames = 6;
  spec.gop = 2;
  stream(kMovieA, "movies/a.nut", spec);
  struct Case {
    int32_t frame;           // playback frame, from 0
    uint32_t wanted, shown;  // the object's wanted frame, the frame the kit gives
  } cases[] = {{2, 3, 3}, {-1, 0, 1}, {0, 1, 1}, {5, 6, 6}, {9, 6, 6}, {4, 5, 5}};
  uint32_t handle = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.frame);
    now += 1;
    ASSERT_EQ(load(kMovieA, kPlayA, kSlotA, k.frame), 1);
    const uint32_t rec = R32(kSlotA);
    ASSERT_NE(rec, 0u);
    if (handle == 0) handle = R32(kMovieA + mo::kKitHandle);
    EXPECT_EQ(R32(kMovieA + mo::kState), 2u);
    EXPECT_EQ(R32(kMovieA + mo::kKitHandle), handle);
    EXPECT_EQ(R32(kMovieA + mo::kWantedFrame), k.wanted);
    EXPECT_EQ(R32(kMovieA + mo::kLastUse), now);
    EXPECT_EQ(R32(rec + mft::kDecodedFrame), k.wanted);
    EXPECT_EQ(R32(rec + mft::kKitHandle), handle);
    EXPECT_EQ(R32(handle + kh::kFrame), k.shown);
    EXPECT_TRUE(shown(kSlotA) == movie_expected_planes(spec, int(k.shown)));
    // The GPU's texture objects of the set shown name the planes the kit wrote.
    const uint32_t cur = R32(rec + mft::kDescription + fb::kCurrent);
    EXPECT_EQ(gx_read_tex_obj(rec + mft::kSetObjects * cur + mft::kLumaObj).image,
              R32(rec + mft::kDescription + fb::plane(cur, fb::kLuma) + fb::kBuffer));
    EXPECT_EQ(gx_read_tex_obj(rec + mft::kSetObjects * cur + mft::kRedObj).image,
              R32(rec + mft::kDescription + fb::plane(cur, fb::kRedDiff) + fb::kBuffer));
  }
  EXPECT_EQ(records_built(), 1u);
  for (const GuestHeap::Block& b : heap.allocs) {
    if (b.size == mft::kSize) {
      EXPECT_EQ(b.category, 11u);
    }
  }
  EXPECT_EQ(R32(kPlayA + mp::kKitHandle), 0u);  // a stream needs no private handle
  for (const FakeCall& call : assert_.calls()) EXPECT_EQ(call.arg(0), 1u) << call.arg(3);
}

TEST_F(MovieFramesTest, AMovieInMemoryIsReadFirstAndThenDecodedThroughAPrivateHandle) {
  MovieSpec spec;
  spec.frames = 5;
  in_memory(kMovieA, spec);
  // The first call starts the read and has no frame.
  EXPECT_EQ(load(kMovieA, kPlayA, kSlotA, 1), 0);
  ASSERT_EQ(open_file.count(), 1u);
  EXPECT_EQ(R32(kMovieA + mo::kState), 1u);
  EXPECT_EQ(R32(kMovieA + mo::kFileHandle), kFile);
  EXPECT_EQ(R32(kMovieA + mo::kWantedFrame), 2u);
  EXPECT_EQ(R32(kSlotA), 0u);
  ASSERT_EQ(wait.count(), 1u);  // the read just started is looked at at once
  EXPECT_EQ(wait.call(0).arg(0), kFile);
  // Still reading.
  EXPECT_EQ(load(kMovieA, kPlayA, kSlotA, 1), 0);
  ASSERT_EQ(wait.count(), 2u);
  EXPECT_EQ(get_data.count(), 0u);
  // Read: the data is the object's, and this call decodes.
  ready = 1;
  EXPECT_EQ(load(kMovieA, kPlayA, kSlotA, 3), 1);
  EXPECT_EQ(R32(kMovieA + mo::kState), 2u);
  EXPECT_EQ(R32(kMovieA + mo::kFileData), kData);
  EXPECT_EQ(R32(kMovieA + mo::kFileSize), uint32_t(file.size()));
  EXPECT_EQ(R32(kMovieA + mo::kFileBuffer), kBuffer);
  EXPECT_EQ(R32(kMovieA + mo::kFileHandle), 0u);
  EXPECT_EQ(scan.count(), 1u);
  EXPECT_EQ(R32(kMovieA + mo::kKitHandle), 0u);
  const uint32_t h = R32(kPlayA + mp::kKitHandle);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(R32(h + kh::kFlags), video::kKitOpenMemory);
  EXPECT_EQ(R32(kPlayA + mp::kData), kData);
  EXPECT_EQ(R32(kMovieA + mo::kFrameBufferInfo + fb::kSetCount), 2u);  // the kit's description
  EXPECT_TRUE(shown(kSlotA) == movie_expected_planes(spec, 4));
  // Later calls only decode.
  EXPECT_EQ(load(kMovieA, kPlayA, kSlotA, 0), 1);
  EXPECT_TRUE(shown(kSlotA) == movie_expected_planes(spec, 1));
  EXPECT_EQ(wait.count(), 3u);
  EXPECT_EQ(R32(kPlayA + mp::kKitHandle), h);
  EXPECT_EQ(video_kit_open_handles().size(), 1u);
}

TEST_F(MovieFramesTest, TwoUsersOfAMovieInMemoryShowDifferentFrames) {
  MovieSpec spec;
  spec.frames = 6;
  spec.gop = 3;
  in_memory(kMovieA, spec);
  ready = 1;
  const uint32_t play_b = kPlayA + 0x20;
  mem_fill(play_b, 0, 20);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const int fa = round, fb_ = 5 - round;
    ASSERT_EQ(load(kMovieA, kPlayA, kSlotA, fa), 1);
    ASSERT_EQ(load(kMovieA, play_b, kSlotB, fb_), 1);
    EXPECT_TRUE(shown(kSlotA) == movie_expected_planes(spec, fa + 1));
    EXPECT_TRUE(shown(kSlotB) == movie_expected_planes(spec, fb_ + 1));
  }
  EXPECT_NE(R32(kPlayA + mp::kKitHandle), R32(play_b + mp::kKitHandle));
  EXPECT_NE(R32(kSlotA), R32(kSlotB));
  EXPECT_EQ(records_built(), 2u);
}

TEST_F(MovieFramesTest, AWordUsedForTwoMoviesRebuildsItsRecordAtEveryChangeOfHandle) {
  MovieSpec a, b;
  a.frames = 3;
  b.frames = 4;
  b.width = 48;
  stream(kMovieA, "movies/a.nut", a);
  stream(kMovieB, "movies/b.nut", b);
  const uint32_t play_b = kPlayA + 0x20;
  mem_fill(play_b, 0, 20);
  ASSERT_EQ(load(kMovieA, kPlayA, kSlotA, 1), 1);
  const uint32_t first = R32(kSlotA);
  const uint32_t planes_first = R32(first + mft::kPlaneBuffer);
  ASSERT_EQ(load(kMovieB, play_b, kSlotA, 2), 1);
  EXPECT_TRUE(shown(kSlotA) == movie_expected_planes(b, 3));
  EXPECT_TRUE(heap.freed.count(first));
  EXPECT_TRUE(heap.freed.count(planes_first));
  for (const GuestHeap::Block& f : heap.frees) {
    if (f.addr == first) {
      EXPECT_EQ(f.category, 11u);
    }
    if (f.addr == planes_first) {
      EXPECT_EQ(f.category, 12u);
    }
  }
  ASSERT_EQ(load(kMovieA, kPlayA, kSlotA, 0), 1);
  EXPECT_TRUE(shown(kSlotA) == movie_expected_planes(a, 1));
  EXPECT_EQ(records_built(), 3u);
  // The same handle again keeps the record.
  ASSERT_EQ(load(kMovieA, kPlayA, kSlotA, 2), 1);
  EXPECT_EQ(records_built(), 3u);
}

// Movies larger than the kit's read-ahead, so that damage after the open is read.
MovieSpec big_movie() {
  MovieSpec spec;
  spec.width = 160;
  spec.height = 120;
  spec.frames = 8;
  spec.gop = 4;
  spec.options = {{"level", "3"}, {"slicecrc", "1"}};
  return spec;
}

TEST_F(MovieFramesTest, AReadErrorOfAStreamProbesTheDriveAndReopensIt) {
  MovieSpec spec = big_movie();
  stream(kMovieA, "movies/a.nut", spec);
  ASSERT_EQ(load(kMovieA, kPlayA, kSlotA, 0), 1);
  const uint32_t old = R32(kMovieA + mo::kKitHandle);
  // The disc stops delivering the movie's later part; the probe read waits until it does again.
  std::vector<uint8_t> whole = make_movie(spec);
  disc_file("movies/a.nut", std::vector<uint8_t>(whole.begin(), whole.begin() + 120));
  probe.body([&](Ctx*) { disc_file("movies/a.nut", whole); });
  EXPECT_EQ(load(kMovieA, kPlayA, kSlotA, 7), 1);  // the call still counts as a frame
  EXPECT_EQ(probe.count(), 1u);
  EXPECT_EQ(video_kit_closed_handles(), std::vector<uint32_t>{old});
  EXPECT_EQ(R32(kMovieA + mo::kState), 2u);  // open again, with a new stream
  const uint32_t again = R32(kMovieA + mo::kKitHandle);
  ASSERT_NE(again, 0u);
  EXPECT_EQ(R32(again + kh::kReadError), 0u);
  EXPECT_EQ(R32(kMovieA + mo::kWantedFrame), 0xFFFFFFFFu);  // as a reopened movie starts
  // The next load rebuilds the record for the new handle and shows the frame.
  ASSERT_EQ(load(kMovieA, kPlayA, kSlotA, 7), 1);
  EXPECT_TRUE(shown(kSlotA) == movie_expected_planes(spec, 8));
  EXPECT_EQ(probe.count(), 1u);
}

TEST_F(MovieFramesTest, AReadErrorOfAMovieInMemoryReadsTheFileAgain) {
  MovieSpec spec = big_movie();
  in_memory(kMovieA, spec);
  ready = 1;
  ASSERT_EQ(load(kMovieA, kPlayA, kSlotA, 0), 1);  // read at once: taken and decoded
  mem_fill(kData + uint32_t(file.size()) / 3, 0, uint32_t(file.size()) * 2 / 3);  // data damaged
  EXPECT_EQ(load(kMovieA, kPlayA, kSlotA, 7), 1);
  EXPECT_EQ(probe.count(), 0u);  // no drive to wait for
  EXPECT_TRUE(heap.freed.count(kBuffer));
  EXPECT_EQ(R32(kMovieA + mo::kFileData), 0u);
  EXPECT_EQ(open_file.count(), 2u);
  EXPECT_EQ(R32(kMovieA + mo::kState), 1u);  // reading again
}

TEST_F(MovieFramesTest, PrepareShowsTheCurrentMovieAndDropsThePreviousPrivateHandle) {
  MovieSpec spec;
  spec.frames = 4;
  stream(kMovieA, "movies/a.nut", spec);
  put_u32(kPlayA + mp::kMovie, kMovieA);
  put_u32(kPlayA + mp::kFrame, 2);
  put_u32(kPlayB + mp::kMovie, kMovieB);
  put_u32(kPlayB + mp::kKitHandle, 0x1234);
  movie_object(kMovieB, "none", 1, 4);
  put_u32(kMovieB + mo::kReleaseMark, 0);
  put_u32(kPlayB + mp::kLastDraw, 10);  // drawn after B's last release: its handle stays
  EXPECT_EQ(video::movie_prepare_draw(&c, kPlayA, kPlayB, kSlotA), 1);
  EXPECT_EQ(video_kit_closed_handles(), std::vector<uint32_t>{0x1234});
  EXPECT_EQ(R32(kPlayB + mp::kKitHandle), 0u);
  EXPECT_EQ(R32(kPlayA + mp::kLastDraw), now);
  ASSERT_EQ(tev.count(), 1u);
  EXPECT_EQ(tev.call(0).arg(0), kMovieA);
  EXPECT_EQ(tev.call(0).arg(1), R32(kSlotA));
  EXPECT_TRUE(shown(kSlotA) == movie_expected_planes(spec, 3));
}

TEST_F(MovieFramesTest, PrepareFallsBackToThePreviousMovieWhileTheCurrentOneIsRead) {
  MovieSpec spec, other;
  spec.frames = 4;
  other.frames = 3;
  other.height = 32;
  in_memory(kMovieA, spec);  // reading: no frame yet
  stream(kMovieB, "movies/b.nut", other);
  put_u32(kPlayA + mp::kMovie, kMovieA);
  put_u32(kPlayA + mp::kLastDraw, 7);
  put_u32(kPlayB + mp::kMovie, kMovieB);
  put_u32(kPlayB + mp::kFrame, 1);
  put_u32(kPlayB + mp::kLastDraw, 3);
  EXPECT_EQ(video::movie_prepare_draw(&c, kPlayA, kPlayB, kSlotA), 1);
  EXPECT_EQ(R32(kPlayB + mp::kLastDraw), now);
  EXPECT_EQ(R32(kPlayA + mp::kLastDraw), 7u);
  ASSERT_EQ(tev.count(), 1u);
  EXPECT_EQ(tev.call(0).arg(0), kMovieB);
  EXPECT_TRUE(shown(kSlotA) == movie_expected_planes(other, 2));

  // Neither can be shown: 0 and no set-up.
  tev.calls();
  struct Case {
    const char* what;
    uint32_t previous_movie;
  } cases[] = {{"no previous movie", 0}, {"the previous movie is read too", kMovieA}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const size_t before = tev.count();
    put_u32(kPlayB + mp::kMovie, k.previous_movie);
    EXPECT_EQ(video::movie_prepare_draw(&c, kPlayA, kPlayB, kSlotA), 0);
    EXPECT_EQ(tev.count(), before);
  }
}

// After a release took a movie's data, a user that drew it before the release closes its private
// handle before anything reads through it, and the movie reads its file again.
TEST_F(MovieFramesTest, AUserOfAReleasedMovieClosesItsPrivateHandleFirst) {
  MovieSpec spec;
  spec.frames = 4;
  in_memory(kMovieA, spec);
  ready = 1;
  put_u32(kPlayA + mp::kMovie, kMovieA);
  ASSERT_EQ(video::movie_prepare_draw(&c, kPlayA, kPlayB, kSlotA), 1);  // read at once
  const uint32_t h = R32(kPlayA + mp::kKitHandle);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(R32(kPlayA + mp::kLastDraw), now);
  // A release in a later frame (as movie_evict_idle does it).
  video::movie_stop(&c, kMovieA);
  put_u32(kMovieA + mo::kReleaseMark, now + 5);
  mem_fill(kData, 0, uint32_t(file.size()));  // the freed data is gone
  now += 10;
  ready = 0;
  EXPECT_EQ(video::movie_prepare_draw(&c, kPlayA, kPlayB, kSlotA), 0);
  EXPECT_EQ(video_kit_closed_handles(), std::vector<uint32_t>{h});
  EXPECT_EQ(R32(kPlayA + mp::kKitHandle), 0u);
  EXPECT_EQ(R32(kMovieA + mo::kState), 1u);
  EXPECT_EQ(open_file.count(), 2u);
  EXPECT_TRUE(video_kit_open_handles().empty());
  const uint32_t mark = R32(kMovieA + mo::kReleaseMark);
  // A user last drawn in the release's frame closes its handle too; one drawn after keeps it.
  struct Case {
    uint32_t last_draw, want_handle;
  } cases[] = {{mark, 0}, {mark + 1, 0x5678}};
  for (const Case& k : cases) {
    put_u32(kPlayA + mp::kKitHandle, 0x5678);
    put_u32(kPlayA + mp::kLastDraw, k.last_draw);
    video::movie_prepare_draw(&c, kPlayA, kPlayB, kSlotA);
    EXPECT_EQ(R32(kPlayA + mp::kKitHandle), k.want_handle) << k.last_draw;
  }
}

TEST_F(MovieFramesTest, BufferFreeCheckedFreesTheRecordAndItsPlanes) {
  const uint32_t rec = 0x81100000u;
  put_u32(rec + mft::kPlaneBuffer, 0x81200000u);
  put_u32(kSlotA, rec);
  video::buffer_free_checked(&c, kSlotA);
  ASSERT_EQ(heap.frees.size(), 2u);
  EXPECT_EQ(heap.frees[0].addr, 0x81200000u);
  EXPECT_EQ(heap.frees[0].category, 12u);
  EXPECT_EQ(heap.frees[1].addr, rec);
  EXPECT_EQ(heap.frees[1].category, 11u);
  EXPECT_EQ(R32(kSlotA), 0u);
  ASSERT_EQ(assert_.count(), 1u);
  EXPECT_EQ(assert_.call(0).arg(0), 1u);
  EXPECT_EQ(assert_.call(0).arg(3), 759u);
  // An empty word is only cleared; a word address of 0 is only asserted against.
  put_u32(kSlotA, 0);
  video::buffer_free_checked(&c, kSlotA);
  EXPECT_EQ(heap.frees.size(), 2u);
  video::buffer_free_checked(&c, 0u);
  EXPECT_EQ(heap.frees.size(), 2u);
  ASSERT_EQ(assert_.count(), 3u);
  EXPECT_EQ(assert_.call(2).arg(0), 0u);
  EXPECT_EQ(assert_.call(2).arg(1), video::kMovieHandleText);
  EXPECT_EQ(assert_.call(2).arg(2), video::kMovieSourceText);
}

// The cases left open give no frame and leave no record behind.
TEST_F(MovieFramesTest, LoadsThatCannotGiveAFrameAnswerZero) {
  MovieSpec spec;
  spec.frames = 3;
  // A movie whose file did not open stays reading without a handle.
  in_memory(kMovieA, spec);
  put_u32(kMovieA + mo::kState, 1);
  EXPECT_EQ(load(kMovieA, kPlayA, kSlotA, 0), 0);
  ASSERT_EQ(assert_.count(), 1u);
  EXPECT_EQ(assert_.call(0).arg(1), video::kMovieNoFileText);
  EXPECT_EQ(assert_.call(0).arg(3), 897u);
  EXPECT_EQ(wait.count(), 0u);

  // An open stream without a kit handle (both opens failed).
  movie_object(kMovieB, "movies/none.nut", 1, 3);
  put_u32(kMovieB + mo::kState, 2);
  EXPECT_EQ(load(kMovieB, kPlayA, kSlotA, 0), 0);
  EXPECT_EQ(assert_.calls().back().arg(0), 0u);
  EXPECT_EQ(assert_.calls().back().arg(3), 944u);
  EXPECT_EQ(records_built(), 0u);

  // No memory for the record: the word holding a record of another handle is freed and cleared.
  stream(kMovieB, "movies/b.nut", spec);
  put_u32(kSlotA, 0x81100000u);
  put_u32(0x81100000u + mft::kKitHandle, 0x999);
  heap.fail_sizes = {mft::kSize};
  EXPECT_EQ(load(kMovieB, kPlayA, kSlotA, 0), 0);
  EXPECT_EQ(R32(kSlotA), 0u);
  EXPECT_TRUE(heap.freed.count(0x81100000u));
  EXPECT_EQ(assert_.calls().back().arg(3), 750u);
  heap.fail_sizes.clear();

  // No memory for the planes.
  heap.fail_sizes = {};
  heap.fail_from = int(heap.allocs.size()) + 1;  // the record, then nothing
  EXPECT_EQ(load(kMovieB, kPlayA, kSlotA, 0), 0);
  EXPECT_EQ(R32(kSlotA), 0u);
  ASSERT_EQ(records_built(), 2u);  // the failed try counted too
  EXPECT_TRUE(heap.freed.count(heap.allocs[heap.allocs.size() - 2].addr));
  heap.fail_from = -1;

  // A movie wider than the frame textures allow.
  MovieSpec wide;
  wide.width = 1040;
  wide.height = 8;
  wide.frames = 2;
  stream(kMovieA, "movies/wide.nut", wide);
  EXPECT_EQ(load(kMovieA, kPlayA, kSlotB, 0), 0);
  EXPECT_EQ(R32(kSlotB), 0u);
  EXPECT_TRUE(heap.freed.count(heap.allocs.back().addr));
}

TEST_F(MovieFramesTest, APrivateHandleThatDoesNotOpenIsReportedAndGivesNoFrame) {
  MovieSpec spec;
  in_memory(kMovieA, spec);
  mem_fill(kData, 0x42, uint32_t(file.size()));  // not a movie
  ready = 1;
  Fake print(sys::debug_print);
  EXPECT_EQ(load(kMovieA, kPlayA, kSlotA, 0), 0);
  EXPECT_EQ(R32(kPlayA + mp::kKitHandle), 0u);
  EXPECT_EQ(R32(kPlayA + mp::kData), kData);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), video::kMovieKitErrorFormat);
  EXPECT_EQ(get_str(print.call(0).arg(1)), video_kit_last_error_text());
  // The kit names the file by the movie's name, not by its address in memory.
  EXPECT_EQ(video_kit_last_error_text().rfind("movies/m.bin: not a movie file", 0), 0u)
      << video_kit_last_error_text();
  EXPECT_EQ(print.call(0).arg(2), video::kMovieKitErrorWhere);
  std::vector<uint32_t> lines;
  for (const FakeCall& call : assert_.calls()) lines.push_back(call.arg(3));
  EXPECT_EQ(lines, (std::vector<uint32_t>{934, 944}));
  EXPECT_EQ(R32(kSlotA), 0u);
}
}  // namespace
