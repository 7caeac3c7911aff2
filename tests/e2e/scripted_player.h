// The scripted player of the end-to-end runs on the synthetic game folder: where the remote's
// pointer aims, one press and the moments it waits for on the front end's screens.
//
// Where the presses go in: main reads the remotes once a frame and the front end's step reads
// them again; each read is a new sample of the input record, and a button counts as newly
// pressed only in the first sample that holds it. The front end acts on the newly pressed
// buttons of its own read, so a press goes into the input record just before that read and is
// lifted again before main's next one.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/flow/frontend_mode.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/save_states.h"
#include "game/frontend/widgets.h"
#include "sdk/nand/nand.h"
#include "sdk/wpad/host_input.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_game.h"

namespace scripted_player {
namespace msr = frontend::menu_screen_record;

// The remote's pointer in its own range ([-1, 1] maps onto the view).
struct Aim {
  float x, y;
};
// Over the left items (and the main menu's upper left button), the lower left, the right.
inline constexpr Aim kAimLeft{-0.5f, -0.5f}, kAimLowerLeft{-0.5f, 0.5f}, kAimRight{0.5f, -0.5f};
// The pointer over screen pixel (x, y) of the 640 x 480 view.
inline Aim aim_at(int32_t x, int32_t y) {
  return {float(x) / 320.0f - 1.0f, float(y) / 240.0f - 1.0f};
}

// One press: when `ready` holds before a front-end frame, the remote aims at `aim` and the button
// (A unless named) goes down for that frame's read.
struct Press {
  const char* name;
  std::function<bool()> ready;
  Aim aim;
  uint32_t button = kRemoteA;
};

// Before a front-end frame: points the remote where the next press aims and, once the front end
// has started and that press is ready, holds its button for the frame's read (the caller lifts it
// after the frame). The press made, or null.
inline const Press* press_when_ready(const std::vector<Press>& presses, size_t& next) {
  RemoteInput& remote = host_input_live().remote[0];
  const Aim aim = next < presses.size() ? presses[next].aim : kAimLeft;
  remote.aim(aim.x, aim.y);
  remote.hold(0);
  if (!R8(flow::kFrontendStarted) || next >= presses.size() || !presses[next].ready())
    return nullptr;
  remote.hold(presses[next].button);
  return &presses[next++];
}

// The save file on the NAND stand-in, and its writes as a run sees them frame by frame: the create
// and the save phase write in one frame, and each frame that wrote counts once.
inline std::filesystem::path save_file_path() {
  return std::filesystem::path(nand_home_path()) / "save.dat";
}
class SaveWrites {
 public:
  // Whether the file was written since the last call.
  bool written_again() {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(save_file_path(), ec);
    if (ec || written == last_) return false;
    last_ = written;
    return true;
  }

 private:
  std::filesystem::file_time_type last_{};
};

inline uint32_t screen(uint32_t index) { return frontend::kMenuScreenTable + msr::kSize * index; }
inline int32_t current_kind() {
  return RS32(screen(R32(flow::kMenuCurrentScreen)) + msr::kScreenKind);
}
// A screen of a kind shown with no phase or cross-fade running.
inline std::function<bool()> on(int32_t kind) {
  return [=] {
    return current_kind() == kind && !R8(frontend::kLoadPhaseActive) &&
           !R8(frontend::kSavePhaseActive) && !R8(flow::kMenuTransitionActive);
  };
}
// The title, past the time in which presses are ignored.
inline bool title_ready() {
  return current_kind() == frontend::kIdleScreenKindA &&
         RF32(screen(synthetic_menu::kTitleScreen) + msr::kScreenClock) >
             RF32(flow::kFrontendHomeDelay);
}
// The load phase in one of its states.
inline std::function<bool()> load_state(uint32_t state) {
  return [=] { return R8(frontend::kLoadPhaseActive) && R32(frontend::kLoadState) == state; };
}

// A file as the NAND stand-in holds it, and a big-endian word of it.
inline std::vector<uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline uint32_t be32(const std::vector<uint8_t>& b, uint32_t at) {
  return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 |
         uint32_t(b.at(at + 3));
}

// The lines of a run's log that name a file the run looked for and did not find.
inline std::string missing_file_lines(const std::string& log) {
  std::string missing, line;
  std::istringstream text(log);
  while (std::getline(text, line))
    if (line.find("not found") != std::string::npos ||
        line.find("cannot be read") != std::string::npos ||
        line.find("not loaded") != std::string::npos)
      missing += line + "\n";
  return missing;
}
}  // namespace scripted_player
