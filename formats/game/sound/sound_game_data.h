// The game data the sound manager's driver layer and sound files read (texts and floats of the
// image), as the tests and the fuzz targets give it, and sample list texts.
#pragma once
#include <bit>
#include <cstdint>
#include <string>

#include "game/sound/sound_driver.h"
#include "runtime/boot_globals.h"
#include "runtime/memory.h"
#include "sdk/crt/crt.h"

namespace sound_game_data {
// A one-character free-entry name (so that its use shows), the name format, floats that are not
// round.
inline constexpr float kEffect = 0.375f, kFileLevel = 0.8125f, kPos = 2.5f, kParamA = 0.125f,
                       kParamB = 6.0f, kDivisor = 255.0f;
inline const std::string kFree = "-";

inline void put_text(uint32_t a, const std::string& s) {
  mem_write_block(a, s.data(), uint32_t(s.size()));
  W8(a + uint32_t(s.size()), 0);
}
inline void put_float(uint32_t a, float v) { W32(a, std::bit_cast<uint32_t>(v)); }

inline void put() {
  put_text(sound::kFreeEntryFormat, kFree);
  put_text(sound::kFileModeText, "r");
  put_text(sound::kFileNameFormat, "%s");
  put_text(sound::kDescriptorMissingFormat, "missing %s");
  put_text(sound::kDescriptorLoadFormat, "loading");
  put_text(sound::kFileStartMissingFormat, "no file %s");
  put_text(sound::kSizeListName, "sizes.txt");
  put_text(sound::kSizeListDelimiters, " \t\n");
  put_text(sound::kSizeListMarker, ".wav");
  put_text(sound::kSizeMissingFormat, "no size %s");
  put_float(sound::kEffectLevel, kEffect);
  put_float(sound::kWholeFileLevel, kFileLevel);
  put_float(sound::kDescriptorPosition, kPos);
  put_float(sound::kDescriptorParamA, kParamA);
  put_float(sound::kDescriptorParamB, kParamB);
  put_float(sound::kLevelDivisor, kDivisor);
  W32(boot::kBusClockWord, 243'000'000);
  // The image's case table, as the case-insensitive compare reads it: A-Z fold to a-z.
  for (uint32_t i = 0; i < 256; ++i)
    W8(crt::kCaseTable + i, uint8_t(i >= 'A' && i <= 'Z' ? i + 32 : i));
}

// A sound list: CR LF and LF line ends, a blank line, spaces in a name, a name listed twice and
// a last line without its end.
inline std::string sound_list() { return "a.wav\r\nsnd/b.wav\n\nc d.wav\na.wav\r\nsnd\\e.wav"; }
// Lists over the limits: a line longer than the line buffer, and a name longer than a table
// entry's name field.
inline std::string sound_list_long_line() { return std::string(140, 'x') + "\na.wav\n"; }
inline std::string sound_list_long_name() { return std::string(130, 'y') + ".wav\na.wav"; }
// A size list: names with the marker and sizes, other words, a size token that is a name too, and
// a last name without its size.
inline std::string size_list() {
  return "# sizes\na.wav 1200\nsnd/B.wav\t77\nnote 5\nx.wav y.wav 9\nlast.wav";
}
}  // namespace sound_game_data
