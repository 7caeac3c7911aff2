// Home Button Menu integration: sets the system menu's object up at start-up and runs the menu
// when a player presses Home (rumble stopped, sound paused, the loader thread suspended), with
// its own frame loop over the paused game; restart and return to the system menu leave through
// a blanked display.
#pragma once
#include <cstdint>

#include "game/flow/main_module.h"
#include "runtime/decl.h"
#include "sdk/kpad/kpad.h"

namespace video {
// r3 event, r4 sound number: the library's sound request; for event 5 plays the number's sound
// file (nothing for a number above 21) and answers 1, else answers 0.
GUEST_DECL(home_menu_sound_callback, 800470C4, int32_t(uint32_t event, uint32_t number));
// r3 extension button word, r4 address of a cursor (x, y floats): moves the cursor by the
// direction buttons; 1 when it moved, else 0.
GUEST_DECL(home_menu_pad_cursor_step, 800473FC, uint32_t(uint32_t buttons, uint32_t cursor));
// r3 the home_menu_object, r4 the active render-mode record: fills the object and creates the
// menu; returns the object.
GUEST_DECL(home_menu_setup, 800475C0, uint32_t(uint32_t object, uint32_t render_mode));
// r3 the object: runs the menu when it is allowed and not already running.
GUEST_DECL(home_menu_run, 800477D8, void(uint32_t object));
// r3 the object: the menu's frame loop; returns when the player goes back to the game (it does
// not return after a restart or return-to-menu choice).
GUEST_DECL(home_menu_loop, 800478D8, void(uint32_t object));
// r3 the object (not read): draws a black full-screen quad.
GUEST_DECL(home_menu_black_quad_draw, 80048058, void(uint32_t object));
// r3 the object, r4 where the kept data buffers go (+128..+140; the object itself): loads the
// four resource files in the system language.
GUEST_DECL(home_menu_load_resources, 80048300, void(uint32_t object, uint32_t kept));
// Blanks the display and restarts the game; does not return.
GUEST_DECL(video_flush_and_wait, 800486F8, void());

inline constexpr uint32_t kHomeMenuObjectPtr = flow::kHomeMenuObject;  // home_menu_object_ptr
inline constexpr uint32_t kHomeMenuActive = flow::kHomeMenuActive;     // u32: 1 inside the menu
inline constexpr uint32_t kHomeMenuAllowed = 0x80388AB4u;     // u32: 1 once the front end allows it
inline constexpr uint32_t kHomeMenuWidescreen = 0x80388AF8u;  // u8: 1 when set up at 16:9
inline constexpr uint32_t kHomeMenuObjectSize = 244;

// home_menu_object: the set-up values handed to the library, the controller data of each
// frame, and what the game keeps while the menu runs.
namespace home_menu_object {
inline constexpr uint32_t kSize = kHomeMenuObjectSize;
inline constexpr uint32_t kResources = 0;       // 4 x u32 data of the resource files 1-4
inline constexpr uint32_t kWork = 16;           // u32 work memory
inline constexpr uint32_t kSoundCallback = 20;  // u32 home_menu_sound_callback
inline constexpr uint32_t kSetupZeroA = 24;     // u32 0, a set-up value of the library
inline constexpr uint32_t kLanguage = 28;       // u32 language code 0-6
inline constexpr uint32_t kThree = 36;          // u32 3
inline constexpr uint32_t kResource4Size = 40;  // u32 size of resource file 4
inline constexpr uint32_t kWorkSize = 44;       // u32
inline constexpr uint32_t kFactor = 48;         // f32
inline constexpr uint32_t kAdjustX = 52;        // f32 horizontal adjust factor
inline constexpr uint32_t kAdjustY = 56;        // f32 vertical adjust factor
inline constexpr uint32_t kSetupZeroB = 60;     // u32 0, a set-up value of the library
inline constexpr uint32_t kChannels = 64;       // 4 x 16 bytes of controller data
inline constexpr uint32_t kChannelSize = 16;
inline constexpr uint32_t kChannelStatus = 0;  // of a channel: u32 first status record, 0: none
inline constexpr uint32_t kChannelX = 4, kChannelY = 8;  // of a channel: f32 cursor
inline constexpr uint32_t kChannelType = 12;             // of a channel: u32 device type
inline constexpr uint32_t kKeptBuffers = 128;            // 4 x u32 the files' data buffers
inline constexpr uint32_t kRenderMode = 144;             // u32 the active render-mode record
inline constexpr uint32_t kProbe = 148;                  // 4 x s32 WPADProbe results
inline constexpr uint32_t kDeviceType = 164;             // 4 x u32 its device types
inline constexpr uint32_t kCursors = 180;      // 4 x 8 bytes: (f32 x, f32 y) in frame-buffer units
inline constexpr uint32_t kPadMoved = 212;     // u32: moved by buttons or stick this frame
inline constexpr uint32_t kRecordCount = 216;  // 4 x s32 KPADRead counts
inline constexpr uint32_t kMixer = 232;        // 3 x u32 saved mixer settings
inline constexpr uint32_t kWorkBytes = 0x80000;
inline constexpr int32_t kWorkCategory = 14;
inline constexpr int32_t kFileCategory = 15;
}  // namespace home_menu_object

// home_menu_kpad_buffers: four channels of 16 remote status records, filled during the menu.
inline constexpr uint32_t kHomeMenuKpadBuffers = 0x80223930u;
inline constexpr uint32_t kHomeMenuKpadChannelSize = 2112;
inline constexpr uint32_t kHomeMenuKpadRecords = 16;
// The menu loop reads the remotes' status records (kpad::status).

// Game data of the resource files: the base string and the name formats (file 1 by language).
inline constexpr uint32_t kHomeMenuBaseString = 0x80192D38u;  // 12 bytes
inline constexpr uint32_t kHomeMenuFile1Lang0 = 0x80193071u;
inline constexpr uint32_t kHomeMenuFile1Lang1 = 0x80193080u;
inline constexpr uint32_t kHomeMenuFile1Lang2 = 0x80193093u;
inline constexpr uint32_t kHomeMenuFile1Lang3 = 0x801930A6u;
inline constexpr uint32_t kHomeMenuFile1Lang4 = 0x801930B9u;
inline constexpr uint32_t kHomeMenuFile1Lang5 = 0x801930CCu;
inline constexpr uint32_t kHomeMenuFile1Lang6 = 0x801930DFu;
inline constexpr uint32_t kHomeMenuFile2Format = 0x801930F5u;
inline constexpr uint32_t kHomeMenuFile3Format = 0x80193106u;
inline constexpr uint32_t kHomeMenuFile4Format = 0x80193112u;
inline constexpr uint32_t kHomeMenuLanguages = 7;
inline constexpr uint32_t kVideoFlushMessage = 0x80193120u;  // video_flush_and_wait's message

// The sound callback's case table (22 words) and the name formats its cases use, named by the
// first case (0-21) that uses each.
inline constexpr uint32_t kHomeMenuSoundCases = 0x801C0CE0u;
inline constexpr uint32_t kHomeMenuSoundCount = 22;
inline constexpr uint32_t kHomeMenuSoundEvent = 5;
inline constexpr uint32_t kHomeSound0 = 0x80192D44u;
inline constexpr uint32_t kHomeSound1 = 0x80192D76u;
inline constexpr uint32_t kHomeSound2 = 0x80192DA4u;  // cases 2 and 3
inline constexpr uint32_t kHomeSound4 = 0x80192DD1u;
inline constexpr uint32_t kHomeSound5 = 0x80192DFEu;
inline constexpr uint32_t kHomeSound6 = 0x80192E2Cu;  // cases 6 and 8
inline constexpr uint32_t kHomeSound7 = 0x80192E5Au;
inline constexpr uint32_t kHomeSound9 = 0x80192E91u;   // cases 9, 10, 14 and 15
inline constexpr uint32_t kHomeSound11 = 0x80192EBFu;  // cases 11 and 12
inline constexpr uint32_t kHomeSound13 = 0x80192EF3u;
inline constexpr uint32_t kHomeSound16 = 0x80192F27u;  // the remotes' reconnection sound
inline constexpr uint32_t kHomeSound17 = 0x80192F5Cu;
inline constexpr uint32_t kHomeSound18 = 0x80192F8Du;
inline constexpr uint32_t kHomeSound19 = 0x80192FBFu;
inline constexpr uint32_t kHomeSound20 = 0x80192FF1u;
inline constexpr uint32_t kHomeSound21 = 0x80193023u;
inline constexpr uint32_t kHomeSoundDelayMs = 800;  // before the reconnection sound

// f32 image constants of the menu loop.
inline constexpr uint32_t kImgHomeStep = 0x8038A520u;        // cursor step of one direction
inline constexpr uint32_t kImgHomeDiagonal = 0x8038A524u;    // per axis of a diagonal
inline constexpr uint32_t kImgHomeOne = 0x8038A528u;         // upper cursor bound; adjust factor
inline constexpr uint32_t kImgHomeLow = 0x8038A52Cu;         // lower cursor bound
inline constexpr uint32_t kImgHomeFactor = 0x8038A530u;      // object +48
inline constexpr uint32_t kImgHomeWideAdjust = 0x8038A534u;  // 16:9 horizontal adjust
// Initial cursor, the stick's rest value, the near plane and z of the black quad.
inline constexpr uint32_t kImgHomeZero = 0x8038A538u;
inline constexpr uint32_t kImgHomeStickDivisor = 0x8038A53Cu;
inline constexpr uint32_t kImgHomeFbFactor = 0x8038A540u;  // cursor to frame-buffer units
inline constexpr uint32_t kImgHomeTop = 0x8038A544u;       // orthographic projection
inline constexpr uint32_t kImgHomeBottom = 0x8038A548u;
inline constexpr uint32_t kImgHomeLeft = 0x8038A54Cu;
inline constexpr uint32_t kImgHomeRight = 0x8038A550u;
inline constexpr uint32_t kImgHomeFar = 0x8038A554u;
inline constexpr uint32_t kImgHomeWideLeft = 0x8038A558u;
inline constexpr uint32_t kImgHomeWideRight = 0x8038A55Cu;
inline constexpr uint32_t kImgHomeQuadWidth = 0x8038A568u;  // the black quad
inline constexpr uint32_t kImgHomeQuadHeight = 0x8038A56Cu;
}  // namespace video
