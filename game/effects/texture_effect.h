// The texture effect: up to sixteen flat sprites in the world, each a resource record with a
// generated quad mesh whose texture cycles through ten textures, one step every fourth update.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// Loads the ten textures and makes the sixteen records with their meshes; nothing when loaded.
GUEST_DECL(texture_effect_load, 800A6884, void());
// Destroys the meshes and records, releases the textures and frees the handle block.
GUEST_DECL(texture_effect_release, 800A6A6C, void());
// r3 world position (vec3), f1 size: shows a sprite there; its entry index, or -1 when the
// effect is not loaded or every entry is in use.
GUEST_DECL(texture_effect_spawn, 800A6B30, int32_t(uint32_t position, float size));
// r3 entry index (0..15, not checked): hides the sprite and frees its entry.
GUEST_DECL(texture_effect_stop, 800A6D64, void(int32_t index));
// r3 flag byte (the projection result: not 0 places every shown sprite again); steps each shown
// sprite's texture.
GUEST_DECL(texture_effect_update, 800A6DB4, void(uint8_t mode));

// `texture_effect_textures_ptr`: the 40-byte block of ten texture handles, 0 while not loaded.
inline constexpr uint32_t kTextureEffectTextures = 0x80388D98u;
// `texture_effect_record`: the sixteen `texture_effect_entry` records.
inline constexpr uint32_t kTextureEffectRecord = 0x802E2058u;
inline constexpr uint32_t kTextureEffectEntries = 16, kTextureEffectTextureCount = 10;

namespace texture_effect_entry {  // 32 bytes
inline constexpr uint32_t kSize = 32;
inline constexpr uint32_t kInUse = 0;          // u8: 1 while shown
inline constexpr uint32_t kPosition = 4;       // vec3 world position
inline constexpr uint32_t kScale = 16;         // f32 size
inline constexpr uint32_t kDepth = 20;         // f32 random depth along the view
inline constexpr uint32_t kResource = 24;      // u32 resource record (144 bytes)
inline constexpr uint32_t kTick = 28;          // u8 updates since the last texture step
inline constexpr uint32_t kTextureIndex = 29;  // u8 current texture 0..9
}  // namespace texture_effect_entry

// Image data of the effect: the debug messages, the texture name format, the mesh name and the
// floats of the mesh height and the depth draw (depth = K3 + K1 * r * K2).
inline constexpr uint32_t kImgTexEffectNoBlock = 0x8019AE80u;
inline constexpr uint32_t kImgTexEffectNameFormat = 0x8019AEA8u;
inline constexpr uint32_t kImgTexEffectNoTexture = 0x8019AED4u;
inline constexpr uint32_t kImgTexEffectNoRecord = 0x8019AEF4u;
inline constexpr uint32_t kImgTexEffectMeshName = 0x8019AF1Bu;
inline constexpr uint32_t kImgTexEffectNoMesh = 0x8019AF26u;
inline constexpr uint32_t kImgTexEffectFull = 0x8019AF49u;
inline constexpr uint32_t kImgTexEffectMeshHeight = 0x8038B9D0u;
inline constexpr uint32_t kImgTexEffectDepthK3 = 0x8038B9D4u;
inline constexpr uint32_t kImgTexEffectDepthK2 = 0x8038B9D8u;
inline constexpr uint32_t kImgTexEffectDepthK1 = 0x8038B9DCu;
// The pixel size given to mesh_generate for every sprite's quad. The game passes whatever the
// low half of a caller's register held; a fixed square keeps the quad's aspect.
inline constexpr int32_t kTextureEffectQuadPixels = 64;
}  // namespace effects
