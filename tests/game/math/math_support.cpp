/*
 * Fills guest memory with the constants that the math code reads and replaces its runtime routines
 * with host versions. put_math_constants must run before any code that loads those constants.
 * MathFakes covers the square root, trigonometry, memory copy and random numbers, the last served
 * from a queue that the test fills.
 */
#include "tests/game/math/math_support.h"

#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/system/memory.h"
#include "sdk/crt/crt.h"
#include "tests/game/math/unit_constants.h"
#include "tests/support/mem_fakes.h"

using namespace vecmat;

void put_math_constants() {
  put_unit_constants(img::kUnitTolerance);
  put_f32(math::kImgTrigAngleScale, 325.94932f);
  put_f32(math::kImgTrigAngleStep, 0.0030679616f);
  put_f32(math::kImgTrigAngleEnd, img::kAngleEnd);
  put_f32(math::kImgTrigArcScale, 1024.0f);
  put_f32(math::kImgTrigArcStep, 1.0f / 1024.0f);
  put_f32(math::kImgPi, img::kPi);
  // An integer with its sign bit flipped, placed under the high word 0x43300000, reads as 2^52 +
  // 2^31 + n, and subtracting this bias leaves n. For n = -1 the low word is 0x7FFFFFFF.
  put_f64(math::kImgSignedBias, 0x1p52 + 0x1p31);  // words 0x43300000, 0x80000000
  put_f64(math::kImgTrigEndTolerance, img::kEndTolerance);
  put_f32(math::kImgBoundsMinStart, 1e30f);
  put_f32(math::kImgBoundsMaxStart, -1e30f);
  put_f32(math::kImgFovFactor, img::kFovFactor);
  put_f32(math::kImgByteFull, 255.0f);
  put_f32(math::kImgDepthFactor, img::kDepthFactor);
  put_f32(math::kImgPlaneNormalFactor, 1.0f);
  put_f32(math::kImgTurnSameThreshold, 1.0f);
  put_f64(math::kImgUnsignedBias, 0x1p52);  // words 0x43300000, 0
  put_f32(math::kImgParallelTolerance, img::kParallelTolerance);
  put_f64(math::kImgAnglesCosThreshold, img::kAnglesCosThreshold);
  put_f32(math::kImgAzimuthStep, img::kAzimuthStep);
  put_v3(math::kImgTurnFixedAxis, {1.0f, 0.0f, 0.0f});
  put_v3(math::kImgUnitY, {0.0f, 1.0f, 0.0f});
  put_m44(math::kImgBakedMatrix, kIdentity44);
}

MathFakes::MathFakes()
    : sqrt_(crt::square_root, &hle_adapt<hle_square_root>),
      sin_(crt::sine, &hle_adapt<hle_sine>),
      cos_(crt::cosine, &hle_adapt<hle_cosine>),
      tan_(crt::tan, &hle_adapt<hle_tan>),
      acos_(crt::arc_cosine, &hle_adapt<hle_arc_cosine>),
      asin_(crt::arc_sine, &hle_adapt<hle_arc_sine>),
      atan2_(crt::arc_tangent2, &hle_adapt<hle_arc_tangent2>),
      memcpy_flush(sys::memcpy_flush, fake_memcpy_body),
      rand_(crt::rand, [this](Ctx* c) {
        // Values are handed out in order, then 0 once the queue is empty: {5, 7} gives 5, 7, 0, 0.
        uint32_t v = rand_values.empty() ? 0 : rand_values.front();
        if (!rand_values.empty()) rand_values.pop_front();
        c->r[3] = v;
      }) {}
