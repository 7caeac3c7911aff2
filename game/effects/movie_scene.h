// The movie scene: a shootable set of ten movie clips shown on up to four flat layers at a world
// position. Clip 0 is the opening, with one shot window; a shot on a layer switches to one of the
// reaction clips 4-9, a miss moves the opening ahead.
#pragma once
#include <cstdint>

#include "game/play/session_state.h"
#include "runtime/decl.h"

namespace effects {
// Job function: r3 the job's three parameter words (x, y, z floats of the world position);
// loads the clips and builds the layers, retrying a failed step, and sets the ready byte.
GUEST_DECL(movie_scene_load, 8001B618, void(uint32_t args));
// r3 shot x, r4 shot y (screen pixels), r5 frame of clip 0, r6 player: tests the shot against
// the layers and switches to the clip it earns.
GUEST_DECL(movie_scene_hit, 8001B9FC, void(int32_t x, int32_t y, uint32_t frame, uint8_t player));
// f1 frame time: steps the current clip; 0 while it plays, 1 without a block or at the end of
// clip 9, 2 at the end of any other clip.
GUEST_DECL(movie_scene_update, 8001BF30, int32_t(float frame_time));
// Frees the layers, the clips and the block; nothing without a block.
GUEST_DECL(movie_scene_release, 8001C674, void());

// `movie_scene_block_ptr`: the 1,500-byte block, 0 = none.
inline constexpr uint32_t kMovieSceneBlock = 0x8038880Cu;
// `movie_scene_ready`: 1 once the loader has finished (also when it gave up). The session reads
// the same byte as its play mode.
inline constexpr uint32_t kMovieSceneReady = play::kPlayMode;
// `movie_scene_last_frame`: the current clip's frame at the last update that changed it.
inline constexpr uint32_t kMovieSceneLastFrame = 0x80388810u;

// `movie_scene_block`: 1,500 bytes.
namespace movie_scene_block {
inline constexpr uint32_t kSize = 1500;
inline constexpr uint32_t kClips = 0;  // 10 x media_record (132 bytes)
inline constexpr uint32_t kClipCount = 10;
inline constexpr uint32_t kLayers = 1320;  // 4 x u32 resource record
inline constexpr uint32_t kLayerCount = 4;
inline constexpr uint32_t kScreenAreas = 1336;  // 4 x quad_pixel_map (36 bytes)
inline constexpr uint32_t kClipTime = 1480;     // f32
inline constexpr uint32_t kClipIndex = 1484;    // u8 0..9
inline constexpr uint32_t kShotTaken = 1485;    // u8
inline constexpr uint32_t kPosition = 1488;     // vec3
}  // namespace movie_scene_block

// Fields of a clip (`media_record`) the scene reads.
namespace movie_clip {
inline constexpr uint32_t kFrameCount = 4;  // u32
inline constexpr uint32_t kWidth = 8;       // u16
inline constexpr uint32_t kHeight = 10;     // u16
inline constexpr uint32_t kRate = 12;       // f32 frames per unit of clip time
}  // namespace movie_clip

// Image data: the clip names (clip 0's own name below setting 4, else the table's first), the
// 40-byte name table, the layer mesh name, the cue bank, the size-mismatch message, the hit
// spawner's definition name, and the floats of the mesh size, the aimed depth, the clip time
// after a hit and after a miss.
inline constexpr uint32_t kImgMovieClip0Name = 0x8018F318u;
inline constexpr uint32_t kImgMovieClipNames = 0x801B5CE8u;
inline constexpr uint32_t kMovieClipNameSize = 40;
inline constexpr uint32_t kImgMovieSizeMismatch = 0x8018F339u;
inline constexpr uint32_t kImgMovieLayerName = 0x8018F35Fu;
inline constexpr uint32_t kImgMovieCueBank = 0x8018F367u;
inline constexpr uint32_t kImgMovieHitSpawn = 0x8018F3D6u;
inline constexpr uint32_t kImgMovieMeshSize = 0x80389B48u;
inline constexpr uint32_t kImgMovieAimDepth = 0x80389B4Cu;
inline constexpr uint32_t kImgMovieHitTime = 0x80389B50u;
inline constexpr uint32_t kImgMovieMissTime = 0x80389B54u;
// Cue names (8-character keys of the bank).
inline constexpr uint32_t kImgMovieCueMissA = 0x8018F37Au;
inline constexpr uint32_t kImgMovieCueMissB = 0x8018F383u;  // also the reactions' first
inline constexpr uint32_t kImgMovieCueC = 0x8018F399u;
inline constexpr uint32_t kImgMovieCueReact = 0x8018F3AEu;
inline constexpr uint32_t kImgMovieCueReactB = 0x8018F3BBu;
inline constexpr uint32_t kImgMovieCueReactC = 0x8018F3C5u;
inline constexpr uint32_t kImgMovieCueShot = 0x8018F3E9u;
inline constexpr uint32_t kImgMovieCueBeat = 0x8018F3F5u;
inline constexpr uint32_t kImgMovieCueD = 0x8018F402u;
inline constexpr uint32_t kImgMovieCueE = 0x8018F40Du;
inline constexpr uint32_t kImgMovieCueOpen = 0x8018F41Au;
inline constexpr uint32_t kImgMovieCue4 = 0x8018F42Du;
inline constexpr uint32_t kImgMovieCue5 = 0x8018F445u;
inline constexpr uint32_t kImgMovieCue6 = 0x8018F45Eu;
// The shot window of clip 0 (frames, inclusive).
inline constexpr uint32_t kMovieShotFirst = 39, kMovieShotLast = 238;
}  // namespace effects
