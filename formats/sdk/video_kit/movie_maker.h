// Short movies made at test time with FFmpeg's encoders (no movie files in the tree), and
// reference decodes of them: the tests, the movie fuzz target and the movie benchmark use these.
// Header only, so that the fuzz executables (which link no test code) can use it too.
#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

struct MovieSpec {
  std::string codec = "ffv1";
  std::string container = "nut";
  AVPixelFormat pix_fmt = AV_PIX_FMT_YUV420P;
  int width = 32, height = 16;
  int frames = 6;
  int gop = 1;       // key frame interval
  int b_frames = 0;  // frames decoded after the ones shown behind them
  int rate_num = 30, rate_den = 1;
  std::map<std::string, std::string> options;  // encoder options
};

// The test picture: every byte of plane `p` at (x, y) of frame `f` (from 1).
inline uint8_t movie_pattern(int f, int p, int x, int y) {
  return uint8_t(x * 7 + y * 13 + f * 29 + p * 71 + ((x ^ y) & 0x0C) * 3);
}

// Frame `f` of the spec as the encoder is given it.
inline AVFrame* movie_source_frame(const MovieSpec& s, int f) {
  AVFrame* fr = av_frame_alloc();
  fr->format = s.pix_fmt;
  fr->width = s.width;
  fr->height = s.height;
  if (av_frame_get_buffer(fr, 32) < 0) throw std::runtime_error("av_frame_get_buffer");
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(s.pix_fmt);
  for (int p = 0; p < 4 && fr->data[p]; ++p) {
    bool sub = (p == 1 || p == 2) && !(d->flags & AV_PIX_FMT_FLAG_RGB);
    int h = sub ? AV_CEIL_RSHIFT(s.height, d->log2_chroma_h) : s.height;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < fr->linesize[p]; ++x)
        fr->data[p][ptrdiff_t(y) * fr->linesize[p] + x] = movie_pattern(f, p, x, y);
  }
  if (d->flags & AV_PIX_FMT_FLAG_ALPHA && !(d->flags & AV_PIX_FMT_FLAG_RGB) && fr->data[3]) {
    for (int y = 0; y < s.height; ++y)  // an alpha plane that is not all one value
      for (int x = 0; x < s.width; ++x)
        fr->data[3][ptrdiff_t(y) * fr->linesize[3] + x] = uint8_t((x + y + f) * 9);
  }
  return fr;
}

// Encodes the spec into a movie file in memory.
inline std::vector<uint8_t> make_movie(const MovieSpec& s) {
  AVFormatContext* oc = nullptr;
  if (avformat_alloc_output_context2(&oc, nullptr, s.container.c_str(), nullptr) < 0)
    throw std::runtime_error("no muxer " + s.container);
  const AVCodec* codec = avcodec_find_encoder_by_name(s.codec.c_str());
  if (!codec) throw std::runtime_error("no encoder " + s.codec);
  AVStream* st = avformat_new_stream(oc, nullptr);
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = s.width;
  enc->height = s.height;
  enc->pix_fmt = s.pix_fmt;
  enc->time_base = AVRational{s.rate_den, s.rate_num};
  enc->framerate = AVRational{s.rate_num, s.rate_den};
  enc->gop_size = s.gop;
  enc->max_b_frames = s.b_frames;
  enc->thread_count = 1;
  enc->flags |= AV_CODEC_FLAG_BITEXACT;
  if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* opts = nullptr;
  for (const auto& [k, v] : s.options) av_dict_set(&opts, k.c_str(), v.c_str(), 0);
  if (avcodec_open2(enc, codec, &opts) < 0) throw std::runtime_error("encoder does not open");
  av_dict_free(&opts);
  avcodec_parameters_from_context(st->codecpar, enc);
  st->time_base = enc->time_base;
  st->avg_frame_rate = enc->framerate;
  oc->flags |= AVFMT_FLAG_BITEXACT;
  // A seekable writer over a vector: muxers that patch their headers at the end need one.
  struct Writer {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
  } wr;
  auto write = [](void* o, uint8_t* b, int n) -> int {
    auto* w = static_cast<Writer*>(o);
    if (w->bytes.size() < w->pos + size_t(n)) w->bytes.resize(w->pos + size_t(n));
    std::memcpy(w->bytes.data() + w->pos, b, size_t(n));
    w->pos += size_t(n);
    return n;
  };
  auto wseek = [](void* o, int64_t off, int whence) -> int64_t {
    auto* w = static_cast<Writer*>(o);
    if (whence & AVSEEK_SIZE) return int64_t(w->bytes.size());
    int64_t base = whence == SEEK_CUR   ? int64_t(w->pos)
                   : whence == SEEK_END ? int64_t(w->bytes.size())
                                        : 0;
    if (base + off < 0) return -1;
    w->pos = size_t(base + off);
    return base + off;
  };
  auto* iobuf = static_cast<uint8_t*>(av_malloc(4096));
  oc->pb = avio_alloc_context(iobuf, 4096, 1, &wr, nullptr, write, wseek);
  if (avformat_write_header(oc, nullptr) < 0) throw std::runtime_error("write_header");
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(enc, pkt) == 0) {
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(oc, pkt);
    }
  };
  for (int f = 1; f <= s.frames; ++f) {
    AVFrame* fr = movie_source_frame(s, f);
    fr->pts = f - 1;
    avcodec_send_frame(enc, fr);
    av_frame_free(&fr);
    drain();
  }
  avcodec_send_frame(enc, nullptr);
  drain();
  av_write_trailer(oc);
  avio_flush(oc->pb);
  av_freep(&oc->pb->buffer);
  avio_context_free(&oc->pb);
  std::vector<uint8_t> out = std::move(wr.bytes);
  av_packet_free(&pkt);
  avcodec_free_context(&enc);
  avformat_free_context(oc);
  return out;
}

// A frame's planes as the kit delivers them: 4:2:0, in the kit's order luma, red-difference,
// blue-difference, alpha (empty when the movie has none).
struct MoviePlanes {
  int width = 0, height = 0, cwidth = 0, cheight = 0;
  std::array<std::vector<uint8_t>, 4> plane;
  bool operator==(const MoviePlanes&) const = default;
};

// Converts a decoded or source frame the way the kit does.
inline MoviePlanes movie_planes_of(const AVFrame* f) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(f->format));
  bool alpha = d->flags & AV_PIX_FMT_FLAG_ALPHA;
  AVPixelFormat out = alpha ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P;
  AVFrame* conv = nullptr;
  if (f->format != out) {
    conv = av_frame_alloc();
    conv->format = out;
    conv->width = f->width;
    conv->height = f->height;
    av_frame_get_buffer(conv, 32);
    SwsContext* sws =
        sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width, f->height, out,
                       SWS_BICUBIC | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    sws_scale(sws, f->data, f->linesize, 0, f->height, conv->data, conv->linesize);
    sws_freeContext(sws);
    f = conv;
  }
  MoviePlanes m;
  m.width = f->width;
  m.height = f->height;
  m.cwidth = (f->width + 1) / 2;
  m.cheight = (f->height + 1) / 2;
  auto take = [&](int src, int w, int h) {
    std::vector<uint8_t> v(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      std::memcpy(v.data() + size_t(y) * size_t(w), f->data[src] + ptrdiff_t(y) * f->linesize[src],
                  size_t(w));
    return v;
  };
  m.plane[0] = take(0, m.width, m.height);
  m.plane[1] = take(2, m.cwidth, m.cheight);
  m.plane[2] = take(1, m.cwidth, m.cheight);
  if (alpha) m.plane[3] = take(3, m.width, m.height);
  av_frame_free(&conv);
  return m;
}

// Frame `f` (from 1) as encoded, in the kit's form: what a lossless codec gives back.
inline MoviePlanes movie_expected_planes(const MovieSpec& s, int f) {
  AVFrame* fr = movie_source_frame(s, f);
  MoviePlanes m = movie_planes_of(fr);
  av_frame_free(&fr);
  return m;
}

// A movie file in host memory as the libraries' input: reads and seeks over the bytes.
struct MovieMemoryReader {
  const std::vector<uint8_t>* data;
  size_t pos = 0;

  static int read(void* o, uint8_t* b, int n) {
    auto* r = static_cast<MovieMemoryReader*>(o);
    size_t left = r->data->size() - r->pos;
    if (left == 0) return AVERROR_EOF;
    size_t k = std::min(left, size_t(n));
    std::memcpy(b, r->data->data() + r->pos, k);
    r->pos += k;
    return int(k);
  }
  static int64_t seek(void* o, int64_t off, int whence) {
    auto* r = static_cast<MovieMemoryReader*>(o);
    if (whence & AVSEEK_SIZE) return int64_t(r->data->size());
    int64_t base = whence == SEEK_CUR   ? int64_t(r->pos)
                   : whence == SEEK_END ? int64_t(r->data->size())
                                        : 0;
    if (base + off < 0 || base + off > int64_t(r->data->size())) return -1;
    r->pos = size_t(base + off);
    return base + off;
  }
  // An I/O context over the bytes with a buffer of `buffer` bytes (freed with av_freep of its
  // buffer and avio_context_free).
  AVIOContext* context(int buffer) {
    auto* buf = static_cast<uint8_t*>(av_malloc(size_t(buffer)));
    return avio_alloc_context(buf, buffer, 0, this, read, nullptr, seek);
  }
};

// Every frame of a movie file, decoded in order from the start by the libraries alone.
inline std::vector<MoviePlanes> movie_reference_decode(const std::vector<uint8_t>& file) {
  MovieMemoryReader rd{&file};
  AVIOContext* io = rd.context(4096);
  AVFormatContext* fmt = avformat_alloc_context();
  fmt->pb = io;
  std::vector<MoviePlanes> out;
  bool opened = avformat_open_input(&fmt, "", nullptr, nullptr) == 0;
  if (opened && avformat_find_stream_info(fmt, nullptr) >= 0) {
    int si = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[si]->codecpar->codec_id);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, fmt->streams[si]->codecpar);
    dec->thread_count = 1;
    avcodec_open2(dec, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* fr = av_frame_alloc();
    auto take = [&] {
      while (avcodec_receive_frame(dec, fr) == 0) {
        out.push_back(movie_planes_of(fr));
        av_frame_unref(fr);
      }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == si) avcodec_send_packet(dec, pkt);
      av_packet_unref(pkt);
      take();
    }
    avcodec_send_packet(dec, nullptr);
    take();
    av_frame_free(&fr);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
  }
  if (opened) avformat_close_input(&fmt);
  av_freep(&io->buffer);
  avio_context_free(&io);
  return out;
}
