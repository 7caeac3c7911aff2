/*
 * Runs the video kit end to end on small movies that the tests make themselves. A test opens a
 * movie from guest memory or by its disc name, lays out a frame buffer description at kDesc,
 * registers it for the handle, then goes to frames and decodes them. Results are read back from
 * the handle record, the description and the planes. Frames count from 1, and a decode succeeds
 * only while buffers are registered. Failures show in the return value, the read-error word, the
 * error text and the log.
 */
#include "sdk/video_kit/video_kit.h"

#include <functional>

#include "tests/sdk/video_kit/kit_fixture.h"
#include "tests/support/log_capture.h"

namespace {
namespace kh = video_kit::handle;
namespace fb = video_kit::frame_buffers;

class VideoKitTest : public KitTest {};

// Each case takes one handle through its whole life. FFV1 and FFVHuff are lossless, so the planes
// can be compared for equality instead of within a tolerance.
TEST_F(VideoKitTest, DecodesEveryFrameBitForBitIntoTheRegisteredPlanes) {
  struct Case {
    const char* what;
    MovieSpec spec;
    bool alpha;
  };
  std::vector<Case> cases;
  cases.push_back({"ffv1 4:2:0 in nut", MovieSpec{}, false});
  {
    MovieSpec s;
    s.container = "matroska";
    s.pix_fmt = AV_PIX_FMT_YUVA420P;
    s.width = 40;
    s.height = 24;
    cases.push_back({"ffv1 with alpha in matroska", s, true});
  }
  {
    MovieSpec s;
    s.codec = "ffvhuff";
    s.container = "avi";
    s.width = 34;
    s.height = 18;
    s.rate_num = 30000;
    s.rate_den = 1001;
    cases.push_back({"ffvhuff in avi", s, false});
  }
  {
    MovieSpec s;
    // Odd sizes make the chroma planes round up: 33 x 17 luma needs (33 + 1) / 2 = 17 by (17 + 1)
    // / 2 = 9 chroma samples.
    s.width = 33;
    s.height = 17;
    cases.push_back({"ffv1 odd size", s, false});
  }
  {
    MovieSpec s;
    // The source has chroma at full size, yet the checks below expect half-size chroma planes here
    // too, so the kit has to convert the picture.
    s.pix_fmt = AV_PIX_FMT_YUV444P;
    cases.push_back({"ffv1 4:4:4, converted", s, false});
  }
  {
    MovieSpec s;
    s.codec = "ffvhuff";
    s.pix_fmt = AV_PIX_FMT_GBRP;
    s.width = 24;
    s.height = 8;
    cases.push_back({"ffvhuff planar RGB, converted", s, false});
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<uint8_t> file = make_movie(k.spec);
    uint32_t h = open_memory(file);
    ASSERT_NE(h, 0u) << video_kit_last_error_text();
    EXPECT_EQ(R32(h + kh::kWidth), uint32_t(k.spec.width));
    EXPECT_EQ(R32(h + kh::kHeight), uint32_t(k.spec.height));
    EXPECT_EQ(R32(h + kh::kFrameCount), uint32_t(k.spec.frames));
    // Cross multiplication lets the kit store the rate in other terms: 60000/2002 would pass for
    // 30000/1001. The products are 64 bits wide because two 32-bit words can overflow 32.
    EXPECT_EQ(uint64_t(R32(h + kh::kRateNumerator)) * uint32_t(k.spec.rate_den),
              uint64_t(R32(h + kh::kRateDivisor)) * uint32_t(k.spec.rate_num));
    EXPECT_EQ(R32(h + kh::kReadError), 0u);
    EXPECT_EQ(R32(h + kh::kHasAlpha), k.alpha ? 1u : 0u);

    lay_out_buffers(h, kDesc);
    EXPECT_EQ(R32(kDesc + fb::kSetCount), 2u);
    EXPECT_EQ(R32(kDesc + fb::kChromaWidth), uint32_t(k.spec.width + 1) / 2);
    EXPECT_EQ(R32(kDesc + fb::kChromaHeight), uint32_t(k.spec.height + 1) / 2);
    EXPECT_EQ(R32(kDesc + fb::kCurrent), 0u);
    for (uint32_t s = 0; s < 2; ++s) {
      EXPECT_EQ(R32(kDesc + fb::plane(s, fb::kLuma)), 1u);
      EXPECT_EQ(R32(kDesc + fb::plane(s, fb::kRedDiff)), 1u);
      EXPECT_EQ(R32(kDesc + fb::plane(s, fb::kBlueDiff)), 1u);
      EXPECT_EQ(R32(kDesc + fb::plane(s, fb::kAlpha)), k.alpha ? 1u : 0u);
    }
    // The shown-set word stays 0 until the registration sets it to the address of set 0, which is
    // kDesc itself.
    EXPECT_EQ(R32(h + kh::kShownSet), 0u);
    ASSERT_EQ(hle_video_kit_register_frame_buffers(h, kDesc), 1u);
    EXPECT_EQ(R32(h + kh::kShownSet), kDesc);
    for (int f = 1; f <= k.spec.frames; ++f) {
      ASSERT_EQ(hle_video_kit_goto_frame(h, f, 0), 1u);
      ASSERT_EQ(hle_video_kit_decode_frame(h), 1u) << video_kit_last_error_text();
      uint32_t set = uint32_t(f) % 2;  // sets alternate, starting after the current set 0
      EXPECT_EQ(R32(kDesc + fb::kCurrent), set);
      // The shown set is a guest address, kCurrent an index: after frame 1 they are kDesc +
      // kSetSize and 1, after frame 2 kDesc and 0.
      EXPECT_EQ(R32(h + kh::kShownSet), kDesc + fb::kSetSize * set);
      EXPECT_EQ(R32(h + kh::kFrame), uint32_t(f));
      EXPECT_TRUE(planes_of_set(kDesc, set) == movie_expected_planes(k.spec, f)) << "frame " << f;
    }
    EXPECT_TRUE(padding_intact(kDesc));
    hle_video_kit_close(h);
  }
}

// Frames asked for out of order come out as the libraries' own decode from the start gives them:
// the kit seeks to the key frame before each and decodes forward.
TEST_F(VideoKitTest, GoesToAnyFrameFromTheKeyFrameBeforeIt) {
  struct Case {
    const char* what;
    MovieSpec spec;
  };
  std::vector<Case> cases;
  {
    MovieSpec s;
    s.frames = 12;
    // Frames 1, 6 and 11 are key frames here. Frame 7 needs only 6 decoded before it, while frame
    // 5 means going back to 1 and decoding five frames.
    s.gop = 5;
    cases.push_back({"ffv1, a key frame every 5", s});
  }
  {
    MovieSpec s;
    s.codec = "mpeg4";
    s.frames = 14;
    s.gop = 4;
    s.b_frames = 2;
    s.width = 48;
    s.height = 32;
    cases.push_back({"mpeg4 with frames shown out of decoding order", s});
  }
  {
    MovieSpec s;
    s.codec = "mpeg4";
    s.container = "avi";
    s.frames = 10;
    s.gop = 3;
    s.width = 32;
    s.height = 32;
    cases.push_back({"mpeg4 in avi", s});
  }
  // Mixes jumps both ways, the same frame twice (1, 1) and a step to the next frame (13, 14).
  // Numbers beyond a movie's length are skipped below, so the 10-frame movie leaves out 12, 13 and
  // 14.
  const std::vector<int> order = {7, 3, 12, 1, 1, 6, 5, 2, 13, 14, 9, 8, 4};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<uint8_t> file = make_movie(k.spec);
    // The reference is the libraries' own decode because mpeg4 is lossy: its frames differ from
    // the planes the movie was made from.
    std::vector<MoviePlanes> ref = movie_reference_decode(file);
    ASSERT_EQ(ref.size(), size_t(k.spec.frames));
    uint32_t h = open_memory(file);
    ASSERT_NE(h, 0u) << video_kit_last_error_text();
    EXPECT_EQ(R32(h + kh::kFrameCount), uint32_t(k.spec.frames));
    lay_out_buffers(h, kDesc);
    ASSERT_EQ(hle_video_kit_register_frame_buffers(h, kDesc), 1u);
    for (int f : order) {
      if (f > k.spec.frames) continue;
      SCOPED_TRACE(f);
      ASSERT_EQ(hle_video_kit_goto_frame(h, f, 0), 1u);
      ASSERT_EQ(hle_video_kit_decode_frame(h), 1u) << video_kit_last_error_text();
      EXPECT_EQ(R32(h + kh::kFrame), uint32_t(f));
      EXPECT_TRUE(planes_of_set(kDesc, R32(kDesc + fb::kCurrent)) == ref[size_t(f) - 1]);
    }
  }
}

// One handle goes through all the steps, so each result depends on those before it. A decode
// without a goto takes the frame after the last one decoded.
TEST_F(VideoKitTest, FrameNumbersAreClampedAndDecodesWithoutAGotoGoOnInOrder) {
  MovieSpec spec;
  spec.frames = 4;
  spec.gop = 2;
  uint32_t h = open_memory(make_movie(spec));
  ASSERT_NE(h, 0u);
  lay_out_buffers(h, kDesc);
  ASSERT_EQ(hle_video_kit_register_frame_buffers(h, kDesc), 1u);
  // Traced for 4 frames: 0 gives frame 1, two plain decodes give 2 and 3, -5 gives 1 and 99 gives
  // 4. The next plain decode finds no frame 5 and fails with the frame word still 4. Going to 3
  // recovers, and the lowest 32-bit value clamps to 1.
  struct Step {
    int goto_frame;  // 0x7FFFFFFF: no goto before the decode
    uint32_t decode_result, frame;
  } steps[] = {{0, 1, 1},  {0x7FFFFFFF, 1, 2}, {0x7FFFFFFF, 1, 3},
               {-5, 1, 1}, {99, 1, 4},         {0x7FFFFFFF, 0, 4},
               {3, 1, 3},  {0x7FFFFFFF, 1, 4}, {INT32_MIN, 1, 1}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.goto_frame);
    if (st.goto_frame != 0x7FFFFFFF) {
      ASSERT_EQ(hle_video_kit_goto_frame(h, st.goto_frame, 0), 1u);
    }
    ASSERT_EQ(hle_video_kit_decode_frame(h), st.decode_result);
    // Past the last frame the decode fails as a read past the end does.
    EXPECT_EQ(R32(h + kh::kReadError), st.decode_result ? 0u : 1u);
    EXPECT_EQ(R32(h + kh::kFrame), st.frame);
    if (st.decode_result) {
      EXPECT_TRUE(planes_of_set(kDesc, R32(kDesc + fb::kCurrent)) ==
                  movie_expected_planes(spec, int(st.frame)));
    }
  }
}

TEST_F(VideoKitTest, OpensByNameInsideTheDiscTreeOnly) {
  MovieSpec spec;
  spec.frames = 3;
  std::vector<uint8_t> file = make_movie(spec);
  disc_file("movies/Intro.nut", file);
  // This movie really exists, next to the files folder that stands for the disc. Refusing
  // ../outside/x.nut thus shows that a name cannot climb out of the tree, not merely that a file
  // is absent.
  std::filesystem::create_directories(folder_ / "outside");
  std::ofstream(folder_ / "outside" / "x.nut", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  struct Case {
    const char* name;
    bool opens;
    const char* error;
  } cases[] = {
      {"movies/Intro.nut", true, ""},
      {"MOVIES/intro.NUT", true, ""},  // the disc's names match without regard to case
      {"/movies/Intro.nut", true, ""},
      {"movies\\Intro.nut", true, ""},
      {"movies/none.nut", false, "movies/none.nut: no such movie file"},
      {"../outside/x.nut", false, "../outside/x.nut: no such movie file"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    uint32_t h = open_name(k.name);
    EXPECT_EQ(h != 0, k.opens);
    if (k.opens) {
      EXPECT_EQ(R32(h + kh::kFrameCount), 3u);
      lay_out_buffers(h, kDesc);
      ASSERT_EQ(hle_video_kit_register_frame_buffers(h, kDesc), 1u);
      ASSERT_EQ(hle_video_kit_goto_frame(h, 2, 0), 1u);
      ASSERT_EQ(hle_video_kit_decode_frame(h), 1u);
      // Frame 2 is in set 1 here, but in set 0 in the first test: the set depends on the decodes
      // made since the registration, not on the frame number.
      EXPECT_TRUE(planes_of_set(kDesc, 1) == movie_expected_planes(spec, 2));
      hle_video_kit_close(h);
    } else {
      EXPECT_EQ(video_kit_last_error_text(), k.error);
      EXPECT_EQ(get_str(hle_video_kit_last_error(&c)), k.error);
    }
  }
}

TEST_F(VideoKitTest, AFileThatIsNoMovieFailsTheOpenWithATextAndLeavesNothingOpen) {
  MovieSpec spec;
  std::vector<uint8_t> good = make_movie(spec);
  std::vector<uint8_t> garbage(4096);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 131 + 7);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"garbage", garbage},
      {"the header only", std::vector<uint8_t>(good.begin(), good.begin() + 24)},
      {"zeros", std::vector<uint8_t>(2048, 0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(open_memory(k.bytes), 0u);
    // No name is passed for these files, so the guest address in hex stands in for it. The reason
    // after the prefix differs by case and is not compared.
    EXPECT_NE(video_kit_last_error_text().find("movie at 90100000: "), std::string::npos)
        << video_kit_last_error_text();
    uint32_t text = hle_video_kit_last_error(&c);
    ASSERT_NE(text, 0u);
    EXPECT_EQ(get_str(text), video_kit_last_error_text());
    EXPECT_TRUE(video_kit_open_handles().empty());
  }
  // A file in memory is never read past its size, nor opened outside guest memory.
  put_bytes(0x90100000u, good);
  EXPECT_EQ(hle_video_kit_open(&c, 0x90100000u, video_kit::kOpenFromMemory, 0), 0u);
  // The start lies inside MEM2, but 64 bytes from 16 before its end would run 48 bytes past it:
  // the whole range has to fit.
  EXPECT_EQ(hle_video_kit_open(&c, kMem2Base + kMem2Size - 16, video_kit::kOpenFromMemory, 64), 0u);
  EXPECT_EQ(hle_video_kit_open(&c, 0x70000000u, video_kit::kOpenFromMemory, 64), 0u);
  // The complete movie is in memory, yet a size of 40 fails the open: the size passed counts, not
  // the bytes that follow.
  uint32_t cut = hle_video_kit_open(&c, 0x90100000u, video_kit::kOpenFromMemory, 40);
  EXPECT_EQ(cut, 0u);
}

// A failed open is logged once, under the file's name (the disc name the game gives for a file in
// memory, or the stream's), with the reason; the error text says the same.
TEST_F(VideoKitTest, AFailedOpenIsLoggedOnceUnderTheFilesName) {
  std::vector<uint8_t> garbage(4096);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 131 + 7);
  disc_file("empty.avi", {});
  disc_file("huge.avi", {});
  // 3 << 30 is 3221225472, above the largest signed 32-bit value, 2147483647. Only the length is
  // set; no data is written.
  std::filesystem::resize_file(folder_ / "files" / "huge.avi", std::uintmax_t(3) << 30);  // sparse
  put_bytes(0x90100000u, garbage);
  // The first and last cases fail at the same address for the same reason and differ only in the
  // name, yet each must get its own log line.
  struct Case {
    const char* what;
    std::function<uint32_t()> open;
    std::string error;
  } cases[] = {
      {"an empty file in memory",
       [&] { return hle_video_kit_open(&c, 0x90100000u, video_kit::kOpenFromMemory, 0, "a.avi"); },
       "a.avi: the file is empty"},
      {"an empty stream", [&] { return open_name("empty.avi"); }, "empty.avi: the file is empty"},
      {"a stream the drive would not open", [&] { return open_name("huge.avi"); },
       "huge.avi: 3221225472 bytes, more than the drive reads (2147483647)"},
      {"no movie in memory",
       [&] {
         return hle_video_kit_open(&c, 0x90100000u, video_kit::kOpenFromMemory, 4096, "b.avi");
       },
       "b.avi: not a movie file the libraries can read (Invalid data found when processing "
       "input)"},
      {"a file in memory without a name",
       [&] { return hle_video_kit_open(&c, 0x90100000u, video_kit::kOpenFromMemory, 0); },
       "movie at 90100000: the file is empty"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new capture for each case lets the exact comparison below count lines as well: a second
    // line from the second open would break it.
    LogCapture log;
    EXPECT_EQ(k.open(), 0u);
    EXPECT_EQ(k.open(), 0u);  // the movie layer opens a stream again after a failure
    EXPECT_EQ(video_kit_last_error_text(), k.error);
    EXPECT_EQ(log.text(), "[video_kit] " + k.error + "\n");
  }
}

// A file cut short opens with the frames it holds, logged once with the number its header
// describes; FFmpeg's complaints about the cut data name the movie too (not the decoder's host
// address).
TEST_F(VideoKitTest, AMovieCutShortOpensWithWhatItHoldsAndIsLogged) {
  MovieSpec spec;
  spec.codec = "mpeg4";
  spec.container = "avi";
  spec.width = 64;
  spec.height = 48;
  spec.frames = 30;
  spec.gop = 10;
  const std::vector<uint8_t> whole = make_movie(spec);
  disc_file("whole.avi", whole);
  disc_file("cut.avi", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
  {
    LogCapture log;
    const uint32_t h = open_name("whole.avi");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(R32(h + kh::kFrameCount), 30u);
    EXPECT_EQ(log.text(), "") << "a whole file holds every frame";
    hle_video_kit_close(h);
  }
  LogCapture log;
  const uint32_t h = open_name("cut.avi");
  ASSERT_NE(h, 0u);
  const uint32_t frames = R32(h + kh::kFrameCount);
  EXPECT_LT(frames, 30u);
  lay_out_buffers(h, kDesc);
  ASSERT_EQ(hle_video_kit_register_frame_buffers(h, kDesc), 1u);
  // Without a goto the decodes run on from frame 1. Their results are not checked, since the frame
  // at the cut may be damaged; what matters here is what they log.
  for (uint32_t f = 1; f <= frames; ++f) hle_video_kit_decode_frame(h);
  hle_video_kit_close(h);
  EXPECT_NE(open_name("cut.avi"), 0u);  // opened again: nothing new is logged
  const std::string text = log.text();
  const std::string first = "[video_kit] cut.avi: the file holds " + std::to_string(frames) +
                            " of the 30 frames its header describes: the movie ends early\n";
  EXPECT_EQ(text.substr(0, first.size()), first) << text;
  // Searching from position 1 passes over the copy at the start of the text, so a hit would be a
  // second one.
  EXPECT_EQ(text.find(first, 1), std::string::npos) << "once\n" << text;
  const std::string named = "[video_kit] cut.avi: ";
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
    EXPECT_EQ(text.compare(at, named.size(), named), 0) << text.substr(at);
  EXPECT_EQ(text.find(" @ 0x"), std::string::npos) << text;
}

// Damaged copies of a movie: every open either fails with a text or gives a handle whose
// decodes either deliver frames or fail with the read-error word set; nothing is left open.
TEST_F(VideoKitTest, DamagedMoviesFailCleanly) {
  MovieSpec spec;
  spec.frames = 6;
  spec.gop = 3;
  // FFV1 level 3 with slicecrc stores a checksum for each slice, which lets the decoder notice
  // flipped bytes instead of delivering a wrong picture.
  spec.options = {{"level", "3"}, {"slicecrc", "1"}};
  std::vector<uint8_t> good = make_movie(spec);
  std::vector<std::vector<uint8_t>> damaged;
  for (size_t cut : {good.size() / 2, good.size() - 40, good.size() * 3 / 4})
    damaged.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(cut));
  // Damages up to 8 bytes at points a ninth of the file apart, starting at a fifth: a 900-byte
  // file would give copies hit at 180, 280 and so on to 880. The inner bound stops at the end of
  // the file when a point lies close to it.
  for (size_t at = good.size() / 5; at < good.size(); at += good.size() / 9) {
    std::vector<uint8_t> v = good;
    for (size_t i = 0; i < 8 && at + i < v.size(); ++i) v[at + i] ^= 0x5A;
    damaged.push_back(v);
  }
  int read_errors = 0, refused = 0;
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    uint32_t h = open_memory(damaged[i]);
    if (h == 0) {
      EXPECT_FALSE(video_kit_last_error_text().empty());
      ++refused;
      continue;
    }
    lay_out_buffers(h, kDesc);
    ASSERT_EQ(hle_video_kit_register_frame_buffers(h, kDesc), 1u);
    // The loop goes on after a failed frame, because one failure must not spoil the handle: the
    // next good decode has to show the read-error word back at 0.
    for (uint32_t f = 1; f <= R32(h + kh::kFrameCount); ++f) {
      hle_video_kit_goto_frame(h, int32_t(f), 0);
      if (hle_video_kit_decode_frame(h) == 0) {
        EXPECT_EQ(R32(h + kh::kReadError), 1u);
        EXPECT_FALSE(video_kit_last_error_text().empty());
        ++read_errors;
      } else {
        EXPECT_EQ(R32(h + kh::kReadError), 0u);
      }
    }
    EXPECT_TRUE(padding_intact(kDesc));
    hle_video_kit_close(h);
  }
  // Without a single failed decode the test would say nothing about read errors. The number of
  // refused opens is not checked, as it depends on the libraries.
  EXPECT_GT(read_errors, 0);
  EXPECT_TRUE(video_kit_open_handles().empty());
  (void)refused;
}

// Each case changes one word of a good description on the same open handle. The layout is written
// anew every time, so a change does not carry over to the next case.
TEST_F(VideoKitTest, FrameBuffersThatDoNotHoldThePlanesAreRefused) {
  MovieSpec spec;  // 32 x 16, chroma 16 x 8
  uint32_t h = open_memory(make_movie(spec));
  ASSERT_NE(h, 0u);
  // The limits follow from the 32 x 16 movie: a luma pitch of 32 passes and 31 fails, and a chroma
  // pitch of 15 is one short. A buffer 100 bytes before the end of MEM2 fails because 16 rows of
  // 32 bytes need at least 512.
  struct Case {
    const char* what;
    uint32_t offset, value;  // the word changed in a good description
    uint32_t result;
  } cases[] = {
      {"as laid out", fb::kSetCount, 2, 1},
      {"one set", fb::kSetCount, 1, 1},
      {"no sets", fb::kSetCount, 0, 0},
      {"three sets", fb::kSetCount, 3, 0},
      {"luma pitch below the width", fb::plane(0, fb::kLuma) + fb::kPitch, 31, 0},
      {"chroma pitch below the width", fb::plane(1, fb::kBlueDiff) + fb::kPitch, 15, 0},
      {"luma pitch equal to the width", fb::plane(0, fb::kLuma) + fb::kPitch, 32, 1},
      {"buffer outside guest memory", fb::plane(1, fb::kRedDiff) + fb::kBuffer, 0x70000000, 0},
      {"buffer in the hardware registers", fb::plane(0, fb::kLuma) + fb::kBuffer, 0xCC000000, 0},
      {"buffer running off MEM2", fb::plane(0, fb::kLuma) + fb::kBuffer,
       kMem2Base + kMem2Size - 100, 0},
      {"a plane marked absent needs no buffer", fb::plane(0, fb::kRedDiff) + fb::kPresent, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    lay_out_buffers(h, kDesc);
    // The table changes one word only, so the bad address is set here. The registration still
    // succeeds: the address does not matter once the plane is marked absent.
    if (std::string(k.what) == "a plane marked absent needs no buffer")
      put_u32(kDesc + fb::plane(0, fb::kRedDiff) + fb::kBuffer, 0x70000000);
    put_u32(kDesc + k.offset, k.value);
    // A refused registration also drops the one before it: after "one set" is accepted, "no sets"
    // is refused and the decode below fails instead of using the earlier buffers.
    EXPECT_EQ(hle_video_kit_register_frame_buffers(h, kDesc), k.result);
    EXPECT_EQ(hle_video_kit_goto_frame(h, 1, 0), 1u);
    // Nothing registered: the decode fails without calling it a read error.
    EXPECT_EQ(hle_video_kit_decode_frame(h), k.result);
    EXPECT_EQ(R32(h + kh::kReadError), 0u);
    EXPECT_TRUE(padding_intact(kDesc));
  }
  // The description itself must lie in guest memory, and the handle must be open.
  EXPECT_EQ(hle_video_kit_register_frame_buffers(h, 0x70000000u), 0u);
  EXPECT_EQ(hle_video_kit_get_frame_buffers_info(h, 0x70000000u), 0u);
  // The marker shows that an unknown handle gets nothing written into the description.
  put_u32(kDesc, 0x12345678);
  EXPECT_EQ(hle_video_kit_get_frame_buffers_info(0x80100000u, kDesc), 0u);
  EXPECT_EQ(R32(kDesc), 0x12345678u);
  EXPECT_EQ(hle_video_kit_register_frame_buffers(0, kDesc), 0u);
  EXPECT_EQ(hle_video_kit_goto_frame(0, 1, 0), 0u);
  EXPECT_EQ(hle_video_kit_decode_frame(0), 0u);
}

// The kit's handle records come from blocks it takes through the memory callbacks once and
// reuses: a thousand opens and closes take one block and leave nothing open (the sanitizer
// build checks the host side for leaks).
TEST_F(VideoKitTest, AThousandOpensAndClosesTakeOneBlock) {
  MovieSpec spec;
  spec.frames = 2;
  std::vector<uint8_t> file = make_movie(spec);
  put_bytes(0x90100000u, file);
  for (int i = 0; i < 1000; ++i) {
    uint32_t h = hle_video_kit_open(&c, 0x90100000u, video_kit::kOpenFromMemory | 0x100400u,
                                    uint32_t(file.size()));
    ASSERT_NE(h, 0u) << i;
    // Ten of the thousand handles (0, 100, up to 900) also decode a frame, so closing is tried on
    // used handles as well as fresh ones.
    if (i % 100 == 0) {
      lay_out_buffers(h, kDesc);
      ASSERT_EQ(hle_video_kit_register_frame_buffers(h, kDesc), 1u);
      ASSERT_EQ(hle_video_kit_decode_frame(h), 1u);
    }
    hle_video_kit_close(h);
  }
  EXPECT_EQ(kit_alloc.count(), 1u);
  EXPECT_EQ(kit_alloc.call(0).arg(0), video_kit::kBlockSize);
  EXPECT_EQ(video_kit_blocks().size(), 1u);
  EXPECT_TRUE(video_kit_open_handles().empty());
  // The closed list is a history with one entry per close, so it reaches 1000 even when a record's
  // address comes up again.
  EXPECT_EQ(video_kit_closed_handles().size(), 1000u);
}

TEST_F(VideoKitTest, HandleRecordsFillABlockBeforeTheNextIsTaken) {
  MovieSpec spec;
  spec.frames = 1;
  std::vector<uint8_t> file = make_movie(spec);
  put_bytes(0x90100000u, file);
  std::vector<uint32_t> handles;
  // The inclusive bound opens one handle more than a block holds, which forces the second
  // allocation.
  for (uint32_t i = 0; i <= video_kit::kHandlesPerBlock; ++i)
    handles.push_back(
        hle_video_kit_open(&c, 0x90100000u, video_kit::kOpenFromMemory, uint32_t(file.size())));
  ASSERT_EQ(kit_alloc.count(), 2u);
  uint32_t block = video_kit_blocks()[0];
  // A handle is the guest address of its record. A block begins with room for the error text and
  // the records follow without gaps, so record 2 is at block + kErrorTextSize + 2 * kSize.
  for (uint32_t i = 0; i < video_kit::kHandlesPerBlock; ++i)
    EXPECT_EQ(handles[i], block + video_kit::kErrorTextSize + i * kh::kSize);
  EXPECT_EQ(handles.back(), video_kit_blocks()[1] + video_kit::kErrorTextSize);
  // A closed record is reused first; its words are cleared on close.
  hle_video_kit_close(handles[5]);
  EXPECT_EQ(R32(handles[5] + kh::kWidth), 0u);
  EXPECT_EQ(hle_video_kit_open(&c, 0x90100000u, video_kit::kOpenFromMemory, uint32_t(file.size())),
            handles[5]);
  // 0 and handles the kit never gave out are ignored (and recorded).
  hle_video_kit_close(0);
  hle_video_kit_close(0x80100000u);
  // Closing 0 leaves no entry, while the unknown 0x80100000 leaves one.
  EXPECT_EQ(video_kit_closed_handles(), (std::vector<uint32_t>{handles[5], 0x80100000u}));
  EXPECT_EQ(video_kit_open_handles().size(), video_kit::kHandlesPerBlock + 1);
}

TEST_F(VideoKitTest, WithoutMemoryTheOpenFailsAndTheErrorHasNoGuestText) {
  MovieSpec spec;
  std::vector<uint8_t> file = make_movie(spec);
  struct Case {
    const char* what;
    uint32_t alloc;
    bool heap_fails;
    const char* error;
  } cases[] = {
      {"no callbacks", 0, false, "movie at 90100000: no memory callbacks set"},
      {"the callback has no memory", kKitAlloc, true,
       "movie at 90100000: no memory for the kit's records (6272 bytes)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    video_kit_reset();
    hle_video_kit_set_memory_callbacks(k.alloc, kKitFree);
    heap.fail = k.heap_fails;
    EXPECT_EQ(open_memory(file), 0u);
    EXPECT_EQ(video_kit_last_error_text(), k.error);
    // The guest copy of the text lives at the start of the first block, so without a block there
    // is no address to return. The host text is available all the same.
    EXPECT_EQ(hle_video_kit_last_error(&c), 0u);
    EXPECT_TRUE(video_kit_open_handles().empty());
  }
  // Once there is memory the text is in guest memory.
  heap.fail = false;
  EXPECT_NE(open_memory(file), 0u);
  uint32_t text = hle_video_kit_last_error(&c);
  EXPECT_EQ(text, video_kit_blocks()[0]);
  EXPECT_EQ(get_str(text), video_kit_last_error_text());
}

// A streamed movie whose file stops delivering (cut short after the open): reads past the cut
// fail with the read-error word set, seeks that cannot reopen it leave it unreadable, and
// nothing crashes; a later open of the whole file works again.
TEST_F(VideoKitTest, AStreamWhoseFileIsCutGivesReadErrors) {
  MovieSpec spec;
  spec.width = 160;
  spec.height = 120;
  spec.frames = 8;
  spec.gop = 4;
  std::vector<uint8_t> whole = make_movie(spec);
  disc_file("m.nut", whole);
  uint32_t h = open_name("m.nut");
  ASSERT_NE(h, 0u);
  lay_out_buffers(h, kDesc);
  ASSERT_EQ(hle_video_kit_register_frame_buffers(h, kDesc), 1u);
  ASSERT_EQ(hle_video_kit_decode_frame(h), 1u);
  disc_file("m.nut", std::vector<uint8_t>(whole.begin(), whole.begin() + 100));
  // Frame 1 is asked for again although it was decoded before the cut: the earlier success does
  // not help once the file is gone.
  for (int f : {8, 7, 1, 2}) {
    SCOPED_TRACE(f);
    hle_video_kit_goto_frame(h, f, 0);
    EXPECT_EQ(hle_video_kit_decode_frame(h), 0u);
    EXPECT_EQ(R32(h + kh::kReadError), 1u);
    EXPECT_FALSE(video_kit_last_error_text().empty());
  }
  EXPECT_TRUE(padding_intact(kDesc));
  hle_video_kit_close(h);
  disc_file("m.nut", whole);
  // The failure belongs to the old handle, not to the name. The new handle needs its own
  // registration, and its first decode goes to set 1 even for frame 8.
  h = open_name("m.nut");
  ASSERT_NE(h, 0u);
  lay_out_buffers(h, kDesc);
  ASSERT_EQ(hle_video_kit_register_frame_buffers(h, kDesc), 1u);
  ASSERT_EQ(hle_video_kit_goto_frame(h, 8, 0), 1u);
  ASSERT_EQ(hle_video_kit_decode_frame(h), 1u);
  EXPECT_TRUE(planes_of_set(kDesc, 1) == movie_expected_planes(spec, 8));
}
}  // namespace
