// Stage 5: the computer painter, the create job, the tally, the result banner and rows, the
// frame and the destroy job.
#include "game/stages/stage5.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_mode.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/system/lists.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

using namespace stages;
namespace so = stages::stage5_object;
namespace sh = stages::stage5_shot;
namespace bx = stages::stage5_box;
namespace rg = stages::stage5_region;

namespace {
// The first five helpers here compute guest addresses, not values; callers read or write through
// R8, R16, W8 and so on. None checks its index, so a region number must be tested against
// kStage5Regions before it is passed in.
uint32_t region(uint32_t c) { return kStage5RegionTable + c * rg::kSize; }
uint32_t box(uint32_t obj, uint32_t c) { return obj + so::kRegionBoxes + c * bx::kSize; }
// Pixel counts are 16-bit, hence the step of 2 bytes per region; the painted counts below use the
// same step inside each painter's block.
uint32_t count_at(uint32_t obj, uint32_t c) { return obj + so::kPixelCounts + 2 * c; }
uint32_t painted_at(uint32_t obj, uint32_t i, uint32_t c) {
  return obj + so::kPainted + i * so::kPaintedStride + 2 * c;
}
uint32_t shot(uint32_t obj, uint32_t k) { return obj + so::kShots + k * sh::kSize; }
// Row-major offset shared by the region map and the owner map, so one (x, y) finds the same pixel
// in both. Callers clip first, because x = -1 would land on the end of the row above.
uint32_t pixel(int32_t x, int32_t y) { return uint32_t(y * kStage5MapWidth + x); }
// The mask keeps the result in 0..32767, so a following % gives a non-negative index.
int32_t rnd(Ctx* c) { return crt::rand(c) & 0x7FFF; }
// Arithmetic is modulo 65536: a delta of -1 turns 5 into 4, but would turn 0 into 65535. Callers
// may therefore take away only what was counted before.
void add16(uint32_t a, int32_t d) { W16(a, uint16_t(R16(a) + d)); }
}  // namespace

// Builds the bounding box of each region and the computer painter's candidate list, then chooses
// its first goal. The region map, pixel counts and kCpuIndex must already be set. Returns 1 in r3,
// or 0 when the list can't be created.
GUEST_FN(8006B9D0, 544, stages::stage5_region_setup) {
  const uint32_t obj = R32(kStage5Object);
  // One pass over the map gathers every region's extremes; regions without pixels are left.
  std::array<int32_t, kStage5Regions> left, top, right, bottom;
  // The minimums start past the far edge and the maximums at 0, so the first pixel found replaces
  // both minimums and later pixels can only widen the box.
  left.fill(kStage5MapWidth);
  top.fill(kStage5MapHeight);
  right.fill(0);
  bottom.fill(0);
  for (int32_t y = 0; y < kStage5MapHeight; ++y) {
    const uint32_t row = obj + so::kRegionMap + pixel(0, y);
    for (int32_t x = 0; x < kStage5MapWidth; ++x) {
      const uint32_t r = R8(row + uint32_t(x));
      // Pixels outside the regions carry a marker instead of a region number and must not index
      // the four arrays.
      if (r >= kStage5Regions) continue;
      left[r] = std::min(left[r], x);
      right[r] = std::max(right[r], x);
      top[r] = std::min(top[r], y);
      bottom[r] = std::max(bottom[r], y);
    }
    irq_check(c);
  }
  for (uint32_t r = 0; r < kStage5Regions; ++r) {
    if (R16(count_at(obj, r)) == 0) continue;
    const uint32_t b = box(obj, r);
    W16(b + bx::kLeft, uint16_t(left[r]));
    W16(b + bx::kTop, uint16_t(top[r]));
    // Extents are differences, not pixel counts: columns 10 to 14 give a width of 4. The
    // computer's offset, taken modulo 4, then falls on columns 10 to 13.
    W16(b + bx::kWidth, uint16_t(right[r] - left[r]));
    W16(b + bx::kHeight, uint16_t(bottom[r] - top[r]));
  }
  const uint32_t heap = sys::list_create(c, kStage5Regions, 0, 0);
  W32(obj + so::kRegionHeap, heap);
  if (heap == 0) {
    c->r[3] = 0;
    return;
  }
  WF32(obj + so::kCpuCooldown, K(kImgS5CpuStart));
  stages::stage5_cpu_pick_region(c);
  c->r[3] = 1;
}

// Chooses the region the computer paints next. Regions it already leads are left out; the others
// are listed under a key, and one of up to ten walked entries is drawn at random. Does nothing
// without a computer painter or a list.
GUEST_FN(8006BBF0, 608, stages::stage5_cpu_pick_region) {
  const uint32_t obj = R32(kStage5Object);
  const uint32_t m = R8(obj + so::kCpuIndex), heap = R32(obj + so::kRegionHeap);
  if (m == kStage5None || heap == 0) return;
  // The two painters are 0 and 1, so this is the opponent. The kStage5None test above has to come
  // first, or the subtraction would give a meaningless painter index.
  const uint32_t t = 1 - m;
  // The list is reused for each choice, so entries from the previous one must go before new keys
  // are inserted.
  sys::list_clear(c, heap);
  for (uint32_t r = 0; r < kStage5Regions; ++r) {
    if (R16(count_at(obj, r)) == 0) continue;
    const int32_t mine = R16(painted_at(obj, m, r)), theirs = R16(painted_at(obj, t, r));
    if (mine > theirs) continue;
    // Ties and deficits reach this line, so the divisor is at least 1. A region of value 12 gets
    // key 12 when level and key 3 when the computer is 3 pixels behind.
    const float key = sgl_div(float(R8(region(r) + rg::kValue)), float(theirs - mine + 1));
    sys::list_insert(c, heap, r, key);
  }
  // Holds ten 4-byte region numbers, which is why the walk below stops at k = 10.
  GuestFrame fr(c, 40);
  uint32_t k = 0;
  while (k < 10 && sys::list_walk(c, heap, fr.at(4 * k), 0) != 0) ++k;
  // With the computer ahead everywhere the list is empty and any region may come up, even one
  // without pixels; stage5_cpu_step turns such a goal down and asks again.
  const uint32_t goal = k == 0 ? uint32_t(rnd(c) % int32_t(kStage5Regions))
                               : R32(fr.at(4 * uint32_t(rnd(c) % int32_t(k))));
  W8(obj + so::kCpuGoal, uint8_t(goal));
  // The shot count belongs to the goal, so a new goal starts again from zero.
  W8(obj + so::kCpuGoalShots, 0);
}

// Runs the computer painter for one frame, with the frame time in f1. Once the cooldown is used up
// it either puts one shot in slot 2 or picks another goal. It must run after stage5_update has
// emptied the slots and before that function paints them.
GUEST_FN(8006BE50, 504, stages::stage5_cpu_step) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage5Object);
  const uint32_t cool = obj + so::kCpuCooldown;
  // While the cooldown is longer than this frame, only the time is taken off. Otherwise the
  // computer acts once, and the cooldown is set afresh at the end without carrying over the
  // remainder.
  if (dt < RF32(cool)) {
    WF32(cool, sgl_sub(RF32(cool), dt));
    return;
  }
  const uint32_t goal = R8(obj + so::kCpuGoal), m = R8(obj + so::kCpuIndex);
  const uint32_t shots = obj + so::kCpuGoalShots;
  // Firing is the default. A goal without pixels is refused outright, and after five shots a goal
  // is dropped once the computer's count exceeds the opponent's times the lead factor.
  bool fire = true;
  if (goal >= kStage5Regions || R16(count_at(obj, goal)) == 0) {
    fire = false;
  } else if (R8(shots) >= 5) {
    const float mine = float(R16(painted_at(obj, m, goal)));
    const float theirs = float(R16(painted_at(obj, 1 - m, goal)));
    fire = !(mine > sgl_mul(K(kImgS5CpuLead), theirs));
  }
  if (!fire) {
    // Changing goal takes the place of this turn's shot, and the cooldown is still restarted
    // below.
    stages::stage5_cpu_pick_region(c);
  } else {
    const uint32_t b = box(obj, goal), s = shot(obj, 2);
    // A box one pixel wide or high has extent 0: the shot stays on its one column or row.
    const int32_t w = R16(b + bx::kWidth), h = R16(b + bx::kHeight);
    W8(s + sh::kPlayer, uint8_t(m));
    // The random number is drawn even when the extent is 0, so each shot uses up two numbers
    // whatever the shape of the box.
    const int32_t rx = rnd(c);
    W32(s + sh::kX, uint32_t(R16(b + bx::kLeft) + (w != 0 ? rx % w : 0)));
    const int32_t ry = rnd(c);
    W32(s + sh::kY, uint32_t(R16(b + bx::kTop) + (h != 0 ? ry % h : 0)));
    W8(shots, uint8_t(R8(shots) + 1));
    // Twenty shots at one goal are the limit even if the lead was never reached. The shot just
    // written to slot 2 stays valid, since picking changes only the goal and its count.
    if (R8(shots) == 20) stages::stage5_cpu_pick_region(c);
  }
  WF32(cool, K(R8(obj + so::kSharedGun) != 0 ? kImgS5CpuShared : kImgS5AutoFire));
}

namespace {
// A stage file as loaded: its data, or 0 when it is missing or shorter than the `wanted` bytes
// the stage reads (logged, and the file closed); the stage then runs without it rather than
// reading past the loaded bytes.
uint32_t load_whole(Ctx* c, uint32_t name, uint32_t wanted, uint32_t* file, const char* without) {
  *file = sys::file_load(c, name, kStage5FileMode);
  const std::string shown = crt_read_str(name, 128);
  if (*file == 0) {
    log_line("stage5", "%s not loaded: %s", shown.c_str(), without);
    return 0;
  }
  const uint32_t data = sys::file_get_data(c, *file), size = sys::file_get_size(c, *file);
  if (data != 0 && size >= wanted) return data;
  log_line("stage5", "%s of %u bytes refused (%u wanted): %s", shown.c_str(), data == 0 ? 0u : size,
           wanted, without);
  sys::file_close(c, *file);
  return 0;
}

// The region map: file bytes by key to region numbers, with the regions' pixel counts.
void read_region_map(Ctx* c, uint32_t obj) {
  uint32_t file;
  const uint32_t data =
      load_whole(c, kStage5FileMap, kStage5MapFileSize, &file, "no pixel can be painted");
  if (data == 0) return;
  std::array<uint8_t, 256> by_key;
  by_key.fill(kStage5None);
  // Going downwards lets the lowest region win a shared key: if regions 3 and 7 had the same key,
  // 7 would be stored first and then replaced by 3.
  for (uint32_t r = kStage5Regions; r-- > 0;) by_key[R8(region(r) + rg::kKey)] = uint8_t(r);
  // Bytes 0 and 253 mean no region, and this must follow the loop so that it also overrides a
  // region record holding one of those keys.
  by_key[0] = by_key[253] = kStage5None;
  for (int32_t y = 0; y < kStage5MapHeight; ++y) {
    // Rows in the file are kStage5FileRow bytes apart while the map in the object is packed at
    // kStage5MapWidth, so the two offsets are computed separately.
    const uint32_t src = data + uint32_t(y) * kStage5FileRow;
    for (int32_t x = 0; x < kStage5MapWidth; ++x) {
      const uint8_t r = by_key[R8(src + uint32_t(x))];
      W8(obj + so::kRegionMap + pixel(x, y), r);
      if (r != kStage5None) add16(count_at(obj, r), 1);
    }
    irq_check(c);
  }
  sys::file_close(c, file);
}

// Reduces the file to 0 and 1 because paint() accepts only the value 1. Zero bytes are not
// written, which relies on the object having been cleared.
void read_mask(Ctx* c, uint32_t obj, uint32_t k, uint32_t name) {
  constexpr uint32_t kMaskBytes = kStage5MaskSide * kStage5MaskSide;
  uint32_t file;
  const uint32_t data = load_whole(c, name, kMaskBytes, &file, "its splats paint nothing");
  if (data == 0) return;  // the mask stays empty
  const uint32_t mask = obj + so::kMasks + k * kMaskBytes;
  for (uint32_t i = 0; i < kMaskBytes; ++i)
    if (R8(data + i) != 0) W8(mask + i, 1);
  sys::file_close(c, file);
}
}  // namespace

// Allocates and fills the stage object, loads its pictures and maps, and decides who paints. An
// existing object is kept as it is, though the splat list is emptied either way. The running flag
// is set even when allocation fails; stage5_update then reports the end at once.
GUEST_FN(8006C048, 1440, stages::stage5_create) {
  W32(kStage5SplatCount, 0);
  crt::memset(c, kStage5SplatList, 0, kStage5SplatCapacity * kStage5SplatSize);
  if (R32(kStage5Object) == 0) {
    const uint32_t obj = sys::mem_alloc(c, so::kSize, kStage5Category);
    W32(kStage5Object, obj);
    if (obj != 0) {
      // The general clear comes first; the fills after it give the fields whose empty value is
      // kStage5None, since 0 there would mean painter 0 or region 0.
      crt::memset(c, obj, 0, so::kSize);
      crt::memset(c, obj + so::kOwnerMap, kStage5None,
                  uint32_t(kStage5MapWidth * kStage5MapHeight));
      sys::wait_idle_frames(c, 1);
      crt::memset(c, obj + so::kRegionMap, kStage5None,
                  uint32_t(kStage5MapWidth * kStage5MapHeight));
      sys::wait_idle_frames(c, 1);
      W8(obj + so::kCpuIndex, kStage5None);
      const int32_t tex = draw2d::texture_load(c, kStage5NameRegionTex, 1, 0, -1);
      // The region texture only decides whether the map is read; its handle is released straight
      // afterwards and is not stored in the object.
      if (tex != 0) read_region_map(c, obj);
      draw2d::texture_release(c, tex);
      sys::wait_idle_frames(c, 1);
      GuestFrame fr(c, 128);
      // The three variants keep texture and mask under the same index. A variant without a texture
      // gets no mask, so it changes no pixels. The name buffer is reused, so the texture must be
      // loaded before the mask name overwrites it.
      for (uint32_t k = 0; k < 3; ++k) {
        crt::format_into_buffer(c, fr.at(), kStage5FmtSplat, k);
        const int32_t h = draw2d::texture_load(c, fr.at(), 1, 0, 1);
        W32(obj + so::kSplatTextures + 4 * k, uint32_t(h));
        if (h != 0) {
          crt::format_into_buffer(c, fr.at(), kStage5FmtMask, k);
          read_mask(c, obj, k, fr.at());
        }
        sys::wait_idle_frames(c, 1);
      }
      const std::array<std::pair<uint32_t, uint32_t>, 5> named = {{
          {kStage5NameBackground, so::kBackground},
          {kStage5NameBanner0, so::kBanners},
          {kStage5NameBanner1, so::kBanners + 4},
          {kStage5NameBannerCpu, so::kBanners + 8},
          {kStage5NameBannerNone, so::kBanners + 12},
      }};
      for (const auto& [name, at] : named)
        W32(obj + at, uint32_t(draw2d::texture_load(c, name, 2, 0, -1)));
      namespace pr = play::player_record;
      const uint32_t p0 = play::player(0), p1 = play::player(1);
      // In partner mode the second gun paints for player 0. Player 1 therefore doesn't count as in
      // play, which leaves painter 1 free for the computer.
      const bool shared = R8(p0 + pr::kPartnerMode) != 0;
      W8(obj + so::kSharedGun, shared ? 1 : 0);
      const bool in0 = RS32(p0 + pr::kState) == 1;
      const bool in1 = RS32(p1 + pr::kState) == 1 && !shared;
      W8(obj + so::kInPlay, in0 ? 1 : 0);
      W8(obj + so::kInPlay + 1, in1 ? 1 : 0);
      WF32(obj + so::kTimer, K(kImgS5StageTime));
      sys::wait_idle_frames(c, 1);
      // The computer takes the side without a player: 1 for partner mode or player 0 alone, 0 for
      // player 1 alone, and none when both or neither are in play.
      const uint8_t cpu = shared ? 1 : in0 && !in1 ? 1 : in1 && !in0 ? 0 : kStage5None;
      W8(obj + so::kCpuIndex, cpu);
      // Needs kCpuIndex from the line above and the counts from read_region_map, because it also
      // makes the first choice of goal.
      if (cpu != kStage5None) stages::stage5_region_setup(c);
      draw2d::overlay_list_clear(c);
      draw2d::overlay_list_set_float(c, K(kImgS5Zero), 20);
      sys::wait_idle_frames(c, 1);
      sound::sound_play_cue(c, kStage5Bank, kCueStage5Start);
    }
  }
  W8(scenes::kStageRunning, 1);
}

// Recomputes both sides' completion sums and points from the painted counts, replacing the earlier
// results. A region's value goes whole to the side with more pixels, and to neither on a tie;
// points are shared out by area.
GUEST_FN(8006C5E8, 584, stages::stage5_tally) {
  const uint32_t obj = R32(kStage5Object);
  uint32_t sum[2] = {0, 0}, points[2] = {0, 0};
  for (uint32_t r = 0; r < kStage5Regions; ++r) {
    const uint32_t n = R16(count_at(obj, r));
    // Also keeps the divisions below away from a zero pixel count.
    if (n == 0) continue;
    const uint32_t a = R16(painted_at(obj, 0, r)), b = R16(painted_at(obj, 1, r));
    const uint32_t value = R8(region(r) + rg::kValue);
    if (a > b) sum[0] += value;
    if (b > a) sum[1] += value;
    const float worth = float(RS32(region(r) + rg::kPoints));
    // Each region's share is cut to a whole number before it is added: 100 of 300 pixels in a
    // region worth 1000 gives 333.
    points[0] += crt::__cvt_fp2unsigned(c, sgl_mul(sgl_div(float(a), float(n)), worth));
    points[1] += crt::__cvt_fp2unsigned(c, sgl_mul(sgl_div(float(b), float(n)), worth));
  }
  for (uint32_t i = 0; i < 2; ++i) {
    W16(obj + so::kCompletion + 2 * i, uint16_t(sum[i]));
    W32(obj + so::kPoints + 4 * i, points[i]);
  }
}

// Draws one banner centred in the view, with the rotation in f1 and the scale in f2. The choice
// rests on the completion sums, so it shows the state left by the last stage5_tally.
GUEST_FN(8006C830, 484, stages::stage5_draw_result_banner) {
  const float rot = float(c->f[1][0]), scale = float(c->f[2][0]);
  const uint32_t obj = R32(kStage5Object);
  const int32_t w = fctiwz(c, sgl_mul(K(kImgS5BannerW), scale));
  const int32_t h = fctiwz(c, sgl_mul(K(kImgS5BannerH), scale));
  const int32_t x = (RS32(flow::kViewWidthPx) - w) >> 1;
  const int32_t y = (RS32(flow::kViewHeightPx) - h) >> 1;
  uint32_t at = so::kBanners + 12;  // nobody completed the picture
  // Side 0 is tested first and wins if both sums reach the limit. A completed side that is not in
  // play belongs to the computer and gets the third banner.
  if (R16(obj + so::kCompletion) >= kStage5CompleteSum)
    at = R8(obj + so::kInPlay) != 0 ? so::kBanners : so::kBanners + 8;
  else if (R16(obj + so::kCompletion + 2) >= kStage5CompleteSum)
    at = R8(obj + so::kInPlay + 1) != 0 ? so::kBanners + 4 : so::kBanners + 8;
  GuestFrame fr(c, 16);
  // These three words are not parameters of the quad call; they go through the guest frame, which
  // must be filled before the call and stay open across it.
  W32(fr.at(0), 512);
  W32(fr.at(4), 255);
  W32(fr.at(8), 0);
  draw2d::quad2d_add_colour(c, x, y, w, h, RS32(obj + at), 0, 0, 384,
                            sgl_add(rot, K(kImgS5BannerTurn)));
}

namespace {
uint32_t line(uint32_t i) { return kStageSetupRecord + i * stage_setup_row::kSize; }
// Side 0 and side 1 have separate fields in a row, so the side number selects the field here
// instead of an address step.
void line_side(uint32_t l, uint32_t i, int32_t points, int32_t count) {
  namespace row = stages::stage_setup_row;
  W32(l + (i == 0 ? row::kP0Points : row::kP1Points), uint32_t(points));
  W32(l + (i == 0 ? row::kP0Count : row::kP1Count), uint32_t(count));
}
// Totals build up in the stage object and are paid out by stage5_destroy. Filling the results
// twice would count them twice.
void add_total(uint32_t obj, uint32_t i, int32_t points) {
  const uint32_t t = obj + so::kTotals + 4 * i;
  W32(t, uint32_t(RS32(t) + points));
}
}  // namespace

// Rows: completion sums at 50 points, regions led at 250 points, the 10,000 point bonus for
// a completed picture, and the totals.
GUEST_FN(8006CA14, 828, stages::stage5_fill_results) {
  namespace row = stages::stage_setup_row;
  const uint32_t obj = R32(kStage5Object);
  // Clearing the record leaves row 3 blank, and row 2 as well when no bonus is given; the row
  // count is 5 all the same.
  crt::memset(c, kStageSetupRecord, 0, kStageSetupRecordSize);
  crt::strcpy(c, line(0) + row::kLabel, kStage5LabelCompletion);
  W32(line(0) + row::kUnitPoints, 50);
  int32_t sums[2];
  for (uint32_t i = 0; i < 2; ++i) {
    sums[i] = R16(obj + so::kCompletion + 2 * i);
    // A completion sum of 80, for example, gives 80 * 50 = 4000 points.
    line_side(line(0), i, sums[i] * 50, sums[i]);
    add_total(obj, i, sums[i] * 50);
  }
  crt::strcpy(c, line(1) + row::kLabel, kStage5LabelRegions);
  W32(line(1) + row::kUnitPoints, 250);
  int32_t led[2] = {0, 0};
  for (uint32_t r = 0; r < kStage5Regions; ++r) {
    const uint32_t a = R16(painted_at(obj, 0, r)), b = R16(painted_at(obj, 1, r));
    if (a > b) ++led[0];
    if (b > a) ++led[1];
  }
  for (uint32_t i = 0; i < 2; ++i) {
    line_side(line(1), i, led[i] * 250, led[i]);
    add_total(obj, i, led[i] * 250);
  }
  for (uint32_t i = 0; i < 2; ++i) {
    // Only a side in play can take the bonus, so a picture completed by the computer earns none.
    // The break gives it to one side at most, player 0 first.
    if (sums[i] < int32_t(kStage5CompleteSum) || R8(obj + so::kInPlay + i) == 0) continue;
    crt::strcpy(c, line(2) + row::kLabel, kStage5LabelBonus);
    W32(line(2) + (i == 0 ? row::kP0Points : row::kP1Points), 10000);
    add_total(obj, i, 10000);
    break;
  }
  crt::strcpy(c, line(4) + row::kLabel, kStage5LabelTotal);
  // Read only after the completion, region and bonus points have been added, so that the last row
  // agrees with what is paid out.
  W32(line(4) + row::kP0Points, R32(obj + so::kTotals));
  W32(line(4) + row::kP1Points, R32(obj + so::kTotals + 4));
  W8(kResultRowCount, 5);
  stages::stage_setup_object_load(c, R8(obj + so::kInPlay), R8(obj + so::kInPlay + 1), 0);
}

namespace {
// Trigger value 1 fires in the same frame, while value 2 waits for the auto-fire tick, which
// limits its rate.
bool fires(int32_t trigger, bool tick) { return trigger == 1 || (trigger == 2 && tick); }

// Paints splat variant v for painter p centred on (x, y), moving the painted counts along.
void paint(uint32_t obj, int32_t x, int32_t y, uint32_t p, uint32_t v) {
  // Masks lie one after another, kStage5MaskSide squared bytes each, so v must be one of the three
  // loaded variants.
  const uint32_t mask = obj + so::kMasks + v * kStage5MaskSide * kStage5MaskSide;
  for (int32_t i = 0; i < int32_t(kStage5MaskSide); ++i) {
    const int32_t my = y - 16 + i;
    // Rows only go downwards from here, so the first one below the map ends the splat, while rows
    // above it are merely skipped.
    if (my >= kStage5MapHeight) break;
    if (my < 0) continue;
    for (int32_t j = 0; j < int32_t(kStage5MaskSide); ++j) {
      const int32_t mx = x - 16 + j;
      if (mx < 0 || mx >= kStage5MapWidth) continue;
      if (R8(mask + uint32_t(i) * kStage5MaskSide + uint32_t(j)) != 1) continue;
      const uint32_t r = R8(obj + so::kRegionMap + pixel(mx, my));
      if (r == kStage5None) continue;
      const uint32_t at = obj + so::kOwnerMap + pixel(mx, my);
      const uint32_t o = R8(at);
      // A pixel the painter already owns must not be counted again, or the painted count could
      // exceed the region's size.
      if (o == p) continue;
      // Ownership and counts move together: when painter 0 takes a pixel from painter 1, that
      // region's count drops by 1 for painter 1 and rises by 1 for painter 0. An unowned pixel has
      // no count to reduce.
      if (o != kStage5None) add16(painted_at(obj, o, r), -1);
      W8(at, uint8_t(p));
      add16(painted_at(obj, p, r), 1);
    }
  }
}

// Reads entry i of a table of 4-byte floats. Most entries are used as fractions of the view size,
// but entry 11 is the text size and is not scaled.
float layout(uint32_t i) { return K(kImgS5Layout + 4 * i); }

// The score bar: panels, both sides' completion sums and points, the labels and the time.
void score_display(Ctx* c, uint32_t obj) {
  const float zero = K(kImgS5Zero);
  const float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);
  const auto X = [&](uint32_t i) { return sgl_mul(layout(i), w); };
  const auto Y = [&](uint32_t i) { return sgl_mul(layout(i), h); };
  const float size = layout(11), ty = Y(4);
  const auto label = [&](float x, float y, uint32_t text) {
    text::screen_printf_b(c, 4, 0xFFFFFFFFu, 1, text, x, y, zero, size, size, zero);
  };
  draw2d::screen_quad_add(c, 0xFF000000u, 0xFF000000u, zero, Y(0), w, Y(1));
  draw2d::screen_quad_add(c, 0xFF000000u, 0, zero, Y(2), w, Y(3));
  text::screen_printf(c, 4, 0xFFFF0000u, 1, kStage5FmtNumber, X(5), ty, size, zero,
                      uint32_t(R16(obj + so::kCompletion)), R32(obj + so::kPoints));
  label(X(6), ty, kStage5LabelCompletion);
  label(X(7), ty, kStage5TextA);
  text::screen_printf(c, 4, 0xFF0000FFu, 1, kStage5FmtNumber, X(8), ty, size, zero,
                      uint32_t(R16(obj + so::kCompletion + 2)), R32(obj + so::kPoints + 4));
  label(X(9), ty, kStage5TextB);
  // The time is cut to whole seconds, so 12.9 shows as 12 and the last second shows as 0 until the
  // time-up label replaces it.
  const float t = RF32(obj + so::kTimer);
  if (t > zero)
    text::screen_printf_b(c, 4, 0xFFFFFFFFu, 1, kStage5FmtNumber, X(10), ty, zero, size, size, zero,
                          uint32_t(fctiwz(c, t)));
  else
    label(X(10), ty, kStage5TextTimeUp);
  draw2d::screen_quad_add(c, 0, 0xFF000000u, zero, Y(12), w, Y(13));
  draw2d::screen_quad_add(c, 0xFF000000u, 0xFF000000u, zero, Y(14), w, Y(13));
  label(X(6), Y(15), kStage5TextC);
}
}  // namespace

// Runs one frame with the frame time in f1: collect shots, paint and tally them, draw the picture
// and the score bar, then act on the timer. The timer keeps falling below zero, and its negative
// range drives the time-up banner, the still banner and finally the results. r3 is 0 while the
// stage goes on and 1 when it is over.
GUEST_FN(8006CD50, 3288, stages::stage5_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t obj = R32(kStage5Object);
  if (obj == 0) {
    c->r[3] = 1;
    return;
  }
  const float zero = K(kImgS5Zero);
  const uint32_t timer = obj + so::kTimer;
  WF32(timer, sgl_sub(RF32(timer), dt));
  // Slots 0 and 1 belong to the guns and slot 2 to the computer. Emptying them each frame keeps an
  // old shot from being painted again.
  for (uint32_t k = 0; k < 3; ++k) W8(shot(obj, k) + sh::kPlayer, kStage5None);
  // Nothing is fired once time is up, nor in a frame of zero length, but drawing continues in both
  // cases.
  if (RF32(timer) > zero && dt > zero) {
    namespace ar = video::aim_record;
    const uint32_t aim0 = video::aim(0), aim1 = video::aim(1);
    const int32_t trig0 = RS32(aim0 + ar::kTrigger), trig1 = RS32(aim1 + ar::kTrigger);
    const uint32_t fire = obj + so::kAutoFire;
    bool tick = false;
    if (RF32(fire) > dt) {
      WF32(fire, sgl_sub(RF32(fire), dt));
    } else {
      tick = true;
      WF32(fire, K(kImgS5AutoFire));
      const bool pointer =
          RS32(video::kAimInputSource) == 64 || RS32(video::kAimInputSource + 4) == 65;
      if (pointer && (trig0 == 2 || trig1 == 2)) {
        const uint32_t held = obj + so::kHeldFire;
        // The flag alternates between 1 and 0 on successive ticks with a held trigger, so the
        // request goes out on every second one.
        if (R8(held) == 0) {
          W8(held, 1);
          W8(flow::kFadeRequest, 1);
        } else {
          W8(held, uint8_t(R8(held) - 1));
        }
      }
    }
    const auto put_shot = [&](uint32_t k, uint32_t p, uint32_t aim) {
      W8(shot(obj, k) + sh::kPlayer, uint8_t(p));
      W32(shot(obj, k) + sh::kX, R32(aim + ar::kX));
      W32(shot(obj, k) + sh::kY, R32(aim + ar::kY));
    };
    if (R8(obj + so::kInPlay) != 0 && fires(trig0, tick)) put_shot(0, 0, aim0);
    const bool shared = R8(obj + so::kSharedGun) != 0;
    // With a shared gun the second aim fires for painter 0 although player 1 is not marked as in
    // play.
    if ((shared || R8(obj + so::kInPlay + 1) != 0) && fires(trig1, tick))
      put_shot(1, shared ? 0 : 1, aim1);
    if (R8(obj + so::kCpuIndex) != kStage5None) stages::stage5_cpu_step(c, dt);
    bool any = false;
    for (uint32_t k = 0; k < 3; ++k) any = any || R8(shot(obj, k) + sh::kPlayer) != kStage5None;
    if (any) {
      // Slots are painted in order, so where shots of one frame overlap, the later slot owns the
      // pixels.
      for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t s = shot(obj, k), p = R8(s + sh::kPlayer);
        if (p == kStage5None) continue;
        const int32_t x = RS32(s + sh::kX), y = RS32(s + sh::kY);
        draw2d::overlay_list_add(c, x, y, p);
        // One random variant serves both the mask painted now and the texture drawn later, so the
        // visible splat matches the pixels counted.
        const uint32_t v = uint32_t(rnd(c) % 3);
        sound::sound_play_cue(c, kStage5Bank, kCueStage5Splat);
        paint(obj, x, y, p, v);
        // The list ends where the set-up record begins: a full list keeps its splats.
        const uint32_t n = R32(kStage5SplatCount);
        if (n < kStage5SplatCapacity) {
          const uint32_t e = kStage5SplatList + n * kStage5SplatSize;
          // The four words are x, y, painter and variant; the drawing loop below reads them back
          // at the same offsets. A shot that finds the list full has still been painted and
          // scored.
          W32(e, uint32_t(x));
          W32(e + 4, uint32_t(y));
          W32(e + 8, p);
          W32(e + 12, v);
          W32(kStage5SplatCount, n + 1);
        }
      }
      // Painted counts change only when a shot lands, so the sums are left alone in frames without
      // one.
      stages::stage5_tally(c);
    }
  }
  {
    GuestFrame fr(c, 16);
    W32(fr.at(0), 480);
    W32(fr.at(4), 255);
    W32(fr.at(8), 0);
    draw2d::quad2d_add_colour(c, 0, 0, 640, 480, RS32(obj + so::kBackground), 0, 0, 640, zero);
  }
  const uint32_t n = R32(kStage5SplatCount);
  // Splats are drawn from oldest to newest, so newer ones lie on top, in keeping with the owner
  // map.
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t e = kStage5SplatList + i * kStage5SplatSize;
    const uint32_t p = R32(e + 8);
    if (p == 0 || p == 1) {
      GuestFrame fr(c, 16);
      W32(fr.at(0), 32);
      W32(fr.at(4), p == 0 ? 0xFFFF2000u : 0xFF2020FFu);
      W32(fr.at(8), 0);
      draw2d::quad2d_add(c, RS32(e) - 16, RS32(e + 4) - 16, 32, 32,
                         RS32(obj + so::kSplatTextures + 4 * R32(e + 12)), 0, 0, 32, zero);
    }
    // Flushing at 0, 200, 400 and so on keeps the number of splats drawn between flushes to 200 at
    // most.
    if (i % 200 == 0) draw2d::draw2d_flush(c, 0);
    irq_check(c);
  }
  score_display(c, obj);
  draw2d::overlay_list_draw(c, dt);
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw(c);
  // The answer is set once the frame's last call is made: the calls leave their own in r3.
  c->r[3] = 0;
  const float t = RF32(timer);
  // A timer of exactly zero ends the frame here: play has stopped, but the time-up steps need a
  // negative value.
  if (!(t < zero)) return;
  if (t > K(kImgS5TimeUpEnd)) {
    // The first time-up frame only plays the two cues; the turning banner starts with the next
    // one.
    if (R8(obj + so::kTimeUpDone) == 0) {
      W8(obj + so::kTimeUpDone, 1);
      sound::sound_play_cue(c, kStage5Bank, kCueStage5TimeUpA);
      sound::sound_play_cue(c, kStage5Bank, kCueStage5TimeUpB);
    } else {
      // This reuses the constant that sets the computer's first cooldown, so changing that value
      // also changes how the banner scales.
      const float scale = t > K(kImgS5GrowEnd)
                              ? sgl_mul(sgl_add(K(kImgS5CpuStart), t), K(kImgS5GrowFactor))
                              : K(kImgS5BannerScale);
      stages::stage5_draw_result_banner(c, sgl_mul(t, K(kImgS5Spin)), scale);
    }
    c->r[3] = 0;
    return;
  }
  stages::stage5_draw_result_banner(c, K(kImgS5ResultTurn), K(kImgS5BannerScale));
  if (t > K(kImgS5ResultEnd)) {
    video::rumble_pattern_step(c, dt);
    // The pulse and cues are started once, while the rumble pattern is stepped in each frame of
    // this phase.
    if (R8(obj + so::kResultDone) == 0) {
      W8(obj + so::kResultDone, 1);
      video::rumble_pulse(c, 1, K(kImgS5StageTime), K(kImgS5PulseTime));
      sound::sound_play_cue(c, kStage5Bank, kCueStage5ResultA);
      sound::sound_play_cue(c, kStage5Bank, kCueStage5ResultB);
    }
    c->r[3] = 0;
    return;
  }
  // Adds to the totals each time it runs, so it belongs to the closing frame, the one that answers
  // 1.
  stages::stage5_fill_results(c);
  video::rumble_reset(c);
  draw2d::overlay_list_clear(c);
  draw2d::overlay_list_set_float(c, zero, 0);
  c->r[3] = 1;
}

// Pays out the totals, releases what the object holds and clears the running flag. Without an
// object only the flag changes.
GUEST_FN(8006DA28, 296, stages::stage5_destroy) {
  const uint32_t obj = R32(kStage5Object);
  if (obj != 0) {
    const uint32_t heap = R32(obj + so::kRegionHeap);
    if (heap != 0) sys::list_destroy(c, heap);
    // Must come before the object is freed, as the totals live in it. The computer's total is
    // dropped because its side is not in play, and a stage ended before its results adds 0.
    for (uint32_t i = 0; i < 2; ++i)
      if (R8(obj + so::kInPlay + i) != 0)
        play::player_add_score(c, i, RS32(obj + so::kTotals + 4 * i), 0);
    if (R32(obj + so::kBackground) != 0)
      for (uint32_t at = so::kBackground; at <= so::kBanners + 12; at += 4)
        draw2d::texture_release(c, RS32(obj + at));
    sys::mem_free(c, obj, kStage5Category);
    // The zeroed pointer makes a later stage5_create allocate a new object and keeps stage5_update
    // off the freed one.
    W32(kStage5Object, 0);
  }
  W8(scenes::kStageRunning, 0);
}
