// The HUD layout loader's neighbours faked for its tests: the layout file served from guest
// memory through the real token reader, textures and resolved names handed out and recorded,
// the keyword and format strings of the image written at their addresses.
#pragma once
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/game/play/hud_layout_files.h"
#include "game/draw2d/texture_manager.h"
#include "game/play/hud_layout.h"
#include "game/pools/shared_utilities.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "runtime/boot_globals.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace hud_test {
using namespace hud_files;
inline constexpr uint32_t kFileHandle = 0x80510000u, kFileData = 0x80520000u;
inline constexpr uint32_t kFileName = 0x80518000u;
inline constexpr uint32_t kMedia(int32_t i) {
  return sys::kFrameAnimationTable + uint32_t(i) * sys::media_record::kSize;
}

// The faked neighbours and what they saw; a fresh one per case.
struct Rig {
  // The file the loader will read (none when `missing`).
  std::string text;
  bool missing = false;
  uint32_t cut = 0;  // the last bytes of `text` lie past the loaded size (a byte after the data)
  int alt_fail_at = -1;                     // the texture_load_alt call that answers 0
  std::map<std::string, int32_t> resolved;  // names file_name_resolve knows

  GuestHeap heap;
  std::vector<std::string> loaded;  // texture_load names, in order (handle 0x100 + position)
  std::vector<std::pair<std::string, uint32_t>> alts;  // texture_load_alt (name, source)
  Fake file_load{sys::file_load, [this](Ctx* k) {
                   if (missing) {
                     k->r[3] = 0;
                     return;
                   }
                   namespace fh = sys::file_handle;
                   put_str(kFileData, text);
                   W32(kFileHandle + fh::kData, kFileData);
                   W32(kFileHandle + fh::kCursor, kFileData);
                   W32(kFileHandle + fh::kLoadedSize, uint32_t(text.size()) - cut);
                   k->r[3] = kFileHandle;
                 }};
  Fake file_close{sys::file_close};
  Fake tex_load{draw2d::texture_load, [this](Ctx* k) {
                  loaded.push_back(get_str(k->r[3]));
                  k->r[3] = 0x100 + uint32_t(loaded.size()) - 1;
                }};
  Fake tex_alt{draw2d::texture_load_alt, [this](Ctx* k) {
                 alts.push_back({get_str(k->r[3]), k->r[4]});
                 const int i = int(alts.size()) - 1;
                 k->r[3] = i == alt_fail_at ? 0u : 0x200u + uint32_t(i);
               }};
  Fake tex_release{draw2d::texture_release};
  Fake resolve{sys::file_name_resolve, [this](Ctx* k) {
                 auto it = resolved.find(get_str(k->r[3]));
                 k->r[3] = it == resolved.end() ? uint32_t(-1) : uint32_t(it->second);
               }};
  Fake report{sys::debug_print};
  Fake prefix{pools::str_prefix_nocase, &prefix_nocase};
  Fake sleep{os::OSSleepTicks};

  std::vector<uint32_t> reports() const {
    std::vector<uint32_t> out;
    for (const FakeCall& k : report.calls()) out.push_back(k.arg(0));
    return out;
  }
  std::vector<uint32_t> released() const {
    std::vector<uint32_t> out;
    for (const FakeCall& k : tex_release.calls()) out.push_back(k.arg(0));
    return out;
  }
};

class HudLayoutTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_image_strings();
    put_u32(boot::kBusClockWord, 243'000'000);
    for (uint32_t i = 0; i < play::hud_item_texture::kCount; ++i)
      put_str(play::kHudItemTextures + i * play::hud_item_texture::kSize,
              "item" + std::to_string(i));
    put_str(kFileName, "hud.txt");
  }

  uint32_t block() const { return R32(play::kHudElements); }
  uint32_t record(uint32_t n) const { return block() + n * play::hud_elements::kSize; }
  int32_t load() { return play::hud_layout_load(&c, kFileName); }
  // Forgets the loaded layout and starts with new fakes.
  Rig& fresh() {
    rig.reset();
    put_u32(play::kHudElements, 0);
    for (uint32_t i = 0; i < play::hud_item_texture::kCount; ++i)
      put_u32(play::kHudItemTextures + i * play::hud_item_texture::kSize +
                  play::hud_item_texture::kHandle,
              0);
    for (uint32_t i = 0; i < play::kHudMovieTextureCount; ++i)
      put_u32(play::kHudMovieTextures + 4 * i, 0);
    rig = std::make_unique<Rig>();
    return *rig;
  }
  std::unique_ptr<Rig> rig = std::make_unique<Rig>();
};
}  // namespace hud_test
