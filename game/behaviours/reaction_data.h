// Game data shared by the shootable-object reaction routines: their float constants (named after
// their place in the constant pool, since several reactions give one constant different roles),
// the cue bank and the fixed axis that the reactions cross shot directions with.
#pragma once
#include <cstdint>

#include "game/pools/candidates.h"

namespace behaviours {
// f32 constants of the reactions' pool.
inline constexpr uint32_t kImgC7C0 = 0x8038B7C0u, kImgC7C4 = 0x8038B7C4u, kImgC7C8 = 0x8038B7C8u;
inline constexpr uint32_t kImgC7CC = 0x8038B7CCu, kImgC7D0 = 0x8038B7D0u, kImgC7D4 = 0x8038B7D4u;
inline constexpr uint32_t kImgC7D8 = 0x8038B7D8u, kImgC7DC = 0x8038B7DCu, kImgC7E0 = 0x8038B7E0u;
inline constexpr uint32_t kImgC7E4 = 0x8038B7E4u, kImgC7E8 = 0x8038B7E8u, kImgC7EC = 0x8038B7ECu;
inline constexpr uint32_t kImgC7F0 = 0x8038B7F0u, kImgC7F4 = 0x8038B7F4u, kImgC7F8 = 0x8038B7F8u;
inline constexpr uint32_t kImgC7FC = 0x8038B7FCu, kImgC800 = 0x8038B800u, kImgC804 = 0x8038B804u;
inline constexpr uint32_t kImgC808 = 0x8038B808u, kImgC80C = 0x8038B80Cu, kImgC810 = 0x8038B810u;
inline constexpr uint32_t kImgC844 = 0x8038B844u, kImgC848 = 0x8038B848u, kImgC850 = 0x8038B850u;
inline constexpr uint32_t kImgC878 = 0x8038B878u, kImgC87C = 0x8038B87Cu, kImgC880 = 0x8038B880u;
inline constexpr uint32_t kImgC884 = 0x8038B884u, kImgC888 = 0x8038B888u, kImgC88C = 0x8038B88Cu;
inline constexpr uint32_t kImgC890 = 0x8038B890u, kImgC894 = 0x8038B894u, kImgC898 = 0x8038B898u;
inline constexpr uint32_t kImgC89C = 0x8038B89Cu, kImgC8A0 = 0x8038B8A0u, kImgC8A4 = 0x8038B8A4u;
inline constexpr uint32_t kImgC8A8 = 0x8038B8A8u;

// The tumble, spin-flight, texture-swap, burst, effect and launch reactions' further pool
// constants, and the nearest pick's hit point and hit vector (candidate_results record 0) that
// a tumbling object bounces off.
inline constexpr uint32_t kImgC824 = 0x8038B824u, kImgC854 = 0x8038B854u, kImgC8B4 = 0x8038B8B4u;
inline constexpr uint32_t kImgC8B8 = 0x8038B8B8u, kImgC8BC = 0x8038B8BCu, kImgC8C0 = 0x8038B8C0u;
inline constexpr uint32_t kImgC8C4 = 0x8038B8C4u, kImgC8C8 = 0x8038B8C8u, kImgC8CC = 0x8038B8CCu;
inline constexpr uint32_t kImgC8D0 = 0x8038B8D0u, kImgC8D4 = 0x8038B8D4u, kImgC8E0 = 0x8038B8E0u;
inline constexpr uint32_t kImgC910 = 0x8038B910u, kImgC914 = 0x8038B914u, kImgC918 = 0x8038B918u;
inline constexpr uint32_t kImgC938 = 0x8038B938u;
inline constexpr uint32_t kNearestPoint =
    pools::kCandidateResults + pools::candidate_record::kPoint;
inline constexpr uint32_t kNearestVector =
    pools::kCandidateResults + pools::candidate_record::kSecond;

// vec3 of the game data that shot directions are crossed with.
inline constexpr uint32_t kImgReactionAxis = 0x801C48A4u;
// The cue bank string of the reactions' cues.
inline constexpr uint32_t kReactionCueBank = 0x8019AAF8u;
// The hit cue of the swing and of the spin-hop.
inline constexpr uint32_t kSwingCue = 0x8019AB0Bu;
}  // namespace behaviours

// The shove, wobble, chain-tumble, break-and-bob, shatter, top-corners, shake, pool-link and
// mesh-swap reactions: the rest of their pool constants (C900 and C908 are doubles), their cues,
// texts and spawner definitions, and the view record's vectors they aim along.
namespace behaviours {
inline constexpr uint32_t kImgC814 = 0x8038B814u, kImgC818 = 0x8038B818u, kImgC830 = 0x8038B830u;
inline constexpr uint32_t kImgC840 = 0x8038B840u, kImgC84C = 0x8038B84Cu, kImgC860 = 0x8038B860u;
inline constexpr uint32_t kImgC8AC = 0x8038B8ACu, kImgC8B0 = 0x8038B8B0u, kImgC8D8 = 0x8038B8D8u;
inline constexpr uint32_t kImgC8DC = 0x8038B8DCu, kImgC8E4 = 0x8038B8E4u, kImgC8E8 = 0x8038B8E8u;
inline constexpr uint32_t kImgC8EC = 0x8038B8ECu, kImgC8F0 = 0x8038B8F0u, kImgC8F4 = 0x8038B8F4u;
inline constexpr uint32_t kImgC8F8 = 0x8038B8F8u, kImgC900 = 0x8038B900u, kImgC908 = 0x8038B908u;
inline constexpr uint32_t kImgC91C = 0x8038B91Cu, kImgC920 = 0x8038B920u, kImgC924 = 0x8038B924u;
inline constexpr uint32_t kImgC928 = 0x8038B928u, kImgC92C = 0x8038B92Cu, kImgC930 = 0x8038B930u;
inline constexpr uint32_t kImgC934 = 0x8038B934u, kImgC93C = 0x8038B93Cu, kImgC940 = 0x8038B940u;
inline constexpr uint32_t kImgC944 = 0x8038B944u, kImgC948 = 0x8038B948u;

// Cues of the bank kReactionCueBank.
inline constexpr uint32_t kCueBlast = 0x8019ACC7u;
inline constexpr uint32_t kCueTextureSwap = 0x8019AC4Du;
// The spawner definition of the reactions' spawner effects.
inline constexpr uint32_t kReactionSpawnName = 0x8019ABA7u;
// The spawner_spawn priority the reactions pass in the outgoing parameter word.
inline constexpr uint32_t kReactionSpawnPriority = 127;
// The popup text of a repeat bonus, and the mesh name that knock-on hits serve.
inline constexpr uint32_t kLaunchPopupText = 0x8019AC79u;
inline constexpr uint32_t kLaunchKnockPrefix = 0x8019AC92u;
}  // namespace behaviours
