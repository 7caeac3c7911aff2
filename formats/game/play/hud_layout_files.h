// The HUD layout file's surroundings shared by its tests and its fuzz target: the image's
// keyword, format and report strings as the tests write them, the C runtime's case table, and
// a prefix compare standing in for the pools module's.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/play/hud_layout.h"
#include "runtime/memory.h"
#include "sdk/crt/crt.h"

namespace hud_files {
// The image's strings as this test writes them (address, text).
inline const std::vector<std::pair<uint32_t, std::string>>& image_strings() {
  static const std::vector<std::pair<uint32_t, std::string>> s = {
      {play::kHudFmtWord, "%s"},          {play::kHudKeyElement, "*group"},
      {play::kHudFmtInt, "%d"},           {play::kHudFmtFloat, "%f"},
      {play::kHudLoadMode, "r"},          {play::kHudFmtMovieName, "hm%d"},
      {play::kHudKeyClose, "*end"},       {play::kHudKeyLabel, "*name"},
      {play::kHudKeyTexA, "*panel"},      {play::kHudKeyTexB, "*frame"},
      {play::kHudKeyMovieA, "*movie1"},   {play::kHudKeyTexC, "*overlay"},
      {play::kHudKeyMovieB, "*movie2"},   {play::kHudKeyTexD, "*icon"},
      {play::kHudKeyValueF, "*rate"},     {play::kHudKeyValueI, "*value"},
      {play::kHudKeyDuration, "*count"},  {play::kHudKeyFlag2, "*wide"},
      {play::kHudKeyFlag4, "*tick"},      {play::kHudKeyFlag1, "*keep"},
      {play::kHudKeyFlag10, "*bitx"},     {play::kHudKeyFlag20, "*bity"},
      {play::kHudKeyFlag4040, "*aa"},     {play::kHudKeyFlag100, "*bb"},
      {play::kHudKeyFlag4200, "*cc"},     {play::kHudKeyFlag4400, "*dd"},
      {play::kHudKeyFlag4080, "*ee"},     {play::kHudMsgLoaded, "loaded"},
      {play::kHudMsgNoMemory, "nomem"},   {play::kHudMsgNoFile, "nofile"},
      {play::kHudMsgNotElement, "notel"}, {play::kHudMsgBadNumber, "badnum"},
      {play::kHudMsgRedefined, "redef"},  {play::kHudMsgZeroDuration, "zero"},
      {play::kHudMsgZeroDurationB, "zb"}, {play::kHudMsgUnknownKey, "unknown"},
  };
  return s;
}

// Writes the strings and the case table (upper case folds to lower).
inline void put_image_strings() {
  for (const auto& [a, s] : image_strings()) {
    mem_write_block(a, s.data(), uint32_t(s.size()));
    W8(a + uint32_t(s.size()), 0);
  }
  for (uint32_t ch = 0; ch < 256; ++ch)
    W8(crt::kCaseTable + ch, uint8_t(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
}

// str_prefix_nocase: 1 when the keyword (r4) begins the text (r3), letters without case.
inline void prefix_nocase(Ctx* c) {
  const uint32_t text = c->r[3], key = c->r[4];
  auto fold = [](uint8_t ch) { return ch >= 'A' && ch <= 'Z' ? uint8_t(ch + 32) : ch; };
  uint32_t same = 1;
  for (uint32_t i = 0; same && R8(key + i) != 0; ++i)
    same = fold(R8(text + i)) == fold(R8(key + i));
  c->r[3] = same;
}
}  // namespace hud_files
