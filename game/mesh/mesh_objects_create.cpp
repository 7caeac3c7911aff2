// Mesh objects (0x80057D70-0x800580DF): a mesh's texture (set with references, read, loaded by
// name), the layer's constant, the creation of a mesh from the caller's arrays, and its colour
// word (set outright or as a brightness). Every colour write marks the colour dirty: the next
// draw copies it into the material.
#include "game/draw2d/texture_manager.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace mo = mesh::mesh_object;
namespace mm = mesh::mesh_material;

void set_colour(uint32_t mesh, uint32_t colour) {
  W32(mesh + mo::kColour, colour);
  W8(mesh + mo::kColourDirty, 1);
}
}  // namespace

GUEST_FN(80057D70, 132, mesh::mesh_set_texture) {
  const uint32_t mesh = c->r[3];
  const int32_t handle = int32_t(c->r[4]);
  if (mesh == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t material = R32(mesh + mo::kMaterial);
  const int32_t old = RS32(material + mm::kTexture);
  if (handle != old) {
    if (old != 0) draw2d::texture_release(c, old);
    if (handle != 0) draw2d::texture_addref(c, handle);
    W32(material + mm::kTexture, uint32_t(handle));
  }
  c->r[3] = 1;
}

GUEST_FN(80057DF4, 12, mesh::mesh_layer_constant) { c->r[3] = 666666; }

// The loaded handle replaces the material's without releasing the old one and without a
// reference of its own: the load's reference is the mesh's.
GUEST_FN(80057E00, 108, mesh::mesh_load_texture) {
  const uint32_t mesh = c->r[3], name = c->r[4];
  const int32_t mode = int32_t(c->r[5]), option = int32_t(c->r[6]);
  const int32_t flag = int8_t(c->r[7]);
  c->r[3] = 0;
  if (mesh == 0 || name == 0) return;
  const int32_t handle = draw2d::texture_load(c, name, mode, option, flag);
  c->r[3] = 0;
  if (handle == 0) return;
  W32(R32(mesh + mo::kMaterial) + mm::kTexture, uint32_t(handle));
  c->r[3] = uint32_t(handle);
}

GUEST_FN(80057E6C, 28, mesh::mesh_get_texture) {
  const uint32_t mesh = c->r[3];
  c->r[3] = mesh != 0 ? R32(R32(mesh + mo::kMaterial) + mm::kTexture) : 0;
}

// r3-r10 as declared; the flags word is the caller's stack word at +8.
GUEST_FN(80057E88, 312, mesh::mesh_create) {
  const uint32_t v = c->r[3], vertices = c->r[4], uvs = c->r[6], colour = c->r[7];
  const uint32_t n = c->r[8], indices = c->r[9], name = c->r[10];
  const uint32_t flags = R32(c->r[1] + 8);
  c->r[3] = 0;
  if (vertices == 0 || indices == 0 || v > mo::kMaxCount || n > mo::kMaxCount) return;
  const uint32_t mesh = mesh::mesh_alloc(c, v & 0xFFFF, n & 0xFFFF, uvs != 0 ? 1 : 0);
  if (mesh == 0) return;

  sys::memcpy_flush(c, R32(mesh + mo::kVertices), vertices, 12 * v);
  W8(mesh + mo::kVerticesCopied, 1);
  sys::memcpy_flush(c, R32(mesh + mo::kIndices), indices, 2 * n);
  W8(mesh + mo::kIndicesCopied, 1);
  if (uvs != 0) {
    sys::memcpy_flush(c, R32(mesh + mo::kUvs), uvs, 8 * v);
    W8(mesh + mo::kUvsCopied, 1);
  }
  set_colour(mesh, colour);
  W32(mesh + mo::kFlags, flags);
  if (name == 0) {
    crt::strcpy(c, mesh + mo::kName, mesh::kMeshDefaultName);
  } else {
    crt::string_copy_bounded(c, mesh + mo::kName, name, mo::kNameLimit);
    W8(mesh + mo::kName + mo::kNameLimit, 0);
  }
  c->r[3] = mesh;
}

// A scaled brightness divides by the old alpha in single precision: alpha 0 gives an infinite
// ratio (a zero channel then converts from NaN to 0, any other to the clamp), and level 0 over
// alpha 0 gives NaN everywhere, so 0.
GUEST_FN(80057FC0, 272, mesh::mesh_set_brightness) {
  const uint32_t mesh = c->r[3], level = c->r[4] & 0xFF;
  const int8_t mode = int8_t(c->r[5]);
  if (mode == 0) {
    set_colour(mesh, level * 0x01010101u);
    c->r[3] = level * 0x01010101u;
    return;
  }
  const uint32_t old = R32(mesh + mo::kColour);
  const float ratio = float(level) / float(old >> 24);
  const float clamp = K(mesh::kImgBrightnessClamp);
  uint32_t colour = level << 24;
  for (uint32_t shift : {0u, 8u, 16u}) {
    float p = float((old >> shift) & 0xFF) * ratio;
    if (p > clamp) p = clamp;
    colour |= (uint32_t(fctiwz(c, p)) & 0xFF) << shift;
  }
  set_colour(mesh, colour);
  c->r[3] = colour;
}

GUEST_FN(800580D0, 16, mesh::mesh_set_rgba) { set_colour(c->r[3], c->r[4]); }
