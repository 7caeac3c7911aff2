// Vertex input: the vertex descriptor, the vertex formats, indexed arrays and texture coordinate
// generation.
#include <cstring>

#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"

void hle_gx_set_vertex_descriptor(uint32_t attr, uint32_t type) {
  gx_log("gx_set_vertex_descriptor", attr, type);
  if (attr < uint32_t(kGxMaxAttr)) gx_detail::set_desc(gx_mut().vtx_desc[attr], attr, type);
}

void hle_gx_clear_vertex_descriptors() {
  gx_log("gx_clear_vertex_descriptors");
  // Stored as a copy of zero words: a fill of this size becomes a string store, whose start-up
  // costs more than the call's other work.
  static_assert(kGxMaxAttr == 21);
  const uint64_t none[10]{};
  std::memcpy(gx_mut().vtx_desc.data(), none, sizeof none);
  gx_mut().vtx_desc[20] = 0;
  // Every entry 0: the taken descriptor's other entries are what differs.
  gx_detail::g_desc_diff = gx_detail::g_taken_desc_used;
}

void hle_gx_set_vertex_attribute_format(uint32_t fmt, uint32_t attr, uint32_t count, uint32_t type,
                                        uint32_t frac) {
  gx_log("gx_set_vertex_attribute_format", fmt, attr, count, type, frac);
  if (fmt < uint32_t(kGxVtxFormats) && attr < uint32_t(kGxMaxAttr))
    gx_detail::set_fmt(gx_mut().vtx_fmt[fmt][attr], fmt, attr, {count, type, frac});
}

void hle_gx_set_vertex_array(uint32_t attr, uint32_t base, uint32_t stride) {
  gx_log("gx_set_vertex_array", attr, base, stride);
  if (attr < uint32_t(kGxMaxAttr)) gx_mut().vtx_array[attr] = {base, stride & 0xFF};
}

void hle_gx_set_tex_gen_count(uint32_t n) {
  gx_log("gx_set_tex_gen_count", n);
  gx_detail::set_view(gx_mut().num_tex_gens, n);
}

void hle_gx_set_tex_coord_gen(uint32_t coord, uint32_t type, uint32_t src, uint32_t mtx,
                              uint32_t normalize, uint32_t post_mtx) {
  gx_log("gx_set_tex_coord_gen", coord, type, src, mtx, normalize, post_mtx);
  if (coord < uint32_t(kGxTexGens)) gx_mut().tex_gen[coord] = {type, src, mtx, normalize, post_mtx};
}

void hle_gx_invalidate_vertex_cache() {
  gx_log("gx_invalidate_vertex_cache");
  ++gx_mut().vtx_invalidations;
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800D62A4, 0x400, gx::gx_set_vertex_descriptor, hle_gx_set_vertex_descriptor);
HLE_FN(800D6B34, 0x34, gx::gx_clear_vertex_descriptors, hle_gx_clear_vertex_descriptors);
HLE_FN(800D6B68, 0x400, gx::gx_set_vertex_attribute_format, hle_gx_set_vertex_attribute_format);
HLE_FN(800D722C, 0x278, gx::gx_set_vertex_array, hle_gx_set_vertex_array);
HLE_FN(800D74A4, 0x400, gx::gx_set_tex_gen_count, hle_gx_set_tex_gen_count);
