// The files every stage loads by a name of the image and that no other writer covers: each
// stage's sound list and its sound file, the play scene's two fixed textures, the results
// picture, stage 5's picture and banners, and stages 1, 2, 3, 4, 8, 9 and 10's own pictures and
// files (stage 2's brush mask, stage 10's hit mask).
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "formats/sdk/audio_kit/sound_images.h"
#include "game/scenes/play_modes.h"
#include "game/stages/stage1.h"
#include "game/stages/stage10.h"
#include "game/stages/stage2.h"
#include "game/stages/stage3.h"
#include "game/stages/stage4.h"
#include "game/stages/stage8.h"
#include "game/stages/stage9.h"
#include "tools/synthetic_stages.h"

namespace {
// A string at a fixed address of the image that must fit in `room` bytes with its terminator.
void str(SyntheticImage& m, uint32_t at, uint32_t room, const std::string& s) {
  if (s.size() + 1 > room) throw std::length_error("image string too long: " + s);
  m.str(at, s);
}
// A picture the game loads by name: its name in the image and its texture palette file.
void picture(SyntheticImage& m, SyntheticFiles& files, uint32_t at, uint32_t room,
             const std::string& name, uint16_t w = 16, uint16_t h = 16) {
  str(m, at, room, name);
  files[name] = synthetic_palette_file(w, h, uint8_t(at));
}
std::vector<uint8_t> text_file(const std::string& s) { return {s.begin(), s.end()}; }

// Each stage's sound list (the play scene formats its name with the stage number; the format is
// the play data's) names one sound file of its own, a tenth of a second of 16-bit mono.
void stage_sounds(SyntheticFiles& files) {
  for (int n = 1; n <= 10; ++n) {
    const std::string wav = synthetic_stage_sound(n);
    files[synthetic_stage_sound_list(n)] = text_file(wav + "\n");
    files[wav] = sound_images::make(32000, 1, 3200);
  }
}

// The play scene's two fixed textures. The first name is also the string the scene's exit
// message prints.
void play_scene_textures(SyntheticImage& m, SyntheticFiles& files) {
  picture(m, files, scenes::kNamePlayTextureB, 22, kSyntheticPlayTextureB);
  picture(m, files, scenes::kNamePlayTextureC, 29, "playfixc.tpl");
}

// The pictures the play data names without a file of their own: the results panel and stage
// 5's background and four banners (the banners at their drawn size of 384 x 256 are scaled from
// any size; a small one keeps the folder small).
void named_pictures(SyntheticFiles& files) {
  for (const char* name :
       {"results", "s5picture", "s5banner0", "s5banner1", "s5bannercpu", "s5bannernone"})
    files[name] = synthetic_palette_file(16, 16, uint8_t(name[1]));
}

// Stage 1's two overlays.
void stage1(SyntheticImage& m, SyntheticFiles& files) {
  picture(m, files, stages::kNameOverlayA, 22, "s1overa.tpl");
  picture(m, files, stages::kNameOverlayB, 24, "s1overb.tpl");
}

// Stage 2: the first file (the stage keeps it and reads nothing of it), the brush mask (one byte
// per cell of the brush texture's size, non-zero cells carve: a disc), the board, brush and
// overlay textures.
void stage2(SyntheticImage& m, SyntheticFiles& files) {
  using namespace stages;
  str(m, kStage2FileA, 40, "s2data.bin");
  files["s2data.bin"] = text_file("; stage 2's first file\n");
  str(m, kStage2FileText, 3, "r");
  str(m, kStage2FileB, 36, "s2brush.bin");
  constexpr int kSide = kSyntheticStage2BrushSide;
  std::vector<uint8_t> brush(size_t(kSide) * kSide, 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int dx = 2 * x + 1 - kSide, dy = 2 * y + 1 - kSide;
      brush[size_t(y * kSide + x)] = dx * dx + dy * dy <= kSide * kSide ? 1 : 0;
    }
  files["s2brush.bin"] = std::move(brush);
  picture(m, files, kStage2NameBoard, 31, "s2board.tpl", 32, 32);
  picture(m, files, kStage2NameBrush, 27, "s2brush.tpl", kSide, kSide);
  picture(m, files, kStage2NameOverlay, 31, "s2over.tpl");
}

// Stage 3's ground, sheet and blast textures.
void stage3(SyntheticImage& m, SyntheticFiles& files) {
  picture(m, files, stages::kStage3NameGround, 25, "s3ground.tpl", 32, 16);
  picture(m, files, stages::kStage3NameSheet, 29, "s3sheet.tpl");
  picture(m, files, stages::kStage3NameBlast, 38, "s3blast.tpl");
}

// Stage 4's backdrop.
void stage4(SyntheticImage& m, SyntheticFiles& files) {
  picture(m, files, stages::kNameS4Backdrop, 26, "s4back.tpl", 32, 32);
}

// Stage 8's layer (and the layer it reloads) and sprite sheet.
void stage8(SyntheticImage& m, SyntheticFiles& files) {
  picture(m, files, stages::kStage8NameLayer, 23, "s8layer.tpl", 32, 32);
  picture(m, files, stages::kStage8NameSprite, 26, "s8sprite.tpl");
  picture(m, files, stages::kStage8NameLayerReload, 29, "s8layer2.tpl", 32, 32);
}

// Stage 9's texture (its second one is taken under a condition word above 1).
void stage9(SyntheticImage& m, SyntheticFiles& files) {
  picture(m, files, stages::kStage9NameTexture, 27, "s9tex.tpl");
  picture(m, files, stages::kStage9NameTextureB, 21, "s9texb.tpl");
}

// Stage 10: the picture and the hit mask (512 rows of 83 bytes, non-zero an opaque pixel of the
// figure image, scaled onto a figure's whole rectangle), the texts and the constants: ten seconds
// of stage time, figures rising in full over 0.6-3.2 s and standing up for at least 0.9 s (a
// pace of 3-4.5 s, a rise share of 0.2-0.7 of it), a new figure every 0.125-1.875 s, the shots
// tested at the aim point itself (the direction table is zero), no movie (no movie figures). A
// figure not shot flies off upwards over half a second, to twice its height.
// The last second is the end phase, in which no request fits any more.
void stage10(SyntheticImage& m, SyntheticFiles& files) {
  using namespace stages;
  const std::pair<uint32_t, float> values[] = {{kImgS10Unit, 0.5f},
                                               {kImgS10DepthMid, 1.0f},
                                               {kImgS10DepthFront, 1.0f},
                                               {kImgS10Zero, 0.0f},
                                               {kImgS10HitTime, 0.5f},
                                               {kImgS10RiseScale, 1.0f},
                                               {kImgS10RandScale, 1.0f / 32768},
                                               {kImgS10Spark, 1.0f},
                                               {kImgS10ConeMin, 0.5f},
                                               {kImgS10ConeMax, 1.0f},
                                               {kImgS10TextZ, 1.0f},
                                               {kImgS10BobEnd, 2.0f},
                                               {kImgS10EndPhase, 1.0f},
                                               {kImgS10BobTurn, 0.5f},
                                               {kImgS10BobSlope, 1.0f},
                                               {kImgS10MaskColumnScale, float(kStage10MaskColumns)},
                                               {kImgS10MaskRowScale, float(kStage10MaskRows)},
                                               {kImgS10DepthHitFront, 0.2f},
                                               {kImgS10BurstSpeed, 1.0f},
                                               {kImgS10BurstAngle, 1.0f},
                                               {kImgS10BurstSpeed2, 1.0f},
                                               {kImgS10StageTime, kSyntheticStage10Time},
                                               {kImgS10OverlayValue, 1.0f},
                                               {kImgS10Spread, 0.0f},
                                               {kImgS10TextY, 0.05f},
                                               {kImgS10Quad0Top, 0.0f},
                                               {kImgS10Quad0Height, 0.05f},
                                               {kImgS10Quad1Top, 0.95f},
                                               {kImgS10Quad1Height, 0.05f},
                                               {kImgS10Points0X, 0.1f},
                                               {kImgS10Points1X, 0.7f},
                                               {kImgS10WaveAt, 0.5f},
                                               {kImgS10WaveHoldPair, 1.0f},
                                               {kImgS10WaveHoldSolo, 1.0f},
                                               {kImgS10PaceBase, 3.0f},
                                               {kImgS10PaceSlope, 0.0f},
                                               {kImgS10PacePair, 0.25f},
                                               {kImgS10MarkReplace, 0.5f},
                                               {kImgS10MarkFade, 255.0f}};
  for (auto [a, v] : values) m.f32(a, v);
  str(m, kStage10FmtNumber, 3, "%d");
  str(m, kStage10LabelHits, 19, "HITS");
  str(m, kStage10LabelPenalties, 14, "PENALTIES");
  str(m, kStage10LabelStreaks, 12, "STREAK");
  str(m, kStage10LabelBonus, 14, "ALL HIT");
  str(m, kStage10LabelTotal, 6, "TOTAL");
  picture(m, files, kStage10NamePicture, 26, "s10pic.tpl", 32, 32);
  str(m, kStage10NameMask, 26, "s10mask.bin");
  std::vector<uint8_t> mask(kStage10MaskSize);
  for (uint32_t r = 0; r < kStage10MaskRows; ++r)
    for (uint32_t col = 0; col < kStage10MaskColumns; ++col)
      mask[r * kStage10MaskColumns + col] = synthetic_stage10_opaque(r, col) ? 0xFF : 0;
  files["s10mask.bin"] = std::move(mask);
}
}  // namespace

std::string synthetic_stage_sound_list(int stage) {
  return "stage" + std::to_string(stage) + ".snd";
}
std::string synthetic_stage_sound(int stage) { return "stage" + std::to_string(stage) + ".wav"; }
bool synthetic_stage10_opaque(uint32_t row, uint32_t column) {
  return column < kSyntheticStage10OpaqueColumns && row < 512;
}

void synthetic_stage_files(SyntheticImage& image, SyntheticFiles& files) {
  stage_sounds(files);
  play_scene_textures(image, files);
  named_pictures(files);
  stage1(image, files);
  stage2(image, files);
  stage3(image, files);
  stage4(image, files);
  stage8(image, files);
  stage9(image, files);
  stage10(image, files);
}
