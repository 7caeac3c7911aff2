// Shared set-up for the system-services tests: arenas for the heaps, the C runtime routines the
// services call faked with real bodies, the frame-end service faked, and a game folder.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/system/memory.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/arena.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

inline constexpr uint32_t kTestMem1Lo = 0x80400000u, kTestMem1Hi = 0x81000000u;
inline constexpr uint32_t kTestMem2Lo = 0x90000000u, kTestMem2Hi = 0x93000000u;  // 48 MiB

class SystemTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hle_OSSetMEM1ArenaLo(kTestMem1Lo);
    hle_OSSetMEM1ArenaHi(kTestMem1Hi);
    hle_OSSetMEM2ArenaLo(kTestMem2Lo);
    hle_OSSetMEM2ArenaHi(kTestMem2Hi);
    auto fake = [this](uint32_t a, std::function<void(Ctx*)> body) {
      crt_.push_back(std::make_unique<Fake>(a, std::move(body)));
    };
    fake(0x80004338, fake_memcpy_body);                                                 // memcpy
    fake(0x8000443C, fake_memset_body);                                                 // memset
    fake(0x800DFB48, fake_memcpy_body);                                                 // memmove
    fake(0x800B8B1C, [](Ctx*) {});                                                      // DCFlushRange
    fake(0x800E3960, [](Ctx* c) { strcpy_g(c->r[3], c->r[4], ~0u); });                  // strcpy
    fake(0x800E3A20, [](Ctx* c) { strncpy_g(c->r[3], c->r[4], c->r[5]); });             // strncpy
    fake(0x800E3A64, [](Ctx* c) {                                                       // strcat
      uint32_t d = c->r[3];
      while (R8(d)) ++d;
      strcpy_g(d, c->r[4], ~0u);
    });
    fake(0x800E3BEC, [](Ctx* c) { c->r[3] = find_char(c->r[3], c->r[4], false); });     // strchr
    fake(0x800E3C1C, [](Ctx* c) { c->r[3] = find_char(c->r[3], c->r[4], true); });      // strrchr
    fake(0x800E9E40, [](Ctx* c) {                                                       // stricmp
      std::string a = get_str(c->r[3]), b = get_str(c->r[4]);
      c->r[3] = uint32_t(strcasecmp(a.c_str(), b.c_str()));
    });
    frame_end_ = std::make_unique<Fake>(0x8005C8CC);  // frame_end_reset_check
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("dm_sys_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "files");
    dvd_set_root(folder_.string());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Writes a file below the disc root (`files/`).
  void disc_file(const std::string& name, const std::string& bytes) {
    auto p = folder_ / "files" / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Returns r3 of a guest call with the given integer arguments.
  template <class... A>
  uint32_t run(uint32_t fn, A... args) {
    return call<uint32_t>(&c, fn, uint32_t(args)...);
  }
  uint32_t run(uint32_t fn) {
    dispatch(&c, fn);
    return c.r[3];
  }
  static void strcpy_g(uint32_t d, uint32_t s, uint32_t max) {
    for (uint32_t i = 0; i < max; ++i) {
      uint8_t ch = R8(s + i);
      W8(d + i, ch);
      if (!ch) break;
    }
  }
  static void strncpy_g(uint32_t d, uint32_t s, uint32_t n) {
    uint32_t i = 0;
    for (; i < n && R8(s + i); ++i) W8(d + i, R8(s + i));
    for (; i < n; ++i) W8(d + i, 0);
  }
  static uint32_t find_char(uint32_t s, uint32_t ch, bool last) {
    uint32_t hit = 0;
    for (;; ++s) {
      uint8_t v = R8(s);
      if (v == uint8_t(ch)) {
        hit = s;
        if (!last) return s;
      }
      if (!v) return hit;
    }
  }

  std::vector<std::unique_ptr<Fake>> crt_;
  std::unique_ptr<Fake> frame_end_;
  std::filesystem::path folder_;
};

// Captures the log for the length of a scope.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::string text();

 private:
  FILE* f_;
};
