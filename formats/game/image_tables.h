// The words of the game data's jump tables (each a routine's case blocks, in table order), as
// the tests, the benchmark and the synthetic game folder write them into the image. The routines
// themselves name the blocks as the case labels of their switches.
#pragma once
#include <cstdint>

#include "game/play/hud_draw.h"
#include "game/play/hud_update.h"
#include "game/scenes/play_scene_update.h"
#include "game/stages/stage9_figures.h"

namespace image_tables {
// scenes::kPlayStateTable: the play scene update's state blocks, state 0 to 10 (states 1 and 3
// share a block).
inline constexpr uint32_t kPlayStateBlocks[scenes::kPlayStateCount] = {
    0x8002C4D4, 0x8002CD38, 0x8002D040, 0x8002CD38, 0x8002CFAC, 0x8002D190,
    0x8002D288, 0x8002D70C, 0x8002D96C, 0x8002DA20, 0x8002DAF0};
// play::kHudHandlerTable: the HUD handlers by element number 1-8 (word 0 is never used).
inline constexpr uint32_t kHudHandlers[9] = {0x800B31F8, 0x800B2BF8, 0x800B2D08,
                                             0x800B2F04, 0x800B2F2C, 0x800B307C,
                                             0x800B3100, 0x800B3120, 0x800B3148};
// play::kHudDrawTable: the HUD dispatcher's branches by element number (0 is the read-out).
inline constexpr uint32_t kHudDrawBranches[9] = {0x800B3598, 0x800B3520, 0x800B3534,
                                                 0x800B3548, 0x800B355C, 0x800B3568,
                                                 0x800B358C, 0x800B3574, 0x800B3580};
// stages::kStage9FigureHandlers: the figure step's handler blocks, entry n for state n (0 is
// never used).
inline constexpr uint32_t kStage9FigureBlocks[9] = {0,          0x800798E0, 0x80079C74,
                                                    0x80079DCC, 0x80079F90, 0x8007A00C,
                                                    0x8007A1C4, 0x8007A2AC, 0x8007A3C0};
}  // namespace image_tables
