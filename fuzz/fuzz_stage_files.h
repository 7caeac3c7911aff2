// What the targets of the stages' own files share: one file of the game folder served to the
// stage at the very end of guest memory, so that a read past its bytes faults.
//
// The file layer's loads of that name (file_load, file_load_mode) answer a handle of the file's
// own; file_get_data, file_get_size, file_close and file_scan answer for that handle, and
// mem_free for its data, which the stage may own once the file is handed over. Every other
// name, handle and block goes to the real file layer and the real heaps.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "runtime/table.h"
#include "sdk/crt/guest_text.h"

namespace fuzz_stage_files {

class FileAtMemoryEnd {
 public:
  // Places `bytes` (at most kMaxSize of them) to end where MEM2 ends and stands the file layer
  // in for `name`, through `stand_ins`, for the length of one input.
  FileAtMemoryEnd(fuzz_game::StandIns& stand_ins, std::string name, FuzzInput bytes)
      : name_(std::move(name)),
        bytes_(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), kMaxSize))),
        data_(kMem2Base + kMem2Size - uint32_t(bytes_.size())) {
    mem_write_block(data_, bytes_.data(), uint32_t(bytes_.size()));
    namespace fh = sys::file_handle;
    mem_fill(kHandle, 0, fh::kSize);
    W32(kHandle + fh::kLoadedSize, size());
    W32(kHandle + fh::kBuffer, data_);
    W32(kHandle + fh::kData, data_);
    W32(kHandle + fh::kCursor, data_);
    W32(kHandle + fh::kState, uint32_t(fh::kLoaded));
    active() = this;
    stand_ins.put(sys::file_load, &load<sys::file_load.addr>);
    stand_ins.put(sys::file_load_mode, &load<sys::file_load_mode.addr>);
    stand_ins.put(sys::file_get_data, &get_data);
    stand_ins.put(sys::file_get_size, &get_size);
    stand_ins.put(sys::file_close, &close);
    stand_ins.put(sys::file_scan, &scan);
    stand_ins.put(sys::mem_free, &free_block);
  }
  ~FileAtMemoryEnd() { active() = nullptr; }
  FileAtMemoryEnd(const FileAtMemoryEnd&) = delete;
  FileAtMemoryEnd& operator=(const FileAtMemoryEnd&) = delete;

  uint32_t data() const { return data_; }
  uint32_t size() const { return uint32_t(bytes_.size()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool opened() const { return opens_ != 0; }
  // The stage kept the file's data (handed over and not given back yet).
  bool kept() const { return scans_ != 0 && frees_ == 0; }

  // The file was opened once at most and never written; it was given back (closed, or handed
  // over and freed once in `category`), or kept when `may_keep`.
  void check(const std::string& what, int32_t category, bool may_keep = false) const {
    FUZZ_CHECK(opens_ <= 1, what + ": " + name_ + " opened again");
    std::vector<uint8_t> now(bytes_.size());
    mem_read_block(data_, now.data(), size());
    FUZZ_CHECK(now == bytes_, what + ": " + name_ + " was written");
    if (opens_ == 0) return;
    FUZZ_CHECK(closes_ + scans_ == 1, what + ": " + name_ + " closed or handed over twice");
    FUZZ_CHECK(frees_ <= scans_, what + ": " + name_ + " freed without being handed over");
    FUZZ_CHECK(frees_ == 0 || free_category_ == category,
               what + ": " + name_ + " freed in " + std::to_string(free_category_));
    FUZZ_CHECK(closes_ == 1 || frees_ == 1 || may_keep, what + ": " + name_ + " not given back");
  }

  static constexpr size_t kMaxSize = 1u << 20;

 private:
  // The file's handle record, in the harness's guest memory.
  static constexpr uint32_t kHandle = fuzz_game::kScratch + 0x8000;

  static FileAtMemoryEnd*& active() {
    static FileAtMemoryEnd* f = nullptr;
    return f;
  }
  static void real(Ctx* c, uint32_t fn) { lookup(fn)->fn(c); }
  // file_load and file_load_mode: both take the name in r3.
  template <uint32_t kLoader>
  static void load(Ctx* c) {
    FileAtMemoryEnd* f = active();
    if (f == nullptr || crt_read_str(c->r[3], 256) != f->name_) return real(c, kLoader);
    ++f->opens_;
    c->r[3] = kHandle;
  }
  static void get_data(Ctx* c) {
    if (c->r[3] != kHandle) return real(c, sys::file_get_data);
    c->r[3] = active()->data_;
  }
  static void get_size(Ctx* c) {
    if (c->r[3] != kHandle) return real(c, sys::file_get_size);
    c->r[3] = active()->size();
  }
  static void close(Ctx* c) {
    if (c->r[3] != kHandle) return real(c, sys::file_close);
    ++active()->closes_;
  }
  static void scan(Ctx* c) {
    if (c->r[3] != kHandle) return real(c, sys::file_scan);
    ++active()->scans_;
    c->r[3] = active()->data_;
  }
  static void free_block(Ctx* c) {
    FileAtMemoryEnd* f = active();
    if (f == nullptr || c->r[3] != f->data_ || f->scans_ == 0) return real(c, sys::mem_free);
    ++f->frees_;
    f->free_category_ = int32_t(c->r[4]);
  }

  std::string name_;
  std::vector<uint8_t> bytes_;
  uint32_t data_;
  int opens_ = 0, closes_ = 0, scans_ = 0, frees_ = 0;
  int32_t free_category_ = -1;
};

}  // namespace fuzz_stage_files
