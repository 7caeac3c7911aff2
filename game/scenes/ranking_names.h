// The ranking scene's name commit and display slots: the checks and copies of an entered name
// into the player's records and the list positions reached, and the loadable-slot routines that
// show the name panel.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// Completion routine of the commit's transition: the positions of the player are shown next.
GUEST_DECL(ranking_after_commit, 8002A8DC, void());
// r3 the player's aim record, r4 32 x player (neither read): commits the name once.
GUEST_DECL(ranking_name_commit, 8002A970, void(uint32_t aim_record, uint32_t aim_offset));
// r3 slot entry: clears its private bytes +12..+35.
GUEST_DECL(ranking_slot_data_clear, 8002AC34, void(uint32_t entry));
// Slot 1 frame routine: r3 entry, r4 message (0: none), f1 frame time; draws the name panel.
GUEST_DECL(ranking_name_panel_frame, 8002AD98,
           void(uint32_t entry, uint16_t message, float frame_time));
// Slot 3 frame routine: r3 entry, r4 message, f1 frame time; draws the name plate.
GUEST_DECL(ranking_slot3_frame, 8002B420, void(uint32_t entry, uint16_t message, float frame_time));

// A slot entry's private data (24 bytes, from +12 of the entry, at which its offsets count): the
// panel clock and mode of slot 1 and the name copy it draws.
namespace ranking_slot_data {
inline constexpr uint32_t kFirst = 12, kSize = 24;
inline constexpr uint32_t kClock = 12;  // f32
inline constexpr uint32_t kMode = 16;   // u16: 0 nothing drawn, 1-3 the panel
inline constexpr uint32_t kName = 20;   // char[8]: the name as drawn
}  // namespace ranking_slot_data
// Image texts: the name panel's three format texts and the name plate's prefix.
inline constexpr uint32_t kRankingPanelTitle = 0x80190B4Du;
inline constexpr uint32_t kRankingPanelName = 0x80190B5Fu;
inline constexpr uint32_t kRankingPanelHint = 0x80190B65u;
inline constexpr uint32_t kRankingPlatePrefix = 0x80190B89u;
}  // namespace scenes
