// The file-set table: the definition path, the shared set and the set names of each of the
// game's file sets, read from the file-set list, with the three path prefixes.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sys {
// r3 name of the file-set list: fills `file_set_table` from it; the number of records filled,
// 0 when the list cannot be read.
GUEST_DECL(file_set_load, 8009033C, uint32_t(uint32_t list_name));

// `file_set_table`: 12 records of 540 bytes.
inline constexpr uint32_t kFileSetTable = 0x801EC8A0u;
inline constexpr uint32_t kFileSetRecords = 12;
// A record (540 bytes).
namespace file_set_record {
inline constexpr uint32_t kSize = 540;
inline constexpr uint32_t kDefinition = 0;   // kTextSize bytes: text
inline constexpr uint32_t kShared = 128;     // kTextSize bytes: text
inline constexpr uint32_t kTextSize = 128;   // of each of the two texts
inline constexpr uint32_t kNames = 256;      // u32 -> array of name addresses
inline constexpr uint32_t kNameCount = 260;  // u32
inline constexpr uint32_t kNameMax = 5;
inline constexpr uint32_t kNameSize = 64;  // of each set name in the names block
// u32 words of the game's data that the list does not fill: the group record (its first word
// the name of the resource set the object groups are built from) and the word the group build
// asserts to be 1.
inline constexpr uint32_t kGroupRecord = 392, kGroupCheck = 396;
}  // namespace file_set_record
// The three path prefixes (64 bytes each from kPathPrefixes), filled from three strings of the
// game image.
inline constexpr uint32_t kPathPrefixes = 0x8025B340u;
inline constexpr uint32_t kPathPrefixSize = 64;
inline constexpr uint32_t kPathPrefixCount = 3;
inline constexpr uint32_t kPathPrefixSource0 = 0x80199EDAu;
inline constexpr uint32_t kPathPrefixSource1 = 0x80199EDFu;
inline constexpr uint32_t kPathPrefixSource2 = 0x80199EEAu;
}  // namespace sys
