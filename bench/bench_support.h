// What the benchmarks share: a guest context as the game's threads run, guest memory with the
// arenas, host stubs standing in for other subsystems' work, a texture manager of palette-kind
// textures, the five screen fonts, and the particle system with all its slots live.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_ctx.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/effect_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_system.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/vector.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/text/screen_text.h"
#include "game/text/screen_text_draw.h"
#include "runtime/ctx.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "runtime/table.h"
#include "sdk/gx/gx.h"
#include "sdk/os/arena.h"

// Guest memory emptied; the MEM1 arena from 0x80400000 to 0x81000000 and the MEM2 arena from
// its base to 0x93000000 for the game's heaps.
inline void bench_arenas() {
  mem_reset();
  hle_OSSetMEM1ArenaLo(0x80400000);
  hle_OSSetMEM1ArenaHi(0x81000000);
  hle_OSSetMEM2ArenaLo(kMem2Base);
  hle_OSSetMEM2ArenaHi(0x93000000);
}

// The runtime and the recorder emptied as well.
inline void bench_memory_reset() {
  runtime_reset();
  gx_reset();
  bench_arenas();
}

inline void bench_put_floats(uint32_t a, std::initializer_list<float> v) {
  for (float f : v) WF32(a, f), a += 4;
}

// Host functions at guest addresses for the life of the object (other subsystems' work a
// benchmark does not measure); what was there before is put back at the end.
class BenchStubs {
 public:
  BenchStubs() = default;
  BenchStubs(const BenchStubs&) = delete;
  BenchStubs& operator=(const BenchStubs&) = delete;
  ~BenchStubs() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) fn_override(it->first, it->second);
  }
  void add(uint32_t addr, HostFn fn) { saved_.emplace_back(addr, fn_override(addr, fn)); }

 private:
  std::vector<std::pair<uint32_t, HostFn>> saved_;
};

namespace bench_stub {
inline void nothing(Ctx*) {}
inline void one(Ctx* c) { c->r[3] = 1; }
inline void zero(Ctx* c) { c->r[3] = 0; }
// texture_handle_clear: every texture reads as a 64 x 64 one.
inline void texture_info_64(Ctx* c) {
  W32(c->r[4] + draw2d::texture_info::kWidth, 64);
  W32(c->r[4] + draw2d::texture_info::kHeight, 64);
  c->r[3] = 1;
}
}  // namespace bench_stub

// A texture manager at `mgr` whose entries (handles first..first + count - 1) are palette-kind
// textures of w x h texels with texture objects, their counts high enough never to be freed.
// Entry 0 is never used; the manager's count covers `capacity` entries.
inline void bench_palette_textures(uint32_t mgr, uint32_t entries, uint32_t objects,
                                   uint32_t capacity, uint32_t first, uint32_t count, uint16_t w,
                                   uint16_t h) {
  namespace tm = draw2d::texture_manager;
  namespace te = draw2d::texture_entry;
  W32(draw2d::kTextureManager, mgr);
  W32(mgr + tm::kEntries, entries);
  W32(mgr + tm::kCount, capacity);
  for (uint32_t t = first; t < first + count; ++t) {
    const uint32_t e = entries + t * te::kSize, obj = objects + t * kGxTexObjSize;
    hle_GXInitTexObj(obj, 0x81300000u, w, h, 6, 0, 0, 0);
    W32(e + te::kTexObject, obj);
    W32(e + te::kKind, uint32_t(te::kKindPalette));
    W32(e + te::kWidth, w);
    W32(e + te::kHeight, h);
    W32(e + te::kRefs, 0x40000000u);
  }
}

// The five screen fonts on textures first..first + 4 of the manager (256 x 128 each), cell
// heights 16-32, every glyph a cell of its font's grid; the text pass's image constants.
inline void bench_screen_fonts(uint32_t first_texture) {
  namespace sf = text::screen_font;
  namespace sg = text::screen_glyph;
  WF32(text::kSkOrigin, 0.0f);
  WF32(text::kSkAlign, -0.5f);
  WF32(text::kSkShadow, 0.08f);
  WF32(text::kSkNear, 0.0f);
  WF32(text::kSkFar, 1.0f);
  WF32(text::kSkUnit, 1.0f);
  WF32(text::kTextEye + 8, 1.0f);
  WF32(text::kTextUp + 4, 1.0f);
  for (uint32_t i = 0; i < text::kScreenFontCount; ++i) {
    const uint32_t f = text::kScreenFont + sf::kSize * i;
    W32(f + sf::kTexture, first_texture + i);
    WF32(f + sf::kCellHeight, 16.0f + 4.0f * float(i));
    WF32(f + sf::kCellWidth, 16.0f);
    for (uint32_t g = 0; g < sf::kGlyphCount; ++g) {
      const uint32_t a = f + sf::kFontGlyphs + sg::kSize * g;
      const float t0 = float(g / 16) * 0.125f, s0 = float(g % 16) * 0.0625f;
      const float v[7] = {t0, t0 + 0.125f, s0, s0 + 0.05f, 1.0f, 8.0f + float(g % 5), 1.0f};
      for (uint32_t j = 0; j < 7; ++j) WF32(a + 4 * j, v[j]);
    }
  }
}

// The 2D list flush's constants: depth 0, the 0..1 depth range, the camera at z = 1 looking
// down -z with y up; the view 640 x 480.
inline void bench_draw2d_constants() {
  WF32(draw2d::kImgDraw2dZ, 0.0f);
  WF32(draw2d::kImgDraw2dNear, 0.0f);
  WF32(draw2d::kImgDraw2dFar, 1.0f);
  WF32(flow::kViewHeight, 480.0f);
  WF32(flow::kViewWidth, 640.0f);
  WF32(draw2d::kImgDraw2dCameraPos + 8, 1.0f);
  WF32(draw2d::kImgDraw2dCameraUp + 4, 1.0f);
}

// ---- A busy frame's 200 screen texts -------------------------------------------------------
namespace bench_texts {
inline constexpr uint32_t kCount = 200;

struct Text {
  uint32_t font, colour, flags;
  float x, y, scale, time;
  std::string label;
  int32_t value;
};

// Text k of the frame: every font, scale 0.5-2, each alignment, a shadow on every third, a
// mix of one-draw and timed texts; labels of 6-17 characters.
inline Text text_of(uint32_t k) {
  static const char* const kLabels[] = {"SCORE", "HI", "PLAYER", "COMBO x", "TIME", "BONUS"};
  static const uint32_t kFlags[] = {0, 1, 2, 4, 8, 5, 10, 1 | 16, 2 | 4 | 16, 16};
  return {k % 5,
          0xFF000000u | (k * 0x10305u & 0xFFFFFF),
          kFlags[k % 10] | (k % 3 == 0 ? 16u : 0u),
          float(k % 20) * 30.0f,
          float(k / 20) * 44.0f,
          0.5f + float(k % 4) * 0.5f,
          k % 2 ? 0.0f : 1.5f,
          kLabels[k % 6],
          int32_t(k * 1234567 % 9999999)};
}

// The format "%s %d" at `format`, text k's label at strings + 32 k.
inline void strings(uint32_t format, uint32_t strings) {
  const char fmt[] = "%s %d";
  mem_write_block(format, fmt, sizeof fmt);
  for (uint32_t k = 0; k < kCount; ++k) {
    const Text t = text_of(k);
    mem_write_block(strings + 32 * k, t.label.c_str(), uint32_t(t.label.size() + 1));
  }
}

// Texts [first, first + n) queued with screen_printf; `one_draw` queues every one for a
// single draw (time 0) instead of its own time.
inline void queue(Ctx* c, uint32_t format, uint32_t strings, uint32_t first, uint32_t n,
                  bool one_draw = false) {
  for (uint32_t k = first; k < first + n; ++k) {
    const Text t = text_of(k);
    text::screen_printf(c, t.font, t.colour, t.flags, format, t.x, t.y, t.scale,
                        one_draw ? 0.0f : t.time, strings + 32 * k, t.value);
  }
}
}  // namespace bench_texts

// ---- The particle system with all 1,024 slots live --------------------------------------------
// Four mixed kinds (1-4): gravity with the colour ramp, grow-and-fade with jitter, ground bounce
// with the grey fade, additive with the speed fade; the camera projects screen x = 320 + 10 x,
// y = 240 - 10 y. The texture manager's load, info and bind and the kind-mesh set build are host
// stubs (other subsystems' work).
namespace bench_particles {
inline constexpr float kGround = -100.0f;
inline constexpr uint16_t kFlags[4] = {0x0010 | 0x0800, 0x0004 | 0x0002, 0x0010 | 0x2000,
                                       0x0001 | 0x1000};
inline constexpr int32_t kModes[4] = {0, 2, 3, 0};

// Particle i's start: a grid across the view, a small velocity, life 1,000 of 1,000.
struct Start {
  float x, y, z, vx, vy, vz;
};
inline Start start_of(uint32_t i) {
  return {float(i % 32) * 2.0f - 31.0f,
          float(i / 32) * 1.25f - 20.0f,
          2.0f + float(i % 3),
          0.01f * float(i % 7) - 0.03f,
          0.02f,
          -0.005f * float(i % 5)};
}

// The system's image constants, the view, the camera and the four kinds.
inline void constants() {
  using namespace effects;
  namespace pk = particle_kind;
  namespace cam = math::camera_record;
  WF32(kImgParticleDead, 0.0f);
  WF32(kImgHalf, 0.5f);
  WF32(kImgRandScale, 1.0f / 32768.0f);
  WF64(kImgIntBias, 4503601774854144.0);
  bench_put_floats(kImgRampRed, {255.0f, -100.0f, 200.0f, 80.5f, 50.0f, 33.3f, 255.0f});
  WF32(kImgRampLow, 0.3f);
  WF32(kImgRampHigh, 0.8f);
  WF32(kImgByteMax, 255.0f);
  WF32(kImgSpeedFadeBase, 0.2f);
  WF32(kImgSpeedFadeSlope, 0.8f);
  WF32(kImgOne, 1.0f);
  WF32(kImgGravity, -0.05f);
  WF32(kImgJitterScale, 0.02f);
  WF32(kImgJitterOffset, 0.01f);
  WF32(kImgJitterScaleY, 0.03f);
  WF32(kImgTwo, 2.0f);
  WF32(kImgSparkleSize, 0.3f);
  WF32(math::kImgZero, 0.0f);
  WF32(math::kImgOne, 1.0f);
  WF32(flow::kViewWidth, 640.0f);
  WF32(flow::kViewHeight, 480.0f);
  WF32(flow::kGameRecord + flow::game_record::kFloorHeight, kGround);
  WF32(draw2d::kImgEffectCellSize, 32.0f);
  WF32(draw2d::kImgEffectCellInset, 1.0f);
  WF32(draw2d::kImgEffectSpriteScale, 0.5f);
  WF32(draw2d::kImgEffectNearDepth, 0.0f);
  WF32(draw2d::kImgEffectScreenEdge, 0.0f);
  WF32(draw2d::kImgEffectOrthoNear, 0.01f);
  WF32(draw2d::kImgEffectAxisAngleLow, -0.01f);
  // The camera: screen x = 320 + 10 x, y = 240 - 10 y, depth 0.5; eye at z = -10 looking +z.
  const uint32_t cm = math::kMainCamera;
  const float w2s[16] = {10, 0, 0, 0, 0, -10, 0, 0, 0, 0, 0, 0, 320, 240, 0.5f, 1};
  for (uint32_t i = 0; i < 16; ++i) WF32(cm + cam::kWorldToScreen + 4 * i, w2s[i]);
  bench_put_floats(cm + cam::kPosition, {0.0f, 0.0f, -10.0f});
  bench_put_floats(cm + cam::kAxisZ, {0.0f, 0.0f, -1.0f});
  WF32(cm + cam::kFovCrossTan, 1.0f);
  WF32(cm + cam::kFovTan, 1.0f);
  for (uint32_t k = 0; k < 4; ++k) {
    const uint32_t r = kParticleKindTable + pk::kSize * (k + 1);
    W16(r + pk::kUpdateFlags, kFlags[k]);
    W32(r + pk::kBehaviourMode, uint32_t(kModes[k]));
    W8(r + pk::kImage, uint8_t(k));
    W8(r + pk::kDrawBytes, 1);
    W8(r + pk::kDrawBytes + 1, 1);
    W32(r + pk::kBehaviour, 0);
  }
}

inline void stubs(BenchStubs& s) {
  s.add(draw2d::texture_load.addr, bench_stub::one);
  s.add(draw2d::texture_handle_clear.addr, bench_stub::texture_info_64);
  s.add(draw2d::texture_bind.addr, bench_stub::one);
  s.add(mesh::mesh_kind_set_build.addr, bench_stub::nothing);  // the kind meshes
}

// particle_system_init on the game's heaps, then every slot live.
inline void fill(Ctx* c) {
  namespace pt = effects::particle;
  effects::particle_system_init(c);
  const uint32_t b = R32(effects::kParticleSystemBlock);
  for (uint32_t i = 0; i < effects::particle_system_block::kSlots; ++i) {
    const uint32_t p = b + pt::kSize * i;
    const Start s = start_of(i);
    W32(p + pt::kKind, 1 + i % 4);
    bench_put_floats(p + pt::kPosition, {s.x, s.y, s.z, s.vx, s.vy, s.vz, 1.0f, 1.5f, 1.0f, 1.0f});
    W32(p + pt::kColour, 0xFF8040FFu);
    bench_put_floats(p + pt::kLifeTotal, {1000.0f, 1000.0f, 0.5f, 0.99f, 0.0f, 0.0f});
  }
}
}  // namespace bench_particles
