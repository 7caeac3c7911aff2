// The flow set-up record (tuning values of the current level) and the timed flow script that
// drives the players' aim records during a self-running round.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// r3 script file name (0 = none): loads the timed entries (random mode when there is no file);
// 255 when a script exists already, 0 when memory runs out, else 1.
GUEST_DECL(flow_script_load, 8001FCDC, uint32_t(uint32_t name));
// Fires the due entries into the players' aim records (or moves them at random); 1 once every
// entry has fired (random mode: once the session clock has reached its end), else 0.
GUEST_DECL(flow_script_step, 80020040, uint32_t());
// Returns 1.
GUEST_DECL(return_one_a, 80020450, uint32_t());
// r3 a message (not read): reports to the empty assert_fail; returns 0.
GUEST_DECL(stub_assert_return_zero, 80020458, uint32_t(uint32_t message));
// Frees the flow script unless it is held.
GUEST_DECL(flow_script_release, 8002049C, void());
// r3 level index 0..9 (others change nothing): fills the flow set-up record from that level.
GUEST_DECL(flow_setup_table_fill, 80020514, void(uint32_t level));
inline constexpr uint32_t kFlowSetupTableFillSize = 1712;  // the routine's extent in the image

// flow_setup_record (33 bytes).
inline constexpr uint32_t kFlowSetupRecord = 0x801EC640u;
// `flow_setup_record`: 33 bytes.
namespace flow_setup_record {
inline constexpr uint32_t kLevelOffset = 0x00;  // s8: -4..1
inline constexpr uint32_t kDerived = 0x04;      // f32: C1 / (C2 x kDerivedFactor)
// f32 row constants without a reader.
inline constexpr uint32_t kRowConstantA = 0x08, kRowConstantB = 0x0C;
inline constexpr uint32_t kHitGuard = 0x10;        // f32: copied into a hit player's record
inline constexpr uint32_t kResetGuard = 0x14;      // f32: copied into the players' records
inline constexpr uint32_t kDerivedFactor = 0x18;   // f32: the divisor's factor of kDerived
inline constexpr uint32_t kChanceRampTime = 0x1C;  // f32: the pooled objects' chance ramp time
inline constexpr uint32_t kGroup = 0x20;           // u8: level group 1..4
inline constexpr uint32_t kSize = 33;
}  // namespace flow_setup_record

// The loaded script (44 bytes, heap category 4): its address in kFlowScript, 0 when none.
inline constexpr uint32_t kFlowScript = 0x80388830u;
// `flow_script`: 44 bytes.
namespace flow_script {
inline constexpr uint32_t kState = 0;    // u32: kEntries, kRandom or kHeld
inline constexpr uint32_t kEntries = 4;  // u32: address of the entry array
inline constexpr uint32_t kNext = 8;     // u32: index of the next entry to fire
inline constexpr uint32_t kCount = 12;   // u32
inline constexpr uint32_t kSlots = 16;   // 2 x 8 bytes: {s32 x, s32 y}
inline constexpr uint32_t kActive = 32;  // 2 x u8
inline constexpr uint32_t kTimerA = 36;  // f32: session time of the first timer's last firing
inline constexpr uint32_t kTimerB = 40;  // f32: the same for the second timer
inline constexpr uint32_t kSize = 44;
inline constexpr uint32_t kStateHeld = 1, kStateEntries = 2, kStateRandom = 3;
}  // namespace flow_script
// One timed entry (20 bytes).
namespace flow_script_entry {
inline constexpr uint32_t kTime = 0;  // f32: session time at which it fires
inline constexpr uint32_t kSlot = 4;  // s32: 0 or 1
inline constexpr uint32_t kKind = 8;  // s32: keyword index 0..4
inline constexpr uint32_t kX = 12;    // s32
inline constexpr uint32_t kY = 16;    // s32
inline constexpr uint32_t kSize = 20;
}  // namespace flow_script_entry

// ---- Game data --------------------------------------------------------------------------------
// The five keywords of the entry kinds: 10-byte cells, kind k at + 10k.
inline constexpr uint32_t kFlowKeywords = 0x801B6990u;
inline constexpr uint32_t kFlowKeywordCell = 10, kFlowKeywordCount = 5;
// flow_setup_table_fill's jump table: ten case addresses, level n at + 4n.
inline constexpr uint32_t kFlowLevelCases = 0x801B69F8u;
// Messages (debug_print_alt prints nothing), the file mode and the token formats.
inline constexpr uint32_t kFlowMsgNoMemory = 0x801901C8u;
inline constexpr uint32_t kFlowFileMode = 0x801901EDu;
inline constexpr uint32_t kFlowMsgNoFile = 0x801901EFu;
inline constexpr uint32_t kFlowFmtHeader = 0x801901FEu;
inline constexpr uint32_t kFlowMsgVersion = 0x80190204u;
inline constexpr uint32_t kFlowMsgNoEntries = 0x80190229u;
inline constexpr uint32_t kFlowFmtEntry = 0x80190252u;
inline constexpr uint32_t kFlowFmtValues = 0x8019025Bu;
inline constexpr uint32_t kFlowStubSource = 0x80190261u;  // assert texts of stub_assert_return_zero
inline constexpr uint32_t kFlowStubMessage = 0x80190280u;
inline constexpr uint32_t kFlowMsgHeld = 0x8019028Cu;

// ---- Image constants (f32) --------------------------------------------------------------------
inline constexpr uint32_t kFlowRandomMoveTime = 0x80389C28u;     // random mode: first timer
inline constexpr uint32_t kFlowRandomTriggerTime = 0x80389C2Cu;  // second timer
inline constexpr uint32_t kFlowRandomEndTime = 0x80389C30u;      // end of a random round
inline constexpr uint32_t kFlowDerivedNumerator = 0x80389C4Cu;   // C1 of +0x04
inline constexpr uint32_t kFlowDerivedFactor = 0x80389C50u;      // C2 of +0x04
// The levels' row values, each named after the first level and field that use it.
inline constexpr uint32_t kFlowLevel0HitGuard = 0x80389C38u;
inline constexpr uint32_t kFlowLevel0ResetGuard = 0x80389C3Cu;
inline constexpr uint32_t kFlowLevel0Value08 = 0x80389C40u;
inline constexpr uint32_t kFlowLevel0Value0C = 0x80389C44u;
inline constexpr uint32_t kFlowLevel0Value18 = 0x80389C48u;
inline constexpr uint32_t kFlowLevel0Value1C = 0x80389C54u;
inline constexpr uint32_t kFlowLevel1HitGuard = 0x80389C58u;
inline constexpr uint32_t kFlowLevel1ResetGuard = 0x80389C5Cu;
inline constexpr uint32_t kFlowLevel1Value08 = 0x80389C60u;
inline constexpr uint32_t kFlowLevel1Value0C = 0x80389C64u;
inline constexpr uint32_t kFlowLevel1Value18 = 0x80389C68u;
inline constexpr uint32_t kFlowLevel1Value1C = 0x80389C6Cu;
inline constexpr uint32_t kFlowLevel2HitGuard = 0x80389C70u;
inline constexpr uint32_t kFlowLevel2ResetGuard = 0x80389C74u;
inline constexpr uint32_t kFlowLevel2Value0C = 0x80389C78u;
inline constexpr uint32_t kFlowLevel2Value18 = 0x80389C7Cu;
inline constexpr uint32_t kFlowLevel2Value1C = 0x80389C80u;
inline constexpr uint32_t kFlowLevel3HitGuard = 0x80389C84u;
inline constexpr uint32_t kFlowLevel3ResetGuard = 0x80389C88u;
inline constexpr uint32_t kFlowLevel3Value08 = 0x80389C8Cu;
inline constexpr uint32_t kFlowLevel3Value0C = 0x80389C90u;
inline constexpr uint32_t kFlowLevel3Value18 = 0x80389C94u;
inline constexpr uint32_t kFlowLevel3Value1C = 0x80389C98u;
inline constexpr uint32_t kFlowLevel4HitGuard = 0x80389C9Cu;
inline constexpr uint32_t kFlowLevel4ResetGuard = 0x80389CA0u;
inline constexpr uint32_t kFlowLevel4Value08 = 0x80389CA4u;
inline constexpr uint32_t kFlowLevel4Value0C = 0x80389CA8u;
inline constexpr uint32_t kFlowLevel4Value18 = 0x80389CACu;
inline constexpr uint32_t kFlowLevel4Value1C = 0x80389CB0u;
inline constexpr uint32_t kFlowLevel5HitGuard = 0x80389CB4u;
inline constexpr uint32_t kFlowLevel5ResetGuard = 0x80389CB8u;
inline constexpr uint32_t kFlowLevel5Value08 = 0x80389CBCu;
inline constexpr uint32_t kFlowLevel5Value0C = 0x80389CC0u;
inline constexpr uint32_t kFlowLevel5Value18 = 0x80389CC4u;
inline constexpr uint32_t kFlowLevel6HitGuard = 0x80389CCCu;
inline constexpr uint32_t kFlowLevel6ResetGuard = 0x80389CD0u;
inline constexpr uint32_t kFlowLevel6Value0C = 0x80389CD4u;
inline constexpr uint32_t kFlowLevel6Value18 = 0x80389CD8u;
inline constexpr uint32_t kFlowLevel6Value1C = 0x80389CDCu;
inline constexpr uint32_t kFlowLevel7HitGuard = 0x80389CE0u;
inline constexpr uint32_t kFlowLevel7ResetGuard = 0x80389CE4u;
inline constexpr uint32_t kFlowLevel7Value0C = 0x80389CE8u;
inline constexpr uint32_t kFlowLevel7Value18 = 0x80389CECu;
inline constexpr uint32_t kFlowLevel7Value1C = 0x80389CF0u;
inline constexpr uint32_t kFlowLevel8Value0C = 0x80389CF4u;
inline constexpr uint32_t kFlowLevel8Value18 = 0x80389CF8u;
inline constexpr uint32_t kFlowLevel8Value1C = 0x80389CFCu;
inline constexpr uint32_t kFlowLevel9ResetGuard = 0x80389D00u;
inline constexpr uint32_t kFlowLevel9Value08 = 0x80389D04u;
inline constexpr uint32_t kFlowLevel9Value0C = 0x80389D08u;
inline constexpr uint32_t kFlowLevel9Value18 = 0x80389D0Cu;
inline constexpr uint32_t kFlowLevel9Value1C = 0x80389D10u;
}  // namespace flow
