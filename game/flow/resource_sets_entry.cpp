// Entry points through which the game's modules load and unload resource sets: a set is named
// after the base name of a path (directory and extension removed) through the image's format.
#include "game/flow/resource_sets_entry.h"

#include "runtime/guest.h"

namespace {

constexpr uint32_t kResourceSetUnload = 0x80053DE4u;
constexpr uint32_t kResourceSetLoad = 0x80053820u;
constexpr uint32_t kResourceSetLoadFail = 0x80053868u;
constexpr uint32_t kLoadByPath = 0x8000EB6Cu;
constexpr uint32_t kMemcpyFlush = 0x8004A574u;
constexpr uint32_t kDebugPrint = 0x8007FF2Cu;
constexpr uint32_t kStrchr = 0x800E3BECu, kStrrchr = 0x800E3C1Cu, kStrcmp = 0x800E3A90u;
constexpr uint32_t kFormatIntoBuffer = 0x800E2384u;

// Strings of the game image.
constexpr uint32_t kNameSuffix = 0x8018675Au;
constexpr uint32_t kNameFormat = 0x80186760u;
constexpr uint32_t kMsgRenamed = 0x8018676Cu, kMsgRenamedTo = 0x8018678Eu;
constexpr uint32_t kMsgLoading = 0x801867A2u, kMsgFlag = 0x801867C1u;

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
GUEST_FN(8000EB4C, 32, flow::resource_set_unload_entry) {
  c->lr = c->pc;
  dispatch(c, kResourceSetUnload);
}

// r3 = path, r4 = flag byte: loads the resource set named after the path's base name.
// r3 = the set's handle, or 0.
GUEST_FN(8000EB6C, 472, flow::resource_set_load_by_path) {
  uint32_t path = c->r[3], flag = uint8_t(c->r[4]);
  GuestFrame fr(c, 2 * kBufferSize + 8);
  uint32_t name = fr.at(0), base_buf = fr.at(kBufferSize), handle = fr.at(2 * kBufferSize);
  W32(handle, 0);

  uint32_t sep = call<uint32_t>(c, kStrchr, path, uint32_t('\\')) != 0 ? '\\' : '/';
  uint32_t last_sep = call<uint32_t>(c, kStrrchr, path, sep);
  uint32_t base = last_sep != 0 ? last_sep + 1 : path;
  uint32_t dot = call<uint32_t>(c, kStrrchr, path, uint32_t('.'));
  // The base name runs to the extension's full stop. Without one after the base (no extension,
  // or a full stop only in a directory name) the whole base is taken, and the copy is limited
  // so that the formatted name still fits its buffer; the game computed a length from a
  // missing full stop and copied without limit.
  uint32_t len = dot != 0 && dot >= base ? dot - base : guest_strlen(c, base);
  uint32_t room = kBufferSize - 1;
  uint32_t fixed = guest_strlen(c, kNameFormat) + guest_strlen(c, kNameSuffix);
  room = fixed < room ? room - fixed : 0;
  if (len > room) len = room;
  call(c, kMemcpyFlush, base_buf, base, len);
  W8(base_buf + len, 0);

  call_variadic(c, kFormatIntoBuffer, name, kNameFormat, base_buf, kNameSuffix);
  if (call<uint32_t>(c, kStrcmp, name, path) != 0) {
    call_variadic(c, kDebugPrint, kMsgRenamed, path);
    call_variadic(c, kDebugPrint, kMsgRenamedTo, name);
  }
  call_variadic(c, kDebugPrint, kMsgLoading, name);
  call_variadic(c, kDebugPrint, kMsgFlag, flag);

  int32_t r = int32_t(call<uint32_t>(c, kResourceSetLoad, name, handle, flag));
  while (r == 0) {
    r = int32_t(call<uint32_t>(c, kResourceSetLoadFail));
    irq_check(c);
  }
  if (r == 1) {
    c->r[3] = R32(handle);
    return;
  }
  call_variadic(c, kDebugPrint, kMsgFlag, R32(handle));
  c->r[3] = 0;
}

// r3 = path, r4 = word for the handle, r5 = flag byte: r3 = 1 when a non-zero handle was stored,
// -1 when it is 0.
GUEST_FN(8000ED44, 84, flow::resource_set_load_named) {
  uint32_t path = c->r[3], out = c->r[4], flag = uint8_t(c->r[5]);
  uint32_t h = call<uint32_t>(c, kLoadByPath, path, flag);
  W32(out, h);
  c->r[3] = h == 0 ? uint32_t(-1) : 1u;
}
