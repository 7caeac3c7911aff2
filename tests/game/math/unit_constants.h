// The vector routines' image constants that most modules' tests write as the game has them: zero,
// one, minus one and the unit-length tolerance (the tests' own tolerance where they give one).
// A test that needs another value of one of them writes it afterwards.
#pragma once
#include "game/math/vector.h"
#include "tests/support/guest_test.h"

inline void put_unit_constants(float unit_tolerance = 1e-5f) {
  put_f32(math::kImgZero, 0.0f);
  put_f32(math::kImgOne, 1.0f);
  put_f32(math::kImgMinusOne, -1.0f);
  put_f32(math::kImgUnitTolerance, unit_tolerance);
}
