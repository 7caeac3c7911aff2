// One step of the sound update job (sound_players_tick) with all 32 players running programs.
//
// The players are started through sound_player_start from one bank of 32 entries: 16 take one
// voice each, 16 run voiceless. Each program is a label, timed commands and a jump back to the
// label (the jump's time shift keeps every player running for good). The operations are small
// routines of the benchmark at the addresses its operation table names: a level ramp through
// sound_ramp_add, an event word through sound_event_push, a mark through sound_mark_set, and
// commands that wait for that mark. The sound clock advances 30 ms per tick, as the job's
// period does; the driver's per-voice calls are counted no-ops, so the figure is the players'
// own.
//
// BM_SoundTick_Steady: about three commands come due per player per tick, and each voiced
// player has three or four level ramps running. BM_SoundTick_FullBudget: every player runs the
// 100 commands a step call may look at, every tick (the bound the stepper sets).
// Counters: commands run per tick, and the tick's share of the 30 ms period in percent.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/bench_support.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_voices.h"
#include "game/system/clock.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"

namespace {
namespace sp = sound::sound_player;
namespace sc = sound::sound_command;
namespace se = sound::sound_entry;

constexpr uint32_t kBank = 0x81000000u, kEntries = 0x81000100u, kCommands = 0x81010000u,
                   kOps = 0x81200000u;
constexpr uint32_t kOpLabel = 15, kOpLevel = 2, kOpEvent = 3, kOpMark = 4, kOpGoto = 5;
constexpr uint32_t kTickCounts = 30;  // clock counts (milliseconds) per tick

uint32_t g_count = 0;
uint64_t g_commands = 0;

uint32_t op_addr(uint32_t opcode) { return kOps + 0x100 * opcode; }

void clock_now(Ctx* c) { c->r[3] = g_count; }
void driver_nop(Ctx* c) { c->r[3] = 0; }
void op_label(Ctx* c) {
  ++g_commands;
  c->r[3] = 0;
}
void op_level(Ctx* c) {
  ++g_commands;
  uint32_t cmd = c->r[3], player = c->r[4];
  int32_t voice = RS32(player + sp::kSlots);
  int32_t level = RS32(cmd + sc::kOperands);
  if (voice >= 0 && sound::sound_ramp_add(c, cmd, player, level, voice, 0.5f) != 0)
    sound::sound_sample_set_level(c, voice, level);
  c->r[3] = 0;
}
void op_event(Ctx* c) {
  ++g_commands;
  sound::sound_event_push(c, R32(c->r[3] + sc::kOperands));
  c->r[3] = 0;
}
void op_mark(Ctx* c) {
  ++g_commands;
  sound::sound_mark_set(c, R32(c->r[3] + sc::kOperands));
  c->r[3] = 0;
}
// Back to the entry's first command with the time shift of a jump.
void op_goto(Ctx* c) {
  ++g_commands;
  uint32_t player = c->r[4], time_word = c->r[5];
  uint32_t entry = R32(player + sp::kEntry);
  uint32_t here = R32(entry + se::kCommands) + sc::kSize * R32(player + sp::kStep);
  float shift = RF32(here + sc::kTime) - RF32(R32(entry + se::kCommands) + sc::kTime);
  WF32(player + sp::kStartTime, RF32(player + sp::kStartTime) + shift);
  WF32(time_word, RF32(time_word) - shift);
  W32(player + sp::kStep, 0);
  c->r[3] = 0;
}

// Replaces the host function at an address for the benchmark's length.
class Override {
 public:
  Override(uint32_t addr, HostFn fn) : addr_(addr), old_(fn_override(addr, fn)) {}
  ~Override() { fn_override(addr_, old_); }
  Override(const Override&) = delete;
  Override& operator=(const Override&) = delete;

 private:
  uint32_t addr_;
  HostFn old_;
};

struct Command {
  uint32_t opcode;
  float time;
  uint32_t flags = 0, operand = 0;
};

// Player i's program. Steady: commands every 10 ms over 0.3 s (a level ramp every 0.1 s, a mark
// and a command waiting for it, events), then the jump. Full budget: 98 events at 0 between the
// label and the jump, all due at once.
std::vector<Command> program(uint32_t i, bool full_budget) {
  std::vector<Command> p = {{kOpLabel, 0.0f}};
  if (full_budget) {
    for (uint32_t k = 0; k < 98; ++k) p.push_back({kOpEvent, 0.0f, 0, k});
    p.push_back({kOpGoto, 0.0f});
    return p;
  }
  for (uint32_t k = 1; k < 30; ++k) {
    float t = 0.01f * float(k);
    uint32_t mark = 100 + i;
    if (k % 10 == 0)
      p.push_back({kOpLevel, t, 0, 40 + 20 * (k / 10)});
    else if (k % 10 == 3)
      p.push_back({kOpMark, t, 0, mark});
    else if (k % 10 == 5)
      p.push_back({kOpEvent, t, 1u | (mark << 16), k});  // runs when the mark is there
    else
      p.push_back({kOpEvent, t, 0, i << 8 | k});
  }
  p.push_back({kOpGoto, 0.3f});
  return p;
}

// Lays out the bank and starts all 32 players (16 on one voice each, 16 voiceless).
void setup(Ctx* c, bool full_budget) {
  runtime_reset();
  WF64(sound::kImgSoundTimeBias, 4503599627370496.0);
  WF32(sound::kImgSecondsPerCount, 0.001f);
  WF32(sound::kImgFullProgress, 1.0f);
  WF64(sound::kImgSignedBias, 4503601774854144.0);
  WF32(sound::kImgFirstStepTime, 0.0f);
  WF64(sound::kImgMarkTimeBias, 4503599627370496.0);
  WF32(sound::kImgMarkSecondsPerCount, 0.001f);
  WF32(sound::kImgMarkNoTime, -1.0f);
  WF32(sound::kImgMarkWindow, 0.1f);
  uint32_t e = sound::kSoundOpTable;
  for (uint32_t op : {kOpLabel, kOpLevel, kOpEvent, kOpMark, kOpGoto}) {
    W32(e + sound::sound_op_entry::kOpcode, op);
    W32(e + sound::sound_op_entry::kRoutine, op_addr(op));
    e += sound::sound_op_entry::kSize;
  }
  W32(e + sound::sound_op_entry::kRoutine, 0);

  W32(kBank + sound::sound_bank::kEntries, kEntries);
  W32(kBank + sound::sound_bank::kEntriesUsed, sound::kSoundPlayerCount);
  uint32_t cmd = kCommands;
  for (uint32_t i = 0; i < sound::kSoundPlayerCount; ++i) {
    uint32_t entry = kEntries + se::kSize * i;
    std::vector<Command> p = program(i, full_budget);
    W32(entry + se::kId, i);
    W32(entry + se::kCommands, cmd);
    W32(entry + se::kCount, uint32_t(p.size()));
    W32(entry + se::kVoices, i < 16 ? 1 : 0);
    W32(entry + se::kStartMask, i < 16 ? 1u << i : 0xFFFFu);
    W32(entry + se::kPriority, 128);
    for (const Command& k : p) {
      W32(cmd + sc::kOpcode, k.opcode);
      WF32(cmd + sc::kTime, k.time);
      W32(cmd + sc::kFlags, k.flags);
      W32(cmd + sc::kOperands, k.operand);
      cmd += sc::kSize;
    }
  }
  g_count = 1000;
  for (uint32_t i = 0; i < sound::kSoundPlayerCount; ++i) {
    g_count += 1;  // staggered starts
    sound::sound_player_start(c, kBank, i, 255u);
  }
}

void run(benchmark::State& st, bool full_budget) {
  Override clock(sys::clock_elapsed_since, clock_now),
      level(sound::sound_sample_set_level, driver_nop), stop(sound::sound_sample_stop, driver_nop);
  Override label(op_addr(kOpLabel), op_label), lvl(op_addr(kOpLevel), op_level),
      event(op_addr(kOpEvent), op_event), mark(op_addr(kOpMark), op_mark),
      jump(op_addr(kOpGoto), op_goto);
  Ctx c = bench_guest_ctx();
  setup(&c, full_budget);
  // Warm up into the steady state before measuring.
  for (int k = 0; k < 100; ++k) {
    g_count += kTickCounts;
    sound::sound_players_tick(&c, sound::kSoundPlayerTable);
  }
  g_commands = 0;
  uint64_t ticks = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : st) {
    g_count += kTickCounts;
    sound::sound_players_tick(&c, sound::kSoundPlayerTable);
    ++ticks;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  uint32_t active = 0;
  for (uint32_t i = 0; i < sound::kSoundPlayerCount; ++i)
    active += R32(sound::kSoundPlayerTable + sp::kSize * i + sp::kEntry) != 0;
  if (active != sound::kSoundPlayerCount) st.SkipWithError("a player ended");
  st.counters["commands_per_tick"] = double(g_commands) / double(ticks ? ticks : 1);
  st.counters["period_share_pct"] = seconds / double(ticks ? ticks : 1) / 0.030 * 100.0;
}

void BM_SoundTick_Steady(benchmark::State& st) { run(st, false); }
BENCHMARK(BM_SoundTick_Steady)->Unit(benchmark::kMicrosecond);

void BM_SoundTick_FullBudget(benchmark::State& st) { run(st, true); }
BENCHMARK(BM_SoundTick_FullBudget)->Unit(benchmark::kMicrosecond);
}  // namespace
