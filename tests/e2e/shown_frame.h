// The frame a movie texture shows, read from the texture manager's entry: the frame the movie
// layer last decoded into the entry's frame-texture record and the luma plane of the record's
// current set.
#pragma once
#include <cstdint>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/video/movie_frame_textures.h"
#include "sdk/video_kit/video_kit.h"
#include "tests/support/guest_test.h"

struct ShownFrame {
  uint32_t frame = 0;  // numbered from 1; 0: none decoded
  std::vector<uint8_t> luma;
};

inline ShownFrame shown_frame(uint32_t texture) {
  namespace te = draw2d::texture_entry;
  namespace ft = video::movie_frame_textures;
  namespace fb = video_kit::frame_buffers;
  const uint32_t manager = R32(draw2d::kTextureManager);
  if (manager == 0 || texture == 0) return {};
  const uint32_t e = R32(manager + draw2d::texture_manager::kEntries) + te::kSize * texture;
  const uint32_t r = R32(e + te::kFrameBuffers);
  if (r == 0) return {};
  const uint32_t d = r + ft::kDescription;
  const uint32_t luma = d + fb::plane(R32(d + fb::kCurrent), fb::kLuma);
  ShownFrame f;
  f.frame = R32(r + ft::kDecodedFrame);
  const uint32_t w = R32(d + fb::kWidth), h = R32(d + fb::kHeight);
  for (uint32_t y = 0; y < h; ++y) {
    const std::vector<uint8_t> row =
        get_bytes(R32(luma + fb::kBuffer) + y * R32(luma + fb::kPitch), w);
    f.luma.insert(f.luma.end(), row.begin(), row.end());
  }
  return f;
}
