// A page set loaded from the game folder: the page-set loader run for a mode and variant with
// every picture the pages ask for served from one palette file of the folder, through the
// texture manager's load and the palette-file loader. The pages are then shown through all
// their steps, released, and the texture manager destroyed: the heaps must get everything back
// but the loader's own block, and nothing outside them may be written. The slot table, the
// timeline, the movie resources, the drawing and the sound are stood in (their modules are
// others'); the slot table's stand-in runs the routines as the table does.
#include <string>
#include <vector>

#include "formats/game/draw2d/palette_files.h"
#include "formats/game/draw2d/texture_image.h"
#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/play/loadable_slots.h"
#include "game/scenes/page_set.h"
#include "game/scenes/page_set_loader.h"
#include "game/sound/sound_facade.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "runtime/call.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/os/os.h"

namespace {
using namespace fuzz_game;
namespace se = play::slot_entry;

constexpr uint32_t kSlots = kScratch + 0x1000, kPageSlots = 16, kEntrySize = 64;
constexpr uint32_t kArgs = kScratch + 0x800, kMissing = kScratch + 0x900;
constexpr uint32_t kMaxInput = 1u << 20;

uint32_t entry(uint32_t slot) { return kSlots + kEntrySize * slot; }

// The slot table as the page set uses it: set runs the load routine, run calls every per-frame
// routine with the command posted for its slot, clear runs the release routines and zeroes.
uint16_t g_commands[kPageSlots];
void slot_set(Ctx* c) {
  const uint32_t e = entry(c->r[3] & 0xF), load = c->r[4];
  W32(e + se::kLoad, load);
  W32(e + se::kFrame, c->r[5]);
  W32(e + se::kRelease, c->r[6]);
  if (load != 0) call<void>(c, load, e);
  c->r[3] = 1;
}
void slots_clear(Ctx* c) {
  for (uint32_t i = 0; i < kPageSlots; ++i)
    if (uint32_t rel = R32(entry(i) + se::kRelease); rel != 0 && R32(entry(i) + se::kFrame) != 0)
      call<void>(c, rel, entry(i));
  mem_fill(kSlots, 0, kPageSlots * kEntrySize);
}
void slots_run(Ctx* c) {
  const float step = float(c->f[1][0]);
  for (uint32_t i = 0; i < kPageSlots; ++i) {
    if (uint32_t fr = R32(entry(i) + se::kFrame)) {
      c->f[1][0] = step;
      call<void>(c, fr, entry(i), uint32_t(g_commands[i]));
    }
  }
  c->r[3] = 0;
}

// The image strings the pages and the loader read: every picture name ends in the one file.
void put_image_data() {
  gx_reset();
  put_texture_manager_image();
  W32(flow::kKitAllocHooks + 4 * 5, flow::kit_alloc_shim_free_11);
  put_str(scenes::kImgPaletteLoadText, "");
  using namespace scenes;
  for (uint32_t a : {kImgPrefixMode0, kImgPrefixMode1, kImgPrefixMode2, kImgPrefixMode3})
    put_str(a, "pg");
  for (uint32_t a :
       {kImgFmtMode0Movie, kImgFmtMode1, kImgFmtMode2, kImgFmtMode3, kImgNameMode0Full})
    put_str(a, "m%d_%d.mov");
  for (uint32_t a : {kImgSuffixBackdrop, kImgSuffixOverlay, kImgSuffixRoll, kImgSuffixLogo,
                     kImgSuffixStrip, kImgSuffixPanel})
    put_str(a, ".tpl");
  for (uint32_t a : {kImgFmtCaption, kImgFmtPictureExtra1, kImgFmtPictureExtra2,
                     kImgFmtPictureExtra3, kImgFmtPictureLastExtra})
    put_str(a, "%s.tpl");
  for (uint32_t a : {kImgFmtCaptionRow, kImgFmtPicture1, kImgFmtPictureLast})
    put_str(a, "%s%.0d.tpl");
  put_str(kImgFmtPictureFrame, "%s%s.tpl");
  put_str(kImgPictureFrameArg, "");
  for (uint32_t i = 0; i < 9; ++i) put_str(kImgTickerTexts + kTickerTextSize * i, "text");
  for (uint32_t a :
       {kImgTimelineMode0, kImgTimelineVariant0, kImgTimelineVariant1, kImgTimelineVariant2})
    put_str(a, ".txt");
  // Page floats: small distinct values, the limit well above the frames run.
  for (uint32_t a = kImgPageC0; a <= kImgPagePulseRange; a += 4)
    WF32(a, 0.25f * float((a - kImgPageC0) / 4));
  WF32(kImgPageRollSpeed, 1000.0f);
  W32(flow::kViewWidthPx, 640);
  W32(flow::kViewHeightPx, 480);
  WF32(flow::kViewWidth, 640.0f);
  WF32(flow::kViewHeight, 480.0f);
  put_str(kMissing, "absent.tpl");
}
}  // namespace

// The input is the folder's palette file pg.tpl; its size picks the mode and variant.
DM_FUZZ_TARGET(page_set) {
  if (input.size() > kMaxInput) return;
  write_scratch_file("files/default.tpl", palette_files::make_palette(8, 8, 6));
  write_scratch_file("files/pg.tpl", input);
  Ctx c;
  reset(&c);
  put_image_data();
  StandIns stand_ins;
  stand_ins.put(play::loadable_slot_set, &slot_set);
  stand_ins.put(play::loadable_slot_clear, &slots_clear);
  stand_ins.put(play::loadable_slot_run, &slots_run);
  stand_ins.put(play::loadable_slots_load_timeline, &returns_zero);
  stand_ins.put(sys::build_resource_path, &returns_zero);  // the movies stay closed
  stand_ins.put(sys::wait_idle_frames, &does_nothing);
  stand_ins.put(os::OSSleepTicks, &does_nothing);
  stand_ins.put(draw2d::quad2d_add_colour, &returns_zero);
  stand_ins.put(draw2d::overlay2d_draw, &does_nothing);
  stand_ins.put(draw2d::draw2d_flush, &does_nothing);
  stand_ins.put(text::screen_printf, &returns_zero);
  stand_ins.put(sound::sound_play_cue, &returns_zero);
  stand_ins.put(sound::sound_table_op_b, &does_nothing);
  mem_fill(kSlots, 0, kPageSlots * kEntrySize);
  for (uint16_t& k : g_commands) k = 0;
  FUZZ_CHECK(sys::file_load(&c, kMissing, 0u) == 0, "a missing file was loaded");
  FUZZ_CHECK(scenes::screen_data_alloc(&c) == 1, "no page-set block");
  const HeapLevels levels;
  const Untouched untouched(&c);
  FUZZ_CHECK(draw2d::texture_manager_create(&c, 40u) == 1, "no texture manager");

  const uint32_t mode = uint32_t(input.size()) & 3, variant = (uint32_t(input.size()) >> 2) % 3;
  W32(kArgs, mode);
  W32(kArgs + 4, variant);
  scenes::page_set_load_job(&c, kArgs);
  FUZZ_CHECK(RS8(scenes::kPageSetState) == 1, "the page set did not finish loading");
  for (uint16_t step = 1; step <= 5; ++step) {
    for (uint16_t& k : g_commands) k = step;
    scenes::page_set_step(&c, 0.0f);
    for (uint16_t& k : g_commands) k = 0;
    for (int i = 0; i < 6; ++i) scenes::page_set_step(&c, 0.4f);
  }
  scenes::page_set_release(&c);
  draw2d::texture_manager_destroy(&c);

  check_heaps("the page set released");
  levels.check_same("the page set released");
  untouched.check("the page set");
}
DM_FUZZ_SEEDS(page_set) {
  using palette_files::make_palette;
  std::vector<uint8_t> bad = make_palette(8, 8, 4);
  palette_files::put_be32(bad, 8, 0xFFFFFFF0u);
  std::vector<uint8_t> two = palette_files::two_texture_palette();
  two.push_back(0);  // another size: another mode
  return {make_palette(8, 8, 6), make_palette(16, 16, 6, 1024), two, bad, {}};
}
