// Run mode 3: a texture load-and-release exercise repeated for a counted number of frames.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Run-mode step (the frame time in f1 is not read): loads and releases the twenty textures;
// returns the frame count as it was on entry and counts it down, so the mode ends on the call
// that finds it at 0.
GUEST_DECL(texture_test_mode_step, 80038DF4, uint32_t(float dt));

inline constexpr uint32_t kTextureTestFrames = 0x80388188u;  // s32: frames left

// Texture names (strings of the game image) in load order; names 0, 5 and 16 are loaded twice.
inline constexpr uint32_t kTextureTestName0 = 0x80191932u;
inline constexpr uint32_t kTextureTestName1 = 0x80191949u;
inline constexpr uint32_t kTextureTestName2 = 0x8019195Eu;
inline constexpr uint32_t kTextureTestName3 = 0x80191975u;
inline constexpr uint32_t kTextureTestName4 = 0x80191991u;
inline constexpr uint32_t kTextureTestName5 = 0x801919ACu;
inline constexpr uint32_t kTextureTestName6 = 0x801919C5u;
inline constexpr uint32_t kTextureTestName7 = 0x801919D9u;
inline constexpr uint32_t kTextureTestName8 = 0x801919EBu;
inline constexpr uint32_t kTextureTestName9 = 0x801919FEu;
inline constexpr uint32_t kTextureTestName10 = 0x80191A11u;
inline constexpr uint32_t kTextureTestName11 = 0x80191A28u;
inline constexpr uint32_t kTextureTestName12 = 0x80191A40u;
inline constexpr uint32_t kTextureTestName13 = 0x80191A58u;
inline constexpr uint32_t kTextureTestName14 = 0x80191A70u;
inline constexpr uint32_t kTextureTestName15 = 0x80191A88u;
inline constexpr uint32_t kTextureTestName16 = 0x80191AA0u;
}  // namespace flow
