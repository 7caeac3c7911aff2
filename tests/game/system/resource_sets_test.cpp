#include "game/system/resource_sets.h"

#include <algorithm>

#include "formats/game/system/sample_files.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/scene_nodes.h"
#include "runtime/clock.h"
#include "sdk/os/os.h"
#include "tests/game/system/system_fixture.h"
#include "tests/support/log_capture.h"

namespace {
constexpr uint32_t kName = 0x80300000, kOut = 0x80300100;
namespace rs = sys::resource_set;
namespace node = sys::scene_node;
namespace mesh_rec = sys::resource_set_mesh;

class ResourceSetTest : public SystemTest {
 protected:
  uint32_t alloc(uint32_t size) { return sys::mem_alloc(&c, size, 4); }
  uint32_t mem1_free() { return mem_heap_free_bytes(R32(sys::kHeapHandles)); }
};

TEST_F(ResourceSetTest, LoadStoresTheHandleOrAnswersMinusOne) {
  disc_file("sets/s1.set", sample_files::set_file());
  put_str(kName, "sets/s1.set");
  EXPECT_EQ(sys::resource_set_load(&c, kName, kOut, 1), 1);
  uint32_t set = R32(kOut);
  ASSERT_NE(set, 0u);
  EXPECT_EQ(get_str(R32(set + rs::kFileData)), sample_files::set_file());
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);  // the file left the table; its data is the set's
  put_str(kName, "sets/none.set");
  put_u32(kOut, 0x12345678);
  EXPECT_EQ(sys::resource_set_load(&c, kName, kOut, 1), -1);
  EXPECT_EQ(R32(kOut), 0u);
  EXPECT_EQ(sys::resource_set_load_fail(&c), -1);
  EXPECT_EQ(sys::resource_set_unload(&c, set, 0u, 0u), 1u);
  EXPECT_EQ(sys::resource_set_unload(&c, 0u, 0u, 0u), 0u);
}

// A set file that holds no text, or ends inside a line as one cut short does, is named with
// what that means for the set; the set is loaded from it all the same.
TEST_F(ResourceSetTest, AnEmptyOrCutSetFileIsNamed) {
  struct Case {
    const char* what;
    std::string data;
    std::string log;
  } cases[] = {
      {"whole", "mesh a\r\nmesh b\n", ""},
      {"no bytes", "", "[files] set file s.set is empty: the set holds nothing from it\n"},
      {"zero bytes only", std::string(23, '\0'),
       "[files] set file s.set is empty (its 23 bytes are all zero): the set holds nothing from "
       "it\n"},
      {"cut in line 2", "mesh a\nmes",
       "[files] set file s.set ends inside line 2, as a file cut there does: that line may be cut "
       "short, and what followed it is missing from the set\n"},
  };
  put_str(kName, "s.set");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    disc_file("s.set", k.data);
    LogCapture log;
    ASSERT_EQ(sys::resource_set_load(&c, kName, kOut, 1), 1);
    EXPECT_EQ(log.text(), k.log);
    const uint32_t set = R32(kOut);
    EXPECT_EQ(get_bytes(R32(set + rs::kFileData), k.data.size()),
              std::vector<uint8_t>(k.data.begin(), k.data.end()));
    EXPECT_EQ(sys::resource_set_unload(&c, set, 0u, 0u), 1u);
  }
}

TEST_F(ResourceSetTest, UnloadWaitsForBusyElementsAndFreesEverything) {
  sys::mem_new(&c, 16u);  // heaps exist
  uint32_t baseline = mem1_free();
  uint32_t set = alloc(rs::kSize);
  // Each array has one entry past its count, with a mesh or a material: it is not released.
  uint32_t elems = alloc(4 * node::kSize);
  uint32_t meshes = alloc(3 * mesh_rec::kSize);
  put_u32(set + rs::kElementCount, 3);
  put_u32(set + rs::kElements, elems);
  put_u32(set + rs::kMeshCount, 2);
  put_u32(set + rs::kMeshes, meshes);
  put_u32(set + rs::kPaths, alloc(104));
  put_u32(elems + node::kMesh, 0x80600000);  // element 0 carries a mesh
  put_u32(elems + node::kSize + node::kFlags, node::kFlagTransformPending | 0x10);
  put_u32(elems + 2 * node::kSize + node::kBlock, alloc(50));
  put_u32(meshes + mesh_rec::kMaterial, 0x80610000);
  put_u32(meshes + mesh_rec::kSize + mesh_rec::kBlock, alloc(70));
  put_u32(elems + 3 * node::kSize + node::kMesh, 0x80600100);
  put_u32(meshes + 2 * mesh_rec::kSize + mesh_rec::kMaterial, 0x80610100);
  int sleeps = 0;
  Fake sleep(os::OSSleepTicks, [&](Ctx*) {  // another thread finishes the busy element
    if (++sleeps == 3) put_u32(elems + node::kSize + node::kFlags, 0x10);
  });
  Fake mesh_destroy(mesh::mesh_destroy);
  Fake material_free(mesh::mesh_material_free);
  EXPECT_EQ(sys::resource_set_unload(&c, set, 1u, 0u), 1u);
  EXPECT_EQ(sleep.count(), 3u);
  EXPECT_EQ(sleep.call(0).arg(1), uint32_t(kTimeBaseHz / 1000));
  ASSERT_EQ(mesh_destroy.count(), 1u);
  EXPECT_EQ(mesh_destroy.call(0).arg(0), elems + node::kMesh);
  ASSERT_EQ(material_free.count(), 1u);
  EXPECT_EQ(material_free.call(0).arg(0), meshes + mesh_rec::kMaterial);
  // Elements are released in order: element 0's mesh went before the wait on element 1.
  auto& order = fake_call_order();
  auto first_sleep = std::find(order.begin(), order.end(), uint32_t(os::OSSleepTicks));
  auto destroy = std::find(order.begin(), order.end(), uint32_t(mesh::mesh_destroy));
  EXPECT_LT(destroy - order.begin(), first_sleep - order.begin());
  EXPECT_EQ(mem1_free(), baseline);
  EXPECT_TRUE(mem_heap_check(R32(sys::kHeapHandles)));
}
}  // namespace
