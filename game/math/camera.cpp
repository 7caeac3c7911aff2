// The camera record: defaults, and the per-frame rebuild of its view, projection, derived
// matrices and directions, with the loading of view and projection into the graphics processor.
#include "game/math/camera.h"

#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/math/view_state.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/mtx/mtx.h"

using namespace math;

namespace {
namespace cr = math::camera_record;

// single(tan(single(a * k_fov))): the product in single, the tangent in double.
float fov_tangent(Ctx* c, float a) {
  float x = a * K(kImgCameraFovK);
  return float(crt::tan(c, double(x)));
}

// fov_cross and fov_cross_tan from fov_tan (double products around the arc tangent).
void update_fov_cross(Ctx* c, uint32_t cam) {
  // Needs an up-to-date kFovTan, so both callers store it first. The second tangent starts from
  // the rounded single kept in kFovCross, not from the double.
  double at =
      crt::math_double_kernel(c, double(RF32(cam + cr::kFovTan)) * RF64(kImgCameraCrossTanFactor));
  float cross = float(RF64(kImgCameraCrossAtanFactor) * at);
  WF32(cam + cr::kFovCross, cross);
  WF32(cam + cr::kFovCrossTan, fov_tangent(c, cross));
}

// Flips the sign bit of each word, zeros included.
constexpr uint32_t kSignBit = 1u << 31;
void negate3(uint32_t dst, uint32_t src) {
  for (uint32_t i = 0; i < 12; i += 4) W32(dst + i, R32(src + i) ^ kSignBit);
}
}  // namespace

// r3 camera_record.
GUEST_FN(8001B0C4, 204, math::camera_init) {
  uint32_t cam = c->r[3];
  // Has to precede the defaults. It also leaves kMode at 0, so updates use the view builder until
  // a caller selects mode 1.
  crt::memset(c, cam, 0, cr::kSize);
  W32(cam + cr::kFov, R32(kImgCameraDefaultFov));
  W32(cam + cr::kPosition + vec3::kZ, R32(kImgCameraDefaultZ));
  W32(cam + cr::kViewBuilder, mtx44_view_from_angles.addr);
  // Equal serials mean no supplied view is pending. In mode 1, moving kViewSerial from -1 to 0
  // makes the next update load kView once and record 0 as applied; later calls then skip it.
  W32(cam + cr::kViewSerial, 0xFFFFFFFFu);
  W32(cam + cr::kViewSerialApplied, 0xFFFFFFFFu);
  W32(cam + cr::kInit216, R32(kImgCameraDefault216));
  WF32(cam + cr::kFovTan, fov_tangent(c, RF32(cam + cr::kFov)));
  update_fov_cross(c, cam);
  W32(cam + cr::kNear, R32(kImgCameraDefaultNear));
  W32(cam + cr::kFar, R32(kImgCameraDefaultFar));
}

// r3 camera_record; r3 = 1 when the view was rebuilt or reloaded.
GUEST_FN(8001B190, 1160, math::camera_projection_update) {
  uint32_t cam = c->r[3];
  uint32_t changed = 0;
  // Stack temporaries: the SDK projection, S2N / N2S / heading rotation, two small vectors.
  GuestFrame fr(c, 64 + 64 + 16 + 16);
  uint32_t sdk_proj = fr.at(0), tmp_mtx = fr.at(64), vec_a = fr.at(128), vec_b = fr.at(144);

  // 1-2. View.
  if (R32(cam + cr::kMode) == 1 && (R32(cam + cr::kFlags) & 1) == 0) {
    int32_t serial = RS32(cam + cr::kViewSerial);
    if (RS32(cam + cr::kViewSerialApplied) != serial) {
      gx_view_matrix_set(c, cam + cr::kView);
      mtx44_invert(c, cam + cr::kViewInverse, 0u, cam + cr::kView);
      W32(cam + cr::kViewSerialApplied, uint32_t(serial));
      changed = 1;
    }
  } else {
    // Reached in any mode but 1, or in mode 1 with flag bit 0 set. The build overwrites kView, and
    // step 5 clears the flags, so the bit forces it for one call only.
    negate3(cam + cr::kNegPosition, cam + cr::kPosition);
    negate3(cam + cr::kNegAngles, cam + cr::kAngles);
    call(c, R32(cam + cr::kViewBuilder), cam + cr::kView, cam + cr::kNegPosition,
         cam + cr::kNegAngles);
    gx_view_matrix_set(c, cam + cr::kView);
    mtx44_invert(c, cam + cr::kViewInverse, 0u, cam + cr::kView);
    changed = 1;
  }

  // 3. Projection, every call.
  float fov_tan = fov_tangent(c, RF32(cam + cr::kFov));
  WF32(cam + cr::kFovTan, fov_tan);
  // Far varies inversely with the tangent, replacing the stored value on every call. The limits
  // are tested on the rounded single, and a value equal to a limit is kept.
  float far = float(RF64(kImgCameraFarNumerator) / double(fov_tan));
  if (double(far) > RF64(kImgCameraFarUpperLimit))
    far = K(kImgCameraFarAboveUpper);
  else if (double(far) < RF64(kImgCameraFarLowerLimit))
    far = K(kImgCameraDefaultFar);
  WF32(cam + cr::kFar, far);
  float fov = RF32(cam + cr::kFov), aspect = K(kImgCameraAspect), near = RF32(cam + cr::kNear);
  mtx44_perspective(c, cam + cr::kProjection, fov, aspect, near, far);
  // Only this temporary is loaded into the graphics processor; the projection in the record serves
  // the inverse and the matrix products below.
  mtx::C_MTXPerspective(c, sdk_proj, fov * K(kImgCameraSdkFovFactor), aspect, near, far);
  gx_projection_load(c, sdk_proj);
  mtx44_invert(c, cam + cr::kProjectionInverse, 0u, cam + cr::kProjection);
  update_fov_cross(c, cam);

  // 4. Derived matrices.
  if (changed) {
    // Points are row vectors, so a product applies its left matrix first: unproject, then leave
    // camera space.
    mtx44_multiply(c, cam + cr::kScreenToWorld, cam + cr::kProjectionInverse,
                   cam + cr::kViewInverse);
    mtx44_identity(c, tmp_mtx);
    W32(tmp_mtx + 0, R32(kImgCameraS2N00));
    // Byte offset is 16 * row + 4 * column: 20 is [1][1], 48 is [3][0] and 52 is [3][1].
    W32(tmp_mtx + 20, R32(kImgCameraS2N11));
    W32(tmp_mtx + 48, R32(kImgCameraS2N30));
    W32(tmp_mtx + 52, R32(kImgCameraS2N31));
    // The destination is also an operand here and in later products, so mtx44_multiply must keep
    // working in place.
    mtx44_multiply(c, cam + cr::kScreenToWorld, tmp_mtx, cam + cr::kScreenToWorld);
    mtx44_multiply(c, cam + cr::kWorldToScreen, cam + cr::kView, cam + cr::kProjection);
    mtx44_identity(c, tmp_mtx);
    W32(tmp_mtx + 0, R32(kImgCameraN2S00));
    // Using one value h for scale and offset gives x * h + h, which takes -1 to 0 and 1 to 2h.
    W32(tmp_mtx + 48, R32(kImgCameraN2S00));
    W32(tmp_mtx + 20, R32(kImgCameraN2S11));
    W32(tmp_mtx + 52, R32(kImgCameraN2S31));
    mtx44_multiply(c, cam + cr::kWorldToScreen, cam + cr::kWorldToScreen, tmp_mtx);
  }

  // 5.
  W32(cam + cr::kFlags, 0);

  // 6. Directions.
  if (changed) {
    // c_axis and the 1.0 of the up formula are the screen-to-normalised [3][0] and [3][1].
    float zero = K(kImgCameraZero), c_axis = K(kImgCameraS2N30), one = K(kImgCameraS2N31);
    uint32_t az = cam + cr::kAxisZ;
    WF32(az, zero);
    WF32(az + 4, zero);
    WF32(az + 8, c_axis);
    uint32_t turn = cam + cr::kCameraTurn;
    mtx44_invert(c, turn, 0u, cam + cr::kView);
    // Clearing the translation row leaves a pure turn, so the axis is rotated but not moved by the
    // camera position.
    WF32(turn + 48, zero);
    WF32(turn + 52, zero);
    WF32(turn + 56, zero);
    mtx44_transform_point(c, az, az, turn);
    float dx = RF32(az), dy = RF32(az + 4), dz = RF32(az + 8);

    uint32_t up = cam + cr::kAxisUp;
    // Removes from world up its part along the unit axis d. For d = (0.6, 0.8, 0) this gives
    // (-0.48, 0.36, 0), perpendicular to d, and (-0.8, 0.6, 0) once normalised.
    WF32(up, (-dx) * dy);
    WF32(up + 4, one - dy * dy);
    WF32(up + 8, (-dz) * dy);
    vec3_normalize(c, up);

    mtx44_aim(c, cam + cr::kAim, kImgUnitY, kImgCameraAimUp, up, az, 0);
    mtx44_to_angles(c, cam + cr::kAim, cam + cr::kAimAngles);
    uint32_t facing = cam + cr::kFacing;
    mtx44_rotation_x(c, facing, K(kImgCameraTilt));

    float off_up = float_abs(c, dy - one);
    // With the axis close to straight up, its horizontal part is too short to give a heading, so
    // facing keeps the tilt alone.
    if (double(off_up) > RF64(kImgCameraUpTolerance)) {
      uint32_t h = vec_a;
      vec3_scale(c, h, az, c_axis);
      WF32(h + 4, zero);
      vec3_normalize(c, h);
      float cosine = vec3_dot(c, h, kImgCameraHeadingRef);
      float a = trig_arc_lookup(c, cosine);
      // The cosine is the same for a turn to either side, so the sign of x picks the direction.
      if (RF32(h) < zero) a = -a;
      mtx44_rotation_y(c, tmp_mtx, a);
      mtx44_multiply(c, facing, facing, tmp_mtx);
    }

    float k = K(kImgCameraFovK);
    // Moves the origin of facing by k along its own second row, so this must follow the heading
    // product.
    WF32(facing + 48, k * RF32(facing + 16));
    WF32(facing + 52, k * RF32(facing + 20));
    WF32(facing + 56, k * RF32(facing + 24));

    vec3_cross(c, cam + cr::kAxisSide, az, up);

    WF32(vec_b, K(kImgCameraRefAX));
    WF32(vec_b + 4, k);
    WF32(vec_b + 8, K(kImgCameraRefZ));
    // Relies on kScreenToWorld from step 4, rebuilt under the same changed condition.
    mtx44_project_point(c, cam + cr::kRefPointA, vec_b, cam + cr::kScreenToWorld);
    WF32(vec_b, K(kImgCameraRefBX));
    WF32(vec_b + 4, k);
    WF32(vec_b + 8, K(kImgCameraRefZ));
    mtx44_project_point(c, cam + cr::kRefPointB, vec_b, cam + cr::kScreenToWorld);
  }
  c->r[3] = changed;
}
