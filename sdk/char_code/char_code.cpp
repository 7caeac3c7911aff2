// The character-code converters over iconv. One conversion descriptor per code page, opened on
// first use and kept; each call starts it from its initial state. The single-byte code page
// converts each byte on its own, so its 256 results are taken from iconv once and kept.
#include "sdk/char_code/char_code.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "runtime/guest.h"
#include "runtime/log.h"

namespace {
// Holds one iconv descriptor and converts guest text to 16-bit units. The two count arguments are
// guest addresses, read and then overwritten: capacity in units becomes units written, length in
// bytes becomes bytes used. Without a converter both words are left as they were.
class Converter {
 public:
  Converter(const char* from, bool single_byte) : from_(from), single_byte_(single_byte) {}

  int32_t run(uint32_t out, uint32_t cap_addr, uint32_t in, uint32_t len_addr) {
    // The descriptor carries shift state from call to call, so one conversion holds the lock
    // throughout; open and run_table rely on it being held.
    std::lock_guard<std::mutex> lock(mu_);
    if (!open()) return char_code::kCharCodeNoConverter;
    if (single_byte_) return run_table(out, cap_addr, in, len_addr);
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
      // Counted in bytes, two per unit, so a pass writes at most 128 units and never more than the
      // guest's capacity has left.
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
      // Three bytes, a two-byte character and a lone lead byte, end with used 2 and il 1, which
      // reaches len: bad input. A character split only by the chunk's end is not counted in used,
      // so the next pass reads it again whole.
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
  int32_t run_table(uint32_t out, uint32_t cap_addr, uint32_t in, uint32_t len_addr) {
    const uint32_t cap = R32(cap_addr), len = R32(len_addr);
    uint32_t used = 0;
    int32_t result = 0;
    for (; used < len; ++used) {
      // One byte gives one unit, so used serves both counts. Capacity 4 and length 6 writes four
      // units, returns kCharCodeOutputFull and stores 4 twice; capacity equal to length ends the
      // loop first and is no error.
      if (used == cap) {
        result = char_code::kCharCodeOutputFull;
        break;
      }
      const int32_t unit = table_[R8(in + used)];
      if (unit < 0) {
        result = char_code::kCharCodeBadInput;
        break;
      }
      W16(out + 2 * used, uint32_t(unit));
    }
    W32(cap_addr, used);
    W32(len_addr, used);
    return result;
  }

  // Each byte through iconv on its own: its UTF-16 unit, or -1 when it has none.
  void build_table() {
    for (uint32_t b = 0; b < 256; ++b) {
      char in = char(b);
      unsigned char unit[4];
      char* ip = &in;
      char* op = reinterpret_cast<char*>(unit);
      size_t il = 1, ol = sizeof unit;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      // The buffer has room for two units so that a result longer than one is seen and refused.
      // Byte 0x80 gives AC 20, stored as 0x20AC.
      const bool ok = iconv(cd_, &ip, &il, &op, &ol) != size_t(-1) && ol == 2;
      table_[b] = ok ? int32_t(unit[0] | unit[1] << 8) : -1;
    }
  }

  // Called with mu_ held. failed_ keeps a missing converter from being tried and logged again on
  // each call.
  bool open() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) return true;
    if (failed_) return false;
    cd_ = iconv_open("UTF-16LE", from_);
    if (cd_ != reinterpret_cast<iconv_t>(-1)) {
      if (single_byte_) build_table();
      return true;
    }
    failed_ = true;
    log_line("char_code", "the C library cannot convert from %s; characters read as code 0", from_);
    return false;
  }

  const char* from_;
  bool single_byte_;
  int32_t table_[256] = {};
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  bool failed_ = false;
  std::mutex mu_;
};

// Constructed by whichever thread calls first; the language makes the others wait.
Converter& shift_jis() {
  static Converter c("CP932", false);
  return c;
}
Converter& code_page() {
  static Converter c("CP1252", true);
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
