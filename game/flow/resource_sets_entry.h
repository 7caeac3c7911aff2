// Entry points through which the game's modules load and unload resource sets, and the strings
// of the game image they use.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// r3 set, r4 wait flag, r5 stopwatch or 0; forwards them to resource_set_unload and returns its
// result.
GUEST_DECL(resource_set_unload_entry, 8000EB4C,
           uint32_t(uint32_t set, uint8_t wait, uint32_t stopwatch));
// r3 path, r4 load flag; loads the set named after the path's base name and returns its handle,
// or 0.
GUEST_DECL(resource_set_load_by_path, 8000EB6C, uint32_t(uint32_t path, uint8_t flag));
// r3 path, r4 address of the word that receives the handle, r5 load flag; 1 when the stored
// handle is non-zero, -1 when it is 0.
GUEST_DECL(resource_set_load_named, 8000ED44, int32_t(uint32_t path, uint32_t out, uint8_t flag));

// Strings of the game image.
inline constexpr uint32_t kSetNameSuffix = 0x8018675Au;  // second argument of the name format
inline constexpr uint32_t kSetNameFormat = 0x80186760u;  // two strings: base name, suffix
inline constexpr uint32_t kSetMsgRenamed = 0x8018676Cu;  // debug messages (print nothing)
inline constexpr uint32_t kSetMsgRenamedTo = 0x8018678Eu;
inline constexpr uint32_t kSetMsgLoading = 0x801867A2u;
inline constexpr uint32_t kSetMsgFlag = 0x801867C1u;
}  // namespace flow
