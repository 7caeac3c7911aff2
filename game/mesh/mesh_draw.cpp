// Mesh drawing (0x800575D0-0x80057D6F). The vertex arrays point at the mesh's own arrays: the
// plain paths stream a 16-bit position index and the material's colour per index (and the index
// once more as the texture-coordinate index when textured); the movie path streams the index,
// the colour and its texture coordinates twice as floats. The state set is left for the next
// drawing code; only the quad path restores the projection.
#include "game/mesh/mesh_draw.h"

#include "game/draw2d/texture_manager.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/math/view_state.h"
#include "game/mesh/mesh_objects.h"
#include "game/video/frame.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_names.h"
#include "game/video/movie_quad_draw.h"
#include "runtime/guest.h"
#include "runtime/mmio.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

namespace {
namespace mo = mesh::mesh_object;
namespace mm = mesh::mesh_material;

// GX enumerations of the draws.
enum : uint32_t {
  kDirect = 1,
  kIndex16 = 3,
  kCompXyz = 1,  // also rgba, s,t: one component set
  kF32 = 4,
  kRgba8 = 5,
  kAttrTex1 = 14,
  kLessEqual = 3,
  kAlways = 7,
  kTevModulate = 0,
  kTevDecal = 1,
  kTevPassColour = 4,
  kBlend = 1,
  kFactorZero = 0,
  kFactorOne = 1,
  kFactorSrcAlpha = 4,
  kFactorInvSrcAlpha = 5,
  kCullBack = 2,
  kColour0A0 = 4,
  kOrthographic = 1,
};

struct Colour {
  uint8_t r, g, b, a;
};
// Reads the material's bytes, not the mesh's colour word, so mesh_draw must have copied a changed
// colour across first.
Colour material_colour(uint32_t material) {
  return {R8(material + mm::kRed), R8(material + mm::kGreen), R8(material + mm::kBlue),
          R8(material + mm::kAlpha)};
}
// Four single-byte writes in red, green, blue, alpha order make up one direct RGBA8 colour in the
// vertex stream.
void send_colour(Colour k) {
  W8(kGatherPort, k.r);
  W8(kGatherPort, k.g);
  W8(kGatherPort, k.b);
  W8(kGatherPort, k.a);
}

void quad_path(Ctx* c, uint32_t material, uint32_t frame) {
  // Leaving here touches neither the graphics state nor the record of the last draw.
  if (R8(flow::kBootWord2Flag) == 0) return;
  // Saved projection (7 floats), the orthographic projection, the view, its eye, up and target.
  GuestFrame fr(c, 184);
  // The blocks lie back to back in the frame: the 64-byte projection at 32, the 48-byte view at
  // 96, then three 12-byte vectors from 144, ending at 180 of 184. Enlarging one means moving
  // those after it.
  const uint32_t saved = fr.at(0), proj = fr.at(32), view = fr.at(96), eye = fr.at(144),
                 up = fr.at(156), origin = fr.at(168);
  hle_GXGetProjectionv(saved);
  // With depth comparison off and no depth writes, the quad covers what is already drawn and
  // leaves the depth buffer unchanged.
  gx::GXSetZMode(c, 0u, kAlways, 0u);
  const float zero = K(mesh::kImgMeshZero);
  // Top is zero and bottom is the view height, so y grows downwards and the origin is the top left
  // corner.
  mtx::C_MTXOrtho(c, proj, zero, RF32(flow::kViewHeight), zero, RF32(flow::kViewWidth),
                  K(mesh::kImgMeshUnit), K(mesh::kImgQuadFar));
  gx::GXSetProjection(c, proj, kOrthographic);
  for (uint32_t i = 0; i < 12; i += 4) {
    W32(eye + i, R32(mesh::kImgQuadEye + i));
    W32(up + i, R32(mesh::kImgQuadUp + i));
    WF32(origin + i, 0.0f);
  }
  mtx::C_MTXLookAt(c, view, eye, up, origin);

  // One static drawable serves all quad draws, so it is given this material's movie and frame each
  // time before it is placed and drawn.
  W32(mesh::kMeshQuadDrawable + video::movie_quad::kMovie, R32(material + mm::kMovieA));
  video::movie_object_set_frame(c, mesh::kMeshQuadDrawable, RS32(material + mm::kMovieAFrame));
  video::movie_accessor_b(c, mesh::kMeshQuadDrawable, K(mesh::kImgQuadWidth),
                          K(mesh::kImgQuadHeight), K(mesh::kImgQuadX), K(mesh::kImgQuadY),
                          K(mesh::kImgQuadZ));
  video::movie_quad3d_draw(c, mesh::kMeshQuadDrawable, view, 255u, 255u, 255u, 80u, zero, zero);
  hle_GXSetProjectionv(saved);
  // Factors one and zero make later source pixels replace the destination until another draw sets
  // its own blending.
  gx::GXSetBlendMode(c, kBlend, kFactorOne, kFactorZero, 0u);
  W32(mesh::kMeshDrawLastMode, mesh::kModeQuad);
  W32(mesh::kMeshDrawLastFrame, frame);
}

void plain_path(Ctx* c, uint32_t mesh, uint32_t material, int32_t tex, uint32_t frame) {
  gx::GXSetZMode(c, 1u, kLessEqual, 1u);
  gx::gx_clear_vertex_descriptors(c);
  gx::gx_set_vertex_array(c, kGxAttrPos, R32(mesh + mo::kVertices), 12u);
  gx::gx_set_vertex_descriptor(c, kGxAttrPos, kIndex16);
  gx::gx_set_vertex_descriptor(c, kGxAttrClr0, kDirect);
  gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrPos, kCompXyz, kF32, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrClr0, kCompXyz, kRgba8, 0u);
  const uint32_t uvs = R32(mesh + mo::kUvs);
  // Both are needed: a texture on a mesh without coordinates, or coordinates without a texture,
  // takes the untextured branch.
  const bool textured = uvs != 0 && tex != 0;
  uint32_t mode = mesh::kModeUntextured;
  if (textured) {
    // This descriptor and the index sent in the loop below must go together, as both depend on the
    // same flag. One without the other would put the vertex stream out of step.
    gx::gx_set_vertex_descriptor(c, kGxAttrTex0, kIndex16);
    gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrTex0, kCompXyz, kF32, 0u);
    gx::gx_set_tex_gen_count(c, 1u);
    gx::GXSetNumTevStages(c, 1u);
    draw2d::texture_bind(c, tex);
    gx::gx_set_vertex_array(c, kGxAttrTex0, uvs, 8u);
    gx::GXSetTevOp(c, 0u, kTevModulate);
    const bool additive = (R32(mesh + mo::kFlags) & mo::kFlagAdditive) != 0;
    // Source alpha scales the new pixel in both cases. At alpha 0.25, additive drawing keeps the
    // whole destination, while normal drawing keeps 0.75 of it.
    gx::GXSetBlendMode(c, kBlend, kFactorSrcAlpha, additive ? kFactorOne : kFactorInvSrcAlpha, 0u);
    mode = mesh::kModeTextured;
  } else {
    // Culling is set in this branch alone and blending in the other, so each branch inherits the
    // setting it does not make.
    gx::GXSetCullMode(c, kCullBack);
    gx::gx_set_tex_gen_count(c, 0u);
    gx::GXSetTevOp(c, 0u, kTevPassColour);
  }
  W32(mesh::kMeshDrawLastMode, mode);
  const Colour k = material_colour(material);
  const uint32_t n = R16(mesh + mo::kIndexCount), indices = R32(mesh + mo::kIndices);
  // The count promised here must match the vertices streamed. Each takes 6 bytes untextured or 8
  // textured, so 6 indices send 36 or 48 bytes.
  gx::GXBegin(c, kGxTriangles, 0u, n);
  for (uint32_t i = 0; i < n; ++i, irq_check(c)) {
    const uint16_t index = R16(indices + 2 * i);
    W16(kGatherPort, index);
    send_colour(k);
    if (textured) W16(kGatherPort, index);
  }
  W32(mesh::kMeshDrawLastFrame, frame);
}

// A mesh without texture coordinates sends the pair (0, 0) (mirrored like any other): the path
// allows such a mesh, and there is no array to read.
void movie_path(Ctx* c, uint32_t mesh, uint32_t material, uint32_t movie, uint32_t frame) {
  // Depth is tested but not written, so a movie mesh is hidden by nearer geometry without hiding
  // what is drawn after it.
  gx::GXSetZMode(c, 1u, kLessEqual, 0u);
  gx::GXSetNumChans(c, 1u);
  gx::gx_clear_vertex_descriptors(c);
  gx::gx_set_vertex_array(c, kGxAttrPos, R32(mesh + mo::kVertices), 12u);
  const uint32_t uvs = R32(mesh + mo::kUvs);
  if (uvs == 0) {
    gx::GXSetTevOp(c, 0u, kTevPassColour);
  } else {
    gx::GXSetTevOp(c, 0u, kTevDecal);
    gx::GXSetTevOrder(c, 0u, 0u, 0u, kColour0A0);
  }
  gx::gx_clear_vertex_descriptors(c);
  // A result of 0 ends the path before any vertex is sent, and the last movie, mode and frame
  // words keep their earlier values.
  if (video::movie_prepare_draw(c, material + mm::kMovieA, material + mm::kMovieB,
                                material + mm::kPlaneBuffer) == 0)
    return;
  // The rows follow the order in which the loop below streams the data: position index, colour,
  // then the two coordinate pairs.
  const uint32_t attrs[4][2] = {
      {kGxAttrPos, kIndex16}, {kGxAttrClr0, kDirect}, {kGxAttrTex0, kDirect}, {kAttrTex1, kDirect}};
  for (const auto& [attr, type] : attrs) {
    gx::gx_set_vertex_attribute_format(c, 0u, attr, kCompXyz, attr == kGxAttrClr0 ? kRgba8 : kF32,
                                       0u);
    gx::gx_set_vertex_descriptor(c, attr, type);
  }
  const Colour k = material_colour(material);
  const uint32_t n = R16(mesh + mo::kIndexCount), indices = R32(mesh + mo::kIndices);
  const bool mirror = R32(material + mm::kMirror) != 0;
  const float unit = K(mesh::kImgMeshUnit);
  gx::GXBegin(c, kGxTriangles, 0u, n);
  for (uint32_t i = 0; i < n; ++i, irq_check(c)) {
    const uint16_t index = R16(indices + 2 * i);
    W16(kGatherPort, index);
    send_colour(k);
    float u = 0.0f, v = 0.0f;
    if (uvs != 0) {
      // Coordinates are looked up here because they are sent by value. Index 5 reads u at byte 40
      // and v at byte 44.
      u = RF32(uvs + 8 * uint32_t(index));
      v = RF32(uvs + 8 * uint32_t(index) + 4);
    }
    // Mirroring swaps left and right and leaves v alone: with a unit of 1, a u of 0.25 becomes
    // 0.75.
    if (mirror) u = unit - u;
    // One pair feeds each of the two coordinate attributes, which brings a vertex to 2 + 4 + 16 =
    // 22 bytes.
    for (int twice = 0; twice < 2; ++twice) {
      WF32(kGatherPort, u);
      WF32(kGatherPort, v);
    }
  }
  W32(mesh::kMeshDrawLastMovie, movie);
  video::movie_tev_restore(c);
  W32(mesh::kMeshDrawLastMode, mesh::kModeMovie);
  W32(mesh::kMeshDrawLastFrame, frame);
}
}  // namespace

// Brings the material's colour up to date, sets up the static quad once, finds which movie
// applies, and then hands over to exactly one path. The material is read without a test, so a mesh
// must have one, as mesh_alloc ensures.
GUEST_FN(800575D0, 1860, mesh::mesh_draw) {
  const uint32_t mesh = c->r[3];
  if (mesh == 0) return;
  const uint32_t material = R32(mesh + mo::kMaterial);
  if (R8(mesh + mo::kColourDirty) != 0) {
    const uint32_t colour = R32(mesh + mo::kColour);
    // The word holds alpha in its top byte while the material wants separate bytes: 0x80112233
    // gives red 0x11, green 0x22, blue 0x33 and alpha 0x80. Clearing the flag afterwards spares
    // later draws the copy until the colour changes again.
    W8(material + mm::kRed, colour >> 16);
    W8(material + mm::kGreen, colour >> 8);
    W8(material + mm::kBlue, colour);
    W8(material + mm::kAlpha, colour >> 24);
    W8(mesh + mo::kColourDirty, 0);
  }
  // The ready byte limits set-up and exit registration to the first draw that gets here, whichever
  // path that draw then takes.
  if (R8(mesh::kMeshQuadDrawableReady) == 0) {
    const float zero = K(mesh::kImgMeshZero);
    video::movie_accessor_a(c, mesh::kMeshQuadDrawable, 0u, zero, zero, zero, zero, zero);
    hle___register_global_object(mesh::kMeshQuadDrawable, video::movie_quad_destroy,
                                 mesh::kMeshQuadDrawableRegistration);
    W8(mesh::kMeshQuadDrawableReady, 1);
  }

  const uint32_t frame = video::video_frame_count(c);
  const int32_t tex = RS32(material + mm::kTexture);
  uint32_t movie = R32(material + mm::kMovieA);
  const int32_t tflags = draw2d::texture_get_flags(c, tex);
  // The last frame word is updated at the end of a path, so a draw that stops early leaves this
  // reset to happen again on the next one.
  if (R32(mesh::kMeshDrawLastFrame) != frame) W32(mesh::kMeshDrawLastMovie, 0);
  // The material's own movie takes precedence. Failing that, a texture of the movie kind supplies
  // one, and if its entry check gives 0 the mesh is drawn by the plain path.
  if (movie == 0 && tflags == draw2d::texture_entry::kKindMovie) {
    const uint32_t source = draw2d::texture_entry_check(c, tex);
    movie = source != 0 ? R32(source + draw2d::movie_source::kMovie) : 0;
  }

  // The quad setting wins over any movie, but only when it is exactly 1. Other values fall through
  // to the choice by movie.
  if (R32(material + mm::kQuad) == 1)
    quad_path(c, material, frame);
  else if (movie == 0)
    plain_path(c, mesh, material, tex, frame);
  else
    movie_path(c, mesh, material, movie, frame);
}

GUEST_FN(80057D14, 92, mesh::mesh_draw_with_matrix) {
  const uint32_t mesh = c->r[3], matrix = c->r[4];
  // The test is needed here as well as in mesh_draw, because the flags are read from the mesh
  // before that call.
  if (mesh == 0) return;
  math::empty_function_d(c, R32(mesh + mo::kFlags));
  // The matrix must be loaded before the draw, since mesh_draw sends positions without loading one
  // itself.
  math::model_matrix_load(c, matrix);
  mesh::mesh_draw(c, mesh, 1u);
}
