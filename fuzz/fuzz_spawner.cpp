// The spawner's definition file: a file of a temporary game folder read by spawner_init through
// the disc stand-in and the file layer into texture definitions and kind lists, then a few
// spawns from those lists, and the teardown.
#include <string>
#include <vector>

#include "formats/game/definitions/spawner_files.h"
#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/definitions/spawner.h"
#include "game/draw2d/texture_manager.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/files.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"

namespace {
using namespace fuzz_game;
namespace S = defs::spawner_state;

constexpr uint32_t kName = kScratch, kMissing = kScratch + 0x100, kPos = kScratch + 0x200;
constexpr uint32_t kTables = kScratch + 0x300;  // two instance tables' worth of scratch

// The texture manager stood in: every name of at most 127 characters loads (the same handle for
// the same name), others and names starting with 'x' fail; the handles are counted back.
std::vector<std::string> g_textures;
int32_t g_refs = 0;
void texture_load(Ctx* c) {
  std::string n;
  for (uint32_t i = 0; i < 200 && R8(c->r[3] + i); ++i) n += char(R8(c->r[3] + i));
  c->r[3] = 0;
  FUZZ_CHECK(n.size() <= defs::kSpawnerTokenMax, "a name longer than a token buffer: " + n);
  if (n.empty() || n[0] == 'x') return;
  size_t i = 0;
  while (i < g_textures.size() && g_textures[i] != n) ++i;
  if (i == g_textures.size()) g_textures.push_back(n);
  ++g_refs;
  c->r[3] = uint32_t(i + 1);
}
void texture_release(Ctx* c) {
  FUZZ_CHECK(c->r[3] <= g_textures.size(), "release of an unknown handle");
  if (c->r[3] != 0) --g_refs;
  c->r[3] = 1;
}
void texture_size(Ctx* c) { c->r[3] = 16; }
void resolve_none(Ctx* c) { c->r[3] = uint32_t(-1); }

// What must hold of the state the file produced.
void check_state() {
  const uint32_t s = R32(defs::kSpawnerStatePtr);
  FUZZ_CHECK(s != 0, "no spawner");
  const int32_t n = RS32(s + S::kCount), cap = RS32(s + S::kCapacity);
  FUZZ_CHECK(n >= 0 && n <= cap, "definition count out of its capacity");
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t h = R32(R32(s + S::kDefinitions) + 4 * uint32_t(i));
    FUZZ_CHECK(h >= 1 && h <= g_textures.size(), "a definition without a loaded texture");
  }
  for (int32_t k = 0; k < S::kKinds; ++k) {
    const int32_t m = RS32(s + S::kListCounts + 4 * uint32_t(k));
    FUZZ_CHECK(m >= 0 && m <= RS32(s + S::kListCapacities + 4 * uint32_t(k)), "list overfull");
    for (int32_t j = 0; j < m; ++j) {
      const int32_t idx = RS32(R32(s + S::kListIndices + 4 * uint32_t(k)) + 4 * uint32_t(j));
      FUZZ_CHECK(idx >= 0 && idx < n, "a kind list names no definition");
    }
  }
}
}  // namespace

// The input is the definition file; the gate word takes its first byte's low bit.
DM_FUZZ_TARGET(spawner_definitions) {
  write_scratch_file("files/spawner.txt", input);
  Ctx c;
  reset(&c);
  StandIns stand_ins;
  stand_ins.put(draw2d::texture_load, &texture_load);
  stand_ins.put(draw2d::texture_release, &texture_release);
  stand_ins.put(draw2d::texture_width, &texture_size);
  stand_ins.put(draw2d::texture_height, &texture_size);
  stand_ins.put(sys::file_name_resolve, &resolve_none);
  for (uint32_t n : {uint32_t(sys::instance_attach), uint32_t(sys::instance_detach),
                     uint32_t(mesh::mesh_set_texture)})
    stand_ins.put(n, &does_nothing);
  g_textures.clear();
  g_refs = 0;
  spawner_files::put_texts();
  put_str(kName, "spawner.txt");
  W32(defs::kSpawnerGate, input.empty() ? 0u : uint32_t(input[0] & 1));
  WF32(defs::kImgSpawnerDefaultValue, 1.0f);
  WF32(defs::kImgSpawnerTextureScale, 1.0f);
  WF32(defs::kImgSpawnerFraction, 0.5f);
  WF32(defs::kImgSpawnerRandomStep, 1.0f / 32768.0f);
  WF64(defs::kImgSpawnerU32Bias, 4503599627370496.0);
  WF32(defs::kImgSpawnerTakeTime, 1.0e9f);
  WF32(math::kImgOne, 1.0f);
  WF32(math::kImgUnitTolerance, 1.0e-6f);
  W32(defs::kPlayInstanceTableC, kTables);
  W32(defs::kPlayInstanceTableD, kTables + 0x40);
  for (uint32_t k = 0; k < 3; ++k) WF32(kPos + 4 * k, float(k));
  // The file table made by a first open stays; the heaps return to what they hold then.
  put_str(kMissing, "absent.txt");
  FUZZ_CHECK(sys::file_load(&c, kMissing, 0u) == 0, "a missing file was loaded");
  const HeapLevels levels;
  const Untouched untouched(&c);

  FUZZ_CHECK(defs::spawner_init(&c, kName) == 1, "the spawner was not built");
  check_state();
  for (int32_t list = 0; list < 5; ++list)
    defs::spawner_spawn_alt(&c, list, kPos, 0u, 0u, 0u, 200, 1.0f, 0.0f, 2.0f);
  defs::spawner_update(&c);
  FUZZ_CHECK(defs::spawner_stop(&c) == 1, "stop without a spawner");
  defs::spawner_reset(&c);
  FUZZ_CHECK(R32(defs::kSpawnerStatePtr) == 0, "the spawner was not released");
  FUZZ_CHECK(g_refs == 0, "texture references left: " + std::to_string(g_refs));
  untouched.check("spawner definitions");
  check_heaps("spawner definitions");
  levels.check_same("spawner definitions");
}

DM_FUZZ_SEEDS(spawner_definitions) {
  using spawner_files::Entry;
  using spawner_files::file;
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::string many;
  for (int i = 0; i < 40; ++i) many += file({{i % 6, "t" + std::to_string(i), "1.5"}}, " ");
  return {bytes(file({{0, "fire", "2.5"}, {1, "smoke", ""}, {5, "dust", ""}, {4, "drop", "-3"}})),
          bytes(std::string("*ifclear ") + file({{2, "a", "1"}}) + "*endif *ifset " +
                file({{3, "b", "2e1"}}) + "*endif *movie clip.thp *what w 4"),
          bytes(file({{0, std::string(300, 'n'), "1"}, {1, "x_fails", "2"}, {2, "ok", "+.5"}})),
          bytes(many),
          bytes("*ifset *fire never 1 "),
          bytes("")};
}
