// The shared stage set-up record: the result rows a stage writes on its last frame, and the
// small results display object that shows them while the stage module winds down.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// r3, r4, r5 the three participation flag bytes: creates the results display; 1, 0 when the
// allocation failed, -1 when one exists already (it is kept as it is).
GUEST_DECL(stage_setup_object_load, 800749EC, int32_t(uint8_t a, uint8_t b, uint8_t c));
// f1 frame time: steps and draws the results tally; non-zero once the tally has been shown in
// full (at once when there is no results display).
GUEST_DECL(stage_setup_step, 80074B1C, uint8_t(float frame_time));
// Releases the results display's two textures and frees it; nothing without one.
GUEST_DECL(stage_setup_release, 80075308, void());

// stage_setup_record: eight result rows, cleared by every set-up filler before it writes.
inline constexpr uint32_t kStageSetupRecord = 0x80255CE8u;
inline constexpr uint32_t kStageSetupRecordSize = 416;
inline constexpr uint32_t kStageSetupRows = 8;
// `stage_setup_row`: 52 bytes.
namespace stage_setup_row {
inline constexpr uint32_t kSize = 0x34;
inline constexpr uint32_t kLabel = 0x00;  // char[32]: "" = row not in use
inline constexpr uint32_t kLabelSize = 32;
inline constexpr uint32_t kUnitPoints = 0x20;  // u32: points per counted item, 0 = none
inline constexpr uint32_t kP0Points = 0x24;    // s32
inline constexpr uint32_t kP0Count = 0x28;     // s32
inline constexpr uint32_t kP1Points = 0x2C;    // s32
inline constexpr uint32_t kP1Count = 0x30;     // s32
}  // namespace stage_setup_row
// Fills result row `r` of the set-up record (a host helper of the stages' results fillers): the
// label copied from a guest string, the unit points, and each player's points and count.
void setup_row_fill(Ctx* c, uint32_t r, uint32_t label, int32_t unit, int32_t p0, int32_t n0,
                    int32_t p1, int32_t n1);

// results_display: guest address of the 16-byte display object (heap category 5), 0 = none.
inline constexpr uint32_t kResultsDisplay = 0x80388CACu;
// `results_display`: 16 bytes.
namespace results_display {
inline constexpr uint32_t kSize = 16;
inline constexpr uint32_t kTime = 0x00;      // f32: time the tally has been shown
inline constexpr uint32_t kFlagA = 0x05;     // u8: player 0 took part
inline constexpr uint32_t kFlagB = 0x06;     // u8: player 1 took part
inline constexpr uint32_t kFlagC = 0x07;     // u8
inline constexpr uint32_t kTexture = 0x08;   // u32: the backdrop texture loaded by name
inline constexpr uint32_t kTextureB = 0x0C;  // u32: second texture, 0 = none
}  // namespace results_display
inline constexpr int32_t kResultsDisplayCategory = 5;
// Name of the results backdrop texture.
inline constexpr uint32_t kNameResultsTexture = 0x80199070u;
// result_row_count: u8, the rows the last set-up filler wrote.
inline constexpr uint32_t kResultRowCount = 0x80388CA8u;
}  // namespace stages
