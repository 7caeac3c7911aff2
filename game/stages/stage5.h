// Stage 5: a painting contest. Shots paint 32 x 32 splats into an owner map over a picture
// split into regions; a computer painter stands in for an absent player; regions go to the
// side that painted more of them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// Finds each region's bounding box, makes the region heap and picks the computer's first goal;
// 1, or 0 when the heap could not be made.
GUEST_DECL(stage5_region_setup, 8006B9D0, uint32_t());
// Picks the computer's next goal among the ten most attractive regions it does not lead.
GUEST_DECL(stage5_cpu_pick_region, 8006BBF0, void());
// f1 frame time: counts the computer's cooldown down and fires its shot when it runs out.
GUEST_DECL(stage5_cpu_step, 8006BE50, void(float dt));
// The stage's create job: builds the object, the maps and masks from the files, once.
GUEST_DECL(stage5_create, 8006C048, void());
// Recomputes both completion sums and painting points from the painted counts.
GUEST_DECL(stage5_tally, 8006C5E8, void());
// f1 rotation offset, f2 scale: draws the result banner centred on the screen.
GUEST_DECL(stage5_draw_result_banner, 8006C830, void(float rotation, float scale));
// Writes stage 5's result rows into the totals and creates the results display.
GUEST_DECL(stage5_fill_results, 8006CA14, void());
// f1 frame time: the stage's frame; 1 when it is over (or there is no object).
GUEST_DECL(stage5_update, 8006CD50, uint32_t(float dt));
// The stage's destroy job: pays the totals and releases the object.
GUEST_DECL(stage5_destroy, 8006DA28, void());

// stage5_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage5Object = 0x80388C88u;
// splat_count: s32, the used entries of the splat list.
inline constexpr uint32_t kStage5SplatCount = 0x80388C8Cu;
// splat_list: 5,096 entries of four s32 (x, y, player, variant), right before the set-up record.
inline constexpr uint32_t kStage5SplatList = 0x80241E68u;
inline constexpr uint32_t kStage5SplatCapacity = 5096;
inline constexpr uint32_t kStage5SplatSize = 16;
inline constexpr int32_t kStage5Category = 5;
inline constexpr uint32_t kStage5Regions = 51;
inline constexpr int32_t kStage5MapWidth = 640, kStage5MapHeight = 480;
inline constexpr uint32_t kStage5FileRow = 1024;  // bytes per row of the region map file
// The bytes of the region map file the create job reads: up to the last row's last pixel.
inline constexpr uint32_t kStage5MapFileSize =
    kStage5FileRow * uint32_t(kStage5MapHeight - 1) + uint32_t(kStage5MapWidth);
inline constexpr uint32_t kStage5MaskSide = 32;
inline constexpr uint8_t kStage5None = 0xFF;         // no region, unpainted, no computer, no shot
inline constexpr uint32_t kStage5CompleteSum = 270;  // a completion sum that wins the picture

// `stage5_object`: 618,648 bytes.
namespace stage5_object {
inline constexpr uint32_t kSize = 0x97098;
inline constexpr uint32_t kTimer = 0x00;           // f32: seconds left
inline constexpr uint32_t kAutoFire = 0x04;        // f32: countdown to the next auto-fire tick
inline constexpr uint32_t kHeldFire = 0x08;        // u8
inline constexpr uint32_t kBackground = 0x0C;      // u32 texture
inline constexpr uint32_t kSplatTextures = 0x10;   // u32[3]
inline constexpr uint32_t kBanners = 0x1C;         // u32[4]: index 0, index 1, computer, nobody
inline constexpr uint32_t kRegionMap = 0x2C;       // u8[480][640]: region, 0xFF none
inline constexpr uint32_t kOwnerMap = 0x4B02C;     // u8[480][640]: painter index, 0xFF none
inline constexpr uint32_t kPixelCounts = 0x9602C;  // u16[51]
inline constexpr uint32_t kPainted = 0x96092;      // u16[2][51], index i at +102 i
inline constexpr uint32_t kPaintedStride = 102;
inline constexpr uint32_t kCompletion = 0x9615E;    // u16[2]
inline constexpr uint32_t kPoints = 0x96164;        // u32[2]
inline constexpr uint32_t kInPlay = 0x9616C;        // u8[2]
inline constexpr uint32_t kSharedGun = 0x9616E;     // u8
inline constexpr uint32_t kTimeUpDone = 0x9616F;    // u8
inline constexpr uint32_t kResultDone = 0x96170;    // u8
inline constexpr uint32_t kMasks = 0x96171;         // u8[3][32][32]
inline constexpr uint32_t kShots = 0x96D74;         // 3 x stage5_shot
inline constexpr uint32_t kTotals = 0x96E20;        // s32[2]
inline constexpr uint32_t kCpuIndex = 0x96E28;      // u8
inline constexpr uint32_t kCpuGoal = 0x96E29;       // u8
inline constexpr uint32_t kCpuGoalShots = 0x96E2A;  // u8
inline constexpr uint32_t kRegionBoxes = 0x96E2C;   // 51 x stage5_region
inline constexpr uint32_t kCpuCooldown = 0x97090;   // f32
inline constexpr uint32_t kRegionHeap = 0x97094;    // u32 list, 0 = none
}  // namespace stage5_object
namespace stage5_shot {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kPlayer = 0;     // s8: 0xFF = no shot
inline constexpr uint32_t kX = 4, kY = 8;  // s32
}  // namespace stage5_shot
namespace stage5_box {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kLeft = 4, kTop = 6, kWidth = 8, kHeight = 10;  // u16
}  // namespace stage5_box
// stage5_region_table: 51 records of the game's data, by region number.
inline constexpr uint32_t kStage5RegionTable = 0x801C3098u;
namespace stage5_region {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kKey = 3;     // u8: the region's value in the map file
inline constexpr uint32_t kValue = 4;   // u8: counts toward the completion sum
inline constexpr uint32_t kPoints = 8;  // s32
}  // namespace stage5_region

// Image strings: file and texture names, the sound bank and cues, texts and formats.
inline constexpr uint32_t kStage5NameRegionTex = 0x801988C0u, kStage5FileMap = 0x801988DCu;
inline constexpr uint32_t kStage5FileMode = 0x801988F8u;
inline constexpr uint32_t kStage5FmtSplat = 0x801988FBu, kStage5FmtMask = 0x80198917u;
inline constexpr uint32_t kStage5NameBackground = 0x80198933u;
inline constexpr uint32_t kStage5NameBanner0 = 0x8019894Bu, kStage5NameBanner1 = 0x8019896Du;
inline constexpr uint32_t kStage5NameBannerCpu = 0x80198990u;
inline constexpr uint32_t kStage5NameBannerNone = 0x801989B0u;
inline constexpr uint32_t kStage5Bank = 0x801989D5u, kCueStage5Start = 0x801989E8u;
inline constexpr uint32_t kCueStage5Splat = 0x80198BEFu;
inline constexpr uint32_t kCueStage5TimeUpA = 0x80198C24u, kCueStage5TimeUpB = 0x80198C32u;
inline constexpr uint32_t kCueStage5ResultA = 0x80198C3Cu, kCueStage5ResultB = 0x80198C48u;
inline constexpr uint32_t kStage5LabelCompletion = 0x80198BC3u;  // also a score display text
inline constexpr uint32_t kStage5LabelRegions = 0x80198BD3u;
inline constexpr uint32_t kStage5LabelBonus = 0x80198BE2u, kStage5LabelTotal = 0x80198BE9u;
inline constexpr uint32_t kStage5FmtNumber = 0x80198BFAu;
inline constexpr uint32_t kStage5TextA = 0x80198BFDu, kStage5TextB = 0x80198C0Bu;
inline constexpr uint32_t kStage5TextTimeUp = 0x80198C15u, kStage5TextC = 0x80198C17u;

// f32 image constants, by role.
inline constexpr uint32_t kImgS5CpuStart = 0x8038AC08u;  // also the banner's growth base
inline constexpr uint32_t kImgS5CpuLead = 0x8038AC20u;
inline constexpr uint32_t kImgS5CpuShared = 0x8038AC24u;
inline constexpr uint32_t kImgS5AutoFire = 0x8038AC28u;
inline constexpr uint32_t kImgS5StageTime = 0x8038AC2Cu;  // also the end pulse's strength
inline constexpr uint32_t kImgS5Zero = 0x8038AC30u;
inline constexpr uint32_t kImgS5BannerScale = 0x8038AC34u;
inline constexpr uint32_t kImgS5BannerW = 0x8038AC3Cu, kImgS5BannerH = 0x8038AC40u;
inline constexpr uint32_t kImgS5BannerTurn = 0x8038AC44u;
// Score display placement, 16 floats from here (scaled by the view size).
inline constexpr uint32_t kImgS5Layout = 0x8038AC48u;
inline constexpr uint32_t kImgS5TimeUpEnd = 0x8038AC88u, kImgS5GrowFactor = 0x8038AC8Cu;
inline constexpr uint32_t kImgS5GrowEnd = 0x8038AC90u, kImgS5Spin = 0x8038AC94u;
inline constexpr uint32_t kImgS5ResultEnd = 0x8038AC98u, kImgS5ResultTurn = 0x8038AC9Cu;
inline constexpr uint32_t kImgS5PulseTime = 0x8038ACA0u;
}  // namespace stages
