// Transient HUD items: short-lived pictures the HUD handlers throw onto the screen; they fly
// under a constant acceleration, spin, and vanish when their life runs out.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 kind (0-3), r4 mirror byte, f1-f6 x, y, vx, vy, angle, spin: 1 (an item is always
// started; with every record alive the one with the least life left is replaced).
GUEST_DECL(hud_item_add, 800B193C,
           int32_t(uint32_t kind, uint8_t mirrored, float x, float y, float vx, float vy,
                   float angle, float spin));
// f1 frame step: ages and moves every live item.
GUEST_DECL(hud_items_step, 800B1A48, void(float step));
// Draws every live item, grouped by kind, kind 0 first.
GUEST_DECL(hud_items_draw, 800B1AF4, void());

// hud_items: 32 records of 36 bytes.
inline constexpr uint32_t kHudItems = 0x802EBB40u;
namespace hud_item {
inline constexpr uint32_t kCount = 32, kSize = 36;
inline constexpr uint32_t kKind = 0x00;      // u32 0-3: picture hud_item_textures[kind]
inline constexpr uint32_t kLife = 0x04;      // f32, the rest value when idle
inline constexpr uint32_t kX = 0x08;         // f32 screen position
inline constexpr uint32_t kY = 0x0C;         // f32
inline constexpr uint32_t kVx = 0x10;        // f32 velocity
inline constexpr uint32_t kVy = 0x14;        // f32
inline constexpr uint32_t kAngle = 0x18;     // f32
inline constexpr uint32_t kSpin = 0x1C;      // f32
inline constexpr uint32_t kMirrored = 0x20;  // u8
}  // namespace hud_item

// Image constants (f32): the life at or below which a record is free and the items' downward
// acceleration (an item starts with the life kImgHudUnit).
inline constexpr uint32_t kImgHudItemFree = 0x8038BB88u;
inline constexpr uint32_t kImgHudItemGravity = 0x8038BB9Cu;
}  // namespace play
