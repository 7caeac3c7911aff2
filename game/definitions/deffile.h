// The session definition reader: a text file of timed statements, one per line, read into an
// array of 68-byte `deffile_entry` records held by a `deffile_buffer`. Each statement line is a
// time (absolute, or "+" and a step from the previous one), an optional head word (a condition
// clause or one of two statement kinds) and a command with its arguments.
//
// The words, the dispatch tables and the report formats are game data, read where they lie. The
// commands' own arguments beyond what the game data selects are this reader's grammar (below).
//
// A statement this reader cannot take (no command after the time, an unknown command or
// condition, a missing or bad argument, a number out of range, a name too long), an unpaired
// block, or a statement array that cannot grow refuses the whole file: deffile_load gives 0 with
// the buffer freed and the file closed, after a "[defs]" log line naming the file and the line.
// A line longer than the line buffer is cut there (its rest is skipped, with a log line).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace defs {
// r3 file name (handed to file_load), r4 flag byte for every statement's command parser, r5 wait
// flag byte (non-zero: loading_wait_timed (r6) after every line that holds a token), r6 the
// value for loading_wait_timed: the `deffile_buffer`, or 0 when the buffer could not be made,
// the file could not be loaded or one of its statements was refused.
GUEST_DECL(deffile_load, 800AF71C,
           uint32_t(uint32_t file, int8_t flag, int8_t wait, uint32_t wait_arg));
// r3 entry, r4 file name (for reports): reads the condition clause after the condition word into
// the entry's +0x08 / +0x0C / +0x10; non-zero when it was taken, 0 when it was refused.
GUEST_DECL(deffile_parse_condition, 800AFDC4, uint32_t(uint32_t entry, uint32_t file));
// r3 entry, r4 file name: reads a comparison operator into +0x0C and a value into +0x10; 1 when
// taken, 0 when refused.
GUEST_DECL(deffile_parse_comparison, 800B0224, uint32_t(uint32_t entry, uint32_t file));
// r3 entry, r4 file name, r5 command token (0 when the line ended), r6 flag byte of the load
// (not used), f1 the statement's time (not used): reads the command and its arguments into the
// entry; 1 when stored, 0 when refused.
GUEST_DECL(deffile_parse_keywords, 800B04C4,
           uint8_t(uint32_t entry, uint32_t file, uint32_t token, int8_t flag, float time));
// r3 buffer, r4 file name (not used): pairs every block-closing entry (command 4) with the
// block-opening one (command 3) before it, storing that index at the closing entry's +0x14;
// 1 when they pair up (a block still open at the end is accepted), 0 when one opens inside
// another or closes with none open.
GUEST_DECL(deffile_validate_blocks, 800B1874, uint32_t(uint32_t buffer, uint32_t file));

// `deffile_buffer` (12 bytes, heap category 4).
namespace deffile_buffer {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kEntries = 0x00;   // u32 array of `deffile_entry` (category 4)
inline constexpr uint32_t kCount = 0x04;     // s32 entries in use
inline constexpr uint32_t kCapacity = 0x08;  // s32 entries the array holds (256 at first)
inline constexpr int32_t kInitialCapacity = 256;
}  // namespace deffile_buffer

// `deffile_entry` (68 bytes): one statement.
namespace deffile_entry {
inline constexpr uint32_t kSize = 68;
inline constexpr uint32_t kTime = 0x00;       // f32 absolute time
inline constexpr uint32_t kCommand = 0x04;    // s32 command code (3 opens a block, 4 closes it)
inline constexpr uint32_t kCondition = 0x08;  // s32 condition kind (1 = none, 13, 14: kinds)
inline constexpr uint32_t kOperator = 0x0C;   // s32 comparison operator or mode
inline constexpr uint32_t kCompare = 0x10;    // s32 comparison value
inline constexpr uint32_t kArgument = 0x14;   // s32 first argument; a closing block's opener
inline constexpr uint32_t kReference = 0x18;  // s32 (or f32) second argument
inline constexpr uint32_t kVector = 0x1C;     // 3 x f32 values
inline constexpr uint32_t kVectorB = 0x28;    // 3 x f32 values
inline constexpr uint32_t kScalar = 0x34;     // f32
inline constexpr uint32_t kVectorC = 0x38;    // 3 x f32 values
// Bits of a sub-definition command's +0x14 beside the index, and of its +0x18.
inline constexpr uint32_t kFlagT = 0x10000000u;          // option "T": +0x38.. holds three values
inline constexpr uint32_t kFlagM = 0x20000000u;          // option "M"
inline constexpr uint32_t kFlagV = 0x40000000u;          // option "V": +0x28.. holds three values
inline constexpr uint32_t kIndexReserved = 0x0F000000u;  // index bits that should stay clear
inline constexpr uint32_t kReferenceGroup = 1u << 31;    // +0x18: a group object's number
}  // namespace deffile_entry

// Condition kinds at +0x08 that the statement head stores itself.
inline constexpr int32_t kConditionNone = 1, kConditionKindA = 13, kConditionKindB = 14;
// Command codes with a meaning for the reader itself.
inline constexpr int32_t kCommandSubdef = 2, kCommandBlockOpen = 3, kCommandBlockClose = 4;

// deffile_line_number, u32: lines read so far from the file being loaded.
inline constexpr uint32_t kDeffileLineNumber = 0x80388DC0u;
// Game data of the reader.
inline constexpr uint32_t kDeffileDelimiters = 0x8019B637u;  // strtok delimiters of every line
inline constexpr uint32_t kDeffileFileMode = 0x8019B5B8u;    // the text passed to file_load
inline constexpr uint32_t kDeffileTimeSeed = 0x8038BB60u;    // f32: the running time at first
// The statement head words: the condition word (two characters), then the words of kinds 13
// and 14. Compared without case.
inline constexpr uint32_t kStatementWordCondition = 0x8019B737u;
inline constexpr uint32_t kStatementWordKindA = 0x8019B73Au;
inline constexpr uint32_t kStatementWordKindB = 0x8019B742u;
// Report formats of the reader (passed to debug_print_alt / debug_print).
inline constexpr uint32_t kFmtFileMissing = 0x8019B5BAu;    // file name
inline constexpr uint32_t kFmtGrown = 0x8019B641u;          // new capacity (debug_print)
inline constexpr uint32_t kFmtGrowFailed = 0x8019B67Au;     // none
inline constexpr uint32_t kFmtTimeBackwards = 0x8019B6BBu;  // line number
inline constexpr uint32_t kFmtNoCommand = 0x8019B6FAu;      // file name, line number
inline constexpr uint32_t kFmtBlockNested = 0x8019BF52u;    // line number
inline constexpr uint32_t kFmtBlockUnopened = 0x8019BF8Bu;  // line number

// ---- The command parser ----
// deffile_keyword_table: the jump tables of the parsers, one after the other: the condition
// subjects ('A'..'v'), the subjects of command 12 ('F'..'t'), the commands ('C'..'s'). Each word
// is the code address of a case of its parser.
inline constexpr uint32_t kDeffileKeywordTable = 0x801C5190u;
inline constexpr uint32_t kDeffileSubjectTable = 0x801C5268u;
inline constexpr uint32_t kDeffileCommandTable = 0x801C5324u;
inline constexpr uint8_t kConditionFirst = 'A', kConditionLast = 'v';
inline constexpr uint8_t kSubjectFirst = 'F', kSubjectLast = 't';
inline constexpr uint8_t kCommandFirst = 'C', kCommandLast = 's';
// Words of the commands: the whole token of command 1 (compared with strcmp), of the block
// opener (strcmp), the name that stands for the default sub-definition (a prefix, without case)
// and that default name, the two keys of command 12 (without case).
inline constexpr uint32_t kWordPath = 0x8019B988u;
inline constexpr uint32_t kWordBlockOpen = 0x8019BB55u;
inline constexpr uint32_t kWordDefaultSubdef = 0x8019BB5Fu;
inline constexpr uint32_t kDefaultSubdefName = 0x8019BBAEu;
inline constexpr uint32_t kWordKeyB = 0x8019BDC5u;  // the next value goes to +0x2C
inline constexpr uint32_t kWordKeyA = 0x8019BDCFu;  // the next value goes to +0x18
// Report formats of the command parser: file name and line number unless noted.
inline constexpr uint32_t kFmtPathValue1 = 0x8019B98Fu;
inline constexpr uint32_t kFmtPathValue2 = 0x8019B9DCu;
inline constexpr uint32_t kFmtPathValue3 = 0x8019B9FBu;
inline constexpr uint32_t kFmtSixthChar = 0x8019BA3Au;
inline constexpr uint32_t kFmtResolveFailed = 0x8019BA75u;
inline constexpr uint32_t kFmtValueMissing = 0x8019BAFBu;
inline constexpr uint32_t kFmtValueBad = 0x8019BB2Bu;
inline constexpr uint32_t kFmtSubdefFailed = 0x8019BD46u;
inline constexpr uint32_t kFmtSubdefIndex = 0x8019BD64u;  // file name, line number, index
inline constexpr uint32_t kFmtSubject = 0x8019BE59u;
inline constexpr uint32_t kFmtConditionDropped = 0x8019BE93u;
inline constexpr uint32_t kFmtUnknownCommand = 0x8019BF10u;

// The commands this reader takes. The command token's first character selects its case through
// kDeffileCommandTable; inside a case, "char n" is the token's character at index n, a missing
// one (past the token's end) counting as its terminator, letters in either case. "int" is an
// argument through string_to_long, "value" one through string_to_double stored as f32 (a value
// that is not finite, or a missing argument, refuses the statement).
//   0x800B052C  char 5 'A': token equal to kWordPath: code 1, int +0x14, three values +0x1C,
//               +0x20, +0x24 (each must begin with a digit, '+', '-' or '.'); not equal:
//               code 10. Char 5 'F': code 7, int +0x14. Char 5 'S': code 9, an int that is not
//               kept. Otherwise refused.
//   0x800B0714  code 11: a resource name (file_name_resolve, its index at +0x14; -1 refuses),
//               int +0x18, values +0x28 and +0x2C.
//   0x800B083C  code 20: a value +0x1C (must begin with a digit, '+', '-' or '.').
//   0x800B0940  code 5: a value (not kept), then as 0x800B096C.
//   0x800B096C  code 5: a value +0x1C.
//   0x800B09E4  token equal to kWordBlockOpen: code 3, int +0x14 (0 or more); otherwise code 4.
//   0x800B0A34  code 2: a sub-definition name (a name beginning with kWordDefaultSubdef stands
//               for kDefaultSubdefName; at most kNameMax characters), then options to the
//               end of the line: up to three values +0x1C, +0x20, +0x24 and a fourth whose
//               magnitude goes to +0x34; "G" int (0 or more): +0x18 = int | 0x80000000 (a group
//               object); "E" int (0 or more): +0x18 = int (a shape element); "V" three values
//               +0x28.. and bit 0x40000000 of +0x14; "T" three values +0x38.. and bit
//               0x10000000; "M" bit 0x20000000 (options by their first character). +0x18 is -1
//               without "G" or "E". The name is loaded last (subdef_load) and its index OR-ed
//               into +0x14.
//   0x800B108C  code 15.
//   0x800B1098  char 1 'H': code 17, int +0x14, values +0x20 and +0x1C; otherwise code 16,
//               int +0x14.
//   0x800B122C, 0x800B1234, 0x800B123C, 0x800B1244, 0x800B124C, 0x800B12B0, 0x800B12B8,
//   0x800B12C0, 0x800B12EC: code 12 with the token as its subject (below).
//   0x800B12F4  code 12: the next token is the subject, dispatched on its first character
//               through kDeffileSubjectTable to one of the nine cases above.
//   0x800B1698  code 8; a condition on the statement is dropped (+0x08 = 1, reported).
//   0x800B16D4  char 1 'I': code 19, int 0..2 +0x14, values +0x1C and +0x20; otherwise code 6,
//               int +0x14.
//   0x800B1828  the unknown command: refused.
// Code 12: the subject's case, k = 0..8 in the order above, looks at char 1 of the subject
// (k 0-4) or char 3 (k 5-8), which must be 'X', 'Y' or 'Z' (component 0, 1, 2): +0x14 =
// 3 k + component. Then a value +0x28, then pairs of a key and a value to the end of the line:
// kWordKeyB puts the value in +0x2C, kWordKeyA in +0x18.
inline constexpr uint32_t kCommandBufferSize = 1024;  // the copy of the command token
inline constexpr uint32_t kNameMax = 127;  // characters of a sub-definition or resource name

// ---- The condition parser ----
// The six value words of a comparison, matched without case: the first (six characters),
// then five of four characters; their position 0..5 is the value.
inline constexpr uint32_t kConditionValueWord0 = 0x8019B968u;
inline constexpr uint32_t kConditionValueWords = 0x8019B96Fu;  // the other five, 5 bytes apart
inline constexpr uint32_t kConditionValueWordStride = 5;
inline constexpr uint32_t kConditionValueWordCount = 6;
// Report formats of the condition parser.
inline constexpr uint32_t kFmtNoSubject = 0x8019B747u;        // line number
inline constexpr uint32_t kFmtNoInteger = 0x8019B77Fu;        // line number
inline constexpr uint32_t kFmtNoFlag = 0x8019B7BAu;           // line number
inline constexpr uint32_t kFmtNoCount = 0x8019B7F7u;          // line number
inline constexpr uint32_t kFmtSecondChar = 0x8019B845u;       // subject, line number, file
inline constexpr uint32_t kFmtUnknownSubject = 0x8019B875u;   // file name, line number
inline constexpr uint32_t kFmtNoOperator = 0x8019B8AFu;       // file name, line number
inline constexpr uint32_t kFmtUnknownOperator = 0x8019B8EEu;  // file name, line number
inline constexpr uint32_t kFmtNoValue = 0x8019B928u;          // file name, line number
}  // namespace defs
