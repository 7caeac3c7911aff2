// Setters that skip their stores when the state holds the value already: the state and the log
// must be as if every store were made.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tests/sdk/gx/gx_fixture.h"

namespace {
constexpr uint32_t kObjA = 0x80300200, kObjB = 0x80300220;

std::array<uint32_t, 4> ins(const uint32_t* v) { return {v[0], v[1], v[2], v[3]}; }

// A preset set again after another setter changed the stage stores the preset again.
TEST_F(GxTest, TevPresetSetAgainAfterAStageSetterRestoresThePreset) {
  struct Case {
    const char* name;
    std::function<void(Ctx*)> change;
  } cases[] = {
      {"color in", [](Ctx* c) { gx::GXSetTevColorIn(c, 1, 1, 2, 3, 4); }},
      {"alpha in", [](Ctx*) { hle_GXSetTevAlphaIn(1, 1, 2, 3, 4); }},
      {"color op", [](Ctx*) { hle_GXSetTevColorOp(1, 1, 1, 1, 0, 2); }},
      {"alpha op", [](Ctx*) { hle_GXSetTevAlphaOp(1, 1, 1, 1, 0, 2); }},
      {"other preset", [](Ctx* c) { gx::GXSetTevOp(c, 1, 3); }},
      {"reset", [](Ctx*) { gx_reset(); }},
      {"init", [](Ctx*) { hle_GXInit(0x80400000, 0x10000); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    gx_reset();
    gx::GXSetTevOp(&c, 1, 0);
    k.change(&c);
    gx::GXSetTevOp(&c, 1, 0);  // modulate on a later stage
    const GxTevStage& t = gx_state().tev[1];
    EXPECT_EQ(ins(t.color_in), (std::array<uint32_t, 4>{15, 8, 0, 15}));
    EXPECT_EQ(ins(t.alpha_in), (std::array<uint32_t, 4>{7, 4, 0, 7}));
    EXPECT_EQ(t.color_op, (GxTevOpParams{0, 0, 0, 1, 0}));
    EXPECT_EQ(t.alpha_op, (GxTevOpParams{0, 0, 0, 1, 0}));
    EXPECT_EQ(gx_calls().back().args, (std::vector<uint32_t>{1, 0}));
  }
  // The same preset twice on one stage leaves it and logs both calls; another stage is its own.
  gx_reset();
  gx::GXSetTevOp(&c, 0, 1);
  gx::GXSetTevOp(&c, 0, 1);
  gx::GXSetTevOp(&c, 2, 1);
  EXPECT_EQ(gx_call_names(), (std::vector<std::string>{"GXSetTevOp", "GXSetTevOp", "GXSetTevOp"}));
  EXPECT_EQ(ins(gx_state().tev[0].color_in), (std::array<uint32_t, 4>{10, 8, 9, 15}));
  EXPECT_EQ(ins(gx_state().tev[2].color_in), (std::array<uint32_t, 4>{0, 8, 9, 15}));
}

// A texture object loaded again is decoded from its bytes as they are now: a change of any
// field, or another object at the same place in the memo, is seen.
TEST_F(GxTest, TextureObjectLoadedAgainSeesItsCurrentBytes) {
  hle_GXInitTexObj(kObjA, 0x90100000, 64, 32, 6, 0, 1, 0);
  hle_GXInitTexObj(kObjB, 0x90200000, 16, 8, 4, 1, 0, 0);
  gx::gx_load_texture_object(&c, kObjA, 0);
  gx::gx_load_texture_object(&c, kObjB, 1);
  EXPECT_EQ(gx_state().tex[0].width, 64u);
  EXPECT_EQ(gx_state().tex[1].width, 16u);
  gx::gx_load_texture_object(&c, kObjA, 1);
  EXPECT_EQ(gx_state().tex[1], gx_read_tex_obj(kObjA));
  for (uint32_t off = 0; off < kGxTexObjSize; ++off) {
    SCOPED_TRACE(off);
    W8(kObjA + off, R8(kObjA + off) ^ 0x21);
    gx::gx_load_texture_object(&c, kObjA, 0);
    EXPECT_EQ(gx_state().tex[0], gx_read_tex_obj(kObjA));
    EXPECT_EQ(gx_state().tex[0].addr, kObjA);
  }
  // An object as many objects further on as the memo has slots shares kObjA's slot.
  const uint32_t far = kObjA + kGxTexObjMemos * kGxTexObjSize;
  hle_GXInitTexObj(far, 0x90300000, 8, 8, 1, 0, 0, 0);
  gx::gx_load_texture_object(&c, far, 0);
  EXPECT_EQ(gx_state().tex[0], gx_read_tex_obj(far));
  gx::gx_load_texture_object(&c, kObjA, 0);
  EXPECT_EQ(gx_state().tex[0], gx_read_tex_obj(kObjA));
}

}  // namespace
