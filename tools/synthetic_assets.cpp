#include "tools/synthetic_assets.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "formats/game/definitions/spawner_files.h"
#include "formats/game/image_tables.h"
#include "formats/game/play/hud_layout_files.h"
#include "formats/sdk/video_kit/movie_maker.h"
#include "game/definitions/spawner.h"
#include "game/effects/beams.h"
#include "game/effects/particle_system.h"
#include "game/effects/pickups.h"
#include "game/effects/status_display.h"
#include "game/flow/resource_sets_entry.h"
#include "game/flow/scene_table.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/play/hud_draw.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_update.h"
#include "game/play/screen_elements.h"
#include "game/play/session.h"
#include "game/pools/object_pool_b.h"
#include "game/system/clip_loader.h"
#include "game/system/resource_records.h"
#include "game/video/movie_names.h"
#include "tools/synthetic_game.h"

namespace {
// The assets' strings the image's tables point to, above the front end's data area: the clip
// extension, the loader table's end mark, then the clips' names (16 bytes each).
constexpr uint32_t kAssetArea = 0x803B0000u, kAssetAreaEnd = 0x803B1000u;
constexpr uint32_t kClipNames = kAssetArea + 0x40, kClipNameRoom = 16;

// A string at a fixed address of the image, which must fit before the next one (`room` bytes
// with its terminator).
void str(SyntheticImage& m, uint32_t at, uint32_t room, const std::string& s) {
  if (s.size() + 1 > room) throw std::length_error("image string too long: " + s);
  m.str(at, s);
}

// A texture palette file of one RGBA8 texture of w x h texels in a pattern of `shade`.
std::vector<uint8_t> picture(uint16_t w, uint16_t h, uint8_t shade) {
  std::vector<uint8_t> f = synthetic_palette_file(w, h, 0);
  for (size_t i = kSyntheticPaletteImage; i < f.size(); ++i) f[i] = uint8_t(shade ^ (i * 5));
  return f;
}
// The name written at `at` and its picture in the folder.
void texture(SyntheticImage& m, SyntheticFiles& files, uint32_t at, uint32_t room,
             const std::string& name) {
  str(m, at, room, name);
  files[name] = picture(16, 16, uint8_t(at));
}

std::vector<uint8_t> text_file(const std::string& s) { return {s.begin(), s.end()}; }

// The loader table: clips of the folder's extension are opened by the clip loader, the entry
// after it ends the table. The extension aliases stay empty (no name is renamed). The movie
// info table lists each clip under its name without the extension; a clip is read into memory
// under its own name (no suffix).
void clip_loader(SyntheticImage& m) {
  namespace mi = video::movie_info;
  const uint32_t ext = kAssetArea, end = kAssetArea + 8;
  m.str(ext, synthetic_clip_extension());
  m.str(end, "END");
  m.str(sys::kLoaderTableEnd, "END");
  m.words(sys::kResourceLoaderTable, {ext, 0, sys::clip_open.addr, end, 0, 0});
  m.str(video::kMovieMemorySuffix, "");
  uint32_t name = kClipNames, entry = video::kMovieInfoTable;
  for (const SyntheticClip& k : synthetic_clips()) {
    const std::string base = k.name.substr(0, k.name.size() - synthetic_clip_extension().size());
    str(m, name, kClipNameRoom, base);
    m.words(entry, {name, k.width, k.height, k.frames, k.rate, 1, 0, 0});
    name += kClipNameRoom;
    entry += mi::kSize;
  }
  if (name > kAssetAreaEnd) throw std::length_error("the clip names overrun the asset area");
  m.u32(entry + mi::kName, 0);
}

// What the play session's modules load at start-up: the item pool's three textures, the beams'
// two numbered series, the kind meshes' atlas, the particles' texture and the screen elements'
// wipe picture.
void session_textures(SyntheticImage& m, SyntheticFiles& files) {
  str(m, pools::kTextureNameFormat, 24, "poolb%d.tpl");
  for (int i = 1; i <= int(pools::kPoolBTextureCount); ++i)
    files["poolb" + std::to_string(i) + ".tpl"] = picture(16, 16, uint8_t(0x30 + i));
  str(m, effects::kBeamNameBaseA, 21, "beama");
  str(m, effects::kBeamNameIndexFormat, 3, "%d");
  str(m, effects::kBeamNameSuffix, 5, ".tpl");
  str(m, effects::kBeamNameBaseB, 16, "beamb");
  for (const char* base : {"beama", "beamb"})
    for (uint32_t i = 0; i < effects::mesh_effect_block::kTextureCount; ++i)
      files[base + std::to_string(i) + ".tpl"] = picture(16, 16, uint8_t(base[4] + i));
  texture(m, files, mesh::kMeshKindAtlasName, 28, "kindatlas.tpl");
  texture(m, files, effects::kImgParticleTextureName, 24, "particle.tpl");
  texture(m, files, play::kSeWipePictureName, 23, "wipe.tpl");
}

// The status display's names: per player the status, side and popup textures, and the splash
// pair of each damage-display setting (the live setting's pair is copied into names 1 and 2).
void status_textures(SyntheticImage& m, SyntheticFiles& files) {
  namespace sp = effects::status_display_player;
  for (uint32_t p = 0; p < 2; ++p)
    for (uint32_t k : {sp::kTexStatus, sp::kTexSide, sp::kTexPopup})
      texture(
          m, files,
          effects::kStatusNames + effects::kStatusNamesStride * p + effects::kStatusNameSize * k,
          effects::kStatusNameSize, "status" + std::to_string(p) + std::to_string(k) + ".tpl");
  const std::pair<uint32_t, uint32_t> splashes[] = {{effects::kSplashNameNone, 20},
                                                    {effects::kSplashNameMidA, 21},
                                                    {effects::kSplashNameMidB, 23},
                                                    {effects::kSplashNameFullA, 15},
                                                    {effects::kSplashNameFullB, 17}};
  int n = 0;
  for (auto [at, room] : splashes)
    texture(m, files, at, room, "splash" + std::to_string(n++) + ".tpl");
}

// The spawner's definition file: one definition of each kind with its texture and value, and a
// gated block the settings word decides on.
void spawner_definitions(SyntheticImage& m, SyntheticFiles& files) {
  namespace sf = spawner_files;
  str(m, play::kImgSpawnerFileName, 11, "spawn.txt");
  m.str(defs::kSpawnerTokenFormat, "%s");
  m.str(defs::kSpawnerFileMode, "r");
  m.str(defs::kSpawnerKeyGateSet, sf::kGateSet);
  m.str(defs::kSpawnerKeyGateEnd, sf::kGateEnd);
  m.str(defs::kSpawnerKeyGateClear, sf::kGateClear);
  const uint32_t kinds[5] = {defs::kSpawnerKeyKind0, defs::kSpawnerKeyKind1, defs::kSpawnerKeyKind2,
                             defs::kSpawnerKeyKind3, defs::kSpawnerKeyKind4};
  for (int k = 0; k < 5; ++k) m.str(kinds[k], sf::kKinds[k]);
  m.str(defs::kSpawnerKeyResolve, sf::kResolve);
  std::vector<sf::Entry> entries;
  for (int k = 0; k < 5; ++k) {
    const std::string name = "spawn" + std::to_string(k) + ".tpl";
    entries.push_back({k, name, std::to_string(k + 1) + ".5"});
    files[name] = picture(16, 16, uint8_t(0x50 + k));
  }
  const std::string text = sf::file(entries) + sf::kGateSet + "\n" +
                           sf::file({{0, "spawn0.tpl", "9"}}) + sf::kGateEnd + "\n";
  files["spawn.txt"] = text_file(text);
}

// The item file set: the set is named after its path's base name and the suffix; its file is
// taken whole (a text of the set's contents, none of which names an item).
void item_set(SyntheticImage& m, SyntheticFiles& files) {
  str(m, flow::kSetNameSuffix, 6, ".set");
  str(m, flow::kSetNameFormat, 12, "%s%s");
  str(m, effects::kPickupSetName, 128, "items.set");
  files["items.set"] = text_file("; item set: no entries\n");
}

// The image's keyword text at `at` (as the HUD layout tests write them).
std::string hud_key(uint32_t at) {
  for (const auto& [a, s] : hud_files::image_strings())
    if (a == at) return s;
  throw std::logic_error("no HUD keyword at that address");
}

// The HUD layout file, its element textures and the pictures of the four transient items.
void hud_layout(SyntheticImage& m, SyntheticFiles& files) {
  namespace it = play::hud_item_texture;
  for (const auto& [a, text] : hud_files::image_strings()) m.str(a, text);
  // The HUD step's and the HUD draw's jump tables by element number.
  for (uint32_t n = 0; n < 9; ++n) {
    m.u32(play::kHudHandlerTable + 4 * n, image_tables::kHudHandlers[n]);
    m.u32(play::kHudDrawTable + 4 * n, image_tables::kHudDrawBranches[n]);
  }
  m.str(flow::kHudLayoutFile, synthetic_hud_layout_name());
  for (uint32_t i = 0; i < it::kCount; ++i) {
    const uint32_t t = play::kHudItemTextures + it::kSize * i;
    texture(m, files, t + it::kName, it::kWidth, "huditem" + std::to_string(i) + ".tpl");
    m.u32(t + it::kWidth, 32);
    m.u32(t + it::kHeight, 32);
  }
  std::string text = "; the synthetic game's HUD: elements 1-8\n";
  for (int n = 1; n <= 8; ++n) {
    text += hud_key(play::kHudKeyElement) + " " + std::to_string(n) + "\n";
    text += "  " + hud_key(play::kHudKeyLabel) + " " + synthetic_hud_label(n) + "\n";
    text += "  " + hud_key(play::kHudKeyTexA) + " " + synthetic_hud_panel(n) + "\n";
    text +=
        "  " + hud_key(play::kHudKeyDuration) + " " + std::to_string(synthetic_hud_count(n)) + "\n";
    if (n == 4) text += "  " + hud_key(play::kHudKeyMovieA) + " " + kSyntheticHudMovie + "\n";
    text += hud_key(play::kHudKeyClose) + "\n";
    files[synthetic_hud_panel(n)] = picture(32, 16, uint8_t(0x70 + n));
  }
  files[synthetic_hud_layout_name()] = text_file(text);
  files[kSyntheticHudMovie] = synthetic_clip_file(kSyntheticHudMovie);
}
}  // namespace

std::string synthetic_clip_extension() { return ".avi"; }

const std::vector<SyntheticClip>& synthetic_clips() {
  // Stage 6's sprite clips rise and sink in a second and a half, as long as its sprites' rise,
  // and pass frame 24, where a rising sprite throws its piece; stage 7's clips hold the score
  // map's regions at the place the stage draws them.
  static const std::vector<SyntheticClip> clips = [] {
    const std::string ext = synthetic_clip_extension();
    std::vector<SyntheticClip> v;
    for (int i = 0; i < 4; ++i) v.push_back({"s6anim" + std::to_string(i) + ext, 64, 96, 30, 20});
    v.push_back({"s6anim4" + ext, 32, 32, 12, 20});
    for (const char* base :
         {"s7wait", "s7round", "s7res0", "s7res1", "s7res2", "s7cut1", "s7cut2", "s7cut3"})
      v.push_back({base + ext, 160, 256, 20, 10});
    v.push_back({kSyntheticHudMovie, 32, 32, 8, 8});
    return v;
  }();
  return clips;
}

const SyntheticClip& synthetic_clip(const std::string& name) {
  for (const SyntheticClip& k : synthetic_clips())
    if (k.name == name) return k;
  throw std::logic_error("not a clip of the folder: " + name);
}

const std::vector<uint8_t>& synthetic_clip_file(const std::string& name) {
  const SyntheticClip& k = synthetic_clip(name);
  static std::mutex lock;
  static std::map<std::tuple<uint16_t, uint16_t, uint32_t, uint32_t>, std::vector<uint8_t>> made;
  const std::lock_guard<std::mutex> hold(lock);
  std::vector<uint8_t>& file = made[{k.width, k.height, k.frames, k.rate}];
  if (file.empty()) {
    MovieSpec spec;
    spec.codec = "mpeg4";
    spec.container = "avi";
    spec.width = k.width;
    spec.height = k.height;
    spec.frames = int(k.frames);
    spec.rate_num = int(k.rate);
    spec.gop = 10;
    file = make_movie(spec);
  }
  return file;
}
std::string synthetic_hud_label(int element) { return "hud" + std::to_string(element); }
std::string synthetic_hud_panel(int element) {
  return "hudpanel" + std::to_string(element) + ".tpl";
}
int synthetic_hud_count(int element) { return 10 * element; }

void synthetic_session_assets(SyntheticImage& image, SyntheticFiles& files) {
  clip_loader(image);
  session_textures(image, files);
  status_textures(image, files);
  spawner_definitions(image, files);
  item_set(image, files);
  hud_layout(image, files);
}
