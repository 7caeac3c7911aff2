// Movie frame loading and draw preparation: decodes a movie's wanted frame into a frame-texture
// record for one user of the movie and prepares the texture environment to draw it.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// r3 address of a frame-texture word: frees the record held there and clears the word.
GUEST_DECL(buffer_free_checked, 800556DC, void(uint32_t slot));
// r3 movie object, r4 playback record, r5 address of the frame-texture word: 1 when the wanted
// frame was decoded into the record held there, 0 when the movie cannot give a frame yet.
GUEST_DECL(movie_frame_load, 80055A18, int32_t(uint32_t movie, uint32_t playback, uint32_t slot));
// r3 current playback record, r4 previous one, r5 address of the frame-texture word: 1 when a
// frame of either movie is ready and the texture environment is set up for it, else 0.
GUEST_DECL(movie_prepare_draw, 80055EB0,
           int32_t(uint32_t current, uint32_t previous, uint32_t slot));

// `movie_playback`: what one user of a movie object keeps (its first 20 bytes).
namespace movie_playback {
inline constexpr uint32_t kMovie = 0;      // u32 movie object
inline constexpr uint32_t kKitHandle = 4;  // u32 private kit handle on the file in memory, 0: none
inline constexpr uint32_t kData = 8;       // u32 the file data the private handle was opened on
inline constexpr uint32_t kFrame = 12;     // s32 frame to show, from 0
inline constexpr uint32_t kLastDraw = 16;  // u32 video frame count of the last draw prepared
}  // namespace movie_playback

// Image texts of the assertions and the debug print (which prints nothing).
inline constexpr uint32_t kMovieNoFileText = 0x80197269u;      // line 897
inline constexpr uint32_t kMovieKitErrorFormat = 0x8019728Au;  // with the kit's error text
inline constexpr uint32_t kMovieKitErrorWhere = 0x80197160u;
inline constexpr uint32_t kMovieHandleText = 0x801971DAu;  // lines 759, 934, 944
inline constexpr uint32_t kMovieRecordText = 0x801971F6u;  // line 750
}  // namespace video
