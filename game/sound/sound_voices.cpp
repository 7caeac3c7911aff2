// Voice allocation: a run of the entry's voice count of consecutive voices for a starting
// player, beginning at a voice its start mask allows.
#include "game/sound/sound_voices.h"

#include "game/sound/sound_definitions.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_stop.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

namespace {
namespace sp = sound::sound_player;
namespace sv = sound::sound_voice;

uint32_t voice_at(uint32_t v) { return sound::kSoundVoiceTable + sv::kSize * v; }
uint32_t owner(uint32_t v) { return R32(voice_at(v) + sv::kOwner); }
uint32_t priority(uint32_t v) { return R32(voice_at(v) + sv::kPriority); }

// True when every voice of the run s .. s+n-1 passes the test.
template <class Test>
bool run_passes(uint32_t s, uint32_t n, Test test) {
  for (uint32_t j = 0; j < n; ++j)
    if (!test(s + j)) return false;
  return true;
}

// Chooses the first voice of the run, or -1. Start indices run from 0 while below 17 - n;
// only those whose bit the mask sets are candidates. Passes in order: a free run; a run of
// free or strictly lower-priority voices; for one voice, the one whose holder started earliest
// among those of equal or lower priority (ties keep the lower index); for more, the first run
// of free or equal-or-lower-priority voices.
int32_t choose_run(Ctx* c, uint32_t n, uint32_t prio, uint32_t mask) {
  const uint32_t limit = sound::kSoundVoiceCount + 1 - n;
  auto candidate = [&](uint32_t s) { return (mask & (1u << s)) != 0; };
  for (uint32_t s = 0; s < limit; ++s, irq_check(c))
    if (candidate(s) && run_passes(s, n, [](uint32_t v) { return owner(v) == 0; }))
      return int32_t(s);
  for (uint32_t s = 0; s < limit; ++s, irq_check(c))
    if (candidate(s) &&
        run_passes(s, n, [&](uint32_t v) { return owner(v) == 0 || priority(v) < prio; }))
      return int32_t(s);
  if (n == 1) {
    int32_t best = -1;
    for (uint32_t s = 0; s < limit; ++s, irq_check(c)) {
      if (!candidate(s) || priority(s) > prio) continue;
      if (best < 0 ||
          RF32(owner(s) + sp::kStartTime) < RF32(owner(uint32_t(best)) + sp::kStartTime))
        best = int32_t(s);
    }
    return best;
  }
  for (uint32_t s = 0; s < limit; ++s, irq_check(c))
    if (candidate(s) &&
        run_passes(s, n, [&](uint32_t v) { return owner(v) == 0 || priority(v) <= prio; }))
      return int32_t(s);
  return -1;
}

// The allocation shared by both forms (`position` only for the positional one). An entry asking
// for more voices than there are fails like one that finds no run.
uint32_t allocate(Ctx* c, uint32_t player, uint32_t prio, uint32_t mask, uint32_t position,
                  bool positional) {
  uint32_t n = R32(R32(player + sp::kEntry) + sound::sound_entry::kVoices);
  int32_t s = n <= sound::kSoundVoiceCount ? choose_run(c, n, prio, mask) : -1;
  if (s < 0) {
    uint32_t clear = n < sp::kSlotCount ? n : sp::kSlotCount;
    for (uint32_t j = 0; j < clear; ++j) W32(player + sp::kSlots + 4 * j, uint32_t(-1));
    return 0;
  }
  uint32_t taken = 0;
  for (uint32_t j = 0; j < n; ++j) {
    uint32_t v = uint32_t(s) + j;
    sound::sound_player_drop_voice(c, owner(v), v);
    W32(voice_at(v) + sv::kOwner, player);
    W32(voice_at(v) + sv::kPriority, prio);
    if (positional) {
      W32(voice_at(v) + sv::kPositional, 1);
      sys::memcpy_flush(c, voice_at(v) + sv::kPosition, position, 12u);
    }
    W32(player + sp::kSlots + 4 * j, v);
    taken |= 1u << v;
    irq_check(c);
  }
  return taken;
}
}  // namespace

// r3 = player, r4 = priority, r5 = start mask: r3 = the voice mask, or 0 (the player's first n
// slots then hold -1). The previous holder of each voice taken gives it up first.
GUEST_FN(8003E94C, 884, sound::sound_voices_allocate) {
  c->r[3] = allocate(c, c->r[3], c->r[4], c->r[5], 0, false);
}

// As sound_voices_allocate, r6 = position: each voice taken becomes positional (for good) and
// gets the position's 12 bytes.
GUEST_FN(8003ECC0, 896, sound::sound_voices_allocate_at) {
  c->r[3] = allocate(c, c->r[3], c->r[4], c->r[5], c->r[6], true);
}
