// Table trigonometry: five 2,048-entry tables filled at start-up, lookups by truncated index,
// and the table arc-cosine shared with the orientation routines. Angles are used as the caller
// passes them in f1; results are single floats.
#pragma once
#include <cstdint>

#include "runtime/decl.h"
#include "runtime/guest.h"

namespace math {
// Allocates and fills the five tables and sets the seven small-data globals.
GUEST_DECL(trig_tables_init, 80098D88, void());
// r3 address for the sine, r4 for the cosine (f32 each), f1 angle: the runtime's sine and
// cosine, rounded to single.
GUEST_DECL(trig_sin_cos, 80098EEC, void(uint32_t sin_out, uint32_t cos_out, double angle));
GUEST_DECL(trig_cos, 80098F5C, float(double angle));
GUEST_DECL(trig_sin, 80098FE8, float(double angle));
// f1 x: the arc-cosine of x in radians from the table.
GUEST_DECL(trig_arc_lookup, 80099074, float(double x));

// Small-data globals set by trig_tables_init: the two index scales (f32) and the addresses of
// the five tables.
inline constexpr uint32_t kTrigArcScale = 0x80388D60u;    // entries per unit of (1 + x)
inline constexpr uint32_t kTrigAngleScale = 0x80388D64u;  // entries per radian
inline constexpr uint32_t kTrigArcSinTable = 0x80388D68u;
inline constexpr uint32_t kTrigArcCosTable = 0x80388D6Cu;
inline constexpr uint32_t kTrigTanTable = 0x80388D70u;
inline constexpr uint32_t kTrigSinTable = 0x80388D74u;
inline constexpr uint32_t kTrigCosTable = 0x80388D78u;
// Each table: one block of 2,048 single floats (heap category 4).
inline constexpr uint32_t kTrigTableBytes = 0x2000, kTrigTableEntries = 2048;

// Image constants (single floats unless marked double); 0.0, 1.0 and -1.0 are the module's
// shared ones (vector.h).
inline constexpr uint32_t kImgTrigAngleScale = 0x8038B748u;  // entries per radian
inline constexpr uint32_t kImgTrigAngleStep = 0x8038B750u;   // radians per entry of the fill
inline constexpr uint32_t kImgTrigAngleEnd = 0x8038B754u;    // one full turn
inline constexpr uint32_t kImgTrigArcScale = 0x8038B758u;    // entries per unit of (1 + x)
inline constexpr uint32_t kImgTrigArcStep = 0x8038B760u;     // arc step of the fill
// Half a turn: the arc-cosine at or below -1.0, and the angle of an opposite-direction turn.
inline constexpr uint32_t kImgPi = 0x8038B768u;
inline constexpr uint32_t kImgTrigEndTolerance = 0x8038B778u;  // double

// Arc-cosine by the table: 0.0 from 1.0 up, pi from -1.0 down, else the entry at
// trunc(single(1 + x) · scale). The index is clamped to the table (NaN reads entry 0); with no
// table allocated the runtime's arc_cosine answers instead of reading address 0.
float trig_table_arc_cosine(Ctx* c, double x);
}  // namespace math
