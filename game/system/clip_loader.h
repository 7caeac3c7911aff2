// The clip loader: the routine that the image's loader table names for movie clips. It opens a
// clip into a `media_record` by starting a movie object on the clip's name (read into memory or
// streamed, by the resource kind), copies the object's size, frame count and rate into the
// record and gives the record its close hook. The clip pixel query reads the shown frame of the
// record's movie.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sys {
// r3 name, r4 `media_record`, r5 resource kind (2 and 3: the file is read into memory; 4 and 5:
// the video kit streams it): starts a new movie object on the name (backslashes read as
// slashes) and fills the record from it: frame count, height and width, frames per second and
// time per frame, the open word, the movie object and the close hook clip_close. 1 when
// opened; 0 when not (another kind, a name longer than the buffer, no object, or a movie whose
// properties are unknown: its object is destroyed), with the record's open word and movie
// cleared.
GUEST_DECL(clip_open, 8007FBB8, int32_t(uint32_t name, uint32_t record, uint32_t kind));
// r3 `media_record`: the close hook. Closes and frees the record's movie object, when it has
// one, and clears the record's movie and open words (a second call finds nothing to close).
// Returns the record.
GUEST_DECL(clip_close, 8007FD48, uint32_t(uint32_t record));
// r3 `media_record`, r4 frame word (not read), r5 column, r6 row: the byte at (column, row) of
// the shown frame's 8-bit plane of the record's movie, 255 when the record has no open movie,
// the movie no frame buffers or the frame no plane. Column and row are not checked: the callers
// keep them inside the picture.
GUEST_DECL(resource_plane_lookup, 8007FE3C,
           uint32_t(uint32_t record, uint32_t frame, int32_t column, int32_t row));

// The buffer clip_open copies the clip's name into (128 bytes with the terminator: the movie
// object's name field).
inline constexpr uint32_t kClipNameBuffer = 0x8025A0A0u;
inline constexpr uint32_t kClipNameSize = 128;
// Resource kinds of the clips read into memory and of the streamed ones.
inline constexpr uint32_t kClipKindMemoryA = 2, kClipKindMemoryB = 3;
inline constexpr uint32_t kClipKindStreamA = 4, kClipKindStreamB = 5;
}  // namespace sys
