/*
 * Tests the object group manager from creation to release. Building loads a resource set, makes
 * one object per scene node and gives it the routines of the first kind whose name begins the
 * node's mesh name; update, service, reset and release then work through those objects. The
 * fixture lays out the set, nodes, meshes and kind table in guest memory and fakes the helpers
 * that the manager calls. Shape addresses handed out by the fakes are derived from their
 * arguments, so a test can tell which node or mesh a shape belongs to. Kinds, nodes and a manager
 * have to be in place before a build.
 */
#include "game/behaviours/object_groups.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "game/behaviours/group_boss_step.h"
#include "game/definitions/deffile.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/flow/resource_sets_entry.h"
#include "game/flow/stage_tracks.h"
#include "game/flow/view_setup.h"
#include "game/math/node_tree.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "game/play/session_timeline.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/stage_table.h"
#include "game/system/debug_print.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "sdk/os/os.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace behaviours;
namespace gm = object_group_manager;
namespace go = group_object;
namespace kr = object_kind_record;
namespace sn = sys::scene_node;
namespace ms = mesh::mesh_object;

constexpr uint32_t kSet = 0x80600000u;         // resource set record
constexpr uint32_t kNodes = 0x80601000u;       // its node array
constexpr uint32_t kMeshes = 0x80610000u;      // mesh i at kMeshes + 0x100 i
constexpr uint32_t kDefinition = 0x80620000u;  // session definition
constexpr uint32_t kSetName = 0x80620200u;
constexpr uint32_t kState = 0x80620400u;  // session_state
constexpr uint32_t kInitA = 0x80630000u, kHitA = 0x80630100u, kStepA = 0x80630200u;
constexpr uint32_t kReleaseA = 0x80630300u, kHitB = 0x80630400u, kStepB = 0x80630500u;
constexpr uint32_t kContext = 0x80640000u;
constexpr int32_t kTexA = 41, kTexB = 42;

uint32_t node(uint32_t i) { return kNodes + sn::kSize * i; }
uint32_t mesh_of(uint32_t i) { return kMeshes + 0x100 * i; }

// The game's prefix rule: a letter of the pattern matches either case, anything else any byte.
int32_t prefix_nocase(uint32_t text, uint32_t pat) {
  // A null pattern fits only a null text, and a null text fits no other pattern.
  if (pat == 0) return text == 0;
  if (text == 0) return 0;
  for (uint32_t k = 0;; ++k) {
    const uint8_t p = R8(pat + k), t = R8(text + k);
    // The end of the pattern is tested before the end of the text, so a text equal to the pattern
    // counts as a match.
    if (p == 0) return 1;
    if (t == 0) return 0;
    if (p == t) continue;
    // A letter accepts only its other case, 32 away in ASCII. A differing byte that is not a
    // letter falls through as a match, so the underscore of PRT_ fits any character.
    if (std::isalpha(p) && p < 0x80) {
      if (t != (std::isupper(p) ? p + 32 : p - 32)) return 0;
    }
  }
}
int32_t before_digits(uint32_t a, uint32_t b) {
  if (a == 0) return 1;
  for (uint32_t k = 0;; ++k) {
    const uint8_t x = R8(a + k), y = R8(b + k);
    // Either name running into a digit or its end stops the comparison as equal: lampA2 and LAMPA9
    // agree up to the digit, and lamp would agree with lampB.
    if (x == 0 || (x >= '0' && x <= '9') || y == 0 || (y >= '0' && y <= '9')) return 1;
    if (x != y && !(std::isalpha(x) && std::isalpha(y) && (x ^ y) == 32)) return 0;
  }
}

struct Kind {
  std::string name;
  uint32_t init, hit, step, release;
  uint8_t kind_byte;
  int32_t category;
};

class ObjectGroupsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The bus clock feeds the tick count that the pacing test works out for the sleeps.
    W32(boot::kBusClockWord, 243000000u);
    W32(play::kSessionState, kState);
    put_f32(kState + play::session_state::kPathPosition, 12.5f);
    put_str(kGroupPrefix, "GR");
    put_str(kKindTableEnd, "END");
    put_str(kPartnerPrefix, "PRT_");
    put_str(kSetName, "stage_set");
    put_u32(kDefinition + 392, 0x80620300u);  // the record whose first word is the name
    put_u32(0x80620300u, kSetName);
  }

  void kinds(const std::vector<Kind>& ks) {
    for (size_t k = 0; k < ks.size(); ++k) {
      const uint32_t r = kObjectKindTable + kr::kSize * uint32_t(k);
      put_str(r + kr::kName, ks[k].name);
      // The four routine words lie side by side, in the order init, hit, step, release.
      put_words(r + kr::kInitRoutine, {ks[k].init, ks[k].hit, ks[k].step, ks[k].release});
      put_u8(r + kr::kKindByte, ks[k].kind_byte);
      put_u32(r + kr::kCategory, uint32_t(ks[k].category));
    }
    // The closing record ends the search, so rows left behind by an earlier, longer table are not
    // reached. An empty list leaves just this record, and then no node finds a kind.
    put_str(kObjectKindTable + kr::kSize * uint32_t(ks.size()) + kr::kName, "END");
  }
  void nodes(const std::vector<std::string>& names) {
    put_u32(kSet + gm::kHeaderCount, uint32_t(names.size()));
    put_u32(kSet + sys::resource_set::kElements, kNodes);
    for (uint32_t i = 0; i < names.size(); ++i) {
      // The build strips group prefixes from the names in place and fills in shapes, so the nodes
      // have to be written again before another build.
      put_u32(node(i) + sn::kFlags, 0);
      put_u32(node(i) + sn::kMesh, mesh_of(i));
      put_u32(node(i) + sn::kBlock, 0);
      put_u32(node(i) + sn::kInstanceTable, 0);
      put_str(mesh_of(i) + ms::kName, names[i]);
      put_u32(mesh_of(i) + ms::kShape, 0);
    }
  }
  // A manager as init leaves it.
  uint32_t make_manager() {
    const uint32_t m = heap.allocate(gm::kSize, 4);
    for (uint32_t k = 0; k < gm::kSize; ++k) put_u8(m + k, 0);
    put_u32(m + gm::kBossIndex, uint32_t(-1));
    put_u32(m + gm::kTextureA, uint32_t(kTexA));
    put_u32(m + gm::kTextureB, uint32_t(kTexB));
    W32(kObjectGroupManager, m);
    return m;
  }
  // Follows three pointers: the manager, its object array and the array's entry i. It is valid
  // only between a build and the reset or release that drops the array.
  uint32_t object(uint32_t i) { return R32(R32(R32(kObjectGroupManager) + gm::kObjects) + 4 * i); }

  GuestHeap heap;
  // The host versions read the guest's argument registers, r3 and r4, and leave the answer in r3.
  Fake prefix{pools::str_prefix_nocase,
              [](Ctx* c) { c->r[3] = uint32_t(prefix_nocase(c->r[3], c->r[4])); }};
  Fake digits{pools::names_equal_before_digits,
              [](Ctx* c) { c->r[3] = uint32_t(before_digits(c->r[3], c->r[4])); }};
  Fake load{flow::resource_set_load_named, [](Ctx* c) {
              W32(c->r[4], kSet);
              c->r[3] = 1;
            }};
  Fake unload{flow::resource_set_unload_entry};
  Fake sleep{os::OSSleepTicks};
  Fake wait{pools::loading_wait_timed};
  Fake texture{mesh::mesh_set_texture};
  Fake transform{math::node_tree_transform};
  // The sum wraps at 32 bits: mesh 0 at 0x80610000 gives 0x00D10000. It serves as a label that
  // differs from mesh to mesh.
  Fake shape_build{mesh::object_shape_build, [](Ctx* c) { c->r[3] = 0x80700000u + c->r[3]; }};
  // The low half of the node's address is kept, so node 0 at 0x80601000 gets the shape 0x80711000.
  Fake to_world{math::shape_transform_to_world,
                [](Ctx* c) { c->r[3] = 0x80710000u + (c->r[3] & 0xFFFF); }};
  Fake print{sys::debug_print};
  Fake init_a{kInitA};
  Fake release_a{kReleaseA};
  Fake detach{sys::instance_detach};
};

// ---- init ----

TEST_F(ObjectGroupsTest, InitCreatesTheManagerOnce) {
  Fake tex(draw2d::texture_load,
           [](Ctx* c) { c->r[3] = uint32_t(c->r[3] == kGroupTextureA ? kTexA : kTexB); });
  // The faked build returns 0, so the result of 0 in the last row shows that init hands back the
  // build's answer; without a definition init answers 1 by itself.
  Fake build(object_group_build, [](Ctx* c) { c->r[3] = 0; });
  struct Case {
    const char* what;
    bool exists, fail;
    uint32_t definition;
    int32_t result;
    bool manager_after;
  };
  // An existing manager counts as success and stays as it is, whereas a failed allocation answers
  // 0 and leaves the pointer empty.
  for (const Case& k :
       std::vector<Case>{{"already there", true, false, 0, 1, true},
                         {"no memory", false, true, 0, 0, false},
                         {"no definition", false, false, 0, 1, true},
                         {"with a definition", false, false, kDefinition, 0, true}}) {
    SCOPED_TRACE(k.what);
    W32(kObjectGroupManager, k.exists ? 0x80650000u : 0u);
    heap.fail = k.fail;
    const size_t builds = build.count(), loads = tex.count();
    EXPECT_EQ(object_group_init(&c, k.definition), k.result);
    heap.fail = false;
    const uint32_t m = R32(kObjectGroupManager);
    EXPECT_EQ(m != 0, k.manager_after);
    EXPECT_EQ(build.count() - builds, k.definition != 0 ? 1u : 0u);
    if (k.exists || !k.manager_after) {
      EXPECT_EQ(tex.count(), loads);
      if (k.exists) {
        EXPECT_EQ(m, 0x80650000u);
      }
      continue;
    }
    EXPECT_EQ(heap.size_of(m), gm::kSize);
    EXPECT_EQ(heap.category_of(m), 4u);
    EXPECT_EQ(RS32(m + gm::kBossIndex), -1);
    EXPECT_EQ(RS32(m + gm::kTextureA), kTexA);
    EXPECT_EQ(RS32(m + gm::kTextureB), kTexB);
    for (uint32_t off : {0u, 4u, 8u, 12u, 28u, 60u, 61u, 64u, 68u}) EXPECT_EQ(R8(m + off), 0u);
    ASSERT_EQ(tex.count() - loads, 2u);
    EXPECT_EQ(tex.call(loads).arg(1), 0u);
    EXPECT_EQ(tex.call(loads).arg(3), 1u);
    if (k.definition != 0) {
      EXPECT_EQ(build.calls().back().arg(0), kDefinition);
    }
  }
}

// ---- build ----

TEST_F(ObjectGroupsTest, BuildMatchesKindsByNamePrefix) {
  // Order in the table decides: DOORway begins with both door and do and takes the first. dock
  // fits only do. The crate row lies behind END, so the crate node finds nothing, and endless must
  // not be matched with the terminator itself.
  kinds({{"door", kInitA, kHitA, kStepA, kReleaseA, 3, 5},
         {"do", 0, kHitB, kStepB, 0, 7, 5},
         {"END", 0, kHitB, kStepB, 0, 9, 6},  // the terminator: never matched
         {"crate", 0, kHitB, kStepB, 0, 9, 6}});
  nodes({"DOORway", "dock", "endless", "crate", "barrel"});
  const uint32_t m = make_manager();
  ASSERT_EQ(object_group_build(&c, kDefinition, 0, kContext), 1);
  struct Want {
    uint32_t hit, step, release;
    uint8_t kind_byte, hittable;
    int32_t category;
  };
  const std::vector<Want> want = {{kHitA, kStepA, kReleaseA, 3, 1, 5},
                                  {kHitB, kStepB, 0, 7, 1, 5},
                                  {0, group_object_default_step.addr, 0, 0, 0, 0},
                                  {0, group_object_default_step.addr, 0, 0, 0, 0},
                                  {0, group_object_default_step.addr, 0, 0, 0, 0}};
  for (uint32_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const uint32_t o = object(i);
    EXPECT_EQ(heap.size_of(o), go::kSize);
    EXPECT_EQ(R32(o + go::kHitRoutine), want[i].hit);
    // An object without a kind still gets a step, the default one, so update can treat it like the
    // rest.
    EXPECT_EQ(R32(o + go::kStepRoutine), want[i].step);
    EXPECT_EQ(R32(o + go::kReleaseRoutine), want[i].release);
    EXPECT_EQ(R8(o + go::kKindByte), want[i].kind_byte);
    EXPECT_EQ(R8(o + go::kHittable), want[i].hittable);
    EXPECT_EQ(RS32(o + go::kCategory), want[i].category);
    EXPECT_EQ(R32(o + go::kOwnMesh), mesh_of(i));
    EXPECT_EQ(R32(o + go::kPartnerMesh), mesh_of(i));
    EXPECT_EQ(RS32(o + go::kMaskHigh), -1);
    EXPECT_EQ(RS32(o + go::kMaskLow), -1);
    EXPECT_EQ(R8(o + go::kGroup), kNoGroup);  // no name begins with the group prefix
    EXPECT_EQ(R8(o + go::kRefresh), 0u);
    EXPECT_EQ(R32(o), 0u);  // private state cleared
  }
  // Two objects share category 5. The three without a kind carry category 0, but they are not
  // counted there.
  EXPECT_EQ(R8(m + gm::kCategoryCounts + 5), 2u);
  for (uint32_t k = 0; k < 33; ++k)
    if (k != 5) {
      EXPECT_EQ(R8(m + gm::kCategoryCounts + k), 0u) << k;
    }
  ASSERT_EQ(init_a.count(), 1u);
  EXPECT_EQ(init_a.call(0).arg(0), node(0));
  EXPECT_EQ(init_a.call(0).arg(1), object(0));
  EXPECT_EQ(RS32(m + gm::kBossIndex), -1);
  EXPECT_EQ(R32(m + gm::kObjects), R32(R32(kObjectGroupManager) + gm::kObjects));
  EXPECT_EQ(heap.size_of(R32(m + gm::kObjects)), 5u * 4u);
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), kSetName);
  EXPECT_EQ(load.call(0).arg(1), m + gm::kResourceSet);
  EXPECT_EQ(load.call(0).arg(2), 1u);
  EXPECT_EQ(load.call(0).arg(4), kContext);
}

TEST_F(ObjectGroupsTest, BuildReadsGroupNumbersFromThePrefix) {
  struct Case {
    std::string name;
    uint8_t no_prefixes;
    uint8_t group;
    std::string name_after;
  };
  // Only 00, 01 and 02 are groups, and one digit is enough. A good prefix is cut from the mesh
  // name, which leaves GR1 empty; a number out of range keeps the name and gives 255. The last row
  // turns prefixes off: the object gets group 0 and its name is untouched.
  const std::vector<Case> cases = {
      {"GR01crate", 0, 1, "crate"},       {"gr02box", 0, 2, "box"}, {"GR00a", 0, 0, "a"},
      {"GR07crate", 0, 255, "GR07crate"}, {"GR1", 0, 1, ""},        {"crate", 0, 255, "crate"},
      {"GR03crate", 0, 255, "GR03crate"},  // one past the last group
      {"GR01crate", 1, 0, "GR01crate"}};
  kinds({});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    W32(kObjectGroupManager, 0);
    const uint32_t m = make_manager();
    put_u8(kState + play::session_state::kLock, k.no_prefixes);
    nodes({k.name, "GR02other"});
    ASSERT_EQ(object_group_build(&c, kDefinition, 0, 0u), 1);
    EXPECT_EQ(R8(object(0) + go::kGroup), k.group);
    EXPECT_EQ(get_str(mesh_of(0) + ms::kName), k.name_after);
    const uint8_t other = k.no_prefixes != 0 ? 0 : 1;  // the second node is in group 2
    // For gr02box both nodes fall in group 2, so its count is 1 + 1 = 2. With prefixes off the
    // first object carries group 0, but no group counts it.
    for (uint32_t g = 0; g < 3; ++g)
      EXPECT_EQ(
          R8(m + gm::kGroupObjects + g),
          (g == k.group && k.group < 3 && k.no_prefixes == 0 ? 1u : 0u) + (g == 2 ? other : 0u))
          << g;
  }
}

// Categories 0 and 32 are the counters' ends; -1 and 33 would count in the bytes beside them
// (the second texture's handle, group 0's hits), which the build leaves alone.
TEST_F(ObjectGroupsTest, BuildCountsOnlyTheCategoriesOfTheTable) {
  for (const int32_t category : {0, 32, 33, -1}) {
    SCOPED_TRACE(category);
    W32(kObjectGroupManager, 0);
    const uint32_t m = make_manager();
    kinds({{"box", 0, kHitA, kStepA, 0, 1, category}});
    nodes({"box", "box2"});
    // A 5 in the byte behind the counters reveals a stray increment from category 33.
    put_u8(m + gm::kGroupHits, 5);
    ASSERT_EQ(object_group_build(&c, kDefinition, 0, 0u), 1);
    for (int32_t k = 0; k < go::kCategoryCount; ++k)
      EXPECT_EQ(R8(m + gm::kCategoryCounts + uint32_t(k)), k == category ? 2u : 0u) << k;
    EXPECT_EQ(R8(m + gm::kGroupHits), 5u);
    EXPECT_EQ(RS32(m + gm::kTextureB), kTexB);
  }
}

TEST_F(ObjectGroupsTest, BuildGivesPartnersAndTexturesToTheTexturedKind) {
  // The hit routine kTexturedKindHit is what marks lamp as the textured kind.
  kinds({{"lamp", 0, kTexturedKindHit, kStepA, 0, 1, 0}, {"boss", 0, kHitB, 0, 0, 2, 1}});
  // The setting is signed, so -3 behaves like 0 and textures are assigned; 1 turns them off.
  // Partners are found under all three settings.
  for (const int32_t setting : {0, -3, 1}) {
    SCOPED_TRACE(setting);
    W32(kObjectGroupManager, 0);
    const uint32_t m = make_manager();
    put_u32(play::kConditionWord, uint32_t(setting));
    // For lampA2 the search passes the PRT_ names ending in C7 and x1 and stops at PRT_LAMPA9,
    // node 3. lampB finds node 6, the last in the set, so the search has to reach the end.
    nodes({"prt_lampC7", "lampA2", "PRT_lampx1", "PRT_LAMPA9", "lampD", "lampB", "PRT_lampB3"});
    // A node past the set's count that would be lampD's partner.
    put_u32(node(7) + sn::kMesh, mesh_of(7));
    put_str(mesh_of(7) + ms::kName, "PRT_lampD1");
    put_u32(kObjectKindTable + kr::kSize + kr::kStepRoutine, group_boss_step.addr);
    const size_t before = texture.count();
    ASSERT_EQ(object_group_build(&c, kDefinition, 0, 0u), 1);
    // lampA2's partner: the first PRT_ node whose name after the prefix agrees before digits.
    EXPECT_EQ(R32(object(1) + go::kPartnerMesh), mesh_of(3));
    EXPECT_EQ(R32(object(4) + go::kPartnerMesh), mesh_of(4));  // lampD: none in the set
    EXPECT_EQ(R32(object(5) + go::kPartnerMesh), mesh_of(6));  // lampB: the last node
    EXPECT_EQ(R32(object(0) + go::kPartnerMesh), mesh_of(0));  // a prt_ node matches no kind
    std::vector<std::pair<uint32_t, int32_t>> got;
    for (size_t k = before; k < texture.count(); ++k)
      got.push_back({texture.call(k).arg(0), int32_t(texture.call(k).arg(1))});
    if (setting > 0) {
      EXPECT_TRUE(got.empty());
    } else {
      // Texture A goes to the node's own mesh and B to its partner. lampD has no partner, so its
      // mesh gets A alone and not B on top.
      EXPECT_EQ(got, (std::vector<std::pair<uint32_t, int32_t>>{{mesh_of(1), kTexA},
                                                                {mesh_of(3), kTexB},
                                                                {mesh_of(4), kTexA},
                                                                {mesh_of(5), kTexA},
                                                                {mesh_of(6), kTexB}}));
    }
    EXPECT_EQ(RS32(m + gm::kBossIndex), -1);  // no node is named after the boss kind
  }
}

TEST_F(ObjectGroupsTest, BuildRecordsTheBossObjectAndShapes) {
  kinds({{"boss", 0, kHitB, 0, 0, 2, 1}});
  // The boss object is known by its step routine, so the address of the real one is written over
  // the 0 in the row.
  put_u32(kObjectKindTable + kr::kStepRoutine, group_boss_step.addr);
  nodes({"crate", "crate", "BOSS"});
  // Bit 0x4 asks for the node's transform: the build runs it for this node alone and clears the
  // bit, turning 0x15 into 0x11.
  put_u32(node(1) + sn::kFlags, 0x15);
  // A shape already on the node has to be freed before a new one replaces the pointer, or it would
  // leak.
  put_u32(node(2) + sn::kBlock, 0x80660000u);
  const uint32_t m = make_manager();
  ASSERT_EQ(object_group_build(&c, kDefinition, 0, 0u), 1);
  EXPECT_EQ(RS32(m + gm::kBossIndex), 2);
  ASSERT_EQ(transform.count(), 1u);
  EXPECT_EQ(transform.call(0).arg(0), node(1));
  EXPECT_EQ(transform.call(0).arg(1), node(1) + sn::kPosition);
  EXPECT_EQ(transform.call(0).arg(2), node(1) + sn::kAngles);
  EXPECT_EQ(R32(node(1) + sn::kFlags), 0x11u);
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, 0x80660000u);
  EXPECT_EQ(heap.frees[0].category, 4u);
  // Each mesh gets a shape of its own, kept in the mesh record, and each node gets one in world
  // space, kept in its block.
  ASSERT_EQ(shape_build.count(), 3u);
  ASSERT_EQ(to_world.count(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shape_build.call(i).arg(0), mesh_of(i));
    EXPECT_EQ(shape_build.call(i).arg(1), 4u);
    EXPECT_EQ(shape_build.call(i).arg(2), 1u);
    EXPECT_EQ(R32(mesh_of(i) + ms::kShape), 0x80700000u + mesh_of(i));
    EXPECT_EQ(to_world.call(i).arg(0), node(i));
    EXPECT_EQ(to_world.call(i).arg(1) & 0xFF, 1u);
    EXPECT_EQ(R32(node(i) + sn::kBlock), 0x80710000u + (node(i) & 0xFFFF));
  }
  // The freed shape is forgotten before the transform replaces it.
  EXPECT_EQ(R32(node(2) + sn::kBlock), 0x80710000u + (node(2) & 0xFFFF));
}

TEST_F(ObjectGroupsTest, BuildPacesLoading) {
  kinds({});
  // Seven nodes place a wait at the first, a middle and the last object, since the build waits at
  // every third one.
  nodes(std::vector<std::string>(7, "crate"));
  make_manager();
  ASSERT_EQ(object_group_build(&c, kDefinition, 1, kContext), 1);
  EXPECT_EQ(wait.count(), 3u);  // objects 0, 3 and 6
  for (const FakeCall& w : wait.calls()) EXPECT_EQ(w.arg(0), kContext);
  ASSERT_EQ(sleep.count(), 14u);
  // 10 microseconds: (243 MHz / 4 / 125000 x 10) / 8 ticks, a 64-bit value in r3:r4.
  for (const FakeCall& s : sleep.calls()) {
    // With integer division, 243000000 / 4 = 60750000, then / 125000 = 486, x 10 = 4860 and / 8 =
    // 607. That fits in r4, so the high word in r3 is 0.
    EXPECT_EQ(s.arg(0), 0u);
    EXPECT_EQ(s.arg(1), (243000000u / 4 / 125000 * 10) / 8);
  }
  W32(kObjectGroupManager, 0);
  make_manager();
  ASSERT_EQ(object_group_build(&c, kDefinition, 0, kContext), 1);
  // The count stays at 3 because a third argument of 0 builds without waiting.
  EXPECT_EQ(wait.count(), 3u);
}

TEST_F(ObjectGroupsTest, BuildFailuresLeaveNoGroup) {
  kinds({});
  struct Case {
    const char* what;
    bool manager;
    bool set_loads;
    int fail_at;  // allocation that fails: 0 the array, 1.. the objects
    size_t freed_objects;
  };
  // When the third object fails, the array and two objects already exist, so three blocks must be
  // freed. When the array fails, the build has allocated nothing yet.
  for (const Case& k : std::vector<Case>{{"no manager", false, true, -1, 0},
                                         {"set missing", true, false, -1, 0},
                                         {"array", true, true, 0, 0},
                                         {"first object", true, true, 1, 0},
                                         {"third object", true, true, 3, 2}}) {
    SCOPED_TRACE(k.what);
    nodes({"a", "b", "c", "d"});
    W32(kObjectGroupManager, 0);
    const uint32_t m = k.manager ? make_manager() : 0;
    // This fake takes the place of the fixture's loader while it is in scope. On failure it leaves
    // the set pointer at 0 and returns -1.
    Fake no_set(flow::resource_set_load_named, [&](Ctx* c) {
      W32(c->r[4], k.set_loads ? kSet : 0u);
      c->r[3] = k.set_loads ? 1u : uint32_t(-1);
    });
    const size_t base = heap.allocs.size(), frees = heap.frees.size(), unloads = unload.count();
    // The heap counts allocations from its start, so the index to fail is offset by those made
    // before, such as the manager.
    if (k.fail_at >= 0) heap.fail_at = uint32_t(base) + uint32_t(k.fail_at);
    EXPECT_EQ(object_group_build(&c, kDefinition, 1, kContext), 0);
    heap.fail_at.reset();
    if (m == 0) continue;
    EXPECT_EQ(R32(m + gm::kResourceSet), 0u);
    EXPECT_EQ(R32(m + gm::kObjects), 0u);
    // The set is unloaded only if it had been loaded, which is the case in the three allocation
    // rows.
    EXPECT_EQ(unload.count() - unloads, k.fail_at >= 0 ? 1u : 0u);
    if (k.fail_at >= 0) {
      EXPECT_EQ(unload.calls().back().arg(0), kSet);
      EXPECT_EQ(unload.calls().back().arg(1), 1u);
      EXPECT_EQ(unload.calls().back().arg(2), kContext);
    }
    // Every successful allocation of the build is freed again.
    std::vector<uint32_t> made, freed;
    for (size_t a = base; a < heap.allocs.size(); ++a)
      if (heap.allocs[a].addr != 0) made.push_back(heap.allocs[a].addr);
    for (size_t f = frees; f < heap.frees.size(); ++f) freed.push_back(heap.frees[f].addr);
    std::sort(made.begin(), made.end());
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(made, freed);
    EXPECT_EQ(freed.size(), k.fail_at > 0 ? k.freed_objects + 1 : 0u);
  }
}

TEST_F(ObjectGroupsTest, BuildingAgainResetsTheFirstGroup) {
  kinds({});
  nodes({"a", "b"});
  const uint32_t m = make_manager();
  // A set pointer other than 0 tells the build that a group is still in place.
  put_u32(m + gm::kResourceSet, 0x80670000u);
  put_u16(m + gm::kPanelBreaks, 9);
  put_u8(m + gm::kCategoryCounts + 32, 4);
  // The fake only clears the set pointer, so the zeroed counters checked below are the build's own
  // work.
  Fake reset(object_group_reset, [m](Ctx*) { W32(m + gm::kResourceSet, 0); });
  ASSERT_EQ(object_group_build(&c, kDefinition, 1, kContext), 1);
  ASSERT_EQ(reset.count(), 1u);
  EXPECT_EQ(reset.call(0).arg(0), 1u);
  EXPECT_EQ(reset.call(0).arg(1), kContext);
  EXPECT_EQ(R16(m + gm::kPanelBreaks), 0u);
  EXPECT_EQ(R8(m + gm::kCategoryCounts + 32), 0u);
  EXPECT_EQ(R32(m + gm::kResourceSet), kSet);
}

// ---- update and the default step ----

TEST_F(ObjectGroupsTest, UpdateRunsEachStepAndRaisesRefresh) {
  kinds({{"door", 0, kHitA, kStepA, 0, 1, 0}});
  nodes({"door", "crate", "door"});
  const uint32_t m = make_manager();
  ASSERT_EQ(object_group_build(&c, kDefinition, 0, 0u), 1);
  // A step routine of 0 means the object is not stepped, though its refresh byte can still be
  // raised.
  put_u32(object(2) + go::kStepRoutine, 0);
  std::vector<std::pair<uint32_t, uint32_t>> steps;
  Fake step_a(kStepA, [&](Ctx* c) {
    steps.push_back({c->r[3], c->r[4]});
    EXPECT_EQ(float(c->f[1][0]), 0.25f);
  });
  Fake default_step(group_object_default_step, [&](Ctx* c) {
    steps.push_back({c->r[3], c->r[4]});
  });
  struct Case {
    uint8_t flag, gate;
    bool suspended;
    std::vector<uint8_t> refresh;
  };
  // A gate of 0 raises refresh on all three objects. With the gate at 1, the flag raises it only
  // on the crate, the object without a kind. Suspension wins over both: nothing is stepped and
  // nothing is raised.
  for (const Case& k : std::vector<Case>{{0, 1, false, {0, 0, 0}},
                                         {1, 1, false, {0, 1, 0}},
                                         {0, 0, false, {1, 1, 1}},
                                         {1, 0, true, {0, 0, 0}}}) {
    SCOPED_TRACE(int(k.flag) * 10 + k.gate);
    steps.clear();
    put_u8(m + gm::kRefreshGate, k.gate);
    // A running update clears the boss node, so a leftover value shows whether the update got past
    // its suspension check.
    put_u32(m + gm::kBossNode, 0x80680000u);
    W32(play::kObjectGroupWord, k.suspended ? 1u : 0u);
    for (uint32_t i = 0; i < 3; ++i) put_u8(object(i) + go::kRefresh, 0);
    object_group_update(&c, k.flag, 0.25f);
    W32(play::kObjectGroupWord, 0);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(R8(object(i) + go::kRefresh), k.refresh[i]) << i;
    if (k.suspended) {
      EXPECT_TRUE(steps.empty());
      EXPECT_EQ(R32(m + gm::kBossNode), 0x80680000u);
      continue;
    }
    EXPECT_EQ(R32(m + gm::kBossNode), 0u);
    EXPECT_EQ(steps, (std::vector<std::pair<uint32_t, uint32_t>>{{node(0), object(0)},
                                                                 {node(1), object(1)}}));
  }
  W32(kObjectGroupManager, 0);
  const size_t prints = print.count();
  object_group_update(&c, 0, 0.25f);
  EXPECT_EQ(print.count(), prints + 1);
  EXPECT_EQ(print.calls().back().arg(0), kMsgUpdateNoManager);
}

TEST_F(ObjectGroupsTest, UpdateStopsWhenAStepEndsTheGroup) {
  kinds({{"door", 0, kHitA, kStepA, 0, 1, 0}});
  nodes({"door", "door", "door"});
  const uint32_t m = make_manager();
  ASSERT_EQ(object_group_build(&c, kDefinition, 0, 0u), 1);
  // The first step shrinks the set to one object, so the loop must end there. A count read once
  // before the loop would run all three.
  Fake step_a(kStepA, [&](Ctx*) { put_u32(kSet + gm::kHeaderCount, 1); });
  object_group_update(&c, 0, 0.5f);
  EXPECT_EQ(step_a.count(), 1u);  // the count is read again after each step
  put_u32(kSet + gm::kHeaderCount, 3);
  // The newer fake at this address receives the calls. Clearing the set pointer must stop the loop
  // as well, since there is no longer a set to walk.
  Fake ends(kStepA, [&](Ctx*) { W32(m + gm::kResourceSet, 0); });
  object_group_update(&c, 0, 0.5f);
  EXPECT_EQ(ends.count(), 1u);
}

TEST_F(ObjectGroupsTest, DefaultStepRefreshesAttachesAndFollowsTheAnimation) {
  put_u32(kInstanceTableMain, 0x80690000u);
  put_u32(pools::kInstanceOwner, 0x80691000u);
  Fake depth(flow::view_depth_test);
  Fake attach(sys::instance_attach);
  Fake track(flow::camera_track_sample);
  constexpr uint32_t kObj = 0x80620800u;
  struct Case {
    uint8_t refresh, kind_byte;
    int32_t w88, w92;
    uint32_t instance, anim, block, shape;
    bool depth, attach;
    uint32_t table, block_after;
  };
  const uint32_t n = node(0), world = 0x80710000u + (n & 0xFFFF);
  // A refresh of 1 triggers the attachment work: the first row tests depth and attaches to the
  // main table, the second attaches to the other table without a depth test, and the third already
  // has an instance and attaches nothing. The fourth only follows its animation. A refresh of 2
  // just renews the world shape.
  for (const Case& k : std::vector<Case>{
           {1, 0, -1, -1, 0, 0x80698000u, 0x806A0000u, 0x806B0000u, true, true, 0x80690000u, world},
           {1, 1, -1, 0, 0, 0, 0x806A0000u, 0, false, true, 0x80691000u, 0},
           {1, 1, 0, -1, 0x80690000u, 0, 0, 0x806B0000u, false, false, 0, 0},
           {0, 0, -1, -1, 0, 0x80698000u, 0, 0, false, false, 0, 0},
           {2, 0, -1, -1, 0, 0, 0x806A0000u, 0x806B0000u, false, false, 0, world}}) {
    SCOPED_TRACE(testing::Message() << int(k.refresh) << "/" << int(k.kind_byte) << "/" << k.w88);
    nodes({"crate"});
    put_u32(n + sn::kFlags, 0x35);
    put_u32(n + sn::kInstanceTable, k.instance);
    put_u32(n + sn::kAnimation, k.anim);
    put_u32(n + sn::kBlock, k.block);
    put_u32(mesh_of(0) + ms::kShape, k.shape);
    put_f32(mesh_of(0) + ms::kRadius, 3.5f);
    put_u8(kObj + go::kRefresh, k.refresh);
    put_u8(kObj + go::kKindByte, k.kind_byte);
    put_u32(kObj + go::kMaskHigh, uint32_t(k.w88));
    put_u32(kObj + go::kMaskLow, uint32_t(k.w92));
    const size_t d = depth.count(), a = attach.count(), t = track.count();
    group_object_default_step(&c, n, kObj, 0.1f);
    // The value 1 is used up by the step, and the flag bits 0x30 are cleared with it: 0x35 becomes
    // 0x05. The value 2 stays.
    EXPECT_EQ(R8(kObj + go::kRefresh), k.refresh == 1 ? 0u : k.refresh);
    EXPECT_EQ(R32(n + sn::kFlags), k.refresh == 1 ? 0x05u : 0x35u);
    ASSERT_EQ(depth.count() - d, k.depth ? 1u : 0u);
    if (k.depth) {
      EXPECT_EQ(depth.calls().back().arg(0), n + scene_node::kWorldPosition);
      EXPECT_EQ(depth.calls().back().arg(1), n + scene_node::kDepth);
      EXPECT_EQ(depth.calls().back().farg(0), 3.5);
    }
    ASSERT_EQ(attach.count() - a, k.attach ? 1u : 0u);
    if (k.attach) {
      EXPECT_EQ(attach.calls().back().arg(0), k.table);
      EXPECT_EQ(attach.calls().back().arg(1), n);
    }
    ASSERT_EQ(track.count() - t, k.anim != 0 ? 1u : 0u);
    if (k.anim != 0) {
      const FakeCall& call = track.calls().back();
      EXPECT_EQ(call.arg(0), k.anim);
      EXPECT_EQ(call.arg(1), n + sn::kMatrix);
      EXPECT_EQ(call.arg(2), n + sn::kPosition);
      EXPECT_EQ(call.arg(3), 0u);
      EXPECT_EQ(call.farg(0), 12.5);
    }
    // A new world shape appears only if the node had a block and its mesh has a shape. With a
    // block but no mesh shape the pointer ends at 0.
    EXPECT_EQ(R32(n + sn::kBlock), k.block_after);
  }
  const size_t d = depth.count();
  group_object_default_step(&c, 0, kObj, 0.1f);  // no node: nothing
  EXPECT_EQ(depth.count(), d);
}

// ---- service ----

TEST_F(ObjectGroupsTest, ServiceCountsGroupHitsToCompletion) {
  kinds({{"door", 0, kHitA, kStepA, 0, 1, 7}});
  Fake stats(scenes::game_stats_count_event);
  // Only the low byte of the answer counts. 0x101 has a low byte of 1, a taken hit, which the
  // service reports as 4.
  Fake hit(kHitA, [](Ctx* c) { c->r[3] = 0x101; });
  struct Case {
    const char* what;
    uint8_t quota;
    uint32_t objects;
    uint32_t completes_on;  // 0: never within `objects` hits
  };
  // The hits needed are the quota, but no more than the group's objects: 9 for two objects
  // completes on the second. A quota of 0 also means all of them.
  for (const Case& k : std::vector<Case>{{"quota 0, every object", 0, 3, 3},
                                         {"quota 2 of five", 2, 5, 2},
                                         {"quota above the count", 9, 2, 2}}) {
    SCOPED_TRACE(k.what);
    W32(kObjectGroupManager, 0);
    const uint32_t m = make_manager();
    nodes(std::vector<std::string>(k.objects, "GR01door"));
    ASSERT_EQ(object_group_build(&c, kDefinition, 0, 0u), 1);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, 2);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorB, 1);
    for (uint32_t g = 0; g < 3; ++g) {
      // Quotas are bytes indexed by 9 x A + 3 x B + group, here 18 + 3 + 1 = 22 for group 1. The
      // award grid has the same shape in 4-byte words, so its offset is 4 x 22 = 88.
      put_u8(kGroupQuotaCounts + 9 * 2 + 3 * 1 + g, g == 1 ? k.quota : 0);
      put_u32(scenes::kStageListGrid + 36 * 2 + 12 * 1 + 4 * g, 1000 + g);
    }
    put_u32(flow::kGameRecord + flow::game_record::kAward, 0);
    const size_t events = stats.count();
    for (uint32_t i = 0; i < k.objects; ++i) {
      EXPECT_EQ(object_group_service(&c, int32_t(i), 0x80500000u, 0x80500010u, 1, 16), 4);
      EXPECT_EQ(R8(m + gm::kGroupHits + 1), i + 1);
      const bool done = i + 1 >= k.completes_on;
      EXPECT_EQ(R32(flow::kGameRecord + flow::game_record::kAward), done ? 1001u : 0u) << i;
      // Later hits must not report again: with a quota of 2 the total stays at 1 through hits
      // three to five.
      EXPECT_EQ(stats.count() - events, i + 1 == k.completes_on ? 1u : (done ? 1u : 0u)) << i;
    }
    EXPECT_EQ(R8(flow::kGameRecord + flow::game_record::kAwardKind), 1u);
    // The award code is the 7 given to the door kind as its category.
    EXPECT_EQ(R32(flow::kGameRecord + flow::game_record::kAwardCode), 7u);
    EXPECT_EQ(stats.calls().back().arg(0) & 0xFF, 1u);
  }
  // The hit routine gets (node, a, b, object, player, flags).
  const FakeCall& h = hit.calls().back();
  EXPECT_EQ(h.arg(0), node(1));
  EXPECT_EQ(h.arg(1), 0x80500000u);
  EXPECT_EQ(h.arg(2), 0x80500010u);
  EXPECT_EQ(h.arg(3), object(1));
  EXPECT_EQ(h.arg(4), 1u);
  EXPECT_EQ(h.arg(5), 16u);
}

TEST_F(ObjectGroupsTest, ServiceResults) {
  kinds({{"door", 0, kHitA, kStepA, 0, 1, 0}});
  Fake stats(scenes::game_stats_count_event);
  nodes({"GR00door", "GR00crate", "door"});
  const uint32_t m = make_manager();
  ASSERT_EQ(object_group_build(&c, kDefinition, 0, 0u), 1);
  put_u32(flow::kGameRecord + flow::game_record::kSelectorA, 0);
  put_u32(flow::kGameRecord + flow::game_record::kSelectorB, 0);
  put_u8(kGroupQuotaCounts, 5);
  // The object array, copied where the word past its end names an object with a hit routine.
  constexpr uint32_t kArray = 0x80680000u;
  for (uint32_t i = 0; i < 3; ++i) put_u32(kArray + 4 * i, object(i));
  put_u32(kArray + 12, object(0));
  put_u32(m + gm::kObjects, kArray);
  uint32_t answer = 1;
  Fake hit(kHitA, [&](Ctx* c) { c->r[3] = answer; });
  struct Case {
    const char* what;
    int32_t index;
    uint32_t answer;
    uint8_t counted_flag;
    bool suspended, no_manager;
    int32_t result;
    uint8_t hits_after;  // group 0's count after the call
  };
  // The rows run in order on one counter, so each hits_after builds on the row before. A hit that
  // is not taken still counts, as does one on an object without a hit routine, while an object
  // flagged as counted or outside any group leaves the counter alone.
  for (const Case& k : std::vector<Case>{{"taken", 0, 1, 0, false, false, 4, 1},
                                         {"not taken", 0, 0x100, 0, false, false, 2, 2},
                                         {"already counted", 0, 1, 1, false, false, 4, 2},
                                         {"no hit routine, counted", 1, 1, 0, false, false, 1, 3},
                                         {"no group", 2, 1, 0, false, false, 4, 3},
                                         {"outside the group", 3, 1, 0, false, false, 1, 3},
                                         {"negative index", -1, 1, 0, false, false, 1, 3},
                                         {"suspended", 0, 1, 0, true, false, 1, 3},
                                         {"no manager", 0, 1, 0, false, true, 1, 3}}) {
    SCOPED_TRACE(k.what);
    answer = k.answer;
    put_u8(object(0) + go::kHitCounted, k.counted_flag);
    W32(play::kObjectGroupWord, k.suspended ? 1u : 0u);
    if (k.no_manager) W32(kObjectGroupManager, 0);
    const size_t calls = hit.count();
    EXPECT_EQ(object_group_service(&c, k.index, 0x80500000u, 0x80500010u, -1, 16), k.result);
    W32(kObjectGroupManager, m);
    W32(play::kObjectGroupWord, 0);
    EXPECT_EQ(R8(m + gm::kGroupHits), k.hits_after);
    // Results of 2 and 4 mean the hit routine ran; 1 means it did not.
    EXPECT_EQ(hit.count() - calls, k.result >= 2 ? 1u : 0u);
  }
  // A group number past the last counts nowhere (the byte after the hit counters is group 0's
  // object count).
  put_u8(object(2) + go::kGroup, 3);
  const size_t events = stats.count();
  EXPECT_EQ(object_group_service(&c, 2, 0x80500000u, 0x80500010u, -1, 16), 4);
  EXPECT_EQ(get_bytes(m + gm::kGroupHits, 4), (std::vector<uint8_t>{3, 0, 0, 2}));
  EXPECT_EQ(stats.count(), events);
}

// The hit that completes a group's quota reports it through the stats counter; an object without
// a hit routine still answers 1 (nothing hit) whatever the counter leaves in the result register.
TEST_F(ObjectGroupsTest, ServiceCompletingHitWithoutHitRoutineAnswersOne) {
  kinds({{"door", 0, kHitA, kStepA, 0, 1, 0}});
  Fake stats(scenes::game_stats_count_event, [](Ctx* c) { c->r[3] = 0; });
  nodes({"GR00crate"});
  make_manager();
  ASSERT_EQ(object_group_build(&c, kDefinition, 0, 0u), 1);
  put_u32(flow::kGameRecord + flow::game_record::kSelectorA, 0);
  put_u32(flow::kGameRecord + flow::game_record::kSelectorB, 0);
  put_u32(scenes::kStageListGrid, 6);
  EXPECT_EQ(object_group_service(&c, 0, 0x80500000u, 0x80500010u, 0, 16), 1);
  EXPECT_EQ(stats.count(), 1u);
  EXPECT_EQ(R32(flow::kGameRecord + flow::game_record::kAward), 6u);
  // The selectors' last row and column report; one past either names nothing.
  put_u32(scenes::kStageListGrid + 36 * 3 + 12 * 2, 9);
  struct Case {
    int32_t a, b;
    bool reports;
  };
  // Column 3 of row 0 would land on offset 36, which belongs to row 1, so the selectors have to be
  // checked one by one and not by the final offset.
  for (const Case& k : {Case{3, 2, true}, Case{4, 0, false}, Case{0, 3, false}}) {
    SCOPED_TRACE(k.a * 10 + k.b);
    // The group has one object, so with the counter back at 0 the next hit completes it again.
    put_u8(R32(kObjectGroupManager) + gm::kGroupHits, 0);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, uint32_t(k.a));
    put_u32(flow::kGameRecord + flow::game_record::kSelectorB, uint32_t(k.b));
    put_u32(flow::kGameRecord + flow::game_record::kAward, 0);
    const size_t events = stats.count();
    EXPECT_EQ(object_group_service(&c, 0, 0x80500000u, 0x80500010u, 0, 16), 1);
    EXPECT_EQ(stats.count() - events, k.reports ? 1u : 0u);
    EXPECT_EQ(R32(flow::kGameRecord + flow::game_record::kAward), k.reports ? 9u : 0u);
  }
}

// ---- reset and release ----

TEST_F(ObjectGroupsTest, ResetRunsReleaseRoutinesAndFreesTheGroup) {
  kinds({{"door", 0, kHitA, kStepA, kReleaseA, 1, 0}});
  std::vector<std::string> names(23, "crate");
  names[1] = "GR01door";
  names[4] = "door";
  nodes(names);
  const uint32_t m = make_manager();
  ASSERT_EQ(object_group_build(&c, kDefinition, 0, 0u), 1);
  put_u32(node(4) + sn::kInstanceTable, 0x80690000u);
  put_u32(m + gm::kBossNode, node(1));
  put_u32(m + gm::kBossIndex, 1);
  put_u8(m + gm::kGroupHits + 1, 2);
  put_u8(m + gm::kGroupHits + 2, 4);  // the last of the three groups
  put_u8(m + gm::kGroupObjects + 2, 5);
  put_u8(m + gm::kGroupObjects + 3, 0x5A);  // the byte after the last group's count
  std::vector<uint32_t> objects, shapes;
  // The addresses are noted now because the reset clears the nodes' pointers and drops the object
  // array.
  for (uint32_t i = 0; i < names.size(); ++i) {
    objects.push_back(object(i));
    shapes.push_back(R32(node(i) + sn::kBlock));
  }
  const uint32_t array = R32(m + gm::kObjects);
  const size_t frees = heap.frees.size();
  object_group_reset(&c, 1, kContext);
  ASSERT_EQ(release_a.count(), 2u);
  EXPECT_EQ(release_a.call(0).arg(0), node(1));
  EXPECT_EQ(release_a.call(0).arg(1), objects[1]);
  EXPECT_EQ(release_a.call(1).arg(0), node(4));
  ASSERT_EQ(detach.count(), 1u);
  EXPECT_EQ(detach.call(0).arg(0), node(4));
  EXPECT_EQ(wait.count(), 3u);  // once, then at objects 10 and 21
  // The frees follow the loop: each object, then its node's world shape, with the pointer array
  // last. The shapes held by the meshes are not among them.
  std::vector<uint32_t> want;
  for (uint32_t i = 0; i < names.size(); ++i) {
    want.push_back(objects[i]);
    want.push_back(shapes[i]);
    EXPECT_EQ(R32(node(i) + sn::kBlock), 0u);
  }
  want.push_back(array);
  std::vector<uint32_t> got;
  for (size_t f = frees; f < heap.frees.size(); ++f) got.push_back(heap.frees[f].addr);
  EXPECT_EQ(got, want);
  ASSERT_EQ(unload.count(), 1u);
  EXPECT_EQ(unload.call(0).arg(0), kSet);
  EXPECT_EQ(unload.call(0).arg(1), 1u);
  EXPECT_EQ(unload.call(0).arg(2), kContext);
  EXPECT_EQ(R32(m + gm::kResourceSet), 0u);
  EXPECT_EQ(R32(m + gm::kObjects), 0u);
  EXPECT_EQ(R32(m + gm::kBossNode), 0u);
  EXPECT_EQ(RS32(m + gm::kBossIndex), -1);
  // The counters of all three groups are cleared and the byte behind them is not.
  for (uint32_t g = 0; g < 3; ++g) {
    EXPECT_EQ(R8(m + gm::kGroupHits + g), 0u);
    EXPECT_EQ(R8(m + gm::kGroupObjects + g), 0u);
  }
  EXPECT_EQ(R8(m + gm::kGroupObjects + 3), 0x5Au);
  // Without a group, or without a manager, reset reports and does nothing.
  for (const bool manager : {true, false}) {
    // The first round runs on the manager whose group was just reset, the second with no manager;
    // they print different messages.
    if (!manager) W32(kObjectGroupManager, 0);
    const size_t prints = print.count(), f = heap.frees.size();
    object_group_reset(&c, 1, kContext);
    EXPECT_EQ(print.calls().at(prints).arg(0), manager ? kMsgResetNoGroup : kMsgResetNoManager);
    EXPECT_EQ(heap.frees.size(), f);
    EXPECT_EQ(wait.count(), 3u);
  }
}

TEST_F(ObjectGroupsTest, ReleaseFreesEverythingWithoutReleaseRoutines) {
  kinds({{"door", 0, kHitA, kStepA, kReleaseA, 1, 0}});
  nodes({"door", "crate"});
  const uint32_t m = make_manager();
  ASSERT_EQ(object_group_build(&c, kDefinition, 0, 0u), 1);
  put_u32(node(0) + sn::kInstanceTable, 0x80690000u);
  // The array copied where the word past its end names another object, and a node past the
  // set's count with a shape of its own: neither is freed.
  constexpr uint32_t kArray = 0x80680000u;
  put_words(kArray, {object(0), object(1), 0x80681000u});
  put_u32(m + gm::kObjects, kArray);
  put_u32(node(2) + sn::kMesh, mesh_of(2));
  put_u32(mesh_of(2) + ms::kShape, 0x80682000u);
  put_u32(node(2) + sn::kBlock, 0x80683000u);
  Fake tex_release(draw2d::texture_release);
  // Objects and array go first, then each node's mesh shape and world shape, and the manager last.
  // The list is read before the call, because the release clears these pointers.
  const std::vector<uint32_t> want = {object(0),
                                      object(1),
                                      kArray,
                                      R32(mesh_of(0) + ms::kShape),
                                      R32(node(0) + sn::kBlock),
                                      R32(mesh_of(1) + ms::kShape),
                                      R32(node(1) + sn::kBlock),
                                      m};
  const size_t frees = heap.frees.size();
  object_group_release(&c);
  std::vector<uint32_t> got;
  for (size_t f = frees; f < heap.frees.size(); ++f) got.push_back(heap.frees[f].addr);
  EXPECT_EQ(got, want);
  // Unlike a reset, a release skips the release routines and does not detach node 0, although it
  // has an instance table.
  EXPECT_EQ(release_a.count(), 0u);
  EXPECT_EQ(detach.count(), 0u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(R32(mesh_of(i) + ms::kShape), 0u);
    EXPECT_EQ(R32(node(i) + sn::kBlock), 0u);
  }
  EXPECT_EQ(R32(mesh_of(2) + ms::kShape), 0x80682000u);
  EXPECT_EQ(R32(node(2) + sn::kBlock), 0x80683000u);
  ASSERT_EQ(unload.count(), 1u);
  EXPECT_EQ(unload.call(0).arg(0), kSet);
  // Here the set is unloaded with 0 and no context, where a reset passes on its own arguments.
  EXPECT_EQ(unload.call(0).arg(1) & 0xFF, 0u);
  EXPECT_EQ(unload.call(0).arg(2), 0u);
  ASSERT_EQ(tex_release.count(), 2u);
  EXPECT_EQ(int32_t(tex_release.call(0).arg(0)), kTexA);
  EXPECT_EQ(int32_t(tex_release.call(1).arg(0)), kTexB);
  EXPECT_EQ(R32(kObjectGroupManager), 0u);
  const size_t prints = print.count();
  // A second release finds the manager pointer at 0 and reports that.
  object_group_release(&c);
  EXPECT_EQ(print.calls().at(prints).arg(0), kMsgReleaseNoManager);
}
}  // namespace
