// The console SDK's graphics library as a recorder (see gx_state.h for what is recorded).
//
// Routines with a known guest address are declared in namespace gx and registered there; the
// rest are called by translated code through these host functions. Arguments are the guest's:
// integers and addresses as passed, colours by the address of four bytes R, G, B, A (logged as
// the colour itself).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/decl.h"
#include "sdk/gx/gx_state.h"

// ---- Host bodies of the routines below ------------------------------------------------------
void hle_gx_set_vertex_descriptor(uint32_t attr, uint32_t type);
void hle_gx_clear_vertex_descriptors();
void hle_gx_set_vertex_attribute_format(uint32_t fmt, uint32_t attr, uint32_t count, uint32_t type,
                                        uint32_t frac);
void hle_gx_set_vertex_array(uint32_t attr, uint32_t base, uint32_t stride);
void hle_gx_set_tex_gen_count(uint32_t n);
void hle_GXBegin(uint32_t primitive, uint32_t vtx_fmt, uint32_t nverts);
void hle_GXSetCullMode(uint32_t mode);
void hle_gx_init_light_position(uint32_t obj, float x, float y, float z);
void hle_gx_init_light_color(uint32_t obj, uint32_t color);
void hle_GXLoadLightObjImm(uint32_t obj, uint32_t light);  // light: mask bit 1 << n
void hle_GXSetChanMatColor(uint32_t chan, uint32_t color);
void hle_GXSetNumChans(uint32_t n);
void hle_GXSetChanCtrl(uint32_t chan, uint32_t enable, uint32_t amb_src, uint32_t mat_src,
                       uint32_t light_mask, uint32_t diff_fn, uint32_t attn_fn);
void hle_gx_load_texture_object(uint32_t obj, uint32_t map);
void hle_GXSetNumIndStages(uint32_t n);
void hle_GXSetTevOp(uint32_t stage, uint32_t mode);  // 0 modulate .. 4 pass colour
void hle_GXSetTevColorIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
void hle_GXSetTevOrder(uint32_t stage, uint32_t coord, uint32_t map, uint32_t channel);
void hle_GXSetNumTevStages(uint32_t n);
void hle_GXSetBlendMode(uint32_t type, uint32_t src, uint32_t dst, uint32_t logic_op);
void hle_GXSetZMode(uint32_t enable, uint32_t func, uint32_t update);
void hle_gx_draw_shape_immediate();
void hle_GXSetProjection(uint32_t m44, uint32_t type);  // 0 perspective, 1 orthographic
void hle_GXLoadPosMtxImm(uint32_t mtx, uint32_t id);
void hle_GXLoadNrmMtxImm(uint32_t mtx, uint32_t id);
void hle_texture_palette_init_tex_obj(uint32_t pal, uint32_t obj, uint32_t id);

namespace gx {
// ---- The routines at their guest addresses --------------------------------------------------
// Vertex input: an attribute's input type, all descriptors cleared, a format's attribute
// (component count, type, fraction bits), an indexed attribute's array, the texture coordinate
// generator count.
GUEST_DECL_HLE(gx_set_vertex_descriptor, 800D62A4, hle_gx_set_vertex_descriptor,
               void(uint32_t attr, uint32_t type));
GUEST_DECL_HLE(gx_clear_vertex_descriptors, 800D6B34, hle_gx_clear_vertex_descriptors, void());
GUEST_DECL_HLE(gx_set_vertex_attribute_format, 800D6B68, hle_gx_set_vertex_attribute_format,
               void(uint32_t fmt, uint32_t attr, uint32_t count, uint32_t type, uint32_t frac));
GUEST_DECL_HLE(gx_set_vertex_array, 800D722C, hle_gx_set_vertex_array,
               void(uint32_t attr, uint32_t base, uint32_t stride));
GUEST_DECL_HLE(gx_set_tex_gen_count, 800D74A4, hle_gx_set_tex_gen_count, void(uint32_t n));
// Opens a primitive of nverts vertices in a vertex format.
GUEST_DECL_HLE(GXBegin, 800D7E88, hle_GXBegin,
               void(uint32_t primitive, uint32_t vtx_fmt, uint32_t nverts));
GUEST_DECL_HLE(GXSetCullMode, 800D8078, hle_GXSetCullMode, void(uint32_t mode));  // 2: back faces
// Lights: a light object's position and colour, loaded into a light (mask bit 1 << n).
GUEST_DECL_HLE(gx_init_light_position, 800D8998, hle_gx_init_light_position,
               void(uint32_t obj, float x, float y, float z));
GUEST_DECL_HLE(gx_init_light_color, 800D89A8, hle_gx_init_light_color,
               void(uint32_t obj, uint32_t color));
GUEST_DECL_HLE(GXLoadLightObjImm, 800D89B4, hle_GXLoadLightObjImm,
               void(uint32_t obj, uint32_t light));
// Colour channels.
GUEST_DECL_HLE(GXSetChanMatColor, 800D8B08, hle_GXSetChanMatColor,
               void(uint32_t chan, uint32_t color));
GUEST_DECL_HLE(GXSetNumChans, 800D8BE0, hle_GXSetNumChans, void(uint32_t n));
GUEST_DECL_HLE(GXSetChanCtrl, 800D8C04, hle_GXSetChanCtrl,
               void(uint32_t chan, uint32_t enable, uint32_t amb_src, uint32_t mat_src,
                    uint32_t light_mask, uint32_t diff_fn, uint32_t attn_fn));
// Loads a texture object into a texture map.
GUEST_DECL_HLE(gx_load_texture_object, 800D91E4, hle_gx_load_texture_object,
               void(uint32_t obj, uint32_t map));
// Texture environment: indirect stage count, a stage preset (0 modulate .. 4 pass colour), a
// stage's colour inputs a-d, its coordinate, map and channel, the stage count.
GUEST_DECL_HLE(GXSetNumIndStages, 800D9D10, hle_GXSetNumIndStages, void(uint32_t n));
GUEST_DECL_HLE(GXSetTevOp, 800D9DD0, hle_GXSetTevOp, void(uint32_t stage, uint32_t mode));
GUEST_DECL_HLE(GXSetTevColorIn, 800D9E64, hle_GXSetTevColorIn,
               void(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d));
GUEST_DECL_HLE(GXSetTevOrder, 800DA2D0, hle_GXSetTevOrder,
               void(uint32_t stage, uint32_t coord, uint32_t map, uint32_t channel));
GUEST_DECL_HLE(GXSetNumTevStages, 800DA42C, hle_GXSetNumTevStages, void(uint32_t n));
// Pixel output: blend type, source and destination factors, logic operation; depth compare on,
// function, update on.
GUEST_DECL_HLE(GXSetBlendMode, 800DA7A0, hle_GXSetBlendMode,
               void(uint32_t type, uint32_t src, uint32_t dst, uint32_t logic_op));
GUEST_DECL_HLE(GXSetZMode, 800DA848, hle_GXSetZMode,
               void(uint32_t enable, uint32_t func, uint32_t update));
// Draws the library's own cube with the current state.
GUEST_DECL_HLE(gx_draw_shape_immediate, 800DAC54, hle_gx_draw_shape_immediate, void());
// Matrices: a 4x4 projection (type 0 perspective, 1 orthographic); a 3x4 position or normal
// matrix into a matrix slot.
GUEST_DECL_HLE(GXSetProjection, 800DAEE8, hle_GXSetProjection, void(uint32_t m44, uint32_t type));
GUEST_DECL_HLE(GXLoadPosMtxImm, 800DAFD8, hle_GXLoadPosMtxImm, void(uint32_t mtx, uint32_t id));
GUEST_DECL_HLE(GXLoadNrmMtxImm, 800DB028, hle_GXLoadNrmMtxImm, void(uint32_t mtx, uint32_t id));
// Fills the texture object from entry `id` of a bound palette file.
GUEST_DECL_HLE(texture_palette_init_tex_obj, 8016843C, hle_texture_palette_init_tex_obj,
               void(uint32_t pal, uint32_t obj, uint32_t id));
}  // namespace gx

// ---- Without a known guest address ----------------------------------------------------------
// Start-up: resets the state and returns the FIFO handle (the buffer's address).
uint32_t hle_GXInit(uint32_t base, uint32_t size);
void hle_GXClearBoundingBox();
void hle_GXCopyDisp(uint32_t dest, uint32_t clear);
void hle_GXDrawDone();  // returns at once: nothing is ever pending
// Seven floats: type (0.0 perspective, 1.0 orthographic) and the six projection values.
void hle_GXGetProjectionv(uint32_t dst);
void hle_GXSetProjectionv(uint32_t src);
float hle_GXGetYScaleFactor(uint32_t efb_height, uint32_t xfb_height);
uint32_t hle_GXSetDispCopyYScale(float yscale);  // returns the display lines of a copy
void hle_GXInitTexObj(uint32_t obj, uint32_t image, uint32_t width, uint32_t height,
                      uint32_t format, uint32_t wrap_s, uint32_t wrap_t, uint32_t mipmap);
void hle_GXInitTexObjLOD(uint32_t obj, uint32_t min_filter, uint32_t mag_filter, float min_lod,
                         float max_lod, float lod_bias, uint32_t bias_clamp, uint32_t edge_lod,
                         uint32_t max_aniso);
// type 0: 3x4 matrix, 1: 2x4 (two rows read).
void hle_GXLoadTexMtxImm(uint32_t mtx, uint32_t id, uint32_t type);
void hle_GXSetColorUpdate(uint32_t enable);
void hle_GXSetCopyClear(uint32_t color, uint32_t z);
void hle_GXSetCopyFilter(uint32_t aa, uint32_t sample_pattern, uint32_t vf_on, uint32_t vfilter);
void hle_GXSetCurrentMtx(uint32_t id);
void hle_GXSetDispCopyGamma(uint32_t gamma);
void hle_GXSetIndTexMtx(uint32_t id, uint32_t mtx, int32_t scale_exp);  // mtx: 2x3 floats
void hle_GXSetIndTexOrder(uint32_t ind_stage, uint32_t coord, uint32_t map);
void hle_GXSetPixelFmt(uint32_t pix_fmt, uint32_t z_fmt);
void hle_GXSetTevAlphaIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
void hle_GXSetTevAlphaOp(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, uint32_t clamp,
                         uint32_t out_reg);
void hle_GXSetTevColorOp(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, uint32_t clamp,
                         uint32_t out_reg);
void hle_GXSetTevColorS10(uint32_t id, uint32_t color);  // color: four signed 16-bit values
void hle_GXSetTevDirect(uint32_t stage);
void hle_GXSetTevIndirect(uint32_t stage, uint32_t ind_stage, uint32_t format, uint32_t bias,
                          uint32_t mtx, uint32_t wrap_s, uint32_t wrap_t, uint32_t add_prev,
                          uint32_t utc_lod, uint32_t alpha);
void hle_GXSetTevKAlphaSel(uint32_t stage, uint32_t sel);
void hle_GXSetTevKColor(uint32_t id, uint32_t color);
void hle_GXSetTevKColorSel(uint32_t stage, uint32_t sel);
void hle_GXSetTevSwapMode(uint32_t stage, uint32_t ras_sel, uint32_t tex_sel);
void hle_GXSetTevSwapModeTable(uint32_t table, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
void hle_GXSetViewport(float x, float y, float w, float h, float near, float far);
void hle_GXSetViewportJitter(float x, float y, float w, float h, float near, float far,
                             uint32_t field);  // field 0 (even) moves y up half a line
// Copies the 57 used bytes of a render mode and shrinks it by hor pixels on each side and ver
// lines at top and bottom.
void hle_gx_adjust_render_mode_for_overscan(uint32_t in, uint32_t out, uint32_t hor, uint32_t ver);
void hle_gx_get_scissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height);  // 4 words
void hle_gx_get_viewport(uint32_t dst);  // six floats
void hle_gx_invalidate_all_textures();
void hle_gx_invalidate_vertex_cache();
void hle_gx_set_copy_destination(uint32_t width, uint32_t lines);
void hle_gx_set_copy_source(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
void hle_gx_set_scissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
void hle_gx_set_tex_coord_gen(uint32_t coord, uint32_t type, uint32_t src, uint32_t mtx,
                              uint32_t normalize, uint32_t post_mtx);
uint32_t hle_gx_tex_obj_get_format(uint32_t obj);
uint32_t hle_gx_tex_obj_get_height(uint32_t obj);
uint32_t hle_gx_tex_obj_get_width(uint32_t obj);
// Binds a loaded palette file of `size` bytes in place (version 2142000; offsets become
// addresses; a file bound already stays as it is). The version, every count and every
// reference are checked against the size first, and every texture's whole image (its format
// known, its sides 1 to 1024 texels, each level it keeps) must lie inside the file: a damaged
// file is left untouched (logged) and the result is false.
bool hle_texture_palette_bind(uint32_t pal, uint32_t size);
// The bind without its log line: nothing when the file is bound, else why it is not (a file
// refused before the rebasing is left untouched).
std::optional<std::string> texture_palette_bind_checked(uint32_t pal, uint32_t size);
// True when the `size`-byte palette file at `pal` is bound (every reference an address) and
// passes the checks of the bind.
bool texture_palette_bound(uint32_t pal, uint32_t size);
