// Fixture for the graphics stand-in's tests: the recorder starts empty for every test.
#pragma once
#include "sdk/gx/gx.h"
#include "tests/support/guest_test.h"

class GxTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
  }
};

// Two routines' addresses, for tests that still call them by address (call(&c, kGxBegin, ...)).
inline constexpr uint32_t kGxBegin = gx::GXBegin, kGxSetCullMode = gx::GXSetCullMode;
