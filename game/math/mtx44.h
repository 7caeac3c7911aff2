// mtx44: sixteen big-endian single floats, row-major (element [r][c] at 16·r + 4·c). Points are
// row vectors on the left (p' = [x y z 1] x M), translation in row 3, column 3 projective;
// A x B applies A first.
#pragma once
#include <cstdint>

inline constexpr uint32_t kMtx44Size = 64;
constexpr uint32_t mtx44_at(uint32_t r, uint32_t c) { return 16 * r + 4 * c; }

// Entry points of the matrix routines.
inline constexpr uint32_t kFnMtx44TransformPoint = 0x8009945C;
inline constexpr uint32_t kFnMtx44ProjectPoint = 0x800995AC;
inline constexpr uint32_t kFnPointsBoundsCubeTest = 0x80099B14;
inline constexpr uint32_t kFnMtx44Identity = 0x80099C88;
inline constexpr uint32_t kFnMtx44Translation = 0x80099D3C;
inline constexpr uint32_t kFnMtx44RotationX = 0x80099D88;
inline constexpr uint32_t kFnMtx44RotationY = 0x80099E5C;
inline constexpr uint32_t kFnMtx44RotationZ = 0x80099F30;
inline constexpr uint32_t kFnMtx44RotationXyz = 0x8009A004;
inline constexpr uint32_t kFnMtx44RotationXyzOrdered = 0x8009A1C8;
inline constexpr uint32_t kFnMtx44ViewFromAngles = 0x8009A390;
inline constexpr uint32_t kFnMtx44Multiply = 0x8009A528;
inline constexpr uint32_t kFnMtx44Invert = 0x8009A9D8;
inline constexpr uint32_t kFnMtx44Perspective = 0x8009AE74;
inline constexpr uint32_t kFnMtx44RotationAxis = 0x8009AFE8;
inline constexpr uint32_t kFnMtx44TurnToward = 0x8009B460;
inline constexpr uint32_t kFnMtx44Aim = 0x8009B8D4;
inline constexpr uint32_t kFnMtx44ToAngles = 0x8009BBE8;
inline constexpr uint32_t kFnMtx44Scale = 0x8009C244;
