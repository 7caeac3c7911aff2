// One synthetic frame of play through the hubs the game runs per frame, on the GX recorder:
// 20 active pooled objects, all 1,024 particle slots live, both players in play with their
// HUD, 200 screen texts and stage 1's update root.
//
// The frame is the session play mode's: the screen lists and the text queue reset, the play
// scene's update hook in active play (the session hub: players, the pooled objects, the
// particle system and the other gameplay modules), stage 1's per-frame root called through the
// stage table as the play scene's stage states call it, the frame's 200 texts queued again in
// four rounds of 50, each of the first three drawn by an overlay pass, the play scene's draw
// hook (the world pass with the particle lists, the popups, the status display with both
// players' HUD), then the 2D list flush and the overlay pass. The play scene runs the session
// hub and a stage's root in different states; the synthetic frame runs both, so the particle
// system is stepped twice, once by each, as each hub does.
//
// Set up once outside the timing: guest memory laid out directly (the pooled objects with their
// scripts, path keys and animation, the stage object with its actors, clips and fallers, the
// players, the HUD layout, the session state, the texture manager and the fonts). Between
// iterations, outside the timing, the recorder's history is emptied and the particle slots, the
// pooled objects, the players and the stage object are put back as they were set up, so every
// iteration times the same frame. Host stubs stand in for other subsystems' work: the sound cues,
// the movie frames attached to textures, texture loading and the kind-mesh set build.
//
// BM_PlayFrame reports the time of one frame; the counter frame_share_percent is its share of a
// 16.67 ms frame. BM_PlayFrame_Part times each hub of the same frame alone, for the profile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/bench_draw2d_setup.h"
#include "bench/bench_particle_setup.h"
#include "bench/bench_support.h"
#include "formats/game/image_tables.h"
#include "game/definitions/deffile.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_system.h"
#include "game/effects/status_display.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/collision.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/hud_draw.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "game/play/hud_update.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/play/session_update.h"
#include "game/pools/object_pool_b.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/stage_table.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage1.h"
#include "game/system/resource_records.h"
#include "game/system/scene_nodes.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"

namespace {
namespace po = pools::pooled_object;
namespace ps = pools::pool_b_script;
namespace pe = pools::pool_b_script_entry;
namespace pk = pools::pool_b_path_key;
namespace pr = play::player_record;
namespace ss = play::session_state;
namespace sn = sys::scene_node;
namespace mr = sys::media_record;
namespace so = stages::stage1_object;
namespace ac = stages::stage1_actor;
namespace af = stages::stage1_anim_faller;
namespace sf = stages::stage1_sprite_faller;
namespace he = play::hud_elements;
namespace hs = play::hud_slot;

constexpr float kDt = 1.0f / 60.0f;
constexpr uint32_t kTexts = bench_texts::kCount, kTextRound = 50;
constexpr uint32_t kStageIndex = 1;

// Scratch guest memory above the game's arena (which ends at 0x81000000).
constexpr uint32_t kMgr = 0x81000000u, kEntries = 0x81000100u, kObjects = 0x81010000u;
constexpr uint32_t kStrings = 0x81100000u, kFormat = 0x81180000u;
constexpr uint32_t kPool = 0x81200000u;      // 20 pooled objects, 0x400 apart
constexpr uint32_t kPoolData = 0x81210000u;  // their nodes, meshes, scripts, keys and clips
constexpr uint32_t kStage = 0x81300000u;
constexpr uint32_t kHud = 0x81400000u;
constexpr uint32_t kSession = 0x81500000u;

// Texture handles of the manager: 1-5 the fonts, then the HUD's, the status display's and the
// stage's.
constexpr uint32_t kTexFont = 1, kTexHud = 6, kTexStatus = 10, kTexStage = 12;
constexpr uint32_t kTextureCount = 40;

// ---- Stubs ---------------------------------------------------------------------------------
uint32_t g_voice = 0;
void stub_cue(Ctx* c) { c->r[3] = ++g_voice; }

void stubs_setup(BenchStubs& s) {
  s.add(draw2d::texture_load.addr, bench_stub::one);
  s.add(mesh::mesh_kind_set_build.addr, bench_stub::nothing);
  s.add(sound::sound_play_cue.addr, stub_cue);
  s.add(sound::sound_play_cue_b.addr, stub_cue);
  s.add(sound::sound_stop.addr, bench_stub::nothing);
  s.add(sys::texture_attach_movie_checked.addr, bench_stub::one);
  // The screen fonts are laid out directly (bench_screen_fonts), not read from the disc.
  s.add(text::screen_font_load.addr, bench_stub::one);
}

// ---- Set-up ----------------------------------------------------------------------------------
// The jump tables of the image that the frame's dispatchers read: the play scene's states, the
// HUD's handlers and drawers by element number.
void image_tables() {
  for (int32_t i = 0; i < scenes::kPlayStateCount; ++i)
    W32(scenes::kPlayStateTable + 4 * uint32_t(i), image_tables::kPlayStateBlocks[i]);
  for (uint32_t n = 0; n < 9; ++n) {
    W32(play::kHudHandlerTable + 4 * n, image_tables::kHudHandlers[n]);
    W32(play::kHudDrawTable + 4 * n, image_tables::kHudDrawBranches[n]);
  }
}

void view_setup() {
  bench_draw2d_constants();
  W32(flow::kViewWidthPx, 640);
  W32(flow::kViewHeightPx, 480);
  W32(flow::kScreenWidth, 640);
  W32(flow::kScreenHeight, 480);
}

// The main camera holds its view (mode 1, the view's serial applied): the per-frame update
// builds the projection only, from a field of view whose tangent is 1, and leaves the particle
// set-up's world-to-screen matrix as it is.
void camera_setup() {
  namespace cam = math::camera_record;
  const uint32_t cm = math::kMainCamera;
  W32(cm + cam::kMode, 1);
  WF32(cm + cam::kFov, 1.0f);
  WF32(cm + cam::kNear, 1.0f);
  WF32(math::kImgCameraFovK, 0.78539816f);
  WF64(math::kImgCameraFarNumerator, 1000.0);
  WF64(math::kImgCameraFarUpperLimit, 100000.0);
  WF64(math::kImgCameraFarLowerLimit, 1.0);
  WF32(math::kImgCameraDefaultFar, 1000.0f);
  WF32(math::kImgCameraAspect, 4.0f / 3.0f);
  WF32(math::kImgCameraSdkFovFactor, 57.29578f);
  WF64(math::kImgCameraCrossTanFactor, 1.0);
  WF64(math::kImgCameraCrossAtanFactor, 1.0);
}

// A clip (media record) of `frames` frames at `rate` frames a second, w x h, open.
void clip(uint32_t m, int32_t frames, uint16_t w, uint16_t h, float rate) {
  W32(m + mr::kFrameCount, uint32_t(frames));
  W16(m + mr::kWidth, w);
  W16(m + mr::kHeight, h);
  WF32(m + mr::kFrameRate, rate);
  WF32(m + mr::kFrameTime, 1.0f / rate);
  W32(m + mr::kOpen, 1);
}

// Twenty objects in the pool, every one active, moving along a path whose next key lies far
// ahead, with a looping eight-frame animation; each at its own place in front of the camera.
void pool_setup() {
  const uint32_t script = kPoolData, entries = kPoolData + 0x100, keys = kPoolData + 0x200;
  W32(script + ps::kEntries, entries);
  W32(script + ps::kPathKeys, keys);
  W32(script + ps::kEntryCount, 1);
  W32(script + ps::kExitEntry, 0);
  W32(script + ps::kPathKeyCount, 1);
  WF32(entries + pe::kTime, 1.0e9f);
  WF32(keys + pk::kTime, 1.0e9f);
  for (uint32_t i = 0; i < pools::kPoolBCount; ++i) {
    const uint32_t o = kPool + 0x400 * i, node = kPoolData + 0x1000 + 0x200 * i;
    const uint32_t anim = kPoolData + 0x8000 + 0x100 * i;
    // The object's node: its mesh (a material and a sphere of radius 2) and the world-shape
    // block the per-frame shape transform fills.
    const uint32_t mesh = node + 0x100, material = node + 0x160, sphere = node + 0x1C0,
                   world = node + 0x1E0;
    W32(node + sn::kMesh, mesh);
    W32(node + sn::kBlock, world);
    W32(mesh + mesh::mesh_object::kMaterial, material);
    W32(mesh + mesh::mesh_object::kShape, sphere);
    W32(mesh + mesh::mesh_object::kColour, 0xFFFFFFFFu);
    WF32(mesh + mesh::mesh_object::kRadius, 2.0f);
    W16(sphere + math::collision_shape::kKind, math::collision_shape::kSphere);
    WF32(sphere + math::collision_shape::kRadius, 2.0f);
    W16(world + math::collision_shape::kKind, math::collision_shape::kSphere);
    W32(pools::kPoolBObjects + 4 * i, o);
    W16(o + po::kFlags, po::kFlagActive);
    W32(o + po::kKind, i % 4);
    W32(o + po::kResource, node);
    W32(o + po::kScript, script);
    W32(o + po::kEntryIndex, 0);
    W32(o + po::kPathIndex, 0);
    W32(o + po::kState, 0);
    WF32(o + po::kStateTimer, -1.0f);
    WF32(o + po::kHitClock, -1.0f);
    W8(o + po::kPendingScript, 255);
    W32(o + po::kHitX, 0xFFFFFFFFu);
    W32(o + po::kHitY, 0xFFFFFFFFu);
    W32(o + po::kRepeatCount, 0xFFFFFFFFu);
    bench_put_floats(o + po::kLocalPosition, {float(i % 5) * 4.0f - 8.0f, float(i / 5), 5.0f});
    clip(anim, 8, 64, 64, 10.0f);
    W32(o + po::kAnim, anim);
    WF32(o + po::kAnimFrameTime, 0.1f);
    W32(o + po::kAnimFlags, po::kAnimLoop);
    W32(o + po::kAnimCursor, 0xFFFFFFFFu);
  }
}

// Both players in play with three lives, their HUD slots on element 1 with a countdown of 8
// in groups of 6 (the icons and the group number).
void players_setup() {
  W32(play::kHudElements, kHud);
  for (uint32_t n = 1; n < he::kCount; ++n) {
    const uint32_t e = kHud + he::kSize * n;
    W32(e + he::kNumber, n);
    W32(e + he::kDuration, 6);
    for (uint32_t k = 0; k < 4; ++k) W32(e + he::kTexA + 4 * k, kTexHud + k);
  }
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t rec = play::kPlayerTable + pr::kSize * p, slot = rec + pr::kHud;
    W32(rec + pr::kState, uint32_t(pr::kStateInPlay));
    W8(rec + pr::kLives, 3);
    WF32(rec + pr::kHitTimer, 10.0f);
    W32(slot + hs::kNumber, 1);
    W32(slot + hs::kCountdown, 8);
    WF32(slot + hs::kFireTime, 2.0f);
  }
  W32(effects::kStatusDisplayTexture, kTexStatus);
  W32(play::kSessionState, kSession);
  // The session's script: one event, far ahead (the step looks at it and waits).
  const uint32_t script = kSession + 0x100, events = kSession + 0x200;
  W32(kSession + ss::kResourceSet, 1);
  W32(kSession + ss::kTimeline, script);
  W32(script + play::timeline::kEvents, events);
  W32(script + play::timeline::kCount, 1);
  WF32(events + defs::deffile_entry::kTime, 1.0e9f);
  W32(kSession + ss::kNextEvent, 0);
  W8(kSession + ss::kMovieMode, 0xFF);
  WF32(kSession + ss::kStepScale, 1.0f);
}

// Stage 1's object: six actors in the states of a running stage (one waiting, one entering, two
// walking, one reacting, one falling), its clips and two fallers of each kind in the air; the
// stage's table entry holds its three routines.
void stage_setup() {
  const uint32_t rec = scenes::kStageTable + kStageIndex * scenes::stage_record::kSize;
  W32(rec + scenes::stage_record::kCreateRoutine, stages::stage1_create.addr);
  W32(rec + scenes::stage_record::kFrameRoutine, stages::stage1_update.addr);
  W32(rec + scenes::stage_record::kEndRoutine, stages::stage1_destroy.addr);
  const std::pair<uint32_t, float> k[] = {
      {stages::kImgS1Zero, 0.0f},          {stages::kImgS1StageTime, 60.0f},
      {stages::kImgS1DelayBase, 1.0f},     {stages::kImgS1DelayTime, 2.0f},
      {stages::kImgS1Half, 0.5f},          {stages::kImgS1DelayRand, 1.0f / 32768},
      {stages::kImgS1Slow, 2.0f},          {stages::kImgS1WalkStep, 0.001f},
      {stages::kImgS1WalkEnd, 1.0f},       {stages::kImgS1Scale, 1.0f},
      {stages::kImgS1WalkMirror, 1.0f},    {stages::kImgS1WalkRate, 100.0f},
      {stages::kImgS1BodyRaise, 95.0f},    {stages::kImgS1SpinRate, 0.25f},
      {stages::kImgS1SpinMax, 0.125f},     {stages::kImgS1FallDrift, 50.0f},
      {stages::kImgS1Gravity, 100.0f},     {stages::kImgS1Floor, 0.9f},
      {stages::kImgS1ReactRate, 1.0f},     {stages::kImgS1SpriteRaise, 115.0f},
      {stages::kImgS1TimeShown, -3.0f},    {stages::kImgS1ShadeA, 0.1f},
      {stages::kImgS1ShadeB, 0.1f},        {stages::kImgS1CatchLine, 0.9f},
      {stages::kImgS1WindowALeft, 0.125f}, {stages::kImgS1WindowARight, 0.25f},
      {stages::kImgS1WindowBLeft, 0.625f}, {stages::kImgS1WindowBRight, 0.75f}};
  for (auto [a, v] : k) WF32(a, v);
  const uint32_t obj = kStage;
  W32(stages::kStage1Object, obj);
  W32(obj + so::kOverlayTextureA, kTexStage);
  W32(obj + so::kOverlayTextureB, kTexStage + 1);
  for (uint32_t i = 0; i < 2; ++i) {
    W32(obj + so::kBackdropTextures + 4 * i, kTexStage + 2 + i);
    clip(obj + so::kBackdropClips + i * mr::kSize, 600, 640, 480, 30.0f);
  }
  WF32(obj + so::kStageTimer, 30.0f);
  W32(obj + so::kStatusBits, 3);
  for (uint32_t j = 0; j < so::kStageClipCount; ++j)
    clip(obj + so::kStageClips + j * mr::kSize, 60, 128, 128, 30.0f);
  const int32_t states[so::kActorCount] = {0, 1, 2, 2, 3, 5};
  for (uint32_t a = 0; a < so::kActorCount; ++a) {
    const uint32_t r = obj + so::kActors + a * ac::kSize;
    W32(r + ac::kBodyTexture, kTexStage + 4 + a);
    W32(r + ac::kStageClipTexture, kTexStage + 10 + a);
    W32(r + ac::kState, uint32_t(states[a]));
    W8(r + ac::kFacing, uint8_t(a & 1));
    W32(r + ac::kBaseX, (a & 1) * 320);
    W32(r + ac::kBaseY, 160 + 110 * (a / 2));
    W32(r + ac::kBodyFrame, 0xFFFFFFFFu);
    W32(r + ac::kStageClipFrame, 0xFFFFFFFFu);
    WF32(r + ac::kStateTime, states[a] == 0 ? 1.0e6f : 0.5f);
    WF32(r + ac::kWalkProgress, 0.2f);
    WF32(r + ac::kDrawX, 200.0f);
    WF32(r + ac::kDrawY, 100.0f);
    clip(r + ac::kClipA, 30, 69, 95, 30.0f);
    clip(r + ac::kClipB, 20, 69, 95, 30.0f);
  }
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t a = obj + so::kAnimFallers + i * af::kSize;
    W8(a + af::kActive, 1);
    W8(a + af::kPlayer, uint8_t(i));
    W32(a + af::kTexture, kTexStage + 16);
    W32(a + af::kShownFrame, 0xFFFFFFFFu);
    bench_put_floats(a + af::kX, {200.0f + 100.0f * float(i), 50.0f, 1.0f, 0.0f});
    const uint32_t s = obj + so::kSpriteFallers + i * sf::kSize;
    W8(s + sf::kActive, 1);
    W8(s + sf::kPlayer, uint8_t(i));
    W32(s + sf::kTexture, kTexStage + 17);
    bench_put_floats(s + sf::kX, {300.0f + 100.0f * float(i), 60.0f, -1.0f, 0.0f});
  }
}

// Guest memory regions copied once and put back between iterations.
class Snapshot {
 public:
  void add(uint32_t addr, uint32_t len) {
    regions_.push_back({addr, std::vector<uint8_t>(len)});
    mem_read_block(addr, regions_.back().bytes.data(), len);
  }
  void restore() const {
    for (const Region& r : regions_)
      mem_write_block(r.addr, r.bytes.data(), uint32_t(r.bytes.size()));
  }

 private:
  struct Region {
    uint32_t addr;
    std::vector<uint8_t> bytes;
  };
  std::vector<Region> regions_;
};

struct PlayFrame {
  Ctx c = bench_guest_ctx();
  BenchStubs stubs;
  Snapshot start;

  PlayFrame() {
    bench_memory_reset();
    stubs_setup(stubs);
    bench_particles::constants();
    view_setup();
    image_tables();
    camera_setup();
    bench_palette_textures(kMgr, kEntries, kObjects, kTextureCount + 1, 1, kTextureCount, 128, 128);
    draw2d::screen_quads_init(&c);
    draw2d::draw2d_list_alloc(&c);
    bench_screen_fonts(kTexFont);
    bench_particles::fill(&c);
    bench_texts::strings(kFormat, kStrings);
    pool_setup();
    players_setup();
    stage_setup();
    effects::effect_lists_configure(&c, 2);  // as the stage's create job leaves them
    W32(scenes::kPlayState, 0);
    W32(scenes::kPlaySceneState, 0);
    // What a frame moves on: the particle slots, the pooled objects, the players and the
    // stage object.
    start.add(R32(effects::kParticleSystemBlock),
              effects::particle::kSize * effects::particle_system_block::kSlots);
    start.add(kPool, 0x400 * pools::kPoolBCount);
    start.add(play::kPlayerTable, 2 * pr::kSize);
    start.add(kStage, so::kSize);
  }
  ~PlayFrame() { gx_reset(); }

  // Outside the timing: an empty recorder and the particles, pooled objects, players and stage
  // as set up.
  void rewind() {
    gx_reset();
    start.restore();
  }

  void lists_reset() { draw2d::screen_quads_reset(&c, kDt); }
  void scene_update() { scenes::play_scene_update(&c, kDt); }
  void stage_root() {
    const uint32_t rec = scenes::kStageTable + kStageIndex * scenes::stage_record::kSize;
    call<uint32_t>(&c, R32(rec + scenes::stage_record::kFrameRoutine), rec, kDt);
  }
  void texts() {
    for (uint32_t first = 0; first < kTexts; first += kTextRound) {
      bench_texts::queue(&c, kFormat, kStrings, first, kTextRound, true);
      if (first + kTextRound < kTexts) draw2d::overlay2d_draw(&c);
    }
  }
  void scene_draw() { scenes::play_scene_draw(&c); }
  void flush() {
    draw2d::draw2d_flush(&c, 1);
    draw2d::overlay2d_draw_b(&c);
  }
  // The frame's parts in their order.
  static constexpr int kParts = 6;
  static const char* part_name(int k) {
    static const char* const kNames[kParts] = {"lists and text queue reset",
                                               "play scene update (session hub)",
                                               "stage 1 root",
                                               "200 texts queued, 3 overlay passes",
                                               "play scene draw (world, popups, HUD)",
                                               "2D flush and overlay pass"};
    return kNames[k];
  }
  void part(int k) {
    switch (k) {
      case 0:
        return lists_reset();
      case 1:
        return scene_update();
      case 2:
        return stage_root();
      case 3:
        return texts();
      case 4:
        return scene_draw();
      default:
        return flush();
    }
  }
  void frame() {
    for (int k = 0; k < kParts; ++k) part(k);
  }
};

// The time of what `timed` runs, measured around it (the set-up between iterations is not
// timed), and its share of a 16.67 ms frame.
template <class Before, class Timed, class After>
void run_timed(benchmark::State& st, Before before, Timed timed, After after) {
  double total = 0.0;
  for (auto _ : st) {
    before();
    const auto t0 = std::chrono::steady_clock::now();
    timed();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    st.SetIterationTime(s);
    total += s;
    after();
  }
  if (st.iterations() != 0)
    st.counters["frame_share_percent"] = total / double(st.iterations()) / (1.0 / 60.0) * 100.0;
}

// What the frame leaves live: the pool's active objects, the live particle slots.
void live_counters(benchmark::State& st) {
  int active = 0;
  for (uint32_t i = 0; i < pools::kPoolBCount; ++i)
    active += (R16(R32(pools::kPoolBObjects + 4 * i) + po::kFlags) & po::kFlagActive) != 0;
  int live = 0;
  const uint32_t b = R32(effects::kParticleSystemBlock);
  for (uint32_t i = 0; i < effects::particle_system_block::kSlots; ++i)
    live += RF32(b + effects::particle::kSize * i + effects::particle::kLifeLeft) != 0.0f;
  st.counters["pooled_active"] = active;
  st.counters["particles_live"] = live;
}

void BM_PlayFrame(benchmark::State& st) {
  PlayFrame f;
  run_timed(
      st, [&] { f.rewind(); }, [&] { f.frame(); }, [] {});
  st.counters["draws_per_frame"] = double(gx_draws().size());
  live_counters(st);
}
BENCHMARK(BM_PlayFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Part k of the same frame timed alone; the other parts run untimed around it, so every part
// sees the state the whole frame gives it. Counter: the draws the part records.
void BM_PlayFrame_Part(benchmark::State& st) {
  PlayFrame f;
  const int k = int(st.range(0));
  run_timed(
      st,
      [&] {
        f.rewind();
        for (int j = 0; j < k; ++j) f.part(j);
      },
      [&] { f.part(k); },
      [&] {
        for (int j = k + 1; j < PlayFrame::kParts; ++j) f.part(j);
      });
  f.rewind();
  for (int j = 0; j < k; ++j) f.part(j);
  const size_t before = gx_draws().size();
  f.part(k);
  st.counters["draws"] = double(gx_draws().size() - before);
  st.SetLabel(PlayFrame::part_name(k));
}
// A fixed count: each iteration runs the whole frame for one part's time.
BENCHMARK(BM_PlayFrame_Part)
    ->DenseRange(0, PlayFrame::kParts - 1)
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
}  // namespace
