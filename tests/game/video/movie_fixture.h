// Shared set-up for the movie layer's tests: the real video kit (tests/sdk/video_kit) over movies
// made at test time, the game's allocators answered from one guest heap fake, the video frame
// count and the colour conversion faked, and movie objects laid out in guest memory.
#pragma once
#include <string>

#include "game/system/memory.h"
#include "game/video/frame.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_manager.h"
#include "game/video/movie_quad_draw.h"
#include "tests/sdk/video_kit/kit_fixture.h"

class MovieTest : public KitTest {
 protected:
  static constexpr uint32_t kMovieA = 0x80500000u, kMovieB = 0x80500200u;
  static constexpr uint32_t kPlayA = 0x80510000u, kPlayB = 0x80510040u;
  static constexpr uint32_t kSlotA = 0x80510100u, kSlotB = 0x80510104u;

  // A registered-looking movie object as movie_manager_init and the start by name leave it.
  void movie_object(uint32_t obj, const std::string& name, uint8_t source, int32_t frames) {
    namespace mo = video::movie_object;
    mem_fill(obj, 0, mo::kSize);
    put_str(obj + mo::kName, name);
    put_u8(obj + mo::kSource, source);
    put_u32(obj + mo::kFrameCount, uint32_t(frames));
    put_u32(obj + mo::kWantedFrame, uint32_t(-1));
    mem_fill(obj + mo::kFrameBufferInfo, 0xFF, video_kit::frame_buffers::kSize);
  }

  uint32_t now = 500;  // the video frame count
  Fake frames{video::video_frame_count, [this](Ctx* c) { c->r[3] = now; }};
  Fake alloc32{sys::mem_alloc_align32,
               [this](Ctx* c) { c->r[3] = heap.allocate(c->r[3], c->r[4]); }};
  Fake free_alt{sys::mem_free_alt, [this](Ctx* c) { heap.release(c->r[3], c->r[4]); }};
  Fake tev{video::movie_tev_setup};
};
