// Entry points through which the game's modules load and unload resource sets: a set is named
// after the base name of a path (directory and extension removed) through the image's format.
#include "game/flow/resource_sets_entry.h"

#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/resource_sets.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace flow;

namespace {
constexpr uint32_t kBufferSize = 256;

uint32_t guest_strlen(Ctx* c, uint32_t s) {
  uint32_t n = 0;
  while (R8(s + n) != 0) {
    ++n;
    irq_check(c);
  }
  return n;
}

}  // namespace

// Forwards every argument register to resource_set_unload; r3 = its answer.
GUEST_FN(8000EB4C, 32, flow::resource_set_unload_entry) { sys::resource_set_unload.tail(c); }

// r3 = path, r4 = flag byte: loads the resource set named after the path's base name.
// r3 = the set's handle, or 0.
GUEST_FN(8000EB6C, 472, flow::resource_set_load_by_path) {
  uint32_t path = c->r[3], flag = uint8_t(c->r[4]);
  GuestFrame fr(c, 2 * kBufferSize + 8);
  uint32_t name = fr.at(0), base_buf = fr.at(kBufferSize), handle = fr.at(2 * kBufferSize);
  W32(handle, 0);

  int32_t sep = crt::strchr(c, path, '\\') != 0 ? '\\' : '/';
  uint32_t last_sep = crt::strrchr(c, path, sep);
  uint32_t base = last_sep != 0 ? last_sep + 1 : path;
  uint32_t dot = crt::strrchr(c, path, '.');
  // The base name runs to the extension's full stop. Without one after the base (no extension,
  // or a full stop only in a directory name) the whole base is taken, and the copy is limited
  // so that the formatted name still fits its buffer; the game computed a length from a
  // missing full stop and copied without limit.
  uint32_t len = dot != 0 && dot >= base ? dot - base : guest_strlen(c, base);
  uint32_t room = kBufferSize - 1;
  uint32_t fixed = guest_strlen(c, kSetNameFormat) + guest_strlen(c, kSetNameSuffix);
  room = fixed < room ? room - fixed : 0;
  if (len > room) len = room;
  sys::memcpy_flush(c, base_buf, base, len);
  W8(base_buf + len, 0);

  crt::format_into_buffer(c, name, kSetNameFormat, base_buf, kSetNameSuffix);
  if (crt::strcmp(c, name, path) != 0) {
    sys::debug_print(c, kSetMsgRenamed, path);
    sys::debug_print(c, kSetMsgRenamedTo, name);
  }
  sys::debug_print(c, kSetMsgLoading, name);
  sys::debug_print(c, kSetMsgFlag, flag);

  int32_t r = sys::resource_set_load(c, name, handle, flag);
  while (r == 0) {
    r = sys::resource_set_load_fail(c);
    irq_check(c);
  }
  if (r == 1) {
    c->r[3] = R32(handle);
    return;
  }
  sys::debug_print(c, kSetMsgFlag, R32(handle));
  c->r[3] = 0;
}

// r3 = path, r4 = word for the handle, r5 = flag byte: r3 = 1 when a non-zero handle was stored,
// -1 when it is 0.
GUEST_FN(8000ED44, 84, flow::resource_set_load_named) {
  uint32_t path = c->r[3], out = c->r[4], flag = uint8_t(c->r[5]);
  uint32_t h = resource_set_load_by_path(c, path, flag);
  W32(out, h);
  c->r[3] = h == 0 ? uint32_t(-1) : 1u;
}
