// Shared set-up for the definition loader's tests: the heaps and a game folder (SystemTest),
// the image data of sound_def_image.h, the size list faked by path, and the debug prints
// recorded. Helpers load a file through the real loader and read the bank back.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "formats/game/sound/sound_def_image.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/system/debug_print.h"
#include "tests/game/system/system_fixture.h"
#include "tests/support/guest_test.h"

class SoundDefTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    sound_test::put_definition_image();
  }

  // Writes `text` as the disc file files/snd/<file> and loads it by the name snd\<file>.
  uint32_t load(const std::string& text, const std::string& file = "test.def") {
    disc_file("snd/" + file, text);
    put_str(kNameAddr, "snd\\" + file);
    return sound::sound_manager_load_bank(&c, kNameAddr);
  }

  // Guest text of a test's own at a scratch address.
  uint32_t text(const std::string& s, uint32_t at = kTextAddr) {
    put_str(at, s);
    return at;
  }

  // Records of a bank.
  static uint32_t entry(uint32_t bank, uint32_t i) {
    return R32(bank + sound::sound_bank::kEntries) + sound::sound_entry::kSize * i;
  }
  static uint32_t command(uint32_t bank, uint32_t i) {
    return R32(bank + sound::sound_bank::kCommands) + sound::sound_command::kSize * i;
  }
  static uint32_t descriptor(uint32_t bank, uint32_t i) {
    return R32(bank + sound::sound_bank::kDescriptors) + sound::sound_file_descriptor::kSize * i;
  }
  static uint32_t list(uint32_t bank, uint32_t i) {
    return R32(bank + sound::sound_bank::kLists) + sound::sound_choice_list::kSize * i;
  }
  static uint32_t operand(uint32_t cmd, uint32_t k) {
    return R32(cmd + sound::sound_command::kOperands + 4 * k);
  }
  static float operand_f(uint32_t cmd, uint32_t k) {
    return RF32(cmd + sound::sound_command::kOperands + 4 * k);
  }
  // The key of a name as the loader computes it.
  std::vector<uint8_t> key_of(const std::string& name) {
    put_str(kKeyName, name);
    sound::sound_name_key(&c, kKeyOut, 0u, kKeyName);
    return get_bytes(kKeyOut, 8);
  }
  std::string error_text() { return get_str(sound::kSoundDefErrorText); }
  // The format strings of the debug print calls made so far.
  std::vector<std::string> prints() const {
    std::vector<std::string> out;
    for (const FakeCall& k : debug_print_.calls()) out.push_back(get_str(k.arg(0)));
    return out;
  }
  // The messages of the parser's reports ("file(line): message" calls) as they read at the
  // call, with their lines.
  std::vector<std::pair<uint32_t, std::string>> reports() const { return reports_; }

  static constexpr uint32_t kNameAddr = 0x80500000u, kTextAddr = 0x80500400u;
  static constexpr uint32_t kKeyName = 0x80500800u, kKeyOut = 0x80500C00u;

  // The size list: by path, 0 for a path it does not list.
  std::map<std::string, uint32_t> sizes;
  Fake size_lookup_{sound::sound_file_size_lookup, [this](Ctx* k) {
                      auto it = sizes.find(get_str(k->r[3]));
                      k->r[3] = it == sizes.end() ? 0u : it->second;
                    }};
  Fake debug_print_{sys::debug_print};
  std::vector<std::pair<uint32_t, std::string>> reports_;
  Fake debug_alt_{sys::debug_print_alt, [this](Ctx* k) {
                    if (k->r[3] == sound::kImgDefReportFormat)
                      reports_.push_back({k->r[5], get_str(k->r[6])});
                  }};
};
