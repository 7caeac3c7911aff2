// Shared set-up for the system-services tests: arenas for the heaps, the C runtime's case table,
// the frame-end service faked, and a game folder.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/main_module.h"
#include "sdk/crt/crt.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/arena.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

inline constexpr uint32_t kTestMem1Lo = 0x80400000u, kTestMem1Hi = 0x81000000u;
inline constexpr uint32_t kTestMem2Lo = kMem2Base, kTestMem2Hi = kMem2Base + (48u << 20);

class SystemTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hle_OSSetMEM1ArenaLo(kTestMem1Lo);
    hle_OSSetMEM1ArenaHi(kTestMem1Hi);
    hle_OSSetMEM2ArenaLo(kTestMem2Lo);
    hle_OSSetMEM2ArenaHi(kTestMem2Hi);
    // The image's case table, as the case-insensitive compares read it: A-Z fold to a-z.
    for (uint32_t i = 0; i < 256; ++i)
      put_u8(crt::kCaseTable + i, uint8_t(i >= 'A' && i <= 'Z' ? i + 32 : i));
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

  Fake frame_end_{flow::frame_end_reset_check};
  std::filesystem::path folder_;
};
