// The ranking scene's hooks: on entry the play's results go into the ranking lists; each player
// who reached a position enters a name (player 0 first, player 1 after a screen transition),
// then the positions reached are shown one after another by the display slots, and the scene
// asks for scene 8 when both players are out of play, else for the quit scene.
#include "game/scenes/ranking_scene.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/play/loadable_slots.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/scenes/ranking_names.h"
#include "game/scenes/ranking_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace scenes;

namespace {
namespace pr = play::player_record;
// kNone marks that no player is entering a name; masked with & 1, as the update does with the
// current player, 255 would read as player 1.
constexpr uint32_t kNone = 255, kTransitionNext = 5;

// The name buffer from the player's kept name, at most 7 characters (a full 8-character field
// has no terminator), or empty.
void name_setup(Ctx* c, uint32_t p) {
  // The whole buffer is zeroed first and the copy below stops one byte short of its size, so the
  // last byte stays zero and strlen ends inside the buffer.
  crt::memset(c, kRankingName, 0, kRankingNameSize);
  // ranking_name_commit sets this byte to 1 once it has stored a name, so a committed name can be
  // offered again.
  if (R8(play::player(p) + pr::kKeepName) == 1) {
    W8(kRankingNameValid, 1);
    crt::string_copy_bounded(c, kRankingName, play::player(p) + pr::kResult, kRankingNameSize - 1);
    W8(kRankingNameLen, crt::strlen(c, kRankingName));
  } else {
    W8(kRankingNameValid, 0);
    W8(kRankingNameLen, 0);
  }
}

// Both name phases register the same four slots. ranking_after_commit posts its messages to these
// slot numbers, so the numbering must stay in step with it.
void set_slots(Ctx* c) {
  play::loadable_slot_set(c, 0u, ranking_slot_data_clear.addr, name_entry_banner_frame.addr, 0u);
  play::loadable_slot_set(c, 1u, scene7_movie_load_a.addr, ranking_name_panel_frame.addr,
                          scene7_movie_release.addr);
  play::loadable_slot_set(c, 2u, ranking_slot_data_clear.addr, name_entry_panel_frame.addr, 0u);
  play::loadable_slot_set(c, 3u, scene7_movie_load_b.addr, ranking_slot3_frame.addr,
                          scene7_movie_release_b.addr);
}

// Clearing the committed byte is what lets ranking_name_commit run again for the second player.
// The two start times are copied as raw 32-bit words, which keeps the float bits unchanged.
void phase_start(void) {
  W32(kRankingTimer, R32(kRankingTimerStart));
  W32(kRankingElapsed, R32(kRankingElapsedStart));
  W8(kRankingStepDone, 0);
  W8(kRankingCommitted, 0);
  W8(kRankingAuxFlag, 0);
}

void draw(Ctx* c) {
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw(c);
}

int32_t next_scene() {
  return R32(play::player(0) + pr::kState) == 0 && R32(play::player(1) + pr::kState) == 0 ? 8 : 11;
}
}  // namespace

GUEST_FN(80028F50, 780, scenes::ranking_scene_enter) {
  play::loadable_slot_clear(c);
  draw2d::texture_panel_create(c);
  crt::memset(c, kRankingName, 0, kRankingNameSize);
  // Must precede the tests of the place counts below, which decide who enters a name.
  ranking_update(c);
  // With no position reached there is nothing to enter or show: state 4 makes the next update ask
  // for the next scene, and the cue, textures and slots are skipped.
  if (R8(kRankingPlaceCount) == 0 && R8(kRankingPlaceCount + 1) == 0) {
    W8(kRankingCurPlayer, kNone);
    W8(kRankingStepDone, 1);
    W32(kRankingState, 4);
    return;
  }
  if (R8(kRankingPlaceCount) == 0) {
    W8(kRankingCurPlayer, 1);
    W32(kRankingState, 2);
    name_setup(c, 1);
  } else {
    W8(kRankingCurPlayer, 0);
    W32(kRankingState, 0);
    name_setup(c, 0);
  }
  sound::sound_play_cue(c, kRankingBank, kRankingEnterCue);
  phase_start();
  const uint32_t names[kRankingTextureCount] = {
      kRankingTexture0, kRankingTexture1, kRankingTexture2, kRankingTexture3, kRankingTexture4};
  for (uint32_t i = 0; i < kRankingTextureCount; ++i)
    W32(kRankingTextures + 4 * i, uint32_t(draw2d::texture_load(c, names[i], 0, 0, -1)));
  set_slots(c);
}

GUEST_FN(8002925C, 144, scenes::ranking_scene_exit) {
  play::loadable_slot_clear(c);
  draw2d::texture_panel_destroy(c);
  sound::sound_play_cue(c, kRankingBank, kRankingExitCue);
  // Zero handles are skipped and the words cleared afterwards, so a later exit cannot release the
  // same handle twice.
  for (uint32_t i = 0; i < kRankingTextureCount; ++i) {
    const uint32_t handle = R32(kRankingTextures + 4 * i);
    if (handle != 0) draw2d::texture_release(c, int32_t(handle));
  }
  crt::memset(c, kRankingTextures, 0, 4 * kRankingTextureCount);
}

// Completion routine of the transition started in state 1. It repeats the entry set-up for player
// 1 but loads no textures, as those from the enter hook are still held.
GUEST_FN(800292EC, 328, scenes::ranking_scene_start_player2) {
  W32(kRankingState, 2);
  name_setup(c, 1);
  W8(kRankingCurPlayer, 1);
  phase_start();
  play::loadable_slot_clear(c);
  set_slots(c);
}

GUEST_FN(80029434, 740, scenes::ranking_scene_update) {
  const float dt = float(c->f[1][0]);
  int32_t result = 0;
  switch (R32(kRankingState)) {
    case 0:
    case 2: {
      const float t = RF32(kRankingTimer);
      // Tested before the timer is reduced: input counts when the timer is under the threshold, or
      // when it is still above the show time but this frame's step would use it up.
      const bool input =
          (t > RF32(kRankingShowTime) && dt >= t) || t < RF32(kRankingInputThreshold);
      if (input) {
        for (uint32_t p = 0; p < 2; ++p) {
          const uint32_t aim = video::aim(p);
          // A non-zero partner mode in player 0's record lets either player confirm the name. Two
          // requests in one frame are harmless, since the commit returns early once the committed
          // byte is set.
          if ((p == R8(kRankingCurPlayer) || R8(play::player(0) + pr::kPartnerMode) != 0) &&
              R32(aim + video::aim_record::kRequestB) != 0)
            ranking_name_commit(c, aim, video::aim_record::kSize * p);
        }
      }
      // If the commit could not start its transition, ranking_after_commit has already run, and
      // this step comes off the fresh show time.
      WF32(kRankingTimer, RF32(kRankingTimer) - dt);
      WF32(kRankingElapsed, RF32(kRankingElapsed) + dt);
      play::loadable_slot_run(c, dt);
      draw(c);
      break;
    }
    case 1:
    case 3: {
      play::loadable_slot_run(c, dt);
      if (R8(kRankingStepDone) == 1) {
        const uint32_t p = R8(kRankingCurPlayer) & 1;
        const uint32_t count = R8(kRankingPlaceCount + p);
        // The count is used up as positions are shown. With 3, ranking_after_commit posts the
        // first display, then 3 to 2 and 2 to 1 post one more each, and at 1 the phase ends.
        if (count > 1) {
          W8(kRankingPlaceCount + p, count - 1);
          W8(kRankingStepDone, 0);
          play::loadable_slot_post(c, 0u, 1);
        } else if (R32(kRankingState) == 3 || R8(kRankingPlaceCount + 1) == 0) {
          W32(kRankingState, 4);
        } else if (play::screen_transition_running(c) == 0) {
          play::screen_transition_start(c, int32_t(kTransitionNext),
                                        ranking_scene_start_player2.addr);
        }
      }
      draw(c);
      break;
    }
    case 4:
      // Zeroing both state words here makes next_scene return 8.
      if (R32(flow::kGameRecord + flow::game_record::kSelectorA) == 0) {
        for (uint32_t p = 0; p < 2; ++p) {
          W32(play::player(p) + pr::kState, 0);
          W8(play::player(p) + pr::kLives, 0);
        }
      }
      result = next_scene();
      break;
    default:
      sys::debug_print_alt(c, kRankingUnknownStateText);
      result = next_scene();
      break;
  }
  c->r[3] = uint32_t(result);
}
