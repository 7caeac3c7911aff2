// Activation of a pooled object and its per-state cues and effects.
#include <bit>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/mesh_tables.h"
#include "game/pools/candidates.h"
#include "game/pools/named_resources.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "tests/game/pools/object_pool_b_fixture.h"

namespace {
using namespace pool_test;
namespace ce = pools::candidate_entry;
namespace mo = mesh::mesh_object;

// Drives pool activation, state cues, the area effect, group triggering and spark emission
// directly on guest memory, with the functions they call replaced by fakes that record arguments
// and call order. Set-up writes a record, its definition and the image constants; a test then
// alters the fields one rule depends on, makes the call, and reads back the record and the
// recorded calls. Expected numbers follow from the constants the shared fixture writes, so
// changing a constant there shifts expectations here. Activation tests must clear the active flag
// before activating again, because a successful activation sets it.
constexpr uint32_t kPos = 0x80570000, kDir = 0x80570010, kEffect = 0x80570020;
constexpr uint32_t kAnchorRec = 0x80570100, kMeshObj = 0x80570400;

// Holds the fakes as members, so they are in place before SetUp gives them answers and they last
// for the whole test. With the defaults written here an activation runs to its end and returns 1;
// a test breaks one condition to see one refusal.
class ActivateTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    // The base set-up marks the object active, which activation refuses, so the flag word has to
    // be cleared first.
    put_u16(kObj + po::kFlags, 0);
    put_u32(kDef + pd::kKind, 6);
    put_u32(kDef + pd::kAnimIdCount, 3);
    // The first entry is unset, so the search has to pass over it: with a count of 3 it settles on
    // 17 and does not reach 18.
    put_words(kDef + pd::kAnimIds, {kNone, 17, 18});
    // The mesh table is expected to receive half of this, 2.0.
    put_f32(kDef + pd::kMeshScale, 4.0f);
    put_u8(kDef + pd::kShield, 3);
    put_u32(kDef + pd::kName, 0x80590000);
    put_u16(kAnim + mr::kWidth, 64);
    put_u16(kAnim + mr::kHeight, 32);
    // Half of this height becomes the object's up offset: 6 x 0.5 = 3.
    put_f32(kMap + qm::kQuadHeight, 6.0f);
    // Differs from 0xFFFFFFFF, so activation has to recolour the mesh; a test that expects no
    // recolouring overwrites it.
    put_u32(kMeshObj + mo::kColour, 0x11223344);
    put_u32(pools::kPoolBMeshTable, 0x80700000);
    put_u32(pools::kInstanceOwner, 0x80710000);
    vec(kPos, 1, 2, 3);
    slot.returns(kAnim);
    // Acquiring has two results: the pixel map goes through the pointer in the fourth argument,
    // which is the object's own mesh field, and the mesh object is returned. The up offset is read
    // from that map, so the fake must write it.
    acquire.body([](Ctx* c) {
      W32(c->r[6], kMap);
      c->r[3] = kMeshObj;
    });
    shape.returns(0x80720000);
    // All eight low bits are set so that the test can tell which ones activation clears and which
    // it keeps.
    put_u32(kRes + sn::kFlags, 0xFF);
  }
  // The defaults stand for no anchor, the normal form, and null direction and effect pointers, so
  // a test names just the optional inputs it is about.
  uint32_t activate(uint32_t anchor = 0, uint8_t alt = 0, uint32_t dir = 0, uint32_t effect = 0) {
    return pools::object_pool_b_activate(&c, kObj, kDef, kPos, anchor, 0u, alt, dir, effect, 0.5f);
  }
  Fake print{sys::debug_print_alt};
  Fake slot{pools::named_slot_get};
  Fake acquire{mesh::mesh_table_acquire};
  Fake rgba{mesh::mesh_set_rgba};
  Fake unlink{sys::object_unlink_from_owner};
  // Entering a script is faked because this set-up gives the definition no scripts; the tests
  // check just which script is asked for.
  Fake enter{pools::object_pool_b_enter_script};
  Fake place{pools::object_pool_b_place_instance};
  Fake shape{math::shape_transform_to_world};
  Fake attach{sys::instance_attach};
};

TEST_F(ActivateTest, ActivatesAFreeRecord) {
  // Stale values from an earlier use of the record; activation has to reset both, as the checks on
  // age and hit count below show.
  put_f32(kObj + po::kAge, 9.0f);
  put_u8(kObj + po::kHitCount, 4);
  EXPECT_EQ(activate(), 1u);
  EXPECT_EQ(print.count(), 0u);
  ASSERT_EQ(slot.count(), 1u);
  EXPECT_EQ(slot.call(0).arg(0), 17u);
  EXPECT_EQ(slot.call(0).arg(2), 0u);
  ASSERT_EQ(acquire.count(), 1u);
  // The table address is the value stored at kPoolBMeshTable, not the address of that global.
  EXPECT_EQ(acquire.call(0).arg(0), 0x80700000u);
  EXPECT_EQ(acquire.call(0).arg(1), 64u);
  EXPECT_EQ(acquire.call(0).arg(2), 32u);
  EXPECT_EQ(acquire.call(0).arg(3), kObj + po::kMesh);
  EXPECT_EQ(acquire.call(0).farg(0), 2.0);
  // The resource pointed at kInst before the call, so this shows that its mesh was replaced by the
  // acquired one.
  EXPECT_EQ(R32(kRes + sn::kMesh), kMeshObj);
  EXPECT_EQ(RF32(kObj + po::kUpOffset), 3.0f);
  ASSERT_EQ(rgba.count(), 1u);
  EXPECT_EQ(rgba.call(0).arg(1), 0xFFFFFFFFu);
  EXPECT_EQ(R32(kMeshObj + mo::kFlags), 323u);

  // Comparing the whole word also proves that none of the alternate, matrix or effect point flags
  // was set.
  EXPECT_EQ(flags(), po::kFlagActive);
  EXPECT_EQ(R8(kObj + po::kShooter), 255u);
  EXPECT_EQ(RF32(kObj + po::kStateTimer), -1.0f);
  EXPECT_EQ(RF32(kObj + po::kHitClock), -1.0f);
  EXPECT_EQ(RF32(kObj + po::kActivation), -1.0f);
  EXPECT_EQ(R32(kObj + po::kState), 0u);
  EXPECT_EQ(R32(kObj + po::kRepeatCount), kNone);
  EXPECT_EQ(R8(kObj + po::kHitCount), 0u);
  // The shield is copied from the definition and its step starts at 1, so a plain hit would take
  // it from 3 to 2.
  EXPECT_EQ(R8(kObj + po::kShield), 3u);
  EXPECT_EQ(R8(kObj + po::kShieldStep), 1u);
  EXPECT_EQ(R8(kObj + po::kLastPickScript), 255u);
  EXPECT_EQ(RF32(kObj + po::kAge), 0.0f);
  EXPECT_EQ(RF32(kObj + po::kActCheckClock), 4.0f);
  EXPECT_EQ(R32(kObj + po::kSecondHandle), kNone);
  EXPECT_EQ(R8(kObj + po::kPendingScript), 255u);
  // Both coordinates start as 0xFFFFFFFF, the mark for no hit point stored yet.
  EXPECT_EQ(R32(kObj + po::kHitX), kNone);
  EXPECT_EQ(R32(kObj + po::kHitY), kNone);
  EXPECT_EQ(R32(kObj + po::kAnchor), 0u);
  EXPECT_EQ(RF32(kObj + po::kLocalPosition + 4), 2.0f);
  EXPECT_EQ(RF32(kObj + po::kCuePosition + 8), 3.0f);
  EXPECT_EQ(R32(kObj + po::kDefinition), kDef);
  EXPECT_EQ(R32(kObj + po::kKind), 6u);
  // 0xFF becomes 0xF9: the bits worth 2 and 4 are cleared and the other bits stay as they were.
  EXPECT_EQ(R32(kRes + sn::kFlags), 0xF9u);
  EXPECT_EQ(R32(kRes + sn::kBlock), 0x80720000u);
  ASSERT_EQ(enter.count(), 1u);
  EXPECT_EQ(enter.call(0).arg(1), 0u);
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), 0x80710000u);
  EXPECT_EQ(attach.call(0).arg(1), kRes);
  // Takes the last five calls, which is within bounds because the assertions above already require
  // one call from each of five fakes. The order matters: the old owner lets go before the script
  // is entered and the instance placed, and the attachment comes last, once the transform has been
  // worked out.
  const std::vector<uint32_t> tail(fake_call_order().end() - 5, fake_call_order().end());
  EXPECT_EQ(tail,
            (std::vector<uint32_t>{sys::object_unlink_from_owner, pools::object_pool_b_enter_script,
                                   pools::object_pool_b_place_instance,
                                   math::shape_transform_to_world, sys::instance_attach}));
}

// Covers the checks made on the record, the kind and the level before any animation is looked up.
// Kind 11 needs level 3, kinds 8 and 10 need level 1, and kind 7 is accepted at level 0.
TEST_F(ActivateTest, Refusals) {
  struct Case {
    const char* what;
    int32_t level;
    uint32_t def_kind;
    uint16_t flags;
    uint32_t message;  // 0: none
  };
  // The active case uses level 5 and kind 6, which pass the level rules, so the flag alone causes
  // its refusal. The level refusals are silent; the active one prints a message.
  const Case cases[] = {{"active", 5, 6, po::kFlagActive, pools::kMsgAlreadyActive},
                        {"kind 11 low level", 2, 11, 0, 0},
                        {"kind 8 no level", 0, 8, 0, 0},
                        {"kind 10 no level", 0, 10, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(pools::kLevelSetting, uint32_t(k.level));
    put_u32(kDef + pd::kKind, k.def_kind);
    put_u16(kObj + po::kFlags, k.flags);
    // The print fake keeps counting through the loop, so each case is judged by the difference.
    const size_t prints = print.count();
    EXPECT_EQ(activate(), 0u);
    EXPECT_EQ(print.count() - prints, k.message ? 1u : 0u);
    if (k.message) {
      EXPECT_EQ(print.calls().back().arg(0), k.message);
    }
    // No slot lookup at all shows that these refusals come before the animation search.
    EXPECT_EQ(slot.count(), 0u);
  }
  struct Allowed {
    int32_t level;
    uint32_t def_kind;
  };
  // Levels 3 and 1 are the lowest accepted for kinds 11, 8 and 10, one above the refused values in
  // the table before.
  for (const Allowed& k : {Allowed{3, 11}, Allowed{1, 8}, Allowed{0, 7}, Allowed{1, 10}}) {
    put_u32(pools::kLevelSetting, uint32_t(k.level));
    put_u32(kDef + pd::kKind, k.def_kind);
    // The round before activated the object, so without this the next one would be refused as
    // already active.
    put_u16(kObj + po::kFlags, 0);
    EXPECT_EQ(activate(), 1u) << k.level << " " << k.def_kind;
  }
}

// Walks through the later failures in the order activation meets them: no usable identifier, no
// record in the slot, no mesh.
TEST_F(ActivateTest, MissingAnimationOrMesh) {
  put_words(kDef + pd::kAnimIds, {kNone, kNone, kNone, 5});  // the fourth is past the count
  // Non-zero values in three positions, so that the two that get cleared can be told from the one
  // that is left alone.
  vec(kObj + po::kLocalPosition, 1, 2, 3);
  vec(kObj + po::kCuePosition, 4, 5, 6);
  vec(kObj + po::kBasePosition, 7, 8, 9);
  EXPECT_EQ(activate(), 0u);
  // A refusal after the checks of the record leaves both positions cleared, and only those.
  for (uint32_t k = 0; k < 12; k += 4) {
    EXPECT_EQ(RF32(kObj + po::kLocalPosition + k), 0.0f);
    EXPECT_EQ(RF32(kObj + po::kCuePosition + k), 0.0f);
  }
  EXPECT_EQ(RF32(kObj + po::kBasePosition), 7.0f);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), pools::kMsgNoAnimationId);
  // The message also receives the definition's name pointer.
  EXPECT_EQ(print.call(0).arg(1), 0x80590000u);
  EXPECT_EQ(slot.count(), 0u);

  // Overwrites just the first identifier, which is then the first usable one.
  put_words(kDef + pd::kAnimIds, {4});
  slot.returns(0);
  // The flags are not reset before this call or the next, and both get past the active check, so a
  // refusal leaves the record free to be tried again. The 1 passed here has to reach the slot
  // lookup as its third argument.
  EXPECT_EQ(activate(0, 1), 0u);
  EXPECT_EQ(slot.call(0).arg(0), 4u);
  EXPECT_EQ(slot.call(0).arg(2), 1u);
  EXPECT_EQ(print.call(1).arg(0), pools::kMsgSlotMissing);
  EXPECT_EQ(acquire.count(), 0u);

  slot.returns(kAnim);
  // The map is still delivered while the returned mesh is null, which separates the two results.
  acquire.body([](Ctx* c) {
    W32(c->r[6], kMap);
    c->r[3] = 0;
  });
  EXPECT_EQ(activate(), 0u);
  // The up offset is written before the null mesh is noticed, so it changes even though the
  // activation fails.
  EXPECT_EQ(RF32(kObj + po::kUpOffset), 3.0f);
  EXPECT_EQ(rgba.count(), 0u);
  EXPECT_EQ(enter.count(), 0u);
  // The last of the three identifiers is looked at.
  put_words(kDef + pd::kAnimIds, {kNone, kNone, 6});
  put_u16(kObj + po::kFlags, 0);
  const size_t slots = slot.count();
  // The result is ignored because the mesh fake still returns null; what matters is which
  // identifier was looked up.
  activate();
  ASSERT_EQ(slot.count(), slots + 1);
  EXPECT_EQ(slot.calls().back().arg(0), 6u);
}

// Supplies the optional inputs together and checks that each leaves its flag and its data without
// disturbing the others.
TEST_F(ActivateTest, ColourAlternateDirectionEffectAndAnchor) {
  // A colour that is already 0xFFFFFFFF needs no change, so no recolouring call is expected.
  put_u32(kMeshObj + mo::kColour, kNone);
  vec(kDir, 0, 0.9f, 0);
  vec(kEffect, 7, 8, 9);
  // Any non-zero word will do: activation tests this field before it uses the anchor.
  put_u32(kAnchorRec + sn::kAnimation, 1);
  std::vector<float> u;
  // Copies the vector at the moment of the call and leaves it unnormalised, so the raw result of
  // the subtraction can be compared bit for bit.
  Fake norm(math::vec3_normalize, [&](Ctx* c) {
    for (uint32_t k = 0; k < 3; ++k) u.push_back(RF32(c->r[3] + 4 * k));
  });
  // The point transform writes just x = 40 to its destination, enough to recognise the transformed
  // position wherever it is copied.
  Fake aim(math::mtx44_aim), inv(math::mtx44_invert),
      tp(math::mtx44_transform_point, [](Ctx*c) { WF32(c->r[3], 40.0f); });
  EXPECT_EQ(activate(kAnchorRec, 1, kDir, kEffect), 1u);
  EXPECT_EQ(rgba.count(), 0u);
  EXPECT_EQ(flags(),
            po::kFlagActive | po::kFlagAlternate | po::kFlagOwnMatrix | po::kFlagEffectPoint);
  // 1 - single(0.9f x 0.9f): 0x3E428F5F when the product is not rounded first.
  EXPECT_EQ(u, (std::vector<float>{-0.0f, std::bit_cast<float>(0x3E428F60u), -0.0f}));
  ASSERT_EQ(aim.count(), 1u);
  EXPECT_EQ(aim.call(0).arg(0), kObj + po::kOwnMatrix);
  EXPECT_EQ(aim.call(0).arg(1), math::kImgUnitY);
  EXPECT_EQ(aim.call(0).arg(2), math::kImgCameraAimUp);
  // The aim has to use the same buffer that was handed to the normaliser.
  EXPECT_EQ(aim.call(0).arg(3), norm.call(0).arg(0));
  EXPECT_EQ(aim.call(0).arg(4), kDir);
  EXPECT_EQ(aim.call(0).arg(5), 1u);
  EXPECT_EQ(RF32(kObj + po::kEffectPoint + 4), 8.0f);
  ASSERT_EQ(inv.count(), 1u);
  // Inverting the anchor's matrix and then transforming with the result takes the world position
  // into the anchor's own space. Source and destination are both kPos, so the caller's vector is
  // overwritten.
  EXPECT_EQ(inv.call(0).arg(2), kAnchorRec + sn::kMatrix);
  ASSERT_EQ(tp.count(), 1u);
  EXPECT_EQ(tp.call(0).arg(0), kPos);
  EXPECT_EQ(tp.call(0).arg(1), kPos);
  EXPECT_EQ(tp.call(0).arg(2), inv.call(0).arg(0));
  EXPECT_EQ(R32(kObj + po::kAnchor), kAnchorRec);
  EXPECT_EQ(RF32(kObj + po::kLocalPosition), 40.0f);
  EXPECT_EQ(RF32(kObj + po::kCuePosition), 40.0f);

  // An anchor without its animation block does not place the object.
  put_u16(kObj + po::kFlags, 0);
  put_u32(kAnchorRec + sn::kAnimation, 0);
  // Activation still succeeds, but the anchor is dropped; the inversion count stays at 1 from the
  // first call.
  EXPECT_EQ(activate(kAnchorRec), 1u);
  EXPECT_EQ(R32(kObj + po::kAnchor), 0u);
  EXPECT_EQ(inv.count(), 1u);
}

// ---- State cues ----

TEST_F(PoolTest, StateCueByKindStateAndDefinitionFlag) {
  struct Case {
    uint32_t kind, state;
    bool alt;
    uint32_t want;  // 0: none
  };
  // Kind 3 ignores the state. For kind 1, states 0 and 4 share a cue, as do 1 and 5; state 2
  // sounds the same with or without the flag, and states 6 and 11 are silent.
  const Case cases[] = {
      {3, 2, true, pools::kCueKind3Alt},
      {3, 9, false, pools::kCueKind3Plain},
      {1, 0, true, pools::kCueStateIdleAlt},
      {1, 4, false, pools::kCueStateIdle},
      {1, 1, true, pools::kCueStateOneAlt},
      {1, 5, false, pools::kCueStateOne},
      {1, 3, true, pools::kCueStateThreeAlt},
      {1, 3, false, pools::kCueStateThree},
      {1, 2, true, pools::kCueStateTwo},
      {1, 2, false, pools::kCueStateTwo},
      {1, 6, true, 0},
      {1, 11, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.kind << " " << k.state << " " << k.alt);
    put_u32(kObj + po::kKind, k.kind);
    put_u32(kObj + po::kState, k.state);
    // The plain case sets a different flag instead of none, so a test for any non-zero flags would
    // fail.
    put_u8(kDef + pd::kFlags, k.alt ? pd::kFlagCueAlt : pd::kFlagNoRebase);
    // Created anew for each case so that its count starts at zero.
    Fake cue(sound::sound_play_cue);
    pools::object_pool_b_state_cue(&c, kObj);
    ASSERT_EQ(cue.count(), k.want ? 1u : 0u);
    if (k.want) {
      EXPECT_EQ(cue.call(0).arg(0), pools::kCueBank);
      EXPECT_EQ(cue.call(0).arg(1), k.want);
    }
  }
}

// ---- Area effect ----

TEST_F(PoolTest, AreaEffectStrikesTheCollectedObjects) {
  constexpr uint32_t kOther = 0x80580000, kOtherDef = 0x80580200;
  put_u32(pools::kPoolBObjects + 4 * 2, kOther);
  put_u32(kOther + po::kDefinition, kOtherDef);
  // The other object's definition asks for the alternate cue and kObj's does not, which shows
  // whose definition chooses the sound.
  put_u8(kOtherDef + pd::kFlags, pd::kFlagCueAlt);
  put_u32(pools::kPoolBObjects + 4 * 5, kObj);
  vec(kObj + po::kEffectPoint, 1, 2, 3);
  // Effect point minus camera is (0, 0, 3), the source of the z value checked in the burst.
  vec(pools::kCameraPosition, 1, 2, 0);
  const uint32_t e0 = pools::kCandidateList, e1 = e0 + ce::kSize;
  put_u32(e0 + ce::kIndex, 2);
  // The coordinates are cut towards zero: 3.75 gives 3 and -2.5 gives -2, where rounding down
  // would give -3.
  put_floats(e0 + ce::kHitX, {3.75f, -2.5f});
  put_u32(e1 + ce::kIndex, 5);
  put_floats(e1 + ce::kHitX, {1.0f, 2.0f});
  Fake collect(pools::candidate_positions_collect);
  collect.returns(2);
  // Just the low byte of an answer counts. 0x100 reads as zero and leads to the cue; 0x101 reads
  // as non-zero and leads to the spawned piece at the second candidate's point.
  std::vector<uint32_t> answers = {0x100, 0x101};
  Fake react(pools::object_pool_b_hit_reaction, [&](Ctx* c) {
    c->r[3] = answers[0];
    answers.erase(answers.begin());
  });
  Fake norm(math::vec3_normalize), burst(effects::particle_spawn_burst), cue(sound::sound_play_cue);
  // This argument travels on the guest stack, so it has to be read while the call is running.
  Fake spawn(defs::spawner_spawn, [](Ctx* c) { EXPECT_EQ(R32(c->r[1] + 8), 127u); });
  pools::object_pool_b_area_effect(&c, kObj);

  ASSERT_EQ(collect.count(), 1u);
  EXPECT_EQ(collect.call(0).arg(0), kObj + po::kEffectPoint);
  EXPECT_EQ(collect.call(0).arg(1), 2u);
  EXPECT_EQ(collect.call(0).arg(2), 16u);
  EXPECT_EQ(collect.call(0).farg(0), 9.0);
  ASSERT_EQ(react.count(), 2u);
  EXPECT_EQ(react.call(0).arg(0), kOther);
  // 255 stands in the shooter's place, since the hit comes from the effect and not from a shooter.
  EXPECT_EQ(react.call(0).arg(1), 255u);
  EXPECT_EQ(int32_t(react.call(0).arg(2)), 3);
  EXPECT_EQ(int32_t(react.call(0).arg(3)), -2);
  EXPECT_EQ(react.call(0).arg(4), 0u);
  EXPECT_EQ(react.call(0).arg(5), 4096u);
  EXPECT_EQ(react.call(1).arg(0), kObj);
  ASSERT_EQ(burst.count(), 2u);
  EXPECT_EQ(burst.call(0).arg(3), 255u);
  EXPECT_EQ(RF32(burst.call(0).arg(2) + 8), 3.0f);  // before normalising (faked)
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(1), pools::kCueStateIdleAlt);
  ASSERT_EQ(spawn.count(), 1u);
  EXPECT_EQ(spawn.call(0).arg(1), pools::kPieceDefinitionName);
  EXPECT_EQ(spawn.call(0).arg(2), e1 + ce::kPoint);
  EXPECT_EQ(spawn.call(0).farg(0), 1.0);

  put_u32(pools::kLevelSetting, 2);  // no bursts below level 3
  // The fake removes one answer per reaction, so the list must be refilled with as many answers as
  // there are candidates.
  answers = {0, 0};
  pools::object_pool_b_area_effect(&c, kObj);
  EXPECT_EQ(burst.count(), 2u);
  EXPECT_EQ(cue.calls().back().arg(1), pools::kCueStateIdle);  // the object's own definition
  // Level 3 bursts; an index past the pool strikes nothing, whatever the word after it holds.
  put_u32(pools::kLevelSetting, 3);
  put_u32(e1 + ce::kIndex, pools::kPoolBCount);
  put_u32(pools::kPoolBObjects + 4 * pools::kPoolBCount, kObj);
  answers = {0, 0};
  pools::object_pool_b_area_effect(&c, kObj);
  EXPECT_EQ(burst.count(), 4u);
  // The reaction is still called for the bad index, but with a null object, which it answers with
  // 0. The burst does not depend on the object, so the count rises by two.
  EXPECT_EQ(react.calls().back().arg(0), 0u);
}

// ---- Group objects ----

TEST_F(PoolTest, TriggerGroupObjectsInFrontOfTheObject) {
  constexpr uint32_t kMgr = 0x80580000, kHeader = 0x80580100, kGroups = 0x80581000;
  namespace go = behaviours::scene_node;
  // The groups are reached through three pointers: manager, header, then element array.
  put_u32(behaviours::kObjectGroupManager, kMgr);
  put_u32(kMgr + behaviours::object_group_manager::kHeader, kHeader);
  put_u32(kHeader + sys::resource_set::kElements, kGroups);
  put_f32(kMap + qm::kQuadHeight, 4.0f);
  // This field of the mesh instance supplies the search radius, seen below as 12.
  put_f32(kInst + 64, 12.0f);
  vec(kObj + po::kLocalPosition, 0, 1, 0);  // P = (0, 3, 0)
  vec(pools::kCameraPosition, 0, 3, -10);   // D = (0, 0, 10)
  // Candidates: group 1 behind P (E.z < 0 -> dot < 0), group 4 in front, group 2 another name.
  const uint32_t e = pools::kCandidateList;
  // The indices are out of order and not contiguous, so using a candidate's place in the list
  // instead of its index would pick the wrong group.
  put_u32(e + ce::kIndex, 1);
  put_u32(e + ce::kSize + ce::kIndex, 4);
  put_u32(e + 2 * ce::kSize + ce::kIndex, 2);
  // For group 1, P minus position is (0, 0, -5), and its dot product with D is -50, so it is
  // served. Group 4 gives +50 and is passed over.
  vec(kGroups + go::kSize * 1 + go::kPosition, 0, 3, 5);
  vec(kGroups + go::kSize * 4 + go::kPosition, 0, 3, -5);
  vec(kGroups + go::kSize * 2 + go::kPosition, 0, 3, 5);
  Fake collect(pools::candidate_positions_collect, [](Ctx* c) {
    EXPECT_EQ(RF32(c->r[3] + 4), 3.0f);
    c->r[3] = 3;
  });
  // Answers 0 for group 2 alone, so that group fails on its name although it stands in the same
  // place as group 1.
  Fake name(pools::str_prefix_nocase, [&](Ctx* c) {
    EXPECT_EQ(c->r[4], pools::kGroupTriggerName);
    c->r[3] = c->r[3] == kGroups + go::kSize * 2 + go::kMesh ? 0 : 1;
  });
  Fake service(behaviours::object_group_service);
  EXPECT_EQ(pools::object_pool_b_trigger_group_objects(&c, kObj), 1u);
  EXPECT_EQ(collect.call(0).arg(1), 32u);
  EXPECT_EQ(collect.call(0).arg(2), 0u);
  EXPECT_EQ(collect.call(0).farg(0), 12.0);
  EXPECT_EQ(name.count(), 3u);
  ASSERT_EQ(service.count(), 1u);
  EXPECT_EQ(service.call(0).arg(0), 1u);
  EXPECT_EQ(service.call(0).arg(1), e + ce::kPoint);
  EXPECT_EQ(service.call(0).arg(2), pools::kCameraAxisZ);
  EXPECT_EQ(int32_t(service.call(0).arg(3)), -1);
  EXPECT_EQ(service.call(0).arg(4), 16u);

  collect.body([](Ctx* c) { c->r[3] = 0; });
  // With no candidates, or with a null object, the answer is 0 and no name is compared.
  EXPECT_EQ(pools::object_pool_b_trigger_group_objects(&c, kObj), 0u);
  EXPECT_EQ(pools::object_pool_b_trigger_group_objects(&c, 0u), 0u);
  EXPECT_EQ(name.count(), 3u);

  // Rounded to single at each step: P.y = 1 + single(1.3f x 0.9f), and each dot product summed
  // from the left. The three groups lie where that sum is exactly 0 (not behind: not served);
  // it comes out below 0 under the other grouping, or with any one product in double.
  put_f32(kMap + qm::kQuadHeight, 1.3f);
  put_f32(pools::kImgHalf, 0.9f);
  vec(kObj + po::kLocalPosition, 0.1f, 1, 0.7f);
  vec(pools::kCameraPosition, 1.3f, 3, -10);
  // Replaces the group whose name fails, so all three candidates now reach the dot product.
  put_u32(e + 2 * ce::kSize + ce::kIndex, 5);
  vec(kGroups + go::kSize * 1 + go::kPosition, 0, 5, std::bit_cast<float>(0x3F6886E6u));
  vec(kGroups + go::kSize * 4 + go::kPosition, 1.5f, 3, std::bit_cast<float>(0x3F6BE061u));
  vec(kGroups + go::kSize * 5 + go::kPosition, 0.4f, -1.4f, std::bit_cast<float>(0x3EE9D727u));
  collect.body([](Ctx* c) {
    EXPECT_EQ(R32(c->r[3] + 4), 0x400AE148u);
    c->r[3] = 3;
  });
  // The answer is 1 although no group is served: it reports that candidates were found, not that
  // one was triggered.
  EXPECT_EQ(pools::object_pool_b_trigger_group_objects(&c, kObj), 1u);
  EXPECT_EQ(name.count(), 6u);
  EXPECT_EQ(service.count(), 1u);
}

// ---- Sparks ----

TEST_F(PoolTest, SparksRampTheBrightnessAndThrowParticles) {
  put_f32(kObj + po::kStateTimer, 0.25f);
  struct Spark {
    uint32_t draw;
    int32_t kind;
    float z;
    uint8_t data;
  };
  const Spark sparks[] = {{0, 16, 0.5f, 0}, {8, 17, 0.5f, 0}, {4, 18, 1.5f, 1}, {11, 19, 1.5f, 1}};
  std::vector<uint32_t> draws;
  // The four draws are used twice over, one for each of the eight points tried.
  for (uint32_t i = 0; i < 8; ++i) draws.push_back(sparks[i % 4].draw);
  RandSeq r(draws);
  uint32_t n = 0;
  Fake point(pools::object_pool_b_random_surface_point, [&](Ctx* c) {
    // The z of 9 has to disappear: the particles are expected at 0.5 or 1.5, chosen by the draw.
    put_floats(c->r[4], {1.0f, 2.0f, 9.0f});
    c->r[3] = (n++ == 5) ? 0x100u : 1u;  // one miss: the low byte is 0
  });
  std::vector<float> zs;
  // Recorded during the call, as the point's buffer may be used again for the next spark.
  Fake tp(math::mtx44_transform_point, [&](Ctx* c) { zs.push_back(RF32(c->r[4] + 8)); });
  std::vector<uint8_t> data;
  Fake spawn(effects::particle_spawn, [&](Ctx* c) { data.push_back(R8(c->r[7])); });
  Fake rgba(mesh::mesh_set_rgba);
  pools::object_pool_b_emit_sparks(&c, kObj);
  // (0.75 - 0.25) x 0.5 x 255 = 63.75: 63.
  ASSERT_EQ(rgba.count(), 1u);
  EXPECT_EQ(rgba.call(0).arg(0), kInst);
  EXPECT_EQ(rgba.call(0).arg(1), 0xFF3F3F3Fu);
  EXPECT_EQ(point.count(), 8u);
  ASSERT_EQ(spawn.count(), 7u);
  // The sixth point misses, yet the sixth particle still matches the sixth draw, so a miss uses up
  // no random number.
  for (uint32_t i = 0; i < 7; ++i) {
    const Spark& k = sparks[i % 4];
    SCOPED_TRACE(i);
    EXPECT_EQ(int32_t(spawn.call(i).arg(0)), k.kind);
    EXPECT_EQ(spawn.call(i).arg(1), 0u);
    EXPECT_EQ(spawn.call(i).arg(3), math::kImgUnitY);
    EXPECT_EQ(spawn.call(i).arg(5), 1u);
    EXPECT_EQ(spawn.call(i).farg(0), 7.0);
    EXPECT_EQ(zs[i], k.z);
    EXPECT_EQ(data[i], k.data);
    EXPECT_EQ(tp.call(i).arg(2), kRes + sn::kMatrix);
  }
  // single(0.7f x 0.7f) x 200 is 97.99999 in single: 97 (98 grouped the other way or in double).
  put_f32(pools::kImgFadeSlope, 0.7f);
  put_f32(pools::kImgHalf, 0.7f);
  put_f32(pools::kImgSparkLevel, 200.0f);
  // At time 0 the ramp's first factor is the whole slope value, 0.7, which gives the product
  // worked out above.
  put_f32(kObj + po::kStateTimer, 0.0f);
  pools::object_pool_b_emit_sparks(&c, kObj);
  ASSERT_EQ(rgba.count(), 2u);
  EXPECT_EQ(rgba.call(1).arg(1), 0xFF616161u);
}

TEST_F(PoolTest, SparkCountsByLevelAndTime) {
  struct Case {
    int32_t level;
    float timer;
    uint32_t want_points;
    bool ramp;
  };
  // From level 3 up there are 8 tries and a brightness ramp while the timer is below 0.75. Level 2
  // makes 12 tries without a ramp, still at exactly 0.25, and the level 0 case at 0.5 makes none.
  const Case cases[] = {
      {5, 0.0f, 8, true},  {3, 1.0f, 8, false},  {2, 0.0f, 12, false}, {2, 0.25f, 12, false},
      {0, 0.5f, 0, false}, {5, 0.75f, 8, false},  // the ramp ends at the slope's time
      {3, 0.0f, 8, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.level << " " << k.timer);
    put_u32(pools::kLevelSetting, uint32_t(k.level));
    put_f32(kObj + po::kStateTimer, k.timer);
    Fake point(pools::object_pool_b_random_surface_point);
    // Each point misses, so no particle is spawned, and the ramp is seen not to depend on finding
    // points.
    point.returns(0);
    Fake rgba(mesh::mesh_set_rgba);
    pools::object_pool_b_emit_sparks(&c, kObj);
    EXPECT_EQ(point.count(), k.want_points);
    EXPECT_EQ(rgba.count(), k.ramp ? 1u : 0u);
  }
}
}  // namespace
