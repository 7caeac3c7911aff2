// The aiming cursors and the overlay object: three static cursor_objects (the two players'
// cursors and the overlay object shown for a while after a Home press the menu does not
// answer), their textures loaded by name, each drawn as one textured quad in an orthographic
// view over the 2D view that the draw routines set and then restore.
#include "game/video/cursors.h"

#include "game/draw2d/screen_setup.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/system/memory.h"
#include "runtime/boot_globals.h"
#include "runtime/gather_port.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"

namespace {
namespace co = video::cursor_object;

float zero() { return K(video::kImgCursorZero); }

// Guest scratch of a draw: the saved projection (7 floats), the texture matrix (3x4), the
// orthographic projection (4x4), the view (3x4) and the looked-at point.
struct DrawFrame {
  explicit DrawFrame(Ctx* c) : frame(c, 208) {}
  GuestFrame frame;
  uint32_t saved() const { return frame.at(0); }
  uint32_t tex_mtx() const { return frame.at(32); }
  uint32_t proj() const { return frame.at(80); }
  uint32_t view() const { return frame.at(144); }
  uint32_t target() const { return frame.at(192); }
};

// The orthographic projection over the 2D view.
void ortho_projection(Ctx* c, const DrawFrame& f) {
  mtx::C_MTXOrtho(c, f.proj(), zero(), RF32(flow::kViewHeight), zero(), RF32(flow::kViewWidth),
                  K(video::kImgCursorNear), K(video::kImgCursorFar));
  gx::GXSetProjection(c, f.proj(), 1u);
}

// Back to the frame's state: the saved projection, depth test and update on, no blending.
void restore(Ctx* c, const DrawFrame& f) {
  hle_GXSetProjectionv(f.saved());
  gx::GXSetZMode(c, 1u, 3u, 1u);
  gx::GXSetBlendMode(c, 1u, 1u, 0u, 0u);
}

void vertex(float x, float y, float z, float s, float t) {
  WF32(kGatherPort, x);
  WF32(kGatherPort, y);
  WF32(kGatherPort, z);
  for (int i = 0; i < 4; ++i) W8(kGatherPort, 255);
  WF32(kGatherPort, s);
  WF32(kGatherPort, t);
}

// Releases the texture at `slot` if there is one and loads `name` in its place.
void reload_texture(Ctx* c, uint32_t slot, uint32_t name) {
  if (R32(slot) != 0) draw2d::texture_release(c, int32_t(R32(slot)));
  W32(slot, uint32_t(draw2d::texture_load(c, name, 0, 0, 0)));
}

void stamp_time(Ctx* c) { W64(video::kOverlayStampTime, uint64_t(os::OSGetTime(c))); }
}  // namespace

GUEST_FN(80056808, 100, video::cursor_object_destroy) {
  const uint32_t obj = c->r[3];
  const int16_t delete_flag = int16_t(c->r[4]);
  if (obj != 0) {
    if (R32(obj + co::kTexture) != 0) draw2d::texture_release(c, int32_t(R32(obj + co::kTexture)));
    if (delete_flag > 0) sys::mem_delete(c, obj);
  }
  c->r[3] = obj;
}

GUEST_FN(8005686C, 852, video::cursor_quad_draw) {
  const uint32_t obj = c->r[3], m = c->r[4];
  gx::GXLoadPosMtxImm(c, m, 0u);
  gx::GXSetCullMode(c, 0u);
  gx::gx_set_tex_gen_count(c, 1u);
  draw2d::screen_vertex_format(c);
  gx::GXSetTevOp(c, 0u, 0u);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
  hle_GXSetIndTexOrder(0, 0, 0);
  gx::GXSetBlendMode(c, 1u, 4u, 5u, 0u);
  // Without a texture the quad is drawn with whatever texture map 0 holds.
  if (R32(obj + co::kTexture) != 0) draw2d::texture_bind(c, int32_t(R32(obj + co::kTexture)));
  const float k = K(video::kImgCursorHalf);
  const float hw = RF32(obj + co::kScaleX) * k, hh = RF32(obj + co::kScaleY) * k;
  const float x = RF32(obj + co::kX), y = RF32(obj + co::kY), z = RF32(obj + co::kZ);
  const float s0 = zero(), s1 = K(video::kImgCursorTexEnd);
  gx::GXBegin(c, uint32_t(kGxQuads), 0u, 4u);
  vertex(x - hw, y - hh, z, s0, s0);
  vertex(x + hw, y - hh, z, s1, s0);
  vertex(x + hw, y + hh, z, s1, s1);
  vertex(x - hw, y + hh, z, s0, s1);
}

GUEST_FN(80056BC0, 176, video::player_cursors_load_textures) {
  const uint32_t names[2] = {video::kCursorTextureName0, video::kCursorTextureName1};
  for (uint32_t i = 0; i < 2; ++i)
    reload_texture(c, video::kPlayerCursors + co::kSize * i + co::kTexture, names[i]);
}

GUEST_FN(80056C70, 132, video::overlay_object_load_texture) {
  W8(video::kOverlayVisible, 0);
  stamp_time(c);
  reload_texture(c, video::kOverlayObject + co::kTexture, video::kOverlayTextureName);
}

GUEST_FN(80056CF4, 48, video::player_activity_stamp) {
  stamp_time(c);
  W8(video::kOverlayVisible, 1);
}

GUEST_FN(80056D24, 504, video::overlay_object_draw) {
  if (R8(video::kOverlayVisible) == 0) return;
  // Milliseconds since the stamp from the low words of the time base (so a wrap of the low
  // word between the two still gives the difference); ticks per millisecond = bus clock / 4000.
  const uint32_t ticks_per_s = R32(boot::kBusClockWord) / 4;
  const uint32_t ticks_per_ms = uint32_t((uint64_t(ticks_per_s) * 0x10624DD3u) >> 32) >> 6;
  const uint32_t ticks = uint32_t(os::OSGetTime(c)) - R32(video::kOverlayStampTime + 4);
  // A bus clock below 4 kHz would divide by zero: the overlay is then taken as expired.
  const uint32_t elapsed_ms = ticks_per_ms != 0 ? ticks / ticks_per_ms : 0xFFFFFFFFu;
  if (!(double(K(video::kImgOverlayDisplayMs)) > double(elapsed_ms))) {
    W8(video::kOverlayVisible, 0);
    return;
  }
  const DrawFrame f(c);
  hle_GXGetProjectionv(f.saved());
  gx::GXSetZMode(c, 0u, 7u, 0u);
  ortho_projection(c, f);
  draw2d::look_at_origin(c, f.view(), video::kOverlayCameraEye, video::kOverlayCameraUp,
                         f.target());
  const uint32_t obj = video::kOverlayObject;
  W32(obj + co::kX, R32(video::kImgOverlayPosition));
  W32(obj + co::kY, R32(video::kImgOverlayPosition));
  W32(obj + co::kZ, R32(video::kImgCursorZero));
  W32(obj + co::kScaleX, R32(video::kImgOverlaySize));
  W32(obj + co::kScaleY, R32(video::kImgOverlaySize));
  video::cursor_quad_draw(c, obj, f.view());
  restore(c, f);
}

GUEST_FN(80056F1C, 728, video::player_cursor_draw) {
  const uint32_t player = c->r[3];
  const float x = float(c->f[1][0]), y = float(c->f[2][0]);
  const DrawFrame f(c);
  hle_GXGetProjectionv(f.saved());
  gx::GXSetZMode(c, 0u, 7u, 0u);
  gx::GXSetNumTevStages(c, 1u);
  gx::GXSetNumIndStages(c, 0u);
  gx::GXSetNumChans(c, 1u);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
  hle_GXSetIndTexOrder(0, 0, 0);
  mtx::PSMTXIdentity(c, f.tex_mtx());
  hle_GXSetTevIndirect(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  hle_GXSetTevSwapMode(0, 0, 0);
  hle_GXSetTevSwapModeTable(0, 0, 1, 2, 3);
  hle_GXLoadTexMtxImm(f.tex_mtx(), 30, 1);
  hle_gx_set_tex_coord_gen(0, 0, 4, 60, 0, 125);
  ortho_projection(c, f);
  draw2d::look_at_origin(c, f.view(), video::kCursorCameraEye, video::kCursorCameraUp, f.target());
  // The position arrives in screen units and is not limited here.
  const uint32_t cursor = video::kPlayerCursors + co::kSize * player;
  WF32(cursor + co::kX, x);
  WF32(cursor + co::kY, y);
  W32(cursor + co::kZ, R32(video::kImgCursorZero));
  W32(cursor + co::kScaleX, R32(video::kImgCursorSize));
  W32(cursor + co::kScaleY, R32(video::kImgCursorSize));
  video::cursor_quad_draw(c, cursor, f.view());
  restore(c, f);
}

GUEST_FN(800571F4, 140, video::cursor_objects_static_init) {
  hle___construct_array(c, video::kPlayerCursors, video::cursor_object_construct,
                        video::cursor_object_destroy, co::kSize, 2);
  hle___register_global_object(0, video::player_cursors_destroy, video::kPlayerCursorsDtorRecord);
  W32(video::kOverlayObject + co::kScaleX, R32(video::kImgCursorZero));
  W32(video::kOverlayObject + co::kScaleY, R32(video::kImgCursorZero));
  hle___register_global_object(video::kOverlayObject, video::cursor_object_destroy,
                               video::kOverlayObjectDtorRecord);
}

GUEST_FN(80057280, 20, video::cursor_object_construct) {
  W32(c->r[3] + co::kScaleX, R32(video::kImgCursorZero));
  W32(c->r[3] + co::kScaleY, R32(video::kImgCursorZero));
}

GUEST_FN(80057294, 56, video::player_cursors_destroy) {
  hle___destroy_arr(c, video::kPlayerCursors, video::cursor_object_destroy, co::kSize, 2);
}
