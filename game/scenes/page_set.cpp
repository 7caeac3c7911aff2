// The page set's pages: backdrop, roll, ticker and panel, the picture show, the two movie pages,
// the allocator callbacks and the texture palette file loader. Every page draws by queuing 2D
// quads with the game's angle constant, a grey level for all four colour bytes and blend 0.
#include "game/scenes/page_set.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/play/loadable_slots.h"
#include "game/scenes/page_set_loader.h"
#include "game/sound/sound_facade.h"
#include "game/system/clock.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"
#include "sdk/gx/gx.h"
#include "sdk/mem/mem_allocator.h"

namespace {
namespace ps = scenes::page_state;
namespace psb = scenes::page_set_block;
namespace mr = sys::media_record;

// Guest stack space for one texture name; prefix, suffix or argument, and the terminating zero
// must fit in these 68 bytes together.
constexpr uint32_t kNameBuf = 68;  // the load routines' local name buffer
constexpr uint32_t kOpaque = 255, kDim = 102;
constexpr int32_t kViewFooter = 48;  // the pages leave the bottom 48 pixels of the view free
constexpr uint32_t kTickerFont = 4;

int32_t view_w() { return RS32(flow::kViewWidthPx); }
int32_t view_h() { return RS32(flow::kViewHeightPx); }
float view_wf() { return RF32(flow::kViewWidth); }
float view_hf() { return RF32(flow::kViewHeight); }
// The block pointer is read again on each use, so the helpers below follow a block that has been
// replaced and nothing here holds an old address.
uint32_t block() { return R32(scenes::kPageSetBlock); }
uint32_t prefix() { return block() + psb::kNamePrefix; }
uint32_t movie(uint32_t k) { return block() + psb::kResources + mr::kSize * k; }
int32_t selector(uint32_t field) { return RS32(flow::kGameRecord + field); }

// The texture manager's size queries (0x80037D50 answers the width, 0x80037DEC the height).
int32_t tex_width(Ctx* c, uint32_t h) { return int32_t(draw2d::texture_height(c, int32_t(h))); }
// The calls are crossed on purpose of the result: each helper is named for the value it returns,
// not for the function it calls. Straightening the names would swap the sides of every
// whole-texture quad.
int32_t tex_height(Ctx* c, uint32_t h) { return int32_t(draw2d::texture_width(c, int32_t(h))); }

// A quad at grey level `grey` (every caller's level is a byte), blend byte 0.
void quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t sx, int32_t sy,
          int32_t sw, int32_t sh, uint32_t grey) {
  draw2d::quad2d_add_grey(c, x, y, w, h, tex, sx, sy, sw, sh, K(scenes::kImgPageC0), grey);
}
// A quad showing the whole texture.
void quad_whole(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, uint32_t grey) {
  quad(c, x, y, w, h, tex, 0, 0, tex_width(c, tex), tex_height(c, tex), grey);
}

// A texture named prefix + suffix (texture_load with the options 0, `option`, 0).
uint32_t load_suffixed(Ctx* c, uint32_t suffix, int32_t option) {
  // The name is built in a temporary guest buffer, because the string routines and texture_load
  // take guest addresses. The prefix is copied first, since the append needs a terminated string
  // to extend.
  GuestFrame fr(c, kNameBuf);
  crt::strcpy(c, fr.at(), prefix());
  crt::string_append(c, fr.at(), suffix);
  return uint32_t(draw2d::texture_load(c, fr.at(), 0, option, 0));
}
// A texture named by a format with the prefix and up to one further argument.
uint32_t load_formatted(Ctx* c, uint32_t format, bool has_arg = false, uint32_t arg = 0) {
  // The extra argument is one raw word whose meaning comes from the format: the picture frame
  // passes a string address, the numbered pictures pass an integer.
  GuestFrame fr(c, kNameBuf);
  if (has_arg)
    crt::format_into_buffer(c, fr.at(), format, prefix(), arg);
  else
    crt::format_into_buffer(c, fr.at(), format, prefix());
  return uint32_t(draw2d::texture_load(c, fr.at(), 0, 0, 0));
}

// The command rule of pages 0, 1 and 3: a command is stored; nothing happens before the first.
bool shown(uint32_t s, uint32_t command) {
  // Only the low 16 bits count as a command. Command 0 leaves the stored word alone, so once a
  // nonzero command has arrived the page stays shown without further commands.
  if (uint16_t(command) != 0) W16(s + ps::kCommand, uint16_t(command));
  return R16(s + ps::kCommand) != 0;
}
// Advances the timer by k x step (k applied first).
float advance(uint32_t s, float k, float step) {
  const float t = RF32(s + ps::kTimer) + k * step;
  WF32(s + ps::kTimer, t);
  return t;
}
}  // namespace

GUEST_FN(800407F0, 112, scenes::page_roll_load) {
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  W32(s + ps::kTexture0, load_suffixed(c, scenes::kImgSuffixRoll, 2));
  WF32(s + ps::kTimer, K(scenes::kImgPageC0));
}

GUEST_FN(80040860, 332, scenes::page_roll_frame) {
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  if (!shown(s, c->r[4])) return;
  float t = advance(s, K(scenes::kImgPageRollSpeed), float(c->f[1][0]));
  const uint32_t tex = R32(s + ps::kTexture0);
  // The timer has already advanced by this point, so it keeps running without a texture; only the
  // wrap is skipped, because there is no height to wrap at.
  if (tex == 0) return;
  // The offset wraps before drawing and keeps its remainder, so the scroll doesn't jerk: with a
  // height of 256, an offset of 257.5 becomes 1.5. One height at most is taken off per frame.
  const float h = float(uint32_t(tex_height(c, tex)));
  if (t > h) {
    t = t - h;
    WF32(s + ps::kTimer, t);
  }
  const float wf = view_wf();
  // The source window is the full view height while the target is 48 pixels shorter, so the roll
  // is squeezed vertically: in a 480-line view, 480 texture rows land on 432 lines.
  quad(c, fctiwz(c, K(scenes::kImgPageRollLeft) * wf), 0,
       fctiwz(c, K(scenes::kImgPageRollWidth) * wf), view_h() - kViewFooter, tex, 0, fctiwz(c, t),
       tex_width(c, tex), view_h(), kOpaque);
}

GUEST_FN(800409AC, 104, scenes::page_release_textures) {
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  // Any nonzero word among the six is handed over as a texture handle. The words are not cleared
  // afterwards, so the page has to be loaded again before a frame routine draws from this state.
  for (uint32_t i = 0; i < ps::kTextureWords; ++i)
    if (uint32_t h = R32(s + ps::kTexture0 + 4 * i)) draw2d::texture_release(c, int32_t(h));
}

GUEST_FN(80040A14, 176, scenes::page_backdrop_load) {
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  W32(s + ps::kTexture0, load_suffixed(c, scenes::kImgSuffixBackdrop, 2));
  W32(s + ps::kTexture1, load_suffixed(c, scenes::kImgSuffixOverlay, 2));
  WF32(s + ps::kTimer, K(scenes::kImgPageC0));
}

GUEST_FN(80040AC4, 412, scenes::page_backdrop_frame) {
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  if (!shown(s, c->r[4])) return;
  const float t = advance(s, K(scenes::kImgPageOverlaySpeed), float(c->f[1][0]));
  // The backdrop is queued before the overlay. Each of the two is optional, and a missing backdrop
  // doesn't hold back the overlay.
  if (uint32_t back = R32(s + ps::kTexture0))
    quad_whole(c, 0, 0, view_w(), view_h() - kViewFooter, back, kOpaque);
  if (uint32_t over = R32(s + ps::kTexture1)) {
    const int32_t w = tex_width(c, over);
    // The overlay scrolls sideways: the timer is its source x, and grey 102 gives it 102/255, or
    // 40 percent, of full level.
    quad(c, 0, 0, view_w(), view_h() - kViewFooter, over, fctiwz(c, t), 0, w, tex_height(c, over),
         kDim);
    const float wf = float(uint32_t(w));
    // Here the wrap follows the drawing, unlike in the roll, so one frame may be drawn with an
    // offset just past the width before the remainder is stored.
    if (t > wf) WF32(s + ps::kTimer, t - wf);
  }
}

// ---- The picture show ----
namespace {
constexpr uint32_t kFrameGrey = 176;
constexpr int32_t kFrameX = 380, kFrameY = -4, kFrameSize = 256;
// The box lies inside the frame: the frame covers x 380 to 636 and y -4 to 252, the box x 401 to
// 614 and y 16 to 216. The zoom takes its starting box from separate image constants, so moving
// the box means changing both.
constexpr int32_t kBoxX = 401, kBoxY = 16, kBoxW = 213, kBoxH = 200;

void frame_quad(Ctx* c, uint32_t s) {
  if (uint32_t f = R32(s + ps::kTexture0))
    quad_whole(c, kFrameX, kFrameY, kFrameSize, kFrameSize, f, kFrameGrey);
}
void box_quad(Ctx* c, uint32_t tex, uint32_t grey) {
  // Callers may pass a negative or complemented level; only its low byte is used. The fades depend
  // on this mask.
  if (tex != 0) quad_whole(c, kBoxX, kBoxY, kBoxW, kBoxH, tex, grey & 0xFF);
}

// Step 1: the frame slides in and settles, then picture 1 fades in inside it.
void pictures_intro(Ctx* c, uint32_t s, float t) {
  using namespace scenes;
  const uint32_t f = R32(s + ps::kTexture0);
  // Without a frame texture the whole step draws nothing, picture 1 included.
  if (f == 0) return;
  const float frame_h = K(kImgPageFrameHeight);
  if (t < K(kImgPageSlideTime)) {
    // At t = 0 the product m is 0 and the top sits at minus the frame height, so the frame starts
    // entirely above the view. From there y moves linearly with t.
    const float m = (K(kImgPageSlideRate) * t) * (K(kImgPageSlideFrom) - frame_h);
    const float y = K(kImgPageHalf) * m + -frame_h;
    quad_whole(c, kFrameX, fctiwz(c, y), kFrameSize, fctiwz(c, frame_h), f, kFrameGrey);
  } else if (t < K(kImgPageHalf)) {
    // g starts at 0 when the slide ends. The height changes by g and the top by half of it in the
    // other direction, so the frame's centre stays put: g = 8 makes it 8 taller and raises the top
    // by 4.
    const float g = (K(kImgPageSettleRate) * (K(kImgPageSlideRate) * (t - K(kImgPageSlideTime)))) *
                    K(kImgPageSettleScale);
    const float y = K(kImgPageSettleTop) - g * K(kImgPageHalf);
    const float h = g + frame_h;
    quad_whole(c, kFrameX, fctiwz(c, y), kFrameSize, fctiwz(c, h), f, kFrameGrey);
  } else {
    frame_quad(c, s);
    const uint32_t p1 = R32(s + ps::kTexture1);
    if (p1 == 0) return;
    if (t < K(kImgPageOne))
      box_quad(c, p1, uint32_t(fctiwz(c, (t - K(kImgPageOne)) * K(kImgPageFadeRate))));
    else
      box_quad(c, p1, kOpaque);
  }
}

// A cross-fade from the picture in word `from` to the one in word `to`.
void pictures_fade(Ctx* c, uint32_t s, float t, uint32_t from, uint32_t to) {
  frame_quad(c, s);
  if (t < K(scenes::kImgPageHalf)) {
    const uint32_t a = uint32_t(fctiwz(c, t * K(scenes::kImgPageFadeRate)));
    // The complement keeps the two levels adding up to 255: when the incoming picture is at 64,
    // the outgoing one is at 191. A picture whose handle is 0 is skipped by box_quad.
    box_quad(c, R32(s + from), ~a);
    box_quad(c, R32(s + to), a);
  } else {
    // From one half on, only the new picture is queued, at full level. That is also the state the
    // next fade or the zoom starts from.
    box_quad(c, R32(s + to), kOpaque);
  }
}

// The last step: the last picture grows from the box to the whole view.
void pictures_zoom(Ctx* c, uint32_t s, float t, bool flush) {
  using namespace scenes;
  // The overlay draw, and the flush when asked for, come before this step queues its own frame and
  // picture. Only the five-step show asks for the flush.
  draw2d::overlay2d_draw(c);
  if (flush) draw2d::draw2d_flush(c, 0);
  frame_quad(c, s);
  const uint32_t last = R32(s + ps::kTexture4);
  // The frame is queued first and so is shown even when the last picture is missing.
  if (last == 0) return;
  if (t < K(kImgPageHalf)) {
    const float one = K(kImgPageOne), box_l = K(kImgPageBoxLeft), zoom = K(kImgPageZoomRate);
    const float box_t = K(kImgPageBoxTop), box_w = K(kImgPageBoxWidth),
                box_h = K(kImgPageBoxHeight);
    // p is the share of the zoom done. Left and top shrink to 0 while right and bottom move out to
    // the view's edges. For a box from 401 to 614 in a 640-wide view, p = 0.5 gives left 200.5 and
    // right 627. A changed rate must still bring p to 1 when t reaches one half, or the picture
    // jumps at the switch to the full view.
    const float p = t * zoom;
    const float left = box_l * (one - p);
    const float top = box_t * (one - p);
    const float right = box_w + (box_l + (zoom * ((view_wf() - box_l) - box_w)) * t);
    const float bottom = box_h + (box_t + (zoom * ((view_hf() - box_t) - box_h)) * t);
    quad_whole(c, fctiwz(c, left), fctiwz(c, top), fctiwz(c, right - left), fctiwz(c, bottom - top),
               last, kOpaque);
  } else {
    // The final picture covers the whole view, including the 48 lines that the backdrop and roll
    // leave free.
    quad_whole(c, 0, 0, view_w(), view_h(), last, kOpaque);
  }
}

// What both per-frame routines do first: the timer and step, and the cue of the last step.
// Returns the step to show and the timer.
uint16_t pictures_header(Ctx* c, uint32_t s, uint32_t command, float step, uint16_t last,
                         float* t) {
  if (uint16_t(command) == 0) {
    *t = RF32(s + ps::kTimer) + step;
  } else {
    *t = K(scenes::kImgPageC0);
    // A new command restarts the step at the timer's start value without adding this frame's step,
    // so its opening position is drawn once. Sending the current command again also restarts the
    // step.
    W16(s + ps::kCommand, uint16_t(command));
  }
  WF32(s + ps::kTimer, *t);
  // The test uses the incoming command, not the stored one, so the cue plays on the frame the last
  // step is requested and not on each frame that shows it.
  if (uint16_t(command) == last)
    sound::sound_play_cue(c, scenes::kImgPageBank, scenes::kImgPictureCue);
  return R16(s + ps::kCommand);
}
}  // namespace

GUEST_FN(80040C60, 512, scenes::page_pictures_load) {
  using namespace scenes;
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  const int8_t column = RS8(block() + psb::kMode), row = RS8(block() + psb::kVariant);
  W32(s + ps::kTexture0, load_formatted(c, kImgFmtPictureFrame, true, kImgPictureFrameArg));
  // Column 0 fills picture words 1 to 4 for the five-step show. Other columns fill only words 1
  // and 4 and leave 2 and 3 unwritten, so they have to be run by the three-step routine.
  if (column == 0) {
    W32(s + ps::kTexture1, load_formatted(c, kImgFmtPictureExtra1));
    W32(s + ps::kTexture2, load_formatted(c, kImgFmtPictureExtra2));
    W32(s + ps::kTexture3, load_formatted(c, kImgFmtPictureExtra3));
    W32(s + ps::kTexture4, load_formatted(c, kImgFmtPictureLastExtra));
  } else {
    // The first picture is numbered from 1 and the last from 0: row 2 loads number 3 for the first
    // and number 2 for the last.
    W32(s + ps::kTexture1, load_formatted(c, kImgFmtPicture1, true, uint32_t(row + 1)));
    W32(s + ps::kTexture4, load_formatted(c, kImgFmtPictureLast, true, uint32_t(int32_t(row))));
  }
  WF32(s + ps::kTimer, K(kImgPageC0));
  W16(s + ps::kCommand, 0);
}

GUEST_FN(80040E60, 2868, scenes::page_pictures_frame_extra) {
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  float t = 0;
  // Each fade starts with the picture the previous step ended on, so commands are meant to arrive
  // as 1 to 5 in order; a stored step outside that range draws nothing.
  switch (pictures_header(c, s, c->r[4], float(c->f[1][0]), 5, &t)) {
    case 1:
      pictures_intro(c, s, t);
      break;
    case 2:
      pictures_fade(c, s, t, ps::kTexture1, ps::kTexture2);
      break;
    case 3:
      pictures_fade(c, s, t, ps::kTexture2, ps::kTexture3);
      break;
    case 4:
      pictures_fade(c, s, t, ps::kTexture3, ps::kTexture4);
      break;
    case 5:
      pictures_zoom(c, s, t, true);
      break;
    default:
      break;
  }
}

GUEST_FN(80041994, 1920, scenes::page_pictures_frame) {
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  float t = 0;
  // The single fade goes straight from word 1 to word 4, the two pictures the load fills for this
  // show. The zoom is step 3 here, so 3 is also the command that plays the cue.
  switch (pictures_header(c, s, c->r[4], float(c->f[1][0]), 3, &t)) {
    case 1:
      pictures_intro(c, s, t);
      break;
    case 2:
      pictures_fade(c, s, t, ps::kTexture1, ps::kTexture4);
      break;
    case 3:
      pictures_zoom(c, s, t, false);
      break;
    default:
      break;
  }
}

// ---- Panel and ticker ----
namespace {
// At rest the panel covers x 384 to 640. The slide ends at a separate float constant, which has to
// agree with kPanelRestX or the panel jumps when it stops.
constexpr int32_t kPanelY = 245, kPanelW = 256, kPanelH = 160, kPanelRestX = 384;
constexpr int32_t kLogoXY = 10, kLogoW = 100, kLogoH = 50, kStripY = 368;
}  // namespace

GUEST_FN(80042114, 244, scenes::page_panel_load) {
  using namespace scenes;
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  W32(s + ps::kTexture0, load_suffixed(c, kImgSuffixPanel, 0));
  // The selector decides only which format is used; the number in the caption's name comes from
  // the block's variant byte.
  if (selector(flow::game_record::kSelectorB) == 0)
    W32(s + ps::kTexture1, load_formatted(c, kImgFmtCaption));
  else
    W32(s + ps::kTexture1, load_formatted(c, kImgFmtCaptionRow, true,
                                          uint32_t(int32_t(RS8(block() + psb::kVariant)))));
  WF32(s + ps::kTimer, K(kImgPageC0));
  W16(s + ps::kCommand, 0);
}

GUEST_FN(80042208, 612, scenes::page_panel_frame) {
  using namespace scenes;
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  const uint16_t command = uint16_t(c->r[4]);
  // The same timer rule as in the picture show: a command restarts the timer and is stored, and
  // frames without one add the step.
  if (command == 0) {
    WF32(s + ps::kTimer, RF32(s + ps::kTimer) + float(c->f[1][0]));
  } else {
    WF32(s + ps::kTimer, K(kImgPageC0));
    W16(s + ps::kCommand, command);
  }
  const uint32_t panel = R32(s + ps::kTexture0);
  // Only stored command 1 shows the panel. Any other nonzero command hides it while the timer
  // keeps counting.
  if (R16(s + ps::kCommand) != 1 || panel == 0) return;
  const float t = RF32(s + ps::kTimer);
  if (t < K(kImgPageOne)) {
    // The panel starts past the right edge and moves linearly over one time unit: from 660 to a
    // rest of 384, t = 0.5 puts it at 522.
    const float start = K(kImgPageSettleScale) + view_wf();
    const float x = start - (start - K(kImgPagePanelRest)) * t;
    quad_whole(c, fctiwz(c, x), kPanelY, kPanelW, kPanelH, panel, kOpaque);
    return;
  }
  quad_whole(c, kPanelRestX, kPanelY, kPanelW, kPanelH, panel, kOpaque);
  if (uint32_t caption = R32(s + ps::kTexture1)) {
    uint32_t grey = kOpaque;
    // The caption appears only after the slide. Its level counts up from 0 at t = 1, and the end
    // time must come before the product passes 255, because the mask would wrap a larger level
    // back to dark.
    if (t < K(kImgPageCaptionFadeEnd))
      grey = uint32_t(fctiwz(c, (t - K(kImgPageOne)) * K(kImgPageFadeRate))) & 0xFF;
    quad_whole(c, kPanelRestX, kPanelY, kPanelW, kPanelH, caption, grey);
  }
}

GUEST_FN(8004246C, 320, scenes::page_ticker_load) {
  using namespace scenes;
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  W32(s + ps::kTexture0, load_suffixed(c, kImgSuffixLogo, 0));
  W32(s + ps::kTexture1, load_suffixed(c, kImgSuffixStrip, 0));
  WF32(s + ps::kTimer, K(kImgPageC0));
  W16(s + ps::kCommand, 0);
  // About one load in ten takes an occasional text: 3277 of the 32768 possible values divide by
  // 10. Only that path calls rand a second time, so the number of random values used varies
  // between loads.
  const uint32_t r = uint32_t(crt::rand(c)) & 0x7FFF;
  uint32_t text;
  if (r % 10 == 0) {
    text = kImgTickerTexts + ((uint32_t(crt::rand(c)) & 1) == 1 ? 2 : 1) * kTickerTextSize;
  } else {
    // Each text takes 64 bytes, with selector B stepping by one text and selector A by three: A =
    // 1 and B = 2 give text 5, at offset 320.
    text = kImgTickerTexts +
           uint32_t(int32_t(kTickerTextSize) * selector(flow::game_record::kSelectorB) +
                    3 * int32_t(kTickerTextSize) * selector(flow::game_record::kSelectorA));
  }
  // This word holds the address of a text, not a texture handle, although it is one of the six
  // texture words.
  W32(s + ps::kTexture5, text);
}

GUEST_FN(800425AC, 564, scenes::page_ticker_frame) {
  using namespace scenes;
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  if (!shown(s, c->r[4])) return;
  const float t = RF32(s + ps::kTimer) + float(c->f[1][0]);
  WF32(s + ps::kTimer, t);
  if (uint32_t logo = R32(s + ps::kTexture0))
    quad_whole(c, kLogoXY, kLogoXY, kLogoW, kLogoH, logo, kOpaque);
  // The strip's width and left edge follow the view, but its height is the texture's own, so it is
  // stretched only sideways.
  if (uint32_t strip = R32(s + ps::kTexture1))
    quad_whole(c, fctiwz(c, K(kImgPageStripLeft) * view_wf()), kStripY,
               fctiwz(c, K(kImgPageStripWidth) * view_wf()), tex_height(c, strip), strip, kOpaque);
  // The text's brightness: a triangle wave over the fraction of t x k.
  const float p = t * K(kImgPageZoomRate);
  // fctiwz cuts toward zero, which leaves the fraction for a timer that isn't negative: p = 3.25
  // gives f = 0.25. Fractions 0.25 and 0.75 give the same brightness, and the peak, at 0.5, is the
  // base plus half the range.
  const float f = p - float(fctiwz(c, p));
  float v;
  if (f < K(kImgPageHalf))
    v = K(kImgPagePulseRange) * f + K(kImgPagePulseBase);
  else
    v = K(kImgPagePulseRange) * (K(kImgPageOne) - f) + K(kImgPagePulseBase);
  const uint32_t g = crt::__cvt_fp2unsigned(c, double(v));
  // The level is copied into all four bytes, so 0x80 becomes 0x80808080. This needs g to fit in a
  // byte; a larger value would spill into its neighbours.
  const uint32_t colour = g | g << 8 | (g | g << 8) << 16;
  // The text enters at the right edge and moves left by half a view width per time unit: in a
  // 640-wide view, x is 640 at t = 0, 320 at t = 1 and 0 at t = 2. It goes on into negative x and
  // doesn't return.
  const float x = (K(kImgPageOne) - t * K(kImgPageHalf)) * view_wf();
  const float y = view_hf() * K(kImgPageSettleRate);
  text::screen_printf(c, kTickerFont, colour, 0, R32(s + ps::kTexture5), x, y, K(kImgPageOne),
                      K(kImgPageC0));
}

// ---- The movie pages ----
namespace {
constexpr uint32_t kMoviesFirst = 0, kMoviesSecond = 1, kMoviesLast = 2, kFullMovie = 5;
constexpr int32_t kPortraitX = 25, kPortraitY = 57, kPortraitW = 281, kPortraitH = 375;
constexpr int32_t kFullW = 640, kFullH = 480;
constexpr uint32_t kCueNameBuf = 64;
// Both markers share the state word that otherwise holds the movie frame. kCuePlayed is written
// only when there is no texture, so it can't be confused with frame 255 of a playing movie.
constexpr uint16_t kStopped = 0xFFFF, kCuePlayed = 255;

void play_cue(Ctx* c, uint32_t cue) { sound::sound_play_cue(c, scenes::kImgPageBank, cue); }
// The exact comparison works because the load stores this very constant. Starting overwrites the
// timer with a stopwatch reading, and the page counts as started as long as that reading differs
// from the constant.
bool not_started(uint32_t s) { return RF32(s + ps::kTimer) == K(scenes::kImgPageC0); }

// The movie texture of `record` for the page, bound at frame 0 (nothing for a closed movie).
bool movie_page_load(Ctx* c, uint32_t s, uint32_t record, uint32_t name) {
  // Clearing comes before the open check, so a closed movie leaves texture word 0 at zero. The
  // frame and release routines use that zero to tell that there is nothing to draw or release.
  crt::memset(c, s, 0, ps::kSize);
  if (R32(record + mr::kOpen) == 0) return false;
  const uint32_t tex = uint32_t(draw2d::texture_load_alt(c, name, record));
  W32(s + ps::kTexture0, tex);
  // Frame 0 is bound here to match the command word of 0; movie_frame rebinds only on a change and
  // would not bind frame 0 itself.
  sys::texture_attach_movie_checked(c, tex, record, 0, 0);
  WF32(s + ps::kTimer, K(scenes::kImgPageC0));
  W16(s + ps::kCommand, 0);
  return true;
}

// Starts the stopwatch; the page's timer word holds its reading from then on.
void start_stopwatch(Ctx* c, uint32_t s) {
  sys::clock_now(c, s + ps::kStopwatch);
  WF32(s + ps::kTimer, float(sys::stopwatch_read(c, s + ps::kStopwatch)));
}

// The frame the stopwatch has reached at `rate_record`'s rate; the movie is rebound when it
// changed.
void movie_frame(Ctx* c, uint32_t s, uint32_t rate_record, uint32_t playing) {
  const double e = sys::stopwatch_elapsed(c, s + ps::kStopwatch);
  const uint16_t old = R16(s + ps::kCommand);
  // The frame comes from elapsed time, not from a count of calls: 2.5 seconds at 30 frames per
  // second give frame 75. A slow game loop therefore skips movie frames instead of slowing the
  // movie.
  const uint16_t now = uint16_t(fctiwz(c, e * double(RF32(rate_record + mr::kFrameRate))));
  W16(s + ps::kCommand, now);
  if (now != old) sys::texture_attach_movie_checked(c, R32(s + ps::kTexture0), playing, now, 0);
}
void movie_quad(Ctx* c, uint32_t s, uint32_t record, int32_t x, int32_t y, int32_t w, int32_t h) {
  quad(c, x, y, w, h, R32(s + ps::kTexture0), 0, 0, R16(record + mr::kWidth),
       R16(record + mr::kHeight), kOpaque);
}
}  // namespace

GUEST_FN(800427E0, 216, scenes::page_movies_load) {
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  // Word 5 keeps the address of the movie record now playing, not a texture handle. It stays 0
  // when the movie is closed.
  if (movie_page_load(c, s, movie(kMoviesFirst), scenes::kImgMoviesTextureName))
    W32(s + ps::kTexture5, movie(kMoviesFirst));
}

GUEST_FN(800428B8, 984, scenes::page_movies_frame) {
  using namespace scenes;
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  if (R32(s + ps::kTexture0) == 0) {
    // Without a movie the page only plays its cue. The marker written below makes this test fail
    // on later frames, so the cue is not repeated.
    if (R16(s + ps::kCommand) == 0 && not_started(s)) {
      play_cue(c, kImgMoviesCueNoMovie);
      W16(s + ps::kCommand, kCuePlayed);
    }
    return;
  }
  // Any command ends playback and drawing. Later frames return before anything rewrites the
  // marker, so the page stays stopped until it is loaded again.
  if (uint16_t(c->r[4]) != 0) W16(s + ps::kCommand, kStopped);
  if (R16(s + ps::kCommand) == kStopped) return;
  // The first frame without a command starts the page. Frame number 0 alone isn't enough to tell,
  // since it returns at each movie change; the timer test keeps the cues and the stopwatch from
  // starting again then.
  if (R16(s + ps::kCommand) == 0 && not_started(s)) {
    const int8_t column = RS8(block() + psb::kMode), row = RS8(block() + psb::kVariant);
    if (column == 0) {
      sound::sound_table_op_b(c);
      play_cue(c, kImgMoviesCueMusic);
      play_cue(c, kImgMoviesCueNoMovie);
    } else {
      // The cue name is a column part followed by a row part, and must fit in 64 bytes with its
      // terminator.
      GuestFrame fr(c, kCueNameBuf);
      crt::strcpy(c, fr.at(),
                  column == 1   ? kImgMoviesCueColumn1
                  : column == 2 ? kImgMoviesCueColumn2
                                : kImgMoviesCueColumnOther);
      crt::string_append(c, fr.at(),
                         row == 0   ? kImgMoviesCueRow0
                         : row == 1 ? kImgMoviesCueRow1
                                    : kImgMoviesCueRowOther);
      sound::sound_table_op_b(c);
      play_cue(c, kImgMoviesCueMusic);
      play_cue(c, fr.at());
    }
    start_stopwatch(c, s);
  }
  // The next movie once this one's length has passed, started as far into its timing as the
  // old one overran.
  const uint32_t playing = R32(s + ps::kTexture5);
  // The third movie has no successor, so no length check is made for it and its stopwatch simply
  // runs on.
  if (playing == movie(kMoviesFirst) || playing == movie(kMoviesSecond)) {
    const double e = sys::stopwatch_elapsed(c, s + ps::kStopwatch);
    const float d = RF32(playing + mr::kFrameTime) * float(R32(playing + mr::kFrameCount));
    if (e >= double(d)) {
      // The overrun is carried over so that the movies don't drift: a 10-second movie noticed at
      // 10.02 seconds starts the next one 0.02 seconds in. One change at most happens per frame.
      const double o = e - double(d);
      sys::clock_now(c, s + ps::kStopwatch);
      sys::stopwatch_subtract(c, s + ps::kStopwatch, s + ps::kStopwatch, o);
      WF32(s + ps::kTimer, float(sys::stopwatch_read(c, s + ps::kStopwatch)));
      const uint32_t next =
          playing == movie(kMoviesFirst) ? movie(kMoviesSecond) : movie(kMoviesLast);
      W32(s + ps::kTexture5, next);
      // The new movie counts from frame 0 and is bound at once. Without the bind, the old movie's
      // picture would stay up whenever movie_frame also arrives at 0 and sees no change.
      W16(s + ps::kCommand, 0);
      sys::texture_attach_movie_checked(c, R32(s + ps::kTexture0), next, 0, 0);
    }
  }
  // The frame rate here, and the source size in the quad below, come from the first movie's record
  // even while another one plays, so the three movies have to share both. The length above uses
  // the playing movie's own record.
  movie_frame(c, s, movie(kMoviesFirst), R32(s + ps::kTexture5));
  movie_quad(c, s, movie(kMoviesFirst), kPortraitX, kPortraitY, kPortraitW, kPortraitH);
}

GUEST_FN(80042C90, 60, scenes::page_movies_release) {
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  // The sound call is made even when no texture was loaded, because the cue of the case without a
  // movie may have been played.
  sound::sound_table_op_b(c);
  if (uint32_t tex = R32(s + ps::kTexture0)) draw2d::texture_release(c, int32_t(tex));
}

GUEST_FN(80042CCC, 140, scenes::page_fullmovie_load) {
  // The result isn't needed: the frame routine recognises a closed movie by its texture word of 0.
  movie_page_load(c, c->r[3] + play::slot_entry::kState, movie(kFullMovie),
                  scenes::kImgFullMovieTextureName);
}

GUEST_FN(80042D58, 340, scenes::page_fullmovie_frame) {
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  const uint16_t command = uint16_t(c->r[4]);
  if (R32(s + ps::kTexture0) == 0) return;
  if (command == 0 && not_started(s)) return;
  // Unlike the three-movie page, this one waits for command 1 before it starts. Once it is
  // running, commands no longer affect it.
  if (command == 1 && not_started(s)) {
    sound::sound_table_op_b(c);
    play_cue(c, scenes::kImgFullMovieCue);
    start_stopwatch(c, s);
  }
  movie_frame(c, s, movie(kFullMovie), movie(kFullMovie));
  // The target is a fixed 640 by 480, not taken from the view size.
  movie_quad(c, s, movie(kFullMovie), 0, 0, kFullW, kFullH);
}

GUEST_FN(80042EAC, 48, scenes::page_fullmovie_release) {
  const uint32_t s = c->r[3] + play::slot_entry::kState;
  if (uint32_t tex = R32(s + ps::kTexture0)) draw2d::texture_release(c, int32_t(tex));
}

// ---- Allocator callbacks ----
GUEST_FN(80042EDC, 44, scenes::allocator_a_alloc) {
  // r3 carries the size in and the block address out; the allocator record is fixed by the
  // callback, so callers don't pass one.
  c->r[3] = hle_mem_allocator_alloc(c, scenes::kAllocatorA, c->r[3]);
}
GUEST_FN(80042F08, 44, scenes::allocator_a_free) {
  hle_mem_allocator_free(c, scenes::kAllocatorA, c->r[3]);
}
GUEST_FN(80042F34, 44, scenes::allocator_b_alloc) {
  c->r[3] = hle_mem_allocator_alloc(c, scenes::kAllocatorB, c->r[3]);
}
GUEST_FN(80042F60, 44, scenes::allocator_b_free) {
  hle_mem_allocator_free(c, scenes::kAllocatorB, c->r[3]);
}

// ---- Texture palette files ----
// A blocking whole-file load into a category-11 buffer, bound in place over the file's size by
// the palette checks the texture manager relies on; a damaged file is refused (logged) and
// closed, leaving the record and the size word as they were. The texture cache is invalidated
// in every case.
GUEST_FN(80042F8C, 172, scenes::tpl_file_load) {
  // The arguments are copied before any call, and r3 is reused for the result at the end.
  const uint32_t record = c->r[3], name = c->r[4], size_out = c->r[5];
  int32_t result = 0;
  if (uint32_t h = sys::file_load_mode(c, name, scenes::kImgPaletteLoadText,
                                       int32_t(draw2d::texture_entry::kHeapCategory))) {
    const uint32_t data = sys::file_get_data(c, h), size = sys::file_get_size(c, h);
    // A returned text is the reason for refusal; an empty optional means the palette was bound and
    // the data may be published.
    if (std::optional<std::string> why = texture_palette_bind_checked(data, size)) {
      log_line("scenes", "tpl_file_load: palette file \"%s\" (%u bytes) refused: %s",
               crt_read_str(name, 128).c_str(), size, why->c_str());
      sys::file_close(c, h);
    } else {
      W32(record + scenes::palette_record::kPalette, data);
      if (size_out != 0) W32(size_out, size);
      // The file is not closed on this path, as the palette still points into the loaded data. The
      // value kept here is the buffer's owner, separate from the data address at +4.
      W32(record + scenes::palette_record::kBuffer, sys::file_scan(c, h));
      result = 1;
    }
  }
  hle_gx_invalidate_all_textures();
  c->r[3] = uint32_t(result);
}
