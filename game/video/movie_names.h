// Movie names, the movie info table and movie quads: starts a movie object from a file name
// (properties from the info table or from the kit, streamed or read into memory) and sets up and
// steps the movie_quad records through which movies are shown on quads.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// r3 quad, r4 movie object, f1 width, f2 height, f3-f5 centre x, y, z: sets the quad up.
GUEST_DECL(movie_accessor_a, 80055FEC,
           void(uint32_t quad, uint32_t movie, float width, float height, float x, float y,
                float z));
// r3 quad, f1 width, f2 height, f3-f5 centre x, y, z: sets the quad's size and place.
GUEST_DECL(movie_accessor_b, 800560B0,
           void(uint32_t quad, float width, float height, float x, float y, float z));
// r3 quad, r4 frame numbered from 0: stores it and sets the quad's movie to it.
GUEST_DECL(movie_object_set_frame, 800560F0, void(uint32_t quad, int32_t frame));
// r3 quad: the frame count of its movie.
GUEST_DECL(movie_frame_count, 80056128, int32_t(uint32_t quad));
// r3 quad: steps its movie by one frame; returns the movie's wanted frame after the step.
GUEST_DECL(movie_accessor_c, 80056134, int32_t(uint32_t quad));
// r3 movie_quad, r4 file name, r5 source request (0 read into memory, 1 stream): gives the quad
// a movie object when it has none and starts the movie; 1 when its properties are known.
GUEST_DECL(movie_layer_init, 80056174, int32_t(uint32_t quad, uint32_t name, uint8_t source));

namespace movie_quad {
inline constexpr uint32_t kX = 0, kY = 4, kZ = 8;  // f32 centre
inline constexpr uint32_t kWidth = 24, kHeight = 28;
inline constexpr uint32_t kMovie = 32;          // movie object
inline constexpr uint32_t kFrameTextures = 36;  // movie_frame_textures record
inline constexpr uint32_t kFrame = 52;          // s32 frame, from 0
}  // namespace movie_quad
}  // namespace video
