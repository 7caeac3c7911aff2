// Scene 2's game-loop task: on a job thread of its own it loads a selection's flow script and
// play session, waits for the starter's go, then plays a whole round frame by frame with the
// script's input, drawing the selection's caption, a label and (for one selection) a message
// sequence of framed text panels, and tears everything down again. Also scene 2's exit hook.
//
// Records (see game_loop_task.h): game_loop_state and the other hand-over words, the selection
// records inside game_record, the caption tables, player_aim_records and the message_sequence
// block with its 184-byte step records.
#include "game/flow/game_loop_task.h"

#include "runtime/guest.h"

namespace {
// Neighbours.
constexpr uint32_t kFlowScriptLoad = 0x8001FCDC, kFlowScriptStep = 0x80020040;
constexpr uint32_t kFlowScriptRelease = 0x8002049C, kFlowSetupTableFill = 0x80020514;
constexpr uint32_t kMessageSequenceCreate = 0x80010F80, kMessageSequenceHoldTime = 0x80011724;
constexpr uint32_t kMessageSequenceRelease = 0x80011BF0, kMessageSequenceDraw = 0x800119B4;
constexpr uint32_t kMessagePanelDraw = 0x800117F8;
constexpr uint32_t kSessionStart = 0x800AAE7C, kSessionUpdate = 0x800AD644;
constexpr uint32_t kSessionReset = 0x800ABC5C, kSessionReturnZero = 0x800AEA04;
constexpr uint32_t kPlayersResetForGame = 0x8008C00C, kPlayersDeactivate = 0x8008C180;
constexpr uint32_t kPlayersHudRefresh = 0x8008C1B8, kPlayerSoundsStop = 0x8008A524;
constexpr uint32_t kPlayerActionsUpdate = 0x8008A584;
constexpr uint32_t kSharedResourcesLoad = 0x80013858, kSharedResourcesUpdate = 0x80013990;
constexpr uint32_t kSharedResourcesRelease = 0x80013A68, kNamedResourceLoadWait = 0x8000D960;
constexpr uint32_t kClockNow = 0x800A8CEC, kClockRecordOp = 0x800A8F40;
constexpr uint32_t kFrameTimerStep = 0x800A8DB4, kWaitIdleFrames = 0x800A5240;
constexpr uint32_t kMemcpyFlush = 0x8004A574;
constexpr uint32_t kInstanceTableRelease = 0x800218D0, kInstanceTableTransform = 0x80021970;
constexpr uint32_t kDebugPrint = 0x8007FF2C, kDebugPrintAlt = 0x8007FF7C;
constexpr uint32_t kNodeTransformApply = 0x80080704;
constexpr uint32_t kPopupStep = 0x800A59D8, kPopupDraw = 0x800A5CFC, kScreenPrintf = 0x800A8934;
constexpr uint32_t kStatusDisplayDraw = 0x8008CE9C, kStatusDisplaySetMode = 0x8008DBB0;
constexpr uint32_t kParticlesDrawFirst = 0x80082238, kParticlesDrawSecond = 0x80082270;
constexpr uint32_t kSoundSetMasterVolume = 0x800A6FFC;
constexpr uint32_t kDraw2dFlush = 0x80017D40, kOverlay2dDrawB = 0x80032900;
constexpr uint32_t kQuad2dAddB = 0x80018D88, kScreenQuadAdd = 0x80032EB8;
constexpr uint32_t kTexturePanelDestroy = 0x800360A0;
constexpr uint32_t kFormatIntoBuffer = 0x800E2384, kStrlen = 0x800DC0AC;
constexpr uint32_t kCvtFp2Unsigned = 0x800DC218;

// Image constants.
constexpr uint32_t kZero = 0x8038972C;         // initial T, fourth text float, "no time" dt
constexpr uint32_t kClockOffset = 0x80389738;  // f64
constexpr uint32_t kMaxDt = 0x80389740, kCaptionEnd = 0x80389744, kCaptionFadeStart = 0x8038974C;
constexpr uint32_t kCaptionFadeScale = 0x80389748, kTextX = 0x80389750;
constexpr uint32_t kCaption1Y = 0x80389754, kCaption1Scale = 0x80389758;
constexpr uint32_t kCaption2Y = 0x8038975C, kCaption2Scale = 0x80389760;
constexpr uint32_t kLabelYMessage = 0x80389764, kLabelScale = 0x80389768;
constexpr uint32_t kMsgOrigin = 0x803898D8, kMsgZoomEnd = 0x803898F8, kMsgZoom = 0x803898FC;
constexpr uint32_t kMsgFadeOut = 0x80389900, kMsgAlphaScale = 0x80389904;
constexpr uint32_t kMsgFadeInRef = 0x80389908, kMsgFadeInEnd = 0x8038990C;
constexpr uint32_t kMsgDimNum = 0x803898E0, kMsgDimDiv = 0x803898E4, kMsgExtent = 0x803898E8;

// Game strings.
constexpr uint32_t kStateMessage = 0x80186898, kSelectionMessage = 0x801868B5;
constexpr uint32_t kFlowScriptFormat = 0x801868EF, kSharedTimeoutMessage = 0x801868FF;
constexpr uint32_t kLabel = 0x80186940, kLabelMessage = 0x80186934;

constexpr uint32_t kSharedAttempts = 600;

float C(uint32_t a) { return RF32(a); }

void print_text(Ctx* c, uint32_t colour, uint32_t text, float x, float y, float scale, float f4) {
  call_variadic(c, kScreenPrintf, 4u, colour, 21u, text, x, y, scale, f4);
}

// Frame-local stack layout of the task.
constexpr uint32_t kLocName = 0;      // 16-byte flow-script name
constexpr uint32_t kLocS40 = 16;      // stopwatch of the session calls
constexpr uint32_t kLocS52 = 32;      // frame stopwatch
constexpr uint32_t kLocDt = 48;       // f32 frame time (its address goes to the hold-time call)
constexpr uint32_t kLocAim = 52;      // two floats: a player's aim position
constexpr uint32_t kLocAimCopy = 64;  // 64-byte copy of player_aim_records
constexpr uint32_t kLocSize = 128;
}  // namespace

// Exit hook of scene 2: the starter routine's own exit, then what scene2_enter set up.
GUEST_FN(8000F87C, 120, flow::scene2_exit) {
  uint32_t i = R8(kStarterRoutineIndex);
  uint32_t exit_fn = R32(kStarterRoutines + 12 * i + 8);
  if (exit_fn) call(c, exit_fn);
  call(c, kTexturePanelDestroy);
  call(c, kSoundSetMasterVolume, ((uint32_t(R8(kSettingsVolume)) * 255) >> 5) & 0xFF);
  call(c, kFlowScriptRelease);
}

// Job function, r3 = the two selector words. Leaves game_loop_state 0 on every way out.
GUEST_FN(8000F8F4, 1816, flow::game_loop_task) {
  GuestFrame fr(c, kLocSize);
  const uint32_t name = fr.at(kLocName), s40 = fr.at(kLocS40), s52 = fr.at(kLocS52);
  const uint32_t dt_addr = fr.at(kLocDt), aim = fr.at(kLocAim), copy = fr.at(kLocAimCopy);
  const uint32_t params = c->r[3];
  const int32_t first = RS32(params);
  const uint32_t second = R32(params + 4);
  const uint32_t captions = R8(kSettingsAltTexts) == 0 ? kCaptionTable : kCaptionTableAlt;
  const uint32_t selection =
      kSelectionRecords + uint32_t(first) * kSelectionStride1 + second * kSelectionStride2;

  [&] {
    uint32_t state = R32(kGameLoopState);
    if (state != 0 && state != 1) {
      call_variadic(c, kDebugPrintAlt, kStateMessage);
      return;
    }
    // The name is reached through two pointers; a null one counts as an empty name.
    bool named = false;
    if (first != 0 && first < 4 && second <= 2) {
      uint32_t ref = R32(selection + kSelectionNameRef);
      uint32_t str = ref ? R32(ref) : 0;
      named = str && call<uint32_t>(c, kStrlen, str) != 0;
    }
    if (!named) {
      call_variadic(c, kDebugPrint, kSelectionMessage, uint32_t(first), second);
      return;
    }
    W32(kGameLoopState, 2);
    call_variadic(c, kFormatIntoBuffer, name, kFlowScriptFormat, uint32_t(first), second);
    if (int8_t(call<uint32_t>(c, kFlowScriptLoad, name)) != 1) return;

    const uint8_t m =
        uint8_t(call<uint32_t>(c, kMessageSequenceCreate, uint32_t(first) & 0xFF, second & 0xFF));
    call(c, kFlowSetupTableFill, R32(kSettingsFlowArg));
    call(c, kPlayersResetForGame, uint32_t(int32_t(int8_t(m))));
    call(c, kClockNow, s40);
    call(c, kClockRecordOp, s40, s40, RF64(kClockOffset));
    call(c, kSessionStart, uint32_t(first), second, 1u, s40);
    call(c, kNamedResourceLoadWait, 1u, s40, 0u);

    if (R8(kSharedResourcesEnabled)) {
      call(c, kSharedResourcesRelease);
      int8_t res;
      uint32_t attempts = 0;
      do {
        res = int8_t(call<uint32_t>(c, kSharedResourcesLoad, selection + kSelectionSharedArg));
        call(c, kWaitIdleFrames, 1u);
        ++attempts;
        irq_check(c);
      } while (res == -1 && attempts < kSharedAttempts);
      if (res == 1) {
        call(c, kWaitIdleFrames, 1u);
        call(c, kSharedResourcesUpdate, 1u);
      } else if (attempts == kSharedAttempts) {
        call_variadic(c, kDebugPrintAlt, kSharedTimeoutMessage);
      }
    }

    W32(kGameLoopState, 3);
    while (R32(kGameLoopState) != 4 && R32(kCurrentScene) == 2) {
      call(c, kWaitIdleFrames, 1u);
      irq_check(c);
    }
    W32(kGameLoopState, 5);
    call(c, kClockNow, s52);
    float t = C(kZero);
    uint32_t e = 0;
    const bool no_caption = first == 1 && second == 2;

    while ((e & 0xFF) == 0 && R32(kCurrentScene) == 2 && R8(kGameLoopStopRequest) != 1) {
      W8(kLoopFrameFlag, 1);
      float dt = call<float>(c, kFrameTimerStep, s52);
      t = t + dt;
      if (dt > C(kMaxDt)) dt = C(kMaxDt);
      WF32(dt_addr, dt);
      if (m) {
        call(c, kMessageSequenceHoldTime, dt_addr);
        dt = RF32(dt_addr);
      }
      uint32_t r = call<uint32_t>(c, kSessionUpdate, dt);
      if (m == 0 || dt != C(kZero)) call(c, kPopupStep, dt);
      if (R8(kSharedResourcesEnabled) && R32(kSharedResourcesBusy) == 0)
        call(c, kSharedResourcesUpdate, 0u);
      call(c, kMemcpyFlush, copy, kPlayerAimRecords, 64u);
      e |= call<uint32_t>(c, kFlowScriptStep);
      for (uint32_t i = 0; i < 2; ++i) {
        uint32_t a = kPlayerAimRecords + 32 * i;
        if (R32(a + 16) == 1) call(c, kPlayersHudRefresh, i);
        uint32_t trigger = R32(a + 12);
        if (trigger == 0) {
          call(c, kPlayerSoundsStop, i);
        } else {
          WF32(aim, float(RS32(a + 0)));
          WF32(aim + 4, float(RS32(a + 4)));
          call(c, kPlayerActionsUpdate, i, trigger & 0xFF, aim);
        }
      }
      if (r) e = 1;
      if (R8(kSharedResourcesEnabled) && R32(kSharedNode) != 0)
        call(c, kNodeTransformApply, R32(kSharedNode));
      for (uint32_t pair = 0; pair < 2; ++pair) {
        for (uint32_t k = 0; k < 2; ++k) {
          uint32_t table = R32(kInstanceTables + 8 * pair + 4 * k);
          call(c, kInstanceTableRelease, table);
          call(c, kInstanceTableTransform, table);
        }
        call(c, pair == 0 ? kParticlesDrawFirst : kParticlesDrawSecond);
      }
      call(c, kSessionReturnZero);
      call(c, kPopupDraw);

      const float width = RF32(kScreenWidthF), height = RF32(kScreenHeightF);
      if (t < C(kCaptionEnd) && !no_caption) {
        uint32_t x = 255;
        if (!(t < C(kCaptionFadeStart))) {
          float left = C(kCaptionEnd) - t;
          float p = left * C(kCaptionFadeScale);
          x = call<uint32_t>(c, kCvtFp2Unsigned, double(p));
        }
        uint32_t colour = x * 0x01010000u;
        uint32_t line1 = captions + (uint32_t(first) * 3 + second) * 64;
        print_text(c, colour, line1, C(kTextX) * width, C(kCaption1Y) * height, C(kCaption1Scale),
                   C(kZero));
        print_text(c, colour, line1 + 32, C(kTextX) * width, C(kCaption2Y) * height,
                   C(kCaption2Scale), C(kZero));
      }
      if (m) {
        call(c, kMessageSequenceDraw);
        print_text(c, 0xFFFFFF00u, kLabelMessage, C(kTextX) * width, C(kLabelYMessage) * height,
                   C(kLabelScale), C(kZero));
      } else {
        print_text(c, 0xFFFFFFFFu, kLabel, C(kTextX) * width, C(kTextX) * height, C(kLabelScale),
                   C(kZero));
      }
      call(c, kStatusDisplayDraw);
      call(c, kStatusDisplaySetMode, 0u, 0u, 0u, 0u, 0u);
      call(c, kStatusDisplaySetMode, 1u, 0u, 0u, 0u, 0u);
      call(c, kMemcpyFlush, kPlayerAimRecords, copy, 64u);
      call(c, kWaitIdleFrames, 1u);
      irq_check(c);
    }

    call(c, kClockNow, s40);
    call(c, kClockRecordOp, s40, s40, RF64(kClockOffset));
    call(c, kFlowScriptRelease);
    call(c, kPlayersDeactivate);
    W32(kGameLoopState, 6);
    call(c, kSessionReset, 1u, s40);
    if (m) call(c, kMessageSequenceRelease);
  }();
  W32(kGameLoopState, 0);
}

// r3 = kind (s8), r4 = alpha (low byte), f1-f4 = left, top, right, bottom: the panel quad with
// the message texture and four dimming bands around it.
GUEST_FN(800117F8, 444, flow::message_panel_draw) {
  const int8_t kind = int8_t(c->r[3]);
  const uint32_t alpha = c->r[4] & 0xFF;
  const float left = float(c->f[1][0]), top = float(c->f[2][0]);
  const float right = float(c->f[3][0]), bottom = float(c->f[4][0]);
  const uint32_t block = R32(kMessageSequence);
  if (!block) return;
  const uint32_t tex = R32(block + kMsgTexture);
  if (!tex) return;
  const uint32_t colour = alpha * (kind == 0 ? 0x01000100u : 0x01010000u);
  float scaled = float(int32_t(alpha)) * C(kMsgDimNum);
  float dim_alpha = scaled / C(kMsgDimDiv);
  uint32_t a = call<uint32_t>(c, kCvtFp2Unsigned, double(dim_alpha));
  const uint32_t dim = (a & 0xFF) << 24;
  const float o = C(kMsgOrigin), ext = C(kMsgExtent);
  {
    // quad2d_add_b takes its rotation angle from the caller's parameter word at r1 + 8: the
    // panel is drawn unrotated (the origin value), never with whatever that word held.
    GuestFrame fr(c, 8);
    WF32(fr.at(0), o);
    call(c, kQuad2dAddB, tex, colour, 0u, left, top, right - left, bottom - top, o, o, ext, ext);
  }
  const float w = RF32(kScreenWidthF), h = RF32(kScreenHeightF);
  call(c, kScreenQuadAdd, dim, dim, o, o, left, h);
  call(c, kScreenQuadAdd, dim, dim, right, o, w - right, h);
  call(c, kScreenQuadAdd, dim, dim, left, o, right - left, top);
  call(c, kScreenQuadAdd, dim, dim, left, bottom, right - left, h - bottom);
}

// Draws the current step of the message sequence above everything queued so far.
GUEST_FN(800119B4, 572, flow::message_sequence_draw) {
  const uint32_t block = R32(kMessageSequence);
  if (!block) return;
  const uint32_t step = R8(block + kMsgStep);
  if (step >= R8(block + kMsgStepCount)) return;
  const float cd = RF32(block + kMsgCountdown);
  if (cd == C(kMsgOrigin)) return;
  const uint32_t s = R32(block + kMsgSteps) + step * kMsgStepSize;

  call(c, kDraw2dFlush, 0u);
  call(c, kOverlay2dDrawB);

  float left = RF32(s + kStepLeft), top = RF32(s + kStepTop);
  float right = RF32(s + kStepRight), bottom = RF32(s + kStepBottom);
  int32_t panel_alpha = 255, text_alpha;
  if (cd > C(kMsgZoomEnd)) {
    text_alpha = 0;
    float f = C(kMsgZoom) * (cd - C(kMsgZoomEnd));
    float w = right - left, h = bottom - top;
    float dx = f * (C(kMsgZoom) * w);
    float dy = f * (C(kMsgZoom) * h);
    left = left - dx;
    top = top - dy;
    right = right + dx;
    bottom = bottom + dy;
  } else if (cd < C(kMsgFadeOut)) {
    float a = cd * C(kMsgAlphaScale);
    panel_alpha = text_alpha = fctiw(c, a, false);
  } else if (cd > C(kMsgFadeInEnd)) {
    float a = (C(kMsgFadeInRef) - cd) * C(kMsgAlphaScale);
    text_alpha = fctiw(c, a, false);
  } else {
    text_alpha = 255;
  }
  const int8_t kind = int8_t(R8(s + kStepKind));
  call(c, kMessagePanelDraw, uint32_t(int32_t(kind)), uint32_t(panel_alpha), left, top, right,
       bottom);
  const uint32_t colour = (uint32_t(text_alpha) & 0xFF) * (kind == 0 ? 0x01000100u : 0x01010000u);
  if (colour == 0) return;
  for (uint32_t i = 0; i < 4; ++i) {
    print_text(c, colour, s + kStepLineText + 32 * i, RF32(s + kStepLineX + 8 * i),
               RF32(s + kStepLineY + 8 * i), C(kMsgExtent), C(kMsgOrigin));
  }
}
