// Stage 1: six actors that wait, walk in, walk across and leave or fall, two pools of falling
// items the players' hits knock loose, a stage timer and the stage's result rows.
#pragma once
#include <cstdint>

#include "game/behaviours/reaction_data.h"
#include "game/stages/stage5.h"
#include "runtime/decl.h"

namespace stages {
// f1 frame time: steps, draws and animates the six actors; 1 when one of them entered or walked
// this frame (and when there is no stage object), else 0.
GUEST_DECL(stage1_actors_update, 8005EBC0, uint32_t(float dt));
// r3 player, r4 x, r5 y: tests the point against every actor's stage clip and applies the hits
// (points, state, cues, a dropped item); 1 when an actor was hit.
GUEST_DECL(stage1_actor_shot_test, 8005F938, uint32_t(uint8_t player, int32_t x, int32_t y));
// r3 player, r4 x, r5 y: tests the point against every actor's walking body; a hit knocks the
// actor out and drops a sprite item; 1 when a body was hit.
GUEST_DECL(stage1_actor_bump_test, 8005FD54, uint32_t(uint8_t player, int32_t x, int32_t y));
// r3 scoring byte, r4 player byte, r5 owner actor, f1-f4 x, y, x speed, y speed: starts the
// first free animated faller; 1, or 0 when all six are in use.
GUEST_DECL(stage1_anim_faller_add, 8006001C,
           uint32_t(uint8_t scoring, uint8_t player, uint32_t owner, float x, float y, float vx,
                    float vy));
// The same for the sprite fallers, which show the owner's body frame.
GUEST_DECL(stage1_sprite_faller_add, 800600D4,
           uint32_t(uint8_t scoring, uint8_t player, uint32_t owner, float x, float y, float vx,
                    float vy));
// f1 frame time: moves, catches and draws the animated fallers.
GUEST_DECL(stage1_anim_fallers_update, 80060294, void(float dt));
// f1 frame time: moves, catches and draws the sprite fallers and their markers.
GUEST_DECL(stage1_sprite_fallers_update, 800606B0, void(float dt));
// Writes stage 1's result rows and creates the results display.
GUEST_DECL(stage1_setup_fill, 80060A7C, void());
// The stage's create job: builds the stage object once.
GUEST_DECL(stage1_create, 80060E98, void());
// r3 stage record (not read), f1 frame time: the stage's frame; 1 when it is over.
GUEST_DECL(stage1_update, 8006170C, uint32_t(uint32_t record, float dt));
// The stage's destroy job: pays the held points and releases the object.
GUEST_DECL(stage1_destroy, 80061F70, void());

// stage1_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage1Object = 0x80388C68u;
// stage1_clear_delay: f32, time since at least three actors were done.
inline constexpr uint32_t kStage1ClearDelay = 0x80388C6Cu;
// The byte the game's set-up filler sets to 5: the top byte of stage5_object_ptr (the filler here
// leaves it alone).
inline constexpr uint32_t kStage1SetupMode = kStage5Object;
inline constexpr int32_t kStage1Category = 5;

// `stage1_object`: 3,964 bytes.
namespace stage1_object {
inline constexpr uint32_t kSize = 0xF7C;
inline constexpr uint32_t kOverlayTextureA = 0x000;   // u32
inline constexpr uint32_t kOverlayTextureB = 0x004;   // u32: also the sprite fallers' markers
inline constexpr uint32_t kBackdropTextures = 0x008;  // u32[2]
inline constexpr uint32_t kBackdropClips = 0x010;     // 2 x media_record
inline constexpr uint32_t kBackdropFrames = 0x118;    // s32[2]
inline constexpr uint32_t kBackdropClocks = 0x120;    // f32[2]
inline constexpr uint32_t kHeadHitCounts = 0x128;     // s32[2]
inline constexpr uint32_t kFrameValue = 0x130;        // f32: reset each frame
inline constexpr uint32_t kActors = 0x134;            // kActorCount x stage1_actor
inline constexpr uint32_t kActorCount = 6;
inline constexpr uint32_t kStageClips = 0x9D4;  // kStageClipCount x media_record
inline constexpr uint32_t kStageClipCount = 7;
// media_record: the animated fallers' first clip (played once) and loop clip, stage clips 4, 5.
inline constexpr uint32_t kFallerFirstClip = 0xBE4, kFallerLoopClip = 0xC68;
// media_record: the sprite fallers' size comes from actor 0's walking body clip.
inline constexpr uint32_t kSpriteClip = 0x188;
inline constexpr uint32_t kAnimFallers = 0xD70;    // kFallerCount x stage1_anim_faller
inline constexpr uint32_t kSpriteFallers = 0xE48;  // kFallerCount x stage1_sprite_faller
inline constexpr uint32_t kFallerCount = 6;
inline constexpr uint32_t kPlayerScores = 0xF50;   // s32[2]
inline constexpr uint32_t kStageTimer = 0xF58;     // f32
inline constexpr uint32_t kActorLeftFlag = 0xF5C;  // u8
inline constexpr uint32_t kStatusBits = 0xF60;     // u32: player 0 mask 5, player 1 mask 2
inline constexpr uint32_t kCatchTally = 0xF64;     // s32[2]
inline constexpr uint32_t kAimHitCounts = 0xF6C;   // s32[2]
inline constexpr uint32_t kAimBestCounts = 0xF74;  // s32[2]
}  // namespace stage1_object
inline constexpr uint32_t kStage1P0Mask = 5, kStage1P1Mask = 2;

// `stage1_actor`: 368 bytes.
namespace stage1_actor {
inline constexpr uint32_t kSize = 0x170;
inline constexpr uint32_t kBodyTexture = 0x00;       // u32
inline constexpr uint32_t kWalkFrame = 0x04;         // s32 0..7
inline constexpr uint32_t kFacing = 0x08;            // u8: non-zero = mirrored
inline constexpr uint32_t kDone = 0x09;              // u8
inline constexpr uint32_t kBaseY = 0x0C;             // s32
inline constexpr uint32_t kBaseX = 0x10;             // s32
inline constexpr uint32_t kStageClipTexture = 0x14;  // u32
inline constexpr uint32_t kStageClipFrame = 0x18;    // s32
inline constexpr uint32_t kBodyFrame = 0x1C;         // s32, -1 = none
inline constexpr uint32_t kHitX = 0x20, kHitY = 0x24, kHitW = 0x28, kHitH = 0x2C;  // s32
inline constexpr uint32_t kWalkAccum = 0x30;                                       // s32
inline constexpr uint32_t kStateTime = 0x34;                                       // f32
inline constexpr uint32_t kBodyTime = 0x38;                                        // f32
inline constexpr uint32_t kWalkProgress = 0x3C;                                    // f32
inline constexpr uint32_t kDrawX = 0x40, kDrawY = 0x44;                            // f32
inline constexpr uint32_t kFallAux = 0x48;                                         // f32
inline constexpr uint32_t kFallVy = 0x4C;                                          // f32
inline constexpr uint32_t kSpin = 0x50;                                            // f32
inline constexpr uint32_t kClipA = 0x54;  // media_record: walking body
inline constexpr uint32_t kClipB = 0xD8;  // media_record: falling body
inline constexpr uint32_t kVoiceA = 0x15C, kVoiceB = 0x160, kVoiceC = 0x164;  // u32
inline constexpr uint32_t kState = 0x16C;                                     // s32 0..9
}  // namespace stage1_actor

// `stage1_anim_faller`: 36 bytes.
namespace stage1_anim_faller {
inline constexpr uint32_t kSize = 36;
inline constexpr uint32_t kX = 0x00, kY = 0x04, kVx = 0x08, kVy = 0x0C;  // f32
inline constexpr uint32_t kClipTime = 0x10;                              // f32
inline constexpr uint32_t kTexture = 0x14;                               // u32
inline constexpr uint32_t kShownFrame = 0x18;                            // s32, -1 at start
inline constexpr uint32_t kClip = 0x1C;     // u8: 0 first clip, 1 loop clip
inline constexpr uint32_t kScoring = 0x1D;  // u8
inline constexpr uint32_t kActive = 0x1E;   // u8
inline constexpr uint32_t kPlayer = 0x1F;   // u8
inline constexpr uint32_t kOwner = 0x20;    // u32
}  // namespace stage1_anim_faller

// `stage1_sprite_faller`: 44 bytes.
namespace stage1_sprite_faller {
inline constexpr uint32_t kSize = 44;
inline constexpr uint32_t kX = 0x00, kY = 0x04, kVx = 0x08, kVy = 0x0C;  // f32
inline constexpr uint32_t kTimer = 0x10;                                 // f32
inline constexpr uint32_t kMarkerX = 0x14, kMarkerY = 0x18;              // f32
inline constexpr uint32_t kTexture = 0x1C;                               // u32 (the record's own)
inline constexpr uint32_t kShownFrame = 0x20;                            // s32
inline constexpr uint32_t kMarkerCell = 0x24;                            // u8
inline constexpr uint32_t kScoring = 0x25;                               // u8
inline constexpr uint32_t kActive = 0x26;                                // u8
inline constexpr uint32_t kPlayer = 0x27;                                // u8
inline constexpr uint32_t kOwner = 0x28;                                 // u32
}  // namespace stage1_sprite_faller

// Image strings: the sound bank, cues, texture and clip names, result labels.
inline constexpr uint32_t kStage1Bank = 0x80198088u;
inline constexpr uint32_t kCueWalkEndA = 0x8019809Bu, kCueWalkEndB = 0x801980B0u;
inline constexpr uint32_t kCueLanding = 0x801980BCu, kCueEntering = 0x801980C8u;
inline constexpr uint32_t kCueDrop = 0x801980D7u, kCueHeadHit = 0x801980E1u;
inline constexpr uint32_t kCueHeadHitB = 0x801980EDu, kCueBump = 0x801980FBu;
inline constexpr uint32_t kCueCatch = 0x80198104u;
inline constexpr uint32_t kCueStage1Start = 0x80198169u, kCueMiss = 0x80198299u;
inline constexpr uint32_t kLabelHeads = 0x80198110u, kLabelCatches = 0x80198115u;
inline constexpr uint32_t kLabelAllStayed = 0x8019811Bu, kLabelSomeStayed = 0x80198129u;
inline constexpr uint32_t kLabelTotal = 0x80198135u;
inline constexpr uint32_t kNameOverlayA = 0x8019813Bu, kNameOverlayB = 0x80198151u;
inline constexpr uint32_t kNameBackdropBase = 0x80198179u;
inline constexpr uint32_t kNameBackdropSuffix0 = 0x80198192u, kNameBackdropSuffix1 = 0x8019819Cu;
inline constexpr uint32_t kFmtBackdropTexture = 0x801981A5u;  // one number, the clip
inline constexpr uint32_t kNameStageClipBase = 0x801981B2u;
// The landing and catch particles' cone axis (three f32).
inline constexpr uint32_t kStage1ParticleAxis = behaviours::kImgReactionAxis;
// The actors' state handler table (ten words).
inline constexpr uint32_t kStage1ActorStateTable = 0x801C2BD8u;
inline constexpr uint32_t kStage1ActorStateCount = 10;

// f32 image constants, by role.
inline constexpr uint32_t kImgS1Zero = 0x8038A860u;       // zero: resets, paused frame time
inline constexpr uint32_t kImgS1StageTime = 0x8038A864u;  // stage time; delay divisor
inline constexpr uint32_t kImgS1DelayBase = 0x8038A868u;
inline constexpr uint32_t kImgS1DelayTime = 0x8038A86Cu;
inline constexpr uint32_t kImgS1Half = 0x8038A870u;  // clear delay, delay scale, x centre
inline constexpr uint32_t kImgS1DelayRand = 0x8038A874u;
inline constexpr uint32_t kImgS1Slow = 0x8038A878u;  // entering speed, rare delay factor
inline constexpr uint32_t kImgS1WalkStep = 0x8038A888u;
inline constexpr uint32_t kImgS1WalkEnd = 0x8038A88Cu;  // walk limit, waiting limit
inline constexpr uint32_t kImgS1Scale = 0x8038A890u;    // sprite scale
inline constexpr uint32_t kImgS1WalkMirror = 0x8038A894u;
inline constexpr uint32_t kImgS1WalkRate = 0x8038A898u;
inline constexpr uint32_t kImgS1WalkStart = 0x8038A89Cu;
inline constexpr uint32_t kImgS1BodyRaise = 0x8038A8A0u;
inline constexpr uint32_t kImgS1SpinRate = 0x8038A8A4u;
inline constexpr uint32_t kImgS1SpinMax = 0x8038A8A8u;
inline constexpr uint32_t kImgS1FallDrift = 0x8038A8ACu;
inline constexpr uint32_t kImgS1Gravity = 0x8038A8B0u;
inline constexpr uint32_t kImgS1Floor = 0x8038A8B4u;
inline constexpr uint32_t kImgS1BurstDx = 0x8038A8B8u;
inline constexpr uint32_t kImgS1BurstZ = 0x8038A8BCu;
inline constexpr uint32_t kImgS1BurstA1 = 0x8038A8C0u, kImgS1BurstA2 = 0x8038A8C4u;
inline constexpr uint32_t kImgS1BurstB1 = 0x8038A8C8u, kImgS1BurstB2 = 0x8038A8CCu;
inline constexpr uint32_t kImgS1BurstC2 = 0x8038A8D0u;
inline constexpr uint32_t kImgS1FastEnter = 0x8038A8D4u;
inline constexpr uint32_t kImgS1ReactRate = 0x8038A8D8u;
inline constexpr uint32_t kImgS1SpriteMirrorX = 0x8038A8DCu;
inline constexpr uint32_t kImgS1SpriteRaise = 0x8038A8E0u;
inline constexpr uint32_t kImgS1DropSpeed = 0x8038A8F0u;
inline constexpr uint32_t kImgS1DropMirrorX = 0x8038A8F4u;
inline constexpr uint32_t kImgS1DropRaise = 0x8038A8F8u;
inline constexpr uint32_t kImgS1DropVy = 0x8038A8FCu;
inline constexpr uint32_t kImgS1BodyBoxW = 0x8038A900u, kImgS1BodyBoxH = 0x8038A904u;
inline constexpr uint32_t kImgS1SpriteOffset = 0x8038A908u;
inline constexpr uint32_t kImgS1CatchLine = 0x8038A90Cu;  // times the view height
// The two catch windows' left and right edges, times the view width.
inline constexpr uint32_t kImgS1WindowALeft = 0x8038A910u, kImgS1WindowBLeft = 0x8038A914u;
inline constexpr uint32_t kImgS1WindowARight = 0x8038A918u, kImgS1WindowBRight = 0x8038A91Cu;
inline constexpr uint32_t kImgS1CatchZ = 0x8038A920u;
inline constexpr uint32_t kImgS1CatchA1 = 0x8038A924u, kImgS1CatchB1 = 0x8038A928u;
inline constexpr uint32_t kImgS1TimeShown = 0x8038A930u;  // the timer is shown down to this
inline constexpr uint32_t kImgS1ShadeA = 0x8038A938u, kImgS1ShadeB = 0x8038A93Cu;
}  // namespace stages
