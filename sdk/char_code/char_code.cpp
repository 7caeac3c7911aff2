// The character-code converters over iconv. One conversion descriptor per code page, opened on
// first use and kept; each call starts it from its initial state.
#include "sdk/char_code/char_code.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "runtime/guest.h"
#include "runtime/log.h"

namespace {
class Converter {
 public:
  explicit Converter(const char* from) : from_(from) {}

  int32_t run(uint32_t out, uint32_t cap_addr, uint32_t in, uint32_t len_addr) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!open()) return char_code::kCharCodeNoConverter;
    const uint32_t cap = R32(cap_addr), len = R32(len_addr);
    uint32_t used = 0, written = 0;
    int32_t result = 0;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (used < len) {
      if (written == cap) {
        result = char_code::kCharCodeOutputFull;
        break;
      }
      char in_buf[256];
      unsigned char out_buf[256];
      const size_t chunk = std::min<size_t>(len - used, sizeof in_buf);
      const size_t room = std::min<size_t>(cap - written, sizeof out_buf / 2) * 2;
      mem_read_block(in + used, in_buf, uint32_t(chunk));
      char* ip = in_buf;
      char* op = reinterpret_cast<char*>(out_buf);
      size_t il = chunk, ol = room;
      const int err = iconv(cd_, &ip, &il, &op, &ol) == size_t(-1) ? errno : 0;
      const size_t consumed = chunk - il, units = (room - ol) / 2;
      for (size_t k = 0; k < units; ++k)
        W16(out + 2 * (written + uint32_t(k)), out_buf[2 * k] | out_buf[2 * k + 1] << 8);
      used += uint32_t(consumed);
      written += uint32_t(units);
      if (err == EILSEQ || (err == EINVAL && used + il >= len)) {
        result = char_code::kCharCodeBadInput;  // invalid, or cut off by the input's end
        break;
      }
      if (err == 0 && consumed == 0) break;  // nothing left that iconv will take
    }
    W32(cap_addr, written);
    W32(len_addr, used);
    return result;
  }

 private:
  bool open() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) return true;
    if (failed_) return false;
    cd_ = iconv_open("UTF-16LE", from_);
    if (cd_ != reinterpret_cast<iconv_t>(-1)) return true;
    failed_ = true;
    log_line("char_code", "the C library cannot convert from %s; characters read as code 0", from_);
    return false;
  }

  const char* from_;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  bool failed_ = false;
  std::mutex mu_;
};

Converter& shift_jis() {
  static Converter c("CP932");
  return c;
}
Converter& code_page() {
  static Converter c("CP1252");
  return c;
}
}  // namespace

int32_t hle_char_code_convert_a(uint32_t out, uint32_t out_capacity, uint32_t in,
                                uint32_t in_length) {
  return shift_jis().run(out, out_capacity, in, in_length);
}

int32_t hle_char_code_convert_b(uint32_t out, uint32_t out_capacity, uint32_t in,
                                uint32_t in_length) {
  return code_page().run(out, out_capacity, in, in_length);
}

HLE_FN(800FC6B8, 4, char_code::char_code_convert_a, hle_char_code_convert_a);
HLE_FN(800FCC14, 4, char_code::char_code_convert_b, hle_char_code_convert_b);
