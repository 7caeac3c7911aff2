// Shared set-up of the status display drawing tests: the view, the image constants and a record
// of every queued quad with its stack words.
#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/effects/status_display.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "tests/support/guest_test.h"

namespace status_test {
namespace sp = effects::status_display_player;
namespace pr = play::player_record;

// Each player's part is sp::kSize bytes long and p is not range checked, so a p past the last part
// addresses whatever follows the record.
inline uint32_t block(uint32_t p) { return effects::kStatusDisplayRecord + sp::kSize * p; }
inline uint32_t tex(uint32_t p, uint32_t k) { return block(p) + sp::kTex + 4 * k; }

// The arguments of one queued quad, in the order the queue functions take them: x to sw come from
// registers, sh, colour and flag from the stack.
struct Quad {
  int32_t x, y, w, h, tex, u, v, sw;
  uint32_t sh, colour, flag;
  bool grey;  // queued through quad2d_add_colour
  bool operator==(const Quad&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Quad& q) {
  return o << "{" << q.x << "," << q.y << " " << q.w << "x" << q.h << " tex " << q.tex << " src "
           << q.u << "," << q.v << " " << q.sw << "x" << q.sh << " colour " << std::hex << q.colour
           << std::dec << " flag " << q.flag << (q.grey ? " grey" : "") << "}";
}

class StatusQuadTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    using namespace effects;
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    struct F {
      uint32_t a;
      float v;
    };
    // These are whole numbers or exact binary fractions, so a product such as 0.3125 x 640 = 200
    // carries no rounding. Tests about rounding overwrite them after this SetUp has run.
    for (const F& f :
         {F{kImgStatusZero, 0.0f}, F{kImgIconStepSign, -1.0f}, F{kImgStatusHalf, 0.5f},
          F{kImgPopupLength, 3.0f}, F{kImgStatusPeriod, 2.0f}, F{kImgStatusOne, 1.0f},
          F{kImgCentreFactor, 0.25f}, F{kImgPanelMiddleWidth, 0.375f}, F{kImgCountScale, 1.5f},
          F{kImgPopupQuadH, 0.125f}, F{kImgPanelShrink, 0.75f}, F{kImgPanelWidth, 0.3125f},
          F{kImgFadeScale, 255.0f}, F{kImgSplashStrength, 200.0f}, F{kImgLeftSide, 0.1875f},
          F{kImgPanelEdgeWidth, 0.25f}, F{kImgIconWidth, 0.625f}, F{kImgRightSide, 0.8125f}})
      put_f32(f.a, f.v);
    // Both fakes append to the same list, so the order of quads across the two functions is kept
    // and grey tells them apart.
    auto record = [this](bool grey) {
      return [this, grey](Ctx* k) {
        // r1 is the stack pointer. The first eight integer arguments sit in r3 to r10, and the
        // remaining ones are read from the stack at +8, +12 and +16.
        const uint32_t s = k->r[1];
        EXPECT_EQ(k->f[1][0], 0.0);  // rotation: the zero constant
        quads.push_back({int32_t(k->r[3]), int32_t(k->r[4]), int32_t(k->r[5]), int32_t(k->r[6]),
                         int32_t(k->r[7]), int32_t(k->r[8]), int32_t(k->r[9]), int32_t(k->r[10]),
                         R32(s + 8), R32(s + 12), R32(s + 16), grey});
        k->r[3] = 1;
      };
    };
    textured.body(record(false));
    coloured.body(record(true));
  }
  // Grows during the whole test, so a test that compares several calls clears it between them.
  std::vector<Quad> quads;
  Fake textured{draw2d::quad2d_add};
  Fake coloured{draw2d::quad2d_add_colour};
};
}  // namespace status_test
