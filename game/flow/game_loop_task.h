// Scene 2's game-loop task (a self-running play on a job thread, the attract demo) and scene 2's
// exit hook, with the data they read: the caption tables, the strings and the image constants.
// The task shares attract_task_state (game_loop_state) and attract_sequence_active
// (game_loop_stop_request) with the attract scene (attract.h).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// Exit hook of scene 2: the exit routine of the current attract screen, the texture panel, the
// volume outside the attract scene, the flow script.
GUEST_DECL(scene2_exit, 8000F87C, void());
// Job function: r3 = guest address of the two parameter words (first and second selector of the
// play selection, the row and column of its file_set_table record); plays one self-running round
// and leaves the attract task state at 0.
GUEST_DECL(game_loop_task, 8000F8F4, void(uint32_t params));

// u32: while the shared resources are enabled and this word is 0, the task refreshes them every
// frame.
inline constexpr uint32_t kSharedResourcesBusy = 0x80388D38u;

// caption_table: 64-byte records (two 32-byte lines), record first x 3 + second; the second
// table holds the alternative texts.
inline constexpr uint32_t kCaptionTable = 0x801A9640u;
inline constexpr uint32_t kCaptionTableAlt = 0x801A9340u;
inline constexpr uint32_t kCaptionRecordSize = 64, kCaptionLineSize = 32;

// Strings of the game image: diagnostics (debug_print and debug_print_alt print nothing), the
// flow script's name format (first, second) and the two labels.
inline constexpr uint32_t kLoopStateMessage = 0x80186898u;  // also the display jobs'
inline constexpr uint32_t kLoopSelectionMessage = 0x801868B5u;
inline constexpr uint32_t kLoopScriptNameFormat = 0x801868EFu;
inline constexpr uint32_t kLoopSharedTimeout = 0x801868FFu;
inline constexpr uint32_t kLoopLabel = 0x80186940u;
inline constexpr uint32_t kLoopLabelMessage = 0x80186934u;  // while a message sequence exists

// Image constants.
inline constexpr uint32_t kLoopClockOffset = 0x80389738u;  // f64: the session stopwatch's offset
// f32: largest frame time; also what the display jobs store as their movie_source +16.
inline constexpr uint32_t kLoopMaxDt = 0x80389740u;
inline constexpr uint32_t kLoopCaptionEnd = 0x80389744u;        // f32
inline constexpr uint32_t kLoopCaptionFadeScale = 0x80389748u;  // f32
inline constexpr uint32_t kLoopCaptionFadeStart = 0x8038974Cu;  // f32
// f32: x factor of all texts and y factor of the label; the text page's centring factor.
inline constexpr uint32_t kLoopTextX = 0x80389750u;
// f32: y factor of caption line 1; the text page's step after its first line.
inline constexpr uint32_t kLoopCaption1Y = 0x80389754u;
inline constexpr uint32_t kLoopCaption1Scale = 0x80389758u;  // f32
inline constexpr uint32_t kLoopCaption2Y = 0x8038975Cu;      // f32
inline constexpr uint32_t kLoopCaption2Scale = 0x80389760u;  // f32
inline constexpr uint32_t kLoopLabelYMessage = 0x80389764u;  // f32
inline constexpr uint32_t kLoopLabelScale = 0x80389768u;     // f32
}  // namespace flow
