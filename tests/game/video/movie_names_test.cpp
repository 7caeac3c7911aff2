/*
 * Checks how a movie object gets its name, source and properties, and how quads hold and drive
 * movies. Starting a movie looks its name up in an info table, chooses between a stream and a read
 * into memory, and stores the resulting name; a stream is also opened, and its kit properties
 * replace the table's. The quad tests use a record that points at a movie object and keeps its own
 * frame number. Tables, objects and records are laid out by hand in guest memory, with sentinel
 * words showing what must stay untouched.
 */
#include "game/video/movie_names.h"

#include <string>
#include <vector>

#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_manager.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

namespace {
namespace mo = video::movie_object;
namespace mx = video::movie_object;
namespace kh = video_kit::handle;
namespace mi = video::movie_info;
namespace mq = video::movie_quad;

constexpr uint32_t kMovie = 0x80500000u, kName = 0x80501000u, kStrings = 0x80502000u;
constexpr uint32_t kHandle = 0x80503000u, kQuad = 0x80504000u, kNewMovie = 0x80505000u;
constexpr uint32_t kSentinel = 0xA5A5A5A5u;

// One row of the info table. `table` turns it into eight words: the address of the name, these six
// numbers and a zero.
struct Entry {
  std::string name;
  uint32_t width, height, frames, rate_num, rate_div, selection;
};

class MovieNamesTest : public GuestTest {
 protected:
  Fake assert_{video::assert_fail};
  // Plays a successful movie_open: state open, a kit handle in the object, result 1. The handle is
  // read at call time, so a test can set kit_handle_ to 0 and get a movie that counts as open but
  // has no stream.
  Fake open_{video::movie_open, [this](Ctx* k) {
               put_u32(k->r[3] + mo::kState, mo::kStateOpen);
               put_u32(k->r[3] + mo::kKitHandle, kit_handle_);
               k->r[3] = 1;
             }};
  Fake print_{sys::debug_print};
  uint32_t kit_handle_ = kHandle;

  void SetUp() override {
    GuestTest::SetUp();
    prepare();
  }
  // The image data, the info table and a fresh movie object.
  void prepare() {
    // The C runtime's case table (game data): upper-case letters fold to lower case.
    for (uint32_t b = 0; b < 256; ++b)
      put_u8(crt::kCaseTable + b, uint8_t(b >= 'A' && b <= 'Z' ? b + 32 : b));
    // The limit for an entry's selection word when the request is 0: a one-slash name is streamed
    // only if its selection is above 2.
    put_f64(video::kImgStreamSelection, 2.0);
    put_str(video::kMovieStreamNameFormat, "/stream%s");
    put_str(video::kMovieMemorySuffix, ".mem");
    put_str(video::kMovieStreamMessage, "streaming %s");
    put_str(video::kMovieNoInfoFormat, "no info for %s");
    // Neighbouring words for width, height and frame count. They differ from the table's values
    // below, so a test can tell whether the kit or the entry supplied a property.
    put_words(kHandle + kh::kWidth, {512, 384, 900});
    put_u32(kHandle + kh::kRateNumerator, 30000);
    put_u32(kHandle + kh::kRateDivisor, 1001);
    table({{"dir/clip", 640, 480, 300, 60, 1, 1},
           {"intro", 320, 240, 90, 30, 1, 5},
           {"dir/clip", 1, 1, 1, 1, 1, 1},  // never reached: the first match wins
           {"a.b", 16, 16, 2, 1, 1, 0}});
    fresh_movie();
  }

  void table(const std::vector<Entry>& entries) {
    uint32_t s = kStrings, e = video::kMovieInfoTable;
    for (const Entry& x : entries) {
      put_str(s, x.name);
      put_words(e, {s, x.width, x.height, x.frames, x.rate_num, x.rate_div, x.selection, 0});
      s += 64;
      e += mi::kSize;
    }
    // A null name address ends the table; a search without a match stops here.
    put_u32(e + mi::kName, 0);
  }
  uint32_t entry(int i) const { return video::kMovieInfoTable + mi::kSize * uint32_t(i); }
  void fresh_movie() {
    for (uint32_t i = 0; i < mo::kSize; i += 4) put_u32(kMovie + i, 0);
    // Guards the word just behind the object, so a write past its end is noticed.
    put_u32(kMovie + mo::kSize, kSentinel);
  }
  std::string name() { return get_str(kMovie + mo::kName, 200); }
  uint32_t start(const std::string& n, uint32_t request) {
    put_str(kName, n);
    return uint32_t(video::movie_start_by_name(&c, kMovie, kName, uint8_t(request)));
  }
};

// A nonzero request byte streams. With request 0 the selection decides for a one-slash name, but
// not for a name without a slash: "intro" has selection 5 and is still read into memory. A
// streamed one-slash name is rewritten: "/clip.thp" put through "/stream%s" gives
// "/stream/clip.thp". The entry found is still that of "dir/clip", so the lookup has to use the
// name as it was before the rewrite.
TEST_F(MovieNamesTest, StartChoosesTheSourceAndRewritesOneSlashNames) {
  struct Case {
    const char* name;
    uint32_t request;
    uint32_t selection;  // written over the matching entry's (0: keep the table's)
    const char* want_name;
    uint8_t want_source;
    uint32_t want_known;
    int want_entry;  // -1: none
  } cases[] = {
      // One slash and a stream request: rewritten through the format from the last slash.
      {"dir/clip.thp", 1, 0, "/stream/clip.thp", 1, 1, 0},
      // No slash or two slashes: streamed under their own names.
      {"intro.thp", 1, 0, "intro.thp", 1, 1, 1},
      {"a/dir/clip.thp", 1, 0, "a/dir/clip.thp", 1, 1, -1},
      // One slash, request 0: the selection word decides (compared as an unsigned number).
      {"dir/clip.thp", 0, 5, "/stream/clip.thp", 1, 1, 0},
      {"dir/clip.thp", 0, 0xFFFFFFFFu, "/stream/clip.thp", 1, 1, 0},
      {"dir/clip.thp", 0, 2, "dir/clip.thp.mem", 0, 1, 0},  // equal is not above
      {"dir/clip.thp", 0, 0, "dir/clip.thp.mem", 0, 1, 0},
      // No slash, request 0: read into memory whatever the selection says.
      {"intro.thp", 0, 0, "intro.thp.mem", 0, 1, 1},
      // Unknown movies: read into memory with nothing known, or streamed and known.
      {"dir/other.thp", 0, 0, "dir/other.thp.mem", 0, 0, -1},
      {"dir/other.thp", 1, 0, "/stream/other.thp", 1, 1, -1},
      // The request is a byte.
      {"intro.thp", 0x100, 0, "intro.thp.mem", 0, 1, 1},
  };
  for (const Case& k : cases) {
    prepare();
    // With 0 the table's value stays, so the "dir/clip.thp" row with selection 0 runs with the
    // entry's own 1, which is not above 2 either.
    if (k.selection != 0 && k.want_entry >= 0)
      put_u32(entry(k.want_entry) + mi::kSelection, k.selection);
    const size_t opens = open_.count();
    put_str(kName, k.name);
    c.r[3] = kMovie, c.r[4] = kName, c.r[5] = k.request;
    // Registers are loaded by hand because `start` narrows the request to a byte before the call.
    // Here 0x100 has to arrive whole, so that the routine itself must reduce it to 0.
    video::movie_start_by_name.tail(&c);
    const uint32_t known = c.r[3];
    SCOPED_TRACE(std::string(k.name) + " request " + std::to_string(k.request));
    EXPECT_EQ(known, k.want_known);
    EXPECT_EQ(name(), k.want_name);
    EXPECT_EQ(R8(kMovie + mo::kSource), k.want_source);
    EXPECT_EQ(R32(kMovie + mx::kInfo), k.want_entry >= 0 ? entry(k.want_entry) : 0u);
    EXPECT_EQ(open_.count() - opens, k.want_source == 1 ? 1u : 0u);
    if (k.want_source == 1) {
      // The kit's properties replace the entry's.
      EXPECT_EQ(R32(kMovie + mo::kWidth), 512u);
      EXPECT_EQ(R32(kMovie + mo::kHeight), 384u);
      EXPECT_EQ(R32(kMovie + mo::kFrameCount), 900u);
      EXPECT_EQ(R32(kMovie + mx::kRateNumerator), 30000u);
      EXPECT_EQ(R32(kMovie + mx::kRateDivisor), 1001u);
      ASSERT_GE(print_.count(), 1u);
      EXPECT_EQ(print_.calls().back().arg(0), video::kMovieStreamMessage);
      EXPECT_EQ(print_.calls().back().arg(1), kMovie + mo::kName);
    } else if (k.want_entry >= 0) {
      EXPECT_EQ(R32(kMovie + mo::kWidth), R32(entry(k.want_entry) + mi::kWidth));
      EXPECT_EQ(R32(kMovie + mo::kFrameCount), R32(entry(k.want_entry) + mi::kFrameCount));
    } else {
      EXPECT_EQ(R32(kMovie + mo::kFrameCount), 0u) << "a new object keeps its zeros";
    }
    EXPECT_EQ(R32(kMovie + mo::kSize), kSentinel);
    EXPECT_EQ(c.r[1], kTestStackTop);
  }
}

// An open state does not prove there is a stream. With handle 0 no kit properties are copied, so
// the entry's 320 and 90 stay and the answer is 1. With no entry either, the answer is 0.
TEST_F(MovieNamesTest, StreamThatDidNotOpenKeepsTheEntrysProperties) {
  kit_handle_ = 0;
  EXPECT_EQ(start("intro.thp", 1), 1u) << "the entry tells the properties";
  EXPECT_EQ(R32(kMovie + mo::kWidth), 320u);
  EXPECT_EQ(R32(kMovie + mo::kFrameCount), 90u);
  fresh_movie();
  EXPECT_EQ(start("other.thp", 1), 0u) << "nothing tells them";
  EXPECT_EQ(R32(kMovie + mo::kWidth), 0u);
  EXPECT_EQ(open_.count(), 2u);
}

// The name field takes 127 characters and a terminator. 123 characters plus ".mem" make exactly
// 127 and fit; 125 plus 4 make 129, so two are lost and ".m" remains. In the rewritten name
// "/stream/" uses 8 characters, which leaves room for 119 of the 140.
TEST_F(MovieNamesTest, NamesTooLongForTheFieldAreCutInsideIt) {
  struct Case {
    std::string name;
    uint32_t request;
    std::string want;
    bool want_cut;  // a cut is logged; a name that fits exactly is not cut
  } cases[] = {
      {std::string(127, 'n'), 1, std::string(127, 'n'), false},           // fits exactly
      {std::string(200, 'n'), 1, std::string(127, 'n'), true},            // cut
      {std::string(125, 'n'), 0, std::string(125, 'n') + ".m", true},     // the suffix is cut
      {std::string(123, 'n'), 0, std::string(123, 'n') + ".mem", false},  // fits with its suffix
      {"d/" + std::string(140, 'n'), 1, "/stream/" + std::string(119, 'n'), true},  // rewritten
  };
  for (const Case& k : cases) {
    fresh_movie();
    put_u32(kMovie + mo::kLastUse, kSentinel);
    LogCapture log;
    start(k.name, k.request);
    EXPECT_EQ(name(), k.want) << k.name.size();
    EXPECT_EQ(log.text().find(" cut") != std::string::npos, k.want_cut) << k.name.size();
    EXPECT_EQ(R32(kMovie + mo::kLastUse), kSentinel) << "nothing written past the name field";
    EXPECT_EQ(c.r[1], kTestStackTop);
  }
}

// The lookup works on a copy of the name, cut at its last full stop. Without a match it sets the
// object's entry to 0 and calls the assertion with the cut name: "intro.x.y" is reported as
// "intro.x".
TEST_F(MovieNamesTest, LookupIgnoresCaseAndOnlyTheLastExtension) {
  struct Case {
    const char* name;
    int want_entry;
  } cases[] = {
      {"Dir/Clip.THP", 0},  // directory part kept, case ignored
      {"dir/clip", 0},      // no full stop: the whole name
      {"intro.x.y", -1},    // only the last extension goes: "intro.x"
      {"a.b.c", 3},         // "a.b"
      {"clip.thp", -1},     // the directory part is compared too
      {"", -1},
  };
  for (const Case& k : cases) {
    fresh_movie();
    put_str(kMovie + mo::kName, k.name);
    const size_t asserts = assert_.count();
    const uint32_t got = video::movie_lookup_info(&c, kMovie);
    const uint32_t want = k.want_entry >= 0 ? entry(k.want_entry) : 0;
    EXPECT_EQ(got, want) << k.name;
    EXPECT_EQ(R32(kMovie + mx::kInfo), want);
    EXPECT_EQ(get_str(kMovie + mo::kName), k.name) << "the object's name is left whole";
    if (k.want_entry >= 0) {
      const uint32_t e = entry(k.want_entry);
      EXPECT_EQ(R32(kMovie + mo::kWidth), R32(e + mi::kWidth));
      EXPECT_EQ(R32(kMovie + mo::kHeight), R32(e + mi::kHeight));
      EXPECT_EQ(R32(kMovie + mo::kFrameCount), R32(e + mi::kFrameCount));
      EXPECT_EQ(R32(kMovie + mx::kRateNumerator), R32(e + mi::kRateNumerator));
      EXPECT_EQ(R32(kMovie + mx::kRateDivisor), R32(e + mi::kRateDivisor));
      EXPECT_EQ(R32(kMovie + mx::kSelection), R32(e + mi::kSelection));
      EXPECT_EQ(assert_.count(), asserts);
    } else {
      ASSERT_EQ(assert_.count(), asserts + 1) << k.name;
      const FakeCall& a = assert_.calls().back();
      EXPECT_EQ(a.arg(0), 0u);
      EXPECT_EQ(a.arg(2), video::kMovieSourceText);
      EXPECT_EQ(a.arg(3), 866u);
      std::string cut = k.name;
      if (size_t dot = cut.rfind('.'); dot != std::string::npos) cut.resize(dot);
      EXPECT_EQ(get_str(a.arg(1)), "no info for " + cut);
    }
    EXPECT_EQ(c.r[1], kTestStackTop);
  }
}

// An entry already in kInfo replaces the search. The name here matches nothing, so a search would
// have answered 0; instead entry 1 is copied again, with its 90 frames and selection 5.
TEST_F(MovieNamesTest, LookupWithAnEntrySetCopiesItAgainWithoutSearching) {
  Fake compare(crt::string_compare_nocase);
  put_str(kMovie + mo::kName, "nothing/like/it");
  put_u32(kMovie + mx::kInfo, entry(1));
  EXPECT_EQ(video::movie_lookup_info(&c, kMovie), entry(1));
  EXPECT_EQ(compare.count(), 0u);
  EXPECT_EQ(R32(kMovie + mo::kFrameCount), 90u);
  EXPECT_EQ(R32(kMovie + mx::kSelection), 5u);
  EXPECT_EQ(assert_.count(), 0u);
}

// The working copy holds 63 characters. Of 70 x's and ".thp" the first 63 x's remain, and they do
// not equal the 70-letter entry, so an overlong name is a miss even when the table has it.
TEST_F(MovieNamesTest, LookupOfANameLongerThanItsBufferMatchesNothingAndStaysInItsFrame) {
  table({{std::string(70, 'x'), 1, 1, 1, 1, 1, 1}});
  put_str(kMovie + mo::kName, std::string(70, 'x') + ".thp");
  // Takes stack space above where the lookup's frame will lie, so a copy running up past its
  // buffer would change this word.
  GuestFrame guard(&c, 16);
  put_u32(guard.at(0), kSentinel);
  EXPECT_EQ(video::movie_lookup_info(&c, kMovie), 0u);
  EXPECT_EQ(R32(guard.at(0)), kSentinel);
  ASSERT_EQ(assert_.count(), 1u);
  EXPECT_EQ(get_str(assert_.call(0).arg(1)), "no info for " + std::string(63, 'x'));
  // 63 characters still look up.
  table({{std::string(63, 'y'), 7, 1, 1, 1, 1, 1}});
  fresh_movie();
  put_str(kMovie + mo::kName, std::string(63, 'y'));
  EXPECT_EQ(video::movie_lookup_info(&c, kMovie), video::kMovieInfoTable);
  EXPECT_EQ(R32(kMovie + mo::kWidth), 7u);
}

// ---- The quad routines -----------------------------------------------------------------------
class MovieQuadRecordTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Sentinels separate the fields a routine sets from those it leaves alone. Only the movie
    // pointer is given a real value, an object with 40 frames.
    for (uint32_t i = 0; i < mq::kSize; i += 4) put_u32(kQuad + i, kSentinel);
    put_u32(kQuad + mq::kMovie, kMovie);
    put_u32(kMovie + mo::kFrameCount, 40);
  }
};

// Both accessors take width, height, x, y and z in that order, and the values differ so that a
// swap would show. Accessor a also sets the movie and zeroes the frame-texture word, which
// movie_quad_destroy takes as nothing to free.
TEST_F(MovieQuadRecordTest, AccessorsPlaceTheQuadAndGiveItAMovie) {
  video::movie_accessor_a(&c, kQuad, kNewMovie, 1.5f, 2.5f, -3.0f, 4.0f, 5.25f);
  EXPECT_EQ(RF32(kQuad + mq::kWidth), 1.5f);
  EXPECT_EQ(RF32(kQuad + mq::kHeight), 2.5f);
  EXPECT_EQ(RF32(kQuad + mq::kX), -3.0f);
  EXPECT_EQ(RF32(kQuad + mq::kY), 4.0f);
  EXPECT_EQ(RF32(kQuad + mq::kZ), 5.25f);
  EXPECT_EQ(R32(kQuad + mq::kMovie), kNewMovie);
  EXPECT_EQ(R32(kQuad + mq::kFrameTextures), 0u);
  EXPECT_EQ(R32(kQuad + mq::kPlayback), kSentinel) << "the playback record is not touched";
  EXPECT_EQ(R32(kQuad + 12), kSentinel);

  video::movie_accessor_b(&c, kQuad, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f);
  EXPECT_EQ(RF32(kQuad + mq::kWidth), 8.0f);
  EXPECT_EQ(RF32(kQuad + mq::kHeight), 9.0f);
  EXPECT_EQ(RF32(kQuad + mq::kX), 10.0f);
  EXPECT_EQ(RF32(kQuad + mq::kY), 11.0f);
  EXPECT_EQ(RF32(kQuad + mq::kZ), 12.0f);
  EXPECT_EQ(R32(kQuad + mq::kMovie), kNewMovie) << "b keeps the movie";

  video::movie_quad_set_movie(&c, kQuad, kMovie);
  EXPECT_EQ(R32(kQuad + mq::kMovie), kMovie);
  put_u32(kQuad + mq::kFrame, 17);
  EXPECT_EQ(video::movie_quad_get_frame(&c, kQuad), 17);
  EXPECT_EQ(video::movie_frame_count(&c, kQuad), 40);
}

// The quad counts frames from 0, the movie from 1. Setting a frame passes the quad's number on
// unchanged, as movie_set_frame adds the 1 itself. Stepping returns the movie's stored frame and
// keeps it less 1 in the quad: a step from 39 to 40 returns 40 and leaves 39.
TEST_F(MovieQuadRecordTest, FramesAreSetAndSteppedOnTheQuadsMovie) {
  Fake set(video::movie_set_frame);
  video::movie_object_set_frame(&c, kQuad, 0);
  EXPECT_EQ(R32(kQuad + mq::kFrame), 0u);
  ASSERT_EQ(set.count(), 1u);
  EXPECT_EQ(set.call(0).arg(0), kMovie);
  EXPECT_EQ(set.call(0).arg(1), 0u);
  video::movie_object_set_frame(&c, kQuad, -1);
  EXPECT_EQ(RS32(kQuad + mq::kFrame), -1);
  EXPECT_EQ(set.call(1).arg(1), 0xFFFFFFFFu);

  struct Case {
    int32_t wanted_before, wanted_after;  // what the step leaves in the movie
    int32_t want_frame;
  } cases[] = {{-1, 0, -1}, {0, 1, 0}, {39, 40, 39}, {40, 40, 39}};
  for (const Case& k : cases) {
    put_u32(kMovie + mo::kWantedFrame, uint32_t(k.wanted_before));
    // The Fake writes the field but leaves register 3 at the movie's address, so the expected
    // result has to be read back from the movie.
    Fake step(video::movie_step,
              [&](Ctx* x) { put_u32(x->r[3] + mo::kWantedFrame, uint32_t(k.wanted_after)); });
    EXPECT_EQ(video::movie_accessor_c(&c, kQuad), k.wanted_after);
    ASSERT_EQ(step.count(), 1u);
    EXPECT_EQ(step.call(0).arg(0), kMovie);
    EXPECT_EQ(RS32(kQuad + mq::kFrame), k.want_frame);
  }
}

// A quad's movie pointer may be null. Counting and stepping then answer 0 and a step leaves the
// quad's frame alone, but setting a frame still stores it, and destroying still deletes the quad
// itself.
TEST_F(MovieQuadRecordTest, AQuadWithoutAMovieAnswersZeroAndCallsNothing) {
  put_u32(kQuad + mq::kMovie, 0);
  Fake set(video::movie_set_frame), step(video::movie_step);
  Fake stop(video::movie_stop), free_textures(video::buffer_free_checked);
  Fake del(sys::mem_delete);
  EXPECT_EQ(video::movie_frame_count(&c, kQuad), 0);
  EXPECT_EQ(video::movie_accessor_c(&c, kQuad), 0);
  EXPECT_EQ(R32(kQuad + mq::kFrame), kSentinel);
  video::movie_object_set_frame(&c, kQuad, 5);
  EXPECT_EQ(R32(kQuad + mq::kFrame), 5u) << "the quad keeps its frame";
  put_u32(kQuad + mq::kFrameTextures, 0);
  EXPECT_EQ(video::movie_quad_destroy(&c, kQuad, 1), kQuad);
  EXPECT_EQ(set.count() + step.count() + stop.count() + free_textures.count(), 0u);
  EXPECT_EQ(del.count(), 1u);
}

// The flag is a signed 16-bit number, as in movie_close: 0xFFFF is -1, 0x10000 is 0, and 0x17FFF
// is 0x7FFF and deletes. It decides only about the quad's own memory; textures are freed and the
// movie stopped whatever it says. A null quad is returned with nothing done.
TEST_F(MovieQuadRecordTest, DestroyFreesTexturesStopsTheMovieAndDeletesOnAPositiveFlag) {
  struct Case {
    uint32_t quad, textures, flag;
    bool want_free, want_stop, want_delete;
  } cases[] = {
      {kQuad, 0x80600000u, 1, true, true, true},
      {kQuad, 0, 1, false, true, true},
      {kQuad, 0x80600000u, 0, true, true, false},
      {kQuad, 0x80600000u, 0xFFFF, true, true, false},   // -1
      {kQuad, 0x80600000u, 0x10000, true, true, false},  // low 16 bits 0
      {kQuad, 0x80600000u, 0x17FFF, true, true, true},   // 0x7FFF
      {0, 0, 1, false, false, false},
  };
  for (const Case& k : cases) {
    put_u32(kQuad + mq::kFrameTextures, k.textures);
    Fake free_textures(video::buffer_free_checked), stop(video::movie_stop), del(sys::mem_delete);
    c.r[3] = k.quad, c.r[4] = k.flag;
    video::movie_quad_destroy.tail(&c);
    SCOPED_TRACE(k.flag);
    EXPECT_EQ(c.r[3], k.quad);
    ASSERT_EQ(free_textures.count(), k.want_free ? 1u : 0u);
    if (k.want_free) {
      // The address of the field is passed, not the texture pointer stored in it.
      EXPECT_EQ(free_textures.call(0).arg(0), kQuad + mq::kFrameTextures);
    }
    ASSERT_EQ(stop.count(), k.want_stop ? 1u : 0u);
    if (k.want_stop) {
      EXPECT_EQ(stop.call(0).arg(0), kMovie);
    }
    ASSERT_EQ(del.count(), k.want_delete ? 1u : 0u);
    if (k.want_delete) {
      EXPECT_EQ(del.call(0).arg(0), kQuad);
    }
  }
}

// A movie object is allocated and initialised only when the quad has none; otherwise the one
// already there is started. If the allocation answers 0, init and start are left out, as they
// would work on a null object, and the result is 0.
TEST_F(MovieQuadRecordTest, LayerInitGivesAQuadItsMovieOnceAndStartsIt) {
  struct Case {
    uint32_t movie_before, alloc_answer;
    uint32_t want_allocs, want_movie, want_starts, want_result;
  } cases[] = {
      {0, kNewMovie, 1, kNewMovie, 1, 1},    // a movie object is made and started
      {kMovie, kNewMovie, 0, kMovie, 1, 1},  // the quad keeps its movie
      {0, 0, 1, 0, 0, 0},                    // no memory: nothing to start
  };
  for (const Case& k : cases) {
    put_u32(kQuad + mq::kMovie, k.movie_before);
    Fake alloc(video::movie_alloc);
    alloc.returns(k.alloc_answer);
    Fake init(video::movie_manager_init, [](Ctx*) {});  // returns its argument
    Fake start(video::movie_start_by_name);
    start.returns(1);
    c.r[3] = kQuad, c.r[4] = kName, c.r[5] = 0x101;
    video::movie_layer_init.tail(&c);
    SCOPED_TRACE(k.movie_before);
    EXPECT_EQ(c.r[3], k.want_result);
    ASSERT_EQ(alloc.count(), k.want_allocs);
    if (k.want_allocs) {
      EXPECT_EQ(alloc.call(0).arg(0), mo::kSize);
    }
    EXPECT_EQ(init.count(), k.want_allocs && k.alloc_answer ? 1u : 0u);
    EXPECT_EQ(R32(kQuad + mq::kMovie), k.want_movie);
    ASSERT_EQ(start.count(), k.want_starts);
    if (k.want_starts) {
      EXPECT_EQ(start.call(0).arg(0), k.want_movie);
      EXPECT_EQ(start.call(0).arg(1), kName);
      EXPECT_EQ(start.call(0).arg(2), 1u) << "the request is a byte";
    }
  }
}
}  // namespace
