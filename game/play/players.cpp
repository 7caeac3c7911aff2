// Player records: their boot set-up, their initialisation (full, for a game, or of the current
// result only) and the start of a session.
#include "game/play/players.h"

#include "game/draw2d/texture_manager.h"
#include "game/effects/status_display.h"
#include "game/play/player_routines.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace play;

namespace {
namespace pr = player_record;
namespace res = player_result;

// Clears a result block and gives it the saved name and the record's partner_mode.
void result_clear(Ctx* c, uint32_t rec, uint32_t block, uint32_t name) {
  crt::memset(c, block, 0, res::kSize);
  crt::strcpy(c, block + res::kName, name);
  W8(block + res::kPartnerMode, R8(rec + pr::kPartnerMode));
}
}  // namespace

GUEST_FN(800863C0, 152, play::players_boot_init) {
  for (uint32_t i = 0; i < pr::kPlayerCount; ++i) {
    W8(player(i) + pr::kGameOver, 0);
    W32(player(i) + pr::kState, uint32_t(pr::kStateIdle));
    player_record_init(c, i, 1u, 1u);
  }
  effects::status_display_load(c);
  W32(kPlayersTexture, uint32_t(draw2d::texture_load(c, kPlayersTextureName, 0, 0, 0)));
}

GUEST_FN(80086458, 540, play::player_record_init) {
  const uint32_t player = c->r[3];
  const bool full = uint8_t(c->r[4]) != 0, game = uint8_t(c->r[5]) != 0;
  if (player > 1) return;
  const uint32_t rec = play::player(player);
  GuestFrame fr(c, 8);
  const uint32_t name = fr.at(0);
  W32(name, 0);
  W32(name + 4, 0);
  // The kept name passes through an 8-byte buffer: copy at most 7 characters so that a name
  // left unterminated in the record cannot run over the guest stack.
  if (R8(rec + pr::kKeepName) != 0)
    crt::string_copy_bounded(c, name, rec + pr::kResult, player_result::kNameMax);
  if (full) {
    W32(rec + pr::kPlayTimer, R32(kImgTimerFloor));
    W8(rec + pr::kFlag31, 0);
    W32(rec + pr::kCommitTimer, R32(kImgCommitTime));
    W8(rec + pr::kKeepName, 0);
    W8(rec + pr::kSpecialStock, 0);
    crt::memset(c, rec + pr::kResultKept, 0, res::kSize);
    crt::memset(c, rec + pr::kCompleted, 0, pr::kCompletedSize);
    crt::strcpy(c, rec + pr::kResultKept + res::kName, name);
    W8(rec + pr::kResultKept + res::kPartnerMode, R8(rec + pr::kPartnerMode));
    for (uint32_t a = 0; a < pr::kModeRows; ++a) {
      for (uint32_t b = 0; b < pr::kModeColumns; ++b) {
        const uint32_t block = rec + pr::kModeResults + pr::kModeStrideA * a + pr::kModeStrideB * b;
        crt::memset(c, block, 0, res::kSize);
        if (R8(rec + pr::kKeepName) != 1)
          crt::format_into_buffer(c, block + res::kName, kPlayerDefaultNameFormat, player + 1);
        W8(block + res::kPartnerMode, R8(rec + pr::kPartnerMode));
        irq_check(c);
      }
    }
  }
  if (full || game) {
    crt::memset(c, rec + pr::kResultGame, 0, res::kSize);
    crt::memset(c, rec + pr::kStats, 0, pr::kStatsSize);
    crt::strcpy(c, rec + pr::kResultGame + res::kName, name);
    W8(rec + pr::kResultGame + res::kPartnerMode, R8(rec + pr::kPartnerMode));
    W16(rec + pr::kCombo, 0);
    W8(rec + pr::kComboAux, 0);
  }
  result_clear(c, rec, rec + pr::kResult, name);
  W16(rec + pr::kHeldCount, 0);
  W32(rec + pr::kHeldObject, 0xFFFFFFFFu);
  W32(rec + pr::kHeldTimer, R32(kImgTimerFloor));
  W8(rec + pr::kGameOver, 0);
  W32(rec + pr::kHitTimer, R32(kImgHitTimeStart));
}

GUEST_FN(80086674, 52, play::players_session_begin) {
  for (uint32_t i = 0; i < pr::kPlayerCount; ++i) {
    W32(player(i) + pr::kSessionTimer, R32(kImgTimerFloor));
    W8(player(i) + pr::kInSession, 1);
  }
}
