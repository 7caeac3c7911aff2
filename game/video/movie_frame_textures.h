// Movie frame textures: lays the decoded planes of a movie frame out for the GPU and builds the
// offset textures that let it sample linear planes. The module also holds the game's assertion
// hook, which does nothing.
#pragma once
#include <cstdint>

#include "runtime/decl.h"
#include "sdk/video_kit/video_kit.h"

namespace video {
// r3 condition, r4 expression text, r5 source-file name, r6 line: does nothing.
GUEST_DECL(assert_fail, 80044168,
           void(uint32_t condition, uint32_t expression, uint32_t file, int32_t line));
// r3 record: frees its plane buffer (category 12) when it has one.
GUEST_DECL(frame_textures_free_planes, 8004416C, void(uint32_t record));
// r3 table, r4 plane width in pixels, r5 row stride in entries: the 4-row offset table.
GUEST_DECL(indirect_offset_table_fill, 800441B0,
           void(uint32_t table, uint32_t width, uint32_t stride));
// r3 destination, r4 source, r5 units per row, r6 rows, r7 bytes per unit: a linear image into
// 32-byte tiles of 4 rows x 8 bytes.
GUEST_DECL(tile_copy_8x4, 8004423C,
           void(uint32_t dst, uint32_t src, uint32_t units, uint32_t rows, uint32_t unit_bytes));
// r3 destination (128-byte aligned), r4 texture object, r5/r6 addresses receiving its width and
// height, r7 plane width: builds one offset texture; the bytes it occupies.
GUEST_DECL(indirect_texture_build, 800442E0,
           uint32_t(uint32_t dst, uint32_t tex_obj, uint32_t width_out, uint32_t height_out,
                    uint32_t width));
// r3 frame-buffer description; r4-r10 addresses receiving the red-difference, blue-difference
// and alpha offsets, the plane-set size, the offset-texture total, the luma and chroma widths.
GUEST_DECL(frame_planes_layout, 800443FC,
           void(uint32_t desc, uint32_t red_offset, uint32_t blue_offset, uint32_t alpha_offset,
                uint32_t set_size, uint32_t offset_total, uint32_t luma_width,
                uint32_t chroma_width));
// r3 record (description filled): the plane layout; 1, or 0 for a luma width above 1024.
GUEST_DECL(frame_textures_layout, 80044530, int32_t(uint32_t record));
// r3 record (laid out), r4 plane buffer or 0 to allocate one: places the planes and builds the
// texture objects; 1, or 0 when no buffer could be had.
GUEST_DECL(movie_frame_textures_setup, 800445E0, int32_t(uint32_t record, uint32_t buffer));
// r3 record: writes the current plane set back from the data cache.
GUEST_DECL(frame_textures_store_current, 800448E8, void(uint32_t record));

// `movie_frame_textures` (520 bytes, category 11, 32-byte aligned).
namespace movie_frame_textures {
inline constexpr uint32_t kSize = 520;
inline constexpr uint32_t kSetObjects = 128;  // set s: texture objects at 128 x s
inline constexpr uint32_t kLumaObj = 0, kRedObj = 32, kBlueObj = 64, kAlphaObj = 96;
inline constexpr uint32_t kDescription = 256;  // 120-byte video_kit::frame_buffers record
// Words of the description the colour conversion reads: the plane sizes (the luma size is the
// alpha plane's too), the set decoded last and the alpha plane buffer of set 0 (0: no alpha).
inline constexpr uint32_t kLumaPlaneWidth = kDescription + video_kit::frame_buffers::kWidth;
inline constexpr uint32_t kLumaPlaneHeight = kDescription + video_kit::frame_buffers::kHeight;
inline constexpr uint32_t kChromaPlaneWidth = kDescription + video_kit::frame_buffers::kChromaWidth;
inline constexpr uint32_t kChromaPlaneHeight =
    kDescription + video_kit::frame_buffers::kChromaHeight;
inline constexpr uint32_t kCurrentSet = kDescription + video_kit::frame_buffers::kCurrent;
inline constexpr uint32_t kAlphaBuffer0 =
    kDescription + video_kit::frame_buffers::plane(0, video_kit::frame_buffers::kAlpha) +
    video_kit::frame_buffers::kBuffer;
inline constexpr uint32_t kPlaneBuffer = 376;  // u32 category-12 block, 0: none
inline constexpr uint32_t kStoreSize = 380;    // u32 bytes written back per frame (a set)
inline constexpr uint32_t kLumaOffsetWidth = 384, kLumaOffsetHeight = 388;          // u32
inline constexpr uint32_t kChromaOffsetWidth = 392, kChromaOffsetHeight = 396;      // u32
inline constexpr uint32_t kRedOffset = 400, kBlueOffset = 404, kAlphaOffset = 408;  // u32
inline constexpr uint32_t kSetSize = 412;      // u32 bytes of one plane set
inline constexpr uint32_t kOffsetTotal = 416;  // u32 bytes of the two offset textures
inline constexpr uint32_t kLumaWidth = 420;    // u32 luma and alpha pitch
inline constexpr uint32_t kChromaWidth = 424;  // u32 chroma pitch
inline constexpr uint32_t kBufferSize = 428;   // u32 plane buffer size before rounding
inline constexpr uint32_t kReady = 432;        // u32 1 once the plane buffer is in place
inline constexpr uint32_t kLumaOffsetObj = 436, kChromaOffsetObj = 468;  // 32-byte texture objects
inline constexpr uint32_t kSetShown = 500;      // 2 x u32, set by the colour conversion
inline constexpr uint32_t kKitHandle = 508;     // u32 handle the buffers were built for
inline constexpr uint32_t kLastSetup = 512;     // u32 video frame count of the last TEV set-up
inline constexpr uint32_t kDecodedFrame = 516;  // u32 frame last decoded, from 1
inline constexpr uint32_t kMaxSets = video_kit::frame_buffers::kMaxSets;
}  // namespace movie_frame_textures

// Image constants: the LOD value of every movie texture object, and the layout assertion's
// expression and source texts.
inline constexpr uint32_t kImgMovieTexLod = 0x8038A498u;
inline constexpr uint32_t kFrameLayoutAssertText = 0x80192A60u;
inline constexpr uint32_t kFrameLayoutSourceText = 0x80192A99u;
}  // namespace video
