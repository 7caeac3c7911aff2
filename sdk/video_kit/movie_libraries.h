// The movie libraries (FFmpeg) for the video kit, loaded when the first movie is opened rather
// than with the program: they bring a hundred-odd shared libraries that the dynamic loader would
// otherwise map before the program's first instruction (some 30 ms in which a stop signal would
// end the process unserved). The kit calls every library function through the table.
#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <string>

// Each function the kit calls, with its library: avutil, avcodec, avformat or swscale.
#define DM_MOVIE_LIBRARY_FUNCTIONS(X)       \
  X(avutil, av_frame_alloc)                 \
  X(avutil, av_frame_free)                  \
  X(avutil, av_frame_get_buffer)            \
  X(avutil, av_frame_unref)                 \
  X(avutil, av_free)                        \
  X(avutil, av_freep)                       \
  X(avutil, av_get_pix_fmt_name)            \
  X(avutil, av_log_format_line2)            \
  X(avutil, av_log_set_callback)            \
  X(avutil, av_malloc)                      \
  X(avutil, av_pix_fmt_desc_get)            \
  X(avutil, av_strerror)                    \
  X(avcodec, av_packet_alloc)               \
  X(avcodec, av_packet_free)                \
  X(avcodec, av_packet_unref)               \
  X(avcodec, avcodec_alloc_context3)        \
  X(avcodec, avcodec_find_decoder)          \
  X(avcodec, avcodec_flush_buffers)         \
  X(avcodec, avcodec_free_context)          \
  X(avcodec, avcodec_get_name)              \
  X(avcodec, avcodec_open2)                 \
  X(avcodec, avcodec_parameters_to_context) \
  X(avcodec, avcodec_receive_frame)         \
  X(avcodec, avcodec_send_packet)           \
  X(avformat, av_find_best_stream)          \
  X(avformat, av_read_frame)                \
  X(avformat, av_seek_frame)                \
  X(avformat, avformat_alloc_context)       \
  X(avformat, avformat_close_input)         \
  X(avformat, avformat_find_stream_info)    \
  X(avformat, avformat_open_input)          \
  X(avformat, avio_alloc_context)           \
  X(avformat, avio_context_free)            \
  X(swscale, sws_freeContext)               \
  X(swscale, sws_getCachedContext)          \
  X(swscale, sws_scale)

struct MovieLibraries {
#define DM_MOVIE_LIBRARY_FIELD(lib, name) decltype(&::name) name;
  DM_MOVIE_LIBRARY_FUNCTIONS(DM_MOVIE_LIBRARY_FIELD)
#undef DM_MOVIE_LIBRARY_FIELD
};

// The libraries of the major versions the kit was built against ("libavformat.so.59", ...),
// loaded at the first call and kept for the run; nullptr when they cannot be (not installed, or
// a function missing), with the reason in `why` (the same at every later call).
const MovieLibraries* movie_libraries(std::string* why);
