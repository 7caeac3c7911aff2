// The 20-object pool B: the pooled objects' pointer table and their position.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 pooled object, r4 out (3 floats): the object's position; nothing when either is 0.
GUEST_DECL(object_pool_b_position, 8000B0A0, void(uint32_t object, uint32_t out));

// object_pool_b: 20 pointers to pooled objects (292 bytes each).
inline constexpr uint32_t kObjectPoolB = 0x801E9918u;
inline constexpr uint32_t kObjectPoolBCount = 20;
namespace pooled_object {
inline constexpr uint32_t kSize = 292;
inline constexpr uint32_t kFlags = 0x04;  // u16
inline constexpr uint32_t kFlagNotCounted = 0x2u;
}  // namespace pooled_object
}  // namespace pools
