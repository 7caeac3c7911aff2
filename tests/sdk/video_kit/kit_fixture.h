// Shared set-up for tests that run the video kit: its memory callbacks answered from a guest
// heap fake, a game folder for movies opened by name, and frame buffers laid out in guest memory.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/sdk/video_kit/movie_maker.h"
#include "runtime/guest.h"
#include "sdk/dvd/dvd.h"
#include "sdk/video_kit/video_kit.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

class KitTest : public GuestTest {
 protected:
  // The kit's memory callbacks: scratch routines of the test.
  static constexpr uint32_t kKitAlloc = 0x80400000u, kKitFree = 0x80400010u;

  void SetUp() override {
    GuestTest::SetUp();
    hle_video_kit_set_memory_callbacks(kKitAlloc, kKitFree);
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("dm_kit_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "files");
    dvd_set_root(folder_.string());
  }
  void TearDown() override {
    for (uint32_t h : video_kit_open_handles()) hle_video_kit_close(h);
    std::filesystem::remove_all(folder_);
  }

  // Writes a file below the disc root (`files/`).
  void disc_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    auto p = folder_ / "files" / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // Opens a movie file placed in guest memory at `at`.
  uint32_t open_memory(const std::vector<uint8_t>& file, uint32_t at = 0x90100000u) {
    put_bytes(at, file);
    return hle_video_kit_open(&c, at, video_kit::kOpenFromMemory | 0x100400u,
                              uint32_t(file.size()));
  }
  uint32_t open_name(const std::string& name, uint32_t flags = 0x100400u) {
    put_str(kName, name);
    return hle_video_kit_open(&c, kName, flags, 0);
  }

  // Fills the description at `desc` from the kit and gives every present plane of both sets a
  // buffer with a pitch wider than the plane (padding filled with kGuard) from `base` on.
  void lay_out_buffers(uint32_t handle, uint32_t desc, uint32_t base = 0x90800000u) {
    namespace fb = video_kit::frame_buffers;
    ASSERT_EQ(hle_video_kit_get_frame_buffers_info(handle, desc), 1u);
    uint32_t at = base;
    for (uint32_t s = 0; s < R32(desc + fb::kSetCount); ++s) {
      for (uint32_t p = 0; p < fb::kPlanes; ++p) {
        uint32_t d = desc + fb::plane(s, p);
        if (R32(d + fb::kPresent) == 0) continue;
        bool chroma = p == fb::kRedDiff || p == fb::kBlueDiff;
        uint32_t w = R32(desc + (chroma ? fb::kChromaWidth : fb::kWidth));
        uint32_t h = R32(desc + (chroma ? fb::kChromaHeight : fb::kHeight));
        uint32_t pitch = ((w + 15) & ~15u) + 16;
        mem_fill(at, kGuard, pitch * h + 64);
        put_u32(d + fb::kBuffer, at);
        put_u32(d + fb::kPitch, pitch);
        at += (pitch * h + 64 + 127) & ~127u;
      }
    }
  }
  // The planes of set `s` as the description at `desc` places them.
  static MoviePlanes planes_of_set(uint32_t desc, uint32_t s) {
    namespace fb = video_kit::frame_buffers;
    MoviePlanes m;
    m.width = int(R32(desc + fb::kWidth));
    m.height = int(R32(desc + fb::kHeight));
    m.cwidth = int(R32(desc + fb::kChromaWidth));
    m.cheight = int(R32(desc + fb::kChromaHeight));
    for (uint32_t p = 0; p < fb::kPlanes; ++p) {
      uint32_t d = desc + fb::plane(s, p);
      if (R32(d + fb::kPresent) == 0) continue;
      bool chroma = p == fb::kRedDiff || p == fb::kBlueDiff;
      uint32_t w = uint32_t(chroma ? m.cwidth : m.width),
               h = uint32_t(chroma ? m.cheight : m.height);
      for (uint32_t y = 0; y < h; ++y) {
        std::vector<uint8_t> row = get_bytes(R32(d + fb::kBuffer) + y * R32(d + fb::kPitch), w);
        m.plane[p].insert(m.plane[p].end(), row.begin(), row.end());
      }
    }
    return m;
  }
  // True when every padding byte beside the planes of the description still holds kGuard.
  static bool padding_intact(uint32_t desc) {
    namespace fb = video_kit::frame_buffers;
    for (uint32_t s = 0; s < R32(desc + fb::kSetCount); ++s) {
      for (uint32_t p = 0; p < fb::kPlanes; ++p) {
        uint32_t d = desc + fb::plane(s, p);
        if (R32(d + fb::kPresent) == 0) continue;
        bool chroma = p == fb::kRedDiff || p == fb::kBlueDiff;
        uint32_t w = R32(desc + (chroma ? fb::kChromaWidth : fb::kWidth));
        uint32_t h = R32(desc + (chroma ? fb::kChromaHeight : fb::kHeight));
        uint32_t buf = R32(d + fb::kBuffer), pitch = R32(d + fb::kPitch);
        if (!mem_valid(buf, pitch * h + 64)) continue;  // a buffer the kit must have refused
        for (uint32_t y = 0; y < h; ++y)
          for (uint32_t x = w; x < pitch; ++x)
            if (R8(buf + y * pitch + x) != kGuard) return false;
        for (uint32_t x = 0; x < 64; ++x)
          if (R8(buf + h * pitch + x) != kGuard) return false;
      }
    }
    return true;
  }

  static constexpr uint32_t kName = 0x80300000u, kDesc = 0x80300200u;
  static constexpr uint8_t kGuard = 0xEE;
  GuestHeap heap{0x81000000u, 32};
  Fake kit_alloc{kKitAlloc, [this](Ctx* c) { c->r[3] = heap.allocate(c->r[3], 12); }};
  Fake kit_free{kKitFree, [this](Ctx* c) { heap.release(c->r[3], 12); }};
  std::filesystem::path folder_;
};
