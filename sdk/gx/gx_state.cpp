// The recorder itself: state, call log, draws and the gather port's target.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx_internal.h"

namespace {
GxState g_gx;
GxDraws g_draws;
GxCalls g_calls;
std::vector<GatherWrite> g_stray;
size_t g_seq = 0;
bool g_draw_open = false;

// The draws' words: arena[i] holds the entry at position g_base + i. Draws take their words
// in order, so the live words (from the oldest draw in the history on) are one run that ends
// at the port's cursor; what lies before it belongs to draws the history has dropped.
std::vector<uint64_t> g_arena;
uint64_t g_base = 0;
// The port's target: while a draw is open [cur, end) is the free arena after its words;
// otherwise end == cur, so every write reaches on_full and is kept as a stray write.
GatherTarget g_port;
constexpr size_t kMinArena = size_t(1) << 16;

uint64_t port_pos() { return g_base + uint64_t(g_port.cur - g_arena.data()); }

// Moves the live words to the front of the arena and grows it when they fill more than half,
// so a steady history allocates nothing and every word is moved O(1) times.
void make_room() {
  uint64_t tail = port_pos(), live_first = g_draws.front().words.first;
  size_t live = size_t(tail - live_first);
  if (live_first != g_base) {
    std::copy(g_arena.begin() + std::ptrdiff_t(live_first - g_base),
              g_arena.begin() + std::ptrdiff_t(tail - g_base), g_arena.begin());
    g_base = live_first;
  }
  if (g_arena.size() < kMinArena || live > g_arena.size() / 2)
    g_arena.resize(std::max(kMinArena, 2 * g_arena.size()));
  g_port.cur = g_arena.data() + live;
  g_port.end = g_arena.data() + g_arena.size();
}

void on_full(GatherTarget& t, uint64_t e) {
  if (!g_draw_open) {
    g_stray.push_back(gather_write(e));
    return;
  }
  make_room();
  *t.cur++ = e;
}

// Draws opened since gx_reset, and how many of the first of them have their byte totals.
size_t g_draws_made = 0, g_draws_counted = 0;

void close_draw() {
  GxDraw& d = g_draws.back();
  d.words.count = uint32_t(port_pos() - d.words.first);
  g_draw_open = false;
  g_port.end = g_port.cur;
}

// Byte totals of the draws in the history that have none yet: the port records only widths.
// The open draw's word count and bytes are brought up to the port's cursor each time.
void count_bytes() {
  if (g_draw_open) g_draws.back().words.count = uint32_t(port_pos() - g_draws.back().words.first);
  size_t oldest = g_draws_made - g_draws.size();
  for (size_t n = std::max(g_draws_counted, oldest); n < g_draws_made; ++n) {
    GxDraw& d = g_draws[n - oldest];
    uint64_t bytes = 0;
    for (uint64_t e : std::span(g_arena.data() + (d.words.first - g_base), d.words.count))
      bytes += e >> 32;
    d.bytes = uint32_t(bytes);
  }
  g_draws_counted = g_draws_made - (g_draw_open ? 1 : 0);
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
const GxDraws& gx_draws() {
  count_bytes();
  return g_draws;
}
const GxCalls& gx_calls() { return g_calls; }
const std::vector<GatherWrite>& gx_stray_writes() { return g_stray; }
size_t gx_word_arena_capacity() { return g_arena.size(); }
const uint64_t* GxWords::data() const { return g_arena.data() + (first - g_base); }

std::vector<std::string> gx_call_names() {
  std::vector<std::string> out;
  for (const GxCall& c : g_calls) out.emplace_back(c.name);
  return out;
}

void gx_log(const char* name, std::initializer_list<uint32_t> args) {
  if (g_draw_open) close_draw();
  if (args.size() > kGxMaxCallArgs) {
    log_line("gx", "%s: %zu arguments, more than a call record holds", name, args.size());
    std::abort();
  }
  GxCall& c = g_calls.push();
  c.name = name;
  c.args.n = uint32_t(args.size());
  std::copy(args.begin(), args.end(), c.args.v);
  c.seq = g_seq++;
}

uint32_t gx_read_color(uint32_t addr) { return R32(addr); }

void gx_install_sink() {
  // Writes that reached the port before the recorder was (re)installed belong to no draw.
  for (const GatherWrite& w : gather_take()) g_stray.push_back(w);
  g_port.full = &on_full;
  gather_set_target(&g_port);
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
  if (g_draw_open) close_draw();
  // The slot may hold an old draw: every field is set.
  GxDraw& d = g_draws.push();
  ++g_draws_made;
  d.shape = shape;
  d.primitive = primitive;
  d.vtx_fmt = vtx_fmt;
  d.nverts = nverts;
  d.vertex_size = 0;
  d.bytes = 0;
  d.words.first = port_pos();
  d.words.count = 0;
  d.call_seq = g_seq - 1;
  GxDrawState& st = d.state;
  st.proj_type = s.proj_type;
  std::copy(std::begin(s.proj), std::end(s.proj), st.proj);
  st.current_mtx = s.current_mtx;
  if (s.current_mtx % 3 == 0 && s.current_mtx / 3 < uint32_t(kGxMtxSlots))
    st.pos_mtx = s.pos_mtx[s.current_mtx / 3];
  else
    st.pos_mtx = GxMtxSlot{};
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
  } else {
    st.vtx_fmt = {};
  }
  g_draw_open = shape == GxShape::Primitive;
  // The port appends to the free arena after the last draw's words.
  if (g_draw_open) g_port.end = g_arena.data() + g_arena.size();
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
  g_draws_made = g_draws_counted = 0;
  // The arena is kept for the next frames; positions count from 0 again.
  g_base = 0;
  g_port.cur = g_port.end = g_arena.data();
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
