// A long front-end run on the synthetic game folder, on the virtual clock: what the graphics
// recorder keeps stops growing once its histories are full, rather than a little every frame.
#include <vector>

#include "sdk/gx/gx_state.h"
#include "tests/e2e/synthetic_folder_test.h"

namespace {
class LongFrontendRunE2eTest : public SyntheticFolderTest {};

// The start screen stays from some 700 frames on; by 4000 frames the recorder's histories (the
// draws' words, the display copies) are full, and 2000 frames more add nothing to them.
TEST_F(LongFrontendRunE2eTest, TheRecordersMemoryStopsGrowing) {
  load_folder("dm_long_fe_e2e");
  struct Seen {
    size_t arena = 0, copies = 0;
    bool operator==(const Seen&) const = default;
  };
  constexpr uint64_t kFull = 4000, kFrames = 6000;
  Seen full, last;
  struct FrameLimit {};
  Fake retrace(vi::VIWaitForRetrace, [&](Ctx* k) {
    hle_VIWaitForRetrace(k);
    const uint64_t n = frames_produced();
    const Seen now{gx_word_arena_capacity(), gx_state().copies.size()};
    if (n == kFull) full = now;
    if (n >= kFrames) {
      last = now;
      throw FrameLimit{};
    }
  });
  entry_install(entry_);
  EXPECT_THROW(dispatch(&boot_context(), entry_), FrameLimit);
  EXPECT_EQ(full.copies, kGxMaxCopies);
  EXPECT_GT(full.arena, 0u);
  EXPECT_EQ(last.arena, full.arena);
  EXPECT_EQ(last.copies, full.copies);
}
}  // namespace
