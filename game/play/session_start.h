// Play-session start, restart and background load: loads the resource sets, shapes, camera path,
// object groups and definition file of a session entry, or restarts the one already loaded.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Registers the named slots of the current selection's definition file and closes all movies;
// 1, or 0 when the definition file failed.
GUEST_DECL(session_movie_start, 800AAD84, int32_t());
// r3 selector A, r4 selector B, r5 wait flag (byte), r6 clock record for the waits or 0:
// 1 started, 0 failed, -1 refused while the session is locked.
GUEST_DECL(session_start, 800AAE7C,
           int32_t(int32_t selector_a, int32_t selector_b, uint8_t wait, uint32_t clock));
// r3 session entry, r4 wait flag (byte), r5 clock record: restarts the session already loaded;
// 1, or 0 when nothing is loaded, the session is locked or the definition file failed.
GUEST_DECL(session_restart, 800AB7F8, int32_t(uint32_t entry, uint8_t wait, uint32_t clock));

// f32 set from kImgStartRate at every start.
inline constexpr uint32_t kSessionStartRate = 0x80388238u;
// u32 object-group word: the restart rebuilds the groups only while it is 0.
inline constexpr uint32_t kObjectGroupWord = 0x80388D84u;

// Image constants of the start (single floats unless marked double).
inline constexpr uint32_t kImgStartRate = 0x8038BA98u;
inline constexpr uint32_t kImgPathSpeed = 0x8038BA9Cu;
inline constexpr uint32_t kImgFovScale = 0x8038BAA0u, kImgFovDivisor = 0x8038BAA4u;

// A session entry (540 bytes) of the entry table at game_record +0x68, 3 x A + B.
namespace session_entry {
inline constexpr uint32_t kSize = 540, kPerSelectorA = 3 * kSize;
inline constexpr uint32_t kPath = 0;          // char[128]: the definition file
inline constexpr uint32_t kSharedName = 128;  // char[128]: the shared resource set
inline constexpr uint32_t kNames = 256;       // u32 array of name pointers
inline constexpr uint32_t kNameCount = 260;   // u32, 0 = empty entry, at most kMaxNames
inline constexpr uint32_t kMaxNames = 5;
inline constexpr uint32_t kFloor = 400;      // f32 copied to game_record +0x24
inline constexpr uint32_t kStepScale = 536;  // f32 copied to session_state +0x30
}  // namespace session_entry

// A camera_path record (104 bytes) of the resource set.
namespace camera_path {
inline constexpr uint32_t kSize = 104;
inline constexpr uint32_t kFovFactor = 12;  // f32
inline constexpr uint32_t kKeyTrack = 96;   // u32 key track of event_track_step
inline constexpr uint32_t kPath = 100;      // u32 path of camera_track_sample, 0 = unusable
}  // namespace camera_path
// The path a camera_path points to.
namespace camera_path_track {
inline constexpr uint32_t kRate = 4;  // f32
}
// The shape object of a resource-set element: the words the start writes.
namespace element_shape {
inline constexpr uint32_t kLoadMode = 32;  // u32, 128 in the plain load mode
inline constexpr uint32_t kBuilt = 72;     // u32 object_shape_build result
}  // namespace element_shape
}  // namespace play
