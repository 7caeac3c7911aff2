// Stage 9: a new figure enters a row.
#include "game/stages/stage9_spawn.h"

#include "game/sound/sound_facade.h"
#include "game/stages/stage9.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace stages;
namespace so = stages::stage9_object;
namespace sr = stages::stage9_row;
namespace fg = stages::stage9_figure;

GUEST_FN(80078AE8, 512, stages::stage9_marker_spawn) {
  const uint8_t index = uint8_t(c->r[3]), side = uint8_t(c->r[4]), last = uint8_t(c->r[5]);
  if (index >= kStage9Rows) {
    c->r[3] = 255;
    return;
  }
  const uint32_t row = R32(kStage9Object) + so::kRows + index * sr::kSize;
  const float width = RF32(R32(row + sr::kParams) + stage9_params::kWidth);
  const float gap = K(kImgS9SpawnGap);
  // A figure still close to the entry side blocks the spawn, even with free slots left.
  int32_t slot = -1;
  for (uint32_t i = 0; i < sr::kFigureCount; ++i) {
    const uint32_t f = row + sr::kFigures + i * fg::kSize;
    if (R32(f + fg::kState) == 0) {
      if (slot < 0) slot = int32_t(i);
      continue;
    }
    const float x = RF32(f + fg::kX);
    if (side == 0 ? x < gap : x > width - gap) {
      c->r[3] = 0;
      return;
    }
  }
  if (slot < 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t f = row + sr::kFigures + uint32_t(slot) * fg::kSize;
  crt::memset(c, f, 0, fg::kSize);
  W8(f + fg::kSplash, 0xFF);
  W8(f + fg::kClimbOver, 0xFF);
  W32(f + fg::kState, 1);
  W8(f + fg::kKind, uint8_t(crt::rand(c) & 3));
  W8(f + fg::kDir, side == 0 ? 1 : 0);
  W8(f + fg::kBrake, last);
  W8(f + fg::kRowIndex, index);
  WF32(f + fg::kSpeed, RF32(last == 0 ? kImgS9Speed : kImgS9SpeedLast));
  WF32(f + fg::kX, side == 0 ? K(kImgS9Zero) : width);
  // Only a figure in one of the first four slots starts its rolling sound.
  if (slot < 4) W32(f + fg::kSound, sound::sound_play_cue(c, kStage9Bank, kCueStage9Roll));
  c->r[3] = 1;
}
