// The HUD layout loader: reads the layout file into the nine element records, loads the item
// pictures and the players' movie textures, and releases all of it. The slot timer step sits
// between the two in the game's code.
#include "game/play/hud_layout.h"

#include <string>

#include "game/draw2d/texture_manager.h"
#include "game/play/hud_slots.h"
#include "game/pools/shared_utilities.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"
#include "sdk/os/os.h"

using namespace play;

namespace {
namespace he = play::hud_elements;
namespace it = play::hud_item_texture;
namespace hs = play::hud_slot;
namespace fh = sys::file_handle;

constexpr uint32_t kMovieNameLen = 128;

uint32_t block() { return R32(kHudElements); }
uint32_t record(uint32_t n) { return block() + n * he::kSize; }
uint32_t item_texture(uint32_t i) { return kHudItemTextures + i * it::kSize; }
uint32_t movie_texture(uint32_t i) { return kHudMovieTextures + 4 * i; }
uint32_t media_record(int32_t index) {
  return sys::kFrameAnimationTable + uint32_t(index) * sys::media_record::kSize;
}

// 300 microseconds, so that the boot-time loading threads keep running.
void pause(Ctx* c) {
  const uint64_t per_us = R32(boot::kBusClockWord) / 4 / 125000;
  os::OSSleepTicks(c, int64_t(per_us * 300 / 8));
}

// Reads the next word with the image's word format into `buf` (kHudTokenMax + 1 bytes). The
// format has no width, so a word longer than the buffer is refused before it is scanned.
bool read_word(Ctx* c, const std::string& name, uint32_t file, uint32_t buf) {
  const uint32_t start = R32(file + fh::kData), end = start + R32(file + fh::kLoadedSize);
  const uint32_t cur = R32(file + fh::kCursor);
  if (start != 0 && cur >= start && cur < end) {
    uint32_t p = cur;
    while (p < end && crt_is_space(R8(p))) ++p;
    uint32_t q = p;
    while (q < end && R8(q) != 0 && !crt_is_space(R8(q))) ++q;
    if (q - p > kHudTokenMax) {
      log_line("hud", "layout file %s: a word of %u characters at byte %u is too long",
               name.c_str(), q - p, p - start);
      return false;
    }
  }
  sys::file_read_token(c, file, kHudFmtWord, buf);
  return true;
}

// Whether the loaded file holds no word at all (nothing, blanks, or a NUL first): the layout it
// gives has no element, and the log says the file is empty rather than what fails for that.
bool holds_no_word(uint32_t file) {
  const uint32_t start = R32(file + fh::kData), end = start + R32(file + fh::kLoadedSize);
  uint32_t p = start;
  while (p < end && crt_is_space(R8(p))) ++p;
  return p >= end || R8(p) == 0;
}

bool equal(Ctx* c, uint32_t token, uint32_t keyword) {
  return crt::string_compare_nocase(c, token, keyword) == 0;
}

// Reads a texture name and loads it into the open record's handle word `field`.
// A texture the element already holds (a keyword given twice, a redefined element) is released
// first, so that it is not lost.
bool load_texture(Ctx* c, const std::string& name, uint32_t file, uint32_t buf, uint32_t field) {
  if (!read_word(c, name, file, buf)) return false;
  const uint32_t old = R32(field);
  if (old != 0) draw2d::texture_release(c, int32_t(old));
  W32(field, uint32_t(draw2d::texture_load(c, buf, 0, 2, 0)));
  return true;
}

// Reads a movie name and resolves it into the open record's index word `field`.
bool resolve_movie(Ctx* c, const std::string& name, uint32_t file, uint32_t buf, uint32_t rec,
                   uint32_t field) {
  if (!read_word(c, name, file, buf)) return false;
  const int32_t index = sys::file_name_resolve(c, buf);
  W32(field, uint32_t(index));
  if (index != -1) W32(rec + he::kFlags, R32(rec + he::kFlags) | he::kFlagMovie);
  return true;
}

struct FlagKey {
  uint32_t keyword, bits;
};
constexpr FlagKey kFlagKeys[] = {{kHudKeyFlag2, 0x2},       {kHudKeyFlag4, 0x4},
                                 {kHudKeyFlag1, 0x1},       {kHudKeyFlag10, 0x10},
                                 {kHudKeyFlag20, 0x20},     {kHudKeyFlag4040, 0x4040},
                                 {kHudKeyFlag100, 0x100},   {kHudKeyFlag4200, 0x4200},
                                 {kHudKeyFlag4400, 0x4400}, {kHudKeyFlag4080, 0x4080}};

// One keyword inside the open element `rec`; `current` is closed by the closing keyword. False
// when the keyword's word is too long (the file is refused).
bool element_keyword(Ctx* c, const std::string& name, uint32_t file, uint32_t token, uint32_t rec,
                     int32_t& current) {
  // The keyword's argument overwrites the token buffer, so every test is made first.
  if (equal(c, token, kHudKeyClose)) {
    current = -1;
  } else if (equal(c, token, kHudKeyLabel)) {
    if (!read_word(c, name, file, token)) return false;
    crt::string_copy_bounded(c, rec + he::kLabel, token, he::kLabelLen - 1);
    W8(rec + he::kLabel + he::kLabelLen - 1, 0);
  } else if (equal(c, token, kHudKeyTexA)) {
    return load_texture(c, name, file, token, rec + he::kTexA);
  } else if (equal(c, token, kHudKeyTexB)) {
    return load_texture(c, name, file, token, rec + he::kTexB);
  } else if (equal(c, token, kHudKeyMovieA)) {
    return resolve_movie(c, name, file, token, rec, rec + he::kMovieA);
  } else if (equal(c, token, kHudKeyTexC)) {
    return load_texture(c, name, file, token, rec + he::kTexC);
  } else if (equal(c, token, kHudKeyMovieB)) {
    return resolve_movie(c, name, file, token, rec, rec + he::kMovieB);
  } else if (equal(c, token, kHudKeyTexD)) {
    return load_texture(c, name, file, token, rec + he::kTexD);
  } else if (equal(c, token, kHudKeyValueF)) {
    sys::file_read_token(c, file, kHudFmtFloat, rec + he::kValueF);
  } else if (equal(c, token, kHudKeyValueI)) {
    sys::file_read_token(c, file, kHudFmtInt, rec + he::kValueI);
  } else if (equal(c, token, kHudKeyDuration)) {
    sys::file_read_token(c, file, kHudFmtInt, rec + he::kDuration);
    if (R32(rec + he::kDuration) == 0) {
      sys::debug_print(c, kHudMsgZeroDuration);
      sys::debug_print(c, kHudMsgZeroDurationB);
      W32(rec + he::kDuration, he::kDefaultDuration);
    }
  } else {
    for (const FlagKey& k : kFlagKeys) {
      const bool match = k.keyword == kHudKeyFlag1
                             ? pools::str_prefix_nocase(c, token, k.keyword) != 0
                             : equal(c, token, k.keyword);
      if (match) {
        W32(rec + he::kFlags, R32(rec + he::kFlags) | k.bits);
        return true;
      }
    }
    sys::debug_print(c, kHudMsgUnknownKey, token);
  }
  return true;
}

// The file part of the load: 1 when read through, 0 on a failure (the caller releases). A file
// that ends inside an element (cut short) is read as far as it goes, and logged.
int32_t parse(Ctx* c, const std::string& name, uint32_t file, uint32_t token,
              uint32_t number_word) {
  int32_t current = -1;
  if (!read_word(c, name, file, token)) return 0;
  while (sys::file_at_end(c, file) == 0) {
    irq_check(c);
    if (R8(token) != '*') {
      if (!read_word(c, name, file, token)) return 0;
      continue;
    }
    if (current == -1) {
      if (!equal(c, token, kHudKeyElement)) {
        sys::debug_print(c, kHudMsgNotElement, token);
        log_line("hud", "layout file %s: a keyword outside an element", name.c_str());
        return 0;
      }
      W32(number_word, uint32_t(-1));
      sys::file_read_token(c, file, kHudFmtInt, number_word);
      const int32_t n = int32_t(R32(number_word));
      if (n < 1 || n > 8) {
        sys::debug_print(c, kHudMsgBadNumber, n);
        log_line("hud", "layout file %s: element number %d is not 1 to 8", name.c_str(), n);
        return 0;
      }
      current = n;
      const uint32_t rec = record(uint32_t(n));
      if (R32(rec + he::kNumber) != 0) sys::debug_print(c, kHudMsgRedefined, n);
      W32(rec + he::kNumber, uint32_t(n));
    } else if (!element_keyword(c, name, file, token, record(uint32_t(current)), current)) {
      return 0;
    }
    if (!read_word(c, name, file, token)) return 0;
    pause(c);
  }
  // The loop stops before the file's last word: a last word that closes the element is fine.
  if (current != -1 && !equal(c, token, kHudKeyClose))
    log_line("hud", "layout file %s ends inside element %d: it may be cut short", name.c_str(),
             current);
  return 1;
}
}  // namespace

GUEST_FN(800B1C5C, 3052, play::hud_layout_load) {
  const uint32_t name = c->r[3];
  if (block() != 0) {
    sys::debug_print(c, kHudMsgLoaded);
    c->r[3] = uint32_t(-1);
    return;
  }
  for (uint32_t i = 0; i < it::kCount; ++i) {
    const uint32_t t = item_texture(i);
    W32(t + it::kHandle, uint32_t(draw2d::texture_load(c, t + it::kName, 0, 2, 0)));
    pause(c);
  }
  W32(kHudElements, sys::mem_alloc(c, he::kBlockSize, he::kCategory));
  if (block() == 0) {
    sys::debug_print(c, kHudMsgNoMemory);
    log_line("hud", "no memory for the HUD elements");
    hud_layout_release(c);
    c->r[3] = 0;
    return;
  }
  crt::memset(c, block(), 0, he::kBlockSize);
  for (uint32_t n = 0; n < he::kCount; ++n) {
    W32(record(n) + he::kNumber, 0);
    W32(record(n) + he::kMovieB, uint32_t(-1));
    W32(record(n) + he::kMovieA, uint32_t(-1));
    pause(c);
  }
  const std::string shown = crt_read_str(name, kMovieNameLen);
  const uint32_t file = sys::file_load(c, name, kHudLoadMode);
  if (file == 0) {
    sys::debug_print(c, kHudMsgNoFile, name);
    log_line("hud", "HUD layout file %s not loaded", shown.c_str());
    hud_layout_release(c);
    c->r[3] = 0;
    return;
  }
  int32_t ok;
  {
    GuestFrame fr(c, kHudTokenMax + 1 + 4);
    ok = parse(c, shown, file, fr.at(4), fr.at(0));
  }
  if (ok) {
    GuestFrame fr(c, kMovieNameLen);
    const int32_t movie = int32_t(R32(record(4) + he::kMovieA));
    // Without a first movie of element 4 the textures get no movie source.
    const uint32_t source = movie == -1 ? 0u : media_record(movie);
    for (uint32_t i = 0; i < kHudMovieTextureCount && ok; ++i) {
      crt::format_into_buffer(c, fr.at(), kHudFmtMovieName, i);
      W32(movie_texture(i), uint32_t(draw2d::texture_load_alt(c, fr.at(), source)));
      if (R32(movie_texture(i)) == 0) {
        sys::debug_print(c, kHudMsgNoMemory);
        if (holds_no_word(file))
          log_line("hud", "layout file %s is empty: no HUD element, layout not loaded",
                   shown.c_str());
        else
          log_line("hud", "layout file %s: HUD movie texture %u not created%s: layout not loaded",
                   shown.c_str(), i, source == 0 ? " (element 4 names no movie)" : "");
        ok = 0;
        break;
      }
      pause(c);
    }
  }
  // The file is closed on every way out, so that a refused layout gives its buffer back.
  sys::file_close(c, file);
  if (!ok) hud_layout_release(c);
  c->r[3] = uint32_t(ok);
}

GUEST_FN(800B2848, 108, play::hud_slot_tick) {
  const uint32_t slot = c->r[3];
  const float step = float(c->f[1][0]);
  if (slot == 0) return;
  const float rest = K(kImgHudRest);
  const float timer = RF32(slot + hs::kTimer);
  if ((R32(slot + hs::kFlags) & he::kFlagRepeat) != 0 && timer != rest)
    WF32(slot + hs::kTimer, step < timer ? timer - step : rest);
  WF32(slot + hs::kFireTime, RF32(slot + hs::kFireTime) + step);
  WF32(slot + hs::kAge, RF32(slot + hs::kAge) + step);
}

GUEST_FN(800B28B4, 312, play::hud_layout_release) {
  // Handles are cleared once released, so that a second release gives nothing back twice.
  auto release = [c](uint32_t word) {
    const uint32_t h = R32(word);
    if (h == 0) return;
    draw2d::texture_release(c, int32_t(h));
    W32(word, 0);
  };
  for (uint32_t i = 0; i < it::kCount; ++i) release(item_texture(i) + it::kHandle);
  if (block() == 0) return;
  for (uint32_t n = 0; n < he::kCount; ++n)
    for (uint32_t f : {he::kTexA, he::kTexB, he::kTexC, he::kTexD}) release(record(n) + f);
  for (uint32_t i = 0; i < kHudMovieTextureCount; ++i) release(movie_texture(i));
  sys::mem_free(c, block(), he::kCategory);
  W32(kHudElements, 0);
}
