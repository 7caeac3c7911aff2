// Movie names, the movie info table and movie quads: starts a movie object from a file name
// (properties from the info table or from the kit, streamed or read into memory) and sets up and
// steps the movie_quad records through which movies are shown on quads.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// r3 movie object (registered, closed), r4 file name, r5 source request (0 read into memory,
// 1 stream): names the object, chooses its source and, for a stream, opens it; 1 when the
// movie's properties are known (an info entry matched, or the kit gave them), else 0.
GUEST_DECL(movie_start_by_name, 8005494C, int32_t(uint32_t movie, uint32_t name, uint8_t source));
// r3 movie object: its movie_info entry (looked up by name once), 0 when none matches; copies
// the entry's properties into the object.
GUEST_DECL(movie_lookup_info, 800558D0, uint32_t(uint32_t movie));
// r3 quad, r4 movie object, f1 width, f2 height, f3-f5 centre x, y, z: sets the quad up.
GUEST_DECL(movie_accessor_a, 80055FEC,
           void(uint32_t quad, uint32_t movie, float width, float height, float x, float y,
                float z));
// r3 quad or 0, r4 delete flag (signed 16-bit): frees the quad's frame textures, stops its
// movie and, for a positive flag, deletes the quad; returns r3.
GUEST_DECL(movie_quad_destroy, 80056040, uint32_t(uint32_t quad, int16_t flag));
// r3 quad, f1 width, f2 height, f3-f5 centre x, y, z: sets the quad's size and place.
GUEST_DECL(movie_accessor_b, 800560B0,
           void(uint32_t quad, float width, float height, float x, float y, float z));
// r3 quad, r4 movie object: gives the quad that movie.
GUEST_DECL(movie_quad_set_movie, 800560E8, void(uint32_t quad, uint32_t movie));
// r3 quad, r4 frame numbered from 0: stores it and sets the quad's movie to it.
GUEST_DECL(movie_object_set_frame, 800560F0, void(uint32_t quad, int32_t frame));
// r3 quad: its frame, numbered from 0.
GUEST_DECL(movie_quad_get_frame, 80056120, int32_t(uint32_t quad));
// r3 quad: the frame count of its movie.
GUEST_DECL(movie_frame_count, 80056128, int32_t(uint32_t quad));
// r3 quad: steps its movie by one frame; returns the movie's wanted frame after the step.
GUEST_DECL(movie_accessor_c, 80056134, int32_t(uint32_t quad));
// r3 movie_quad, r4 file name, r5 source request (0 read into memory, 1 stream): gives the quad
// a movie object when it has none and starts the movie; 1 when its properties are known.
GUEST_DECL(movie_layer_init, 80056174, int32_t(uint32_t quad, uint32_t name, uint8_t source));

// movie_quad: the caller's record of a movie shown on a quad (64 bytes for the loading screen's).
namespace movie_quad {
inline constexpr uint32_t kSize = 64;
inline constexpr uint32_t kX = 0, kY = 4, kZ = 8;     // f32 centre
inline constexpr uint32_t kWidth = 24, kHeight = 28;  // f32
inline constexpr uint32_t kMovie = 32;                // u32 movie object
inline constexpr uint32_t kFrameTextures = 36;        // u32 movie_frame_textures record
inline constexpr uint32_t kPlayback = 40;             // 20 bytes: the quad's movie_playback
inline constexpr uint32_t kFrame = 52;  // s32 frame, from 0 (the playback record's frame)
}  // namespace movie_quad
static_assert(movie_quad::kFrame + 4 <= movie_quad::kSize);
// The mesh layer's static movie_quad.
inline constexpr uint32_t kMovieQuadStatic = 0x8023C0C8u;

// movie_info_table: 32-byte movie_info entries of the game's data, ended by a null name.
inline constexpr uint32_t kMovieInfoTable = 0x801AB0B8u;
// An entry (32 bytes).
namespace movie_info {
inline constexpr uint32_t kSize = 32;
inline constexpr uint32_t kName = 0;  // u32 name without extension (compared ignoring case)
inline constexpr uint32_t kWidth = 4, kHeight = 8, kFrameCount = 12;  // u32
inline constexpr uint32_t kRateNumerator = 16, kRateDivisor = 20;     // u32
inline constexpr uint32_t kSelection = 24;  // u32: above kImgStreamSelection streams the movie
}  // namespace movie_info

// Image data of the name handling.
inline constexpr uint32_t kImgStreamSelection = 0x8038A710u;     // f64 selection threshold
inline constexpr uint32_t kMovieStreamNameFormat = 0x801971B3u;  // applied to "/name..."
inline constexpr uint32_t kMovieMemorySuffix = 0x801971C3u;      // appended for source 0
inline constexpr uint32_t kMovieStreamMessage = 0x801971C8u;     // debug print of a stream
inline constexpr uint32_t kMovieNoInfoFormat = 0x80197258u;      // assertion text, no entry
inline constexpr uint32_t kMovieNameLimit = 128;     // the object's name field, NUL included
inline constexpr uint32_t kMovieLookupLimit = 64;    // the lookup buffer, NUL included
inline constexpr uint32_t kMovieFormatBuffer = 256;  // the formatting buffers
inline constexpr int32_t kMovieNoInfoLine = 866;

}  // namespace video
