// Page-set loader: the block that holds a page set's resources, the job that loads a page set
// in the background and registers its pages in the loadable slot table, the per-frame step and
// the release.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// Allocates and clears the screen data block: 1, 0 when the allocation failed, -1 when it exists.
GUEST_DECL(screen_data_alloc, 8003FEE4, int32_t());
// Job routine: r3 the address of two words (mode, variant; low bytes used). Loads the mode's
// resources into the block, registers the pages and loads their timeline.
GUEST_DECL(page_set_load_job, 8003FF5C, void(uint32_t args));
// f1 the frame step: 1 when the page set is over (or none is loaded), else 0.
GUEST_DECL(page_set_step, 80040690, int32_t(float step));
// Clears the slot table, closes the six resources and forgets the mode and variant.
GUEST_DECL(page_set_release, 80040710, void());

// ---- Globals ----
inline constexpr uint32_t kPageSetBlock = 0x80388A78u;  // page_set_block pointer, 0: none
inline constexpr uint32_t kPageSetState = 0x80388A7Cu;  // s8 page_set_state: -1 loading, 1 loaded

// page_set_block (page_set_record): 824 bytes, heap category 4, never freed.
namespace page_set_block {
inline constexpr uint32_t kSize = 0x338;
inline constexpr int32_t kHeapCategory = 4;
inline constexpr uint32_t kMode = 0x000;         // u8 page_mode (column), 0xFF: no page set held
inline constexpr uint32_t kVariant = 0x001;      // u8 page_variant (row), 0xFF: no page set held
inline constexpr uint32_t kLoadCleared = 0x002;  // u8 cleared by every load, not read
inline constexpr uint32_t kResources = 0x004;    // kResourceCount x 132 bytes: resource records
inline constexpr uint32_t kResourceCount = 6;
inline constexpr uint32_t kClock = 0x31C;       // f32 page_clock
inline constexpr uint32_t kNamePrefix = 0x320;  // kNamePrefixSize bytes: page_name_prefix
inline constexpr uint32_t kNamePrefixSize = 24;
inline constexpr uint8_t kNone = 0xFF;
}  // namespace page_set_block

// ---- Image constants and strings ----
// page_clock starts at kImgPageC0 and the page set ends at kImgPageRollSpeed (page_set.h).
inline constexpr uint32_t kImgMsgPageSetBusy = 0x801925F4u;  // a load while one runs
inline constexpr uint32_t kImgPrefixMode0 = 0x8019262Au;
inline constexpr uint32_t kImgMsgMode0 = 0x8019263Du;
inline constexpr uint32_t kImgFmtMode0Movie = 0x8019266Cu;      // (i)
inline constexpr uint32_t kImgMsgMode0MovieFail = 0x8019268Du;  // (i)
inline constexpr uint32_t kImgNameMode0Full = 0x801926B3u;      // the full-screen movie
inline constexpr uint32_t kImgMsgMode0FullFail = 0x801926D8u;
// Modes 1..3: the prefix and the name format (variant + 1, i) of each, the shared failure text.
inline constexpr uint32_t kImgPrefixMode1 = 0x80192713u, kImgFmtMode1 = 0x80192727u;
inline constexpr uint32_t kImgMsgMovieFail = 0x80192755u;  // (name)
inline constexpr uint32_t kImgPrefixMode2 = 0x80192767u, kImgFmtMode2 = 0x80192777u;
inline constexpr uint32_t kImgPrefixMode3 = 0x801927A1u, kImgFmtMode3 = 0x801927B2u;
inline constexpr uint32_t kImgMsgBadMode = 0x801927DDu;  // (mode)
// Timeline suffixes: mode 0, then variants 0, 1, 2 of the other modes.
inline constexpr uint32_t kImgTimelineMode0 = 0x80192808u;
inline constexpr uint32_t kImgTimelineVariant0 = 0x80192816u;
inline constexpr uint32_t kImgTimelineVariant1 = 0x80192825u;
inline constexpr uint32_t kImgTimelineVariant2 = 0x80192834u;
// The name the shared game resources are loaded again with after a release.
inline constexpr uint32_t kSharedResourcesName = 0x801EC920u;
// The job word the selection scene starts the loader with.
inline constexpr uint32_t kPageSetJobWord = 0x10210184u;
}  // namespace scenes
