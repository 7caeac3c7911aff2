// A movie file read into memory, decoded through the movie layer's real path: the frame load
// opens a private kit handle on the guest bytes, builds the frame-texture record from the kit's
// description and decodes frames into its planes. The file lies at the very end of MEM2, so a
// read past it faults; afterwards the file's bytes, the guest memory outside what the heaps hand
// out, and the heaps themselves must be as they were, and everything freed must be back.
#include "formats/sdk/video_kit/movie_maker.h"
#include "fuzz/fuzz_target.h"
#include "game/flow/main_module.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/frame.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_manager.h"
#include "runtime/guest.h"
#include "sdk/os/arena.h"
#include "sdk/video_kit/video_kit.h"

namespace {
namespace mo = video::movie_object;
namespace mp = video::movie_playback;

constexpr uint32_t kMem1Lo = 0x80400000u, kMem1Hi = 0x81000000u;
constexpr uint32_t kMem2Hi = kMem2Base + (48u << 20);
constexpr uint32_t kMaxInput = 8u << 20;
constexpr uint32_t kSlack = 128;  // a block's header and alignment
// The game's records of one user of the movie, outside the heaps.
constexpr uint32_t kMovie = 0x80300000u, kPlay = 0x80300200u, kSlot = 0x80300240u;
const std::vector<Canary> kCanaries = {
    {0x80200000u, 0x1000}, {0x80300300u, 0x1000}, {kMem1Hi, 0x1000}, {kMem2Hi, 0x10000}};

uint32_t g_frame_count = 0;
void frame_count(Ctx* c) { c->r[3] = ++g_frame_count; }

uint32_t free_bytes() {
  uint32_t sum = 0;
  for (int i = 0; i < sys::kHeapCount; ++i)
    sum += mem_heap_free_bytes(R32(sys::kHeapHandles + 4 * uint32_t(i)));
  return sum;
}
void check_heaps(const char* when) {
  for (int i = 0; i < sys::kHeapCount; ++i) {
    uint32_t h = R32(sys::kHeapHandles + 4 * uint32_t(i));
    if (h) FUZZ_CHECK(mem_heap_check(h), when);
  }
}
}  // namespace

DM_FUZZ_TARGET(movie) {
  if (input.empty() || input.size() > kMaxInput) return;
  Ctx c;
  fuzz_reset(&c);
  HostFn saved = fn_override(video::video_frame_count, frame_count);
  hle_OSSetMEM1ArenaLo(kMem1Lo);
  hle_OSSetMEM1ArenaHi(kMem1Hi);
  hle_OSSetMEM2ArenaLo(kMem2Base);
  hle_OSSetMEM2ArenaHi(kMem2Hi);
  mem_heaps_init(&c);
  hle_video_kit_set_memory_callbacks(flow::kit_alloc_shim_alloc32_12,
                                     flow::kit_alloc_shim_free_alt_12);
  fill_canaries(kCanaries);
  const uint32_t size = uint32_t(input.size());
  const uint32_t data = kMem2Base + kMem2Size - size;
  mem_write_block(data, input.data(), size);
  const uint32_t before = free_bytes();

  // A movie object open on its file in memory, and one user of it.
  mem_fill(kMovie, 0, mo::kSize);
  const char kName[] = "fuzz/none";  // a read error reopens the movie: its file is not there
  mem_write_block(kMovie + mo::kName, kName, sizeof kName);
  W32(kMovie + mo::kState, mo::kStateOpen);
  W32(kMovie + mo::kFileData, data);
  W32(kMovie + mo::kFileSize, size);
  W32(kMovie + mo::kFrameCount, 0x7FFFFFFFu);  // the info table's count may be anything
  mem_fill(kPlay, 0, 0x40);
  W32(kSlot, 0);
  for (int32_t frame : {0, 1, 1000, 3, 2, -1}) {
    W32(kPlay + mp::kFrame, uint32_t(frame));
    video::movie_frame_load(&c, kMovie, kPlay, kSlot);
    check_heaps("after a frame load");
    if (R32(kMovie + mo::kState) != mo::kStateOpen) break;  // a read error restarts the read
  }
  video::buffer_free_checked(&c, kSlot);
  hle_video_kit_close(R32(kPlay + mp::kKitHandle));
  W32(kMovie + mo::kFileBuffer, 0);  // the file is the target's, not the heaps'
  video::movie_stop(&c, kMovie);

  check_heaps("at the end");
  check_canaries(kCanaries, "decoding a movie");
  std::vector<uint8_t> after(size);
  mem_read_block(data, after.data(), size);
  FUZZ_CHECK(std::equal(after.begin(), after.end(), input.begin()), "the movie file was written");
  FUZZ_CHECK(video_kit_open_handles().empty(), "a kit handle was left open");
  // Only the kit's own block of handle records and the file layer's table (made by the reopen
  // after a read error) stay taken.
  uint32_t kept = video_kit_blocks().empty() ? 0 : video_kit::kBlockSize + kSlack;
  if (R32(sys::kFileTablePtr) != 0) kept += 4 * sys::kFileSlots + kSlack;
  FUZZ_CHECK(before - free_bytes() <= kept, "guest memory was not given back");
  fn_override(video::video_frame_count, saved);
}

DM_FUZZ_SEEDS(movie) {
  FuzzSeeds seeds;
  MovieSpec plain;
  plain.frames = 4;
  plain.gop = 2;
  seeds.push_back(make_movie(plain));
  MovieSpec alpha;
  alpha.container = "matroska";
  alpha.pix_fmt = AV_PIX_FMT_YUVA420P;
  alpha.frames = 3;
  seeds.push_back(make_movie(alpha));
  MovieSpec reordered;
  reordered.codec = "mpeg4";
  reordered.container = "avi";
  reordered.frames = 6;
  reordered.gop = 3;
  reordered.b_frames = 1;
  seeds.push_back(make_movie(reordered));
  MovieSpec rgb;
  rgb.codec = "ffvhuff";
  rgb.container = "nut";
  rgb.pix_fmt = AV_PIX_FMT_GBRP;
  rgb.frames = 2;
  seeds.push_back(make_movie(rgb));
  std::vector<uint8_t> cut = seeds[0];
  cut.resize(cut.size() * 2 / 3);
  seeds.push_back(cut);
  return seeds;
}
