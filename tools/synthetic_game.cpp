#include "tools/synthetic_game.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "formats/game/sound/sound_def_image.h"
#include "formats/game/text/font_files.h"
#include "formats/sdk/audio_kit/sound_images.h"
#include "formats/sdk/video_kit/movie_maker.h"
#include "game/behaviours/object_groups.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/beams.h"
#include "game/effects/pickups.h"
#include "game/effects/status_display.h"
#include "game/flow/attract.h"
#include "game/flow/attract_screens.h"
#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_table.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/menu_screen_step.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_file.h"
#include "game/frontend/save_messages.h"
#include "game/frontend/save_states.h"
#include "game/frontend/save_statistics.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/mesh/kind_mesh_builders.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "game/sound/sound_def_keywords.h"
#include "game/sound/sound_definitions.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_operations.h"
#include "game/system/files.h"
#include "game/text/bitmap_text.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/home_menu.h"
#include "game/video/remote_input.h"
#include "runtime/boot_globals.h"
#include "runtime/clock.h"
#include "runtime/dol.h"
#include "sdk/crt/crt.h"
#include "tools/synthetic_assets.h"
#include "tools/synthetic_image.h"
#include "tools/synthetic_play.h"
#include "tools/synthetic_road.h"
#include "tools/synthetic_stages.h"

namespace {
namespace fs = std::filesystem;

// The end of the game image's data (above its last global).
constexpr uint32_t kImageEnd = 0x80400000u;
// The area of the synthetic data's strings and item lists: above the game's globals and
// constants, below the image's end.
constexpr uint32_t kSyntheticDataArea = 0x803A0000u, kSyntheticDataAreaEnd = 0x803B0000u;

void be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Strings and lists of the synthetic data that the image's tables point to, in an area of the
// image above the game's globals and constants.
class DataArea {
 public:
  DataArea(SyntheticImage& m, uint32_t at, uint32_t end) : m_(m), next_(at), end_(end) {}
  uint32_t str(const std::string& s) {
    const uint32_t a = take(uint32_t(s.size()) + 1);
    m_.str(a, s);
    return a;
  }
  uint32_t take(uint32_t n) {
    const uint32_t a = next_;
    next_ = (next_ + n + 3) & ~3u;
    if (next_ > end_) throw std::length_error("the synthetic data area is full");
    return a;
  }

 private:
  SyntheticImage& m_;
  uint32_t next_, end_;
};

// A texture palette file of one RGBA8 texture of w x h texels, a pattern of `shade`.
std::vector<uint8_t> palette_file(uint16_t w, uint16_t h, uint8_t shade) {
  std::vector<uint8_t> f = synthetic_palette_file(w, h, 0);
  for (size_t i = kSyntheticPaletteImage; i < f.size(); ++i) f[i] = uint8_t(shade + i * 7);
  return f;
}

using namespace synthetic_menu;
// The title and the second idle screen latch on their own after this long; a latched press
// leads on after the fade time.
constexpr float kIdleShowTime = 1.0f, kTitleFade = 0.1f;
// Entries of the texture manager's table.
constexpr uint32_t kTextureTableSize = 512;
// How long each attract picture is shown, seconds.
constexpr float kAttractPictureTime = 2.0f;
// The items' boxes in pixels: the left and the right half of the view, the main menu's upper
// and lower left buttons, and a mark below the view.
constexpr int32_t kLeftBox[4] = {0, 0, 300, 480}, kRightBox[4] = {340, 0, 640, 480};
constexpr int32_t kUpperLeftBox[4] = {0, 0, 300, 200}, kLowerLeftBox[4] = {0, 280, 300, 480};
constexpr int32_t kMarkBox[4] = {0, 500, 10, 510};
struct Item {
  int32_t kind;
  const int32_t* box;
  int32_t destination, param_a, param_b;
};

void screen_def(SyntheticImage& m, DataArea& area, uint32_t index, int32_t kind, uint8_t pointer,
                float fade, float window, float show, int32_t parent,
                const std::vector<Item>& items, SyntheticFiles& files) {
  namespace msd = frontend::menu_screen_def;
  const uint32_t def = frontend::kMenuScreenDefs + msd::kSize * index;
  m.u32(def + msd::kScreenKind, uint32_t(kind));
  m.u8(def + msd::kPointerEnabled, pointer);
  m.u8(def + msd::kAcceptsInput, 1);
  m.f32(def + msd::kFadeTime, fade);
  m.f32(def + msd::kInputWindow, window);
  m.f32(def + msd::kShowTime, show);
  m.u32(def + msd::kParentKind, uint32_t(parent));
  const uint32_t list = area.take(frontend::menu_item_def::kSize * uint32_t(items.size() + 1));
  m.u32(frontend::kMenuItemDefLists + 4 * index, list);
  uint32_t d = list;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    // A selector names its variant; the other items their texture (one for all three states).
    const uint32_t name = it.kind == frontend::kItemOption
                              ? frontend::kOptionAName
                              : area.str(synthetic_menu_texture(index, uint32_t(i)));
    m.words(d, {uint32_t(it.kind), name, name, name, uint32_t(it.box[0]), uint32_t(it.box[1]),
                uint32_t(it.box[2]), uint32_t(it.box[3]), uint32_t(it.destination),
                uint32_t(it.param_a), uint32_t(it.param_b)});
    d += frontend::menu_item_def::kSize;
  }
  m.u32(d + frontend::menu_item_def::kKind, 0);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].kind != frontend::kItemOption)
      files[synthetic_menu_texture(index, uint32_t(i))] =
          palette_file(32, 16, uint8_t(16 * index + i));
}

// The five widget classes' virtual tables.
void widget_tables(SyntheticImage& m) {
  using namespace frontend;
  const auto table = [&](uint32_t at, std::initializer_list<uint32_t> slots) {
    m.words(at + widget_vtable::kDestroy, slots);
  };
  table(kTextButtonVtable,
        {widget_a_destroy, text_button_draw, frontend_nop_a, 0, text_button_activate,
         text_button_update, widget_set_flag33_a, frontend_return_true_a});
  table(kValueButtonVtable,
        {widget_e_destroy, value_button_draw, frontend_nop_b, 0, value_button_activate,
         value_button_update, widget_set_flag33_b, frontend_return_true_b});
  table(kImageWidgetVtable, {widget_c_destroy, image_widget_draw, frontend_nop_c, 0, frontend_nop_d,
                             frontend_nop_e, frontend_nop_f, frontend_return_false});
  table(kOptionWidgetVtable,
        {widget_b_destroy, option_widget_draw, frontend_nop_b, 0, option_widget_activate,
         frontend_nop_e, widget_set_flag72, frontend_return_true_d});
  table(kImageButtonVtable,
        {widget_d_destroy, image_button_draw, frontend_nop_a, 0, image_button_activate,
         image_button_update, widget_set_flag33_c, frontend_return_true_c});
}

void screens(SyntheticImage& m, DataArea& area, SyntheticFiles& files) {
  using namespace frontend;
  constexpr float kNone = 0.0f, kLongWindow = 1000.0f;
  // A press on the title latches (or the show time latches it) and, a fade later, leads to the
  // second idle screen a few times and then to its parent, the start screen; A there
  // cross-fades to the main menu and starts the load phase.
  screen_def(m, area, kTitleScreen, kIdleScreenKindA, 0, kTitleFade, kNone, kIdleShowTime,
             kStartScreenKind, {{kItemImage, kLeftBox, -1, 0, 0}}, files);
  screen_def(m, area, kStartScreen, kStartScreenKind, 0, kNone, kNone, kNone, kIntroNextScreenKind,
             {{kItemImage, kLeftBox, -1, 0, 0}}, files);
  // The main menu: text buttons to the play choice and to the settings, and the quit value.
  screen_def(m, area, kMenuScreen, kIntroNextScreenKind, 1, kNone, kLongWindow, kNone, -1,
             {{kItemTextButton, kUpperLeftBox, kPlayChoiceScreenKind, 0, 0},
              {kItemValueButton, kRightBox, -1, kQuitValue, 0},
              {kItemTextButton, kLowerLeftBox, kSettingsScreenKind, 0, 0}},
             files);
  // The play choice: the picture button of the first road selection (entry 0), the quit value,
  // entry 0's completed mark, one picture that stands for the other entries, then the picture
  // buttons of the other road selections. A button of selection (A, B) posts (A, B + 1); the
  // boxes are stacked down the left half.
  std::vector<Item> play = {{kItemImageButton, nullptr, kPlayChoiceScreenKind, 0, 0},
                            {kItemValueButton, kRightBox, -1, kQuitValue, 0},
                            {kItemImage, kMarkBox, -1, 0, 0},
                            {kItemImage, kMarkBox, -1, 0, 0}};
  play.resize(play_button_slot(std::size(kSyntheticRoadSelections) - 1) + 1,
              {kItemImageButton, nullptr, kPlayChoiceScreenKind, 0, 0});
  static_assert(std::size(kSyntheticRoadSelections) * kPlayButtonHeight <= 480,
                "the buttons fit the view's height");
  std::vector<std::array<int32_t, 4>> boxes;
  for (uint32_t i = 0; i < std::size(kSyntheticRoadSelections); ++i) {
    const int32_t top = kPlayButtonHeight * int32_t(i);
    boxes.push_back({0, top, kPlayButtonWidth, top + kPlayButtonHeight});
  }
  for (uint32_t i = 0; i < std::size(kSyntheticRoadSelections); ++i) {
    Item& button = play[play_button_slot(i)];
    button.box = boxes[i].data();
    button.param_a = kSyntheticRoadSelections[i].a;
    button.param_b = kSyntheticRoadSelections[i].b + 1;
  }
  screen_def(m, area, kPlayScreen, kPlayChoiceScreenKind, 1, kNone, kLongWindow, kNone, -1, play,
             files);
  // The settings: a text button back to the main menu and, in the slot of setting A, its
  // selector (variant A: values 0-2).
  screen_def(m, area, kSettingsScreen, kSettingsScreenKind, 1, kNone, kLongWindow, kNone, -1,
             {{kItemTextButton, kLeftBox, kIntroNextScreenKind, 0, 0},
              {kItemImage, kMarkBox, -1, 0, 0},
              {kItemOption, kRightBox, -1, 0, 0}},
             files);
  screen_def(m, area, kIdleScreen, kIdleScreenKindB, 0, kTitleFade, kNone, kIdleShowTime,
             kStartScreenKind, {{kItemImage, kRightBox, -1, 0, 0}}, files);
  for (uint32_t a : {kOptionAImage0, kOptionAImage1, kOptionAImage2, kOptionAImage4, kOptionAImage5,
                     kOptionAImage6}) {
    const std::string name = "optiona" + std::to_string(a % 100) + ".tpl";
    m.str(a, name);
    files[name] = palette_file(16, 16, uint8_t(a));
  }
  m.str(kOptionAName, "optionA");
  m.str(kOptionBName, "optionB");
  m.str(kOptionCName, "optionC");
  // The play choice's layout from the entry states: the entry of each road selection enables its
  // button (unless locked); entry 0 shows its mark once completed.
  for (uint32_t e = 0; e < kLayoutEntries; ++e) {
    m.u32(kLayoutEnableSlots + 4 * e, kOthersSlot);
    m.u32(kLayoutShowSlots + 4 * e, e == 0 ? kMarkSlot : kOthersSlot);
  }
  for (uint32_t i = 0; i < std::size(kSyntheticRoadSelections); ++i) {
    const SyntheticRoadSelection& s = kSyntheticRoadSelections[i];
    m.u32(kLayoutEnableSlots + 4 * uint32_t(3 * (s.a - 1) + s.b), play_button_slot(i));
  }
  // The remaining screens are of kinds no routine looks up, and hold no items.
  for (uint32_t n = kIdleScreen + 1; n < kMenuScreenCount; ++n)
    screen_def(m, area, n, int32_t(100 + n), 0, kNone, kNone, kNone, -1, {}, files);
}

// The save file's names and the tables the save block's routines read: entry e is game
// (e / 3 + 1, e % 3), entry 9 game (0, 0); no entry has a prerequisite.
void save_data(SyntheticImage& m) {
  using namespace frontend;
  namespace sb = frontend::save_block;
  m.str(kSaveFileName, "save.dat");
  m.str(kDiscCopyName, synthetic_disc_copy_name());
  m.words(kLoadStateBlocks,
          {kLoadBlockRead, kLoadBlockFailure, kLoadBlockAfterDelete, kLoadBlockRestartPrompt,
           kLoadBlockRestartPrompt, kLoadBlockCreatePrompt, kLoadBlockConfirm, kLoadBlockCreate,
           kLoadBlockSpaceCheck});
  m.words(kSaveStateBlocks,
          {kSaveBlockWrite, kSaveBlockFailure, kSaveBlockAfterDelete, kSaveBlockRestartPrompt,
           kSaveBlockRestartPrompt, kSaveBlockCreatePrompt, kSaveBlockConfirm, kSaveBlockCreate,
           kSaveBlockSpaceCheck, kSaveBlockFailure});
  // The message of each state over the phases' backdrop, after a short wait.
  m.words(kLoadMessageBlocks,
          {kLoadMessageNone, kLoadMessageFailure, kLoadMessageDeleted, kLoadMessageNoEntries,
           kLoadMessageCreatePrompt, kLoadMessageNoBlocks, kLoadMessageConfirm,
           kLoadMessageCreating, kLoadMessageNoneB});
  m.words(kSaveMessageBlocks,
          {kSaveMessageNone, kSaveMessageFailure, kSaveMessageDeleted, kSaveMessageNoEntries,
           kSaveMessageCreatePrompt, kSaveMessageNoBlocks, kSaveMessageConfirm,
           kSaveMessageCreating, kSaveMessageNoneB, kSaveMessageWriteFault});
  m.f32(kImgLoadWait, 0.01f);
  m.f32(kImgMsPerSecond, 1000.0f);
  for (uint32_t table : {kEntryPairsCollect, kEntryPairsCheck, kEntryPairsRestore, kEntryPairsRead})
    for (uint32_t e = 0; e < sb::kEntryCount; ++e) {
      m.u32(table + 8 * e, e < 9 ? e / 3 + 1 : 0);
      m.u32(table + 8 * e + 4, e < 9 ? e % 3 : 0);
    }
  for (uint32_t w = 0; w < 3 * sb::kEntryCount; ++w)
    m.u32(kEntryPrerequisites + 4 * w, uint32_t(-1));
}

// What the texture manager reads from the image: the default texture's name, the extension
// swap, the report formats and each texture kind's bytes per texel.
void texture_data(SyntheticImage& m, SyntheticFiles& files) {
  // The texture manager's table size, from the graphics start-up values.
  m.u32(flow::kGraphicsConfig + flow::graphics_config::kTextureArg, kTextureTableSize);
  m.str(draw2d::kImgDefaultTextureName, "default.tpl");
  m.str(draw2d::kImgTextureExtFrom, ".bmp");
  m.str(draw2d::kImgTextureExtTo, ".tpl");
  m.str(draw2d::kImgFmtTextureTableFull, "texture table full");
  m.str(draw2d::kImgFmtTextureLarge, "large %s");
  m.str(draw2d::kImgFmtTextureLoadFailed, "failed %s");
  for (uint32_t kind = 0; kind < 6; ++kind)
    m.u8(draw2d::kTextureKindTable + draw2d::kTextureKindRowSize * kind, kind == 5 ? 2 : 4);
  files["default.tpl"] = palette_file(8, 8, 0x40);
  // The textures the front end, the loader's set-up and the attract scene load by a name of the
  // image: a short name of its own each, and its file.
  std::vector<uint32_t> names = {video::kCursorTextureName0,       video::kCursorTextureName1,
                                 video::kOverlayTextureName,       play::kPlayersTextureName,
                                 effects::kIconTextureName,        effects::kPickupCubeTextureName,
                                 behaviours::kGroupTextureA,       behaviours::kGroupTextureB,
                                 draw2d::kImgPanelNameLabelCat2,   draw2d::kImgPanelNameLabelCat0,
                                 draw2d::kImgPanelNameLabelCat3,   draw2d::kImgPanelNameLabelCat1,
                                 draw2d::kImgPanelNameEmblem,      draw2d::kImgPanelNamePlate,
                                 draw2d::kImgPanelNamePlateMarked, draw2d::kImgPanelNameBackground,
                                 draw2d::kImgPanelNameTitle,       draw2d::kImgPanelNameDigits,
                                 draw2d::kImgPanelNameMark};
  names.insert(names.end(), {frontend::kImageButtonName3, frontend::kImageButtonName4});
  for (uint32_t a : {frontend::kLoadScreenNames, frontend::kSaveScreenNames})
    names.insert(names.end(), {a, a + frontend::kScreenNameStride});
  for (uint32_t off : frontend::kPauseTextureNameOffsets)
    names.push_back(frontend::kPauseTextureNames + off);
  for (uint32_t i = 0; i < 3; ++i)
    names.push_back(effects::kBeamTextureNames + effects::kBeamTextureNameSize * i);
  for (uint32_t a : names) {
    char name[16];
    std::snprintf(name, sizeof name, "t%04x.tpl", a & 0xFFFFu);
    m.str(a, name);
    files[name] = palette_file(16, 16, uint8_t(a));
  }
}

// The attract scene's screen table and constants: a cycle of full-screen pictures with two
// statistics pages (screens 2 and 3 are the join screens, 10 the both-aims-idle screen), each
// picture shown for kAttractPictureTime. No attract task starts (the idle threshold is never
// passed); the stage preview is not in the cycle.
void attract_data(SyntheticImage& m, SyntheticFiles& files) {
  namespace as = flow::attract_screen;
  const uint32_t release = flow::attract_textures_release;
  struct Screen {
    uint32_t enter, update, exit;
  };
  const Screen a{flow::attract_image_enter, flow::timed_picture_step_c, release};
  const Screen b{flow::attract_image_b_enter, flow::timed_picture_step_b, release};
  const Screen cc{flow::attract_image_c_enter, flow::timed_picture_step_c, release};
  const Screen stats{flow::attract_stats_enter, flow::attract_stats_update, release};
  const Screen pic{flow::attract_image_enter, flow::timed_picture_step_a, release};
  const Screen table[as::kCount] = {a, b, cc, cc, stats, pic, b, cc, stats, b, cc};
  for (uint32_t r = 0; r < as::kCount; ++r)
    m.words(flow::kAttractScreenTable + as::kSize * r,
            {table[r].enter, table[r].update, table[r].exit});
  for (uint32_t name :
       {flow::kAttractImageName, flow::kAttractImageNameAlt, flow::kAttractImageBName,
        flow::kAttractImageBNameLater, flow::kAttractImageCName, flow::kAttractImageCNameAlt}) {
    const std::string file = "attract" + std::to_string(name % 1000) + ".tpl";
    m.str(name, file);
    files[file] = palette_file(64, 48, uint8_t(name));
  }
  m.f32(flow::kAttractImageTime, kAttractPictureTime);
  m.f32(flow::kAttractImageBTime, kAttractPictureTime);
  m.f32(flow::kAttractImageCTime, kAttractPictureTime);
  // A statistics page: two halves of half the picture time, fading in over the last quarter
  // second of each, frame times above a tenth of a second taken as that.
  m.f32(flow::kAttractStatsTime, kAttractPictureTime / 2);
  m.f32(flow::kAttractStatsMaxDt, 0.1f);
  m.f32(flow::kAttractStatsRampTop, 0.5f);
  m.f32(flow::kAttractStatsRampBottom, 0.25f);
  m.f32(flow::kAttractStatsFadeLow, 1.0f);
  m.f32(flow::kAttractStatsRampScale, 4.0f);
  m.f32(flow::kAttractPreviewTime, 0.0f);
  m.f32(flow::kAttractIdleThreshold, 1.0e9f);
  m.f32(flow::kAttractAimTimeout, 60.0f);
  m.f32(flow::kImgZero, 0.0f);
}

// What the kind-mesh builders read: the outline coordinates, the texture-coordinate bias and
// per-kind offsets, the scale, the mesh name and the dispatch's jump table (each kind's case).
void mesh_data(SyntheticImage& m) {
  constexpr float kOutline[mesh::kImgKindOutlineCount] = {
      -1.0f, 1.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f, 0.75f, -0.5f, 1.0f, 0.5f, -1.0f, 0.75f, -0.75f};
  for (uint32_t i = 0; i < mesh::kImgKindOutlineCount; ++i)
    m.f32(mesh::kImgKindOutline + 4 * i, kOutline[i]);
  m.f32(mesh::kImgKindOutlineLow, 1.5f);
  m.f32(mesh::kImgKindOutlineZ, 0.25f);
  m.f32(mesh::kImgKindUvBias, 0.5f);
  m.f32(mesh::kImgMeshKindScale, 1.0f);
  constexpr uint32_t kCases[16] = {0x80025E98, 0x80025F30, 0x80025FC8, 0x80025FD8,
                                   0x80026070, 0x80026080, 0x80026090, 0x800260A0,
                                   0x800260B0, 0x80026144, 0x800261D8, 0x8002626C,
                                   0x80026304, 0x8002639C, 0x800263AC, 0x800263BC};
  for (uint32_t k = 0; k < 16; ++k) {
    m.f32(mesh::kMeshKindUvOffsets + mesh::kMeshKindUvOffsetStride * k, 0.0625f * float(k));
    m.f32(mesh::kMeshKindUvOffsets + mesh::kMeshKindUvOffsetStride * k + 4, 0.0f);
    m.u32(mesh::kMeshKindBuildTable + 4 * k, kCases[k]);
  }
  m.str(mesh::kMeshKindName, "kind");
}

// The font archive every bitmap font loads (data of the image): three sheets of glyphs with
// their widths and code maps; and the layout constants of the bitmap texts.
void font_data(SyntheticImage& m) {
  m.bytes(text::kFontArchive, fontfile::build(fontfile::default_font()).bytes);
  m.f32(text::kBtOrigin, 0.0f);
  m.f32(text::kBtCentre, 0.5f);
  m.f64(text::kBtCentreLine, 0.5);
}

// The five screen fonts the screen texts load at the loader's set-up: each a glyph texture of
// 16 x 8 cells of 8 x 8 texels and a metrics file of four little-endian 16-bit values per glyph
// (its left edge in the texture, bearing, width, trailing space), in the fonts' folder.
void screen_font_data(SyntheticImage& m, SyntheticFiles& files) {
  namespace sm = text::screen_font_metrics;
  m.str(text::kImgFontTextureFormat, "%s%s.tpl");
  m.str(text::kImgFontFolder, "fnt/");
  m.str(text::kImgFontMetricsFormat, "%s%s.met");
  m.str(text::kImgFontOpenMode, "rb");
  m.f32(text::kSkOrigin, 0.0f);
  m.f32(text::kSkRowStep, 1.0f / sm::kRows);
  m.f32(text::kSkUnit, 1.0f);
  m.f32(text::kSkColStep, 1.0f / sm::kColumns);
  std::vector<uint8_t> metrics;
  for (uint32_t g = 0; g < sm::kRows * sm::kColumns; ++g)
    for (int16_t v : {int16_t(8 * (g % sm::kColumns)), int16_t(0), int16_t(7), int16_t(1)})
      metrics.insert(metrics.end(), {uint8_t(v), uint8_t(uint16_t(v) >> 8)});
  for (uint32_t i = 0; i < text::kScreenFontCount; ++i) {
    const std::string name = "font" + std::to_string(i);
    m.str(text::kScreenFontNames + text::kScreenFontNameSize * i, name);
    files["fnt/" + name + ".tpl"] =
        palette_file(uint16_t(8 * sm::kColumns), uint16_t(8 * sm::kRows), uint8_t(i));
    files["fnt/" + name + ".met"] = metrics;
  }
}

// The Home Button Menu's four resource files, loaded at start-up from the folder the base string
// names (the first by the console language). The menu's stand-in keeps them without reading
// their contents, so each holds a few marker bytes.
void home_menu_data(SyntheticImage& m, SyntheticFiles& files) {
  m.str(video::kHomeMenuBaseString, "hbm");
  const uint32_t by_language[] = {video::kHomeMenuFile1Lang0, video::kHomeMenuFile1Lang1,
                                  video::kHomeMenuFile1Lang2, video::kHomeMenuFile1Lang3,
                                  video::kHomeMenuFile1Lang4, video::kHomeMenuFile1Lang5,
                                  video::kHomeMenuFile1Lang6};
  for (uint32_t k = 0; k < video::kHomeMenuLanguages; ++k) {
    const std::string name = "msg" + std::to_string(k) + ".arc";
    m.str(by_language[k], "%s/" + name);
    files["hbm/" + name] = std::vector<uint8_t>{'H', 'B', 'M', uint8_t('0' + k)};
  }
  const std::pair<uint32_t, std::string> others[] = {{video::kHomeMenuFile2Format, "main.arc"},
                                                     {video::kHomeMenuFile3Format, "snd.arc"},
                                                     {video::kHomeMenuFile4Format, "4.bin"}};
  for (const auto& [at, name] : others) {
    m.str(at, "%s/" + name);
    files["hbm/" + name] = std::vector<uint8_t>{'H', 'B', 'M', uint8_t(name[0])};
  }
}

// The C runtime's case table (A-Z fold to a-z), which the case-insensitive compares read.
void crt_data(SyntheticImage& m) {
  for (uint32_t i = 0; i < 256; ++i)
    m.u8(crt::kCaseTable + i, uint8_t(i >= 'A' && i <= 'Z' ? i + 32 : i));
}

// The sound driver's texts and levels, the two sound lists the loader loads (each names its
// sound files, WAV files that libsndfile reads) and the size list of those files.
void sound_data(SyntheticImage& m, SyntheticFiles& files) {
  m.str(sound::kFreeEntryFormat, "");
  m.str(sound::kFileModeText, "r");
  m.str(sound::kFileNameFormat, "%s");
  m.str(sound::kSizeListName, "sizes.txt");
  m.str(sound::kSizeListDelimiters, " \t\n");
  m.str(sound::kSizeListMarker, ".wav");
  m.f32(sound::kEffectLevel, 0.0f);
  m.f32(sound::kWholeFileLevel, 1.0f);
  m.f32(sound::kDescriptorPosition, 0.0f);
  m.f32(sound::kDescriptorParamA, 0.0f);
  m.f32(sound::kDescriptorParamB, 1.0f);
  m.f32(sound::kLevelDivisor, 255.0f);
  struct List {
    uint32_t name_at;
    const char* name;
    std::vector<const char*> sounds;
  };
  const List lists[] = {
      {flow::kLoaderFirstSoundFile, "sounds_fe.lst", {"fe_move.wav", "fe_ok.wav"}},
      {flow::kLoaderSecondSoundFile, "sounds.lst", {"shot.wav", "hit.wav"}}};
  std::string sizes;
  for (const List& l : lists) {
    m.str(l.name_at, l.name);
    std::string text;
    for (const char* snd : l.sounds) {
      // A tenth of a second of 16-bit mono at 32 kHz.
      std::vector<uint8_t> wav = sound_images::make(32000, 1, 3200);
      sizes += std::string(snd) + " " + std::to_string(wav.size()) + "\n";
      text += std::string(snd) + "\n";
      files[snd] = std::move(wav);
    }
    files[l.name] = std::vector<uint8_t>(text.begin(), text.end());
  }
  files["sizes.txt"] = std::vector<uint8_t>(sizes.begin(), sizes.end());
}

// The sound definition loader's texts, formats, constants and keyword tables, and the
// operations' constants (the words the tests give the loader), and the main sound definition
// file: one entry per sound file of the lists.
void sound_definition_data(SyntheticImage& m, SyntheticFiles& files) {
  struct ImageWriter {
    SyntheticImage& m;
    void text(uint32_t a, const char* s) const { m.str(a, s); }
    void u8(uint32_t a, uint8_t v) const { m.u8(a, v); }
    void u32(uint32_t a, uint32_t v) const { m.u32(a, v); }
    void f32(uint32_t a, float v) const { m.f32(a, v); }
    void f64(uint32_t a, double v) const { m.f64(a, v); }
  };
  const ImageWriter w{m};
  sound_test::write_definition_image(w);
  sound_test::write_operation_image(w);
  m.str(flow::kMainSoundBank, "sounds.def");
  std::string text = "; the synthetic game's sounds\n";
  int id = 0;
  for (const char* snd : {"fe_move.wav", "fe_ok.wav", "shot.wav", "hit.wav"}) {
    const std::string cue = std::string(snd).substr(0, std::strlen(snd) - 4);
    text += "SOUND " + std::to_string(++id) + " '" + cue + "' 100 0x0F\n[0] PLAY 0 '" + snd +
            "' 1\nEND\n";
  }
  text += "\n";  // the last line is never parsed
  files["sounds.def"] = std::vector<uint8_t>(text.begin(), text.end());
}

// The drive's probe file, which the file layer reads whole to wait out a drive problem (a sound
// file or movie that does not load makes it do so).
void drive_probe_data(SyntheticImage& m, SyntheticFiles& files) {
  m.str(sys::kProbeFileName, synthetic_probe_file_name());
  files[synthetic_probe_file_name()] = std::vector<uint8_t>(32, 'P');
}

// The file-set list the loader loads: by default a comment and no set (the play sessions' files
// are not part of this data).
void file_set_data(SyntheticImage& m, SyntheticFiles& files, const std::string& sets) {
  const std::string text =
      sets.empty() ? std::string("; stage sessions: definition, shared file, names\n") : sets;
  m.str(flow::kLoaderFileSetName, "sets.txt");
  files["sets.txt"] = std::vector<uint8_t>(text.begin(), text.end());
}

// The front end's game data: its frame constants, texts, movie names, screens and save data.
void frontend_data(SyntheticImage& m, SyntheticFiles& files) {
  texture_data(m, files);
  DataArea area(m, kSyntheticDataArea, kSyntheticDataAreaEnd);
  constexpr uint32_t kTicksPerMs = uint32_t(kBusClockHz / 4 / 1000);
  // The front end's frame: milliseconds to seconds, a stall above one second counts as no time,
  // a quarter-second cross-fade; presses are ignored on the title for its first half second.
  m.f32(flow::kFrontendFrameDivisor, 1000.0f);
  m.u32(flow::kFrameTickLimit, 1000 * kTicksPerMs);
  m.f32(flow::kFrontendZero, 0.0f);
  m.f32(flow::kFrontendOne, 1.0f);
  m.f32(flow::kFrontendFar, 100.0f);
  m.f32(flow::kFrontendHomeDelay, 0.5f);
  m.f32(flow::kFrontendTransitionTime, 0.25f);
  m.f32(flow::kFrontendOldScreenScale, 2.0f);
  m.f32(frontend::kImgPressPeriod, 0.1f);
  const uint32_t movie = area.str(synthetic_movie_name());
  files[synthetic_movie_name()] = synthetic_movie();
  for (uint32_t i = 0; i < flow::kFrontendMovieCount; ++i)
    m.u32(flow::kFrontendMovieNames + 4 * i, movie);
  m.str(frontend::kDeferredLoadNameFormat, "%s");
  m.str(frontend::kCounterFormat, "%d");
  m.str(flow::kFrontendPlayLineFormat, "game");
  m.str(flow::kFrontendAltLineFormat, "");  // the alternative exit ends the script
  // Every message word of the front end names one text.
  const uint32_t text = area.str("Text");
  for (uint32_t w = 0; w < 60; ++w) m.u32(frontend::kFrontendTextRecord + 4 * w, text);
  // The pointer maps [-1, 1] onto the view.
  m.f32(video::kImgPointerLow, -1.0f);
  m.f32(video::kImgPointerHigh, 1.0f);
  m.f64(video::kImgPointerOffset, 1.0);
  m.f64(video::kImgPointerScale, 0.5);
  widget_tables(m);
  screens(m, area, files);
  save_data(m);
  // The disc file the save copies beside the save file.
  files[synthetic_disc_copy_name()] = std::vector<uint8_t>(frontend::kDiscCopySize, 'B');
  // The first player's start takes the first of its ramp values (a case of player_start).
  for (uint32_t w = 0; w < play::kRampSwitchCount; ++w)
    m.u32(play::kRampSwitchTable + 4 * w, play::player_start + 0x19C);
}
}  // namespace

std::string synthetic_menu_texture(uint32_t screen, uint32_t item) {
  return "menu" + std::to_string(screen) + "_" + std::to_string(item) + ".tpl";
}
std::string synthetic_movie_name() { return "title.avi"; }
std::string synthetic_hud_layout_name() { return "hud.txt"; }
std::vector<uint8_t> synthetic_movie() {
  MovieSpec spec;
  spec.codec = "mpeg4";
  spec.container = "avi";
  spec.width = 64;
  spec.height = 48;
  spec.frames = 30;
  spec.gop = 10;
  return make_movie(spec);
}
std::string synthetic_disc_copy_name() { return "banner.bin"; }
std::string synthetic_probe_file_name() { return "probe.bin"; }

namespace {
// What start-up, the main loop and the front end's first screens read from the image.
SyntheticImage game_data(SyntheticFiles& files, const SyntheticOptions& options) {
  SyntheticImage m;
  m.str(flow::kBootFileName, synthetic_boot_file_name());
  // The run modes the script does not use get names that no line of it begins with.
  for (uint32_t a :
       {flow::kRunModeName1, flow::kRunModeName2, flow::kRunModeName3, flow::kRunModeName4,
        flow::kRunModeName5, flow::kRunModeName6, flow::kRunModeName7, flow::kRunModeName8,
        flow::kRunModeName9, flow::kRunModeName10, flow::kRunModeName11, flow::kRunModeName12,
        flow::kRunModeName13, flow::kRunModeName14, flow::kRunModeName15})
    m.str(a, "~x");
  m.str(flow::kFrontEndModeName, "frontend");
  m.str(flow::kGameModeName, "game");
  m.f64(flow::kFrameTimeLimit, 0.1);
  // The flow set-up fill's case table: one case word per level, each inside the routine.
  for (uint32_t level = 0; level < 10; ++level)
    m.u32(flow::kFlowLevelCases + 4 * level, flow::flow_setup_table_fill + 0x40);
  // The remote channel of each player slot.
  for (uint32_t p = 0; p < 4; ++p) m.u32(video::kRemoteChannelTable + 4 * p, p);
  // Every console language reads as language index 0 (each word names the index-0 block), and
  // the language-dependent item definitions hold the names the front end checks.
  for (uint32_t code = 0; code < frontend::kLanguageCodes; ++code)
    m.u32(frontend::kLanguageIndexCases + 4 * code, 0x80050ED4);
  for (uint32_t k = 0; k < frontend::kLanguageItemCount; ++k) {
    const uint32_t name = frontend::kLanguageItemNames + frontend::kLanguageItemNamesStride * k;
    m.str(name, "item" + std::to_string(k));
    m.u32(frontend::kLanguageItemDefs + frontend::kLanguageItemDefStride * k +
              frontend::menu_item_def::kName,
          name);
  }
  // The play session's data first: where both write a word, the front end's and the loader's
  // value stands.
  synthetic_play_data(m, files);
  synthetic_stage6_7_data(m, files);
  frontend_data(m, files);
  attract_data(m, files);
  mesh_data(m);
  crt_data(m);
  font_data(m);
  synthetic_session_assets(m, files);
  home_menu_data(m, files);
  screen_font_data(m, files);
  sound_data(m, files);
  sound_definition_data(m, files);
  file_set_data(m, files, options.file_sets);
  drive_probe_data(m, files);
  synthetic_road_data(m, files);
  // The game mode starts with the requested scene (by default scene 2, the attract scene); the
  // first front end of a boot resumes on the title without waiting for the loader thread.
  m.u32(flow::kRequestedScene, uint32_t(options.requested_scene));
  m.u8(flow::kFrontendResumeFlag, 1);
  return m;
}
}  // namespace

std::string synthetic_boot_file_name() { return "boot.txt"; }
std::string synthetic_boot_script() { return "frontend\n"; }

std::vector<uint8_t> synthetic_dol(std::vector<SyntheticRange>* ranges, uint32_t* entry,
                                   SyntheticFiles* files_out, const SyntheticOptions& options) {
  // The entry stand-in takes the entry over: the text section only has to hold it.
  const uint32_t text_addr = boot::kLowMemEnd;
  const std::vector<uint8_t> text(0x100, 0);
  std::vector<uint8_t> f(kDolHeaderSize, 0);
  auto add = [&](int index, uint32_t addr, const std::vector<uint8_t>& bytes) {
    be32(f, 0x00 + 4 * size_t(index), uint32_t(f.size()));
    be32(f, 0x48 + 4 * size_t(index), addr);
    be32(f, 0x90 + 4 * size_t(index), uint32_t(bytes.size()));
    f.insert(f.end(), bytes.begin(), bytes.end());
    if (ranges) ranges->push_back({addr, uint32_t(bytes.size()), index < 7});
  };
  add(0, text_addr, text);
  int index = 7;
  SyntheticFiles files;
  for (auto& [addr, bytes] : game_data(files, options).sections(11)) add(index++, addr, bytes);
  // The BSS runs from the text to the image's end, over the game's globals and records, so
  // that the arenas start above everything the game keeps at fixed addresses.
  const uint32_t bss = text_addr + uint32_t(text.size());
  be32(f, 0xD8, bss);
  be32(f, 0xDC, kImageEnd - bss);
  if (ranges) ranges->push_back({bss, kImageEnd - bss, false, true});
  be32(f, 0xE0, text_addr);
  if (entry) *entry = text_addr;
  if (files_out) *files_out = std::move(files);
  return f;
}

std::vector<uint8_t> synthetic_tmd() {
  // Title 00010000-52444D58 ("RDMX"), group "01", system version 00000001-00000024.
  std::vector<uint8_t> t(0x1E4, 0);
  be32(t, 0, 0x00010001);
  be32(t, 0x184, 0x00000001);
  be32(t, 0x188, 0x00000024);
  be32(t, 0x18C, 0x00010000);
  be32(t, 0x190, 0x52444D58);
  t[0x198] = '0';
  t[0x199] = '1';
  return t;
}

std::optional<std::string> synthetic_game_write(const std::string& folder, SyntheticGame* out,
                                                const SyntheticOptions& options) {
  SyntheticGame g;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return "cannot create " + folder + ": " + ec.message();
  auto write = [&](const std::string& rel, const void* p, size_t n) -> std::optional<std::string> {
    const std::string path = folder + "/" + rel;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "cannot write " + path;
    const bool ok = std::fwrite(p, 1, n, f) == n;
    if (std::fclose(f) != 0 || !ok) return "cannot write " + path;
    g.files.push_back(rel);
    return std::nullopt;
  };
  const std::vector<uint8_t> tmd = synthetic_tmd();
  SyntheticFiles files;
  const std::vector<uint8_t> dol = synthetic_dol(&g.ranges, &g.entry, &files, options);
  const std::string script = synthetic_boot_script();
  if (auto e = write("tmd.bin", tmd.data(), tmd.size())) return e;
  if (auto e = write("main.dol", dol.data(), dol.size())) return e;
  if (auto e = write(synthetic_boot_file_name(), script.data(), script.size())) return e;
  for (const auto& [rel, bytes] : files) {
    fs::create_directories(fs::path(folder) / fs::path(rel).parent_path(), ec);
    if (auto e = write(rel, bytes.data(), bytes.size())) return e;
  }
  if (out) *out = g;
  return std::nullopt;
}
