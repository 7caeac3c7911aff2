// A fixture of the source check: records whose declared fields do not fit. The check must report
// every record of this file, each at the line named in its comment.
#pragma once
#include <cstdint>

namespace parts {
// command (268 bytes): its kSize cut to 264 (operands past it, size against the heading).
namespace command {
inline constexpr uint32_t kSize = 264;
inline constexpr uint32_t kOpcode = 0;     // u32
inline constexpr uint32_t kTime = 4;       // f32
inline constexpr uint32_t kFlags = 8;      // u32
inline constexpr uint32_t kOperands = 12;  // 256 bytes
}  // namespace command
// A record whose kSize is past its fields' end, without a heading that gives it.
namespace panel {
inline constexpr uint32_t kSize = 48;
inline constexpr uint32_t kX = 0, kY = 4;  // s32
inline constexpr uint32_t kVoice = 40;     // u32
}  // namespace panel
// A field offset typed wrong: kScale overlaps kTime.
namespace mover {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kTime = 0;   // f32
inline constexpr uint32_t kScale = 2;  // f32
inline constexpr uint32_t kHits = 8;   // u8
}  // namespace mover
// Members of an array are checked against each other: kSecond overlaps kFirst.
namespace table {
inline constexpr uint32_t kWords = 0;   // 4 x u32
inline constexpr uint32_t kFirst = 0;   // u32
inline constexpr uint32_t kSecond = 2;  // u32
}  // namespace table
// A kSize and no field with a type.
namespace pair {
inline constexpr uint32_t kSize = 8, kFirst = 0, kSecond = 4;
}
// Types that name nothing: an unknown record, a count after its type.
namespace board {
inline constexpr uint32_t kItems = 0;   // 4 x gadget
inline constexpr uint32_t kFlags = 64;  // u8 x 4
}  // namespace board
// Views that are not in the field they name, or name no typed field.
namespace sprite {
inline constexpr uint32_t kTimer = 0;    // f32
inline constexpr uint32_t kHigh = 4;     // u8 in kTimer
inline constexpr uint32_t kLow = 3;      // u8 in kStride
inline constexpr uint32_t kStride = 16;  // the stride of the sprites
}  // namespace sprite
// Private data (8 bytes, from +12 of its slot, at which its offsets count).
namespace slot_data {
inline constexpr uint32_t kSize = 8;
inline constexpr uint32_t kClock = 12;  // f32
inline constexpr uint32_t kMode = 20;   // u16
}  // namespace slot_data
}  // namespace parts
