// The graphics stand-in's record of what the game asked the graphics processor to do.
//
// Nothing is drawn. Every GX call updates GxState and appends itself to the call log; GXBegin
// opens a recorded draw that collects the vertex data the game then writes to the write-gather
// port. Tests (of this library and of the game modules that draw) read the record through
// gx_state(), gx_calls() and gx_draws(); gx_reset() puts it back to the power-on state.
//
// Draw rule: a draw opened by GXBegin keeps every gather-port write until the next GX call of
// any kind (the SDK has no end call). `vertex_size` is the byte size of one vertex under the
// vertex descriptor and the draw's vertex format at GXBegin; complete() says whether exactly
// nverts vertices' worth arrived. Writes while no draw is open are kept in `stray_writes`.
//
// Values are kept as the game passes them (the SDK's enumeration numbers); colours passed by
// address are read as four bytes R, G, B, A and kept as 0xRRGGBBAA.
//
// The history allocates nothing per call or per draw once it has grown: calls and draws are
// fixed records in rings (a call's arguments inline), and the gather port appends every draw's
// words straight to one arena of the port's entries, reused from frame to frame. A draw's
// `words` is a view into that arena. A draw's word count and `bytes` are brought up to date by
// gx_draws() (the port itself only appends).
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/mmio.h"

inline constexpr int kGxMaxAttr = 21;  // 0 position/normal matrix index .. 20 texcoord 7
inline constexpr int kGxVtxFormats = 8;
inline constexpr int kGxTevStages = 16;
inline constexpr int kGxIndStages = 4;
inline constexpr int kGxTexMaps = 8;
inline constexpr int kGxTexGens = 8;
inline constexpr int kGxLights = 8;
inline constexpr int kGxMtxSlots = 10;        // position/normal slots 0, 3, .. 27
inline constexpr uint32_t kGxNoneSel = 0xFF;  // texture coordinate, map or channel "none"

// Vertex attributes and primitives the game uses.
enum : uint32_t {
  kGxAttrPos = 9,
  kGxAttrNrm = 10,
  kGxAttrClr0 = 11,
  kGxAttrClr1 = 12,
  kGxAttrTex0 = 13,
};
enum : uint32_t {
  kGxQuads = 0x80,
  kGxTriangles = 0x90,
  kGxTriangleStrip = 0x98,
  kGxTriangleFan = 0xA0,
  kGxLines = 0xA8,
  kGxLineStrip = 0xB0,
  kGxPoints = 0xB8,
};

// Guest texture object, 32 bytes where the game keeps it (the layout is this stand-in's own):
//   +0 u32 image address   +4 u16 width   +6 u16 height   +8 u32 format
//   +12 u8 wrap s  +13 u8 wrap t  +14 u8 mipmap  +15 u8 minification filter
//   +16 u8 magnification filter  +17 u8 bias clamp  +18 u8 edge LOD  +19 u8 max anisotropy
//   +20 f32 minimum LOD  +24 f32 maximum LOD  +28 f32 LOD bias
inline constexpr uint32_t kGxTexObjSize = 32;
// Texture objects the loader keeps decoded, one per slot: object address / 32 modulo this.
inline constexpr uint32_t kGxTexObjMemos = 64;
struct GxTexObj {
  uint32_t addr = 0;  // guest address of the object it was loaded from (0: nothing loaded)
  uint32_t image = 0, width = 0, height = 0, format = 0;
  uint32_t wrap_s = 0, wrap_t = 0, mipmap = 0, min_filter = 0, mag_filter = 0;
  uint32_t bias_clamp = 0, edge_lod = 0, max_aniso = 0;
  float min_lod = 0, max_lod = 0, lod_bias = 0;
  bool operator==(const GxTexObj&) const = default;
};
GxTexObj gx_read_tex_obj(uint32_t obj);  // decodes a guest texture object

// Guest light object, 64 bytes (this stand-in's layout):
//   +12 u32 colour RGBA  +16 3 x f32 angle attenuation  +28 3 x f32 distance attenuation
//   +40 3 x f32 position  +52 3 x f32 direction
inline constexpr uint32_t kGxLightObjSize = 64;
struct GxLight {
  bool loaded = false;
  uint32_t addr = 0, color = 0;
  float a[3]{}, k[3]{}, pos[3]{}, dir[3]{};
};

struct GxMtx34 {
  float m[3][4]{};
  bool operator==(const GxMtx34&) const = default;
};
struct GxMtxSlot {
  bool loaded = false;
  GxMtx34 mtx;
};
struct GxTexMtx {
  uint32_t type = 0;  // 0 3x4, 1 2x4 (rows 0-1 only)
  GxMtx34 mtx;
};

struct GxVtxAttrFmt {
  uint32_t count = 0, type = 0, frac = 0;
  bool operator==(const GxVtxAttrFmt&) const = default;
};
struct GxVtxArray {
  uint32_t base = 0, stride = 0;
};

struct GxTevOpParams {
  uint32_t op = 0, bias = 0, scale = 0, clamp = 1, out_reg = 0;
  bool operator==(const GxTevOpParams&) const = default;
};
struct GxTevIndirect {
  uint32_t ind_stage = 0, format = 0, bias = 0, mtx = 0, wrap_s = 0, wrap_t = 0;
  uint32_t add_prev = 0, utc_lod = 0, alpha = 0;
  bool operator==(const GxTevIndirect&) const = default;
};
struct GxTevStage {
  uint32_t color_in[4]{}, alpha_in[4]{};
  GxTevOpParams color_op, alpha_op;
  uint32_t tex_coord = kGxNoneSel, tex_map = kGxNoneSel, channel = kGxNoneSel;
  uint32_t kcolor_sel = 0, kalpha_sel = 0;
  uint32_t ras_swap = 0, tex_swap = 0;
  GxTevIndirect ind;
};
struct GxIndStage {
  uint32_t tex_coord = 0, tex_map = 0;
};
struct GxIndMtx {
  float m[2][3]{};
  int32_t scale_exp = 0;
};
struct GxTexGen {
  uint32_t type = 0, src = 0, mtx = 0, normalize = 0, post_mtx = 0;
};
struct GxChanCtrl {
  uint32_t enable = 0, amb_src = 0, mat_src = 0, light_mask = 0, diff_fn = 0, attn_fn = 0;
};

struct GxBlend {
  uint32_t type = 0, src = 1, dst = 0, logic_op = 0;
  bool operator==(const GxBlend&) const = default;
};
struct GxZMode {
  uint32_t enable = 1, func = 3, update = 1;
  bool operator==(const GxZMode&) const = default;
};

// The newest N records of a history, oldest first (index 0). The slots are made on the first
// push and kept, clear() included, so pushing allocates nothing after that. A record of an even
// number of cache lines is padded by one: slots a power of two apart would all fall in a few
// cache sets and evict one another.
template <class T, size_t N>
class GxRing {
  static_assert((N & (N - 1)) == 0, "the capacity is a power of two");
  static constexpr size_t kLines = (sizeof(T) + 63) / 64;
  struct Padded {
    T value;
    std::byte pad[64];
  };
  struct Plain {
    T value;
  };
  using Slot = std::conditional_t<kLines >= 2 && kLines % 2 == 0, Padded, Plain>;

 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator() = default;
    const_iterator(const GxRing* ring, size_t i) : ring_(ring), i_(i) {}
    reference operator*() const { return (*ring_)[i_]; }
    pointer operator->() const { return &(*ring_)[i_]; }
    reference operator[](difference_type n) const { return (*ring_)[i_ + n]; }
    const_iterator& operator++() { return ++i_, *this; }
    const_iterator operator++(int) { return {ring_, i_++}; }
    const_iterator& operator--() { return --i_, *this; }
    const_iterator operator--(int) { return {ring_, i_--}; }
    const_iterator& operator+=(difference_type n) { return i_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return i_ -= n, *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) {
      return difference_type(a.i_) - difference_type(b.i_);
    }
    friend bool operator==(const_iterator a, const_iterator b) { return a.i_ == b.i_; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.i_ <=> b.i_; }

   private:
    const GxRing* ring_ = nullptr;
    size_t i_ = 0;
  };
  using value_type = T;
  using iterator = const_iterator;

  GxRing() = default;
  GxRing(GxRing&&) noexcept = default;
  GxRing& operator=(GxRing&&) noexcept = default;
  // A copy holds the same records (a state snapshot of a test keeps its display copies).
  GxRing(const GxRing& o) : pushed_(o.pushed_) {
    if (o.slots_) {
      slots_ = std::make_unique<Slot[]>(N);
      std::copy(o.slots_.get(), o.slots_.get() + N, slots_.get());
    }
  }
  GxRing& operator=(const GxRing& o) {
    if (this != &o) *this = GxRing(o);
    return *this;
  }

  static constexpr size_t capacity() { return N; }
  size_t size() const { return pushed_ < N ? pushed_ : N; }
  bool empty() const { return pushed_ == 0; }
  const T& operator[](size_t i) const { return slots_[(pushed_ - size() + i) & (N - 1)].value; }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return slots_[(pushed_ - 1) & (N - 1)].value; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // The recorder's side. push() gives the slot of a new newest record (the oldest one's when
  // full) holding whatever was there: the caller sets every field. pushed() counts the records
  // pushed since clear(); record n of them sits in slot n modulo N.
  T& push() {
    if (__builtin_expect(!slots_, 0)) reserve();
    return slots_[pushed_++ & (N - 1)].value;
  }
  // Makes the slots (value-initialised) if they are not made yet.
  void reserve() {
    if (!slots_) slots_ = std::make_unique<Slot[]>(N);
  }
  // push() once the slots are made (reserve), giving the new record's number since clear() in
  // n: no check, so nothing on the caller's path calls out.
  T& push_reserved(size_t& n) {
    n = pushed_++;
    return slots_[n & (N - 1)].value;
  }
  size_t pushed() const { return pushed_; }
  T& operator[](size_t i) { return slots_[(pushed_ - size() + i) & (N - 1)].value; }
  T& back() { return slots_[(pushed_ - 1) & (N - 1)].value; }
  void clear() { pushed_ = 0; }

 private:
  std::unique_ptr<Slot[]> slots_;
  size_t pushed_ = 0;
};

struct GxCopy {
  uint32_t dest, clear;
};
// The display copies kept (GxState::copies): the newest, one a frame.
inline constexpr size_t kGxMaxCopies = 256;

struct GxState {
  // Projection in the SDK's 7-float form: type (0 perspective, 1 orthographic) and
  // p[0..5] = m00, m02 | m03, m11, m12 | m13, m22, m23 (perspective | orthographic).
  uint32_t proj_type = 0;
  float proj[6]{};
  std::array<GxMtxSlot, kGxMtxSlots> pos_mtx{}, nrm_mtx{};  // index = slot id / 3
  std::map<uint32_t, GxTexMtx> tex_mtx;                     // by slot id
  uint32_t current_mtx = 0;

  float viewport[6]{};                   // x, y, width, height, near, far
  uint32_t viewport_field = 0xFFFFFFFF;  // field of the last GXSetViewportJitter, or none
  uint32_t scissor[4]{};                 // left, top, width, height
  uint32_t cull = 2;
  GxZMode z;
  GxBlend blend;
  uint32_t color_update = 1;
  uint32_t pixel_fmt = 0, z_fmt = 0;

  uint32_t num_tev_stages = 1;
  std::array<GxTevStage, kGxTevStages> tev{};
  std::array<uint32_t, 4> kcolor{};                     // konstant colours 0xRRGGBBAA
  std::array<std::array<int16_t, 4>, 4> tev_reg_s10{};  // colour registers (signed 10-bit)
  std::array<std::array<uint32_t, 4>, 4> swap_table{};  // per table: r, g, b, a source
  uint32_t num_ind_stages = 0;
  std::array<GxIndStage, kGxIndStages> ind{};
  std::map<uint32_t, GxIndMtx> ind_mtx;  // by matrix id (1..3)

  uint32_t num_tex_gens = 1;
  std::array<GxTexGen, kGxTexGens> tex_gen{};

  uint32_t num_chans = 0;
  std::array<GxChanCtrl, 4> chan{};  // colour 0, colour 1, alpha 0, alpha 1
  std::array<uint32_t, 2> mat_color{}, amb_color{};
  std::array<GxLight, kGxLights> light{};  // by hardware light 0..7 (mask bit)

  std::array<uint32_t, kGxMaxAttr> vtx_desc{};  // 0 none, 1 direct, 2 8-bit index, 3 16-bit
  std::array<std::array<GxVtxAttrFmt, kGxMaxAttr>, kGxVtxFormats> vtx_fmt{};
  std::array<GxVtxArray, kGxMaxAttr> vtx_array{};

  std::array<GxTexObj, kGxTexMaps> tex{};  // texture loaded per map

  // Display copy and frame set-up.
  uint32_t fifo_base = 0, fifo_size = 0;
  uint32_t copy_clear_color = 0, copy_clear_z = 0;
  uint32_t copy_src[4]{};  // left, top, width, height
  uint32_t copy_dst[2]{};  // width, lines
  float copy_yscale = 1.0f;
  uint32_t copy_aa = 0, copy_vfilter_on = 0, copy_gamma = 0;
  std::array<uint8_t, 24> sample_pattern{};
  std::array<uint8_t, 7> vfilter{};
  uint32_t yscale_efb_height = 0;       // EFB height of the last GXGetYScaleFactor
  GxRing<GxCopy, kGxMaxCopies> copies;  // GXCopyDisp, in order: the newest kGxMaxCopies
  uint32_t draw_done = 0, bbox_clears = 0, tex_invalidations = 0, vtx_invalidations = 0;
};

// What a draw saw of the state when it began.
struct GxDrawState {
  uint32_t proj_type = 0;
  float proj[6]{};
  uint32_t current_mtx = 0;
  GxMtxSlot pos_mtx;  // the slot named by current_mtx
  std::array<GxTexObj, kGxTexMaps> tex{};
  GxBlend blend;
  GxZMode z;
  uint32_t cull = 0, num_tev_stages = 0, num_chans = 0, num_tex_gens = 0;
  std::array<uint32_t, kGxMaxAttr> vtx_desc{};
  std::array<GxVtxAttrFmt, kGxMaxAttr> vtx_fmt{};  // of the draw's vertex format
};

enum class GxShape { Primitive, Cube };

// A draw's gather-port writes in order: a view into the recorder's word arena, valid while the
// draw is in the history. Indexing and iteration give each write's value and width.
class GxWords {
 public:
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = GatherWrite;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = GatherWrite;
    const_iterator() = default;
    const_iterator(const uint64_t* p) : p_(p) {}
    GatherWrite operator*() const { return gather_write(*p_); }
    const_iterator& operator++() { return ++p_, *this; }
    const_iterator operator++(int) { return p_++; }
    const_iterator operator+(difference_type n) const { return p_ + n; }
    difference_type operator-(const_iterator o) const { return p_ - o.p_; }
    bool operator==(const const_iterator&) const = default;

   private:
    const uint64_t* p_ = nullptr;
  };
  using value_type = GatherWrite;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  GatherWrite operator[](size_t i) const { return gather_write(data()[i]); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + count; }
  operator std::vector<GatherWrite>() const { return {begin(), end()}; }
  friend bool operator==(const GxWords& a, const std::vector<GatherWrite>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const GxWords& a, const GxWords& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

  uint64_t first = 0;  // arena position of the first write (positions count from gx_reset)
  uint32_t count = 0;

 private:
  const uint64_t* data() const;
};

// The fields a draw sets when it opens come first, within one cache line of the slot; the state
// it saw is filled in when the history is read.
struct alignas(64) GxDraw {
  GxShape shape = GxShape::Primitive;
  uint32_t primitive = 0, vtx_fmt = 0, nverts = 0;
  uint32_t vertex_size = 0;  // bytes per vertex (0: a format the size rule does not cover)
  uint32_t bytes = 0;        // bytes of vertex data received
  GxWords words;
  size_t call_seq = 0;  // sequence number of its GXBegin in the call log
  GxDrawState state;
  bool complete() const { return bytes == nverts * vertex_size; }
};

// A logged call's arguments in order (floats as their bits), kept inline.
inline constexpr size_t kGxMaxCallArgs = 11;
struct GxArgs {
  using value_type = uint32_t;
  using const_iterator = const uint32_t*;
  uint32_t n = 0;
  uint32_t v[kGxMaxCallArgs]{};

  size_t size() const { return n; }
  bool empty() const { return n == 0; }
  uint32_t operator[](size_t i) const { return v[i]; }
  const uint32_t* begin() const { return v; }
  const uint32_t* end() const { return v + n; }
  operator std::vector<uint32_t>() const { return {begin(), end()}; }
  friend bool operator==(const GxArgs& a, const std::vector<uint32_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const GxArgs& a, const GxArgs& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
};

// One logged call: the routine's name and its arguments. A record is one cache line, and what
// a call writes (name, number, argument count, arguments) is its front.
struct alignas(64) GxCall {
  const char* name;
  size_t seq;  // running number since gx_reset
  GxArgs args;
};
static_assert(sizeof(GxCall) == 64);

// The history kept is bounded: the newest kGxMaxDraws draws and kGxMaxCalls calls.
inline constexpr size_t kGxMaxDraws = 4096, kGxMaxCalls = 65536;
using GxDraws = GxRing<GxDraw, kGxMaxDraws>;
using GxCalls = GxRing<GxCall, kGxMaxCalls>;

const GxState& gx_state();
const GxDraws& gx_draws();
const GxCalls& gx_calls();
const std::vector<GatherWrite>& gx_stray_writes();
// Names of the logged calls in order (a test convenience).
std::vector<std::string> gx_call_names();
// Power-on state, empty history, and the recorder installed as the gather port's target.
void gx_reset();
// Entries the draws' word arena holds (it grows only while the history's words outgrow it).
size_t gx_word_arena_capacity();
// Byte size of one vertex under a descriptor and format (0 if an entry is out of range).
uint32_t gx_vertex_size(const std::array<uint32_t, kGxMaxAttr>& desc,
                        const std::array<GxVtxAttrFmt, kGxMaxAttr>& fmt);
