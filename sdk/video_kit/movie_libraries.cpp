/*
 * Opens the four FFmpeg libraries by versioned name and fills one table of function pointers from
 * them. The first call of movie_libraries does the work under a once-flag; later calls return the
 * same table or the same failure text.
 */
#include "sdk/video_kit/movie_libraries.h"

#include <mutex>

#include "runtime/platform.h"

namespace {
#define DM_STRING(x) #x
// The major version goes through DM_STRING so that its macro is expanded before being quoted: 59
// gives "libavformat.so.59", not the macro's name.
#define DM_SONAME(lib, major) "lib" #lib ".so." DM_STRING(major)
constexpr const char* kAvutil = DM_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kAvcodec = DM_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvformat = DM_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR);
constexpr const char* kSwscale = DM_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR);
#undef DM_SONAME
#undef DM_STRING

std::once_flag g_once;
MovieLibraries g_libs;
bool g_loaded = false;
std::string g_why;

void load() {
  struct Lib {
    const char* name;
    void* handle;
  } avutil{kAvutil, nullptr}, avcodec{kAvcodec, nullptr}, avformat{kAvformat, nullptr},
      swscale{kSwscale, nullptr};
  for (Lib* l : {&avutil, &avcodec, &avformat, &swscale}) {
    std::string why;
    l->handle = platform_library_open(l->name, &why);
    if (!l->handle) {
      g_why = why;
      return;
    }
  }
#define DM_MOVIE_LIBRARY_BIND(lib, fn)                                                     \
  g_libs.fn = reinterpret_cast<decltype(&::fn)>(platform_library_symbol(lib.handle, #fn)); \
  if (!g_libs.fn) {                                                                        \
    g_why = std::string(lib.name) + " has no " #fn;                                        \
    return;                                                                                \
  }
  // A missing symbol returns from load() at once, leaving g_loaded false, so a partly filled table
  // is never handed out.
  DM_MOVIE_LIBRARY_FUNCTIONS(DM_MOVIE_LIBRARY_BIND)
#undef DM_MOVIE_LIBRARY_BIND
  g_loaded = true;
}
}  // namespace

const MovieLibraries* movie_libraries(std::string* why) {
  // A failed load is not retried, even if the libraries appear later in the run.
  std::call_once(g_once, load);
  if (!g_loaded && why) *why = g_why;
  return g_loaded ? &g_libs : nullptr;
}
