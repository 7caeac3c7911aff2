// Shared helpers of the stage module tests: the game-flow tests' set of fakes by declaration and
// recorders for the 2D quads and screen texts the stages queue.
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/stage_table.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "sdk/os/os.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace stage_test {
// Fakes made on first use, each answering 0 unless told otherwise: the game-flow tests' set.
using ::Fakes;

// One quad2d_add_colour call, its stack words included.
struct Quad {
  int32_t x, y, w, h;
  uint32_t tex;
  int32_t sx, sy, sw, sh;
  uint32_t level, flag;
  float angle;
  bool operator==(const Quad&) const = default;
};

inline Quad quad_of(Ctx* t) {
  const uint32_t sp = t->r[1];
  return {int32_t(t->r[3]), int32_t(t->r[4]), int32_t(t->r[5]),  int32_t(t->r[6]),     t->r[7],
          int32_t(t->r[8]), int32_t(t->r[9]), int32_t(t->r[10]), int32_t(R32(sp + 8)), R32(sp + 12),
          R32(sp + 16),     float(t->f[1][0])};
}

// One screen_printf call: font, colour and the text as the format held it.
struct Text {
  uint32_t font, colour;
  std::string text;
  float x, y;
};

// Records the quads and texts into the given vectors.
inline void record_draws(Fakes& f, std::vector<Quad>& quads, std::vector<Text>& texts) {
  f[draw2d::quad2d_add_colour].body([&quads](Ctx* t) { quads.push_back(quad_of(t)); });
  f[text::screen_printf].body([&texts](Ctx* t) {
    texts.push_back({t->r[3], t->r[4], get_str(t->r[6]), float(t->f[1][0]), float(t->f[2][0])});
    t->r[3] = 1;
  });
}
// A stage clip (`media_record`): frame count, picture size and frame rate.
inline void clip_set(uint32_t clip, int32_t frames, uint16_t w, uint16_t h, float rate) {
  namespace mr = sys::media_record;
  put_u32(clip + mr::kFrameCount, uint32_t(frames));
  put_u16(clip + mr::kWidth, w);
  put_u16(clip + mr::kHeight, h);
  put_f32(clip + mr::kFrameRate, rate);
}
// A media record as the fake loader opens it: marked open, with `close_hook` as its close hook.
inline void media_open(uint32_t m, uint32_t close_hook) {
  put_u32(m + sys::media_record::kOpen, 1);
  put_u32(m + sys::media_record::kCloseHook, close_hook);
}
// Each call of a media record's close hook checks that the record holds `close_hook`, marks it
// closed and lists it in `closed`.
inline void record_media_closes(Fakes& f, uint32_t close_hook, std::vector<uint32_t>& closed) {
  f[sys::object_call_hook].body([close_hook, &closed](Ctx* t) {
    EXPECT_EQ(R32(t->r[3] + sys::media_record::kCloseHook), close_hook);
    put_u32(t->r[3] + sys::media_record::kOpen, 0);
    closed.push_back(t->r[3]);
  });
}
// Stage `index`'s entry of the stage table, and one frame of its update root called through
// that entry as the play scene calls it: the low byte of its answer.
inline uint32_t stage_table_record(uint32_t index) {
  return scenes::kStageTable + index * scenes::stage_record::kSize;
}
inline uint32_t stage_table_frame(Ctx* c, uint32_t index, float dt) {
  const uint32_t rec = stage_table_record(index);
  return call<uint32_t>(c, R32(rec + scenes::stage_record::kFrameRoutine), rec, dt) & 0xFF;
}

// ---- The stage protocol on the virtual clock ----

inline constexpr uint64_t kTicksPerMs = 243'000'000 / 4 / 1000;
// The game thread sleeps: the clock moves on and the jobs run meanwhile.
inline void sleep_ms(Ctx* c, int64_t ms) { os_sleep_ticks(c, ms * int64_t(kTicksPerMs)); }
// Starts stage `index`'s create routine as the play scene does: a job; true when it started.
inline bool start_create_job(Ctx* c, uint32_t index) {
  return sys::job_start(c, scenes::kJobTagStageCreate,
                        R32(stage_table_record(index) + scenes::stage_record::kCreateRoutine)) != 0;
}
// Sleeps a frame (16 ms) at a time until the create job has set the running flag: the frames
// waited, or -1 when the flag is not set within `limit` frames.
inline int wait_until_running(Ctx* c, int limit) {
  for (int waited = 0; waited < limit; ++waited) {
    if (RS8(scenes::kStageRunning) == 1) return waited;
    sleep_ms(c, 16);
  }
  return -1;
}
// Player p's aim record.
// A shot of player p at (x, y): the aim record's position and trigger words.
inline void shoot_at(uint32_t p, int32_t x, int32_t y, int32_t trigger = video::kTriggerPulled) {
  put_words(video::aim(p), {uint32_t(x), uint32_t(y), 0, uint32_t(trigger)});
}
// One frame of the play scene through the stage table; then both players' triggers are held,
// not newly pulled, and the clock moves on a frame (16 ms).
inline uint32_t play_frame(Ctx* c, uint32_t index, float dt) {
  const uint32_t r = stage_table_frame(c, index, dt);
  for (uint32_t p = 0; p < 2; ++p)
    put_u32(video::aim(p) + video::aim_record::kTrigger, uint32_t(video::kTriggerHeld));
  sleep_ms(c, 16);
  return r;
}
// Loading takes time: each idle-frames wait of the create job gives the game thread a few
// frames (50 ms).
inline void loads_take_time(Fakes& f) {
  f[sys::wait_idle_frames].body([](Ctx* t) { sleep_ms(t, 50); });
}

// A whole stage through the stage table on the virtual clock: the test's heap and fakes, what
// the stage draws, the cues it plays and the textures it loads and releases, and the play
// scene's frames and shots of stage `Index`.
template <uint32_t Index>
class StageRunTest : public GuestTest {
 protected:
  static uint32_t record() { return stage_table_record(Index); }
  // One frame of the play scene: the stage's update root through its table entry; the triggers
  // are held afterwards.
  uint32_t frame(float dt) { return play_frame(&c, Index, dt); }
  void shoot(uint32_t p, int32_t x, int32_t y) { shoot_at(p, x, y); }
  // Each cue records its name and answers a voice handle: 0x900 + the cues played so far.
  void record_cue_names() {
    fakes[sound::sound_play_cue].body([this](Ctx* t) {
      cues.push_back(get_str(t->r[4]));
      t->r[3] = 0x900 + uint32_t(cues.size());
    });
  }
  // Each load through one of `loaders` answers the next texture handle and records it; each
  // release records its handle.
  void record_textures(std::initializer_list<uint32_t> loaders) {
    for (uint32_t a : loaders)
      fakes[a].body([this](Ctx* t) {
        t->r[3] = ++last_texture;
        loaded.push_back(t->r[3]);
      });
    fakes[draw2d::texture_release].body([this](Ctx* t) { released.push_back(t->r[3]); });
  }
  GuestHeap heap{0x81000000u, 32};
  Fakes fakes;
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<std::string> cues;
  uint32_t last_texture = 0x100;
  std::vector<uint32_t> loaded, released;
};

// One call of player_add_score: the player, the points and the combo word.
struct Payment {
  uint32_t player;
  int32_t points;
  uint32_t combo = 0;
  bool operator==(const Payment&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Payment& p) {
  return os << "{player " << p.player << ", " << p.points << " points, combo " << p.combo << "}";
}
// The payments made through a fake of player_add_score, in order.
inline std::vector<Payment> payments(const Fake& pay) {
  std::vector<Payment> out;
  for (const FakeCall& k : pay.calls()) out.push_back({k.arg(0), int32_t(k.arg(1)), k.arg(2)});
  return out;
}

// A sorted copy: two lists of handles compared as sets that may repeat (each given back once).
inline std::vector<uint32_t> sorted(std::vector<uint32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// After the destroy: every block left is the job slot's stack, which the job system keeps for
// its next job.
inline void expect_only_job_stacks_live(const GuestHeap& heap) {
  for (uint32_t b : heap.live()) {
    EXPECT_EQ(heap.category_of(b), sys::kJobStackCategory) << std::hex << b;
    EXPECT_EQ(heap.size_of(b), sys::kJobStackSize) << std::hex << b;
  }
}
// Starts the stage's end routine as a job and steps the results display, a frame at a time,
// until it is done and the stage has gone; then releases the display. False when the wind-down
// did not end within `limit` frames.
inline bool finish_stage(Ctx* c, uint32_t index, float dt, int limit = 1000) {
  if (sys::job_start(c, scenes::kJobTagStageEnd,
                     R32(stage_table_record(index) + scenes::stage_record::kEndRoutine)) == 0)
    return false;
  int frames = 0;
  while (stages::stage_setup_step(c, dt) == 0 || RS8(scenes::kStageRunning) != 0) {
    sleep_ms(c, 16);
    if (++frames >= limit) return false;
  }
  stages::stage_setup_release(c);
  return true;
}

// The C runtime's random sequence as documented, for tests that seed the game's state word and
// follow its draws: state := state * 1103515245 + 12345; a draw is (state >> 16) & 0x7FFF.
class DocumentedRand {
 public:
  explicit DocumentedRand(uint32_t seed) : s_(seed) {}
  int32_t next() {
    s_ = s_ * 1103515245u + 12345u;
    return int32_t((s_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t s_;
};
}  // namespace stage_test
