// The sub-definition list and loader: the sub-definitions that a definition file names, indexed in
// one list and loaded on demand.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace defs {
// subdef_list: pointer to the list record, 0 when there is none.
inline constexpr uint32_t kSubdefList = 0x80388C18u;
namespace subdef_list {
inline constexpr uint32_t kRecords = 0x00;   // array of subdef_record pointers by index
inline constexpr uint32_t kCapacity = 0x04;  // u32
inline constexpr uint32_t kCount = 0x08;     // u32
inline constexpr uint32_t kNames = 0x0C;     // name registry: name to index
}  // namespace subdef_list

// r3 sub-definition name (also its file name): its index in the sub-definition list (loading it
// the first time), or -1.
GUEST_DECL(subdef_load, 8005C254, int32_t(uint32_t name));
}  // namespace defs
