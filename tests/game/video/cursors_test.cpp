/*
 * Checks how the two player cursors and the overlay are built, given textures, drawn and
 * destroyed, by running the routines on guest memory and comparing the recorded GX calls and
 * gather-port words. The fixture writes the constants that the routines read, then leaves a known
 * projection, depth mode and blend mode, so that what a draw gives back can be told from what it
 * overwrites. The overlay tests add a clock they can move, since the overlay's visibility depends
 * on the time since its last stamp. Expected vertices follow from the fixture's sizes, so a
 * constant changed there changes the figures in the tests.
 */
#include "game/video/cursors.h"

#include <array>
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/system/memory.h"
#include "runtime/boot_globals.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"
#include "tests/game/draw2d/screen_setup_calls.h"
#include "tests/support/guest_test.h"

namespace {
namespace co = video::cursor_object;

constexpr uint32_t kCursor0 = video::kPlayerCursors;
// The two cursors lie back to back, so player n's object is at kPlayerCursors + n x kSize. The
// draw test computes its address the same way.
constexpr uint32_t kCursor1 = video::kPlayerCursors + co::kSize;
constexpr uint32_t kOverlay = video::kOverlayObject;
// Free guest memory that the tests lay out by hand. The fixture puts the projection vector at +0
// and look_at() uses +0x100 and +0x200, so a test that keeps data here must stay clear of those
// offsets if it calls look_at() later.
constexpr uint32_t kScratch = 0x80500000;

// Expected gather-port writes of a quad: per vertex x, y, z, colour bytes, s, t.
struct Quad {
  std::vector<GatherWrite> w;
  // Appends nine writes, 24 bytes in all: three floats, four single bytes of 255 and two floats.
  // The width is kept with the value, so a colour sent as one 4-byte word would not match.
  // Returning the object lets the four corners be chained in drawing order.
  Quad& v(float x, float y, float z, float s, float t) {
    for (float f : {x, y, z}) w.push_back({f32_bits(f), 4});
    for (int i = 0; i < 4; ++i) w.push_back({255, 1});
    for (float f : {s, t}) w.push_back({f32_bits(f), 4});
    return *this;
  }
};

// The calls that leave the frame's state behind a cursor or overlay draw.
const std::vector<std::string> kQuadCalls = draw2d_test::joined(
    {{"GXLoadPosMtxImm", "GXSetCullMode", "gx_set_tex_gen_count"},
     draw2d_test::screen_vertex_format_calls(),
     {"GXSetTevOp", "GXSetTevOrder", "GXSetIndTexOrder", "GXSetBlendMode", "GXBegin"}});

class CursorTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The routines read these numbers from guest memory rather than having them built in, so they
    // must be written before a draw. The expected corners rest on them: a cursor of size 32
    // reaches 16 to either side of its centre, an overlay of size 64 reaches 32.
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_f32(video::kImgCursorZero, 0.0f);
    put_f32(video::kImgCursorHalf, 0.5f);
    put_f32(video::kImgCursorTexEnd, 1.0f);
    put_f32(video::kImgCursorNear, 0.0f);
    put_f32(video::kImgCursorFar, 100.0f);
    put_f32(video::kImgCursorSize, 32.0f);
    put_f32(video::kImgOverlayPosition, 80.0f);
    put_f32(video::kImgOverlaySize, 64.0f);
    put_f32(video::kImgOverlayDisplayMs, 3000.0f);
    put_floats(video::kCursorCameraEye, {0.0f, 0.0f, 10.0f});
    put_floats(video::kCursorCameraUp, {0.0f, 1.0f, 0.0f});
    put_floats(video::kOverlayCameraEye, {0.0f, 0.0f, 20.0f});
    put_floats(video::kOverlayCameraUp, {0.0f, -1.0f, 0.0f});
    put_u32(boot::kBusClockWord, 243'000'000);  // 60,750 ticks per millisecond
    // A projection and GX state left by the frame, to be restored or overwritten.
    put_floats(kScratch, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    // The first float, 0, is the projection type and the other six are its parameters, so after a
    // correct restore proj[0] is 1, proj[2] is 3 and proj[5] is 6.
    hle_GXSetProjectionv(kScratch);
    // These modes differ both from what a draw uses ({0, 7, 0} and {1, 4, 5, 0}) and from what it
    // leaves behind ({1, 3, 1} and {1, 1, 0, 0}). A missing call at either point therefore shows
    // up as a mismatch.
    hle_GXSetZMode(1, 2, 0);
    hle_GXSetBlendMode(0, 2, 3, 4);
    bind.returns(1);
  }
  // The 3x4 view that the look-at of a camera gives, as the recorder keeps matrices.
  static GxMtx34 look_at(uint32_t eye, uint32_t up) {
    // Both cameras look at the origin. The target vector takes 12 bytes at +0x100 and the result
    // goes to +0x200, so input and output do not overlap.
    put_floats(kScratch + 0x100, {0.0f, 0.0f, 0.0f});
    hle_C_MTXLookAt(kScratch + 0x200, eye, up, kScratch + 0x100);
    GxMtx34 m;
    // Rows are 16 bytes apart and columns 4: element [1][2] is read from 16 + 8 = 24 bytes into
    // the matrix.
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) m.m[r][k] = RF32(kScratch + 0x200 + 16 * r + 4 * k);
    return m;
  }
  // Takes the place of texture_bind for the whole test, so ids such as 12 need no loaded texture,
  // and its call count tells whether a draw asked for one.
  Fake bind{draw2d::texture_bind};
};

// ---- Construction, destruction, textures -----------------------------------------------------
TEST_F(CursorTest, StaticInitConstructsTheObjectsAndRegistersTheirDestructors) {
  // With 0.25 instead of the fixture's 0, a scale that was really written can be told from memory
  // that merely started out as zero.
  put_f32(video::kImgCursorZero, 0.25f);
  put_u32(kCursor1 + co::kTexture, 0);
  video::cursor_objects_static_init(&c);
  for (uint32_t obj : {kCursor0, kCursor1, kOverlay}) {
    EXPECT_EQ(RF32(obj + co::kScaleX), 0.25f) << std::hex << obj;
    EXPECT_EQ(RF32(obj + co::kScaleY), 0.25f) << std::hex << obj;
    EXPECT_EQ(get_bytes(obj, 28), std::vector<uint8_t>(28, 0)) << "nothing else is written";
  }
  // The word at +4 of a record is the destructor and the word at +8 its object. The cursor pair is
  // registered with object 0, because player_cursors_destroy finds both cursors by itself; the
  // overlay uses the general destructor and so has to pass its address.
  EXPECT_EQ(R32(video::kPlayerCursorsDtorRecord + 4), video::player_cursors_destroy.addr);
  EXPECT_EQ(R32(video::kPlayerCursorsDtorRecord + 8), 0u);
  EXPECT_EQ(R32(video::kOverlayObjectDtorRecord + 4), video::cursor_object_destroy.addr);
  EXPECT_EQ(R32(video::kOverlayObjectDtorRecord + 8), kOverlay);

  // At exit: the overlay (registered last) first, then the cursors from the last one; each
  // gives its texture back and none is deleted (static storage).
  put_u32(kCursor0 + co::kTexture, 5);
  put_u32(kCursor1 + co::kTexture, 6);
  put_u32(kOverlay + co::kTexture, 7);
  Fake release(draw2d::texture_release), del(sys::mem_delete);
  crt_destroy_global_objects(&c);
  // The ids name their owners: 7 is the overlay, 6 the second cursor and 5 the first. The three
  // arguments together thus prove the order of destruction.
  ASSERT_EQ(release.count(), 3u);
  EXPECT_EQ(release.call(0).arg(0), 7u);
  EXPECT_EQ(release.call(1).arg(0), 6u);
  EXPECT_EQ(release.call(2).arg(0), 5u);
  EXPECT_EQ(del.count(), 0u);
}

TEST_F(CursorTest, DestroyReleasesTheTextureAndDeletesOnAPositiveFlag) {
  // The flag is judged as a signed 16-bit number. 0x10002 becomes 2 and deletes; 0x20000 becomes
  // 0, 0x8000 becomes -32768 and 0xFFFFFFFF becomes -1, and none of these deletes. Texture 0 means
  // there is nothing to release but does not prevent the delete. A null object does neither, even
  // with a positive flag.
  struct Case {
    uint32_t obj, texture, flag;
    bool releases, deletes;
  } cases[] = {
      {kScratch, 9, 1, true, true},           {kScratch, 9, 0, true, false},
      {kScratch, 9, 0xFFFFFFFF, true, false}, {kScratch, 0, 1, false, true},
      {kScratch, 9, 0x10002, true, true},     {kScratch, 9, 0x20000, true, false},
      {kScratch, 9, 0x8000, true, false},     {0, 9, 1, false, false},
  };
  for (const Case& k : cases) {
    // Made anew for each case, so the counts start from zero and refer to one destroy call.
    Fake release(draw2d::texture_release), del(sys::mem_delete);
    put_u32(kScratch + co::kTexture, k.texture);
    // The whole word in r4: only its low 16 bits count.
    c.r[3] = k.obj;
    c.r[4] = k.flag;
    // The registers are loaded by hand and tail() runs the routine on them as they stand, which
    // lets the unused upper half of r4 be filled. The object's address comes back as the result,
    // also when it is null.
    EXPECT_EQ(video::cursor_object_destroy.tail(&c), k.obj);
    EXPECT_EQ(release.count(), k.releases ? 1u : 0u) << k.texture << " " << k.flag;
    if (k.releases) {
      EXPECT_EQ(release.call(0).arg(0), k.texture);
    }
    EXPECT_EQ(del.count(), k.deletes ? 1u : 0u) << k.texture << " " << k.flag;
    if (k.deletes) {
      EXPECT_EQ(del.call(0).arg(0), k.obj);
    }
  }
}

TEST_F(CursorTest, CursorTexturesAreReplacedByName) {
  // One cursor starts with a texture and the other without, so a single release is expected, and
  // it must come before the first load.
  put_u32(kCursor0 + co::kTexture, 3);
  put_u32(kCursor1 + co::kTexture, 0);
  Fake release(draw2d::texture_release), load(draw2d::texture_load);
  // One reply for each expected load, used in call order: the first cursor gets id 11, the second
  // gets 0 as from a failed load.
  std::vector<uint32_t> answers = {11, 0};
  size_t next = 0;
  load.body([&](Ctx* k) { k->r[3] = answers[next++]; });
  video::player_cursors_load_textures(&c);
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{draw2d::texture_release, draw2d::texture_load,
                                                      draw2d::texture_load}));
  EXPECT_EQ(release.call(0).arg(0), 3u);
  ASSERT_EQ(load.count(), 2u);
  const uint32_t names[2] = {video::kCursorTextureName0, video::kCursorTextureName1};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(load.call(i).arg(0), names[i]);
    EXPECT_EQ(load.call(i).arg(1), 0u);
    EXPECT_EQ(load.call(i).arg(2), 0u);
    EXPECT_EQ(load.call(i).arg(3), 0u);
  }
  EXPECT_EQ(R32(kCursor0 + co::kTexture), 11u);
  EXPECT_EQ(R32(kCursor1 + co::kTexture), 0u) << "a failed load stores 0";
}

TEST_F(CursorTest, OverlayTextureLoadHidesAndStamps) {
  put_u8(video::kOverlayVisible, 1);
  put_u32(kOverlay + co::kTexture, 4);
  // The 64-bit time comes back in two registers, the high word in r3 and the low word in r4.
  // Different values in the two show that the stamp keeps both halves in that order.
  Fake time(os::OSGetTime, [](Ctx* k) {
    k->r[3] = 0x12;
    k->r[4] = 0x3456789A;
  });
  Fake release(draw2d::texture_release), load(draw2d::texture_load);
  load.returns(8);
  video::overlay_object_load_texture(&c);
  EXPECT_EQ(R8(video::kOverlayVisible), 0u);
  EXPECT_EQ(R32(video::kOverlayStampTime), 0x12u);
  EXPECT_EQ(R32(video::kOverlayStampTime + 4), 0x3456789Au);
  ASSERT_EQ(release.count(), 1u);
  EXPECT_EQ(release.call(0).arg(0), 4u);
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), video::kOverlayTextureName);
  EXPECT_EQ(R32(kOverlay + co::kTexture), 8u);
  // The time is read first, then the old texture goes back before the new one is asked for.
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{os::OSGetTime, draw2d::texture_release, draw2d::texture_load}));
}

// ---- The overlay object
// -----------------------------------------------------------------------------
class OverlayTest : public CursorTest {
 protected:
  void SetUp() override {
    CursorTest::SetUp();
    // The body reads now on every call, so a test moves the clock just by assigning to it. As with
    // the real call, the high word goes to r3 and the low word to r4.
    time.body([this](Ctx* k) {
      k->r[3] = uint32_t(now >> 32);
      k->r[4] = uint32_t(now);
    });
  }
  void stamp_at(uint64_t t) {
    now = t;
    video::player_activity_stamp(&c);
  }
  // Sets the clock, runs the overlay draw and reports whether exactly one draw was recorded. The
  // overlay routine may clear the visible flag on the way, so a call can change what the next one
  // returns.
  bool draws_at(uint64_t t) {
    now = t;
    const size_t before = gx_draws().size();
    video::overlay_object_draw(&c);
    return gx_draws().size() == before + 1;
  }
  // The timer runs at a quarter of the bus clock: 243,000,000 / 4 = 60,750,000 ticks a second.
  // This must agree with the clock word written in CursorTest::SetUp.
  static constexpr uint64_t kTicksPerMs = 60750;
  uint64_t now = 0;
  Fake time{os::OSGetTime};
};

TEST_F(OverlayTest, StampShowsTheOverlay) {
  stamp_at(0x0000000700000010ull);
  EXPECT_EQ(R8(video::kOverlayVisible), 1u);
  EXPECT_EQ(R64(video::kOverlayStampTime), 0x0000000700000010ull);
}

TEST_F(OverlayTest, ShownForTheDisplayTimeAfterTheLastStamp) {
  // The limit is 3000 x 60,750 = 182,250,000 ticks, and reaching it already hides the overlay.
  // Since the difference is cut to 32 bits, a draw exactly 2^32 ticks after the stamp, about 70.7
  // seconds, counts as 0 ms and is shown. With 5000 ms more, the remainder is 303,750,000 ticks
  // and it is hidden.
  struct Case {
    uint64_t stamp, draw;
    bool drawn;
  } cases[] = {
      {1000, 1000, true},
      {1000, 1000 + 3000 * kTicksPerMs - 1, true},  // 2999.99 ms
      {1000, 1000 + 3000 * kTicksPerMs, false},     // 3000 ms
      {0xFFFFFFF0ull, 0x100000010ull, true},        // the low word wraps
      {0x1FFFFFFF0ull, 0x1FFFFFFF0ull + 2999 * kTicksPerMs, true},
      {100, (1ull << 32) + 100, true},  // differences are taken modulo 2^32 ticks
      {100, (1ull << 32) + 100 + 5000 * kTicksPerMs, false},
  };
  for (const Case& k : cases) {
    // Stamping sets the visible flag again, so a case that expired does not affect the one after
    // it.
    stamp_at(k.stamp);
    EXPECT_EQ(draws_at(k.draw), k.drawn) << k.stamp << " -> " << k.draw;
    EXPECT_EQ(R8(video::kOverlayVisible), k.drawn ? 1u : 0u) << "hidden once it has expired";
  }
}

TEST_F(OverlayTest, ANewStampRestartsTheTime) {
  stamp_at(0);
  stamp_at(kTicksPerMs);  // 1 ms later
  // Counted from the second stamp this is 2999 ms, so the overlay is still shown. Counted from the
  // first it would be 3000 ms and hidden, which is how the restart is proved.
  EXPECT_TRUE(draws_at(3000 * kTicksPerMs));
  EXPECT_FALSE(draws_at(3001 * kTicksPerMs));
  EXPECT_FALSE(draws_at(3002 * kTicksPerMs)) << "stays hidden";
}

TEST_F(OverlayTest, HiddenDrawsNothing) {
  put_u8(video::kOverlayVisible, 0);
  const size_t calls = gx_calls().size();
  video::overlay_object_draw(&c);
  EXPECT_EQ(gx_calls().size(), calls);
  // The visible flag is tested before the clock is read, so a hidden overlay costs neither a time
  // call nor a GX call.
  EXPECT_EQ(time.count(), 0u);
}

TEST_F(OverlayTest, DrawsItsQuadInTheOrthographicViewAndRestores) {
  stamp_at(0);
  // Taken after the fixture's own GX calls, so the list of names below holds just what the overlay
  // draw issues.
  const size_t first = gx_calls().size();
  ASSERT_TRUE(draws_at(5));
  std::vector<std::string> names;
  for (size_t i = first; i < gx_calls().size(); ++i) names.push_back(gx_calls()[i].name);
  EXPECT_EQ(names, draw2d_test::joined(
                       {{"GXGetProjectionv", "GXSetZMode", "GXSetProjection", "GXLoadPosMtxImm"},
                        kQuadCalls,
                        {"GXSetProjectionv", "GXSetZMode", "GXSetBlendMode"}}));
  const GxDraw& d = gx_draws().back();
  // Centre (80, 80), half size 64 x 0.5.
  EXPECT_EQ(d.words, Quad()
                         .v(48.0f, 48.0f, 0.0f, 0.0f, 0.0f)
                         .v(112.0f, 48.0f, 0.0f, 1.0f, 0.0f)
                         .v(112.0f, 112.0f, 0.0f, 1.0f, 1.0f)
                         .v(48.0f, 112.0f, 0.0f, 0.0f, 1.0f)
                         .w);
  EXPECT_TRUE(d.complete());
  EXPECT_EQ(d.state.pos_mtx.mtx, look_at(video::kOverlayCameraEye, video::kOverlayCameraUp));
  EXPECT_EQ(d.state.proj_type, 1u);
  EXPECT_EQ(d.state.z, (GxZMode{0, 7, 0}));
  EXPECT_EQ(d.state.blend, (GxBlend{1, 4, 5, 0}));
  EXPECT_EQ(d.state.cull, 0u);
  // The draw stores its position and size in the object on the way, 80 and 64 from the constants,
  // so these fields need no values beforehand.
  EXPECT_EQ(RF32(kOverlay + co::kX), 80.0f);
  EXPECT_EQ(RF32(kOverlay + co::kY), 80.0f);
  EXPECT_EQ(RF32(kOverlay + co::kScaleX), 64.0f);
  EXPECT_EQ(RF32(kOverlay + co::kScaleY), 64.0f);
  // The frame's projection is back; depth and blending are the fixed ones.
  EXPECT_EQ(gx_state().proj_type, 0u);
  EXPECT_EQ(gx_state().proj[0], 1.0f);
  EXPECT_EQ(gx_state().proj[5], 6.0f);
  EXPECT_EQ(gx_state().z, (GxZMode{1, 3, 1}));
  EXPECT_EQ(gx_state().blend, (GxBlend{1, 1, 0, 0}));
}

// ---- The player cursors
// ------------------------------------------------------------------------------
TEST_F(CursorTest, PlayerCursorDrawsAtTheAimingPosition) {
  // The three cases cover the middle of the view, a cursor without a texture at the origin, and a
  // position outside the 640 x 480 view. Player 1 comes twice, so its object must take the new
  // position the second time.
  struct Case {
    uint32_t player;
    float x, y;
    uint32_t texture;
  } cases[] = {{0, 320.0f, 240.0f, 12}, {1, 0.0f, 0.0f, 0}, {1, -10.5f, 700.25f, 3}};
  for (const Case& k : cases) {
    const uint32_t cursor = video::kPlayerCursors + co::kSize * k.player;
    put_u32(cursor + co::kTexture, k.texture);
    // The recorders are not cleared between cases, so the counts before the draw mark where this
    // case begins.
    const size_t binds = bind.count(), first = gx_calls().size();
    video::player_cursor_draw(&c, k.player, k.x, k.y);
    ASSERT_FALSE(gx_draws().empty());
    const GxDraw& d = gx_draws().back();
    // Half size 32 x 0.5 = 16 round the centre, not limited to the view (a cursor at the
    // origin has three quarters outside it).
    EXPECT_EQ(d.words, Quad()
                           .v(k.x - 16.0f, k.y - 16.0f, 0.0f, 0.0f, 0.0f)
                           .v(k.x + 16.0f, k.y - 16.0f, 0.0f, 1.0f, 0.0f)
                           .v(k.x + 16.0f, k.y + 16.0f, 0.0f, 1.0f, 1.0f)
                           .v(k.x - 16.0f, k.y + 16.0f, 0.0f, 0.0f, 1.0f)
                           .w)
        << k.player;
    EXPECT_EQ(d.state.pos_mtx.mtx, look_at(video::kCursorCameraEye, video::kCursorCameraUp));
    EXPECT_EQ(d.state.proj_type, 1u);
    EXPECT_EQ(d.state.z, (GxZMode{0, 7, 0}));
    EXPECT_EQ(d.state.blend, (GxBlend{1, 4, 5, 0}));
    EXPECT_EQ(d.state.num_tev_stages, 1u);
    EXPECT_EQ(d.state.num_chans, 1u);
    EXPECT_EQ(d.state.num_tex_gens, 1u);
    EXPECT_EQ(RF32(cursor + co::kX), k.x);
    EXPECT_EQ(RF32(cursor + co::kY), k.y);
    EXPECT_EQ(RF32(cursor + co::kZ), 0.0f);
    EXPECT_EQ(RF32(cursor + co::kScaleX), 32.0f);
    EXPECT_EQ(RF32(cursor + co::kScaleY), 32.0f);
    EXPECT_EQ(bind.count(), binds + (k.texture ? 1 : 0)) << "only a texture is bound";
    if (k.texture) {
      EXPECT_EQ(bind.calls().back().arg(0), k.texture);
    }
    std::vector<std::string> names;
    for (size_t i = first; i < gx_calls().size(); ++i) names.push_back(gx_calls()[i].name);
    // The overlay's list has no counterpart to the calls from GXSetNumTevStages to
    // gx_set_tex_coord_gen: a player cursor sets up its texture stage itself before drawing.
    EXPECT_EQ(names,
              draw2d_test::joined(
                  {{"GXGetProjectionv", "GXSetZMode", "GXSetNumTevStages", "GXSetNumIndStages",
                    "GXSetNumChans", "GXSetTevOrder", "GXSetIndTexOrder", "GXSetTevIndirect",
                    "GXSetTevSwapMode", "GXSetTevSwapModeTable", "GXLoadTexMtxImm",
                    "gx_set_tex_coord_gen", "GXSetProjection", "GXLoadPosMtxImm"},
                   kQuadCalls,
                   {"GXSetProjectionv", "GXSetZMode", "GXSetBlendMode"}}));
    EXPECT_EQ(gx_state().z, (GxZMode{1, 3, 1}));
    EXPECT_EQ(gx_state().blend, (GxBlend{1, 1, 0, 0}));
    EXPECT_EQ(gx_state().proj_type, 0u) << "the saved projection is back";
    EXPECT_EQ(gx_state().proj[2], 3.0f);
  }
  // The other player's cursor object is not touched.
  EXPECT_EQ(RF32(kCursor0 + co::kX), 320.0f);
}

TEST_F(CursorTest, PlayerCursorSetsTheTextureStageAndAnIdentityCoordinate) {
  video::player_cursor_draw(&c, 0, 1.0f, 2.0f);
  const GxState& s = gx_state();
  // The loaded matrix has index 30, while the coordinate generator checked below names 60 and 125.
  // They are separate settings, so each is checked for itself.
  ASSERT_EQ(s.tex_mtx.count(30), 1u);
  EXPECT_EQ(s.tex_mtx.at(30).type, 1u);
  EXPECT_EQ(s.tex_mtx.at(30).mtx.m[0][0], 1.0f);
  EXPECT_EQ(s.tex_mtx.at(30).mtx.m[1][1], 1.0f);
  EXPECT_EQ(s.tex_mtx.at(30).mtx.m[0][1], 0.0f);
  EXPECT_EQ(s.tex_gen[0].type, 0u);
  EXPECT_EQ(s.tex_gen[0].src, 4u);
  EXPECT_EQ(s.tex_gen[0].mtx, 60u);
  EXPECT_EQ(s.tex_gen[0].post_mtx, 125u);
  EXPECT_EQ(s.tev[0].tex_coord, 0u);
  EXPECT_EQ(s.tev[0].tex_map, 0u);
  EXPECT_EQ(s.tev[0].channel, 4u);
  EXPECT_EQ(s.num_ind_stages, 0u);
  EXPECT_EQ(s.swap_table[0], (std::array<uint32_t, 4>{0, 1, 2, 3}));
}

TEST_F(CursorTest, QuadDrawLoadsTheGivenMatrix) {
  put_floats(kScratch, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // The matrix fills 48 bytes from kScratch, so an object at +0x40 does not touch it. With centre
  // (5, 6, 7) and size 2 x 4, the corners run from x = 4 to 6 and from y = 4 to 8, and z passes
  // through unchanged.
  put_floats(kScratch + 0x40, {5.0f, 6.0f, 7.0f});
  put_u32(kScratch + 0x40 + co::kTexture, 0);
  put_floats(kScratch + 0x40 + co::kScaleX, {2.0f, 4.0f});
  video::cursor_quad_draw(&c, kScratch + 0x40, kScratch);
  const GxDraw& d = gx_draws().back();
  EXPECT_EQ(d.state.pos_mtx.mtx.m[0][0], 1.0f);
  EXPECT_EQ(d.state.pos_mtx.mtx.m[2][3], 12.0f);
  EXPECT_EQ(d.words, Quad()
                         .v(4.0f, 4.0f, 7.0f, 0.0f, 0.0f)
                         .v(6.0f, 4.0f, 7.0f, 1.0f, 0.0f)
                         .v(6.0f, 8.0f, 7.0f, 1.0f, 1.0f)
                         .v(4.0f, 8.0f, 7.0f, 0.0f, 1.0f)
                         .w);
  EXPECT_EQ(d.state.vtx_fmt[kGxAttrPos], (GxVtxAttrFmt{1, 4, 0}));
  EXPECT_EQ(d.state.vtx_fmt[kGxAttrClr0], (GxVtxAttrFmt{1, 5, 0}));
  EXPECT_EQ(d.state.vtx_fmt[kGxAttrTex0], (GxVtxAttrFmt{1, 4, 0}));
  EXPECT_EQ(bind.count(), 0u);
}
}  // namespace
