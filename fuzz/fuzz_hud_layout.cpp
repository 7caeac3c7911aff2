// The HUD layout file: read by hud_layout_load from the game folder through the disc stand-in
// and the file layer. A read layout holds nine element records; a refused one leaves no
// block. Either way every texture handed out is released once by the release, the heaps get
// everything back and nothing outside the loader's own memory is written.
#include <set>
#include <string>
#include <vector>

#include "formats/game/play/hud_layout_files.h"
#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/draw2d/texture_manager.h"
#include "game/play/hud_layout.h"
#include "game/pools/shared_utilities.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"
#include "sdk/crt/guest_text.h"
#include "sdk/os/os.h"

namespace {
using namespace fuzz_game;
namespace he = play::hud_elements;

constexpr uint32_t kMissing = kScratch, kName = kScratch + 0x100;
constexpr uint32_t kMaxInput = 1u << 16;

// Textures handed out and given back, by handle.
std::multiset<uint32_t> g_live;
std::vector<uint32_t> g_bad;  // handles released that were not live
uint32_t g_next = 1;

void hand_out(Ctx* c) {
  FUZZ_CHECK(crt_strlen(c->r[3]) <= play::kHudTokenMax, "a texture name longer than a word");
  const uint32_t h = 0x1000 + g_next++;
  g_live.insert(h);
  c->r[3] = h;
}
void give_back(Ctx* c) {
  auto it = g_live.find(c->r[3]);
  if (it == g_live.end()) {
    g_bad.push_back(c->r[3]);
  } else {
    g_live.erase(it);
  }
  c->r[3] = 1;
}
// The name registry answers by the name: an index from its length, -1 for a name with '!'.
void resolve(Ctx* c) {
  const uint32_t len = crt_strlen(c->r[3]);
  FUZZ_CHECK(len <= play::kHudTokenMax, "a movie name longer than a word");
  c->r[3] = R8(c->r[3]) == '!' ? 0xFFFFFFFFu : len % sys::kFrameAnimationCount;
}

void check_block(uint32_t block) {
  for (uint32_t n = 0; n < he::kCount; ++n) {
    const uint32_t r = block + n * he::kSize;
    const uint32_t number = R32(r + he::kNumber);
    FUZZ_CHECK(number == 0 || (n != 0 && number == n), "record " + std::to_string(n) + " number");
    FUZZ_CHECK(R8(r + he::kLabel + he::kLabelLen - 1) == 0, "an unterminated label");
    for (uint32_t f : {he::kMovieA, he::kMovieB}) {
      const int32_t m = int32_t(R32(r + f));
      FUZZ_CHECK(m >= -1 && m < int32_t(sys::kFrameAnimationCount), "a movie index");
    }
  }
}
}  // namespace

DM_FUZZ_TARGET(hud_layout) {
  if (input.size() > kMaxInput) return;
  write_scratch_file("files/hud.txt", input);
  Ctx c;
  reset(&c);
  hud_files::put_image_strings();
  g_live.clear();
  g_bad.clear();
  g_next = 1;
  StandIns stand_ins;
  stand_ins.put(draw2d::texture_load, &hand_out);
  stand_ins.put(draw2d::texture_load_alt, &hand_out);
  stand_ins.put(draw2d::texture_release, &give_back);
  stand_ins.put(sys::file_name_resolve, &resolve);
  stand_ins.put(pools::str_prefix_nocase, &hud_files::prefix_nocase);
  stand_ins.put(os::OSSleepTicks, &does_nothing);
  put_str(kMissing, "absent.txt");
  // A first open makes the file table, which stays.
  FUZZ_CHECK(sys::file_load(&c, kMissing, 0u) == 0, "a missing file was loaded");
  W32(play::kHudElements, 0);
  const HeapLevels levels;
  const Untouched untouched(&c);
  put_str(kName, "hud.txt");

  const int32_t r = play::hud_layout_load(&c, kName);
  FUZZ_CHECK(r == 0 || r == 1, "a result other than 0 or 1");
  const uint32_t block = R32(play::kHudElements);
  if (r == 1) {
    FUZZ_CHECK(block != 0, "a read layout without a block");
    check_block(block);
    check_heaps("after the load");
    play::hud_layout_release(&c);
  } else {
    FUZZ_CHECK(block == 0, "a refused layout kept its block");
  }
  FUZZ_CHECK(R32(play::kHudElements) == 0, "the block pointer after the release");
  FUZZ_CHECK(g_live.empty(), std::to_string(g_live.size()) + " textures not given back");
  FUZZ_CHECK(g_bad.empty(), "a texture given back twice or never handed out");
  play::hud_layout_release(&c);
  FUZZ_CHECK(g_bad.empty(), "a second release gave a texture back again");
  check_heaps("after the release");
  levels.check_same("after the release");
  untouched.check("the HUD layout load");
}
DM_FUZZ_SEEDS(hud_layout) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  return {
      bytes("# HUD\n*group 1 *name Shots *panel p1 *frame f1 *overlay o1 *icon i1 *rate 2.5\n"
            "*value 3 *count 0 *tick *end\n*group 4 *movie1 intro.mov *movie2 loop.mov *keep\n"
            "*wide *bitx *bity *aa *bb *cc *dd *ee *end\n"),
      bytes("*group 2 *name " + std::string(40, 'L') + " *end *group 4 *movie1 m *end\n"),
      bytes("*group 4 *movie1 !none *end\n"),
      bytes("*group 9\n"),
      bytes("*group 1 *end *panel x\n"),
      bytes("*group 3 *icon " + std::string(300, 'w') + "\n"),
      bytes(std::string("*group 4 *movie1 a\0*end", 24)),
      // Found by fuzzing: a texture keyword given twice in one element.
      bytes("*group 1 *panel p1 x *panel p1 *frame f1 *frame f2 *end *group 4 *movie1 m *end\n"),
      {},
  };
}
