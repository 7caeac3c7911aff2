// The texture manager: named textures in a table of reference-counted 240-byte entries, with
// binding for drawing, pixel copies, screen-image buffers and movie-backed entries.
//
// Records (see texture_manager.h): texture_manager (32 bytes, pointer at 0x80388A44) holds the
// name registry and the entry array; a texture handle is a signed index into that array. A
// handle is valid when a manager exists, it is not 0 and it is below the count (unsigned); an
// entry is in use when it has a texture object (+156), a movie source (+168) or is a screen
// image (kind 5). Every load failure answers with texture_default_handle (0x80388A40).
#include "game/draw2d/texture_manager.h"

#include <string>

#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "runtime/log.h"
#include "sdk/crt/guest_text.h"
#include "sdk/gx/gx.h"

namespace {

constexpr uint32_t kMemAlloc = 0x80049AD0u, kMemFree = 0x80049B68u, kMemcpyFlush = 0x8004A574u;
constexpr uint32_t kMemset = 0x8000443Cu, kStrlen = 0x800DC0ACu, kStrcpy = 0x800E3960u,
                   kStrncpy = 0x800E3A20u, kStrstr = 0x800E3ED0u;
constexpr uint32_t kRegCreate = 0x80020BC4u, kRegDestroy = 0x80020C90u, kRegAdd = 0x80020D28u,
                   kRegRemove = 0x80020F78u, kRegFind = 0x800210F4u;
constexpr uint32_t kDebugPrint = 0x8007FF2Cu, kTplFileLoad = 0x80042F8Cu,
                   kBufferFreeChecked = 0x800556DCu, kPaletteInitTexObj = 0x8016843Cu,
                   kGxLoadTexObj = 0x800D91E4u, kMovieSetFrame = 0x80054B4Cu,
                   kMoviePrepareDraw = 0x80055EB0u;
// Image strings: the default texture's name, the extension rewritten to the palette-file one,
// and the diagnostics' formats.
constexpr uint32_t kDefaultName = 0x80191880u, kFmtTableFull = 0x80191892u, kExtFrom = 0x801918BAu,
                   kFmtLarge = 0x801918C4u, kExtTo = 0x801918BFu, kFmtLoadFailed = 0x801918D6u;
constexpr uint32_t kNameBuf = 128;
constexpr int32_t kLargeTexels = 27520;
constexpr uint32_t kPaletteVersion = 2142000;

uint32_t mem_alloc(Ctx* c, uint32_t size, uint32_t cat) {
  return call<uint32_t>(c, kMemAlloc, size, cat);
}
void mem_free(Ctx* c, uint32_t block, uint32_t cat) { call(c, kMemFree, block, cat); }
void guest_memset(Ctx* c, uint32_t dst, uint32_t value, uint32_t n) {
  call(c, kMemset, dst, value, n);
}

uint32_t manager() { return R32(kTextureManagerWord); }
bool handle_valid(uint32_t m, uint32_t h) { return m != 0 && h != 0 && h < R32(m + kMgrCount); }
uint32_t entry_of(uint32_t m, uint32_t h) { return R32(m + kMgrEntries) + h * kTexEntrySize; }
bool in_use(uint32_t e) {
  return R32(e + kTexObject) != 0 || R32(e + kTexMovieSource) != 0 ||
         RS32(e + kTexKind) == kTexKindScreen;
}

// Names are folded in place by the C runtime's case mapping (callers have checked the length).
void fold_case(Ctx*, uint32_t s) { hle_string_map_case_in_place(s); }

// Copies the name (at most 127 characters) into `buf` and folds it; with `rewrite_ext` the
// extension at 0x801918BA and everything after it become the palette-file extension. False
// when the name is 128 characters or longer.
bool prepare_name(Ctx* c, uint32_t name, uint32_t buf, bool rewrite_ext) {
  if (call<uint32_t>(c, kStrlen, name) >= kNameBuf) return false;
  call(c, kStrncpy, buf, name, kTexNameMax);
  W8(buf + kTexNameMax, 0);
  fold_case(c, buf);
  if (rewrite_ext) {
    uint32_t at = call<uint32_t>(c, kStrstr, buf, kExtFrom);
    if (at != 0) call(c, kStrcpy, at, kExtTo);
  }
  return true;
}

// Registry lookup: the handle stored under the name, or 0 on a miss.
uint32_t registry_find(Ctx* c, uint32_t m, uint32_t buf, uint32_t word) {
  uint32_t r = call<uint32_t>(c, kRegFind, R32(m + kMgrRegistry), buf, word);
  return int8_t(r) == 1 ? R32(word) : 0;
}

void registry_add(Ctx* c, uint32_t m, uint32_t e, uint32_t h) {
  uint32_t r = call<uint32_t>(c, kRegAdd, R32(m + kMgrRegistry), e + kTexName, h);
  if (int8_t(r) == 1) W32(e + kTexRegistered, 1);
}

// Free-entry search from the hint, wrapping from count-1 to 1. 0 when the table is full
// (reported). Only indices 1..count-1 are looked at: a table of one entry or none is full.
uint32_t find_free(Ctx* c, uint32_t m) {
  uint32_t count = R32(m + kMgrCount);
  if (count > 1) {
    uint32_t h = R32(m + kMgrHint);
    if (h == 0 || h >= count) h = 1;
    if (!in_use(entry_of(m, h))) return h;
    for (uint32_t i = h + 1 < count ? h + 1 : 1; i != h; i = i + 1 < count ? i + 1 : 1) {
      if (!in_use(entry_of(m, i))) return i;
      irq_check(c);
    }
  }
  call_variadic(c, kDebugPrint, kFmtTableFull);
  return 0;
}

void copy_name(Ctx* c, uint32_t e, uint32_t buf) {
  call(c, kStrncpy, e + kTexName, buf, kTexNameMax);
  W8(e + kTexName + kTexNameMax, 0);
}

// A loaded palette must hold texture 0 inside the file's bytes: its version, descriptor,
// header and image start are checked against the size before anything reads them.
bool palette_sound(uint32_t pal, uint32_t size) {
  if (size < 12 || !mem_valid(pal, size)) return false;
  uint64_t end = uint64_t(pal) + size;
  auto inside = [&](uint32_t a, uint32_t n) { return a >= pal && uint64_t(a) + n <= end; };
  if (R32(pal) != kPaletteVersion || R32(pal + 4) == 0) return false;
  uint32_t table = R32(pal + 8);
  if (!inside(table, 8)) return false;
  uint32_t tex = R32(table);
  if (!inside(tex, 36)) return false;
  return inside(R32(tex + 8), 1);
}

void add_ref(uint32_t e) { W32(e + kTexRefs, R32(e + kTexRefs) + 1); }

// The entry of a valid handle whose entry is in use; otherwise false with r3 = -1 for an
// invalid handle, 0 for an entry not in use.
bool used_entry(Ctx* c, uint32_t m, uint32_t h, uint32_t& e) {
  if (!handle_valid(m, h)) {
    c->r[3] = uint32_t(-1);
    return false;
  }
  e = entry_of(m, h);
  if (!in_use(e)) {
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
    if (handle_valid(m, h) && R32(entry_of(m, h) + kTexMovieSource) != 0) {
      add_ref(entry_of(m, h));
      c->r[3] = h;
    }
    return false;
  }
  return true;
}

// A new movie source: the current one and its binding become the previous ones.
void switch_source(Ctx* c, uint32_t e, uint32_t src) {
  W32(e + kTexPrevSource, R32(e + kTexMovieSource));
  W32(e + kTexMovieSource, src);
  call(c, kMovieTextureRelease, e + kTexBinding, e + kTexPrevBinding, R32(src + kSrcMovie),
       R32(src + kSrcFrame));
}

// The entry becomes movie-backed with the source's size.
void take_source_size(uint32_t e, uint32_t src) {
  W32(e + kTexKind, uint32_t(kTexKindMovie));
  W32(e + kTexHeight, R16(src + kSrcHeight));
  W32(e + kTexWidth, R16(src + kSrcWidth));
}

}  // namespace

// ---- Manager --------------------------------------------------------------------------------

// r3 = handle: 1 when the entry is in use, else 0 (also for an invalid handle).
GUEST_FN(800374E4, 100, draw2d::texture_is_drawable) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = handle_valid(m, h) && in_use(entry_of(m, h)) ? 1 : 0;
}

// r3 = entry count: -1 when a manager exists, 0 when an allocation fails, 1 on success.
GUEST_FN(80037548, 264, draw2d::texture_manager_create) {
  uint32_t n = c->r[3];
  if (manager() != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t m = mem_alloc(c, kMgrSize, kMgrHeapCategory);
  W32(kTextureManagerWord, m);
  auto fail = [&] {
    call(c, kTextureManagerDestroy);
    c->r[3] = 0;
  };
  if (m == 0) return fail();
  guest_memset(c, m, 0, kMgrSize);
  uint32_t entries = mem_alloc(c, n * kTexEntrySize, kMgrHeapCategory);
  W32(m + kMgrEntries, entries);
  if (entries == 0) return fail();
  guest_memset(c, entries, 0, n * kTexEntrySize);
  W32(m + kMgrCount, n);
  W32(m + kMgrHint, 1);
  uint32_t reg = call<uint32_t>(c, kRegCreate, n, m);
  W32(m + kMgrRegistry, reg);
  if (reg == 0) return fail();
  W32(kTextureDefaultHandle, call<uint32_t>(c, kTextureLoad, kDefaultName, 2u));
  c->r[3] = 1;
}

// Frees every entry in use (the default texture too), the registry, the arrays and the manager.
GUEST_FN(80037650, 304, draw2d::texture_manager_destroy) {
  uint32_t m = manager();
  if (m == 0) return;
  uint32_t def = R32(kTextureDefaultHandle);
  if (def != 0) call(c, kTextureRelease, def);
  for (uint32_t i = 1; i < R32(m + kMgrCount); ++i) {
    if (in_use(entry_of(m, i))) call(c, kTextureEntryFree, i);
    irq_check(c);
  }
  if (uint32_t reg = R32(m + kMgrRegistry)) call(c, kRegDestroy, reg);
  if (uint32_t a = R32(m + kMgrEntries)) mem_free(c, a, kMgrHeapCategory);
  if (uint32_t a = R32(m + kMgrScratchBuffer)) mem_free(c, a, kMgrHeapCategory);
  mem_free(c, m, kMgrHeapCategory);
  W32(kTextureManagerWord, 0);
}

// r3 = name, r4 = mode (0..5): the handle of the new or shared palette-file texture, or
// texture_default_handle on any failure.
GUEST_FN(80037780, 956, draw2d::texture_load) {
  uint32_t name = c->r[3];
  int32_t mode = int32_t(c->r[4]);
  uint32_t def = R32(kTextureDefaultHandle);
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
  guest_memset(c, e, 0, kTexEntrySize);
  uint32_t r = call<uint32_t>(c, kTplFileLoad, e + kTexPaletteRecord, buf, e + kTexFileSize);
  if (int8_t(r) != 1) {
    call_variadic(c, kDebugPrint, kFmtLoadFailed, buf);
    c->r[3] = def;
    return;
  }
  // A damaged file, or no memory for the texture object, fails like a missing file; the entry
  // goes back to free.
  uint32_t pal = R32(e + kTexPalette);
  if (!palette_sound(pal, R32(e + kTexFileSize))) {
    log_line("tex", "texture_load: palette file of \"%s\" is damaged",
             crt_read_str(buf, kNameBuf).c_str());
    mem_fill(e, 0, kTexEntrySize);
    c->r[3] = def;
    return;
  }
  uint32_t obj = mem_alloc(c, kGxTexObjSize, kTexHeapCategory);
  if (obj == 0) {
    log_line("tex", "texture_load: no memory for the texture object of \"%s\"",
             crt_read_str(buf, kNameBuf).c_str());
    mem_fill(e, 0, kTexEntrySize);
    c->r[3] = def;
    return;
  }
  W32(e + kTexObject, obj);
  call(c, kPaletteInitTexObj, pal, obj, 0u);
  add_ref(e);
  W32(e + kTexKind, uint32_t(kTexKindPalette));
  W32(e + kTexFormat, hle_gx_tex_obj_get_format(obj));
  copy_name(c, e, buf);
  W32(e + kTexHeight, hle_gx_tex_obj_get_height(obj) & 0xFFFF);
  W32(e + kTexWidth, hle_gx_tex_obj_get_width(obj) & 0xFFFF);
  if (int32_t(R32(e + kTexWidth) * R32(e + kTexHeight)) > kLargeTexels)
    call_variadic(c, kDebugPrint, kFmtLarge, buf);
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
  if (R32(m + kMgrBound) == h) W32(m + kMgrBound, 0);
  uint32_t e = entry_of(m, h);
  int32_t kind = RS32(e + kTexKind);
  if (kind == kTexKindScreen) {
    if (uint32_t a = R32(e + kTexObject)) mem_free(c, a, kTexHeapCategory);
    if (uint32_t a = R32(e + kTexSecondBuffer)) mem_free(c, a, kTexHeapCategory);
  } else if (kind == kTexKindMovie) {
    if (R32(e + kTexFrameBuffers) != 0) {
      call(c, kBufferFreeChecked, e + kTexFrameBuffers);
      W32(e + kTexFrameBuffers, 0);
    }
    call(c, kMovieTextureClose, e + kTexBinding);
    call(c, kMovieTextureClose, e + kTexPrevBinding);
    W32(e + kTexMovieSource, 0);
    W32(e + kTexPrevSource, 0);
  } else {
    if (uint32_t a = R32(e + kTexObject)) mem_free(c, a, kTexHeapCategory);
    if (uint32_t rec = R32(e + kTexPaletteRecord)) {
      c->r[3] = rec;
      c->lr = c->pc;
      dispatch(c, R32(kTextureFreeHookWord));
      W32(e + kTexPaletteRecord, 0);
      W32(e + kTexPalette, 0);
    }
  }
  if (R32(e + kTexRegistered) != 0) call(c, kRegRemove, R32(m + kMgrRegistry), e + kTexName);
  guest_memset(c, e, 0, kTexEntrySize);
  c->r[3] = 1;
}

// r3 = handle, r4 = texture_info (may be 0): 1 and the record filled for a valid handle,
// else -1 and the record cleared.
GUEST_FN(80037CB0, 160, draw2d::texture_handle_clear) {
  uint32_t m = manager(), h = c->r[3], rec = c->r[4];
  if (!handle_valid(m, h)) {
    if (rec != 0) guest_memset(c, rec, 0, kInfoSize);
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t e = entry_of(m, h);
  if (rec != 0) {
    W8(rec + kInfoTag, 4);
    W32(rec + kInfoWord144, R32(e + kTexWord144));
    W32(rec + kInfoHeight, R32(e + kTexHeight));
    W32(rec + kInfoKind, R32(e + kTexKind));
    W32(rec + kInfoEntry, e);
    W32(rec + kInfoWidth, R32(e + kTexWidth));
  }
  c->r[3] = 1;
}

// The accessors: a field of an in-use entry, 0 otherwise. texture_height answers the width
// word and texture_width the height word, as the game's callers expect.
GUEST_FN(80037D50, 156, draw2d::texture_height) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = handle_valid(m, h) && in_use(entry_of(m, h)) ? R32(entry_of(m, h) + kTexWidth) : 0;
}

GUEST_FN(80037DEC, 156, draw2d::texture_width) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = handle_valid(m, h) && in_use(entry_of(m, h)) ? R32(entry_of(m, h) + kTexHeight) : 0;
}

GUEST_FN(80037E88, 164, draw2d::texture_get_flags) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = handle_valid(m, h) && in_use(entry_of(m, h)) ? R32(entry_of(m, h) + kTexKind) : 0;
}

// r3 = handle: a new category-11 block with a copy of the texture's bytes, or 0.
GUEST_FN(80037F2C, 544, draw2d::texture_register_image) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = 0;
  if (m == 0 || h == 0 || h >= R32(m + kMgrCount)) return;
  uint32_t e = entry_of(m, h);
  uint32_t b = R8(kTextureKindTable + R32(e + kTexKind) * kTextureKindRow);
  uint32_t size = b * R32(e + kTexWidth) * R32(e + kTexHeight);
  uint32_t blk = mem_alloc(c, size, kTexHeapCategory);
  if (blk == 0) return;
  guest_memset(c, blk, 0, size);
  if (handle_valid(manager(), h)) {
    uint32_t r = call<uint32_t>(c, kTextureBind, h);
    // A movie-backed entry binds without a texture object: nothing to copy from then.
    uint32_t src = R32(e + kTexObject);
    if (int8_t(r) == 1 && src != 0 && mem_valid(src, size)) {
      call(c, kMemcpyFlush, blk, src, size);
      c->r[3] = blk;
      return;
    }
  }
  mem_free(c, blk, kTexHeapCategory);
  c->r[3] = 0;
}

// r3 = handle: frees a screen image's two buffers (1); 0 for anything else.
GUEST_FN(8003814C, 212, draw2d::texture_free_pixels) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = 0;
  if (!handle_valid(m, h)) return;
  uint32_t e = entry_of(m, h);
  if (RS32(e + kTexKind) != kTexKindScreen) return;
  if (uint32_t a = R32(e + kTexObject)) {
    mem_free(c, a, kTexHeapCategory);
    W32(e + kTexObject, 0);
  }
  if (uint32_t a = R32(e + kTexSecondBuffer)) {
    mem_free(c, a, kTexHeapCategory);
    W32(e + kTexSecondBuffer, 0);
  }
  c->r[3] = 1;
}

// r3 = handle: puts the texture on texture map 0. -1 invalid, 0 nothing bound, 1 bound; a
// movie-backed entry answers what the movie layer's draw preparation returns.
GUEST_FN(80038220, 320, draw2d::texture_bind) {
  uint32_t m = manager(), h = c->r[3], e;
  if (!used_entry(c, m, h, e)) return;
  c->r[3] = 0;
  int32_t kind = RS32(e + kTexKind);
  if (kind == 1 || kind == 2 || kind == kTexKindPalette || kind == kTexKindScreen) {
    uint32_t obj = R32(e + kTexObject);
    if (obj == 0) return;
    call(c, kGxLoadTexObj, obj, 0u);
    W32(m + kMgrBound, h);
    c->r[3] = 1;
  } else if (kind == kTexKindMovie) {
    call(c, kMovieSetFrame, R32(e + kTexBinding + kBindMovieObject), R32(e + kTexWantedFrame));
    uint32_t r = call<uint32_t>(c, kMoviePrepareDraw, e + kTexBinding, e + kTexPrevBinding,
                                e + kTexFrameBuffers);
    c->r[3] = uint32_t(int32_t(int8_t(r)));
  }
}

GUEST_FN(80038360, 8, draw2d::texture_stub_zero) { c->r[3] = 0; }

// r3 = x, r4 = y, r5 = w, r6 = h (texels): crops the scratch image to the rectangle and binds
// the scratch texture; its handle, or 0.
GUEST_FN(80038368, 392, draw2d::texture_bind_with_size) {
  uint32_t x = c->r[3], y = c->r[4], w = c->r[5], hgt = c->r[6];
  uint32_t m = manager();
  c->r[3] = 0;
  if (m == 0) return;
  uint32_t sh = R32(m + kMgrScratchHandle), buf = R32(m + kMgrScratchBuffer);
  if (sh == 0 || buf == 0 || !handle_valid(m, sh)) return;
  uint32_t e = entry_of(m, sh);
  uint32_t W = R32(e + kTexWidth), H = R32(e + kTexHeight);
  if (w == 0 || hgt == 0 || x >= W || y >= H) return;
  if (w > W - x) w = W - x;
  if (hgt > H - y) hgt = H - y;
  if (!(w == W && y == 0)) {
    uint32_t b = R8(kTextureKindTable + R32(e + kTexKind) * kTextureKindRow);
    for (uint32_t r = 0; r < hgt; ++r) {
      call(c, kMemcpyFlush, buf + r * w * b, buf + ((y + r) * W + x) * b, b * w);
      irq_check(c);
    }
  }
  uint32_t r = call<uint32_t>(c, kTextureBind, sh);
  W32(m + kMgrScratchHandle, 0);
  c->r[3] = int8_t(r) == 1 ? sh : 0;
}

GUEST_FN(800384F0, 8, draw2d::texture_stub_zero_b) { c->r[3] = 0; }

// r3 = handle: -1 invalid, 0 not in use, else 1 (the count rises only for a sized texture).
GUEST_FN(800384F8, 156, draw2d::texture_addref) {
  uint32_t m = manager(), h = c->r[3], e;
  if (!used_entry(c, m, h, e)) return;
  if (R32(e + kTexWidth) != 0 && R32(e + kTexHeight) != 0) add_ref(e);
  c->r[3] = 1;
}

// r3 = handle: -1 invalid, 0 not in use, else 1; frees the entry when its count reaches 0.
// The default texture is never released here.
GUEST_FN(80038594, 248, draw2d::texture_release) {
  uint32_t m = manager(), h = c->r[3];
  if (!handle_valid(m, h)) {
    c->r[3] = uint32_t(-1);
    return;
  }
  if (h == R32(kTextureDefaultHandle)) {
    c->r[3] = 1;
    return;
  }
  uint32_t e = entry_of(m, h);
  if (!in_use(e)) {
    c->r[3] = 0;
    return;
  }
  uint32_t refs = R32(e + kTexRefs);
  if (refs != 0) W32(e + kTexRefs, --refs);
  if (refs == 0) call(c, kTextureEntryFree, h);
  c->r[3] = 1;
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
  guest_memset(c, e, 0, kTexEntrySize);
  W32(e + kTexObject, 0);
  W32(e + kTexKind, uint32_t(kTexKindMovie));
  copy_name(c, e, buf);
  fold_case(c, e + kTexName);
  if (R32(e + kTexMovieSource) != src) switch_source(c, e, src);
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
  if (R32(e + kTexMovieSource) != src) {
    switch_source(c, e, src);
    take_source_size(e, src);
  }
  W32(e + kTexWantedFrame, frame);
  c->r[3] = 1;
}

// r3 = handle: the attached movie_source of a movie-backed entry, else 0.
GUEST_FN(80038AD0, 84, draw2d::texture_entry_check) {
  uint32_t m = manager(), h = c->r[3];
  c->r[3] = 0;
  if (handle_valid(m, h) && RS32(entry_of(m, h) + kTexKind) == kTexKindMovie)
    c->r[3] = R32(entry_of(m, h) + kTexMovieSource);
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
  W32(e + kTexObject, 0);
  W32(e + kTexSecondBuffer, 0);
  W32(e + kTexKind, uint32_t(kTexKindScreen));
  copy_name(c, e, buf);
  fold_case(c, e + kTexName);
  add_ref(e);
  W32(e + kTexWidth, 640);
  W32(e + kTexHeight, 480);
  registry_add(c, m, e, i);
  c->r[3] = i;
}
