// The texture manager's records: the manager, its 240-byte entries, the info record the
// appenders read, and the movie bindings of movie-backed entries. All big-endian guest memory.
//
// A texture handle is a signed index into the entry array: valid when a manager exists, it is
// not 0 and it is below the count (compared unsigned); an entry is in use when it has a texture
// object, a movie source or is a screen image. Operations answer -1 for an invalid handle, 0
// for an entry not in use (or nothing done) and 1 for success; callers test the result as a
// signed byte.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace draw2d {

// ---- Manager and loads ----
// r3 handle: 1 when the entry is in use, else 0 (also for an invalid handle).
GUEST_DECL(texture_is_drawable, 800374E4, int32_t(int32_t handle));
// r3 entry count: -1 when a manager exists, 0 when an allocation fails, 1 on success.
GUEST_DECL(texture_manager_create, 80037548, int32_t(uint32_t count));
// Frees every entry in use (the default texture too), the registry, the arrays and the manager.
GUEST_DECL(texture_manager_destroy, 80037650, void());
// r3 name, r4 mode (accepted below 6), r5 and r6 further load options the callers pass (0 and
// 0, 1 or -1; not read): the handle of the new or shared palette-file texture, or
// texture_default_handle on any failure.
GUEST_DECL(texture_load, 80037780,
           int32_t(uint32_t name, int32_t mode, int32_t option, int32_t flag));
// r3 handle: gives back what the entry owns and clears it; -1 invalid, else 1.
GUEST_DECL(texture_entry_free, 80037B3C, int32_t(int32_t handle));
// r3 handle, r4 texture_info (may be 0): 1 and the record filled for a valid handle, else -1
// and the record cleared.
GUEST_DECL(texture_handle_clear, 80037CB0, int32_t(int32_t handle, uint32_t info));
// r3 handle: the entry's width word (+132) for an in-use entry, else 0.
GUEST_DECL(texture_height, 80037D50, uint32_t(int32_t handle));
// r3 handle: the entry's height word (+128) for an in-use entry, else 0.
GUEST_DECL(texture_width, 80037DEC, uint32_t(int32_t handle));
// r3 handle: the kind of an in-use entry, else 0.
GUEST_DECL(texture_get_flags, 80037E88, int32_t(int32_t handle));
// Ignores its arguments (its caller passes a handle and 1) and returns 0: no pixel data.
GUEST_DECL(texture_stub_zero, 80038360, int32_t(int32_t handle, int32_t flag));
// Returns 0: no pixel data.
GUEST_DECL(texture_stub_zero_b, 800384F0, int32_t());
// r3 handle: -1 invalid, 0 not in use, else 1 (the count rises only for a sized texture).
GUEST_DECL(texture_addref, 800384F8, int32_t(int32_t handle));
// r3 handle: -1 invalid, 0 not in use, else 1; frees the entry when its count reaches 0. The
// default texture is never released.
GUEST_DECL(texture_release, 80038594, int32_t(int32_t handle));
// r3 name, r4 movie_source: the handle of a new or shared movie-backed entry; 0 when nothing
// was created, -1 for a name of 128 characters or longer.
GUEST_DECL(texture_load_alt, 8003868C, int32_t(uint32_t name, uint32_t source));
// r3 handle: the attached movie_source of a movie-backed entry, else 0.
GUEST_DECL(texture_entry_check, 80038AD0, uint32_t(int32_t handle));
// r3 name: a new 640x480 screen image's handle; 0 when nothing was created, -1 for a name of
// 128 characters or longer.
GUEST_DECL(texture_load_shared, 80038B24, int32_t(uint32_t name));

// ---- Binding, pixel copies, movie-backed entries ----
// r3 handle: a new category-11 block with a copy of the texture's texels (bytes per texel of
// its kind x width x height; for a palette texture what its image holds inside the file), or 0.
GUEST_DECL(texture_register_image, 80037F2C, uint32_t(int32_t handle));
// r3 handle: frees a screen image's two buffers (1); 0 for anything else.
GUEST_DECL(texture_free_pixels, 8003814C, int32_t(int32_t handle));
// r3 handle: puts the texture on texture map 0; -1 invalid, 0 nothing bound, 1 bound; a
// movie-backed entry answers the movie layer's draw preparation (sign-extended byte).
GUEST_DECL(texture_bind, 80038220, int32_t(int32_t handle));
// r3 x, r4 y, r5 w, r6 h (texels): crops the scratch image to the rectangle and binds the
// scratch texture; its handle, or 0.
GUEST_DECL(texture_bind_with_size, 80038368,
           int32_t(uint32_t x, uint32_t y, uint32_t w, uint32_t h));
// r3 handle, r4 movie_source, r5 frame, r6 a flag word its caller forwards (not read): 1 when
// attached, 0 for an invalid handle or no source.
GUEST_DECL(texture_attach_movie, 800389D0,
           int32_t(int32_t handle, uint32_t source, int32_t frame, int32_t flag));

// ---- Globals and image data ----
inline constexpr uint32_t kTextureManager = 0x80388A44u;        // texture_manager pointer, 0: none
inline constexpr uint32_t kTextureDefaultHandle = 0x80388A40u;  // texture_default_handle
// texture_kind_table: 12-byte rows by kind, byte 0 = bytes per texel.
inline constexpr uint32_t kTextureKindTable = 0x801B7258u;
inline constexpr uint32_t kTextureKindRowSize = 12;
// Image strings: the default texture's name (loaded with mode 2 at creation), the extension
// rewritten to the palette-file one, and the formats of the diagnostics.
inline constexpr uint32_t kImgDefaultTextureName = 0x80191880u;
inline constexpr uint32_t kImgFmtTextureTableFull = 0x80191892u;
inline constexpr uint32_t kImgTextureExtFrom = 0x801918BAu;  // up to 4 characters
inline constexpr uint32_t kImgTextureExtTo = 0x801918BFu;
inline constexpr uint32_t kImgFmtTextureLarge = 0x801918C4u;  // width x height above 27520
inline constexpr uint32_t kImgFmtTextureLoadFailed = 0x801918D6u;

// ---- Records ----
namespace texture_manager {                     // 32 bytes, heap category 10
inline constexpr uint32_t kBound = 0;           // s32 handle last bound by texture_bind
inline constexpr uint32_t kRegistry = 4;        // u32 name registry
inline constexpr uint32_t kEntries = 8;         // u32 entry array, count x 240 bytes (category 10)
inline constexpr uint32_t kCount = 12;          // u32 entries, index 0 included (never used)
inline constexpr uint32_t kHint = 16;           // u32 free-search start (always 1)
inline constexpr uint32_t kScratchBuffer = 20;  // u32 scratch pixel buffer (category 10)
inline constexpr uint32_t kUnused = 24;         // u32 cleared at creation only
inline constexpr uint32_t kScratchHandle = 28;  // s32 scratch texture handle
inline constexpr uint32_t kSize = 32;
inline constexpr uint32_t kHeapCategory = 10;
}  // namespace texture_manager

namespace texture_entry {                     // 240 bytes; all zero while free
inline constexpr uint32_t kName = 0;          // char[128], case-folded, NUL at +127: registry key
inline constexpr uint32_t kNameMax = 127;     // characters kept
inline constexpr uint32_t kHeight = 128;      // u32 texel height
inline constexpr uint32_t kWidth = 132;       // u32 texel width
inline constexpr uint32_t kKind = 136;        // s32: 3 palette file, 4 movie-backed, 5 screen image
inline constexpr uint32_t kFormat = 140;      // u32 kind 3: texture object format
inline constexpr uint32_t kInfoWord = 144;    // u32 copied out by texture_handle_clear, no writer
inline constexpr uint32_t kRefs = 148;        // s32 reference count
inline constexpr uint32_t kRegistered = 152;  // u32 1 when the name is in the registry
inline constexpr uint32_t kTexObject = 156;   // u32 kinds 1/2/3/5: 32-byte GX texture object
inline constexpr uint32_t kPaletteRecord = 160;  // u32 kind 3: palette-file record word 0
inline constexpr uint32_t kPalette = 164;        // u32 kind 3: loaded and bound palette data
inline constexpr uint32_t kMovieSource = 168;    // u32 kind 4: attached movie_source
inline constexpr uint32_t kPrevSource = 172;     // u32 kind 4: the source attached before it
inline constexpr uint32_t kBinding = 176;        // movie_binding: kind 4's current binding
inline constexpr uint32_t kWantedFrame = 188;    // s32 frame of the current binding (its +12)
inline constexpr uint32_t kPrevBinding = 200;    // movie_binding: kind 4's previous binding
inline constexpr uint32_t kFrameBuffers = 224;   // 16 bytes: kind 4's frame-buffer block
inline constexpr uint32_t kSecondBuffer = 232;   // u32 kind 5: second buffer (category 11)
inline constexpr uint32_t kFileSize = 236;       // u32 kind 3: byte size of the palette file
inline constexpr uint32_t kSize = 240;
inline constexpr int32_t kKindPalette = 3, kKindMovie = 4, kKindScreen = 5;
inline constexpr uint32_t kHeapCategory = 11;  // texture objects and pixel buffers
}  // namespace texture_entry

namespace texture_info {               // 24 bytes, filled by texture_handle_clear
inline constexpr uint32_t kEntry = 0;  // u32 texture_entry
inline constexpr uint32_t kWidth = 4, kHeight = 8, kKind = 12, kInfoWord = 16;  // u32
inline constexpr uint32_t kTag = 20;                                            // u8, set to 4
inline constexpr uint32_t kSize = 24;
}  // namespace texture_info

namespace movie_binding {                    // 24 bytes
inline constexpr uint32_t kMovieObject = 0;  // u32 movie_object
inline constexpr uint32_t kKitHandle = 4;    // u32 video kit handle, 0 when none
inline constexpr uint32_t kMovieWordA = 8;   // u32 filled by the movie layer
inline constexpr uint32_t kFrame = 12;       // s32 wanted frame
inline constexpr uint32_t kMovieWordB = 16;  // u32 filled by the movie layer
inline constexpr uint32_t kOwned = 20;       // u32 the movie's byte +312: the movie owns the handle
inline constexpr uint32_t kSize = 24;
}  // namespace movie_binding

namespace movie_source {  // the caller's record: texel size, movie object, frame number
inline constexpr uint32_t kHeight = 8;               // u16
inline constexpr uint32_t kWidth = 10;               // u16
inline constexpr uint32_t kMovie = 32, kFrame = 52;  // u32 movie object, u32 frame number
}  // namespace movie_source

}  // namespace draw2d
