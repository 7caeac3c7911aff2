// The per-kind dispatch and the kind-mesh builders (0x80025E6C-0x800271FB): each kind's outline,
// the flat double-sided maker and the pyramid maker.
#include "game/mesh/kind_mesh_builders.h"

#include "game/math/vector_ops.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"

namespace {
// An outline coordinate: 0-13 the constant at kImgKindOutline + 4 x code times the scale,
// kLow the constant at kImgKindOutlineLow times the scale, kZ the outline's z unscaled.
enum : uint8_t { E48, E4C, E50, E54, E58, E5C, E60, E64, E68, E6C, E70, E74, E78, E7C, kLow, kZ };
struct Outline {
  uint8_t n;
  uint8_t xy[6][2];
};
// The outline of each kind, in strip order.
constexpr Outline kOutlines[16] = {
    {3, {{E48, E4C}, {E50, E48}, {E48, E54}}},
    {3, {{E58, E48}, {E50, E48}, {E5C, E50}}},
    {4, {{E70, E60}, {E50, kZ}, {E58, E60}, {E48, E78}}},
    {3, {{E60, E48}, {E64, E48}, {E58, E50}}},
    {4, {{E74, kZ}, {E70, E60}, {E68, E5C}, {E70, E6C}}},
    {5, {{E6C, E78}, {E68, E78}, {E70, E68}, {E68, E68}, {E70, kLow}}},
    {4, {{kZ, E7C}, {E70, E50}, {E68, E58}, {E68, E64}}},
    {4, {{E70, E74}, {E5C, E70}, {E68, kZ}, {E68, E78}}},
    {3, {{E48, E60}, {E5C, kZ}, {E68, E6C}}},
    {3, {{E68, E68}, {E70, E48}, {kZ, E70}}},
    {3, {{E48, E58}, {E50, kZ}, {E58, E6C}}},
    {3, {{E50, E74}, {E5C, E5C}, {E4C, E64}}},
    {3, {{E5C, E58}, {E5C, E5C}, {E58, E50}}},
    {4, {{E70, E4C}, {E70, E5C}, {E68, E58}, {kZ, E64}}},
    {6, {{E54, E7C}, {E50, E48}, {E5C, E58}, {E68, E64}, {E4C, E5C}, {E7C, E64}}},
    {4, {{E50, E4C}, {E50, E50}, {E48, E58}, {E74, E50}}},
};
static_assert(mesh::kImgKindOutline + 4 * E74 == mesh::kImgKindCentreZ);

float outline_coord(uint8_t code, float s) {
  if (code == kZ) return K(mesh::kImgKindOutlineZ);
  const uint32_t a = code == kLow ? mesh::kImgKindOutlineLow : mesh::kImgKindOutline + 4u * code;
  return RF32(a) * s;
}

// Fills kind k's outline on the stack and hands it to the maker the flag's low byte selects.
uint32_t build_kind(Ctx* c, int32_t k, int32_t texture, uint32_t flag, float s) {
  const Outline& o = kOutlines[k];
  GuestFrame frame(c, 12 * 6);
  const uint32_t outline = frame.at(0);
  for (uint32_t i = 0; i < o.n; ++i) {
    WF32(outline + 12 * i, outline_coord(o.xy[i][0], s));
    WF32(outline + 12 * i + 4, outline_coord(o.xy[i][1], s));
    W32(outline + 12 * i + 8, R32(mesh::kImgKindOutlineZ));
  }
  if ((flag & 0xFF) == 0) return mesh::mesh_kind_make_flat(c, outline, o.n, texture, k);
  return mesh::mesh_kind_make_pyramid(c, outline, o.n, k);
}

// The body of a per-kind builder: r3 texture, r4 flag, f1 scale.
void kind_builder(Ctx* c, int32_t k) {
  c->r[3] = build_kind(c, k, int32_t(c->r[3]), c->r[4], float(c->f[1][0]));
}

// Texture coordinate of an outline point of kind k: (x + U) + B, (y + V) + B.
void put_uv(uint32_t dst, uint32_t point, int32_t k) {
  const uint32_t off = mesh::kMeshKindUvOffsets + mesh::kMeshKindUvOffsetStride * uint32_t(k);
  const float b = K(mesh::kImgKindUvBias);
  WF32(dst, (RF32(point) + RF32(off)) + b);
  WF32(dst + 4, (RF32(point + 4) + RF32(off + 4)) + b);
}

void put_triangle(uint32_t idx, uint32_t& at, uint32_t a, uint32_t b, uint32_t c) {
  W16(idx + 2 * at, a);
  W16(idx + 2 * at + 2, b);
  W16(idx + 2 * at + 4, c);
  at += 3;
}

// The n - 2 triangles of the strip, all of one winding.
void put_strip(Ctx* c, uint32_t idx, uint32_t& at, int32_t n) {
  for (int32_t v = 0; v <= n - 3; ++v) {
    if (v % 2 == 0)
      put_triangle(idx, at, v, v + 1, v + 2);
    else
      put_triangle(idx, at, v + 1, v, v + 2);
    irq_check(c);
  }
}
}  // namespace

// r3 kind, r4 texture, r5 flag, f1 scale.
GUEST_FN(80025E6C, 1420, mesh::mesh_kind_build) {
  const uint32_t kind = c->r[3];
  const int32_t texture = int32_t(c->r[4]);
  const uint32_t flag = c->r[5];
  const float scale = float(c->f[1][0]);
  if (kind > 15) {
    sys::debug_print_alt(c, mesh::kMeshKindRangeText);
    c->r[3] = 0;
    return;
  }
  const uint32_t word = R32(mesh::kMeshKindBuildTable + 4 * kind);
  const uint8_t f = uint8_t(flag);
  switch (word) {
    case 0x80025E98:
      c->r[3] = build_kind(c, 0, texture, flag, scale);
      break;
    case 0x80025F30:
      c->r[3] = build_kind(c, 1, texture, flag, scale);
      break;
    case 0x80025FC8:
      c->r[3] = mesh::mesh_kind_shape_2(c, texture, f, scale);
      break;
    case 0x80025FD8:
      c->r[3] = build_kind(c, 3, texture, flag, scale);
      break;
    case 0x80026070:
      c->r[3] = mesh::mesh_kind_shape_4(c, texture, f, scale);
      break;
    case 0x80026080:
      c->r[3] = mesh::mesh_kind_shape_5(c, texture, f, scale);
      break;
    case 0x80026090:
      c->r[3] = mesh::mesh_kind_shape_6(c, texture, f, scale);
      break;
    case 0x800260A0:
      c->r[3] = mesh::mesh_kind_shape_7(c, texture, f, scale);
      break;
    case 0x800260B0:
      c->r[3] = build_kind(c, 8, texture, flag, scale);
      break;
    case 0x80026144:
      c->r[3] = build_kind(c, 9, texture, flag, scale);
      break;
    case 0x800261D8:
      c->r[3] = build_kind(c, 10, texture, flag, scale);
      break;
    case 0x8002626C:
      c->r[3] = build_kind(c, 11, texture, flag, scale);
      break;
    case 0x80026304:
      c->r[3] = build_kind(c, 12, texture, flag, scale);
      break;
    case 0x8002639C:
      c->r[3] = mesh::mesh_kind_shape_13(c, texture, f, scale);
      break;
    case 0x800263AC:
      c->r[3] = mesh::mesh_kind_shape_14(c, texture, f, scale);
      break;
    case 0x800263BC:
      c->r[3] = mesh::mesh_kind_shape_15(c, texture, f, scale);
      break;
    default:
      tail_call(c, word);
      break;
  }
}

// r3 outline, r4 n, r5 texture, r6 kind.
GUEST_FN(800263F8, 548, mesh::mesh_kind_make_flat) {
  const uint32_t outline = c->r[3];
  const int32_t n = int32_t(c->r[4]), texture = int32_t(c->r[5]), k = int32_t(c->r[6]);
  const int32_t cat = mesh::kMeshKindHeapCategory;
  // Both temporary arrays are checked: a failed allocation gives no mesh instead of a write
  // through the null pointer.
  const uint32_t uvs = sys::mem_alloc(c, 8u * uint32_t(n), cat);
  if (uvs == 0) {
    log_line("mesh", "no memory for the texture coordinates of a kind-%d mesh", k);
    c->r[3] = 0;
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    put_uv(uvs + 8 * uint32_t(i), outline + 12 * uint32_t(i), k);
    irq_check(c);
  }
  const uint32_t m = uint32_t(6 * (n - 2)) & 0xFFFF;
  const uint32_t idx = sys::mem_alloc(c, 2 * m, cat);
  if (idx == 0) {
    log_line("mesh", "no memory for the indices of a kind-%d mesh", k);
    sys::mem_free(c, uvs, cat);
    c->r[3] = 0;
    return;
  }
  uint32_t at = 0;
  put_strip(c, idx, at, n);
  // The second half is the first reversed: every triangle again with the opposite winding.
  const uint32_t half = m / 2;
  for (uint32_t w = 0; w < half; ++w) {
    W16(idx + 2 * (half + w), R16(idx + 2 * (half - 1 - w)));
    irq_check(c);
  }
  uint32_t mesh;
  {
    GuestFrame frame(c, 8);
    W32(frame.at(0), mesh::kMeshKindFlags);
    mesh = mesh::mesh_create(c, uint32_t(n), outline, 0u, uvs, mesh::kMeshKindColour, m, idx,
                             mesh::kMeshKindName);
  }
  mesh::mesh_set_texture(c, mesh, texture);
  sys::mem_free(c, idx, cat);
  sys::mem_free(c, uvs, cat);
  c->r[3] = mesh;
}

// r3 outline, r4 n, r5 kind.
GUEST_FN(8002661C, 1200, mesh::mesh_kind_make_pyramid) {
  const uint32_t outline = c->r[3];
  const int32_t n = int32_t(c->r[4]), k = int32_t(c->r[5]);
  if (n > 12) {
    sys::debug_print(c, mesh::kMeshKindTooLongFormat, mesh::kMeshKindPyramidName,
                     mesh::kMeshKindSourceFileText, mesh::kMeshKindTooLongLine);
    video::assert_fail(c, 0u, mesh::kMeshKindTooLongAssertText, mesh::kMeshKindSourceFileText,
                       mesh::kMeshKindTooLongAssertLine);
  }
  // The scratch arrays hold 12 vertices with the centre: a longer outline is not built (nor is
  // one of fewer than three points, whose side triangles would name vertices it does not have).
  if (n < 3 || n >= mesh::kMeshKindScratchPoints) {
    log_line("mesh", "pyramid of %d outline points not built", n);
    c->r[3] = 0;
    return;
  }
  const uint32_t pos = mesh::kMeshKindScratchPositions, uvs = mesh::kMeshKindScratchUvs;
  const uint32_t idx = mesh::kMeshKindScratchIndices;
  const uint32_t un = uint32_t(n), centre = pos + 12 * un;
  sys::memcpy_flush(c, pos, outline, 12 * un);
  crt::memset(c, centre, 0, 12u);
  for (uint32_t i = 0; i < un; ++i) {
    math::vec3_add(c, centre, centre, outline + 12 * i);
    irq_check(c);
  }
  const float w = K(mesh::kImgMeshKindScale) / float(n);
  math::vec3_scale(c, centre, centre, w);
  W32(centre + 8, R32(mesh::kImgKindCentreZ));

  for (uint32_t i = 0; i < un; ++i) {
    put_uv(uvs + 8 * i, outline + 12 * i, k);
    irq_check(c);
  }
  put_uv(uvs + 8 * un, outline, k);  // the centre shares point 0's coordinates

  // The strip, then the centre joined to every boundary edge of the strip, each edge walked
  // against its strip triangle so that the whole surface is closed.
  uint32_t at = 0;
  put_strip(c, idx, at, n);
  put_triangle(idx, at, 1, 0, un);
  put_triangle(idx, at, 0, 2, un);
  if (n % 2 == 0)
    put_triangle(idx, at, un - 2, un - 1, un);
  else
    put_triangle(idx, at, un - 1, un - 2, un);
  for (uint32_t i = 1; i + 3 <= un; ++i) {
    if (i % 2 == 0)
      put_triangle(idx, at, i, i + 2, un);
    else
      put_triangle(idx, at, i + 2, i, un);
    irq_check(c);
  }

  GuestFrame frame(c, 8);
  W32(frame.at(0), mesh::kMeshKindFlags);
  c->r[3] = mesh::mesh_create(c, un + 1, pos, 0u, uvs, mesh::kMeshKindColour, 6 * (un - 1), idx,
                              mesh::kMeshKindName);
}

// r3 texture, r4 flag, f1 scale: the builders of the kinds whose outline is not built in place.
GUEST_FN(80026ACC, 204, mesh::mesh_kind_shape_2) { kind_builder(c, 2); }
GUEST_FN(80026B98, 204, mesh::mesh_kind_shape_4) { kind_builder(c, 4); }
GUEST_FN(80026C64, 260, mesh::mesh_kind_shape_5) { kind_builder(c, 5); }
GUEST_FN(80026D68, 204, mesh::mesh_kind_shape_6) { kind_builder(c, 6); }
GUEST_FN(80026E34, 204, mesh::mesh_kind_shape_7) { kind_builder(c, 7); }
GUEST_FN(80026F00, 204, mesh::mesh_kind_shape_13) { kind_builder(c, 13); }
GUEST_FN(80026FCC, 352, mesh::mesh_kind_shape_14) { kind_builder(c, 14); }
GUEST_FN(8002712C, 208, mesh::mesh_kind_shape_15) { kind_builder(c, 15); }
