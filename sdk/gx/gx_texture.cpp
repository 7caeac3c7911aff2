// Texture objects: their set-up in guest memory and their loading into texture maps.
#include <cstring>

#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"

void hle_GXInitTexObj(uint32_t obj, uint32_t image, uint32_t width, uint32_t height,
                      uint32_t format, uint32_t wrap_s, uint32_t wrap_t, uint32_t mipmap) {
  gx_log("GXInitTexObj", obj, image, width, height, format, wrap_s, wrap_t, mipmap);
  mem_fill(obj, 0, kGxTexObjSize);
  W32(obj, image);
  W16(obj + 4, width);
  W16(obj + 6, height);
  W32(obj + 8, format);
  W8(obj + 12, wrap_s);
  W8(obj + 13, wrap_t);
  W8(obj + 14, mipmap & 0xFF ? 1 : 0);
  W8(obj + 15, mipmap & 0xFF ? 5 : 1);  // linear, or linear between linear mipmaps
  W8(obj + 16, 1);                      // linear
}

void hle_GXInitTexObjLOD(uint32_t obj, uint32_t min_filter, uint32_t mag_filter, float min_lod,
                         float max_lod, float lod_bias, uint32_t bias_clamp, uint32_t edge_lod,
                         uint32_t max_aniso) {
  gx_log("GXInitTexObjLOD", obj, min_filter, mag_filter, gx_fbits(min_lod), gx_fbits(max_lod),
         gx_fbits(lod_bias), bias_clamp, edge_lod, max_aniso);
  W8(obj + 15, min_filter);
  W8(obj + 16, mag_filter);
  W8(obj + 17, bias_clamp);
  W8(obj + 18, edge_lod);
  W8(obj + 19, max_aniso);
  WF32(obj + 20, min_lod);
  WF32(obj + 24, max_lod);
  WF32(obj + 28, lod_bias);
}

namespace {
// Texture objects decoded lately, by guest address: loading an object whose 32 bytes are the ones
// decoded before copies that record instead of decoding the bytes again (the game loads the same
// few objects over and over).
struct TexObjMemo {
  uint8_t raw[kGxTexObjSize];
  GxTexObj obj;  // obj.addr: the object's address (0: nothing kept)
};
TexObjMemo g_tex_memo[kGxTexObjMemos];
}  // namespace

void hle_gx_load_texture_object(uint32_t obj, uint32_t map) {
  gx_log("gx_load_texture_object", obj, map);
  if (map >= uint32_t(kGxTexMaps)) return;
  GxTexObj& t = gx_mut().tex[map];
  gx_detail::g_tex_dirty |= 1u << map;
  if (obj == 0 || !plain_range(obj, kGxTexObjSize)) return gx_detail::read_tex_obj(obj, t);
  TexObjMemo& m = g_tex_memo[(obj / kGxTexObjSize) % kGxTexObjMemos];
  const uint8_t* b = host_ptr(obj);
  if (m.obj.addr == obj && std::memcmp(m.raw, b, kGxTexObjSize) == 0) {
    t = m.obj;
    return;
  }
  gx_detail::read_tex_obj(obj, t);
  std::memcpy(m.raw, b, kGxTexObjSize);
  m.obj = t;
}

uint32_t hle_gx_tex_obj_get_width(uint32_t obj) { return R16(obj + 4); }
uint32_t hle_gx_tex_obj_get_height(uint32_t obj) { return R16(obj + 6); }
uint32_t hle_gx_tex_obj_get_format(uint32_t obj) { return R32(obj + 8); }

void hle_gx_invalidate_all_textures() {
  gx_log("gx_invalidate_all_textures");
  ++gx_mut().tex_invalidations;
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800D91E4, 0x400, gx::gx_load_texture_object, hle_gx_load_texture_object);
