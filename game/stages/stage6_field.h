// Stage 6's play field: the sprites in their three rows, the pieces they throw, the shot tests
// against both and the piece drawing by depth band.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// r3 centre x, r4 layer, r5 kind: starts a rising sprite in the first free slot; 1, or 0 when
// there is no object or no free slot.
GUEST_DECL(stage6_sprite_spawn, 8006DB50, uint32_t(int32_t centre, uint32_t layer, uint32_t kind));
// r3 layer, f1 frame time: steps and draws that row's sprites; how many were busy on entry.
GUEST_DECL(stage6_sprites_draw, 8006DC34, uint32_t(uint32_t layer, float dt));
// r3 credited player, r4/r5 point: the nearest sprite under the point is hit; 1 on a hit.
GUEST_DECL(stage6_sprite_shot, 8006E320, uint32_t(uint32_t player, int32_t x, int32_t y));
// r3 thrower, r4 kind, f1/f2 start, f3 life, f4 start scale: throws a piece from the first free
// slot; 1, or 0 when all are in flight.
GUEST_DECL(stage6_piece_launch, 8006E598,
           uint32_t(uint32_t sprite, uint32_t kind, float x, float y, float life, float scale));
// f1 frame time: moves the pieces and lands the ones whose life ran out; the number in flight.
GUEST_DECL(stage6_pieces_update, 8006E8A0, uint32_t(float dt));
// f1/f2 scale band (above, at most): draws the live pieces in it.
GUEST_DECL(stage6_pieces_draw, 8006ECA8, void(float low, float high));
// r3 credited player, r4/r5 point: a piece under the point is shot down; 1 on a hit.
GUEST_DECL(stage6_piece_shot, 8006EE70, uint32_t(uint32_t player, int32_t x, int32_t y));
}  // namespace stages
