// Table trigonometry: small-data globals and the table arc-cosine shared with the orientation
// routines.
#pragma once
#include <cstdint>

#include "runtime/guest.h"

inline constexpr uint32_t kTrigArcScale = 0x80388D60;    // f32 entries per unit of (1 + x)
inline constexpr uint32_t kTrigAngleScale = 0x80388D64;  // f32 entries per radian
inline constexpr uint32_t kTrigArcSinTable = 0x80388D68;
inline constexpr uint32_t kTrigArcCosTable = 0x80388D6C;
inline constexpr uint32_t kTrigTanTable = 0x80388D70;
inline constexpr uint32_t kTrigSinTable = 0x80388D74;
inline constexpr uint32_t kTrigCosTable = 0x80388D78;
inline constexpr uint32_t kTrigTableBytes = 0x2000, kTrigTableEntries = 2048;

inline constexpr uint32_t kFnTrigTablesInit = 0x80098D88;
inline constexpr uint32_t kFnTrigSinCos = 0x80098EEC;
inline constexpr uint32_t kFnTrigCos = 0x80098F5C;
inline constexpr uint32_t kFnTrigSin = 0x80098FE8;
inline constexpr uint32_t kFnTrigArcLookup = 0x80099074;

// Arc-cosine by the table: 0.0 from 1.0 up, pi from -1.0 down, else the entry at
// trunc(single(1 + x) · scale). The index is clamped to the table (NaN reads entry 0); with no
// table allocated the runtime's arc_cosine answers instead of reading address 0.
float trig_table_arc_cosine(Ctx* c, double x);
