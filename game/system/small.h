// Small services: the disabled debug prints, empty hooks, the picture lookup of movie-backed
// meshes, the resource records, weld tables and a job starter with three words.
#pragma once
#include <cstdint>

#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "runtime/decl.h"

namespace sys {
// Returns with its first argument unchanged.
GUEST_DECL(empty_function_c, 8004AA04, uint32_t(uint32_t value));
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
// Not translated yet. r3 `media_record`, r4 frame word, r5 column, r6 row: the byte at
// (column, row) of the current 8-bit plane of the record's movie, 255 when it has none.
GUEST_DECL(resource_plane_lookup, 8007FE3C,
           uint32_t(uint32_t record, uint32_t frame, int32_t column, int32_t row));
// Variadic debug print, disabled in this build: prints nothing, changes no register.
GUEST_DECL(debug_print, 8007FF2C, int32_t(uint32_t format, ...));
// The second debug print entry: forwards every argument register to debug_print.
GUEST_DECL(debug_print_alt, 8007FF7C, int32_t(uint32_t format, ...));
// Empty hook: ignores its arguments (its one caller passes two words).
GUEST_DECL(empty_function_a, 8007FFCC, void(uint32_t a, uint32_t b));
// A new cleared 144-byte `scene_node` (category 4) with flag word 5, or 0 when memory runs out.
GUEST_DECL(resource_alloc_init, 8007FFD0, uint32_t());
// r3 resource record, r4 flag byte: detaches its instance, clears +116, destroys its mesh when
// the flag is set and frees its owned block. The record itself stays allocated.
GUEST_DECL(resource_release, 80080040, void(uint32_t record, uint8_t destroy_mesh));
// r3 object: takes it out of its owner's list of objects and clears its owner.
GUEST_DECL(object_unlink_from_owner, 800800C4, void(uint32_t object));
// r3 tag, r4 job function, r5-r7 its three parameter words; the slot, or 0.
GUEST_DECL(job_start_flags_c, 800A5818,
           uint32_t(uint32_t tag, uint32_t function, uint32_t a, uint32_t b, uint32_t c));
// r3 address, r4 byte count: clears the bytes.
GUEST_DECL(zero_fill, 800A9EC0, void(uint32_t dst, uint32_t count));
// r3 entry count n: a new empty `weld_table` for n entries, 0 when an allocation fails.
GUEST_DECL(resource_record_alloc, 800AA0EC, uint32_t(uint16_t count));
// r3 `weld_table` or 0: empties it.
GUEST_DECL(weld_table_clear, 800AA1CC, void(uint32_t table));
// r3 three f32, r4 `weld_table`: the index of the first entry with the same key and values, or
// of the vector appended. The capacity is not consulted.
GUEST_DECL(weld_table_add, 800AA1E0, uint16_t(uint32_t vector, uint32_t table));

// `weld_table` (12 bytes, heap category 4): +0 keys (n words), +4 vectors (n x 3 f32),
// +8 u16 count, +10 u16 capacity.
namespace weld_table {
inline constexpr uint32_t kKeys = 0, kVectors = 4, kCount = 8, kCapacity = 10, kSize = 12;
}  // namespace weld_table
}  // namespace sys

// Earlier names of the declarations above.
// Resource record (144 bytes, heap category 4; the scene-node layout): +0 flag word (5 when
// made), +112 mesh object, +116 a word release clears, +120 a category-4 block the record owns,
// +124/+128 the instance link (table, slot), +132 owner, +136 first owned object (list head),
// +140 next object of the same owner.
inline constexpr uint32_t kResRecordSize = sys::scene_node::kSize,
                          kResFlags = sys::scene_node::kFlags, kResMesh = sys::scene_node::kMesh,
                          kResWord116 = sys::scene_node::kAnimation,
                          kResBlock = sys::scene_node::kBlock,
                          kResInstTable = sys::scene_node::kInstanceTable,
                          kResOwner = sys::scene_node::kOwner,
                          kResFirstChild = sys::scene_node::kFirstChild,
                          kResNext = sys::scene_node::kNext;

// Mesh +76: its movie binding B. B +4 and B +28: the two movie-texture sub-records (their words
// +4 at B +8 and B +32; each sub-record's first word points at an object whose +168 is a frame);
// B +52 the movie (its +508 the current frame), B +56 the mirror word.
inline constexpr uint32_t kMeshBinding = 76, kBindMovie = 52, kBindMirror = 56;
// Frame +184: plane record, whose +64 is the data address and +68 the row pitch.
inline constexpr uint32_t kMovieFrame = 508, kFramePlane = 184, kPlaneBase = 64, kPlanePitch = 68;

inline constexpr uint32_t kWeldKeys = sys::weld_table::kKeys,
                          kWeldVectors = sys::weld_table::kVectors,
                          kWeldCount = sys::weld_table::kCount,
                          kWeldCapacity = sys::weld_table::kCapacity,
                          kWeldSize = sys::weld_table::kSize;

// Neighbours called by address.
inline constexpr uint32_t kDebugPrint = sys::debug_print.addr;
inline constexpr uint32_t kResourceCallbackDispatch = sys::resource_callback_dispatch.addr;
inline constexpr uint32_t kMovieTextureRelease = 0x80017B18u, kMeshDestroy = 0x800574C4u;
inline constexpr uint32_t kInstanceDetach = sys::instance_detach.addr;
inline constexpr uint32_t kMemcpyFlush = sys::memcpy_flush.addr;
inline constexpr uint32_t kJobStartEx = sys::job_start_ex.addr;
