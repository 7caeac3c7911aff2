// Impact marks: a pool of ten marks left on the scene where shots land, instances of one shared
// square mesh each with its own world matrix, aged and shrunk by the play session and retired
// past an age limit; the eleventh mark reuses the oldest entry.
#pragma once
#include <cstdint>

#include "game/flow/scene_table.h"
#include "game/math/camera.h"
#include "runtime/decl.h"

namespace effects {
// Boot-time set-up: 1 when the pool was set up, -1 when it was already, 0 when a part could not
// be made.
GUEST_DECL(impact_marks_init, 800A62C0, int32_t());
// f1 frame time: ages the shown marks, shrinks them in their plane and retires the old ones.
GUEST_DECL(impact_marks_update, 800A64E0, void(float frame_time));
// Detaches the live marks and clears their active bytes.
GUEST_DECL(impact_marks_reset, 800A6610, void());
// r3 world point (3 floats): places a mark there with a random facing; 1 placed, 0 when the
// pool is not set up.
GUEST_DECL(impact_mark_spawn, 800A66A8, int32_t(uint32_t point));

// impact_mark_pool: the module's record.
inline constexpr uint32_t kImpactMarkPool = 0x802E1FF0u;
// `impact_mark_pool`: 100 bytes.
namespace impact_mark_pool {
inline constexpr uint32_t kSize = 100;
inline constexpr uint32_t kMarks = 10;
inline constexpr uint32_t kNextIndex = 0;  // u8
inline constexpr uint32_t kReady = 1;      // u8: 1 once set up
inline constexpr uint32_t kMesh = 4;       // u32 the shared mesh
inline constexpr uint32_t kRecords = 8;    // kMarks x u32 instance records
inline constexpr uint32_t kActive = 48;    // kMarks x u8
inline constexpr uint32_t kAge = 60;       // kMarks x f32
}  // namespace impact_mark_pool

// The instance table the marks are registered with.
inline constexpr uint32_t kImpactMarkInstanceTable = flow::kInstanceTables + 12;
// Names of the mark mesh and its texture, and the axis the mesh faces before it is turned (the
// camera's heading reference vector).
inline constexpr uint32_t kImpactMarkMeshName = 0x8019AE60u;
inline constexpr uint32_t kImpactMarkTextureName = 0x8019AE6Au;
inline constexpr uint32_t kImpactMarkFacing = math::kImgCameraHeadingRef;
// Image constants (single floats): the mesh size, the starting age, the age limit, the
// per-update scale, and the scale and offset of the random facing's components.
inline constexpr uint32_t kImgMarkSize = 0x8038B9B0u;
inline constexpr uint32_t kImgMarkAgeStart = 0x8038B9B4u;
inline constexpr uint32_t kImgMarkAgeLimit = 0x8038B9B8u;
inline constexpr uint32_t kImgMarkShrink = 0x8038B9BCu;
inline constexpr uint32_t kImgMarkFacingScale = 0x8038B9C0u;
inline constexpr uint32_t kImgMarkFacingOffset = 0x8038B9C4u;
}  // namespace effects
