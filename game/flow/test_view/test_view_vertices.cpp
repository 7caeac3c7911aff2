// The 3D test view's primitive drawers and vertex writer.
//
// Each drawer places the eight-cornered model at its own spot, turning with the frame counter,
// loads the model-view matrix and its normal matrix into slot 0 and sends the model as one GX
// primitive kind. test_view_send_vertex writes each vertex straight into the write-gather port,
// as index or direct data according to the current attribute items.
#include "game/flow/test_view/test_view_vertices.h"

#include <bit>

#include "game/flow/test_view/test_view.h"
#include "runtime/guest.h"
#include "runtime/mmio.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

using namespace flow;

namespace {
constexpr uint32_t kPort = kGatherPort;
constexpr uint32_t kSlot0 = 0;
constexpr uint32_t kVtxFmt0 = 0;

// A vertex as (position, normal, colour, texture-coordinate) index.
struct V {
  uint8_t p, n, c, t;
};
constexpr V kFaces[6][4] = {{{0, 0, 1, 0}, {1, 0, 2, 1}, {2, 0, 3, 2}, {3, 0, 4, 3}},
                            {{4, 1, 0, 0}, {5, 1, 0, 1}, {6, 1, 0, 2}, {7, 1, 0, 3}},
                            {{2, 2, 0, 0}, {6, 2, 0, 1}, {5, 2, 0, 2}, {3, 2, 0, 3}},
                            {{1, 3, 0, 0}, {0, 3, 0, 1}, {4, 3, 0, 2}, {7, 3, 0, 3}},
                            {{5, 4, 0, 0}, {4, 4, 0, 1}, {0, 4, 0, 2}, {3, 4, 0, 3}},
                            {{6, 5, 0, 0}, {2, 5, 0, 1}, {1, 5, 0, 2}, {7, 5, 0, 3}}};
enum { A, B, C, D };

void send(Ctx* c, const V& v) { test_view_send_vertex(c, v.p, v.n, v.c, v.t); }

void begin(Ctx* c, uint32_t primitive, uint32_t count) {
  gx::GXBegin(c, primitive, kVtxFmt0, count);
}

// Model matrix for this frame, loaded into slot 0 with its normal matrix.
void load_model(Ctx* c, uint32_t tx, uint32_t ty, uint32_t tz) {
  GuestFrame fr(c, 4 * 48);
  uint32_t t = fr.at(0), rx = fr.at(48), ry = fr.at(96), m = fr.at(144);
  mtx::PSMTXTrans(c, t, RF32(tx), RF32(ty), RF32(tz));
  // Unsigned counter to float through the 2^52 bias, as the guest converts it.
  double biased = std::bit_cast<double>(0x4330000000000000ull | R32(kTestViewFrameCounter));
  float n = float(biased - RF64(kTestViewU32Bias));
  float rate = RF32(kTestViewRotRate);
  float ax = n * rate;
  float ay_inner = n * RF32(kTestViewRotRateY);
  float ay = ay_inner * rate;
  mtx::PSMTXRotRad(c, rx, uint32_t('X'), ax);
  mtx::PSMTXRotRad(c, ry, uint32_t('y'), ay);
  mtx::PSMTXConcat(c, ry, rx, m);
  mtx::PSMTXConcat(c, t, m, m);
  mtx::PSMTXConcat(c, kTestViewViewMatrix, m, m);
  gx::GXLoadPosMtxImm(c, m, kSlot0);
  mtx::PSMTXInverse(c, m, m);
  mtx::matrix_transpose(c, m, m);
  gx::GXLoadNrmMtxImm(c, m, kSlot0);
}

// The four connecting edges between faces 0 and 1 used by the line drawers.
constexpr V kEdge[4][2] = {{{0, 0, 0, 0}, {4, 1, 0, 0}},
                           {{1, 0, 0, 1}, {7, 1, 0, 3}},
                           {{2, 0, 0, 2}, {6, 1, 0, 2}},
                           {{3, 0, 0, 3}, {5, 1, 0, 1}}};

// Writes three or two array elements of `width` bytes to the port, bit for bit.
void put(uint32_t addr, uint32_t n, unsigned width) {
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t a = addr + width * k;
    switch (width) {
      case 1:
        W8(kPort, R8(a));
        break;
      case 2:
        W16(kPort, R16(a));
        break;
      default:
        W32(kPort, R32(a));
        break;
    }
  }
}

// Index/direct forms shared by the position, normal and texture-coordinate items: `first` is
// the first 16-bit index item; items first..first+2 send a 2-byte index, the next three a 1-byte
// index, then one item each for the three direct arrays.
struct Direct {
  uint32_t base, stride, n;
  unsigned width;
};
void send_attr(uint32_t item, uint32_t first, uint32_t index, const Direct (&direct)[3]) {
  if (item < first) return;
  uint32_t k = item - first;
  if (k < 3) {
    W16(kPort, index & 0xFFFF);
  } else if (k < 6) {
    W8(kPort, index & 0xFF);
  } else if (k < 9) {
    const Direct& d = direct[k - 6];
    put(d.base + d.stride * index, d.n, d.width);
  }
}

constexpr uint32_t model(uint32_t offset) { return kTestViewModelData + offset; }
namespace md = test_view_model_data;
constexpr Direct kPosDirect[3] = {
    {model(md::kPosF32), 12, 3, 4}, {model(md::kPosS16), 6, 3, 2}, {model(md::kPosS8), 3, 3, 1}};
constexpr Direct kNrmDirect[3] = {
    {model(md::kNrmF32), 12, 3, 4}, {model(md::kNrmS16), 6, 3, 2}, {model(md::kNrmS8), 3, 3, 1}};
constexpr Direct kTexDirect[3] = {{model(md::kTexF32), 8, 2, 4},
                                  {model(md::kTexU16), 4, 2, 2},
                                  {kTestViewTexcoordU8Array, 2, 2, 1}};
}  // namespace

GUEST_FN(80015530, 1144, flow::test_view_draw_quads) {
  load_model(c, kTestViewK, kTestViewTransA, kTestViewK);
  begin(c, 0x80, 24);
  for (const auto& f : kFaces)
    for (const V& v : f) send(c, v);
}

GUEST_FN(800159A8, 1576, flow::test_view_draw_triangles) {
  load_model(c, kTestViewTransB, kTestViewK, kTestViewK);
  begin(c, 0x90, 36);
  for (const auto& f : kFaces)
    for (int i : {A, B, C, C, D, A}) send(c, f[i]);
}

GUEST_FN(80015FD0, 568, flow::test_view_draw_points) {
  load_model(c, kTestViewTransB, kTestViewTransC, kTestViewK);
  begin(c, 0xB8, 8);
  for (int face : {0, 1})
    for (const V& v : kFaces[face]) send(c, v);
}

GUEST_FN(80016208, 1144, flow::test_view_draw_lines) {
  load_model(c, kTestViewK, kTestViewTransC, kTestViewK);
  begin(c, 0xA8, 24);
  for (int face : {0, 1})
    for (int i : {A, B, B, C, C, D, D, A}) send(c, kFaces[face][i]);
  for (const auto& e : kEdge) {
    send(c, e[0]);
    send(c, e[1]);
  }
}

GUEST_FN(80016680, 916, flow::test_view_draw_line_strips) {
  load_model(c, kTestViewTransD, kTestViewTransC, kTestViewK);
  begin(c, 0xB0, 10);
  for (const V& v : kFaces[0]) send(c, v);
  send(c, V{0, 0, 0, 0});
  for (int i : {A, B, C, D, A}) send(c, kFaces[1][i]);
  for (int e : {3, 1, 2}) {
    begin(c, 0xB0, 2);
    send(c, kEdge[e][0]);
    send(c, kEdge[e][1]);
  }
}

GUEST_FN(80016A14, 1244, flow::test_view_draw_triangle_strips) {
  load_model(c, kTestViewK, kTestViewK, kTestViewK);
  constexpr V kFace0Strip[4] = {{1, 0, 1, 1}, {2, 0, 2, 2}, {0, 0, 3, 0}, {3, 0, 4, 3}};
  for (int face = 0; face < 6; ++face) {
    begin(c, 0x98, 4);
    if (face == 0) {
      for (const V& v : kFace0Strip) send(c, v);
    } else {
      for (int i : {B, C, A, D}) send(c, kFaces[face][i]);
    }
  }
}

GUEST_FN(80016EF0, 1244, flow::test_view_draw_triangle_fans) {
  load_model(c, kTestViewTransD, kTestViewK, kTestViewK);
  for (const auto& f : kFaces) {
    begin(c, 0xA0, 4);
    for (const V& v : f) send(c, v);
  }
}

GUEST_FN(800173CC, 1868, flow::test_view_send_vertex) {
  uint32_t pos = c->r[3] & 0xFFFF, nrm = c->r[4] & 0xFFFF, clr = c->r[5] & 0xFFFF,
           tex = c->r[6] & 0xFFFF;

  send_attr(R8(kTestViewPositionItem), 0, pos, kPosDirect);
  send_attr(R8(kTestViewNormalItem), 1, nrm, kNrmDirect);

  uint32_t item = R8(kTestViewColourItem);
  if (item <= 20) {
    uint32_t word = R32(kTestViewColourWriterTable + 4 * item);
    switch (word) {
      case 0x8001775C:
        W16(kPort, clr);
        break;
      case 0x8001776C:
        W8(kPort, clr & 0xFF);
        break;
      case 0x8001777C:
        put(model(md::kClrRgba8) + 4 * clr, 4, 1);
        break;
      case 0x80017808:
        put(model(md::kClrRgba8) + 4 * clr, 1, 4);
        break;
      case 0x80017824:
        put(model(md::kClrRgba6) + 3 * clr, 3, 1);
        break;
      case 0x80017898:
        put(model(md::kClrRgba4) + 2 * clr, 1, 2);
        break;
      case 0x800178B8:
        put(model(md::kClrRgbx8) + 4 * clr, 4, 1);
        break;
      case 0x80017944:
        put(model(md::kClrRgbx8) + 4 * clr, 1, 4);
        break;
      case 0x80017960:
        put(model(md::kClrRgb8) + 3 * clr, 3, 1);
        break;
      case 0x800179D4:
        put(model(md::kClrRgb565) + 2 * clr, 1, 2);
        break;
      case 0x800179F0:
        break;
      default:
        tail_call(c, word);
        return;
    }
  }

  send_attr(R8(kTestViewTexcoordItem), 1, tex, kTexDirect);
}
