// Resource records: a `media_record` is opened by the loader that the extension of its file
// name selects in the loader table of the game image; file_name_resolve keeps one record per
// name in `frame_animation_table` through a name registry. The picture lookups read the byte of
// one pixel of the movie frame a record (through the clip loader's lookup) or a mesh shows.
#include "game/system/resource_records.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/clip_loader.h"
#include "game/system/registry.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

namespace {
constexpr uint32_t kLoaderTableMax = 256;  // entries looked at before the table counts as ended
constexpr uint32_t kRebuiltSize = 256;     // the buffer a rebuilt name is made in
constexpr uint32_t kRebuiltHeadMax = 200;  // bytes of a directory part a rebuilt name keeps
constexpr int32_t kMovieTextureKind = 4;   // texture_get_flags of a movie-backed texture

// The loader routine for the extension `ext`, 0 when the table has none.
uint32_t loader_for(Ctx* c, uint32_t ext) {
  for (uint32_t i = 0; i < kLoaderTableMax; ++i) {
    uint32_t e = sys::kResourceLoaderTable + sys::resource_loader::kSize * i;
    uint32_t s = R32(e + sys::resource_loader::kExtension);
    if (!s || crt::string_compare_nocase(c, s, sys::kLoaderTableEnd) == 0) return 0;
    if (crt::string_compare_nocase(c, ext, s) == 0) return R32(e + sys::resource_loader::kRoutine);
    irq_check(c);
  }
  return 0;
}
}  // namespace

// No arguments: zeroes the 128 resource records.
GUEST_FN(8007F490, 48, sys::utility_state_clear) {
  crt::memset(c, sys::kFrameAnimationTable, 0,
              sys::media_record::kSize * sys::kFrameAnimationCount);
}

// r3 = name (changed in place), r4 = record, r5 = mode: opens the resource with the loader its
// extension selects. 1 opened; 0 not opened (no extension or loader, or the loader answered 0:
// then the record's release routine has run); 255 when the loader answered -1.
// (Also known as resource_open, resource_file_load, resource_load_by_extension.)
GUEST_FN(8007F4C0, 544, sys::build_resource_path) {
  uint32_t name = c->r[3], rec = c->r[4], mode = c->r[5];
  uint32_t ext = crt::strchr(c, name, '.');
  if (!ext) {
    c->r[3] = 0;
    return;
  }
  if (crt::string_compare_nocase(c, ext, sys::kExtAliasA) == 0 ||
      crt::string_compare_nocase(c, ext, sys::kExtAliasB) == 0)
    crt::strcpy(c, ext, sys::kExtAliasTo);
  uint32_t loader = loader_for(c, ext);
  if (!loader) {
    c->r[3] = 0;
    return;
  }
  int32_t r = call<int32_t>(c, loader, name, rec, mode);
  if (r == -1) {
    c->r[3] = 255;
    return;
  }
  crt::string_copy_bounded(c, rec + sys::media_record::kName, name, sys::media_record::kNameMax);
  W8(rec + sys::media_record::kName + sys::media_record::kNameMax, 0);
  if (r == 0) {
    if (uint32_t hook = R32(rec + sys::media_record::kCloseHook)) call(c, hook, rec);
    c->r[3] = 0;
    return;
  }
  c->r[3] = 1;
}

// r3 = record: runs its release routine (+0x3C) with the registers as they are, when set.
GUEST_FN(8007F6E0, 48, sys::object_call_hook) {
  if (uint32_t hook = R32(c->r[3] + sys::media_record::kCloseHook)) tail_call(c, hook);
}

// r3 = name: loads each name once into the resource records; returns its index or -1.
// (Also known as resource_load_once.)
GUEST_FN(8007F710, 416, sys::file_name_resolve) {
  uint32_t name = c->r[3];
  uint32_t reg = R32(sys::kNameRegistryPtr);
  if (!reg) {
    reg = sys::name_registry_create(c, sys::kFrameAnimationCount, 0u);
    W32(sys::kNameRegistryPtr, reg);
    W32(sys::kNameCount, 0);
  }
  if (!reg) {
    c->r[3] = uint32_t(-1);
    return;
  }
  GuestFrame fr(c, 16 + kRebuiltSize);
  uint32_t found = fr.at(0), rebuilt = fr.at(16);
  W32(found, 0);
  if (sys::name_registry_find(c, reg, name, found) == 1) {
    c->r[3] = R32(found);
    return;
  }
  uint32_t count = R32(sys::kNameCount);
  if (count >= sys::kFrameAnimationCount) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t src = name;
  if (R8(sys::kNameRebuildFlag) != 0) {
    // The directory part (up to the last backslash), the insert, then the rest of the name. A
    // name that would not fit the buffer is refused (cut, it could open another resource).
    uint32_t last = crt::strrchr(c, name, '\\');
    uint32_t head = last ? last + 1 - name : 0;
    if (head > kRebuiltHeadMax) head = kRebuiltHeadMax;
    uint32_t insert_len = crt::strlen(c, sys::kNameRebuildInsert);
    uint32_t rest_len = crt::strlen(c, name + head);
    if (uint64_t(head) + insert_len + rest_len >= kRebuiltSize) {
      log_line("mem", "%s: the rebuilt resource name is longer than %u characters, not loaded",
               crt_read_str(name, 64).c_str(), kRebuiltSize - 1);
      c->r[3] = uint32_t(-1);
      return;
    }
    mem_copy(rebuilt, name, head);
    W8(rebuilt + head, 0);
    crt::string_append(c, rebuilt, sys::kNameRebuildInsert);
    crt::string_append(c, rebuilt, name + head);
    src = rebuilt;
  }
  uint32_t rec = sys::kFrameAnimationTable + sys::media_record::kSize * count;
  if (sys::build_resource_path(c, src, rec, 2u) == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  sys::name_registry_add(c, reg, name, count);
  W32(sys::kNameCount, count + 1);
  c->r[3] = count;
}

// r3 = texture, r4 = record, r5 = frame, r6 = flag: shows the frame when the texture is a
// movie texture (flags 4); 1 then, else 0.
GUEST_FN(8007F8B0, 120, sys::texture_attach_movie_checked) {
  uint32_t tex = c->r[3], rec = c->r[4], frame = c->r[5], flag = c->r[6];
  if (draw2d::texture_get_flags(c, tex) != kMovieTextureKind) {
    c->r[3] = 0;
    return;
  }
  draw2d::texture_attach_movie(c, tex, rec, frame, flag);
  c->r[3] = 1;
}

GUEST_FN(8007F928, 8, sys::return_one_b) { c->r[3] = 1; }

// r3 = record: clears it; result 0.
GUEST_FN(8007F930, 156, sys::resource_record_clear) {
  crt::memset(c, c->r[3], 0, sys::media_record::kSize);
  c->r[3] = 0;
}

// r3..r6 unchanged to the plane lookup (the clip pixel query).
GUEST_FN(8007F9CC, 32, sys::resource_forward_op) { sys::resource_plane_lookup.tail(c); }

// r3 = mesh, r4 = frame (not used), r5 = column, r6 = row: the picture lookup in mode 1.
GUEST_FN(8007F9EC, 36, sys::resource_callback_run) {
  c->r[7] = 1;
  sys::resource_callback_dispatch.tail(c);
}

// r3 = mesh, r5 = column, r6 = row, r7 = mode: r3 = the byte at (column, row) of the plane of
// the movie frame shown on the mesh. The frame must be one the mesh's binding shows; without a
// binding, movie or accepted frame the answer is the default (0 in mode 3, else 255); an
// accepted frame without plane data answers 0. Column and row are not checked against the
// picture. (The diagnostics of the failing cases went to the disabled debug print.)
GUEST_FN(8007FA10, 324, sys::resource_callback_dispatch) {
  namespace b = sys::mesh_movie_binding;
  uint32_t mesh = c->r[3], col = c->r[5], row = c->r[6];
  uint32_t fallback = c->r[7] == 3 ? 0 : 255;
  c->r[3] = fallback;
  if (mesh == 0) return;
  uint32_t bind = R32(mesh + mesh::mesh_object::kMaterial);
  if (bind == 0) return;
  uint32_t movie = R32(bind + b::kMovie);
  if (movie == 0) return;
  uint32_t frame = R32(movie + sys::bound_movie::kCurrentFrame);
  uint32_t tex_a = R32(bind + b::kTextureA + b::kTextureObject);
  uint32_t tex_b = R32(bind + b::kTextureB + b::kTextureObject);
  bool accepted = frame == R32(bind + b::kTextureA + b::kTextureFrame) ||
                  frame == R32(bind + b::kTextureB + b::kTextureFrame) ||
                  (tex_a != 0 && frame == R32(tex_a + b::kObjectFrame)) ||
                  (tex_b != 0 && frame == R32(tex_b + b::kObjectFrame));
  if (!accepted) return;
  uint32_t plane = frame != 0 ? R32(frame + sys::movie_frame::kPlane) : 0;
  uint32_t base = plane != 0 ? R32(plane + sys::movie_plane::kBase) : 0;
  c->r[3] = base != 0 ? R8(base + col + row * R32(plane + sys::movie_plane::kPitch)) : 0;
}

// r3 = mesh, r4 = movie record, r5 = frame, r6 = flag byte: stores the flag (sign-extended)
// in the mesh's binding and, when the record has a movie, hands that frame to the binding's
// two movie textures.
GUEST_FN(8007FB54, 100, sys::movie_texture_release_if_set) {
  namespace b = sys::mesh_movie_binding;
  uint32_t mesh = c->r[3], rec = c->r[4], frame = c->r[5];
  int32_t flag = int8_t(c->r[6]);
  uint32_t bind = R32(mesh + mesh::mesh_object::kMaterial);
  W32(bind + b::kMirror, uint32_t(flag));
  uint32_t movie = R32(rec + sys::media_record::kMovie);
  if (movie != 0)
    draw2d::movie_texture_release(c, bind + b::kTextureA, bind + b::kTextureB, movie, frame);
}
