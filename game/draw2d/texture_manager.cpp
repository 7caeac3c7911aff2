// The texture manager: named textures in a table of reference-counted 240-byte entries, with
// binding for drawing, pixel copies, screen-image buffers and movie-backed entries.
//
// Records (see texture_manager.h): texture_manager holds the name registry and the entry array;
// a texture handle is a signed index into that array. A handle is valid when a manager exists,
// it is not 0 and it is below the count (unsigned); an entry is in use when it has a texture
// object, a movie source or is a screen image. Every load failure answers with
// texture_default_handle.
#include "game/draw2d/texture_manager.h"

#include <algorithm>
#include <string>

#include "game/draw2d/draw2d_list.h"
#include "game/flow/main_module.h"
#include "game/scenes/page_set.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_manager.h"
#include "runtime/guest.h"
#include "runtime/guest_block.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"
#include "sdk/gx/gx.h"

namespace {
namespace mgr = draw2d::texture_manager;
namespace te = draw2d::texture_entry;
namespace ti = draw2d::texture_info;
namespace mb = draw2d::movie_binding;
namespace ms = draw2d::movie_source;

constexpr uint32_t kNameBuf = 128;
constexpr int32_t kLargeTexels = 27520;
// The allocator hook word of the category-11 free shim: the sixth of the start-up's hook words.
constexpr uint32_t kCategory11FreeHook = flow::kKitAllocHooks + 4 * 5;

uint32_t manager() { return R32(draw2d::kTextureManager); }
// The record helpers read through M (guest_block.h): CheckedMem anywhere, PlainMem once
// with_records has found the manager and the handle's entry in plain memory.
template <class M = CheckedMem>
bool handle_valid(uint32_t m, uint32_t h) {
  return m != 0 && h != 0 && h < M::r32(m + mgr::kCount);
}
template <class M = CheckedMem>
uint32_t entry_of(uint32_t m, uint32_t h) {
  return M::r32(m + mgr::kEntries) + h * te::kSize;
}
template <class M = CheckedMem>
bool in_use(uint32_t e) {
  return M::r32(e + te::kTexObject) != 0 || M::r32(e + te::kMovieSource) != 0 ||
         int32_t(M::r32(e + te::kKind)) == te::kKindScreen;
}

// Runs body(PlainMem{}) when the manager and the entry of handle h lie in plain memory (one
// range check each), else body(CheckedMem{}) (also for an invalid handle): the hot accessors'
// one body reads the same words either way.
template <class Body>
void with_records(uint32_t m, uint32_t h, Body body) {
  if (m != 0 && h != 0 && plain_range(m, mgr::kSize) && h < PlainMem::r32(m + mgr::kCount) &&
      plain_range(entry_of<PlainMem>(m, h), te::kSize))
    body(PlainMem{});
  else
    body(CheckedMem{});
}

// Names are folded in place by the C runtime's case mapping (callers have checked the length).
void fold_case(uint32_t s) { hle_string_map_case_in_place(s); }

// Copies the name (at most 127 characters) into `buf` and folds it; with `rewrite_ext` the
// extension kImgTextureExtFrom and everything after it become the palette-file extension.
// False when the name is 128 characters or longer.
bool prepare_name(Ctx* c, uint32_t name, uint32_t buf, bool rewrite_ext) {
  if (crt::strlen(c, name) >= kNameBuf) return false;
  crt::string_copy_bounded(c, buf, name, te::kNameMax);
  W8(buf + te::kNameMax, 0);
  fold_case(buf);
  if (rewrite_ext) {
    uint32_t at = crt::strstr(c, buf, draw2d::kImgTextureExtFrom);
    if (at != 0) crt::strcpy(c, at, draw2d::kImgTextureExtTo);
  }
  return true;
}

// Registry lookup: the handle stored under the name, or 0 on a miss.
uint32_t registry_find(Ctx* c, uint32_t m, uint32_t buf, uint32_t word) {
  uint8_t r = sys::name_registry_find(c, R32(m + mgr::kRegistry), buf, word);
  return int8_t(r) == 1 ? R32(word) : 0;
}

void registry_add(Ctx* c, uint32_t m, uint32_t e, uint32_t h) {
  uint8_t r = sys::name_registry_add(c, R32(m + mgr::kRegistry), e + te::kName, h);
  if (int8_t(r) == 1) W32(e + te::kRegistered, 1);
}

// Free-entry search from the hint, wrapping from count-1 to 1. 0 when the table is full
// (reported). Only indices 1..count-1 are looked at: a table of one entry or none is full.
uint32_t find_free(Ctx* c, uint32_t m) {
  uint32_t count = R32(m + mgr::kCount);
  if (count > 1) {
    uint32_t h = R32(m + mgr::kHint);
    if (h == 0 || h >= count) h = 1;
    if (!in_use(entry_of(m, h))) return h;
    for (uint32_t i = h + 1 < count ? h + 1 : 1; i != h; i = i + 1 < count ? i + 1 : 1) {
      if (!in_use(entry_of(m, i))) return i;
      irq_check(c);
    }
  }
  sys::debug_print(c, draw2d::kImgFmtTextureTableFull);
  return 0;
}

void copy_name(Ctx* c, uint32_t e, uint32_t buf) {
  crt::string_copy_bounded(c, e + te::kName, buf, te::kNameMax);
  W8(e + te::kName + te::kNameMax, 0);
}

// A loaded palette must be bound and sound (the palette library checks every count and
// reference against the file's size) and hold texture 0: nullptr, or what it lacks.
const char* palette_unsound(uint32_t pal, uint32_t size) {
  if (!texture_palette_bound(pal, size)) return "it is not bound";
  if (R32(pal + 4) == 0) return "it holds no texture";
  if (R32(R32(pal + 8)) == 0) return "its texture 0 has no header";
  return nullptr;
}

template <class M = CheckedMem>
void add_ref(uint32_t e) {
  M::w32(e + te::kRefs, M::r32(e + te::kRefs) + 1);
}

// Gives back the palette-file buffer that a kind-3 entry's record owns (its first word; 0 when
// the loader left the buffer with nobody) through the category-11 free hook of the start-up.
void release_palette_record(Ctx* c, uint32_t e) {
  if (uint32_t rec = R32(e + te::kPaletteRecord)) {
    call(c, R32(kCategory11FreeHook), rec);
    W32(e + te::kPaletteRecord, 0);
    W32(e + te::kPalette, 0);
  }
}

// The entry of a valid handle whose entry is in use; otherwise false with r3 = -1 for an
// invalid handle, 0 for an entry not in use.
template <class M = CheckedMem>
bool used_entry(Ctx* c, uint32_t m, uint32_t h, uint32_t& e) {
  if (!handle_valid<M>(m, h)) {
    c->r[3] = uint32_t(-1);
    return false;
  }
  e = entry_of<M>(m, h);
  if (!in_use<M>(e)) {
    c->r[3] = 0;
    return false;
  }
  return true;
}

// The start shared by the movie-backed and screen-image loaders once the name is in `buf`:
// false when the caller is done with r3 set (-1 for a name of 128 characters or longer; for a
// registered name its handle, referenced again, when it has a movie source, else 0).
bool claim_sourced_name(Ctx* c, uint32_t m, uint32_t name, uint32_t buf, uint32_t word) {
  if (!prepare_name(c, name, buf, false)) {
    c->r[3] = uint32_t(-1);
    return false;
  }
  if (uint32_t h = registry_find(c, m, buf, word)) {
    c->r[3] = 0;
    if (handle_valid(m, h) && R32(entry_of(m, h) + te::kMovieSource) != 0) {
      add_ref(entry_of(m, h));
      c->r[3] = h;
    }
    return false;
  }
  return true;
}

// A new movie source: the current one and its binding become the previous ones.
void switch_source(Ctx* c, uint32_t e, uint32_t src) {
  W32(e + te::kPrevSource, R32(e + te::kMovieSource));
  W32(e + te::kMovieSource, src);
  draw2d::movie_texture_release(c, e + te::kBinding, e + te::kPrevBinding, R32(src + ms::kMovie),
                                R32(src + ms::kFrame));
}

// The entry becomes movie-backed with the source's size.
void take_source_size(uint32_t e, uint32_t src) {
  W32(e + te::kKind, uint32_t(te::kKindMovie));
  W32(e + te::kHeight, R16(src + ms::kHeight));
  W32(e + te::kWidth, R16(src + ms::kWidth));
}

}  // namespace

// ---- Manager --------------------------------------------------------------------------------

// r3 = handle: 1 when the entry is in use, else 0 (also for an invalid handle).
GUEST_FN(800374E4, 100, draw2d::texture_is_drawable) {
  uint32_t m = manager(), h = c->r[3];
  with_records(m, h, [&]<class M>(M) {
    c->r[3] = handle_valid<M>(m, h) && in_use<M>(entry_of<M>(m, h)) ? 1 : 0;
  });
}

// r3 = entry count: -1 when a manager exists, 0 when an allocation fails, 1 on success.
GUEST_FN(80037548, 264, draw2d::texture_manager_create) {
  uint32_t n = c->r[3];
  if (manager() != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t m = sys::mem_alloc(c, mgr::kSize, mgr::kHeapCategory);
  W32(draw2d::kTextureManager, m);
  auto fail = [&] {
    draw2d::texture_manager_destroy(c);
    c->r[3] = 0;
  };
  if (m == 0) return fail();
  crt::memset(c, m, 0, mgr::kSize);
  uint32_t entries = sys::mem_alloc(c, n * te::kSize, mgr::kHeapCategory);
  W32(m + mgr::kEntries, entries);
  if (entries == 0) return fail();
  crt::memset(c, entries, 0, n * te::kSize);
  W32(m + mgr::kCount, n);
  W32(m + mgr::kHint, 1);
  uint32_t reg = sys::name_registry_create(c, n, m);
  W32(m + mgr::kRegistry, reg);
  if (reg == 0) return fail();
  // The two option words are not read by the load.
  W32(draw2d::kTextureDefaultHandle,
      draw2d::texture_load(c, draw2d::kImgDefaultTextureName, 2, 0, 0));
  c->r[3] = 1;
}

// Frees every entry in use (the default texture too), the registry, the arrays and the manager.
GUEST_FN(80037650, 304, draw2d::texture_manager_destroy) {
  uint32_t m = manager();
  if (m == 0) return;
  uint32_t def = R32(draw2d::kTextureDefaultHandle);
  if (def != 0) draw2d::texture_release(c, def);
  for (uint32_t i = 1; i < R32(m + mgr::kCount); ++i) {
    if (in_use(entry_of(m, i))) draw2d::texture_entry_free(c, i);
    irq_check(c);
  }
  if (uint32_t reg = R32(m + mgr::kRegistry)) sys::name_registry_destroy(c, reg);
  if (uint32_t a = R32(m + mgr::kEntries)) sys::mem_free(c, a, mgr::kHeapCategory);
  if (uint32_t a = R32(m + mgr::kScratchBuffer)) sys::mem_free(c, a, mgr::kHeapCategory);
  sys::mem_free(c, m, mgr::kHeapCategory);
  W32(draw2d::kTextureManager, 0);
}

// r3 = name, r4 = mode (0..5): the handle of the new or shared palette-file texture, or
// texture_default_handle on any failure.
GUEST_FN(80037780, 956, draw2d::texture_load) {
  uint32_t name = c->r[3];
  int32_t mode = int32_t(c->r[4]);
  uint32_t def = R32(draw2d::kTextureDefaultHandle);
  c->r[3] = def;
  uint32_t m = manager();
  if (m == 0 || name == 0 || mode >= 6) return;
  GuestFrame fr(c, kNameBuf + 8);
  uint32_t buf = fr.at(0), word = fr.at(kNameBuf);
  if (!prepare_name(c, name, buf, true)) {
    c->r[3] = def;
    return;
  }
  if (uint32_t h = registry_find(c, m, buf, word)) {
    c->r[3] = def;
    if (handle_valid(m, h) && in_use(entry_of(m, h))) {
      add_ref(entry_of(m, h));
      c->r[3] = h;
    }
    return;
  }
  uint32_t i = find_free(c, m);
  if (i == 0) {
    c->r[3] = def;
    return;
  }
  uint32_t e = entry_of(m, i);
  crt::memset(c, e, 0, te::kSize);
  int32_t r = scenes::tpl_file_load(c, e + te::kPaletteRecord, buf, e + te::kFileSize);
  if (int8_t(r) != 1) {
    sys::debug_print(c, draw2d::kImgFmtTextureLoadFailed, buf);
    c->r[3] = def;
    return;
  }
  // A damaged file, or no memory for the texture object, fails like a missing file: what the
  // record owns is given back as texture_entry_free does, and the entry goes back to free.
  uint32_t pal = R32(e + te::kPalette);
  if (const char* why = palette_unsound(pal, R32(e + te::kFileSize))) {
    log_line("tex", "texture_load: palette file of \"%s\" is damaged: %s",
             crt_read_str(buf, kNameBuf).c_str(), why);
    release_palette_record(c, e);
    mem_fill(e, 0, te::kSize);
    c->r[3] = def;
    return;
  }
  uint32_t obj = sys::mem_alloc(c, kGxTexObjSize, te::kHeapCategory);
  if (obj == 0) {
    log_line("tex", "texture_load: no memory for the texture object of \"%s\"",
             crt_read_str(buf, kNameBuf).c_str());
    release_palette_record(c, e);
    mem_fill(e, 0, te::kSize);
    c->r[3] = def;
    return;
  }
  W32(e + te::kTexObject, obj);
  gx::texture_palette_init_tex_obj(c, pal, obj, 0u);
  add_ref(e);
  W32(e + te::kKind, uint32_t(te::kKindPalette));
  W32(e + te::kFormat, hle_gx_tex_obj_get_format(obj));
  copy_name(c, e, buf);
  W32(e + te::kHeight, hle_gx_tex_obj_get_height(obj) & 0xFFFF);
  W32(e + te::kWidth, hle_gx_tex_obj_get_width(obj) & 0xFFFF);
  if (int32_t(R32(e + te::kWidth) * R32(e + te::kHeight)) > kLargeTexels)
    sys::debug_print(c, draw2d::kImgFmtTextureLarge, buf);
  registry_add(c, m, e, i);
  c->r[3] = i;
}

// r3 = handle: -1 invalid, else 1. Gives back what the entry owns and clears it.
GUEST_FN(80037B3C, 372, draw2d::texture_entry_free) {
  uint32_t m = manager(), h = c->r[3];
  if (!handle_valid(m, h)) {
    c->r[3] = uint32_t(-1);
    return;
  }
  if (R32(m + mgr::kBound) == h) W32(m + mgr::kBound, 0);
  uint32_t e = entry_of(m, h);
  int32_t kind = RS32(e + te::kKind);
  if (kind == te::kKindScreen) {
    if (uint32_t a = R32(e + te::kTexObject)) sys::mem_free(c, a, te::kHeapCategory);
    if (uint32_t a = R32(e + te::kSecondBuffer)) sys::mem_free(c, a, te::kHeapCategory);
  } else if (kind == te::kKindMovie) {
    if (R32(e + te::kFrameBuffers) != 0) {
      video::buffer_free_checked(c, e + te::kFrameBuffers);
      W32(e + te::kFrameBuffers, 0);
    }
    draw2d::movie_texture_close(c, e + te::kBinding);
    draw2d::movie_texture_close(c, e + te::kPrevBinding);
    W32(e + te::kMovieSource, 0);
    W32(e + te::kPrevSource, 0);
  } else {
    if (uint32_t a = R32(e + te::kTexObject)) sys::mem_free(c, a, te::kHeapCategory);
    release_palette_record(c, e);
  }
  if (R32(e + te::kRegistered) != 0)
    sys::name_registry_remove(c, R32(m + mgr::kRegistry), e + te::kName);
  crt::memset(c, e, 0, te::kSize);
  c->r[3] = 1;
}

// r3 = handle, r4 = texture_info (may be 0): 1 and the record filled for a valid handle,
// else -1 and the record cleared.
GUEST_FN(80037CB0, 160, draw2d::texture_handle_clear) {
  uint32_t m = manager(), h = c->r[3], rec = c->r[4];
  if (!handle_valid(m, h)) {
    if (rec != 0) crt::memset(c, rec, 0, ti::kSize);
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t e = entry_of(m, h);
  if (rec != 0) {
    W8(rec + ti::kTag, 4);
    W32(rec + ti::kInfoWord, R32(e + te::kInfoWord));
    W32(rec + ti::kHeight, R32(e + te::kHeight));
    W32(rec + ti::kKind, R32(e + te::kKind));
    W32(rec + ti::kEntry, e);
    W32(rec + ti::kWidth, R32(e + te::kWidth));
  }
  c->r[3] = 1;
}

// The accessors: a field of an in-use entry, 0 otherwise. texture_height answers the width
// word and texture_width the height word, as the game's callers expect.
GUEST_FN(80037D50, 156, draw2d::texture_height) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = handle_valid(m, h) && in_use(entry_of(m, h)) ? R32(entry_of(m, h) + te::kWidth) : 0;
}

GUEST_FN(80037DEC, 156, draw2d::texture_width) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = handle_valid(m, h) && in_use(entry_of(m, h)) ? R32(entry_of(m, h) + te::kHeight) : 0;
}

GUEST_FN(80037E88, 164, draw2d::texture_get_flags) {
  uint32_t m = manager(), h = c->r[3], kind = 0;
  with_records(m, h, [&]<class M>(M) {
    if (handle_valid<M>(m, h)) {
      const uint32_t e = entry_of<M>(m, h);  // read once
      if (in_use<M>(e)) kind = M::r32(e + te::kKind);
    }
  });
  c->r[3] = kind;
}

// r3 = handle: a new category-11 block with a copy of the texture's texels, or 0. A screen
// image's texels are the pixel buffer at +156; for the other kinds +156 is the 32-byte texture
// object, whose texels are its image in the loaded palette file: only what lies inside the file
// is copied, the rest of the block stays clear.
GUEST_FN(80037F2C, 544, draw2d::texture_register_image) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = 0;
  if (m == 0 || h == 0 || h >= R32(m + mgr::kCount)) return;
  uint32_t e = entry_of(m, h);
  uint32_t b = R8(draw2d::kTextureKindTable + R32(e + te::kKind) * draw2d::kTextureKindRowSize);
  uint32_t size = b * R32(e + te::kWidth) * R32(e + te::kHeight);
  uint32_t blk = sys::mem_alloc(c, size, te::kHeapCategory);
  if (blk == 0) return;
  crt::memset(c, blk, 0, size);
  if (handle_valid(manager(), h)) {
    int32_t r = draw2d::texture_bind(c, h);
    // A movie-backed entry binds without a texture object: nothing to copy from then.
    uint32_t obj = R32(e + te::kTexObject);
    if (int8_t(r) == 1 && obj != 0) {
      if (RS32(e + te::kKind) == te::kKindScreen) {
        if (mem_valid(obj, size)) {
          sys::memcpy_flush(c, blk, obj, size);
          c->r[3] = blk;
          return;
        }
      } else {
        uint32_t src = gx_read_tex_obj(obj).image;
        uint32_t pal = R32(e + te::kPalette), end = pal + R32(e + te::kFileSize);
        uint32_t n = src >= pal && src < end ? std::min(size, end - src) : 0;
        if (n != 0) sys::memcpy_flush(c, blk, src, n);
        c->r[3] = blk;
        return;
      }
    }
  }
  sys::mem_free(c, blk, te::kHeapCategory);
  c->r[3] = 0;
}

// r3 = handle: frees a screen image's two buffers (1); 0 for anything else.
GUEST_FN(8003814C, 212, draw2d::texture_free_pixels) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = 0;
  if (!handle_valid(m, h)) return;
  uint32_t e = entry_of(m, h);
  if (RS32(e + te::kKind) != te::kKindScreen) return;
  if (uint32_t a = R32(e + te::kTexObject)) {
    sys::mem_free(c, a, te::kHeapCategory);
    W32(e + te::kTexObject, 0);
  }
  if (uint32_t a = R32(e + te::kSecondBuffer)) {
    sys::mem_free(c, a, te::kHeapCategory);
    W32(e + te::kSecondBuffer, 0);
  }
  c->r[3] = 1;
}

// r3 = handle: puts the texture on texture map 0. -1 invalid, 0 nothing bound, 1 bound; a
// movie-backed entry answers what the movie layer's draw preparation returns (0 without a movie).
GUEST_FN(80038220, 320, draw2d::texture_bind) {
  uint32_t m = manager(), h = c->r[3];
  with_records(m, h, [&]<class M>(M) {
    uint32_t e;
    if (!used_entry<M>(c, m, h, e)) return;
    c->r[3] = 0;
    int32_t kind = int32_t(M::r32(e + te::kKind));
    if (kind == 1 || kind == 2 || kind == te::kKindPalette || kind == te::kKindScreen) {
      uint32_t obj = M::r32(e + te::kTexObject);
      if (obj == 0) return;
      gx::gx_load_texture_object(c, obj, 0u);
      W32(m + mgr::kBound, h);
      c->r[3] = 1;
    } else if (kind == te::kKindMovie) {
      // A movie texture whose clip never opened has no movie object: nothing to show (the
      // movie layer would read the object at 0).
      const uint32_t movie = R32(e + te::kBinding + mb::kMovieObject);
      if (movie == 0) return;
      video::movie_set_frame(c, movie, RS32(e + te::kWantedFrame));
      int32_t r = video::movie_prepare_draw(c, e + te::kBinding, e + te::kPrevBinding,
                                            e + te::kFrameBuffers);
      c->r[3] = uint32_t(int32_t(int8_t(r)));
    }
  });
}

GUEST_FN(80038360, 8, draw2d::texture_stub_zero) { c->r[3] = 0; }

// r3 = x, r4 = y, r5 = w, r6 = h (texels): crops the scratch image to the rectangle and binds
// the scratch texture; its handle, or 0.
GUEST_FN(80038368, 392, draw2d::texture_bind_with_size) {
  uint32_t x = c->r[3], y = c->r[4], w = c->r[5], hgt = c->r[6];
  uint32_t m = manager();
  c->r[3] = 0;
  if (m == 0) return;
  uint32_t sh = R32(m + mgr::kScratchHandle), buf = R32(m + mgr::kScratchBuffer);
  if (sh == 0 || buf == 0 || !handle_valid(m, sh)) return;
  uint32_t e = entry_of(m, sh);
  uint32_t W = R32(e + te::kWidth), H = R32(e + te::kHeight);
  if (w == 0 || hgt == 0 || x >= W || y >= H) return;
  if (w > W - x) w = W - x;
  if (hgt > H - y) hgt = H - y;
  if (!(w == W && y == 0)) {
    uint32_t b = R8(draw2d::kTextureKindTable + R32(e + te::kKind) * draw2d::kTextureKindRowSize);
    for (uint32_t r = 0; r < hgt; ++r) {
      sys::memcpy_flush(c, buf + r * w * b, buf + ((y + r) * W + x) * b, b * w);
      irq_check(c);
    }
  }
  int32_t r = draw2d::texture_bind(c, sh);
  W32(m + mgr::kScratchHandle, 0);
  c->r[3] = int8_t(r) == 1 ? sh : 0;
}

GUEST_FN(800384F0, 8, draw2d::texture_stub_zero_b) { c->r[3] = 0; }

// r3 = handle: -1 invalid, 0 not in use, else 1 (the count rises only for a sized texture).
GUEST_FN(800384F8, 156, draw2d::texture_addref) {
  uint32_t m = manager(), h = c->r[3];
  with_records(m, h, [&]<class M>(M) {
    uint32_t e;
    if (!used_entry<M>(c, m, h, e)) return;
    if (M::r32(e + te::kWidth) != 0 && M::r32(e + te::kHeight) != 0) add_ref<M>(e);
    c->r[3] = 1;
  });
}

// r3 = handle: -1 invalid, 0 not in use, else 1; frees the entry when its count reaches 0.
// The default texture is never released here.
GUEST_FN(80038594, 248, draw2d::texture_release) {
  uint32_t m = manager(), h = c->r[3];
  with_records(m, h, [&]<class M>(M) {
    if (!handle_valid<M>(m, h)) {
      c->r[3] = uint32_t(-1);
      return;
    }
    if (h == R32(draw2d::kTextureDefaultHandle)) {
      c->r[3] = 1;
      return;
    }
    uint32_t e = entry_of<M>(m, h);
    if (!in_use<M>(e)) {
      c->r[3] = 0;
      return;
    }
    uint32_t refs = M::r32(e + te::kRefs);
    if (refs != 0) M::w32(e + te::kRefs, --refs);
    if (refs == 0) draw2d::texture_entry_free(c, h);
    c->r[3] = 1;
  });
}

// r3 = name, r4 = movie_source: the handle of a new or shared movie-backed entry; 0 when
// nothing was created, -1 for a name of 128 characters or longer.
GUEST_FN(8003868C, 836, draw2d::texture_load_alt) {
  uint32_t name = c->r[3], src = c->r[4];
  uint32_t m = manager();
  c->r[3] = 0;
  if (m == 0) return;
  GuestFrame fr(c, kNameBuf + 8);
  uint32_t buf = fr.at(0), word = fr.at(kNameBuf);
  if (!claim_sourced_name(c, m, name, buf, word)) return;
  // Without a source the entry would have no size and never count as in use.
  if (src == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t i = find_free(c, m);
  if (i == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t e = entry_of(m, i);
  crt::memset(c, e, 0, te::kSize);
  W32(e + te::kTexObject, 0);
  W32(e + te::kKind, uint32_t(te::kKindMovie));
  copy_name(c, e, buf);
  fold_case(e + te::kName);
  if (R32(e + te::kMovieSource) != src) switch_source(c, e, src);
  take_source_size(e, src);
  add_ref(e);
  registry_add(c, m, e, i);
  c->r[3] = i;
}

// r3 = handle, r4 = movie_source, r5 = frame: 1 when attached, 0 for an invalid handle or no
// source. A different source moves the current binding to the previous one.
GUEST_FN(800389D0, 256, draw2d::texture_attach_movie) {
  uint32_t m = manager(), h = c->r[3], src = c->r[4], frame = c->r[5];
  c->r[3] = 0;
  if (!handle_valid(m, h) || src == 0) return;
  uint32_t e = entry_of(m, h);
  if (R32(e + te::kMovieSource) != src) {
    switch_source(c, e, src);
    take_source_size(e, src);
  }
  W32(e + te::kWantedFrame, frame);
  c->r[3] = 1;
}

// r3 = handle: the attached movie_source of a movie-backed entry, else 0.
GUEST_FN(80038AD0, 84, draw2d::texture_entry_check) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = 0;
  if (handle_valid(m, h) && RS32(entry_of(m, h) + te::kKind) == te::kKindMovie)
    c->r[3] = R32(entry_of(m, h) + te::kMovieSource);
}

// r3 = name: a new 640x480 screen image's handle; 0 when nothing was created (a second
// creation under the same name is one), -1 for a name of 128 characters or longer.
GUEST_FN(80038B24, 720, draw2d::texture_load_shared) {
  uint32_t name = c->r[3];
  uint32_t m = manager();
  c->r[3] = 0;
  if (m == 0) return;
  GuestFrame fr(c, kNameBuf + 8);
  uint32_t buf = fr.at(0), word = fr.at(kNameBuf);
  if (!claim_sourced_name(c, m, name, buf, word)) return;
  uint32_t i = find_free(c, m);
  if (i == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t e = entry_of(m, i);
  W32(e + te::kTexObject, 0);
  W32(e + te::kSecondBuffer, 0);
  W32(e + te::kKind, uint32_t(te::kKindScreen));
  copy_name(c, e, buf);
  fold_case(e + te::kName);
  add_ref(e);
  W32(e + te::kWidth, 640);
  W32(e + te::kHeight, 480);
  registry_add(c, m, e, i);
  c->r[3] = i;
}
