// HUD layout file and element records: the text layout file read once at boot into nine element
// records, with the pictures of the transient items and the players' movie textures.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 layout file name: 1 when read, 0 on a failure (everything loaded so far released), -1 when
// a layout is loaded already (nothing changed).
GUEST_DECL(hud_layout_load, 800B1C5C, int32_t(uint32_t name));
// Releases every texture of the layout and frees the element block.
GUEST_DECL(hud_layout_release, 800B28B4, void());

// hud_elements: the pointer word of the element block (0 = not loaded).
inline constexpr uint32_t kHudElements = 0x80388DC8u;
// One record of the element block (9 records of 76 bytes, heap category 4; record k is element
// number k, record 0 is never defined).
namespace hud_elements {
inline constexpr uint32_t kCount = 9, kSize = 76, kBlockSize = kCount * kSize;
inline constexpr int32_t kCategory = 4;
inline constexpr uint32_t kNumber = 0x00;  // s32 own number once defined, 0 = not defined
inline constexpr uint32_t kLabel = 0x04;   // char[32], at most 31 characters
inline constexpr uint32_t kLabelLen = 32;
inline constexpr uint32_t kFlags = 0x24;     // u32 option bits
inline constexpr uint32_t kDuration = 0x28;  // s32, never 0 once read
inline constexpr uint32_t kValueF = 0x2C;    // f32
inline constexpr uint32_t kValueI = 0x30;    // s32
inline constexpr uint32_t kTexA = 0x34;      // u32 texture handles, 0 = none
inline constexpr uint32_t kTexB = 0x38;      // u32
inline constexpr uint32_t kTexC = 0x3C;      // u32
inline constexpr uint32_t kTexD = 0x40;      // u32
inline constexpr uint32_t kMovieA = 0x44;    // s32 resolved-name index, -1 = none
inline constexpr uint32_t kMovieB = 0x48;    // s32
inline constexpr uint32_t kDefaultDuration = 30;
// Option bits: kept when the countdown ends and re-trigger cue; repeat timer; movies attached.
inline constexpr uint32_t kFlagKeep = 0x1, kFlagRepeat = 0x4, kFlagMovie = 0x8;
}  // namespace hud_elements

// hud_item_textures: the pictures of the four transient item kinds (game image data).
inline constexpr uint32_t kHudItemTextures = 0x801C57D8u;
// One picture (140 bytes).
namespace hud_item_texture {
inline constexpr uint32_t kCount = 4, kSize = 140;
// char[128] name, s32 width, s32 height, u32 handle.
inline constexpr uint32_t kName = 0, kWidth = 128, kHeight = 132, kHandle = 136;
}  // namespace hud_item_texture
// hud_movie_textures: four movie-capable texture handles, words 0-1 player 0, 2-3 player 1.
inline constexpr uint32_t kHudMovieTextures = 0x802EBFC0u;
inline constexpr uint32_t kHudMovieTextureCount = 4;

// Image strings of the loader: the element keyword, the scan formats, the file mode text and
// the movie texture name format.
inline constexpr uint32_t kHudFmtWord = 0x8019C02Bu;       // "%s" (also the label read-out)
inline constexpr uint32_t kHudKeyElement = 0x8019C02Eu;    // opens an element
inline constexpr uint32_t kHudFmtInt = 0x8019C052u;        // integer scan (also a print format)
inline constexpr uint32_t kHudFmtFloat = 0x8019C107u;      // float scan
inline constexpr uint32_t kHudLoadMode = 0x8019C017u;      // file_load's second argument
inline constexpr uint32_t kHudFmtMovieName = 0x8019C219u;  // movie texture name, one integer
// The keywords inside an element, in the order they are tried.
inline constexpr uint32_t kHudKeyClose = 0x8019C094u;
inline constexpr uint32_t kHudKeyLabel = 0x8019C099u;
inline constexpr uint32_t kHudKeyTexA = 0x8019C09Fu;
inline constexpr uint32_t kHudKeyTexB = 0x8019C0ADu;
inline constexpr uint32_t kHudKeyMovieA = 0x8019C0BEu;
inline constexpr uint32_t kHudKeyTexC = 0x8019C0CFu;
inline constexpr uint32_t kHudKeyMovieB = 0x8019C0DFu;
inline constexpr uint32_t kHudKeyTexD = 0x8019C0EFu;
inline constexpr uint32_t kHudKeyValueF = 0x8019C0FBu;
inline constexpr uint32_t kHudKeyValueI = 0x8019C10Au;
inline constexpr uint32_t kHudKeyDuration = 0x8019C11Au;
inline constexpr uint32_t kHudKeyFlag2 = 0x8019C1A7u;
inline constexpr uint32_t kHudKeyFlag4 = 0x8019C1B4u;
inline constexpr uint32_t kHudKeyFlag1 = 0x8019C1BAu;  // compared as a prefix
inline constexpr uint32_t kHudKeyFlag10 = 0x8019C1C2u;
inline constexpr uint32_t kHudKeyFlag20 = 0x8019C1CAu;
inline constexpr uint32_t kHudKeyFlag4040 = 0x8019C1D3u;
inline constexpr uint32_t kHudKeyFlag100 = 0x8019C1DCu;
inline constexpr uint32_t kHudKeyFlag4200 = 0x8019C1E3u;
inline constexpr uint32_t kHudKeyFlag4400 = 0x8019C1EBu;
inline constexpr uint32_t kHudKeyFlag4080 = 0x8019C1F2u;
// Report strings (debug prints).
inline constexpr uint32_t kHudMsgLoaded = 0x8019BFD0u;
inline constexpr uint32_t kHudMsgNoMemory = 0x8019BFF3u;
inline constexpr uint32_t kHudMsgNoFile = 0x8019C019u;
inline constexpr uint32_t kHudMsgNotElement = 0x8019C035u;
inline constexpr uint32_t kHudMsgBadNumber = 0x8019C055u;
inline constexpr uint32_t kHudMsgRedefined = 0x8019C073u;
inline constexpr uint32_t kHudMsgZeroDuration = 0x8019C13Fu;
inline constexpr uint32_t kHudMsgZeroDurationB = 0x8019C181u;
inline constexpr uint32_t kHudMsgUnknownKey = 0x8019C1FAu;

// The longest token the loader takes (a longer one refuses the file).
inline constexpr uint32_t kHudTokenMax = 255;
}  // namespace play
