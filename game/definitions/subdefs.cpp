// Sub-definitions: the timeline sections, the section parsers, the file parser and the list.
//
// A file is read line by line into kSubdefLineBuffer; each parser takes the first token of a
// line and continues the line with strtok (0, delimiters). A section runs until the first token
// of a line begins with '<' (the next section) or the file ends, and the token that ended it is
// left in kSubdefToken for the file parser.
//
// Beyond what the game's reader did, a damaged file cannot make these parsers read past a token
// or leak a block: a missing number reads as 0, a missing keyword argument matches nothing,
// characters past a command's end read as NUL, a section index that is missing fails the file,
// a section given twice frees the earlier one, and a rectangle block that never reaches section
// 0 (or is replaced by a later one) is freed. An array that cannot grow drops the new entry.
#include "game/definitions/subdefs.h"

#include <algorithm>

#include "game/math/vector_ops.h"
#include "game/pools/named_resources.h"
#include "game/pools/shared_utilities.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"
#include "runtime/irq.h"
#include "sdk/crt/crt.h"

namespace {

namespace sl = defs::subdef_list;
namespace sr = defs::subdef_record;
namespace rb = defs::subdef_rect_block;
namespace tl = defs::subdef_timeline;
namespace ev = defs::subdef_event;
namespace sg = defs::subdef_segment;
// Every mem_alloc and mem_free below is given this one category, so a block goes back to the heap
// category it came from.
constexpr int32_t kHeap = defs::kSubdefHeap;

// Read afresh from guest memory at each use, because the nested parsers and line_advance replace
// the token.
uint32_t token() { return R32(defs::kSubdefToken); }
// Continues the line that line_advance last started. Tokens point into the shared line buffer, so
// one taken before the next line_advance no longer holds its text afterwards.
uint32_t next_token() { return hle_strtok(0, defs::kSubdefDelimiters); }
bool is_digit(uint8_t ch) { return ch >= '0' && ch <= '9'; }
bool opens_section(uint32_t t) { return t != 0 && R8(t) == '<'; }
uint8_t lower(uint8_t ch) { return ch >= 'A' && ch <= 'Z' ? uint8_t(ch + 32) : ch; }

// The first token of the next line that has one and is not a comment, into kSubdefToken (0 at
// the end of the file).
void line_advance(Ctx* c, uint32_t file) {
  uint32_t t = 0;
  if (sys::file_at_end(c, file) == 0 &&
      sys::file_read_line(c, defs::kSubdefLineBuffer, defs::kSubdefLineSize, file) != 0) {
    t = hle_strtok(defs::kSubdefLineBuffer, defs::kSubdefDelimiters);
    // A line of delimiters alone gives no token and is skipped like a comment line, so callers see
    // 0 at the end of the input and not at a blank line.
    while (t == 0 || R8(t) == ';') {
      irq_check(c);
      if (sys::file_at_end(c, file) != 0 ||
          sys::file_read_line(c, defs::kSubdefLineBuffer, defs::kSubdefLineSize, file) == 0) {
        // Without this the token of the last comment line would be published as if it were data.
        t = 0;
        break;
      }
      t = hle_strtok(defs::kSubdefLineBuffer, defs::kSubdefDelimiters);
    }
  }
  W32(defs::kSubdefToken, t);
}

// Whole-token and prefix comparisons without regard to case; a missing token matches nothing.
bool equals(Ctx* c, uint32_t t, uint32_t word) {
  return t != 0 && crt::string_compare_nocase(c, t, word) == 0;
}
bool begins(Ctx* c, uint32_t t, uint32_t word) {
  // The token is the longer side: it may carry more characters after the word, so "abcd" matches
  // the word "abc".
  return t != 0 && pools::str_prefix_nocase(c, t, word) == 1;
}
// A number token; a missing one reads as 0.
int32_t number(Ctx* c, uint32_t t) { return t != 0 ? crt::string_to_long(c, t, 0u, 10) : 0; }
float real(Ctx* c, uint32_t t) { return t != 0 ? float(crt::string_to_double(c, t)) : 0.0f; }

void free_if_set(Ctx* c, uint32_t block) {
  if (block != 0) sys::mem_free(c, block, kHeap);
}
// Bits are added to the word and the others kept, so several commands of one section can each
// contribute theirs.
void set_flags(uint32_t timeline, uint32_t bits) {
  W32(timeline + tl::kFlags, R32(timeline + tl::kFlags) | bits);
}

// A timeline section and the three blocks it owns.
void release_timeline(Ctx* c, uint32_t t) {
  // Each pointer may still be 0, so this also frees a timeline whose construction stopped halfway,
  // provided the block was zero-filled first.
  free_if_set(c, R32(t + tl::kRects));
  free_if_set(c, R32(t + tl::kEvents));
  free_if_set(c, R32(t + tl::kSegments));
  sys::mem_free(c, t, kHeap);
}
// A record: its name copy, its sections, itself.
void release_record(Ctx* c, uint32_t rec) {
  // Relies on the zero fill done in subdef_parse: a name or section that was not reached yet is 0
  // and is skipped.
  free_if_set(c, R32(rec + sr::kName));
  for (uint32_t i = 0; i < sr::kMaxSections; ++i) {
    uint32_t t = R32(rec + sr::kSections + 4 * i);
    if (t != 0) release_timeline(c, t);
  }
  sys::mem_free(c, rec, kHeap);
}

// Appends a segment, growing the array by 8 entries; false when it cannot grow.
bool add_segment(Ctx* c, uint32_t t, uint32_t kind, float start, float x, float y, float z,
                 float duration) {
  uint32_t count = R32(t + tl::kSegmentCount), cap = R32(t + tl::kSegmentCap);
  // With 8 entries in a capacity of 8, the new block holds 16 entries (384 bytes) and 192 bytes
  // are copied. The old array is freed after the copy, and it stays in use unchanged when the
  // allocation fails.
  if (count >= cap) {
    uint32_t grown = sys::mem_alloc(c, (cap + tl::kGrowth) * sg::kSize, kHeap);
    if (grown == 0) return false;
    uint32_t old = R32(t + tl::kSegments);
    sys::memcpy_flush(c, grown, old, cap * sg::kSize);
    free_if_set(c, old);
    W32(t + tl::kSegments, grown);
    W32(t + tl::kSegmentCap, cap + tl::kGrowth);
  }
  // The array address is read again here because the growth above may have moved it.
  uint32_t s = R32(t + tl::kSegments) + count * sg::kSize;
  W32(s + sg::kKind, kind);
  WF32(s + sg::kStart, start);
  WF32(s + sg::kValues, x);
  WF32(s + sg::kValues + 4, y);
  WF32(s + sg::kValues + 8, z);
  WF32(s + sg::kDuration, duration);
  W32(t + tl::kSegmentCount, count + 1);
  return true;
}
// A range marker segment: the image's three marker values and a number in the duration slot.
bool add_marker_segment(Ctx* c, uint32_t t, uint32_t kind, float start, int32_t n) {
  return add_segment(c, t, kind, start, RF32(defs::kSubdefRangeValues),
                     RF32(defs::kSubdefRangeValues + 4), RF32(defs::kSubdefRangeValues + 8),
                     float(n));
}

// Stores in `field` the index of the last name of the table equal to the token.
void name_lookup(Ctx* c, uint32_t t, uint32_t table, uint32_t count, uint32_t field) {
  // The scan does not stop at a match, so with equal names the highest index stays. Without a
  // match the field keeps what it held: 0 from the record's zero fill, or the index set by an
  // earlier line.
  if (t == 0) return;
  for (uint32_t i = 0; i < count; ++i)
    if (crt::string_compare_nocase(c, t, table + defs::kSubdefNameStride * i) == 0) W32(field, i);
}

}  // namespace

GUEST_FN(80059F0C, 224, defs::subdef_timeline_add) {
  // The arguments are copied out of the registers first, since r3 is also where called functions
  // leave their results.
  const uint32_t t = c->r[3], code = c->r[4], first = c->r[5], second = c->r[6];
  const float time = float(c->f[1][0]);
  uint32_t count = R32(t + tl::kEventCount), cap = R32(t + tl::kEventCap);
  if (count >= cap) {
    uint32_t grown = sys::mem_alloc(c, (cap + tl::kGrowth) * ev::kSize, kHeap);
    // Count, array and flag word are all left as they were, so a dropped event with code 10 does
    // not set its flag bits either.
    if (grown == 0) return;  // the event is dropped
    uint32_t old = R32(t + tl::kEvents);
    sys::memcpy_flush(c, grown, old, cap * ev::kSize);
    free_if_set(c, old);
    W32(t + tl::kEvents, grown);
    W32(t + tl::kEventCap, cap + tl::kGrowth);
  }
  // Fetched after the growth step, which may have replaced the array.
  uint32_t e = R32(t + tl::kEvents) + count * ev::kSize;
  WF32(e + ev::kTime, time);
  W32(e + ev::kCode, code);
  W32(e + ev::kFirst, first);
  W32(e + ev::kSecond, second);
  W32(t + tl::kEventCount, count + 1);
  // Code 10 carries its flag bits with it, so callers that add it need not set them.
  if (code == 10) set_flags(t, 0x06);
}

GUEST_FN(80059FEC, 448, defs::subdef_keyword_code) {
  const uint32_t t = c->r[3], name = c->r[4];
  const bool mirror = uint8_t(c->r[5]) != 0;
  struct Word {
    uint32_t text, code, mirrored;
  };
  // The first prefix that fits wins, so the order of the rows is part of the behaviour: a word
  // that begins with another one must stand before it. Mirroring exchanges left column codes 2 and
  // 3 and keeps the rest; two different words share code 5.
  static constexpr Word kWords[] = {
      {defs::kCodeWord1, 1, 1}, {defs::kCodeWord2, 2, 3}, {defs::kCodeWord3, 3, 2},
      {defs::kCodeWord4, 4, 4}, {defs::kCodeWord5, 5, 5}, {defs::kCodeWord5b, 5, 5},
      {defs::kCodeWord6, 6, 6}, {defs::kCodeWord7, 7, 7},
  };
  for (const Word& w : kWords) {
    if (begins(c, t, w.text)) {
      c->r[3] = mirror ? w.mirrored : w.code;
      return;
    }
  }
  // An unknown word is reported and gives 0, the same value the callers store when no code was
  // written, so it does not fail the file.
  sys::debug_print_alt(c, defs::kFmtSubdefCodeUnknown, t, name);
  c->r[3] = 0;
}

GUEST_FN(8005A1AC, 920, defs::subdef_rects_parse) {
  const uint32_t file = c->r[3], name = c->r[4];
  // Reduced to the mirror bit, so the other property flags cannot turn mirroring on here or in
  // subdef_keyword_code.
  const uint8_t mirror = uint8_t(c->r[5]) & sr::kFlagMirror;
  const uint32_t width = c->r[6];
  const uint32_t b = sys::mem_alloc(c, rb::kSize, kHeap);
  if (b == 0) {
    c->r[3] = 0;
    return;
  }
  // The block has no count field: a rectangle that was not read keeps -1 in its coordinates and
  // all bits set in its code and byte.
  crt::memset(c, b, 0xFF, rb::kSize);

  // Header line: an optional number, then an optional code.
  uint32_t t = next_token();
  // When the header has no leading number both header fields keep their 0xFF fill. With a number
  // but no code, the code field becomes 0.
  if (t != 0 && is_digit(R8(t))) {
    W8(b + rb::kHeaderByte, uint8_t(number(c, t)));
    t = next_token();
    uint32_t code = 0;
    if (t != 0 && R8(t) != ';' && R8(t) != '>')
      code = defs::subdef_keyword_code(c, t, name, mirror);
    W32(b + rb::kHeaderCode, code);
  }

  for (uint32_t i = 0;; ++i) {
    irq_check(c);
    line_advance(c, file);
    t = token();
    // The limit is tested after the next line was read. Eight rectangles followed by a section
    // header therefore end normally, while a ninth rectangle line stops the loop with a token that
    // opens no section, and the block is rejected below.
    if (t == 0 || R8(t) == '<' || i == rb::kMaxRects) break;
    uint32_t x1 = uint32_t(number(c, t));
    // Each coordinate is read in a statement of its own because every next_token call moves along
    // the line; as operands of one call their order would not be fixed.
    uint32_t y1 = uint32_t(number(c, next_token()));
    uint32_t x2 = uint32_t(number(c, next_token()));
    uint32_t y2 = uint32_t(number(c, next_token()));
    uint8_t value = uint8_t(number(c, next_token()));
    // Mirroring reverses the order of the two x values. With width 640, x from 100 to 200 becomes
    // 540 and 440, and the min and max below store left 440 and right 540.
    if (mirror) {
      x1 = width - x1;
      x2 = width - x2;
    }
    W32(b + rb::kLeft + 4 * i, uint32_t(std::min(int32_t(x1), int32_t(x2))));
    W32(b + rb::kRight + 4 * i, uint32_t(std::max(int32_t(x1), int32_t(x2))));
    W32(b + rb::kTop + 4 * i, uint32_t(std::min(int32_t(y1), int32_t(y2))));
    W32(b + rb::kBottom + 4 * i, uint32_t(std::max(int32_t(y1), int32_t(y2))));
    W8(b + rb::kBytes + i, value);
    uint32_t code_token = next_token(), code = 0;
    if (code_token != 0 && R8(code_token) != ';')
      code = defs::subdef_keyword_code(c, code_token, name, mirror);
    W32(b + rb::kCodes + 4 * i, code);
  }
  // Another section must follow the rectangles. At the end of the file the block is freed and 0 is
  // returned, which makes the callers fail the whole sub-definition.
  if (opens_section(t)) {
    c->r[3] = b;
    return;
  }
  sys::debug_print_alt(c, defs::kFmtSubdefRectsEnd, name);
  sys::mem_free(c, b, kHeap);
  c->r[3] = 0;
}

GUEST_FN(8005A544, 3664, defs::subdef_timeline_parse) {
  const uint32_t file = c->r[3], name = c->r[4];
  const uint8_t marker = uint8_t(c->r[5]), flags = uint8_t(c->r[6]);
  const int32_t slot_value = int32_t(c->r[7]);
  const bool mirror = (flags & sr::kFlagMirror) != 0;
  // The slot value stays 0 until the slots section has registered a resource with a nonzero value,
  // so that section must come before any timeline section.
  if (slot_value <= 0) {
    sys::debug_print_alt(c, defs::kFmtSubdefNoSlot, name);
    c->r[3] = 0;
    return;
  }
  const uint32_t t = sys::mem_alloc(c, tl::kSize, kHeap);
  if (t == 0) {
    c->r[3] = 0;
    return;
  }
  // Shared exit for failures after the allocation: release_timeline frees whatever parts exist,
  // the rectangle block included.
  auto fail = [&] {
    release_timeline(c, t);
    c->r[3] = 0;
  };
  // Must come before the first fail(), which would otherwise free whatever the new block happened
  // to contain as pointers.
  crt::memset(c, t, 0, tl::kSize);
  W32(t + tl::kEventCap, tl::kGrowth);
  W32(t + tl::kSegmentCap, tl::kGrowth);
  W32(t + tl::kEvents, sys::mem_alloc(c, tl::kGrowth * ev::kSize, kHeap));
  if (R32(t + tl::kEvents) == 0) return fail();
  W32(t + tl::kSegments, sys::mem_alloc(c, tl::kGrowth * sg::kSize, kHeap));
  if (R32(t + tl::kSegments) == 0) return fail();

  // Leaves the header line, whose index the caller has already taken, for the first line of the
  // section's content.
  line_advance(c, file);
  if (token() == 0) {
    sys::debug_print_alt(c, defs::kFmtSubdefNoLine, name);
    return fail();
  }
  if (begins(c, token(), defs::kSubdefWordRects)) {
    if (marker) sys::debug_print_alt(c, defs::kFmtSubdefOwnRects, name);
    // The rectangle parser starts on the rest of this line and returns with the following section
    // token in kSubdefToken, which the next check then examines.
    W32(t + tl::kRects, defs::subdef_rects_parse(c, file, name, flags, slot_value));
    if (R32(t + tl::kRects) == 0) return fail();
  }
  // This word begins with neither a time nor a command. Left as the current token, a word starting
  // with '<' would end the command loop at once, so the line after it is made current.
  if (equals(c, token(), defs::kSubdefWordSectionSkip)) line_advance(c, file);
  const float zero = K(defs::kImgTimelineZero);
  // With a file-level rectangle block, a later section starts with event 9 for index 0 at the
  // start time, together with flag bit 0x01, just as the 'i' form of a command below does for the
  // current index.
  if (marker) {
    defs::subdef_timeline_add(c, t, 9u, 0u, 0u, zero);
    set_flags(t, 0x01);
  }

  // Two clocks run here: `previous` is the time of the last line, for '+' times and the order
  // check; `previous_segment` is where the next segment that has a duration begins.
  float previous = zero, previous_segment = zero;
  // The index that codes 8 and 9 refer to. It starts at 1 when the marker is set and at 0
  // otherwise, and is replaced by code 16 and by the opening of a range.
  uint32_t current = marker;
  // -1 means no range is open. Ranges do not nest: opening needs -1 and closing needs a stored
  // index.
  int32_t open_event = -1, open_segment = -1;
  for (uint32_t line = token(); line != 0 && R8(line) != '<'; line = token()) {
    irq_check(c);
    float time;
    if (R8(line) == '+') {
      // A '+' time counts from the line before, whatever its command was: after a line at 2.0,
      // "+0.5" gives 2.5.
      time = previous + float(crt::string_to_double(c, line + 1));
    } else {
      time = float(crt::string_to_double(c, line));
      // Equal times pass, so several commands can share one moment; an absolute time before the
      // last line fails the section.
      if (time < previous) {
        sys::debug_print_alt(c, defs::kFmtSubdefTimeBack, name);
        return fail();
      }
    }
    const uint32_t cmd = next_token();
    const uint8_t first = cmd != 0 ? R8(cmd) : 0;
    // Keeps the table index below within 0 to 53. A line with a time but no command has first
    // character 0 and is refused here too.
    if (first < uint8_t(defs::kTimelineFirst) || first > uint8_t(defs::kTimelineLast)) {
      sys::debug_print_alt(c, defs::kFmtSubdefCommand, cmd, name);
      return fail();
    }
    // Character i of the command, lower-cased; NUL past its end.
    auto at = [&](uint32_t i) -> uint8_t {
      // Walks from the start and stops at the NUL, so asking for character 7 of a three-letter
      // command gives 0 and does not read into the text behind it.
      for (uint32_t k = 0; k <= i; ++k) {
        uint8_t ch = R8(cmd + k);
        if (ch == 0) return 0;
        if (k == i) return lower(ch);
      }
      return 0;
    };
    auto add = [&](uint32_t code, uint32_t a, uint32_t b) {
      defs::subdef_timeline_add(c, t, code, a, b, time);
    };
    auto next_number = [&] { return number(c, next_token()); };

    // The table holds guest code addresses, and the cases below name those addresses, so game data
    // decides which letters share a handler. The first letter is not lower-cased: 'C' is entry 2
    // and 'c' is entry 34. Later letters are read through at() and ignore case.
    const uint32_t word = R32(defs::kSubdefTimelineTable + 4 * uint32_t(first - 'A'));
    switch (word) {
      case 0x8005A95C:
        if (at(1) == 'e')
          add(10, 0, 0);
        else
          sys::debug_print_alt(c, defs::kFmtSubdefCommandForm, cmd);
        break;
      case 0x8005A998:
        // Reported and otherwise without effect, but the line's time still becomes the base for
        // the next '+' time.
        sys::debug_print_alt(c, defs::kFmtSubdefCommandForm, cmd);
        break;
      case 0x8005A9B0:
        add(15, 0, 0);
        break;
      case 0x8005A9CC:
        switch (at(1)) {
          case 'a': {
            int32_t n = next_number();
            // Numbers above 250 are cut to 250, so 300 makes 250 the current index for the events
            // that follow.
            current = uint32_t(n > 250 ? 250 : n);
            add(16, current, current);
            break;
          }
          case 'e':
            if (at(2) == 'c')
              set_flags(t, 0x06);
            else
              add(8, current, current);
            break;
          case 'i':
            add(9, current, current);
            set_flags(t, 0x01);
            break;
          default:
            break;
        }
        break;
      case 0x8005AAE0:
        if (at(1) == 'i') {
          uint32_t n = uint32_t(next_number());
          add(1, n, n);
        } else {
          // Two separate statements keep the arguments in the order of the line, since C++ does
          // not fix the order in which call arguments are evaluated.
          uint32_t a = uint32_t(next_number());
          uint32_t b = uint32_t(next_number());
          add(14, a, b);
        }
        break;
      case 0x8005AB7C: {
        uint32_t n = uint32_t(next_number());
        add(4, n, n);
        break;
      }
      case 0x8005ABB0:
        add(13, 0, 0);
        break;
      case 0x8005ABCC:
        if (at(4) == 'b') {
          if (open_event != -1) {
            sys::debug_print_alt(c, defs::kFmtSubdefRangeOpen, name);
            return fail();
          }
          // Taken before the additions, so these are the indices the opening event and segment are
          // about to get. With three events stored, the opener becomes event 3 and the closing
          // event later carries 3 in both arguments.
          open_event = int32_t(R32(t + tl::kEventCount));
          open_segment = int32_t(R32(t + tl::kSegmentCount));
          int32_t n = next_number();
          current = uint32_t(n);
          add(6, current, current);
          add_marker_segment(c, t, 5, time, n);
        } else {
          if (open_event == -1) {
            sys::debug_print_alt(c, defs::kFmtSubdefRangeNone, name);
            return fail();
          }
          add(7, uint32_t(open_event), uint32_t(open_event));
          // The closing segment holds the index of the opening segment in its duration slot,
          // stored as a float; the opening one holds the number from the command there.
          add_marker_segment(c, t, 6, time, open_segment);
          open_event = open_segment = -1;
        }
        // A following segment is measured from the marker and not from the segment before the
        // range.
        previous_segment = time;
        break;
      case 0x8005AE14: {
        const float d = time - previous_segment;
        // A segment is at once when the gap is under the shortest length or when the eighth
        // character of the command is 'i'. The fifth character then picks the pair: 'a' gives kind
        // 1, or 3 at once; otherwise kind 2, or 4 at once.
        const bool at_once = math::float_abs(c, d) < K(defs::kImgTimelineShortest) || at(7) == 'i';
        const bool a = at(4) == 'a';
        const uint32_t kind = at_once ? (a ? 3 : 4) : (a ? 1 : 2);
        // A segment with a duration reaches back to the previous one: with the last at 1.0 and
        // this line at 1.5, it starts at 1.0 and lasts 0.5, if that gap is not under the limit. An
        // at-once segment starts at 1.5 with zero duration.
        const float start = at_once ? time : previous_segment;
        const float duration = at_once ? K(defs::kImgTimelineZero) : d;
        float x = real(c, next_token());
        const float y = real(c, next_token());
        const float z = real(c, next_token());
        // Mirroring changes the horizontal value alone; y and z are stored as written.
        if (mirror) x = x * K(defs::kImgTimelineMirror);
        add_segment(c, t, kind, start, x, y, z, duration);
        previous_segment = time;
        break;
      }
      case 0x8005AFC8:
        if (at(4) == 'a') {
          const uint32_t n = uint32_t(next_number());
          // The option word has a number in its low 16 bits or letter flags from bit 16 up. In a
          // mirrored record it starts with bit 0x10000 set.
          uint32_t option = mirror ? 0x10000u : 0u;
          uint32_t o = next_token();
          if (o != 0 && is_digit(R8(o))) {
            int32_t v = number(c, o);
            // A number replaces the whole word, the mirrored start bit included, and is limited to
            // 0xFFFF so that a large one cannot spill into the letter flags: 70000 gives 0xFFFF.
            option = v >= 0xFFFF ? 0xFFFFu : uint32_t(v);
            o = next_token();
          }
          for (uint32_t p = o; p != 0 && R8(p) != 0 && R8(p) != ';'; ++p) {
            switch (lower(R8(p))) {
              case 'm':
                // Toggled, not set: in a mirrored record the letter 'm' clears the bit, while in
                // an unmirrored one "ml" gives 0x30000.
                option ^= 0x10000u;
                break;
              case 'l':
                option |= 0x20000u;
                break;
              case 'r':
                option |= 0x40000u;
                break;
              default:
                sys::debug_print_alt(c, defs::kFmtSubdefOption, uint32_t(R8(p)));
                break;
            }
          }
          add(2, n, option);
        } else {
          uint32_t a = uint32_t(next_number());
          uint32_t b = uint32_t(next_number());
          add(3, a, b);
        }
        break;
      case 0x8005B1BC: {
        uint32_t n = uint32_t(next_number());
        add(5, n, n);
        break;
      }
      case 0x8005B1F0:
        set_flags(t, 0x02);
        break;
      case 0x8005B200:
        sys::debug_print_alt(c, defs::kFmtSubdefCommand, cmd, name);
        return fail();
      default:
        tail_call(c, word);
        return;
    }
    // Done for every command that reaches the end of the switch, also for those that add no event.
    previous = time;
    line_advance(c, file);
  }
  c->r[3] = t;
}

GUEST_FN(8005B394, 1224, defs::subdef_properties_parse) {
  const uint32_t rec = c->r[3], file = c->r[4], name = c->r[5];
  // The bits are joined to the shared flag byte, so keyword order does not matter inside the
  // section; the byte also holds the bit subdef_parse uses for section 0.
  auto flag = [&](uint8_t bit) { W8(rec + sr::kFlags, R8(rec + sr::kFlags) | bit); };
  for (;;) {
    irq_check(c);
    line_advance(c, file);
    const uint32_t t = token();
    if (t == 0 || R8(t) == '<') break;
    if (equals(c, t, defs::kPropWordValue)) {
      // Words between the keyword and its number are skipped, so "= 12" reads as 12. The number
      // must begin with a digit to be found.
      uint32_t n = next_token();
      while (n != 0 && !is_digit(R8(n))) n = next_token();
      if (n != 0) {
        WF32(rec + sr::kValue, float(crt::string_to_double(c, n)));
      } else {
        sys::debug_print_alt(c, defs::kFmtSubdefNoValue, name);
        // Copies the raw bits of the default float, so no conversion takes place.
        W32(rec + sr::kValue, R32(defs::kImgSubdefDefaultValue));
      }
    } else if (equals(c, t, defs::kPropWordNameA)) {
      name_lookup(c, next_token(), defs::kSubdefNameTableA, defs::kSubdefNameCountA,
                  rec + sr::kNameIndexA);
    } else if (equals(c, t, defs::kPropWordNameB)) {
      const uint32_t n = next_token();
      name_lookup(c, n, defs::kSubdefNameTableB, defs::kSubdefNameCountB, rec + sr::kNameIndexB);
      // Index 0 stands both for the table's first name and for no match, and either one leads to
      // the report.
      if (R32(rec + sr::kNameIndexB) == 0) sys::debug_print_alt(c, defs::kFmtSubdefNameB, n, name);
    } else if (equals(c, t, defs::kPropWordAccepted)) {
    } else if (equals(c, t, defs::kPropWordMirror)) {
      flag(sr::kFlagMirror);
    } else if (equals(c, t, defs::kPropWordFlag08)) {
      flag(0x08);
    } else if (equals(c, t, defs::kPropWordFlag10)) {
      flag(0x10);
    } else if (begins(c, t, defs::kPropWordFlag04)) {
      // Matched by prefix, so longer tokens are accepted too; a keyword tested further down that
      // began with this word would never be reached.
      flag(0x04);
    } else if (equals(c, t, defs::kPropWordFlag20)) {
      flag(0x20);
    } else if (equals(c, t, defs::kPropWordFlag40)) {
      flag(0x40);
    } else if (equals(c, t, defs::kPropWordFlag80)) {
      flag(0x80);
    } else if (equals(c, t, defs::kPropWordCount)) {
      const uint32_t n = next_token();
      if (n == 0) {
        sys::debug_print_alt(c, defs::kFmtSubdefNoCount, name);
      } else {
        int32_t v = number(c, n);
        // Limited before it is narrowed to a byte: 300 is stored as 250 and 0 as 1, where a plain
        // cast would turn 300 into 44.
        W8(rec + sr::kCount, uint8_t(std::clamp<int32_t>(v, 1, sr::kMaxCount)));
      }
    } else {
      // An unknown property is reported and passed over, unlike an unknown section, which fails
      // the file.
      sys::debug_print_alt(c, defs::kFmtSubdefProperty, t, name);
    }
  }
}

GUEST_FN(8005B85C, 496, defs::subdef_slots_parse) {
  const uint32_t rec = c->r[3], file = c->r[4], name = c->r[5], slot_value = c->r[6];
  GuestFrame frame(c, 8);
  // Named_slot_register takes a guest address for its output, so the value needs a place in guest
  // memory and not a C++ local.
  const uint32_t value = frame.at();
  for (;;) {
    irq_check(c);
    line_advance(c, file);
    const uint32_t t = token();
    if (t == 0 || R8(t) == '<') break;
    const uint32_t n = R32(rec + sr::kSlotCount);
    if (n >= sr::kMaxSlots) {
      // The rest of the lines are still read, so the loop reaches the next section header that the
      // file parser expects in kSubdefToken.
      sys::debug_print_alt(c, defs::kFmtSubdefSlotsFull, name);
      continue;
    }
    // Cleared for each line so that a value from the line before cannot be taken for this one's.
    W32(value, 0);
    const int32_t slot = pools::named_slot_register(c, t, value);
    // A failed name takes no place: the count stays, and the next good name goes into the same
    // entry.
    if (slot < 0) {
      sys::debug_print_alt(c, defs::kFmtSubdefSlotFailed, t, name);
      continue;
    }
    // 0 means not set yet, so the first nonzero value becomes the one for the whole file. A later
    // slot with a different value is reported but still added.
    if (R32(slot_value) == 0)
      W32(slot_value, R32(value));
    else if (R32(slot_value) != R32(value))
      sys::debug_print_alt(c, defs::kFmtSubdefSlotWidth, name);
    W32(rec + sr::kSlots + 4 * n, uint32_t(slot));
    W32(rec + sr::kSlotCount, n + 1);
  }
}

GUEST_FN(8005BA4C, 1404, defs::subdef_parse) {
  const uint32_t name = c->r[3];
  const uint32_t rec = sys::mem_alloc(c, sr::kSize, kHeap);
  if (rec == 0) {
    sys::debug_print_alt(c, defs::kFmtSubdefNoRecord);
    c->r[3] = 0;
    return;
  }
  // All later cleanup depends on this fill, since release_record treats 0 as nothing to free.
  crt::memset(c, rec, 0, sr::kSize);
  // The count a record keeps when its properties give none; it lies within the 1 to 250 range the
  // property allows.
  W8(rec + sr::kCount, 1);
  const uint32_t copy = sys::mem_alloc(c, crt::strlen(c, name) + 1, kHeap);
  if (copy == 0) {
    sys::mem_free(c, rec, kHeap);
    c->r[3] = 0;
    return;
  }
  crt::strcpy(c, copy, name);
  W32(rec + sr::kName, copy);
  const uint32_t file = sys::file_load(c, name, defs::kSubdefFileMode);
  if (file == 0) {
    sys::debug_print_alt(c, defs::kFmtSubdefNoFile, name);
    release_record(c, rec);
    c->r[3] = 0;
    return;
  }

  GuestFrame frame(c, 8);
  const uint32_t slot_value = frame.at();
  // Lives in this function's frame, so the value found by the slots section reaches the rectangle
  // and timeline sections that come after it.
  W32(slot_value, 0);
  uint32_t pending = 0;     // the file-level rectangle block until section 0 takes it
  bool file_rects = false;  // a file-level rectangle block was given
  bool ok = true;
  line_advance(c, file);
  // The section parsers stop with the next header as the current token, so the loop does not
  // advance after them; doing so would skip that header.
  for (uint32_t t = token(); t != 0; t = token()) {
    irq_check(c);
    if (R8(t) != '<') {
      line_advance(c, file);
      continue;
    }
    if (equals(c, t, defs::kSubdefWordProperties)) {
      // Later sections are given the flag byte as it is when they start, so a mirror property
      // affects just the sections that follow it.
      defs::subdef_properties_parse(c, rec, file, name);
    } else if (equals(c, t, defs::kSubdefWordSlots)) {
      defs::subdef_slots_parse(c, rec, file, name, slot_value);
    } else if (begins(c, t, defs::kSubdefWordRects)) {
      const uint32_t b =
          defs::subdef_rects_parse(c, file, name, R8(rec + sr::kFlags), int32_t(R32(slot_value)));
      if (b == 0) {
        ok = false;
        break;
      }
      // A file-level block belongs to section 0, so it has to come before that section. This block
      // is not in `pending` yet and must be freed here.
      if (R32(rec + sr::kSections) != 0) {
        sys::debug_print_alt(c, defs::kFmtSubdefRectsLate, name);
        sys::mem_free(c, b, kHeap);
        ok = false;
        break;
      }
      free_if_set(c, pending);
      pending = b;
      // Stays true after section 0 has taken the block, so the later numbered sections still get
      // the marker.
      file_rects = true;
    } else if (equals(c, t, defs::kSubdefWordSection)) {
      const uint32_t index_token = next_token();
      // A missing index becomes -1 because number() would read it as 0 and the section would pass
      // for section 0.
      const int32_t index = index_token != 0 ? number(c, index_token) : -1;
      if (index < 0 || index >= int32_t(sr::kMaxSections)) {
        sys::debug_print_alt(c, defs::kFmtSubdefSectionIndex, sr::kMaxSections, name);
        ok = false;
        break;
      }
      const uint32_t section =
          defs::subdef_timeline_parse(c, file, name, uint8_t(file_rects && index != 0),
                                      R8(rec + sr::kFlags), int32_t(R32(slot_value)));
      const uint32_t at = rec + sr::kSections + 4 * uint32_t(index);
      if (R32(at) != 0) {
        // A section given twice: the earlier one goes, with the file-level block it held.
        if (index == 0 && (R8(rec + sr::kFlags) & sr::kFlagRectsInSection0))
          W8(rec + sr::kFlags, R8(rec + sr::kFlags) & ~sr::kFlagRectsInSection0);
        release_timeline(c, R32(at));
      }
      // Stored before the failure test, so after a repeated section that fails the entry holds 0
      // and not the timeline just freed, and release_record does not free it twice.
      W32(at, section);
      if (section == 0) {
        ok = false;
        break;
      }
      if (index == 0 && pending != 0) {
        // Section 0 can have its own rectangles or the file-level ones, not both.
        if (R32(section + tl::kRects) != 0) {
          sys::debug_print_alt(c, defs::kFmtSubdefRectsTwice, name);
          ok = false;
          break;
        }
        W32(section + tl::kRects, pending);
        // Ownership has moved to the section; without this the block would be freed below while
        // the section still points to it.
        pending = 0;
        W8(rec + sr::kFlags, R8(rec + sr::kFlags) | sr::kFlagRectsInSection0);
      }
    } else {
      sys::debug_print_alt(c, defs::kFmtSubdefSection, t, name);
      ok = false;
      break;
    }
  }
  // Success and every failure inside the loop come through here, so the file is closed on both
  // ways out.
  sys::file_close(c, file);
  free_if_set(c, pending);
  if (!ok) {
    release_record(c, rec);
    c->r[3] = 0;
    return;
  }
  c->r[3] = rec;
}

GUEST_FN(8005BFC8, 260, defs::subdef_list_build) {
  if (R32(defs::kSubdefList) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t list = sys::mem_alloc(c, sl::kSize, kHeap);
  // Published before the parts exist, so that subdef_list_free can find and undo a half-built
  // list.
  W32(defs::kSubdefList, list);
  if (list != 0) {
    const uint32_t names = sys::name_registry_create(c, sl::kRegistryCapacity, 0u);
    // The list block is not zero-filled, so all four of its words are written before either result
    // is tested; subdef_list_free reads each of them.
    W32(list + sl::kNames, names);
    W32(list + sl::kCapacity, sl::kInitialCapacity);
    W32(list + sl::kCount, 0);
    const uint32_t records = sys::mem_alloc(c, sl::kInitialCapacity * 4, kHeap);
    W32(list + sl::kRecords, records);
    if (names != 0 && records != 0) {
      crt::memset(c, records, 0, sl::kInitialCapacity * 4);
      sys::file_name_resolve(c, defs::kSubdefResolveNameA);
      sys::file_name_resolve(c, defs::kSubdefResolveNameB);
      c->r[3] = 1;
      return;
    }
  }
  sys::debug_print_alt(c, defs::kFmtSubdefNoList);
  defs::subdef_list_free(c);
  c->r[3] = 0;
}

GUEST_FN(8005C0CC, 8, defs::subdef_list_ready) { c->r[3] = 1; }

GUEST_FN(8005C0D4, 384, defs::subdef_list_free) {
  const uint32_t list = R32(defs::kSubdefList);
  if (list == 0) return;
  if (uint32_t names = R32(list + sl::kNames)) {
    sys::name_registry_destroy(c, names);
    W32(list + sl::kNames, 0);
  }
  if (uint32_t records = R32(list + sl::kRecords)) {
    // The smaller of the two bounds the walk, so it stays inside the array even if the count were
    // larger than the capacity.
    const uint32_t count = std::min(R32(list + sl::kCount), R32(list + sl::kCapacity));
    for (uint32_t i = 0; i < count; ++i) {
      irq_check(c);
      if (uint32_t rec = R32(records + 4 * i)) {
        release_record(c, rec);
        W32(records + 4 * i, 0);
      }
    }
    sys::mem_free(c, records, kHeap);
    W32(list + sl::kRecords, 0);
  }
  sys::mem_free(c, list, kHeap);
  // With the pointer cleared, a second call does nothing, subdef_load returns -1 and
  // subdef_list_build can make a new list.
  W32(defs::kSubdefList, 0);
}

GUEST_FN(8005C254, 356, defs::subdef_load) {
  const uint32_t name = c->r[3];
  const uint32_t list = R32(defs::kSubdefList);
  if (list == 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  GuestFrame frame(c, 8);
  const uint32_t found = frame.at();
  // A name already loaded returns its old index without touching the file, so records are shared
  // by everyone who asks for the same name.
  if (sys::name_registry_find(c, R32(list + sl::kNames), name, found) != 0) {
    c->r[3] = R32(found);
    return;
  }
  const uint32_t count = R32(list + sl::kCount), cap = R32(list + sl::kCapacity);
  // Room is made before the file is parsed, so a parsed record always has an entry waiting. A full
  // list of 32 grows to 64 entries: 256 bytes, zeroed, with the first 128 copied over.
  if (count >= cap) {
    const uint32_t grown_cap = 2 * cap;
    const uint32_t grown = sys::mem_alloc(c, grown_cap * 4, kHeap);
    if (grown == 0) {
      c->r[3] = uint32_t(-1);
      return;
    }
    crt::memset(c, grown, 0, grown_cap * 4);
    const uint32_t old = R32(list + sl::kRecords);
    sys::memcpy_flush(c, grown, old, cap * 4);
    free_if_set(c, old);
    W32(list + sl::kRecords, grown);
    W32(list + sl::kCapacity, grown_cap);
  }
  const uint32_t rec = defs::subdef_parse(c, name);
  // Neither the registry nor the count has changed at this point, so a later request for the same
  // name reads the file again.
  if (rec == 0) {
    sys::debug_print_alt(c, defs::kFmtSubdefLoadFailed, name);
    c->r[3] = uint32_t(-1);
    return;
  }
  // The old count is the new index: the first record gets 0, the next one 1. The same number goes
  // into the registry, which is how later loads find it.
  W32(R32(list + sl::kRecords) + 4 * count, rec);
  sys::name_registry_add(c, R32(list + sl::kNames), name, count);
  W32(list + sl::kCount, count + 1);
  c->r[3] = count;
}
