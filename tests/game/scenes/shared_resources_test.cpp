/*
 * Exercises loading, refreshing and releasing a shared resource whose state lives in a few guest
 * globals: the record pointer, the count of open descriptors, a countdown and the last value
 * shown. Load opens a descriptor, raises the count, replaces the record and builds a mesh that the
 * descriptor's fill routine then draws into. Update calls that routine again with a bounded value,
 * and release closes as many descriptors as were counted before letting the record go. The system
 * and mesh calls are faked, so the tests judge call order, arguments and the words left in memory.
 */
#include "game/scenes/shared_resources.h"

#include "game/mesh/fixed_generators.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/system/resource_records.h"
#include "game/system/scene_nodes.h"
#include "tests/support/guest_test.h"

namespace {
namespace sd = scenes::shared_descriptor;
namespace mat = mesh::mesh_material;
namespace node = sys::scene_node;
using scenes::kSharedResourceDescriptor;

// Separate guest addresses stand for the objects, so a pointer stored in the wrong field is
// noticed. kFillRoutine is a code address: a fake sits there, and the call made through the
// descriptor's fill word lands on it.
constexpr uint32_t kName = 0x80500000, kRecord = 0x80501000, kOldRecord = 0x80502000;
constexpr uint32_t kMesh = 0x80503000, kSub = 0x80504000, kFillRoutine = 0x80505000;
constexpr uint32_t kSession = 0x80506000;

// The default answers let a load succeed from start to end; a test overrides just the answer it
// wants to fail or change. The allocation fake hands out kRecord until told otherwise, so a test
// that needs two distinct records must change its answer between loads.
class SharedResourcesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_str(kName, "shared.tpl");
    put_u16(kSharedResourceDescriptor + sd::kMeshParamA, 64);
    put_u16(kSharedResourceDescriptor + sd::kMeshParamB, 32);
    put_u32(kSharedResourceDescriptor + sd::kSubValue, 0x1234);
    put_u32(kSharedResourceDescriptor + sd::kFill, kFillRoutine);
    put_u32(kRecord + node::kFlags, node::kFlagsMade);
    // The material is reached through the mesh's pointer, which is why the tests look for material
    // writes at kSub.
    put_u32(kMesh + mesh::mesh_object::kMaterial, kSub);
    open.returns(1);
    alloc.returns(kRecord);
    clear.returns(0);
    generate.returns(kMesh);
  }
  Fake open{sys::build_resource_path};
  Fake alloc{sys::resource_alloc_init};
  Fake clear{sys::resource_record_clear};
  Fake generate{mesh::mesh_generate_b};
  Fake release{sys::resource_release};
  Fake hook{sys::object_call_hook};
  Fake fill{kFillRoutine};
};

TEST_F(SharedResourcesTest, LoadMakesTheRecordAndFillsItsMesh) {
  fake_call_order().clear();
  put_u32(kSharedResourceDescriptor + sd::kFill, kFillRoutine);
  EXPECT_EQ(scenes::game_shared_resources_load(&c, kName), 1);
  EXPECT_EQ(
      fake_call_order(),
      (std::vector<uint32_t>{sys::build_resource_path, sys::resource_alloc_init,
                             sys::resource_record_clear, mesh::mesh_generate_b, kFillRoutine}));
  EXPECT_EQ(open.call(0).arg(0), kName);
  EXPECT_EQ(open.call(0).arg(1), kSharedResourceDescriptor);
  EXPECT_EQ(open.call(0).arg(2), 4u);
  EXPECT_EQ(clear.call(0).arg(0), kRecord);
  EXPECT_EQ(generate.call(0).arg(0), 64u) << "the u16 at +0x0A first";
  EXPECT_EQ(generate.call(0).arg(1), 32u);
  const FakeCall& f = fill.call(0);
  EXPECT_EQ(f.arg(0), kSharedResourceDescriptor);
  EXPECT_EQ(f.arg(1), 0u);
  EXPECT_EQ(f.arg(3), 0u);
  EXPECT_EQ(f.arg(5), 0u);
  EXPECT_EQ(R32(scenes::kSharedResourceRecord), kRecord);
  EXPECT_EQ(R32(kRecord + node::kFlags), 9u) << "5: bit 2 cleared, bit 3 set";
  EXPECT_EQ(R32(kRecord + node::kMesh), kMesh);
  EXPECT_EQ(R32(kSub + mat::kMovieA), 0x1234u);
  EXPECT_EQ(R32(kSub + mat::kQuad), 1u);
  EXPECT_EQ(R32(scenes::kSharedResourceCount), 1u);
  EXPECT_EQ(release.count(), 0u) << "nothing to release the first time";
}

TEST_F(SharedResourcesTest, LoadFlagBitsFromAnyStart) {
  struct Case {
    uint32_t before, after;
  };
  // The result is the old value with bits 1 and 2 cleared and bit 3 set, the rest kept: 0x16 loses
  // 6 to become 0x10, then gains 8 to give 0x18.
  for (const Case& k : {Case{0, 8}, Case{0xFFFFFFFF, 0xFFFFFFF9}, Case{2, 8}, Case{0x16, 0x18}}) {
    put_u32(kRecord + node::kFlags, k.before);
    scenes::game_shared_resources_load(&c, kName);
    EXPECT_EQ(R32(kRecord + node::kFlags), k.after) << std::hex << k.before;
  }
}

TEST_F(SharedResourcesTest, FailedOpenLeavesThePreviousSet) {
  struct Case {
    uint32_t answer;
    int32_t result;
  };
  // The open's result is a byte: 0xFF and 0xFFFFFFFF are both -1.
  for (const Case& k : {Case{0, 0}, Case{0xFFFFFFFF, -1}, Case{0xFF, -1}, Case{0x100, 0}}) {
    SCOPED_TRACE(k.answer);
    open.returns(k.answer);
    put_u32(scenes::kSharedResourceRecord, kOldRecord);
    put_u32(scenes::kSharedResourceCount, 3);
    EXPECT_EQ(scenes::game_shared_resources_load(&c, kName), k.result);
    EXPECT_EQ(R32(scenes::kSharedResourceRecord), kOldRecord);
    EXPECT_EQ(R32(scenes::kSharedResourceCount), 3u);
    EXPECT_EQ(alloc.count() + release.count() + fill.count(), 0u);
  }
}

// The count is raised by a load and not restarted with the new record, so after two loads it is 2
// although one record is held.
TEST_F(SharedResourcesTest, SecondLoadReleasesThePreviousRecordAndKeepsCounting) {
  scenes::game_shared_resources_load(&c, kName);
  alloc.returns(kOldRecord);
  scenes::game_shared_resources_load(&c, kName);
  ASSERT_EQ(release.count(), 1u);
  EXPECT_EQ(release.call(0).arg(0), kRecord);
  EXPECT_EQ(release.call(0).arg(1) & 0xFF, 1u);
  EXPECT_EQ(R32(scenes::kSharedResourceRecord), kOldRecord);
  EXPECT_EQ(R32(scenes::kSharedResourceCount), 2u);
  // The next release closes two consecutive descriptors.
  scenes::game_shared_resources_release(&c);
  ASSERT_EQ(hook.count(), 2u);
  EXPECT_EQ(hook.call(0).arg(0), kSharedResourceDescriptor);
  EXPECT_EQ(hook.call(1).arg(0), kSharedResourceDescriptor + sd::kSize);
}

// A result of 0 does not mean the old set survived. The open succeeded, so the count rises to 1,
// and the previous record is released before the allocation fails; the caller still has to release
// in order to close that descriptor.
TEST_F(SharedResourcesTest, LoadWithoutMemoryCountsTheOpenButMakesNothing) {
  alloc.returns(0);
  put_u32(scenes::kSharedResourceRecord, kOldRecord);
  EXPECT_EQ(scenes::game_shared_resources_load(&c, kName), 0);
  EXPECT_EQ(release.count(), 1u) << "the previous record went first";
  EXPECT_EQ(R32(scenes::kSharedResourceRecord), 0u);
  EXPECT_EQ(R32(scenes::kSharedResourceCount), 1u);
  EXPECT_EQ(clear.count() + generate.count() + fill.count(), 0u);
  scenes::game_shared_resources_release(&c);
  EXPECT_EQ(hook.count(), 1u) << "the open descriptor is closed";
  EXPECT_EQ(release.count(), 1u) << "no record to release";
}

TEST_F(SharedResourcesTest, LoadWithoutMeshOrFillRoutine) {
  // A missing mesh does not fail the load: the fill routine still runs, but the material is left
  // alone because there is no mesh to reach it through.
  generate.returns(0);
  EXPECT_EQ(scenes::game_shared_resources_load(&c, kName), 1);
  EXPECT_EQ(R32(kRecord + node::kMesh), 0u);
  EXPECT_EQ(R32(kSub + mat::kQuad), 0u);
  EXPECT_EQ(fill.count(), 1u);
  put_u32(kSharedResourceDescriptor + sd::kFill, 0);
  generate.returns(kMesh);
  EXPECT_EQ(scenes::game_shared_resources_load(&c, kName), 1);
  EXPECT_EQ(fill.count(), 1u) << "no routine: no call";
  EXPECT_EQ(R32(kSub + mat::kQuad), 1u);
  EXPECT_EQ(R32(scenes::kSharedResourceCount), 2u);
}

TEST_F(SharedResourcesTest, RefreshBoundsTheValue) {
  struct Case {
    uint32_t bound, limit, value;
  };
  // The value passed on is the smaller of bound and limit, compared unsigned: 12 against 9 gives
  // 9, and 0xFFFFFFFF against 7 gives 7, where a signed comparison would have picked -1.
  const Case cases[] = {{5, 9, 5}, {9, 9, 9}, {12, 9, 9}, {0, 9, 0}, {0xFFFFFFFF, 7, 7}};
  scenes::game_shared_resources_load(&c, kName);
  put_u32(play::kSessionState, kSession);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.bound << " " << k.limit);
    put_u32(kSharedResourceDescriptor + sd::kValueBound, k.bound);
    put_u32(scenes::kSharedRefreshLimit, k.limit);
    // Starting at 4 shows that a refresh does not wait for the countdown to reach zero; it goes
    // ahead and sets the countdown to 10.
    put_u8(scenes::kSharedResourceCountdown, 4);
    const size_t before = fill.count();
    scenes::game_shared_resources_update(&c);
    ASSERT_EQ(fill.count(), before + 1);
    const FakeCall& f = fill.call(before);
    EXPECT_EQ(f.arg(0), kSharedResourceDescriptor);
    EXPECT_EQ(f.arg(1), k.value);
    // Arguments start in guest register r3, so the label adds 3: argument 2 is reported as r5.
    for (int r = 2; r <= 5; ++r) EXPECT_EQ(f.arg(r), 0u) << "r" << r + 3;
    EXPECT_EQ(R32(scenes::kSharedResourceLastValue), k.value);
    EXPECT_EQ(R32(kSub + mat::kMovieAFrame), k.value);
    EXPECT_EQ(R8(scenes::kSharedResourceCountdown), 10u);
  }
}

TEST_F(SharedResourcesTest, RefreshDoesNothingButCountDownWhileUnloadedOrDisabled) {
  struct Case {
    const char* name;
    uint32_t record, session, mesh;
    uint8_t countdown_before, countdown_after;
  };
  // A zero record, session or mesh is each enough to stop the refresh. The countdown is a signed
  // byte lowered only while positive: 3 becomes 2, 0 stays 0, and 0xF0, which is -16, is not
  // touched.
  const Case cases[] = {
      {"no record", 0, kSession, kMesh, 3, 2},
      {"no session state", kRecord, 0, kMesh, 1, 0},
      {"no mesh", kRecord, kSession, 0, 0, 0},
      {"a negative countdown stays", 0, 0, 0, 0xF0, 0xF0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(scenes::kSharedResourceRecord, k.record);
    put_u32(play::kSessionState, k.session);
    put_u32(kRecord + node::kMesh, k.mesh);
    put_u8(scenes::kSharedResourceCountdown, k.countdown_before);
    // 77 is a marker that would be overwritten if a refresh got as far as storing its value.
    put_u32(scenes::kSharedResourceLastValue, 77);
    scenes::game_shared_resources_update(&c);
    EXPECT_EQ(fill.count(), 0u);
    EXPECT_EQ(R8(scenes::kSharedResourceCountdown), k.countdown_after);
    EXPECT_EQ(R32(scenes::kSharedResourceLastValue), 77u);
  }
}

TEST_F(SharedResourcesTest, ReleaseWithNothingLoaded) {
  put_u32(scenes::kSharedResourceRecord, kRecord);
  // The count governs the closing and the pointer governs the record, independently: with a count
  // of 0 nothing is closed, yet the record is still released. Its pointer is then zeroed, which
  // keeps the second call from releasing it twice.
  put_u32(scenes::kSharedResourceCount, 0);
  scenes::game_shared_resources_release(&c);
  EXPECT_EQ(hook.count(), 0u);
  ASSERT_EQ(release.count(), 1u);
  EXPECT_EQ(release.call(0).arg(0), kRecord);
  EXPECT_EQ(R32(scenes::kSharedResourceRecord), 0u);
  scenes::game_shared_resources_release(&c);
  EXPECT_EQ(release.count(), 1u) << "a null record is not released";
  EXPECT_EQ(R32(scenes::kSharedResourceCount), 0u);
}

TEST_F(SharedResourcesTest, ReleaseClosesBeforeReleasingTheRecord) {
  scenes::game_shared_resources_load(&c, kName);
  // Drops the calls made by the load, so the comparison sees the release alone.
  fake_call_order().clear();
  scenes::game_shared_resources_release(&c);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{sys::object_call_hook, sys::resource_release}));
  EXPECT_EQ(R32(scenes::kSharedResourceCount), 0u);
  EXPECT_EQ(R32(scenes::kSharedResourceRecord), 0u);
}
}  // namespace
