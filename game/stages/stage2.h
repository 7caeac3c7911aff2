// Stage 2: thirteen carvable boards that slide in, stay and leave; shots carve brush-shaped
// holes into their masks and score by the carved area.
#pragma once
#include <cstdint>

#include "game/math/camera.h"
#include "runtime/decl.h"

namespace stages {
// r3 slot, r4 kind, f1-f4 wait, slide-in, stay and leave times: fills the slot's board from
// the kind and the board image and starts it waiting; 1, or 0 when refused.
GUEST_DECL(stage2_board_start, 800621D8,
           uint32_t(uint8_t slot, int32_t kind, float wait, float slide, float stay, float leave));
// r3 board, r4 slot layout, r5 x, r6 y, f1 unfold value: draws the board's frame and, while
// unfolded, its image around the point; stores the image's screen rectangle in the board.
GUEST_DECL(stage2_board_draw, 80062740,
           void(uint32_t board, uint32_t layout, int32_t x, int32_t y, float unfold));
// r3 board, r4 slot layout, r5 mask column, r6 mask row: carves the brush into the mask, drops
// the cells cut off from the anchor band and counts the empty cells; the count (negated for
// kinds 9 and up), 0 when nothing was carved.
GUEST_DECL(stage2_board_carve, 80062F4C,
           int32_t(uint32_t board, uint32_t layout, int32_t u, int32_t v));
// r3 mask cell (0, 0), r4 direction byte, r5 width, r6 height: clears the solid cells that lost
// their link to the middle band of lines and sets the linked ones to 1.
GUEST_DECL(stage2_mask_sweep, 80062B38, void(uint32_t mask, uint8_t dir, int32_t w, int32_t h));
// r3 slot, r4 x, r5 y: 0 when the point misses the slot's board, else the carve's result.
GUEST_DECL(stage2_board_hit_test, 80063314, int32_t(uint8_t slot, int32_t x, int32_t y));
// r3 slot, f1 frame step: runs the slot's board through waiting, sliding in, settling, staying,
// unsettling and leaving, and draws it.
GUEST_DECL(stage2_board_update, 800634F8, void(uint8_t slot, float dt));
// r3 slot, r4 filter (0 good kinds, 1 bad kinds, negative any): a random kind the slot may
// take, 20 when none.
GUEST_DECL(stage2_board_pick_kind, 80063908, int32_t(uint8_t slot, int8_t filter));
// f1 frame step: counts the spawn timer down and starts boards by the stage clock.
GUEST_DECL(stage2_boards_spawn_step, 80063AC8, void(float dt));
// Writes stage 2's result rows, adds the bonus to the held points and creates the results
// display.
GUEST_DECL(stage2_setup_fill, 80063F88, void());
// The stage's create job: builds the stage object once.
GUEST_DECL(stage2_create, 80064510, void());
// r3 stage record (not read), f1 frame time: the stage's frame; 1 when it is over.
GUEST_DECL(stage2_update, 8006483C, uint32_t(uint32_t record, float dt));
// The stage's destroy job: pays the collected points and releases the object.
GUEST_DECL(stage2_destroy, 80065124, void());

// stage2_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage2Object = 0x80388C70u;
inline constexpr int32_t kStage2Category = 5;
inline constexpr int32_t kStage2FileCategory = 4;
inline constexpr uint32_t kStage2BoardCount = 13;
inline constexpr int32_t kStage2KindCount = 20;  // a kind of 20 or more: no board

// `stage2_object`: 853,616 bytes.
namespace stage2_object {
inline constexpr uint32_t kSize = 0xD0670;
inline constexpr uint32_t kOverlayTexture = 0x0;    // u32
inline constexpr uint32_t kBoards = 0x4;            // 13 x stage2_board
inline constexpr uint32_t kStageTimer = 0xD061C;    // f32
inline constexpr uint32_t kSpawnTimer = 0xD0620;    // f32
inline constexpr uint32_t kOpeningDone = 0xD0624;   // u8
inline constexpr uint32_t kBoardTexture = 0xD0628;  // u32
inline constexpr uint32_t kFileAData = 0xD062C;     // u32: the board image's pixels
inline constexpr uint32_t kFileABuffer = 0xD0630;   // u32
inline constexpr uint32_t kBoardTextureHeight = 0xD0634, kBoardTextureWidth = 0xD0638;  // u32
inline constexpr uint32_t kBrushTexture = 0xD063C;                                      // u32
inline constexpr uint32_t kBrush = 0xD0640;        // u32: the brush mask (file b's data)
inline constexpr uint32_t kFileBBuffer = 0xD0644;  // u32
// The brush extents. The create job stores the texture's height then width here; the carve
// takes the first word as the brush width and the second as its height.
inline constexpr uint32_t kBrushWidth = 0xD0648, kBrushHeight = 0xD064C;  // s32
inline constexpr uint32_t kSharedPlay = 0xD0650;                          // u8
inline constexpr uint32_t kPlayerInStage = 0xD0651;                       // u8[2]
inline constexpr uint32_t kPlayerPoints = 0xD0654;                        // s32[2]
inline constexpr uint32_t kPlayerGoodHits = 0xD065C;                      // u16[2]
inline constexpr uint32_t kPlayerBadHits = 0xD0660;                       // u16[2]
inline constexpr uint32_t kPlayerCarvedCells = 0xD0664;                   // s32[2]
inline constexpr uint32_t kEscapes = 0xD066C;                             // u16
}  // namespace stage2_object

// `stage2_board`: 65,656 bytes.
namespace stage2_board {
inline constexpr uint32_t kSize = 0x10078;
inline constexpr uint32_t kDestroyed = 0x0;  // u8
inline constexpr uint32_t kKind = 0x4;       // s32
inline constexpr uint32_t kState = 0x8;      // s32 0..6
inline constexpr uint32_t kTexture = 0xC;    // u32
inline constexpr uint32_t kMask = 0x10;      // 256 x 256 bytes, cell (u, v) at v * 256 + u
inline constexpr uint32_t kMaskSide = 256;
inline constexpr uint32_t kMaskWidth = 0x10010, kMaskHeight = 0x10014;  // s32
inline constexpr uint32_t kVoice = 0x10018;                             // u32
inline constexpr uint32_t kTimer = 0x1001C;                             // f32
inline constexpr uint32_t kWaitTime = 0x10020, kSlideTime = 0x10024;    // f32
inline constexpr uint32_t kStayTime = 0x10028, kLeaveTime = 0x1002C;    // f32
inline constexpr uint32_t kScreenX = 0x10030, kScreenY = 0x10034;       // s32
inline constexpr uint32_t kScreenW = 0x10038, kScreenH = 0x1003C;       // s32
inline constexpr uint32_t kKindWords = 0x10044;                         // u32[4]
inline constexpr uint32_t kTexCoords = 0x10054;                         // f32[8]
inline constexpr uint32_t kTint = 0x10074;                              // 4 x u8: r, g, b, a
}  // namespace stage2_board

// stage2_board_layout: one 40-byte record per slot in the game's data.
inline constexpr uint32_t kStage2Layouts = 0x801C2C28u;
namespace stage2_layout {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kStartX = 0x0, kStartY = 0x4, kEndX = 0x8, kEndY = 0xC;  // s32
inline constexpr uint32_t kSizeFactor = 0x10;  // f32: also the debris depth factor
inline constexpr uint32_t kDirection = 0x14;   // u8: sweep direction and orientation
inline constexpr uint32_t kExcludeLeft = 0x18, kExcludeTop = 0x1C;      // s32, inclusive
inline constexpr uint32_t kExcludeRight = 0x20, kExcludeBottom = 0x24;  // s32, inclusive
}  // namespace stage2_layout

// Image strings: the sound bank, cues, texture and file names.
inline constexpr uint32_t kStage2Bank = 0x801982C0u;
inline constexpr uint32_t kStage2FileA = 0x80198354u, kStage2FileB = 0x8019837Fu;
inline constexpr uint32_t kStage2FileText = 0x8019837Cu;  // the file loads' second argument
inline constexpr uint32_t kStage2NameBoard = 0x801983A3u, kStage2NameBrush = 0x801983C2u;
inline constexpr uint32_t kStage2NameOverlay = 0x801983DDu;
inline constexpr uint32_t kCueStage2Start = 0x801983FCu;
inline constexpr uint32_t kCueBoardMove = 0x801982D3u, kCueBoardLand = 0x801982DFu;
inline constexpr uint32_t kCueBoardLeave = 0x801982EEu;
inline constexpr uint32_t kCueShot = 0x8019840Du, kCueMissed = 0x80198418u;
inline constexpr uint32_t kCueGoodHit = 0x8019842Cu, kCueBadHit = 0x80198423u;
inline constexpr uint32_t kStage2FmtNumber = 0x8019843Au;
// Result row labels.
inline constexpr uint32_t kStage2LabelGood = 0x8019830Au, kStage2LabelBad = 0x8019832Au;
inline constexpr uint32_t kStage2LabelBonus = 0x8019833Bu, kStage2LabelTotal = 0x8019834Eu;
// stage2_board_kind: twenty 28-byte records in the game's data, by kind.
inline constexpr uint32_t kStage2Kinds = 0x801C2E30u;
namespace stage2_kind {
inline constexpr uint32_t kSize = 28;
inline constexpr uint32_t kWords = 0x4;         // u32[4], copied into the board
inline constexpr uint32_t kScale = 0x14;        // f32: the drawn image's scale
inline constexpr uint32_t kOrientation = 0x18;  // u8
}  // namespace stage2_kind
// The debris particles' cone axis (three f32): the camera's up axis.
inline constexpr uint32_t kStage2DebrisAxis = math::kImgCameraAimUp;
// The staggered opening's slot order: 13 bytes.
inline constexpr uint32_t kStage2SlotOrder = 0x801982B0u;

// f32 image constants, by role.
inline constexpr uint32_t kImgS2Zero = 0x8038A964u;  // the timers' reset value
inline constexpr uint32_t kImgS2DebrisZ = 0x8038A984u, kImgS2DebrisDepth = 0x8038A988u;
inline constexpr uint32_t kImgS2DebrisA = 0x8038A98Cu, kImgS2DebrisB = 0x8038A97Cu;
inline constexpr uint32_t kImgS2StageTime = 0x8038A994u;
inline constexpr uint32_t kImgS2FrameW = 0x8038A970u, kImgS2FrameH = 0x8038A974u;
inline constexpr uint32_t kImgS2TurnLeft = 0x8038A978u;  // frame rotation, orientation 1
// kImgS2DebrisB doubles as the frame rotation of orientations 2 and up.
inline constexpr uint32_t kImgS2Full = 0x8038A980u;    // full progress
inline constexpr uint32_t kImgS2Settle = 0x8038A990u;  // the settling and unsettling time
inline constexpr uint32_t kImgS2Margin = 0x8038A960u;  // start slack; single boards' slide time
inline constexpr uint32_t kImgS2LateClock = 0x8038A998u, kImgS2BurstClock = 0x8038A99Cu;
inline constexpr uint32_t kImgS2BurstSlide = 0x8038A9A0u, kImgS2BurstStay = 0x8038A9A4u;
inline constexpr uint32_t kImgS2SingleShare = 0x8038A9A8u, kImgS2SingleStay = 0x8038A9ACu;
inline constexpr uint32_t kImgS2Pause = 0x8038A9B0u;
inline constexpr uint32_t kImgS2TierShare = 0x8038A9B4u;
inline constexpr uint32_t kImgS2TierSlide = 0x8038A9B8u, kImgS2TierStay = 0x8038A9BCu;
inline constexpr uint32_t kImgS2LateSlide = 0x8038A9C0u, kImgS2LateStay = 0x8038A9C4u;
inline constexpr uint32_t kImgS2LatePause = 0x8038A9C8u, kImgS2OpeningStep = 0x8038A9CCu;
inline constexpr uint32_t kImgS2Spread = 0x8038A9DCu;  // the probe points' spread
inline constexpr uint32_t kImgS2ShadeTopY = 0x8038A9E0u, kImgS2ShadeTopH = 0x8038A9E4u;
inline constexpr uint32_t kImgS2ShadeLowY = 0x8038A9E8u;  // its height: kImgS2DebrisA
inline constexpr uint32_t kImgS2ClockX = 0x8038A9ECu, kImgS2TextY = 0x8038A9F0u;
inline constexpr uint32_t kImgS2ClockScale = 0x8038A9F4u;
inline constexpr uint32_t kImgS2P0X = 0x8038A9F8u, kImgS2P1X = 0x8038A9FCu;
inline constexpr uint32_t kImgS2EndClock = 0x8038AA00u;  // the stage ends below this
}  // namespace stages
