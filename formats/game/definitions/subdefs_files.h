// Sub-definition files for the loader's tests and fuzz target: the game data the parsers read
// (keywords, name tables, constants, the timeline command table) as these tests lay it out,
// stand-ins for the pool module's routines that are not translated yet, and a text builder.
//
// The words are the tests' own. Timeline commands by first letter:
//   R  index 1 'e': code 10, else a form report        X  a form report
//   W  code 15        V  a: code 16, e/ec: code 8 / bits, i: code 9
//   S  i: code 1, else code 14 (two numbers)            F  code 4       N  code 13
//   G  index 4 'b': range begin, else range end         M, m  segment (index 4 'a', index 7 'i')
//   P  index 4 'a': code 2 with options, else code 3    T  code 5       H  bit 0x02
//   every other letter the rejecting handler
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/definitions/subdefs.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace subdefs_files {

inline constexpr const char* kDelimiters = " \t,";
inline constexpr const char* kProperties = "<props>";
inline constexpr const char* kSlots = "<slots>";
inline constexpr const char* kRects = "<rect";  // a prefix
inline constexpr const char* kSection = "<section";
inline constexpr const char* kSectionSkip = "<end>";
inline constexpr const char* kResolveA = "sub_a.tex";
inline constexpr const char* kResolveB = "sub_b.snd";

struct Word {
  uint32_t addr;
  const char* text;
};
inline const Word kPropertyWords[] = {
    {defs::kPropWordValue, "value"},   {defs::kPropWordNameA, "kind"},
    {defs::kPropWordNameB, "group"},   {defs::kPropWordAccepted, "ok"},
    {defs::kPropWordMirror, "mirror"}, {defs::kPropWordFlag08, "solid"},
    {defs::kPropWordFlag10, "glow"},   {defs::kPropWordFlag04, "fade"},
    {defs::kPropWordFlag20, "loop"},   {defs::kPropWordFlag40, "hold"},
    {defs::kPropWordFlag80, "front"},  {defs::kPropWordCount, "count"},
};
inline const Word kCodeWords[] = {
    {defs::kCodeWord1, "top"},  {defs::kCodeWord2, "west"}, {defs::kCodeWord3, "east"},
    {defs::kCodeWord4, "base"}, {defs::kCodeWord5, "mid"},  {defs::kCodeWord5b, "centre"},
    {defs::kCodeWord6, "all"},  {defs::kCodeWord7, "rim"},
};
// Name table A: "ka0".."ka12", with "twin" at 3 and 7; table B: "gb0".."gb14".
inline std::string name_a(uint32_t i) {
  return i == 3 || i == 7 ? "twin" : "ka" + std::to_string(i);
}
inline std::string name_b(uint32_t i) { return "gb" + std::to_string(i); }

inline constexpr float kDefaultValue = 7.25f, kShortest = 0.001f, kMirrorFactor = -1.0f;
inline constexpr float kRangeValues[3] = {1.5f, 2.5f, 3.5f};

// Handler cases of the timeline parser.
inline constexpr uint32_t kCaseReset = 0x8005A95C, kCaseForm = 0x8005A998, kCaseWait = 0x8005A9B0,
                          kCaseValue = 0x8005A9CC, kCaseSet = 0x8005AAE0, kCaseFour = 0x8005AB7C,
                          kCaseThirteen = 0x8005ABB0, kCaseRange = 0x8005ABCC,
                          kCaseMove = 0x8005AE14, kCasePlay = 0x8005AFC8, kCaseFive = 0x8005B1BC,
                          kCaseBit = 0x8005B1F0, kCaseReject = 0x8005B200;

inline void put_text(uint32_t a, const std::string& s) {
  mem_write_block(a, s.data(), uint32_t(s.size()));
  W8(a + uint32_t(s.size()), 0);
}

inline void put_game_data() {
  for (uint32_t ch = 0; ch < 256; ++ch)
    W8(crt::kCaseTable + ch, uint8_t(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
  put_text(defs::kSubdefDelimiters, kDelimiters);
  put_text(defs::kSubdefFileMode, "r");
  put_text(defs::kSubdefWordProperties, kProperties);
  put_text(defs::kSubdefWordSlots, kSlots);
  put_text(defs::kSubdefWordRects, kRects);
  put_text(defs::kSubdefWordSection, kSection);
  put_text(defs::kSubdefWordSectionSkip, kSectionSkip);
  put_text(defs::kSubdefResolveNameA, kResolveA);
  put_text(defs::kSubdefResolveNameB, kResolveB);
  for (const Word& w : kPropertyWords) put_text(w.addr, w.text);
  for (const Word& w : kCodeWords) put_text(w.addr, w.text);
  for (uint32_t i = 0; i < defs::kSubdefNameCountA; ++i)
    put_text(defs::kSubdefNameTableA + defs::kSubdefNameStride * i, name_a(i));
  for (uint32_t i = 0; i < defs::kSubdefNameCountB; ++i)
    put_text(defs::kSubdefNameTableB + defs::kSubdefNameStride * i, name_b(i));
  WF32(defs::kImgSubdefDefaultValue, kDefaultValue);
  WF32(defs::kImgTimelineZero, 0.0f);
  WF32(defs::kImgTimelineShortest, kShortest);
  WF32(defs::kImgTimelineMirror, kMirrorFactor);
  for (uint32_t i = 0; i < 3; ++i) WF32(defs::kSubdefRangeValues + 4 * i, kRangeValues[i]);

  const std::map<char, uint32_t> cases = {
      {'R', kCaseReset}, {'X', kCaseForm}, {'W', kCaseWait},     {'V', kCaseValue},
      {'S', kCaseSet},   {'F', kCaseFour}, {'N', kCaseThirteen}, {'G', kCaseRange},
      {'M', kCaseMove},  {'m', kCaseMove}, {'P', kCasePlay},     {'T', kCaseFive},
      {'H', kCaseBit},
  };
  for (char ch = defs::kTimelineFirst; ch <= defs::kTimelineLast; ++ch) {
    auto it = cases.find(ch);
    W32(defs::kSubdefTimelineTable + 4 * uint32_t(ch - defs::kTimelineFirst),
        it != cases.end() ? it->second : kCaseReject);
  }
}

// str_prefix_nocase: 1 when the keyword (r4) begins the text (r3), letters in either case.
inline void prefix_nocase(Ctx* c) {
  uint32_t text = c->r[3], word = c->r[4];
  if (word == 0) {
    c->r[3] = text == 0;
    return;
  }
  for (uint32_t i = 0;; ++i) {
    uint8_t w = R8(word + i);
    if (w == 0) {
      c->r[3] = 1;
      return;
    }
    uint8_t t = R8(text + i);
    auto fold = [](uint8_t ch) { return ch >= 'A' && ch <= 'Z' ? uint8_t(ch + 32) : ch; };
    if (t == 0 || fold(t) != fold(w)) {
      c->r[3] = 0;
      return;
    }
  }
}

// named_slot_register: a name beginning with '!' cannot be registered (-1); a name beginning
// with 'w' reports the width 320, any other 640; slots are numbered 100 on in call order.
struct SlotRegistry {
  uint32_t next = 100;
  std::vector<std::string> names;
  void operator()(Ctx* c) {
    std::string n;
    for (uint32_t a = c->r[3]; R8(a) != 0 && n.size() < 200; ++a) n += char(R8(a));
    uint32_t out = c->r[4];
    if (!n.empty() && n[0] == '!') {
      c->r[3] = uint32_t(-1);
      return;
    }
    names.push_back(n);
    if (out != 0) W32(out, !n.empty() && n[0] == 'w' ? 320u : 640u);
    c->r[3] = next++;
  }
};

inline std::string lines(const std::vector<std::string>& ls) {
  std::string s;
  for (const std::string& l : ls) s += l + "\n";
  return s;
}

}  // namespace subdefs_files
