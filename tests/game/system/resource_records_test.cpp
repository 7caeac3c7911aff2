/*
 * Checks how a file name becomes a numbered media record, and how single picture bytes are read
 * through meshes and records. The extension of a name is looked up in a table of loader entries,
 * and the loader found there is called with the record. On top of this, file_name_resolve enters
 * each loaded name in a registry, so that a later request gets the same number without a load. The
 * picture tests build chains of guest addresses from a mesh or a record down to a plane and break
 * one link at a time. Fakes take the place of loaders, hooks and other routines and record their
 * arguments.
 */
#include "game/system/resource_records.h"

#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/clip_loader.h"
#include "game/system/registry.h"
#include "game/video/movie_manager.h"
#include "runtime/irq.h"
#include "sdk/video_kit/video_kit.h"
#include "tests/game/system/system_fixture.h"

namespace {
constexpr uint32_t kName = 0x80300000, kRec = 0x80310000;
constexpr uint32_t kExtTpl = 0x80302000, kExtMov = 0x80302010, kEndMark = 0x80302020;
constexpr uint32_t kLoaderTpl = 0x80120000, kLoaderMov = 0x80120100;
// The 128 records of the table: 16,896 bytes.
constexpr uint32_t kTableBytes = sys::media_record::kSize * sys::kFrameAnimationCount;

class ResourceRecordTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    put_str(kExtTpl, ".tpl");
    put_str(kExtMov, ".thp");
    put_str(kEndMark, "END");
    // The loader table below has no entry for .mov, so clip.mov can open only because its
    // extension is first replaced by .thp.
    put_str(sys::kExtAliasA, ".mov");
    put_str(sys::kExtAliasB, ".avi");
    put_str(sys::kExtAliasTo, ".thp");
    put_str(sys::kLoaderTableEnd, "END");
    // Each entry is three words: the address of the extension text, a word left 0 here, and the
    // address of the loader. The entry whose text is END closes the list.
    put_words(sys::kResourceLoaderTable,
              {kExtTpl, 0, kLoaderTpl, kExtMov, 0, kLoaderMov, 0x80302030, 0, 0, kEndMark, 0, 0});
    put_str(0x80302030, ".nul");  // an entry without a loader
  }
};

TEST_F(ResourceRecordTest, OpensByExtension) {
  // The loader reads this variable at each call, so a case sets the loader's answer by changing
  // it.
  int32_t answer = 1;
  Fake tpl(kLoaderTpl, [&](Ctx* c) { c->r[3] = uint32_t(answer); });
  Fake mov(kLoaderMov, [](Ctx* c) { c->r[3] = 1; });
  Fake hook(0x80130000);
  put_u32(kRec + sys::media_record::kCloseHook, 0x80130000);
  struct Case {
    const char* name;
    int32_t loader_answer;
    uint32_t result;
    // Running totals over all the cases so far, as the fakes are not reset between them. A row
    // that repeats the numbers above it expects no call.
    size_t tpl_calls, mov_calls, hook_calls;
    const char* stored;  // name field afterwards ("" = untouched)
  } cases[] = {
      {"pic.TPL", 1, 1, 1, 0, 0, "pic.TPL"},
      {"clip.mov", 1, 1, 1, 1, 0, "clip.thp"},  // the alias extension is renamed in place
      {"bad.tpl", 0, 0, 2, 1, 1, "bad.tpl"},    // loader failed: the release hook ran
      {"wait.tpl", -1, 255, 3, 1, 1, ""},
      {"noext", 1, 0, 3, 1, 1, ""},
      {"x.unknown", 1, 0, 3, 1, 1, ""},
      {"x.nul", 1, 0, 3, 1, 1, ""},
  };
  // Extensions match in any case, but the name is stored as given. An answer of 1 or 0 from the
  // loader leaves the name in the record, and 0 also runs the close hook; -1 does neither. Names
  // without a usable loader answer 0 and run no hook.
  for (const Case& k : cases) {
    answer = k.loader_answer;
    // Clears the name stored by the case before, so that an empty string afterwards means nothing
    // was written.
    mem_fill(kRec + sys::media_record::kName, 0, 64);
    put_str(kName, k.name);
    // Seen as a byte, the loader's -1 is 255, which keeps it apart from the 0 of a failed load.
    EXPECT_EQ(uint32_t(uint8_t(sys::build_resource_path(&c, kName, kRec, 3u))), k.result) << k.name;
    EXPECT_EQ(tpl.count(), k.tpl_calls) << k.name;
    EXPECT_EQ(mov.count(), k.mov_calls) << k.name;
    EXPECT_EQ(hook.count(), k.hook_calls) << k.name;
    EXPECT_EQ(get_str(kRec + sys::media_record::kName), k.stored) << k.name;
  }
  EXPECT_EQ(tpl.call(0).arg(1), kRec);
  EXPECT_EQ(tpl.call(0).arg(2), 3u);
  EXPECT_EQ(hook.call(0).arg(0), kRec);
  // A long name is cut to 63 characters.
  answer = 1;
  // The loader is chosen from the whole name: the stored 63 characters have lost the .tpl, yet the
  // file still opens.
  put_str(kName, std::string(80, 'n') + ".tpl");
  EXPECT_EQ(sys::build_resource_path(&c, kName, kRec, 3u), 1);
  EXPECT_EQ(get_str(kRec + sys::media_record::kName), std::string(63, 'n'));
}

// The loader-table scan polls interrupts: one that gives the third entry its loader before the
// scan reaches it is seen.
TEST_F(ResourceRecordTest, LoaderScanPollsInterrupts) {
  Fake late(0x80120200, [](Ctx* c) { c->r[3] = 1; });
  constexpr uint32_t kNulRoutine =
      sys::kResourceLoaderTable + 2 * sys::resource_loader::kSize + sys::resource_loader::kRoutine;
  int runs = 0;
  // The handler waits until the guest code polls. It then fills in the routine of entry 2, which
  // the fixture left at 0; without a poll during the scan, x.nul would answer 0 as in the test
  // above.
  post_irq([&](Ctx*) {
    ++runs;
    put_u32(kNulRoutine, late.addr());
  });
  put_str(kName, "x.nul");
  EXPECT_EQ(sys::build_resource_path(&c, kName, kRec, 2u), 1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(late.count(), 1u);
}

// A table without its end mark is read for 256 entries: the last of them opens its files, the
// entry after them does not.
TEST_F(ResourceRecordTest, ATableWithoutItsEndIsReadFor256Entries) {
  Fake tpl(kLoaderTpl, [](Ctx* c) { c->r[3] = 1; });
  Fake mov(kLoaderMov, [](Ctx* c) { c->r[3] = 1; });
  constexpr uint32_t kEntries = 256, kOther = 0x80302040;
  put_str(kOther, ".bmp");
  // Writes 257 entries, over the fixture's END mark as well. Entries 0 to 254 hold .bmp without a
  // loader, entry 255 holds .tpl, and entry 256 holds .thp with a loader that would answer 1 if
  // the scan got that far.
  for (uint32_t i = 0; i <= kEntries; ++i) {
    const bool last = i == kEntries - 1, past = i == kEntries;
    const uint32_t ext = last ? kExtTpl : past ? kExtMov : kOther;
    const uint32_t routine = last ? kLoaderTpl : past ? kLoaderMov : 0;
    put_words(sys::kResourceLoaderTable + sys::resource_loader::kSize * i, {ext, 0, routine});
  }
  struct Case {
    const char* name;
    uint32_t result;
    size_t tpl_calls, mov_calls;
  } cases[] = {{"last.tpl", 1, 1, 0}, {"past.thp", 0, 1, 0}};
  for (const Case& k : cases) {
    put_str(kName, k.name);
    EXPECT_EQ(sys::build_resource_path(&c, kName, kRec, 2u), k.result) << k.name;
    EXPECT_EQ(tpl.count(), k.tpl_calls) << k.name;
    EXPECT_EQ(mov.count(), k.mov_calls) << k.name;
  }
}

TEST_F(ResourceRecordTest, HookRunsOnlyWhenSet) {
  Fake hook(0x80130000, [](Ctx* c) { c->r[3] = 77; });
  put_u32(kRec + sys::media_record::kCloseHook, 0);
  // Without a hook the record's own address comes back as the answer.
  EXPECT_EQ(sys::object_call_hook(&c, kRec), kRec);
  EXPECT_EQ(hook.count(), 0u);
  put_u32(kRec + sys::media_record::kCloseHook, 0x80130000);
  // The second argument is put in its register by hand and the call goes through tail. This shows
  // that the hook receives the register unchanged and that its answer, 77, is handed on.
  c.r[4] = 9;
  c.r[3] = kRec;
  EXPECT_EQ(sys::object_call_hook.tail(&c), 77u);
  ASSERT_EQ(hook.count(), 1u);
  EXPECT_EQ(hook.call(0).arg(0), kRec);
  EXPECT_EQ(hook.call(0).arg(1), 9u);
}

TEST_F(ResourceRecordTest, NamesResolveOnceIntoTheRecords) {
  constexpr uint32_t kReg = 0x80400000;
  std::vector<std::pair<std::string, uint32_t>> names;  // the registry, faked
  Fake create(sys::name_registry_create, [](Ctx* c) { c->r[3] = kReg; });
  // Keeps to the real lookup's rules: a hit answers 1 and writes the value to the address in
  // register 5, a miss answers 0 and leaves that address alone.
  Fake find(sys::name_registry_find, [&](Ctx* c) {
    std::string key = get_str(c->r[4]);
    c->r[3] = 0;
    for (auto& [n, v] : names)
      if (n == key) put_u32(c->r[5], v), c->r[3] = 1;
  });
  // Takes each name without looking for duplicates, so the size of names tells how often
  // file_name_resolve has entered one.
  Fake add(sys::name_registry_add, [&](Ctx* c) {
    names.emplace_back(get_str(c->r[4]), c->r[5]);
    c->r[3] = 1;
  });
  bool loader_ok = true;
  Fake tpl(kLoaderTpl, [&](Ctx* c) { c->r[3] = loader_ok ? 1 : 0; });
  put_str(kName, "a.tpl");
  // The answer is the number of the record in the table, counted from 0 in order of loading.
  EXPECT_EQ(sys::file_name_resolve(&c, kName), 0);
  put_str(kName, "b.tpl");
  EXPECT_EQ(sys::file_name_resolve(&c, kName), 1);
  put_str(kName, "a.tpl");
  EXPECT_EQ(sys::file_name_resolve(&c, kName), 0);  // found: not loaded again
  EXPECT_EQ(tpl.count(), 2u);
  // One registry serves all three requests, with room for 128 names, as many as there are records.
  EXPECT_EQ(create.count(), 1u);
  EXPECT_EQ(create.call(0).arg(0), 128u);
  // The second file is loaded into record 1, one record size past the start of the table.
  EXPECT_EQ(tpl.call(1).arg(1), sys::kFrameAnimationTable + sys::media_record::kSize);
  EXPECT_EQ(
      get_str(sys::kFrameAnimationTable + sys::media_record::kSize + sys::media_record::kName),
      "b.tpl");
  // A failed load gives -1 and takes no record.
  loader_ok = false;
  put_str(kName, "c.tpl");
  EXPECT_EQ(sys::file_name_resolve(&c, kName), -1);
  // The count is still 2, so record 2 stays free and goes to the next name that loads, which is
  // d.tpl below.
  EXPECT_EQ(R32(sys::kNameCount), 2u);
  // The rebuilt name: directory, insert, rest.
  loader_ok = true;
  put_u8(sys::kNameRebuildFlag, 1);
  // The name is split after its backslash and the insert goes between the two parts, so the
  // directory stays in front.
  put_str(sys::kNameRebuildInsert, "lo\\");
  put_str(kName, "dir\\d.tpl");
  EXPECT_EQ(sys::file_name_resolve(&c, kName), 2);
  EXPECT_EQ(
      get_str(sys::kFrameAnimationTable + 2 * sys::media_record::kSize + sys::media_record::kName),
      "dir\\lo\\d.tpl");
  // The registry gets the name as it was asked for, not the rebuilt one. Otherwise the next
  // request for the same name would miss and load the file again.
  EXPECT_EQ(names.back().first, "dir\\d.tpl");
  // A rebuilt name that would not fit its 256-byte buffer is refused: nothing is loaded or
  // entered, and the caller's stack above the buffer is untouched.
  for (size_t rest : {size_t(248), size_t(249), size_t(400)}) {
    SCOPED_TRACE(rest);
    // Register 1 is the guest stack pointer and the stack grows downwards, so a buffer overrun in
    // the called routine would run up into these 256 bytes and change the 0x5A pattern.
    const uint32_t caller = c.r[1];
    mem_fill(caller, 0x5A, 0x100);
    size_t loads = tpl.count(), entered = names.size();
    put_str(kName,
            "dir\\" + std::string(rest - 4, 'r') + ".tpl");  // rebuilt: 4 + 3 + rest characters
    // With a rest of 248 the rebuilt name has 4 + 3 + 248 = 255 characters and fills the 256 bytes
    // with its ending null. With 249 it would need 257. A name that fits gets the current count as
    // its record number.
    int32_t want = rest == 248 ? int32_t(R32(sys::kNameCount)) : -1;
    EXPECT_EQ(sys::file_name_resolve(&c, kName), want);
    EXPECT_EQ(tpl.count(), loads + (want >= 0 ? 1 : 0));
    EXPECT_EQ(names.size(), entered + (want >= 0 ? 1 : 0));
    EXPECT_EQ(get_bytes(caller, 0x100), std::vector<uint8_t>(0x100, 0x5A));
    EXPECT_EQ(c.r[1], caller);
  }
  // A full table.
  put_u32(sys::kNameCount, 128);
  // The count now equals the number of records. The loader would still succeed, so the -1 comes
  // from the full table.
  put_str(kName, "e.tpl");
  EXPECT_EQ(sys::file_name_resolve(&c, kName), -1);
}

TEST_F(ResourceRecordTest, MovieFramesAttachOnlyToMovieTextures) {
  // With flags of 4 the four arguments are passed on and the answer is 1. With flags of 0 the
  // attach routine is not called and the answer is 0.
  uint32_t flags = 4;
  Fake get_flags(draw2d::texture_get_flags, [&](Ctx* c) { c->r[3] = flags; });
  Fake attach(draw2d::texture_attach_movie);
  EXPECT_EQ(sys::texture_attach_movie_checked(&c, 0x80500000u, kRec, 12u, 8u), 1u);
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), 0x80500000u);
  EXPECT_EQ(attach.call(0).arg(1), kRec);
  EXPECT_EQ(attach.call(0).arg(2), 12u);
  EXPECT_EQ(attach.call(0).arg(3), 8u);
  flags = 0;
  EXPECT_EQ(sys::texture_attach_movie_checked(&c, 0x80500000u, kRec, 13u, 0u), 0u);
  EXPECT_EQ(attach.count(), 1u);
}

TEST_F(ResourceRecordTest, SmallRecordRoutines) {
  // That is 128 records of 132 bytes each.
  static_assert(kTableBytes == 16896);
  // Fills 4 bytes more than the table holds, so the byte right behind it can show that the
  // clearing stops at the end.
  mem_fill(sys::kFrameAnimationTable, 0x5A,
           sys::media_record::kSize * sys::kFrameAnimationCount + 4);
  sys::utility_state_clear(&c);
  EXPECT_EQ(get_bytes(sys::kFrameAnimationTable, kTableBytes),
            std::vector<uint8_t>(kTableBytes, 0));
  EXPECT_EQ(R8(sys::kFrameAnimationTable + kTableBytes), 0x5A);
  mem_fill(kRec, 0x5A, 140);
  EXPECT_EQ(sys::resource_record_clear(&c, kRec), 0u);
  EXPECT_EQ(get_bytes(kRec, sys::media_record::kSize),
            std::vector<uint8_t>(sys::media_record::kSize, 0));
  EXPECT_EQ(sys::return_one_b(&c), 1u);
  Fake plane(sys::resource_plane_lookup, [](Ctx* c) { c->r[3] = 0xB0; });
  // The last two arguments reach the plane lookup in the same positions, and its answer is
  // returned as it is.
  EXPECT_EQ(sys::resource_forward_op(&c, kRec, 3u, 10, 20), 0xB0u);
  ASSERT_EQ(plane.count(), 1u);
  EXPECT_EQ(plane.call(0).arg(2), 10u);
  EXPECT_EQ(plane.call(0).arg(3), 20u);
}

class MoviePictureTest : public GuestTest {};

TEST_F(MoviePictureTest, CallbackRunAsksTheDispatchInModeOne) {
  Fake dispatch_fake(sys::resource_callback_dispatch, [](Ctx* c) { c->r[3] = 0xB0; });
  // Register 7 carries the fifth argument. Leaving 9 in it shows that the 1 seen by the dispatch
  // was put there by the routine itself.
  c.r[7] = 9;
  EXPECT_EQ(sys::resource_callback_run(&c, 0x80340000u, 12u, 33, 44), 0xB0u);
  ASSERT_EQ(dispatch_fake.count(), 1u);
  const FakeCall& k = dispatch_fake.call(0);
  EXPECT_EQ(k.arg(0), 0x80340000u);
  EXPECT_EQ(k.arg(1), 12u);
  EXPECT_EQ(k.arg(2), 33u);
  EXPECT_EQ(k.arg(3), 44u);
  EXPECT_EQ(k.arg(4), 1u);
}

TEST_F(MoviePictureTest, CallbackDispatchReadsThePlaneOfAnAcceptedFrame) {
  namespace b = sys::mesh_movie_binding;
  constexpr uint32_t kMesh = 0x80340000, kBind = 0x80340100, kMovie = 0x80340200,
                     kFrame = 0x80340400, kPlane = 0x80340600, kPixels = 0x80341000,
                     kTexA = 0x80340700, kTexB = 0x80340800;
  // Names the place that holds the current frame. kBind8 and kBind32 are the frame words inside
  // the binding, for textures A and B; kTexA168 and kTexB168 are those in the two texture objects
  // it points to. One match is enough to accept the frame, and kNone leaves all four at 0.
  enum Accept { kBind8, kBind32, kTexA168, kTexB168, kNone };
  // A link missing before the frame is accepted gives 255 in the rows with mode 1 or 2, but 0 in
  // those with mode 3. Once the frame is accepted, a missing plane or pixel address gives 0.
  struct Case {
    const char* what;
    uint32_t mesh;
    bool bind, movie;
    Accept accept;
    bool plane, base;
    int32_t mode;
    uint32_t expect;
  } cases[] = {
      {"null mesh", 0, true, true, kBind8, true, true, 1, 255},
      {"null mesh, mode 3", 0, true, true, kBind8, true, true, 3, 0},
      {"no binding", kMesh, false, true, kBind8, true, true, 1, 255},
      {"no movie", kMesh, true, false, kBind8, true, true, 2, 255},
      {"frame not shown", kMesh, true, true, kNone, true, true, 1, 255},
      {"frame not shown, mode 3", kMesh, true, true, kNone, true, true, 3, 0},
      {"binding +8", kMesh, true, true, kBind8, true, true, 1, 0x5A},
      {"binding +32", kMesh, true, true, kBind32, true, true, 3, 0x5A},
      {"texture a +168", kMesh, true, true, kTexA168, true, true, 1, 0x5A},
      {"texture b +168", kMesh, true, true, kTexB168, true, true, 1, 0x5A},
      {"no plane", kMesh, true, true, kBind8, false, true, 1, 0},
      {"no plane data", kMesh, true, true, kBind8, true, false, 1, 0},
  };
  static_assert(b::kTextureA + b::kTextureFrame == 8 && b::kTextureB + b::kTextureFrame == 32);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The range covers every block from the mesh to the pixels, so no link from the case before is
    // left.
    mem_fill(0x80340000, 0, 0x2000);
    put_u32(kMesh + mesh::mesh_object::kMaterial, k.bind ? kBind : 0);
    put_u32(kBind + b::kMovie, k.movie ? kMovie : 0);
    put_u32(kMovie + sys::bound_movie::kCurrentFrame, kFrame);
    put_u32(kBind + b::kTextureA + b::kTextureObject, kTexA);
    put_u32(kBind + b::kTextureB + b::kTextureObject, kTexB);
    if (k.accept == kBind8) put_u32(kBind + b::kTextureA + b::kTextureFrame, kFrame);
    if (k.accept == kBind32) put_u32(kBind + b::kTextureB + b::kTextureFrame, kFrame);
    if (k.accept == kTexA168) put_u32(kTexA + b::kObjectFrame, kFrame);
    if (k.accept == kTexB168) put_u32(kTexB + b::kObjectFrame, kFrame);
    put_u32(kFrame + sys::movie_frame::kPlane, k.plane ? kPlane : 0);
    put_u32(kPlane + sys::movie_plane::kBase, k.base ? kPixels : 0);
    put_u32(kPlane + sys::movie_plane::kPitch, 64);
    // A pixel lies at column + row * pitch, here 5 + 3 * 64 = 197 bytes from the base.
    put_u8(kPixels + 5 + 3 * 64, 0x5A);  // column 5, row 3
    EXPECT_EQ(sys::resource_callback_dispatch(&c, k.mesh, 0u, 5, 3, k.mode), k.expect);
  }
}

TEST_F(MoviePictureTest, MovieBindStoresTheFlagAndPassesTheFrameOn) {
  Fake release(draw2d::movie_texture_release);
  constexpr uint32_t kMesh = 0x80340000, kBind = 0x80340100, kRec = 0x80340200;
  put_u32(kMesh + mesh::mesh_object::kMaterial, kBind);
  // The low byte is stored as a signed 32-bit value: 0xFF becomes 0xFFFFFFFF and 0x80 becomes
  // 0xFFFFFF80, while 0x101 keeps only its 1.
  struct Case {
    uint32_t flag, stored, movie;
  } cases[] = {{0xFF, 0xFFFFFFFFu, 0x80350000}, {0x101, 1, 0}, {0x80, 0xFFFFFF80u, 0x80350000}};
  size_t calls = 0;
  for (const Case& k : cases) {
    put_u32(kRec + sys::media_record::kMovie, k.movie);
    c.r[3] = kMesh;
    c.r[4] = kRec;
    c.r[5] = 17;
    c.r[6] = k.flag;  // the whole word as a caller may leave it: only the low byte counts
    sys::movie_texture_release_if_set.tail(&c);
    EXPECT_EQ(R32(kBind + sys::mesh_movie_binding::kMirror), k.stored);
    // Without a movie in the record the flag is still stored, but the release routine is not
    // called, so the expected number of calls stays the same.
    if (k.movie == 0) continue;
    ASSERT_EQ(release.count(), ++calls);
    const FakeCall& r = release.call(calls - 1);
    EXPECT_EQ(r.arg(0), kBind + sys::mesh_movie_binding::kTextureA);
    EXPECT_EQ(r.arg(1), kBind + sys::mesh_movie_binding::kTextureB);
    EXPECT_EQ(r.arg(2), k.movie);
    EXPECT_EQ(r.arg(3), 17u);
  }
  EXPECT_EQ(release.count(), 2u);
}
}  // namespace

// The stages' shot lookups through resource_forward_op: the byte of the shown set's alpha plane
// of the record's open movie; 255 for each missing link.
TEST_F(MoviePictureTest, PlaneLookupReadsTheShownSetOfAnOpenMovie) {
  namespace mo = video::movie_object;
  namespace vfb = video_kit::frame_buffers;
  constexpr uint32_t kRecord = 0x80350000, kMovieObj = 0x80350100, kHandle = 0x80350300,
                     kDesc = 0x80350400, kPixels = 0x80351000, kPitch = 40;
  struct Case {
    const char* what;
    bool movie;
    uint32_t state;
    bool handle, shown, pixels;
    uint32_t set;
    uint32_t expect;
  } cases[] = {
      {"no movie", false, mo::kStateOpen, true, true, true, 0, 255},
      {"movie still reading", true, mo::kStateReading, true, true, true, 0, 255},
      {"movie closed", true, mo::kStateClosed, true, true, true, 0, 255},
      {"no kit handle", true, mo::kStateOpen, false, true, true, 0, 255},
      {"no buffers registered", true, mo::kStateOpen, true, false, true, 0, 255},
      {"no alpha plane", true, mo::kStateOpen, true, true, false, 0, 255},
      {"set 0 shown", true, mo::kStateOpen, true, true, true, 0, 0xA0},
      {"set 1 shown", true, mo::kStateOpen, true, true, true, 1, 0xA1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    mem_fill(kRecord, 0, 0x2000);
    put_u32(kRecord + sys::media_record::kMovie, k.movie ? kMovieObj : 0);
    put_u32(kMovieObj + mo::kState, k.state);
    put_u32(kMovieObj + mo::kKitHandle, k.handle ? kHandle : 0);
    // The handle holds the address of the shown set's descriptors, not the number of the set: set
    // 1 starts kSetSize bytes after kDesc.
    const uint32_t shown = kDesc + vfb::kSetSize * k.set;
    put_u32(kHandle + video_kit::handle::kShownSet, k.shown ? shown : 0);
    for (uint32_t s = 0; s < vfb::kMaxSets; ++s) {
      // Each set has 0x400 bytes, with alpha in the first half and luma from 0x200. The point lies
      // at 7 * 40 + 5 = 285, below 0x200 (512), so the bytes written for the two planes stay
      // apart.
      const uint32_t alpha = kDesc + vfb::plane(s, vfb::kAlpha), pixels = kPixels + 0x400 * s;
      put_u32(alpha + vfb::kBuffer, k.pixels ? pixels : 0);
      put_u32(alpha + vfb::kPitch, kPitch);
      // The value carries the set number, 0xA0 or 0xA1, so a read from the wrong set gives a
      // different answer.
      put_u8(pixels + 7 * kPitch + 5, uint8_t(0xA0 + s));  // column 5, row 7
      // The luma plane of the set holds something else at the same point.
      put_u32(kDesc + vfb::plane(s, vfb::kLuma) + vfb::kBuffer, pixels + 0x200);
      put_u32(kDesc + vfb::plane(s, vfb::kLuma) + vfb::kPitch, kPitch);
      put_u8(pixels + 0x200 + 7 * kPitch + 5, 0x11);
    }
    EXPECT_EQ(sys::resource_forward_op(&c, kRecord, 3u, 5, 7) & 0xFF, k.expect);
  }
  // The neighbours of the point are other bytes: column and row are not swapped.
  put_u8(kPixels + 0x400 + 5 * kPitch + 7, 0x33);  // set 1, the last case's shown set
  // Column 7, row 5 is byte 5 * 40 + 7 = 207, where 0x33 was just written. With the two swapped,
  // the lookup would read byte 285 and return 0xA1.
  EXPECT_EQ(sys::resource_forward_op(&c, kRecord, 3u, 7, 5), 0x33u);
}
