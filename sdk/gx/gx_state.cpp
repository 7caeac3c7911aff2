// The recorder itself: state, call log, draws and the gather port's target.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <span>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx_internal.h"

namespace gx_detail {
GxState g_gx;
GxCalls g_calls;
bool g_draw_open = false;
uint32_t g_tex_dirty = (1u << kGxTexMaps) - 1;
bool g_layout_dirty = true;
const uint32_t* g_taken_desc = nullptr;
const GxVtxAttrFmt* g_taken_fmt = nullptr;
uint32_t g_taken_fmt_index = uint32_t(kGxVtxFormats);
int32_t g_desc_diff = 0, g_fmt_diff = 0;
int32_t g_taken_desc_used = 0;
bool g_view_dirty = true;
uint32_t g_tev_preset[kGxTevStages] = {kNoTevPreset, kNoTevPreset, kNoTevPreset, kNoTevPreset,
                                       kNoTevPreset, kNoTevPreset, kNoTevPreset, kNoTevPreset,
                                       kNoTevPreset, kNoTevPreset, kNoTevPreset, kNoTevPreset,
                                       kNoTevPreset, kNoTevPreset, kNoTevPreset, kNoTevPreset};
static_assert(kGxTevStages == 16, "one kNoTevPreset per stage above");
GatherTarget g_port;
GxWords* g_open_words = nullptr;
const uint64_t* g_open_start = nullptr;
}  // namespace gx_detail

using gx_detail::g_calls;
using gx_detail::g_draw_open;
using gx_detail::g_gx;
using gx_detail::g_port;

namespace {
// The call log's slots, made once at start-up: gx_log pushes without checking for them.
[[maybe_unused]] const bool k_calls_reserved = (g_calls.reserve(), true);
}  // namespace

namespace {
GxDraws g_draws;
std::vector<GatherWrite> g_stray;

// The draws' words: arena[i] holds the entry at position g_base + i. Draws take their words
// in order, so the live words (from the oldest draw in the history on) are one run that ends
// at the port's cursor; what lies before it belongs to draws the history has dropped.
std::vector<uint64_t> g_arena;
uint64_t g_base = 0;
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
  if (g_draw_open)
    gx_detail::g_open_start = g_arena.data() + (gx_detail::g_open_words->first - g_base);
}

void on_full(GatherTarget& t, uint64_t e) {
  if (!g_draw_open) {
    g_stray.push_back(gather_write(e));
    return;
  }
  make_room();
  *t.cur++ = e;
}

// Draws opened since gx_reset, how many of the first of them have their byte totals and how
// many have their texture maps and vertex layout filled in.
size_t g_draws_made = 0, g_draws_counted = 0, g_draws_filled = 0;

// A draw copies none of the state when it opens: its texture maps, vertex layout and the rest
// it sees (the view part), each the same from draw to draw unless set, are kept as positions in
// histories that get a new entry only when the part was set since the last draw, and are copied
// into the draw when the history is read (gx_draws). A draw pushes at most one entry per
// history, so an entry outlives every draw in the history that refers to it.
constexpr size_t kPartHistory = 2 * kGxMaxDraws;
static_assert((kPartHistory & (kPartHistory - 1)) == 0 && kPartHistory > kGxMaxDraws + 1);

struct Layout {
  uint32_t vtx_fmt;  // the format it was taken for (kGxVtxFormats and above: out of range)
  uint32_t vertex_size;
  std::array<uint32_t, kGxMaxAttr> desc;
  std::array<GxVtxAttrFmt, kGxMaxAttr> fmt;
};
// The rest of what a draw sees (gx_detail::g_view_dirty says it changed).
struct View {
  uint32_t proj_type;
  float proj[6];
  uint32_t current_mtx;
  GxMtxSlot pos_mtx;
  GxBlend blend;
  GxZMode z;
  uint32_t cull, num_tev_stages, num_chans, num_tex_gens;
};
// The view's fields but the position matrix (the state keeps all slots, a view and a draw the
// current one), from the state into a view and from a view into a draw.
template <class From, class To>
inline void copy_view_fields(const From& f, To& t) {
  t.proj_type = f.proj_type;
  std::copy(std::begin(f.proj), std::end(f.proj), t.proj);
  t.current_mtx = f.current_mtx;
  t.blend = f.blend;
  t.z = f.z;
  t.cull = f.cull;
  t.num_tev_stages = f.num_tev_stages;
  t.num_chans = f.num_chans;
  t.num_tex_gens = f.num_tex_gens;
}
struct DrawParts {
  uint32_t tex[kGxTexMaps];  // positions in g_tex_hist[map]
  uint32_t layout;           // position in g_layouts
  uint32_t view;             // position in g_views
};
std::unique_ptr<GxTexObj[]> g_tex_hist[kGxTexMaps];
std::unique_ptr<Layout[]> g_layouts;
std::unique_ptr<View[]> g_views;
std::unique_ptr<DrawParts[]> g_parts;  // by draw number modulo the draws' capacity
uint32_t g_tex_pos[kGxTexMaps]{}, g_layout_pos = 0, g_view_pos = 0;
uint32_t g_taken_vertex_size = 0;  // vertex_size of g_layouts[g_layout_pos]

void make_histories() {
  for (auto& h : g_tex_hist) h = std::make_unique<GxTexObj[]>(kPartHistory);
  g_layouts = std::make_unique<Layout[]>(kPartHistory);
  g_views = std::make_unique<View[]>(kPartHistory);
  g_parts = std::make_unique<DrawParts[]>(kGxMaxDraws);
  g_layouts[0].vtx_fmt = uint32_t(kGxVtxFormats) + 1;  // matches no draw: the first one pushes
  gx_detail::g_view_dirty = true;
  g_draws.reserve();
}

// Pushes the current view part (out of line, as take_layout: most draws push nothing, and
// their path keeps few registers).
[[gnu::noinline]] void push_view(const GxState& s) {
  g_view_pos = (g_view_pos + 1) & (kPartHistory - 1);
  View& v = g_views[g_view_pos];
  copy_view_fields(s, v);
  if (s.current_mtx % 3 == 0 && s.current_mtx / 3 < uint32_t(kGxMtxSlots))
    v.pos_mtx = s.pos_mtx[s.current_mtx / 3];
  else
    v.pos_mtx = GxMtxSlot{};
  gx_detail::g_view_dirty = false;
}

// The position of the current view part, pushing it when it was set.
uint32_t take_view(const GxState& s) {
  if (gx_detail::g_view_dirty) push_view(s);
  return g_view_pos;
}

// Takes the state's vertex layout for a draw on format `fmt` (kGxVtxFormats: out of range) when
// it may differ from the last one taken: pushes it when it does. Out of line (see push_view).
[[gnu::noinline]] void take_layout(const GxState& s, uint32_t fmt) {
  const Layout& last = g_layouts[g_layout_pos];
  static const std::array<GxVtxAttrFmt, kGxMaxAttr> kNoFmt{};
  const auto& f = fmt < uint32_t(kGxVtxFormats) ? s.vtx_fmt[fmt] : kNoFmt;
  // Counted differences are differences; otherwise compare (the records are plain words, no
  // padding: bytewise).
  static_assert(sizeof(GxVtxAttrFmt) == 3 * sizeof(uint32_t));
  const bool counted = !gx_detail::g_layout_dirty && last.vtx_fmt == fmt;
  if (counted || last.vtx_fmt != fmt ||
      std::memcmp(&last.desc, &s.vtx_desc, sizeof last.desc) != 0 ||
      std::memcmp(&last.fmt, &f, sizeof last.fmt) != 0) {
    g_layout_pos = (g_layout_pos + 1) & (kPartHistory - 1);
    Layout& l = g_layouts[g_layout_pos];
    l.vtx_fmt = fmt;
    l.desc = s.vtx_desc;
    l.fmt = f;
    l.vertex_size = fmt < uint32_t(kGxVtxFormats) ? gx_vertex_size(l.desc, l.fmt) : 0;
  }
  // The state now holds the taken layout: nothing differs.
  const Layout& taken = g_layouts[g_layout_pos];
  gx_detail::g_taken_desc = taken.desc.data();
  gx_detail::g_taken_fmt = taken.fmt.data();
  gx_detail::g_taken_fmt_index = fmt;
  g_taken_vertex_size = taken.vertex_size;
  gx_detail::g_taken_desc_used = int32_t(
      std::count_if(taken.desc.begin(), taken.desc.end(), [](uint32_t d) { return d != 0; }));
  gx_detail::g_desc_diff = gx_detail::g_fmt_diff = 0;
  gx_detail::g_layout_dirty = false;
}

// The positions of the current texture maps, vertex layout and view part, pushing what was
// set, into the parts of draw number n.
void take_parts(const GxState& s, uint32_t vtx_fmt, size_t n) {
  // Made at the first draw, with the draws' slots (a process that draws nothing never makes
  // them); later draws find both.
  if (__builtin_expect(!g_parts, 0)) make_histories();
  DrawParts& p = g_parts[n & (kGxMaxDraws - 1)];
  // The positions are copied whole before the loaded maps' are moved on (and set one by one in
  // both): the copy reads no narrow store just made.
  std::memcpy(p.tex, g_tex_pos, sizeof p.tex);
  if (uint32_t dirty = gx_detail::g_tex_dirty) {
    for (uint32_t d = dirty; d != 0; d &= d - 1) {
      const uint32_t m = uint32_t(__builtin_ctz(d));
      const uint32_t pos = (g_tex_pos[m] + 1) & (kPartHistory - 1);
      g_tex_pos[m] = pos;
      p.tex[m] = pos;
      g_tex_hist[m][pos] = s.tex[m];
    }
    gx_detail::g_tex_dirty = 0;
  }
  uint32_t fmt = vtx_fmt < uint32_t(kGxVtxFormats) ? vtx_fmt : uint32_t(kGxVtxFormats);
  // (While the layout is not dirty, g_taken_fmt_index is the format of the last layout taken.)
  const bool same = !gx_detail::g_layout_dirty && gx_detail::g_taken_fmt_index == fmt &&
                    (gx_detail::g_desc_diff | gx_detail::g_fmt_diff) == 0;
  if (!same) take_layout(s, fmt);
  p.layout = g_layout_pos;
  p.view = take_view(s);
}

// Copies the kept parts into the draws in the history that lack them.
void fill_parts() {
  size_t oldest = g_draws_made - g_draws.size();
  for (size_t n = std::max(g_draws_filled, oldest); n < g_draws_made; ++n) {
    GxDraw& d = g_draws[n - oldest];
    const DrawParts& p = g_parts[n & (kGxMaxDraws - 1)];
    for (uint32_t m = 0; m < uint32_t(kGxTexMaps); ++m) d.state.tex[m] = g_tex_hist[m][p.tex[m]];
    const Layout& l = g_layouts[p.layout];
    d.state.vtx_desc = l.desc;
    d.state.vtx_fmt = l.fmt;
    d.vertex_size = l.vertex_size;
    const View& v = g_views[p.view];
    copy_view_fields(v, d.state);
    d.state.pos_mtx = v.pos_mtx;
  }
  g_draws_filled = g_draws_made;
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

const GxState& gx_state() { return g_gx; }
const GxDraws& gx_draws() {
  fill_parts();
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

uint32_t gx_read_color(uint32_t addr) { return R32(addr); }

void gx_install_sink() {
  // Installed already: the port's own buffer is drained at installation and gets nothing while
  // the recorder is the target.
  if (gather_detail::g_target == &g_port) return;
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
  if (g_draw_open) gx_detail::close_draw();
  take_parts(s, vtx_fmt, g_draws_made);
  // The slot may hold an old draw: every field is set (the kept parts by fill_parts).
  size_t n;
  GxDraw& d = g_draws.push_reserved(n);
  g_draws_made = n + 1;
  d.shape = shape;
  d.primitive = primitive;
  d.vtx_fmt = vtx_fmt;
  d.nverts = nverts;
  d.vertex_size = g_taken_vertex_size;
  d.bytes = 0;
  d.words.first = port_pos();
  d.words.count = 0;
  d.call_seq = g_calls.pushed() - 1;
  g_draw_open = shape == GxShape::Primitive;
  // The port appends to the free arena after the last draw's words.
  if (g_draw_open) {
    g_port.end = g_arena.data() + g_arena.size();
    gx_detail::g_open_words = &d.words;
    gx_detail::g_open_start = g_port.cur;
  }
}

void gx_state_defaults(GxState& s) {
  s = GxState{};
  for (auto& t : s.swap_table) t = {0, 1, 2, 3};
  std::fill(std::begin(gx_detail::g_tev_preset), std::end(gx_detail::g_tev_preset),
            gx_detail::kNoTevPreset);
  gx_detail::g_tex_dirty = (1u << kGxTexMaps) - 1;
  gx_detail::g_layout_dirty = true;
  gx_detail::g_view_dirty = true;
}

void gx_reset() {
  gx_state_defaults(g_gx);
  g_draws.clear();
  g_calls.clear();
  g_stray.clear();
  g_draw_open = false;
  g_draws_made = g_draws_counted = g_draws_filled = 0;
  // The arena is kept for the next frames; positions count from 0 again.
  g_base = 0;
  g_port.cur = g_port.end = g_arena.data();
  gx_install_sink();
}

namespace {
// The object's fields from its 32 bytes (big-endian) copied to the host.
void decode_tex_obj(uint32_t obj, const uint8_t* b, GxTexObj& t) {
  const auto u16 = [b](int off) { return uint32_t(b[off] << 8 | b[off + 1]); };
  const auto u32 = [b](int off) {
    uint32_t w;
    std::memcpy(&w, b + off, 4);
    return __builtin_bswap32(w);
  };
  t.addr = obj;
  t.image = u32(0);
  t.width = u16(4);
  t.height = u16(6);
  t.format = u32(8);
  t.wrap_s = b[12];
  t.wrap_t = b[13];
  t.mipmap = b[14];
  t.min_filter = b[15];
  t.mag_filter = b[16];
  t.bias_clamp = b[17];
  t.edge_lod = b[18];
  t.max_aniso = b[19];
  t.min_lod = std::bit_cast<float>(u32(20));
  t.max_lod = std::bit_cast<float>(u32(24));
  t.lod_bias = std::bit_cast<float>(u32(28));
}
}  // namespace

void gx_detail::read_tex_obj(uint32_t obj, GxTexObj& t) {
  // Plain memory (the usual place): one check for the whole object.
  if (plain_range(obj, kGxTexObjSize)) return decode_tex_obj(obj, host_ptr(obj), t);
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
}

GxTexObj gx_read_tex_obj(uint32_t obj) {
  GxTexObj t;
  gx_detail::read_tex_obj(obj, t);
  return t;
}

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_gx_reset{&gx_reset};
