// Resource records: the 132-byte `media_record`s opened by file extension through the loader
// table of the game image (the clips' loader is game/system/clip_loader.h), the 128 of them
// loaded once by name into `frame_animation_table`, and the movie frames they hand to textures
// and meshes, with the picture lookups of those frames.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sys {
// No arguments: zeroes the resource records of `frame_animation_table`.
GUEST_DECL(utility_state_clear, 8007F490, void());
// r3 name (changed in place), r4 `media_record`, r5 mode: opens the resource with the loader
// its extension selects. 1 opened; 0 not opened (the record's close hook has run when the
// loader answered 0); -1 (the byte 255) when the loader answered -1. Callers read the low byte.
// (Also known as resource_open, resource_file_load, resource_load_by_extension.)
GUEST_DECL(build_resource_path, 8007F4C0, int8_t(uint32_t name, uint32_t record, uint32_t mode));
// r3 record: calls its close hook (+60) with the registers as they stand, when set; the hook's
// r3, or the record when there is none.
GUEST_DECL(object_call_hook, 8007F6E0, uint32_t(uint32_t record));
// r3 name: loads each name once into `frame_animation_table`; its index, or -1.
// (Also known as resource_load_once.)
GUEST_DECL(file_name_resolve, 8007F710, int32_t(uint32_t name));
// r3 texture handle, r4 `media_record`, r5 frame, r6 flag: shows the frame when the texture is
// a movie texture; 1 then, else 0.
GUEST_DECL(texture_attach_movie_checked, 8007F8B0,
           uint32_t(uint32_t texture, uint32_t record, uint32_t frame, uint32_t flag));
// Returns 1.
GUEST_DECL(return_one_b, 8007F928, uint32_t());
// r3 `media_record`: clears it; 0.
GUEST_DECL(resource_record_clear, 8007F930, uint32_t(uint32_t record));
// r3 `media_record`, r4 frame (not used), r5 column, r6 row: the clip pixel query, forwarded
// unchanged to resource_plane_lookup (game/system/clip_loader.h); the byte there, 255 when the
// clip has no picture.
GUEST_DECL(resource_forward_op, 8007F9CC,
           uint32_t(uint32_t record, uint32_t frame, int32_t column, int32_t row));
// r3 mesh, r4 frame (not used), r5 column, r6 row: resource_callback_dispatch in mode 1; the
// byte of that pixel of the mesh's movie picture.
GUEST_DECL(resource_callback_run, 8007F9EC,
           uint32_t(uint32_t mesh, uint32_t frame, int32_t column, int32_t row));
// r3 mesh, r4 frame (not used), r5 column, r6 row, r7 mode: the byte at (column, row) of the
// plane of the movie frame shown on the mesh; without one the default (0 in mode 3, else 255).
GUEST_DECL(resource_callback_dispatch, 8007FA10,
           uint32_t(uint32_t mesh, uint32_t frame, int32_t column, int32_t row, int32_t mode));
// r3 mesh, r4 `media_record`, r5 frame, r6 flag byte: stores the flag (sign-extended) in the
// mesh's movie binding and, when the record has a movie, hands that frame to the binding's two
// movie textures. (Also known as mesh_movie_bind.)
GUEST_DECL(movie_texture_release_if_set, 8007FB54,
           void(uint32_t mesh, uint32_t record, uint32_t frame, int8_t flag));
// `frame_animation_table`: 128 `media_record`s of 132 bytes (the resource records opened by
// name), indexed by the result of file_name_resolve.
inline constexpr uint32_t kFrameAnimationTable = 0x80255EA0u;
inline constexpr uint32_t kFrameAnimationCount = 128;
// A media record (132 bytes).
namespace media_record {
inline constexpr uint32_t kSize = 132;
inline constexpr uint32_t kFrameCount = 4;  // s32
inline constexpr uint32_t kHeight = 8;      // u16 frame height (texels)
inline constexpr uint32_t kWidth = 10;      // u16 frame width (texels)
inline constexpr uint32_t kFrameRate = 12;  // f32 frames per second
inline constexpr uint32_t kFrameTime = 16;  // f32 duration of one frame
inline constexpr uint32_t kOpen = 28;       // u32 non-zero while the record is open
inline constexpr uint32_t kMovie = 32;      // u32 the opened movie object
inline constexpr uint32_t kShowFrame = 56;  // u32 guest address of the frame routine
inline constexpr uint32_t kCloseHook = 60;  // u32 guest address of the close routine
inline constexpr uint32_t kName = 64;       // 64-byte name (at most 63 characters)
inline constexpr uint32_t kNameMax = 63;
}  // namespace media_record

// The loader table of the game image: 12-byte entries {extension text, -, loader routine},
// ended by the entry whose extension equals kLoaderTableEnd.
inline constexpr uint32_t kResourceLoaderTable = 0x801C3A90u;
namespace resource_loader {
inline constexpr uint32_t kExtension = 0, kRoutine = 8, kSize = 12;  // u32 text, u32 routine
}  // namespace resource_loader
// Strings of the game image: two extensions opened as a third, and the table's end mark.
inline constexpr uint32_t kExtAliasA = 0x80199518u;
inline constexpr uint32_t kExtAliasB = 0x8019951Du;
inline constexpr uint32_t kExtAliasTo = 0x80199522u;
inline constexpr uint32_t kLoaderTableEnd = 0x80199552u;
// file_name_resolve's name registry (small-data words: its address, the count of names, the
// flag that inserts the string kNameRebuildInsert after a name's directory part).
inline constexpr uint32_t kNameRegistryPtr = 0x80388CD0u;
inline constexpr uint32_t kNameCount = 0x80388CCCu;
inline constexpr uint32_t kNameRebuildFlag = 0x80388CC8u;
inline constexpr uint32_t kNameRebuildInsert = 0x8019964Cu;

// What the picture lookups read of the movie shown on a mesh: the mesh's material B
// (mesh::mesh_object kMaterial). B +4 and B +28 are the two movie-texture sub-records (their
// words +4, at B +8 and B +32, and the word +168 of the object each sub-record's first word
// points at are the frames they show); B +52 is the movie, B +56 the mirror word.
namespace mesh_movie_binding {
inline constexpr uint32_t kTextureA = 4, kTextureB = 28;  // movie-texture sub-records
inline constexpr uint32_t kTextureFrame = 4;              // a sub-record's frame word
inline constexpr uint32_t kTextureObject = 0;             // its object, whose +168 is a frame
inline constexpr uint32_t kObjectFrame = 168;
inline constexpr uint32_t kMovie = 52, kMirror = 56;
}  // namespace mesh_movie_binding
// The movie's +508 is its current frame; a frame's +184 its plane record, whose +64 is the
// data address and +68 the row pitch.
namespace bound_movie {
inline constexpr uint32_t kCurrentFrame = 508;
}  // namespace bound_movie
namespace movie_frame {
inline constexpr uint32_t kPlane = 184;
}  // namespace movie_frame
namespace movie_plane {
inline constexpr uint32_t kBase = 64, kPitch = 68;
}  // namespace movie_plane
}  // namespace sys
