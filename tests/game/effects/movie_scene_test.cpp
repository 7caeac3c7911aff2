/*
 * Checks a scene made of ten movie clips and four layers, from its loading through its updates and
 * the player's shot to its release. Loading fills a block on the guest heap with clip records and
 * pointers to layer records, and sets the ready byte. Updates advance the clip time, turn it into
 * a frame number, bind clips to the layer meshes and report whether a clip has ended. During clip
 * 0 one shot can count; a hit switches to a reaction clip, a miss moves clip 0 ahead. The clip
 * index, clip time and last frame shown link these steps.
 */
#include "game/effects/movie_scene.h"

#include <cmath>
#include <string>
#include <vector>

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
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/system/scene_nodes.h"
#include "game/video/aim_input.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace effects;
namespace ms = movie_scene_block;
namespace mc = movie_clip;
namespace sn = sys::scene_node;

constexpr uint32_t kArgs = 0x80640000u, kRecords = 0x80600000u, kMeshes = 0x80620000u;
constexpr uint32_t kTable = 0x80641000u, kWorldShape = 0x80642000u, kBuiltShape = 0x80643000u;
constexpr uint32_t kSettingWord = flow::kGameSettings + flow::game_settings::kProgress;

uint32_t record(uint32_t n) { return kRecords + sn::kSize * n; }
uint32_t mesh_of(uint32_t n) { return kMeshes + 0x100 * n; }

// Loads the scene through fakes that number their results, so a test can work out which record or
// mesh belongs to which layer. The fakes keep their calls across loads, and the tests take counts
// beforehand to look only at what a step adds.
class MovieSceneTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_floats(kArgs, {10.0f, 20.0f, 30.0f});
    put_u32(pools::kInstanceOwner, kTable);
    put_f32(kImgMovieMeshSize, 3.0f);
    put_f32(kImgMovieAimDepth, 0.5f);
    put_f32(kImgMovieHitTime, 0.1f);
    put_f32(kImgMovieMissTime, 9.0f);
    put_u32(kMovieSceneBlock, 0);
    put_u8(kMovieSceneReady, 0);
    put_u32(kMovieSceneLastFrame, 0);
    for (uint32_t i = 0; i < 16; ++i)
      put_f32(math::kMainCamera + math::camera_record::kAim + 4 * i, float(i));
    // Answers a clip open: the name comes in r3, the clip record to fill in r4, and a nonzero r3
    // means success. The count already includes the current call and is taken modulo 10, so the
    // sixth clip is off size in each load of ten.
    open.body([this](Ctx* c) {
      names.push_back(c->r[3]);
      put_u16(c->r[4] + mc::kWidth, 320);
      put_u16(c->r[4] + mc::kHeight, (open.count() - 1) % 10 == 5 ? 200 : 240);  // clip 5: off size
      put_u32(c->r[4] + mc::kFrameCount, 400);
      put_f32(c->r[4] + mc::kRate, 1.0f);
      c->r[3] = 1;
    });
    make_record.body([this](Ctx* c) {
      const uint32_t r = record(uint32_t(make_record.count() - 1));
      mem_fill(r, 0, sn::kSize);
      // 0x10 is an extra bit that has to survive: clearing bit 2 of 0x15 leaves 0x11, which tells
      // a masked write from a plain store of 1.
      put_u32(r, 5 | 0x10);
      c->r[3] = r;
    });
    generate.body([this](Ctx* c) {
      const uint32_t m = mesh_of(uint32_t(generate.count() - 1));
      mem_fill(m, 0, 0x100);
      c->r[3] = m;
    });
    build_shape.returns(kBuiltShape);
    to_world.returns(kWorldShape);
  }
  // A loaded scene, as the job leaves it.
  uint32_t loaded() {
    // A load with the block word still set releases the old scene first. Tests that want a fresh
    // block without that release set the word to 0 beforehand.
    movie_scene_load(&c, kArgs);
    const uint32_t b = R32(kMovieSceneBlock);
    EXPECT_NE(b, 0u);
    return b;
  }
  // The calls of `fake` made since `from`, as their r4 (the cue of sound_play_cue).
  std::vector<uint32_t> cues_since(size_t from) {
    std::vector<uint32_t> out;
    for (size_t i = from; i < cue.count(); ++i) {
      // The bank is checked for each cue here, so callers compare the cue numbers alone.
      EXPECT_EQ(cue.call(i).arg(0), kImgMovieCueBank);
      out.push_back(cue.call(i).arg(1));
    }
    return out;
  }

  GuestHeap heap;
  std::vector<uint32_t> names;
  Fake idle{pools::named_slots_collect};
  Fake wait{sys::wait_idle_frames};
  Fake open{sys::build_resource_path};
  Fake print{sys::debug_print_alt};
  Fake make_record{sys::resource_alloc_init};
  Fake generate{mesh::mesh_generate};
  Fake bind{sys::movie_texture_release_if_set};
  Fake attach{sys::instance_attach};
  Fake detach{sys::instance_detach};
  Fake build_shape{mesh::object_shape_build};
  Fake to_world{math::shape_transform_to_world};
  Fake cue{sound::sound_play_cue};
  Fake overlay{draw2d::overlay_list_add};
  Fake destroy{mesh::mesh_destroy};
  Fake release_record{sys::resource_release};
  Fake hook{sys::object_call_hook};
};

// The setting decides only the name of clip 0: below 4 it is a name of its own, from 4 on the
// first in the table. The values 3 and 4 lie on either side of that limit.
TEST_F(MovieSceneTest, LoadBuildsTenClipsAndFourLayers) {
  for (int32_t setting : {3, 4}) {
    SCOPED_TRACE(setting);
    put_u32(kSettingWord, uint32_t(setting));
    names.clear();
    const size_t prints = print.count(), binds = bind.count(), attaches = attach.count();
    const size_t generated = generate.count(), records = make_record.count();
    const uint32_t b = loaded();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], setting < 4 ? kImgMovieClip0Name : kImgMovieClipNames);
    // Names are 40 bytes apart, so clip i is at 40 x i, and clip 9 at 360. Clips 1 to 9 come from
    // the table with either setting.
    EXPECT_EQ(names[1], kImgMovieClipNames + 40);
    EXPECT_EQ(names[9], kImgMovieClipNames + 360);
    EXPECT_EQ(open.calls().back().arg(1), b + ms::kClips + 132 * 9);
    EXPECT_EQ(open.calls().back().arg(2), 3u);
    EXPECT_EQ(print.count() - prints, 1u);  // one clip of another size: a print only
    ASSERT_EQ(generate.count() - generated, 4u);
    // The third of the four calls, so the screen area it is given is number 2, at 36 x 2 bytes.
    const FakeCall& g = generate.call(generated + 2);
    EXPECT_EQ(g.arg(0), kImgMovieLayerName);
    EXPECT_EQ(g.arg(1), 240u);  // clip 0's height, then its width
    EXPECT_EQ(g.arg(2), 320u);
    EXPECT_EQ(g.arg(3), 1u);
    EXPECT_EQ(g.arg(4), b + ms::kScreenAreas + 36 * 2);
    EXPECT_EQ(g.arg(5), 1u);
    EXPECT_EQ(g.farg(0), 3.0);
    ASSERT_EQ(bind.count() - binds, 4u);
    ASSERT_EQ(attach.count() - attaches, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const uint32_t rec = record(uint32_t(records) + i);
      EXPECT_EQ(R32(b + ms::kLayers + 4 * i), rec);
      EXPECT_EQ(R32(rec), 0x11u);  // bit 2 cleared
      // The record's matrix starts at offset 4 and is taken from the camera's aim matrix, whose
      // elements were set to their own index: element 1 is 1.
      EXPECT_EQ(RF32(rec + 4 + 4), 1.0f);
      // Offsets 52 and 60 are matrix elements 12 and 14. They hold the scene's position, 10 and
      // 30, in place of the camera's 12 and 14.
      EXPECT_EQ(RF32(rec + 52), 10.0f);
      EXPECT_EQ(RF32(rec + 60), 30.0f);
      EXPECT_EQ(bind.call(binds + i).arg(0), R32(rec + sn::kMesh));
      EXPECT_EQ(bind.call(binds + i).arg(1), b + 132 * i);
      EXPECT_EQ(bind.call(binds + i).arg(2), 0u);
      EXPECT_EQ(attach.call(attaches + i).arg(0), kTable);
      // Only layer 0 carries a world shape, and it is this shape that a shot is later tested
      // against.
      EXPECT_EQ(R32(rec + 120), i == 0 ? kWorldShape : 0u);
    }
    EXPECT_EQ(R32(R32(record(uint32_t(records)) + sn::kMesh) + 72), kBuiltShape);
    EXPECT_EQ(RF32(b + ms::kPosition + 4), 20.0f);
    EXPECT_EQ(R8(b + ms::kClipIndex), 0u);
    EXPECT_EQ(R8(kMovieSceneReady), 1u);
    EXPECT_EQ(idle.call(0).arg(0), 40000000u);
  }
  // The second load released the first scene.
  EXPECT_EQ(release_record.count(), 4u);
  // Ten hook calls and four released records are the work of one release: the first load found no
  // block, the second found the first one's.
  EXPECT_EQ(hook.count(), 10u);
}

// A failed step is repeated by itself after a wait, without starting the load again. Allocating
// the block is given up after five tries.
TEST_F(MovieSceneTest, LoadRetriesFailedStepsAndGivesUpAfterFive) {
  // Two failed clip opens and one record that cannot be made are retried.
  int opens = 0;
  Fake flaky(sys::build_resource_path, [&](Ctx* c) {
    ++opens;
    put_u16(c->r[4] + mc::kWidth, 8);
    put_u16(c->r[4] + mc::kHeight, 8);
    // The third clip fails twice and succeeds at the third try, which makes 10 + 2 opens.
    c->r[3] = opens == 3 || opens == 4 ? 0u : 1u;
  });
  int records = 0;
  Fake record_fail(sys::resource_alloc_init, [&](Ctx* c) {
    const int n = records++;
    // The second record fails once, so four layers take five calls. With the two clip failures
    // that makes three waits besides the one at the start.
    c->r[3] = n == 1 ? 0u : record(uint32_t(n));
  });
  loaded();
  EXPECT_EQ(opens, 12);
  EXPECT_EQ(records, 5);
  ASSERT_EQ(idle.count(), 4u);  // the start, then one per failure
  EXPECT_EQ(idle.call(1).arg(0), 2000000u);
  EXPECT_EQ(R8(kMovieSceneReady), 1u);
  // Five failed allocations: no block, the scene is ready all the same, and its update says
  // it has ended.
  put_u32(kMovieSceneBlock, 0);
  put_u8(kMovieSceneReady, 0);
  heap.fail = true;
  const size_t allocs = heap.allocs.size();
  movie_scene_load(&c, kArgs);
  EXPECT_EQ(heap.allocs.size() - allocs, 5u);
  EXPECT_EQ(R32(kMovieSceneBlock), 0u);
  EXPECT_EQ(R8(kMovieSceneReady), 1u);
  EXPECT_EQ(movie_scene_update(&c, 0.5f), 1);
}

// The result is 0 while a clip runs, 2 when a clip that is not the last one ends, and 1 when clip
// 9 ends or there is no block.
TEST_F(MovieSceneTest, UpdateResultsAtTheEndOfAClip) {
  EXPECT_EQ(movie_scene_update(&c, 0.5f), 1);  // no block
  const uint32_t b = loaded();
  put_u32(b + mc::kFrameCount, 50);
  // The rate is 1, so the frame is the time with its fraction dropped: 49 + 0.5 shows frame 49,
  // and another 0.5 reaches 50, which is the frame count and thus the end.
  put_f32(b + ms::kClipTime, 49.0f);
  EXPECT_EQ(movie_scene_update(&c, 0.5f), 0);  // frame 49
  const size_t binds = bind.count();
  EXPECT_EQ(movie_scene_update(&c, 0.5f), 2);  // frame 50 of a 50-frame clip 0
  EXPECT_EQ(bind.count(), binds);              // nothing else in that update
  // The end is reported before the frame is stored, so the last frame shown stays 49.
  EXPECT_EQ(R32(kMovieSceneLastFrame), 49u);
  put_u8(b + ms::kClipIndex, 9);
  put_u32(b + 132 * 9 + mc::kFrameCount, 10);
  EXPECT_EQ(movie_scene_update(&c, 0.5f), 1);
  put_u8(b + ms::kClipIndex, 4);
  put_u32(b + 132 * 4 + mc::kFrameCount, 10);
  EXPECT_EQ(movie_scene_update(&c, 0.5f), 2);
}

// Shots count from frame 39 up to and including 238. The time 238.5 is still frame 238, while 38
// and 239 lie just outside.
TEST_F(MovieSceneTest, ShotWindowCountsOneShot) {
  Fake hit(movie_scene_hit);
  struct Case {
    float time;
    bool counted;
  };
  for (const Case& k :
       {Case{38.0f, false}, Case{39.0f, true}, Case{238.5f, true}, Case{239.0f, false}}) {
    SCOPED_TRACE(k.time);
    // Clearing the word gives each case a new block, in which no shot has been taken yet.
    put_u32(kMovieSceneBlock, 0);
    const uint32_t b = loaded();
    put_f32(b + ms::kClipTime, k.time);
    put_u8(flow::kLoopFrameFlag, 0);
    for (uint32_t p = 0; p < 2; ++p) {
      put_u32(play::player(p) + play::player_record::kState, 1);
      put_u32(video::aim(p) + video::aim_record::kTrigger, 1);
      // The x tells the players apart, 100 for player 0 and 101 for player 1, and the negative y
      // shows that the coordinates are passed on as signed values.
      put_u32(video::aim(p) + video::aim_record::kX, 100 + p);
      put_u32(video::aim(p) + video::aim_record::kY, uint32_t(-5));
    }
    const size_t hits = hit.count(), cues = cue.count();
    EXPECT_EQ(movie_scene_update(&c, 0.0f), 0);
    EXPECT_EQ(R8(flow::kLoopFrameFlag), k.counted ? 0u : 1u);
    ASSERT_EQ(hit.count() - hits, k.counted ? 1u : 0u);
    if (!k.counted) continue;
    // Both players fired: player 0's shot is the one counted.
    EXPECT_EQ(hit.calls().back().arg(0), 100u);
    EXPECT_EQ(int32_t(hit.calls().back().arg(1)), -5);
    EXPECT_EQ(hit.calls().back().arg(2), uint32_t(k.time));
    EXPECT_EQ(hit.calls().back().arg(3), 0u);
    EXPECT_EQ(overlay.calls().back().arg(2), 0u);
    EXPECT_EQ(cues_since(cues), std::vector<uint32_t>{kImgMovieCueShot});
    EXPECT_EQ(R8(b + ms::kShotTaken), 1u);
    // Never a second one.
    EXPECT_EQ(movie_scene_update(&c, 0.0f), 0);
    // The triggers are still held and the frame is still inside the window, so it is the
    // shot-taken byte that stops a second hit.
    EXPECT_EQ(hit.count() - hits, 1u);
  }
  // Player 1 alone fires: its shot is counted.
  put_u32(kMovieSceneBlock, 0);
  const uint32_t b = loaded();
  put_f32(b + ms::kClipTime, 39.0f);
  // Player 1's trigger is still set from the cases above, because the aim records are not part of
  // the scene block.
  put_u32(video::aim(0) + video::aim_record::kTrigger, 0);
  const size_t hits = hit.count();
  EXPECT_EQ(movie_scene_update(&c, 0.0f), 0);
  ASSERT_EQ(hit.count(), hits + 1);
  EXPECT_EQ(hit.calls().back().arg(0), 101u);
  EXPECT_EQ(hit.calls().back().arg(3), 1u);
  // Only the two players shoot: the records past theirs are no third player's.
  put_u32(kMovieSceneBlock, 0);
  const uint32_t b3 = loaded();
  put_f32(b3 + ms::kClipTime, 39.0f);
  // Both real players are now idle while record 2 looks active and firing, so a loop of three
  // would count its shot.
  put_u32(video::aim(1) + video::aim_record::kTrigger, 0);
  put_u32(play::player(2) + play::player_record::kState, 1);
  put_u32(video::aim(2) + video::aim_record::kTrigger, 1);
  EXPECT_EQ(movie_scene_update(&c, 0.0f), 0);
  EXPECT_EQ(hit.count(), hits + 1);
  EXPECT_EQ(R8(b3 + ms::kShotTaken), 0u);
}

// A cue is tied to being on its frame, not to passing it, and it also needs the frame to differ
// from the last one shown. A step that jumps over the frame loses the cue.
TEST_F(MovieSceneTest, FrameCuesFireOnceOnTheExactFrame) {
  const uint32_t b = loaded();
  put_u8(b + ms::kClipIndex, 5);
  put_u32(kMovieSceneLastFrame, 23);
  put_f32(b + ms::kClipTime, 23.0f);
  size_t cues = cue.count();
  EXPECT_EQ(movie_scene_update(&c, 2.0f), 0);  // 23 to 25: 24 skipped
  EXPECT_TRUE(cues_since(cues).empty());
  EXPECT_EQ(R32(kMovieSceneLastFrame), 25u);
  // Going back to frame 23 lets the same scene reach 24 exactly, this time with a step of 1.
  put_u32(kMovieSceneLastFrame, 23);
  put_f32(b + ms::kClipTime, 23.0f);
  EXPECT_EQ(movie_scene_update(&c, 1.0f), 0);
  EXPECT_EQ(cues_since(cues), std::vector<uint32_t>{kImgMovieCue5});
  cues = cue.count();
  // 24.25 is frame 24 again, equal to the last frame stored, so the cue is not repeated.
  EXPECT_EQ(movie_scene_update(&c, 0.25f), 0);  // still frame 24
  EXPECT_TRUE(cues_since(cues).empty());
  // Clips 1..9 show only layer 0, with the current clip.
  EXPECT_EQ(bind.calls().back().arg(0), R32(R32(b + ms::kLayers) + sn::kMesh));
  EXPECT_EQ(bind.calls().back().arg(1), b + 132 * 5);
  EXPECT_EQ(bind.calls().back().arg(2), 24u);
}

// Clip 0 shows every one of the four layers, each with its own clip at the frame.
TEST_F(MovieSceneTest, TheOpeningClipShowsAllFourLayers) {
  const uint32_t b = loaded();
  struct Case {
    float rate, time;
    uint32_t frame;
  } cases[] = {
      {1.0f, 10.0f, 10},
      // 0.2 + 0.5 is 0.7f; 10 x 0.7f = 6.9999999 rounds to 7 in single, the frame it shows.
      {10.0f, 0.2f, 7},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.rate);
    put_f32(b + mc::kRate, t.rate);
    put_f32(b + ms::kClipTime, t.time);
    const size_t binds = bind.count();
    EXPECT_EQ(movie_scene_update(&c, 0.5f), 0);
    // Each layer is bound once per update, in layer order; clips after the first bind layer 0
    // alone.
    ASSERT_EQ(bind.count() - binds, ms::kLayerCount);
    for (uint32_t i = 0; i < ms::kLayerCount; ++i) {
      const FakeCall& k = bind.call(binds + i);
      EXPECT_EQ(k.arg(0), R32(R32(b + ms::kLayers + 4 * i) + sn::kMesh)) << i;
      EXPECT_EQ(k.arg(1), b + 132 * i) << i;
      EXPECT_EQ(k.arg(2), t.frame) << i;
    }
  }
}

// Calls the hit handler directly on a loaded scene. The fakes decide each answer on the way:
// whether the aim line meets layer 0's shape, which pixel that is, and which layer accepts it.
class MovieSceneHitTest : public MovieSceneTest {
 protected:
  void SetUp() override {
    MovieSceneTest::SetUp();
    b = loaded();
    put_floats(math::kMainCamera + math::camera_record::kPosition, {0.0f, 0.0f, -10.0f});
    // At 30 frames a second the time 2 is frame 60, the frame that shoot() passes on.
    for (uint32_t i = 0; i < 10; ++i) put_f32(b + 132 * i + mc::kRate, 30.0f);
    put_f32(b + ms::kClipTime, 2.0f);
  }
  // The shot at pixel row `row` answered by the layers in `answering`.
  void shoot(int32_t row, std::vector<uint32_t> answering, bool solver_hit = true) {
    // The first argument is a segment whose start has its z at offset 12. The hit point goes out
    // through r5 and the answer through r3.
    Fake solver(math::shape_intersect, [&](Ctx* c) {
      EXPECT_EQ(R16(c->r[3]), math::collision_shape::kSegment);
      EXPECT_EQ(RF32(c->r[3] + 12), -10.0f);  // the camera position
      EXPECT_EQ(c->r[4], kWorldShape);
      put_floats(c->r[5], {1.0f, 2.0f, 3.0f});
      c->r[3] = solver_hit ? 1u : 0u;
    });
    Fake pixels(mesh::quad_point_to_pixels, [&](Ctx* c) {
      EXPECT_EQ(c->r[3], b + ms::kScreenAreas);
      put_u32(c->r[4], 40);
      put_u32(c->r[5], uint32_t(row));
    });
    // Stands for the test of one layer's picture at a pixel, and notes which mesh was asked so
    // that the order can be checked.
    Fake layer_test(sys::resource_callback_run, [&, answering](Ctx* c) {
      asked.push_back(c->r[3]);
      EXPECT_EQ(int32_t(c->r[6]), row);
      bool yes = false;
      for (uint32_t i : answering) yes |= c->r[3] == mesh(i);
      // Bits above the low byte are set in both answers, so a caller that tested the whole word
      // would take a refusal for a hit.
      c->r[3] = yes ? 0x100u | 1u : 0x100u;  // only the low byte counts
    });
    asked.clear();
    movie_scene_hit(&c, 100, 200, 60, 1);
  }
  // Read from the scene at each call, so it follows whatever the layer records hold at that time.
  uint32_t mesh(uint32_t i) { return R32(R32(b + ms::kLayers + 4 * i) + sn::kMesh); }

  uint32_t b = 0;
  std::vector<uint32_t> asked;
  Fake project{math::mtx44_project_point};
  Fake invert{math::mtx44_invert};
  Fake transform{math::mtx44_transform_point};
  Fake texture{mesh::mesh_get_texture};
  Fake one{sys::return_one_b};
  Fake spawn{defs::spawner_spawn};
  Fake burst{particle_spawn_burst};
  Fake sub{math::vec3_sub};
  Fake normalize{math::vec3_normalize};
};

// On layer 0 the row picks the clip: up to 86, negative rows included, gives 5, 87 to 176 gives 4,
// and 177 on gives 6. Layers 1, 2 and 3 lead to clips 7, 8 and 9. Where two layers would answer,
// the higher one wins: with 1 and 3 it is clip 9.
TEST_F(MovieSceneHitTest, TheLayerAndRowChooseTheReaction) {
  struct Case {
    int32_t row;
    std::vector<uint32_t> answering;
    uint8_t clip;
    std::vector<uint32_t> cues;
  };
  const uint32_t react[] = {kImgMovieCueReact};
  for (const Case& k : {
           Case{86, {0}, 5, {react[0]}},
           Case{87, {0}, 4, {react[0]}},
           Case{176, {0}, 4, {react[0]}},
           Case{177, {0}, 6, {react[0]}},
           Case{-3, {0}, 5, {react[0]}},
           Case{10, {1}, 7, {kImgMovieCueMissB, kImgMovieCueReactB}},
           Case{10, {2, 0}, 8, {kImgMovieCueMissB, kImgMovieCueReactB, kImgMovieCueMissA}},
           Case{10, {1, 3}, 9, {kImgMovieCueMissB, kImgMovieCueReactC, kImgMovieCueMissA}},
       }) {
    SCOPED_TRACE(k.row);
    // The previous case left a reaction clip and its start time behind, so both are set back to
    // the opening.
    put_u8(b + ms::kClipIndex, 0);
    put_f32(b + ms::kClipTime, 2.0f);
    const size_t cues = cue.count(), binds = bind.count(), bursts = burst.count();
    shoot(k.row, k.answering);
    EXPECT_EQ(R8(b + ms::kClipIndex), k.clip);
    // The new clip starts at the hit time and not at 0, which is why the binding below already
    // shows frame 3.
    EXPECT_EQ(RF32(b + ms::kClipTime), 0.1f);
    EXPECT_EQ(cues_since(cues), k.cues);
    ASSERT_EQ(bind.count() - binds, 1u);
    EXPECT_EQ(bind.calls().back().arg(0), mesh(0));
    EXPECT_EQ(bind.calls().back().arg(1), b + 132 * k.clip);
    EXPECT_EQ(bind.calls().back().arg(2), 3u);  // trunc(30 x 0.1)
    ASSERT_EQ(burst.count() - bursts, 2u);
    EXPECT_EQ(burst.calls().back().arg(3), 1u);
    // The burst is given the address of a position, and its x is the 1 that the solver fake wrote
    // as the hit point.
    EXPECT_EQ(RF32(burst.calls().back().arg(0)), 1.0f);
    // The layers are asked from the top one down, until one answers.
    EXPECT_EQ(asked.front(), mesh(3));
  }
  // The hit effect's spawn.
  const FakeCall& s = spawn.calls().back();
  EXPECT_EQ(s.arg(0), 1u);
  EXPECT_EQ(s.arg(1), kImgMovieHitSpawn);
  EXPECT_EQ(s.arg(6), 255u);
  EXPECT_EQ(float(s.farg(0)), 0.5f);
  EXPECT_EQ(float(s.farg(1)), 0.1f);
  EXPECT_EQ(float(s.farg(2)), 0.1f);
}

TEST_F(MovieSceneHitTest, AHitHidesTheOtherLayers) {
  for (uint32_t i = 0; i < 4; ++i)
    put_u32(R32(b + ms::kLayers + 4 * i) + 124, i == 2 ? 0u : kTable);
  const size_t detaches = detach.count();
  shoot(100, {0});
  ASSERT_EQ(detach.count() - detaches, 2u);
  EXPECT_EQ(detach.call(detaches).arg(0), R32(b + ms::kLayers + 4));
  EXPECT_EQ(detach.call(detaches + 1).arg(0), R32(b + ms::kLayers + 12));
}

// A miss is either a line that meets no shape, where no layer is asked, or one that all four
// layers refuse. Both play the same three cues and keep clip 0.
TEST_F(MovieSceneHitTest, AMissMovesTheOpeningAhead) {
  for (bool solver_hit : {false, true}) {
    SCOPED_TRACE(solver_hit);
    for (float before : {2.0f, 12.0f}) {
      put_f32(b + ms::kClipTime, before);
      const size_t cues = cue.count();
      shoot(100, {}, solver_hit);
      EXPECT_EQ(R8(b + ms::kClipIndex), 0u);
      // The time is only ever moved forward: 2 becomes 9, while 12 is already past the miss time
      // and stays.
      EXPECT_EQ(RF32(b + ms::kClipTime), before < 9.0f ? 9.0f : before);
      EXPECT_EQ(cues_since(cues),
                (std::vector<uint32_t>{kImgMovieCueMissA, kImgMovieCueMissB, kImgMovieCueC}));
      EXPECT_EQ(asked.size(), solver_hit ? 4u : 0u);
    }
  }
  EXPECT_EQ(spawn.count(), 0u);
  EXPECT_EQ(burst.count(), 0u);
  // A time equal to the miss time stays as it is: -0 beside a miss time of +0 keeps its sign.
  put_f32(kImgMovieMissTime, 0.0f);
  put_f32(b + ms::kClipTime, -0.0f);
  shoot(100, {}, false);
  EXPECT_EQ(RF32(b + ms::kClipTime), 0.0f);
  // Plus and minus zero compare equal, so the sign bit is what shows that the time was not
  // written.
  EXPECT_TRUE(std::signbit(RF32(b + ms::kClipTime)));
}

TEST_F(MovieSceneTest, ReleaseFreesEverything) {
  const uint32_t b = loaded();
  const uint32_t rec0 = R32(b + ms::kLayers), rec3 = R32(b + ms::kLayers + 12);
  // Registers layer 0 alone, which is why one detach is expected for four layers.
  put_u32(rec0 + 124, kTable);
  // Without a mesh there is nothing to destroy for this layer, but its record is still released:
  // three destroys and four releases.
  put_u32(rec3 + sn::kMesh, 0);  // a layer without its mesh
  // The word past the four layer words (screen area 0's first) is no fifth layer.
  put_u32(b + ms::kScreenAreas, record(8));
  const size_t frees = heap.frees.size();
  movie_scene_release(&c);
  EXPECT_EQ(R32(kMovieSceneBlock), 0u);
  EXPECT_EQ(R8(kMovieSceneReady), 0u);
  EXPECT_EQ(R32(rec0 + 120), 0u);
  EXPECT_EQ(destroy.count(), 3u);
  // The call gets the address of the record's mesh word, not the mesh pointer in it.
  EXPECT_EQ(destroy.call(0).arg(0), rec0 + sn::kMesh);
  ASSERT_EQ(detach.count(), 1u);
  EXPECT_EQ(release_record.count(), 4u);
  EXPECT_EQ(release_record.call(3).arg(1), 0u);
  ASSERT_EQ(hook.count(), 10u);
  EXPECT_EQ(hook.call(9).arg(0), b + 132 * 9);
  // The world shape, layer 0's built shape and the block.
  ASSERT_EQ(heap.frees.size() - frees, 3u);
  EXPECT_EQ(heap.frees[frees].addr, kWorldShape);
  EXPECT_EQ(heap.frees[frees + 1].addr, kBuiltShape);
  EXPECT_EQ(heap.frees.back().addr, b);
  // The block word is 0 after the first release, and that makes a repeated call harmless: the hook
  // count stays at ten.
  movie_scene_release(&c);  // nothing left: nothing happens
  EXPECT_EQ(hook.count(), 10u);
}
}  // namespace
