// The movie scene (0x8001B618-0x8001C80B): loader job, shot test, per-frame step and release.
#include "game/effects/movie_scene.h"

#include "game/definitions/spawner.h"
#include "game/draw2d/overlay2d.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/attract.h"
#include "game/flow/game_settings.h"
#include "game/math/camera.h"
#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/mesh/quad_generator.h"
#include "game/mesh/quad_points.h"
#include "game/play/players.h"
#include "game/pools/named_resources.h"
#include "game/pools/object_pool_b.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/system/scene_nodes.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace effects;

namespace {
namespace ms = movie_scene_block;
namespace mc = movie_clip;
namespace sn = sys::scene_node;

// Plays a scene of movie clips on textured layers turned with the camera, in which a single shot
// decides how it goes on. The loader builds the block, clips and layers with retries. The
// per-frame step plays clip 0 with the other layers alongside, and passes a trigger press inside a
// window of frames to the hit test. That test picks a clip from 4 to 9 and leaves layer 0 alone to
// play it, or on a miss just moves the time on. The clip index and time in the block carry that
// choice back to the step.
inline constexpr uint32_t kFailLimit = 5;
inline constexpr uint32_t kVec = 12, kMtx = 64;
// The layer record's matrix and translation, and its world shape (layer 0 only).
inline constexpr uint32_t kRecMatrix = 4, kRecTranslation = 52, kRecShape = 120;
inline constexpr uint32_t kRecLink = 124;
// A layer mesh's shape word.
inline constexpr uint32_t kMeshShape = 72;
inline constexpr uint32_t kSettingWord = flow::kGameSettings + flow::game_settings::kProgress;
inline constexpr uint32_t kCamera = math::kMainCamera + math::camera_record::kPosition;
inline constexpr uint32_t kCameraAim = math::kMainCamera + math::camera_record::kAim;
inline constexpr uint32_t kScreenToWorld = math::kMainCamera + math::camera_record::kScreenToWorld;

uint32_t block() { return R32(kMovieSceneBlock); }
uint32_t clip(uint32_t b, uint32_t i) { return b + ms::kClips + sys::media_record::kSize * i; }
uint32_t layer(uint32_t b, uint32_t i) { return R32(b + ms::kLayers + 4 * i); }
uint32_t area(uint32_t b, uint32_t i) {
  return b + ms::kScreenAreas + mesh::quad_pixel_map::kSize * i;
}
void cue(Ctx* c, uint32_t name) { sound::sound_play_cue(c, kImgMovieCueBank, name); }

// The layer stands at the scene's position, turned as the camera's orientation.
void place(Ctx* c, uint32_t rec, uint32_t position) {
  // The matrix goes first: its 64 bytes also cover the translation at 52 (4 + 48), so the other
  // order would lose the scene's position.
  sys::memcpy_flush(c, rec + kRecMatrix, kCameraAim, kMtx);
  sys::memcpy_flush(c, rec + kRecTranslation, position, kVec);
}

// The cue of a clip's frame, 0 for none.
struct FrameCue {
  uint8_t clip;
  uint16_t frame;
  uint32_t cue;
};
// Clips 1 to 3 have no entries because they run under clip index 0, on layers 1 to 3. No clip and
// frame pair occurs twice, so the order of entries does not matter.
constexpr FrameCue kFrameCues[] = {
    {0, 55, kImgMovieCueOpen},  {0, 250, kImgMovieCueBeat}, {0, 287, kImgMovieCueBeat},
    {0, 306, kImgMovieCueBeat}, {0, 327, kImgMovieCueBeat}, {0, 273, kImgMovieCueC},
    {0, 294, kImgMovieCueD},    {0, 323, kImgMovieCueE},    {4, 17, kImgMovieCue4},
    {4, 26, kImgMovieCueBeat},  {4, 45, kImgMovieCueBeat},  {4, 62, kImgMovieCueBeat},
    {4, 49, kImgMovieCueD},     {5, 24, kImgMovieCue5},     {5, 51, kImgMovieCueD},
    {5, 67, kImgMovieCueBeat},  {5, 83, kImgMovieCueBeat},  {5, 99, kImgMovieCueBeat},
    {6, 17, kImgMovieCue6},     {6, 29, kImgMovieCueBeat},  {6, 43, kImgMovieCueBeat},
    {6, 61, kImgMovieCueBeat},  {6, 51, kImgMovieCueD},     {7, 49, kImgMovieCueC},
    {7, 57, kImgMovieCueD},     {8, 35, kImgMovieCueC},     {8, 42, kImgMovieCueD},
    {9, 80, kImgMovieCueD},
};
uint32_t frame_cue(uint32_t index, uint32_t frame) {
  for (const FrameCue& f : kFrameCues)
    if (f.clip == index && f.frame == frame) return f.cue;
  return 0;
}
}  // namespace

// r3 points to the scene position. Each stage retries the step that failed, but all stages share
// one budget of five failures, so two on the block and three on the clips end the load.
GUEST_FN(8001B618, 996, effects::movie_scene_load) {
  const uint32_t args = c->r[3];
  uint32_t fails = 0;
  const auto fail = [&] {
    ++fails;
    pools::named_slots_collect(c, 2000000);
    sys::wait_idle_frames(c, 1);
  };
  pools::named_slots_collect(c, 40000000);
  GuestFrame fr(c, 16);
  const uint32_t position = fr.at();
  math::vec3_copy(position, args);
  if (block() != 0) movie_scene_release(c);
  W32(kMovieSceneBlock, 0);
  while (block() == 0 && fails < kFailLimit) {
    const uint32_t b = sys::mem_alloc(c, ms::kSize, 4);
    W32(kMovieSceneBlock, b);
    if (b == 0)
      fail();
    else
      crt::memset(c, b, 0, ms::kSize);
  }
  const uint32_t b = block();
  uint16_t width = 0, height = 0;
  // i moves on only after success, so a failure tries the same clip again. If no block could be
  // allocated, the count is already at the limit and both loops are skipped.
  for (uint32_t i = 0; i < ms::kClipCount && fails < kFailLimit;) {
    // Clip 0 has two possible names: a progress setting below 4 takes the separate one, any other
    // value takes entry 0 of the table.
    const uint32_t name = i != 0 ? kImgMovieClipNames + kMovieClipNameSize * i
                          : int32_t(R32(kSettingWord)) < 4 ? kImgMovieClip0Name
                                                           : kImgMovieClipNames;
    if (sys::build_resource_path(c, name, clip(b, i), 3) != 1) {
      fail();
      continue;
    }
    if (i == 0) {
      width = R16(clip(b, 0) + mc::kWidth);
      height = R16(clip(b, 0) + mc::kHeight);
    } else if (R16(clip(b, i) + mc::kWidth) != width || R16(clip(b, i) + mc::kHeight) != height) {
      sys::debug_print_alt(c, kImgMovieSizeMismatch);
    }
    ++i;
  }
  for (uint32_t i = 0; i < ms::kLayerCount && fails < kFailLimit;) {
    const uint32_t rec = sys::resource_alloc_init(c);
    W32(b + ms::kLayers + 4 * i, rec);
    uint32_t m = 0;
    if (rec != 0) {
      m = mesh::mesh_generate(c, kImgMovieLayerName, height, width, 1, area(b, i), 1,
                              K(kImgMovieMeshSize));
      W32(rec + sn::kMesh, m);
    }
    if (rec == 0 || m == 0) {
      fail();
      continue;
    }
    sys::movie_texture_release_if_set(c, m, clip(b, i), 0, 0);
    place(c, rec, position);
    W32(rec, R32(rec) & ~4u);
    sys::instance_attach(c, R32(pools::kInstanceOwner), rec);
    // One shape is enough: the layers share position and orientation, so the hit test meets the
    // plane once and then asks each layer about the pixel.
    if (i == 0) {
      W32(m + kMeshShape, mesh::object_shape_build(c, m, 4, 1));
      W32(rec + kRecShape, math::shape_transform_to_world(c, rec, 1));
    }
    ++i;
  }
  if (fails < kFailLimit) {
    sys::memcpy_flush(c, b + ms::kPosition, position, kVec);
    sys::wait_idle_frames(c, 1);
  } else {
    movie_scene_release(c);
  }
  // Set on failure as well, so it says that loading has ended; whether there is a scene shows in
  // the block word, which is 0 after a failed load. It must follow the release, which clears this
  // byte.
  W8(kMovieSceneReady, 1);
}

GUEST_FN(8001B9FC, 1332, effects::movie_scene_hit) {
  const int32_t x = int32_t(c->r[3]), y = int32_t(c->r[4]);
  const uint32_t frame = c->r[5];
  const uint8_t player = uint8_t(c->r[6]);
  const uint32_t b = block(), rec0 = layer(b, 0);
  // Frame: the spawner's stack word, the segment, the contact, the inverse, the local point, the
  // two pixel words and the direction.
  GuestFrame fr(c, 8 + 32 + 16 + kMtx + kVec + 8 + kVec);
  const uint32_t seg = fr.at(8), contact = fr.at(40), inv = fr.at(56), local = fr.at(120);
  const uint32_t px = fr.at(132), py = fr.at(136), dir = fr.at(140);
  W16(seg, math::collision_shape::kSegment);
  math::vec3_copy(seg + 4, kCamera);
  WF32(seg + 16, float(x));
  WF32(seg + 20, float(y));
  WF32(seg + 24, K(kImgMovieAimDepth));
  math::mtx44_project_point(c, seg + 16, seg + 16, kScreenToWorld);
  int32_t hit_layer = -1;
  if (int8_t(math::shape_intersect(c, seg, R32(rec0 + kRecShape), contact, 0, 0)) == 1) {
    // The inverse of layer 0's matrix brings the contact into the mesh's own space, where x and y
    // convert to a movie pixel. That pixel serves the four layers tested below.
    math::mtx44_invert(c, inv, 0, rec0 + kRecMatrix);
    math::vec3_copy(local, contact);
    math::mtx44_transform_point(c, local, local, inv);
    mesh::quad_point_to_pixels(c, area(b, 0), px, py, RF32(local), RF32(local + 4));
    // Tested from layer 3 down to 0, and the first to answer ends the search, so layer 0 counts
    // only when the other three have no hit at that pixel.
    for (int32_t i = 3; i >= 0 && hit_layer < 0; --i) {
      const uint32_t m = R32(layer(b, uint32_t(i)) + sn::kMesh);
      if ((sys::resource_callback_run(c, m, frame, RS32(px), RS32(py)) & 0xFF) != 0) hit_layer = i;
    }
  }
  if (hit_layer < 0) {
    cue(c, kImgMovieCueMissA);
    cue(c, kImgMovieCueMissB);
    cue(c, kImgMovieCueC);
    // A miss keeps the clip and only jumps its time forward, never back.
    if (RF32(b + ms::kClipTime) < K(kImgMovieMissTime))
      WF32(b + ms::kClipTime, K(kImgMovieMissTime));
    return;
  }
  // Layers 1, 2 and 3 give clips 7, 8 and 9. On layer 0 the pixel row decides: up to 86 gives 5,
  // 87 to 176 gives 4, and larger rows give 6.
  uint8_t next;
  if (hit_layer > 0) {
    next = uint8_t(hit_layer + 6);
  } else {
    const int32_t row = RS32(py);
    next = row <= 86 ? 5 : row <= 176 ? 4 : 6;
  }
  W8(b + ms::kClipIndex, next);
  WF32(b + ms::kClipTime, K(kImgMovieHitTime));
  for (uint32_t i = 1; i < ms::kLayerCount; ++i)
    if (R32(layer(b, i) + kRecLink) != 0) sys::instance_detach(c, layer(b, i));
  const uint32_t mesh0 = R32(rec0 + sn::kMesh);
  c->r[3] = uint32_t(mesh::mesh_get_texture(c, mesh0));
  sys::return_one_b(c);
  const float at = RF32(clip(b, next) + mc::kRate) * RF32(b + ms::kClipTime);
  sys::movie_texture_release_if_set(c, mesh0, clip(b, next), uint32_t(fctiwz(c, double(at))), 0);
  switch (next) {
    case 4:
    case 5:
    case 6:
      cue(c, kImgMovieCueReact);
      break;
    case 7:
      cue(c, kImgMovieCueMissB);
      cue(c, kImgMovieCueReactB);
      break;
    case 8:
      cue(c, kImgMovieCueMissB);
      cue(c, kImgMovieCueReactB);
      cue(c, kImgMovieCueMissA);
      break;
    default:
      cue(c, kImgMovieCueMissB);
      cue(c, kImgMovieCueReactC);
      cue(c, kImgMovieCueMissA);
      break;
  }
  math::vec3_sub(c, dir, contact, kCamera);
  math::vec3_normalize(c, dir);
  W32(fr.at(0), 127);  // the spawn's priority, its stack argument
  defs::spawner_spawn(c, 1, kImgMovieHitSpawn, contact, 0u, 0u, 0u, 255, 0u, K(kImgMovieAimDepth),
                      K(kImgMovieHitTime), K(kImgMovieHitTime));
  particle_spawn_burst(c, contact, 0, dir, player);
  particle_spawn_burst(c, contact, 0, dir, player);
}

// Leaves 0 in r3 while a clip runs, 1 when there is no scene or clip 9 has ended, and 2 when any
// other clip has ended.
GUEST_FN(8001BF30, 1860, effects::movie_scene_update) {
  const uint32_t b = block();
  if (b == 0) {
    c->r[3] = 1;
    return;
  }
  const float t = float(double(RF32(b + ms::kClipTime)) + c->f[1][0]);
  WF32(b + ms::kClipTime, t);
  const uint8_t index = R8(b + ms::kClipIndex);
  const uint32_t current = clip(b, index);
  // The frame is rate times time: a rate of 30 and a time of 1.5 give 45. Frames run from 0 to the
  // count less one, so reaching the count ends the clip before a texture is set.
  const uint32_t frame = crt::__cvt_fp2unsigned(c, double(RF32(current + mc::kRate) * t));
  if (frame >= R32(current + mc::kFrameCount)) {
    c->r[3] = index == 9 ? 1 : 2;
    return;
  }
  const uint32_t position = b + ms::kPosition;
  if (index == 0) {
    for (uint32_t i = 0; i < ms::kLayerCount; ++i) {
      const uint32_t rec = layer(b, i);
      // The layers are placed again on every call to keep to the camera, and before the shape is
      // rebuilt, so that the hit test below works on the current plane.
      place(c, rec, position);
      if (R32(rec + kRecShape) != 0)
        W32(rec + kRecShape, math::shape_transform_to_world(c, rec, 1));
      sys::movie_texture_release_if_set(c, R32(rec + sn::kMesh), clip(b, i), frame, 0);
    }
    if (frame < kMovieShotFirst || frame > kMovieShotLast) {
      W8(flow::kLoopFrameFlag, 1);
    } else {
      // The taken byte is read for each player in turn, so when both fire in the same step only
      // player 0's shot counts. Here only the load clears it, which gives one shot per scene.
      for (uint32_t p = 0; p < 2; ++p) {
        const uint32_t aim = video::aim(p);
        const uint32_t player = play::player(p);
        if (RS32(player + play::player_record::kState) != 1 || R8(b + ms::kShotTaken) != 0 ||
            RS32(aim + video::aim_record::kTrigger) != 1)
          continue;
        W8(b + ms::kShotTaken, 1);
        const int32_t ax = RS32(aim + video::aim_record::kX),
                      ay = RS32(aim + video::aim_record::kY);
        draw2d::overlay_list_add(c, ax, ay, p);
        cue(c, kImgMovieCueShot);
        movie_scene_hit(c, ax, ay, frame, uint8_t(p));
      }
    }
  } else {
    W8(flow::kLoopFrameFlag, 1);
    const uint32_t rec = layer(b, 0);
    place(c, rec, position);
    sys::movie_texture_release_if_set(c, R32(rec + sn::kMesh), current, frame, 0);
  }
  const uint32_t last = R32(kMovieSceneLastFrame);
  // Several calls can fall on one frame number; comparing with the last one keeps a cue from
  // sounding again for it.
  if (frame != last) {
    // A shot may have switched the clip: the cues follow the clip now current.
    if (const uint32_t name = frame_cue(R8(b + ms::kClipIndex), frame); name != 0) cue(c, name);
    W32(kMovieSceneLastFrame, frame);
  }
  c->r[3] = 0;
}

// Handles a partly loaded scene too: the zeroed block tells which layers were never made, and
// shapes and meshes are tested one by one.
GUEST_FN(8001C674, 408, effects::movie_scene_release) {
  const uint32_t b = block();
  if (b == 0) return;
  W8(kMovieSceneReady, 0);
  for (uint32_t i = 0; i < ms::kLayerCount; ++i) {
    const uint32_t rec = layer(b, i);
    if (rec == 0) continue;
    if (const uint32_t shape = R32(rec + kRecShape); shape != 0) {
      sys::mem_free(c, shape, 4);
      W32(rec + kRecShape, 0);
    }
    if (const uint32_t m = R32(rec + sn::kMesh); m != 0) {
      if (const uint32_t shape = R32(m + kMeshShape); shape != 0) sys::mem_free(c, shape, 4);
      W32(m + kMeshShape, 0);
      mesh::mesh_destroy(c, rec + sn::kMesh);
    }
    if (R32(rec + kRecLink) != 0) sys::instance_detach(c, rec);
    sys::resource_release(c, rec, 0);
  }
  // The clips lie inside the block, so their hooks run before it is freed.
  for (uint32_t i = 0; i < ms::kClipCount; ++i) sys::object_call_hook(c, clip(b, i));
  sys::mem_free(c, b, 4);
  W32(kMovieSceneBlock, 0);
}
