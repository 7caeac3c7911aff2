// Timed text page of the attract display task: a black backdrop quad whose opacity follows the
// page time and up to three centred lines typed out character by character, fading at the end.
#include "game/flow/text_page.h"
#include <bit>

#include "game/flow/attract.h"
#include "runtime/guest.h"

namespace {

constexpr uint32_t kScreenQuadAdd = 0x80032EB8u;
constexpr uint32_t kScreenTextWidth = 0x800A8B74u;
constexpr uint32_t kScreenPrintf = 0x800A8934u;
constexpr uint32_t kStrcpy = 0x800E3960u;
constexpr uint32_t kCvtFp2Unsigned = 0x800DC218u;

// Doubles of the game image.
constexpr uint32_t kRevealEnd = 0x80389788u;
constexpr uint32_t kCharsPerSecond = 0x80389780u;
constexpr uint32_t kFadeInEnd = 0x80389790u;
constexpr uint32_t kBackdropRate = 0x80389798u;
constexpr uint32_t kHoldEnd = 0x803897A0u;
constexpr uint32_t kPageEnd = 0x803897A8u;
constexpr uint32_t kCloseSlope = 0x803897B8u;
constexpr uint32_t kCloseOffset = 0x803897B0u;
constexpr uint32_t kTextFadeRate = 0x803897D0u;
constexpr uint32_t kIntToDouble = 0x80389770u;
// Floats of the game image.
constexpr uint32_t kQuadGeometry[4] = {0x803897C0u, 0x803897C4u, 0x803897C8u, 0x803897CCu};
constexpr uint32_t kFirstLineY = 0x803897D8u;
constexpr uint32_t kStepAfterFirst = 0x80389754u;
constexpr uint32_t kStepAfterOthers = 0x803897E0u;
constexpr uint32_t kCentring = 0x80389750u;
constexpr uint32_t kTextSize = 0x803897DCu;
constexpr uint32_t kTextFourth = 0x8038972Cu;
// Screen size, small data of the text layer.
constexpr uint32_t kScreenWidth = 0x803888C4u, kScreenHeight = 0x803888C0u;

constexpr uint32_t kFont = 4, kStyle = 16;
constexpr uint32_t kLineBuffer = 20, kLineChars = 19;
constexpr uint32_t kFullReveal = 59;

// Line strings per variant; variant 3's last line depends on the settings.
constexpr uint32_t kLines[4][3] = {
    {0x80186A2Du, 0x80186A36u, 0x80186A3Bu},
    {0x80186A45u, 0x80186A52u, 0x80186A58u},
    {0x80186A5Eu, 0x80186A6Bu, 0x80186A73u},
    {0x80186A7Eu, 0x80186A36u, 0x80186A96u},
};
constexpr uint32_t kVariant3AltLine = 0x80186A8Bu;

// Signed integer to double the guest's way: exponent word 0x43300000 over the biased value,
// less the image's 2^52 + 2^31.
double int_to_double(int32_t v) {
  uint64_t bits = (uint64_t(0x43300000u) << 32) | (uint32_t(v) ^ 0x80000000u);
  return std::bit_cast<double>(bits) - RF64(kIntToDouble);
}

uint32_t to_unsigned(Ctx* c, double x) { return call<uint32_t>(c, kCvtFp2Unsigned, x); }

uint32_t backdrop_alpha(Ctx* c, uint32_t variant, double t) {
  if (t < RF64(kFadeInEnd)) return to_unsigned(c, t * RF64(kBackdropRate)) & 0xFF;
  if (t < RF64(kHoldEnd)) return 0x64;
  double end = RF64(kPageEnd);
  if ((variant == 2 || variant == 3) &&
      RS32(game_settings::address + game_settings::progress) <= 3) {
    if (t >= end) return 0xFF;
    double ramp = (t - RF64(kHoldEnd)) * RF64(kCloseSlope);
    return to_unsigned(c, ramp + RF64(kCloseOffset)) & 0xFF;
  }
  if (t < end) return to_unsigned(c, (end - t) * RF64(kBackdropRate)) & 0xFF;
  return 0;
}

}  // namespace

// r3 = variant 0..3, f1 = page time: draws one frame of the page. r3 = 1 when the page is over
// (only the backdrop was drawn), else 0.
GUEST_FN(80010470, 1000, flow::timed_text_page_draw) {
  uint32_t variant = uint8_t(c->r[3]);
  double t = c->f[1][0];
  GuestFrame fr(c, 3 * kLineBuffer);
  uint32_t n = t > RF64(kRevealEnd) ? kFullReveal
                                    : uint32_t(fctiw(c, t * RF64(kCharsPerSecond), true)) & 0xFF;

  uint32_t alpha = backdrop_alpha(c, variant, t);
  uint32_t backdrop = alpha << 24;
  call(c, kScreenQuadAdd, backdrop, backdrop, RF32(kQuadGeometry[0]), RF32(kQuadGeometry[1]),
       RF32(kQuadGeometry[2]), RF32(kQuadGeometry[3]));

  uint32_t colour;
  if (t < RF64(kHoldEnd)) {
    colour = 0xFFFFFFFFu;
  } else if (t < RF64(kPageEnd)) {
    uint32_t v = to_unsigned(c, (RF64(kPageEnd) - t) * RF64(kTextFadeRate));
    uint32_t lo = v | (v << 8);
    colour = lo | (lo << 16);
  } else {
    c->r[3] = 1;
    return;
  }

  // Lines of a variant the callers never pass stay empty.
  uint32_t line[3];
  for (uint32_t k = 0; k < 3; ++k) {
    line[k] = fr.at(kLineBuffer * k);
    W8(line[k], 0);
  }
  if (variant < 4) {
    for (uint32_t k = 0; k < 3; ++k) {
      uint32_t src = kLines[variant][k];
      if (variant == 3 && k == 2 && R8(game_settings::address + game_settings::alt_text) != 0)
        src = kVariant3AltLine;
      call(c, kStrcpy, line[k], src);
    }
  }

  float y = RF32(kFirstLineY);
  for (uint32_t k = 0; k < 3 && n != 0; ++k) {
    int32_t w = int32_t(call<uint32_t>(c, kScreenTextWidth, line[k], kFont));
    float wf = float(int_to_double(w));
    float x = (RF32(kScreenWidth) - wf) * RF32(kCentring);
    if (n > kLineChars) {
      n -= kLineBuffer;
    } else {
      W8(line[k] + n, 0);
      n = 0;
    }
    float sy = RF32(kScreenHeight) * y;
    call_variadic(c, kScreenPrintf, kFont, colour, kStyle, line[k], x, sy, RF32(kTextSize),
                  RF32(kTextFourth));
    y = y + RF32(k == 0 ? kStepAfterFirst : kStepAfterOthers);
    irq_check(c);
  }
  c->r[3] = 0;
}
