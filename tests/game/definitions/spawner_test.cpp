/*
 * Runs the defs::spawner_* functions against guest memory set up by hand, with faked engine calls
 * around them, and checks the state words and the recorded calls afterwards. SpawnerTest holds the
 * shared fakes and the helpers that read the spawner through the pointer at kSpawnerStatePtr, so
 * these follow a reset and a new build by themselves. SpawnTest adds fakes for slot taking and
 * placement in order to look at spawning alone, and PlaceTest fakes the two matrix turners. Most
 * tests build the state with init first, and one that wants a second state must call spawner_reset
 * before it.
 */
#include "game/definitions/spawner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/game/definitions/spawner_files.h"
#include "game/definitions/spawner_camera.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/mesh_tables.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/system/scene_nodes.h"
#include "sdk/crt/crt.h"
#include "tests/game/math/unit_constants.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"
#include "tests/support/mem_fakes.h"

namespace {
namespace S = defs::spawner_state;
namespace I = defs::spawner_instance;
namespace N = sys::scene_node;
namespace FH = sys::file_handle;
namespace MR = sys::media_record;
namespace MO = mesh::mesh_object;

// Scratch guest memory of the tests.
constexpr uint32_t kTableA = 0x80510000u, kTableB = 0x80511000u;
constexpr uint32_t kFileName = 0x80512000u, kHandle = 0x80513000u, kFileData = 0x80520000u;
// The acquire fake and make_live both hand out meshes from here, 0x100 bytes apart, and share the
// counter meshes_made, so two slots of a test do not end up with the same mesh. The third mesh,
// for example, lies at 0x80600200.
constexpr uint32_t kMeshes = 0x80600000u;
constexpr uint32_t kOwner = 0x80580000u, kOtherChild = 0x80581000u;
constexpr uint32_t kPos = 0x80590000u, kDir = 0x80590010u, kSecond = 0x80590020u;
constexpr uint32_t kName = 0x80590100u;
constexpr uint32_t kTableC = 0x805A0000u, kTableD = 0x805B0000u;
constexpr uint32_t kHook = 0x80001000u;  // a frame routine of a resource record

// These values are exact in binary, which is why the tests can compare floats with EXPECT_EQ.
// kFraction has two uses in the code under test: a fade starts below this share of the lifetime
// (10 x 0.5 = 5), and it is also the base of the random size factor of a spawn.
constexpr float kStep = 0.5f, kFraction = 0.5f, kFadeScale = 2.0f, kDefault = 1.0f;
// The two scales differ so that a placed size tells which one was used: with a random part of zero
// a texture gives 3 x 0.5 = 1.5 and a resource record 5 x 0.5 = 2.5.
constexpr float kTextureScale = 3.0f, kRecordScale = 5.0f, kRandomStep = 1.0f / 32768.0f;

class SpawnerTest : public GuestTest {
 protected:
  // The heap keeps its allocations and frees in order, and the tests lean on that: they compare
  // block sizes, count the frees and pick a single allocation to fail by its number.
  GuestHeap heap{0x81000000u, 8};
  std::vector<std::string> print_texts;  // the text each debug line was given in r4, if any
  // The second argument of a debug line may be a plain number, so it is read as text only when it
  // lies inside guest memory. Otherwise an empty string is stored, which keeps print_texts in step
  // with print.calls().
  Fake print{
      sys::debug_print_alt, [this](Ctx* k) {
        const uint32_t a = k->r[4];
        print_texts.push_back(a >= kMem1Base && a < kMem1Base + kMem1Size ? get_str(a, 300) : "");
      }};
  // When set, both mesh tables come back as 0. Otherwise the size asked for selects the answer:
  // 250 meshes give kTableA, another size kTableB, so later checks can tell the two tables apart
  // by address.
  bool tables_fail = false;
  Fake table_create{mesh::mesh_table_create, [this](Ctx* k) {
                      k->r[3] = tables_fail ? 0u : (k->r[3] == 250 ? kTableA : kTableB);
                    }};
  Fake table_destroy{mesh::mesh_table_destroy};
  // Makes mesh_table_acquire return 0. A mesh that is handed out is zeroed first, so flags, radius
  // and the like start from 0 unless a test writes them.
  bool acquire_fails = false;
  uint32_t meshes_made = 0;
  Fake acquire{mesh::mesh_table_acquire, [this](Ctx* k) {
                 if (acquire_fails) {
                   k->r[3] = 0;
                   return;
                 }
                 const uint32_t m = kMeshes + 0x100 * meshes_made++;
                 mem_fill(m, 0, MO::kSize);
                 k->r[3] = m;
               }};
  // The code under test looks only at the low byte of this result: 0 there means the mesh was not
  // released and produces a debug line. The default 1 keeps the other tests free of such lines.
  uint32_t release_result = 1;
  Fake release{mesh::mesh_release, [this](Ctx* k) { k->r[3] = release_result; }};
  std::vector<std::string> loaded;  // names given to texture_load, in order
  std::set<std::string> bad_textures;
  // The name is recorded before the result is chosen, so loaded also lists textures that fail. A
  // name in bad_textures gives handle 0.
  Fake tex_load{draw2d::texture_load, [this](Ctx* k) {
                  const std::string n = get_str(k->r[3]);
                  loaded.push_back(n);
                  // A parse that no longer moves through its file would define names for ever:
                  // past 64 the file's cursor goes to its end, so that the test fails instead.
                  if (loaded.size() > 64)
                    put_u32(kHandle + FH::kCursor,
                            R32(kHandle + FH::kData) + R32(kHandle + FH::kLoadedSize));
                  k->r[3] = bad_textures.count(n) ? 0u : handle_of(n);
                }};
  Fake tex_release{draw2d::texture_release};
  Fake tex_width{draw2d::texture_width};
  Fake tex_height{draw2d::texture_height};
  Fake file_load{sys::file_load};
  Fake file_close{sys::file_close};
  std::vector<std::string> resolved;  // names given to file_name_resolve, in order
  // A negative result stands for a name that is not known. Tests of resource records set the index
  // of the record here.
  int32_t resolve_result = -1;
  Fake resolve{sys::file_name_resolve, [this](Ctx* k) {
                 resolved.push_back(get_str(k->r[3]));
                 k->r[3] = uint32_t(resolve_result);
               }};
  Fake attach{sys::instance_attach};
  Fake detach{sys::instance_detach};
  Fake unlink{sys::object_unlink_from_owner};
  Fake set_texture{mesh::mesh_set_texture};
  Fake rgba{mesh::mesh_set_rgba};
  Fake brightness{mesh::mesh_set_brightness};
  Fake movie{sys::movie_texture_release_if_set};
  Fake view{flow::view_volume_test};
  Fake copy{sys::memcpy_flush, fake_memcpy_body};

  // The same handle for the same name, as texture_load gives.
  std::map<std::string, uint32_t> handles;
  // Handles count up from 0x100, so they are never 0, the value for a failed load. The right side
  // of the assignment is evaluated before handles[n] adds its entry: the first name gets 0x100 and
  // the second 0x101.
  uint32_t handle_of(const std::string& n) {
    auto it = handles.find(n);
    if (it != handles.end()) return it->second;
    return handles[n] = 0x100u + uint32_t(handles.size());
  }

  // The code under test reads its constants from guest memory, so they must be in place before a
  // spawner function runs. file_load answers 0 by default, which makes a build take the path of
  // the missing file; a test that calls give_file replaces that answer. Derived fixtures call this
  // first and build on it.
  void SetUp() override {
    GuestTest::SetUp();
    file_load.returns(0);
    put_unit_constants(1.0e-6f);
    tex_width.returns(64);
    tex_height.returns(32);
    view.returns(0);
    put_f32(defs::kImgSpawnerZero, 0.0f);
    put_f32(defs::kImgSpawnerStep, kStep);
    put_f32(defs::kImgSpawnerFraction, kFraction);
    put_f32(defs::kImgSpawnerFadeScale, kFadeScale);
    put_f64(defs::kImgSpawnerU32Bias, 4503599627370496.0);
    put_f32(defs::kImgSpawnerDefaultValue, kDefault);
    put_f32(defs::kImgSpawnerTextureScale, kTextureScale);
    put_f32(defs::kImgSpawnerRecordScale, kRecordScale);
    put_f32(defs::kImgSpawnerRandomStep, kRandomStep);
    put_f32(defs::kImgSpawnerTakeTime, 1.0e9f);
    spawner_files::put_texts();
    put_str(kFileName, "spawn.txt");
    put_u32(defs::kPlayInstanceTableC, kTableC);
    put_u32(defs::kPlayInstanceTableD, kTableD);
    put_u32(defs::kSpawnerGate, 0);
  }

  // A spawner built with no definition file.
  uint32_t init() {
    // The result is 1 even when the definition file is missing; 0 means that the build failed and
    // -1 that a spawner exists already. A test that builds again must therefore reset first, or
    // this check fails. If give_file was called before, its text is parsed within this call.
    EXPECT_EQ(defs::spawner_init(&c, kFileName), 1);
    return R32(defs::kSpawnerStatePtr);
  }
  // The definition file file_load hands out next: a handle over `text` in guest memory.
  void give_file(const std::string& text) {
    // The handle is cleared so that nothing of an earlier file stays in it. The text gets no
    // terminator, and bytes of a longer earlier text may remain behind it, so kLoadedSize alone
    // marks where the file ends.
    mem_fill(kHandle, 0, FH::kSize);
    put_bytes(kFileData, std::vector<uint8_t>(text.begin(), text.end()));
    put_u32(kHandle + FH::kData, kFileData);
    put_u32(kHandle + FH::kBuffer, kFileData);
    put_u32(kHandle + FH::kCursor, kFileData);
    put_u32(kHandle + FH::kLoadedSize, uint32_t(text.size()));
    file_load.returns(kHandle);
  }
  // The pointer is read anew on every use, so it is 0 after a reset and the new block after
  // another build. The helpers below add offsets to it and must not be used while it is 0.
  static uint32_t state() { return R32(defs::kSpawnerStatePtr); }
  static uint32_t slot(int32_t i) { return R32(state() + S::kSlots + 4 * uint32_t(i)); }
  static uint32_t res(uint32_t slot) { return R32(slot + I::kResource); }
  // The state keeps counts, capacities, index arrays and value arrays of the five kinds as runs of
  // 32-bit words, so the word of kind k lies 4 x k bytes in. For kind 2 that is offset 8, which
  // some tests write out.
  static int32_t list_count(int32_t k) { return int32_t(R32(state() + S::kListCounts + 4 * k)); }
  // Two reads are needed: the first fetches the array of kind k from the state, the second entry j
  // from that array. The array may move when the list grows, so its address is not kept.
  static int32_t list_index(int32_t k, int32_t j) {
    return int32_t(R32(R32(state() + S::kListIndices + 4 * k) + 4 * j));
  }
  static float list_value(int32_t k, int32_t j) {
    return RF32(R32(state() + S::kListValues + 4 * k) + 4 * j);
  }
  static uint32_t definition(int32_t i) { return R32(R32(state() + S::kDefinitions) + 4 * i); }
  // Slot i made live in `st` with `left` of `life` time, a mesh of its own and optionally an owner
  // and an attached instance.
  void make_live(int32_t i, int32_t st, float left, float life = 10.0f, uint8_t prio = 0,
                 uint32_t owner = 0, bool attached = false) {
    // Writes the fields directly and goes through neither slot taking nor spawning. An instance
    // counts as attached when its instance table word is not 0. The index, the frame fields and
    // both brightness bytes are left alone, so a test that depends on them writes them afterwards.
    // A mesh the slot already had is simply replaced, without a release.
    const uint32_t s = slot(i);
    const uint32_t m = kMeshes + 0x100 * meshes_made++;
    mem_fill(m, 0, MO::kSize);
    put_u32(s + I::kState, uint32_t(st));
    put_f32(s + I::kTimeLeft, left);
    put_f32(s + I::kLifetime, life);
    put_u8(s + I::kPriority, prio);
    put_u32(s + I::kOwner, owner);
    put_u32(res(s) + N::kMesh, m);
    put_u32(res(s) + N::kInstanceTable, attached ? kTableC : 0u);
  }
  // The first argument of a debug line is the guest address of its format text, so tests compare
  // it with the address constants and not with the words.
  std::vector<uint32_t> print_formats() const {
    std::vector<uint32_t> v;
    for (const FakeCall& k : print.calls()) v.push_back(k.arg(0));
    return v;
  }
};

// ---- spawner_init / spawner_reset ----

TEST_F(SpawnerTest, InitBuildsTheStateWithFreeSlotsAndEmptyLists) {
  const uint32_t s = init();
  ASSERT_NE(s, 0u);
  EXPECT_EQ(heap.size_of(s), S::kSize);
  EXPECT_EQ(heap.category_of(s), uint32_t(S::kHeapCategory));
  EXPECT_EQ(R32(s + S::kCount), 0u);
  EXPECT_EQ(R32(s + S::kCapacity), 32u);
  // 32 entries of 4 bytes. The kind lists below start with room for 8 entries, so each of their
  // arrays takes 32 bytes.
  EXPECT_EQ(heap.size_of(R32(s + S::kDefinitions)), 128u);
  EXPECT_NE(R32(s + S::kRegistry), 0u);
  EXPECT_EQ(R32(s + S::kMeshTable), kTableA);
  EXPECT_EQ(R32(s + S::kMeshTableB), kTableB);
  // Two tables are made, for 250 and for 16 meshes. The first has as many places as there are
  // slots.
  ASSERT_EQ(table_create.count(), 2u);
  EXPECT_EQ(table_create.call(0).arg(0), 250u);
  EXPECT_EQ(table_create.call(0).arg(1), 0u);
  EXPECT_EQ(table_create.call(1).arg(0), 16u);
  EXPECT_EQ(table_create.call(1).arg(1), 1u);
  EXPECT_EQ(R32(s + S::kLastSlot), 0u);
  // Collects the scene nodes to prove that no two slots share one: 250 different addresses must be
  // left at the end. State 3, checked in the loop, marks a free slot.
  std::set<uint32_t> seen;
  for (int32_t i = 0; i < 250; ++i) {
    const uint32_t sl = slot(i);
    ASSERT_NE(sl, 0u) << i;
    EXPECT_EQ(heap.size_of(sl), I::kSize);
    EXPECT_EQ(R32(sl + I::kState), 3u);
    EXPECT_EQ(RF32(sl + I::kTimeLeft), 0.0f);
    EXPECT_EQ(R32(sl + I::kOwner), 0u);
    EXPECT_EQ(heap.size_of(res(sl)), N::kSize);
    seen.insert(res(sl));
  }
  EXPECT_EQ(seen.size(), 250u);
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(list_count(k), 0);
    EXPECT_EQ(R32(s + S::kListCapacities + 4 * k), 8u);
    EXPECT_EQ(heap.size_of(R32(s + S::kListIndices + 4 * k)), 32u);
    EXPECT_EQ(heap.size_of(R32(s + S::kListValues + 4 * k)), 32u);
  }
  // The file was asked for (missing here: one debug line naming it).
  ASSERT_EQ(file_load.count(), 1u);
  EXPECT_EQ(file_load.call(0).arg(0), kFileName);
  EXPECT_EQ(file_load.call(0).arg(1), defs::kSpawnerFileMode);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), defs::kSpawnerFileMissingText);
  EXPECT_EQ(print.call(0).arg(1), kFileName);
}

// A spawner that exists is kept whole: the second call gives -1, allocates nothing and only prints
// a line. Without this refusal the first state would be lost with all its blocks.
TEST_F(SpawnerTest, SecondInitIsRefusedAndChangesNothing) {
  const uint32_t s = init();
  const size_t allocs = heap.allocs.size();
  EXPECT_EQ(defs::spawner_init(&c, kFileName), -1);
  EXPECT_EQ(state(), s);
  EXPECT_EQ(heap.allocs.size(), allocs);
  EXPECT_EQ(print_formats().back(), defs::kSpawnerExistsText);
}

// Any allocation of the build that fails releases everything made so far.
TEST_F(SpawnerTest, InitFailureReleasesEverything) {
  // Allocation order: state, definitions, registry (header, array), then per slot the block and
  // its scene node, then the kind lists.
  const struct {
    const char* what;
    // Zero-based number of the allocation to fail, or -1 for none. The state is 0, the definition
    // array 1 and the registry 2 and 3; slot i then takes 4 + 2i and its scene node 5 + 2i. The
    // last slot is thus 502, the kind lists start at 504, and their ten arrays end at 513. A new
    // allocation in the build shifts these numbers.
    int fail_at;
    bool tables;
  } cases[] = {{"state", 0, false},
               {"definition array", 1, false},
               {"registry", 2, false},
               {"first slot", 4, false},
               {"first scene node", 5, false},
               {"last slot", 4 + 2 * 249, false},
               {"first kind list", 4 + 500, false},
               {"last value array", 4 + 500 + 9, false},
               {"mesh tables", -1, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // A heap for each case makes the allocation numbers start at 0 again, so fail_at means the
    // same in every pass, and live_count covers the blocks of that pass alone.
    GuestHeap h{0x81000000u, 8};
    if (k.fail_at >= 0) h.fail_at = uint32_t(k.fail_at);
    tables_fail = k.tables;
    EXPECT_EQ(defs::spawner_init(&c, kFileName), 0);
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(h.live_count(), 0u);
    // The definition file is asked for only after all blocks and both mesh tables exist, so a
    // failed build has no file to close.
    EXPECT_EQ(file_load.count(), 0u);
  }
}

TEST_F(SpawnerTest, ResetReleasesEveryPartAndMeshesBeforeTheirTables) {
  init();
  for (const char* n : {"a", "b"}) {
    put_str(kName, n);
    ASSERT_GE(defs::spawner_define(&c, kName, 0, 1.0f), 0);
  }
  // The state decides which table a mesh goes back to: state 0 belongs to kTableA and state 2 to
  // kTableB. One live slot of each is made so that both ways are covered, and only the first has
  // an owner to be unlinked from.
  make_live(7, 0, 2.0f, 4.0f, 0, kOwner);
  make_live(9, 2, 2.0f);
  const uint32_t mesh7 = R32(res(slot(7)) + N::kMesh), mesh9 = R32(res(slot(9)) + N::kMesh);
  // Forgets the calls made by the build and the definitions, so the order checked below is that of
  // the reset alone.
  fake_call_order().clear();
  defs::spawner_reset(&c);
  EXPECT_EQ(state(), 0u);
  EXPECT_EQ(heap.live_count(), 0u);
  // One free a block, and nothing else: the word past the last kind's list (kind 0's count, 2
  // here) is no block.
  const size_t made = size_t(std::count_if(heap.allocs.begin(), heap.allocs.end(),
                                           [](const GuestHeap::Block& b) { return b.addr != 0; }));
  // An equal count catches both a block that is freed twice and a free of something that was no
  // block, which live_count alone could miss.
  EXPECT_EQ(heap.frees.size(), made);
  ASSERT_EQ(tex_release.count(), 2u);
  EXPECT_EQ(tex_release.call(0).arg(0), handles["a"]);
  EXPECT_EQ(tex_release.call(1).arg(0), handles["b"]);
  ASSERT_EQ(release.count(), 2u);
  EXPECT_EQ(release.call(0).arg(0), kTableA);
  EXPECT_EQ(release.call(0).arg(1), mesh7);
  EXPECT_EQ(release.call(1).arg(0), kTableB);
  EXPECT_EQ(release.call(1).arg(1), mesh9);
  ASSERT_EQ(unlink.count(), 1u);
  ASSERT_EQ(table_destroy.count(), 2u);
  EXPECT_EQ(table_destroy.call(0).arg(0), kTableA);
  EXPECT_EQ(table_destroy.call(1).arg(0), kTableB);
  const auto& order = fake_call_order();
  // Gives the place of the first call to a function. A function that was not called would give the
  // length of the list, but the counts checked above already prove that both were called. Meshes
  // must go back while their table still exists.
  auto first = [&](uint32_t a) { return std::find(order.begin(), order.end(), a) - order.begin(); };
  EXPECT_LT(first(mesh::mesh_release), first(mesh::mesh_table_destroy));
  // Without a spawner nothing happens.
  defs::spawner_reset(&c);
  EXPECT_EQ(table_destroy.count(), 2u);
}

// ---- spawner_define / spawner_kind_list_add ----

TEST_F(SpawnerTest, DefineGivesNewIndicesAndFillsTheKindLists) {
  init();
  // The expected index is the number of definitions before the call. The name fire is defined
  // twice and gets two entries, 0 and 2, that share a texture handle. Kind 5 belongs to no list,
  // so smoke shows up only among the definitions.
  const struct {
    const char* name;
    int32_t kind;
    float value;
    int32_t index;
  } cases[] = {
      {"fire", 0, 2.5f, 0}, {"smoke", 5, 9.0f, 1}, {"fire", 4, 0.25f, 2}, {"glow", 4, 7.0f, 3}};
  for (const auto& k : cases) {
    put_str(kName, k.name);
    EXPECT_EQ(defs::spawner_define(&c, kName, k.kind, k.value), k.index) << k.name;
  }
  EXPECT_EQ(R32(state() + S::kCount), 4u);
  EXPECT_EQ(definition(0), handles["fire"]);
  EXPECT_EQ(definition(1), handles["smoke"]);
  EXPECT_EQ(definition(2), handles["fire"]);
  EXPECT_EQ(list_count(0), 1);
  EXPECT_EQ(list_index(0, 0), 0);
  EXPECT_EQ(list_value(0, 0), 2.5f);
  EXPECT_EQ(list_count(4), 2);
  EXPECT_EQ(list_index(4, 0), 2);
  EXPECT_EQ(list_value(4, 0), 0.25f);
  EXPECT_EQ(list_index(4, 1), 3);
  for (int32_t k : {1, 2, 3}) EXPECT_EQ(list_count(k), 0);
  ASSERT_EQ(tex_load.count(), 4u);
  EXPECT_EQ(tex_load.call(0).arg(1), 0u);
  EXPECT_EQ(tex_load.call(0).arg(2), 0u);
  EXPECT_EQ(tex_load.call(0).arg(3), 0xFFFFFFFFu);
}

TEST_F(SpawnerTest, DefineRemembersATextureThatFailed) {
  init();
  bad_textures = {"bad"};
  put_str(kName, "bad");
  EXPECT_EQ(defs::spawner_define(&c, kName, 1, 1.0f), -1);
  EXPECT_EQ(defs::spawner_define(&c, kName, 1, 1.0f), -1);
  // Two calls but one load: the failure is remembered by name, so a missing texture is not looked
  // for again at each use. The failed name takes no index and enters no list.
  EXPECT_EQ(tex_load.count(), 1u);
  EXPECT_EQ(R32(state() + S::kCount), 0u);
  EXPECT_EQ(list_count(1), 0);
  // Without a spawner nothing is defined.
  defs::spawner_reset(&c);
  put_str(kName, "good");
  EXPECT_EQ(defs::spawner_define(&c, kName, 5, 1.0f), -1);
  EXPECT_EQ(defs::spawner_kind_list_add(&c, 0, 1, 1.0f), 0);
}

TEST_F(SpawnerTest, DefinitionArrayDoublesWhenFullAndKeepsItsEntries) {
  init();
  for (int i = 0; i < 33; ++i) {
    put_str(kName, "t" + std::to_string(i));
    // Kind 5 keeps these entries out of the kind lists, so the definition array is the one under
    // test here. The entry with index 32 is the first that does not fit into 32 places and doubles
    // them to 64.
    ASSERT_EQ(defs::spawner_define(&c, kName, 5, 1.0f), i);
  }
  EXPECT_EQ(R32(state() + S::kCapacity), 64u);
  EXPECT_EQ(heap.size_of(R32(state() + S::kDefinitions)), 256u);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(definition(i), handles["t" + std::to_string(i)]) << i;
  // A failed growth drops the entry with a debug line.
  for (int i = 33; i < 64; ++i) {
    put_str(kName, "t" + std::to_string(i));
    ASSERT_EQ(defs::spawner_define(&c, kName, 5, 1.0f), i);
  }
  // All 64 places are in use now, so the next definition has to grow the array and cannot.
  heap.fail = true;
  put_str(kName, "late");
  EXPECT_EQ(defs::spawner_define(&c, kName, 5, 1.0f), -1);
  EXPECT_EQ(R32(state() + S::kCount), 64u);
  EXPECT_EQ(print_formats().back(), defs::kSpawnerGrowFailText);
  // The texture was loaded before the array had to grow, so the failed definition must give it
  // back, or nothing would hold its handle any more.
  ASSERT_EQ(tex_release.count(), 1u);
  EXPECT_EQ(tex_release.call(0).arg(0), handles["late"]);
}

TEST_F(SpawnerTest, KindListDoublesAtItsNinthEntryOrStaysAsItWas) {
  init();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(defs::spawner_kind_list_add(&c, 100 + i, 2, float(i)), 1);
  // Offset 8 is the word of kind 2. The eight places made by the build are filled by the entries 0
  // to 7, and the ninth entry doubles them to 16.
  EXPECT_EQ(R32(state() + S::kListCapacities + 8), 16u);
  EXPECT_EQ(list_count(2), 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(list_index(2, i), 100 + i);
    EXPECT_EQ(list_value(2, i), float(i));
  }
  for (int i = 9; i < 16; ++i) defs::spawner_kind_list_add(&c, i, 2, 0.0f);
  const uint32_t indices = R32(state() + S::kListIndices + 8);
  for (int fail : {0, 1}) {  // the index array, then the value array
    SCOPED_TRACE(fail);
    // The next allocation gets the number n, so n + 0 fails the new index array and n + 1 the new
    // value array. The count is read again in each round because it changes with the attempts
    // before.
    const size_t n = heap.allocs.size();
    heap.fail_at = uint32_t(n + fail);
    EXPECT_EQ(defs::spawner_kind_list_add(&c, 99, 2, 0.0f), 0);
    EXPECT_EQ(list_count(2), 16);
    // The old array must still be in place even when the new index array was made and only the
    // value array failed. Index and value arrays share one count and one capacity, so they may
    // only change together.
    EXPECT_EQ(R32(state() + S::kListIndices + 8), indices);
    EXPECT_EQ(R32(state() + S::kListCapacities + 8), 16u);
  }
  // Only lists 0-4 exist.
  for (int32_t kind : {-1, 5}) EXPECT_EQ(defs::spawner_kind_list_add(&c, 1, kind, 0.0f), 0);
}

// ---- spawner_parse_definitions ----

struct ParseCase {
  const char* what;
  std::string file;
  int32_t gate;
  std::vector<std::string> names;  // texture names defined, in order
  // Runs parallel to names, as does values: entry i of all three describes definition i. Kind 5
  // has no list to look in, so its values are given for the reader and not checked.
  std::vector<int32_t> kinds;
  std::vector<float> values;
  std::vector<std::string> resolved;
};

TEST_F(SpawnerTest, ParsesEntriesKeywordsAndGatedBlocks) {
  const float d = kDefault;
  // An entry is a first word, a name and an optional number. *fire, *smoke, *glow, *green and
  // *blue give the kinds 0 to 4, and another first word gives kind 5. In "*fire flame -1 spark",
  // -1 does not count as a number, so flame gets the default value; -1 then becomes the first word
  // of the next entry, whose name is spark. A number may start with a digit, a point or a plus
  // sign.
  const ParseCase cases[] = {
      {"kinds and plain entries",
       "*fire flame 2.5\n*smoke puff 3\nplain dust\n*glow halo .5 *green leaf +4 *blue drop 1e1 ",
       0,
       {"flame", "puff", "dust", "halo", "leaf", "drop"},
       {0, 1, 5, 2, 3, 4},
       {2.5f, 3.0f, d, 0.5f, 4.0f, 10.0f},
       {}},
      {"a minus value is no number and starts a plain entry",
       "*fire flame -1 spark *fire x 2 ",
       0,
       {"flame", "spark", "x"},
       {0, 5, 0},
       {d, d, 2.0f},
       {}},
      {"a value that is a keyword",
       "*fire flame *smoke puff 7 ",
       0,
       {"flame", "puff"},
       {0, 1},
       {d, 7.0f},
       {}},
      {"unknown keyword: kind 5 with its value", "*what thing 4 ", 0, {"thing"}, {5}, {4.0f}, {}},
      {"gate 0 reads the set block and skips the clear block",
       "*ifclear *fire a 1 *endif *ifset *fire b 2 *endif *fire c 3 ",
       0,
       {"b", "c"},
       {0, 0},
       {2.0f, 3.0f},
       {}},
      {"gate 1 reads the clear block and skips the set block",
       "*ifclear *fire a 1 *endif *ifset *fire b 2 *endif *fire c 3 ",
       1,
       {"a", "c"},
       {0, 0},
       {1.0f, 3.0f},
       {}},
      {"values that start with 0 or 9 are numbers",
       "*fire a 0.5 *fire b 9 ",
       0,
       {"a", "b"},
       {0, 0},
       {0.5f, 9.0f},
       {}},
      {"gate 5 reads the clear block and skips the set block",
       "*ifclear *fire a 1 *endif *ifset *fire b 2 *endif *fire c 3 ",
       5,
       {"a", "c"},
       {0, 0},
       {1.0f, 3.0f},
       {}},
      {"a block never closed skips to the end",
       "*fire a 1 *ifclear *fire b 2 *fire c 3 ",
       0,
       {"a"},
       {0},
       {1.0f},
       {}},
      {"resource names are resolved, not defined",
       "*movie clip.thp *glow g 2 ",
       0,
       {"g"},
       {2},
       {2.0f},
       {"clip.thp"}},
  };
  for (const ParseCase& k : cases) {
    SCOPED_TRACE(k.what);
    // init expects that no spawner exists, so the one of the case before has to go. In the first
    // pass there is none and the call does nothing.
    defs::spawner_reset(&c);
    // The gate must be set before the build, which parses the file. Gate 0 reads *ifset blocks and
    // skips *ifclear blocks; another value, 1 or 5 here, does the opposite.
    put_u32(defs::kSpawnerGate, uint32_t(k.gate));
    give_file(k.file);
    loaded.clear();
    resolved.clear();
    const size_t closed_before = file_close.count();
    init();
    EXPECT_EQ(loaded, k.names);
    ASSERT_EQ(int32_t(R32(state() + S::kCount)), int32_t(k.names.size()));
    // The next place expected in each list. Entries of one kind keep the order of the file: with
    // "*fire b 2" and "*fire c 3" read, list 0 holds index 0 at place 0 and index 1 at place 1.
    // Comparing these counters with the list counts afterwards shows that nothing more was added.
    int32_t at[5] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < k.kinds.size(); ++i) {
      if (k.kinds[i] == 5) continue;
      const int32_t kk = k.kinds[i], j = at[kk]++;
      ASSERT_LT(j, list_count(kk));
      EXPECT_EQ(list_index(kk, j), int32_t(i));
      EXPECT_EQ(list_value(kk, j), k.values[i]) << i;
    }
    for (int32_t kk = 0; kk < 5; ++kk) EXPECT_EQ(list_count(kk), at[kk]);
    EXPECT_EQ(resolved, k.resolved);
    ASSERT_EQ(file_close.count() - closed_before, 1u);
    EXPECT_EQ(file_close.calls().back().arg(0), kHandle);
  }
}

TEST_F(SpawnerTest, ParseReportsUnknownKeywordsAndFailedTextures) {
  bad_textures = {"missing"};
  give_file("*what thing 4 *fire missing 2 ");
  // The capture has to stand before the build, since the file is parsed inside it. An unknown
  // keyword is reported and its entry still defined, while a texture that fails is reported and
  // left out.
  LogCapture log;
  init();
  // The log names the definition file, with what it could not use.
  EXPECT_EQ(log.text(),
            "[spawner] spawn.txt: unknown keyword *what\n"
            "[spawner] spawn.txt: missing is not defined\n");
  const auto f = print_formats();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0], defs::kSpawnerUnknownKeyText);
  EXPECT_EQ(print_texts[0], "*what");
  EXPECT_EQ(f[1], defs::kSpawnerDefineFailText);
  EXPECT_EQ(print_texts[1], "missing");
}

// An empty definition file defines nothing, as a file of comments would; the log says it was
// empty.
TEST_F(SpawnerTest, AnEmptyDefinitionFileIsLogged) {
  give_file("");
  LogCapture log;
  init();
  EXPECT_EQ(R32(state() + S::kCount), 0u);
  EXPECT_EQ(log.text(), "[spawner] spawn.txt: the definition file is empty: nothing is defined\n");
  // A file name longer than the log takes is cut there to its first 256 characters.
  defs::spawner_reset(&c);
  put_str(kFileName, std::string(300, 'f'));
  give_file("");
  init();
  // The capture goes on through both builds, so the line of the first file is still in front.
  EXPECT_EQ(log.text(),
            "[spawner] spawn.txt: the definition file is empty: nothing is defined\n"
            "[spawner] " +
                std::string(256, 'f') + ": the definition file is empty: nothing is defined\n");
}

// A token longer than the 128-byte buffers is cut to 127 characters and the rest of the file
// still loads; the guest bytes after the buffers stay untouched. A token of 127 is read whole,
// and one that ends the file is measured up to the file's end, not the byte after it.
TEST_F(SpawnerTest, OverlongTokensAreCut) {
  const std::string long_name(300, 'n');
  const std::string text = "*fire " + long_name + " 2 *smoke after 3 *glow " +
                           std::string(127, 'g') + " 1 " + std::string(200, 'w') + " x *fire " +
                           std::string(130, 'e');
  give_file(text);
  // The last token has 130 letters and nothing after it. A reader that went by the bytes alone
  // would count this one too and report 131.
  put_u8(kFileData + uint32_t(text.size()), 'z');  // past the file's end
  // r1 is the guest stack pointer, so the bytes from here up belong to the caller. They are
  // compared after the build to show that a token of 300 characters did not run over the parser's
  // own buffers into them.
  const uint32_t sp = c.r[1];
  std::vector<uint8_t> caller = get_bytes(sp, 0x100);
  LogCapture log;
  init();
  EXPECT_EQ(get_bytes(sp, 0x100), caller);
  EXPECT_EQ(log.text(),
            "[spawner] spawn.txt: token of 300 characters cut to 127\n"
            "[spawner] spawn.txt: token of 200 characters cut to 127\n"
            "[spawner] spawn.txt: token of 130 characters cut to 127\n");
  EXPECT_EQ(loaded, (std::vector<std::string>{std::string(127, 'n'), "after", std::string(127, 'g'),
                                              "x", std::string(127, 'e')}));
  // The 2 behind the cut name still reaches its entry: the rest of the long token is passed over
  // and not read as a token of its own.
  EXPECT_EQ(list_value(0, 0), 2.0f);
  EXPECT_EQ(list_value(1, 0), 3.0f);
  EXPECT_EQ(list_value(2, 0), 1.0f);
}

// A token the game's format cannot read (a number, for a format of letters) moves the cursor
// nowhere: the reader sends it to the end, and the parse ends there.
TEST_F(SpawnerTest, ATokenTheFormatCannotReadEndsTheFile) {
  // This format accepts small letters and the star. "*fire" and "a" are read, then the 2 does not
  // match and the cursor goes to the end, so a keeps the default value and "*fire b 3" is not
  // reached.
  put_str(defs::kSpawnerTokenFormat, " %[a-z*]");
  give_file("*fire a 2 *fire b 3 ");
  init();
  // "a" with the default value, then the entry that found nothing to read.
  EXPECT_EQ(loaded, (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(list_value(0, 0), kDefault);
}

// ---- spawner_take_slot ----

TEST_F(SpawnerTest, FreeSlotsAreTakenRoundRobinAfterTheLastOne) {
  // The last slot starts at 0 and the search begins behind it, so slot 1 comes first although slot
  // 0 is free too.
  init();
  for (uint32_t expect : {1u, 2u, 3u}) {
    EXPECT_EQ(defs::spawner_take_slot(&c, 64, 32, 0u, 0, 1.5f), slot(int32_t(expect)));
    EXPECT_EQ(R32(state() + S::kLastSlot), expect);
    // Taking a slot leaves its state as it was. The test has to mark it live as a spawn would,
    // since a slot still in state 3 counts as free.
    put_u32(slot(int32_t(expect)) + I::kState, 2);  // made live by a spawn
  }
  // 249 is the highest slot, so the search wraps to 0. The third argument is 1 this time and
  // selects kTableB for the mesh.
  put_u32(state() + S::kLastSlot, 249);
  EXPECT_EQ(defs::spawner_take_slot(&c, 64, 32, 1u, 0, 1.5f), slot(0));
  ASSERT_EQ(acquire.count(), 4u);
  const FakeCall& a = acquire.call(0);
  EXPECT_EQ(a.arg(0), kTableA);
  EXPECT_EQ(a.arg(1), 64u);
  EXPECT_EQ(a.arg(2), 32u);
  EXPECT_EQ(a.arg(3), slot(1) + I::kMeshMap);
  EXPECT_EQ(a.farg(0), 1.5);
  EXPECT_EQ(acquire.call(3).arg(0), kTableB);
  EXPECT_EQ(R32(res(slot(0)) + N::kMesh), kMeshes + 0x300);
}

TEST_F(SpawnerTest, FullSlotsGiveTheLeastTimeLeftOfAtMostTheNewPriority) {
  struct Live {
    int32_t slot, state;
    float left;
    uint8_t prio;
  };
  const struct {
    const char* what;
    // The slot taken last. The search runs from the one behind it, wraps after 249 and ends before
    // reaching it again. With last = 6 it meets 9 before 5, so of two equal times 9 wins, because
    // only a smaller time replaces a candidate. A candidate must be in state 0 with a priority not
    // above the new one: 7 may take over 7 but not 8.
    int32_t last;
    std::vector<Live> special;  // every other slot: state 0, time 100, priority 0
    uint8_t prio;
    int32_t expect;  // -1: none
  } cases[] = {
      {"least time", 0, {{5, 0, 3.0f, 0}, {9, 0, 2.0f, 0}}, 0, 9},
      {"equal times: first met after the last", 6, {{5, 0, 2.0f, 0}, {9, 0, 2.0f, 0}}, 0, 9},
      {"the last slot itself is never examined", 9, {{9, 0, 1.0f, 0}, {5, 0, 2.0f, 0}}, 0, 5},
      {"higher priority is kept", 0, {{5, 0, 1.0f, 8}, {9, 0, 2.0f, 7}}, 7, 9},
      {"other states are kept", 0, {{5, 1, 1.0f, 0}, {9, 0, 2.0f, 0}}, 0, 9},
      {"a free slot wins over any candidate", 0, {{5, 0, 0.5f, 0}, {200, 3, 100.0f, 0}}, 0, 200},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    defs::spawner_reset(&c);
    init();
    for (int32_t i = 0; i < 250; ++i) make_live(i, 0, 100.0f);
    for (const Live& l : k.special) {
      put_u32(slot(l.slot) + I::kState, uint32_t(l.state));
      put_f32(slot(l.slot) + I::kTimeLeft, l.left);
      put_u8(slot(l.slot) + I::kPriority, l.prio);
    }
    put_u32(state() + S::kLastSlot, uint32_t(k.last));
    EXPECT_EQ(defs::spawner_take_slot(&c, 8, 8, 0u, k.prio, 1.0f), slot(k.expect));
    EXPECT_EQ(R32(state() + S::kLastSlot), uint32_t(k.expect));
  }
  // Nothing may be taken over: no slot, nothing changes.
  defs::spawner_reset(&c);
  init();
  // Every slot is ruled out by one of the two rules: the odd ones are in state 1, and the even
  // ones have priority 9 against the new 8.
  for (int32_t i = 0; i < 250; ++i) make_live(i, i % 2 ? 1 : 0, 1.0f, 10.0f, 9);
  const size_t acquired = acquire.count();
  EXPECT_EQ(defs::spawner_take_slot(&c, 8, 8, 0u, 8, 1.0f), 0u);
  EXPECT_EQ(R32(state() + S::kLastSlot), 0u);
  EXPECT_EQ(acquire.count(), acquired);
}

TEST_F(SpawnerTest, TakingOverEndsTheOldInstanceAndAFailedMeshSpawnsNothing) {
  init();
  for (int32_t i = 0; i < 250; ++i) make_live(i, 0, 100.0f);
  // With 1 left against 100 elsewhere this slot is the one to be taken over. Its owner and its
  // attachment are there to show that the old instance is unlinked, detached and its mesh released
  // before the slot is used again.
  make_live(4, 0, 1.0f, 10.0f, 0, kOwner, true);
  const uint32_t old_mesh = R32(res(slot(4)) + N::kMesh);
  const uint32_t got = defs::spawner_take_slot(&c, 8, 8, 0u, 0, 1.0f);
  ASSERT_EQ(got, slot(4));
  EXPECT_EQ(unlink.count(), 1u);
  EXPECT_EQ(detach.count(), 1u);
  EXPECT_EQ(detach.call(0).arg(0), res(got));
  ASSERT_EQ(release.count(), 1u);
  EXPECT_EQ(release.call(0).arg(0), kTableA);
  EXPECT_EQ(release.call(0).arg(1), old_mesh);
  EXPECT_NE(R32(res(got) + N::kMesh), old_mesh);
  EXPECT_EQ(R32(got + I::kOwner), 0u);

  // A mesh that cannot be built: the position stays, no slot results.
  put_u32(slot(6) + I::kState, 3);
  put_u32(res(slot(6)) + N::kMesh, 0);
  // Slot 6 is the only free one, so it is chosen and then gets no mesh. It must stay free and the
  // last slot must stay 4, so that a later attempt can use it.
  acquire_fails = true;
  EXPECT_EQ(defs::spawner_take_slot(&c, 8, 8, 0u, 0, 1.0f), 0u);
  EXPECT_EQ(R32(state() + S::kLastSlot), 4u);
  EXPECT_EQ(R32(slot(6) + I::kState), 3u);
}

// ---- spawner_stop ----

TEST_F(SpawnerTest, StopEndsEveryLiveInstance) {
  // 0 tells that there is no spawner. Once one exists the result is 1, even with no live instance
  // to end.
  EXPECT_EQ(defs::spawner_stop(&c), 0);
  init();
  EXPECT_EQ(defs::spawner_stop(&c), 1);
  EXPECT_EQ(release.count(), 0u);
  make_live(3, 0, 1.0f, 10.0f, 0, kOwner, true);
  make_live(8, 4, 1.0f);
  make_live(249, 0, 1.0f);  // the last slot
  const uint32_t m3 = R32(res(slot(3)) + N::kMesh), m8 = R32(res(slot(8)) + N::kMesh);
  // As a full word this is not 0, so the test fails if the result is compared in more than its low
  // byte.
  release_result = 0x100;  // low byte 0: not released
  EXPECT_EQ(defs::spawner_stop(&c), 1);
  ASSERT_EQ(unlink.count(), 1u);
  EXPECT_EQ(unlink.call(0).arg(0), res(slot(3)));
  ASSERT_EQ(detach.count(), 1u);
  EXPECT_EQ(detach.call(0).arg(0), res(slot(3)));
  ASSERT_EQ(release.count(), 3u);
  EXPECT_EQ(release.call(0).arg(0), kTableA);
  EXPECT_EQ(release.call(0).arg(1), m3);
  EXPECT_EQ(release.call(1).arg(0), kTableB);
  EXPECT_EQ(release.call(1).arg(1), m8);
  EXPECT_EQ(print.count() - 1, 3u);  // besides the missing file's line
  EXPECT_EQ(print_formats().back(), defs::kSpawnerStopReleaseText);
  // A release that failed does not keep a slot busy: state, mesh and time are cleared as after a
  // good one. That is also why the second stop finds nothing to do.
  for (int32_t i : {3, 8, 249}) {
    EXPECT_EQ(R32(slot(i) + I::kState), 3u);
    EXPECT_EQ(R32(res(slot(i)) + N::kMesh), 0u);
    EXPECT_EQ(RF32(slot(i) + I::kTimeLeft), 0.0f);
  }
  // Stopped slots are not stopped again.
  EXPECT_EQ(defs::spawner_stop(&c), 1);
  EXPECT_EQ(release.count(), 3u);
}

// ---- spawner_spawn / spawner_spawn_alt ----

class SpawnTest : public SpawnerTest {
 protected:
  // Placement and slot taking are replaced in this fixture, so its tests see what spawning passes
  // on to them and not what they do with it. Their own behaviour has its tests on SpawnerTest and
  // PlaceTest.
  Fake place{defs::spawner_place_instance};
  Fake rnd{crt::rand};
  uint32_t taken = 0;
  Fake take{defs::spawner_take_slot, [this](Ctx* k) { k->r[3] = taken; }};

  // The build has to come before slot(20), which reads the state. The take fake then returns that
  // slot for every spawn, with the mesh prepared here, because the real function would have
  // supplied one.
  void SetUp() override {
    SpawnerTest::SetUp();
    init();
    taken = slot(20);
    const uint32_t m = kMeshes + 0x8000;
    mem_fill(m, 0, MO::kSize);
    // Starts with bit 0x100 set so that a test can see whether a spawn keeps it or replaces it by
    // 0x200.
    put_u32(m + MO::kFlags, 0x100);
    put_u32(res(taken) + N::kMesh, m);
    rnd.returns(0x18000);  // & 0x7FFF = 0: factor = base
  }
  uint32_t mesh() const { return R32(res(taken) + N::kMesh); }
  int32_t spawn(int32_t kind, uint8_t bright, uint32_t flags, uint8_t prio, float size, float scale,
                float life) {
    // The eight integer arguments of the call fill the argument registers, so the priority goes on
    // the guest stack, at r1 + 8. Only its low byte counts; the bytes above it are filled with
    // other values so that reading the whole word would show.
    put_u32(c.r[1] + 8, 0xABCDEF00u | prio);
    return defs::spawner_spawn(&c, kind, kName, kPos, kDir, kSecond, kOwner, bright, flags, size,
                               scale, life);
  }
};

TEST_F(SpawnTest, RefusalsStartNothing) {
  put_str(kName, "tex");
  const struct {
    const char* what;
    int32_t kind;
    float life;
    bool no_slot, bad_texture;
    int32_t resolved = -1;
  } cases[] = {
      {"kind 3", 3, 1.0f, false, false},
      {"texture without lifetime", 0, 0.0f, false, false},
      {"texture that does not load", 0, 1.0f, false, true},
      {"unknown resource name", 1, 1.0f, false, false},
      {"resource index past the table", 1, 1.0f, false, false, int32_t(sys::kFrameAnimationCount)},
      {"no slot", 0, 1.0f, true, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    bad_textures.clear();
    if (k.bad_texture) {
      // The bad texture gets a name of its own because a failed name is remembered. Had "tex"
      // failed here, the last case would be refused for its texture and not reach the question of
      // a free slot.
      bad_textures = {"tex2"};
      put_str(kName, "tex2");
    }
    taken = k.no_slot ? 0u : slot(20);
    resolve_result = k.resolved;
    EXPECT_EQ(spawn(k.kind, 255, 0, 1, 1.0f, 0.0f, k.life), 0);
    EXPECT_EQ(place.count(), 0u);
    EXPECT_EQ(attach.count(), 0u);
    put_str(kName, "tex");
  }
  defs::spawner_reset(&c);
  EXPECT_EQ(spawn(0, 255, 0, 1, 1.0f, 0.0f, 1.0f), 0);
  EXPECT_EQ(take.count(), 1u);  // only the no-slot case reached it
}

TEST_F(SpawnTest, TextureSpawnFillsTheSlot) {
  put_str(kName, "spark");
  const struct {
    // The flags decide the mesh flags and the table. Starting from 0x100, a spawn sets 0x10; flag
    // bit 0 adds 0x20, and bit 1 replaces 0x100 by 0x200 and attaches to kTableD. Flags 3
    // therefore give 0x230.
    uint8_t bright;
    uint32_t flags;
    float scale;
    // Only the low 15 bits are used, times the random step and added to kFraction. 0x18000 leaves
    // 0, so the factor is 0.5; 0x4000 gives 0.5 + 0.5 = 1, and with scale 2 the size passed on is
    // 2.
    uint32_t rand;
    uint32_t mesh_flags;
    uint32_t table;
    float step = kRandomStep;
    uint32_t scale_bits = 0;  // when not the exact product below
  } cases[] = {
      {255, 0, 0.0f, 0x18000, 0x110, kTableC},
      {100, 1, 2.0f, 0x4000, 0x130, kTableC},
      {7, 2, 0.0f, 0x7FFF, 0x210, kTableD},
      {255, 3, 1.0f, 1, 0x230, kTableD},
      // 0.5 + 20000 x 0x380BCF65 with the product rounded first: 0x3F955556 (the sum
      // of the exact product rounds to 0x3F955555).
      {255, 3, 1.0f, 20000, 0x230, kTableD, std::bit_cast<float>(0x380BCF65u), 0x3F955556u}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.flags << " " << k.rand);
    put_f32(defs::kImgSpawnerRandomStep, k.step);
    // All cases use the same slot and mesh, so the flags changed by the spawn before must be put
    // back.
    put_u32(mesh() + MO::kFlags, 0x100);
    rnd.returns(k.rand);
    const size_t n = place.count();
    ASSERT_EQ(spawn(0, k.bright, k.flags, 9, 2.5f, k.scale, 4.0f), 1);
    // The first spawn defines the name (kind 5, the default value); the later ones find it.
    EXPECT_EQ(int32_t(R32(taken + I::kIndex)), 0);
    const FakeCall& t = take.calls().back();
    EXPECT_EQ(t.arg(0), 64u);
    EXPECT_EQ(t.arg(1), 32u);
    EXPECT_EQ(t.arg(2), 0u);
    EXPECT_EQ(t.arg(3) & 0xFF, 9u);
    EXPECT_EQ(t.farg(0), 2.5);
    ASSERT_EQ(place.count(), n + 1);
    const FakeCall& p = place.calls().back();
    EXPECT_EQ(p.arg(0), taken);
    EXPECT_EQ(p.arg(1), kPos);
    EXPECT_EQ(p.arg(2), kDir);
    EXPECT_EQ(p.arg(3), kSecond);
    EXPECT_EQ(p.arg(4), kOwner);
    // A scale of 0 asks for the default of textures, kTextureScale; another value is used as it
    // is.
    const float base = k.scale == 0.0f ? kTextureScale : k.scale;
    const float factor = kFraction + float(k.rand & 0x7FFF) * kRandomStep;
    if (k.scale_bits != 0) {
      EXPECT_EQ(f32_bits(float(p.farg(0))), k.scale_bits);
    } else {
      EXPECT_EQ(float(p.farg(0)), base * factor);
    }
    EXPECT_EQ(set_texture.calls().back().arg(0), mesh());
    EXPECT_EQ(set_texture.calls().back().arg(1), handles["spark"]);
    EXPECT_EQ(R32(taken + I::kState), 0u);
    EXPECT_EQ(RF32(taken + I::kTimeLeft), 4.0f);
    EXPECT_EQ(RF32(taken + I::kLifetime), 4.0f);
    EXPECT_EQ(R32(taken + I::kOwner), kOwner);
    EXPECT_EQ(R8(taken + I::kBrightness), k.bright);
    EXPECT_EQ(R8(taken + I::kSpawnBrightness), k.bright);
    EXPECT_EQ(R8(taken + I::kPriority), 9u);
    EXPECT_EQ(rgba.calls().back().arg(1), 0xFFFFFFFFu);
    if (k.bright != 255) {
      EXPECT_EQ(brightness.calls().back().arg(1) & 0xFF, k.bright);
      EXPECT_EQ(brightness.calls().back().arg(2) & 0xFF, 1u);
    }
    EXPECT_EQ(R32(mesh() + MO::kFlags), k.mesh_flags);
    EXPECT_EQ(attach.calls().back().arg(0), k.table);
    EXPECT_EQ(attach.calls().back().arg(1), res(taken));
  }
  // Of the five cases only those with brightness 100 and 7 make the call.
  EXPECT_EQ(brightness.count(), 2u);  // 255 leaves the colour full
  EXPECT_EQ(R32(state() + S::kCount), 1u);
  EXPECT_EQ(tex_load.count(), 1u);
}

// A name of the definition file is defined once more by its first spawn, then found.
TEST_F(SpawnTest, SpawnsOfAFileNameAddOneDefinition) {
  put_str(kName, "file_name");
  ASSERT_EQ(defs::spawner_define(&c, kName, 2, 5.0f), 0);
  // The first spawn does not use index 0 from the definition above but adds index 1, in no kind
  // list; the second and third spawns find index 1, so the count stays at 2.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(spawn(0, 255, 0, 0, 1.0f, 0.0f, 1.0f), 1);
  EXPECT_EQ(R32(taken + I::kIndex), 1u);
  EXPECT_EQ(R32(state() + S::kCount), 2u);
  EXPECT_EQ(definition(1), handles["file_name"]);
  EXPECT_EQ(list_count(2), 1);
}

TEST_F(SpawnTest, ResourceRecordSpawnTakesItsSizeLifetimeAndFrameRoutine) {
  const uint32_t rec = sys::kFrameAnimationTable + MR::kSize * 5;
  put_u32(rec + MR::kFrameCount, 12);
  put_u16(rec + MR::kHeight, 48);
  put_u16(rec + MR::kWidth, 80);
  put_f32(rec + MR::kFrameTime, 0.25f);
  put_u32(rec + MR::kShowFrame, kHook);
  // A fake at the address stored in the record catches the indirect call through kShowFrame. A
  // spawn shows frame 0 at once, so that the mesh has a picture before the first update.
  Fake hook(kHook);
  resolve_result = 5;
  put_str(kName, "clip.thp");
  ASSERT_EQ(spawn(2, 255, 0, 4, 1.0f, 0.0f, 0.0f), 1);
  EXPECT_EQ(resolved.back(), "clip.thp");
  const FakeCall& t = take.calls().back();
  // The record's height comes first and its width second, while a texture spawn passes its width,
  // 64, before its height, 32. The 1 in the third argument asks for a mesh of kTableB.
  EXPECT_EQ(t.arg(0), 48u);
  EXPECT_EQ(t.arg(1), 80u);
  EXPECT_EQ(t.arg(2), 1u);
  EXPECT_EQ(float(place.calls().back().farg(0)), kRecordScale * kFraction);
  ASSERT_EQ(hook.count(), 1u);
  EXPECT_EQ(hook.call(0).arg(0), rec);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(hook.call(0).arg(i), 0u);
  ASSERT_EQ(movie.count(), 1u);
  EXPECT_EQ(movie.call(0).arg(0), mesh());
  EXPECT_EQ(movie.call(0).arg(1), rec);
  EXPECT_EQ(movie.call(0).arg(2), 0u);
  EXPECT_EQ(set_texture.count(), 0u);
  EXPECT_EQ(R32(taken + I::kState), 2u);
  EXPECT_EQ(R32(taken + I::kIndex), 5u);
  // A lifetime of 0 lets a record run once through its frames. For a texture the same value is a
  // refusal, since it has no length to fall back on.
  EXPECT_EQ(RF32(taken + I::kLifetime), 3.0f);  // 12 frames of 0.25
  EXPECT_EQ(R32(taken + I::kFrame), 0u);
  EXPECT_EQ(RF32(taken + I::kElapsed), 0.0f);
  // A given lifetime is kept.
  ASSERT_EQ(spawn(2, 255, 0, 4, 1.0f, 0.0f, 7.0f), 1);
  EXPECT_EQ(RF32(taken + I::kLifetime), 7.0f);
  // The table's first and last records are taken (the one past it is refused).
  for (int32_t i : {0, int32_t(sys::kFrameAnimationCount) - 1}) {
    SCOPED_TRACE(i);
    resolve_result = i;
    ASSERT_EQ(spawn(2, 255, 0, 4, 1.0f, 0.0f, 7.0f), 1);
    EXPECT_EQ(R32(taken + I::kIndex), uint32_t(i));
  }
}

TEST_F(SpawnTest, AltSpawnPicksFromItsListAndColoursByList) {
  // Stands in for the fixture's rnd while this test runs and starts its count at 0. The refusals
  // must come before the first draw, or they would change the random sequence for others.
  Fake no_rand_yet(crt::rand);  // counts the calls of the refusals
  put_str(kName, "a");
  defs::spawner_define(&c, kName, 3, 2.0f);
  put_str(kName, "b");
  defs::spawner_define(&c, kName, 3, 4.0f);
  // The four refusals are a list above 4, a negative one, list 1, which has no entries, and a list
  // with entries but a lifetime of 0.
  EXPECT_EQ(defs::spawner_spawn_alt(&c, 5, kPos, 0u, 0u, 0u, 255, 1.0f, 0.0f, 1.0f), 0);
  EXPECT_EQ(defs::spawner_spawn_alt(&c, -1, kPos, 0u, 0u, 0u, 255, 1.0f, 0.0f, 1.0f), 0);
  EXPECT_EQ(defs::spawner_spawn_alt(&c, 1, kPos, 0u, 0u, 0u, 255, 1.0f, 0.0f, 1.0f), 0);
  EXPECT_EQ(defs::spawner_spawn_alt(&c, 3, kPos, 0u, 0u, 0u, 255, 1.0f, 0.0f, 0.0f), 0);
  EXPECT_EQ(no_rand_yet.count(), 0u);
  EXPECT_EQ(take.count(), 0u);
}

TEST_F(SpawnTest, AltSpawnFillsTheSlot) {
  for (int32_t list = 0; list < 5; ++list) {
    put_str(kName, "x" + std::to_string(list));
    defs::spawner_define(&c, kName, list, 1.5f);
    put_str(kName, "y" + std::to_string(list));
    defs::spawner_define(&c, kName, list, 3.0f);
  }
  const struct {
    int32_t list;
    // Lists 0 to 2 draw twice and get the same grey; lists 3 and 4 draw a third time to choose
    // among colours. The value 0x8005 has a bit above the lower 15, as rand's user has to cope
    // with.
    std::vector<uint32_t> rands;  // pick, factor, colour
    uint32_t colour;
    uint32_t table;
  } cases[] = {{0, {1, 0}, 0xFFBFBFBFu, kTableC},    {1, {2, 0}, 0xFFBFBFBFu, kTableC},
               {2, {3, 0}, 0xFFBFBFBFu, kTableD},    {3, {0, 0, 0}, 0xFF1FFF1Fu, kTableC},
               {3, {0, 0, 4}, 0xFF0FDF0Fu, kTableC}, {3, {0, 0, 0x8005}, 0xFF07BF1Fu, kTableC},
               {4, {1, 0, 0}, 0xFF1F3FFFu, kTableC}, {4, {1, 0, 1}, 0xFF071FDFu, kTableC},
               {4, {1, 0, 2}, 0xFF060FBFu, kTableC}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.list);
    size_t r = 0;
    // at() throws when the spawn draws more often than the case lists, and the check of r below
    // catches fewer draws. Together they fix the exact number.
    Fake scripted(crt::rand, [&](Ctx* x) { x->r[3] = k.rands.at(r++); });
    put_u32(mesh() + MO::kFlags, 0x100);
    ASSERT_EQ(
        defs::spawner_spawn_alt(&c, k.list, kPos, kDir, kSecond, kOwner, 50, 2.0f, 0.0f, 6.0f), 1);
    EXPECT_EQ(r, k.rands.size());
    // The pick is the masked draw modulo the list's length, 2 here: a draw of 3 gives entry 1. The
    // definitions were made in pairs, list by list, so entry 1 of list 2 has index 2 x 2 + 1 = 5.
    const bool second = (k.rands[0] & 0x7FFF) % 2 == 1;
    const int32_t index = 2 * k.list + (second ? 1 : 0);
    const FakeCall& t = take.calls().back();
    EXPECT_EQ(t.arg(2), 0u);
    EXPECT_EQ(t.arg(3) & 0xFF, 127u);
    // The value stored with a definition multiplies the size given to the spawn: 2 x 3 = 6 for the
    // second entry and 2 x 1.5 = 3 for the first.
    EXPECT_EQ(float(t.farg(0)), 2.0f * (second ? 3.0f : 1.5f));
    EXPECT_EQ(float(place.calls().back().farg(0)), kTextureScale * kFraction);
    EXPECT_EQ(set_texture.calls().back().arg(1), definition(index));
    EXPECT_EQ(R32(taken + I::kState), 0u);
    EXPECT_EQ(int32_t(R32(taken + I::kIndex)), index);
    EXPECT_EQ(RF32(taken + I::kTimeLeft), 6.0f);
    EXPECT_EQ(R8(taken + I::kPriority), 127u);
    EXPECT_EQ(R8(taken + I::kSpawnBrightness), 50u);
    EXPECT_EQ(R32(taken + I::kOwner), kOwner);
    EXPECT_EQ(rgba.calls().back().arg(1), k.colour);
    EXPECT_EQ(brightness.calls().back().arg(1) & 0xFF, 50u);
    EXPECT_EQ(R32(mesh() + MO::kFlags), k.list == 2 ? 0x210u : 0x110u);
    EXPECT_EQ(attach.calls().back().arg(0), k.table);
  }
}

// ---- spawner_place_instance ----

class PlaceTest : public SpawnerTest {
 protected:
  // These two fakes leave the matrix as it is, so tests with a direction check the arguments and
  // the position, not the rotation.
  Fake turn{math::mtx44_turn_toward};
  Fake aim{math::mtx44_aim};
  uint32_t sl = 0, r = 0;
  void SetUp() override {
    SpawnerTest::SetUp();
    init();
    sl = slot(1);
    r = res(sl);
    put_floats(kPos, {1.0f, 2.0f, 3.0f});
    put_floats(kDir, {0.0f, 0.0f, 1.0f});
    put_floats(kSecond, {0.0f, 1.0f, 0.0f});
    // Lies 10 straight along z from kPos. A distance of 4 towards it moves only z, from 3 to 7,
    // and the direction kDir points the same way.
    put_floats(defs::kSpawnFacePoint, {1.0f, 2.0f, 13.0f});
    for (uint32_t k = 0; k < 16; ++k) put_f32(defs::kSpawnFaceMatrix + 4 * k, face(k));
  }
  // An affine matrix: rows 0-2 and the translation row 13, 14, 15.
  static float face(uint32_t k) { return k % 4 == 3 ? (k == 15 ? 1.0f : 0.0f) : float(k + 1); }
  std::vector<float> vec(uint32_t a) const { return {RF32(a), RF32(a + 4), RF32(a + 8)}; }
};

TEST_F(PlaceTest, WithoutDirectionFacesTheCameraPoint) {
  defs::spawner_place_instance(&c, sl, kPos, 0u, 0u, 0u, 4.0f);
  // The face matrix, its translation row then replaced by the position.
  for (uint32_t k = 0; k < 12; ++k) EXPECT_EQ(RF32(r + N::kMatrix + 4 * k), face(k));
  EXPECT_EQ(RF32(r + N::kMatrix + 60), 1.0f);
  EXPECT_EQ(vec(r + N::kPosition), (std::vector<float>{1.0f, 2.0f, 7.0f}));
  EXPECT_EQ(vec(r + N::kWorldPosition), (std::vector<float>{1.0f, 2.0f, 7.0f}));
  EXPECT_EQ(turn.count() + aim.count(), 0u);
  EXPECT_EQ(R32(r + N::kOwner), 0u);
  // Placed again from where it is: the matrix's copy leaves the position it reads alone.
  put_u32(defs::kSpawnFaceMatrix + 64, 0x40A00000u);  // 5.0, past the matrix
  // The position passed in is the node's own field, which this call also writes. From z = 7 the
  // instance moves on by 4 to 11, and x staying 1 shows that the 5.0 behind the matrix was not
  // copied over it.
  defs::spawner_place_instance(&c, sl, r + N::kPosition, 0u, 0u, 0u, 4.0f);
  EXPECT_EQ(vec(r + N::kPosition), (std::vector<float>{1.0f, 2.0f, 11.0f}));
}

TEST_F(PlaceTest, DirectionTurnsOrAimsTheMatrix) {
  // A direction without a second vector takes the turning function, and one with it the aiming
  // function. In both cases the position moves along the direction by the last argument: 3 + 2 = 5
  // here and 3 + 3 = 6 below.
  defs::spawner_place_instance(&c, sl, kPos, kDir, 0u, 0u, 2.0f);
  ASSERT_EQ(turn.count(), 1u);
  EXPECT_EQ(turn.call(0).arg(0), r + N::kMatrix);
  EXPECT_EQ(turn.call(0).arg(2), math::kImgCameraAimUp);
  EXPECT_EQ(turn.call(0).arg(3), kDir);
  EXPECT_EQ(turn.call(0).arg(4) & 0xFF, 1u);
  EXPECT_EQ(vec(r + N::kPosition), (std::vector<float>{1.0f, 2.0f, 5.0f}));
  defs::spawner_place_instance(&c, sl, kPos, kDir, kSecond, 0u, 3.0f);
  ASSERT_EQ(aim.count(), 1u);
  EXPECT_EQ(aim.call(0).arg(0), r + N::kMatrix);
  EXPECT_EQ(aim.call(0).arg(1), math::kImgCameraAimUp);
  EXPECT_EQ(aim.call(0).arg(2), math::kImgUnitY);
  EXPECT_EQ(aim.call(0).arg(3), kDir);
  EXPECT_EQ(aim.call(0).arg(4), kSecond);
  EXPECT_EQ(aim.call(0).arg(5) & 0xFF, 1u);
  EXPECT_EQ(vec(r + N::kWorldPosition), (std::vector<float>{1.0f, 2.0f, 6.0f}));
}

TEST_F(PlaceTest, OwnerKeepsTheInstanceRelativeToItAndListsIt) {
  mem_fill(kOwner, 0, N::kSize);
  math::mtx44_translation(&c, kOwner + N::kMatrix, 10.0f, 20.0f, 30.0f);
  put_u32(kOwner + N::kFirstChild, kOtherChild);
  defs::spawner_place_instance(&c, sl, kPos, 0u, 0u, kOwner, 4.0f);
  // local = world x inverse(owner): rows 0-2 of the face matrix, the placed position (1, 2, 7)
  // less the owner's translation.
  for (uint32_t k = 0; k < 12; ++k) EXPECT_EQ(RF32(sl + I::kLocal + 4 * k), face(k)) << k;
  // The placed position less the owner's translation gives (-9, -18, -23). The update later
  // multiplies this matrix by the owner's to follow it.
  EXPECT_EQ(RF32(sl + I::kLocal + 48), 1.0f - 10.0f);
  EXPECT_EQ(RF32(sl + I::kLocal + 52), 2.0f - 20.0f);
  EXPECT_EQ(RF32(sl + I::kLocal + 56), 7.0f - 30.0f);
  EXPECT_EQ(RF32(sl + I::kLocal + 60), 1.0f);
  EXPECT_EQ(R32(r + N::kOwner), kOwner);
  // The new node goes to the front of the owner's children and the former first child becomes its
  // next. Were the link to kOtherChild not taken over, the rest of the list would be cut off.
  EXPECT_EQ(R32(kOwner + N::kFirstChild), r);
  EXPECT_EQ(R32(r + N::kNext), kOtherChild);
}

// ---- spawner_update ----

TEST_F(SpawnerTest, UpdateCountsDownAndExpires) {
  defs::spawner_update(&c);  // no spawner: nothing
  init();
  fake_call_order().clear();
  defs::spawner_update(&c);
  EXPECT_TRUE(fake_call_order().empty());  // free slots cost nothing
  // One update takes 0.5 off the time. Slot 2 goes from 3 to 2.5 and lives on, slot 5 reaches
  // exactly 0 and expires, and slot 249 would fall to -0.25, so it expires as well and its time is
  // set to 0.
  make_live(2, 0, 3.0f, 3.0f, 0, kOwner, true);
  make_live(5, 1, 0.5f, 3.0f, 0, 0, true);
  make_live(249, 0, 0.25f, 3.0f);  // the last slot
  const uint32_t m5 = R32(res(slot(5)) + N::kMesh), m6 = R32(res(slot(249)) + N::kMesh);
  mem_fill(kOwner, 0, N::kSize);
  // Makes both releases report a failure. The slots must become free all the same, with one debug
  // line for each.
  release_result = 0;
  defs::spawner_update(&c);
  EXPECT_EQ(RF32(slot(2) + I::kTimeLeft), 2.5f);
  EXPECT_EQ(R32(slot(2) + I::kState), 0u);
  for (int32_t i : {5, 249}) {
    EXPECT_EQ(R32(slot(i) + I::kState), 3u);
    EXPECT_EQ(RF32(slot(i) + I::kTimeLeft), 0.0f);
    EXPECT_EQ(R32(res(slot(i)) + N::kMesh), 0u);
  }
  ASSERT_EQ(release.count(), 2u);
  EXPECT_EQ(release.call(0).arg(0), kTableB);
  EXPECT_EQ(release.call(0).arg(1), m5);
  EXPECT_EQ(release.call(1).arg(0), kTableA);
  EXPECT_EQ(release.call(1).arg(1), m6);
  ASSERT_EQ(detach.count(), 1u);
  EXPECT_EQ(detach.call(0).arg(0), res(slot(5)));
  EXPECT_EQ(unlink.count(), 0u);
  const auto f = print_formats();
  EXPECT_EQ(std::count(f.begin(), f.end(), defs::kSpawnerExpireReleaseText), 2);
  // The owned instance expires out of its owner's list.
  put_f32(slot(2) + I::kTimeLeft, 0.5f);
  defs::spawner_update(&c);
  ASSERT_EQ(unlink.count(), 1u);
  EXPECT_EQ(unlink.call(0).arg(0), res(slot(2)));
}

TEST_F(SpawnerTest, UpdateFollowsTheOwnerAndTestsTheView) {
  init();
  mem_fill(kOwner, 0, N::kSize);
  // The world position is the local matrix times the owner's: 10 + 1 = 11 in x and 0 + 2 = 2 in y.
  // The view test must get the position of this frame, so following the owner comes first.
  math::mtx44_translation(&c, kOwner + N::kMatrix, 1.0f, 2.0f, 3.0f);
  make_live(4, 0, 5.0f, 5.0f, 0, kOwner);
  math::mtx44_translation(&c, slot(4) + I::kLocal, 10.0f, 0.0f, 0.0f);
  const uint32_t r = res(slot(4));
  put_f32(R32(r + N::kMesh) + MO::kRadius, 1.25f);
  put_f32(defs::kSpawnViewSlopeX, 0.75f);
  // A result of 1 sets the skip flag on the node and 0 clears it again, so an instance that was
  // skipped in one frame can be shown in the next.
  view.returns(1);
  defs::spawner_update(&c);
  EXPECT_EQ(RF32(r + N::kWorldPosition), 11.0f);
  EXPECT_EQ(RF32(r + N::kWorldPosition + 4), 2.0f);
  ASSERT_EQ(view.count(), 1u);
  EXPECT_EQ(view.call(0).arg(0), r + N::kWorldPosition);
  EXPECT_EQ(view.call(0).arg(1), 0u);
  EXPECT_EQ(view.call(0).farg(0), 1.25);
  EXPECT_EQ(view.call(0).farg(3), 0.75);
  EXPECT_NE(R32(r + N::kFlags) & N::kFlagSkipped, 0u);
  view.returns(0);
  defs::spawner_update(&c);
  EXPECT_EQ(R32(r + N::kFlags) & N::kFlagSkipped, 0u);
}

TEST_F(SpawnerTest, UpdateFadesOnlyByMoreThanTwoLevels) {
  init();
  // Time left after this frame's step, lifetime 10: the fade starts below 5.
  const struct {
    // Time before the update, which takes 0.5 off before the fade is worked out. applied is the
    // brightness the mesh has now; the new level is spawn x time left / lifetime x fade scale,
    // truncated. It is passed on only if it lies more than 2 below applied, which saves calls for
    // steps too small to matter.
    float left_before;
    uint8_t spawn, applied;
    int expect;  // -1: not applied
    float fraction = kFraction, fade = kFadeScale;
  } cases[] = {
      {6.0f, 200, 200, -1},   // 5.5 left: not fading yet
      {5.5f, 200, 255, -1},   // 5.0 left: not below the start (200 would be applied)
      {4.5f, 200, 200, 160},  // 200 x 0.4 x 2
      {5.0f, 200, 182, -1},   // 180: a drop of 2 waits
      {5.0f, 200, 183, 180},  // a drop of 3 is applied
      {1.0f, 255, 255, 25},   // 255 x 0.05 x 2 = 25.5 truncated
      // 3.0 left is not below 10 x 0.3f rounded to single (3.0), though below it in double.
      {3.5f, 200, 255, -1, 0.3f},
      // (150 x 0.3f) x 2.6f: 45 x 2.6f = 116.99999 in single; 117 grouped the other way
      // or in double.
      {3.5f, 150, 255, 116, kFraction, 2.6f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.left_before << " " << k.fraction << " " << k.fade);
    put_f32(defs::kImgSpawnerFraction, k.fraction);
    put_f32(defs::kImgSpawnerFadeScale, k.fade);
    // Each case starts from a fresh time and a new mesh; the two brightness bytes have to follow,
    // because make_live does not write them.
    make_live(0, 0, k.left_before, 10.0f);
    put_u8(slot(0) + I::kSpawnBrightness, k.spawn);
    put_u8(slot(0) + I::kBrightness, k.applied);
    const size_t n = brightness.count();
    defs::spawner_update(&c);
    if (k.expect < 0) {
      EXPECT_EQ(brightness.count(), n);
      EXPECT_EQ(R8(slot(0) + I::kBrightness), k.applied);
    } else {
      ASSERT_EQ(brightness.count(), n + 1);
      EXPECT_EQ(brightness.calls().back().arg(0), R32(res(slot(0)) + N::kMesh));
      EXPECT_EQ(brightness.calls().back().arg(1) & 0xFF, uint32_t(k.expect));
      EXPECT_EQ(R8(slot(0) + I::kBrightness), k.expect);
    }
  }
}

TEST_F(SpawnerTest, UpdateStepsTheFramesOfResourceRecordInstances) {
  init();
  const uint32_t rec = sys::kFrameAnimationTable + MR::kSize * 3;
  put_u32(rec + MR::kFrameCount, 3);
  put_f32(rec + MR::kFrameTime, 1.0f);
  put_u32(rec + MR::kShowFrame, kHook);
  Fake hook(kHook);
  // 100 of 100 keeps expiry and fading out of this test: eight updates take only 4 away, far from
  // the 50 where a fade would start.
  make_live(1, 2, 100.0f, 100.0f);
  put_u32(slot(1) + I::kIndex, 3);
  put_u32(slot(1) + I::kFrame, 0);
  put_f32(slot(1) + I::kElapsed, 0.0f);
  const uint32_t mesh = R32(res(slot(1)) + N::kMesh);
  // Elapsed 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5: frames 0, 1, 1, 2, 2, 2 (the last), 2.
  std::vector<uint32_t> shown;
  for (int i = 0; i < 7; ++i) {
    const size_t n = hook.count();
    defs::spawner_update(&c);
    // Not every update shows a frame. The routine is called only when the frame number changes, so
    // the list holds the changes and not the seven updates.
    if (hook.count() > n) shown.push_back(hook.calls().back().arg(1));
  }
  EXPECT_EQ(shown, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(RF32(slot(1) + I::kElapsed), 3.5f);
  // At 3.0 and 3.5 the division gives 3, one past the last frame, so the number is held at 2. The
  // animation does not start over while the instance lives.
  EXPECT_EQ(R32(slot(1) + I::kFrame), 2u);
  ASSERT_EQ(movie.count(), 2u);
  EXPECT_EQ(movie.call(1).arg(0), mesh);
  EXPECT_EQ(movie.call(1).arg(1), rec);
  EXPECT_EQ(movie.call(1).arg(2), 2u);
  // A frame time of 0.1f: 0.5 / 0.1f is 5 in single (4.9999999 in double).
  put_f32(rec + MR::kFrameTime, 0.1f);
  // With ten frames the expected number 5 is inside the range, so the limit to the last frame
  // cannot hide a wrong division.
  put_u32(rec + MR::kFrameCount, 10);
  put_f32(slot(1) + I::kElapsed, 0.0f);
  defs::spawner_update(&c);
  EXPECT_EQ(R32(slot(1) + I::kFrame), 5u);
}
}  // namespace
