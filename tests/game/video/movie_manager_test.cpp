#include "game/video/movie_manager.h"

#include "game/system/memory.h"
#include "game/video/frame.h"
#include "runtime/runtime.h"
#include "tests/support/guest_test.h"

namespace {
namespace mo = video::movie_object;

class MovieEvictTest : public GuestTest {
 protected:
  // A movie object in slot `slot`: state and the frame it was last used in.
  uint32_t movie(uint32_t slot, uint32_t state, uint32_t last_use) {
    uint32_t obj = 0x80500000 + 0x200 * slot;
    put_u32(video::kMovieSlots + 4 * slot, obj);
    put_u32(obj + mo::kState, state);
    put_u32(obj + mo::kLastUse, last_use);
    put_u32(obj + mo::kReleaseMark, 0xEEEEEEEE);
    return obj;
  }
};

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
    runtime_reset();
    // Frame 1000. Last uses: slot 0 long ago, slot 1 at 960, slot 2 at 980, slot 3 at 990,
    // slot 4 this frame; slot 5 closed; slot 6 empty.
    uint32_t objs[6] = {movie(0, 2, 10),  movie(1, 2, 960),  movie(2, 2, 980),
                        movie(3, 2, 990), movie(4, 2, 1000), movie(5, 0, 1)};
    Fake frames(video::video_frame_count);
    frames.returns(1000);
    size_t next = 0;
    Fake pressure(sys::mem_heap_locked_free, [&](Ctx* c) {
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
}  // namespace
