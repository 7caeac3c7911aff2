// Pickup items: arming and firing triggers, spawning, taking and starting cube frames.
#include <string>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "game/play/session_state.h"
#include "game/play/session_timeline.h"
#include "game/system/memory.h"
#include "game/system/resource_sets.h"
#include "tests/game/effects/pickup_fixture.h"
#include "tests/support/mem_fakes.h"

namespace {
using namespace effects;
using namespace pickup_test;
namespace rs = sys::resource_set;

// The session and group sets get separate node arrays, so a parent address in an expectation shows
// which of the two sets a selector was resolved through.
constexpr uint32_t kPosition = 0x80400000u;
constexpr uint32_t kSession = 0x80480000u, kSessionSet = 0x80490000u, kSessionNodes = 0x804A0000u;
constexpr uint32_t kManager = 0x804B0000u, kGroupSet = 0x804C0000u, kGroupNodes = 0x804D0000u;

// Adds to the base fixture two resource sets of eight nodes, one reached through the session state
// and one through the object group manager. Just the group nodes get meshes with names, since the
// name prefix test reads those.
class PickupTriggerTest : public PickupFixture {
 protected:
  void SetUp() override {
    PickupFixture::SetUp();
    // The copy has to move real bytes here, because tests compare the stored position with the one
    // at kPosition.
    copy.body(fake_memcpy_body);
    put_floats(kPosition, {1.5f, -2.0f, 3.25f});
    put_u32(play::kSessionState, kSession);
    put_u32(kSession + play::session_state::kResourceSet, kSessionSet);
    // Two adjacent words are written: the element count, then the address of the node array.
    put_words(kSessionSet + rs::kElementCount, {8, kSessionNodes});
    put_u32(behaviours::kObjectGroupManager, kManager);
    put_u32(kManager + behaviours::object_group_manager::kResourceSet, kGroupSet);
    put_words(kGroupSet + rs::kElementCount, {8, kGroupNodes});
    // The default names obj0 to obj7 do not begin with this prefix, so a group object is skipped
    // only where a test renames its mesh.
    put_str(kPickupSkipPrefix, "Zap");
    for (uint32_t k = 0; k < 8; ++k) {
      put_u32(kGroupNodes + sn::kSize * k + sn::kMesh, mesh_at(k));
      put_str(mesh_at(k), "obj" + std::to_string(k));
    }
  }
  // Writes a trigger record directly instead of going through mesh_props_step, so tests can set up
  // states which that call refuses, such as a time of zero or NaN. The x of the position is the
  // trigger's number, which keeps the records distinguishable.
  void arm(uint32_t t, float time, int8_t kind, int32_t id, int32_t item, int32_t selector) {
    put_f32(trigger(t) + pt::kTime, time);
    put_u8(trigger(t) + pt::kKind, uint8_t(kind));
    put_u32(trigger(t) + pt::kId, uint32_t(id));
    put_u32(trigger(t) + pt::kItem, uint32_t(item));
    put_u32(trigger(t) + pt::kSelector, uint32_t(selector));
    put_floats(trigger(t) + pt::kPosition, {float(t), 0.5f, -1.0f});
  }
  Fake copy{sys::memcpy_flush};
};

// Arming needs a time above kK, an id of at least 0 and a nonzero position. NaN is refused as
// well, since it does not compare greater than anything.
TEST_F(PickupTriggerTest, ArmRefusesWithoutTimeIdOrPosition) {
  struct Case {
    float time;
    int32_t id;
    uint32_t position;
  } cases[] = {{kK, 3, kPosition},    {-1.0f, 3, kPosition}, {kNaN, 3, kPosition},
               {2.0f, -1, kPosition}, {2.0f, -7, kPosition}, {2.0f, 3, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.time << " " << k.id << " " << k.position);
    // A nonzero value left in the result register proves that the refusal itself writes the 0.
    c.r[3] = 99;
    mesh_props_step(&c, 1, k.id, 2, k.position, -1, k.time);
    EXPECT_EQ(c.r[3], 0u);
    EXPECT_EQ(get_bytes(kPickupTriggerTable, 128), std::vector<uint8_t>(128, 0));
  }
  // These refusals print nothing, unlike the full table in the next test.
  EXPECT_EQ(print.count(), 0u);
}

// A trigger is free when its time is at or below kK, and the search takes the lowest such one. A
// NaN time does not satisfy that comparison, so trigger 1 counts as taken and trigger 2 is chosen.
TEST_F(PickupTriggerTest, ArmTakesTheFirstFreeTrigger) {
  arm(0, 1.0f, 0, 1, 1, -1);  // armed
  arm(1, kNaN, 0, 1, 1, -1);  // not a number: not free either
  arm(2, kK, 0, 1, 1, -1);    // spent: free
  // The kind is passed as 0x181 but stored as one byte, so 0x81 remains, which is -127 when read
  // as signed. The selector is stored as given and is not resolved until the trigger fires.
  mesh_props_step(&c, 0x181, 12, 9, kPosition, int32_t(0x80000003u), 2.5f);
  EXPECT_EQ(c.r[3], 1u);
  const uint32_t t = trigger(2);
  EXPECT_EQ(RF32(t + pt::kTime), 2.5f);
  EXPECT_EQ(R32(t + pt::kId), 12u);
  EXPECT_EQ(RS8(t + pt::kKind), int8_t(0x81));
  EXPECT_EQ(R32(t + pt::kItem), 9u);
  EXPECT_EQ(R32(t + pt::kSelector), 0x80000003u);
  EXPECT_EQ(get_bytes(t + pt::kPosition, 12), get_bytes(kPosition, 12));
  EXPECT_EQ(RF32(trigger(0) + pt::kTime), 1.0f);
  EXPECT_EQ(RF32(trigger(3) + pt::kTime), 0.0f);  // free, but later
  // Fill the last one, with the least id there is (0); then nothing is free.
  mesh_props_step(&c, 0, 0, 1, kPosition, -1, 1.0f);
  EXPECT_EQ(c.r[3], 1u);
  EXPECT_EQ(RF32(trigger(3) + pt::kTime), 1.0f);
  // Snapshot of the full table: the failing call must leave it unchanged, not overwrite an armed
  // trigger.
  const std::vector<uint8_t> before = get_bytes(kPickupTriggerTable, 128);
  mesh_props_step(&c, 0, 14, 1, kPosition, -1, 1.0f);
  EXPECT_EQ(c.r[3], 0u);
  EXPECT_EQ(get_bytes(kPickupTriggerTable, 128), before);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kPickupTriggerFull);
}

// Firing walks the four triggers in order and spawns for those that are armed and match in both
// kind and id. Spawn is faked here, so only the arguments handed to it are checked.
TEST_F(PickupTriggerTest, FireSpawnsEveryArmedTriggerOfTheKey) {
  Fake spawn{mesh_props_spawn};
  arm(0, 4.0f, 0, 7, 2, -1);
  arm(1, 3.0f, 0, 7, 5, 0);   // parent: session node 0
  arm(2, 2.0f, 0, 8, 1, -1);  // other id
  arm(3, 1.0f, 1, 7, 1, -1);  // other kind
  arm(4, 1.0f, 0, 7, 3, -1);  // past the four: no trigger
  mesh_props_trigger(&c, 0, 7);
  EXPECT_EQ(c.r[3], 1u);
  ASSERT_EQ(spawn.count(), 2u);
  // Selector -1 means no parent and gives 0, although its top bit is set too, so it must be told
  // apart from the group selectors. Selector 0 gives session node 0, whose address is the start of
  // the array.
  const uint32_t expect_parent[2] = {0, kSessionNodes};
  const uint32_t expect_item[2] = {2, 5};
  const float expect_time[2] = {4.0f, 3.0f};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(spawn.call(k).arg(0), expect_item[k]);
    EXPECT_EQ(spawn.call(k).arg(1), trigger(k) + pt::kPosition);
    EXPECT_EQ(spawn.call(k).arg(2), expect_parent[k]);
    EXPECT_EQ(spawn.call(k).arg(3), 1u);
    EXPECT_EQ(spawn.call(k).farg(0), expect_time[k]);
    // Setting the time back to kK both stops a second firing and makes the record free for arming
    // again.
    EXPECT_EQ(RF32(trigger(k) + pt::kTime), kK);  // spent
  }
  EXPECT_EQ(RF32(trigger(2) + pt::kTime), 2.0f);
  EXPECT_EQ(RF32(trigger(3) + pt::kTime), 1.0f);
  // Spent triggers do not fire again; an unknown key fires nothing.
  mesh_props_trigger(&c, 0, 7);
  EXPECT_EQ(c.r[3], 0u);
  mesh_props_trigger(&c, 0, 9);
  EXPECT_EQ(c.r[3], 0u);
  EXPECT_EQ(spawn.count(), 2u);
}

// For a nonzero kind the id names a group object. Its mesh name is compared with the prefix
// without regard to case, and a match leaves the trigger armed and unspawned.
TEST_F(PickupTriggerTest, FireOfAGroupObjectSkipsPrefixedNames) {
  Fake spawn{mesh_props_spawn};
  put_str(mesh_at(2), "zAPPER");  // the prefix, other case
  // Both characters agree with the prefix, but the name ends before the third, so this is no match
  // and id 3 still fires.
  put_str(mesh_at(3), "Za");      // shorter than the prefix
  arm(0, 4.0f, 1, 2, 0, -1);
  // The top bit of the selector picks the group set and the low bits the node: 0x80000005 is group
  // node 5. Without that bit, as with selector 1 below, the node comes from the session set.
  arm(1, 3.0f, 1, 3, 4, int32_t(0x80000005u));  // parent: group node 5
  arm(2, 2.0f, -3, 3, 6, 1);
  mesh_props_trigger(&c, 1, 2);
  EXPECT_EQ(c.r[3], 0u);
  EXPECT_EQ(RF32(trigger(0) + pt::kTime), 4.0f);  // stays armed
  mesh_props_trigger(&c, 1, 3);
  EXPECT_EQ(c.r[3], 1u);
  ASSERT_EQ(spawn.count(), 1u);
  EXPECT_EQ(spawn.call(0).arg(0), 4u);
  EXPECT_EQ(spawn.call(0).arg(2), kGroupNodes + sn::kSize * 5);
  // A kind that is not 0 is matched as a signed byte; the prefix test applies to it too.
  mesh_props_trigger(&c, 0xFD, 3);
  EXPECT_EQ(c.r[3], 1u);
  ASSERT_EQ(spawn.count(), 2u);
  EXPECT_EQ(spawn.call(1).arg(2), kSessionNodes + sn::kSize * 1);
  // Kind 0 never looks at names, even with the prefixed group object's id.
  arm(3, 1.0f, 0, 2, 8, -1);
  // With no manager the group set cannot be reached, so the spawn below shows that kind 0 does not
  // depend on it.
  put_u32(behaviours::kObjectGroupManager, 0);
  mesh_props_trigger(&c, 0, 2);
  EXPECT_EQ(c.r[3], 1u);
  EXPECT_EQ(spawn.count(), 3u);
}

// Uses the real spawn. The first trigger shows item 3 for 4.0; the second finds it already shown,
// so its 6.0 is dropped and a message printed. Both triggers are spent all the same, and the
// result is still 1.
TEST_F(PickupTriggerTest, FireOfTwoTriggersForOneItemShowsItOnce) {
  Fake start{pickup_cube_start};
  show(3, node_at(3), kIdle);
  put_u8(slot(3) + pi::kShown, 0);
  // A setting above 0 keeps spawn from remapping the item index.
  put_u32(play::kConditionWord, 5);
  arm(0, 4.0f, 0, 1, 3, -1);
  arm(2, 6.0f, 0, 1, 3, -1);
  mesh_props_trigger(&c, 0, 1);
  EXPECT_EQ(c.r[3], 1u);
  EXPECT_EQ(start.count(), 1u);
  EXPECT_EQ(attach.count(), 1u);
  EXPECT_EQ(RF32(slot(3) + pi::kTime), 4.0f);
  EXPECT_EQ(RF32(trigger(0) + pt::kTime), kK);
  EXPECT_EQ(RF32(trigger(2) + pt::kTime), kK);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kPickupAlreadyShown);
}

TEST_F(PickupTriggerTest, SpawnRemapsIndicesUnderALowSetting) {
  Fake start{pickup_cube_start};
  // Each row gives the setting, the requested index and the slot that should be shown, with -1 for
  // a refusal. At a setting of 0 or less, 4 becomes 0, 6 and 10 become 3, and 7 becomes 1; from 1
  // upwards the index is used as it is. Index -1 is refused with the same message as 11.
  struct Case {
    int32_t setting, index, shown;
  } cases[] = {{0, 4, 0}, {0, 6, 3}, {0, 7, 1},   {0, 10, 3}, {0, 2, 2}, {-4, 4, 0},  {-4, 7, 1},
               {1, 4, 4}, {5, 6, 6}, {5, 10, 10}, {5, 7, 7},  {0, 0, 0}, {0, 11, -1}, {5, -1, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.setting << " " << k.index);
    // Puts all slots back to hidden and idle, since the previous row may have left one shown and
    // spawn refuses a shown item.
    for (uint32_t i = 0; i < kPickupItemCount; ++i) {
      show(i, node_at(i), kIdle);
      put_u8(slot(i) + pi::kShown, 0);
    }
    put_u32(play::kConditionWord, uint32_t(k.setting));
    const size_t starts = start.count(), prints = print.count();
    mesh_props_spawn(&c, k.index, kPosition, 0, 0, 2.0f);
    for (uint32_t i = 0; i < kPickupItemCount; ++i)
      EXPECT_EQ(R8(slot(i) + pi::kShown), int32_t(i) == k.shown ? 1u : 0u) << i;
    if (k.shown < 0) {
      EXPECT_EQ(start.count(), starts);
      ASSERT_EQ(print.count(), prints + 1);
      EXPECT_EQ(print.calls().back().arg(0), kPickupIndexTooLarge);
    } else {
      ASSERT_EQ(start.count(), starts + 1);
      // The cube frame is started with the remapped index, not the requested one, so frame and
      // item agree.
      EXPECT_EQ(start.calls().back().arg(0), uint32_t(k.shown));
    }
  }
}

// Without a parent the position is copied to the node as it is. With one, it is taken through the
// inverse of the parent's matrix. Both maths calls are faked, so the test checks their wiring, not
// the numbers.
TEST_F(PickupTriggerTest, SpawnPlacesTheItemInWorldOrParentSpace) {
  Fake start{pickup_cube_start}, invert{math::mtx44_invert}, transform{math::mtx44_transform_point};
  put_u32(play::kConditionWord, 5);
  const uint32_t node = node_at(0), parent = node_at(1);
  show(2, node, kIdle);
  put_u8(slot(2) + pi::kShown, 0);
  // The step, angles and parent start with stale values, so the zeros expected later show that
  // spawn resets them.
  put_u32(slot(2) + pi::kAnimStep, 17);
  put_floats(node + sn::kAngles, {1.0f, 2.0f, 3.0f});
  put_u32(slot(2) + pi::kParent, 0x80123400u);
  // The source flag is kept as one byte, so 0x101 is stored as 1.
  mesh_props_spawn(&c, 2, kPosition, 0, 0x101, 5.5f);
  EXPECT_EQ(R8(slot(2) + pi::kShown), 1u);
  EXPECT_EQ(RF32(slot(2) + pi::kTime), 5.5f);
  EXPECT_EQ(R32(slot(2) + pi::kAnimStep), 0u);
  EXPECT_EQ(R8(slot(2) + pi::kSource), 1u);
  EXPECT_EQ(R32(slot(2) + pi::kParent), 0u);
  EXPECT_EQ(get_bytes(node + sn::kPosition, 12), get_bytes(kPosition, 12));
  EXPECT_EQ(get_bytes(node + sn::kAngles, 12), std::vector<uint8_t>(12, 0));
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), kTable);
  EXPECT_EQ(attach.call(0).arg(1), node);
  EXPECT_EQ(invert.count(), 0u);
  // Taken, then placed again at once, now carried by a parent.
  mesh_props_clear_slot(&c, 2);
  EXPECT_EQ(c.r[3], 1u);
  mesh_props_spawn(&c, 2, kPosition, parent, 0, 1.0f);
  ASSERT_EQ(invert.count(), 1u);
  EXPECT_EQ(invert.call(0).arg(1), 0u);
  EXPECT_EQ(invert.call(0).arg(2), parent + sn::kMatrix);
  ASSERT_EQ(transform.count(), 1u);
  EXPECT_EQ(transform.call(0).arg(0), node + sn::kPosition);
  EXPECT_EQ(transform.call(0).arg(1), kPosition);
  EXPECT_EQ(transform.call(0).arg(2), invert.call(0).arg(0));  // the inverse, in the frame
  // An address below the stack top fits a matrix held in the call's own stack frame, so it must
  // not be used after spawn returns.
  EXPECT_LT(invert.call(0).arg(0), kTestStackTop);
  EXPECT_EQ(R32(slot(2) + pi::kParent), parent);
  EXPECT_EQ(R8(slot(2) + pi::kSource), 0u);
  EXPECT_EQ(attach.count(), 2u);
  EXPECT_EQ(start.count(), 2u);
}

TEST_F(PickupTriggerTest, SpawnOfAShownOrNodelessItem) {
  Fake start{pickup_cube_start};
  put_u32(play::kConditionWord, 5);
  show(1, node_at(1), 1e-6f);  // shown: anything above K
  mesh_props_spawn(&c, 1, kPosition, 0, 1, 9.0f);
  // The running time stays as it was; a refused spawn does not restart it at 9.0.
  EXPECT_EQ(RF32(slot(1) + pi::kTime), 1e-6f);
  EXPECT_EQ(start.count(), 0u);
  EXPECT_EQ(attach.count(), 0u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kPickupAlreadyShown);
  // No node: only the cube frame starts.
  show(5, 0, kK);
  put_u8(slot(5) + pi::kShown, 0);
  mesh_props_spawn(&c, 5, kPosition, 0, 1, 9.0f);
  ASSERT_EQ(start.count(), 1u);
  EXPECT_EQ(start.call(0).arg(0), 5u);
  EXPECT_EQ(R8(slot(5) + pi::kShown), 0u);
  EXPECT_EQ(RF32(slot(5) + pi::kTime), kK);
  EXPECT_EQ(attach.count(), 0u);
}

// Taking needs an index from 0 to 10, the shown byte set and a time not below kK. A time equal to
// kK still counts here, whereas arming a trigger refuses it. NaN fails, and a missing node does
// not prevent the take: detach is then called with 0.
TEST_F(PickupTriggerTest, TakeEndsOnlyAShownItem) {
  struct Case {
    int32_t index;
    float time;
    uint8_t shown;
    uint32_t node;
    uint32_t result;
  } cases[] = {{3, 2.0f, 1, node_at(3), 1},
               {3, kK, 1, node_at(3), 1},
               {3, 0, 1, 0, 1},
               {3, -0.5f, 1, node_at(3), 0},
               {3, kNaN, 1, node_at(3), 0},
               {3, 2.0f, 0, node_at(3), 0},
               {11, 2.0f, 1, node_at(3), 0},
               {-1, 2.0f, 1, node_at(3), 0},
               {10, 2.0f, 1, node_at(3), 1}};  // the last item
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.index << " " << k.time << " " << int(k.shown));
    // All slots get the same state, so an index of 11 or -1 is refused for its range and not
    // because the items are hidden.
    for (uint32_t i = 0; i < kPickupItemCount; ++i) show(i, k.node, k.time);
    for (uint32_t i = 0; i < kPickupItemCount; ++i) put_u8(slot(i) + pi::kShown, k.shown);
    const size_t detaches = detach.count();
    mesh_props_clear_slot(&c, k.index);
    EXPECT_EQ(c.r[3], k.result);
    EXPECT_EQ(detach.count(), detaches + k.result);
    if (k.result) {
      EXPECT_EQ(detach.calls().back().arg(0), k.node);
      EXPECT_EQ(R8(slot(uint32_t(k.index)) + pi::kShown), 0u);
      // The idle time lies below kK, so a second take of the same item fails on the time as well
      // as on the shown byte.
      EXPECT_EQ(RF32(slot(uint32_t(k.index)) + pi::kTime), kIdle);
    }
  }
}

// Starting a frame claims the first one whose in-use byte is not 1, records item and colour, then
// colours and attaches its twelve face nodes. The step is left alone, so 41 survives.
TEST_F(PickupTriggerTest, CubeStartFramesTheItemWithTheFirstFreeFrame) {
  put_u32(kPickupCubeTexture, 77);
  // Colours are one word per item, so item 10 reads the word at byte offset 40.
  put_u32(kPickupColourTable + 4 * 10, 0x80FF4020u);
  put_u8(cube(0) + pc::kInUse, 1);
  put_u8(cube(1) + pc::kInUse, 2);  // only 1 counts as in use
  put_u8(cube(1) + pc::kStep, 41);
  for (uint32_t n = 0; n < 6; ++n) {
    // A and B faces get alternating node numbers, so the expected call order A0, B0, A1, B1 is
    // simply 0, 1, 2, 3.
    const uint32_t a = node_at(2 * n), b = node_at(2 * n + 1);
    put_u32(cube(1) + pc::kFacesA + 4 * n, a);
    put_u32(cube(1) + pc::kFacesB + 4 * n, b);
    put_u32(a + sn::kMesh, mesh_at(2 * n));
    put_u32(b + sn::kMesh, mesh_at(2 * n + 1));
  }
  // Node 4 already has an instance table, so it must not be attached a second time. It is still
  // coloured, which gives twelve colour calls but eleven attaches.
  put_u32(node_at(4) + sn::kInstanceTable, kTable);  // face A 2 is still in the scene
  pickup_cube_start(&c, 10);                         // the last item
  EXPECT_EQ(R8(cube(1) + pc::kInUse), 1u);
  EXPECT_EQ(R32(cube(1) + pc::kItem), 10u);
  EXPECT_EQ(R32(cube(1) + pc::kColour), 0x80FF4020u);
  EXPECT_EQ(R8(cube(1) + pc::kStep), 41u);
  ASSERT_EQ(rgba.count(), 12u);
  std::vector<uint32_t> attached;
  for (const FakeCall& k : attach.calls()) {
    EXPECT_EQ(k.arg(0), kTable);
    attached.push_back(k.arg(1));
  }
  std::vector<uint32_t> expected;
  for (uint32_t k = 0; k < 12; ++k) {
    EXPECT_EQ(rgba.call(k).arg(0), mesh_at(k));
    // Even calls are A faces and get the item's colour; odd ones are B faces and get 0.
    EXPECT_EQ(rgba.call(k).arg(1), k % 2 ? 0u : 0x80FF4020u);
    if (k != 4) expected.push_back(node_at(k));
  }
  EXPECT_EQ(attached, expected);
  EXPECT_EQ(R8(cube(2) + pc::kInUse), 0u);
}

TEST_F(PickupTriggerTest, CubeStartNeedsTextureIndexAndAFreeFrame) {
  put_u8(cube(0) + pc::kInUse, 1);
  pickup_cube_start(&c, 1);  // no texture
  // With the texture now set, the next two calls can fail only because of their index.
  put_u32(kPickupCubeTexture, 77);
  pickup_cube_start(&c, 11);
  pickup_cube_start(&c, -1);
  EXPECT_EQ(R8(cube(1) + pc::kInUse), 0u);
  put_u8(cube(1) + pc::kInUse, 1);
  put_u8(cube(2) + pc::kInUse, 1);
  put_u8(cube(kPickupCubeCount) + pc::kInUse, 1);  // the byte past the last frame
  // Two frames' worth of bytes beyond the table are compared, so a search that ran past the last
  // frame and claimed something there would show up.
  const std::vector<uint8_t> past = get_bytes(cube(kPickupCubeCount), 2 * pc::kSize);
  pickup_cube_start(&c, 1);  // all in use
  for (uint32_t f = 0; f < 3; ++f) EXPECT_EQ(R32(cube(f) + pc::kItem), 0u);
  EXPECT_EQ(get_bytes(cube(kPickupCubeCount), 2 * pc::kSize), past);
  EXPECT_EQ(rgba.count() + attach.count(), 0u);
}
}  // namespace
