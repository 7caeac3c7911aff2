// Starting a movie by name: the name goes into the movie object, the info table gives its
// properties, and the source is chosen: a name with exactly one directory separator is
// rewritten for streaming when the request or the info entry's selection asks for a stream;
// a streamed movie opens at once and takes its properties from the kit, an in-memory movie
// gets the suffix of the file the file layer reads.
#include "game/system/debug_print.h"
#include "game/video/movie_manager.h"
#include "game/video/movie_names.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

namespace {
namespace mo = video::movie_object;
namespace mx = video::movie_object;
namespace kh = video_kit::handle;
constexpr uint32_t kLast = video::kMovieNameLimit - 1;  // room for the characters

// Copies a name into the object's name field; a longer name than the field holds is cut.
void name_copy(Ctx* c, uint32_t field, uint32_t src) {
  if (crt::strlen(c, src) <= kLast) {
    crt::strcpy(c, field, src);
    return;
  }
  log_line("movie", "name longer than %u characters cut", kLast);
  crt::string_copy_bounded(c, field, src, kLast);
  W8(field + kLast, 0);
}

// Appends to the name field as far as it has room.
void name_append(Ctx* c, uint32_t field, uint32_t tail) {
  const uint32_t len = crt::strlen(c, field);
  if (len + crt::strlen(c, tail) <= kLast) {
    crt::string_append(c, field, tail);
    return;
  }
  log_line("movie", "name suffix cut to fit %u characters", kLast);
  crt::string_copy_bounded(c, field + len, tail, kLast - len);
  W8(field + kLast, 0);
}

uint32_t count_slashes(Ctx* c, uint32_t s) {
  uint32_t n = 0;
  for (uint32_t i = crt::strlen(c, s) + 1; i-- > 0;) {
    if (R8(s + i) == '/') ++n;
    irq_check(c);
  }
  return n;
}
}  // namespace

GUEST_FN(8005494C, 412, video::movie_start_by_name) {
  const uint32_t movie = c->r[3], name = c->r[4];
  const uint8_t request = uint8_t(c->r[5]);
  const uint32_t field = movie + mo::kName;
  name_copy(c, field, name);
  const bool listed = video::movie_lookup_info(c, movie) != 0;
  int32_t known = listed;
  W8(movie + mo::kSource, request);

  if (count_slashes(c, field) == 1 &&
      (double(R32(movie + mx::kSelection)) > RF64(video::kImgStreamSelection) ||
       R8(movie + mo::kSource) != 0)) {
    GuestFrame fr(c, video::kMovieFormatBuffer);
    const uint32_t tail = crt::strrchr(c, field, '/');
    crt::format_into_buffer(c, fr.at(0), video::kMovieStreamNameFormat, tail);
    name_copy(c, field, fr.at(0));
    W8(movie + mo::kSource, 1);
  }

  if (R8(movie + mo::kSource) == 0) {
    name_append(c, field, video::kMovieMemorySuffix);
  } else {
    sys::debug_print(c, video::kMovieStreamMessage, field);
    video::movie_open(c, movie);
    known = 1;
    if (const uint32_t h = R32(movie + mo::kKitHandle)) {
      W32(movie + mo::kWidth, R32(h + kh::kWidth));
      W32(movie + mo::kHeight, R32(h + kh::kHeight));
      W32(movie + mo::kFrameCount, R32(h + kh::kFrameCount));
      W32(movie + mx::kRateNumerator, R32(h + kh::kRateNumerator));
      W32(movie + mx::kRateDivisor, R32(h + kh::kRateDivisor));
    } else {
      // The kit could not open the stream: only the info entry (if any) tells the properties.
      log_line("movie", "stream of %s did not open",
               crt_read_str(field, video::kMovieNameLimit).c_str());
      known = listed;
    }
  }
  c->r[3] = uint32_t(known);
}
