// A tree for tools/check_decls.py: a copy of each shared helper under another name, and K()
// defined again. The check must report all six.
#pragma once
#include <cstdint>

namespace {
float C(uint32_t a) { return RF32(a); }
inline float K(uint32_t a) { return RF32(a); }
int32_t to_int(const Ctx* c, float v) { return fctiw(c, double(v), true); }
uint32_t record(uint32_t p) { return play::kPlayerTable + p * pr::kSize; }
uint32_t aim_at(uint32_t k) { return video::kPlayerAimRecords + video::aim_record::kSize * k; }
void copy3(uint32_t to, uint32_t from) {
  for (uint32_t w = 0; w < 12; w += 4) W32(to + w, R32(from + w));
}
// Not copies: a member reader, a rounding conversion, a copy of four words.
struct Reader {
  float f32(uint32_t a) { return RF32(a); }
};
int32_t nearest(const Ctx* c, float v) { return fctiw(c, double(v), false); }
void copy4(uint32_t to, uint32_t from) {
  for (uint32_t w = 0; w < 16; w += 4) W32(to + w, R32(from + w));
}
}  // namespace
