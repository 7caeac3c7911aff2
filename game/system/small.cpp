// Small services of the game's system layer, in guest-address order.
#include "game/system/small.h"

#include "runtime/guest.h"

namespace {

constexpr uint32_t kMemAlloc = 0x80049AD0u, kMemFree = 0x80049B68u;
constexpr uint32_t kRecordCategory = 4;

}  // namespace

// Returns with its first argument unchanged.
GUEST_FN(8004AA04, 4, sys::empty_function_c) {}

// r3 = mesh, r4 = frame (not used), r5 = column, r6 = row: the picture lookup in mode 1.
GUEST_FN(8007F9EC, 36, sys::resource_callback_run) {
  c->r[7] = 1;
  c->lr = c->pc;
  dispatch(c, kResourceCallbackDispatch);
}

// r3 = mesh, r5 = column, r6 = row, r7 = mode: r3 = the byte at (column, row) of the plane of
// the movie frame shown on the mesh. The frame must be one the mesh's binding shows; without a
// binding, movie or accepted frame the answer is the default (0 in mode 3, else 255); an
// accepted frame without plane data answers 0. Column and row are not checked against the
// picture. (The diagnostics of the failing cases went to the disabled debug print.)
GUEST_FN(8007FA10, 324, sys::resource_callback_dispatch) {
  uint32_t mesh = c->r[3], col = c->r[5], row = c->r[6];
  uint32_t fallback = c->r[7] == 3 ? 0 : 255;
  c->r[3] = fallback;
  if (mesh == 0) return;
  uint32_t bind = R32(mesh + kMeshBinding);
  if (bind == 0) return;
  uint32_t movie = R32(bind + kBindMovie);
  if (movie == 0) return;
  uint32_t frame = R32(movie + kMovieFrame);
  uint32_t tex_a = R32(bind + 4), tex_b = R32(bind + 28);
  bool accepted = frame == R32(bind + 8) || frame == R32(bind + 32) ||
                  (tex_a != 0 && frame == R32(tex_a + 168)) ||
                  (tex_b != 0 && frame == R32(tex_b + 168));
  if (!accepted) return;
  uint32_t plane = frame != 0 ? R32(frame + kFramePlane) : 0;
  uint32_t base = plane != 0 ? R32(plane + kPlaneBase) : 0;
  c->r[3] = base != 0 ? R8(base + col + row * R32(plane + kPlanePitch)) : 0;
}

// r3 = mesh, r4 = movie record, r5 = frame, r6 = flag byte: stores the flag (sign-extended)
// in the mesh's binding and, when the record has a movie, hands that frame to the binding's
// two movie textures.
GUEST_FN(8007FB54, 100, sys::movie_texture_release_if_set) {
  uint32_t mesh = c->r[3], rec = c->r[4], frame = c->r[5];
  int32_t flag = int8_t(c->r[6]);
  uint32_t bind = R32(mesh + kMeshBinding);
  W32(bind + kBindMirror, uint32_t(flag));
  uint32_t movie = R32(rec + 32);
  if (movie != 0) call(c, kMovieTextureRelease, bind + 4, bind + 28, movie, frame);
}

// Variadic debug print, disabled in this build: prints nothing, changes no register.
GUEST_FN(8007FF2C, 80, sys::debug_print) {}

// The second debug print entry: forwards every argument register to debug_print.
GUEST_FN(8007FF7C, 80, sys::debug_print_alt) {
  c->lr = c->pc;
  dispatch(c, kDebugPrint);
}

// Empty hook: ignores its arguments.
GUEST_FN(8007FFCC, 4, sys::empty_function_a) {}

// r3 = a new cleared 144-byte resource record with flag word 5, or 0 when memory runs out.
GUEST_FN(8007FFD0, 112, sys::resource_alloc_init) {
  uint32_t rec = call<uint32_t>(c, kMemAlloc, kResRecordSize, kRecordCategory);
  if (rec != 0) {
    mem_fill(rec, 0, kResRecordSize);
    W32(rec + kResFlags, 5);
  }
  c->r[3] = rec;
}

// r3 = resource record, r4 = flag byte: detaches its instance, clears +116, destroys its mesh
// when the flag is set and frees its owned block. The record itself stays allocated.
GUEST_FN(80080040, 132, sys::resource_release) {
  uint32_t rec = c->r[3];
  bool destroy_mesh = uint8_t(c->r[4]) != 0;
  if (R32(rec + kResInstTable) != 0) call(c, kInstanceDetach, rec);
  W32(rec + kResWord116, 0);
  if (destroy_mesh && R32(rec + kResMesh) != 0) call(c, kMeshDestroy, rec + kResMesh);
  uint32_t block = R32(rec + kResBlock);
  if (block != 0) call(c, kMemFree, block, kRecordCategory);
}

// r3 = object: takes it out of its owner's list of objects and clears its owner. An object
// missing from the list only loses its owner.
GUEST_FN(800800C4, 160, sys::object_unlink_from_owner) {
  uint32_t obj = c->r[3];
  uint32_t owner = R32(obj + kResOwner);
  if (owner == 0) return;
  uint32_t link = owner + kResFirstChild;
  for (uint32_t cur = R32(link); cur != 0; cur = R32(link)) {
    if (cur == obj) {
      W32(link, R32(obj + kResNext));
      break;
    }
    link = cur + kResNext;
    irq_check(c);
  }
  W32(obj + kResOwner, 0);
}

// r3 = tag, r4 = job function, r5-r7 = three words: starts the job through job_start_ex with
// the descriptor {0, 0, 1, tag, 0, 0} and the three words as its parameter list
// (job_start_ex: r3 = descriptor, r4 = function, r5 = parameter words, r6 = their number).
// r3 = job_start_ex's answer.
GUEST_FN(800A5818, 112, sys::job_start_flags_c) {
  uint32_t tag = c->r[3], fn = c->r[4];
  uint32_t words[3] = {c->r[5], c->r[6], c->r[7]};
  GuestFrame fr(c, 40);
  uint32_t desc = fr.at(0), params = fr.at(24);
  const uint32_t fields[6] = {0, 0, 1, tag, 0, 0};
  for (uint32_t i = 0; i < 6; ++i) W32(desc + 4 * i, fields[i]);
  for (uint32_t i = 0; i < 3; ++i) W32(params + 4 * i, words[i]);
  c->r[3] = call<uint32_t>(c, kJobStartEx, desc, fn, params, 3u);
}

// r3 = address, r4 = byte count: clears the bytes.
GUEST_FN(800A9EC0, 32, sys::zero_fill) { mem_fill(c->r[3], 0, c->r[4]); }

// r3 = entry count n (16 bits): r3 = a new empty weld table for n entries, 0 when any of its
// three allocations fails (the others are given back).
GUEST_FN(800AA0EC, 224, sys::resource_record_alloc) {
  uint32_t n = uint16_t(c->r[3]);
  uint32_t table = call<uint32_t>(c, kMemAlloc, kWeldSize, kRecordCategory);
  uint32_t keys = table != 0 ? call<uint32_t>(c, kMemAlloc, n * 4, kRecordCategory) : 0;
  uint32_t vecs = keys != 0 ? call<uint32_t>(c, kMemAlloc, n * 12, kRecordCategory) : 0;
  if (vecs == 0) {
    if (keys != 0) call(c, kMemFree, keys, kRecordCategory);
    if (table != 0) call(c, kMemFree, table, kRecordCategory);
    c->r[3] = 0;
    return;
  }
  W32(table + kWeldKeys, keys);
  W32(table + kWeldVectors, vecs);
  W16(table + kWeldCount, 0);
  W16(table + kWeldCapacity, n);
  c->r[3] = table;
}

// r3 = weld table or 0: empties it.
GUEST_FN(800AA1CC, 20, sys::weld_table_clear) {
  if (c->r[3] != 0) W16(c->r[3] + kWeldCount, 0);
}

// r3 = three f32, r4 = weld table: r3 = the index of the first entry with the same key and
// the same three values (float compares), or appends the vector and answers its index. The
// capacity is not consulted.
GUEST_FN(800AA1E0, 284, sys::weld_table_add) {
  uint32_t vec = c->r[3], table = c->r[4];
  uint32_t xb = R32(vec), yb = R32(vec + 4), zb = R32(vec + 8);
  uint32_t key = ((xb & 0x0FFE0000u) << 4) | ((yb & 0x0FFE0000u) >> 7) | ((zb >> 18) & 0x3FFu);
  float x = RF32(vec), y = RF32(vec + 4), z = RF32(vec + 8);
  uint32_t keys = R32(table + kWeldKeys), vecs = R32(table + kWeldVectors);
  uint32_t count = R16(table + kWeldCount);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v = vecs + 12 * i;
    if (R32(keys + 4 * i) == key && RF32(v) == x && RF32(v + 4) == y && RF32(v + 8) == z) {
      c->r[3] = i;
      return;
    }
    irq_check(c);
  }
  W32(keys + 4 * count, key);
  call(c, kMemcpyFlush, vecs + 12 * count, vec, 12u);
  W16(table + kWeldCount, count + 1);
  c->r[3] = count;
}
