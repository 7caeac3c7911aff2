// Stage 2's files: the board image (32-bit pixels, the board texture's width a row) and the brush
// mask (a byte a cell of the brush texture), read by stage2_create. One of them is the input,
// served at the very end of guest memory so that a read past its bytes faults; the other is a
// whole file of a temporary game folder, read through the disc stand-in and the file layer.
// Four board kinds take their image areas from the input: a board of each is started (its mask
// built from the image) and carved at points of the input. A file shorter than what the boards
// read of it is refused (no board is solid without the image, no shot carves without the brush);
// the destroy gives everything back.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_stage_files.h"
#include "fuzz/fuzz_target.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_spawn.h"
#include "game/play/scoring.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage2.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "runtime/guest.h"

namespace {
using namespace fuzz_game;
namespace so = stages::stage2_object;
namespace bd = stages::stage2_board;

constexpr uint32_t kMissing = kScratch;
constexpr uint32_t kKinds = 4;
constexpr uint32_t kBoardTexture = 0x41, kBrushTexture = 0x42, kOverlayTexture = 0x43;
constexpr uint32_t kImageBytes = 64u << 10;  // the folder's image: more than any area reads

// The textures' sizes of this input: the board's width (its height is 64), the brush's cells.
uint32_t g_board_width = 1, g_brush_w = 1, g_brush_h = 1;
void texture_load(Ctx* c) {
  c->r[3] = c->r[3] == stages::kStage2NameBoard   ? kBoardTexture
            : c->r[3] == stages::kStage2NameBrush ? kBrushTexture
                                                  : kOverlayTexture;
}
// texture_height answers the width word, texture_width the height word; the create job stores
// them so that the board's row stride is texture_width's answer and the brush's width
// texture_height's.
void texture_height(Ctx* c) {
  c->r[3] = c->r[3] == kBoardTexture ? 64 : c->r[3] == kBrushTexture ? g_brush_w : 16;
}
void texture_width(Ctx* c) {
  c->r[3] = c->r[3] == kBoardTexture ? g_board_width : c->r[3] == kBrushTexture ? g_brush_h : 16;
}

struct Area {
  int32_t x, y, w, h;
};
// The bytes of the image the areas read (4 a pixel), -1 when one starts before the image.
int64_t image_wanted(const std::vector<Area>& areas, int64_t stride) {
  int64_t wanted = 0;
  for (const Area& a : areas) {
    const int64_t w = std::clamp(a.w, 0, 256), h = std::clamp(a.h, 0, 256);
    if (w == 0 || h == 0) continue;
    if (a.y * stride + a.x < 0) return -1;
    wanted = std::max(wanted, ((a.y + h - 1) * stride + a.x + w) * 4);
  }
  return wanted;
}

std::vector<uint8_t> image_file(uint32_t size) {
  std::vector<uint8_t> f(size);
  for (uint32_t i = 0; i < size; ++i) f[i] = i % 4 == 3 && i % 7 != 0 ? 255 : uint8_t(i);
  return f;
}
std::vector<uint8_t> brush_file(uint32_t size) {
  std::vector<uint8_t> f(size);
  for (uint32_t i = 0; i < size; ++i) f[i] = uint8_t(i % 3 != 1);
  return f;
}
}  // namespace

// The input: a byte whose low bit chooses the file (0 the brush, 1 the board image); the brush's
// width and height (1-32 cells) and the board texture's width (1-64 texels), a byte each; the
// four kinds' areas, four bytes each (x and y signed, width and height 0-47); then the file. The
// carve points come from the file's first bytes.
DM_FUZZ_TARGET(stage2_files) {
  size_t at = 0;
  const bool image_fuzzed = (fuzz_guest::take_byte(input, at) & 1) != 0;
  g_brush_w = fuzz_guest::take_byte(input, at) % 32 + 1;
  g_brush_h = fuzz_guest::take_byte(input, at) % 32 + 1;
  g_board_width = fuzz_guest::take_byte(input, at) % 64 + 1;
  std::vector<Area> areas(kKinds);
  for (Area& a : areas) {
    a.x = int8_t(fuzz_guest::take_byte(input, at));
    a.y = int8_t(fuzz_guest::take_byte(input, at));
    a.w = fuzz_guest::take_byte(input, at) % 48;
    a.h = fuzz_guest::take_byte(input, at) % 48;
  }
  const FuzzInput file = input.subspan(std::min(at, input.size()));
  const uint32_t brush_bytes = g_brush_w * g_brush_h;
  if (image_fuzzed)
    write_scratch_file("files/s2brush.bin", brush_file(brush_bytes));
  else
    write_scratch_file("files/s2data.bin", image_file(kImageBytes));
  Ctx c;
  reset(&c);
  StandIns stand_ins;
  const fuzz_stage_files::FileAtMemoryEnd fuzzed(stand_ins,
                                                 image_fuzzed ? "s2data.bin" : "s2brush.bin", file);
  stand_ins.put(draw2d::texture_load, &texture_load);
  stand_ins.put(draw2d::texture_height, &texture_height);
  stand_ins.put(draw2d::texture_width, &texture_width);
  for (uint32_t n :
       {uint32_t(draw2d::texture_release), uint32_t(sys::wait_idle_frames),
        uint32_t(play::player_add_score), uint32_t(effects::particle_spawn_cone_default)})
    stand_ins.put(n, &does_nothing);
  stand_ins.put(sound::sound_play_cue, &returns_zero);
  put_str(stages::kStage2FileA, "s2data.bin");
  put_str(stages::kStage2FileB, "s2brush.bin");
  put_str(stages::kStage2FileText, "rb");
  WF32(stages::kImgS2StageTime, 100.0f);
  for (uint32_t k = 0; k < kKinds; ++k) {
    const uint32_t words =
        stages::kStage2Kinds + k * stages::stage2_kind::kSize + stages::stage2_kind::kWords;
    const Area& a = areas[k];
    W32(words, uint32_t(a.x));
    W32(words + 4, uint32_t(a.y));
    W32(words + 8, uint32_t(a.w));
    W32(words + 12, uint32_t(a.h));
  }
  players_in_play();
  const HeapLevels levels = open_file_table(&c, kMissing, "absent.bin");
  const uint32_t open_files = R32(sys::kOpenFileCount);
  const Untouched untouched(&c);

  stages::stage2_create(&c);
  const uint32_t obj = R32(stages::kStage2Object);
  FUZZ_CHECK(obj != 0, "the stage was not made");
  const std::vector<uint8_t> image = image_fuzzed ? fuzzed.bytes() : image_file(kImageBytes);
  const std::vector<uint8_t> brush = image_fuzzed ? brush_file(brush_bytes) : fuzzed.bytes();
  const int64_t wanted = image_wanted(areas, g_board_width);
  const bool image_kept = wanted >= 0 && int64_t(image.size()) >= wanted;
  const bool brush_kept = brush.size() >= brush_bytes;
  FUZZ_CHECK((R32(obj + so::kFileAData) != 0) == image_kept,
             image_kept ? "a whole board image was refused" : "a short board image was kept");
  FUZZ_CHECK((R32(obj + so::kBrush) != 0) == brush_kept,
             brush_kept ? "a whole brush was refused" : "a short brush was kept");

  // A board of each kind: its mask is solid where the image's pixel is opaque.
  for (uint32_t k = 0; k < kKinds; ++k) {
    FUZZ_CHECK(stages::stage2_board_start(&c, uint8_t(k), int32_t(k), 0.0f, 0.0f, 0.0f, 0.0f) == 1,
               "a board did not start");
    const uint32_t b = obj + so::kBoards + k * bd::kSize;
    const Area& a = areas[k];
    const int32_t w = std::clamp(a.w, 0, 256), h = std::clamp(a.h, 0, 256);
    for (int32_t v = 0; v < h; ++v)
      for (int32_t u = 0; u < w; ++u) {
        const int64_t px = ((int64_t(a.y) + v) * g_board_width + a.x + u) * 4 + 3;
        const bool solid = image_kept && image[size_t(px)] == 255;
        FUZZ_CHECK(R8(b + bd::kMask + uint32_t(v) * bd::kMaskSide + uint32_t(u)) == solid,
                   "mask cell " + std::to_string(u) + "," + std::to_string(v));
      }
  }
  // Carves at points of the file's first bytes, around each board's area.
  for (uint32_t k = 0; k < kKinds; ++k) {
    const uint32_t b = obj + so::kBoards + k * bd::kSize;
    for (uint32_t i = 0; i < 4; ++i) {
      const size_t j = 2 * (4 * k + i);
      const int32_t u = (j < file.size() ? file[j] : 0) % 64 - 8;
      const int32_t v = (j + 1 < file.size() ? file[j + 1] : 0) % 64 - 8;
      const int32_t n = stages::stage2_board_carve(
          &c, b, stages::kStage2Layouts + k * stages::stage2_layout::kSize, u, v);
      const int32_t cells = RS32(b + bd::kMaskWidth) * RS32(b + bd::kMaskHeight);
      FUZZ_CHECK(n >= 0 && n <= cells, "a carve count of " + std::to_string(n));
    }
  }
  stages::stage2_destroy(&c);
  FUZZ_CHECK(R32(stages::kStage2Object) == 0, "the stage was not released");
  fuzzed.check("stage 2 files", stages::kStage2FileCategory);
  FUZZ_CHECK(R32(sys::kOpenFileCount) == open_files, "a file was left open");
  untouched.check("stage 2 files");
  check_heaps("stage 2 files");
  levels.check_same("stage 2 destroyed");
}

DM_FUZZ_SEEDS(stage2_files) {
  // Brush 8 x 8, board 32 wide; areas (2, 1, 4 x 3), (0, 0, 32 x 16), (-3, 2, 5 x 5), none.
  const std::vector<uint8_t> head = {8, 8, 32, 2, 1, 4, 3, 0, 0, 32, 16, 0xFD, 2, 5, 5, 0, 0, 0, 0};
  const auto with = [&](uint8_t pick, std::vector<uint8_t> f) {
    f.insert(f.begin(), head.begin(), head.end());
    f.insert(f.begin(), pick);
    return f;
  };
  const uint32_t image = (15 * 32 + 32) * 4;  // the second area's last row ends the file
  return {with(0, brush_file(64)),
          with(0, brush_file(63)),
          with(0, {}),
          with(1, image_file(image)),
          with(1, image_file(image - 1)),
          with(1, {}),
          with(3, image_file(4 << 10)),
          {}};
}
