#include "game/sound/sound_def_keywords.h"

#include <cmath>
#include <limits>

#include "game/sound/sound_definitions.h"
#include "game/system/files.h"
#include "tests/game/sound/sound_def_fixture.h"

namespace {
using namespace sound;
namespace sb = sound::sound_bank;
namespace se = sound::sound_entry;
namespace sc = sound::sound_command;
namespace sd = sound::sound_file_descriptor;
namespace sl = sound::sound_choice_list;
namespace sh = sound::sound_choice;
namespace sv = sound::sound_def_value;
using sound_test::kOpDuck;
using sound_test::kOpEnd;
using sound_test::kOpLevel;
using sound_test::kOpPlay;
using sound_test::kOpUnduck;

constexpr uint32_t kTime = 0x80501000u;  // the running time handed to a handler
constexpr uint32_t kSum = 0x80501010u;

// Handlers called directly on a bank of a few records of each kind, with the command record
// the parser would hand over next.
class SoundKeywordTest : public SoundDefTest {
 protected:
  void SetUp() override {
    SoundDefTest::SetUp();
    bank = sound::sound_bank_create(&c, 8u, 3u, 3u, 2u, 4u);
    ASSERT_NE(bank, 0u);
    put_str(kSoundDefFolder, "snd\\");
    WF32(kTime, 0.0f);
  }
  uint32_t rec() const { return command(bank, R32(bank + sb::kCommandsUsed)); }
  template <class H>
  int32_t run(const H& handler, const std::string& args) {
    return handler(&c, 0u, text(args), bank, rec(), kTime);
  }
  // A committed entry (as the entry keyword and the parser leave it) with `n` commands.
  uint32_t add_entry(uint32_t id) {
    uint32_t i = R32(bank + sb::kEntriesUsed);
    uint32_t e = entry(bank, i);
    W32(e + se::kId, id);
    W32(e + se::kCommands, rec());
    W32(e + se::kCount, 0);
    W32(e + se::kVoices, 0);
    W32(bank + sb::kEntriesUsed, i + 1);
    return e;
  }
  // Commits a command to the last entry, as the parser does.
  uint32_t commit(uint32_t opcode, float time, std::initializer_list<uint32_t> ops) {
    uint32_t r = rec();
    W32(r + sc::kOpcode, opcode);
    WF32(r + sc::kTime, time);
    uint32_t k = 0;
    for (uint32_t v : ops) W32(r + sc::kOperands + 4 * k++, v);
    W32(bank + sb::kCommandsUsed, R32(bank + sb::kCommandsUsed) + 1);
    uint32_t e = entry(bank, R32(bank + sb::kEntriesUsed) - 1);
    W32(e + se::kCount, R32(e + se::kCount) + 1);
    return r;
  }
  void define(uint32_t i, const std::string& name, uint32_t value) {
    put_str(kSoundDefValues + sv::kSize * i, name);
    W32(kSoundDefValues + sv::kSize * i + sv::kValue, value);
  }
  uint32_t bank = 0;
};

// ---- Number readers ------------------------------------------------------------------------

TEST_F(SoundKeywordTest, NumbersReadOnPastCharactersThatAreNoDigit) {
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"42", 42},    {"0x1F", 31},    {"0XfF", 255}, {"1,5", 1},        {"12ab", 12},
      {"1-2", 12},   {"10+20", 1020}, {"7 8", 7},    {"3\t4", 3},       {"0x", 0},
      {"0xg1", 1},   {"x9", 9},       {"", 0},       {"4294967296", 0},  // wraps
      {"0x1_0", 16}, {"0xa", 10},     {"0xA", 10},   {"0xfa", 250},      // the ends of each range
  };
  for (const Case& k : cases)
    EXPECT_EQ(sound::sound_def_parse_number(&c, text(k.text)), k.value) << k.text;
}

TEST_F(SoundKeywordTest, SumsAddNumbersAndNamedValues) {
  define(0, "big", 100);
  define(1, "small", 5);
  struct Case {
    const char* text;
    int32_t result;
    uint32_t value;
  } cases[] = {
      {"10+20", 0, 1040},  // the first number reads on past the '+': 1020 + 20
      {"5-3", 0, 50},      // 53 - 3
      {"  7", 0, 7},
      {"big", 0, 100},
      {"big+small", 0, 105},
      {"big-small", 0, 95},
      {"big,", 0, 100},    // one trailing comma is dropped
      {"1+ big", 0, 101},  // a blank after the operator: the next term is a name
      {"small-10", 0, uint32_t(5 - 10)},
      {"big 1", 0, 100},  // the sum ends at the first term's end
      {"1+", 0, 1},       // an empty name matches a free record (value 0)
      {"nothing", -1, 4096},
      {"1+nothing", -1, 4096},
      {"", -1, 4096},
      {" \t", -1, 4096},
  };
  for (const Case& k : cases) {
    W32(kSum, 0x12345678u);
    EXPECT_EQ(sound::sound_def_eval_sum(&c, text(k.text), kSum), k.result) << k.text;
    EXPECT_EQ(R32(kSum), k.value) << k.text;
  }
  // Unknown names are reported with debug_print.
  ASSERT_GE(debug_print_.count(), 2u);
  EXPECT_EQ(debug_print_.call(0).arg(0), kImgKwUnknownValue);
  EXPECT_EQ(get_str(debug_print_.call(0).arg(1)), "nothing");
  // A name fills the 256-byte copy with its terminator at 255 characters and is looked up (and
  // reported unknown); one more is refused before the lookup.
  const size_t prints = debug_print_.count();
  EXPECT_EQ(sound::sound_def_eval_sum(&c, text(std::string(255, 'n')), kSum), -1);
  ASSERT_EQ(debug_print_.count(), prints + 1);
  EXPECT_EQ(get_str(debug_print_.calls().back().arg(1)), std::string(255, 'n'));
  EXPECT_EQ(sound::sound_def_eval_sum(&c, text(std::string(256, 'n')), kSum), -1);
  EXPECT_EQ(debug_print_.count(), prints + 1);
  // A null text leaves the result alone.
  W32(kSum, 0x12345678u);
  EXPECT_EQ(sound::sound_def_eval_sum(&c, 0u, kSum), -1);
  EXPECT_EQ(R32(kSum), 0x12345678u);
  // With every record named, an empty name is unknown.
  for (uint32_t i = 2; i < kSoundDefValueCount; ++i) define(i, "v" + std::to_string(i), i);
  EXPECT_EQ(sound::sound_def_eval_sum(&c, text("1+"), kSum), -1);
  // The first of two equal names wins.
  define(5, "big", 7);
  EXPECT_EQ(sound::sound_def_eval_sum(&c, text("big"), kSum), 0);
  EXPECT_EQ(R32(kSum), 100u);
}

// ---- Sound-file descriptors ----------------------------------------------------------------

TEST_F(SoundKeywordTest, DescriptorsAreMadeOncePerName) {
  sizes["snd\\a.wav"] = 1000;
  sizes["snd\\b.wav"] = 24;
  W32(kSoundFileTotals + sound_file_totals::kBytes, 5);
  // A stale key in the first unused record is no descriptor: a new one is made over it.
  put_bytes(descriptor(bank, 0) + sd::kKey, key_of("a.wav"));
  uint32_t a = sound::sound_file_descriptor_get(&c, text("a.wav"), bank, 0u);
  ASSERT_EQ(a, descriptor(bank, 0));
  EXPECT_EQ(R32(bank + sb::kDescriptorsUsed), 1u);
  EXPECT_EQ(get_bytes(a + sd::kKey, 8), key_of("a.wav"));
  EXPECT_EQ(get_str(a + sd::kPath), "snd\\a.wav");
  struct Field {
    uint32_t off, value;
  } fields[] = {{sd::kFileSize, 1000}, {sd::kLoop, 0},     {sd::kZeroWordA, 0},
                {sd::kRate, 22050},    {sd::kChannels, 1}, {sd::kZeroWordB, 0}};
  for (const Field& f : fields) EXPECT_EQ(R32(a + f.off), f.value) << f.off;
  ASSERT_EQ(size_lookup_.count(), 1u);
  EXPECT_EQ(size_lookup_.call(0).arg(0), a + sd::kPath);
  EXPECT_EQ(size_lookup_.call(0).arg(1), 1u);
  // The same name again: the same descriptor, nothing counted.
  EXPECT_EQ(sound::sound_file_descriptor_get(&c, text("a.wav"), bank, 0u), a);
  uint32_t b = sound::sound_file_descriptor_get(&c, text("b.wav"), bank, 1u);
  EXPECT_EQ(b, descriptor(bank, 1));
  EXPECT_EQ(R32(bank + sb::kDescriptorsUsed), 2u);
  EXPECT_EQ(R32(kSoundFileTotals + sound_file_totals::kBytes), 5u + 1000 + 24);
  EXPECT_EQ(R32(kSoundFileTotals + sound_file_totals::kCount), 2u);
  EXPECT_EQ(size_lookup_.count(), 2u);
  // Every byte the record does not name is 0.
  std::vector<uint8_t> rec = get_bytes(b, sd::kSize);
  for (uint32_t i = sd::kPath + 10; i < sd::kFileSize; ++i) EXPECT_EQ(rec[i], 0) << i;
}

TEST_F(SoundKeywordTest, DescriptorRefusals) {
  LogCapture log;
  // A full array: two debug prints, no record.
  for (const char* n : {"a", "b", "c"}) sound::sound_file_descriptor_get(&c, text(n), bank, 0u);
  ASSERT_EQ(R32(bank + sb::kDescriptorsUsed), 3u);
  EXPECT_EQ(sound::sound_file_descriptor_get(&c, text("d"), bank, 0u), 0u);
  ASSERT_EQ(debug_print_.count(), 2u);
  EXPECT_EQ(debug_print_.call(0).arg(0), kImgKwDescriptorsFull);
  EXPECT_EQ(debug_print_.call(1).arg(0), kImgKwDescriptorsFullB);
  EXPECT_EQ(get_str(debug_print_.call(1).arg(1)), "d");
  // A known name is still found.
  EXPECT_EQ(sound::sound_file_descriptor_get(&c, text("b"), bank, 0u), descriptor(bank, 1));
  // A path longer than the descriptor's 127 characters is refused, one of 127 taken.
  W32(bank + sb::kDescriptorsUsed, 0);
  put_str(kSoundDefFolder, std::string(100, 'f'));
  EXPECT_EQ(sound::sound_file_descriptor_get(&c, text(std::string(28, 'n')), bank, 0u), 0u);
  EXPECT_EQ(R32(bank + sb::kDescriptorsUsed), 0u);
  uint32_t d = sound::sound_file_descriptor_get(&c, text(std::string(27, 'n')), bank, 0u);
  ASSERT_NE(d, 0u);
  EXPECT_EQ(get_str(d + sd::kPath).size(), 127u);
  EXPECT_EQ(R32(d + sd::kFileSize), 0u);  // the guard word after the path is intact
  EXPECT_NE(log.text().find("more than 127: refused"), std::string::npos);
  // A name whose folder, name and two formats add up to the path buffer's 1024 bytes is refused
  // before it is formatted; one byte less is formatted, then refused for its length.
  struct Case {
    uint32_t name_size;
    std::string message;
  } cases[] = {{918, "is too long: refused"}, {917, "has 1017 characters"}};
  for (const Case& k : cases) {
    LogCapture one;
    EXPECT_EQ(sound::sound_file_descriptor_get(&c, text(std::string(k.name_size, 'n')), bank, 0u),
              0u);
    EXPECT_NE(one.text().find(k.message), std::string::npos) << k.name_size;
  }
  EXPECT_EQ(R32(bank + sb::kDescriptorsUsed), 1u);
}

// ---- Play and choice-play keywords ---------------------------------------------------------

TEST_F(SoundKeywordTest, PlayFillsItsOperandsAndTheEntrysVoiceCount) {
  uint32_t e = add_entry(1);
  uint32_t r = rec();
  W32(r + sc::kOperands, 0x55);
  EXPECT_EQ(run(sound_kw_play_file_a, "3 'a.wav' 0"), 0);
  EXPECT_EQ(operand(r, 0), 0u);
  EXPECT_EQ(operand(r, 1), descriptor(bank, 0));
  EXPECT_EQ(operand(r, 2), 3u);
  EXPECT_EQ(operand(r, 3), 0u);
  EXPECT_EQ(R32(e + se::kVoices), 4u);
  // A lower slot leaves the count; the field after the name is the loop selector.
  EXPECT_EQ(run(sound_kw_play_file_b, "1 'b.wav' 1"), 0);
  EXPECT_EQ(R32(e + se::kVoices), 4u);
  EXPECT_EQ(operand(r, 3), 1u);
  EXPECT_EQ(run(sound_kw_play_file_a, "15 'b.wav' 2"), 0);
  EXPECT_EQ(R32(e + se::kVoices), 16u);
  EXPECT_EQ(R32(bank + sb::kDescriptorsUsed), 2u);
  // The scan knows no quotes: after 'x y.wav' the next field is y.wav', no number.
  W32(r + sc::kOperands + 12, 77);
  EXPECT_EQ(run(sound_kw_play_file_a, "0 'x y.wav' 1"), 0);
  EXPECT_EQ(operand(r, 3), 77u);
}

TEST_F(SoundKeywordTest, PlayPassesItsWordOnToTheDescriptorLookup) {
  add_entry(1);
  Fake get(sound::sound_file_descriptor_get);
  get.returns(0x81230000u);
  EXPECT_EQ(run(sound_kw_play_file_a, "0 'a' 1"), 0);
  EXPECT_EQ(run(sound_kw_play_file_b, "0 'a' 1"), 0);
  ASSERT_EQ(get.count(), 2u);
  EXPECT_EQ(get.call(0).arg(2), 0u);
  EXPECT_EQ(get.call(1).arg(2), 1u);
  EXPECT_EQ(get_str(get.call(0).arg(0)), "a");
  EXPECT_EQ(get.call(0).arg(1), bank);
}

TEST_F(SoundKeywordTest, PlayRefusals) {
  struct Case {
    const char* args;
    bool entry;
    std::string message;
  } cases[] = {
      {"16 'a' 1", true, "slot must be below 16"},
      {"2", true, "no quoted name (16)"},  // no file field: the null text is no name
      {"2 a.wav 1", true, "no quoted name (16)"},
      {"2 'a' 1", false, "play before any entry"},
  };
  for (const Case& k : cases) {
    W32(bank + sb::kEntriesUsed, 0);
    if (k.entry) add_entry(1);
    put_str(kSoundDefErrorText, "");
    EXPECT_EQ(run(sound_kw_play_file_a, k.args), -1) << k.args;
    EXPECT_EQ(error_text(), k.message) << k.args;
  }
  // A play before any entry still made its descriptor.
  EXPECT_EQ(R32(bank + sb::kDescriptorsUsed), 1u);
  // No descriptor to be had.
  add_entry(1);
  Fake get(sound::sound_file_descriptor_get);
  get.returns(0);
  W32(rec() + sc::kOperands + 4, 0x99);
  EXPECT_EQ(run(sound_kw_play_file_a, "2 'zz' 1"), -1);
  EXPECT_EQ(error_text(), "no sound file zz");
  EXPECT_EQ(operand(rec(), 1), 0u);
}

TEST_F(SoundKeywordTest, ChoicePlayFindsTheListByName) {
  uint32_t e = add_entry(1);
  put_bytes(list(bank, 0), key_of("one"));
  put_bytes(list(bank, 1), key_of("two"));
  W32(bank + sb::kListsUsed, 2);
  uint32_t r = rec();
  EXPECT_EQ(run(sound_kw_choice_play, "5 'two' 1"), 0);
  EXPECT_EQ(operand(r, 0), list(bank, 1));
  EXPECT_EQ(operand(r, 1), 0u);
  EXPECT_EQ(operand(r, 2), 5u);
  EXPECT_EQ(operand(r, 3), 1u);
  EXPECT_EQ(R32(e + se::kVoices), 6u);
  // Errors.
  EXPECT_EQ(run(sound_kw_choice_play, "5 'three' 1"), -1);
  EXPECT_EQ(error_text(), "no choice list three");
  EXPECT_EQ(run(sound_kw_choice_play, "16 'one' 1"), -1);
  EXPECT_EQ(error_text(), "slot must be below 16");
  EXPECT_EQ(run(sound_kw_choice_play, "1 one"), -1);
  EXPECT_EQ(error_text(), "no quoted name (16)");
  // Only lists in use are searched; without an entry there is no voice count to raise.
  W32(bank + sb::kListsUsed, 1);
  EXPECT_EQ(run(sound_kw_choice_play, "5 'two' 1"), -1);
  W32(bank + sb::kEntriesUsed, 0);
  EXPECT_EQ(run(sound_kw_choice_play, "9 'one' 0"), 0);
  EXPECT_EQ(R32(e + se::kVoices), 6u);
}

// ---- Small operand keywords ----------------------------------------------------------------

TEST_F(SoundKeywordTest, OneFieldKeywords) {
  enum Kw { kSlot, kRepeat, kNumberA, kNumberB };
  uint32_t r = rec();
  struct Case {
    Kw kw;
    const char* args;
    int32_t result;
    uint32_t operand;
  } cases[] = {
      {kSlot, "15", 0, 15},
      {kSlot, "16", -1, 16},
      {kSlot, "-1", -1, 0xFFFFFFFFu},
      {kRepeat, "3", 0, 3},
      {kRepeat, "0", 0, 0xFFFFFFFFu},  // a loop without end
      {kNumberA, "-7", 0, uint32_t(-7)},
      {kNumberB, "2047", 0, 2047},
  };
  for (const Case& k : cases) {
    W32(r + sc::kOperands, 0xABCDu);
    int32_t res = k.kw == kSlot      ? run(sound_kw_slot, k.args)
                  : k.kw == kRepeat  ? run(sound_kw_repeat_count, k.args)
                  : k.kw == kNumberA ? run(sound_kw_number_a, k.args)
                                     : run(sound_kw_number_b, k.args);
    EXPECT_EQ(res, k.result) << k.kw << " " << k.args;
    EXPECT_EQ(operand(r, 0), k.operand) << k.kw << " " << k.args;
  }
  EXPECT_EQ(error_text(), "slot must be below 16");
  // A field that does not convert leaves the operand.
  W32(r + sc::kOperands, 9);
  EXPECT_EQ(run(sound_kw_number_a, "x"), 0);
  EXPECT_EQ(operand(r, 0), 9u);
}

TEST_F(SoundKeywordTest, LabelsFlagsAndNops) {
  uint32_t r = rec();
  EXPECT_EQ(run(sound_kw_label_a, "'loop top'"), 0);
  EXPECT_EQ(get_bytes(r + sc::kOperands, 8), key_of("loop top"));
  EXPECT_EQ(run(sound_kw_label_b, "'end'"), 0);
  EXPECT_EQ(get_bytes(r + sc::kOperands, 8), key_of("end"));
  EXPECT_EQ(run(sound_kw_label_b, "end"), -1);
  EXPECT_EQ(error_text(), "no quoted name (16)");
  W32(bank + sb::kFlags, 0xF0);
  EXPECT_EQ(run(sound_kw_bank_flag_set, ""), 0);
  EXPECT_EQ(R32(bank + sb::kFlags), 0xF1u);
  EXPECT_EQ(run(sound_kw_bank_flag_set, ""), 0);
  EXPECT_EQ(R32(bank + sb::kFlags), 0xF1u);
  EXPECT_EQ(run(sound_kw_bank_flag_clear, ""), 0);
  EXPECT_EQ(R32(bank + sb::kFlags), 0xF0u);
  std::vector<uint8_t> before = get_bytes(r, sc::kSize);
  EXPECT_EQ(run(sound_kw_nop_a, "1 2"), 0);
  EXPECT_EQ(run(sound_kw_nop_b, "1 2"), 0);
  EXPECT_EQ(run(sound_kw_nop_c, "1 2"), 0);
  EXPECT_EQ(get_bytes(r, sc::kSize), before);
}

// ---- The wait keyword ----------------------------------------------------------------------

TEST_F(SoundKeywordTest, WaitMovesTheTimeToTheEndOfTheLastCommandOnTheSlot) {
  add_entry(1);
  uint32_t d = descriptor(bank, 0);
  W32(d + sd::kFileSize, 88200);  // 88200 / (2 x 22050 x 1) = 2 s
  W32(d + sd::kRate, 22050);
  W32(d + sd::kChannels, 1);
  commit(kOpPlay, 1.0f, {0, d, 2, 1});                // slot 2: until 3.0
  commit(kOpLevel, 1.5f, {3, 100, f32_bits(0.25f)});  // slot 3: until 1.75
  commit(kOpDuck, 2.0f, {2, 50, f32_bits(0.5f)});     // slot 2: until 2.5 (later)
  commit(kOpUnduck, 4.0f, {5, f32_bits(1.0f)});       // slot 5: until 5.0
  commit(kOpPlay, 6.0f, {0, 0, 6, 1});                // slot 6: no descriptor
  commit(99, 7.0f, {7, 7, 7});                        // another opcode is passed over
  struct Case {
    uint32_t slot;
    float time;
  } cases[] = {{2, 2.5f}, {3, 1.75f}, {5, 5.0f}, {6, 6.0f}};
  for (const Case& k : cases) {
    WF32(kTime, 0.0f);
    EXPECT_EQ(run(sound_kw_wait_slot, std::to_string(k.slot)), 0) << k.slot;
    EXPECT_EQ(RF32(kTime), k.time) << k.slot;
    EXPECT_EQ(operand(rec(), 0), k.slot);
  }
  ASSERT_EQ(debug_print_.count(), 1u);  // slot 6's play has no sound file
  EXPECT_EQ(debug_print_.call(0).arg(0), kImgKwNoSoundFile);
  // Without the duck, slot 2 waits for the file.
  W32(command(bank, 2) + sc::kOpcode, 98);
  EXPECT_EQ(run(sound_kw_wait_slot, "2"), 0);
  EXPECT_EQ(RF32(kTime), 3.0f);
  // Slots without an earlier command, slot 16, and a bank without entries.
  WF32(kTime, 9.0f);
  EXPECT_EQ(run(sound_kw_wait_slot, "7"), -1);
  EXPECT_EQ(error_text(), "no earlier command on the slot");
  EXPECT_EQ(run(sound_kw_wait_slot, "16"), -1);
  EXPECT_EQ(error_text(), "slot must be below 16");
  W32(bank + sb::kEntriesUsed, 0);
  EXPECT_EQ(run(sound_kw_wait_slot, "2"), -1);
  EXPECT_EQ(error_text(), "no earlier command on the slot");
  EXPECT_EQ(RF32(kTime), 9.0f);
}

// ---- Named values --------------------------------------------------------------------------

TEST_F(SoundKeywordTest, DefineTakesTheFirstFreeRecord) {
  define(0, "a", 1);
  EXPECT_EQ(run(sound_kw_define_value, "loud 100+big"), 0);  // "big" unknown: 4096 stored
  uint32_t r1 = kSoundDefValues + sv::kSize;
  EXPECT_EQ(get_str(r1), "loud");
  EXPECT_EQ(R32(r1 + sv::kValue), 4096u);
  EXPECT_EQ(run(sound_kw_define_value, "soft\t12"), 0);  // the value field after blanks
  EXPECT_EQ(R32(r1 + sv::kSize + sv::kValue), 12u);
  // A name of 51 characters fits the record; 52 do not.
  const std::string n51(51, 'n');
  EXPECT_EQ(run(sound_kw_define_value, n51 + " 3"), 0);
  EXPECT_EQ(get_str(kSoundDefValues + 3 * sv::kSize), n51);
  EXPECT_EQ(R32(kSoundDefValues + 3 * sv::kSize + sv::kValue), 3u);
  LogCapture log;
  EXPECT_EQ(run(sound_kw_define_value, n51 + "x 4"), -1);
  EXPECT_EQ(R8(kSoundDefValues + 4 * sv::kSize), 0);  // the record stays free
  EXPECT_NE(log.text().find("more than 51: refused"), std::string::npos);
  EXPECT_FALSE(error_text().empty());
  // A full table.
  for (uint32_t i = 4; i < kSoundDefValueCount; ++i) define(i, "v", i);
  EXPECT_EQ(run(sound_kw_define_value, "late 1"), -1);
  EXPECT_EQ(error_text(), "more than 20 values");
}

// ---- Level, duration and amount keywords ---------------------------------------------------

TEST_F(SoundKeywordTest, TheLevelTimeFamilyChecksItsFields) {
  define(0, "half", 128);
  define(1, "five", 5);
  struct Case {
    const char* args;
    int32_t result;
    const char* message;  // for -1
    uint32_t op0, op1;
    float op2;
  } cases[] = {
      {"3 200 0.5", 0, "", 3, 200, 0.5f},
      {"3 half+2 1", 0, "", 3, 130, 1.0f},
      {"3 255 0", 0, "", 3, 255, 0.0f},  // the minimum itself passes
      {"3 256 1", -1, "level above 255", 3, 0xEE, 0},
      {"3 five-10 1", -1, "level above 255", 3, 0xEE, 0},  // negative: above 255 unsigned
      {"3 nope 1", -1, "level above 255", 3, 0xEE, 0},
      // The sum reads on to an operator of the next field: 10 - 1.
      {"3 10 -1", -1, "duration too small", 3, 9, 0},
      {"3", -1, "a field is missing", 3, 0xEE, 0},
      {"3 10", -1, "a field is missing", 3, 10, 0},
  };
  for (const Case& k : cases) {
    uint32_t r = rec();
    put_words(r + sc::kOperands, {0xEE, 0xEE, 0xEE});
    EXPECT_EQ(run(sound_kw_slot_level_time, k.args), k.result) << k.args;
    EXPECT_EQ(operand(r, 0), k.op0) << k.args;
    EXPECT_EQ(operand(r, 1), k.op1) << k.args;
    if (k.result == 0) {
      EXPECT_EQ(operand_f(r, 2), k.op2) << k.args;
    } else {
      EXPECT_EQ(error_text(), k.message) << k.args;
      EXPECT_EQ(operand(r, 2), 0xEEu) << k.args;
    }
  }
  // A NaN duration passes the minimum test.
  EXPECT_EQ(run(sound_kw_slot_level_time, "1 2 nan"), 0);
  EXPECT_TRUE(std::isnan(operand_f(rec(), 2)));
  // The two-field member: its own range message.
  EXPECT_EQ(run(sound_kw_slot_level, "4 99"), 0);
  EXPECT_EQ(operand(rec(), 1), 99u);
  EXPECT_EQ(run(sound_kw_slot_level, "4 255"), 0);  // the limit itself passes
  EXPECT_EQ(operand(rec(), 1), 255u);
  EXPECT_EQ(run(sound_kw_slot_level, "4 256"), -1);
  EXPECT_EQ(error_text(), "value above 255");
  EXPECT_EQ(run(sound_kw_slot_level, "4 300"), -1);
  EXPECT_EQ(error_text(), "value above 255");
  EXPECT_EQ(run(sound_kw_slot_level, "4"), -1);
  EXPECT_EQ(error_text(), "a field is missing");
}

TEST_F(SoundKeywordTest, TheUncheckedMembersReadWhatIsThere) {
  struct Case {
    const char* args;
    int32_t result;
    uint32_t op0, op1;
    uint32_t op2;  // bits
  } cases[] = {
      {"2 40 0.5", 0, 2, 40, f32_bits(0.5f)},
      {"2 -40 1", 0, 2, uint32_t(-40), f32_bits(1.0f)},  // no range check
      {"2 40", 0, 2, 40, 0xEE},  // the missing duration leaves its operand (a tiny positive)
      {"2", 0, 2, 0xEE, 0xEE},   // a field after a missing one is missing too
      {"2 40 -2", -1, 2, 40, f32_bits(-2.0f)},  // stored, then rejected
  };
  for (const Case& k : cases) {
    for (int which = 0; which < 2; ++which) {
      uint32_t r = rec();
      put_words(r + sc::kOperands, {0xEE, 0xEE, 0xEE});
      int32_t res = which == 0 ? run(sound_kw_slot_amount_time_a, k.args)
                               : run(sound_kw_slot_amount_time_b, k.args);
      EXPECT_EQ(res, k.result) << k.args << " " << which;
      EXPECT_EQ(operand(r, 0), k.op0) << k.args;
      EXPECT_EQ(operand(r, 1), k.op1) << k.args;
      EXPECT_EQ(operand(r, 2), k.op2) << k.args;
    }
  }
  EXPECT_EQ(error_text(), "duration too small");
}

TEST_F(SoundKeywordTest, ValueTimeAndSlotTime) {
  struct Case {
    bool value_time;
    const char* args;
    int32_t result;
    const char* message;
    uint32_t op0, op1, op2;
  } cases[] = {
      {true, "1 255 0.5", 0, "", 1, 255, f32_bits(0.5f)},
      {true, "1 256 0.5", -1, "level above 255", 1, 0xEE, 0xEE},
      {true, "1 -1 0.5", -1, "level above 255", 1, 0xEE, 0xEE},
      {true, "1", 0, "", 1, 0, 0xEE},  // a missing value reads as 0
      {true, "1 20 -1", -1, "duration too small", 1, 20, f32_bits(-1.0f)},
      {false, "7 2.5", 0, "", 7, f32_bits(2.5f), 0xEE},
      {false, "7 -0.5", -1, "duration too small", 7, 0xEE, 0xEE},
      {false, "7", 0, "", 7, 0, 0xEE},  // a missing time reads as 0.0
      {false, "", 0, "", 0, 0, 0xEE},   // and a missing integer as 0
  };
  for (const Case& k : cases) {
    uint32_t r = rec();
    put_words(r + sc::kOperands, {0xEE, 0xEE, 0xEE});
    put_str(kSoundDefErrorText, "");
    int32_t res =
        k.value_time ? run(sound_kw_slot_value_time, k.args) : run(sound_kw_slot_time, k.args);
    EXPECT_EQ(res, k.result) << k.args;
    EXPECT_EQ(error_text(), k.message) << k.args;
    EXPECT_EQ(operand(r, 0), k.op0) << k.args;
    EXPECT_EQ(operand(r, 1), k.op1) << k.args;
    EXPECT_EQ(operand(r, 2), k.op2) << k.args;
  }
}

// ---- Choice lists --------------------------------------------------------------------------

TEST_F(SoundDefTest, ChoiceListsNormaliseTheirWeightsAndClampTheirDepth) {
  sizes["snd\\a.wav"] = 10;
  uint32_t bank = load(
      "LIST 'steps' 5\n"
      "PICK 'a.wav' 1\n"
      "PICK 'b.wav', 1\n"
      "PICK 'a.wav' 2\n"
      "END\n"
      "LIST 'none' 3\n"
      "END\n"
      "LIST 'deep' 1\n"
      "PICK 'c.wav' 3\n"
      "PICK 'b.wav' 0\n"
      "END\n"
      "LIST 'even' 1\n"
      "PICK 'a.wav' 1\n"
      "END\n"
      "x\n");
  ASSERT_NE(bank, 0u);
  ASSERT_EQ(R32(bank + sb::kListsUsed), 4u);
  ASSERT_EQ(R32(bank + sb::kChoicesUsed), 6u);
  EXPECT_EQ(R32(bank + sb::kDescriptorsUsed), 3u);
  uint32_t steps = list(bank, 0), none = list(bank, 1), deep = list(bank, 2);
  EXPECT_EQ(get_bytes(steps, 8), key_of("steps"));
  EXPECT_EQ(R32(steps + sl::kChoices), R32(bank + sb::kChoices));
  EXPECT_EQ(R32(steps + sl::kCount), 3u);
  EXPECT_EQ(R32(steps + sl::kDepth), 2u);  // 5, clamped to count - 1
  const float weights[] = {0.25f, 0.25f, 0.5f};
  const uint32_t files[] = {0, 1, 0};
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t ch = R32(steps + sl::kChoices) + sh::kSize * i;
    EXPECT_EQ(RF32(ch + sh::kWeight), weights[i]) << i;
    EXPECT_EQ(R32(ch + sh::kDescriptor), descriptor(bank, files[i])) << i;
  }
  EXPECT_EQ(R32(none + sl::kCount), 0u);
  EXPECT_EQ(R32(none + sl::kDepth), 0xFFFFFFFFu);  // 0 choices - 1
  EXPECT_EQ(R32(none + sl::kChoices), R32(bank + sb::kChoices) + 3 * sh::kSize);
  EXPECT_EQ(R32(deep + sl::kCount), 2u);
  EXPECT_EQ(R32(deep + sl::kDepth), 1u);  // below the count: kept
  uint32_t deep0 = R32(deep + sl::kChoices);
  EXPECT_EQ(deep0, R32(bank + sb::kChoices) + 3 * sh::kSize);
  EXPECT_EQ(RF32(deep0 + sh::kWeight), 1.0f);
  EXPECT_EQ(RF32(deep0 + sh::kSize + sh::kWeight), 0.0f);
  EXPECT_EQ(R32(list(bank, 3) + sl::kDepth), 0u);  // equal to the count: clamped too
  EXPECT_TRUE(reports().empty());
}

TEST_F(SoundDefTest, ChoiceListRefusals) {
  uint32_t bank = load(
      "LIST 'nodepth'\n"  // refused; its block's PICK then ends the top level silently
      "PICK 'a.wav' 1\n"
      "LIST 'never' 1\n"
      "x\n");
  ASSERT_NE(bank, 0u);
  EXPECT_EQ(R32(bank + sb::kListsUsed), 0u);
  auto r = reports();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].second, "choice list without its depth");
  // A list's block whose choice has no quoted name, and a list without one.
  uint32_t b2 = load("LIST 'l' 1\nPICK a.wav 1\nPICK 'a.wav'\nEND\nLIST l 2\nx\n", "b.def");
  ASSERT_EQ(R32(b2 + sb::kListsUsed), 1u);
  EXPECT_EQ(R32(list(b2, 0) + sl::kCount), 1u);
  // A missing weight reads as 0; one choice alone gets 0 / 0.
  EXPECT_TRUE(std::isnan(RF32(R32(list(b2, 0) + sl::kChoices) + sh::kWeight)));
  r = reports();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].second, "no quoted name (16)");
  EXPECT_EQ(r[2].second, "no quoted name (16)");
}

TEST_F(SoundKeywordTest, ListsAndChoicesBeyondTheCountedOnesAreRefused) {
  LogCapture log;
  // The bank has room for two lists and four choices.
  W32(bank + sb::kListsUsed, 2);
  EXPECT_EQ(run(sound_kw_choice_list, "'third' 1"), -1);
  EXPECT_EQ(run(sound_kw_choice_add, "'a.wav' 1"), -1);  // no list being built
  W32(bank + sb::kListsUsed, 1);
  W32(list(bank, 1) + sl::kChoices, R32(bank + sb::kChoices));
  W32(list(bank, 1) + sl::kCount, 0);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(run(sound_kw_choice_add, "'a.wav' 1"), 0) << i;
  std::vector<uint8_t> after = get_bytes(R32(bank + sb::kChoices), 4 * sb::kChoiceBlockStride);
  EXPECT_EQ(run(sound_kw_choice_add, "'b.wav' 1"), -1);
  EXPECT_EQ(R32(bank + sb::kChoicesUsed), 4u);
  EXPECT_EQ(R32(list(bank, 1) + sl::kCount), 4u);
  EXPECT_EQ(R32(bank + sb::kDescriptorsUsed), 1u);  // b.wav got no descriptor
  EXPECT_EQ(get_bytes(R32(bank + sb::kChoices), 4 * sb::kChoiceBlockStride), after);
  EXPECT_NE(log.text().find("more choices than the file was counted for"), std::string::npos);
  EXPECT_NE(log.text().find("more choice lists than the file was counted for"), std::string::npos);
}

TEST_F(SoundKeywordTest, AListsWeightsAreDividedByTheSumOfItsOwnChoices) {
  disc_file("snd/block.def", "PICK 'a.wav' 1\nPICK 'b.wav' 2\nEND\n");
  const uint32_t h = sys::file_load(&c, text("snd\\block.def", kNameAddr), kImgDefOpenMode);
  ASSERT_NE(h, 0u);
  // The choice after the list's two: a live-looking one, neither summed nor divided.
  const uint32_t after = R32(bank + sb::kChoices) + 2 * sh::kSize;
  WF32(after + sh::kWeight, 5.0f);
  EXPECT_EQ(sound::sound_kw_choice_list(&c, h, text("'pair' 1"), bank, rec(), kTime), 0);
  sys::file_close(&c, h);
  ASSERT_EQ(R32(list(bank, 0) + sl::kCount), 2u);
  const uint32_t first = R32(list(bank, 0) + sl::kChoices);
  EXPECT_EQ(R32(first + sh::kWeight), 0x3EAAAAABu);              // 1 / 3
  EXPECT_EQ(R32(first + sh::kSize + sh::kWeight), 0x3F2AAAABu);  // 2 / 3
  EXPECT_EQ(RF32(after + sh::kWeight), 5.0f);
}

TEST_F(SoundKeywordTest, AChoiceWeightIsItsIntegerAsUnsigned) {
  W32(list(bank, 0) + sl::kChoices, R32(bank + sb::kChoices));
  W32(list(bank, 0) + sl::kCount, 0);
  EXPECT_EQ(run(sound_kw_choice_add, "'a' 3"), 0);
  EXPECT_EQ(run(sound_kw_choice_add, "'a' -1"), 0);
  uint32_t ch = R32(bank + sb::kChoices);
  EXPECT_EQ(RF32(ch + sh::kWeight), 3.0f);
  EXPECT_EQ(RF32(ch + sh::kSize + sh::kWeight), 4294967296.0f);
  EXPECT_EQ(run(sound_kw_choice_add, "'zz' 1"), 0);
  Fake get(sound::sound_file_descriptor_get);
  get.returns(0);
  EXPECT_EQ(run(sound_kw_choice_add, "'yy' 1"), -1);
  EXPECT_EQ(error_text(), "no sound file yy");
}

// ---- Entries -------------------------------------------------------------------------------

TEST_F(SoundDefTest, EntryFieldsAndDefaults) {
  LogCapture log;
  uint32_t bank = load(
      "DEFINE hi 250\n"
      "SOUND 1 'plain'\n"
      "END\n"
      "SOUND 2 'pri' 7\n"
      "END\n"
      "SOUND 3, 'both', hi, 0x0C\n"
      "END\n"
      "SOUND 4 'same' 1 2\n"
      "END\n"
      "SOUND 5 'same' 1 2\n"  // the same name with a new id: accepted
      "END\n"
      "SOUND 6 'sum' 1-2 0x10+1\n"  // 12 - 2 + 1 (on into the next field); 0x101 + 1
      "END\n"
      "SOUND 7 'top' 255 1\n"  // the highest priority itself
      "END\n"
      "x\n");
  ASSERT_NE(bank, 0u);
  ASSERT_EQ(R32(bank + sb::kEntriesUsed), 7u);
  struct Want {
    uint32_t id, priority, mask;
    const char* name;
  } want[] = {{1, 128, 255, "plain"}, {2, 7, 255, "pri"},  {3, 250, 12, "both"}, {4, 1, 2, "same"},
              {5, 1, 2, "same"},      {6, 11, 258, "sum"}, {7, 255, 1, "top"}};
  for (uint32_t i = 0; i < 7; ++i) {
    uint32_t e = entry(bank, i);
    EXPECT_EQ(R32(e + se::kId), want[i].id) << i;
    EXPECT_EQ(R32(e + se::kPriority), want[i].priority) << i;
    EXPECT_EQ(R32(e + se::kStartMask), want[i].mask) << i;
    EXPECT_EQ(get_bytes(e, 8), key_of(want[i].name)) << i;
    EXPECT_EQ(R32(e + se::kCount), 1u) << i;
    EXPECT_EQ(R32(R32(e + se::kCommands) + sc::kOpcode), kOpEnd) << i;
  }
  EXPECT_TRUE(reports().empty());
  // The console notices: both defaults for the first, the mask's for the second.
  EXPECT_NE(log.text().find("[OSReport] defaults used"), std::string::npos);
  EXPECT_NE(log.text().find("[OSReport] mask default"), std::string::npos);
}

TEST_F(SoundDefTest, EachEntryRefusalOnItsOwn) {
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"SOUND 1 'b'", "entry id used twice"},
      {"SOUND 2 'c' 256", "priority above 255"},
      {"SOUND 3 'd' 9 0", "start mask 0"},
      {"SOUND 4 e", "no quoted name (16)"},
      {"SOUND 7", "entry without fields"},  // one character left
      {"[1] SOUND 5 'g'", "entry after a time change"},
  };
  int file = 0;
  for (const Case& k : cases) {
    uint32_t bank = load("SOUND 1 'a'\nEND\n" + k.line + "\nFLAGON\nx\n",
                         "e" + std::to_string(file++) + ".def");
    ASSERT_NE(bank, 0u);
    auto r = reports();
    ASSERT_FALSE(r.empty()) << k.line;
    EXPECT_EQ(r.back(), (std::pair<uint32_t, std::string>{3, k.message})) << k.line;
    EXPECT_EQ(R32(bank + sb::kEntriesUsed), 1u) << k.line;
  }
}

TEST_F(SoundDefTest, ARefusedEntrysIdIsFreeForTheNextEntry) {
  // The refused entry leaves its id in the record the next entry takes.
  uint32_t bank = load("SOUND 1 'a'\nEND\nSOUND 4 e\nSOUND 4 'e'\nEND\nx\n");
  ASSERT_NE(bank, 0u);
  auto r = reports();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].second, "no quoted name (16)");
  ASSERT_EQ(R32(bank + sb::kEntriesUsed), 2u);
  EXPECT_EQ(R32(entry(bank, 1) + se::kId), 4u);
}

TEST_F(SoundDefTest, AnEntryWhoseProgramDoesNotEndStaysPlayable) {
  uint32_t bank = load("SOUND 6 'f' 1 2\nSTOP 1\nFLAGON\nSOUND 7 'g'\nNOTE\nx\n");
  ASSERT_NE(bank, 0u);
  auto r = reports();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (std::pair<uint32_t, std::string>{3, "unknown keyword FLAGON"}));
  EXPECT_EQ(r[1], (std::pair<uint32_t, std::string>{3, "no end command (6)"}));
  // The second entry has no command at all (NOTE makes none; the file ends its block).
  EXPECT_EQ(r[2], (std::pair<uint32_t, std::string>{5, "no end command (7)"}));
  ASSERT_EQ(R32(bank + sb::kEntriesUsed), 2u);
  EXPECT_EQ(R32(entry(bank, 0) + se::kCount), 1u);
  EXPECT_EQ(R32(entry(bank, 1) + se::kCount), 0u);
}

TEST_F(SoundKeywordTest, AnEntryWithAnIdButNoNameRepeatsThePreviousMessage) {
  put_str(kSoundDefErrorText, "earlier");
  EXPECT_EQ(run(sound_kw_entry, "12"), int32_t(kSoundEntryFailed));
  EXPECT_EQ(error_text(), "earlier");
  EXPECT_EQ(R32(bank + sb::kEntriesUsed), 0u);
  // A full entry array.
  W32(bank + sb::kEntriesUsed, 3);
  EXPECT_EQ(run(sound_kw_entry, "13 'x'"), int32_t(kSoundEntryFailed));
  EXPECT_EQ(error_text(), "entry array full");
}
}  // namespace
