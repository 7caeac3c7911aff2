#include "game/system/clip_loader.h"

#include <string>
#include <vector>

#include "formats/sdk/video_kit/movie_maker.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/movie_manager.h"
#include "game/video/movie_names.h"
#include "sdk/crt/crt.h"
#include "sdk/video_kit/video_kit.h"
#include "tests/game/video/movie_fixture.h"
#include "tests/support/guest_test.h"

namespace {
namespace mr = sys::media_record;
namespace mo = video::movie_object;

constexpr uint32_t kName = 0x80300000u, kRec = 0x80310000u, kMovie = 0x80320000u;

// The movie layer faked: movie_alloc hands out kMovie (or 0), movie_manager_init returns it,
// movie_start_by_name answers `known` and gives the object the properties of `props`.
class ClipLoaderTest : public GuestTest {
 protected:
  struct Props {
    uint32_t width = 64, height = 48, frames = 30, rate_num = 30, rate_div = 1;
  };
  void SetUp() override {
    GuestTest::SetUp();
    mem_fill(kRec, 0x5A, mr::kSize);
  }
  int32_t open(const std::string& name, uint32_t kind) {
    put_str(kName, name);
    return sys::clip_open(&c, kName, kRec, kind);
  }
  std::string started_name() const { return get_str(start.call(0).arg(1), 256); }

  uint32_t object = kMovie;
  int32_t known = 1;
  Props props;
  Fake alloc{video::movie_alloc, [this](Ctx* k) {
               if (object != 0) mem_fill(object, 0, mo::kSize);
               k->r[3] = object;
             }};
  Fake init{video::movie_manager_init};  // answers r3 unchanged: the object
  Fake start{video::movie_start_by_name, [this](Ctx* k) {
               const uint32_t m = k->r[3];
               put_words(m + mo::kWidth,
                         {props.width, props.height, props.rate_num, props.rate_div, props.frames});
               k->r[3] = uint32_t(known);
             }};
  Fake close{video::movie_close};
};

TEST_F(ClipLoaderTest, TheNameGoesToTheBufferWithSlashesForBackslashes) {
  const struct {
    std::string name, started;
  } cases[] = {
      {"clip.avi", "clip.avi"},
      {"movies\\stage6\\anim0.avi", "movies/stage6/anim0.avi"},
      {"a/b\\c.avi", "a/b/c.avi"},
      {"\\\\x.avi", "//x.avi"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const size_t calls = start.count();
    EXPECT_EQ(open(k.name, 3), 1);
    ASSERT_EQ(start.count(), calls + 1);
    EXPECT_EQ(start.calls().back().arg(0), kMovie);
    EXPECT_EQ(start.calls().back().arg(1), sys::kClipNameBuffer);
    EXPECT_EQ(get_str(sys::kClipNameBuffer), k.started);
    EXPECT_EQ(get_str(kName), k.name) << "the caller's name is left as it is";
  }
}

// A name that fills the buffer with its terminator is taken; one character more would be cut
// (and name another file): it is refused, and nothing past the buffer is written.
TEST_F(ClipLoaderTest, ANameLongerThanTheBufferIsRefused) {
  const uint32_t kLast = sys::kClipNameSize - 1;
  put_u8(sys::kClipNameBuffer + sys::kClipNameSize, 0xC3);
  for (uint32_t len : {kLast, kLast + 1, kLast + 40}) {
    SCOPED_TRACE(len);
    const std::string name = std::string(len - 4, 'n') + ".avi";
    const size_t calls = start.count();
    EXPECT_EQ(open(name, 2), len <= kLast ? 1 : 0);
    EXPECT_EQ(start.count(), calls + (len <= kLast ? 1 : 0));
    if (len <= kLast) {
      EXPECT_EQ(get_str(sys::kClipNameBuffer), name);
    }
    EXPECT_EQ(R8(sys::kClipNameBuffer + sys::kClipNameSize), 0xC3u);
  }
}

// Kinds 2 and 3 read the file into memory (source 0), 4 and 5 stream it (source 1); any other
// kind opens nothing.
TEST_F(ClipLoaderTest, TheResourceKindChoosesTheSource) {
  const struct {
    uint32_t kind;
    int32_t source;  // -1: no clip
  } cases[] = {{2, 0}, {3, 0}, {4, 1}, {5, 1}, {0, -1}, {1, -1}, {6, -1}, {0x102, -1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.kind);
    const size_t allocs = alloc.count(), starts = start.count();
    EXPECT_EQ(open("clip.avi", k.kind), k.source < 0 ? 0 : 1);
    EXPECT_EQ(alloc.count(), allocs + (k.source < 0 ? 0 : 1));
    ASSERT_EQ(start.count(), starts + (k.source < 0 ? 0 : 1));
    if (k.source >= 0) {
      EXPECT_EQ(start.calls().back().arg(2), uint32_t(k.source));
    }
  }
  EXPECT_EQ(close.count(), 0u);
}

TEST_F(ClipLoaderTest, AStartThatKnowsNothingDestroysTheObject) {
  known = 0;
  EXPECT_EQ(open("unknown.avi", 3), 0);
  ASSERT_EQ(init.count(), 1u);
  EXPECT_EQ(init.call(0).arg(0), kMovie);
  ASSERT_EQ(close.count(), 1u);
  EXPECT_EQ(close.call(0).arg(0), kMovie);
  EXPECT_EQ(close.call(0).arg(1), 1u) << "closed with the free flag";
  // The record holds no movie: the close hook the opener runs next finds nothing to close.
  EXPECT_EQ(R32(kRec + mr::kOpen), 0u);
  EXPECT_EQ(R32(kRec + mr::kMovie), 0u);
  EXPECT_EQ(R32(kRec + mr::kCloseHook), sys::clip_close.addr);
  EXPECT_EQ(sys::object_call_hook(&c, kRec), kRec);
  EXPECT_EQ(close.count(), 1u);
}

TEST_F(ClipLoaderTest, NoObjectMeansNoClip) {
  object = 0;
  EXPECT_EQ(open("clip.avi", 3), 0);
  EXPECT_EQ(init.count(), 0u);
  EXPECT_EQ(start.count(), 0u);
  EXPECT_EQ(close.count(), 0u);
  EXPECT_EQ(R32(kRec + mr::kOpen), 0u);
  EXPECT_EQ(R32(kRec + mr::kMovie), 0u);
}

// The record's fields come from the started object: frame count, height at +8 and width at
// +10, frames per second (numerator / divisor) and the time of one frame (its inverse).
TEST_F(ClipLoaderTest, TheRecordTakesTheObjectsProperties) {
  const struct {
    Props p;
    float fps, frame_time;
  } cases[] = {
      {{64, 48, 30, 30, 1}, 30.0f, 1.0f / 30.0f},
      {{640, 480, 300, 30000, 1001}, 30000.0f / 1001.0f, 1001.0f / 30000.0f},
      {{16, 200, 1, 25, 2}, 12.5f, 0.08f},
      {{8, 8, 0, 0, 0}, 0.0f, 0.0f},  // no rate: no frame time either
      {{8, 8, 5, 30, 0}, 0.0f, 0.0f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.p.rate_num);
    mem_fill(kRec, 0x5A, mr::kSize);
    props = k.p;
    EXPECT_EQ(open("clip.avi", 2), 1);
    EXPECT_EQ(R32(kRec + mr::kFrameCount), k.p.frames);
    EXPECT_EQ(R16(kRec + mr::kHeight), k.p.height);
    EXPECT_EQ(R16(kRec + mr::kWidth), k.p.width);
    EXPECT_EQ(R32(kRec + mr::kFrameRate), f32_bits(k.fps));
    EXPECT_EQ(R32(kRec + mr::kFrameTime), f32_bits(k.frame_time));
    EXPECT_EQ(R32(kRec + mr::kOpen), 1u);
    EXPECT_EQ(R32(kRec + mr::kMovie), kMovie);
    EXPECT_EQ(R32(kRec + mr::kShowFrame), 0u);
    EXPECT_EQ(R32(kRec + mr::kCloseHook), sys::clip_close.addr);
    // The name is the opener's to write.
    EXPECT_EQ(R32(kRec + mr::kName), 0x5A5A5A5Au);
  }
  EXPECT_EQ(close.count(), 0u);
}

// The close hook, as the record's users reach it through object_call_hook: the movie object is
// closed and freed once, whichever of the record's words the caller cleared before.
TEST_F(ClipLoaderTest, TheCloseHookClosesAndFreesTheMovieOnce) {
  ASSERT_EQ(open("clip.avi", 3), 1);
  EXPECT_EQ(sys::object_call_hook(&c, kRec), kRec);
  ASSERT_EQ(close.count(), 1u);
  EXPECT_EQ(close.call(0).arg(0), kMovie);
  EXPECT_EQ(close.call(0).arg(1), 1u);
  EXPECT_EQ(R32(kRec + mr::kOpen), 0u);
  EXPECT_EQ(R32(kRec + mr::kMovie), 0u);
  sys::object_call_hook(&c, kRec);
  EXPECT_EQ(close.count(), 1u) << "a second close finds no movie";
  // A caller that cleared the open word itself still has the movie closed.
  ASSERT_EQ(open("clip.avi", 3), 1);
  put_u32(kRec + mr::kOpen, 0);
  sys::object_call_hook(&c, kRec);
  EXPECT_EQ(close.count(), 2u);
}

// Through the resource opener, with the loader table naming the clip loader for ".avi": an
// opened clip gets its name, a clip the movie layer does not know is closed again by the
// opener's hook call without a second close of the destroyed object.
TEST_F(ClipLoaderTest, TheOpenerReachesTheLoaderThroughTheTable) {
  for (uint32_t b = 0; b < 256; ++b)
    put_u8(crt::kCaseTable + b, uint8_t(b >= 'A' && b <= 'Z' ? b + 32 : b));
  constexpr uint32_t kExt = 0x80302000u, kEnd = 0x80302010u;
  put_str(kExt, ".avi");
  put_str(kEnd, "END");
  put_str(sys::kLoaderTableEnd, "END");
  put_words(sys::kResourceLoaderTable, {kExt, 0, sys::clip_open.addr, kEnd, 0, 0});
  put_str(kName, "dir\\Clip.AVI");
  EXPECT_EQ(sys::build_resource_path(&c, kName, kRec, 2u), 1);
  EXPECT_EQ(get_str(kRec + mr::kName), "dir\\Clip.AVI");
  EXPECT_EQ(started_name(), "dir/Clip.AVI");
  EXPECT_EQ(R32(kRec + mr::kMovie), kMovie);
  known = 0;
  put_str(kName, "other.avi");
  EXPECT_EQ(sys::build_resource_path(&c, kName, kRec, 3u), 0);
  EXPECT_EQ(close.count(), 1u);
  EXPECT_EQ(R32(kRec + mr::kOpen), 0u);
}
// A streamed clip (kind 4) with the movie layer and the video kit at work: the backslash path
// names the disc file through the stream name format, the kit opens it at once, and the record
// takes the movie's own size, length and rate; the close hook closes the kit's stream and frees
// the object.
class ClipStreamTest : public MovieTest {
 protected:
  Fake register_{sys::heap_table_register};
  Fake assert_{video::assert_fail};
  Fake alloc_{video::movie_alloc, [this](Ctx* k) {
                const uint32_t block = heap.allocate(k->r[3], 4);
                mem_fill(block, 0, k->r[3]);  // mem_alloc's blocks are zero-filled
                k->r[3] = block;
              }};
};

TEST_F(ClipStreamTest, AStreamedClipTakesTheMoviesProperties) {
  MovieSpec spec;
  spec.width = 48;
  spec.height = 32;
  spec.frames = 9;
  spec.rate_num = 25;
  spec.rate_den = 2;
  disc_file("clips/stream.nut", make_movie(spec));
  for (uint32_t b = 0; b < 256; ++b)
    put_u8(crt::kCaseTable + b, uint8_t(b >= 'A' && b <= 'Z' ? b + 32 : b));
  put_str(video::kMovieStreamNameFormat, "clips%s");
  put_u32(video::kMovieInfoTable + video::movie_info::kName, 0);  // no info entries
  put_str(kName, "movies\\stream.nut");
  mem_fill(kRec, 0x5A, mr::kSize);
  ASSERT_EQ(sys::clip_open(&c, kName, kRec, 4u), 1);
  const uint32_t movie = R32(kRec + mr::kMovie);
  ASSERT_NE(movie, 0u);
  EXPECT_EQ(get_str(movie + mo::kName), "clips/stream.nut");
  EXPECT_EQ(R32(movie + mo::kState), mo::kStateOpen);
  const uint32_t handle = R32(movie + mo::kKitHandle);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(R32(kRec + mr::kFrameCount), 9u);
  EXPECT_EQ(R16(kRec + mr::kWidth), 48u);
  EXPECT_EQ(R16(kRec + mr::kHeight), 32u);
  EXPECT_EQ(R32(kRec + mr::kFrameRate), f32_bits(12.5f));
  EXPECT_EQ(R32(kRec + mr::kFrameTime), f32_bits(0.08f));
  EXPECT_EQ(R32(kRec + mr::kOpen), 1u);
  sys::object_call_hook(&c, kRec);
  EXPECT_EQ(video_kit_open_handles(), std::vector<uint32_t>{});
  EXPECT_FALSE(heap.live(movie)) << "the object is freed";
  EXPECT_EQ(R32(kRec + mr::kMovie), 0u);
  // A clip the kit cannot open has no properties to take: not opened, its object destroyed.
  Fake probe(sys::file_load_discard);
  put_str(kName, "movies\\missing.nut");
  EXPECT_EQ(sys::clip_open(&c, kName, kRec, 5u), 0);
  EXPECT_EQ(probe.count(), 1u) << "the second try after the drive's probe read";
  EXPECT_EQ(R32(kRec + mr::kMovie), 0u);
  size_t objects = 0;
  for (const GuestHeap::Block& b : heap.allocs) {
    if (b.size != mo::kSize) continue;
    ++objects;
    EXPECT_FALSE(heap.live(b.addr)) << "every movie object is freed";
  }
  EXPECT_EQ(objects, 2u);
}
}  // namespace
