// The sound-definition files: a file of the game folder loaded by the sound manager's bank
// loader (both passes, every keyword handler, nested blocks), with the image data the tests use.
//
// Input: byte 0 a mode (bit 0: the name has no folder; bit 1: the loader's k-th allocation
// fails, k = byte 1 mod 8; bit 2: the name starts with enough "." folders to run past the
// loader's 256-byte name buffers), then the file. A missing header byte counts as 0.
//
// Afterwards: the file is closed, the heaps are consistent, the image data (keyword tables,
// texts) is unchanged, nothing outside the loader's globals, the bank table and its blocks was
// written (the sound tables beside them and the caller's stack included), and a bank that was
// made is registered and holds only records within its arrays: counts within capacities,
// entries whose programs lie in the command array with at most 16 voices, descriptors whose
// paths end within their field, choice lists whose choices lie in the choice array and name
// descriptors of the bank.
#include <string>
#include <vector>

#include "formats/game/sound/sound_def_image.h"
#include "fuzz/fuzz_guest.h"
#include "fuzz/fuzz_target.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_operations.h"
#include "game/sound/sound_voices.h"
#include "game/system/files.h"
#include "runtime/guest.h"
#include "sdk/crt/guest_text.h"

namespace {
using namespace fuzz_guest;
namespace sb = sound::sound_bank;
namespace se = sound::sound_entry;
namespace sc = sound::sound_command;
namespace sd = sound::sound_file_descriptor;
namespace sl = sound::sound_choice_list;
namespace sh = sound::sound_choice;

constexpr uint32_t kName = kScratch;
// The image data the loader reads: texts and formats, and the keyword tables.
constexpr uint32_t kTextsLo = 0x80191A00u, kTextsHi = 0x80192600u;
constexpr uint32_t kTablesLo = sound::kSoundDefKeywords,
                   kTablesHi = sound::kSoundDefChoiceKeywords + 2 * sound::sound_keyword::kSize + 1;

int g_fail_at = -1, g_allocs = 0;
HostFn g_alloc = nullptr;

// The size list: a size from the path's length.
void fake_size_lookup(Ctx* c) { c->r[3] = 100u * crt_strlen(c->r[3]); }
void failing_alloc(Ctx* c) {
  if (g_allocs++ == g_fail_at) {
    c->r[3] = 0;
    return;
  }
  g_alloc(c);
}

class Overrides {
 public:
  Overrides() {
    put(sound::sound_file_size_lookup, fake_size_lookup);
    g_alloc = fn_override(sound::sound_def_alloc, failing_alloc);
    saved_.push_back({sound::sound_def_alloc, g_alloc});
  }
  ~Overrides() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) fn_override(it->first, it->second);
  }

 private:
  void put(uint32_t addr, HostFn fn) { saved_.push_back({addr, fn_override(addr, fn)}); }
  std::vector<std::pair<uint32_t, HostFn>> saved_;
};

bool within(uint32_t a, uint32_t size, uint32_t base, uint32_t cap_bytes) {
  return a >= base && uint64_t(a) + size <= uint64_t(base) + cap_bytes;
}

void check_bank(uint32_t bank) {
  FUZZ_CHECK(R32(sound::kSoundBankTable) == bank, "the bank is not in the first slot");
  struct Array {
    uint32_t used, cap;
    const char* what;
  } arrays[] = {{sb::kDescriptorsUsed, sb::kDescriptorsCap, "descriptors"},
                {sb::kEntriesUsed, sb::kEntriesCap, "entries"},
                {sb::kCommandsUsed, sb::kCommandsCap, "commands"},
                {sb::kListsUsed, sb::kListsCap, "choice lists"},
                {sb::kChoicesUsed, sb::kChoicesCap, "choices"}};
  for (const Array& a : arrays)
    FUZZ_CHECK(R32(bank + a.used) <= R32(bank + a.cap), std::string(a.what) + " beyond capacity");
  const uint32_t cmds = R32(bank + sb::kCommands),
                 cmd_bytes = R32(bank + sb::kCommandsCap) * sc::kSize;
  for (uint32_t i = 0; i < R32(bank + sb::kEntriesUsed); ++i) {
    const uint32_t e = R32(bank + sb::kEntries) + se::kSize * i;
    const uint32_t n = R32(e + se::kCount);
    if (n)
      FUZZ_CHECK(within(R32(e + se::kCommands), n * sc::kSize, cmds, cmd_bytes),
                 "an entry's program lies outside the command array");
    FUZZ_CHECK(R32(e + se::kVoices) <= sound::kSoundSlots, "an entry uses more than 16 voices");
  }
  const uint32_t descs = R32(bank + sb::kDescriptors);
  const uint32_t ndesc = R32(bank + sb::kDescriptorsUsed);
  for (uint32_t i = 0; i < ndesc; ++i) {
    const uint32_t d = descs + sd::kSize * i;
    FUZZ_CHECK(crt_strnlen(d + sd::kPath, sd::kPathSize) < sd::kPathSize,
               "a descriptor's path runs past its field");
  }
  const uint32_t choices = R32(bank + sb::kChoices);
  const uint32_t choice_bytes = R32(bank + sb::kChoicesCap) * sh::kSize;
  for (uint32_t i = 0; i < R32(bank + sb::kListsUsed); ++i) {
    const uint32_t l = R32(bank + sb::kLists) + sl::kSize * i;
    const uint32_t n = R32(l + sl::kCount);
    if (!n) continue;
    FUZZ_CHECK(within(R32(l + sl::kChoices), n * sh::kSize, choices, choice_bytes),
               "a list's choices lie outside the choice array");
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t d = R32(R32(l + sl::kChoices) + sh::kSize * k + sh::kDescriptor);
      FUZZ_CHECK(within(d, sd::kSize, descs, ndesc * sd::kSize) && (d - descs) % sd::kSize == 0,
                 "a choice names no descriptor of the bank");
    }
  }
}
}  // namespace

DM_FUZZ_TARGET(sound_defs) {
  Ctx c;
  reset(&c);
  Overrides overrides;
  const uint8_t mode = input.size() > 0 ? input[0] : 0;
  g_fail_at = (mode & 2) ? int((input.size() > 1 ? input[1] : 0) % 8) : -1;
  g_allocs = 0;
  FuzzInput file = input.size() > 2 ? input.subspan(2) : FuzzInput{};
  write_scratch_file("files/snd/fuzz.def", file);
  std::string name = (mode & 1) ? "snd/fuzz.def" : "snd\\fuzz.def";
  if (mode & 4) {
    std::string deep;
    for (uint32_t i = 0; i < 130; ++i) deep += ".\\";
    name = deep + name;
  }
  put_guest_str(kName, name);
  sound_test::put_definition_image();
  const std::vector<uint8_t> texts = [] {
    std::vector<uint8_t> v(kTextsHi - kTextsLo);
    mem_read_block(kTextsLo, v.data(), uint32_t(v.size()));
    return v;
  }();
  std::vector<uint8_t> tables(kTablesHi - kTablesLo);
  mem_read_block(kTablesLo, tables.data(), uint32_t(tables.size()));

  // Beside the loader's globals: the end of the player table, the voice table and what
  // follows, the room below the folder, the sample handles after the values.
  std::vector<Canary> canaries = far_canaries(c);
  canaries.push_back({sound::kSoundBankTable - 256, 256});
  canaries.push_back({sound::kSoundVoiceTable, 896});
  canaries.push_back({sound::kSoundDefFolder - 256, 256});
  canaries.push_back(
      {sound::kSoundDefValues + sound::kSoundDefValueCount * sound::sound_def_value::kSize, 128});
  fill_canaries(canaries);
  StackWatch stack(&c);

  const uint32_t bank = sound::sound_manager_load_bank(&c, kName);
  FUZZ_CHECK(crt_read_str(sound::kSoundDefFileName, 256) == name.substr(0, 255),
             "the name kept for the messages");

  stack.check("the bank loader");
  check_canaries(canaries, "the bank loader");
  check_heaps("the bank loader");
  FUZZ_CHECK(R32(sys::kOpenFileCount) == 0, "the definition file stayed open");
  std::vector<uint8_t> after(texts.size());
  mem_read_block(kTextsLo, after.data(), uint32_t(after.size()));
  FUZZ_CHECK(after == texts, "the image's texts changed");
  after.resize(tables.size());
  mem_read_block(kTablesLo, after.data(), uint32_t(after.size()));
  FUZZ_CHECK(after == tables, "the keyword tables changed");
  if (bank)
    check_bank(bank);
  else
    FUZZ_CHECK(R32(sound::kSoundBankTable) == 0, "a failed load registered a bank");
}

DM_FUZZ_SEEDS(sound_defs) {
  auto with = [](uint8_t mode, uint8_t k, const std::string& text) {
    std::vector<uint8_t> v{mode, k};
    v.insert(v.end(), text.begin(), text.end());
    return v;
  };
  return {with(0, 0, sound_test::sample_definition(60)),
          with(1, 0, sound_test::sample_definition(30)),
          with(2, 3, sound_test::sample_definition(30)),
          with(0, 0,
               "SOUND 1 'a' 1-2 0x10+1\n[1.5] PLAY 0 'x y.wav' 1\nWAIT 0\nEND\n"
               "LIST 'l' 50\nPICK 'p.wav' 1\nPICK 'q.wav', 3\nEND\nSOUND 2 'b'\n"
               "ONMARK 2047 CHOOSE 15 'l' 1\n[+0.5] RATE 3 100 -1\nEND\n\n"),
          with(0, 0,
               "DEFINE " + std::string(60, 'v') + " 3\nSOUND 1 '" + std::string(300, 'n') +
                   "'\nEND\nx\n"),
          with(0, 0, "LIST 'a' 1\nLIST 'b' 1\nPICK 'x' 1\nEND\nSOUND 1 'q\nx\n"),
          with(0, 0, ""),
          with(4, 0, sound_test::sample_definition(30))};
}
