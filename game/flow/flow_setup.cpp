// The timed flow script (load, per-frame step, release), two small stubs and the flow set-up
// record's fill from the level rows.
#include "game/flow/flow_setup.h"

#include <cstring>
#include <string>

#include "game/flow/view_setup.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/aim_input.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

using namespace flow;

namespace {
namespace aim_rec = video::aim_record;
constexpr int32_t kHeapCategory = 4;
// session_state +8: the session clock (f32) the script fires against.
constexpr uint32_t kSessionClock = 8;

// The token readers' text buffer: 256 bytes, so a string conversion keeps 255 characters.
constexpr uint32_t kTextSize = 256, kTextMax = kTextSize - 1;
// What follows a keyword cut to kTextMax characters: the rest of its token, skipped.
constexpr char kRestOfToken[] = "%*[^ \t\n\v\f\r]";

// The scan format `fmt` with every string conversion that has no width (%s, %[...]) given the
// width kTextMax, so that none writes past the text buffer; empty when there is none.
std::string bounded_format(uint32_t fmt) {
  const std::string f = crt_read_str(fmt, 256);
  std::string out;
  bool changed = false;
  for (size_t i = 0; i < f.size(); ++i) {
    out += f[i];
    if (f[i] != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') {
      out += f[++i];
      continue;
    }
    const bool assigned = i + 1 < f.size() && f[i + 1] != '*';
    const bool sized = i + 1 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '9';
    size_t j = i + 1;
    while (j < f.size() && std::strchr("*0123456789hlLqjzt", f[j])) ++j;
    if (assigned && !sized && j < f.size() && (f[j] == 's' || f[j] == '[')) {
      out += std::to_string(kTextMax);
      changed = true;
    }
  }
  return changed ? out : std::string();
}

// A string made here, in a frame of its own for the length of a scope.
class FrameText {
 public:
  FrameText(Ctx* c, const std::string& s)
      : frame_(c, (uint32_t(s.size()) + 1 + 15) & ~15u), addr_(frame_.at(0)) {
    mem_write_block(addr_, s.data(), uint32_t(s.size()));
    W8(addr_ + uint32_t(s.size()), 0);
  }
  uint32_t addr() const { return addr_; }

 private:
  GuestFrame frame_;
  uint32_t addr_;  // the frame's first byte (later frames move r1 on)
};

void free_script(Ctx* c, uint32_t rec) {
  uint32_t arr = R32(rec + flow_script::kEntries);
  if (arr != 0) sys::mem_free(c, arr, kHeapCategory);
  sys::mem_free(c, rec, kHeapCategory);
}

// A random screen coordinate: rand's 15 bits modulo the extent (an extent of 0 keeps them).
int32_t random_coord(Ctx* c, uint32_t extent_word) {
  int32_t v = crt::rand(c) & 0x7FFF;
  int32_t e = RS32(extent_word);
  return e == 0 ? v : v % e;
}

// One row of the level table: {offset, +0x10, +0x14, +0x08, +0x0C, +0x18, +0x1C, group}, the
// floats named after their constants.
struct LevelRow {
  int8_t offset;
  uint32_t f10, f14, f08, f0c, f18, f1c;
  uint8_t group;
};
constexpr LevelRow kLevels[10] = {
    {-4, kFlowLevel0HitGuard, kFlowLevel0ResetGuard, kFlowLevel0Value08, kFlowLevel0Value0C,
     kFlowLevel0Value18, kFlowLevel0Value1C, 1},
    {-3, kFlowLevel1HitGuard, kFlowLevel1ResetGuard, kFlowLevel1Value08, kFlowLevel1Value0C,
     kFlowLevel1Value18, kFlowLevel1Value1C, 1},
    {-3, kFlowLevel2HitGuard, kFlowLevel2ResetGuard, kFlowLevel0Value1C, kFlowLevel2Value0C,
     kFlowLevel2Value18, kFlowLevel2Value1C, 2},
    {-3, kFlowLevel3HitGuard, kFlowLevel3ResetGuard, kFlowLevel3Value08, kFlowLevel3Value0C,
     kFlowLevel3Value18, kFlowLevel3Value1C, 2},
    {-2, kFlowLevel4HitGuard, kFlowLevel4ResetGuard, kFlowLevel4Value08, kFlowLevel4Value0C,
     kFlowLevel4Value18, kFlowLevel4Value1C, 2},
    {-2, kFlowLevel5HitGuard, kFlowLevel5ResetGuard, kFlowLevel5Value08, kFlowLevel5Value0C,
     kFlowLevel5Value18, kFlowLevel0Value1C, 1},
    {-1, kFlowLevel6HitGuard, kFlowLevel6ResetGuard, kFlowLevel6HitGuard, kFlowLevel6Value0C,
     kFlowLevel6Value18, kFlowLevel6Value1C, 3},
    {-1, kFlowLevel7HitGuard, kFlowLevel7ResetGuard, kFlowLevel4HitGuard, kFlowLevel7Value0C,
     kFlowLevel7Value18, kFlowLevel7Value1C, 3},
    {0, kFlowLevel7HitGuard, kFlowLevel7ResetGuard, kFlowLevel2HitGuard, kFlowLevel8Value0C,
     kFlowLevel8Value18, kFlowLevel8Value1C, 3},
    {1, kFlowLevel5Value08, kFlowLevel9ResetGuard, kFlowLevel9Value08, kFlowLevel9Value0C,
     kFlowLevel9Value18, kFlowLevel9Value1C, 4},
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
  uint32_t rec = sys::mem_alloc(c, flow_script::kSize, kHeapCategory);
  W32(kFlowScript, rec);
  auto fail = [&](uint32_t msg) {
    sys::debug_print_alt(c, msg);
    if (rec != 0) free_script(c, rec);
    W32(kFlowScript, 0);
    if (file != 0) sys::file_close(c, file);
    c->r[3] = 0;
  };
  if (rec == 0) return fail(kFlowMsgNoMemory);
  mem_fill(rec, 0, flow_script::kSize);
  if (name != 0) file = sys::file_load(c, name, kFlowFileMode);
  if (file == 0) {
    W32(rec + flow_script::kState, flow_script::kStateRandom);
    sys::debug_print_alt(c, kFlowMsgNoFile, name);
    c->r[3] = 1;
    return;
  }
  GuestFrame fr(c, 8 + kTextSize);
  uint32_t word = fr.at(0), text = fr.at(8);
  // The image's formats read strings into the text buffer without a width: the reads go
  // through copies with the buffer's width. A keyword that did not fit has the rest of its
  // token skipped, so that its entry's values are read.
  const std::string header_text = bounded_format(kFlowFmtHeader);
  const std::string entry_text = bounded_format(kFlowFmtEntry);
  const FrameText header_copy(c, header_text), entry_copy(c, entry_text);
  const FrameText rest(c, kRestOfToken);
  const uint32_t header = header_text.empty() ? uint32_t(kFlowFmtHeader) : header_copy.addr();
  const uint32_t entry = entry_text.empty() ? uint32_t(kFlowFmtEntry) : entry_copy.addr();
  W32(word, 0);
  W8(text, 0);
  sys::file_read_token(c, file, header, text, word);
  if (R32(word) != 1) sys::debug_print_alt(c, kFlowMsgVersion);
  W32(word, 0);
  sys::file_read_token(c, file, header, text, word);
  uint32_t count = R32(word);
  // A damaged count whose array size does not fit 32 bits is refused like a failed allocation.
  uint64_t bytes = uint64_t(count) * flow_script_entry::kSize;
  uint32_t arr = bytes > 0xFFFFFFFFu ? 0 : sys::mem_alloc(c, uint32_t(bytes), kHeapCategory);
  W32(rec + flow_script::kEntries, arr);
  if (arr == 0) return fail(kFlowMsgNoEntries);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t e = arr + flow_script_entry::kSize * i;
    W8(text, 0);
    sys::file_read_token(c, file, entry, e + flow_script_entry::kTime, e + flow_script_entry::kSlot,
                         text);
    if (crt_strnlen(text, kTextSize) == kTextMax) sys::file_read_token(c, file, rest.addr());
    W32(e + flow_script_entry::kKind, 0);
    for (uint32_t k = 0; k < kFlowKeywordCount; ++k)
      if (crt::string_compare_nocase(c, text, kFlowKeywords + kFlowKeywordCell * k) == 0)
        W32(e + flow_script_entry::kKind, k);
    sys::file_read_token(c, file, kFlowFmtValues, e + flow_script_entry::kX,
                         e + flow_script_entry::kY);
    irq_check(c);
  }
  sys::file_close(c, file);
  W32(rec + flow_script::kNext, 0);
  W32(rec + flow_script::kCount, count);
  W32(rec + flow_script::kState, flow_script::kStateEntries);
  for (uint32_t s = 0; s < 2; ++s) {
    W32(rec + flow_script::kSlots + 8 * s, 0xFFFFFFFF);
    W32(rec + flow_script::kSlots + 8 * s + 4, 0xFFFFFFFF);
    W8(rec + flow_script::kActive + s, 0);
  }
  c->r[3] = 1;
}

// One step against the session clock: fires the due entries (or the random timers) into the
// aim records. r3 = 1 when the script is over.
GUEST_FN(80020040, 1040, flow::flow_script_step) {
  uint32_t rec = R32(kFlowScript);
  if (rec == 0 || R32(rec + flow_script::kState) == flow_script::kStateHeld) {
    c->r[3] = 0;
    return;
  }
  bool started[2] = {false, false};
  for (uint32_t k = 0; k < 2; ++k) {
    W32(video::aim(k) + aim_rec::kRequest, 0);
    W32(video::aim(k) + aim_rec::kRequestB, 0);
    W8(video::aim(k) + aim_rec::kTriggerWasDown, 0);
  }
  float clock = RF32(R32(play::kSessionState) + kSessionClock);

  if (R32(rec + flow_script::kState) == flow_script::kStateRandom) {
    if (clock - RF32(rec + flow_script::kTimerA) >= RF32(kFlowRandomMoveTime)) {
      WF32(rec + flow_script::kTimerA, clock);
      W32(video::aim(0) + aim_rec::kX, uint32_t(random_coord(c, kViewWidthPx)));
      W32(video::aim(1) + aim_rec::kX, uint32_t(random_coord(c, kViewWidthPx)));
      W32(video::aim(0) + aim_rec::kY, uint32_t(random_coord(c, kViewHeightPx)));
      W32(video::aim(1) + aim_rec::kY, uint32_t(random_coord(c, kViewHeightPx)));
      W32(video::aim(0) + aim_rec::kTrigger, 1);
      W32(video::aim(1) + aim_rec::kTrigger, 1);
    } else {
      W8(video::aim(0) + aim_rec::kTriggerWasDown, 0);
      W8(video::aim(1) + aim_rec::kTriggerWasDown, 0);
    }
    bool fire = clock - RF32(rec + flow_script::kTimerB) >= RF32(kFlowRandomTriggerTime);
    if (fire) WF32(rec + flow_script::kTimerB, clock);
    W32(video::aim(0) + aim_rec::kRequest, fire ? 1 : 0);
    W32(video::aim(1) + aim_rec::kRequest, fire ? 1 : 0);
    c->r[3] = clock >= RF32(kFlowRandomEndTime) ? 1 : 0;
    return;
  }

  uint32_t idx = R32(rec + flow_script::kNext);
  uint32_t count = R32(rec + flow_script::kCount);
  uint32_t arr = R32(rec + flow_script::kEntries);
  for (; idx < count; ++idx) {
    uint32_t e = arr + flow_script_entry::kSize * idx;
    if (!(RF32(e + flow_script_entry::kTime) <= clock)) break;  // not due, or a NaN
    uint32_t s = R32(e + flow_script_entry::kSlot);
    irq_check(c);
    if (s > 1) continue;  // two slots only: an entry for another one does nothing
    uint32_t slot = rec + flow_script::kSlots + 8 * s, active = rec + flow_script::kActive + s;
    switch (RS32(e + flow_script_entry::kKind)) {
      case 1:
        W8(active, 1);
        started[s] = true;
        W32(slot, R32(e + flow_script_entry::kX));
        W32(slot + 4, R32(e + flow_script_entry::kY));
        break;
      case 2:
        if (R8(active) == 0) started[s] = true;
        W8(active, 1);
        W32(slot, R32(e + flow_script_entry::kX));
        W32(slot + 4, R32(e + flow_script_entry::kY));
        break;
      case 3:
        W8(active, 0);
        break;
      case 4:
        W32(video::aim(s) + aim_rec::kRequest, 1);
        break;
      default:
        break;
    }
  }
  if (idx >= count) {
    W32(rec + flow_script::kNext, count);
    c->r[3] = 1;
    return;
  }
  W32(rec + flow_script::kNext, idx);
  for (uint32_t k = 0; k < 2; ++k) {
    uint32_t state = started[k] ? 1 : R8(rec + flow_script::kActive + k) == 1 ? 2 : 0;
    W32(video::aim(k) + aim_rec::kTrigger, state);
    W32(video::aim(k) + aim_rec::kX, R32(rec + flow_script::kSlots + 8 * k));
    W32(video::aim(k) + aim_rec::kY, R32(rec + flow_script::kSlots + 8 * k + 4));
  }
  c->r[3] = 0;
}

GUEST_FN(80020450, 8, flow::return_one_a) { c->r[3] = 1; }

GUEST_FN(80020458, 68, flow::stub_assert_return_zero) {
  video::assert_fail(c, 0u, kFlowStubSource, kFlowStubMessage, 525);
  c->r[3] = 0;
}

// Frees the script unless it is held.
GUEST_FN(8002049C, 120, flow::flow_script_release) {
  uint32_t rec = R32(kFlowScript);
  if (rec != 0 && R32(rec + flow_script::kState) == flow_script::kStateHeld) {
    sys::debug_print_alt(c, kFlowMsgHeld);
    return;
  }
  if (rec != 0) free_script(c, rec);
  W32(kFlowScript, 0);
}

// r3 = level index 0..9 (others: nothing): fills the flow set-up record from that level's row.
GUEST_FN(80020514, 1712, flow::flow_setup_table_fill) {
  uint32_t level = c->r[3];
  if (level > 9) return;
  // The game's case table picks the level's block of this routine (every block writes its
  // level's row; the blocks' addresses are the game's data); a word outside the routine is run
  // as the guest's jump would.
  const uint32_t word = R32(kFlowLevelCases + 4 * level);
  if (word - uint32_t(flow_setup_table_fill) >= kFlowSetupTableFillSize) {
    tail_call(c, word);
    return;
  }
  const LevelRow& row = kLevels[level];
  const uint32_t r = kFlowSetupRecord;
  W8(r + flow_setup_record::kLevelOffset, uint8_t(row.offset));
  W32(r + flow_setup_record::kHitGuard, R32(row.f10));
  W32(r + flow_setup_record::kResetGuard, R32(row.f14));
  W32(r + flow_setup_record::kRowConstantA, R32(row.f08));
  W32(r + flow_setup_record::kRowConstantB, R32(row.f0c));
  W32(r + flow_setup_record::kDerivedFactor, R32(row.f18));
  float product = RF32(kFlowDerivedFactor) * RF32(r + flow_setup_record::kDerivedFactor);
  WF32(r + flow_setup_record::kDerived, RF32(kFlowDerivedNumerator) / product);
  W32(r + flow_setup_record::kChanceRampTime, R32(row.f1c));
  W8(r + flow_setup_record::kGroup, row.group);
}
