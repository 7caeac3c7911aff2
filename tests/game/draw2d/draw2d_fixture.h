// Shared set-up of the texture and 2D drawing tests: the game's allocator (bump heap), the C
// runtime routines the modules call (faked with their C meaning until the runtime's own
// stand-ins are merged), palette files served by a fake tpl_file_load, the image strings and
// tables the manager reads, and the graphics recorder reset per test.
#pragma once
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "sdk/gx/gx.h"
#include "tests/game/system/bump_heap.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

// The C runtime's string and memory routines at their guest addresses.
struct CrtFakes {
  Fake memset_{0x8000443Cu, fake_memset_body};
  Fake strlen_{0x800DC0ACu, [](Ctx* c) { c->r[3] = uint32_t(get_str(c->r[3]).size()); }};
  Fake strcpy_{0x800E3960u, [](Ctx* c) { put_str(c->r[3], get_str(c->r[4])); }};
  Fake strncpy_{0x800E3A20u, [](Ctx* c) {
                  std::string s = get_str(c->r[4], c->r[5]);
                  for (uint32_t i = 0; i < c->r[5]; ++i)
                    W8(c->r[3] + i, i < s.size() ? uint8_t(s[i]) : 0);
                }};
  Fake strstr_{0x800E3ED0u, [](Ctx* c) {
                 std::string h = get_str(c->r[3]), n = get_str(c->r[4]);
                 size_t at = h.find(n);
                 c->r[3] = at == std::string::npos ? 0 : c->r[3] + uint32_t(at);
               }};
  Fake memcpy_flush_{0x8004A574u, fake_memcpy_body};
};

// Palette file images: version 2142000, one texture, its header and an image of `image_bytes`.
inline std::vector<uint8_t> make_palette(uint16_t width, uint16_t height, uint32_t format,
                                         uint32_t image_bytes = 64) {
  std::vector<uint8_t> f(0x60 + image_bytes, 0);
  auto w32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (24 - 8 * i));
  };
  w32(0, 2142000);
  w32(4, 1);
  w32(8, 0x0C);     // descriptor table
  w32(0x0C, 0x20);  // texture header
  w32(0x10, 0);     // no colour table
  f[0x20] = uint8_t(height >> 8), f[0x21] = uint8_t(height);
  f[0x22] = uint8_t(width >> 8), f[0x23] = uint8_t(width);
  w32(0x24, format);
  w32(0x28, 0x60);  // image
  return f;
}

// tpl_file_load at its guest address: serves the files by name into a bump region, binds them
// and fills the two-word record and the size word as the real loader does.
struct TplFiles {
  static constexpr uint32_t kAddr = 0x80042F8Cu;
  std::map<std::string, std::vector<uint8_t>> files;
  uint32_t next = 0x81400000u;
  std::vector<std::string> requests;
  Fake fake{kAddr, [this](Ctx* c) {
              std::string name = get_str(c->r[4]);
              requests.push_back(name);
              auto it = files.find(name);
              if (it == files.end()) {
                c->r[3] = 0;
                return;
              }
              uint32_t data = next;
              next = (next + uint32_t(it->second.size()) + 31) & ~31u;
              put_bytes(data, it->second);
              W32(c->r[3], 0);
              W32(c->r[3] + 4, data);
              if (c->r[5] != 0) W32(c->r[5], uint32_t(it->second.size()));
              hle_texture_palette_bind(data);
              c->r[3] = 1;
            }};
};

// Image strings and tables the manager reads.
inline constexpr uint32_t kDefaultTexName = 0x80191880u, kExtFrom = 0x801918BAu,
                          kExtTo = 0x801918BFu, kFmtTableFull = 0x80191892u,
                          kFmtLarge = 0x801918C4u, kFmtLoadFailed = 0x801918D6u;
inline constexpr uint32_t kDebugPrintAddr = 0x8007FF2Cu;
inline constexpr uint32_t kNameArg = 0x80320000u;  // where tests put the names they pass

class Draw2dTest : public GuestTest {
 protected:
  BumpHeap heap;
  CrtFakes crt;
  TplFiles tpl;

  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
    put_str(kDefaultTexName, "default.tpl");
    put_str(kExtFrom, ".bmp");
    put_str(kExtTo, ".tpl");
    put_str(kFmtTableFull, "table full");
    put_str(kFmtLarge, "large %s");
    put_str(kFmtLoadFailed, "failed %s");
    // Bytes per texel by kind (row byte 0).
    for (uint32_t kind = 0; kind < 6; ++kind)
      put_u8(kTextureKindTable + 12 * kind, uint8_t(kind == 5 ? 2 : 4));
    tpl.files["default.tpl"] = make_palette(8, 8, 6);
  }

  uint32_t manager() { return R32(kTextureManagerWord); }
  uint32_t entry(uint32_t h) { return R32(manager() + kMgrEntries) + h * kTexEntrySize; }

  uint32_t create(uint32_t n) {
    c.r[3] = n;
    call(&c, kTextureManagerCreate);
    return c.r[3];
  }
  uint32_t load(const std::string& name, uint32_t mode = 0) {
    put_str(kNameArg, name);
    return call<uint32_t>(&c, kTextureLoad, kNameArg, mode);
  }
  uint32_t load_alt(const std::string& name, uint32_t src) {
    put_str(kNameArg, name);
    return call<uint32_t>(&c, kTextureLoadAlt, kNameArg, src);
  }
  uint32_t load_shared(const std::string& name) {
    put_str(kNameArg, name);
    return call<uint32_t>(&c, kTextureLoadShared, kNameArg);
  }
  uint32_t op(uint32_t fn, uint32_t h) { return call<uint32_t>(&c, fn, h); }
};
