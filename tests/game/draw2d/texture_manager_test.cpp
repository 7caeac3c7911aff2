#include "game/draw2d/texture_manager.h"

#include <string>
#include <utility>
#include <vector>

#include "game/flow/main_module.h"
#include "game/system/debug_print.h"
#include "game/system/registry.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_manager.h"
#include "sdk/video_kit/video_kit.h"
#include "tests/game/draw2d/draw2d_fixture.h"
#include "tests/support/log_capture.h"

namespace {
namespace mgr = draw2d::texture_manager;
namespace te = draw2d::texture_entry;
namespace ti = draw2d::texture_info;
namespace mb = draw2d::movie_binding;
namespace ms = draw2d::movie_source;

// A one-handle operation as a plain function of the context, answering the raw r3 word.
template <const auto& Fn>
uint32_t handle_op(Ctx* c, uint32_t h) {
  return uint32_t(Fn(c, h));
}

constexpr uint32_t kSource = 0x80330000u, kMovie = 0x80331000u, kInfo = 0x80332000u;

class TextureManagerTest : public Draw2dTest {
 protected:
  // The handle stored under a name in the manager's registry, or -1.
  int64_t registered(const std::string& name) {
    put_str(0x80333000u, name);
    uint8_t r =
        sys::name_registry_find(&c, R32(manager() + mgr::kRegistry), 0x80333000u, 0x80333100u);
    return int8_t(r) == 1 ? int64_t(R32(0x80333100u)) : -1;
  }
  void source(uint16_t h, uint16_t w) {
    put_u16(kSource + ms::kHeight, h);
    put_u16(kSource + ms::kWidth, w);
    put_u32(kSource + ms::kMovie, kMovie);
    put_u32(kSource + ms::kFrame, 7);
  }
  bool entry_clear(uint32_t h) {
    for (uint8_t b : get_bytes(entry(h), te::kSize))
      if (b != 0) return false;
    return true;
  }
};

TEST_F(TextureManagerTest, CreateSetsUpTheTableAndLoadsTheDefault) {
  ASSERT_EQ(create(8), 1u);
  uint32_t m = manager();
  ASSERT_NE(m, 0u);
  EXPECT_EQ(heap.allocs[0].size, mgr::kSize);
  EXPECT_EQ(heap.allocs[0].category, mgr::kHeapCategory);
  EXPECT_EQ(heap.allocs[1].size, 8 * te::kSize);
  EXPECT_EQ(heap.allocs[1].category, mgr::kHeapCategory);
  EXPECT_EQ(R32(m + mgr::kCount), 8u);
  EXPECT_EQ(R32(m + mgr::kHint), 1u);
  EXPECT_NE(R32(m + mgr::kRegistry), 0u);
  EXPECT_EQ(R32(m + mgr::kScratchBuffer), 0u);
  EXPECT_EQ(R32(m + mgr::kScratchHandle), 0u);
  EXPECT_EQ(R32(draw2d::kTextureDefaultHandle), 1u);
  EXPECT_EQ(get_str(entry(1)), "default.tpl");
  EXPECT_EQ(RS32(entry(1) + te::kKind), te::kKindPalette);
  EXPECT_EQ(create(8), uint32_t(-1));  // a second manager is refused
}

TEST_F(TextureManagerTest, CreateFailsCleanlyWhenAnAllocationFails) {
  // 0: the manager, 1: the entry array, 2-3: the registry's header and array.
  for (int fail_from : {0, 1, 2, 3}) {
    SCOPED_TRACE(fail_from);
    heap.allocs.clear();
    heap.frees.clear();
    heap.fail_from = fail_from;
    EXPECT_EQ(create(8), 0u);
    EXPECT_EQ(manager(), 0u);
    EXPECT_TRUE(heap.live().empty());
    heap.fail_from = -1;
  }
}

TEST_F(TextureManagerTest, SameNameSharesTheEntryAndReleasesFreeIt) {
  create(8);
  tpl.files["ring.tpl"] = make_palette(16, 32, 4);
  uint32_t a = load("ring.tpl"), b = load("ring.tpl");
  ASSERT_EQ(a, 2u);
  EXPECT_EQ(b, a);
  uint32_t e = entry(a);
  EXPECT_EQ(R32(e + te::kRefs), 2u);
  EXPECT_EQ(R32(e + te::kWidth), 16u);
  EXPECT_EQ(R32(e + te::kHeight), 32u);
  EXPECT_EQ(R32(e + te::kFormat), 4u);
  EXPECT_EQ(R32(e + te::kRegistered), 1u);
  EXPECT_EQ(R32(e + te::kFileSize), uint32_t(make_palette(16, 32, 4).size()));
  EXPECT_EQ(tpl.requests.size(), 2u);  // default + ring: the second load is a registry hit
  EXPECT_EQ(registered("ring.tpl"), int64_t(a));

  uint32_t obj = R32(e + te::kTexObject);
  EXPECT_EQ(op(draw2d::texture_release, a), 1u);
  EXPECT_EQ(R32(e + te::kRefs), 1u);
  EXPECT_EQ(op(draw2d::texture_release, a), 1u);
  EXPECT_TRUE(entry_clear(a));
  EXPECT_EQ(registered("ring.tpl"), -1);
  bool freed = false;
  for (auto& f : heap.frees) freed = freed || (f.addr == obj && f.category == te::kHeapCategory);
  EXPECT_TRUE(freed);
  EXPECT_EQ(op(draw2d::texture_release, a), 0u);  // no longer in use
}

TEST_F(TextureManagerTest, NamesShareAcrossCaseAndTheRewrittenExtension) {
  create(8);
  tpl.files["hud.tpl"] = make_palette(4, 4, 1);
  uint32_t h = load("hud.tpl");
  ASSERT_EQ(h, 2u);
  EXPECT_EQ(load("HUD.Tpl"), h);
  EXPECT_EQ(load("hud.bmp"), h);
  EXPECT_EQ(load("Hud.BMP"), h);
  EXPECT_EQ(R32(entry(h) + te::kRefs), 4u);
  // A first load through the other extension asks for the palette-file name.
  tpl.files["map.tpl"] = make_palette(4, 4, 1);
  uint32_t m = load("MAP.bmp");
  EXPECT_EQ(m, 3u);
  EXPECT_EQ(tpl.requests.back(), "map.tpl");
  EXPECT_EQ(get_str(entry(m)), "map.tpl");
}

TEST_F(TextureManagerTest, EveryFailedLoadAnswersTheDefaultAndTouchesNoEntry) {
  ASSERT_EQ(create(8), 1u);
  const uint32_t def = R32(draw2d::kTextureDefaultHandle);
  auto damaged = [](auto edit) {
    std::vector<uint8_t> f = make_palette(8, 8, 4);
    edit(f);
    return f;
  };
  tpl.files["version.tpl"] = damaged([](auto& f) { f[3] ^= 1; });
  tpl.files["empty.tpl"] = damaged([](auto& f) { f[7] = 0; });
  tpl.files["table.tpl"] = damaged([](auto& f) { f[11] = 0xF0; });
  tpl.files["header.tpl"] = damaged([](auto& f) { f[0x0F] = 0x90; });
  tpl.files["image.tpl"] = damaged([](auto& f) { f[0x2A] = 0x10; });
  // 0x20000001 descriptors of 8 bytes: the byte count wraps to 8 in 32 bits.
  tpl.files["wrap.tpl"] = damaged([](auto& f) { f[4] = 0x20, f[7] = 1; });
  // A sound first texture and a second whose header lies past the end.
  tpl.files["second.tpl"] = damaged([](auto& f) { f[7] = 2, f[0x16] = 0x10; });
  std::vector<uint8_t> whole = make_palette(8, 8, 4);
  tpl.files["short.tpl"] = std::vector<uint8_t>(whole.begin(), whole.begin() + 0x30);
  tpl.files["half.tpl"] = std::vector<uint8_t>(whole.begin(), whole.end() - 64);
  tpl.files["huge.tpl"] = damaged([](auto& f) { f[0x20] = f[0x22] = 0x40; });  // 16384 x 16384
  struct Case {
    const char* what;
    std::string name;
    uint32_t mode;
    bool bound = false;  // the palette bind takes the file; the load refuses it
  };
  const std::vector<Case> cases = {
      {"missing file", "missing.tpl", 0},
      {"mode 6", "default.tpl", 6},
      {"mode 0x7FFFFFFF", "default.tpl", 0x7FFFFFFF},
      {"name of 128 characters", std::string(128, 'a'), 0},
      {"wrong version", "version.tpl", 0},
      {"no textures", "empty.tpl", 0, true},
      {"descriptor table past the end", "table.tpl", 0},
      {"texture header past the end", "header.tpl", 0},
      {"image past the end", "image.tpl", 0},
      {"descriptor count that wraps 32 bits", "wrap.tpl", 0},
      {"second texture header past the end", "second.tpl", 0},
      {"file cut short", "short.tpl", 0},
      {"half the image cut off", "half.tpl", 0},
      {"a header of 16384 x 16384 texels", "huge.tpl", 0},
  };
  Fake print(sys::debug_print);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const uint32_t at = tpl.next;  // where the file is placed; nothing is written after it
    mem_fill(at, 0x5A, 0x2000);
    EXPECT_EQ(load(k.name, k.mode), def);
    for (uint32_t h = 2; h < 8; ++h) EXPECT_TRUE(entry_clear(h)) << h;
    auto it = tpl.files.find(k.name);
    const uint32_t n = it == tpl.files.end() || k.mode >= 6 ? 0 : uint32_t(it->second.size());
    if (n && !k.bound) {
      EXPECT_EQ(get_bytes(at, n), it->second) << "a refused file is not rebased";
    }
    EXPECT_EQ(get_bytes(at + n, 0x2000 - n), std::vector<uint8_t>(0x2000 - n, 0x5A));
  }
  EXPECT_EQ(print.call(0).arg(0),
            draw2d::kImgFmtTextureLoadFailed);                      // the missing file is reported
  EXPECT_EQ(uint32_t(draw2d::texture_load(&c, 0u, 0, 0, 0)), def);  // null name
  EXPECT_EQ(R32(entry(def) + te::kRefs), 1u);  // the default's count is untouched
}

// A texture whose image the file does not hold whole, or whose size is past the hardware's, is
// refused by name, with the reason.
TEST_F(TextureManagerTest, ACutOrOversizedTextureIsRefusedWithALogLine) {
  ASSERT_EQ(create(8), 1u);
  std::vector<uint8_t> half = make_palette(64, 64, 6);
  half.resize(0x60 + half.size() / 2);
  std::vector<uint8_t> huge = make_palette(8, 8, 4);
  huge[0x20] = huge[0x22] = 0x40;
  std::vector<uint8_t> none = make_palette(8, 8, 4);
  none[7] = 0;  // no textures: the bind takes it, the load refuses it
  tpl.files["half.tpl"] = half;
  tpl.files["huge.tpl"] = huge;
  tpl.files["none.tpl"] = none;
  for (auto [name, why] : {std::pair{"half.tpl", "image outside the file"},
                           std::pair{"huge.tpl", "texture size outside the limits"},
                           std::pair{"none.tpl", "is damaged: it holds no texture"}}) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_EQ(load(name), R32(draw2d::kTextureDefaultHandle));
    EXPECT_NE(log.text().find(why), std::string::npos) << log.text();
    EXPECT_NE(log.text().find(std::string("palette file of \"") + name + "\" is damaged"),
              std::string::npos)
        << log.text();
  }
}

// A load that fails after the file was loaded gives the file's buffer back through the record,
// as freeing the entry would: a damaged file and no memory for the texture object alike.
TEST_F(TextureManagerTest, AFailedLoadGivesTheLoadedFileBack) {
  create(8);
  put_u32(flow::kKitAllocHooks + 4 * 5, flow::kit_alloc_shim_free_11);
  Fake hook(flow::kit_alloc_shim_free_11);
  std::vector<uint8_t> damaged = make_palette(4, 4, 1);
  damaged[0x2A] = 0x10;  // image past the end
  tpl.files["damaged.tpl"] = damaged;
  tpl.files["a.tpl"] = make_palette(4, 4, 1);
  tpl.owner = 0x81730000u;
  const uint32_t def = R32(draw2d::kTextureDefaultHandle);
  EXPECT_EQ(load("damaged.tpl"), def);
  heap.fail_from = int(heap.allocs.size());
  EXPECT_EQ(load("a.tpl"), def);
  ASSERT_EQ(hook.count(), 2u);
  EXPECT_EQ(hook.call(0).arg(0), 0x81730000u);
  EXPECT_EQ(hook.call(1).arg(0), 0x81730000u);
  EXPECT_TRUE(entry_clear(2));
}

TEST_F(TextureManagerTest, NoTextureObjectMemoryFailsToTheDefault) {
  create(8);
  tpl.files["a.tpl"] = make_palette(4, 4, 1);
  heap.fail_from = int(heap.allocs.size());
  EXPECT_EQ(load("a.tpl"), 1u);
  EXPECT_TRUE(entry_clear(2));
}

TEST_F(TextureManagerTest, WithoutManagerTheLoadersAnswerTheirFailureValues) {
  put_u32(draw2d::kTextureDefaultHandle, 5);
  EXPECT_EQ(load("a.tpl"), 5u);
  source(8, 8);
  EXPECT_EQ(load_alt("movie", kSource), 0u);
  EXPECT_EQ(load_shared("screen"), 0u);
}

TEST_F(TextureManagerTest, AFullTableReportsAndAnswersItsFailure) {
  // Five entries allocated, a count of four: entries 1..3 hold the default and two more, and
  // entry 4, past the table, is clear memory that would look free to a search that strays.
  create(5);
  put_u32(manager() + mgr::kCount, 4);
  for (const char* n : {"a.tpl", "b.tpl", "c.tpl"}) tpl.files[n] = make_palette(4, 4, 1);
  EXPECT_EQ(load("a.tpl"), 2u);
  EXPECT_EQ(load("b.tpl"), 3u);
  ASSERT_TRUE(entry_clear(4));
  Fake print(sys::debug_print);
  EXPECT_EQ(load("c.tpl"), 1u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), draw2d::kImgFmtTextureTableFull);
  // From every hint (0 and the count itself restart at 1; the last entry wraps to 1) the
  // search stays inside 1..count-1.
  for (uint32_t hint : {0u, 1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(hint);
    put_u32(manager() + mgr::kHint, hint);
    EXPECT_EQ(load("c.tpl"), 1u);
    EXPECT_TRUE(entry_clear(4));
  }
  EXPECT_EQ(print.count(), 7u);
  source(8, 8);
  EXPECT_EQ(load_alt("movie", kSource), 0u);
  EXPECT_EQ(load_shared("screen"), 0u);
  EXPECT_EQ(registered("c.tpl"), -1);
  // A freed entry is found again by the wrapping search.
  EXPECT_EQ(op(draw2d::texture_release, 2), 1u);
  EXPECT_EQ(load("c.tpl"), 2u);
}

TEST_F(TextureManagerTest, ATableOfOneEntryHoldsNothing) {
  Fake print(sys::debug_print);
  ASSERT_EQ(create(1), 1u);
  EXPECT_EQ(R32(draw2d::kTextureDefaultHandle), 0u);  // the default itself found no room
  EXPECT_EQ(print.call(0).arg(0), draw2d::kImgFmtTextureTableFull);
}

TEST_F(TextureManagerTest, InvalidHandlesAreRefusedEverywhere) {
  create(8);
  tpl.files["a.tpl"] = make_palette(4, 4, 1);
  load("a.tpl");
  struct Fn {
    const char* name;
    uint32_t (*run)(Ctx*, uint32_t);
    uint32_t answer;
  };
  const std::vector<Fn> fns = {
      {"release", &handle_op<draw2d::texture_release>, uint32_t(-1)},
      {"addref", &handle_op<draw2d::texture_addref>, uint32_t(-1)},
      {"entry_free", &handle_op<draw2d::texture_entry_free>, uint32_t(-1)},
      {"bind", &handle_op<draw2d::texture_bind>, uint32_t(-1)},
      {"height", &handle_op<draw2d::texture_height>, 0},
      {"width", &handle_op<draw2d::texture_width>, 0},
      {"flags", &handle_op<draw2d::texture_get_flags>, 0},
      {"entry_check", &handle_op<draw2d::texture_entry_check>, 0},
      {"is_drawable", &handle_op<draw2d::texture_is_drawable>, 0},
      {"free_pixels", &handle_op<draw2d::texture_free_pixels>, 0},
      {"register_image", &handle_op<draw2d::texture_register_image>, 0},
  };
  for (uint32_t h : {0u, uint32_t(-1), 8u, 1u << 31}) {
    for (const Fn& f : fns) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(h));
      EXPECT_EQ(f.run(&c, h), f.answer);
    }
    put_words(kInfo, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(uint32_t(draw2d::texture_handle_clear(&c, h, kInfo)), uint32_t(-1));
    EXPECT_EQ(get_bytes(kInfo, 24), std::vector<uint8_t>(24, 0));
    EXPECT_EQ(uint32_t(draw2d::texture_handle_clear(&c, h, 0u)), uint32_t(-1));
  }
  EXPECT_EQ(R32(entry(2) + te::kRefs), 1u);
}

// The hot accessors read the manager and the entry through their host copies; records reached
// through the uncached mirror take the word-by-word path, with the same answers and counts.
TEST_F(TextureManagerTest, HotAccessorsAnswerAlikeThroughTheUncachedMirror) {
  create(8);
  tpl.files["a.tpl"] = make_palette(4, 4, 1);
  const uint32_t pal = load("a.tpl"), scr = load_shared("screen");
  const uint32_t m = manager(), entries = R32(m + mgr::kEntries);
  const std::vector<uint32_t (*)(Ctx*, uint32_t)> ops = {
      &handle_op<draw2d::texture_is_drawable>, &handle_op<draw2d::texture_get_flags>,
      &handle_op<draw2d::texture_bind>,        &handle_op<draw2d::texture_addref>,
      &handle_op<draw2d::texture_addref>,      &handle_op<draw2d::texture_release>,
  };
  // Every op on every handle, then one release of the two textures more (each round leaves the
  // counts as it found them): the answers, the counts and the bound handle.
  auto round = [&] {
    std::vector<uint32_t> out;
    for (auto op : ops)
      for (uint32_t h : {0u, pal, scr, 5u, 8u}) out.push_back(op(&c, h));
    for (uint32_t h : {pal, scr}) {
      out.push_back(op(draw2d::texture_release, h));
      out.push_back(R32(entries + h * te::kSize + te::kRefs));
    }
    out.push_back(R32(m + mgr::kBound));
    return out;
  };
  const std::vector<uint32_t> plain = round();
  EXPECT_EQ(plain[2 * 5 + 1], 1u);  // the palette texture binds
  EXPECT_EQ(R32(m + mgr::kBound), pal);
  W32(draw2d::kTextureManager, m + kUncachedFold);
  W32(m + mgr::kBound, 0);
  EXPECT_EQ(round(), plain);
  W32(draw2d::kTextureManager, m);
  W32(m + mgr::kEntries, entries + kUncachedFold);
  W32(m + mgr::kBound, 0);
  EXPECT_EQ(round(), plain);
  W32(m + mgr::kEntries, entries);
}

TEST_F(TextureManagerTest, TheDefaultIsNeverReleased) {
  create(8);
  uint32_t def = R32(draw2d::kTextureDefaultHandle);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(op(draw2d::texture_release, def), 1u);
  EXPECT_EQ(R32(entry(def) + te::kRefs), 1u);
  EXPECT_NE(R32(entry(def) + te::kTexObject), 0u);
}

TEST_F(TextureManagerTest, AccessorsAnswerTheSwappedWordsOfInUseEntries) {
  create(8);
  uint32_t s = load_shared("Screen");
  ASSERT_EQ(s, 2u);
  EXPECT_EQ(op(draw2d::texture_height, s), 640u);
  EXPECT_EQ(op(draw2d::texture_width, s), 480u);
  EXPECT_EQ(op(draw2d::texture_get_flags, s), 5u);
  EXPECT_EQ(op(draw2d::texture_entry_check, s), 0u);
  EXPECT_EQ(get_str(entry(s)), "screen");
  EXPECT_EQ(R32(entry(s) + te::kRefs), 1u);
  EXPECT_EQ(registered("screen"), int64_t(s));
  EXPECT_EQ(load_shared("screen"), 0u);  // a screen image has no source: never shared
  EXPECT_EQ(load_shared(std::string(128, 'x')), uint32_t(-1));
  // An entry that is not in use answers 0.
  EXPECT_EQ(op(draw2d::texture_height, 5), 0u);
  EXPECT_EQ(op(draw2d::texture_get_flags, 5), 0u);
}

TEST_F(TextureManagerTest, HandleClearFillsTheInfoRecord) {
  create(8);
  tpl.files["a.tpl"] = make_palette(12, 20, 1);
  uint32_t h = load("a.tpl");
  put_u32(entry(h) + te::kInfoWord, 0x1234);
  put_words(kInfo, {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE});
  EXPECT_EQ(uint32_t(draw2d::texture_handle_clear(&c, h, kInfo)), 1u);
  EXPECT_EQ(R32(kInfo + ti::kEntry), entry(h));
  EXPECT_EQ(R32(kInfo + ti::kWidth), 12u);
  EXPECT_EQ(R32(kInfo + ti::kHeight), 20u);
  EXPECT_EQ(R32(kInfo + ti::kKind), 3u);
  EXPECT_EQ(R32(kInfo + ti::kInfoWord), 0x1234u);
  EXPECT_EQ(get_bytes(kInfo + 20, 4), (std::vector<uint8_t>{4, 0xEE, 0xEE, 0xEE}));
  // No in-use test here: a free entry's handle still answers 1.
  EXPECT_EQ(uint32_t(draw2d::texture_handle_clear(&c, 6u, kInfo)), 1u);
  EXPECT_EQ(uint32_t(draw2d::texture_handle_clear(&c, h, 0u)), 1u);
}

TEST_F(TextureManagerTest, AddrefCountsOnlySizedEntries) {
  create(8);
  uint32_t s = load_shared("screen");
  EXPECT_EQ(op(draw2d::texture_addref, s), 1u);
  EXPECT_EQ(R32(entry(s) + te::kRefs), 2u);
  put_u32(entry(s) + te::kWidth, 0);
  EXPECT_EQ(op(draw2d::texture_addref, s), 1u);
  EXPECT_EQ(R32(entry(s) + te::kRefs), 2u);
  EXPECT_EQ(op(draw2d::texture_addref, 6), 0u);
}

TEST_F(TextureManagerTest, LargeTexturesAreOnlyReported) {
  create(8);
  tpl.files["big.tpl"] = make_palette(172, 160, 1);  // 27520 texels: not reported
  tpl.files["bigger.tpl"] = make_palette(173, 160, 1);
  Fake print(sys::debug_print);
  EXPECT_EQ(load("big.tpl"), 2u);
  EXPECT_EQ(print.count(), 0u);
  EXPECT_EQ(load("bigger.tpl"), 3u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), draw2d::kImgFmtTextureLarge);
}

TEST_F(TextureManagerTest, MovieBackedEntriesAreSharedWhileTheyHaveASource) {
  create(8);
  source(90, 160);
  put_u8(kMovie + video::movie_object::kSource, 1);
  uint32_t h = load_alt("Intro", kSource);
  ASSERT_EQ(h, 2u);
  uint32_t e = entry(h);
  EXPECT_EQ(get_str(e), "intro");
  EXPECT_EQ(RS32(e + te::kKind), te::kKindMovie);
  EXPECT_EQ(R32(e + te::kHeight), 90u);
  EXPECT_EQ(R32(e + te::kWidth), 160u);
  EXPECT_EQ(R32(e + te::kMovieSource), kSource);
  EXPECT_EQ(R32(e + te::kTexObject), 0u);
  EXPECT_EQ(R32(e + te::kBinding + mb::kMovieObject), kMovie);
  EXPECT_EQ(R32(e + te::kBinding + mb::kOwned), 1u);
  EXPECT_EQ(R32(e + te::kWantedFrame), 7u);
  EXPECT_EQ(op(draw2d::texture_entry_check, h), kSource);
  EXPECT_EQ(load_alt("INTRO", kSource), h);
  EXPECT_EQ(R32(e + te::kRefs), 2u);
  EXPECT_EQ(load_alt(std::string(200, 'm'), kSource), uint32_t(-1));
  EXPECT_EQ(load_alt("nosource", 0), 0u);
  EXPECT_EQ(registered("nosource"), -1);
  // The screen image's name hit finds no source and answers 0.
  load_shared("shot");
  EXPECT_EQ(load_alt("shot", kSource), 0u);
}

TEST_F(TextureManagerTest, EntryFreeGivesBackWhatEachKindOwns) {
  create(8);
  // Kind 5: both buffers in category 11.
  uint32_t s = load_shared("screen");
  put_u32(entry(s) + te::kTexObject, 0x81700000u);
  put_u32(entry(s) + te::kSecondBuffer, 0x81710000u);
  heap.frees.clear();
  EXPECT_EQ(op(draw2d::texture_entry_free, s), 1u);
  std::vector<uint32_t> cat11;
  for (auto& f : heap.frees)
    if (f.category == te::kHeapCategory) cat11.push_back(f.addr);
  EXPECT_EQ(cat11, (std::vector<uint32_t>{0x81700000u, 0x81710000u}));
  EXPECT_TRUE(entry_clear(s));
  EXPECT_EQ(registered("screen"), -1);

  // Kind 4: frame buffers and both bindings.
  source(8, 8);
  uint32_t m = load_alt("movie", kSource);
  uint32_t e = entry(m);
  put_u32(e + te::kFrameBuffers, 0x81720000u);
  put_u32(e + te::kBinding + mb::kKitHandle, 0x55);
  Fake frames(video::buffer_free_checked);
  EXPECT_EQ(op(draw2d::texture_entry_free, m), 1u);
  ASSERT_EQ(frames.count(), 1u);
  EXPECT_EQ(frames.call(0).arg(0), e + te::kFrameBuffers);
  EXPECT_EQ(video_kit_closed_handles(), std::vector<uint32_t>{0x55});
  EXPECT_TRUE(entry_clear(m));

  // Kind 3: the texture object, and the palette record through the category-11 free hook.
  tpl.files["a.tpl"] = make_palette(4, 4, 1);
  uint32_t t = load("a.tpl");
  put_u32(entry(t) + te::kPaletteRecord, 0x81730000u);
  // The start-up leaves the category-11 free shim in the sixth hook word.
  put_u32(flow::kKitAllocHooks + 4 * 5, flow::kit_alloc_shim_free_11);
  Fake hook(flow::kit_alloc_shim_free_11);
  put_u32(manager() + mgr::kBound, t);
  EXPECT_EQ(op(draw2d::texture_entry_free, t), 1u);
  ASSERT_EQ(hook.count(), 1u);
  EXPECT_EQ(hook.call(0).arg(0), 0x81730000u);
  EXPECT_EQ(R32(manager() + mgr::kBound), 0u);
  EXPECT_TRUE(entry_clear(t));
}

TEST_F(TextureManagerTest, DestroyFreesEveryEntryAndTheManager) {
  create(8);
  tpl.files["a.tpl"] = make_palette(4, 4, 1);
  load("a.tpl");
  load_shared("screen");
  uint32_t m = manager();
  draw2d::texture_manager_destroy(&c);
  EXPECT_EQ(manager(), 0u);
  EXPECT_EQ(heap.frees.back().addr, m);
  EXPECT_EQ(heap.frees.back().category, mgr::kHeapCategory);
  // Everything but the palette file data (owned by the file loader) went back.
  std::vector<uint32_t> live = heap.live();
  EXPECT_TRUE(live.empty()) << live.size();
  draw2d::texture_manager_destroy(&c);  // nothing left: no effect
  EXPECT_EQ(create(8), 1u);
}

TEST_F(TextureManagerTest, DestroyLooksOnlyAtTheTablesEntries) {
  // Entries 1..4 in use, a count of four: 1..3 are freed (the default too: its release does not
  // free it), entry 4 lies past the table and is not.
  create(8);
  for (const char* n : {"a.tpl", "b.tpl", "c.tpl"}) tpl.files[n] = make_palette(4, 4, 1);
  EXPECT_EQ(load("a.tpl"), 2u);
  EXPECT_EQ(load("b.tpl"), 3u);
  EXPECT_EQ(load("c.tpl"), 4u);
  put_u32(manager() + mgr::kCount, 4);
  Fake entry_free(draw2d::texture_entry_free);
  draw2d::texture_manager_destroy(&c);
  std::vector<uint32_t> freed;
  for (const FakeCall& k : entry_free.calls()) freed.push_back(k.arg(0));
  EXPECT_EQ(freed, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(TextureManagerTest, StubsAnswerZero) {
  EXPECT_EQ(draw2d::texture_stub_zero(&c, 2, 1), 0);
  c.r[3] = 2;  // whatever the caller leaves in r3
  EXPECT_EQ(draw2d::texture_stub_zero_b(&c), 0);
}

}  // namespace
