// The camera record: the game's one 3D viewpoint, its matrices and derived directions.
// Drawing and gameplay code all over the game read these fields directly, so the layout is a
// shared format (big-endian guest memory, byte offsets).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// r3 `camera_record`: clears it and writes the defaults (field of view and its tangents, near
// and far, the default view builder). (Also known as camera_fov_extent.)
GUEST_DECL(camera_init, 8001B0C4, void(uint32_t camera));
// r3 `camera_record`: the per-frame rebuild of its view, projection, derived matrices and
// directions, loading view and projection into the graphics processor; 1 when the view was
// rebuilt or reloaded in this call, else 0 (callers pass the byte on).
GUEST_DECL(camera_projection_update, 8001B190, uint8_t(uint32_t camera));

// `camera_record` (744 bytes).
namespace camera_record {
inline constexpr uint32_t kMode = 0;                 // u32: 1 = view supplied at +64
inline constexpr uint32_t kFlags = 4;                // u32: bit 0 = build the view anyway
inline constexpr uint32_t kPosition = 8;             // vec3
inline constexpr uint32_t kNegPosition = 20;         // vec3, -position
inline constexpr uint32_t kAngles = 32;              // vec3, radians
inline constexpr uint32_t kNegAngles = 44;           // vec3, -angles
inline constexpr uint32_t kViewSerial = 56;          // s32
inline constexpr uint32_t kViewSerialApplied = 60;   // s32
inline constexpr uint32_t kView = 64;                // mtx44, world to camera
inline constexpr uint32_t kCameraTurn = 128;         // mtx44, inverse view without translation
inline constexpr uint32_t kFov = 192;                // f32
inline constexpr uint32_t kFovTan = 196;             // f32
inline constexpr uint32_t kFovCross = 200;           // f32
inline constexpr uint32_t kFovCrossTan = 204;        // f32
inline constexpr uint32_t kNear = 208;               // f32
inline constexpr uint32_t kFar = 212;                // f32
inline constexpr uint32_t kInit216 = 216;            // f32
inline constexpr uint32_t kProjection = 220;         // mtx44
inline constexpr uint32_t kAxisZ = 284;              // vec3
inline constexpr uint32_t kAxisUp = 296;             // vec3
inline constexpr uint32_t kAxisSide = 308;           // vec3
inline constexpr uint32_t kAim = 320;                // mtx44
inline constexpr uint32_t kAimAngles = 384;          // vec3
inline constexpr uint32_t kFacing = 396;             // mtx44
inline constexpr uint32_t kRefPointA = 460;          // vec3
inline constexpr uint32_t kRefPointB = 472;          // vec3
inline constexpr uint32_t kViewBuilder = 484;        // u32 guest function address
inline constexpr uint32_t kViewInverse = 488;        // mtx44
inline constexpr uint32_t kProjectionInverse = 552;  // mtx44
inline constexpr uint32_t kWorldToScreen = 616;      // mtx44
inline constexpr uint32_t kScreenToWorld = 680;      // mtx44
inline constexpr uint32_t kSize = 744;
}  // namespace camera_record

// `main_camera`: the game's main camera (a `camera_record`).
inline constexpr uint32_t kMainCamera = 0x801EE248u;

// Image constants of the camera code (single floats unless marked double), by role.
inline constexpr uint32_t kImgCameraCrossAtanFactor = 0x80389AB8u;  // double
inline constexpr uint32_t kImgCameraCrossTanFactor = 0x80389AC0u;   // double
inline constexpr uint32_t kImgCameraFovK = 0x80389AC8u;             // k_fov
inline constexpr uint32_t kImgCameraDefaultZ = 0x80389ACCu;
inline constexpr uint32_t kImgCameraDefault216 = 0x80389AD0u;
inline constexpr uint32_t kImgCameraDefaultFov = 0x80389AD4u;
inline constexpr uint32_t kImgCameraDefaultNear = 0x80389AD8u;
inline constexpr uint32_t kImgCameraDefaultFar = 0x80389ADCu;     // also far below the lower limit
inline constexpr uint32_t kImgCameraFarNumerator = 0x80389AE0u;   // double
inline constexpr uint32_t kImgCameraFarUpperLimit = 0x80389AE8u;  // double
inline constexpr uint32_t kImgCameraFarAboveUpper = 0x80389AF0u;
inline constexpr uint32_t kImgCameraFarLowerLimit = 0x80389AF8u;  // double
inline constexpr uint32_t kImgCameraAspect = 0x80389B00u;
inline constexpr uint32_t kImgCameraSdkFovFactor = 0x80389B04u;
// Screen-to-normalised matrix elements [0][0], [1][1], [3][0], [3][1]; [3][0] is also c_axis
// and [3][1] the 1.0 of the up formula.
inline constexpr uint32_t kImgCameraS2N00 = 0x80389B08u;
inline constexpr uint32_t kImgCameraS2N11 = 0x80389B0Cu;
inline constexpr uint32_t kImgCameraS2N30 = 0x80389B10u;
inline constexpr uint32_t kImgCameraS2N31 = 0x80389B14u;
// Normalised-to-screen matrix: [0][0] and [3][0], [1][1], [3][1].
inline constexpr uint32_t kImgCameraN2S00 = 0x80389B18u;
inline constexpr uint32_t kImgCameraN2S11 = 0x80389B1Cu;
inline constexpr uint32_t kImgCameraN2S31 = 0x80389B20u;
inline constexpr uint32_t kImgCameraZero = 0x80389B24u;
inline constexpr uint32_t kImgCameraTilt = 0x80389B28u;         // the fixed tilt of `facing`
inline constexpr uint32_t kImgCameraUpTolerance = 0x80389B30u;  // double
// The two reference screen points: x of each, and their common z.
inline constexpr uint32_t kImgCameraRefAX = 0x80389B38u;
inline constexpr uint32_t kImgCameraRefZ = 0x80389B3Cu;
inline constexpr uint32_t kImgCameraRefBX = 0x80389B40u;
// The up axis handed to mtx44_aim (its forward axis is random.h's kImgUnitY) and the reference
// direction of the `facing` heading (`vec3` each).
inline constexpr uint32_t kImgCameraAimUp = 0x801C48B0u;
inline constexpr uint32_t kImgCameraHeadingRef = 0x801C4898u;
}  // namespace math
