// Small sound file images made with libsndfile's writer (a silent ramp of 16-bit frames), for the
// audio kit's tests, the sound manager's tests and the fuzz seeds.
#pragma once
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace sound_images {
struct Buffer {
  std::vector<uint8_t> bytes;
  sf_count_t pos = 0;
};

inline sf_count_t buf_length(void* u) { return sf_count_t(static_cast<Buffer*>(u)->bytes.size()); }
inline sf_count_t buf_seek(sf_count_t offset, int whence, void* u) {
  Buffer& b = *static_cast<Buffer*>(u);
  sf_count_t base = whence == SEEK_SET   ? 0
                    : whence == SEEK_CUR ? b.pos
                                         : sf_count_t(b.bytes.size());
  if (base + offset < 0) return -1;
  b.pos = base + offset;
  return b.pos;
}
inline sf_count_t buf_read(void* ptr, sf_count_t n, void* u) {
  Buffer& b = *static_cast<Buffer*>(u);
  sf_count_t left = std::max<sf_count_t>(0, sf_count_t(b.bytes.size()) - b.pos);
  n = std::min(n, left);
  std::memcpy(ptr, b.bytes.data() + b.pos, size_t(n));
  b.pos += n;
  return n;
}
inline sf_count_t buf_write(const void* ptr, sf_count_t n, void* u) {
  Buffer& b = *static_cast<Buffer*>(u);
  if (size_t(b.pos + n) > b.bytes.size()) b.bytes.resize(size_t(b.pos + n));
  std::memcpy(b.bytes.data() + b.pos, ptr, size_t(n));
  b.pos += n;
  return n;
}
inline sf_count_t buf_tell(void* u) { return static_cast<Buffer*>(u)->pos; }

// A sound file of `frames` frames at `rate` Hz with `channels` channels, in libsndfile's
// `format` (container and encoding).
inline std::vector<uint8_t> make(uint32_t rate, uint32_t channels, uint32_t frames,
                                 int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
  Buffer b;
  SF_VIRTUAL_IO io{&buf_length, &buf_seek, &buf_read, &buf_write, &buf_tell};
  SF_INFO info{};
  info.samplerate = int(rate);
  info.channels = int(channels);
  info.format = format;
  SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &b);
  if (!sf) throw std::runtime_error(std::string("libsndfile: ") + sf_strerror(nullptr));
  std::vector<short> pcm(size_t(frames) * channels);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = short((i * 37) % 2000 - 1000);
  sf_writef_short(sf, pcm.data(), frames);
  sf_close(sf);
  return b.bytes;
}
}  // namespace sound_images
