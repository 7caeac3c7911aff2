// The texture manager's records: the manager, its 240-byte entries, the info record the
// appenders read, and the movie bindings of movie-backed entries. All big-endian guest memory.
#pragma once
#include <cstdint>

// Small-data globals.
inline constexpr uint32_t kTextureManagerWord = 0x80388A44u;    // texture_manager pointer, 0: none
inline constexpr uint32_t kTextureDefaultHandle = 0x80388A40u;  // texture_default_handle
// Image data: 12-byte rows by kind, byte 0 = bytes per texel.
inline constexpr uint32_t kTextureKindTable = 0x801B7258u, kTextureKindRow = 12;
// Allocator hook word holding the category-11 free shim (called for entry +160).
inline constexpr uint32_t kTextureFreeHookWord = 0x803881B8u;

// texture_manager (32 bytes, heap category 10).
inline constexpr uint32_t kMgrBound = 0,  // s32 handle last bound by texture_bind
    kMgrRegistry = 4,                     // name registry
    kMgrEntries = 8,                      // entry array, count x 240 bytes
    kMgrCount = 12,                       // entries, index 0 included (never used)
    kMgrHint = 16,                        // free-search start (always 1)
    kMgrScratchBuffer = 20,               // scratch pixel buffer (category 10)
    kMgrUnused = 24,                      //
    kMgrScratchHandle = 28,               // s32 scratch texture handle
    kMgrSize = 32;
inline constexpr uint32_t kMgrHeapCategory = 10, kTexHeapCategory = 11;

// texture_entry (240 bytes; all zero while free).
inline constexpr uint32_t kTexName = 0,  // char[128], case-folded, NUL at +127; registry key
    kTexNameMax = 127,
                          kTexHeight = 128,  // u32 texel height
    kTexWidth = 132,                         // u32 texel width
    kTexKind = 136,           // s32: 3 palette file, 4 movie-backed, 5 screen image (1, 2 as 3)
    kTexFormat = 140,         // kind 3: texture object format
    kTexWord144 = 144,        // copied out by texture_handle_clear
    kTexRefs = 148,           // s32 reference count
    kTexRegistered = 152,     // 1 when the name is in the registry
    kTexObject = 156,         // kinds 1/2/3/5: 32-byte GX texture object (kind 3 owns it)
    kTexPaletteRecord = 160,  // kind 3: palette-file record word 0 (0 after a load)
    kTexPalette = 164,        // kind 3: loaded and bound palette data
    kTexMovieSource = 168,    // kind 4: attached movie_source
    kTexPrevSource = 172,     // kind 4: the source attached before it
    kTexBinding = 176,        // kind 4: current movie_binding (24 bytes)
    kTexWantedFrame = 188,    // = kTexBinding + kBindFrame
    kTexPrevBinding = 200,    // kind 4: previous movie_binding
    kTexFrameBuffers = 224,   // kind 4: 16-byte frame-buffer block
    kTexSecondBuffer = 232,   // kind 5: second buffer (category 11)
    kTexFileSize = 236,       // kind 3: byte size of the palette file
    kTexEntrySize = 240;
inline constexpr int32_t kTexKindPalette = 3, kTexKindMovie = 4, kTexKindScreen = 5;

// texture_info (24 bytes, filled by texture_handle_clear).
inline constexpr uint32_t kInfoEntry = 0, kInfoWidth = 4, kInfoHeight = 8, kInfoKind = 12,
                          kInfoWord144 = 16, kInfoTag = 20, kInfoSize = 24;

// movie_binding (24 bytes).
inline constexpr uint32_t kBindMovieObject = 0, kBindKitHandle = 4, kBindWord8 = 8, kBindFrame = 12,
                          kBindWord16 = 16, kBindOwned = 20, kBindSize = 24;
// movie_source (the caller's record): texel height and width, movie object, frame number.
inline constexpr uint32_t kSrcHeight = 8, kSrcWidth = 10, kSrcMovie = 32, kSrcFrame = 52;
// movie_object fields the bindings touch: the kit handle and the source selector byte.
inline constexpr uint32_t kMovieObjKitHandle = 168, kMovieObjSelector = 312;

// Guest addresses of the manager's functions.
inline constexpr uint32_t kTextureIsDrawable = 0x800374E4u, kTextureManagerCreate = 0x80037548u,
                          kTextureManagerDestroy = 0x80037650u, kTextureLoad = 0x80037780u,
                          kTextureEntryFree = 0x80037B3Cu, kTextureHandleClear = 0x80037CB0u,
                          kTextureHeight = 0x80037D50u, kTextureWidth = 0x80037DECu,
                          kTextureGetFlags = 0x80037E88u, kTextureRegisterImage = 0x80037F2Cu,
                          kTextureFreePixels = 0x8003814Cu, kTextureBind = 0x80038220u,
                          kTextureStubZero = 0x80038360u, kTextureBindWithSize = 0x80038368u,
                          kTextureStubZeroB = 0x800384F0u, kTextureAddref = 0x800384F8u,
                          kTextureRelease = 0x80038594u, kTextureLoadAlt = 0x8003868Cu,
                          kTextureAttachMovie = 0x800389D0u, kTextureEntryCheck = 0x80038AD0u,
                          kTextureLoadShared = 0x80038B24u;
inline constexpr uint32_t kMovieTextureRelease = 0x80017B18u, kMovieTextureClose = 0x80017C48u;

// The video kit's close routine has no stand-in yet: the movie bindings reach it through this
// hook (default: logs the handle under [stub]). Reset per test run.
using VideoKitCloseFn = void (*)(uint32_t handle);
void set_video_kit_close(VideoKitCloseFn fn);
