// The movie info table: a movie object's name without its extension, compared without regard
// to case, picks its 32-byte entry, whose properties are copied into the object.
#include "game/video/movie_frame_textures.h"
#include "game/video/movie_manager.h"
#include "game/video/movie_names.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"

namespace {
namespace mo = video::movie_object;
namespace mx = video::movie_object;
namespace mi = video::movie_info;
constexpr uint32_t kLast = video::kMovieLookupLimit - 1;  // room for the characters

// The entry whose name equals `key` (ignoring case), or 0.
uint32_t find_entry(Ctx* c, uint32_t key) {
  for (uint32_t e = video::kMovieInfoTable; R32(e + mi::kName) != 0; e += mi::kSize) {
    if (crt::string_compare_nocase(c, R32(e + mi::kName), key) == 0) return e;
    irq_check(c);
  }
  return 0;
}
}  // namespace

GUEST_FN(800558D0, 328, video::movie_lookup_info) {
  const uint32_t movie = c->r[3];
  const uint32_t name = movie + mo::kName;
  if (R32(movie + mx::kInfo) == 0) {
    GuestFrame fr(c, video::kMovieLookupLimit + video::kMovieFormatBuffer);
    const uint32_t key = fr.at(0), message = fr.at(video::kMovieLookupLimit);
    // A name too long for the lookup buffer matches no entry (its cut form is only reported).
    const bool fits = crt::strlen(c, name) <= kLast;
    if (fits) {
      crt::strcpy(c, key, name);
    } else {
      crt::string_copy_bounded(c, key, name, kLast);
      W8(key + kLast, 0);
    }
    if (const uint32_t dot = crt::strrchr(c, key, '.')) W8(dot, 0);
    if (fits) {
      W32(movie + mx::kInfo, find_entry(c, key));
    } else {
      log_line("movie", "name longer than %u characters: no info entry", kLast);
    }
    if (R32(movie + mx::kInfo) == 0) {
      crt::format_into_buffer(c, message, video::kMovieNoInfoFormat, key);
      video::assert_fail(c, 0u, message, video::kMovieSourceText, video::kMovieNoInfoLine);
    }
  }
  if (const uint32_t e = R32(movie + mx::kInfo)) {
    W32(movie + mo::kWidth, R32(e + mi::kWidth));
    W32(movie + mo::kHeight, R32(e + mi::kHeight));
    W32(movie + mo::kFrameCount, R32(e + mi::kFrameCount));
    W32(movie + mx::kRateNumerator, R32(e + mi::kRateNumerator));
    W32(movie + mx::kRateDivisor, R32(e + mi::kRateDivisor));
    W32(movie + mx::kSelection, R32(e + mi::kSelection));
  }
  c->r[3] = R32(movie + mx::kInfo);
}
