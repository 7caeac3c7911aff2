// The 3D test view's vertex-attribute variants: vertex format 0 and the descriptor of one
// attribute each set to the variant the tester chose, picked through jump tables of the image.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// The vertex-attribute variants of the current items (colour 0, texture coordinate 0, normal,
// position).
GUEST_DECL(test_view_apply_colour_format, 80014A2C, void());
GUEST_DECL(test_view_apply_texcoord_format, 80014E80, void());
GUEST_DECL(test_view_apply_normal_format, 800150E4, void());
GUEST_DECL(test_view_apply_position_format, 8001534C, void());

// ---- Jump tables of the image (block addresses, entry i at + 4i) ------------------------------
inline constexpr uint32_t kTestViewColourFormatTable = 0x801AAF9Cu;    // 21
inline constexpr uint32_t kTestViewTexcoordFormatTable = 0x801AAFF0u;  // 10
inline constexpr uint32_t kTestViewNormalFormatTable = 0x801AB018u;    // 10
inline constexpr uint32_t kTestViewPositionFormatTable = 0x801AB040u;  // 9
}  // namespace flow
