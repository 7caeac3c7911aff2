#include "game/system/files.h"
#include "tests/game/system/system_fixture.h"

namespace {
constexpr uint32_t kName = 0x80300000, kRec = 0x80310000;
constexpr uint32_t kExtTpl = 0x80302000, kExtMov = 0x80302010, kEndMark = 0x80302020;
constexpr uint32_t kLoaderTpl = 0x80120000, kLoaderMov = 0x80120100;

class ResourceRecordTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    put_str(kExtTpl, ".tpl");
    put_str(kExtMov, ".thp");
    put_str(kEndMark, "END");
    put_str(kExtAliasA, ".mov");
    put_str(kExtAliasB, ".avi");
    put_str(kExtAliasTo, ".thp");
    put_str(kLoaderTableEnd, "END");
    put_words(kResourceLoaderTable, {kExtTpl, 0, kLoaderTpl, kExtMov, 0, kLoaderMov,
                                     0x80302030, 0, 0, kEndMark, 0, 0});
    put_str(0x80302030, ".nul");  // an entry without a loader
  }
};

TEST_F(ResourceRecordTest, OpensByExtension) {
  int32_t answer = 1;
  Fake tpl(kLoaderTpl, [&](Ctx* c) { c->r[3] = uint32_t(answer); });
  Fake mov(kLoaderMov, [](Ctx* c) { c->r[3] = 1; });
  Fake hook(0x80130000);
  put_u32(kRec + kRecordHook, 0x80130000);
  struct Case {
    const char* name;
    int32_t loader_answer;
    uint32_t result;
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
  for (const Case& k : cases) {
    answer = k.loader_answer;
    mem_fill(kRec + kRecordName, 0, 64);
    put_str(kName, k.name);
    EXPECT_EQ(run(kFnBuildResourcePath, kName, kRec, 3) & 0xFF, k.result) << k.name;
    EXPECT_EQ(tpl.count(), k.tpl_calls) << k.name;
    EXPECT_EQ(mov.count(), k.mov_calls) << k.name;
    EXPECT_EQ(hook.count(), k.hook_calls) << k.name;
    EXPECT_EQ(get_str(kRec + kRecordName), k.stored) << k.name;
  }
  EXPECT_EQ(tpl.call(0).arg(1), kRec);
  EXPECT_EQ(tpl.call(0).arg(2), 3u);
  EXPECT_EQ(hook.call(0).arg(0), kRec);
  // A long name is cut to 63 characters.
  answer = 1;
  put_str(kName, std::string(80, 'n') + ".tpl");
  EXPECT_EQ(run(kFnBuildResourcePath, kName, kRec, 3), 1u);
  EXPECT_EQ(get_str(kRec + kRecordName), std::string(63, 'n'));
}

TEST_F(ResourceRecordTest, HookRunsOnlyWhenSet) {
  Fake hook(0x80130000, [](Ctx* c) { c->r[3] = 77; });
  put_u32(kRec + kRecordHook, 0);
  EXPECT_EQ(run(kFnObjectCallHook, kRec), kRec);
  EXPECT_EQ(hook.count(), 0u);
  put_u32(kRec + kRecordHook, 0x80130000);
  c.r[4] = 9;
  c.r[3] = kRec;
  dispatch(&c, kFnObjectCallHook);
  EXPECT_EQ(c.r[3], 77u);
  ASSERT_EQ(hook.count(), 1u);
  EXPECT_EQ(hook.call(0).arg(0), kRec);
  EXPECT_EQ(hook.call(0).arg(1), 9u);
}

TEST_F(ResourceRecordTest, NamesResolveOnceIntoTheRecords) {
  constexpr uint32_t kReg = 0x80400000;
  std::vector<std::pair<std::string, uint32_t>> names;  // the registry, faked
  Fake create(0x80020BC4, [](Ctx* c) { c->r[3] = kReg; });
  Fake find(0x800210F4, [&](Ctx* c) {
    std::string key = get_str(c->r[4]);
    c->r[3] = 0;
    for (auto& [n, v] : names)
      if (n == key) put_u32(c->r[5], v), c->r[3] = 1;
  });
  Fake add(0x80020D28, [&](Ctx* c) {
    names.emplace_back(get_str(c->r[4]), c->r[5]);
    c->r[3] = 1;
  });
  bool loader_ok = true;
  Fake tpl(kLoaderTpl, [&](Ctx* c) { c->r[3] = loader_ok ? 1 : 0; });
  put_str(kName, "a.tpl");
  EXPECT_EQ(run(kFnFileNameResolve, kName), 0u);
  put_str(kName, "b.tpl");
  EXPECT_EQ(run(kFnFileNameResolve, kName), 1u);
  put_str(kName, "a.tpl");
  EXPECT_EQ(run(kFnFileNameResolve, kName), 0u);  // found: not loaded again
  EXPECT_EQ(tpl.count(), 2u);
  EXPECT_EQ(create.count(), 1u);
  EXPECT_EQ(create.call(0).arg(0), 128u);
  EXPECT_EQ(tpl.call(1).arg(1), kResourceRecords + kResourceRecordSize);
  EXPECT_EQ(get_str(kResourceRecords + kResourceRecordSize + kRecordName), "b.tpl");
  // A failed load gives -1 and takes no record.
  loader_ok = false;
  put_str(kName, "c.tpl");
  EXPECT_EQ(run(kFnFileNameResolve, kName), 0xFFFFFFFFu);
  EXPECT_EQ(R32(kNameCount), 2u);
  // The rebuilt name: directory, insert, rest.
  loader_ok = true;
  put_u8(kNameRebuildFlag, 1);
  put_str(kNameRebuildInsert, "lo\\");
  put_str(kName, "dir\\d.tpl");
  EXPECT_EQ(run(kFnFileNameResolve, kName), 2u);
  EXPECT_EQ(get_str(kResourceRecords + 2 * kResourceRecordSize + kRecordName), "dir\\lo\\d.tpl");
  EXPECT_EQ(names.back().first, "dir\\d.tpl");
  // A full table.
  put_u32(kNameCount, 128);
  put_str(kName, "e.tpl");
  EXPECT_EQ(run(kFnFileNameResolve, kName), 0xFFFFFFFFu);
}

TEST_F(ResourceRecordTest, MovieFramesAttachOnlyToMovieTextures) {
  uint32_t flags = 4;
  Fake get_flags(0x80037E88, [&](Ctx* c) { c->r[3] = flags; });
  Fake attach(0x800389D0);
  EXPECT_EQ(run(kFnTextureAttachMovieChecked, 0x80500000, kRec, 12, 8), 1u);
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), 0x80500000u);
  EXPECT_EQ(attach.call(0).arg(1), kRec);
  EXPECT_EQ(attach.call(0).arg(2), 12u);
  EXPECT_EQ(attach.call(0).arg(3), 8u);
  flags = 0;
  EXPECT_EQ(run(kFnTextureAttachMovieChecked, 0x80500000, kRec, 13, 0), 0u);
  EXPECT_EQ(attach.count(), 1u);
}

TEST_F(ResourceRecordTest, SmallRecordRoutines) {
  mem_fill(kResourceRecords, 0x5A, kResourceRecordSize * kResourceRecordCount + 4);
  run(kFnUtilityStateClear);
  EXPECT_EQ(get_bytes(kResourceRecords, 16896), std::vector<uint8_t>(16896, 0));
  EXPECT_EQ(R8(kResourceRecords + 16896), 0x5A);
  mem_fill(kRec, 0x5A, 140);
  EXPECT_EQ(run(kFnResourceRecordClear, kRec), 0u);
  EXPECT_EQ(get_bytes(kRec, 132), std::vector<uint8_t>(132, 0));
  EXPECT_EQ(run(kFnReturnOneB, 0), 1u);
  Fake plane(0x8007FE3C, [](Ctx* c) { c->r[3] = 0xB0; });
  EXPECT_EQ(run(kFnResourceForwardOp, kRec, 3, 10, 20), 0xB0u);
  ASSERT_EQ(plane.count(), 1u);
  EXPECT_EQ(plane.call(0).arg(2), 10u);
  EXPECT_EQ(plane.call(0).arg(3), 20u);
}
}  // namespace
