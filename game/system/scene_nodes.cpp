// Scene nodes: made cleared from heap category 4, released without being freed (the caller
// owns the record), and unlinked from the singly linked list of the nodes of their owner.
#include "game/system/scene_nodes.h"

#include "game/mesh/mesh_objects.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "runtime/guest.h"

// r3 = a new cleared 144-byte node with flag word 5, or 0 when memory runs out.
GUEST_FN(8007FFD0, 112, sys::resource_alloc_init) {
  uint32_t node = sys::mem_alloc(c, sys::scene_node::kSize, sys::scene_node::kHeapCategory);
  if (node != 0) {
    mem_fill(node, 0, sys::scene_node::kSize);
    W32(node + sys::scene_node::kFlags, sys::scene_node::kFlagsMade);
  }
  c->r[3] = node;
}

// r3 = node, r4 = flag byte: detaches its instance, clears +116, destroys its mesh when the
// flag is set and frees its owned block. The node itself stays allocated.
GUEST_FN(80080040, 132, sys::resource_release) {
  uint32_t node = c->r[3];
  bool destroy_mesh = uint8_t(c->r[4]) != 0;
  if (R32(node + sys::scene_node::kInstanceTable) != 0) sys::instance_detach(c, node);
  W32(node + sys::scene_node::kAnimation, 0);
  if (destroy_mesh && R32(node + sys::scene_node::kMesh) != 0)
    mesh::mesh_destroy(c, node + sys::scene_node::kMesh);
  uint32_t block = R32(node + sys::scene_node::kBlock);
  if (block != 0) sys::mem_free(c, block, sys::scene_node::kHeapCategory);
}

// r3 = node: takes it out of its owner's list of nodes and clears its owner. A node missing
// from the list only loses its owner.
GUEST_FN(800800C4, 160, sys::object_unlink_from_owner) {
  uint32_t node = c->r[3];
  uint32_t owner = R32(node + sys::scene_node::kOwner);
  if (owner == 0) return;
  uint32_t link = owner + sys::scene_node::kFirstChild;
  for (uint32_t cur = R32(link); cur != 0; cur = R32(link)) {
    if (cur == node) {
      W32(link, R32(node + sys::scene_node::kNext));
      break;
    }
    link = cur + sys::scene_node::kNext;
    irq_check(c);
  }
  W32(node + sys::scene_node::kOwner, 0);
}
