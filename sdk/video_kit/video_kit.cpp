// The video kit over FFmpeg (loaded at the first open: movie_libraries.h): a demuxer and a
// decoder per handle, reading through a custom I/O context from a host file of the disc tree or
// from the guest bytes of a file in memory (never past them), and a frame index built at open so
// that frames are numbered in presentation order and a seek starts at the key frame before the
// wanted one.
#include "sdk/video_kit/video_kit.h"

#include <unistd.h>  // close: the checked open hands over a descriptor

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "runtime/runtime.h"
#include "sdk/dvd/dvd.h"
#include "sdk/video_kit/movie_libraries.h"

namespace {
namespace kh = video_kit::handle;
namespace fb = video_kit::frame_buffers;

constexpr int kIoBufferSize = 32 * 1024;
constexpr uint32_t kMaxSide = 4096, kMaxPixels = 2048u * 2048u;
constexpr size_t kMaxFrames = 1u << 20;  // packets indexed per movie
constexpr size_t kClosedKept = 4096;
constexpr size_t kLoggedKept = 4096;  // distinct lines remembered so that each is logged once

// The movie libraries, once the first open has loaded them: no movie exists before.
const MovieLibraries* ff = nullptr;

// Where a movie's bytes come from: a host file, or guest memory [addr, addr + size).
struct Source {
  bool in_memory = false;
  uint32_t addr = 0, size = 0;
  FILE* file = nullptr;
  int64_t file_size = 0;
  int64_t pos = 0;

  int64_t length() const { return in_memory ? int64_t(size) : file_size; }
  ~Source() {
    if (file) std::fclose(file);
  }
};

int source_read(void* opaque, uint8_t* buf, int n) {
  Source& s = *static_cast<Source*>(opaque);
  int64_t left = s.length() - s.pos;
  if (left <= 0 || n <= 0) return AVERROR_EOF;
  size_t want = size_t(std::min<int64_t>(left, n));
  if (s.in_memory) {
    // The whole range was checked at open to lie in one committed window.
    std::memcpy(buf, host_ptr(mem_fold(s.addr)) + s.pos, want);
  } else {
    if (fseeko(s.file, off_t(s.pos), SEEK_SET) != 0) return AVERROR(EIO);
    want = std::fread(buf, 1, want, s.file);
    if (want == 0) return std::ferror(s.file) ? AVERROR(EIO) : AVERROR_EOF;
  }
  s.pos += int64_t(want);
  return int(want);
}

int64_t source_seek(void* opaque, int64_t offset, int whence) {
  Source& s = *static_cast<Source*>(opaque);
  if (whence & AVSEEK_SIZE) return s.length();
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = s.pos;
      break;
    case SEEK_END:
      base = s.length();
      break;
    default:
      return AVERROR(EINVAL);
  }
  int64_t to = base + offset;
  if (to < 0 || to > s.length()) return AVERROR(EINVAL);
  s.pos = to;
  return to;
}

// A movie file never opens another file (playlists, concatenation lists, image sequences).
int refuse_nested_open(AVFormatContext*, AVIOContext**, const char* url, int, AVDictionary**) {
  log_line("video_kit", "refused to open \"%s\" from inside a movie", url ? url : "");
  return AVERROR(EPERM);
}

std::string av_error_text(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  ff->av_strerror(err, buf, sizeof buf);
  return buf;
}

struct Plane {
  uint8_t* data = nullptr;  // host address of the registered guest buffer; nullptr: not written
  uint32_t pitch = 0;
};

struct FrameIndex {
  std::vector<int64_t> times;    // presentation timestamps, ascending: frame n is times[n - 1]
  std::vector<int64_t> seek_ts;  // per frame: the seek timestamp of the key frame before it
  bool timed = false;            // false: frames are counted in file order instead
};

struct Movie {
  std::string what;  // the disc name, or the guest address of a file in memory without one
  uint32_t guest = 0;
  std::unique_ptr<Source> src;
  AVIOContext* io = nullptr;
  AVFormatContext* fmt = nullptr;
  AVCodecContext* dec = nullptr;
  AVPacket* pkt = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* scratch = nullptr;  // conversion output before it is copied into the guest planes
  SwsContext* sws = nullptr;
  int stream = -1;
  uint32_t width = 0, height = 0, cwidth = 0, cheight = 0;
  bool alpha = false;
  AVPixelFormat out_fmt = AV_PIX_FMT_YUV420P;
  FrameIndex index;
  uint32_t count = 0;
  uint32_t next = 1;  // number of the frame the decoder gives next (0: known only by its time)
  uint32_t want = 1;  // the frame the next decode is to deliver
  bool draining = false;
  bool broken = false;  // the reader could not be opened again: every read fails
  // Registered frame buffers.
  uint32_t desc = 0, sets = 0;
  Plane planes[fb::kMaxSets][fb::kPlanes];

  void close_demuxer() {
    if (fmt) ff->avformat_close_input(&fmt);
    if (io) {
      ff->av_freep(&io->buffer);
      ff->avio_context_free(&io);
    }
  }
  ~Movie() {
    close_demuxer();
    ff->avcodec_free_context(&dec);
    ff->av_packet_free(&pkt);
    ff->av_frame_free(&frame);
    ff->av_frame_free(&scratch);
    ff->sws_freeContext(sws);
  }
};

struct Block {
  uint32_t addr;
  uint32_t used;  // one bit per handle record
};

VideoKitMemory g_memory;
std::vector<uint32_t> g_closed;
std::vector<Block> g_blocks;
std::map<uint32_t, std::unique_ptr<Movie>> g_movies;
std::string g_error;
std::set<std::string> g_logged;

// The movie a call of the kit works on, which its log lines (FFmpeg's too) name; nullptr (or an
// empty name) while none.
const std::string* g_working = nullptr;
struct Working {
  explicit Working(const std::string& what) : outer(g_working) { g_working = &what; }
  ~Working() { g_working = outer; }
  Working(const Working&) = delete;
  Working& operator=(const Working&) = delete;
  const std::string* outer;
};

// Logs a line once for the run (a movie that fails each frame, or at each reopen, says so once),
// under the movie being worked on.
void log_once(const std::string& text) {
  const std::string line = g_working && !g_working->empty() ? *g_working + ": " + text : text;
  if (g_logged.size() >= kLoggedKept) g_logged.clear();
  if (g_logged.insert(line).second) log_line("video_kit", "%s", line.c_str());
}

void write_error_text() {
  if (g_blocks.empty()) return;
  uint32_t at = g_blocks.front().addr;
  size_t n = std::min<size_t>(g_error.size(), video_kit::kErrorTextSize - 1);
  mem_write_block(at, g_error.data(), uint32_t(n));
  W8(at + uint32_t(n), 0);
}

bool fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
bool fail(const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_error = buf;
  write_error_text();
  log_once(buf);
  return false;
}

// FFmpeg's own complaints go to the log; its chatter does not.
void av_log_to_run_log(void* avcl, int level, const char* fmt, va_list ap) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  int prefix = 1;
  ff->av_log_format_line2(avcl, level, fmt, ap, line, sizeof line, &prefix);
  std::string text = line;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // The context's host address ("[mpeg4 @ 0x...]") tells nothing and would make every open's
  // complaints new ones.
  if (size_t at = text.find(" @ 0x"); at != std::string::npos && text[0] == '[') {
    size_t end = text.find(']', at);
    if (end != std::string::npos) text.erase(at, end - at);
  }
  log_once(text);
}

// Takes a guest block through the memory callback when none has room for another handle.
bool ensure_block(Ctx* c) {
  if (!g_blocks.empty()) return true;
  if (!g_memory.alloc) return fail("no memory callbacks set");
  uint32_t a = call<uint32_t>(c, g_memory.alloc, video_kit::kBlockSize);
  if (a == 0 || !mem_valid(a, video_kit::kBlockSize))
    return fail("no memory for the kit's records (%u bytes)", video_kit::kBlockSize);
  mem_fill(a, 0, video_kit::kBlockSize);
  g_blocks.push_back({a, 0});
  write_error_text();
  return true;
}

uint32_t take_record(Ctx* c) {
  if (!ensure_block(c)) return 0;
  for (Block& b : g_blocks) {
    if (b.used == 0xFFFFFFFFu) continue;
    uint32_t i = uint32_t(__builtin_ctz(~b.used));
    b.used |= 1u << i;
    return b.addr + video_kit::kErrorTextSize + i * kh::kSize;
  }
  uint32_t a = call<uint32_t>(c, g_memory.alloc, video_kit::kBlockSize);
  if (a == 0 || !mem_valid(a, video_kit::kBlockSize)) {
    fail("no memory for the kit's records (%u bytes)", video_kit::kBlockSize);
    return 0;
  }
  mem_fill(a, 0, video_kit::kBlockSize);
  g_blocks.push_back({a, 1});
  return a + video_kit::kErrorTextSize;
}

void give_back_record(uint32_t rec) {
  for (Block& b : g_blocks) {
    uint32_t at = rec - b.addr;
    if (at < video_kit::kErrorTextSize || at >= video_kit::kBlockSize) continue;
    uint32_t off = at - video_kit::kErrorTextSize;
    if (off % kh::kSize == 0) {
      b.used &= ~(1u << (off / kh::kSize));
      mem_fill(rec, 0, kh::kSize);
      return;
    }
  }
}

// ---- Demuxing ----------------------------------------------------------------------------------
// Opens the container from the start of the source; the decoder is made on the first open.
bool open_demuxer(Movie& m) {
  m.close_demuxer();
  m.src->pos = 0;
  auto* buf = static_cast<uint8_t*>(ff->av_malloc(kIoBufferSize));
  if (!buf) return fail("no host memory for the movie reader");
  m.io =
      ff->avio_alloc_context(buf, kIoBufferSize, 0, m.src.get(), source_read, nullptr, source_seek);
  if (!m.io) {
    ff->av_free(buf);
    return fail("no host memory for the movie reader");
  }
  m.fmt = ff->avformat_alloc_context();
  if (!m.fmt) return fail("no host memory for the movie reader");
  m.fmt->pb = m.io;
  m.fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
  m.fmt->io_open = refuse_nested_open;
  int r = ff->avformat_open_input(&m.fmt, "", nullptr, nullptr);
  if (r < 0) return fail("not a movie file the libraries can read (%s)", av_error_text(r).c_str());
  r = ff->avformat_find_stream_info(m.fmt, nullptr);
  if (r < 0) return fail("the movie's streams cannot be read (%s)", av_error_text(r).c_str());
  int s = ff->av_find_best_stream(m.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (s < 0) return fail("the movie has no video stream");
  if (m.stream >= 0 && s != m.stream) return fail("the movie's video stream moved on reopening");
  m.stream = s;
  return true;
}

bool open_decoder(Movie& m) {
  const AVCodecParameters* par = m.fmt->streams[m.stream]->codecpar;
  const AVCodec* codec = ff->avcodec_find_decoder(par->codec_id);
  if (!codec)
    return fail("no decoder for the movie's codec (%s)", ff->avcodec_get_name(par->codec_id));
  m.dec = ff->avcodec_alloc_context3(codec);
  if (!m.dec) return fail("no host memory for the decoder");
  int r = ff->avcodec_parameters_to_context(m.dec, par);
  if (r < 0)
    return fail("the movie's codec parameters are unusable (%s)", av_error_text(r).c_str());
  m.dec->thread_count = 1;
  m.dec->max_pixels = kMaxPixels;
  m.dec->err_recognition |= AV_EF_CRCCHECK;
  m.dec->pkt_timebase = m.fmt->streams[m.stream]->time_base;
  r = ff->avcodec_open2(m.dec, codec, nullptr);
  if (r < 0) return fail("the decoder does not open (%s)", av_error_text(r).c_str());
  uint32_t w = uint32_t(std::max(par->width, 0)), h = uint32_t(std::max(par->height, 0));
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
    return fail("unsupported frame size %ux%u", w, h);
  AVPixelFormat pf = AVPixelFormat(par->format);
  if (pf == AV_PIX_FMT_NONE) pf = m.dec->pix_fmt;
  const AVPixFmtDescriptor* d = ff->av_pix_fmt_desc_get(pf);
  if (!d) return fail("the movie's pixel format is unknown");
  m.width = w;
  m.height = h;
  m.cwidth = (w + 1) / 2;
  m.cheight = (h + 1) / 2;
  m.alpha = (d->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
  m.out_fmt = m.alpha ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P;
  m.pkt = ff->av_packet_alloc();
  m.frame = ff->av_frame_alloc();
  if (!m.pkt || !m.frame) return fail("no host memory for the decoder");
  return true;
}

// Reads every packet of the video stream once: the frame count, the presentation order and the
// key frames to seek to. Then starts again from the beginning.
bool build_index(Movie& m) {
  struct Pkt {
    int64_t ts, seek;
    bool key;
  };
  std::vector<Pkt> pkts;
  bool timed = true;
  for (;;) {
    int r = ff->av_read_frame(m.fmt, m.pkt);
    if (r < 0) break;  // the end, or data that stops making sense: what was read counts
    if (m.pkt->stream_index == m.stream) {
      int64_t ts = m.pkt->pts != AV_NOPTS_VALUE ? m.pkt->pts : m.pkt->dts;
      int64_t seek = m.pkt->dts != AV_NOPTS_VALUE ? m.pkt->dts : m.pkt->pts;
      if (ts == AV_NOPTS_VALUE) timed = false;
      pkts.push_back({ts, seek, (m.pkt->flags & AV_PKT_FLAG_KEY) != 0});
    }
    ff->av_packet_unref(m.pkt);
    if (pkts.size() >= kMaxFrames) break;
  }
  if (pkts.empty()) return fail("the movie has no video frames");
  FrameIndex& ix = m.index;
  ix = FrameIndex{};
  if (timed) {
    std::vector<Pkt> sorted = pkts;
    std::sort(sorted.begin(), sorted.end(), [](const Pkt& a, const Pkt& b) { return a.ts < b.ts; });
    for (size_t i = 1; i < sorted.size(); ++i)
      if (sorted[i].ts == sorted[i - 1].ts) timed = false;  // times that do not tell frames apart
    if (timed) {
      int64_t key_seek = sorted.front().seek;  // before the first key frame: from the start
      for (const Pkt& p : sorted) {
        if (p.key) key_seek = p.seek;
        ix.times.push_back(p.ts);
        ix.seek_ts.push_back(key_seek);
      }
    }
  }
  ix.timed = timed;
  m.count = uint32_t(pkts.size());
  return open_demuxer(m);
}

// ---- Decoding ----------------------------------------------------------------------------------
bool rewind(Movie& m) {
  if (!open_demuxer(m)) {
    m.broken = true;
    return false;
  }
  ff->avcodec_flush_buffers(m.dec);
  m.draining = false;
  m.next = 1;
  return true;
}

bool seek_to(Movie& m, uint32_t frame) {
  if (m.index.timed) {
    ff->avcodec_flush_buffers(m.dec);
    m.draining = false;
    int64_t ts = m.index.seek_ts[frame - 1];
    if (ff->av_seek_frame(m.fmt, m.stream, ts, AVSEEK_FLAG_BACKWARD) >= 0) {
      m.next = 0;
      return true;
    }
  }
  return rewind(m);
}

// The number of a decoded frame: from its time when the movie's frames are timed, else counted.
uint32_t frame_number(const Movie& m, const AVFrame* f) {
  if (m.index.timed) {
    int64_t t = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    auto it = std::lower_bound(m.index.times.begin(), m.index.times.end(), t);
    if (t != AV_NOPTS_VALUE && it != m.index.times.end() && *it == t)
      return uint32_t(it - m.index.times.begin()) + 1;
  }
  return m.next;
}

// The next decoded frame into m.frame: 0, or an FFmpeg error (AVERROR_EOF at the movie's end).
int receive(Movie& m) {
  for (size_t guard = 0; guard < 4 * kMaxFrames; ++guard) {
    int r = ff->avcodec_receive_frame(m.dec, m.frame);
    if (r != AVERROR(EAGAIN)) return r;
    if (m.draining) return AVERROR_EOF;
    r = ff->av_read_frame(m.fmt, m.pkt);
    while (r >= 0 && m.pkt->stream_index != m.stream) {
      ff->av_packet_unref(m.pkt);
      r = ff->av_read_frame(m.fmt, m.pkt);
    }
    if (r == AVERROR_EOF) {
      ff->avcodec_send_packet(m.dec, nullptr);
      m.draining = true;
      continue;
    }
    if (r < 0) return r;
    r = ff->avcodec_send_packet(m.dec, m.pkt);
    ff->av_packet_unref(m.pkt);
    if (r < 0 && r != AVERROR(EAGAIN)) return r;
  }
  return AVERROR_INVALIDDATA;
}

void copy_plane(const Plane& p, const uint8_t* src, int stride, uint32_t w, uint32_t h) {
  if (!p.data) return;
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(p.data + size_t(y) * p.pitch, src + ptrdiff_t(y) * stride, w);
}

// Writes m.frame into the planes of set `s`: straight from the decoder's planes when they are
// planar 4:2:0 already, else converted into the scratch frame first.
bool write_planes(Movie& m, uint32_t s) {
  const AVFrame* f = m.frame;
  if (uint32_t(f->width) != m.width || uint32_t(f->height) != m.height)
    return fail("frame size changed to %dx%d", f->width, f->height);
  if (f->format != m.out_fmt) {
    if (!m.scratch) {
      m.scratch = ff->av_frame_alloc();
      if (!m.scratch) return fail("no host memory for the conversion");
      m.scratch->format = m.out_fmt;
      m.scratch->width = int(m.width);
      m.scratch->height = int(m.height);
      if (ff->av_frame_get_buffer(m.scratch, 32) < 0)
        return fail("no host memory for the conversion");
    }
    m.sws = ff->sws_getCachedContext(
        m.sws, f->width, f->height, AVPixelFormat(f->format), f->width, f->height, m.out_fmt,
        SWS_BICUBIC | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!m.sws)
      return fail("no conversion from %s", ff->av_get_pix_fmt_name(AVPixelFormat(f->format)));
    ff->sws_scale(m.sws, f->data, f->linesize, 0, f->height, m.scratch->data, m.scratch->linesize);
    f = m.scratch;
  }
  const Plane* p = m.planes[s];
  copy_plane(p[fb::kLuma], f->data[0], f->linesize[0], m.width, m.height);
  copy_plane(p[fb::kBlueDiff], f->data[1], f->linesize[1], m.cwidth, m.cheight);
  copy_plane(p[fb::kRedDiff], f->data[2], f->linesize[2], m.cwidth, m.cheight);
  if (m.alpha) copy_plane(p[fb::kAlpha], f->data[3], f->linesize[3], m.width, m.height);
  return true;
}

Movie* find(uint32_t handle) {
  auto it = g_movies.find(handle);
  return it == g_movies.end() ? nullptr : it->second.get();
}

// Reads the NUL-terminated disc name at `a` (at most kNameMax bytes, all in guest memory).
bool read_name(uint32_t a, std::string& out) {
  uint32_t span = std::min(plain_span(a), video_kit::kNameMax);
  for (uint32_t i = 0; i < span; ++i) {
    char ch = char(R8(a + i));
    if (ch == 0) return true;
    out.push_back(ch);
  }
  return false;
}

void reset_kit() {
  g_movies.clear();
  g_memory = VideoKitMemory{};
  g_closed.clear();
  g_blocks.clear();
  g_error.clear();
  g_logged.clear();
}

// Loads the movie libraries at the first open; false (said once) when they cannot be.
bool libraries_loaded() {
  if (ff) return true;
  std::string why;
  ff = movie_libraries(&why);
  if (!ff) return fail("the movie libraries cannot be loaded (%s): no movie plays", why.c_str());
  ff->av_log_set_callback(av_log_to_run_log);
  return true;
}
}  // namespace

const VideoKitMemory& video_kit_memory() { return g_memory; }
const std::vector<uint32_t>& video_kit_closed_handles() { return g_closed; }
std::vector<uint32_t> video_kit_open_handles() {
  std::vector<uint32_t> out;
  for (const auto& [h, m] : g_movies) out.push_back(h);
  return out;
}
const std::vector<uint32_t>& video_kit_blocks() {
  static std::vector<uint32_t> out;
  out.clear();
  for (const Block& b : g_blocks) out.push_back(b.addr);
  return out;
}
const std::string& video_kit_last_error_text() { return g_error; }
void video_kit_reset() { reset_kit(); }

void hle_video_kit_set_memory_callbacks(uint32_t alloc, uint32_t free) {
  g_memory.alloc = alloc;
  g_memory.free = free;
}

uint32_t hle_video_kit_open(Ctx* c, uint32_t source, uint32_t flags, uint32_t size,
                            const char* name) {
  if (!libraries_loaded()) return 0;
  auto m = std::make_unique<Movie>();
  m->src = std::make_unique<Source>();
  std::string& what = m->what;
  // Every line the open logs names the movie, once its name is known.
  Working working(what);
  // A failed open leaves its text behind the movie's name.
  const auto refuse = [&what] {
    g_error = what + ": " + g_error;
    write_error_text();
    return 0u;
  };
  if (flags & video_kit::kOpenFromMemory) {
    if (name) {
      what = name;
    } else {
      char buf[40];
      std::snprintf(buf, sizeof buf, "movie at %08X", source);
      what = buf;
    }
    if (size == 0) {
      fail("the file is empty");
      return refuse();
    }
    if (!mem_valid(source, size)) {
      fail("%u bytes at %08X do not lie in guest memory", size, source);
      return refuse();
    }
    m->src->in_memory = true;
    m->src->addr = source;
    m->src->size = size;
  } else {
    if (!read_name(source, what)) {
      what.clear();  // no name to put the line under
      fail("the movie name at %08X is not a readable text", source);
      return 0;
    }
    std::optional<std::string> path = dvd_resolve(what);
    if (!path) {
      fail("no such movie file");
      return refuse();
    }
    // The file the name was checked as, whatever is put at the name since.
    struct stat st;
    std::string why;
    const int fd = dvd_open_found(*path, &st, &why);
    FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!f || fseeko(f, 0, SEEK_END) != 0) {
      if (fd >= 0) why = std::string("the seek failed (") + std::strerror(errno) + ")";
      if (f)
        std::fclose(f);
      else if (fd >= 0)
        ::close(fd);
      fail("the movie file cannot be read: %s", why.c_str());
      return refuse();
    }
    m->src->file = f;
    m->src->file_size = ftello(f);
    if (m->src->file_size == 0) {
      fail("the file is empty");
      return refuse();
    }
    // A stream is a disc file too: one the drive would not open is not read (its scan would hold
    // the game for as long as it takes).
    if (m->src->file_size > int64_t(dvd::kMaxFileSize)) {
      fail("%lld bytes, more than the drive reads (%u)", (long long)m->src->file_size,
           dvd::kMaxFileSize);
      return refuse();
    }
  }
  uint32_t rec = 0;
  if (!open_demuxer(*m) || !open_decoder(*m) || !build_index(*m) || (rec = take_record(c)) == 0)
    return refuse();
  // A file cut short holds fewer frames than its header describes: the movie plays them and ends
  // early.
  const int64_t described = m->fmt->streams[m->stream]->nb_frames;
  if (described > int64_t(m->count))
    log_once("the file holds " + std::to_string(m->count) + " of the " + std::to_string(described) +
             " frames its header describes: the movie ends early");
  m->guest = rec;
  AVRational rate = m->fmt->streams[m->stream]->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = m->fmt->streams[m->stream]->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = AVRational{30, 1};
  mem_fill(rec, 0, kh::kSize);
  W32(rec + kh::kWidth, m->width);
  W32(rec + kh::kHeight, m->height);
  W32(rec + kh::kFrameCount, m->count);
  W32(rec + kh::kFlags, flags);
  W32(rec + kh::kRateNumerator, uint32_t(rate.num));
  W32(rec + kh::kRateDivisor, uint32_t(rate.den));
  W32(rec + kh::kHasAlpha, m->alpha ? 1u : 0u);
  g_movies[rec] = std::move(m);
  return rec;
}

void hle_video_kit_close(uint32_t handle) {
  if (handle == 0) return;
  g_closed.push_back(handle);
  if (g_closed.size() > kClosedKept) g_closed.erase(g_closed.begin());
  auto it = g_movies.find(handle);
  if (it == g_movies.end()) {
    log_line("video_kit", "close %08X: not an open handle", handle);
    return;
  }
  g_movies.erase(it);
  give_back_record(handle);
}

uint32_t hle_video_kit_get_frame_buffers_info(uint32_t handle, uint32_t desc) {
  Movie* m = find(handle);
  if (!m || !mem_valid(desc, fb::kSize)) return 0;
  mem_fill(desc, 0, fb::kSize);
  W32(desc + fb::kSetCount, fb::kMaxSets);
  W32(desc + fb::kWidth, m->width);
  W32(desc + fb::kHeight, m->height);
  W32(desc + fb::kChromaWidth, m->cwidth);
  W32(desc + fb::kChromaHeight, m->cheight);
  for (uint32_t s = 0; s < fb::kMaxSets; ++s) {
    W32(desc + fb::plane(s, fb::kLuma) + fb::kPresent, 1);
    W32(desc + fb::plane(s, fb::kRedDiff) + fb::kPresent, 1);
    W32(desc + fb::plane(s, fb::kBlueDiff) + fb::kPresent, 1);
    W32(desc + fb::plane(s, fb::kAlpha) + fb::kPresent, m->alpha ? 1u : 0u);
  }
  return 1;
}

namespace {
// The handle's word naming the shown set of the registered description.
void show_set(uint32_t handle, const Movie& m) {
  uint32_t cur = R32(m.desc + fb::kCurrent);
  W32(handle + kh::kShownSet, m.desc + fb::kSetSize * (cur < m.sets ? cur : 0));
}
}  // namespace

uint32_t hle_video_kit_register_frame_buffers(uint32_t handle, uint32_t desc) {
  Movie* m = find(handle);
  if (!m) return fail("register %08X: not an open handle", handle);
  Working working(m->what);
  m->desc = 0;
  m->sets = 0;
  W32(handle + kh::kShownSet, 0);
  if (!mem_valid(desc, fb::kSize)) return fail("frame-buffer description at %08X unreadable", desc);
  uint32_t sets = R32(desc + fb::kSetCount);
  if (sets == 0 || sets > fb::kMaxSets) return fail("%u frame-buffer sets", sets);
  Plane planes[fb::kMaxSets][fb::kPlanes] = {};
  for (uint32_t s = 0; s < sets; ++s) {
    for (uint32_t p = 0; p < fb::kPlanes; ++p) {
      if (p == fb::kAlpha && !m->alpha) continue;
      uint32_t d = desc + fb::plane(s, p);
      if (R32(d + fb::kPresent) == 0) continue;
      bool chroma = p == fb::kRedDiff || p == fb::kBlueDiff;
      uint32_t w = chroma ? m->cwidth : m->width, h = chroma ? m->cheight : m->height;
      uint32_t buf = R32(d + fb::kBuffer), pitch = R32(d + fb::kPitch);
      uint64_t span = uint64_t(pitch) * (h - 1) + w;
      if (pitch < w || span > 0xFFFFFFFFu || !mem_valid(buf, uint32_t(span)))
        return fail("set %u plane %u: buffer %08X pitch %u does not hold %ux%u", s, p, buf, pitch,
                    w, h);
      planes[s][p] = {host_ptr(mem_fold(buf)), pitch};
    }
  }
  std::copy(&planes[0][0], &planes[0][0] + fb::kMaxSets * fb::kPlanes, &m->planes[0][0]);
  m->desc = desc;
  m->sets = sets;
  show_set(handle, *m);
  return 1;
}

uint32_t hle_video_kit_goto_frame(uint32_t handle, int32_t frame, uint32_t /*flags*/) {
  Movie* m = find(handle);
  if (!m) return fail("goto %08X: not an open handle", handle);
  Working working(m->what);
  uint32_t n = uint32_t(std::clamp<int64_t>(frame, 1, int64_t(m->count)));
  W32(handle + kh::kReadError, 0);
  m->want = n;
  if (m->broken) {
    W32(handle + kh::kReadError, 1);
    return fail("goto %08X: the movie can no longer be read", handle);
  }
  if (n == m->next) return 1;
  if (!seek_to(*m, n)) {
    W32(handle + kh::kReadError, 1);
    return 0;
  }
  return 1;
}

uint32_t hle_video_kit_decode_frame(uint32_t handle) {
  Movie* m = find(handle);
  if (!m) return fail("decode %08X: not an open handle", handle);
  Working working(m->what);
  if (m->sets == 0) return fail("decode %08X: no frame buffers registered", handle);
  auto read_failed = [&](const char* why, int err) {
    W32(handle + kh::kReadError, 1);
    m->next = 0;
    return fail("frame %u: %s (%s)", m->want, why, av_error_text(err).c_str());
  };
  if (m->broken) return read_failed("the movie can no longer be read", AVERROR(EIO));
  bool rewound = false;
  for (;;) {
    int r = receive(*m);
    if (r == AVERROR_EOF) return read_failed("the movie ended before it", r);
    if (r < 0) return read_failed("decode error", r);
    if (m->frame->decode_error_flags || (m->frame->flags & AV_FRAME_FLAG_CORRUPT)) {
      ff->av_frame_unref(m->frame);
      return read_failed("damaged frame data", AVERROR_INVALIDDATA);
    }
    uint32_t n = frame_number(*m, m->frame);
    if (n != 0) m->next = n + 1;
    if (n == m->want) break;
    ff->av_frame_unref(m->frame);
    if (n > m->want || n == 0) {
      // The seek went past the frame, or the frame cannot be placed: decode from the start.
      if (rewound || !rewind(*m)) return read_failed("frame not found", AVERROR_INVALIDDATA);
      rewound = true;
    }
  }
  uint32_t cur = R32(m->desc + fb::kCurrent);
  uint32_t s = cur < m->sets ? (cur + 1) % m->sets : 0;
  bool ok = write_planes(*m, s);
  ff->av_frame_unref(m->frame);
  if (!ok) {
    W32(handle + kh::kReadError, 1);
    return 0;
  }
  W32(m->desc + fb::kCurrent, s);
  show_set(handle, *m);
  W32(handle + kh::kFrame, m->want);
  m->want = m->next;
  return 1;
}

uint32_t hle_video_kit_last_error(Ctx* c) {
  std::string kept = g_error;
  if (g_blocks.empty() && !ensure_block(c)) {
    g_error = kept;
    return 0;
  }
  g_error = kept;
  write_error_text();
  return g_blocks.front().addr;
}

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_video_kit_reset{&video_kit_reset};
