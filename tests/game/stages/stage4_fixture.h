// The stage 4 tests' fixture: the image constants and fakes for the loaders, the textures,
// the clips and the cues.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/behaviours/reaction_data.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/math/trig.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage4.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/video/aim_input.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/support/guest_heap.h"

namespace stage4_fixture {
using namespace stage_test;
namespace so = stages::stage4_object;
namespace pn = stages::stage4_panel;
namespace mr = sys::media_record;

// Builds a guest-memory world in which stage 4 code can run without real media, textures or sound.
// SetUp writes the constants and name strings to their guest addresses, then installs fakes that
// read arguments from the guest registers, log them in the fixture's vectors and put a result in
// r3. Tests add names to the failing sets before running stage code to steer a load to failure,
// then compare the logs with what the stage should have done.
inline constexpr uint32_t kCloseHook = 0x80001234u;

// The image constants the stage reads, distinct values so that a swapped one shows.
inline void image_constants() {
  using namespace stages;
  // Every value is exact in binary floating point, so a test can compare simple products without a
  // tolerance.
  const std::pair<uint32_t, float> values[] = {
      {kImgS4Zero, 0.0f},          {kImgS4ClipDelayBase, 2.0f},
      {kImgS4ClipDelayRand, 4.0f}, {kImgS4RandUnit, 1.0f / 32768},
      {kImgS4EventRand, 8.0f},     {kImgS4Wait1, 1.5f},
      {kImgS4MovieSpeed1, 0.75f},  {kImgS4MovieSpeed, 1.25f},
      {kImgS4SlideSlow, 20.0f},    {kImgS4EventBase, 3.0f},
      {kImgS4SlideFast, 40.0f},    {kImgS4PanelScale, 0.5f},
      {kImgS4Wait3, 2.5f},         {kImgS4Slide4, 30.0f},
      {kImgS4Wait4, 3.5f},         {kImgS4OverlayTime, 0.25f},
      {kImgS4SlideScale, -1.0f}};
  for (auto [a, v] : values) put_f32(a, v);
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
}

// Records what the loaders open and release: every clip opens (unless its name is listed as
// failing) with a close hook, every texture gets the next handle.
class Stage4Test : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    image_constants();
    fakes.add({sys::texture_attach_movie_checked, sys::wait_idle_frames,
               effects::effect_lists_configure, draw2d::overlay_list_set_float,
               play::player_add_score});
    // The id is formed after the push, so the first cue returns 0x701, the second 0x702.
    fakes[sound::sound_play_cue].body([this](Ctx* t) {
      EXPECT_EQ(t->r[3], stages::kStage4Bank);
      cues.push_back(t->r[4]);
      t->r[3] = 0x700 + uint32_t(cues.size());
    });
    // Times the 1/32768 stored at kImgS4RandUnit this is exactly 0.5, the middle of a random
    // range.
    fakes[crt::rand].returns(0x4000);
    // Shared by both loaders, so their handles form one sequence. A failing name returns 0 and
    // uses up no handle, but its source is still logged.
    auto handle = [this](Ctx* t) {
      const bool fail = failing_textures.count(get_str(t->r[3]));
      t->r[3] = fail ? 0 : ++last_texture;
      texture_sources.push_back(t->r[4]);
    };
    fakes[draw2d::texture_load].body(handle);
    fakes[draw2d::texture_load_alt].body(handle);
    fakes[draw2d::texture_release].body([this](Ctx* t) { released.push_back(t->r[3]); });
    // The name is read before r3 is overwritten with the result. Name and mode are logged for
    // failed opens too, whereas opened holds successes only, so after a failure the indexes of
    // opened_names and opened no longer match.
    fakes[sys::build_resource_path].body([this](Ctx* t) {
      const std::string name = get_str(t->r[3]);
      const uint32_t m = t->r[4];
      opened_names.push_back(name);
      modes.push_back(t->r[5]);
      if (failing_clips.count(name)) {
        t->r[3] = 0;
        return;
      }
      clip_set(m, 40, 200, 100, 10.0f);
      media_open(m, kCloseHook);
      opened.push_back(m);
      t->r[3] = 1;
    });
    record_media_closes(fakes, kCloseHook, closed);
    name(stages::kNameS4CompanionSuffix, "_b.mv");
    name(stages::kFmtS4PanelTexture, "panel%d");
    name(stages::kFmtS4ClipTexture, "clip%d");
    // The suffix is the low 12 bits in decimal: an address ending in 0x123 gets "n291".
    for (uint32_t a : {stages::kNameS4SetFinish, stages::kNameS4SetReach, stages::kNameS4SetAppear,
                       stages::kNameS4SetIdle, stages::kNameS4SetTexture, stages::kNameS4Backdrop,
                       stages::kNameS4Movie, stages::kNameS4MovieTexture})
      name(a, "n" + std::to_string(a & 0xFFF));
    for (uint32_t j = 0; j < 5; ++j) {
      name(stages::kNameS4Clips[j], "clip_file" + std::to_string(j));
      name(stages::kNameS4Panels[j], "pan" + std::to_string(j) + ".mvx");
    }
  }
  // Keeps a host copy by address, so tests can look up the expected text.
  void name(uint32_t a, const std::string& s) {
    put_str(a, s);
    names[a] = s;
  }
  // Zero-filled and published through kStage4Object; a second call repoints that global at the
  // newer object.
  uint32_t new_object() {
    const uint32_t obj = heap.allocate(so::kSize, 5);
    mem_fill(obj, 0, so::kSize);
    put_u32(stages::kStage4Object, obj);
    return obj;
  }
  static uint32_t panel(uint32_t obj, uint32_t i) { return obj + so::kPanels + i * pn::kSize; }

  GuestHeap heap{0x81000000u, 32};
  Fakes fakes;
  std::map<uint32_t, std::string> names;
  std::set<std::string> failing_clips, failing_textures;
  // Incremented before use, so the first handle is 0x101.
  uint32_t last_texture = 0x100;
  std::vector<uint32_t> cues, released, opened, closed, modes, texture_sources;
  std::vector<std::string> opened_names;
};
}  // namespace stage4_fixture
