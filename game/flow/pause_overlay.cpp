// The pause overlay: sound and rumble paused, then a loop of frames of its own in which both
// players point at two buttons (a short rumble when a pointer enters one) and choose one by
// pressing; the overlay closes in the frame after a choice, when pause_overlay_stop_rumble
// finds the chosen state and clears the running word.
//
// Records (see pause_overlay.h): the pause record, the controller and aim records.
#include "game/flow/pause_overlay.h"

#include "game/system/ticks.h"
#include "runtime/guest.h"

namespace {
constexpr uint32_t kSoundPauseAll = 0x800A7080, kSoundResumeAll = 0x800A70A0;
constexpr uint32_t kRemoteRumbleStop = 0x8004555C, kRemoteRumbleUpdate = 0x800454C8;
constexpr uint32_t kRemoteRumbleSet = 0x8004547C, kRemoteRumbleStopB = 0x800455A0;
constexpr uint32_t kPauseOverlayLoop = 0x80051918, kPauseOverlayDraw = 0x800512DC;
constexpr uint32_t kPauseOverlayStopRumble = 0x8005175C;
constexpr uint32_t kOSGetTime = 0x800C04A0, kInputUpdate = 0x80044DA0, kHomeMenuRun = 0x800477D8;
constexpr uint32_t kTimedOverlayUpdate = 0x80033BE8;
constexpr uint32_t kFrameBegin = 0x80043560, kFrameEnd = 0x800436C4;
constexpr uint32_t kControllerIsActive = 0x80034498, kPlayerCursorDraw = 0x80056F1C;
constexpr uint32_t kPlayerAimRecords = 0x801EE8A0;

constexpr uint32_t kMsPerUnit = 0x8038A6B8, kOffScreen = 0x8038A6BC, kRumbleStrength = 0x8038A694;

bool inside(int32_t x, int32_t y, int32_t top, int32_t bottom) {
  return x >= 149 && x <= 490 && y >= top && y <= bottom;
}

// Points player `i` at a button: a rumble and state 1 unless it is already pointed at or chosen.
void enter_button(Ctx* c, uint32_t rec, uint32_t state_addr, uint32_t i) {
  int32_t s = RS32(state_addr);
  if (s == 1 || s == 2) return;
  call(c, kRemoteRumbleStopB, i);
  call(c, kRemoteRumbleSet, i, RF32(rec + kPauseTime), RF32(kRumbleStrength));
  W32(state_addr, 1);
}
}  // namespace

// r3 = pause record.
GUEST_FN(8005128C, 80, flow::pause_overlay_run) {
  uint32_t rec = c->r[3];
  if (R32(kPauseBlocked) != 0) return;
  call(c, kSoundPauseAll);
  call(c, kRemoteRumbleStop);
  call(c, kPauseOverlayLoop, rec);
  call(c, kSoundResumeAll);
}

// r3 = pause record; returns when the overlay is closed (the chosen state stays at 2).
GUEST_FN(80051918, 1092, flow::pause_overlay_loop) {
  const uint32_t rec = c->r[3];
  W32(kPauseRunning, 1);
  for (uint32_t off : {kPauseButton1, kPauseButton1 + 4, kPauseButton2, kPauseButton2 + 4})
    W32(rec + off, 0);
  W32(kRumbleRequestB, 0);
  W32(kRumbleRequestA, 0);

  for (;;) {
    call(c, kOSGetTime);
    const uint32_t now = c->r[4];
    const uint32_t elapsed_ms = ticks_to_ms(now - R32(rec + kPausePrevTick));
    W32(rec + kPausePrevTick, now);
    float step = float(elapsed_ms) / RF32(kMsPerUnit);
    WF32(rec + kPauseTime, RF32(rec + kPauseTime) + step);
    call(c, kRemoteRumbleUpdate, RF32(rec + kPauseTime));

    call(c, kPauseOverlayStopRumble, rec);
    if (R32(kPauseRunning) == 0) return;

    call(c, kInputUpdate);
    for (uint32_t i = 0; i < 2; ++i) {
      if (R32(kControllerRecords + kControllerRecordSize * i + 24) != 0) {
        call(c, kHomeMenuRun, R32(kHomeMenuArg));
        break;
      }
    }
    call(c, kTimedOverlayUpdate, 0u);
    call(c, kFrameBegin);

    if (R8(kDrawingSkipped) == 0) {
      call(c, kPauseOverlayDraw, rec, R32(rec + kPauseBackground), 640u, 480u, 0u, 0u);
      bool lit1 = RS32(rec + kPauseButton1) == 1 || RS32(rec + kPauseButton1 + 4) == 1;
      bool lit2 = RS32(rec + kPauseButton2) == 1 || RS32(rec + kPauseButton2 + 4) == 1;
      call(c, kPauseOverlayDraw, rec, R32(rec + (lit1 ? kPauseButton1Lit : kPauseButton1Tex)), 343u,
           55u, 148u, 180u);
      call(c, kPauseOverlayDraw, rec, R32(rec + (lit2 ? kPauseButton2Lit : kPauseButton2Tex)), 343u,
           55u, 148u, 270u);

      for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t s1 = rec + kPauseButton1 + 4 * i, s2 = rec + kPauseButton2 + 4 * i;
        if (call<uint32_t>(c, kControllerIsActive, i) == 0) {
          call(c, kPlayerCursorDraw, i, RF32(kOffScreen), RF32(kOffScreen));
          W32(s1, 0);
          W32(s2, 0);
          continue;
        }
        if (R32(kPlayerTable + kPlayerRecordSize * i + 24) != 1) continue;
        const uint32_t aim = kPlayerAimRecords + 32 * i;
        const int32_t x = RS32(aim), y = RS32(aim + 4);
        call(c, kPlayerCursorDraw, i, float(x), float(y));

        const uint32_t ctl = kControllerRecords + kControllerRecordSize * i;
        const uint32_t pressed = R32(ctl + 20);
        if (R32(ctl) == 1 && (pressed & 0x3) != 0) {
          if (RS32(s1) == 1)
            W32(s1, 2);
          else if (RS32(s2) == 1)
            W32(s2, 2);
          W32(ctl + 20, (pressed ^ 0x1) ^ 0x2);
        }

        if (inside(x, y, 181, 233)) {
          enter_button(c, rec, s1, i);
        } else if (inside(x, y, 271, 323)) {
          enter_button(c, rec, s2, i);
        } else {
          W32(s1, 0);
          W32(s2, 0);
        }
      }
    }
    call(c, kFrameEnd);
    irq_check(c);
  }
}
