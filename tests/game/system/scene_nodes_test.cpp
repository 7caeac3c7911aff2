/*
 * Builds scene node records at fixed guest addresses, runs the making, release and unlink calls on
 * them, and reads the words back. The heap, the instance detach and the mesh destroy are stood in
 * for, so a test sees which of them ran, in what order and with which arguments. An owner's nodes
 * form a singly linked list that starts in the owner and ends at a zero link.
 */
#include "game/system/scene_nodes.h"

#include <vector>

#include "game/mesh/mesh_objects.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
namespace node = sys::scene_node;

class SceneNodeTest : public GuestTest {};

TEST_F(SceneNodeTest, NodesAreMadeClearedWithFlagFive) {
  GuestHeap heap;
  uint32_t rec = sys::resource_alloc_init(&c);
  ASSERT_NE(rec, 0u);
  EXPECT_EQ(heap.allocs[0].size, node::kSize);
  EXPECT_EQ(heap.allocs[0].category, 4u);
  std::vector<uint8_t> expect(node::kSize, 0);
  // Guest words are big-endian, so a 5 in byte 3 is a first word of 5; the rest of the record must
  // be zero.
  expect[3] = 5;
  EXPECT_EQ(get_bytes(rec, node::kSize), expect);
  // Allocations count from 0 and one has been made, so the next is refused and the null must reach
  // the caller.
  heap.fail_from = 1;
  EXPECT_EQ(sys::resource_alloc_init(&c), 0u);
}

TEST_F(SceneNodeTest, ReleaseDetachesDestroysAndFrees) {
  constexpr uint32_t kRec = 0x80340000;
  struct Case {
    uint32_t table, mesh, block, flag;
    std::vector<uint32_t> calls;
  } cases[] = {
      {0x80360000,
       0x80370000,
       0x80380000,
       1,
       {sys::instance_detach, mesh::mesh_destroy, sys::mem_free}},
      {0x80360000, 0x80370000, 0, 0x100, {sys::instance_detach}},  // only the flag's low byte
      {0, 0x80370000, 0x80380000, 0, {sys::mem_free}},
      {0, 0, 0, 1, {}},
  };
  for (const Case& k : cases) {
    Fake detach(sys::instance_detach), destroy(mesh::mesh_destroy), mem_free(sys::mem_free);
    // The fakes start anew with each case, but the call order is shared and would still hold the
    // last case's calls.
    fake_call_order().clear();
    put_u32(kRec + node::kInstanceTable, k.table);
    put_u32(kRec + node::kMesh, k.mesh);
    put_u32(kRec + node::kBlock, k.block);
    put_u32(kRec + node::kAnimation, 0x1234);
    // Arguments go in through the registers so that the upper bits of the flag word reach the
    // function: 0x100 has a low byte of 0, so the mesh stays although its word is set.
    c.r[3] = kRec;
    c.r[4] = k.flag;  // the whole word as a caller may leave it
    sys::resource_release.tail(&c);
    EXPECT_EQ(fake_call_order(), k.calls);
    EXPECT_EQ(R32(kRec + node::kAnimation), 0u);
    if (detach.count()) {
      EXPECT_EQ(detach.call(0).arg(0), kRec);
    }
    if (destroy.count()) {
      EXPECT_EQ(destroy.call(0).arg(0), kRec + node::kMesh);
    }
    if (mem_free.count()) {
      EXPECT_EQ(mem_free.call(0).arg(0), k.block);
      EXPECT_EQ(mem_free.call(0).arg(1), 4u);
    }
  }
}

TEST_F(SceneNodeTest, UnlinkTakesTheNodeOutOfItsOwnersList) {
  constexpr uint32_t kOwner = 0x80340000;
  auto obj = [](int i) { return 0x80341000u + 0x100u * uint32_t(i); };
  auto build = [&] {  // owner -> 0 -> 1 -> 2
    put_u32(kOwner + node::kFirstChild, obj(0));
    for (int i = 0; i < 3; ++i) {
      put_u32(obj(i) + node::kOwner, kOwner);
      put_u32(obj(i) + node::kNext, i < 2 ? obj(i + 1) : 0);
    }
  };
  // Walks the links from the owner, so a node that was cleared but left linked would still show
  // up.
  auto chain = [&] {
    std::vector<uint32_t> out;
    for (uint32_t o = R32(kOwner + node::kFirstChild); o != 0; o = R32(o + node::kNext))
      out.push_back(o);
    return out;
  };
  struct Case {
    int which;
    std::vector<int> left;
  } cases[] = {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}};
  for (const Case& k : cases) {
    build();
    sys::object_unlink_from_owner(&c, obj(k.which));
    std::vector<uint32_t> want;
    for (int i : k.left) want.push_back(obj(i));
    EXPECT_EQ(chain(), want);
    EXPECT_EQ(R32(obj(k.which) + node::kOwner), 0u);
  }
  // Not in its owner's list: only the owner word is cleared.
  build();
  // Node 5 names the owner but was never linked, so the search runs off the end of the list and
  // must leave its links as they were.
  put_u32(obj(5) + node::kOwner, kOwner);
  sys::object_unlink_from_owner(&c, obj(5));
  EXPECT_EQ(chain(), (std::vector<uint32_t>{obj(0), obj(1), obj(2)}));
  EXPECT_EQ(R32(obj(5) + node::kOwner), 0u);
  // Without an owner nothing happens.
  sys::object_unlink_from_owner(&c, obj(5));
  EXPECT_EQ(chain().size(), 3u);
}
}  // namespace
