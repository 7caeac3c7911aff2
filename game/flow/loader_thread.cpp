// The loader thread: started by the front end on its first frame, it serves the deferred
// texture requests the menus post while they are built, starts the sound system (once per run),
// the front end's texture panel and a background movie chosen at random, performs the game's
// one-time scene and resource set-up on its first run, then reports that it has finished and
// detaches itself.
#include "game/flow/loader_thread.h"

#include "game/draw2d/ranking_board.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_table.h"
#include "game/frontend/language_texts.h"
#include "game/sound/sound_facade.h"
#include "game/system/file_sets.h"
#include "game/system/memory.h"
#include "game/system/resource_sets.h"
#include "game/system/ticks.h"
#include "game/video/cursors.h"
#include "game/video/movie_names.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"

using namespace flow;

namespace {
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
  uint32_t entry = kTextureRequestQueue + n * texture_request::kSize;
  uint32_t saved = R8(sys::kMemFlagByte);
  W8(sys::kMemFlagByte, 0);
  int32_t handle = draw2d::texture_load(c, entry + texture_request::kName, 0, 0u, 0u);
  W32(R32(entry + texture_request::kDestination), uint32_t(handle));
  sys::mem_set_flag(c, saved);
  W32(kTextureRequestsDone, n + 1);
}
}  // namespace

// Thread entry; the parameter is not read.
GUEST_FN(8004AA08, 2132, flow::loader_thread) {
  while (R32(kTextureRequestsDone) < kLoaderFirstRequests) {
    if (R32(kTextureRequestsDone) < R32(kTextureRequestsPosted)) serve_one(c);
    sleep_ms(c, 10);
    irq_check(c);
  }
  if (R8(kLoaderSoundStarted) == 0) {
    sound::sound_init(c);
    sleep_ms(c, 10);
    uint32_t saved = R8(sys::kMemFlagByte);
    W8(sys::kMemFlagByte, 0);
    sound::sound_file_load(c, kLoaderFirstSoundFile, 0u);
    sys::mem_set_flag(c, saved);
    video::overlay_object_load_texture(c);
    sleep_ms(c, 10);
    W8(kLoaderSoundStarted, 1);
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
  draw2d::texture_panel_create(c);
  sleep_ms(c, 10);

  if (R8(kFrontendMovieStarted) == 0) {
    if (R32(kFrontendMovie) == 0) {
      uint32_t object = sys::mem_new(c, kFrontendMovieSize);
      if (object) {
        float z = RF32(kFrontendZero);
        video::movie_accessor_a(c, object, 0u, z, z, z, z, z);
      }
      W32(kFrontendMovie, object);
    }
    GuestFrame fr(c, 4 * kFrontendMovieCount);
    crt::memcpy(c, fr.at(0), kFrontendMovieNames, 4 * kFrontendMovieCount);
    int32_t i = crt::rand(c) % int32_t(kFrontendMovieCount);
    video::movie_layer_init(c, R32(kFrontendMovie), R32(fr.at(4 * uint32_t(i))), 1);
    video::movie_accessor_b(c, R32(kFrontendMovie), RF32(kFrontendMoviePlaceA),
                            RF32(kFrontendMoviePlaceB), RF32(kFrontendMoviePlaceC),
                            RF32(kFrontendMoviePlaceD), RF32(kFrontendMoviePlaceE));
    W8(kFrontendMovieStarted, 1);
  }
  sleep_ms(c, 10);

  if (R32(kLoaderSetupDone) == 0) {
    W32(kLoaderSetupDone, 1);
    frontend::frontend_texture_load(c, R32(kPauseOverlayBlock));
    draw2d::screen_quads_init(c);
    pause(c);
    // The guest passes 0 in r3, which the installation does not read.
    c->r[3] = 0;
    scene_table_install.tail(c);
    pause(c);
    screen_modules_init(c);
    pause(c);
    sound::sound_file_load(c, kLoaderSecondSoundFile, 0u);
    pause(c);
    flow_setup_table_fill(c, R32(kGameSettings + flow::game_settings::kLevelA));
    pause(c);
    sys::file_set_load(c, kLoaderFileSetName);
    pause(c);
    video::player_cursors_load_textures(c);
    pause(c);
    log_line("loader",
             "one-time set-up done: scene table, sound files, flow set-up, file set, "
             "cursor textures");
  }
  W32(kLoaderFinished, 1);
  hle_os_thread_detach(kLoaderThreadRecord);
}
