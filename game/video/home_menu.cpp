// The game's side of the Home Button Menu: the library's sound callback, the cursor moves of the
// extension's direction buttons, the set-up at start-up with the resource files, and the run
// that pauses the game (rumble, sound, loader thread, mixer settings) around the menu's own
// frame loop. The loop reads the four remotes itself, gives the library their cursors and draws
// it; a restart or return-to-menu choice leaves through one black frame and a blanked display.
#include "game/video/home_menu.h"

#include "game/flow/loader_thread.h"
#include "game/sound/sound_facade.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/frame.h"
#include "game/video/frame_data.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "game/video/video_setup.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "runtime/mmio.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/home_menu/home_menu.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"

namespace {
namespace ho = video::home_menu_object;
namespace ks = kpad::status;
namespace cr = video::controller_record;

constexpr uint32_t kBufferSize = 128;  // the name buffers of the callback and the loader
// The render-mode record's frame-buffer width and external frame-buffer height (u16).
constexpr uint32_t kModeFbWidth = 4, kModeXfbHeight = 8;

// Clamps to the cursor bounds: the lower bound first.
float clamp_cursor(float v) {
  // The bounds are read from the game image at each call. The same clamp serves cursor positions
  // and, in read_channel, the stick values after their division.
  const float lo = K(video::kImgHomeLow), hi = K(video::kImgHomeOne);
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// Address of channel i's 16-byte block inside the object: channel 2 lies at object + 64 + 32 =
// object + 96.
uint32_t channel(uint32_t object, uint32_t i) {
  return object + ho::kChannels + ho::kChannelSize * i;
}

// The blank frame and hand-over of a restart or return-to-menu choice.
void black_frame(Ctx* c, uint32_t object) {
  // The quad has to lie between frame_begin and frame_end to be part of a frame.
  video::frame_begin(c);
  video::home_menu_black_quad_draw(c, object);
  video::frame_end(c);
  // The black-screen setting takes effect at a retrace after the flush, so the wait keeps the
  // caller from resetting while the old picture is still shown.
  vi::vi_set_black_screen(c, 1u);
  vi::VIFlush(c);
  vi::VIWaitForRetrace(c);
}

// The controller pass of one menu frame for channel i.
void read_channel(Ctx* c, uint32_t object, uint32_t i) {
  const uint32_t ch = channel(object, i);
  const uint32_t type_word = object + ho::kDeviceType + 4 * i;
  // The result and the device type stay in the object as well as in the channel block, because
  // place_cursors tests the probe result again later in the frame.
  const int32_t probe = home_menu_console_wpad_probe(i, type_word);
  W32(object + ho::kProbe + 4 * i, uint32_t(probe));
  W32(ch + ho::kChannelType, R32(type_word));
  // Each channel owns 2112 bytes for its 16 records, 132 bytes a record, so channel 1 starts at
  // +2112. Only the first record is used below.
  const uint32_t rec = video::kHomeMenuKpadBuffers + video::kHomeMenuKpadChannelSize * i;
  const int32_t count = home_menu_console_kpad_read(i, rec, video::kHomeMenuKpadRecords);
  W32(object + ho::kRecordCount + 4 * i, uint32_t(count));

  // Results 0, -2, -3, -4 and -7 pass. The others clear the status pointer and leave the cursor
  // where it was, so it is still there when the remote becomes usable again.
  if (probe == -1 || probe == -5 || probe == -6 || probe < -7 || probe > 0) {
    W32(ch + ho::kChannelStatus, 0);  // no remote the menu can use on this channel
    return;
  }
  // With the record zeroed, the button word moves nothing and the pointer counts as invalid, so
  // old input cannot drag the cursor.
  if (probe == -2) {
    // Emptied, keeping the device type and error bytes.
    const uint8_t type = R8(rec + ks::kDeviceType), error = R8(rec + ks::kError);
    for (uint32_t b = 0; b < ks::kSize; ++b) W8(rec + b, 0);
    W8(rec + ks::kDeviceType, type);
    W8(rec + ks::kError, error);
  }
  W32(ch + ho::kChannelStatus, rec);
  const uint32_t cursor = ch + ho::kChannelX;
  // There is one kPadMoved word for all four channels. Each usable channel overwrites it here, and
  // it serves as this channel's own answer down to the pointer test.
  W32(object + ho::kPadMoved,
      video::home_menu_pad_cursor_step(c, R32(rec + ks::kExtButtons), cursor));

  const float div = K(video::kImgHomeStickDivisor), rest = K(video::kImgHomeZero);
  const float sx = clamp_cursor(RF32(rec + ks::kExtStickX) / div);
  const float sy = clamp_cursor(RF32(rec + ks::kExtStickY) / div);
  uint32_t moved = 0;
  // Only a stick exactly at rest on both axes counts as unmoved. Any other value sets the flag,
  // even when the clamp then leaves the cursor in place.
  if (!(sx == rest && sy == rest)) {
    WF32(ch + ho::kChannelX, clamp_cursor(RF32(ch + ho::kChannelX) + sx));
    // The stick's y is subtracted because its positive direction is opposite to that of the
    // cursor's y.
    WF32(ch + ho::kChannelY, clamp_cursor(RF32(ch + ho::kChannelY) - sy));
    moved = 1;
  }
  W32(object + ho::kPadMoved, R32(object + ho::kPadMoved) | moved);
  // Buttons and stick take precedence over the pointer. Once they are idle, a valid pointer
  // replaces the position outright, copied as raw float bits and without the clamp.
  if (R32(object + ho::kPadMoved) == 0 && RS8(rec + ks::kPointerValid) > 0) {
    W32(ch + ho::kChannelX, R32(rec + ks::kPointerX));
    W32(ch + ho::kChannelY, R32(rec + ks::kPointerY));
  }
}

// The cursors of the channels read well this frame, in frame-buffer units (none without a
// render mode to scale them by).
void place_cursors(uint32_t object) {
  // home_menu_setup stores the render mode only for the two aspect ratios it knows, so 0 is a
  // possible value here.
  const uint32_t mode = R32(object + ho::kRenderMode);
  if (mode == 0) return;
  const float fb = K(video::kImgHomeFbFactor);
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t ch = channel(object, i);
    // This is stricter than read_channel: a probe of -2, for instance, keeps its status record but
    // gets no new cursor, and the pair in kCursors keeps its earlier values.
    if (RS32(object + ho::kProbe + 4 * i) != 0 || RS32(object + ho::kRecordCount + 4 * i) <= 0 ||
        R32(ch + ho::kChannelStatus) == 0)
      continue;
    const float width = float(R16(mode + kModeFbWidth)), height = float(R16(mode + kModeXfbHeight));
    WF32(object + ho::kCursors + 8 * i,
         RF32(ch + ho::kChannelX) * width * fb * RF32(object + ho::kAdjustX));
    WF32(object + ho::kCursors + 8 * i + 4,
         RF32(ch + ho::kChannelY) * height * fb * RF32(object + ho::kAdjustY));
  }
}

// The graphics state the library draws the menu with.
void menu_gx_state(Ctx* c, uint32_t ortho, uint32_t identity) {
  // The flag was set by home_menu_setup from the console's aspect ratio; it changes only the left
  // and right extents of the projection.
  const bool wide = R8(video::kHomeMenuWidescreen) != 0;
  mtx::C_MTXOrtho(c, ortho, K(video::kImgHomeTop), K(video::kImgHomeBottom),
                  RF32(wide ? video::kImgHomeWideLeft : video::kImgHomeLeft),
                  RF32(wide ? video::kImgHomeWideRight : video::kImgHomeRight),
                  K(video::kImgHomeZero), K(video::kImgHomeFar));
  gx::GXSetProjection(c, ortho, 1u);
  gx::gx_clear_vertex_descriptors(c);
  gx::gx_set_vertex_attribute_format(c, 4u, 9u, 0u, 4u, 0u);
  gx::gx_set_vertex_attribute_format(c, 4u, 11u, 0u, 1u, 0u);
  gx::gx_set_vertex_descriptor(c, 9u, 1u);
  gx::gx_set_vertex_descriptor(c, 11u, 1u);
  gx::GXSetNumChans(c, 1u);
  gx::gx_set_tex_gen_count(c, 0u);
  gx::GXSetNumTevStages(c, 1u);
  gx::GXSetTevOrder(c, 0u, 255u, 255u, 4u);
  gx::GXSetTevOp(c, 0u, 4u);
  mtx::PSMTXIdentity(c, identity);
  // The identity goes to matrix id 3, which is made current at the end. home_menu_loop selects id
  // 0 again when the menu closes.
  gx::GXLoadPosMtxImm(c, identity, 3u);
  gx::GXSetCullMode(c, 0u);
  gx::GXSetBlendMode(c, 0u, 0u, 0u, 0u);
  gx::GXSetZMode(c, 1u, 3u, 1u);
  hle_GXSetCurrentMtx(3);
}
}  // namespace

GUEST_FN(800470C4, 824, video::home_menu_sound_callback) {
  const uint32_t event = c->r[3], number = c->r[4];
  if (event != video::kHomeMenuSoundEvent) {
    c->r[3] = 0;
    return;
  }
  // An unknown number is answered as handled, without a sound. The test also bounds the table
  // read: number 22 would read the word at +88, just past the 22 entries.
  if (number >= video::kHomeMenuSoundCount) {
    c->r[3] = 1;
    return;
  }
  GuestFrame fr(c, kBufferSize);
  const uint32_t name = fr.at(0);
  // The table holds guest code addresses, not indexes, so the switch compares addresses. Which
  // sound a number plays therefore depends on the table in the image as well as on these cases.
  const uint32_t word = R32(video::kHomeMenuSoundCases + 4 * number);
  uint32_t format = 0;
  switch (word) {
    case 0x80047100:
      format = video::kHomeSound0;
      break;
    case 0x80047118:
      format = video::kHomeSound1;
      break;
    case 0x80047134:
      format = video::kHomeSound2;
      break;
    case 0x80047150:
      format = video::kHomeSound2;
      break;
    case 0x8004716C:
      format = video::kHomeSound4;
      break;
    case 0x80047188:
      format = video::kHomeSound5;
      break;
    case 0x800471A4:
      format = video::kHomeSound6;
      break;
    case 0x800471C0:
      format = video::kHomeSound7;
      break;
    case 0x800471DC:
      format = video::kHomeSound6;
      break;
    case 0x800471F8:
      format = video::kHomeSound9;
      break;
    case 0x80047214:
      format = video::kHomeSound9;
      break;
    case 0x80047230:
      format = video::kHomeSound11;
      break;
    case 0x8004724C:
      format = video::kHomeSound11;
      break;
    case 0x80047268:
      format = video::kHomeSound13;
      break;
    case 0x80047284:
      format = video::kHomeSound9;
      break;
    case 0x800472A0:
      format = video::kHomeSound9;
      break;
    case 0x800472BC: {
      // The remotes come back from the menu's reconnection: after a pause, the game forgets
      // their low-battery notes and connections so that it detects them anew.
      const uint32_t per_ms = R32(boot::kBusClockWord) / 4 / 1000;
      os::OSSleepTicks(c, int64_t(video::kHomeSoundDelayMs * per_ms));
      crt::format_into_buffer(c, name, video::kHomeSound16);
      for (uint32_t i = 0; i < 4; ++i) {
        W32(video::kRemoteLowBatteryFlags + 4 * i, 0);
        W32(video::kControllerRecords + cr::kSize * i + cr::kConnected, 0);
      }
      // This case plays its sound and answers by itself, since the shared ending after the switch
      // would format the name a second time.
      sound::sound_file_play(c, name);
      c->r[3] = 1;
      return;
    }
    case 0x8004734C:
      format = video::kHomeSound17;
      break;
    case 0x80047368:
      format = video::kHomeSound18;
      break;
    case 0x80047384:
      format = video::kHomeSound19;
      break;
    case 0x800473A0:
      format = video::kHomeSound20;
      break;
    case 0x800473BC:
      format = video::kHomeSound21;
      break;
    default:
      // A word that matches no case is taken as the address of guest code, and control passes
      // there. No answer is written to r3 here.
      tail_call(c, word);
      return;
  }
  // The name is built in this function's guest frame, so it must fit in 128 bytes with its
  // terminator.
  crt::format_into_buffer(c, name, format);
  sound::sound_file_play(c, name);
  c->r[3] = 1;
}

GUEST_FN(800473FC, 452, video::home_menu_pad_cursor_step) {
  const uint32_t buttons = c->r[3], cursor = c->r[4];
  // The diagonal step is applied to each axis separately, so it is a constant of its own and not
  // the single-direction step.
  const float s = K(video::kImgHomeStep), g = K(video::kImgHomeDiagonal);
  float x = RF32(cursor), y = RF32(cursor + 4);
  // The mask keeps the four direction bits: 0x0001 lowers y, 0x4000 raises it, 0x0002 lowers x and
  // 0x8000 raises it. Other buttons held at the same time do not disturb the match.
  switch (buttons & 0xC003) {
    case 0x0001:
      y = y - s;
      break;
    case 0x0002:
      x = x - s;
      break;
    case 0x0003:
      x = x - g, y = y - g;
      break;
    case 0x4000:
      y = y + s;
      break;
    case 0x4002:
      x = x - g, y = y + g;
      break;
    case 0x8000:
      x = x + s;
      break;
    case 0x8001:
      x = x + g, y = y - g;
      break;
    case 0xC000:
      x = x + g, y = y + g;
      break;
    // No direction, opposite directions such as 0x4001, and three or more at once all end here.
    // The cursor is not written, which leaves the stick or pointer free to place it.
    default:
      c->r[3] = 0;
      return;
  }
  // The answer is 1 even when the clamp holds the cursor at an edge, so a direction held there
  // still keeps the pointer from taking over in read_channel.
  WF32(cursor, clamp_cursor(x));
  WF32(cursor + 4, clamp_cursor(y));
  c->r[3] = 1;
}

GUEST_FN(800475C0, 536, video::home_menu_setup) {
  const uint32_t object = c->r[3], mode = c->r[4];
  // Quantized load and store types u8, u16, s8 and s16 for the library, scale 0.
  c->gqr[2] = 0x00040004u;
  c->gqr[3] = 0x00050005u;
  c->gqr[4] = 0x00060006u;
  c->gqr[5] = 0x00070007u;
  // The object is passed twice because it also holds the kept buffers, at +128. This and the
  // fields below must be filled before hle_home_menu_create receives the object.
  video::home_menu_load_resources(c, object, object);
  W32(object + ho::kWork, sys::mem_alloc_align32(c, ho::kWorkBytes, ho::kWorkCategory));
  W32(object + ho::kWorkSize, ho::kWorkBytes);
  W32(object + ho::kSetupZeroB, 0);
  W32(object + ho::kThree, 3);
  W32(object + ho::kSetupZeroA, 0);

  // The adjust factors by aspect ratio: 4:3 (0) and 16:9 (1); any other answer sets nothing.
  struct Aspect {
    // Guest address of the f32 factor, not its value; it is read only once the aspect ratio is
    // known.
    uint32_t adjust_x;
    uint8_t wide;
  };
  static constexpr Aspect kAspects[2] = {{video::kImgHomeOne, 0}, {video::kImgHomeWideAdjust, 1}};
  const uint8_t aspect = uint8_t(hle_SCGetAspectRatio());
  // The test also bounds the index into the two-entry table.
  if (aspect < 2) {
    WF32(object + ho::kAdjustX, RF32(kAspects[aspect].adjust_x));
    WF32(object + ho::kAdjustY, K(video::kImgHomeOne));
    WF32(object + ho::kFactor, K(video::kImgHomeFactor));
    W32(object + ho::kRenderMode, mode);
    W8(video::kHomeMenuWidescreen, kAspects[aspect].wide);
  }
  hle_home_menu_create(object);
  // The menu starts out locked: home_menu_run returns at once until kHomeMenuAllowed is set
  // elsewhere.
  W32(video::kHomeMenuActive, 0);
  W32(video::kHomeMenuAllowed, 0);
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t ch = channel(object, i);
    W32(ch + ho::kChannelX, R32(video::kImgHomeZero));
    W32(ch + ho::kChannelY, R32(video::kImgHomeZero));
    W32(ch + ho::kChannelType, 0);
  }
  c->r[3] = object;
}

GUEST_FN(800477D8, 256, video::home_menu_run) {
  const uint32_t object = c->r[3];
  // The second test stops a nested call, which would otherwise pause the sound and save the mixer
  // settings again from inside the menu.
  if (R32(video::kHomeMenuAllowed) == 0 || R32(video::kHomeMenuActive) != 0) return;
  video::remote_rumble_stop(c);
  sound::sound_pause_all(c);
  // The loader thread is suspended while the menu runs, unless the menu runs on it (a Home
  // press served while it waits for a file): it would suspend itself and never show the menu.
  bool suspended = false;
  if (hle_OSIsThreadTerminated(flow::kLoaderThreadRecord) == 0 &&
      hle_OSGetCurrentThread() != flow::kLoaderThreadRecord) {
    hle_OSSuspendThread(c, flow::kLoaderThreadRecord);
    // Remembered so that only a suspension made here is undone. Thread suspensions are counted,
    // and an extra resume could cancel one made by other code.
    suspended = true;
  }
  W32(video::kHomeMenuActive, 1);
  // Only the low 16 bits of each setting are kept. home_menu_loop writes them back on its way to
  // the game, so the two functions must agree on kMixer.
  for (uint32_t i = 0; i < 3; ++i)
    W32(object + ho::kMixer + 4 * i, home_menu_console_mixer_get(i) & 0xFFFF);
  hle_home_menu_begin();
  hle_home_menu_set_adjust(1);
  video::home_menu_loop(c, object);
  sound::sound_resume_all(c);
  // This follows the input_update at the end of home_menu_loop, so a Home press recorded there for
  // either of the first two controllers is dropped.
  for (uint32_t i = 0; i < 2; ++i) W32(video::kControllerRecords + cr::kSize * i + cr::kHome, 0);
  W32(video::kHomeMenuActive, 0);
  if (suspended) hle_OSResumeThread(c, flow::kLoaderThreadRecord);
}

GUEST_FN(800478D8, 1920, video::home_menu_loop) {
  const uint32_t object = c->r[3];
  // Layout of the 192 bytes: projection 7 floats (0-27), viewport 6 floats (28-51), scissor 4
  // words (52-67), orthographic matrix 4x4 floats (68-131), identity 3x4 floats (132-179).
  GuestFrame fr(c, 192);
  const uint32_t projection = fr.at(0), viewport = fr.at(28), scissor = fr.at(52);
  const uint32_t ortho = fr.at(68), identity = fr.at(132);
  // The game's projection, viewport and scissor must be saved before the first menu frame replaces
  // them.
  hle_GXGetProjectionv(projection);
  hle_gx_get_viewport(viewport);
  hle_gx_get_scissor(scissor, scissor + 4, scissor + 8, scissor + 12);
  // Any shake offset the game left would shift the menu's frames. The old offsets are not saved.
  W32(video::kViewOffsetX, 0);
  W32(video::kViewOffsetY, 0);

  for (;;) {
    for (uint32_t i = 0; i < 4; ++i) read_channel(c, object, i);
    // A negative answer means the menu goes on. The loop ends before frame_begin, so no frame is
    // left half drawn when the result is handled.
    if (hle_home_menu_update(c, object + ho::kChannels) >= 0) break;
    place_cursors(object);
    video::frame_begin(c);
    menu_gx_state(c, ortho, identity);
    hle_home_menu_draw();
    video::frame_end(c);
    irq_check(c);
  }

  const int32_t result = hle_home_menu_get_result();
  if (result == kHomeMenuToSystem) {
    black_frame(c, object);
    os::os_reset_to_system(c, 0u);
    return;
  }
  if (result == kHomeMenuRestart) {
    black_frame(c, object);
    os::os_hot_restart(c);
    return;
  }
  // The general set-up comes first, as the saved values restored below would be lost if it ran
  // after them.
  video::video_gx_init(c);
  hle_GXSetProjectionv(projection);
  hle_GXSetViewport(RF32(viewport), RF32(viewport + 4), RF32(viewport + 8), RF32(viewport + 12),
                    RF32(viewport + 16), RF32(viewport + 20));
  hle_gx_set_scissor(R32(scissor), R32(scissor + 4), R32(scissor + 8), R32(scissor + 12));
  // These states are not saved on entry; fixed values replace those that menu_gx_state set.
  gx::GXSetZMode(c, 1u, 3u, 0u);
  gx::GXSetBlendMode(c, 1u, 1u, 0u, 0u);
  gx::GXSetTevOp(c, 0u, 0u);
  hle_GXSetCurrentMtx(0);
  gx::GXSetChanCtrl(c, 4u, 0u, 1u, 1u, 0u, 0u, 2u);
  for (uint32_t i = 0; i < 3; ++i)
    home_menu_console_mixer_store(i, R32(object + ho::kMixer + 4 * i) & 0xFFFF);
  // Cleared before input_update so that this call already finds the menu closed. The update
  // refreshes the game's controller data, since the loop read the remotes into buffers of its own.
  W32(video::kHomeMenuActive, 0);
  video::input_update(c);
}

GUEST_FN(80048058, 680, video::home_menu_black_quad_draw) {
  // No projection or matrix is set here; the quad is drawn with those in force after frame_begin.
  gx::GXSetNumChans(c, 1u);
  gx::gx_set_tex_gen_count(c, 0u);
  gx::GXSetNumTevStages(c, 1u);
  gx::GXSetNumIndStages(c, 0u);
  gx::gx_clear_vertex_descriptors(c);
  gx::gx_set_vertex_descriptor(c, 9u, 1u);
  gx::gx_set_vertex_descriptor(c, 11u, 1u);
  // The texture coordinate is declared although no coordinate is generated from it, so each vertex
  // must still supply one.
  gx::gx_set_vertex_descriptor(c, 13u, 1u);
  gx::gx_set_vertex_attribute_format(c, 0u, 9u, 1u, 4u, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, 11u, 1u, 5u, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, 13u, 1u, 4u, 0u);
  gx::GXSetTevOp(c, 0u, 4u);
  // The four vertices must follow in full: 12 bytes of position, 4 of colour and 8 of texture
  // coordinate make 24 each, 96 in all. With fewer, the GPU would take later commands as vertex
  // data.
  gx::GXBegin(c, kGxQuads, 0u, 4u);
  // The floats are read as raw words, since they go to the gather port unchanged.
  const uint32_t zero = R32(video::kImgHomeZero), one = R32(video::kImgHomeOne);
  const uint32_t w = R32(video::kImgHomeQuadWidth), h = R32(video::kImgHomeQuadHeight);
  // Each row is x, y and the two texture coordinates, going round the quad from the origin. The z
  // value is written separately.
  const uint32_t corners[4][4] = {
      {zero, zero, zero, zero}, {w, zero, one, zero}, {w, h, one, one}, {zero, h, zero, one}};
  for (const auto& v : corners) {
    W32(kGatherPort, v[0]);
    W32(kGatherPort, v[1]);
    W32(kGatherPort, zero);
    W8(kGatherPort, 0);
    W8(kGatherPort, 0);
    W8(kGatherPort, 0);
    W8(kGatherPort, 255);
    W32(kGatherPort, v[2]);
    W32(kGatherPort, v[3]);
  }
}

// A resource file that cannot be opened gives the library 0 for its data, size and buffer.
GUEST_FN(80048300, 864, video::home_menu_load_resources) {
  const uint32_t object = c->r[3], kept = c->r[4];
  static constexpr uint32_t kFile1[video::kHomeMenuLanguages] = {
      video::kHomeMenuFile1Lang0, video::kHomeMenuFile1Lang1, video::kHomeMenuFile1Lang2,
      video::kHomeMenuFile1Lang3, video::kHomeMenuFile1Lang4, video::kHomeMenuFile1Lang5,
      video::kHomeMenuFile1Lang6};
  GuestFrame fr(c, 16 + kBufferSize);
  // The 12-byte base string sits at 0 and the 128-byte path buffer at 16, which accounts for the
  // frame's 144 bytes.
  const uint32_t base = fr.at(0), path = fr.at(16);
  for (uint32_t i = 0; i < 12; i += 4) W32(base + i, R32(video::kHomeMenuBaseString + i));

  uint32_t language = uint8_t(sc::SCGetLanguage(c));
  // Codes from 7 up fall back to language 0, which keeps the index inside kFile1. The library is
  // given the corrected code too.
  if (language >= video::kHomeMenuLanguages) language = 0;
  W32(object + ho::kLanguage, language);
  const uint32_t formats[4] = {kFile1[language], video::kHomeMenuFile2Format,
                               video::kHomeMenuFile3Format, video::kHomeMenuFile4Format};
  for (uint32_t j = 0; j < 4; ++j) {
    crt::format_into_buffer(c, path, formats[j], base);
    const uint32_t handle = sys::file_open_async_mode(c, path, 0u, ho::kFileCategory);
    uint32_t data = 0, size = 0, buffer = 0;
    if (handle != 0) {
      // The open is asynchronous, so the data address and the size are read only after the wait.
      sys::file_wait(c, handle);
      data = sys::file_get_data(c, handle);
      // Only the fourth file's size is passed on to the library.
      if (j == 3) size = sys::file_get_size(c, handle);
      buffer = sys::file_scan(c, handle);
    }
    // Data addresses go to +0 to +12 for the library, and the buffers to +128 to +140 of the kept
    // block. Both are written on failure too, so no old value remains.
    W32(object + ho::kResources + 4 * j, data);
    if (j == 3) W32(object + ho::kResource4Size, size);
    W32(kept + ho::kKeptBuffers + 4 * j, buffer);
  }
  W32(object + ho::kSoundCallback, video::home_menu_sound_callback);
}
