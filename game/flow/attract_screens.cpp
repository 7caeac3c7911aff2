// Attract screen routines reached through the screen table: enter routines that load a
// full-screen image, a stage preview or a statistics page and arm the screen's countdown, the
// statistics page's update, and the exit routines that give the textures back.
#include "game/flow/attract_screens.h"
#include "game/flow/attract.h"
#include "runtime/guest.h"

namespace {

constexpr uint32_t kTextureLoad = 0x80037780u;
constexpr uint32_t kTextureLoadAlt = 0x8003868Cu;
constexpr uint32_t kTextureRelease = 0x80038594u;
constexpr uint32_t kTexturePanelDraw = 0x80036ADCu;
constexpr uint32_t kFileNameResolve = 0x8007F710u;
constexpr uint32_t kBuildResourcePath = 0x8007F4C0u;
constexpr uint32_t kObjectCallHook = 0x8007F6E0u;
constexpr uint32_t kGameStatsSummarise = 0x80012AB0u;

// Texture and file names of the game image.
constexpr uint32_t kImageName = 0x80186C6Au, kImageNameAlt = 0x80186C58u;
constexpr uint32_t kImageBName = 0x80186C7Cu, kImageBNameLater = 0x80186C93u;
constexpr uint32_t kImageCName = 0x80186CC2u, kImageCNameAlt = 0x80186CA7u;
constexpr uint32_t kPreviewNameTexture = 0x80186CDEu;
constexpr uint32_t kPreviewImage = 0x80186CE8u;
constexpr uint32_t kPreviewMovieTexture = 0x80186CFCu;

// Image constants (single floats).
constexpr uint32_t kImageTime = 0x80389930u;
constexpr uint32_t kImageBTime = 0x80389918u;  // also the statistics countdown rate
constexpr uint32_t kImageCTime = 0x80389934u;
constexpr uint32_t kPreviewTime = 0x80389920u;  // also the statistics end and top fade value
constexpr uint32_t kStatsTime = 0x80389910u;
constexpr uint32_t kStatsMaxDt = 0x80389914u;
constexpr uint32_t kStatsRampTop = 0x8038991Cu;
constexpr uint32_t kStatsRampBottom = 0x8038992Cu;
constexpr uint32_t kStatsFadeLow = 0x80389928u;
constexpr uint32_t kStatsRampScale = 0x80389924u;

constexpr uint32_t kSlotImage = 0, kSlotPreviewImage = 1, kSlotPreviewName = 7;
constexpr int32_t kStatsSections = 4;
constexpr uint32_t kStatsPages = 11;

uint32_t slot(uint32_t i) { return kAttractTextures + 4 * i; }

void release(Ctx* c, uint32_t handle) { call(c, kTextureRelease, handle); }
uint32_t load(Ctx* c, uint32_t name) { return call<uint32_t>(c, kTextureLoad, name, 0u, 0u, 1u); }

// Releases a slot's texture when it has one; the slot keeps the stale handle.
void release_slot(Ctx* c, uint32_t i) {
  if (R32(slot(i)) != 0) release(c, R32(slot(i)));
}

bool alt_text() { return R8(game_settings::address + game_settings::alt_text) != 0; }
int32_t progress() { return RS32(game_settings::address + game_settings::progress); }

// Next statistics section of half `second`: re-arms the countdown, and after every fourth section
// turns the page; after the last page the statistics are summarised again and the pages start
// over.
void stats_next_section(Ctx* c, uint32_t second) {
  int32_t counter = RS32(kAttractStatsCounter) + 1;
  W32(kAttractStatsCounter, uint32_t(counter));
  W32(kAttractScreenTimer, R32(kStatsTime));
  W8(kAttractStatsSecond, second);
  if (counter < kStatsSections) return;
  W32(kAttractStatsCounter, 0);
  uint32_t page = (R8(kAttractStatsPage) + 1u) & 0xFFu;
  W8(kAttractStatsPage, page);
  if (page >= kStatsPages) {
    call(c, kGameStatsSummarise);
    W8(kAttractStatsPage, 0);
  }
}

}  // namespace

// Releases every attract texture slot that holds a handle.
GUEST_FN(80011C5C, 100, flow::attract_textures_release) {
  for (uint32_t i = 0; i < kAttractTextureSlots; ++i) {
    if (R32(slot(i)) == 0) continue;
    release(c, R32(slot(i)));
    W32(slot(i), 0);
  }
}

// Statistics screen: next section, first half.
GUEST_FN(80011CC0, 112, flow::attract_stats_enter) { stats_next_section(c, 0); }

// f1 = frame time: counts the statistics screen down and draws the panel with its fade. Each
// screen runs two countdowns; r3 = 1 when the second has ended.
GUEST_FN(80011D30, 320, flow::attract_stats_update) {
  float dt = float(c->f[1][0]);
  float max_dt = RF32(kStatsMaxDt);
  if (dt > max_dt) dt = max_dt;
  float step = RF32(kImageBTime) * dt;
  float timer = RF32(kAttractScreenTimer) - step;
  WF32(kAttractScreenTimer, timer);

  float top = RF32(kStatsRampTop);
  float fade;
  if (timer > top) {
    fade = RF32(kPreviewTime);
  } else if (timer > RF32(kStatsRampBottom)) {
    float part = RF32(kStatsFadeLow) * (top - timer);
    fade = part * RF32(kStatsRampScale);
  } else {
    fade = RF32(kStatsFadeLow);
  }
  call(c, kTexturePanelDraw, uint32_t(R8(kAttractStatsPage)), R32(kAttractStatsCounter), 255u, 0u,
       0u, fade);

  if (!(timer < RF32(kPreviewTime))) {
    W8(game_record::address + game_record::stats_running, 1);
    c->r[3] = 0;
    return;
  }
  if (R8(kAttractStatsSecond) == 0) {
    stats_next_section(c, 1);
    c->r[3] = 0;
    return;
  }
  c->r[3] = 1;
}

// Full-screen image: the alternative name when the settings ask for it.
GUEST_FN(80011E70, 152, flow::attract_image_enter) {
  W32(kAttractScreenTimer, R32(kImageTime));
  release_slot(c, kSlotImage);
  W32(slot(kSlotImage), load(c, alt_text() ? kImageNameAlt : kImageName));
}

// Re-arms the screen countdown (screen 0 held while starts are locked).
GUEST_FN(80011F08, 12, flow::attract_timer_reset) {
  W32(kAttractScreenTimer, R32(kAttractTimerResetValue));
}

// Second full-screen image: the later one once the progress word is above 0.
GUEST_FN(80011F14, 152, flow::attract_image_b_enter) {
  release_slot(c, kSlotImage);
  W32(slot(kSlotImage), load(c, progress() > 0 ? kImageBNameLater : kImageBName));
  W32(kAttractScreenTimer, R32(kImageBTime));
}

// Third full-screen image. The game does not release slot 0 first.
GUEST_FN(80012188, 136, flow::attract_image_c_enter) {
  W32(kAttractScreenTimer, R32(kImageCTime));
  W32(slot(kSlotImage), load(c, alt_text() ? kImageCNameAlt : kImageCName));
}

// Stage preview: the preview's name texture, its second image and the movie opened into the
// preview object. Before any progress only previews 1, 2, 4 and 6 are shown.
GUEST_FN(800122C4, 544, flow::attract_preview_enter) {
  if (progress() <= 0) {
    for (uint32_t i = R8(kAttractPreviewIndex); i == 0 || i == 3 || i == 5 || i == 7;
         i = R8(kAttractPreviewIndex)) {
      W8(kAttractPreviewIndex, (i + 1) & 7);
      irq_check(c);
    }
  }
  uint32_t e = R8(kAttractPreviewIndex);
  W32(kAttractScreenTimer, R32(kPreviewTime));
  uint32_t entry = attract_preview_entry::address + attract_preview_entry::size * e;
  int32_t r = int32_t(call<uint32_t>(c, kFileNameResolve, entry + attract_preview_entry::name));
  W32(kAttractPreviewName, uint32_t(r));
  if (r == -1) return;

  release_slot(c, kSlotPreviewName);
  W32(slot(kSlotPreviewName), call<uint32_t>(c, kTextureLoadAlt, kPreviewNameTexture,
                                             kNameRecords + kNameRecordSize * uint32_t(r)));
  release_slot(c, kSlotPreviewImage);
  W32(slot(kSlotPreviewImage), load(c, kPreviewImage));

  constexpr uint32_t movie = attract_preview_movie::address;
  uint32_t ok =
      call<uint32_t>(c, kBuildResourcePath, entry + attract_preview_entry::file, movie, 2u);
  if (ok == 1) {
    uint32_t tex = call<uint32_t>(c, kTextureLoadAlt, kPreviewMovieTexture, movie);
    W32(kAttractPreviewTexture, tex);
    if (tex == 0) {
      call(c, kObjectCallHook, movie);
      W32(movie + attract_preview_movie::open, 0);
    }
  } else {
    W32(movie + attract_preview_movie::open, 0);
    W32(kAttractPreviewTexture, 0);
  }
}

// Leaves the preview: textures back, the movie closed, the next preview chosen.
GUEST_FN(8001294C, 212, flow::attract_preview_exit) {
  for (uint32_t i : {kSlotPreviewName, kSlotPreviewImage}) {
    if (R32(slot(i)) != 0) release(c, R32(slot(i)));
    W32(slot(i), 0);
  }
  uint32_t next = R8(kAttractPreviewIndex) + 1u;
  W8(kAttractPreviewIndex, next == attract_preview_entry::count ? 0 : next);
  constexpr uint32_t movie = attract_preview_movie::address;
  if (R32(movie + attract_preview_movie::open) != 0) {
    call(c, kObjectCallHook, movie);
    W32(movie + attract_preview_movie::open, 0);
  }
  if (R32(kAttractPreviewTexture) != 0) {
    release(c, R32(kAttractPreviewTexture));
    W32(kAttractPreviewTexture, 0);
  }
}
