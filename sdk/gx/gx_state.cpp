// The recorder itself: state, call log, draws and the gather-port sink.
#include <algorithm>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx_internal.h"

namespace {
GxState g_gx;
std::deque<GxDraw> g_draws;
std::deque<GxCall> g_calls;
std::vector<GatherWrite> g_stray;
size_t g_seq = 0;
bool g_draw_open = false;

void on_gather(uint32_t value, unsigned width) {
  if (g_draw_open && !g_draws.empty()) {
    GxDraw& d = g_draws.back();
    d.words.push_back({value, uint8_t(width)});
    d.bytes += width;
  } else {
    g_stray.push_back({value, uint8_t(width)});
  }
}

uint32_t comp_size(uint32_t type) { return type <= 1 ? 1 : type <= 3 ? 2 : type == 4 ? 4 : 0; }

// Bytes of one attribute sent directly.
uint32_t direct_size(uint32_t attr, const GxVtxAttrFmt& f) {
  if (attr < kGxAttrPos) return 1;  // matrix indices
  if (attr == kGxAttrPos) return (f.count == 0 ? 2 : f.count == 1 ? 3 : 0) * comp_size(f.type);
  if (attr == kGxAttrNrm) return (f.count == 0 ? 3 : f.count <= 2 ? 9 : 0) * comp_size(f.type);
  if (attr == kGxAttrClr0 || attr == kGxAttrClr1) {
    static constexpr uint32_t kColour[6] = {2, 3, 4, 2, 3, 4};
    return f.type < 6 ? kColour[f.type] : 0;
  }
  return (f.count == 0 ? 1 : f.count == 1 ? 2 : 0) * comp_size(f.type);
}
}  // namespace

GxState& gx_mut() { return g_gx; }
const GxState& gx_state() { return g_gx; }
const std::deque<GxDraw>& gx_draws() { return g_draws; }
const std::deque<GxCall>& gx_calls() { return g_calls; }
const std::vector<GatherWrite>& gx_stray_writes() { return g_stray; }

std::vector<std::string> gx_call_names() {
  std::vector<std::string> out;
  for (const GxCall& c : g_calls) out.emplace_back(c.name);
  return out;
}

void gx_log(const char* name, std::initializer_list<uint32_t> args) {
  g_draw_open = false;
  if (g_calls.size() >= kGxMaxCalls) g_calls.pop_front();
  g_calls.push_back({name, std::vector<uint32_t>(args), g_seq++});
}

uint32_t gx_read_color(uint32_t addr) { return R32(addr); }

void gx_install_sink() {
  // Writes that reached the port before the sink was (re)installed belong to no draw.
  for (const GatherWrite& w : gather_take()) g_stray.push_back(w);
  gather_set_sink(on_gather);
}

uint32_t gx_vertex_size(const std::array<uint32_t, kGxMaxAttr>& desc,
                        const std::array<GxVtxAttrFmt, kGxMaxAttr>& fmt) {
  uint32_t total = 0;
  for (uint32_t a = 0; a < uint32_t(kGxMaxAttr); ++a) {
    uint32_t size;
    switch (desc[a]) {
      case 0:
        continue;
      case 1:
        size = direct_size(a, fmt[a]);
        break;
      case 2:
        size = 1;
        break;
      case 3:
        size = 2;
        break;
      default:
        size = 0;
        break;
    }
    // Three-index normals send one index per vector.
    if (desc[a] >= 2 && a == kGxAttrNrm && fmt[a].count == 2) size *= 3;
    if (size == 0) return 0;
    total += size;
  }
  return total;
}

void gx_open_draw(GxShape shape, uint32_t primitive, uint32_t vtx_fmt, uint32_t nverts) {
  const GxState& s = g_gx;
  GxDraw d;
  d.shape = shape;
  d.primitive = primitive;
  d.vtx_fmt = vtx_fmt;
  d.nverts = nverts;
  d.call_seq = g_seq - 1;
  GxDrawState& st = d.state;
  st.proj_type = s.proj_type;
  std::copy(std::begin(s.proj), std::end(s.proj), st.proj);
  st.current_mtx = s.current_mtx;
  if (s.current_mtx % 3 == 0 && s.current_mtx / 3 < uint32_t(kGxMtxSlots))
    st.pos_mtx = s.pos_mtx[s.current_mtx / 3];
  st.tex = s.tex;
  st.blend = s.blend;
  st.z = s.z;
  st.cull = s.cull;
  st.num_tev_stages = s.num_tev_stages;
  st.num_chans = s.num_chans;
  st.num_tex_gens = s.num_tex_gens;
  st.vtx_desc = s.vtx_desc;
  if (vtx_fmt < uint32_t(kGxVtxFormats)) {
    st.vtx_fmt = s.vtx_fmt[vtx_fmt];
    d.vertex_size = gx_vertex_size(st.vtx_desc, st.vtx_fmt);
  }
  if (g_draws.size() >= kGxMaxDraws) g_draws.pop_front();
  g_draws.push_back(std::move(d));
  g_draw_open = shape == GxShape::Primitive;
}

void gx_state_defaults(GxState& s) {
  s = GxState{};
  for (auto& t : s.swap_table) t = {0, 1, 2, 3};
}

void gx_reset() {
  gx_state_defaults(g_gx);
  g_draws.clear();
  g_calls.clear();
  g_stray.clear();
  g_seq = 0;
  g_draw_open = false;
  gx_install_sink();
}

GxTexObj gx_read_tex_obj(uint32_t obj) {
  GxTexObj t;
  t.addr = obj;
  t.image = R32(obj);
  t.width = R16(obj + 4);
  t.height = R16(obj + 6);
  t.format = R32(obj + 8);
  t.wrap_s = R8(obj + 12);
  t.wrap_t = R8(obj + 13);
  t.mipmap = R8(obj + 14);
  t.min_filter = R8(obj + 15);
  t.mag_filter = R8(obj + 16);
  t.bias_clamp = R8(obj + 17);
  t.edge_lod = R8(obj + 18);
  t.max_aniso = R8(obj + 19);
  t.min_lod = RF32(obj + 20);
  t.max_lod = RF32(obj + 24);
  t.lod_bias = RF32(obj + 28);
  return t;
}

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_gx_reset{&gx_reset};
