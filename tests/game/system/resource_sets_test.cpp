#include "game/system/files.h"
#include "game/system/resource_sets.h"
#include "runtime/clock.h"

#include <algorithm>
#include "tests/game/system/system_fixture.h"

namespace {
constexpr uint32_t kName = 0x80300000, kOut = 0x80300100;

class ResourceSetTest : public SystemTest {
 protected:
  uint32_t alloc(uint32_t size) { return run(0x80049AD0, size, 4); }
  uint32_t mem1_free() { return mem_heap_free_bytes(R32(kHeapHandles)); }
};

TEST_F(ResourceSetTest, LoadStoresTheHandleOrAnswersMinusOne) {
  disc_file("sets/s1.set", "set data");
  put_str(kName, "sets/s1.set");
  EXPECT_EQ(run(kFnResourceSetLoad, kName, kOut, 1), 1u);
  uint32_t set = R32(kOut);
  ASSERT_NE(set, 0u);
  EXPECT_EQ(get_str(R32(set + kSetFileData)), "set data");
  EXPECT_EQ(R32(kOpenFileCount), 0u);  // the file left the table; its data is the set's
  put_str(kName, "sets/none.set");
  put_u32(kOut, 0x12345678);
  EXPECT_EQ(run(kFnResourceSetLoad, kName, kOut, 1), 0xFFFFFFFFu);
  EXPECT_EQ(R32(kOut), 0u);
  EXPECT_EQ(run(kFnResourceSetLoadFail), 0xFFFFFFFFu);
  EXPECT_EQ(run(kFnResourceSetUnload, set, 0, 0), 1u);
  EXPECT_EQ(run(kFnResourceSetUnload, 0, 0, 0), 0u);
}

TEST_F(ResourceSetTest, UnloadWaitsForBusyElementsAndFreesEverything) {
  run(0x8004A378, 16);  // heaps exist
  uint32_t baseline = mem1_free();
  uint32_t set = alloc(kResourceSetSize);
  uint32_t elems = alloc(3 * kElementSize);
  uint32_t meshes = alloc(2 * kMeshRecordSize);
  put_u32(set + kSetElementCount, 3);
  put_u32(set + kSetElements, elems);
  put_u32(set + kSetMeshCount, 2);
  put_u32(set + kSetMeshes, meshes);
  put_u32(set + kSetPaths, alloc(104));
  put_u32(elems + kElementMesh, 0x80600000);  // element 0 carries a mesh
  put_u32(elems + kElementSize + kElementFlags, kElementBusy | 0x10);
  put_u32(elems + 2 * kElementSize + kElementBlock, alloc(50));
  put_u32(meshes + kMeshRecordMaterial, 0x80610000);
  put_u32(meshes + kMeshRecordSize + kMeshRecordBlock, alloc(70));
  int sleeps = 0;
  Fake sleep(0x800C03EC, [&](Ctx*) {  // another thread finishes the busy element
    if (++sleeps == 3) put_u32(elems + kElementSize + kElementFlags, 0x10);
  });
  Fake mesh_destroy(0x800574C4);
  Fake material_free(0x800586A4);
  EXPECT_EQ(run(kFnResourceSetUnload, set, 1, 0), 1u);
  EXPECT_EQ(sleep.count(), 3u);
  EXPECT_EQ(sleep.call(0).arg(1), uint32_t(kTimeBaseHz / 1000));
  ASSERT_EQ(mesh_destroy.count(), 1u);
  EXPECT_EQ(mesh_destroy.call(0).arg(0), elems + kElementMesh);
  ASSERT_EQ(material_free.count(), 1u);
  EXPECT_EQ(material_free.call(0).arg(0), meshes + kMeshRecordMaterial);
  // Elements are released in order: element 0's mesh went before the wait on element 1.
  auto& order = fake_call_order();
  auto first_sleep = std::find(order.begin(), order.end(), 0x800C03ECu);
  auto destroy = std::find(order.begin(), order.end(), 0x800574C4u);
  EXPECT_LT(destroy - order.begin(), first_sleep - order.begin());
  EXPECT_EQ(mem1_free(), baseline);
  EXPECT_TRUE(mem_heap_check(R32(kHeapHandles)));
}

TEST_F(ResourceSetTest, FileSetListFillsTheTable) {
  put_str(0x80199EDA, "pre");
  put_str(0x80199EDF, "variant_b\\");
  put_str(0x80199EEA, "c/");
  disc_file("sets.txt",
            "; demo sets\n"
            "stage1.def shared1 setA setB\r\n"
            "\n"
            "stage2.def shared2\n"
            "stage3.def s3 n1 n2 n3 n4 n5 n6\n");
  put_str(kName, "sets.txt");
  EXPECT_EQ(run(kFnFileSetLoad, kName), 3u);
  EXPECT_EQ(get_str(kPathPrefixes), "pre");
  EXPECT_EQ(get_str(kPathPrefixes + 64), "variant_b\\");
  EXPECT_EQ(get_str(kPathPrefixes + 128), "c/");
  uint32_t r0 = kFileSetTable, r1 = r0 + kFileSetRecordSize, r2 = r1 + kFileSetRecordSize;
  EXPECT_EQ(get_str(r0 + kFileSetDefinition), "stage1.def");
  EXPECT_EQ(get_str(r0 + kFileSetShared), "shared1");
  ASSERT_EQ(R32(r0 + kFileSetNameCount), 2u);
  EXPECT_EQ(get_str(R32(R32(r0 + kFileSetNames))), "setA");
  EXPECT_EQ(get_str(R32(R32(r0 + kFileSetNames) + 4)), "setB");
  EXPECT_EQ(R32(r1 + kFileSetNames), 0u);  // no names: not usable for a demo
  EXPECT_EQ(R32(r1 + kFileSetNameCount), 0u);
  EXPECT_EQ(R32(r2 + kFileSetNameCount), kFileSetNameMax);
  EXPECT_EQ(get_str(R32(R32(r2 + kFileSetNames) + 16)), "n5");
  EXPECT_EQ(R32(kOpenFileCount), 0u);
  put_str(kName, "missing.txt");
  EXPECT_EQ(run(kFnFileSetLoad, kName), 0u);
}

TEST_F(ResourceSetTest, StepCopiesThroughTheFlushingCopy) {
  put_str(0x80300400, "0123456789AB");
  EXPECT_EQ(run(kFnResourceSetStep, 0x80300500, 0x80300400, 12), 0x80300500u);
  EXPECT_EQ(get_str(0x80300500, 12), "0123456789AB");
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{0x80004338, 0x800B8B1C}));
}
}  // namespace
