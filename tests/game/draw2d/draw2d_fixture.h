// Shared set-up of the texture and 2D drawing tests: the game's allocator (bump heap) and
// memcpy_flush faked, the C runtime's own stand-ins, palette files served by a fake
// tpl_file_load, the image strings and tables the manager reads, and the graphics recorder
// reset per test.
#pragma once
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/game/draw2d/palette_files.h"
#include "formats/game/draw2d/texture_image.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/scenes/page_set.h"
#include "game/system/memory.h"
#include "sdk/gx/gx.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

// memcpy_flush at its guest address, copying without the cache side of the routine.
struct CopyFake {
  Fake memcpy_flush_{sys::memcpy_flush, fake_memcpy_body};
};

using palette_files::make_palette;

// tpl_file_load at its guest address: serves the files by name into a bump region, binds them
// and fills the two-word record and the size word as the real loader does.
struct TplFiles {
  std::map<std::string, std::vector<uint8_t>> files;
  uint32_t next = 0x81400000u;
  std::vector<std::string> requests;
  uint32_t owner = 0;  // what the loader leaves in the record's first word (the buffer's owner)
  Fake fake{scenes::tpl_file_load, [this](Ctx* c) {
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
              W32(c->r[3], owner);
              W32(c->r[3] + 4, data);
              if (c->r[5] != 0) W32(c->r[5], uint32_t(it->second.size()));
              hle_texture_palette_bind(data, uint32_t(it->second.size()));
              c->r[3] = 1;
            }};
};

inline constexpr uint32_t kNameArg = 0x80320000u;  // where tests put the names they pass

class Draw2dTest : public GuestTest {
 protected:
  GuestHeap heap;
  CopyFake copy;
  TplFiles tpl;

  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
    put_texture_manager_image();
    tpl.files["default.tpl"] = make_palette(8, 8, 6);
  }

  uint32_t manager() { return R32(draw2d::kTextureManager); }
  uint32_t entry(uint32_t h) {
    return R32(manager() + draw2d::texture_manager::kEntries) + h * draw2d::texture_entry::kSize;
  }

  uint32_t create(uint32_t n) { return uint32_t(draw2d::texture_manager_create(&c, n)); }
  uint32_t load(const std::string& name, uint32_t mode = 0) {
    put_str(kNameArg, name);
    return uint32_t(draw2d::texture_load(&c, kNameArg, mode, 0, 0));
  }
  uint32_t load_alt(const std::string& name, uint32_t src) {
    put_str(kNameArg, name);
    return uint32_t(draw2d::texture_load_alt(&c, kNameArg, src));
  }
  uint32_t load_shared(const std::string& name) {
    put_str(kNameArg, name);
    return uint32_t(draw2d::texture_load_shared(&c, kNameArg));
  }
  // A one-handle operation's result as the raw r3 word.
  template <class Fn>
  uint32_t op(const Fn& fn, uint32_t h) {
    return uint32_t(fn(&c, h));
  }
};
