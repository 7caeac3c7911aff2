// Stage 4: a full-screen movie, five sliding movie panels, a media set that reaches for panels
// and items, timed items, and the create and destroy jobs that build and release them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// r3 panel index, r4 name, r5 x, r6 y, r7 open-mode flag (non-zero: mode 3, else 2), f1 slide
// speed, f2 wait, f3 scale, f4 movie speed: opens the panel's two clips and its movie texture;
// 1, or -1 without an object, for an index of 5 or more, a null name or a failed load.
GUEST_DECL(stage4_panel_load, 800675D0,
           int32_t(uint8_t index, uint32_t name, int32_t x, int32_t y, uint8_t mode, float speed,
                   float wait, float scale, float movie_speed));
// r3 panel index, f1 frame time: waits, slides and loops the panel's movie, or plays its second
// movie once.
GUEST_DECL(stage4_panel_step, 80067938, void(uint8_t index, float dt));
// r3 panel index: a panel in state 1 or 2 bursts with particles and a cue and ends in state 3.
GUEST_DECL(stage4_panel_burst, 80067D18, void(uint8_t index));
// r3 open-mode flag: opens the media set's four clips and its texture; 1, 0 when the load
// failed (the set is released and cleared), -1 without an object.
GUEST_DECL(stage4_set_load, 80067E74, int32_t(uint8_t mode));
// r3 address of a byte for the index found, or 0: 1 when a sliding panel is in the set's reach,
// 2 when an active item is, else 0.
GUEST_DECL(stage4_reach_test, 80068120, uint32_t(uint32_t out));
// f1 frame time: steps the media set (appear, idle, reach, withdraw) and draws it.
GUEST_DECL(stage4_set_step, 80068268, void(float dt));
// r3 player, r4 x, r5 y: a shot at the idle media set sends it back for 400 pending points;
// always 0.
GUEST_DECL(stage4_set_hit, 800688EC, uint32_t(uint8_t player, int32_t x, int32_t y));
// r3 the stage object (the object word is what is read): places one timed item resting on the
// floor line; 1 when placed, 0 when no free entry or clear place was found, -1 without an object.
GUEST_DECL(stage4_item_spawn, 80068A00, int32_t(uint32_t obj));
// f1 frame time: moves the flying movers, bursts the panels under them, animates and draws them.
GUEST_DECL(stage4_movers_update, 80068D2C, void(float dt));
// r3 player, f1 x, f2 y: 1 when a mover was hit.
GUEST_DECL(stage4_mover_shot_test, 80069088, uint32_t(uint8_t player, float x, float y));
// r3 actor slot, r4 side (low byte): starts an idle slot's actor; 1 when started, else 0 (slot
// 2 starts only with a non-zero side).
GUEST_DECL(stage4_actor_start, 80069428, uint32_t(uint8_t slot, uint32_t side));
// f1 frame time: steps and draws the actors.
GUEST_DECL(stage4_actors_update, 800695B0, void(float dt));
// r3 player, r4 x, r5 y: 1 when an actor was hit.
GUEST_DECL(stage4_actor_shot_test, 80069AC0, uint32_t(uint8_t player, int32_t x, int32_t y));
// r3 kind, f1 x, f2 y, f3 x velocity, f4 y velocity: takes the first free projectile; 1, or 0
// when all sixteen fly or there is no object.
GUEST_DECL(stage4_projectile_add, 80069D28,
           uint32_t(uint8_t kind, float x, float y, float vx, float vy));
// r3 projectile index: ends an active projectile with its effect and cue.
GUEST_DECL(stage4_projectile_pop, 80069E0C, void(uint8_t index));
// r3 0, f1 frame time: moves and draws the projectiles.
GUEST_DECL(stage4_projectiles_update, 80069F60, void(uint32_t mode, float dt));
// r3 player, f1 x, f2 y: 1 when a projectile was hit.
GUEST_DECL(stage4_projectile_shot_test, 8006A560, uint32_t(uint8_t player, float x, float y));
// Writes stage 4's result rows and adds the bonus points.
GUEST_DECL(stage4_setup_fill, 8006A6B4, void());
// The stage's create job: builds the stage object once.
GUEST_DECL(stage4_create, 8006A9BC, void());
// r3 stage record (not read), f1 frame time: the stage's frame; 1 when it is over.
GUEST_DECL(stage4_update, 8006AF14, uint32_t(uint32_t record, float dt));
// The stage's destroy job: pays the pending points and releases the object.
GUEST_DECL(stage4_destroy, 8006B710, void());

// stage4_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage4Object = 0x80388C80u;
inline constexpr int32_t kStage4Category = 5;
// A media_record's f32 at +16: the time of one frame.
inline constexpr uint32_t kS4FrameTime = 16;

namespace stage4_object {
inline constexpr uint32_t kSize = 0xEDC;
inline constexpr uint32_t kPlayersMask = 0x000;      // u8: bit 0 player 0, bit 1 player 1, or 4
inline constexpr uint32_t kBackdropTexture = 0x004;  // u32
inline constexpr uint32_t kMovieTexture = 0x008;     // u32
inline constexpr uint32_t kMovieRecord = 0x00C;      // media_record
inline constexpr uint32_t kMovieFrameShown = 0x090;  // s32
inline constexpr uint32_t kMovieTime = 0x094;        // f32
inline constexpr uint32_t kEventCountdown = 0x098;   // f32
inline constexpr uint32_t kFinishTimer = 0x09C;      // f32: time with every panel ended
inline constexpr uint32_t kClipTimers = 0x0A0;       // f32[3]: the actor slots' countdowns
inline constexpr uint32_t kPendingScoreP0 = 0x0AC;   // s32
inline constexpr uint32_t kPendingScoreP1 = 0x0B0;   // s32
inline constexpr uint32_t kPanels = 0x0B4;           // kPanelCount x stage4_panel
inline constexpr uint32_t kPanelCount = 5;
inline constexpr uint32_t kItems = 0x6E0;  // kItemCount x stage4_mover: the timed items
inline constexpr uint32_t kItemCount = 8, kItemSize = 36;
// 4 x media_record: the media set (appear, idle, reach, finish); its state follows.
inline constexpr uint32_t kSetRecords = 0x800;
inline constexpr uint32_t kSetAppear = 0x800, kSetIdle = 0x884, kSetReach = 0x908;  // media_record
inline constexpr uint32_t kSetFinish = 0x98C;                                       // media_record
inline constexpr uint32_t kSetState = 0xA10;                                        // u32 0..7
inline constexpr uint32_t kSetFrame = 0xA14;    // s32, -1 = none
inline constexpr uint32_t kSetTime = 0xA18;     // f32
inline constexpr uint32_t kSetTexture = 0xA1C;  // u32
inline constexpr uint32_t kSetFlag = 0xA20;     // u8: an item was taken
inline constexpr uint32_t kSetTaken = 0xA21;    // u8: the taken item's byte +31
inline constexpr uint32_t kSetVoice = 0xA24;    // u32
inline constexpr uint32_t kSetSize = 0xA28 - 0x800;
// u32 in kActors: the clip texture handle of the first of 3 slots of 32 bytes (word 0 of each).
inline constexpr uint32_t kClipTextures = 0xA38;
inline constexpr uint32_t kClipSlotSize = 32, kClipSlotCount = 3;
// kActorCount x kActorSize bytes: the three actor slots (stage4_actor); each slot's texture is its
// clip_textures handle.
inline constexpr uint32_t kActors = 0xA28, kActorSize = 32, kActorCount = 3;
inline constexpr uint32_t kClipRecords = 0xA88;  // kClipRecordCount x media_record
inline constexpr uint32_t kProjectiles = 0xD1C;  // kProjectileCount x stage4_projectile
inline constexpr uint32_t kProjectileCount = 16;
inline constexpr uint32_t kClipRecordCount = 5;
}  // namespace stage4_object
// players_mask bits that take player 0's and player 1's pending points.
inline constexpr uint32_t kStage4P0Mask = 5, kStage4P1Mask = 2;

// `stage4_panel`: 316 bytes.
namespace stage4_panel {
inline constexpr uint32_t kSize = 316;
inline constexpr uint32_t kX = 0;            // s32
inline constexpr uint32_t kScaledW = 4;      // s32: record A's +10 extent times the scale
inline constexpr uint32_t kScaledH = 8;      // s32: record A's +8 extent times the scale
inline constexpr uint32_t kFrameShown = 12;  // s32
inline constexpr uint32_t kY = 16;           // s32
inline constexpr uint32_t kSlide = 20;       // f32 slide offset
inline constexpr uint32_t kSlideSpeed = 24;  // f32
inline constexpr uint32_t kTime = 28;        // f32 wait, then movie time
inline constexpr uint32_t kMovieSpeed = 32;  // f32
inline constexpr uint32_t kScale = 36;       // f32
inline constexpr uint32_t kRecordA = 40;     // media_record: the panel's movie
inline constexpr uint32_t kRecordB = 172;    // media_record: its companion movie
inline constexpr uint32_t kTexture = 304;    // u32
inline constexpr uint32_t kState = 308;      // u32 0..4
inline constexpr uint32_t kVoice = 312;      // u32 the burst or mark cue
inline constexpr uint32_t kNameMax = 120;    // the name buffer's length
}  // namespace stage4_panel

// `stage4_mover`: 36 bytes.
namespace stage4_mover {
inline constexpr uint32_t kSize = 36;
inline constexpr uint32_t kX = 0x00, kY = 0x04, kVx = 0x08, kVy = 0x0C;  // f32
inline constexpr uint32_t kZ = 0x10, kVz = 0x14;                         // f32
inline constexpr uint32_t kTimer = 0x18;                                 // f32 animation
inline constexpr uint32_t kActive = 0x1C;                                // u8
inline constexpr uint32_t kInFlight = 0x1D;                              // u8: 0 resting
inline constexpr uint32_t kHits = 0x1E;                                  // u8
inline constexpr uint32_t kLastPlayer = 0x1F;                            // u8
inline constexpr uint32_t kVoice = 0x20;                                 // u32
}  // namespace stage4_mover

namespace stage4_actor {
inline constexpr uint32_t kX = 0x00, kY = 0x04;  // s32 screen position
inline constexpr uint32_t kTime = 0x08;          // f32 clip time
inline constexpr uint32_t kFrame = 0x0C;         // s32 frame last attached
inline constexpr uint32_t kTexture = 0x10;       // u32
inline constexpr uint32_t kSide = 0x14;          // u8
inline constexpr uint32_t kMirror = 0x15;        // u8: slot 2, shown mirrored
inline constexpr uint32_t kThrows = 0x16;        // u8 throws left
inline constexpr uint32_t kState = 0x18;         // u32 0 idle, 1 appear, 2 throw, 3 retreat, 4 hit
inline constexpr uint32_t kVoice = 0x1C;         // u32 the hit cue
}  // namespace stage4_actor
// The actors' clip records: appear (side), throw, hit (side), appear (no side), hit (no side).
inline constexpr uint32_t kS4ClipA = 0, kS4ClipB = 1, kS4ClipC = 2, kS4ClipD = 3, kS4ClipE = 4;

// `stage4_projectile`: 28 bytes.
namespace stage4_projectile {
inline constexpr uint32_t kSize = 28;
inline constexpr uint32_t kActive = 0x00;     // u8
inline constexpr uint32_t kSpinDir = 0x01;    // u8
inline constexpr uint32_t kKind = 0x02;       // u8: 0 spinning sprite, else particles only
inline constexpr uint32_t kSpinFrame = 0x04;  // s32 0..19
inline constexpr uint32_t kX = 0x08, kVx = 0x0C, kY = 0x10, kVy = 0x14;  // f32
inline constexpr uint32_t kVoice = 0x18;                                 // u32
}  // namespace stage4_projectile

// Image strings: sound bank and cues, texture, clip and format names, result labels.
inline constexpr uint32_t kCueS4Miss = 0x801988B1u;
inline constexpr uint32_t kFmtS4Score = 0x801988B6u;
inline constexpr uint32_t kLabelS4Start = 0x801986A3u, kLabelS4Panels = 0x801986A9u;
inline constexpr uint32_t kLabelS4AllPanels = 0x801986B9u, kLabelS4Set = 0x801986C7u;
inline constexpr uint32_t kLabelS4Total = 0x801986D4u;
inline constexpr uint32_t kStage4Bank = 0x8019853Cu;
inline constexpr uint32_t kCueS4PanelGone = 0x8019854Fu;
inline constexpr uint32_t kCueS4Start = 0x8019889Du;
inline constexpr uint32_t kCueS4SetHit = 0x8019860Fu;  // also the reach cue
inline constexpr uint32_t kCueS4SetAppear = 0x80198604u, kCueS4SetPanel = 0x8019861Cu;
inline constexpr uint32_t kCueS4SetTake = 0x80198628u;
inline constexpr uint32_t kCueS4PopSpin = 0x80198686u, kCueS4PopOther = 0x80198697u;
inline constexpr uint32_t kCueS4MoverBurst = 0x80198640u, kCueS4MoverLaunch = 0x80198658u;
inline constexpr uint32_t kCueS4PanelBurst = 0x8019855Au, kCueS4PanelMark = 0x80198567u;
inline constexpr uint32_t kCueS4ItemSpawn = 0x80198636u, kCueS4MoverTurn = 0x8019864Eu;
inline constexpr uint32_t kCueS4Throw = 0x80198664u, kCueS4ActorHit = 0x8019866Au;
inline constexpr uint32_t kCueS4ActorBurst = 0x80198676u;
inline constexpr uint32_t kNameS4CompanionSuffix = 0x80198528u;
inline constexpr uint32_t kFmtS4PanelTexture = 0x80198531u;  // one number, the panel index
inline constexpr uint32_t kNameS4SetFinish = 0x80198571u, kNameS4SetReach = 0x80198594u;
inline constexpr uint32_t kNameS4SetAppear = 0x801985B8u, kNameS4SetIdle = 0x801985D8u;
inline constexpr uint32_t kNameS4SetTexture = 0x801985FAu;
inline constexpr uint32_t kNameS4Backdrop = 0x801986DAu;
inline constexpr uint32_t kNameS4Movie = 0x801986F4u, kNameS4MovieTexture = 0x80198710u;
// The five clip records' names, in record order.
inline constexpr uint32_t kNameS4Clip0 = 0x80198719u, kNameS4Clip1 = 0x80198741u;
inline constexpr uint32_t kNameS4Clip2 = 0x8019876Bu, kNameS4Clip3 = 0x80198793u;
inline constexpr uint32_t kNameS4Clip4 = 0x801987B6u;
inline constexpr uint32_t kNameS4Clips[5] = {kNameS4Clip0, kNameS4Clip1, kNameS4Clip2, kNameS4Clip3,
                                             kNameS4Clip4};
inline constexpr uint32_t kFmtS4ClipTexture = 0x801987DDu;  // one number, the slot
inline constexpr uint32_t kNameS4Panel0 = 0x801987E8u, kNameS4Panel1 = 0x8019880Bu;
inline constexpr uint32_t kNameS4Panel2 = 0x8019882Cu, kNameS4Panel3 = 0x80198853u;
inline constexpr uint32_t kNameS4Panel4 = 0x80198878u;
inline constexpr uint32_t kNameS4Panels[5] = {kNameS4Panel0, kNameS4Panel1, kNameS4Panel2,
                                              kNameS4Panel3, kNameS4Panel4};
// The particle kinds of the set's take cones: two of the burst family's own.
inline constexpr int32_t kS4TakeKinds[2] = {46, 47};
// The clip-timer pass's two three-entry f32 tables.
inline constexpr uint32_t kS4ClipWindowHigh = 0x801C306Cu, kS4ClipWindowLow = 0x801C3060u;

// f32 image constants, by role.
inline constexpr uint32_t kImgS4Zero = 0x8038AAF8u;  // zero: resets, rotation, panel-0 wait
inline constexpr uint32_t kImgS4ClipDelayBase = 0x8038AAFCu;
inline constexpr uint32_t kImgS4ClipDelayRand = 0x8038AB00u;
inline constexpr uint32_t kImgS4RandUnit = 0x8038AB04u;   // the rand scale, 1/32768
inline constexpr uint32_t kImgS4EventRand = 0x8038AB18u;  // also the set's first wait
inline constexpr uint32_t kImgS4Wait1 = 0x8038AB30u;
inline constexpr uint32_t kImgS4MovieSpeed1 = 0x8038AB34u;
inline constexpr uint32_t kImgS4MovieSpeed = 0x8038AB80u;
inline constexpr uint32_t kImgS4SlideSlow = 0x8038ABA4u;
inline constexpr uint32_t kImgS4EventBase = 0x8038ABD4u;
inline constexpr uint32_t kImgS4SlideFast = 0x8038ABE0u;
inline constexpr uint32_t kImgS4PanelScale = 0x8038ABE4u;
inline constexpr uint32_t kImgS4Wait3 = 0x8038ABE8u;
inline constexpr uint32_t kImgS4Slide4 = 0x8038ABECu, kImgS4Wait4 = 0x8038ABF0u;
inline constexpr uint32_t kImgS4OverlayTime = 0x8038ABF4u;
inline constexpr uint32_t kImgS4SlideScale = 0x8038AAE0u;  // the panel's slide offset factor
inline constexpr uint32_t kImgS4Fast = 0x8038AB2Cu;        // countdown factor with two players
inline constexpr uint32_t kImgS4ActorsFast = kImgS4Wait1;  // actor step factor, two players
inline constexpr uint32_t kImgS4ActorsStep = 0x8038ABF8u;
inline constexpr uint32_t kImgS4ProbeSpread = 0x8038ABFCu;
inline constexpr uint32_t kImgS4ShadeEdge = kImgS4Slide4, kImgS4ShadeEdge2 = 0x8038AB0Cu;
// The reach window: item position bounds, its +4 bounds; the take burst's point.
inline constexpr uint32_t kImgS4ReachLow = 0x8038AB1Cu, kImgS4ReachHigh = 0x8038AB20u;
inline constexpr uint32_t kImgS4ReachDepth = 0x8038AB24u, kImgS4ReachDepthMax = 0x8038AB28u;
inline constexpr uint32_t kImgS4TakeX = 0x8038AB3Cu, kImgS4TakeY = kImgS4MovieSpeed1;
inline constexpr uint32_t kImgS4TakeZ = 0x8038AB38u;
// Mover hits: the resting box, the flying circle, the burst depth, the knock angle and speed.
inline constexpr uint32_t kImgS4MoverBoxH = 0x8038AB88u, kImgS4MoverBoxV = 0x8038AB8Cu;
inline constexpr uint32_t kImgS4MoverRadius2 = 0x8038AB84u;
inline constexpr uint32_t kImgS4MoverBurstZ = 0x8038AB78u;
inline constexpr uint32_t kImgS4KnockBase = kImgS4MovieSpeed, kImgS4KnockSpan = 0x8038AB90u;
inline constexpr uint32_t kImgS4KnockScale = 0x8038AB94u, kImgS4KnockOffset = 0x8038AB98u;
inline constexpr uint32_t kImgS4KnockSpeed = 0x8038AB9Cu;
inline constexpr uint32_t kImgS4KnockVzAway = 0x8038ABA0u, kImgS4KnockVzBack = kImgS4SlideSlow;
inline constexpr uint32_t kImgS4PopZ = 0x8038AB14u, kImgS4PopSpeed = 0x8038ABC4u;
inline constexpr uint32_t kImgS4ProjectileHalf = 0x8038AB6Cu;  // half side of its hit square
inline constexpr uint32_t kImgS4ScoreX0 = kImgS4TakeX, kImgS4ScoreX1 = 0x8038AB64u;
inline constexpr uint32_t kImgS4ScoreY = 0x8038AC00u, kImgS4ScoreSize = kImgS4MovieSpeed;
// Mover and projectile flight: gravity, the floor line (also a new item's +4), the line below
// which panels are tested (a share of the view height), the panel distance of a mover.
inline constexpr uint32_t kImgS4Gravity = 0x8038AB70u, kImgS4Floor = 0x8038AB58u;
inline constexpr uint32_t kImgS4BottomShare = 0x8038AB74u, kImgS4BurstReach = 0x8038AB4Cu;
// The mover's two animation cells: switch time and period.
inline constexpr uint32_t kImgS4CellSwitch = 0x8038AB7Cu, kImgS4CellPeriod = kImgS4MovieSpeed;
// The panel burst: the point's lift factor and depths, the cones' speed and angle.
inline constexpr uint32_t kImgS4BurstLift = kImgS4ClipDelayRand, kImgS4BurstDepth = 0x8038AB08u;
inline constexpr uint32_t kImgS4BurstDepth2 = kImgS4PopZ, kImgS4BurstSpeed = kImgS4ShadeEdge2;
inline constexpr uint32_t kImgS4BurstAngle = 0x8038AB10u;
// The item spawn: position base and span (shares of the view width), the window ahead of and
// behind the place, the gap to a resting item, the burst's shift and its cones' floats.
inline constexpr uint32_t kImgS4SpawnBase = 0x8038AB44u, kImgS4SpawnSpan = 0x8038AB48u;
inline constexpr uint32_t kImgS4SpawnAhead = kImgS4BurstReach, kImgS4SpawnBehind = 0x8038AB50u;
inline constexpr uint32_t kImgS4SpawnGap = 0x8038AB54u, kImgS4SpawnShift = 0x8038AB5Cu;
inline constexpr uint32_t kImgS4SpawnSpeed = kImgS4ScoreX1, kImgS4SpawnAngle = 0x8038AB68u;
inline constexpr uint32_t kImgS4SpawnSpeedLast = kImgS4ProjectileHalf;
// The item spawn's five cones: the kinds of the impact burst, the last one single.
inline constexpr int32_t kS4SpawnKinds[5] = {46, 47, 49, 50, 51};
// Actor throws: the drop offset, the throw's x offsets (mirrored, plain), its y offset, the x
// velocities by throws left (1, 2, more) and the y velocity.
inline constexpr uint32_t kImgS4DropOffset = 0x8038ABA8u;
inline constexpr uint32_t kImgS4ThrowXMirror = 0x8038ABACu, kImgS4ThrowX = 0x8038ABB0u;
inline constexpr uint32_t kImgS4ThrowY = kImgS4MoverBoxH;
inline constexpr uint32_t kImgS4ThrowVx1 = kImgS4ThrowXMirror, kImgS4ThrowVx2 = 0x8038ABB4u;
inline constexpr uint32_t kImgS4ThrowVxMore = 0x8038ABB8u, kImgS4ThrowVy = 0x8038ABBCu;
inline constexpr uint32_t kImgS4ActorBurstSpeed = 0x8038ABC0u;
// Projectiles: the panel distances (spinning, other kinds), the squared mover distance, the
// trail particle's scatter (offset, span) and rise.
inline constexpr uint32_t kImgS4SpinReach = 0x8038ABC8u, kImgS4MarkReach = 0x8038ABCCu;
inline constexpr uint32_t kImgS4MoverReach2 = 0x8038ABD0u;
inline constexpr uint32_t kImgS4TrailOffset = kImgS4EventBase, kImgS4TrailSpan = 0x8038ABD8u;
inline constexpr uint32_t kImgS4TrailRise = 0x8038ABDCu;
// The icon row's left edge factor (also the finishing delay) and width term.
inline constexpr uint32_t kImgS4IconFactor = kImgS4ClipDelayRand, kImgS4IconWidth = 0x8038AC04u;
}  // namespace stages
