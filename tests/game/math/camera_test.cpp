#include "game/math/camera.h"

#include <cmath>

#include "game/math/view_state.h"
#include "tests/game/math/math2_fakes.h"

namespace {
using namespace math2;
using K = camera_record;

constexpr uint32_t kInit = 0x8001B0C4, kUpdate = 0x8001B190;
constexpr uint32_t kTan = 0x800E9C60, kAtan = 0x800E952C, kCMtxPerspective = 0x800C2678,
                   kGXSetProjection = 0x800DAEE8, kPerspective = 0x8009AE74,
                   kRotationX = 0x80099D88, kRotationY = 0x80099E5C, kAim = 0x8009B8D4,
                   kToAngles = 0x8009BBE8, kArcLookup = 0x80099074, kViewBuilder = 0x8009A390;
constexpr uint32_t cam = main_camera;

M44 rot_x(float a) {
  float s = std::sin(a), co = std::cos(a);
  return {1, 0, 0, 0, 0, co, s, 0, 0, -s, co, 0, 0, 0, 0, 1};
}
M44 rot_y(float a) {
  float s = std::sin(a), co = std::cos(a);
  return {co, 0, -s, 0, 0, 1, 0, 0, s, 0, co, 0, 0, 0, 0, 1};
}
constexpr M44 kProjection = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 1, 0, 0, -1, 0};

class CameraTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f64(0x80389AB8, 0.25);
    put_f64(0x80389AC0, 3.0);
    put_floats(0x80389AC8, {0.5f, 7.0f, 9.0f, 60.0f, 0.5f, 1000.0f});
    put_f64(0x80389AE0, 100.0);
    put_f64(0x80389AE8, 1600.0);
    put_f32(0x80389AF0, 2500.0f);
    put_f64(0x80389AF8, 12.5);
    put_floats(0x80389B00, {1.25f, 0.75f, 2, -2, 1, 1, 0.5f, -0.5f, 0.5f, 0.0f, 0.3f});
    put_f64(0x80389B30, 1e-4);
    put_f32(0x8038B610, -1.0f);  // the view state's z flip
    put_floats(0x80389B38, {-1, 0.5f, 1});
    put_v3(0x801C488C, {0, 0, 1});
    put_v3(0x801C48B0, {0, 1, 0});
    put_v3(0x801C4898, {0, 0, 1});
    tan_value = NAN;
  }
  void init() {
    c.r[3] = cam;
    dispatch(&c, kInit);
  }
  uint32_t update() { return call<uint32_t>(&c, kUpdate, cam); }

  M44 view = kIdentity44;
  double tan_value;  // NaN: the real tangent
  VectorFakes vec;
  MatrixFakes mtx;
  Fake tan{kTan,
           [this](Ctx* c) { set_f1(c, std::isnan(tan_value) ? std::tan(c->f[1][0]) : tan_value); }};
  Fake atan{kAtan, [](Ctx* c) { set_f1(c, std::atan(c->f[1][0])); }};
  Fake perspective{kPerspective, [](Ctx* c) { put_m44(c->r[3], kProjection); }};
  Fake sdk_perspective{kCMtxPerspective};
  Fake gx_projection{kGXSetProjection};
  Fake rotation_x{kRotationX, [](Ctx* c) { put_m44(c->r[3], rot_x(float(c->f[1][0]))); }};
  Fake rotation_y{kRotationY, [](Ctx* c) { put_m44(c->r[3], rot_y(float(c->f[1][0]))); }};
  Fake aim{kAim};
  Fake to_angles{kToAngles};
  Fake arc_lookup{kArcLookup, [](Ctx* c) { set_f1(c, float(std::acos(c->f[1][0]))); }};
  Fake builder{kViewBuilder, [this](Ctx* c) { put_m44(c->r[3], view); }};
};

TEST_F(CameraTest, InitClearsAndSetsDefaults) {
  mem_fill(cam, 0xAB, K::size);
  tan_value = 0.13;
  init();
  ASSERT_EQ(mtx.memset.count(), 1u);
  EXPECT_EQ(mtx.memset.call(0).arg(0), cam);
  EXPECT_EQ(mtx.memset.call(0).arg(2), 744u);
  EXPECT_EQ(RF32(cam + K::fov), 60.0f);
  EXPECT_EQ(get_v3(cam + K::position), (V3{0, 0, 7}));
  EXPECT_EQ(R32(cam + K::view_builder), kViewBuilder);
  EXPECT_EQ(RS32(cam + K::view_serial), -1);
  EXPECT_EQ(RS32(cam + K::view_serial_applied), -1);
  EXPECT_EQ(RF32(cam + K::init_216), 9.0f);
  EXPECT_EQ(RF32(cam + K::near), 0.5f);
  EXPECT_EQ(RF32(cam + K::far), 1000.0f);
  // fov_tan = single(tan(single(60 * 0.5))); the arc tangent's argument is a double product.
  ASSERT_EQ(tan.count(), 2u);
  EXPECT_EQ(tan.call(0).farg(0), 30.0);
  EXPECT_EQ(RF32(cam + K::fov_tan), float(0.13));
  ASSERT_EQ(atan.count(), 1u);
  EXPECT_EQ(atan.call(0).farg(0), double(float(0.13)) * 3.0);
  float cross = float(0.25 * std::atan(double(float(0.13)) * 3.0));
  EXPECT_EQ(RF32(cam + K::fov_cross), cross);
  EXPECT_EQ(tan.call(1).farg(0), double(cross * 0.5f));
  EXPECT_EQ(RF32(cam + K::fov_cross_tan), float(0.13));
  EXPECT_EQ(R32(cam + K::mode), 0u);
  EXPECT_EQ(R32(cam + K::world_to_screen), 0u);
}

TEST_F(CameraTest, BuiltModeRebuildsInOrder) {
  init();
  put_v3(cam + K::position, {1, 0, -2});
  put_v3(cam + K::angles, {0.5f, -0.25f, 0});
  put_u32(cam + K::flags, 0x80);
  fake_call_order().clear();
  EXPECT_EQ(update(), 1u);
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{kViewBuilder,
                                                      kMtx44Invert,
                                                      kTan,
                                                      kPerspective,
                                                      kCMtxPerspective,
                                                      kGXSetProjection,
                                                      kMtx44Invert,
                                                      kAtan,
                                                      kTan,
                                                      kMtx44Multiply,
                                                      kMtx44Identity,
                                                      kMtx44Multiply,
                                                      kMtx44Multiply,
                                                      kMtx44Identity,
                                                      kMtx44Multiply,
                                                      kMtx44Invert,
                                                      kMtx44TransformPoint,
                                                      kVec3Normalize,
                                                      kAim,
                                                      kToAngles,
                                                      kRotationX,
                                                      kFloatAbs,
                                                      kVec3Scale,
                                                      kVec3Normalize,
                                                      kVec3Dot,
                                                      kArcLookup,
                                                      kRotationY,
                                                      kMtx44Multiply,
                                                      kVec3Cross,
                                                      kMtx44ProjectPoint,
                                                      kMtx44ProjectPoint}));
  // Negated copies flip the sign bit exactly, zeros included.
  EXPECT_EQ(words(cam + K::neg_position, 3),
            (std::vector<uint32_t>{f32_bits(-1), 0x80000000, f32_bits(2)}));
  EXPECT_EQ(words(cam + K::neg_angles, 3),
            (std::vector<uint32_t>{f32_bits(-0.5f), f32_bits(0.25f), 0x80000000}));
  EXPECT_EQ(builder.call(0).arg(0), cam + K::view);
  EXPECT_EQ(builder.call(0).arg(1), cam + K::neg_position);
  EXPECT_EQ(builder.call(0).arg(2), cam + K::neg_angles);
  // The view went to the graphics view state (z flipped).
  EXPECT_EQ(RF32(gx_view_matrix + 40), 1.0f);
  EXPECT_EQ(R32(gx_view_matrix + 8), 0x80000000u);
  EXPECT_EQ(R32(cam + K::flags), 0u);
  // A second call rebuilds again although nothing moved.
  EXPECT_EQ(update(), 1u);
  EXPECT_EQ(builder.count(), 2u);
}

TEST_F(CameraTest, ProjectionArguments) {
  init();
  tan_value = 0.125;  // far = 100 / 0.125 = 800
  update();
  const FakeCall& p = perspective.call(0);
  EXPECT_EQ(p.arg(0), cam + K::projection);
  EXPECT_EQ(p.farg(0), 60.0);
  EXPECT_EQ(p.farg(1), 1.25);
  EXPECT_EQ(p.farg(2), 0.5);
  EXPECT_EQ(p.farg(3), 800.0);
  const FakeCall& s = sdk_perspective.call(0);
  EXPECT_EQ(s.farg(0), 45.0);
  EXPECT_EQ(s.farg(1), 1.25);
  EXPECT_EQ(s.farg(2), 0.5);
  EXPECT_EQ(s.farg(3), 800.0);
  EXPECT_LT(s.arg(0), kTestStackTop);
  EXPECT_EQ(gx_projection.call(0).arg(0), s.arg(0));
  EXPECT_EQ(gx_projection.call(0).arg(1), 0u);
  EXPECT_EQ(get_m44(cam + K::projection_inverse), inv44(kProjection));
  EXPECT_EQ(RF32(cam + K::fov_tan), 0.125f);
}

TEST_F(CameraTest, FarLimits) {
  struct Case {
    const char* what;
    double tan;
    float far;
  } cases[] = {
      {"inside", 0.125, 800},
      {"equal to the upper limit stays", 0.0625, 1600},
      {"above the upper limit", 0.03125, 2500},
      {"equal to the lower limit stays", 8, 12.5f},
      {"below the lower limit", 16, 1000},
      {"zero tangent: +inf", 0.0, 2500},
      {"negative zero tangent: -inf", -0.0, 1000},
  };
  init();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    tan_value = k.tan;
    update();
    EXPECT_EQ(RF32(cam + K::far), k.far);
  }
  tan_value = NAN;
  put_f32(cam + K::fov, NAN);
  update();
  EXPECT_TRUE(std::isnan(RF32(cam + K::far)));
}

TEST_F(CameraTest, MatrixModeEqualSerialsLoadsOnlyTheProjection) {
  init();
  put_u32(cam + K::mode, 1);
  put_u32(cam + K::flags, 0xFFFFFFFE);
  for (uint32_t off : {K::world_to_screen, K::screen_to_world, K::axis_z, K::facing,
                       K::view_inverse, K::ref_point_a})
    put_u32(cam + off, 0xCAFEF00D);
  put_u32(gx_view_matrix, 0x12345678);
  put_f32(cam + K::fov, 40);
  EXPECT_EQ(update(), 0u);
  EXPECT_EQ(builder.count(), 0u);
  EXPECT_EQ(R32(gx_view_matrix), 0x12345678u);
  for (uint32_t off : {K::world_to_screen, K::screen_to_world, K::axis_z, K::facing,
                       K::view_inverse, K::ref_point_a})
    EXPECT_EQ(R32(cam + off), 0xCAFEF00Du) << off;
  EXPECT_EQ(perspective.call(0).farg(0), 40.0);
  EXPECT_EQ(gx_projection.count(), 1u);
  EXPECT_EQ(mtx.invert.count(), 1u);  // the projection's inverse only
  EXPECT_EQ(R32(cam + K::flags), 0u);
}

TEST_F(CameraTest, MatrixModeNewSerialLoadsTheSuppliedView) {
  init();
  put_u32(cam + K::mode, 1);
  put_m44(cam + K::view, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
  put_u32(cam + K::view_serial, 7);
  EXPECT_EQ(update(), 1u);
  EXPECT_EQ(builder.count(), 0u);
  EXPECT_EQ(RS32(cam + K::view_serial_applied), 7);
  EXPECT_EQ(RF32(gx_view_matrix + 44), -5.0f);
  EXPECT_EQ(get_m44(cam + K::view_inverse),
            (M44{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, -4, -5, 1}));
  // The turn matrix has no translation.
  EXPECT_EQ(words(cam + K::camera_turn + 48, 3), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(update(), 0u);  // the same serial again
  // Bit 0 of flags builds from position and angles for one call.
  put_u32(cam + K::flags, 1);
  EXPECT_EQ(update(), 1u);
  EXPECT_EQ(builder.count(), 1u);
  EXPECT_EQ(R32(cam + K::flags), 0u);
  EXPECT_EQ(RS32(cam + K::view_serial_applied), 7);
}

TEST_F(CameraTest, DerivedMatrices) {
  init();
  view = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  update();
  M44 s2n = kIdentity44, n2s = kIdentity44;
  s2n[0] = 2, s2n[5] = -2, s2n[12] = 1, s2n[13] = 1;
  n2s[0] = 0.5f, n2s[12] = 0.5f, n2s[5] = -0.5f, n2s[13] = 0.5f;
  M44 vinv = inv44(view), pinv = inv44(kProjection);
  M44 s2w = mul44(s2n, mul44(pinv, vinv));
  EXPECT_EQ(get_m44(cam + K::screen_to_world), s2w);
  EXPECT_EQ(get_m44(cam + K::world_to_screen), mul44(mul44(view, kProjection), n2s));
  EXPECT_EQ(get_v3(cam + K::ref_point_a), xform({-1, 0.5f, 0.5f}, s2w, true));
  EXPECT_EQ(get_v3(cam + K::ref_point_b), xform({1, 0.5f, 0.5f}, s2w, true));
}

TEST_F(CameraTest, Directions) {
  struct Case {
    const char* what;
    M44 view;
    V3 axis_z;
    bool heading;
    float heading_angle;
  } cases[] = {
      {"looking along z", kIdentity44, {0, 0, 1}, true, 0.0f},
      {"straight up: tilt only",
       {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1},
       {0, 1, 0},
       false,
       0},
      {"straight down: arc of 0, not negated",
       {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1},
       {0, -1, 0},
       true,
       float(std::acos(0.0f))},
      {"heading to -x is negated",
       {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1},
       {-1, 0, 0},
       true,
       -float(std::acos(0.0f))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    init();
    view = k.view;
    size_t turns = rotation_y.count();
    EXPECT_EQ(update(), 1u);
    V3 az = get_v3(cam + K::axis_z);
    EXPECT_EQ(az, k.axis_z);
    V3 up = get_v3(cam + K::axis_up);
    EXPECT_EQ(RF32(cam + K::axis_up + 4), 1.0f - az.y * az.y == 0 ? 0.0f : 1.0f);
    EXPECT_EQ(get_v3(cam + K::axis_side), (V3{az.y * up.z - az.z * up.y, az.z * up.x - az.x * up.z,
                                              az.x * up.y - az.y * up.x}));
    const FakeCall& a = aim.calls().back();
    EXPECT_EQ(a.arg(0), cam + K::aim);
    EXPECT_EQ(a.arg(1), 0x801C488Cu);
    EXPECT_EQ(a.arg(2), 0x801C48B0u);
    EXPECT_EQ(a.arg(3), cam + K::axis_up);
    EXPECT_EQ(a.arg(4), cam + K::axis_z);
    EXPECT_EQ(a.arg(5), 0u);
    EXPECT_EQ(to_angles.calls().back().arg(0), cam + K::aim);
    EXPECT_EQ(to_angles.calls().back().arg(1), cam + K::aim_angles);
    EXPECT_EQ(rotation_x.calls().back().arg(0), cam + K::facing);
    EXPECT_EQ(rotation_x.calls().back().farg(0), double(0.3f));
    M44 facing = rot_x(0.3f);
    ASSERT_EQ(rotation_y.count() - turns, k.heading ? 1u : 0u);
    if (k.heading) {
      EXPECT_EQ(rotation_y.calls().back().farg(0), double(k.heading_angle));
      facing = mul44(facing, rot_y(k.heading_angle));
    }
    facing[12] = 0.5f * facing[4];
    facing[13] = 0.5f * facing[5];
    facing[14] = 0.5f * facing[6];
    EXPECT_EQ(get_m44(cam + K::facing), facing);
  }
}

TEST_F(CameraTest, AxisUpKeepsTheSignsOfItsProducts) {
  init();
  update();
  // axis_z = (0, 0, 1): (-0 * 0, 1 - 0, -1 * 0) before normalising.
  EXPECT_EQ(words(cam + K::axis_up, 3),
            (std::vector<uint32_t>{0x80000000u, f32_bits(1.0f), 0x80000000u}));
}

TEST_F(CameraTest, CustomViewBuilderIsDispatched) {
  init();
  bool called = false;
  Fake other(0x80123450, [&](Ctx* c) {
    called = true;
    put_m44(c->r[3], kIdentity44);
  });
  put_u32(cam + K::view_builder, 0x80123450);
  update();
  EXPECT_TRUE(called);
  EXPECT_EQ(builder.count(), 0u);
}
}  // namespace
