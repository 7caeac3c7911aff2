#include "game/math/view_state.h"

#include "tests/game/math/math2_fakes.h"

namespace {
using namespace math2;

constexpr uint32_t kScreenPassSetup = 0x8009444C, kEmptyD = 0x80094564, kViewMatrixSet = 0x80094568,
                   kProjectionLoad = 0x800946B0, kModelMatrixLoad = 0x800946DC;
constexpr uint32_t kGXSetCullMode = 0x800D8078, kGXSetTevOp = 0x800D9DD0,
                   kGXSetTevColorIn = 0x800D9E64, kGXSetBlendMode = 0x800DA7A0,
                   kGXSetZMode = 0x800DA848, kGXSetProjection = 0x800DAEE8,
                   kGXLoadPosMtxImm = 0x800DAFD8;
constexpr uint32_t kM = 0x80500000;
constexpr uint32_t kBypass = gx_view_state::addr + gx_view_state::view_bypass;

class ViewStateTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_floats(0x8038B608, {0.5f, -0.25f, -1.0f, 1.0f});
  }
  void set_view(uint32_t m) { call(&c, kViewMatrixSet, m); }
  SdkMtxFakes sdk;
};

TEST_F(ViewStateTest, ViewSetConvertsAndFlipsZ) {
  // Identity: the five flipped zeros become negative zeros.
  put_m44(kM, kIdentity44);
  set_view(kM);
  EXPECT_EQ(words(gx_view_matrix, 12),
            (std::vector<uint32_t>{f32_bits(1), 0, 0x80000000, 0, 0, f32_bits(1), 0x80000000, 0,
                                   0x80000000, 0x80000000, f32_bits(1), 0x80000000}));
  // Pure translation: column 3 = (tx, ty, -tz).
  put_m44(kM, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
  set_view(kM);
  EXPECT_EQ(RF32(gx_view_matrix + 12), 3.0f);
  EXPECT_EQ(RF32(gx_view_matrix + 28), 4.0f);
  EXPECT_EQ(RF32(gx_view_matrix + 44), -5.0f);
  // General: transposed 3x3, translation row to column 3; column 3 of M is never read.
  put_m44(kM, {1, 2, 3, NAN, 4, 5, 6, NAN, 7, 8, 9, NAN, 10, 11, 12, NAN});
  set_view(kM);
  EXPECT_EQ(get_m34(gx_view_matrix), (M34{1, 4, -7, 10, 2, 5, -8, 11, -3, -6, 9, -12}));
  EXPECT_EQ(sdk.identity.count(), 0u);
}

TEST_F(ViewStateTest, ViewSetBypassAndNull) {
  put_m44(kM, kIdentity44);
  put_u32(gx_view_matrix, 0xDEADBEEF);
  set_view(0);
  EXPECT_EQ(R32(gx_view_matrix), 0xDEADBEEFu);
  put_u8(kBypass, 1);
  put_m44(kM, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 7, 7, 7, 1});
  set_view(kM);
  ASSERT_EQ(sdk.identity.count(), 1u);
  EXPECT_EQ(sdk.identity.call(0).arg(0), gx_view_matrix);
  EXPECT_EQ(get_m34(gx_view_matrix), (M34{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  put_u8(kBypass, 2);  // only 1 bypasses
  set_view(kM);
  EXPECT_EQ(RF32(gx_view_matrix), 2.0f);
  EXPECT_EQ(sdk.identity.count(), 1u);
}

TEST_F(ViewStateTest, ProjectionLoad) {
  Fake proj(kGXSetProjection);
  call(&c, kProjectionLoad, 0u);
  EXPECT_EQ(proj.count(), 0u);
  call(&c, kProjectionLoad, kM);
  ASSERT_EQ(proj.count(), 1u);
  EXPECT_EQ(proj.call(0).arg(0), kM);
  EXPECT_EQ(proj.call(0).arg(1), 0u);
}

TEST_F(ViewStateTest, ModelMatrixLoadCombinesWithTheView) {
  M34 loaded{};
  Fake load(kGXLoadPosMtxImm, [&](Ctx* c) { loaded = get_m34(c->r[3]); });
  for (uint8_t bypass : {1, 0, 2}) {
    SCOPED_TRACE(int(bypass));
    put_u8(kBypass, bypass);
    put_m34(gx_view_matrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -5});  // a view 5 along -z
    put_m44(kM, {0, 1, 0, 9, -1, 0, 0, 9, 0, 0, 1, 9, 2, 3, 4, 9});
    size_t before = load.count();
    uint32_t r = call<uint32_t>(&c, kModelMatrixLoad, kM);
    if (bypass == 1) {
      EXPECT_EQ(r, 0u);
      EXPECT_EQ(load.count(), before);
      continue;
    }
    EXPECT_EQ(r, 1u);
    ASSERT_EQ(load.count(), before + 1);
    EXPECT_EQ(load.calls().back().arg(1), 0u);
    EXPECT_EQ(sdk.scale.calls().back().farg(0), 1.0);
    EXPECT_EQ(sdk.scale.calls().back().farg(1), 1.0);
    EXPECT_EQ(sdk.scale.calls().back().farg(2), -1.0);
    // V * S * T: the model's z row flipped once.
    EXPECT_EQ(loaded, (M34{0, -1, 0, 2, 1, 0, 0, 3, 0, 0, -1, -9}));
  }
  // Scale, then S*T in place, then V*T into a third matrix.
  auto& cc = sdk.concat.calls();
  ASSERT_EQ(cc.size(), 4u);
  EXPECT_EQ(cc[0].arg(1), cc[0].arg(2));
  EXPECT_EQ(cc[0].arg(0), sdk.scale.call(0).arg(0));
  EXPECT_EQ(cc[1].arg(0), gx_view_matrix);
  EXPECT_EQ(cc[1].arg(1), cc[0].arg(2));
  EXPECT_EQ(load.calls().back().arg(0), cc[1].arg(2));
}

TEST_F(ViewStateTest, ScreenPassSetupOrderAndState) {
  Fake tev_op(kGXSetTevOp), blend(kGXSetBlendMode), zmode(kGXSetZMode), colour_in(kGXSetTevColorIn),
      cull(kGXSetCullMode);
  std::vector<uint32_t> proj_words;
  Fake proj(kGXSetProjection, [&](Ctx* c) { proj_words = words(c->r[3], 12); });
  MatrixFakes mtx;
  put_u8(kBypass, 1);
  put_words(gx_view_state::addr, {0xFFFFFFFF, 0xFFFFFFFF});
  dispatch(&c, kScreenPassSetup);

  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{kGXSetTevOp, kGXSetBlendMode, kGXSetBlendMode, kGXSetZMode,
                                   kGXSetTevColorIn, 0x800C2068, kGXSetProjection, 0x80099C88,
                                   kGXSetCullMode}));
  EXPECT_EQ(tev_op.call(0).arg(0), 0u);
  EXPECT_EQ(tev_op.call(0).arg(1), 0u);
  auto args = [](const FakeCall& f, int n) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(f.arg(i));
    return v;
  };
  EXPECT_EQ(args(blend.call(0), 4), (std::vector<uint32_t>{1, 4, 5, 0}));
  EXPECT_EQ(args(blend.call(1), 4), (std::vector<uint32_t>{1, 1, 0, 0}));
  EXPECT_EQ(args(zmode.call(0), 3), (std::vector<uint32_t>{1, 3, 1}));
  EXPECT_EQ(args(colour_in.call(0), 5), (std::vector<uint32_t>{0, 10, 8, 9, 15}));
  EXPECT_EQ(proj.call(0).arg(1), 0u);
  EXPECT_EQ(proj.call(0).arg(0), sdk.identity.call(0).arg(0));
  EXPECT_LT(proj.call(0).arg(0), kTestStackTop);  // a stack temporary
  EXPECT_EQ(cull.call(0).arg(0), 2u);
  EXPECT_EQ(R32(gx_view_state::addr), 0x103u);
  EXPECT_EQ(R32(gx_view_state::addr + 4), 0u);
  EXPECT_EQ(R8(kBypass), 0u);
  EXPECT_EQ(get_m44(gx_view_state::addr + gx_view_state::screen_matrix),
            (M44{0.5f, 0, 0, 0, 0, -0.25f, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1}));
  EXPECT_EQ(mtx.identity.call(0).arg(0), gx_view_state::addr + gx_view_state::screen_matrix);
}

TEST_F(ViewStateTest, EmptyFunctionDoesNothing) {
  put_u32(kM, 0x11223344);
  c.r[3] = kM;
  Ctx before = c;
  dispatch(&c, kEmptyD);
  EXPECT_EQ(R32(kM), 0x11223344u);
  EXPECT_EQ(c.r[3], before.r[3]);
  EXPECT_TRUE(fake_call_order().empty());
}
}  // namespace
