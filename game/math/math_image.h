// Guest addresses the vector and matrix module reads or calls outside itself: constants of the
// game image (small read-only data), the C runtime's double routines and the game services.
#pragma once
#include <cstdint>

#include "game/system/memory.h"

namespace math {
// Single floats of the image unless marked double.
inline constexpr uint32_t kImgTrigAngleScale = 0x8038B748u;  // entries per radian
inline constexpr uint32_t kImgZero = 0x8038B74Cu;            // 0.0
inline constexpr uint32_t kImgTrigAngleStep = 0x8038B750u;   // radians per entry
inline constexpr uint32_t kImgTrigAngleEnd = 0x8038B754u;    // one full turn
inline constexpr uint32_t kImgTrigArcScale = 0x8038B758u;    // entries per unit of (1 + x)
inline constexpr uint32_t kImgMinusOne = 0x8038B75Cu;        // -1.0
inline constexpr uint32_t kImgTrigArcStep = 0x8038B760u;
inline constexpr uint32_t kImgOne = 0x8038B764u;               // 1.0
inline constexpr uint32_t kImgPi = 0x8038B768u;                // half turn
inline constexpr uint32_t kImgSignedBias = 0x8038B770u;        // double 2^52 + 2^31
inline constexpr uint32_t kImgTrigEndTolerance = 0x8038B778u;  // double
inline constexpr uint32_t kImgUnitTolerance = 0x8038B780u;     // |len^2 - 1| below it: unit already
inline constexpr uint32_t kImgBoundsMinStart = 0x8038B784u;
inline constexpr uint32_t kImgBoundsMaxStart = 0x8038B788u;
inline constexpr uint32_t kImgFovFactor = 0x8038B78Cu;
inline constexpr uint32_t kImgByteFull = 0x8038B790u;     // 255.0
inline constexpr uint32_t kImgDepthFactor = 0x8038B794u;  // times far x near
inline constexpr uint32_t kImgPlaneNormalFactor = 0x8038B798u;
inline constexpr uint32_t kImgTurnSameThreshold = 0x8038B79Cu;
inline constexpr uint32_t kImgUnsignedBias = 0x8038B7A0u;  // double 2^52
inline constexpr uint32_t kImgParallelTolerance = 0x8038B7A8u;
inline constexpr uint32_t kImgAnglesCosThreshold = 0x8038B7B0u;  // double
inline constexpr uint32_t kImgAzimuthStep = 0x8038B7B8u;
// mtx44 for the vertices already in world space.
inline constexpr uint32_t kImgBakedMatrix = 0x801C3AE8u;
inline constexpr uint32_t kImgTurnFixedAxis = 0x801C4880u;  // vec3
inline constexpr uint32_t kImgUnitY = 0x801C488Cu;          // vec3 (0, 1, 0)
}  // namespace math

// Earlier names of the declarations above.
inline constexpr uint32_t kImgTrigAngleScale = math::kImgTrigAngleScale;
inline constexpr uint32_t kImgZero = math::kImgZero;
inline constexpr uint32_t kImgTrigAngleStep = math::kImgTrigAngleStep;
inline constexpr uint32_t kImgTrigAngleEnd = math::kImgTrigAngleEnd;
inline constexpr uint32_t kImgTrigArcScale = math::kImgTrigArcScale;
inline constexpr uint32_t kImgMinusOne = math::kImgMinusOne;
inline constexpr uint32_t kImgTrigArcStep = math::kImgTrigArcStep;
inline constexpr uint32_t kImgOne = math::kImgOne;
inline constexpr uint32_t kImgPi = math::kImgPi;
inline constexpr uint32_t kImgSignedBias = math::kImgSignedBias;
inline constexpr uint32_t kImgTrigEndTolerance = math::kImgTrigEndTolerance;
inline constexpr uint32_t kImgUnitTolerance = math::kImgUnitTolerance;
inline constexpr uint32_t kImgBoundsMinStart = math::kImgBoundsMinStart;
inline constexpr uint32_t kImgBoundsMaxStart = math::kImgBoundsMaxStart;
inline constexpr uint32_t kImgFovFactor = math::kImgFovFactor;
inline constexpr uint32_t kImgByteFull = math::kImgByteFull;
inline constexpr uint32_t kImgDepthFactor = math::kImgDepthFactor;
inline constexpr uint32_t kImgPlaneNormalFactor = math::kImgPlaneNormalFactor;
inline constexpr uint32_t kImgTurnSameThreshold = math::kImgTurnSameThreshold;
inline constexpr uint32_t kImgUnsignedBias = math::kImgUnsignedBias;
inline constexpr uint32_t kImgParallelTolerance = math::kImgParallelTolerance;
inline constexpr uint32_t kImgAnglesCosThreshold = math::kImgAnglesCosThreshold;
inline constexpr uint32_t kImgAzimuthStep = math::kImgAzimuthStep;
inline constexpr uint32_t kImgBakedMatrix = math::kImgBakedMatrix;
inline constexpr uint32_t kImgTurnFixedAxis = math::kImgTurnFixedAxis;
inline constexpr uint32_t kImgUnitY = math::kImgUnitY;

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
// kFnMemAlloc and kFnMemcpyFlush: game/system/memory.h.
inline constexpr uint32_t kFnViewDepthTest = 0x80024410;
inline constexpr uint32_t kFnRegisteredMeshDraw = 0x80057D14;
