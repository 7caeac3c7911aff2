// Scene 2's display side: two display jobs that show a movie-backed texture with pictures and
// texts on a job thread of their own (same hand-over as the game-loop task), the per-frame timed
// picture and text screens reached through the game's data tables, and three camera forwarders.
//
// Records (see game_loop_task.h): game_loop_state and the hand-over words, the job's stack
// movie_source (filled by build_resource_path), picture_countdown, the text_screen_record table
// (560 bytes each: +64 title, +92 + 36 i line i) and the movie_source block at 0x80255EA0.
#include "game/flow/display_jobs.h"
#include "game/flow/game_loop_task.h"
#include "runtime/guest.h"

namespace {
// Neighbours.
constexpr uint32_t kQuad2dAddColour = 0x8001890C;
constexpr uint32_t kTextureLoad = 0x80037780, kTextureLoadAlt = 0x8003868C;
constexpr uint32_t kTextureRelease = 0x80038594, kTextureHandleClear = 0x80037CB0;
constexpr uint32_t kTextureHeight = 0x80037D50, kTextureWidth = 0x80037DEC;
constexpr uint32_t kAttachMovieChecked = 0x8007F8B0, kBuildResourcePath = 0x8007F4C0;
constexpr uint32_t kObjectCallHook = 0x8007F6E0;
constexpr uint32_t kClockNow = 0x800A8CEC, kStopwatchElapsed = 0x800A92AC;
constexpr uint32_t kFrameTimerStep = 0x800A8DB4, kWaitIdleFrames = 0x800A5240;
constexpr uint32_t kDebugPrintAlt = 0x8007FF7C;
constexpr uint32_t kScreenPrintf = 0x800A8934, kScreenPrintfB = 0x800A8738;
constexpr uint32_t kMoviePhaseTextDraw = 0x80010470, kDisplayTaskStep = 0x8002E24C;
constexpr uint32_t kStatusDisplaySetMode = 0x8008DBB0;
constexpr uint32_t kMemset = 0x8000443C, kStringCopyBounded = 0x800E3A20, kStrcpy = 0x800E3960;
constexpr uint32_t kCvtFp2Unsigned = 0x800DC218;
constexpr uint32_t kCameraSoundCueA = 0x8001DA08, kCameraViewUpdate = 0x8001DBE0;
constexpr uint32_t kCameraSoundCueB = 0x8001DEBC;

// Image constants of the jobs.
constexpr uint32_t kJobAngle = 0x8038972C, kMovieFpsValue = 0x80389778,
                   kMovieSecondValue = 0x80389740;
constexpr uint32_t kTimeStart = 0x803897E8;  // f64
constexpr uint32_t kHoldEnd = 0x803897DC, kFadeEnd = 0x803897F0;
constexpr uint32_t kFadeRef = 0x80389788, kFadeScale = 0x803897F8;  // f64 each
constexpr uint32_t kNumberX = 0x80389800, kNumberY = 0x80389804, kNumberScale = 0x80389808;
// Image constants of the screen routines.
constexpr uint32_t kScreenAngle = 0x80389920, kTextScreenDuration = 0x80389910;
constexpr uint32_t kTypeChars = 0x80389944, kTypeTime = 0x80389948;
constexpr uint32_t kFirstX = 0x80389938, kFirstY = 0x8038993C, kFirstScale = 0x80389940;
constexpr uint32_t kTitleX = 0x8038994C, kTitleY = 0x80389950, kTitleF4 = 0x80389954;
constexpr uint32_t kTitleF5 = 0x80389958;
constexpr uint32_t kLineY = 0x8038995C, kLineF4 = 0x80389960, kLineF5 = 0x80389964;
constexpr uint32_t kLineStep = 0x80389968, kLabelX = 0x80389924, kLabelY = 0x8038996C;

// Game strings.
constexpr uint32_t kStateMessage = 0x80186898;
constexpr uint32_t kMovieA0 = 0x8018694A, kMovieA1Alt = 0x8018695F, kMovieA1 = 0x8018698D;
constexpr uint32_t kPictureA1Alt = 0x80186978, kPictureA1 = 0x801869A2;
constexpr uint32_t kTextureNameA = 0x801869FC, kTimeoutA = 0x801869B8, kLoadFailA = 0x801869E2;
constexpr uint32_t kNoTextureA = 0x80186A0B;
constexpr uint32_t kMovieB0 = 0x80186AA0, kMovieB1 = 0x80186ABD, kTextureNameB = 0x80186B2C;
constexpr uint32_t kPictureB0 = 0x80186B5B, kPictureB1 = 0x80186B77, kNumberFormat = 0x80186B95;
constexpr uint32_t kTimeoutB = 0x80186ADC, kLoadFailB = 0x80186B0C, kNoTextureB = 0x80186B33;
constexpr uint32_t kFirstText = 0x80186D04, kLabel7 = 0x80186D16, kLabelOther = 0x80186D21;

// Game data of the screen routines.
constexpr uint32_t kPictureHandle = 0x801E9978, kBackgroundHandle = 0x801E997C;
constexpr uint32_t kMovieTexture = 0x801E9994, kMovieSourceIndex = 0x80388130;
constexpr uint32_t kMovieSources = 0x80255EA0;
constexpr uint32_t kSecondMovie = 0x801E9998, kSecondMovieTexture = 0x8038879C;
constexpr uint32_t kSecondMovieShown = 0x801E99B4;
constexpr uint32_t kTextScreenIndex = 0x80388798, kTextScreens = 0x801A99C8;
constexpr uint32_t kTextScreenSize = 560, kTextTitle = 64, kTextLines = 92, kTextLineSize = 36;

constexpr uint32_t kLoadAttempts = 600;

float C(uint32_t a) { return RF32(a); }

// quad2d_add_colour: r3-r10 in registers, source height, level and blend byte in the caller's
// outgoing parameter words at r1 + 8, + 12 and + 16.
void quad(Ctx* c, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t tex, uint32_t sx,
          uint32_t sy, uint32_t sw, uint32_t sh, uint32_t level, float angle) {
  GuestFrame fr(c, 16);
  W32(fr.at(0), sh);
  W32(fr.at(4), level);
  W32(fr.at(8), 0);
  call(c, kQuad2dAddColour, x, y, w, h, tex, sx, sy, sw, angle);
}

// A quad showing the whole of a texture: source extents from the texture's own size.
void quad_texture(Ctx* c, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t tex,
                  float angle) {
  uint32_t tw = call<uint32_t>(c, kTextureHeight, tex);
  uint32_t th = call<uint32_t>(c, kTextureWidth, tex);
  quad(c, x, y, w, h, tex, 0, 0, tw, th, 255, angle);
}

void wait_frame(Ctx* c) {
  call(c, kWaitIdleFrames, 1u);
  irq_check(c);
}

// Waits for the starter's go (state 4) while scene 2 is current, then marks the job as showing.
void wait_for_go(Ctx* c, uint32_t stopwatch) {
  while (R32(kGameLoopState) != 4 && R32(kCurrentScene) == 2) wait_frame(c);
  W32(kGameLoopState, 5);
  call(c, kClockNow, stopwatch);
}

bool running() { return R32(kCurrentScene) == 2 && R8(kGameLoopStopRequest) != 1; }

// Movie frame `fctiw(time * fps)` wrapped at the record's frame count (0 for a count of 0).
uint32_t looped_frame(Ctx* c, float time, uint32_t source) {
  float p = time * RF32(source + kMovieFps);
  uint32_t n = uint32_t(fctiw(c, p, false));
  uint32_t count = R32(source + kMovieFrames);
  return count ? n % count : 0;
}

// A job starts only from state 0 or 1; otherwise it reports and ends.
bool may_start(Ctx* c) {
  uint32_t state = R32(kGameLoopState);
  if (state != 0 && state != 1) {
    call_variadic(c, kDebugPrintAlt, kStateMessage);
    return false;
  }
  return true;
}

// The movie texture over the loaded source; 0 when none was made (reported, and the source
// handed back through its hook).
uint32_t load_movie_texture(Ctx* c, uint32_t texture_name, uint32_t src, uint32_t no_texture) {
  uint32_t movie = call<uint32_t>(c, kTextureLoadAlt, texture_name, src);
  if (!movie) {
    call_variadic(c, kDebugPrintAlt, no_texture);
    call(c, kObjectCallHook, src);
  }
  return movie;
}

// A job's end: state 6, its textures released, the source handed back through its hook.
void finish(Ctx* c, uint32_t movie, uint32_t picture, uint32_t src) {
  W32(kGameLoopState, 6);
  call(c, kTextureRelease, movie);
  if (picture) call(c, kTextureRelease, picture);
  call(c, kObjectCallHook, src);
}

// Stack layout of the jobs.
constexpr uint32_t kLocName = 0, kLocSource = 32, kLocWatch = 32 + kMovieSourceSize;
constexpr uint32_t kLocSize = kLocWatch + 16;
}  // namespace

// r3 = the parameter word (0: the movie alone, then 30 more movie frames held; 1: the movie and
// a picture strip until frame 161).
GUEST_FN(8001000C, 1124, flow::movie_display_task) {
  GuestFrame fr(c, kLocSize);
  const uint32_t name = fr.at(kLocName), src = fr.at(kLocSource), watch = fr.at(kLocWatch);
  const uint32_t param = c->r[3];
  [&] {
    if (!may_start(c)) return;
    uint32_t limit, picture = 0;
    if (R32(param) == 0) {
      call(c, kStrcpy, name, kMovieA0);
      limit = 181;
    } else {
      limit = 161;
      bool alt = R8(kSettingsAltTexts) != 0;
      call(c, kStrcpy, name, alt ? kMovieA1Alt : kMovieA1);
      picture = call<uint32_t>(c, kTextureLoad, alt ? kPictureA1Alt : kPictureA1, 0u);
    }
    W32(kGameLoopState, 2);
    int8_t res = -1;
    uint32_t attempts = 0;
    do {
      res = int8_t(call<uint32_t>(c, kBuildResourcePath, name, src, 4u));
      WF32(src + kMovieFps, C(kMovieFpsValue));
      WF32(src + kMovieSecond, C(kMovieSecondValue));
      wait_frame(c);
      ++attempts;
    } while (res == -1 && attempts < kLoadAttempts);
    if (res != 1) {
      call_variadic(c, kDebugPrintAlt, attempts < kLoadAttempts ? kLoadFailA : kTimeoutA);
      return;
    }
    uint32_t movie = load_movie_texture(c, kTextureNameA, src, kNoTextureA);
    if (!movie) return;
    wait_frame(c);
    call(c, kAttachMovieChecked, movie, src, 0u, 0u);
    W32(kGameLoopState, 3);
    uint32_t last = 0;
    wait_for_go(c, watch);

    bool end = false;
    while (!end && running()) {
      W8(kLoopFrameFlag, 1);
      if (R32(param) == 0) W8(kGameRecordShowFlag, 1);
      quad(c, 0, 0, R32(kScreenWidthI), R32(kScreenHeightI), movie, 0, 0, R16(src + kMovieWidth),
           R16(src + kMovieHeight), 255, C(kJobAngle));
      if (picture) quad_texture(c, 120, 383, 400, 23, picture, C(kJobAngle));
      double elapsed = call<double>(c, kStopwatchElapsed, watch);
      uint32_t n = call<uint32_t>(c, kCvtFp2Unsigned, elapsed * double(RF32(src + kMovieFps)));
      if (n < limit && n != last) {
        last = n;
        call(c, kAttachMovieChecked, movie, src, n, 0u);
      }
      wait_frame(c);
      end = n >= (R32(param) != 0 ? limit : limit + 30);
    }
    finish(c, movie, picture, src);
  }();
  W32(kGameLoopState, 0);
}

// r3 = the parameter word (0: a full-screen picture with the movie in a window, paused for up
// to four caption phases; 1: the same with a number badge, the movie held at frame 151 and then
// faded out).
GUEST_FN(80010858, 1832, flow::movie_display_task_b) {
  GuestFrame fr(c, kLocSize);
  const uint32_t src = fr.at(kLocSource), watch = fr.at(kLocWatch);
  const uint32_t param = c->r[3];
  [&] {
    if (!may_start(c)) return;
    W32(kGameLoopState, 2);
    const uint32_t movie_name = R32(param) == 0 ? kMovieB0 : kMovieB1;
    int8_t res = -1;
    uint32_t attempts = 0;
    do {
      res = int8_t(call<uint32_t>(c, kBuildResourcePath, movie_name, src, 4u));
      wait_frame(c);
      ++attempts;
    } while (res == -1 && attempts < kLoadAttempts);
    WF32(src + kMovieFps, C(kMovieFpsValue));
    WF32(src + kMovieSecond, C(kMovieSecondValue));
    const uint32_t limit = R32(param) == 0 ? 312 : 152;
    if (res != 1) {
      call_variadic(c, kDebugPrintAlt, attempts < kLoadAttempts ? kLoadFailB : kTimeoutB);
      return;
    }
    uint32_t movie = load_movie_texture(c, kTextureNameB, src, kNoTextureB);
    if (!movie) return;
    uint32_t picture, number = 0;
    if (R32(param) == 0) {
      picture = call<uint32_t>(c, kTextureLoad, kPictureB0, 0u);
    } else {
      picture = call<uint32_t>(c, kTextureLoad, kPictureB1, 0u);
      number = call<uint32_t>(c, kDisplayTaskStep) & 0xFF;
      if (number == 0 || number > 11) number = 11;
    }
    wait_frame(c);
    call(c, kAttachMovieChecked, movie, src, 0u, 0u);
    W32(kGameLoopState, 3);
    double t = RF64(kTimeStart), s = RF64(kTimeStart);
    uint32_t last = 0, phase = 0;
    bool paused = false;
    wait_for_go(c, watch);

    static constexpr uint32_t kPausePoints[4] = {56, 156, 233, 289};
    uint32_t level = 255;
    bool end = false;
    while (!end && running()) {
      W8(kLoopFrameFlag, 1);
      W8(kGameRecordShowFlag, 1);
      const float dt = call<float>(c, kFrameTimerStep, watch);
      const uint32_t p = R32(param);
      if (p == 0) {
        if (!paused) {
          t = t + double(dt);
          uint32_t n = call<uint32_t>(c, kCvtFp2Unsigned, t * double(RF32(src + kMovieFps)));
          if (n < 312 && n != last) {
            last = n;
            call(c, kAttachMovieChecked, movie, src, n, 0u);
          }
          if (phase < 4 && last >= kPausePoints[phase]) {
            paused = true;
            s = RF64(kTimeStart);
          }
          if (n >= 312) end = true;
        } else {
          s = s + double(dt);
          if ((call<uint32_t>(c, kMoviePhaseTextDraw, phase, s) & 0xFF) == 1) {
            ++phase;
            paused = false;
          }
          if (last >= 312) end = true;
        }
        level = 255;
      } else {
        t = t + double(dt);
        uint32_t n = call<uint32_t>(c, kCvtFp2Unsigned, t * double(RF32(src + kMovieFps)));
        if (n >= limit) n = limit - 1;
        if (n != last) {
          last = n;
          call(c, kAttachMovieChecked, movie, src, n, 0u);
        }
        const float length = float(limit) * RF32(src + kMovieSecond);
        const float hold_end = length + C(kHoldEnd), fade_end = length + C(kFadeEnd);
        if (t < double(hold_end)) {
          level = 255;
        } else if (t < double(fade_end)) {
          const double ref = RF64(kFadeRef);
          level =
              uint32_t(fctiw(c, RF64(kFadeScale) * (ref - ((t - double(length)) - ref)), false));
        } else {
          end = true;
        }
      }
      if (picture) {
        uint32_t w = uint32_t(fctiw(c, RF32(kScreenWidthF), false));
        uint32_t h = uint32_t(fctiw(c, RF32(kScreenHeightF), false));
        quad_texture(c, 0, 0, w, h, picture, C(kJobAngle));
      }
      if (p == 1 && number != 10) {
        quad(c, 406, 26, 46, 32, picture, 52, 14, 37, 17, 255, C(kJobAngle));
        call_variadic(c, kScreenPrintf, 4u, 0xFF00D800u, 17u, kNumberFormat, number,
                      C(kNumberX) * RF32(kScreenWidthF), C(kNumberY) * RF32(kScreenHeightF),
                      C(kNumberScale), C(kJobAngle));
      }
      if (p == 0 && RS32(kSettingsLevel) <= 3 && phase >= 3 && !paused) break;
      quad(c, 158, 186, 320, 240, movie, 0, 0, R16(src + kMovieWidth), R16(src + kMovieHeight),
           level, C(kJobAngle));
      wait_frame(c);
    }
    finish(c, movie, picture, src);
  }();
  W32(kGameLoopState, 0);
}

// f1 = dt: the picture at its own size, centred, while the countdown runs and the setting is on.
GUEST_FN(80011FAC, 252, flow::timed_picture_step_a) {
  const float dt = float(c->f[1][0]);
  const uint32_t h = R32(kPictureHandle);
  if (h == 0 || !(RF32(kPictureCountdown) > C(kScreenAngle)) || R8(kSettingsPictureShown) == 0) {
    c->r[3] = 1;
    return;
  }
  GuestFrame fr(c, 24);
  const uint32_t info = fr.at(0);
  if ((call<uint32_t>(c, kTextureHandleClear, h, info) & 0xFF) != 1) {
    c->r[3] = 1;
    return;
  }
  WF32(kPictureCountdown, RF32(kPictureCountdown) - dt);
  const uint32_t w = R32(info + 4), ht = R32(info + 8);
  quad(c, (R32(kScreenWidthI) - w) >> 1, (R32(kScreenHeightI) - ht) >> 1, w, ht, h, 0, 0, w, ht,
       255, C(kScreenAngle));
  c->r[3] = 0;
}

// f1 = dt: counts down and draws the picture full screen; ends once dt exceeds what is left.
GUEST_FN(800120A8, 224, flow::timed_picture_step_b) {
  const float dt = float(c->f[1][0]);
  if (dt > RF32(kPictureCountdown)) {
    c->r[3] = 1;
    return;
  }
  WF32(kPictureCountdown, RF32(kPictureCountdown) - dt);
  if (uint32_t h = R32(kPictureHandle)) {
    const uint32_t w = R32(kScreenWidthI), ht = R32(kScreenHeightI);
    quad(c, 0, 0, w, ht, h, 0, 0, w, ht, 255, C(kScreenAngle));
  }
  call(c, kStatusDisplaySetMode, 0u, 0u, 0u, 0u, 0u);
  call(c, kStatusDisplaySetMode, 1u, 0u, 0u, 0u, 0u);
  c->r[3] = 0;
}

// f1 = dt: the picture full screen from a 640 x 480 source, then the countdown.
GUEST_FN(80012210, 180, flow::timed_picture_step_c) {
  const float dt = float(c->f[1][0]);
  const uint32_t h = R32(kPictureHandle);
  if (h == 0) {
    c->r[3] = 1;
    return;
  }
  quad(c, 0, 0, R32(kScreenWidthI), R32(kScreenHeightI), h, 0, 0, 640, 480, 255, C(kScreenAngle));
  if (dt > RF32(kPictureCountdown)) {
    c->r[3] = 1;
    return;
  }
  WF32(kPictureCountdown, RF32(kPictureCountdown) - dt);
  c->r[3] = 0;
}

// f1 = dt: the text screen: background, looping movie, a title and thirteen lines typed out
// character by character, a second movie window and a label. The countdown counts up here.
GUEST_FN(800124E4, 1128, flow::timed_text_screen_step) {
  const float dt = float(c->f[1][0]);
  const uint32_t k = R8(kTextScreenIndex);
  const uint32_t rec = kTextScreens + k * kTextScreenSize;
  if (RS32(kMovieSourceIndex) == -1 || !(RF32(kPictureCountdown) < C(kTextScreenDuration))) {
    c->r[3] = 1;
    return;
  }
  W8(kGameRecordShowFlag, 1);
  const uint32_t wi = R32(kScreenWidthI), hi = R32(kScreenHeightI);
  if (uint32_t bg = R32(kBackgroundHandle)) quad_texture(c, 0, 0, wi, hi, bg, C(kScreenAngle));
  WF32(kPictureCountdown, RF32(kPictureCountdown) + dt);
  const uint32_t movie = R32(kMovieTexture);
  if (!movie) {
    c->r[3] = 1;
    return;
  }
  const float cd = RF32(kPictureCountdown);
  const uint32_t source = kMovieSources + R32(kMovieSourceIndex) * kMovieSourceSize;
  call(c, kAttachMovieChecked, movie, source, looped_frame(c, cd, source), 0u);
  quad_texture(c, 118, 290, 150, 150, movie, C(kScreenAngle));
  const float wf = RF32(kScreenWidthF), hf = RF32(kScreenHeightF);
  call_variadic(c, kScreenPrintf, 4u, 0xFFFFFFFFu, 21u, kFirstText, C(kFirstX) * wf, C(kFirstY),
                C(kFirstScale), C(kScreenAngle));

  int32_t chars = 40;
  if (!(cd >= C(kTypeTime))) {
    float q = cd / C(kTypeTime);
    chars = fctiw(c, C(kTypeChars) * q, false);
  }
  // The buffer holds 40 characters; a count outside 0..40 would copy past it.
  if (chars < 0) chars = 0;
  if (chars > 40) chars = 40;

  GuestFrame fr(c, 48);
  const uint32_t buf = fr.at(0);
  call(c, kMemset, buf, 0u, 40u);
  W32(buf + 40, 0);  // a terminator after a full 40-character copy
  call(c, kStringCopyBounded, buf, rec + kTextTitle, uint32_t(chars));
  const float x = C(kTitleX) * wf;
  call_variadic(c, kScreenPrintfB, 2u, 0xFFFFFFFFu, 20u, buf, x, C(kTitleY), C(kScreenAngle),
                C(kTitleF4), C(kTitleF5), C(kScreenAngle));
  float y = C(kLineY);
  for (uint32_t i = 0; i < 13; ++i) {
    call(c, kStringCopyBounded, buf, rec + kTextLines + kTextLineSize * i, uint32_t(chars));
    call_variadic(c, kScreenPrintfB, 2u, 0xFFFFFFFFu, 20u, buf, x, y, C(kScreenAngle), C(kLineF4),
                  C(kLineF5), C(kScreenAngle));
    y = y + C(kLineStep);
  }

  const uint32_t second = R32(kSecondMovieTexture);
  if (second && R8(kSecondMovieShown)) {
    call(c, kAttachMovieChecked, second, kSecondMovie, looped_frame(c, cd, kSecondMovie), 0u);
    quad(c, 49, 58, 226, 140, second, 0, 0, R16(kSecondMovie + kMovieWidth),
         R16(kSecondMovie + kMovieHeight), 255, C(kScreenAngle));
  }
  call_variadic(c, kScreenPrintf, 4u, 0xFFFF3030u, 17u, k == 7 ? kLabel7 : kLabelOther,
                C(kLabelX) * wf, C(kLabelY) * hf, C(kTitleF5), C(kScreenAngle));
  c->r[3] = 0;
}

// Forwarders reached through the game's tables: every argument register passes through.
GUEST_FN(80012A20, 32, flow::text_roll_start_forward) { call(c, kCameraSoundCueA); }
GUEST_FN(80012A40, 32, flow::text_roll_step_forward) { call(c, kCameraViewUpdate); }
GUEST_FN(80012A60, 32, flow::text_roll_stop_forward) { call(c, kCameraSoundCueB); }
