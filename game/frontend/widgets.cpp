// The front-end widgets: the base class's quad drawing, texture loading and destructor, and the
// text button, option selector, image, image button and value button classes. The screens reach
// the objects only through their virtual tables.
#include "game/frontend/widgets.h"

#include <initializer_list>

#include "game/draw2d/screen_setup.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/save_block.h"
#include "game/frontend/selection_step.h"
#include "game/math/text_roll.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "game/video/rumble.h"
#include "runtime/gather_port.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"

using namespace frontend;

namespace {
namespace fw = frontend_widget;
namespace tb = text_button_widget;
namespace msr = menu_screen_record;

void quad_vertex(float x, float y, float z, uint8_t alpha, float s, float t) {
  WF32(kGatherPort, x);
  WF32(kGatherPort, y);
  WF32(kGatherPort, z);
  for (int i = 0; i < 3; ++i) W8(kGatherPort, 255);
  W8(kGatherPort, alpha);
  WF32(kGatherPort, s);
  WF32(kGatherPort, t);
}

// The clock of a button and the end of its press; equality keeps it pressed.
void button_update(Ctx* c) {
  const uint32_t obj = c->r[3];
  const float clock = sgl_add(RF32(obj + tb::kPressClock), c->f[1][0]);
  WF32(obj + tb::kPressClock, clock);
  if (R8(obj + tb::kPressed) != 0 && clock - RF32(obj + tb::kPressedAt) > K(kImgPressPeriod))
    W8(obj + tb::kPressed, 0);
}

// One image over the item's box, its edges moved by the offset in single precision.
void box_quad(Ctx* c, uint32_t obj, uint32_t image, double offset, float opacity) {
  const int32_t x0 = fctiwz(c, sgl_add(double(RS32(obj + fw::kLeft)), offset));
  const int32_t x1 = fctiwz(c, sgl_add(double(RS32(obj + fw::kRight)), offset));
  widget_quad_draw(c, image, x0, RS32(obj + fw::kTop), x1, RS32(obj + fw::kBottom), opacity);
}

// The pressed, highlighted or normal image over the item's box moved by the offset in f1, at
// full opacity.
void button_draw(Ctx* c) {
  const uint32_t obj = c->r[3];
  uint32_t image = R32(obj + tb::kImageNormal);
  if (R8(obj + tb::kPressed) != 0)
    image = R32(obj + tb::kImagePressed);
  else if (R8(obj + tb::kHighlighted) != 0)
    image = R32(obj + tb::kImageHighlighted);
  box_quad(c, obj, image, c->f[1][0], K(kImgWidgetOne));
}

// The destructor of a class with one list of image handles: its own table first, then each
// non-zero handle in the list's order.
uint32_t images_destroy(Ctx* c, uint32_t vtable, std::initializer_list<uint32_t> images) {
  const uint32_t obj = c->r[3];
  const int16_t delete_flag = int16_t(c->r[4]);
  if (obj != 0) {
    W32(obj + fw::kVtable, vtable);
    for (uint32_t f : images)
      if (R32(obj + f) != 0) draw2d::texture_release(c, int32_t(R32(obj + f)));
    if (delete_flag > 0) sys::mem_free(c, obj, fw::kCategory);
  }
  return obj;
}

// The button's handles in the order normal, highlighted, spare, pressed.
uint32_t button_destroy(Ctx* c, uint32_t vtable) {
  return images_destroy(
      c, vtable, {tb::kImageNormal, tb::kImageHighlighted, tb::kImageSpare, tb::kImagePressed});
}

// An option selector's value as an index of its four values, or -1 when it holds none of them
// (a damaged save file reaches value_index unchecked).
int32_t option_value(uint32_t obj) {
  const int32_t v = RS32(obj + option_widget::kValueIndex);
  return v >= 0 && v < int32_t(option_widget::kValueCount) ? v : -1;
}

bool is_press_code(uint32_t input) {
  for (uint32_t code : kPressCodes)
    if (input == code) return true;
  return false;
}

uint32_t screen_record(uint32_t index) { return kMenuScreenTable + msr::kSize * index; }

void start_save_phase(Ctx* c) {
  if (R32(kSavingEnabled) == 0) return;
  frontend_text_setup(c);
  W8(kSavePhaseActive, 1);
}

// The reset to the defaults: the save data, the settings screen's three selectors from the
// block and the live setting, the entry states and unlock flags and the two screens that show
// them.
void reset_to_defaults(Ctx* c) {
  W8(kAllUnlockedFlag, 0);
  save_reset_defaults(c);
  W32(kScreenParamB, uint32_t(-1));
  W32(kScreenParamA, uint32_t(-1));
  uint32_t k = 0;
  while (k < kMenuScreenCount && RS32(screen_record(k) + msr::kScreenKind) != kSettingsScreenKind)
    ++k;
  // Without a settings screen (or with an empty slot) there is no selector to set.
  if (k < kMenuScreenCount) {
    const uint32_t slots = screen_record(k) + msr::kItemSlots;
    const uint32_t values[3][2] = {
        {kSettingASlot, R32(kSaveBlock + save_block::kSettingA)},
        {kSettingBSlot, R32(kSaveBlock + save_block::kSettingB)},
        {kSettingCSlot, R32(kSettingCLive)},
    };
    for (const auto& v : values) {
      const uint32_t widget = R32(slots + 4 * v[0]);
      if (widget != 0) W32(widget + option_widget::kValueIndex, v[1]);
    }
  }
  save_block_records_check(c);
  menu_items_layout(c, kSaveBlock + save_block::kEntryStatus);
  save_block_collect_records(c);
  menu_items_refresh(c, kSaveBlock + save_block::kUnlockFlags);
  start_save_phase(c);
  start_save_phase(c);
}
}  // namespace

GUEST_FN(8004B25C, 940, frontend::widget_quad_draw) {
  const uint32_t texture = c->r[3];
  const float x0 = float(int32_t(c->r[4])), y0 = float(int32_t(c->r[5]));
  const float x1 = float(int32_t(c->r[6])), y1 = float(int32_t(c->r[7]));
  const double opacity = c->f[1][0];
  GuestFrame frame(c, 32);
  const uint32_t saved = frame.at(0);
  hle_GXGetProjectionv(saved);
  gx::gx_set_tex_gen_count(c, 1u);
  draw2d::screen_vertex_format(c);
  gx::GXSetTevOp(c, 0u, 0u);
  gx::GXSetBlendMode(c, 1u, 4u, 5u, 0u);
  if (texture != 0) draw2d::texture_bind(c, int32_t(texture));
  // The alpha byte is the low 8 bits of the truncated product: 256 wraps to 0.
  const uint8_t alpha = uint8_t(fctiwz(c, sgl_mul(opacity, double(K(kImgWidgetAlphaScale)))));
  const float z = K(kImgWidgetZero), s0 = K(kImgWidgetZero), s1 = K(kImgWidgetOne);
  gx::GXBegin(c, uint32_t(kGxQuads), 0u, 4u);
  quad_vertex(x0, y0, z, alpha, s0, s0);
  quad_vertex(x1, y0, z, alpha, s1, s0);
  quad_vertex(x1, y1, z, alpha, s1, s1);
  quad_vertex(x0, y1, z, alpha, s0, s1);
  gx::GXSetBlendMode(c, 1u, 1u, 0u, 0u);
  hle_GXSetProjectionv(saved);
}

// Nothing bounds the queue: the loader thread's set-up queues fewer loads than it holds.
GUEST_FN(8004B608, 176, frontend::widget_texture_load) {
  const uint32_t handle_word = c->r[3], name = c->r[4];
  if (R32(kDeferredLoadFlag) == 0) {
    W32(handle_word, uint32_t(draw2d::texture_load(c, name, 0, 0, 0)));
  } else {
    W32(handle_word, 0);
    const uint32_t n = R32(kDeferredLoadCount);
    const uint32_t entry = kWidgetDeferredLoads + deferred_load::kSize * n;
    W32(entry + deferred_load::kHandleWord, handle_word);
    crt::format_into_buffer(c, entry + deferred_load::kName, kDeferredLoadNameFormat, name);
    W32(kDeferredLoadCount, n + 1);
  }
  c->r[3] = 1;
}

GUEST_FN(8004B6B8, 76, frontend::frontend_widget_destroy) {
  const uint32_t obj = c->r[3];
  const int16_t delete_flag = int16_t(c->r[4]);
  if (obj != 0 && delete_flag > 0) sys::mem_free(c, obj, fw::kCategory);
  c->r[3] = obj;
}

GUEST_FN(8004B704, 164, frontend::widget_a_destroy) {
  c->r[3] = button_destroy(c, kTextButtonVtable);
}

GUEST_FN(8004B7A8, 60, frontend::text_button_update) { button_update(c); }

GUEST_FN(8004B7E4, 680, frontend::text_button_draw) { button_draw(c); }

// The three screen actions run whatever the code and the button's state; only the press
// depends on them.
GUEST_FN(8004BA8C, 700, frontend::text_button_activate) {
  const uint32_t obj = c->r[3], input = c->r[5];
  const uint32_t s = R32(kCurrentScreenIndex);
  const uint32_t record = screen_record(s);
  const int32_t item = RS32(obj + fw::kItemIndex);
  const int32_t screen = int32_t(s);
  if (screen == kIntroEndScreen && item == kIntroEndItem) {
    video::remote_rumble_stop(c);
    math::text_roll_start(c);
    W8(kIntroPhaseActive, 1);
    c->r[4] = msr::kSize * s;  // passed beside the record; not read
    menu_screen_reset(c, record);
  }
  if (screen == kResetScreen && item == kResetItem) reset_to_defaults(c);
  if (screen == kSaveScreen && item == kSaveItem) start_save_phase(c);
  const int32_t next = RS32(obj + fw::kNextScreen);
  if (R8(obj + tb::kPressed) == 0 && is_press_code(input) && next != -1) {
    sound::sound_play_cue_c(c, kPressCueName);
    W8(obj + tb::kPressed, 1);
    WF32(obj + tb::kPressedAt, RF32(obj + tb::kPressClock));
    W8(record + msr::kTransitionPending, 1);
    W32(record + msr::kRequestedScreen, uint32_t(next));
    WF32(record + msr::kTransitionTime, RF32(record + msr::kScreenClock) + K(kImgPressPeriod));
  }
}

GUEST_FN(8004BD48, 168, frontend::widget_b_destroy) {
  namespace ow = option_widget;
  const uint32_t obj = c->r[3];
  const int16_t delete_flag = int16_t(c->r[4]);
  if (obj != 0) {
    W32(obj + fw::kVtable, kOptionWidgetVtable);
    for (uint32_t v = 0; v < ow::kValueCount; ++v) {
      if (R8(obj + ow::kValueAvailable + v) == 0) continue;
      for (uint32_t set : {ow::kImagesNormal, ow::kImagesHighlighted})
        if (const uint32_t h = R32(obj + set + 4 * v); h != 0)
          draw2d::texture_release(c, int32_t(h));
    }
    if (delete_flag > 0) sys::mem_free(c, obj, fw::kCategory);
  }
  c->r[3] = obj;
}

// A value outside 0..3 has no image to index: nothing is drawn until an activation steps to a
// valid value.
GUEST_FN(8004BDF0, 196, frontend::option_widget_draw) {
  namespace ow = option_widget;
  const uint32_t obj = c->r[3];
  const int32_t v = option_value(obj);
  if (v < 0) return;
  const uint32_t set = R8(obj + ow::kHighlighted) != 0 ? ow::kImagesHighlighted : ow::kImagesNormal;
  box_quad(c, obj, R32(obj + set + 4 * uint32_t(v)), c->f[1][0], K(kImgWidgetOne));
}

// Steps whatever the code and the enabled byte hold. The step wraps into 0..3 from any value
// (a negative one from a damaged save file included); four steps visit every value, so the loop
// ends on the first available value after the current one (the current one itself when no other
// is available), and a selector without any available value applies nothing.
GUEST_FN(8004BEB4, 240, frontend::option_widget_activate) {
  namespace ow = option_widget;
  const uint32_t obj = c->r[3];
  sound::sound_play_cue_c(c, kOptionCueName);
  constexpr int32_t n = int32_t(ow::kValueCount);
  int32_t v = RS32(obj + ow::kValueIndex);
  bool found = false;
  for (int32_t step = 0; step < n && !found; ++step) {
    v = ((v % n) + 1) % n;
    if (v < 0) v += n;
    W32(obj + ow::kValueIndex, uint32_t(v));
    found = R8(obj + ow::kValueAvailable + uint32_t(v)) != 0;
    irq_check(c);
  }
  if (!found) return;
  switch (RS32(obj + ow::kSettingKind)) {
    case ow::kSettingKindA:
      save_setting_a_apply(c, v);
      break;
    case ow::kSettingKindB:
      save_setting_apply(c, v);
      break;
    case ow::kSettingKindC:
      W32(kSettingCLive, uint32_t(v));
      W8(flow::kGameRecord + flow::game_record::kPartnerStarted, uint8_t(v));
      break;
    default:
      break;
  }
}

GUEST_FN(8004BFA4, 116, frontend::widget_c_destroy) {
  c->r[3] = images_destroy(c, kImageWidgetVtable, {image_widget::kImage});
}

GUEST_FN(8004C018, 152, frontend::image_widget_draw) {
  const uint32_t obj = c->r[3];
  box_quad(c, obj, R32(obj + image_widget::kImage), c->f[1][0], float(c->f[2][0]));
}

GUEST_FN(8004C0B0, 164, frontend::widget_d_destroy) {
  namespace ib = image_button_widget;
  c->r[3] =
      images_destroy(c, kImageButtonVtable,
                     {ib::kImageEnabled, ib::kImageDisabled, ib::kImageOverlay, ib::kImageExtra});
}

GUEST_FN(8004C154, 4, frontend::image_button_update) {}

// The overlay follows the highlight alone: a disabled button still shows it while highlighted.
GUEST_FN(8004C158, 340, frontend::image_button_draw) {
  namespace ib = image_button_widget;
  const uint32_t obj = c->r[3];
  const double offset = c->f[1][0];
  const float opacity = float(c->f[2][0]);
  const uint32_t image =
      R32(obj + (R8(obj + fw::kEnabled) != 0 ? ib::kImageEnabled : ib::kImageDisabled));
  box_quad(c, obj, image, offset, opacity);
  if (R8(obj + ib::kHighlighted) != 0)
    box_quad(c, obj, R32(obj + ib::kImageOverlay), offset, opacity);
}

// The screen is requested as it stands: -1 is not filtered here.
GUEST_FN(8004C2AC, 244, frontend::image_button_activate) {
  namespace ib = image_button_widget;
  const uint32_t obj = c->r[3], input = c->r[5];
  if (R8(obj + fw::kEnabled) == 0 || !is_press_code(input)) return;
  sound::sound_play_cue_c(c, kPressCueName);
  const uint32_t record = screen_record(R32(kCurrentScreenIndex));
  W8(record + msr::kTransitionPending, 1);
  W32(record + msr::kRequestedScreen, R32(obj + fw::kNextScreen));
  WF32(record + msr::kTransitionTime, RF32(record + msr::kScreenClock) + K(kImgPressPeriod));
  W32(kScreenParamA, R32(obj + ib::kParamA));
  W32(kScreenParamB, R32(obj + ib::kParamB));
}

GUEST_FN(8004C3A0, 164, frontend::widget_e_destroy) {
  c->r[3] = button_destroy(c, kValueButtonVtable);
}

GUEST_FN(8004C444, 60, frontend::value_button_update) { button_update(c); }

GUEST_FN(8004C480, 680, frontend::value_button_draw) { button_draw(c); }

GUEST_FN(8004C728, 132, frontend::value_button_activate) {
  const uint32_t obj = c->r[3], input = c->r[5];
  if (R8(obj + value_button_widget::kPressed) != 0 || !is_press_code(input)) return;
  sound::sound_play_cue_c(c, kPressCueName);
  W32(kChosenValue, R32(obj + value_button_widget::kValue));
  W8(kValueChosenFlag, 1);
}
