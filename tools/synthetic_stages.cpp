#include "tools/synthetic_stages.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "formats/game/stages/stage6_image.h"
#include "formats/game/stages/stage7_image.h"
#include "game/stages/stage6.h"
#include "game/stages/stage7.h"
#include "tools/synthetic_assets.h"

namespace {
// A string at a fixed address of the image that must fit in `room` bytes with its terminator.
void str(SyntheticImage& m, uint32_t at, uint32_t room, const std::string& s) {
  if (s.size() + 1 > room) throw std::length_error("image string too long: " + s);
  m.str(at, s);
}
// A picture the stage loads by name: its name and its texture palette file.
void picture(SyntheticImage& m, SyntheticFiles& files, uint32_t at, uint32_t room,
             const std::string& name, uint16_t w, uint16_t h) {
  str(m, at, room, name);
  files[name] = synthetic_palette_file(w, h, uint8_t(at));
}
// A clip the stage opens by name: its name and its file.
void clip(SyntheticImage& m, SyntheticFiles& files, uint32_t at, uint32_t room,
          const std::string& base) {
  const std::string name = base + synthetic_clip_extension();
  str(m, at, room, name);
  files[name] = synthetic_clip_file(name);
}

// Stage 6: the backdrop sheet, the five animation clips (sprites from clip 0, pieces from clip
// 4), the sprite and piece texture names, the results' labels, the constants and the rows.
void stage6(SyntheticImage& m, SyntheticFiles& files) {
  using namespace stages;
  picture(m, files, kStage6NameBackdrop, 22, "s6back.tpl", 64, 32);
  const std::pair<uint32_t, uint32_t> anims[kStage6Anims] = {{kStage6NameAnim0, 30},
                                                             {kStage6NameAnim1, 27},
                                                             {kStage6NameAnim2, 29},
                                                             {kStage6NameAnim3, 29},
                                                             {kStage6NameAnim4, 30}};
  for (uint32_t i = 0; i < kStage6Anims; ++i)
    clip(m, files, anims[i].first, anims[i].second, "s6anim" + std::to_string(i));
  str(m, kStage6FmtSprite, 11, "s6spr%d");
  str(m, kStage6FmtPiece, 13, "s6piece%d");
  str(m, kStage6FmtNumber, 6, "%d");
  // The opening's lines and the players' labels print a number each.
  str(m, kStage6TextIntroA, 5, "%d");
  str(m, kStage6TextIntroB, 9, "of %d");
  str(m, kStage6FmtLabel, 5, "P%d");
  str(m, kStage6LabelPlay, 6, "PLAY");
  str(m, kStage6LabelHits, 14, "HITS");
  str(m, kStage6LabelClean, 8, "CLEAN");
  str(m, kStage6LabelShots, 13, "SHOTS");
  str(m, kStage6LabelStreak, 12, "STREAK");
  str(m, kStage6LabelTotal, 12, "TOTAL");
  for (auto [a, v] : stage6_image_floats(kSyntheticStage6PlayTime)) m.f32(a, v);
  namespace ly = stage6_layer;
  for (uint32_t l = 0; l < 3; ++l) {
    const uint32_t r = kStage6LayerTable + l * ly::kSize;
    m.f32(r + ly::kScale, kStage6Rows[l].scale);
    m.u32(r + ly::kBase, uint32_t(kStage6Rows[l].base));
    m.f32(r + ly::kPieceLife, kStage6Rows[l].life);
    m.f32(r + ly::kPieceScale, kStage6Rows[l].start);
  }
}

// Stage 7: the HUD and opening pictures, the six clips it opens at creation and the two cut
// scenes it opens later, the movie texture names, the score map, the results' texts, the
// constants (a two to five second opening, waits of one to three and a half seconds) and the
// state table (each state's word inside the update routine: its own block).
void stage7(SyntheticImage& m, SyntheticFiles& files) {
  using namespace stages;
  picture(m, files, kStage7NameHudB, 27, "s7hudb.tpl", 64, 32);
  picture(m, files, kStage7NameHudA, 28, "s7huda.tpl", 64, 32);
  picture(m, files, kStage7NameIntro, 30, "s7intro.tpl", 64, 48);
  const std::pair<uint32_t, uint32_t> clips[] = {{kStage7NameMedia4, 33}, {kStage7NameMedia5, 29},
                                                 {kStage7NameMedia6, 32}, {kStage7NameMedia7, 33},
                                                 {kStage7NameMedia8, 34}, {kStage7NameMedia1, 27},
                                                 {kStage7NameMedia2, 27}, {kStage7NameMedia3, 27}};
  const char* bases[] = {"s7wait", "s7round", "s7res0", "s7res1",
                         "s7res2", "s7cut1",  "s7cut2", "s7cut3"};
  for (size_t i = 0; i < std::size(clips); ++i)
    clip(m, files, clips[i].first, clips[i].second, bases[i]);
  str(m, kStage7NameMovieTexture, 11, "s7movie");
  str(m, kStage7NameCutsceneTexture, 9, "s7cut");
  str(m, kStage7NameMap, 29, "s7map.bin");
  str(m, kStage7MapMode, 3, "r");
  str(m, kStage7FmtPoints, 3, "%d");
  str(m, kStage7TextMiss, 5, "MISS");
  str(m, kStage7LabelBonus, 11, "BONUS");
  str(m, kStage7LabelTotal, 6, "TOTAL");
  std::vector<uint8_t> map(size_t(kSyntheticStage7MapWidth) * kSyntheticStage7MapHeight, 20);
  for (uint32_t y = 100; y <= 170; ++y)
    for (uint32_t x = 100; x <= 155; ++x) map[y * kSyntheticStage7MapWidth + x] = 100;
  files["s7map.bin"] = std::move(map);
  for (auto [a, v] : kStage7ImageFloats) m.f32(a, v);
  for (uint32_t i = 0; i < 9; ++i)
    m.u32(kStage7StateTable + 4 * i, stage7_update.addr + 0x100 * (i + 1));
}
}  // namespace

void synthetic_stage6_7_data(SyntheticImage& image, SyntheticFiles& files) {
  stage6(image, files);
  stage7(image, files);
}
