// Shared set-up for the sound tests: the image constants of the sound time and the ramps, a
// clock whose count the test sets, the driver's voice routines and the name key faked, and
// builders for banks, entries, commands and operations in guest memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_players.h"
#include "game/sound/sound_voices.h"
#include "game/system/clock.h"
#include "tests/support/guest_test.h"

namespace sound_test {
namespace sp = sound::sound_player;
namespace sr = sound::sound_ramp;
namespace se = sound::sound_entry;
namespace sc = sound::sound_command;
namespace sv = sound::sound_voice;
namespace sb = sound::sound_bank;

// Seconds per clock count of the tests: 1/1024, so that counts give exact times.
inline constexpr float kTestSecondsPerCount = 1.0f / 1024.0f;
inline constexpr double kUnsignedBias = 4503599627370496.0;  // 2^52
inline constexpr double kSignedBias = 4503601774854144.0;    // 2^52 + 2^31

// Scratch memory of the tests.
inline constexpr uint32_t kBankArea = 0x80500000u;     // banks, 0x100 apart
inline constexpr uint32_t kEntryArea = 0x80510000u;    // entry arrays, 0x1000 apart per bank
inline constexpr uint32_t kCommandArea = 0x80540000u;  // commands, handed out in order
inline constexpr uint32_t kOpArea = 0x80600000u;       // fake operation routines, 0x100 apart
inline constexpr uint32_t kNameArea = 0x80620000u;     // name strings

inline uint32_t player_at(uint32_t i) { return sound::kSoundPlayerTable + sp::kSize * i; }
inline uint32_t voice_at(uint32_t v) { return sound::kSoundVoiceTable + sv::kSize * v; }
inline uint32_t ramp_at(uint32_t player, uint32_t i) { return player + sp::kRamps + sr::kSize * i; }
inline int32_t slot(uint32_t player, uint32_t i) { return RS32(player + sp::kSlots + 4 * i); }
inline std::vector<int32_t> slots(uint32_t player, uint32_t n = sp::kSlotCount) {
  std::vector<int32_t> out;
  for (uint32_t i = 0; i < n; ++i) out.push_back(slot(player, i));
  return out;
}
inline void set_slots(uint32_t player, std::vector<int32_t> values) {
  for (uint32_t i = 0; i < sp::kSlotCount; ++i)
    put_u32(player + sp::kSlots + 4 * i, uint32_t(i < values.size() ? values[i] : -1));
}

// One command of a program: opcode, due time, flags and its first operand word.
struct Cmd {
  uint32_t opcode;
  float time;
  uint32_t flags = 0;
  uint32_t operand = 0;
};

// An entry as the definitions leave it.
struct EntryDef {
  std::string name;  // its key is the name's first 8 bytes (see SoundPlayersFixture::name_key_)
  uint32_t id;
  uint32_t voices = 0;
  uint32_t start_mask = 0xFF;
  uint32_t priority = 128;
  std::vector<Cmd> program = {};
};

class SoundPlayersFixture : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f64(sound::kImgSoundTimeBias, kUnsignedBias);
    put_f32(sound::kImgSecondsPerCount, kTestSecondsPerCount);
    put_f32(sound::kImgFullProgress, 1.0f);
    put_f64(sound::kImgSignedBias, kSignedBias);
    put_f32(sound::kImgFirstStepTime, 0.0f);
    put_f64(sound::kImgMarkTimeBias, kUnsignedBias);
    put_f32(sound::kImgMarkSecondsPerCount, kTestSecondsPerCount);
    put_f32(sound::kImgMarkNoTime, -1.0f);
    put_f32(sound::kImgMarkWindow, 0.5f);
    clock_.body([this](Ctx* t) { t->r[3] = count_; });
    stop_.body([this](Ctx* t) { stopped.push_back(int32_t(t->r[3])); });
    level_.body([this](Ctx* t) {
      levels.push_back({int32_t(t->r[3]), int32_t(t->r[4])});
      t->r[3] = 0;
    });
    // The key of a name in these tests: its first 8 bytes, zero-padded.
    name_key_.body([](Ctx* t) {
      std::string s = get_str(t->r[5]).substr(0, 8);
      s.resize(8, '\0');
      if (t->r[3] != 0) put_bytes(t->r[3], std::vector<uint8_t>(s.begin(), s.end()));
    });
  }

  // The sound clock reads `seconds` (a multiple of 1/1024).
  void set_time(float seconds) { count_ = uint32_t(seconds * 1024.0f); }

  // A guest string of the test's own.
  uint32_t name(const std::string& s) {
    uint32_t a = kNameArea + name_next_;
    put_str(a, s);
    name_next_ += uint32_t(s.size() + 16) & ~15u;
    return a;
  }

  // Writes a bank with its entries and their programs into slot `bank_slot` (or leaves it
  // unregistered when the slot is -1); returns the bank.
  uint32_t bank(int32_t bank_slot, const std::string& bank_name,
                const std::vector<EntryDef>& entries) {
    uint32_t b = kBankArea + 0x100 * banks_made_;
    uint32_t array = kEntryArea + 0x1000 * banks_made_;
    ++banks_made_;
    std::string key = bank_name.substr(0, 8);
    key.resize(8, '\0');
    put_bytes(b + sb::kKey, std::vector<uint8_t>(key.begin(), key.end()));
    put_u32(b + sb::kEntries, array);
    put_u32(b + sb::kEntriesUsed, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      const EntryDef& d = entries[i];
      uint32_t e = array + se::kSize * uint32_t(i);
      std::string k = d.name.substr(0, 8);
      k.resize(8, '\0');
      put_bytes(e + se::kKey, std::vector<uint8_t>(k.begin(), k.end()));
      put_u32(e + se::kId, d.id);
      put_u32(e + se::kCommands, program(d.program));
      put_u32(e + se::kCount, uint32_t(d.program.size()));
      put_u32(e + se::kVoices, d.voices);
      put_u32(e + se::kStartMask, d.start_mask);
      put_u32(e + se::kPriority, d.priority);
      put_u32(e + se::kPlays, 0);
    }
    if (bank_slot >= 0) put_u32(sound::kSoundBankTable + 4 * uint32_t(bank_slot), b);
    return b;
  }
  static uint32_t entry_of(uint32_t bank, uint32_t i) {
    return R32(bank + sb::kEntries) + se::kSize * i;
  }

  // Lays out commands consecutively; returns the first.
  uint32_t program(const std::vector<Cmd>& cmds) {
    uint32_t first = kCommandArea + command_next_;
    for (const Cmd& k : cmds) {
      uint32_t a = kCommandArea + command_next_;
      put_u32(a + sc::kOpcode, k.opcode);
      put_f32(a + sc::kTime, k.time);
      put_u32(a + sc::kFlags, k.flags);
      put_u32(a + sc::kOperands, k.operand);
      command_next_ += sc::kSize;
    }
    return first;
  }
  static uint32_t command_of(uint32_t entry, uint32_t i) {
    return R32(entry + se::kCommands) + sc::kSize * i;
  }

  // Writes the operation table: opcode k -> the routine at kOpArea + 0x100 k, for each opcode
  // given, ended by a zero routine word.
  static void op_table(const std::vector<uint32_t>& opcodes) {
    uint32_t e = sound::kSoundOpTable;
    for (uint32_t op : opcodes) {
      put_u32(e + sound::sound_op_entry::kOpcode, op);
      put_u32(e + sound::sound_op_entry::kRoutine, op_routine(op));
      e += sound::sound_op_entry::kSize;
    }
    put_u32(e + sound::sound_op_entry::kOpcode, 0);
    put_u32(e + sound::sound_op_entry::kRoutine, 0);
  }
  static uint32_t op_routine(uint32_t opcode) { return kOpArea + 0x100 * opcode; }

  // A player put in use as a start leaves it, with the voices of `held` owned by it.
  void use_player(uint32_t player, uint32_t entry, std::vector<int32_t> held = {},
                  float start_time = 0.0f) {
    put_u32(player + sp::kEntry, entry);
    put_f32(player + sp::kStartTime, start_time);
    put_u32(player + sp::kStep, 0);
    put_u32(player + sp::kPending, 0);
    set_slots(player, held);
    for (int32_t v : held)
      if (v >= 0) put_u32(voice_at(uint32_t(v)) + sv::kOwner, player);
  }

  uint32_t count_ = 0;
  std::vector<int32_t> stopped;
  std::vector<std::pair<int32_t, int32_t>> levels;  // (voice, level)
  Fake clock_{sys::clock_elapsed_since};
  Fake stop_{sound::sound_sample_stop};
  Fake level_{sound::sound_sample_set_level};
  Fake name_key_{sound::sound_name_key};

 private:
  uint32_t banks_made_ = 0, command_next_ = 0, name_next_ = 0;
};
}  // namespace sound_test
