#include "game/sound/sound_definitions.h"

#include <cmath>
#include <limits>

#include "game/sound/sound_def_keywords.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "tests/game/sound/sound_def_fixture.h"
#include "tests/support/guest_heap.h"
#include "tests/support/log_capture.h"

namespace {
using namespace sound;
namespace sb = sound::sound_bank;
namespace se = sound::sound_entry;
namespace sc = sound::sound_command;
using sound_test::kOpEnd;
using sound_test::kOpPlay;
using sound_test::kOpStop;

using Key = std::vector<uint8_t>;

// ---- Name keys -----------------------------------------------------------------------------

TEST_F(SoundDefTest, NameKeysFoldTheSignedByteSums) {
  struct Case {
    std::string name;
    uint32_t tag;
    Key key;
  } cases[] = {
      {"abc", 0, {0x4C, 0xAE, 0x00, 0x00, 0x27, 0xEB, 0x88, 0xE9}},
      {"", 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"abcd", 0, {0xAF, 0x12, 0x00, 0x00, 0x8B, 0x50, 0x87, 0x4D}},
      // A byte of 0x80 counts as -128; sums fold their two low bytes.
      {"\x80", 0, {0x7E, 0x7E, 0x00, 0x00, 0x7F, 0xFE, 0xFE, 0x7E}},
      // Only the tag's low byte is kept, as byte 3.
      {"abc", 0x1234, {0x4C, 0xAE, 0x00, 0x34, 0x27, 0xEB, 0x88, 0xE9}},
  };
  for (const Case& k : cases) {
    put_str(kKeyName, k.name);
    put_bytes(kKeyOut, Key(8, 0x5A));
    sound::sound_name_key(&c, kKeyOut, k.tag, kKeyName);
    EXPECT_EQ(get_bytes(kKeyOut, 8), k.key) << "'" << k.name << "' tag " << k.tag;
  }
  // Without a destination nothing is written.
  put_bytes(kKeyOut, Key(8, 0x5A));
  Fake copy(sys::memcpy_flush);
  sound::sound_name_key(&c, 0u, 0u, kKeyName);
  EXPECT_EQ(copy.count(), 0u);
  EXPECT_EQ(get_bytes(kKeyOut, 8), Key(8, 0x5A));
}

// ---- Text routines -------------------------------------------------------------------------

TEST_F(SoundDefTest, SkipBlanksNeedsTwoCharactersOutsideTheSet) {
  struct Case {
    const char* text;
    int32_t offset;  // -1: 0
  } cases[] = {
      {"", 0},  // an empty text gives itself (the length minus one is huge)
      {"ab", 0},   {"  ab", 2},  {"\t ab c", 2}, {"a", -1},   {"  a", -1},
      {"   ", -1}, {" ;ab", -1}, {";ab", -1},    {"  a;", 2},
  };
  for (const Case& k : cases) {
    uint32_t t = text(k.text);
    uint32_t want = k.offset < 0 ? 0 : t + uint32_t(k.offset);
    EXPECT_EQ(sound::sound_def_skip_blanks(&c, t, kSoundDefBlanks), want) << "'" << k.text << "'";
  }
}

TEST_F(SoundDefTest, NextFieldStopsAtTheLastCharacterAndAtComments) {
  struct Case {
    const char* text;
    uint32_t set;
    int32_t offset;  // -1: 0
  } cases[] = {
      {"ab cd", kSoundDefBlanks, 3},    {"ab  c", kSoundDefBlanks, 4},
      {"ab", kSoundDefBlanks, -1},      {"ab ", kSoundDefBlanks, -1},
      {"ab c", kSoundDefBlanks, 3},  // a field of one character at the end
      {"ab cd;", kSoundDefBlanks, 3},   {"ab ;cd", kSoundDefBlanks, -1},
      {"a,bc", kSoundDefSeparators, 2}, {"a,bc", kSoundDefBlanks, -1},
      {"", kSoundDefBlanks, 0},  // an empty text gives itself
  };
  for (const Case& k : cases) {
    uint32_t t = text(k.text);
    uint32_t want = k.offset < 0 ? 0 : t + uint32_t(k.offset);
    EXPECT_EQ(sound::sound_def_next_field(&c, t, k.set), want) << "'" << k.text << "'";
  }
}

TEST_F(SoundDefTest, QuotedNamesRunToTheNextQuoteOrTheEnd) {
  constexpr uint32_t kOut = 0x80501000u;
  const std::string n255(255, 'n');
  struct Case {
    std::string text;
    int32_t result;
    std::string name;
    bool logged;
  } cases[] = {
      {"3 'door open' 1", 0, "door open", false},
      {"'a'", 0, "a", false},
      {"x ''", 0, "", false},
      {"x 'unclosed", 0, "unclosed", true},  // to the end of the text
      {"no quote", -1, "", false},
      {"x\r'a'", -1, "", false},  // a line end before the quote
      {"'a\nb'", -1, "", false},  // a line end inside the name
      {"'" + n255 + "'", 0, n255, false},
      {"'" + n255 + "n'", -1, "", true},  // longer than the name buffers
  };
  for (const Case& k : cases) {
    LogCapture log;
    put_str(kOut, "before");
    put_bytes(kKeyOut, Key(8, 0x5A));
    int32_t r = sound::sound_def_quoted_name(&c, kKeyOut, text(k.text), kOut);
    EXPECT_EQ(r, k.result) << k.text;
    if (k.result == 0) {
      EXPECT_EQ(get_str(kOut), k.name) << k.text;
      Key got = get_bytes(kKeyOut, 8);
      EXPECT_EQ(got, key_of(k.name)) << k.text;
    } else {
      EXPECT_EQ(get_str(kOut), "before") << k.text;
      EXPECT_EQ(get_bytes(kKeyOut, 8), Key(8, 0x5A)) << k.text;
    }
    EXPECT_EQ(log.text().find("[sound]") != std::string::npos, k.logged) << k.text;
  }
  // A comment: result 0, nothing written, one debug print.
  put_str(kOut, "before");
  EXPECT_EQ(sound::sound_def_quoted_name(&c, kKeyOut, text(";'a'"), kOut), 0);
  EXPECT_EQ(get_str(kOut), "before");
  ASSERT_EQ(debug_print_.count(), 1u);
  EXPECT_EQ(debug_print_.call(0).arg(0), kImgDefCommentName);
  // Key and copy are each optional.
  EXPECT_EQ(sound::sound_def_quoted_name(&c, 0u, text("'k'"), 0u), 0);
}

// ---- Time prefix ---------------------------------------------------------------------------

TEST_F(SoundDefTest, TimePrefixesAreAbsoluteOrRelative) {
  constexpr uint32_t kOut = 0x80501000u;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* text;
    float prev;
    int32_t result;
    float out;         // for results 0 and 1
    uint32_t message;  // for -1
  } cases[] = {
      {"PLAY 0 'a' 1", 2.0f, 0, 2.0f, 0},
      {"[1.5] PLAY", 0.0f, 1, 1.5f, 0},
      {"[+0.5] PLAY", 1.5f, 1, 2.0f, 0},
      {"[ 3 ] X", 1.0f, 1, 3.0f, 0},  // blanks after the bracket
      {"[+ 1] X", 2.0f, 1, 3.0f, 0},
      {"[2.0] X", 2.0f, 1, 2.0f, 0},  // not earlier: accepted
      {"[1.0] X", 2.0f, -1, 0, kTimeMsgEarlier},
      // Nothing after the bracket: the skip rule passes an empty text, which converts nothing,
      // so the destination's old value (-99) is taken as the time.
      {"[", 0.0f, -1, 0, kTimeMsgEarlier},
      {"[2", 0.0f, -1, 0, kTimeMsgNoNumber},  // one character left
      {"[+", 0.0f, -1, 0, kTimeMsgNoNumber},
      {"[abc] x", 0.0f, -1, 0, kTimeMsgUnreadable},
      {"[+x] y", 0.0f, -1, 0, kTimeMsgUnreadable},
  };
  W32(kSoundDefLineNumber, 7);
  put_str(kSoundDefFileName, "snd\\a.def");
  for (const Case& k : cases) {
    size_t reports_before = debug_alt_.count();
    WF32(kOut, -99.0f);
    int32_t r = sound::sound_def_time_prefix(&c, kOut, text(k.text), k.prev);
    EXPECT_EQ(r, k.result) << k.text;
    if (r >= 0) {
      EXPECT_EQ(RF32(kOut), k.out) << k.text;
      EXPECT_EQ(debug_alt_.count(), reports_before) << k.text;
    } else {
      ASSERT_EQ(debug_alt_.count(), reports_before + 1) << k.text;
      const FakeCall& rep = debug_alt_.calls().back();
      EXPECT_EQ(rep.arg(0), kImgDefReportFormat);
      EXPECT_EQ(rep.arg(1), kSoundDefFileName);
      EXPECT_EQ(rep.arg(2), 7u);
      EXPECT_EQ(rep.arg(3), kImgDefTimeMessages + k.message) << k.text;
    }
  }
  // A relative prefix adds 1 x prev, an absolute one 0 x prev: an infinite previous time makes
  // an absolute time NaN (0 x inf), as the game computes it.
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(sound::sound_def_time_prefix(&c, kOut, text("[+1] x"), -inf), 1);
  EXPECT_EQ(RF32(kOut), -inf);
  EXPECT_EQ(sound::sound_def_time_prefix(&c, kOut, text("[5] x"), -inf), 1);
  EXPECT_TRUE(std::isnan(RF32(kOut)));
  // A NaN previous time: an absolute prefix is never "earlier".
  EXPECT_EQ(sound::sound_def_time_prefix(&c, kOut, text("[5] x"), nan), 1);
}

// ---- Bank creation -------------------------------------------------------------------------

TEST_F(SoundDefTest, BankCreationSizesEveryArray) {
  GuestHeap heap;
  uint32_t bank = sound::sound_bank_create(&c, 7u, 3u, 2u, 4u, 5u);
  ASSERT_NE(bank, 0u);
  ASSERT_EQ(heap.allocs.size(), 6u);
  struct Array {
    uint32_t ptr, cap, count, size;
  } arrays[] = {{sb::kCommands, sb::kCommandsCap, 7, sc::kSize},
                {sb::kEntries, sb::kEntriesCap, 3, se::kSize},
                {sb::kDescriptors, sb::kDescriptorsCap, 2, sound_file_descriptor::kSize},
                {sb::kLists, sb::kListsCap, 4, sound_choice_list::kSize},
                {sb::kChoices, sb::kChoicesCap, 5, sb::kChoiceBlockStride}};
  EXPECT_EQ(heap.allocs[0].size, sb::kSize);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(heap.allocs[i + 1].size, arrays[i].count * arrays[i].size) << i;
    EXPECT_EQ(R32(bank + arrays[i].ptr), heap.allocs[i + 1].addr) << i;
    EXPECT_EQ(R32(bank + arrays[i].cap), arrays[i].count) << i;
  }
  for (const GuestHeap::Block& b : heap.allocs) EXPECT_EQ(b.category, 13u);
  // Counts in use and the flag word start at 0 (the record is cleared).
  for (uint32_t f : {sb::kFlags, sb::kDescriptorsUsed, sb::kEntriesUsed, sb::kCommandsUsed,
                     sb::kListsUsed, sb::kChoicesUsed})
    EXPECT_EQ(R32(bank + f), 0u) << f;
  // Entries are 0xFF bytes without a first command; the other arrays are left as allocated.
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t e = entry(bank, i);
    EXPECT_EQ(R32(e + se::kCommands), 0u);
    for (uint32_t off :
         {se::kKey, se::kId, se::kCount, se::kVoices, se::kStartMask, se::kPriority, se::kPlays})
      EXPECT_EQ(R32(e + off), 0xFFFFFFFFu) << off;
  }
  EXPECT_EQ(R8(command(bank, 0)), 0xA5);  // the GuestHeap fill
}

TEST_F(SoundDefTest, BankCreationFailureFreesWhatWasTaken) {
  const uint32_t messages[] = {kImgDefNoBankRecord, kImgDefNoCommandArray,
                               kImgDefNoEntryArray, kImgDefNoDescriptorArray,
                               kImgDefNoListArray,  kImgDefNoChoiceArray};
  for (uint32_t k = 0; k < 6; ++k) {
    GuestHeap heap;
    heap.fail_at = k;
    size_t alt_before = debug_alt_.count();
    EXPECT_EQ(sound::sound_bank_create(&c, 2u, 2u, 2u, 2u, 2u), 0u) << k;
    ASSERT_EQ(debug_alt_.count(), alt_before + 1) << k;
    EXPECT_EQ(debug_alt_.calls().back().arg(0), messages[k]) << k;
    EXPECT_EQ(heap.live_count(), 0u) << "allocation " << k << " failed";
    for (const GuestHeap::Block& b : heap.frees) EXPECT_EQ(b.category, 13u);
    // Only the arrays already taken are freed, in the order +12, +36, +24, +48, then the record;
    // nothing is freed when the record itself failed.
    std::vector<uint32_t> freed, want;
    for (const GuestHeap::Block& b : heap.frees) freed.push_back(b.addr);
    if (k > 0) {
      for (uint32_t i : {3u, 1u, 2u, 4u})  // allocation order: commands 1, entries 2, ...
        if (i < k) want.push_back(heap.allocs[i].addr);
      want.push_back(heap.allocs[0].addr);
    }
    EXPECT_EQ(freed, want) << k;
  }
  // An array whose size does not fit a word is refused without asking the heap for it.
  GuestHeap heap;
  EXPECT_EQ(sound::sound_bank_create(&c, 0x01000000u, 1u, 1u, 1u, 1u), 0u);
  EXPECT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(heap.live_count(), 0u);
  EXPECT_EQ(debug_alt_.calls().back().arg(0), kImgDefNoCommandArray);
}

// ---- First pass ----------------------------------------------------------------------------

class SoundDefCountTest : public SoundDefTest {
 protected:
  struct Counts {
    uint32_t lines, entries, names, lists, choices;
    bool operator==(const Counts&) const = default;
  };
  // Counts the disc file `text`; the cursor must be back at the start afterwards.
  Counts count(const std::string& body) {
    disc_file("c.def", body);
    put_str(kNameAddr, "c.def");
    uint32_t h = sys::file_load(&c, kNameAddr, 0u);
    EXPECT_NE(h, 0u);
    constexpr uint32_t kOut = 0x80501000u;
    put_words(kOut, {9, 9, 9, 9, 9});
    sound::sound_def_count(&c, h, kOut, kOut + 4, kOut + 8, kOut + 12, kOut + 16);
    EXPECT_EQ(R32(h + sys::file_handle::kCursor), R32(h + sys::file_handle::kData));
    Counts n{R32(kOut), R32(kOut + 4), R32(kOut + 8), R32(kOut + 12), R32(kOut + 16)};
    sys::file_close(&c, h);
    return n;
  }
};

TEST_F(SoundDefCountTest, CountsLinesAndKeywordsButNotTheLastLine) {
  struct Case {
    std::string text;
    Counts counts;
  } cases[] = {
      {"SOUND 1 'a'\nPLAY 0 'x.wav' 1\nEND\n", {2, 1, 1, 0, 0}},  // END is the last line
      {"SOUND 1 'a'\nPLAY 0 'x.wav' 1\nEND\n\n", {3, 1, 1, 0, 0}},
      // Blank under the skip rule: comments, separators only, a single character; an empty
      // line is counted.
      {"; note\n   \n  x\n\nNOTE\nlast", {2, 0, 0, 0, 0}},
      // The same file twice counts once; a choice counts a file and a choice.
      {"PLAY 0 'x.wav' 1\nPLAY 1 'x.wav' 1\nPICK 'y.wav' 1\nPICK 'x.wav' 2\nLIST 'l' 1\nz",
       {5, 0, 2, 1, 2}},
      // An entry line counts no file even when it names one; the tests are substring tests.
      {"SOUND 1 'PLAY'\nXLISTX\nz", {2, 1, 0, 1, 0}},
      {"", {0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) EXPECT_EQ(count(k.text), k.counts) << k.text;
}

TEST_F(SoundDefCountTest, AFileLineWithoutANameStillCountsOne) {
  EXPECT_EQ(count("PLAY 0 x.wav 1\nPLAY 0 x.wav 1\nz"), (Counts{2, 0, 2, 0, 0}));
  std::vector<uint32_t> formats;
  for (const FakeCall& k : debug_alt_.calls()) formats.push_back(k.arg(0));
  EXPECT_EQ(formats, std::vector<uint32_t>(2, kImgDefNoQuotedName));
}

TEST_F(SoundDefCountTest, WithoutAScratchBlockEverythingCountsZero) {
  Fake alloc(sound::sound_def_alloc);
  alloc.returns(0);
  EXPECT_EQ(count("SOUND 1 'a'\nPLAY 0 'x' 1\nz"), (Counts{0, 0, 0, 0, 0}));
  ASSERT_EQ(alloc.count(), 1u);
  EXPECT_EQ(alloc.call(0).arg(2), kSoundDefScratchKeys * 8);
  ASSERT_EQ(debug_alt_.count(), 1u);
  EXPECT_EQ(debug_alt_.call(0).arg(0), kImgDefNoScratch);
}

TEST_F(SoundDefCountTest, MoreFilesThanTheScratchHoldsAreCountedWithoutAnOverrun) {
  LogCapture log;
  std::string body;
  const uint32_t n = kSoundDefScratchKeys + 60;
  for (uint32_t i = 0; i < n; ++i) {
    body += "PLAY 0 'f" + std::to_string(i) + ".wav' 1\n";
    if (i == 100) body += "PLAY 0 'f0.wav' 1\n";  // while there is room: told apart, not new
  }
  EXPECT_EQ(count(body + "z").names, n);
  for (int i = 0; i < sys::kHeapCount; ++i)
    if (uint32_t heap = R32(sys::kHeapHandles + 4 * uint32_t(i))) {
      EXPECT_TRUE(mem_heap_check(heap));
    }
  EXPECT_NE(log.text().find("later ones are not told apart"), std::string::npos);
}

// ---- Loading and the second pass -------------------------------------------------------------

TEST_F(SoundDefTest, LoadsAFileIntoARegisteredBank) {
  sizes["snd\\a.wav"] = 4410;
  uint32_t bank = load(
      "; a bank\n"
      "SOUND 5 'door' 200 3\n"
      "[0.5] PLAY 1 'a.wav' 1\n"
      "[+0.25] STOP 1\n"
      "END\n"
      "SOUND 6 'bell'\n"
      "END\n"
      "\n");
  ASSERT_NE(bank, 0u);
  EXPECT_EQ(R32(kSoundBankTable), bank);
  EXPECT_EQ(get_bytes(bank + sb::kKey, 8), key_of("snd\\test.def"));
  EXPECT_EQ(get_str(kSoundDefFolder), "snd\\");
  EXPECT_EQ(get_str(kSoundDefFileName), "snd\\test.def");
  EXPECT_EQ(R32(sys::kOpenFileCount), 0u);
  EXPECT_EQ(R32(kSoundDefLineNumber), 7u);  // the last line is read but not counted
  // Capacities from the first pass.
  EXPECT_EQ(R32(bank + sb::kCommandsCap), 6u);
  EXPECT_EQ(R32(bank + sb::kEntriesCap), 2u);
  EXPECT_EQ(R32(bank + sb::kDescriptorsCap), 1u);
  // The entries and their programs.
  ASSERT_EQ(R32(bank + sb::kEntriesUsed), 2u);
  uint32_t door = entry(bank, 0), bell = entry(bank, 1);
  EXPECT_EQ(get_bytes(door, 8), key_of("door"));
  EXPECT_EQ(R32(door + se::kId), 5u);
  EXPECT_EQ(R32(door + se::kPriority), 200u);
  EXPECT_EQ(R32(door + se::kStartMask), 3u);
  EXPECT_EQ(R32(door + se::kVoices), 2u);  // slot 1
  EXPECT_EQ(R32(door + se::kPlays), 0xFFFFFFFFu);
  EXPECT_EQ(R32(door + se::kCommands), command(bank, 0));
  EXPECT_EQ(R32(door + se::kCount), 3u);
  EXPECT_EQ(R32(bell + se::kPriority), 128u);
  EXPECT_EQ(R32(bell + se::kStartMask), 255u);
  EXPECT_EQ(R32(bell + se::kCommands), command(bank, 3));
  EXPECT_EQ(R32(bell + se::kCount), 1u);
  ASSERT_EQ(R32(bank + sb::kCommandsUsed), 4u);
  struct Cmd {
    uint32_t opcode;
    float time;
  } want[] = {{kOpPlay, 0.5f}, {kOpStop, 0.75f}, {kOpEnd, 0.75f}, {kOpEnd, 0.0f}};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(R32(command(bank, i) + sc::kOpcode), want[i].opcode) << i;
    EXPECT_EQ(RF32(command(bank, i) + sc::kTime), want[i].time) << i;
    EXPECT_EQ(R32(command(bank, i) + sc::kFlags), 0u) << i;
  }
  EXPECT_EQ(operand(command(bank, 0), 1), descriptor(bank, 0));
  EXPECT_EQ(R32(descriptor(bank, 0) + sound_file_descriptor::kFileSize), 4410u);
  EXPECT_TRUE(reports().empty());
}

TEST_F(SoundDefTest, RunningTimeCarriesFromLineToLine) {
  uint32_t bank = load(
      "SOUND 1 'a'\n"
      "[1.5] STOP 0\n"
      "[+0.5] STOP 1\n"
      "[1.0] STOP 2\n"  // earlier than 2.0: reported and skipped
      "STOP 3\n"
      "END\n"
      "x\n");
  ASSERT_NE(bank, 0u);
  ASSERT_EQ(R32(entry(bank, 0) + se::kCount), 4u);
  const float times[] = {1.5f, 2.0f, 2.0f, 2.0f};
  const uint32_t slots[] = {0, 1, 3};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(RF32(command(bank, i) + sc::kTime), times[i]);
    EXPECT_EQ(operand(command(bank, i), 0), slots[i]);
  }
  EXPECT_EQ(RF32(command(bank, 3) + sc::kTime), 2.0f);  // END
  ASSERT_EQ(debug_alt_.count(), 1u);
  EXPECT_EQ(debug_alt_.call(0).arg(2), 4u);  // the line of the bad prefix
  EXPECT_EQ(debug_alt_.call(0).arg(3), kImgDefTimeMessages + kTimeMsgEarlier);
}

TEST_F(SoundDefTest, MarkPrefixesSetTheFlags) {
  uint32_t bank = load(
      "SOUND 1 'a'\n"
      "IFMARK 5 STOP 1\n"
      "[2] ONMARK 300 STOP 2\n"
      "STOP 3\n"
      "END\n"
      "x\n");
  ASSERT_NE(bank, 0u);
  const uint32_t flags[] = {5u << 16 | sc::kMarkIf, 300u << 16 | sc::kMarkWait, 0};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(R32(command(bank, i) + sc::kFlags), flags[i]) << i;
    EXPECT_EQ(operand(command(bank, i), 0), i + 1) << i;
  }
  EXPECT_EQ(RF32(command(bank, 1) + sc::kTime), 2.0f);
}

TEST_F(SoundDefTest, AnUnknownKeywordEndsItsLevelWithAReport) {
  LogCapture log;
  uint32_t bank = load(
      "SOUND 1 'a'\n"
      "STOP 1\n"
      "BOGUS 2\n"  // ends the entry's block
      "STOP 3\n"   // top level: unknown too, ends the file's parse
      "SOUND 2 'b'\n"
      "END\n"
      "x\n");
  ASSERT_NE(bank, 0u);
  EXPECT_EQ(R32(kSoundBankTable), bank);  // registered all the same
  EXPECT_EQ(R32(bank + sb::kEntriesUsed), 1u);
  EXPECT_EQ(R32(entry(bank, 0) + se::kCount), 1u);
  auto r = reports();
  // The entry has no end command: its handler's failure is reported after the block's.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (std::pair<uint32_t, std::string>{3, "unknown keyword BOGUS"}));
  EXPECT_EQ(r[1], (std::pair<uint32_t, std::string>{3, "no end command (1)"}));
  EXPECT_EQ(r[2], (std::pair<uint32_t, std::string>{4, "unknown keyword STOP"}));
  EXPECT_NE(log.text().find("test.def(3): unknown keyword 'BOGUS'"), std::string::npos);
  // The choice keyword unknown at this level ends it without a report.
  uint32_t second = load("PICK 'a' 1\nSTOP 1\nx\n", "b.def");
  ASSERT_NE(second, 0u);
  EXPECT_EQ(reports().size(), 3u);
}

TEST_F(SoundDefTest, AFailingHandlerIsReportedAndItsRecordReused) {
  uint32_t bank = load(
      "SOUND 1 'a'\n"
      "STOP 16\n"  // slot too large
      "STOP 4\n"
      "END\n"
      "x\n");
  ASSERT_NE(bank, 0u);
  auto r = reports();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (std::pair<uint32_t, std::string>{2, "slot must be below 16"}));
  ASSERT_EQ(R32(bank + sb::kCommandsUsed), 2u);
  EXPECT_EQ(operand(command(bank, 0), 0), 4u);
  EXPECT_EQ(R32(entry(bank, 0) + se::kCount), 2u);
}

TEST_F(SoundDefTest, CommandsBeforeAnyEntryAreKeptUncounted) {
  // The entry table straight at the top level: commands without an entry.
  put_str(kNameAddr, "snd\\top.def");
  disc_file("snd/top.def", "STOP 1\nSTOP 2\nx\n");
  uint32_t h = sys::file_load(&c, kNameAddr, 0u);
  uint32_t bank = sound::sound_bank_create(&c, 2u, 1u, 0u, 0u, 0u);
  sound::sound_def_parse(&c, h, bank, kSoundDefEntryKeywords);
  EXPECT_EQ(R32(bank + sb::kCommandsUsed), 2u);
  EXPECT_EQ(R32(entry(bank, 0) + se::kCount), 0xFFFFFFFFu);  // untouched
  // A full command array ends the level.
  sys::file_seek(&c, h, 0u, 0u);
  sound::sound_def_parse(&c, h, bank, kSoundDefEntryKeywords);
  EXPECT_EQ(R32(bank + sb::kCommandsUsed), 2u);
  ASSERT_EQ(debug_alt_.count(), 1u);
  EXPECT_EQ(debug_alt_.call(0).arg(0), kImgDefCommandsFull);
  sys::file_close(&c, h);
}

TEST_F(SoundDefTest, BlocksStartTheirOwnTimes) {
  uint32_t bank = load(
      "[4] SOUND 1 'late'\n"  // the running time is not at the start: refused
      "SOUND 2 'b'\n"         // the line time is 4 too: refused as well
      "FLAGON\n"
      "x\n");
  ASSERT_NE(bank, 0u);
  EXPECT_EQ(R32(bank + sb::kEntriesUsed), 0u);
  auto r = reports();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].second, "entry after a time change");
  EXPECT_EQ(r[1].second, "entry after a time change");
  // Inside a block the times start again at the start time.
  uint32_t b2 = load("SOUND 1 'a'\n[3] STOP 1\nEND\nSOUND 2 'b'\nSTOP 2\nEND\nx\n", "b.def");
  ASSERT_EQ(R32(b2 + sb::kEntriesUsed), 2u);
  EXPECT_EQ(RF32(R32(entry(b2, 1) + se::kCommands) + sc::kTime), 0.0f);
}

TEST_F(SoundDefTest, LoaderFailuresAndLimits) {
  // A file that is not there.
  put_str(kNameAddr, "snd\\none.def");
  EXPECT_EQ(sound::sound_manager_load_bank(&c, kNameAddr), 0u);
  ASSERT_EQ(debug_alt_.count(), 1u);
  EXPECT_EQ(debug_alt_.call(0).arg(0), kImgDefLoadFailed);
  EXPECT_EQ(debug_alt_.call(0).arg(1), kNameAddr);
  // A name without a folder.
  disc_file("flat.def", "SOUND 1 'a'\nEND\nx\n");
  put_str(kNameAddr, "flat.def");
  EXPECT_NE(sound::sound_manager_load_bank(&c, kNameAddr), 0u);
  EXPECT_EQ(get_str(kSoundDefFolder), "");
  // A name longer than the file-name buffer still loads: the copy for the messages, and a
  // folder longer than its buffer, are cut to 255 characters; the buffers after them keep their
  // bytes.
  std::string deep;  // ".\\" folders name the game folder itself
  for (uint32_t i = 0; i < 130; ++i) deep += ".\\";
  const struct {
    std::string file, name, folder;
  } names[] = {
      {"snd/" + std::string(250, 'l') + ".def", "snd\\" + std::string(250, 'l') + ".def", "snd\\"},
      {"snd/long.def", deep + "snd\\long.def", deep.substr(0, 255)},
  };
  for (const auto& k : names) {
    SCOPED_TRACE(k.name.size());
    ASSERT_GE(k.name.size(), 256u);
    disc_file(k.file, "SOUND 1 'a'\nEND\nx\n");
    put_str(kNameAddr, k.name);
    put_bytes(kSoundDefErrorText, {0xC3, 0xC3});
    const uint32_t bank = sound::sound_manager_load_bank(&c, kNameAddr);
    ASSERT_NE(bank, 0u);
    EXPECT_EQ(R32(bank + sb::kEntriesUsed), 1u);
    EXPECT_EQ(get_str(kSoundDefFileName), k.name.substr(0, 255));
    EXPECT_EQ(get_str(kSoundDefFolder), k.folder);
    EXPECT_EQ(get_bytes(kSoundDefErrorText, 2), std::vector<uint8_t>({0xC3, 0xC3}));
  }
  // No room for the bank: the file is closed again.
  {
    Fake create(sound::sound_bank_create);
    create.returns(0);
    EXPECT_EQ(load("SOUND 1 'a'\nEND\nx\n", "c.def"), 0u);
    EXPECT_EQ(R32(sys::kOpenFileCount), 0u);
  }
}

// An empty definition file makes a bank without sounds, as any file without definitions does;
// the log says the file was empty.
TEST_F(SoundDefTest, AnEmptyFileIsLoggedAndGivesABankWithoutSounds) {
  for (const char* text : {"", "; nothing\n"}) {
    SCOPED_TRACE(text);
    LogCapture log;
    const uint32_t bank = load(text);
    ASSERT_NE(bank, 0u);
    EXPECT_EQ(R32(bank + sb::kEntriesUsed), 0u);
    EXPECT_EQ(log.text(), *text ? ""
                                : "[sound] sound definition file snd\\test.def is empty: its bank "
                                  "holds no sounds\n");
  }
}

TEST_F(SoundDefTest, The33rdBankLoadsButIsNotRegistered) {
  for (uint32_t i = 0; i < kSoundBankSlots; ++i) W32(kSoundBankTable + 4 * i, 0x81000000u + i);
  W32(kSoundBankTable + 4 * 9, 0);  // one free slot, not the first
  uint32_t a = load("SOUND 1 'a'\nEND\nx\n");
  EXPECT_EQ(R32(kSoundBankTable + 4 * 9), a);
  const uint32_t past = kSoundBankTable + 4 * kSoundBankSlots;  // the word after the table
  W32(past, 0);
  uint32_t b = load("SOUND 1 'a'\nEND\nx\n");  // same file again
  EXPECT_NE(b, 0u);
  EXPECT_NE(b, a);
  for (uint32_t i = 0; i < kSoundBankSlots; ++i) EXPECT_NE(R32(kSoundBankTable + 4 * i), b);
  EXPECT_EQ(R32(past), 0u);
}

TEST_F(SoundDefTest, ValuesAreLocalToOneFile) {
  uint32_t a = load("DEFINE loud 200\nSOUND 1 'a' loud\nEND\nx\n");
  EXPECT_EQ(R32(entry(a, 0) + se::kPriority), 200u);
  uint32_t b = load("SOUND 1 'a' loud\nEND\nx\n", "b.def");
  EXPECT_EQ(R32(b + sb::kEntriesUsed), 0u);  // "loud" unknown: 4096 is above 255
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports()[0], (std::pair<uint32_t, std::string>{1, "priority above 255"}));
}

TEST_F(SoundDefTest, LongLinesAreCutWithALogLine) {
  LogCapture log;
  std::string padding(300, 'z');
  uint32_t bank = load("SOUND 1 'a'\nSTOP 2 " + padding + "\nEND\nx\n");
  ASSERT_NE(bank, 0u);
  EXPECT_EQ(R32(entry(bank, 0) + se::kCount), 2u);  // the rest of the line is no new line
  EXPECT_EQ(operand(command(bank, 0), 0), 2u);
  EXPECT_NE(log.text().find("test.def(2): the line is longer than 255 characters"),
            std::string::npos);
}

// The generated file of the benchmark and the fuzz seeds: every line is parsed, every entry's
// program is whole (thirteen commands ending with the end command) and every list has its
// three choices.
TEST_F(SoundDefTest, TheGeneratedSampleFileLoadsWhole) {
  for (int lines : {25, 60, 500}) {
    SCOPED_TRACE(lines);
    W32(kSoundBankTable, 0);
    const std::string text = sound_test::sample_definition(lines);
    auto count = [&text](const std::string& what) {
      uint32_t n = 0;
      for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("\n"), uint32_t(lines));
    const uint32_t entries = count("\nSOUND "), lists = count("\nLIST ");
    ASSERT_GT(entries, 0u);
    uint32_t bank = load(text, "sample" + std::to_string(lines) + ".def");
    ASSERT_NE(bank, 0u);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(R32(kSoundDefLineNumber), uint32_t(lines - 1));
    EXPECT_EQ(R32(bank + sb::kFlags) & 1u, 1u);  // the last parsed line
    EXPECT_EQ(R32(bank + sb::kEntriesUsed), entries);
    EXPECT_EQ(R32(bank + sb::kListsUsed), lists);
    EXPECT_EQ(R32(bank + sb::kChoicesUsed), 3 * lists);
    EXPECT_EQ(R32(bank + sb::kCommandsUsed), 13 * entries);
    for (uint32_t i = 0; i < entries; ++i) {
      const uint32_t e = entry(bank, i);
      EXPECT_EQ(R32(e + se::kId), i + 1);
      EXPECT_EQ(R32(e + se::kPriority), 200u);
      EXPECT_EQ(R32(e + se::kStartMask), 15u);
      EXPECT_EQ(R32(e + se::kVoices), 2u);
      ASSERT_EQ(R32(e + se::kCount), 13u);
      EXPECT_EQ(R32(R32(e + se::kCommands) + 12 * sc::kSize + sc::kOpcode), kOpEnd);
    }
  }
}

TEST_F(SoundDefTest, AllocatorTakesTheSoundCategory) {
  Fake alloc(sys::mem_alloc);
  alloc.returns(0x81234560u);
  EXPECT_EQ(sound::sound_def_alloc(&c, 7u, 8u, 300u), 0x81234560u);
  ASSERT_EQ(alloc.count(), 1u);
  EXPECT_EQ(alloc.call(0).arg(0), 300u);
  EXPECT_EQ(alloc.call(0).arg(1), 13u);
}

TEST_F(SoundDefTest, ValuesClearEmptiesTheTable) {
  mem_fill(kSoundDefValues - 4, 0x77, kSoundDefValueCount * sound_def_value::kSize + 8);
  sound::sound_def_values_clear(&c);
  EXPECT_EQ(get_bytes(kSoundDefValues, kSoundDefValueCount * sound_def_value::kSize),
            std::vector<uint8_t>(kSoundDefValueCount * sound_def_value::kSize, 0));
  EXPECT_EQ(R32(kSoundDefValues - 4), 0x77777777u);
  EXPECT_EQ(R32(kSoundDefValues + kSoundDefValueCount * sound_def_value::kSize), 0x77777777u);
}
}  // namespace
