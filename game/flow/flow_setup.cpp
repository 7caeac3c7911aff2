// The timed flow script (load, per-frame step, release), two small stubs and the flow set-up
// record's fill from the level rows.
#include "game/flow/flow_setup.h"

#include <cmath>

#include "runtime/guest.h"

namespace {
constexpr uint32_t kFileLoad = 0x80006928;
constexpr uint32_t kFileClose = 0x80007080;
constexpr uint32_t kFileReadToken = 0x80007700;
constexpr uint32_t kAssertFail = 0x80044168;
constexpr uint32_t kMemAlloc = 0x80049AD0;
constexpr uint32_t kMemFree = 0x80049B68;
constexpr uint32_t kDebugPrintAlt = 0x8007FF7C;
constexpr uint32_t kRand = 0x800E2458;
constexpr uint32_t kStringCompareNocase = 0x800E9E40;
constexpr uint32_t kHeapCategory = 4;

// Game data: messages, the file mode, token formats and the five keywords (10-byte cells).
constexpr uint32_t kMsgNoMemory = 0x801901C8;
constexpr uint32_t kFileMode = 0x801901ED;
constexpr uint32_t kMsgNoFile = 0x801901EF;
constexpr uint32_t kFmtHeader = 0x801901FE;
constexpr uint32_t kMsgVersion = 0x80190204;
constexpr uint32_t kMsgNoEntries = 0x80190229;
constexpr uint32_t kFmtEntry = 0x80190252;
constexpr uint32_t kFmtValues = 0x8019025B;
constexpr uint32_t kStubSource = 0x80190261;
constexpr uint32_t kStubMessage = 0x80190280;
constexpr uint32_t kMsgHeld = 0x8019028C;
constexpr uint32_t kKeywords = 0x801B6990;
constexpr uint32_t kKeywordCell = 10;
constexpr uint32_t kKeywordCount = 5;

constexpr uint32_t kSessionState = 0x80388DB8;  // pointer; +8 f32 the session clock
constexpr uint32_t kViewWidth = 0x803888BC;
constexpr uint32_t kViewHeight = 0x803888B8;
constexpr uint32_t kRandomMoveTime = 0x80389C28;
constexpr uint32_t kRandomTriggerTime = 0x80389C2C;
constexpr uint32_t kRandomEndTime = 0x80389C30;

constexpr uint32_t kLevelCases = 0x801B69F8;  // ten case addresses of flow_setup_table_fill
constexpr uint32_t kFillEntry = 0x80020514, kFillSize = 1712;
constexpr uint32_t kDerivedNumerator = 0x80389C4C;
constexpr uint32_t kDerivedFactor = 0x80389C50;

uint32_t aim(uint32_t k) { return player_aim_record::addr + player_aim_record::size * k; }

void free_script(Ctx* c, uint32_t rec) {
  uint32_t arr = R32(rec + flow_script::entries);
  if (arr != 0) call(c, kMemFree, arr, kHeapCategory);
  call(c, kMemFree, rec, kHeapCategory);
}

// A random screen coordinate: rand's 15 bits modulo the extent (an extent of 0 keeps them).
int32_t random_coord(Ctx* c, uint32_t extent_word) {
  int32_t v = int32_t(call<uint32_t>(c, kRand) & 0x7FFF);
  int32_t e = RS32(extent_word);
  return e == 0 ? v : v % e;
}

// One row of the level table: {offset, +0x10, +0x14, +0x08, +0x0C, +0x18, +0x1C, group}, the
// floats named by their constants' addresses.
struct LevelRow {
  int8_t offset;
  uint32_t f10, f14, f08, f0c, f18, f1c;
  uint8_t group;
};
constexpr LevelRow kLevels[10] = {
    {-4, 0x80389C38, 0x80389C3C, 0x80389C40, 0x80389C44, 0x80389C48, 0x80389C54, 1},
    {-3, 0x80389C58, 0x80389C5C, 0x80389C60, 0x80389C64, 0x80389C68, 0x80389C6C, 1},
    {-3, 0x80389C70, 0x80389C74, 0x80389C54, 0x80389C78, 0x80389C7C, 0x80389C80, 2},
    {-3, 0x80389C84, 0x80389C88, 0x80389C8C, 0x80389C90, 0x80389C94, 0x80389C98, 2},
    {-2, 0x80389C9C, 0x80389CA0, 0x80389CA4, 0x80389CA8, 0x80389CAC, 0x80389CB0, 2},
    {-2, 0x80389CB4, 0x80389CB8, 0x80389CBC, 0x80389CC0, 0x80389CC4, 0x80389C54, 1},
    {-1, 0x80389CCC, 0x80389CD0, 0x80389CCC, 0x80389CD4, 0x80389CD8, 0x80389CDC, 3},
    {-1, 0x80389CE0, 0x80389CE4, 0x80389C9C, 0x80389CE8, 0x80389CEC, 0x80389CF0, 3},
    {0, 0x80389CE0, 0x80389CE4, 0x80389C70, 0x80389CF4, 0x80389CF8, 0x80389CFC, 3},
    {1, 0x80389CBC, 0x80389D00, 0x80389D04, 0x80389D08, 0x80389D0C, 0x80389D10, 4},
};
}  // namespace

// r3 = script file name (0 = none): loads the timed entries. r3 = 255 when a script exists,
// 0 when memory runs out (nothing kept), 1 otherwise (a missing file gives random mode).
GUEST_FN(8001FCDC, 868, flow::flow_script_load) {
  uint32_t name = c->r[3];
  if (R32(kFlowScript) != 0) {
    c->r[3] = 255;
    return;
  }
  uint32_t file = 0;
  uint32_t rec = call<uint32_t>(c, kMemAlloc, flow_script::size, kHeapCategory);
  W32(kFlowScript, rec);
  auto fail = [&](uint32_t msg) {
    call_variadic(c, kDebugPrintAlt, msg);
    if (rec != 0) free_script(c, rec);
    W32(kFlowScript, 0);
    if (file != 0) call(c, kFileClose, file);
    c->r[3] = 0;
  };
  if (rec == 0) return fail(kMsgNoMemory);
  mem_fill(rec, 0, flow_script::size);
  if (name != 0) file = call<uint32_t>(c, kFileLoad, name, kFileMode);
  if (file == 0) {
    W32(rec + flow_script::state, flow_script::kRandom);
    call_variadic(c, kDebugPrintAlt, kMsgNoFile, name);
    c->r[3] = 1;
    return;
  }
  GuestFrame fr(c, 264);
  uint32_t word = fr.at(0), text = fr.at(8);
  W32(word, 0);
  W8(text, 0);
  call(c, kFileReadToken, file, kFmtHeader, text, word);
  if (R32(word) != 1) call_variadic(c, kDebugPrintAlt, kMsgVersion);
  W32(word, 0);
  call(c, kFileReadToken, file, kFmtHeader, text, word);
  uint32_t count = R32(word);
  // A damaged count whose array size does not fit 32 bits is refused like a failed allocation.
  uint64_t bytes = uint64_t(count) * flow_script_entry::size;
  uint32_t arr =
      bytes > 0xFFFFFFFFu ? 0 : call<uint32_t>(c, kMemAlloc, uint32_t(bytes), kHeapCategory);
  W32(rec + flow_script::entries, arr);
  if (arr == 0) return fail(kMsgNoEntries);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t e = arr + flow_script_entry::size * i;
    W8(text, 0);
    call(c, kFileReadToken, file, kFmtEntry, e + flow_script_entry::time,
         e + flow_script_entry::slot, text);
    W32(e + flow_script_entry::kind, 0);
    for (uint32_t k = 0; k < kKeywordCount; ++k)
      if (call<int32_t>(c, kStringCompareNocase, text, kKeywords + kKeywordCell * k) == 0)
        W32(e + flow_script_entry::kind, k);
    call(c, kFileReadToken, file, kFmtValues, e + flow_script_entry::x, e + flow_script_entry::y);
    irq_check(c);
  }
  call(c, kFileClose, file);
  W32(rec + flow_script::next, 0);
  W32(rec + flow_script::count, count);
  W32(rec + flow_script::state, flow_script::kEntries);
  for (uint32_t s = 0; s < 2; ++s) {
    W32(rec + flow_script::slots + 8 * s, 0xFFFFFFFF);
    W32(rec + flow_script::slots + 8 * s + 4, 0xFFFFFFFF);
    W8(rec + flow_script::active + s, 0);
  }
  c->r[3] = 1;
}

// One step against the session clock: fires the due entries (or the random timers) into the
// aim records. r3 = 1 when the script is over.
GUEST_FN(80020040, 1040, flow::flow_script_step) {
  uint32_t rec = R32(kFlowScript);
  if (rec == 0 || R32(rec + flow_script::state) == flow_script::kHeld) {
    c->r[3] = 0;
    return;
  }
  bool started[2] = {false, false};
  for (uint32_t k = 0; k < 2; ++k) {
    W32(aim(k) + player_aim_record::trigger, 0);
    W32(aim(k) + player_aim_record::word_14, 0);
    W8(aim(k) + player_aim_record::byte_08, 0);
  }
  float clock = RF32(R32(kSessionState) + 8);

  if (R32(rec + flow_script::state) == flow_script::kRandom) {
    if (clock - RF32(rec + flow_script::timer_a) >= RF32(kRandomMoveTime)) {
      WF32(rec + flow_script::timer_a, clock);
      W32(aim(0) + player_aim_record::x, uint32_t(random_coord(c, kViewWidth)));
      W32(aim(1) + player_aim_record::x, uint32_t(random_coord(c, kViewWidth)));
      W32(aim(0) + player_aim_record::y, uint32_t(random_coord(c, kViewHeight)));
      W32(aim(1) + player_aim_record::y, uint32_t(random_coord(c, kViewHeight)));
      W32(aim(0) + player_aim_record::state, 1);
      W32(aim(1) + player_aim_record::state, 1);
    } else {
      W8(aim(0) + player_aim_record::byte_08, 0);
      W8(aim(1) + player_aim_record::byte_08, 0);
    }
    bool fire = clock - RF32(rec + flow_script::timer_b) >= RF32(kRandomTriggerTime);
    if (fire) WF32(rec + flow_script::timer_b, clock);
    W32(aim(0) + player_aim_record::trigger, fire ? 1 : 0);
    W32(aim(1) + player_aim_record::trigger, fire ? 1 : 0);
    c->r[3] = clock >= RF32(kRandomEndTime) ? 1 : 0;
    return;
  }

  uint32_t idx = R32(rec + flow_script::next);
  uint32_t count = R32(rec + flow_script::count);
  uint32_t arr = R32(rec + flow_script::entries);
  for (; idx < count; ++idx) {
    uint32_t e = arr + flow_script_entry::size * idx;
    if (!(RF32(e + flow_script_entry::time) <= clock)) break;  // not due, or a NaN
    uint32_t s = R32(e + flow_script_entry::slot);
    irq_check(c);
    if (s > 1) continue;  // two slots only: an entry for another one does nothing
    uint32_t slot = rec + flow_script::slots + 8 * s, active = rec + flow_script::active + s;
    switch (RS32(e + flow_script_entry::kind)) {
      case 1:
        W8(active, 1);
        started[s] = true;
        W32(slot, R32(e + flow_script_entry::x));
        W32(slot + 4, R32(e + flow_script_entry::y));
        break;
      case 2:
        if (R8(active) == 0) started[s] = true;
        W8(active, 1);
        W32(slot, R32(e + flow_script_entry::x));
        W32(slot + 4, R32(e + flow_script_entry::y));
        break;
      case 3:
        W8(active, 0);
        break;
      case 4:
        W32(aim(s) + player_aim_record::trigger, 1);
        break;
      default:
        break;
    }
  }
  if (idx >= count) {
    W32(rec + flow_script::next, count);
    c->r[3] = 1;
    return;
  }
  W32(rec + flow_script::next, idx);
  for (uint32_t k = 0; k < 2; ++k) {
    uint32_t state = started[k] ? 1 : R8(rec + flow_script::active + k) == 1 ? 2 : 0;
    W32(aim(k) + player_aim_record::state, state);
    W32(aim(k) + player_aim_record::x, R32(rec + flow_script::slots + 8 * k));
    W32(aim(k) + player_aim_record::y, R32(rec + flow_script::slots + 8 * k + 4));
  }
  c->r[3] = 0;
}

GUEST_FN(80020450, 8, flow::return_one_a) { c->r[3] = 1; }

GUEST_FN(80020458, 68, flow::stub_assert_return_zero) {
  call(c, kAssertFail, 0, kStubSource, kStubMessage, 525);
  c->r[3] = 0;
}

// Frees the script unless it is held.
GUEST_FN(8002049C, 120, flow::flow_script_release) {
  uint32_t rec = R32(kFlowScript);
  if (rec != 0 && R32(rec + flow_script::state) == flow_script::kHeld) {
    call_variadic(c, kDebugPrintAlt, kMsgHeld);
    return;
  }
  if (rec != 0) free_script(c, rec);
  W32(kFlowScript, 0);
}

// r3 = level index 0..9 (others: nothing): fills the flow set-up record from that level's row.
// The case is picked through the game's case table; a case word outside this routine is run
// through dispatch.
GUEST_FN(80020514, 1712, flow::flow_setup_table_fill) {
  uint32_t level = c->r[3];
  if (level > 9) return;
  uint32_t target = R32(kLevelCases + 4 * level);
  if (target - kFillEntry >= kFillSize) {
    dispatch(c, target);
    return;
  }
  const LevelRow& row = kLevels[level];
  uint32_t r = flow_setup_record::addr;
  W8(r + flow_setup_record::level_offset, uint8_t(row.offset));
  W32(r + flow_setup_record::hit_guard, R32(row.f10));
  W32(r + flow_setup_record::reset_guard, R32(row.f14));
  W32(r + flow_setup_record::value_08, R32(row.f08));
  W32(r + flow_setup_record::value_0c, R32(row.f0c));
  W32(r + flow_setup_record::value_18, R32(row.f18));
  float product = RF32(kDerivedFactor) * RF32(r + flow_setup_record::value_18);
  WF32(r + flow_setup_record::derived, RF32(kDerivedNumerator) / product);
  W32(r + flow_setup_record::value_1c, R32(row.f1c));
  W8(r + flow_setup_record::group, row.group);
}
