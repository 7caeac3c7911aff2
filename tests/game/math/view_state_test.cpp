/*
 * Runs the view and projection functions against simulated guest memory. A test writes a
 * row-vector 4x4 matrix and the state it needs, calls the function with the shared context c, then
 * reads back the 3x4 view matrix or the arguments the fakes recorded. The stored view matrix links
 * the setter and the model loader, since the second multiplies with what the first keeps, and the
 * bypass byte switches both. A bypass of 1 makes the setter store identity and the loader load
 * nothing.
 */
#include "game/math/view_state.h"

#include "game/math/matrix.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/support/vecmat.h"

namespace {
using namespace vecmat;
using math::kGxViewMatrix, math::kGxViewState;
namespace V = math::gx_view_state;

constexpr uint32_t kM = 0x80500000;
constexpr uint32_t kBypass = kGxViewState + V::kViewBypass;

class ViewStateTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // These two factors come back on the diagonal of the screen matrix. They are unequal, so a
    // swap of x and y would show.
    put_f32(math::kImgScreenX, 0.5f);
    put_f32(math::kImgScreenY, -0.25f);
    put_f32(math::kImgZFlip, -1.0f);
    put_f32(math::kImgModelXYScale, 1.0f);
  }
  void set_view(uint32_t m) { math::gx_view_matrix_set(&c, m); }
  SdkMtxFakes sdk;
};

TEST_F(ViewStateTest, ViewSetConvertsAndFlipsZ) {
  // Identity: the five flipped zeros become negative zeros.
  const uint32_t kMinusZero = f32_bits(-0.0f);
  put_m44(kM, kIdentity44);
  set_view(kM);
  // Compared as words because -0.0f equals 0.0f as a float. An entry changes sign when exactly one
  // of its row and column is 2, so the 1 at row 2, column 2 keeps its sign.
  EXPECT_EQ(words(kGxViewMatrix, 12),
            (std::vector<uint32_t>{f32_bits(1), 0, kMinusZero, 0, 0, f32_bits(1), kMinusZero, 0,
                                   kMinusZero, kMinusZero, f32_bits(1), kMinusZero}));
  // Pure translation: column 3 = (tx, ty, -tz).
  put_m44(kM, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
  set_view(kM);
  EXPECT_EQ(RF32(kGxViewMatrix + 12), 3.0f);
  EXPECT_EQ(RF32(kGxViewMatrix + 28), 4.0f);
  EXPECT_EQ(RF32(kGxViewMatrix + 44), -5.0f);
  // General: transposed 3x3, translation row to column 3; column 3 of M is never read, and
  // the words after the 3x4 matrix are not its.
  put_m44(kM, {1, 2, 3, NAN, 4, 5, 6, NAN, 7, 8, 9, NAN, 10, 11, 12, NAN});
  for (uint32_t w = 48; w < 64; w += 4) put_u32(kGxViewMatrix + w, 0xA5A5A5A5u);
  set_view(kM);
  // Row 0, column 2 takes the 7 and is negated once, while the 9 is flipped twice and stays
  // positive. A NaN from the last column of M would compare unequal to any expected value.
  EXPECT_EQ(get_m34(kGxViewMatrix), (M34{1, 4, -7, 10, 2, 5, -8, 11, -3, -6, 9, -12}));
  EXPECT_EQ(words(kGxViewMatrix + 48, 4), std::vector<uint32_t>(4, 0xA5A5A5A5u));
  EXPECT_EQ(sdk.identity.count(), 0u);
}

TEST_F(ViewStateTest, ViewSetBypassAndNull) {
  put_m44(kM, kIdentity44);
  put_u32(kGxViewMatrix, 0xDEADBEEF);
  set_view(0);
  EXPECT_EQ(R32(kGxViewMatrix), 0xDEADBEEFu);
  put_u8(kBypass, 1);
  // Scale 2 and translation 7 let the check below tell a stored identity from a converted source.
  put_m44(kM, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 7, 7, 7, 1});
  set_view(kM);
  ASSERT_EQ(sdk.identity.count(), 1u);
  EXPECT_EQ(sdk.identity.call(0).arg(0), kGxViewMatrix);
  EXPECT_EQ(get_m34(kGxViewMatrix), (M34{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  put_u8(kBypass, 2);  // only 1 bypasses
  set_view(kM);
  EXPECT_EQ(RF32(kGxViewMatrix), 2.0f);
  EXPECT_EQ(sdk.identity.count(), 1u);
}

TEST_F(ViewStateTest, ProjectionLoad) {
  Fake proj(gx::GXSetProjection);
  math::gx_projection_load(&c, 0u);
  EXPECT_EQ(proj.count(), 0u);
  math::gx_projection_load(&c, kM);
  ASSERT_EQ(proj.count(), 1u);
  EXPECT_EQ(proj.call(0).arg(0), kM);
  EXPECT_EQ(proj.call(0).arg(1), 0u);
}

TEST_F(ViewStateTest, ModelMatrixLoadCombinesWithTheView) {
  M34 loaded{};
  // Copies the matrix during the call, so the check sees what was handed over even if the
  // temporary is reused later.
  Fake load(gx::GXLoadPosMtxImm, [&](Ctx* c) { loaded = get_m34(c->r[3]); });
  for (uint8_t bypass : {1, 0, 2}) {
    SCOPED_TRACE(int(bypass));
    put_u8(kBypass, bypass);
    put_m34(kGxViewMatrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -5});  // a view 5 along -z
    // The z translation 4 becomes -4 under S and the view adds -5, which gives the expected -9.
    // Flipping after the view would give 1 instead.
    put_m44(kM, {0, 1, 0, 9, -1, 0, 0, 9, 0, 0, 1, 9, 2, 3, 4, 9});
    size_t before = load.count();
    uint32_t r = math::model_matrix_load(&c, kM);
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
  EXPECT_EQ(cc[1].arg(0), kGxViewMatrix);
  EXPECT_EQ(cc[1].arg(1), cc[0].arg(2));
  // cc[1] belongs to the bypass 0 round and the last load to the bypass 2 round, so this also
  // expects the temporary at the same address in both.
  EXPECT_EQ(load.calls().back().arg(0), cc[1].arg(2));
}

TEST_F(ViewStateTest, ScreenPassSetupOrderAndState) {
  Fake tev_op(gx::GXSetTevOp), blend(gx::GXSetBlendMode), zmode(gx::GXSetZMode),
      colour_in(gx::GXSetTevColorIn), cull(gx::GXSetCullMode);
  std::vector<uint32_t> proj_words;
  Fake proj(gx::GXSetProjection, [&](Ctx* c) { proj_words = words(c->r[3], 12); });
  MatrixFakes mtx;
  // Starts nonzero so that the 0 expected at the end shows the call cleared it.
  put_u8(kBypass, 1);
  put_words(kGxViewState, {0xFFFFFFFF, 0xFFFFFFFF});
  math::gx_screen_pass_setup(&c);

  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{gx::GXSetTevOp, gx::GXSetBlendMode, gx::GXSetBlendMode,
                                   gx::GXSetZMode, gx::GXSetTevColorIn, mtx::PSMTXIdentity,
                                   gx::GXSetProjection, math::mtx44_identity, gx::GXSetCullMode}));
  EXPECT_EQ(tev_op.call(0).arg(0), 0u);
  EXPECT_EQ(tev_op.call(0).arg(1), 0u);
  auto args = [](const FakeCall& f, int n) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(f.arg(i));
    return v;
  };
  EXPECT_EQ(args(blend.call(0), 4), (std::vector<uint32_t>{1, 4, 5, 0}));
  // The second blend setting replaces the first, so these arguments are the ones left in force.
  EXPECT_EQ(args(blend.call(1), 4), (std::vector<uint32_t>{1, 1, 0, 0}));
  EXPECT_EQ(args(zmode.call(0), 3), (std::vector<uint32_t>{1, 3, 1}));
  EXPECT_EQ(args(colour_in.call(0), 5), (std::vector<uint32_t>{0, 10, 8, 9, 15}));
  EXPECT_EQ(proj.call(0).arg(1), 0u);
  EXPECT_EQ(proj.call(0).arg(0), sdk.identity.call(0).arg(0));
  EXPECT_LT(proj.call(0).arg(0), kTestStackTop);  // a stack temporary
  EXPECT_EQ(cull.call(0).arg(0), 2u);
  EXPECT_EQ(R32(kGxViewState + V::kPassWord0), 0x103u);
  EXPECT_EQ(R32(kGxViewState + V::kPassWord1), 0u);
  EXPECT_EQ(R8(kBypass), 0u);
  // With row vectors this maps x to 0.5 x - 1 and y to -0.25 y + 1, so x from 0 to 4 spans -1 to 1
  // and y from 0 to 8 spans 1 to -1.
  EXPECT_EQ(get_m44(kGxViewState + V::kScreenMatrix),
            (M44{0.5f, 0, 0, 0, 0, -0.25f, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1}));
  EXPECT_EQ(mtx.identity.call(0).arg(0), kGxViewState + V::kScreenMatrix);
}

TEST_F(ViewStateTest, EmptyFunctionDoesNothing) {
  put_u32(kM, 0x11223344);
  c.r[3] = kM;
  Ctx before = c;
  math::empty_function_d(&c, kM);
  EXPECT_EQ(R32(kM), 0x11223344u);
  EXPECT_EQ(c.r[3], before.r[3]);
  EXPECT_TRUE(fake_call_order().empty());
}
}  // namespace
