// The pool of twenty scripted, animated objects of a play session: the pooled_object record and
// its read-only companions (definitions, scripts, link tables, script entries, path keys), the
// pool's globals, set-up, release, stop and spawn, the per-frame step, the hit reaction, script
// selection, activation, script entries, path keys, placement, animation and the per-state
// effects and cues.
#pragma once
#include <cstdint>

#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "runtime/decl.h"

namespace pools {
// ---- Pool level --------------------------------------------------------------------------------
// object_pool_b_init, object_pool_b_release and object_pool_b_stop are declared with the session
// hooks (game/pools/session_hooks.h).

// r3 spawn request (the definition handed to the activation; its word +8 a variant number), r4
// three floats (position), r5 anchor record or 0, r6 a byte passed on unread, r7 alternate byte,
// f1 scale: the kind word of the filled record, or 0 when nothing was spawned.
GUEST_DECL(object_pool_b_spawn, 80008D28,
           uint32_t(uint32_t request, uint32_t position, uint32_t anchor, uint8_t unused,
                    uint8_t alternate, float scale));

// ---- Script selection and frame queries --------------------------------------------------------
// r3 object, r4 x, r5 y (frame pixels): 1 when the current frame's pixel there is solid.
GUEST_DECL(object_pool_b_hit_test, 80007E9C, uint32_t(uint32_t object, int32_t x, int32_t y));
// r3 object, r4 shooter byte: starts the object's leave; 1 when it acted, 0 when already leaving.
GUEST_DECL(object_pool_b_leave, 80007F6C, uint32_t(uint32_t object, uint8_t shooter));
// r3 object, r4 x, r5 y: the script a hit there leads to, 255 = none.
GUEST_DECL(object_pool_b_pick_script_at, 800081A8, uint32_t(uint32_t object, int32_t x, int32_t y));
// r3 object, r4 address of a u8 script index (in and out; 255 = none): the script to enter
// instead of a forbidden one.
GUEST_DECL(object_pool_b_script_fallback, 80008ED8, void(uint32_t object, uint32_t index_io));
// r3 object, r4 script index: enters that script of the object's definition.
GUEST_DECL(object_pool_b_enter_script, 80009004, void(uint32_t object, uint8_t index));
// r3 object, r4 three floats (out), r5 byte (out, the pixel value): 1 when a random pixel of the
// current frame is solid, with its local point.
GUEST_DECL(object_pool_b_random_surface_point, 80009290,
           uint32_t(uint32_t object, uint32_t point_out, uint32_t value_out));

// ---- Hit reaction ------------------------------------------------------------------------------
// r3 object, r4 shooter byte, r5 x, r6 y (frame pixels), r7 force byte, r8 hit flags, r9 address
// of a u32 for the kind of the link followed, or 0: the reaction's bit set (kHit*).
GUEST_DECL(object_pool_b_hit_reaction, 800083AC,
           uint32_t(uint32_t object, uint8_t shooter, int32_t x, int32_t y, uint8_t force,
                    uint32_t hit_flags, uint32_t link_kind_out));

// ---- Per-frame step ----------------------------------------------------------------------------
// r3 object, f1 step of a leaving object, f2 step of the others: the frame's bit set
// (kResultRetired, kResultScriptError and the bits of the handlers and the script).
GUEST_DECL(object_pool_b_update, 800093C8, uint32_t(uint32_t object, float step_a, float step_b));

// ---- Placement, script entries, path, animation ------------------------------------------------
// r3 object: writes the instance matrix of the frame.
GUEST_DECL(object_pool_b_place_instance, 80009C24, void(uint32_t object));
// r3 object: plays the sound of the definition's sound kind.
GUEST_DECL(object_pool_b_play_kind_cue, 80009E60, void(uint32_t object));
// r3 object, r4 address of an s32 for the backward jumps made: runs the due script entries; the
// result flags (kScript*).
GUEST_DECL(object_pool_b_run_script, 8000A068, uint32_t(uint32_t object, uint32_t repeats_out));
// r3 object, f1 step, r4 backward jumps of this frame: runs the due path keys and moves the
// object; 1 when the tracked point was pinned to the floor.
GUEST_DECL(object_pool_b_follow_path, 8000A5EC,
           uint32_t(uint32_t object, float step, int32_t repeats));
// r3 object, f1 step: advances the animation; 1 when it is playable.
GUEST_DECL(object_pool_b_animate, 8000A9FC, uint32_t(uint32_t object, float step));
// r3 object, r4 definition, r5 three floats (position, changed in place when anchored), r6
// anchor or 0, r7 not read, r8 alternate byte, r9 direction or 0, r10 effect point or 0, f1
// scale: 1 when the object was activated.
GUEST_DECL(object_pool_b_activate, 8000AC0C,
           uint32_t(uint32_t object, uint32_t definition, uint32_t position, uint32_t anchor,
                    uint32_t unused, uint8_t alternate, uint32_t direction, uint32_t effect_point,
                    float scale));
// r3 object or 0, r4 three floats (out) or 0: the point others aim at.
GUEST_DECL(object_pool_b_position, 8000B0A0, void(uint32_t object, uint32_t out));
// r3 object: passes an event to the group objects in front of it; 1 when candidates were seen.
GUEST_DECL(object_pool_b_trigger_group_objects, 8000B114, uint32_t(uint32_t object));
// r3 object: plays the cue of its kind and state.
GUEST_DECL(object_pool_b_state_cue, 8000B29C, void(uint32_t object));
// r3 object: strikes the pooled objects around its effect point.
GUEST_DECL(object_pool_b_area_effect, 8000B468, void(uint32_t object));
// r3 object: brightness ramp and sparks at random points of the image.
GUEST_DECL(object_pool_b_emit_sparks, 8000B654, void(uint32_t object));

// ---- The pool's state routines (their bodies are in the pool's state module) -------------------
// r3 object: breaks it into spawner pieces, particles and a cue.
GUEST_DECL(object_pool_b_break_apart, 8000B8A4, void(uint32_t object));
// r3 object, r4 address of the step factor (out): 0, or kResultRetired.
GUEST_DECL(object_pool_b_state_fade, 8000BD44, uint32_t(uint32_t object, uint32_t factor_out));
// r3 object, r4 x, r5 y (frame pixels), r6 shooter byte: stamps a pool texture at the hit point.
GUEST_DECL(object_pool_b_stamp_random, 8000C414,
           void(uint32_t object, int32_t x, int32_t y, uint8_t shooter));
// r3 object, r4 address of the step factor (out): 0.
GUEST_DECL(object_pool_b_state_burst, 8000C5C8, uint32_t(uint32_t object, uint32_t factor_out));
// r3 object, r4 address of the frame step (in and out), r5 address of the visible byte (out):
// 0, or kResultRetired.
GUEST_DECL(object_pool_b_state_vanish, 8000C9AC,
           uint32_t(uint32_t object, uint32_t step_io, uint32_t visible_out));
// r3 object: 1 when its mesh quad is on the screen, else 0.
GUEST_DECL(object_pool_b_mesh_on_screen, 8000D02C, uint32_t(uint32_t object));

// ---- Globals -----------------------------------------------------------------------------------
// pool pointer array: the twenty pooled_object records, entry 0 first.
inline constexpr uint32_t kPoolBObjects = 0x801E9918u;
inline constexpr uint32_t kPoolBCount = 20;
inline constexpr uint32_t kPoolBSpawnable = 19;  // entries 0-18; entry 19 is placed elsewhere
// pool_b_textures: three texture handles (0 = none).
inline constexpr uint32_t kPoolBTextures = 0x801E9968u;
inline constexpr uint32_t kPoolBTextureCount = 3;
// pool_b_mesh_table: the first mesh table; not 0 while the pool is set up.
inline constexpr uint32_t kPoolBMeshTable = 0x80388750u;
inline constexpr uint32_t kPoolBMeshTableB = 0x80388754u;      // the second mesh table
inline constexpr uint32_t kPoolBObjectCount = 0x80388758u;     // s32 records allocated
inline constexpr uint32_t kPoolBSpawnCursor = 0x8038875Cu;     // s32 entry of the last spawn
inline constexpr uint32_t kPoolBVariantCounter = 0x80388760u;  // s32 rotating 0, 1, 2

// level_setting: s32 0, 3 or 5 (game settings +0x20); gates reactions, effects and scripts.
inline constexpr uint32_t kLevelSetting = flow::kGameSettings + flow::game_settings::kProgress;
// floor_height: f32, the lowest height of a pooled object's tracked point (game_record +0x24).
inline constexpr uint32_t kFloorHeight = flow::kGameRecord + flow::game_record::kFloorHeight;
// The owner word handed to instance_attach.
inline constexpr uint32_t kInstanceOwner = 0x80388854u;

// Jump tables of the image: per-frame state handlers and hit handlers (twelve words each), the
// script-entry actions (17 words) and the sound-kind handlers (15 words).
inline constexpr uint32_t kPoolBStateHandlers = 0x801A9290u;
inline constexpr uint32_t kPoolBHitHandlers = 0x801A9260u;
inline constexpr uint32_t kPoolBEntryActions = 0x801A92FCu;
inline constexpr uint32_t kPoolBKindCues = 0x801A92C0u;
inline constexpr uint32_t kPoolBStateCount = 12;
inline constexpr uint32_t kPoolBActionCount = 17;
inline constexpr uint32_t kPoolBKindCueCount = 15;

// Image constants (single floats) by role.
inline constexpr uint32_t kImgPickHitClock = 0x80389600u;  // hit_clock limit of the re-pick
inline constexpr uint32_t kImgZero = 0x80389604u;          // the rest value of clocks and timers
inline constexpr uint32_t kImgBreakTimer = 0x80389608u;    // state_timer of state 6
// Half-extent factor of the image height; also the fade start, the repeated-hit window and the
// countdown reload.
inline constexpr uint32_t kImgHalf = 0x8038960Cu;
// The dormant timer (negative: freezes state_timer), the rebase timer after a script is entered
// and the factor of a mirrored x.
inline constexpr uint32_t kImgMinusOne = 0x80389610u;
inline constexpr uint32_t kImgBurstSpeed = 0x80389614u;   // speed range of the burst's fragments
inline constexpr uint32_t kImgBurstSize = 0x80389618u;    // size of the burst's spawner pieces
inline constexpr uint32_t kImgDropSpeed = 0x8038961Cu;    // speed range of the drop's fragments
inline constexpr uint32_t kImgWaitTime = 0x80389620u;     // the wait state's length
inline constexpr uint32_t kImgOne = 0x80389624u;          // full step factor and full move
inline constexpr uint32_t kImgFadeSlope = 0x80389628u;    // fade slope; end of the spark ramp
inline constexpr uint32_t kImgFadeEnd = 0x8038962Cu;      // end of the brightness ramp
inline constexpr uint32_t kImgSparkLevel = 0x80389630u;   // brightness scale of the spark ramp
inline constexpr uint32_t kImgHopFraction = 0x80389640u;  // part of the hop that swings
inline constexpr uint32_t kImgHopAngle = 0x80389644u;     // swing angle numerator
inline constexpr uint32_t kImgHopPeriod = 0x80389648u;    // swing angle denominator
inline constexpr uint32_t kImgHopA = 0x8038964Cu;         // hop height: a t^2 + b T t
inline constexpr uint32_t kImgHopB = 0x80389650u;
inline constexpr uint32_t kImgShakeScale = 0x80389654u;  // shake of state 3: r k1 k2 - k3
inline constexpr uint32_t kImgShakeUnit = 0x80389658u;
inline constexpr uint32_t kImgShakeBias = 0x8038965Cu;
inline constexpr uint32_t kImgChancePeriod = 0x80389668u;  // the view check's period
inline constexpr uint32_t kImgLandingScale = 0x8038966Cu;  // landing offset per unit of param2
inline constexpr uint32_t kImgAreaRadius = 0x80389670u;    // radius of the area effect
inline constexpr uint32_t kImgSparkLate = 0x80389674u;     // no sparks after it at low levels
inline constexpr uint32_t kImgSparkZNear = 0x80389678u;    // spark z of kinds 16 and 17
inline constexpr uint32_t kImgSparkZFar = 0x8038967Cu;     // spark z of kinds 18 and 19
inline constexpr uint32_t kImgSparkParam = 0x80389680u;    // particle parameter of the sparks

// Strings of the image: the sound bank, cue names, names and diagnostics.
inline constexpr uint32_t kTextureNameFormat = 0x80186140u;  // texture file name for 1..3
inline constexpr uint32_t kCueBank = 0x80186158u;
inline constexpr uint32_t kCueLeaveKind10 = 0x8018616Bu;
inline constexpr uint32_t kCueHitAlt = 0x80186178u;  // definition flag 0x08 set
inline constexpr uint32_t kCueHit = 0x80186185u;
inline constexpr uint32_t kMsgBadScript = 0x80186194u;
inline constexpr uint32_t kMsgSpecialRoute = 0x801861BDu;
inline constexpr uint32_t kMsgNoAnimation = 0x801861E2u;
inline constexpr uint32_t kPieceDefinitionName = 0x80186202u;  // spawner definition of pieces
inline constexpr uint32_t kCueBurst = 0x80186215u;
inline constexpr uint32_t kOneShotNameAlt = 0x80186222u;
inline constexpr uint32_t kOneShotName = 0x80186236u;
inline constexpr uint32_t kMsgOneShotMissing = 0x80186244u;
inline constexpr uint32_t kCueDrop = 0x80186264u;
// The sound-kind cue names, in handler order.
inline constexpr uint32_t kCueKind0 = 0x8018626Bu;
inline constexpr uint32_t kCueKind1 = 0x80186279u;
inline constexpr uint32_t kCueKind2 = 0x80186285u;
inline constexpr uint32_t kCueKind3 = 0x80186291u;
inline constexpr uint32_t kCueKind4 = 0x8018629Cu;
inline constexpr uint32_t kCueKind5 = 0x801862ACu;
inline constexpr uint32_t kCueKind6 = 0x801862BCu;
inline constexpr uint32_t kCueKind7 = 0x801862C4u;
inline constexpr uint32_t kCueKind8 = 0x801862CDu;
inline constexpr uint32_t kCueKind9 = 0x801862D9u;
inline constexpr uint32_t kMsgBadSoundKind = 0x801862DDu;
inline constexpr uint32_t kMsgBadAnimationId = 0x801862F6u;
inline constexpr uint32_t kMsgAnimationMissing = 0x8018631Cu;
inline constexpr uint32_t kMsgRepeatOpen = 0x8018633Bu;
inline constexpr uint32_t kMsgRepeatNone = 0x8018636Eu;
inline constexpr uint32_t kMsgPathRepeats = 0x801863ABu;
inline constexpr uint32_t kMsgAlreadyActive = 0x801863D5u;
inline constexpr uint32_t kMsgNoAnimationId = 0x80186403u;
inline constexpr uint32_t kMsgSlotMissing = 0x80186417u;
inline constexpr uint32_t kGroupTriggerName = 0x80186432u;  // group objects that take the event
// The state cues: kind 3, states 0 and 4, 1 and 5, 3, and state 2 (each pair: flag 0x08 set,
// clear).
inline constexpr uint32_t kCueKind3Alt = 0x80186438u;
inline constexpr uint32_t kCueKind3Plain = 0x80186447u;
inline constexpr uint32_t kCueStateIdleAlt = 0x80186454u;
inline constexpr uint32_t kCueStateIdle = 0x8018645Fu;
inline constexpr uint32_t kCueStateOneAlt = 0x80186469u;
inline constexpr uint32_t kCueStateOne = 0x80186480u;
inline constexpr uint32_t kCueStateThreeAlt = 0x80186490u;
inline constexpr uint32_t kCueStateThree = 0x801864A7u;
inline constexpr uint32_t kCueStateTwo = 0x801864B7u;

// ---- Result bits -------------------------------------------------------------------------------
inline constexpr uint32_t kResultCountdown = 0x100;  // the countdown ran out and was reloaded
inline constexpr uint32_t kResultChance = 0x200;     // the chance test succeeded
inline constexpr uint32_t kResultRetired = 0x800;
inline constexpr uint32_t kResultScriptError = 0x8000;
// The same bits as the play session's shot step reads them: bits 0-7 an event number, a burst,
// an arrival, the end of the object.
inline constexpr uint32_t kPoolBEventMask = 0xFF;
inline constexpr uint32_t kPoolBBurst = kResultCountdown, kPoolBArrived = kResultChance,
                          kPoolBFinished = kResultRetired;

inline constexpr uint32_t kHitLeft = 0x01;
inline constexpr uint32_t kHitCounted = 0x02;
inline constexpr uint32_t kHitNoFurtherLink = 0x04;
inline constexpr uint32_t kHitSpecialRoute = 0x08;
inline constexpr uint32_t kHitShield = 0x10;
inline constexpr uint32_t kHitRepeated = 0x20;
inline constexpr uint32_t kHitRandomState4 = 0x40;
inline constexpr uint32_t kHitState9 = 0x80;
inline constexpr uint32_t kHitState6 = 0x100;

// ---- Records -----------------------------------------------------------------------------------
// `pooled_object`: 292 bytes, one allocation each.
namespace pooled_object {
inline constexpr uint32_t kSize = 292;
inline constexpr uint32_t kKind = 0x00;            // u32
inline constexpr uint32_t kFlags = 0x04;           // u16 (kFlag*)
inline constexpr uint32_t kAge = 0x08;             // f32
inline constexpr uint32_t kResource = 0x0C;        // u32 sys::scene_node
inline constexpr uint32_t kMesh = 0x10;            // u32 mesh::quad_pixel_map of the image
inline constexpr uint32_t kAnchor = 0x14;          // u32 record whose matrix (+4) places it, or 0
inline constexpr uint32_t kState = 0x18;           // u32 0-11
inline constexpr uint32_t kStateTimer = 0x1C;      // f32; frozen while negative
inline constexpr uint32_t kHitClock = 0x20;        // f32
inline constexpr uint32_t kSpecialRoute = 0x24;    // u8
inline constexpr uint32_t kHitCount = 0x25;        // u8
inline constexpr uint32_t kActivation = 0x28;      // f32
inline constexpr uint32_t kUpOffset = 0x2C;        // f32
inline constexpr uint32_t kPendingScript = 0x30;   // u8, 255 = none
inline constexpr uint32_t kLandingOffset = 0x34;   // f32
inline constexpr uint32_t kShield = 0x38;          // u8
inline constexpr uint32_t kShieldStep = 0x39;      // u8
inline constexpr uint32_t kCanAct = 0x3A;          // u8 chance flag
inline constexpr uint32_t kActCheckClock = 0x3C;   // f32 chance clock
inline constexpr uint32_t kHopDirection = 0x40;    // 3 x f32
inline constexpr uint32_t kHopTime = 0x4C;         // f32
inline constexpr uint32_t kHopScale = 0x50;        // f32
inline constexpr uint32_t kLastPickScript = 0x54;  // u8
inline constexpr uint32_t kLastPickRepeat = 0x55;  // u8
inline constexpr uint32_t kDefinition = 0x58;      // u32 pool_b_definition or 0
inline constexpr uint32_t kScript = 0x5C;          // u32 pool_b_script
inline constexpr uint32_t kScriptIndex = 0x60;     // u8
inline constexpr uint32_t kScriptTime = 0x64;      // f32
inline constexpr uint32_t kPathClock = 0x68;       // f32
inline constexpr uint32_t kPathIndex = 0x6C;       // s32, -1 = ended
inline constexpr uint32_t kEntryIndex = 0x70;      // s32, -1 = ended
inline constexpr uint32_t kRebaseTimer = 0x74;     // f32 remaining move time
inline constexpr uint32_t kOwnMatrix = 0x78;       // mtx44
inline constexpr uint32_t kCuePosition = 0xB8;     // vec3 spawn position
inline constexpr uint32_t kLocalPosition = 0xC4;   // vec3
inline constexpr uint32_t kBasePosition = 0xD0;    // vec3 move destination
inline constexpr uint32_t kRepeatCount = 0xDC;     // s32, -1 = no repeat open
inline constexpr uint32_t kLinks = 0xE0;           // u32 pool_b_link_table or 0
inline constexpr uint32_t kEffectPoint = 0xE4;     // vec3
inline constexpr uint32_t kAnim = 0xF0;            // u32 sys::media_record or 0
inline constexpr uint32_t kPrevAnim = 0xF4;        // u32
inline constexpr uint32_t kAnimFrame = 0xF8;       // s32
inline constexpr uint32_t kAnimCursor = 0xFC;      // s32, -1 when an animation starts
inline constexpr uint32_t kAnimClock = 0x100;      // f32
inline constexpr uint32_t kAnimFrameTime = 0x104;  // f32
inline constexpr uint32_t kAnimFlags = 0x108;      // u32 (kAnim*)
inline constexpr uint32_t kCue = 0x10C;            // s32, -1 = none
inline constexpr uint32_t kSecondHandle = 0x110;   // s32, -1 = none
inline constexpr uint32_t kCountdown = 0x114;      // f32
inline constexpr uint32_t kShooter = 0x11A;        // u8
inline constexpr uint32_t kHitX = 0x11C;           // s32, -1 = none
inline constexpr uint32_t kHitY = 0x120;           // s32, -1 = none

inline constexpr uint16_t kFlagActive = 0x0001;
inline constexpr uint16_t kFlagLeaving = 0x0002;
inline constexpr uint16_t kFlagCheckStay = 0x0004;
inline constexpr uint16_t kFlagOwnMatrix = 0x0008;
inline constexpr uint16_t kFlagAlternate = 0x0020;
inline constexpr uint16_t kFlagEffectPoint = 0x0040;
inline constexpr uint16_t kFlagNoAnimation = 0x0800;
// The same flags by the names the play session gives them.
inline constexpr uint16_t kFlagNotCounted = kFlagLeaving, kFlagChecked = kFlagCheckStay,
                          kFlagAreaEffect = kFlagEffectPoint;
inline constexpr uint32_t kMeshSize = 0x04;  // the mesh record's f32 size, not this record's

inline constexpr uint32_t kAnimMirrored = 0x10000;
inline constexpr uint32_t kAnimLoop = 0x20000;
inline constexpr uint32_t kAnimBackwards = 0x40000;
}  // namespace pooled_object

// `pool_b_definition` (game data, read only).
namespace pool_b_definition {
inline constexpr uint32_t kName = 0;          // u32 name pointer for diagnostics
inline constexpr uint32_t kFlags = 4;         // u8 (kFlag*)
inline constexpr uint32_t kShield = 5;        // u8 initial shield
inline constexpr uint32_t kSoundKind = 8;     // u32 0-14
inline constexpr uint32_t kShotKind = 8;      // u32, the same word: the enemy shots' arrival kind
inline constexpr uint32_t kKind = 12;         // u32 the object's kind
inline constexpr uint32_t kMeshScale = 16;    // f32
inline constexpr uint32_t kAnimIds = 20;      // s32 array, -1 = none
inline constexpr uint32_t kAnimIdCount = 80;  // s32 entries looked at by the activation
inline constexpr uint32_t kScripts = 84;      // kScriptSlots x u32 pool_b_scripts, 0 = empty
inline constexpr uint32_t kScriptSlots = 10;
inline constexpr uint8_t kFlagLeaveSlot0 = 0x01;
inline constexpr uint8_t kFlagNoRebase = 0x04;
inline constexpr uint8_t kFlagCueAlt = 0x08;
inline constexpr uint8_t kFlagKeepScript = 0x20;
inline constexpr uint8_t kFlagNoRepick = 0x40;
inline constexpr uint8_t kFlagFlip = 0x10;  // the enemy shots' offsets point downward
}  // namespace pool_b_definition

// `pool_b_script` (game data, read only).
namespace pool_b_script {
inline constexpr uint32_t kLinks = 0;          // u32 pool_b_link_table or 0
inline constexpr uint32_t kEntries = 4;        // u32 pool_b_script_entry array
inline constexpr uint32_t kPathKeys = 8;       // u32 pool_b_path_key array
inline constexpr uint32_t kEntryCount = 12;    // s32
inline constexpr uint32_t kExitEntry = 16;     // s32
inline constexpr uint32_t kPathKeyCount = 20;  // s32
inline constexpr uint32_t kFlags = 28;         // u32 (kFlag*)
inline constexpr uint32_t kFlagUsable = 0x1;
inline constexpr uint32_t kFlagHighLevel = 0x2;  // usable only at level_setting 4 and above
inline constexpr uint32_t kFlagSpecial = 0x4;
}  // namespace pool_b_script

// `pool_b_link_table` (game data, read only): eight hit rectangles and their links.
namespace pool_b_link_table {
inline constexpr uint32_t kLeft = 0, kTop = 32, kRight = 64, kBottom = 96;  // 8 x s32 each
inline constexpr uint32_t kKinds = 128;                                     // 8 x u32
inline constexpr uint32_t kDest = 160;       // 8 x u8 script index, 255 = none
inline constexpr uint32_t kExtraKind = 168;  // u32
inline constexpr uint32_t kExtraDest = 172;  // u8
inline constexpr uint32_t kLinkCount = 8;
}  // namespace pool_b_link_table

// `pool_b_script_entry`: 16 bytes.
namespace pool_b_script_entry {
inline constexpr uint32_t kSize = 16;
inline constexpr uint32_t kTime = 0, kType = 4, kParam1 = 8, kParam2 = 12;  // f32, u32, s32, u32
}  // namespace pool_b_script_entry

// `pool_b_path_key`: 24 bytes.
namespace pool_b_path_key {
inline constexpr uint32_t kSize = 24;
inline constexpr uint32_t kKind = 0, kTime = 4, kOffset = 8, kValue = 20;  // s32, f32, vec3, f32
}  // namespace pool_b_path_key

// `pool_b_spawn_request`: the variant word a spawn rotates.
namespace pool_b_spawn_request {
inline constexpr uint32_t kVariant = 8;  // u32
}  // namespace pool_b_spawn_request
}  // namespace pools
