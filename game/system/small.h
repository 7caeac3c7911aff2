// Small services: the disabled debug prints, empty hooks, path separators, resource records,
// the picture lookup of movie-backed meshes, weld tables and a job starter with three words.
#pragma once
#include <cstdint>

// Resource record (144 bytes, heap category 4; the scene-node layout):
//   +0 flag word (5 when made), +112 mesh object, +116 a word release clears,
//   +120 a category-4 block the record owns, +124/+128 the instance link (table, slot),
//   +132 owner, +136 first owned object (list head), +140 next object of the same owner.
inline constexpr uint32_t kResRecordSize = 144, kResFlags = 0, kResMesh = 112, kResWord116 = 116,
                          kResBlock = 120, kResInstTable = 124, kResOwner = 132,
                          kResFirstChild = 136, kResNext = 140;

// Mesh +76: its movie binding B. B +4 and B +28: the two movie-texture sub-records (their words
// +4 at B +8 and B +32; each sub-record's first word points at an object whose +168 is a frame);
// B +52 the movie (its +508 the current frame), B +56 the mirror word.
inline constexpr uint32_t kMeshBinding = 76, kBindMovie = 52, kBindMirror = 56;
// Frame +184: plane record, whose +64 is the data address and +68 the row pitch.
inline constexpr uint32_t kMovieFrame = 508, kFramePlane = 184, kPlaneBase = 64, kPlanePitch = 68;

// Weld table (12 bytes, heap category 4): +0 keys (n words), +4 vectors (n x 3 f32),
// +8 u16 count, +10 u16 capacity.
inline constexpr uint32_t kWeldKeys = 0, kWeldVectors = 4, kWeldCount = 8, kWeldCapacity = 10,
                          kWeldSize = 12;

// Neighbours called by address.
inline constexpr uint32_t kDebugPrint = 0x8007FF2Cu, kResourceCallbackDispatch = 0x8007FA10u,
                          kMovieTextureRelease = 0x80017B18u, kMeshDestroy = 0x800574C4u,
                          kInstanceDetach = 0x8002135Cu, kMemcpyFlush = 0x8004A574u,
                          kJobStartEx = 0x800A53F0u;
