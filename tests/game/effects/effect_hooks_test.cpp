// The effect-list hooks of the particle system: the stage lists kept in the number asked for,
// and the draws of the system's and the stage's lists.
#include <vector>

#include "game/draw2d/effect_lists.h"
#include "game/effects/particle_system.h"
#include "tests/game/effects/particle_fixture.h"

namespace {
using namespace particle_test;

// Runs the effect-list hooks on a particle block in guest memory, with the creating, destroying
// and drawing of a list replaced by fakes. The tests write the entries and the count straight into
// the block, call a hook, then compare the bytes left there and the ids handed to the fakes.
class EffectHooksTest : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    place_block();
  }
  uint8_t entry(uint32_t i) { return R8(kBlock + blk::kStageEffectLists + i); }
  uint8_t count() { return R8(kBlock + blk::kStageEffectListCount); }
  // Slots beyond the given ids get 0xFF, the value the hooks take for an empty entry, so nothing
  // of the case before stays behind.
  void set_entries(std::vector<uint8_t> ids) {
    for (uint32_t i = 0; i < blk::kStageListSlots; ++i)
      put_u8(kBlock + blk::kStageEffectLists + i, i < ids.size() ? ids[i] : 0xFF);
  }
  int32_t next_list = 2;
  std::vector<int32_t> created;
  // Hands out 2, 3, 4 and so on, so the id found in an entry tells which creation filled it.
  Fake create{draw2d::effect_list_create, [this](Ctx* t) {
                created.push_back(next_list);
                t->r[3] = uint32_t(next_list++);
              }};
  Fake destroy{draw2d::effect_list_destroy};
  Fake draw{draw2d::effect_lists_draw};
  std::vector<uint32_t> drawn() const {
    std::vector<uint32_t> ids;
    for (const FakeCall& k : draw.calls()) ids.push_back(k.arg(0));
    return ids;
  }
  std::vector<uint32_t> destroyed() const {
    std::vector<uint32_t> ids;
    for (const FakeCall& k : destroy.calls()) ids.push_back(k.arg(0));
    return ids;
  }
};

// The number asked for is held to 1 to 7. Empty entries below it are created in order, filled
// entries at or above it are destroyed and set back to 0xFF, and ids already in place below it are
// kept.
TEST_F(EffectHooksTest, ConfigureKeepsTheFirstNEntriesInUse) {
  struct Case {
    uint32_t wanted;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
    uint8_t n;
    size_t creates;
    std::vector<uint32_t> destroys;
  };
  const Case cases[] = {
      // 0 keeps one list; the first entry is made.
      {0, {}, {2}, 1, 1, {}},
      {0, {9}, {9}, 1, 0, {}},
      {3, {9}, {9, 2, 3}, 3, 2, {}},
      {8, {}, {2, 3, 4, 5, 6, 7, 8}, 7, 7, {}},
      {255, {4, 5, 6, 7, 8, 9, 1}, {4, 5, 6, 7, 8, 9, 1}, 7, 0, {}},
      // Lowering from seven to two destroys entries 2 to 6 in order.
      {2, {4, 5, 6, 7, 8, 9, 1}, {4, 5}, 2, 0, {6, 7, 8, 9, 1}},
      {0, {4, 5, 6}, {4}, 1, 0, {5, 6}},
      // A gap below n is filled; a stray list above n goes.
      {2, {4, 0xFF, 0xFF, 0xFF, 6}, {4, 2}, 2, 1, {6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.wanted);
    // Ids start at 2 again in each case, as the table expects: with 3 wanted and 9 in entry 0,
    // entries 1 and 2 become 2 and 3.
    next_list = 2;
    created.clear();
    const size_t creates_before = create.count(), destroys_before = destroy.count();
    set_entries(k.before);
    effects::effect_lists_configure(&c, uint8_t(k.wanted));
    for (uint32_t i = 0; i < blk::kStageListSlots; ++i)
      EXPECT_EQ(entry(i), i < k.after.size() ? k.after[i] : 0xFFu) << i;
    EXPECT_EQ(count(), k.n);
    EXPECT_EQ(create.count() - creates_before, k.creates);
    const std::vector<uint32_t> all = destroyed();
    EXPECT_EQ(std::vector<uint32_t>(all.begin() + long(destroys_before), all.end()), k.destroys);
  }
  for (const FakeCall& k : create.calls()) {
    EXPECT_EQ(k.arg(0), effects::kImgParticleTextureName);
    EXPECT_EQ(k.arg(1), 2u);
    EXPECT_EQ(k.arg(2), 1u);
    EXPECT_EQ(k.arg(3), 128u);
    EXPECT_EQ(k.arg(4), 32u);
  }
}

TEST_F(EffectHooksTest, AFailedCreationStaysInItsEntry) {
  // The result -3 is 0xFFFFFFFD, and its low byte 0xFD is what the entry keeps. As that is not
  // 0xFF, the entry counts as filled.
  Fake failing{draw2d::effect_list_create, [](Ctx* t) { t->r[3] = uint32_t(-1 - 2); }};
  effects::effect_lists_configure(&c, 2);
  EXPECT_EQ(entry(0), 0xFDu);
  EXPECT_EQ(entry(1), 0xFDu);
  EXPECT_EQ(failing.count(), 2u);
  // Not retried while below n, destroyed (the callee refuses it) once at or above n.
  effects::effect_lists_configure(&c, 2);
  EXPECT_EQ(failing.count(), 2u);
  effects::effect_lists_configure(&c, 1);
  // The stored byte is sign-extended on its way out, so the destroy call gets -3 and not 253.
  EXPECT_EQ(destroyed(), (std::vector<uint32_t>{0xFFFFFFFDu}));
  EXPECT_EQ(entry(1), 0xFFu);
  EXPECT_EQ(entry(0), 0xFDu);
}

TEST_F(EffectHooksTest, TheSystemListsAreDrawnBySignedId) {
  put_u8(kBlock + blk::kEffectListFirst, 4);
  put_u8(kBlock + blk::kEffectListSecond, 0xFE);
  effects::particle_effects_draw_first(&c);
  effects::particle_effects_draw_second(&c);
  EXPECT_EQ(drawn(), (std::vector<uint32_t>{4u, 0xFFFFFFFEu}));
}

// Selector 0 draws the lists in use in order. Another value is cut to its low byte, held to the
// count and used as a one-based index: 0x102 becomes 2, which is entry 1 and list 7.
TEST_F(EffectHooksTest, StageDrawsPickListsByTheOneBasedSelector) {
  // This byte lies just before the stage lists. With a count of 0, selector 3 is held to 0, its
  // index is -1, and this 5 is read.
  put_u8(kBlock + blk::kEffectListSecond, 5);
  struct Case {
    std::vector<uint8_t> entries;
    uint8_t n;
    uint32_t selector;
    std::vector<uint32_t> drawn;
  };
  const Case cases[] = {
      {{6, 7, 8}, 3, 0, {6, 7, 8}},
      {{6, 7, 8}, 3, 1, {6}},
      {{6, 7, 8}, 3, 3, {8}},
      {{6, 7, 8}, 3, 4, {8}},      // past the lists in use: the last one
      {{6, 7, 8}, 3, 0x102, {7}},  // the low byte
      {{6, 7, 8}, 2, 0, {6, 7}},
      {{}, 0, 0, {}},
      {{}, 0, 3, {5}},  // none in use: the byte before the stage lists
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.selector);
    const size_t before = draw.count();
    set_entries(k.entries);
    put_u8(kBlock + blk::kStageEffectListCount, k.n);
    effects::stage_effects_draw(&c, k.selector);
    const std::vector<uint32_t> all = drawn();
    EXPECT_EQ(std::vector<uint32_t>(all.begin() + long(before), all.end()), k.drawn);
  }
}

TEST_F(EffectHooksTest, WithoutABlockNoHookDoesAnything) {
  set_entries({6, 7, 8});
  put_u8(kBlock + blk::kStageEffectListCount, 3);
  // Only the pointer is cleared; the block's bytes stay in place, so a hook that went on without
  // the pointer test would show in the counts below.
  put_u32(effects::kParticleSystemBlock, 0);
  effects::effect_lists_configure(&c, 1);
  effects::particle_effects_draw_first(&c);
  effects::particle_effects_draw_second(&c);
  effects::stage_effects_draw(&c, 0);
  effects::stage_effects_draw(&c, 2);
  EXPECT_EQ(create.count() + destroy.count() + draw.count(), 0u);
  EXPECT_EQ(entry(2), 8u);
  EXPECT_EQ(count(), 3u);
}
}  // namespace
