// Movie frame textures: the video kit writes each frame's 8-bit planes linearly into one plane
// buffer; every plane is described to the GPU as an intensity texture of the plane's width, and
// two small offset textures (4 rows, two 8-bit channels) tell the indirect stages where in the
// GPU's tiled reading each run of 8 linear pixels lies. Nothing is re-tiled per frame.
#include "game/video/movie_frame_textures.h"

#include <algorithm>

#include "game/system/memory.h"
#include "runtime/guest.h"
#include "sdk/cache/cache.h"
#include "sdk/gx/gx.h"

namespace {
namespace mft = video::movie_frame_textures;
namespace fb = video_kit::frame_buffers;

constexpr int32_t kPlaneCategory = 12;
constexpr uint32_t kMaxLumaWidth = 1024;
constexpr uint32_t kBuildFrame = 2072;  // the builder's stack frame, its table 8 bytes in

uint32_t round128(uint32_t n) { return (n + 127) & ~127u; }
// n when it is 0 or a power of two, else the next power of two.
uint32_t pow2up(uint32_t n) {
  if ((n & (n - 1)) == 0) return n;
  return 1u << (32 - __builtin_clz(n));
}
// The width in texels of the offset texture for a plane `w` pixels wide.
uint32_t offset_texture_width(uint32_t w) { return pow2up((w / 8 + 3) & ~3u); }

void init_plane_object(uint32_t obj, uint32_t image, uint32_t w, uint32_t h) {
  const float lod = K(video::kImgMovieTexLod);
  hle_GXInitTexObj(obj, image, w & 0xFFFF, h & 0xFFFF, 1, 0, 0, 0);
  hle_GXInitTexObjLOD(obj, 0, 0, lod, lod, lod, 0, 0, 0);
}
}  // namespace

GUEST_FN(80044168, 4, video::assert_fail) {}

GUEST_FN(8004416C, 68, video::frame_textures_free_planes) {
  uint32_t rec = c->r[3];
  uint32_t block = R32(rec + mft::kPlaneBuffer);
  if (block != 0) {
    sys::mem_free_alt(c, block, kPlaneCategory);
    W32(rec + mft::kPlaneBuffer, 0);
  }
}

GUEST_FN(800441B0, 140, video::indirect_offset_table_fill) {
  const uint32_t table = c->r[3], n = c->r[4] / 8, stride = c->r[5];
  uint32_t k = 0;
  for (uint32_t r = 0; r < 4; ++r) {
    for (uint32_t col = 0; col < n; ++col, ++k) {
      uint32_t e = table + 2 * (r * stride + col);
      W8(e, uint8_t(128 + k / 4 - col));
      W8(e + 1, uint8_t(128 + k % 4 - r));
    }
    irq_check(c);
  }
}

GUEST_FN(8004423C, 164, video::tile_copy_8x4) {
  const uint32_t dst = c->r[3], src = c->r[4];
  const uint32_t stride = c->r[5] * c->r[7], tile_rows = c->r[6] / 4, tiles = stride / 8;
  for (uint32_t ty = 0; ty < tile_rows; ++ty) {
    for (uint32_t tx = 0; tx < tiles; ++tx) {
      for (uint32_t j = 0; j < 4; ++j) {
        uint32_t from = src + (4 * ty + j) * stride + 8 * tx;
        uint32_t to = dst + 32 * (ty * tiles + tx) + 8 * j;
        W32(to, R32(from));
        W32(to + 4, R32(from + 4));
      }
    }
    irq_check(c);
  }
}

GUEST_FN(800442E0, 284, video::indirect_texture_build) {
  const uint32_t dst = c->r[3], obj = c->r[4], w_out = c->r[5], h_out = c->r[6], w = c->r[7];
  const uint32_t h = offset_texture_width(w);
  W32(w_out, h);
  W32(h_out, 4);
  // The table is 4 rows of h two-byte entries; a plane wider than the game's limit gets a
  // frame big enough for its table instead of writing past the builder's.
  GuestFrame fr(c, std::max(kBuildFrame, 8 * h));
  video::indirect_offset_table_fill(c, fr.at(), w, h);
  video::tile_copy_8x4(c, dst, fr.at(), h, 4u, 2u);
  const uint32_t bytes = round128(8 * h);
  cache::DCFlushRange(c, dst, bytes);
  const float lod = K(video::kImgMovieTexLod);
  hle_GXInitTexObj(obj, dst, h & 0xFFFF, 4, 3, 1, 1, 0);
  hle_GXInitTexObjLOD(obj, 0, 0, lod, lod, lod, 0, 0, 0);
  c->r[3] = bytes;
}

GUEST_FN(800443FC, 308, video::frame_planes_layout) {
  const uint32_t d = c->r[3];
  const uint32_t w = R32(d + fb::kWidth), h = R32(d + fb::kHeight);
  const uint32_t cw = R32(d + fb::kChromaWidth), ch = R32(d + fb::kChromaHeight);
  const uint32_t yw = R32(d + fb::plane(0, fb::kLuma) + fb::kPresent) ? w : 0;
  const uint32_t aw = R32(d + fb::plane(0, fb::kAlpha) + fb::kPresent) ? w : 0;
  const uint32_t cpw = R32(d + fb::plane(0, fb::kRedDiff) + fb::kPresent) ? cw : 0;
  const uint32_t ysize = round128(yw * h), asize = round128(aw * h), csize = round128(cpw * ch);
  W32(c->r[4], ysize + asize);
  W32(c->r[5], ysize + asize + csize);
  W32(c->r[6], ysize);
  W32(c->r[7], ysize + asize + 2 * csize);
  W32(c->r[8], round128(8 * offset_texture_width(w)) + round128(8 * offset_texture_width(cw)));
  W32(c->r[9], yw | aw);
  W32(c->r[10], cpw);
}

GUEST_FN(80044530, 176, video::frame_textures_layout) {
  const uint32_t rec = c->r[3];
  video::frame_planes_layout(c, rec + mft::kDescription, rec + mft::kRedOffset,
                             rec + mft::kBlueOffset, rec + mft::kAlphaOffset, rec + mft::kSetSize,
                             rec + mft::kOffsetTotal, rec + mft::kLumaWidth,
                             rec + mft::kChromaWidth);
  if (R32(rec + mft::kLumaWidth) > kMaxLumaWidth) {
    c->r[3] = 0;
    return;
  }
  const uint32_t sets = R32(rec + mft::kDescription + fb::kSetCount);
  W32(rec + mft::kBufferSize, R32(rec + mft::kOffsetTotal) + R32(rec + mft::kSetSize) * sets + 127);
  video::assert_fail(c, int32_t(sets) <= 2 ? 1u : 0u, video::kFrameLayoutAssertText,
                     video::kFrameLayoutSourceText, 272);
  c->r[3] = 1;
}

GUEST_FN(800445E0, 776, video::movie_frame_textures_setup) {
  const uint32_t rec = c->r[3];
  uint32_t buffer = c->r[4];
  if (buffer == 0)
    buffer = sys::mem_alloc_align32(c, (R32(rec + mft::kBufferSize) + 31) & ~31u, kPlaneCategory);
  if (buffer == 0) {
    if (R32(rec + mft::kPlaneBuffer) != 0) {
      sys::mem_free_alt(c, R32(rec + mft::kPlaneBuffer), kPlaneCategory);
      W32(rec + mft::kPlaneBuffer, 0);
    }
    c->r[3] = 0;
    return;
  }
  W32(rec + mft::kPlaneBuffer, buffer);
  W32(rec + mft::kReady, 1);
  uint32_t base = (buffer + 127) & ~127u;
  const uint32_t desc = rec + mft::kDescription;
  const uint32_t luma_w = R32(rec + mft::kLumaWidth), chroma_w = R32(rec + mft::kChromaWidth);
  const uint32_t luma_h = R32(desc + fb::kHeight), chroma_h = R32(desc + fb::kChromaHeight);
  const uint32_t set_size = R32(rec + mft::kSetSize);
  // The record holds texture objects and descriptors for two sets; a larger count is not
  // followed past them.
  const int32_t sets =
      std::min<int32_t>(int32_t(R32(desc + fb::kSetCount)), int32_t(mft::kMaxSets));
  struct PlaneUse {
    uint32_t plane, obj, offset_field;  // offset_field 0: at the set's start
    bool chroma;
  };
  static constexpr PlaneUse kPlanes[] = {{fb::kLuma, mft::kLumaObj, 0, false},
                                         {fb::kRedDiff, mft::kRedObj, mft::kRedOffset, true},
                                         {fb::kBlueDiff, mft::kBlueObj, mft::kBlueOffset, true},
                                         {fb::kAlpha, mft::kAlphaObj, mft::kAlphaOffset, false}};
  for (int32_t s = 0; s < sets; ++s) {
    for (const PlaneUse& p : kPlanes) {
      const uint32_t d = desc + fb::plane(uint32_t(s), p.plane);
      if (R32(d + fb::kPresent) == 0) continue;
      const uint32_t at = base + (p.offset_field ? R32(rec + p.offset_field) : 0);
      const uint32_t pitch = p.chroma ? chroma_w : luma_w;
      W32(d + fb::kBuffer, at);
      W32(d + fb::kPitch, pitch);
      init_plane_object(rec + mft::kSetObjects * uint32_t(s) + p.obj, at, pitch,
                        p.chroma ? chroma_h : luma_h);
    }
    base += set_size;
    irq_check(c);
  }
  W32(rec + mft::kStoreSize, set_size);
  base +=
      video::indirect_texture_build(c, base, rec + mft::kLumaOffsetObj, rec + mft::kLumaOffsetWidth,
                                    rec + mft::kLumaOffsetHeight, R32(desc + fb::kWidth));
  video::indirect_texture_build(c, base, rec + mft::kChromaOffsetObj, rec + mft::kChromaOffsetWidth,
                                rec + mft::kChromaOffsetHeight, R32(desc + fb::kChromaWidth));
  c->r[3] = 1;
}

GUEST_FN(800448E8, 48, video::frame_textures_store_current) {
  const uint32_t rec = c->r[3];
  const uint32_t cur = R32(rec + mft::kDescription + fb::kCurrent);
  if (cur >= mft::kMaxSets) return;  // no set of this record: nothing of it to write back
  hle_DCStoreRange(R32(rec + mft::kDescription + fb::plane(cur, fb::kLuma) + fb::kBuffer),
                   R32(rec + mft::kStoreSize));
}
