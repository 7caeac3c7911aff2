// The GX call names of the screen set-up sequences (game/draw2d/screen_setup.h and
// screen_ortho.h), for the tests of the passes that use them, and a join to build a pass's whole
// list from them.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

namespace draw2d_test {

inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// screen_vertex_format.
inline std::vector<std::string> screen_vertex_format_calls() {
  return {"gx_clear_vertex_descriptors",    "gx_set_vertex_descriptor",
          "gx_set_vertex_descriptor",       "gx_set_vertex_descriptor",
          "gx_set_vertex_attribute_format", "gx_set_vertex_attribute_format",
          "gx_set_vertex_attribute_format"};
}

// colour_quad_format.
inline std::vector<std::string> colour_quad_format_calls() {
  return joined(
      {{"GXSetNumChans", "gx_set_tex_gen_count", "GXSetNumTevStages", "GXSetNumIndStages"},
       screen_vertex_format_calls(),
       {"GXSetTevOp"}});
}

// one_stage_screen_format.
inline std::vector<std::string> one_stage_screen_format_calls() {
  return {"gx_set_tex_gen_count",
          "GXSetNumTevStages",
          "GXSetNumChans",
          "gx_clear_vertex_descriptors",
          "GXSetTevOp",
          "GXSetTevOrder",
          "GXSetIndTexOrder",
          "gx_set_vertex_descriptor",
          "gx_set_vertex_descriptor",
          "gx_set_vertex_descriptor",
          "gx_set_vertex_attribute_format",
          "gx_set_vertex_attribute_format",
          "gx_set_vertex_attribute_format"};
}

// The set-up of the one-stage passes (the screen text, the shake border): the projection saved,
// Z mode, orthographic projection, blend, one_stage_screen_format and the origin camera.
inline std::vector<std::string> one_stage_pass_setup_calls() {
  return joined({{"GXGetProjectionv", "GXSetZMode", "GXSetProjection", "GXSetBlendMode"},
                 one_stage_screen_format_calls(),
                 {"GXLoadPosMtxImm"}});
}

}  // namespace draw2d_test
