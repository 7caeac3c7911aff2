// Guest addresses the vector and matrix module reads or calls outside itself: constants of the
// game image (small read-only data), the C runtime's double routines and the game services.
#pragma once
#include <cstdint>

// Single floats of the image unless marked double.
inline constexpr uint32_t kImgTrigAngleScale = 0x8038B748;  // entries per radian
inline constexpr uint32_t kImgZero = 0x8038B74C;            // 0.0
inline constexpr uint32_t kImgTrigAngleStep = 0x8038B750;   // radians per entry
inline constexpr uint32_t kImgTrigAngleEnd = 0x8038B754;    // one full turn
inline constexpr uint32_t kImgTrigArcScale = 0x8038B758;    // entries per unit of (1 + x)
inline constexpr uint32_t kImgMinusOne = 0x8038B75C;        // -1.0
inline constexpr uint32_t kImgTrigArcStep = 0x8038B760;
inline constexpr uint32_t kImgOne = 0x8038B764;             // 1.0
inline constexpr uint32_t kImgPi = 0x8038B768;              // half turn
inline constexpr uint32_t kImgSignedBias = 0x8038B770;      // double 2^52 + 2^31
inline constexpr uint32_t kImgTrigEndTolerance = 0x8038B778;  // double
inline constexpr uint32_t kImgUnitTolerance = 0x8038B780;   // |len^2 - 1| below it: unit already
inline constexpr uint32_t kImgBoundsMinStart = 0x8038B784;
inline constexpr uint32_t kImgBoundsMaxStart = 0x8038B788;
inline constexpr uint32_t kImgFovFactor = 0x8038B78C;
inline constexpr uint32_t kImgByteFull = 0x8038B790;        // 255.0
inline constexpr uint32_t kImgDepthFactor = 0x8038B794;     // times far x near
inline constexpr uint32_t kImgPlaneNormalFactor = 0x8038B798;
inline constexpr uint32_t kImgTurnSameThreshold = 0x8038B79C;
inline constexpr uint32_t kImgUnsignedBias = 0x8038B7A0;    // double 2^52
inline constexpr uint32_t kImgParallelTolerance = 0x8038B7A8;
inline constexpr uint32_t kImgAnglesCosThreshold = 0x8038B7B0;  // double
inline constexpr uint32_t kImgAzimuthStep = 0x8038B7B8;
inline constexpr uint32_t kImgBakedMatrix = 0x801C3AE8;     // mtx44 for vertices already in world space
inline constexpr uint32_t kImgTurnFixedAxis = 0x801C4880;   // vec3
inline constexpr uint32_t kImgUnitY = 0x801C488C;           // vec3 (0, 1, 0)

// C runtime (double argument in f1, result in f1; rand's result in r3).
inline constexpr uint32_t kCrtRand = 0x800E2458;
inline constexpr uint32_t kCrtCosine = 0x800E9788;
inline constexpr uint32_t kCrtSine = 0x800E9B94;
inline constexpr uint32_t kCrtTan = 0x800E9C60;
inline constexpr uint32_t kCrtArcCosine = 0x800E9CD8;
inline constexpr uint32_t kCrtArcSine = 0x800E9CDC;
inline constexpr uint32_t kCrtArcTangent2 = 0x800E9CE0;
// square_root (0x800E9CF0): kCrtSquareRoot in sdk/crt/crt.h, which calls it in place.

// Game services.
inline constexpr uint32_t kFnMemAlloc = 0x80049AD0;
inline constexpr uint32_t kFnMemcpyFlush = 0x8004A574;
inline constexpr uint32_t kFnViewDepthTest = 0x80024410;
inline constexpr uint32_t kFnRegisteredMeshDraw = 0x80057D14;
