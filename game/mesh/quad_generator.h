// The sized quad generator: a textured quad mesh_object showing an image of a given pixel width
// and height at a given height in local units, with the quad_pixel_map that relates the quad's
// units to the image's pixels, and the in-place regeneration of such a quad for a new size (the
// mesh tables reuse idle meshes with it). Both store the quad's bounding radius in the mesh.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace mesh {
// r3 name or 0 (kQuadDefaultName), r4 image width, r5 image height (pixels, s32), r6 mode byte
// (not 0: the map's mode sizes hold the pixel sizes), r7 quad_pixel_map to fill or 0, r8 origin
// byte (quad_pixel_map::kOriginBottom: the quad stands on y = 0, else it is centred), f1 quad
// height: the new quad mesh, or 0 (the map is filled even then).
GUEST_DECL(mesh_generate, 800587BC,
           uint32_t(uint32_t name, int32_t width, int32_t height, int8_t mode, uint32_t map,
                    int8_t origin, float key));
// r3 quad mesh from mesh_generate, r4 its quad_pixel_map (its origin byte is kept), r5 image
// width, r6 image height, r7 mode byte, f1 quad height: rewrites the quad's vertices, indices
// and texture coordinates, the map and the radius in place; 1, or 0 for a mesh without the
// quad's four vertices, six indices and texture coordinates.
GUEST_DECL(mesh_regenerate, 80058B78,
           uint8_t(uint32_t mesh, uint32_t map, int32_t width, int32_t height, int8_t mode,
                   float key));

// `quad_pixel_map`: 36 bytes, written by the quad generators; one per mesh-table slot.
namespace quad_pixel_map {
inline constexpr uint32_t kSize = 36;
inline constexpr uint32_t kQuadWidth = 0;     // f32 quad width in local units
inline constexpr uint32_t kQuadHeight = 4;    // f32 quad height in local units (the table key)
inline constexpr uint32_t kModeWidth = 8;     // s32 pixel width with a non-zero mode byte, else 0
inline constexpr uint32_t kModeHeight = 12;   // s32 likewise the pixel height
inline constexpr uint32_t kPixelWidth = 16;   // s32 image width in pixels
inline constexpr uint32_t kPixelHeight = 20;  // s32 image height in pixels
inline constexpr uint32_t kScaleX = 24;       // f32 pixels per local unit across
inline constexpr uint32_t kScaleY = 28;       // f32 pixels per local unit up
inline constexpr uint32_t kOrigin = 32;       // s8: kOriginBottom, else centred
inline constexpr int8_t kOriginBottom = 1;
}  // namespace quad_pixel_map

// The quad's mesh: colour and flags word given to mesh_create, and its counts.
inline constexpr uint32_t kQuadColour = 0xFFFFFFFFu;
inline constexpr uint32_t kQuadFlags = 0x103;
inline constexpr uint32_t kQuadVertexCount = 4, kQuadIndexCount = 6;

// Image data: the name of a quad generated without one; the f32 constants of the radius (the
// factor q of r^2), the zero of the quad's z and texture-coordinate origin, and the factor a of
// the quad's extents (its half width is a x width).
inline constexpr uint32_t kQuadDefaultName = 0x801973AEu;
inline constexpr uint32_t kImgQuadRadiusFactor = 0x8038A7D0u;
inline constexpr uint32_t kImgGenZero = 0x8038A7D4u;
inline constexpr uint32_t kImgGenExtent = 0x8038A7D8u;
}  // namespace mesh
