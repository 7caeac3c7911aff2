// The main module's pointer-table accessor and two run-mode steps: the idle test (run mode 5)
// and the session test (run mode 8), which plays one session's play scene by itself.
#include "game/flow/game_mode.h"
#include "game/flow/scene_table.h"
#include "runtime/guest.h"

namespace {
constexpr uint32_t kPointerTable = 0x80388C18;  // {+0 entry array, +4 s32 count} or 0

constexpr uint32_t kIdleTotal = 0x80388C48;   // f32 accumulated frame time
constexpr uint32_t kIdleMark = 0x80388C4C;    // f32 total at the last printed line
constexpr uint32_t kIdlePeriod = 0x8038A830;  // f32 print period
constexpr uint32_t kIdleEnd = 0x8038A834;     // f32 end time
constexpr uint32_t kIdleFormat = 0x80197868;

constexpr uint32_t kSessionFirst = 0x80388210;   // s32, first number of the boot line
constexpr uint32_t kSessionSecond = 0x80388C20;  // s32, second number
constexpr uint32_t kSessionReady = 0x80388C50;   // u8: 0 = set-up on the next call
constexpr uint32_t kResourceSets = 0x801EC8A0;   // 540-byte entries after a 128-byte header
constexpr uint32_t kAimRecords = 0x801EE8A0;
constexpr uint32_t kSecondController = 0x80221848;
constexpr uint32_t kFrontEndLine = 0x80197910;
constexpr uint32_t kEndMsgMiss = 0x801978A7;   // bits 0x2 or 0x4
constexpr uint32_t kEndMsgQuit = 0x801978C7;   // bit 0x8
constexpr uint32_t kEndMsgClear = 0x801978D4;  // bit 0x1

constexpr uint32_t kPlaySceneDraw = 0x8002DCFC;
constexpr uint32_t kPlaySceneEnter = 0x8002BDF8;
constexpr uint32_t kPlayScenePreload = 0x8002BD78;
constexpr uint32_t kPlaySceneUpdate = 0x8002C47C;
constexpr uint32_t kGameSharedResourcesLoad = 0x80013858;
constexpr uint32_t kDraw2dFlush = 0x80017D40;
constexpr uint32_t kPlayerChangeTexts = 0x80023514;
constexpr uint32_t kOverlay2dDrawB = 0x80032900;
constexpr uint32_t kScreenQuadsReset = 0x800328D4;
constexpr uint32_t kTimedOverlayUpdate = 0x80033BE8;
constexpr uint32_t kControllerIsActive = 0x80034498;
constexpr uint32_t kFrameBegin = 0x80043560;
constexpr uint32_t kFrameEnd = 0x800436C4;
constexpr uint32_t kInputUpdate = 0x80044DA0;
constexpr uint32_t kBootFilePushLine = 0x80046E70;
constexpr uint32_t kPlayerCursorDraw = 0x80056F1C;
constexpr uint32_t kDebugPrint = 0x8007FF2C;
constexpr uint32_t kPlayerStart = 0x80086A30;
constexpr uint32_t kSoundFileUnload = 0x800A7100;
constexpr uint32_t kSessionMovieStart = 0x800AAD84;
constexpr uint32_t kSessionStart = 0x800AAE7C;
constexpr uint32_t kGXSetCullMode = 0x800D8078;
constexpr uint32_t kFormatIntoBuffer = 0x800E2384;
}  // namespace

// r3 = entry number: entry n of the pointer table, 0 without a table or out of range.
GUEST_FN(8005C3B8, 56, flow::table_entry_get) {
  int32_t n = int32_t(c->r[3]);
  uint32_t t = R32(kPointerTable);
  if (t == 0 || n < 0 || n >= RS32(t + 4)) {
    c->r[3] = 0;
    return;
  }
  c->r[3] = R32(R32(t) + 4 * uint32_t(n));
}

// f1 = frame time: accumulates it; r3 = 0 once the total is past the end time.
GUEST_FN(8005C3F0, 120, flow::idle_test_mode_step) {
  float total = RF32(kIdleTotal) + float(c->f[1][0]);
  WF32(kIdleTotal, total);
  if (total - RF32(kIdleMark) > RF32(kIdlePeriod)) {
    call_variadic(c, kDebugPrint, kIdleFormat, double(total));
    WF32(kIdleMark, total);
  }
  c->r[3] = total > RF32(kIdleEnd) ? 0 : 1;
}

// f1 = frame time: the first call sets the session up; every later call updates and draws the
// play scene, and ends the mode (r3 = 0, front end pushed as the next line) once the play
// scene reports an end in its low four bits.
GUEST_FN(8005C468, 812, flow::session_test_mode_step) {
  float dt = float(c->f[1][0]);
  uint32_t g = game_record::addr;
  if (R8(kSessionReady) == 0) {
    int32_t a = RS32(kSessionFirst);
    int32_t b = RS32(kSessionSecond);
    call(c, kPlayScenePreload);
    W32(g + game_record::selector_a, uint32_t(a));
    W32(g + game_record::selector_b, uint32_t(b));
    call(c, kSessionMovieStart, g);
    call(c, kSessionStart, a, b, 0, 0);
    call(c, kPlaySceneEnter);
    call(c, kGXSetCullMode, 0);
    call(c, kPlayerStart, 0);
    W8(kGameStarted, 1);
    W8(kSecondPlayerSeen, 0);
    uint32_t first = uint32_t(RS32(kSessionFirst));
    uint32_t second = uint32_t(RS32(kSessionSecond));
    uint32_t set = kResourceSets + 128 + 1620 * first + 540 * second;
    call(c, kGameSharedResourcesLoad, set, kResourceSets, 1620 * first, kGameStarted, 0);
    W8(kSessionReady, 1);
    c->r[3] = 1;
    return;
  }

  WF64(g + game_record::time, RF64(g + game_record::time) + double(dt));
  WF32(g + game_record::scene_time, RF32(g + game_record::scene_time) + dt);
  call(c, kScreenQuadsReset, dt);
  call(c, kInputUpdate);
  if (R8(kSecondPlayerSeen) == 0 && R32(kSecondController) != 0) W8(kSecondPlayerSeen, 1);
  call(c, kTimedOverlayUpdate, 0);
  uint32_t v = call<uint32_t>(c, kPlaySceneUpdate, dt);
  bool ends = (v & 0xF) != 0;
  if (v & 0x6)
    call_variadic(c, kDebugPrint, kEndMsgMiss);
  else if (v & 0x8)
    call_variadic(c, kDebugPrint, kEndMsgQuit);
  else if (v & 0x1)
    call_variadic(c, kDebugPrint, kEndMsgClear);

  call(c, kFrameBegin);
  call(c, kPlaySceneDraw);
  call(c, kPlayerChangeTexts);
  for (uint32_t i = 0; i < 2; ++i) {
    if (call<uint32_t>(c, kControllerIsActive, i) == 0) continue;
    uint32_t aim = kAimRecords + 32 * i;
    float x = float(double(RS32(aim)));
    float y = float(double(RS32(aim + 4)));
    call(c, kPlayerCursorDraw, i, x, y);
  }
  call(c, kDraw2dFlush, 1);
  call(c, kOverlay2dDrawB);
  call(c, kFrameEnd);

  if (!ends) {
    c->r[3] = 1;
    return;
  }
  call(c, kSoundFileUnload, 1);
  GuestFrame fr(c, 128);
  uint32_t line = fr.at(0);
  call_variadic(c, kFormatIntoBuffer, line, kFrontEndLine);
  call(c, kBootFilePushLine, line);
  W8(kSessionReady, 0);
  c->r[3] = 0;
}
