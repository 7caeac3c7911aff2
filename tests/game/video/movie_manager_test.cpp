/*
 * Checks the life of movie objects: slot registration, opening, setting and stepping frames,
 * stopping, closing and eviction. The tests write object fields and slot words into guest memory,
 * put Fakes in place of neighbouring routines, then read back memory and recorded calls. An
 * object's state is 0 closed, 1 reading or 2 open. Stopping returns an open object to closed but
 * leaves it in its slot, while closing takes it out of the table. Eviction and close-all stop open
 * objects whose last use lies below a threshold taken from the video frame count.
 */
#include "game/video/movie_manager.h"

#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/frame.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/runtime.h"
#include "tests/game/video/movie_fixture.h"
#include "tests/support/guest_test.h"

namespace {
namespace mo = video::movie_object;

// Gives the table-scanning routines hand-made objects with a state, a last use and a release mark,
// but no name, file or stream. The tests therefore fake movie_stop and watch which objects it is
// handed.
class MovieEvictTest : public GuestTest {
 protected:
  // A movie object in slot `slot`: state and the frame it was last used in.
  uint32_t movie(uint32_t slot, uint32_t state, uint32_t last_use) {
    uint32_t obj = 0x80500000 + 0x200 * slot;
    put_u32(video::kMovieSlots + 4 * slot, obj);
    put_u32(obj + mo::kState, state);
    put_u32(obj + mo::kLastUse, last_use);
    // A filler that no threshold in these tests equals. A mark still holding it shows the object
    // was passed over; a stopped object carries the threshold instead, for example 1000 - 45 =
    // 955.
    put_u32(obj + mo::kReleaseMark, 0xEEEEEEEE);
    return obj;
  }
};

// Eviction works in passes with falling ages 45, 30, 15 and a last resort of 3, and goes on only
// while the heaps stay short. A pass stops open movies last used before the frame count minus its
// age: at frame 1000 the thresholds are 955, 970, 985 and 997, so last uses 10, 960, 980 and 990
// fall one per pass.
TEST_F(MovieEvictTest, StopsTheLongestIdleWhileTheHeapsStayShort) {
  struct Case {
    std::vector<uint32_t> pressure;      // answers of the heap-pressure mask, in call order
    std::vector<uint32_t> want_stopped;  // slots
    std::vector<uint32_t> want_marks;    // release marks of those slots
  } cases[] = {
      {{0, 0}, {}, {}},                                    // heaps fine: nothing
      {{1, 0, 0}, {0}, {955}},                             // one pass (age 45) is enough
      {{1, 1, 0, 0}, {0, 1}, {955, 970}},                  // ages 45, then 30
      {{1, 1, 1, 1}, {0, 1, 2, 3}, {955, 970, 985, 997}},  // three passes and the last resort
  };
  for (const Case& k : cases) {
    // Clears what the previous case left in guest memory. The frame count is 1000 in each case, so
    // a leftover kMovieEvictFrame would make the next call return before it looks at the heaps.
    runtime_reset();
    // Frame 1000. Last uses: slot 0 long ago, slot 1 at 960, slot 2 at 980, slot 3 at 990,
    // slot 4 this frame; slot 5 closed; slot 6 empty.
    uint32_t objs[6] = {movie(0, 2, 10),  movie(1, 2, 960),  movie(2, 2, 980),
                        movie(3, 2, 990), movie(4, 2, 1000), movie(5, 0, 1)};
    Fake frames(video::video_frame_count);
    frames.returns(1000);
    size_t next = 0;
    Fake pressure(sys::mem_heap_locked_free, [&](Ctx* c) {
      // Nonzero means the heaps are still short. Calls beyond the listed answers get 0, so the
      // routine is then told the heaps are fine.
      c->r[3] = next < k.pressure.size() ? k.pressure[next] : 0;
      ++next;
    });
    std::vector<uint32_t> stopped;
    Fake stop(video::movie_stop, [&](Ctx* c) {
      put_u32(c->r[3] + mo::kState, 0);  // stopping closes the movie
      for (uint32_t s = 0; s < 6; ++s)
        if (objs[s] == c->r[3]) stopped.push_back(s);
    });
    video::movie_evict_idle(&c);
    EXPECT_EQ(stopped, k.want_stopped);
    for (size_t i = 0; i < k.want_stopped.size(); ++i)
      EXPECT_EQ(R32(objs[k.want_stopped[i]] + mo::kReleaseMark), k.want_marks[i]);
    EXPECT_EQ(R32(objs[4] + mo::kReleaseMark), 0xEEEEEEEEu) << "used this frame: kept";
    EXPECT_EQ(R32(objs[5] + mo::kReleaseMark), 0xEEEEEEEEu) << "closed: untouched";
    EXPECT_EQ(R32(video::kMovieEvictFrame), 1000u);
  }
}

// The frame guard comes before the pressure question. Slot 0 is open and 77 frames old, beyond the
// largest age of 45, and the heaps report short, so only the recorded frame 77 keeps it from being
// stopped.
TEST_F(MovieEvictTest, RunsAtMostOncePerVideoFrame) {
  movie(0, 2, 0);
  put_u32(video::kMovieEvictFrame, 77);
  Fake frames(video::video_frame_count);
  frames.returns(77);
  Fake pressure(sys::mem_heap_locked_free);
  pressure.returns(1);
  Fake stop(video::movie_stop);
  video::movie_evict_idle(&c);
  EXPECT_EQ(pressure.count(), 0u);
  EXPECT_EQ(stop.count(), 0u);
}

// Before the video frame count reaches a pass's age the pass counts no movie as idle (its
// threshold would wrap and take every open movie, the one being loaded included).
TEST_F(MovieEvictTest, EarlyFramesCountNoMovieIdleForAPassTheyAreYoungerThan) {
  // At frame 20, age 15 gives threshold 5 and takes last use 4, then the last resort gives 17 and
  // takes 16. At frame 40 the thresholds 10, 25 and 37 take 4, 16 and 36 in turn. Unsigned, 20 -
  // 45 would be 4294967271, above all the last uses here.
  struct Case {
    uint32_t now;
    std::vector<uint32_t> want_stopped;
    std::vector<uint32_t> want_marks;
  } cases[] = {
      {2, {}, {}},                    // below every age, the last resort's 3 included
      {20, {0, 1}, {5, 17}},          // ages 45 and 30 skipped; 15 and the last resort act
      {40, {0, 1, 2}, {10, 25, 37}},  // age 45 skipped
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.now);
    runtime_reset();
    uint32_t objs[4] = {movie(0, 2, 4), movie(1, 2, 16), movie(2, 2, 36), movie(3, 2, k.now)};
    Fake frames(video::video_frame_count);
    frames.returns(k.now);
    Fake pressure(sys::mem_heap_locked_free);
    pressure.returns(1);
    std::vector<uint32_t> stopped;
    Fake stop(video::movie_stop, [&](Ctx* c) {
      put_u32(c->r[3] + mo::kState, 0);
      for (uint32_t s = 0; s < 4; ++s)
        if (objs[s] == c->r[3]) stopped.push_back(s);
    });
    video::movie_evict_idle(&c);
    EXPECT_EQ(stopped, k.want_stopped);
    for (size_t i = 0; i < k.want_stopped.size(); ++i)
      EXPECT_EQ(R32(objs[k.want_stopped[i]] + mo::kReleaseMark), k.want_marks[i]);
  }
}

// The threshold is the frame count minus 1 and the comparison is strict: at frame 100 it is 99, so
// last use 98 goes and 99 stays. Unlike eviction, this routine has no check for early frames: at
// frame 0 the threshold becomes 0xFFFFFFFF. The threshold is also what ends up in the release
// mark.
TEST_F(MovieEvictTest, CloseAllStopsWhatWasNotUsedInThisOrThePreviousFrame) {
  struct Case {
    uint32_t now;
    std::vector<uint32_t> want_stopped;
    uint32_t mark;
  } cases[] = {
      {100, {0, 1}, 99},       // last used 10 and 98; 99 and 100 kept
      {0, {0, 1, 2, 3}, ~0u},  // the threshold wraps: every open movie goes
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.now);
    runtime_reset();
    uint32_t objs[5] = {movie(0, 2, 10), movie(1, 2, 98), movie(2, 2, 99), movie(3, 2, 100),
                        movie(4, 1, 0)};
    Fake frames(video::video_frame_count);
    frames.returns(k.now);
    std::vector<uint32_t> stopped;
    Fake stop(video::movie_stop, [&](Ctx* c) {
      put_u32(c->r[3] + mo::kState, 0);
      for (uint32_t s = 0; s < 5; ++s)
        if (objs[s] == c->r[3]) stopped.push_back(s);
    });
    video::movie_close_all(&c);
    EXPECT_EQ(stopped, k.want_stopped);
    for (uint32_t s : k.want_stopped) EXPECT_EQ(R32(objs[s] + mo::kReleaseMark), k.mark);
    EXPECT_EQ(R32(objs[4] + mo::kReleaseMark), 0xEEEEEEEEu) << "reading: untouched";
  }
  // An idle movie in the last of the 512 slots is stopped too.
  runtime_reset();
  // Tests the table's end from both sides: slot 511 must be visited, the word after it must not.
  // Both objects are equally idle, so a scan one word too long would show as a second stop.
  const uint32_t last = movie(video::kMovieSlotCount - 1, 2, 10);
  movie(video::kMovieSlotCount, 2, 10);  // an idle open object in the word past the slots
  Fake frames(video::video_frame_count);
  frames.returns(100);
  Fake stop(video::movie_stop);
  video::movie_close_all(&c);
  ASSERT_EQ(stop.count(), 1u);
  EXPECT_EQ(stop.call(0).arg(0), last);
}

// Adds Fakes for the heap-table registration and the assertion routine. They live for the whole
// test, so their counts run on across table cases, and a failed assertion is recorded while the
// routine under test carries on.
class MovieManagerTest : public MovieTest {
 protected:
  Fake register_{sys::heap_table_register};
  Fake assert_{video::assert_fail};
};

// The kInitialised byte guards the one-time work: handing movie_evict_idle to the heap table and
// clearing the slots. After that, init takes the first slot holding 0. Without the clear, leftover
// garbage would count as taken slots.
TEST_F(MovieManagerTest, InitResetsTheObjectAndRegistersItInTheLowestFreeSlot) {
  // Slots hold garbage before the manager's first init; the first init clears them.
  mem_fill(video::kMovieSlots, 0x77, 4 * video::kMovieSlotCount);
  mem_fill(kMovieA, 0xAB, mo::kSize);
  EXPECT_EQ(video::movie_manager_init(&c, kMovieA), kMovieA);
  EXPECT_EQ(R8(video::kMovieManager + video::movie_manager::kInitialised), 1u);
  ASSERT_EQ(register_.count(), 1u);
  EXPECT_EQ(register_.call(0).arg(0), video::movie_evict_idle.addr);
  EXPECT_EQ(R32(video::kMovieSlots), kMovieA);
  for (uint32_t i = 1; i < video::kMovieSlotCount; ++i)
    ASSERT_EQ(R32(video::kMovieSlots + 4 * i), 0u) << i;
  for (uint32_t f :
       {mo::kFileHandle, mo::kFileBuffer, mo::kFileData, mo::kInfo, mo::kKitHandle, mo::kState})
    EXPECT_EQ(R32(kMovieA + f), 0u) << f;
  EXPECT_EQ(R8(kMovieA + mo::kSource), 0u);
  EXPECT_EQ(R8(kMovieA + mo::kReserved), 0u);
  EXPECT_EQ(R32(kMovieA + mo::kWantedFrame), 0xFFFFFFFFu);
  EXPECT_EQ(get_bytes(kMovieA + mo::kFrameBufferInfo, 120), std::vector<uint8_t>(120, 0xFF));
  EXPECT_EQ(R32(kMovieA + mo::kLastUse), 0xABABABABu);  // name and properties kept
  EXPECT_EQ(R8(kMovieA + mo::kName), 0xABu);

  // Later inits neither register again nor clear: the next free slot, and the same object
  // a second time takes a second slot.
  put_u32(video::kMovieSlots + 4, 0x80600000u);
  // Slot 0 holds kMovieA and slot 1 the planted address, so the two calls land in slots 2 and 3,
  // at byte offsets 8 and 12. Init does not look for an entry the object already has.
  EXPECT_EQ(video::movie_manager_init(&c, kMovieB), kMovieB);
  EXPECT_EQ(video::movie_manager_init(&c, kMovieB), kMovieB);
  EXPECT_EQ(register_.count(), 1u);
  EXPECT_EQ(R32(video::kMovieSlots + 4), 0x80600000u);
  EXPECT_EQ(R32(video::kMovieSlots + 8), kMovieB);
  EXPECT_EQ(R32(video::kMovieSlots + 12), kMovieB);
  EXPECT_EQ(assert_.count(), 0u);

  // After a reset the next init registers the routine again and clears every slot.
  video::movie_manager_reset(&c);
  EXPECT_EQ(R8(video::kMovieManager + video::movie_manager::kInitialised), 0u);
  video::movie_manager_init(&c, kMovieA);
  EXPECT_EQ(register_.count(), 2u);
  EXPECT_EQ(R32(video::kMovieSlots), kMovieA);
  EXPECT_EQ(R32(video::kMovieSlots + 4), 0u);
}

TEST_F(MovieManagerTest, AFullManagerLeavesTheObjectUnregisteredButUsable) {
  // Set by hand, or init would clear the slots that are filled next.
  put_u8(video::kMovieManager + video::movie_manager::kInitialised, 1);
  for (uint32_t i = 0; i < video::kMovieSlotCount; ++i)
    put_u32(video::kMovieSlots + 4 * i, 0x80600000u + 4 * i);
  const uint32_t past = video::kMovieSlots + 4 * video::kMovieSlotCount;
  put_u32(past, 0x80700000u);  // a live-looking word past the slots
  EXPECT_EQ(video::movie_manager_init(&c, kMovieA), kMovieA);
  // A full table is reported with condition 0, yet init still resets the object and returns it.
  // Such a movie can be used, but the routines that scan the table, eviction included, cannot find
  // it.
  ASSERT_EQ(assert_.count(), 1u);
  EXPECT_EQ(assert_.call(0).arg(0), 0u);
  EXPECT_EQ(assert_.call(0).arg(1), video::kMovieSlotsFullText);
  EXPECT_EQ(assert_.call(0).arg(2), video::kMovieSlotsFullSource);
  EXPECT_EQ(assert_.call(0).arg(3), 130u);
  EXPECT_EQ(R32(kMovieA + mo::kState), 0u);
  for (uint32_t i = 0; i < video::kMovieSlotCount; ++i)
    ASSERT_NE(R32(video::kMovieSlots + 4 * i), kMovieA);
  EXPECT_EQ(R32(past), 0x80700000u);
}

// Category 4 is also the one movie_close frees the object with, so the two must change together. A
// failed allocation is passed on as 0, which the caller has to test.
TEST_F(MovieManagerTest, AllocTakesAZeroFilledCategoryFourBlock) {
  EXPECT_EQ(video::movie_alloc(&c, 320u), 0x81000000u);
  ASSERT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(heap.allocs[0].size, 320u);
  EXPECT_EQ(heap.allocs[0].category, 4u);
  heap.fail = true;
  EXPECT_EQ(video::movie_alloc(&c, 320u), 0u);
}

// State 1 is set even when the open gave no handle. The guard against a second open goes by the
// state, so a file that failed to open is not asked for again while the object stays in that
// state.
TEST_F(MovieManagerTest, OpeningAMovieInMemoryStartsTheWholeFileRead) {
  put_str(video::kMovieReadFailedFormat, "no movie file %s");
  struct Case {
    uint32_t handle;
  } cases[] = {{0x81F00000u}, {0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.handle);
    movie_object(kMovieA, "movies/intro.thp", 0, 10);
    Fake open(sys::file_open_async_mode);
    open.returns(k.handle);
    std::string message;
    // Copies the message while the Fake runs, because it is formatted in movie_open's stack frame
    // and need not last beyond the return. Register 4 carries the second argument.
    assert_.body([&](Ctx* c) { message = get_str(c->r[4]); });
    EXPECT_EQ(video::movie_open(&c, kMovieA), 1);
    ASSERT_EQ(open.count(), 1u);
    EXPECT_EQ(open.call(0).arg(0), kMovieA + mo::kName);
    EXPECT_EQ(open.call(0).arg(2), 12u);
    EXPECT_EQ(R32(kMovieA + mo::kFileHandle), k.handle);
    EXPECT_EQ(R32(kMovieA + mo::kState), 1u);  // reading, handle or not
    EXPECT_EQ(R32(kMovieA + mo::kLastUse), now);
    if (k.handle == 0) {
      ASSERT_EQ(assert_.count(), 1u);
      EXPECT_EQ(assert_.call(0).arg(0), 0u);
      EXPECT_EQ(message, "no movie file movies/intro.thp");
      EXPECT_LT(assert_.call(0).arg(1), kTestStackTop);  // formatted on the stack
      EXPECT_EQ(assert_.call(0).arg(2), video::kMovieSourceText);
      EXPECT_EQ(assert_.call(0).arg(3), 815u);
    } else {
      EXPECT_EQ(assert_.count(), 0u);
    }
    // Reading or open: a second open does nothing.
    EXPECT_EQ(video::movie_open(&c, kMovieA), 1);
    EXPECT_EQ(open.count(), 1u);
    // Drops the body before `message`, which it captures by reference, goes out of scope.
    assert_.body({});
  }
}

// When the first open fails, one drive probe and one more open follow. The assertion is then
// called whether the retry worked or not, with the outcome as its condition: 1 for success, 0 for
// failure. State 2 results in all three cases, so the kit handle, not the state, tells whether
// there is a stream.
TEST_F(MovieManagerTest, OpeningAStreamAsksTheKitAndRetriesOnceAfterTheDriveProbe) {
  MovieSpec spec;
  spec.frames = 5;
  std::vector<uint8_t> file = make_movie(spec);
  put_str(video::kMovieStreamFailedFormat, "stream %s");
  struct Case {
    const char* what;
    bool on_disc, after_probe;
    uint32_t probes, assert_condition;
  } cases[] = {
      {"opens at once", true, true, 0, 0},
      {"opens after the drive probe", false, true, 1, 1},
      {"never opens", false, false, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A file left by the previous case would let the first open succeed, and the probe would not
    // run.
    std::filesystem::remove_all(folder_ / "files");
    if (k.on_disc) disc_file("movies/a.nut", file);
    movie_object(kMovieA, "movies/a.nut", 1, 0);
    Fake probe(sys::file_load_discard, [&](Ctx*) {
      if (k.after_probe) disc_file("movies/a.nut", file);  // the drive reads again
    });
    std::string message;
    assert_.body([&](Ctx* c) { message = get_str(c->r[4]); });
    size_t asserts = assert_.count();
    EXPECT_EQ(video::movie_open(&c, kMovieA), 1);
    EXPECT_EQ(probe.count(), k.probes);
    const uint32_t h = R32(kMovieA + mo::kKitHandle);
    EXPECT_EQ(R32(kMovieA + mo::kState), 2u);
    EXPECT_EQ(R32(kMovieA + mo::kLastUse), now);
    if (k.probes) {
      ASSERT_EQ(assert_.count(), asserts + 1);
      EXPECT_EQ(assert_.call(asserts).arg(0), k.assert_condition);
      EXPECT_EQ(message, "stream movies/a.nut");
      EXPECT_EQ(assert_.call(asserts).arg(3), 791u);
    } else {
      EXPECT_EQ(assert_.count(), asserts);
    }
    if (k.after_probe) {
      ASSERT_NE(h, 0u);
      EXPECT_EQ(R32(h + video_kit::handle::kFrameCount), 5u);
      EXPECT_EQ(R32(h + video_kit::handle::kFlags),
                k.probes ? video::kKitOpenStreamRetry : video::kKitOpenStream);
      // The kit's frame-buffer description of the stream is kept in the object.
      const uint32_t info = kMovieA + mo::kFrameBufferInfo;
      EXPECT_EQ(R32(info + video_kit::frame_buffers::kSetCount), 2u);
      EXPECT_EQ(R32(info + video_kit::frame_buffers::kWidth), 32u);
      EXPECT_EQ(R32(info + video_kit::frame_buffers::kChromaHeight), 8u);
      video::movie_stop(&c, kMovieA);
    } else {
      // Both opens failed: open with no handle; the description is left as it was.
      EXPECT_EQ(h, 0u);
      EXPECT_EQ(R32(kMovieA + mo::kFrameBufferInfo), 0xFFFFFFFFu);
    }
    assert_.body({});
  }
}

// The stored number is frame + 1, limited to the frame count: frame 8 is stored as 9, and both 9
// and 500 as 10. The limit is unsigned, so -1 becomes 0 but -2 becomes 0xFFFFFFFF and is cut to
// 10. A closed object is opened first; one still reading is not opened again.
TEST_F(MovieManagerTest, SetFrameClampsOpensAClosedObjectAndStoresFromOne) {
  struct Case {
    int32_t count, frame;
    uint32_t state;
    uint32_t want;
    uint32_t opens;
  } cases[] = {
      {10, 2, 2, 3, 0},    {10, -1, 2, 0, 0},  {10, 8, 2, 9, 0}, {10, 9, 2, 10, 0},
      {10, 500, 2, 10, 0}, {0, -1, 2, 0, 0},   {0, 5, 2, 0, 0},  {10, 2, 0, 3, 1},
      {10, 2, 1, 3, 0},    {10, -2, 2, 10, 0},  // -2 + 1 is above every count unsigned
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.count << " " << k.frame << " " << k.state);
    movie_object(kMovieA, "m", 0, k.count);
    put_u32(kMovieA + mo::kState, k.state);
    uint32_t wanted_at_open = 0xDEAD;
    Fake open(video::movie_open, [&](Ctx*) { wanted_at_open = R32(kMovieA + mo::kWantedFrame); });
    video::movie_set_frame(&c, kMovieA, k.frame);
    EXPECT_EQ(R32(kMovieA + mo::kWantedFrame), k.want);
    ASSERT_EQ(open.count(), k.opens);
    if (k.opens) {
      EXPECT_EQ(open.call(0).arg(0), kMovieA);
      EXPECT_EQ(wanted_at_open, 0xFFFFFFFFu) << "opened before the frame is stored";
    }
  }
}

// A step adds 1 to the stored frame until it equals the frame count: 9 goes to 10 and 10 stays.
// The stored value counts as signed, since -1 still moves to 0 in a movie with no frames. States 0
// and 1 both lead to movie_open, which itself does nothing for a movie being read.
TEST_F(MovieManagerTest, StepOpensWhenNotOpenAndStopsAtTheFrameCount) {
  struct Case {
    int32_t count, wanted;
    uint32_t state;
    int32_t want;
    uint32_t opens;
  } cases[] = {
      {10, -1, 0, 0, 1},  {10, 3, 2, 4, 0}, {10, 9, 2, 10, 0},
      {10, 10, 2, 10, 0}, {10, 3, 1, 4, 1}, {0, -1, 2, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.count << " " << k.wanted << " " << k.state);
    movie_object(kMovieA, "m", 0, k.count);
    put_u32(kMovieA + mo::kState, k.state);
    put_u32(kMovieA + mo::kWantedFrame, uint32_t(k.wanted));
    Fake open(video::movie_open);
    video::movie_step(&c, kMovieA);
    EXPECT_EQ(int32_t(R32(kMovieA + mo::kWantedFrame)), k.want);
    EXPECT_EQ(open.count(), k.opens);
  }
}

// Stop acts on state 2 only. A stream closes its kit handle, an in-memory movie frees its file
// buffer to category 12, and both end up closed with no wanted frame. Name and last use survive,
// so the object can be opened again.
TEST_F(MovieManagerTest, StopClosesTheStreamFreesTheFileAndKeepsTheRest) {
  struct Case {
    const char* what;
    uint32_t state;
    uint8_t source;
    uint32_t buffer;
    std::vector<uint32_t> closed;
    bool freed, stopped;
  } cases[] = {
      {"stream", 2, 1, 0, {0x90000040u}, false, true},
      {"in memory", 2, 0, 0x81200000u, {}, true, true},
      {"reading", 1, 0, 0x81200000u, {}, false, false},
      {"closed", 0, 1, 0, {}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    video_kit_reset();
    heap.frees.clear();
    movie_object(kMovieA, "m", k.source, 10);
    put_u32(kMovieA + mo::kState, k.state);
    put_u32(kMovieA + mo::kWantedFrame, 4);
    put_u32(kMovieA + mo::kKitHandle, 0x90000040u);
    put_u32(kMovieA + mo::kFileBuffer, k.buffer);
    put_u32(kMovieA + mo::kFileData, k.buffer + 32);
    put_u32(kMovieA + mo::kLastUse, 77);
    video::movie_stop(&c, kMovieA);
    EXPECT_EQ(video_kit_closed_handles(), k.closed);
    if (k.stopped) {
      EXPECT_EQ(R32(kMovieA + mo::kState), 0u);
      EXPECT_EQ(R32(kMovieA + mo::kWantedFrame), 0xFFFFFFFFu);
      EXPECT_EQ(R32(kMovieA + mo::kKitHandle), 0u);  // cleared whatever the source
      EXPECT_EQ(R32(kMovieA + mo::kFileBuffer), 0u);
      // The data pointer is cleared only together with a buffer that was there. The stream case
      // has buffer 0, so the planted 0 + 32 stays.
      EXPECT_EQ(R32(kMovieA + mo::kFileData), k.buffer ? 0u : 32u);
    } else {
      EXPECT_EQ(R32(kMovieA + mo::kState), k.state);
      EXPECT_EQ(R32(kMovieA + mo::kKitHandle), 0x90000040u);
    }
    ASSERT_EQ(heap.frees.size(), k.freed ? 1u : 0u);
    if (k.freed) {
      EXPECT_EQ(heap.frees[0].addr, k.buffer);
      EXPECT_EQ(heap.frees[0].category, 12u);
    }
    EXPECT_EQ(R32(kMovieA + mo::kLastUse), 77u);
    EXPECT_EQ(get_str(kMovieA + mo::kName), "m");
  }
}

// The state picks the cleanup: 2 goes through movie_stop, 1 closes the file being read, 0 needs
// neither. The flag is a signed 16-bit number and frees the object only above 0: 0x10000 leaves 0,
// and 0x18000 leaves 0x8000, which is -32768. An object in no slot still gets the rest of the
// cleanup.
TEST_F(MovieManagerTest, CloseUnregistersClosesAndFreesOnAPositiveFlag) {
  struct Case {
    const char* what;
    uint32_t state;
    int32_t flag;
    bool in_slots, freed;
    uint32_t file_closes, stops;
  } cases[] = {
      {"open, freed", 2, 1, true, true, 0, 1},
      {"reading, freed", 1, 1, true, true, 1, 0},
      {"reading, kept", 1, 0, true, false, 1, 0},
      {"closed, flag -1", 0, -1, true, false, 0, 0},
      {"flag taken as 16 bits", 0, 0x10000, true, false, 0, 0},
      {"flag 0x18000 is negative", 2, 0x18000, true, false, 0, 1},
      {"in no slot, freed", 2, 1, false, true, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    heap.frees.clear();
    movie_object(kMovieA, "m", 0, 10);
    put_u32(kMovieA + mo::kState, k.state);
    put_u32(kMovieA + mo::kFileHandle, k.state == 1 ? 0x81F00000u : 0u);
    mem_fill(video::kMovieSlots, 0, 4 * video::kMovieSlotCount);
    if (k.in_slots) {
      put_u32(video::kMovieSlots + 12, kMovieA);
      put_u32(video::kMovieSlots + 28, kMovieA);
    }
    Fake file_close(sys::file_close);
    Fake stop(video::movie_stop);
    EXPECT_EQ(video::movie_close(&c, kMovieA, int16_t(k.flag)), kMovieA);
    EXPECT_EQ(R32(video::kMovieSlots + 12), 0u);
    EXPECT_EQ(R32(video::kMovieSlots + 28), k.in_slots ? kMovieA : 0u) << "first slot only";
    ASSERT_EQ(file_close.count(), k.file_closes);
    if (k.file_closes) {
      EXPECT_EQ(file_close.call(0).arg(0), 0x81F00000u);
      // The object does not keep the closed handle (and counts as closed).
      EXPECT_EQ(R32(kMovieA + mo::kFileHandle), 0u);
      EXPECT_EQ(R32(kMovieA + mo::kState), 0u);
    }
    ASSERT_EQ(stop.count(), k.stops);
    if (k.stops) {
      EXPECT_EQ(stop.call(0).arg(0), kMovieA);
    }
    ASSERT_EQ(heap.frees.size(), k.freed ? 1u : 0u);
    if (k.freed) {
      EXPECT_EQ(heap.frees[0].addr, kMovieA);
      EXPECT_EQ(heap.frees[0].category, 4u);
    }
  }
  // The last of the 512 slots is searched too.
  const uint32_t last = video::kMovieSlots + 4 * (video::kMovieSlotCount - 1);
  mem_fill(video::kMovieSlots, 0, 4 * video::kMovieSlotCount);
  put_u32(kMovieA + mo::kState, 0);
  put_u32(last, kMovieA);
  EXPECT_EQ(video::movie_close(&c, kMovieA, int16_t(0)), kMovieA);
  EXPECT_EQ(R32(last), 0u);
  // The word past the slots is not searched.
  const uint32_t past = last + 4;
  put_u32(past, kMovieA);
  video::movie_close(&c, kMovieA, int16_t(0));
  EXPECT_EQ(R32(past), kMovieA);
  Fake stop(video::movie_stop);
  // A null object comes back as 0 with nothing stopped or freed, although the flag asks for a
  // free.
  const size_t frees = heap.frees.size();
  EXPECT_EQ(video::movie_close(&c, 0u, int16_t(1)), 0u);
  EXPECT_EQ(stop.count(), 0u);
  EXPECT_EQ(heap.frees.size(), frees);
}

// Runs init, open, stop and close together on a stream from disc, without faking movie_open or
// movie_stop. Frame 1 is stored as 2; after the stop, setting frame 3 finds the object closed,
// opens the stream anew and stores 4.
TEST_F(MovieManagerTest, AStoppedObjectKeepsItsSlotAndReopensOnItsNextFrame) {
  MovieSpec spec;
  spec.frames = 4;
  disc_file("movies/a.nut", make_movie(spec));
  movie_object(kMovieA, "movies/a.nut", 1, 4);
  video::movie_manager_init(&c, kMovieA);
  // Init has put the source back to 0, in memory, so streaming has to be chosen again after it.
  put_u8(kMovieA + mo::kSource, 1);
  video::movie_set_frame(&c, kMovieA, 1);
  EXPECT_EQ(R32(kMovieA + mo::kState), 2u);
  EXPECT_EQ(R32(kMovieA + mo::kWantedFrame), 2u);
  const uint32_t h = R32(kMovieA + mo::kKitHandle);
  ASSERT_NE(h, 0u);
  video::movie_stop(&c, kMovieA);
  EXPECT_EQ(video_kit_closed_handles(), std::vector<uint32_t>{h});
  EXPECT_TRUE(video_kit_open_handles().empty());
  EXPECT_EQ(R32(video::kMovieSlots), kMovieA);
  now = 600;
  video::movie_set_frame(&c, kMovieA, 3);
  EXPECT_EQ(R32(kMovieA + mo::kState), 2u);
  EXPECT_EQ(R32(kMovieA + mo::kWantedFrame), 4u);
  EXPECT_EQ(R32(kMovieA + mo::kLastUse), 600u);
  EXPECT_NE(R32(kMovieA + mo::kKitHandle), 0u);
  // Closing with the free flag ends it: unregistered, the stream closed, the object freed.
  video::movie_close(&c, kMovieA, int16_t(1));
  EXPECT_EQ(R32(video::kMovieSlots), 0u);
  EXPECT_TRUE(video_kit_open_handles().empty());
  EXPECT_TRUE(heap.freed.count(kMovieA));
}
}  // namespace
