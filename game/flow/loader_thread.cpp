// The loader thread: started by the front end on its first frame, it serves the deferred
// texture requests the menus post while they are built, starts the sound system (once per run),
// the front end's texture panel and a background movie chosen at random, performs the game's
// one-time scene and resource set-up on its first run, then reports that it has finished and
// detaches itself.
//
// Records (see loader_thread.h): texture_request_queue and the hand-shake words.
#include "game/flow/loader_thread.h"

#include "game/system/ticks.h"
#include "runtime/guest.h"
#include "sdk/os/os.h"

namespace {
constexpr uint32_t kTextureLoad = 0x80037780, kMemSetFlag = 0x8004A5C4, kMemNew = 0x8004A378;
constexpr uint32_t kSoundInit = 0x800A6F3C, kSoundFileLoad = 0x800A70E0;
constexpr uint32_t kOverlayObjectLoadTexture = 0x80056C70;
constexpr uint32_t kTexturePanelCreate = 0x80035E68;
constexpr uint32_t kMovieAccessorA = 0x80055FEC, kMovieLayerInit = 0x80056174;
constexpr uint32_t kMovieAccessorB = 0x800560B0, kRand = 0x800E2458;
constexpr uint32_t kFrontendTextureLoad = 0x80051134, kScreenQuadsInit = 0x80032848;
constexpr uint32_t kSceneTableInstall = 0x800230FC, kSceneRoutine = 0x800234D4;
constexpr uint32_t kFlowSetupTableFill = 0x80020514, kFileSetLoad = 0x8009033C;
constexpr uint32_t kPlayerCursorsLoadTextures = 0x80056BC0;

// Game data.
constexpr uint32_t kMovieNames = 0x801C23EC;  // nine name pointers
constexpr uint32_t kFirstSoundFile = 0x80194480, kSecondSoundFile = 0x8019449A;
constexpr uint32_t kFileSetName = 0x801944B2, kFlowSetupArg = 0x801EE214;
constexpr uint32_t kMovieZero = 0x8038A5D8;
constexpr uint32_t kMoviePlacement[5] = {0x8038A5DC, 0x8038A5E0, 0x8038A5E4, 0x8038A5E8,
                                         0x8038A5EC};

// 10 ms, then 100 ms at a time while the Home Button Menu runs.
void pause(Ctx* c) {
  sleep_ms(c, 10);
  while (R32(kHomeMenuActive) != 0) {
    sleep_ms(c, 100);
    irq_check(c);
  }
}

// Loads the next posted request with the memory manager's flag cleared around the load.
void serve_one(Ctx* c) {
  uint32_t n = R32(kTextureRequestsDone);
  uint32_t entry = kTextureRequestQueue + n * kTextureRequestSize;
  uint32_t saved = R8(kMemFlagByte);
  W8(kMemFlagByte, 0);
  uint32_t handle = call<uint32_t>(c, kTextureLoad, entry + kTextureRequestName, 0u, 0u, 0u);
  W32(R32(entry), handle);
  call(c, kMemSetFlag, saved);
  W32(kTextureRequestsDone, n + 1);
}
}  // namespace

// Thread entry; the parameter is not read.
GUEST_FN(8004AA08, 3072, flow::loader_thread) {
  while (R32(kTextureRequestsDone) < 5) {
    if (R32(kTextureRequestsDone) < R32(kTextureRequestsPosted)) serve_one(c);
    sleep_ms(c, 10);
    irq_check(c);
  }
  if (R8(kSoundStarted) == 0) {
    call(c, kSoundInit);
    sleep_ms(c, 10);
    uint32_t saved = R8(kMemFlagByte);
    W8(kMemFlagByte, 0);
    call(c, kSoundFileLoad, kFirstSoundFile, 0u);
    call(c, kMemSetFlag, saved);
    call(c, kOverlayObjectLoadTexture);
    sleep_ms(c, 10);
    W8(kSoundStarted, 1);
  }
  sleep_ms(c, 10);
  while (RS32(kMenuCurrentScreen) == 0) {
    sleep_ms(c, 5);
    irq_check(c);
  }
  while (R32(kTextureRequestsDone) != R32(kTextureRequestsPosted)) {
    if (R32(kTextureRequestsDone) < R32(kTextureRequestsPosted)) serve_one(c);
    sleep_ms(c, 30);
    irq_check(c);
  }
  W32(kTextureRequestsDeferred, 0);
  call(c, kTexturePanelCreate);
  sleep_ms(c, 10);

  if (R8(kFrontendMovieStarted) == 0) {
    if (R32(kFrontendMovie) == 0) {
      uint32_t object = call<uint32_t>(c, kMemNew, 64u);
      if (object) {
        float z = RF32(kMovieZero);
        call(c, kMovieAccessorA, object, 0u, z, z, z, z, z);
      }
      W32(kFrontendMovie, object);
    }
    GuestFrame fr(c, 36);
    mem_copy(fr.at(0), kMovieNames, 36);
    int32_t i = int32_t(call<uint32_t>(c, kRand)) % 9;
    call(c, kMovieLayerInit, R32(kFrontendMovie), R32(fr.at(4 * uint32_t(i))), 1u);
    call(c, kMovieAccessorB, R32(kFrontendMovie), RF32(kMoviePlacement[0]),
         RF32(kMoviePlacement[1]), RF32(kMoviePlacement[2]), RF32(kMoviePlacement[3]),
         RF32(kMoviePlacement[4]));
    W8(kFrontendMovieStarted, 1);
  }
  sleep_ms(c, 10);

  if (R32(kOneTimeSetupDone) == 0) {
    W32(kOneTimeSetupDone, 1);
    call(c, kFrontendTextureLoad, R32(kFrontendTextureName));
    call(c, kScreenQuadsInit);
    pause(c);
    call(c, kSceneTableInstall, 0u);
    pause(c);
    call(c, kSceneRoutine);
    pause(c);
    call(c, kSoundFileLoad, kSecondSoundFile, 0u);
    pause(c);
    call(c, kFlowSetupTableFill, R32(kFlowSetupArg));
    pause(c);
    call(c, kFileSetLoad, kFileSetName);
    pause(c);
    call(c, kPlayerCursorsLoadTextures);
    pause(c);
  }
  W32(kLoaderFinished, 1);
  hle_os_thread_detach(kLoaderThreadRecord);
}
