#include "game/draw2d/effect_lists.h"

#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/system/lists.h"
#include "game/system/memory.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/irq.h"
#include "runtime/mmio.h"
#include "runtime/table.h"
#include "sdk/cache/cache.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"
#include "tests/game/draw2d/screen_heap_fakes.h"

namespace {
using namespace draw2d_test;

namespace cam = math::camera_record;
constexpr uint32_t kTable = draw2d::kEffectListTable, kProjection = draw2d::kEffectProjection;
constexpr uint32_t kName = 0x80600400, kCorners = 0x80600000, kRect = 0x80600100,
                   kSprite = 0x80600200;
// The two vertex arrays of a header (address, capacity, count).
constexpr uint32_t A = 32, B = 44;

struct Tex {
  uint32_t w, h;
  int8_t result = 1;
};

class EffectListsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(draw2d::kImgEffectCellSize, 32.0f);  // cell size
    put_f32(draw2d::kImgEffectCellInset, 1.0f);  // inset, far depth bound
    put_f32(draw2d::kImgEffectSpriteScale, 0.5f);
    put_f32(draw2d::kImgEffectNearDepth, 0.0f);   // near depth bound
    put_f32(draw2d::kImgEffectScreenEdge, 0.0f);  // screen left / top
    put_f32(draw2d::kImgEffectOrthoNear, 0.001f);
    put_f32(draw2d::kImgEffectAxisAngleLow, -0.001f);
    put_f32(draw2d::kImgEffectOrthoFar, 100.0f);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_str(kName, "effects");
    tex[7] = {128, 64};
    load.body([this](Ctx* c) { c->r[3] = next_handle; });
    info.body([this](Ctx* c) {
      uint32_t h = c->r[3], out = c->r[4];
      auto it = tex.find(h);
      if (it == tex.end()) {
        mem_fill(out, 0, 24);
        c->r[3] = uint32_t(-1);
        return;
      }
      put_u32(out + 4, it->second.w);
      put_u32(out + 8, it->second.h);
      c->r[3] = uint32_t(int32_t(it->second.result)) & 0xFF;
    });
    project.body([this](Ctx* c) { put_floats(c->r[3], {centre[0], centre[1], centre[2]}); });
    sub.body([](Ctx* c) {
      for (int i = 0; i < 3; ++i)
        WF32(c->r[3] + 4 * i, RF32(c->r[4] + 4 * i) - RF32(c->r[5] + 4 * i));
    });
    dot.body([](Ctx* c) {
      float s = 0;
      for (int i = 0; i < 3; ++i) s += RF32(c->r[3] + 4 * i) * RF32(c->r[4] + 4 * i);
      set_f(*c, 1, s);
    });
    sqrt_.body([](Ctx* c) { set_f(*c, 1, std::sqrt(c->f[1][0])); });
    sincos.body([this](Ctx* c) {
      put_f32(c->r[3], sin_cos[0]);
      put_f32(c->r[4], sin_cos[1]);
    });
  }

  int32_t create(uint32_t name, int32_t mode, uint32_t grow, uint32_t ra, uint32_t rb) {
    return draw2d::effect_list_create(&c, name, mode, grow, ra, rb);
  }
  int32_t draw(uint32_t slot) { return draw2d::effect_lists_draw(&c, slot); }
  uint32_t header(uint32_t slot) { return R32(kTable + 4 * slot); }
  // Appends one quad whose corners all have depth z; the colour's blue byte tags it.
  int32_t add_quad(uint32_t slot, float z, uint32_t tag, uint32_t sel = 0) {
    for (int i = 0; i < 4; ++i) put_floats(kCorners + 12 * i, {float(i), float(tag), z});
    put_floats(kRect, {0.0f, 0.25f, 0.5f, 0.75f});
    return draw2d::effect_list_add(&c, slot, kCorners, kRect, 0xFF000000 | tag, sel);
  }
  void sprite(float x, float y, float z, float sx, float sy, float angle, uint8_t cell = 0) {
    put_floats(kSprite, {x, y, z, sx, sy, angle});
    put_u32(kSprite + 24, 0x80112233);
    put_bytes(kSprite + 28, {0, cell, 1, 1});
  }
  int32_t chain(uint32_t slot, uint32_t rec, uint32_t own, uint32_t clip) {
    return draw2d::effect_chain_update(&c, slot, rec, own, clip);
  }
  std::vector<float> corners_added(uint32_t slot, uint32_t first = 0) {
    std::vector<float> out;
    uint32_t a = R32(header(slot) + A);
    for (uint32_t i = first; i < first + 4; ++i) {
      out.push_back(RF32(a + 24 * i + 12));
      out.push_back(RF32(a + 24 * i + 16));
    }
    return out;
  }

  HeapFakes heap;
  std::map<uint32_t, Tex> tex;
  uint32_t next_handle = 7;
  float centre[3]{};
  float sin_cos[2]{0, 1};
  Fake load{draw2d::texture_load}, info{draw2d::texture_handle_clear},
      release{draw2d::texture_release}, bind{draw2d::texture_bind}, report{os::OSReport},
      assert_fail{video::assert_fail};
  Fake project{math::mtx44_project_point}, sub{math::vec3_sub}, dot{math::vec3_dot},
      sqrt_{crt::square_root}, sincos{math::trig_sin_cos};
};

TEST_F(EffectListsTest, CreateFillsTheHeaderAndArrays) {
  struct Case {
    uint32_t w, h, ra, rb;
    uint32_t cap_a, cap_b;
    uint8_t across;
  } cases[] = {
      {128, 64, 0, 0, 512, 256, 4},
      {48, 32, 0x10003, 5, 12, 20, 1},  // only the low 16 bits of a request count
      {256, 256, 256, 64, 1024, 256, 8},
      {32, 105, 0, 0, 512, 256, 1},  // the narrowest texture taken
  };
  uint32_t slot = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.w);
    tex[7] = {k.w, k.h};
    ASSERT_EQ(create(kName, -1, 0x101, k.ra, k.rb), int32_t(slot));
    uint32_t hd = header(slot);
    EXPECT_EQ(heap.size_of(hd), 56u);
    EXPECT_EQ(heap.category_of(hd), 9u);
    EXPECT_EQ(load.calls().back().arg(0), kName);
    EXPECT_EQ(load.calls().back().arg(1), 0u);
    EXPECT_EQ(R32(hd + 0), 7u);
    EXPECT_EQ(RF32(hd + 4), 32.0f / float(k.w));
    EXPECT_EQ(RF32(hd + 8), 32.0f / float(k.h));
    EXPECT_EQ(RF32(hd + 12), 1.0f / float(k.w));
    EXPECT_EQ(RF32(hd + 16), 1.0f / float(k.h));
    EXPECT_EQ(R8(hd + 20), k.across);
    EXPECT_EQ(RS32(hd + 24), -1);
    EXPECT_EQ(R8(hd + 28), 1u);  // the low byte of the flag
    EXPECT_EQ(get_bytes(hd + 29, 3), std::vector<uint8_t>(3, 0));
    EXPECT_EQ(R32(hd + A + 4), k.cap_a);
    EXPECT_EQ(R32(hd + B + 4), k.cap_b);
    EXPECT_EQ(R32(hd + A + 8), 0u);
    EXPECT_EQ(R32(hd + B + 8), 0u);
    for (uint32_t off : {A, B}) {
      uint32_t arr = R32(hd + off), cap = R32(hd + off + 4);
      EXPECT_EQ(heap.size_of(arr), cap * 24);
      EXPECT_EQ(heap.category_of(arr), 9u);
      EXPECT_EQ(get_bytes(arr, cap * 24), std::vector<uint8_t>(cap * 24, 0));
    }
    ++slot;
  }
}

TEST_F(EffectListsTest, CreateFailuresReleaseEverything) {
  struct Case {
    const char* what;
    uint32_t name;
    Tex t;
    uint32_t handle;
    int fail_alloc;  // -1 none, else 0 header, 1 array A, 2 array B
    int32_t result;
    bool released;
  } cases[] = {
      {"null name", 0, {128, 64}, 7, -1, -1, false},
      {"header", kName, {128, 64}, 7, 0, -3, false},
      {"no texture", kName, {128, 64}, 0, -1, -3, false},
      {"bad info", kName, {128, 64, 0}, 7, -1, -3, true},
      {"narrow", kName, {31, 64}, 7, -1, -3, true},
      {"short", kName, {64, 31}, 7, -1, -3, true},
      {"array A", kName, {64, 64}, 7, 1, -3, true},
      {"array B", kName, {64, 64}, 7, 2, -3, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    tex[7] = k.t;
    next_handle = k.handle;
    size_t live = heap.live_count(), releases = release.count();
    heap.fail_at.reset();
    if (k.fail_alloc >= 0) heap.fail_at = heap.alloc.count() + k.fail_alloc;
    EXPECT_EQ(create(k.name, 0, 1, 0, 0), k.result);
    EXPECT_EQ(heap.live_count(), live);  // everything taken was given back
    EXPECT_EQ(release.count() - releases, k.released ? 1u : 0u);
    if (k.released) {
      EXPECT_EQ(release.calls().back().arg(0), 7u);
    }
    for (uint32_t s = 0; s < 10; ++s) EXPECT_EQ(header(s), 0u);
  }
}

TEST_F(EffectListsTest, SlotsFillInOrderAndAreReused) {
  // The word after the table is the projection's first float, set at boot: not a slot.
  put_f32(kProjection, 0.75f);
  for (int32_t s = 0; s < 10; ++s) EXPECT_EQ(create(kName, 0, 1, 0, 0), s);
  EXPECT_EQ(create(kName, 0, 1, 0, 0), -2);
  EXPECT_EQ(R32(kProjection + 4), 0u);
  // The last slot takes quads and sprites, draws and is destroyed like the others.
  put_f32(kProjection + 8, 1.0f);
  put_f32(kProjection + 12, 1.5f);
  sprite(0, 0, 2.0f, 0.125f, 0.25f, 0.0f);
  EXPECT_EQ(add_quad(9, 0.5f, 1), 1);
  EXPECT_EQ(chain(9, kSprite, 1, 0), 1);
  EXPECT_EQ(R32(header(9) + A + 8), 8u);
  EXPECT_EQ(draw(9), 1);
  EXPECT_EQ(R32(header(9) + A + 8), 0u);
  EXPECT_EQ(draw2d::effect_list_destroy(&c, 9), 1);
  EXPECT_EQ(header(9), 0u);
  EXPECT_EQ(draw2d::effect_list_destroy(&c, 4), 1);
  EXPECT_EQ(header(4), 0u);
  EXPECT_EQ(create(kName, 0, 1, 0, 0), 4);
}

TEST_F(EffectListsTest, SlotScanTakesInterrupts) {
  for (uint32_t s = 0; s < 10; ++s) put_u32(kTable + 4 * s, 0x80610000 + 64 * s);
  int taken = 0;
  post_irq([&](Ctx*) { ++taken; });
  EXPECT_EQ(create(kName, 0, 1, 0, 0), -2);
  EXPECT_EQ(taken, 1);
}

TEST_F(EffectListsTest, DestroyReleasesInOrder) {
  ASSERT_EQ(create(kName, 0, 1, 0, 0), 0);
  uint32_t hd = header(0), a = R32(hd + A), b = R32(hd + B);
  fake_call_order().clear();
  EXPECT_EQ(draw2d::effect_list_destroy(&c, 0x100), 1);  // only the low byte counts
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{draw2d::texture_release, sys::mem_free,
                                                      sys::mem_free, sys::mem_free}));
  EXPECT_EQ(heap.free.call(0).arg(0), b);
  EXPECT_EQ(heap.free.call(1).arg(0), a);
  EXPECT_EQ(heap.free.call(2).arg(0), hd);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(heap.free.call(i).arg(1), 9u);
  EXPECT_EQ(header(0), 0u);
  for (uint32_t slot : {0u, 10u, 0xFFFFFFFFu}) EXPECT_EQ(draw2d::effect_list_destroy(&c, slot), -1);
  // A header whose handle is 0 frees without a release.
  ASSERT_EQ(create(kName, 0, 1, 0, 0), 0);
  put_u32(header(0), 0);
  size_t r = release.count();
  EXPECT_EQ(draw2d::effect_list_destroy(&c, 0), 1);
  EXPECT_EQ(release.count(), r);
}

TEST_F(EffectListsTest, AddWritesFourVertices) {
  ASSERT_EQ(create(kName, 0, 0, 1, 1), 0);  // 4 vertices each, not growable
  put_floats(kCorners, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  put_floats(kRect, {0.125f, 0.25f, 0.5f, 0.75f});
  EXPECT_EQ(draw2d::effect_list_add(&c, 0, kCorners, kRect, 0x11223344, 0x100), 1);  // array A
  uint32_t hd = header(0), a = R32(hd + A);
  EXPECT_EQ(R32(hd + A + 8), 4u);
  EXPECT_EQ(R32(hd + B + 8), 0u);
  float st[4][2] = {{0.125f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.75f}, {0.125f, 0.75f}};
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t v = a + 24 * i;
    EXPECT_EQ(RF32(v + 0), st[i][0]) << i;
    EXPECT_EQ(RF32(v + 4), st[i][1]) << i;
    EXPECT_EQ(R32(v + 8), 0x11443322u) << i;  // red and blue exchanged
    EXPECT_EQ(RF32(v + 12), float(3 * i + 1));
    EXPECT_EQ(RF32(v + 16), float(3 * i + 2));
    EXPECT_EQ(RF32(v + 20), float(3 * i + 3));
  }
  // Full and not growable: refused, count kept.
  EXPECT_EQ(draw2d::effect_list_add(&c, 0, kCorners, kRect, 0, 0), 0);
  EXPECT_EQ(R32(hd + A + 8), 4u);
  // The additive array, then bad slots.
  EXPECT_EQ(draw2d::effect_list_add(&c, 0, kCorners, kRect, 0xFF0000FF, 1), 1);
  EXPECT_EQ(R32(R32(hd + B) + 8), 0xFFFF0000u);
  for (uint32_t slot : {1u, 10u})
    EXPECT_EQ(draw2d::effect_list_add(&c, slot, kCorners, kRect, 0, 0), -1);
}

TEST_F(EffectListsTest, GrowableArrayDoubles) {
  ASSERT_EQ(create(kName, 0, 1, 0, 0), 0);  // 512 vertices in array A
  uint32_t hd = header(0);
  for (uint32_t q = 0; q < 128; ++q) ASSERT_EQ(add_quad(0, 1.0f, q & 0xFF), 1);
  uint32_t old = R32(hd + A);
  EXPECT_EQ(add_quad(0, 1.0f, 0xAB), 1);
  uint32_t grown = R32(hd + A);
  EXPECT_NE(grown, old);
  EXPECT_TRUE(heap.freed.count(old));
  EXPECT_EQ(R32(hd + A + 4), 1024u);
  EXPECT_EQ(R32(hd + A + 8), 516u);
  EXPECT_EQ(heap.size_of(grown), 1024u * 24);
  for (uint32_t q = 0; q < 128; ++q) ASSERT_EQ(R8(grown + 96 * q + 9), q & 0xFF);  // blue byte
  EXPECT_EQ(R8(grown + 96 * 128 + 9), 0xABu);
  EXPECT_EQ(get_bytes(grown + 516 * 24, 508 * 24), std::vector<uint8_t>(508 * 24, 0));
  // A failed growth refuses the quad and keeps the list.
  for (uint32_t q = 129; q < 256; ++q) ASSERT_EQ(add_quad(0, 1.0f, 1), 1);
  heap.fail_sizes.insert(1024 * 48);
  EXPECT_EQ(add_quad(0, 1.0f, 1), 0);
  EXPECT_EQ(R32(hd + A), grown);
  EXPECT_EQ(R32(hd + A + 4), 1024u);
  EXPECT_EQ(R32(hd + A + 8), 1024u);
}

TEST_F(EffectListsTest, ChainUpdateProjectsAndSizes) {
  ASSERT_EQ(create(kName, 0, 1, 0, 0), 0);  // 128 x 64: 4 cells across
  // Effect projection path: hw = (0.5*640*0.125) / (2*1) = 20, hh = (0.5*480*0.25) / (1.5*2) = 20.
  put_f32(kProjection + 8, 1.0f);
  put_f32(kProjection + 12, 1.5f);
  centre[0] = 100;
  centre[1] = 200;
  centre[2] = 0.5f;
  sprite(9, 9, 2.0f, 0.125f, 0.25f, 0.0f, 7);
  EXPECT_EQ(chain(0, kSprite, 1, 0), 1);
  EXPECT_EQ(project.calls().back().arg(1), kSprite);
  EXPECT_EQ(project.calls().back().arg(2), kProjection + 20);
  EXPECT_EQ(corners_added(0), (std::vector<float>{80, 180, 120, 180, 120, 220, 80, 220}));
  uint32_t a = R32(header(0) + A);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RF32(a + 24 * i + 20), 0.5f);
  EXPECT_EQ(R32(a + 8), 0x80332211u);
  // Cell 7 of 4 across: row 1, column 3; one cell wide and high, less the insets.
  EXPECT_EQ(RF32(a + 0), 0.75f);
  EXPECT_EQ(RF32(a + 4), 0.5f);
  EXPECT_EQ(RF32(a + 24 + 0), 1.0f - 1.0f / 128);
  EXPECT_EQ(RF32(a + 48 + 4), 1.0f - 1.0f / 64);
  // Camera path: d = 10, hw = 40 / (10*0.5) = 8, hh = 60 / (10*0.25) = 24.
  constexpr uint32_t cm = math::kMainCamera;
  put_floats(cm + cam::kPosition, {0, 0, 0});
  put_floats(cm + cam::kAxisZ, {0, 0, 1});  // forward
  put_f32(cm + cam::kFovCrossTan, 0.5f);
  put_f32(cm + cam::kFovTan, 0.25f);
  sprite(0, 0, -10, 0.125f, 0.25f, 0.0f);
  EXPECT_EQ(chain(0, kSprite, 0, 0), 1);
  EXPECT_EQ(project.calls().back().arg(2), cm + cam::kWorldToScreen);
  EXPECT_EQ(corners_added(0, 4), (std::vector<float>{92, 176, 108, 176, 108, 224, 92, 224}));
  EXPECT_EQ(sincos.count(), 0u);
}

TEST_F(EffectListsTest, ChainUpdateClipping) {
  ASSERT_EQ(create(kName, 0, 1, 0, 0), 0);
  put_f32(kProjection + 8, 1.0f);
  put_f32(kProjection + 12, 1.5f);
  struct Case {
    const char* what;
    float cx, cy, cz, angle;
    uint32_t clip;
    int32_t result;
    bool root;  // the spread test took a square root
  } cases[] = {
      {"off screen, no clip", -5000, -5000, 5.0f, 0.0f, 0, 1, false},
      {"centre on screen", 320, 240, 0.5f, 0.0f, 1, 1, false},
      {"depth above far", 320, 240, 1.5f, 0.0f, 1, 0, false},
      {"depth below near", 320, 240, -0.5f, 0.0f, 1, 0, false},
      {"depth at near", 320, 240, 0.0f, 0.0f, 1, 1, false},
      {"depth at far", 320, 240, 1.0f, 0.0f, 1, 1, false},
      {"left of screen, rectangle reaches 0", -20, 240, 0.5f, 0.0f, 1, 1, false},
      {"left of screen, short of 0", -20.5f, 240, 0.5f, 0.0f, 1, 0, false},
      {"right of screen, rectangle starts before W", 659.5f, 240, 0.5f, 0.0f, 1, 1, false},
      {"right of screen, rectangle starts at W", 660, 240, 0.5f, 0.0f, 1, 0, false},
      {"spread: radius reaches 0", -28, 240, 0.5f, 1.0f, 1, 1, true},
      {"spread: radius short of 0", -28.5f, 240, 0.5f, 1.0f, 1, 0, true},
      {"spread, no clip", -5000, 240, 0.5f, 1.0f, 0, 1, false},
  };
  sprite(0, 0, 2.0f, 0.125f, 0.25f, 0.0f);  // hw = hh = 20, radius 28.28
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    centre[0] = k.cx;
    centre[1] = k.cy;
    centre[2] = k.cz;
    put_f32(kSprite + 20, k.angle);
    uint32_t before = R32(header(0) + A + 8);
    size_t roots = sqrt_.count();
    EXPECT_EQ(chain(0, kSprite, 1, k.clip), k.result);
    EXPECT_EQ(R32(header(0) + A + 8), before + (k.result == 1 ? 4 : 0));
    EXPECT_EQ(sqrt_.count() - roots, k.root ? 1u : 0u);
  }
  for (auto [slot, rec] :
       {std::pair{10u, kSprite}, {0u, 0u}, {1u, kSprite}, {0xFFFFFFFFu, kSprite}})
    EXPECT_EQ(chain(slot, rec, 1, 0), -1);
}

// The bounds of the clip across and down, each at its exact boundary: the centre inside columns
// 0..W and rows 0..H (all four included), the rectangle overlapping them (its top above row H, its
// bottom at row 0 or below) and the spread's circle likewise (its left at column 0 or beyond, its
// right short of column W). A sprite behind the projection (negative depth) has negative
// half-sizes, so its rectangle lies off screen while its centre is on it: the centre test alone
// places it.
TEST_F(EffectListsTest, ChainUpdateClipsAtExactBounds) {
  ASSERT_EQ(create(kName, 0, 1, 0, 0), 0);
  put_f32(kProjection + 8, 1.0f);
  put_f32(kProjection + 12, 1.5f);
  struct Case {
    const char* what;
    float z, sx, cx, cy, angle;  // the sprite's depth and size; the centre; its angle
    int32_t result;
  } cases[] = {
      // hw = hh = 20.
      {"rectangle's bottom at 0", 2.0f, 0.125f, 320, -20.0f, 0.0f, 1},
      {"rectangle's bottom above 0", 2.0f, 0.125f, 320, -20.5f, 0.0f, 0},
      {"rectangle's top just above H", 2.0f, 0.125f, 320, 499.5f, 0.0f, 1},
      {"rectangle's top at H", 2.0f, 0.125f, 320, 500.0f, 0.0f, 0},
      // hw = hh = -20: the rectangle from the centre + 20 back to the centre - 20 is off screen at
      // every bound.
      {"centre at row 0, sizes negative", -2.0f, 0.125f, 320, 0.0f, 0.0f, 1},
      {"centre just above row 0, sizes negative", -2.0f, 0.125f, 320, -0.5f, 0.0f, 0},
      {"centre at row H, sizes negative", -2.0f, 0.125f, 320, 480.0f, 0.0f, 1},
      {"centre just below row H, sizes negative", -2.0f, 0.125f, 320, 480.5f, 0.0f, 0},
      {"centre at column 0, sizes negative", -2.0f, 0.125f, 0.0f, 240, 0.0f, 1},
      {"centre just left of column 0, sizes negative", -2.0f, 0.125f, -0.5f, 240, 0.0f, 0},
      {"centre at column W, sizes negative", -2.0f, 0.125f, 640.0f, 240, 0.0f, 1},
      {"centre just right of column W, sizes negative", -2.0f, 0.125f, 640.5f, 240, 0.0f, 0},
      // hw = 15, hh = 20: a radius of exactly 25.
      {"spread: circle's bottom at 0", 2.0f, 0.09375f, 320, -25.0f, 1.0f, 1},
      {"spread: circle's bottom above 0", 2.0f, 0.09375f, 320, -25.5f, 1.0f, 0},
      {"spread: circle's top just above H", 2.0f, 0.09375f, 320, 504.5f, 1.0f, 1},
      {"spread: circle's top at H", 2.0f, 0.09375f, 320, 505.0f, 1.0f, 0},
      {"spread: circle's right at 0", 2.0f, 0.09375f, -25.0f, 240, 1.0f, 1},
      {"spread: circle's right short of 0", 2.0f, 0.09375f, -25.5f, 240, 1.0f, 0},
      {"spread: circle's left just before W", 2.0f, 0.09375f, 664.5f, 240, 1.0f, 1},
      {"spread: circle's left at W", 2.0f, 0.09375f, 665.0f, 240, 1.0f, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    sprite(0, 0, k.z, k.sx, 0.25f, k.angle);
    centre[0] = k.cx;
    centre[1] = k.cy;
    centre[2] = 0.5f;
    uint32_t before = R32(header(0) + A + 8);
    EXPECT_EQ(chain(0, kSprite, 1, 1), k.result);
    EXPECT_EQ(R32(header(0) + A + 8), before + (k.result == 1 ? 4 : 0));
  }
}

TEST_F(EffectListsTest, ChainUpdateSpreadsByTheAngle) {
  ASSERT_EQ(create(kName, 0, 1, 0, 0), 0);
  put_f32(kProjection + 8, 1.0f);
  put_f32(kProjection + 12, 1.5f);
  centre[0] = 100;
  centre[1] = 200;
  centre[2] = 0.5f;
  // Sine equals cosine: b = 0, every corner on the centre's row.
  sin_cos[0] = sin_cos[1] = 0.5f;
  sprite(0, 0, 2.0f, 0.125f, 0.25f, 0.785f);
  EXPECT_EQ(chain(0, kSprite, 1, 0), 1);
  ASSERT_EQ(sincos.count(), 1u);
  EXPECT_FLOAT_EQ(sincos.call(0).farg(0), 0.785f);
  EXPECT_EQ(corners_added(0), (std::vector<float>{80, 200, 120, 200, 120, 200, 80, 200}));
  // sin 0.25, cos 1: a = 20 + 5 = 25, b = 20 - 5 = 15.
  sin_cos[0] = 0.25f;
  sin_cos[1] = 1.0f;
  EXPECT_EQ(chain(0, kSprite, 1, 0), 1);
  EXPECT_EQ(corners_added(0, 4), (std::vector<float>{75, 185, 125, 185, 125, 215, 75, 215}));
  // Either boundary of the window itself spreads: kImgEffectAxisAngleLow < angle <
  // kImgEffectOrthoNear is strict at both ends.
  for (float edge : {0.001f, -0.001f}) {
    SCOPED_TRACE(edge);
    put_f32(kSprite + 20, edge);
    size_t before = sincos.count();
    EXPECT_EQ(chain(0, kSprite, 1, 0), 1);
    EXPECT_EQ(sincos.count(), before + 1);
  }
}

// The half sizes, the spread's radius and corners and the texture rectangle on operands that
// round apart in single precision: each product and quotient rounded in the order written,
// hw = ((scale x W) x size x) / (depth x divisor), hh likewise, with r^2 = hw^2 + hh^2,
// a = hw cos + hw sin, b = hh cos - hh sin and s1 = (column + width) x cell width - inset. The
// centre is the origin, so the corners are the sizes themselves. Expected bits worked out one
// single-precision step at a time.
TEST_F(EffectListsTest, ChainUpdateSizesRoundInSingle) {
  constexpr uint32_t cm = math::kMainCamera, kNeg = 1u << 31;  // the sign bit
  put_floats(cm + cam::kPosition, {0, 0, 0});
  put_floats(cm + cam::kAxisZ, {0, 0, 1});  // the camera's depth is -z
  tex[7] = {96, 104};                       // three cells across; cell width 1/3, height 4/13
  struct Case {
    const char* what;
    uint32_t own;            // the projection selector
    float scale, sx, sy, z;  // kImgEffectSpriteScale; the sprite's sizes and z
    float div_x, div_y;      // the projection's +8 and +12, or the camera's cross and fov tangents
    uint32_t hw, hh;         // the half sizes' bits
    double r2;               // the square root's argument
    uint32_t a, b;           // the spread corners' bits, sine 0.7 and cosine 0.9
  } cases[] = {
      {"effect projection", 1, 0.7f, 1.7f, 0.13f, 1.1f, 0.7f, 0.7f, 0x447745D3, 0x4262E8BB,
       981519.0, 0x44C5D176, 0x413586FC},
      {"camera", 0, 0.3f, 0.9f, 0.7f, -0.21f, 0.9f, 0.7f, 0x44649248, 0x442B6DB6, 1306122.25,
       0x44B6DB6C, 0x43092492},
  };
  const auto corners = [this](uint32_t first) {
    std::vector<uint32_t> out;
    const uint32_t a = R32(header(0) + A);
    for (uint32_t i = first; i < first + 4; ++i) {
      out.push_back(R32(a + 24 * i + 12));
      out.push_back(R32(a + 24 * i + 16));
    }
    return out;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_EQ(create(kName, 0, 1, 0, 0), 0);
    put_f32(draw2d::kImgEffectSpriteScale, k.scale);
    put_f32(kProjection + 8, k.div_x);
    put_f32(kProjection + 12, k.div_y);
    put_f32(cm + cam::kFovCrossTan, k.div_x);
    put_f32(cm + cam::kFovTan, k.div_y);
    sprite(0, 0, k.z, k.sx, k.sy, 0.0f, 8);  // cell 8: row 2, column 2
    centre[0] = centre[1] = 0;
    centre[2] = 0.5f;
    // Axis-aligned: corner 0 = (-hw, -hh), corner 2 = (hw, hh).
    ASSERT_EQ(chain(0, kSprite, k.own, 0), 1);
    EXPECT_EQ(corners(0), (std::vector<uint32_t>{k.hw | kNeg, k.hh | kNeg, k.hw, k.hh | kNeg, k.hw,
                                                 k.hh, k.hw | kNeg, k.hh}));
    // The texture rectangle (s, t) of each vertex.
    const uint32_t s0 = 0x3F2AAAAB, t0 = 0x3F1D89D9, s1 = 0x3F7D5555, t1 = 0x3F69D89F;
    std::vector<uint32_t> st;
    for (uint32_t i = 0, a = R32(header(0) + A); i < 4; ++i) {
      st.push_back(R32(a + 24 * i));
      st.push_back(R32(a + 24 * i + 4));
    }
    EXPECT_EQ(st, (std::vector<uint32_t>{s0, t0, s1, t0, s1, t1, s0, t1}));
    // Spread and clipped, the centre far off: the radius is taken, then the sprite rejected.
    put_f32(kSprite + 20, 1.0f);
    centre[0] = -5000;
    size_t roots = sqrt_.count();
    EXPECT_EQ(chain(0, kSprite, k.own, 1), 0);
    ASSERT_EQ(sqrt_.count(), roots + 1);
    EXPECT_EQ(sqrt_.calls().back().farg(0), k.r2);
    // Spread, not clipped.
    centre[0] = 0;
    sin_cos[0] = 0.7f;
    sin_cos[1] = 0.9f;
    ASSERT_EQ(chain(0, kSprite, k.own, 0), 1);
    EXPECT_EQ(corners(4), (std::vector<uint32_t>{k.a | kNeg, k.b | kNeg, k.a, k.b | kNeg, k.a, k.b,
                                                 k.a | kNeg, k.b}));
    EXPECT_EQ(draw2d::effect_list_destroy(&c, 0), 1);
  }
}

TEST_F(EffectListsTest, ChainUpdateZeroCellsAcrossDoesNotTrap) {
  ASSERT_EQ(create(kName, 0, 1, 0, 0), 0);
  put_u8(header(0) + 20, 0);
  put_f32(kProjection + 8, 1.0f);
  put_f32(kProjection + 12, 1.5f);
  centre[2] = 0.5f;
  sprite(0, 0, 2.0f, 0.125f, 0.25f, 0.0f, 5);
  EXPECT_EQ(chain(0, kSprite, 1, 0), 1);
  uint32_t a = R32(header(0) + A);
  EXPECT_EQ(RF32(a + 0), 5 * 0.25f);  // row 0, column = cell
  EXPECT_EQ(RF32(a + 4), 0.0f);
}

TEST_F(EffectListsTest, OrthoDrawStream) {
  put_floats(draw2d::kImgEffectEye, {0, 0, 10});
  put_floats(draw2d::kImgEffectUp, {0, 1, 0});
  uint32_t v = 0x80610000;
  put_floats(v, {0.25f, 0.5f});
  put_bytes(v + 8, {0x44, 0x33, 0x22, 0x11});  // alpha, blue, green, red
  put_floats(v + 12, {1, 2, 3});
  hle_C_MTXPerspective(0x80611000, 60.0f, 1.5f, 1.0f, 50.0f);
  hle_GXSetProjection(0x80611000, 0);
  GxState before = gx_state();
  struct Case {
    uint32_t sel;
    GxBlend blend;
  } cases[] = {{0, {1, 4, 5, 0}}, {1, {1, 4, 1, 0}}, {7, {1, 4, 1, 0}}};
  size_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sel);
    draw2d::ortho_primitives_draw(&c, v, 1, k.sel);
    ASSERT_EQ(gx_draws().size(), ++n);
    const GxDraw& d = gx_draws().back();
    EXPECT_EQ(d.primitive, 0x80u);
    EXPECT_EQ(d.nverts, 1u);
    EXPECT_TRUE(d.complete());
    EXPECT_EQ(d.words, (std::vector<GatherWrite>{{f32_bits(1), 4},
                                                 {f32_bits(2), 4},
                                                 {f32_bits(3), 4},
                                                 {0x11, 1},
                                                 {0x22, 1},
                                                 {0x33, 1},
                                                 {0x44, 1},
                                                 {f32_bits(0.25f), 4},
                                                 {f32_bits(0.5f), 4}}));
    EXPECT_EQ(d.state.blend, k.blend);
    EXPECT_EQ(d.state.z, (GxZMode{1, 3, 0}));
    EXPECT_EQ(d.state.proj_type, 1u);
    EXPECT_EQ(d.state.num_tex_gens, 1u);
    EXPECT_EQ(gx_state().proj_type, before.proj_type);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gx_state().proj[i], before.proj[i]);
    EXPECT_EQ(gx_state().tev[0].color_op, before.tev[0].color_op);
  }
  EXPECT_EQ(gx_call_names().back(), "GXSetProjectionv");
  // The same vertex read through the uncached mirror sends the same stream.
  const std::vector<GatherWrite> cached = gx_draws().back().words;
  draw2d::ortho_primitives_draw(&c, v + kUncachedFold, 1, 0);
  ASSERT_EQ(gx_draws().size(), n + 1);
  EXPECT_EQ(gx_draws().back().words, cached);
}

// Many vertices from plain memory (sent in runs) make the same stream as through the uncached
// mirror; an interrupt pending during the draw is taken after the first vertex, whose words have
// reached the port by then, and the stream goes on unbroken.
TEST_F(EffectListsTest, OrthoDrawRunsAndInterrupts) {
  put_floats(draw2d::kImgEffectEye, {0, 0, 10});
  put_floats(draw2d::kImgEffectUp, {0, 1, 0});
  constexpr uint32_t v = 0x80610000, n = 37;
  for (uint32_t i = 0; i < n; ++i) {
    const float f = float(i);
    put_floats(v + 24 * i, {f + 0.25f, f + 0.5f});
    put_bytes(v + 24 * i + 8, {uint8_t(i), 0x33, 0x22, uint8_t(0x80 + i)});
    put_floats(v + 24 * i + 12, {f, -f, 2 * f});
  }
  draw2d::ortho_primitives_draw(&c, v + kUncachedFold, n, 0);
  ASSERT_EQ(gx_draws().size(), 1u);
  const std::vector<GatherWrite> checked = gx_draws().back().words;
  ASSERT_EQ(checked.size(), 9u * n);
  for (uint32_t i : {0u, 15u, 16u, 36u}) {
    SCOPED_TRACE(i);
    const GatherWrite* w = &checked[9 * i];
    EXPECT_EQ(w[0], (GatherWrite{f32_bits(float(i)), 4}));
    EXPECT_EQ(w[2], (GatherWrite{f32_bits(2 * float(i)), 4}));
    EXPECT_EQ(w[3], (GatherWrite{0x80 + i, 1}));
    EXPECT_EQ(w[6], (GatherWrite{i, 1}));
    EXPECT_EQ(w[8], (GatherWrite{f32_bits(float(i) + 0.5f), 4}));
  }
  std::vector<size_t> seen;
  post_irq([&](Ctx*) { seen.push_back(gx_draws().back().words.size()); });
  draw2d::ortho_primitives_draw(&c, v, n, 0);
  ASSERT_EQ(gx_draws().size(), 2u);
  EXPECT_EQ(seen, (std::vector<size_t>{9}));
  EXPECT_EQ(gx_draws().back().words, checked);
}

// The blue byte of the colour of each drawn quad's first vertex, in drawing order, per draw.
std::vector<std::vector<uint32_t>> drawn_tags() {
  std::vector<std::vector<uint32_t>> out;
  for (const GxDraw& d : gx_draws()) {
    std::vector<uint32_t> tags;
    for (size_t i = 0; i < d.words.size(); i += 36) tags.push_back(d.words[i + 5].value);
    out.push_back(tags);
  }
  return out;
}

TEST_F(EffectListsTest, DrawSortsByDepth) {
  struct Case {
    int32_t mode;
    std::vector<std::vector<uint32_t>> tags;
    size_t reports;
  } cases[] = {
      {0, {{1, 2, 3}, {9}}, 2},
      {1, {{3, 1, 2}, {9}}, 0},
      {2, {{2, 1, 3}, {9}}, 0},
      {-1, {{2, 1, 3}, {9}}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    gx_reset();
    ASSERT_EQ(create(kName, k.mode, 1, 0, 0), 0);
    add_quad(0, 0.5f, 1);
    add_quad(0, 0.9f, 2);
    add_quad(0, 0.1f, 3);
    add_quad(0, 0.3f, 9, 1);
    size_t reports = report.count(), live = heap.live_count();
    EXPECT_EQ(draw(0), 1);
    EXPECT_EQ(drawn_tags(), k.tags);
    ASSERT_EQ(gx_draws().size(), 2u);
    EXPECT_EQ(gx_draws()[0].state.blend, (GxBlend{1, 4, 5, 0}));
    EXPECT_EQ(gx_draws()[1].state.blend, (GxBlend{1, 4, 1, 0}));
    EXPECT_EQ(report.count() - reports, k.reports);
    if (k.reports) {
      EXPECT_EQ(report.calls().back().arg(0), draw2d::kImgEffectDrawReport);
    }
    EXPECT_EQ(heap.live_count(), live);  // sort list and temporaries given back
    EXPECT_EQ(bind.calls().back().arg(0), 7u);
    EXPECT_EQ(R32(header(0) + A + 8), 0u);
    EXPECT_EQ(R32(header(0) + B + 8), 0u);
    EXPECT_EQ(draw2d::effect_list_destroy(&c, 0), 1);
  }
}

TEST_F(EffectListsTest, DrawSlotsAndEmptyLists) {
  ASSERT_EQ(create(kName, 1, 1, 0, 0), 0);
  for (uint32_t slot : {10u, 266u, 1u}) EXPECT_EQ(draw(slot), -1);
  EXPECT_EQ(bind.count(), 0u);
  // Both arrays empty: binds, draws nothing, returns 1.
  EXPECT_EQ(draw(256), 1);  // low byte 0
  EXPECT_EQ(bind.count(), 1u);
  EXPECT_TRUE(gx_draws().empty());
  EXPECT_EQ(report.count(), 0u);
  // Only the additive array filled in unsorted mode: one draw, one report.
  put_u32(header(0) + 24, 0);
  add_quad(0, 0.5f, 4, 1);
  EXPECT_EQ(draw(0), 1);
  EXPECT_EQ(drawn_tags(), (std::vector<std::vector<uint32_t>>{{4}}));
  EXPECT_EQ(report.count(), 1u);
}

TEST_F(EffectListsTest, DrawSkipsAnArrayWithoutTemporary) {
  ASSERT_EQ(create(kName, 1, 1, 0, 0), 0);
  add_quad(0, 0.5f, 1);
  add_quad(0, 0.2f, 2);
  add_quad(0, 0.7f, 9, 1);
  heap.fail_sizes.insert(8 * 24);  // the temporary of array A
  EXPECT_EQ(draw(0), 1);
  ASSERT_EQ(assert_fail.count(), 1u);
  EXPECT_EQ(assert_fail.call(0).arg(0), 0u);
  EXPECT_EQ(assert_fail.call(0).arg(1), draw2d::kImgEffectAssertFile);
  EXPECT_EQ(assert_fail.call(0).arg(2), draw2d::kImgEffectAssertText);
  EXPECT_EQ(assert_fail.call(0).arg(3), 1081u);
  // Array B is still drawn, on its own entries only.
  EXPECT_EQ(drawn_tags(), (std::vector<std::vector<uint32_t>>{{9}}));
  EXPECT_EQ(R32(header(0) + A + 8), 0u);
}

TEST_F(EffectListsTest, OrientationInit) {
  put_floats(draw2d::kImgEffectFov,
             {0.75f, 0.577f, 3.0f, 5.0f, 0.5f, 7.0f});  // kImgEffectFov to kImgEffectFar
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
  Fake kernel(crt::math_double_kernel);
  kernel.returns_float(0.25);
  Fake rot(math::mtx44_perspective), ident(math::mtx44_identity, [](Ctx*c) {
    for (int i = 0; i < 16; ++i) put_f32(c->r[3] + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
  });
  std::vector<float> v;
  Fake mul(math::mtx44_multiply, [&](Ctx* c) {
    for (int i = 0; i < 16; ++i) v.push_back(RF32(c->r[5] + 4 * i));
  });
  draw2d::effect_orientation_init(&c);
  constexpr uint32_t P = kProjection;
  EXPECT_EQ(RF32(P + 0), 0.75f);
  EXPECT_EQ(RF32(P + 12), 0.577f);
  // (0.577 x 640) / 480, each step in single: not 0.577 x (640 / 480), nor the quotient in double.
  EXPECT_EQ(R32(P + 8), 0x3F44F309u);
  EXPECT_EQ(kernel.call(0).farg(0), double(std::bit_cast<float>(0x3F44F309u)));
  EXPECT_EQ(RF32(P + 4), 0.75f);  // 0.25 * kImgEffectAngleScale
  EXPECT_EQ(RF32(P + 16), 5.0f);
  ASSERT_EQ(rot.count(), 1u);
  EXPECT_EQ(rot.call(0).arg(0), P + 20);
  // kImgEffectFov, width / height, kImgEffectHalf, kImgEffectFar; f5 holds the scaled angle as the
  // game leaves it.
  std::vector<double> want{0.75, double(640.0f / 480.0f), 0.5, 7.0, 0.75};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rot.call(0).farg(i), want[i]) << i;
  ASSERT_EQ(mul.count(), 1u);
  EXPECT_EQ(mul.call(0).arg(0), P + 20);
  EXPECT_EQ(mul.call(0).arg(1), P + 20);
  EXPECT_EQ(v, (std::vector<float>{320, 0, 0, 0, 0, -240, 0, 0, 0, 0, 1, 0, 320, 240, 0, 1}));
}

// The vertex copies go through the copy-and-flush routine; a fake there, or at the copy or the
// flush it calls, takes the calls, and the registers come back as the routine leaves them. The
// fixture fakes the routine, so its own registration is put back at its address here.
TEST_F(EffectListsTest, VertexCopiesReachTheCopyRoutineAndItsCallees) {
  ASSERT_EQ(create(kName, 2, 1, 0, 0), 0);
  const uint32_t a = R32(header(0) + A);
  struct Registered {
    HostFn before = fn_override(sys::memcpy_flush, lookup(sys::memcpy_flush)->fn);
    ~Registered() { fn_override(sys::memcpy_flush, before); }
  } registered;
  {
    Fake copy(sys::memcpy_flush);
    ASSERT_EQ(add_quad(0, 0.5f, 1), 1);
    ASSERT_EQ(copy.count(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(copy.call(i).arg(0), a + 24 * i + 12) << i;
      EXPECT_EQ(copy.call(i).arg(1), kCorners + 12 * i) << i;
      EXPECT_EQ(copy.call(i).arg(2), 12u) << i;
      EXPECT_EQ(R32(a + 24 * i + 12), 0u) << i;  // the fake copied nothing
    }
  }
  fn_override(sys::memcpy_flush, lookup(sys::memcpy_flush)->fn);  // the fixture's fake is back
  {
    Fake memcpy_(crt::memcpy), flush(cache::DCFlushRange);
    ASSERT_EQ(add_quad(0, 0.7f, 2), 1);
    ASSERT_EQ(memcpy_.count(), 4u);
    ASSERT_EQ(flush.count(), 4u);
    EXPECT_EQ(memcpy_.call(3).arg(0), a + 24 * 7 + 12);
    EXPECT_EQ(flush.call(3).arg(0), a + 24 * 7 + 12);
    EXPECT_EQ(flush.call(3).arg(1), 12u);
    EXPECT_EQ(flush.call(3).lr, uint32_t(sys::memcpy_flush));
  }
  // Nothing faked: the corners land, and the context is left as the routine leaves it.
  c.r[4] = c.r[5] = 0;
  c.lr = 0;
  ASSERT_EQ(add_quad(0, 0.25f, 3), 1);
  EXPECT_EQ(RF32(a + 24 * 11 + 20), 0.25f);
  EXPECT_EQ(RF32(a + 24 * 11 + 12), 3.0f);
  EXPECT_EQ(RF32(a + 24 * 8 + 16), 3.0f);
  EXPECT_EQ(c.lr, uint32_t(sys::memcpy_flush));
  EXPECT_EQ(c.r[5], 12u);
  // s1 at vertices 1 and 2, t1 at 2 and 3; the vertex after the quad untouched.
  const float st[4][2] = {{0.0f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.75f}, {0.0f, 0.75f}};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(RF32(a + 24 * (8 + i)), st[i][0]) << i;
    EXPECT_EQ(RF32(a + 24 * (8 + i) + 4), st[i][1]) << i;
  }
  EXPECT_EQ(get_bytes(a + 24 * 12, 24), std::vector<uint8_t>(24, 0));
  // The sorted draw copies each quad through the routine as well.
  Fake copy(sys::memcpy_flush);
  EXPECT_EQ(draw(0), 1);
  ASSERT_EQ(copy.count(), 3u);
  EXPECT_EQ(copy.call(0).arg(2), 96u);
  // Descending depth: the 0.25 quad first, the only one whose corners were copied (the two
  // fakes copied nothing, leaving depth 0).
  EXPECT_EQ(copy.call(0).arg(1), a + 24 * 8);
}

// With the copy routine and the list walk registered, the sorted draw walks and copies in place:
// the same quads in the same order and the same words as when every walk goes through its call
// (a fake passing it on to the walk's body).
TEST_F(EffectListsTest, SortedDrawInPlaceMatchesTheCalls) {
  struct Registered {
    HostFn before = fn_override(sys::memcpy_flush, lookup(sys::memcpy_flush)->fn);
    ~Registered() { fn_override(sys::memcpy_flush, before); }
  } registered;
  const float depths[] = {0.5f, 0.9f, 0.1f, 0.3f, 0.7f, 0.2f, 0.8f, 0.6f, 0.4f};
  const HostFn body = lookup(sys::list_walk)->fn;  // the walk's registration
  std::vector<std::vector<GatherWrite>> streams;
  for (bool through_calls : {false, true}) {
    SCOPED_TRACE(through_calls);
    gx_reset();
    ASSERT_EQ(create(kName, 2, 1, 0, 0), 0);
    for (uint32_t i = 0; i < 9; ++i) ASSERT_EQ(add_quad(0, depths[i], i + 1), 1);
    std::optional<Fake> walk;
    if (through_calls) walk.emplace(sys::list_walk, [body](Ctx* k) { body(k); });
    EXPECT_EQ(draw(0), 1);
    if (walk) {
      EXPECT_EQ(walk->count(), 9u);
    }
    EXPECT_EQ(drawn_tags(), (std::vector<std::vector<uint32_t>>{{2, 7, 5, 8, 1, 9, 4, 6, 3}}));
    ASSERT_EQ(gx_draws().size(), 1u);
    streams.push_back(gx_draws()[0].words);
    EXPECT_EQ(draw2d::effect_list_destroy(&c, 0), 1);
  }
  EXPECT_EQ(streams[0], streams[1]);
}
}  // namespace
