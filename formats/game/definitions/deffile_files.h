// Session definition files for the reader's tests, fuzz target and benchmark: the reader's game
// data (words, dispatch tables, report formats) as this tree's tests lay it out, stand-ins for
// the neighbours that are not translated yet, and a builder of definition-file text.
//
// The words below are the tests' own; the dispatch tables map first characters to the cases of
// the parsers so that every case is reachable:
//   commands  C CAMERA/CAM..A/CAM..F/CAM..S   R resource   W wait   M two values   N one value
//             G GROUP (opens) / any other G word (closes)   S sub-definition   E end
//             P PH.. (17) / other P word (16)   T set (12)   K kill (8)   L LI.. (19) / other (6)
//             the subject letters P Q R S T (char 1) and a b c d (char 3) of the set command
//             also run as commands of their own; X a word that names no case; the rest unknown
//   conditions H(7) S(4) F(kind 2) T(5) L(8) C(11) P(by char 1) G(kind 3) D(15); Z a word that
//             names no case; the rest the unknown-subject case
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/definitions/deffile.h"
#include "game/definitions/subdefs.h"
#include "game/system/memory.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace deffile_files {

inline constexpr const char* kDelimiters = " \t,";
inline constexpr const char* kConditionWord = "IF";
inline constexpr const char* kKindAWord = "ONCE";
inline constexpr const char* kKindBWord = "EACH";
inline constexpr const char* kPathWord = "CAMERA";  // sixth character 'A'
inline constexpr const char* kBlockOpenWord = "GROUP";
inline constexpr const char* kDefaultSubdefWord = "DEFAULT";
inline constexpr const char* kDefaultSubdefName = "common.sub";
inline constexpr const char* kKeyBWord = "SPEED";
inline constexpr const char* kKeyAWord = "DELAY";
// The six value words of a comparison: one of six characters, five of four.
inline const char* const kValueWords[6] = {"PLAYER", "NONE", "EASY", "NORM", "HARD", "EXPT"};
// The bus clock the tests give the boot globals: 607 time-base ticks per 10 microseconds as the
// reader works them out.
inline constexpr uint32_t kBusClock = 243000000u;
inline constexpr uint32_t kSleepTicks = 607;
// A code address that none of the parsers' cases has (the tests fake a routine there).
inline constexpr uint32_t kStrayCase = 0x80510000u;

// Case addresses of the command parser, in the order of the dispatch letters above.
inline constexpr uint32_t kCaseCamera = 0x800B052C, kCaseResource = 0x800B0714,
                          kCaseWait = 0x800B083C, kCaseTwoValues = 0x800B0940,
                          kCaseOneValue = 0x800B096C, kCaseBlock = 0x800B09E4,
                          kCaseSubdef = 0x800B0A34, kCaseEnd = 0x800B108C, kCasePhase = 0x800B1098,
                          kCaseSet = 0x800B12F4, kCaseKill = 0x800B1698, kCaseLight = 0x800B16D4,
                          kCaseUnknown = 0x800B1828;
inline const uint32_t kSubjectCases[9] = {0x800B122C, 0x800B1234, 0x800B123C,
                                          0x800B1244, 0x800B124C, 0x800B12B0,
                                          0x800B12B8, 0x800B12C0, 0x800B12EC};
inline constexpr char kSubjectLetters[9] = {'P', 'Q', 'R', 'S', 'T', 'a', 'b', 'c', 'd'};

inline void put_text(uint32_t a, const std::string& s) {
  mem_write_block(a, s.data(), uint32_t(s.size()));
  W8(a + uint32_t(s.size()), 0);
}

// Every report format the reader passes: a short text naming its address.
inline const uint32_t kFormats[] = {
    defs::kFmtFileMissing,    defs::kFmtGrown,      defs::kFmtGrowFailed,
    defs::kFmtTimeBackwards,  defs::kFmtNoCommand,  defs::kFmtBlockNested,
    defs::kFmtBlockUnopened,  defs::kFmtPathValue1, defs::kFmtPathValue2,
    defs::kFmtPathValue3,     defs::kFmtSixthChar,  defs::kFmtResolveFailed,
    defs::kFmtValueMissing,   defs::kFmtValueBad,   defs::kFmtSubdefFailed,
    defs::kFmtSubdefIndex,    defs::kFmtSubject,    defs::kFmtConditionDropped,
    defs::kFmtUnknownCommand, defs::kFmtNoSubject,  defs::kFmtNoInteger,
    defs::kFmtNoFlag,         defs::kFmtNoCount,    defs::kFmtSecondChar,
    defs::kFmtUnknownSubject, defs::kFmtNoOperator, defs::kFmtUnknownOperator,
    defs::kFmtNoValue};

// The reader's game data, the C runtime's case table and the boot bus clock.
inline void put_game_data() {
  for (uint32_t ch = 0; ch < 256; ++ch)
    W8(crt::kCaseTable + ch, uint8_t(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
  W32(boot::kBusClockWord, kBusClock);
  put_text(defs::kDeffileDelimiters, kDelimiters);
  put_text(defs::kDeffileFileMode, "r");
  WF32(defs::kDeffileTimeSeed, 0.0f);
  put_text(defs::kStatementWordCondition, kConditionWord);
  put_text(defs::kStatementWordKindA, kKindAWord);
  put_text(defs::kStatementWordKindB, kKindBWord);
  put_text(defs::kConditionValueWord0, kValueWords[0]);
  for (uint32_t i = 1; i < defs::kConditionValueWordCount; ++i)
    put_text(defs::kConditionValueWords + defs::kConditionValueWordStride * (i - 1),
             kValueWords[i]);
  put_text(defs::kWordPath, kPathWord);
  put_text(defs::kWordBlockOpen, kBlockOpenWord);
  put_text(defs::kWordDefaultSubdef, kDefaultSubdefWord);
  put_text(defs::kDefaultSubdefName, kDefaultSubdefName);
  put_text(defs::kWordKeyB, kKeyBWord);
  put_text(defs::kWordKeyA, kKeyAWord);
  for (uint32_t f : kFormats) put_text(f, "report %d");

  auto command = [](char ch, uint32_t word) {
    W32(defs::kDeffileCommandTable + 4 * uint32_t(ch - defs::kCommandFirst), word);
  };
  for (char ch = defs::kCommandFirst; ch <= char(defs::kCommandLast); ++ch)
    command(ch, kCaseUnknown);
  command('C', kCaseCamera);
  command('R', kCaseResource);
  command('W', kCaseWait);
  command('M', kCaseTwoValues);
  command('N', kCaseOneValue);
  command('G', kCaseBlock);
  command('S', kCaseSubdef);
  command('E', kCaseEnd);
  command('P', kCasePhase);
  command('T', kCaseSet);
  command('K', kCaseKill);
  command('L', kCaseLight);
  command('X', kStrayCase);
  for (uint32_t k = 5; k < 9; ++k) command(kSubjectLetters[k], kSubjectCases[k]);

  for (char ch = defs::kSubjectFirst; ch <= char(defs::kSubjectLast); ++ch)
    W32(defs::kDeffileSubjectTable + 4 * uint32_t(ch - defs::kSubjectFirst), kCaseUnknown);
  for (uint32_t k = 0; k < 9; ++k)
    W32(defs::kDeffileSubjectTable + 4 * uint32_t(kSubjectLetters[k] - defs::kSubjectFirst),
        kSubjectCases[k]);

  auto subject = [](char ch, uint32_t word) {
    W32(defs::kDeffileKeywordTable + 4 * uint32_t(ch - defs::kConditionFirst), word);
  };
  for (char ch = defs::kConditionFirst; ch <= char(defs::kConditionLast); ++ch)
    subject(ch, 0x800B01EC);
  subject('H', 0x800AFE4C);
  subject('S', 0x800AFE64);
  subject('F', 0x800AFE7C);
  subject('T', 0x800AFF44);
  subject('L', 0x800AFF5C);
  subject('C', 0x800AFF74);
  subject('P', 0x800AFF8C);
  subject('G', 0x800B010C);
  subject('D', 0x800B01D4);
  subject('Z', kStrayCase);
}

// deffile_buffer_alloc as its owner describes it: a cleared 12-byte header and a cleared array
// of 256 entries, both in category 4; 0 with nothing left allocated when either fails.
inline void buffer_alloc(Ctx* c) {
  namespace db = defs::deffile_buffer;
  uint32_t buf = sys::mem_alloc(c, db::kSize, 4);
  if (!buf) {
    c->r[3] = 0;
    return;
  }
  mem_fill(buf, 0, db::kSize);
  uint32_t bytes = uint32_t(db::kInitialCapacity) * defs::deffile_entry::kSize;
  uint32_t arr = sys::mem_alloc(c, bytes, 4);
  if (!arr) {
    sys::mem_free(c, buf, 4);
    c->r[3] = 0;
    return;
  }
  mem_fill(arr, 0, bytes);
  W32(buf + db::kEntries, arr);
  W32(buf + db::kCapacity, uint32_t(db::kInitialCapacity));
  c->r[3] = buf;
}
// deffile_buffer_free: the array (when set), then the header; nothing for 0.
inline void buffer_free(Ctx* c) {
  uint32_t buf = c->r[3];
  if (!buf) return;
  if (uint32_t arr = R32(buf + defs::deffile_buffer::kEntries)) sys::mem_free(c, arr, 4);
  sys::mem_free(c, buf, 4);
}
// str_prefix_nocase: 1 when r4 is a prefix of r3, letters without case.
inline void prefix_nocase(Ctx* c) {
  uint32_t text = c->r[3], word = c->r[4];
  if (!word) {
    c->r[3] = text == 0;
    return;
  }
  auto fold = [](uint8_t ch) { return ch >= 'a' && ch <= 'z' ? uint8_t(ch - 32) : ch; };
  for (uint32_t i = 0;; ++i) {
    uint8_t w = R8(word + i);
    if (!w) break;
    if (fold(R8(text + i)) != fold(w)) {
      c->r[3] = 0;
      return;
    }
  }
  c->r[3] = 1;
}

// Lines joined with "\n" (and one at the end).
inline std::string lines(const std::vector<std::string>& ls) {
  std::string out;
  for (const std::string& l : ls) out += l + "\n";
  return out;
}

// A long session of `n` lines: statements cycling through every kind of command and head, a
// comment line after every tenth statement and paired blocks.
inline std::string long_session(uint32_t n) {
  static const char* const kStatements[] = {"CAMERA 3 1.5 -2 0.25",
                                            "CAMOFF 4",
                                            "WAIT 0.5",
                                            "MOVE 1 2",
                                            "NEXT 7.5",
                                            "SPAWN enemy.sub 1 2 3 4 G 5 V 1 2 3 M",
                                            "IF HP >= 10 PLAY 3",
                                            "PHASE 2 0.5 1.5",
                                            "TUNE PY 4 SPEED 2 DELAY 1",
                                            "ONCE END",
                                            "LIGHT 1 0.5 0.25",
                                            "EACH LOOP 9",
                                            "IF P1 F END",
                                            "IF GATE 3 on CAMXXA"};
  constexpr uint32_t kKinds = sizeof kStatements / sizeof *kStatements;
  std::vector<std::string> ls{"; a session of " + std::to_string(n) + " lines"};
  bool open = false;
  for (uint32_t i = 0; ls.size() + 1 < n; ++i) {
    std::string time = i % 3 ? "+0.25" : std::to_string(i / 2);
    if (i % 10 == 9) {
      ls.push_back(time + " " + (open ? "GEND" : "GROUP 2"));
      open = !open;
      if (ls.size() + 1 < n) ls.push_back("# after statement " + std::to_string(i));
    } else {
      ls.push_back(time + " " + kStatements[i % kKinds]);
    }
  }
  ls.push_back(open ? "+1 GEND" : "; end");
  return lines(ls);
}
}  // namespace deffile_files
