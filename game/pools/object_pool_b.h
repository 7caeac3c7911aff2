// The pool of twenty scripted, animated objects of a play session: the pool's pointer array and
// the fields of the pooled_object record that the player module reads.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// pool pointer array: the twenty pooled_object records, entry 0 first.
inline constexpr uint32_t kPoolBObjects = 0x801E9918u;
inline constexpr uint32_t kPoolBCount = 20;

// `pooled_object`: 292 bytes, one allocation each.
namespace pooled_object {
inline constexpr uint32_t kSize = 292;
inline constexpr uint32_t kFlags = 0x04;  // u16 (kFlag*)
inline constexpr uint16_t kFlagActive = 0x0001;
}  // namespace pooled_object
}  // namespace pools
