// The normal game mode: one step per frame around the scene manager, which changes scenes,
// runs the current scene's hooks from scene_table and times each part of the frame.
#include "game/flow/game_mode.h"

#include "game/flow/scene_table.h"
#include "game/system/ticks.h"
#include "runtime/guest.h"
#include "sdk/os/os.h"

namespace {
// Neighbours.
constexpr uint32_t kMemset = 0x8000443C;
constexpr uint32_t kGameStatsCountD = 0x80012D50;
constexpr uint32_t kDraw2dFlush = 0x80017D40;
constexpr uint32_t kFlowSetupTableFill = 0x80020514;
constexpr uint32_t kOverlayListDraw = 0x80021B60;
constexpr uint32_t kOverlayListClear = 0x80021CD0;
constexpr uint32_t kPlayerChangeTexts = 0x80023514;
constexpr uint32_t kCounterStatusTexts = 0x800236D0;
constexpr uint32_t kEmptyFunctionE = 0x80024160;
constexpr uint32_t kFrameStatsUpdate = 0x80024164;
constexpr uint32_t kOverlay2dDrawB = 0x80032900;
constexpr uint32_t kScreenQuadsReset = 0x800328D4;
constexpr uint32_t kScreenQuadAdd = 0x80032EB8;
constexpr uint32_t kOverlay2dDraw = 0x800336D8;
constexpr uint32_t kTimedOverlayUpdate = 0x80033BE8;
constexpr uint32_t kControllerIsActive = 0x80034498;
constexpr uint32_t kTextureFreePixels = 0x8003814C;
constexpr uint32_t kFrameBegin = 0x80043560;
constexpr uint32_t kFrameEnd = 0x800436C4;
constexpr uint32_t kBootFilePushLine = 0x80046E70;
constexpr uint32_t kOverlayObjectDraw = 0x80056D24;
constexpr uint32_t kPlayerCursorDraw = 0x80056F1C;
constexpr uint32_t kTextOverlayStep = 0x8005C9AC;
constexpr uint32_t kPlayerStart = 0x80086A30;
constexpr uint32_t kPlayerStartAlt = 0x800878B0;
constexpr uint32_t kPlayerAwardBonus = 0x8008B254;
constexpr uint32_t kStatusDisplayDrawOverlay = 0x8008E03C;
constexpr uint32_t kStatusDisplayRandomize = 0x8008E8D0;
constexpr uint32_t kEmptyFunctionB = 0x800A56BC;
constexpr uint32_t kRumblePatternStep = 0x800A6130;
constexpr uint32_t kSoundTableOpB = 0x800A70C0;
constexpr uint32_t kSoundFileLoad = 0x800A70E0;
constexpr uint32_t kSoundFileUnload = 0x800A7100;
constexpr uint32_t kScreenElementCallbackRun = 0x800A98B8;
constexpr uint32_t kHudTrigger = 0x800B331C;
constexpr uint32_t kGXSetCullMode = 0x800D8078;
constexpr uint32_t kFormatIntoBuffer = 0x800E2384;
constexpr uint32_t kGameModeSetup = 0x8005E444;
constexpr uint32_t kPhaseManagerStep = 0x8005E5A4;

// Game data.
constexpr uint32_t kFrontEndLine = 0x80197910;      // the front end's run-mode name
constexpr uint32_t kMenuSoundFile = 0x80198059;     // sound file of scene 4
constexpr uint32_t kStageSoundFormat = 0x8019806F;  // stage sound file from the two selectors
constexpr uint32_t kPoolZero = 0x8038A848;          // also the full-screen quad's origin
constexpr uint32_t kPoolStartB = 0x8038A84C;
constexpr uint32_t kPoolStartC = 0x8038A850;
constexpr uint32_t kPoolStartD = 0x8038A854;
constexpr uint32_t kPoolQuadWidth = 0x8038A858;
constexpr uint32_t kPoolQuadHeight = 0x8038A85C;
constexpr uint32_t kStartLives = 0x801EE209;
constexpr uint32_t kBonusPoint = 0x801EE250;  // three floats handed to the bonus award

// Other modules' words.
constexpr uint32_t kAimRecords = 0x801EE8A0;   // 2 x 32 bytes: +0, +4 s32 cursor position
constexpr uint32_t kPlayerTable = 0x8025A520;  // 2 x 1,376 bytes
constexpr uint32_t kPlayerStride = 1376;
constexpr uint32_t kPlayerState = 0x18;             // s32, 0 = not in play
constexpr uint32_t kSecondController = 0x80221848;  // status word of controller record 1
constexpr uint32_t kSaveEntryStatus = 0x80233B84;   // save block +4: ten s32 entry states
constexpr uint32_t kBonusNoCharge = 0x80388CF4;
constexpr uint32_t kPartnerSetting = 0x80388C40;
constexpr uint32_t kEffectsOff = 0x80388D3D;
constexpr uint32_t kFadeRequest = 0x80388870;
constexpr uint32_t kFadeHeld = 0x80388871;
constexpr uint32_t kSessionSecond = 0x80388C20;  // second number of a session line

// Start values written into both player records when play begins. The record offsets of the
// four pool floats are this system's choice (the play timer and three reset timers); lives
// and the event timer are the player module's own fields.
constexpr uint32_t kPlayTimer = 0x00;
constexpr uint32_t kRampTimer = 0x2C;
constexpr uint32_t kHitTimer = 0x68;
constexpr uint32_t kTimer70 = 0x70;
constexpr uint32_t kLives = 0x30;
constexpr uint32_t kPartnerMode = 0x32;
constexpr uint32_t kHudElement = 0x34;
constexpr uint32_t kEventTimer = 0x7C;

uint32_t hook(uint32_t scene, uint32_t which) { return R32(scene_table::entry(scene) + which); }

// Play begins in scene 5: the stage's sound file and both players' start values.
void enter_play(Ctx* c) {
  call(c, kSoundFileUnload, 1);
  {
    GuestFrame fr(c, 128);
    uint32_t name = fr.at(0);
    call_variadic(c, kFormatIntoBuffer, name, kStageSoundFormat,
                  R32(game_record::addr + game_record::selector_a),
                  R32(game_record::addr + game_record::selector_b));
    call(c, kSoundFileLoad, name, 1);
  }
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t p = kPlayerTable + kPlayerStride * i;
    W32(p + kPlayTimer, R32(kPoolZero));
    W32(p + kRampTimer, R32(kPoolStartB));
    W32(p + kHitTimer, R32(kPoolStartC));
    W32(p + kTimer70, R32(kPoolStartD));
    W8(p + kLives, R8(kStartLives));
    call(c, kHudTrigger, p + kHudElement, 1, 1, i);
    float r = call<float>(c, kStatusDisplayRandomize);
    WF32(p + kEventTimer, r);
  }
  uint32_t p1 = kPlayerTable + kPlayerStride;
  W32(p1 + kPlayerState, 0);
  if (R32(kBonusNoCharge) != 0) {
    call(c, kPlayerAwardBonus, 0, 10, kBonusPoint);
    call(c, kPlayerAwardBonus, 1, 10, kBonusPoint);
  }
  if (R32(kPartnerSetting) == 0) {
    W8(game_record::addr + game_record::partner_started, 0);
    W8(kPlayerTable + kPartnerMode, 0);
    W8(p1 + kPartnerMode, 0);
    W32(p1 + kPlayerState, 0);
    call(c, kPlayerStartAlt);
    W8(game_record::addr + game_record::partner_started, 1);
  }
}

// Releases a texture handle kept in the game record for one frame.
void free_frame_texture(Ctx* c, uint32_t field) {
  uint32_t h = R32(game_record::addr + field);
  if (h != 0) {
    call(c, kTextureFreePixels, h);
    W32(game_record::addr + field, 0);
  }
}
}  // namespace

// f1 = frame time: one frame of the normal game; r3 = 0 once the quit scene was entered.
GUEST_FN(8005E180, 708, flow::game_mode_step) {
  float dt = float(c->f[1][0]);
  if (R8(kGameModeReady) == 0) {
    call(c, kGameModeSetup, kRequestedScene);
    W8(kGameModeReady, 1);
  }
  uint32_t running = 1;
  if (R32(kLoadingInProgress) == 0) {
    call(c, kFrameBegin);
    if (R8(kResetRequest) == 0) running = call<uint32_t>(c, kPhaseManagerStep, kRequestedScene, dt);
    for (uint32_t i = 0; i < 2; ++i) {
      uint32_t aim = kAimRecords + 32 * i;
      uint32_t player = kPlayerTable + kPlayerStride * i;
      if (call<uint32_t>(c, kControllerIsActive, i) != 0 && R32(kCurrentScene) != 4 &&
          R32(player + kPlayerState) != 0) {
        float x = float(double(RS32(aim)));
        float y = float(double(RS32(aim + 4)));
        call(c, kPlayerCursorDraw, i, x, y);
      }
    }
    call(c, kOverlayObjectDraw);
    call(c, kFrameEnd);
    call(c, kTextOverlayStep);
  }
  if (running == 0) {
    GuestFrame fr(c, 128);
    uint32_t line = fr.at(0);
    call_variadic(c, kFormatIntoBuffer, line, kFrontEndLine);
    call(c, kSoundTableOpB);
    call(c, kBootFilePushLine, line);
    W8(kGameModeReady, 0);
    c->r[3] = 0;
    return;
  }
  c->r[3] = 1;
}

// r3 = requested scene word: the one-time set-up of a run of the game mode. r4 is the record
// the caller left there; its word +32 becomes the session's second number.
GUEST_FN(8005E444, 352, flow::game_mode_setup) {
  uint32_t rec = c->r[4];
  // The caller does not always leave a record in r4: only a word inside guest memory is read.
  if (mem_valid(rec + 32, 4)) W32(kSessionSecond, R32(rec + 32));
  call(c, kGXSetCullMode, 0);
  call(c, kFlowSetupTableFill, R32(game_settings::addr + game_settings::level_a));
  call(c, kMemset, game_record::addr + game_record::area_a, 0, 12);
  call(c, kMemset, game_record::addr + game_record::area_b, 0, 12);
  W8(game_record::addr + game_record::byte_28, 0);
  // Free play when the selected entry of the save block is completed.
  int32_t a = RS32(game_record::addr + game_record::selector_a);
  int32_t b = RS32(game_record::addr + game_record::selector_b);
  int32_t entry = a == 0 ? 9 : 3 * (a - 1) + b;
  uint32_t status = R32(kSaveEntryStatus + 4 * uint32_t(entry));
  W8(game_settings::addr + game_settings::free_play, status == 1 ? 1 : 0);
  call(c, kPlayerStart, 0);
  W8(kSecondPlayerSeen, 0);
  W8(kGameStarted, 1);
}

// r3 = requested scene word, f1 = frame time: changes scene on request, then runs the
// current scene's update and draw hooks and the frame's shared work, timing each part.
// r3 = 0 when the quit scene was entered.
GUEST_FN(8005E5A4, 1564, flow::phase_manager_step) {
  uint32_t req_word = c->r[3];
  float dt = float(c->f[1][0]);
  uint32_t t0 = hle_OSGetTick();

  uint32_t req = R32(req_word);
  uint32_t cur = R32(kCurrentScene);
  if (req != 0 && req != cur) {
    if (req == 4) call(c, kSoundFileLoad, kMenuSoundFile, 1);
    if (req == 5) enter_play(c);
    call(c, kOverlayListClear);
    uint32_t exit = hook(cur, scene_hooks::exit);
    if (exit != 0 && cur != scene_table::quit) call(c, exit, req);
    W32(kCurrentScene, req);
    if (req == scene_table::quit) {
      W32(kLoadingInProgress, 1);
      c->r[3] = 0;
      return;
    }
    uint32_t enter = hook(req, scene_hooks::enter);
    if (enter != 0) call(c, enter, scene_table::entry(req));
  }

  // Pre-update work.
  call(c, kEmptyFunctionE);
  uint32_t g = game_record::addr;
  WF64(g + game_record::time, RF64(g + game_record::time) + double(dt));
  WF32(g + game_record::scene_time, RF32(g + game_record::scene_time) + dt);
  call(c, kGameStatsCountD);
  call(c, kScreenQuadsReset, dt);
  if (R8(kEffectsOff) == 0) call(c, kEmptyFunctionB);
  if (R8(kSecondPlayerSeen) == 0 && R32(kSecondController) != 0) W8(kSecondPlayerSeen, 1);
  call(c, kTimedOverlayUpdate, 0);

  uint32_t timing = phase_timing::record(R32(kFrameParity));
  uint32_t t1 = hle_OSGetTick();
  W32(timing + phase_timing::pre_update, ticks_to_ms(t1 - t0));

  cur = R32(kCurrentScene);
  uint32_t update = hook(cur, scene_hooks::update);
  if (update != 0 && R8(kScenePaused) == 0) W32(req_word, call<uint32_t>(c, update, dt));
  uint32_t t2 = hle_OSGetTick();
  W32(timing + phase_timing::update, ticks_to_ms(t2 - t1));

  cur = R32(kCurrentScene);
  uint32_t draw = hook(cur, scene_hooks::draw);
  if (draw != 0) call(c, draw);
  uint32_t t3 = hle_OSGetTick();
  W32(timing + phase_timing::draw, ticks_to_ms(t3 - t2));

  // Post-draw work.
  call(c, kOverlayListDraw, dt);
  call(c, kDraw2dFlush, 0);
  if (R32(kCurrentScene) != 4) {
    call(c, kPlayerChangeTexts);
    call(c, kOverlay2dDraw);
    call(c, kCounterStatusTexts, dt);
    call(c, kStatusDisplayDrawOverlay, dt);
  }
  call(c, kScreenElementCallbackRun, dt);
  if (R8(kFadeRequest) != 0 && R8(kFadeHeld) == 0) {
    // A full-screen black quad while a fade is requested and not held.
    uint32_t black = 0xFF000000;
    call(c, kScreenQuadAdd, black, black, RF32(kPoolZero), RF32(kPoolZero), RF32(kPoolQuadWidth),
         RF32(kPoolQuadHeight));
  }
  free_frame_texture(c, game_record::texture_a);
  call(c, kDraw2dFlush, 1);
  call(c, kOverlay2dDrawB);
  call(c, kRumblePatternStep, dt);
  free_frame_texture(c, game_record::texture_b);
  call(c, kFrameStatsUpdate);

  uint32_t t4 = hle_OSGetTick();
  W32(timing + phase_timing::post_draw, ticks_to_ms(t4 - t3));
  W32(timing + phase_timing::total, ticks_to_ms(t4 - t0));
  c->r[3] = 1;
}
