/*
 * Drives the camera's set-up and update on a record in guest memory, then checks the fields they
 * write, the graphics view state and the calls they make. The fixture first writes the constants
 * that code reads; a test then runs init, changes record fields or the fakes' answers, and runs
 * update. Update takes its view from a builder function or, in matrix mode, from the record, and
 * works out inverses, screen matrices and axes only when it loaded a view. The projection is
 * redone either way. Expected values rest on the fixture's constants, so the two must change
 * together.
 */
#include "game/math/camera.h"

#include <cmath>

#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/math/view_state.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/support/vecmat.h"

namespace {
using namespace vecmat;
namespace K = math::camera_record;
using math::kGxViewMatrix;

constexpr uint32_t cam = math::kMainCamera;

// Matrices act on row vectors: a row is the image of an axis, and elements 12 to 14 are the
// translation. Here y goes to (0, cos a, sin a).
M44 rot_x(float a) {
  float s = std::sin(a), co = std::cos(a);
  return {1, 0, 0, 0, 0, co, s, 0, 0, -s, co, 0, 0, 0, 0, 1};
}
// Row 2 gives the sign of the turn: z goes to (sin a, 0, cos a), so a small positive angle swings
// z towards +x.
M44 rot_y(float a) {
  float s = std::sin(a), co = std::cos(a);
  return {co, 0, -s, 0, 0, 1, 0, 0, s, 0, co, 0, 0, 0, 0, 1};
}
// The determinant is 2 * 3 * (4 * 0 - 1 * -1) = 6, so an inverse exists. Unequal x and y scales
// make a mix-up of the axes visible.
constexpr M44 kProjection = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 1, 0, 0, -1, 0};

// The fakes record init's calls as well as update's. A test that counts or indexes calls must
// allow for that, since init alone calls the tangent twice.
class CameraTest : public GuestTest {
 protected:
  // Directions calls this again before each case, so it must stay repeatable. It resets tan_value
  // but not view.
  void SetUp() override {
    GuestTest::SetUp();
    put_f64(math::kImgCameraCrossAtanFactor, 0.25);
    put_f64(math::kImgCameraCrossTanFactor, 3.0);
    put_f32(math::kImgCameraFovK, 0.5f);
    put_f32(math::kImgCameraDefaultZ, 7.0f);
    put_f32(math::kImgCameraDefault216, 9.0f);
    put_f32(math::kImgCameraDefaultFov, 60.0f);
    put_f32(math::kImgCameraDefaultNear, 0.5f);
    put_f32(math::kImgCameraDefaultFar, 1000.0f);
    // Far is this numerator over the fov tangent. 100 / 0.0625 is exactly 1600 and 100 / 8 exactly
    // 12.5, so FarLimits can hit both limits without rounding.
    put_f64(math::kImgCameraFarNumerator, 100.0);
    put_f64(math::kImgCameraFarUpperLimit, 1600.0);
    // Differs from the 1600 limit, so replacing far can be told from clamping it.
    put_f32(math::kImgCameraFarAboveUpper, 2500.0f);
    put_f64(math::kImgCameraFarLowerLimit, 12.5);
    put_f32(math::kImgCameraAspect, 1.25f);
    put_f32(math::kImgCameraSdkFovFactor, 0.75f);
    // The S2N values map x to 2x + 1, and the N2S values map it to 0.5x + 0.5. That is no round
    // trip: 0.5 goes to 2 and comes back as 1.5, so tests must not expect the two screen matrices
    // to cancel.
    put_f32(math::kImgCameraS2N00, 2);
    put_f32(math::kImgCameraS2N11, -2);
    put_f32(math::kImgCameraS2N30, 1);  // also c_axis
    put_f32(math::kImgCameraS2N31, 1);  // also the 1.0 of the up formula
    put_f32(math::kImgCameraN2S00, 0.5f);
    put_f32(math::kImgCameraN2S11, -0.5f);
    put_f32(math::kImgCameraN2S31, 0.5f);
    put_f32(math::kImgCameraZero, 0.0f);
    put_f32(math::kImgCameraTilt, 0.3f);
    put_f64(math::kImgCameraUpTolerance, 1e-4);
    put_f32(math::kImgZFlip, -1.0f);  // the view state's z flip
    put_f32(math::kImgCameraRefAX, -1);
    put_f32(math::kImgCameraRefZ, 0.5f);
    put_f32(math::kImgCameraRefBX, 1);
    // Holds (0, 0, 1) here, not a y axis. Directions checks that its address reaches the aim call.
    put_v3(math::kImgUnitY, {0, 0, 1});
    put_v3(math::kImgCameraAimUp, {0, 1, 0});
    put_v3(math::kImgCameraHeadingRef, {0, 0, 1});
    tan_value = NAN;
  }
  void init() { math::camera_init(&c, cam); }
  // The whole of r3 after the update (the declaration's result is its low byte).
  uint32_t update() {
    math::camera_projection_update(&c, cam);
    return c.r[3];
  }

  // Handed back by the default builder's fake and read at call time, so a test may set it after
  // init.
  M44 view = kIdentity44;
  double tan_value;  // NaN: the real tangent
  VectorFakes vec;
  MatrixFakes mtx;
  Fake tan{crt::tan,
           [this](Ctx* c) { set_f1(c, std::isnan(tan_value) ? std::tan(c->f[1][0]) : tan_value); }};
  // Gives a real arc tangent, so results can be compared with std::atan while the argument is
  // still recorded.
  Fake atan{crt::math_double_kernel, &hle_adapt<hle_math_double_kernel>};
  // Ignores its numeric arguments, which keeps the derived matrices the same for any field of
  // view; ProjectionArguments checks the arguments themselves.
  Fake perspective{math::mtx44_perspective, [](Ctx* c) { put_m44(c->r[3], kProjection); }};
  Fake sdk_perspective{mtx::C_MTXPerspective};
  Fake gx_projection{gx::GXSetProjection};
  Fake rotation_x{math::mtx44_rotation_x,
                  [](Ctx* c) { put_m44(c->r[3], rot_x(float(c->f[1][0]))); }};
  Fake rotation_y{math::mtx44_rotation_y,
                  [](Ctx* c) { put_m44(c->r[3], rot_y(float(c->f[1][0]))); }};
  Fake aim{math::mtx44_aim};
  Fake to_angles{math::mtx44_to_angles};
  // Rounded to single, so a heading angle can be compared exactly with float(std::acos(x)).
  Fake arc_lookup{math::trig_arc_lookup, [](Ctx* c) { set_f1(c, float(std::acos(c->f[1][0]))); }};
  // The default view builder.
  Fake builder{math::mtx44_view_from_angles, [this](Ctx* c) { put_m44(c->r[3], view); }};
};

TEST_F(CameraTest, InitClearsAndSetsDefaults) {
  // With the record full of 0xAB, a field that init leaves alone cannot pass as zero or as a
  // default.
  mem_fill(cam, 0xAB, K::kSize);
  // 0.13 has no exact float, so the checks below can tell a tangent stored in single from one kept
  // in double.
  tan_value = 0.13;
  init();
  ASSERT_EQ(mtx.memset.count(), 1u);
  EXPECT_EQ(mtx.memset.call(0).arg(0), cam);
  EXPECT_EQ(mtx.memset.call(0).arg(2), 744u);
  EXPECT_EQ(RF32(cam + K::kFov), 60.0f);
  EXPECT_EQ(get_v3(cam + K::kPosition), (V3{0, 0, 7}));
  EXPECT_EQ(R32(cam + K::kViewBuilder), math::mtx44_view_from_angles.addr);
  // The serials must start equal: in matrix mode, equal serials mean that no view is loaded, so
  // nothing is taken until kViewSerial changes.
  EXPECT_EQ(RS32(cam + K::kViewSerial), -1);
  EXPECT_EQ(RS32(cam + K::kViewSerialApplied), -1);
  EXPECT_EQ(RF32(cam + K::kInit216), 9.0f);
  EXPECT_EQ(RF32(cam + K::kNear), 0.5f);
  EXPECT_EQ(RF32(cam + K::kFar), 1000.0f);
  // fov_tan = single(tan(single(60 * 0.5))); the arc tangent's argument is a double product.
  ASSERT_EQ(tan.count(), 2u);
  EXPECT_EQ(tan.call(0).farg(0), 30.0);
  EXPECT_EQ(RF32(cam + K::kFovTan), float(0.13));
  ASSERT_EQ(atan.count(), 1u);
  EXPECT_EQ(atan.call(0).farg(0), double(float(0.13)) * 3.0);
  // Both products are in double and only the result is rounded: 0.25 * atan(0.39) is about 0.093.
  // Half of that, about 0.046, goes to the second tangent.
  float cross = float(0.25 * std::atan(double(float(0.13)) * 3.0));
  EXPECT_EQ(RF32(cam + K::kFovCross), cross);
  EXPECT_EQ(tan.call(1).farg(0), double(cross * 0.5f));
  EXPECT_EQ(RF32(cam + K::kFovCrossTan), float(0.13));
  EXPECT_EQ(R32(cam + K::kMode), 0u);
  EXPECT_EQ(R32(cam + K::kWorldToScreen), 0u);
}

TEST_F(CameraTest, BuiltModeRebuildsInOrder) {
  init();
  put_v3(cam + K::kPosition, {1, 0, -2});
  put_v3(cam + K::kAngles, {0.5f, -0.25f, 0});
  // A bit other than bit 0, to show that update clears the whole word.
  put_u32(cam + K::kFlags, 0x80);
  // Init calls fakes too, so the log is emptied to hold update's calls alone.
  fake_call_order().clear();
  EXPECT_EQ(update(), 1u);
  // The sequence runs from the view and its inverse to the projection, its inverse and the cross
  // field of view, then the screen matrices, the axes with aim and facing, and last the two
  // reference points. Later steps read earlier results: the screen matrices need both inverses,
  // and the points need screen-to-world. The calls from vec3_scale to the multiply after
  // rotation_y belong to the heading.
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{math::mtx44_view_from_angles,
                                                      math::mtx44_invert,
                                                      crt::tan,
                                                      math::mtx44_perspective,
                                                      mtx::C_MTXPerspective,
                                                      gx::GXSetProjection,
                                                      math::mtx44_invert,
                                                      crt::math_double_kernel,
                                                      crt::tan,
                                                      math::mtx44_multiply,
                                                      math::mtx44_identity,
                                                      math::mtx44_multiply,
                                                      math::mtx44_multiply,
                                                      math::mtx44_identity,
                                                      math::mtx44_multiply,
                                                      math::mtx44_invert,
                                                      math::mtx44_transform_point,
                                                      math::vec3_normalize,
                                                      math::mtx44_aim,
                                                      math::mtx44_to_angles,
                                                      math::mtx44_rotation_x,
                                                      math::float_abs,
                                                      math::vec3_scale,
                                                      math::vec3_normalize,
                                                      math::vec3_dot,
                                                      math::trig_arc_lookup,
                                                      math::mtx44_rotation_y,
                                                      math::mtx44_multiply,
                                                      math::vec3_cross,
                                                      math::mtx44_project_point,
                                                      math::mtx44_project_point}));
  // Negated copies flip the sign bit exactly, zeros included.
  EXPECT_EQ(words(cam + K::kNegPosition, 3),
            (std::vector<uint32_t>{f32_bits(-1), f32_bits(-0.0f), f32_bits(2)}));
  EXPECT_EQ(words(cam + K::kNegAngles, 3),
            (std::vector<uint32_t>{f32_bits(-0.5f), f32_bits(0.25f), f32_bits(-0.0f)}));
  // The builder gets the negated copies, so these must be written before it is called.
  EXPECT_EQ(builder.call(0).arg(0), cam + K::kView);
  EXPECT_EQ(builder.call(0).arg(1), cam + K::kNegPosition);
  EXPECT_EQ(builder.call(0).arg(2), cam + K::kNegAngles);
  // The view went to the graphics view state (z flipped).
  EXPECT_EQ(RF32(kGxViewMatrix + 40), 1.0f);
  // The flip negates both row 2 and column 2. Element [2][2], at offset 40, is negated twice and
  // stays 1, while [0][2], at offset 8, is negated once and turns 0 into -0.
  EXPECT_EQ(R32(kGxViewMatrix + 8), f32_bits(-0.0f));
  EXPECT_EQ(R32(cam + K::kFlags), 0u);
  // A second call rebuilds again although nothing moved.
  EXPECT_EQ(update(), 1u);
  EXPECT_EQ(builder.count(), 2u);
}

TEST_F(CameraTest, ProjectionArguments) {
  init();
  tan_value = 0.125;  // far = 100 / 0.125 = 800
  update();
  const FakeCall& p = perspective.call(0);
  EXPECT_EQ(p.arg(0), cam + K::kProjection);
  // The full angle goes in here, while the tangent gets half of it.
  EXPECT_EQ(p.farg(0), 60.0);
  EXPECT_EQ(p.farg(1), 1.25);
  EXPECT_EQ(p.farg(2), 0.5);
  EXPECT_EQ(p.farg(3), 800.0);
  const FakeCall& s = sdk_perspective.call(0);
  // The SDK matrix is built with a narrower angle, 60 * 0.75 = 45, but the same aspect and planes.
  EXPECT_EQ(s.farg(0), 45.0);
  EXPECT_EQ(s.farg(1), 1.25);
  EXPECT_EQ(s.farg(2), 0.5);
  EXPECT_EQ(s.farg(3), 800.0);
  // The SDK matrix goes to a temporary on the guest stack, and that same buffer is what
  // GXSetProjection loads. Type 0 is GX_PERSPECTIVE.
  EXPECT_LT(s.arg(0), kTestStackTop);
  EXPECT_EQ(gx_projection.call(0).arg(0), s.arg(0));
  EXPECT_EQ(gx_projection.call(0).arg(1), 0u);
  // The inverse is that of the record's own projection, not of the SDK matrix.
  EXPECT_EQ(get_m44(cam + K::kProjectionInverse), inv44(kProjection));
  EXPECT_EQ(RF32(cam + K::kFovTan), 0.125f);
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
  // Only values strictly outside the limits are replaced: 100 / 0.03125 = 3200 gives 2500, and 100
  // / 16 = 6.25 gives the default far, 1000. A zero tangent is divided by all the same, and the
  // infinity is caught by the same comparisons.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    tan_value = k.tan;
    update();
    EXPECT_EQ(RF32(cam + K::kFar), k.far);
  }
  tan_value = NAN;
  // With the real tangent back, a NaN angle makes far NaN. It is neither above nor below a limit,
  // so it is stored as it is.
  put_f32(cam + K::kFov, NAN);
  update();
  EXPECT_TRUE(std::isnan(RF32(cam + K::kFar)));
}

TEST_F(CameraTest, MatrixModeEqualSerialsLoadsOnlyTheProjection) {
  init();
  put_u32(cam + K::kMode, 1);
  // Every bit but bit 0 is set, which shows that no other flag forces a build.
  put_u32(cam + K::kFlags, 0xFFFFFFFE);
  // Marker values in derived fields: any that changes would show that the view part of the update
  // ran.
  for (uint32_t off : {K::kWorldToScreen, K::kScreenToWorld, K::kAxisZ, K::kFacing, K::kViewInverse,
                       K::kRefPointA})
    put_u32(cam + off, 0xCAFEF00D);
  put_u32(kGxViewMatrix, 0x12345678);
  put_f32(cam + K::kFov, 40);
  EXPECT_EQ(update(), 0u);
  EXPECT_EQ(builder.count(), 0u);
  EXPECT_EQ(R32(kGxViewMatrix), 0x12345678u);
  for (uint32_t off : {K::kWorldToScreen, K::kScreenToWorld, K::kAxisZ, K::kFacing, K::kViewInverse,
                       K::kRefPointA})
    EXPECT_EQ(R32(cam + off), 0xCAFEF00Du) << off;
  EXPECT_EQ(perspective.call(0).farg(0), 40.0);
  EXPECT_EQ(gx_projection.count(), 1u);
  EXPECT_EQ(mtx.invert.count(), 1u);  // the projection's inverse only
  EXPECT_EQ(R32(cam + K::kFlags), 0u);
}

TEST_F(CameraTest, MatrixModeNewSerialLoadsTheSuppliedView) {
  init();
  put_u32(cam + K::kMode, 1);
  put_m44(cam + K::kView, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
  // Init left the applied serial at -1, so 7 counts as new.
  put_u32(cam + K::kViewSerial, 7);
  EXPECT_EQ(update(), 1u);
  EXPECT_EQ(builder.count(), 0u);
  EXPECT_EQ(RS32(cam + K::kViewSerialApplied), 7);
  EXPECT_EQ(RF32(kGxViewMatrix + 44), -5.0f);
  EXPECT_EQ(get_m44(cam + K::kViewInverse),
            (M44{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, -4, -5, 1}));
  // The turn matrix has no translation.
  EXPECT_EQ(words(cam + K::kCameraTurn + 48, 3), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(update(), 0u);  // the same serial again
  // Bit 0 of flags builds from position and angles for one call.
  put_u32(cam + K::kFlags, 1);
  EXPECT_EQ(update(), 1u);
  EXPECT_EQ(builder.count(), 1u);
  EXPECT_EQ(R32(cam + K::kFlags), 0u);
  // The forced build leaves the applied serial alone, so the supplied view still counts as loaded.
  EXPECT_EQ(RS32(cam + K::kViewSerialApplied), 7);
}

TEST_F(CameraTest, DerivedMatrices) {
  init();
  // A quarter turn about z plus a move: with rotation and translation both present, factors
  // multiplied in the wrong order give a different matrix.
  view = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  update();
  M44 s2n = kIdentity44, n2s = kIdentity44;
  s2n[0] = 2, s2n[5] = -2, s2n[12] = 1, s2n[13] = 1;
  n2s[0] = 0.5f, n2s[12] = 0.5f, n2s[5] = -0.5f, n2s[13] = 0.5f;
  M44 vinv = inv44(view), pinv = inv44(kProjection);
  // With row vectors the leftmost factor acts first: s2n, then the inverse projection, then the
  // inverse view.
  M44 s2w = mul44(s2n, mul44(pinv, vinv));
  EXPECT_EQ(get_m44(cam + K::kScreenToWorld), s2w);
  EXPECT_EQ(get_m44(cam + K::kWorldToScreen), mul44(mul44(view, kProjection), n2s));
  EXPECT_EQ(get_v3(cam + K::kRefPointA), xform({-1, 0.5f, 0.5f}, s2w, true));
  EXPECT_EQ(get_v3(cam + K::kRefPointB), xform({1, 0.5f, 0.5f}, s2w, true));
}

// Axis z is (0, 0, 1) turned by the inverse view. A heading is added when |y - 1| exceeds the
// tolerance, so straight up (y = 1, difference 0) has none, while straight down (y = -1,
// difference 2) does. Its angle is the arc cosine of a dot product and is negated when the axis
// points to -x.
TEST_F(CameraTest, Directions) {
  struct Case {
    const char* what;
    M44 view;
    V3 axis_z;
    bool heading;
    float heading_angle;
    double up_tolerance = 1e-4;
  } cases[] = {
      {"looking along z", kIdentity44, {0, 0, 1}, true, 0.0f},
      // |y - 1| of 1 is not over a tolerance of exactly 1.
      {"off up at the tolerance: no heading", kIdentity44, {0, 0, 1}, false, 0, 1.0},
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
    put_f64(math::kImgCameraUpTolerance, k.up_tolerance);
    init();
    view = k.view;
    // The fakes live through all the cases and their records grow, so turns are counted as a
    // difference and the other checks take the latest call.
    size_t turns = rotation_y.count();
    EXPECT_EQ(update(), 1u);
    V3 az = get_v3(cam + K::kAxisZ);
    EXPECT_EQ(az, k.axis_z);
    V3 up = get_v3(cam + K::kAxisUp);
    // Before normalising, y of the up axis is 1 - y * y of axis z. A vertical axis gives 1 - 1 =
    // 0, and the zero vector must come through as zero.
    EXPECT_EQ(RF32(cam + K::kAxisUp + 4), 1.0f - az.y * az.y == 0 ? 0.0f : 1.0f);
    EXPECT_EQ(get_v3(cam + K::kAxisSide), (V3{az.y * up.z - az.z * up.y, az.z * up.x - az.x * up.z,
                                              az.x * up.y - az.y * up.x}));
    const FakeCall& a = aim.calls().back();
    EXPECT_EQ(a.arg(0), cam + K::kAim);
    EXPECT_EQ(a.arg(1), math::kImgUnitY);
    EXPECT_EQ(a.arg(2), math::kImgCameraAimUp);
    EXPECT_EQ(a.arg(3), cam + K::kAxisUp);
    EXPECT_EQ(a.arg(4), cam + K::kAxisZ);
    EXPECT_EQ(a.arg(5), 0u);
    EXPECT_EQ(to_angles.calls().back().arg(0), cam + K::kAim);
    EXPECT_EQ(to_angles.calls().back().arg(1), cam + K::kAimAngles);
    EXPECT_EQ(rotation_x.calls().back().arg(0), cam + K::kFacing);
    EXPECT_EQ(rotation_x.calls().back().farg(0), double(0.3f));
    M44 facing = rot_x(0.3f);
    ASSERT_EQ(rotation_y.count() - turns, k.heading ? 1u : 0u);
    if (k.heading) {
      EXPECT_EQ(rotation_y.calls().back().farg(0), double(k.heading_angle));
      // Tilt comes first and heading second; swapping the factors would tilt about the wrong axis.
      facing = mul44(facing, rot_y(k.heading_angle));
    }
    // The translation is half of the matrix's own y row, taken after the heading is applied. With
    // tilt alone it is about (0, 0.478, 0.148).
    facing[12] = 0.5f * facing[4];
    facing[13] = 0.5f * facing[5];
    facing[14] = 0.5f * facing[6];
    EXPECT_EQ(get_m44(cam + K::kFacing), facing);
  }
}

TEST_F(CameraTest, AxisUpKeepsTheSignsAndTheRoundingOfItsProducts) {
  init();
  update();
  // axis_z = (0, 0, 1): (-0 * 0, 1 - 0, -1 * 0) before normalising.
  EXPECT_EQ(words(cam + K::kAxisUp, 3),
            (std::vector<uint32_t>{f32_bits(-0.0f), f32_bits(1.0f), f32_bits(-0.0f)}));

  // axis_z = (0, 0.9f, 1): y is 1 - single(0.9f * 0.9f), 0x3E428F60 (in double, 0x3E428F5F).
  std::vector<uint32_t> before_normalising;
  // Takes over from the fixture's normalise and leaves the vector unscaled. The address test is
  // needed because the heading vector is normalised through the same function.
  Fake normalize(math::vec3_normalize, [&](Ctx* c) {
    if (c->r[3] == cam + K::kAxisUp) before_normalising = words(c->r[3], 3);
  });
  // Inverting this view turns the -0.9f into 0.9f, which gives the axis (0, 0.9f, 1).
  view = {1, 0, 0, 0, 0, 1, 0, 0, 0, -0.9f, 1, 0, 0, 0, 0, 1};
  update();
  ASSERT_EQ(get_v3(cam + K::kAxisZ), (V3{0, 0.9f, 1}));
  EXPECT_EQ(before_normalising, (std::vector<uint32_t>{f32_bits(-0.0f), 0x3E428F60u, 0xBF666666u}));
}

TEST_F(CameraTest, CustomViewBuilderIsDispatched) {
  init();
  bool called = false;
  // Update inverts and uses whatever the builder leaves at r3, so a replacement has to write a
  // full matrix there.
  Fake other(0x80123450, [&](Ctx* c) {
    called = true;
    put_m44(c->r[3], kIdentity44);
  });
  // Must follow init, which stores the default builder in this field.
  put_u32(cam + K::kViewBuilder, 0x80123450);
  update();
  EXPECT_TRUE(called);
  EXPECT_EQ(builder.count(), 0u);
}
}  // namespace
