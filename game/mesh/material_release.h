// What clearing a mesh_material releases, shared by the mesh layer's material clear and its mesh
// destroy (which does the same steps in place): the texture reference, the plane buffer, the two
// movie bindings, then the record zero-filled.
#pragma once
#include <cstdint>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/mesh/mesh_objects.h"
#include "game/video/movie_frames.h"
#include "runtime/guest.h"

namespace mesh::detail {
inline void material_release(Ctx* c, uint32_t material) {
  namespace mm = mesh::mesh_material;
  if (int32_t tex = RS32(material + mm::kTexture); tex != 0) {
    draw2d::texture_release(c, tex);
    W32(material + mm::kTexture, 0);
  }
  if (R32(material + mm::kPlaneBuffer) != 0) {
    video::buffer_free_checked(c, material + mm::kPlaneBuffer);
    W32(material + mm::kPlaneBuffer, 0);
  }
  draw2d::movie_texture_close(c, material + mm::kMovieA);
  draw2d::movie_texture_close(c, material + mm::kMovieB);
  mem_fill(material, 0, mm::kSize);
}
}  // namespace mesh::detail
