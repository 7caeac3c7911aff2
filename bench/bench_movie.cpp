// Movie decode: one 640 x 480 frame per iteration, frames in order over a 30-frame movie (the
// wrap back to frame 1 included), decoded by the video kit into frame buffers registered in guest
// memory, beside the libraries' own decode of the same movie into their own frames. The kit's
// cost over the libraries' is its plane copy into the guest planes (and the frame bookkeeping).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_ctx.h"
#include "formats/sdk/video_kit/movie_maker.h"
#include "game/flow/main_module.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/os/arena.h"
#include "sdk/video_kit/video_kit.h"

namespace {
namespace fb = video_kit::frame_buffers;

constexpr int kFrames = 30;
// kDesc sits below the MEM1 arena start set in the kit benchmark, and kPlanes lies in the 8 MiB
// kept free below the MEM2 arena start, so the heaps cannot hand out memory over either.
constexpr uint32_t kData = 0x90400000u, kDesc = 0x80300000u, kPlanes = kMem2Base;

// Codec 0 is lossy MPEG-4 and any other value is lossless FFV1. The two settings differ only in
// codec, group length and options; size and frame count are shared.
MovieSpec spec_for(int codec) {
  MovieSpec s;
  s.width = 640;
  s.height = 480;
  s.frames = kFrames;
  if (codec == 0) {
    s.codec = "mpeg4";
    s.gop = 12;
    s.options = {{"qscale", "4"}};
  } else {
    s.codec = "ffv1";
    s.gop = 1;
  }
  return s;
}
const char* codec_name(int codec) { return codec == 0 ? "mpeg4" : "ffv1"; }

// Each movie is made on first use and then kept for the whole run, so both benchmarks decode
// identical bytes and the returned reference stays valid. The index must be 0 or 1.
const std::vector<uint8_t>& movie(int codec) {
  static std::vector<uint8_t> made[2];
  if (made[codec].empty()) made[codec] = make_movie(spec_for(codec));
  return made[codec];
}

void BM_MovieKitDecode640x480(benchmark::State& state) {
  const int codec = int(state.range(0));
  const std::vector<uint8_t>& file = movie(codec);
  runtime_reset();
  Ctx c = bench_caller_ctx();
  c.r[1] = 0x817FFF00u;
  // The arena bounds have to be in place before mem_heaps_init, and the stack pointer set above
  // lies past the MEM1 arena's end.
  hle_OSSetMEM1ArenaLo(0x80400000u);
  hle_OSSetMEM1ArenaHi(0x81000000u);
  hle_OSSetMEM2ArenaLo(kMem2Base + (8u << 20));
  hle_OSSetMEM2ArenaHi(kMem2Base + (48u << 20));
  mem_heaps_init(&c);
  hle_video_kit_set_memory_callbacks(flow::kit_alloc_shim_alloc32_12,
                                     flow::kit_alloc_shim_free_alt_12);
  mem_write_block(kData, file.data(), uint32_t(file.size()));
  uint32_t h = hle_video_kit_open(&c, kData, video_kit::kOpenFromMemory, uint32_t(file.size()));
  if (!h || !hle_video_kit_get_frame_buffers_info(h, kDesc)) {
    state.SkipWithError("the kit does not open the movie");
    return;
  }
  uint32_t at = kPlanes;
  // The info call has filled in the set count and the present flags; this loop supplies a buffer
  // address and pitch for each plane in use, and registration follows once all are written.
  for (uint32_t s = 0; s < R32(kDesc + fb::kSetCount); ++s) {
    for (uint32_t p = 0; p < fb::kPlanes; ++p) {
      uint32_t d = kDesc + fb::plane(s, p);
      if (!R32(d + fb::kPresent)) continue;
      // The two colour-difference planes have half the width and half the height, 320 x 240; any
      // other plane is full size.
      bool chroma = p == fb::kRedDiff || p == fb::kBlueDiff;
      uint32_t w = chroma ? 320 : 640, rows = chroma ? 240 : 480;
      W32(d + fb::kBuffer, at);
      W32(d + fb::kPitch, w);
      // Rounds the next address up to a multiple of 128. Here 307,200 and 76,800 bytes are already
      // 2,400 and 600 times 128, so planes are packed without gaps.
      at += (w * rows + 127) & ~127u;
    }
  }
  hle_video_kit_register_frame_buffers(h, kDesc);
  int frame = 0;
  for (auto _ : state) {
    // Frame numbers start at 1: 0 gives 1, 29 gives 30, and 30 wraps to 1.
    frame = frame % kFrames + 1;
    hle_video_kit_goto_frame(h, frame, 0);
    if (!hle_video_kit_decode_frame(h)) {
      // SkipWithError does not leave the loop by itself, hence the break; the kit is still closed
      // below.
      state.SkipWithError(video_kit_last_error_text().c_str());
      break;
    }
  }
  hle_video_kit_close(h);
  state.SetLabel(codec_name(codec));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovieKitDecode640x480)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The libraries alone: read a packet, decode it into their own frame, rewind at the end.
void BM_MovieLibraryDecode640x480(benchmark::State& state) {
  const int codec = int(state.range(0));
  const std::vector<uint8_t>& file = movie(codec);
  MovieMemoryReader rd{&file};
  AVIOContext* io = rd.context(32 * 1024);
  AVFormatContext* fmt = avformat_alloc_context();
  // The reader's context must be attached before the open call, which then reads the movie from
  // memory through it.
  fmt->pb = io;
  avformat_open_input(&fmt, "", nullptr, nullptr);
  avformat_find_stream_info(fmt, nullptr);
  int si = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* dc = avcodec_find_decoder(fmt->streams[si]->codecpar->codec_id);
  AVCodecContext* dec = avcodec_alloc_context3(dc);
  avcodec_parameters_to_context(dec, fmt->streams[si]->codecpar);
  // Takes effect only if set before avcodec_open2; it limits decoding to one thread.
  dec->thread_count = 1;
  avcodec_open2(dec, dc, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* fr = av_frame_alloc();
  for (auto _ : state) {
    // A packet need not yield a frame at once, so packets are fed until the decoder returns one.
    for (;;) {
      if (avcodec_receive_frame(dec, fr) == 0) break;
      if (av_read_frame(fmt, pkt) < 0) {
        av_seek_frame(fmt, si, 0, AVSEEK_FLAG_BACKWARD);
        // Clears the decoder's end-of-movie state so that decoding restarts cleanly from the first
        // packet.
        avcodec_flush_buffers(dec);
        continue;
      }
      if (pkt->stream_index == si) avcodec_send_packet(dec, pkt);
      av_packet_unref(pkt);
    }
    benchmark::DoNotOptimize(fr->data[0][0]);
    av_frame_unref(fr);
  }
  av_frame_free(&fr);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  avformat_close_input(&fmt);
  // Closing the input leaves a caller-supplied I/O context alone, and freeing that context does
  // not free its buffer, so both are released here, buffer first.
  av_freep(&io->buffer);
  avio_context_free(&io);
  state.SetLabel(codec_name(codec));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovieLibraryDecode640x480)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}  // namespace
