// Beam mesh effects: set-up and teardown, the single and segmented spawns, the per-frame update
// and the beams that follow a player.
#include "game/effects/beams.h"

#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_system.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/vector.h"
#include "game/mesh/fixed_generators.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/players.h"
#include "game/pools/object_pool_b.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
using namespace effects;
namespace blk = mesh_effect_block;
namespace rec = mesh_effect_record;
namespace sn = sys::scene_node;
namespace mo = mesh::mesh_object;

// Fixed guest addresses, spaced so that the block, the two instance tables and the beam's end
// points never overlap. kStart and kEnd are 16 bytes apart, which leaves room for one three-float
// point each.
constexpr uint32_t kBlock = 0x80600000u, kTableA = 0x80640000u, kTableB = 0x80650000u;
constexpr uint32_t kStart = 0x80400000u, kEnd = 0x80400010u;
// The index is not range-checked: record(32) is the address a 33rd record would have, and the
// release test uses it on purpose to plant a value past the block.
inline uint32_t record(uint32_t i) { return kBlock + rec::kSize * i; }
// The block's last word, after the texture tables: a 33rd record's first-piece field would lie
// there. The record after it would start past the block.
constexpr uint32_t kBlockLastWord = kBlock + blk::kSize - 4;
// A handle for textures_main[1] whose high half, where a 33rd record's life would lie, is not 0.
constexpr uint32_t kHandleWithHighHalf = 0x00030012u;
// Nodes lie 0x100 apart and meshes 0x80 apart, so a handle in a failed expectation tells its
// index. node_at(40), at 0x80702800, belongs to no record but still lies below the first mesh.
inline uint32_t node_at(uint32_t i) { return 0x80700000u + 0x100u * i; }
inline uint32_t mesh_at(uint32_t i) { return 0x80780000u + 0x80u * i; }
inline uint32_t player_point(uint32_t p) {
  return play::kPlayerTable + play::player_record::kSize * p + play::player_record::kHudAnchor;
}
using Mtx = std::array<float, 16>;
// Reads the sixteen floats in storage order. Element 4 * row + column is the layout the
// expectations rely on, with the translation in elements 12 to 14.
Mtx get_mtx(uint32_t a) {
  Mtx m{};
  for (uint32_t k = 0; k < 16; ++k) m[k] = RF32(a + 4 * k);
  return m;
}
void put_mtx(uint32_t a, const Mtx& m) {
  for (uint32_t k = 0; k < 16; ++k) put_f32(a + 4 * k, m[k]);
}
// Gives every element its own value, so a copy that swaps, skips or shifts elements cannot pass a
// comparison. filled(10) runs from 10 to 25.
Mtx filled(float base) {
  Mtx m{};
  for (uint32_t k = 0; k < 16; ++k) m[k] = base + float(k);
  return m;
}

// Base fixture: it writes the constants the effect code reads from guest memory and replaces the
// calls that code makes into other modules. Fakes without a body here, such as rotz and multiply,
// only record their arguments, so an expected matrix shows aiming, scaling and translation but
// never the roll.
class BeamEffectTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The two biases are 2^52 and 2^52 + 2^31, the usual pair for turning a 32-bit integer into a
    // double by placing it in the low mantissa bits and subtracting. Other values would shift
    // every converted count and roll, which one test exploits.
    put_f64(kImgBeamBiasUnsigned, 4503599627370496.0);
    put_f64(kImgBeamBiasSigned, 4503601774854144.0);
    put_f32(kImgBeamWiden, 0.5f);
    put_f32(kImgBeamShrink, 0.75f);
    put_f32(kImgBeamDensity, 10.0f);
    put_f32(kImgBeamRollStep, 0.125f);
    put_f32(kImgBeamRollScale, 3.0f);
    put_f32(kImgBeamRollA, 0.25f);
    put_f32(kImgBeamRollB, -0.5f);
    put_f32(kImgBeamFollowRoll, 1.5f);
    put_f32(kImgBeamBrightness, 255.0f);
    put_f32(kImgBeamTrailLife, 0.5f);
    put_f32(kImgBeamTrailY, 2.0f);
    // Near 1 and far 11 give a depth of 10, which cancels the density of 10. The wanted piece
    // count then depends on the length alone: its whole part plus one.
    put_f32(math::kMainCamera + math::camera_record::kNear, 1.0f);
    put_f32(math::kMainCamera + math::camera_record::kFar, 11.0f);
    // The two instance tables get different addresses so that a test can tell from the first
    // argument of attach which one a spawn chose.
    put_u32(pools::kInstanceOwner, kTableA);
    put_u32(kInstanceTableB, kTableB);
    // Draws come from the front of the queue in call order. An empty queue yields 0, so a test
    // need only script the draws it cares about, but their order must match the order in which the
    // code draws.
    rand_fake.body([this](Ctx* k) {
      uint32_t v = 0;
      if (!rolls.empty()) {
        v = rolls.front();
        rolls.pop_front();
      }
      k->r[3] = v;
    });
    // Normalises in place and answers the length (the tests use exact lengths).
    normalize.body([](Ctx* k) {
      const uint32_t v = k->r[3];
      // All three components are read before the first write, because the vector is overwritten in
      // place.
      const float x = RF32(v), y = RF32(v + 4), z = RF32(v + 8);
      const float len = std::sqrt(x * x + y * y + z * z);
      // A zero vector is left as it is and answers 0, which avoids a division by zero when start
      // and end coincide.
      if (len != 0.0f) {
        WF32(v, x / len);
        WF32(v + 4, y / len);
        WF32(v + 8, z / len);
      }
      ret_f1(k, len);
    });
    // The aim leaves a known matrix: 2 on the diagonal, 1 elsewhere in rows 0..2.
    turn.body([](Ctx* k) {
      // Elements 0, 5, 10 and 15 are the ones divisible by 5, hence the diagonal. Having 2 and 1
      // rather than 1 and 0 makes a scaled row visible in all four of its elements. The last row
      // is filled too, and elements 12 to 14 stay 1 until the beam's start is written there.
      for (uint32_t e = 0; e < 16; ++e) WF32(k->r[3] + 4 * e, e % 5 == 0 ? 2.0f : 1.0f);
    });
    // Stores the table in the node and answers 1, so a spawn sees the attach succeed.
    attach.body([](Ctx* k) {
      W32(k->r[4] + sn::kInstanceTable, k->r[3]);
      k->r[3] = 1;
    });
  }
  // A set-up block: record i's node node_at(i) with mesh mesh_at(i), textures 11.. 19.
  void set_up() {
    // Only the block pointer, nodes, meshes and textures are written. Lives and kinds are left
    // alone, so calling this again within a test does not free records that are in use.
    put_u32(kMeshEffectBlock, kBlock);
    for (uint32_t i = 0; i < blk::kRecordCount; ++i) {
      put_u32(record(i) + rec::kResource, node_at(i));
      put_u32(node_at(i) + sn::kMesh, mesh_at(i));
    }
    // The nine handles fill three tables of three in a row: textures_a holds 11 to 13, textures_b
    // 14 to 16 and textures_main 17 to 19. Expected texture arguments in the tests are read off
    // this numbering.
    for (uint32_t t = 0; t < 9; ++t) put_u32(kBlock + blk::kTexturesA + 4 * t, 11 + t);
  }
  // Writes a record's state directly, without going through a spawn. A life of 0 makes the record
  // free and anything else makes it taken. A first of -1 marks a single beam or a first piece;
  // otherwise it is the index of the record holding the first piece. Start and end are not
  // touched.
  void live(uint32_t i, int32_t kind, uint16_t life, uint16_t initial, uint32_t flags,
            int32_t first = -1, uint8_t segments = 1) {
    put_u32(record(i) + rec::kKind, uint32_t(kind));
    put_u16(record(i) + rec::kLife, life);
    put_u16(record(i) + rec::kLifeInitial, initial);
    put_u32(record(i) + rec::kFlags, flags);
    put_u32(record(i) + rec::kFirst, uint32_t(first));
    put_u8(record(i) + rec::kSegments, segments);
  }
  // Scripted results for crt::rand, consumed from the front.
  std::deque<uint32_t> rolls;
  Fake rand_fake{crt::rand};
  Fake normalize{math::vec3_normalize_length};
  Fake turn{math::mtx44_turn_toward};
  Fake rotz{math::mtx44_rotation_z};
  Fake multiply{math::mtx44_multiply};
  Fake attach{sys::instance_attach};
  Fake detach{sys::instance_detach};
  Fake texture{mesh::mesh_set_texture};
  Fake rgba{mesh::mesh_set_rgba};
  Fake print{sys::debug_print_alt};
};

// Adds fakes for allocation, texture loading, and node and mesh creation, each with numbered
// results and, for textures and nodes, a chosen point of failure. The block pointer is not set
// here, so every test starts without a block.
class BeamSetupTest : public BeamEffectTest {
 protected:
  void SetUp() override {
    BeamEffectTest::SetUp();
    alloc.returns(kBlock);
    put_str(kBeamNameBaseA, "beam_a");
    put_str(kBeamNameBaseB, "beam_b");
    put_str(kBeamNameIndexFormat, "%d");
    put_str(kBeamNameSuffix, ".tpl");
    for (uint32_t i = 0; i < 3; ++i)
      put_str(kBeamTextureNames + kBeamTextureNameSize * i, "main" + std::to_string(i));
    load.body([this](Ctx* k) {
      // The name is recorded before the check, so fail_texture counts from 1 and its default of 0
      // never matches. Successful loads answer 101, 102 and so on in load order.
      loaded.push_back(get_str(k->r[3]));
      k->r[3] = loaded.size() == fail_texture ? 0 : 100 + uint32_t(loaded.size());
    });
    node.body([this](Ctx* k) {
      // The count already includes the call in progress, so n counts from 0. It keeps running
      // across several inits in one test, which is why the failure test works with an offset into
      // it.
      const uint32_t n = uint32_t(node.count()) - 1;
      k->r[3] = n == fail_node ? 0 : node_at(n);
      if (k->r[3]) put_u32(k->r[3], sn::kFlagsMade);
    });
    generate.body([this](Ctx* k) { k->r[3] = mesh_at(uint32_t(generate.count()) - 1); });
    // The argument is the address of the node's mesh word, not the mesh itself, and the word is
    // cleared through it.
    destroy.body([](Ctx* k) { W32(k->r[3], 0); });
  }
  size_t fail_texture = 0;
  // No test makes as many as 100 nodes, so 99 means that no node fails.
  uint32_t fail_node = 99;
  std::vector<std::string> loaded;
  Fake alloc{sys::mem_alloc};
  Fake free_block{sys::mem_free};
  Fake load{draw2d::texture_load};
  Fake tex_release{draw2d::texture_release};
  Fake node{sys::resource_alloc_init};
  Fake node_release{sys::resource_release};
  Fake generate{mesh::mesh_generate_c};
  Fake destroy{mesh::mesh_destroy};
};

TEST_F(BeamSetupTest, InitLoadsNineTexturesAndMakesThirtyTwoRecords) {
  // Plants a value inside the memory the allocator is about to hand out, to prove that init clears
  // the block rather than relying on the allocator.
  put_u32(kBlock + 100, 0xDEADBEEFu);
  mesh_effect_init(&c);
  EXPECT_EQ(c.r[3], 1u);
  EXPECT_EQ(R32(kMeshEffectBlock), kBlock);
  EXPECT_EQ(alloc.call(0).arg(0), 1576u);
  // The second argument, 10, has to come back when the block is freed, and the release tests check
  // for it.
  EXPECT_EQ(alloc.call(0).arg(1), 10u);
  EXPECT_EQ(loaded,
            (std::vector<std::string>{"main0", "main1", "main2", "beam_a0.tpl", "beam_a1.tpl",
                                      "beam_a2.tpl", "beam_b0.tpl", "beam_b1.tpl", "beam_b2.tpl"}));
  // Or-ing the three arguments gives 0 only if each of them is 0.
  for (const FakeCall& k : load.calls()) EXPECT_EQ(k.arg(1) | k.arg(2) | k.arg(3), 0u);
  // Load order and storage order differ: the main textures load first, as 101 to 103, but sit in
  // the last three words of the tables.
  const uint32_t order[9] = {104, 105, 106, 107, 108, 109, 101, 102, 103};  // A, B, main
  for (uint32_t t = 0; t < 9; ++t) EXPECT_EQ(R32(kBlock + blk::kTexturesA + 4 * t), order[t]);
  for (uint32_t i = 0; i < blk::kRecordCount; ++i) {
    EXPECT_EQ(R32(record(i) + rec::kResource), node_at(i));
    EXPECT_EQ(R32(node_at(i) + sn::kMesh), mesh_at(i));
    EXPECT_EQ(R32(node_at(i) + sn::kFlags), 9u);
    EXPECT_EQ(generate.call(i).arg(0), kBeamMeshName);
  }
  EXPECT_EQ(node.count(), blk::kRecordCount);  // no 33rd past the block
  EXPECT_EQ(generate.count(), blk::kRecordCount);
  EXPECT_EQ(R32(kBlock + 100), 0u);  // cleared
  // A second init while the block exists answers -1 and allocates nothing, so the records and
  // textures in use survive it.
  mesh_effect_init(&c);
  EXPECT_EQ(c.r[3], uint32_t(-1));
  EXPECT_EQ(alloc.count(), 1u);
}

// Init undoes its own work when a step fails. Textures load before any node is made, so a texture
// failure releases no records, while a failure at node 5 releases all nine textures and the five
// finished records 0 to 4.
TEST_F(BeamSetupTest, InitReleasesWhatItMadeOnFailure) {
  struct Case {
    uint32_t block;
    size_t fail_texture;
    uint32_t fail_node;
    size_t textures, records;
  } cases[] = {
      {0, 0, 99, 0, 0},       // no block
      {kBlock, 5, 99, 4, 0},  // textures_a[1]: main 0..2 and a[0] made
      {kBlock, 8, 99, 7, 0},  // textures_b[1]
      {kBlock, 0, 5, 9, 5},   // node 5
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.fail_texture << " " << k.fail_node);
    // Init refuses to run while a block is set, so each case begins with the pointer cleared.
    put_u32(kMeshEffectBlock, 0);
    alloc.returns(k.block);
    fail_texture = k.fail_texture;
    fail_node = k.fail_node;
    loaded.clear();
    // Fakes accumulate calls over the whole test. These snapshots let each case be judged by
    // differences, and n0 gives the number of the first node made in this case.
    const size_t t0 = tex_release.count(), r0 = node_release.count(), d0 = destroy.count(),
                 n0 = node.count(), g0 = generate.count(), f0 = free_block.count();
    mesh_effect_init(&c);
    EXPECT_EQ(c.r[3], 0u);
    EXPECT_EQ(R32(kMeshEffectBlock), 0u);
    EXPECT_EQ(tex_release.count() - t0, k.textures);
    EXPECT_EQ(node_release.count() - r0, k.records);
    EXPECT_EQ(destroy.count() - d0, k.records);
    for (size_t j = r0; j < node_release.count(); ++j) {
      // Nodes are released in the order they were made: the j-th call minus r0 is the position
      // within this case, and adding n0 turns it into the running node number.
      EXPECT_EQ(node_release.call(j).arg(0), node_at(uint32_t(j - r0 + n0)));
      EXPECT_EQ(node_release.call(j).arg(1), 0u);
      EXPECT_EQ(destroy.call(j - r0 + d0).arg(0), node_at(uint32_t(j - r0 + n0)) + sn::kMesh);
    }
    EXPECT_EQ(free_block.count() - f0, k.block ? 1u : 0u);
    if (k.block) {
      EXPECT_EQ(free_block.calls().back().arg(1), 10u);
    }
    // The mesh is generated only after its node exists, so the node that fails leaves no mesh
    // behind.
    EXPECT_EQ(generate.count() - g0, k.records);
  }
  // A main texture that does not load goes unnoticed.
  put_u32(kMeshEffectBlock, 0);
  alloc.returns(kBlock);
  // The second load is main1, whose handle belongs in the word after textures_main[0]. That word
  // is 0 afterwards.
  fail_texture = 2;
  fail_node = 99;
  loaded.clear();
  mesh_effect_init(&c);
  EXPECT_EQ(c.r[3], 1u);
  EXPECT_EQ(R32(kBlock + blk::kTexturesMain + 4), 0u);
  EXPECT_EQ(R32(kMeshEffectBlock), kBlock);
}

TEST_F(BeamSetupTest, ReleaseFreesEveryRecordsNodeTheTexturesAndTheBlock) {
  set_up();
  put_u32(record(5) + rec::kResource, 0);  // a record without a node is passed over
  // Neither the word after the tables nor a 33rd record's node word past the block is released.
  put_u32(kBlockLastWord, 55);
  // A loop running one record too far would pick up this node, and it would show in the released
  // list as an entry no real record has.
  put_u32(record(blk::kRecordCount) + rec::kResource, node_at(40));
  mesh_effect_release(&c);
  std::vector<uint32_t> released, want;
  for (const FakeCall& k : node_release.calls()) {
    released.push_back(k.arg(0));
    EXPECT_EQ(k.arg(1), 0u);
  }
  for (uint32_t i = 0; i < blk::kRecordCount; ++i)
    if (i != 5) want.push_back(node_at(i));
  EXPECT_EQ(released, want) << "up to the last of the 32 records";
  // Record 5 had no node, so there is one mesh destruction fewer than there are records.
  ASSERT_EQ(destroy.count(), blk::kRecordCount - 1);
  EXPECT_EQ(destroy.calls().back().arg(0), node_at(blk::kRecordCount - 1) + sn::kMesh);
  for (uint32_t i = 0; i < blk::kRecordCount; ++i) EXPECT_EQ(R32(record(i) + rec::kResource), 0u);
  std::vector<uint32_t> textures;
  for (const FakeCall& k : tex_release.calls()) textures.push_back(k.arg(0));
  EXPECT_EQ(textures, (std::vector<uint32_t>{11, 12, 13, 14, 15, 16, 17, 18, 19}));
  ASSERT_EQ(free_block.count(), 1u);
  EXPECT_EQ(free_block.call(0).arg(0), kBlock);
  EXPECT_EQ(free_block.call(0).arg(1), 10u);
  EXPECT_EQ(R32(kMeshEffectBlock), 0u);
}

TEST_F(BeamSetupTest, ReleaseAndResetWithoutBlockDoNothing) {
  mesh_effect_release(&c);
  EXPECT_EQ(free_block.count() + tex_release.count(), 0u);
  // A value other than the expected answer is put in the result register first, so that the 0 has
  // to come from the reset itself.
  c.r[3] = 7;
  mesh_effect_reset(&c);
  EXPECT_EQ(c.r[3], 0u);
  mesh_effect_update(&c, 1, 0.0f);
  EXPECT_EQ(c.r[3], 0u);
  mesh_effect_spawn(&c, 1, kStart, kEnd, 8, 0);
  EXPECT_EQ(c.r[3], 0u);
  mesh_effect_spawn_segmented(&c, 2, kStart, kEnd, 8, 0);
  EXPECT_EQ(c.r[3], 0u);
}

// Reset detaches the node of each record with a life and sets that life to 0. Kind, node, mesh and
// textures stay in place, so the records can be used again without another init. The detach calls
// come in ascending record order.
TEST_F(BeamEffectTest, ResetFreesLiveBeamsAndKeepsTheRest) {
  set_up();
  put_u32(kBlock + blk::kTexturesMain + 4, kHandleWithHighHalf);  // no 33rd record
  live(3, 1, 5, 8, 0);
  live(7, 2, 1, 8, 0);
  mesh_effect_reset(&c);
  EXPECT_EQ(c.r[3], 1u);
  ASSERT_EQ(detach.count(), 2u);
  EXPECT_EQ(detach.call(0).arg(0), node_at(3));
  EXPECT_EQ(detach.call(1).arg(0), node_at(7));
  EXPECT_EQ(R16(record(3) + rec::kLife), 0u);
  EXPECT_EQ(R16(record(7) + rec::kLife), 0u);
  EXPECT_EQ(R32(record(7) + rec::kKind), 2u);
  EXPECT_EQ(R32(kBlock + blk::kTexturesA), 11u);
  EXPECT_EQ(R32(kBlock + blk::kTexturesMain + 4), kHandleWithHighHalf);
  // Free again at once.
  put_floats(kStart, {0, 0, 0});
  put_floats(kEnd, {0, 0, 2});
  mesh_effect_spawn(&c, 1, kStart, kEnd, 8, 0);
  EXPECT_EQ(c.r[3], 1u);
  EXPECT_EQ(R16(record(0) + rec::kLife), 8u);
  // The last of the 32 records is reset too.
  live(blk::kRecordCount - 1, 1, 5, 8, 0);
  mesh_effect_reset(&c);
  EXPECT_EQ(detach.calls().back().arg(0), node_at(blk::kRecordCount - 1));
  EXPECT_EQ(R16(record(blk::kRecordCount - 1) + rec::kLife), 0u);
}

// A single beam takes the first free record, here 1 because 0 is live. The direction is end minus
// start, (0, 0, 4); its length of 4 becomes the stretch and its unit vector the aim.
TEST_F(BeamEffectTest, SingleSpawnAimsStretchesAndPlacesTheBeam) {
  set_up();
  put_floats(kStart, {1.0f, 2.0f, 3.0f});
  put_floats(kEnd, {1.0f, 2.0f, 7.0f});  // length 4 along z
  live(0, 1, 3, 8, 0);
  // Starts with all low flag bits set. The exact value expected later shows that the spawn
  // replaces the mesh flags instead of adding to them.
  put_u32(mesh_at(1) + mo::kFlags, 0xFFFFu);
  mesh_effect_spawn(&c, 3, kStart, kEnd, 0x10010, rec::kFlagWiden | 0x100);
  EXPECT_EQ(c.r[3], 1u);
  const uint32_t r = record(1);
  EXPECT_EQ(R32(r + rec::kKind), 3u);
  // The life is stored in 16 bits, so 0x10010 keeps only its low half, 0x0010 or 16.
  EXPECT_EQ(R16(r + rec::kLife), 16u);
  EXPECT_EQ(R16(r + rec::kLifeInitial), 16u);
  EXPECT_EQ(R32(r + rec::kFlags), 0x140u);
  EXPECT_EQ(RS32(r + rec::kFirst), -1);
  EXPECT_EQ(R8(r + rec::kSegments), 1u);
  EXPECT_EQ(get_bytes(r + rec::kStart, 12), get_bytes(kStart, 12));
  EXPECT_EQ(get_bytes(r + rec::kEnd, 12), get_bytes(kEnd, 12));
  EXPECT_EQ(R32(mesh_at(1) + mo::kFlags), 275u);
  ASSERT_EQ(rgba.count(), 1u);
  EXPECT_EQ(rgba.call(0).arg(1), 0xBFBFBFBFu);
  ASSERT_EQ(texture.count(), 1u);
  EXPECT_EQ(texture.call(0).arg(0), mesh_at(1));
  EXPECT_EQ(texture.call(0).arg(1), 18u);  // textures_main[1]
  ASSERT_EQ(turn.count(), 1u);
  EXPECT_EQ(turn.call(0).arg(0), node_at(1) + sn::kMatrix);
  EXPECT_EQ(turn.call(0).arg(1), 0u);
  EXPECT_EQ(turn.call(0).arg(2), math::kImgCameraAimUp);
  EXPECT_EQ(turn.call(0).arg(4), 1u);
  // This argument is an address, and the vector is read from there after the spawn has returned.
  // The z component is 4 / 4 = 1.
  const uint32_t dir = turn.call(0).arg(3);
  EXPECT_EQ(RF32(dir + 8), 1.0f);  // the unit direction
  // Rows 0 and 1 widened by 0.5, row 2 stretched by 4, the start as translation.
  const Mtx expect = {1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f,
                      4.0f, 4.0f, 8.0f, 4.0f, 1.0f, 2.0f, 3.0f, 2.0f};
  // Traced from the faked aim: row 0 goes from 2, 1, 1, 1 to 1, 0.5, 0.5, 0.5 by the widening
  // factor, and row 2 from 1, 1, 2, 1 to 4, 4, 8, 4 by the length. The last element keeps its 2,
  // since only three translation elements are written.
  EXPECT_EQ(get_mtx(node_at(1) + sn::kMatrix), expect);
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), kTableA);
  EXPECT_EQ(attach.call(0).arg(1), node_at(1));
}

TEST_F(BeamEffectTest, SingleSpawnKindsTablesAndRefusals) {
  set_up();
  put_floats(kEnd, {0, 3.0f, 0});
  mesh_effect_spawn(&c, 1, kStart, kEnd, 8, rec::kFlagSecondTable);
  EXPECT_EQ(c.r[3], 1u);
  EXPECT_EQ(rgba.call(0).arg(1), 0xFFFFFFFFu);
  EXPECT_EQ(texture.call(0).arg(1), 17u);  // textures_main[0]
  EXPECT_EQ(R32(mesh_at(0) + mo::kFlags), 0x213u);
  EXPECT_EQ(attach.call(0).arg(0), kTableB);
  // Without the widening flag rows 0 and 1 stay as aimed.
  EXPECT_EQ(RF32(node_at(0) + sn::kMatrix), 2.0f);
  // Byte 32 is the first element of row 2: the aimed 1 times the length 3.
  EXPECT_EQ(RF32(node_at(0) + sn::kMatrix + 32), 3.0f);
  // The single spawn refuses these kinds and leaves record 1 free. Kind 0 is refused silently,
  // while the others print a message, so the print count grows by one only when the kind is not 0.
  for (int32_t kind : {0, 2, 4, 5}) {
    SCOPED_TRACE(kind);
    const size_t prints = print.count();
    mesh_effect_spawn(&c, kind, kStart, kEnd, 8, 0);
    EXPECT_EQ(c.r[3], 0u);
    EXPECT_EQ(R16(record(1) + rec::kLife), 0u);
    EXPECT_EQ(print.count(), prints + (kind != 0));
    if (kind) {
      EXPECT_EQ(print.calls().back().arg(0), kBeamBadKind);
    }
  }
  // All 32 taken: none free, whatever lies past the last record.
  for (uint32_t i = 0; i < blk::kRecordCount; ++i) live(i, 1, 1, 1, 0);
  put_u32(kBlock + blk::kTexturesMain + 4, kHandleWithHighHalf);
  mesh_effect_spawn(&c, 1, kStart, kEnd, 8, 0);
  EXPECT_EQ(c.r[3], 0u);
  mesh_effect_spawn_segmented(&c, 2, kStart, kEnd, 8, 0);
  EXPECT_EQ(c.r[3], 0u);
  EXPECT_EQ(attach.count(), 1u);
}

// Splits one beam over several records that need not be adjacent. With 0, 2, 4 and 5 taken, the
// pieces land on 1, 3, 6 and 7, and each later piece points back to record 1.
TEST_F(BeamEffectTest, SegmentedSpawnLaysPiecesOnTheFreeRecords) {
  set_up();
  put_floats(kStart, {0.0f, 0.0f, 1.0f});
  put_floats(kEnd, {0.0f, 0.0f, 4.0f});  // length 3: 3 x 10 / 10 = 3, so 4 pieces wanted
  live(0, 1, 4, 8, 0);
  live(2, 1, 4, 8, 0);
  live(4, 1, 4, 8, 0);
  live(5, 1, 4, 8, 0);
  rolls = {4, 1, 2, 3};  // the first piece's roll draw (4: v = 16), then texture picks
  mesh_effect_spawn_segmented(&c, 4, kStart, kEnd, 20, rec::kFlagWiden | rec::kFlagSecondTable);
  EXPECT_EQ(c.r[3], 1u);
  const uint32_t pieces[4] = {1, 3, 6, 7};
  for (uint32_t j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    const uint32_t r = record(pieces[j]);
    EXPECT_EQ(R32(r + rec::kKind), 4u);
    EXPECT_EQ(R16(r + rec::kLife), 20u);
    EXPECT_EQ(R16(r + rec::kLifeInitial), 20u);
    EXPECT_EQ(R8(r + rec::kSegments), 4u);
    EXPECT_EQ(RS32(r + rec::kFirst), j == 0 ? -1 : 1);
    // Each piece is 3 / 4 = 0.75 long, so the starts are 1, 1.75, 2.5 and 3.25. The stored end is
    // that of the whole beam, not of the piece.
    EXPECT_EQ(RF32(r + rec::kStart + 8), 1.0f + 0.75f * float(j));
    EXPECT_EQ(RF32(r + rec::kEnd + 8), 4.0f);
    EXPECT_EQ(R32(mesh_at(pieces[j]) + mo::kFlags), 275u);
    EXPECT_EQ(texture.call(j).arg(0), mesh_at(pieces[j]));
    EXPECT_EQ(texture.call(j).arg(1), 19u);  // textures_main[2]
    EXPECT_EQ(rgba.call(j).arg(1), 0xFFFFFFFFu);
    EXPECT_EQ(attach.call(j).arg(0), kTableA);  // the flag plays no part here
    EXPECT_EQ(attach.call(j).arg(1), node_at(pieces[j]));
  }
  // The first piece: aimed, rolled by (16 x 0.125) x 3, stretched by 0.75, widened, at the
  // start; the others copy its matrix with their own start.
  ASSERT_EQ(turn.count(), 1u);
  ASSERT_EQ(rotz.count(), 1u);
  EXPECT_EQ(rotz.call(0).farg(0), 6.0);
  ASSERT_EQ(multiply.count(), 1u);
  // The node's matrix is both argument 0 and argument 2, with the rotation between them, so the
  // roll is applied in place.
  EXPECT_EQ(multiply.call(0).arg(0), node_at(1) + sn::kMatrix);
  EXPECT_EQ(multiply.call(0).arg(1), rotz.call(0).arg(0));
  EXPECT_EQ(multiply.call(0).arg(2), node_at(1) + sn::kMatrix);
  const Mtx first = get_mtx(node_at(1) + sn::kMatrix);
  const Mtx expect = {1.0f,  0.5f,  0.5f, 0.5f,  0.5f, 1.0f, 0.5f, 0.5f,
                      0.75f, 0.75f, 1.5f, 0.75f, 0.0f, 0.0f, 1.0f, 2.0f};
  EXPECT_EQ(first, expect);
  for (uint32_t j = 1; j < 4; ++j) {
    Mtx m = first;
    // Only the translation differs between pieces; the aim, roll and scale are worked out once,
    // for the first piece.
    m[12] = 0.0f, m[13] = 0.0f, m[14] = 1.0f + 0.75f * float(j);
    EXPECT_EQ(get_mtx(node_at(pieces[j]) + sn::kMatrix), m) << j;
  }
  EXPECT_EQ(rand_fake.count(), 1u);  // kind 4 draws no texture
}

// The count is the whole part of length x density / depth, plus one, then limited to 5 and to the
// number of free records. Length 2.99 gives 2 + 1 = 3, length 50 would want 51 and gets 5, and
// length 4 with two free records gets 2. With no free record nothing is placed and the answer is
// 0.
TEST_F(BeamEffectTest, SegmentedSpawnPieceCounts) {
  struct Case {
    float length;
    uint32_t free_records, pieces;
    float density = 10.0f, far = 11.0f;  // the depth is far - 1
  } cases[] = {{0.5f, 32, 1},
               {1.0f, 32, 2},
               {2.99f, 32, 3},
               {50.0f, 32, 5},
               {4.0f, 2, 2},
               {4.0f, 1, 1},
               {4.0f, 0, 0},
               // 2.3 x 3 = 6.8999996 over 2.3 rounds up to 3 in single (2.9999999 in double)
               {2.3f, 32, 4, 3.0f, 3.3f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.length << " " << k.free_records);
    put_f32(kImgBeamDensity, k.density);
    put_f32(math::kMainCamera + math::camera_record::kFar, k.far);
    set_up();
    // The lowest records are the taken ones, so the first piece always lands on record 32 -
    // free_records.
    for (uint32_t i = 0; i < blk::kRecordCount; ++i)
      live(i, 1, i < 32 - k.free_records ? 1 : 0, 1, 0);
    put_floats(kStart, {0, 0, 0});
    put_floats(kEnd, {k.length, 0, 0});
    rolls = {0, 0, 0, 0, 0, 0};
    mesh_effect_spawn_segmented(&c, 2, kStart, kEnd, 8, 0);
    EXPECT_EQ(c.r[3], k.pieces ? 1u : 0u);
    uint32_t placed = 0;
    // Filler records have kind 1, so kind 2 identifies exactly those this spawn wrote.
    for (uint32_t i = 0; i < blk::kRecordCount; ++i)
      if (R32(record(i) + rec::kKind) == 2) {
        ++placed;
        EXPECT_EQ(R8(record(i) + rec::kSegments), k.pieces);
      }
    EXPECT_EQ(placed, k.pieces);
    if (k.pieces) {
      const uint32_t r = record(32 - k.free_records);
      // Each piece is the length shared by the pieces actually placed.
      EXPECT_EQ(RF32(node_at(32 - k.free_records) + sn::kMatrix + 40),
                2.0f * (k.length / float(k.pieces)));
      EXPECT_EQ(RS32(r + rec::kFirst), -1);
    }
    for (uint32_t i = 0; i < blk::kRecordCount; ++i) put_u32(record(i) + rec::kKind, 0);
  }
}

// The kind is checked before any record is claimed. Unlike the single spawn, this one also reports
// kind 0, hence four messages for four kinds.
TEST_F(BeamEffectTest, SegmentedSpawnRefusesOtherKindsBeforePlacingAnything) {
  set_up();
  put_floats(kEnd, {3.0f, 0, 0});
  for (int32_t kind : {0, 1, 3, 6}) {
    mesh_effect_spawn_segmented(&c, kind, kStart, kEnd, 8, 0);
    EXPECT_EQ(c.r[3], 0u);
  }
  EXPECT_EQ(print.count(), 4u);
  EXPECT_EQ(print.call(0).arg(0), kBeamBadSegmentKind);
  for (uint32_t i = 0; i < blk::kRecordCount; ++i) EXPECT_EQ(R16(record(i) + rec::kLife), 0u);
  EXPECT_EQ(attach.count() + texture.count() + rgba.count(), 0u);
}

// For kind 5 the order of draws matters: the first piece's texture, then its roll, then the
// texture of the next piece. 7 % 3 = 1 and 5 % 3 = 2 select from textures_b.
TEST_F(BeamEffectTest, SegmentedKindsDrawOneOfThreeTextures) {
  set_up();
  put_floats(kEnd, {1.5f, 0, 0});  // two pieces
  rolls = {7, 0, 5};               // piece 0: pick 7 % 3, roll draw 0; piece 1: pick 5 % 3
  mesh_effect_spawn_segmented(&c, 5, kStart, kEnd, 8, 0);
  ASSERT_EQ(texture.count(), 2u);
  EXPECT_EQ(texture.call(0).arg(1), 15u);  // textures_b[1]
  EXPECT_EQ(texture.call(1).arg(1), 16u);  // textures_b[2]
  EXPECT_EQ(rotz.call(0).farg(0), 0.0);
  // The roll is (draw x step) x scale, each product in single. A signed bias 3 below the
  // conversion's reads the draw 0 as 3: (3 x 0.1) x 1.3 = 0x3EC7AE15, where 3 x (0.1 x 1.3) and
  // the product in double give 0x3EC7AE14.
  put_f64(kImgBeamBiasSigned, 4503601774854141.0);
  put_f32(kImgBeamRollStep, 0.1f);
  put_f32(kImgBeamRollScale, 1.3f);
  // Frees the records of the first spawn, so the second one starts at record 0 again.
  for (uint32_t i = 0; i < blk::kRecordCount; ++i) put_u16(record(i) + rec::kLife, 0);
  // The second piece's texture draw finds the queue empty and gets 0.
  rolls = {0, 0};
  mesh_effect_spawn_segmented(&c, 5, kStart, kEnd, 8, 0);
  ASSERT_EQ(rotz.count(), 2u);
  EXPECT_EQ(float(rotz.call(1).farg(0)), std::bit_cast<float>(0x3EC7AE15u));
}

// The life is lowered before anything is judged by it. From 12 it passes 11 to 7 without a
// brightness call and fades from 6, exactly half of the initial life, down to 0, which makes seven
// calls.
TEST_F(BeamEffectTest, UpdateCountsDownFadesAndDetaches) {
  set_up();
  Fake bright{mesh::mesh_set_brightness};
  put_f32(kImgBeamBrightness, 240.0f);
  put_u32(kBlock + blk::kTexturesMain + 4, kHandleWithHighHalf);  // no 33rd record
  live(0, 1, 12, 12, rec::kFlagFade);
  live(blk::kRecordCount - 1, 3, 1, 4, 0);  // the last record, ends in this update
  std::vector<uint32_t> levels;
  for (int u = 0; u < 12; ++u) {
    mesh_effect_update(&c, 0, 0.0f);
    EXPECT_EQ(c.r[3], 1u);
  }
  for (const FakeCall& k : bright.calls()) {
    // The last record lacks the fade flag, so it reaches the end of its life without a brightness
    // call.
    EXPECT_EQ(k.arg(0), mesh_at(0));
    EXPECT_EQ(k.arg(2), 1u);
    levels.push_back(k.arg(1));
  }
  // Lives 6 down to 0 of 12: 240 x single(life / 12), truncated; at life 5 the product
  // 0.41666666 x 240 rounds to 100 in single (99.999998 in double).
  EXPECT_EQ(levels, (std::vector<uint32_t>{120, 100, 80, 60, 40, 20, 0}));
  ASSERT_EQ(detach.count(), 2u);
  // The last record comes first because its life of 1 ends in the first update, whereas record 0
  // lasts until the twelfth.
  EXPECT_EQ(detach.call(0).arg(0), node_at(blk::kRecordCount - 1));
  EXPECT_EQ(detach.call(1).arg(0), node_at(0));
  EXPECT_EQ(R16(record(0) + rec::kLife), 0u);
  EXPECT_EQ(R32(kBlock + blk::kTexturesMain + 4), kHandleWithHighHalf);
}

TEST_F(BeamEffectTest, UpdateShrinksRollsAndFlickers) {
  set_up();
  const Mtx m0 = filled(1.0f);
  put_mtx(node_at(0) + sn::kMatrix, m0);
  // Life 5 drops to 4, which is half of 8, so the shrinking applies at once. Record 2 only drops
  // from 9 to 8 and is still in its first half.
  live(0, 2, 5, 8, rec::kFlagShrink | rec::kFlagRollA | rec::kFlagRollB);
  live(1, 5, 9, 8, rec::kFlagRollB);
  live(2, 1, 9, 8, rec::kFlagShrink);  // first half: not shrunk
  put_mtx(node_at(2) + sn::kMatrix, m0);
  // One draw for each flickering record, in record order: 2 % 3 = 2 for record 0 and 4 % 3 = 1 for
  // record 1.
  rolls = {2, 4};
  mesh_effect_update(&c, 0, 0.0f);
  // Kind 2 and 5 pick a texture each frame; kind 1 keeps its own.
  ASSERT_EQ(texture.count(), 2u);
  EXPECT_EQ(texture.call(0).arg(1), 13u);  // textures_a[2]
  EXPECT_EQ(texture.call(1).arg(1), 15u);  // textures_b[1]
  ASSERT_EQ(rotz.count(), 2u);
  EXPECT_EQ(rotz.call(0).farg(0), 0.25);  // 0x02 wins over 0x04
  EXPECT_EQ(rotz.call(1).farg(0), -0.5);
  EXPECT_EQ(multiply.call(0).arg(0), node_at(0) + sn::kMatrix);
  EXPECT_EQ(multiply.call(1).arg(0), node_at(1) + sn::kMatrix);
  Mtx shrunk = m0;
  // The first eight elements are rows 0 and 1, the beam's width. Row 2 with the length and the
  // translation must stay as they were.
  for (int k = 0; k < 8; ++k) shrunk[k] *= 0.75f;
  EXPECT_EQ(get_mtx(node_at(0) + sn::kMatrix), shrunk);
  EXPECT_EQ(get_mtx(node_at(2) + sn::kMatrix), m0);
}

// In each update a later piece copies its first piece's matrix and then puts its own stored start
// in elements 12 to 14. Without that last step all pieces would lie on top of each other. Element
// 15 comes from the first piece, here 25.
TEST_F(BeamEffectTest, UpdatePiecesTakeTheFirstPiecesMatrix) {
  set_up();
  live(4, 2, 6, 6, 0);
  live(9, 2, 6, 6, 0, 4, 2);
  put_mtx(node_at(4) + sn::kMatrix, filled(10.0f));
  put_floats(record(9) + rec::kStart, {7.0f, 8.0f, 9.0f});
  mesh_effect_update(&c, 1, 0.0f);
  Mtx expect = filled(10.0f);
  expect[12] = 7.0f, expect[13] = 8.0f, expect[14] = 9.0f;
  EXPECT_EQ(get_mtx(node_at(9) + sn::kMatrix), expect);
  EXPECT_EQ(rotz.count(), 0u);
}

// Following needs both a follow flag and the right second argument to update: 0 moves nothing and
// 2 does. The piece on record 2 carries the flag too but has a first piece, so it moves only
// through that one.
TEST_F(BeamEffectTest, UpdateLetsFirstPiecesFollowOnlyWhenAsked) {
  set_up();
  // Replaces the follow step itself, so only the decision to call it is tested here.
  Fake follow{mesh_effect_follow_player};
  live(0, 1, 9, 9, rec::kFlagFollow0);
  live(1, 2, 9, 9, rec::kFlagFollow1);
  live(2, 2, 9, 9, rec::kFlagFollow1, 1, 2);  // a piece: never itself
  live(3, 1, 9, 9, 0);
  mesh_effect_update(&c, 0, 0.0f);
  EXPECT_EQ(follow.count(), 0u);
  mesh_effect_update(&c, 2, 0.0f);
  ASSERT_EQ(follow.count(), 2u);
  EXPECT_EQ(follow.call(0).arg(0), 0u);
  EXPECT_EQ(follow.call(1).arg(0), 1u);
  EXPECT_EQ(follow.count(), 2u);
}

// The trail is shed in the update that lowers the life to exactly 2. Record 0 goes from 4 over 3
// to 2 and sheds in the second update; record 1 goes straight from 2 to 1 and misses that value.
TEST_F(BeamEffectTest, KindFourShedsItsTrailOnceAtLifeTwo) {
  set_up();
  Fake spawn{particle_spawn};
  live(0, 4, 4, 4, 0);
  live(1, 4, 2, 2, 0);        // becomes 1 first: never sheds
  live(2, 4, 3, 3, 0, 0, 2);  // a piece: never sheds
  put_floats(record(0) + rec::kStart, {1.0f, 0.0f, 0.0f});
  // Only the whole part of the length counts, so 3.5 gives particles at x = 1, 2 and 3.
  put_floats(record(0) + rec::kEnd, {4.5f, 0.0f, 0.0f});  // length 3.5: three particles
  for (int u = 0; u < 4; ++u) mesh_effect_update(&c, 0, 0.0f);
  ASSERT_EQ(spawn.count(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    const FakeCall& s = spawn.call(k);
    EXPECT_EQ(s.arg(0), 31u);
    EXPECT_EQ(s.arg(1), 0u);
    EXPECT_EQ(s.arg(4) | s.arg(5), 0u);
    EXPECT_EQ(s.farg(0), 0.5);
    EXPECT_EQ(RF32(s.arg(3)), 0.5f);
    EXPECT_EQ(RF32(s.arg(3) + 4), 2.0f);
    EXPECT_EQ(RF32(s.arg(3) + 8), 0.5f);
  }
  // The particles start at the start and step one unit along the beam (read after the fact:
  // the point is advanced in place, so the last call's point holds start + 3).
  EXPECT_EQ(RF32(spawn.call(2).arg(2)), 4.0f);
}

// Following replaces the beam's start with the player's point, aims and stretches again towards
// the stored end, and spaces the pieces anew. With both follow flags set, player 0 is used.
TEST_F(BeamEffectTest, FollowMovesTheBeamToItsPlayerAndLaysThePieces) {
  set_up();
  put_floats(player_point(0), {0.0f, 1.0f, 0.0f});
  put_floats(player_point(1), {0.0f, 5.0f, 0.0f});
  live(2, 2, 5, 5, rec::kFlagFollow0 | rec::kFlagFollow1, -1, 3);
  live(4, 2, 5, 5, 0, 2, 3);
  // Its first piece is 3, not 2, so its start must still be 0 afterwards.
  live(6, 2, 5, 5, 0, 3, 3);  // another beam's piece
  live(8, 2, 5, 5, 0, 2, 3);
  live(10, 2, 5, 5, 0, 2, 3);  // a piece too many: the three are laid by then
  put_floats(record(2) + rec::kEnd, {0.0f, 1.0f, 6.0f});  // 6 along z from player 0
  mesh_effect_follow_player(&c, 2);
  ASSERT_EQ(turn.count(), 1u);
  EXPECT_EQ(turn.call(0).arg(0), node_at(2) + sn::kMatrix);
  ASSERT_EQ(rotz.count(), 1u);  // kind 2 rolls as it follows
  EXPECT_EQ(rotz.call(0).farg(0), 1.5);
  // The length 6 over three segments is 2 per piece, times the aimed diagonal of 2.
  EXPECT_EQ(RF32(node_at(2) + sn::kMatrix + 40), 4.0f);  // stretched by 6 / 3
  EXPECT_EQ(RF32(node_at(2) + sn::kMatrix + 52), 1.0f);
  EXPECT_EQ(RF32(node_at(2) + sn::kMatrix + 56), 0.0f);
  // Piece starts are whole multiples of the piece length from the player: z = 2 for record 4 and z
  // = 4 for record 8, both at the player's height of 1.
  EXPECT_EQ(RF32(record(4) + rec::kStart + 8), 2.0f);
  EXPECT_EQ(RF32(record(4) + rec::kStart + 4), 1.0f);
  EXPECT_EQ(RF32(record(8) + rec::kStart + 8), 4.0f);
  EXPECT_EQ(RF32(record(6) + rec::kStart + 8), 0.0f);
  EXPECT_EQ(RF32(record(10) + rec::kStart + 8), 0.0f);
  EXPECT_EQ(print.count(), 0u);
  // Player 1 alone; a piece gone missing is only reported, whatever the block's last word,
  // where a 33rd record's first-piece field would lie, holds.
  put_u32(record(2) + rec::kFlags, rec::kFlagFollow1);
  put_u32(record(8) + rec::kFirst, uint32_t(-1));
  put_u32(record(10) + rec::kFirst, uint32_t(-1));
  // Record 4 is now the only later piece left of the two expected. Were a 33rd record read, this
  // value would pass for the missing one and the message would not appear.
  put_u32(kBlockLastWord, 2);
  mesh_effect_follow_player(&c, 2);
  EXPECT_EQ(RF32(node_at(2) + sn::kMatrix + 52), 5.0f);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kBeamPiecesMissing);
}
}  // namespace
