// A fixture of the source check: records whose declared fields fit, written in every form the
// check reads. Nothing here is reported.
#pragma once
#include <cstdint>

namespace parts {
// `vec3` (12 bytes).
namespace vec3 {
inline constexpr uint32_t kX = 0, kY = 4, kZ = 8, kSize = 12;  // f32
}
// The timer record.
namespace stopwatch {
inline constexpr uint32_t kSign = 0, kTime = 4, kSize = 12;  // u8 sign, u64 time
}
// A record of every kind of field: members of an aggregate, views of one word, a union area, two
// names of one word, counts beside their arrays and a kSize its fields round up to.
namespace holder {
inline constexpr uint32_t kSize = 64;
inline constexpr uint32_t kFlags = 0;                     // u32
inline constexpr uint32_t kFlagsLow = 3;                  // u8 in kFlags
inline constexpr uint32_t kMode = 0;                      // u32, the same word by another name
inline constexpr uint32_t kPosition = 4;                  // vec3
inline constexpr uint32_t kPosY = 8;                      // f32, inside kPosition
inline constexpr uint32_t kUser = 16;                     // 16 bytes
inline constexpr uint32_t kUserWord = 16;                 // u32, one view of kUser
inline constexpr uint32_t kUserVec = 17;                  // vec3, another view of kUser
inline constexpr uint32_t kWatch = 32;                    // `stopwatch`
inline constexpr uint32_t kCounts = 44, kCountCount = 2;  // kCountCount x u16
inline constexpr uint32_t kPath = 48, kReverse = 49;      // u8, s8
inline constexpr uint32_t kLimit = 50, kLevel = 51,
                          kRate = 52;    // u8, u8, f32
inline constexpr uint32_t kLast = 56;    // u16
inline constexpr uint32_t kStride = 48;  // a stride, not a field
inline constexpr uint32_t kList = 8;     // list of the holders, not a field
}  // namespace holder
// Only some fields are known: the heading gives the size.
namespace header {  // 40 bytes
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kOwner = 8;  // u32
}  // namespace header
// A heap header: its word named kSize is a field of that name, not the record's size.
namespace heap {
inline constexpr uint32_t kMagic = 0, kStart = 4, kSize = 8;  // u32, u32, u32
}
// Fields at the offsets of their container (16 bytes, from +4).
namespace inner {
inline constexpr uint32_t kSize = 16;
inline constexpr uint32_t kValue = 4, kCount = 16;  // f32, u32
}  // namespace inner
}  // namespace parts
