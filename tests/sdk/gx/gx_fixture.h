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

// Guest addresses of the registered routines.
inline constexpr uint32_t kGxSetVtxDesc = 0x800D62A4, kGxClearVtxDesc = 0x800D6B34,
                          kGxSetVtxAttrFmt = 0x800D6B68, kGxSetArray = 0x800D722C,
                          kGxSetNumTexGens = 0x800D74A4, kGxBegin = 0x800D7E88,
                          kGxSetCullMode = 0x800D8078, kGxInitLightPos = 0x800D8998,
                          kGxInitLightColor = 0x800D89A8, kGxLoadLightObjImm = 0x800D89B4,
                          kGxSetChanMatColor = 0x800D8B08, kGxSetNumChans = 0x800D8BE0,
                          kGxSetChanCtrl = 0x800D8C04, kGxLoadTexObj = 0x800D91E4,
                          kGxSetNumIndStages = 0x800D9D10, kGxSetTevOp = 0x800D9DD0,
                          kGxSetTevColorIn = 0x800D9E64, kGxSetTevOrder = 0x800DA2D0,
                          kGxSetNumTevStages = 0x800DA42C, kGxSetBlendMode = 0x800DA7A0,
                          kGxSetZMode = 0x800DA848, kGxDrawCube = 0x800DAC54,
                          kGxSetProjection = 0x800DAEE8, kGxLoadPosMtxImm = 0x800DAFD8,
                          kGxLoadNrmMtxImm = 0x800DB028, kTplInitTexObj = 0x8016843C;
