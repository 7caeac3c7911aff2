// The camera record: defaults, and the per-frame rebuild of its view, projection, derived
// matrices and directions, with the loading of view and projection into the graphics processor.
#include "game/math/camera.h"

#include "runtime/guest.h"

namespace {
using K = camera_record;

// Game image constants.
constexpr uint32_t kCrossAtanFactor = 0x80389AB8;  // double
constexpr uint32_t kCrossTanFactor = 0x80389AC0;   // double
constexpr uint32_t kFovK = 0x80389AC8;             // k_fov
constexpr uint32_t kDefaultZ = 0x80389ACC;
constexpr uint32_t kDefault216 = 0x80389AD0;
constexpr uint32_t kDefaultFov = 0x80389AD4;
constexpr uint32_t kDefaultNear = 0x80389AD8;
constexpr uint32_t kDefaultFar = 0x80389ADC;     // also the far below the lower limit
constexpr uint32_t kFarNumerator = 0x80389AE0;   // double
constexpr uint32_t kFarUpperLimit = 0x80389AE8;  // double
constexpr uint32_t kFarAboveUpper = 0x80389AF0;
constexpr uint32_t kFarLowerLimit = 0x80389AF8;  // double
constexpr uint32_t kAspect = 0x80389B00;
constexpr uint32_t kSdkFovFactor = 0x80389B04;
constexpr uint32_t kS2N00 = 0x80389B08, kS2N11 = 0x80389B0C, kS2N30 = 0x80389B10,
                   kS2N31 = 0x80389B14;
constexpr uint32_t kAxisZ = 0x80389B10;  // c_axis
constexpr uint32_t kOne = 0x80389B14;    // c_one
constexpr uint32_t kN2S00 = 0x80389B18, kN2S11 = 0x80389B1C, kN2S31 = 0x80389B20;
constexpr uint32_t kZero = 0x80389B24;
constexpr uint32_t kTilt = 0x80389B28;
constexpr uint32_t kUpTolerance = 0x80389B30;  // double
constexpr uint32_t kRefAX = 0x80389B38, kRefZ = 0x80389B3C, kRefBX = 0x80389B40;
constexpr uint32_t kAimForward = 0x801C488C, kAimUp = 0x801C48B0, kHeadingRef = 0x801C4898;

constexpr uint32_t kDefaultViewBuilder = 0x8009A390;  // mtx44_view_from_angles

// Routines called.
constexpr uint32_t kMemset = 0x8000443C;
constexpr uint32_t kTan = 0x800E9C60;
constexpr uint32_t kAtan = 0x800E952C;  // the runtime's double arc tangent kernel
constexpr uint32_t kCMtxPerspective = 0x800C2678;
constexpr uint32_t kGxViewMatrixSet = 0x80094568;
constexpr uint32_t kGxProjectionLoad = 0x800946B0;
constexpr uint32_t kMtx44Perspective = 0x8009AE74;
constexpr uint32_t kMtx44RotationX = 0x80099D88;
constexpr uint32_t kMtx44RotationY = 0x80099E5C;
constexpr uint32_t kMtx44Multiply = 0x8009A528;
constexpr uint32_t kMtx44Identity = 0x80099C88;
constexpr uint32_t kMtx44TransformPoint = 0x8009945C;
constexpr uint32_t kMtx44ProjectPoint = 0x800995AC;
constexpr uint32_t kMtx44Invert = 0x8009A9D8;
constexpr uint32_t kMtx44Aim = 0x8009B8D4;
constexpr uint32_t kMtx44ToAngles = 0x8009BBE8;
constexpr uint32_t kVec3Normalize = 0x800990D8;
constexpr uint32_t kVec3Scale = 0x8009C1EC;
constexpr uint32_t kVec3Dot = 0x8009C214;
constexpr uint32_t kVec3Cross = 0x800993B4;
constexpr uint32_t kFloatAbs = 0x8009C34C;
constexpr uint32_t kTrigArcLookup = 0x80099074;

// single(tan(single(a * k_fov))): the product in single, the tangent in double.
float fov_tangent(Ctx* c, float a) {
  float x = a * RF32(kFovK);
  return float(call<double>(c, kTan, double(x)));
}

// fov_cross and fov_cross_tan from fov_tan (double products around the arc tangent).
void update_fov_cross(Ctx* c, uint32_t cam) {
  double at = call<double>(c, kAtan, double(RF32(cam + K::fov_tan)) * RF64(kCrossTanFactor));
  float cross = float(RF64(kCrossAtanFactor) * at);
  WF32(cam + K::fov_cross, cross);
  WF32(cam + K::fov_cross_tan, fov_tangent(c, cross));
}

void negate3(uint32_t dst, uint32_t src) {
  for (uint32_t i = 0; i < 12; i += 4) W32(dst + i, R32(src + i) ^ 0x80000000u);
}
}  // namespace

// r3 camera_record.
GUEST_FN(8001B0C4, 204, math::camera_init) {
  uint32_t cam = c->r[3];
  call(c, kMemset, cam, 0, K::size);
  W32(cam + K::fov, R32(kDefaultFov));
  W32(cam + K::position + 8, R32(kDefaultZ));
  W32(cam + K::view_builder, kDefaultViewBuilder);
  W32(cam + K::view_serial, 0xFFFFFFFFu);
  W32(cam + K::view_serial_applied, 0xFFFFFFFFu);
  W32(cam + K::init_216, R32(kDefault216));
  WF32(cam + K::fov_tan, fov_tangent(c, RF32(cam + K::fov)));
  update_fov_cross(c, cam);
  W32(cam + K::near, R32(kDefaultNear));
  W32(cam + K::far, R32(kDefaultFar));
}

// r3 camera_record; r3 = 1 when the view was rebuilt or reloaded.
GUEST_FN(8001B190, 1160, math::camera_projection_update) {
  uint32_t cam = c->r[3];
  uint32_t changed = 0;
  // Stack temporaries: the SDK projection, S2N / N2S / heading rotation, two small vectors.
  GuestFrame fr(c, 64 + 64 + 16 + 16);
  uint32_t sdk_proj = fr.at(0), tmp_mtx = fr.at(64), vec_a = fr.at(128), vec_b = fr.at(144);

  // 1-2. View.
  if (R32(cam + K::mode) == 1 && (R32(cam + K::flags) & 1) == 0) {
    int32_t serial = RS32(cam + K::view_serial);
    if (RS32(cam + K::view_serial_applied) != serial) {
      call(c, kGxViewMatrixSet, cam + K::view);
      call(c, kMtx44Invert, cam + K::view_inverse, 0, cam + K::view);
      W32(cam + K::view_serial_applied, uint32_t(serial));
      changed = 1;
    }
  } else {
    negate3(cam + K::neg_position, cam + K::position);
    negate3(cam + K::neg_angles, cam + K::angles);
    call(c, R32(cam + K::view_builder), cam + K::view, cam + K::neg_position, cam + K::neg_angles);
    call(c, kGxViewMatrixSet, cam + K::view);
    call(c, kMtx44Invert, cam + K::view_inverse, 0, cam + K::view);
    changed = 1;
  }

  // 3. Projection, every call.
  float fov_tan = fov_tangent(c, RF32(cam + K::fov));
  WF32(cam + K::fov_tan, fov_tan);
  float far = float(RF64(kFarNumerator) / double(fov_tan));
  if (double(far) > RF64(kFarUpperLimit))
    far = RF32(kFarAboveUpper);
  else if (double(far) < RF64(kFarLowerLimit))
    far = RF32(kDefaultFar);
  WF32(cam + K::far, far);
  float fov = RF32(cam + K::fov), aspect = RF32(kAspect), near = RF32(cam + K::near);
  call(c, kMtx44Perspective, cam + K::projection, fov, aspect, near, far);
  call(c, kCMtxPerspective, sdk_proj, fov * RF32(kSdkFovFactor), aspect, near, far);
  call(c, kGxProjectionLoad, sdk_proj);
  call(c, kMtx44Invert, cam + K::projection_inverse, 0, cam + K::projection);
  update_fov_cross(c, cam);

  // 4. Derived matrices.
  if (changed) {
    call(c, kMtx44Multiply, cam + K::screen_to_world, cam + K::projection_inverse,
         cam + K::view_inverse);
    call(c, kMtx44Identity, tmp_mtx);
    W32(tmp_mtx + 0, R32(kS2N00));
    W32(tmp_mtx + 20, R32(kS2N11));
    W32(tmp_mtx + 48, R32(kS2N30));
    W32(tmp_mtx + 52, R32(kS2N31));
    call(c, kMtx44Multiply, cam + K::screen_to_world, tmp_mtx, cam + K::screen_to_world);
    call(c, kMtx44Multiply, cam + K::world_to_screen, cam + K::view, cam + K::projection);
    call(c, kMtx44Identity, tmp_mtx);
    W32(tmp_mtx + 0, R32(kN2S00));
    W32(tmp_mtx + 48, R32(kN2S00));
    W32(tmp_mtx + 20, R32(kN2S11));
    W32(tmp_mtx + 52, R32(kN2S31));
    call(c, kMtx44Multiply, cam + K::world_to_screen, cam + K::world_to_screen, tmp_mtx);
  }

  // 5.
  W32(cam + K::flags, 0);

  // 6. Directions.
  if (changed) {
    float zero = RF32(kZero), c_axis = RF32(kAxisZ), one = RF32(kOne);
    uint32_t az = cam + K::axis_z;
    WF32(az, zero);
    WF32(az + 4, zero);
    WF32(az + 8, c_axis);
    uint32_t turn = cam + K::camera_turn;
    call(c, kMtx44Invert, turn, 0, cam + K::view);
    WF32(turn + 48, zero);
    WF32(turn + 52, zero);
    WF32(turn + 56, zero);
    call(c, kMtx44TransformPoint, az, az, turn);
    float dx = RF32(az), dy = RF32(az + 4), dz = RF32(az + 8);

    uint32_t up = cam + K::axis_up;
    WF32(up, (-dx) * dy);
    WF32(up + 4, one - dy * dy);
    WF32(up + 8, (-dz) * dy);
    call(c, kVec3Normalize, up);

    call(c, kMtx44Aim, cam + K::aim, kAimForward, kAimUp, up, az, 0);
    call(c, kMtx44ToAngles, cam + K::aim, cam + K::aim_angles);
    uint32_t facing = cam + K::facing;
    call(c, kMtx44RotationX, facing, RF32(kTilt));

    float off_up = call<float>(c, kFloatAbs, dy - one);
    if (double(off_up) > RF64(kUpTolerance)) {
      uint32_t h = vec_a;
      call(c, kVec3Scale, h, az, c_axis);
      WF32(h + 4, zero);
      call(c, kVec3Normalize, h);
      float cosine = call<float>(c, kVec3Dot, h, kHeadingRef);
      float a = call<float>(c, kTrigArcLookup, cosine);
      if (RF32(h) < zero) a = -a;
      call(c, kMtx44RotationY, tmp_mtx, a);
      call(c, kMtx44Multiply, facing, facing, tmp_mtx);
    }

    float k = RF32(kFovK);
    WF32(facing + 48, k * RF32(facing + 16));
    WF32(facing + 52, k * RF32(facing + 20));
    WF32(facing + 56, k * RF32(facing + 24));

    call(c, kVec3Cross, cam + K::axis_side, az, up);

    WF32(vec_b, RF32(kRefAX));
    WF32(vec_b + 4, k);
    WF32(vec_b + 8, RF32(kRefZ));
    call(c, kMtx44ProjectPoint, cam + K::ref_point_a, vec_b, cam + K::screen_to_world);
    WF32(vec_b, RF32(kRefBX));
    WF32(vec_b + 4, k);
    WF32(vec_b + 8, RF32(kRefZ));
    call(c, kMtx44ProjectPoint, cam + K::ref_point_b, vec_b, cam + K::screen_to_world);
  }
  c->r[3] = changed;
}
