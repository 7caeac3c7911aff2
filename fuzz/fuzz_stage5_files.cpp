// Stage 5's files: the region map and the three splat masks, read by stage5_create. One of them
// is the input, served at the very end of guest memory so that a read past its bytes faults; the
// others are whole files of a temporary game folder, read through the disc stand-in and the file
// layer. A file shorter than what the create job reads of it is refused (the map leaves every
// pixel unpaintable, a mask paints nothing), a whole one is read as the stage reads it; every
// file is closed, and the destroy gives everything back.
#include <array>
#include <string>
#include <vector>

#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_stage_files.h"
#include "fuzz/fuzz_target.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/texture_manager.h"
#include "game/play/scoring.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage5.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "runtime/guest.h"

namespace {
using namespace fuzz_game;
namespace so = stages::stage5_object;
namespace rg = stages::stage5_region;

constexpr uint32_t kMissing = kScratch;
constexpr uint32_t kMapBytes = stages::kStage5MapFileSize;
constexpr uint32_t kMaskBytes = stages::kStage5MaskSide * stages::kStage5MaskSide;
constexpr uint32_t kMapFull = stages::kStage5FileRow * uint32_t(stages::kStage5MapHeight);

void returns_one(Ctx* c) { c->r[3] = 1; }

// Region r's key in the map file: 2r + 3 (odd bytes from 3 to 103; 253 marks no region).
uint8_t key(uint32_t r) { return uint8_t(2 * r + 3); }
uint8_t region_of(uint8_t b) {
  return b % 2 == 1 && b >= 3 && b <= key(stages::kStage5Regions - 1) && b != 253
             ? uint8_t((b - 3) / 2)
             : stages::kStage5None;
}

std::vector<uint8_t> map_file(uint32_t size) {
  std::vector<uint8_t> f(size);
  for (uint32_t i = 0; i < size; ++i) f[i] = uint8_t(i % 1024 * 7 / 64 + i / 1024 % 3);
  return f;
}
std::vector<uint8_t> mask_file(uint32_t size, uint8_t seed) {
  std::vector<uint8_t> f(size);
  for (uint32_t i = 0; i < size; ++i) f[i] = uint8_t((i * seed) % 5 == 0 ? 0 : i);
  return f;
}
std::string mask_name(uint32_t k) { return "s5mask" + std::to_string(k) + ".bin"; }
// The folder's files besides the input, the same for every input.
const std::vector<uint8_t>& folder_map() {
  static const std::vector<uint8_t> m = map_file(kMapFull);
  return m;
}
const std::vector<uint8_t>& folder_mask(uint32_t k) {
  static const std::vector<uint8_t> m[3] = {mask_file(kMaskBytes, 2), mask_file(kMaskBytes, 3),
                                            mask_file(kMaskBytes, 4)};
  return m[k];
}
}  // namespace

// The input: a byte choosing the file (0 the region map, 1-3 mask 0-2, by its value mod 4), then
// the file.
DM_FUZZ_TARGET(stage5_files) {
  const uint32_t pick = input.empty() ? 0 : input[0] % 4;
  const FuzzInput file = input.empty() ? input : input.subspan(1);
  static const bool written = [] {
    write_scratch_file("files/s5map.bin", folder_map());
    for (uint32_t k = 0; k < 3; ++k) write_scratch_file("files/" + mask_name(k), folder_mask(k));
    return true;
  }();
  (void)written;
  Ctx c;
  reset(&c);
  StandIns stand_ins;
  const std::string name = pick == 0 ? "s5map.bin" : mask_name(pick - 1);
  const fuzz_stage_files::FileAtMemoryEnd fuzzed(stand_ins, name, file);
  stand_ins.put(draw2d::texture_load, &returns_one);
  for (uint32_t n : {uint32_t(draw2d::texture_release), uint32_t(sys::wait_idle_frames),
                     uint32_t(draw2d::overlay_list_clear), uint32_t(draw2d::overlay_list_set_float),
                     uint32_t(play::player_add_score)})
    stand_ins.put(n, &does_nothing);
  stand_ins.put(sound::sound_play_cue, &returns_zero);
  put_str(stages::kStage5NameRegionTex, "s5regions.tpl");
  put_str(stages::kStage5FileMap, "s5map.bin");
  put_str(stages::kStage5FileMode, "rb");
  put_str(stages::kStage5FmtSplat, "s5splat%d.tpl");
  put_str(stages::kStage5FmtMask, "s5mask%d.bin");
  for (uint32_t r = 0; r < stages::kStage5Regions; ++r)
    W8(stages::kStage5RegionTable + r * rg::kSize + rg::kKey, key(r));
  players_in_play();
  const HeapLevels levels = open_file_table(&c, kMissing, "absent.bin");
  const uint32_t open_files = R32(sys::kOpenFileCount);
  const Untouched untouched(&c);

  stages::stage5_create(&c);
  const uint32_t obj = R32(stages::kStage5Object);
  FUZZ_CHECK(obj != 0, "the stage was not made");
  FUZZ_CHECK(fuzzed.opened(), "the file was not read");
  const auto& bytes = fuzzed.bytes();
  // The region map as the stage reads it: the first 640 bytes of every row of 1,024, or none.
  // An eighth of the pixels are looked at (a check of every one would take most of the run).
  const std::vector<uint8_t>& map = pick == 0 ? bytes : folder_map();
  const bool map_read = map.size() >= kMapBytes;
  std::array<uint32_t, stages::kStage5Regions> seen{};
  for (uint32_t y = 0; y < uint32_t(stages::kStage5MapHeight); ++y)
    for (uint32_t x = (3 * y) % 8; x < uint32_t(stages::kStage5MapWidth); x += 8) {
      const uint8_t want = map_read ? region_of(map[y * stages::kStage5FileRow + x]) : 0xFF;
      const uint8_t got = R8(obj + so::kRegionMap + y * 640 + x);
      FUZZ_CHECK(got == want, "pixel " + std::to_string(x) + "," + std::to_string(y));
      if (want != stages::kStage5None) ++seen[want];
      FUZZ_CHECK(R8(obj + so::kOwnerMap + y * 640 + x) == 0xFF, "a pixel painted at creation");
    }
  for (uint32_t r = 0; r < stages::kStage5Regions; ++r) {
    const uint32_t n = R16(obj + so::kPixelCounts + 2 * r);
    FUZZ_CHECK(map_read ? n >= seen[r] : n == 0, "region " + std::to_string(r) + "'s pixel count");
  }
  for (uint32_t k = 0; k < 3; ++k) {
    const std::vector<uint8_t>& mask = pick == k + 1 ? bytes : folder_mask(k);
    const bool read = mask.size() >= kMaskBytes;
    for (uint32_t i = 0; i < kMaskBytes; ++i)
      FUZZ_CHECK(R8(obj + so::kMasks + k * kMaskBytes + i) == (read && mask[i] != 0 ? 1 : 0),
                 "mask " + std::to_string(k) + " byte " + std::to_string(i));
  }
  stages::stage5_destroy(&c);
  FUZZ_CHECK(R32(stages::kStage5Object) == 0, "the stage was not released");
  fuzzed.check("stage 5 files", 0);
  FUZZ_CHECK(R32(sys::kOpenFileCount) == open_files, "a file was left open");
  untouched.check("stage 5 files");
  check_heaps("stage 5 files");
  levels.check_same("stage 5 destroyed");
}

DM_FUZZ_SEEDS(stage5_files) {
  const auto with = [](uint8_t pick, std::vector<uint8_t> f) {
    f.insert(f.begin(), pick);
    return f;
  };
  return {with(0, map_file(kMapFull)),
          with(0, map_file(kMapBytes)),
          with(0, map_file(kMapBytes - 1)),
          with(1, mask_file(kMaskBytes, 9)),
          with(2, mask_file(kMaskBytes - 1, 3)),
          with(3, std::vector<uint8_t>(kMaskBytes + 5, 0xFF)),
          with(0, {}),
          {}};
}
