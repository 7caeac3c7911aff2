// Beam mesh effects: the module's block with its 32 beam records and nine textures, the single
// and segmented spawns, the per-frame life, fade, flicker and roll, and the beams that follow a
// player.
#include "game/effects/beams.h"

#include <bit>
#include <utility>

#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_system.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/fixed_generators.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/players.h"
#include "game/pools/object_pool_b.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace effects;

namespace {
namespace blk = mesh_effect_block;
namespace rec = mesh_effect_record;
namespace sn = sys::scene_node;
namespace mo = mesh::mesh_object;

// Runs a pool of 32 beam records, each tied for the session to its own scene node and mesh. Init
// builds the pool, the spawns claim records whose life is 0 and attach their nodes to an instance
// table, and the update counts each life down and detaches the node at 0. In a segmented beam the
// first piece owns the matrix, while later pieces hold its record index and copy that matrix with
// their own start. That copy relies on order: later pieces sit at higher indices, so the update
// reaches them after the first.
constexpr uint32_t kNameBuffer = 140;
constexpr uint32_t kMtxSize = 64, kMtxRow2 = 32, kMtxRow3 = 48;
constexpr uint32_t kVec = 12;
constexpr uint32_t kMaxPieces = 5;
constexpr int32_t kTrailKind = 31;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kGrey = 0xBFBFBFBFu;
constexpr uint32_t kCameraNear = math::kMainCamera + math::camera_record::kNear;
constexpr uint32_t kCameraFar = math::kMainCamera + math::camera_record::kFar;

inline uint32_t record(uint32_t b, uint32_t i) { return b + blk::kRecords + rec::kSize * i; }
inline uint32_t node_of(uint32_t r) { return R32(r + rec::kResource); }
inline uint32_t matrix_of(uint32_t r) { return node_of(r) + sn::kMatrix; }
inline uint32_t mesh_of(uint32_t r) { return R32(node_of(r) + sn::kMesh); }
// Position vector of player p's record, the point a following beam starts from.
inline uint32_t player_point(uint32_t p) {
  return play::player(p) + play::player_record::kHudAnchor;
}

// Integers to floats the guest's way, over the image's two bias doubles.
inline float from_unsigned(uint32_t v) {
  // The high word 0x43300000 makes a double of exactly 2^52 + v, so a bias of 2^52 leaves v and
  // only the cut to float can round.
  return float(std::bit_cast<double>((uint64_t(0x43300000u) << 32) | v) -
               RF64(kImgBeamBiasUnsigned));
}
inline float from_signed(int32_t v) {
  // Flipping the sign bit adds 2^31, which keeps the low word non-negative: -1 becomes 0x7FFFFFFF.
  // The signed bias has to take off that 2^31 as well as 2^52.
  return float(std::bit_cast<double>((uint64_t(0x43300000u) << 32) | (uint32_t(v) ^ (1u << 31))) -
               RF64(kImgBeamBiasSigned));
}

// Turns the matrix so that the mesh's axis runs along the unit direction.
void aim(Ctx* c, uint32_t m, uint32_t dir) {
  math::mtx44_turn_toward(c, m, 0, math::kImgCameraAimUp, dir, 1);
}
// Row 2, the long axis, times s.
void stretch(uint32_t m, float s) {
  for (uint32_t k = 0; k < 4; ++k) WF32(m + kMtxRow2 + 4 * k, RF32(m + kMtxRow2 + 4 * k) * s);
}
// Rows 0 and 1, the cross axes, times the float at `factor`.
void widen(uint32_t m, uint32_t factor) {
  const float f = RF32(factor);
  for (uint32_t k = 0; k < 8; ++k) WF32(m + 4 * k, RF32(m + 4 * k) * f);
}
// M = Rz(angle) x M.
void roll(Ctx* c, uint32_t m, float angle) {
  // With Rz on the left only rows 0 and 1 mix, so the beam turns about its own long axis while row
  // 2 (direction and length) and row 3 (position) stay as they were.
  GuestFrame fr(c, kMtxSize);
  math::mtx44_rotation_z(c, fr.at(), double(angle));
  math::mtx44_multiply(c, m, fr.at(), m);
}
uint32_t random_of_three(Ctx* c) { return uint32_t(crt::rand(c) & 0x7FFF) % 3; }
uint32_t texture_a(Ctx* c, uint32_t b) { return R32(b + blk::kTexturesA + 4 * random_of_three(c)); }
uint32_t texture_b(Ctx* c, uint32_t b) { return R32(b + blk::kTexturesB + 4 * random_of_three(c)); }

// "<base><index><suffix>" into the buffer, loaded; the handle.
int32_t load_numbered(Ctx* c, uint32_t buffer, uint32_t base, uint32_t index) {
  crt::strcpy(c, buffer, base);
  const uint32_t len = crt::strlen(c, buffer);
  crt::format_into_buffer(c, buffer + len, kBeamNameIndexFormat, index);
  crt::string_append(c, buffer, kBeamNameSuffix);
  return draw2d::texture_load(c, buffer, 0, 0, 0);
}
}  // namespace

GUEST_FN(80021D58, 680, effects::mesh_effect_init) {
  if (R32(kMeshEffectBlock) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t b = sys::mem_alloc(c, blk::kSize, blk::kHeapCategory);
  // Stored before any loading, because fail goes through mesh_effect_release, which finds the
  // block by this word.
  W32(kMeshEffectBlock, b);
  auto fail = [c] {
    mesh_effect_release(c);
    c->r[3] = 0;
  };
  if (b == 0) return fail();
  // Zero has two meanings here: a life of 0 marks a record as free, and a 0 node or handle tells
  // the release that there is nothing to give back.
  crt::memset(c, b, 0, blk::kSize);
  for (uint32_t i = 0; i < blk::kTextureCount; ++i)
    W32(b + blk::kTexturesMain + 4 * i,
        uint32_t(draw2d::texture_load(c, kBeamTextureNames + kBeamTextureNameSize * i, 0, 0, 0)));
  {
    GuestFrame fr(c, kNameBuffer);
    for (auto [base, table] :
         {std::pair{kBeamNameBaseA, blk::kTexturesA}, std::pair{kBeamNameBaseB, blk::kTexturesB}}) {
      for (uint32_t i = 0; i < blk::kTextureCount; ++i) {
        const int32_t handle = load_numbered(c, fr.at(), base, i);
        W32(b + table + 4 * i, uint32_t(handle));
        if (handle == 0) return fail();
      }
    }
  }
  for (uint32_t i = 0; i < blk::kRecordCount; ++i) {
    const uint32_t node = sys::resource_alloc_init(c);
    W32(record(b, i) + rec::kResource, node);
    if (node == 0) return fail();
    W32(node + sn::kMesh, mesh::mesh_generate_c(c, kBeamMeshName));
    W32(node + sn::kFlags, (R32(node + sn::kFlags) | 8u) & ~sn::kFlagTransformPending);
  }
  c->r[3] = 1;
}

// Also takes down a half-built block, since nodes and handles still at 0 are skipped. The pointer
// word is cleared last, so init can build a new block and a second release returns at once.
GUEST_FN(80022000, 412, effects::mesh_effect_release) {
  const uint32_t b = R32(kMeshEffectBlock);
  if (b == 0) return;
  for (uint32_t i = 0; i < blk::kRecordCount; ++i) {
    const uint32_t r = record(b, i), node = node_of(r);
    if (node == 0) continue;
    mesh::mesh_destroy(c, node + sn::kMesh);
    W32(node + sn::kMesh, 0);
    sys::resource_release(c, node, 0);
    W32(r + rec::kResource, 0);
  }
  for (uint32_t table : {blk::kTexturesA, blk::kTexturesB, blk::kTexturesMain})
    for (uint32_t i = 0; i < blk::kTextureCount; ++i) {
      const uint32_t word = b + table + 4 * i;
      if (R32(word) == 0) continue;
      draw2d::texture_release(c, RS32(word));
      W32(word, 0);
    }
  sys::mem_free(c, b, blk::kHeapCategory);
  W32(kMeshEffectBlock, 0);
}

GUEST_FN(8002219C, 792, effects::mesh_effect_spawn) {
  const int32_t kind = int32_t(c->r[3]);
  const uint32_t start = c->r[4], end = c->r[5];
  // The duration is cut to 16 bits and counts updates. Its useful range is 1 to 65,535, as 0 is
  // the mark of a free record.
  const uint16_t life = uint16_t(c->r[6]);
  const uint32_t flags = c->r[7];
  const uint32_t b = R32(kMeshEffectBlock);
  c->r[3] = 0;
  if (b == 0 || kind == 0) return;
  uint32_t i = 0;
  while (i < blk::kRecordCount && R16(record(b, i) + rec::kLife) != 0) ++i;
  if (i == blk::kRecordCount) {
    c->r[3] = 0;
    return;
  }
  const uint32_t r = record(b, i), node = node_of(r), mesh = mesh_of(r);
  if (kind == 1) {
    mesh::mesh_set_rgba(c, mesh, kWhite);
    mesh::mesh_set_texture(c, mesh, RS32(b + blk::kTexturesMain));
  } else if (kind == 3) {
    mesh::mesh_set_rgba(c, mesh, kGrey);
    mesh::mesh_set_texture(c, mesh, RS32(b + blk::kTexturesMain + 4));
  } else {
    sys::debug_print_alt(c, kBeamBadKind);
    c->r[3] = 0;
    return;
  }
  W32(r + rec::kKind, uint32_t(kind));
  W32(mesh + mo::kFlags, rec::kMeshFlags);
  sys::memcpy_flush(c, r + rec::kStart, start, kVec);
  sys::memcpy_flush(c, r + rec::kEnd, end, kVec);
  W16(r + rec::kLife, life);
  W16(r + rec::kLifeInitial, life);
  W32(r + rec::kFlags, flags);
  W32(r + rec::kFirst, uint32_t(rec::kNoFirst));
  W8(r + rec::kSegments, 1);
  {
    GuestFrame fr(c, 16);
    const uint32_t d = fr.at();
    math::vec3_sub(c, d, end, start);
    const float len = math::vec3_normalize_length(c, d);
    aim(c, node + sn::kMatrix, d);
    stretch(node + sn::kMatrix, len);
    if (flags & rec::kFlagWiden) widen(node + sn::kMatrix, kImgBeamWiden);
  }
  sys::memcpy_flush(c, node + sn::kMatrix + kMtxRow3, start, kVec);
  if (flags & rec::kFlagSecondTable) {
    // kMeshFlags is 275 (0x113); clearing 0x100 and setting 0x200 gives 0x213, or 531. The spawn
    // rewrites the word each time, so a reused record starts from 275 again.
    W32(mesh + mo::kFlags, (R32(mesh + mo::kFlags) & ~rec::kMeshFlagsClear) | rec::kMeshFlagsSet);
    sys::instance_attach(c, R32(kInstanceTableB), node);
  } else {
    sys::instance_attach(c, R32(pools::kInstanceOwner), node);
  }
  c->r[3] = 1;
}

// Lays one beam as a chain of equal pieces, end to end along the line, over as many free records
// as it needs and finds. Returns 0 when there is no block, no free record, or the kind is not 2, 4
// or 5.
GUEST_FN(800224B4, 1208, effects::mesh_effect_spawn_scattered) {
  const int32_t kind = int32_t(c->r[3]);
  const uint32_t start = c->r[4], end = c->r[5];
  const uint16_t life = uint16_t(c->r[6]);
  const uint32_t flags = c->r[7];
  const uint32_t b = R32(kMeshEffectBlock);
  c->r[3] = 0;
  if (b == 0) return;
  GuestFrame fr(c, 4 * 16 + 4 * kMaxPieces);
  const uint32_t d = fr.at(0), p = fr.at(16), q = fr.at(32), step = fr.at(48), list = fr.at(64);
  math::vec3_sub(c, d, end, start);
  const float len = math::vec3_normalize_length(c, d);
  // As many pieces as the beam covers of the view's depth range, one to five.
  const float product = len * K(kImgBeamDensity);
  const float depth = RF32(kCameraFar) - RF32(kCameraNear);
  const int32_t n0 = fctiwz(c, double(product / depth));
  // The quotient is truncated and one is added: 2.7 gives 3 pieces, 0.4 gives 1, and 6.2 gives 7,
  // which is capped to 5.
  uint32_t wanted = uint8_t(n0 + 1);
  if (wanted > kMaxPieces) wanted = kMaxPieces;
  uint32_t count = 0;
  // Indices are gathered in ascending order. The update and the follow step both rely on the first
  // piece having the lowest one.
  for (uint32_t i = 0; i < blk::kRecordCount && count < wanted; ++i)
    if (R16(record(b, i) + rec::kLife) == 0) W32(list + 4 * count++, i);
  if (count == 0) {
    c->r[3] = 0;
    return;
  }
  // Divides by the pieces found, not the pieces wanted: a length of 100 with 4 wanted but 2
  // records free gives two pieces of 50.
  const float seg = len / float(count);
  sys::memcpy_flush(c, p, start, kVec);
  const uint32_t first = record(b, R32(list));
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t r = record(b, R32(list + 4 * j)), node = node_of(r), mesh = mesh_of(r);
    if (kind == 2) {
      mesh::mesh_set_texture(c, mesh, int32_t(texture_a(c, b)));
    } else if (kind == 4) {
      mesh::mesh_set_texture(c, mesh, RS32(b + blk::kTexturesMain + 8));
    } else if (kind == 5) {
      mesh::mesh_set_texture(c, mesh, int32_t(texture_b(c, b)));
    } else {
      // The kind is the same for the whole chain, so a bad one is caught on the first pass, before
      // any record is given a life.
      sys::debug_print_alt(c, kBeamBadSegmentKind);
      c->r[3] = 0;
      return;
    }
    W32(r + rec::kKind, uint32_t(kind));
    W16(r + rec::kLife, life);
    W16(r + rec::kLifeInitial, life);
    W32(r + rec::kFlags, flags);
    mesh::mesh_set_rgba(c, mesh, kWhite);
    W32(mesh + mo::kFlags, rec::kMeshFlags);
    W8(r + rec::kSegments, count);
    math::vec3_scale(c, step, d, double(seg));
    math::vec3_add(c, q, step, p);
    sys::memcpy_flush(c, r + rec::kStart, p, kVec);
    sys::memcpy_flush(c, r + rec::kEnd, end, kVec);
    if (j == 0) {
      // Only the first piece is aimed and rolled; the others copy its matrix.
      W32(r + rec::kFirst, uint32_t(rec::kNoFirst));
      aim(c, node + sn::kMatrix, d);
      // v is either 0 or 16, so the chain starts with one of two rolls.
      const int32_t v = (crt::rand(c) & 4) * 4;
      roll(c, node + sn::kMatrix, (from_signed(v) * K(kImgBeamRollStep)) * K(kImgBeamRollScale));
      stretch(node + sn::kMatrix, seg);
      if (flags & rec::kFlagWiden) widen(node + sn::kMatrix, kImgBeamWiden);
      sys::memcpy_flush(c, node + sn::kMatrix + kMtxRow3, start, kVec);
    } else {
      W32(r + rec::kFirst, R32(list));
      // The copied matrix carries the aim, roll, length and widening of the first piece, which is
      // finished by now; only the position row has to be replaced.
      sys::memcpy_flush(c, node + sn::kMatrix, matrix_of(first), kMtxSize);
      sys::memcpy_flush(c, node + sn::kMatrix + kMtxRow3, p, kVec);
    }
    sys::instance_attach(c, R32(pools::kInstanceOwner), node);
    math::vec3_copy(p, q);
  }
  c->r[3] = 1;
}

// The update calls this for single beams and first pieces. The far end stays fixed while the near
// end moves to the player, so direction and length are worked out anew.
GUEST_FN(8002296C, 592, effects::mesh_effect_follow_player) {
  const uint32_t i = c->r[3];
  const uint32_t b = R32(kMeshEffectBlock);
  const uint32_t r = record(b, i), m = matrix_of(r);
  // If both follow bits are set, player 0 wins.
  const uint32_t player = player_point(R32(r + rec::kFlags) & rec::kFlagFollow0 ? 0 : 1);
  GuestFrame fr(c, 3 * 16);
  const uint32_t d = fr.at(0), p = fr.at(16), step = fr.at(32);
  math::vec3_sub(c, d, r + rec::kEnd, player);
  math::vec3_copy(p, player);
  float len = math::vec3_normalize_length(c, d);
  const uint32_t segments = R8(r + rec::kSegments);
  // The direction spans the whole beam but the matrix covers one piece: 90 units over 3 pieces
  // stretch it by 30.
  if (segments != 1) len = len / from_unsigned(segments);
  aim(c, m, d);
  if (RS32(r + rec::kKind) == 2) roll(c, m, K(kImgBeamFollowRoll));
  stretch(m, len);
  sys::memcpy_flush(c, m + kMtxRow3, p, kVec);
  if (segments == 1) return;
  math::vec3_scale(c, step, d, double(len));
  uint32_t placed = 1;
  // The search can begin after i because later pieces have higher indices. Only their starts are
  // written; the update copies the new matrix to them later in the same pass.
  for (uint32_t k = i + 1; k < blk::kRecordCount && placed < segments; ++k) {
    const uint32_t other = record(b, k);
    if (R32(other + rec::kFirst) != i) continue;
    math::vec3_add(c, p, p, step);
    sys::memcpy_flush(c, other + rec::kStart, p, kVec);
    ++placed;
  }
  if (placed < segments) sys::debug_print_alt(c, kBeamPiecesMissing);
}

// One call takes one off each running life whatever time has passed, as the frame-time argument is
// not read.
GUEST_FN(80022BBC, 1068, effects::mesh_effect_update) {
  const uint8_t follow = uint8_t(c->r[3]);
  const uint32_t b = R32(kMeshEffectBlock);
  c->r[3] = 0;
  if (b == 0) return;
  for (uint32_t i = 0; i < blk::kRecordCount; ++i, irq_check(c)) {
    const uint32_t r = record(b, i);
    uint16_t life = R16(r + rec::kLife);
    if (life == 0) continue;
    const uint32_t node = node_of(r), m = node + sn::kMatrix, mesh = R32(node + sn::kMesh);
    const uint32_t flags = R32(r + rec::kFlags);
    const int32_t kind = RS32(r + rec::kKind);
    const int32_t first = RS32(r + rec::kFirst);
    // The record is free once its life reaches 0; this pass still finishes it.
    life = uint16_t(life - 1);
    W16(r + rec::kLife, life);
    if (life == 0) sys::instance_detach(c, node);
    const uint16_t initial = R16(r + rec::kLifeInitial);
    // Fade and shrink begin in the second half: a life of 20 reaches here at 10. The share then
    // runs from 0.5 down to 0, so the brightness starts at half the constant.
    if (life <= initial >> 1) {
      if (flags & rec::kFlagFade) {
        const float share = from_unsigned(life) / from_unsigned(initial);
        const int32_t level = fctiwz(c, double(share * K(kImgBeamBrightness)));
        mesh::mesh_set_brightness(c, mesh, uint8_t(level & 0xFF), 1);
      }
      // The factor is applied to the matrix on each pass, so it compounds. On a later piece the
      // result is replaced below by the first piece's matrix.
      if (flags & rec::kFlagShrink) widen(m, kImgBeamShrink);
    }
    if (kind == 2)
      mesh::mesh_set_texture(c, mesh, int32_t(texture_a(c, b)));
    else if (kind == 5)
      mesh::mesh_set_texture(c, mesh, int32_t(texture_b(c, b)));
    if (first == rec::kNoFirst) {
      if (flags & rec::kFlagRollA)
        roll(c, m, K(kImgBeamRollA));
      else if (flags & rec::kFlagRollB)
        roll(c, m, K(kImgBeamRollB));
    } else {
      sys::memcpy_flush(c, m, matrix_of(record(b, uint32_t(first))), kMtxSize);
      sys::memcpy_flush(c, m + kMtxRow3, r + rec::kStart, kVec);
    }
    if (follow != 0 && (flags & (rec::kFlagFollow0 | rec::kFlagFollow1)) && first == rec::kNoFirst)
      mesh_effect_follow_player(c, int32_t(i));
    // The life drops by one per pass, so it equals 2 just once, and a beam spawned with a life of
    // 2 or less never leaves a trail.
    if (kind == 4 && first == rec::kNoFirst && life == 2) {
      // The trail: one particle per unit of length, from the start along the beam.
      GuestFrame fr(c, 3 * 16);
      const uint32_t d = fr.at(0), p = fr.at(16), v = fr.at(32);
      math::vec3_sub(c, d, r + rec::kEnd, r + rec::kStart);
      const float len = math::vec3_normalize_length(c, d);
      math::vec3_copy(p, r + rec::kStart);
      WF32(v, K(kImgBeamTrailLife));
      WF32(v + 4, K(kImgBeamTrailY));
      WF32(v + 8, K(kImgBeamTrailLife));
      // The length is truncated: 7.8 gives 7 particles, at distances 0 to 6 from the start.
      const int32_t n = fctiwz(c, double(len));
      for (int32_t k = 0; k < n; ++k, irq_check(c)) {
        particle_spawn(c, kTrailKind, 0, p, v, 0, 0, K(kImgBeamTrailLife));
        math::vec3_add(c, p, p, d);
      }
    }
  }
  c->r[3] = 1;
}

GUEST_FN(80022FE8, 140, effects::mesh_effect_reset) {
  const uint32_t b = R32(kMeshEffectBlock);
  c->r[3] = 0;
  if (b == 0) return;
  // Only the instances and lives go; nodes, meshes and textures are kept, so the records can be
  // spawned again at once.
  for (uint32_t i = 0; i < blk::kRecordCount; ++i) {
    const uint32_t r = record(b, i);
    if (R16(r + rec::kLife) == 0) continue;
    sys::instance_detach(c, node_of(r));
    W16(r + rec::kLife, 0);
  }
  c->r[3] = 1;
}
