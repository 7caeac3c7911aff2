// Reset and stop hooks of the pools that the play session and the stage-test mode call.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// Reset hook of the behaviour system: every slot idle; 1, or 0 when there is no block.
GUEST_DECL(behaviour_system_reset, 8009140C, int32_t());
// Stop hook of the 19-entry spawn pool: detaches the entries' instances.
GUEST_DECL(spawn_pool_i_stop, 800199BC, void());
// Init, release and stop hooks of the session's pools that the play-session hubs call; none
// has a result the hubs use.
GUEST_DECL(object_pool_b_init, 80007A8C, void());
GUEST_DECL(object_pool_b_release, 80007BFC, void());
// r3 not read (the reset passes 1): deactivates every active spawnable entry (0-18), releasing
// their instances and meshes.
GUEST_DECL(object_pool_b_stop, 80007D9C, void(int32_t mode));
// Empty init, release and reset hooks of the 20-object pool.
GUEST_DECL(object_pool_b_hook_init, 8000D70C, void());
GUEST_DECL(object_pool_b_hook_release, 8000D710, void());
GUEST_DECL(object_pool_b_hook_reset, 8000D714, void());
// Creates the named-slot block: 1 when created, 0 when it already existed, -1 when an
// allocation failed (everything released then).
GUEST_DECL(named_slots_init, 8000D720, int32_t());
// Unloads every named slot and frees the group table, the registry and the block.
GUEST_DECL(named_slots_release, 8000D7C4, void());
// Reports the disabled slot check through assert_fail; 0.
GUEST_DECL(named_slots_init_check, 8000EAF8, int32_t());
GUEST_DECL(named_slots_hook_empty, 8000EB38, void());
GUEST_DECL(spawn_pool_i_init, 80019724, void());
GUEST_DECL(spawn_pool_i_release, 80019950, void());
// r3 three floats (a point; its y is changed in place), f1 speed range: scatter five fragments
// of the 19-entry spawn pool around the point (two texture sets).
GUEST_DECL(spawn_pool_i_place_random, 8001A31C, void(uint32_t point, float speed_range));
GUEST_DECL(spawn_pool_i_place_random_b, 8001A594, void(uint32_t point, float speed_range));
// Creates the shared 32-entry candidate list: 1, 0 when it could not be made, -1 when one
// already exists (kept).
GUEST_DECL(candidate_list_init, 80034588, int32_t());
// Destroys the candidate list and clears its word.
GUEST_DECL(candidate_list_release, 800345F8, void());
// Makes the behaviour block and the slots' nodes: 1, 0 when the mesh set is absent or the block
// cannot be allocated, -1 when the block already exists.
GUEST_DECL(behaviour_system_init, 80091208, int32_t());
// Releases the slots' nodes and the block.
GUEST_DECL(behaviour_system_release, 8009147C, void());
// f1 frame time: steps every behaviour slot in use; the number of slots in use.
GUEST_DECL(behaviour_system_update, 80091520, uint32_t(float frame_time));
// f1 frame time: moves, fades and frees the flying fragments of spawn pool I.
GUEST_DECL(spawn_pool_i_update, 80019A18, void(float frame_time));
// object_pool_setup: pointer word to the object pool's set-up record, 0 = none; its byte
// kResetHook, when non-zero, makes the session reset call object_pool_b_hook_reset.
inline constexpr uint32_t kObjectPoolSetup = 0x80388764u;
namespace object_pool_setup {
inline constexpr uint32_t kResetHook = 0x25;  // u8
}  // namespace object_pool_setup
}  // namespace pools
