/*
 * Checks how one overlay picture is drawn and what happens once a player chooses a button. The
 * drawing tests let the real matrix code run behind recording fakes and compare the logged GX
 * calls and vertex data with an expected sequence, including the return of the projection that was
 * current before. The choice tests fill in both players' button states and records, call
 * pause_choice_apply once, and compare the running flag, rumble stops, player states, timers and
 * counters. Constants the code reads from guest memory are set in each SetUp, so they have to be
 * in place before a call.
 */
#include "game/frontend/pause_overlay.h"

#include <bit>
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/frontend/save_block.h"
#include "game/play/players.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/support/guest_test.h"
#include "tests/support/gx_log.h"

namespace {
using namespace frontend;
namespace pts = frontend::pause_texture_set;
namespace pr = play::player_record;

constexpr uint32_t kSet = 0x80520000;  // the loop's pause_texture_set
// Neither value is 0 or 1, so a result that holds them must have been read from the guest
// constants and not from a literal in the code.
constexpr float kOrigin = 0.25f, kTexEnd = 0.75f;

// ---- Drawing ----

class PauseDrawTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
    put_f32(kImgPauseOrigin, kOrigin);
    put_f32(kImgPauseBottom, 480.0f);
    put_f32(kImgPauseRight, 640.0f);
    put_f32(kImgPauseNear, 0.5f);
    put_f32(kImgPauseFar, 100.0f);
    put_f32(kImgPauseTexEnd, kTexEnd);
    put_floats(kPauseCameraEye, {1.0f, 2.0f, 3.0f});
    put_floats(kPauseCameraUp, {0.0f, 1.0f, 0.0f});
    // A perspective projection current before the overlay draws.
    put_floats(0x80500000, {0.0f, 1.5f, -0.25f, 2.0f, 0.125f, -1.0f, -0.5f});
    // The first of the seven floats is the projection type, 0 for perspective, and the other six
    // are its parameters. Starting from perspective makes a missing restore visible, since the
    // overlay itself draws with type 1.
    hle_GXSetProjectionv(0x80500000);
  }
  void draw(uint32_t tex, int32_t w, int32_t h, int32_t x, int32_t y) {
    pause_overlay_draw(&c, kSet, tex, w, h, x, y);
  }

  // Notes how many GX calls had been logged when the texture was bound, because the bind does not
  // appear in that log itself.
  Fake bind{draw2d::texture_bind, [this](Ctx*) { calls_at_bind = gx_calls().size(); }};
  Fake ortho{mtx::C_MTXOrtho, [](Ctx* t) {
               hle_C_MTXOrtho(t->r[3], float(t->f[1][0]), float(t->f[2][0]), float(t->f[3][0]),
                              float(t->f[4][0]), float(t->f[5][0]), float(t->f[6][0]));
             }};
  // Copies the 12 bytes of the camera target during the call: they live on the guest stack and may
  // be overwritten once the draw returns. The real function then runs, so the matrix loaded later
  // is genuine.
  Fake look{mtx::C_MTXLookAt, [this](Ctx* t) {
              target = get_bytes(t->r[6], 12);
              hle_C_MTXLookAt(t->r[3], t->r[4], t->r[5], t->r[6]);
            }};
  size_t calls_at_bind = 0;
  std::vector<uint8_t> target;
};

// Builds the expected vertex stream: four corners clockwise from the top left, each with three
// position floats, four colour bytes and two texture floats. That makes nine writes per corner and
// 36 for the quad, with the size of each write kept because the comparison covers it too.
std::vector<GatherWrite> quad(float l, float t, float r, float b) {
  std::vector<GatherWrite> w;
  auto vertex = [&](float x, float y, float s, float u) {
    for (float v : {x, y, kOrigin}) w.push_back({std::bit_cast<uint32_t>(v), 4});
    // All four colour bytes are 255, opaque white, so modulating with them leaves the texture's
    // own colours unchanged.
    for (int i = 0; i < 4; ++i) w.push_back({255, 1});
    for (float v : {s, u}) w.push_back({std::bit_cast<uint32_t>(v), 4});
  };
  vertex(l, t, kOrigin, kOrigin);
  vertex(r, t, kTexEnd, kOrigin);
  vertex(r, b, kTexEnd, kTexEnd);
  vertex(l, b, kOrigin, kTexEnd);
  return w;
}

// Pins the whole call sequence, so adding, dropping or moving a GX call in the draw fails here and
// the indexes into args below have to move with it.
TEST_F(PauseDrawTest, SetsUpItsOwnStateDrawsOneQuadAndPutsTheProjectionBack) {
  const GxState before = gx_state();
  const size_t first = gx_calls().size();
  // Stale bytes below the stack pointer: the camera target is cleared, not found clear.
  put_bytes(c.r[1] - 1024, std::vector<uint8_t>(1024, 0xAB));
  draw(77, 343, 55, 148, 180);

  std::vector<std::string> names;
  std::vector<std::vector<uint32_t>> args;
  for (size_t i = first; i < gx_calls().size(); ++i) {
    names.push_back(gx_calls()[i].name);
    args.push_back(gx_calls()[i].args);
  }
  const std::vector<std::string> want_names = {"GXGetProjectionv",
                                               "GXSetZMode",
                                               "GXSetNumTevStages",
                                               "GXSetNumIndStages",
                                               "GXSetNumChans",
                                               "GXSetTevOrder",
                                               "GXSetIndTexOrder",
                                               "GXSetProjection",
                                               "GXLoadPosMtxImm",
                                               "gx_clear_vertex_descriptors",
                                               "gx_set_vertex_descriptor",
                                               "gx_set_vertex_descriptor",
                                               "gx_set_vertex_descriptor",
                                               "gx_set_vertex_attribute_format",
                                               "gx_set_vertex_attribute_format",
                                               "gx_set_vertex_attribute_format",
                                               "GXSetTevOp",
                                               "GXSetBlendMode",
                                               "GXBegin",
                                               "GXSetBlendMode",
                                               "GXSetProjectionv"};
  ASSERT_EQ(names, want_names);
  // The arguments that are not stack addresses.
  EXPECT_EQ(args[1], (std::vector<uint32_t>{0, 7, 0}));
  EXPECT_EQ(args[2], (std::vector<uint32_t>{1}));
  EXPECT_EQ(args[3], (std::vector<uint32_t>{0}));
  EXPECT_EQ(args[4], (std::vector<uint32_t>{1}));
  EXPECT_EQ(args[5], (std::vector<uint32_t>{0, 0, 0, 4}));
  EXPECT_EQ(args[6], (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(args[7][1], 1u);
  EXPECT_EQ(args[8][1], 0u);
  EXPECT_EQ(args[10], (std::vector<uint32_t>{kGxAttrPos, 1}));
  EXPECT_EQ(args[11], (std::vector<uint32_t>{kGxAttrClr0, 1}));
  EXPECT_EQ(args[12], (std::vector<uint32_t>{kGxAttrTex0, 1}));
  // The formats match the stream that quad() builds: XYZ floats, RGBA with eight bits per channel,
  // then ST floats. If the two disagree, the graphics processor misreads every byte that follows.
  EXPECT_EQ(args[13], (std::vector<uint32_t>{0, kGxAttrPos, 1, 4, 0}));
  EXPECT_EQ(args[14], (std::vector<uint32_t>{0, kGxAttrClr0, 1, 5, 0}));
  EXPECT_EQ(args[15], (std::vector<uint32_t>{0, kGxAttrTex0, 1, 4, 0}));
  EXPECT_EQ(args[16], (std::vector<uint32_t>{0, 0}));
  // Source alpha against its inverse while the quad is drawn; the second blend call then sets one
  // and zero, so later drawing replaces pixels unless it chooses its own blend.
  EXPECT_EQ(args[17], (std::vector<uint32_t>{1, 4, 5, 0}));
  EXPECT_EQ(args[18], (std::vector<uint32_t>{kGxQuads, 0, 4}));
  EXPECT_EQ(args[19], (std::vector<uint32_t>{1, 1, 0, 0}));
  // The first argument of both calls is the buffer address, so equality shows that the restore
  // reads the same memory the save filled.
  EXPECT_EQ(args[0][0], args[20][0]) << "the saved projection is the one put back";

  // The projection and camera it asked for.
  ASSERT_EQ(ortho.count(), 1u);
  const FakeCall& o = ortho.call(0);
  // The matrix built here must be the one handed to GXSetProjection; the same check for the camera
  // matrix and GXLoadPosMtxImm follows below.
  EXPECT_EQ(o.arg(0), args[7][0]);
  for (auto [i, v] :
       {std::pair{0, kOrigin}, {1, 480.0f}, {2, kOrigin}, {3, 640.0f}, {4, 0.5f}, {5, 100.0f}})
    EXPECT_EQ(float(o.farg(i)), v) << "argument f" << i + 1;
  ASSERT_EQ(look.count(), 1u);
  EXPECT_EQ(look.call(0).arg(0), args[8][0]);
  EXPECT_EQ(look.call(0).arg(1), kPauseCameraEye);
  EXPECT_EQ(look.call(0).arg(2), kPauseCameraUp);
  EXPECT_EQ(target, std::vector<uint8_t>(12, 0)) << "it looks at the origin";

  // The texture is bound after the blend set-up, just before the quad.
  ASSERT_EQ(bind.count(), 1u);
  EXPECT_EQ(bind.call(0).arg(0), 77u);
  // Eighteen calls, indexes 0 to 17, come before the bind, which puts it between the first
  // GXSetBlendMode and GXBegin.
  EXPECT_EQ(calls_at_bind, first + 18);

  ASSERT_EQ(gx_draws().size(), 1u);
  const GxDraw& d = gx_draws()[0];
  EXPECT_TRUE(d.complete());
  // The far corner is the position plus the size: 148 + 343 = 491 and 180 + 55 = 235.
  EXPECT_EQ(d.words, quad(148.0f, 180.0f, 491.0f, 235.0f));
  EXPECT_EQ(d.state.proj_type, 1u) << "drawn with the orthographic projection";
  EXPECT_EQ(gx_state().proj_type, before.proj_type);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gx_state().proj[i], before.proj[i]);
  EXPECT_EQ(gx_state().blend.src, 1u);
  EXPECT_EQ(gx_state().blend.dst, 0u);
}

// The far corner is added as integers and converted afterwards. With y = 16777217, which a float
// can't hold, the near edge becomes 16777216 while the far edge, 16777218, is exact; converting
// first would have lost the added 1. Negative positions and sizes go through the same sum, as in 3
// + -5 = -2.
TEST_F(PauseDrawTest, CornersAreTheSignedIntegersAsFloats) {
  const struct {
    uint32_t tex;
    int32_t w, h, x, y;
    float l, t, r, b;
  } cases[] = {
      {5, 640, 480, 0, 0, 0.0f, 0.0f, 640.0f, 480.0f},
      {0, 10, 20, -30, -40, -30.0f, -40.0f, -20.0f, -20.0f},
      {9, -5, 7, 3, 1, 3.0f, 1.0f, -2.0f, 8.0f},
      // Past the largest integer: the far corner wraps round to the most negative.
      {9, 1, 1, INT32_MAX, 16777217, float(INT32_MAX), 16777216.0f, float(INT32_MIN), 16777218.0f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " at " << k.x << "," << k.y);
    gx_reset();
    // gx_reset empties the draw log but not the fake's own count, so binds are compared as a
    // difference. Texture 0 still draws its quad, only without a bind.
    const size_t binds = bind.count();
    draw(k.tex, k.w, k.h, k.x, k.y);
    ASSERT_EQ(gx_draws().size(), 1u);
    EXPECT_EQ(gx_draws()[0].words, quad(k.l, k.t, k.r, k.b));
    EXPECT_EQ(bind.count() - binds, k.tex != 0 ? 1u : 0u) << "no texture, nothing bound";
  }
}

// The second draw has to save the projection the first one restored. If the first left its
// orthographic one in place, the second would save that and hand it back as the original.
TEST_F(PauseDrawTest, TwoDrawsInARowLeaveTheProjectionThatWasCurrent) {
  const GxState before = gx_state();
  draw(1, 640, 480, 0, 0);
  draw(2, 343, 55, 148, 270);
  ASSERT_EQ(gx_draws().size(), 2u);
  EXPECT_EQ(gx_draws()[1].state.proj_type, 1u);
  EXPECT_EQ(gx_state().proj_type, before.proj_type);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gx_state().proj[i], before.proj[i]) << i;
}

// ---- Choices ----

constexpr uint32_t kUntouched = 0xEEEEEEEEu;
constexpr float kTimer = 12.5f;
constexpr uint32_t kCounter = flow::kGameRecord + flow::game_record::kCounter;
constexpr uint32_t kStored = kSaveBlock + save_block::kStoredCount;

class PauseChoiceTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgPauseOrigin, kOrigin);
  }
  Fake stop{video::remote_rumble_stop};
};

// The first item only ends the overlay. The second also takes players out of play: state 1 becomes
// 2, with the counter raised and stored, and a player then in state 2 gets the timer reset. It
// acts on both players whoever chose it, so when both choose it the second pass finds them out
// already and the counter goes from 30 to 32, not 34.
TEST_F(PauseChoiceTest, ChoicesEndTheOverlayAndTakeThePlayersOutOfPlay) {
  struct Case {
    const char* what;
    int32_t first[2], second[2];
    int32_t state[2];
    // partner is written to player 0's record only. When it is set, player 1 keeps state and
    // timer, so the counter rises by one instead of two.
    uint8_t partner, free_play;
    uint16_t counter;
    // Expected:
    uint32_t running;
    // One stop for each player who chose something, even when both choices lead to the same
    // result.
    size_t stops;
    int32_t state_after[2];
    // Separate from the state change: a player already in state 2 gets the timer reset without
    // being counted, while states 0 and 3 leave it alone.
    bool timer_reset[2];
    uint16_t counter_after;
    // The 16-bit counter is sign-extended into a 32-bit word, so 0x7FFF + 1 = 0x8000 is stored as
    // 0xFFFF8000. Free play skips the increment but still stores the unchanged 30.
    uint32_t stored;
  } cases[] = {
      {"nothing chosen",
       {1, 0},
       {1, 1},
       {1, 1},
       0,
       0,
       30,
       1,
       0,
       {1, 1},
       {false, false},
       30,
       kUntouched},
      {"first item ends it",
       {2, 0},
       {0, 0},
       {1, 1},
       0,
       0,
       30,
       0,
       1,
       {1, 1},
       {false, false},
       30,
       kUntouched},
      {"first item hides the same player's second",
       {2, 0},
       {2, 0},
       {1, 1},
       0,
       0,
       30,
       0,
       1,
       {1, 1},
       {false, false},
       30,
       kUntouched},
      {"first by one, second by the other",
       {2, 0},
       {0, 2},
       {1, 1},
       0,
       0,
       30,
       0,
       2,
       {2, 2},
       {true, true},
       32,
       32},
      {"both choose the second",
       {0, 0},
       {2, 2},
       {1, 1},
       0,
       0,
       30,
       0,
       2,
       {2, 2},
       {true, true},
       32,
       32},
      {"a shared record leaves player 1 alone",
       {0, 0},
       {2, 0},
       {1, 1},
       1,
       0,
       30,
       0,
       1,
       {2, 1},
       {true, false},
       31,
       31},
      {"free play: the counter stays",
       {0, 0},
       {0, 2},
       {1, 1},
       0,
       1,
       30,
       0,
       1,
       {2, 2},
       {true, true},
       30,
       30},
      {"out already or in another state",
       {0, 0},
       {2, 0},
       {2, 3},
       0,
       0,
       30,
       0,
       1,
       {2, 3},
       {true, false},
       30,
       kUntouched},
      {"not in play at all",
       {0, 0},
       {2, 0},
       {0, 0},
       0,
       0,
       30,
       0,
       1,
       {0, 0},
       {false, false},
       30,
       kUntouched},
      {"the counter is read back signed",
       {0, 0},
       {2, 0},
       {1, 2},
       0,
       0,
       0x7FFF,
       0,
       1,
       {2, 2},
       {true, true},
       0x8000,
       0xFFFF8000u},
      {"and wraps round", {0, 0}, {2, 0}, {0, 1}, 0, 0, 0xFFFF, 0, 1, {0, 2}, {false, true}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The call clears this flag but does not set it, so it is raised again for each case.
    put_u32(frontend::kPauseRunning, 1);
    for (uint32_t p = 0; p < 2; ++p) {
      put_u32(kSet + pts::kButton1State + 4 * p, uint32_t(k.first[p]));
      put_u32(kSet + pts::kButton2State + 4 * p, uint32_t(k.second[p]));
      put_u32(play::player(p) + pr::kState, uint32_t(k.state[p]));
      put_f32(play::player(p) + pr::kContinueTimer, kTimer);
    }
    put_u8(play::player(0) + pr::kPartnerMode, k.partner);
    put_u8(play::player(1) + pr::kPartnerMode, 0);
    put_u8(flow::kGameSettings + flow::game_settings::kFreePlay, k.free_play);
    put_u16(kCounter, k.counter);
    put_u32(kStored, kUntouched);
    const size_t stops = stop.count();

    pause_choice_apply(&c, kSet);

    EXPECT_EQ(R32(frontend::kPauseRunning), k.running);
    EXPECT_EQ(stop.count() - stops, k.stops);
    for (uint32_t p = 0; p < 2; ++p) {
      EXPECT_EQ(RS32(play::player(p) + pr::kState), k.state_after[p]) << "player " << p;
      // The reset value is the constant at kImgPauseOrigin, the same one the drawing uses, which
      // is why this fixture sets it too.
      EXPECT_EQ(RF32(play::player(p) + pr::kContinueTimer), k.timer_reset[p] ? kOrigin : kTimer)
          << "player " << p;
    }
    EXPECT_EQ(R16(kCounter), k.counter_after);
    EXPECT_EQ(R32(kStored), k.stored);
    // The choice words are the loop's: they stay as they were.
    EXPECT_EQ(RS32(kSet + pts::kButton1State), k.first[0]);
    EXPECT_EQ(RS32(kSet + pts::kButton2State + 4), k.second[1]);
  }
}

// Records the running flag at the moment the rumble stops, the only place where the two orders
// differ, since both paths end with the flag at 0. The second item stops the rumble while the flag
// is still 1; the first item clears it beforehand.
TEST_F(PauseChoiceTest, TheRumbleStopsBeforeTheOverlayEndsOnTheSecondItem) {
  put_u32(kSet + pts::kButton2State, 2);
  std::vector<uint32_t> running_at_stop;
  Fake s(video::remote_rumble_stop,
         [&](Ctx*) { running_at_stop.push_back(R32(frontend::kPauseRunning)); });
  put_u32(frontend::kPauseRunning, 1);
  pause_choice_apply(&c, kSet);
  EXPECT_EQ(running_at_stop, (std::vector<uint32_t>{1}));
  // The first item ends the overlay first, then stops the rumble.
  put_u32(kSet + pts::kButton2State, 0);
  // The offset of 4 selects player 1's word, so this half also shows that a choice by the other
  // player alone is enough.
  put_u32(kSet + pts::kButton1State + 4, 2);
  put_u32(frontend::kPauseRunning, 1);
  pause_choice_apply(&c, kSet);
  EXPECT_EQ(running_at_stop, (std::vector<uint32_t>{1, 0}));
}
}  // namespace
