// The named-data object's life cycle: create (resources, counts, statistics, comparisons and
// caption lines), advance and destroy.
#include "game/definitions/named_data_objects.h"

#include <cstring>
#include <string>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/named_resources.h"
#include "game/pools/shared_utilities.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "tests/game/definitions/named_data_object_fixture.h"
#include "tests/support/guest_heap.h"

namespace {
using namespace defs;
namespace ndo = defs::named_data_object;
namespace pr = play::player_record;
namespace res = play::player_result;
namespace ss = play::session_state;
namespace media = sys::media_record;

constexpr float kZero = 0.375f;  // a distinct reset value shows where timers come from
constexpr float kTextScale = 2.3f;
// set_groups lays its groups 0x100 bytes apart from kGroups, so 224 of them fit before kProgress,
// and the pointer array has room for 896 entries before it would run into kGroups. The other
// records have to stay clear of these ranges.
constexpr uint32_t kSession = 0x80520000u, kMgr = 0x80521000u, kHeader = 0x80521100u;
constexpr uint32_t kGroupArray = 0x80521200u, kGroups = 0x80522000u;
constexpr uint32_t kProgress = 0x80530000u;

// Runs create, advance and destroy on guest memory, with member fakes standing in for the loaders,
// the close hook, the totals and the width measuring. The fakes keep counting for a whole test, so
// a test that creates several objects compares with counts taken before each create. It must also
// zero kNamedDataObjectPtr first, because create returns at once while that pointer is set.
class NamedDataObjectsTest : public NamedDataObjectFixture {
 protected:
  void SetUp() override {
    NamedDataObjectFixture::SetUp();
    // These writes come after the base set-up so that they win over anything it puts at the same
    // addresses. The expected texts and floats below are worked out from exactly these values.
    put_f32(kNdoZero, kZero);
    put_f32(kNdoTextScale, kTextScale);
    put_f32(kNdoTextHalf, 0.5f);
    put_str(kNdoFmtStage, "STAGE %d");
    put_str(kNdoTextNoStage, "FREE");
    put_str(kNdoTextStageSuffix, " END");
    put_str(kNdoTextNoCourse, "NONE");
    put_str(kNdoFmtCourse, "COURSE %d");
    put_str(kNdoTextScene9, "NINE");
    put_str(kNdoTextOther, "OTHER");
    put_str(kNdoTextModeC, "SESSION");
    put_u32(play::kSessionState, kSession);
    // The movie loader fills the descriptor: 40 frames of length 0.25, a close hook.
    open_.body([this](Ctx* t) {
      uint32_t d = t->r[4];
      put_u32(d + media::kFrameCount, 40);
      put_f32(d + media::kFrameTime, 0.25f);
      put_u32(d + media::kCloseHook, 0x80001000u);
      // A call is already counted when its body runs, so the first open reads entry 0. Opens past
      // the end of open_results return 1, the one result that create takes as success.
      size_t n = open_.count() - 1;
      t->r[3] = n < open_results.size() ? open_results[n] : 1;
    });
  }
  // Selectors as whole words: only their low bytes count.
  void create(uint32_t a, uint32_t b, uint32_t cc) {
    // Selectors A, B and C travel in r3, r4 and r5, the first three argument registers. Where
    // several are set, A goes before B and B before C.
    c.r[3] = a;
    c.r[4] = b;
    c.r[5] = cc;
    named_data_object_create.tail(&c);
  }
  uint32_t obj() const { return R32(kNamedDataObjectPtr); }
  void set_player(uint32_t p, uint32_t state, uint8_t game_over) {
    // Player records lie back to back, pr::kSize apart, so player 1's fields are player 0's
    // addresses plus one record size. The statistics tests find the result lists the same way.
    uint32_t rec = play::kPlayerTable + pr::kSize * p;
    put_u32(rec + pr::kState, state);
    put_u8(rec + pr::kGameOver, game_over);
  }
  // Groups: {kind, mask} each. The array's entry past the count holds a group of kind 1 with
  // every bit, which no count may take.
  void set_groups(std::vector<std::pair<uint8_t, uint64_t>> groups) {
    groups.push_back({1, ~uint64_t(0)});
    put_u32(behaviours::kObjectGroupManager, kMgr);
    put_u32(kMgr + behaviours::object_group_manager::kHeader, kHeader);
    put_u32(kMgr + behaviours::object_group_manager::kGroups, kGroupArray);
    // The count leaves out the extra group pushed above, while the pointer array still holds it. A
    // loop that runs one entry too far therefore raises the result by one.
    put_u32(kHeader + behaviours::object_group_manager::kHeaderCount, uint32_t(groups.size() - 1));
    for (size_t i = 0; i < groups.size(); ++i) {
      uint32_t g = kGroups + 0x100 * uint32_t(i);
      put_u32(kGroupArray + 4 * uint32_t(i), g);
      put_u8(g + behaviours::object_group::kKind, groups[i].first);
      // The guest is big-endian, so the high half of the 64-bit mask goes first. Bit 40, for
      // example, ends up as bit 8 of the first word.
      put_u32(g + behaviours::object_group::kMask, uint32_t(groups[i].second >> 32));
      put_u32(g + behaviours::object_group::kMask + 4, uint32_t(groups[i].second));
    }
  }

  GuestHeap heap_;
  std::vector<uint32_t> open_results;
  Fake open_{sys::build_resource_path};
  Fake alt_{draw2d::texture_load_alt, [](Ctx* t) { t->r[3] = 0x31; }};
  // Handles come out as 0x41, 0x42 and 0x43, since the call is counted before the body runs. They
  // differ from each other and from the movie texture's 0x31, so a handle stored in the wrong slot
  // shows up.
  Fake load_{draw2d::texture_load, [this](Ctx* t) { t->r[3] = 0x40 + uint32_t(load_.count()); }};
  Fake release_{draw2d::texture_release};
  Fake hook_{sys::object_call_hook};
  // Totals: 1.5 for player 0's lists, 2.5 for player 1's, 0.75 for a null list.
  Fake total_{pools::candidate_record_total, [](Ctx* t) {
                uint32_t r = t->r[3];
                float v = r == 0 ? 0.75f : r < play::kPlayerTable + pr::kSize ? 1.5f : 2.5f;
                set_fpr_single(t, 1, v);
              }};
  // Eight units per character.
  Fake width_{text::screen_text_width,
              [](Ctx* t) { t->r[3] = uint32_t(8 * get_str(t->r[3]).size()); }};
};

TEST_F(NamedDataObjectsTest, CreateOpensTheResourcesAndClearsTheRecord) {
  create(0, 0, 0);
  uint32_t o = obj();
  ASSERT_NE(o, 0u);
  ASSERT_EQ(heap_.allocs.size(), 1u);
  EXPECT_EQ(heap_.allocs[0].addr, o);
  EXPECT_EQ(heap_.allocs[0].size, ndo::kSize);
  EXPECT_EQ(heap_.allocs[0].category, 4u);

  ASSERT_EQ(open_.count(), 2u);
  const uint32_t names[] = {kNdoMovieName, kNdoMovieNameB};
  const uint32_t descs[] = {o + ndo::kMovie, o + ndo::kMovieB};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(open_.call(i).arg(0), names[i]);
    EXPECT_EQ(open_.call(i).arg(1), descs[i]);
    EXPECT_EQ(open_.call(i).arg(2), 2u);
  }
  EXPECT_EQ(RF32(o + ndo::kMovieLength), 10.0f);  // 0.25 x 40
  ASSERT_EQ(alt_.count(), 1u);
  EXPECT_EQ(alt_.call(0).arg(0), kNdoMovieTextureName);
  // The movie texture is loaded from the first movie's descriptor, so that movie has to be open by
  // then. The second movie gets no texture of its own.
  EXPECT_EQ(alt_.call(0).arg(1), o + ndo::kMovie);
  EXPECT_EQ(R32(o + ndo::kMovieTexture), 0x31u);

  struct Load {
    uint32_t name, mode, option, flag;
  } loads[] = {{kNdoTextureName0, 0, 0, 1},
               {kNdoTextureName1, 3, 0, uint32_t(-1)},
               {kNdoTextureName2, 3, 0, uint32_t(-1)}};
  ASSERT_EQ(load_.count(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(load_.call(i).arg(0), loads[i].name);
    EXPECT_EQ(load_.call(i).arg(1), loads[i].mode);
    EXPECT_EQ(load_.call(i).arg(2), loads[i].option);
    EXPECT_EQ(load_.call(i).arg(3), loads[i].flag);
    EXPECT_EQ(R32(o + ndo::kTexture + 4 * i), 0x41u + i);
  }
  // All ones cannot come from merely zeroing the record, so this field needs a store of its own.
  // The timers below show the same through the 0.375 reset value.
  EXPECT_EQ(R32(o + ndo::kShownFrame), 0xFFFFFFFFu);
  for (uint32_t off : {ndo::kTimer, ndo::kTotalTimer, ndo::kTimerC, ndo::kTallyTimer})
    EXPECT_EQ(RF32(o + off), kZero) << off;
  EXPECT_EQ(R32(o + ndo::kState), 0u);
  // No selector: no lines, no lists, no counts; both totals from null lists.
  EXPECT_EQ(get_bytes(o + ndo::kTitle, 64), std::vector<uint8_t>(64, 0));
  EXPECT_EQ(R32(o + ndo::kStats), 0u);
  EXPECT_EQ(R32(o + ndo::kStats + 4), 0u);
  ASSERT_EQ(total_.count(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(total_.call(i).arg(0), 0u);
    EXPECT_EQ(total_.call(i).arg(1), 0u);
    EXPECT_EQ(RF32(o + ndo::kStatsTotal + 4 * i), 0.75f);
  }
  // With neither player taking part, the bytes read 2, the same as when only player 0 is absent.
  // Player 0's absence therefore outranks player 1's.
  EXPECT_EQ(get_bytes(o + ndo::kCompare, 8), std::vector<uint8_t>(8, 2));
  for (uint32_t off : {ndo::kCountA, ndo::kCountB, ndo::kGroupCount}) EXPECT_EQ(R16(o + off), 0u);
  EXPECT_EQ(get_bytes(o + ndo::kTallyIndex, 8), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(width_.count(), 0u);
}

TEST_F(NamedDataObjectsTest, CreateWritesNothingPastTheRecord) {
  // The end is worked out before create runs, because the guard byte has to be in place when the
  // record is filled. The address assertion after create proves that the guard really sits
  // directly behind the record; otherwise the last check could pass on an unrelated byte.
  const uint32_t end = heap_.next + ndo::kSize;  // where the record the heap gives next ends
  put_u8(end, 0x5A);
  create(0, 1, 0);
  ASSERT_EQ(obj() + ndo::kSize, end);
  EXPECT_EQ(R8(end), 0x5Au);
}

TEST_F(NamedDataObjectsTest, CreateKeepsTheSelectorsLowBytesAndTheMark) {
  put_u8(kNamedDataObjectMark, 1);
  // Only 0x00, 0x07 and 0x05 survive the cut to a byte, so selector A counts as off here although
  // its word is non-zero.
  create(0x100, 0x207, 0x305);
  uint32_t o = obj();
  EXPECT_EQ(R8(o + ndo::kModeB), 7u);
  EXPECT_EQ(R8(o + ndo::kModeC), 5u);
  // create sets the mark back from 1 to 0. A zero mark is what lets the caption step give its
  // announcement for the new object.
  EXPECT_EQ(R8(kNamedDataObjectMark), 0u);
}

TEST_F(NamedDataObjectsTest, CreateWhileAnObjectLivesOrWithoutMemoryDoesNothing) {
  // Nothing has been built at this address. The unchanged pointer and the empty allocation list
  // show that create looks at the pointer alone and leaves before doing anything.
  put_u32(kNamedDataObjectPtr, 0x80540000u);
  create(1, 0, 0);
  EXPECT_EQ(heap_.allocs.size(), 0u);
  EXPECT_EQ(R32(kNamedDataObjectPtr), 0x80540000u);

  put_u32(kNamedDataObjectPtr, 0);
  heap_.fail = true;
  create(1, 0, 0);
  EXPECT_EQ(R32(kNamedDataObjectPtr), 0u);
  EXPECT_EQ(open_.count(), 0u);
  // Allocation comes before the first open, so when it fails there is no record to free and no
  // movie to close.
  EXPECT_EQ(heap_.frees.size(), 0u);
}

TEST_F(NamedDataObjectsTest, AResourceFailureReleasesWhatWasOpened) {
  // Each row gives the results of the opens, the movie texture handle, and how many opens and
  // close hooks must follow. Results 0, 2 and 0xFF all fail, so success means exactly 1 and not
  // just non-zero. A movie texture handle of 0 also makes create give up, after both movies have
  // opened.
  struct Case {
    std::vector<uint32_t> opens;
    uint32_t movie_texture;
    size_t opened, hooks;
  } cases[] = {
      {{0}, 0x31, 1, 1},    {{0xFF}, 0x31, 1, 1},    {{2}, 0x31, 1, 1},
      {{1, 0}, 0x31, 2, 2}, {{1, 0xFF}, 0x31, 2, 2}, {{1, 1}, 0, 2, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.opens.size() << " " << k.movie_texture);
    put_u32(kNamedDataObjectPtr, 0);
    size_t frees = heap_.frees.size(), hooks = hook_.count(), releases = release_.count();
    size_t opens = open_.count(), loads = load_.count();
    open_results = k.opens;
    // The body holds k by reference, so it is good for this pass only, and the next pass installs
    // a new one before it calls create. Subtracting opens makes the index start at 0 again
    // although the fake keeps counting.
    open_.body([this, &k, opens](Ctx* t) {
      uint32_t d = t->r[4];
      // The hook is filled in even when the open then reports failure. That is why the row {0}
      // expects one hook call: a movie whose open failed is closed too, while the second movie,
      // never opened, has no hook to call.
      put_u32(d + media::kCloseHook, 0x80001000u);
      size_t n = open_.count() - 1 - opens;
      t->r[3] = n < k.opens.size() ? k.opens[n] : 1;
    });
    alt_.returns(k.movie_texture);
    create(0, 0, 1);
    EXPECT_EQ(R32(kNamedDataObjectPtr), 0u);
    EXPECT_EQ(open_.count() - opens, k.opened);
    EXPECT_EQ(hook_.count() - hooks, k.hooks);
    EXPECT_EQ(load_.count() - loads, 0u);
    EXPECT_EQ(release_.count() - releases, 0u);  // the movie texture handle was 0 or not taken
    ASSERT_EQ(heap_.frees.size(), frees + 1);
    EXPECT_EQ(heap_.frees.back().addr, heap_.allocs.back().addr);
    EXPECT_EQ(heap_.frees.back().category, 4u);
  }
}

TEST_F(NamedDataObjectsTest, ModeACountsTheGroupsOfTheStageBits) {
  // A group counts when its kind is 1 and its mask has a bit in the range from first to last. For
  // 1 to 3 the groups at bits 2 and 3 count, giving 2; the one at bit 1 has kind 2 and the one at
  // bit 4 lies outside. The starting bit is tried even when last is lower.
  struct Case {
    uint8_t first, last;
    uint16_t want;
  } cases[] = {
      {0, 0, 1},                 // bit 0 only
      {1, 3, 2},                 // bits 1-3, not 4
      {2, 1, 1},                 // last below first: bit 2 only
      {63, 63, 1}, {64, 70, 0},  // no bit to start from
  };
  // Kind 1 groups at bits 0, 2, 3, 4, 63; a kind-2 group at bit 1; a kind-1 group with no bits.
  set_groups({{1, 1ull << 0},
              {1, 1ull << 2},
              {1, 1ull << 3},
              {1, 1ull << 4},
              {2, 1ull << 1},
              {1, 0},
              {1, 1ull << 63}});
  put_u16(kSession + ss::kSpawnCount, 0x1234);
  put_u16(kSession + ss::kPropCount, 0x5678);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.first) << "-" << int(k.last));
    put_u32(kNamedDataObjectPtr, 0);
    // Both bounds are written again on each pass because create changes the first one: it ends up
    // equal to the last. This holds even for 64 to 70, where no group is counted.
    put_u8(kSession + ss::kGroupFirst, k.first);
    put_u8(kSession + ss::kGroupLast, k.last);
    create(1, 0, 0);
    uint32_t o = obj();
    EXPECT_EQ(R16(o + ndo::kCountA), 0x1234u);
    EXPECT_EQ(R16(o + ndo::kCountB), 0x5678u);
    EXPECT_EQ(R16(o + ndo::kGroupCount), k.want);
    EXPECT_EQ(R8(kSession + ss::kGroupFirst), k.last);
  }
}

TEST_F(NamedDataObjectsTest, ModeACountsNothingWithoutAGroupListAndKeepsTheFirstBit) {
  put_u8(kSession + ss::kGroupFirst, 1);
  put_u8(kSession + ss::kGroupLast, 5);
  put_u32(behaviours::kObjectGroupManager, kMgr);  // manager without a list header
  create(1, 0, 0);
  EXPECT_EQ(R16(obj() + ndo::kGroupCount), 0u);
  // The first bit moves up to the last only when there is a group list to go through. Here it
  // stays 1 although the last bit is 5, so the range is not used up without having been counted.
  EXPECT_EQ(R8(kSession + ss::kGroupFirst), 1u);
}

TEST_F(NamedDataObjectsTest, ModeBCountsEveryGroupWithBitsAndAddsTheByte) {
  // Mode B ignores the bit range and takes each kind 1 group with a non-zero mask once. The masks
  // 1 << 40 and 7 count, 7 only once despite its three bits, while the empty mask and the kind 3
  // group do not, which gives 2.
  set_groups({{1, 1ull << 40}, {1, 0}, {3, 1}, {1, 7}});
  put_u16(kSession + ss::kSpawnTotal, 300);
  put_u16(kSession + ss::kPropTotal, 0xFFF0);
  put_u8(kSession + ss::kBonusCount, 0x20);
  put_u8(kSession + ss::kGroupFirst, 9);
  create(0, 1, 0);
  uint32_t o = obj();
  EXPECT_EQ(R16(o + ndo::kCountA), 300u);
  // 0xFFF0 + 0x20 is 0x10010, and the 16-bit field keeps 0x0010. The bonus byte is added to this
  // count only; the spawn total of 300 arrives unchanged.
  EXPECT_EQ(R16(o + ndo::kCountB), 0x0010u);  // 16-bit sum
  EXPECT_EQ(R16(o + ndo::kGroupCount), 2u);
  EXPECT_EQ(R8(kSession + ss::kGroupFirst), 9u);
}

TEST_F(NamedDataObjectsTest, WithoutASessionStateTheCountsStayZero) {
  put_u32(play::kSessionState, 0);
  // This group would count in mode B if there were a session, so the zero result comes from the
  // missing session pointer and not from an empty list.
  set_groups({{1, 1}});
  for (int mode = 0; mode < 2; ++mode) {
    put_u32(kNamedDataObjectPtr, 0);
    create(mode == 0, mode == 1, 0);
    for (uint32_t off : {ndo::kCountA, ndo::kCountB, ndo::kGroupCount})
      EXPECT_EQ(R16(obj() + off), 0u);
  }
}

TEST_F(NamedDataObjectsTest, StatisticsListsByModeAndParticipation) {
  // The mode selects which result list of a player is used, with A before B before C when several
  // are set. A player takes part with a non-zero state or a set game-over byte; partner value 1
  // leaves out player 1, while 2 does not. A player who takes no part gets a null list.
  struct Case {
    uint32_t a, b, cc;
    uint32_t state0;
    uint8_t over0, partner;
    uint32_t state1;
    uint8_t over1;
    uint32_t offset;
    bool in0, in1;
  } cases[] = {
      {1, 0, 0, 1, 0, 0, 1, 0, pr::kResult, true, true},
      {0, 1, 0, 1, 0, 0, 1, 0, pr::kResultGame, true, true},
      {0, 0, 1, 1, 0, 0, 1, 0, pr::kResultKept, true, true},
      {1, 1, 1, 1, 0, 0, 1, 0, pr::kResult, true, true},
      {0, 0, 1, 0, 1, 0, 0, 0, pr::kResultKept, true, false},  // game over counts
      {0, 0, 1, 0, 0, 0, 3, 0, pr::kResultKept, false, true},
      {0, 0, 1, 1, 0, 1, 1, 1, pr::kResultKept, true, false},  // partner play: player 0 only
      {0, 0, 1, 1, 0, 2, 1, 1, pr::kResultKept, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.a << k.b << k.cc << " " << k.state0 << int(k.over0)
                                    << int(k.partner) << k.state1 << int(k.over1));
    put_u32(kNamedDataObjectPtr, 0);
    set_player(0, k.state0, k.over0);
    set_player(1, k.state1, k.over1);
    // The partner byte is read from player 0's record, even though it decides whether player 1
    // takes part.
    put_u8(play::kPlayerTable + pr::kPartnerMode, k.partner);
    size_t totals = total_.count();
    create(k.a, k.b, k.cc);
    uint32_t o = obj();
    uint32_t want0 = k.in0 ? play::kPlayerTable + k.offset : 0;
    uint32_t want1 = k.in1 ? play::kPlayerTable + pr::kSize + k.offset : 0;
    EXPECT_EQ(R32(o + ndo::kStats), want0);
    EXPECT_EQ(R32(o + ndo::kStats + 4), want1);
    ASSERT_EQ(total_.count(), totals + 2);
    EXPECT_EQ(total_.call(totals).arg(0), want0);
    EXPECT_EQ(total_.call(totals + 1).arg(0), want1);
    EXPECT_EQ(total_.call(totals + 1).arg(1), 0u);
    EXPECT_EQ(RF32(o + ndo::kStatsTotal), want0 ? 1.5f : 0.75f);
    EXPECT_EQ(RF32(o + ndo::kStatsTotal + 4), want1 ? 2.5f : 0.75f);
    // An absent player settles all eight bytes: 2 when player 0 is missing, 1 when player 1 is.
    // 0xEE only marks the case where both are present; the bytes then depend on the fields and are
    // left to the next two tests.
    uint8_t all = !k.in0 ? 2 : !k.in1 ? 1 : 0xEE;
    if (all != 0xEE) {
      EXPECT_EQ(get_bytes(o + ndo::kCompare, 8), std::vector<uint8_t>(8, all));
    }
  }
}

TEST_F(NamedDataObjectsTest, ComparisonBytesFieldByField) {
  set_player(0, 1, 0);
  set_player(1, 1, 0);
  uint32_t a = play::kPlayerTable + pr::kResultKept;
  uint32_t b = a + pr::kSize;
  // Per byte: the field and its width (0: the totals).
  struct Field {
    uint32_t off;
    int width;
  } fields[] = {{res::kCount20, 2}, {res::kShots, 4}, {res::kBestCombo, 2}, {res::kGroupHits, 4},
                {res::kEndSum, 2},  {0, 0},           {res::kCount32, 2},   {res::kScore, 4}};
  // A byte is 1 when player 0 has more, 2 when player 1 has more, 3 for a tie above zero and 0 for
  // a tie at zero. The pair 0x8000 and 1 shows that the 16-bit fields compare as unsigned, since a
  // signed reading would make 0x8000 negative and give 2.
  struct Case {
    uint32_t va, vb;
    uint8_t want;
  } cases[] = {{5, 3, 1}, {3, 5, 2}, {7, 7, 3}, {0, 0, 0}, {0x8000, 1, 1}};
  for (int k = 0; k < 8; ++k) {
    for (const Case& v : cases) {
      SCOPED_TRACE(testing::Message() << "byte " << k << " " << v.va << "/" << v.vb);
      if (fields[k].width == 0) continue;
      put_bytes(a, std::vector<uint8_t>(72, 0));
      put_bytes(b, std::vector<uint8_t>(72, 0));
      put_u16(a + res::kCount20, 0);  // totals tie as 0 in byte 5
      if (fields[k].width == 2) {
        put_u16(a + fields[k].off, uint16_t(v.va));
        put_u16(b + fields[k].off, uint16_t(v.vb));
      } else {
        // Non-zero values in the 32-bit fields also get the top bit. The tie of 7 becomes
        // 0x80000007, which is negative as a signed word but must still count as a non-zero tie
        // and give 3.
        put_u32(a + fields[k].off, v.va | (v.va ? 1u << 31 : 0));
        put_u32(b + fields[k].off, v.vb | (v.vb ? 1u << 31 : 0));
      }
      total_.returns_float(1.0);  // totals equal
      put_u32(kNamedDataObjectPtr, 0);
      create(0, 0, 1);
      std::vector<uint8_t> got = get_bytes(obj() + ndo::kCompare, 8);
      for (int j = 0; j < 8; ++j) {
        uint8_t want = j == k ? v.want : 0;
        if (j == 5 && k == 0 && v.va != 0) want = 3;  // the totals tie on a non-zero +0x20
        EXPECT_EQ(got[j], want) << "byte " << j;
      }
    }
  }
}

TEST_F(NamedDataObjectsTest, TheTotalsCompareAsFloats) {
  set_player(0, 1, 0);
  set_player(1, 1, 0);
  uint32_t a = play::kPlayerTable + pr::kResultKept;
  // Equal totals fall back on the +0x20 count to tell a real tie, 3, from an empty one, 0. The
  // last row rules out comparing raw words as unsigned: -0.5 is 0xBF000000 and 0.25 is 0x3E800000,
  // which would wrongly put player 0 ahead.
  struct Case {
    float ta, tb;
    uint16_t count20;
    uint8_t want;
  } cases[] = {{2.5f, 1.5f, 0, 1},
               {1.5f, 2.5f, 0, 2},
               {1.0f, 1.0f, 4, 3},
               {1.0f, 1.0f, 0, 0},
               {-0.5f, 0.25f, 0, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.ta << "/" << k.tb << " " << k.count20);
    put_u16(a + res::kCount20, k.count20);
    put_u16(a + pr::kSize + res::kCount20, k.count20);
    total_.body([&k, a](Ctx* t) { set_fpr_single(t, 1, t->r[3] == a ? k.ta : k.tb); });
    put_u32(kNamedDataObjectPtr, 0);
    create(0, 0, 1);
    EXPECT_EQ(R8(obj() + ndo::kCompare + 5), k.want);
  }
}

TEST_F(NamedDataObjectsTest, CaptionLinesByMode) {
  put_u32(pools::kNamedSlotsBlock, kProgress);
  put_u8(kProgress + pools::named_slots_block::kProgressIndex, 6);
  // Stage names lie in rows of 48 bytes with 16 bytes per name. Selector A picks the row and
  // selector B the place within it, so 2 and 1 lead to this name.
  put_str(draw2d::kImgStageNames + 2 * 48 + 1 * 16, "CAVES");
  // The progress index counts from 0, so 6 reads as stage 7. Both course rows fit 3 x s1 + s2 - 2:
  // 0 + 2 - 2 gives 0, and 6 + 1 - 2 gives 5. The scene matters in mode C only, where 9 has its
  // own title.
  struct Case {
    uint32_t a, b, cc, s1, s2, scene;
    const char *title, *sub;
  } cases[] = {
      {1, 0, 0, 0, 0, 5, "STAGE 7", ""},
      {1, 1, 1, 0, 0, 5, "STAGE 7", ""},
      {0, 1, 0, 0, 0, 5, "FREE", "NONE"},
      {0, 1, 0, 0, 2, 5, "FREE", "COURSE 0"},  // s2 - 2
      {0, 1, 0, 2, 1, 5, "CAVES END", "COURSE 5"},
      {0, 1, 1, 2, 1, 5, "CAVES END", "COURSE 5"},
      {0, 0, 1, 2, 1, 9, "NINE", "SESSION"},
      {0, 0, 1, 2, 1, 10, "OTHER", "SESSION"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.a << k.b << k.cc << " " << k.s1 << k.s2 << " " << k.scene);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, k.s1);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorB, k.s2);
    put_u32(flow::kCurrentScene, k.scene);
    put_u32(kNamedDataObjectPtr, 0);
    size_t widths = width_.count();
    create(k.a, k.b, k.cc);
    uint32_t o = obj();
    EXPECT_EQ(get_str(o + ndo::kTitle), k.title);
    EXPECT_EQ(get_str(o + ndo::kSubtitle), k.sub);
    // x = (640 - 8 n x 2.3f) x 0.5 for a line of n characters, in screen font 1, each step
    // rounded to single.
    auto centred = [](const char* line) {
      // For "STAGE 7", 7 characters measure 56 units, scaled to 128.8, so the line starts near
      // 255.6. The strict float comparison below needs the same order of operations as the code
      // under test.
      return (kWidth - float(8 * strlen(line)) * kTextScale) * 0.5f;
    };
    EXPECT_EQ(RF32(o + ndo::kTitleX), centred(k.title));
    if (strlen(k.title) == 9) {
      // 72 x 2.3f rounds up to 165.6 in single: 237.20001, where the exact product gives 237.2.
      EXPECT_EQ(R32(o + ndo::kTitleX), 0x436D3334u);
    }
    // An empty subtitle is neither measured nor centred, so its x stays 0 and only one width call
    // is made.
    size_t lines = *k.sub ? 2 : 1;
    ASSERT_EQ(width_.count() - widths, lines);
    EXPECT_EQ(width_.call(widths).arg(0), o + ndo::kTitle);
    EXPECT_EQ(width_.call(widths).arg(1), 1u);
    if (*k.sub) {
      EXPECT_EQ(RF32(o + ndo::kSubtitleX), centred(k.sub));
      EXPECT_EQ(width_.call(widths + 1).arg(0), o + ndo::kSubtitle);
    } else {
      EXPECT_EQ(R32(o + ndo::kSubtitleX), 0u);
    }
  }
}

TEST_F(NamedDataObjectsTest, ModeAWithoutAProgressRecordNamesTheFirstStage) {
  create(1, 0, 0);
  // With no progress record the index counts as 0, and the one-based title gives 1.
  EXPECT_EQ(get_str(obj() + ndo::kTitle), "STAGE 1");
}

TEST_F(NamedDataObjectsTest, AdvanceMovesOnlyTheTwoWaitingStates) {
  for (uint32_t state = 0; state <= 11; ++state) {
    SCOPED_TRACE(state);
    uint32_t o = live_object(state);
    put_f32(o + ndo::kTimer, 3.0f);
    put_f32(o + ndo::kTotalTimer, 4.0f);
    put_f32(o + ndo::kTallyTimer, 5.0f);
    named_data_object_advance(&c);
    // Only states 3 and 8 move, each by one, and they reset the state timer and the total timer
    // together. The tally timer keeps its value even then.
    bool moves = state == 3 || state == 8;
    EXPECT_EQ(R32(o + ndo::kState), moves ? state + 1 : state);
    EXPECT_EQ(RF32(o + ndo::kTimer), moves ? kZero : 3.0f);
    EXPECT_EQ(RF32(o + ndo::kTotalTimer), moves ? kZero : 4.0f);
    EXPECT_EQ(RF32(o + ndo::kTallyTimer), 5.0f);
  }
  put_u32(kNamedDataObjectPtr, 0);
  named_data_object_advance(&c);  // no object: nothing to touch
  EXPECT_EQ(R32(kObj + ndo::kState), 11u);
}

TEST_F(NamedDataObjectsTest, DestroyReleasesInOrderWhatIsSet) {
  struct Case {
    uint32_t hook_a, hook_b;
    uint32_t handles[4];
  } cases[] = {{0x80001000u, 0x80001100u, {0x31, 0x41, 0x42, 0x43}},
               {0, 0x80001100u, {0x31, 0, 0x42, 0}},
               {0x80001000u, 0, {0, 0, 0, 0}},
               {0, 0, {0, 0x41, 0, 0x43}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hook_a + k.hook_b);
    uint32_t o = live_object(4);
    put_u32(o + ndo::kMovie + media::kCloseHook, k.hook_a);
    put_u32(o + ndo::kMovieB + media::kCloseHook, k.hook_b);
    const uint32_t fields[] = {ndo::kMovieTexture, ndo::kTexture, ndo::kTexture + 4,
                               ndo::kTexture + 8};
    for (int i = 0; i < 4; ++i) put_u32(o + fields[i], k.handles[i]);
    fake_call_order().clear();
    // These fakes take over from the fixture's for one pass, so their counts start at 0 for each
    // case. mem_free is replaced as well, because the record at kObj did not come from the heap.
    Fake hook(sys::object_call_hook), release(draw2d::texture_release), mfree(sys::mem_free);
    named_data_object_destroy(&c);
    // The expected order is the movies' close hooks, then the movie texture, then the three
    // textures, and the record itself last, since the handles are read out of it. A zero hook or
    // handle is skipped: the second case makes one hook call, releases 0x31 and 0x42, then frees.
    std::vector<uint32_t> want_order, want_hooks, want_releases;
    if (k.hook_a) want_hooks.push_back(o + ndo::kMovie);
    if (k.hook_b) want_hooks.push_back(o + ndo::kMovieB);
    for (size_t i = 0; i < want_hooks.size(); ++i) want_order.push_back(sys::object_call_hook);
    for (uint32_t h : k.handles)
      if (h) {
        want_releases.push_back(h);
        want_order.push_back(draw2d::texture_release);
      }
    want_order.push_back(sys::mem_free);
    EXPECT_EQ(fake_call_order(), want_order);
    ASSERT_EQ(hook.count(), want_hooks.size());
    for (size_t i = 0; i < want_hooks.size(); ++i) EXPECT_EQ(hook.call(i).arg(0), want_hooks[i]);
    ASSERT_EQ(release.count(), want_releases.size());
    for (size_t i = 0; i < want_releases.size(); ++i)
      EXPECT_EQ(release.call(i).arg(0), want_releases[i]);
    ASSERT_EQ(mfree.count(), 1u);
    EXPECT_EQ(mfree.call(0).arg(0), o);
    EXPECT_EQ(mfree.call(0).arg(1), 4u);
    EXPECT_EQ(R32(kNamedDataObjectPtr), 0u);

    // The first call cleared the pointer, so a second destroy finds no object and cannot free the
    // record twice.
    named_data_object_destroy(&c);  // again: nothing left
    EXPECT_EQ(mfree.count(), 1u);
  }
}

TEST_F(NamedDataObjectsTest, CreateAfterDestroyBuildsAFreshObject) {
  create(0, 0, 1);
  uint32_t first = obj();
  named_data_object_destroy(&c);
  EXPECT_EQ(release_.count(), 4u);  // the movie texture and the three textures
  EXPECT_EQ(hook_.count(), 2u);
  create(0, 0, 1);
  EXPECT_NE(obj(), 0u);
  // The second create works only because destroy cleared the pointer. The different address shows
  // that a new record was allocated and the old one was not picked up again.
  EXPECT_NE(obj(), first);
}
}  // namespace
